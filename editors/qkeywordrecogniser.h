// The program editor's keyword test: does a keyword of the language begin at
// a position of a line, and how long is it? Highlighting, keyword help and
// the context action ask it. It knows exactly the words of the compiler's
// keyword table that begin with a letter, so the editor and the lexer never
// disagree about what a keyword is.
#pragma once

// Longest keyword the recogniser can answer.
inline constexpr int qMaxKeywordLength = 13;

// The length (1..13) of the keyword that begins at text, or 0. available is
// the number of characters from text to the end of the line; nothing beyond
// them is read. Keywords are recognised in any case, as whole words only: a
// keyword followed by a further word character (ABSX) answers 0.
int recogniseKeyword(const char* text, int available);

// The word-character test of the editors: a letter, a digit, '$', '%' or '_'.
inline bool isEditorWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$' ||
           c == '%' || c == '_';
}
