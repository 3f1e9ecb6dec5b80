// The document pane in its program window, in the frame of apps/tavoret,
// offscreen: the menu rules over the document's states, the dispatcher's
// keys, bar clicks and memory guard, the bars following focus, editable
// mode and selection, Print (busy, waiting for layout, a page range into a
// PDF), Insert Date with its dialog, and the Field and Viewer popups
// through the dispatcher. Keys are typed into the focused pane and reach
// the pane through the frame's accelerators and the window.

#include <cctype>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "doceditor/editor/qdocoptions.h"
#include "docpane/qdocpane.h"
#include "docmodel/qdate.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "platform/qt/zbitmap.h"
#include "platform/qt/zclipboard.h"
#include "program/panes/qprogcommands.h"
#include "tests/doceditor_pane/docpane_text.h"
#include "tests/doceditor_pane/docpanes_installed.h"
#include "tests/editors_panes/editor_text.h"
#include "tests/program_panes/framefixture.h"
#include "ui/qdatedlg.h"
#include "ui/qdocbar.h"
#include "ui/qprintdlg.h"
#include "ui/qprinterdisplay.h"
#include "ui/qprintmanager.h"
#include "tests/common/docbody.h"
#include "tests/common/poppler.h"
#include "tests/common/dialogtest.h"
#include "tests/common/tavtest.h"
#include "tests/common/uirequests.h"
#include "ui/qstatusbar.h"

// Qt's own last: its qRgb function would hide the colour type.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

namespace {

struct DocFrame : DocPanesInstalled, FrameFixture {
    qProgram* p = nullptr;
    qDocPane* report = nullptr;
    uint64_t memory = uint64_t(1) << 32;

    DocFrame() {
        p = frame->newProgram();
        EXPECT_NE(p, nullptr);
        if (!p) return;
        p->memoryProbe = [this] { return memory; };
        report = static_cast<qDocPane*>(p->report);
        p->onDocumentTabSelected(0);
        tavSettle();
        focusReport();
    }
    qDocBar& bar() { return frame->docBar(); }
    qToolBar& progBar() { return frame->toolBar(); }

    void focusReport() {
        p->focusPane(report);
        tavSettle();
        runIdle();
    }
    // The editor's idle steps until it has no work left.
    void runIdle(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        DocPaneText::runIdle(report, file, line);
    }
    // Replaces the body by these paragraphs (no undo step) and lays it out.
    void setBody(const std::vector<std::string>& paras, const char* file = __builtin_FILE(),
                 int line = __builtin_LINE()) {
        DocPaneText::setBody(report, paras, file, line);
    }
    std::string para(int i) { return DocPaneText::para(report, i); }
    void caretAt(int para, int chr) { DocPaneText::caretAt(report, para, chr); }
    void select(int sp, int sc, int ep, int ec) {
        caretAt(sp, sc);
        report->caretInfo.caretPara = report->bodyStart() + ep;
        report->caretInfo.caretChar = ec;
        report->caretInfo.caretLine = -1;
        report->relocateCaret();
        report->setMovingEnd();
        report->updateSelection();
        report->syncFormatState(1);
        runIdle();
    }
    // The key typed into the focused pane.
    void type(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k, mods);
        tavSettle();
        runIdle();
    }
    // A button of the document bar clicked with the mouse.
    void clickBar(int item) {
        const qToolBarItem& it = bar().item(item);
        ASSERT_NE(it.button, nullptr);
        QTest::mouseClick(it.button->widget(), Qt::LeftButton);
        tavSettle();
        runIdle();
    }
    int beeps() const { return tavBeeps(ui); }
    // The menus' states as a menu opening asks for them.
    void openMenus() { p->updateMenus(); }
    bool enabled(int id) const { return frame->isItemEnabled(id); }
    bool checked(int id) const { return frame->isItemChecked(id); }
};

// Runs f on the modal dialog once it shows.
void whenModal(std::function<void(QWidget*)> f) {
    QTimer::singleShot(0, [f] {
        QWidget* w = dialogtest::modalDialog();
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        }
        f(w);
    });
}

void clickId(QWidget* w, int id) {
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->property("zid").toInt() == id) {
            if (auto* r = qobject_cast<QRadioButton*>(b)) r->click();
            else QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no button " << id;
}

}  // namespace

// ---------------------------------------------------------------- menu rules

