// What follows the caret besides the caret itself: the status line (which
// document, header or footer, inside which field or at which object, page
// of pages), the embedded object selected because the caret stands at it
// (its frame and the arrow cursor), and the wait cursor of long operations
// with its queued end. Leans on the object operations of the document
// model and the application's status bar (through the editor's
// environment).
#include <algorithm>
#include <cmath>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocoptions.h"
#include "docmodel/objects/qobject.h"
#include "platform/qt/zresource.h"
#include "platform/qt/zwindow.h"
#include "ui/qpanescroller.h"
#include "ui/qstatusbar.h"

namespace {

constexpr int kIdcArrow = 32512;
constexpr int kIdcIbeam = 32513;
constexpr int kIdcWait = 32514;
constexpr int kIdcOwnCursor = 32650;  // our own picture, resource 5103

zCursor cursorFor(int id) {
    switch (id) {
        case kIdcArrow: return zCursor(zCursorShape::Arrow);
        case kIdcWait: return zCursor(zCursorShape::Wait);
        case kIdcOwnCursor: return qDocEditor::ownCursor();
        case qDocEditor::kCursorCross: return zCursor(zCursorShape::Cross);
        case qDocEditor::kCursorSizeNWSE: return zCursor(zCursorShape::SizeNWSE);
        case qDocEditor::kCursorSizeNESW: return zCursor(zCursorShape::SizeNESW);
        case qDocEditor::kCursorSizeWE: return zCursor(zCursorShape::SizeWE);
        case qDocEditor::kCursorSizeNS: return zCursor(zCursorShape::SizeNS);
        default: return zCursor(zCursorShape::IBeam);
    }
}

}  // namespace

zCursor qDocEditor::ownCursor() {
    // A read-only document's pointer: an arrow over a small page, drawn
    // once; magenta is see-through.
    static const zCursor cursor = [] {
        const zColor clear = zRGB(255, 0, 255), black = zRGB(0, 0, 0), white = zRGB(255, 255, 255);
        zBitmap b(32, 32, clear);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x <= y / 2 + 1 && x < 12; ++x) b.setPixel(x, y, x == 0 || x == y / 2 + 1 ? black : white);
        for (int y = 14; y < 30; ++y)
            for (int x = 12; x < 26; ++x) b.setPixel(x, y, y == 14 || y == 29 || x == 12 || x == 25 ? black : white);
        for (int y = 18; y < 28; y += 3)
            for (int x = 15; x < 23; ++x) b.setPixel(x, y, black);
        return zCursor(b, 0, 0, clear);
    }();
    return cursor;
}

// ---------------------------------------------------------------- status line

std::string qDocEditor::statusText() {
    std::string text = isStandalone ? "Document" : isDraft ? "Draft" : "Report";
    if (caretInfo.caretInHeader) text += " (Header)";
    else if (caretInfo.caretInFooter) text += " (Footer)";
    if (caretInfo.typingMode == HIT_FIELD) {
        switch (caretInfo.caretFieldCode) {
            case PC_FIGURE_NUMBER: text += ": Inside Field (Figure number)"; break;
            case PC_TABLE_NUMBER: text += ": Inside Field (Table number)"; break;
            case PC_REFERENCE_NUMBER: text += ": Inside Field (Reference number)"; break;
            case PC_EQUATION_NUMBER: text += ": Inside Field (Equation number)"; break;
            default: break;
        }
    } else if (selectedObject) {
        std::string kind;
        selectedObject->kindName(kind);
        text += ": " + kind;
    }
    return text;
}

void qDocEditor::updateStatusLine() {
    showStatusMessage(statusText());
    showStatusPage(caretInfo.caretPage + 1, pages.pageCount);
}

void qDocEditor::showStatusPage(int page, int pageCount) {
    if (qProgStatusBar* bar = docEditorEnv().statusBar) bar->setPage(page, pageCount);
}

// ---------------------------------------------------------------- object at the caret

