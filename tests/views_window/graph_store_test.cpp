// The graph's stored forms, zoom and settings records: the file record
// keeps 16 trace styles and one per trace beyond, the tape all 32; styles
// not stored come back with their defaults; frozen data ends the record
// and a live graph's self-contained record reads back frozen; more than 32
// traces and every cut record are refused; the tape's size estimate covers
// what is written. A zoom writes only the records of the directions it
// narrows, and applying either record gives those records back byte for
// byte. The committed fixture record is what the writer writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qcolortable.h"
#include "docmodel/qdocinfo.h"
#include "foundation/qmemory.h"
#include "foundation/qnumtext.h"
#include "foundation/qstream.h"
#include "interp/qvar.h"
#include "platform/qt/zdisplay.h"
#include "tests/common/bitmapdoc.h"
#include "tests/common/progvars.h"
#include "tests/common/tapebytes.h"
#include "tests/common/tavtest.h"
#include "tests/interp/test_helpers.h"
#include "views/window/qgraph.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Every test builds one of these first, since a graph keeps a pointer to the document's info. The
// document therefore has to be declared before its graphs and outlive them.
struct StoreDoc : TavBitmapDoc {
    StoreDoc() : TavBitmapDoc(300, 200, true) {}
};

// A file record in memory: the stream writes into a growing buffer.
Bytes fileRecord(qGraph& g, bool frozenForm = false) {
    // open_memstream gives buf and size their final values only when the stream is flushed or
    // closed, so the copy below has to come after close(). The buffer comes from malloc and
    // belongs to the caller, hence the free once the bytes are in the vector.
    char* buf = nullptr;
    std::size_t size = 0;
    qFileStream s;
    s.handle = open_memstream(&buf, &size);
    s.error = 0;
    const int ok = frozenForm ? g.writeFrozen(s) : g.write(s);
    EXPECT_EQ(ok, 1);
    s.close();
    Bytes out(buf, buf + size);
    std::free(buf);
    return out;
}

// Returns 1 only if the reader accepts the record and the stream is still good afterwards, so a
// record that ends too early counts as refused whichever of the two notices it.
int readFileRecord(qGraph& g, const Bytes& bytes) {
    qFileStream s;
    // fmemopen wants a pointer to non-const, but the mode "rb" only reads. The length is raised to
    // at least 1 because a buffer of length zero may be refused; an empty record therefore needs
    // the second stream below, or the reader would be offered one byte that is not there.
    s.handle = fmemopen(const_cast<uint8_t*>(bytes.data()), std::max<std::size_t>(bytes.size(), 1), "rb");
    if (bytes.empty()) {
        std::fclose(s.handle);
        // A stream opened with "w+" starts with no content, so the first read meets the end of the
        // file, just as it would in an empty file.
        s.handle = fmemopen(nullptr, 1, "w+b");  // nothing to read
    }
    s.error = 0;
    const int ok = g.read(s);
    return ok && s.good();
}

// The tape form goes through memory only. The failed flag is checked before the bytes are taken,
// so that a tape that could not hold the record does not pass for a shorter record.
Bytes tapeRecord(qGraph& g) {
    qTape t(64);
    g.writeToTape(t);
    EXPECT_FALSE(t.failed());
    return Bytes(t.buffer(), t.buffer() + t.position());
}


// Gives the graph n traces known by name only: "y0" with the label "curve 0", "y1" with "curve 1"
// and so on. No variable is attached, so the graph is live and unbound, and the number in each
// name lets a test see that a trace came back in its place.
void setTraces(qGraph& g, int n) {
    g.traces = new qGraphTrace[n];
    g.traceCount = n;
    for (int i = 0; i < n; ++i) {
        g.traces[i].setYName("y" + std::to_string(i));
        g.traces[i].legendLabel = "curve " + std::to_string(i);
    }
}

// The bytes between the record's parts: the object part, the count and the
// traces come first, then the styles, then the frozen byte.
std::size_t stylesStart(qGraph& g, bool tape) {
    // The object part takes 17 bytes on a tape and 18 in a file, which puts a tag byte in front;
    // the 2 bytes added are the trace count. Without traces the styles thus start at byte 20 of a
    // file record and at byte 19 of a tape record.
    std::size_t at = (tape ? 17 : 18) + 2;
    for (int i = 0; i < g.traceCount; ++i) {
        // A trace has no fixed length, because its names and label are stored as texts, so each
        // one is written to a scratch tape and measured.
        qTape t(64);
        g.traces[i].writeToTape(t);
        at += t.position();
    }
    return at;
}

