// The sieves that keep a picture of a graph's trace bounded by its pixels:
// a trace drawn into a recording (a copy to the clipboard, an RTF picture)
// is drawn at the recording's own pixels, and of millions of points only
// what those pixels can show is drawn. Each sieve drops shapes that leave
// the picture as it is:
// - qSymbolSieve: symbols looked at from the last drawn to the first; a
//   symbol is dropped when those drawn later paint every pixel it paints
//   (its pixels are known from one symbol drawn on a bitmap);
// - qBarSieve: bars from the last to the first; a filled bar is dropped
//   when one drawn later at its pixel column on its side of the base is at
//   least as long (its fill and outline cover the first one's), unless the
//   first one's end line reaches past the base, and any bar is dropped
//   when the same bar is drawn later;
// - qColumnRuns: the rows that lines of one pen cover in one pixel column,
//   joined where they meet (their order does not matter: they paint one
//   colour).
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

class qSymbolSieve {
public:
    // Symbols whose pixels are `footprint` (width x height, a byte a pixel,
    // nonzero where a symbol drawn with its centre at centreX, centreY
    // paints), drawn under a clip of clipLeft..clipRight by
    // clipTop..clipBottom (inclusive): pixels outside it do not count.
    // With a grain of more than a pixel the picture is looked at in squares
    // of grain x grain pixels (its pixels on the screen): of the symbols
    // whose centres share a square only the last shows, and a symbol is
    // dropped when the squares it touches are all touched by later ones
    // (it would change them by a shade at most).
    qSymbolSieve(int clipLeft, int clipTop, int clipRight, int clipBottom, const std::vector<uint8_t>& footprint,
                 int width, int height, int centreX, int centreY, int grain = 1);
    // Called from the last symbol drawn to the first: whether the one at
    // (x, y) can show; a kept symbol covers its pixels for the ones asked
    // about after it.
    bool shows(int x, int y);

private:
    struct Span {
        int dy, x0, x1;  // pixels x0..x1 of row dy, from the centre
    };
    static std::vector<Span> spansOf(const std::vector<uint8_t>& mask, int width, int height, int cx, int cy);
    bool covered(const std::vector<Span>& spans, int x, int y) const;
    bool rowCovered(int row, int x0, int x1) const;  // clip-relative
    void cover(int x, int y);
    bool showsInSquares(int x, int y);
    const std::vector<Span>& squaresAt(int sx, int sy);
    int left_, top_, width_, height_;  // the clip
    int words_;                        // a row's 64-bit words
    std::vector<uint64_t> covered_;    // a bit a pixel of the clip
    std::vector<Span> spans_, grown_;  // the footprint, and grown by a cell
    // Centres by cells of kCell x kCell pixels from the clip's corner (and
    // a margin of the footprint's size around it): a cell is hidden when
    // any centre in it would be, as found when the kept count was
    // `checkedAt_`.
    static constexpr int kCell = 8;
    int cellLeft_ = 0, cellTop_ = 0, cellsX_ = 0, cellsY_ = 0;
    std::vector<uint8_t> hidden_;
    std::vector<uint32_t> checkedAt_;
    uint32_t kept_ = 1;
    int grain_ = 1, grainsX_ = 0;
    // Centres already asked about, a bit a pixel of the cells: the same
    // symbol drawn later hides one.
    std::vector<uint64_t> taken_;
    // The footprint in squares, for each place of a centre in its square.
    std::vector<std::vector<Span>> bySquare_;
};

class qBarSieve {
public:
    // Bars centred on columns left..right reaching rows top..bottom
    // (inclusive), standing on the row `base`, outlined by a pen `outline`
    // pixels wide (0: none); `filled`: the bars are filled (else a bar
    // hides only the same bar).
    // Bars within one column of `grain` pixels count as at one column.
    qBarSieve(int left, int right, int top, int bottom, int base, bool filled, int outline, int grain = 1);
    // Called from the last bar drawn to the first: whether the bar at
    // column x reaching row y can show.
    bool shows(int x, int y);

private:
    int left_, right_, top_, bottom_, base_;
    bool filled_;
    int outline_, grain_, columns_;
    std::vector<int> above_, below_;  // the furthest end drawn later, a column
    std::vector<uint64_t> ends_;      // bars drawn later, a bit a column and row
};

// Ranges in one pixel column (of rows, or of a wide pen's extents), joined
// where they overlap or lie at most `gap` apart.
class qColumnRuns {
public:
    explicit qColumnRuns(int gap = 1) : gap_(gap) {}
    void add(int first, int last) {
        if (first > last) std::swap(first, last);
        // A range meeting the last one added joins it at once: lines that
        // come back to a column mostly do so near where they left it.
        if (!runs_.empty()) {
            std::pair<int, int>& back = runs_.back();
            if (int64_t(first) <= int64_t(back.second) + gap_ && int64_t(back.first) <= int64_t(last) + gap_) {
                back.first = std::min(back.first, first);
                back.second = std::max(back.second, last);
                return;
            }
        }
        push(first, last);
    }
    bool empty() const { return runs_.empty(); }
    // The joined runs from top to bottom; empties the set.
    std::vector<std::pair<int, int>> take();
    std::size_t size() const { return runs_.size(); }

private:
    void push(int first, int last);
    void join();
    int gap_;
    std::vector<std::pair<int, int>> runs_;
    std::size_t joinedUpTo_ = 0;
};
