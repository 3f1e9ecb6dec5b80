// Windows-1252, the character set of every text the system keeps: editor
// lines and document paragraphs hold one 1252 byte a character. These
// tables convert at the toolkit's boundary (keyboard input, clipboard,
// captions) and nowhere else.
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
// The text as the user should see it in a caption or a message box: valid
// multi-byte UTF-8 stays UTF-8, anything else is taken as 1252. Plain
// ASCII is the same either way.
std::string qDisplayTextToUtf8(std::string_view text);
