// The program window's commands through onCommand on a real window,
// offscreen, the headless UI service answering: the running program's popup
// menu swallowing a command, the memory guard, Stop's question under its
// three captions, Save with Ctrl+S and from the menu, the commands refused
// or ignored while a program runs, the Extra module and the input file, the
// breakpoints, the Window menu's part entries and the commands passed on to
// the active pane.
#include <filesystem>

#include "../common/tavtest.h"
#include "runfixture.h"
#include "tests/common/uirequests.h"

namespace {

enum : int {
    kSaveModule = 8113, kOpenExtra = 8119, kCloseExtra = 8120, kNewInput = 8121, kCloseInput = 8123, kSave = 8131,
    kMake = 8402, kRun = 8403, kStepOver = 8404, kStepInto = 8405, kPause = 8406, kStop = 8407,
    kBreakpoint = 8413, kClearBreakpoints = 8414, kMain = 9517, kGoToEnd = 8306,
};

const std::string kLowMemory = "Memory is very low.  \nOperation aborted.   ";

struct CommandFixture : RunFixture {
    std::string dir = tavTestTmp() + "/";
    CommandFixture() {
        tavFreshFolder(dir);
    }
    std::vector<qUIRequest> asked() const { return tavAsked(ui); }
    bool pressed(int item) const { return (toolBar->item(item).state & qTBS_PRESSED) != 0; }
};

// The popup menu of the running program: while it is up a command is its
// choice (id + 1), and the command does not run.
class MenuUI : public qHeadlessUI {
public:
    explicit MenuUI() : qHeadlessUI(nullptr) {}
    std::function<void()> during;
    int popupMenu(int x, int y, const std::vector<std::string>& items, qWindow* owner) override {
        if (during) during();
        return qHeadlessUI::popupMenu(x, y, items, owner);
    }
};

TEST(ProgramCommands, PopupMenuTakesOneCommandAsItsChoice) {
    struct Case {
        int command;
        std::string printed;
    };
    for (const Case& c : {Case{1, "2 \n"}, Case{kStop, "8408 \n"}}) {
        SCOPED_TRACE(c.command);
        CommandFixture f;
        MenuUI ui;
        qUIScope scope(ui);
        int lockSeen = 0, handled = 0;
        ui.during = [&] {
            lockSeen = f.p->commandLock();
            handled = f.p->onCommand(c.command, 0);
        };
        f.setMain("ARRAY c = \"a\", \"b\", \"c\"\nk = MENU(1, 1, c)\nPRINTLN k");
        ASSERT_EQ(f.p->onCommand(kRun, 0), 1);
        ASSERT_TRUE(f.runToRest());
        EXPECT_EQ(lockSeen, -1);
        EXPECT_EQ(handled, 1);
        EXPECT_EQ(f.draftText(), c.printed);
        EXPECT_EQ(f.p->commandLock(), 0);
        for (const qUIRequest& r : ui.requests()) EXPECT_NE(r.kind, qUIRequestKind::Message) << r.text;
    }
}

TEST(ProgramCommands, MemoryGuardRefusesTheGuardedCommands) {
    CommandFixture f;
    f.setMain("PRINTLN 7");
    uint64_t available = 200 * 1024;
    f.p->memoryProbe = [&] { return available; };
    for (int id : {kMake, kRun, kStepOver, kStepInto, kPause, kBreakpoint}) {
        SCOPED_TRACE(id);
        f.ui.clearRequests();
        f.toolBar->setButtonChecked(qTB_RUN, true);
        f.toolBar->setButtonChecked(qTB_PAUSE, true);
        EXPECT_EQ(f.p->onCommand(id, 0), 1);
        const auto asked = f.asked();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, kLowMemory);
        EXPECT_EQ(asked[0].caption, "Tavoret");
        EXPECT_EQ(asked[0].style, static_cast<uint32_t>(qMB_ICONSTOP | qMB_OK));
        EXPECT_FALSE(f.pressed(qTB_RUN));  // Run and Pause popped up
        EXPECT_FALSE(f.pressed(qTB_PAUSE));
        EXPECT_EQ(f.p->running + f.p->requestPending, 0);
        EXPECT_TRUE(!f.mainProc() || !f.mainProc()->exModule);  // nothing compiled
    }
    // Stop is not guarded; the same Run with enough memory runs.
    f.ui.clearRequests();
    EXPECT_EQ(f.p->onCommand(kStop, 0), 1);
    EXPECT_TRUE(f.asked().empty());  // nothing to stop: no question either
    available = 256 * 1024;
    ASSERT_EQ(f.p->onCommand(kRun, 0), 1);
    ASSERT_TRUE(f.runToRest());
    EXPECT_EQ(f.draftText(), "7 \n");
}

