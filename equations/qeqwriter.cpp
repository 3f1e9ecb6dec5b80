// The equation writer's model: the light form, validity, fonts and the undo
// questions (see qeqwriter.h).
#include "equations/qeqwriter.h"

#include <new>

#include "docmodel/qdocinfo.h"
#include "docmodel/qfonttable.h"
#include "equations/qeqgrouplist.h"
#include "foundation/qmemory.h"
#include "foundation/qstream.h"

qEqWriter::qEqWriter(const qTape& record, qDocInfo* doc) : qTextStream(false, false), document(doc) {
    posRing.init(10);
    posRing.highestIndex = 30;
    if (record.position() != 0) {
        // The record is the tape's written bytes, read from their start.
        qTape reader(record.buffer(), record.position());
        // Reading builds the text; it is nothing to undo.
        suspendRecording();
        readEquationRecord(reader, *this);
        resumeRecording();
    }
}

qEqWriter::~qEqWriter() {
    if (tree) {
        tree->~qEqGroupList();
        qFree(tree);
    }
}

int qEqWriter::rebuildTree(int caretPos) {
    if (!tree) {
        void* mem = qAlloc(sizeof(qEqGroupList));
        if (!mem) return 0;
        tree = new (mem) qEqGroupList();
    }
    return tree->build(*this, caretPos);
}

bool qEqWriter::holdsRecord() {
    if (recordStatus != EQR_OK || lineCount() != 2 || lineLength(0) != lineLength(1)) return false;
    if (!offsetX.hasBuffer() || !offsetY.hasBuffer() || !sizePercent.hasBuffer() || !fontNumber.hasBuffer() ||
        !style.hasBuffer() || !mode.hasBuffer())
        return false;
    for (const auto& h : hats)
        if (!h.hasBuffer()) return false;
    return true;
}

bool qEqWriter::isValid() {
    return holdsRecord() && layoutA.hasBuffer() && layoutB.hasBuffer() && tree && tree->root;
}

int16_t qEqWriter::standardFontFace() const {
    return document ? document->fontTable.item(standardFont < 0 ? 0 : standardFont).listIndex : int16_t(-1);
}

int16_t qEqWriter::greekFontFace() const {
    return document ? document->fontTable.item(greekFont < 0 ? 0 : greekFont).listIndex : int16_t(-1);
}

void qEqWriter::markFonts() {
    if (!document) return;
    qFontTable& table = document->fontTable;
    // An entry past the table names no font of the document: nothing to mark.
    auto mark = [&table](int entry) {
        if (table.items && entry >= 0 && entry < table.count) table.items[entry].used = 1;
    };
    mark(standardFont < 0 ? 0 : standardFont);
    mark(greekFont < 0 ? 0 : greekFont);
    for (int i = 0; i < fontNumber.count; ++i)
        if (fontNumber.entries[i].value >= 0) mark(fontNumber.entries[i].value);
}

void qEqWriter::remapFontRun(const qFontTable& newTable, const qFontTable& oldTable) {
    for (int i = 0; i < fontNumber.count; ++i) {
        const int v = fontNumber.entries[i].value;
        if (v < 0) continue;
        const int face = oldTable.item(v).listIndex;
        if (newTable.item(v).listIndex != face) fontNumber.entries[i].value = int16_t(newTable.findByFontIndex(face));
    }
}

int qEqWriter::canUndo() {
    if (stepStart >= 0) return 1;
    return posRing.canStepBack() && ops && ops->canUndo() ? 1 : 0;
}

int qEqWriter::canRedo() { return posRing.canStepForward() && ops && ops->canRedo() ? 1 : 0; }
