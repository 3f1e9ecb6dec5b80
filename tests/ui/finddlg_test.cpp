// The Find, Replace, Go to Line and Go to Page dialogs and the replace
// confirmation box on real dialogs: typing into the edit lines, checking
// boxes and pressing buttons while each runs, then the shared settings the
// callers read, exactly.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "dialog_test_util.h"
#include "pane_test_util.h"
#include "platform/qt/zapp.h"
#include "ui/qfinddlg.h"
#include "ui/qgotodlg.h"
#include "ui/qrepmsgdlg.h"
#include "tests/common/dialogtest.h"

namespace {

// Every test here changes the settings that findInfo() and repInfo() hand out, which outlive any
// one dialog, so the fixture resets them on both sides of a test. Without the reset, a search text
// stored by one test would turn up in the edit line of the next. AppFirst stands first in the base
// list, so it is constructed before the test base.
class FindDialogs : public AppFirst, public ::testing::Test {
protected:
    void SetUp() override { initFindStrings(); }
    void TearDown() override { initFindStrings(); }
};

// Pins the state initFindStrings leaves behind, which the later tests build on. Find starts with
// matchCase 0 and Replace with 1, so the two sets of options cannot be one shared set.
TEST_F(FindDialogs, InitialSettings) {
    EXPECT_EQ(findInfo().text, "");
    EXPECT_EQ(findInfo().wholeWord, 0);
    EXPECT_EQ(findInfo().matchCase, 0);
    EXPECT_EQ(findInfo().direction, qFIND_DOWN);
    EXPECT_EQ(repInfo().verify, 1);
    EXPECT_EQ(repInfo().wholeWord, 0);
    EXPECT_EQ(repInfo().matchCase, 1);
    EXPECT_EQ(repInfo().direction, qFIND_DOWN);
    EXPECT_EQ(repInfo().replaceAll, 0);
}

TEST_F(FindDialogs, FindTypedOptionsReachTheSettingsOnOk) {
    qFindDlg dlg(nullptr, nullptr, false);
    EXPECT_EQ(dlg.resourceNumber(), 4111);
    EXPECT_EQ(dlg.text(), "Find");
    ASSERT_NE(editOf(dlg, qFindDlg::kText), nullptr);
    // The lambda works on the dialog while it runs, and its last click ends the run with that
    // button's id as the code. The dialog object lives on afterwards, so ok() can still be asked.
    const int code = dialogtest::runWith<qFindDlg>(dlg, [](qFindDlg& d) {
        QLineEdit* e = editOf(d, qFindDlg::kText);
        EXPECT_EQ(e->text(), "");
        QTest::keyClicks(e, "abc");
        // These characters go in as key events that carry their own text, because keyClicks passes
        // each character through Latin-1, which has no euro sign. The bytes are UTF-8 for U+00E9,
        // U+20AC and U+4E00.
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString::fromUtf8("\xC3\xA9"), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString::fromUtf8("\xE2\x82\xAC"), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString::fromUtf8("\xE4\xB8\x80"), Qt::NoModifier);
        // The edit line holds Unicode, so all six characters are still here. The loss comes only
        // on the way into the settings, where the six become five bytes.
        EXPECT_EQ(e->text(), QString::fromUtf8("abc\xC3\xA9\xE2\x82\xAC\xE4\xB8\x80"));
        QTest::mouseClick(buttonOf(d, qFindDlg::kWholeWord), Qt::LeftButton);
        EXPECT_TRUE(buttonOf(d, qFindDlg::kWholeWord)->isChecked());
        EXPECT_FALSE(buttonOf(d, qFindDlg::kMatchCase)->isChecked());
        EXPECT_TRUE(buttonOf(d, qFindDlg::kDown)->isChecked());
        // Up and Down exclude each other: this one click must also clear Down, which is never
        // clicked itself.
        QTest::mouseClick(buttonOf(d, qFindDlg::kUp), Qt::LeftButton);
        EXPECT_TRUE(buttonOf(d, qFindDlg::kUp)->isChecked());
        EXPECT_FALSE(buttonOf(d, qFindDlg::kDown)->isChecked());
        // Nothing reaches the settings before OK.
        EXPECT_EQ(findInfo().text, "");
        EXPECT_EQ(findInfo().wholeWord, 0);
        QTest::mouseClick(buttonOf(d, zIDOK), Qt::LeftButton);
    });
    EXPECT_EQ(code, zIDOK);
    EXPECT_TRUE(dlg.ok());
    // The editor's 1252 bytes (the euro sign is 0x80); a character 1252
    // has no byte for is dropped.
    EXPECT_EQ(findInfo().text, "abc\xE9\x80");
    EXPECT_EQ(findInfo().wholeWord, 1);
    EXPECT_EQ(findInfo().matchCase, 0);
    EXPECT_EQ(findInfo().direction, qFIND_UP);
    EXPECT_TRUE(findInfo().up());
    // Find's options leave Replace's alone.
    EXPECT_EQ(repInfo().wholeWord, 0);
    EXPECT_EQ(repInfo().matchCase, 1);
    EXPECT_EQ(repInfo().direction, qFIND_DOWN);
}