// Checks the layout by position. A file holds the larger of 16 and the trace count in styles, 19
// bytes each: 3 traces give 16 x 19 = 304 bytes, 20 traces give 380. A tape takes 32 x 19 = 608
// whatever the count. A style that grows or shrinks by a byte moves everything behind it and fails
// here.
TEST(GraphStore, FileKeepsSixteenStylesAndOneMorePerTraceTapeAll) {
    struct Case {
        int traces, fileStyles;
    } cases[] = {{0, 16}, {3, 16}, {16, 16}, {20, 20}, {32, 32}};
    for (const Case& c : cases) {
        StoreDoc d;
        qGraph g(&d.info, 1);
        setTraces(g, c.traces);
        const Bytes file = fileRecord(g), tape = tapeRecord(g);
        const std::size_t fileAt = stylesStart(g, false), tapeAt = stylesStart(g, true);
        // Stops before the indexing below could run past the end of a record shorter than
        // expected.
        ASSERT_LT(fileAt + std::size_t(c.fileStyles) * 19, file.size()) << c.traces;
        // After the styles: the frozen byte 0, then the style record.
        const Bytes style = tavWrittenTape(g.style);
        // Finding the frozen byte and then the whole graph style at the computed place shows that
        // exactly the expected number of trace styles was written: one more or one fewer would
        // shift both.
        auto follows = [&](const Bytes& rec, std::size_t at) {
            return rec[at] == 0 && Bytes(rec.begin() + long(at) + 1, rec.begin() + long(at + 1 + style.size())) == style;
        };
        EXPECT_TRUE(follows(file, fileAt + std::size_t(c.fileStyles) * 19)) << c.traces;
        EXPECT_TRUE(follows(tape, tapeAt + 32 * 19)) << c.traces;
        // Each style in its place.
        for (int i = 0; i < c.fileStyles; ++i) {
            const Bytes one = tavWrittenTape(g.traceStyles[i]);
            EXPECT_EQ(Bytes(file.begin() + long(fileAt + i * 19), file.begin() + long(fileAt + (i + 1) * 19)), one);
        }
        // The file's object part is the tape's with the tag in front; the
        // count is little-endian.
        EXPECT_EQ(file[0], 12);
        EXPECT_EQ(Bytes(file.begin() + 1, file.begin() + 18), Bytes(tape.begin(), tape.begin() + 17));
        // The shift binds tighter than the or, so this is the low byte plus 256 times the high
        // byte: 20 traces are stored as 20, 0.
        EXPECT_EQ(file[18] | file[19] << 8, c.traces);
    }
}

// All 32 styles get values that differ from the defaults, but with 3 traces a file stores the
// first 16 only. What comes back in 16 to 31 must therefore have been set by the reading graph,
// while the tape returns all 32 as they were.
TEST(GraphStore, StylesNotStoredComeBackWithTheirDefaults) {
    StoreDoc d;
    qGraph g(&d.info, 1);
    setTraces(g, 3);
    for (int i = 0; i < 32; ++i) {
        g.traceStyles[i].lineWidth = 9.5f;
        g.traceStyles[i].symbol = 3;
    }
    // The refresh request a new graph carries is run-time state: not
    // stored, so the records read back write the same bytes.
    ASSERT_TRUE(g.needsRefresh());
    const Bytes file = fileRecord(g), tape = tapeRecord(g);
    qGraph back(&d.info);
    ASSERT_EQ(readFileRecord(back, file), 1);
    ASSERT_EQ(back.traceCount, 3);
    EXPECT_EQ(back.traces[2].names[0], "y2");
    EXPECT_EQ(back.traces[2].legendLabel, "curve 2");
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(back.traceStyles[i].lineWidth, 9.5f) << i;
    // A style holds an index into the document's colour table, and that index depends on which
    // colours were added before. Looking the entry up and turning it into its standard code makes
    // the comparison independent of the table's order.
    auto colour = [&](int index) {
        const qColorEntry& e = d.info.colorTable.entry(index);
        return standardColorCode(e.red, e.green, e.blue);
    };
    for (int i = 16; i < 32; ++i) {
        const qTraceStyle& s = back.traceStyles[i];
        EXPECT_FLOAT_EQ(s.lineWidth, 0.25f) << i;
        EXPECT_FLOAT_EQ(s.symbolSize, 2.0f) << i;
        EXPECT_EQ(s.symbol, i % 8) << i;
        EXPECT_EQ(s.flags & 0x05, 0x05) << i;
        // The default colours run through codes 8 to 15 and start again: style 16 has 16 % 8 + 8 =
        // 8, style 17 has 9, style 31 has 15 and style 24 is back at 8.
        EXPECT_EQ(colour(s.lineColor), i % 8 + 8) << i;
    }
    EXPECT_EQ(colour(back.traceStyles[16].lineColor), 8);
    EXPECT_EQ(colour(back.traceStyles[17].lineColor), 9);
    // The tape keeps every style.
    qGraph fromTape(&d.info);
    qTape in(tape.data(), uint32_t(tape.size()));
    fromTape.readFromTape(in);
    ASSERT_FALSE(in.failed());
    for (int i = 0; i < 32; ++i) EXPECT_FLOAT_EQ(fromTape.traceStyles[i].lineWidth, 9.5f) << i;
    // Both read back write the same bytes again.
    EXPECT_EQ(tapeRecord(fromTape), tape);
    EXPECT_EQ(fileRecord(back), file);
}

