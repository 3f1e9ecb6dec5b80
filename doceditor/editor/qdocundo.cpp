// The document editor's undo: the records it writes into the line store's
// operation log beside the text operations (page format, styles, paragraph
// attributes, field counters, objects, view switches, the layout restart
// point), the step protocol that groups records, text operations and caret
// positions into the steps the user sees, the replay of the records, and
// the Undo and Redo steps over the log and the selection-undo ring. Leans on
// the line store and its ring (foundation), the paragraph and style records
// of the document model and the relayout requests of the editor.
#include <algorithm>
#include <cstring>
#include <vector>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocruler.h"
#include "doceditor/editor/qdocundoops.h"
#include "docmodel/objects/qobject.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparasetters.h"
#include "foundation/qstream.h"
#include "platform/qui.h"
#include "ui/qpanescroller.h"

namespace {

// Copies the bytes out instead of casting the pointer, because fields sit at odd offsets, such as
// an int32 at 1 or a double at 25. There is no bounds check: the caller must have tested the
// record's length.
template <class T> T readAt(const char* data, int offset) {
    T v;
    std::memcpy(&v, data + offset, sizeof(T));
    return v;
}

// The width written is that of T, so the argument's type is part of the record format. Callers
// cast to int16_t or int32_t where readAt expects that width.
template <class T> void putAt(uint8_t* data, int offset, const T& v) { std::memcpy(data + offset, &v, sizeof(T)); }

// The fixed length of a record's data, -1 for the structure and blob
// records, 0 for records without data.
int fixedLength(int code) {
    // replayCustomOp uses the result both to test the length and to choose how the values are
    // decoded. A new code that carries data needs a case here: with the default 0 its length would
    // go untested.
    switch (code) {
    case UNDO_PRINTER_PAGE: case UNDO_AVOID_WIDOWS: case UNDO_AVOID_ORPHANS: case UNDO_VIEW_MARGINS:
    case UNDO_VIEW_WHOLE_PAGE:
        return UNDO_LEN_FLAG;
    case UNDO_PAGE_SIZE: case UNDO_SIDE_MARGINS: case UNDO_TOP_BOTTOM_MARGINS: case UNDO_HEADER_DISTANCE:
    case UNDO_FOOTER_DISTANCE: case UNDO_OBJECT_SIZE:
        return UNDO_LEN_DOUBLES;
    case UNDO_ODD_EVEN_HEADER: case UNDO_FIRST_PAGE_HEADER: case UNDO_ODD_EVEN_FOOTER:
    case UNDO_FIRST_PAGE_FOOTER: case UNDO_PARA_STYLE: case UNDO_ALIGNMENT: case UNDO_SPACE_BEFORE:
    case UNDO_SPACE_AFTER: case UNDO_LINE_SPACING: case UNDO_KEEP_TOGETHER: case UNDO_KEEP_WITH_NEXT:
    case UNDO_PAGE_LAYOUT:
        return UNDO_LEN_BYTES;
    // Indents hold two floats and the number shifts two int32 values. Both take eight bytes, so
    // they share one length, and the replay picks the type by code.
    case UNDO_FIRST_INDENT: case UNDO_LEFT_INDENT: case UNDO_RIGHT_INDENT: case UNDO_FIGURE_NUMBERS:
    case UNDO_TABLE_NUMBERS: case UNDO_REFERENCE_NUMBERS: case UNDO_EQUATION_NUMBERS:
        return UNDO_LEN_INTS;
    case UNDO_LAYOUT_CURSOR:
        return UNDO_LEN_CURSOR;
    case UNDO_STYLE: case UNDO_PARA_ATTR: case UNDO_PARA_CHAR_ATTR: case UNDO_TABS: case UNDO_OBJECT_SETTINGS:
    case UNDO_TABLE_ENTRY:
        return -1;
    default:
        return 0;
    }
}

}  // namespace

// ================================================================ writing records

void qDocEditor::dropUndoHistory() {
    // A step that lost one of its records could only be undone halfway
    // (text back without its attributes or objects): no step is better.
    ++undoRecordFaults;
    // Stays set until the next closeUndoStep. Until then pushUndoPositions and amendUndoPositions
    // do nothing, so the rest of the broken step gets no entry in the ring.
    undoHistoryDropped = 1;
    if (ops) ops->clear();
    selUndo.reset();
    // The ring no longer leads back to the saved text: the document stays
    // modified until it is saved again.
    selUndo.markA = -1;
    // The layout snapshot held for the open step goes too, or it would be written later as part of
    // a step it does not belong to.
    std::memset(undoRecording, 0, sizeof undoRecording);
    onUndoStateChanged();
}

// The one way from the record methods into the log. While the log is absent, unusable or not
// recording, the record is silently left out, but a write that fails while recording costs the
// whole history.
void qDocEditor::writeUndoRecord(int code, int index, const void* data, int length) {
    if (!ops || !ops->usable() || !ops->isRecording()) return;
    if (!recordCustomOp(code, index, 0, static_cast<const char*>(data), length)) dropUndoHistory();
}

namespace {

// The exact-size tape of a structure record; good() false when it could not
// be had or does not hold the expected length.
struct RecordTape {
    qTape tape;
    int length;
    explicit RecordTape(int n) : tape(uint32_t(n)), length(n) {}
    bool complete() const { return tape.good() && tape.buffer() && int(tape.position()) == length; }
};

}  // namespace

// Flag records keep only the new value, and Undo sets its opposite. With value 1 the data is {1,
// 0}: Redo sets 1 and Undo 0. Write one only when the flag really changed, or Undo would flip a
// setting the step left alone.
void qDocEditor::recordPrinterPage(int value) {
    const uint8_t d[2] = {uint8_t(value ? 1 : 0), 0};
    writeUndoRecord(UNDO_PRINTER_PAGE, 0, d, 2);
}

void qDocEditor::recordPageSize(double oldW, double oldH, double newW, double newH) {
    recordPageGeometry(UNDO_PAGE_SIZE, oldW, oldH, newW, newH);
}

// The old pair lies at 0 and 8, the new pair at 16 and 24, and the replay takes the first pair for
// Undo and the second for Redo. The header and footer distances use only the first value of each
// pair.
void qDocEditor::recordPageGeometry(int code, double oldA, double oldB, double newA, double newB) {
    uint8_t d[UNDO_LEN_DOUBLES] = {};
    putAt(d, 0, oldA);
    putAt(d, 8, oldB);
    putAt(d, 16, newA);
    putAt(d, 24, newB);
    writeUndoRecord(code, 0, d, UNDO_LEN_DOUBLES);
}

