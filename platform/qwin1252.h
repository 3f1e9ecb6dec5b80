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

// The Unicode code point of a 1252 byte. The five bytes 1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the
// same value, as Windows does, so every byte survives a round trip.
char32_t qCp1252ToUnicode(uint8_t byte);
// The 1252 byte of a code point; false when 1252 has none.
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
// A text file as the system reads it (a module text, an Input text): when
// its bytes are valid UTF-8 and not plain ASCII, `converted` gets it as 1252
// (a leading byte-order mark dropped, each character 1252 lacks one
// `replacement`) and the answer is true. Otherwise the bytes are 1252 as
// they stand (a file written by an older system) and the answer is false,
// `converted` untouched.
bool qTextFileToCp1252(std::string_view text, std::string& converted, char replacement = '~');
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
// The system's bytes for a name the program holds. Every 1252 byte has its
// character, so only a name holding a byte 0 is refused (false): the
// system would read the part before it and name another file.
bool qNameToSystem(std::string_view name, std::string& system);
// The program's 1252 for a name the system gave. False, `name` untouched,
// when the bytes are not UTF-8 or hold a character 1252 lacks: no 1252
// text names that file, and a replacement character would name another.
// (The five bytes 1252 leaves undefined stand for the C1 controls of the
// same value, both ways, so such a name too comes back to its file.)
bool qNameFromSystem(std::string_view system, std::string& name);
// Outside bytes as a message may show them (UTF-8): valid UTF-8 stays, a
// control character (below blank, 127, C1) and each byte of a malformed
// sequence become \xHH, so that a word from a file cannot write control
// sequences to a terminal.
std::string qEscapedForMessage(std::string_view bytes);
