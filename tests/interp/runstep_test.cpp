// The run step's protocol over the executor: results, run states, error
// lines and the Draft's output error.
#include "loop_helpers.h"

#include "interp/qrunstep.h"
#include "values/qruntimeerror.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Binds an executor to a Draft and hands it, with the assembled module, to a run step. The clock
// is set before the run step is created, so every step already sees the fake time. The fixture
// owns the module, and the destructor body unwinds the executor before deleting it, because the
// executor's current instance is one of the module's functions.
struct StepRun {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    qPlainDraft draft;
    qExecutor ex{&draft, nullptr, nullptr};
    FakeClock clock;
    qExModule* module;
    std::unique_ptr<qRunStep> run;
    explicit StepRun(const std::string& text) : module(tasm::assemble(text)) {
        ex.clock = &clock;
        run = std::make_unique<qRunStep>(ex, module, ".");
    }
    ~StepRun() {
        ex.unwind();
        qDelete(module);
    }
};

TEST(RunStep, AnErrorIsWrittenAsAnExecutionErrorLineAndEndsTheRun) {
    StepRun s(R"(
const a real 1
function MAIN -1 u
  LINE 0
  CONST a
  PRINTLN 1
  LINE 4
  LOCAL u
  PRINT 1
  LINE 5
  END
)");
    EXPECT_EQ(s.run->runToRest(), qRunStep::FAILED);
    EXPECT_EQ(s.run->lastError, RTE_UNDEFINED_VARIABLE);
    ASSERT_EQ(s.run->messages.size(), 1u);
    EXPECT_EQ(s.run->messages[0], "Main - Execution Error (line 5): Undefined variable (u)");
    EXPECT_EQ(s.draft.text(), "1 \n");
    EXPECT_EQ(s.ex.outputWritten, 0);
}

TEST(RunStep, UserBreakIsAPlainLine) {
    StepRun s("function MAIN -1\n  LINE 2\n  LINE 3\n  END\n");
    s.ex.errorCode = RTE_USER_BREAK;
    EXPECT_EQ(s.run->step(), qRunStep::FAILED);
    EXPECT_EQ(s.run->messages.at(0), "Main - (line 1): User Break");
}

TEST(RunStep, BreakpointsAndSingleStepsPause) {
    StepRun s(R"(
const a real 1
function MAIN -1 x
  LINE 1
  CONST a
  ASSIGN x
  LINE 2
  CONST a
  ASSIGN x
  LINE 3
  END
)");
    // Breakpoints are compared with the operand of LINE as it stands, not with the number raised
    // by one that the messages show.
    s.run->breakpoints.insert(2);
    s.ex.yieldRequest = 1;
    // The yield at line 1 returns with run state 1; no breakpoint there.
    EXPECT_EQ(s.run->step(), qRunStep::RUNNING);
    // The yield request is made anew before each step. It brings the loop back at the next LINE,
    // where the run step then decides between RUNNING and PAUSED.
    s.ex.yieldRequest = 1;
    EXPECT_EQ(s.run->step(), qRunStep::PAUSED);
    EXPECT_EQ(s.ex.currentInstance->line, 2);
    s.run->breakpoints.clear();
    s.run->stepMode = 1;
    s.ex.yieldRequest = 1;
    EXPECT_EQ(s.run->step(), qRunStep::PAUSED);
    EXPECT_EQ(s.ex.currentInstance->line, 3);
    s.run->stepMode = 0;
    EXPECT_EQ(s.run->runToRest(), qRunStep::ENDED);
}

TEST(RunStep, TheDraftsOutputErrorBecomesError23) {
    StepRun s("const a string abcdefgh\nfunction MAIN -1\n  LINE 1\n  CONST a\n  PRINT 1\n  LINE 2\n  END\n");
    qPlainDraft small(3);
    s.ex.outputDocument = &small;
    EXPECT_EQ(s.run->runToRest(), qRunStep::FAILED);
    EXPECT_EQ(s.run->lastError, RTE_OUTPUT);
    EXPECT_EQ(small.outputError, 0);
    EXPECT_EQ(s.run->messages.at(0), "Main - Execution Error (line 3): Output error");
}

TEST(RunStep, ModalDialogsLeaveAndRejoinTheIdleList) {
    StepRun s(R"(
const p string Value
function MAIN -1 x
  LINE 1
  CONST p
  LOCAL x
  INPUT 1
  LINE 2
  END
)");
    // The answer has to be queued before the step, because the dialog opens and closes inside that
    // one call.
    s.ui.answerInput("4");
    EXPECT_EQ(s.run->step(), qRunStep::RUNNING);  // result 3: dialog closed
    EXPECT_TRUE(s.run->idleRegistered);
    EXPECT_EQ(s.run->runToRest(), qRunStep::ENDED);
}

}  // namespace

namespace {

TEST(RunStep, RefreshLetsTheRunGoOn) {
    StepRun s("function MAIN -1\n  LINE 1\n  OP 2\n  LINE 2\n  END\n");
    // REFRESH is not a resting state: the same run goes on from there to END.
    EXPECT_EQ(s.run->step(), qRunStep::REFRESH);
    EXPECT_EQ(s.run->runToRest(), qRunStep::ENDED);
}

}  // namespace
