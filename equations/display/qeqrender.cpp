// Rendering a whole equation into a display: the layout and paint passes
// on the writer's displays, the pane's scroll units, and the entry points
// of the equation service - both extents a document keeps (screen and
// printer), the extents on the document's screen, painting centred in a
// picture's window extent and painting at a point on any display.
//
// Every entry point sets the displays, the resolution and zoom 1, resets
// the record of the font selected last and builds the big-symbol metrics
// before its layout pass, so that no font or ink value of another device
// is reused.
#include <algorithm>
#include <cmath>

#include "docmodel/qdocinfo.h"
#include "equations/qeqcharkind.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqwriter.h"
#include "platform/qt/zdisplay.h"

namespace {

const zColor kFrameGrey = zRGB(192, 192, 192);

bool printsOn(const zDisplay* d) {
    const zDisplayKind k = d->kind();
    return k == zDisplayKind::Printer || k == zDisplayKind::Pdf || k == zDisplayKind::Measure;
}

// The margin of 0.05 mm around an equation in a document, in pixels.
int marginOf(double pixelsPerMm) { return int(std::floor(0.05 * pixelsPerMm)); }

}  // namespace

void qEqWriter::layout() {
    if (!tree || !tree->root || !measureDisplay) return;
    const int keep = caret;
    selectedFontNumber = selectedFontSize = -1;
    tree->layout(*this, spacing[0], spacing[1]);
    caret = int16_t(keep);
    relayoutNeeded = 0;
}

void qEqWriter::paint() {
    if (!tree || !tree->root || !paintDisplay || !measureDisplay) return;
    const int keep = caret;
    tree->paint(*this);
    caret = int16_t(keep);
    if (paintDisplay->kind() != zDisplayKind::Window || !tree->current) return;
    // No frame while the whole equation is selected.
    if (selAnchor != selEnd && selAnchor == 0) return;
    int32_t l = 0, t = 0, r = 0, b = 0;
    slotFrameBox(tree->current, l, t, r, b);
    inflateRect(l, t, r, b);
    paintDisplay->setPen(zPen{zPenStyle::Solid, 1, kFrameGrey});
    paintDisplay->pushBrush(zBrush{true, kFrameGrey, 0});
    paintDisplay->rectangle(zRect{l, t, r, b});
    paintDisplay->popBrush();
}

bool qEqWriter::paintedBox(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
    left = top = right = bottom = 0;
    if (!tree || !tree->root) return false;
    qEqGroup* root = tree->root;
    left = root->left;
    top = root->top;
    right = root->right;
    bottom = root->bottom;
    for (qEqGroup* g = root; g; g = eqNextInTree(g, root)) {
        if (!g->nudged) continue;
        left = std::min(left, g->nudgedLeft);
        top = std::min(top, g->nudgedTop);
        right = std::max(right, g->nudgedRight);
        bottom = std::max(bottom, g->nudgedBottom);
    }
    return true;
}

void qEqWriter::slotFrameBox(const qEqGroup* g, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    left = g->left;
    top = g->top;
    right = g->right;
    bottom = g->bottom;
    if (!g->nudged) return;
    // The group's own characters: nested groups (slots of templates, each
    // between its marks) keep boxes of their own.
    const int n = textLength();
    int depth = 0;
    bool any = false;
    int minDx = 0, maxDx = 0, minDy = 0, maxDy = 0;
    for (int p = g->position + 1; p < n; ++p) {
        const unsigned k = kindAt(p);
        if (k == EQK_OPEN) {
            ++depth;
            continue;
        }
        if (k == EQK_CLOSE) {
            if (depth == 0) break;
            --depth;
            continue;
        }
        if (depth || k < EQK_OPERATOR) continue;
        // A positive vertical offset moves up.
        const int dx = nudgePixelsX(offsetX.valueAt(p)), dy = -nudgePixelsY(offsetY.valueAt(p));
        minDx = any ? std::min(minDx, dx) : dx;
        maxDx = any ? std::max(maxDx, dx) : dx;
        minDy = any ? std::min(minDy, dy) : dy;
        maxDy = any ? std::max(maxDy, dy) : dy;
        any = true;
    }
    if (!any) return;
    left += minDx;
    right += maxDx;
    top += minDy;
    bottom += maxDy;
}

// At least 1: a 1-point base in a reduced view rounds the unit to 0.
int qEqWriter::scrollUnit() const { return std::max(1, unscaledSize(100)); }

// From 0, or from the painted edge when something nudged reaches before it.
int qEqWriter::heightInUnits() const {
    int32_t l, t, r, b;
    return (paintedBox(l, t, r, b) ? b - std::min(0, t) : 0) / scrollUnit() + 1;
}

int qEqWriter::widthInUnits() const {
    int32_t l, t, r, b;
    return (paintedBox(l, t, r, b) ? r - std::min(0, l) : 0) / scrollUnit() + 1;
}

namespace {

// How far the painted box must move right and down so that nothing of it
// lies before the origin (x, y).
void leadOf(const qEqWriter& w, int x, int y, int& leadX, int& leadY) {
    int32_t l, t, r, b;
    w.paintedBox(l, t, r, b);
    leadX = std::max(0, x - l);
    leadY = std::max(0, y - t);
}

}  // namespace

