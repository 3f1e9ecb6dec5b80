// Run control of a real program window: Run, Step Over and Into, Pause and
// Stop through the run slice, breakpoints found by the executor's line
// hook (quick path and general path), the call-frame display, run-time
// errors with their lines, boxes and end states, the program's REPORT,
// DRAFT and REFRESH requests, modal boxes of the run (an INPUT prompt, an
// error box) holding the run while they are up, and the Extra module's
// executor switch.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QDeadlineTimer>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "foundation/qmemory.h"
#include "foundation/qmessage.h"
#include "platform/qt/zcontrols.h"
#include "platform/qt/zqtui.h"
#include "program/panes/qinspdlg.h"
#include "runfixture.h"
#include "tests/common/membudget.h"
#include "tests/common/tavtest.h"

namespace {

// Block marks of the program editor: a two-line block (first, last).
const std::string kFirst = "\x10\x14";
const std::string kLast = "\x10\x15";

void toggleBreakpointAt(qEditor* pane, int line) {
    pane->placeCaret(line, 0);
    ASSERT_EQ(pane->toggleBreakpoint(), 1);
}

TEST(ProgramRun, UncompiledRunMakesFirstAndStartsAtTheNextRound) {
    RunFixture f(true);  // the Report shown
    f.setMain("s = 0\nFOR i = 1 TO 10 DO s = s + i\nPRINTLN s");
    ASSERT_EQ(f.p->shownDocument, f.p->report);
    f.p->runProgram();
    // Made, waiting to start: no slice ran inside the command.
    EXPECT_EQ(f.p->paused, 1);
    EXPECT_EQ(f.p->running, 0);
    EXPECT_EQ(f.p->runRequested, 1);
    EXPECT_EQ(f.p->requestPending, 1);
    EXPECT_EQ(f.draftText(), "");
    EXPECT_TRUE(zApp::instance().hasIdleTask(&f.p->idleHandlerOn));
    EXPECT_NE(f.mainProc()->exModule, nullptr);
    EXPECT_EQ(f.p->runSlice(), 1);  // serves the run request
    EXPECT_EQ(f.p->running, 1);
    EXPECT_EQ(f.p->paused, 0);
    EXPECT_EQ(f.statusBar->programState() != 0, true);
    ASSERT_TRUE(f.runToRest());
    EXPECT_EQ(f.draftText(), "55 \n");
    // Output brought the Draft forward; the run ended and left the list.
    EXPECT_EQ(f.p->shownDocument, f.p->draft);
    EXPECT_EQ(f.p->running + f.p->paused, 0);
    f.p->runSlice();
    EXPECT_FALSE(zApp::instance().hasIdleTask(&f.p->idleHandlerOn));
    EXPECT_NE(standIn(f.p->draft)->calls.find("begin;"), std::string::npos);
    EXPECT_NE(standIn(f.p->draft)->calls.find("end;"), std::string::npos);
    EXPECT_TRUE(standIn(f.p->report)->editable);
}

TEST(ProgramRun, RunWithAPausePendingBeeps) {
    RunFixture f;
    f.setMain("x = 1");
    f.p->requestPending = 1;
    f.p->pauseRequested = 1;
    f.p->runProgram();
    EXPECT_EQ(f.beeps(), 1);
    EXPECT_EQ(f.p->running, 0);
    EXPECT_EQ(f.p->paused, 0);
    EXPECT_EQ(f.p->pauseRequested, 1);
    EXPECT_EQ(f.mainProc(), nullptr);  // no make
}

TEST(ProgramRun, BusyDocumentDefersTheRun) {
    RunFixture f;
    f.setMain("PRINTLN 7");
    standIn(f.p->draft)->draftOutput.pendingWork = 1;
    f.p->runProgram();
    EXPECT_EQ(f.p->runRequested, 1);
    EXPECT_EQ(standIn(f.p->draft)->draftOutput.flushRequested, 1);
    EXPECT_EQ(f.mainProc(), nullptr);
    standIn(f.p->draft)->draftOutput.finishWork();
    ASSERT_TRUE(f.runToRest());
    EXPECT_EQ(f.draftText(), "7 \n");
}

struct BreakCase {
    bool quick;
    int line;         // the breakpoint's text line
    int stopsAt;      // the line the run pauses at; -1 never
};

TEST(ProgramRun, BreakpointsStopBeforeTheirBoundLine) {
    // Lines from 0: the loop is line 1, "t = s" line 2, PRINTLN line 3; the
    // comment on line 4 binds to no code.
    const std::string text = "s = 0\nFOR i = 1 TO 1000 DO s = s + i * 0.5\nt = s\nPRINTLN t\n`` the end";
    const std::string printed = "2.502e+05 \n";
    for (const BreakCase& c : {BreakCase{true, 3, 3}, BreakCase{false, 3, 3}, BreakCase{true, 2, 2},
                               BreakCase{false, 2, 2}, BreakCase{true, 1, 1}, BreakCase{false, 1, 1},
                               BreakCase{true, 4, -1}}) {
        SCOPED_TRACE(::testing::Message() << "quick " << c.quick << " line " << c.line);
        RunFixture f;
        f.setMain(text);
        f.p->mainExecutor->quickScalars = c.quick;
        toggleBreakpointAt(f.mainPane(), c.line);
        f.p->runProgram();
        ASSERT_TRUE(f.slicesToStopOrEnd());
        if (c.stopsAt < 0) {
            EXPECT_EQ(f.p->paused, 0);
            EXPECT_EQ(f.draftText(), printed);
            continue;
        }
        ASSERT_EQ(f.p->paused, 1);
        EXPECT_EQ(f.p->errorLine, c.stopsAt);
        EXPECT_EQ(f.mainPane()->executionLine, c.stopsAt);
        EXPECT_EQ(f.p->stepMode, 0);
        // The line has not run: nothing printed yet.
        EXPECT_EQ(f.draftText(), "");
        f.p->runProgram();
        ASSERT_TRUE(f.slicesToStopOrEnd());
        // A one-line loop has its line instruction once, before the loop:
        // the loop's breakpoint stops once.
        EXPECT_EQ(f.p->paused, 0);
        EXPECT_EQ(f.draftText(), printed);
    }
}

const std::string kCallProgram = "FUNCTION g(n)\n" + kFirst + "a = n * 2\n" + kLast + "RETURN a\nx = g(3)\nPRINTLN x";

void stepAndSettle(RunFixture& f, int mode) {
    f.p->stepMode = mode;
    f.p->stepProgram();
    ASSERT_TRUE(f.slicesUntil([&] { return !f.p->requestPending && !f.p->running; }));
}

TEST(ProgramRun, StepOverPassesACallAndStepIntoEntersIt) {
    RunFixture f;
    f.setMain(kCallProgram);
    stepAndSettle(f, 0);
    ASSERT_EQ(f.p->paused, 1);
    EXPECT_EQ(f.p->errorLine, 3);  // x = g(3)
    EXPECT_EQ(f.mainPane()->executionLine, 3);
    stepAndSettle(f, 0);  // over the call
    ASSERT_EQ(f.p->paused, 1);
    EXPECT_EQ(f.p->errorLine, 4);
    EXPECT_EQ(f.draftText(), "");
    stepAndSettle(f, 0);  // the last line: the program ends in the step
    EXPECT_EQ(f.p->paused, 0);
    EXPECT_EQ(f.p->running, 0);
    EXPECT_EQ(f.draftText(), "6 \n");

    RunFixture g;
    g.setMain(kCallProgram);
    stepAndSettle(g, 0);
    ASSERT_EQ(g.p->errorLine, 3);
    stepAndSettle(g, 1);  // into g: its first line, the heading
    ASSERT_EQ(g.p->paused, 1);
    EXPECT_EQ(g.p->errorLine, 0);
    stepAndSettle(g, 0);
    EXPECT_EQ(g.p->errorLine, 1);
    ASSERT_NE(g.p->currentExecutor->currentInstance, nullptr);
    EXPECT_STREQ(g.p->currentExecutor->currentInstance->name, "g");
    EXPECT_EQ(g.statusBar->paneBuffer(4).c_str(), std::string("Function: g"));
    // Calling Function moves the call-site marker to the call; Called
    // Function takes it back.
    g.p->currentExecutor->inspectedInstance = g.p->currentExecutor->currentInstance;
    ASSERT_EQ(g.p->currentExecutor->viewCallingFunction(), 1);
    g.p->showInspectedFrame();
    EXPECT_EQ(g.mainPane()->callSiteLine, 3);
    ASSERT_EQ(g.p->currentExecutor->viewCalledFunction(), 1);
    g.p->showInspectedFrame();
    EXPECT_EQ(g.mainPane()->callSiteLine, 1);
    EXPECT_EQ(g.p->currentExecutor->inspectedInstance, g.p->currentExecutor->currentInstance);
    g.p->runProgram();
    ASSERT_TRUE(g.runToRest());
    EXPECT_EQ(g.draftText(), "6 \n");
    EXPECT_EQ(g.mainPane()->callSiteLine, -1);
}

TEST(ProgramRun, PauseAndStopWhileRunning) {
    RunFixture f;
    f.setMain("s = 0\nFOR i = 1 TO 100000000 DO s = s + i\nPRINTLN s");
    f.p->runProgram();
    f.p->runSlice();
    f.p->runSlice();
    ASSERT_EQ(f.p->running, 1);
    f.p->pauseProgram(1);
    EXPECT_EQ(f.p->paused, 1);
    EXPECT_EQ(f.p->running, 0);
    EXPECT_EQ(f.p->errorLine, 1);
    EXPECT_EQ(f.mainPane()->paneLocked, 1);
    f.p->runProgram();
    EXPECT_EQ(f.p->running, 1);
    f.p->stopProgram(0);
    EXPECT_EQ(f.p->running + f.p->paused, 0);
    EXPECT_EQ(f.mainPane()->executionLine, -1);
    EXPECT_EQ(f.mainPane()->paneEditable, 1);
    EXPECT_EQ(f.draftText(), "");
}

TEST(ProgramRun, WaitRestsTheIdleLoopUntilARequestComes) {
    RunFixture f;
    // A wait far longer than the test: over a second of it is left below
    // however slowly a loaded machine gets there.
    f.setMain("WAIT 60\nPRINTLN 1");
    zApp& app = zApp::instance();
    f.p->runProgram();
    ASSERT_TRUE(tavWaitFor([&] { return f.p->running && f.p->currentExecutor->waiting; }));
    ASSERT_EQ(f.p->currentExecutor->waiting, 1);
    // Other tasks of the window (the pane's activation guard) poll at the
    // usual pace until they leave.
    ASSERT_TRUE(tavWaitFor([&] { return app.idleTaskCount() <= 1; }));
    ASSERT_EQ(app.idleTaskCount(), 1u);
    QTest::qWait(30);
    ASSERT_EQ(f.p->currentExecutor->waiting, 1);
    // Over a second is left of the wait: the rounds rest the longest the
    // idle list allows instead of polling every 10 ms.
    EXPECT_EQ(app.idleDelay(), 250);
    // A deferred pause wakes the idle list and is served at once.
    standIn(f.p->draft)->draftOutput.pendingWork = 1;
    f.p->pauseProgram(1);
    EXPECT_EQ(f.p->requestPending, 1);
    EXPECT_EQ(app.idleDelay(), 0);
    standIn(f.p->draft)->draftOutput.finishWork();
    ASSERT_TRUE(tavWaitFor([&] { return !f.p->requestPending; }));
    EXPECT_EQ(f.p->paused, 1);
    EXPECT_EQ(f.p->running, 0);
    f.p->stopProgram(0);
}

struct ErrorCase {
    std::string text;
    std::string line;
    std::string box;
    bool paused;
};

TEST(ProgramRun, RunErrorsReportAndEndAsTheirKindSays) {
    const std::vector<ErrorCase> cases = {
        {"a = 1\nb = 0\nc = 2\nd = 3\nq = a / b\nPRINTLN q", "Main - Execution Error (line 5): Division by zero",
         "Error at line 5: Division by zero   ", true},
        {"FUNCTION r(n) = r(n + 1) + 1\nx = 1\nPRINTLN r(x)", "Main - Execution Error (line 1): Stack error",
         "Fatal Error at line 1: Stack error   ", false},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.box);
        RunFixture f;
        f.setMain(c.text);
        f.p->mainExecutor->recursionBudget = 1 << 20;
        f.p->runProgram();
        ASSERT_TRUE(f.runToRest());
        const auto lines = f.messageLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << lines.size();
        EXPECT_EQ(f.lastBox(), c.box);
        EXPECT_EQ(f.p->paused, c.paused ? 1 : 0);
        EXPECT_EQ(f.p->running, 0);
        EXPECT_EQ(f.p->executionErrorsPending, 0);
        if (c.paused) {
            // The error is reported at the next line instruction: the
            // execution marker is on the line about to run.
            EXPECT_EQ(f.mainPane()->errorLine, 4);
            EXPECT_EQ(f.mainPane()->executionLine, 5);
            EXPECT_EQ(f.p->stepMode, 0);
        }
    }
}

