// The ruler's mouse: a press picks up a tab stop, an indent marker or a
// margin (or sets a new stop below the scale), moves record the snapped
// position and ask for a paint that moves the ghost, and the release puts
// the value into the ruler's copy of the paragraph or the margins and
// raises pendingChange for the editor to apply.
#include <algorithm>
#include <cmath>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocruler.h"
#include "docmodel/qdocinfo.h"
#include "ui/qpanescroller.h"

namespace {

// A dragged stop stays on the ruler from its top to 5 pixels below it.
constexpr int kTabSlack = 5;
// The least distance between the two page margins.
constexpr double kMarginGap = 10.0;

}  // namespace

int qDocRuler::buttonDown(int x, int y, bool leftButton) {
    if (!shown_ || !leftButton || y >= height_ || dragging()) return 0;
    // 1: a stop below the scale; 2: the indent markers; 3: the margins.
    if (x >= leftMarginHit.left && x <= rightMarginHit.right && y > bandBottom) tabDrag = tabAt(x);
    if (tabDrag < 0) {
        if (firstIndentHit.contains(x, y)) indentDrag = 1;
        else if (leftIndentBoxHit.contains(x, y)) indentDrag = 2;
        else if (leftIndentPointerHit.contains(x, y)) indentDrag = 3;
        else if (rightIndentHit.contains(x, y)) indentDrag = 4;
    }
    if (tabDrag < 0 && indentDrag < 0) {
        if (x < leftMarginX + 2) marginDrag = 0;
        else if (x > rightMarginX - 2) marginDrag = 1;
    }
    tabCreated = 0;
    tabOutside = 0;
    if (!dragging()) {
        // 4: a click below the scale sets a stop there, first parked off
        // the page (so that it sorts first and is not drawn).
        const double p = snapToGrid(x);
        if (p > 0 && p < info_.pageWidth && y > bandBottom && y < height_) {
            const int at = para_.tabs.setTab(uint8_t(int8_t(info_.newTabKind)), -1.0 - margins_[0], TAB_TOLERANCE);
            if (at >= 0) {
                tabDrag = at;
                previousPos = currentPos = p;
                ghostPhase = 0;
                scrollState = 0;
                tabCreated = 1;
            }
        }
    } else {
        previousPos = currentPos = -1.0;
        ghostPhase = -1;
        scrollState = -1;
    }
    if (!dragging()) return 0;
    invalidate();
    return 1;
}

int qDocRuler::mouseMove(int x, int y) {
    if (!dragging()) return 0;
    // At most one move a paint, and none before the drag's first paint.
    if (redrawPending || scrollState >= 0 || currentPos < -0.5 || ghostPhase > 0) return 1;
    bool scrolled = false;
    double p;
    if (x < 0 && editor_.hasScroller() && editor_.scroller().columnLeft()) {
        scrolled = true;
        p = currentPos - info_.scrollSteps[2] / info_.xScale;
    } else if (x > width_ && editor_.hasScroller() && editor_.scroller().columnRight()) {
        scrolled = true;
        p = currentPos + info_.scrollSteps[2] / info_.xScale;
    } else {
        p = snapToGrid(x);
    }
    const double pageW = info_.pageWidth;
    if (marginDrag == 0) p = std::min(p, pageW - (margins_[2] + kMarginGap));
    if (marginDrag == 1) p = std::max(p, margins_[0] + kMarginGap);
    p = std::clamp(p, 0.0, pageW);
    if (tabDrag >= 0) {
        const bool inside = y >= 0 && y <= height_ + kTabSlack;
        switch (tabOutside) {
        case 0: if (!inside) tabOutside = 1; break;
        case 1: tabOutside = inside ? 2 : 3; break;
        case 2: tabOutside = inside ? 0 : 1; break;
        default: if (inside) tabOutside = 2; break;
        }
    }
    if (std::fabs(p - currentPos) <= 0.1 && tabOutside != 1 && tabOutside != 2 && !scrolled) return 0;
    if (scrolled) {
        ghostPhase = -1;
        scrollState = 1;
    } else if (ghostPhase <= 0) {
        ++ghostPhase;
    }
    previousPos = currentPos;
    currentPos = p;
    invalidate();
    return 1;
}

void qDocRuler::buttonUp() {
    if (!dragging()) return;
    pendingChange = 1;
    const double P = currentPos, lm = margins_[0], pageW = info_.pageWidth;
    qParaAttrBase& b = para_.base;
    bool tabMoved = false;
    if (tabDrag >= 0 && (tabOutside & 1)) {
        para_.tabs.removeTab(tabDrag);
        if (tabCreated) pendingChange = 0;
        else mixed_ &= uint16_t(~PAM_TABS);
        tabDrag = -1;
    }
    if (marginDrag >= 0) {
        pendingChange = 2;
        if (marginDrag == 0) margins_[0] = P;
        else margins_[2] = pageW - P;
    }
    switch (indentDrag) {
    case 1:
        b.firstIndent = float(P - b.leftIndent - lm);
        mixed_ &= uint16_t(~PAM_FIRST_INDENT);
        break;
    case 2:
        // The first line keeps its place on the page.
        b.firstIndent = float(lm + b.leftIndent + b.firstIndent - P);
        b.leftIndent = float(P - lm);
        mixed_ &= uint16_t(~(PAM_FIRST_INDENT | PAM_LEFT_INDENT));
        break;
    case 3:
        b.leftIndent = float(P - lm);
        mixed_ &= uint16_t(~PAM_LEFT_INDENT);
        break;
    case 4:
        b.rightIndent = float(pageW - P - margins_[2]);
        mixed_ &= uint16_t(~PAM_RIGHT_INDENT);
        break;
    default: break;
    }
    if (tabDrag >= 0) {
        const double at = std::clamp(P, lm, pageW - margins_[2]);
        para_.tabs.moveTab(tabDrag, at - lm);
        mixed_ &= uint16_t(~PAM_TABS);
        tabMoved = true;
    }
    endDrag();
    if (tabMoved) invalidateTabs();
    else invalidate();
}

void qDocRuler::endDrag() {
    marginDrag = indentDrag = tabDrag = -1;
    ghostPhase = -1;
    scrollState = -1;
    tabOutside = 0;
}