// Unlike the flag records this keeps both sides, old in byte 0 and new in byte 1. The code must
// therefore be one that fixedLength lists under UNDO_LEN_BYTES.
void qDocEditor::recordSectionFlag(int code, int oldFlag, int newFlag) {
    const uint8_t d[3] = {uint8_t(oldFlag ? 1 : 0), uint8_t(newFlag ? 1 : 0), 0};
    writeUndoRecord(code, 0, d, 3);
}

void qDocEditor::recordAvoidWidows(int value) {
    const uint8_t d[2] = {uint8_t(value ? 1 : 0), 0};
    writeUndoRecord(UNDO_AVOID_WIDOWS, 0, d, 2);
}

void qDocEditor::recordAvoidOrphans(int value) {
    const uint8_t d[2] = {uint8_t(value ? 1 : 0), 0};
    writeUndoRecord(UNDO_AVOID_ORPHANS, 0, d, 2);
}

// The length is worked out before writing: 24 bytes a side without tabs, 5 for each tab and a
// closing zero. Three old tabs and one new give 49 + 20 = 69. The old record comes first, since
// the replay reads the tape from its start.
void qDocEditor::recordStyle(int style, const qStyleAttr& oldAttr, const qStyleAttr& newAttr) {
    RecordTape t(49 + 5 * (oldAttr.para.tabs.count + newAttr.para.tabs.count));
    oldAttr.writeToTape(t.tape);
    newAttr.writeToTape(t.tape);
    t.tape.writeByte(0);
    // A size that does not match what the writers produced means the replay would read the wrong
    // fields, so the history is dropped instead of storing the record.
    if (!t.complete()) return dropUndoHistory();
    writeUndoRecord(UNDO_STYLE, style, t.tape.buffer(), t.length);
}

// Each style index is stored in one byte, so both must lie in 0 to 255.
void qDocEditor::recordParaStyle(int para, int oldStyle, int newStyle) {
    const uint8_t d[3] = {uint8_t(oldStyle), uint8_t(newStyle), 0};
    writeUndoRecord(UNDO_PARA_STYLE, para, d, 3);
}

// Laid out as in recordStyle, with 19 bytes a side before the tabs: two tabs on each side give 39
// + 20 = 59. A field added to the tape form of qParaAttr must be counted here as well, or
// complete() fails and the history is lost.
void qDocEditor::recordParaAttr(int para, const qParaAttr& oldAttr, const qParaAttr& newAttr) {
    RecordTape t(39 + 5 * (oldAttr.tabs.count + newAttr.tabs.count));
    oldAttr.writeToTape(t.tape);
    newAttr.writeToTape(t.tape);
    t.tape.writeByte(0);
    if (!t.complete()) return dropUndoHistory();
    writeUndoRecord(UNDO_PARA_ATTR, para, t.tape.buffer(), t.length);
}

void qDocEditor::recordParaCharAttr(int para, const qCharAttr& oldAttr, const qCharAttr& newAttr) {
    RecordTape t(11);
    writeCharAttrToTape(oldAttr, t.tape);
    writeCharAttrToTape(newAttr, t.tape);
    t.tape.writeByte(0);
    if (!t.complete()) return dropUndoHistory();
    writeUndoRecord(UNDO_PARA_CHAR_ATTR, para, t.tape.buffer(), t.length);
}

void qDocEditor::recordAlignment(int para, int oldValue, int newValue) {
    recordParaByte(UNDO_ALIGNMENT, para, oldValue, newValue);
}

// The values must stay floats: the replay reads four-byte floats at 0 for Undo and at 4 for Redo.
void qDocEditor::recordIndent(int code, int para, float oldValue, float newValue) {
    uint8_t d[UNDO_LEN_INTS] = {};
    putAt(d, 0, oldValue);
    putAt(d, 4, newValue);
    writeUndoRecord(code, para, d, UNDO_LEN_INTS);
}

// Two bytes a side, five for each tab and the closing zero: two old tabs and three new make 5 + 25
// = 30 bytes.
void qDocEditor::recordTabs(int para, const qTabArray& oldTabs, const qTabArray& newTabs) {
    RecordTape t(5 + 5 * (oldTabs.count + newTabs.count));
    oldTabs.writeToTape(t.tape);
    newTabs.writeToTape(t.tape);
    t.tape.writeByte(0);
    if (!t.complete()) return dropUndoHistory();
    writeUndoRecord(UNDO_TABS, para, t.tape.buffer(), t.length);
}

// For the two keep codes the replay takes only the bits that belong to the code, so other bits set
// in the values have no effect.
void qDocEditor::recordParaByte(int code, int para, int oldValue, int newValue) {
    const uint8_t d[3] = {uint8_t(oldValue), uint8_t(newValue), 0};
    writeUndoRecord(code, para, d, 3);
}

// There is no old and new value here, but a starting number and a signed shift. Undo applies the
// same shift with its sign turned.
void qDocEditor::recordNumberShift(int code, int position, int delta) {
    uint8_t d[UNDO_LEN_INTS] = {};
    putAt(d, 0, int32_t(position));
    putAt(d, 4, int32_t(delta));
    writeUndoRecord(code, 0, d, UNDO_LEN_INTS);
}

void qDocEditor::recordObjectSize(int object, double oldW, double oldH, double newW, double newH) {
    uint8_t d[UNDO_LEN_DOUBLES] = {};
    putAt(d, 0, oldW);
    putAt(d, 8, oldH);
    putAt(d, 16, newW);
    putAt(d, 24, newH);
    writeUndoRecord(UNDO_OBJECT_SIZE, object, d, UNDO_LEN_DOUBLES);
}

// Both sides vary in length, so their sizes go first, four bytes each, followed by the old bytes,
// the new bytes and a zero. Settings of 12 and 20 bytes give 41. The replay refuses a record whose
// sizes do not add up to its length.
void qDocEditor::recordObjectSettings(int object, const qTape& oldSettings, const qTape& newSettings) {
    const int32_t n1 = int32_t(oldSettings.position()), n2 = int32_t(newSettings.position());
    RecordTape t(9 + n1 + n2);
    t.tape.writeRaw(n1).writeRaw(n2);
    if (n1) t.tape.writeBytes(oldSettings.buffer(), uint32_t(n1));
    if (n2) t.tape.writeBytes(newSettings.buffer(), uint32_t(n2));
    t.tape.writeByte(0);
    if (!t.complete()) return dropUndoHistory();
    writeUndoRecord(UNDO_OBJECT_SETTINGS, object, t.tape.buffer(), t.length);
}