TEST(ProgramCommands, StopAsksUnderItsThreeCaptions) {
    CommandFixture f;
    // Stop answered No: the question and its caption; nothing stops.
    auto stopAsks = [&](const std::string& text, const std::string& caption) {
        f.ui.clearRequests();
        f.ui.answerButton(qIDNO);
        EXPECT_EQ(f.p->onCommand(kStop, 0), 1);
        ASSERT_EQ(f.asked().size(), 1u);
        EXPECT_EQ(f.asked()[0].text, text);
        EXPECT_EQ(f.asked()[0].caption, caption);
        EXPECT_EQ(f.asked()[0].style & qMB_BUTTONMASK, static_cast<uint32_t>(qMB_YESNO));
    };
    f.p->paused = 1;
    stopAsks("Stop Program<1>?   ", "Stop");
    EXPECT_EQ(f.p->paused, 1);  // No: still paused
    f.p->paused = 0;

    ASSERT_EQ(f.p->onCommand(kOpenExtra, 0), 1);
    ASSERT_EQ(f.p->currentExecutor, f.p->extraExecutor);
    ASSERT_EQ(f.p->shownPart, -1);
    f.p->paused = 1;
    stopAsks("Stop Extra module of Program<1>?   ", "Stop Extra");
    f.p->paused = 0;

    f.p->onModuleTabSelected(0);
    ASSERT_EQ(f.p->currentExecutor, f.p->mainExecutor);
    f.p->requestPending = 1;  // a stop already pending still asks
    f.p->stopRequested = 1;
    stopAsks("Stop Program<1>?   ", "Stop Main");
    f.p->requestPending = f.p->stopRequested = 0;
}

// Stop answered Yes ends a paused run.
TEST(ProgramCommands, StopYesEndsThePausedRun) {
    CommandFixture f;
    f.setMain("a = 1\nb = 2\nPRINTLN a + b");
    f.p->onCommand(kStepOver, 0);
    ASSERT_TRUE(f.slicesUntil([&] { return !f.p->requestPending && !f.p->running; }));
    ASSERT_EQ(f.p->paused, 1);
    f.ui.answerButton(qIDYES);
    f.p->onCommand(kStop, 0);
    EXPECT_EQ(f.p->paused + f.p->running + f.p->requestPending, 0);
    EXPECT_EQ(f.draftText(), "");
}

TEST(ProgramCommands, RunCommandsIgnoredWhileRunningAndRefusedChanges) {
    CommandFixture f;
    f.setMain("PRINTLN 1");
    f.p->running = 1;
    f.p->stepMode = 0;
    for (int id : {kRun, kStepOver, kStepInto}) EXPECT_EQ(f.p->onCommand(id, 0), 1);
    EXPECT_EQ(f.p->stepMode, 0);
    EXPECT_TRUE(!f.mainProc() || !f.mainProc()->exModule);
    EXPECT_TRUE(f.asked().empty());
    f.p->running = 0;

    // Pause while nothing runs only sets the button's look.
    f.p->onCommand(kPause, 0);
    EXPECT_FALSE(f.pressed(qTB_PAUSE));
    f.p->paused = 1;
    f.p->onCommand(kPause, 0);
    EXPECT_TRUE(f.pressed(qTB_PAUSE));
    EXPECT_EQ(f.p->paused, 1);

    f.p->onCommand(kMake, 0);
    EXPECT_EQ(f.lastBox(), "You must stop the Program before you Make");
    f.p->paused = 0;
}

