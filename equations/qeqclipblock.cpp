// The equation clipboard's private block without the clipboard: writing a
// fragment of the writer as a block, checking a block that came from
// outside, and pasting a checked block at the caret with its undo record.
// The display layer (display/qeqclipboard.cpp) moves the blocks through the
// system clipboard and adds the pictures.
//
// Block (integers little-endian): int32 N, the N kinds, the N characters,
// then the ten stored runs of the fragment in saved-range form (offsetX,
// offsetY, fontNumber, sizePercent as int16 values; style, mode, hats 1-4
// as bytes; each an int16 entry count and (value, byte length) pairs).
#include "equations/qeqclipblock.h"

#include <cstring>
#include <vector>

#include "docmodel/qdocinfo.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qfonttable.h"
#include "equations/qeqcharkind.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqtemplatecode.h"
#include "equations/qequationrecord.h"
#include "equations/qequndoop.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"

namespace {

int16_t int16At(const unsigned char* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }

}  // namespace

bool eqReadClipBlock(const unsigned char* data, std::size_t size, qEqClipBlock& out) {
    out = qEqClipBlock();
    if (!data || size < 4) return false;
    int32_t n = 0;
    std::memcpy(&n, data, 4);
    if (n < 1 || n > EQ_MAX_CLIP_POSITIONS || size < 4 + 2 * std::size_t(n)) return false;
    const unsigned char* kinds = data + 4;
    const unsigned char* chars = kinds + n;
    // A balanced stretch of one slot: characters and whole templates.
    if (!checkEquationSlotText(chars, kinds, n)) return false;
    const unsigned char* runs = chars + n;
    const std::size_t runsSize = size - 4 - 2 * std::size_t(n);
    std::size_t at = 0;
    for (int r = 0; r < EQ_CLIP_RUN_COUNT; ++r) {
        const std::size_t valueBytes = r < 4 ? 2 : 1;
        if (at + 2 > runsSize) return false;
        const int entries = int16At(runs + at);
        at += 2;
        if (entries < 1 || entries > n) return false;
        if (r == 2) out.fontEntriesAt = at;
        if (r == 2) out.fontEntries = entries;
        long sum = 0;
        for (int e = 0; e < entries; ++e) {
            if (at + valueBytes + 1 > runsSize) return false;
            const int length = runs[at + valueBytes];
            if (length < 1) return false;
            sum += length;
            at += valueBytes + 1;
        }
        if (sum != n) return false;
    }
    // Exactly the size its parts give.
    if (at != runsSize) return false;
    out.count = n;
    out.kinds = kinds;
    out.chars = chars;
    out.runs = runs;
    out.runsSize = runsSize;
    return true;
}

int qEqWriter::clipBlockSize(int from, int to) const {
    if (to <= from) return 0;
    return 4 + 2 * (to - from) + savedAttributeRangeSize(from, to);
}

int qEqWriter::writeClipBlock(qTape& tape, int from, int to) {
    if (from < 0 || to > textLength() || to <= from) return 0;
    const int32_t n = to - from;
    tape.writeRaw(n);
    tape.writeBytes(layer(1) + from, uint32_t(n));
    tape.writeBytes(layer(0) + from, uint32_t(n));
    saveAttributeRange(tape, from, to);
    return tape.failed() ? 0 : 1;
}

int qEqWriter::pasteClipBlock(const unsigned char* data, std::size_t size, const std::vector<std::string>* faces) {
    qEqClipBlock block;
    if (!eqReadClipBlock(data, size, block) || !tree || !tree->current) return 0;
    if (textLength() + block.count > EQ_MAX_CLIP_POSITIONS) return 0;

    // The fragment's font numbers name entries of its source document's
    // table: with the source's face names they are mapped onto this one's.
    std::vector<unsigned char> runs(block.runs, block.runs + block.runsSize);
    if (faces && document) {
        qFontTable& table = document->fontTable;
        std::size_t at = block.fontEntriesAt;
        for (int e = 0; e < block.fontEntries; ++e, at += 3) {
            const int16_t v = int16At(&runs[at]);
            if (v < 0 || std::size_t(v) >= faces->size()) continue;
            const std::string& face = (*faces)[std::size_t(v)];
            const int listIndex = g_fontComboBox.selectString(face);
            int entry = listIndex >= 0 ? table.findByFontIndex(listIndex) : -1;
            if (entry < 0 && listIndex >= 0) entry = table.findOrAdd(g_fontComboBox.at(listIndex), listIndex);
            if (entry < 0) continue;
            runs[at] = static_cast<unsigned char>(entry & 0xFF);
            runs[at + 1] = static_cast<unsigned char>((entry >> 8) & 0xFF);
        }
    }

    qTape before;
    if (!takeSnapshot(before)) return 0;
    if (undoRecording) stepStructural = 1;

    // A whole Rows template pasted into an empty row of a Rows template
    // gives its rows to that template, in front of the empty row.
    int n = block.count;
    const unsigned char* kinds = block.kinds;
    const unsigned char* chars = block.chars;
    const int c = caret;
    qEqGroup* slot = tree->current;
    const int rowsHead = static_cast<int>(EQK_HEAD_FIRST) + static_cast<int>(EQT_ROWS);
    const bool trimmed = n >= 5 && kinds[0] == EQK_OPEN && kinds[1] == rowsHead && c > 0 && c < textLength() &&
                         kindAt(c - 1) == EQK_OPEN && kindAt(c) == EQK_CLOSE && slot->parent &&
                         kindAt(slot->parent->position + 1) == rowsHead;
    if (trimmed) {
        n -= 3;
        kinds += 2;
        chars += 2;
        caret = int16_t(c - 1);
    }
    const int at = caret;
    if (!insertChars(1, at, reinterpret_cast<const char*>(kinds), n)) return abandonStep(&before);
    if (!insertChars(0, at, reinterpret_cast<const char*>(chars), n)) return abandonStep(&before);
    {
        qTape snapshot(runs.data(), uint32_t(runs.size()));
        if (!insertSavedAttributeRange(snapshot, at, trimmed)) return abandonStep(&before);
    }
    if (!layoutA.insert(at, 0, n) || !layoutB.insert(at, 0, n)) return abandonStep(&before);
    if (undoRecording) {
        std::vector<char> record(3 + runs.size());
        record[0] = char(n & 0xFF);
        record[1] = char((n >> 8) & 0xFF);
        record[2] = char(trimmed ? 1 : 0);
        std::memcpy(record.data() + 3, runs.data(), runs.size());
        if (!recordCustomOp(EU_PASTE, 0, at, record.data(), int(record.size()))) return abandonStep(&before);
    }
    if (at > 0 && kindAt(at - 1) == EQK_OPEN && !copyAttributesFromNext(at - 1)) return abandonStep(&before);
    // The empty row keeps the caret; else the caret goes after the text.
    const int caretAfter = trimmed ? at + n + 1 : at + n;
    if (!rebuildTree(caretAfter)) return abandonStep(&before);
    caret = int16_t(caretAfter);
    relayoutNeeded = 1;
    return 1;
}
