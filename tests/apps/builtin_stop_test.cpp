// SIGINT while tavrun runs one long call of each family of built-ins whose
// work grows with its operands (tests/common/longbuiltins.h), one long
// statement of each other loop that grows with its operands, and while it
// reads a long data file: the call asks for the break as it goes, so the
// run ends with "User Break" at the call's line, soon after the signal,
// and nothing after the call runs.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tavrun_helpers.h"
#include "tests/common/childproc.h"
#include "tests/common/longbuiltins.h"

namespace {

using namespace tavrun_test;

struct Interrupted {
    Result result;
    double secondsToEnd;  // from the signal to the end of the process, by the clock
    // The processor time the process used from the signal to its end: the
    // work it did before it saw the break, and its way out. Unlike the
    // clock, it does not grow when a loaded machine leaves the process
    // waiting for a core.
    double cpuSecondsToEnd;
};

// Runs the program, waits for "started" and then for 300 ms of the
// process's own processor time in the long call, and sends SIGINT. The
// operands are made before "started", and PAUSE ends the slice there, so
// that the wait counts the call's time only.
Interrupted interruptInCall(const std::string& name, std::vector<std::string> lines) {
    lines.insert(lines.end() - 2, "PAUSE");
    std::vector<Line> text;
    for (const std::string& l : lines) text.push_back({0, 0, l});
    const std::string prog = program(name + ".tvm", text);
    const std::string dir = scratch("builtin-stop-" + name);
    const std::string out = dir + "/out.txt", err = dir + "/err.txt";
    pid_t pid = start({"--threads", "2", prog}, dir, out, err);
    EXPECT_TRUE(tavPollFor([&] { return !tavFileBytes(out).empty(); })) << name << ": never started";
    EXPECT_TRUE(tavWaitForCpu(pid, 300)) << name;
    const long cpuAtSignal = tavProcessCpuMs(pid);
    kill(pid, SIGINT);
    const auto sent = std::chrono::steady_clock::now();
    Interrupted r;
    // Far below what any of the calls takes to its end; far above what a
    // stop takes on a loaded machine.
    r.result = finishWithin(pid, 30, out, err);
    r.secondsToEnd = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    r.cpuSecondsToEnd = cpuAtSignal >= 0 && r.result.cpuMs >= 0 ? (r.result.cpuMs - cpuAtSignal) / 1000.0 : -1;
    return r;
}

void expectBreakAt(const Interrupted& r, const std::string& name, std::size_t line) {
    EXPECT_EQ(r.result.status, 3) << name << ": " << r.result.err;
    EXPECT_EQ(r.result.out, "started \n") << name;
    const std::string at = "Main - (line " + std::to_string(line) + "): User Break\n";
    EXPECT_TRUE(has(r.result.err, at)) << name << ": " << r.result.err;
    // Nothing after the call ran and the break is at the call's line: the
    // call saw it before its end. How soon is counted in the processor time
    // of the process (its threads' together, its way out included): a few
    // hundredths of a second as a rule; the sanitizers' exit checks over a
    // heap of a gigabyte and millions of strings take seconds of their own.
    EXPECT_GE(r.cpuSecondsToEnd, 0) << name;
    EXPECT_LT(r.cpuSecondsToEnd, TAV_TEST_SANITIZED ? 6.0 : 1.5) << name;
}

}  // namespace

TEST(TavrunBuiltinStop, SigintInALongCallOfEveryFamilyIsAUserBreakAtItsLine) {
    for (const TavLongBuiltin& c : tavLongBuiltins()) {
        std::string name = c.family;
        for (char& ch : name)
            if (ch == ' ') ch = '-';
        const auto lines = tavLongBuiltinProgram(c);
        const Interrupted r = interruptInCall(name, lines);
        // PAUSE came in before the call: the call is the last line but one.
        expectBreakAt(r, c.family, lines.size());
        std::printf("[ stopped  ] %-26s %.3f s after SIGINT, %.3f s of processor time (the whole call: about %.0f s)\n",
                    c.family, r.secondsToEnd, r.cpuSecondsToEnd, c.fullSeconds);
    }
}

