// The line store under every editor: the program and text editors, the
// document editor and the equation writer derive from qTextStream. It keeps a
// sequence of lines in a block-linked index, offers the editing operations the
// editors build on, records every change for undo and redo, and reads and
// writes its lines in a binary and a plain-text file form.
//
// All positions are zero-based (line, column). Editing operations return
// non-zero on success and 0 on failure. Limits are tested before any change;
// a refused operation calls one of the hooks lineTooLong, tooManyLines or
// outOfMemory, which the editors override to tell the user (for instance
// "Editor's line limit exceeded"). The operations call one another through
// the virtual table, so an override takes effect wherever the base uses it.
#pragma once

#include <cstdint>

#include "foundation/qeditstr.h"
#include "foundation/qindexlist.h"
#include "foundation/qopmanager.h"

class qFileStream;

inline constexpr int32_t qMaxLineCount = 2147483547;  // 0x7FFFFF9B

// How a text file's bytes spelled its characters, so that the text can be
// written back the same way: 1252 (the system's own, and a file of ASCII
// alone, which is both), UTF-8, or UTF-8 after a byte-order mark.
enum class qTextEncoding : uint8_t { Cp1252, Utf8, Utf8WithMark };

class qTextStream {
public:
    int32_t statusFlags = 0;
    int32_t trimBlanks = 0;        // remove trailing blanks after edits at or past a line's end
    int32_t newlineEndsLine = 0;   // a byte 10 in inserted text ends a line
    int32_t maxLineLength = qMaxLineLength;
    int32_t maxLineCount = qMaxLineCount;
    // How the last text file read spelled its characters (readTextFile);
    // 1252 for a text that was never read or has been cleared.
    qTextEncoding fileEncoding = qTextEncoding::Cp1252;
    qIndexList* lines = nullptr;
    qOpManager* ops = nullptr;

    qTextStream(bool trimTrailingBlanks, bool newlineEnds);
    virtual ~qTextStream();
    qTextStream(const qTextStream&) = delete;
    qTextStream& operator=(const qTextStream&) = delete;

    // ---- the 33 virtual operations, in slot order ----
    // Hooks: refusals. The base reports nothing and returns 0.
    virtual int lineTooLong();
    virtual int tooManyLines();
    virtual int outOfMemory();
    // Hooks: replay tells the owner of every change (the base does nothing).
    virtual void charsRestored(int line, int column, int count);
    virtual void charsRemoving(int line, int column, int count);
    virtual void lineRestored(int line);
    virtual void lineRemoving(int line);
    // Hooks: replay of an owner-defined operation. data is the saved copy of
    // the bytes given to recordCustomOp (null when length is 0); it is valid
    // for the duration of the call.
    virtual void undoCustomOp(int kind, int line, int column, const char* data, int length);
    virtual void redoCustomOp(int kind, int line, int column, const char* data, int length);
    virtual int status();
    virtual int canUndo();
    virtual int canRedo();
    virtual int lineLength(int line);
    // Pointer to the character; null outside the line's text. Valid until the
    // line changes.
    virtual char* charPtr(int line, int column);
    virtual char charAt(int line, int column);
    // A NUL-ended text of pieces separated by newlines: the first piece goes
    // into the line at the column, each following complete piece becomes a
    // new line, and a final unterminated piece goes in front of the line that
    // followed.
    virtual int insertText(int line, int column, const char* text);
    // Inserts a new line before line (line == lineCount() appends).
    virtual int insertLine(int line, const char* text, int length);
    virtual int insertLineAfter(int line, const char* text, int length);
    virtual int insertChars(int line, int column, const char* text, int count);
    virtual int insertChar(int line, int column, char ch);
    virtual int overwriteChar(int line, int column, char ch);
    virtual int deleteRange(int line1, int column1, int line2, int column2);
    // Removes the line, saving it (text and line information) for undo.
    virtual int deleteLine(int line);
    virtual int deleteChars(int line, int column, int count);
    // Appends the next line, from fromColumn on, to this line at the larger
    // of column and this line's length, then removes the next line.
    virtual int joinNextLine(int line, int column, int fromColumn);
    virtual void undo();
    virtual void redo();
    // Appends a line and reads length bytes into it; null on failure.
    virtual qEditLine* readLine(qFileStream& stream, int length);
    virtual int readBinary(qFileStream& stream);
    virtual int writeBinary(qFileStream& stream);
    // Reads a text file as the editors read one: UTF-8 when its bytes are
    // valid UTF-8, else 1252; a line feed (or byte 0) ends a line, a tab is
    // a blank, a character 1252 lacks becomes the lacked-character byte
    // (qLackedChar) and a control character ~, a line longer than the
    // limit breaks after its last blank. 1 on success.
    // fileEncoding tells which of the two the file was.
    virtual int readTextFile(qFileStream& stream);
    // Every line's bytes followed by a line feed, as the store holds them.
    virtual int writeTextFile(qFileStream& stream);
    // Empties the operation log, both text stores and the lines.
    virtual void clear();

    // ---- non-virtual services ----
    int lineCount() const { return lines ? lines->count : 0; }
    qEditLine* lineAt(int line) { return lines ? lines->lineAt(line) : nullptr; }
    // Records an owner-defined operation (kind 0..121) with a copy of length
    // bytes of data, to be handed back to undoCustomOp/redoCustomOp.
    int recordCustomOp(int kind, int line, int column, const char* data, int length);
    // Ends the current undo group (see qOpManager::closeGroup).
    int closeGroup() { return ops ? ops->closeGroup() : 0; }
    void suspendRecording() { if (ops) ops->suspend(); }
    void resumeRecording() { if (ops) ops->resume(); }

protected:
    // Maps an edit result onto the hooks: 1 for done or nothing to do, 0
    // (after the matching hook) for a refusal.
    int setStatus(int result);

    // Logging helpers; they do nothing without a usable manager.
    int saveChars(const qEditLine& record, int column, int count);
    int logOp(int code, int line, int column, int count);
    int effectiveMaxLineLength() const;
    void logInsertion(qEditLine& record, int line, int column, int oldLength, int count, bool typed);

private:
    // Replay steps.
    int putBackText(int line, int column, int& length);
    void putBackLines(int line, int count);
    void replayDelete(int line, int column, int count, bool alwaysSave);
    int removeLines(int line, int count);
    void replayCustom(const qOpRecord& op, bool undoing);
    // Splits the rest of a line from the column onto a new following line.
    int splitRest(int line, int column);
};
