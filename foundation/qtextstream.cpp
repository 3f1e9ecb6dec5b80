/*
 * Keeps a text as numbered lines and edits them by position. An edit checks its limits, changes
 * records in the line index and logs the change with the operation manager; text about to be
 * removed is saved first, and its entry is logged only if the save succeeded, so log and text
 * stores stay paired. Undo and redo walk that log and reuse the base edits with recording
 * suspended, passing removed text between an undo and a redo store. The file readers append lines
 * with recording suspended, so loaded text cannot be undone line by line.
 */
#include "foundation/qtextstream.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "foundation/qmemory.h"
#include "foundation/qstream.h"
#include "platform/qwin1252.h"

namespace {

// Recording is suspended for the duration of one replay step; the text that
// the step removes is still saved, on the active store.
class ReplayStep {
public:
    explicit ReplayStep(qOpManager* ops) : ops_(ops) {
        ops_->suspend();
        ++ops_->replaying;
    }
    ~ReplayStep() {
        --ops_->replaying;
        ops_->resume();
    }
    ReplayStep(const ReplayStep&) = delete;
    ReplayStep& operator=(const ReplayStep&) = delete;

private:
    qOpManager* ops_;
};

// Scope guard for the file readers, so that their early returns resume recording too. Unlike
// ReplayStep it leaves the replaying counter alone.
class SuspendRecording {
public:
    explicit SuspendRecording(qTextStream* s) : s_(s) { s_->suspendRecording(); }
    ~SuspendRecording() { s_->resumeRecording(); }
    SuspendRecording(const SuspendRecording&) = delete;
    SuspendRecording& operator=(const SuspendRecording&) = delete;

private:
    qTextStream* s_;
};

// Counts in the log are 16 bits wide: 40000 is stored as 32767 and -1 as 0.
inline int16_t clampCount(int n) { return int16_t(std::clamp(n, 0, 32767)); }

}  // namespace

// ================================================================ life cycle

qTextStream::qTextStream(bool trimTrailingBlanks, bool newlineEnds)
    : trimBlanks(trimTrailingBlanks ? 1 : 0), newlineEndsLine(newlineEnds ? 1 : 0) {
    // Allocation failure leaves the pointer null and is reported through statusFlags instead of an
    // exception, which is why the methods below test lines and ops before using them.
    if (void* mem = qAlloc(sizeof(qIndexList))) lines = new (mem) qIndexList();
    else statusFlags |= qTextStatusFailed | qTextStatusNoIndex;
    if (void* mem = qAlloc(sizeof(qOpManager))) {
        ops = new (mem) qOpManager();
        statusFlags |= ops->state;
    } else {
        statusFlags |= qTextStatusFailed | qTextStatusNoManager;
    }
}

// Both objects were built by placement new in memory from qAlloc, so they are destroyed by hand
// and released with qFree; a plain delete would not match.
qTextStream::~qTextStream() {
    if (lines) {
        lines->~qIndexList();
        qFree(lines);
    }
    if (ops) {
        ops->~qOpManager();
        qFree(ops);
    }
}

// ================================================================ hooks

int qTextStream::lineTooLong() { return 0; }
int qTextStream::tooManyLines() { return 0; }
int qTextStream::outOfMemory() { return 0; }
void qTextStream::charsRestored(int, int, int) {}
void qTextStream::charsRemoving(int, int, int) {}
void qTextStream::lineRestored(int) {}
void qTextStream::lineRemoving(int) {}
void qTextStream::undoCustomOp(int, int, int, const char*, int) {}
void qTextStream::redoCustomOp(int, int, int, const char*, int) {}

int qTextStream::status() { return statusFlags; }
int qTextStream::canUndo() { return ops ? ops->canUndo() : 0; }
int qTextStream::canRedo() { return ops ? ops->canRedo() : 0; }

// ================================================================ helpers

int qTextStream::setStatus(int result) {
    // The hooks are called for their effect alone and their results are dropped. A file error
    // yields 0 without a hook, and a code not listed here counts as success.
    switch (result) {
    case qEditDone:
    case qEditNothing: return 1;
    case qEditFileError: return 0;
    case qEditTooLong: lineTooLong(); return 0;
    case qEditTooMany: tooManyLines(); return 0;
    case qEditNoMemory: outOfMemory(); return 0;
    default: return 1;
    }
}

