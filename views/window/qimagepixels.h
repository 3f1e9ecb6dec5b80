// The pieces an image's pixels are made of: the colour map a value goes
// through (built-in grey, a count of grey levels, a grey vector, a colour
// matrix of n x 3, or packed RGB), the plan that turns one matrix direction
// into spans of device pixels with the elements (and weights) each span
// shows, and the sink the cells are written into - the cached bitmap's rows
// on the screen, rectangles of merged runs of one colour elsewhere.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/qt/zbitmap.h"
#include "platform/qt/zbitmaprows.h"
#include "platform/qt/zdisplay.h"

struct qVar;

struct qImageColors {
    // Where the colour of a level comes from: the colour table's variable
    // is a number of grey levels, a vector of greys or rows of RGB.
    enum Mode : int { LEVELS_BUILT_IN = -1, LEVELS_COUNTED = 0, LEVELS_GREY_VECTOR = 1, LEVELS_COLOUR_ROWS = 2 };
    int mode = LEVELS_BUILT_IN;
    int levels = 256;
    bool rgb = false;
    double from = 0, to = 0, span = 0;  // the value scale
    std::vector<zColor> greys, rows;

    // The map of a colour-table variable (none, or RGB on: the built-in grey).
    void prepare(const qVar* table, bool rgbMode);
    zColor levelColor(int level) const;
    // A value's colour: its level (not a number: level 0) or, in RGB mode,
    // its packed colour (black for NaN or beyond the int32 range).
    zColor colorOf(double value) const;
};

struct qImagePlan {
    struct Span {
        int width = 0;  // device pixels
        std::vector<std::pair<int, double>> parts;  // element (drawing order) and weight
    };
    std::vector<Span> spans;

    // n pixels per element.
    void cells(int count, int n);
    // One pixel per block of n elements; a last partial block kept or dropped.
    void blocks(int count, int n, bool keepPartial);
    // f >= 1 pixels per element: floor(f) wide cells, each remainder a
    // one-pixel strip blending the element with the next.
    void enlarge(int count, double f);
    // f < 1: each pixel covers 1/f elements, the cut one shared by weight.
    void shrink(int count, double f);
};

class qImageCellSink {
public:
    // lines stack downwards (odd false: lines are pixel rows) or rightwards.
    qImageCellSink(zDisplay& d, zBitmap* bitmap, bool odd) : d_(d), bitmap_(bitmap), odd_(odd) {
        clip_ = d.hasClip() ? d.clipBox() : zRect{-1000000000, -1000000000, 1000000000, 1000000000};
        if (bitmap_) clip_ = zRect{std::max(clip_.left, 0), std::max(clip_.top, 0),
                                   std::min(clip_.right, bitmap_->width()), std::min(clip_.bottom, bitmap_->height())};
    }
    void beginLine(int at, int thickness) {
        line_ = at;
        thick_ = thickness;
        runStart_ = runEnd_ = 0;
        running_ = false;
    }
    void cell(int at, int length, zColor c) {
        if (length <= 0 || thick_ <= 0) return;
        if (bitmap_) {
            writeDirect(at, length, c);
            return;
        }
        if (running_ && c == runColor_ && at == runEnd_) {
            runEnd_ = at + length;
            return;
        }
        flush();
        running_ = true;
        runColor_ = c;
        runStart_ = at;
        runEnd_ = at + length;
    }
    void endLine() { flush(); }

private:
    void flush() {
        if (!running_) return;
        running_ = false;
        const zRect r = odd_ ? zRect{line_, runStart_, line_ + thick_, runEnd_}
                             : zRect{runStart_, line_, runEnd_, line_ + thick_};
        d_.fillRect(r, runColor_);
    }
    void writeDirect(int at, int length, zColor c) {
        int x0 = odd_ ? line_ : at, x1 = odd_ ? line_ + thick_ : at + length;
        int y0 = odd_ ? at : line_, y1 = odd_ ? at + length : line_ + thick_;
        x0 = std::max(x0, clip_.left);
        x1 = std::min(x1, clip_.right);
        y0 = std::max(y0, clip_.top);
        y1 = std::min(y1, clip_.bottom);
        if (x0 >= x1 || y0 >= y1) return;
        const uint32_t word = zBitmapRowWord(c);
        for (int y = y0; y < y1; ++y) {
            uint32_t* row = zBitmapRowWords(*bitmap_, y);
            if (!row) return;
            for (int x = x0; x < x1; ++x) row[x] = word;
        }
    }
    zDisplay& d_;
    zBitmap* bitmap_;
    bool odd_;
    zRect clip_;
    int line_ = 0, thick_ = 0, runStart_ = 0, runEnd_ = 0;
    bool running_ = false;
    zColor runColor_ = 0;
};
