// Fuzz target: the equation clipboard's private block from outside bytes
// (another program may offer anything under the format's name). Whatever
// the bytes, the block is refused whole or pasted whole: an accepted block
// has exactly the size its parts give; pasted into the empty row of a new
// equation (the rows-into-an-empty-row case) and into a filled row, the
// writer holds a record that passes its check, its tree mirrors the text,
// Undo gives the bytes from before the paste and Redo those after it; a
// refused block changes nothing.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "equations/qeqcharkind.h"
#include "equations/qeqclipblock.h"
#include "equations/qeqgrouplist.h"
#include "equations/qequationrecord.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"

namespace {

std::vector<unsigned char> bytesOf(qEqWriter& w) {
    qTape out;
    writeEquationRecord(out, w);
    return std::vector<unsigned char>(out.buffer(), out.buffer() + out.position());
}

// The tree's groups, one per opening mark, each ending at a closing mark.
void checkTree(qEqWriter& w) {
    if (!w.tree || !w.tree->root) std::abort();
    const int n = w.textLength();
    int marks = 0;
    for (int p = 0; p < n; ++p) marks += w.kindAt(p) == EQK_OPEN;
    if (w.tree->size() != marks) std::abort();
    const int16_t keep = w.caret;
    for (qEqGroup* g = w.tree->root; g; g = eqNextInTree(g, w.tree->root)) {
        if (w.kindAt(g->position) != EQK_OPEN) std::abort();
        g->skip(w);
        if (w.caret >= n || w.kindAt(w.caret) != EQK_CLOSE) std::abort();
    }
    w.caret = keep;
}

void pasteInto(const uint8_t* data, size_t size, bool filled, bool accepted) {
    qTape none;
    qEqWriter w(none, nullptr, nullptr);
    if (!w.isValid()) std::abort();
    if (filled) {
        w.beginEditStep(0);
        w.insertVariable('p');
        w.insertVariable('q');
        w.endEditStep();
        w.caret = 4;
    }
    const std::vector<unsigned char> before = bytesOf(w);
    w.beginEditStep(0);
    const int pasted = w.pasteClipBlock(data, size, nullptr);
    w.endEditStep();
    if (pasted && !accepted) std::abort();
    const std::vector<unsigned char> after = bytesOf(w);
    if (!pasted) {
        if (after != before) std::abort();
        return;
    }
    if (!w.holdsRecord() || !checkEquationText(w.layer(0), w.layer(1), w.textLength())) std::abort();
    checkTree(w);
    if (w.undoStep() <= 0 || bytesOf(w) != before) std::abort();
    checkTree(w);
    if (w.redoStep() <= 0 || bytesOf(w) != after) std::abort();
    checkTree(w);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 100000) return 0;
    qEqClipBlock block;
    const bool accepted = eqReadClipBlock(data, size, block);
    if (accepted) {
        if (block.count < 1 || block.count > EQ_MAX_CLIP_POSITIONS) std::abort();
        if (4 + 2 * std::size_t(block.count) + block.runsSize != size) std::abort();
    }
    pasteInto(data, size, false, accepted);
    pasteInto(data, size, true, accepted);
    return 0;
}