// Ctrl+S (an accelerator, code 1) saves the module shown; the menu's Save
// saves the program.
TEST(ProgramCommands, CtrlSSavesTheShownModuleAndMenuSaveTheProgram) {
    CommandFixture f;
    qProgFileHeader header;
    header.setDefaults(0);
    qProgramBars bars{f.toolBar.get(), f.statusBar.get(), &f.windowMenu, {&f.editMenu}};
    {
        qProgram m(f.frame.get(), bars, &header, 0, f.dir + "m.tav");
        setPaneText(*m.editorPane(m.mainEditor), "FUNCTION g(x) = x");
        ASSERT_EQ(m.saveProgram(), 1);
    }
    auto w = std::make_unique<qProgram>(f.frame.get(), bars, &header, 0, f.dir + "p.tav");
    w->show();
    w->onClientSize(700, 500);
    ASSERT_EQ(w->moduleList->insertEntry(0, "M", "m.tav"), 1);
    ASSERT_EQ(w->moduleList->resolveInstances(w->moduleList), 1);
    qModuleEntry* e = w->moduleList->entries[0];
    ASSERT_EQ(w->showModule(e, 1), 1);
    w->editorPane(e->editor.get())->placeCaret(0, 17);
    w->editorPane(e->editor.get())->onChar('z');
    ASSERT_TRUE(e->editor->isModified());
    EXPECT_EQ(w->onCommand(kSave, 1), 1);
    EXPECT_FALSE(e->editor->isModified());
    EXPECT_FALSE(std::filesystem::exists(f.dir + "p.tav"));  // the program was not saved

    w->editorPane(e->editor.get())->onChar('z');
    ASSERT_TRUE(e->editor->isModified());
    EXPECT_EQ(w->onCommand(kSave, 0), 1);  // File > Save
    EXPECT_TRUE(std::filesystem::exists(f.dir + "p.tav"));
    EXPECT_TRUE(e->editor->isModified());  // the module is the module's own file

    EXPECT_EQ(w->onCommand(kSaveModule, 0), 1);
    EXPECT_FALSE(e->editor->isModified());
}

TEST(ProgramCommands, ExtraModuleKeepsItsTextAndBreakpoints) {
    CommandFixture f;
    f.setMain("a = 1\nb = 2");
    ASSERT_EQ(f.p->onCommand(kOpenExtra, 0), 1);
    ASSERT_EQ(f.p->shownPart, -1);
    qEditor* extra = f.p->editorPane(f.p->extraEditor);
    setPaneText(*extra, "c = 3\nd = 4");
    extra->placeCaret(1, 0);
    ASSERT_EQ(f.p->onCommand(kBreakpoint, 0), 1);
    EXPECT_EQ(extra->breakpoints.count(), 1);
    f.p->onModuleTabSelected(0);
    f.mainPane()->placeCaret(0, 0);
    f.p->onCommand(kBreakpoint, 0);
    EXPECT_EQ(f.mainPane()->breakpoints.count(), 1);
    f.p->onCommand(kClearBreakpoints, 0);
    EXPECT_EQ(f.mainPane()->breakpoints.count(), 0);
    EXPECT_EQ(extra->breakpoints.count(), 1);  // the Extra module's stay

    // A paused Extra module: the question first; No keeps it open.
    f.p->extraCopy.paused = 1;
    f.ui.clearRequests();
    f.ui.answerButton(qIDNO);
    ASSERT_EQ(f.p->onCommand(kCloseExtra, 0), 1);
    EXPECT_EQ(f.lastBox(), "Extra module is still running!\nClose it anyway?   ");
    EXPECT_EQ(f.p->extraOpen, 1);
    f.ui.answerButton(qIDYES);
    ASSERT_EQ(f.p->onCommand(kCloseExtra, 0), 1);
    EXPECT_EQ(f.p->extraCopy.paused, 0);
    EXPECT_EQ(f.p->currentExecutor, f.p->mainExecutor);
    EXPECT_EQ(f.p->extraOpen, 0);
    EXPECT_EQ(f.p->moduleTabs->findKey(-1), -1);
    EXPECT_EQ(f.p->shownPart, 0);
    ASSERT_EQ(f.p->onCommand(kOpenExtra, 0), 1);
    EXPECT_EQ(f.p->shownPart, -1);
    EXPECT_EQ(f.p->editorPane(f.p->extraEditor)->lineText(0), "c = 3");
}