void qDocEditor::syncObjectAtCaret() {
    qDocPosInfo& c = caretInfo;
    qObject* obj = (c.typingMode == HIT_OBJECT || c.typingMode == HIT_EQUATION) ? objectTable.objectAt(c.caretElementValue) : nullptr;
    if (!obj) {
        if (selectedObject) deselectObject();
        return;
    }
    if (c.where.onObjectRightHalf) {
        // Behind the object: put the caret in front of it.
        placeCaretAtPoint(c.xMm - 0.75 * obj->width(), c.lineBottomMm - 0.01);
    }
    if (obj == selectedObject && c.xMm == objectAnchorX && c.lineBottomMm == objectAnchorY) return;
    if (selectedObject) deselectObject();
    selectedObjectIndex = c.caretElementValue;
    selectedObject = obj;
    computeObjectRect();
    selectObject();
}

void qDocEditor::computeObjectRect() {
    if (!selectedObject) return;
    objectAnchorX = caretInfo.xMm;
    objectAnchorY = caretInfo.lineBottomMm;
    zDisplay* d = &display();
    const int w = selectedObject->pixelWidth(d), h = selectedObject->pixelHeight(d);
    const int base = selectedObject->pixelBaseline(d);
    zRect r;
    r.left = docInfo.deviceX + int(std::floor((objectAnchorX - docInfo.xOrigin) * docInfo.xScale)) + 1;
    r.right = r.left + w;
    r.bottom = pixelRow(objectAnchorY);
    // An object standing on the baseline hangs below it by what lies
    // under its own baseline, less the line's descent.
    if (base != h) r.bottom += (h - base) - caretInfo.where.line.displayDescent;
    r.top = r.bottom - h;
    selectedObjectRect = r;
    objectScrollX = exists() ? scroller().firstColumn : 0;
    objectScrollY = exists() ? scroller().firstLine : 0;
}

void qDocEditor::scrollObjectRect() {
    if (!selectedObject) return;
    const int x = scroller().firstColumn, y = scroller().firstLine;
    const int dx = (objectScrollX - x) * view.scrollColumnPx, dy = (objectScrollY - y) * view.scrollRowPx;
    selectedObjectRect.left += dx;
    selectedObjectRect.right += dx;
    selectedObjectRect.top += dy;
    selectedObjectRect.bottom += dy;
    objectScrollX = x;
    objectScrollY = y;
}

void qDocEditor::setPaneCursor(int id) {
    mouseCursorId = id;
    if (!waitCursor && exists()) setCursor(cursorFor(id));
}

void qDocEditor::selectObject() {
    if (!selectedObject) return;
    destroyCaret();
    selectedObject->select();
    repaintObjectRect();
    setPaneCursor(kIdcArrow);
    onSelectionChanged();
}

void qDocEditor::deselectObject() {
    if (!selectedObject) return;
    selectedObject->deselect();
    repaintObjectRect();
    selectedObjectIndex = -1;
    selectedObject = nullptr;
    setPaneCursor(kIdcIbeam);
    placeCaret();
    onSelectionChanged();
}

void qDocEditor::repaintObjectRect() {
    if (!exists()) return;
    // The frame lies round the object.
    zRect r = selectedObjectRect;
    r.left -= 4;
    r.top -= 4;
    r.right += 4;
    r.bottom += 4;
    windowDisplay().invalidate(&r);
    updateWindowNow();
}

// ---------------------------------------------------------------- wait cursor

void qDocEditor::beginWait() {
    if (waitCursor) return;
    waitCursor = 1;
    if (exists()) setCursor(zCursor(zCursorShape::Wait));
    destroyCaret();
}

void qDocEditor::endWait() {
    if (!waitCursor) return;
    waitCursor = 0;
    // The cursor of the place the pointer is over; a pointer outside
    // takes it when it comes back in (Qt keeps it with the window).
    if (exists()) setCursor(cursorFor(mouseCursorId));
    placeCaret();
}
