// The interpreter loop run on assembled programs: slices, run states,
// errors and their latching, control flow, calls, operators, assignment.
#include "loop_helpers.h"

#include "foundation/qmemory.h"
#include "interp/qdllerror.h"
#include "values/qmatherror.h"
#include "values/qruntimeerror.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// ------------------------------------------------------------ slices

const char* kCountingLoop = R"(
const one real 1
const zero real 0
function MAIN -1 i
  CONST zero
  ASSIGN i
@top:
  LINE 7
  LOCAL i
  CONST one
  ADD
  ASSIGN i
  JUMP @top
)";

TEST(Loop, SliceEndsAtTheLineMarkAfterTheOneThatFoundTheDeadlinePassed) {
    TestRun t(kCountingLoop);
    t.clock.step = 20;  // every reading of the clock advances 20 ms
    // Line marks read 1000 (deadline 1062), 1020, 1040, 1060, 1080 (passed:
    // yield requested); the sixth mark ends the slice before its statement.
    EXPECT_EQ(t.step(), 0);
    EXPECT_EQ(t.real("i"), 5.0);
    EXPECT_EQ(t.state, 1);  // the instance's step flag
    EXPECT_EQ(t.ex.sliceDeadline, 0);
    // The next slice finishes the statement, arms its own deadline at its
    // first line mark and again runs five statements past it.
    EXPECT_EQ(t.step(), 0);
    EXPECT_EQ(t.real("i"), 11.0);
}

TEST(Loop, SliceNeverEndsBetweenLineMarks) {
    TestRun t(R"(
const one real 1
const zero real 0
function MAIN -1 i
  CONST zero
  ASSIGN i
  LINE 1
@top:
  LOCAL i
  CONST one
  ADD
  ASSIGN i
  LOCAL i
  CONST stop
  LT
  JT @top
  LINE 2
  LINE 3
  END
const stop real 500
)");
    t.clock.step = 1000;  // the deadline passes at once
    EXPECT_EQ(t.step(), 0);
    // The loop without line marks ran to its end before the slice ended.
    EXPECT_EQ(t.real("i"), 500.0);
    EXPECT_EQ(t.ex.currentInstance->line, 3);
}

TEST(Loop, SlicePointReportsRunState2AndTheCallerCanAskForAYield) {
    TestRun t(R"(
function MAIN -1
  LINE 1
  TRUE
  POP
  SLICE
  LINE 2
  END
)");
    t.ex.yieldRequest = 1;
    EXPECT_EQ(t.step(), 0);
    EXPECT_EQ(t.state, 1);
    EXPECT_EQ(t.ex.currentInstance->line, 1);
    t.ex.yieldRequest = 1;
    EXPECT_EQ(t.step(), 0);
    EXPECT_EQ(t.state, 2);
    EXPECT_EQ(t.step(), 0);
    EXPECT_EQ(t.state, 3);
}

TEST(Loop, RunStatesOfPauseStopAndPageSwitches) {
    TestRun t(R"(
function MAIN -1
  LINE 1
  PAUSE
  LINE 5
  REPORT
  DRAFT
  STOP
  END
)");
    EXPECT_EQ(t.step(), 0);
    EXPECT_EQ(t.state, 4);
    // PAUSE consumed the line mark after it: the window shows line 5 next.
    EXPECT_EQ(t.ex.currentInstance->line, 5);
    EXPECT_EQ(t.step(), 0);
    EXPECT_EQ(t.state, 7);
    EXPECT_EQ(t.step(), 0);
    EXPECT_EQ(t.state, 8);
    EXPECT_EQ(t.step(), 0);
    EXPECT_EQ(t.state, 5);
    EXPECT_EQ(t.step(), 0);
    EXPECT_EQ(t.state, 3);
}