TEST(GraphStore, FrozenDataEndsTheRecordAndLiveGraphsStoreTheirValuesWhenSelfContained) {
    StoreDoc d;
    qVar* y = tavRealVector("y", {1, 2, 3});
    qVar* x = tavRealVector("x", {10, 20, 30});
    // The module makes x and y findable by name for the live graph further down. It also owns
    // them, so they are not destroyed one by one, and both graphs live in inner blocks that end
    // before the module is deleted.
    qExFunction* mainF = programFunction(nullptr, -1, {x, y}, {});
    qExModule* m = moduleOf({mainF});
    {
        qVar* ys[] = {y};
        qVar* xs[] = {x};
        qGraph frozen(&d.info, ys, xs, nullptr, nullptr, 1);
        ASSERT_TRUE(frozen.isFrozen());
        const Bytes record = fileRecord(frozen);
        // The frozen data is the trace's, last.
        char* buf = nullptr;
        std::size_t size = 0;
        {
            // The trace's frozen data is written alone into a second buffer, to be compared with
            // the tail of the whole record.
            qFileStream s;
            s.handle = open_memstream(&buf, &size);
            s.error = 0;
            frozen.traces[0].writeFrozen(s);
            s.close();
        }
        const Bytes data(buf, buf + size);
        std::free(buf);
        ASSERT_GT(record.size(), data.size());
        EXPECT_EQ(Bytes(record.end() - long(data.size()), record.end()), data);
        // One trace still means 16 stored styles, so the frozen byte comes 304 bytes after the
        // start of the styles.
        const std::size_t frozenAt = stylesStart(frozen, false) + 16 * 19;
        EXPECT_EQ(record[frozenAt], qGraph::FROZEN);
        // Later changes of the program's variables are not in it.
        y->data->realData()[0] = 99;
        EXPECT_EQ(fileRecord(frozen), record);
        qGraph back(&d.info);
        ASSERT_EQ(readFileRecord(back, record), 1);
        EXPECT_TRUE(back.isFrozen());
        ASSERT_EQ(back.traceCount, 1);
        ASSERT_NE(back.traces[0].current[0], nullptr);
        EXPECT_EQ(back.traces[0].current[0]->data->realData()[0], 1.0);
        EXPECT_EQ(back.traces[0].current[1]->data->realData()[2], 30.0);
        EXPECT_EQ(back.traces[0].saved[0], nullptr);  // no program: no live link
        // Puts the value back, because the live graph in the next block is bound to the same
        // variable.
        y->data->realData()[0] = 1;
    }
    {
        qGraph live(&d.info, 1);
        setTraces(live, 1);
        live.traces[0].setYName("y");
        live.traces[0].setXName("x");
        // Binding looks up the names set just above, "y" and "x", in the module. The graph then
        // shows the program's own variables and stays live, which makes its two written forms
        // differ.
        live.bindVariables(m);
        ASSERT_FALSE(live.isFrozen());
        const Bytes plain = fileRecord(live);
        const Bytes self = fileRecord(live, true);
        const std::size_t frozenAt = stylesStart(live, false) + 16 * 19;
        EXPECT_EQ(plain[frozenAt], 0);
        EXPECT_EQ(self[frozenAt], 1);
        // The two forms agree byte for byte up to the frozen byte. From there on the
        // self-contained one says 1 and carries the values as well, so it is the longer one.
        EXPECT_EQ(Bytes(plain.begin(), plain.begin() + long(frozenAt)), Bytes(self.begin(), self.begin() + long(frozenAt)));
        EXPECT_GT(self.size(), plain.size());
        // Read back without a program, it shows the values of the moment.
        y->data->realData()[1] = -7;
        const Bytes selfNow = fileRecord(live, true);
        // The variable gets its old value back before the record is read. The -7 found afterwards
        // can then only come from the record, not from the program's variable.
        y->data->realData()[1] = 2;
        qGraph back(&d.info);
        ASSERT_EQ(readFileRecord(back, selfNow), 1);
        EXPECT_TRUE(back.isFrozen());
        ASSERT_TRUE(back.traces[0].isFrozen());
        EXPECT_EQ(back.traces[0].current[0]->data->realData()[1], -7.0);
        EXPECT_EQ(back.traces[0].current[1]->data->realData()[0], 10.0);
        // The plain record reads back live and unbound.
        qGraph plainBack(&d.info);
        ASSERT_EQ(readFileRecord(plainBack, plain), 1);
        EXPECT_FALSE(plainBack.isFrozen());
        EXPECT_EQ(plainBack.traces[0].current[0], nullptr);
    }
    qDelete(m);
}