// The document's menu entries over its states: editable or not, a
// selection, a pasteable clipboard, something to undo, a spelling check
// waiting for its answer, the equation service ready.
TEST(DocPaneMenus, RulesOverTheDocumentsStates) {
    DocFrame f;
    ASSERT_NE(f.report, nullptr);
    bool spellerWaiting = false, equationReady = false;
    docEditorEnv().speller.isOpen = [&] { return spellerWaiting; };
    docEditorEnv().speller.isDialogActive = [&] { return spellerWaiting; };
    docEditorEnv().equationReady = [&] { return equationReady; };
    struct Case {
        bool editable, selection, clipboard, undo, speller, equation;
        // Expected: Copy, Cut, Delete, Paste, Undo, Select All, Replace,
        // Insert Date, Equation, Word spelling, View Ruler, Print.
        std::vector<bool> expect;
    };
    const std::vector<Case> cases = {
        {true, false, false, false, false, false, {0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1}},
        {true, true, false, false, false, false, {1, 1, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1}},
        {true, false, true, false, false, true, {0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1}},
        {true, false, false, true, false, false, {0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1}},
        {true, false, false, true, true, true, {0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 1}},
        {false, true, true, true, false, true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    const int ids[] = {qCM_COPY, qCM_CUT,          qCM_DELETE,     qCM_PASTE,      qCM_UNDO,       qCM_SELECT_ALL,
                       qCM_REPLACE, qCM_INSERT_DATE, qCM_INSERT_EQUATION, qCM_SPELL_WORD, qCM_VIEW_RULER, qCM_PRINT};
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(testing::Message() << "case " << n);
        f.report->setEditable(true);
        f.report->clear();
        f.setBody({"alpha beta"});
        if (c.undo) {
            f.caretAt(0, 5);
            ASSERT_TRUE(f.report->typeText("x", 1));
            f.report->closeUndoStep();
            f.runIdle();
        }
        if (c.selection) f.select(0, 0, 0, 5);
        else f.caretAt(0, 0);
        if (c.clipboard) zClipboard::setText("pasted");
        else zClipboard::clear();
        spellerWaiting = c.speller;
        f.report->spellingActive = c.speller ? 1 : 0;
        equationReady = c.equation;
        f.report->setEditable(c.editable);
        f.openMenus();
        for (std::size_t i = 0; i < std::size(ids); ++i) EXPECT_EQ(f.enabled(ids[i]), bool(c.expect[i])) << ids[i];
    }
    f.report->spellingActive = 0;
    f.report->setEditable(true);
    // Checks follow the document's switches the next time a menu opens.
    f.openMenus();
    EXPECT_TRUE(f.checked(qCM_VIEW_RULER));
    EXPECT_FALSE(f.checked(qCM_VIEW_WHOLE_PAGE));
    EXPECT_TRUE(f.checked(qCM_UNITS_CM) != f.checked(qCM_UNITS_INCH));
    const bool fields = f.checked(qCM_UPDATE_FIELDS);
    EXPECT_EQ(f.report->onCommand(qCM_UPDATE_FIELDS, 0), 1);
    EXPECT_EQ(f.checked(qCM_UPDATE_FIELDS), fields);
    f.openMenus();
    EXPECT_EQ(f.checked(qCM_UPDATE_FIELDS), !fields);
    f.report->onCommand(qCM_UNITS_INCH, 0);
    f.openMenus();
    EXPECT_TRUE(f.checked(qCM_UNITS_INCH));
    EXPECT_FALSE(f.checked(qCM_UNITS_CM));
}

// The document form of the menu bar: Insert, Format and Tools, Go to Page
// in Search; Delete Line, Block and Fold gone from Edit. The program
// editor's form takes them back.
TEST(DocPaneMenus, DocumentFormOfTheMenuBar) {
    DocFrame f;
    ASSERT_NE(f.report, nullptr);
    EXPECT_EQ(f.frame->menuForm, 1);
    EXPECT_TRUE(f.frame->isMenuShown(&f.frame->menu(qMenuId::Insert)));
    EXPECT_TRUE(f.frame->menu(qMenuId::Search).isItemShown(qCM_GO_PAGE));
    EXPECT_FALSE(f.frame->menu(qMenuId::Search).isItemShown(qCM_GO_LINE));
    EXPECT_FALSE(f.frame->menu(qMenuId::Edit).isItemShown(qCM_BLOCK));
    EXPECT_EQ(f.frame->menu(qMenuId::Search).itemHint(qCM_GO_PAGE), "Go to specified page");
    f.p->focusPane(f.p->editorPane(f.p->mainEditor));
    tavSettle();
    EXPECT_EQ(f.frame->menuForm, 0);
    EXPECT_FALSE(f.frame->isMenuShown(&f.frame->menu(qMenuId::Tools)));
    EXPECT_TRUE(f.frame->menu(qMenuId::Edit).isItemShown(qCM_BLOCK));
    EXPECT_FALSE(f.frame->menu(qMenuId::Search).isItemShown(qCM_GO_PAGE));
    EXPECT_FALSE(f.enabled(qCM_VIEW_RULER));
}

namespace {

// The mnemonic letter of a menu text ("Clos&e All" gives 'E'), 0 without.
char mnemonicOf(const std::string& text) {
    const std::string label = text.substr(0, text.find('\t'));
    for (std::size_t i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != '&') continue;
        if (label[i + 1] == '&') {
            ++i;
            continue;
        }
        return char(std::toupper(static_cast<unsigned char>(label[i + 1])));
    }
    return 0;
}

// The shown entries of a menu level that share a mnemonic, as
// "title: letter in A | B".
void collectClashes(const std::string& title, const std::vector<zMenu::Entry>& entries,
                    std::vector<std::string>& clashes) {
    std::map<char, std::vector<std::string>> byLetter;
    for (const zMenu::Entry& e : entries) {
        if (!e.shown || e.separator) continue;
        if (const char m = mnemonicOf(e.text)) byLetter[m].push_back(e.text);
        if (e.submenu) collectClashes(title + " > " + e.text, e.children, clashes);
    }
    for (const auto& [letter, texts] : byLetter)
        if (texts.size() > 1) {
            std::string line = title + ": " + letter + " in";
            for (const std::string& t : texts) line += " | " + t;
            clashes.push_back(line);
        }
}

}  // namespace

// The Insert menu as the program lays it out: the viewers, the number
// fields and the captions in their sub-menus, whose items are found, set
// and chosen by id like any other; the Window menu's Editor pop-up holds
// Main. In both forms of the menu bar, with the input file and the Extra
// module open or not, no two shown items of a menu (or of a sub-menu)
// share a mnemonic, nor do the menus of the bar.
TEST(DocPaneMenus, SubmenusAndNoMnemonicShared) {
    DocFrame f;
    ASSERT_NE(f.report, nullptr);
    auto submenuIds = [](const zMenu& m, const std::string& title) {
        std::vector<int> ids;
        for (const zMenu::Entry& e : m.entries())
            if (e.submenu && e.text == title)
                for (const zMenu::Entry& c : e.children) ids.push_back(c.id);
        return ids;
    };
    zMenu& insert = f.frame->menu(qMenuId::Insert);
    EXPECT_EQ(submenuIds(insert, "&Viewer\tF11"),
              (std::vector<int>{qCM_INSERT_VARIABLE, qCM_INSERT_TABLE, qCM_INSERT_GRAPH, qCM_INSERT_IMAGE}));
    EXPECT_EQ(submenuIds(insert, "F&ield"), (std::vector<int>{qCM_FIELD_FIGURE, qCM_FIELD_TABLE, qCM_FIELD_REFERENCE,
                                                             qCM_FIELD_EQUATION, qCM_FIELD_PAGE}));
    EXPECT_EQ(submenuIds(insert, "&Caption"),
              (std::vector<int>{qCM_CAPTION_FIGURE, qCM_CAPTION_TABLE, qCM_CAPTION_REFERENCE}));
    for (const zMenu::Entry& e : insert.entries()) EXPECT_NE(e.id, qCM_INSERT_GRAPH);
    const std::vector<int> editor = submenuIds(f.frame->windowMenu(), "&Editor");
    ASSERT_FALSE(editor.empty());
    EXPECT_EQ(editor[0], qCM_MAIN);
    // Sub-menu items answer to their ids through the menus.
    f.openMenus();
    EXPECT_TRUE(f.enabled(qCM_FIELD_PAGE));
    EXPECT_EQ(insert.itemHint(qCM_FIELD_PAGE), "Insert a Page number at the current position");
    f.caretAt(0, 0);
    f.frame->commands.clear();
    EXPECT_TRUE(insert.trigger(qCM_FIELD_PAGE));
    tavSettle();
    f.runIdle();
    EXPECT_EQ(f.frame->commands, (std::vector<std::pair<int, int>>{{qCM_FIELD_PAGE, 0}}));
    EXPECT_TRUE(f.checked(qCM_MAIN));

    auto clashes = [&] {
        std::vector<std::string> out;
        f.openMenus();
        std::vector<zMenu::Entry> bar;
        for (int i = 0; i < qMenuCount; ++i) {
            zMenu& m = f.frame->menu(static_cast<qMenuId>(i));
            if (!f.frame->isMenuShown(&m)) continue;
            // The Window menu lists the program windows as it opens.
            if (&m == &f.frame->windowMenu()) f.frame->refreshWindowMenu();
            zMenu::Entry title;
            title.text = m.title();
            bar.push_back(title);
            collectClashes(m.title(), m.entries(), out);
        }
        collectClashes("menu bar", bar, out);
        return out;
    };
    EXPECT_EQ(f.frame->menuForm, 1);
    EXPECT_EQ(clashes(), std::vector<std::string>{}) << "document form";
    f.p->focusPane(f.p->editorPane(f.p->mainEditor));
    tavSettle();
    ASSERT_EQ(f.frame->menuForm, 0);
    EXPECT_EQ(clashes(), std::vector<std::string>{}) << "program form";
    f.p->onCommand(qCM_NEW_INPUT, 0);
    f.p->onCommand(qCM_OPEN_EXTRA, 0);
    tavSettle();
    f.p->focusPane(f.p->editorPane(f.p->mainEditor));
    tavSettle();
    EXPECT_EQ(clashes(), std::vector<std::string>{}) << "program form, input and Extra open";
    f.focusReport();
    ASSERT_EQ(f.frame->menuForm, 1);
    EXPECT_EQ(clashes(), std::vector<std::string>{}) << "document form, input and Extra open";
}

