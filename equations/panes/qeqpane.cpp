// The equation pane: drawing, the crossed caret, scrolling in base-size
// units, and the mouse and keys turned into the writer's operations.
#include "equations/panes/qeqpane.h"

#include <algorithm>
#include <cmath>

#include "equations/panes/qeqdialog.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqwriter.h"
#include "equations/qrunlen.h"
#include "platform/qkeycodes.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zcaret.h"
#include "platform/qt/zdisplay.h"
#include "ui/qpanescroller.h"

namespace {

// Edit step codes of the writer (beginEditStep): a command, and a
// Backspace that continues the backspaces before it.
constexpr int kStepCommand = 0;
constexpr int kStepBackspace = 8;

// The palette tabs Alt and a lower-case letter select.
int tabOfAltLetter(uint8_t ch) {
    switch (ch) {
        case 'f': return 1;
        case 't': return 2;
        case 'p': return 3;
        case 'h': return 4;
        case 's': return 5;
        case 'g': return 6;
        case 'o': return 7;
        default: return 0;
    }
}

bool isAsciiLetter(int ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// Integer division truncating toward zero, as the scrolling rules count.
int floorDiv(int a, int b) { return int(std::floor(double(a) / double(b))); }

// FNV-1a over the values a row's drawing reads.
struct PaintDigest {
    uint64_t value = 1469598103934665603ull;
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) value = (value ^ b[i]) * 1099511628211ull;
    }
    void add(int64_t v) { bytes(&v, sizeof v); }
};

// The values of an attribute run over [from, to), as (start, end, value)
// from `from`: equal values give equal digests however the run is split
// into entries only when the entries fall the same way, which at worst
// repaints a row that did not change.
template <class T>
void digestRuns(PaintDigest& d, const qRunLen<T>& run, int from, int to) {
    int pos = 0;
    for (int i = 0; i < run.count && pos < to; ++i) {
        const int end = pos + run.entries[i].length;
        if (end > from) {
            d.add(std::max(pos, from) - from);
            d.add(std::min(end, to) - from);
            d.add(int64_t(run.entries[i].value));
        }
        pos = end;
    }
    d.add(-1);
}

void digestPositions(PaintDigest& d, qEqWriter& w, int from, int to) {
    const int n = w.textLength();
    to = std::min(to, n);
    if (to > from) {
        if (const char* c = w.charPtr(0, from)) d.bytes(c, std::size_t(to - from));
        if (const char* k = w.charPtr(1, from)) d.bytes(k, std::size_t(std::min(to, w.lineLength(1)) - from));
    }
    d.add(to - from);
    for (const qRunLen<int16_t>* r : {&w.layoutA, &w.layoutB, &w.offsetX, &w.offsetY, &w.sizePercent, &w.fontNumber})
        digestRuns(d, *r, from, to);
    for (const qRunLen<uint8_t>* r : {&w.style, &w.mode, &w.hats[0], &w.hats[1], &w.hats[2], &w.hats[3]})
        digestRuns(d, *r, from, to);
}