// The count is patched into records that are otherwise whole, so nothing but the count can be the
// reason for refusal. 33 is the first value past the limit, -1 tests the sign and 0x7fff is the
// largest a 16-bit count can hold.
TEST(GraphStore, MoreThan32TracesNegativeCountsAndCutRecordsAreRefused) {
    StoreDoc d;
    qVar* y = tavRealVector("y", {1, 2, 3});
    qVar* ys[] = {y, y};
    qGraph g(&d.info, ys, nullptr, nullptr, nullptr, 2);
    g.titles.left = "left title";
    const Bytes file = fileRecord(g), tape = tapeRecord(g);
    for (int16_t count : {int16_t(33), int16_t(-1), int16_t(0x7fff)}) {
        Bytes f = file, t = tape;
        // The count sits at byte 18 of a file and at byte 17 of a tape, one apart because of the
        // file's tag byte. The copy uses the machine's byte order, which must be little-endian to
        // match the record.
        std::memcpy(&f[18], &count, 2);
        std::memcpy(&t[17], &count, 2);
        qGraph back(&d.info);
        EXPECT_EQ(readFileRecord(back, f), 0) << count;
        qTape in(t.data(), uint32_t(t.size()));
        back.readFromTape(in);
        EXPECT_TRUE(in.failed()) << count;
    }
    // Tries every length from nothing to one byte short. The graph is frozen, so the later cuts
    // fall inside the trace data at the end, where all the settings before it are already
    // complete.
    for (std::size_t n = 0; n < file.size(); ++n) {
        qGraph back(&d.info);
        EXPECT_EQ(readFileRecord(back, Bytes(file.begin(), file.begin() + long(n))), 0) << n;
    }
    for (std::size_t n = 0; n < tape.size(); ++n) {
        qGraph back(&d.info);
        qTape in(tape.data(), uint32_t(n));
        back.readFromTape(in);
        EXPECT_TRUE(in.failed()) << n;
    }
    // Whole, both read; a graph read twice owns only its last copies.
    qGraph back(&d.info);
    ASSERT_EQ(readFileRecord(back, file), 1);
    ASSERT_EQ(readFileRecord(back, file), 1);
    EXPECT_EQ(back.traceCount, 2);
    EXPECT_EQ(back.titles.left, "left title");
    qVar::destroy(y);
}

TEST(GraphStore, LegendOffsetsOfAnyFloatReadAndLayOutBounded) {
    StoreDoc d;
    const float offsets[] = {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(), 12.5f};
    for (float offset : offsets) {
        qGraph g(&d.info, 1);
        setTraces(g, 2);
        g.legend.flags = 0x03;  // shown, stacked, outside the plot
        g.legend.xOffset = offset;
        // The two offsets get opposite signs, so each huge value is tried in both directions; NaN
        // stays NaN when negated. The ordinary 12.5 shows that the limits also hold for a normal
        // legend.
        g.legend.yOffset = -offset;
        const Bytes record = fileRecord(g);
        qGraph back(&d.info);
        ASSERT_EQ(readFileRecord(back, record), 1) << offset;
        EXPECT_GT(back.legend.boxWidth, 0) << offset;
        // Pixel offsets are integers, and converting a NaN or a float beyond their range is
        // undefined in C++. The offset therefore has to be limited before it is converted; a
        // million pixels plus the box is the most accepted here.
        EXPECT_LE(std::abs(back.legend.pixelXOffset), 1000000 + back.legend.boxWidth) << offset;
        EXPECT_LE(std::abs(back.legend.pixelYOffset), 1000000 + back.legend.boxHeight) << offset;
    }
}

// Defined with the zoom tests below, but needed by the next test already.
void layOut(qGraph& g);

TEST(GraphStore, LinesAndTicksOfAnyLengthLayOut) {
    StoreDoc d;
    for (float length : {3e38f, 1e30f, std::numeric_limits<float>::infinity(), 0.5f}) {
        qGraph g(&d.info, 1);
        g.style.axisWidth = length;
        g.style.majorTickLength = length;
        g.style.minorTickLength = length;
        g.yAxes.first.ticks = 0x0a;  // major and minor outside
        const Bytes record = fileRecord(g);
        qGraph back(&d.info);
        ASSERT_EQ(readFileRecord(back, record), 1) << length;
        layOut(back);
        // Lines and ticks take room away from the frame. With huge lengths the subtraction could
        // turn the rectangle inside out, so its right edge must not end up left of its left edge.
        EXPECT_GE(back.layout.frameRect.right, back.layout.frameRect.left) << length;
    }
}

