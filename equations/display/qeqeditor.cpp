// The equation service: registry, size-table caches and font caches.
#include "equations/display/qeqeditor.h"

#include <algorithm>
#include <new>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdocinfo.h"
#include "equations/display/qeqtemplates.h"
#include "equations/qeqeditorenv.h"
#include "equations/qequationrecord.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"
#include "platform/qt/qfontserver.h"
#include "platform/qt/zdisplay.h"

namespace {
qEqEditor* g_current = nullptr;

// Pixel sizes beyond this come only from damaged or absurd stored sizes;
// a font that large would allocate without bound.
constexpr int kMaxFontPixels = 16384;

int getSizes(const qEqSizeTables* cached, qEqSizeTables& sizes) {
    if (!cached || cached->key != sizes.key) return 0;
    sizes = *cached;
    return 1;
}

void putSizes(qEqSizeTables* cached, const qEqSizeTables& sizes) {
    if (cached && cached->key != sizes.key) *cached = sizes;
}

// A writer's own window display: measures at the screen's resolution and
// holds the ink bitmaps' kind of display.
zDisplay* makeOwnWindowDisplay() { return new (std::nothrow) zWinDisplay(nullptr); }
void releaseOwnWindowDisplay(zDisplay* display) {
    if (display) display->selectFont(nullptr);
    delete display;
}

zFont* fontFrom(qFontServer& cache, int faceIndex, int size, uint8_t style) {
    return cache.getFont(faceIndex, std::clamp(size, -kMaxFontPixels, kMaxFontPixels), style, 0);
}
}  // namespace

qEqEditor::qEqEditor()
    : templates_(new (std::nothrow) qEqTemplates),
      screenSizes_(new (std::nothrow) qEqSizeTables),
      printerSizes_(new (std::nothrow) qEqSizeTables),
      screenFonts_(new qFontServer),
      printerFonts_(new qFontServer) {
    refreshFonts();
    qEqEditorEnv& env = eqEditorEnv();
    if (!env.makeWindowDisplay) {
        env.makeWindowDisplay = makeOwnWindowDisplay;
        env.releaseWindowDisplay = releaseOwnWindowDisplay;
    }
    env.rebuildSymbolMetrics = [](qEqWriter& w) { w.buildSymbolMetrics(); };
    g_current = this;
}

qEqEditor::~qEqEditor() {
    if (g_current == this) g_current = nullptr;
}

qEqEditor* qEqEditor::current() { return g_current; }

int qEqEditor::isReady() const { return templates_ && templates_->hasTable() ? 1 : 0; }

int qEqEditor::getScreenSizes(qEqSizeTables& sizes) const { return getSizes(screenSizes_.get(), sizes); }
int qEqEditor::getPrinterSizes(qEqSizeTables& sizes) const { return getSizes(printerSizes_.get(), sizes); }
void qEqEditor::putScreenSizes(const qEqSizeTables& sizes) { putSizes(screenSizes_.get(), sizes); }
void qEqEditor::putPrinterSizes(const qEqSizeTables& sizes) { putSizes(printerSizes_.get(), sizes); }

int qEqEditor::findBuiltSizes(bool printer, qEqSizeTables& sizes) const {
    const BuiltSizes& b = printer ? builtPrinter_ : builtScreen_;
    if (sizes.key == 0) return 0;
    for (int i = 0; i < b.count; ++i)
        if (b.tables[i].key == sizes.key) {
            sizes = b.tables[i];
            return 1;
        }
    return 0;
}

void qEqEditor::keepBuiltSizes(bool printer, const qEqSizeTables& sizes) {
    BuiltSizes& b = printer ? builtPrinter_ : builtScreen_;
    if (sizes.key == 0) return;
    for (int i = 0; i < b.count; ++i)
        if (b.tables[i].key == sizes.key) {
            b.tables[i] = sizes;
            return;
        }
    b.tables[b.next] = sizes;
    b.next = (b.next + 1) % kBuiltSizes;
    if (b.count < kBuiltSizes) ++b.count;
}

zFont* qEqEditor::screenFont(int faceIndex, int size, uint8_t style) {
    return fontFrom(*screenFonts_, faceIndex, size, style);
}
zFont* qEqEditor::printerFont(int faceIndex, int size, uint8_t style) {
    return fontFrom(*printerFonts_, faceIndex, size, style);
}

void qEqEditor::refreshFonts() {
    // Tables measured on the fonts of before.
    builtScreen_ = BuiltSizes();
    builtPrinter_ = BuiltSizes();
    screenFonts_->bindFaceCombo(&applicationFaceList());
    printerFonts_->bindFaceCombo(&applicationFaceList());
}

// ---------------------------------------------------------------- start-up

namespace {
std::unique_ptr<qEqEditor>& startedService() {
    static std::unique_ptr<qEqEditor> service;
    return service;
}
}  // namespace

int eqStartService() {
    std::unique_ptr<qEqEditor>& service = startedService();
    service.reset();
    service.reset(new (std::nothrow) qEqEditor);
    if (!service) return EQ_SERVICE_MISSING;
    service->refreshFonts();
    return service->isReady() ? 0 : EQ_SERVICE_MISSING;
}

void eqStopService() { startedService().reset(); }

// ---------------------------------------------------------------- jobs

