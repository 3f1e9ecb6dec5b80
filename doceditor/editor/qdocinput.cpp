// The document editor's mouse and keyboard: the editor keys (queued as
// DOP_KEY while layout runs), the key actions of an editable and of a
// read-only document, clicks, Shift-clicks and double clicks that select a
// word, drag selection with auto-scroll when the pointer leaves the window,
// the end of a drag, the mouse cursor over the text, and the Insert key's
// typing mode shared by every editor. Typed characters and the object
// drags are not handled here. Leans on caret placement, navigation
// (qdocnavigate.cpp), the selection (qdocselection.cpp) and the pane base.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "doceditor/editor/qdoceditor.h"
#include "docmodel/objects/qobject.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocoptions.h"
#include "doceditor/editor/qdocruler.h"
#include "docmodel/qparaquery.h"
#include "platform/qkeycodes.h"
#include "platform/qt/zapp.h"
#include "ui/qpanescroller.h"

namespace {

constexpr int kIdcArrow = 32512;
constexpr int kIdcIbeam = 32513;
constexpr int kReadOnlyCursor = 32650;

// The modifier byte of a key action.
constexpr int kModExtended = 1;
constexpr int kModShift = 2;
constexpr int kModCtrl = 4;

// Pixels inside the right and bottom edges where a drag starts scrolling.
constexpr int kScrollZone = 10;
// A drag that starts this far right of its anchor takes nothing at first (mm).
constexpr double kDragSlackMm = 2.0;

bool isEditorKey(int key) {
    switch (key) {
    case qVK_PRIOR: case qVK_NEXT: case qVK_END: case qVK_HOME: case qVK_LEFT: case qVK_UP: case qVK_RIGHT:
    case qVK_DOWN: case qVK_INSERT: case qVK_DELETE: case qVK_F12: case qVK_F1 + 10:
        return true;
    default:
        return false;
    }
}

// Letters and digits as the C library classifies them in its default
// locale; codes 128 and above are neither.
bool wordChar(uint8_t b) { return b < 128 && std::isalnum(b); }

// An index outside the record reads as 0, which is neither a word character nor a printable byte.
// The probe in selectWordAt can therefore stand at the record's end without a test of its own.
uint8_t byteAt(const qEditLine& rec, int32_t i) { return i >= 0 && i < rec.length ? uint8_t(rec.text[i]) : 0; }

void beep() { zApp::instance().beep(); }

}  // namespace

// ---------------------------------------------------------------- size and focus

int qDocEditor::onSize(int width, int height) {
    qPane::onSize(width, height);
    if (ruler) ruler->setWidth(width);
    placeCaret();
    return 1;
}

int qDocEditor::onFocus(bool gained) {
    // While a print runs, gaining the focus leaves the caret alone; the base pane still hears of
    // the change.
    if (gained && !printing) placeCaret();
    return qPane::onFocus(gained);
}

// ---------------------------------------------------------------- keys

int qDocEditor::onKeyDown(int key, uint32_t modifiers) {
    // Alt combinations are left unhandled before anything else is looked at, so Ctrl+Alt keys
    // never reach the editor keys below.
    if (modifiers & qMOD_ALT) return 0;
    const bool shift = modifiers & qMOD_SHIFT, ctrl = modifiers & qMOD_CONTROL;
    // Ctrl+Enter and Ctrl+Shift+Space are characters (a page break, a
    // non-breaking space).
    if (ctrl && (key == qVK_RETURN || (shift && key == qVK_SPACE))) {
        // The character goes with the key's modifiers; the toolkit's copy
        // of it that may follow is not typed again.
        const uint32_t saved = charModifiers();
        setCharModifiers(modifiers);
        charFromKeyDown = 1;
        // The key code itself serves as the character. onChar takes no modifiers, so they are
        // swapped in around the call and put back afterwards.
        const int r = onChar(uint8_t(key));
        charFromKeyDown = 0;
        setCharModifiers(saved);
        return r;
    }
    if (!isEditorKey(key)) return 0;
    // A key pressed during a text drag, an auto-scroll or a frame drag is swallowed, neither run
    // nor queued, so it cannot move the caret from under the drag.
    if (mouseSelecting || autoScroll || objectSizing) return 1;
    // These are the bits keyAction reads. A key that has to wait is queued with them, so it later
    // acts with the modifiers held when it was pressed.
    const int mods = kModExtended | (shift ? kModShift : 0) | (ctrl ? kModCtrl : 0);
    // Operations already waiting also count as busy: a key run at once would overtake them. This
    // holds only while the idle task is active; otherwise the key acts immediately.
    const bool busy = idleTaskActive && (layoutPending || relayoutRequested || !opQueue.isEmpty());
    if (!busy) {
        if (key == qVK_F1 + 10) return 0;  // F11: no action
        keyAction(key, mods);
    } else {
        queueOp(DOP_KEY, key, mods);
    }
    return 1;
}

