// Undo and redo of the equation writer's edit steps (see qeqwriter.h and
// qequndoop.h). The line store replays the text of both layers itself; the
// writer's own records - runs and settings - come back through
// undoCustomOp and redoCustomOp, and the layout tree's positions follow
// the text through charsRestored and charsRemoving. Replay never logs:
// the recording flag is off while a record is applied.
//
// Here too: the openers of edit steps, taking a failed step back at once
// (abandonStep), and the overwrite of a template's head byte.
#include <cstring>

#include "equations/qeqcharkind.h"
#include "equations/qeqdlg.h"
#include "equations/qeqeditorenv.h"
#include "equations/qeqgrouplist.h"
#include "equations/qequationrecord.h"
#include "equations/qequndoop.h"
#include "equations/qeqwriter.h"
#include "foundation/qopmanager.h"
#include "foundation/qstream.h"

namespace {

// The old values of one run over count positions put back.
template <class T> void restoreOld(qRunLen<T>& run, qTape& tape, int pos, int count) {
    // The caller has already read the count and the new value, so the tape stands at the old
    // values. One position was saved as a bare value and more as a range, and the count decides
    // which form is read.
    if (count <= 1) {
        run.restoreValueAt(tape, pos);
    } else {
        run.restoreRange(tape, pos);
    }
}

// Replay leaves the recording flag as it found it.
class RecordingOff {
public:
    // Holds the flag by reference and puts back the saved value rather than a fixed one, so
    // nesting works: when abandonStep has it off already, the inner object in undoCustomOp saves 0
    // and puts back 0, and only the outer one turns recording on again.
    explicit RecordingOff(int32_t& flag) : flag_(flag), saved_(flag) { flag = 0; }
    ~RecordingOff() { flag_ = saved_; }
    RecordingOff(const RecordingOff&) = delete;
    RecordingOff& operator=(const RecordingOff&) = delete;

private:
    int32_t& flag_;
    int32_t saved_;
};

}  // namespace

// ================================================================ the line store's hooks

void qEqWriter::charsRestored(int line, int column, int count) {
    if (line == 0 && tree) tree->shiftPositions(column, count);
}

void qEqWriter::charsRemoving(int line, int column, int count) {
    if (line == 0 && tree) tree->shiftPositions(column, -count);
}

namespace {

// Applies one settings record in either direction. Sizes, fonts, spacing and name length carry the
// old value and then the new one. A record that ends early changes nothing, since the tape is
// tested before the writer is touched.
void replaySetting(qEqWriter& w, int kind, qTape& t, bool undoing) {
    switch (kind) {
    case EU_BASE_SIZE: {
        int16_t oldSize = 0, newSize = 0;
        t.readInt16(oldSize).readInt16(newSize);
        if (t.failed()) return;
        w.baseSize = undoing ? oldSize : newSize;
        if (w.dialog) w.dialog->setBaseSize(w.baseSize);
        // Runs after baseSize is set, because the hook gets the writer itself and sizes such as
        // unscaledSize are computed from that field.
        if (eqEditorEnv().rebuildSymbolMetrics) eqEditorEnv().rebuildSymbolMetrics(w);
        w.relayoutNeeded = 1;
        // Leaves past syncOptions at the end, as the dialog has already been given the size
        // through setBaseSize.
        return;
    }
    case EU_STANDARD_FONT:
    case EU_GREEK_FONT:
    case EU_LINE_SPACING: {
        int16_t oldValue = 0, newValue = 0;
        t.readInt16(oldValue).readInt16(newValue);
        if (t.failed()) return;
        const int16_t v = undoing ? oldValue : newValue;
        if (kind == EU_STANDARD_FONT) w.standardFont = v;
        if (kind == EU_GREEK_FONT) w.greekFont = v;
        if (kind == EU_LINE_SPACING) w.lineSpacing = v;
        if (kind != EU_LINE_SPACING) w.relayoutNeeded = 1;
        break;
    }
    case EU_AUTO_SPACING:
    case EU_INHERIT_BASE_SIZE: {
        unsigned char newValue = 0;
        t.readByte(newValue);
        if (t.failed()) return;
        // The two switches log only their new value, and undo takes its opposite: a logged 1 gives
        // 0 on undo and 1 on redo. This holds only if the logged change really flipped the switch.
        const int32_t v = undoing ? !newValue : (newValue != 0);
        if (kind == EU_AUTO_SPACING) w.autoSpacing = v;
        else w.inheritBaseSize = v;
        break;
    }
    case EU_MAX_NAME_LENGTH: {
        unsigned char oldValue = 0, newValue = 0;
        t.readByte(oldValue).readByte(newValue);
        if (t.failed()) return;
        w.maxNameLength = undoing ? oldValue : newValue;
        break;
    }
    default: return;
    }
    if (w.dialog) w.dialog->syncOptions();
}

}  // namespace

