// The ruler's paint: the full band (page and printable area, the sunken
// scale between the margins, its labels and ticks, the indent markers, the
// tab stops and the default tab marks) outside drags, and during a drag only
// the dragged marker's ghost, inverted over the picture the pane keeps, so
// that drawing a ghost twice takes it away again and a move never repaints
// the band. Lines leave out their end point, as the display's do.
#include <algorithm>
#include <cmath>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocruler.h"
#include "docmodel/qdocinfo.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zdisplay.h"

namespace {

struct RulerInks {
    zColor face, shadow, light, black;
};

RulerInks rulerInks() {
    const zApp& app = zApp::instance();
    return {app.sysColor(zCOLOR_BTNFACE), app.sysColor(zCOLOR_BTNSHADOW), app.sysColor(zCOLOR_BTNHIGHLIGHT),
            zRGB(0, 0, 0)};
}

// A horizontal run of pixels x0..x1-1 on row y, and a vertical one.
void hline(zDisplay& d, int x0, int x1, int y) {
    d.moveTo(x0, y);
    d.lineTo(x1, y);
}
void vline(zDisplay& d, int x, int y0, int y1) {
    d.moveTo(x, y0);
    d.lineTo(x, y1);
}

// Inverts pixels x0..x1 (inclusive) on rows y0..y1 (inclusive).
void invert(zDisplay& d, int x0, int y0, int x1, int y1) { d.invertRect(zRect{x0, y0, x1 + 1, y1 + 1}); }

}  // namespace

void qDocRuler::draw(const zRect& update) {
    if (!shown_) return;
    zDisplay& d = editor_.display();
    if (!d.acquire()) {
        d.release();
        return;
    }
    // During a drag only a paint the ruler asked for draws its ghost: any
    // other paint of the pane would invert it away again.
    const bool ghostOnly = dragging() && scrollState != 1;
    if (ghostOnly && (!redrawPending || update.top >= height_ || update.bottom <= 0)) {
        d.release();
        return;
    }
    redrawPending = 0;
    const zRop savedRop = d.rop();
    const zPen savedPen = d.pen();
    if (!dragging() || scrollState == 1) {
        const bool afterScroll = dragging();
        fullPaint(d, update);
        if (afterScroll) {
            // The band is whole again: the next paint marks the dragged
            // marker afresh.
            scrollState = 0;
            ghostPhase = -1;
            invalidate();
        }
    } else {
        dragPaint(d);
    }
    d.setRop(savedRop);
    d.setPen(savedPen);
    d.release();
}

void qDocRuler::fullPaint(zDisplay& d, const zRect& update) {
    if (update.top >= height_ || update.bottom <= 0 || update.left > width_ || update.right <= 0) return;
    ++fullPaints_;
    const RulerInks ink = rulerInks();
    const double pageW = info_.pageWidth;
    const double minLeft = info_.printerPage[0], minRight = info_.printerPage[2];
    d.setRop(zRop::CopyPen);
    // 1-2: the page in the face colour, beyond it the shadow colour.
    int xFrom = std::max(update.left - 1, 0), xTo = std::min(update.right, width_);
    xFrom = std::max(xFrom, xOf(0) - 1);
    xTo = std::min(xTo, xOf(pageW) + 2);
    d.fillRect(zRect{xFrom, 0, xTo, height_ - 1}, ink.face);
    if (xFrom > 0) d.fillRect(zRect{0, 0, xFrom, height_ - 1}, ink.shadow);
    if (xTo < width_ + 1) d.fillRect(zRect{xTo, 0, width_ + 1, height_ - 1}, ink.shadow);
    // 3-4: the printable part, the margins and the scale band.
    xFrom = std::max(xFrom, xOf(minLeft));
    xTo = std::min(xTo, xOf(pageW - minRight));
    leftMarginX = xOf(margins_[0]);
    rightMarginX = xOf(pageW - margins_[2]);
    bandTop = 6;
    bandBottom = 15;
    leftMarginHit = {leftMarginX - 6, 2, leftMarginX + 2, 15};
    rightMarginHit = {rightMarginX - 2, 2, rightMarginX + 6, 15};
    // 5-7: the band between the margins looks sunken.
    d.setPen(zPen{zPenStyle::Solid, 1, ink.light});
    hline(d, xFrom, xTo, 0);
    hline(d, leftMarginX + 1, rightMarginX, bandBottom);
    vline(d, rightMarginX, bandTop + 1, bandBottom + 1);
    vline(d, xOf(minLeft), 0, height_);
    d.setPen(zPen{zPenStyle::Solid, 1, ink.shadow});
    hline(d, xFrom, xTo, height_ - 2);
    hline(d, leftMarginX, rightMarginX, bandTop);
    vline(d, leftMarginX, bandTop, bandBottom + 1);
    vline(d, xOf(pageW - minRight), 0, height_);
    d.setPen(zPen{zPenStyle::Solid, 1, ink.black});
    hline(d, 0, width_ + 1, height_ - 1);
    // 8: scale, markers, stops.
    drawScale(d, xFrom, xTo);
    drawIndentMarkers(d);
    drawTabs(d);
}