// The step is a member function of the scroller, so one body serves line, column, page and top.
// The window is painted only if the origin really changed, but the caret is placed again either
// way.
void qDocEditor::scrollViewStep(int (qPaneScroller::*step)()) {
    (scroller().*step)();
    if (updateViewOrigin()) {
        // The selected object's rectangle is held in window pixels, the units the pointer tests
        // use, so it has to follow the new origin before the window is painted.
        scrollObjectRect();
        updateWindowNow();
    }
    placeCaret();
}

// In an editable document the plain keys move the caret, and Ctrl with Up, Down, Page Up or Page
// Down only scrolls the view. In a read-only one the arrows and page keys scroll. Queued keys
// depend on the same meaning of mods as direct ones.
void qDocEditor::keyAction(int key, int mods) {
    const bool shift = mods & kModShift, ctrl = mods & kModCtrl;
    // Raised before the caret moves, so that the move extends the selection; it is dropped again
    // at the end of this method. A read-only document never raises it.
    if (shift && editable) selectionPending = 1;
    // Tested ahead of editable because the typing mode is shared between editors: a read-only
    // document can switch it too.
    if (key == qVK_INSERT) {
        applyInsertMode(!docInsertMode());
    } else if (editable) {
        switch (key) {
        case qVK_LEFT: moveCaretLeft(ctrl); break;
        case qVK_RIGHT: moveCaretRight(ctrl); break;
        case qVK_UP:
            if (ctrl) scrollViewStep(&qPaneScroller::lineUp);
            else moveCaretUp();
            break;
        case qVK_DOWN:
            if (ctrl) scrollViewStep(&qPaneScroller::lineDown);
            else moveCaretDown();
            break;
        case qVK_HOME:
            if (ctrl) moveCaretToStart();
            else moveCaretHome();
            break;
        case qVK_END:
            if (ctrl) moveCaretToEnd();
            else moveCaretEnd();
            break;
        case qVK_PRIOR:
            if (ctrl) scrollViewStep(&qPaneScroller::columnLeft);
            else moveCaretPageUp();
            break;
        case qVK_NEXT:
            if (ctrl) scrollViewStep(&qPaneScroller::columnRight);
            else moveCaretPageDown();
            break;
        case qVK_DELETE: case qVK_F12: editingKey(key, mods); break;
        default: break;
        }
    } else {
        switch (key) {
        case qVK_LEFT: scrollViewStep(&qPaneScroller::columnLeft); break;
        case qVK_RIGHT: scrollViewStep(&qPaneScroller::columnRight); break;
        case qVK_UP: scrollViewStep(&qPaneScroller::lineUp); break;
        case qVK_DOWN: scrollViewStep(&qPaneScroller::lineDown); break;
        // Home and End act only with Ctrl here; without it they do nothing, as there is no line
        // movement of the caret in this branch.
        case qVK_HOME:
            if (ctrl) scrollViewStep(&qPaneScroller::scrollToTop);
            break;
        case qVK_END:
            if (ctrl) ensureCaretVisible();
            break;
        case qVK_PRIOR: scrollViewStep(&qPaneScroller::pageUp); break;
        case qVK_NEXT: scrollViewStep(&qPaneScroller::pageDown); break;
        default: break;
        }
    }
    // A key that only scrolled leaves no pending extension behind.
    selectionPending = 0;
    // If layout is still pending after the action, a caret placement goes to the front of the
    // queue, ahead of keys already waiting there.
    if (layoutPending) opQueue.pushFront(DOP_PLACE_CARET, 0, 0);
}

// ---------------------------------------------------------------- clicks

