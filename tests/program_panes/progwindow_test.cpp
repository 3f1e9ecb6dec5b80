// The program window in its frame: a new program's defaults, a failure to
// make each part of the window, teardown with everything open, the active
// pane's auto-size, the menu states, the programs remembered on exit and
// help on a message.
#include <cstdio>
#include <fstream>

#include <QMenu>

#include "framefixture.h"
#include "interp/qexecutor.h"
#include "program/panes/qinspdlg.h"
#include "program/panes/qmoduledlg.h"
#include "tests/common/tavtest.h"
#include "tests/editors_panes/editor_text.h"

namespace {

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

void setMainText(qProgram& p, const std::string& text) {
    qEditor* pane = p.editorPane(p.mainEditor);
    ASSERT_NE(pane, nullptr);
    setEditorText(*pane, text);
    pane->undoList.markB = -1;  // not compiled
}

// A program window as opened from a file: the given path, flags of a new
// program's header.
qProgram* adoptNamed(FrameFixture& f, const std::string& path) {
    qProgFileHeader header;
    header.setDefaults(1);
    return f.frame->adopt(std::make_unique<qProgram>(f.frame.get(), f.frame->bars(), &header, 0, path));
}

}  // namespace

TEST(ProgramWindow, NewProgramDefaultsFollowTheAutoSizeOption) {
    for (bool autoSize : {true, false}) {
        SCOPED_TRACE(autoSize);
        FrameFixture f;
        f.frame->desktop.panesAutoSize = autoSize ? 1 : 0;
        qProgram* p = f.frame->newProgram();
        ASSERT_NE(p, nullptr);
        tavSettle();
        EXPECT_EQ(p->loadStatus, 0u);
        EXPECT_EQ(p->caption(), "Program<1>");
        EXPECT_EQ(p->stacked, 0);  // side by side
        EXPECT_EQ(p->shownDocument, p->report);
        EXPECT_EQ(p->documentTabs->selectedKeyMemo, 0);
        EXPECT_EQ(p->bottomFraction, 0.0f);
        EXPECT_EQ(p->rememberedBottomFraction, 0.2f);
        EXPECT_FALSE(p->messagePane->isVisible() && p->bottomRect().height() > 0);
        EXPECT_FLOAT_EQ(p->documentFraction, autoSize ? 0.10f : 0.50f);
        EXPECT_EQ(p->activePane(), p->editorPane(p->mainEditor));
        EXPECT_TRUE(p->editorPane(p->mainEditor)->hasFocus());
        EXPECT_TRUE(p->programFile.name.empty());
        EXPECT_EQ(p->shownPart, 0);
        EXPECT_TRUE(f.frame->isItemChecked(qCM_MAIN));
        // The document area takes its share of the client width.
        const double share = double(p->documentAreaRect().width()) / p->clientWidth();
        EXPECT_NEAR(share, autoSize ? 0.10 : 0.50, 0.02);
        EXPECT_TRUE(f.boxes().empty());
    }
}

TEST(ProgramWindow, EveryPartThatCannotBeMadeIsReportedAndTornDownCleanly) {
    FrameFixture f;
    ASSERT_NE(f.frame->newProgram(), nullptr);
    const int parts = qProgram::partsAsked;
    // The construction status each failing part leaves: the client pane
    // takes every pane with it, the documents the executors.
    const uint32_t expected[] = {
        0x401f,  // client area
        0x4001,  // message pane
        0x4008,  // message separator
        0x4004,  // document tab row
        0x4008,  // area separator
        0x4002,  // module tab row
        0x4014,  // Report (the executors need it)
        0x4014,  // Draft
        0x4002,  // main-module editor
        0x4010,  // run host
        0x4010,  // main executor
        0x4010,  // Extra executor
        0x4002,  // main module entry
        0x4002,  // module list
    };
    ASSERT_EQ(parts, int(std::size(expected)));
    for (int n = 0; n < parts; ++n) {
        SCOPED_TRACE(n);
        f.ui.clearRequests();
        qProgram::failPartAt = n;
        auto p = std::make_unique<qProgram>(f.frame.get(), f.frame->bars(), nullptr, 7);
        qProgram::failPartAt = -1;
        EXPECT_EQ(p->loadStatus, expected[n]);
        char hex[8];
        std::snprintf(hex, sizeof hex, "%4x", expected[n]);
        const auto boxes = f.boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], std::string("Unable to open : Memory allocation error.\n[") + hex + "]   ");
        // The frame refuses it; destroying it frees only what was made.
        EXPECT_EQ(f.frame->adopt(std::move(p)), nullptr);
    }
    EXPECT_EQ(f.frame->programWindows().size(), 1u);
    // A window made afterwards is whole.
    qProgram* again = f.frame->newProgram();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->loadStatus, 0u);
}

