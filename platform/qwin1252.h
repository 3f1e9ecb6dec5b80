// Windows-1252, the character set of every text the system keeps: editor
// lines and document paragraphs hold one 1252 byte a character. These
// tables convert where text crosses into or out of the system: at the
// toolkit's boundary (keyboard input, clipboard, captions), where a text
// file is read or tavrun writes its output, and where a name leaves for
// the file system or comes back from it (qNameToSystem, qNameFromSystem).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The byte that stands in the system's text for a character 1252 lacks,
// wherever text enters (a module or Input text, a data file, an answer, a
// typed dialog field). It is one of the five bytes 1252 leaves undefined, so
// no character 1252 holds is taken for it; it is shown and written as
// U+FFFD, and a name or command holding it never reaches the system
// (qNameToSystem refuses it), so that two different names cannot meet in
// one file and "\xC5\x9D/old" cannot become "~/old".
inline constexpr char qLackedChar = '\x81';
inline constexpr char32_t qLackedCode = 0xFFFD;

// The Unicode code point of a 1252 byte. The lacked-character byte maps to
// U+FFFD, the other four bytes 1252 leaves undefined (0x8D, 0x8F, 0x90,
// 0x9D) to the C1 controls of the same value, as Windows does, so every
// byte survives a round trip.
char32_t qCp1252ToUnicode(uint8_t byte);
// The 1252 byte of a code point; false when 1252 has none (U+FFFD, a
// character already lost, is the lacked-character byte).
bool qUnicodeToCp1252(char32_t code, uint8_t& byte);

// 1252 text as UTF-8.
std::string qCp1252ToUtf8(std::string_view text);
// UTF-8 as 1252; characters without a 1252 byte become `replacement`, and
// a malformed sequence gives one replacement per bad byte. Answers the
// count of replaced characters through `replaced` when it is given.
std::string qUtf8ToCp1252(std::string_view text, char replacement = '?', int* replaced = nullptr);
// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates,
// nothing above U+10FFFF).
bool qIsValidUtf8(std::string_view text);
// True for a byte that is a character of 1252 text: blank to tilde and the
// upper half, but for the five bytes 1252 leaves undefined. Control bytes
// and 127 are no characters.
bool qIsCp1252Character(uint8_t byte);
// Text from the system as the system reads it, the one rule of every path
// by which text enters (a module text, an Input text, a line of a text data
// file, an answer, a typed dialog field): when its bytes are valid UTF-8
// and not plain ASCII, `converted` gets it as 1252 (a leading byte-order
// mark dropped, each character 1252 lacks one `replacement`) and the answer
// is true. Otherwise the bytes are 1252 as they stand (a file written by an
// older system) and the answer is false, `converted` untouched. With the
// lacked-character byte as replacement, the characters it stands for are
// remembered with their line, so that a refusal can name them
// (qNameRefusal).
bool qTextFileToCp1252(std::string_view text, std::string& converted, char replacement = qLackedChar);
// Valid UTF-8 typed or chosen in a dialog as the program's 1252, under the
// rule of qTextFileToCp1252 (a character 1252 lacks becomes the
// lacked-character byte); bytes that are not UTF-8 are taken as 1252.
std::string qEnteredTextToCp1252(std::string_view utf8);
// Whether the text holds a character 1252 lacks (the lacked-character
// byte): such a text written back to its file would lose them.
bool qHoldsLackedChar(std::string_view text);
// The text as the user should see it in a caption or a message box: valid
// multi-byte UTF-8 stays UTF-8, anything else is taken as 1252. Plain
// ASCII is the same either way.
std::string qDisplayTextToUtf8(std::string_view text);

// Names between the program and the system. A program holds its file
// names, folders, commands and library names in 1252; Linux takes them as
// UTF-8 bytes. Every name that leaves for the system (FILE, EXISTS,
// DIRECTORY, BITMAP, SYSTEM, a DLL's name, a file dialog's proposed name)
// goes through qNameToSystem, and every name that comes back for the
// program (a file dialog's choice) through qNameFromSystem, so that the
// two directions stay each other's inverse.
//
// The system's bytes for a name the program holds. A name holding a byte 0
// is refused (false): the system would read the part before it and name
// another file. So is a name holding a character 1252 lacks: its
// replacement would name another file, and two such names the same one.
bool qNameToSystem(std::string_view name, std::string& system);
// Why qNameToSystem refuses the name, for error 10's message: "name holds
// U+0434, which Windows-1252 lacks" (the `what` is the noun, "name" or
// "command"), the character named by its code point when the text it
// entered with is still remembered. Null when the name is taken. The text
// lives to the end of the process.
const char* qNameRefusal(std::string_view name, const char* what = "name");
// The program's 1252 for a name the system gave. False, `name` untouched,
// when the bytes are not UTF-8 or hold a character 1252 lacks: no 1252
// text names that file, and a replacement character would name another.
// (Four of the five bytes 1252 leaves undefined stand for the C1 controls
// of the same value, both ways, so such a name too comes back to its file;
// U+0081 and U+FFFD have no byte a name may hold.)
bool qNameFromSystem(std::string_view system, std::string& name);
// Outside bytes as a message may show them (UTF-8): valid UTF-8 stays, a
// control character (below blank, 127, C1) and each byte of a malformed
// sequence become \xHH, so that a word from a file cannot write control
// sequences to a terminal.
std::string qEscapedForMessage(std::string_view bytes);
