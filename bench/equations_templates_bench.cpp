// An equation of 200 positions built of templates - a sum with both
// limits, two fractions, a root with an index, scripts, a 3 x 3 matrix in
// parentheses, Greek letters and an arrow with its label - laid out and
// painted into a 96-dpi image at zoom 2 as the equation pane draws it
// (under 2 ms), beside a plain QPainter loop drawing the same glyphs,
// strokes and fills at the same places (the peer; within 2x); and its
// layout alone on the 600-dpi measuring device at zoom 1 (under 0.5 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdocinfo.h"
#include "equations/display/qeqeditor.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"
#include "platform/qt/zbitmap.h"
#include "platform/qt/zdisplay.h"
#include "tests/equations/eqtext_builder.h"

// Builds one equation of templates as a record, then times a writer laying it out and painting it
// at zoom 2, a peer redrawing the same marks, and the layout alone on a measuring device. The
// record and the document setup are made at first use and shared by the benchmarks, while each
// benchmark has its own writer and display. For the peer, one untimed paint through a logging
// display fills lists of runs, strokes and fills, which then go to the peer's drawing function.
struct qtPeerRun {
    int x, top;
    std::string bytes;
    std::string face;
    int pixels;
    bool italic, bold;
};
struct qtPeerStroke {
    int x0, y0, x1, y1, width;
};
struct qtPeerFill {
    int left, top, right, bottom;
};
// Declared outside the unnamed namespace, like the structs it takes: inside it they would be types
// private to this source file, and a definition elsewhere could not match.
void qtPeerDrawMarks(benchmark::State& state, const std::vector<qtPeerRun>& runs, const std::vector<qtPeerStroke>& strokes,
                     const std::vector<qtPeerFill>& fills, int width, int height);