int qTextStream::saveChars(const qEditLine& record, int column, int count) {
    // Without a manager the result is 0, which makes callers skip logOp as well, so no entry
    // refers to text that was not saved.
    return ops ? ops->saveForDelete(record, column, count) : 0;
}

int qTextStream::logOp(int code, int line, int column, int count) {
    return ops ? ops->recordOp(code, line, column, count) : 0;
}

int qTextStream::effectiveMaxLineLength() const {
    // maxLineLength is a public field that an owner may set to anything; a negative value acts as
    // 0 and a larger one as qMaxLineLength.
    return std::clamp(int(maxLineLength), 0, qMaxLineLength);
}

// ================================================================ reading lines

int qTextStream::lineLength(int line) {
    qEditLine* rec = lineAt(line);
    // A line without a record has length 0. deleteRange relies on this when its end line is
    // lineCount(), one past the last line.
    return rec ? rec->length : 0;
}

char* qTextStream::charPtr(int line, int column) {
    if (line < 0 || column < 0) return nullptr;
    qEditLine* rec = lineAt(line);
    // The position just after the last character gives null too, so an empty line has no valid
    // pointer at column 0.
    if (!rec || column >= rec->length) return nullptr;
    return rec->text + column;
}

char qTextStream::charAt(int line, int column) {
    char* p = charPtr(line, column);
    return p ? *p : 0;
}

// ================================================================ insertion

int qTextStream::insertLine(int line, const char* text, int length) {
    if (!lines) return 0;
    if (lineCount() >= maxLineCount) {
        tooManyLines();
        return 0;
    }
    qEditLine* rec = nullptr;
    if (!setStatus(lines->insertLine(line, rec)) || !rec) return 0;
    // One entry for the line is enough and its text is not logged separately: undo removes the
    // complete record and saves it with its text, and redo puts that record back.
    logOp(qOpInsertLines, line, 0, 1);
    if (!text || !*text || length < 1) return 1;
    if (length > effectiveMaxLineLength()) {
        lineTooLong();
        return 0;
    }
    int r = setStatus(rec->insertChars(0, text, length, newlineEndsLine != 0));
    if (r && trimBlanks) rec->trimTrailingBlanks();
    return r;
}

int qTextStream::insertLineAfter(int line, const char* text, int length) {
    // The qualified name calls the base version directly, so an override of insertLine is not
    // entered from here.
    return qTextStream::insertLine(line + 1, text, length);
}

int qTextStream::splitRest(int line, int column) {
    qEditLine* rec = lineAt(line);
    if (!rec) return 0;
    if (column >= rec->length) return insertLineAfter(line, nullptr, 0);
    const int rest = rec->length - column;
    // The rest is copied to the new line before it is cut from the old one, so a refused insertion
    // leaves the old line whole. Splitting "abcdef" at column 2 makes a line "cdef" and then
    // deletes 4 characters; undo puts the characters back first and removes the new line after
    // that.
    if (!insertLineAfter(line, rec->text + column, rest)) return 0;
    rec = lineAt(line);  // the insertion may have moved the record
    if (!rec) return 0;
    if (saveChars(*rec, column, rest)) logOp(qOpDeleteChars, line, column, rest);
    rec->deleteChars(column, rest);
    return 1;
}

void qTextStream::logInsertion(qEditLine& rec, int line, int column, int oldLength, int count, bool typed) {
    // The logged count must match what really stayed in the line. Inserting "x" and two blanks at
    // the end of "ab" trims 2 of the 3 characters, so 1 is logged.
    int n = count;
    if (trimBlanks && column >= oldLength) n -= rec.trimTrailingBlanks();
    if (column <= oldLength) {
        if (n > 0) logOp(qOpInsertChars, line, column, n);
        return;
    }
    // Past the end the blanks that filled the gap belong to the insertion, so
    // that undo takes them away too (a store that keeps trailing blanks would
    // otherwise be left with them).
    n += column - oldLength;
    // With "ab" and an "x" inserted at column 5, n is 1 + 3 = 4, logged from column 2. A blank
    // inserted there instead is trimmed together with its gap, n is 1 - 4 + 3 = 0, and nothing is
    // logged.
    if (n <= 0) return;
    logOp(qOpInsertChars, line, oldLength, n);
    // Typing goes on after the typed character, not after the gap.
    if (typed && ops && ops->isRecording()) ops->lastColumn = column;
}

