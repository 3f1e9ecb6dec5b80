// The Trace Attributes, Titles and Legend dialogs on real widgets,
// offscreen, driven by QTest from a timer inside their modal loops: a Bar
// trace in fill mode keeping what bars do not use, each mode keeping its
// values across kind switches, "Auto" colours stored as fixed indexes, a
// custom colour and a new font added to the document's tables (and refused
// with a message when a table is full), a title's box following its text,
// the legend's offsets and position, and the All buttons closing the Graph
// dialog. The record's bytes are compared after every OK and Cancel.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qcolortable.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qfonttable.h"
#include "foundation/qstream.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zdisplay.h"
#include "platform/qui.h"
#include "views/qgraphlinestyle.h"
#include "views/qgraphrecords.h"
#include "views/window/qgraph.h"
#include "views/window/qgraphdlgutil.h"
#include "views/window/qgrapheditdlg.h"
#include "views/window/qgraphscalesdlg.h"
#include "views/window/qgraphtitlesdlg.h"
#include "views/window/qgraphtracedlg.h"
#include "tests/common/dialogtest.h"
#include "tests/common/tapebytes.h"
#include "tests/common/uirequests.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

// The file's helpers and tests have a namespace of their own: the file
// compiles in one translation unit with others (unity.cmake) that have
// helpers of the same names.
namespace graph_attribute_dialog_test {

namespace {

using Bytes = std::vector<uint8_t>;

// Faces no document has used yet, at the end of the application's list.
constexpr const char* kNewFace = "Zz Tavoret Face A";
constexpr const char* kOtherFace = "Zz Tavoret Face B";

struct AttributeDialog : ::testing::Test {
    // The order of these members matters: the scope refers to ui and the display to the bitmap, so
    // each must be declared after what it uses. They are then also destroyed before it.
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    qDocInfo info;
    zBitmap bitmap{40, 40};
    std::unique_ptr<zBitmapDisplay> display;
    std::vector<std::string> faces;
    int custom = 0;  // the index of (10, 20, 30) in the colour table
    int red = 0;     // of the standard red
    AttributeDialog() {
        zApp::instance();
        zMeasureDisplay ensureApplication;
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        // The font list is global and outlives the fixture. The copy is taken after the list is
        // filled and before the two made-up faces go in, so that putting it back removes just
        // those.
        faces = g_fontComboBox.faces;
        g_fontComboBox.faces.push_back(kNewFace);
        g_fontComboBox.faces.push_back(kOtherFace);
        // (Qt has a qRgb of its own: the colours are named as structs.)
        struct qRgb black{0, 0, 0, 0}, white{255, 255, 255, 0}, dark{10, 20, 30, 0}, light{255, 0, 0, 0};
        // The fixed colours come first. The Auto tests count on black at index 0 and white at
        // index 1, so custom and red have to be added after this call.
        info.colorTable.setFixedColors(black, white);
        custom = info.colorTable.findOrAdd(dark);
        red = info.colorTable.findOrAdd(light);
        display = std::make_unique<zBitmapDisplay>(bitmap);
        attachDocumentDisplays(info, display.get());
    }
    ~AttributeDialog() override { g_fontComboBox.faces = faces; }
    std::vector<std::pair<std::string, std::string>> boxes() const { return tavBoxes(ui); }
    // Both tables full: nothing more can be added or reused.
    void fillTables() {
        // Both halves are needed: the used marks stop an entry from being taken over, and the
        // limits set to the current counts stop the tables from growing. A colour or face already
        // entered can still be found, so a test needs a new one to meet the full case.
        for (int i = 0; i < info.colorTable.count; ++i) info.colorTable.entries[i].used = 1;
        for (int i = 0; i < info.fontTable.count; ++i) info.fontTable.items[i].used = 1;
        info.colorTable.maxCount = info.colorTable.count;
        info.fontTable.maxCount = info.fontTable.count;
    }
};


// Gives null when the control with this id is no combo box. pick checks for that, but a test that
// uses the result directly relies on the id being right.
QComboBox* comboOf(QWidget* dialog, int id) { return qobject_cast<QComboBox*>(dialogtest::control(dialog, id)); }

// Moves a drop-down list's selection with the arrow keys, as a user does.
void pick(QComboBox* c, int index) {
    // A failed ASSERT leaves this helper but not the calling test. The index must be that of an
    // item in an enabled list, because the loops end only when the selection gets there. Each item
    // on the way is selected in turn, so the dialog also reacts to those in between.
    ASSERT_NE(c, nullptr);
    c->setFocus();
    while (c->currentIndex() < index) QTest::keyClick(c, Qt::Key_Down);
    while (c->currentIndex() > index) QTest::keyClick(c, Qt::Key_Up);
}

void click(QWidget* dialog, int id) {
    QWidget* w = dialogtest::control(dialog, id);
    ASSERT_NE(w, nullptr);
    // A check box or radio button reacts only to clicks on its mark and label. The widget may be
    // wider than that, so the click goes near its left edge instead of the middle, where QTest
    // would put it.
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
    else
        QTest::mouseClick(w, Qt::LeftButton);
}

void typeInto(QWidget* dialog, int id, const char* text) {
    auto* line = qobject_cast<QLineEdit*>(dialogtest::control(dialog, id));
    ASSERT_NE(line, nullptr);
    line->setFocus();
    line->selectAll();
    // The old text goes by a key press and the new one comes character by character, so the dialog
    // sees the edits a user would make, the empty box included. With an empty text the call just
    // clears the box.
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
}

std::string groupTitle(QWidget* dialog, int id) {
    auto* g = qobject_cast<QGroupBox*>(dialogtest::control(dialog, id));
    // A missing group gives a text no dialog uses, so the comparison fails instead of the test
    // crashing.
    return g ? g->title().toStdString() : std::string("(none)");
}

std::vector<std::string> itemsOf(QComboBox* c) {
    std::vector<std::string> out;
    for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
    return out;
}

std::vector<std::string> namesOf(const char* const* names) {
    std::vector<std::string> out;
    // The name arrays end with a null pointer. Comparing the result with itemsOf checks the number
    // and order of the items as well as their texts.
    for (; *names; ++names) out.emplace_back(*names);
    return out;
}

// Clicks a custom-colour button and confirms the colour in the colour
// dialog it opens.
void chooseCustomColour(QWidget* dialog, int button, QColor colour) {
    // The timer has to be set before the click. The click opens the colour dialog in a modal loop
    // of its own and does not return until that dialog is closed, so the lambda runs inside that
    // loop, where the colour dialog is the active modal widget.
    QTimer::singleShot(0, [colour] {
        auto* cd = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(cd, nullptr);
        cd->setCurrentColor(colour);
        cd->accept();
    });
    click(dialog, button);
}

// Clicks a font button and, in the Font dialog it opens, picks the face and
// the colour entry, then OK.
void chooseFont(QWidget* dialog, int button, const char* face, int colourEntry) {
    // As with the colour dialog, the timer must be waiting before the click, which returns only
    // after the Font dialog has closed.
    QTimer::singleShot(0, [face, colourEntry] {
        QWidget* fd = QApplication::activeModalWidget();
        ASSERT_NE(fd, nullptr);
        EXPECT_EQ(fd->windowTitle().toStdString(), "Font");
        QComboBox* faces = comboOf(fd, 100);
        ASSERT_NE(faces, nullptr);
        // A null face leaves the dialog's face as it is, so that a test can change the colour
        // alone.
        if (face) faces->setCurrentIndex(faces->findText(face));
        pick(comboOf(fd, 105), colourEntry);
        click(fd, zIDOK);
    });
    click(dialog, button);
}

// The symbol (2) and the fill (4) differ on purpose of the tests: a dialog that mixed up its two
// modes would show or store the wrong number. Bit 0x04, which the Show box sets in fill mode, is
// off here.
qTraceStyle lineTrace(int lineColor, int symbolColor, int fillColor) {
    qTraceStyle s;
    s.flags = 0x01 | 0x02;
    s.traceType = 0;
    s.lineStyle = 3;
    s.symbol = 2;
    s.fill = 4;
    s.lineWidth = 0.5f;
    s.symbolSize = 2.5f;
    s.lineColor = int16_t(lineColor);
    s.symbolColor = int16_t(symbolColor);
    s.fillColor = int16_t(fillColor);
    return s;
}

// ------------------------------------------------------------- Trace

TEST_F(AttributeDialog, ABarTraceOpensInFillModeAndKeepsWhatBarsDoNotUse) {
    qTraceStyle s = lineTrace(custom, 1, red);
    s.traceType = 2;
    s.flags = 0x01 | 0x04;
    s.lineStyle = 3;
    s.symbolSize = 1.2345678f;  // more digits than the size box shows: kept exactly
    const Bytes original = tavWrittenTape(s);
    // No way of closing the dialog leaves a 7, so the 0 found afterwards must have been set by the
    // dialog.
    int all = 7;
    qGraphTraceDlg dlg(nullptr, s, 3, info, all, false);
    ASSERT_TRUE(dlg.built());
    const int code = dialogtest::runWith(dlg, [&] {
        QWidget* d = dlg.widget();
        EXPECT_EQ(d->windowTitle().toStdString(), "Trace[3] Attributes");
        EXPECT_EQ(groupTitle(d, qGraphTraceDlg::kGroup), "Fill");
        QComboBox* style = comboOf(d, qGraphTraceDlg::kStyle);
        EXPECT_EQ(itemsOf(style), namesOf(qFillNames));
        // The style list now shows the record's fill (4), not its symbol (2).
        EXPECT_EQ(style->currentIndex(), 4);
        QComboBox* size = comboOf(d, qGraphTraceDlg::kSize);
        // Bars have no symbol size, so the box is blank and disabled, while the record still holds
        // 1.2345678. OK must not take the blank for a value.
        EXPECT_EQ(size->currentText().toStdString(), "");
        EXPECT_FALSE(size->isEnabled());
        EXPECT_FALSE(dialogtest::control(d, qGraphTraceDlg::kSizeLabel)->isEnabled());
        QComboBox* lineStyle = comboOf(d, qGraphTraceDlg::kLineStyle);
        // The record's line style is 3, shown as "DashDot" for a line trace. Bars show "Solid" in
        // its place, and this too must not be written back.
        EXPECT_EQ(lineStyle->currentText().toStdString(), "Solid");
        EXPECT_FALSE(lineStyle->isEnabled());
        EXPECT_TRUE(qobject_cast<QCheckBox*>(dialogtest::control(d, qGraphTraceDlg::kShow))->isChecked());
        // The list's entries are not table indexes. The fill colour is the table index of (255, 0,
        // 0), and entry 9 is the standard colour with the same value.
        EXPECT_EQ(comboOf(d, qGraphTraceDlg::kColor)->currentIndex(), 9);  // "Light Red"
        dlg.widget()->grab().save(QString(TAV_TEST_TMP) + "/trace_dialog_bar.png");
        click(d, zIDOK);
    });
    EXPECT_EQ(code, zIDOK);
    EXPECT_EQ(all, 0);
    // Nothing was edited, so OK has to give back the record byte for byte, the fields hidden by
    // the fill mode included.
    EXPECT_EQ(tavWrittenTape(s), original);
    EXPECT_EQ(s.lineStyle, 3);
    EXPECT_EQ(s.symbolSize, 1.2345678f);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(AttributeDialog, EachModeKeepsItsValuesAcrossKindSwitches) {
    qTraceStyle s = lineTrace(custom, red, custom);
    int all = 0;
    qGraphTraceDlg dlg(nullptr, s, 1, info, all, false);
    const int code = dialogtest::runWith(dlg, [&] {
        QWidget* d = dlg.widget();
        QComboBox* kind = comboOf(d, qGraphTraceDlg::kType);
        QComboBox* style = comboOf(d, qGraphTraceDlg::kStyle);
        QComboBox* colour = comboOf(d, qGraphTraceDlg::kColor);
        EXPECT_EQ(groupTitle(d, qGraphTraceDlg::kGroup), "Symbol");
        EXPECT_EQ(itemsOf(style), namesOf(qSymbolNames));
        // The arrow keys pass over Step on the way from Line to Bar, so the dialog goes through a
        // switch that stays in symbol mode before the one that enters fill mode.
        pick(kind, 2);  // Bar
        EXPECT_TRUE(dlg.fillMode());
        EXPECT_EQ(style->currentIndex(), 4);
        // The fill colour (10, 20, 30) is none of the standard colours, so the list stands on its
        // custom entry.
        EXPECT_EQ(colour->currentIndex(), qCOLOR_CUSTOM);
        pick(style, 1);
        pick(colour, 3);  // Dark Green as the fill
        pick(kind, 1);    // Step: symbol mode again, as it was left
        EXPECT_FALSE(dlg.fillMode());
        EXPECT_EQ(groupTitle(d, qGraphTraceDlg::kGroup), "Symbol");
        EXPECT_EQ(itemsOf(style), namesOf(qSymbolNames));
        // The symbol 2 and its red come back, although the same two lists were set to 1 and Dark
        // Green for the fill a moment ago.
        EXPECT_EQ(style->currentIndex(), 2);
        EXPECT_EQ(colour->currentIndex(), 9);  // red
        EXPECT_TRUE(comboOf(d, qGraphTraceDlg::kSize)->isEnabled());
        EXPECT_EQ(comboOf(d, qGraphTraceDlg::kSize)->currentText().toStdString(), "2.5");
        EXPECT_EQ(comboOf(d, qGraphTraceDlg::kLineStyle)->currentText().toStdString(), "DashDot");
        // A change made in symbol mode just before leaving it. It has to reach the record even
        // though OK is pressed in fill mode.
        pick(style, 6);
        pick(kind, 2);
        EXPECT_EQ(style->currentIndex(), 1);
        EXPECT_EQ(colour->currentIndex(), 3);
        // The box belongs to the mode in force: in fill mode it turns on 0x04 and leaves the
        // symbol's 0x02 as it was.
        click(d, qGraphTraceDlg::kShow);  // the fill shown
        click(d, zIDOK);
    });
    ASSERT_EQ(code, zIDOK);
    // Dark Green was not put in the table by the fixture; the dialog enters it on the way to OK.
    // The index can therefore be looked up only now, after the dialog has closed.
    qTraceStyle expected = lineTrace(custom, red, info.colorTable.find(0, 128, 0));
    expected.traceType = 2;
    expected.symbol = 6;
    expected.fill = 1;
    expected.flags = 0x01 | 0x02 | 0x04;
    // Makes sure the lookup found an added colour. Without it a failed lookup could make the
    // comparison below meaningless.
    ASSERT_GT(expected.fillColor, 0);
    EXPECT_EQ(tavWrittenTape(s), tavWrittenTape(expected));
}

TEST_F(AttributeDialog, AutoColoursStoreTheirFixedIndexes) {
    struct Case {
        int kind;  // 0 Line, 2 Bar
        // The value -2 is a mark for the colour the kind does not show: the fill of a line trace,
        // the symbol of a bar trace. It is replaced below by the colour the trace started with and
        // is never expected in a record.
        int16_t lineColor, symbolColor, fillColor;
    } cases[] = {{0, 0, 1, int16_t(-2)}, {2, 0, int16_t(-2), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        qTraceStyle s = lineTrace(custom, red, custom);
        s.traceType = uint8_t(c.kind);
        int all = 0;
        qGraphTraceDlg dlg(nullptr, s, 1, info, all, false);
        dialogtest::runWith(dlg, [&] {
            pick(comboOf(dlg.widget(), qGraphTraceDlg::kLineColor), qCOLOR_AUTO);
            // One list serves both modes, so this sets the symbol colour of the Line trace and the
            // fill colour of the Bar trace. Auto means index 1 for either, but index 0 for the
            // line colour above.
            pick(comboOf(dlg.widget(), qGraphTraceDlg::kColor), qCOLOR_AUTO);
            click(dlg.widget(), zIDOK);
        });
        qTraceStyle expected = lineTrace(c.lineColor, c.symbolColor, c.fillColor);
        expected.traceType = uint8_t(c.kind);
        // What the group did not show keeps its colour: a custom fill
        // colour of a Line trace, the red symbols of a Bar trace.
        if (c.fillColor < 0) expected.fillColor = int16_t(custom);
        if (c.symbolColor < 0) expected.symbolColor = int16_t(red);
        EXPECT_EQ(tavWrittenTape(s), tavWrittenTape(expected));
    }
}

TEST_F(AttributeDialog, ACustomColourIsAddedAndAFullTableKeepsTheOldIndex) {
    // The order matters: a table once filled stays full for the rest of the test, so the pass with
    // room has to come first.
    for (bool full : {false, true}) {
        SCOPED_TRACE(full);
        // Message boxes are collected over the whole test. Clearing them makes the counts below
        // hold for this pass alone.
        ui.clearRequests();
        if (full) fillTables();
        const int count = info.colorTable.count;
        // The second pass needs a colour of its own. The first one's (1, 2, 3) is in the table by
        // then and would be found without any room.
        const QColor chosen = full ? QColor(4, 5, 6) : QColor(1, 2, 3);
        qTraceStyle s = lineTrace(custom, red, custom);
        int all = 0;
        qGraphTraceDlg dlg(nullptr, s, 2, info, all, false);
        dialogtest::runWith(dlg, [&] {
            chooseCustomColour(dlg.widget(), qGraphTraceDlg::kLineCustom, chosen);
            EXPECT_EQ(comboOf(dlg.widget(), qGraphTraceDlg::kLineColor)->currentIndex(), qCOLOR_CUSTOM);
            click(dlg.widget(), zIDOK);
        });
        if (!full) {
            ASSERT_EQ(info.colorTable.count, count + 1);
            // The table had entries 0 to count - 1, so the old count is the index of the colour
            // added at its end.
            EXPECT_EQ(s.lineColor, count);
            const qColorEntry& e = info.colorTable.entry(count);
            EXPECT_EQ((std::vector<int>{e.red, e.green, e.blue}), (std::vector<int>{1, 2, 3}));
            EXPECT_TRUE(boxes().empty());
        } else {
            EXPECT_EQ(info.colorTable.count, count);
            // With no room the record keeps the colour it had, and the user is told once, under
            // the dialog's own caption.
            EXPECT_EQ(s.lineColor, custom);
            ASSERT_EQ(boxes().size(), 1u);
            EXPECT_EQ(boxes()[0].first, "Trace[2] Attributes");
            EXPECT_EQ(boxes()[0].second, "Too many colors in document");
        }
    }
}

// ------------------------------------------------------------- Titles

qGraphTitles someTitles() {
    qGraphTitles t;
    t.flags = 0x01 | 0x02 | 0x10 | 0x80;  // bit 7 is not the dialog's
    t.left = "Volts";
    t.bottom = "Time";
    return t;
}

TEST_F(AttributeDialog, ATitlesBoxFollowsItsTextAndOKWritesTheRecords) {
    qGraphTitles titles = someTitles();
    qGraphStyle style;
    style.init();
    style.titleFont.color = int16_t(custom);  // a colour no box entry names
    const Bytes styleBefore = tavWrittenTape(style);
    int all = 3;
    qGraphTitlesDlg dlg(nullptr, titles, style, info, all, false);
    ASSERT_TRUE(dlg.built());
    const int code = dialogtest::runWith(dlg, [&] {
        QWidget* d = dlg.widget();
        auto* left = qobject_cast<QCheckBox*>(dialogtest::control(d, qGraphTitlesDlg::kLeft));
        // The text box of a title has the id that follows its check box.
        typeInto(d, qGraphTitlesDlg::kLeft + 1, "");
        EXPECT_FALSE(left->isChecked());
        // A single character typed into the emptied box has to turn the check box on again.
        QTest::keyClicks(qobject_cast<QLineEdit*>(dialogtest::control(d, qGraphTitlesDlg::kLeft + 1)), "A");
        EXPECT_TRUE(left->isChecked());
        // The top title starts empty and unchecked, so this is the case where typing alone
        // switches a title on. The backslash code is plain text to the dialog and is stored as
        // typed.
        typeInto(d, qGraphTitlesDlg::kTop + 1, "Sine\\sp2");
        EXPECT_TRUE(qobject_cast<QCheckBox*>(dialogtest::control(d, qGraphTitlesDlg::kTop))->isChecked());
        typeInto(d, qGraphTitlesDlg::kBottom + 1, "");
        click(d, qGraphTitlesDlg::kRightUpright);
        dlg.widget()->grab().save(QString(TAV_TEST_TMP) + "/titles_dialog.png");
        click(d, zIDOK);
    });
    ASSERT_EQ(code, zIDOK);
    EXPECT_EQ(all, 0);
    qGraphTitles expected = someTitles();
    expected.left = "A";
    expected.bottom = "";
    expected.top = "Sine\\sp2";
    // The flags go from 0x93 to 0xB9: 0x02 leaves with the emptied bottom title, 0x08 comes with
    // the new top title and 0x20 with the click on the right title's upright box. The left title
    // went off and on again, and 0x10 and 0x80 stay.
    expected.flags = 0x01 | 0x08 | 0x10 | 0x20 | 0x80;
    EXPECT_EQ(tavWrittenTape(titles), tavWrittenTape(expected));
    // The font untouched, its custom colour included.
    EXPECT_EQ(tavWrittenTape(style), styleBefore);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(AttributeDialog, ANewTitleFontIsAddedAndFullTablesKeepTheOldIndexes) {
    // The second time another face and colour: the first ones are in the
    // tables by then.
    for (bool full : {false, true}) {
        SCOPED_TRACE(full);
        ui.clearRequests();
        if (full) fillTables();
        // Taken after the tables are filled but before the dialog opens, so each is also the index
        // the next new entry would get.
        const int fonts = info.fontTable.count, colours = info.colorTable.count;
        qGraphTitles titles = someTitles();
        qGraphStyle style;
        style.init();
        // A font and a colour that differ from the defaults, so that "kept" in the full case can
        // be told from "reset".
        style.titleFont.font = 1;
        style.titleFont.color = int16_t(red);
        int all = 0;
        qGraphTitlesDlg dlg(nullptr, titles, style, info, all, false);
        dialogtest::runWith(dlg, [&] {
            // A face the document has not used yet, in Dark Blue or Dark Cyan.
            chooseFont(dlg.widget(), qGraphTitlesDlg::kFont, full ? kOtherFace : kNewFace, full ? 7 : 4);
            click(dlg.widget(), zIDOK);
        });
        qGraphStyle expected;
        // Starting from the defaults and changing just the font and colour index also checks that
        // the Font dialog leaves the style's other fields alone.
        expected.init();
        if (!full) {
            ASSERT_EQ(info.fontTable.count, fonts + 1);
            EXPECT_EQ(info.fontTable.item(fonts).name, kNewFace);
            expected.titleFont.font = int16_t(fonts);
            expected.titleFont.color = int16_t(info.colorTable.find(0, 0, 128));
            EXPECT_EQ(expected.titleFont.color, colours);  // added
            EXPECT_TRUE(boxes().empty());
        } else {
            EXPECT_EQ(info.fontTable.count, fonts);
            expected.titleFont.font = 1;
            expected.titleFont.color = int16_t(red);
            // Each full table gives a message of its own, the fonts first. A refused font does not
            // keep the colour from being tried.
            const std::vector<std::pair<std::string, std::string>> messages = {
                {"Titles", "Too many fonts in document"}, {"Titles", "Too many colors in document"}};
            EXPECT_EQ(boxes(), messages);
        }
        EXPECT_EQ(tavWrittenTape(style), tavWrittenTape(expected));
        // Choosing a font changes the style record only; the titles are stored as they were.
        EXPECT_EQ(tavWrittenTape(titles), tavWrittenTape(someTitles()));
    }
}

// A face that was not installed has no place in the font list: OK keeps
// the record's font instead of entering a face without a name.
TEST_F(AttributeDialog, AFontNotInstalledIsKept) {
    // The -1 stands for a face that has no place in the font list. The count is read after this
    // call, so it already includes the face.
    const int missing = info.fontTable.findOrAdd("Not Installed Anywhere", -1);
    ASSERT_GE(missing, 0);
    const int fonts = info.fontTable.count;
    qGraphTitles titles = someTitles();
    qGraphStyle style;
    style.init();
    style.titleFont.font = int16_t(missing);
    // The font button is never pressed here: a plain OK is enough to show that the font is not
    // written back from what the dialog could find.
    const Bytes before = tavWrittenTape(style);
    int all = 0;
    qGraphTitlesDlg dlg(nullptr, titles, style, info, all, false);
    EXPECT_EQ(dialogtest::runWith(dlg, [&] { click(dlg.widget(), zIDOK); }), zIDOK);
    EXPECT_EQ(tavWrittenTape(style), before);
    EXPECT_EQ(info.fontTable.count, fonts);
    EXPECT_TRUE(boxes().empty());
}

// ------------------------------------------------------------- Legend

qGraphLegend someLegend(int custom) {
    // The offset 1.2345 has more decimals than its box shows, and the three colours are all the
    // custom one, so a value read back from the controls or reset to a default would show in the
    // bytes.
    qGraphLegend g;
    g.init();
    g.flags = 0x01 | 0x02 | 0x10;  // bit 4 is not the dialog's
    g.vertical = 2;
    g.horizontal = 0;
    g.xOffset = 1.2345f;
    g.yOffset = -1.5f;
    g.border = 1;
    g.borderColor = int16_t(custom);
    g.backColor = int16_t(custom);
    g.font.color = int16_t(custom);
    return g;
}

TEST_F(AttributeDialog, LegendOffsetsAsShownAreKeptAndTypedOnesWritten) {
    qGraphLegend legend = someLegend(custom);
    int all = 0;
    qGraphLegendDlg dlg(nullptr, legend, info, all, false);
    ASSERT_TRUE(dlg.built());
    const int code = dialogtest::runWith(dlg, [&] {
        QWidget* d = dlg.widget();
        auto* x = qobject_cast<QLineEdit*>(dialogtest::control(d, qGraphLegendDlg::kXOffset));
        auto* y = qobject_cast<QLineEdit*>(dialogtest::control(d, qGraphLegendDlg::kYOffset));
        // The box shows 1.24 for 1.2345. Reading that text back would change the record, so OK has
        // to keep the old number when the text was not edited, as the last line of this test
        // checks.
        EXPECT_EQ(x->text().toStdString(), "1.24");
        EXPECT_EQ(y->text().toStdString(), "-1.50");
        EXPECT_TRUE(qobject_cast<QRadioButton*>(dialogtest::control(d, qGraphLegendDlg::kBottom))->isChecked());
        EXPECT_TRUE(qobject_cast<QRadioButton*>(dialogtest::control(d, qGraphLegendDlg::kLeft))->isChecked());
        EXPECT_TRUE(qobject_cast<QRadioButton*>(dialogtest::control(d, qGraphLegendDlg::kVertical))->isChecked());
        // The picture takes a sign, two digits, a point and two decimals.
        typeInto(d, qGraphLegendDlg::kYOffset, "-12.255x");
        // The third decimal and the letter are refused as they are typed; nothing is rounded. The
        // value -12.25 is exact as a float, so the records can be compared byte for byte.
        EXPECT_EQ(y->text().toStdString(), "-12.25");
        dlg.widget()->grab().save(QString(TAV_TEST_TMP) + "/legend_dialog.png");
        click(d, zIDOK);
    });
    ASSERT_EQ(code, zIDOK);
    qGraphLegend expected = someLegend(custom);
    expected.yOffset = -12.25f;
    EXPECT_EQ(tavWrittenTape(legend), tavWrittenTape(expected));
    EXPECT_EQ(legend.xOffset, 1.2345f);
}

TEST_F(AttributeDialog, APositionRadioResetsBothOffsets) {
    qGraphLegend legend = someLegend(custom);
    int all = 0;
    qGraphLegendDlg dlg(nullptr, legend, info, all, false);
    dialogtest::runWith(dlg, [&] {
        QWidget* d = dlg.widget();
        click(d, qGraphLegendDlg::kMiddle);
        // A click in the vertical row clears both offsets, the horizontal one included.
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialogtest::control(d, qGraphLegendDlg::kXOffset))->text().toStdString(), "0.00");
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialogtest::control(d, qGraphLegendDlg::kYOffset))->text().toStdString(), "0.00");
        // The two rows exclude within themselves only.
        EXPECT_TRUE(qobject_cast<QRadioButton*>(dialogtest::control(d, qGraphLegendDlg::kLeft))->isChecked());
        click(d, qGraphLegendDlg::kRight);
        EXPECT_TRUE(qobject_cast<QRadioButton*>(dialogtest::control(d, qGraphLegendDlg::kMiddle))->isChecked());
        click(d, zIDOK);
    });
    qGraphLegend expected = someLegend(custom);
    // Each row counts its buttons from 0: Top, Middle and Bottom for vertical, where the legend
    // began at 2, and Left, Center and Right for horizontal, where it began at 0.
    expected.vertical = 1;
    expected.horizontal = 2;
    expected.xOffset = 0;
    expected.yOffset = 0;
    EXPECT_EQ(tavWrittenTape(legend), tavWrittenTape(expected));
}

TEST_F(AttributeDialog, LegendSwitchesBorderAndAutoColours) {
    qGraphLegend legend = someLegend(custom);
    int all = 0;
    qGraphLegendDlg dlg(nullptr, legend, info, all, false);
    dialogtest::runWith(dlg, [&] {
        QWidget* d = dlg.widget();
        click(d, qGraphLegendDlg::kShow);
        click(d, qGraphLegendDlg::kHorizontal);
        click(d, qGraphLegendDlg::kInside);
        click(d, qGraphLegendDlg::kShadow);
        pick(comboOf(d, qGraphLegendDlg::kBorder), 3);
        pick(comboOf(d, qGraphLegendDlg::kBorderColor), qCOLOR_AUTO);
        pick(comboOf(d, qGraphLegendDlg::kBackground), qCOLOR_AUTO);
        // With a null face the Font dialog changes the colour alone, so the legend's face index
        // has to stay.
        chooseFont(d, qGraphLegendDlg::kFont, nullptr, qCOLOR_AUTO);
        click(d, zIDOK);
    });
    qGraphLegend expected = someLegend(custom);
    // Between them the four clicks turn over the low four bits, so 0x13 becomes 0x1C. Bit 0x10 has
    // no control and stays.
    expected.flags = 0x04 | 0x08 | 0x10;
    expected.border = 3;
    // Auto is black, index 0, for the border and the text but white, index 1, for the background.
    // All three started as the custom colour, so each has to be written.
    expected.borderColor = 0;
    expected.backColor = 1;
    expected.font.color = 0;
    EXPECT_EQ(tavWrittenTape(legend), tavWrittenTape(expected));
}

// ------------------------------------------------- Cancel and the All buttons

// Changes something in each dialog, then closes it with the button.
struct Opened {
    const char* name;
    // Gives back the dialog's exit code. The record lives inside the call, so its bytes from
    // before and after the modal loop are handed out through the last two arguments, and the All
    // state through all.
    std::function<int(AttributeDialog&, int button, int& all, Bytes& before, Bytes& after)> run;
};

std::vector<Opened> openedDialogs() {
    // The entries below capture this helper by value, because they are called after this function
    // has returned.
    auto closeWith = [](QWidget* d, int button) {
        if (button == zIDCANCEL) click(d, zIDCANCEL);
        else click(d, button);
    };
    return {
        {"Trace",
         [closeWith](AttributeDialog& t, int button, int& all, Bytes& before, Bytes& after) {
             qTraceStyle s = lineTrace(t.custom, t.red, 1);
             before = tavWrittenTape(s);
             qGraphTraceDlg dlg(nullptr, s, 1, t.info, all, false);
             const int code = dialogtest::runWith(dlg, [&] {
                 // The trace starts as a line, so choosing Bar is a real change and OK must alter
                 // the bytes.
                 pick(comboOf(dlg.widget(), qGraphTraceDlg::kType), 2);
                 closeWith(dlg.widget(), button);
             });
             after = tavWrittenTape(s);
             return code;
         }},
        {"Titles",
         [closeWith](AttributeDialog& t, int button, int& all, Bytes& before, Bytes& after) {
             qGraphTitles titles = someTitles();
             qGraphStyle style;
             style.init();
             // Only the titles are compared here; the dialog also gets a style, but this edit does
             // not touch it.
             before = tavWrittenTape(titles);
             qGraphTitlesDlg dlg(nullptr, titles, style, t.info, all, false);
             const int code = dialogtest::runWith(dlg, [&] {
                 // The right title is empty in someTitles, so this adds a text and turns its box
                 // on.
                 typeInto(dlg.widget(), qGraphTitlesDlg::kRight + 1, "R");
                 closeWith(dlg.widget(), button);
             });
             after = tavWrittenTape(titles);
             return code;
         }},
        {"Legend",
         [closeWith](AttributeDialog& t, int button, int& all, Bytes& before, Bytes& after) {
             qGraphLegend legend = someLegend(t.custom);
             before = tavWrittenTape(legend);
             qGraphLegendDlg dlg(nullptr, legend, t.info, all, false);
             const int code = dialogtest::runWith(dlg, [&] {
                 // The legend starts at the left, so this moves it and, as with any position
                 // button, clears its offsets.
                 click(dlg.widget(), qGraphLegendDlg::kCenter);
                 closeWith(dlg.widget(), button);
             });
             after = tavWrittenTape(legend);
             return code;
         }},
    };
}

TEST_F(AttributeDialog, CancelWritesNothingAndEveryCloseSetsTheAllState) {
    struct Case {
        // The All buttons end the dialog with the same codes as OK and Cancel. Only the All state
        // tells them apart: 1 for accept, -1 for cancel and 0 for the plain buttons.
        int button, code, all;
        bool written;
    } cases[] = {{zIDOK, zIDOK, 0, true},
                 {zIDCANCEL, zIDCANCEL, 0, false},
                 {kAllAccept, zIDOK, 1, true},
                 {kAllCancel, zIDCANCEL, -1, false}};
    for (const Opened& o : openedDialogs())
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(o.name) + " " + std::to_string(c.button));
            // No close leaves a 5, so a button that failed to set the state would be noticed, also
            // where 0 is expected.
            int all = 5;
            Bytes before, after;
            EXPECT_EQ(o.run(*this, c.button, all, before, after), c.code);
            EXPECT_EQ(all, c.all);
            // Checks both directions: an accepting button has to write the change, a cancelling
            // one must leave the bytes alone.
            EXPECT_EQ(after != before, c.written);
        }
    EXPECT_TRUE(boxes().empty());
}