// Every float of the records (trace widths and symbol sizes, line widths
// and tick lengths, legend offsets) holding NaN, an infinity or a huge
// value: the graph, painted as it is and as its file and tape records read
// it back, draws without an overflowing conversion (UBSan ends the test on
// one), and what the readers take is a finite length within a metre.
TEST(GraphStore, FloatsOfAnyBitsAreTakenBoundedAndDrawWithoutOverflow) {
    StoreDoc d;
    qVar* y = tavRealVector("y", {1, 3, 2, 5});
    auto paint = [&](qGraph& g) {
        zBitmap b(300, 200);
        zBitmapDisplay display(b);
        // The bitmap display lives only for this call, so the document's pointer is set back to
        // its own display at the end; otherwise the next read or layout would use a display that
        // no longer exists.
        d.info.currentDisplay = &display;
        display.acquire();
        qDrawTarget target{&display, {0, 0, 300, 200}, false};
        g.paint(0, 189, 284, 189, 0, target, 0);
        display.release();
        d.info.currentDisplay = d.display.get();
    };
    // Returns pointers into the graph, so one list serves both to plant a value and to check what
    // a reader made of it. They hold only as long as the graph's traces are not replaced. A new
    // float in the records has to be added here to be covered: 9 for the graph and 2 for each
    // trace, 11 in this test.
    auto floatsOf = [](qGraph& g) {
        std::vector<float*> f = {&g.style.axisWidth,      &g.style.majorGridWidth, &g.style.minorGridWidth,
                                 &g.style.majorTickWidth, &g.style.minorTickWidth, &g.style.majorTickLength,
                                 &g.style.minorTickLength, &g.legend.xOffset,      &g.legend.yOffset};
        for (int i = 0; i < g.traceCount; ++i) {
            f.push_back(&g.traceStyles[i].lineWidth);
            f.push_back(&g.traceStyles[i].symbolSize);
        }
        return f;
    };
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::infinity(), -1e30f, 3e38f};
    for (const float v : values) {
        qGraph g(&d.info, 1);
        setTraces(g, 1);
        g.traces[0].current[0] = y;
        // Lines, symbols, bars, ticks and grids are all switched on, because a width or length
        // that nothing draws would never reach the conversion to pixels.
        g.traceStyles[0].flags |= 7;  // line, symbols and bars
        g.legend.flags = 0x03;
        g.yAxes.first.ticks = g.xAxes.first.ticks = 0x0a;
        g.yAxes.gridFlags = g.xAxes.gridFlags = 3;
        for (float* f : floatsOf(g)) *f = v;
        paint(g);
        for (int form = 0; form < 2; ++form) {
            qGraph back(&d.info);
            if (form == 0) {
                ASSERT_EQ(readFileRecord(back, fileRecord(g)), 1) << v;
            } else {
                const Bytes tape = tapeRecord(g);
                qTape in(tape.data(), uint32_t(tape.size()));
                back.readFromTape(in);
                ASSERT_FALSE(in.failed()) << v;
            }
            ASSERT_EQ(back.traceCount, 1);
            for (float* f : floatsOf(back)) {
                EXPECT_TRUE(std::isfinite(*f)) << v;
                EXPECT_LE(std::abs(*f), 1000.0f) << v;
            }
            // A live record keeps the variable's name and not its values, so the trace comes back
            // empty and needs its data attached again before there is anything to draw.
            back.traces[0].current[0] = y;
            paint(back);
        }
        g.traces[0].current[0] = nullptr;
    }
    qVar::destroy(y);
}

// The estimate must never be below what is written, and may be above it by at most 10 bytes a
// trace plus 200: 400 bytes for the frozen graph of 20 traces, 250 for the live one of 5. The
// frozen graph tests the share of the data, the live one the share of long texts.
TEST(GraphStore, TapeSizeCoversTheBytesWritten) {
    StoreDoc d;
    qVar* y = tavRealVector("y", std::vector<double>(1000, 0.5));
    qVar* e = tavRealVector("e", std::vector<double>(1000, 0.1));
    std::vector<qVar*> ys(20, y), es(20, e);
    qGraph frozen(&d.info, ys.data(), nullptr, es.data(), nullptr, 20);
    qGraph live(&d.info, 1);
    setTraces(live, 5);
    live.titles.top = std::string(300, 't');
    live.yAxes.scale.fromText = "-123.456e7";
    qGraph empty(&d.info, 1);
    for (qGraph* g : {&frozen, &live, &empty}) {
        const std::size_t written = tapeRecord(*g).size();
        EXPECT_GE(std::size_t(g->tapeSize()), written);
        EXPECT_LE(std::size_t(g->tapeSize()), written + 10 * std::size_t(g->traceCount) + 200);  // an estimate, not a guess
    }
    qVar::destroy(y);
    qVar::destroy(e);
}

// ------------------------------------------------------------------ zoom

void layOut(qGraph& g) {
    g.layoutFrame(zRect{0, 0, 284, 189});
    g.layoutLegend();
    g.layoutTitlesAndLegend();
    g.computeYRange();
    g.computeXRange();
    g.layoutPlot();
}

// Significant digits of a number text ("%.4Lg" forms).
int significantDigits(const std::string& text) {
    // The exponent is cut off first, so its digits do not count. Zeros before the first other
    // digit are skipped, on both sides of the point, while later zeros count: "0.0123" has 3
    // digits, "-1.50e7" has 3 and "0" has none.
    std::string mantissa = text.substr(0, text.find_first_of("eE"));
    int digits = 0;
    bool leading = true;
    for (char c : mantissa) {
        if (c < '0' || c > '9') continue;
        if (leading && c == '0') continue;
        leading = false;
        ++digits;
    }
    return digits;
}