// The text of an editor, its lines joined by line feeds.
std::string textOf(qEditor& pane) {
    std::string out;
    for (int i = 0; i < pane.lineCount(); ++i) out += (i ? "\n" : "") + pane.lineText(i);
    return out;
}

// A string doubled past the memory budget ends the run with the memory
// error at its line, as an array past it does: the window and the program's
// unsaved text stay, and the program runs again to its end once there is
// room. (Before, the string grew outside the budget until the allocator
// threw, and the exception ended the process.)
TEST(ProgramRun, AStringPastTheBudgetEndsTheRunAtItsLine) {
    RunFixture f;
    const std::string text =
        "s = \"abcdefgh\"\nFOR i = 1 TO 21\n" + kFirst + "s = s & s\n" + kLast + "n = STRLEN(s)\nPRINTLN n";
    f.setMain(text);
    const std::string typed = textOf(*f.mainPane());
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    {
        qMemBudgetScope budget(tavRoomFor(8 * kMiB));
        f.p->runProgram();
        ASSERT_TRUE(f.runToRest());
    }
    const auto lines = f.messageLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Main - Execution Error (line 3): Memory allocation failed"),
              lines.end())
        << lines.size();
    EXPECT_EQ(f.lastBox(), "Fatal Error at line 3: Memory allocation failed   ");
    EXPECT_EQ(f.p->running, 0);
    EXPECT_EQ(f.draftText(), "");
    EXPECT_EQ(textOf(*f.mainPane()), typed);
    {
        qMemBudgetScope budget(tavRoomFor(256 * kMiB));
        f.p->runProgram();
        ASSERT_TRUE(f.runToRest());
    }
    EXPECT_EQ(f.draftText(), "1.678e+07 \n");
    EXPECT_EQ(f.p->running, 0);
}

