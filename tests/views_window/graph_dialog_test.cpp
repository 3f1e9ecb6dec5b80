// The Graph dialog on real widgets, offscreen, driven by QTest from a
// timer inside its modal loop: the size's range checks in centimetres and
// inches, fitting to the paragraph, an untouched size kept exactly, the
// names of the trace table checked (the failing cell made current), a
// label-only row counted, rows inserted and deleted with their styles,
// locked bindings, and the working copy's record compared byte for byte
// with a graph built directly after every OK.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qcolortable.h"
#include "docmodel/qdocinfo.h"
#include "foundation/qmemory.h"
#include "foundation/qstream.h"
#include "interp/qalloc.h"
#include "interp/qvar.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zdisplay.h"
#include "platform/qui.h"
#include "views/window/qgraph.h"
#include "views/window/qgrapheditdlg.h"
#include "views/window/qgraphscalesdlg.h"
#include "tests/common/dialogtest.h"
#include "tests/common/progvars.h"
#include "tests/common/tapebytes.h"
#include "tests/common/uirequests.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

// The file's helpers and tests have a namespace of their own: the file
// compiles in one translation unit with others (unity.cmake) that have
// helpers of the same names.
namespace graph_dialog_test {

namespace {

using Bytes = std::vector<uint8_t>;

// The fixture gives each test a recording user interface and a document with fonts, a colour table
// and a bitmap display. Members are built in the order declared, and two of them need that: scope
// takes ui by reference, and display is made in the constructor on the finished bitmap. ui
// collects message boxes and beeps over the whole test, so a test that loops over cases clears
// them before it counts.
struct GraphDialog : ::testing::Test {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    qDocInfo info;
    zBitmap bitmap{40, 40};
    std::unique_ptr<zBitmapDisplay> display;
    GraphDialog() {
        zApp::instance();
        zMeasureDisplay ensureApplication;
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        struct qRgb black{0, 0, 0, 0}, white{255, 255, 255, 0};
        info.colorTable.setFixedColors(black, white);
        display = std::make_unique<zBitmapDisplay>(bitmap);
        attachDocumentDisplays(info, display.get());
    }
    // A pair holds the box's title first and its text second, in the order the boxes were shown.
    std::vector<std::pair<std::string, std::string>> boxes() const { return tavBoxes(ui); }
    int beeps() const { return tavBeeps(ui); }
};

// Reads the typed text back as a number, so the expected size comes from the same decimal the user
// typed: "99.99" gives 99.99, which is 999.9 mm when the unit is centimetres.
double lengthOf(const char* text) { return std::strtod(text, nullptr); }

// The cast gives null when the wrapped widget is not a QLineEdit. typeInto checks for that; the
// other callers use the result directly.
QLineEdit* lineOf(zEditLine* e) { return qobject_cast<QLineEdit*>(e->widget()); }

// Replaces the text with key events rather than by setting it, so the dialog sees an edit as from
// a user. That matters where typing has side effects, as when it clears an Automatic box.
// Backspace on the full selection empties the line first. A failed ASSERT here leaves just this
// helper, and the calling test runs on.
void typeInto(zEditLine* e, const char* text) {
    QLineEdit* line = lineOf(e);
    ASSERT_NE(line, nullptr);
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
}

// Clicks near the left edge, on the indicator. A check box reacts only over its indicator and
// label, so a click in the middle of a wide widget could miss.
void clickBox(QWidget* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

void clickOK(zFormDialog& d) { QTest::mouseClick(d.controlWidget(zIDOK), Qt::LeftButton); }

// Types a cell's text as a user does: the cell current, the characters,
// then Enter.
void typeCell(qGraphEditDlg& d, int column, int row, const char* text) {
    // Columns and rows count from 1, column first: 1 is Y, 2 is X, 3 the error name and 4 the
    // legend label. The text needs at least one character, because the first is sent to the table
    // and the rest is read from text + 1.
    qDlgTable* t = d.table();
    t->setCurrentCell(column, row);
    t->setFocus();
    // The first character starts the edit; the rest go to its line.
    QTest::keyClicks(t->widget(), std::string(text, 1).c_str());
    // The cell's editor has taken the focus by now, so it is found through the application rather
    // than through the table.
    QWidget* line = QApplication::focusWidget();
    ASSERT_NE(line, nullptr);
    QTest::keyClicks(line, text + 1);
    // Return commits the cell. Without it the text would still sit in the open editor when the
    // test goes on.
    QTest::keyClick(line, Qt::Key_Return);
}

// Gives the graph's written form as bytes, so two graphs can be compared whole instead of field by
// field. The bytes up to the tape's position are copied out before the tape goes away.
Bytes tapeRecord(qGraph& g) {
    qTape t(64);
    g.writeToTape(t);
    return Bytes(t.buffer(), t.buffer() + t.position());
}

// A graph with the given Y, X names and labels (one trace per entry).
void setTraces(qGraph& g, const std::vector<std::array<const char*, 4>>& rows) {
    // The graph holds its traces as a new[] array with the count beside it, so the old array is
    // released, and count and array are replaced together. A row lists the Y name, X name, error
    // name and label; an empty string leaves that part blank.
    delete[] g.traces;
    g.traceCount = int(rows.size());
    g.traces = new qGraphTrace[rows.size()];
    for (size_t i = 0; i < rows.size(); ++i) {
        g.traces[i].setYName(rows[i][0]);
        g.traces[i].setXName(rows[i][1]);
        g.traces[i].setErrorName(rows[i][2]);
        g.traces[i].legendLabel = rows[i][3];
    }
}

// What the cases pin down: a name starts with an ASCII letter or underscore, may have one "f:"
// part before it, and either part may end in a dot with digits. The digits may be absent, so "y."
// and "f.:x" pass, while "x.y" fails for a letter after the dot and "f:" for having nothing after
// the colon. Empty text is valid because a blank cell is.
TEST(GraphVariableNames, TheSyntaxOfATraceCell) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"", true},       {"x", true},      {"f:x", true},     {"_a1.3", true},   {"f.1:x.2", true},
                 {"y.", true},     {"_", true},      {"1x", false},     {"x.y", false},    {"f:1x", false},
                 {"f.a.b:x", false}, {"a b", false}, {"f:", false},     {"x.1.2", false},  {"\xe9", false},
                 {".x", false},    {"f.:x", true},   {"a-b", false}};
    for (const Case& c : cases) EXPECT_EQ(isValidVariableName(c.text), c.valid) << c.text;
}

