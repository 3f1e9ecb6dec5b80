// The Axes, Ticks, Tick Labels and Grid dialogs on real widgets, offscreen,
// driven by QTest from a timer inside their modal loops: a hidden line's
// remembered choices, typed positions and factors with their checks,
// disabled controls not stored, "Auto" colours and full colour and font
// tables; the axes and style records compared byte for byte with records
// built directly after every OK and left alone after Cancel; and the All
// buttons closing the Graph dialog. Also the graph's reader taking an
// empty label factor as 1.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qcolortable.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qfacelist.h"
#include "foundation/qnumtext.h"
#include "foundation/qstream.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zdisplay.h"
#include "platform/qui.h"
#include "ui/qcolorbox.h"
#include "ui/qfontdlg.h"
#include "views/qgraphrecords.h"
#include "views/window/qgraph.h"
#include "views/window/qgraphaxesdlg.h"
#include "views/window/qgrapheditdlg.h"
#include "views/window/qgraphlabelsdlg.h"
#include "views/window/qgraphscalesdlg.h"
#include "tests/common/dialogtest.h"
#include "tests/common/tapebytes.h"
#include "tests/common/uirequests.h"

#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

// The file's helpers and tests have a namespace of their own: the file
// compiles in one translation unit with others (unity.cmake) that have
// helpers of the same names.
namespace graph_axes_dialogs_test {

namespace {

using Bytes = std::vector<uint8_t>;

// Qt declares a function of the colour table's type name.
struct qRgb rgbOf(uint8_t red, uint8_t green, uint8_t blue) {
    struct qRgb c;
    c.red = red;
    c.green = green;
    c.blue = blue;
    return c;
}


struct AxesDialogs : ::testing::Test {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    qDocInfo info;
    zBitmap bitmap{40, 40};
    std::unique_ptr<zBitmapDisplay> display;
    std::unique_ptr<qGraph> graph;
    int all = 7;  // a dialog that closes always writes it
    AxesDialogs() {
        zApp::instance();
        zMeasureDisplay ensureApplication;
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        info.colorTable.setFixedColors(rgbOf(0, 0, 0), rgbOf(255, 255, 255));
        display = std::make_unique<zBitmapDisplay>(bitmap);
        attachDocumentDisplays(info, display.get());
        graph = std::make_unique<qGraph>(&info, 1);
    }
    qGraphAxes& y() { return graph->yAxes; }
    qGraphAxes& x() { return graph->xAxes; }
    qGraphStyle& style() { return graph->style; }
    std::vector<std::pair<std::string, std::string>> boxes() const { return tavBoxes(ui); }
    // The colour table made full: every entry used, no room for another.
    void fillColorTable() {
        for (int i = 0; i < info.colorTable.count; ++i) info.colorTable.entries[i].used = 1;
        info.colorTable.maxCount = info.colorTable.count;
    }
};

QLineEdit* lineOf(zEditLine* e) { return qobject_cast<QLineEdit*>(e->widget()); }

void typeInto(QLineEdit* line, const char* text) {
    ASSERT_NE(line, nullptr);
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
}
void typeInto(zEditLine* e, const char* text) { typeInto(lineOf(e), text); }

// A check box or radio button clicked on its indicator.
void click(QWidget* dialog, int id) {
    QWidget* b = dialogtest::control(dialog, id);
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

void press(QWidget* dialog, int id) {
    QWidget* b = dialogtest::control(dialog, id);
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton);
}

// The edit line of an editable combo box.
QLineEdit* comboLine(QWidget* dialog, int id) {
    auto* c = qobject_cast<QComboBox*>(dialogtest::control(dialog, id));
    return c ? c->lineEdit() : nullptr;
}

bool checked(QWidget* dialog, int id) {
    auto* b = qobject_cast<QAbstractButton*>(dialogtest::control(dialog, id));
    return b && b->isChecked();
}

// ------------------------------------------------------------------ Axes

TEST_F(AxesDialogs, AHiddenLineRemembersItsPositionModeAndTypingChoosesAtValue) {
    y().first.flags = 3;  // left at a typed position
    y().first.positionText = "2";
    x().second.flags = 0;  // top hidden, at the maximum
    x().first.flags = 0;   // bottom hidden
    const qGraphAxes y0 = y(), x0 = x();
    const qGraphStyle s0 = style();
    qGraphAxesDlg dlg(nullptr, y(), x(), style(), info, all, false);
    ASSERT_TRUE(dlg.built());
    const int code = dialogtest::runWith(dlg, [&] {
        QWidget* w = dlg.widget();
        EXPECT_EQ(dlg.radios(0)->checkedId(), qGraphAxesDlg::kAtValue);
        // Hidden lines show no position chosen.
        EXPECT_EQ(dlg.radios(3)->checkedId(), 0);
        click(w, 101);
        EXPECT_FALSE(checked(w, 102));
        EXPECT_FALSE(checked(w, 103));
        click(w, 101);
        EXPECT_EQ(dlg.radios(0)->checkedId(), 103);
        click(w, 101);
        EXPECT_EQ(dlg.radios(0)->checkedId(), 0);
        // Typing a top position chooses "At Y:" of the top row; the show
        // box stays as it was.
        typeInto(dlg.positionEdit(3), "2.5");
        EXPECT_EQ(dlg.radios(3)->checkedId(), 133);
        EXPECT_FALSE(dlg.showBox(3)->isChecked());
        // Choosing a position shows the line.
        click(w, 112);
        EXPECT_TRUE(dlg.showBox(1)->isChecked());
        // A letter other than e cannot be typed.
        typeInto(dlg.positionEdit(2), "1x");
        EXPECT_EQ(lineOf(dlg.positionEdit(2))->text(), "1");
        QTest::keyClicks(lineOf(dlg.positionEdit(2)), "e");
        EXPECT_EQ(lineOf(dlg.positionEdit(2))->text(), "1e");
        press(w, zIDOK);
    });
    EXPECT_EQ(code, zIDOK);
    EXPECT_EQ(all, 0);
    EXPECT_TRUE(boxes().empty());

    qGraphAxes yWant = y0, xWant = x0;
    yWant.first.flags = 2;  // hidden, still at its typed position
    xWant.second.flags = 2;
    xWant.second.positionText = "2.5";
    xWant.second.position = 2.5L;
    xWant.first.flags = 1;  // shown at the minimum
    yWant.second.flags = 3;  // typed into: at 1e
    yWant.second.positionText = "1e";
    yWant.second.position = 1.0L;
    EXPECT_EQ(tavWrittenTape(y()), tavWrittenTape(yWant));
    EXPECT_EQ(tavWrittenTape(x()), tavWrittenTape(xWant));
    EXPECT_EQ(y().second.position, 1.0L);
    EXPECT_EQ(x().second.position, 2.5L);
    // The record's axis line flags bytes: left, then after the position
    // text "2" the ticks byte.
    const Bytes yb = tavWrittenTape(y());
    const size_t first = 1 + tavWrittenTape(y().scale).size();
    EXPECT_EQ(yb[first], 0x02);
    EXPECT_EQ(tavWrittenTape(style()), tavWrittenTape(s0));
}

TEST_F(AxesDialogs, APositionThatIsNoNumberIsRefusedWithTheFirstEditFocused) {
    const qGraphAxes y0 = y(), x0 = x();
    qGraphAxesDlg dlg(nullptr, y(), x(), style(), info, all, false);
    bool focused = false;
    const int code = dialogtest::runWith(dlg, [&] {
        typeInto(dlg.positionEdit(3), "--");
        typeInto(dlg.positionEdit(1), "1-");
        press(dlg.widget(), zIDOK);
        focused = QApplication::focusWidget() == dlg.positionEdit(1)->widget();
        EXPECT_TRUE(dlg.isRunning());
        typeInto(dlg.positionEdit(1), "-3e2");
        press(dlg.widget(), zIDOK);
        EXPECT_TRUE(dlg.isRunning());
        typeInto(dlg.positionEdit(3), "");
        press(dlg.widget(), zIDOK);
    });
    EXPECT_EQ(code, zIDOK);
    EXPECT_TRUE(focused);
    ASSERT_EQ(boxes().size(), 2u);
    for (const auto& b : boxes()) {
        EXPECT_EQ(b.first, "Axes");
        EXPECT_EQ(b.second, "Illegal Constant (At:)");
    }
    qGraphAxes xWant = x0;
    xWant.first.flags = 3;
    xWant.first.positionText = "-3e2";
    xWant.second.flags = 3;
    xWant.second.positionText = "";
    EXPECT_EQ(tavWrittenTape(x()), tavWrittenTape(xWant));
    EXPECT_EQ(x().first.position, -300.0L);
    EXPECT_EQ(tavWrittenTape(y()), tavWrittenTape(y0));
}

TEST_F(AxesDialogs, AxisWidthAndColour) {
    struct Case {
        int choice;          // colour box entry chosen
        qColor4 custom;      // for entry 17
        bool full;           // the colour table full
        int16_t wantIndex;   // -1: found in the table or added
        const char* width;
        float wantWidth;
    } cases[] = {
        {0, {}, false, 0, "0.5", 0.5f},                 // Auto is index 0
        {17, {10, 20, 30, 0}, false, -1, "1.5", 1.5f},  // a custom colour is added
        {9, {}, false, -1, "0", 0.0f},                  // a standard colour is added too
        {17, {40, 50, 60, 0}, true, 5, "2", 2.0f},      // a full table keeps the old index
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        ui.clearRequests();
        style().axisColor = 5;
        if (c.full) fillColorTable();
        const int count = info.colorTable.count;
        qGraphStyle want = style();
        if (c.choice == 17 && !c.full) EXPECT_LT(info.colorTable.find(c.custom.red, c.custom.green, c.custom.blue), 0);
        qGraphAxesDlg dlg(nullptr, y(), x(), style(), info, all, false);
        const int code = dialogtest::runWith(dlg, [&] {
            typeInto(comboLine(dlg.widget(), qGraphAxesDlg::kWidth), c.width);
            dlg.colorBox()->selectColor(c.choice, c.custom);
            press(dlg.widget(), zIDOK);
        });
        EXPECT_EQ(code, zIDOK);
        want.axisWidth = c.wantWidth;
        // A colour the table holds already (the trace styles' colours) is
        // found, any other added.
        const qColor4 picked = c.choice == 17 ? c.custom : standardColors()[size_t(std::max(c.choice, 1) - 1)];
        const int found = info.colorTable.find(picked.red, picked.green, picked.blue);
        want.axisColor = c.wantIndex >= 0 ? c.wantIndex : int16_t(found >= 0 ? found : count);
        EXPECT_EQ(tavWrittenTape(style()), tavWrittenTape(want));
        if (c.full) {
            ASSERT_EQ(boxes().size(), 1u);
            EXPECT_EQ(boxes()[0].first, "Axes");
            EXPECT_EQ(boxes()[0].second, "Too many colors in document");
        } else {
            EXPECT_TRUE(boxes().empty());
        }
    }
}

// ----------------------------------------------------------------- Ticks

TEST_F(AxesDialogs, TicksFollowTheirBoxesAndAHiddenLineGetsNone) {
    y().first.ticks = 0;      // left: none
    x().first.ticks = 0x05;   // bottom: in, in
    x().second.flags = 0;     // top hidden, ticks recorded
    x().second.ticks = 0xA5;
    const qGraphAxes y0 = y(), x0 = x();
    qGraphStyle want = style();
    qGraphTicksDlg dlg(nullptr, y(), x(), style(), all, false);
    ASSERT_TRUE(dlg.built());
    const int code = dialogtest::runWith(dlg, [&] {
        QWidget* w = dlg.widget();
        EXPECT_FALSE(dlg.tickBox(3, 0)->isEnabled());
        EXPECT_FALSE(dlg.tickBox(3, 1)->isEnabled());
        EXPECT_FALSE(dlg.tickBox(3, 0)->isChecked());
        EXPECT_EQ(dlg.radios(3, 0)->checkedId(), 0);
        // Major checked without a kind: no major ticks.
        EXPECT_FALSE(dlg.tickBox(0, 0)->isChecked());
        click(w, 102);
        EXPECT_TRUE(dlg.tickBox(0, 0)->isChecked());
        EXPECT_EQ(dlg.radios(0, 0)->checkedId(), 0);
        // Out for the left minor ticks checks "Minor:".
        click(w, 108);
        EXPECT_TRUE(dlg.tickBox(0, 1)->isChecked());
        // Bottom major: cleared hides the kind, checked shows it again.
        click(w, 112);
        EXPECT_EQ(dlg.radios(1, 0)->checkedId(), 0);
        click(w, 112);
        EXPECT_EQ(dlg.radios(1, 0)->checkedId(), 113);
        // A kind chosen on the hidden line does not check its box.
        click(w, 135);
        EXPECT_FALSE(dlg.tickBox(3, 0)->isChecked());
        typeInto(comboLine(w, qGraphTicksDlg::kMajorSize), "3");
        typeInto(comboLine(w, qGraphTicksDlg::kMinorWidth), "0.1");
        press(w, zIDOK);
    });
    EXPECT_EQ(code, zIDOK);
    EXPECT_EQ(all, 0);
    qGraphAxes yWant = y0, xWant = x0;
    yWant.first.ticks = 0x08;   // major none, minor out
    xWant.second.ticks = 0xA0;  // none on a hidden line, bits 4-7 kept
    EXPECT_EQ(tavWrittenTape(y()), tavWrittenTape(yWant));
    EXPECT_EQ(tavWrittenTape(x()), tavWrittenTape(xWant));
    want.majorTickLength = 3.0f;
    want.minorTickWidth = 0.1f;
    EXPECT_EQ(tavWrittenTape(style()), tavWrittenTape(want));
}

// ----------------------------------------------------------- Tick Labels

TEST_F(AxesDialogs, TickLabelsOfEachLine) {
    x().second.flags = 0;  // top hidden, its labels recorded as shown
    x().second.label.flags = 1;
    y().second.label.flags = 1;
    const qGraphAxes y0 = y(), x0 = x();
    const qGraphStyle s0 = style();
    qGraphLabelsDlg dlg(nullptr, y(), x(), style(), info, all, false);
    ASSERT_TRUE(dlg.built());
    const int code = dialogtest::runWith(dlg, [&] {
        QWidget* w = dlg.widget();
        EXPECT_FALSE(dlg.showBox(3)->isChecked());
        EXPECT_FALSE(dlg.showBox(3)->isEnabled());
        EXPECT_TRUE(dlg.showBox(2)->isChecked());
        typeInto(dlg.factorEdit(0), "");
        typeInto(dlg.precisionEdit(1), "123");
        EXPECT_EQ(lineOf(dlg.precisionEdit(1))->text(), "12");
        dlg.formatBox(1)->setSelection(2);
        click(w, 115);
        click(w, 124);  // right labels off
        click(w, 126);
        typeInto(dlg.factorEdit(2), "1e400");
        typeInto(dlg.factorEdit(3), "2.5E-3");
        press(w, zIDOK);
    });
    EXPECT_EQ(code, zIDOK);
    EXPECT_TRUE(boxes().empty());
    qGraphAxes yWant = y0, xWant = x0;
    // An empty factor is stored as 1.
    yWant.first.label.factorText = "1";
    xWant.first.label.precision = 12;
    xWant.first.label.format = 2;
    xWant.first.label.flags = uint8_t(xWant.first.label.flags | 2);
    yWant.second.label.flags = 4;
    std::string clamped;
    longDoubleToString(clamped, qLongDoubleUpperLimit, 0);
    yWant.second.label.factorText = clamped;
    xWant.second.label.factorText = "2.5E-3";
    EXPECT_EQ(tavWrittenTape(y()), tavWrittenTape(yWant));
    EXPECT_EQ(tavWrittenTape(x()), tavWrittenTape(xWant));
    EXPECT_EQ(y().first.label.factor, 1.0L);
    EXPECT_EQ(y().second.label.factor, qLongDoubleUpperLimit);
    EXPECT_EQ(x().second.label.factor, parseLongDouble("2.5E-3"));
    EXPECT_EQ(x().second.label.flags, 1);  // hidden line: the bit kept
    EXPECT_EQ(tavWrittenTape(style()), tavWrittenTape(s0));
}

TEST_F(AxesDialogs, AFactorThatIsNoNumberIsRefusedInLineOrder) {
    qGraphLabelsDlg dlg(nullptr, y(), x(), style(), info, all, false);
    bool focused = false;
    const int code = dialogtest::runWith(dlg, [&] {
        typeInto(dlg.factorEdit(0), "1e");
        typeInto(dlg.factorEdit(2), "1..2");
        typeInto(dlg.factorEdit(1), "+-");
        press(dlg.widget(), zIDOK);
        focused = QApplication::focusWidget() == dlg.factorEdit(1)->widget();
        typeInto(dlg.factorEdit(1), "2");
        press(dlg.widget(), zIDOK);
        focused = focused && QApplication::focusWidget() == dlg.factorEdit(2)->widget();
        typeInto(dlg.factorEdit(2), ".");
        press(dlg.widget(), zIDOK);
    });
    EXPECT_EQ(code, zIDOK);
    EXPECT_TRUE(focused);
    ASSERT_EQ(boxes().size(), 2u);
    for (const auto& b : boxes()) {
        EXPECT_EQ(b.first, "Tick Labels");
        EXPECT_EQ(b.second, "Illegal Constant (Factor:)");
    }
    EXPECT_EQ(y().first.label.factorText, "1e");
    EXPECT_EQ(y().first.label.factor, 1.0L);
    EXPECT_EQ(x().first.label.factorText, "2");
    EXPECT_EQ(y().second.label.factorText, ".");
    EXPECT_EQ(y().second.label.factor, 0.0L);
}

TEST_F(AxesDialogs, TheTickLabelFontKeepsACustomColourAndAddsANewFace) {
    const int custom = info.colorTable.findOrAdd(rgbOf(10, 20, 30));
    ASSERT_GE(custom, 3);
    style().tickFont.color = int16_t(custom);
    const int colors = info.colorTable.count;
    qGraphStyle want = style();
    {
        qGraphLabelsDlg dlg(nullptr, y(), x(), style(), info, all, false);
        EXPECT_EQ(dlg.fontChoice().colorEntry, 17);
        EXPECT_EQ(dialogtest::runWith(dlg, [&] { press(dlg.widget(), zIDOK); }), zIDOK);
    }
    EXPECT_EQ(info.colorTable.count, colors);
    EXPECT_EQ(tavWrittenTape(style()), tavWrittenTape(want));

    // A face the document's table does not hold yet.
    int face = -1;
    for (int i = g_fontComboBox.count() - 1; i >= 0 && face < 0; --i)
        if (info.fontTable.findByName(g_fontComboBox.at(i)) < 0) face = i;
    ASSERT_GE(face, 0);
    for (bool full : {true, false}) {
        SCOPED_TRACE(full);
        ui.clearRequests();
        const int16_t maxFonts = info.fontTable.maxCount;
        if (full) {
            for (int i = 0; i < info.fontTable.count; ++i) info.fontTable.items[i].used = 1;
            info.fontTable.maxCount = info.fontTable.count;
        }
        const int fonts = info.fontTable.count;
        qGraphLabelsDlg dlg(nullptr, y(), x(), style(), info, all, false);
        bool sawFont = false;
        const int code = dialogtest::runWith(dlg, [&] {
            QTimer::singleShot(0, [&] {
                QWidget* f = QApplication::activeModalWidget();
                ASSERT_NE(f, nullptr);
                sawFont = f->windowTitle() == "Font";
                auto* box = qobject_cast<QComboBox*>(dialogtest::control(f, qFontDlg::kFontBox));
                ASSERT_NE(box, nullptr);
                box->setCurrentIndex(face);
                press(f, zIDOK);
            });
            press(dlg.widget(), qGraphLabelsDlg::kFont);
            EXPECT_EQ(dlg.fontChoice().fontIndex, face);
            press(dlg.widget(), zIDOK);
        });
        EXPECT_EQ(code, zIDOK);
        EXPECT_TRUE(sawFont);
        if (full) {
            ASSERT_EQ(boxes().size(), 1u);
            EXPECT_EQ(boxes()[0].first, "Tick Labels");
            EXPECT_EQ(boxes()[0].second, "Too many fonts in document");
            EXPECT_EQ(tavWrittenTape(style()), tavWrittenTape(want));
        } else {
            EXPECT_TRUE(boxes().empty());
            EXPECT_EQ(info.fontTable.count, fonts + 1);
            EXPECT_EQ(info.fontTable.item(fonts).name, g_fontComboBox.at(face));
            want.tickFont.font = int16_t(fonts);
            EXPECT_EQ(tavWrittenTape(style()), tavWrittenTape(want));
        }
        info.fontTable.maxCount = maxFonts;
    }
}

// ------------------------------------------------------------------ Grid

TEST_F(AxesDialogs, GridSwitchesStylesAndColours) {
    y().gridFlags = 0xF4;
    x().gridFlags = 0x03;
    const int custom = info.colorTable.findOrAdd(rgbOf(10, 20, 30));
    style().majorGridColor = int16_t(custom);
    const qGraphAxes y0 = y(), x0 = x();
    qGraphStyle want = style();
    const int colors = info.colorTable.count;
    qGraphGridDlg dlg(nullptr, y(), x(), style(), info, all, false);
    ASSERT_TRUE(dlg.built());
    const int code = dialogtest::runWith(dlg, [&] {
        QWidget* w = dlg.widget();
        EXPECT_EQ(dlg.colorBox(0)->selection(), 17);
        click(w, qGraphGridDlg::kHorizontalMajor);
        click(w, qGraphGridDlg::kVerticalMinor);
        dlg.colorBox(0)->selectColor(0, {});
        dlg.colorBox(1)->selectColor(17, {200, 100, 50, 0});
        qobject_cast<QComboBox*>(dialogtest::control(w, qGraphGridDlg::kStyle + 10))->setCurrentIndex(1);
        typeInto(comboLine(w, qGraphGridDlg::kWidth), "0.5");
        press(w, zIDOK);
    });
    EXPECT_EQ(code, zIDOK);
    qGraphAxes yWant = y0, xWant = x0;
    yWant.gridFlags = 0xF5;
    xWant.gridFlags = 0x01;
    EXPECT_EQ(tavWrittenTape(y()), tavWrittenTape(yWant));
    EXPECT_EQ(tavWrittenTape(x()), tavWrittenTape(xWant));
    want.majorGridColor = 2;  // Auto
    want.minorGridColor = int16_t(colors);
    want.minorGridStyle = 1;
    want.majorGridWidth = 0.5f;
    EXPECT_EQ(tavWrittenTape(style()), tavWrittenTape(want));
    EXPECT_EQ(info.colorTable.count, colors + 1);
}

// ---------------------------------------------------------- Cancel, All

// Each dialog changes something and is cancelled: nothing is written, and
// the All state is 0.
TEST_F(AxesDialogs, CancelWritesNothing) {
    const Bytes y0 = tavWrittenTape(y()), x0 = tavWrittenTape(x()), s0 = tavWrittenTape(style());
    for (int which = 0; which < 4; ++which) {
        SCOPED_TRACE(which);
        all = 7;
        auto act = [&](zFormDialog& d) {
            QWidget* w = d.widget();
            if (which == 0) typeInto(lineOf(static_cast<qGraphAxesDlg&>(d).positionEdit(0)), "5");
            if (which == 1) click(w, qGraphTicksDlg::kMajor);
            if (which == 2) click(w, qGraphLabelsDlg::kShow);
            if (which == 3) click(w, qGraphGridDlg::kHorizontalMajor);
            press(w, zIDCANCEL);
        };
        int code = 0;
        if (which == 0) {
            qGraphAxesDlg d(nullptr, y(), x(), style(), info, all, false);
            code = dialogtest::runWith(d, [&] { act(d); });
        } else if (which == 1) {
            qGraphTicksDlg d(nullptr, y(), x(), style(), all, false);
            code = dialogtest::runWith(d, [&] { act(d); });
        } else if (which == 2) {
            qGraphLabelsDlg d(nullptr, y(), x(), style(), info, all, false);
            code = dialogtest::runWith(d, [&] { act(d); });
        } else {
            qGraphGridDlg d(nullptr, y(), x(), style(), info, all, false);
            code = dialogtest::runWith(d, [&] { act(d); });
        }
        EXPECT_EQ(code, zIDCANCEL);
        EXPECT_EQ(all, 0);
        EXPECT_EQ(tavWrittenTape(y()), y0);
        EXPECT_EQ(tavWrittenTape(x()), x0);
        EXPECT_EQ(tavWrittenTape(style()), s0);
    }
}

// From the Graph dialog's buttons: All beside OK accepts the sub-dialog and
// closes the Graph dialog as OK; All beside Cancel closes both as Cancel,
// the working copy and the graph untouched.
TEST_F(AxesDialogs, AllButtonsCloseTheGraphDialog) {
    struct Dialog {
        int button;        // of the Graph dialog
        const char* caption;
        int control;       // clicked in the sub-dialog
    } dialogs[] = {
        {qGraphEditDlg::kAxes, "Axes", qGraphAxesDlg::kShow},
        {qGraphEditDlg::kTicks, "Ticks", qGraphTicksDlg::kMajor + 10},
        {qGraphEditDlg::kLabels, "Tick Labels", qGraphLabelsDlg::kShow},
        {qGraphEditDlg::kGrid, "Grid", qGraphGridDlg::kHorizontalMajor},
    };
    for (const Dialog& d : dialogs) {
        for (int button : {kAllAccept, kAllCancel}) {
            SCOPED_TRACE(std::string(d.caption) + (button == kAllAccept ? " accept" : " cancel"));
            qGraph g(&info, 1);
            const Bytes y0 = tavWrittenTape(g.yAxes), x0 = tavWrittenTape(g.xAxes), s0 = tavWrittenTape(g.style);
            qGraphEditDlg dlg(nullptr, &g, nullptr, false, false);
            bool sawSub = false;
            const int code = dialogtest::runWith(dlg, [&] {
                QTimer::singleShot(0, [&] {
                    QWidget* sub = QApplication::activeModalWidget();
                    ASSERT_NE(sub, nullptr);
                    sawSub = sub->windowTitle() == d.caption;
                    click(sub, d.control);
                    press(sub, button);
                });
                press(dlg.widget(), d.button);
            });
            EXPECT_TRUE(sawSub);
            EXPECT_EQ(code, button == kAllAccept ? zIDOK : zIDCANCEL);
            EXPECT_EQ(dlg.allState(), button == kAllAccept ? 1 : -1);
            qGraph& copy = *dlg.workingCopy();
            const bool changed = tavWrittenTape(copy.yAxes) != y0 || tavWrittenTape(copy.xAxes) != x0;
            EXPECT_EQ(changed, button == kAllAccept);
            if (button == kAllCancel) EXPECT_EQ(tavWrittenTape(copy.style), s0);
            EXPECT_EQ(tavWrittenTape(g.yAxes), y0);
            EXPECT_EQ(tavWrittenTape(g.xAxes), x0);
        }
    }
}

// A refused All leaves the state at 1 only until the next plain button: a
// Cancel then leaves the Graph dialog open.
TEST_F(AxesDialogs, APlainCancelAfterARefusedAllKeepsTheGraphDialogOpen) {
    struct Dialog {
        int button;
        int edit;
    } dialogs[] = {{qGraphEditDlg::kAxes, qGraphAxesDlg::kPosition}, {qGraphEditDlg::kLabels, qGraphLabelsDlg::kFactor}};
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.button);
        ui.clearRequests();
        qGraph g(&info, 1);
        qGraphEditDlg dlg(nullptr, &g, nullptr, false, false);
        bool stillOpen = false, refused = false;
        int state = 7;
        const int code = dialogtest::runWith(dlg, [&] {
            QTimer::singleShot(0, [&] {
                QWidget* sub = QApplication::activeModalWidget();
                ASSERT_NE(sub, nullptr);
                typeInto(qobject_cast<QLineEdit*>(dialogtest::control(sub, d.edit)), "1-");
                press(sub, kAllAccept);
                refused = sub->isVisible();
                press(sub, zIDCANCEL);
            });
            press(dlg.widget(), d.button);
            stillOpen = dlg.isRunning();
            state = dlg.allState();
            press(dlg.widget(), zIDOK);
        });
        EXPECT_TRUE(refused);
        EXPECT_EQ(boxes().size(), 1u);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(state, 0);
        EXPECT_EQ(code, zIDOK);
    }
}

// ---------------------------------------------------------------- Reader

// Older records may hold an empty label factor: the graph reads it as 1
// (the text kept, so the bytes stay as they were).
TEST_F(AxesDialogs, AnEmptyStoredFactorReadsAsOne) {
    graph->yAxes.first.label.factorText = "";
    graph->xAxes.second.label.factorText = "";
    graph->xAxes.first.label.factorText = "2";
    qTape t(64);
    graph->writeToTape(t);
    const Bytes written(t.buffer(), t.buffer() + t.position());
    qTape in(t.buffer(), t.position());
    qGraph read(&info);
    read.readFromTape(in);
    ASSERT_FALSE(in.error);
    EXPECT_EQ(read.yAxes.first.label.factor, 1.0L);
    EXPECT_EQ(read.xAxes.second.label.factor, 1.0L);
    EXPECT_EQ(read.xAxes.first.label.factor, 2.0L);
    EXPECT_EQ(read.yAxes.first.label.factorText, "");
    qTape again(64);
    read.writeToTape(again);
    EXPECT_EQ(Bytes(again.buffer(), again.buffer() + again.position()), written);
}

}  // namespace

}  // namespace graph_axes_dialogs_test