// The run limit of the [memory] setting counts what the run holds from its
// start: a window that holds four times the limit already still runs a
// program within it, and one past it ends at its line with the message in
// the pane (the window's own line of it fits beside the full run), run
// after run. (Before, the budget counted every block of the process: the
// window's own memory ate the run's, and a run that filled the budget left
// no room for the message that reported it.)
TEST(ProgramRun, TheRunLimitCountsFromTheRunsStart) {
    RunFixture f;
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    struct RunLimit {
        explicit RunLimit(std::uint64_t bytes) { qMemSetRunLimit(bytes); }
        ~RunLimit() { qMemClearRunLimit(); }
        qMemBudgetScope before{qMemBudget()};
    } limit(8 * kMiB);
    const std::vector<char> window(32 * kMiB, 'w');
    f.setMain("s = \"abcdefgh\"\nFOR i = 1 TO 18\n" + kFirst + "s = s & s\n" + kLast + "n = STRLEN(s)\nPRINTLN n");
    f.p->runProgram();
    ASSERT_TRUE(f.runToRest());
    EXPECT_EQ(f.draftText(), "2.097e+06 \n");
    EXPECT_TRUE(f.messageLines().empty()) << f.messageLines().front();
    f.setMain("s = \"abcdefgh\"\nFOR i = 1 TO 21\n" + kFirst + "s = s & s\n" + kLast + "n = STRLEN(s)\nPRINTLN n");
    for (int round = 0; round < 2; ++round) {
        f.p->runProgram();
        ASSERT_TRUE(f.runToRest());
        const auto lines = f.messageLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Main - Execution Error (line 3): Memory allocation failed"),
                  lines.end())
            << round << ": " << lines.size();
        EXPECT_EQ(f.lastBox(), "Fatal Error at line 3: Memory allocation failed   ") << round;
        EXPECT_EQ(f.p->running, 0);
    }
    EXPECT_EQ(window[32 * kMiB - 1], 'w');
}

// Following a run-time error's message shows its line under the marker
// with the caret at its start and nothing selected: a key typed next goes
// in before the text instead of replacing the line.
TEST(ProgramRun, FollowingARunErrorSelectsNoText) {
    RunFixture f;
    f.setMain("a = 1\nb = 0\nr = a / b\nPRINTLN r");
    f.p->runProgram();
    ASSERT_TRUE(f.runToRest());
    f.p->stopProgram(0);
    const auto lines = f.messageLines();
    const auto at = std::find(lines.begin(), lines.end(), "Main - Execution Error (line 3): Division by zero");
    ASSERT_NE(at, lines.end());
    f.p->messagePane->selectMessage(int32_t(at - lines.begin()), true);
    qEditor* pane = f.mainPane();
    EXPECT_EQ(pane->errorLine, 2);
    EXPECT_EQ(pane->caretLine, 2);
    EXPECT_TRUE(pane->selectionEmpty());
    pane->onChar('x');
    EXPECT_EQ(pane->lineText(2), "xr = a / b");
}

TEST(ProgramRun, FailingDraftIsOutputError) {
    RunFixture f;
    f.setMain("x = 1\nPRINTLN x\nPRINTLN x + 1");
    standIn(f.p->draft)->draftOutput.failing = true;
    f.p->runProgram();
    ASSERT_TRUE(f.runToRest());
    ASSERT_FALSE(f.messageLines().empty());
    // Reported at the line the slice ended at, after the output.
    const std::string line = f.messageLines().front();
    EXPECT_EQ(line.rfind("Main - Execution Error (line ", 0), 0u) << line;
    EXPECT_EQ(line.substr(line.size() - 15), "): Output error") << line;
    EXPECT_EQ(f.p->running, 0);
    EXPECT_EQ(f.lastBox().rfind("Error at line ", 0), 0u) << f.lastBox();
    EXPECT_NE(f.lastBox().find("Output error   "), std::string::npos);
    EXPECT_EQ(f.p->outputFailed, 1);
}