// Two runs, one left by the Cancel button and one by Escape. Each dialog sits in its own block, so
// the settings are checked after it is destroyed and a write as late as the destructor would be
// noticed too.
TEST_F(FindDialogs, FindCancelAndEscapeStoreNothingAndReopenWithTheLastValues) {
    findInfo().text = "old";
    findInfo().matchCase = 1;
    {
        qFindDlg dlg(nullptr, nullptr, false);
        const int code = dialogtest::runWith<qFindDlg>(dlg, [](qFindDlg& d) {
            QLineEdit* e = editOf(d, qFindDlg::kText);
            EXPECT_EQ(e->text(), "old");
            EXPECT_EQ(e->selectedText(), "old");  // the whole text selected
            EXPECT_TRUE(buttonOf(d, qFindDlg::kMatchCase)->isChecked());
            QTest::keyClicks(e, "new");  // replaces the selection
            EXPECT_EQ(e->text(), "new");
            // matchCase was preset to 1, so this click clears the box in the dialog. Finding 1 in
            // the settings afterwards shows that the change was dropped, not that nothing had
            // changed.
            QTest::mouseClick(buttonOf(d, qFindDlg::kMatchCase), Qt::LeftButton);
            QTest::mouseClick(buttonOf(d, zIDCANCEL), Qt::LeftButton);
        });
        EXPECT_EQ(code, zIDCANCEL);
        EXPECT_FALSE(dlg.ok());
    }
    EXPECT_EQ(findInfo().text, "old");
    EXPECT_EQ(findInfo().matchCase, 1);
    {
        qFindDlg dlg(nullptr, nullptr, false);
        const int code = dialogtest::runWith<qFindDlg>(dlg, [](qFindDlg& d) {
            QTest::keyClicks(editOf(d, qFindDlg::kText), "zz");
            // The key goes to the edit line, which has to let Escape through to the dialog for the
            // run to end with the Cancel code.
            QTest::keyClick(editOf(d, qFindDlg::kText), Qt::Key_Escape);
        });
        EXPECT_EQ(code, zIDCANCEL);
    }
    EXPECT_EQ(findInfo().text, "old");
}

TEST_F(FindDialogs, FindPresetReplacesTheTextAndAnEmptyPresetKeepsIt) {
    findInfo().text = "before";
    {
        // This dialog is never run: the constructor has already filled the edit line, so it can be
        // read at once. An empty preset counts as none, and the stored text stays.
        qFindDlg dlg(nullptr, "", false);
        EXPECT_EQ(editOf(dlg, qFindDlg::kText)->text(), "before");
    }
    {
        qFindDlg dlg(nullptr, "sel", false);
        EXPECT_EQ(editOf(dlg, qFindDlg::kText)->text(), "sel");
        EXPECT_EQ(dialogtest::runWith<qFindDlg>(dlg, [](qFindDlg& d) { QTest::keyClick(editOf(d, qFindDlg::kText), Qt::Key_Return); }),
                  zIDOK);  // Enter presses OK
    }
    EXPECT_EQ(findInfo().text, "sel");
}

