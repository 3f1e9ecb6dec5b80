// The Editor Options and Document Options dialogs run from the frame's
// Options menu on real widgets offscreen, through the modal loop: what OK
// and Cancel leave in the options, and what reaches the open program
// windows and documents.
#include "doceditor/editor/qdocopdlg.h"
#include "doceditor/editor/qdocoptions.h"
#include "docpane/qdocpane.h"
#include "editors/panes/qeditor.h"
#include "editors/panes/qeditoropdlg.h"
#include "program/panes/qmsgeditor.h"
#include "program/panes/qprogcommands.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "tests/doceditor_pane/docpanes_installed.h"
#include "tests/program_panes/framefixture.h"

#include <QApplication>
#include <QPalette>
#include <QComboBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

namespace {

// The application's editor options, at their start-up defaults for the
// test's span (they outlive the frame's editors, which point at its fonts).
struct EditorOptionsScope {
    qEditorOptions saved;
    EditorOptionsScope() {
        // The options are moved out and replaced by a fresh object before makeDefaults, so nothing
        // an earlier test set can show through the defaults.
        saved = std::move(qProgEditor::options());
        qProgEditor::options() = qEditorOptions();
        qProgEditor::options().makeDefaults();
    }
    // As the first base of OptionDialogs this is destroyed last, after the frame and its editors,
    // so no editor is left pointing at a font of the options replaced here.
    ~EditorOptionsScope() { qProgEditor::options() = std::move(saved); }
};

// The order of the bases matters: the options get their defaults and the document panes are
// installed before the frame is built, and both are undone after it has gone.
struct OptionDialogs : EditorOptionsScope, DocPanesInstalled, FrameFixture, ::testing::Test {
    // Once dialog D runs: act on it, then press the button (OK or Cancel)
    // as a user clicks it. acted tells whether it ran.
    template <class D>
    void whenRunning(std::function<void(D&)> act, int button) {
        // Cleared on each call, so a test that opens the dialog several times in a loop can't pass
        // on the acted of an earlier round.
        acted = false;
        auto* timer = new QTimer;
        timer->setInterval(5);
        // The command that opens the dialog blocks in its modal loop, so the action has to be
        // armed beforehand and run from a timer inside that loop. act and button are captured by
        // value because they are parameters that end when whenRunning returns, before the first
        // tick.
        QObject::connect(timer, &QTimer::timeout, [this, timer, act, button] {
            D* d = D::running();
            // Until the dialog exists and its button is on screen a tick does nothing, and the
            // next one tries again 5 ms later.
            if (!d || !d->controlWidget(button) || !d->controlWidget(button)->isVisible()) return;
            // Stopped before act runs, as act and the click may turn the event loop and a second
            // tick would act twice. The timer is inside its own signal here, so it is deleted
            // later rather than at once.
            timer->stop();
            timer->deleteLater();
            acted = true;
            act(*d);
            QTest::mouseClick(d->controlWidget(button), Qt::LeftButton);
        });
        timer->start();
    }
    qEditorOptions& editor() { return qProgEditor::options(); }
    qDocumentOptions& document() { return docEditorEnv().options; }
    // Returns once the dialog has closed, so whenRunning must come before it and the results can
    // be checked right after it.
    int editorCommand() { return frame->onCommand(qCM_EDITOR_OPTIONS, 0); }
    int documentCommand() { return frame->onCommand(qCM_DOCUMENT_OPTIONS, 0); }
    // Gives the index of the first entry with exactly this face name, or -1 when the list has
    // none.
    static int faceIndex(qEditorOpDlg& d, const std::string& face) {
        for (int i = 0; i < d.faceBox()->count(); ++i)
            if (d.faceBox()->itemText(i) == face) return i;
        return -1;
    }
    static void pick(qEditorOpDlg& d, const std::string& face) {
        const int i = faceIndex(d, face);
        // A failed assertion here returns from pick alone; the calling action goes on and the
        // dialog still gets its button click, so the modal loop ends.
        ASSERT_GE(i, 0) << face;
        d.faceBox()->setSelection(i);
    }
    // A program window with n more modules and an input file.
    qProgram* programWithModules(int n) {
        // The checks in this function are EXPECT ones because gtest's ASSERT macros need a
        // function returning void.
        qProgram* p = frame->newProgram();
        EXPECT_NE(p, nullptr);
        for (int i = 0; i < n; ++i) {
            // The same index serves for inserting and for finding the entry again: with n = 2, m0
            // goes in at 0 and m1 at 1, ahead of the module the program started with.
            p->moduleList->insertEntry(i, ("m" + std::to_string(i)).c_str(), ("m" + std::to_string(i) + ".tav").c_str());
            p->moduleList->entries[static_cast<std::size_t>(i)]->editor = p->makeModuleEditor();
        }
        // The entries were put straight into the list, so the tabs have to be rebuilt before a
        // test walks tabCount and moduleTable.
        p->rebuildModuleTabs();
        EXPECT_EQ(p->onCommand(qCM_NEW_INPUT, 0), 1);
        tavSettle();
        return p;
    }
    bool acted = false;
};

TEST_F(OptionDialogs, EditorDialogShowsTheOptions) {
    whenRunning<qEditorOpDlg>(
        [](qEditorOpDlg& d) {
            EXPECT_EQ(d.faceBox()->itemText(d.faceBox()->selection()), "Default");
            EXPECT_EQ(d.faceBox()->itemText(d.faceBox()->count() - 1), "Default");
            EXPECT_GE(faceIndex(d, "Courier New"), 0);  // fixed pitch
            EXPECT_LT(faceIndex(d, "Arial"), 0);        // not
            EXPECT_EQ(d.sizeBox()->editText(), "10");
            // One entry for each size from 4 to 127: 127 - 4 + 1 = 124.
            EXPECT_EQ(d.sizeBox()->count(), 124);
            // Colour boxes 0, 1 and 2 stand for text, keyword and comment, the order in which the
            // settings line gives their codes.
            EXPECT_EQ(d.colorBox(1)->selection(), 11);
            EXPECT_EQ(d.colorBox(2)->selection(), 3);
            EXPECT_EQ(d.colorBox(0)->selection(), 0);
            EXPECT_EQ(d.undoBox()->getText(), "25");
            EXPECT_EQ(d.controlWidget(zIDOK)->window()->windowTitle().toStdString(), "Editor Options");
        },
        zIDCANCEL);
    EXPECT_EQ(editorCommand(), 1);
    EXPECT_TRUE(acted);
}

// "Default" is always 10 points, not bold: size box and check box say
// nothing while it stays chosen.
TEST_F(OptionDialogs, DefaultWhileDefaultChangesNothing) {
    struct Case {
        const char* size;
        bool bold;
    } cases[] = {{"10", true}, {"14", false}, {"3", true}, {"x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The pointer is compared, not just the settings, so a font rebuilt with equal values
        // would count as a change.
        const zFont* font = editor().screenFont;
        whenRunning<qEditorOpDlg>(
            [&](qEditorOpDlg& d) {
                d.sizeBox()->setEditText(c.size);
                // Without a position QTest clicks the middle of the widget, which can lie beyond
                // the check box's label; 4, 4 lands on its square at the left.
                if (c.bold) QTest::mouseClick(d.controlWidget(qEditorOpDlg::kBold), Qt::LeftButton, {}, QPoint(4, 4));
            },
            zIDOK);
        editorCommand();
        ASSERT_TRUE(acted);
        EXPECT_EQ(editor().screenFont, font);
        // After face and size, the last five numbers are the codes of text, keyword, comment and
        // background and the undo depth: 0, 11, 3, 0 and 25.
        EXPECT_EQ(editor().settingsLine(), "Default,10 0 0 11 3 0 25");
    }
}

// A size outside 4 to 127 keeps the size the options have; the face and the
// bold flag still change.
TEST_F(OptionDialogs, SizeOutsideTheListKeepsTheSize) {
    editor().setFont(nullptr, "Courier New", 12, 0);
    // The nearest sizes on either side of the range, then text that is no number and an empty box.
    for (const char* size : {"3", "128", "abc", ""}) {
        SCOPED_TRACE(size);
        whenRunning<qEditorOpDlg>([&](qEditorOpDlg& d) { d.sizeBox()->setEditText(size); }, zIDOK);
        editorCommand();
        ASSERT_TRUE(acted);
        EXPECT_EQ(editor().pointSize, 12);
        EXPECT_EQ(editor().faceName, "Courier New");
    }
    // From Courier New at 12, choosing Default gives its own 10 points: neither the 20 typed nor
    // the 12 kept in the rounds above.
    whenRunning<qEditorOpDlg>(
        [&](qEditorOpDlg& d) {
            pick(d, "Default");
            d.sizeBox()->setEditText("20");
        },
        zIDOK);
    editorCommand();
    EXPECT_EQ(editor().settingsLine(), "Default,10 0 0 11 3 0 25");
}

TEST_F(OptionDialogs, EditorCancelChangesNothing) {
    const std::string line = editor().settingsLine();
    const zFont* font = editor().screenFont;
    // Face, size, a colour and the undo depth are all changed from their defaults, so any one of
    // them leaking through Cancel would show in the settings line.
    whenRunning<qEditorOpDlg>(
        [&](qEditorOpDlg& d) {
            pick(d, "Courier New");
            d.sizeBox()->setEditText("16");
            d.colorBox(1)->setSelection(9);
            d.undoBox()->setEditText("5");
        },
        zIDCANCEL);
    editorCommand();
    ASSERT_TRUE(acted);
    EXPECT_EQ(editor().settingsLine(), line);
    EXPECT_EQ(editor().screenFont, font);
}

TEST_F(OptionDialogs, UndoLevelsTakeTwoDigits) {
    whenRunning<qEditorOpDlg>(
        [&](qEditorOpDlg& d) {
            // The box starts with 25, already two digits, so it is emptied first. The digits are
            // then typed as keys, since a limit on typing has to be met by key strokes: of 123 the
            // 3 is refused.
            d.undoBox()->setEditText("");
            QTest::keyClicks(d.controlWidget(qEditorOpDlg::kUndo), "123");
            EXPECT_EQ(d.undoBox()->getText(), "12");
        },
        zIDOK);
    editorCommand();
    ASSERT_TRUE(acted);
    EXPECT_EQ(editor().undoLevels, 12);
}

// OK gives every open program window the new font and cell: its module
// editors, its message pane and its input file; colours and undo depth too.
TEST_F(OptionDialogs, EditorOkReachesEveryProgramWindow) {
    // Two windows with different numbers of modules, so that reaching just the active window or
    // just the first module would fail.
    qProgram* windows[2] = {programWithModules(2), programWithModules(1)};
    whenRunning<qEditorOpDlg>(
        [&](qEditorOpDlg& d) {
            pick(d, "Courier New");
            d.sizeBox()->setEditText("14");
            d.colorBox(1)->setSelection(9);  // light red keywords
            d.undoBox()->setEditText("40");
        },
        zIDOK);
    editorCommand();
    ASSERT_TRUE(acted);
    const qEditorOptions& o = editor();
    EXPECT_EQ(o.settingsLine(), "Courier New,14 0 0 9 3 0 40");
    ASSERT_NE(o.screenFont, nullptr);
    // 14 * 96 / 72 = 18.67, rounded to 19.
    EXPECT_EQ(o.screenFont->pixelSize(), 19);  // 14 points at 96 dots per inch
    EXPECT_EQ(o.keyword, zRGB(255, 0, 0));
    for (qProgram* p : windows) {
        int editors = 0;
        for (int k = 0; k < p->tabCount; ++k) {
            // Each tab leads through its module's first instance to that module's editor, and
            // editorPane gives the pane showing it.
            qEditor* pane = p->editorPane(p->moduleTable[static_cast<std::size_t>(k)]->firstInstance()->editor.get());
            ASSERT_NE(pane, nullptr);
            EXPECT_EQ(pane->screenFont, o.screenFont);
            EXPECT_EQ(pane->charWidth, o.charWidth);
            EXPECT_EQ(pane->keywordColor, zRGB(255, 0, 0));
            EXPECT_EQ(pane->undoList.highestIndex, 40);
            ++editors;
        }
        // Even the window with one added module has its starting module too; the count also keeps
        // the loop from passing with no tabs at all.
        EXPECT_GE(editors, 2);
        qEditor* input = p->editorPane(p->inputEditor);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->screenFont, o.screenFont);
        EXPECT_EQ(input->charWidth, o.charWidth);
        ASSERT_NE(p->messagePane, nullptr);
        EXPECT_EQ(p->messagePane->screenFont, o.screenFont);
        EXPECT_EQ(p->messagePane->charWidth, o.charWidth);
    }
    // A window made afterwards starts with them.
    qProgram* later = programWithModules(0);
    EXPECT_EQ(later->editorPane(later->inputEditor)->screenFont, o.screenFont);
}

TEST_F(OptionDialogs, DocumentDialogShowsTheOptions) {
    whenRunning<qDocOpDlg>(
        [](qDocOpDlg& d) {
            EXPECT_TRUE(d.checkBox(qDocOpDlg::kViewRuler)->isChecked());
            EXPECT_FALSE(d.checkBox(qDocOpDlg::kViewMargins)->isChecked());
            EXPECT_TRUE(d.checkBox(qDocOpDlg::kPrinterPage)->isChecked());
            EXPECT_EQ(d.unitsBox()->count(), 2);
            EXPECT_EQ(d.unitsBox()->itemText(1), "Centimeter");
            EXPECT_EQ(d.unitsBox()->selection(), 0);
            EXPECT_EQ(d.colorBox(2)->selection(), 8);
            EXPECT_EQ(d.undoBox()->getText(), "25");
            EXPECT_EQ(d.controlWidget(zIDOK)->window()->windowTitle().toStdString(), "Document Options");
        },
        zIDCANCEL);
    EXPECT_EQ(documentCommand(), 1);
    EXPECT_TRUE(acted);
}

TEST_F(OptionDialogs, DocumentCancelChangesNothing) {
    const std::string line = document().settingsLine();
    whenRunning<qDocOpDlg>(
        [](qDocOpDlg& d) {
            // Walks the check boxes by id, so it relies on the ids from kViewRuler to kPrinterPage
            // being consecutive. Each box is flipped from whatever it showed.
            for (int id = qDocOpDlg::kViewRuler; id <= qDocOpDlg::kPrinterPage; ++id)
                QTest::mouseClick(d.controlWidget(id), Qt::LeftButton, {}, QPoint(4, 4));
            d.unitsBox()->setSelection(1);
            d.colorBox(1)->setSelection(4);
            d.undoBox()->setEditText("3");
        },
        zIDCANCEL);
    documentCommand();
    ASSERT_TRUE(acted);
    EXPECT_EQ(document().settingsLine(), line);
}

TEST_F(OptionDialogs, AutoForegroundTakesTheDesktopsTextColour) {
    // Starts from code 17 with a colour of its own, 1, 2, 3, so that going back to code 0 must
    // also replace the stored colour and not just the code.
    document().foregroundCode = 17;
    document().foreground = {1, 2, 3, 0};
    whenRunning<qDocOpDlg>(
        [](qDocOpDlg& d) {
            EXPECT_EQ(d.colorBox(0)->selection(), 17);
            d.colorBox(0)->setSelection(0);
        },
        zIDOK);
    documentCommand();
    ASSERT_TRUE(acted);
    const zColor t = zApp::instance().sysColor(zCOLOR_WINDOWTEXT);
    EXPECT_EQ(document().foregroundCode, 0);
    EXPECT_EQ(document().foreground.red, zRed(t));
    EXPECT_EQ(document().foreground.green, zGreen(t));
    EXPECT_EQ(document().foreground.blue, zBlue(t));
}

// The view switches are for documents made from now on; colours and undo
// depth reach the open ones.
TEST_F(OptionDialogs, DocumentOkReachesOpenDocuments) {
    qProgram* before = frame->newProgram();
    ASSERT_NE(before, nullptr);
    tavSettle();
    // The cast succeeds because the fixture installed the real document panes; the ruler and
    // colours are read from that class.
    auto* report = dynamic_cast<qDocPane*>(before->report);
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->rulerShown, 1);
    whenRunning<qDocOpDlg>(
        [](qDocOpDlg& d) {
            // The ruler is on by default, so one click turns it off for later documents.
            QTest::mouseClick(d.controlWidget(qDocOpDlg::kViewRuler), Qt::LeftButton, {}, QPoint(4, 4));
            d.colorBox(1)->setSelection(15);  // light grey background
            d.undoBox()->setEditText("9");
        },
        zIDOK);
    documentCommand();
    ASSERT_TRUE(acted);
    EXPECT_EQ(document().viewRuler, 0);
    EXPECT_EQ(document().backgroundCode, 15);
    EXPECT_EQ(report->rulerShown, 1);
    EXPECT_EQ(report->backgroundColor(), zRGB(192, 192, 192));
    EXPECT_EQ(report->selUndo.highestIndex, 9);
    tavSettle();
    // The pixel is taken 30 in from the lower right corner, clear of the ruler and of any text at
    // the top, so it shows the painted background and not just the stored colour.
    const zBitmap shot = report->grab();
    EXPECT_EQ(shot.pixel(shot.width() - 30, shot.height() - 30), zRGB(192, 192, 192));
    qProgram* after = frame->newProgram();
    ASSERT_NE(after, nullptr);
    tavSettle();
    auto* fresh = dynamic_cast<qDocPane*>(after->report);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->rulerShown, 0);
    EXPECT_EQ(fresh->backgroundColor(), zRGB(192, 192, 192));
}