int qTextStream::insertChars(int line, int column, const char* text, int count) {
    if (!text || !*text || count < 1) return 0;
    if (count == 1) return insertChar(line, column, text[0]);
    if (!lines || line < 0 || column < 0 || line > lineCount()) return 0;
    // A newline counts here only as the last character; insertText cuts a longer text into pieces
    // beforehand.
    bool split = newlineEndsLine && text[count - 1] == '\n';
    if (split && column == 0) return insertLine(line, text, count - 1);
    if (line == lineCount()) {
        // A piece aimed just past the last line gets a line of its own, so its closing newline has
        // nothing left to split and is dropped.
        if (split) {
            --count;
            split = false;
        }
        if (column == 0) return insertLine(line, text, count);
        if (!insertLine(line, nullptr, 0)) return 0;
    }
    // The tail moves away first, then the text is added to the shortened line: "xy" plus a newline
    // at column 2 of "abcd" gives "abxy" and "cd".
    if (split) {
        --count;
        if (!splitRest(line, column)) return 0;
    }
    qEditLine* rec = lineAt(line);
    if (!rec) return 0;
    // The length is tested as it will be after the edit, gap included: a line of 10 characters
    // taking 3 at column 15 grows to 18.
    if (long(std::max(column, int(rec->length))) + count > effectiveMaxLineLength()) {
        lineTooLong();
        return 0;
    }
    const int oldLength = rec->length;
    int r = setStatus(rec->insertChars(column, text, count, newlineEndsLine != 0));
    if (r) logInsertion(*rec, line, column, oldLength, count, false);
    return r;
}

int qTextStream::insertChar(int line, int column, char ch) {
    if (!lines || line < 0 || column < 0 || line > lineCount()) return 0;
    const bool newline = newlineEndsLine && ch == '\n';
    // At column 0 a newline just puts an empty line in front, and the existing line moves down
    // without being split.
    if (newline && (column == 0 || line == lineCount())) return insertLine(line, nullptr, 0);
    if (line == lineCount() && !insertLine(line, nullptr, 0)) return 0;
    qEditLine* rec = lineAt(line);
    if (!rec) return 0;
    if (newline) {
        if (column >= rec->length) return insertLineAfter(line, nullptr, 0);
        if (!splitRest(line, column)) return 0;
        // Blanks trimmed here are not logged. Splitting "ab cd" at column 3 leaves "ab"; undo
        // reinserts "cd" at column 3, and filling the gap brings the blank back.
        if (trimBlanks) {
            if (qEditLine* r = lineAt(line)) r->trimTrailingBlanks();
        }
        return 1;
    }
    if (std::max(int(rec->length), column) >= effectiveMaxLineLength()) {
        lineTooLong();
        return 0;
    }
    const int oldLength = rec->length;
    int r = setStatus(rec->insertChar(column, ch, newlineEndsLine != 0));
    if (r) logInsertion(*rec, line, column, oldLength, 1, true);
    return r;
}

int qTextStream::overwriteChar(int line, int column, char ch) {
    if (!lines || line < 0 || column < 0) return 0;
    // Past the end there is nothing to replace, so the character is inserted and logged as an
    // insertion.
    if (line >= lineCount() || column >= lineLength(line)) return insertChar(line, column, ch);
    qEditLine* rec = lineAt(line);
    if (saveChars(*rec, column, 1)) logOp(qOpOverwrite, line, column, 1);
    rec->overwriteChar(column, ch, newlineEndsLine != 0);
    if (trimBlanks) {
        int trimmed = rec->trimTrailingBlanks();
        // The logged count tells undo how many characters to take out, so trimmed ones are
        // subtracted. Overwriting the "c" of "ab c" with a blank trims 2, and 1 - 2 is clamped to
        // 0: undo then deletes nothing and just puts the "c" back at column 3.
        if (trimmed && ops && ops->usable() && ops->isRecording()) {
            qOpRecord* cur = ops->log->current();
            if (cur && cur->code == qOpOverwrite) cur->count = clampCount(cur->count - trimmed);
        }
    }
    return 1;
}