TEST(ProgramCommands, InputFileWhileRunningAndItsClose) {
    CommandFixture f;
    f.p->running = 1;
    ASSERT_EQ(f.p->onCommand(kNewInput, 0), 1);  // none open yet: allowed
    ASSERT_NE(f.p->inputEditor, nullptr);
    EXPECT_EQ(f.p->shownPart, -2);
    f.ui.clearRequests();
    f.p->onCommand(kNewInput, 0);
    EXPECT_EQ(f.lastBox(), "Cannot open the Input file while the program is running   ");
    f.p->onCommand(kCloseInput, 0);
    EXPECT_EQ(f.lastBox(), "Cannot close the Input file while the program is running   ");
    f.p->running = 0;
    typeInto(*f.p, f.p->inputEditor);
    f.ui.clearRequests();
    f.ui.answerButton(qIDNO);
    f.p->onCommand(kCloseInput, 0);
    EXPECT_EQ(f.lastBox(), "Current Input File not Saved\nClose anyway?");
    ASSERT_NE(f.p->inputEditor, nullptr);
    f.ui.answerButton(qIDYES);
    f.p->onCommand(kCloseInput, 0);
    EXPECT_EQ(f.p->inputEditor, nullptr);
    EXPECT_EQ(f.p->shownPart, 0);
    EXPECT_EQ(f.p->moduleTabs->findKey(-2), -1);
}

TEST(ProgramCommands, PartEntriesAndCommandsForThePanes) {
    CommandFixture f;
    EXPECT_EQ(f.p->onCommand(kMain + 3, 0), 1);  // beyond the tabs: nothing
    EXPECT_EQ(f.p->shownPart, 0);
    // An editing command goes to the active pane: the module editor takes
    // Go to End; the message pane takes nothing.
    f.setMain("a = 1\nb = 2\nc = 3");
    f.p->focusPane(f.mainPane());
    f.mainPane()->placeCaret(0, 0);
    EXPECT_EQ(f.p->onCommand(kGoToEnd, 0), 1);
    EXPECT_EQ(f.mainPane()->caretLine, 2);
    f.p->focusPane(f.p->messagePane);
    EXPECT_EQ(f.p->onCommand(kGoToEnd, 0), 0);
    // Print without a printer says so.
    f.ui.clearRequests();
    f.p->focusPane(f.mainPane());
    EXPECT_EQ(f.p->onCommand(8136, 0), 1);
    ASSERT_EQ(f.asked().size(), 1u);
    EXPECT_EQ(f.asked()[0].text, "No Printers Installed!\nUse Operating System\nto install a printer.   ");
    EXPECT_EQ(f.asked()[0].caption, "Print");
    // A document-only window ignores the program's commands.
    f.p->noProgramPanes = 1;
    f.p->paused = 1;
    f.ui.clearRequests();
    EXPECT_EQ(f.p->onCommand(kStop, 0), 1);
    EXPECT_TRUE(f.asked().empty());
    f.p->noProgramPanes = 0;
    f.p->paused = 0;
}

}  // namespace
