/*
 * Checks the executor's state and helpers by calling them directly; no test here steps a program.
 * Some tests use a bare executor, while those that need a current activation start a run on a
 * small module first. The error tests set errorCode by hand, as a failing operation would, then
 * pass it through latchError and statementErrorCheck or through raiseRuntimeError. Errors reported
 * by libraries live outside the executor, so the test that uses them resets them before and after.
 */
#include "interp/qexecutor.h"

#include "interp/qdllerror.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "test_helpers.h"
#include "values/qruntimeerror.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>

namespace {

// The numbers are compared exactly, so a constant that is off by its last bit fails.
TEST(Executor, ConstantsAndDefaults) {
    qExecutor ex(nullptr, nullptr, nullptr);
    EXPECT_EQ(ex.constantsBuilt, 1);
    EXPECT_EQ(ex.constants[qExecutor::C_TRUE].data->boolValue(), 1);
    EXPECT_EQ(ex.constants[qExecutor::C_FALSE].data->boolValue(), 0);
    EXPECT_EQ(ex.constants[qExecutor::C_PI].data->realValue(), 3.141592653589793);
    EXPECT_EQ(ex.constants[qExecutor::C_E].data->realValue(), 2.718281828459045);
    EXPECT_EQ(ex.constants[qExecutor::C_MAXNUM].data->realValue(), DBL_MAX);
    for (const qVar& c : ex.constants) {
        EXPECT_EQ(c.kind, VK_CONSTANT);
        EXPECT_EQ(c.flags & VF_PROGRAM, VF_PROGRAM);
    }
    EXPECT_EQ(ex.errorLine, -1);
    EXPECT_EQ(ex.fetchNext, 1);
    EXPECT_EQ(ex.outPrecision, 4);
    EXPECT_EQ(ex.outZero, 1e-15);
    EXPECT_EQ(ex.firstIndex, 1);
    ex.unwind();  // never started: nothing happens
    EXPECT_EQ(ex.currentInstance, nullptr);
}

// The failure scope must stand before the executor, whose constructor makes the allocations.
// Construction still completes: PI is left without data while E has its own, so constantsBuilt has
// to be checked before a constant is read.
TEST(Executor, ConstantsOutOfMemory) {
    qMemFailureScope fail(2);
    qExecutor ex(nullptr, nullptr, nullptr);
    EXPECT_EQ(ex.constantsBuilt, 0);
    EXPECT_EQ(ex.errorCode, RTE_OUT_OF_MEMORY);
    EXPECT_EQ(ex.constants[qExecutor::C_PI].data, nullptr);
    EXPECT_NE(ex.constants[qExecutor::C_E].data, nullptr);
}

// Codes from 10000 up belong to libraries, with 9999 as the last that does not, and 10000 takes
// its text from customErrorText. Zero and negative codes give an empty text. Help topics do not
// follow the order of the codes: 4 gives 3000 and 1 gives 3001, while 0 means no topic.
TEST(Executor, ErrorTextsAndHelpTopics) {
    qExecutor ex(nullptr, nullptr, nullptr);
    ex.customErrorText = "Bad input from lib";
    EXPECT_EQ(ex.runtimeErrorText(10000), "Bad input from lib");
    EXPECT_EQ(ex.runtimeErrorText(0), "");
    EXPECT_EQ(ex.runtimeErrorText(-5), "");
    EXPECT_EQ(ex.runtimeErrorText(5), "Argument must be monotonic (increasing or decreasing)");
    EXPECT_EQ(ex.runtimeErrorText(36), "Stack error");
    EXPECT_EQ(ex.runtimeErrorText(31), "User Break");
    EXPECT_EQ(qExecutor::runtimeErrorHelpId(31), 0);
    EXPECT_EQ(qExecutor::runtimeErrorHelpId(4), 3000);
    EXPECT_EQ(qExecutor::runtimeErrorHelpId(1), 3001);
    EXPECT_EQ(qExecutor::runtimeErrorHelpId(36), 3104);
    EXPECT_EQ(qExecutor::runtimeErrorHelpId(10000), 0);
    EXPECT_EQ(qExecutor::isDllErrorCode(10000), 1);
    EXPECT_EQ(qExecutor::isDllErrorCode(9999), 0);
    EXPECT_EQ(qExecutor::isFatalErrorCode(32), 1);
    EXPECT_EQ(qExecutor::isFatalErrorCode(31), 0);
}

// The line is set by hand because nothing executes the line mark, and only after startRun, which
// provides the current instance. The executor is a member, so it is destroyed after TearDown has
// deleted the module; its destructor must not reach into the module.
struct RunFixture : ::testing::Test {
    qExecutor ex{nullptr, nullptr, nullptr};
    qExModule* module = nullptr;