int qTextStream::insertText(int line, int column, const char* text) {
    if (!text || !*text) return 0;
    const char* p = text;
    std::size_t len = std::strcspn(p, "\n");
    // An empty first piece (text starting with a newline) inserts nothing
    // into the line; the pieces after it still become lines.
    if (len > 0 && !insertChars(line, column, p, int(len))) return 0;
    if (p[len] == 0) return 1;
    p += len + 1;
    int next = line + 1;
    for (;;) {
        len = std::strcspn(p, "\n");
        if (p[len] == '\n') {
            if (!insertLine(next, p, int(len))) return 0;
            ++next;
            p += len + 1;
            continue;
        }
        if (len == 0) return 1;
        return insertChars(next, 0, p, int(len));
    }
}

// ================================================================ deletion

int qTextStream::deleteLine(int line) {
    qEditLine* rec = lineAt(line);
    if (!rec) return 0;
    // The record has to be saved while it still exists. If saving fails the line is removed all
    // the same, but without an entry to undo it.
    if (ops && ops->saveLine(*rec)) logOp(qOpDeleteLines, line, 0, 1);
    lines->removeLine(line);
    return 1;
}

int qTextStream::deleteChars(int line, int column, int count) {
    if (!lines || count <= 0 || line < 0 || column < 0) return 0;
    qEditLine* rec = lineAt(line);
    if (!rec) return 0;
    const bool isLast = line == lineCount() - 1;
    const int oldLength = rec->length;
    // Nothing follows the last line, so a deletion starting at or after the end of its text is
    // refused; an empty last line passes on and is removed further down.
    if (isLast && oldLength > 0 && column >= oldLength) return 0;
    if (column < oldLength) {
        // Characters beyond the end are not carried into the next line. In a line of 5, deleting 3
        // from column 3 removes 2 characters and then joins the next line; a count of 10 does the
        // same and joins just one line.
        const int n = std::min(count, oldLength - column);
        if (saveChars(*rec, column, n)) logOp(qOpDeleteChars, line, column, n);
        rec->deleteChars(column, n);
        if (trimBlanks) rec->trimTrailingBlanks();
    }
    // The length from before the deletion decides whether the line end was included. Trimming may
    // have shortened the line since, but the join is still made at the requested column, with
    // blanks filling the gap.
    if (long(column) + count > oldLength) {
        if (isLast) {
            // No next line to join: an empty last line goes; characters
            // deleted from a non-empty one are the whole change.
            return oldLength == 0 ? deleteLine(line) : 1;
        }
        return joinNextLine(line, column, 0);
    }
    return 1;
}

int qTextStream::joinNextLine(int line, int column, int fromColumn) {
    if (!lines || line < 0 || line + 1 >= lineCount()) return 0;
    const int thisLength = lineLength(line);
    // With fromColumn 0 this is an empty line joined at column 0: removing it gives the same text
    // as the join, and the next line keeps its own record.
    if (thisLength == fromColumn && column == fromColumn) return deleteLine(line);
    const int nextLength = lineLength(line + 1);
    if (nextLength == fromColumn) {
        deleteLine(line + 1);
        return 1;
    }
    const char* from = charPtr(line + 1, fromColumn);
    const int n = nextLength - fromColumn;
    if (!from || n <= 0) return 0;
    const int at = std::max(column, thisLength);
    if (long(at) + n > effectiveMaxLineLength()) {
        lineTooLong();
        return 0;
    }
    // The text is inserted before the next line is deleted, because from points into that line's
    // record. If the insertion is refused, both lines are still there.
    if (!insertChars(line, at, from, n)) return 0;
    deleteLine(line + 1);
    return 1;
}