#ifdef TAV_FFI_LIBS
TEST(ProgramRun, LibraryErrorIsADllError) {
    RunFixture f;
    f.setMain(std::string("DLL \"") + TAV_FFI_LIBS + "/libtavffi.so\"\n"
              "DFUNC DOUBLE fail_with(INT code, INT withText, DOUBLE& out)\n"
              "o = 1\nr = fail_with(10001, 1, o)\nPRINTLN o");
    f.p->runProgram();
    ASSERT_TRUE(f.runToRest());
    const auto lines = f.messageLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Main - Execution Error (line 4): custom failure"), lines.end())
        << (lines.empty() ? "" : lines.front());
    EXPECT_EQ(f.lastBox(), "DLL Error at line 4: custom failure   ");
    EXPECT_EQ(f.p->running, 0);
    EXPECT_EQ(f.draftText(), "");
}
#endif

TEST(ProgramRun, ShowReportAndDraftAndRefresh) {
    RunFixture f;
    f.p->documentFraction = 0.3f;
    f.p->relayout();
    f.setMain("x = 1\nREPORT\ny = 2\nDRAFT\nz = 3\nREFRESH\nw = 4");
    f.p->runProgram();
    ASSERT_TRUE(f.slicesUntil([&] { return f.p->shownDocument == f.p->report; }, 100));
    EXPECT_EQ(f.p->bottomFraction, 0.0f);
    EXPECT_FLOAT_EQ(f.p->documentFraction, 0.7f);
    ASSERT_TRUE(f.slicesUntil([&] { return f.p->shownDocument == f.p->draft; }, 100));
    f.p->report->dataExtentChanged = true;
    // REFRESH with a changed extent: sizes refreshed, the run set up again.
    standIn(f.p->report)->calls.clear();
    ASSERT_TRUE(f.slicesUntil([&] { return f.p->runRequested == 1; }, 100));
    EXPECT_EQ(f.p->running, 0);
    EXPECT_EQ(f.p->paused, 1);
    EXPECT_NE(standIn(f.p->report)->calls.find("sizes;"), std::string::npos);
    EXPECT_NE(standIn(f.p->report)->calls.find("mark"), std::string::npos);
    ASSERT_TRUE(f.runToRest());
    EXPECT_EQ(f.p->running + f.p->paused, 0);
}

// What the documents are asked at REFRESH: the shown one marks its changed
// views and draws them at once, the other only marks them, then both clear
// the variables' change marks; the bindings stay (never "unbind"), and both
// hold the main module the make bound them to.
TEST(ProgramRun, ARefreshPassMarksThenClearsAndNeverUnbinds) {
    RunFixture f;
    f.setMain("x = 1\nREFRESH\ny = 2\nREFRESH\nz = 3");
    qDocStandIn* report = standIn(f.p->report);
    qDocStandIn* draft = standIn(f.p->draft);
    f.p->runProgram();
    ASSERT_TRUE(f.slicesUntil([&] { return f.p->running == 1; }, 100));
    ASSERT_NE(f.mainProc(), nullptr);
    EXPECT_EQ(report->mainModule, f.p->mainModule);
    EXPECT_EQ(draft->mainModule, f.p->mainModule);
    EXPECT_EQ(report->mainModule->compiledVariables(), f.mainProc()->exModule);
    report->calls.clear();
    draft->calls.clear();
    int refreshes = 0;
    ASSERT_TRUE(f.slicesUntil([&] {
        if (f.p->sliceState == 5 && (report->calls.find("clear;") != std::string::npos)) {
            if (refreshes == 0) {
                const bool draftShown = f.p->shownDocument == f.p->draft;
                EXPECT_EQ(draft->calls, draftShown ? "mark!;clear;" : "mark;clear;");
                EXPECT_EQ(report->calls, draftShown ? "mark;clear;" : "mark!;clear;");
            }
            ++refreshes;
            report->calls.clear();
            draft->calls.clear();
        }
        return !f.p->running && !f.p->requestPending;
    }));
    EXPECT_EQ(refreshes, 2);
    // Stop's pass is the same; nothing unbinds the views while the module's
    // variables live.
    EXPECT_EQ(report->calls.find("unbind;"), std::string::npos) << report->calls;
    EXPECT_EQ(draft->calls.find("unbind;"), std::string::npos) << draft->calls;
    EXPECT_NE(report->calls.find("clear;"), std::string::npos) << report->calls;
}

TEST(ProgramRun, ModalInputHoldsTheRunUntilItCloses) {
    RunFixture f;
    zQtUI qt;
    qUIScope scope(qt);
    f.setMain("x = 1\nINPUT \"Value?\" x\nPRINTLN x * 2");
    bool sawDialog = false, refused = false;
    int paintsBefore = -1, paintsDuring = -1;
    // Polled from the dialog's own loop: each step waits for what it
    // needs, not for a time (two timers 150 ms apart fired back to back on
    // a loaded machine, before the paint asked for between them).
    QDeadlineTimer paintDeadline;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        const int paints = standIn(f.p->shownDocument)->paints;
        if (!sawDialog) {
            sawDialog = true;
            paintsBefore = paints;
            // Nothing recompiles or remakes the executor under the dialog.
            refused = f.p->compileModule() == -1 && f.p->makeProgram(0) == 0 && f.p->running == 1;
            f.p->shownDocument->invalidate();
            paintDeadline = QDeadlineTimer(kTavDeadlineMs);
            return;
        }
        // The document's windows paint through the dialog's loop.
        if (paints <= paintsBefore && !paintDeadline.hasExpired()) return;
        paintsDuring = paints;
        poll.stop();
        d->setTextValue("21");
        d->accept();
    });
    poll.start(10);
    f.p->runProgram();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.p->running && !f.p->requestPending; }, kTavDeadlineMs));
    poll.stop();
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(refused);
    EXPECT_GT(paintsDuring, paintsBefore);
    EXPECT_EQ(f.p->running + f.p->paused, 0);
    EXPECT_EQ(f.draftText(), "42 \n");
}