TEST(Loop, OpcodesWithoutAnInstructionEndTheRunWithInternalError) {
    for (int op : {59, 267, 269, 273, 274, 276, -1, 300}) {
        for (int hide : {0, 1}) {
            std::string text = "function MAIN -1\n  LINE 1\n";
            if (hide) text += "  HIDEERR\n";
            text += "  BEEP\n  LINE 2\n  END\n";
            // The list builder turns 267 and 269 into structure: the raw
            // opcode is planted in the built list.
            TestRun t(text);
            qExOpArray* c = t.module->functions[0]->code.first;
            for (int i = 0; i < c->count; ++i)
                if (c->opAt(i)->opcode == 11) c->opAt(i)->opcode = static_cast<int16_t>(op);
            EXPECT_EQ(t.step(), -RTE_INTERNAL) << "opcode " << op << " hide " << hide;
            EXPECT_EQ(t.state, 0);
            EXPECT_EQ(t.ex.stopOnError, 1);
        }
    }
}

// ------------------------------------------------------------ errors

const char* kTypeErrorProgram = R"(
const a real 3
const s string text
function MAIN -1 x y e
  LINE 3
  CONST a
  CONST s
  ADD
  ASSIGN x
  LINE 4
  CONST a
  ASSIGN y
  LINE 5
  ERRVAL
  ASSIGN e
  END
)";

TEST(Loop, AnErrorIsLatchedWithItsLineAndEndsTheRunAtTheNextLineMark) {
    TestRun t(kTypeErrorProgram);
    EXPECT_EQ(t.step(), -RTE_TYPE);
    EXPECT_EQ(t.ex.errorLine, 3);
    EXPECT_STREQ(t.ex.latchedVarName, "s");
    // The rest of the statement ran without computing; the next did not run.
    EXPECT_EQ(t.var("x")->data, nullptr);
    EXPECT_EQ(t.var("y")->data, nullptr);
}

TEST(Loop, HideErrorLetsTheRunGoOnAndEndReportsTheLatchedError) {
    std::string text = kTypeErrorProgram;
    text.replace(text.find("  LINE 3"), 0, "  HIDEERR\n");
    TestRun t(text);
    EXPECT_EQ(t.step(), -RTE_TYPE);
    EXPECT_EQ(t.state, 3);
    EXPECT_EQ(t.real("y"), 3.0);
    EXPECT_EQ(t.real("e"), 25.0);  // ERRVAL reads the latched error
    EXPECT_EQ(t.ex.errorLine, 3);
}

TEST(Loop, ASecondErrorDoesNotReplaceTheFirstAndResetErrorForgetsIt) {
    TestRun t(R"(
const a real 1
const s string x
const zero real 0
function MAIN -1 e1 e2 e3
  HIDEERR
  LINE 1
  CONST a
  CONST s
  ADD
  POP
  LINE 2
  CONST a
  CONST zero
  DIV
  POP
  LINE 3
  ERRVAL
  ASSIGN e1
  RESETERR
  ERRVAL
  ASSIGN e2
  CONST a
  CONST zero
  DIV
  POP
  ERRVAL
  ASSIGN e3
  END
)");
    EXPECT_EQ(t.step(), -RTE_DIVISION_BY_ZERO);
    EXPECT_EQ(t.real("e1"), 25.0);
    EXPECT_EQ(t.real("e2"), 0.0);
    EXPECT_EQ(t.real("e3"), 2.0);
}

TEST(Loop, FloatingPointFaultsBecomeErrors1_2And4) {
    struct Case {
        const char* a;
        const char* b;
        const char* op;
        int code;
    } cases[] = {
        {"1", "0", "DIV", RTE_DIVISION_BY_ZERO},
        {"0", "0", "DIV", RTE_NUMERIC_ERROR},
        {"1e300", "1e300", "MUL", RTE_NUMERIC_OVERFLOW},
        {"1e-300", "1e-300", "MUL", 0},  // underflow alone raises nothing
        {"2", "3", "POW", 0},
    };
    for (const Case& c : cases) {
        std::string text = std::string("const a real ") + c.a + "\nconst b real " + c.b +
                           "\nfunction MAIN -1 x\n  LINE 1\n  CONST a\n  CONST b\n  " + c.op +
                           "\n  ASSIGN x\n  LINE 2\n  END\n";
        TestRun t(text);
        std::feraiseexcept(FE_OVERFLOW);  // raised by other code: not charged
        EXPECT_EQ(t.step(), -c.code) << c.a << " " << c.op << " " << c.b;
    }
}

