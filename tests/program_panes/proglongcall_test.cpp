// Stop during one long built-in call, in the program window: the call lets
// the window's events through as it goes, so the Stop question comes while
// it runs, and the answer ends the call as a user break at its line.
#include "runfixture.h"

namespace {

TEST(ProgramLongCall, StopDuringALongBuiltinCallEndsItAsAUserBreak) {
    // A Bessel function of order 10^9: as many steps of its recurrence for
    // each of the three points, one instruction of many seconds.
    RunFixture f;
    f.setMain("PRINTLN \"started\"\ny = BESSJ(1e9, (1 .. 3 LEN 3))\nPRINTLN y");
    // Stop comes while the slice is on the stack, that is from inside the
    // call.
    const RunFixture::StopInside stop = f.runAndStopInsideACall();
    EXPECT_TRUE(stop.stoppedInside);
    EXPECT_EQ(f.p->running + f.p->paused + f.p->requestPending, 0);
    EXPECT_EQ(f.boxes(), (std::vector<std::string>{"Stop Program<1>?   ", "At line 2: User Break   "}));
    EXPECT_EQ(f.lastBox(), "At line 2: User Break   ");
    const auto lines = f.messageLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Main - (line 2): User Break"), lines.end())
        << ::testing::PrintToString(lines);
    EXPECT_EQ(f.draftText(), "started \n");
}

}  // namespace

#ifdef TAV_FFI_LIBS
#include <dlfcn.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The run's clock, moved on by a test thread: a statement seen to last
// long enough to be looked at for a stop, however short it really was.
class ShiftedClock : public qRunClock {
public:
    int64_t now() override { return qSteadyClock().now() + shift.load(); }
    std::atomic<int64_t> shift{0};
};

// Stop pressed while a library call that lets nothing in runs among the
// program's last statements: the press waits in the window's queue until
// the call returns, and is then a user break at the call's line, whether
// the call is the last statement or others follow it; nothing after the
// call runs. The call returns only once the press is queued and the run's
// clock says that more than a slice has gone by.
TEST(ProgramLongCall, StopPressedDuringALastLibraryCallIsAUserBreakAtItsLine) {
    const std::string lib = std::string(TAV_FFI_LIBS) + "/libtavffi.so";
    // The run loads the same library: its flags say when the call runs and
    // let it return.
    void* handle = dlopen(lib.c_str(), RTLD_NOW);
    ASSERT_NE(handle, nullptr) << dlerror();
    int* stalling = static_cast<int*>(dlsym(handle, "tav_stalling"));
    int* release = static_cast<int*>(dlsym(handle, "tav_release"));
    ASSERT_NE(stalling, nullptr);
    ASSERT_NE(release, nullptr);
    for (const char* after : {"", "PRINTLN \"done\"\n", "x = 1\nPRINTLN \"done \", x\n"}) {
        SCOPED_TRACE(after);
        ShiftedClock clock;  // outlives the window that reads it
        RunFixture f;
        f.setMain("DLL \"" + lib + "\"\nDFUNC VOID stall_until_released()\nPRINTLN \"started\"\n"
                  "stall_until_released()\n" + after);
        // From another thread, as a key press comes in while the window's
        // thread is inside the call: the Stop command waits in the queue,
        // and then the call may return.
        f.p->mainExecutor->clock = &clock;
        bool pressed = false;
        std::thread presser([&] {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTavDeadlineMs);
            while (!__atomic_load_n(stalling, __ATOMIC_SEQ_CST) && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!__atomic_load_n(stalling, __ATOMIC_SEQ_CST)) return;
            pressed = true;
            QMetaObject::invokeMethod(
                qApp,
                [&f] {
                    f.ui.answerButton(qIDYES);
                    f.p->onCommand(qCM_STOP, 0);
                },
                Qt::QueuedConnection);
            clock.shift += 1000;
            __atomic_store_n(release, 1, __ATOMIC_SEQ_CST);
        });
        f.p->runProgram();
        const bool rested = tavWaitFor([&] { return !f.p->running && !f.p->requestPending && !f.p->paused; });
        presser.join();
        ASSERT_TRUE(pressed) << "the call never ran";
        EXPECT_TRUE(rested);
        EXPECT_EQ(f.boxes(), (std::vector<std::string>{"Stop Program<1>?   ", "At line 4: User Break   "}));
        const auto lines = f.messageLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Main - (line 4): User Break"), lines.end())
            << ::testing::PrintToString(lines);
        EXPECT_EQ(f.draftText(), "started \n");
    }
    dlclose(handle);
}

}  // namespace
#endif
