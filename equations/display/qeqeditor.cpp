// The equation service: registry, size-table caches and font caches.
#include "equations/display/qeqeditor.h"

#include <algorithm>
#include <new>

#include "docmodel/fonts/qdocfonts.h"
#include "equations/display/qeqtemplates.h"
#include "equations/qeqeditorenv.h"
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

zFont* qEqEditor::screenFont(int faceIndex, int size, uint8_t style) {
    return fontFrom(*screenFonts_, faceIndex, size, style);
}
zFont* qEqEditor::printerFont(int faceIndex, int size, uint8_t style) {
    return fontFrom(*printerFonts_, faceIndex, size, style);
}

void qEqEditor::refreshFonts() {
    screenFonts_->bindFaceCombo(&applicationFaceList());
    printerFonts_->bindFaceCombo(&applicationFaceList());
}