int qTextStream::deleteRange(int line1, int column1, int line2, int column2) {
    if (!lines || line1 < 0 || line1 >= lineCount()) return 0;
    // An end line of lineCount() is allowed and means the end of the text.
    line2 = std::min(line2, lineCount());
    column1 = std::max(column1, 0);
    column2 = std::max(column2, 0);
    if (line2 < line1) return 0;
    if (line1 == line2) {
        // An end column beyond the text takes in the line end, so for a line of 5 characters the
        // range from column 0 to 6 removes the whole line, while 0 to 5 just empties it.
        if (column1 < 1 && lineLength(line1) < column2) return deleteLine(line1);
        if (column1 < column2) return deleteChars(line1, column1, column2 - column1);
        return 0;
    }
    int line = line1;
    if (column1 > 0) {
        const int len = lineLength(line);
        if (column1 < len) deleteChars(line, column1, len - column1);
        ++line;
    }
    int end = line2;  // the line where the range ends, partly
    if (lineLength(line2) < column2) {
        end = line2 + 1;
        column2 = 0;
    }
    end = std::min(end, lineCount());
    int remaining = std::max(end - line, 0);
    // Whole lines go from the bottom up; an override may decline some, and
    // the pass is repeated while it still removes any.
    while (remaining > 0) {
        int removed = 0;
        for (int i = line + remaining - 1; i >= line; --i) {
            // Removal is judged by the line count, not by the result of deleteLine, since an
            // override may decline whatever it returns.
            const int before = lineCount();
            deleteLine(i);
            if (lineCount() < before) ++removed;
        }
        remaining -= removed;
        if (removed == 0) break;
    }
    // Lines that were declined still stand in between, so the partly deleted line is found after
    // them. The join is made only if none remain, as it would otherwise pull up a declined line.
    if (column2 > 0) deleteChars(line + remaining, 0, column2);
    if (column1 > 0 && remaining == 0) return joinNextLine(line - 1, column1, 0);
    return 1;
}

// ================================================================ owner operations

int qTextStream::recordCustomOp(int kind, int line, int column, const char* data, int length) {
    if (!ops || !ops->usable() || kind < 0 || kind > qMaxCustomOpKind) return 0;
    if (length < 0) length = 0;
    // The saved copy is one record and the count is 16 bits.
    if (length > qMaxLineLength || (length > 0 && !data)) return 0;
    // While recording is suspended the call succeeds without saving anything.
    if (!ops->isRecording()) return 1;
    // The data goes on the store before the entry is logged. With length 0 nothing is pushed, and
    // replayCustom matches this by popping only for a count above 0.
    if (length > 0 && !ops->activeStore()->pushText(data, length)) return 0;
    return ops->recordOp(kind + qOpFirstCustom, line, column, length);
}

// ================================================================ undo and redo

int qTextStream::putBackText(int line, int column, int& length) {
    length = 0;
    qEditLine saved;
    // Takes the top text of whichever store redoSide has made active; the caller must set redoSide
    // before the call.
    if (!ops->activeStore()->pop(saved, false)) return 0;
    length = saved.length;
    int r;
    {
        ReplayStep step(ops);
        // Replay calls the base edit by its qualified name, so an editor's override of insertChars
        // is not run again; the owner is told through charsRestored once the step has ended.
        r = qTextStream::insertChars(line, column, saved.text, saved.length);
    }
    charsRestored(line, column, length);
    return r;
}

void qTextStream::putBackLines(int line, int count) {
    for (int i = 0; i < count; ++i) {
        const int at = line + i;
        qEditLine* rec = nullptr;
        bool placed = false;
        if (lineCount() >= maxLineCount) {
            tooManyLines();
        } else {
            ReplayStep step(ops);
            placed = setStatus(lines->insertLine(at, rec)) && rec;
        }
        if (!placed) {
            // The saved lines that cannot come back are let go, so that the
            // store stays in step with the log.
            qEditLine lost;
            for (int k = i; k < count; ++k) ops->activeStore()->pop(lost, false);
            return;
        }
        ops->activeStore()->pop(*rec, false);
        lineRestored(at);
    }
}

void qTextStream::replayDelete(int line, int column, int count, bool alwaysSave) {
    // The owner is told before the deletion, while the characters can still be read.
    charsRemoving(line, column, count);
    qStoreList* store = ops->activeStore();
    const uint64_t before = store->pushCount;
    {
        ReplayStep step(ops);
        qTextStream::deleteChars(line, column, count);
    }
    // An overwrite's replay takes back one saved text unconditionally, so its
    // deletion must leave one, even when it removed nothing.
    if (alwaysSave && store->pushCount == before) store->pushText(nullptr, 0);
}

