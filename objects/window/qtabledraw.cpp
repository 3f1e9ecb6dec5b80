// Drawing a table: frame, shadow, double rules, heading rule, grid lines,
// centred titles and right-aligned numbers (left-aligned texts) in their
// columns; on the screen through the cached bitmap, elsewhere directly.
//
// Lines are filled rectangles: a line of width w at y covers the rows
// y - w / 2 .. y - w / 2 + w - 1 and stops one pixel before its end, as a
// pen of that width draws it, so every rule and grid line lands on pixels
// a reader of the formulas can compute.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "docmodel/qcolortable.h"
#include "interp/qvar.h"
#include "objects/window/qlabeldraw.h"
#include "objects/window/qnumberdraw.h"
#include "objects/window/qobjectfonts.h"
#include "objects/window/qtable.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zfont.h"
#include "values/qdata.h"

namespace {

int lengthPx(double mm, double scale) {
    const double v = std::ceil(mm * scale * 0.9999);
    return mm > 0 && v > 0 ? int(std::min(v, 1e9)) : 0;
}
int penPx(double mm, double scale) { return std::max(1, lengthPx(mm, scale)); }

zColor rgbColor(const qColorEntry& e) { return zRGB(e.red, e.green, e.blue); }

void hLine(zDisplay& d, int x0, int x1, int y, int w, zColor c) {
    if (x1 > x0) d.fillRect(zRect{x0, y - w / 2, x1, y - w / 2 + w}, c);
}
void vLine(zDisplay& d, int x, int y0, int y1, int w, zColor c) {
    if (y1 > y0) d.fillRect(zRect{x - w / 2, y0, x - w / 2 + w, y1}, c);
}

void plainText(zDisplay& d, const zFont* f, int x, int y, const std::string& text) {
    const zFont* old = f ? d.selectFont(f) : nullptr;
    d.textOut(x, y, text);
    if (f) d.selectFont(old);
}

}  // namespace

zColor qTable::tableColor(int index) const {
    if (!info_) return zRGB(0, 0, 0);
    return rgbColor(info_->colorTable.entry(index < 0 ? 0 : index));
}

qCellText qTable::cellText(const qTableCol& c, const qData& data, uint32_t i) const {
    return makeCellText(data.realAt(i), data.imagAt(i), c.width, c.padding, c.precision, c.format);
}