// The bars' tool tips read as the menus' hints with the keys: on the
// records and on the buttons and boxes themselves.
TEST(DocPaneMenus, ToolTipsAreHintsWithTheirKeys) {
    DocFrame f;
    ASSERT_NE(f.report, nullptr);
    // The program bar's strip is built as the shell shows its bars.
    if (!f.progBar().toolTips()) f.progBar().createStrip();
    ASSERT_NE(f.bar().toolTips(), nullptr);
    ASSERT_NE(f.progBar().toolTips(), nullptr);
    const std::vector<std::pair<int, std::string>> doc = {
        {9801, "Bold text  (Ctrl+B)"},
        {9806, "Subscript  (Ctrl+[)"},
        {9811, "Set a left-aligned tab"},
        {8620, "Insert an Equation at the current position  (Ctrl+Q)"},
        {8802, "Check spelling of word at current position  (Ctrl+W)"},
        {8810, "Character Map"},
        {qDOCBAR_STYLEBOX, "Paragraph style  (Ctrl+T)"},
        {qDOCBAR_SIZEBOX, "Font size  (Ctrl+Shift+H)"},
    };
    for (const auto& [id, tip] : doc) EXPECT_EQ(f.bar().toolTips()->text(id), tip) << id;
    const std::vector<std::pair<int, std::string>> prog = {
        {8101, "Start a new program  (Ctrl+N)"},
        {8201, "Undo the last editing action  (Ctrl+Z)"},
        {8203, "Cut the selected text (copy to the clipboard and delete)  (Ctrl+X)"},
        {8403, "Start/Resume running the current program  (F9)"},
        {8407, "Stop  (F5)"},
        {9512, "Message pane  (Ctrl+M)"},
        {9601, "Help  (F1)"},
    };
    for (const auto& [id, tip] : prog) EXPECT_EQ(f.progBar().toolTips()->text(id), tip) << id;
    // What the pointer shows.
    EXPECT_EQ(f.bar().item(0).button->widget()->toolTip().toStdString(), "Bold text  (Ctrl+B)");
    EXPECT_EQ(f.progBar().item(6).button->widget()->toolTip().toStdString(), "Undo the last editing action  (Ctrl+Z)");
    EXPECT_EQ(f.bar().styleBox()->widget()->toolTip().toStdString(), "Paragraph style  (Ctrl+T)");
}

// ---------------------------------------------------------------- the dispatcher

