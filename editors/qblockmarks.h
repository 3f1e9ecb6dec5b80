// The block marks of module texts, shared by every reader and writer of
// them: the program text model, the program editor, the compact text form
// and the clipboard. A line's mark prefix is made of two-character columns,
// the leftmost for the outermost block. The first character of a column says
// whether the block is enabled, the second where the line stands in it.
#pragma once

enum qBlockMark : char {
    BLOCK_ON = 16,     // first: the block is enabled
    BLOCK_OFF = 17,    // first: the block is disabled (the compiler skips it)
    BLOCK_MID = 18,    // second: a line inside the block
    BLOCK_ONE = 19,    // second: the only line of a one-line block
    BLOCK_BEGIN = 20,  // second: the first line of a longer block
    BLOCK_END = 21,    // second: the last line of a longer block
};

inline bool isBlockMark(char c) { return c >= BLOCK_ON && c <= BLOCK_END; }

// The mark-prefix length of a line's text: its leading mark characters; 0 for
// a line of fewer than 2 characters.
inline int blockPrefixOf(const char* text, int length)
{
    if (!text || length < 2)
        return 0;
    int p = 0;
    while (p < length && isBlockMark(text[p]))
        ++p;
    return p;
}