// Each case types a bad width, presses OK, then types a good one in the same run of the dialog.
// The limits belong to the range: 0.50 and 40.00 are accepted, 0.49 and 40.01 are not. The limits
// in inches are round numbers of their own, not the centimetre limits converted.
TEST_F(GraphDialog, WidthOutOfRangeIsRefusedWithTheFocusOnIt) {
    struct Case {
        int inches;
        const char* refused;
        const char* message;
        const char* accepted;
    } cases[] = {
        {0, "0.49", "'Width' is out of range!\nShould be inside [0.50..100.00]", "0.50"},
        {0, "0", "'Width' is out of range!\nShould be inside [0.50..100.00]", "99.99"},
        {1, "40.01", "'Width' is out of range!\nShould be inside [0.20..40.00]", "40.00"},
        {1, "0.19", "'Width' is out of range!\nShould be inside [0.20..40.00]", "0.20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        // The requests pile up in the fixture, so without this the second case would find two
        // boxes where it expects one.
        ui.clearRequests();
        // Set before the graph and the dialog are made, so the dialog is built with this unit for
        // its texts and its limits.
        info.useInches = int16_t(c.inches);
        qGraph g(&info, 1);
        qGraphEditDlg dlg(nullptr, &g, nullptr, false, false);
        ASSERT_TRUE(dlg.built());
        bool focused = false;
        // runWith runs the modal loop with the lambda inside it and gives the code the dialog
        // closed with. The focus is noted inside the lambda, while the dialog is still open;
        // afterwards it would say nothing.
        const int code = dialogtest::runWith(dlg, [&] {
            typeInto(dlg.widthEdit(), c.refused);
            clickOK(dlg);
            focused = QApplication::focusWidget() == dlg.widthEdit()->widget();
            EXPECT_EQ(lineOf(dlg.widthEdit())->text().toStdString(), c.refused);
            EXPECT_TRUE(dlg.isRunning());
            typeInto(dlg.widthEdit(), c.accepted);
            EXPECT_EQ(lineOf(dlg.widthEdit())->text().toStdString(), c.accepted);
            clickOK(dlg);
        });
        EXPECT_EQ(code, zIDOK);
        EXPECT_TRUE(focused);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].first, "Graph");
        EXPECT_EQ(boxes()[0].second, c.message);
        // The graph keeps millimetres whatever the dialog shows: 40.00 inches is 40 * 25.4 = 1016
        // mm, and 0.50 cm is 5 mm.
        EXPECT_DOUBLE_EQ(dlg.workingCopy()->width(), lengthOf(c.accepted) * (c.inches ? 25.4 : 10.0));
    }
}

TEST_F(GraphDialog, HeightIsCheckedEvenWhenFittingAndFitStoresWidthZero) {
    qGraph g(&info, 1);
    qGraphEditDlg dlg(nullptr, &g, nullptr, false, false);
    const int code = dialogtest::runWith(dlg, [&] {
        QTest::mouseClick(dlg.fitBox()->widget(), Qt::LeftButton, {}, QPoint(6, dlg.fitBox()->widget()->height() / 2));
        EXPECT_FALSE(dlg.widthEdit()->isEnabled());
        typeInto(dlg.heightEdit(), "0.3");
        clickOK(dlg);
        EXPECT_EQ(QApplication::focusWidget(), dlg.heightEdit()->widget());
        typeInto(dlg.heightEdit(), "4");
        clickOK(dlg);
    });
    EXPECT_EQ(code, zIDOK);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].second, "'Height' is out of range!\nShould be inside [0.50..100.00]");
    qGraph* copy = dlg.workingCopy();
    EXPECT_EQ(copy->width(), 0.0);
    // 4 cm typed, 40 mm stored.
    EXPECT_DOUBLE_EQ(copy->height(), 40.0);
    EXPECT_TRUE(copy->isFullWidth());
}

// The comparison at the end is exact on purpose. Were the shown text read back on OK, 7.52 would
// become 75.2 mm and the width would drift each time the dialog was opened and closed.
TEST_F(GraphDialog, AnUntouchedSizeKeepsTheExactMillimetres) {
    qGraph g(&info, 1);
    g.setWidth(75.123456);
    g.setHeight(33.337);
    qGraphEditDlg dlg(nullptr, &g, nullptr, false, false);
    EXPECT_EQ(lineOf(dlg.widthEdit())->text(), "7.52");
    EXPECT_EQ(dialogtest::runWith(dlg, [&] { clickOK(dlg); }), zIDOK);
    EXPECT_EQ(dlg.workingCopy()->width(), 75.123456);
    EXPECT_EQ(dlg.workingCopy()->height(), 33.337);
}

