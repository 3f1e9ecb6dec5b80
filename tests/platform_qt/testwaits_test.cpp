// The waits of the window tests (tests/common/settle.h) and of the tests of
// child processes (tests/common/childproc.h) themselves: a state that comes
// ends the wait without a word, one that never comes fails the test at the
// line of the call and names the state, whether or not the caller looks at
// the result; a child process that does not end is killed.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cerrno>

#include <sys/wait.h>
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

// A child process that ends at once with `code`, or that waits for a
// signal (code < 0) until one ends it.
pid_t child(int code) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (code < 0)
            for (;;) pause();
        _exit(code);
    }
    return pid;
}

// Whether the process is gone, reaped: no process of that id is left to
// signal.
bool gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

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
    // The idle rounds alone: a task that works three rounds, then is done.
    int steps = 0;
    zApp::instance().addIdleTask(&owner, [&] { return ++steps < 3 ? 1 : 0; });
    EXPECT_TRUE(tavIdleRoundsUntil([&] { return steps >= 3; }));
    zApp::instance().removeIdleTask(&owner);
    EXPECT_EQ(steps, 3);
}

// A child's end as a shell gives it: its exit status, or 128 + the signal
// that ended it.
TEST(TestWaits, AChildThatEndsGivesItsStatus) {
    struct Case {
        int code;       // the child's exit status (-1: it waits for a signal)
        int signal;     // sent to it (0: none)
        int expected;
    };
    const Case cases[] = {{0, 0, 0}, {3, 0, 3}, {125, 0, 125}, {-1, SIGTERM, 128 + SIGTERM}, {-1, SIGKILL, 137}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const pid_t pid = child(c.code);
        ASSERT_GT(pid, 0);
        if (c.signal) ::kill(pid, c.signal);
        EXPECT_EQ(tavWaitChild(pid), c.expected);
        EXPECT_TRUE(gone(pid));
    }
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
    // Idle rounds whose state never comes.
    EXPECT_NONFATAL_FAILURE(tavIdleRoundsUntil([] { return false; }, 20),
                            "tavIdleRoundsUntil: the state did not come in 20 ms: [] { return false; }, 20");
    // A child that never ends: the wait fails, and the child is killed and
    // reaped, not left behind.
    const pid_t pid = child(-1);
    ASSERT_GT(pid, 0);
    int status = 0;
    EXPECT_NONFATAL_FAILURE(status = tavWaitChild(pid, 50), "did not end in 50 ms (killed)");
    EXPECT_EQ(status, -1);
    EXPECT_TRUE(gone(pid));
    // Nor can a process that is no child of this one be waited for.
    EXPECT_NONFATAL_FAILURE(status = tavWaitChild(::getpid(), 50), "cannot be waited for");
    EXPECT_EQ(status, -1);
}

// The failure stands at the line of the call, not in the helper's header.
TEST(TestWaits, TheFailureStandsAtTheCallersLine) {
    ::testing::TestPartResultArray failures;
    int owner = 0;
    zApp::instance().addIdleTask(&owner, [] { return 1; });
    const pid_t sleeper = child(-1);
    ASSERT_GT(sleeper, 0);
    int line = 0;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        line = __LINE__ + 1;
        tavWaitFor([] { return false; }, 10);
        tavSettle(10);
        tavWaitOutFirstClickGuard(GuardedPane{true}, 10);
        tavIdleRoundsUntil([] { return false; }, 10);
        tavWaitChild(sleeper, 10);
    }
    zApp::instance().removeIdleTask(&owner);
    EXPECT_TRUE(gone(sleeper));
    ASSERT_EQ(failures.size(), 5);
    for (int i = 0; i < failures.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(failures.GetTestPartResult(i).nonfatally_failed());
        EXPECT_STREQ(failures.GetTestPartResult(i).file_name(), __FILE__);
        EXPECT_EQ(failures.GetTestPartResult(i).line_number(), line + i);
    }
}
