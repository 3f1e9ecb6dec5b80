// The block marks of module texts, shared by every reader and writer of
// them: the program text model, the program editor, the compact text form
// and the clipboard. A line's mark prefix is made of two-character columns,
// the leftmost for the outermost block. The first character of a column says
// whether the block is enabled, the second where the line stands in it.
#pragma once

#include <vector>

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

// Whether the mark prefixes of a text's lines, given one line after the
// other, nest as blocks do: prefixes of whole columns that grow or shrink by
// one column from line to line, the enable character of each open block kept
// by its lines, only the innermost column opening or closing a block, and
// sibling blocks never on adjacent lines. The program text model checks a
// whole text with it; the loader of module files checks each line as it
// reads it, from the file's bytes.
class qBlockMarkCheck {
public:
    // The next line, `prefix` its mark-prefix length (blockPrefixOf); the
    // caller has seen that no mark character follows the prefix. False when
    // the line does not fit those before it (the check is then over).
    bool line(const char* text, int prefix)
    {
        const int p = prefix;
        if (p % 2 != 0 || p - previousPrefix_ > 2 || previousPrefix_ - p > 2)
            return false;
        const int columns = p / 2;
        for (int c = 0; c < columns; ++c) {
            const char first = text[2 * c], second = text[2 * c + 1];
            if ((first != BLOCK_ON && first != BLOCK_OFF) || second < BLOCK_MID)
                return false;
            if (c < columns - 1 && second != BLOCK_MID)
                return false;  // only the innermost column opens or closes
            if (c < static_cast<int>(open_.size()) && first != open_[c])
                return false;
        }
        if (columns < static_cast<int>(open_.size()))
            return false;  // an open block lost its column
        int ended = -1;
        if (columns > 0) {
            const int inner = columns - 1;
            const char second = text[2 * inner + 1];
            if (inner == static_cast<int>(open_.size()) - 1) {
                if (second == BLOCK_END) {
                    open_.pop_back();
                    ended = inner;
                } else if (second != BLOCK_MID) {
                    return false;
                }
            } else if (inner == static_cast<int>(open_.size())) {
                if (previousEnded_ == inner)
                    return false;  // two sibling blocks on adjacent lines
                if (second == BLOCK_BEGIN)
                    open_.push_back(text[2 * inner]);
                else if (second == BLOCK_ONE)
                    ended = inner;
                else
                    return false;
            } else {
                return false;
            }
        }
        previousPrefix_ = p;
        previousEnded_ = ended;
        return true;
    }
    // After the last line: false when a block is still open.
    bool finish() const { return open_.empty(); }

private:
    std::vector<char> open_;  // enable character of each open multi-line block
    int previousPrefix_ = 0;
    int previousEnded_ = -1;  // column of a block that ended on the previous line
};
