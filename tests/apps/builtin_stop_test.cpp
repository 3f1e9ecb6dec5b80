// SIGINT while tavrun runs one long call of each family of built-ins whose
// work grows with its operands (tests/common/longbuiltins.h), one long
// statement of each other loop that grows with its operands, and while it
// reads a long data file: the call asks for the break as it goes, so the
// run ends with "User Break" at the call's line, soon after the signal,
// and nothing after the call runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
    // The processor time from the signal to the run's end, its message
    // written: the statement's way out, without the process's (giving back
    // gigabytes of pages takes the system a tenth of a second of its own).
    double cpuSecondsToBreak;
};

// Reads the notes tavrun writes to its TAVRUN_STARTED_FD (the line of each
// statement as it starts, "12", and as it first asks for an interrupt,
// "12a") until the one of `line` comes (its first ask when `asked`); false,
// with a failure, when the run ends or a minute passes first.
bool waitForStartOf(int fd, std::size_t line, bool asked, const std::string& name) {
    const std::string want = "\n" + std::to_string(line) + (asked ? "a\n" : "\n");
    std::string seen = "\n";
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTavDeadlineMs);
    while (seen.find(want) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p = {fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            ADD_FAILURE() << name << ": line " << line << " never started (started:" << seen << ")";
            return false;
        }
        char buf[256];
        const ssize_t got = read(fd, buf, sizeof buf);
        if (got <= 0) {
            ADD_FAILURE() << name << ": the run ended before line " << line << " started (started:" << seen << ")";
            return false;
        }
        seen.append(buf, static_cast<std::size_t>(got));
    }
    return true;
}

// Reads tavrun's notes until the run's end ("end"); false when the process
// ends first or a minute passes.
bool waitForRunEnd(int fd) {
    std::string seen = "\n";
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTavDeadlineMs);
    while (seen.find("\nend\n") == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p = {fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buf[256];
        const ssize_t got = read(fd, buf, sizeof buf);
        if (got <= 0) return false;
        seen.append(buf, static_cast<std::size_t>(got));
    }
    return true;
}

// Runs the program and sends SIGINT as soon as the statement at `line` has
// started: whatever the load, the signal comes inside the statement, and
// all the statement does before it sees the break counts. With `asked`, once
// the statement first asks instead.
Interrupted interruptAt(const std::string& name, const std::vector<std::string>& lines, std::size_t line,
                        bool asked = false, const std::vector<std::string>& options = {}) {
    std::vector<Line> text;
    for (const std::string& l : lines) text.push_back({0, 0, l});
    const std::string prog = program(name + ".tvm", text);
    const std::string dir = scratch("builtin-stop-" + name);
    const std::string out = dir + "/out.txt", err = dir + "/err.txt";
    int started[2];
    EXPECT_EQ(pipe2(started, O_CLOEXEC), 0);
    std::vector<std::string> args = {"--threads", "2"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(prog);
    const pid_t pid = start(args, dir, out, err, [&] {
        dup2(started[1], 9);
        setenv("TAVRUN_STARTED_FD", "9", 1);
    });
    close(started[1]);
    Interrupted r;
    long cpuAtSignal = -1;
    if (waitForStartOf(started[0], line, asked, name)) cpuAtSignal = tavProcessCpuMs(pid);
    kill(pid, SIGINT);
    const auto sent = std::chrono::steady_clock::now();
    const bool ended = cpuAtSignal >= 0 && waitForRunEnd(started[0]);
    // (A process already gone has no figure here: its whole way out then
    // stands for the way to the break.)
    const long cpuAtBreak = ended ? tavProcessCpuMs(pid) : -1;
    // Far below what any of the statements takes to its end; far above what
    // a stop takes on a loaded machine.
    r.result = finishWithin(pid, 30, out, err);
    close(started[0]);
    r.secondsToEnd = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    r.cpuSecondsToEnd = cpuAtSignal >= 0 && r.result.cpuMs >= 0 ? (r.result.cpuMs - cpuAtSignal) / 1000.0 : -1;
    r.cpuSecondsToBreak = !ended ? -1 : cpuAtBreak >= 0 ? (cpuAtBreak - cpuAtSignal) / 1000.0 : r.cpuSecondsToEnd;
    return r;
}

void expectBreakAt(const Interrupted& r, const std::string& name, std::size_t line) {
    EXPECT_EQ(r.result.status, 3) << name << ": " << r.result.err;
    EXPECT_EQ(r.result.out, "started \n") << name;
    const std::string at = "Main - (line " + std::to_string(line) + "): User Break\n";
    EXPECT_TRUE(has(r.result.err, at)) << name << ": " << r.result.err;
    // Nothing after the statement ran and the break is at its line: the
    // statement saw it before its end. How soon is counted in the processor
    // time of the process (its threads' together, its way out included);
    // the sanitizers' exit checks over a heap of a gigabyte and millions of
    // strings take seconds of their own (6.6 s seen for the string function's
    // 8e6 strings on a busy machine).
    EXPECT_GE(r.cpuSecondsToBreak, 0) << name;
    EXPECT_LT(r.cpuSecondsToBreak, TAV_TEST_SANITIZED ? 12.0 : 0.2) << name;
    EXPECT_LT(r.cpuSecondsToEnd, TAV_TEST_SANITIZED ? 12.0 : 1.0) << name;
}

// SIGINT in one long statement of each row of a table, at its line: the
// run ends with exit 3 and "User Break" there, and nothing after it runs.
void sigintInEach(const std::vector<TavLongBuiltin>& table, std::size_t from, std::size_t to, const char* prefix) {
    for (std::size_t i = from; i < to && i < table.size(); ++i) {
        const TavLongBuiltin& c = table[i];
        std::string name = std::string(prefix) + c.family;
        for (char& ch : name)
            if (ch == ' ') ch = '-';
        const auto lines = tavLongBuiltinProgram(c);
        // The statement is the last line but one.
        const Interrupted r = interruptAt(name, lines, lines.size() - 1);
        expectBreakAt(r, c.family, lines.size() - 1);
        std::printf("[ stopped  ] %-26s %.3f s after SIGINT, %.3f s of processor time to the break, %.3f s to the "
                    "end (the whole statement: about %.1f s)\n",
                    c.family, r.secondsToEnd, r.cpuSecondsToBreak, r.cpuSecondsToEnd, c.fullSeconds);
    }
}

}  // namespace