void qDocEditor::recordViewMargins(int value) {
    const uint8_t d[2] = {uint8_t(value ? 1 : 0), 0};
    writeUndoRecord(UNDO_VIEW_MARGINS, 0, d, 2);
}

void qDocEditor::recordViewWholePage(int value) {
    const uint8_t d[2] = {uint8_t(value ? 1 : 0), 0};
    writeUndoRecord(UNDO_VIEW_WHOLE_PAGE, 0, d, 2);
}

// The snapshot must have the byte layout of snapshotOf. The record is that snapshot plus a closing
// zero at byte 33.
void qDocEditor::recordLayoutCursor(const uint8_t snapshot[33]) {
    uint8_t d[UNDO_LEN_CURSOR];
    std::memcpy(d, snapshot, UNDO_CURSOR_SNAPSHOT);
    d[33] = 0;
    writeUndoRecord(UNDO_LAYOUT_CURSOR, 0, d, UNDO_LEN_CURSOR);
}

namespace {

// Byte 0 holds the mode, and a zero there means that no snapshot is held. The paragraph is at 1,
// the last paragraph for Redo at 5 and for Undo at 9, then line, character and end character at
// 13, 17 and 21, and y as a double at 25. restoreLayoutSnapshot reads these same offsets.
void snapshotOf(const qDocLayoutCursor& c, int lastParaOnUndo, uint8_t out[33]) {
    std::memset(out, 0, 33);
    out[0] = c.requestMode;
    putAt(out, 1, int32_t(c.requestPara));
    putAt(out, 5, int32_t(c.requestLastPara));
    putAt(out, 9, int32_t(lastParaOnUndo));
    putAt(out, 13, int32_t(c.requestLine));
    putAt(out, 17, int32_t(c.requestChar));
    putAt(out, 21, int32_t(c.requestEndChar));
    putAt(out, 25, c.requestY);
}

}  // namespace

// Writes the record at once, while noteLayoutCursor holds a snapshot back until closeUndoStep
// writes it.
void qDocEditor::recordCurrentLayoutCursor(int lastParaOnUndo) {
    uint8_t snap[33];
    snapshotOf(layoutCursor, lastParaOnUndo, snap);
    recordLayoutCursor(snap);
}

void qDocEditor::noteLayoutCursor(int lastParaOnUndo) {
    // Of several requests in one step the one with the smallest requestChar is kept. Notes at 40,
    // 12 and 30 leave the one at 12: the second replaces the first, and the third is ignored.
    if (undoRecording[0] == 0 || layoutCursor.requestChar < readAt<int32_t>(reinterpret_cast<char*>(undoRecording), 17))
        snapshotOf(layoutCursor, lastParaOnUndo, undoRecording);
}

// The two bytes are two separate requests, not an old and a new value. Undo and Redo read them
// alike.
void qDocEditor::recordPageLayout(int rewrap, int repaginate) {
    const uint8_t d[3] = {uint8_t(rewrap ? 1 : 0), uint8_t(repaginate ? 1 : 0), 0};
    writeUndoRecord(UNDO_PAGE_LAYOUT, 0, d, 3);
}

// A mark has no data, only its code and an index, which the replay takes as a paragraph or an
// object, or ignores, depending on the code.
void qDocEditor::recordMark(int code, int index) { writeUndoRecord(code, index, nullptr, 0); }

namespace {

constexpr int kColorEntryBytes = 5;
// A table kind byte and two int16 counts make 5, then come the old and the new entry and a closing
// zero: 5 + 10 + 1 = 16. The replay accepts a colour record of exactly this length.
constexpr int kColorRecordBytes = 5 + 2 * kColorEntryBytes + 1;

// Written field by field, so that the record does not depend on how the struct is laid out in
// memory. colorEntryAt must keep the same order.
void putColorEntry(uint8_t* d, const qColorEntry& e) {
    d[0] = e.used;
    d[1] = e.red;
    d[2] = e.green;
    d[3] = e.blue;
    d[4] = e.spare;
}

qColorEntry colorEntryAt(const uint8_t* d) { return qColorEntry{d[0], d[1], d[2], d[3], d[4]}; }

// The 5 covers the used byte, the two-byte list index and the two-byte name length. The name
// follows without a terminator.
int fontItemBytes(const qFontItem& it) { return 5 + int(it.name.size()); }

void putFontItem(std::vector<uint8_t>& out, const qFontItem& it) {
    out.push_back(it.used);
    uint8_t b[4];
    // The name length goes at 2, right behind the list index, and fontItemAt reads the index back
    // as an int16_t. The field must therefore stay two bytes wide.
    putAt(b, 0, it.listIndex);
    putAt(b, 2, int16_t(it.name.size()));
    out.insert(out.end(), b, b + 4);
    out.insert(out.end(), it.name.begin(), it.name.end());
}

// One font item of a record at offset; false when the bytes do not hold it.
bool fontItemAt(const char* data, int length, int& offset, qFontItem& it) {
    // The header is tested before it is read and the name before it is copied. offset moves on
    // only when the item was read whole: a five-letter name at 5 leaves it at 15. After a false
    // return the item may be half filled and must not be used.
    if (offset + 5 > length) return false;
    it.used = uint8_t(data[offset]);
    it.listIndex = readAt<int16_t>(data, offset + 1);
    const int16_t n = readAt<int16_t>(data, offset + 3);
    if (n < 0 || offset + 5 + n > length) return false;
    it.name.assign(data + offset + 5, std::size_t(n));
    offset += 5 + n;
    return true;
}

}  // namespace

// Holds both table counts along with the entry, so that the replay can set the table's size and
// the entry in one go.
void qDocEditor::recordColorEntry(int index, int oldCount, const qColorEntry& oldEntry, int newCount,
                                  const qColorEntry& newEntry) {
    uint8_t d[kColorRecordBytes] = {};
    d[0] = UNDO_TABLE_COLORS;
    putAt(d, 1, int16_t(oldCount));
    putAt(d, 3, int16_t(newCount));
    putColorEntry(d + 5, oldEntry);
    putColorEntry(d + 5 + kColorEntryBytes, newEntry);
    writeUndoRecord(UNDO_TABLE_ENTRY, index, d, kColorRecordBytes);
}

