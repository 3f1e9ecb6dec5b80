// qGraph as an object: its defaults (size by the document's unit, trace
// styles and colours, the right and top tick labels off, both scales
// automatic), the kind registered under 'G', a graph made from a program's
// graph statement (frozen at once, temporaries losing their link, a string
// Y giving an empty slot, at most 32 traces), binding in a module by
// qualified name, the refresh rule and the pixel extents.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/qcolortable.h"
#include "docmodel/qdocinfo.h"
#include "foundation/qmemory.h"
#include "foundation/qstream.h"
#include "interp/qvar.h"
#include "platform/qt/zdisplay.h"
#include "tests/common/bitmapdoc.h"
#include "tests/interp/test_helpers.h"
#include "views/window/qgraph.h"

namespace {

struct GraphDoc : TavBitmapDoc {
    GraphDoc() : TavBitmapDoc(40, 40, false) {}
};

qVar* programVector(const char* name, std::vector<double> values) {
    qVar* v = qVar::allocate();
    int err = 0;
    uint32_t n = uint32_t(values.size());
    v->initShaped(VK_VARIABLE, VT_REAL, 1, &n, &err);
    EXPECT_EQ(err, 0);
    for (uint32_t i = 0; i < n; ++i) v->data->realData()[i] = values[i];
    v->name = qStrDup(name);
    v->flags = VF_PROGRAM;
    return v;
}

qRgb colourOf(const qDocInfo& info, int index) {
    const qColorEntry& e = info.colorTable.entry(index);
    return qRgb{e.red, e.green, e.blue, 0};
}

TEST(GraphObject, SizeFollowsTheDocumentsUnit) {
    struct Case {
        int inches;
        double width, height;
    } cases[] = {{0, 75.0, 50.0}, {1, 76.2, 50.8}};
    for (const Case& c : cases) {
        GraphDoc d;
        d.info.useInches = int16_t(c.inches);
        qGraph g(&d.info, 1);
        EXPECT_DOUBLE_EQ(g.width(), c.width) << c.inches;
        EXPECT_DOUBLE_EQ(g.height(), c.height) << c.inches;
        qGraph bare(&d.info);  // defaults off: no size
        EXPECT_EQ(bare.width(), 0.0);
    }
}

TEST(GraphObject, TraceStyleDefaults) {
    GraphDoc d;
    qGraph g(&d.info, 1);
    // Trace 0 black; trace i the colour box's standard colour (i mod 8) + 8.
    const struct {
        int trace, code;
    } colours[] = {{1, 9}, {2, 10}, {3, 11}, {4, 12}, {5, 13}, {6, 14}, {7, 15}, {8, 8}, {9, 9}, {15, 15}, {31, 15}};
    const qRgb black = colourOf(d.info, g.traceStyles[0].lineColor);
    EXPECT_EQ(standardColorCode(black.red, black.green, black.blue), 1);
    EXPECT_EQ(black.red + black.green + black.blue, 0);
    for (const auto& c : colours) {
        const qRgb rgb = colourOf(d.info, g.traceStyles[c.trace].lineColor);
        EXPECT_EQ(standardColorCode(rgb.red, rgb.green, rgb.blue), c.code) << c.trace;
    }
    for (int i = 0; i < qGraph::MAX_TRACES; ++i) {
        const qTraceStyle& s = g.traceStyles[i];
        EXPECT_EQ(s.flags & 0x05, 0x05) << i;
        EXPECT_EQ(s.lineStyle, i % 5) << i;
        EXPECT_EQ(s.symbol, i % 8) << i;
        EXPECT_EQ(s.fill, i % 7) << i;
        EXPECT_FLOAT_EQ(s.lineWidth, 0.25f);
        EXPECT_FLOAT_EQ(s.symbolSize, 2.0f);
        EXPECT_EQ(s.symbolColor, 1);
        EXPECT_EQ(s.fillColor, 1);
    }
    // Without the defaults every style is zero.
    qGraph bare(&d.info);
    EXPECT_EQ(bare.traceStyles[5].flags, 0);
    EXPECT_EQ(bare.traceStyles[5].lineWidth, 0.0f);
}

TEST(GraphObject, RecordDefaults) {
    GraphDoc d;
    qGraph g(&d.info, 1);
    for (qGraphAxes* a : {&g.yAxes, &g.xAxes}) {
        EXPECT_EQ(a->scale.flags, qGraphScale::AUTOMATIC);
        EXPECT_EQ(a->scale.computedStep, 1.0L);
        EXPECT_EQ(a->scale.subDivisions, 2);
        EXPECT_EQ(a->first.flags, 1);
        EXPECT_EQ(a->second.flags, 1);
        EXPECT_EQ(a->first.ticks, 5);
        EXPECT_EQ(a->first.positionText, "0.0");
        EXPECT_EQ(a->first.label.flags & 1, 1);   // left and bottom labels shown
        EXPECT_EQ(a->second.label.flags & 1, 0);  // right and top labels off
        EXPECT_EQ(a->first.label.factorText, "1");
    }
    EXPECT_EQ(g.legend.flags, 7);
    EXPECT_EQ(g.style.titleFont.size, 10);
    EXPECT_EQ(g.titles.flags, 0);
    EXPECT_EQ(g.layout.frameRect, zRect{});
    EXPECT_FALSE(g.isFrozen());
    EXPECT_EQ(g.traceCount, 0);
    EXPECT_TRUE(g.needsRefresh());
    std::string name = "was";
    g.kindName(name);
    EXPECT_EQ(name, "Graph");
    EXPECT_EQ(g.kindLetter(), 'G');
    EXPECT_EQ(g.isBitmap(), 1);
    EXPECT_EQ(g.isViewer(), 1);
}

TEST(GraphObject, RegisteredUnderG) {
    GraphDoc d;
    unregisterObjectKind('G');
    registerViewKinds();
    const qObjectKind* kind = objectKind('G');
    ASSERT_NE(kind, nullptr);
    std::unique_ptr<qObject> o(kind->make(&d.info));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->kindLetter(), 'G');
    EXPECT_EQ(o->width(), 0.0);  // made with the defaults off
    const int colors = d.info.colorTable.count;
    // Insert Graph's graph has its defaults: a size and trace styles whose
    // lines show, the first in black.
    std::unique_ptr<qObject> fresh(makeNewObject('G', &d.info));
    ASSERT_NE(fresh, nullptr);
    auto* g = static_cast<qGraph*>(fresh.get());
    EXPECT_DOUBLE_EQ(g->width(), 75.0);
    EXPECT_DOUBLE_EQ(g->height(), 50.0);
    EXPECT_NE(g->traceStyles[0].flags & 0x01, 0);
    EXPECT_FLOAT_EQ(g->traceStyles[0].lineWidth, 0.25f);
    EXPECT_GE(d.info.colorTable.count, colors);
    // A reader's graph adds nothing to the document's tables.
    const int after = d.info.colorTable.count;
    std::unique_ptr<qObject> read(kind->make(&d.info));
    EXPECT_EQ(d.info.colorTable.count, after);
    unregisterObjectKind('G');
    EXPECT_EQ(makeNewObject('G', &d.info), nullptr);
}

