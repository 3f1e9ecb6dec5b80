// The text model of the program editor: a line store whose lines may begin
// with block marks, read by the compiler through its character source and
// by the input built-ins through its read cursor. The program pane displays
// and edits this model; nothing here needs a window.
#pragma once

#include <string>

#include "compiler/qcharsource.h"
#include "editors/qblockmarks.h"
#include "foundation/qtextstream.h"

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

    // ---- stored form ----
    // The editor record keeps the text in the compact form, marks only where
    // blocks open or close; it is refused in plain mode.
    int readBinary(qFileStream& stream) override;
    int writeBinary(qFileStream& stream) override;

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