// Every loop that grows with its operands asks for the break by work done:
// one long statement of each (tests/common/longbuiltins.h) ends soon after
// SIGINT, at its line, with exit 3. Half of the table a test suite, so
// that the two halves run side by side.
void sigintInEachPacedStatement(std::size_t from, std::size_t to) {
    const auto& calls = tavPacedBuiltins();
    for (std::size_t i = from; i < to && i < calls.size(); ++i) {
        const TavLongBuiltin& c = calls[i];
        std::string name = std::string("paced-") + c.family;
        for (char& ch : name)
            if (ch == ' ') ch = '-';
        const auto lines = tavLongBuiltinProgram(c);
        const Interrupted r = interruptInCall(name, lines);
        expectBreakAt(r, c.family, lines.size());
        std::printf("[ stopped  ] %-26s %.3f s after SIGINT, %.3f s of processor time (the whole statement: about %.1f s)\n",
                    c.family, r.secondsToEnd, r.cpuSecondsToEnd, c.fullSeconds);
    }
}

TEST(TavrunGrowingLoopStopFirstHalf, SigintInEachIsAUserBreakAtItsLine) {
    sigintInEachPacedStatement(0, tavPacedBuiltins().size() / 2);
}

TEST(TavrunGrowingLoopStopSecondHalf, SigintInEachIsAUserBreakAtItsLine) {
    sigintInEachPacedStatement(tavPacedBuiltins().size() / 2, tavPacedBuiltins().size());
}

// A long read of numbers from a data file asks for the break byte by byte.
TEST(TavrunBuiltinStop, SigintInALongReadOfADataFileIsAUserBreakAtItsLine) {
    const std::string file = scratch("builtin-stop-read") + "/numbers.txt";
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        for (int i = 0; i < 12000000; ++i) std::fprintf(f, "%d.%d\n", i, i % 97);
        std::fclose(f);
    }
    const std::vector<std::string> lines = {"FILE data = \"" + file + "\"", "y = (1 .. 1 LEN 12000000) * 0",
                                            "PRINTLN \"started\"", "READ data y", "PRINTLN \"done\""};
    const Interrupted r = interruptInCall("read", lines);
    expectBreakAt(r, "read", lines.size());
    std::printf("[ stopped  ] %-26s %.3f s after SIGINT, %.3f s of processor time\n", "data file read", r.secondsToEnd,
                r.cpuSecondsToEnd);
    std::remove(file.c_str());
}

// SIGINT while the last statements of a program run (a library call that
// lets nothing in, the interrupt raised at its start): the run ends with
// "User Break" at the call's line, exit 3, and nothing after the call runs,
// whether the call is the program's last statement, is followed by others
// in the same slice, runs in a loop or under HIDEERROR.
TEST(TavrunBuiltinStop, SigintDuringTheLastStatementsIsAUserBreakAtTheirLine) {
    const std::string lib = kLibs + "/libtavstall.so";
    struct Case {
        const char* what;
        std::vector<std::string> after;  // lines after the call
        std::vector<std::string> before = {};  // lines before "started"
        std::string call = "interrupt_then_stall(300)";
    };
    const Case cases[] = {
        {"the call is the last statement", {}},
        {"done follows", {"PRINTLN \"done\""}},
        {"quick statements follow", {"x = 1", "y = x + 1", "PRINTLN \"done \", y"}},
        {"in a loop", {"PRINTLN \"done\""}, {}, "FOR k = 1 TO 3 DO interrupt_then_stall(100)"},
        {"errors hidden", {"PRINTLN \"done\""}, {"HIDEERROR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Line> text = {{0, 0, "DLL \"" + lib + "\""}, {0, 0, "DFUNC VOID interrupt_then_stall(INT ms)"}};
        for (const std::string& l : c.before) text.push_back({0, 0, l});
        text.push_back({0, 0, "PRINTLN \"started\""});
        text.push_back({0, 0, c.call});
        const std::size_t callLine = text.size();
        for (const std::string& l : c.after) text.push_back({0, 0, l});
        const std::string dir = scratch("last-statement");
        const std::string out = dir + "/out.txt", err = dir + "/err.txt";
        const Result r = finishWithin(start({program("last.tvm", text)}, dir, out, err), 60, out, err);
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_EQ(r.out, "started \n");
        EXPECT_EQ(r.err, "Main - (line " + std::to_string(callLine) + "): User Break\n");
    }
}