void qDocEditor::selectWordAt(int x, int y) {
    // The word is grown from the character the caret lands on, stepping over attribute codes so
    // that a format change inside a word does not split it. In "ab cd" with the caret before the
    // d, start goes from 4 back to 3 and end runs to 5, which selects "cd".
    placeCaretAtDevicePoint(x, y);
    qEditLine* rec = caretInfo.caretPara >= 0 && caretInfo.caretPara < lineCount() ? lineAt(caretInfo.caretPara) : nullptr;
    if (!rec || !paraSpec(caretInfo.caretPara)) return;
    int32_t start = caretInfo.caretChar;
    int32_t probe = start;
    skipAttrCodesForward(*rec, probe);
    // Only a word character after the caret starts the backward scan. A caret between a word and
    // the space behind it therefore takes the space, not the word.
    if (wordChar(byteAt(*rec, probe))) {
        for (;;) {
            int32_t t = start;
            skipAttrCodesBack(*rec, t);
            if (t > 0 && wordChar(byteAt(*rec, t - 1))) start = t - 1;
            else break;
        }
    }
    // The forward scan begins at the word's start rather than at the click, so it covers the whole
    // word in one run.
    int32_t end = start;
    bool passed = false;
    for (;;) {
        int32_t t = end;
        skipAttrCodesForward(*rec, t);
        if (t < rec->length && wordChar(byteAt(*rec, t))) {
            end = t + 1;
            passed = true;
        } else {
            break;
        }
    }
    if (!passed) {
        int32_t t = end;
        skipAttrCodesForward(*rec, t);
        // With no word here, one character of code 32 or above is taken alone: in "ab cd" with the
        // caret at 2, end becomes 3 and the space is selected. A control code is not taken.
        if (t < rec->length && byteAt(*rec, t) >= 32) end = t + 1;
    }
    // Nothing to select, for example at the end of the paragraph. The return comes before
    // clearSelection, and the caret stays where the click placed it.
    if (end == start) return;
    skipAttrCodesBack(*rec, end);
    clearSelection();
    caretInfo.caretChar = start;
    // The line found for the click may not be the one that holds start, since a word can begin on
    // an earlier line. The -1 has it looked up again.
    caretInfo.caretLine = -1;
    caretInfo.caretAtLineEnd = 0;
    relocateCaret();
    selectionPending = 1;
    // The order matters: the anchor is taken while the caret stands at the start, and only then
    // does the caret go to the end to give the moving end.
    anchorSelection();
    caretInfo.caretChar = end;
    caretInfo.caretLine = -1;
    relocateCaret();
    setMovingEnd();
    updateSelection();
    refreshAfterCaretMove(1);
    ensureCaretVisible();
    updateStatusLine();
    selectionPending = 0;
}

