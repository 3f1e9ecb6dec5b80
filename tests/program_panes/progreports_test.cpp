// What the program window tells the user: run-error boxes and their
// message-pane lines, the open-failure box of a newer file, the caption with
// its "*" rules, and the tool bar and status bar for each run state.
#include "interp/qexecutor.h"
#include "progfixture.h"

namespace {

// Searches the recorded requests from newest to oldest, so a request of another kind made after
// the box is passed over. Null means that no message box was asked for at all.
const qUIRequest* lastBox(qHeadlessUI& ui) {
    for (auto it = ui.requests().rbegin(); it != ui.requests().rend(); ++it)
        if (it->kind == qUIRequestKind::Message) return &*it;
    return nullptr;
}

// `code` goes to reportRunFailure and `variable` is the name the executor holds for the error,
// null for none. `box` is the whole expected text, except for code 10000, where it is only the
// start.
struct RunErrorCase {
    int code;
    const char* variable;
    std::string box;
};

TEST(ProgramReports, RunErrorBoxesAndLines) {
    // The kind of error sets the opening words: "Error at", "Fatal Error at", "DLL Error at", or
    // plain "At" for a user break. The three blanks at the end are part of the text compared.
    const std::vector<RunErrorCase> cases = {
        {2, nullptr, "Error at line 10: Division by zero   "},
        {2, "x", "Error at line 10: Division by zero (x)   "},
        {31, nullptr, "At line 10: User Break   "},
        {35, nullptr, "Fatal Error at line 10: Memory allocation failed   "},
        {10000, nullptr, "DLL Error at line 10: "},
    };
    for (const RunErrorCase& c : cases) {
        SCOPED_TRACE(c.code);
        ProgFixture f;
        qProgram& p = f.open(0, 50, false);
        qExecutor ex(nullptr, nullptr, nullptr);
        // With the same executor as current and main, the failure belongs to the main module,
        // hence the "Main - " expected in the user break's line below.
        p.currentExecutor = p.mainExecutor = &ex;
        ex.errorVarName = c.variable;
        if (c.code == 10000) ex.customErrorText = "bad handle";
        p.errorLine = 9;
        p.reportRunFailure(c.code);
        const qUIRequest* box = lastBox(f.ui);
        ASSERT_NE(box, nullptr);
        if (c.code == 10000) {
            // rfind from position 0 can match only at the very start, so this tests a prefix.
            EXPECT_EQ(box->text.rfind(c.box, 0), 0u) << box->text;
        } else {
            EXPECT_EQ(box->text, c.box);
        }
        EXPECT_EQ(box->caption, "Tavoret");
        // The mask keeps only the icon bits, so the box's button style plays no part here.
        EXPECT_EQ(box->style & qMB_ICONMASK, qMB_ICONEXCLAMATION);
        // The line went to the message pane, which is now the bottom pane.
        EXPECT_EQ(p.bottomPane, p.messagePane);
        EXPECT_GT(p.bottomFraction, 0.0f);
        EXPECT_EQ(p.executionErrorsPending, 0);
        const std::string line = p.messagePane->lineText(p.messagePane->currentLine());
        if (c.code == 31) {
            EXPECT_EQ(line, "Main - (line 10): User Break") << line;
            EXPECT_EQ(p.messagePane->selectedCode(), 0);
        } else {
            EXPECT_NE(line.find("Execution Error (line 10)"), std::string::npos) << line;
        }
    }
}

// The required version arrives as a number, 1800 for "1.8". The load status is shown in
// hexadecimal, padded with blanks to four places: 0x4002 gives [4002] and 0x20 gives [  20].
TEST(ProgramReports, NewerVersionIsRefused) {
    ProgFixture f;
    qProgram& p = f.open(0, 50, false, 800, 600, "/proj/demo.tav");
    p.loadStatus = 0x4002;
    p.reportNewerVersion(1800);
    const qUIRequest* box = lastBox(f.ui);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "Unable to open demo.tav: A newer version of Tavoret is required (>= 1.8).  \n[4002]   ");
    p.loadStatus = 0x20;
    p.reportOpenFailure("Read error.");
    // Asked for anew, because `box` still points to the first report.
    EXPECT_EQ(lastBox(f.ui)->text, "Unable to open demo.tav: Read error.\n[  20]   ");
}

TEST(ProgramReports, LinkErrorsShowTheMessagePane) {
    ProgFixture f;
    qProgram& p = f.open(0, 50, false);
    p.reportLinkErrors();
    EXPECT_EQ(lastBox(f.ui)->text, "Link Errors   ");
    EXPECT_EQ(p.activePane(), p.messagePane);
    EXPECT_FLOAT_EQ(p.bottomFraction, 0.2f);
}