// Puts back the runs or the setting of one record. The fields must be read in the order they were
// logged, because each read moves the tape on. The characters themselves are not touched here; the
// line store replays them from its own records.
void qEqWriter::undoCustomOp(int kind, int, int pos, const char* data, int length) {
    if (kind < EU_RUNS_INSERTED || kind > EU_MAX_NAME_LENGTH || !data || length <= 0) return;
    RecordingOff off(undoRecording);
    qTape t(data, uint32_t(length));
    int16_t count = 0;
    switch (kind) {
    case EU_RUNS_INSERTED:
    case EU_RUNS_INHERITED:
    case EU_PASTE:
        if (t.readInt16(count).failed() || count < 1) return;
        removeAttributes(pos, count);
        break;
    // Four single values in a fixed order: font number, size, style, mode. Offsets and hats are
    // not part of this record.
    case EU_MARK_RESET:
        fontNumber.restoreValueAt(t, pos);
        sizePercent.restoreValueAt(t, pos);
        style.restoreValueAt(t, pos);
        mode.restoreValueAt(t, pos);
        break;
    case EU_RUNS_REMOVED:
        if (t.readInt16(count).failed() || count < 1) return;
        // If the saved runs cannot be inserted, layoutA and layoutB must not grow either, so the
        // case ends here. Those two are not in the record and come back as 0, to be filled by the
        // next layout.
        if (!(count <= 1 ? insertSavedAttributesAt(t, pos) : insertSavedAttributeRange(t, pos, false))) return;
        layoutA.insert(pos, 0, count);
        layoutB.insert(pos, 0, count);
        // An opening mark just before the restored range takes its attributes from the position
        // after it, which is now the first restored one. The test for pos > 0 keeps position -1
        // from being asked for.
        if (pos > 0 && kindAt(pos - 1) == EQK_OPEN) copyAttributesFromNext(pos - 1);
        break;
    case EU_HORIZONTAL_OFFSET:
    case EU_VERTICAL_OFFSET:
    case EU_FONT:
    case EU_SIZE: {
        // Undo has no use for the new value, but it lies before the old ones on the tape and has
        // to be read past. The same goes for the new mode byte and for the keep and bits bytes of
        // a style record.
        int16_t newValue = 0;
        if (t.readInt16(count).readInt16(newValue).failed()) return;
        qRunLen<int16_t>& run = kind == EU_HORIZONTAL_OFFSET ? offsetX
                                : kind == EU_VERTICAL_OFFSET ? offsetY
                                : kind == EU_FONT            ? fontNumber
                                                             : sizePercent;
        restoreOld(run, t, pos, count);
        if (kind == EU_SIZE || kind == EU_FONT) relayoutNeeded = 1;
        break;
    }
    case EU_MODE: {
        unsigned char newValue = 0;
        if (t.readInt16(count).readByte(newValue).failed()) return;
        restoreOld(mode, t, pos, count);
        break;
    }
    case EU_STYLE: {
        unsigned char keep = 0, bits = 0;
        if (t.readInt16(count).readByte(keep).readByte(bits).failed()) return;
        restoreOld(style, t, pos, count);
        relayoutNeeded = 1;
        break;
    }
    case EU_HAT: {
        unsigned char level = 0, oldCode = 0, newCode = 0;
        // There are four hat runs, 0 to 3, so a higher level from the record would index outside
        // the array.
        if (t.readByte(level).readByte(oldCode).readByte(newCode).failed() || level > 3) return;
        hats[level].set(pos, oldCode, 1);
        break;
    }
    default: replaySetting(*this, kind, t, true); break;
    }
}

