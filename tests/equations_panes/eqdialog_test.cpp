// The equation dialog and its pane on real widgets offscreen: each test
// runs the modal dialog and scripts it from a timer while the loop runs -
// keys into the pane, clicks on the buttons and boxes - then checks the
// writer's text bytes and kinds, the caret, the controls and what the
// equation service wrote back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "equations/display/qeqeditor.h"
#include "equations/panes/qeqdialog.h"
#include "equations/panes/qeqpane.h"
#include "equations/panes/qeqpanes.h"
#include "equations/qeqcharkind.h"
#include "equations/qeqeditorenv.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqtemplatecode.h"
#include "equations/qequationrecord.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zbitmapbutton.h"
#include "platform/qt/zcaret.h"
#include "platform/qt/zcombobox.h"
#include "platform/qt/zformdialog.h"
#include "platform/qt/zpane.h"
#include "platform/qt/ztabctrl.h"
#include "platform/qt/zstatusline.h"
#include "platform/qt/ztristatebox.h"
#include "platform/qui.h"
#include "tests/common/settle.h"
#include "tests/common/tavtest.h"
#include "tests/equations_display/eqdisplay_helpers.h"
#include "tests/equations_panes/eqdialog_fixture.h"
#include "ui/qbitmapbutton.h"
#include "ui/qhelpfile.h"

// Qt after the document model: its qRgb function would hide the model's
// colour record.
#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

// Records what the help file is asked for.
class HelpLog : public qHelpService {
public:
    std::vector<int> topics;
    int help(const std::string&, qHelpCommand command, int id, const std::string&) override {
        if (command == qHelpCommand::Context) topics.push_back(id);
        return 1;
    }
};

class EqDialogTest : public eqdlgtest::EqDialogFixture {
protected:
    HelpLog help;
    qHelpServiceScope helpScope{help};

    static QWidget* keysOf(qEqDialog& d) { return d.pane()->widget(); }
    static QWidget* surfaceOf(qEqDialog& d) { return zPaneSurface(d.pane()); }
    static void key(qEqDialog& d, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(keysOf(d), k, m); }
    static void typeText(qEqDialog& d, const char* text) {
        for (const char* c = text; *c; ++c) QTest::keyClick(keysOf(d), *c);
    }
    static void clickButton(qEqDialog& d, int id) { QTest::mouseClick(d.button(id)->widget(), Qt::LeftButton); }
    static std::vector<int> kinds(qEqWriter& w) {
        std::vector<int> k;
        for (int p = 0; p < w.textLength(); ++p) k.push_back(w.kindAt(p));
        return k;
    }
};

// ---------------------------------------------------------------- layout and tabs

TEST_F(EqDialogTest, OpensOnTheTemplatesTabWithOnlyItsGroupShown) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        EXPECT_EQ(d.text(), "Tavoret Equation Editor");
        EXPECT_EQ(d.resourceNumber(), 4191);
        EXPECT_EQ(d.currentTab(), 2);
        EXPECT_EQ(d.tabControl()->tabCount(), 7);
        EXPECT_EQ(d.tabControl()->selectedKey(), 2);
        EXPECT_EQ(d.statusLine()->itemText(1), "Templates:  Select a template to insert at the current position");
        EXPECT_TRUE(d.editBox(qEqDialog::kRowsBox)->isVisible());
        EXPECT_EQ(d.editBox(qEqDialog::kRowsBox)->getText(), "3");
        EXPECT_EQ(d.editBox(qEqDialog::kColumnsBox)->getText(), "3");
        EXPECT_FALSE(d.comboBox(qEqDialog::kSizeBox)->isVisible());
        EXPECT_FALSE(d.checkBox(qEqDialog::kShowSpaces)->isVisible());
        EXPECT_FALSE(d.editBox(qEqDialog::kLineSpacingBox)->isVisible());
        // No array at the caret: the "X" shows, Change size does not.
        EXPECT_FALSE(d.button(qEqDialog::kChangeSize)->isVisible());
        EXPECT_TRUE(d.pane()->hasFocus());
        // The writer edits through this dialog on the pane's display.
        EXPECT_EQ(w->dialog, static_cast<qEqDlg*>(&d));
        EXPECT_EQ(w->measureDisplay, &d.pane()->windowDisplay());
        // The caret at the start of the first row.
        ASSERT_NE(w->tree, nullptr);
        EXPECT_EQ(w->caret, w->tree->root->firstChild->position + 1);
        // Tool tips.
        EXPECT_EQ(d.toolTips()->text(qEqDialog::kScaleUp), "Scale up");
        EXPECT_EQ(d.toolTips()->text(qEqDialog::kRowsDown), "Rows");
        EXPECT_EQ(d.toolTips()->text(qEqDialog::kColumnsUp), "Columns");
    });
    // The dialog is gone and the writer no longer refers to it.
    EXPECT_EQ(w->dialog, nullptr);
    EXPECT_EQ(qEqDialog::running(), nullptr);
}

TEST_F(EqDialogTest, AltLowerCaseLettersSelectTabsAndAltCapitalsDoNothing) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        struct Case {
            char letter;
            int tab;
            const char* status;
        };
        const Case cases[] = {
            {'f', 1, "Format:  Set input mode, base font size, current font, current font size, font attributes, and rows alignment"},
            {'p', 3, "Spaces:  Select a space to insert at the current position"},
            {'h', 4, "Hats:  Select a hat to insert above the character on left"},
            {'s', 5, "Symbols:  Select a symbol to insert at the current position"},
            {'g', 6, "Greek:  Select a Greek letter to insert at the current position"},
            {'o', 7, "Options:  Set various options"},
            {'t', 2, "Templates:  Select a template to insert at the current position"},
        };
        const std::string before = chars(*w);
        const QSize size = d.widget()->size();
        for (const Case& c : cases) {
            QTest::keyClick(keysOf(d), c.letter, Qt::AltModifier);
            tavSettle();
            // Every page fits: the dialog keeps its size and OK and Cancel
            // stay inside it.
            EXPECT_EQ(d.widget()->size(), size) << c.letter;
            for (int id : {int(zIDOK), int(zIDCANCEL)})
                EXPECT_LE(d.controlWidget(id)->geometry().right(), d.widget()->width()) << c.letter;
            EXPECT_EQ(d.currentTab(), c.tab) << c.letter;
            EXPECT_EQ(d.tabControl()->selectedKey(), c.tab);
            EXPECT_EQ(d.statusLine()->itemText(1), c.status);
            EXPECT_TRUE(d.pane()->hasFocus());
            // Exactly the group of the tab is on the page.
            EXPECT_EQ(d.comboBox(qEqDialog::kSizeBox)->isVisible(), c.tab == 1);
            EXPECT_EQ(d.editBox(qEqDialog::kRowsBox)->isVisible(), c.tab == 2);
            EXPECT_EQ(d.checkBox(qEqDialog::kShowSpaces)->isVisible(), c.tab == 3);
            EXPECT_EQ(d.pushButton(qEqDialog::kRemoveHat)->isVisible(), c.tab == 4);
            EXPECT_EQ(d.editBox(qEqDialog::kNameLengthBox)->isVisible(), c.tab == 7);
        }
        // Alt+F: a capital is no tab key, and types nothing.
        QTest::keyClick(keysOf(d), 'F', Qt::AltModifier);
        EXPECT_EQ(d.currentTab(), 2);
        EXPECT_EQ(chars(*w), before);
    });
}

