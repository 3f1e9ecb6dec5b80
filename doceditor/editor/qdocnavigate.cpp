// Caret navigation: every keyboard move framed so that it either collapses
// the selection or extends it, the moves by line (aiming at a document
// point just above or below the caret's line, with the rules for crossing
// pages, headers and footers), by page and to the document's ends. Moves by
// character and word and placing the caret at a point are caret placement's
// (qdoccaretplace.cpp); the keys that trigger the moves are the input's.
#include <algorithm>
#include <cmath>

#include "doceditor/editor/qdoceditor.h"
#include "docmodel/lines/qparaposinfo.h"
#include "docmodel/qparaformat.h"
#include "ui/qpanescroller.h"

namespace {

// Points to millimetres.
constexpr double kMmPerPoint = 0.35277777777777775;
// How far beyond a line the vertical moves aim.
constexpr double kAim = 0.01;

}  // namespace

// ---------------------------------------------------------------- framing

void qDocEditor::beginCaretMove() {
    if (mouseSelecting || selectionPending) {
        if (selInfo.empty()) anchorSelection();
    } else if (clearSelection()) {
        // A selected paragraph end leaves the caret at the end.
        qEditLine* rec = caretInfo.caretPara >= 0 && caretInfo.caretPara < lineCount() ? lineAt(caretInfo.caretPara) : nullptr;
        if (rec && caretInfo.caretChar > rec->length) {
            caretInfo.caretChar = rec->length;
            caretInfo.caretLine = -1;
            relocateCaret();
        }
    }
    selInfo.dragX = 0;
    selInfo.dragOriginX = 0;
}

void qDocEditor::endCaretMove() {
    if (!mouseSelecting && !selectionPending) return;
    selectionPending = 0;
    const qSelPos& a = selInfo.anchor;
    const qDocPosInfo& c = caretInfo;
    if (c.caretInHeader != a.inHeader || c.caretInFooter != a.inFooter) return;
    // A header or footer selection only goes on over pages that show the
    // same section.
    if (c.caretInHeader && c.caretPage != a.page && headerSectionOf(c.caretPage) != headerSectionOf(a.page)) return;
    if (c.caretInFooter && c.caretPage != a.page && footerSectionOf(c.caretPage) != footerSectionOf(a.page)) return;
    setMovingEnd();
    updateSelection();
}

// ---------------------------------------------------------------- key moves

void qDocEditor::moveCaretLeft(int word) {
    deselectObject();
    const bool collapsing = !mouseSelecting && !selectionPending && !selInfo.empty();
    beginCaretMove();
    if (word) stepCaretWordLeft();
    else if (!collapsing) stepCaretLeft();
    else refreshAfterCaretMove(1);
    endCaretMove();
}

void qDocEditor::moveCaretRight(int word) {
    deselectObject();
    const bool collapsing = !mouseSelecting && !selectionPending && !selInfo.empty();
    beginCaretMove();
    if (word) stepCaretWordRight();
    else if (!collapsing) stepCaretRight();
    else refreshAfterCaretMove(1);
    endCaretMove();
}

void qDocEditor::moveCaretUp() {
    deselectObject();
    beginCaretMove();
    caretLineUp(0);
    endCaretMove();
}

void qDocEditor::moveCaretDown() {
    deselectObject();
    beginCaretMove();
    caretLineDown(0);
    endCaretMove();
}

void qDocEditor::moveCaretHome() {
    deselectObject();
    beginCaretMove();
    caretToLineStart();
    endCaretMove();
}

void qDocEditor::moveCaretEnd() {
    deselectObject();
    beginCaretMove();
    caretToLineEnd();
    endCaretMove();
}

void qDocEditor::moveCaretPageUp() {
    deselectObject();
    beginCaretMove();
    scroller().pageUp();
    if (updateViewTop()) {
        destroyCaret();
        updateWindowNow();
        zRect r = textClientRect();
        placeCaretAtDevicePoint(caretInfo.caretX, r.bottom - caretHeight);
    }
    endCaretMove();
}

void qDocEditor::moveCaretPageDown() {
    deselectObject();
    beginCaretMove();
    scroller().pageDown();
    if (updateViewTop()) {
        destroyCaret();
        updateWindowNow();
        zRect r = textClientRect();
        placeCaretAtDevicePoint(caretInfo.caretX, r.top + caretHeight);
    }
    endCaretMove();
}

void qDocEditor::moveCaretToStart() {
    deselectObject();
    beginCaretMove();
    scroller().scrollToLine(0);
    updateViewTop();
    destroyCaret();
    updateWindowNow();
    placeCaretAtPoint(0, docInfo.topMargin + kAim);
    ensureCaretVisible();
    endCaretMove();
}

