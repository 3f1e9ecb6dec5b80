// The table object offscreen: column names with row selectors and the names
// the dialog accepts, rows of vectors and matrix rows, a program's table
// (16 columns at most, frozen copies owned once), the file and tape records
// with their bounds, the edit records, the RTF table, and a grab whose
// rules, grid lines and right-aligned cells sit where the committed script
// data/table_geometry.py puts them from the layout's formulas and the
// font's metrics.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/qrtfout.h"
#include "objects/window/qobjectkinds_register.h"
#include "objects/window/qobjectfonts.h"
#include "objects/window/qtable.h"
#include "objects/window/qtextview.h"
#include "output/qprogramobjects.h"
#include "platform/qt/zfont.h"
#include "tests/objects_window/table_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(TableColumn, NamesAndRowSelectors) {
    struct Case {
        const char* typed;
        const char* variable;
        uint32_t row;
    } cases[] = {
        {"x", "x", 0}, {"x.12", "x", 12}, {"f.x:y", "f.x:y", 0}, {"f:y.2", "f:y", 2}, {"m.", "m", 0},
    };
    for (const Case& c : cases) {
        qTableCol col;
        col.setName(c.typed);
        EXPECT_EQ(col.name, c.typed);
        EXPECT_EQ(col.variable, c.variable) << c.typed;
        EXPECT_EQ(col.rowSelector, c.row) << c.typed;
    }
    struct Valid {
        const char* text;
        bool column, variable;
    } names[] = {
        {"x.12", true, false}, {"a.b:x", true, true}, {"x.1a", false, false}, {"x..2", false, false},
        {"a.b.c:x", false, false}, {"", true, true}, {"_f:y", true, true}, {"f:1y", false, false},
        {"x.1", true, false}, {"1x", false, false},
    };
    for (const Valid& v : names) {
        EXPECT_EQ(qTableCol::validColumnName(v.text), v.column) << v.text;
        EXPECT_EQ(qTableCol::validVariableName(v.text), v.variable) << v.text;
    }
}

TEST(TableColumn, RowsOfVectorsAndMatrixRows) {
    TableVars vars;
    qVar* two = vars.matrix(2, 5, "m");
    qVar* three = vars.matrix(3, 4, "m");
    qTableCol c;
    c.setName("m.3");
    c.shown = two;
    EXPECT_EQ(c.rowCount(), 0);
    c.shown = three;
    EXPECT_EQ(c.rowCount(), 4);
    ASSERT_NE(c.rowData(), nullptr);
    EXPECT_EQ(c.rowData()->realAt(1), 31.0);
    c.setName("m");
    EXPECT_EQ(c.rowCount(), 0);  // a matrix without row selector shows nothing
    c.shown = vars.vector({1, 2, 3});
    EXPECT_EQ(c.rowCount(), 3);
    c.shown = vars.scalar(7);
    EXPECT_EQ(c.rowCount(), 1);
    c.release();
}

TEST(Table, ProgramTableIsFrozenWithOwnCopiesAndSixteenColumnsAtMost) {
    TableDoc d;
    registerObjectKinds();
    TableVars vars;
    std::vector<qVar*> v, t;
    for (int i = 0; i < 20; ++i) {
        v.push_back(vars.vector({double(i), double(i + 1)}, ("v" + std::to_string(i)).c_str()));
        t.push_back(vars.text(i == 0 ? "" : "T" + std::to_string(i), "title"));
    }
    qVar* const* tables[2] = {v.data(), t.data()};
    qProgramObjectMaker make = programObjectMaker('T');
    ASSERT_NE(make, nullptr);
    std::unique_ptr<qObject> o(make(&d.info, tables, 20));
    auto* table = dynamic_cast<qTable*>(o.get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columnCount(), 16);
    EXPECT_TRUE(table->isFrozen());
    EXPECT_EQ(table->rowsShown, 2);
    EXPECT_EQ(table->columns[0].title, "v0");  // an empty title gives the name
    EXPECT_EQ(table->columns[3].title, "T3");
    // The copies are the table's: later assignments do not reach them.
    v[0]->data->realData()[0] = 99;
    EXPECT_NE(table->columns[0].shown, v[0]);
    EXPECT_EQ(table->columns[0].shown->data->realAt(0), 0.0);
    EXPECT_EQ(table->columns[0].other, v[0]);
    unregisterProgramObjectKind('T');
    unregisterObjectKind('T');
    unregisterObjectKind('X');
}