TEST(ProgramWindow, TornDownWithModulesInspectorModuleDialogAndAPausedRun) {
    FrameFixture f;
    qProgram* p = f.frame->newProgram();
    ASSERT_NE(p, nullptr);
    tavSettle();
    setMainText(*p, "s = 0\nFOR i = 1 TO 10 DO s = s + i\nPRINTLN s");
    qEditor* mainPane = p->editorPane(p->mainEditor);
    mainPane->placeCaret(1, 0);
    ASSERT_EQ(mainPane->toggleBreakpoint(), 1);
    p->runProgram();
    for (int i = 0; i < 1000 && (p->requestPending || p->running); ++i) p->runSlice();
    ASSERT_EQ(p->paused, 1);
    ASSERT_EQ(p->errorLine, 1);

    // A module open in a tab, shown; the modules dialog and the inspector.
    ASSERT_EQ(p->moduleList->insertEntry(0, "Tools", "tools.tav"), 1);
    qModuleEntry* tools = p->moduleList->entries[0];
    tools->editor = p->makeModuleEditor();
    ASSERT_EQ(p->rebuildModuleTabs(), 1);
    p->moduleTabs->selectKey(1);
    EXPECT_EQ(p->shownPart, 1);
    p->openModuleDialog();
    ASSERT_NE(p->moduleDialog, nullptr);
    p->openInspector(p->currentExecutor->currentInstance, "s");
    ASSERT_NE(p->inspector, nullptr);
    const void* idleOwner = &p->idleHandlerOn;
    ASSERT_TRUE(f.frame->windowMenu().isItemChecked(qCM_MAIN + 1));
    ASSERT_FALSE(f.frame->windowMenu().isItemChecked(qCM_MAIN));

    f.frame->destroyProgram(p);
    tavSettle();
    EXPECT_TRUE(f.frame->programWindows().empty());
    // The main module went back into the program area on the way out: the
    // Window menu checks Main again, not the module's entry.
    EXPECT_TRUE(f.frame->windowMenu().isItemChecked(qCM_MAIN));
    EXPECT_FALSE(f.frame->windowMenu().isItemChecked(qCM_MAIN + 1));
    EXPECT_FALSE(zApp::instance().hasIdleTask(idleOwner));
    EXPECT_TRUE(f.frame->children().empty());
}

TEST(ProgramWindow, TheWindowTakingTheFocusActivatesItselfAndPassesItToItsActivePane) {
    // Given to the inactive window's frame, or to its own client area.
    for (bool viaFrame : {true, false}) {
        SCOPED_TRACE(viaFrame);
        FrameFixture f;
        qProgram* a = f.frame->newProgram();
        ASSERT_NE(a, nullptr);
        tavSettle();
        a->focusPane(a->shownDocument);  // the pane it remembers
        tavSettle();
        qProgram* b = f.frame->newProgram();
        ASSERT_NE(b, nullptr);
        tavSettle();
        ASSERT_EQ(f.frame->activeChild(), b);
        ASSERT_EQ(a->isActive, 0);
        ASSERT_TRUE(b->editorPane(b->mainEditor)->hasFocus());
        ASSERT_EQ(a->activePane(), a->shownDocument);

        if (viaFrame) a->widget()->setFocus(Qt::MouseFocusReason);
        else a->setFocus();
        tavSettle();
        EXPECT_EQ(f.frame->activeChild(), a);
        EXPECT_EQ(f.frame->activeProgram(), a);
        EXPECT_EQ(a->isActive, 1);
        EXPECT_EQ(b->isActive, 0);
        EXPECT_TRUE(a->shownDocument->hasFocus());
        EXPECT_EQ(a->activePane(), a->shownDocument);
        // The active window taking the focus again hands it on the same way.
        a->focusPane(a->editorPane(a->mainEditor));
        a->setFocus();
        tavSettle();
        EXPECT_TRUE(a->editorPane(a->mainEditor)->hasFocus());
        EXPECT_EQ(a->onFocus(false), 0);
    }
}

