// The Variable dialog through the variable view's own edit, on real
// widgets offscreen, driven by QTest inside its modal loop where a user
// would type and click: the fields as the dialog opens, each control
// changed and taken at OK with the undo and redo records (and both
// applied back), Cancel and an unchanged OK leaving the view and the tapes
// alone, the name check keeping the dialog open, the stand-alone form, and
// the Freeze Data question of a frozen view whose name changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/qstream.h"
#include "objects/window/qtextdlg.h"
#include "objects/window/qtextview.h"
#include "platform/qt/zapp.h"
#include "platform/qui.h"
#include "tests/objects_window/table_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "tests/common/dialogtest.h"
#include "tests/common/uirequests.h"

namespace {

// Member order matters: the scope takes the headless UI by reference, so the UI is built before it
// and outlives it, and the document and variables are destroyed before either. Each test gets a
// fresh fixture, so message boxes recorded in one test cannot show up in the next.
struct VariableDialog : ::testing::Test {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    TableDoc doc;
    TableVars vars;
    VariableDialog() { zApp::instance(); }
    // One pair per message box raised so far, in the form title then text; the tests read it to
    // learn whether a box came up and what it said.
    std::vector<std::pair<std::string, std::string>> boxes() const { return tavBoxes(ui); }
};

// Clicks the control with the given id; the tests use 1 for OK and 2 for Cancel. A missing control
// records a fatal failure but returns from this helper alone, so the calling lambda goes on with
// its next step.
void press(QWidget* dialog, int id) {
    QWidget* b = dialogtest::control(dialog, id);
    ASSERT_NE(b, nullptr);
    // A check box answers on its box and label, at its left.
    if (qobject_cast<QCheckBox*>(b)) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    else QTest::mouseClick(b, Qt::LeftButton);
}

// The settings a record holds: frozen byte, name, format, width, precision.
struct Settings {
    // The numbers start at -1, which no byte read from a record can equal, so a record that could
    // not be read fails every comparison instead of passing as zeros.
    int frozen = -1;
    std::string name;
    int format = -1, width = -1, precision = -1;
};

// Reads through a second tape over the written bytes, leaving the position of the caller's tape
// where it was. That matters because the tests afterwards pass the same buffer and position to
// loadSettings.
Settings settingsOf(const qTape& tape) {
    qTape t(tape.buffer(), tape.position());
    Settings s;
    // One-byte variables, because each of these fields takes a single byte in the record; the
    // reads below must keep the record's order, with the name between the frozen byte and the
    // format.
    uint8_t f = 0, fmt = 0, w = 0, p = 0;
    t.readRaw(f);
    t.readString(s.name);
    t.readRaw(fmt);
    t.readRaw(w);
    t.readRaw(p);
    // Checked once after all five reads; a record that ends early gives the default Settings,
    // never a half-filled one.
    if (t.error) return Settings{};
    s.frozen = f, s.format = fmt, s.width = w, s.precision = p;
    return s;
}

// The callback is registered first and runs while editInDialog sits in its modal loop. It stores
// what it sees in locals captured by reference, and the expectations follow once the call has
// returned.
TEST_F(VariableDialog, OpensOnTheViewAndTakesEveryControlAtOk) {
    qText v(&doc.info, 1);
    v.name = "s";
    std::string opened[5];
    // All false at the start, so a callback that never ran would fail the expectations below.
    bool freezeShown = false, nameFocused = false, freezeChecked = false;
    dialogtest::whenModal([&](QWidget* w) {
        opened[0] = dialogtest::editText(w, qTextEditDlg::kName);
        opened[1] = qobject_cast<QComboBox*>(dialogtest::control(w, qTextEditDlg::kFormat))->currentText().toStdString();
        opened[2] = dialogtest::editText(w, qTextEditDlg::kWidth);
        opened[3] = dialogtest::editText(w, qTextEditDlg::kPrecision);
        opened[4] = qobject_cast<QCheckBox*>(dialogtest::control(w, qTextEditDlg::kFreeze))->isChecked() ? "on" : "off";
        freezeShown = dialogtest::control(w, qTextEditDlg::kFreeze)->isVisible();
        nameFocused = QApplication::focusWidget() == dialogtest::control(w, qTextEditDlg::kName);
        // From here on the controls are changed; everything about the opening state has to be read
        // above this step.
        dialogtest::retype(w, qTextEditDlg::kName, "f:x");
        auto* format = qobject_cast<QComboBox*>(dialogtest::control(w, qTextEditDlg::kFormat));
        format->setFocus();
        QTest::keyClick(format, Qt::Key_End);  // the last choice, "Scientific"
        dialogtest::retype(w, qTextEditDlg::kWidth, "9");
        dialogtest::retype(w, qTextEditDlg::kPrecision, "3");
        press(w, qTextEditDlg::kFreeze);
        freezeChecked = qobject_cast<QCheckBox*>(dialogtest::control(w, qTextEditDlg::kFreeze))->isChecked();
        press(w, 1);
    });
    // The view writes its settings to the first tape as they were and to the second as they
    // became; 1 is the result for a changed view, 0 for an unchanged one.
    qTape before, after;
    ASSERT_EQ(v.editInDialog(nullptr, before, after, nullptr, 0), 1);
    EXPECT_TRUE(freezeChecked);
    EXPECT_EQ(opened[0], "s");
    EXPECT_EQ(opened[1], "Auto");
    EXPECT_EQ(opened[2], "6");
    EXPECT_EQ(opened[3], "2");
    EXPECT_EQ(opened[4], "off");
    EXPECT_TRUE(freezeShown);
    EXPECT_TRUE(nameFocused);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(v.name, "f:x");
    EXPECT_EQ(v.format, CELL_SCIENTIFIC);
    EXPECT_EQ(v.widthChars, 9);
    // The template holds one zero per character of width: 9 gives nine zeros, and the opening
    // width of 6 gives the six seen again after the undo below.
    EXPECT_EQ(v.widthTemplate, "000000000");
    EXPECT_EQ(v.precision, 3);
    // Frozen with nothing to copy (no program to bind the name in).
    EXPECT_TRUE(v.isFrozen());
    EXPECT_EQ(v.shown, nullptr);

    const Settings old = settingsOf(before), now = settingsOf(after);
    EXPECT_EQ(old.frozen, 0);
    EXPECT_EQ(old.name, "s");
    EXPECT_EQ(old.format, CELL_AUTO);
    EXPECT_EQ(old.width, 6);
    EXPECT_EQ(old.precision, 2);
    // The record's byte holds the flag's own value, so it is compared with the constant and not
    // with true.
    EXPECT_EQ(now.frozen, qText::FROZEN);
    EXPECT_EQ(now.name, "f:x");
    EXPECT_EQ(now.format, CELL_SCIENTIFIC);
    EXPECT_EQ(now.width, 9);
    EXPECT_EQ(now.precision, 3);

    // Undo and redo through the records.
    v.loadSettings(before.buffer(), int(before.position()), nullptr);
    EXPECT_EQ(v.name, "s");
    EXPECT_EQ(v.format, CELL_AUTO);
    // The template follows the width restored from the record, although the record itself carries
    // just the number.
    EXPECT_EQ(v.widthTemplate, "000000");
    EXPECT_EQ(v.precision, 2);
    v.loadSettings(after.buffer(), int(after.position()), nullptr);
    EXPECT_EQ(v.name, "f:x");
    EXPECT_EQ(v.widthTemplate, "000000000");
}

// Both ways out must give 0 and write nothing. View and tapes are made anew in each turn, so the
// second turn does not inherit state from the first.
TEST_F(VariableDialog, CancelAndAnUnchangedOkLeaveViewAndTapesAlone) {
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "Cancel" : "unchanged OK");
        qText v(&doc.info, 1);
        v.name = "s";
        dialogtest::whenModal([cancel](QWidget* w) {
            if (cancel) {
                // Both values differ from the view's "s" and 6, so finding those unchanged
                // afterwards shows that Cancel threw the typed text away.
                dialogtest::retype(w, qTextEditDlg::kName, "other");
                dialogtest::retype(w, qTextEditDlg::kWidth, "12");
                press(w, 2);
            } else {
                press(w, 1);
            }
        });
        qTape before, after;
        EXPECT_EQ(v.editInDialog(nullptr, before, after, nullptr, 0), 0);
        EXPECT_EQ(v.name, "s");
        EXPECT_EQ(v.widthChars, 6);
        // An empty tape means there is no undo record for an edit that changed nothing.
        EXPECT_EQ(before.position(), 0u);
        EXPECT_EQ(after.position(), 0u);
    }
}

