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
//
// A document's equation is laid out once, on the document's 600-dpi
// measuring device, and the screen shows that layout scaled to its own
// pixels: laid out again in the screen's whole pixels, each gap and
// advance rounded on its own, a long row came out a per cent or two wider
// than on paper, so that it ran past the page on the screen only and
// nudged rows stood elsewhere. The screen's extents are the paper's scaled
// and rounded up, and its drawing is the paper's drawing through a scaling
// mapping, rounded to pixels only where the glyphs and lines are drawn.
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

// A length of the paper's pixels in the screen's: rounded up (a size the
// drawing must fit in; a hair over a whole pixel, the error of the
// scale's binary digits, counts as that pixel) and to the nearest (a
// place).
int scaledUp(int pixels, double scale) {
    const double v = std::ceil(double(pixels) * scale - 1e-6);
    return v > 1e9 ? 1000000000 : std::max(0, int(v));
}
int scaledNearest(int pixels, double scale) {
    const double v = std::floor(double(pixels) * scale + 0.5);
    return v > 1e9 ? 1000000000 : v < -1e9 ? -1000000000 : int(v);
}

// The mapping a display draws through, kept and restored around drawing
// the paper's layout on it.
struct SavedMapping {
    zDisplay& display;
    zPoint windowOrg, viewportOrg;
    zSize windowExt, viewportExt;
    bool clipped;
    zRect clip;
    explicit SavedMapping(zDisplay& d)
        : display(d),
          windowOrg(d.windowOrg()),
          viewportOrg(d.viewportOrg()),
          windowExt(d.windowExt()),
          viewportExt(d.viewportExt()),
          clipped(d.hasClip()),
          clip(d.clipBox()) {}
    ~SavedMapping() {
        display.setWindowOrg(windowOrg.x, windowOrg.y);
        display.setViewportOrg(viewportOrg.x, viewportOrg.y);
        display.setWindowExt(windowExt.cx, windowExt.cy);
        display.setViewportExt(viewportExt.cx, viewportExt.cy);
        if (clipped) display.setClip(clip);
    }
};

// The scale of a mapping's extents as a fraction of this many units.
constexpr int kScaleUnits = 1 << 20;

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
        if (zDisplay* printer = document->printerDisplay; printer && document->xScale > 0 && document->yScale > 0) {
            // The screen shows the paper's layout (paintAt): its extents
            // are the paper's at the screen's pixels per millimetre, the
            // sizes rounded up so that the drawing fits in them.
            xPixelsPerMm = printer->logPixelsX() * 0.03937007874015748;
            yPixelsPerMm = printer->logPixelsY() * 0.03937007874015748;
            measureInDisplay(printer, printerW, printerH, printerBase);
            const double sx = document->xScale / xPixelsPerMm, sy = document->yScale / yPixelsPerMm;
            screenW = scaledUp(printerW, sx);
            screenH = scaledUp(printerH, sy);
            screenBase = std::clamp(scaledNearest(printerBase, sy), 0, screenH);
        } else {
            xPixelsPerMm = document->xScale;
            yPixelsPerMm = document->yScale;
            measureInDisplay(ownDisplay ? ownDisplay : document->screenDisplay, screenW, screenH, screenBase);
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

bool qEqWriter::paintAsPrinted(zDisplay* display, int x, int y) {
    zDisplay* printer = document ? document->printerDisplay : nullptr;
    if (!printer || printer == display || !(document->xScale > 0) || !(document->yScale > 0)) return false;
    const double printerX = printer->logPixelsX() * 0.03937007874015748;
    const double printerY = printer->logPixelsY() * 0.03937007874015748;
    if (!(printerX > 0) || !(printerY > 0)) return false;
    // The display's own mapping (a pane's is plain pixels) carries on
    // after the paper's pixels are scaled to the screen's: (x, y) is where
    // the paper's top-left corner falls.
    const zSize wExt = display->windowExt(), vExt = display->viewportExt();
    const double kx = double(vExt.cx) / wExt.cx, ky = double(vExt.cy) / wExt.cy;
    const double sx = kx * document->xScale / printerX, sy = ky * document->yScale / printerY;
    const double unitsX = std::floor(sx * kScaleUnits + 0.5), unitsY = std::floor(sy * kScaleUnits + 0.5);
    if (!(unitsX >= 1 && unitsX < 2e9 && unitsY >= 1 && unitsY < 2e9)) return false;
    const zPoint wOrg = display->windowOrg(), vOrg = display->viewportOrg();
    const double atX = std::floor(vOrg.x + (double(x) - wOrg.x) * kx + 0.5);
    const double atY = std::floor(vOrg.y + (double(y) - wOrg.y) * ky + 0.5);
    if (!(std::fabs(atX) < 1e9 && std::fabs(atY) < 1e9)) return false;

    SavedMapping saved(*display);
    // A clip set before keeps its pixels; in the paper's units it only
    // tells which parts of long runs are seen.
    const zRect clip = saved.clip;
    display->setWindowOrg(0, 0);
    display->setViewportOrg(int(atX), int(atY));
    display->setWindowExt(kScaleUnits, kScaleUnits);
    display->setViewportExt(int(unitsX), int(unitsY));
    if (saved.clipped) {
        // The clip's device pixels, back through the new mapping, the
        // paper's pixels rounded outwards (a fraction of a screen pixel).
        auto backX = [&](int v, bool up) {
            const double paper = (vOrg.x + (double(v) - wOrg.x) * kx - atX) / sx;
            return int(std::clamp(up ? std::ceil(paper) : std::floor(paper), -1e9, 1e9));
        };
        auto backY = [&](int v, bool up) {
            const double paper = (vOrg.y + (double(v) - wOrg.y) * ky - atY) / sy;
            return int(std::clamp(up ? std::ceil(paper) : std::floor(paper), -1e9, 1e9));
        };
        display->setClip(zRect{backX(clip.left, false), backY(clip.top, false), backX(clip.right, true),
                               backY(clip.bottom, true)});
    }
    measureDisplay = printer;
    paintDisplay = display;
    // No space or tab marks outside the dialog's pane.
    dialog = nullptr;
    xPixelsPerMm = printerX;
    yPixelsPerMm = printerY;
    spacing[0] = marginOf(xPixelsPerMm);
    spacing[1] = marginOf(yPixelsPerMm);
    layOutAndPaint();
    return true;
}

void qEqWriter::paintAt(zDisplay* display, int x, int y) {
    if (!display) return;
    // A document's equation on the screen, or on a bitmap for it, is the
    // paper's layout; a recording keeps the screen's own (it is replayed
    // into pictures at their own scale).
    if (!printsOn(display) && display->kind() != zDisplayKind::Record && paintAsPrinted(display, x, y)) return;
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
    layOutAndPaint();
}

void qEqWriter::layOutAndPaint() {
    zDisplay* display = paintDisplay;
    zDisplay* measure = measureDisplay;
    zoom = 1;
    const zBackMode mode = display->backMode();
    display->setBackMode(zBackMode::Transparent);
    selectedFontNumber = selectedFontSize = -1;
    const zFont* measureBefore = measure != display ? measure->selectFont(nullptr) : nullptr;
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
    if (measure != display) measure->selectFont(measureBefore);
    display->setBackMode(mode);
}