// A frozen graph of one trace, laid out already, since a zoom turns pixels into values through the
// plot's rectangle. The document is declared first and so goes last.
struct ZoomGraph {
    StoreDoc d;
    qVar* y = tavRealVector("y", {0.1, 3.3, 2.7, 9.1, 4.4});
    qVar* x = tavRealVector("x", {0, 0.3, 0.9, 1.2, 3.1});
    std::unique_ptr<qGraph> g;
    ZoomGraph() {
        qVar* ys[] = {y};
        qVar* xs[] = {x};
        g = std::make_unique<qGraph>(&d.info, ys, xs, nullptr, nullptr, 1);
        layOut(*g);
    }
    ~ZoomGraph() {
        // The graph goes before the variables it was made from, because its trace still links to
        // them beside its frozen copies.
        g.reset();
        qVar::destroy(y);
        qVar::destroy(x);
    }
    zRect plot() {
        zRect r;
        g->plotRect(r);
        return r;
    }
};

TEST(GraphZoom, TheWholePlotChangesNothing) {
    ZoomGraph z;
    const Bytes y = tavWrittenTape(z.g->yAxes), x = tavWrittenTape(z.g->xAxes);
    ASSERT_GT(z.plot().width(), 10);
    qTape before(64), after(64);
    EXPECT_EQ(z.g->zoomToRect(z.plot(), before, after), 0);
    // Dragged from the other corner: the same rectangle.
    zRect reversed{z.plot().right, z.plot().bottom, z.plot().left, z.plot().top};
    EXPECT_EQ(z.g->zoomToRect(reversed, before, after), 0);
    EXPECT_EQ(before.position(), 0u);
    EXPECT_EQ(after.position(), 0u);
    EXPECT_EQ(tavWrittenTape(z.g->yAxes), y);
    EXPECT_EQ(tavWrittenTape(z.g->xAxes), x);
    // The layout is kept when nothing was zoomed; a zoom that does change an axis empties the
    // frame rectangle, as the next test checks.
    EXPECT_NE(z.g->layout.frameRect, zRect{});
}

TEST(GraphZoom, ANarrowerRectangleAsHighAsThePlotZoomsXOnlyAndItsRecordsRestoreByteForByte) {
    ZoomGraph z;
    const zRect p = z.plot();
    const Bytes yBefore = tavWrittenTape(z.g->yAxes), xBefore = tavWrittenTape(z.g->xAxes);
    const long double from = z.g->xAxes.scale.from, to = z.g->xAxes.scale.to;
    // Takes a quarter off the left and a fifth off the right, which leaves about 55% of the width.
    // Top and bottom stay those of the plot, so the Y direction is not narrowed and must not
    // appear in either record.
    zRect r = p;
    r.left += p.width() / 4;
    r.right -= p.width() / 5;
    qTape before(64), after(64);
    ASSERT_EQ(z.g->zoomToRect(r, before, after), 1);
    const Bytes xAfter = tavWrittenTape(z.g->xAxes);
    // A settings record starts with a byte that says which parts follow; 0x20 stands for the X
    // axes alone. The first record holds the axes as they were, for undo, the second as they are
    // now, for redo.
    Bytes expectBefore{0x20}, expectAfter{0x20};
    expectBefore.insert(expectBefore.end(), xBefore.begin(), xBefore.end());
    expectAfter.insert(expectAfter.end(), xAfter.begin(), xAfter.end());
    EXPECT_EQ(Bytes(before.buffer(), before.buffer() + before.position()), expectBefore);
    EXPECT_EQ(Bytes(after.buffer(), after.buffer() + after.position()), expectAfter);
    EXPECT_EQ(tavWrittenTape(z.g->yAxes), yBefore);
    const qGraphScale& s = z.g->xAxes.scale;
    // The limits are now typed values, while the step between the ticks is still chosen by the
    // graph.
    EXPECT_EQ(s.flags & qGraphScale::AUTOMATIC, 0);
    EXPECT_NE(s.flags & qGraphScale::AUTO_STEP, 0);
    EXPECT_LE(significantDigits(s.fromText), 4) << s.fromText;
    EXPECT_LE(significantDigits(s.toText), 4) << s.toText;
    // Inside the old range, narrower, and what the texts say.
    EXPECT_GE(s.from, from);
    EXPECT_LE(s.to, to);
    EXPECT_LT(s.to - s.from, to - from);
    // The number must be the one read from the rounded text, not the exact value under the pixel.
    // Otherwise the axis would shift slightly the next time its text is read.
    EXPECT_EQ(s.from, parseLongDouble(s.fromText.c_str()));
    EXPECT_EQ(z.g->layout.frameRect, zRect{});

    // Undo and redo: each record gives its axes back byte for byte.
    z.g->loadSettings(before.buffer(), int(before.position()), nullptr);
    EXPECT_EQ(tavWrittenTape(z.g->xAxes), xBefore);
    EXPECT_EQ(tavWrittenTape(z.g->yAxes), yBefore);
    z.g->loadSettings(after.buffer(), int(after.position()), nullptr);
    EXPECT_EQ(tavWrittenTape(z.g->xAxes), xAfter);
    // Still frozen on the data of the statement.
    EXPECT_TRUE(z.g->isFrozen());
    EXPECT_EQ(z.g->traces[0].current[0]->data->realData()[3], 9.1);
}

