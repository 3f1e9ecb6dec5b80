// Waiting on a child process by what it has done, not by the clock: a
// condition polled (its output file holding text), and the processor time
// of its own it has had. A loaded machine gives a child less of the clock,
// not less of its own time: a child that has run on for 300 ms of processor
// time has got as far as on a quiet machine. And its end, within a limit of
// its own: a child that hangs fails the test that started it, at the line
// that waits, instead of holding the test until CTest's limit ends it with
// no word of where.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/common/deadline.h"

namespace tavtest {

// tavPollFor's work; what is the condition's text, as the call wrote it.
template <class Done>
bool pollFor(const char* what, const char* file, int line, Done done, int limitMs = kTavDeadlineMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            ADD_FAILURE_AT(file, line) << "tavPollFor: the condition did not hold in " << limitMs << " ms: " << what;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace tavtest

// tavPollFor(done) or tavPollFor(done, limitMs): polls done() every few
// milliseconds until it holds; false, and a failure of the test at the
// line of the call naming the condition, when it still does not after
// limitMs milliseconds.
#define tavPollFor(...) ::tavtest::pollFor(#__VA_ARGS__, __FILE__, __LINE__, __VA_ARGS__)

// The processor time (user and system, of all its threads) the process has
// used so far, in milliseconds; -1 once it has ended or cannot be read.
inline long tavProcessCpuMs(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    // The name, in parentheses, may hold blanks: the fields count from
    // after its closing one (the state is the third field, the user and
    // system times the fourteenth and fifteenth).
    const std::size_t name = stat.rfind(')');
    if (name == std::string::npos) return -1;
    std::istringstream fields(stat.substr(name + 1));
    std::string state, skip;
    fields >> state;
    if (state == "Z" || state == "X") return -1;
    for (int field = 4; field < 14; ++field) fields >> skip;
    long user = 0, system = 0;
    if (!(fields >> user >> system)) return -1;
    return (user + system) * 1000 / sysconf(_SC_CLK_TCK);
}

// Waits until the process has run on for ms milliseconds of its own
// processor time from now, or has ended; false, and a failure of the test
// at the caller's line, when neither came after limitMs milliseconds of
// the clock.
inline bool tavWaitForCpu(pid_t pid, int ms, int limitMs = kTavDeadlineMs, const char* file = __builtin_FILE(),
                          int line = __builtin_LINE()) {
    const long from = tavProcessCpuMs(pid);
    const std::string what = "the process " + std::to_string(pid) + " ran on for " + std::to_string(ms) +
                             " ms of its own processor time, or ended";
    return tavtest::pollFor(
        what.c_str(), file, line,
        [&] {
            const long now = tavProcessCpuMs(pid);
            return from < 0 || now < 0 || now - from >= ms;
        },
        limitMs);
}

// How long a test waits for a child process to end: the longest runs the
// tests start (a memory limit filled under the sanitizers) take well under
// a minute on a quiet machine, and five leave room for one loaded several
// times over; a child still there after them has hung. Below CTest's limit
// for a test (ten minutes), so that the test, not CTest, reports it, at
// the line that waits.
constexpr int kTavChildDeadlineMs = 300000;

// Waits for the child process `pid` to end and reaps it: its end as a shell
// reports it, the exit status or 128 + the signal that ended it. When it
// has not ended after limitMs milliseconds it is killed and reaped, and the
// test fails at the caller's line naming it; -1 then, and when it cannot be
// waited for (not a child of this process), with a failure too. cpuMs, when
// given, receives the processor time the child used in all (its threads',
// user and system), or -1 when it was not reaped at its own end.
inline int tavWaitChildUsage(pid_t pid, int limitMs, long* cpuMs, const char* file = __builtin_FILE(),
                             int line = __builtin_LINE()) {
    if (cpuMs) *cpuMs = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    // The first looks come quickly (most children end at once), later ones
    // less often.
    int pauseMs = 1;
    for (;;) {
        int status = 0;
        struct rusage usage = {};
        const pid_t got = wait4(pid, &status, WNOHANG, &usage);
        if (got == pid) {
            if (cpuMs)
                *cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000L +
                         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000L;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (got < 0 && errno != EINTR) {
            ADD_FAILURE_AT(file, line) << "tavWaitChild: the process " << pid << " cannot be waited for (errno "
                                       << errno << ")";
            return -1;
        }
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            ADD_FAILURE_AT(file, line) << "tavWaitChild: the process " << pid << " did not end in " << limitMs
                                       << " ms (killed)";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        pauseMs = pauseMs < 20 ? pauseMs * 2 : 20;
    }
}

// tavWaitChildUsage without the processor time.
inline int tavWaitChild(pid_t pid, int limitMs = kTavChildDeadlineMs, const char* file = __builtin_FILE(),
                        int line = __builtin_LINE()) {
    return tavWaitChildUsage(pid, limitMs, nullptr, file, line);
}