TEST_F(FindDialogs, ReplaceTakesTheFindTextAndItsOwnOptions) {
    // Find's whole word and direction are set against Replace's defaults, so options taken from
    // the wrong set would show in the checks below.
    findInfo().text = "searched";
    findInfo().wholeWord = 1;
    findInfo().matchCase = 1;
    findInfo().direction = qFIND_UP;
    qRepDlg dlg(nullptr, nullptr, nullptr, false);
    EXPECT_EQ(dlg.resourceNumber(), 4112);
    EXPECT_EQ(dlg.text(), "Replace");
    const int code = dialogtest::runWith<qRepDlg>(dlg, [](qRepDlg& d) {
        EXPECT_EQ(editOf(d, qRepDlg::kWhat)->text(), "searched");
        EXPECT_EQ(editOf(d, qRepDlg::kWhat)->selectedText(), "searched");
        EXPECT_EQ(editOf(d, qRepDlg::kWith)->text(), "");
        EXPECT_TRUE(buttonOf(d, qRepDlg::kVerify)->isChecked());
        EXPECT_FALSE(buttonOf(d, qRepDlg::kWholeWord)->isChecked());  // Find's choice is not Replace's
        EXPECT_TRUE(buttonOf(d, qRepDlg::kMatchCase)->isChecked());
        EXPECT_TRUE(buttonOf(d, qRepDlg::kDown)->isChecked());
        QTest::keyClicks(editOf(d, qRepDlg::kWith), "put");
        // Verify and match case both start checked, so one click each turns them from 1 to 0.
        // Whole word is left alone and must come back as 0.
        QTest::mouseClick(buttonOf(d, qRepDlg::kVerify), Qt::LeftButton);
        QTest::mouseClick(buttonOf(d, qRepDlg::kMatchCase), Qt::LeftButton);
        QTest::mouseClick(buttonOf(d, qRepDlg::kUp), Qt::LeftButton);
        QTest::mouseClick(buttonOf(d, zIDOK), Qt::LeftButton);
    });
    EXPECT_EQ(code, zIDOK);
    EXPECT_EQ(repInfo().what, "searched");
    EXPECT_EQ(repInfo().with, "put");
    EXPECT_EQ(repInfo().verify, 0);
    EXPECT_EQ(repInfo().wholeWord, 0);
    EXPECT_EQ(repInfo().matchCase, 0);
    EXPECT_EQ(repInfo().direction, qFIND_UP);
    EXPECT_EQ(repInfo().replaceAll, 0);
    // Replace's options leave Find's alone.
    EXPECT_EQ(findInfo().wholeWord, 1);
    EXPECT_EQ(findInfo().matchCase, 1);
}

TEST_F(FindDialogs, ReplaceAllEndsLikeOkWithTheFlagAndTheNextOpeningClearsIt) {
    // Two different texts, so the search field tells which one was used. Find's text fills in only
    // when Replace has none of its own, as in the test before this one.
    repInfo().what = "kept";
    findInfo().text = "other";
    {
        qRepDlg dlg(nullptr, nullptr, nullptr, false);
        const int code = dialogtest::runWith<qRepDlg>(dlg, [](qRepDlg& d) {
            EXPECT_EQ(editOf(d, qRepDlg::kWhat)->text(), "kept");  // not empty: the find text is not taken
            QTest::keyClicks(editOf(d, qRepDlg::kWith), "w");
            // Replace All closes the dialog with the same code as OK and stores the fields in the
            // same way. Only replaceAll tells the two apart, so a caller has to look at the flag
            // after an OK.
            QTest::mouseClick(buttonOf(d, qRepDlg::kReplaceAll), Qt::LeftButton);
        });
        EXPECT_EQ(code, zIDOK);
        EXPECT_TRUE(dlg.ok());
    }
    EXPECT_EQ(repInfo().replaceAll, 1);
    EXPECT_EQ(repInfo().with, "w");
    {
        // Building the dialog is enough to clear the flag, before it runs. A caller must therefore
        // read replaceAll before it opens another Replace dialog; cancelling does not bring the 1
        // back, while the replacement text "w" stays.
        qRepDlg dlg(nullptr, nullptr, nullptr, false);
        EXPECT_EQ(repInfo().replaceAll, 0);
        EXPECT_EQ(dialogtest::runWith<qRepDlg>(dlg, [](qRepDlg& d) { QTest::mouseClick(buttonOf(d, zIDCANCEL), Qt::LeftButton); }),
                  zIDCANCEL);
    }
    EXPECT_EQ(repInfo().replaceAll, 0);
    EXPECT_EQ(repInfo().with, "w");
}