qTable* liveTable(TableDoc& d, TableVars& vars) {
    auto* t = new qTable(&d.info, 1);
    t->columns.resize(2);
    t->columns[0].setName("x");
    t->columns[0].title = "x";
    t->columns[0].shown = vars.vector({1, 2, 3}, "x");
    t->columns[1].setName("y");
    t->columns[1].title = "x\\sp2";
    t->columns[1].shown = vars.vector({1, 4, 9}, "y");
    t->rowsShown = 3;
    return t;
}

TEST(TableRecords, FrozenRecordEndsWithADataItemPerColumn) {
    TableDoc d;
    TableVars vars;
    std::unique_ptr<qTable> t(liveTable(d, vars));
    t->columns.resize(3);
    t->columns[2].setName("nothing");
    const Bytes live = fileRecordOf(*t);
    t->freezeColumns(true);
    t->ownFlags |= qTable::FROZEN;
    const Bytes frozen = fileRecordOf(*t);
    // The live record ends with the border byte; the frozen one adds two
    // variable records and the presence 0 of the column without data.
    ASSERT_GT(frozen.size(), live.size());
    EXPECT_EQ(frozen.back(), 0);
    qTable back(&d.info);
    ASSERT_TRUE(readBytes(back, frozen));
    EXPECT_TRUE(back.isFrozen());
    ASSERT_EQ(back.columnCount(), 3);
    ASSERT_NE(back.columns[1].shown, nullptr);
    EXPECT_EQ(back.columns[1].shown->data->realAt(2), 9.0);
    EXPECT_EQ(back.columns[2].shown, nullptr);
    EXPECT_EQ(fileRecordOf(back), frozen);
}

TEST(TableRecords, WriteFrozenOfALiveTableReadsBackFrozenAndLeavesItLive) {
    TableDoc d;
    TableVars vars;
    std::unique_ptr<qTable> t(liveTable(d, vars));
    const Bytes bytes = fileRecordOf(*t, true);
    EXPECT_FALSE(t->isFrozen());
    EXPECT_FALSE(t->columns[0].isFrozen());
    qTable back(&d.info);
    ASSERT_TRUE(readBytes(back, bytes));
    EXPECT_TRUE(back.isFrozen());
    ASSERT_NE(back.columns[0].shown, nullptr);
    EXPECT_NE(back.columns[0].shown, t->columns[0].shown);
    EXPECT_EQ(back.columns[0].shown->data->realAt(1), 2.0);
}

// A record of n columns with the given first row and rows shown.
Bytes recordOf(TableDoc& d, int n, int32_t first, int16_t rows) {
    qTable t(&d.info, 1);
    t.columns.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) t.columns[std::size_t(i)].setName("c" + std::to_string(i));
    t.firstRow = first;
    t.rowsShown = rows;
    return fileRecordOf(t);
}

