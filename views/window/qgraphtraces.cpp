// Drawing a graph's traces into its data area: lines, staircases and bars
// of the Y values over the X values (or the element numbers), symbols at
// the points, error bars, a matrix as one curve per row, and the text "no
// valid traces" when nothing could be drawn. Values map to pixel offsets
// floor((g(v) - low) x pixels per unit), g being log10 on a logarithmic
// scale (-308 decades for values not above 0); offsets stay extended
// values until they are clamped to +-2^30 and made pixels, so far values
// never wrap. Solid one-pixel lines on the screen merge the points that
// fall into one pixel column, which draws the same pixels faster. A
// recording draws no more than its pixels show (qtracesieve.h): solid
// lines merged by column, dashes and error bars gathered by column (lines
// across columns too, once they are many), the symbols that later ones
// cover left out, bars drawn as their union where their order does not
// matter (else those later ones cover left out).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "docmodel/qdocinfo.h"
#include "interp/qvar.h"
#include "values/qdata.h"
#include "views/qgraphlinestyle.h"
#include "views/qtracesieve.h"
#include "views/window/qdisplaylinesink.h"
#include "views/window/qgraph.h"

namespace {

constexpr long double kPixelLimit = 1073741824.0L;  // 2^30

bool isNan(long double v) { return v != v; }

int pixelOf(long double offset) {
    if (isNan(offset)) return 0;
    return static_cast<int>(std::clamp(offset, -kPixelLimit, kPixelLimit));
}

// A whole offset (one floorOf made) as a pixel: rounding, which is exact
// here, runs without switching the FPU's rounding mode as truncation does.
int wholePixelOf(long double offset) {
    if (isNan(offset)) return 0;
    return static_cast<int>(std::lrint(std::clamp(offset, -kPixelLimit, kPixelLimit)));
}

// floor of an extended value. Adding and taking off 1.5 x 2^63 rounds to
// a whole number in the current (nearest) mode, which is exact below 2^62
// and, unlike std::floor, leaves the FPU's control word alone: this runs
// twice for every point of a trace.
long double floorOf(long double t) {
    if (!(std::fabs(t) < 0x1p62L)) return std::floor(t);
    constexpr long double magic = 0x1.8p63L;
    const long double r = (t + magic) - magic;
    return r > t ? r - 1 : r;
}

int sizePixels(double k, double v, double scale) { return zPixelsOf(std::ceil(k * v * scale)); }

// One direction's mapping of values to pixel offsets.
struct qValueMap {
    long double low = 0, perUnit = 0;
    bool logarithmic = false;
    double lowD = 0, perUnitD = 0;  // the two above as doubles, for map
    double insideLimit = 0, insideError = 0;  // for insideOffset
    int insideExtent = 0;
    qValueMap(long double l, long double p, bool log)
        : low(l), perUnit(p), logarithmic(log), lowD(static_cast<double>(l)), perUnitD(static_cast<double>(p)) {}
    long double g(long double v) const {
        if (!logarithmic || isNan(v)) return v;
        return v > 0 ? std::log10(v) : -308.0L;
    }
    long double offset(long double v) const { return floorOf((g(v) - low) * perUnit); }
    // The offset of v by doubles alone, where they decide it: on a linear
    // scale doubles give the same floor unless the product lies within its
    // rounding error of a whole number (or is not finite). False leaves the
    // offset to the extended computation. The floor goes through a 64-bit
    // truncation, which unlike std::floor needs no call.
    bool quickOffset(double v, double& f) const {
        if (logarithmic) return false;
        const double t = (v - lowD) * perUnitD;
        if (!(std::fabs(t) < 1e15)) return false;
        f = static_cast<double>(static_cast<int64_t>(t));
        if (f > t) f -= 1;
        const double error = (std::fabs(v) + std::fabs(lowD)) * std::fabs(perUnitD) * 1e-15 + 1e-290;
        return t - f > error && f + 1 - t > error;
    }
    // Whether v falls inside 0..extent, with its offset. By doubles alone
    // where they decide it: quickOffset's test with one error bound for
    // every value whose product lies below extent + 1 (their size is
    // bounded by it), so that a line's points inside the plot cost a few
    // operations each; otherwise as map gives it.
    bool insideOffset(double v, int& offsetOut) const {
        const double t = (v - lowD) * perUnitD;
        if (t >= 0 && t < insideLimit) {
            const int i = static_cast<int>(t);
            const double f = i;
            if (t - f > insideError && f + 1 - t > insideError) {
                offsetOut = i;
                return true;
            }
        }
        if (!logarithmic && !(t > -1 && t < insideLimit + 1)) return false;
        long double o;
        int p;
        map(v, o, p);
        if (!(o >= 0 && o <= insideExtent)) return false;
        offsetOut = p;
        return true;
    }
    void prepareInside(int extent) {
        const double a = std::fabs(perUnitD);
        insideExtent = extent;
        insideLimit = extent + 1.0;
        insideError = logarithmic ? std::numeric_limits<double>::quiet_NaN()
                                  : (2 * std::fabs(lowD) + (extent + 2.0) / a) * a * 1e-15 + 1e-290;
    }
    // The offset of v and its pixel.
    void map(double v, long double& offsetOut, int& pixelOut) const {
        double f;
        if (quickOffset(v, f)) {
            offsetOut = f;
            pixelOut = static_cast<int>(std::clamp(f, -1073741824.0, 1073741824.0));
            return;
        }
        offsetOut = offset(v);
        pixelOut = wholePixelOf(offsetOut);
    }
};

// The values one variable gives a curve: a scalar, a vector, or rows of a
// matrix (all of them with row number 0, else the one chosen).
struct qSeries {
    const qVar* var = nullptr;
    bool present = false;  // usable data of rank 0-2 with a row to show
    bool scalar = false;
    double scalarValue = 0;
    bool perRow = false;  // a matrix shown row by row
    uint32_t rows = 1, row = 0, length = 0;
    const double* data = nullptr;

    void select(const qVar* v, int rowNumber) {
        var = v;
        if (!qGraphTrace::isUsable(v) || v->rank > 2) return;
        if (v->rank == 0) {
            present = scalar = true;
            scalarValue = v->data->realValue();
            length = 1;
            return;
        }
        if (v->rank == 1) {
            data = v->data->realData();
            length = v->extent(0);
            present = data != nullptr;
            return;
        }
        const uint32_t count = v->extent(0);
        if (rowNumber == 0) {
            perRow = true;
            rows = count;
            row = 0;
        } else if (rowNumber >= 1 && static_cast<uint32_t>(rowNumber) <= count) {
            row = uint32_t(rowNumber - 1);
        } else {
            return;
        }
        length = v->extent(1);
        present = loadRow();
    }
    bool loadRow() {
        qData* r = row < var->extent(0) ? var->data->elementAt(row) : nullptr;
        data = r ? r->realData() : nullptr;
        return data != nullptr;
    }
    double at(uint32_t i) const { return scalar ? scalarValue : data[i]; }
};

// Lines of one pen and colour whose order does not matter, as a recording
// of a dense trace draws them: a line within one column of `grain` pixels
// (or shorter across than one) gathers into what it covers of the column
// it starts in, drawn joined at flush, at the column's middle when a column
// is more than a pixel; other lines are drawn at once. The caps of error
// bars (horizontal lines from x - cap to x + cap + 1) gather by row: caps
// whose pen bands touch are drawn as the first and last cap with the rows
// between filled by two vertical lines 2 cap wide at x and x + 1, which
// cover the same pixels. A pen of one pixel covers rows up to its end
// point's (left out); a wider one covers from end to end.
class qColumnLayer : public qLineSink {
public:
    // Of the lines across columns, the first `budget` are drawn as they
    // are, the others as what they cover of each column they cross.
    qColumnLayer(zDisplay& d, const zPen& pen, const zPen& after, int cap = 0, int grain = 1,
                 long budget = std::numeric_limits<long>::max())
        : d_(d), pen_(pen), after_(after), cap_(cap), grain_(std::max(1, grain)), thin_(pen.width <= 1),
          budget_(budget) {}
    ~qColumnLayer() { flush(); }