    void SetUp() override {
        module = moduleOf({programFunction(nullptr, -1, {namedVar("x", VT_REAL)}, {{4, 7}, {63, 0}})});
        ex.startRun(module, "/tmp/");
        ex.currentInstance->line = 7;
    }
    void TearDown() override { qDelete(module); }
};

// With errors hidden, latchError moves the code to latchedCode and clears errorCode, so the
// statement check finds nothing and returns 0. The first error stays until resetError. A user
// break is the exception: the check returns it even while errors are hidden, and leaves nothing
// latched.
TEST_F(RunFixture, HideErrorKeepsTheFirstLatchedError) {
    ex.stopOnError = 0;  // HIDEERROR
    ex.errorCode = RTE_TYPE;
    ex.errorVarName = "a";
    EXPECT_FALSE(ex.latchError());
    EXPECT_EQ(ex.latchedCode, RTE_TYPE);
    EXPECT_EQ(ex.errorCode, 0);
    EXPECT_STREQ(ex.latchedVarName, "a");
    EXPECT_EQ(ex.errorLine, 7);
    ex.errorCode = RTE_DIMENSION;
    ex.latchError();
    EXPECT_EQ(ex.latchedCode, RTE_TYPE);  // not replaced
    EXPECT_EQ(ex.statementErrorCheck(), 0);  // the run goes on
    ex.resetError();                         // RESETERROR
    EXPECT_EQ(ex.latchedCode, 0);
    ex.errorCode = RTE_USER_BREAK;
    ex.latchError();
    EXPECT_EQ(ex.statementErrorCheck(), RTE_USER_BREAK);  // ends the slice anyway
    EXPECT_EQ(ex.latchedCode, 0);
}

// The result of latchError tells the caller when to stop. False lets the statement finish, with
// errorCode kept until statementErrorCheck returns and clears it; true, as for a stack error,
// means leaving at once.
TEST_F(RunFixture, ShowErrorKeepsTheCodeUntilTheStatementEnds) {
    ex.errorCode = RTE_UNDEFINED_VARIABLE;
    EXPECT_FALSE(ex.latchError());
    EXPECT_EQ(ex.errorCode, RTE_UNDEFINED_VARIABLE);
    EXPECT_EQ(ex.statementErrorCheck(), RTE_UNDEFINED_VARIABLE);
    EXPECT_EQ(ex.errorCode, 0);
    ex.errorCode = RTE_STACK;
    EXPECT_TRUE(ex.latchError());  // takes the error exit
}

TEST_F(RunFixture, ErrorExitCodesAndDllTexts) {
    // Starting from 9 shows that the error exit itself writes the state.
    int32_t state = 9;
    ex.errorCode = RTE_OUT_OF_MEMORY;
    EXPECT_EQ(raiseRuntimeError(ex, &state), -35);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(ex.errorLine, 7);
    EXPECT_EQ(ex.stopOnError, 1);
    EXPECT_EQ(ex.currentInstance, module->main());

    // With no library error recorded, code 40 falls back to the general code 10000 and the text
    // "Unknown error".
    qDllErrors() = {};
    ex.errorCode = 40;
    EXPECT_EQ(raiseRuntimeError(ex, &state), -10000);
    EXPECT_EQ(ex.runtimeErrorText(10000), "Unknown error");

    // The text a library reports is copied at once: the library's buffer
    // may be reused or freed before the program window shows the error.
    char buffer[32];
    std::strcpy(buffer, "sensor offline");
    qRecordDllError(-3, buffer);
    std::strcpy(buffer, "overwritten");
    ex.errorCode = qDllErrors().pendingDllError;
    EXPECT_EQ(raiseRuntimeError(ex, &state), -10002);
    EXPECT_EQ(ex.runtimeErrorText(10002), "sensor offline");
    qDllErrors() = {};
}

// Setting 131 takes a negative power of ten: 15 gives 1e-15.
TEST(Executor, OutputSettings) {
    qExecutor ex(nullptr, nullptr, nullptr);
    ex.applyOutputSetting(131, 15);
    EXPECT_DOUBLE_EQ(ex.outZero, 1e-15);
    ex.applyOutputSetting(130, 0x0100);
    // A negative value takes its flag away: -256 undoes the 0x0100 set just before.
    ex.applyOutputSetting(130, -256);
    EXPECT_EQ(ex.outFormat, 0);
    ex.applyOutputSetting(130, 2);
    // Small values replace each other instead of being combined; otherwise 2 and then 4 would give
    // 6.
    ex.applyOutputSetting(130, 4);
    EXPECT_EQ(ex.outFormat, 4);
    ex.applyOutputSetting(130, 3);
    EXPECT_EQ(ex.outFormat, 3);
    ex.applyOutputSetting(130, 0x0800);
    // 0x1000 replaces 0x0800 but leaves the small value alone, hence 0x1003.
    ex.applyOutputSetting(130, 0x1000);
    EXPECT_EQ(ex.outFormat, 0x1003);
    ex.applyOutputSetting(132, -2);
    EXPECT_EQ(ex.firstIndex, -2);
    ex.applyOutputSetting(128, 12);
    ex.applyOutputSetting(129, 6);
    EXPECT_EQ(ex.outWidth, 12);
    EXPECT_EQ(ex.outPrecision, 6);
}

TEST_F(RunFixture, InspectorWalksTheCallChain) {
    qExFunction* mainF = module->main();
    EXPECT_EQ(ex.viewCallingFunction(), 0);  // at MAIN
    // The callee is linked by hand in place of a real call. Inspecting moves only
    // inspectedInstance, between MAIN and the executing activation, and a step past either end
    // returns 0 and changes nothing.
    qExFunction callee;
    callee.caller = mainF;
    ex.currentInstance = ex.inspectedInstance = &callee;
    EXPECT_EQ(ex.viewCalledFunction(), 0);  // already at the executing frame
    EXPECT_EQ(ex.inspectedInstance, &callee);
    EXPECT_EQ(ex.viewCallingFunction(), 1);
    EXPECT_EQ(ex.inspectedInstance, mainF);
    EXPECT_EQ(ex.viewCalledFunction(), 1);
    EXPECT_EQ(ex.inspectedInstance, &callee);
    // The callee is a local and goes before TearDown deletes the module, so the links between the
    // two are undone here.
    ex.currentInstance = mainF;
    callee.caller = nullptr;
    mainF->inspectorCallee = nullptr;
}

TEST(Executor, FloatingPointStatusBecomesAnError) {
    qExecutor ex(nullptr, nullptr, nullptr);
    // volatile keeps the division from being folded at compile time; it has to run to raise the
    // flag that takeFpuStatus reads.
    volatile double zero = 0.0;
    volatile double r = 1.0 / zero;
    (void)r;
    ex.takeFpuStatus();
    EXPECT_EQ(ex.errorCode, RTE_DIVISION_BY_ZERO);
    ex.errorCode = 0;
    ex.takeFpuStatus();  // flags were cleared
    EXPECT_EQ(ex.errorCode, 0);
}

}  // namespace

#include "values/qdatafile.h"
#include "tests/common/tavtest.h"

namespace {

TEST(Executor, UnwindClosesTheRunsDataFiles) {
    qVar* f = namedVar("f", VT_FILE);
    auto* file = new qDataFile("unwind-test.dat", 0);
    file->setFolder(tavTestTmp());
    file->open();
    f->data = file;
    ASSERT_TRUE(file->isOpen());
    qExModule* m = moduleOf({programFunction(nullptr, -1, {f}, {{0, 0}})});
    qExecutor ex(nullptr, nullptr, nullptr);
    ex.startRun(m, tavTestTmp());
    // unwind closes the file but leaves its object alive, as the next lines still use it. The file
    // is removed from disk before the module goes, because its object hangs on one of the module's
    // variables.
    ex.unwind();
    EXPECT_FALSE(file->isOpen());
    file->remove();
    qDelete(m);
}

}  // namespace