TEST(GraphObject, ProgramGraphIsFrozenAtOnce) {
    GraphDoc d;
    qVar* y = programVector("y", {1, 2, 3});
    qVar* temp = programVector("t", {4, 5, 6});
    temp->flags = 0;  // a temporary of the statement
    qVar* text = stringTemp("curve");
    qVar* str = stringTemp("not numbers");
    str->name = qStrDup("s");
    str->flags = VF_PROGRAM;
    qVar* ys[] = {y, temp, str};
    qVar* xs[] = {nullptr, nullptr, nullptr};
    qVar* texts[] = {text, nullptr, nullptr};
    {
        qGraph g(&d.info, ys, xs, nullptr, texts, 3);
        ASSERT_EQ(g.traceCount, 3);
        EXPECT_TRUE(g.isFrozen());
        EXPECT_DOUBLE_EQ(g.width(), 75.0);
        EXPECT_EQ(g.traces[0].names[0], "y");
        EXPECT_EQ(g.traces[0].legendLabel, "curve");
        EXPECT_EQ(g.traces[1].legendLabel, "");
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(g.traces[i].isFrozen());
        // A copy, not the variable.
        ASSERT_NE(g.traces[0].current[0], nullptr);
        EXPECT_NE(g.traces[0].current[0], y);
        EXPECT_EQ(g.traces[0].saved[0], y);
        // The temporary is copied but not linked; the string gives no copy.
        EXPECT_NE(g.traces[1].current[0], nullptr);
        EXPECT_EQ(g.traces[1].saved[0], nullptr);
        EXPECT_EQ(g.traces[2].current[0], nullptr);
        EXPECT_EQ(g.traces[2].saved[0], str);

        // Changes of the program's variables do nothing to a frozen graph.
        g.clearRefresh();
        y->data->realData()[0] = 99;
        y->markChanged();
        g.markForRefresh();
        EXPECT_FALSE(g.needsRefresh());
        EXPECT_EQ(g.graphFlags & (qGraph::Y_DATA_CHANGED | qGraph::X_DATA_CHANGED), 0);
        EXPECT_EQ(g.traces[0].current[0]->data->realData()[0], 1.0);

        // Unfrozen, the temporary's slot stays empty.
        g.freezeTraces(false);
        EXPECT_EQ(g.traces[0].current[0], y);
        EXPECT_EQ(g.traces[1].current[0], nullptr);
    }
    for (qVar* v : {y, temp, text, str}) qVar::destroy(v);
}

