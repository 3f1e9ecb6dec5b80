// The block-mark strip: two backgrounds, five marks in two colour sets and
// the return arrow, drawn with one-pixel lines that stop before their last
// point. Each cell is also kept as its own image, so that the editors'
// margin paint copies whole images instead of cutting them out each time.
#include "ui/qblockdisp.h"

#include <new>

namespace {

std::unique_ptr<qBlockDisp> gBlockDisp;

zColor toColor(const qColor4& c) { return zRGB(c.red, c.green, c.blue); }
bool sameRgb(const qColor4& a, const qColor4& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

}  // namespace

qBlockDisp::qBlockDisp(zDisplay*, int cellWidth, int cellHeight, const qColor4& mark, const qColor4& background,
                       const qColor4& mark2, const qColor4& background2)
    : mark_(mark), background_(background), mark2_(mark2), background2_(background2), cellWidth_(cellWidth),
      cellHeight_(cellHeight), bitmap_(kCells * cellWidth, cellHeight) {
    paint();
}

qBlockDisp::~qBlockDisp() = default;

void qBlockDisp::setColors(const qColor4& background, const qColor4& mark2, const qColor4& background2) {
    if (sameRgb(background, background_)) return;
    background_ = background;
    mark2_ = mark2;
    background2_ = background2;
    paint();
}

void qBlockDisp::paint() {
    const int w = cellWidth_, h = cellHeight_, h2 = h / 2;
    {
        zBitmapDisplay d(bitmap_);
        if (!d.acquire()) {
            d.release();
            return;
        }
        d.fillRect({0, 0, 6 * w, h}, toColor(background_));
        d.fillRect({5 * w, 0, 12 * w, h}, toColor(background2_));
        // A mark the colour of its background would vanish: grey instead,
        // or black on a grey background.
        zColor pen1 = toColor(mark_);
        if (sameRgb(mark_, background_))
            pen1 = sameRgb(background_, {128, 128, 128, 0}) ? zRGB(0, 0, 0) : zRGB(128, 128, 128);
        const zColor pen2 = toColor(mark2_);
        auto line = [&](std::initializer_list<zPoint> points) {
            auto it = points.begin();
            d.moveTo(it->x, it->y);
            for (++it; it != points.end(); ++it) d.lineTo(it->x, it->y);
        };
        d.setPen({zPenStyle::Solid, 0, pen1});
        for (int g = 0; g < 2; ++g) {
            const int x0 = 5 * w * g;
            int x = x0;
            line({{x + 2, 0}, {x + 2, h}});
            x = x0 + w;
            line({{x + w - 2, 0}, {x + 2, 0}, {x + 2, h}});
            x = x0 + 2 * w;
            line({{x + w - 2, 0}, {x + 2, 0}, {x + 2, h - 1}, {x + w - 1, h - 1}});
            line({{x + 2, h2}, {x + w - 1, h2}});
            x = x0 + 3 * w;
            line({{x + w - 2, 0}, {x + 2, 0}, {x + 2, h - 1}, {x + w - 1, h - 1}});
            x = x0 + 4 * w;
            line({{x + 2, 0}, {x + 2, h - 1}, {x + w - 1, h - 1}});
            d.setPen({zPenStyle::Solid, 0, pen2});
        }
        const int x = 10 * w;
        line({{x + w - 2, h2 - 3}, {x + w - 2, h2 + 1}, {x, h2 + 1}});
        line({{x, h2 + 1}, {x, h2 + 2}});
        line({{x + 1, h2}, {x + 1, h2 + 3}});
        line({{x + 2, h2 - 1}, {x + 2, h2 + 4}});
        d.release();
    }
    for (int c = 0; c < kCells; ++c) {
        zBitmap cell(w, h);
        for (int y = 0; y < h; ++y)
            for (int px = 0; px < w; ++px) cell.setPixel(px, y, bitmap_.pixel(c * w + px, y));
        cells_[c] = cell;
    }
}

void qBlockDisp::copy(zDisplay& display, int x, int y, int width, int height, int srcX, int srcY) const {
    if (width <= 0 || height <= 0) return;
    if (srcY == 0 && width == cellWidth_ && height == cellHeight_ && srcX >= 0 && srcX % cellWidth_ == 0 &&
        srcX / cellWidth_ < kCells) {
        display.drawBitmap(x, y, cells_[srcX / cellWidth_]);
        return;
    }
    // Any other part: cut it out (pixels outside the strip are black, as a
    // copy from outside a bitmap gives).
    zBitmap part(width, height);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) part.setPixel(px, py, bitmap_.pixel(srcX + px, srcY + py));
    display.drawBitmap(x, y, part);
}

qBlockDisp* blockDisp() { return gBlockDisp.get(); }

int makeBlockMarkBitmap(zDisplay* display, int cellWidth, int cellHeight, const qColor4& mark,
                        const qColor4& background, const qColor4& mark2, const qColor4& background2) {
    gBlockDisp.reset();
    if (cellWidth < 1 || cellHeight < 1) return 0;
    gBlockDisp.reset(new (std::nothrow)
                         qBlockDisp(display, cellWidth, cellHeight, mark, background, mark2, background2));
    if (gBlockDisp && gBlockDisp->bitmap().isNull()) gBlockDisp.reset();
    return gBlockDisp ? 1 : 0;
}

void destroyBlockMarkBitmap() { gBlockDisp.reset(); }