TEST(TableRecords, BoundsOfTheReaders) {
    TableDoc d;
    {
        qTable t(&d.info);
        EXPECT_FALSE(readBytes(t, recordOf(d, 17, 0, 10)));
        qTable u(&d.info);
        EXPECT_TRUE(readBytes(u, recordOf(d, 16, 0, 10)));
        EXPECT_EQ(u.columnCount(), 16);
    }
    {
        // The tape drops the surplus and reads on in step.
        qTable source(&d.info, 1);
        source.columns.resize(17);
        for (int i = 0; i < 17; ++i) source.columns[std::size_t(i)].setName("c" + std::to_string(i));
        source.rowsShown = 7;
        qTape tape;
        source.writeToTape(tape);
        qTape in(tape.buffer(), tape.position());
        qTable t(&d.info);
        t.readFromTape(in);
        EXPECT_FALSE(in.failed());
        EXPECT_EQ(in.position(), tape.position());
        EXPECT_EQ(t.columnCount(), 16);
        EXPECT_EQ(t.columns[15].name, "c15");
        EXPECT_EQ(t.rowsShown, 7);
    }
    struct Case {
        int32_t first;
        int16_t rows;
        int32_t firstRead;
        int16_t rowsRead;
    } cases[] = {{-5, 10, 0, 10}, {3, -2, 3, 0}, {0, 2000, 0, 999}, {7, 999, 7, 999}};
    for (const Case& c : cases) {
        qTable t(&d.info);
        ASSERT_TRUE(readBytes(t, recordOf(d, 1, c.first, c.rows)));
        EXPECT_EQ(t.firstRow, c.firstRead);
        EXPECT_EQ(t.rowsShown, c.rowsRead);
        // A negative count of rows read out of bounds and left the RTF
        // table unclosed: the braces balance now.
        qRtfOut out;
        t.writeRtf(out);
        int depth = 0;
        for (std::size_t i = 0; i < out.text().size(); ++i) {
            const char ch = out.text()[i];
            if (ch == '\\') ++i;
            else if (ch == '{') ++depth;
            else if (ch == '}') --depth;
        }
        EXPECT_EQ(depth, 0) << c.rows;
    }
}

TEST(TableRecords, TitleChangeRecordsColumnsAndUndoOfRowsLaysOutAgain) {
    TableDoc d;
    TableVars vars;
    std::unique_ptr<qTable> t(liveTable(d, vars));
    t->layout();
    qTable scratch(&d.info);
    scratch.columns.resize(2);
    for (int i = 0; i < 2; ++i) scratch.columns[std::size_t(i)].copyFormOf(t->columns[std::size_t(i)]);
    scratch.ownFlags = t->ownFlags;
    scratch.firstRow = t->firstRow;
    scratch.rowsShown = t->rowsShown;
    scratch.font = t->font;
    scratch.textColor = t->textColor;
    scratch.backColor = t->backColor;
    scratch.border = t->border;
    scratch.columns[1].title = "squares";
    qTape before, after;
    ASSERT_EQ(t->takeEdit(scratch, false, nullptr, before, after), 1);
    EXPECT_EQ(before.buffer()[0], qTable::PART_COLUMNS);
    EXPECT_EQ(after.buffer()[0], qTable::PART_COLUMNS);
    // Both hold the count and the two column forms.
    int16_t count = 0;
    std::memcpy(&count, before.buffer() + 1, 2);
    EXPECT_EQ(count, 2);
    const std::string old(reinterpret_cast<const char*>(before.buffer()), before.position());
    const std::string now(reinterpret_cast<const char*>(after.buffer()), after.position());
    EXPECT_NE(old.find("x\\sp2"), std::string::npos);
    EXPECT_NE(now.find("squares"), std::string::npos);
    EXPECT_EQ(t->columns[1].title, "squares");
    // The variables stayed with the column of the same name.
    EXPECT_EQ(t->columns[1].shown->data->realAt(2), 9.0);
    t->loadSettings(before.buffer(), int(before.position()), nullptr);
    EXPECT_EQ(t->columns[1].title, "x\\sp2");

    // Rows shown: its undo restores the count and the height.
    const double tall = t->height();
    scratch.columns[1].title = "x\\sp2";
    scratch.rowsShown = 12;
    qTape b2, a2;
    ASSERT_EQ(t->takeEdit(scratch, false, nullptr, b2, a2), 1);
    EXPECT_EQ(b2.buffer()[0], qTable::PART_ROWS);
    EXPECT_GT(t->height(), tall);
    t->loadSettings(b2.buffer(), int(b2.position()), nullptr);
    EXPECT_EQ(t->rowsShown, 3);
    EXPECT_DOUBLE_EQ(t->height(), tall);
    t->loadSettings(a2.buffer(), int(a2.position()), nullptr);
    EXPECT_EQ(t->rowsShown, 12);
}