TEST_F(FindDialogs, GrabbedDialogsShowTheirControls) {
    // What a person sees: each dialog grabbed while it runs (kept in the
    // test's scratch folder), its controls inside the window.
    auto grabWhileRunning = [](qFormDialog& d, const char* name, std::function<int()> run) {
        // The timer is set before run() because run() does not return until the dialog ends. With
        // a delay of 0 the function fires once the dialog's event loop turns, when the controls
        // are on screen. Taking the dialog by reference is fine, as it outlives the run.
        QTimer::singleShot(0, [&d, name] {
            const zBitmap shot = d.grab();
            shot.save(std::string(TAV_TEST_TMP) + "/" + name + ".png");
            EXPECT_GT(shot.width(), 150) << name;
            for (int id : {zIDOK, zIDCANCEL}) {
                QWidget* w = d.controlWidget(id);
                ASSERT_NE(w, nullptr);
                EXPECT_TRUE(w->isVisible());
                // mapTo gives the control's corner in the dialog's own coordinates, whatever
                // widgets lie between them, so it can be compared with the dialog's rect, which
                // starts at 0,0.
                const QRect r(w->mapTo(d.widget(), QPoint(0, 0)), w->size());
                EXPECT_TRUE(d.widget()->rect().contains(r)) << name;
            }
            // Ends the run from inside, without a button press. Control then returns from run() in
            // the helper, which ignores the code.
            d.endDialog(zIDCANCEL);
        });
        run();
    };
    qFindDlg find(nullptr, "abc", false);
    grabWhileRunning(find, "find_dialog", [&] { return find.run(); });
    qRepDlg rep(nullptr, "abc", "xyz", false);
    grabWhileRunning(rep, "replace_dialog", [&] { return rep.run(); });
    qGotoLineDlg go(nullptr, "12", false);
    grabWhileRunning(go, "goto_line_dialog", [&] { return go.run(); });
}

// The two presets treat an empty string differently. For the search text, empty means no preset;
// for the replacement, empty is a real value and only null means no preset.
TEST_F(FindDialogs, ReplacePresets) {
    repInfo().what = "a";
    repInfo().with = "b";
    {
        qRepDlg dlg(nullptr, "x", nullptr, false);  // no replace-with preset keeps it
        EXPECT_EQ(editOf(dlg, qRepDlg::kWhat)->text(), "x");
        EXPECT_EQ(editOf(dlg, qRepDlg::kWith)->text(), "b");
    }
    {
        qRepDlg dlg(nullptr, "", "", false);  // an empty replace-with preset empties it
        // "x" and not the "a" set at the start: the first dialog stored its preset although it was
        // never run, and the empty preset here keeps that.
        EXPECT_EQ(editOf(dlg, qRepDlg::kWhat)->text(), "x");
        EXPECT_EQ(editOf(dlg, qRepDlg::kWith)->text(), "");
    }
}