// A name with a row selector, such as x.1, is good for a table column but refused for a variable
// view.
TEST_F(VariableDialog, AnIllegalNameKeepsTheDialogOpen) {
    qText v(&doc.info, 1);
    bool stayed = false;
    bool focusOnName = false;
    dialogtest::whenModal([&](QWidget* w) {
        dialogtest::retype(w, qTextEditDlg::kName, "x.1");
        press(w, 1);
        // The click is handled before press returns, so the dialog's reaction to the bad name can
        // be read right here.
        stayed = QApplication::activeModalWidget() == w;
        focusOnName = QApplication::focusWidget() == dialogtest::control(w, qTextEditDlg::kName);
        // A legal name and a second OK are needed to end the modal loop; without them editInDialog
        // would not return.
        dialogtest::retype(w, qTextEditDlg::kName, "_y");
        press(w, 1);
    });
    qTape before, after;
    ASSERT_EQ(v.editInDialog(nullptr, before, after, nullptr, 0), 1);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(focusOnName);
    EXPECT_EQ(v.name, "_y");
    // Exactly one box: the first OK complained, the second did not.
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].first, "Variable");
    EXPECT_EQ(boxes()[0].second, "Illegal variable name: x.1");
}

// The last argument of editInDialog selects this form: with 1 the freeze box is hidden and the
// name disabled, with 0 both can be used.
TEST_F(VariableDialog, TheStandAloneFormKeepsNameAndFrozenState) {
    qText v(&doc.info, 1);
    v.name = "s";
    v.shown = vars.scalar(4.5, "s");
    v.setFrozen(true);
    ASSERT_TRUE(v.isFrozen());
    // Set to the opposite of what is expected, so the callback has to have run for the checks to
    // pass.
    bool freezeShown = true, nameEnabled = true;
    dialogtest::whenModal([&](QWidget* w) {
        freezeShown = dialogtest::control(w, qTextEditDlg::kFreeze)->isVisible();
        nameEnabled = dialogtest::control(w, qTextEditDlg::kName)->isEnabled();
        dialogtest::retype(w, qTextEditDlg::kPrecision, "5");
        press(w, 1);
    });
    qTape before, after;
    ASSERT_EQ(v.editInDialog(nullptr, before, after, nullptr, 1), 1);
    EXPECT_FALSE(freezeShown);
    EXPECT_FALSE(nameEnabled);
    EXPECT_EQ(v.name, "s");
    EXPECT_EQ(v.precision, 5);
    EXPECT_TRUE(v.isFrozen());
    ASSERT_NE(v.shown, nullptr);
    EXPECT_EQ(v.shown->data->realValue(), 4.5);
    // The frozen state still goes into the record, although this form offers no control for it.
    EXPECT_EQ(settingsOf(after).frozen, qText::FROZEN);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(VariableDialog, ANewNameOfAFrozenViewAsksFirst) {
    for (const int answer : {qIDCANCEL, qIDOK}) {
        SCOPED_TRACE(answer == qIDOK ? "OK" : "Cancel");
        // Both turns share the fixture's UI; without clearing it the second turn would count two
        // boxes instead of one.
        ui.clearRequests();
        qText v(&doc.info, 1);
        v.name = "s";
        v.shown = vars.scalar(2.0, "s");
        v.setFrozen(true);
        ASSERT_TRUE(v.isFrozen());
        // The reply is set before the dialog opens, because the question comes up while
        // editInDialog is still running.
        ui.answerButton(answer);
        dialogtest::whenModal([](QWidget* w) {
            dialogtest::retype(w, qTextEditDlg::kName, "t");
            press(w, 1);
        });
        qTape before, after;
        // Kept in a variable because the expected result depends on the answer: 0 after Cancel, 1
        // after OK.
        const int changed = v.editInDialog(nullptr, before, after, nullptr, 0);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].first, "Number");
        EXPECT_EQ(boxes()[0].second, "Data was modified while in Freeze Data mode!\nWill refresh and freeze again.");
        if (answer == qIDCANCEL) {
            EXPECT_EQ(changed, 0);
            EXPECT_EQ(v.name, "s");
            EXPECT_EQ(before.position(), 0u);
            ASSERT_NE(v.shown, nullptr);
            // Refusing the refresh keeps the frozen value as well as the old name.
            EXPECT_EQ(v.shown->data->realValue(), 2.0);
        } else {
            EXPECT_EQ(changed, 1);
            EXPECT_EQ(v.name, "t");
            // Refreshed (no program: nothing bound) and frozen again.
            EXPECT_TRUE(v.isFrozen());
            EXPECT_EQ(v.shown, nullptr);
            // The two records differ in the name, so undo can bring back "s" and redo "t".
            EXPECT_EQ(settingsOf(before).name, "s");
            EXPECT_EQ(settingsOf(after).name, "t");
            EXPECT_EQ(settingsOf(after).frozen, qText::FROZEN);
        }
    }
}

}  // namespace