// What is typed into the INPUT dialog is read as all text that enters:
// a name with a character 1252 lacks is refused by FILE with error 10
// naming the character, and no file is made (a '?' or '~' in its place
// made one that another name would meet); a name of characters 1252 holds
// reaches the file system as it spells it.
TEST(ProgramRun, TheInputDialogsTextFollowsTheRuleOfAllText) {
    struct Case {
        const char* typed;  // UTF-8
        const char* box;    // the error box, or "" for none
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5.txt",
         "Error at line 4: File Open error (name holds U+0434, which Windows-1252 lacks)   ", {}},
        {"caf\xC3\xA9.txt", "", {"caf\xC3\xA9.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string dir = std::string(TAV_TEST_TMP) + "/inputdialog";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        RunFixture f;
        zQtUI qt;
        qUIScope scope(qt);
        f.setMain("DIRECTORY \"" + dir + "\"\nn = \"\"\nINPUT \"Name?\" n\nFILE f = n\nWRITELN f \"data\"\nCLOSE f");
        std::string boxText;
        bool answered = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* d = qobject_cast<QInputDialog*>(modal)) {
                d->setTextValue(QString::fromUtf8(c.typed));
                d->accept();
                answered = true;
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (box->text().startsWith("Compilation")) {
                    if (box->defaultButton()) box->defaultButton()->click();
                    return;
                }
                boxText = box->text().toStdString();
                box->accept();
            }
        });
        poll.start();
        f.p->runProgram();
        tavWaitFor([&] { return answered && !f.p->running && !f.p->requestPending; });
        poll.stop();
        EXPECT_EQ(boxText, c.box);
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path().filename().string());
        EXPECT_EQ(files, c.files);
    }
}

// A run-time error's box is a real message box whose loop keeps the idle
// list turning: the run that opened it must not go on under it (no more
// output, no INPUT prompt stacked on it), and after OK it rests paused.
TEST(ProgramRun, ErrorBoxHoldsTheRunWhileItIsUp) {
    struct Case {
        const char* program;
    };
    const Case cases[] = {
        {"PRINTLN \"one\"\nARRAY v = 1, 2, 3\nPRINTLN v[7]\nPRINTLN \"two\""},
        {"PRINTLN \"one\"\nARRAY v = 1, 2, 3\nPRINTLN v[7]\nINPUT \"x?\" x\nPRINTLN \"two\""},
        {"PRINTLN \"one\"\nARRAY v = 1, 2, 3\nPRINTLN v[7]\nARRAY m = \"a\", \"b\"\nk = MENU(20, 20, m)\nPRINTLN \"two\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        RunFixture f;
        zQtUI qt;
        qUIScope scope(qt);
        f.setMain(c.program);
        // Idle rounds are counted by a task of the test's own, which the
        // box's loop goes on calling.
        int rounds = 0;
        zApp::instance().addIdleTask(&rounds, [&] {
            ++rounds;
            return 0;
        });
        std::string boxText, draftAtBox;
        int modalsAtBox = 0, roundsAtBox = -1;
        bool stillRunningAtBox = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            // The make's question about the compiler's notices: go on.
            if (box->text().startsWith("Compilation")) {
                if (box->defaultButton()) box->defaultButton()->click();
                return;
            }
            if (roundsAtBox < 0) roundsAtBox = rounds;
            // Let the box's loop turn a good many idle rounds first.
            if (rounds < roundsAtBox + 20) return;
            boxText = box->text().toStdString();
            draftAtBox = f.draftText();
            stillRunningAtBox = f.p->running != 0;
            modalsAtBox = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->isModal()) ++modalsAtBox;
            poll.stop();
            box->accept();
        });
        poll.start();
        f.p->runProgram();
        tavWaitFor([&] { return !boxText.empty() && !f.p->running && !f.p->requestPending; });
        zApp::instance().removeIdleTask(&rounds);
        EXPECT_EQ(boxText, "Error at line 3: Index out of range (7)   ");
        EXPECT_EQ(draftAtBox.find("two"), std::string::npos) << draftAtBox;
        EXPECT_NE(draftAtBox.find("one"), std::string::npos) << draftAtBox;
        EXPECT_EQ(modalsAtBox, 1);
        EXPECT_TRUE(stillRunningAtBox);
        // After OK: paused at the error, nothing more run, nothing open.
        EXPECT_EQ(f.p->running, 0);
        EXPECT_EQ(f.p->paused, 1);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(f.draftText().find("two"), std::string::npos);
    }
}

// A modal box opened while a program runs, by the Stop command or by
// anything else of the window (an information box here, as a dialog of a
// menu would be), holds the run: its loop turns many idle rounds and not
// one line of the program runs under it. No, Escape and the close box
// leave the run going on after the box; Yes on the Stop question ends it.
TEST(ProgramRun, ModalBoxesHoldTheRunUntilAnswered) {
    enum class Answer { yes, no, escape, closeBox, ok };
    struct Case {
        const char* name;
        bool stopQuestion;
        Answer answer;
        bool runsAfter;
    };
    const Case cases[] = {
        {"Stop, Yes", true, Answer::yes, false},
        {"Stop, No", true, Answer::no, true},
        {"Stop, Escape", true, Answer::escape, true},
        {"Stop, close box", true, Answer::closeBox, true},
        {"information box, OK", false, Answer::ok, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture f;
        zQtUI qt;
        qUIScope scope(qt);
        f.setMain("i = 0\nWHILE i >= 0\n" + kFirst + "i = i + 1\n" + kLast + "IF i MOD 2000 = 0 THEN PRINTLN i");
        int rounds = 0;
        zApp::instance().addIdleTask(&rounds, [&] {
            ++rounds;
            return 0;
        });
        f.p->runProgram();
        tavWaitFor([&] { return f.draftText().size() >= 20; });
        ASSERT_GE(f.draftText().size(), 20u);
        std::size_t atOpen = 0, atAnswer = 0;
        int roundsAtOpen = -1;
        std::string boxText, firstText;
        std::vector<std::string> otherBoxes;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            // A box of the run stacked on the one under test: the run went
            // on; say so and let both close.
            if (!boxText.empty() || (roundsAtOpen >= 0 && box->text().toStdString() != firstText)) {
                otherBoxes.push_back(box->text().toStdString());
                box->reject();
                return;
            }
            if (roundsAtOpen < 0) {
                firstText = box->text().toStdString();
                roundsAtOpen = rounds;
                atOpen = f.draftText().size();
            }
            if (rounds < roundsAtOpen + 30) return;
            poll.stop();
            atAnswer = f.draftText().size();
            boxText = box->text().toStdString();
            auto button = [&](const char* text) {
                for (QAbstractButton* b : box->buttons())
                    if (QString(b->text()).remove('&') == text) return b;
                return static_cast<QAbstractButton*>(nullptr);
            };
            switch (c.answer) {
            case Answer::yes:
                if (auto* b = button("Yes")) b->click();
                break;
            case Answer::no:
                if (auto* b = button("No")) b->click();
                break;
            case Answer::escape: QTest::keyClick(box, Qt::Key_Escape); break;
            case Answer::closeBox: box->close(); break;
            case Answer::ok: box->defaultButton()->click(); break;
            }
        });
        poll.start();
        if (c.stopQuestion) f.p->stopCommand();
        else qIMessage("Look", "Tavoret", f.p);
        poll.stop();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(boxText, c.stopQuestion ? "Stop Program<1>?   " : "Look");
        EXPECT_TRUE(otherBoxes.empty()) << otherBoxes.front();
        EXPECT_GE(rounds, roundsAtOpen + 30);
        EXPECT_EQ(atAnswer, atOpen) << "the run went on under the box";
        const std::size_t after = f.draftText().size();
        // Until the run writes again, or has ended and cannot.
        tavWaitFor([&] { return f.draftText().size() > after || (!f.p->running && !f.p->requestPending); });
        EXPECT_EQ(f.p->running == 1, c.runsAfter);
        EXPECT_EQ(f.draftText().size() > after, c.runsAfter);
        zApp::instance().removeIdleTask(&rounds);
    }
}