int qDocEditor::onButtonDown(qMouseButton button, int x, int y, uint32_t modifiers, bool doubleClick) {
    // The base pane sees the press first. If it takes the press, the caret and the selection stay
    // as they are.
    if (qPane::onButtonDown(button, x, y, modifiers, doubleClick)) {
        // The click only gave the focus.
        if (y >= docInfo.deviceY && editable) {
            // The id is recorded even under the wait cursor, although the pane's own cursor is
            // then left alone.
            mouseCursorId = kIdcIbeam;
            if (!waitCursor) setPaneCursor(kIdcIbeam);
        }
        return 1;
    }
    // A refused press still counts as handled. The test stands before the buttons are told apart,
    // so a read-only document answers a right click with a beep as well.
    if (!editable || mouseSelecting || autoScroll || objectSizing || objectMoving || waitCursor) {
        beep();
        return 1;
    }
    if (y < docInfo.deviceY) return ruler ? ruler->buttonDown(x, y, button == qMouseButton::Left) : 1;  // the ruler's band
    if (button == qMouseButton::Right) {
        // The Field popup, up and left of the pointer.
        const zPoint at{x - 50, y - 50};
        showFieldPopup(&at);
        return 1;
    }
    if (button != qMouseButton::Left) return 0;
    // Kept for the release: onButtonUp opens the selected object for editing only if the press was
    // a double click and the button comes up inside the object.
    lastClickDouble = doubleClick ? 1 : 0;
    if (selectedObject) {
        // The cursor chosen by the last mouse move tells whether the pointer is on a handle. The
        // same move left the handle's kind in mouseHitKind, which dragObjectFrame follows.
        const int id = mouseCursorId;
        if (id == kCursorSizeNWSE || id == kCursorSizeNESW || id == kCursorSizeWE || id == kCursorSizeNS) {
            // A frame drag: the frame follows the pointer until the button
            // comes up.
            sizingFrom = sizingRect = selectedObjectRect;
            // Rounds the object's smallest step up to whole pixels. The factor absorbs
            // floating-point noise: 2.5 mm at 4 pixels per mm gives 9.999 and so 10, where a
            // product a hair above 10 would give 11. A step of zero or less sets no minimum.
            auto minPx = [](double step, double scale) {
                return step > 0 ? int(std::ceil(0.9999 * scale * step)) : 0;
            };
            sizingMinWidth = minPx(selectedObject->widthStep(docInfo.useInches), docInfo.xScale);
            sizingMinHeight = minPx(selectedObject->heightStep(docInfo.useInches), docInfo.yScale);
            objectSizing = 1;
            repaintRectInText(sizingRect);
            return 1;
        }
        zRect inner;
        // plotRect answers relative to the object's corner, so the rectangle is moved to window
        // coordinates before the pointer is compared with it.
        selectedObject->plotRect(inner);
        inner.left += selectedObjectRect.left;
        inner.right += selectedObjectRect.left;
        inner.top += selectedObjectRect.top;
        inner.bottom += selectedObjectRect.top;
        // A double click is kept out so that it does not begin a zoom; it falls through to the
        // test below, and the release then opens the object.
        if (!doubleClick && x >= inner.left && x < inner.right && y >= inner.top && y < inner.bottom &&
            x >= selectedObjectRect.left && x < selectedObjectRect.right && y >= selectedObjectRect.top &&
            y < selectedObjectRect.bottom) {
            // A rubber band for a zoom.
            zoomInner = inner;
            // The band starts as a single point. Its left and top stay at the pressed corner while
            // the drag moves right and bottom, so the rectangle may end up inverted.
            zoomBand = zRect{x, y, x, y};
            objectMoving = 1;
            return 1;
        }
    }
    // The half pixel measures from the pixel's centre. With deviceX 10, a scale of 4 and an origin
    // of 0, x = 30 gives 20.5 / 4 = 5.125 mm.
    const double docX = (x - docInfo.deviceX + 0.5) / docInfo.xScale + docInfo.xOrigin;
    if (!(modifiers & qMOD_SHIFT)) {
        // A press on the selected object keeps it selected and starts no text drag; the release
        // decides what happens.
        if (selectedObject && x >= selectedObjectRect.left && x < selectedObjectRect.right &&
            y >= selectedObjectRect.top && y < selectedObjectRect.bottom)
            return 1;
        // selectWordAt completes the selection itself, so mouseSelecting stays 0 and moves before
        // the release do not extend it.
        if (doubleClick) {
            selectWordAt(x, y);
            return 1;
        }
        clearSelection();
        placeCaretAtDevicePoint(x, y);
        ensureCaretVisible();
        mouseSelecting = 1;
        // Begun after the caret is placed, so the drag is anchored at the click. The Shift-click
        // below begins before placing it, which anchors at the old caret.
        beginCaretMove();
        selInfo.dragOriginX = docX;
        return 1;
    }
    mouseSelecting = 1;
    // With text already selected the anchor stays and only the moving end goes to the click.
    // Otherwise the selection starts at the old caret, whose x also serves as the drag's origin.
    if (selInfo.empty()) {
        beginCaretMove();
        selInfo.dragOriginX = caretInfo.xMm;
    }
    placeCaretAtDevicePoint(x, y);
    ensureCaretVisible();
    selInfo.dragX = docX;
    endCaretMove();
    return 1;
}