TEST(Loop, ANumericFaultReplacesAPendingErrorButNotAFatalOne) {
    qExecutor ex(nullptr, nullptr, nullptr);
    struct Case {
        int pending;
        int raised;
        int expected;
    } cases[] = {
        {RTE_TYPE, FE_DIVBYZERO, RTE_DIVISION_BY_ZERO},
        {0, FE_OVERFLOW | FE_INVALID, RTE_NUMERIC_OVERFLOW},
        {0, FE_INVALID, RTE_NUMERIC_ERROR},
        {0, FE_UNDERFLOW | FE_INEXACT, 0},
        {RTE_OUT_OF_MEMORY, FE_DIVBYZERO, RTE_OUT_OF_MEMORY},
    };
    for (const Case& c : cases) {
        std::feclearexcept(FE_ALL_EXCEPT);
        ex.errorCode = c.pending;
        std::feraiseexcept(c.raised);
        ex.takeFpuStatus();
        EXPECT_EQ(ex.errorCode, c.expected) << c.raised;
        EXPECT_EQ(std::fetestexcept(kFpFaultFlags), 0);  // read and cleared
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(Loop, FatalErrorsUnwindAtOnceWhateverTheFlag) {
    TestRun t(R"(
function MAIN -1
  HIDEERR
  LINE 1
  CALL NOPE
  LINE 2
  END
dll NOPE 0
)");
    // A library function that was never bound is an error, not a skip.
    EXPECT_EQ(t.step(), -RTE_INTERNAL);
    EXPECT_STREQ(t.ex.errorVarName, "NOPE");
}

TEST(Loop, LibraryErrorsGiveMinus10000AndTheirText) {
    TestRun t("function MAIN -1\n  LINE 1\n  LINE 2\n  END\n");
    qDllErrors().hasText = false;
    qDllErrors().lastText.clear();
    t.ex.errorCode = 40;  // a library's own code
    EXPECT_EQ(t.step(), -10000);
    EXPECT_EQ(t.ex.customErrorText, "Unknown error");
    EXPECT_EQ(t.ex.errorCode, 0);
}

TEST(Loop, OutOfMemoryEndsTheRunWithError35) {
    TestRun t(R"(
const a reals 1 2 3
function MAIN -1 x
  HIDEERR
  LINE 1
  CONST a
  CONST a
  ADD
  ASSIGN x
  LINE 2
  END
)");
    {
        qMemFailureScope fail(0, 1000);
        EXPECT_EQ(t.step(), -RTE_OUT_OF_MEMORY);
    }
    EXPECT_EQ(t.ex.currentInstance, t.module->functions[0]);
}

// ------------------------------------------------------------ control flow

TEST(Loop, IfElseWhileAndCaseShapes) {
    TestRun t(R"(
const zero real 0
const one real 1
const three real 3
const ten real 10
const c1 real 1
const c2 real 2
function MAIN -1 i sum which
  LINE 1
  CONST zero
  ASSIGN i
  CONST zero
  ASSIGN sum
@while:                 # WHILE i < 10: sum += i; i += 1
  LOCAL i
  CONST ten
  LT
  JF @done
  LOCAL i
  ADDTO sum
  CONST one
  ADDTO i
  JUMP @while
@done:
  LOCAL sum             # IF sum > 3 THEN which = 1 ELSE which = 2
  CONST three
  GT
  JF @else
  CONST one
  ASSIGN which
  JUMP @endif
@else:
  CONST c2
  ASSIGN which
@endif:
  LOCAL which           # CASE which OF 1: sum = 100; 2: sum = 200
  CONST c1
  CASEEQ
  JT @case1
  CONST c2
  CASEEQ
  JT @case2
  POP
  JUMP @endcase
@case1:
  POP
  CONST ten
  ASSIGN sum
  JUMP @endcase
@case2:
  POP
  CONST zero
  ASSIGN sum
@endcase:
  LINE 2
  END
)");
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.real("i"), 10.0);
    EXPECT_EQ(t.real("which"), 1.0);
    EXPECT_EQ(t.real("sum"), 10.0);
    EXPECT_EQ(t.ex.operandStack->top, -1);  // the selector was dropped
}

TEST(Loop, ConditionalJumpChecksItsOperand) {
    struct Case {
        const char* push;
        int code;
    } cases[] = {{"LOCAL u", RTE_UNDEFINED_VARIABLE}, {"CONST r", RTE_TYPE}, {"CONST bv", RTE_DIMENSION}};
    for (const Case& c : cases) {
        std::string text = std::string(R"(
const r real 1
const bv bools 1 0
const one real 1
function MAIN -1 u:bool x
  HIDEERR
  LINE 1
  )") + c.push + R"(
  JT @skip
  CONST one
  ASSIGN x
@skip:
  LINE 2
  END
)";
        TestRun t(text);
        EXPECT_EQ(t.run(), -c.code) << c.push;
        EXPECT_EQ(t.real("x"), 1.0) << "falls through";
    }
}

// ------------------------------------------------------------ calls

TEST(Loop, RecursionRunsInCopiesThatAreDestroyedOnReturn) {
    TestRun t(R"(
const one real 1
const six real 6
function MAIN -1 r
  LINE 1
  CONST six
  CALL FACT
  ASSIGN r
  LINE 2
  END
function FACT 1 FACT:real n
  BIND 1
  LINE 10
  LOCAL n
  CONST one
  LE
  JF @more
  CONST one
  RETV
@more:
  LINE 11
  LOCAL n
  LOCAL n
  CONST one
  SUB
  CALL FACT
  MUL
  RETV
)");
    const long before = qMemAllocationCount();
    (void)before;
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.real("r"), 720.0);
    qExFunction* fact = t.module->functions[1];
    EXPECT_EQ(fact->borrowed, 0);
    EXPECT_EQ(fact->vars[0]->data, nullptr);  // the value moved out
    EXPECT_EQ(fact->vars[1], nullptr);        // the argument went back
}