void qDocRuler::drawDigit(zDisplay& d, int x, int y, int digit) {
    if (digits.isNull() || digit < 0 || digit > 9) return;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 5; ++c) d.setPixel(x + c, y + r, digits.pixel(5 * digit + c, r));
}

void qDocRuler::drawScale(zDisplay& d, int xFrom, int xTo) {
    const double u = info_.useInches ? 25.4 : 10.0;
    const bool compressed = u * info_.xScale < 20;
    const double L = compressed ? 2 * u : u;
    const double limit = info_.pageWidth + 0.1;
    const int m = (bandTop + bandBottom) / 2;
    d.setPen(zPen{zPenStyle::Solid, 1, zRGB(0, 0, 0)});
    auto inRange = [&](int x) { return x >= xFrom && x < xTo; };
    double major = L * std::ceil(info_.xOrigin / L);
    double half = major - L / 2;
    if (half < -0.1) half = major + L / 2;
    for (; major <= limit || half <= limit || half - L / 4 <= limit; major += L, half += L) {
        if (major <= limit) {
            const int x = xOf(major);
            const long n = std::lround(major / u);
            if (inRange(x)) {
                if (n < 10) {
                    drawDigit(d, x - 2, bandTop + 2, int(n));
                } else {
                    const int tens = int((n / 10) % 10), ones = int(n % 10);
                    drawDigit(d, ones == 1 ? x - 4 : x - 5, bandTop + 2, tens);
                    drawDigit(d, tens == 1 ? x : x + 1, bandTop + 2, ones);
                }
            }
        }
        if (half <= limit) {
            const int x = xOf(half);
            if (inRange(x)) {
                if (compressed) vline(d, x, m, m + 2);
                else vline(d, x, m - 1, m + 3);
            }
        }
        if (!compressed) {
            for (const double q : {half - L / 4, half + L / 4}) {
                if (q < -0.1 || q > limit) continue;
                const int x = xOf(q);
                if (inRange(x)) vline(d, x, m, m + 2);
            }
        }
    }
}

void qDocRuler::drawIndentBox(zDisplay& d, int x, int top, bool raised, zColor ink) {
    const RulerInks c = rulerInks();
    if (raised) {
        d.fillRect(zRect{x - 3, top, x + 4, top + 7}, c.face);
        d.setPen(zPen{zPenStyle::Solid, 1, c.light});
        hline(d, x - 3, x + 3, top);
        vline(d, x - 3, top, top + 6);
        d.setPen(zPen{zPenStyle::Solid, 1, c.shadow});
        hline(d, x - 3, x + 4, top + 6);
        vline(d, x + 3, top, top + 6);
    }
    d.setPen(zPen{zPenStyle::Solid, 1, ink});
    // The anchor: two pixels wide, through the box.
    d.fillRect(zRect{x, top + 1, x + 1, top + 6}, ink);
}