    void moveTo(int x, int y) override {
        at_ = {x, y};
        atColumn_ = columnOf(x);
    }
    void lineTo(int x, int y) override {
        // The column of the line's start is kept from the point before: a
        // division a point.
        const int column = x == at_.x ? atColumn_ : columnOf(x);
        if (column == atColumn_ || (grain_ > 1 && std::abs(x - at_.x) < grain_)) {
            if (y != at_.y) vertical(at_.x, at_.y, y);
        } else if (direct_ >= budget_) {
            if (at_.x < x) across(at_.x, at_.y, x, y, atColumn_, column);
            else across(x, y, at_.x, at_.y, column, atColumn_);
        } else {
            ++direct_;
            const zPoint now = d_.currentPosition();
            if (now.x != at_.x || now.y != at_.y) d_.moveTo(at_.x, at_.y);
            d_.lineTo(x, y);
        }
        at_ = {x, y};
        atColumn_ = column;
    }
    // A line across columns as the rows it covers in each (and a wide
    // pen's half width above and below): a trace whose X values go back
    // and forth crosses the columns again and again, and each column
    // keeps only the rows covered. The line runs from (x0, y0) to
    // (x1, y1), x0 < x1, in columns first..last.
    void across(int x0, int y0, int x1, int y1, int first, int last) {
        close();
        if (rows_.empty()) {
            rows_.assign(std::size_t(areaColumns_) * std::size_t(areaWords_), 0);
            solid_.assign(std::size_t(areaColumns_), Solid{});
        }
        const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
        const int half = thin_ ? 0 : pen_.width / 2;
        int c = first;
        if (dy > (int64_t(1) << 24) || dy < -(int64_t(1) << 24) || dx > (int64_t(1) << 24)) {
            // Far apart: by doubles.
            const double slope = double(dy) / double(dx);
            for (int a = x0;; a = ++c * grain_) {
                const int b = std::min(x1, c * grain_ + grain_ - 1);
                const double ya = y0 + slope * double(a - x0), yb = y0 + slope * double(b - x0);
                const double lo = std::floor(std::min(ya, yb)), hi = std::ceil(std::max(ya, yb));
                gather(c, int(std::max(lo, -1073741824.0)) - half, int(std::min(hi, 1073741824.0)) + half);
                if (c == last) break;
            }
            return;
        }
        // The line's row at x in 32.32 fixed point: rows from column to
        // column by whole numbers, no rounding of doubles.
        const int64_t origin = int64_t(y0) * (int64_t(1) << 32);
        constexpr int64_t kFraction = (int64_t(1) << 32) - 1;
        // A line whose columns and rows (its ends' rows, and the pen's
        // half width about them) lie in the area, as a zigzag's do: its
        // columns' words in turn, no test a column. The rows each column
        // gets are those of the loop below.
        const int rowLow = std::min(y0, y1) - half - areaTop_, rowHigh = std::max(y0, y1) + half - areaTop_;
        if (first >= areaColumn_ && last < areaColumn_ + areaColumns_ && rowLow >= 0 &&
            rowHigh < areaWords_ * 64) {
            // Nothing to set when each column has the rows between the
            // line's ends set throughout already: a zigzag crosses its
            // columns many thousand times, mostly within rows they have.
            Solid* solid = solid_.data() + (first - areaColumn_);
            const int columns = last - first + 1;
            int k = 0;
            while (k < columns && solid[k].low <= rowLow && solid[k].high >= rowHigh) ++k;
            if (k == columns) return;
            const int64_t step = dy * (int64_t(1) << 32) / dx;
            uint64_t* w = rows_.data() + std::size_t(first - areaColumn_) * std::size_t(areaWords_);
            const int lift = half + areaTop_;
            int64_t ya = origin;
            for (int b = std::min(x1, c * grain_ + grain_ - 1);; w += areaWords_, ++solid) {
                const int64_t yb = origin + step * (b - x0);
                const int64_t lo = step >= 0 ? ya : yb, hi = step >= 0 ? yb : ya;
                const int r0 = int(lo >> 32) - lift, r1 = int((hi + kFraction) >> 32) + half - areaTop_;
                if (solid->low > r0 || solid->high < r1) {
                    setRows(w, unsigned(r0), unsigned(r1));
                    solid->add(r0, r1);
                }
                if (++c > last) break;
                ya = yb + step;  // the next column's first pixel, b + 1
                b = std::min(x1, b + grain_);
            }
            return;
        }
        const int64_t step = dy * (int64_t(1) << 32) / dx;
        for (int a = x0;; a = ++c * grain_) {
            // From a to the column's end (or the line's): the rows it
            // reaches, rounded out.
            const int b = std::min(x1, c * grain_ + grain_ - 1);
            const int64_t ya = origin + step * (a - x0), yb = origin + step * (b - x0);
            const int64_t lo = std::min(ya, yb), hi = std::max(ya, yb);
            gather(c, int(lo >> 32) - half, int((hi + kFraction) >> 32) + half);
            if (c == last) break;
        }
    }
    // The area lines across columns are gathered in: a bit a row of each
    // column (a zigzag visits its columns many million times, each time
    // at other rows); what falls outside goes to the column's list.
    void setArea(int left, int top, int right, int bottom) {
        areaColumn_ = columnOf(left);
        areaColumns_ = std::max(0, columnOf(right) - areaColumn_ + 1);
        areaTop_ = top;
        areaWords_ = std::max(0, (bottom - top) / 64 + 1);
    }
    [[gnu::always_inline]] void gather(int c, int low, int high) {
        const unsigned k = unsigned(c - areaColumn_);
        const unsigned r0 = unsigned(low - areaTop_), r1 = unsigned(high - areaTop_);
        if (k >= unsigned(areaColumns_) || r0 > r1 || r1 >= unsigned(areaWords_) * 64u) {
            outside(c, low, high);
            return;
        }
        setRows(rows_.data() + std::size_t(k) * std::size_t(areaWords_), r0, r1);
    }
    // Rows r0..r1 (from the area's top) of a column's words.
    [[gnu::always_inline]] static void setRows(uint64_t* w, unsigned r0, unsigned r1) {
        const unsigned w0 = r0 / 64, w1 = r1 / 64;
        const uint64_t first = ~uint64_t(0) << (r0 % 64), last = ~uint64_t(0) >> (63 - r1 % 64);
        if (w0 == w1) {
            w[w0] |= first & last;
            return;
        }
        w[w0] |= first;
        for (unsigned i = w0 + 1; i < w1; ++i) w[i] = ~uint64_t(0);
        w[w1] |= last;
    }
    [[gnu::noinline]] void outside(int c, int low, int high) { keyed(c, c * grain_).runs.add(low, high); }
    // The gathered rows as ranges of their columns.
    void ungather() {
        if (rows_.empty()) return;
        for (int k = 0; k < areaColumns_; ++k) {
            const uint64_t* w = rows_.data() + std::size_t(k) * std::size_t(areaWords_);
            int start = -1;
            for (int r = 0; r <= areaWords_ * 64; ++r) {
                const bool set = r < areaWords_ * 64 && ((w[r / 64] >> (r % 64)) & 1);
                if (set && start < 0) start = r;
                if (!set && start >= 0) {
                    const int c = areaColumn_ + k;
                    keyed(c, c * grain_).runs.add(areaTop_ + start, areaTop_ + r - 1);
                    start = -1;
                }
                // Whole words of nothing skipped.
                if (!set && r % 64 == 0 && r / 64 < areaWords_ && w[r / 64] == 0) r += 63;
            }
        }
        rows_.clear();
    }
    // The line from (x, y0) to (x, y1). A wide pen's lines that go on from
    // one another in a column cover what lies between their extremes: they
    // are held as one open run until the line leaves the column.
    void vertical(int x, int y0, int y1) {
        if (y0 == y1) return;
        if (!thin_) {
            const int key = columnOf(x);
            if (open_ && key == openKey_ && y0 >= openLow_ && y0 <= openHigh_) {
                openLow_ = std::min(openLow_, y1);
                openHigh_ = std::max(openHigh_, y1);
                return;
            }
            close();
            open_ = true;
            openKey_ = key;
            openX_ = x;
            openLow_ = std::min(y0, y1);
            openHigh_ = std::max(y0, y1);
            return;
        }
        Column& c = column(x);
        if (y1 > y0) c.runs.add(y0, y1 - 1);
        else c.runs.add(y1 + 1, y0);
    }
    void cap(int x, int row) { column(x).caps.add(row, row); }
    void flush() {
        close();
        ungather();
        if (columns_.empty()) return;
        d_.setPen(pen_);
        for (auto& [key, c] : columns_) {
            const int x = grain_ > 1 ? key * grain_ + grain_ / 2 : c.x;
            for (const auto& [a, b] : c.runs.take()) {
                d_.moveTo(x, a);
                d_.lineTo(x, thin_ ? b + 1 : b);
            }
            for (const auto& [a, b] : c.caps.take()) {
                capLine(x, a);
                if (b != a) {
                    capLine(x, b);
                    c.fills.emplace_back(a, b);
                }
            }
        }
        bool wide = false;
        for (auto& [key, c] : columns_) {
            const int x = grain_ > 1 ? key * grain_ + grain_ / 2 : c.x;
            for (const auto& [a, b] : c.fills) {
                if (!wide) d_.setPen(zPen{zPenStyle::Solid, 2 * cap_, pen_.color});
                wide = true;
                for (int column : {x, x + 1}) {
                    d_.moveTo(column, a);
                    d_.lineTo(column, b);
                }
            }
        }
        columns_.clear();
        cache_.fill(Cached{});
        d_.setPen(after_);
    }

private:
    struct Column {
        Column(bool thin, int penWidth) : runs(thin ? 1 : 0), caps(thin ? 1 : std::max(1, penWidth)) {}
        int x = 0;
        qColumnRuns runs, caps;
        std::vector<std::pair<int, int>> fills;
    };
    int columnOf(int x) const { return x >= 0 ? x / grain_ : -((-x + grain_ - 1) / grain_); }
    void close() {
        if (!open_) return;
        open_ = false;
        column(openX_).runs.add(openLow_, openHigh_);
    }
    Column& column(int x) { return keyed(columnOf(x), x); }
    // The column of a key (its x set to x), found through a small cache:
    // the lines of a trace come back to the same few columns.
    Column& keyed(int key, int x) {
        Cached& c = cache_[std::size_t(key) & (kCache - 1)];
        if (!c.column || c.key != key) {
            c.key = key;
            c.column = &columns_.try_emplace(key, thin_, pen_.width).first->second;
        }
        c.column->x = x;
        return *c.column;
    }
    void capLine(int x, int row) {
        d_.moveTo(x - cap_, row);
        d_.lineTo(x + cap_ + 1, row);
    }
    zDisplay& d_;
    zPen pen_, after_;
    int cap_, grain_;
    bool thin_;
    std::map<int, Column> columns_;
    struct Cached {
        int key = 0;
        Column* column = nullptr;
    };
    static constexpr std::size_t kCache = 64;
    std::array<Cached, kCache> cache_{};
    long budget_, direct_ = 0;
    // The area of gathered rows (setArea), a bit a row, column by column.
    int areaColumn_ = 0, areaColumns_ = 0, areaTop_ = 0, areaWords_ = 0;
    std::vector<uint64_t> rows_;
    zPoint at_{0, 0};
    int atColumn_ = 0;  // at_'s column
    // A run of rows of each column of the area all set (empty: low above
    // high), grown by the rows set that meet it, the larger kept else.
    struct Solid {
        int low = 1, high = 0;
        void add(int r0, int r1) {
            if (low <= high && r0 <= high + 1 && r1 + 1 >= low) {
                low = std::min(low, r0);
                high = std::max(high, r1);
            } else if (low > high || r1 - r0 > high - low) {
                low = r0;
                high = r1;
            }
        }
    };
    std::vector<Solid> solid_;
    bool open_ = false;
    int openKey_ = 0, openX_ = 0, openLow_ = 0, openHigh_ = 0;
};

// The pen of a trace's line: solid lines drawn directly (their points
// merged by pixel column when that leaves the picture the same), styled
// ones walked with the dash pattern running on across the vertices. A
// merged line collects its vertices and draws them as polylines, which the
// display hands to its engine in batches rather than a call a segment.
class qTraceLine {
public:
    // The line (its dashes) goes to `layer` when one is given, else to the
    // display.
    qTraceLine(zDisplay& d, int style, int unit, bool merge, qColumnLayer* layer = nullptr)
        : d_(d), sink_(d), layer_(layer), style_(style), unit_(unit), merge_(merge) {}
    ~qTraceLine() { flush(); }

