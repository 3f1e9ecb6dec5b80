// Run maintenance of the equation writer and the undo records it logs for
// attribute changes (see qequndoop.h for the blocks). The line store logs
// the text of both layers itself; everything the runs lose or change is
// logged here, before the change, so that the log alone can take an edit
// step back.
//
// A record that cannot be logged while recording fails the primitive (0):
// an attribute change that Undo could not take back would leave the runs
// out of step with the text.
#include <cstring>

#include "equations/qequndoop.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"

namespace {

void putInt16(unsigned char* p, int v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

// The old values of one run over count positions: the one value, or the
// stretch in saved-range form.
template <class T> void saveOld(qTape& tape, const qRunLen<T>& run, int pos, int count) {
    if (count <= 1) {
        run.saveValueAt(tape, pos);
    } else {
        run.saveRange(tape, pos, pos + count);
    }
}

template <class T> int oldSize(const qRunLen<T>& run, int pos, int count) {
    return count <= 1 ? int(sizeof(T)) : run.savedRangeSize(pos, pos + count);
}

}  // namespace

int qEqWriter::logCustom(int kind, int pos, const void* block, int length) {
    if (!undoRecording) return 1;
    return recordCustomOp(kind, 0, pos, static_cast<const char*>(block), length) ? 1 : 0;
}

int qEqWriter::logRunsInserted(int kind, int pos, int count) {
    unsigned char block[2];
    putInt16(block, count);
    return logCustom(kind, pos, block, 2);
}

int qEqWriter::logRunChange(int kind, int pos, int count, int newValue) {
    if (!undoRecording) return 1;
    const bool narrow = kind == EU_MODE;
    int bytes = 2 + (narrow ? 1 : 2);
    switch (kind) {
    case EU_HORIZONTAL_OFFSET: bytes += oldSize(offsetX, pos, count); break;
    case EU_VERTICAL_OFFSET: bytes += oldSize(offsetY, pos, count); break;
    case EU_MODE: bytes += oldSize(mode, pos, count); break;
    case EU_FONT: bytes += oldSize(fontNumber, pos, count); break;
    case EU_SIZE: bytes += oldSize(sizePercent, pos, count); break;
    default: return 0;
    }
    qTape tape{uint32_t(bytes)};
    tape.writeInt16(count);
    if (narrow) {
        tape.writeByte(unsigned(newValue) & 0xFF);
    } else {
        tape.writeInt16(newValue);
    }
    switch (kind) {
    case EU_HORIZONTAL_OFFSET: saveOld(tape, offsetX, pos, count); break;
    case EU_VERTICAL_OFFSET: saveOld(tape, offsetY, pos, count); break;
    case EU_MODE: saveOld(tape, mode, pos, count); break;
    case EU_FONT: saveOld(tape, fontNumber, pos, count); break;
    default: saveOld(tape, sizePercent, pos, count); break;
    }
    if (tape.failed()) return 0;
    return logCustom(kind, pos, tape.buffer(), int(tape.position()));
}

int qEqWriter::logStyleChange(int pos, int count, uint8_t keep, uint8_t bits) {
    if (!undoRecording) return 1;
    qTape tape(uint32_t(4 + oldSize(style, pos, count)));
    tape.writeInt16(count);
    tape.writeByte(keep);
    tape.writeByte(bits);
    saveOld(tape, style, pos, count);
    if (tape.failed()) return 0;
    return logCustom(EU_STYLE, pos, tape.buffer(), int(tape.position()));
}

int qEqWriter::logHatChange(int pos, int level, int oldCode, int newCode) {
    const unsigned char block[3] = {static_cast<unsigned char>(level), static_cast<unsigned char>(oldCode),
                                    static_cast<unsigned char>(newCode)};
    return logCustom(EU_HAT, pos, block, 3);
}

// ================================================================ run maintenance

int qEqWriter::insertDefaultAttributes(int pos, int count) {
    if (!logRunsInserted(EU_RUNS_INSERTED, pos, count)) return 0;
    return offsetX.insert(pos, 0, count) && offsetY.insert(pos, 0, count) && layoutA.insert(pos, 0, count) &&
                   layoutB.insert(pos, 0, count) && fontNumber.insert(pos, -1, count) &&
                   sizePercent.insert(pos, 100, count) && style.insert(pos, 1, count) &&
                   mode.insert(pos, 0, count) && hats[0].insert(pos, 0, count) && hats[1].insert(pos, 0, count) &&
                   hats[2].insert(pos, 0, count) && hats[3].insert(pos, 0, count)
               ? 1
               : 0;
}

int qEqWriter::insertInheritedAttributes(int pos, int count) {
    if (offsetX.count == 0) return insertDefaultAttributes(pos, count);
    if (!logRunsInserted(EU_RUNS_INHERITED, pos, count)) return 0;
    // The position before the new ones, or the first value at 0; extend
    // inserts next to it, which is at pos.
    const int from = pos - 1;
    if (!(offsetX.insert(pos, 0, count) && offsetY.insert(pos, 0, count) && layoutA.insert(pos, 0, count) &&
          layoutB.insert(pos, 0, count) && hats[0].insert(pos, 0, count) && hats[1].insert(pos, 0, count) &&
          hats[2].insert(pos, 0, count) && hats[3].insert(pos, 0, count) && fontNumber.extend(from, count) &&
          sizePercent.extend(from, count) && style.extend(from, count) && mode.extend(from, count)))
        return 0;
    // An automatic style is inherited as it was set, without the italic
    // the last layout found for the letter it came from (see
    // copyAttributesFromNext).
    const uint8_t s = style.valueAt(pos);
    return (s & 3) == 3 ? style.set(pos, uint8_t(s & ~2u), count) : 1;
}

int qEqWriter::removeAttributes(int pos, int count) {
    if (undoRecording) {
        const int snapshot = count <= 1 ? EQ_SAVED_ATTRIBUTES_SIZE : savedAttributeRangeSize(pos, pos + count);
        qTape tape(uint32_t(2 + snapshot));
        tape.writeInt16(count);
        if (count <= 1) {
            saveAttributesAt(tape, pos);
        } else {
            saveAttributeRange(tape, pos, pos + count);
        }
        if (tape.failed() || !logCustom(EU_RUNS_REMOVED, pos, tape.buffer(), int(tape.position()))) return 0;
    }
    return offsetX.remove(pos, count) && offsetY.remove(pos, count) && layoutA.remove(pos, count) &&
                   layoutB.remove(pos, count) && fontNumber.remove(pos, count) &&
                   sizePercent.remove(pos, count) && style.remove(pos, count) && mode.remove(pos, count) &&
                   hats[0].remove(pos, count) && hats[1].remove(pos, count) && hats[2].remove(pos, count) &&
                   hats[3].remove(pos, count)
               ? 1
               : 0;
}

void qEqWriter::saveAttributesAt(qTape& tape, int pos) const {
    offsetX.saveValueAt(tape, pos);
    offsetY.saveValueAt(tape, pos);
    fontNumber.saveValueAt(tape, pos);
    sizePercent.saveValueAt(tape, pos);
    style.saveValueAt(tape, pos);
    mode.saveValueAt(tape, pos);
    for (const auto& h : hats) h.saveValueAt(tape, pos);
}

int qEqWriter::insertSavedAttributesAt(qTape& tape, int pos) {
    return offsetX.insertSavedValue(tape, pos) && offsetY.insertSavedValue(tape, pos) &&
                   fontNumber.insertSavedValue(tape, pos) && sizePercent.insertSavedValue(tape, pos) &&
                   style.insertSavedValue(tape, pos) && mode.insertSavedValue(tape, pos) &&
                   hats[0].insertSavedValue(tape, pos) && hats[1].insertSavedValue(tape, pos) &&
                   hats[2].insertSavedValue(tape, pos) && hats[3].insertSavedValue(tape, pos)
               ? 1
               : 0;
}

int qEqWriter::savedAttributeRangeSize(int from, int to) const {
    int n = offsetX.savedRangeSize(from, to) + offsetY.savedRangeSize(from, to) +
            fontNumber.savedRangeSize(from, to) + sizePercent.savedRangeSize(from, to) +
            style.savedRangeSize(from, to) + mode.savedRangeSize(from, to);
    for (const auto& h : hats) n += h.savedRangeSize(from, to);
    return n;
}

void qEqWriter::saveAttributeRange(qTape& tape, int from, int to) const {
    offsetX.saveRange(tape, from, to);
    offsetY.saveRange(tape, from, to);
    fontNumber.saveRange(tape, from, to);
    sizePercent.saveRange(tape, from, to);
    style.saveRange(tape, from, to);
    mode.saveRange(tape, from, to);
    for (const auto& h : hats) h.saveRange(tape, from, to);
}

int qEqWriter::insertSavedAttributeRange(qTape& tape, int pos, bool trim) {
    return offsetX.insertSavedRange(tape, pos, trim) && offsetY.insertSavedRange(tape, pos, trim) &&
                   fontNumber.insertSavedRange(tape, pos, trim) && sizePercent.insertSavedRange(tape, pos, trim) &&
                   style.insertSavedRange(tape, pos, trim) && mode.insertSavedRange(tape, pos, trim) &&
                   hats[0].insertSavedRange(tape, pos, trim) && hats[1].insertSavedRange(tape, pos, trim) &&
                   hats[2].insertSavedRange(tape, pos, trim) && hats[3].insertSavedRange(tape, pos, trim)
               ? 1
               : 0;
}

int qEqWriter::copyAttributesFromNext(int pos) {
    if (undoRecording) {
        unsigned char block[6];
        putInt16(block, fontNumber.valueAt(pos));
        putInt16(block + 2, sizePercent.valueAt(pos));
        block[4] = style.valueAt(pos);
        block[5] = mode.valueAt(pos);
        if (!logCustom(EU_MARK_RESET, pos, block, 6)) return 0;
    }
    if (!fontNumber.copyFromNext(pos) || !sizePercent.copyFromNext(pos) || !style.copyFromNext(pos) ||
        !mode.copyFromNext(pos))
        return 0;
    // Of an automatic style the italic bit is what the last layout found
    // for the letter; a mark keeps the style as it was set, so that replay,
    // which runs without a layout, gives it the same value.
    const uint8_t s = style.valueAt(pos);
    return (s & 3) == 3 ? style.set(pos, uint8_t(s & ~2u), 1) : 1;
}