void qDocRuler::drawIndentMarkers(zDisplay& d) {
    const RulerInks c = rulerInks();
    const double lm = margins_[0], pageW = info_.pageWidth;
    const qParaAttrBase& b = para_.base;
    auto inkOf = [&](uint16_t bit) { return (mixed_ & bit) ? c.shadow : c.black; };
    const int xFirst = xOf(lm + b.leftIndent + b.firstIndent);
    const int xLeft = xOf(lm + b.leftIndent);
    const int xRight = xOf(pageW - margins_[2] - b.rightIndent);
    firstIndentHit = {xFirst - 3, 1, xFirst + 3, 7};
    leftIndentBoxHit = {xLeft - 3, 14, xLeft + 3, 21};
    leftIndentPointerHit = {xLeft - 3, 9, xLeft + 3, 13};
    rightIndentHit = {xRight - 3, 11, xRight + 3, 21};
    // First line: the box hangs from the top and points down at the scale.
    drawIndentBox(d, xFirst, 1, true, inkOf(PAM_FIRST_INDENT));
    d.fillRect(zRect{xFirst, 8, xFirst + 1, 10}, inkOf(PAM_FIRST_INDENT));
    // Left and right: the box stands below the scale, the pointer above it.
    drawIndentBox(d, xLeft, 14, true, inkOf(PAM_LEFT_INDENT));
    d.fillRect(zRect{xLeft, 11, xLeft + 1, 14}, inkOf(PAM_LEFT_INDENT));
    drawIndentBox(d, xRight, 14, true, inkOf(PAM_RIGHT_INDENT));
    d.fillRect(zRect{xRight, 11, xRight + 1, 14}, inkOf(PAM_RIGHT_INDENT));
}

void qDocRuler::drawTabMark(zDisplay& d, int x, int kind) {
    const int y = bandBottom;
    // Inverted pixel by pixel, so that a mark drawn twice is gone; in copy
    // mode the caller's pen colour is set pixel by pixel instead.
    auto px = [&](int x0, int x1, int row) {
        if (d.rop() == zRop::XorPen) invert(d, x0, row, x1, row);
        else d.fillRect(zRect{x0, row, x1 + 1, row + 1}, d.pen().color);
    };
    px(x, x, y);
    px(x - 1, x + 1, y + 1);
    px(x - 2, x + 2, y + 2);
    px(x, x, y + 3);
    px(x, x, y + 4);
    switch (kind) {
    case TAB_LEFT: px(x, x + 2, y + 5); break;
    case TAB_CENTRE: px(x, x, y + 5); break;
    case TAB_RIGHT: px(x - 2, x, y + 5); break;
    default: break;
    }
}

void qDocRuler::drawTabs(zDisplay& d) {
    const RulerInks c = rulerInks();
    const double lm = margins_[0], pageW = info_.pageWidth, right = pageW - margins_[2];
    d.setPen(zPen{zPenStyle::Solid, 1, (mixed_ & PAM_TABS) ? c.shadow : c.black});
    double largest = -1e30;
    for (int i = 0; i < para_.tabs.count; ++i) {
        const qTabStop& s = para_.tabs.at(i);
        largest = std::max(largest, double(s.pos));
        if (lm + s.pos < 0) continue;
        drawTabMark(d, xOf(std::clamp(lm + double(s.pos), lm, right)), s.kind);
    }
    // The default stops after the last explicit one.
    const double interval = info_.tabInterval;
    if (interval <= 0) return;
    const qParaAttrBase& b = para_.base;
    const double start = std::max(largest, std::min(double(b.leftIndent), double(b.leftIndent + b.firstIndent)) + 1.0);
    const double end = std::min(pageW - margins_[2] - b.rightIndent - 1.0, pageW - info_.printerPage[2]);
    d.setPen(zPen{zPenStyle::Solid, 1, c.black});
    for (double p = lm + interval * std::ceil(start / interval); p < end; p += interval) {
        const int x = xOf(p);
        hline(d, x - 1, x + 2, bandBottom + 1);
        vline(d, x, bandBottom + 2, bandBottom + 4);
    }
}