TEST_F(EqDialogTest, FormatTabShowsMathModeWithMixedItalicAndDisabledFontAndUnderline) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        QTest::keyClick(keysOf(d), 'f', Qt::AltModifier);
        ASSERT_EQ(d.currentTab(), 1);
        EXPECT_EQ(d.modeGroup()->checkedId(), qEqDialog::kModeMath);
        // The Italic box's third state: automatic italic in Math mode.
        EXPECT_EQ(d.triStateBox(qEqDialog::kItalic)->state(), zTriStateBox::kIndeterminate);
        EXPECT_EQ(d.italic(), -1);
        EXPECT_EQ(d.triStateBox(qEqDialog::kBold)->state(), 0);
        EXPECT_FALSE(d.comboBox(qEqDialog::kFontBox)->isEnabled());
        EXPECT_FALSE(d.triStateBox(qEqDialog::kUnderline)->isEnabled());
        EXPECT_TRUE(d.triStateBox(qEqDialog::kBold)->isEnabled());
        EXPECT_EQ(d.comboBox(qEqDialog::kSizeBox)->count(), 11);
        EXPECT_EQ(d.comboBox(qEqDialog::kSizeBox)->itemText(10), "72");
        EXPECT_EQ(d.comboBox(qEqDialog::kBaseSizeBox)->editText(), "12");
        EXPECT_TRUE(d.button(qEqDialog::kGreek)->isEnabled());
        // Text mode: the font box and underline come on, italic is plain,
        // and the Greek keyboard goes off.
        QTest::mouseClick(d.controlWidget(qEqDialog::kModeText), Qt::LeftButton);
        EXPECT_EQ(d.isTextMode(), 1);
        EXPECT_TRUE(d.comboBox(qEqDialog::kFontBox)->isEnabled());
        EXPECT_TRUE(d.triStateBox(qEqDialog::kUnderline)->isEnabled());
        EXPECT_EQ(d.triStateBox(qEqDialog::kItalic)->state(), 0);
        EXPECT_FALSE(d.button(qEqDialog::kGreek)->isEnabled());
        EXPECT_EQ(d.comboBox(qEqDialog::kFontBox)->editText(), doc.info.fontTable.item(0).name);
        QTest::mouseClick(d.controlWidget(qEqDialog::kModeMath), Qt::LeftButton);
        EXPECT_EQ(d.isTextMode(), 0);
        EXPECT_FALSE(d.comboBox(qEqDialog::kFontBox)->isEnabled());
        EXPECT_EQ(d.triStateBox(qEqDialog::kItalic)->state(), zTriStateBox::kIndeterminate);
    });
}

TEST_F(EqDialogTest, OptionsShowTheStoredSettingsWithTheNameLengthLessOne) {
    auto w = writerOn();
    w->maxNameLength = 7;
    w->lineSpacing = 35;
    run(*w, [&](qEqDialog& d) {
        QTest::keyClick(keysOf(d), 'o', Qt::AltModifier);
        EXPECT_EQ(d.editBox(qEqDialog::kNameLengthBox)->getText(), "6");
        EXPECT_EQ(d.editBox(qEqDialog::kLineSpacingBox)->getText(), "35");
        EXPECT_EQ(d.checkBox(qEqDialog::kAutoSpacing)->isChecked(), w->autoSpacing != 0);
        EXPECT_EQ(d.checkBox(qEqDialog::kInheritBaseSize)->isChecked(), w->inheritBaseSize != 0);
        EXPECT_EQ(d.comboBox(qEqDialog::kStandardFontBox)->selection(), w->standardFontFace());
        EXPECT_EQ(d.comboBox(qEqDialog::kGreekFontBox)->selection(), w->greekFontFace());
        EXPECT_EQ(d.maxNameLength(), 6);
    });
}

// ---------------------------------------------------------------- keys and the caret

TEST_F(EqDialogTest, TypedKeysBecomeCharactersOfTheirKinds) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        const int start = w->caret;
        typeText(d, "x+2");
        key(d, Qt::Key_Tab);
        EXPECT_EQ(w->caret, start + 4);
        EXPECT_EQ(std::string(chars(*w), start, 3), "x+2");
        EXPECT_EQ(w->kindAt(start), EQK_VARIABLE);
        EXPECT_EQ(w->kindAt(start + 1), EQK_OPERATOR);
        EXPECT_EQ(w->kindAt(start + 2), EQK_DIGIT);
        // Tab in Math mode: a tab stop.
        EXPECT_EQ(w->kindAt(start + 3), EQK_TAB);
        // The Space key: a Math space of the middle width.
        key(d, Qt::Key_Space);
        EXPECT_EQ(w->kindAt(start + 4), EQK_SPACE);
        EXPECT_EQ(w->charAtPos(start + 4), 2);
        // A comma is the equation fonts' decimal comma.
        typeText(d, ",");
        EXPECT_EQ(w->charAtPos(start + 5), 14);
        // Text mode: Tab types a space.
        QTest::keyClick(keysOf(d), 'f', Qt::AltModifier);
        QTest::mouseClick(d.controlWidget(qEqDialog::kModeText), Qt::LeftButton);
        ASSERT_TRUE(d.pane()->hasFocus());
        typeText(d, "a");
        key(d, Qt::Key_Tab);
        EXPECT_EQ(w->charAtPos(start + 6), 'a');
        EXPECT_EQ(w->kindAt(start + 6), EQK_DIGIT);
        EXPECT_EQ(w->charAtPos(start + 7), ' ');
        EXPECT_EQ(w->kindAt(start + 7), EQK_DIGIT);
        // The text stays a valid equation.
        EXPECT_TRUE(checkEquationText(w->layer(0), w->layer(1), w->textLength()));
    });
}

TEST_F(EqDialogTest, CharacterWithoutA1252ByteBeepsAndTypesNothing) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        const std::string before = chars(*w);
        const int b = beeps();
        QTest::sendKeyEvent(QTest::Click, keysOf(d), Qt::Key_unknown, QString::fromUtf8("\xE4\xB8\x80"), Qt::NoModifier);
        EXPECT_EQ(beeps(), b + 1);
        EXPECT_EQ(chars(*w), before);
        // The euro sign has one: byte 0x80.
        QTest::sendKeyEvent(QTest::Click, keysOf(d), Qt::Key_unknown, QString::fromUtf8("\xE2\x82\xAC"), Qt::NoModifier);
        EXPECT_EQ(w->charAtPos(w->caret - 1), 0x80);
    });
}

TEST_F(EqDialogTest, EnterAndEscapeReachThePaneAndTheDialogStaysOpen) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        key(d, Qt::Key_Return);
        tavSettle();
        EXPECT_TRUE(d.isRunning());
        EXPECT_EQ(qEqDialog::running(), &d);
        key(d, Qt::Key_Escape);
        tavSettle();
        EXPECT_TRUE(d.isRunning());
        EXPECT_TRUE(ui.requests().empty());  // no question either
        EXPECT_TRUE(d.pane()->hasFocus());
    });
}

