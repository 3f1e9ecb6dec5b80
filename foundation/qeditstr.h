// The text of one line of every editor (program text, input files, document
// paragraphs, equation lines): a growable byte buffer with a 16-bit length and
// a hard limit of 32667 characters. qEditLine adds an owner-defined
// line-information object and is the record that the line index and the
// saved-text stores hold.
//
// The capacity grows and shrinks in steps that depend on the length, so that
// typing into a line does not reallocate on every keystroke. Every operation
// checks the limit and allocates before it changes anything: a result of
// qEditTooLong or qEditNoMemory leaves the line exactly as it was.
#pragma once

#include <cstdint>
#include <string_view>

class qFileStream;

// Longest line any editor holds.
inline constexpr int qMaxLineLength = 32667;

// Result codes of the editing operations (the line store maps them onto its
// hooks).
enum qEditResult : int {
    qEditDone = 0,
    qEditNothing = 1,     // empty input, newline past the end, full line for an append
    qEditTooLong = 2,     // the line would pass 32667 characters
    qEditTooMany = 3,     // (line store) the line count limit is reached
    qEditNoMemory = 4,    // a block cannot be allocated
    qEditFileError = -1,  // a file transfer failed
};

// Owner-defined information carried by a line (a paragraph's specification,
// for instance). The line record owns it and destroys it with the line.
class qLineInfo {
public:
    virtual ~qLineInfo();
};

class qEditStr {
public:
    char* text = nullptr;    // not NUL-ended; null when capacity is 0
    int16_t length = 0;      // 0..32667
    int16_t capacity = 0;    // 0..32667, the size of the block

    qEditStr() = default;
    ~qEditStr();
    qEditStr(const qEditStr&) = delete;
    qEditStr& operator=(const qEditStr&) = delete;

    // Growth step and capacity for a needed length n >= 1.
    static int stepFor(int n) { return (n / 256) * 8 + 8; }
    static int capacityFor(int n);

    // Inserts one character; a column past the end is filled with blanks
    // first. With newlineEndsLine and ch == 10 the line is cut at the column
    // instead (qEditNothing when the column is at or past the end).
    int insertChar(int column, char ch, bool newlineEndsLine);
    // Inserts count bytes. With newlineEndsLine and a final byte 10 (count >
    // 1) the line becomes its head up to the column followed by the bytes
    // before the newline; the old tail is dropped (the line store has moved
    // it to the next line before).
    int insertChars(int column, const char* bytes, int count, bool newlineEndsLine);
    // Replaces the character at the column; at or past the end it inserts.
    int overwriteChar(int column, char ch, bool newlineEndsLine);
    // Removes up to count characters from the column.
    void deleteChars(int column, int count);
    int appendChar(char ch);
    int prependChar(char ch);
    // Removes the blanks at the end of the line; returns how many.
    int trimTrailingBlanks();
    // Gives back spare room of more than one step (frees an empty line's block).
    void compact();

    // Raw forms for saved texts: the bytes are taken as they are, byte 10
    // included.
    int assignBytes(const char* bytes, int count);
    int insertBytes(int column, const char* bytes, int count);

    // Replaces the text by count bytes of the stream.
    int readFrom(qFileStream& stream, int count);
    // Writes the length bytes of the text (nothing else).
    int writeTo(qFileStream& stream);

    // Frees the block; the line is then empty.
    void release();

    std::string_view view() const { return std::string_view(text ? text : "", std::size_t(length)); }

protected:
    // Insertion with the gap before a column past the end filled with blanks;
    // the newline rule is the caller's.
    int insertRaw(int column, const char* bytes, int count);
    // Moves the text into a block of exactly cap bytes (cap >= length).
    bool reallocate(int cap);
};

class qEditLine : public qEditStr {
public:
    qLineInfo* info = nullptr;  // owned

    qEditLine() = default;
    ~qEditLine();

    // Frees the text and destroys the line information.
    void reset();
    // Takes over other's text and line information; other is left empty.
    void takeFrom(qEditLine& other);
};