TEST(ProgramWindow, AutoSizeGivesTheActivePaneTheLargerShare) {
    FrameFixture f;
    qProgram* p = f.frame->newProgram();
    ASSERT_NE(p, nullptr);
    tavSettle();
    p->documentFraction = 0.7f;
    p->relayout();
    qPane* editor = p->editorPane(p->mainEditor);
    p->focusPane(p->shownDocument);  // already the larger share: kept
    EXPECT_FLOAT_EQ(p->documentFraction, 0.7f);
    p->focusPane(editor);
    EXPECT_NEAR(p->documentFraction, 0.3f, 1e-6);
    EXPECT_NEAR(double(p->documentAreaRect().width()) / p->clientWidth(), 0.3, 0.02);
    EXPECT_EQ(f.frame->menuForm, 0);
    p->focusPane(p->shownDocument);
    EXPECT_NEAR(p->documentFraction, 0.7f, 1e-6);
    EXPECT_EQ(f.frame->menuForm, 1);
    // The pane already active changes nothing.
    p->focusPane(p->shownDocument);
    EXPECT_NEAR(p->documentFraction, 0.7f, 1e-6);

    // Without the option the shares stay.
    f.frame->desktop.panesAutoSize = 0;
    p->focusPane(editor);
    EXPECT_NEAR(p->documentFraction, 0.7f, 1e-6);

    // The message pane gets back the share it had.
    f.frame->desktop.panesAutoSize = 1;
    p->rememberedBottomFraction = 0.25f;
    p->focusPane(p->messagePane);
    EXPECT_FLOAT_EQ(p->bottomFraction, 0.25f);
    EXPECT_NEAR(double(p->bottomRect().height()) / p->clientHeight(), 0.25, 0.01);
}