// The cases put a bad name into each of the three name columns, and one into row 20, which tests
// that the table scrolls to the failing cell. In the first case the bad name replaces the valid
// "y" typed just before it in the same cell.
TEST_F(GraphDialog, BadNamesMakeTheirCellCurrentAndKeepTheDialogOpen) {
    struct Case {
        int column, row;
        const char* name;
    } cases[] = {{1, 1, "1x"}, {2, 3, "x.y"}, {3, 2, "f:1x"}, {1, 20, "f.a.b:x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clearRequests();
        qGraph g(&info, 1);
        qGraphEditDlg dlg(nullptr, &g, nullptr, false, false);
        int currentColumn = 0, currentRow = 0;
        bool visible = false;
        const int code = dialogtest::runWith(dlg, [&] {
            typeCell(dlg, 1, 1, "y");
            typeCell(dlg, c.column, c.row, c.name);
            // Moves away from the bad cell before OK. Otherwise the cell would still be current
            // from the typing, and the test would pass even if the check did not select it.
            dlg.table()->setCurrentCell(4, 1);
            clickOK(dlg);
            // Position and visibility are read before onCancel ends the dialog, which the refused
            // OK has left open.
            currentColumn = dlg.table()->currentColumn();
            currentRow = dlg.table()->currentRow();
            visible = c.row >= dlg.table()->firstVisibleRow() && c.row <= dlg.table()->lastVisibleRow();
            dlg.onCancel();
        });
        EXPECT_EQ(code, zIDCANCEL);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].first, "Graph");
        EXPECT_EQ(boxes()[0].second, std::string("Illegal variable name: ") + c.name);
        EXPECT_EQ(currentColumn, c.column);
        EXPECT_EQ(currentRow, c.row);
        EXPECT_TRUE(visible);
    }
}

// Builds the same graph twice, once by typing in the dialog and once by direct assignment, and
// compares the written records. A field the dialog changes by accident, or forgets to store, shows
// as a differing byte even if no check names it.
TEST_F(GraphDialog, TheRecordAfterOKMatchesAGraphBuiltDirectly) {
    qGraph g(&info, 1);
    setTraces(g, {{"a", "", "", "first"}});
    qGraphEditDlg dlg(nullptr, &g, nullptr, false, false);
    EXPECT_EQ(dlg.table()->cellText(1, 1), "a");
    EXPECT_EQ(dlg.table()->cellText(4, 1), "first");
    const int code = dialogtest::runWith(dlg, [&] {
        typeCell(dlg, 1, 2, "y");
        typeCell(dlg, 2, 2, "f:x.2");
        typeCell(dlg, 4, 4, "label only");
        typeInto(dlg.heightEdit(), "6");
        // The three name columns take equal quarters of the client width
        // beside the row numbers, the legend the rest: together they fill
        // it, and no horizontal scroll bar shows.
        EXPECT_EQ(dlg.table()->columnWidth(1), dlg.table()->columnWidth(3));
        EXPECT_GT(dlg.table()->columnWidth(1), 60);
        EXPECT_GE(dlg.table()->columnWidth(4), dlg.table()->columnWidth(1));
        auto* grid = dlg.widget()->findChild<QTableWidget*>();
        ASSERT_NE(grid, nullptr);
        // The viewport is the area left beside the row numbers. With a width of 403 the name
        // columns get 403 / 4 = 100 each and the legend 403 - 300 = 103, so the remainder of the
        // division goes to the legend.
        const int W = grid->viewport()->width();
        EXPECT_EQ(dlg.table()->columnWidth(1), W / 4);
        EXPECT_EQ(3 * (W / 4) + dlg.table()->columnWidth(4), W);
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
        // Kept for a person to look at.
        dlg.widget()->grab().save(QString(TAV_TEST_TMP) + "/graph_dialog.png");
        clickOK(dlg);
    });
    ASSERT_EQ(code, zIDOK);
    EXPECT_TRUE(boxes().empty());
    qGraph* copy = dlg.workingCopy();
    EXPECT_EQ(copy->traceCount, 4);  // the label-only row counts

    qGraph expected(&info, 1);
    // Row 3 was left blank in the dialog but lies above the label in row 4, so the directly built
    // graph needs an empty third trace to match.
    setTraces(expected, {{"a", "", "", "first"}, {"y", "f:x.2", "", ""}, {"", "", "", ""}, {"", "", "", "label only"}});
    // 6 typed in centimetres.
    expected.setHeight(60.0);
    // Makes sure the expected graph split the ".2" off the name "f:x.2" as row 2; otherwise both
    // records could agree on a wrong reading.
    EXPECT_EQ(expected.traces[1].rows[qGraphTrace::X], 2);
    EXPECT_EQ(tapeRecord(*copy), tapeRecord(expected));
    // The edited graph itself is untouched.
    EXPECT_EQ(g.traceCount, 1);
    // The height typed was 6 cm, so 50.0 shows that the edit went to the working copy.
    EXPECT_EQ(g.height(), 50.0);
}

// Names and styles are held apart, the names in table rows and the styles in the graph's
// traceStyles, and both have to move in step or a curve would take on its neighbour's look.
TEST_F(GraphDialog, InsertAndDeleteMoveEachStyleWithItsCurve) {
    qGraph g(&info, 1);
    setTraces(g, {{"a", "", "", ""}, {"b", "", "", ""}, {"c", "", "", ""}});
    // The line style serves as a tag that tells where a style came from. Inserting at row 2 turns
    // 0, 1, 2 ... 31 into 0, 31, 1, 2 ... 30; deleting row 1 then takes out the 0 and puts it at
    // the end.
    for (int i = 0; i < qGraph::MAX_TRACES; ++i) g.traceStyles[i].lineStyle = uint8_t(i);
    qGraphEditDlg dlg(nullptr, &g, nullptr, false, false);
    const int code = dialogtest::runWith(dlg, [&] {
        dlg.table()->setCurrentCell(1, 2);
        QTest::mouseClick(dlg.controlWidget(qGraphEditDlg::kInsert), Qt::LeftButton);
        // b and c moved down a row with their styles; the new row has the
        // style that fell off the end.
        EXPECT_EQ(dlg.table()->cellText(1, 2), "");
        EXPECT_EQ(dlg.table()->cellText(1, 3), "b");
        EXPECT_EQ(dlg.table()->cellText(1, 4), "c");
        // The rows are now a, blank, b, c, so deleting row 1 brings the blank row to the top and b
        // to row 2.
        dlg.table()->setCurrentCell(1, 1);
        QTest::mouseClick(dlg.controlWidget(qGraphEditDlg::kDelete), Qt::LeftButton);
        EXPECT_EQ(dlg.table()->cellText(1, 1), "");
        EXPECT_EQ(dlg.table()->cellText(1, 2), "b");
        // Below the last used row both only beep.
        dlg.table()->setCurrentCell(1, 10);
        QTest::mouseClick(dlg.controlWidget(qGraphEditDlg::kInsert), Qt::LeftButton);
        QTest::mouseClick(dlg.controlWidget(qGraphEditDlg::kDelete), Qt::LeftButton);
        clickOK(dlg);
    });
    ASSERT_EQ(code, zIDOK);
    // One beep for the refused insert and one for the refused delete. The accepted ones before
    // them were silent.
    EXPECT_EQ(beeps(), 2);
    qGraph* copy = dlg.workingCopy();
    // Rows: "", b, c, ""... ; styles: 31 (fell off at the insert), 1, 2,
    // then 3 .. 30 and, at the end, 0 (the deleted a's).
    const int lineStyles[] = {31, 1, 2, 3, 4};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(copy->traceStyles[r].lineStyle, lineStyles[r]) << r;
    EXPECT_EQ(copy->traceStyles[31].lineStyle, 0);
    // The blank first row counts, since b and c lie below it.
    EXPECT_EQ(copy->traceCount, 3);
    EXPECT_EQ(copy->traces[1].names[qGraphTrace::Y], "b");
    EXPECT_EQ(copy->traces[2].names[qGraphTrace::Y], "c");
}

