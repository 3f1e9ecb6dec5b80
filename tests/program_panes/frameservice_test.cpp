// The program windows' MDI frame: menus and accelerators from the command
// table reach the active window's onCommand (code 0 from a menu, 1 from a
// key), activation, minimising, the close box, colour and font changes,
// and the services a window asks of its frame.
#include <QApplication>
#include <QFontDatabase>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>

#include "framefixture.h"
#include "program/panes/qmsgeditor.h"
#include "tests/editors_panes/editor_text.h"

TEST(ProgramFrame, MenusHoldEveryCommandOfTheTableInOrderUnderTheirTitles) {
    FrameFixture f;
    QMainWindow* w = f.mainWindow();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> titles;
    for (QAction* a : w->menuBar()->actions()) titles.push_back(a->text().toStdString());
    // Insert, Format and Tools are there, hidden until a document is the
    // active pane.
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&Search", "&Insert", "Forma&t", "Too&ls", "&Run",
                                                 "&Options", "&Window", "&Help"}));
    for (QAction* a : w->menuBar()->actions())
        EXPECT_EQ(a->isVisible(), a->text() != "&Insert" && a->text() != "Forma&t" && a->text() != "Too&ls")
            << a->text().toStdString();
    for (const qCommandInfo& c : qProgramCommands()) {
        zMenu* m = f.frame->menuHolding(c.id);
        ASSERT_NE(m, nullptr) << c.id;
        EXPECT_EQ(m, &f.frame->menu(c.menu)) << c.id;
        // In the menu itself, or in the sub-menu the table names.
        const char* sub = qCommandSubmenu(c.id);
        bool found = false;
        for (const zMenu::Entry& e : m->entries()) {
            if (!sub && !e.submenu && e.id == c.id) {
                found = true;
                EXPECT_EQ(e.text, c.text) << c.id;
            }
            if (sub && e.submenu && e.text == sub)
                for (const zMenu::Entry& item : e.children)
                    if (item.id == c.id) {
                        found = true;
                        EXPECT_EQ(item.text, c.text) << c.id;
                    }
        }
        EXPECT_TRUE(found) << c.id;
    }
    // The Window menu keeps the frame's arrange items.
    EXPECT_TRUE(f.frame->windowMenu().hasItem(qCM_CASCADE));
}

TEST(ProgramFrame, MenuItemsSendCodeZeroAndAcceleratorsCodeOne) {
    FrameFixture f;
    qProgram* p = f.frame->newProgram();
    ASSERT_NE(p, nullptr);
    tavSettle();
    // The menu's Vertical Split and the key Shift+F9 (Horizontal Split).
    p->onCommand(qCM_HORIZONTAL_SPLIT, 0);
    ASSERT_EQ(p->stacked, 1);
    f.frame->commands.clear();
    ASSERT_TRUE(f.frame->menu(qMenuId::Window).trigger(qCM_VERTICAL_SPLIT));
    EXPECT_EQ(p->stacked, 0);
    f.key(Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_EQ(p->stacked, 1);
    const std::vector<std::pair<int, int>> expect{{qCM_VERTICAL_SPLIT, 0}, {qCM_HORIZONTAL_SPLIT, 1}};
    EXPECT_EQ(f.frame->commands, expect);

    // Every accelerator of the table sends its id with code 1.
    struct KeyCase {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int id;
    };
    const KeyCase cases[] = {
        {Qt::Key_S, Qt::ControlModifier, qCM_SAVE},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, qCM_SAVE_ALL},
        {Qt::Key_F9, Qt::ControlModifier, qCM_MAKE},
        {Qt::Key_F7, Qt::NoModifier, qCM_STEP_INTO},
        {Qt::Key_F8, Qt::NoModifier, qCM_STEP_OVER},
        {Qt::Key_F5, Qt::NoModifier, qCM_STOP},
        {Qt::Key_F12, Qt::NoModifier, qCM_INSPECT},
        {Qt::Key_F4, Qt::NoModifier, qCM_BREAKPOINT},
        {Qt::Key_Comma, Qt::ControlModifier, qCM_CALLING},
        {Qt::Key_Period, Qt::ControlModifier, qCM_CALLED},
        {Qt::Key_M, Qt::ControlModifier, qCM_MESSAGE},
        {Qt::Key_D, Qt::ControlModifier, qCM_REPORT_DRAFT},
        {Qt::Key_F6, Qt::ShiftModifier, qCM_TOGGLE_PANES},
        {Qt::Key_F1, Qt::NoModifier, qCM_HELP_CONTENTS},
        {Qt::Key_F1, Qt::ControlModifier, qCM_HELP_SEARCH},
        {Qt::Key_F5, Qt::ShiftModifier, qCM_CASCADE},
    };
    for (const KeyCase& c : cases) {
        f.frame->commands.clear();
        f.key(c.key, c.mods);
        ASSERT_FALSE(f.frame->commands.empty()) << c.id;
        EXPECT_EQ(f.frame->commands.front(), (std::pair<int, int>{c.id, 1})) << c.id;
    }
}