int qDocEditor::onMouseMove(int x, int y, uint32_t, bool) {
    if (ruler && ruler->dragging()) {
        ruler->mouseMove(x, y);
        return 1;
    }
    if (mouseSelecting) {
        zRect r = textClientRect();
        // 1 means left or up, 2 right or down, 0 no scrolling. The left and top edges must be
        // crossed, but the other two react earlier: with a right edge at 500, x = 495 scrolls and
        // x = 490 does not.
        autoScrollDirX = x < r.left ? 1 : x > r.right - kScrollZone ? 2 : 0;
        autoScrollDirY = y < r.top ? 1 : y > r.bottom - kScrollZone ? 2 : 0;
        // The point is kept because a pointer resting outside the window sends no further moves,
        // while the idle task has to go on.
        autoScrollPointX = x;
        autoScrollPointY = y;
        autoScroll = autoScrollDirX || autoScrollDirY;
        if (!autoScroll) {
            placeCaretAtDevicePoint(x, y);
            ensureCaretVisible();
            double docX = (x - docInfo.deviceX + 0.5) / docInfo.xScale + docInfo.xOrigin;
            // A drag that has taken nothing yet from an anchor left of
            // where it began does not take a paragraph end.
            if (selInfo.empty() && selInfo.anchor.x < selInfo.dragOriginX - kDragSlackMm) docX = 0;
            selInfo.dragX = docX;
            endCaretMove();
        } else {
            setIdleActive(1);
        }
        // Selected text and a selected object exclude each other: the object goes as soon as the
        // drag has taken something.
        if (!selInfo.empty() && selectedObject) deselectObject();
        return 1;
    }
    if (objectSizing) {
        dragObjectFrame(x, y);
        return 1;
    }
    if (objectMoving) {
        dragZoomBand(x, y);
        return 1;
    }
    int id = kIdcIbeam;
    if (!editable) {
        id = kReadOnlyCursor;
    } else if (!paneHasFocus()) {
        id = kIdcArrow;
    } else {
        // Cleared before the hit test, so a handle's kind does not outlast the pointer leaving it.
        mouseHitKind = 0;
        if (y < docInfo.deviceY) id = kIdcArrow;
        else if (selectedObject && !selectedObject->inOverdrawMode()) {
            int hit = 0;
            const int over = objectHitAt(x, y, hit);
            if (over) {
                id = over;
                mouseHitKind = hit;
            }
        }
    }
    // Under the wait cursor the new id is not recorded, so the first move after the wait still
    // sees a difference and sets the cursor.
    if (id != mouseCursorId && !waitCursor) {
        mouseCursorId = id;
        setPaneCursor(id);
    }
    return 1;
}

// Only the left button ends a drag. The drag states are tested before the plain click, and each of
// them is cleared here or in the ruler.
int qDocEditor::onButtonUp(qMouseButton button, int x, int y, uint32_t) {
    if (button != qMouseButton::Left) return 0;
    if (ruler && ruler->dragging()) {
        ruler->buttonUp();
        return 1;
    }
    if (objectSizing) {
        // The frame goes: what it covered is painted again without it.
        const zRect frame = sizingRect, from = sizingFrom;
        // Both rectangles are copied before this call, which still runs with objectSizing set. The
        // flag falls before the repaint, whose area joins the frame's first and last places.
        finishObjectSizing();
        objectSizing = 0;
        repaintRectInText(zRect{std::min(frame.left, from.left) - 2, std::min(frame.top, from.top) - 2,
                                std::max(frame.right, from.right) + 2, std::max(frame.bottom, from.bottom) + 2});
        return 1;
    }
    if (objectMoving) {
        const zRect b = zoomBand;
        // A band must be more than one pixel wide and high. One of 40 by 1 counts as a click:
        // there is no zoom and nothing to repaint.
        const bool band = std::abs(b.right - b.left) > 1 && std::abs(b.bottom - b.top) > 1;
        objectMoving = 0;
        if (band)
            repaintRectInText(zRect{std::min(b.left, b.right) - 1, std::min(b.top, b.bottom) - 1,
                                    std::max(b.left, b.right) + 1, std::max(b.top, b.bottom) + 1});
        if (band) finishObjectZoom();
        // Cleared only after finishObjectZoom, which runs while the band's corners are still in
        // place.
        zoomBand = zRect{};
        return 1;
    }
    if (mouseSelecting || autoScroll) {
        autoScroll = 0;
        mouseSelecting = 0;
        // A drag that selected nothing does not return here; it goes on below as a plain click.
        if (!selInfo.empty()) {
            // The caret goes where the drag ended, hidden while text is
            // selected.
            const qSelPos& m = selInfo.moving;
            caretInfo.caretInHeader = m.inHeader;
            caretInfo.caretInFooter = m.inFooter;
            caretInfo.caretPage = m.page;
            caretInfo.caretPara = m.para;
            caretInfo.caretLine = m.line;
            // A selected paragraph end leaves the caret at the end.
            qEditLine* rec = m.para >= 0 && m.para < lineCount() ? lineAt(m.para) : nullptr;
            // Past the last character the position is cut back: in a record of length 12, a moving
            // end at 13 puts the caret at 12.
            caretInfo.caretChar = rec && m.chr > rec->length ? rec->length : m.chr;
            caretInfo.caretAtLineEnd = m.atLineEnd;
            refreshCaret();
            return 1;
        }
    }
    if (selectedObject) {
        if (x >= selectedObjectRect.left && x < selectedObjectRect.right && y >= selectedObjectRect.top &&
            y < selectedObjectRect.bottom) {
            if (lastClickDouble) {
                lastClickDouble = 0;
                editSelectedObject();
            }
            return 1;
        }
        deselectObject();
    }
    if (editable) syncObjectAtCaret();
    placeCaret();
    return 1;
}