void qDocEditor::recordFontItem(int index, int oldCount, const qFontItem& oldItem, int newCount,
                                const qFontItem& newItem) {
    // The name length is stored as an int16_t. A longer name would come back with a wrong or
    // negative length, so the history is dropped instead.
    if (oldItem.name.size() > 32767 || newItem.name.size() > 32767) return dropUndoHistory();
    std::vector<uint8_t> d;
    d.reserve(std::size_t(6 + fontItemBytes(oldItem) + fontItemBytes(newItem)));
    d.push_back(UNDO_TABLE_FONTS);
    uint8_t counts[4];
    putAt(counts, 0, int16_t(oldCount));
    putAt(counts, 2, int16_t(newCount));
    d.insert(d.end(), counts, counts + 4);
    putFontItem(d, oldItem);
    putFontItem(d, newItem);
    d.push_back(0);
    writeUndoRecord(UNDO_TABLE_ENTRY, index, d.data(), int(d.size()));
}

// Compares the caller's copy of the tables with those now in docInfo and writes one record for
// each entry that differs. It returns 1 when a difference was found, even if the log is not
// recording, and 0 when nothing changed.
int qDocEditor::recordTableEntries(int oldColorCount, const qColorEntry* oldColors, int oldFontCount,
                                   const qFontItem* oldFonts, int closeFirst) {
    const qColorTable& colors = docInfo.colorTable;
    const qFontTable& fonts = docInfo.fontTable;
    // An entry that only one side has is compared with a default one. An added entry equal to the
    // default therefore does not count as changed here.
    auto colorChanged = [&](int i) {
        const qColorEntry a = i < oldColorCount ? oldColors[i] : qColorEntry{};
        const qColorEntry b = i < colors.count ? colors.entries[i] : qColorEntry{};
        return std::memcmp(&a, &b, sizeof a) != 0;
    };
    auto fontChanged = [&](int i) {
        const qFontItem a = i < oldFontCount ? oldFonts[i] : qFontItem{};
        const qFontItem b = i < fonts.count ? fonts.items[i] : qFontItem{};
        return a.used != b.used || a.listIndex != b.listIndex || a.name != b.name;
    };
    bool any = oldColorCount != colors.count || oldFontCount != fonts.count;
    // The loops run only while the counts are equal, since a difference there has already set any.
    // Going up to the present count thus covers both sides.
    for (int i = 0; !any && i < colors.count; ++i) any = colorChanged(i);
    for (int i = 0; !any && i < fonts.count; ++i) any = fontChanged(i);
    if (!any) return 0;
    // Done only once a difference is certain, so a call that finds none leaves the open step
    // alone. It must come before the first record, which would otherwise fall into the old step.
    if (closeFirst) closeUndoStep();
    // When the count changed, the last present entry is recorded even if it looks unchanged,
    // because the count travels only inside entry records. Going from 3 to 4 with a blank fourth
    // entry still writes a record for index 3.
    for (int i = 0; i < std::max<int>(oldColorCount, colors.count); ++i)
        if (colorChanged(i) || (i == colors.count - 1 && oldColorCount != colors.count))
            recordColorEntry(i, oldColorCount, i < oldColorCount ? oldColors[i] : qColorEntry{}, colors.count,
                             i < colors.count ? colors.entries[i] : qColorEntry{});
    for (int i = 0; i < std::max<int>(oldFontCount, fonts.count); ++i)
        if (fontChanged(i) || (i == fonts.count - 1 && oldFontCount != fonts.count))
            recordFontItem(i, oldFontCount, i < oldFontCount ? oldFonts[i] : qFontItem{}, fonts.count,
                           i < fonts.count ? fonts.items[i] : qFontItem{});
    return 1;
}

// Called after the tables changed, with copies of their old contents. The records need a ring
// entry to belong to: with no selection it is made here, otherwise the format that follows is
// expected to bring it.
void qDocEditor::recordTableGrowth(int oldColorCount, const qColorEntry* oldColors, int oldFontCount,
                                   const qFontItem* oldFonts) {
    // Whatever step was open ends before the tables grow: its Undo must not
    // take an entry that later steps name.
    if (!recordTableEntries(oldColorCount, oldColors, oldFontCount, oldFonts, 1)) return;
    if (undoHistoryDropped || !ops || !ops->isRecording()) return;
    if (selectionEmpty) {
        // The new colour or face waits for typing at the caret, which goes
        // on in this step.
        lastEditWasDeletion = 0;
        // With lastEditWasDeletion cleared, checkUndoStep does not take the next typed character
        // for a change of kind, so typing at this caret can join the step.
        const int p = caretInfo.caretPara, c = caretInfo.caretChar;
        amendUndoPositions(p, c, p, c, 0);
    } else {
        // Cleared when the format pushes or amends its positions. If neither happens,
        // closeUndoStep gives the records an entry of their own.
        tableRecordsOpen = 1;
    }
}

// ================================================================ steps

void qDocEditor::closeUndoStep() {
    // The log is cleared once more, because records written after the loss in the same step may
    // have reached it. Recording starts afresh with the next step.
    if (undoHistoryDropped) {
        // The step that lost a record is not kept either.
        undoHistoryDropped = 0;
        if (ops) ops->clear();
        selUndo.reset();
        selUndo.markA = -1;  // modified until saved, as above
        std::memset(undoRecording, 0, sizeof undoRecording);
        onUndoStateChanged();
        return;
    }
    // A locked ring has no open entry, so without this push the table records would sit in the log
    // with no entry leading to them.
    if (tableRecordsOpen && selUndo.locked) {
        // Table records of a format that then changed nothing, or was
        // dropped: a step of their own.
        const int p = caretInfo.caretPara, c = caretInfo.caretChar;
        pushUndoPositions(p, c, p, c, 0);
    }
    tableRecordsOpen = 0;
    // The step is already closed, so a repeated call ends here.
    if (selUndo.locked) return;
    if (selUndo.open) {
        // The held snapshot must be written before closeGroup, so that it falls into the group of
        // the edits it belongs to.
        if (undoRecording[0]) recordLayoutCursor(undoRecording);
        std::memset(undoRecording, 0, sizeof undoRecording);
        // Writing the snapshot may itself have failed and dropped the history. The second call
        // takes the first branch, which clears the flag and returns, so this cannot go deeper.
        if (undoHistoryDropped) return closeUndoStep();
    }
    const int marked = closeGroup();
    selUndo.lock(marked == 0);
    onUndoStateChanged();
}