// Ctrl+[ in the document is Subscript (the key's 8212 from an
// accelerator); 8212 from a bar's control or a menu does nothing; Ctrl+Y
// is left to the window (answer 0); Ctrl+Z undoes through the pane.
TEST(DocPaneCommands, KeysReachTheirCommands) {
    DocFrame f;
    ASSERT_NE(f.report, nullptr);
    f.setBody({"alpha beta"});
    f.select(0, 0, 0, 5);
    ASSERT_EQ(f.report->formatBarState[BAR_SUBSCRIPT], 0);
    f.frame->commands.clear();
    f.type(Qt::Key_BracketLeft, Qt::ControlModifier);
    ASSERT_FALSE(f.frame->commands.empty());
    EXPECT_EQ(f.frame->commands[0], std::make_pair(int(qCM_BLOCK), 1));
    EXPECT_EQ(f.report->formatBarState[BAR_SUBSCRIPT], 1);
    EXPECT_TRUE(f.bar().item(5).state & qTBS_PRESSED);
    const std::string subscripted = f.para(0);
    EXPECT_NE(subscripted, "alpha beta");
    // From a control or a menu: handled, nothing changes.
    EXPECT_EQ(f.report->onCommand(qCM_BLOCK, zCODE_CONTROL | 1), 1);
    EXPECT_EQ(f.report->onCommand(qCM_BLOCK, 0), 1);
    f.runIdle();
    EXPECT_EQ(f.para(0), subscripted);
    EXPECT_EQ(f.report->onCommand(qCM_DELETE_LINE, 1), 0);
    // Ctrl+T and Ctrl+Shift+H open the document bar's style and size lists.
    f.type(Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(f.bar().styleBox()->isDroppedDown());
    f.bar().styleBox()->showDropDown(false);
    f.focusReport();
    f.type(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(f.bar().sizeBox()->isDroppedDown());
    f.bar().sizeBox()->showDropDown(false);
    f.focusReport();
    // Ctrl+Z: the subscript goes.
    f.type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.para(0), "alpha beta");
    // While the speller waits for an answer Undo and Redo do nothing.
    bool waiting = true;
    docEditorEnv().speller.isDialogActive = [&] { return waiting; };
    f.report->spellingActive = 1;
    f.type(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.para(0), "alpha beta");
    f.report->spellingActive = 0;
    f.type(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.para(0), subscripted);
}

// A pane destroyed during its spelling check leaves the speller closed.
TEST(DocPaneCommands, DestroyedPaneClosesItsSpeller) {
    int closed = 0;
    {
        DocFrame f;
        ASSERT_NE(f.report, nullptr);
        docEditorEnv().speller.isOpen = [] { return true; };
        docEditorEnv().speller.close = [&] { ++closed; };
        f.report->spellingActive = 1;
        f.p->draft->setEditable(true);  // the Draft checks nothing
        f.frame->destroyProgram(f.p);
        tavSettle();
        EXPECT_TRUE(f.frame->programWindows().empty());
    }
    EXPECT_EQ(closed, 1);
}

// A click on Bold puts the arrow up before bold applies; a selection of
// mixed bold shows the mixed picture on the bar; clicking sets bold all
// over, clicking again takes it off.
TEST(DocPaneCommands, BarClickSetsTheArrowAndMixedBoldIsShown) {
    DocFrame f;
    ASSERT_NE(f.report, nullptr);
    f.setBody({"plain words"});
    // Bold over "words" by the bar's command on a selection.
    f.select(0, 6, 0, 11);
    f.report->onCommand(qCM_BOLD, 0);
    f.runIdle();
    const std::string once = f.para(0);
    ASSERT_NE(once, "plain words");
    // Across plain and bold text: the mixed state.
    f.select(0, 0, 0, f.report->lineLength(f.report->bodyStart()));
    EXPECT_EQ(f.report->formatBarState[BAR_BOLD], -1);
    const qToolBarItem& it = f.bar().item(0);
    EXPECT_TRUE(it.state & qTBS_MIXED);
    // The grab shows the mixed picture: its pixels differ from the plain
    // picture's at the button's centre band.
    zBitmap mixedGrab = it.button->grab();
    ASSERT_FALSE(mixedGrab.isNull());
    if (std::getenv("TAV_SAVE_GRABS")) mixedGrab.save(tavTmpPath("docbar-mixed-bold.png"));
    f.report->setPaneCursor(qDocEditor::kCursorIBeam);
    f.clickBar(0);
    EXPECT_EQ(f.report->mouseCursorId, qDocEditor::kCursorArrow);
    EXPECT_EQ(f.report->formatBarState[BAR_BOLD], 1);
    EXPECT_TRUE(it.state & qTBS_PRESSED);
    EXPECT_FALSE(it.state & qTBS_MIXED);
    zBitmap pressedGrab = it.button->grab();
    int differing = 0;
    for (int y = 0; y < std::min(mixedGrab.height(), pressedGrab.height()); ++y)
        for (int x = 0; x < std::min(mixedGrab.width(), pressedGrab.width()); ++x)
            if (mixedGrab.pixel(x, y) != pressedGrab.pixel(x, y)) ++differing;
    EXPECT_GT(differing, 10);
    f.clickBar(0);
    EXPECT_EQ(f.report->formatBarState[BAR_BOLD], 0);
    EXPECT_EQ(f.para(0), "plain words");
}

// Under low memory a click on Whole page shows the stop box and the button
// springs back; the document stays; Go to Top still works, and the
// Field popup's choice is refused the same way (it runs through the
// dispatcher).
TEST(DocPaneCommands, LowMemoryRefusesGuardedCommandsOnly) {
    DocFrame f;
    ASSERT_NE(f.report, nullptr);
    f.setBody({"one", "two", "three"});
    f.caretAt(2, 3);
    f.memory = 0x3FFFF;
    f.clickBar(14);
    ASSERT_FALSE(f.boxes().empty());
    EXPECT_EQ(f.boxes().back(), "Memory is very low.  \nOperation aborted.");
    EXPECT_EQ(f.report->view.wholePage, 0);
    EXPECT_FALSE(f.bar().item(14).state & qTBS_PRESSED);
    EXPECT_FALSE(f.bar().item(14).button->isChecked());
    f.type(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(f.report->onCommand(qCM_GO_TOP, 0), 1);
    EXPECT_EQ(f.report->caretInfo.caretPara, f.report->bodyStart());
    EXPECT_EQ(f.report->caretInfo.caretChar, 0);
    const std::size_t shown = f.boxes().size();
    f.ui.answerMenu(0);
    f.report->showFieldPopup(nullptr);
    EXPECT_EQ(f.boxes().size(), shown + 1);
    EXPECT_EQ(f.para(0), "one");
    // With memory back the same choice types a figure number.
    f.memory = 0x40000;
    f.ui.answerMenu(0);
    f.report->showFieldPopup(nullptr);
    f.runIdle();
    EXPECT_EQ(tavHex(f.para(0)), tavHex(std::string("\x0F_\x00one", 6)));
    f.clickBar(14);
    EXPECT_EQ(f.report->view.wholePage, 1);
    EXPECT_TRUE(f.bar().item(14).state & qTBS_PRESSED);
}

// F11 pops up the Viewer menu at the caret, below its line, wherever the
// caret is; no choice inserts nothing.
TEST(DocPaneCommands, ViewerPopupThroughTheUiService) {
    DocFrame f;
    ASSERT_NE(f.report, nullptr);
    f.setBody({"text", "a longer second line"});
    struct Place {
        int para, chr;
    };
    int lastX = -1, lastY = -1;
    for (const Place at : {Place{0, 0}, Place{1, 8}, Place{1, 20}}) {
        SCOPED_TRACE(std::to_string(at.para) + ":" + std::to_string(at.chr));
        f.caretAt(at.para, at.chr);
        // Where the caret shows: its line's bottom is below its top by its
        // height (made even, so one pixel more for an odd one).
        f.report->placeCaret();
        f.ui.clearRequests();
        f.ui.answerMenu(-1);
        f.type(Qt::Key_F11);
        const qUIRequest* menu = nullptr;
        for (const qUIRequest& r : f.ui.requests())
            if (r.kind == qUIRequestKind::Menu) menu = &r;
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->items, (std::vector<std::string>{"&Variable...", "&Table...", "&Graph...", "&Image..."}));
        EXPECT_EQ(menu->x, f.report->caretInfo.caretX);
        EXPECT_NEAR(menu->y, f.report->caretInfo.caretY + f.report->caretHeight, 1);
        // Each place its own: not one corner of the pane.
        EXPECT_FALSE(menu->x == lastX && menu->y == lastY);
        EXPECT_LT(menu->x, f.report->clientRect().right);
        lastX = menu->x;
        lastY = menu->y;
    }
    EXPECT_EQ(f.para(0), "text");
    // Not editable: no popup.
    f.report->setEditable(false);
    f.ui.clearRequests();
    f.report->onCommand(qCM_VIEWER_MENU, 1);
    for (const qUIRequest& r : f.ui.requests()) EXPECT_NE(r.kind, qUIRequestKind::Menu);
}

// ---------------------------------------------------------------- bars and focus

// A font chosen in the bar's font box applies to the selection when the
// pane gets the focus back.
TEST(DocPaneBars, FontChosenInTheBarAppliesOnFocus) {
    DocFrame f;
    ASSERT_NE(f.report, nullptr);
    zStringVector fonts({"Times New Roman", "Arial", "Symbol", "Courier New"}), styles({"Normal"});
    f.bar().setLists(&fonts, &styles);
    f.bar().reloadFontList();
    f.setBody({"some text"});
    f.select(0, 0, 0, 4);
    f.report->syncFormatState(1);
    f.report->syncBars();
    const int before = f.report->formatBarState[BAR_FONT_LIST_INDEX];
    const int other = before == 1 ? 3 : 1;
    // The user picks in the box, which holds the focus meanwhile.
    QComboBox* box = qobject_cast<QComboBox*>(f.bar().fontBox()->widget());
    ASSERT_NE(box, nullptr);
    box->setFocus();
    tavSettle();
    f.bar().fontBox()->setSelection(other);
    EXPECT_EQ(f.para(0), "some text");
    f.focusReport();
    EXPECT_NE(f.para(0), "some text");
    f.select(0, 0, 0, 4);
    EXPECT_EQ(f.report->formatBarState[BAR_FONT_LIST_INDEX], other);
}

namespace {

// The font and style lists a test hands the document bar's boxes.
struct BarLists {
    zStringVector fonts = zStringVector({"Times New Roman", "Arial", "Symbol", "Courier New"});
    zStringVector styles = zStringVector({"Normal", "MainTitle", "Title", "Heading 1", "Heading 2"});
};

// The Report holds "alpha" with the caret at its end, the bar's boxes hold
// `lists`, and the bars show the text's format.
void alphaWithTheBarsLists(DocFrame& f, BarLists& lists) {
    f.bar().setLists(&lists.fonts, &lists.styles);
    f.bar().reloadFontList();
    f.bar().reloadStyleList();
    f.setBody({"alpha"});
    f.caretAt(0, 5);
    f.report->syncFormatState(1);
    f.report->syncBars();
}

}  // namespace

// A choice in the document bar's style, font or size list, made with
// Enter or a click in the list, hands the focus back to the document: the
// next keys typed land in the text. Escape closes the list without a
// change, and the focus goes back all the same.
TEST(DocPaneBars, ChoiceInABoxGivesTheFocusBackToTheDocument) {
    DocFrame f;
    ASSERT_NE(f.report, nullptr);
    BarLists lists;
    alphaWithTheBarsLists(f, lists);
    auto styleOf = [&] { return int(f.report->paraSpec(f.report->bodyStart())->styleIndex); };
    auto boxOf = [](zComboBox* b) { return qobject_cast<QComboBox*>(b->widget()); };
    QComboBox* styleBox = boxOf(f.bar().styleBox());
    ASSERT_NE(styleBox, nullptr);

    // Ctrl+T, Down, Enter: the next style, and typing goes on in the text.
    const int before = styleOf();
    f.type(Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(f.bar().styleBox()->isDroppedDown());
    QTest::keyClick(styleBox->view(), Qt::Key_Down);
    QTest::keyClick(styleBox->view(), Qt::Key_Return);
    tavSettle();
    f.runIdle();
    EXPECT_FALSE(f.bar().styleBox()->isDroppedDown());
    EXPECT_TRUE(f.report->hasFocus());
    EXPECT_EQ(styleOf(), before + 1);
    f.type(Qt::Key_X);
    EXPECT_EQ(f.para(0), "alphax");

    // A click on an entry of the open list.
    f.type(Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(f.bar().styleBox()->isDroppedDown());
    const int clicked = 3;
    const QRect r = styleBox->view()->visualRect(styleBox->model()->index(clicked, 0));
    QTest::mouseClick(styleBox->view()->viewport(), Qt::LeftButton, {}, r.center());
    tavSettle();
    f.runIdle();
    EXPECT_TRUE(f.report->hasFocus());
    EXPECT_EQ(styleOf(), clicked);
    f.type(Qt::Key_Y);
    EXPECT_EQ(f.para(0), "alphaxy");

    // Escape: nothing changes, the focus is back in the text.
    f.type(Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(f.bar().styleBox()->isDroppedDown());
    QTest::keyClick(styleBox->view(), Qt::Key_Down);
    QTest::keyClick(styleBox->view(), Qt::Key_Escape);
    tavSettle();
    f.runIdle();
    EXPECT_FALSE(f.bar().styleBox()->isDroppedDown());
    EXPECT_TRUE(f.report->hasFocus());
    EXPECT_EQ(styleOf(), clicked);
    f.type(Qt::Key_Z);
    EXPECT_EQ(f.para(0), "alphaxyz");

    // The size list the same way (Ctrl+Shift+H): one step up from 12.
    f.select(0, 0, 0, 8);
    QComboBox* sizeBox = boxOf(f.bar().sizeBox());
    f.type(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(f.bar().sizeBox()->isDroppedDown());
    const int sizeBefore = f.bar().fontSize();
    QTest::keyClick(sizeBox->view(), Qt::Key_Down);
    QTest::keyClick(sizeBox->view(), Qt::Key_Return);
    tavSettle();
    f.runIdle();
    EXPECT_TRUE(f.report->hasFocus());
    f.select(0, 0, 0, 8);
    EXPECT_EQ(f.report->formatBarState[BAR_SIZE], sizeBefore + 1);
}

// Keys go to the control that shows the focus. With the font list open,
// Ctrl+A is the list's, not the Report's Select All (which made the next key
// typed after the list closed replace the whole text); after a click on
// the size spin arrows, or on a button of the bar, the focus is back in
// the text, as after a choice in a list, and the keys typed land there.
TEST(DocPaneBars, KeysGoToTheControlThatShowsTheFocus) {
    DocFrame f;
    ASSERT_NE(f.report, nullptr);
    BarLists lists;
    alphaWithTheBarsLists(f, lists);
    QComboBox* fontBox = qobject_cast<QComboBox*>(f.bar().fontBox()->widget());
    ASSERT_NE(fontBox, nullptr);

    f.type(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(f.bar().fontBox()->isDroppedDown());
    QTest::keyClick(fontBox->view(), Qt::Key_A, Qt::ControlModifier);
    tavSettle();
    f.runIdle();
    EXPECT_FALSE(f.report->hasSelection());
    QTest::keyClick(fontBox->view(), Qt::Key_Escape);
    tavSettle();
    f.runIdle();
    EXPECT_FALSE(f.bar().fontBox()->isDroppedDown());
    ASSERT_TRUE(f.report->hasFocus());
    f.type(Qt::Key_X);
    EXPECT_EQ(f.para(0), "alphax");

    // The size one step up with the spin arrow, then a letter typed.
    f.select(0, 0, 0, 6);
    const int sizeBefore = f.bar().fontSize();
    ASSERT_GT(sizeBefore, 0);
    ASSERT_NE(f.bar().upButton(), nullptr);
    QTest::mouseClick(f.bar().upButton()->widget(), Qt::LeftButton);
    tavSettle();
    f.runIdle();
    EXPECT_TRUE(f.report->hasFocus());
    f.select(0, 0, 0, 6);
    EXPECT_EQ(f.report->formatBarState[BAR_SIZE], sizeBefore + 1);
    // The caret at the end (after the size codes), the size one step down,
    // then "y" typed: it lands in the text.
    f.caretAt(0, int(f.para(0).size()));
    f.runIdle();
    ASSERT_EQ(f.para(0).find('y'), std::string::npos);
    QTest::mouseClick(f.bar().downButton()->widget(), Qt::LeftButton);
    tavSettle();
    f.runIdle();
    EXPECT_TRUE(f.report->hasFocus());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Y);
    tavSettle();
    f.runIdle();
    EXPECT_NE(f.para(0).find('y'), std::string::npos);
    // A click on a button of the bar (Bold) leaves the keys to the text too.
    f.clickBar(0);
    EXPECT_TRUE(f.report->hasFocus());
    focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Z);
    tavSettle();
    f.runIdle();
    EXPECT_NE(f.para(0).find('z'), std::string::npos);
}

// Ctrl+Enter makes a second page and Backspace takes it away again: the
// status line's page count follows the layout, with the caret still.
TEST(DocPaneBars, StatusLinePageCountFollowsTheLayout) {
    DocFrame f;
    ASSERT_NE(f.report, nullptr);
    // The frame's status line, as the shell hands it to the documents.
    docEditorEnv().statusBar = &f.frame->statusBar();
    f.setBody({"alpha"});
    f.caretAt(0, 5);
    f.runIdle();
    f.report->updateStatusLine();
    const qProgStatusBar& status = f.frame->statusBar();
    EXPECT_EQ(status.paneBuffer(0), "Page: 1/1");
    f.type(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(f.report->pages.pageCount, 2);
    EXPECT_EQ(status.paneBuffer(0), "Page: 2/2");
    f.type(Qt::Key_Backspace);
    ASSERT_EQ(f.report->pages.pageCount, 1);
    EXPECT_EQ(status.paneBuffer(0), "Page: 1/1");
    EXPECT_EQ(f.para(0), "alpha");
}

// Ctrl+V of a long text, through the frame's accelerator and the real
// event loop: the wait cursor shows while the text goes in ("Pasting: n%",
// shown before the clipboard is read) and while the pages after it are
// laid out ("Paginating: page n" by hundreds); then the pointer and the
// status line come back, the scroll bar spans every page, and Ctrl+Z takes
// it all back.
TEST(DocPaneBars, LongPasteShowsTheWaitAndItsProgress) {
    DocFrame f;
    ASSERT_NE(f.report, nullptr);
    docEditorEnv().statusBar = &f.frame->statusBar();
    auto shape = [&f] {
        auto* area = dynamic_cast<QAbstractScrollArea*>(f.report->widget());
        return area ? area->viewport()->cursor().shape() : f.report->widget()->cursor().shape();
    };
    struct Shown {
        std::string text;
        int wait;
        Qt::CursorShape shape;
    };
    std::vector<Shown> shown;
    docEditorEnv().statusMessage = [&](const std::string& t) { shown.push_back({t, f.report->waitCursor, shape()}); };
    f.setBody({"first", "last"});
    f.caretAt(1, 0);
    f.report->setPaneCursor(qDocEditor::kCursorIBeam);
    if (!f.report->hasFocus()) GTEST_SKIP() << "no keyboard focus offscreen";
    std::string text;
    constexpr int kLines = 15000;
    for (int i = 0; i < kLines; ++i) text += "Line " + std::to_string(i) + " of the pasted text, and words after it\n";
    ASSERT_TRUE(zClipboard::setText(text));
    const int linesBefore = f.report->lineCount();
    shown.clear();
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!f.report->waitCursor && !f.report->isBusy(), 300000);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().text, "Pasting: 0%");
    int pasting = 0, paginating = 0, lastPercent = -1;
    for (const Shown& m : shown) {
        int n = 0;
        if (std::sscanf(m.text.c_str(), "Pasting: %d%%", &n) == 1) {
            EXPECT_GT(n, lastPercent) << m.text;
            lastPercent = n;
            ++pasting;
        } else if (std::sscanf(m.text.c_str(), "Paginating: page %d", &n) == 1) {
            EXPECT_EQ(n % 100, 0) << m.text;
            ++paginating;
        } else {
            continue;
        }
        EXPECT_EQ(m.wait, 1) << m.text;
        EXPECT_EQ(m.shape, Qt::WaitCursor) << m.text;
    }
    EXPECT_GE(pasting, 5);
    EXPECT_GE(paginating, 2);
    // Afterwards: the I-beam, the document's own status line, every page.
    EXPECT_EQ(shape(), Qt::IBeamCursor);
    EXPECT_EQ(shown.back().text, "Report");
    EXPECT_EQ(f.frame->statusBar().paneBuffer(4), "Report");
    const int pages = f.report->pages.pageCount;
    EXPECT_GE(pages, 200);
    EXPECT_EQ(f.frame->statusBar().paneBuffer(0),
              "Page: " + std::to_string(f.report->caretInfo.caretPage + 1) + "/" + std::to_string(pages));
    const int rows = f.report->scroller().lineCount;
    f.report->updateVerticalRange();
    EXPECT_EQ(f.report->scroller().lineCount, rows);
    ASSERT_EQ(f.report->lineCount(), linesBefore + kLines);
    EXPECT_EQ(f.para(0), "first");
    EXPECT_EQ(f.para(kLines), "Line " + std::to_string(kLines - 1) + " of the pasted text, and words after it");
    EXPECT_EQ(f.para(kLines + 1), "last");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!f.report->waitCursor && !f.report->isBusy(), 300000);
    EXPECT_EQ(f.report->lineCount(), linesBefore);
    EXPECT_EQ(f.para(0), "first");
    EXPECT_EQ(f.para(1), "last");
    EXPECT_EQ(f.report->pages.pageCount, 1);
    docEditorEnv().statusMessage = nullptr;
}

// A run makes the documents read-only: in the focused pane the document
// bar and the program bar's editing buttons gray at once; the menus gray
// the next time one opens.
// View > Whole Page lays a long Report out again through the real event
// loop behind the wait cursor: the status line counts its pages by
// hundreds ("Paginating: page n", each painted at once) and ends on its
// last page; then the document's status line comes back.
TEST(DocPaneBars, WholePageCountsThePagesByHundreds) {
    DocFrame f;
    ASSERT_NE(f.report, nullptr);
    f.frame->showBars();
    tavSettle();
    docEditorEnv().statusBar = &f.frame->statusBar();
    std::vector<std::string> shown;
    docEditorEnv().statusMessage = [&shown](const std::string& t) { shown.push_back(t); };
    std::vector<std::string> paras;
    for (int i = 0; i < 12000; ++i) paras.push_back("Line " + std::to_string(i));
    f.setBody(paras);
    f.caretAt(0, 0);
    f.focusReport();
    if (!f.report->hasFocus()) GTEST_SKIP() << "no keyboard focus offscreen";
    qStatusLine* line = f.frame->statusBar().line();
    ASSERT_NE(line, nullptr);
    for (bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "Whole Page on" : "Whole Page off");
        shown.clear();
        const int paints = line->itemPaintCount(4);
        EXPECT_EQ(f.report->onCommand(qCM_VIEW_WHOLE_PAGE, 0), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!f.report->waitCursor && !f.report->isBusy(), 300000);
        const int pages = f.report->pages.pageCount;
        ASSERT_GE(pages, 150);
        std::vector<std::string> expected;
        for (int page = 100; page <= pages; page += 100) expected.push_back("Paginating: page " + std::to_string(page));
        if (pages % 100 != 0) expected.push_back("Paginating: page " + std::to_string(pages));
        std::vector<std::string> progress;
        for (const std::string& t : shown)
            if (t.rfind("Paginating", 0) == 0) progress.push_back(t);
        EXPECT_EQ(progress, expected);
        // A paint for each text shown, not one for each page.
        EXPECT_LE(line->itemPaintCount(4) - paints, 2 * int(shown.size()) + 4);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), "Report");
    }
    docEditorEnv().statusMessage = nullptr;
}