int qTextStream::removeLines(int line, int count) {
    if (!lineAt(line)) return 0;
    // Going from the bottom up keeps the remaining line numbers valid and leaves the lowest line
    // on top of the store, as putBackLines expects. The hook runs before the step begins, with the
    // line still in place.
    for (int i = line + count - 1; i >= line; --i) {
        if (!lineAt(i)) continue;
        lineRemoving(i);
        ReplayStep step(ops);
        qTextStream::deleteLine(i);
    }
    return 1;
}

void qTextStream::replayCustom(const qOpRecord& op, bool undoing) {
    qStoreList* from = undoing ? ops->undoStore : ops->redoStore;
    qStoreList* to = undoing ? ops->redoStore : ops->undoStore;
    qEditLine data;
    // The local record keeps the bytes alive during the hook. It then goes to the opposite store,
    // so that the next replay in the other direction finds it; with a count of 0 neither store is
    // touched.
    const bool have = op.count > 0 && from->pop(data, false);
    const char* bytes = have && data.length ? data.text : nullptr;
    const int length = have ? data.length : 0;
    if (undoing) undoCustomOp(op.code - qOpFirstCustom, op.line, op.column, bytes, length);
    else redoCustomOp(op.code - qOpFirstCustom, op.line, op.column, bytes, length);
    if (have) to->pushRecord(data);
}

void qTextStream::undo() {
    if (!ops || !ops->usable() || !lines) return;
    qOpList* log = ops->log;
    qOpRecord* cur = log->current();
    // After a closed group the log stands on that group's mark, which is passed together with its
    // marker on the undo store. The loop then reverts entries, newest first, and stops at the mark
    // of the group before, where the next undo begins.
    if (cur && cur->code == qOpGroupMark) {
        log->stepBack();
        ops->undoStore->popMarker();
    }
    while ((cur = log->current()) && cur->code != qOpGroupMark) {
        // The entry is copied before stepping back. The record itself stays in the log for redo,
        // so cur can still be written to below.
        const qOpRecord op = *cur;
        log->stepBack();
        switch (op.code) {
        case qOpOverwrite: {
            // While redoSide is 1, text removed by the replay is saved on the redo store. It
            // returns to 0 before the old text is taken from the undo store.
            ops->redoSide = 1;
            replayDelete(op.line, op.column, op.count, true);
            ops->redoSide = 0;
            int length = 0;
            putBackText(op.line, op.column, length);
            // The entry now has to say how many characters redo must take out. An overwrite whose
            // blank was trimmed has count 0; undo puts back 1 character and sets the count to 1,
            // and redo sets it to 0 again.
            cur->count = clampCount(length);
            break;
        }
        case qOpInsertChars:
            ops->redoSide = 1;
            replayDelete(op.line, op.column, op.count, false);
            ops->redoSide = 0;
            break;
        case qOpInsertLines:
            ops->redoSide = 1;
            removeLines(op.line, op.count);
            ops->redoSide = 0;
            break;
        case qOpDeleteChars: {
            qEditLine* top = ops->undoStore->topText();
            int length = 0;
            // Text is put back only if the top of the store has the length the entry names;
            // otherwise the entry is passed over and the store is left as it is.
            if (top && top->length == op.count) putBackText(op.line, op.column, length);
            break;
        }
        case qOpDeleteLines:
            putBackLines(op.line, op.count);
            break;
        default:
            replayCustom(op, true);
            break;
        }
    }
}

void qTextStream::redo() {
    if (!ops || !ops->usable() || !lines) return;
    qOpList* log = ops->log;
    // Replays entries oldest first up to and including the next group mark, whose marker is pushed
    // again for a later undo. An unclosed last group ends when the log can step no further.
    while (log->stepForward()) {
        qOpRecord* cur = log->current();
        const qOpRecord op = *cur;
        switch (op.code) {
        case qOpGroupMark:
            ops->undoStore->pushMarker();
            return;
        case qOpOverwrite: {
            // The mirror of undo: the old text is removed onto the undo store, then the
            // overwriting text is taken from the redo store.
            replayDelete(op.line, op.column, op.count, true);
            ops->redoSide = 1;
            int length = 0;
            putBackText(op.line, op.column, length);
            ops->redoSide = 0;
            cur->count = clampCount(length);
            break;
        }
        case qOpInsertChars: {
            qEditLine* top = ops->redoStore->topText();
            if (top && top->length == op.count) {
                ops->redoSide = 1;
                int length = 0;
                putBackText(op.line, op.column, length);
                ops->redoSide = 0;
            }
            break;
        }
        case qOpInsertLines:
            ops->redoSide = 1;
            putBackLines(op.line, op.count);
            ops->redoSide = 0;
            break;
        case qOpDeleteChars:
            replayDelete(op.line, op.column, op.count, false);
            break;
        case qOpDeleteLines:
            removeLines(op.line, op.count);
            break;
        default:
            replayCustom(op, false);
            break;
        }
    }
}