TEST_F(EqDialogTest, CaretIsTheCrossedBarOfTheZoomOnTheBaselineRow) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        typeText(d, "ab");
        struct Step {
            int button, zoom, width;
            bool upEnabled, downEnabled;
        };
        // The writer opens at zoom 2.
        const Step steps[] = {
            {0, 2, 7, true, true},
            {qEqDialog::kScaleUp, 4, 15, false, true},
            {qEqDialog::kScaleDown, 2, 7, true, true},
            {qEqDialog::kScaleDown, 1, 3, true, false},
        };
        for (const Step& s : steps) {
            if (s.button) clickButton(d, s.button);
            ASSERT_EQ(w->zoom, s.zoom);
            EXPECT_EQ(d.button(qEqDialog::kScaleUp)->isEnabled(), s.upEnabled);
            EXPECT_EQ(d.button(qEqDialog::kScaleDown)->isEnabled(), s.downEnabled);
            const zBitmap* shape = d.pane()->caretBitmap();
            ASSERT_NE(shape, nullptr);
            ASSERT_NE(d.pane()->eqCaret(), nullptr);
            EXPECT_EQ(shape->width(), s.width);
            EXPECT_EQ(d.pane()->eqCaret()->width(), s.width);
            // Where the writer puts the caret: its slot's top, height and
            // baseline.
            int x = 0, top = 0, height = 0, baseline = 0;
            w->caretGeometry(x, top, height, baseline);
            ASSERT_GT(height, 2);
            EXPECT_EQ(shape->height(), height - 2);
            const int row = baseline - top - 1;
            EXPECT_EQ(d.pane()->baselineOffset(), row);
            const zRect r = d.pane()->caretRect();
            EXPECT_EQ(r.left, x - s.width / 2);
            EXPECT_EQ(r.top, top + 1);
            EXPECT_EQ(r.right - r.left, s.width);
            const zColor white = zRGB(255, 255, 255), black = zRGB(0, 0, 0);
            for (int yy = 0; yy < shape->height(); ++yy)
                for (int xx = 0; xx < shape->width(); ++xx)
                    EXPECT_EQ(shape->pixel(xx, yy), (xx == s.width / 2 || yy == row) ? white : black)
                        << "zoom " << s.zoom << " at " << xx << "," << yy;
        }
        // At the limits the buttons are off: a click does nothing.
        EXPECT_EQ(w->zoom, 1);
        QTest::mouseClick(d.button(qEqDialog::kScaleDown)->widget(), Qt::LeftButton);
        EXPECT_EQ(w->zoom, 1);
    });
}

// ---------------------------------------------------------------- counters and boxes

TEST_F(EqDialogTest, OffsetCountersStepByOneAndStopAtNinetyNine) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        zStaticText* h = d.counter(qEqDialog::kHorizontalCounter);
        zStaticText* v = d.counter(qEqDialog::kVerticalCounter);
        EXPECT_EQ(h->getText(), "0");
        EXPECT_EQ(v->getText(), "0");
        const int mark = w->tree->current->position;
        // Each step: the counter's text and the slot's stored offset
        // (quarter pixels at zoom 1: counter x 4 / zoom).
        auto check = [&](zStaticText* c, const char* text, int line) {
            EXPECT_EQ(c->getText(), text) << "line " << line;
            const int value = qEqDialog::leadingInt(text);
            EXPECT_EQ((c == h ? w->offsetX : w->offsetY).valueAt(mark), value * 4 / w->zoom) << "line " << line;
        };
        key(d, Qt::Key_Right, Qt::ControlModifier);
        check(h, "+1", __LINE__);
        key(d, Qt::Key_Left, Qt::ControlModifier);
        check(h, "0", __LINE__);
        key(d, Qt::Key_Left, Qt::ControlModifier);
        check(h, "-1", __LINE__);
        key(d, Qt::Key_Right, Qt::ControlModifier);
        check(h, "0", __LINE__);
        clickButton(d, qEqDialog::kShiftRight);
        clickButton(d, qEqDialog::kShiftRight);
        check(h, "+2", __LINE__);
        clickButton(d, qEqDialog::kShiftLeft);
        check(h, "+1", __LINE__);
        for (int i = 0; i < 98; ++i) key(d, Qt::Key_Right, Qt::ControlModifier);
        check(h, "+99", __LINE__);
        key(d, Qt::Key_Right, Qt::ControlModifier);
        clickButton(d, qEqDialog::kShiftRight);
        check(h, "+99", __LINE__);
        for (int i = 0; i < 198; ++i) key(d, Qt::Key_Left, Qt::ControlModifier);
        check(h, "-99", __LINE__);
        key(d, Qt::Key_Left, Qt::ControlModifier);
        clickButton(d, qEqDialog::kShiftLeft);
        check(h, "-99", __LINE__);
        key(d, Qt::Key_Up, Qt::ControlModifier);
        check(v, "+1", __LINE__);
        clickButton(d, qEqDialog::kShiftUp);
        check(v, "+2", __LINE__);
        clickButton(d, qEqDialog::kShiftDown);
        key(d, Qt::Key_Down, Qt::ControlModifier);
        key(d, Qt::Key_Down, Qt::ControlModifier);
        check(v, "-1", __LINE__);
        EXPECT_EQ(d.horizontalOffset(), -99);
        EXPECT_EQ(d.verticalOffset(), -1);
    });
}

TEST_F(EqDialogTest, RowsAndColumnsBoxesBeepAtNinetyNineAndOne) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        zEditLine* rows = d.editBox(qEqDialog::kRowsBox);
        zEditLine* cols = d.editBox(qEqDialog::kColumnsBox);
        struct Case {
            zEditLine* box;
            const char* from;
            int button;
            const char* to;
            int beeps;
        };
        const Case cases[] = {
            {rows, "3", qEqDialog::kRowsUp, "4", 0},   {rows, "98", qEqDialog::kRowsUp, "99", 0},
            {rows, "99", qEqDialog::kRowsUp, "99", 1}, {rows, "2", qEqDialog::kRowsDown, "1", 0},
            {rows, "1", qEqDialog::kRowsDown, "1", 1}, {cols, "99", qEqDialog::kColumnsUp, "99", 1},
            {cols, "1", qEqDialog::kColumnsDown, "1", 1}, {cols, "7", qEqDialog::kColumnsDown, "6", 0},
        };
        for (const Case& c : cases) {
            c.box->setEditText(c.from);
            const int b = beeps();
            clickButton(d, c.button);
            EXPECT_EQ(c.box->getText(), c.to) << c.from;
            EXPECT_EQ(beeps() - b, c.beeps) << c.from;
            EXPECT_TRUE(d.pane()->hasFocus());
        }
    });
}