// The Graph dialog's Trace, Titles and Legend buttons: the sub-dialog edits
// the working copy (the current row's style for Trace); All beside OK
// closes the Graph dialog as OK, beside Cancel as Cancel.
TEST_F(AttributeDialog, AllButtonsCloseTheGraphDialogToo) {
    struct Case {
        // Here code is the exit code of the Graph dialog, not of the one opened from it. A 0 means
        // that the Graph dialog stays open and the test has to close it.
        int opener, button, code;
    } cases[] = {{qGraphEditDlg::kTrace, kAllAccept, zIDOK},   {qGraphEditDlg::kTrace, kAllCancel, zIDCANCEL},
                 {qGraphEditDlg::kTitles, kAllAccept, zIDOK},  {qGraphEditDlg::kTitles, kAllCancel, zIDCANCEL},
                 {qGraphEditDlg::kLegend, kAllAccept, zIDOK},  {qGraphEditDlg::kLegend, kAllCancel, zIDCANCEL},
                 {qGraphEditDlg::kTrace, zIDOK, 0},            {qGraphEditDlg::kLegend, zIDCANCEL, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.opener) + " " + std::to_string(c.button));
        qGraph g(&info, 1);
        const Bytes original = tavWrittenTape(g.traceStyles[2]);
        const Bytes titles = tavWrittenTape(g.titles), legend = tavWrittenTape(g.legend);
        qGraphEditDlg dlg(nullptr, &g, nullptr, false, false);
        std::string caption;
        const int code = dialogtest::runWith(dlg, [&] {
            // Rows count from 0, so row 2 selects traceStyles[2], which the caption calls
            // Trace[3].
            dlg.table()->setCurrentCell(2, 3);
            // The timer waits before the button is clicked and fires in the inner dialog's modal
            // loop. The captured locals are still alive then, as the click returns only after that
            // dialog has closed.
            QTimer::singleShot(0, [&] {
                QWidget* sub = QApplication::activeModalWidget();
                ASSERT_NE(sub, nullptr);
                // If the button opened nothing, the active modal widget would still be the Graph
                // dialog, and the edits below would go to the wrong window.
                ASSERT_NE(sub, dlg.widget());
                caption = sub->windowTitle().toStdString();
                if (c.opener == qGraphEditDlg::kTrace) pick(comboOf(sub, qGraphTraceDlg::kType), 2);
                else if (c.opener == qGraphEditDlg::kTitles) typeInto(sub, qGraphTitlesDlg::kTop + 1, "T");
                else click(sub, qGraphLegendDlg::kInside);
                click(sub, c.button);
            });
            click(dlg.widget(), c.opener);
            // A plain close leaves the Graph dialog open with its table
            // focused.
            if (dlg.isRunning()) {
                // An All button has already ended the dialog by this point, so only the plain
                // closes may get here.
                EXPECT_EQ(c.code, 0);
                QWidget* table = dlg.table()->widget();
                QWidget* focus = dlg.widget()->focusWidget();  // the window's, active or not
                EXPECT_TRUE(focus == table || table->isAncestorOf(focus));
                // Without this click the Graph dialog's modal loop would never end for the plain
                // closes.
                click(dlg.widget(), zIDOK);
            }
        });
        const char* captions[] = {"Trace[3] Attributes", "Titles", "Legend"};
        EXPECT_EQ(caption, captions[c.opener == qGraphEditDlg::kTrace ? 0 : c.opener == qGraphEditDlg::kTitles ? 1 : 2]);
        // This is about the button in the inner dialog. In the last case the Graph dialog itself
        // closes with OK, yet nothing may have changed, because the legend's own dialog was
        // cancelled.
        const bool accepted = c.button == kAllAccept || c.button == zIDOK;
        // Where code is 0 the Graph dialog was closed by the test's own OK.
        EXPECT_EQ(code, c.code ? c.code : zIDOK);
        EXPECT_EQ(dlg.allState(), c.button == kAllAccept ? 1 : c.button == kAllCancel ? -1 : 0);
        qGraph* copy = dlg.workingCopy();
        // All three records are compared, though each case edits one: the one that was opened has
        // to differ after an accepting button, and none may after a cancelling one.
        const bool changed = tavWrittenTape(copy->traceStyles[2]) != original || tavWrittenTape(copy->titles) != titles ||
                             tavWrittenTape(copy->legend) != legend;
        EXPECT_EQ(changed, accepted);
        if (accepted && c.opener == qGraphEditDlg::kTrace) {
            // Checks that the edit landed in the selected row's style and not just somewhere in
            // the copy.
            EXPECT_EQ(copy->traceStyles[2].traceType, 2);
        }
        // The edited graph itself is untouched.
        EXPECT_EQ(tavWrittenTape(g.traceStyles[2]), original);
        EXPECT_EQ(tavWrittenTape(g.titles), titles);
        EXPECT_EQ(tavWrittenTape(g.legend), legend);
    }
}

}  // namespace

}  // namespace graph_attribute_dialog_test