TEST(Loop, ASecondBindingOfTheArgumentsEndsTheRunAndLosesNoArgument) {
    // Code the compiler never writes (a damaged executable): the arguments
    // bound twice. The argument bound first is a copy the call owns; it is
    // given back when the run ends, not lost.
    TestRun t(R"(
const six real 6
function MAIN -1 r
  LINE 1
  CONST six
  CONST six
  CALL F
  ASSIGN r
  END
function F 1 F:real n
  BIND 1
  BIND 1
  LINE 10
  LOCAL n
  RETV
)");
    EXPECT_EQ(t.run(), -RTE_INTERNAL);
    EXPECT_EQ(t.module->functions[1]->borrowed, 0);
    EXPECT_EQ(t.module->functions[1]->vars[1], nullptr);
}

TEST(Loop, RecursionCopiesAreKeptForTheNextCallWithTheirLocalsUndefined) {
    // G(3) runs in the function and three copies, each setting its local u;
    // the copies are kept. G(23) then calls G(13) in a kept copy, which reads
    // u before setting it: undefined, as in a fresh copy.
    TestRun t(R"(
const zero real 0
const one real 1
const three real 3
const ten real 10
const twenty real 20
const twentythree real 23
function MAIN -1 r
  LINE 1
  CONST three
  CALL G
  ASSIGN r
  LINE 2
  CONST twentythree
  CALL G
  ASSIGN r
  LINE 3
  END
function G 1 G:real n u
  BIND 1
  LINE 10
  LOCAL n
  CONST twenty
  GT
  JF @notdeep
  LOCAL n
  CONST ten
  SUB
  CALL G
  RETV
@notdeep:
  LINE 11
  LOCAL n
  CONST ten
  GT
  JF @set
  LOCAL u
  PRINT 1
  CONST one
  RETV
@set:
  LINE 12
  LOCAL n
  ASSIGN u
  LOCAL n
  CONST zero
  LE
  JF @more
  CONST zero
  RETV
@more:
  LOCAL n
  CONST one
  SUB
  CALL G
  RETV
)");
    EXPECT_EQ(t.run(), -RTE_UNDEFINED_VARIABLE);
    EXPECT_EQ(t.ex.errorLine, 11);
    EXPECT_EQ(t.out(), "");
    qExFunction* g = t.module->functions[1];
    EXPECT_EQ(g->spareCount, 3);  // the three copies of G(3), the one of G(13) reused
}