void qDocRuler::drawMarginBracket(zDisplay& d, int x, bool left) {
    // Five pixels thick, rows 2 to 19, open towards the text. Inverted,
    // each pixel once.
    const int outer = left ? x - 4 : x + 4;
    invert(d, std::min(outer, x), 2, std::max(outer, x), 2);
    invert(d, outer, 3, outer, 18);
    invert(d, std::min(outer, x), 19, std::max(outer, x), 19);
}

double qDocRuler::draggedRealPos() const {
    const double lm = margins_[0], pageW = info_.pageWidth;
    const qParaAttrBase& b = para_.base;
    if (marginDrag == 0) return lm;
    if (marginDrag == 1) return pageW - margins_[2];
    switch (indentDrag) {
    case 1: return lm + b.leftIndent + b.firstIndent;
    case 2: case 3: return lm + b.leftIndent;
    case 4: return pageW - margins_[2] - b.rightIndent;
    default: break;
    }
    return lm + para_.tabs.at(tabDrag).pos;
}

void qDocRuler::drawDragged(zDisplay& d, double p, bool asGhost) {
    if (marginDrag >= 0) {
        drawMarginBracket(d, xOf(p), marginDrag == 0);
        return;
    }
    if (tabDrag >= 0) {
        const double lm = margins_[0];
        drawTabMark(d, xOf(std::clamp(p, lm, info_.pageWidth - margins_[2])), para_.tabs.at(tabDrag).kind);
        return;
    }
    auto marker = [&](int x, int top) {
        if (asGhost) {
            invert(d, x - 3, top, x - 3, top + 6);
            invert(d, x + 3, top, x + 3, top + 6);
            invert(d, x, top + 1, x, top + 5);
        } else {
            invert(d, x - 3, top, x + 3, top + 6);
        }
    };
    const double first = para_.base.firstIndent;
    switch (indentDrag) {
    case 1: marker(xOf(p), 1); break;
    case 2: marker(xOf(p), 14); break;
    case 3:
        marker(xOf(p), 14);
        // The first line moves with the pointer.
        if (asGhost) marker(xOf(p + first), 1);
        break;
    case 4: marker(xOf(p), 14); break;
    default: break;
    }
}

void qDocRuler::dragPaint(zDisplay& d) {
    ++ghostPaints_;
    d.setRop(zRop::XorPen);
    if (ghostPhase == -1) {
        // Mark the dragged marker where it stands (a stop set by this
        // press stands off the page and is not drawn).
        const double real = draggedRealPos();
        if (!(tabDrag >= 0 && real < 0)) drawDragged(d, real, false);
        if (scrollState == -1) currentPos = real;
        else ghostPhase = 0;
    }
    if (ghostPhase >= 0) {
        // What goes: the last ghost, or at the first move of a margin the
        // bracket marked at the real place.
        const bool margin0 = marginDrag >= 0 && ghostPhase == 0;
        const bool erase = ghostPhase == 1 || margin0;
        const double erasePos = margin0 ? draggedRealPos() : previousPos;
        if (tabDrag >= 0 && tabOutside != 0) {
            if (tabOutside == 1 && erase) drawDragged(d, erasePos, true);
            if (tabOutside == 2) drawDragged(d, currentPos, true);
            if (tabOutside == 1 || tabOutside == 2) {
                // The stop's own place shows whether it is off the ruler.
                const double real = draggedRealPos();
                if (real >= 0) drawDragged(d, real, false);
            }
        } else {
            if (erase) drawDragged(d, erasePos, true);
            drawDragged(d, currentPos, true);
        }
    }
    if (ghostPhase == 1) ghostPhase = 0;
    if (scrollState == 0) {
        scrollState = -1;
        ghostPhase = 0;
    }
}