// To be called before an edit at the given position. The open step goes on only while the edits
// are of one kind, deleting or not, and follow on from the open entry's position. Typing three
// letters and then pressing Backspace closes the step, while a second Backspace from where the
// first left off continues it.
void qDocEditor::checkUndoStep(int para, int chr, int kind) {
    const int deletion = kind == DOC_KEY_BACKSPACE || kind == DOC_KEY_DELETE;
    if (deletion != lastEditWasDeletion || (!selUndo.locked && selUndo.differsFromOpen(para, chr))) closeUndoStep();
    lastEditWasDeletion = deletion;
}

namespace {

// A position of a ring entry held to the text: a selection that took a
// paragraph's end in leaves one past it, where no caret can stand.
int clampedChar(qDocEditor& ed, int para, int chr) {
    // For a paragraph outside the text there is no length to hold the position to, so it is passed
    // through unchanged.
    if (para >= 0 && para < ed.lineCount()) return std::clamp(chr, 0, ed.lineLength(para));
    return chr;
}

}  // namespace

void qDocEditor::pushUndoPositions(int beforePara, int beforeChar, int afterPara, int afterChar, int noScroll) {
    if (undoHistoryDropped || !ops || !ops->isRecording()) return;
    afterChar = clampedChar(*this, afterPara, afterChar);
    tableRecordsOpen = 0;
    // A line of -1 marks an entry that does not scroll the view vertically. undoRedoStep tests for
    // it before scrolling.
    const int v = noScroll ? -1 : scroller().firstLine;
    // The ring reports here that the log has to give up its oldest group. Without that the ring's
    // entries and the log's groups would no longer match.
    if (selUndo.push(beforePara, beforeChar, afterPara, afterChar, v, scroller().firstColumn)) ops->dropOldestGroup();
    onUndoStateChanged();
}

void qDocEditor::amendUndoPositions(int beforePara, int beforeChar, int afterPara, int afterChar, int noScroll) {
    if (undoHistoryDropped || !ops || !ops->isRecording()) return;
    // The before-position belongs to the text before the edit (a deletion
    // made the paragraph shorter): only the after-position is clamped.
    afterChar = clampedChar(*this, afterPara, afterChar);
    tableRecordsOpen = 0;
    const int v = noScroll ? -1 : scroller().firstLine;
    // Amending can call for the same trimming as a push, so the result must not be ignored here
    // either.
    if (selUndo.amend(beforePara, beforeChar, afterPara, afterChar, v, scroller().firstColumn))
        ops->dropOldestGroup();
    onUndoStateChanged();
}

// ================================================================ replay

void qDocEditor::undoCustomOp(int kind, int line, int, const char* data, int length) {
    if (kind < 1 || kind > 45) return;
    replayCustomOp(kind, line, data, length, true);
}

void qDocEditor::redoCustomOp(int kind, int line, int, const char* data, int length) {
    // The upper bound is one higher than in undoCustomOp, so code 46 is replayed by Redo only.
    if (kind < 1 || kind > 46) return;
    replayCustomOp(kind, line, data, length, false);
}

// Turns a stored snapshot into a layout request for the text as it is after the replay. Only the
// paragraph range and the character positions are taken over as they are: the section, the page
// and, inside a paragraph, the line and y are worked out anew.
void qDocEditor::restoreLayoutSnapshot(const uint8_t* snap, bool undoing) {
    const int32_t para = readAt<int32_t>(reinterpret_cast<const char*>(snap), 1);
    const int32_t lastWhenRedone = readAt<int32_t>(reinterpret_cast<const char*>(snap), 5);
    const int32_t lastWhenUndone = readAt<int32_t>(reinterpret_cast<const char*>(snap), 9);
    // There is only one layoutCursor, and a queued DOP_START_LAYOUT depends on it. Overwriting it
    // would lose that request, so this range is queued as a relayout with arguments of its own.
    for (qDocOp* op = opQueue.head; op; op = op->next)
        if (op->code == DOP_START_LAYOUT) {
            queueOp(DOP_RELAYOUT_FROM, para, undoing ? lastWhenUndone : lastWhenRedone);
            return;
        }
    // The replay may have taken the paragraph away, and then there is nothing to lay out from
    // here.
    qParaSpec* ps = paraSpec(para);
    if (!ps) return;
    int mode = snap[0];
    qDocLayoutCursor rq;
    rq.requestStyle = -1;
    int inHeader = 0, inFooter = 0, page = 0;
    sectionPageOf(para, inHeader, inFooter, page);
    rq.requestInHeader = inHeader;
    rq.requestInFooter = inFooter;
    rq.requestPara = para;
    rq.requestChar = readAt<int32_t>(reinterpret_cast<const char*>(snap), 17);
    rq.requestEndChar = readAt<int32_t>(reinterpret_cast<const char*>(snap), 21);
    if (mode == 0) return;
    // Both line modes rely on line numbers that the replay has made stale. This one becomes
    // LAYOUT_FROM_LINE, which turns into LAYOUT_PARAGRAPHS below.
    if (mode == LAYOUT_FROM_LINE_BEFORE) mode = LAYOUT_FROM_LINE;
    const bool inParagraph = mode == LAYOUT_PLACE || mode == LAYOUT_RESPACE || mode == LAYOUT_FROM_LINE || mode == LAYOUT_PARAGRAPHS || mode == LAYOUT_TO_POSITION;
    // Requests of the other modes are repeated by Redo only.
    if (undoing && !inParagraph) return;
    // A step can change the number of paragraphs, so each direction has its own end. With
    // paragraph 4, 5 at offset 5 and 4 at offset 9, Redo covers 4 to 5 and Undo just 4.
    rq.requestLastPara = undoing ? lastWhenUndone : lastWhenRedone;
    if (inParagraph) {
        // The paragraph's lines are those of the text before replay: a
        // restart inside it begins at its first line, broken anew, where a
        // pass over the whole text would begin it: below the paragraph
        // before, which the step left alone. Not at the paragraph's own
        // top nor at the snapshot's y: the replay may have put a paragraph
        // at this index back, or taken one away, and the snapshot holds
        // the layout after the step's first edits (of two snapshots the
        // earlier position is kept, taken once the edits before it were
        // laid out), while the layout now is that of the other text.
        if (mode == LAYOUT_FROM_LINE || mode == LAYOUT_TO_POSITION) mode = LAYOUT_PARAGRAPHS;
        rq.requestMode = uint8_t(mode);
        rq.requestLine = 0;
        rq.requestY = paraStartY(para);
        // In a header or footer the page comes from sectionPageOf. Only for body text can it be
        // found from y.
        rq.requestPage = inHeader || inFooter ? page : pageIndexAt(rq.requestY);
    } else {
        rq.requestMode = uint8_t(mode);
        // Reached on Redo only, where the snapshot's own line and y are taken as they stand.
        rq.requestLine = readAt<int32_t>(reinterpret_cast<const char*>(snap), 13);
        rq.requestY = readAt<double>(reinterpret_cast<const char*>(snap), 25);
        rq.requestPage = inHeader || inFooter ? page : pageIndexAt(rq.requestY);
    }
    // Must be filled in before the request is queued, since DOP_START_LAYOUT carries no position
    // in its arguments.
    layoutCursor = rq;
    queueOp(DOP_START_LAYOUT, 0, 0);
}