// The allocation counts a built-in hook notes while a program runs.
std::vector<unsigned long long> gAllocationMarks;

TEST(Loop, AWarmRecursionAllocatesNothingPerCall) {
    // FIB(15) twice, as fib(n) = IF n < 2 THEN n ELSE fib(n-1) + fib(n-2):
    // the second time the kept copies, the pooled temporaries and the
    // arguments that go back to the pools serve every one of its 1973
    // calls.
    constexpr int kMark = 150;
    const qBuiltinHandler installed = qExecutor::builtinHandler(kMark);
    gAllocationMarks.clear();
    qExecutor::setBuiltinHandler(kMark, [](qExecutor&) { gAllocationMarks.push_back(qMemAllocationCount()); });
    // The argument is a variable: a constant one would be copied per call.
    const char* const call = R"(
  LOCAL k
  CALL FIB
  ASSIGN r
  OP 150
)";
    TestRun t(std::string(R"(
const one real 1
const two real 2
const fifteen real 15
function MAIN -1 r k
  LINE 1
  CONST fifteen
  ASSIGN k
)") + call + call + call + R"(
  LINE 2
  END
function FIB 1 FIB:real n
  BIND 1
  LINE 10
  LOCAL n
  CONST two
  LT
  JF @more
  LOCAL n
  RETV
@more:
  LINE 11
  LOCAL n
  CONST one
  SUB
  CALL FIB
  LOCAL n
  CONST two
  SUB
  CALL FIB
  ADD
  RETV
)");
    for (int i = 0; i < t.module->functionCount; ++i) t.module->functions[i]->operandStack->fillPools();
    EXPECT_EQ(t.run(), 0);
    qExecutor::setBuiltinHandler(kMark, installed);
    EXPECT_EQ(t.real("r"), 610.0);
    ASSERT_EQ(gAllocationMarks.size(), 3u);
    EXPECT_EQ(gAllocationMarks[2] - gAllocationMarks[1], 0u);
}

TEST(Loop, AConstantArgumentAllocatesNothingPerCall) {
    // r = G(k, 0.5) three times, G(x, y) = x * y - 1: the constant goes in
    // as a pooled temporary with its value (not a fresh copy), and back to
    // the pools when G leaves; G's parameter changes no constant.
    constexpr int kMark = 150;
    const qBuiltinHandler installed = qExecutor::builtinHandler(kMark);
    gAllocationMarks.clear();
    qExecutor::setBuiltinHandler(kMark, [](qExecutor&) { gAllocationMarks.push_back(qMemAllocationCount()); });
    const char* const call = R"(
  LOCAL k
  CONST half
  CALL G
  ASSIGN r
  OP 150
)";
    TestRun t(std::string(R"(
const one real 1
const half real 0.5
const six real 6
function MAIN -1 r k
  LINE 1
  CONST six
  ASSIGN k
)") + call + call + call + R"(
  LINE 2
  END
function G 2 G:real x y
  BIND 2
  LINE 10
  LOCAL x
  LOCAL y
  MUL
  CONST one
  SUB
  CONST one
  ASSIGN y
  RETV
)");
    for (int i = 0; i < t.module->functionCount; ++i) t.module->functions[i]->operandStack->fillPools();
    EXPECT_EQ(t.run(), 0);
    qExecutor::setBuiltinHandler(kMark, installed);
    EXPECT_EQ(t.real("r"), 2.0);
    ASSERT_EQ(gAllocationMarks.size(), 3u);
    EXPECT_EQ(gAllocationMarks[2] - gAllocationMarks[1], 0u);
    EXPECT_EQ(gAllocationMarks[1] - gAllocationMarks[0], 0u);
}