TEST_F(FindDialogs, GoToLineNumberAndRangeCheck) {
    struct Case {
        const char* typed;
        int number, row;  // row for 10 shown rows
    };
    // The number is read like atoi with limits: leading blanks and a sign are accepted, reading
    // stops at the first other character, and no digits give 0. "3x" gives 3, "x3" gives 0, and
    // eleven nines stop at the largest int. The row is the number less 1 when it lies in 1 to 10,
    // otherwise -1, so "10" gives 9 and "11" gives -1.
    const Case cases[] = {
        {"1", 1, 0}, {"10", 10, 9}, {"11", 11, -1}, {"0", 0, -1}, {"-1", -1, -1}, {"  7", 7, 6},
        {"3x", 3, 2}, {"x3", 0, -1}, {"", 0, -1}, {"99999999999", 2147483647, -1}, {"+4", 4, 3},
    };
    // A fixed screen size makes the centred position computable on any machine. A dialog 300 wide,
    // for example, has to start at (800 - 300) / 2 = 250.
    zApp::instance().setScreenSize({800, 600});
    for (const Case& c : cases) {
        qGotoLineDlg dlg(nullptr, nullptr, false);
        EXPECT_EQ(dlg.resourceNumber(), 4114);
        const int code = dialogtest::runWith<qGotoLineDlg>(dlg, [&](qGotoLineDlg& d) {
            const zRect r = d.frameRect();  // centred on the screen
            EXPECT_EQ(r.left, (800 - r.width()) / 2);
            EXPECT_EQ(r.top, (600 - r.height()) / 2);
            QTest::keyClicks(editOf(d, qGotoLineDlg::kLine), c.typed);
            QTest::mouseClick(buttonOf(d, zIDOK), Qt::LeftButton);
        });
        EXPECT_EQ(code, zIDOK);
        // Here text() is what was typed, blanks included, and not a caption as in the Find dialog.
        // It can still be read after the run has ended.
        EXPECT_EQ(dlg.text(), c.typed);
        EXPECT_EQ(dlg.number(), c.number) << c.typed;
        EXPECT_EQ(dlg.row(10), c.row) << c.typed;
    }
    // The lower limit, written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(decimalTextValue("-99999999999"), -2147483647 - 1);
    // The screen size belongs to the one application object, so it must not stay at 800 by 600 for
    // the tests that follow.
    zApp::instance().setScreenSize({-1, -1});
}

