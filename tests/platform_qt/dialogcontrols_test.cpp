// The three-state check box and the picture edit on a real dialog,
// offscreen: the click order of a mixed box and of a box that acts as a
// two-state one, the bound value, the pictures of the format dialogs
// tested as a table, and keystrokes that break a picture refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "platform/qt/zpictureedit.h"
#include "platform/qt/ztristatebox.h"
#include "qt_test_util.h"

namespace {

// Drives the two control wrappers through a live dialog built from one small resource, whose ids
// 10 and 11 tie each wrapper to its Qt widget. A wrapper is given the dialog, an id and a pointer
// to the caller's variable; loadData brings that variable's value to the widget and storeData
// writes the widget's state back. The tests send real mouse and key events to the widget, then
// read the result through the wrapper. The picture table needs no dialog, since it calls the
// matching function directly.
const zDlgResource kControlsDialog{
    9001,
    "Controls",
    {
        {10, zCtlKind::CheckBox, "&Bold", 0, 0},
        {11, zCtlKind::Edit, "", 1, 0},
        {zIDOK, zCtlKind::DefPushButton, "OK", 0, 1},
    },
};

// Null when control 10 is not a QCheckBox, so a test has to check the result before using it.
QCheckBox* checkBoxOf(zFormDialog& d) { return qobject_cast<QCheckBox*>(d.controlWidget(10)); }

// A click on the box's square (the grid may make the widget wider than
// its square and text).
void clickBox(zFormDialog& d) {
    QCheckBox* b = checkBoxOf(d);
    // Six pixels from the left edge at half height lies on the square; the widget's centre could
    // miss both square and text in a wide grid cell.
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
}

TEST(TriStateBox, AMixedBoxCyclesThroughAllThreeStates) {
    testApp();
    zFormDialog dlg(nullptr, kControlsDialog);
    int value = 2;
    zTriStateBox box(&dlg, 10, &value);
    int clicks = 0;
    // Set before loadData on purpose: the final count of 4 also shows that loading the value 2
    // does not count as a click.
    box.setClickHandler([&] { ++clicks; });
    dlg.loadData();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.widget()));
    ASSERT_NE(checkBoxOf(dlg), nullptr);
    EXPECT_EQ(checkBoxOf(dlg)->checkState(), Qt::PartiallyChecked);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        clickBox(dlg);
        seen.push_back(box.state());
    }
    // From 2 the first click wraps to 0, then come 1 and 2, and the fourth click wraps again.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(clicks, 4);
    dlg.storeData();
    EXPECT_EQ(value, 0);
}

TEST(TriStateBox, AnUnmixedBoxNeverStaysIndeterminate) {
    testApp();
    for (int start : {0, 1}) {
        zFormDialog dlg(nullptr, kControlsDialog);
        int value = start;
        zTriStateBox box(&dlg, 10, &value);
        box.setIndeterminateAllowed(false);
        dlg.loadData();
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.widget()));
        std::vector<int> seen;
        for (int i = 0; i < 4; ++i) {
            clickBox(dlg);
            seen.push_back(box.state());
        }
        // The space bar clicks too.
        checkBoxOf(dlg)->setFocus();
        QTest::keyClick(checkBoxOf(dlg), Qt::Key_Space);
        seen.push_back(box.state());
        // Four mouse clicks and one space give five states, the first being the opposite of the
        // start value.
        const std::vector<int> want = start ? std::vector<int>{0, 1, 0, 1, 0} : std::vector<int>{1, 0, 1, 0, 1};
        EXPECT_EQ(seen, want) << start;
        EXPECT_NE(checkBoxOf(dlg)->checkState(), Qt::PartiallyChecked);
    }
}

TEST(PictureEdit, PicturesOfTheFormatDialogs) {
    struct Case {
        const char* picture;
        const char* text;
        bool fits;
    } cases[] = {
        {"##", "", true}, {"##", "7", true}, {"##", "42", true}, {"##", "123", false}, {"##", "4a", false},
        {"##", "-1", false}, {"##.##", "21.00", true}, {"##.##", "1.5", true}, {"##.##", ".5", true},
        {"##.##", "100.5", false}, {"##.##", "1.505", false}, {"##.##", "1,5", false},
        {"[0-9'-'.][0-9.](5)", "1.5", true}, {"[0-9'-'.][0-9.](5)", "-1.50", true},
        {"[0-9'-'.][0-9.](5)", "1.5.2", true}, {"[0-9'-'.][0-9.](5)", "150", true},
        {"[0-9'-'.][0-9.](5)", "1-5", false}, {"[0-9'-'.][0-9.](5)", "123456", true},
        {"[0-9'-'.][0-9.](5)", "1234567", false}, {"[0-9'-'.][0-9.](5)", "--1", false},
        {"-##############.###############", "12.345", true}, {"-##############.###############", "-0.5", true},
        {"-##############.###############", "0", true}, {"-##############.###############", "1e5", false},
        {"-##############.###############", "1.2.3", false}, {"'a'#", "a1", true}, {"'a'#", "b1", false},
    };
    // A text may stop short of its picture, as "7" does in "##". The (5) allows up to five further
    // characters, so "123456" fits and "1234567" does not.
    for (const Case& c : cases) EXPECT_EQ(zPictureFits(c.picture, c.text), c.fits) << c.picture << " " << c.text;
}

TEST(PictureEdit, KeystrokesThatBreakThePictureAreRefused) {
    testApp();
    zFormDialog dlg(nullptr, kControlsDialog);
    std::string text;
    zPictureEdit edit(&dlg, 11, "##.##", &text);
    int edits = 0;
    edit.setEditHandler([&] { ++edits; });
    dlg.show();
    auto* line = qobject_cast<QLineEdit*>(dlg.controlWidget(11));
    ASSERT_NE(line, nullptr);
    line->setFocus();
    // The x, the second point and the 7, a third decimal, are refused; the five accepted keys 1,
    // 2, point, 5 and 0 leave "12.50" and call the handler once each.
    QTest::keyClicks(line, "1x2.5.07");
    EXPECT_EQ(edit.getText(), "12.50");
    EXPECT_EQ(edits, 5);
    edit.setEditText("3.25");  // a call is no edit
    EXPECT_EQ(edits, 5);
    dlg.storeData();
    EXPECT_EQ(text, "3.25");
}

}  // namespace