TEST(DocPaneBars, RunGraysTheFocusedPanesBarsAtOnce) {
    DocFrame f;
    ASSERT_NE(f.report, nullptr);
    f.setBody({"word"});
    f.select(0, 0, 0, 4);
    EXPECT_EQ(f.bar().enabled(), 1);
    EXPECT_TRUE(f.progBar().item(9).state & qTBS_ENABLED);  // Copy
    EXPECT_TRUE(f.progBar().item(12).state & qTBS_ENABLED); // Find
    f.report->setEditable(false);  // as the window does when a run starts
    EXPECT_EQ(f.bar().enabled(), 0);
    EXPECT_FALSE(f.bar().item(0).state & qTBS_ENABLED);
    for (int item : {6, 7, 8, 9, 10, 12, 13, 14, 15, 5}) EXPECT_FALSE(f.progBar().item(item).state & qTBS_ENABLED) << item;
    // The Draft has no focus: its switch leaves the bars alone.
    f.report->setEditable(true);
    EXPECT_EQ(f.bar().enabled(), 1);
    f.p->draft->setEditable(false);
    EXPECT_EQ(f.bar().enabled(), 1);
    f.p->draft->setEditable(true);
    // The window's run start, for real.
    f.p->report->setEditable(true);
    setEditorText(*f.p->editorPane(f.p->mainEditor), "FOR i = 1 TO 100000000 DO x = i");
    f.focusReport();
    ASSERT_EQ(f.bar().enabled(), 1);
    f.p->runProgram();
    tavWaitFor([&] { return !f.report->editable; });
    EXPECT_EQ(f.report->editable, 0);
    EXPECT_EQ(f.bar().enabled(), 0);
    EXPECT_FALSE(f.progBar().item(9).state & qTBS_ENABLED);
    f.p->stopProgram(1);
    tavSettle();
    EXPECT_EQ(f.report->editable, 1);
    EXPECT_EQ(f.bar().enabled(), 1);
}