TEST_F(EqDialogTest, BaseSizeOutsideFourToSeventyTwoIsRestoredWithABeep) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        QTest::keyClick(keysOf(d), 'f', Qt::AltModifier);
        zComboBoxFull* box = d.comboBox(qEqDialog::kBaseSizeBox);
        ASSERT_TRUE(box->isEnabled() || w->inheritBaseSize);
        box->enable(true);
        struct Case {
            const char* typed;
            bool taken;
        };
        const Case cases[] = {{"3", false}, {"73", false}, {"4", true}, {"72", true}, {"abc", false}};
        for (const Case& c : cases) {
            const int size = w->baseSize;
            box->setFocus();
            box->setEditText(c.typed);
            const int b = beeps();
            d.pane()->setFocus();  // the box loses the focus
            tavSettle();
            if (c.taken) {
                EXPECT_EQ(beeps(), b) << c.typed;
                EXPECT_EQ(box->editText(), c.typed);
                EXPECT_EQ(w->baseSize, qEqDialog::leadingInt(c.typed));
            } else {
                EXPECT_EQ(beeps(), b + 1) << c.typed;
                EXPECT_EQ(box->editText(), std::to_string(size)) << c.typed;
                EXPECT_TRUE(box->hasFocus());
            }
        }
    });
}

TEST_F(EqDialogTest, SizePickAppliesAtOnceAndTypedSizeOnlyWhenNew) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        const int start = w->caret;
        typeText(d, "ab");
        // Shift+Home selects the two letters.
        key(d, Qt::Key_Home, Qt::ShiftModifier);
        ASSERT_EQ(std::min(w->selAnchor, w->selEnd), start);
        ASSERT_EQ(std::max(w->selAnchor, w->selEnd), start + 2);
        QTest::keyClick(keysOf(d), 'f', Qt::AltModifier);
        zComboBoxFull* box = d.comboBox(qEqDialog::kSizeBox);
        EXPECT_EQ(box->editText(), "12");
        EXPECT_EQ(d.lastAppliedSize(), 12);
        // A pick from the list: the text follows and the size applies to
        // the selection at once.
        box->setFocus();
        box->setSelection(6);
        box->notifySelChange();
        tavSettle();
        EXPECT_TRUE(d.pane()->hasFocus());
        EXPECT_EQ(box->editText(), "14");
        EXPECT_EQ(d.lastAppliedSize(), 14);
        EXPECT_EQ(w->sizePercent.valueAt(start), w->pointsToPercent(0, 14));
        EXPECT_EQ(w->sizePercent.valueAt(start + 1), w->pointsToPercent(0, 14));
        // Typed: applied when the box loses the focus, and only when new.
        box->setFocus();
        box->setEditText("20");
        EXPECT_EQ(w->sizePercent.valueAt(start), w->pointsToPercent(0, 14));
        d.pane()->setFocus();
        tavSettle();
        EXPECT_EQ(d.lastAppliedSize(), 20);
        EXPECT_EQ(w->sizePercent.valueAt(start), w->pointsToPercent(0, 20));
        const int steps = w->posRing.current;
        box->setFocus();
        box->setEditText("20");
        d.pane()->setFocus();
        tavSettle();
        EXPECT_EQ(w->posRing.current, steps);  // no step: nothing applied
        // One Undo takes the typed size back, the next the picked one.
        key(d, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(w->sizePercent.valueAt(start), w->pointsToPercent(0, 14));
        key(d, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(w->sizePercent.valueAt(start), 100);
    });
}

// ---------------------------------------------------------------- help and ending

TEST_F(EqDialogTest, F1AndTheHelpButtonShowTopic6000) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        key(d, Qt::Key_F1);
        clickButton(d, qEqDialog::kHelp);
        EXPECT_TRUE(d.pane()->hasFocus());
    });
    EXPECT_EQ(help.topics, (std::vector<int>{6000, 6000}));
}

TEST_F(EqDialogTest, CancelAsksOnlyAfterAChangeAndNoKeepsTheDialogOpen) {
    auto w = writerOn();
    // Unchanged: Cancel closes without a question.
    EXPECT_EQ(run(*w, [&](qEqDialog& d) {
                  QTest::mouseClick(d.controlWidget(zIDCANCEL), Qt::LeftButton);
                  EXPECT_FALSE(d.isRunning());
              }),
              0);
    EXPECT_TRUE(ui.requests().empty());
    // Changed: No stays, Yes ends; asked once each time.
    auto w2 = writerOn();
    ui.answerButton(qIDNO);
    ui.answerButton(qIDYES);
    EXPECT_EQ(run(*w2, [&](qEqDialog& d) {
                  typeText(d, "x");
                  QTest::mouseClick(d.controlWidget(zIDCANCEL), Qt::LeftButton);
                  EXPECT_TRUE(d.isRunning());
                  EXPECT_TRUE(d.pane()->hasFocus());
                  ASSERT_EQ(ui.requests().size(), 1u);
                  // Escape outside the pane is Cancel, with its question.
                  QTest::keyClick(d.editBox(qEqDialog::kRowsBox)->widget(), Qt::Key_Escape);
                  EXPECT_FALSE(d.isRunning());
              }),
              0);
    ASSERT_EQ(ui.requests().size(), 2u);
    for (const qUIRequest& r : ui.requests()) {
        EXPECT_EQ(r.text, "The equation has been modified!\nQuit anyway and discard changes?");
        EXPECT_EQ(r.caption, "Tavoret Equation Editor");
        EXPECT_EQ(r.style & qMB_YESNO, uint32_t(qMB_YESNO));
    }
}

TEST_F(EqDialogTest, ServiceWritesBackOnOkOnlyWhenTheEquationPassesItsCheck) {
    eqInstallDialog();
    struct Reset {
        ~Reset() { qEqEditor::setDialogRunner(nullptr); }
    } reset;
    std::vector<uint8_t> opening;
    {
        auto w = writerOn();
        qTape t;
        writeEquationRecord(t, *w);
        opening.assign(t.buffer(), t.buffer() + t.position());
    }
    auto editWith = [&](const std::function<void(qEqDialog&)>& script, qTape& record, qEqDocExtents& out) {
        QTimer::singleShot(0, [&] {
            qEqDialog* d = qEqDialog::running();
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowActive(d->widget()));
            script(*d);
            if (qEqDialog::running() == d && d->isRunning()) d->endDialog(zIDCANCEL);
        });
        int docSize = 0;
        return doc.service->edit(nullptr, record, &doc.info, out, docSize);
    };
    // OK after typing: the record holds the typed equation.
    qTape record;
    record.writeBytes(opening.data(), int(opening.size()));
    qEqDocExtents out;
    ASSERT_EQ(editWith(
                  [&](qEqDialog& d) {
                      typeText(d, "a+b");
                      QTest::mouseClick(d.controlWidget(zIDOK), Qt::LeftButton);
                  },
                  record, out),
              1);
    EXPECT_TRUE(ui.requests().empty());  // OK never asks
    {
        qEqWriter back(record, doc.service->templates(), &doc.info);
        ASSERT_TRUE(back.isValid());
        EXPECT_NE(chars(back).find("a+b"), std::string::npos);
        EXPECT_GT(out.screenWidth, 0);
    }
    // OK on an equation that fails the check: 0 and the bytes stay.
    qTape second;
    second.writeBytes(opening.data(), int(opening.size()));
    qEqDocExtents out2;
    EXPECT_EQ(editWith(
                  [&](qEqDialog& d) {
                      typeText(d, "c");
                      qEqWriter& w = d.pane()->writer();
                      // A kind no position may have.
                      w.overwriteChar(1, w.caret - 1, char(7));
                      QTest::mouseClick(d.controlWidget(zIDOK), Qt::LeftButton);
                  },
                  second, out2),
              0);
    EXPECT_EQ(std::vector<uint8_t>(second.buffer(), second.buffer() + second.position()), opening);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- editing through the pane