    // Starts the line (and its pattern) at a point.
    void start(int x, int y) {
        flush();
        if (style_ >= 1 && style_ <= 4) walking_ = walker_.start(style_, unit_, x, y);
        place(x, y);
    }
    // Moves the pen, the pattern's phase kept.
    void moveTo(int x, int y) {
        flush();
        if (walking_) {
            walker_.startX = x;
            walker_.startY = y;
        }
        place(x, y);
    }
    void lineTo(int x, int y) {
        if (walking_) {
            if (layer_) walker_.lineTo(x, y, *layer_);
            else walker_.lineTo(x, y, sink_);
        } else if (layer_) {
            layer_->lineTo(x, y);
        } else if (!merge_) {
            d_.lineTo(x, y);
        } else if (column_.count > 0 && column_.x == x) {
            column_.add(y);
        } else {
            flushColumn();
            column_.begin(x, y);
        }
    }
    // A merged line drawn on through points j, j + 1, ... of Y (over X, or
    // over the element numbers when xv is null) for as long as each point
    // falls inside, as lineTo would draw them; answers the first point left
    // to the caller, and the last pixel drawn to in lastX, lastY. A Y value
    // equal to the one before has its offset (runs of one value are common
    // in data being filled).
    [[gnu::noinline]] uint32_t runInside(const qValueMap& qx, const qValueMap& qy, const double* xv, const double* yv, uint32_t j,
                       uint32_t n, int left, int bottom, int& lastX, int& lastY) {
        // Everything the loop reads is held in locals: nothing it writes
        // can change them, so they stay in registers.
        Column c = column_;
        const double xLow = qx.lowD, xPer = qx.perUnitD, xLimit = qx.insideLimit, xError = qx.insideError;
        const double yLow = qy.lowD, yPer = qy.perUnitD, yLimit = qy.insideLimit, yError = qy.insideError;
        // qValueMap::insideOffset's quick test; the rest goes to it.
        auto quick = [](double v, double low, double per, double limit, double error, int& out) {
            const double t = (v - low) * per;
            if (!(t >= 0 && t < limit)) return false;
            const int i = static_cast<int>(t);
            const double f = i;
            out = i;
            return t - f > error && f + 1 - t > error;
        };
        double before = std::numeric_limits<double>::quiet_NaN();
        int beforeOffset = 0, x = lastX, y = lastY;
        while (j < n) {
            int ox;
            const double u = xv ? xv[j] : double(j) + 1;
            const bool exact = quick(u, xLow, xPer, xLimit, xError, ox);
            if (!exact && !qx.insideOffset(u, ox)) break;
            // Over the element numbers the points of one pixel column
            // follow each other: the last one is computed and its offset
            // checked as the loop would have found it; the ones between
            // share the column (the offsets never fall with the number).
            uint32_t end = j + 1;
            if (!xv && exact) {
                const double last = std::min(std::ceil((ox + 1) / xPer + xLow - 1) - 1, double(n) - 1);
                if (last > double(j)) {
                    // Two tries (rounding may put the estimate one over);
                    // else the points go one by one.
                    int lastOffset;
                    uint32_t k = uint32_t(last);
                    for (int tries = 0; tries < 2 && k > j; ++tries, --k)
                        if (quick(double(k) + 1, xLow, xPer, xLimit, xError, lastOffset) && lastOffset == ox) {
                            end = k + 1;
                            break;
                        }
                }
            }
            const int columnX = left + ox;
            for (; j < end; ++j) {
                int oy;
                const double v = yv[j];
                if (v == before) {
                    oy = beforeOffset;
                } else {
                    if (!quick(v, yLow, yPer, yLimit, yError, oy) && !qy.insideOffset(v, oy)) goto done;
                    before = v;
                    beforeOffset = oy;
                }
                x = columnX;
                y = bottom - oy;
                if (c.count > 0 && c.x == x) {
                    c.add(y);
                } else {
                    column_ = c;
                    flushColumn();
                    c.begin(x, y);
                }
            }
        }
    done:
        column_ = c;
        lastX = x;
        lastY = y;
        return j;
    }
    // Draws what the merge holds back.
    void flush() {
        flushColumn();
        drawChain();
    }

private:
    void place(int x, int y) {
        if (layer_) layer_->moveTo(x, y);
        else d_.moveTo(x, y);
        if (merge_) chain_.assign(1, zPoint{x, y});
    }
    // The column's rows join the polyline, each one that moves the pen.
    void flushColumn() {
        if (column_.count == 0) return;
        const int x = column_.x;
        const bool lowFirst = column_.lowIndex <= column_.highIndex;
        const int rows[4] = {column_.first, lowFirst ? column_.low : column_.high,
                             lowFirst ? column_.high : column_.low, column_.last};
        if (chain_.empty()) chain_.push_back(d_.currentPosition());
        for (int y : rows) {
            const zPoint& at = chain_.back();
            if (at.x != x || at.y != y) chain_.push_back(zPoint{x, y});
        }
        // The line drawn point by point leaves the later extreme's row when
        // it reaches it before the column's closing run, and so draws that
        // row; the merged rows end there. A step back one row (drawn
        // already) and again to the extreme draws it, should the line end
        // at this column.
        const int later = rows[2];
        const long laterIndex = lowFirst ? column_.highIndex : column_.lowIndex;
        if (column_.last == later && rows[1] != later && column_.first != later && laterIndex < column_.runStart) {
            chain_.push_back(zPoint{x, later + (later > rows[1] ? -1 : 1)});
            chain_.push_back(zPoint{x, later});
        }
        column_.count = 0;
        if (chain_.size() >= kChainLimit) {
            const zPoint end = chain_.back();
            drawChain();
            chain_.assign(1, end);
        }
    }
    void drawChain() {
        if (chain_.size() >= 2) d_.polyline(chain_);
        chain_.clear();
    }