void qDocEditor::moveCaretToEnd() {
    deselectObject();
    beginCaretMove();
    destroyCaret();
    const double pitch = view.viewPageHeight + view.pageGap;
    placeCaretAtPoint(docInfo.pageWidth,
                      (pages.pageCount - 1) * pitch + view.viewPageHeight - (docInfo.bottomMargin + kAim));
    ensureCaretVisible();
    endCaretMove();
}

// ---------------------------------------------------------------- by line

double qDocEditor::verticalMoveX() const {
    return caretInfo.xMm + (caretInfo.where.overhang / 2 + 1.1) / docInfo.xScale;
}

// The common start of the line moves: nothing while layout has not reached
// the caret; a caret scrolled out of the window first comes to its edge.
// Answers whether the move may go on and sets mode.
static bool lineMoveStart(qDocEditor& ed, int internal, int& mode) {
    if (ed.layoutPending && ed.caretInfo.caretPara > ed.layoutState.layoutPara) return false;
    mode = internal || ed.selectionPending;
    if (!mode) {
        zRect r = ed.textClientRect();
        const int top = ed.caretInfo.caretY, bottom = top + ed.caretHeight;
        if (bottom <= r.top) ed.placeCaretAtDevicePoint(ed.caretInfo.caretX, r.top);
        else if (top >= r.bottom) ed.placeCaretAtDevicePoint(ed.caretInfo.caretX, r.bottom + ed.caretHeight);
    }
    return true;
}

void qDocEditor::caretLineUp(int internal) {
    int mode = 0;
    if (!lineMoveStart(*this, internal, mode)) return;
    const qDocPosInfo& c = caretInfo;
    const double x = verticalMoveX();
    double y = c.lineTopMm - kAim;
    if (y < 0.0) {
        // The document's first line (with the margins hidden the body
        // starts at 0): Shift still takes the line's start.
        if (selectionPending && !c.caretInHeader && !c.caretInFooter) caretToLineStart();
        return;
    }
    const double pitch = view.viewPageHeight + view.pageGap;
    const double pageTop = c.caretPage * pitch;
    const bool firstLine = c.where.pageFirstLine >= 0 && c.caretLine == c.where.pageFirstLine;
    if (c.caretInHeader) {
        if (firstLine) {
            if (mode) {
                if (selectionPending) caretToLineStart();
                return;
            }
            y = pageTop - (view.pageGap + kAim);
        }
    } else if (c.caretInFooter) {
        const double ft = pageTop + view.viewPageHeight - docInfo.bottomMargin;
        if (mode && ft >= y) return;
        if (firstLine) {
            if (mode) {
                if (selectionPending) caretToLineStart();
                return;
            }
            y = ft - kAim;
        }
    } else if (firstLine) {
        if (!mode && marginsShown) {
            y = pageTop + docInfo.topMargin - kAim;
        } else if (c.caretPage == 0) {
            if (selectionPending) caretToLineStart();
            return;
        } else {
            y = (c.caretPage - 1) * pitch + view.viewPageHeight - (docInfo.bottomMargin + kAim);
        }
    }
    placeCaretAtPoint(x, y);
    ensureCaretVisible();
}

void qDocEditor::caretLineDown(int internal) {
    int mode = 0;
    if (!lineMoveStart(*this, internal, mode)) return;
    const qDocPosInfo& c = caretInfo;
    const double x = verticalMoveX();
    double y = c.lineBottomMm + kAim;
    const uint8_t after = c.where.paraAttr.base.spaceAfter;
    if (c.where.isLastLine && after != 0 && after != PARA_INHERIT) y += docInfo.snapUpToPixels(after * kMmPerPoint);
    const bool next = paraSpec(c.caretPara + 1) != nullptr;
    const double pitch = view.viewPageHeight + view.pageGap;
    const double pageTop = c.caretPage * pitch;
    if (c.caretInHeader) {
        const double hb = pageTop + docInfo.topMargin;
        if (mode && hb <= y) return;
        if (!next && c.where.isLastLine) {
            if (mode) {
                if (selectionPending) caretToLineEnd();
                return;
            }
            y = hb + kAim;
        }
    } else if (c.caretInFooter) {
        if (!next && c.where.isLastLine) {
            if (mode) {
                if (selectionPending) caretToLineEnd();
                return;
            }
            y = (c.caretPage + 1) * pitch + kAim;
        }
    } else if (y >= pages.pageAt(c.caretPage).y) {
        if (!mode && marginsShown) {
            y = pageTop + view.viewPageHeight - docInfo.bottomMargin + kAim;
        } else if (c.caretPage >= pages.pageCount - 1) {
            if (selectionPending) caretToLineEnd();
            return;
        } else {
            y = (c.caretPage + 1) * pitch + kAim + docInfo.topMargin;
        }
    }
    placeCaretAtPoint(x, y);
    ensureCaretVisible();
}
