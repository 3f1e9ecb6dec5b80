// The equation writer's editing commands (see qeqwriter.h): attributes
// over the selection, the equation's settings, zoom, and the structural
// edits - Delete, Backspace, Enter, scripts and the array's size and
// alignments. Each logs what Undo needs before it changes anything; the
// pane and the dialog open and close the edit step around it.
//
// A structural edit changes the text first and then builds the layout
// tree again from it with the caret where it ends, so that the tree
// always mirrors the text. An edit that fails half way takes its step back
// at once (abandonStep): no half-done change survives.
#include <algorithm>
#include <vector>

#include "docmodel/qdocinfo.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qfonttable.h"
#include "equations/qeqcharkind.h"
#include "equations/qeqdlg.h"
#include "equations/qeqeditorenv.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqtemplatecode.h"
#include "equations/qequndoop.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"

namespace {

// The kind-layer value found one place after the opening mark of a Rows template; newRow writes it
// there and headIs looks for it.
constexpr int kRowsHead = int(EQK_HEAD_FIRST) + EQT_ROWS;

// A null group or one whose head would lie past the end of the text answers false, so callers may
// pass a slot's parent without checking it first.
bool headIs(qEqWriter& w, const qEqGroup* g, int kind) {
    return g && g->position + 1 < w.textLength() && w.kindAt(g->position + 1) == kind;
}

bool isArray(qEqWriter& w, const qEqGroup* g) {
    return headIs(w, g, int(EQK_HEAD_FIRST) + EQT_ARRAY) || headIs(w, g, int(EQK_HEAD_FIRST) + EQT_SMALL_ARRAY);
}

// The closing mark of the group opened at pos (kind layer).
int closingOf(qEqWriter& w, int pos) {
    // Counts nesting depth from the mark at pos. For OPEN x OPEN y CLOSE CLOSE read from 0, the
    // depth runs 1, 2, 1, 0 and the answer is 5, not the inner closing mark at 4.
    const int n = w.textLength();
    int depth = 0;
    for (int p = pos; p < n; ++p) {
        const unsigned k = w.kindAt(p);
        if (k == EQK_OPEN) {
            ++depth;
        } else if (k == EQK_CLOSE && --depth == 0) {
            return p;
        }
    }
    // Unbalanced marks give the text length, one past the last valid position, so the result still
    // bounds a loop but is not itself a mark.
    return n;
}

// The opening marks of a template's slots, in order, read from the text.
std::vector<int> slotStarts(qEqWriter& w, int templatePos) {
    std::vector<int> out;
    const int end = closingOf(w, templatePos);
    // Steps over the opening mark and the head. The loop below then passes whatever else stands
    // before the first slot, such as an array's row and column counts.
    int p = templatePos + 2;
    while (p < end && w.kindAt(p) != EQK_OPEN) ++p;
    // Slots stand back to back, so the place after one closing mark is either the next slot or the
    // end of the list. Jumping from mark to mark also keeps templates nested inside a slot out of
    // the result.
    while (p < end && w.kindAt(p) == EQK_OPEN) {
        out.push_back(p);
        p = closingOf(w, p) + 1;
    }
    return out;
}

// Low byte first, in two's complement: 300 is written as 2C 01 and -1 as FF FF.
void putInt16(unsigned char* p, int v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

}  // namespace

// ================================================================ zoom

int qEqWriter::zoomIn() {
    // Doubling from 1 gives 2 and then 4, where it stops. The symbol metrics depend on the zoom
    // and must be built again after each change.
    if (zoom > 3) return 0;
    zoom = uint8_t(zoom * 2);
    buildSymbolMetrics();
    return 1;
}

int qEqWriter::zoomOut() {
    // Refusing below 2 keeps the zoom from reaching 0, which the offset commands would have to
    // divide by.
    if (zoom < 2) return 0;
    zoom = uint8_t(zoom / 2);
    buildSymbolMetrics();
    return 1;
}

// ================================================================ attributes over the selection

int qEqWriter::applyHorizontalOffset() {
    if (!dialog || !tree || !tree->current || zoom == 0) return 0;
    // The box is read at the current zoom and the stored value is scaled to zoom 4: an offset of
    // 10 becomes 40 at zoom 1, 20 at zoom 2 and stays 10 at zoom 4. Zoom 0 was refused above
    // because it is the divisor.
    const int value = dialog->horizontalOffset() * 4 / zoom;
    int from = 0, to = 0;
    selectionRange(from, to);
    // With nothing selected the offset goes to the group holding the caret, by way of the single
    // place of its opening mark.
    if (from == to) {
        from = tree->current->position;
        to = from + 1;
    }
    if (!logRunChange(EU_HORIZONTAL_OFFSET, from, to - from, value)) return 0;
    return offsetX.set(from, int16_t(std::clamp(value, -32768, 32767)), to - from);
}

int qEqWriter::applyVerticalOffset() {
    if (!dialog || !tree || !tree->current || zoom == 0) return 0;
    // Same scaling to zoom 4 as for the horizontal offset, and the same fallback to the caret's
    // group when the selection is empty.
    const int value = dialog->verticalOffset() * 4 / zoom;
    int from = 0, to = 0;
    selectionRange(from, to);
    if (from == to) {
        from = tree->current->position;
        to = from + 1;
    }
    if (!logRunChange(EU_VERTICAL_OFFSET, from, to - from, value)) return 0;
    return offsetY.set(from, int16_t(std::clamp(value, -32768, 32767)), to - from);
}

int qEqWriter::applyFont() {
    if (!dialog) return 0;
    int from = 0, to = 0;
    selectionRange(from, to);
    const int face = dialog->fontIndex();
    if (from == to || face < 0) return 0;
    int entry = fontEntryForFace(face);
    if (entry < 0) return 0;
    // The equation's standard font is stored as -1 instead of its entry number, so the run does
    // not tie these characters to one particular entry.
    if (entry == standardFont) entry = -1;
    if (!logRunChange(EU_FONT, from, to - from, entry)) return 0;
    relayoutNeeded = 1;
    return fontNumber.set(from, int16_t(entry), to - from);
}

int qEqWriter::applySize() {
    if (!dialog) return 0;
    int from = 0, to = 0;
    selectionRange(from, to);
    const int points = dialog->size();
    if (from == to || points < 1) return 0;
    // The run stores sizes relative to the current script level, not in points, so the points from
    // the dialog are converted first.
    const int percent = pointsToPercent(currentLevel(), points);
    // The run holds 16-bit percents: a larger one would wrap.
    if (percent > 32767) return 0;
    if (!logRunChange(EU_SIZE, from, to - from, percent)) return 0;
    relayoutNeeded = 1;
    return sizePercent.set(from, int16_t(percent), to - from);
}

namespace {

// The style change of a command over the selection: (old AND keep) OR bits.
int applyStyleBits(qEqWriter& w, uint8_t keep, uint8_t bits) {
    // Bits outside keep are cleared before the new ones are set. With style 5, keep 0xFE and bits
    // 2, the result is (5 AND 0xFE) OR 2 = 6: bit 4 survives and bit 1 gives way to bit 2.
    int from = 0, to = 0;
    w.selectionRange(from, to);
    if (from == to) return 0;
    if (!w.logStyleChange(from, to - from, keep, bits)) return 0;
    w.relayoutNeeded = 1;
    return w.style.setMasked(from, keep, bits, to - from);
}

}  // namespace

int qEqWriter::applyItalic() {
    if (!dialog) return 0;
    // Italic takes two bits that are not set together here: box state 1 leaves bit 2 alone, state
    // 0 clears both, and the third state leaves bit 1 alone. In text mode the third state changes
    // nothing.
    switch (dialog->italic()) {
    case 1: return applyStyleBits(*this, 0xFE, 2);
    case 0: return applyStyleBits(*this, 0xFC, 0);
    default: return dialog->isTextMode() ? 0 : applyStyleBits(*this, 0xFD, 1);
    }
}

int qEqWriter::applyBold() {
    if (!dialog) return 0;
    // Bold is the single bit 4; a box in neither state leaves the selection as it is.
    switch (dialog->bold()) {
    case 1: return applyStyleBits(*this, 0xFF, 4);
    case 0: return applyStyleBits(*this, 0xFB, 0);
    default: return 0;
    }
}

int qEqWriter::applyUnderline() {
    if (!dialog || !dialog->isTextMode()) return 0;
    switch (dialog->underline()) {
    case 1: return applyStyleBits(*this, 0xFF, 8);
    case 0: return applyStyleBits(*this, 0xF7, 0);
    default: return 0;
    }
}

int qEqWriter::toggleItalic() {
    if (!dialog) return 0;
    // The box is flipped first because applyItalic reads the new state from it. With no selection
    // the box still changes, although no text does.
    dialog->toggleItalicBox();
    return applyItalic();
}

int qEqWriter::toggleBold() {
    if (!dialog) return 0;
    dialog->toggleBoldBox();
    return applyBold();
}

int qEqWriter::toggleUnderline() {
    if (!dialog) return 0;
    dialog->toggleUnderlineBox();
    return applyUnderline();
}

int qEqWriter::toggleGreek() {
    if (dialog) dialog->toggleGreekButton();
    // Only the dialog's button changes, so 0 reports that the equation was not touched.
    return 0;
}

// ================================================================ settings

int qEqWriter::applyBaseSize() {
    if (!dialog) return 0;
    const int size = dialog->baseSize();
    if (size < 1 || size > 32767) return 0;
    // 16 bits old and new: a byte would cut a size above 127.
    unsigned char block[4];
    // The undo block holds the old size and then the new one, and must be filled before baseSize
    // is overwritten below.
    putInt16(block, baseSize);
    putInt16(block + 2, size);
    if (undoRecording && !recordCustomOp(EU_BASE_SIZE, 0, caret, reinterpret_cast<const char*>(block), 4)) return 0;
    baseSize = int16_t(size);
    buildSymbolMetrics();
    // The options hold -1 in place of 12, the size treated as the default.
    eqEditorEnv().options.baseSize = size == 12 ? -1 : size;
    return 1;
}

namespace {

int logPair(qEqWriter& w, int kind, int oldValue, int newValue) {
    // With undo recording off there is nothing to log and the caller may go ahead; 0 means that a
    // record was wanted and could not be made.
    if (!w.undoRecording) return 1;
    unsigned char block[4];
    putInt16(block, oldValue);
    putInt16(block + 2, newValue);
    return w.recordCustomOp(kind, 0, w.caret, reinterpret_cast<const char*>(block), 4) ? 1 : 0;
}

int logByte(qEqWriter& w, int kind, int value) {
    // The new value alone is enough: callers have already returned when the setting would not
    // change, so the old one is its opposite.
    if (!w.undoRecording) return 1;
    const char block[1] = {char(value)};
    return w.recordCustomOp(kind, 0, w.caret, block, 1) ? 1 : 0;
}

std::string faceNameOf(qEqWriter& w, int entry) {
    return w.document ? w.document->fontTable.item(entry).name : std::string();
}

}  // namespace

int qEqWriter::applyOptions() {
    if (!dialog) return 0;
    qEqEditorOptions& options = eqEditorEnv().options;
    // The four settings are handled independently: one that is invalid, unchanged or cannot be
    // logged is skipped and the rest still apply. The result is 1 when at least one changed.
    int changed = 0;
    const int standard = fontEntryForFace(dialog->standardFontIndex());
    // The log call comes last in the condition, so that an undo record is made only for a valid
    // entry that differs from the present one.
    if (standard >= 0 && standard != standardFont && logPair(*this, EU_STANDARD_FONT, standardFont, standard)) {
        standardFont = int16_t(standard);
        relayoutNeeded = 1;
        options.standardFace = standard == 0 ? std::string() : faceNameOf(*this, standard);
        changed = 1;
    }
    const int greek = fontEntryForFace(dialog->greekFontIndex());
    if (greek >= 0 && greek != greekFont && logPair(*this, EU_GREEK_FONT, greekFont, greek)) {
        greekFont = int16_t(greek);
        relayoutNeeded = 1;
        // Entry 2 is the default for Greek, as entry 0 is for the standard font, and is kept in
        // the options as an empty name.
        options.greekFace = greek == 2 ? std::string() : faceNameOf(*this, greek);
        changed = 1;
    }
    const int spacingValue = dialog->lineSpacing();
    if (spacingValue >= 0 && spacingValue <= 32767 && spacingValue != lineSpacing &&
        logPair(*this, EU_LINE_SPACING, lineSpacing, spacingValue)) {
        lineSpacing = int16_t(spacingValue);
        options.lineSpacing = spacingValue == 20 ? -1 : spacingValue;
        changed = 1;
    }
    const int box = dialog->maxNameLength();
    // The box counts one less than the stored value: box 4 is stored as 5, which the options keep
    // as -1. The limit of 126 holds the stored value to 127, within one signed byte.
    if (box >= 0 && box < 127 && box + 1 != maxNameLength) {
        const char block[2] = {char(maxNameLength), char(box + 1)};
        if (!undoRecording || recordCustomOp(EU_MAX_NAME_LENGTH, 0, caret, block, 2)) {
            maxNameLength = uint8_t(box + 1);
            options.maxNameLength = box + 1 == 5 ? -1 : box + 1;
            changed = 1;
        }
    }
    return changed;
}

int qEqWriter::applyAutoSpacing() {
    if (!dialog) return 0;
    const int box = dialog->autoSpacingBox();
    // A negative box gives no answer. The rest are compared as truth values, so any nonzero
    // setting counts as on.
    if (box < 0 || (box != 0) == (autoSpacing != 0)) return 0;
    if (!logByte(*this, EU_AUTO_SPACING, box != 0)) return 0;
    autoSpacing = box != 0;
    // Bit 0 of eqFlags mirrors autoSpacing and the other bits are kept: flags 3 become 2 when it
    // is switched off.
    eqFlags = uint8_t((eqFlags & ~1u) | (autoSpacing ? 1u : 0u));
    eqEditorEnv().options.flags = eqFlags;
    return 1;
}

int qEqWriter::applyInheritBaseSize() {
    if (!dialog) return 0;
    const int box = dialog->inheritBaseSizeBox();
    if (box < 0 || (box != 0) == (inheritBaseSize != 0)) return 0;
    if (!logByte(*this, EU_INHERIT_BASE_SIZE, box != 0)) return 0;
    inheritBaseSize = box != 0;
    // Bit 1 mirrors inheritBaseSize in the same way; the two must change together.
    eqFlags = uint8_t((eqFlags & ~2u) | (inheritBaseSize ? 2u : 0u));
    eqEditorEnv().options.flags = eqFlags;
    // The result is not plain success: it is 1 only when inheriting is now on and the document's
    // size differs from baseSize. Switching it off is logged and stored too, but returns 0.
    // baseSize itself is not changed here.
    return inheritBaseSize && baseSize != docBaseSize ? 1 : 0;
}

// ================================================================ scripts

int qEqWriter::insertSuperscript() {
    qTape before;
    if (!takeSnapshot(before)) return 0;
    // The second argument tells the two scripts apart: 1 here, 2 in insertSubscript. The snapshot
    // has to precede the insertion, since abandonStep restores from it.
    return insertTemplate(EQT_SUB_OR_SUPER, 1, 0, 0, nullptr) ? 1 : abandonStep(&before);
}

int qEqWriter::insertSubscript() {
    qTape before;
    if (!takeSnapshot(before)) return 0;
    return insertTemplate(EQT_SUB_OR_SUPER, 2, 0, 0, nullptr) ? 1 : abandonStep(&before);
}

// ================================================================ delete and backspace

namespace {

// The tree built again with the caret at pos; on failure the step is
// taken back.
int rebuildAt(qEqWriter& w, int pos, const qTape& before) {
    // The wanted place is copied before pos goes to rebuildTree, and the caret is set from the
    // copy once the tree stands.
    const int keep = pos;
    if (!w.rebuildTree(pos)) return w.abandonStep(&before);
    w.caret = int16_t(keep);
    return 1;
}

}  // namespace

// Three cases by the mark at the caret: an ordinary character goes alone, an opening mark takes
// its whole template, and a closing mark joins the row with the next one.
int qEqWriter::deleteForward() {
    if (!tree || !tree->current) return 0;
    const int n = textLength();
    const int at = caret;
    if (at < 0 || at >= n) return 0;
    const unsigned c = kindAt(at);
    if (c == EQK_OPEN && !childGroupAtCaret()) return 0;
    if (c == EQK_CLOSE) {
        // The end of a slot: only two rows of a Rows template join.
        if (at + 1 >= n || kindAt(at + 1) != EQK_OPEN) return 0;
        // The row must have a successor inside a Rows template; slots of other templates also
        // stand as CLOSE OPEN but must not be merged.
        if (!headIs(*this, tree->current->parent, kRowsHead) || !tree->current->next) return 0;
    }
    qTape before;
    if (!takeSnapshot(before)) return 0;
    if (c != EQK_OPEN && c != EQK_CLOSE) return deleteChars(1) ? 1 : abandonStep(&before);
    if (c == EQK_OPEN) {
        if (undoRecording) stepStructural = 1;
        const int end = closingOf(*this, at);
        caret = int16_t(at);
        // Both marks are included, so no half of the pair is left: opening at 5 and closing at 9
        // delete 5 places.
        if (!deleteChars(end - at + 1)) return abandonStep(&before);
        return rebuildAt(*this, at, before);
    }
    qEqGroup* row = tree->current;
    qEqGroup* rows = row->parent;
    if (undoRecording) stepStructural = 1;
    // Removes the CLOSE and OPEN between the two rows, so that their contents run together in one
    // slot.
    if (!deleteChars(2)) return abandonStep(&before);
    int pos = at;
    // The tree still describes the rows before the join: no row before this one and none after the
    // next means there were two, and one is left.
    const bool single = !row->prev && !row->next->next;
    if (single && rows != tree->root && rows->parent) {
        // A nested Rows template left with one row dissolves: its row's
        // content takes the template's place.
        const int start = rows->position;
        // The tail goes first so that start stays valid. With the template at 4, a at 7 and b
        // joined at 8, the two closing marks at 9 and 10 go, then the opening mark, head and row
        // mark at 4 to 6. The caret, at 8 before, ends at 5, between a and b.
        caret = int16_t(closingOf(*this, start + 2));
        if (!deleteChars(2)) return abandonStep(&before);
        caret = int16_t(start);
        if (!deleteChars(3)) return abandonStep(&before);
        pos = at - 3;
    }
    return rebuildAt(*this, pos, before);
}

int qEqWriter::deleteBackward() {
    if (!tree || !tree->current || caret <= 0) return 0;
    const unsigned c = kindAt(caret - 1);
    if (c == EQK_OPEN) {
        // Only rows of a Rows template join: the slot before must be one.
        qEqGroup* before = tree->current->prev;
        if (caret < 2 || kindAt(caret - 2) != EQK_CLOSE || !before || !headIs(*this, before->parent, kRowsHead))
            return 0;
        // deleteForward works from the current group and the caret together, so both move to the
        // closing mark of the previous row: from caret 10 to 8, with CLOSE at 8 and OPEN at 9.
        tree->current = before;
        caret = int16_t(caret - 2);
        return deleteForward();
    }
    // A template just before the caret is not deleted; the key acts as a move to the left.
    if (c == EQK_CLOSE) return moveLeft(0);
    caret = int16_t(caret - 1);
    return deleteForward();
}

// ================================================================ new row

int qEqWriter::newRow() {
    if (!tree || !tree->current) return 0;
    qEqGroup* slot = tree->current;
    qTape before;
    if (!takeSnapshot(before)) return 0;
    if (undoRecording) stepStructural = 1;
    int at = caret;
    if (!headIs(*this, slot->parent, kRowsHead)) {
        // The slot becomes one row of a new Rows template first.
        const int start = slot->position + 1;
        const int end = closingOf(*this, slot->position);
        const int alignment = dialog ? std::clamp(dialog->rowsAlignment(), 0, 4) : 0;
        // The closing marks are inserted before the opening ones, because an insertion at start
        // would shift end. Each insertion extends the attributes and both layers by the same
        // count, which keeps them in step.
        if (!insertInheritedAttributes(end, 2) || !insertLayerByte(0, end, EQK_CLOSE) ||
            !insertLayerByte(1, end, EQK_CLOSE) || !insertLayerByte(0, end + 1, EQK_CLOSE) ||
            !insertLayerByte(1, end + 1, EQK_CLOSE))
            return abandonStep(&before);
        if (!insertInheritedAttributes(start, 3) || !insertLayerByte(0, start, EQK_OPEN) ||
            !insertLayerByte(1, start, EQK_OPEN) || !insertLayerByte(0, start + 1, alignment + 1) ||
            !insertLayerByte(1, start + 1, kRowsHead) || !insertLayerByte(0, start + 2, EQK_OPEN) ||
            !insertLayerByte(1, start + 2, EQK_OPEN))
            return abandonStep(&before);
        // Three places now stand before the slot's content. For OPEN x y CLOSE at 0 with the caret
        // at 2, the caret moves to 5; the split then puts CLOSE at 5 and OPEN at 6, and the caret
        // ends at 7, before y.
        at += 3;
    }
    // The row splits at the caret.
    if (!insertInheritedAttributes(at, 2) || !insertLayerByte(0, at, EQK_CLOSE) || !insertLayerByte(1, at, EQK_CLOSE) ||
        !insertLayerByte(0, at + 1, EQK_OPEN) || !insertLayerByte(1, at + 1, EQK_OPEN))
        return abandonStep(&before);
    return rebuildAt(*this, at + 2, before);
}

// ================================================================ arrays

namespace {

// n empty slots (opening and closing marks) inserted at pos.
int insertEmptySlots(qEqWriter& w, int pos, int n, int (*layerByte)(qEqWriter&, int, int, int)) {
    if (n <= 0) return 1;
    // Attributes for all the marks go in at once, two places a slot; the loop then fills both
    // layers, slot i starting at pos + 2 * i.
    if (!w.insertInheritedAttributes(pos, 2 * n)) return 0;
    for (int i = 0; i < n; ++i) {
        const int p = pos + 2 * i;
        if (!layerByte(w, 0, p, EQK_OPEN) || !layerByte(w, 1, p, EQK_OPEN) || !layerByte(w, 0, p + 1, EQK_CLOSE) ||
            !layerByte(w, 1, p + 1, EQK_CLOSE))
            return 0;
    }
    return 1;
}

// Deletes [from, to) at the caret's place.
int deleteSpan(qEqWriter& w, int from, int to) {
    // An empty span counts as success, so callers need not test for it.
    if (to <= from) return 1;
    w.caret = int16_t(from);
    return w.deleteChars(to - from);
}

}  // namespace

int qEqWriter::applyArraySize() {
    if (!dialog || !tree || !tree->current) return 0;
    const int rowsWanted = dialog->arrayRows();
    const int columnsWanted = dialog->arrayColumns();
    if (rowsWanted < 1 || rowsWanted > 99 || columnsWanted < 1 || columnsWanted > 99) return 0;
    qEqGroup* slot = tree->current;
    qEqGroup* array = slot->parent;
    if (!isArray(*this, array)) return 0;
    const int a = array->position;
    // An array's head holds alignment, rows and columns at a + 1, a + 2 and a + 3; its slots begin
    // at a + 4.
    const int r = charAtPos(a + 2);
    const int c = charAtPos(a + 3);
    if (r == rowsWanted && c == columnsWanted) return 0;
    qTape before;
    if (!takeSnapshot(before)) return 0;
    if (undoRecording) stepStructural = 1;
    auto layerByte = [](qEqWriter& w, int line, int pos, int byte) { return w.insertLayerByte(line, pos, byte); };

    std::vector<int> starts = slotStarts(*this, a);
    int index = -1;
    for (int i = 0; i < int(starts.size()); ++i)
        if (starts[i] == slot->position) index = i;
    const int offset = caret - slot->position;
    // Slots are stored row by row, so in an array 3 wide index 4 is row 1, column 1. Row and
    // column are remembered because the index changes with the width.
    const int caretRow = c > 0 && index >= 0 ? index / c : -1;
    const int caretColumn = c > 0 && index >= 0 ? index % c : -1;

    // Rows first.
    if (rowsWanted > r) {
        const int end = starts.empty() ? a + 4 : closingOf(*this, starts.back()) + 1;
        // New rows are made in the old width c; the column pass below then brings them to the new
        // one with the others.
        if (!insertEmptySlots(*this, end, (rowsWanted - r) * c, layerByte)) return abandonStep(&before);
    } else if (rowsWanted < r && int(starts.size()) > rowsWanted * c) {
        if (!deleteSpan(*this, starts[rowsWanted * c], closingOf(*this, starts.back()) + 1)) return abandonStep(&before);
    }
    if (!setTemplateByte(a + 2, rowsWanted)) return abandonStep(&before);

    // Then columns, row by row from the last, so that earlier places hold.
    if (columnsWanted != c) {
        // The row pass has moved or removed slots, so their places are read again.
        starts = slotStarts(*this, a);
        for (int row = rowsWanted - 1; row >= 0; --row) {
            const int first = row * c;
            // A row without all its c slots in the text is passed over, which keeps the index
            // below within the list.
            if (first + c - 1 >= int(starts.size())) continue;
            const int rowEnd = closingOf(*this, starts[first + c - 1]) + 1;
            if (columnsWanted > c) {
                if (!insertEmptySlots(*this, rowEnd, columnsWanted - c, layerByte)) return abandonStep(&before);
            } else if (!deleteSpan(*this, starts[first + columnsWanted], rowEnd)) {
                return abandonStep(&before);
            }
        }
    }
    if (!setTemplateByte(a + 3, columnsWanted)) return abandonStep(&before);

    starts = slotStarts(*this, a);
    int pos = starts.empty() ? a + 1 : starts.front() + 1;
    if (caretRow >= 0 && caretRow < rowsWanted && caretColumn < columnsWanted) {
        const int newIndex = caretRow * columnsWanted + caretColumn;
        // The caret returns to its cell at the same distance from the opening mark: row 1, column
        // 1 goes from index 3 to 4 when the width grows from 2 to 3. If that cell is gone, the
        // caret stays at the start of the first slot.
        if (newIndex < int(starts.size())) pos = starts[newIndex] + offset;
    }
    return rebuildAt(*this, pos, before);
}

int qEqWriter::applyArrayAlignment() {
    if (!dialog || !tree || !tree->current) return 0;
    qEqGroup* array = tree->current->parent;
    if (!isArray(*this, array)) return 0;
    const int value = std::clamp(dialog->arrayAlignment(), 0, 4) + 1;
    // The same alignment again is no edit and returns 0. Stored values run from 1 to 5, one above
    // the dialog's.
    if (charAtPos(array->position + 1) == value) return 0;
    return setTemplateByte(array->position + 1, value);
}

int qEqWriter::applyRowsAlignment() {
    if (!dialog || !tree || !tree->current) return 0;
    const int value = std::clamp(dialog->rowsAlignment(), 0, 4) + 1;
    // Slots and templates alternate up the tree, so each step climbs two levels. The innermost
    // Rows template with a different alignment is changed; one that already has the value is
    // passed over for the next outside it.
    for (qEqGroup* t = tree->current->parent; t; t = t->parent ? t->parent->parent : nullptr) {
        if (headIs(*this, t, kRowsHead) && charAtPos(t->position + 1) != value)
            return setTemplateByte(t->position + 1, value);
    }
    return 0;
}