// The Input tab is what READ, READLN and EOF on INPUT read, from its start
// at every run (as tavrun --input reads its file).
TEST(ProgramRun, InputStatementsReadTheInputTab) {
    struct Case {
        std::string input, program, out;
    };
    const Case cases[] = {
        {"6 7", "READ INPUT a, b\nPRINTLN a * b", "42 \n"},
        {"1\n2\n3", "n = 0\nWHILE NOT EOF(INPUT)\n" + kFirst + "READ INPUT x\n" + kLast + "n = n + x\nPRINTLN n",
         "6 \n"},
        {"1\n2\n3", "WHILE NOT EOF(INPUT)\n" + kFirst + "READLN INPUT s\n" + kLast + "PRINTLN \"[\" & s & \"]\"",
         "[1] \n[2] \n[3] \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        RunFixture f;
        ASSERT_EQ(f.p->onCommand(qCM_NEW_INPUT, 0), 1);
        qEditor* input = f.p->editorPane(f.p->inputEditor);
        ASSERT_NE(input, nullptr);
        setEditorText(*input, c.input);
        f.setMain(c.program);
        for (int run = 0; run < 2; ++run) {
            standIn(f.p->draft)->draftOutput.clear();
            f.p->runProgram();
            ASSERT_TRUE(f.runToRest());
            for (const std::string& box : f.boxes()) EXPECT_EQ(box.rfind("Error", 0), std::string::npos) << box;
            EXPECT_EQ(f.draftText(), c.out) << "run " << run;
        }
    }
}

TEST(ProgramRun, StopDuringANestedRunIsAUserBreak) {
    RunFixture f;
    f.setMain("FUNCTION slow(x)\n" + kFirst + "FOR k = 1 TO 3000000 DO y = k\n" + kLast +
              "RETURN x * x - 2\nz = 1\nPRINTLN ROOT(slow($), 1)");
    // Stop is asked for from the nested run's own message pump: the timer
    // polls until ROOT is calling slow, however slow the machine is.
    bool nested = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!f.p->currentExecutor->inNestedRun()) return;
        nested = true;
        poll.stop();
        f.p->stopProgram(0);
    });
    poll.start();
    f.p->runProgram();
    tavWaitFor([&] { return !f.p->running && !f.p->requestPending && !f.p->paused; });
    EXPECT_TRUE(nested);
    EXPECT_EQ(f.p->running + f.p->paused + f.p->requestPending, 0);
    const auto lines = f.messageLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Main - (line 5): User Break"), lines.end());
    EXPECT_EQ(f.lastBox(), "At line 5: User Break   ");
}

// The Extra module's run-time errors are written under its own name, and
// following one shows the Extra module's text at the line.
TEST(ProgramRun, ExtraModuleErrorsCarryItsNameAndLeadToItsText) {
    RunFixture f;
    f.setMain("x = 1");
    f.p->openExtraModule();
    ASSERT_EQ(f.p->shownPart, -1);
    ASSERT_NE(f.p->extraEditor, nullptr);
    setPaneText(*f.p->editorPane(f.p->extraEditor), "y = 2\nPRINTLN w");
    f.p->runProgram();
    ASSERT_TRUE(f.runToRest());
    const auto lines = f.messageLines();
    const auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Execution Error (line 2)") != std::string::npos;
    });
    ASSERT_NE(at, lines.end()) << ::testing::PrintToString(lines);
    EXPECT_EQ(*at, "Extra - Execution Error (line 2): Undefined variable (w)");
    f.p->stopProgram(0);
    f.p->onModuleTabSelected(0);
    ASSERT_EQ(f.p->shownPart, 0);
    f.p->messagePane->selectMessage(int32_t(at - lines.begin()), true);
    EXPECT_EQ(f.p->shownPart, -1);
    EXPECT_EQ(f.p->editorPane(f.p->extraEditor)->errorLine, 1);
}