// ================================================================ file forms

qEditLine* qTextStream::readLine(qFileStream& stream, int length) {
    if (stream.error || !lines || lineCount() >= maxLineCount) return nullptr;
    qEditLine* rec = nullptr;
    // The index is called directly, so a refusal here returns null without running the hooks. If
    // reading the bytes fails, the appended line stays.
    if (lines->insertLine(lineCount(), rec) != qEditDone || !rec) return nullptr;
    if (length > 0 && rec->readFrom(stream, length) != qEditDone) return nullptr;
    return rec;
}

int qTextStream::readBinary(qFileStream& stream) {
    if (stream.error) return 0;
    SuspendRecording quiet(this);
    // The form is a 32-bit line count, then for each line a 32-bit length and that many bytes.
    // Negative numbers are refused, and the lines are added after those already held, since
    // nothing is cleared here.
    int32_t count = 0;
    stream.readValue(count);
    if (stream.error || count < 0) return 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t length = 0;
        stream.readValue(length);
        if (stream.error || length < 0) return 0;
        if (!readLine(stream, length)) return 0;
    }
    return 1;
}

int qTextStream::writeBinary(qFileStream& stream) {
    if (stream.error) return 0;
    const int32_t count = lineCount();
    stream.writeValue(count);
    for (int32_t i = 0; i < count && !stream.error; ++i) {
        const int32_t length = lineLength(i);
        stream.writeValue(length);
        // An empty line consists of its length alone; charPtr would give null for it.
        if (length > 0) stream.writeRaw(charPtr(i, 0), std::size_t(length));
    }
    return stream.error ? 0 : 1;
}

int qTextStream::writeTextFile(qFileStream& stream) {
    if (stream.error) return 0;
    const int32_t count = lineCount();
    for (int32_t i = 0; i < count && !stream.error; ++i) {
        const int length = lineLength(i);
        if (length > 0) stream.writeRaw(charPtr(i, 0), std::size_t(length));
        // The last line gets a line feed too, so empty lines at the end survive being read back by
        // readTextFile.
        stream.writeChar('\n');
    }
    return stream.error ? 0 : 1;
}

namespace {

// The rest of a file in one block of qAlloc's; null when memory or the file
// fails (the stream's error is set for the file).
char* readWholeFile(qFileStream& stream, std::size_t& size) {
    std::FILE* f = stream.handle;
    std::size_t capacity = 1 << 16;
    struct stat st;
    // One byte more than the size lets the end be noticed without growing: a file of 100 bytes
    // gets 101, the first read fills 100 and the second returns 0. Without it the full block would
    // be doubled first. Pipes and empty files start with the default and double as needed.
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        capacity = static_cast<std::size_t>(st.st_size) + 1;
    auto* block = static_cast<char*>(qAlloc(capacity));
    size = 0;
    while (block) {
        if (size == capacity) {
            auto* grown = static_cast<char*>(qRealloc(block, capacity * 2));
            // block still holds the old memory here, and the exit below the loop frees it.
            if (!grown) break;
            block = grown;
            capacity *= 2;
        }
        const std::size_t got = std::fread(block + size, 1, capacity - size, f);
        size += got;
        if (got == 0) {
            if (!std::ferror(f)) return block;
            stream.error = 1;
            break;
        }
    }
    qFree(block);
    return nullptr;
}

}  // namespace