// A fraction inserted at the caret in a step of its own, as a palette
// click does; the caret goes into its numerator.
void insertFraction(qEqDialog& d, qEqWriter& w) {
    w.beginFreshStep();
    w.insertTemplate(EQT_FRACTION, 1, 0, 0, nullptr);
    d.refreshPane();
    w.endEditStep();
}

TEST_F(EqDialogTest, UndoAndRedoByKeysAndButtonsBackToTheOpeningStateEndWithoutAQuestion) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        const std::string opening = chars(*w);
        const std::vector<int> openingKinds = kinds(*w);
        tavSettle();
        EXPECT_FALSE(d.button(qEqDialog::kUndo)->isEnabled());
        EXPECT_FALSE(d.button(qEqDialog::kRedo)->isEnabled());
        typeText(d, "ab");
        key(d, Qt::Key_Space);
        typeText(d, "+c");
        tavSettle();
        const std::string typed = chars(*w);
        EXPECT_NE(typed, opening);
        EXPECT_TRUE(d.button(qEqDialog::kUndo)->isEnabled());
        EXPECT_FALSE(d.button(qEqDialog::kRedo)->isEnabled());
        // Back to the opening state, by keys and buttons in turn.
        int undos = 0;
        while (w->canUndo() && undos < 20) {
            if (undos % 2) clickButton(d, qEqDialog::kUndo);
            else key(d, Qt::Key_Z, Qt::ControlModifier);
            ++undos;
            tavSettle();
            EXPECT_TRUE(d.button(qEqDialog::kRedo)->isEnabled());
        }
        EXPECT_GE(undos, 1);
        EXPECT_EQ(chars(*w), opening);
        EXPECT_EQ(kinds(*w), openingKinds);
        EXPECT_FALSE(d.button(qEqDialog::kUndo)->isEnabled());
        // Forward again to the typed text, then back once more.
        for (int i = 0; i < undos; ++i) {
            if (i % 2) clickButton(d, qEqDialog::kRedo);
            else key(d, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        }
        tavSettle();
        EXPECT_EQ(chars(*w), typed);
        EXPECT_FALSE(d.button(qEqDialog::kRedo)->isEnabled());
        for (int i = 0; i < undos; ++i) key(d, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(chars(*w), opening);
        EXPECT_TRUE(checkEquationText(w->layer(0), w->layer(1), w->textLength()));
        // Nothing changed any more: Cancel ends without its question.
        QTest::mouseClick(d.controlWidget(zIDCANCEL), Qt::LeftButton);
        EXPECT_FALSE(d.isRunning());
    });
    EXPECT_TRUE(ui.requests().empty());
}

TEST_F(EqDialogTest, ShiftUpAndShiftDownBeepAndTheSelectionStaysInItsSlot) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        typeText(d, "a");
        insertFraction(d, *w);
        typeText(d, "bc");
        key(d, Qt::Key_Left, Qt::ShiftModifier);
        const int anchor = w->selAnchor, end = w->selEnd;
        ASSERT_NE(anchor, end);
        const qEqGroup* slot = w->tree->current;
        for (Qt::Key k : {Qt::Key_Up, Qt::Key_Down}) {
            const int b = beeps();
            key(d, k, Qt::ShiftModifier);
            EXPECT_EQ(beeps(), b + 1);
            EXPECT_EQ(w->selAnchor, anchor);
            EXPECT_EQ(w->selEnd, end);
            EXPECT_EQ(w->tree->current, slot);
        }
        // Plain Down goes to the denominator and drops the selection.
        key(d, Qt::Key_Down);
        EXPECT_NE(w->tree->current, slot);
        EXPECT_EQ(w->selAnchor, w->selEnd);
    });
}

TEST_F(EqDialogTest, BackspaceAtTheStartBeepsAndRefreshesNothing) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        const std::string opening = chars(*w);
        const int refreshes = d.pane()->refreshCount();
        const int b = beeps();
        key(d, Qt::Key_Backspace);
        EXPECT_EQ(beeps(), b + 1);
        EXPECT_EQ(d.pane()->refreshCount(), refreshes);
        EXPECT_EQ(chars(*w), opening);
        // After a letter Backspace takes it and refreshes.
        typeText(d, "x");
        const int after = d.pane()->refreshCount();
        key(d, Qt::Key_Backspace);
        EXPECT_EQ(chars(*w), opening);
        EXPECT_EQ(d.pane()->refreshCount(), after + 1);
        EXPECT_EQ(beeps(), b + 1);
    });
}

TEST_F(EqDialogTest, CtrlBWithoutASelectionFlipsOnlyTheBoldBox) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        QTest::keyClick(keysOf(d), 'f', Qt::AltModifier);
        typeText(d, "ab");
        const std::string text = chars(*w);
        const int steps = w->posRing.current;
        std::vector<int> styles;
        for (int p = 0; p < w->textLength(); ++p) styles.push_back(w->style.valueAt(p));
        zTriStateBox* bold = d.triStateBox(qEqDialog::kBold);
        EXPECT_EQ(bold->state(), 0);
        key(d, Qt::Key_B, Qt::ControlModifier);
        EXPECT_EQ(bold->state(), 1);
        key(d, Qt::Key_B, Qt::ControlModifier);
        EXPECT_EQ(bold->state(), 0);
        EXPECT_EQ(chars(*w), text);
        for (int p = 0; p < w->textLength(); ++p) EXPECT_EQ(w->style.valueAt(p), styles[std::size_t(p)]) << p;
        EXPECT_EQ(w->posRing.current, steps);
        // With a selection Ctrl+B makes it bold in a step.
        key(d, Qt::Key_Home, Qt::ShiftModifier);
        key(d, Qt::Key_B, Qt::ControlModifier);
        const int from = std::min(w->selAnchor, w->selEnd);
        EXPECT_TRUE(w->style.valueAt(from) & 4);
        EXPECT_TRUE(w->style.valueAt(from + 1) & 4);
        EXPECT_EQ(bold->state(), 1);
    });
}