TEST(GraphZoom, ACollapsedPlotOrEqualLimitsChangeNothing) {
    ZoomGraph z;
    zRect r = z.plot();
    r.left += 5;
    r.top += 5;
    for (int height : {0, 1}) {
        // A reference into the graph's own layout, so the assignments below really collapse the
        // plot, and the saved copy has to go back before the next round. Height 0 puts the bottom
        // one above the top, height 1 puts both on the same line; the width is gone in both cases.
        zRect& data = z.g->layout.dataRect;
        const zRect saved = data;
        data.bottom = data.top + height - 1;  // below one pixel: no height at all
        data.right = data.left;
        qTape before(64), after(64);
        EXPECT_EQ(z.g->zoomToRect(r, before, after), 0) << height;
        EXPECT_EQ(before.position(), 0u);
        data = saved;
    }
    // A direction whose limits are equal is left alone.
    z.g->yAxes.scale.to = z.g->yAxes.scale.from;
    qTape before(64), after(64);
    // The rectangle cuts 5 pixels off both directions, but a Y range of no length cannot be
    // narrowed. The zoom still succeeds for X, and the leading byte shows that only the X axes
    // were recorded.
    ASSERT_EQ(z.g->zoomToRect(r, before, after), 1);
    EXPECT_EQ(before.buffer()[0], 0x20);
}

TEST(GraphSettings, ARecordCutShortChangesNothingAndTracesRefreezeOnCurrentValues) {
    ZoomGraph z;
    qGraph& g = *z.g;
    g.titles.left = "before";
    qTape rec(64);
    // The parts follow the leading byte in a fixed order: the trace count and traces, the titles,
    // then one byte for the full width and one for the freeze.
    rec.writeByte(qGraph::SET_TRACES | qGraph::SET_TITLES | qGraph::SET_FIT_FREEZE);
    rec.writeRaw(int16_t(1));
    g.traces[0].writeToTape(rec);
    qGraphTitles t = g.titles;
    t.left = "after";
    t.writeToTape(rec);
    rec.writeByte(1).writeByte(qGraph::FROZEN);
    const Bytes titlesBefore = tavWrittenTape(g.titles);
    // In the last round only the freeze byte is missing and the new titles are complete, yet the
    // old ones must stay. The record therefore has to be read to its end before any of it is
    // applied.
    for (uint32_t n = 1; n < rec.position(); ++n) {
        g.loadSettings(rec.buffer(), int(n), nullptr);
        EXPECT_EQ(tavWrittenTape(g.titles), titlesBefore) << n;
        EXPECT_EQ(g.isFullWidth(), 0) << n;
    }
    // Whole: bound in the module and frozen again on the values of now.
    qExFunction* mainF = programFunction(nullptr, -1, {z.x, z.y}, {});
    qExModule* m = moduleOf({mainF});
    z.y->data->realData()[0] = 42;
    g.loadSettings(rec.buffer(), int(rec.position()), m);
    EXPECT_EQ(g.titles.left, "after");
    EXPECT_EQ(g.isFullWidth(), 1);
    ASSERT_TRUE(g.isFrozen());
    ASSERT_TRUE(g.traces[0].isFrozen());
    // Frozen again, the trace shows a copy made at this moment, with the 42 set just above, and
    // keeps the program's variable beside it in saved. That link is what the unfreezing below goes
    // back to.
    EXPECT_NE(g.traces[0].current[0], z.y);
    EXPECT_EQ(g.traces[0].current[0]->data->realData()[0], 42.0);
    EXPECT_EQ(g.traces[0].saved[0], z.y);
    // Unfrozen by a record: the live variables again.
    qTape live(64);
    live.writeByte(qGraph::SET_FIT_FREEZE).writeByte(0).writeByte(0);
    g.loadSettings(live.buffer(), int(live.position()), m);
    EXPECT_FALSE(g.isFrozen());
    EXPECT_EQ(g.traces[0].current[0], z.y);
    // Releases the graph's links into the module before the module is deleted.
    g.bindVariables(nullptr);
    // The variables are the fixture's.
    mainF->vars[0] = mainF->vars[1] = nullptr;
    qDelete(m);
}

// ------------------------------------------------------------------ fixture

// The committed record a Python decoder reads (tests/views_window/data).
void fixtureGraph(qGraph& g, qVar* y, qVar* x, qVar* e) {
    qVar* ys[] = {y, y};
    qVar* xs[] = {x, nullptr};
    qVar* es[] = {e, nullptr};
    qVar* texts[] = {stringTemp("sine"), nullptr};
    g.setTracesFromVariables(ys, xs, es, texts, 2);
    // The temporary text can go at once: the label is still "sine" when the record is read back,
    // so the graph does not depend on this variable.
    qVar::destroy(texts[0]);
    g.freezeTraces(true);
    g.graphFlags |= qGraph::FROZEN;
    g.titles.flags = 0x03;
    g.titles.left = "Amplitude";
    g.titles.bottom = "Time";
    g.xAxes.scale.flags = qGraphScale::AUTO_STEP;
    g.xAxes.scale.fromText = "0";
    g.xAxes.scale.toText = "6.283";
    g.xAxes.scale.byText = "1";
    g.traceStyles[1].lineWidth = 0.5f;
}