namespace {

struct Setup {
    qDocInfo info;
    zMeasureDisplay screen;
    std::unique_ptr<qEqEditor> service;
    // The font list is filled before the document's fonts are entered, and the service is made
    // last. The scale is pixels per millimetre: 96 / 25.4 is about 3.78.
    Setup() {
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        attachDocumentDisplays(info, &screen);
        info.xScale = info.yScale = 96 / 25.4;
        service = std::make_unique<qEqEditor>();
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

using eqtest::Text;
using eqtest::templateGroup;

Text vars(const std::string& s) { return Text().letters(s); }
// Sorts each character by itself, so "2x" gives a digit and then a variable, and "x+y" a variable,
// an operator and a variable. Anything that is not a digit, '+', '-' or '=' counts as a variable.
Text math(const std::string& s) {
    Text t;
    for (char c : s) {
        const unsigned char b = static_cast<unsigned char>(c);
        t.put(b, (c == '+' || c == '-' || c == '=') ? EQK_OPERATOR : ((c >= '0' && c <= '9') ? EQK_DIGIT : EQK_VARIABLE));
    }
    return t;
}
Text greek(const std::string& s) { return Text().letters(s, EQK_GREEK); }

// The benchmark's equation: one row of 200 positions.
eqtest::Bytes equationRecord() {
    Text row;
    row.append(vars("S")).append(math("="));
    row.append(templateGroup(EQT_UNDER_OVER_SYM, 229, {vars("n"), vars("a").append(templateGroup(EQT_SUB_OR_SUPER, 2, {vars("i")})), math("i=0")}));
    row.append(math("+")).append(templateGroup(EQT_FRACTION, 1, {greek("ab").append(math("+1")), math("2x")}));
    row.append(math("-")).append(templateGroup(EQT_FRACTION, 1, {math("x+y"), greek("g").append(math("z"))}));
    row.append(math("+")).append(templateGroup(EQT_SQRT, 1, {math("3"), math("x").append(templateGroup(EQT_SUB_OR_SUPER, 1, {math("2")})).append(math("+1"))}));
    std::vector<Text> cells;
    // Nine cells of a letter and the digit 1, to match the 3 x 3 passed with them below.
    for (const char* c : {"a", "b", "c", "d", "e", "f", "g", "h", "k"}) cells.push_back(math(c).append(math("1")));
    row.append(math("+")).append(templateGroup(EQT_FENCE, 17, {templateGroup(EQT_ARRAY, 2, cells, 3, 3)}));
    row.append(templateGroup(EQT_OVER_ARROW, 174, {vars("f")})).append(greek("abgdq"));
    row.append(vars("y")).append(templateGroup(EQT_SUB_SUPER, 1, {math("2"), vars("k")}));
    Text eq = eqtest::equation({row});
    // Letters and operators up to 200 positions.
    for (int i = 0; eq.size() < 200; ++i) {
        row.append(i % 2 ? math("+") : vars("x"));
        eq = eqtest::equation({row});
    }
    return eqtest::record(eq);
}

// Built at the first call and kept, so building the record is not repeated for each writer.
qTape& recordTape() {
    static std::unique_ptr<qTape> tape;
    if (!tape) {
        const eqtest::Bytes b = equationRecord();
        tape = std::make_unique<qTape>();
        tape->writeBytes(b.data(), uint32_t(b.size()));
    }
    return *tape;
}

// Keeps what painting drew, for the peer.
class MarkLog : public zBitmapDisplay {
public:
    std::vector<qtPeerRun> runs;
    std::vector<qtPeerStroke> strokes;
    std::vector<qtPeerFill> fills;
    explicit MarkLog(zBitmap& b) : zBitmapDisplay(b) {}
    // The view is copied into a string because the log is read after the call, when the viewed
    // bytes may be gone. A weight of 600 or more is logged as bold.
    void textOut(int x, int y, std::string_view t) override {
        const zFont& f = font();
        runs.push_back({x, y, std::string(t), f.faceName(), f.pixelSize(), f.italic(), f.weight() >= 600});
        zBitmapDisplay::textOut(x, y, t);
    }
    void moveTo(int x, int y) override {
        at_ = {x, y};
        zBitmapDisplay::moveTo(x, y);
    }
    // A stroke starts where the last moveTo or lineTo ended: a move to (0,0) and lines to (10,0)
    // and (10,5) log two strokes, the second from (10,0).
    void lineTo(int x, int y) override {
        strokes.push_back({at_.x, at_.y, x, y, pen().width});
        at_ = {x, y};
        zBitmapDisplay::lineTo(x, y);
    }
    void fillRect(const zRect& r) override {
        fills.push_back({r.left, r.top, r.right, r.bottom});
        zBitmapDisplay::fillRect(r);
    }

private:
    zPoint at_;
};

constexpr int kWidth = 2200, kHeight = 200;

// The writer is given the display's address, so the display must outlive it; callers declare the
// display first. Scale and zoom are set before the symbol metrics are built.
std::unique_ptr<qEqWriter> writerOn(zDisplay& display, int zoom) {
    auto w = std::make_unique<qEqWriter>(recordTape(), setup().service->templates(), &setup().info);
    w->measureDisplay = w->paintDisplay = &display;
    w->xPixelsPerMm = display.logPixelsX() / 25.4;
    w->yPixelsPerMm = display.logPixelsY() / 25.4;
    w->zoom = uint8_t(zoom);
    w->buildSymbolMetrics();
    return w;
}

void BM_Templates200LayoutAndPaintZoom2(benchmark::State& state) {
    zBitmap image(kWidth, kHeight, zRGB(255, 255, 255));
    zBitmapDisplay display(image);
    display.setBackMode(zBackMode::Transparent);
    auto w = writerOn(display, 2);
    display.acquire();
    // The image is not cleared between rounds, so each paint goes over the last one. Acquiring and
    // releasing the display stay outside the timed loop.
    for (auto _ : state) {
        w->layout();
        w->paint();
    }
    display.release();
    state.counters["positions"] = w->textLength();
    state.counters["width"] = w->tree->root->right;
    state.counters["height"] = w->tree->root->bottom;
}
BENCHMARK(BM_Templates200LayoutAndPaintZoom2)->Unit(benchmark::kMicrosecond);

void BM_Templates200QtPeer(benchmark::State& state) {
    zBitmap image(kWidth, kHeight, zRGB(255, 255, 255));
    MarkLog display(image);
    display.setBackMode(zBackMode::Transparent);
    auto w = writerOn(display, 2);
    // Painted once only, since the log is never emptied and a second paint would double the peer's
    // work. The timing loop is left to the peer function, which gets the state.
    w->layout();
    display.acquire();
    w->paint();
    display.release();
    state.counters["runs"] = double(display.runs.size());
    state.counters["strokes"] = double(display.strokes.size());
    qtPeerDrawMarks(state, display.runs, display.strokes, display.fills, kWidth, kHeight);
}
BENCHMARK(BM_Templates200QtPeer)->Unit(benchmark::kMicrosecond);

void BM_Templates200Layout600Dpi(benchmark::State& state) {
    zMeasureDisplay device;
    auto w = writerOn(device, 1);
    // Nothing is painted here, so the device is not acquired; writerOn takes the scale from the
    // device's own resolution.
    for (auto _ : state) w->layout();
    state.counters["positions"] = w->textLength();
    state.counters["width"] = w->tree->root->right;
}
BENCHMARK(BM_Templates200Layout600Dpi)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
