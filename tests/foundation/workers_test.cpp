// The worker pool: every task runs once on a slot below the thread count;
// the flags a worker raises reach the caller, and only those; workers
// compute under the caller's x87 precision; a stop keeps further tasks from
// starting; the pool is remade when the setting changes.
#include "foundation/qworkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <thread>
#include <vector>

namespace {

struct ThreadsSetting {
    explicit ThreadsSetting(int n) { qSetWorkThreads(n); }
    ~ThreadsSetting() { qSetWorkThreads(0); }
};

TEST(Workers, EveryTaskRunsOnceOnASlotBelowTheThreadCount) {
    for (int threads : {1, 2, 5, 8}) {
        ThreadsSetting s(threads);
        EXPECT_EQ(qWorkThreads(), threads);
        const int count = 1000;
        std::vector<std::atomic<int>> runs(count);
        std::atomic<int> badSlot{0};
        auto task = [&](int t, int slot) {
            runs[t].fetch_add(1);
            if (slot < 0 || slot >= threads) badSlot.fetch_add(1);
        };
        EXPECT_TRUE(qRunTasks(count, task));
        for (int t = 0; t < count; ++t) EXPECT_EQ(runs[t].load(), 1) << t;
        EXPECT_EQ(badSlot.load(), 0);
    }
    EXPECT_EQ(qWorkThreads(), qWorkCores());
}

TEST(Workers, FlagsRaisedByAnyTaskAreRaisedOnTheCaller) {
    ThreadsSetting s(4);
    for (int raiser : {0, 17, 63}) {
        std::feclearexcept(FE_ALL_EXCEPT);
        auto task = [&](int t, int) {
            volatile double zero = 0.0, big = 1e300;
            volatile double r = 0.0;
            if (t == raiser) r = 1.0 / zero;
            if (t == raiser + 1) r = big * big;
            (void)r;
        };
        EXPECT_TRUE(qRunTasks(64, task));
        EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO)) << raiser;
        EXPECT_EQ(std::fetestexcept(FE_OVERFLOW) != 0, raiser + 1 < 64) << raiser;
        EXPECT_FALSE(std::fetestexcept(FE_INVALID)) << raiser;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    auto quiet = [](int, int) {};
    EXPECT_TRUE(qRunTasks(64, quiet));
    EXPECT_FALSE(std::fetestexcept(FE_ALL_EXCEPT));
}

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
unsigned short x87Control() {
    unsigned short cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return cw;
}
void setX87Control(unsigned short cw) { __asm__ volatile("fldcw %0" : : "m"(cw)); }

TEST(Workers, WorkersComputeUnderTheCallersX87Precision) {
    ThreadsSetting s(4);
    const unsigned short saved = x87Control();
    // Precision control to 53 bits: 1 + 2^-60 rounds to 1 in extended sums.
    setX87Control(static_cast<unsigned short>((saved & ~0x300) | 0x200));
    std::vector<long double> got(64);
    auto task = [&](int t, int) {
        volatile long double one = 1.0L, tiny = 0x1p-60L;
        got[t] = (one + tiny) - one;
    };
    EXPECT_TRUE(qRunTasks(64, task));
    setX87Control(saved);
    for (int t = 0; t < 64; ++t) EXPECT_EQ(got[t], 0.0L) << t;
    // And the full 64 bits when the caller has them.
    EXPECT_TRUE(qRunTasks(64, task));
    for (int t = 0; t < 64; ++t) EXPECT_EQ(got[t], 0x1p-60L) << t;
}
#endif