TEST(ProgramRun, ExtraModuleSwitchAndCloseQuestion) {
    RunFixture f;
    f.p->extraOpen = 1;
    f.p->running = 1;
    f.p->onModuleTabSelected(-1);
    EXPECT_EQ(f.beeps(), 1);
    EXPECT_EQ(f.p->currentExecutor, f.p->mainExecutor);
    EXPECT_EQ(f.p->shownPart, 0);
    f.p->running = 0;
    // Run states are kept per executor.
    f.p->paused = 1;
    f.p->errorLine = 7;
    f.p->switchExecutor();
    EXPECT_EQ(f.p->currentExecutor, f.p->extraExecutor);
    EXPECT_EQ(f.p->paused, 0);
    EXPECT_EQ(f.p->mainCopy.paused, 1);
    EXPECT_EQ(f.p->mainCopy.errorLine, 7);
    f.p->paused = 1;
    f.p->switchExecutor();
    EXPECT_EQ(f.p->paused, 1);
    EXPECT_EQ(f.p->errorLine, 7);
    EXPECT_EQ(f.p->extraCopy.paused, 1);
    // Only the Extra module is active: the question says so.
    f.p->paused = 0;
    f.p->mainCopy.paused = 0;
    f.ui.answerButton(qIDCANCEL);
    EXPECT_EQ(f.p->confirmCloseWhileRunning(), 0);
    EXPECT_EQ(f.lastBox(), "Program<1>: Extra module is still running!\nClose anyway?   ");
    f.ui.answerButton(qIDOK);
    EXPECT_EQ(f.p->confirmCloseWhileRunning(), 1);
    EXPECT_EQ(f.p->extraCopy.paused, 0);
    EXPECT_EQ(f.p->currentExecutor, f.p->mainExecutor);
}

}  // namespace

namespace {

TEST(ProgramRun, InspectorShowsPausedValuesAndWatchYieldsEveryLine) {
    RunFixture f;
    f.setMain("s = 0\nFOR i = 1 TO 1000 DO s = s + i\nt = s\nPRINTLN t");
    toggleBreakpointAt(f.mainPane(), 3);
    f.p->runProgram();
    ASSERT_TRUE(f.slicesUntil([&] { return f.p->paused && !f.p->requestPending; }));
    ASSERT_EQ(f.p->errorLine, 3);
    qExecutor* ex = f.p->currentExecutor;
    ex->inspectedInstance = ex->currentInstance;
    f.p->openInspector(f.mainProc()->exModule->main(), "t");
    ASSERT_NE(f.p->inspector, nullptr);
    f.p->inspector->refresh();
    ASSERT_NE(f.p->inspector->variable, nullptr);
    ASSERT_NE(f.p->inspector->variable->data, nullptr);
    EXPECT_EQ(f.p->inspector->variable->data->realAt(0), 500500.0);
    // Watch on: every slice ends at the next line; off: at the slice's time.
    f.p->inspector->watchBox->setChecked(true);
    f.p->runProgram();
    EXPECT_EQ(ex->yieldRequest, 1);
    f.p->runSlice();
    EXPECT_EQ(ex->yieldRequest, 1);
    ASSERT_TRUE(f.runToRest());
    EXPECT_EQ(f.draftText(), "5.005e+05 \n");
}

// A watched run's statements share a round of the idle list until the
// toolkit's clock has moved a frame of the Watch refresh's pace: with a
// clock that moves a frame at every reading each round runs one slice, as
// many rounds as runSlice alone needs; with a clock that stands still one
// round runs the loop to its end, or to a breakpoint, which still stops
// the run before its line.
TEST(ProgramRun, WatchedStatementsShareARoundUntilAFrameHasPassed) {
    const std::string text = "s = 0\nFOR i = 1 TO 300 DO s = s + i\nt = s\nPRINTLN t\n";
    // 1 + 2 + ... + 300 = 45150, printed with four digits after the point.
    const std::string kSum = "4.515e+04 \n";
    struct Case {
        int64_t msPerReading;
        int breakLine;  // -1: none
    };
    // The slices runSlice alone takes for the run, counted first.
    int slicesAlone = 0;
    {
        RunFixture f;
        f.setMain(text);
        f.p->openInspector(nullptr, "s");
        ASSERT_NE(f.p->inspector, nullptr);
        ASSERT_TRUE(f.p->inspector->watchBox->isChecked());
        f.p->runProgram();
        ASSERT_TRUE(f.slicesUntil([&] {
            ++slicesAlone;
            return !f.p->running && !f.p->requestPending;
        }));
        EXPECT_EQ(f.draftText(), kSum);
        // Each statement a slice: at least the loop's 300.
        ASSERT_GT(slicesAlone, 300);
    }
    for (const Case& c : {Case{qInspDlg::kWatchFrameMs, -1}, Case{0, -1}, Case{0, 2}}) {
        SCOPED_TRACE(::testing::Message() << "ms a reading " << c.msPerReading << " breakpoint " << c.breakLine);
        RunFixture f;
        f.setMain(text);
        if (c.breakLine >= 0) toggleBreakpointAt(f.mainPane(), c.breakLine);
        f.p->openInspector(nullptr, "s");
        ASSERT_NE(f.p->inspector, nullptr);
        zApp& app = zApp::instance();
        int64_t now = 1000;
        app.setClock([&] { return now += c.msPerReading; });
        f.p->runProgram();
        int rounds = 1;
        auto rests = [&] { return !f.p->requestPending && (f.p->paused || !f.p->running); };
        for (; rounds < 100000 && !rests(); ++rounds) f.p->runSlices();
        app.setClock(nullptr);
        if (c.breakLine >= 0) {
            // The request's round, the run's set-up and a few rounds at
            // the ends of statements that are not Watch's alone; none for
            // each of the loop's 300.
            EXPECT_LT(rounds, 10);
            EXPECT_EQ(f.p->paused, 1);
            EXPECT_EQ(f.p->errorLine, c.breakLine);
            // Stopped before t = s: nothing printed yet.
            EXPECT_EQ(f.draftText(), "");
            continue;
        }
        EXPECT_EQ(f.p->running, 0);
        EXPECT_EQ(f.draftText(), kSum);
        if (c.msPerReading > 0) EXPECT_EQ(rounds, slicesAlone);
        else EXPECT_LT(rounds, 10);
    }
}

}  // namespace