TEST(Loop, AnErrorInsideAFunctionUnwindsItsAdoptedArgumentOnce) {
    // The argument is a temporary the function owns; it is also on the
    // function's own stack when the fatal error strikes.
    TestRun t(R"(
const one real 1
function MAIN -1
  LINE 1
  CONST one
  CONST one
  ADD
  CALL F
  POP
  LINE 2
  END
function F 1 F a
  BIND 1
  LOCAL a
  LOCAL a
  CALL NOPE
  RET
dll NOPE 0
)");
    EXPECT_EQ(t.run(), -RTE_INTERNAL);
    EXPECT_EQ(t.ex.currentInstance, t.module->functions[0]);
    EXPECT_EQ(t.module->functions[1]->vars[1], nullptr);
    EXPECT_EQ(t.module->functions[1]->borrowed, 0);
}

TEST(Loop, ParametersAreBoundByReferenceAndConstantsAreCloned) {
    TestRun t(R"(
const one real 1
function MAIN -1 x p
  LINE 1
  CONST one
  ASSIGN x
  LOCAL x
  CALL INC
  POP
  PI
  CALL INC
  POP
  PI
  ASSIGN p
  LINE 2
  END
function INC 1 INC a
  BIND 1
  LINE 10
  LOCAL a
  CONST one
  ADD
  ASSIGN a
  RET
)");
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.real("x"), 2.0);
    EXPECT_DOUBLE_EQ(t.real("p"), 3.141592653589793);
    EXPECT_EQ(t.var("x")->displayName, nullptr);  // its own name again
}

TEST(Loop, ATypedFunctionWithoutAValueGivesError27NamingItsResult) {
    TestRun t(R"(
function MAIN -1 r
  LINE 1
  CALL F
  ASSIGN r
  LINE 2
  END
function F 0 F:real
  LINE 10
  RET
)");
    EXPECT_EQ(t.run(), -RTE_NO_RETURN_VALUE);
    EXPECT_STREQ(t.ex.latchedVarName, "F");
    EXPECT_EQ(t.ex.errorLine, 1);  // latched after the return, at the call
}

TEST(Loop, AMissingArgumentIsAStackErrorNamingTheFunction) {
    TestRun t(R"(
function MAIN -1
  LINE 1
  CALL F
  LINE 2
  END
function F 2 F a b
  BIND 2
  RET
)");
    EXPECT_EQ(t.run(), -RTE_STACK);
}

TEST(Loop, ScopeMainReachesMainsVariablesFromAFunction) {
    TestRun t(R"(
const five real 5
function MAIN -1 g
  LINE 1
  CALL SETG
  POP
  LINE 2
  END
function SETG 0 SETG
  CONST five
  SCOPEMAIN
  ASSIGN g
  SCOPEOWN
  RET
)");
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.real("g"), 5.0);
}

TEST(Loop, FunctionParametersFollowTheirRoute) {
    // APPLY's parameter entry F is bound to DOUBLE, so calling F calls it.
    TestRun t(R"(
const three real 3
function MAIN -1 r
  LINE 1
  SELECT DOUBLE
  BINDF F
  CONST three
  CALL APPLY
  ASSIGN r
  LINE 2
  END
function APPLY 1 APPLY x
  BIND 1
  LOCAL x
  CALL F
  RETV
function F 1 F y
function DOUBLE 1 DOUBLE:real y
  BIND 1
  LOCAL y
  LOCAL y
  ADD
  RETV
)");
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.real("r"), 6.0);
}

TEST(Loop, BindingAFunctionParameterToItselfClearsTheRoute) {
    TestRun t(R"(
function MAIN -1
  SELECT F
  BINDF F
  END
function F 0 F
)");
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.ex.pendingRouteIndex, -1);
    EXPECT_EQ(t.module->functions[1]->routeIndex, -1);
}

// ------------------------------------------------------------ assignment