void qEqWriter::measureInDisplay(zDisplay* display, int& width, int& height, int& baseline) {
    width = height = baseline = 0;
    if (!display) return;
    measureDisplay = paintDisplay = display;
    spacing[0] = marginOf(xPixelsPerMm);
    spacing[1] = marginOf(yPixelsPerMm);
    zoom = 1;
    selectedFontNumber = selectedFontSize = -1;
    const zFont* before = display->selectFont(nullptr);
    buildSymbolMetrics();
    layout();
    display->selectFont(before);
    int32_t l, t, r, b;
    if (!paintedBox(l, t, r, b)) return;
    // A row or characters nudged left or up reach before the margin: the
    // size is taken from the painted edges, and paintAt places them there.
    int leadX = 0, leadY = 0;
    leadOf(*this, spacing[0], spacing[1], leadX, leadY);
    // A document object never has a negative size, whatever the nudges
    // did to the boxes; the baseline stays within the height.
    width = std::max(0, spacing[0] + r + leadX);
    height = std::max(0, spacing[1] + b + leadY);
    baseline = std::clamp(tree->root->baseline + leadY, 0, height);
}

void qEqWriter::layoutForDocument(int& screenW, int& screenH, int& screenBase, int& printerW, int& printerH,
                                  int& printerBase, int& docSize, int& inherit) {
    screenW = screenH = screenBase = printerW = printerH = printerBase = 0;
    if (document) {
        xPixelsPerMm = document->xScale;
        yPixelsPerMm = document->yScale;
        measureInDisplay(ownDisplay ? ownDisplay : document->screenDisplay, screenW, screenH, screenBase);
        if (zDisplay* printer = document->printerDisplay) {
            xPixelsPerMm = printer->logPixelsX() * 0.03937007874015748;
            yPixelsPerMm = printer->logPixelsY() * 0.03937007874015748;
            measureInDisplay(printer, printerW, printerH, printerBase);
        }
    }
    docSize = docBaseSize;
    inherit = inheritBaseSize;
}

void qEqWriter::measureOnScreen(int& width, int& height, int& baseline) {
    width = height = baseline = 0;
    zDisplay* screen = ownDisplay ? ownDisplay : (document ? document->screenDisplay : nullptr);
    if (!document || !screen) return;
    measureDisplay = screen;
    paintDisplay = document->currentDisplay ? document->currentDisplay : screen;
    xPixelsPerMm = document->xScale;
    yPixelsPerMm = document->yScale;
    spacing[0] = spacing[1] = 0;
    zoom = 1;
    const zFont* measureBefore = measureDisplay->selectFont(nullptr);
    const zFont* paintBefore = paintDisplay != measureDisplay ? paintDisplay->selectFont(nullptr) : nullptr;
    selectedFontNumber = selectedFontSize = -1;
    buildSymbolMetrics();
    layout();
    int32_t l, t, r, b;
    if (paintedBox(l, t, r, b)) {
        width = r - l;
        height = b - t;
        baseline = tree->root->baseline - t;
    }
    if (paintDisplay != measureDisplay) paintDisplay->selectFont(paintBefore);
    measureDisplay->selectFont(measureBefore);
}

void qEqWriter::paintCentred(int x, int y) {
    zDisplay* screen = ownDisplay ? ownDisplay : (document ? document->screenDisplay : nullptr);
    if (!document || !screen || !document->currentDisplay) return;
    measureDisplay = screen;
    paintDisplay = document->currentDisplay;
    xPixelsPerMm = document->xScale;
    yPixelsPerMm = document->yScale;
    spacing[0] = x;
    spacing[1] = y;
    zoom = 1;
    const zFont* measureBefore = measureDisplay->selectFont(nullptr);
    const zFont* paintBefore = paintDisplay != measureDisplay ? paintDisplay->selectFont(nullptr) : nullptr;
    selectedFontNumber = selectedFontSize = -1;
    buildSymbolMetrics();
    layout();
    if (tree && tree->root) {
        // Centred in the picture's window extent whatever the origin was,
        // nudged characters included.
        const zSize ext = paintDisplay->windowExt();
        int32_t l, t, r, b;
        paintedBox(l, t, r, b);
        tree->root->moveBy((ext.cx + l - r) / 2 - l, (ext.cy + t - b) / 2 - t);
        const zBackMode mode = paintDisplay->backMode();
        paintDisplay->setBackMode(zBackMode::Transparent);
        selectedFontNumber = selectedFontSize = -1;
        paintDisplay->acquire();
        paint();
        paintDisplay->release();
        paintDisplay->setBackMode(mode);
    }
    if (paintDisplay != measureDisplay) paintDisplay->selectFont(paintBefore);
    measureDisplay->selectFont(measureBefore);
}

void qEqWriter::paintAt(zDisplay* display, int x, int y) {
    if (!display) return;
    measureDisplay = paintDisplay = display;
    // No space or tab marks outside the dialog's pane.
    dialog = nullptr;
    if (printsOn(display) || !document) {
        xPixelsPerMm = display->logPixelsX() * 0.03937007874015748;
        yPixelsPerMm = display->logPixelsY() * 0.03937007874015748;
    } else {
        xPixelsPerMm = document->xScale;
        yPixelsPerMm = document->yScale;
    }
    spacing[0] = x + marginOf(xPixelsPerMm);
    spacing[1] = y + marginOf(yPixelsPerMm);
    zoom = 1;
    const zBackMode mode = display->backMode();
    display->setBackMode(zBackMode::Transparent);
    selectedFontNumber = selectedFontSize = -1;
    const zFont* before = display->selectFont(nullptr);
    display->acquire();
    buildSymbolMetrics();
    layout();
    if (tree && tree->root) {
        // From the painted left and top edges, as measureInDisplay sized it.
        int leadX = 0, leadY = 0;
        leadOf(*this, spacing[0], spacing[1], leadX, leadY);
        if (leadX || leadY) tree->root->moveBy(leadX, leadY);
    }
    paint();
    display->release();
    display->selectFont(before);
    display->setBackMode(mode);
}