TEST(GraphObject, AtMost32Traces) {
    GraphDoc d;
    std::vector<qVar*> ys(40, nullptr);
    qGraph g(&d.info, ys.data(), nullptr, nullptr, nullptr, 40);
    EXPECT_EQ(g.traceCount, qGraph::MAX_TRACES);
    qGraph none(&d.info, ys.data(), nullptr, nullptr, nullptr, -3);
    EXPECT_EQ(none.traceCount, 0);
    EXPECT_EQ(none.traces, nullptr);
}

TEST(GraphObject, BindsByQualifiedNameAndRefreshes) {
    GraphDoc d;
    qVar* x = programVector("x", {0, 1, 2});
    qVar* y = programVector("y", {3, 4, 5});
    qVar* t = programVector("t", {6, 7, 8});
    qExFunction* mainF = programFunction(nullptr, -1, {x, y}, {});
    qExFunction* f = programFunction("f", 0, {namedVar("f", VT_REAL), t}, {});
    qExModule* m = moduleOf({mainF, f});

    qGraph g(&d.info, 1);
    g.traces = new qGraphTrace[2];
    g.traceCount = 2;
    g.traces[0].setYName("f:t");
    g.traces[0].setXName("x");
    g.traces[1].setYName("y");
    g.bindVariables(m);
    EXPECT_EQ(g.traces[0].current[0], t);
    EXPECT_EQ(g.traces[0].current[1], x);
    EXPECT_EQ(g.traces[1].current[0], y);
    EXPECT_EQ(g.usesVariable("f", "t"), 1);
    EXPECT_EQ(g.usesVariable(nullptr, "y"), 1);
    EXPECT_EQ(g.usesVariable(nullptr, "t"), 0);

    // The refresh rule, one changed mark at a time.
    struct Case {
        const char* what;
        qVar* changed;
        uint8_t bits;
    } cases[] = {
        {"nothing", nullptr, 0},
        {"a Y variable", y, qGraph::Y_DATA_CHANGED | qGraph::X_DATA_CHANGED},  // y sets trace 1's X range
        {"the X variable", x, qGraph::X_DATA_CHANGED},
        {"trace 0's Y beside a numeric X", t, qGraph::Y_DATA_CHANGED},
    };
    for (const Case& c : cases) {
        g.graphFlags = 0;
        g.clearRefresh();
        if (c.changed) c.changed->markChanged();
        g.markForRefresh();
        EXPECT_EQ(g.graphFlags, c.bits) << c.what;
        EXPECT_EQ(g.needsRefresh() != 0, c.bits != 0) << c.what;
        g.clearVariableChanges();
        EXPECT_EQ(c.changed ? c.changed->flags & VF_CHANGED_VIEWS : 0, 0) << c.what;
    }
    // A trace without a Y variable asks for a redraw on every pass.
    g.traces[1].setYName("");
    g.bindVariables(m);
    g.graphFlags = 0;
    g.clearRefresh();
    g.markForRefresh();
    EXPECT_EQ(g.graphFlags, qGraph::Y_DATA_CHANGED);
    EXPECT_TRUE(g.needsRefresh());

    g.bindVariables(nullptr);
    EXPECT_EQ(g.traces[0].current[0], nullptr);
    qDelete(m);
}

TEST(GraphObject, PixelExtents) {
    GraphDoc d;
    d.info.xScale = d.info.yScale = 96 / 25.4;
    qGraph g(&d.info, 1);
    int pw = -1, pa = -1, pd = -1, dw = -1, dd = -1;
    g.computeExtents(pw, pa, pd, dw, dd);
    EXPECT_EQ(pw, int(std::ceil(0.9999 * 600 / 25.4 * 75)));
    EXPECT_EQ(pa, int(std::ceil(0.9999 * 600 / 25.4 * 50)));
    EXPECT_EQ(pd, 0);
    EXPECT_EQ(dw, 284);
    EXPECT_EQ(dd, 0);
    EXPECT_EQ(g.pixelHeight(d.display.get()), pa);  // a bitmap display takes the printer measure
    // Full width: the printer width is the line's room handed in.
    g.setFullWidth(1);
    pw = 1234;
    g.computeExtents(pw, pa, pd, dw, dd);
    EXPECT_EQ(g.pixelWidth(d.display.get()), 1234);
    EXPECT_EQ(g.screenHeight, 189);
}

}  // namespace
