// Scans that move an input stream to the start of the next number, skipping
// whatever separates numbers in data files and input texts: blanks, commas,
// words, units. The value kinds call them before extracting a number.
//
// Character classes are fixed, not the locale's: a letter is an ASCII letter,
// a digit is '0'..'9', a word character is a letter or a digit; everything
// else (blanks, punctuation, the underscore, control bytes, bytes above 127)
// is other.
//
// A word (a letter followed by word characters) is skipped whole, digits
// included, so x1 or a2b3 never yield a number.
//
// Looking past a sign and a point needs two characters of putback; string
// streams and regular files give it.
#pragma once

#include <istream>

// 1 when the stream stands at the start of a number: a digit, or a '+', '-'
// or '.' directly followed by a digit, or a sign directly followed by a point
// and a digit ("-.5"). 0 when the stream ended first. The found character
// (or sign) is left in the stream for the extraction that follows.
//
// A sign or point that starts no number is dropped on its own; the
// character after it is looked at afresh (so "--5" reads -5 and "-x1" skips
// the word x1). A sign that ends a word is not dropped with the word, so
// "x-5" reads -5; any other character that ends a word is dropped with it.
int scanToNumber(std::istream& in);

// 1 when the stream stands at a digit, 0 when it ended first. Words are
// skipped whole together with the character that ends them; every other
// character, signs and points included, is dropped. Serves the Boolean
// kinds, whose values are single digits.
int scanToDigit(std::istream& in);