TEST(ProgramWindow, MenuStatesFollowTheWindowsState) {
    FrameFixture f;
    qProgram* p = f.frame->newProgram();
    ASSERT_NE(p, nullptr);
    tavSettle();
    ASSERT_EQ(p->moduleList->insertEntry(0, "Tools", "tools.tav"), 1);
    p->moduleList->entries[0]->editor = p->makeModuleEditor();
    ASSERT_EQ(p->rebuildModuleTabs(), 1);

    struct Case {
        const char* name;
        std::function<void(qProgram&)> set;
        std::vector<int> enabled, grayed, checked, unchecked;
    };
    const std::vector<Case> cases = {
        {"idle, Main shown",
         [](qProgram&) {},
         {qCM_RUN, qCM_STEP_INTO, qCM_STEP_OVER, qCM_PAUSE, qCM_PRINTER_SETUP, qCM_BREAKPOINT, qCM_INSPECT},
         {qCM_CLOSE_MODULE, qCM_SAVE_MODULE, qCM_SAVE_MODULE_AS, qCM_CLOSE_INPUT, qCM_SAVE_INPUT, qCM_SAVE_INPUT_AS,
          qCM_CLOSE_EXTRA, qCM_EXEC_POINT, qCM_SEARCH_EXEC_POINT, qCM_CALLING, qCM_CALLED, qCM_NEXT_ERROR,
          qCM_PREVIOUS_ERROR, qCM_CLEAR_EXTRA, qCM_INPUT, qCM_EXTRA},
         {qCM_REPORT},
         {qCM_DRAFT, qCM_MESSAGE, qCM_INPUT, qCM_EXTRA}},
        {"running",
         [](qProgram& p) { p.running = 1; },
         {qCM_PAUSE, qCM_EXEC_POINT, qCM_SEARCH_EXEC_POINT},
         {qCM_RUN, qCM_STEP_INTO, qCM_STEP_OVER, qCM_PRINTER_SETUP, qCM_CALLING, qCM_CALLED},
         {},
         {}},
        {"paused",
         [](qProgram& p) { p.paused = 1; },
         {qCM_RUN, qCM_STEP_INTO, qCM_STEP_OVER, qCM_EXEC_POINT, qCM_PRINTER_SETUP},
         {qCM_PAUSE, qCM_CALLING, qCM_CALLED},
         {},
         {}},
        {"run request pending",
         [](qProgram& p) { p.requestPending = p.runRequested = 1; },
         {qCM_EXEC_POINT, qCM_SEARCH_EXEC_POINT},
         {qCM_RUN, qCM_STEP_INTO, qCM_STEP_OVER, qCM_PAUSE},
         {},
         {}},
        {"module tab shown",
         [](qProgram& p) { p.moduleTabs->selectKey(1); },
         {qCM_CLOSE_MODULE, qCM_SAVE_MODULE, qCM_SAVE_MODULE_AS},
         {},
         {},
         {qCM_MAIN}},
        {"input file open and shown",
         [](qProgram& p) {
             ASSERT_EQ(p.loadInputFile(), 1);
             p.moduleTabs->selectKey(-2);
         },
         {qCM_CLOSE_INPUT, qCM_SAVE_INPUT, qCM_SAVE_INPUT_AS, qCM_INPUT},
         {qCM_CLOSE_MODULE},
         {qCM_INPUT},
         {qCM_EXTRA}},
        {"Extra module open and shown",
         [](qProgram& p) {
             p.onCommand(qCM_OPEN_EXTRA, 0);
             ASSERT_EQ(p.shownPart, -1);
         },
         {qCM_CLOSE_EXTRA, qCM_CLEAR_EXTRA, qCM_EXTRA},
         {qCM_CLOSE_MODULE, qCM_SAVE_MODULE},
         {qCM_EXTRA},
         {qCM_INPUT, qCM_MAIN}},
        {"Extra module open, main program running",
         [](qProgram& p) {
             p.moduleTabs->selectKey(0);
             p.running = 1;
         },
         {qCM_CLOSE_EXTRA},
         {qCM_EXTRA, qCM_CLEAR_EXTRA, qCM_RUN},
         {},
         {qCM_EXTRA}},
        {"message pane shown with a line",
         [](qProgram& p) {
             p.messagePane->addMessage(0, 0, 0, 5, "Main - Error", nullptr);
             p.onCommand(qCM_MESSAGE, 0);
             p.focusPane(p.messagePane);
         },
         {qCM_NEXT_ERROR, qCM_PREVIOUS_ERROR, qCM_GO_TOP, qCM_GO_END},
         {qCM_BREAKPOINT, qCM_INSPECT, qCM_PRINT, 8201, 8307},
         {qCM_MESSAGE},
         {}},
        {"Draft shown",
         [](qProgram& p) { p.documentTabs->selectKey(1); },
         {},
         {qCM_BREAKPOINT, qCM_INSPECT},
         {qCM_DRAFT},
         {qCM_REPORT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an idle window.
        p->running = p->paused = p->requestPending = p->runRequested = 0;
        c.set(*p);
        if (::testing::Test::HasFatalFailure()) return;
        p->updateMenus();
        for (int id : c.enabled) EXPECT_TRUE(f.frame->isItemEnabled(id)) << id;
        for (int id : c.grayed) EXPECT_FALSE(f.frame->isItemEnabled(id)) << id;
        for (int id : c.checked) EXPECT_TRUE(f.frame->isItemChecked(id)) << id;
        for (int id : c.unchecked) EXPECT_FALSE(f.frame->isItemChecked(id)) << id;
    }
    p->running = p->paused = p->requestPending = p->runRequested = 0;

    // A menu asks for its states as it opens.
    p->running = 1;
    Q_EMIT f.frame->menu(qMenuId::Run).qmenu()->aboutToShow();
    EXPECT_FALSE(f.frame->isItemEnabled(qCM_RUN));
    p->running = 0;
    Q_EMIT f.frame->menu(qMenuId::Run).qmenu()->aboutToShow();
    EXPECT_TRUE(f.frame->isItemEnabled(qCM_RUN));
}

TEST(ProgramWindow, AtMostEightProgramsAreRememberedNeverAnUntitledOne) {
    FrameFixture f;
    ASSERT_NE(f.frame->newProgram(), nullptr);  // untitled: never remembered
    std::vector<std::string> paths;
    for (int i = 1; i <= 9; ++i) {
        paths.push_back("/Proj/Case" + std::to_string(i) + "/Demo.TAV");
        ASSERT_NE(adoptNamed(f, paths.back()), nullptr);
    }
    tavSettle();
    ASSERT_TRUE(f.frame->onClose());
    tavSettle();
    EXPECT_TRUE(f.frame->programWindows().empty());
    const qLastPrograms& list = f.info.programs;
    ASSERT_EQ(list.count, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(list.slots[i], paths[std::size_t(i)]);
    // The settings file holds them with their case.
    const std::string all = tavFileBytes(tavTmpPath("Tavoret.ini"));
    EXPECT_TRUE(contains(all, "[programs]\n" + paths[0] + "\n"));
    EXPECT_FALSE(contains(all, paths[8]));
    EXPECT_FALSE(contains(all, "Program<"));
}

TEST(ProgramWindow, HelpOnAMessageLineAnswersZeroForCodeZero) {
    FrameFixture f;
    HelpRecorder help;
    using H = HelpRecorder::Call;
    qProgram* p = f.frame->newProgram();
    ASSERT_NE(p, nullptr);
    tavSettle();
    p->messagePane->addMessage(0, 0, 0, 0, "Main - a line without help", nullptr);
    p->messagePane->addMessage(1, 1, 0, 35, "Main - Error (line 2): out of memory", nullptr);
    p->onCommand(qCM_MESSAGE, 0);
    p->focusPane(p->messagePane);
    p->messagePane->selectMessage(0, false);
    EXPECT_EQ(p->helpOnMessage(), 0);
    EXPECT_TRUE(help.calls.empty());
    // F1 then shows the frame's own help: the contents.
    f.key(Qt::Key_F1);
    EXPECT_EQ(help.calls, (std::vector<H>{{qHelpCommand::Contents, 0, ""}}));

    p->messagePane->selectMessage(1, false);
    EXPECT_EQ(p->helpOnMessage(), 1);
    EXPECT_EQ(help.calls, (std::vector<H>{{qHelpCommand::Contents, 0, ""}, {qHelpCommand::Context, 35, ""}}));
    // Not while the message pane is not the active pane.
    p->focusPane(p->editorPane(p->mainEditor));
    EXPECT_EQ(p->helpOnMessage(), 0);
    EXPECT_EQ(p->helpOnKeyword(), 0);  // no keyword at the caret
}

TEST(ProgramWindow, TheCharacterMapFollowsTheShownDocumentAndTheActiveWindow) {
    FrameFixture f;
    qProgram* a = f.frame->newProgram();
    qProgram* b = f.frame->newProgram();
    ASSERT_TRUE(a && b);
    tavSettle();
    // Closed: nothing attached.
    b->documentTabs->selectKey(1);
    EXPECT_EQ(f.frame->charMapDocument, nullptr);
    f.frame->charMapShown = true;
    b->documentTabs->selectKey(0);
    EXPECT_EQ(f.frame->charMapDocument, b->report);
    b->documentTabs->selectKey(1);
    EXPECT_EQ(f.frame->charMapDocument, b->draft);
    f.frame->activateChild(a);
    tavSettle();
    EXPECT_EQ(f.frame->charMapDocument, a->report);
}