TEST(Loop, ListsRowsIndexingAndIndexedAssignment) {
    TestRun t(R"(
const one real 1
const two real 2
const three real 3
const nine real 9
const idx reals 1 2
function MAIN -1 v m e part s
  LINE 1
  CONST one
  CONST two
  CONST three
  COUNT 3
  ASSIGNLIST v          # v = 1, 2, 3
  CONST nine
  CONST two
  INDEX 1
  ASSIGNIDX v           # v[2] = 9
  CONST two
  INDEX 1
  INDEXED v
  ASSIGN e              # e = v[2]
  LOCAL v
  LOCAL v
  ROWS 2
  ASSIGN m              # two rows
  CONST idx
  INDEX 1
  INDEXED v
  ASSIGN part           # v[(1, 2)]
  CONST one
  CONST three
  SEQ
  ASSIGN s              # 1 .. 3
  LINE 2
  END
)");
    EXPECT_EQ(t.run(), 0);
    qVar* v = t.var("v");
    ASSERT_EQ(v->rank, 1);
    EXPECT_EQ(v->data->realAt(1), 9.0);
    EXPECT_EQ(t.real("e"), 9.0);
    EXPECT_EQ(t.var("m")->rank, 2);
    EXPECT_EQ(t.var("part")->rank, 1);
    EXPECT_EQ(t.var("part")->dims[0], 2u);
    ASSERT_EQ(t.var("s")->rank, 1);
    EXPECT_EQ(t.var("s")->data->realAt(0), 1.0);
    EXPECT_EQ(t.var("s")->data->realAt(t.var("s")->dims[0] - 1), 3.0);
    EXPECT_TRUE(v->flags & VF_CHANGED);
}

TEST(Loop, MaskedAssignmentSelectsByTheMaskAndItsSense) {
    TestRun t(R"(
const mask bools 1 0 1
const five real 5
function MAIN -1 a b
  LINE 1
  CONST mask
  CONST five
  ASSIGNW a
  CONST five
  ASSIGNEW b
  POP
  LINE 2
  END
)");
    EXPECT_EQ(t.run(), 0);
    qVar* a = t.var("a");
    qVar* b = t.var("b");
    ASSERT_TRUE(a->data && b->data);
    EXPECT_EQ(a->data->realAt(0), 5.0);
    EXPECT_EQ(a->data->realAt(1), 0.0);
    EXPECT_EQ(b->data->realAt(0), 0.0);
    EXPECT_EQ(b->data->realAt(1), 5.0);
}

TEST(Loop, IndexedPushWithoutAnIndexListIsError33) {
    TestRun t("function MAIN -1 v\n  LINE 1\n  INDEXED v\n  LINE 2\n  END\n");
    EXPECT_EQ(t.run(), -RTE_INDEX);
}

TEST(Loop, CopyOfAnUndefinedVariableIsError26WithItsName) {
    TestRun t("function MAIN -1 u\n  LINE 1\n  COPY u\n  POP\n  LINE 2\n  END\n");
    EXPECT_EQ(t.run(), -RTE_UNDEFINED_VARIABLE);
    EXPECT_STREQ(t.ex.latchedVarName, "u");

    // Under HIDEERROR the call still binds its own argument: undefined.
    TestRun h(R"(
const one real 1
function MAIN -1 u r
  HIDEERR
  LINE 1
  COPY u
  CALL F
  ASSIGN r
  LINE 2
  END
function F 1 F:real a
  BIND 1
  CONST one
  RETV
)");
    EXPECT_EQ(h.run(), -RTE_UNDEFINED_VARIABLE);
    EXPECT_EQ(h.state, 3);
    EXPECT_EQ(h.real("r"), 1.0);
}

TEST(Loop, ClearAndFreeSkipNullItems) {
    TestRun t(R"(
const v reals 1 2
function MAIN -1 a b
  LINE 1
  CONST v
  ASSIGN a
  CONST v
  ASSIGN b
  LOCAL a
  NULL
  CLEAR 2
  LOCAL b
  FREE 1
  LINE 2
  END
)");
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.var("a")->data->realAt(1), 0.0);
    EXPECT_EQ(t.var("b")->data, nullptr);
    EXPECT_EQ(t.ex.operandStack->top, -1);
}

TEST(Loop, ConstantsAreNeverDestroyedByAPop) {
    TestRun t("function MAIN -1\n  TRUE\n  FALSE\n  PI\n  E\n  MAXNUM\n  POP\n  POP\n  POP\n  POP\n  POP\n  END\n");
    EXPECT_EQ(t.run(), 0);
    EXPECT_DOUBLE_EQ(t.ex.constants[qExecutor::C_E].data->realValue(), 2.718281828459045);
    EXPECT_EQ(t.ex.constants[qExecutor::C_MAXNUM].data->realValue(), 1.7976931348623157e308);
}