// ---------------------------------------------------------------- object drags

int qDocEditor::objectHitAt(int x, int y, int& hitKind) {
    // Returns 0 outside the object, otherwise a cursor id. A nonzero id with hitKind 0 means the
    // pointer is over the object but on no handle. The left edge has no handle.
    hitKind = 0;
    const zRect& r = selectedObjectRect;
    if (!selectedObject || x < r.left || x >= r.right || y < r.top || y >= r.bottom) return 0;
    zRect inner;
    selectedObject->plotRect(inner);
    const bool inInner = x >= r.left + inner.left && x < r.left + inner.right && y >= r.top + inner.top &&
                         y < r.top + inner.bottom;
    int id = inInner ? int(kCursorCross) : int(kIdcArrow);
    const bool vertical = selectedObject->canResizeHeight() != 0;
    const bool horizontal = selectedObject->canResizeWidth() != 0;
    const int spanX = selectedObject->handleSpanX(), spanY = selectedObject->handleSpanY();
    // The top and bottom bands are tested before the right edge, so they win in the corners. The
    // kind also records which edge was grabbed: 10 and 12 let the height lead, 6 and 8 the width.
    if (y < r.top + 5 && vertical) {
        if (horizontal && x >= r.right - spanX / 2) id = kCursorSizeNESW, hitKind = 10;
        else id = kCursorSizeNS, hitKind = 2;
    } else if (y >= r.bottom - 5 && vertical) {
        if (horizontal && x >= r.right - spanX / 2) id = kCursorSizeNWSE, hitKind = 12;
        else id = kCursorSizeNS, hitKind = 4;
    } else if (x >= r.right - 5 && horizontal) {
        // The two corner zones on the right edge take half of spanY each. With spanY 20, a frame
        // 30 high keeps 10 rows between them for width alone; one 20 high gets no corner zones
        // here.
        const bool corners = vertical && r.bottom - r.top > spanY;
        if (corners && y >= r.bottom - spanY / 2) id = kCursorSizeNWSE, hitKind = 8;
        else if (corners && y < r.top + spanY / 2) id = kCursorSizeNESW, hitKind = 6;
        else id = kCursorSizeWE, hitKind = 3;
    }
    return id;
}

