// The one rule by which numbers are found and read in text: data files,
// strings read from, INPUT answers and the program's Input text all go
// through the templates below, so a text gives the same numbers whichever
// statement reads it.
//
// Numbers are separated by anything at all: blanks, commas, words, units.
// Character classes are fixed, not the locale's: a letter is an ASCII
// letter, a digit is '0'..'9', a word character is a letter or a digit;
// everything else (blanks, punctuation, the underscore, control bytes,
// bytes above 127) is other.
//
// Finding a number:
// - a word (a letter followed by word characters) is skipped whole, digits
//   included, together with the character that ends it: x1 and a2b3 yield
//   nothing, and neither do the dashes of labels such as x-5, Sample-042 or
//   run-7, which read 5, 42 and 7;
// - a digit starts a number;
// - '+', '-' or '.' directly followed by a digit starts a number, and so
//   does a sign directly followed by a point and a digit ("-.5" is -0.5);
// - a sign or point that starts no number is dropped together with the
//   character after it, whatever that is: "--5", "- 5" and "..5" read 5,
//   and "-x1" reads 1 (the x went with the sign, so 1 starts no word);
// - any other character is dropped on its own and the next one is looked
//   at afresh.
//
// Reading it: digits; one point, before any exponent letter; one exponent
// letter ('e' or 'E'); a sign first or right after the exponent letter.
// The characters taken are converted by their longest valid leading part
// ("1e" reads 1; a lone sign reads 0), with the point a point whatever the
// locale.
//
// A cursor gives the text to the templates: peek(k) is the character k
// places ahead (k at most 2) or qScanEnd at the end of the text, take()
// steps past one character. A text kept as lines gives '\n' at the end of
// every line but the last, so nothing is read across a line's end.
#pragma once

#include <istream>
#include <string>

inline constexpr int qScanEnd = -1;

namespace qscan_detail {
inline bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isDigit(int c) { return c >= '0' && c <= '9'; }
inline bool isWordChar(int c) { return isLetter(c) || isDigit(c); }
inline bool isSign(int c) { return c == '+' || c == '-'; }

// Takes the word at the cursor and the character that ends it. False when
// the text ends inside the word.
template <class Cursor>
bool skipWord(Cursor& in) {
    int c;
    do {
        in.take();
        c = in.peek(0);
    } while (isWordChar(c));
    if (c == qScanEnd) return false;
    in.take();
    return true;
}
}  // namespace qscan_detail

// Moves the cursor to the start of the next number. 1 there (the number's
// first character not taken), 0 when the text ended first.
template <class Cursor>
int qScanToNumberIn(Cursor& in) {
    using namespace qscan_detail;
    for (;;) {
        const int c = in.peek(0);
        if (c == qScanEnd) return 0;
        if (isLetter(c)) {
            if (!skipWord(in)) return 0;
            continue;
        }
        if (isDigit(c)) return 1;
        if (isSign(c) || c == '.') {
            const int next = in.peek(1);
            if (isDigit(next)) return 1;
            if (isSign(c) && next == '.' && isDigit(in.peek(2))) return 1;
            // A sign or point that starts no number goes together with the
            // character after it: "--5" and "- 5" read 5.
            in.take();
            if (next == qScanEnd) return 0;
        }
        in.take();
    }
}

// Moves the cursor to the next digit that stands outside a word (the
// Boolean kinds read single digits). 1 there, 0 at the end of the text.
template <class Cursor>
int qScanToDigitIn(Cursor& in) {
    using namespace qscan_detail;
    for (;;) {
        const int c = in.peek(0);
        if (c == qScanEnd) return 0;
        if (isLetter(c)) {
            if (!skipWord(in)) return 0;
            continue;
        }
        if (isDigit(c)) return 1;
        in.take();
    }
}

// The number's value from its characters as qTakeNumberIn takes them: the
// longest valid leading part, 0 when there is none.
double qNumberFromText(const std::string& text);

// Takes the characters of the number at the cursor and converts them.
// False, value unchanged, when no character fits a number.
template <class Cursor>
bool qTakeNumberIn(Cursor& in, double& value) {
    using namespace qscan_detail;
    std::string text;
    bool point = false, exponent = false;
    for (;;) {
        const int c = in.peek(0);
        bool fits;
        if (isDigit(c))
            fits = true;
        else if (c == '.')
            fits = !point && !exponent;
        else if (c == 'e' || c == 'E')
            fits = !exponent;
        else if (isSign(c))
            fits = text.empty() || text.back() == 'e' || text.back() == 'E';
        else
            fits = false;
        if (!fits) break;
        if (c == '.') point = true;
        if (c == 'e' || c == 'E') exponent = true;
        text.push_back(static_cast<char>(c));
        in.take();
    }
    if (text.empty()) return false;
    value = qNumberFromText(text);
    return true;
}

// The rule over an input stream of the standard library (data files,
// strings read from, INPUT answers). Looking past a sign and a point needs
// two characters of putback; string streams and regular files give it. The
// read poll is asked at every character, so that a file without end stops
// as at its end.
//
// 1 when the stream stands at the start of a number, 0 when it ended first.
int scanToNumber(std::istream& in);
// 1 when the stream stands at a digit outside a word, 0 when it ended first.
int scanToDigit(std::istream& in);
// scanToNumber, then the number's characters taken and converted. false,
// x unchanged, when no number is left.
bool scanAndReadNumber(std::istream& in, double& x);