    static constexpr std::size_t kChainLimit = 4096;

    // The points of one pixel column since the line entered it: the first,
    // the lowest and highest (first reached) and the last. Drawing them in
    // that order sets the same pixels as drawing every point.
    struct Column {
        int x = 0, first = 0, low = 0, high = 0, last = 0;
        long count = 0, lowIndex = 0, highIndex = 0;
        long runStart = 0;  // where the closing run of equal rows began
        void begin(int px, int y) {
            x = px;
            first = low = high = last = y;
            count = 1;
            lowIndex = highIndex = runStart = 0;
        }
        void add(int y) {
            if (y != last) runStart = count;
            if (y < low) low = y, lowIndex = count;
            if (y > high) high = y, highIndex = count;
            last = y;
            ++count;
        }
    };

    zDisplay& d_;
    qDisplayLineSink sink_;
    qColumnLayer* layer_;
    qGraphLineStyle walker_;
    int style_, unit_;
    bool merge_;
    bool walking_ = false;
    Column column_;
    std::vector<zPoint> chain_;  // a merged line's vertices not yet drawn
};

}  // namespace

void qGraph::prepareSymbolPen(int i, zColor background, zColor line, int& kind, int& halfSize) {
    const qTraceStyle& s = traceStyles[i];
    const double vs = info_ ? info_->yScale : 0;
    kind = s.symbol;
    halfSize = std::max(1, sizePixels(0.9999, s.symbolSize, vs) / 2);
    zColor outline, fill;
    if (s.symbolColor == 1) {
        outline = line;
        fill = background;
    } else if (kind <= SYMBOL_TRIANGLE) {
        outline = documentColor(0);
        fill = documentColor(s.symbolColor);
    } else {
        outline = fill = documentColor(s.symbolColor);
    }
    drawDisplay->pushBrush(zBrush{false, fill});
    symbolPen = zPen{zPenStyle::Solid, std::max(1, sizePixels(0.149985, 1.0, vs)), outline};
}

void qGraph::prepareBarBrush(int i, zColor background, zColor line) {
    const qTraceStyle& s = traceStyles[i];
    const zColor fill = s.fillColor == 1 ? background : documentColor(s.fillColor);
    if (s.fill >= 1 && s.fill <= 6) {
        drawDisplay->setBackColor(fill);
        drawDisplay->pushBrush(zBrush{false, line, s.fill});
    } else {
        drawDisplay->pushBrush(zBrush{false, fill});
    }
}

void qGraph::drawSymbol(int x, int y, int kind, int s) {
    const zRect& f = layout.frameRect;
    if (x < f.left || x > f.right || y < f.top || y > f.bottom) return;
    zDisplay& d = *drawDisplay;
    d.setPen(symbolPen);
    auto line = [&](int x0, int y0, int x1, int y1) {
        d.moveTo(x0, y0);
        d.lineTo(x1, y1);
    };
    switch (kind) {
        case SYMBOL_CIRCLE: d.ellipse({x - s - 1, y - s - 1, x + s + 1, y + s + 1}); break;
        case SYMBOL_SQUARE: d.rectangle({x - s, y - s, x + s + 1, y + s + 1}); break;
        case SYMBOL_DIAMOND: d.polygon({{x, y - s - 1}, {x + s + 1, y}, {x, y + s + 1}, {x - s - 1, y}}); break;
        case SYMBOL_TRIANGLE: {
            const int t = 3 * s / 4;
            d.polygon({{x, y - t}, {x + 2 * t, y + t}, {x - 2 * t, y + t}});
            break;
        }
        case SYMBOL_PLUS:
        case SYMBOL_STAR:
            line(x - s, y, x + s + 1, y);
            line(x, y - s, x, y + s + 1);
            if (kind == SYMBOL_STAR) {
                line(x + 1 - s, y + 1 - s, x + s, y + s);
                line(x + s - 1, y + 1 - s, x - s, y + s);
            }
            break;
        case SYMBOL_CROSS:
            line(x - s, y - s, x + s + 1, y + s + 1);
            line(x + s, y - s, x - s - 1, y + s + 1);
            break;
        case SYMBOL_DOT:
            if (s > 1) d.rectangle({x - 1, y - 1, x + 2, y + 2});
            line(x, y, x + 1, y);
            break;
        default: break;
    }
    d.setPen(linePen);
}