TEST(TavrunBuiltinStop, SigintInALongCallOfEveryFamilyIsAUserBreakAtItsLine) {
    sigintInEach(tavLongBuiltins(), 0, tavLongBuiltins().size(), "");
}

// Every loop that grows with its operands asks for the break by work done
// (tests/common/longbuiltins.h). Half of the table a test suite, so that
// the two halves run side by side.
TEST(TavrunGrowingLoopStopFirstHalf, SigintInEachIsAUserBreakAtItsLine) {
    sigintInEach(tavPacedBuiltins(), 0, tavPacedBuiltins().size() / 2, "paced-");
}

TEST(TavrunGrowingLoopStopSecondHalf, SigintInEachIsAUserBreakAtItsLine) {
    sigintInEach(tavPacedBuiltins(), tavPacedBuiltins().size() / 2, tavPacedBuiltins().size(), "paced-");
}

// Large copies and fills into new memory, and huge exponents.
TEST(TavrunLargeWorkStop, SigintInEachIsAUserBreakAtItsLine) {
    sigintInEach(tavLargeWorkStatements(), 0, tavLargeWorkStatements().size(), "large-");
}

// Statements that write an existing variable, or copy one whole.
TEST(TavrunLargeWritingStop, SigintInEachIsAUserBreakAtItsLine) {
    sigintInEach(tavLargeWritingStatements(), 0, tavLargeWritingStatements().size(), "writing-");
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
    const Interrupted r = interruptAt("read", lines, 4);
    expectBreakAt(r, "read", 4);
    std::printf("[ stopped  ] %-26s %.3f s after SIGINT, %.3f s of processor time to the break, %.3f s to the end\n",
                "data file read", r.secondsToEnd, r.cpuSecondsToBreak, r.cpuSecondsToEnd);
    std::remove(file.c_str());
}

// So does a long read of numbers from the Input text (a text of 64 MiB at
// most, which a read runs through in about a quarter of a second), step by
// step of its cursor: into a vector, and a table into a matrix.
TEST(TavrunBuiltinStop, SigintInALongReadOfTheInputTextIsAUserBreakAtItsLine) {
    const std::string file = scratch("builtin-stop-input") + "/input.txt";
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        for (int i = 0; i < 6000000; ++i) std::fprintf(f, "%d.%d%c", i, i % 97, i % 100 == 99 ? '\n' : ' ');
        std::fclose(f);
    }
    const struct {
        const char* name;
        std::vector<std::string> lines;
    } reads[] = {
        {"Input text read", {"y = (1 .. 1 LEN 6000000) * 0", "PRINTLN \"started\"", "READ INPUT y", "PRINTLN \"done\""}},
        {"Input text table", {"m[60000, 100] : 0", "PRINTLN \"started\"", "READTAB INPUT m", "PRINTLN \"done\""}},
    };
    for (const auto& read : reads) {
        const std::size_t line = read.lines.size() - 1;
        std::string name = read.name;
        for (char& c : name)
            if (c == ' ') c = '-';
        const Interrupted r = interruptAt(name, read.lines, line, false, {"--input", file});
        expectBreakAt(r, read.name, line);
        std::printf("[ stopped  ] %-26s %.3f s after SIGINT, %.3f s of processor time to the break, %.3f s to the "
                    "end\n",
                    read.name, r.secondsToEnd, r.cpuSecondsToBreak, r.cpuSecondsToEnd);
    }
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