TEST_F(EqDialogTest, MouseDragReleasedOverAnotherSlotKeepsTheCaretAndDoubleClicksSelect) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        insertFraction(d, *w);
        typeText(d, "abc");
        key(d, Qt::Key_Down);
        typeText(d, "de");
        tavSettle();
        ASSERT_TRUE(tavWaitOutFirstClickGuard(*d.pane()));
        qEqGroup* denominator = w->tree->current;
        qEqGroup* numerator = denominator->prev;
        ASSERT_NE(numerator, nullptr);
        const zPoint o = d.pane()->origin();
        auto client = [&](int x, int y) { return QPoint(x - o.x, y - o.y); };
        QWidget* s = surfaceOf(d);
        const int midY = (numerator->top + numerator->bottom) / 2;
        // Press at the numerator's left end, move to its right end, release
        // over the denominator.
        QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, client(numerator->left + 1, midY));
        EXPECT_EQ(w->tree->current, numerator);
        const int pressed = w->caret;
        QTest::mouseMove(s, client(numerator->right - 1, midY));
        QMouseEvent move(QEvent::MouseMove, client(numerator->right - 1, midY), s->mapToGlobal(client(numerator->right - 1, midY)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(s, &move);
        const int dragged = w->caret;
        EXPECT_NE(dragged, pressed);
        QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier,
                            client((denominator->left + denominator->right) / 2, (denominator->top + denominator->bottom) / 2));
        EXPECT_EQ(w->tree->current, numerator);
        EXPECT_EQ(w->caret, dragged);
        EXPECT_FALSE(d.pane()->dragging());
        EXPECT_EQ(std::min(w->selAnchor, w->selEnd), std::min(pressed, dragged));
        EXPECT_EQ(std::max(w->selAnchor, w->selEnd), std::max(pressed, dragged));
        // A double click inside the current slot selects the slot ...
        QTest::mouseDClick(s, Qt::LeftButton, Qt::NoModifier, client(numerator->left + 2, midY));
        EXPECT_EQ(w->tree->current, numerator);
        EXPECT_EQ(w->selAnchor, numerator->position + 1);
        EXPECT_EQ(w->selEnd, numerator->position + 4);
        // ... outside it the whole equation.
        const qEqGroup* root = w->tree->root;
        QTest::mouseDClick(s, Qt::LeftButton, Qt::NoModifier, client(root->right + 5, root->bottom + 5));
        EXPECT_EQ(w->selAnchor, 0);
        EXPECT_EQ(w->selEnd, w->textLength());
    });
}

}  // namespace

namespace {

// ---------------------------------------------------------------- the picture

QImage grabSurface(qEqDialog& d) { return zPaneSurface(d.pane())->grab().toImage().convertToFormat(QImage::Format_RGB32); }

QRgb inverted(QRgb c) { return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c)); }

TEST_F(EqDialogTest, GrabAtZoomTwoShowsTheCaretAndTheSelectionInvertedWhereTheyAre) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        // x = a over b, then a two by two array in brackets: p q over an
        // empty cell and st.
        typeText(d, "x=");
        insertFraction(d, *w);
        typeText(d, "a");
        key(d, Qt::Key_Down);
        typeText(d, "b");
        key(d, Qt::Key_Right);
        w->beginFreshStep();
        w->insertTemplate(EQT_FENCE, 17, 0, 0, nullptr);
        const unsigned char params[2] = {2, 2};
        w->insertTemplate(EQT_ARRAY, 3, 4, 2, params);
        d.refreshPane();
        w->endEditStep();
        typeText(d, "p");
        key(d, Qt::Key_Right);
        typeText(d, "q");
        key(d, Qt::Key_Down);
        typeText(d, "st");
        ASSERT_EQ(w->zoom, 2);
        ASSERT_TRUE(checkEquationText(w->layer(0), w->layer(1), w->textLength()));
        tavSettle();
        // The caret in an array: its size in red in the boxes, Change size
        // in the place of the "X".
        EXPECT_EQ(d.arrayAtCursor(), 1);
        EXPECT_EQ(d.editBox(qEqDialog::kRowsBox)->getText(), "2");
        EXPECT_EQ(d.editBox(qEqDialog::kRowsBox)->textColor(), zRGB(255, 0, 0));
        EXPECT_TRUE(d.button(qEqDialog::kChangeSize)->isVisible());
        EXPECT_FALSE(d.controlWidget(qEqDialog::kTimes)->isVisible());
        EXPECT_TRUE(d.controlWidget(qEqDialog::kArrayAtPoint - 2)->property("checked").toBool());
        zCaret* caret = d.pane()->eqCaret();
        ASSERT_NE(caret, nullptr);
        const zBitmap* shape = d.pane()->caretBitmap();
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->width(), 7);

        // The caret: its picture's white pixels inverted at the caret's
        // place in client pixels, nothing else changed.
        caret->destroy();
        const QImage without = grabSurface(d);
        caret->create();  // the blink's on phase
        ASSERT_TRUE(caret->visibleNow());
        const QImage with = grabSurface(d);
        const zRect r = d.pane()->caretRect();
        const zPoint o = d.pane()->origin();
        const int cx = r.left - o.x, cy = r.top - o.y;
        EXPECT_EQ(caret->pos().x, cx);
        EXPECT_EQ(caret->pos().y, cy);
        int changed = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x) {
                const bool inShape = x >= cx && x < cx + shape->width() && y >= cy && y < cy + shape->height() &&
                                     shape->pixel(x - cx, y - cy) == zRGB(255, 255, 255);
                const QRgb expect = inShape ? inverted(without.pixel(x, y)) : without.pixel(x, y);
                if (with.pixel(x, y) != expect && changed++ < 12)
                    ADD_FAILURE() << "at " << x << "," << y << " caret " << cx << "," << cy << " in " << inShape;
            }
        EXPECT_EQ(changed, 0);
        // The bar's column is the caret's x, its crossbar the baseline.
        int x = 0, top = 0, height = 0, baseline = 0;
        w->caretGeometry(x, top, height, baseline);
        EXPECT_EQ(cx + 3, x - o.x);
        EXPECT_EQ(cy + d.pane()->baselineOffset(), baseline - o.y);
        EXPECT_EQ(with.pixel(x - o.x, baseline - o.y), inverted(without.pixel(x - o.x, baseline - o.y)));

        // The selection ("st" of the last cell) inverted exactly over its
        // rectangle; the caret is hidden while it shows.
        key(d, Qt::Key_Home, Qt::ShiftModifier);
        tavSettle();
        ASSERT_NE(w->selAnchor, w->selEnd);
        int32_t sel[4];
        w->selectionRect(sel);
        const QImage selected = grabSurface(d);
        // Kept in docs/screenshots/ when TAV_KEEP_PICTURES names that folder.
        if (const char* keep = std::getenv("TAV_KEEP_PICTURES"))
            d.widget()->grab().toImage().save(QString::fromStdString(std::string(keep) + "/equation_dialog_zoom2.png"));
        key(d, Qt::Key_End);
        tavSettle();
        caret->destroy();
        const QImage plain = grabSurface(d);
        caret->create();
        int wrong = 0, inside = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int xx = 0; xx < plain.width(); ++xx) {
                const int px = xx + o.x, py = y + o.y;
                const bool in = px >= sel[0] && px < sel[2] && py >= sel[1] && py < sel[3];
                inside += in;
                if (selected.pixel(xx, y) != (in ? inverted(plain.pixel(xx, y)) : plain.pixel(xx, y))) ++wrong;
            }
        EXPECT_GT(inside, 0);
        EXPECT_EQ(wrong, 0);
    });
}

}  // namespace