// An insert pushes the last row off the table, so it is refused with a beep while that row holds
// something. A label is enough for that, even with no name beside it.
TEST_F(GraphDialog, AFullTableRefusesInsertEvenWithOnlyALabelInTheLastRow) {
    qGraph g(&info, 1);
    qGraphEditDlg dlg(nullptr, &g, nullptr, false, false);
    dialogtest::runWith(dlg, [&] {
        // The cells are set directly, not typed: the test is about the state of the table, not
        // about how it was reached.
        dlg.table()->setCellText(1, 1, "y");
        dlg.table()->setCellText(4, qGraphEditDlg::kRows, "last");
        dlg.table()->setCurrentCell(1, 1);
        QTest::mouseClick(dlg.controlWidget(qGraphEditDlg::kInsert), Qt::LeftButton);
        EXPECT_EQ(dlg.table()->cellText(1, 1), "y");
        EXPECT_EQ(dlg.table()->cellText(4, qGraphEditDlg::kRows), "last");
        dlg.onCancel();
    });
    EXPECT_EQ(beeps(), 1);
}

// The first of the two flags after the null pointer locks the bindings. Names then cannot change,
// nor rows be added or removed, but the labels of existing traces stay editable.
TEST_F(GraphDialog, LockedBindingsKeepTheNames) {
    qGraph g(&info, 1);
    setTraces(g, {{"a", "t", "", "first"}, {"b", "", "", ""}});
    qGraphEditDlg dlg(nullptr, &g, nullptr, true, false);
    const int code = dialogtest::runWith(dlg, [&] {
        EXPECT_FALSE(dlg.controlWidget(qGraphEditDlg::kFreeze)->isVisible());
        EXPECT_FALSE(dlg.controlWidget(qGraphEditDlg::kInsert)->isEnabled());
        EXPECT_FALSE(dlg.controlWidget(qGraphEditDlg::kDelete)->isEnabled());
        qDlgTable* t = dlg.table();
        EXPECT_TRUE(t->isCellReadOnly(1, 1));
        EXPECT_TRUE(t->isCellReadOnly(3, 32));
        // The graph has two traces, so the label in row 2 can be edited and the one in row 3
        // cannot: a text there would add a trace.
        EXPECT_FALSE(t->isCellReadOnly(4, 2));
        EXPECT_TRUE(t->isCellReadOnly(4, 3));
        EXPECT_EQ(t->cellTextColor(2, 1), zRGB(127, 127, 127));
        // Locked cells are painted with entry 2 of the document's colour table, so the expected
        // value is read from the table instead of being written out here.
        const qColorEntry& back = info.colorTable.entry(2);
        EXPECT_EQ(t->cellBackColor(2, 1), zRGB(back.red, back.green, back.blue));
        // Typing into a name cell changes nothing; the label of a used row
        // takes a new text.
        t->setCurrentCell(1, 1);
        t->setFocus();
        // Sent to the table itself, as the first character of an edit would be. On a read-only
        // cell it must not open an editor.
        QTest::keyClicks(t->widget(), "z");
        EXPECT_FALSE(t->isEditing());
        typeCell(dlg, 4, 2, "second");
        clickOK(dlg);
    });
    ASSERT_EQ(code, zIDOK);
    qGraph* copy = dlg.workingCopy();
    EXPECT_EQ(copy->traceCount, 2);
    EXPECT_EQ(copy->traces[0].names[qGraphTrace::Y], "a");
    EXPECT_EQ(copy->traces[1].legendLabel, "second");
}

// A single click on Shadow must flip bit 0 of the flags and leave the border and the background as
// they were.
TEST_F(GraphDialog, BorderShadowAndBackgroundReachTheStyleRecord) {
    qGraph g(&info, 1);
    qGraphEditDlg dlg(nullptr, &g, nullptr, false, false);
    const int code = dialogtest::runWith(dlg, [&] {
        auto* box = dlg.controlWidget(qGraphEditDlg::kShadow);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        clickOK(dlg);
    });
    ASSERT_EQ(code, zIDOK);
    EXPECT_EQ(dlg.workingCopy()->style.flags & 1, (g.style.flags & 1) ^ 1);
    EXPECT_EQ(dlg.workingCopy()->style.frameBorder, g.style.frameBorder);
    // The colours are compared by their components, not by index, so the copy may refer to another
    // table entry as long as it holds the same colour.
    const qColorEntry& a = info.colorTable.entry(dlg.workingCopy()->style.backColor);
    const qColorEntry& b = info.colorTable.entry(g.style.backColor);
    EXPECT_EQ(std::make_tuple(a.red, a.green, a.blue), std::make_tuple(b.red, b.green, b.blue));
}

// ------------------------------------------------------------- Scales