// The dialog's scratch copy of a table: its columns' forms and settings.
void copyInto(qTable& scratch, const qTable& t) {
    scratch.columns.clear();
    scratch.columns.resize(t.columns.size());
    for (std::size_t i = 0; i < t.columns.size(); ++i) scratch.columns[i].copyFormOf(t.columns[i]);
    scratch.ownFlags = t.ownFlags;
    scratch.firstRow = t.firstRow;
    scratch.rowsShown = t.rowsShown;
    scratch.font = t.font;
    scratch.textColor = t.textColor;
    scratch.backColor = t.backColor;
    scratch.border = t.border;
}

TEST(TableEdit, FreezeDataFollowsTheEditAndTheQuestion) {
    TableDoc d;
    TableVars vars;
    std::unique_ptr<qTable> t(liveTable(d, vars));
    qVar* x = t->columns[0].shown;
    qTable scratch(&d.info);
    copyInto(scratch, *t);
    scratch.ownFlags |= qTable::FROZEN;
    qTape b1, a1;
    ASSERT_EQ(t->takeEdit(scratch, false, nullptr, b1, a1), 1);
    EXPECT_EQ(a1.buffer()[0], qTable::PART_FLAGS);
    ASSERT_TRUE(t->isFrozen());
    ASSERT_NE(t->columns[0].shown, x);  // its own copy
    EXPECT_EQ(t->columns[0].other, x);
    x->data->realData()[0] = 42;
    EXPECT_EQ(t->columns[0].shown->data->realAt(0), 1.0);
    // Undo: live again, the copies gone, the variable shown.
    t->loadSettings(b1.buffer(), int(b1.position()), nullptr);
    EXPECT_FALSE(t->isFrozen());
    EXPECT_EQ(t->columns[0].shown, x);
    // Frozen, a column renamed after the question: refreshed and frozen
    // again, the renamed column bound afresh (no program: no data).
    t->loadSettings(a1.buffer(), int(a1.position()), nullptr);
    copyInto(scratch, *t);
    scratch.columns[1].setName("w");
    qTape b2, a2;
    ASSERT_EQ(t->takeEdit(scratch, true, nullptr, b2, a2), 1);
    EXPECT_EQ(a2.buffer()[0], qTable::PART_COLUMNS);
    EXPECT_TRUE(t->isFrozen());
    EXPECT_TRUE(t->columns[0].isFrozen());
    ASSERT_NE(t->columns[0].shown, nullptr);
    EXPECT_EQ(t->columns[0].shown->data->realAt(0), 42.0);  // refreshed
    EXPECT_EQ(t->columns[1].shown, nullptr);
}

TEST(TableRtf, ParagraphHeadingAndCells) {
    TableDoc d;
    TableVars vars;
    std::unique_ptr<qTable> t(liveTable(d, vars));
    t->layout();
    qRtfOut out;
    ASSERT_EQ(t->writeRtf(out), 1);
    const std::string& s = out.text();
    EXPECT_EQ(s.rfind("{\\par\\pard\\sb60\\sa60\\plain\\f0\\fs20", 0), 0u) << s;
    EXPECT_NE(s.find("{\\trowd\\trhdr\\sb120\\sa120"), std::string::npos);
    EXPECT_NE(s.find("\\qr\\intbl 9\\~\\~\\cell"), std::string::npos) << s;
    EXPECT_NE(s.find("x\\super 2"), std::string::npos) << s;
    // Three data rows, the last with the double bottom rule.
    int rows = 0;
    for (std::size_t p = 0; (p = s.find("\\row", p)) != std::string::npos; ++p) ++rows;
    EXPECT_EQ(rows, 4);
    EXPECT_NE(s.find("\\clbrdrb\\brdrdb\\clbrdrl"), std::string::npos);

    // Strings with braces and backslashes are escaped.
    t->columns[0].shown = vars.text("a{b}\\c", "t");
    qRtfOut out2;
    t->writeRtf(out2);
    EXPECT_NE(out2.text().find("\\ql\\intbl \\~\\~a\\{b\\}\\\\c\\cell"), std::string::npos) << out2.text();
}