namespace {
// A writer for one job, from global memory; null when none can be had.
std::unique_ptr<qEqWriter> fullWriter(const qTape& record, qEqTemplates* templates, qDocInfo* doc) {
    return std::unique_ptr<qEqWriter>(new (std::nothrow) qEqWriter(record, templates, doc));
}

// Replaces the tape's record by the writer's, from the tape's start; the
// old bytes stay when the new record cannot be written whole, and a tape
// that only views someone else's bytes is left alone.
void rewriteRecord(qTape& record, qEqWriter& w) {
    if (!record.ownsBuffer()) return;
    qTape rewritten;
    writeEquationRecord(rewritten, w);
    if (!rewritten.good()) return;
    record.reset(0);
    record.writeBytes(rewritten.buffer(), rewritten.position());
}
}  // namespace

void qEqEditor::markFonts(const qTape& record, qDocInfo* doc) {
    if (!isReady() || !doc) return;
    std::unique_ptr<qEqWriter> w(new (std::nothrow) qEqWriter(record, doc));
    // A damaged record would mark entries it does not use.
    if (w && w->holdsRecord()) w->markFonts();
}

void qEqEditor::remapFonts(qTape& record, qDocInfo* doc, const qFontTable& newTable, const qFontTable& oldTable) {
    if (!isReady()) return;
    std::unique_ptr<qEqWriter> w(new (std::nothrow) qEqWriter(record, doc));
    // Writing back a record that was not read whole would lose the rest.
    if (!w || !w->holdsRecord()) return;
    w->remapFontRun(newTable, oldTable);
    rewriteRecord(record, *w);
}

int qEqEditor::layoutInDisplay(qTape& record, qDocInfo* doc, qEqDocExtents& out) {
    if (!isReady() || !doc) return 0;
    std::unique_ptr<qEqWriter> w = fullWriter(record, templates(), doc);
    if (!w || !w->isValid()) return 0;
    // A document that has selected no font yet has no size to give.
    if (doc->lastFontPoints >= 1) {
        const int16_t before = w->baseSize;
        w->docBaseSize = int16_t(std::min<int32_t>(doc->lastFontPoints, 32767));
        if (w->inheritBaseSize) w->baseSize = w->docBaseSize;
        if (w->baseSize != before) rewriteRecord(record, *w);
    }
    w->layoutForDocument(out.screenWidth, out.screenHeight, out.screenBaseline, out.printerWidth,
                         out.printerHeight, out.printerBaseline, out.docSize, out.inherit);
    return 1;
}

qEqDialogRunner& runnerSlot() {
    static qEqDialogRunner runner;
    return runner;
}

void qEqEditor::setDialogRunner(qEqDialogRunner runner) { runnerSlot() = std::move(runner); }
const qEqDialogRunner& qEqEditor::dialogRunner() { return runnerSlot(); }

int qEqEditor::edit(zWindow* parent, qTape& record, qDocInfo* doc, qEqDocExtents& out, int& docSize) {
    const qEqDialogRunner& run = runnerSlot();
    if (!run || !isReady() || !doc) return 0;
    std::unique_ptr<qEqWriter> w = fullWriter(record, templates(), doc);
    if (!w || !w->isValid()) return 0;
    if (docSize > 0) {
        w->docBaseSize = int16_t(std::min(docSize, 32767));
        if (w->inheritBaseSize) w->baseSize = w->docBaseSize;
    }
    if (run(parent, *w) != 1) return 0;
    // A tape that only views someone else's bytes cannot take the result.
    if (!record.ownsBuffer()) return 0;
    qTape rewritten;
    writeEquationRecord(rewritten, *w);
    if (!rewritten.good()) return 0;
    qTape old;
    old.writeBytes(record.buffer(), record.position());
    if (old.failed()) return 0;
    record.reset(0);
    record.writeBytes(rewritten.buffer(), rewritten.position());
    // Laid out from the record as written, by a writer of its own: the
    // dialog's writer holds its caret, selection and zoom. A record that
    // cannot be laid out would take the equation from the document: the
    // old one stays.
    w.reset();
    if (!record.good() || !layoutInDisplay(record, doc, out)) {
        record.reset(0);
        record.writeBytes(old.buffer(), old.position());
        out = qEqDocExtents();
        return 0;
    }
    docSize = out.docSize;
    return 1;
}

int qEqEditor::measure(const qTape& record, qDocInfo* doc, int& width, int& height, int& baseline) {
    if (!isReady() || !doc) return 0;
    std::unique_ptr<qEqWriter> w = fullWriter(record, templates(), doc);
    if (!w || !w->isValid()) return 0;
    w->measureOnScreen(width, height, baseline);
    return 1;
}

void qEqEditor::paint(const qTape& record, qDocInfo* doc, int x, int y) {
    if (!isReady() || !doc) return;
    std::unique_ptr<qEqWriter> w = fullWriter(record, templates(), doc);
    if (w && w->isValid()) w->paintCentred(x, y);
}

void qEqEditor::paintOn(const qTape& record, qDocInfo* doc, zDisplay* display, int x, int y) {
    if (!isReady() || !doc || !display) return;
    std::unique_ptr<qEqWriter> w = fullWriter(record, templates(), doc);
    if (w && w->isValid()) w->paintAt(display, x, y);
}