TEST(Workers, AStopKeepsFurtherTasksFromStarting) {
    for (int threads : {1, 4}) {
        ThreadsSetting s(threads);
        std::atomic<int> ran{0};
        std::atomic<bool> stopped{false};
        int asked = 0;
        // A worker's first task waits for the stop, so that the caller gets
        // to ask before the workers have taken every task. Past the stop a
        // worker's task is slow: the tasks the workers still begin between
        // the stop's answer and the job's end are then a handful however
        // the system schedules the threads (with quick tasks, a caller
        // preempted in that moment let them run hundreds).
        auto task = [&](int, int slot) {
            if (slot != 0) {
                while (!stopped.load()) std::this_thread::yield();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            ran.fetch_add(1);
        };
        auto stop = [&] {
            if (++asked <= 3) return false;
            stopped = true;
            return true;
        };
        EXPECT_FALSE(qRunTasks(100000, task, stop));
        EXPECT_LT(ran.load(), 100);
        EXPECT_EQ(asked, 4);
        // The next job starts afresh.
        ran = 0;
        auto plain = [&](int, int) { ran.fetch_add(1); };
        EXPECT_TRUE(qRunTasks(1000, plain));
        EXPECT_EQ(ran.load(), 1000);
    }
}

// The nested tasks run on the thread of the task that asked for them and
// under its slot: a per-slot buffer (the trace's, a kernel's scratch) is
// then never written by two threads at once. Whichever threads take the
// outer tasks, the caller or the workers, every inner task must see the
// outer task's thread and slot.
TEST(Workers, ATaskThatRunsTasksRunsThemOnItsOwnThread) {
    ThreadsSetting s(3);
    std::atomic<int> inner{0};
    auto task = [&](int, int outerSlot) {
        const std::thread::id me = std::this_thread::get_id();
        auto sub = [&](int, int slot) {
            if (slot == outerSlot && std::this_thread::get_id() == me) inner.fetch_add(1);
        };
        qRunTasks(10, sub);
    };
    EXPECT_TRUE(qRunTasks(8, task));
    EXPECT_EQ(inner.load(), 80);
}

// The trace: while on, each job the caller runs leaves one record (its
// thread count and task count) and each of its tasks one, on the slot that
// ran it, inside the job's time; a span marks its own time on its thread;
// jobs nested in a task and work done while the trace is off leave nothing.
TEST(Workers, TraceRecordsJobsTasksAndSpans) {
    for (int threads : {1, 3}) {
        ThreadsSetting s(threads);
        auto task = [](int t, int) {
            if (t == 5) {
                const qWorkTraceSpan span(42);
                auto sub = [](int, int) {};
                qRunTasks(4, sub);
            }
        };
        qRunTasks(20, task);  // off
        qWorkTraceOn(true);
        qRunTasks(20, task);
        qRunTasks(7, task);
        qWorkTraceOn(false);
        qRunTasks(20, task);
        const std::vector<qWorkTraceEvent> ev = qWorkTraceTake();
        std::vector<const qWorkTraceEvent*> jobs;
        for (const auto& e : ev)
            if (e.kind == qWorkTraceEvent::job) jobs.push_back(&e);
        ASSERT_EQ(jobs.size(), 2u) << threads;
        for (const auto* j : jobs) {
            EXPECT_EQ(j->slot, threads);
            EXPECT_LE(j->start, j->end);
            std::vector<int> seen(j->tag, 0);
            int spans = 0;
            for (const auto& e : ev) {
                if (e.start < j->start || e.end > j->end) continue;
                if (e.kind == qWorkTraceEvent::task) {
                    ASSERT_GE(e.tag, 0);
                    ASSERT_LT(e.tag, j->tag);
                    EXPECT_LT(e.slot, threads);
                    ++seen[e.tag];
                } else if (e.kind == qWorkTraceEvent::span) {
                    EXPECT_EQ(e.tag, 42);
                    ++spans;
                }
            }
            EXPECT_EQ(seen, std::vector<int>(j->tag, 1));
            EXPECT_EQ(spans, 1);
        }
        EXPECT_EQ(jobs[0]->tag + jobs[1]->tag, 27);
        EXPECT_EQ(ev.size(), 2u + 27u + 2u);
        EXPECT_TRUE(qWorkTraceTake().empty());
    }
}

}  // namespace