TEST(ProgramFrame, ActivationFollowsTheMdiAreaAndMinimisingDoesNotActivate) {
    FrameFixture f;
    qProgram* a = f.frame->newProgram();
    qProgram* b = f.frame->newProgram();
    ASSERT_TRUE(a && b);
    tavSettle();
    EXPECT_EQ(f.frame->activeProgram(), b);
    EXPECT_EQ(b->isActive, 1);
    EXPECT_EQ(a->isActive, 0);
    f.frame->activateChild(a);
    tavSettle();
    EXPECT_EQ(f.frame->activeProgram(), a);
    EXPECT_EQ(a->isActive, 1);
    EXPECT_EQ(b->isActive, 0);
    // The activation hands the menus to the window: its Window menu lists
    // its parts, Main checked.
    EXPECT_TRUE(f.frame->isItemChecked(qCM_MAIN));

    b->minimize();
    tavSettle();
    EXPECT_TRUE(b->isMinimized());
    EXPECT_EQ(f.frame->activeProgram(), a);
    EXPECT_EQ(a->isActive, 1);
    EXPECT_EQ(b->isActive, 0);
}

TEST(ProgramFrame, TheCloseBoxDestroysTheWindowOnceItsCodeHasReturned) {
    FrameFixture f;
    qProgram* a = f.frame->newProgram();
    qProgram* b = f.frame->newProgram();
    ASSERT_TRUE(a && b);
    tavSettle();
    b->close();  // as the close box does
    // Still there until the loop turns; then gone, the other one active.
    EXPECT_EQ(f.frame->programWindows(), std::vector<qProgram*>{a});
    tavSettle();
    EXPECT_EQ(f.frame->programWindows(), std::vector<qProgram*>{a});
    EXPECT_EQ(f.frame->children().size(), 1u);
    EXPECT_EQ(f.frame->activeProgram(), a);
    // Asking twice destroys once.
    f.frame->destroyProgram(a);
    f.frame->destroyProgram(a);
    tavSettle();
    EXPECT_TRUE(f.frame->programWindows().empty());
    EXPECT_EQ(f.frame->activeProgram(), nullptr);
}

TEST(ProgramFrame, ColourAndFontChangesReachEveryWindow) {
    FrameFixture f;
    qProgram* a = f.frame->newProgram();
    qProgram* b = f.frame->newProgram();
    ASSERT_TRUE(a && b);
    tavSettle();
    standIn(a->report)->calls.clear();
    standIn(b->draft)->calls.clear();
    const QPalette old = QApplication::palette();
    QPalette changed = old;
    changed.setColor(QPalette::Window, QColor(10, 200, 30));
    QApplication::setPalette(changed);
    tavSettle();
    QApplication::setPalette(old);
    tavSettle();
    EXPECT_NE(standIn(a->report)->calls.find("colors;"), std::string::npos);
    EXPECT_NE(standIn(b->draft)->calls.find("colors;"), std::string::npos);

    standIn(a->report)->calls.clear();
    standIn(b->draft)->calls.clear();
    Q_EMIT qApp->fontDatabaseChanged();
    tavSettle();
    EXPECT_NE(standIn(a->report)->calls.find("fonts;"), std::string::npos);
    EXPECT_NE(standIn(b->draft)->calls.find("fonts;"), std::string::npos);
}