TEST_F(FindDialogs, GoToPresetSelectedAndCancelKeepsIt) {
    qGotoPageDlg dlg(nullptr, "12", false);
    EXPECT_EQ(dlg.resourceNumber(), 4115);
    EXPECT_EQ(dlg.text(), "12");
    const int code = dialogtest::runWith<qGotoPageDlg>(dlg, [](qGotoPageDlg& d) {
        // The preset is selected, so the "5" typed next replaces it instead of making "125".
        // Cancel then leaves text() and number() at the old 12.
        EXPECT_EQ(editOf(d, qGotoPageDlg::kPage)->selectedText(), "12");
        QTest::keyClicks(editOf(d, qGotoPageDlg::kPage), "5");
        QTest::mouseClick(buttonOf(d, zIDCANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(code, zIDCANCEL);
    EXPECT_EQ(dlg.text(), "12");
    EXPECT_EQ(dlg.number(), 12);
}

TEST_F(FindDialogs, ConfirmationBoxAnswersAndActivation) {
    auto& app = zApp::instance();
    app.setScreenSize({-1, -1});
    // This box is shown and not run, so there is no end code. Its owner reads the answer from the
    // public members yes, no and stop.
    qRepMsgDlg box(nullptr);
    EXPECT_EQ(box.resourceNumber(), 4113);
    EXPECT_FALSE(box.isVisible());  // built, not shown
    EXPECT_EQ(box.yes + box.no + box.stop + box.reactivated + box.active, 0);

    box.show();
    QApplication::setActiveWindow(box.widget());
    // Activation arrives as an event, so the events have to be worked off before active is read.
    tavSettle();
    EXPECT_EQ(box.active, 1);
    EXPECT_EQ(box.reactivated, 0);  // being shown is not coming back
    EXPECT_EQ(box.text(), "Replace this occurrence?");
    EXPECT_TRUE(buttonOf(box, qRepMsgDlg::kYes)->isEnabled());

    QTest::mouseClick(buttonOf(box, qRepMsgDlg::kYes), Qt::LeftButton);
    EXPECT_EQ(box.yes, 1);
    EXPECT_EQ(box.no, 0);
    EXPECT_EQ(box.stop, 0);
    QTest::mouseClick(buttonOf(box, qRepMsgDlg::kNo), Qt::LeftButton);
    // A new answer clears the one before it, so at most one of the three is set after a click.
    EXPECT_EQ(box.yes, 0);
    EXPECT_EQ(box.no, 1);
    EXPECT_EQ(box.stop, 0);
    QTest::mouseClick(buttonOf(box, qRepMsgDlg::kStop), Qt::LeftButton);
    EXPECT_EQ(box.yes, 0);
    EXPECT_EQ(box.no, 0);
    EXPECT_EQ(box.stop, 1);
    EXPECT_TRUE(box.isVisible());  // Stop only answers; the owner closes it
    // Called directly to put yes at 1, so that the check after Escape shows the old answer being
    // cleared.
    box.onYes();
    QTest::keyClick(buttonOf(box, qRepMsgDlg::kNo), Qt::Key_Escape);  // Escape answers Stop
    EXPECT_EQ(box.stop, 1);
    EXPECT_EQ(box.yes, 0);
    EXPECT_TRUE(box.isVisible());

    // The user goes to another window: the box says so and refuses answers.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    tavSettle();
    EXPECT_EQ(box.active, 0);
    EXPECT_EQ(box.reactivated, 0);
    EXPECT_EQ(box.text(), "Replacing");
    EXPECT_FALSE(buttonOf(box, qRepMsgDlg::kYes)->isEnabled());
    EXPECT_FALSE(buttonOf(box, qRepMsgDlg::kNo)->isEnabled());
    EXPECT_TRUE(buttonOf(box, qRepMsgDlg::kStop)->isEnabled());
    // Cleared by hand, since stop is still 1 from Escape. Qt gives a disabled button no click, so
    // yes has to stay 0.
    box.yes = box.no = box.stop = 0;
    QTest::mouseClick(buttonOf(box, qRepMsgDlg::kYes), Qt::LeftButton);
    EXPECT_EQ(box.yes, 0);

    // Coming back sets the re-activated flag once.
    QApplication::setActiveWindow(box.widget());
    tavSettle();
    EXPECT_EQ(box.active, 1);
    EXPECT_EQ(box.reactivated, 1);
    EXPECT_EQ(box.text(), "Replace this occurrence?");
    EXPECT_TRUE(buttonOf(box, qRepMsgDlg::kNo)->isEnabled());
    box.onActivate(true);  // active again without having left: not a return
    EXPECT_EQ(box.reactivated, 0);
}

// The box takes its place from the application's main window while it is constructed, so that
// window must be set first. With a frame from 100 to 700 across and down to 500, a box 300 wide
// would start at 100 + (600 - 300) / 2 = 250 and end at 496.
TEST_F(FindDialogs, ConfirmationBoxSitsAtTheMainWindowsBottom) {
    QWidget mainWidget;
    mainWidget.setGeometry(100, 100, 600, 400);
    mainWidget.show();
    tavSettle();
    // The test's main window is a plain widget in a zWindow wrapper.
    struct Main : zWindow {
        explicit Main(QWidget* w) : zWindow(nullptr, 0) { attach(w); }
        // The widget is a local of the test and is destroyed on its own, so the wrapper lets go of
        // it before the base destructor runs.
        ~Main() override { attach(nullptr); }
    };
    Main main(&mainWidget);
    zApp::instance().setMainWindow(&main);
    {
        qRepMsgDlg box(nullptr);
        const zRect m = main.frameGeometry();
        const zRect b = box.frameRect();
        const int w = b.right - b.left, h = b.bottom - b.top;
        EXPECT_EQ(b.left, m.left + ((m.right - m.left) - w) / 2);
        EXPECT_EQ(b.bottom, m.bottom - 4);
        EXPECT_EQ(b.top, m.bottom - 4 - h);
    }
    // The application would otherwise keep a pointer to a local that is about to go.
    zApp::instance().setMainWindow(nullptr);
}

}  // namespace
