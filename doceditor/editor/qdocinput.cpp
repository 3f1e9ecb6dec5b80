// The document editor's mouse and keyboard: the editor keys (queued as
// DOP_KEY while layout runs), the key actions of an editable and of a
// read-only document, clicks, Shift-clicks and double clicks that select a
// word, drag selection with auto-scroll when the pointer leaves the window,
// the end of a drag, the mouse cursor over the text, and the Insert key's
// typing mode shared by every editor. Typed characters and the object
// drags are not handled here. Leans on caret placement, navigation
// (qdocnavigate.cpp), the selection (qdocselection.cpp) and the pane base.
#include <cctype>

#include "doceditor/editor/qdoceditor.h"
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
    if (gained && !printing) placeCaret();
    return qPane::onFocus(gained);
}

// ---------------------------------------------------------------- keys

int qDocEditor::onKeyDown(int key, uint32_t modifiers) {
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
        const int r = onChar(uint8_t(key));
        charFromKeyDown = 0;
        setCharModifiers(saved);
        return r;
    }
    if (!isEditorKey(key)) return 0;
    if (mouseSelecting || autoScroll || objectSizing) return 1;
    const int mods = kModExtended | (shift ? kModShift : 0) | (ctrl ? kModCtrl : 0);
    const bool busy = idleTaskActive && (layoutPending || relayoutRequested || !opQueue.isEmpty());
    if (!busy) {
        if (key == qVK_F1 + 10) return 0;  // F11: no action
        keyAction(key, mods);
    } else {
        queueOp(DOP_KEY, key, mods);
    }
    return 1;
}

void qDocEditor::scrollViewStep(int (qPaneScroller::*step)()) {
    (scroller().*step)();
    if (updateViewOrigin()) {
        scrollObjectRect();
        updateWindowNow();
    }
    placeCaret();
}

void qDocEditor::keyAction(int key, int mods) {
    const bool shift = mods & kModShift, ctrl = mods & kModCtrl;
    if (shift && editable) selectionPending = 1;
    if (key == qVK_INSERT) {
        applyInsertMode(!docEditorEnv().insertMode);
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
    if (layoutPending) opQueue.pushFront(DOP_PLACE_CARET, 0, 0);
}

// ---------------------------------------------------------------- clicks

void qDocEditor::selectWordAt(int x, int y) {
    placeCaretAtDevicePoint(x, y);
    qEditLine* rec = caretInfo.caretPara >= 0 && caretInfo.caretPara < lineCount() ? lineAt(caretInfo.caretPara) : nullptr;
    if (!rec || !paraSpec(caretInfo.caretPara)) return;
    int32_t start = caretInfo.caretChar;
    int32_t probe = start;
    skipAttrCodesForward(*rec, probe);
    if (wordChar(byteAt(*rec, probe))) {
        for (;;) {
            int32_t t = start;
            skipAttrCodesBack(*rec, t);
            if (t > 0 && wordChar(byteAt(*rec, t - 1))) start = t - 1;
            else break;
        }
    }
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
        if (t < rec->length && byteAt(*rec, t) >= 32) end = t + 1;
    }
    if (end == start) return;
    skipAttrCodesBack(*rec, end);
    clearSelection();
    caretInfo.caretChar = start;
    caretInfo.caretLine = -1;
    caretInfo.caretAtLineEnd = 0;
    relocateCaret();
    selectionPending = 1;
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
    if (qPane::onButtonDown(button, x, y, modifiers, doubleClick)) {
        // The click only gave the focus.
        if (y >= docInfo.deviceY && editable) {
            mouseCursorId = kIdcIbeam;
            if (!waitCursor) setPaneCursor(kIdcIbeam);
        }
        return 1;
    }
    if (!editable || mouseSelecting || autoScroll || objectSizing || objectMoving || waitCursor) {
        beep();
        return 1;
    }
    if (y < docInfo.deviceY) return 1;  // the ruler's band
    if (button == qMouseButton::Right) {
        // The Field popup, up and left of the pointer.
        const zPoint at{x - 50, y - 50};
        showFieldPopup(&at);
        return 1;
    }
    if (button != qMouseButton::Left) return 0;
    lastClickDouble = doubleClick ? 1 : 0;
    const double docX = (x - docInfo.deviceX + 0.5) / docInfo.xScale + docInfo.xOrigin;
    if (!(modifiers & qMOD_SHIFT)) {
        if (selectedObject && x >= selectedObjectRect.left && x < selectedObjectRect.right &&
            y >= selectedObjectRect.top && y < selectedObjectRect.bottom)
            return 1;
        if (doubleClick) {
            selectWordAt(x, y);
            return 1;
        }
        clearSelection();
        placeCaretAtDevicePoint(x, y);
        ensureCaretVisible();
        mouseSelecting = 1;
        beginCaretMove();
        selInfo.dragOriginX = docX;
        return 1;
    }
    mouseSelecting = 1;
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
    if (mouseSelecting) {
        zRect r = textClientRect();
        autoScrollDirX = x < r.left ? 1 : x > r.right - kScrollZone ? 2 : 0;
        autoScrollDirY = y < r.top ? 1 : y > r.bottom - kScrollZone ? 2 : 0;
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
        if (!selInfo.empty() && selectedObject) deselectObject();
        return 1;
    }
    if (objectSizing || objectMoving) return 1;
    int id = kIdcIbeam;
    if (!editable) {
        id = kReadOnlyCursor;
    } else if (!paneHasFocus()) {
        id = kIdcArrow;
    } else {
        mouseHitKind = 0;
        if (y < docInfo.deviceY) id = kIdcArrow;
        else if (selectedObject && x >= selectedObjectRect.left && x < selectedObjectRect.right &&
                 y >= selectedObjectRect.top && y < selectedObjectRect.bottom)
            id = kIdcArrow;
    }
    if (id != mouseCursorId && !waitCursor) {
        mouseCursorId = id;
        setPaneCursor(id);
    }
    return 1;
}

int qDocEditor::onButtonUp(qMouseButton button, int x, int y, uint32_t) {
    if (button != qMouseButton::Left) return 0;
    if (objectSizing || objectMoving) return 1;
    if (mouseSelecting || autoScroll) {
        autoScroll = 0;
        mouseSelecting = 0;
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
            caretInfo.caretChar = rec && m.chr > rec->length ? rec->length : m.chr;
            caretInfo.caretAtLineEnd = m.atLineEnd;
            refreshCaret();
            return 1;
        }
    }
    if (selectedObject) {
        if (x >= selectedObjectRect.left && x < selectedObjectRect.right && y >= selectedObjectRect.top &&
            y < selectedObjectRect.bottom) {
            lastClickDouble = 0;
            return 1;
        }
        deselectObject();
    }
    if (editable) syncObjectAtCaret();
    placeCaret();
    return 1;
}
