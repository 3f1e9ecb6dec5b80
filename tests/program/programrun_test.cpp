// The tests' compile-link-run loop (tests/common/programrun.h) itself: a
// program runs to its end and gives its Draft, an error ends it at its
// line, each allocation made to fail in turn is met, a text the compiler refuses is not
// run, and a run that does not end within its slices fails the test at
// the line of the call.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/common/programrun_check.h"
#include "values/qruntimeerror.h"

TEST(ProgramRunLoop, ARunEndsWithItsDraftOrItsError) {
    struct Case {
        const char* text;
        int error, line;
        const char* draft;
    };
    const Case cases[] = {
        {"x = 6 * 7\nPRINTLN x\n", 0, 0, "42 \n"},
        {"PRINTLN 1\nz = 0\ny = 1 / z\nPRINTLN 2\n", RTE_DIVISION_BY_ZERO, 3, "1 \n"},
        // A loop of a one-line block (block marks: its first and last line).
        {"s = 0\nFOR k = 1 TO 4\n\x14s = s + k\x15\nPRINTLN s\n", 0, 0, "10 \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tavCompiledProgram program(c.text);
        ASSERT_TRUE(program.ok()) << program.messages();
        // Twice: the first run leaves nothing in the second's way.
        for (int run = 0; run < 2; ++run) {
            const tavRunEnd end = tavRunToEnd(program);
            EXPECT_TRUE(end.started);
            EXPECT_TRUE(end.ended);
            EXPECT_EQ(end.error, c.error);
            EXPECT_EQ(end.line, c.line);
            EXPECT_EQ(end.draft, c.draft);
            EXPECT_FALSE(end.failureMet);
        }
    }
}

// Each allocation of the run fails in turn until one past its last: each
// failure is met, and the run ends with error 35 or, where the block was
// one the run could do without, with its whole output.
TEST(ProgramRunLoop, EachAllocationOfTheRunFailsInTurn) {
    tavCompiledProgram program("ARRAY v = 1, 2, 3\nARRAY w = v, v\nPRINTLN LENGTH(w)\n");
    ASSERT_TRUE(program.ok()) << program.messages();
    tavRunOptions failing;
    int outOfMemory = 0;
    for (failing.failAt = 0;; ++failing.failAt) {
        SCOPED_TRACE(failing.failAt);
        ASSERT_LT(failing.failAt, 10000);
        const tavRunEnd end = tavRunToEnd(program, failing);
        if (!end.failureMet) {
            // Past the run's last allocation nothing failed.
            EXPECT_EQ(end.error, 0);
            EXPECT_EQ(end.draft, "6 \n");
            break;
        }
        if (end.error == RTE_OUT_OF_MEMORY) ++outOfMemory;
        else EXPECT_EQ(end.draft, "6 \n");
    }
    EXPECT_GT(failing.failAt, 2);
    EXPECT_GT(outOfMemory, 0);
}

TEST(ProgramRunLoop, ATextTheCompilerRefusesIsNotRun) {
    tavCompiledProgram program("x = (1 +\n");
    EXPECT_FALSE(program.ok());
    EXPECT_FALSE(program.refusedForMemory());
    EXPECT_NE(program.messages(), "");
}

// A loop of a million million rounds does not end in three slices: the run is left
// where it stands and the test fails, at the line of the call.
TEST(ProgramRunLoop, ARunThatDoesNotEndFailsTheTestAtTheCallersLine) {
    tavCompiledProgram program("s = 0\nFOR k = 1 TO 1000000000000\n\x14s = s + k\x15\n");
    ASSERT_TRUE(program.ok()) << program.messages();
    tavRunOptions few;
    few.maxSlices = 3;
    tavRunEnd end;
    EXPECT_NONFATAL_FAILURE(end = tavRunToEnd(program, few), "tavRunToEnd: the run did not end in 3 slices");
    EXPECT_TRUE(end.started);
    EXPECT_FALSE(end.ended);
    ::testing::TestPartResultArray failures;
    int line = 0;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        line = __LINE__ + 1;
        tavRunToEnd(program, few);
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_STREQ(failures.GetTestPartResult(0).file_name(), __FILE__);
    EXPECT_EQ(failures.GetTestPartResult(0).line_number(), line);
    // The plain loop (the fuzz target's) says the same without a failure.
    EXPECT_FALSE(tavRunProgram(program, few).ended);
}