int qTextStream::readTextFile(qFileStream& stream) {
    if (stream.error || !stream.handle || !lines) return 0;
    // Clearing comes first because it also resets fileEncoding to 1252, the value that stands
    // unless the text proves to be UTF-8.
    clear();
    SuspendRecording quiet(this);
    // Whether a text is UTF-8 is a question about all of it: the file is
    // read whole before a line is made.
    std::size_t fileSize = 0;
    char* file = readWholeFile(stream, fileSize);
    if (!file) return 0;
    std::string decoded;
    bool utf8 = false;
    // The file block is not owned by an object, so an exception from growing the string is caught
    // here to release it.
    try {
        utf8 = qTextFileToCp1252(std::string_view(file, fileSize), decoded);
    } catch (const std::bad_alloc&) {
        qFree(file);
        return 0;
    }
    if (utf8) {
        fileEncoding = std::string_view(file, fileSize).substr(0, 3) == "\xEF\xBB\xBF" ? qTextEncoding::Utf8WithMark
                                                                                     : qTextEncoding::Utf8;
        qFree(file);
        // The decoded copy replaces the raw bytes; setting the pointer to null keeps the later
        // qFree calls from releasing the same block twice.
        file = nullptr;
    }
    const auto* text = reinterpret_cast<const unsigned char*>(utf8 ? decoded.data() : file);
    const std::size_t textSize = utf8 ? decoded.size() : fileSize;

    // At least 1, since with a limit of 0 put would have no room for a single byte.
    const int limit = std::max(effectiveMaxLineLength(), 1);
    auto* work = static_cast<char*>(qAlloc(std::size_t(limit)));
    if (!work) {
        qFree(file);
        return 0;
    }
    int length = 0;
    bool ok = true;

    // Appends straight to the index, so loaded lines are neither trimmed nor reported through the
    // hooks; a failure just ends the reading with 0.
    auto emit = [&](const char* bytes, int n) {
        if (lineCount() >= maxLineCount) return false;
        qEditLine* rec = nullptr;
        if (lines->insertLine(lineCount(), rec) != qEditDone || !rec) return false;
        return n <= 0 || rec->insertChars(0, bytes, n, false) == qEditDone;
    };
    auto put = [&](char c) {
        // With a limit of 10 and "hello worl" in the buffer, the next "d" finds the last blank at
        // index 5 and cuts at 6: "hello " becomes a line, "worl" moves to the front and the "d"
        // follows it.
        if (length == limit) {
            // Break after the last blank, which stays on the first part; a
            // full line without a blank is taken whole.
            int cut = length;
            for (int k = length - 1; k >= 0; --k) {
                if (work[k] == ' ') {
                    cut = k + 1;
                    break;
                }
            }
            if (!emit(work, cut)) return false;
            std::memmove(work, work + cut, std::size_t(length - cut));
            length -= cut;
        }
        work[length++] = c;
        return true;
    };

    bool carriageReturn = false;
    for (std::size_t i = 0; i < textSize && ok; ++i) {
        const unsigned char b = text[i];
        // A carriage return is held until the next byte is known. Before a line feed it vanishes;
        // otherwise it becomes ~, so "a", carriage return, "b" reads as "a~b".
        if (carriageReturn) {
            carriageReturn = false;
            // A carriage return right before a line feed is a line end
            // written on another system.
            if (b != '\n') ok = put('~');
            if (!ok) break;
        }
        if (b == '\r') {
            carriageReturn = true;
        } else if (b == '\n' || b == 0) {
            ok = emit(work, length);
            length = 0;
        } else if (b == '\t') {
            ok = put(' ');
        } else if ((b >= ' ' && b <= '~') || (b >= 0x80 && qIsCp1252Character(b)) || char(b) == qLackedChar) {
            // A character 1252 lacks stays marked as one, so that a name
            // holding it is refused and saving can ask first.
            ok = put(char(b));
        } else {
            ok = put('~');
        }
    }
    // A carriage return as the very last byte has no line feed after it and becomes ~ as well.
    if (ok && carriageReturn) ok = put('~');
    // A last line without a line feed is still kept, while a file ending in a line feed gains no
    // extra empty line.
    if (ok && length > 0) ok = emit(work, length);
    qFree(work);
    qFree(file);
    return ok ? 1 : 0;
}

void qTextStream::clear() {
    fileEncoding = qTextEncoding::Cp1252;
    // The log is emptied along with the lines, because its entries name positions that no longer
    // exist. Clearing therefore cannot be undone.
    if (ops) ops->clear();
    if (lines) lines->clear();
}
