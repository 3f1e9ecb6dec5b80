// The kind layer of an equation's text: one qEqCharKind byte per position
// says what the byte of the character layer at the same position is. Every
// part of the equation code - the record check, the layout tree, the
// templates, the editing commands - reads positions through these names.
#pragma once

#include <cstdint>

enum qEqCharKind : uint8_t {
    EQK_PARAM = 28,       // a template parameter byte (an array's row or column count)
    EQK_OPEN = 30,        // a group's opening mark
    EQK_CLOSE = 31,       // a group's closing mark
    EQK_HEAD_FIRST = 32,  // template head: template code + 32; every kind up to 119 counts as one
    EQK_HEAD_LAST = 119,
    EQK_OPERATOR = 120,   // an operator character
    EQK_DIGIT = 121,      // a digit or punctuation in Math mode, any character in Text mode
    EQK_VARIABLE = 122,   // a letter of a variable name
    EQK_GREEK = 123,      // a Greek letter (a character of the Greek font)
    EQK_SYMBOL = 124,     // a symbol from the Symbols palette
    EQK_SPACE = 125,      // a space from the Spaces palette
    EQK_TAB = 126,        // a tab stop (character 5)
};

// The character byte of a tab stop.
inline constexpr uint8_t EQ_TAB_CHAR = 5;

inline constexpr bool eqIsHeadKind(unsigned kind) { return kind >= EQK_HEAD_FIRST && kind <= EQK_HEAD_LAST; }
// Letters of a text run: digits and text characters, variable letters,
// Greek letters and symbols.
inline constexpr bool eqIsLetterKind(unsigned kind) { return kind >= EQK_DIGIT && kind <= EQK_SYMBOL; }