qGraphScale manualScale() {
    // A scale keeps each value twice, as text and as a number, and the two must agree; a test that
    // changes one by hand has to change the other. 0.5 has an exact binary form, so no rounding
    // comes in.
    qGraphScale s;
    s.fromText = "0";
    s.toText = "1";
    s.byText = "0.5";
    s.from = 0;
    s.to = 1;
    s.by = 0.5L;
    return s;
}

// On a logarithmic scale the dialog shows values but the scale stores their exponents: 0.01 is
// kept as -2 and a step of 10 as 1. The upper limit 500 has a logarithm of about 2.7 and widens to
// 3, so the dialog opened again shows 1000.
TEST_F(GraphDialog, LogarithmicScaleStoresExponentsAndShowsValuesAgain) {
    qGraph g(&info, 1);
    qGraphScale y = manualScale(), x = manualScale();
    // Passed by reference and given a value no result uses, so the 0 found afterwards must have
    // been written by the dialog on a plain OK.
    int all = 7;
    {
        qGraphScalesDlg dlg(nullptr, g, y, x, all, false);
        ASSERT_TRUE(dlg.built());
        const int code = dialogtest::runWith(dlg, [&] {
            clickBox(dlg.box(qGraphScalesDlg::kLog)->widget());
            typeInto(dlg.edit(0, 0), "0.01");
            typeInto(dlg.edit(0, 1), "500");
            typeInto(dlg.edit(0, 2), "10");
            clickOK(dlg);
        });
        ASSERT_EQ(code, zIDOK);
    }
    EXPECT_EQ(all, 0);
    EXPECT_EQ(y.flags & qGraphScale::LOGARITHMIC, qGraphScale::LOGARITHMIC);
    EXPECT_EQ(y.fromText, "-2");
    EXPECT_EQ(y.toText, "3");
    EXPECT_EQ(y.byText, "1");
    EXPECT_EQ(y.from, -2.0L);
    EXPECT_EQ(y.to, 3.0L);
    EXPECT_EQ(y.by, 1.0L);
    EXPECT_EQ(x.fromText, "0");  // the other scale as it was
    // Built but not run: the texts are filled in by the constructor, so they can be read at once.
    qGraphScalesDlg again(nullptr, g, y, x, all, false);
    EXPECT_EQ(lineOf(again.edit(0, 0))->text(), "0.01");
    EXPECT_EQ(lineOf(again.edit(0, 1))->text(), "1000");
    EXPECT_EQ(lineOf(again.edit(0, 2))->text(), "10");
}

// Limits typed on a logarithmic scale are kept as typed when they are
// powers of ten, whatever form they are typed in: stored as their own
// exponents, shown again as the same numbers. Limits between powers still
// widen to the decades around them.
TEST_F(GraphDialog, TypedLogarithmicLimitsReadBackUnchanged) {
    // Between powers the lower limit goes down and the upper one up: 0.002 (about -2.7) gives -3,
    // 999 gives 3, and 1001, just over 3, gives 4. An exact power must not be pushed to the next
    // decade by rounding in the logarithm, which the cases from 1e-300 to 1e+300 guard. Values
    // from a million up are shown in exponent form.
    struct Case {
        const char *from, *to;              // as typed
        const char *storedFrom, *storedTo;  // the exponents kept
        const char *shownFrom, *shownTo;    // the dialog opened again
    } cases[] = {
        {"0.001", "100", "-3", "2", "0.001", "100"},
        {"0.01", "1000", "-2", "3", "0.01", "1000"},
        {"0.1", "1e6", "-1", "6", "0.1", "1e+06"},
        {"1", "10", "0", "1", "1", "10"},
        {"10", "1e+06", "1", "6", "10", "1e+06"},
        {"100", "1000000", "2", "6", "100", "1e+06"},
        {"1E-3", "1000.000", "-3", "3", "0.001", "1000"},
        {".0001", "1e+300", "-4", "300", "0.0001", "1e+300"},
        {"1e-300", "1e-299", "-300", "-299", "1e-300", "1e-299"},
        {"0.002", "999", "-3", "3", "0.001", "1000"},
        {"0.0099", "1001", "-3", "4", "0.001", "10000"},
    };
    qGraph g(&info, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        // Side 0 is Y and side 1 is X. In the X half a control has the id of its Y twin plus 10,
        // hence kLog + 10 below.
        for (int side : {0, 1}) {
            SCOPED_TRACE(side == 0 ? "Y" : "X");
            qGraphScale y = manualScale(), x = manualScale();
            qGraphScale& s = side == 0 ? y : x;
            int all = 0;
            {
                qGraphScalesDlg dlg(nullptr, g, y, x, all, false);
                ASSERT_TRUE(dlg.built());
                const int code = dialogtest::runWith(dlg, [&] {
                    clickBox(dlg.box(side == 0 ? qGraphScalesDlg::kLog : qGraphScalesDlg::kLog + 10)->widget());
                    typeInto(dlg.edit(side, 0), c.from);
                    typeInto(dlg.edit(side, 1), c.to);
                    clickOK(dlg);
                });
                ASSERT_EQ(code, zIDOK);
            }
            EXPECT_EQ(s.fromText, c.storedFrom);
            EXPECT_EQ(s.toText, c.storedTo);
            // The exponents are small whole numbers, held exactly in a long double, so an equality
            // test is right here.
            EXPECT_EQ(s.from, std::strtold(c.storedFrom, nullptr));
            EXPECT_EQ(s.to, std::strtold(c.storedTo, nullptr));
            qGraphScalesDlg again(nullptr, g, y, x, all, false);
            EXPECT_EQ(lineOf(again.edit(side, 0))->text().toStdString(), c.shownFrom);
            EXPECT_EQ(lineOf(again.edit(side, 1))->text().toStdString(), c.shownTo);
        }
    }
}