namespace {

// Run until the run rests at a breakpoint; Inspect with the caret on the
// parameter x of the one-line function on the pane's line 0; the
// inspector shows x's value.
void expectParameterShown(RunFixture& f, qEditor* pane, double value) {
    f.p->runProgram();
    ASSERT_TRUE(f.slicesToStopOrEnd());
    ASSERT_EQ(f.p->paused, 1);
    EXPECT_EQ(f.p->errorLine, 0);
    ASSERT_EQ(f.p->editorPane(f.p->currentEditor), pane);
    EXPECT_EQ(pane->executionLine, 0);
    const std::string line = pane->lineText(0);
    const std::size_t x = line.rfind('x');
    ASSERT_NE(x, std::string::npos);
    pane->placeCaret(0, int(x));
    f.p->onCommand(qCM_INSPECT, 1);
    tavSettle();
    qInspDlg* insp = f.p->inspector;
    ASSERT_NE(insp, nullptr);
    EXPECT_EQ(insp->kindLabel->label(), "Scalar");
    EXPECT_EQ(insp->typeLabel->label(), "Real");
    ASSERT_NE(insp->variable, nullptr);
    ASSERT_NE(insp->variable->data, nullptr);
    EXPECT_EQ(insp->variable->data->realAt(0), value);
    // On to the end: the function's value printed.
    f.p->runProgram();
    ASSERT_TRUE(f.slicesToStopOrEnd());
    EXPECT_EQ(f.p->paused, 0);
}

}  // namespace

// Stopped at a breakpoint on a one-line function, the inspector shows its
// parameter as it shows those of a function with a block: called from the
// function's own module and from another.
TEST(ProgramRun, InspectorShowsTheParameterOfAOneLineFunction) {
    {
        SCOPED_TRACE("called from its own module");
        RunFixture f;
        f.setMain("FUNCTION twice(x) = 2 * x\ny = twice(21)\nPRINTLN y");
        toggleBreakpointAt(f.mainPane(), 0);
        expectParameterShown(f, f.mainPane(), 21.0);
        EXPECT_EQ(f.draftText(), "42 \n");
    }
    {
        SCOPED_TRACE("called from another module");
        RunFixture f;
        qEditor* pane = f.addModule("twice.tav", "FUNCTION twice(x) = 2 * x");
        ASSERT_NE(pane, nullptr);
        f.setMain("y = twice(8)\nPRINTLN y");
        toggleBreakpointAt(pane, 0);
        expectParameterShown(f, pane, 8.0);
        EXPECT_EQ(f.draftText(), "16 \n");
    }
}

namespace {

struct InspectorLabelCase {
    bool extra;              // the function lives in the Extra module
    const char* pausedLabel; // the execution point, paused in the function
    const char* module;      // the module part of the names while paused and after the end
};

}  // namespace

// The Inspector names the execution point by the module the point is in,
// as it names the watched variable's function: paused in a function of the
// Extra module both read "Extra.g", and after the end the point stays in
// the Extra module; in the main program both read "Main.g".
TEST(ProgramRun, InspectorNamesTheExecutionPointByItsModule) {
    for (const InspectorLabelCase c : {InspectorLabelCase{true, "Extra.g", "Extra."},
                                       InspectorLabelCase{false, "Main.g", "Main."}}) {
        SCOPED_TRACE(c.pausedLabel);
        RunFixture f;
        const std::string code = "FUNCTION g(a) = a * 2\nPRINTLN g(4)";
        qEditor* pane = f.mainPane();
        if (c.extra) {
            f.setMain("x = 1");
            f.p->openExtraModule();
            ASSERT_EQ(f.p->shownPart, -1);
            pane = f.p->editorPane(f.p->extraEditor);
            ASSERT_NE(pane, nullptr);
            setPaneText(*pane, code);
        } else {
            f.setMain(code);
        }
        // Stepped into g (its opening line, the parameter bound).
        auto inG = [&] {
            const qExFunction* at = f.p->currentExecutor->currentInstance;
            return f.p->paused && at && at->name && std::string(at->name) == "g";
        };
        for (int i = 0; i < 6 && !inG(); ++i) {
            f.p->onCommand(qCM_STEP_INTO, 1);
            ASSERT_TRUE(f.slicesToStopOrEnd());
        }
        ASSERT_TRUE(inG()) << ::testing::PrintToString(f.messageLines()) << f.draftText();
        pane->placeCaret(0, int(code.find("a *")));
        f.p->onCommand(qCM_INSPECT, 1);
        tavSettle();
        qInspDlg* insp = f.p->inspector;
        ASSERT_NE(insp, nullptr);
        EXPECT_EQ(insp->watchLabel->label(), c.pausedLabel);
        EXPECT_EQ(insp->executionLabel->label(), c.pausedLabel);
        f.p->runProgram();
        ASSERT_TRUE(f.slicesToStopOrEnd());
        EXPECT_EQ(f.p->paused, 0);
        EXPECT_EQ(f.draftText(), "8 \n");
        insp->refresh();
        EXPECT_EQ(insp->executionLabel->label().rfind(c.module, 0), 0u) << insp->executionLabel->label();
    }
}

// F12 takes the name the caret touches: the one under it or, on a blank or
// an operator, the one that ends just before it (where a click at a name's
// end or End leaves the caret); with no name on either side, no variable
// is inspected.
TEST(ProgramRun, InspectTakesTheNameTheCaretTouchesOnEitherSide) {
    RunFixture f;
    f.setMain("value = 42\ny = value\nz = y+value\nPRINTLN z");
    f.p->runProgram();
    ASSERT_TRUE(f.slicesToStopOrEnd());
    ASSERT_EQ(f.draftText(), "84 \n");
    struct Case {
        int line, column;
        const char* name;  // "" when no name is touched
        double value;
    };
    const Case cases[] = {
        {1, 2, "", 0},        // on '=' between blanks: first, while no inspector is open
        {1, 9, "value", 42},  // just after the line's last name, past its end
        {0, 5, "value", 42},  // on the blank after a name
        {1, 4, "value", 42},  // on the name's first letter
        {1, 1, "y", 42},      // after a one-letter name
        {2, 5, "y", 42},      // on the operator after y
        {2, 6, "value", 42},  // on the name after the operator
    };
    qEditor* pane = f.mainPane();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.column));
        pane->placeCaret(c.line, c.column);
        ASSERT_EQ(pane->caretColumn, c.column);
        f.p->focusPane(pane);
        f.p->onCommand(qCM_INSPECT, 1);
        tavSettle();
        qInspDlg* insp = f.p->inspector;
        if (!*c.name) {
            EXPECT_TRUE(!insp || insp->variableName.empty());
            continue;
        }
        ASSERT_NE(insp, nullptr);
        EXPECT_EQ(insp->variableName, c.name);
        {
            ASSERT_NE(insp->variable, nullptr);
            ASSERT_NE(insp->variable->data, nullptr);
            EXPECT_EQ(insp->variable->data->realAt(0), c.value);
        }
    }
}