TEST(ProgramFrame, BroadcastSkipsTheSenderAndPrinterChangesWaitForTheRun) {
    FrameFixture f;
    qProgram* a = f.frame->newProgram();
    qProgram* b = f.frame->newProgram();
    ASSERT_TRUE(a && b);
    tavSettle();
    EXPECT_EQ(f.frame->broadcastFileSaved(b, "/nowhere/x.tav"), 1);
    EXPECT_EQ(f.frame->activeProgram(), b);

    standIn(a->report)->calls.clear();
    standIn(b->report)->calls.clear();
    a->running = 1;
    f.frame->notifyPrinterChanged();
    EXPECT_EQ(standIn(a->report)->calls.find("printer;"), std::string::npos);
    EXPECT_NE(standIn(b->report)->calls.find("printer;"), std::string::npos);
    a->running = 0;
}

TEST(ProgramFrame, MemoryProbeIsInjectable) {
    FrameFixture f;
    EXPECT_GT(f.frame->availableMemory(), 256u * 1024);
    f.frame->memoryProbe = [] { return uint64_t{200 * 1024}; };
    EXPECT_EQ(f.frame->availableMemory(), 200u * 1024);
}

// Panes auto-sizing with a run: at its start the message pane gives up its
// room unless a message is selected, and a Report with text takes the
// focus (or, focused, the larger share); output brings the Draft and its
// window forward. With the option off nothing moves.
TEST(ProgramFrame, PanesAutoSizeAtARunsStartAndAtItsOutput) {
    for (bool autoSize : {true, false}) {
        SCOPED_TRACE(autoSize);
        FrameFixture f;
        f.frame->desktop.panesAutoSize = autoSize ? 1 : 0;
        const auto runToEnd = [&](qProgram* w) {
            w->runProgram();
            tavWaitFor([&] { return !w->running && !w->requestPending && !w->paused; });
            ASSERT_EQ(w->running + w->paused + w->requestPending, 0);
        };
        qProgram* p = f.frame->newProgram();
        ASSERT_NE(p, nullptr);
        tavSettle();
        setEditorText(*p->editorPane(p->mainEditor), "x = 1");
        runToEnd(p);  // compiled now: the runs below make no messages

        // The module editor focused, the message pane shown, the Report
        // holding text: the run starts with the Report focused and no
        // message pane.
        p->messagePane->clearMessages();
        standIn(p->report)->addBodyParagraph("Results");
        p->bottomFraction = 0.2f;
        p->relayout();
        p->focusPane(p->editorPane(p->mainEditor));
        tavSettle();
        ASSERT_EQ(p->shownDocument, p->report);
        ASSERT_FALSE(p->report->paneHasFocus());
        runToEnd(p);
        EXPECT_FLOAT_EQ(p->bottomFraction, autoSize ? 0.0f : 0.2f);
        EXPECT_EQ(p->report->paneHasFocus(), autoSize);

        // A message of the make stays selected and keeps the pane; the
        // focused Report takes the larger share.
        qProgram* r = f.frame->newProgram();
        ASSERT_NE(r, nullptr);
        tavSettle();
        setEditorText(*r->editorPane(r->mainEditor), "x = 1");
        standIn(r->report)->addBodyParagraph("Results");
        r->bottomFraction = 0.2f;
        r->relayout();
        r->focusPane(r->report);
        tavSettle();
        r->documentFraction = 0.3f;
        runToEnd(r);
        ASSERT_GE(r->messagePane->selectedLine(), 0);
        EXPECT_FLOAT_EQ(r->bottomFraction, 0.2f);
        EXPECT_FLOAT_EQ(r->documentFraction, autoSize ? 0.7f : 0.3f);

        // Output from a window in the background: the Draft comes forward,
        // and with the option its window becomes the active one.
        qProgram* q = f.frame->newProgram();
        ASSERT_NE(q, nullptr);
        setEditorText(*q->editorPane(q->mainEditor), "PRINTLN 1");
        qProgram* other = f.frame->newProgram();
        ASSERT_NE(other, nullptr);
        tavSettle();
        ASSERT_EQ(other->isActive, 1);
        runToEnd(q);
        tavSettle();
        EXPECT_EQ(q->shownDocument, q->draft);
        EXPECT_EQ(q->isActive, autoSize ? 1 : 0);
        EXPECT_EQ(other->isActive, autoSize ? 0 : 1);
    }
}