// The frame's window activated again after another window had it, while
// the document bar's font box held the window's focus: the Report, the
// window's active pane, takes the focus back and becomes active again with
// its bars refreshed; the Draft, another pane of the same window, hears
// the activation and stays as it is.
TEST(DocPaneBars, ActivatingTheWindowGivesTheActivePaneTheFocusAndItsBars) {
    DocFrame f;
    ASSERT_NE(f.report, nullptr);
    QMainWindow* main = f.mainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(f.p->activePane(), f.report);
    QComboBox* box = qobject_cast<QComboBox*>(f.bar().fontBox()->widget());
    ASSERT_NE(box, nullptr);
    box->setFocus();
    tavSettle();
    ASSERT_FALSE(f.report->hasFocus());
    QWidget other;
    other.setWindowTitle("other");
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    tavSettle();
    ASSERT_FALSE(main->isActiveWindow());
    // Meanwhile something grayed the shared buttons.
    f.progBar().enableButton(12, false);  // Find
    f.progBar().enableButton(2, false);   // Save
    main->activateWindow();
    tavSettle();
    ASSERT_TRUE(main->isActiveWindow());
    EXPECT_TRUE(f.report->hasFocus());
    EXPECT_FALSE(static_cast<qDocPane*>(f.p->draft)->hasFocus());
    EXPECT_EQ(f.p->activePane(), f.report);
    EXPECT_TRUE(f.progBar().item(12).state & qTBS_ENABLED);
    EXPECT_TRUE(f.progBar().item(2).state & qTBS_ENABLED);
}