// The counterpart of undoCustomOp over the same records: it applies the new values and leaves any
// old ones behind them unread.
void qEqWriter::redoCustomOp(int kind, int, int pos, const char* data, int length) {
    if (kind < EU_RUNS_INSERTED || kind > EU_MAX_NAME_LENGTH || !data || length <= 0) return;
    RecordingOff off(undoRecording);
    qTape t(data, uint32_t(length));
    int16_t count = 0;
    switch (kind) {
    case EU_RUNS_INSERTED:
    case EU_RUNS_INHERITED:
        if (t.readInt16(count).failed() || count < 1) return;
        if (kind == EU_RUNS_INSERTED) insertDefaultAttributes(pos, count);
        else insertInheritedAttributes(pos, count);
        break;
    // Nothing is read from the record here. The attributes are taken again from the position after
    // the mark, so the result depends on what stands there when the step is replayed.
    case EU_MARK_RESET: copyAttributesFromNext(pos); break;
    case EU_RUNS_REMOVED:
        if (t.readInt16(count).failed() || count < 1) return;
        removeAttributes(pos, count);
        break;
    case EU_HORIZONTAL_OFFSET:
    case EU_VERTICAL_OFFSET:
    case EU_FONT:
    case EU_SIZE: {
        int16_t newValue = 0;
        if (t.readInt16(count).readInt16(newValue).failed()) return;
        qRunLen<int16_t>& run = kind == EU_HORIZONTAL_OFFSET ? offsetX
                                : kind == EU_VERTICAL_OFFSET ? offsetY
                                : kind == EU_FONT            ? fontNumber
                                                             : sizePercent;
        // A count below 1 means one position, in line with restoreOld, which reads a single value
        // for such a count.
        run.set(pos, newValue, count < 1 ? 1 : count);
        if (kind == EU_SIZE || kind == EU_FONT) relayoutNeeded = 1;
        break;
    }
    case EU_MODE: {
        unsigned char newValue = 0;
        if (t.readInt16(count).readByte(newValue).failed()) return;
        mode.set(pos, newValue, count < 1 ? 1 : count);
        break;
    }
    case EU_STYLE: {
        unsigned char keep = 0, bits = 0;
        if (t.readInt16(count).readByte(keep).readByte(bits).failed()) return;
        style.setMasked(pos, keep, bits, count < 1 ? 1 : count);
        relayoutNeeded = 1;
        break;
    }
    case EU_HAT: {
        unsigned char level = 0, oldCode = 0, newCode = 0;
        if (t.readByte(level).readByte(oldCode).readByte(newCode).failed() || level > 3) return;
        hats[level].set(pos, newCode, 1);
        break;
    }
    // Undoing a paste only drops count positions, but redoing it needs the pasted attributes, so
    // this record carries them after the count and the trimmed byte.
    case EU_PASTE: {
        unsigned char trimmed = 0;
        if (t.readInt16(count).readByte(trimmed).failed() || count < 1) return;
        if (!insertSavedAttributeRange(t, pos, trimmed != 0)) return;
        layoutA.insert(pos, 0, count);
        layoutB.insert(pos, 0, count);
        break;
    }
    default: replaySetting(*this, kind, t, false); break;
    }
}

// ================================================================ whole steps

namespace {

// After a step's replay: the tree built again (structural step) or the
// current slot found again, and the caret at the restored position.
void finishReplay(qEqWriter& w, int pos, int structural) {
    // If the templates did not change, the tree's positions have already followed the text through
    // charsRestored and charsRemoving, and finding the slot is enough. A structural step, or a
    // tree without a root, needs a full rebuild.
    if (structural || !w.tree || !w.tree->root) {
        w.rebuildTree(pos);
    } else {
        w.tree->locate(w, pos);
    }
    // Set after the tree calls, so that the restored position stands whatever they did to the
    // caret.
    w.caret = int16_t(pos);
    w.relayoutNeeded = 1;
    if (w.dialog) w.syncDialog(false);
}

}  // namespace

// Both directions: the selection cleared and the open step closed, then one
// whole step replayed back or forth from the position ring.
int qEqWriter::replayStep(bool forward) {
    // Tested before anything else, so a call with nothing to replay leaves the selection and the
    // open step alone.
    if (!(forward ? canRedo() : canUndo())) return 0;
    int32_t rect[4];
    clearSelection(rect);
    endEditStep();
    int line = 0, column = caret, flag = -1, structural = 0;
    if (!(forward ? posRing.stepForward(line, column, flag, structural)
                  : posRing.stepBack(line, column, flag, structural)))
        return 0;
    // The position ring has just moved by one step and the log must move by one too, or later
    // carets and structural flags would belong to other steps.
    if (forward) qTextStream::redo();
    else qTextStream::undo();
    finishReplay(*this, column, structural);
    return caret;
}

