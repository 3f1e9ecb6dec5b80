// tavoret as a process: SIGTERM ends it, after the closing questions, with
// exit code 0 (as the frame's close box and File > Exit do), however long
// the window program takes to start.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/common/tavtest.h"

#ifdef TAVORET_PATH

namespace {

// The signals a process catches, from its status file (bit n-1: signal n).
unsigned long long caughtSignals(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("SigCgt:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    return 0;
}

// Waits for the child to end: its exit status, or -1 when it has not ended
// after the wait the caller allows (it is then killed).
int waitEnd(pid_t pid, int tries) {
    for (int i = 0; i < tries; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// tavoret started offscreen with its settings in `config`, opening `file`
// when there is one: the child's id, or -1 when there is no child.
pid_t startTavoret(const std::string& config, const std::string& file = {}) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        if (file.empty()) execl(TAVORET_PATH, TAVORET_PATH, static_cast<char*>(nullptr));
        else execl(TAVORET_PATH, TAVORET_PATH, file.c_str(), static_cast<char*>(nullptr));
        _exit(99);
    }
    return pid;
}

// Waits until the child catches SIGTERM; when it has not after the wait,
// false, and the child is killed.
bool catchesSigterm(pid_t pid) {
    const unsigned long long term = 1ull << (SIGTERM - 1);
    for (int i = 0; i < 6000; ++i) {
        if ((caughtSignals(pid) & term) != 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

}  // namespace

TEST(TavoretProcess, SigtermEndsTheProcessWithCodeZero) {
    const std::string config = tavTestTmp() + "/tavoret-config";
    std::filesystem::create_directories(config);
    const pid_t pid = startTavoret(config);
    ASSERT_GE(pid, 0);
    // Up and listening: the process catches SIGTERM once its frame is shown
    // and its loop is about to run.
    ASSERT_TRUE(catchesSigterm(pid));
    kill(pid, SIGTERM);
    EXPECT_EQ(waitEnd(pid, 6000), 0);
}

// A file the start-up refuses puts up a box before the loop runs: the
// signal is caught from before that box, answers it, and ends the process
// through the frame's close (its settings written), not by the signal.
TEST(TavoretProcess, SigtermUnderAStartUpBoxEndsThroughTheFramesClose) {
    const std::string config = tavTestTmp() + "/tavoret-config-refused";
    std::filesystem::remove_all(config);
    std::filesystem::create_directories(config);
    const std::string refused = tavTestTmp() + "/refused-program.tav";
    {
        std::ofstream out(refused, std::ios::binary);
        out << "not a program file at all\n";
    }
    const pid_t pid = startTavoret(config, refused);
    ASSERT_GE(pid, 0);
    ASSERT_TRUE(catchesSigterm(pid)) << "SIGTERM is not caught while the start-up runs";
    kill(pid, SIGTERM);
    EXPECT_EQ(waitEnd(pid, 6000), 0);
    EXPECT_TRUE(std::filesystem::exists(config + "/Tavoret/Tavoret.ini"));
}

#endif