namespace {

// ---------------------------------------------------------------- clipboard between equations

int rowCount(qEqWriter& w) {
    int n = 0;
    for (qEqGroup* g = w.tree->root->firstChild; g; g = g->next) ++n;
    return n;
}

TEST_F(EqDialogTest, CopyInOneEquationAndPasteIntoAnotherFollowsTheRowRules) {
    // Three rows, all selected and copied with the Copy button; then a
    // one-row equation's content copied with Ctrl+C.
    auto three = writerOn();
    run(*three, [&](qEqDialog& d) {
        typeText(d, "ab");
        key(d, Qt::Key_Return);
        typeText(d, "c");
        key(d, Qt::Key_Return);
        typeText(d, "d");
        ASSERT_EQ(rowCount(*three), 3);
        tavSettle();
        EXPECT_FALSE(d.button(qEqDialog::kCopy)->isEnabled());
        EXPECT_FALSE(d.button(qEqDialog::kCut)->isEnabled());
        key(d, Qt::Key_A, Qt::ControlModifier);
        tavSettle();
        EXPECT_EQ(three->selAnchor, 0);
        EXPECT_TRUE(d.button(qEqDialog::kCopy)->isEnabled());
        EXPECT_TRUE(d.button(qEqDialog::kCut)->isEnabled());
        clickButton(d, qEqDialog::kCopy);
        tavSettle();
        EXPECT_TRUE(d.button(qEqDialog::kPaste)->isEnabled());
        EXPECT_TRUE(three->canPaste());
    });
    // Into the empty row of a new equation (Ctrl+V): three rows in front
    // of it, the caret staying in the empty row.
    auto other = writerOn();
    run(*other, [&](qEqDialog& d) {
        tavSettle();
        EXPECT_TRUE(d.button(qEqDialog::kPaste)->isEnabled());
        key(d, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(rowCount(*other), 4);
        qEqGroup* last = other->tree->root->firstChild;
        while (last->next) last = last->next;
        EXPECT_EQ(other->tree->current, last);
        EXPECT_EQ(other->caret, last->position + 1);
        EXPECT_EQ(other->charAtPos(other->caret), 31);  // still empty
        EXPECT_NE(chars(*other).find("ab"), std::string::npos);
        // Into a non-empty slot (the Paste button): the rows arrive as one
        // Rows template nested in the slot.
        typeText(d, "x");
        const int before = rowCount(*other);
        clickButton(d, qEqDialog::kPaste);
        EXPECT_EQ(rowCount(*other), before);
        EXPECT_EQ(eqdisp::findKind(*other, int(EQK_HEAD_FIRST) + EQT_ROWS, 2), other->tree->current->position + 3);
        EXPECT_TRUE(checkEquationText(other->layer(0), other->layer(1), other->textLength()));
        // One Undo takes each paste back whole.
        key(d, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(rowCount(*other), 4);
        EXPECT_EQ(eqdisp::findKind(*other, int(EQK_HEAD_FIRST) + EQT_ROWS, 2), -1);
    });
    // A one-row equation: Select All copies only the row's content, which
    // pastes as plain characters; Cut (Ctrl+X) takes it out of its source.
    auto one = writerOn();
    run(*one, [&](qEqDialog& d) {
        typeText(d, "pq");
        key(d, Qt::Key_A, Qt::ControlModifier);
        clickButton(d, qEqDialog::kCut);
        EXPECT_EQ(chars(*one).find("pq"), std::string::npos);
        EXPECT_EQ(rowCount(*one), 1);
    });
    auto target = writerOn();
    run(*target, [&](qEqDialog& d) {
        typeText(d, "y");
        key(d, Qt::Key_Insert, Qt::ShiftModifier);
        const int at = target->caret;
        EXPECT_EQ(std::string(chars(*target), std::size_t(at - 3), 3), "ypq");
        EXPECT_EQ(target->kindAt(at - 1), EQK_VARIABLE);
        EXPECT_EQ(rowCount(*target), 1);
        // Ctrl+X cuts the row's letters, leaving the row empty.
        key(d, Qt::Key_Home, Qt::ShiftModifier);
        key(d, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(target->charAtPos(target->caret - 1), 30);
        EXPECT_EQ(target->charAtPos(target->caret), 31);
    });
}

}  // namespace

namespace {

TEST_F(EqDialogTest, HomeAndEndKeysMoveInTheSlotAndCtrlToTheEquationsEnds) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        typeText(d, "ab");
        key(d, Qt::Key_Return);
        typeText(d, "c");
        insertFraction(d, *w);
        typeText(d, "de");
        qEqGroup* numerator = w->tree->current;
        key(d, Qt::Key_Home);
        EXPECT_EQ(w->tree->current, numerator);
        EXPECT_EQ(w->caret, numerator->position + 1);
        key(d, Qt::Key_End);
        EXPECT_EQ(w->caret, numerator->position + 3);
        // Ctrl+Home: the first row's start; Ctrl+End: the last row's end.
        key(d, Qt::Key_Home, Qt::ControlModifier);
        qEqGroup* first = w->tree->root->firstChild;
        EXPECT_EQ(w->tree->current, first);
        EXPECT_EQ(w->caret, first->position + 1);
        key(d, Qt::Key_End, Qt::ControlModifier);
        qEqGroup* last = w->tree->root->lastChild();
        EXPECT_EQ(w->tree->current, last);
        EXPECT_EQ(w->charAtPos(w->caret), 31);
        EXPECT_EQ(w->kindAt(w->caret - 1), EQK_CLOSE);  // after the fraction
        // A second Home or End that cannot move beeps.
        const int b = beeps();
        key(d, Qt::Key_End);
        EXPECT_EQ(beeps(), b + 1);
    });
}


// The titled group boxes of the Format and Templates tabs show their whole
// title: the title band of each, as it is on the screen, is the band a
// plain group box of the same title, size, font and style draws.
TEST_F(EqDialogTest, GroupBoxTitlesAreDrawnWhole) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        struct Box {
            int tab, id;
            const char* title;
        };
        for (const Box& b : {Box{1, 217, "Rows Alignment"}, Box{1, 201, "Mode"}, Box{2, 310, "Array Alignment"},
                             Box{2, 301, "Array Size"}}) {
            SCOPED_TRACE(b.title);
            d.selectTabByKey(b.tab);
            tavSettle();
            auto* shown = qobject_cast<QGroupBox*>(d.controlWidget(b.id));
            ASSERT_NE(shown, nullptr);
            ASSERT_TRUE(shown->isVisible());
            EXPECT_EQ(shown->title().toStdString(), b.title);
            const QImage onScreen = shown->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            QGroupBox plain(shown->title());
            plain.setFont(shown->font());
            plain.setPalette(shown->palette());
            plain.resize(shown->size());
            plain.ensurePolished();
            QImage drawn(onScreen.size(), QImage::Format_ARGB32);
            drawn.setDevicePixelRatio(onScreen.devicePixelRatio());
            drawn.fill(shown->palette().color(QPalette::Window));
            {
                QPainter p(&drawn);
                plain.render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground);
            }
            // The title band: the rows above the frame.
            QStyleOptionGroupBox option;
            option.initFrom(shown);
            option.text = shown->title();
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            const QRect label = shown->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, shown);
            ASSERT_GT(label.height(), 0);
            int differing = 0, inked = 0;
            for (int y = label.top(); y <= label.bottom(); ++y)
                for (int x = 0; x < onScreen.width(); ++x) {
                    differing += onScreen.pixel(x, y) != drawn.pixel(x, y);
                    inked += qGray(drawn.pixel(x, y)) < 128;
                }
            EXPECT_GT(inked, 20);
            EXPECT_EQ(differing, 0);
            if (std::getenv("TAV_SAVE_GRABS")) {
                onScreen.save(QString::fromStdString(tavTmpPath("groupbox-shown.png")));
                drawn.save(QString::fromStdString(tavTmpPath("groupbox-plain.png")));
            }
        }
    });
}