// ---------------------------------------------------------------- printing

namespace {

int pdfPages(const std::string& pdf) {
    const std::string out = tavTmpPath("docpane-pdfinfo.txt");
    if (std::system(("pdfinfo '" + pdf + "' > '" + out + "' 2>&1").c_str()) != 0) return -1;
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Pages:", 0) == 0) return std::atoi(line.c_str() + 6);
    return -1;
}

// The first page of a PDF as the bytes of its 30-dpi grey image.
std::string pdfPageImage(const std::string& pdf) {
    const std::string base = tavTmpPath("docpane-page");
    if (std::system(("pdftoppm -gray -r 30 -f 1 -l 1 '" + pdf + "' '" + base + "'").c_str()) != 0) return {};
    for (const char* suffix : {"-1.pgm", "-01.pgm"})
        if (std::filesystem::exists(base + suffix)) return tavFileBytes(base + suffix);
    return {};
}

struct PrintFrame : DocFrame {
    std::string pdf = tavTmpPath("docpane-print.pdf");
    qPrintManager manager{std::make_unique<qPrinterDisplay>(pdf)};
    qPrintManager* previous = setPrintManager(&manager);
    ~PrintFrame() { setPrintManager(previous); }
    void fivePages() {
        std::vector<std::string> paras;
        for (int i = 0; i < 200; ++i) paras.push_back("Line " + std::to_string(i) + " of plain words and more words");
        setBody(paras);
        while (report->pages.pageCount > 5) {
            paras.pop_back();
            setBody(paras);
        }
        ASSERT_EQ(report->pages.pageCount, 5);
    }
    // The document Print dialog answered with Pages from..to; before OK,
    // during runs while the dialog is up.
    void answerPages(const std::string& from, const std::string& to, std::function<void()> during = nullptr) {
        whenModal([=](QWidget* w) {
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->windowTitle(), "Print Document");
            for (QLineEdit* e : w->findChildren<QLineEdit*>()) {
                QTest::mouseClick(e, Qt::LeftButton);
                QTest::keyClicks(e, QString::fromStdString(e->property("zid").toInt() == qPrintDlg::kFrom ? from : to));
            }
            clickId(w, qPrintDlg::kPages);
            if (during) during();
            clickId(w, zIDOK);
        });
    }
};

}  // namespace