// The committed script's rectangles and cell edges for this table.
struct Geometry {
    std::vector<zRect> ink;
    struct Cell {
        int right, top, bottom;
    };
    std::vector<Cell> cells;
};

bool runScript(const std::string& args, Geometry& g) {
    const std::string cmd = std::string("python3 ") + TAV_OBJECTS_DATA + "/table_geometry.py " + args;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    char line[256];
    while (std::fgets(line, sizeof line, p)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "ink") {
            zRect r;
            in >> r.left >> r.top >> r.right >> r.bottom;
            g.ink.push_back(r);
        } else if (kind == "cell") {
            Geometry::Cell c;
            in >> c.right >> c.top >> c.bottom;
            g.cells.push_back(c);
        }
    }
    return pclose(p) == 0 && !g.ink.empty();
}

// The rows of a table share its height evenly: the last row, down to the
// bottom rules, is as tall as the others (within the pixel the sharing
// rounds to), whatever the number of rows. Read from the grab: the tops of
// the grid lines and of the bottom rule down a pixel column left of the
// cells' text.
TEST(TableDraw, TheLastRowIsAsTallAsTheOthers) {
    TableDoc d;
    TableVars vars;
    for (int rows = 3; rows <= 16; ++rows) {
        SCOPED_TRACE(rows);
        std::unique_ptr<qTable> t(liveTable(d, vars));
        t->columns[0].width = 12;
        t->columns[1].width = 12;
        t->border = qTable::BORDER_NONE;
        t->ownFlags = qTable::HGRID;
        t->rowsShown = int16_t(rows);
        t->layout();
        const int w = t->currentWidth, h = t->currentHeight;
        zBitmap b(w, h, zRGB(255, 255, 255));
        zBitmapDisplay display(b);
        d.info.currentDisplay = &display;
        display.acquire();
        qDrawTarget target{&display, {0, 0, w, h}, false};
        t->paint(0, h, w, h, 0, target, 0);
        display.release();
        // Dark runs down the column just inside the rules' left end.
        const int x = 3;
        std::vector<int> tops;
        for (int y = 0; y < h; ++y)
            if (b.pixel(x, y) == zRGB(0, 0, 0) && (y == 0 || b.pixel(x, y - 1) != zRGB(0, 0, 0))) tops.push_back(y);
        // Two top rules, the heading rule, rows - 1 grid lines, two bottom rules.
        ASSERT_EQ(tops.size(), std::size_t(rows + 4));
        std::vector<int> heights;  // from each grid line to the next line down
        for (std::size_t k = 3; k + 2 < tops.size(); ++k) heights.push_back(tops[k + 1] - tops[k]);
        const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
        EXPECT_LE(*high - *low, 1) << "rows " << ::testing::PrintToString(heights);
    }
}

