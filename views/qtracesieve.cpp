// The sieves of a trace drawn into a recording: coverage is kept a bit a
// pixel of the clip, checked and set a row's span of 64 pixels at a time.
#include "views/qtracesieve.h"

#include <algorithm>
#include <climits>
#include <cmath>

std::vector<qSymbolSieve::Span> qSymbolSieve::spansOf(const std::vector<uint8_t>& mask, int width, int height,
                                                      int cx, int cy) {
    std::vector<Span> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!mask[std::size_t(y) * std::size_t(width) + std::size_t(x)]) continue;
            int e = x;
            while (e + 1 < width && mask[std::size_t(y) * std::size_t(width) + std::size_t(e + 1)]) ++e;
            out.push_back(Span{y - cy, x - cx, e - cx});
            x = e;
        }
    return out;
}

qSymbolSieve::qSymbolSieve(int clipLeft, int clipTop, int clipRight, int clipBottom,
                           const std::vector<uint8_t>& footprint, int width, int height, int centreX, int centreY,
                           int grain)
    : left_(clipLeft), top_(clipTop), width_(std::max(0, clipRight - clipLeft + 1)),
      height_(std::max(0, clipBottom - clipTop + 1)) {
    grain_ = std::max(1, grain);
    if (footprint.size() < std::size_t(width) * std::size_t(height)) return;
    spans_ = spansOf(footprint, width, height, centreX, centreY);
    if (grain_ > 1) {
        // Squares: the coverage a bit a square, the centres' squares
        // taken a bit each (from a footprint's size outside the clip).
        width_ = (width_ + grain_ - 1) / grain_;
        height_ = (height_ + grain_ - 1) / grain_;
        words_ = (width_ + 63) / 64;
        covered_.assign(std::size_t(words_) * std::size_t(height_), 0);
        cellLeft_ = left_ - (width / grain_ + 1) * grain_;
        cellTop_ = top_ - (height / grain_ + 1) * grain_;
        grainsX_ = width_ + 2 * (width / grain_ + 1);
        const std::size_t grainsY = std::size_t(height_ + 2 * (height / grain_ + 1));
        taken_.assign((std::size_t(grainsX_) * grainsY + 63) / 64, 0);
        return;
    }
    words_ = (width_ + 63) / 64;
    covered_.assign(std::size_t(words_) * std::size_t(height_), 0);
    // The footprint of every centre of a cell at once.
    const int gw = width + kCell - 1, gh = height + kCell - 1;
    std::vector<uint8_t> grown(std::size_t(gw) * std::size_t(gh), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (footprint[std::size_t(y) * std::size_t(width) + std::size_t(x)])
                for (int dy = 0; dy < kCell; ++dy)
                    for (int dx = 0; dx < kCell; ++dx) grown[std::size_t(y + dy) * std::size_t(gw) + std::size_t(x + dx)] = 1;
    grown_ = spansOf(grown, gw, gh, centreX, centreY);
    // Centres whose footprint can reach the clip.
    cellLeft_ = left_ - width;
    cellTop_ = top_ - height;
    cellsX_ = (width_ + 2 * width) / kCell + 1;
    cellsY_ = (height_ + 2 * height) / kCell + 1;
    const std::size_t cells = std::size_t(cellsX_) * std::size_t(cellsY_);
    hidden_.assign(cells, 0);
    checkedAt_.assign(cells, 0);
    grainsX_ = cellsX_ * kCell;
    taken_.assign((std::size_t(grainsX_) * std::size_t(cellsY_ * kCell) + 63) / 64, 0);
}

bool qSymbolSieve::rowCovered(int row, int x0, int x1) const {
    const uint64_t* r = covered_.data() + std::size_t(row) * std::size_t(words_);
    int w0 = x0 / 64, w1 = x1 / 64;
    const uint64_t first = ~uint64_t(0) << (x0 % 64);
    const uint64_t last = ~uint64_t(0) >> (63 - x1 % 64);
    if (w0 == w1) return (r[w0] & (first & last)) == (first & last);
    if ((r[w0] & first) != first || (r[w1] & last) != last) return false;
    for (int w = w0 + 1; w < w1; ++w)
        if (r[w] != ~uint64_t(0)) return false;
    return true;
}

bool qSymbolSieve::covered(const std::vector<Span>& spans, int x, int y) const {
    for (const Span& s : spans) {
        const int row = y + s.dy - top_;
        if (row < 0 || row >= height_) continue;
        const int x0 = std::max(x + s.x0 - left_, 0), x1 = std::min(x + s.x1 - left_, width_ - 1);
        if (x0 > x1) continue;
        if (!rowCovered(row, x0, x1)) return false;
    }
    return true;
}

void qSymbolSieve::cover(int x, int y) {
    for (const Span& s : spans_) {
        const int row = y + s.dy - top_;
        if (row < 0 || row >= height_) continue;
        const int x0 = std::max(x + s.x0 - left_, 0), x1 = std::min(x + s.x1 - left_, width_ - 1);
        if (x0 > x1) continue;
        uint64_t* r = covered_.data() + std::size_t(row) * std::size_t(words_);
        for (int w = x0 / 64; w <= x1 / 64; ++w) {
            uint64_t m = ~uint64_t(0);
            if (w == x0 / 64) m &= ~uint64_t(0) << (x0 % 64);
            if (w == x1 / 64) m &= ~uint64_t(0) >> (63 - x1 % 64);
            r[w] |= m;
        }
    }
    ++kept_;
}

namespace {

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

bool qSymbolSieve::showsInSquares(int x, int y) {
    const int gx = floorDiv(x - cellLeft_, grain_), gy = floorDiv(y - cellTop_, grain_);
    if (gx < 0 || gy < 0 || gx >= grainsX_ || std::size_t(gy) * std::size_t(grainsX_) >= taken_.size() * 64)
        return false;  // too far outside the clip to reach it
    const std::size_t at = std::size_t(gy) * std::size_t(grainsX_) + std::size_t(gx);
    if (at / 64 >= taken_.size()) return false;
    uint64_t& word = taken_[at / 64];
    const uint64_t bit = uint64_t(1) << (at % 64);
    if (word & bit) return false;
    word |= bit;
    // The squares the symbol touches, a span of them a row of squares,
    // from where its centre lies within its square.
    const int X = x - left_, Y = y - top_;
    const int qx = floorDiv(X, grain_), qy = floorDiv(Y, grain_);
    const std::vector<Span>& squares = squaresAt(X - qx * grain_, Y - qy * grain_);
    auto each = [&](auto use) {
        for (const Span& s : squares) {
            const int row = qy + s.dy;
            if (row < 0 || row >= height_) continue;
            const int c0 = std::max(qx + s.x0, 0), c1 = std::min(qx + s.x1, width_ - 1);
            if (c0 > c1) continue;
            if (!use(row, c0, c1)) return false;
        }
        return true;
    };
    if (each([&](int row, int c0, int c1) { return rowCovered(row, c0, c1); })) return false;
    each([&](int row, int c0, int c1) {
        uint64_t* r = covered_.data() + std::size_t(row) * std::size_t(words_);
        for (int c = c0; c <= c1; ++c) r[c / 64] |= uint64_t(1) << (c % 64);
        return true;
    });
    return true;
}

// The footprint's spans in squares for a centre at (sx, sy) within its
// square: rows and columns of squares from the centre's one, spans of a
// row joined where they meet (a symbol's many pixel rows fall in a few
// rows of squares). Found once for each place in a square.
const std::vector<qSymbolSieve::Span>& qSymbolSieve::squaresAt(int sx, int sy) {
    if (bySquare_.empty()) bySquare_.resize(std::size_t(grain_) * std::size_t(grain_));
    std::vector<Span>& out = bySquare_[std::size_t(sy) * std::size_t(grain_) + std::size_t(sx)];
    if (!out.empty() || spans_.empty()) return out;
    for (const Span& s : spans_)
        out.push_back(Span{floorDiv(sy + s.dy, grain_), floorDiv(sx + s.x0, grain_), floorDiv(sx + s.x1, grain_)});
    std::sort(out.begin(), out.end(), [](const Span& a, const Span& b) { return a.dy != b.dy ? a.dy < b.dy : a.x0 < b.x0; });
    std::size_t k = 0;
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (out[i].dy == out[k].dy && out[i].x0 <= out[k].x1 + 1) out[k].x1 = std::max(out[k].x1, out[i].x1);
        else out[++k] = out[i];
    }
    out.resize(k + 1);
    return out;
}

bool qSymbolSieve::shows(int x, int y) {
    if (spans_.empty()) return true;
    if (grain_ > 1) return showsInSquares(x, y);
    const int64_t cx = (int64_t(x) - cellLeft_) / kCell, cy = (int64_t(y) - cellTop_) / kCell;
    if (int64_t(x) >= cellLeft_ && int64_t(y) >= cellTop_ && cx < cellsX_ && cy < cellsY_) {
        const std::size_t at = std::size_t(int64_t(y) - cellTop_) * std::size_t(grainsX_) +
                               std::size_t(int64_t(x) - cellLeft_);
        uint64_t& word = taken_[at / 64];
        const uint64_t bit = uint64_t(1) << (at % 64);
        if (word & bit) return false;
        word |= bit;
        const std::size_t c = std::size_t(cy) * std::size_t(cellsX_) + std::size_t(cx);
        if (hidden_[c]) return false;
        if (checkedAt_[c] != kept_) {
            // Looked at again only once more symbols were kept.
            checkedAt_[c] = kept_;
            if (covered(grown_, cellLeft_ + int(cx) * kCell, cellTop_ + int(cy) * kCell)) {
                hidden_[c] = 1;
                return false;
            }
        }
    } else {
        // Far outside the clip: nothing of it shows.
        return false;
    }
    if (covered(spans_, x, y)) return false;
    cover(x, y);
    return true;
}

qBarSieve::qBarSieve(int left, int right, int top, int bottom, int base, bool filled, int outline, int grain)
    : left_(left), right_(right), top_(top), bottom_(bottom), base_(base), filled_(filled), outline_(outline),
      grain_(std::max(1, grain)) {
    columns_ = right >= left ? (right - left) / grain_ + 1 : 0;
    above_.assign(std::size_t(columns_), INT_MAX);
    below_.assign(std::size_t(columns_), INT_MIN);
    const std::size_t rows = bottom >= top ? std::size_t(bottom - top) / std::size_t(grain_) + 1 : 0;
    ends_.assign((std::size_t(columns_) * rows + 63) / 64, 0);
}

bool qBarSieve::shows(int x, int y) {
    if (x < left_ || x > right_ || y < top_ || y > bottom_) return true;
    const std::size_t i = std::size_t(x - left_) / std::size_t(grain_);
    // The same bar drawn later hides this one whatever it is.
    const std::size_t at = std::size_t(y - top_) / std::size_t(grain_) * std::size_t(columns_) + i;
    if (ends_[at / 64] & (uint64_t(1) << (at % 64))) return false;
    ends_[at / 64] |= uint64_t(1) << (at % 64);
    if (!filled_) return true;
    // An end line reaching past the base is not covered by a longer bar,
    // whose fill and sides stop at the base.
    const bool clear = outline_ == 0 || std::abs(y - base_) > outline_ + 1;
    if (y <= base_) {
        if (clear && above_[i] <= y) return false;
        above_[i] = std::min(above_[i], y);
    } else {
        if (clear && below_[i] >= y) return false;
        below_[i] = std::max(below_[i], y);
    }
    return true;
}

void qColumnRuns::push(int first, int last) {
    runs_.emplace_back(first, last);
    // Joined now and then, so that a column of many lines holds few runs.
    if (runs_.size() >= 2 * joinedUpTo_ + 64) join();
}

void qColumnRuns::join() {
    std::sort(runs_.begin(), runs_.end());
    std::size_t k = 0;
    for (std::size_t i = 1; i < runs_.size(); ++i) {
        if (int64_t(runs_[i].first) <= int64_t(runs_[k].second) + gap_) runs_[k].second = std::max(runs_[k].second, runs_[i].second);
        else runs_[++k] = runs_[i];
    }
    runs_.resize(runs_.empty() ? 0 : k + 1);
    joinedUpTo_ = runs_.size();
}

std::vector<std::pair<int, int>> qColumnRuns::take() {
    join();
    std::vector<std::pair<int, int>> out;
    out.swap(runs_);
    joinedUpTo_ = 0;
    return out;
}