// Decodes the common value forms first and then acts on the code, so a case finds its value ready
// for the direction asked for. Old values are used for Undo and new ones for Redo. Work on layout,
// caret and view is mostly queued, to run on the text as the whole step leaves it.
void qDocEditor::replayCustomOp(int code, int index, const char* data, int length, bool undoing) {
    const int fixed = fixedLength(code);
    // A record of the wrong length is skipped whole, which lets the cases below read their fixed
    // offsets without further tests.
    if (fixed > 0 && (length != fixed || !data)) return;
    if (fixed < 0 && (!data || length <= 0)) return;
    const uint8_t* d = reinterpret_cast<const uint8_t*>(data);
    const int flag = fixed == UNDO_LEN_FLAG ? (undoing ? !d[0] : d[0]) : 0;
    const uint8_t byteValue = fixed == UNDO_LEN_BYTES ? d[undoing ? 0 : 1] : 0;
    double a = 0, b = 0;
    if (fixed == UNDO_LEN_DOUBLES) {
        a = readAt<double>(data, undoing ? 0 : 16);
        b = readAt<double>(data, undoing ? 8 : 24);
    }
    // Also filled for the number shifts, where it means nothing. Those cases read the same bytes
    // again as int32 values.
    float f = 0;
    if (fixed == UNDO_LEN_INTS) f = readAt<float>(data, undoing ? 0 : 4);
    // Null for an index outside the text. The paragraph cases test ps first, so a record for a
    // paragraph that is not there changes nothing.
    qEditLine* rec = index >= 0 && index < lineCount() ? lineAt(index) : nullptr;
    qParaSpec* ps = rec ? paraSpecOf(*rec) : nullptr;

    switch (code) {
    case UNDO_PRINTER_PAGE: usePrinterPage = flag; break;
    case UNDO_PAGE_SIZE: {
        // Compared before the new height is stored. A change of width alone does not call
        // updatePageGeometry.
        const bool heightChanged = b != docInfo.pageHeight;
        docInfo.pageWidth = a;
        docInfo.pageHeight = b;
        pageSetup.pageWidth = a;
        pageSetup.pageHeight = b;
        if (heightChanged) updatePageGeometry();
        break;
    }
    case UNDO_SIDE_MARGINS:
        // A side margin is kept in three places, which must agree. In pageMargins the order is
        // left, top, right, bottom.
        docInfo.leftMargin = docInfo.pageMargins[0] = pageSetup.leftMargin = a;
        docInfo.rightMargin = docInfo.pageMargins[2] = pageSetup.rightMargin = b;
        if (ruler) ruler->invalidate();
        updateWindowNow();
        break;
    case UNDO_TOP_BOTTOM_MARGINS:
        docInfo.pageMargins[1] = pageSetup.topMargin = a;
        docInfo.pageMargins[3] = pageSetup.bottomMargin = b;
        updatePageGeometry();
        break;
    // The distance is shared by the normal, first-page and left-page sections, so one value sets
    // all three. The second value of the pair is not used.
    case UNDO_HEADER_DISTANCE:
        headerSection.distance = firstHeaderSection.distance = leftHeaderSection.distance = a;
        break;
    case UNDO_FOOTER_DISTANCE:
        footerSection.distance = firstFooterSection.distance = leftFooterSection.distance = a;
        break;
    case UNDO_ODD_EVEN_HEADER: leftHeaderSection.enabled = byteValue; break;
    case UNDO_FIRST_PAGE_HEADER: firstHeaderSection.enabled = byteValue; break;
    case UNDO_ODD_EVEN_FOOTER: leftFooterSection.enabled = byteValue; break;
    case UNDO_FIRST_PAGE_FOOTER: firstFooterSection.enabled = byteValue; break;
    case UNDO_AVOID_WIDOWS: avoidWidows = flag; break;
    case UNDO_AVOID_ORPHANS: avoidOrphans = flag; break;
    case UNDO_STYLE: {
        if (index < 0 || index >= docInfo.styleTable.count) break;
        qTape t(data, uint32_t(length));
        qStyleAttr s;
        // The tape can only be read in order, so Redo reads the old style first and then the new
        // one over it. The same pattern serves the attribute and tab records below.
        if (!undoing) s.readFromTape(t);
        if (!s.readFromTape(t)) break;
        docInfo.styleTable.style(index).copyFrom(s);
        relayoutStyle(index);
        break;
    }
    // Only the value is stored. A new layout has to come from another record of the step, such as
    // UNDO_LAYOUT_CURSOR or UNDO_RELAYOUT_FROM.
    case UNDO_PARA_STYLE: if (ps) ps->styleIndex = byteValue; break;
    case UNDO_PARA_ATTR: {
        if (!ps) break;
        qTape t(data, uint32_t(length));
        qParaAttr p;
        if (!undoing) p.readFromTape(t);
        // Copied only when the wanted side was read whole, so a damaged record leaves the
        // paragraph as it was.
        if (p.readFromTape(t)) ps->para.copyFrom(p);
        break;
    }
    case UNDO_PARA_CHAR_ATTR: {
        if (!ps) break;
        qTape t(data, uint32_t(length));
        qCharAttr c;
        if (!undoing) readCharAttrFromTape(c, t);
        if (readCharAttrFromTape(c, t)) ps->chars = c;
        break;
    }
    case UNDO_ALIGNMENT: {
        if (!ps) break;
        int inHeader = 0, inFooter = 0, page = 0;
        sectionPageOf(index, inHeader, inFooter, page);
        // Alignment is applied through the editor instead of just being stored. That may move the
        // text under the caret, so its line is forgotten and a new placing is queued.
        applyParaAlignment(index, inHeader, inFooter, page, byteValue);
        caretInfo.caretLine = -1;
        queueOp(DOP_PLACE_CARET, 0, 0);
        queueOp(DOP_SHOW_CARET, 0, 0);
        break;
    }
    case UNDO_FIRST_INDENT: if (ps) ps->para.base.firstIndent = f; break;
    case UNDO_LEFT_INDENT: if (ps) ps->para.base.leftIndent = f; break;
    case UNDO_RIGHT_INDENT: if (ps) ps->para.base.rightIndent = f; break;
    case UNDO_TABS: {
        if (!ps) break;
        qTape t(data, uint32_t(length));
        qTabArray tabs;
        if (!undoing) tabs.readFromTape(t);
        if (tabs.readFromTape(t)) ps->para.tabs.assign(tabs);
        break;
    }
    case UNDO_SPACE_BEFORE: if (ps) ps->para.base.spaceBefore = byteValue; break;
    case UNDO_SPACE_AFTER: if (ps) ps->para.base.spaceAfter = byteValue; break;
    case UNDO_LINE_SPACING: if (ps) ps->para.base.lineSpacing = byteValue; break;
    // The two low bits belong to this code and the next two to UNDO_KEEP_WITH_NEXT, so each leaves
    // the other's alone. With keep at 13 and a value of 2, 13 & ~3 is 12 and the result is 14.
    case UNDO_KEEP_TOGETHER: if (ps) ps->para.base.keep = uint8_t((ps->para.base.keep & ~3) | (byteValue & 3)); break;
    case UNDO_KEEP_WITH_NEXT: if (ps) ps->para.base.keep = uint8_t((ps->para.base.keep & ~12) | (byteValue & 12)); break;
    case UNDO_FIGURE_NUMBERS: case UNDO_TABLE_NUMBERS: case UNDO_REFERENCE_NUMBERS: case UNDO_EQUATION_NUMBERS: {
        const int32_t position = readAt<int32_t>(data, 0), delta = readAt<int32_t>(data, 4);
        // The difference serves as an index into fieldCounters and fieldQ, so the four codes must
        // stay consecutive and in the order of those arrays.
        const int kind = code - UNDO_FIGURE_NUMBERS;
        int32_t& counter = fieldCounters[kind];
        // The numbers copied fields point at move with the captions.
        if (autoUpdateFields) {
            // On Undo the numbers have already been moved, so the range starts where they are now.
            // With position 3 and delta 1, Redo shifts by 1 from 3, and Undo by -1 from 4.
            const int low = undoing ? position + delta : position;
            fieldsInfo.fieldQ[kind].shiftRange(int16_t(std::clamp(low, -32768, 32767)),
                                               int16_t(std::clamp(counter, -32768, 32767)),
                                               int16_t(std::clamp(undoing ? -delta : delta, -32768, 32767)));
        }
        // Changed only after shiftRange, which needs the count from before this shift as the end
        // of its range.
        counter += undoing ? -delta : delta;
        break;
    }
    case UNDO_OBJECT_SIZE:
        if (qObject* o = index >= 0 && index < objectTable.count ? objectTable.objectAt(index) : nullptr) {
            o->setWidth(a);
            o->setHeight(b);
        }
        break;
    case UNDO_OBJECT_SETTINGS: {
        qObject* o = index >= 0 && index < objectTable.count ? objectTable.objectAt(index) : nullptr;
        if (!o || length <= 8) break;
        const int32_t n1 = readAt<int32_t>(data, 0), n2 = readAt<int32_t>(data, 4);
        // Summed in 64 bits, so that huge lengths in a damaged record cannot overflow and pass the
        // test. Sizes 12 and 20 need a record of 41 bytes.
        if (n1 < 0 || n2 < 0 || int64_t(n1) + n2 + 9 != length) break;
        // Settings that name variables are bound again in the running
        // program's module, as the dialog bound them.
        qExModule* module = mainVariables();
        if (undoing) o->loadSettings(d + 8, n1, module);
        else o->loadSettings(d + 8 + n1, n2, module);
        break;
    }
    case UNDO_OBJECT_RELEASED: case UNDO_OBJECT_ADDED: {
        // Outside the table there is no entry to mark (the table's
        // stand-in entry must stay empty).
        if (index < 0 || index >= objectTable.count) break;
        // Undoing a release or redoing an addition makes the object live; the other two
        // combinations clear the mark. The entry itself stays in the table, so its index remains
        // good for other records.
        const bool live = (code == UNDO_OBJECT_RELEASED) == undoing;
        qObjectEntry& e = objectTable.entryAt(index);
        e.flags = uint8_t(live ? (e.flags | OBJENTRY_LIVE) : (e.flags & ~OBJENTRY_LIVE));
        if (live) clipFromCut = 0;
        break;
    }
    case UNDO_VIEW_MARGINS: queueOp(DOP_MARGINS, flag, 0); break;
    case UNDO_VIEW_WHOLE_PAGE: queueOp(DOP_WHOLE_PAGE, flag, 0); break;
    case UNDO_LAYOUT_CURSOR: restoreLayoutSnapshot(d, undoing); break;
    case UNDO_RELAYOUT_FROM: queueOp(DOP_RELAYOUT_FROM, index, 0); break;
    case UNDO_RULER_MARGINS:
        objectTable.adoptDataExtents();
        relayoutAll(1);
        break;
    case UNDO_TABLE_ENTRY: {
        // The kind byte and both counts must be there before they are read. Each kind then tests
        // its own full length.
        if (length < 6) break;
        const int oldCount = readAt<int16_t>(data, 1), newCount = readAt<int16_t>(data, 3);
        const int count = undoing ? oldCount : newCount;
        if (d[0] == UNDO_TABLE_COLORS) {
            if (length != kColorRecordBytes) break;
            docInfo.colorTable.putEntry(index, colorEntryAt(d + 5 + (undoing ? 0 : kColorEntryBytes)), count);
        } else if (d[0] == UNDO_TABLE_FONTS) {
            int at = 5;
            qFontItem before, after;
            // Both items are read even though one is used: the second starts where the first ends,
            // and together with the closing zero they must fill the record. Names of 5 and 0
            // letters give 5 + 10 + 5 + 1 = 21.
            if (!fontItemAt(data, length, at, before) || !fontItemAt(data, length, at, after) || at + 1 != length)
                break;
            docInfo.fontTable.putItem(index, undoing ? before : after, count);
        }
        queueOp(DOP_SYNC_FORMAT, 0, 0);
        break;
    }
    // Rewrapping wins over repaginating: {1, 1} queues 1, {0, 1} queues 2 and {0, 0} queues 0.
    case UNDO_PAGE_LAYOUT: queueOp(DOP_REFORMAT, d[0] ? 1 : d[1] ? 2 : 0, 0); break;
    case UNDO_REPAINT_PARA: queueOp(DOP_REPAINT_PARA, index, 0); break;
    case UNDO_HEADERS:
        queueOp(DOP_REPAINT_HEADERS, 0, 0);
        queueOp(DOP_PLACE_CARET, 0, 0);
        queueOp(DOP_SHOW_CARET, 0, 0);
        break;
    case UNDO_FOOTERS:
        queueOp(DOP_REPAINT_FOOTERS, 0, 0);
        queueOp(DOP_PLACE_CARET, 0, 0);
        queueOp(DOP_SHOW_CARET, 0, 0);
        break;
    // Joins this step to a further one. The next Undo is queued, not called, because the log is
    // still in the middle of replaying this step. UNDO_CHAIN_FORWARD does the same for Redo.
    case UNDO_CHAIN_BACK: if (undoing) queueOp(DOP_UNDO, 0, 0); break;
    case UNDO_CHAIN_FORWARD: if (!undoing) queueOp(DOP_REDO, 0, 0); break;
    default: break;
    }
}