TEST(TableDraw, GrabMatchesTheScriptsGeometry) {
    if (std::system("python3 -c 1 > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    TableDoc d;
    TableVars vars;
    std::unique_ptr<qTable> t(liveTable(d, vars));
    t->columns[0].width = 8;
    t->columns[1].width = 10;
    t->columns[0].padding = 1;
    t->border = qTable::BORDER_MEDIUM;
    t->ownFlags = qTable::VGRID | qTable::HGRID | qTable::SHADOW;
    t->layout();
    const int w = t->currentWidth, h = t->currentHeight;
    zBitmap b(w, h, zRGB(255, 255, 255));
    zBitmapDisplay display(b);
    d.info.currentDisplay = &display;
    int top = 0, heading = 0;
    t->titleExtent(top, heading);
    const zFont* f = objectFont(d.info, t->font, 0);
    ASSERT_NE(f, nullptr);
    const zTextMetrics m = f->metrics();
    display.acquire();
    qDrawTarget target{&display, {0, 0, w, h}, false};
    t->paint(0, h, w, h, 0, target, 0);
    display.release();

    char args[256];
    std::snprintf(args, sizeof args, "%d %d %.17g %.17g %.17g %d %d %d %d %d %d %d 8:1 10:2", w, h, d.info.xScale,
                  d.info.yScale, t->charWidth, int(t->border), 1, 1, 1, int(t->rowsShown), heading,
                  m.height + m.externalLeading);
    Geometry g;
    ASSERT_TRUE(runScript(args, g)) << args;
    for (const zRect& r : g.ink) {
        int off = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) off += b.pixel(x, y) != zRGB(0, 0, 0);
        EXPECT_EQ(off, 0) << r.left << " " << r.top << " " << r.right << " " << r.bottom;
    }
    // Each cell's ink ends at the right edge the script computes (a glyph's
    // side bearing leaves a pixel or two).
    ASSERT_EQ(g.cells.size(), 6u);
    for (const Geometry::Cell& c : g.cells) {
        int right = -1;
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.right - 30; x < c.right + 3; ++x)
                if (b.pixel(x, y) != zRGB(255, 255, 255)) right = std::max(right, x + 1);
        EXPECT_LE(right, c.right) << c.top;
        EXPECT_GE(right, c.right - 3) << c.top;
    }
    d.info.currentDisplay = d.display.get();
}

// The views' font cache is process-wide and bounded: a table (a column of
// text, one of numbers) and a complex variable view, each drawn when the
// cache stands at every size from empty to past its bound, draw with the
// fonts they took at their start (under ASan a freed one is caught) and
// draw the same pixels each time.
TEST(TableDraw, FontsHeldWhileTheCacheOverflows) {
    TableDoc d;
    TableVars vars;
    std::unique_ptr<qTable> t(liveTable(d, vars));
    t->columns[0].shown = vars.text("words", "x");
    t->columns[1].shown = vars.vector({1.5e-7, 2.25e12, -3}, "y");
    t->layout();
    qText v(&d.info, 1);
    v.shown = vars.complex(1.5e-9, -2.5e11, "z");
    int pw = 0, pa = 0, pd = 0, dw = 0, dd = 0;
    v.computeExtents(pw, pa, pd, dw, dd);
    const int w = t->currentWidth, h = t->currentHeight;
    const int vw = dw + 200, vh = 40;
    auto draw = [&](qObject& o, int width, int height) {
        zBitmap b(width, height, zRGB(255, 255, 255));
        zBitmapDisplay display(b);
        d.info.currentDisplay = &display;
        display.acquire();
        qDrawTarget target{&display, {0, 0, width, height}, false};
        o.paint(0, height, width, height, 0, target, 0);
        display.release();
        d.info.currentDisplay = d.display.get();
        return b;
    };
    // Fonts nobody else asks for: each escapement makes a font of its own.
    int escapement = 0;
    auto addFont = [&] {
        const qObjectFontsHold held;
        ASSERT_NE(objectFont(d.info, t->font, ++escapement), nullptr);
    };
    // Fonts are added until a hold drops the cache: one font is left.
    auto dropCache = [&] {
        for (std::size_t before = 0; objectFontsCached() >= before;) {
            before = objectFontsCached();
            addFont();
        }
        ASSERT_EQ(objectFontsCached(), 1u);
    };
    const zBitmap table = draw(*t, w, h), view = draw(v, vw, vh);
    for (int fonts = 1; fonts <= 100; ++fonts) {
        dropCache();
        for (int i = 1; i < fonts; ++i) addFont();
        ASSERT_TRUE(draw(*t, w, h) == table) << fonts << " fonts";
        dropCache();
        for (int i = 1; i < fonts; ++i) addFont();
        ASSERT_TRUE(draw(v, vw, vh) == view) << fonts << " fonts";
    }
}

}  // namespace