// The steps build on each other: flags, the inserted module and the shown part carry over from one
// expectation to the next, so their order matters.
TEST(ProgramReports, Caption) {
    ProgFixture f;
    qProgram& p = f.open(20, 50, false, 800, 600, "/proj/Demo.tav");
    EXPECT_EQ(p.caption(), "Demo.tav (in /proj/)");
    p.moduleList->modified = 1;
    EXPECT_EQ(p.caption(), "Demo.tav (in /proj/)*");
    // Cleared so that the next "*" can come only from the report.
    p.moduleList->modified = 0;
    standIn(p.report)->modified = true;
    EXPECT_EQ(p.caption(), "Demo.tav (in /proj/)*");
    standIn(p.report)->modified = false;
    {
        // The main module's text changed: a second window shows it so.
        ProgFixture g;
        qProgram& q = g.open(20, 50, false, 800, 600, "/proj/Demo.tav");
        // Typing here, in the second window, leaves the main text of `p` unchanged for the
        // captions that follow.
        typeInto(q, q.mainEditor);
        EXPECT_EQ(q.caption(), "Demo.tav (in /proj/)*");
    }

    // A module shown from the tree, its path as stored (case kept).
    p.moduleList->insertEntry(0, "util", "lib/Util.tav");
    qModuleEntry* e = p.moduleList->entries[0];
    e->editor = p.makeModuleEditor();
    p.rebuildModuleTabs();
    // Tab keys are one above the entry's index: key 0 is the main module, key 1 is entries[0].
    p.moduleTabs->selectKey(1);
    EXPECT_EQ(p.shownPart, 1);
    // No "*" although the insertion changed the module list: a module's caption follows its own
    // text, as the typing below shows.
    EXPECT_EQ(p.caption(), "Demo.tav: module - Util.tav (in /proj/lib/)");
    EXPECT_EQ(p.text(), p.caption());
    typeInto(p, p.currentEditor);
    EXPECT_EQ(p.caption(), "Demo.tav: module - Util.tav (in /proj/lib/)*");

    // Set directly, without a tab switch, so currentEditor is still the module's editor with the
    // typed text. That text gives the "*" here, and markSaved takes it away.
    p.shownPart = -2;
    EXPECT_EQ(p.caption(), "Demo.tav: input file*");
    p.currentEditor->markSaved();
    p.inputFile.setPath("/data/In.txt");
    EXPECT_EQ(p.caption(), "Demo.tav: input file - In.txt (in /data/)");
    p.shownPart = -1;
    EXPECT_EQ(p.caption(), "Demo.tav: extra module");

    p.shownPart = 0;
    EXPECT_EQ(p.caption(), "Demo.tav (in /proj/)*");  // the list changed when the entry went in
    p.moduleList->modified = 0;
    // From here the caption is built from the report's file instead of the program's path.
    p.documentOnly = 1;
    p.reportFile.setPath("/proj/notes.rep");
    EXPECT_EQ(p.caption(), "Document - notes.rep (in /proj/)");
}

// Without a path the caption uses the window number, the last argument of open. A changed module
// list adds no "*" here, unlike in a titled program, but a changed report does.
TEST(ProgramReports, UntitledCaptionIgnoresTheModuleList) {
    ProgFixture f;
    qProgram& p = f.open(20, 50, false, 800, 600, "", 2);
    EXPECT_EQ(p.caption(), "Program<2>");
    p.moduleList->modified = 1;
    EXPECT_EQ(p.caption(), "Program<2>");
    standIn(p.report)->modified = true;
    EXPECT_EQ(p.caption(), "Program<2>*");
    p.shownPart = -1;
    EXPECT_EQ(p.caption(), "Program<2>: extra module");
    // The display name carries neither the shown part nor the "*" that the caption adds.
    EXPECT_EQ(p.displayName(true), "Program<2>");
}

struct RunStateCase {
    int running, paused, runRequested, stepRequested, pauseRequested, stopRequested;
    bool run, pause, stepInto;    // enabled
    bool runDown, pauseDown;      // pressed
    const char* state;
};