// ================================================================ Undo and Redo

int qDocEditor::moveCaretTo(int para, int chr) {
    // Returns 0 and leaves the caret untouched when the paragraph does not exist or has no record.
    if (para < 0 || para >= lineCount() || !paraSpec(para)) return 0;
    chr = std::clamp(chr, 0, lineLength(para));
    int inHeader = 0, inFooter = 0, page = 0;
    sectionPageOf(para, inHeader, inFooter, page);
    caretInfo.caretPara = para;
    caretInfo.caretChar = chr;
    caretInfo.caretLine = -1;
    caretInfo.caretInHeader = inHeader;
    caretInfo.caretInFooter = inFooter;
    // In body text the old page is kept for now. Page and line are settled by the DOP_PLACE_CARET
    // that the caller has to queue.
    caretInfo.caretPage = inHeader || inFooter ? page : caretInfo.caretPage;
    caretInfo.typingMode = HIT_NOTHING;
    caretInfo.caretElementValue = -1;
    return 1;
}

namespace {

// Holds the caret's character to the paragraph's length without moving the caret itself.
int caretCharClamped(qDocEditor& ed) {
    const int p = ed.caretInfo.caretPara;
    if (p < 0 || p >= ed.lineCount()) return ed.caretInfo.caretChar;
    return std::min(ed.caretInfo.caretChar, ed.lineLength(p));
}

}  // namespace