int qEqWriter::undoStep() { return replayStep(false); }
int qEqWriter::redoStep() { return replayStep(true); }

// ================================================================ edit steps

int qEqWriter::beginFreshStep() {
    // Closing the open step first keeps the new edit from being joined to it.
    endEditStep();
    beginEditStep(0);
    return 0;
}

// This opener and the next two differ only in the number they pass. Unlike beginFreshStep they do
// not close the open step themselves, but leave that to beginEditStep.
int qEqWriter::beginMathTypingStep() { return beginEditStep(43); }

int qEqWriter::beginTextTypingStep() { return beginEditStep(97); }

int qEqWriter::beginDeleteStep() { return beginEditStep(127); }

// Closes the failed step, takes it back, and then, if a snapshot is given, compares the whole
// record with it and restores it on any difference. The result is 0 on every path, so a caller can
// return it as its own failure.
int qEqWriter::abandonStep(const qTape* before) {
    if (stepStart < 0) stepStart = caret;
    const int restoreAt = stepStart;
    // What failed may have changed the tree half way: it is built again.
    stepStructural = 1;
    // endEditStep moves the ring only when it keeps a step, so a changed index tells that undoStep
    // will take back this step and not an earlier one.
    const int32_t ringBefore = posRing.current;
    endEditStep();
    if (posRing.current != ringBefore) {
        undoStep();
        // A failed step is nothing to do again.
        posRing.newest = posRing.current;
    } else {
        // No step was kept (its group mark could not be logged): what the
        // log holds of it is taken back all the same.
        const qOpRecord* cur = ops && ops->usable() ? ops->log->current() : nullptr;
        // A group mark on top means the log ends with a finished step, and undoing here would take
        // back good work.
        if (cur && cur->code != qOpGroupMark) {
            RecordingOff off(undoRecording);
            qTextStream::undo();
        }
        caret = int16_t(restoreAt);
    }
    if (before) {
        // The lengths are compared before the bytes, so memcmp stays inside both buffers.
        qTape now;
        writeEquationRecord(now, *this);
        if (now.failed() || now.position() != before->position() ||
            std::memcmp(now.buffer(), before->buffer(), before->position()) != 0)
            restoreSnapshot(*before);
    }
    if (!tree || !tree->root || before) {
        // The rebuild may move the caret, so the position is kept across it.
        const int16_t keep = caret;
        rebuildTree(keep);
        caret = keep;
    }
    return 0;
}

// The tape should be empty on entry: abandonStep and restoreSnapshot take everything from the
// buffer's start up to its position as the record.
int qEqWriter::takeSnapshot(qTape& into) {
    writeEquationRecord(into, *this);
    return into.failed() ? 0 : 1;
}

int qEqWriter::restoreSnapshot(const qTape& record) {
    RecordingOff off(undoRecording);
    suspendRecording();
    // readEquationRecord inserts into empty layers, so the old text has to go first.
    for (int line = 0; line < lineCount(); ++line)
        if (lineLength(line) > 0) qTextStream::deleteChars(line, 0, lineLength(line));
    qTape reader(record.buffer(), record.position());
    const int status = readEquationRecord(reader, *this);
    // Taken from the text actually read, so that layoutA and layoutB, which the record does not
    // hold, cover it with zeros even when the reading failed part way.
    const int n = textLength();
    layoutA.clear();
    layoutB.clear();
    const bool runs = layoutA.insert(0, 0, n) && layoutB.insert(0, 0, n);
    resumeRecording();
    relayoutNeeded = 1;
    return status == EQR_OK && runs ? 1 : 0;
}

// Changes only the character layer, so the head's kind stays. Only the low byte counts: 259 is
// compared and stored as 3. An equal byte answers 1 without an overwrite.
int qEqWriter::setTemplateByte(int pos, int value) {
    if (pos < 0 || pos >= textLength()) return 0;
    if (charAtPos(pos) == (value & 0xFF)) return 1;
    return overwriteChar(0, pos, char(value)) ? 1 : 0;
}
