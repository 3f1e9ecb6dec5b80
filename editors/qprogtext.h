// The text model of the program editor: a line store whose lines may begin
// with block marks, read by the compiler through its character source and
// by the input built-ins through its read cursor. The program pane displays
// and edits this model; nothing here needs a window.
#pragma once

#include <string>

#include "compiler/qcharsource.h"
#include "foundation/qtextstream.h"

// Block marks: a line's mark prefix is made of two-character columns, the
// leftmost for the outermost block. The first character of a column says
// whether the block is enabled, the second where the line stands in it.
enum qBlockMark : char {
    BLOCK_ON = 16,     // first: the block is enabled
    BLOCK_OFF = 17,    // first: the block is disabled (the compiler skips it)
    BLOCK_MID = 18,    // second: a line inside the block
    BLOCK_ONE = 19,    // second: the only line of a one-line block
    BLOCK_BEGIN = 20,  // second: the first line of a longer block
    BLOCK_END = 21,    // second: the last line of a longer block
};

class qProgText : public qTextStream, public qCharSource {
public:
    // maxLineLength: longest line (0 keeps the line store's default); program
    // panes use 500. plainText: the text has no marks (the input file).
    explicit qProgText(int maxLineLength = 0, bool plainText = false);

    bool isPlainText() const { return plainText_; }

    // ---- block marks ----
    // Number of leading characters 16..21 of a line; 0 in plain mode, for a
    // line that does not exist and for a line of fewer than 2 characters.
    int markPrefixLength(int line);
    // The foldable block whose column is at a position: on return line is the
    // block's first line, column the position of its first mark character and
    // count the number of lines after the first; count is 0 when there is no
    // such block, for one-line blocks and in plain mode.
    void findBlockAt(int& line, int& column, int& count);
    // Whether the mark prefixes obey the rules every editing operation keeps:
    // whole columns of a first and a second mark character, adjacent prefixes
    // differing by at most one column, only the innermost column opening or
    // closing a block, blocks of consecutive lines with one enable character,
    // sibling blocks never on adjacent lines, and no mark characters after a
    // prefix. On failure badLine (when given) names the first offending line.
    bool marksAreConsistent(int* badLine = nullptr);

    // ---- character source ----
    void rewindSource() override;
    int nextSourceChar() override;

    // ---- read cursor ----
    void rewindRead();
    void seekRead(int line, int column);
    void nextReadLine();
    void skipBlanks(bool acrossLines);
    int skipToNumber();
    int skipToDigit();
    void readNumber(double& value);
    void readWord(std::string& word);
    void readChar(char& c);
    void readRestOfLine(std::string& rest);

    // Read-cursor state the input built-ins look at.
    int currentLine() const { return srcLine; }
    int currentColumn() const { return srcColumn; }
    int currentLineLength() const { return srcLineLength; }
    bool atEnd() const { return readAtEnd != 0; }

    // Line markers (execution, call site, error): -1 when absent. The source
    // is rewound for every compilation, which clears them.
    int executionLine = -1;
    int callSiteLine = -1;
    int errorLine = -1;

protected:
    int srcLine = 0;
    int srcColumn = 0;
    int srcLineLength = 0;
    const char* srcCursor = nullptr;  // the current line's text
    int pendingNewlines = 0;
    int endMarkPending = 0;
    int atLineStart = 1;
    int readAtEnd = 0;

private:
    // The line's text and length straight from the line store.
    const char* lineText(int line, int& length);
    void loadLine(int line);
    int endOfLine();
    int skipTo(bool digitsOnly);

    bool plainText_;
};