std::vector<uint8_t> qGraph::symbolFootprint(int kind, int half, int& side, int& centre) {
    // Drawn once on a bitmap in one colour: a symbol's shape does not
    // depend on where it stands (its corners are whole pixels).
    centre = half + 2 * std::max(1, symbolPen.width) + 4;
    side = 2 * centre + 1;
    zBitmap bitmap(side, side, zRGB(255, 255, 255));
    zBitmapDisplay on(bitmap);
    on.acquire();
    on.pushBrush(zBrush{false, zRGB(0, 0, 0)});
    zDisplay* const was = drawDisplay;
    const zRect frame = layout.frameRect;
    const zPen symbolWas = symbolPen, lineWas = linePen;
    drawDisplay = &on;
    layout.frameRect = {0, 0, side, side};
    symbolPen.color = linePen.color = zRGB(0, 0, 0);
    drawSymbol(centre, centre, kind, half);
    drawDisplay = was;
    layout.frameRect = frame;
    symbolPen = symbolWas;
    linePen = lineWas;
    on.release();
    std::vector<uint8_t> mask(std::size_t(side) * std::size_t(side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) mask[std::size_t(y) * std::size_t(side) + std::size_t(x)] = bitmap.pixel(x, y) != zRGB(255, 255, 255);
    return mask;
}

void qGraph::drawBar(int x, int y, int h, bool fill, bool outline) {
    zDisplay& d = *drawDisplay;
    const zRect& dr = layout.dataRect;
    const zRect& pc = layout.plotClipRect;
    int left = x - h, right = x + h + (h == 0 ? 1 : 0);
    const int base = (xAxes.first.flags & 1) ? layout.axisLineRect.bottom : dr.bottom;
    const bool below = y > base;
    const int top = below ? base + 1 : y;
    const int bottom = below ? y + 1 : base;
    if (left >= dr.right || right <= dr.left || top >= dr.bottom || bottom <= dr.top) return;
    const bool cutLeft = left < pc.left + 1, cutRight = right > pc.right - 1;
    if (cutLeft) left = pc.left + 1;
    if (cutRight) right = pc.right - 1;
    if (fill) d.fillRect(zRect{left, top, right, bottom});
    if (!outline) return;
    // The end at the value, the sides down (or up) to the base.
    const int end = below ? bottom - 1 : top;
    const int far = below ? top : bottom;
    if (!cutLeft) {
        d.moveTo(left, far);
        d.lineTo(left, end);
    }
    d.moveTo(left, end);
    d.lineTo(right + 1, end);
    if (!cutRight) {
        d.moveTo(right, end);
        d.lineTo(right, far);
    }
}

void qGraph::drawErrorBar(int x, int top, int bottom, int c) {
    zDisplay& d = *drawDisplay;
    d.setPen(errorPen);
    d.moveTo(x, top);
    d.lineTo(x, bottom);
    d.moveTo(x - c, bottom);
    d.lineTo(x + c + 1, bottom);
    d.moveTo(x - c, top);
    d.lineTo(x + c + 1, top);
    d.moveTo(x, (top + bottom) / 2);
    d.setPen(linePen);
}

bool qGraph::clipSegment(long double x1, long double y1, long double x2, long double y2, bool out1, bool out2,
                         int piece[4]) const {
    const long double W = layout.dataRect.width(), H = layout.dataRect.height();
    if (isNan(x1) || isNan(y1) || isNan(x2) || isNan(y2)) return false;
    if (out1 && out2 &&
        (std::max(x1, x2) < 0 || std::min(x1, x2) > W || std::max(y1, y2) < 0 || std::min(y1, y2) > H))
        return false;
    constexpr long double big = 1.797693e308L;
    if (out1) x1 = std::clamp(x1, -big, big), y1 = std::clamp(y1, -big, big);
    if (out2) x2 = std::clamp(x2, -big, big), y2 = std::clamp(y2, -big, big);
    long double ax = x1, ay = y1, bx = x2, by = y2;
    auto put = [&]() {
        if (!out1) ax = x1, ay = y1;
        if (!out2) bx = x2, by = y2;
        piece[0] = pixelOf(ax);
        piece[1] = pixelOf(ay);
        piece[2] = pixelOf(bx);
        piece[3] = pixelOf(by);
        return true;
    };
    if (x1 == x2) {
        if (x1 < 0 || x1 > W || std::max(y1, y2) < 0 || std::min(y1, y2) > H) return false;
        ay = std::clamp(y1, 0.0L, H);
        by = std::clamp(y2, 0.0L, H);
        return put();
    }
    if (y1 == y2) {
        if (y1 < 0 || y1 > H || std::max(x1, x2) < 0 || std::min(x1, x2) > W) return false;
        ax = std::clamp(x1, 0.0L, W);
        bx = std::clamp(x2, 0.0L, W);
        return put();
    }
    const long double m = (y2 - y1) / (x2 - x1);
    const long double b = (y1 * x2 - y2 * x1) / (x2 - x1);
    const long double yW = W * m + b, x0 = -b / m, xH = (H - b) / m;
    long double ex, ey, fx, fy;  // entry and exit
    if (m > 0) {
        if (!(b <= H && yW >= 0)) return false;
        if (b > 0) ex = 0, ey = b;
        else ex = x0, ey = 0;
        if (xH < W) fx = xH, fy = H;
        else fx = W, fy = yW;
    } else {
        if (!(b >= 0 && yW <= H)) return false;
        if (b < H) ex = 0, ey = b;
        else ex = xH, ey = H;
        if (x0 < W) fx = x0, fy = 0;
        else fx = W, fy = yW;
    }
    if (x1 < x2) ax = ex, ay = ey, bx = fx, by = fy;
    else ax = fx, ay = fy, bx = ex, by = ey;
    return put();
}

void qGraph::drawTraces() {
    if (!info_) return;
    zDisplay& d = *drawDisplay;
    const zColor savedBack = d.backColor();
    const zColor background = documentColor(style.backColor);
    const zRect& dr = layout.dataRect;
    const int W = dr.width(), H = dr.height();
    const double vs = info_->yScale, hs = info_->xScale;
    const qValueMap mx{xAxes.scale.from, xPixelsPerUnit, (xAxes.scale.flags & qGraphScale::LOGARITHMIC) != 0};
    const qValueMap my{yAxes.scale.from, yPixelsPerUnit, (yAxes.scale.flags & qGraphScale::LOGARITHMIC) != 0};
    int barTraces = 0;
    for (int i = 0; i < traceCount; ++i)
        if (traceStyles[i].traceType == TRACE_BAR) ++barTraces;
    const int slot = barTraces == 1 ? 3 : 2 * (barTraces + 1);
    // The screen draws one pixel per unit of a line. A recording (a copy to
    // the clipboard, a picture) is drawn at its own pixels, finer than any
    // screen, and shows no more than they can, so that a trace of millions
    // of points records a few shapes per column: a solid line's points are
    // merged by its pixel columns too, whatever its width; dashes and error
    // bars gather by column; symbols and bars that later ones cover are
    // left out, the symbols drawn after the line and its error bars. A line
    // with symbols keeps its order (a later piece of line over an earlier
    // symbol) unless it has more points than the plot has columns. A
    // printer draws every point.
    const bool screenLike = d.kind() == zDisplayKind::Bitmap || d.kind() == zDisplayKind::Window;
    const bool recording = d.kind() == zDisplayKind::Record;
    const bool sieving = mergeColumns && recording;
    // The picture's pixel, in the recording's pixels (whole ones, no more
    // than the picture's): the screen's for a copy, the PNG's for RTF.
    const int grain = recording ? std::max(1, d.logPixelsX() / std::max(1, pictureDpi)) : 1;
    bool anyValid = false;

    for (int i = 0; i < traceCount; ++i) {
        const qGraphTrace& t = traces[i];
        const qTraceStyle& st = traceStyles[i];
        const int type = st.traceType;
        const bool lineOn = st.flags & qTraceStyle::SHOW_LINE;
        const bool symbolsOn = (st.flags & qTraceStyle::SHOW_SYMBOLS) && type <= TRACE_STEP;
        const bool fillOn = (st.flags & qTraceStyle::SHOW_FILL) && type == TRACE_BAR;
        if (!qGraphTrace::isUsable(t.current[qGraphTrace::Y]) || !(lineOn || symbolsOn || fillOn)) continue;
        anyValid = true;

        const int lw = std::max(1, sizePixels(0.9999, st.lineWidth, vs));
        const int unit = st.lineWidth < 0.25f ? std::max(1, sizePixels(0.249975, 1.0, vs)) : lw;
        const zColor lineColour = documentColor(st.lineColor);
        linePen = zPen{zPenStyle::Solid, lw, lineColour};
        d.setPen(linePen);
        const std::size_t brushes = d.brushDepth();
        int symbolKind = 0, symbolHalf = 1;
        if (symbolsOn) prepareSymbolPen(i, background, lineColour, symbolKind, symbolHalf);
        if (fillOn) prepareBarBrush(i, background, lineColour);

        qSeries ys, xs, es;
        ys.select(t.current[qGraphTrace::Y], t.rows[qGraphTrace::Y]);
        xs.select(t.current[qGraphTrace::X], t.rows[qGraphTrace::X]);
        es.select(t.current[qGraphTrace::ERR], t.rows[qGraphTrace::ERR]);
        const bool errorsOn = es.present;
        if (errorsOn) {
            const double mm = symbolsOn ? st.symbolSize / 2.0 : st.lineWidth;
            const int base = symbolsOn ? symbolHalf : lw;
            int w = mm > 1.0 ? base / 4 : mm > 0.25 ? sizePixels(0.249975, 1.0, hs) : base;
            w = std::max(1, w);
            errorPen = zPen{zPenStyle::Solid, w, lineColour};
        }
        const int cap = 2 * errorPen.width;
        const uint32_t points = std::max(ys.length, xs.length);
        const bool curves = ys.present && !ys.scalar && !(xs.present && xs.scalar);
        const bool sieve = sieving && (!symbolsOn || !(lineOn || errorsOn) || points > uint32_t(std::max(W, 1)));
        // Symbols sieved and drawn after each curve's line, or with it.
        const bool symbolsLater = sieve && symbolsOn && curves;
        const bool symbolsNow = symbolsOn && !symbolsLater;
        const bool merge = mergeColumns && lineOn && st.lineStyle == 0 && type == TRACE_LINE && screenLike && lw == 1 &&
                           !symbolsOn && !errorsOn;
        const int lineStyle = lineOn ? st.lineStyle : 0;
        // A curve's line (its dashes) and error bars gathered by column.
        std::optional<qColumnLayer> dashes, bars;
        // Lines across columns drawn whole up to a few for each column.
        const long across = 4L * (W / grain + 1);
        if (sieve && curves && lineOn) {
            dashes.emplace(d, linePen, linePen, 0, grain, across);
            dashes->setArea(dr.left - 1, dr.top - lw, dr.right + 1, dr.bottom + lw);
        }
        if (sieve && curves && errorsOn) bars.emplace(d, errorPen, linePen, cap, grain);

        auto errorBar = [&](int x, int y, double value, double e) {
            int top = 0, bottom = 0;
            if (my.logarithmic) {
                top = dr.bottom - pixelOf(my.offset(value + e / 2));
                bottom = dr.bottom - pixelOf(my.offset(value - e / 2));
            } else {
                const int h = pixelOf(std::floor(0.5L * yPixelsPerUnit * e));
                top = y - h;
                bottom = y + h;
            }
            if (bars) {
                bars->vertical(x, top, bottom);
                bars->cap(x, bottom);
                bars->cap(x, top);
                return;
            }
            drawErrorBar(x, top, bottom, cap);
            d.moveTo(x, y);
        };
        auto errorAt = [&](uint32_t j, double& e) {
            if (!errorsOn) return false;
            if (es.scalar) {
                e = es.scalarValue;
                return true;
            }
            if (!es.data || j >= es.length) return false;
            e = es.data[j];
            return true;
        };
        auto symbol = [&](int x, int y) {
            if (symbolsNow) drawSymbol(x, y, symbolKind, symbolHalf);
        };
        // Symbols at the points `at` gives (from the last to the first),
        // those that show drawn from the first.
        auto sievedSymbols = [&](uint32_t n, auto at) {
            const zRect& c = layout.plotClipRect;
            int side = 0, centre = 0;
            const std::vector<uint8_t> footprint = symbolFootprint(symbolKind, symbolHalf, side, centre);
            qSymbolSieve sieve(c.left, c.top, c.right - 1, c.bottom - 1, footprint, side, side, centre, centre, grain);
            std::vector<zPoint> shown;
            for (uint32_t j = n; j-- > 0;) {
                int x, y;
                if (at(j, x, y) && sieve.shows(x, y)) shown.push_back(zPoint{x, y});
            }
            for (std::size_t k = shown.size(); k-- > 0;) drawSymbol(shown[k].x, shown[k].y, symbolKind, symbolHalf);
        };
        // Bars at the points `at` gives, sieved likewise in a recording.
        auto drawBars = [&](uint32_t n, int hw, auto at) {
            if (!sieve) {
                for (uint32_t j = 0; j < n; ++j) {
                    int x, y;
                    if (at(j, x, y)) drawBar(x, y, hw, fillOn, lineOn);
                }
                return;
            }
            const int base = (xAxes.first.flags & 1) ? layout.axisLineRect.bottom : dr.bottom;
            const zRect& pc = layout.plotClipRect;
            // A bar's sides from its x, as drawBar places them.
            const int leftOf = -hw, rightOf = hw == 0 ? 1 : hw;
            // Bars whose outline covers their fill (the two sides' pen
            // bands meet over it, and over the end line between them)
            // paint the line's colour alone; bars without an outline
            // paint the fill alone. Either way their order does not
            // matter, and all of them paint what their union does: for
            // each column the furthest reach on each side of the base.
            // A pen of one or two pixels covers a bar one column across
            // (its sides on neighbouring columns), as dense bars are.
            const bool outlineCovers = lineOn && (lw >= 3 ? rightOf - leftOf + 2 <= lw : rightOf - leftOf <= 1);
            // A pen of two pixels, far narrower than the picture's, shades
            // the picture's pixels it crosses: one line a column leaves a
            // pixel of the band about e^-2 short of its colour, where the
            // bars drawn one by one cover each column twice or more. The
            // union draws each column's two furthest reaches. (A pen of
            // one is a hairline, a device pixel at any scale; wider ones
            // come within a shade.)
            const bool twice = outlineCovers && lw == 2;
            const bool fillAlone = fillOn && !lineOn;
            // Bars not joined into the union, sieved and drawn one by one
            // (in a recording of a wide pen, those cut by the clip).
            std::vector<zPoint> single;
            if (outlineCovers || fillAlone) {
                const int lo = pc.left - 1, columns = std::max(0, pc.right - pc.left + 3);
                constexpr int kNone = std::numeric_limits<int>::min();
                // By column of a bar's x: the furthest and the nearest end
                // above the base (rows up to it) and below it.
                std::vector<int> upFar(std::size_t(columns), kNone), upNear(upFar), downFar(upFar), downNear(upFar);
                // With `twice`, by pixel column of a side (from lo - 1):
                // its furthest and second furthest end on each side.
                std::vector<std::array<int, 2>> upTwo, downTwo;
                if (twice) {
                    upTwo.assign(std::size_t(columns) + 2, {kNone, kNone});
                    downTwo = upTwo;
                }
                bool any = false;
                for (uint32_t j = 0; j < n; ++j) {
                    int x, y;
                    if (!at(j, x, y)) continue;
                    const int left = x + leftOf, right = x + rightOf;
                    const bool below = y > base;
                    const int top = below ? base + 1 : y, bottom = below ? y + 1 : base;
                    if (left >= dr.right || right <= dr.left || top >= dr.bottom || bottom <= dr.top) continue;
                    const bool cut = left < pc.left + 1 || right > pc.right - 1;
                    if ((cut && outlineCovers) || x < lo || x - lo >= columns) {
                        single.push_back(zPoint{x, y});
                        continue;
                    }
                    const std::size_t i = std::size_t(x - lo);
                    any = true;
                    if (twice)
                        for (int p : {x + leftOf, x + rightOf}) {
                            const std::size_t k = std::size_t(p - (lo - 1));
                            if (k >= upTwo.size()) continue;
                            std::array<int, 2>& t = below ? downTwo[k] : upTwo[k];
                            auto further = [&](int than) { return than == kNone || (below ? y > than : y < than); };
                            if (further(t[0])) t = {y, t[0]};
                            else if (further(t[1])) t[1] = y;
                        }
                    if (!below) {
                        if (upFar[i] == kNone || y < upFar[i]) upFar[i] = y;
                        if (upNear[i] == kNone || y > upNear[i]) upNear[i] = y;
                    } else {
                        if (downFar[i] == kNone || y > downFar[i]) downFar[i] = y;
                        if (downNear[i] == kNone || y < downNear[i]) downNear[i] = y;
                    }
                }
                // The furthest reach at each pixel column: of the sides
                // there (an outline), or of the fills over it.
                std::vector<int> up(std::size_t(columns) + 2, kNone), down(up);
                const int plo = lo - 1;  // the columns of sides and fills from here
                auto reach = [&](std::vector<int>& into, int p, int y, bool further) {
                    const std::size_t k = std::size_t(p - plo);
                    if (k >= into.size()) return;
                    if (into[k] == kNone || (further ? y > into[k] : y < into[k])) into[k] = y;
                };
                if (any) {
                    for (int i = 0; i < columns; ++i) {
                        if (upFar[std::size_t(i)] == kNone && downFar[std::size_t(i)] == kNone) continue;
                        const int x = lo + i;
                        if (outlineCovers) {
                            for (int p : {x + leftOf, x + rightOf}) {
                                if (upFar[std::size_t(i)] != kNone) reach(up, p, upFar[std::size_t(i)], false);
                                if (downFar[std::size_t(i)] != kNone) reach(down, p, downFar[std::size_t(i)], true);
                            }
                        } else {
                            const int from = std::max(x + leftOf, pc.left + 1), to = std::min(x + rightOf, pc.right - 1);
                            for (int p = from; p < to; ++p) {
                                if (upFar[std::size_t(i)] != kNone) reach(up, p, upFar[std::size_t(i)], false);
                                if (downFar[std::size_t(i)] != kNone) reach(down, p, downFar[std::size_t(i)] + 1, true);
                            }
                        }
                    }
                }
                // The single bars first: at the clip's edges, where their
                // fill shows beside the cut side.
                qBarSieve sieve(dr.left, dr.right, dr.top - 1, dr.bottom + 1, base, fillOn, lineOn ? lw : 0);
                std::vector<zPoint> shown;
                for (std::size_t k = single.size(); k-- > 0;)
                    if (sieve.shows(single[k].x, single[k].y)) shown.push_back(single[k]);
                for (std::size_t k = shown.size(); k-- > 0;) drawBar(shown[k].x, shown[k].y, hw, fillOn, lineOn);
                if (!any) return;
                if (outlineCovers) {
                    // Each side's column from the base to its furthest end,
                    // going on into the end line of the bar standing there
                    // when that one reaches it; the other end lines that
                    // can show (the furthest of a column, and the nearest,
                    // whose pen band reaches past the base) after.
                    const int width = rightOf - leftOf + 1;
                    for (int side = 0; side < 2; ++side) {
                        const std::vector<int>& ends = side == 0 ? up : down;
                        const std::vector<int>& far = side == 0 ? upFar : downFar;
                        const std::vector<int>& near = side == 0 ? upNear : downNear;
                        const int from = side == 0 ? base : base + 1;
                        std::vector<uint8_t> done(std::size_t(columns), 0);
                        for (std::size_t k = 0; k < ends.size(); ++k) {
                            if (ends[k] == kNone) continue;
                            const int p = plo + int(k), e = ends[k];
                            d.moveTo(p, from);
                            d.lineTo(p, e);
                            const int x = p - leftOf;
                            if (x >= lo && x - lo < columns && far[std::size_t(x - lo)] == e) {
                                d.lineTo(x + leftOf + width, e);
                                done[std::size_t(x - lo)] = 1;
                            }
                        }
                        for (int i = 0; i < columns; ++i) {
                            if (far[std::size_t(i)] == kNone) continue;
                            const int x = lo + i;
                            for (int e : {far[std::size_t(i)], near[std::size_t(i)]}) {
                                if (e == far[std::size_t(i)] ? done[std::size_t(i)] != 0 : std::abs(e - base) > lw) continue;
                                d.moveTo(x + leftOf, e);
                                d.lineTo(x + leftOf + width, e);
                                if (e == far[std::size_t(i)]) done[std::size_t(i)] = 1;
                            }
                        }
                        // Each side column's second reach, for a pen that
                        // shades.
                        const std::vector<std::array<int, 2>>& two = side == 0 ? upTwo : downTwo;
                        for (std::size_t k = 0; k < two.size(); ++k) {
                            if (two[k][1] == kNone) continue;
                            const int p = plo + int(k);
                            d.moveTo(p, from);
                            d.lineTo(p, two[k][1]);
                        }
                    }
                } else {
                    // The fills as one polygon a run of columns a side.
                    d.setPen(zPen{zPenStyle::Null, 0, linePen.color});
                    for (int side = 0; side < 2; ++side) {
                        const std::vector<int>& ends = side == 0 ? up : down;
                        const int from = side == 0 ? base : base + 1;
                        std::vector<zPoint> shape;
                        int last = kNone;
                        for (std::size_t k = 0; k <= ends.size(); ++k) {
                            const int p = plo + int(k);
                            const int e = k < ends.size() && ends[k] != kNone && ends[k] != from ? ends[k] : kNone;
                            if (e == last) continue;
                            if (last != kNone) shape.push_back(zPoint{p, last});
                            if (e == kNone) {
                                shape.push_back(zPoint{p, from});
                                d.polygon(shape);
                                shape.clear();
                            } else {
                                if (last == kNone) shape.push_back(zPoint{p, from});
                                shape.push_back(zPoint{p, e});
                            }
                            last = e;
                        }
                    }
                    d.setPen(linePen);
                }
                return;
            }
            // Bars a pixel apart do not cover each other: exact columns.
            qBarSieve sieve(dr.left, dr.right, dr.top - 1, dr.bottom + 1, base, fillOn, lineOn ? lw : 0);
            std::vector<zPoint> shown;
            for (uint32_t j = n; j-- > 0;) {
                int x, y;
                if (at(j, x, y) && sieve.shows(x, y)) shown.push_back(zPoint{x, y});
            }
            for (std::size_t k = shown.size(); k-- > 0;) drawBar(shown[k].x, shown[k].y, hw, fillOn, lineOn);
        };
        auto clampX = [&](long double o) {
            return o < 0 ? dr.left - 1 : o > W ? dr.right + 1 : dr.left + pixelOf(o);
        };
        auto clampY = [&](long double o) {
            return o < 0 ? dr.bottom + 1 : o > H ? dr.top - 1 : dr.bottom - pixelOf(o);
        };
        auto barHalfWidth = [&](uint32_t n, const qSeries* xv) {
            long a = 0;
            for (uint32_t j = 0; j < n; ++j) {
                const long double g = xv ? mx.g(xv->at(j)) : static_cast<long double>(j + 1);
                if (g >= xAxes.scale.from && g <= xAxes.scale.to) ++a;
            }
            a = std::max(a, 1L);
            return zPixelsOf((W / a) / slot);
        };

        if (ys.scalar) {
            // One constant value.
            const long double yo = my.offset(ys.scalarValue);
            if (yo >= 0 && yo <= H) {
                const int y = dr.bottom - pixelOf(yo);
                double e = 0;
                if (!xs.present) {
                    if (type == TRACE_BAR) {
                        drawBar((dr.left + dr.right) / 2, y, W / slot, fillOn, lineOn);
                    } else {
                        qTraceLine line(d, lineStyle, unit, false);
                        if (lineOn) {
                            line.start(dr.left, y);
                            line.lineTo(dr.right, y);
                            line.flush();
                        }
                        if (errorAt(0, e)) errorBar((dr.left + dr.right) / 2, y, ys.scalarValue, e);
                        symbol(dr.left, y);
                        symbol(dr.right, y);
                    }
                } else if (xs.scalar) {
                    const long double xo = mx.offset(xs.scalarValue);
                    if (xo >= 0 && xo <= W) {
                        const int x = dr.left + pixelOf(xo);
                        if (type == TRACE_BAR) {
                            drawBar(x, y, W / slot, fillOn, lineOn);
                        } else {
                            if (errorAt(0, e)) errorBar(x, y, ys.scalarValue, e);
                            if (symbolsOn) {
                                symbol(x, y);
                            } else {
                                for (zPoint p : {zPoint{x, y + 2}, zPoint{x, y - 2}, zPoint{x + 2, y}, zPoint{x - 2, y}}) {
                                    d.moveTo(x, y);
                                    d.lineTo(p.x, p.y);
                                }
                            }
                        }
                    }
                } else {
                    const uint32_t n = xs.length;
                    auto xAt = [&](uint32_t j) { return dr.left + pixelOf(std::clamp(mx.offset(xs.at(j)), 0.0L, (long double)W)); };
                    if (type == TRACE_BAR) {
                        const int hw = barHalfWidth(n, &xs);
                        drawBars(n, hw, [&](uint32_t j, int& bx, int& by) {
                            bx = xAt(j);
                            by = y;
                            return true;
                        });
                    } else if (n > 0) {
                        qTraceLine line(d, lineStyle, unit, false);
                        int px = xAt(0);
                        if (errorAt(0, e)) errorBar(px, y, ys.scalarValue, e);
                        if (lineOn) line.start(px, y);
                        d.moveTo(px, y);
                        for (uint32_t j = 1; j < n; ++j) {
                            const int x = xAt(j);
                            if (lineOn) line.lineTo(x, y);
                            if (errorAt(j, e)) errorBar(x, y, ys.scalarValue, e);
                            symbol(px, y);
                            d.moveTo(x, y);
                            if (lineOn) line.moveTo(x, y);
                            px = x;
                        }
                        symbol(px, y);
                    }
                }
            }
        } else if (ys.present) {
            const uint32_t curves = ys.perRow ? ys.rows : 1;
            for (uint32_t r = 0; r < curves; ++r) {
                if (r > 0) {
                    ys.row = r;
                    if (!ys.loadRow()) break;
                    for (qSeries* s : {&xs, &es})
                        if (s->present && s->perRow && r < s->rows) {
                            s->row = r;
                            if (!s->loadRow()) s->present = false;
                        }
                }
                if (xs.present && xs.scalar) {
                    const long double xo = mx.offset(xs.scalarValue);
                    if (!(xo >= 0 && xo <= W)) break;
                    const int x = dr.left + pixelOf(xo);
                    const uint32_t n = ys.length;
                    auto yAt = [&](uint32_t j) {
                        return dr.bottom - pixelOf(std::clamp(my.offset(ys.at(j)), 0.0L, (long double)H));
                    };
                    if (type == TRACE_BAR) {
                        drawBars(n, W / slot, [&](uint32_t j, int& bx, int& by) {
                            bx = x;
                            by = yAt(j);
                            return true;
                        });
                    } else if (n > 0) {
                        qTraceLine line(d, lineStyle, unit, false);
                        int py = yAt(0);
                        if (lineOn) line.start(x, py);
                        d.moveTo(x, py);
                        for (uint32_t j = 1; j < n; ++j) {
                            const int y = yAt(j);
                            if (lineOn) line.lineTo(x, y);
                            symbol(x, py);
                            d.moveTo(x, y);
                            if (lineOn) line.moveTo(x, y);
                            py = y;
                        }
                        symbol(x, py);
                    }
                    continue;
                }
                const bool withX = xs.present;
                const uint32_t n = withX ? std::min(ys.length, xs.length) : ys.length;
                auto xOffset = [&](uint32_t j) {
                    return withX ? mx.offset(xs.at(j)) : mx.offset(static_cast<long double>(j + 1));
                };
                auto xMapped = [&](uint32_t j, long double& o, int& p) {
                    mx.map(withX ? xs.at(j) : static_cast<double>(j + 1), o, p);
                };
                if (type == TRACE_BAR) {
                    const int hw = barHalfWidth(n, withX ? &xs : nullptr);
                    drawBars(n, hw, [&](uint32_t j, int& bx, int& by) {
                        // By doubles where they decide the offsets.
                        long double xo, yo;
                        int xp, yp;
                        xMapped(j, xo, xp);
                        my.map(ys.at(j), yo, yp);
                        if (!(xo >= 0 && xo <= W) || isNan(yo)) return false;
                        bx = dr.left + xp;
                        by = clampY(yo);
                        return true;
                    });
                } else if (type == TRACE_STEP) {
                    qTraceLine line(d, lineStyle, unit, merge, dashes ? &*dashes : nullptr);
                    bool started = false;
                    int px = 0, py = 0;
                    for (uint32_t j = 0; j < n; ++j) {
                        const long double xo = xOffset(j), yo = my.offset(ys.at(j));
                        if (isNan(xo) || isNan(yo)) continue;
                        const int x = clampX(xo), y = clampY(yo);
                        if (!started) {
                            if (lineOn) line.start(x, y);
                            d.moveTo(x, y);
                            started = true;
                        } else {
                            if (lineOn) {
                                line.lineTo(x, py);
                                line.lineTo(x, y);
                            }
                            if (!sieve || symbolsNow) {
                                symbol(px, py);
                                d.moveTo(x, y);
                                if (lineOn) line.moveTo(x, y);
                            }
                        }
                        px = x;
                        py = y;
                    }
                    if (started && px >= dr.left && px <= dr.right && py >= dr.top && py <= dr.bottom) symbol(px, py);
                    line.flush();
                    if (dashes) dashes->flush();
                    if (symbolsLater) {
                        // Each point's symbol where the steps put it; the
                        // last one only inside the plot.
                        uint32_t last = n;
                        for (uint32_t j = n; j-- > 0;)
                            if (!isNan(xOffset(j)) && !isNan(my.offset(ys.at(j)))) {
                                last = j;
                                break;
                            }
                        sievedSymbols(n, [&](uint32_t j, int& sx, int& sy) {
                            const long double xo = xOffset(j), yo = my.offset(ys.at(j));
                            if (isNan(xo) || isNan(yo)) return false;
                            sx = clampX(xo);
                            sy = clampY(yo);
                            return j != last || (sx >= dr.left && sx <= dr.right && sy >= dr.top && sy <= dr.bottom);
                        });
                    }
                } else {
                    qTraceLine line(d, lineStyle, unit, merge, dashes ? &*dashes : nullptr);
                    bool lineStarted = false, prevInside = false;
                    long double pxo = 0, pyo = 0;
                    int ppx = 0, ppy = 0;
                    double e = 0;
                    qValueMap qx = mx, qy = my;
                    qx.prepareInside(W);
                    qy.prepareInside(H);
                    // Symbols alone, sieved: nothing to draw point by point.
                    const uint32_t forward = symbolsLater && !lineOn && !errorsOn ? 0 : n;
                    for (uint32_t j = 0; j < forward; ++j) {
                        if (merge && prevInside) {
                            // From a point inside to ones inside: the line
                            // goes on in one loop, no extended value kept.
                            j = line.runInside(qx, qy, withX ? xs.data : nullptr, ys.data, j, n, dr.left, dr.bottom,
                                               ppx, ppy);
                            if (j >= n) break;
                        } else if (prevInside && lineOn && !errorsOn && !symbolsNow) {
                            // Likewise a line not merged (a recording's,
                            // gathered by column): each point inside drawn
                            // to at once, by doubles where they decide its
                            // offsets.
                            for (int ox, oy; j < n; ++j) {
                                if (!qx.insideOffset(withX ? xs.data[j] : double(j) + 1, ox) ||
                                    !qy.insideOffset(ys.data[j], oy))
                                    break;
                                ppx = dr.left + ox;
                                ppy = dr.bottom - oy;
                                line.lineTo(ppx, ppy);
                            }
                            if (j >= n) break;
                        }
                        const double value = ys.data[j];
                        // A point inside has whole offsets equal to its
                        // pixels: the previous one's are taken back from them.
                        if (prevInside) {
                            pxo = ppx - dr.left;
                            pyo = dr.bottom - ppy;
                        }
                        long double xo, yo;
                        int xp, yp;
                        xMapped(j, xo, xp);
                        my.map(value, yo, yp);
                        const bool inside = xo >= 0 && xo <= W && yo >= 0 && yo <= H;
                        const int x = dr.left + xp, y = dr.bottom - yp;
                        if (j == 0) {
                            if (inside) {
                                if (lineOn) line.start(x, y);
                                lineStarted = true;
                                if (errorAt(j, e)) errorBar(x, y, value, e);
                                if (!bars) d.moveTo(x, y);
                            }
                        } else {
                            if (prevInside && inside) {
                                if (lineOn) line.lineTo(x, y);
                            } else if (lineOn) {
                                int piece[4];
                                if (!clipSegment(pxo, pyo, xo, yo, !prevInside, !inside, piece)) {
                                    // Nothing showed since the last point
                                    // (not a number): the line goes on here.
                                    if (inside) {
                                        if (!lineStarted) line.start(x, y);
                                        else line.moveTo(x, y);
                                        lineStarted = true;
                                    }
                                } else {
                                    if (!prevInside) {
                                        const int sx = dr.left + piece[0], sy = dr.bottom - piece[1];
                                        if (!lineStarted) line.start(sx, sy);
                                        else line.moveTo(sx, sy);
                                        lineStarted = true;
                                    }
                                    line.lineTo(dr.left + piece[2], dr.bottom - piece[3]);
                                }
                            }
                            if (inside && errorAt(j, e)) errorBar(x, y, value, e);
                            if (prevInside && symbolsNow) {
                                symbol(ppx, ppy);
                                d.moveTo(x, y);
                                if (lineOn) line.moveTo(x, y);
                            }
                        }
                        prevInside = inside;
                        pxo = xo;
                        pyo = yo;
                        ppx = x;
                        ppy = y;
                    }
                    line.flush();
                    if (forward > 0 && prevInside) symbol(ppx, ppy);
                    if (dashes) dashes->flush();
                    if (bars) bars->flush();
                    if (symbolsLater)
                        sievedSymbols(n, [&](uint32_t j, int& sx, int& sy) {
                            long double xo, yo;
                            int xp, yp;
                            xMapped(j, xo, xp);
                            my.map(ys.data[j], yo, yp);
                            sx = dr.left + xp;
                            sy = dr.bottom - yp;
                            return xo >= 0 && xo <= W && yo >= 0 && yo <= H;
                        });
                }
            }
        }

        while (d.brushDepth() > brushes) d.popBrush();
        d.setBackColor(background);
    }

    if (!anyValid) {
        std::string text = "no valid traces";
        if (traceCount > 0) {
            text += " (" + traces[0].names[qGraphTrace::Y];
            for (int i = 1; i < traceCount && i < 3; ++i) text += ", " + traces[i].names[qGraphTrace::Y];
            if (traceCount > 3) text += " ...";
            text += ")";
        }
        const int pixels = (8 * d.logPixelsY() + 36) / 72;
        zFont helv("Helv", -pixels, zFW_NORMAL);
        const zFont* old = d.selectFont(&helv);
        const zColor oldText = d.textColor();
        const zBackMode oldMode = d.backMode();
        d.setTextColor(documentColor(0));
        d.setBackMode(zBackMode::Transparent);
        const zRect& pc = layout.plotClipRect;
        d.textOut(pc.left + 8, (pc.top + pc.bottom) / 2 - 10, text);
        d.setBackMode(oldMode);
        d.setTextColor(oldText);
        d.selectFont(old);
    }
    d.setBackColor(savedBack);
}
