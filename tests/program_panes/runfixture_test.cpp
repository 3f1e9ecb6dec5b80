// The slices the program window's tests run (runfixture.h) themselves: a
// run that ends ends the wait without a word; a state that does not come
// within the slices allowed fails the test at the line of the call,
// whether or not the caller looks at the result.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "runfixture.h"

TEST(RunFixtureSlices, ARunThatEndsEndsTheWait) {
    RunFixture f;
    f.setMain("s = 0\nFOR i = 1 TO 10 DO s = s + i\nPRINTLN s");
    f.p->runProgram();
    EXPECT_TRUE(f.runToRest());
    EXPECT_EQ(f.draftText(), "55 \n");
    EXPECT_TRUE(f.slicesUntil([&] { return !f.p->running; }));
    EXPECT_TRUE(f.slicesToStopOrEnd());
}

TEST(RunFixtureSlices, AStateThatDoesNotComeFailsTheTestAtTheCallersLine) {
    RunFixture f;
    // Rounds without end, a few at a time in each slice.
    f.setMain("s = 0\nFOR k = 1 TO 1000000000000 DO s = s + k");
    f.p->runProgram();
    EXPECT_NONFATAL_FAILURE(f.runToRest(5), "slicesUntil: the run ended, no request pending not after 5 slices");
    EXPECT_NONFATAL_FAILURE(f.slicesUntil([] { return false; }, 5), "slicesUntil: the predicate held not after 5");
    EXPECT_TRUE(f.p->running);
    ::testing::TestPartResultArray failures;
    int line = 0;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        line = __LINE__ + 1;
        f.runToRest(3);
        f.slicesUntil([] { return false; }, 3);
    }
    ASSERT_EQ(failures.size(), 2);
    for (int i = 0; i < failures.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(failures.GetTestPartResult(i).file_name(), __FILE__);
        EXPECT_EQ(failures.GetTestPartResult(i).line_number(), line + i);
    }
}