// A change of the desktop's colours: the editor options' automatic colours
// follow it and the others stay; the documents' foreground and background
// become automatic again, open documents included.
TEST_F(OptionDialogs, SystemColoursRefreshTheAutomaticOnes) {
    qProgram* p = frame->newProgram();
    ASSERT_NE(p, nullptr);
    tavSettle();
    // In the order text, keyword, comment, background: 0 is automatic, so text and background must
    // follow the palette, while 17 and 3 must keep the colours given here.
    const int32_t codes[4] = {0, 17, 3, 0};
    const zColor colors[4] = {zRGB(0, 0, 0), zRGB(1, 2, 3), zRGB(0, 128, 0), zRGB(255, 255, 255)};
    editor().setColors(codes, colors);
    // Both document codes are set away from 0 first, otherwise their return to automatic could not
    // be seen.
    document().foregroundCode = 17;
    document().foreground = {9, 9, 9, 0};
    document().backgroundCode = 4;
    document().background = {0, 0, 128, 0};
    const QPalette old = QApplication::palette();
    QPalette changed = old;
    changed.setColor(QPalette::Text, QColor(20, 30, 40));
    changed.setColor(QPalette::Base, QColor(250, 240, 200));
    // Setting the application's palette plays the part of the desktop's change; the windows hear
    // of it through events, hence the settling before the checks.
    QApplication::setPalette(changed);
    tavSettle();
    EXPECT_EQ(editor().text, zRGB(20, 30, 40));
    EXPECT_EQ(editor().background, zRGB(250, 240, 200));
    EXPECT_EQ(editor().keyword, zRGB(1, 2, 3));
    EXPECT_EQ(editor().comment, zRGB(0, 128, 0));
    EXPECT_EQ(document().foregroundCode, 0);
    EXPECT_EQ(document().backgroundCode, 0);
    EXPECT_EQ(document().foreground.red, 20);
    EXPECT_EQ(document().background.blue, 200);
    auto* report = dynamic_cast<qDocPane*>(p->report);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->backgroundColor(), zRGB(250, 240, 200));
    qEditor* pane = p->editorPane(p->moduleTable[0]->firstInstance()->editor.get());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->backColor, zRGB(250, 240, 200));
    // The palette belongs to the whole application, so it is put back for the tests that follow,
    // and the change is settled while the frame still exists.
    QApplication::setPalette(old);
    tavSettle();
}

}  // namespace
