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

#include <chrono>
#include <thread>

namespace {

// Stop pressed while a library call that lets nothing in runs among the
// program's last statements: the press waits in the window's queue until
// the call returns, and is then a user break at the call's line, whether
// the call is the last statement or others follow it; nothing after the
// call runs.
TEST(ProgramLongCall, StopPressedDuringALastLibraryCallIsAUserBreakAtItsLine) {
    const std::string lib = std::string(TAV_FFI_LIBS) + "/libtavffi.so";
    // The run loads the same library: its flag says when the call runs.
    void* handle = dlopen(lib.c_str(), RTLD_NOW);
    ASSERT_NE(handle, nullptr) << dlerror();
    int* stalling = static_cast<int*>(dlsym(handle, "tav_stalling"));
    ASSERT_NE(stalling, nullptr);
    for (const char* after : {"", "PRINTLN \"done\"\n", "x = 1\nPRINTLN \"done \", x\n"}) {
        SCOPED_TRACE(after);
        RunFixture f;
        f.setMain("DLL \"" + lib + "\"\nDFUNC VOID stall_ms(INT ms)\nPRINTLN \"started\"\nstall_ms(600)\n" + after);
        // From another thread, as a key press comes in while the window's
        // thread is inside the call: the Stop command waits in the queue.
        bool pressed = false;
        std::thread presser([&] {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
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