// Print while the editor lays out only beeps; a print confirmed while
// layout work arrived waits and starts by itself; From 3 To 99 of five
// pages prints three, and special characters shown on screen are not
// printed.
TEST(DocPanePrint, BusyWaitingAndPageRange) {
    if (!tavHavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    PrintFrame f;
    ASSERT_NE(f.report, nullptr);
    f.fivePages();
    std::remove(f.pdf.c_str());
    // Busy: a beep, no dialog.
    f.report->relayoutSection(DOC_SECTION_BODY);
    ASSERT_TRUE(f.report->isBusy());
    const int beeps = f.beeps();
    f.p->onCommand(qCM_PRINT, 0);
    EXPECT_EQ(f.beeps(), beeps + 1);
    EXPECT_EQ(f.manager.printRequested, 0);
    f.runIdle();
    // Layout work arrives while the dialog is up: the print waits.
    f.answerPages("3", "99", [&] { f.report->relayoutSection(DOC_SECTION_BODY); });
    f.report->print("Test.tav");
    EXPECT_EQ(f.report->printPending, 1);
    EXPECT_EQ(f.report->inIdleList, 1);
    EXPECT_FALSE(std::ifstream(f.pdf).good());
    tavWaitFor([&] { return !f.report->inIdleList; });
    EXPECT_EQ(f.report->printPending, 0);
    EXPECT_EQ(f.report->inIdleList, 0);
    EXPECT_EQ(f.report->printTitle, "Test.tav");
    EXPECT_EQ(f.manager.lastJobTitle(), "Tavoret - Document: Test.tav");
    EXPECT_EQ(pdfPages(f.pdf), 3);
    const std::string plain = pdfPageImage(f.pdf);
    ASSERT_FALSE(plain.empty());
    // The same pages with special characters on screen print the same.
    f.report->onCommand(qCM_VIEW_SPECIAL_CHARS, 0);
    f.runIdle();
    ASSERT_EQ(f.report->docInfo.showSpecialChars, 1);
    std::remove(f.pdf.c_str());
    f.answerPages("3", "99");
    f.report->print("Test.tav");
    EXPECT_EQ(f.report->printPending, 0);
    EXPECT_EQ(pdfPages(f.pdf), 3);
    EXPECT_EQ(pdfPageImage(f.pdf), plain);
    EXPECT_EQ(f.report->docInfo.showSpecialChars, 1);
}

// ---------------------------------------------------------------- Insert Date

// With the clock at 9 November 2026: the third entry as a field types
// 1B 23 00, as text the text of format 3; the dialog lists the six texts.
TEST(DocPaneDate, InsertDateAsFieldAndAsText) {
    DocFrame f;
    ASSERT_NE(f.report, nullptr);
    std::tm day{};
    day.tm_year = 126;
    day.tm_mon = 10;
    day.tm_mday = 9;
    day.tm_hour = 12;
    const std::time_t t = std::mktime(&day);
    qDate::global().setClock([t] { return t; });
    EXPECT_STREQ(qDate::global().formatText(1), "11/9/26");
    EXPECT_STREQ(qDate::global().formatText(3), "9-Nov-26");
    f.setBody({"ab"});
    f.caretAt(0, 1);
    std::vector<std::string> listed;
    auto answer = [&](int entry, int radio) {
        whenModal([&, entry, radio](QWidget* w) {
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->windowTitle(), "Date");
            QListWidget* list = w->findChild<QListWidget*>();
            ASSERT_NE(list, nullptr);
            listed.clear();
            for (int i = 0; i < list->count(); ++i) listed.push_back(list->item(i)->text().toStdString());
            list->setCurrentRow(entry);
            clickId(w, radio);
            clickId(w, zIDOK);
        });
    };
    answer(2, qDateDlg::kAsField);
    EXPECT_EQ(f.report->onCommand(qCM_INSERT_DATE, 0), 1);
    f.runIdle();
    ASSERT_EQ(listed.size(), 6u);
    EXPECT_EQ(listed[2], "9-Nov-26");
    EXPECT_EQ(tavHex(f.para(0)), tavHex(std::string("a\x1B\x23\x00", 4) + "b"));
    answer(2, qDateDlg::kAsText);
    f.report->onCommand(qCM_INSERT_DATE, 0);
    f.runIdle();
    EXPECT_EQ(f.para(0).substr(f.para(0).size() - 9), "9-Nov-26b");
    // Cancel types nothing.
    const std::string before = f.para(0);
    whenModal([](QWidget* w) {
        ASSERT_NE(w, nullptr);
        clickId(w, zIDCANCEL);
    });
    f.report->onCommand(qCM_INSERT_DATE, 0);
    f.runIdle();
    EXPECT_EQ(f.para(0), before);
    qDate::global().setClock(nullptr);
}

// The dialog's choice: entry + 1 as a field, its complement as text.
TEST(DocPaneDate, DialogChoiceSigns) {
    zApp::instance();
    qHeadlessUI ui{nullptr};
    qUIScope scope(ui);
    qDateDlg dlg(nullptr, {"a", "b", "c"}, false);
    ASSERT_TRUE(dlg.built());
    EXPECT_EQ(dlg.resourceNumber(), 4120);
    dlg.selected = 2;
    dlg.checked = qDateDlg::kAsField;
    EXPECT_EQ(dlg.choice(), 3);
    dlg.checked = qDateDlg::kAsText;
    EXPECT_EQ(dlg.choice(), -3);
}