TEST(Loop, AppendingToAVariableIsRefusedWithKindError) {
    TestRun t(R"(
const one real 1
function MAIN -1 v
  LINE 1
  CONST one
  APPEND v
  LINE 2
  END
)");
    EXPECT_EQ(t.run(), -RTE_KIND);
}

}  // namespace

namespace {

TEST(Loop, AnotherModulesMainReturnsAtItsEndToTheModuleThatCalledIt) {
    TestRun t(R"(
const one real 1
function MAIN -1 x
  LINE 1
  CALL OTHER
  CONST one
  ASSIGN x
  LINE 2
  END
function OTHER 0 OTHER
)");
    qExModule* other = tasm::assemble(R"(
const seven real 7
function MAIN -1 y
  LINE 1
  CONST seven
  ASSIGN y
  END
)");
    t.module->functions[1]->routeModule = other;
    t.module->functions[1]->routeIndex = 0;
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.state, 3);
    EXPECT_EQ(t.real("x"), 1.0);
    EXPECT_EQ(other->functions[0]->vars[0]->data->realValue(), 7.0);
    EXPECT_EQ(other->functions[0]->borrowed, 0);
    t.module->functions[1]->routeIndex = -1;
    qDelete(other);
}

}  // namespace

namespace {

TEST(Loop, ALatchedErrorIsReportedAtTheNextCallBeforeTheCalleeIsEntered) {
    TestRun t(R"(
const a real 1
const s string x
function MAIN -1 r
  LINE 3
  CONST a
  CONST s
  ADD
  CALL F
  ADD
  ASSIGN r
  LINE 4
  END
function F 0 F:real
  LINE 10
  CONST a
  RETV
)");
    EXPECT_EQ(t.step(), -RTE_TYPE);
    EXPECT_EQ(t.ex.currentInstance, t.module->functions[0]);
    EXPECT_EQ(t.module->functions[1]->borrowed, 0);
    EXPECT_EQ(t.ex.fetchNext, 0);  // the call stays the current instruction
    EXPECT_EQ(t.ex.errorLine, 3);
}

int gLibraryCalls = 0;
int gDepthSeen = 0;

void fakeLibraryCall(qExecutor& ex, qExFunction& f) {
    ++gLibraryCalls;
    gDepthSeen = ex.dllCallDepth;
    // Takes its one argument and leaves twice its value.
    qVar* arg = ex.operandStack->peek();
    double x = arg && arg->data ? arg->data->realValue() : 0.0;
    ex.operandStack->pop();
    qVar* r = qVar::allocate();
    r->initShaped(VK_VARIABLE, VT_REAL, 0, nullptr, &ex.errorCode);
    r->data->setReal(2 * x + f.paramCount);
    ex.operandStack->push(r);
}

TEST(Loop, LibraryFunctionsAreCalledThroughTheBridge) {
    qExecutor::setDllCaller(fakeLibraryCall);
    TestRun t(R"(
const a real 4
function MAIN -1 r
  LINE 1
  CONST a
  CALL LIB
  ASSIGN r
  LINE 2
  END
dll LIB 1
)");
    static int entry = 0;
    t.module->functions[1]->dllFunc.entry = &entry;
    gLibraryCalls = 0;
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(gLibraryCalls, 1);
    EXPECT_EQ(gDepthSeen, 1);
    EXPECT_EQ(t.ex.dllCallDepth, 0);
    EXPECT_EQ(t.real("r"), 9.0);
    // A callback whose target is the library function calls it directly.
    t.ex.operandStack->push(t.module->constants[0]);
    EXPECT_EQ(t.ex.runCallback(t.module->functions[1]), 0);
    EXPECT_EQ(gLibraryCalls, 2);
    EXPECT_EQ(t.ex.operandStack->peek()->data->realValue(), 9.0);
    t.ex.operandStack->pop();
    t.module->functions[1]->dllFunc.entry = nullptr;
    qExecutor::setDllCaller(nullptr);
}

}  // namespace