void qTable::draw(int L, int T, int R, int B, zDisplay& d) {
    if (!info_) return;
    qDocInfo& info = *info_;
    const double sx = info.xScale, sy = info.yScale;
    const zColor ink = tableColor(0), page = tableColor(1);
    // 1. The table's own background.
    d.fillRect(zRect{L, T, R, B}, tableColor(backColor));
    // 2. Border and shadow.
    const int b = border <= BORDER_THICK ? lengthPx(borderWidth(), sx) : 0;
    const int s = (ownFlags & SHADOW) ? lengthPx(1.0, sx) : 0;
    const int l = L + b, t = T + b, r = R - b - s, bo = B - b - s;
    // 3. The border.
    if (b > 0) {
        d.fillRect(zRect{l - b, t - b, r + b, t}, ink);
        d.fillRect(zRect{l - b, bo, r + b, bo + b}, ink);
        d.fillRect(zRect{l - b, t, l, bo}, ink);
        d.fillRect(zRect{r, t, r + b, bo}, ink);
    }
    // 4. The shadow, grey unless the document's text or page is grey.
    if (s > 0) {
        const zColor grey = zRGB(128, 128, 128);
        zColor shade = grey;
        if (ink == grey || page == grey) shade = page != zRGB(0, 0, 0) ? zRGB(0, 0, 0) : zRGB(192, 192, 192);
        const int r2 = r + b, b2 = bo + b;
        d.fillRect(zRect{r2, t + s, r2 + s, b2 + s}, shade);
        d.fillRect(zRect{l + s, b2, r2 + s, b2 + s}, shade);
        if (d.kind() == zDisplayKind::Bitmap) {
            d.fillRect(zRect{l - b, b2, l + s, b2 + s}, page);
            d.fillRect(zRect{r2, t - b, r2 + s, t + s}, page);
        }
    }
    // 5-6. Margins and the double rules.
    const double m = margin();
    const int mX = lengthPx(m, sx), mY = lengthPx(m, sy), g = lengthPx(m + 0.5, sy);
    const int pen = penPx(0.1, sx), h = pen / 2;
    const int x0 = l + mX + pen - h, x1 = r - mX - pen + h;
    hLine(d, x0, x1, t + mY + h, pen, ink);
    hLine(d, x0, x1, t + g - h, pen, ink);
    hLine(d, x0, x1, bo - mY - h - 1, pen, ink);
    hLine(d, x0, x1, bo - g - 1 + h, pen, ink);
    // 7-8. Titles' extent and the heading rule.
    int et = 0, hh = 0;
    titleExtent(et, hh);
    const int hp = penPx(0.3125, sy), hh2 = hp / 2;
    const int gap = lengthPx(3.0, sy);
    hLine(d, l + mX + hp - hh2, r - mX - hp + hh2, t + g + gap + hh + hh2, hp, ink);
    const int rowsTop = t + g + gap + hh + hp;
    // 9-10. Rows and the horizontal grid.
    // The rows share the space down to the bottom rules evenly: row k
    // starts at rowsTop + k x span / n, so no row is more than a pixel
    // taller than another (a whole-pixel pitch left the remainder, up to a
    // pixel per row, to the last row).
    const int n = std::max<int>(rowsShown, 1);
    const int span = bo - g - 1 - rowsTop;
    auto rowTop = [&](int k) { return rowsTop + int(int64_t(k) * span / n); };
    if ((ownFlags & HGRID) && n > 1) {
        const int gp = penPx(0.25, sy);
        for (int k = 1; k < n; ++k) hLine(d, x0, x1, rowTop(k), gp, ink);
    }
    // 11. The vertical grid.
    const bool vgrid = ownFlags & VGRID;
    const int v = vgrid ? penPx(0.25, sx) : 0, hv = v / 2;
    auto columnPx = [&](const qTableCol& c) { return lengthPx(c.width * charWidth + (vgrid ? 0.25 : 0.0), sx); };
    if (vgrid) {
        const int y0 = t + g + hv, y1 = bo - g - 1 - hv;
        int x = l + mX + v - hv;
        vLine(d, x, y0, y1, v, ink);
        for (int i = 0; i + 1 < columnCount(); ++i) {
            x += columnPx(columns[std::size_t(i)]);
            vLine(d, x, y0, y1, v, ink);
        }
        vLine(d, r - mX - v + hv - 1, y0, y1, v, ink);
    }
    // 12-13. The font, its metrics and the text colour.
    const qObjectFontsHold fontsHeld;
    const zFont* f = objectFont(info, font, 0);
    zDisplay* measure = measuringDisplayOf(info);
    if (!measure) measure = &d;
    const zFont* old = f ? measure->selectFont(f) : nullptr;
    const zTextMetrics metrics = measure->textMetrics();
    const int plusW = measure->textExtent(" + ").cx, minusW = measure->textExtent(" - ").cx;
    const int iW = measure->textExtent("i").cx;
    if (f) measure->selectFont(old);
    const zColor oldText = d.textColor();
    const zBackMode oldMode = d.backMode();
    d.setTextColor(tableColor(textColor));
    d.setBackMode(zBackMode::Transparent);
    // 14-15. Titles and cells, column by column.
    const int titleY = t + g + gap / 2 - et;
    const int lineH = metrics.height + metrics.externalLeading;
    const bool hadClip = d.hasClip();
    const zRect clipBefore = d.clipBox();
    int x = l + mX + v;
    for (const qTableCol& c : columns) {
        const int cw = columnPx(c);
        zRect cell{x + 1, t, x + cw - v - 1, bo};
        if (hadClip)
            cell = zRect{std::max(cell.left, clipBefore.left), std::max(cell.top, clipBefore.top),
                         std::min(cell.right, clipBefore.right), std::min(cell.bottom, clipBefore.bottom)};
        d.setClip(cell);
        const qLabelBox box = measureLabelText(info, font, 0, c.title.c_str());
        drawLabelText(info, d, font, 0, c.title.c_str(), x + (cw - v) / 2 - (box.right - box.left) / 2, titleY);
        const int k = c.rowCount() - firstRow;
        qData* data = c.rowData();
        if (k > 0 && data) {
            const int rows = std::min<int>(k, rowsShown);
            const int padPx = lengthPx(c.padding * charWidth, sx);
            const bool text = c.showsText();
            for (int j = 0; j < rows; ++j) {
                const int y = rowTop(j) + (rowTop(j + 1) - rowTop(j) - lineH) / 2;
                const uint32_t e = uint32_t(firstRow + j);
                if (text) {
                    const std::string s = c.shown->type == VT_BOOLEAN ? (data->boolAt(e) ? "True" : "False")
                                                                      : data->stringAt(e);
                    plainText(d, f, x + padPx, y, s);
                    continue;
                }
                const qCellText ct = cellText(c, *data, e);
                int right = x + cw - v - padPx;
                if (ct.imagIsStars()) {
                    const int w = measureTextRun(info, font, ct.imag.c_str(), 0).width;
                    right -= w;
                    plainText(d, f, right, y, ct.imag);
                } else if (!ct.imag.empty()) {
                    right -= iW;
                    plainText(d, f, right, y, "i");
                    right -= drawAlignedNumber(info, d, font, right, y, 1, ct.imag.c_str());
                }
                if (ct.sign) {
                    const int w = ct.sign == '+' ? plusW : minusW;
                    right -= w;
                    plainText(d, f, right, y, ct.sign == '+' ? " + " : " - ");
                }
                if (ct.realIsStars()) {
                    const int w = measureTextRun(info, font, ct.real.c_str(), 0).width;
                    plainText(d, f, right - w, y, ct.real);
                } else if (!ct.real.empty()) {
                    drawAlignedNumber(info, d, font, right, y, 1, ct.real.c_str());
                }
            }
        }
        x += cw;
    }
    if (hadClip) d.setClip(clipBefore);
    else d.clearClip();
    d.setTextColor(oldText);
    d.setBackMode(oldMode);
}

void qTable::paint(int x, int bottom, int widthPx, int heightPx, int, const qDrawTarget& target, int) {
    if (widthPx <= 0 || heightPx <= 0 || !info_ || !target.display) return;
    if (target.refreshOnly && !needsRefresh()) return;
    zDisplay& d = *target.display;
    if (d.kind() == zDisplayKind::Window) {
        const bool fresh = !cachedBitmap || cachedBitmap->width() != widthPx || cachedBitmap->height() != heightPx;
        if (fresh) cachedBitmap = std::make_unique<zBitmap>(widthPx, heightPx);
        if (fresh || needsRefresh()) {
            zBitmapDisplay bd(*cachedBitmap);
            bd.acquire();
            draw(0, 0, widthPx, heightPx, bd);
            bd.release();
        }
        clearRefresh();
        drawCachedBitmap(nullptr, target, x, bottom, widthPx, heightPx);
        return;
    }
    const zColor text = d.textColor(), back = d.backColor();
    draw(x, bottom - heightPx, x + widthPx, bottom, d);
    d.setTextColor(text);
    d.setBackColor(back);
    clearRefresh();
}