int qDocEditor::undo(int recordCaret) { return undoRedoStep(true, recordCaret); }

int qDocEditor::redo(int recordCaret) { return undoRedoStep(false, recordCaret); }

// Asks the ring first. If the ring reports no step, only the caret and view move and the result is
// 0, and the next press can replay the step. Otherwise the log is replayed and the result is 1.
int qDocEditor::undoRedoStep(bool back, int recordCaret) {
    if (back ? !canUndo() : !canRedo()) return 0;
    // The selection's ends name text the step is about to change: the
    // step starts from the caret alone.
    clearSelection();
    // The entry's position the caret is compared with names the text as it
    // is now (after the step for Undo, before it for Redo): held to that
    // text it is a place the caret can reach, so that a step shown once is
    // replayed at the next press.
    if (qOpPosEntry* e = back ? selUndo.entryBack() : selUndo.entryForward()) {
        int32_t& line = back ? e->afterLine : e->beforeLine;
        int32_t& column = back ? e->afterColumn : e->beforeColumn;
        column = clampedChar(*this, line, column);
    }
    // These four go into the ring as the present caret and view and come back as the place to go
    // to.
    int para = caretInfo.caretPara, chr = caretCharClamped(*this);
    int v1 = scroller().firstLine, v2 = scroller().firstColumn;
    // With recordCaret the present caret replaces the entry's position on this side, which is the
    // one it would be compared with. A caret that has wandered off then does not cost an extra
    // press.
    if (recordCaret) {
        if (back) selUndo.setAfterPositions(para, chr);
        else selUndo.setNextBeforePositions(para, chr);
    }
    const int stepped = back ? selUndo.stepBack(para, chr, v1, v2) : selUndo.stepForward(para, chr, v1, v2);
    if (!stepped) {
        // Only the caret and the view go back to where the step left them.
        if (v1 >= 0) scroller().scrollToLine(v1);
        scroller().scrollToColumn(v2);
        // moveCaretTo may have held the position to the text, so the place actually reached is
        // stored, for the comparison at the next Undo.
        if (moveCaretTo(para, chr) && back) selUndo.setAfterPositions(para, chr);
        queueOp(DOP_PLACE_CARET, 0, 0);
        queueOp(DOP_SHOW_CARET, 0, 0);
        return 0;
    }
    beginWait();
    // An open step still holds its layout snapshot, so it has to be closed before the log is
    // replayed.
    closeUndoStep();
    // The qualified name calls the line store's own replay. Unqualified, the call would find this
    // class's undo again.
    if (back) qTextStream::undo();
    else qTextStream::redo();
    // Only now, after the replay, since the position names the text as the step leaves it and is
    // held to its lengths.
    moveCaretTo(para, chr);
    queueOp(DOP_PLACE_CARET, 0, 0);
    queueOp(DOP_SYNC_FORMAT, 0, 0);
    // Queued last, so that the wait begun above lasts until the work queued before it is done.
    queueOp(DOP_END_WAIT, 0, 0);
    onUndoStateChanged();
    clipFromCut = 0;
    return 1;
}

// The entry point for the user's command: it refuses with a beep while commands cannot run, a test
// that undo itself does not make.
int qDocEditor::undoCommand(int recordCaret) {
    if (!canRunCommand()) {
        qUI().beep();
        return 0;
    }
    return undo(recordCaret);
}

int qDocEditor::redoCommand(int recordCaret) {
    if (!canRunCommand()) {
        qUI().beep();
        return 0;
    }
    return redo(recordCaret);
}