// Steps go to the nearest decade, unlike limits, which widen: 31 has a logarithm of about 1.49 and
// gives 1, 32 about 1.51 and gives 2. Zero and negative steps have no logarithm; they are stored
// as 0, and that 0 is shown as 0, not as ten to the power 0.
TEST_F(GraphDialog, LogarithmicStepsRoundToDecades) {
    struct Case {
        const char* by;
        const char* stored;
        const char* shownAgain;
    } cases[] = {{"5", "1", "10"}, {"31", "1", "10"}, {"32", "2", "100"}, {"0", "0", "0"}, {"-3", "0", "0"}};
    qGraph g(&info, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.by);
        qGraphScale y = manualScale(), x = manualScale();
        // The scale starts out logarithmic, so its stored limits 0 and 1 stand for 1 and 10, and
        // just the step has to be typed.
        y.flags = qGraphScale::LOGARITHMIC;
        int all = 0;
        {
            qGraphScalesDlg dlg(nullptr, g, y, x, all, false);
            dialogtest::runWith(dlg, [&] {
                typeInto(dlg.edit(0, 2), c.by);
                clickOK(dlg);
            });
        }
        EXPECT_EQ(y.byText, c.stored);
        qGraphScalesDlg again(nullptr, g, y, x, all, false);
        EXPECT_EQ(lineOf(again.edit(0, 2))->text(), c.shownAgain);
    }
}

// With a bad constant on both sides, OK reports one of them, and it is the Y one that gets the
// focus.
TEST_F(GraphDialog, IllegalConstantsFocusTheYEditFirst) {
    struct Case {
        int which;
        const char* message;
    } cases[] = {{0, "Illegal Constant (From:)"}, {1, "Illegal Constant (To:)"}, {2, "Illegal Constant (By:)"}};
    qGraph g(&info, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ui.clearRequests();
        qGraphScale y = manualScale(), x = manualScale();
        const qGraphScale before = y;
        int all = 5;
        qGraphScalesDlg dlg(nullptr, g, y, x, all, false);
        bool yFocused = false;
        const int code = dialogtest::runWith(dlg, [&] {
            // X is set before Y, yet setting a text does not move the focus, so the focus found
            // after OK comes from the check.
            dlg.edit(1, c.which)->setEditText("1ee");
            dlg.edit(0, c.which)->setEditText("2e+e");
            clickOK(dlg);
            yFocused = QApplication::focusWidget() == dlg.edit(0, c.which)->widget();
            // "1e" and "." are unfinished numbers, but they pass: the second OK closes the dialog
            // and adds no box.
            dlg.edit(0, c.which)->setEditText("1e");
            dlg.edit(1, c.which)->setEditText(".");
            clickOK(dlg);
        });
        EXPECT_EQ(code, zIDOK);
        EXPECT_TRUE(yFocused);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].first, "Scales");
        EXPECT_EQ(boxes()[0].second, c.message);
        EXPECT_EQ(all, 0);
        (void)before;
    }
}

// Typing a step clears both Automatic and Auto By, as both would overwrite it. Typing a limit
// clears just Automatic; Auto By stays checked but becomes enabled, since the step can still be
// automatic beside a fixed limit.
TEST_F(GraphDialog, TypingLeavesTheAutomaticState) {
    qGraph g(&info, 1);
    qGraphScale y = manualScale(), x = manualScale();
    y.flags = qGraphScale::AUTOMATIC | qGraphScale::AUTO_STEP;
    x.flags = qGraphScale::AUTOMATIC | qGraphScale::AUTO_STEP;
    int all = 0;
    qGraphScalesDlg dlg(nullptr, g, y, x, all, false);
    dialogtest::runWith(dlg, [&] {
        zCheckBox* yAuto = dlg.box(qGraphScalesDlg::kAutomatic);
        zCheckBox* yAutoBy = dlg.box(qGraphScalesDlg::kAutoBy);
        zCheckBox* xAuto = dlg.box(qGraphScalesDlg::kAutomatic + 10);
        zCheckBox* xAutoBy = dlg.box(qGraphScalesDlg::kAutoBy + 10);
        EXPECT_TRUE(yAutoBy->isChecked());
        EXPECT_FALSE(yAutoBy->isEnabled());
        typeInto(dlg.edit(0, 2), "3");
        EXPECT_FALSE(yAuto->isChecked());
        EXPECT_FALSE(yAutoBy->isChecked());
        EXPECT_TRUE(yAutoBy->isEnabled());
        typeInto(dlg.edit(1, 0), "1");
        EXPECT_FALSE(xAuto->isChecked());
        EXPECT_TRUE(xAutoBy->isChecked());
        EXPECT_TRUE(xAutoBy->isEnabled());
        // Automatic again: the layout's texts come back, Auto By checked
        // and disabled.
        clickBox(xAuto->widget());
        EXPECT_TRUE(xAuto->isChecked());
        EXPECT_FALSE(xAutoBy->isEnabled());
        clickOK(dlg);
    });
    // Y ends fully manual with the typed step, while X was switched back to automatic and has both
    // flags again, its typed limit dropped.
    EXPECT_EQ(y.flags & (qGraphScale::AUTOMATIC | qGraphScale::AUTO_STEP), 0);
    EXPECT_EQ(y.byText, "3");
    EXPECT_EQ(x.flags & (qGraphScale::AUTOMATIC | qGraphScale::AUTO_STEP),
              qGraphScale::AUTOMATIC | qGraphScale::AUTO_STEP);
}