void qDocEditor::dragObjectFrame(int x, int y) {
    zRect& s = sizingRect;
    const zRect old = s;
    // The proportions come from the frame as it was at the press, not from the last move, so
    // rounding does not build up during the drag. The height is at least 1 because widthFor
    // divides by it.
    const int w0 = sizingFrom.right - sizingFrom.left, h0 = std::max(sizingFrom.bottom - sizingFrom.top, 1);
    const int minW = sizingMinWidth, minH = sizingMinHeight;
    const int docTop = pixelRow(0);
    // The ratio w0 / h0, kept as products and quotients of the two.
    auto widthFor = [&](int h) { return int(int64_t(h) * w0 / h0); };
    auto heightFor = [&](int w) { return w0 > 0 ? int(int64_t(w) * h0 / w0) : 0; };
    // The minimum height is applied first and the document's top row last, so the top row wins if
    // the two conflict.
    auto topTo = [&](int py) { s.top = std::max(std::min(py, s.bottom - minH), docTop); };
    switch (mouseHitKind) {
    case 2: topTo(y); break;
    case 10:
        topTo(y);
        s.right = s.left + widthFor(s.bottom - s.top);
        // The minimum width overrides the height just set, and the height follows again. For a 300
        // by 200 frame with minW 60, pulling to height 20 gives width 30, so the frame becomes 60
        // by 40.
        if (s.right - s.left < minW) {
            s.right = s.left + minW;
            s.top = s.bottom - heightFor(minW);
        }
        break;
    case 4: s.bottom = std::max(y, s.top + minH); break;
    case 12:
        s.bottom = std::max(y, s.top + minH);
        s.right = s.left + widthFor(s.bottom - s.top);
        if (s.right - s.left < minW) {
            s.right = s.left + minW;
            s.bottom = s.top + heightFor(minW);
        }
        break;
    case 3: s.right = std::max(x, s.left + minW); break;
    case 8:
        s.right = std::max(x, s.left + minW);
        s.bottom = s.top + heightFor(s.right - s.left);
        if (s.bottom - s.top < minH) {
            s.bottom = s.top + minH;
            s.right = s.left + widthFor(minH);
        }
        break;
    case 6: {
        s.right = std::max(x, s.left + minW);
        const int want = s.bottom - heightFor(s.right - s.left);
        topTo(want);
        // If the top was held back, the width is cut to match. A 300 by 200 frame with its bottom
        // at 300 and docTop 50, pulled to width 390, wants its top at 40; it stops at 50, and
        // height 250 gives width 375.
        if (s.top != want) s.right = s.left + widthFor(s.bottom - s.top);
        break;
    }
    default: break;
    }
    // Each edge that moved is drawn again over the band it swept, with
    // the inner outline 3 pixels in: the sides between the old and the new
    // edge change too.
    auto strip = [&](int l, int t, int r, int b) { repaintRectInText(zRect{l, t, r, b}); };
    const int left = std::min(old.left, s.left) - 2, right = std::max(old.right, s.right) + 2;
    const int top = std::min(old.top, s.top) - 2, bottom = std::max(old.bottom, s.bottom) + 2;
    // A top edge going from 100 to 90 repaints rows 88 to 105, across the wider of the two frames.
    if (s.top != old.top) strip(left, std::min(old.top, s.top) - 2, right, std::max(old.top, s.top) + 5);
    if (s.bottom != old.bottom) strip(left, std::min(old.bottom, s.bottom) - 5, right, std::max(old.bottom, s.bottom) + 2);
    if (s.right != old.right) strip(std::min(old.right, s.right) - 5, top, std::max(old.right, s.right) + 2, bottom);
}

void qDocEditor::cancelZoomBand() {
    const zRect b = zoomBand;
    // The band is dropped before the repaint, so its old place is painted without it. No zoom is
    // carried out.
    objectMoving = 0;
    zoomBand = zRect{};
    repaintRectInText(zRect{std::min(b.left, b.right) - 1, std::min(b.top, b.bottom) - 1,
                            std::max(b.left, b.right) + 1, std::max(b.top, b.bottom) + 1});
}

void qDocEditor::dragZoomBand(int x, int y) {
    const zRect old = zoomBand;
    // The press lay inside zoomInner, so its left is below its right and its top below its bottom,
    // as std::clamp requires. A pointer outside holds the band at the edge.
    zoomBand.right = std::clamp(x, zoomInner.left, zoomInner.right);
    zoomBand.bottom = std::clamp(y, zoomInner.top, zoomInner.bottom);
    auto shown = [](const zRect& r) { return std::abs(r.right - r.left) > 1 && std::abs(r.bottom - r.top) > 1; };
    // Corners in any order, the outline's last row and column included.
    auto around = [](const zRect& r) {
        return zRect{std::min(r.left, r.right) - 1, std::min(r.top, r.bottom) - 1, std::max(r.left, r.right) + 1,
                     std::max(r.top, r.bottom) + 1};
    };
    // The old and new bands are repainted separately, each only if it is large enough to be shown,
    // by the same one-pixel limit onButtonUp uses.
    if (shown(old)) repaintRectInText(around(old));
    if (shown(zoomBand)) repaintRectInText(around(zoomBand));
}
