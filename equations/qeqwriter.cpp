// The equation writer's model: both forms of construction, validity, fonts
// and the undo questions (see qeqwriter.h).
#include "equations/qeqwriter.h"

#include <algorithm>
#include <new>

#include "docmodel/qdocinfo.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qfonttable.h"
#include "equations/qeqeditorenv.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqtemplatecode.h"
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

namespace {

// The document font-table entry of an options face: the entry holding the
// face's application font-list index, else the entry found or added by
// its name; fallback when the face is not installed, has no name (an unset
// option must not pick the list's first face) or the table is full.
int16_t optionFontEntry(qDocInfo* doc, const std::string& face, int16_t fallback) {
    if (face.empty() || !doc) return fallback;
    const int f = g_fontComboBox.selectString(face);
    if (f < 0) return fallback;
    int entry = doc->fontTable.findByFontIndex(f);
    if (entry < 0) entry = doc->fontTable.findOrAdd(g_fontComboBox.at(f), f);
    return entry < 0 ? fallback : int16_t(entry);
}

}  // namespace

qEqWriter::qEqWriter(const qTape& record, qEqTemplates* registry, qDocInfo* doc)
    : qTextStream(false, false), templates(registry), document(doc) {
    // Nothing of the building is an edit: neither the line store nor the
    // writer's own records log it.
    suspendRecording();
    undoRecording = 0;
    qEqEditorEnv& env = eqEditorEnv();
    if (env.makeWindowDisplay) ownDisplay = env.makeWindowDisplay();
    std::copy(EQ_SPACING_PARAMETERS, EQ_SPACING_PARAMETERS + (EQ_SPACING_COUNT - 2), spacing + 2);
    zoom = 2;
    eqFlags = 3;
    autoSpacing = 1;
    inheritBaseSize = 1;

    const qEqEditorOptions& o = env.options;
    standardFont = optionFontEntry(doc, o.standardFace, 0);
    greekFont = optionFontEntry(doc, o.greekFace, 2);
    lineSpacing = int16_t(o.lineSpacing >= 0 ? o.lineSpacing : 20);
    maxNameLength = uint8_t(o.maxNameLength >= 0 ? o.maxNameLength : 5);
    baseSize = int16_t(o.baseSize >= 1 ? o.baseSize : 12);
    docBaseSize = baseSize;
    if (o.flags >= 0) {
        eqFlags = uint8_t(o.flags);
        autoSpacing = eqFlags & 1;
        inheritBaseSize = (eqFlags >> 1) & 1;
    }
    posRing.init(10);
    posRing.highestIndex = 30;

    if (record.position() != 0) {
        qTape reader(record.buffer(), record.position());
        readEquationRecord(reader, *this);
        const int n = textLength();
        layoutA.insert(0, 0, n);
        layoutB.insert(0, 0, n);
        // The parse scans with the caret; it starts at the beginning.
        rebuildTree(0);
        caret = 0;
    } else {
        void* mem = qAlloc(sizeof(qEqGroupList));
        if (mem) {
            tree = new (mem) qEqGroupList();
            tree->ok = 1;
            if (!insertTemplate(EQT_ROWS, 1, 1, 0, nullptr)) tree->destroy();
        }
    }
    undoRecording = 1;
    resumeRecording();
}

qEqWriter::~qEqWriter() {
    if (ownDisplay && eqEditorEnv().releaseWindowDisplay) eqEditorEnv().releaseWindowDisplay(ownDisplay);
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