std::string fixturePath() { return std::string(TAV_VIEWS_DATA) + "/graph_record.bin"; }

TEST(GraphStore, TheCommittedFixtureRecordIsWhatTheWriterWrites) {
    StoreDoc d;
    qVar* y = tavRealVector("y", {0, 0.5, 1, 0.5, 0});
    qVar* x = tavRealVector("x", {0, 1.5, 3, 4.5, 6});
    qVar* e = tavRealVector("e", {0.1, 0.1, 0.1, 0.1, 0.1});
    qGraph g(&d.info, 1);
    fixtureGraph(g, y, x, e);
    const Bytes record = fileRecord(g);
    // With the variable set, the file is written first and the comparison below then reads the new
    // bytes. Without it the test only reads, and a changed format shows up as a difference.
    if (std::getenv("TAV_WRITE_FIXTURES")) {
        tavWriteFile(fixturePath(), record);
    }
    const Bytes committed = tavFileBytes<Bytes>(fixturePath());
    EXPECT_EQ(committed, record);
    qGraph back(&d.info);
    ASSERT_EQ(readFileRecord(back, committed), 1);
    EXPECT_EQ(back.traces[0].legendLabel, "sine");
    EXPECT_EQ(fileRecord(back), committed);
    for (qVar* v : {y, x, e}) qVar::destroy(v);
}

// The fuzz target's seeds: a reader byte (0 file, 1 tape, 2 settings)
// and a record of the writers here.
TEST(GraphStore, TheFuzzSeedsAreRecordsOfTheWriters) {
    StoreDoc d;
    qVar* y = tavRealVector("y", {0, 0.5, 1, 0.5, 0});
    qVar* x = tavRealVector("x", {0, 1.5, 3, 4.5, 6});
    qVar* e = tavRealVector("e", {0.1, 0.1, 0.1, 0.1, 0.1});
    std::vector<std::pair<std::string, Bytes>> seeds;
    auto add = [&](const std::string& name, uint8_t reader, const Bytes& record) {
        Bytes b{reader};
        b.insert(b.end(), record.begin(), record.end());
        seeds.emplace_back(name, b);
    };
    {
        qGraph g(&d.info, 1);
        fixtureGraph(g, y, x, e);
        add("file-frozen", 0, fileRecord(g));
        add("tape-frozen", 1, tapeRecord(g));
        add("file-self-contained", 0, fileRecord(g, true));
    }
    {
        qGraph g(&d.info, 1);
        setTraces(g, 20);
        g.titles.top = "Top";
        g.legend.flags = 0x0f;
        add("file-20-traces", 0, fileRecord(g));
        add("tape-20-traces", 1, tapeRecord(g));
    }
    {
        qGraph g(&d.info, 1);
        add("file-empty", 0, fileRecord(g));
        add("tape-empty", 1, tapeRecord(g));
    }
    {
        ZoomGraph z;
        zRect r = z.plot();
        // Moves the left, top and bottom edges, so both directions are narrowed and the seed holds
        // the Y axes as well as the X axes.
        r.left += 7;
        r.top += 9;
        r.bottom -= 3;
        qTape before(64), after(64);
        ASSERT_EQ(z.g->zoomToRect(r, before, after), 1);
        add("settings-zoom", 2, Bytes(before.buffer(), before.buffer() + before.position()));
        qTape all(64);
        // 0xff announces all eight parts, and the lines below must write them in the order the
        // reader expects: traces, trace styles, graph style, titles, Y axes, X axes, legend, then
        // the two bytes for full width and freeze. All 32 trace styles are written, whatever the
        // trace count.
        all.writeByte(0xff).writeRaw(int16_t(z.g->traceCount));
        for (int i = 0; i < z.g->traceCount; ++i) z.g->traces[i].writeToTape(all);
        for (const qTraceStyle& s : z.g->traceStyles) s.writeToTape(all);
        z.g->style.writeToTape(all);
        z.g->titles.writeToTape(all);
        z.g->yAxes.writeToTape(all);
        z.g->xAxes.writeToTape(all);
        z.g->legend.writeToTape(all);
        all.writeByte(1).writeByte(qGraph::FROZEN);
        add("settings-all", 2, Bytes(all.buffer(), all.buffer() + all.position()));
    }
    const std::string dir = TAV_FUZZ_SEEDS;
    for (const auto& [name, bytes] : seeds) {
        const std::string path = dir + "/" + name;
        if (std::getenv("TAV_WRITE_FIXTURES")) {
            tavWriteFile(path, bytes);
        }
        EXPECT_EQ(tavFileBytes<Bytes>(path), bytes) << name;
    }
    for (qVar* v : {y, x, e}) qVar::destroy(v);
}

}  // namespace