// The Scales button of the Graph dialog and the All buttons of the Scales
// dialog: beside OK both close as OK, beside Cancel both as Cancel.
TEST_F(GraphDialog, AllButtonsCloseTheGraphDialogToo) {
    // The inner dialog's button decides how the outer one ends. The lambda does not click OK or
    // Cancel in the Graph dialog, so the code that runWith returns comes from the All button
    // alone.
    struct Case {
        int button;
        int code;
    } cases[] = {{kAllAccept, zIDOK}, {kAllCancel, zIDCANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        qGraph g(&info, 1);
        g.yAxes.scale = manualScale();
        qGraphEditDlg dlg(nullptr, &g, nullptr, false, false);
        bool sawScales = false;
        const int code = dialogtest::runWith(dlg, [&] {
            typeCell(dlg, 1, 1, "y");
            // Queued before the Scales button is clicked, because that click does not return until
            // the Scales dialog closes; the timer fires inside its loop. For the same reason the
            // captured references are still valid when the lambda runs.
            QTimer::singleShot(0, [&] {
                QWidget* scales = QApplication::activeModalWidget();
                ASSERT_NE(scales, nullptr);
                sawScales = scales->windowTitle() == "Scales";
                auto* from = qobject_cast<QLineEdit*>(dialogtest::control(scales, qGraphScalesDlg::kFrom));
                ASSERT_NE(from, nullptr);
                from->setFocus();
                from->selectAll();
                // The old text is selected, so the first key replaces it.
                QTest::keyClicks(from, "-4");
                QTest::mouseClick(dialogtest::control(scales, c.button), Qt::LeftButton);
            });
            QTest::mouseClick(dlg.controlWidget(qGraphEditDlg::kScales), Qt::LeftButton);
        });
        EXPECT_TRUE(sawScales);
        EXPECT_EQ(code, c.code);
        // The sign tells the caller which All button was used: 1 for accept, -1 for cancel.
        EXPECT_EQ(dlg.allState(), c.button == kAllAccept ? 1 : -1);
        if (c.code == zIDOK) {
            EXPECT_EQ(dlg.workingCopy()->yAxes.scale.fromText, "-4");
            EXPECT_EQ(dlg.workingCopy()->traceCount, 1);
        }
        // In both cases the edited graph keeps its scale; an accepted limit goes to the working
        // copy.
        EXPECT_EQ(g.yAxes.scale.fromText, "0");
    }
}

// ------------------------------------------------------------- Editing

// The first byte where two records differ (-1: equal), to tell where.
long firstDifference(const Bytes& a, const Bytes& b) {
    // When one record is the beginning of the other, the answer is the shorter length: {1, 2}
    // against {1, 2, 3} gives 2. Tests expect -1, so a failure prints the offset where the records
    // part.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) return long(i);
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}


// Edits the graph in its dialog, act running inside the dialog's loop on
// its window; answers editInDialog's result.
int editWith(qGraph& g, qTape& before, qTape& after, std::function<void(QWidget*)> act) {
    // The timer has to be set first, since editInDialog blocks until its dialog closes. The wait
    // for an active window is needed because focusWidget, which the typing helpers rely on, gives
    // null while no window of the application is active.
    QTimer::singleShot(0, [act] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        act(d);
    });
    // The tests below see 1 for an accepted dialog, changed or not, and 0 for a cancelled one.
    // before receives the undo record and after the redo record.
    return g.editInDialog(nullptr, before, after, nullptr, 0);
}

// Like typeCell, for a dialog that editInDialog makes itself, so that just its window is at hand.
// Qt counts from 0 and takes the row first: column 4, row 1 becomes setCurrentCell(0, 3).
void typeGridCell(QWidget* dialog, int column, int row, const char* text) {
    QTableWidget* t = dialog->findChild<QTableWidget*>();
    ASSERT_NE(t, nullptr);
    t->setCurrentCell(row - 1, column - 1);
    t->setFocus();
    QTest::keyClicks(t, std::string(text, 1).c_str());
    QWidget* line = QApplication::focusWidget();
    ASSERT_NE(line, nullptr);
    QTest::keyClicks(line, text + 1);
    QTest::keyClick(line, Qt::Key_Return);
}

// Finds the control by its id. A check box is clicked on its indicator, other controls in the
// middle.
void clickId(QWidget* dialog, int id) {
    QWidget* w = dialogtest::control(dialog, id);
    ASSERT_NE(w, nullptr);
    if (qobject_cast<QCheckBox*>(w)) clickBox(w);
    else QTest::mouseClick(w, Qt::LeftButton);
}

