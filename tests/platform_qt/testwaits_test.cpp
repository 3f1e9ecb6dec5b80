// The waits of the window tests (tests/common/settle.h) and of the tests of
// child processes (tests/common/childproc.h) themselves: a state that comes
// ends the wait without a word, one that never comes fails the test at the
// line of the call and names the state, whether or not the caller looks at
// the result.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <QTimer>

#include "platform/qt/zapp.h"
#include "tests/common/childproc.h"
#include "tests/common/settle.h"

namespace {

// A pane whose guard against the first click never lapses, or has lapsed.
struct GuardedPane {
    bool guard = true;
    bool firstClickGuard() const { return guard; }
};

}  // namespace

TEST(TestWaits, AStateThatComesEndsTheWaitWithoutAFailure) {
    zApp::instance();
    bool set = false;
    QTimer::singleShot(20, [&] { set = true; });
    EXPECT_TRUE(tavWaitFor([&] { return set; }));
    EXPECT_TRUE(set);
    // Queued work, and an idle task that works for a few rounds, then rests.
    int rounds = 0, posted = 0;
    int owner = 0;
    zApp::instance().addIdleTask(&owner, [&] { return ++rounds < 5 ? 1 : 0; });
    QTimer::singleShot(0, [&] { ++posted; });
    EXPECT_TRUE(tavSettle());
    zApp::instance().removeIdleTask(&owner);
    EXPECT_GE(rounds, 5);
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(tavWaitOutFirstClickGuard(GuardedPane{false}));
    EXPECT_TRUE(tavPollFor([] { return true; }));
}

// Each wait, its result ignored, still fails the test; the failure names
// the state (the condition as the call wrote it, or what was still at work).
TEST(TestWaits, AStateThatNeverComesFailsTheTestNamingIt) {
    EXPECT_NONFATAL_FAILURE(tavWaitFor([] { return 1 + 1 == 3; }, 50),
                            "tavWaitFor: the state did not come in 50 ms: [] { return 1 + 1 == 3; }, 50");
    EXPECT_NONFATAL_FAILURE(tavWaitOutFirstClickGuard(GuardedPane{true}, 50),
                            "tavWaitFor: the state did not come in 50 ms: the pane's first-click guard lapsed");
    // An idle task that works every round: the application never comes to
    // rest.
    int owner = 0;
    zApp::instance().addIdleTask(&owner, [] { return 1; });
    EXPECT_NONFATAL_FAILURE(tavSettle(50), "tavSettle: the application did not come to rest in 50 ms");
    zApp::instance().removeIdleTask(&owner);
    EXPECT_NONFATAL_FAILURE(tavPollFor([] { return false; }, 20),
                            "tavPollFor: the condition did not hold in 20 ms: [] { return false; }, 20");
    // This process neither ends nor uses a minute of processor time in
    // 20 ms.
    EXPECT_NONFATAL_FAILURE(tavWaitForCpu(::getpid(), 60000, 20), "ms of its own processor time, or ended");
}

// The failure stands at the line of the call, not in the helper's header.
TEST(TestWaits, TheFailureStandsAtTheCallersLine) {
    ::testing::TestPartResultArray failures;
    int owner = 0;
    zApp::instance().addIdleTask(&owner, [] { return 1; });
    int line = 0;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        line = __LINE__ + 1;
        tavWaitFor([] { return false; }, 10);
        tavSettle(10);
        tavWaitOutFirstClickGuard(GuardedPane{true}, 10);
    }
    zApp::instance().removeIdleTask(&owner);
    ASSERT_EQ(failures.size(), 3);
    for (int i = 0; i < failures.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(failures.GetTestPartResult(i).nonfatally_failed());
        EXPECT_STREQ(failures.GetTestPartResult(i).file_name(), __FILE__);
        EXPECT_EQ(failures.GetTestPartResult(i).line_number(), line + i);
    }
}