TEST(ProgramReports, RunStateOnToolBarAndStatusBar) {
    // A waiting run request already shows Run pressed and "Running", with Run, Pause and the steps
    // disabled. A waiting step disables Run and Pause but leaves the steps enabled. A stop request
    // with nothing running changes only the status text.
    const std::vector<RunStateCase> cases = {
        {0, 0, 0, 0, 0, 0, true, true, true, false, false, ""},
        {1, 0, 0, 0, 0, 0, false, true, false, true, false, "Running"},
        {1, 0, 0, 0, 1, 0, false, true, false, true, false, "Pausing"},
        {1, 0, 0, 0, 0, 1, false, true, false, true, false, "Stopping"},
        {0, 0, 1, 0, 0, 0, false, false, false, true, false, "Running"},
        {0, 1, 0, 0, 0, 0, true, false, true, false, true, "Pause"},
        {0, 0, 0, 1, 0, 0, false, false, true, false, false, ""},
        {0, 0, 0, 0, 0, 1, true, true, true, false, false, "Stopping"},
    };
    for (const RunStateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.running << c.paused << c.runRequested << c.stepRequested
                                        << c.pauseRequested << c.stopRequested);
        ProgFixture f;
        qProgram& p = f.open(20, 50, false);
        p.isActive = 1;
        f.statusBar->showPause(false);
        p.running = c.running;
        p.paused = c.paused;
        p.runRequested = c.runRequested;
        p.stepRequested = c.stepRequested;
        p.pauseRequested = c.pauseRequested;
        p.stopRequested = c.stopRequested;
        // The flags are set by hand, so the summary flag must be made to agree with the four
        // requests before updateRunState reads them.
        p.requestPending = c.runRequested | c.stepRequested | c.pauseRequested | c.stopRequested;
        p.updateRunState();
        auto state = [&](int i) { return f.toolBar->item(i).state; };
        EXPECT_EQ((state(qTB_RUN) & qTBS_ENABLED) != 0, c.run);
        EXPECT_EQ((state(qTB_PAUSE) & qTBS_ENABLED) != 0, c.pause);
        EXPECT_EQ((state(qTB_STEP_INTO) & qTBS_ENABLED) != 0, c.stepInto);
        // Step Over is expected to follow Step Into in every case, so the table has one column for
        // both.
        EXPECT_EQ((state(qTB_STEP_OVER) & qTBS_ENABLED) != 0, c.stepInto);
        EXPECT_TRUE(state(qTB_STOP) & qTBS_ENABLED);
        EXPECT_EQ((state(qTB_RUN) & qTBS_PRESSED) != 0, c.runDown);
        EXPECT_EQ((state(qTB_PAUSE) & qTBS_PRESSED) != 0, c.pauseDown);
        EXPECT_EQ(f.statusBar->paneBuffer(3), c.state);
        // The module list can be edited only while nothing runs.
        EXPECT_EQ(p.moduleList->editable, (c.running || c.paused || p.requestPending) ? 0 : 1);
    }
}

TEST(ProgramReports, NoReloadWhilePaused) {
    ProgFixture f;
    qProgram& p = f.open(20, 50, false);
    p.moduleList->insertEntry(0, "A", "a.tav");
    p.isActive = 1;
    p.paused = 1;
    // Brings the module list in line with the pause, which makes it not editable. The reload below
    // must then return 0 and leave the entry in place.
    p.updateRunState();
    EXPECT_EQ(p.reloadModuleTree(), 0);
    EXPECT_EQ(p.moduleList->count(), 1);
    EXPECT_EQ(p.moduleList->entries[0]->name, "A");
}

TEST(ProgramReports, DocumentsAroundARun) {
    ProgFixture f;
    qProgram& p = f.open(20, 50, false);
    // Emptied so that the logs compared below hold only the calls of refreshDocumentsForRun.
    standIn(p.report)->calls.clear();
    standIn(p.draft)->calls.clear();
    p.refreshDocumentsForRun();
    const bool draftShown = p.shownDocument == p.draft;
    // The order is fixed: editing off, selection cleared, changes marked, marks cleared, editing
    // on again. Only the shown document gets "mark!", the other "mark", so the expectation depends
    // on which one is in front.
    EXPECT_EQ(standIn(p.draft)->calls, std::string("edit0;clearsel;") + (draftShown ? "mark!;" : "mark;") + "clear;edit1;");
    EXPECT_EQ(standIn(p.report)->calls, std::string("edit0;clearsel;") + (draftShown ? "mark;" : "mark!;") + "clear;edit1;");
}

// A module without code is compiled for the inspector without a question
// (the question, on code that is out of date, is in progclose_test.cpp).
TEST(ProgramReports, ConfirmRecompileMakesMissingCode) {
    ProgFixture f;
    qProgram& p = f.open(20, 50, false);
    ASSERT_NE(p.currentEditor, nullptr);
    ASSERT_TRUE(p.currentEditor->changedSinceCompiled());  // never compiled
    int compiles = 0;
    // The first call returns 1, which confirmRecompile passes on as success.
    p.recompileHandler = [&] { return ++compiles; };
    EXPECT_EQ(p.confirmRecompile(), 1);
    EXPECT_EQ(compiles, 1);
    EXPECT_TRUE(f.ui.requests().empty());
    // The handlers only count and produce no code, so the module still lacks it and the second
    // call compiles again, taking the count to 2.
    p.recompileHandler = [&] { ++compiles; return 0; };  // a compile that fails
    EXPECT_EQ(p.confirmRecompile(), 0);
    EXPECT_EQ(compiles, 2);
}

}  // namespace