// The same two tapes serve all three edits, so a position still at 0 after the last one shows that
// none of them wrote a record.
TEST_F(GraphDialog, EditUnchangedOrResizedRecordsNothing) {
    qGraph g(&info, 1);
    setTraces(g, {{"y", "x", "", "a"}});
    qTape before(64), after(64);
    EXPECT_EQ(editWith(g, before, after, [](QWidget* d) { clickId(d, zIDOK); }), 1);
    EXPECT_EQ(before.position(), 0u);
    EXPECT_EQ(after.position(), 0u);
    // A width change alone: taken, not recorded.
    const int code = editWith(g, before, after, [](QWidget* d) {
        auto* w = qobject_cast<QLineEdit*>(dialogtest::control(d, qGraphEditDlg::kWidth));
        w->setFocus();
        w->selectAll();
        QTest::keyClicks(w, "9");
        clickId(d, zIDOK);
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(before.position(), 0u);
    EXPECT_EQ(after.position(), 0u);
    // 9 cm typed. The new width is in the graph itself, although no undo record was made for it.
    EXPECT_DOUBLE_EQ(g.width(), 90.0);
    // Cancel: 0, nothing written.
    EXPECT_EQ(editWith(g, before, after, [](QWidget* d) { clickId(d, zIDCANCEL); }), 0);
    EXPECT_EQ(before.position(), 0u);
}

// A label does not touch the data, so even a frozen graph takes it without a question and stays
// frozen. Both graphs go through the same edit; the undo and redo comparison is made on the live
// one.
TEST_F(GraphDialog, EditALegendTextAloneAsksNothingAndUndoesByteForByte) {
    qVar* y = tavRealVector("y", {1, 2, 3});
    qVar* const ys[1] = {y};
    qGraph frozen(&info, ys, nullptr, nullptr, nullptr, 1);  // frozen at once
    ASSERT_TRUE(frozen.isFrozen());
    qGraph live(&info, 1);
    setTraces(live, {{"y", "x", "", ""}, {"z", "", "", "old"}});
    live.layoutLegend();  // the legend's measured box is part of the record
    for (qGraph* g : {&frozen, &live}) {
        // Taken before the dialog runs; it is what the undo has to restore.
        const Bytes original = tapeRecord(*g);
        qTape before(64), after(64);
        const int code = editWith(*g, before, after, [](QWidget* d) {
            typeGridCell(d, 4, 1, "Sine");
            clickId(d, zIDOK);
        });
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(boxes().empty());
        ASSERT_GT(before.position(), 0u);
        // A record starts with its command byte. The size is checked first, because on an empty
        // tape this byte would mean nothing.
        EXPECT_EQ(before.buffer()[0], qGraph::SET_TRACES);
        EXPECT_EQ(after.buffer()[0], qGraph::SET_TRACES);
        EXPECT_EQ(g->traces[0].legendLabel, "Sine");
        EXPECT_EQ(g->isFrozen(), g == &frozen);
        if (g == &frozen) {
            EXPECT_NE(g->traces[0].current[qGraphTrace::Y], y);  // still its frozen copy
            continue;
        }
        // Undo and redo give the records before and after byte for byte.
        const Bytes edited = tapeRecord(*g);
        const Bytes undo = tavTapeBytes(before), redo = tavTapeBytes(after);
        // loadSettings takes the record as it was written, command byte included, so undo and redo
        // share one path and differ just in the tape they read.
        g->loadSettings(undo.data(), int(undo.size()), nullptr);
        EXPECT_EQ(firstDifference(tapeRecord(*g), original), -1) << original.size();
        g->loadSettings(redo.data(), int(redo.size()), nullptr);
        EXPECT_EQ(firstDifference(tapeRecord(*g), edited), -1) << edited.size();
    }
    qVar::destroy(y);
}

// A new trace needs data that the frozen copies do not hold, so the dialog asks before it reads
// the variables again. The first run answers Cancel and must leave graph and tapes as they were;
// the second confirms.
TEST_F(GraphDialog, EditANewNameOnAFrozenGraphAsksFirst) {
    qVar* y = tavRealVector("y", {1, 2, 3});
    qVar* const ys[1] = {y};
    qGraph g(&info, ys, nullptr, nullptr, nullptr, 1);
    const Bytes original = tapeRecord(g);
    qTape before(64), after(64);
    // Set before the edit, because the question comes up while editInDialog is running.
    ui.answerButton(qIDCANCEL);
    const int code = editWith(g, before, after, [](QWidget* d) {
        typeGridCell(d, 1, 2, "z");
        clickId(d, zIDOK);
    });
    EXPECT_EQ(code, 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].first, "Graph");
    EXPECT_EQ(boxes()[0].second, "Data was modified while in Freeze Data mode!\nWill refresh and freeze again.");
    EXPECT_EQ(before.position(), 0u);
    EXPECT_EQ(after.position(), 0u);
    EXPECT_EQ(tapeRecord(g), original);
    EXPECT_TRUE(g.isFrozen());
    // Confirmed: two traces, frozen again.
    ui.answerButton(qIDOK);
    EXPECT_EQ(editWith(g, before, after, [](QWidget* d) {
        typeGridCell(d, 1, 2, "z");
        clickId(d, zIDOK);
    }), 1);
    EXPECT_EQ(g.traceCount, 2);
    EXPECT_TRUE(g.isFrozen());
    // The cancelled run wrote nothing to this tape, so its first byte belongs to the confirmed
    // edit.
    EXPECT_EQ(before.buffer()[0], qGraph::SET_TRACES);
    qVar::destroy(y);
}

// Clearing Freeze Data gives a three-byte record instead of a full trace record. It holds the
// state of the switch and no data values, which is why an undo has to copy the variable anew.
TEST_F(GraphDialog, EditClearingFreezeDataRecordsTheFrozenByte) {
    qVar* y = tavRealVector("y", {1, 2, 3});
    qVar* const ys[1] = {y};
    qGraph g(&info, ys, nullptr, nullptr, nullptr, 1);
    ASSERT_NE(g.traces[0].current[qGraphTrace::Y], y);  // a frozen copy
    const Bytes original = tapeRecord(g);
    qTape before(64), after(64);
    const int code = editWith(g, before, after, [](QWidget* d) {
        clickId(d, qGraphEditDlg::kFreeze);
        clickId(d, zIDOK);
    });
    ASSERT_EQ(code, 1);
    EXPECT_TRUE(boxes().empty());
    const Bytes undo = tavTapeBytes(before), redo = tavTapeBytes(after);
    ASSERT_EQ(undo.size(), 3u);
    EXPECT_EQ(undo, (Bytes{qGraph::SET_FIT_FREEZE, 0, qGraph::FROZEN}));
    EXPECT_EQ(redo, (Bytes{qGraph::SET_FIT_FREEZE, 0, 0}));
    EXPECT_FALSE(g.isFrozen());
    // A live trace points at the variable itself, a frozen one at a copy, so comparing the
    // pointers tells the two states apart.
    EXPECT_EQ(g.traces[0].current[qGraphTrace::Y], y);  // live again
    const Bytes edited = tapeRecord(g);
    g.loadSettings(undo.data(), int(undo.size()), nullptr);
    EXPECT_EQ(firstDifference(tapeRecord(g), original), -1);
    EXPECT_TRUE(g.isFrozen());
    g.loadSettings(redo.data(), int(redo.size()), nullptr);
    EXPECT_EQ(firstDifference(tapeRecord(g), edited), -1);
    // Undo freezes again on the current values.
    y->data->realData()[0] = 42;
    g.loadSettings(undo.data(), int(undo.size()), nullptr);
    EXPECT_TRUE(g.isFrozen());
    ASSERT_NE(g.traces[0].current[qGraphTrace::Y], y);
    EXPECT_EQ(g.traces[0].current[qGraphTrace::Y]->data->realData()[0], 42);
    g.loadSettings(redo.data(), int(redo.size()), nullptr);
    EXPECT_FALSE(g.isFrozen());
    qVar::destroy(y);
}

}  // namespace

}  // namespace graph_dialog_test