// The same at the font resolutions X servers give (Xvfb reports 100 dpi,
// desktops 96 to 144): the test runs again in a child process whose fonts
// are laid out at that resolution.
TEST(EqDialogFontDpi, EveryTabKeepsThePanelInPlaceAtTheDpiOfXServers) {
    if (std::getenv("TAV_EQ_DPI_CHILD")) GTEST_SKIP() << "inside a child run";
    for (const char* dpi : {"100", "120", "144"}) {
        SCOPED_TRACE(dpi);
        const std::string log = tavTmpPath(std::string("dpi") + dpi + ".txt");
        const std::string command = std::string("TAV_EQ_DPI_CHILD=1 QT_QPA_PLATFORM=offscreen QT_FONT_DPI=") + dpi +
                                    " /proc/" + std::to_string(getpid()) +
                                    "/exe --gtest_filter=EqDialogTest.EveryTabKeepsThePanelInPlace > " + log + " 2>&1";
        const int status = std::system(command.c_str());
        const std::string out = tavFileBytes(log);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
    }
}

// Choosing a tab moves nothing of the panel: the tab strip, the palette
// page, OK, Cancel and the fixed buttons keep their places on every tab,
// with a group at the page's right (Templates, Spaces, Hats) or without.
TEST_F(EqDialogTest, EveryTabKeepsThePanelInPlace) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        auto placeOf = [&](int id) {
            QWidget* c = d.controlWidget(id);
            EXPECT_NE(c, nullptr) << id;
            return c ? QRect(c->mapTo(c->window(), QPoint(0, 0)), c->size()) : QRect();
        };
        const int ids[] = {101, 118, zIDOK, zIDCANCEL, 10, 104};
        std::vector<QRect> onTemplates;
        for (int id : ids) onTemplates.push_back(placeOf(id));
        for (int tab : {1, 3, 4, 5, 6, 7, 2}) {
            SCOPED_TRACE(tab);
            d.selectTabByKey(tab);
            tavSettle();
            ASSERT_EQ(d.currentTab(), tab);
            for (std::size_t i = 0; i < std::size(ids); ++i) EXPECT_EQ(placeOf(ids[i]), onTemplates[i]) << ids[i];
        }
    });
}

// The pixels of a grab dark enough to be ink (grey below 96), and in
// `leftmost` the leftmost column that holds one (the grab's width when none
// does).
int darkPixels(const QImage& img, int& leftmost) {
    int n = 0;
    leftmost = img.width();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 96) {
                ++n;
                leftmost = std::min(leftmost, x);
            }
    return n;
}

// Wxyz nudged left by Ctrl+Left (12 times, then to the counter's end at
// -99) stays whole in the pane: as many dark pixels as before the nudge,
// none of them cut off at the pane's left edge.
TEST_F(EqDialogTest, ARowNudgedLeftShowsWholeInThePane) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        typeText(d, "Wxyz");
        key(d, Qt::Key_Home);
        tavSettle();
        auto dark = [&](int& leftmost) { return darkPixels(grabSurface(d), leftmost); };
        int left0 = 0;
        const int ink0 = dark(left0);
        ASSERT_GT(ink0, 50);
        for (int steps : {12, 99}) {
            SCOPED_TRACE(steps);
            for (int i = 0; i < steps; ++i) key(d, Qt::Key_Left, Qt::ControlModifier);
            // The pane follows the nudges in its idle steps, which a loaded
            // machine reaches late, and the caret blinks (its pixels count
            // too): wait for the count the row had before.
            int left = 0;
            tavWaitFor([&] { return dark(left) == ink0; });
            EXPECT_EQ(dark(left), ink0);
            EXPECT_GT(left, 0);
        }
    });
}

// The user's case: u = v + 1 typed, the whole row selected (End, then
// Shift+Home) and nudged left 10, 25 and 40 steps. The characters carry the
// nudge, not the row's group, and the pane still shows all of them: once
// the caret is back at the end, as many dark pixels as before (give or
// take the few that the slot's grey frame, now crossing a letter, darkens),
// none of them cut off at the pane's left edge.
TEST_F(EqDialogTest, ASelectedRowNudgedFarLeftShowsWholeInThePane) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        typeText(d, "u = v + 1");
        key(d, Qt::Key_End);
        auto dark = [&](int& leftmost) {
            // Without the blinking caret.
            if (zCaret* caret = d.pane()->eqCaret()) caret->destroy();
            return darkPixels(grabSurface(d), leftmost);
        };
        tavSettle();
        int left0 = 0;
        const int ink0 = dark(left0);
        ASSERT_GT(ink0, 50);
        int nudged = 0;
        for (int steps : {10, 15, 15}) {
            nudged += steps;
            SCOPED_TRACE(nudged);
            key(d, Qt::Key_Home, Qt::ShiftModifier);
            ASSERT_NE(w->selAnchor, w->selEnd);
            for (int i = 0; i < steps; ++i) key(d, Qt::Key_Left, Qt::ControlModifier);
            key(d, Qt::Key_End);
            ASSERT_EQ(w->offsetX.valueAt(w->caret - 1), -nudged * 4 / w->zoom);
            int left = 0;
            tavWaitFor([&] { return std::abs(dark(left) - ink0) <= ink0 / 50; });
            EXPECT_NEAR(dark(left), ink0, ink0 / 50);
            EXPECT_GT(left, 0);
        }
    });
}

// Ctrl+G shows the Greek keyboard's state: the Greek button is drawn
// pressed while the next letters come out Greek, and as before once Ctrl+G
// turns it off.
TEST_F(EqDialogTest, CtrlGShowsTheGreekStateOnTheButton) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        qBitmapButton* greek = d.button(qEqDialog::kGreek);
        ASSERT_NE(greek, nullptr);
        auto picture = [&] { return greek->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        const QImage off = picture();
        EXPECT_FALSE(greek->isChecked());
        key(d, Qt::Key_G, Qt::ControlModifier);
        tavSettle();
        EXPECT_TRUE(greek->isChecked());
        EXPECT_EQ(d.isGreekInput(), 1);
        EXPECT_NE(picture(), off);
        typeText(d, "a");
        bool greekLetter = false;
        for (int p = 0; p < w->textLength(); ++p) greekLetter = greekLetter || w->kindAt(p) == EQK_GREEK;
        EXPECT_TRUE(greekLetter);
        key(d, Qt::Key_G, Qt::ControlModifier);
        tavSettle();
        EXPECT_FALSE(greek->isChecked());
        EXPECT_EQ(picture(), off);
    });
}

}  // namespace