zRect unite(const zRect& a, const zRect& b) {
    if (a.right <= a.left || a.bottom <= a.top) return b;
    if (b.right <= b.left || b.bottom <= b.top) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool sameRect(const zRect& a, const zRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

qEqPane::qEqPane(qEqDialog* dialog, qEqWriter& writer) : qPane(dialog), dialog_(dialog), writer_(writer) {
    // Any scroll, however far, moves the pixels: the equation is repainted
    // only where it was uncovered.
    scroller().smoothScroll = 1;
    setBackgroundColor(zRGB(255, 255, 255));
    display().setBackMode(zBackMode::Transparent);
    activate();
}

qEqPane::~qEqPane() {
    setCaret(nullptr);
    // The writer outlives the pane: it must not draw on a display that goes.
    if (writer_.measureDisplay == &windowDisplay()) writer_.measureDisplay = nullptr;
    if (writer_.paintDisplay == &windowDisplay()) writer_.paintDisplay = nullptr;
}

void qEqPane::beep() { zApp::instance().beep(); }

void qEqPane::holdDisplay() {
    writer_.measureDisplay = writer_.paintDisplay = &windowDisplay();
}

// ---------------------------------------------------------------- drawing

void qEqPane::setWindowOrigin() {
    const int u = writer_.scaledBaseSize();
    const int m = writer_.scaledMargin();
    // A row or characters nudged left or up reach before 0: the view
    // starts at the painted left and top edges, so that all of the
    // equation can be seen.
    int32_t l = 0, t = 0, r = 0, b = 0;
    writer_.paintedBox(l, t, r, b);
    leadX_ = std::min(0, l);
    leadY_ = std::min(0, t);
    originX_ = u * scroller().firstColumn - m + leadX_;
    originY_ = u * scroller().firstLine - m + leadY_;
    display().setWindowOrg(originX_, originY_);
}

int qEqPane::draw(const zRect& update) {
    ++paints_;
    lastPainted_ = update;
    zDisplay& d = display();
    d.setWindowOrg(0, 0);
    d.fillRect(update, backgroundColor());
    setWindowOrigin();
    holdDisplay();
    writer_.selectedFontNumber = writer_.selectedFontSize = -1;
    writer_.paint();
    int32_t r[4];
    writer_.selectionRect(r);
    const zRect sel{r[0], r[1], r[2], r[3]};
    // Where the paints since the last refresh drew the slot frame and the
    // selection, which the next refresh repaints when they move (the writer
    // draws no frame while the whole equation is selected). A union, not
    // this paint's alone: a paint clipped to a small region, between an
    // edit and its refresh, may draw a frame the next paint never touches.
    if (const qEqGroup* g = writer_.tree ? writer_.tree->current : nullptr) {
        if (!(writer_.selAnchor != writer_.selEnd && writer_.selAnchor == 0)) {
            int32_t f[4];
            writer_.slotFrameBox(g, f[0], f[1], f[2], f[3]);
            qEqWriter::inflateRect(f[0], f[1], f[2], f[3]);
            frameShown_ = unite(frameShown_, zRect{f[0], f[1], f[2] + 1, f[3] + 1});
        }
    }
    if (writer_.selAnchor != writer_.selEnd && sel.right > sel.left) selectionShown_ = unite(selectionShown_, sel);
    if (writer_.selAnchor == writer_.selEnd) {
        if (!caretVisible_ && caret_) caret_->show();
        caretVisible_ = 1;
    } else {
        if (caretVisible_ && caret_) caret_->hide();
        caretVisible_ = 0;
        if (sel.right > sel.left) d.invertRect(sel);
    }
    // The dialog's controls follow the caret after a change, not on every
    // paint: the caret's blinking repaints too, and must not undo a choice
    // made in a box for what is typed next.
    if (syncPending_) {
        syncPending_ = 0;
        placeCaret();
    } else if (caret_) {
        caret_->setPos(caretLeft_ - originX_, caretTop_ - originY_);
    }
    return 1;
}

void qEqPane::placeCaret() {
    if (caret_) caret_->setPos(caretLeft_ - originX_, caretTop_ - originY_);
    writer_.syncDialog(false);
}

void qEqPane::updateCaret() {
    int x = 0, top = 0, height = 0, baseline = 0;
    writer_.caretGeometry(x, top, height, baseline);
    writer_.caretX = x;
    const int h = std::max(height - 2, 1);
    const int offset = baseline - top - 1;
    int w = std::max(writer_.zoom * 4 - 1, 3);
    const bool same = caret_ && caretBitmap_ && caret_->width() == w && caret_->height() == h &&
                      baselineOffset_ == offset;
    if (!dragging_ && !same) {
        setCaret(nullptr);
        caret_.reset();
        // The bar crossed at the baseline: the caret inverts the white
        // pixels of its picture.
        caretBitmap_ = std::make_unique<zBitmap>(w, h, zRGB(0, 0, 0));
        if (!caretBitmap_->isNull()) {
            for (int y = 0; y < h; ++y) caretBitmap_->setPixel(w / 2, y, zRGB(255, 255, 255));
            if (offset >= 0 && offset < h)
                for (int i = 0; i < w; ++i) caretBitmap_->setPixel(i, offset, zRGB(255, 255, 255));
            caret_ = std::make_unique<zCaret>(*caretBitmap_);
        } else {
            caretBitmap_.reset();
            w = 1;
            caret_ = std::make_unique<zCaret>(1, h);
        }
        setCaret(caret_.get());
        if (caretVisible_) caret_->show();
    } else if (caret_) {
        w = caret_->width();
    }
    baselineOffset_ = offset;
    caretLeft_ = x - w / 2;
    caretTop_ = top + 1;
    caretRight_ = caretLeft_ + w;
    caretBottom_ = caretTop_ + h;
}

void qEqPane::scrollCaretIntoView() {
    const zRect c = clientRect();
    if (!exists() || c.height() <= 0) return;
    const int u = writer_.scaledBaseSize();
    if (u <= 0) return;
    const int L = caretLeft_ - originX_, R = caretRight_ - originX_;
    const int T = caretTop_ - originY_, B = caretBottom_ - originY_;
    const int g = L < 0 ? L : R > c.right ? R - c.right : 0;
    int h = 0;
    qPaneScroller& s = scroller();
    if (B - T < c.bottom - c.top) {
        h = T < 0 ? T : (B > c.bottom && T >= u) ? B - c.bottom : 0;
    } else {
        const int t = T + baselineOffset_ - (c.bottom - c.top) / 2;
        if (std::abs(t) > u / 2) s.scrollToLine(std::max(0, s.firstLine + floorDiv(t, u)));
    }
    if (g != 0) {
        const int n = g > 0 ? (g - 1) / u + 2 : (g + 1) / u - 2;
        s.scrollToColumn(std::max(0, s.firstColumn + n));
    }
    if (h != 0) {
        const int n = h > 0 ? (h - 1) / u + 1 : (h + 1) / u - 1;
        s.scrollToLine(std::max(0, s.firstLine + n));
    }
    setWindowOrigin();
}

void qEqPane::updateScrollRanges() {
    setWindowOrigin();
    qPaneScroller& s = scroller();
    const int u = writer_.scrollUnit();
    s.lineHeight = s.columnWidth = u;
    s.leftMargin = s.topMargin = 0;
    s.setLineCount(writer_.heightInUnits());
    s.setColumnCount(writer_.widthInUnits());
    qPane::onSize();
    setWindowOrigin();
}

void qEqPane::refresh() {
    ++refreshes_;
    syncPending_ = 1;
    holdDisplay();
    writer_.layout();
    writer_.updateSelectionX();
    updateScrollRanges();
    updateCaret();
    scrollCaretIntoView();
    repaintChanges();
    if (caret_) caret_->setPos(caretLeft_ - originX_, caretTop_ - originY_);
}

// ---------------------------------------------------------------- repainting what changed

void qEqPane::takeRowPrints(std::vector<RowPrint>& rows) {
    rows.clear();
    qEqGroup* root = writer_.tree ? writer_.tree->root : nullptr;
    if (!root) return;
    const int n = writer_.textLength();
    for (qEqGroup* row = root->firstChild; row; row = row->next) {
        const int from = row->position;
        const int to = row->next ? row->next->position : n;
        PaintDigest d;
        zRect box{};
        for (qEqGroup* g = row; g; g = eqNextInTree(g, row)) {
            d.add(g->position - from);
            d.add(g->left), d.add(g->top), d.add(g->right), d.add(g->bottom);
            d.add(g->baseline), d.add(g->levelStep);
            box = unite(box, zRect{g->left, g->top, g->right, g->bottom});
            // Nudged characters are drawn outside their group's box.
            if (g->nudged) box = unite(box, zRect{g->nudgedLeft, g->nudgedTop, g->nudgedRight, g->nudgedBottom});
        }
        digestPositions(d, writer_, from, to);
        rows.push_back({box, d.value});
    }
}

uint64_t qEqPane::sharedDigest() {
    PaintDigest d;
    d.add(writer_.zoom), d.add(writer_.baseSize), d.add(writer_.lineSpacing), d.add(writer_.eqFlags);
    d.add(writer_.standardFont), d.add(writer_.greekFont), d.add(writer_.maxNameLength);
    d.add(dialog_ ? dialog_->showSpaces() : 0);
    d.add(writer_.scaledBaseSize()), d.add(writer_.scaledMargin());
    if (qEqGroup* root = writer_.tree ? writer_.tree->root : nullptr) {
        // The equation's head: its Rows template and variant.
        digestPositions(d, writer_, 0, root->firstChild ? root->firstChild->position : writer_.textLength());
    }
    return d.value;
}

void qEqPane::invalidateAround(const zRect& box, int margin) {
    if (box.right <= box.left || box.bottom <= box.top) return;
    zRect r{box.left - margin - originX_, box.top - margin - originY_, box.right + margin - originX_,
            box.bottom + margin - originY_};
    windowDisplay().invalidate(&r, true);
}

void qEqPane::repaintChanges() {
    std::vector<RowPrint> rows;
    takeRowPrints(rows);
    const uint64_t shared = sharedDigest();
    // What every row reads (zoom, sizes, fonts, the head) changed, or the
    // view starts elsewhere because something was nudged before the left
    // or top edge or back (every row then stands elsewhere in the window):
    // all of it.
    if (!shownValid_ || shared != shownShared_ || leadX_ != shownLeadX_ || leadY_ != shownLeadY_) {
        windowDisplay().invalidate(nullptr, true);
        selectionShown_ = {};
    } else {
        // Ink may stand out of the group boxes (slants, hats, the slot
        // frame): a scaled base size around them holds it.
        const int margin = std::max(writer_.scaledBaseSize(), 4);
        const std::size_t count = std::max(rows.size(), shownRows_.size());
        for (std::size_t i = 0; i < count; ++i) {
            const RowPrint* was = i < shownRows_.size() ? &shownRows_[i] : nullptr;
            const RowPrint* now = i < rows.size() ? &rows[i] : nullptr;
            if (was && now && was->digest == now->digest && sameRect(was->box, now->box)) continue;
            if (was) invalidateAround(was->box, margin);
            if (now) invalidateAround(now->box, margin);
        }
        // The frame moves to the current slot; empty slots show or lose
        // their grey block with it.
        invalidateAround(frameShown_, 0);
        if (const qEqGroup* g = writer_.tree ? writer_.tree->current : nullptr) {
            int32_t f[4];
            writer_.slotFrameBox(g, f[0], f[1], f[2], f[3]);
            qEqWriter::inflateRect(f[0], f[1], f[2], f[3]);
            invalidateAround(zRect{f[0], f[1], f[2] + 1, f[3] + 1}, 0);
        }
        int32_t s[4];
        writer_.selectionRect(s);
        const zRect sel = writer_.selAnchor != writer_.selEnd ? zRect{s[0], s[1], s[2], s[3]} : zRect{};
        if (!sameRect(sel, selectionShown_)) {
            invalidateAround(selectionShown_, 0);
            invalidateAround(sel, 0);
            selectionShown_ = {};
        }
    }
    shownRows_.swap(rows);
    shownShared_ = shared;
    shownLeadX_ = leadX_;
    shownLeadY_ = leadY_;
    shownValid_ = true;
    // The frame is repainted now; the next paint records where it stands.
    frameShown_ = {};
}

int qEqPane::onSize(int width, int height) {
    const int r = qPane::onSize(width, height);
    setWindowOrigin();
    return r;
}

void qEqPane::invalidatePaneRect(const int32_t rect[4]) {
    syncPending_ = 1;

    if (rect[0] == 0 && rect[1] == 0 && rect[2] == 0 && rect[3] == 0) return;
    zRect r{rect[0] - originX_, rect[1] - originY_, rect[2] - originX_, rect[3] - originY_};
    windowDisplay().invalidate(&r, true);
}

void qEqPane::invalidateSlotFrames(qEqGroup* a, qEqGroup* b) {
    for (qEqGroup* g : {a, b}) {
        if (!g) continue;
        int32_t r[4];
        writer_.slotFrameBox(g, r[0], r[1], r[2], r[3]);
        qEqWriter::inflateRect(r[0], r[1], r[2], r[3]);
        invalidatePaneRect(r);
    }
}

// ---------------------------------------------------------------- selection

void qEqPane::hideSelection() {
    if (writer_.selAnchor == writer_.selEnd) return;
    int32_t r[4];
    writer_.clearSelection(r);
    invalidatePaneRect(r);
}

void qEqPane::deleteSelectionShown() {
    int32_t r[4];
    writer_.deleteSelection(r);
    invalidatePaneRect(r);
}

void qEqPane::extendSelectionShown() {
    int32_t r[4];
    writer_.extendSelectionToCaret(r);
    invalidatePaneRect(r);
}

void qEqPane::selectSlotShown() {
    hideSelection();
    int32_t r[4];
    writer_.selectSlot(r);
    invalidatePaneRect(r);
}

void qEqPane::selectAllShown() {
    hideSelection();
    int32_t r[4];
    writer_.selectAll(r);
    invalidatePaneRect(r);
}

// ---------------------------------------------------------------- clipboard

void qEqPane::copySelection() {
    if (writer_.selAnchor != writer_.selEnd) writer_.copyToClipboard();
}

void qEqPane::cutSelection() {
    if (writer_.selAnchor == writer_.selEnd) return;
    // The selection goes only once it is on the clipboard.
    int32_t r[4];
    if (!writer_.cutToClipboard(r)) return;
    invalidatePaneRect(r);
    refresh();
}

void qEqPane::pasteClipboard() {
    if (writer_.selAnchor != writer_.selEnd) deleteSelectionShown();
    writer_.pasteFromClipboard();
    refresh();
}

// ---------------------------------------------------------------- caret movement

void qEqPane::prepareMove() {
    previousSlot_ = writer_.tree ? writer_.tree->current : nullptr;
    if (!dragging_ && !extending_) {
        hideSelection();
    } else if (writer_.selAnchor == writer_.selEnd) {
        hideSelection();
        writer_.startSelectionAtCaret();
    }
}

void qEqPane::finishMove() {
    updateCaret();
    qEqGroup* now = writer_.tree ? writer_.tree->current : nullptr;
    if (now == previousSlot_) placeCaret();
    else invalidateSlotFrames(previousSlot_, now);
    scrollCaretIntoView();
    if (dragging_ || extending_) {
        updateWindow();
        extendSelectionShown();
        dragging_ = extending_ = 0;
    }
}

int qEqPane::toLastRowEnd() {
    qEqGroup* root = writer_.tree ? writer_.tree->root : nullptr;
    qEqGroup* last = root ? root->lastChild() : nullptr;
    if (!last) return 0;
    writer_.tree->current = last;
    last->skip(writer_);
    return 1;
}

template <class Move>
void qEqPane::moveBy(Move move) {
    prepareMove();
    if (!move()) {
        beep();
        return;
    }
    finishMove();
}

// ---------------------------------------------------------------- mouse

int qEqPane::onButtonDown(qMouseButton button, int x, int y, uint32_t modifiers, bool doubleClick) {
    if (qPane::onButtonDown(button, x, y, modifiers, doubleClick)) return 1;
    if (button != qMouseButton::Left) return 1;
    const int px = x + originX_, py = y + originY_;
    holdDisplay();
    qEqGroup* before = writer_.tree ? writer_.tree->current : nullptr;
    previousSlot_ = before;
    if (modifiers & qMOD_SHIFT) {
        dragging_ = 1;
        if (writer_.selAnchor == writer_.selEnd) writer_.startSelectionAtCaret();
        if (writer_.caretToPointInSlot(px, py)) {
            updateCaret();
            scrollCaretIntoView();
            extendSelectionShown();
        }
        return 1;
    }
    if (doubleClick) {
        const qEqGroup* g = writer_.tree ? writer_.tree->current : nullptr;
        const bool inside = g && px >= g->left && px < g->right && py >= g->top && py < g->bottom;
        if (inside) selectSlotShown();
        else selectAllShown();
        updateCaret();
        placeCaret();
        return 1;
    }
    hideSelection();
    if (writer_.caretToPoint(px, py)) {
        updateCaret();
        qEqGroup* now = writer_.tree ? writer_.tree->current : nullptr;
        if (now == before) placeCaret();
        else invalidateSlotFrames(before, now);
        scrollCaretIntoView();
    }
    writer_.startSelectionAtCaret();
    dragging_ = 1;
    return 1;
}

int qEqPane::onMouseMove(int x, int y, uint32_t, bool) {
    if (!dragging_) return 0;
    holdDisplay();
    if (writer_.caretToPointInSlot(x + originX_, y + originY_)) {
        updateCaret();
        scrollCaretIntoView();
        updateWindow();
        extendSelectionShown();
    }
    return 1;
}

int qEqPane::onButtonUp(qMouseButton button, int x, int y, uint32_t) {
    if (!dragging_ || button != qMouseButton::Left) return 0;
    holdDisplay();
    // A drag never leaves its slot: released over another one, the caret
    // stays where the drag last put it.
    qEqGroup* slot = writer_.tree ? writer_.tree->current : nullptr;
    const int16_t at = writer_.caret;
    writer_.caretToPoint(x + originX_, y + originY_);
    if (writer_.tree && writer_.tree->current != slot) {
        writer_.tree->current = slot;
        writer_.caret = at;
    }
    placeCaret();
    scrollCaretIntoView();
    updateWindow();
    extendSelectionShown();
    dragging_ = extending_ = 0;
    updateCaret();
    return 1;
}

// ---------------------------------------------------------------- keys

void qEqPane::typeSpace(uint32_t modifiers) {
    const bool shift = modifiers & qMOD_SHIFT, ctrl = modifiers & qMOD_CONTROL;
    deleteSelectionShown();
    if (writer_.isTextMode()) {
        writer_.beginTextTypingStep();
        writer_.insertTextChar(' ');
    } else {
        writer_.beginMathTypingStep();
        writer_.insertSpace(ctrl ? (shift ? 4 : 3) : shift ? 1 : 2);
    }
    refresh();
}

int qEqPane::onKeyDown(int key, uint32_t modifiers) {
    if (dragging_) return 1;
    if (modifiers & qMOD_ALT) return 0;
    const bool shift = modifiers & qMOD_SHIFT, ctrl = modifiers & qMOD_CONTROL;
    holdDisplay();
    qPaneScroller& s = scroller();
    int handled = 1;
    switch (key) {
        case qVK_SPACE: typeSpace(modifiers); break;
        case qVK_PRIOR: ctrl ? s.columnLeft() : s.lineUp(); setWindowOrigin(); break;
        case qVK_NEXT: ctrl ? s.columnRight() : s.lineDown(); setWindowOrigin(); break;
        case qVK_END:
            if (shift) extending_ = 1;
            if (ctrl && !shift) moveBy([this] { return toLastRowEnd(); });
            else moveBy([this] { return writer_.moveToSlotEnd(1); });
            break;
        case qVK_HOME:
            if (shift) extending_ = 1;
            if (ctrl && !shift) moveBy([this] { return writer_.moveToSlotStart(0); });
            else moveBy([this] { return writer_.moveToSlotStart(1); });
            break;
        case qVK_LEFT:
            if (ctrl) dialog_->counterStep(qEqDialog::kShiftLeft);
            else if (shift) extending_ = 1, moveBy([this] { return writer_.moveLeft(1); });
            else moveBy([this] { return writer_.moveLeft(0); });
            break;
        case qVK_RIGHT:
            if (ctrl) dialog_->counterStep(qEqDialog::kShiftRight);
            else if (shift) extending_ = 1, moveBy([this] { return writer_.moveRight(1); });
            else moveBy([this] { return writer_.moveRight(0); });
            break;
        case qVK_UP:
            if (ctrl) dialog_->counterStep(qEqDialog::kShiftUp);
            else if (shift) beep();  // a selection never grows across slots
            else moveBy([this] { return writer_.moveUp(); });
            break;
        case qVK_DOWN:
            if (ctrl) dialog_->counterStep(qEqDialog::kShiftDown);
            else if (shift) beep();
            else moveBy([this] { return writer_.moveDown(); });
            break;
        case qVK_INSERT:
            if (ctrl) {
                copySelection();
            } else if (shift && writer_.canPaste()) {
                writer_.beginEditStep(kStepCommand);
                pasteClipboard();
                writer_.endEditStep();
            }
            break;
        case qVK_DELETE:
            if (shift && !ctrl) {
                if (writer_.selAnchor != writer_.selEnd) {
                    writer_.beginEditStep(kStepCommand);
                    cutSelection();
                    writer_.endEditStep();
                }
            } else if (writer_.selAnchor == writer_.selEnd) {
                writer_.beginDeleteStep();
                if (writer_.deleteForward()) refresh();
                else beep();
            } else {
                writer_.beginEditStep(kStepCommand);
                deleteSelectionShown();
                refresh();
                writer_.endEditStep();
            }
            break;
        case qVK_F1: dialog_->showHelp(); break;
        default:
            handled = 0;
            // Ctrl letters come by their key: the toolkit does not give
            // every one of them a character.
            if (ctrl && key >= 'A' && key <= 'Z') {
                ctrlLetterByKey_ = 1;
                handled = handleCtrlLetter(key - 'A' + 1, modifiers);
            }
            break;
    }
    extending_ = 0;
    return handled;
}

int qEqPane::handleCtrlLetter(int code, uint32_t modifiers) {
    const bool shift = modifiers & qMOD_SHIFT;
    const bool selected = writer_.selAnchor != writer_.selEnd;
    // Bold, italic and underline act on a selection in a step; without one
    // they only flip the dialog's box for what is typed next.
    auto styleCommand = [&](int (qEqWriter::*toggle)()) {
        if (selected) {
            writer_.beginEditStep(kStepCommand);
            if ((writer_.*toggle)()) refresh();
            writer_.endEditStep();
        } else {
            (writer_.*toggle)();
        }
    };
    switch (code) {
        case 1: selectAllShown(); updateCaret(); placeCaret(); return 1;
        case 2: styleCommand(&qEqWriter::toggleBold); return 1;
        case 3: copySelection(); return 1;
        case 7: writer_.toggleGreek(); return 1;
        case 8:
            writer_.beginEditStep(kStepCommand);
            if (writer_.insertSuperscript()) refresh();
            writer_.endEditStep();
            return 1;
        case 9: styleCommand(&qEqWriter::toggleItalic); return 1;
        case 12:
            writer_.beginEditStep(kStepCommand);
            if (writer_.insertSubscript()) refresh();
            writer_.endEditStep();
            return 1;
        case 21: styleCommand(&qEqWriter::toggleUnderline); return 1;
        case 22:
            if (writer_.canPaste()) {
                writer_.beginEditStep(kStepCommand);
                pasteClipboard();
                writer_.endEditStep();
            }
            return 1;
        case 24:
            if (selected) {
                writer_.beginEditStep(kStepCommand);
                cutSelection();
                writer_.endEditStep();
            }
            return 1;
        case 26:
            if (shift ? writer_.canRedo() : writer_.canUndo()) {
                if (shift) writer_.redo();
                else writer_.undo();
                refresh();
            }
            dialog_->updateUndoButtons();
            return 1;
        default: return 0;
    }
}

void qEqPane::typeCharacter(uint8_t ch, uint32_t modifiers) {
    if (ch == 13) {
        hideSelection();
        writer_.beginEditStep(kStepCommand);
        writer_.newRow();
        refresh();
        return;
    }
    if (ch == 8) {
        if (writer_.selAnchor != writer_.selEnd) {
            writer_.beginEditStep(kStepCommand);
            deleteSelectionShown();
            refresh();
            writer_.endEditStep();
            return;
        }
        writer_.beginEditStep(kStepBackspace);
        // A refused Backspace paints nothing.
        if (writer_.deleteBackward()) refresh();
        else beep();
        return;
    }
    deleteSelectionShown();
    if (writer_.isTextMode()) {
        writer_.beginTextTypingStep();
        writer_.insertTextChar(ch < 32 ? 32 : ch);
        refresh();
        return;
    }
    writer_.beginMathTypingStep();
    if (ch == '+' || ch == '-' || ch == '=' || ch == '<' || ch == '>') {
        writer_.insertOperator(ch);
    } else if (ch == 9) {
        writer_.insertTab(ch);
    } else if (isAsciiLetter(ch)) {
        if (writer_.isGreekInput()) {
            const bool upright = (modifiers & qMOD_SHIFT) && ch != 'J' && ch != 'V';
            writer_.insertGreek(ch, upright ? 0 : 1);
        } else {
            writer_.insertVariable(ch);
        }
    } else {
        // A comma is the spaced decimal comma of the equation fonts.
        writer_.insertDigit(ch == ',' ? 14 : ch);
    }
    refresh();
}

int qEqPane::onChar(uint8_t ch) {
    if (dragging_) return 1;
    const uint32_t mods = charModifiers();
    holdDisplay();
    if (mods & qMOD_ALT) {
        if (mods & qMOD_CONTROL) return 0;
        const int tab = tabOfAltLetter(ch);
        if (!tab) return 0;
        dialog_->selectTabByKey(tab);
        return 1;
    }
    if (ch == 27) {
        windowDisplay().invalidate(nullptr, true);
        return 1;
    }
    if (ch == ' ') return 1;  // the key-down handler types spaces
    if (mods & qMOD_CONTROL) {
        // Handled by its key already; a control code without Ctrl (Tab,
        // Enter, Backspace) is a key of its own below.
        if (ctrlLetterByKey_) {
            ctrlLetterByKey_ = 0;
            return 1;
        }
        if (ch >= 1 && ch <= 26) return handleCtrlLetter(ch, mods);
        return 0;
    }
    ctrlLetterByKey_ = 0;
    typeCharacter(ch, mods);
    return 1;
}
