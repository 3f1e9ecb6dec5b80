// Fuzz target: an equation record from outside bytes (an equation object in
// a program or document file, a clipboard tape, an undo tape). Whatever the
// bytes, the light writer either refuses them or holds a record that passed
// its check; an accepted record is written back byte for byte, and its
// layout tree has one group per opening mark, each skipping to a closing
// mark and every position locating into a slot; and the full writer of
// the same record is valid and stays whole through a keystroke at the
// start of its first row and the deletion of that character. The record,
// taken by an equation object of a document, is laid out and painted on
// the screen at two zooms and on a printer's page.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "equations/display/qeqeditor.h"
#include "equations/display/qeqobject.h"
#include "equations/qeqcharkind.h"
#include "equations/qeqgrouplist.h"
#include "equations/qequationrecord.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"
#include "tests/fuzz/view_record_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    qTape record;
    record.writeBytes(data, uint32_t(size));
    qEqWriter w(record, nullptr);
    if (!w.holdsRecord()) return 0;
    if (!checkEquationText(w.layer(0), w.layer(1), w.textLength())) std::abort();

    qTape out;
    writeEquationRecord(out, w);
    if (out.position() > size || std::memcmp(out.buffer(), data, out.position()) != 0) std::abort();

    if (!w.rebuildTree(0) || !w.tree->root) std::abort();
    qEqGroupList& tree = *w.tree;
    const int n = w.textLength();
    int marks = 0;
    for (int p = 0; p < n; ++p) marks += w.kindAt(p) == EQK_OPEN;
    if (tree.size() != marks) std::abort();
    for (qEqGroup* g = tree.root; g; g = eqNextInTree(g, tree.root)) {
        if (w.kindAt(g->position) != EQK_OPEN) std::abort();
        g->skip(w);
        if (w.caret >= n || w.kindAt(w.caret) != EQK_CLOSE) std::abort();
    }
    for (int p = 0; p < n; ++p) {
        tree.locate(w, p);
        qEqGroup* slot = tree.current;
        if (!slot || (slot != tree.root && (eqIsHeadKind(w.kindAt(slot->position + 1)) || slot->position >= p)))
            std::abort();
    }

    qEqWriter full(record, nullptr, nullptr);
    if (!full.isValid()) std::abort();
    // Position 3 lies in the first row: the root's mark, its head, the row's mark.
    full.caret = 3;
    full.tree->locate(full, 3);
    if (full.insertVariable('x')) {
        full.caret = 3;
        if (!full.deleteChars(1)) std::abort();
    }
    const int length = full.textLength();
    if (full.lineLength(1) != length) std::abort();
    for (const qRunLen<int16_t>* r : {&full.offsetX, &full.offsetY, &full.fontNumber, &full.sizePercent, &full.layoutA,
                                      &full.layoutB})
        if (!r->coversExactly(length)) std::abort();
    for (const qRunLen<uint8_t>* r : {&full.style, &full.mode, &full.hats[0], &full.hats[1], &full.hats[2], &full.hats[3]})
        if (!r->coversExactly(length)) std::abort();

    viewfuzz::Doc& d = viewfuzz::doc();
    static qEqEditor* service = new qEqEditor();
    (void)service;
    qEquation eq(&d.info);
    eq.loadSettings(data, int(size), nullptr);
    viewfuzz::layOutAndPaint(eq);
    return 0;
}
