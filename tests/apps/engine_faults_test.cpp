// Faults of the engine found by running programs through tavrun, each with
// the program that showed it: the end of a run after an error inside
// nested calls, built-ins over empty and mismatched operands, and the
// memory budget that ends a program asking for more than it may have.
#include "tavrun_helpers.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/tavtest.h"

namespace {

using namespace tavrun_test;

// The run ends with the error and nothing after it: no report of a
// sanitizer or of the C library about the heap.
void expectCleanEnd(const Result& r, const std::string& message, const std::string& what) {
    EXPECT_EQ(r.status, 2) << what << ": " << r.err;
    EXPECT_TRUE(has(r.err, message)) << what << ": " << r.err;
    EXPECT_FALSE(has(r.err, "Sanitizer")) << what << ": " << r.err;
    EXPECT_FALSE(has(r.err, "corruption")) << what << ": " << r.err;
}

// An error in a function called from an expression of another call leaves
// items on the callers' stacks; the run must give them back before its
// code goes. (Before, about one run in three crashed in the Release build
// and every one was a use after free under the sanitizers.)
TEST(TavrunTeardown, AnErrorInsideNestedCallsEndsTheRunCleanly) {
    const std::string fact = program("fact.tvm", {{0, 0, "FUNCTION fact(n)"},
                                                   {1, 20, "IF n <= 1 THEN RETURN 1"},
                                                   {1, 21, "RETURN n * fact(n - Y)"},
                                                   {0, 0, "FOR k = 1 TO 6 DO PRINTLN k, \"! = \", fact(k)"}});
    const std::string chain = program("chain.tvm", {{0, 0, "FUNCTION g(a, b) = a * b + undefinedHere"},
                                                    {0, 0, "FUNCTION h(x) = g(x, x + 1) + g(x, 2)"},
                                                    {0, 0, "PRINTLN 1 + h(3) * 2"}});
    for (int i = 0; i < 4; ++i) {
        expectCleanEnd(run({fact}), "Main - Execution Error (line 3): Undefined variable (Y)", "fact");
        expectCleanEnd(run({chain}), "Main - Execution Error (line 1): Undefined variable (undefinedHere)",
                       "chain");
    }
}

// Built-ins over operands of shapes their rules refuse or that hold
// nothing: an error of the language, or a result, never a read out of
// bounds.
TEST(TavrunShapes, EmptyAndMismatchedOperandsOfBuiltIns) {
    struct Case {
        const char* name;
        std::vector<Line> lines;
        int status;
        const char* err;  // a part of the messages
        const char* out;  // the whole output
    };
    const std::vector<Case> cases = {
        {"odd",
         {{0, 0, "ARRAY b = 1, 2, 3"}, {0, 0, "v = LOC(b > 5)"}, {0, 0, "PRINTLN LENGTH(v)"},
          {0, 0, "w = ODD(v)"}, {0, 0, "PRINTLN \"after\""}},
         2, "Main - Execution Error (line 4): Dimension error", "0 \n"},
        {"even",
         {{0, 0, "ARRAY b = 1, 2, 3"}, {0, 0, "v = LOC(b > 5)"}, {0, 0, "w = EVEN(v)"}},
         2, "Main - Execution Error (line 3): Dimension error", ""},
        {"defint lengths",
         {{0, 0, "ARRAY lo = 0, 0, 0"}, {0, 0, "ARRAY hi = 1, 2"}, {0, 0, "PRINTLN DEFINT($ * $, lo, hi)"}},
         2, "Main - Execution Error (line 3): Length mismatch (hi)", ""},
        {"defint empty",
         {{0, 0, "ARRAY lo = 0, 0, 0"}, {0, 0, "hi = LOC(lo > 1)"}, {0, 0, "PRINTLN DEFINT($ * $, lo, hi)"}},
         2, "Main - Execution Error (line 3): Length mismatch (hi)", ""},
        {"defint equal",
         {{0, 0, "ARRAY lo = 0, 1"}, {0, 0, "ARRAY hi = 1, 2"}, {0, 0, "PRINTLN DEFINT(2 * $, lo, hi)"}},
         0, "", "1 3 \n"},
        {"strlen statement",
         {{0, 0, "MATRIX sm ="}, {1, 20, "\"ab\", \"cd\""}, {1, 21, "\"ef\", \"gh\""},
          {0, 0, "ARRAY v = 1, 2, 3"}, {0, 0, "STRLEN(sm, v)"}},
         2, "Main - Execution Error (line 5): Dimension error (v)", ""},
    };
    for (const Case& c : cases) {
        Result r = run({program("shape.tvm", c.lines)});
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        if (*c.err) EXPECT_TRUE(has(r.err, c.err)) << c.name << ": " << r.err;
        EXPECT_FALSE(has(r.err, "Sanitizer")) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.name;
    }
}

// A program that asks for more memory than its budget ends with the
// allocation error at its line; the budget is given on the command line.
TEST(TavrunMemoryBudget, AllocationsPastTheBudgetAreTheAllocationError) {
    struct Case {
        const char* name;
        std::vector<Line> lines;
        const char* err;
    };
    const std::vector<Case> cases = {
        {"one huge array",
         {{0, 0, "PRINTLN \"start\""}, {0, 0, "matrix a[100000, 100000] : 1"}, {0, 0, "PRINTLN a[1, 1]"}},
         "Main - Execution Error (line 2): Memory allocation failed"},
        {"a result too large",
         {{0, 0, "PRINTLN \"start\""}, {0, 0, "n = 20000"}, {0, 0, "b = IDENT(n)"}},
         "Main - Execution Error (line 3): Memory allocation failed"},
        {"a long string",
         {{0, 0, "PRINTLN \"start\""}, {0, 0, "s = \"ab\""}, {0, 0, "STRLEN(s, 1e9)"}},
         "Main - Execution Error (line 3): Memory allocation failed"},
        // The text of strings counts as the elements of arrays do: a
        // string doubled, the texts of a string array, a string array's
        // elements doubled, a list doubled.
        {"a string doubled",
         {{0, 0, "PRINTLN \"start\""}, {0, 0, "s = \"abcdefgh\""}, {0, 0, "FOR i = 1 TO 40"},
          {1, 20, "s = s & s"}, {1, 21, "n = STRLEN(s)"}},
         "Main - Execution Error (line 4): Memory allocation failed"},
        {"the texts of a string array",
         {{0, 0, "PRINTLN \"start\""}, {0, 0, std::string("s[1000000] : \"") + std::string(400, 'x') + "\""}},
         "Main - Execution Error (line 2): Memory allocation failed"},
        {"a string array doubled",
         {{0, 0, "PRINTLN \"start\""}, {0, 0, "ARRAY s = \"ab\", \"cd\", \"ef\""}, {0, 0, "FOR i = 1 TO 40"},
          {1, 20, "s = s & s"}, {1, 21, "n = STRLEN(s[1])"}},
         "Main - Execution Error (line 4): Memory allocation failed"},
        {"a list doubled",
         {{0, 0, "PRINTLN \"start\""}, {0, 0, "ARRAY v = 1, 2"}, {0, 0, "FOR i = 1 TO 40"},
          {1, 20, "ARRAY v = v, v"}, {1, 21, "n = LENGTH(v)"}},
         "Main - Execution Error (line 4): Memory allocation failed"},
        {"a temporary in a call",
         {{0, 0, "FUNCTION f(a) = STRLEN(a & a & a & a)"}, {0, 0, "PRINTLN \"start\""}, {0, 0, "s = \"abcdefgh\""},
          {0, 0, "FOR i = 1 TO 40"}, {1, 20, "s = s & s"}, {1, 21, "n = f(s)"}},
         "Main - Execution Error (line 1): Memory allocation failed"},
    };
    for (const Case& c : cases) {
        const std::string prog = program("big.tvm", c.lines);
        const std::string dir = scratch("budget");
        const std::string out = dir + "/out.txt", err = dir + "/err.txt";
        Result r = finishWithin(start({"--memory-limit", "64M", prog}, "", out, err), 120, out, err);
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
        EXPECT_TRUE(has(r.err, c.err)) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "start \n") << c.name;
    }
}

// A READ writes into a copy of its variable, which takes the variable's
// place once the read is whole; a copy whose strings the words read make
// longer than memory has room for is as a copy refused: the READ starts
// again where it began and reads into the variable itself. A million
// strings of two letters (32 MB of elements) read a million words of 30
// letters: the copy and its words take some 110 MB, the words in place
// some 80 MB, and the limit lies between.
TEST(TavrunMemoryBudget, AReadWhoseCopyHasNoRoomForItsWordsReadsInPlace) {
    const std::string dir = scratch("readwords");
    const std::string words = dir + "/words.txt";
    {
        std::FILE* f = std::fopen(words.c_str(), "w");
        ASSERT_NE(f, nullptr);
        for (int i = 0; i < 1000000; ++i) std::fprintf(f, "w%029d \n", i);
        std::fclose(f);
    }
    const std::string prog = program("words.tvm", {{0, 0, "FILE f = \"" + words + "\""},
                                                   {0, 0, "s[1000000] : \"ab\""},
                                                   {0, 0, "PRINTLN \"start\""},
                                                   {0, 0, "READ f s"},
                                                   {0, 0, "PRINTLN s[1000000]"}});
    const std::string out = dir + "/out.txt", err = dir + "/err.txt";
    Result r = finishWithin(start({"--memory-limit", "96M", prog}, "", out, err), 120, out, err);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "start \nw00000000000000000000000999999 \n");
    std::remove(words.c_str());
}

// A runaway recursion whose frames each hold an array ends long before
// the memory does: the frames' arrays count in the recursion budget, and
// the call past it is refused with the memory error.
TEST(TavrunMemoryBudget, ARecursionWhoseFramesHoldArraysEnds) {
    const std::string prog = program("deep.tvm", {{0, 0, "FUNCTION f(x)"},
                                                  {1, 20, "ARRAY big = 1..20000 BY 1"},
                                                  {1, 21, "RETURN big[1] + f(x + 1)"},
                                                  {0, 0, "PRINTLN f(1)"}});
    const std::string dir = scratch("deep");
    const std::string out = dir + "/out.txt", err = dir + "/err.txt";
    Result r = finishWithin(start({"--memory-limit=1G", prog}, "", out, err), 120, out, err);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(has(r.err, "Main - Execution Error (line 3): Memory allocation failed")) << r.err;
}

// The two programs of a budget that did not hold end with the memory error
// at their line, and (without the sanitizers, whose allocator keeps freed
// blocks and shadows every byte) the run's peak resident set stays under
// the budget given, with room for the program itself: an 80 GB matrix asked
// at once, and a recursion handing down a new 8 MB matrix at every level.
TEST(TavrunMemoryBudget, ProgramsPastTheBudgetEndUnderIt) {
    struct Case {
        const char* name;
        std::vector<Line> lines;
        const char* err;
    };
    const std::vector<Case> cases = {
        {"string",
         {{0, 0, "s = \"abcdefgh\""}, {0, 0, "FOR i = 1 TO 40"}, {1, 20, "s = s & s"},
          {1, 21, "PRINTLN STRLEN(s)"}},
         "Main - Execution Error (line 3): Memory allocation failed"},
        {"matrix",
         {{0, 0, "PRINTLN \"start\""}, {0, 0, "MATRIX a[100000, 100000] : 1"}, {0, 0, "PRINTLN a[1, 1]"}},
         "Main - Execution Error (line 2): Memory allocation failed"},
        {"recursion",
         {{0, 0, "FUNCTION f(x, a)"},
          {1, 20, "IF x > 1000000 THEN"},
          {2, 19, "RETURN x"},
          {1, 21, "RETURN f(x + 1, a + 1) * 2"},
          {0, 0, "MATRIX a[1000, 1000] : 1"},
          {0, 0, "PRINTLN f(1, a)"}},
         "Main - Execution Error (line 4): Memory allocation failed"},
    };
    constexpr long kBudgetMiB = 64;
    constexpr long kProgramMiB = 32;  // the executable, its libraries, the heap's last pages
    for (const Case& c : cases) {
        const std::string prog = program(std::string(c.name) + ".tvm", c.lines);
        const std::string dir = scratch("underbudget");
        const std::string out = dir + "/out.txt", err = dir + "/err.txt";
        const pid_t pid = start({"--memory-limit", std::to_string(kBudgetMiB) + "M", prog}, "", out, err);
        int status = 0;
        struct rusage usage {};
        pid_t done = 0;
        for (int i = 0; i < 120 * 50 && done == 0; ++i) {
            done = wait4(pid, &status, WNOHANG, &usage);
            if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (done == 0) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
        }
        Result r;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.err = tavFileBytes(err);
        expectCleanEnd(r, c.err, c.name);
#if !TAV_TEST_SANITIZED
        EXPECT_LT(usage.ru_maxrss, (kBudgetMiB + kProgramMiB) * 1024) << c.name;  // KiB
#endif
    }
}

// An integral that does not reach the asked accuracy in sixteen halvings
// keeps the integrator's last estimate beside the warning "Not converging",
// as the other element loops do with codes 1 to 4; an array goes on to its
// next elements. (Before, DEFINT gave 0 for every such element, INTEG 0
// from the first one on.)
TEST(TavrunCalculus, AnIntegralShortOfItsAccuracyKeepsItsEstimate) {
    struct Case {
        const char* name;
        std::vector<Line> lines;
        int status;
        const char* err;
        const char* out;
    };
    const std::vector<Case> cases = {
        {"defint scalar",
         {{0, 0, "OUTPREC 6"}, {0, 0, "PRINTLN DEFINT(SQRT($), 0, 1, 1e-15)"}, {0, 0, "PRINTLN \"not reached\""}},
         2, "Main - Execution Error (line 2): Not converging", "0.666667 \n"},
        {"defint scalar hidden",
         {{0, 0, "OUTPREC 6"}, {0, 0, "HIDEERROR"}, {0, 0, "r = DEFINT(SQRT($), 0, 1, 1e-15)"},
          {0, 0, "PRINTLN r, ERRVAL"}, {0, 0, "RESETERROR"}},
         0, "", "0.666667 3 \n"},
        {"defint in place",
         {{0, 0, "OUTPREC 6"}, {0, 0, "HIDEERROR"}, {0, 0, "PRINTLN DEFINT(SQRT($), 0, 0.5 + 0.5, 1e-15), ERRVAL"},
          {0, 0, "RESETERROR"}},
         0, "", "0.666667 3 \n"},
        {"defint vector",
         {{0, 0, "OUTPREC 6"}, {0, 0, "HIDEERROR"}, {0, 0, "ARRAY lo = 0, 1, 0"}, {0, 0, "ARRAY hi = 1, 4, 4"},
          {0, 0, "PRINTLN DEFINT(SQRT($), lo, hi, 1e-15), ERRVAL"}, {0, 0, "RESETERROR"}},
         0, "", "0.666667 4.66667 5.33333 3 \n"},
        {"defint matrix",
         {{0, 0, "OUTPREC 6"}, {0, 0, "HIDEERROR"}, {0, 0, "MATRIX lo ="}, {1, 20, "0, 0"}, {1, 21, "0, 1"},
          {0, 0, "MATRIX hi ="}, {1, 20, "1, 4"}, {1, 21, "1, 4"},
          {0, 0, "PRINTLN DEFINT(SQRT($), lo, hi, 1e-15), ERRVAL"}, {0, 0, "RESETERROR"}},
         0, "", "0.666667 5.33333 \n0.666667 4.66667 \n3 \n"},
        {"integ",
         {{0, 0, "OUTPREC 6"}, {0, 0, "HIDEERROR"}, {0, 0, "ARRAY xs = 0, 1, 4"},
          {0, 0, "PRINTLN INTEG(SQRT($), xs, 1e-15), ERRVAL"}, {0, 0, "RESETERROR"}},
         0, "", "0 0.666667 5.33333 3 \n"},
    };
    for (const Case& c : cases) {
        Result r = run({program("integral.tvm", c.lines)});
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        if (*c.err) {
            EXPECT_TRUE(has(r.err, c.err)) << c.name << ": " << r.err;
        }
        EXPECT_EQ(r.out, c.out) << c.name;
    }
}

#if !TAV_TEST_SANITIZED
// Without a limit given, the default is worked out when the run starts:
// under an address-space limit (ulimit -v, here 1 to 4 GiB) a program that
// doubles a string array ends at its line with the memory error, not with
// the C library's abort or the kernel's kill, whatever it had printed.
// (The sanitizers reserve terabytes of address space: no limit fits them.)
TEST(TavrunMemoryBudget, TheDefaultLimitHoldsUnderAnAddressSpaceLimit) {
    const std::string prog = program("grow.tvm", {{0, 0, "x = \"0123456789\""},
                                                  {0, 0, "FOR k = 1 TO 5 DO x = x & x & x & x"},
                                                  {0, 0, "x = STRSUB(x, 0, 400)"},
                                                  {0, 0, "n = 1000"},
                                                  {0, 0, "FOR i = 1 TO 30"},
                                                  {1, 20, "big[n] : x"},
                                                  {1, 18, "n = n * 2"},
                                                  {1, 21, "PRINTLN n"}});
    for (int gib = 1; gib <= 4; ++gib) {
        const std::string dir = scratch("ulimit");
        const std::string out = dir + "/out.txt", err = dir + "/err.txt";
        const rlim_t bytes = static_cast<rlim_t>(gib) << 30;
        const pid_t pid = start({prog}, "", out, err, [bytes] {
            struct rlimit limit = {bytes, bytes};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(124);
        });
        Result r = finishWithin(pid, 300, out, err);
        expectCleanEnd(r, "Main - Execution Error (line 6): Memory allocation failed", std::to_string(gib) + " GiB");
        // The run got most of the space: the larger the limit, the further.
        EXPECT_TRUE(has(r.out, "1.024e+06")) << gib << " GiB: " << r.out;
    }
}
#endif

TEST(TavrunMemoryBudget, TheOptionTakesASizeAndIsInTheHelp) {
    const std::string prog = program("p.tvm", {{0, 0, "PRINTLN 1"}});
    for (const char* bad : {"0", "-5", "12Q", "", "99999999999999999999"}) {
        Result r = run({"--memory-limit", bad, prog});
        EXPECT_EQ(r.status, 64) << bad << ": " << r.err;
        EXPECT_TRUE(has(r.err, "--memory-limit")) << bad << ": " << r.err;
    }
    Result ok = run({"--memory-limit=512", prog});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, "1 \n");
    // The limit is what the run may take, whatever reading and compiling
    // the program took before: one too small for the program's values ends
    // the run at the statement, with the run-time error's status. (Before,
    // the module's first line failed to load, with the status of a file
    // that cannot be read.)
    const std::string array = program("a.tvm", {{0, 0, "ARRAY a = 1..1000 BY 1"}, {0, 0, "PRINTLN SUM(a)"}});
    Result tiny = run({"--memory-limit", "1k", array});
    EXPECT_EQ(tiny.status, 2) << tiny.err;
    EXPECT_TRUE(has(tiny.err, "Main - Execution Error (line 1): Memory allocation failed")) << tiny.err;
    Result roomy = run({"--memory-limit", "1M", array});
    EXPECT_EQ(roomy.status, 0) << roomy.err;
    Result help = run({"--help"});
    EXPECT_TRUE(has(help.out, "--memory-limit SIZE")) << help.out;
    EXPECT_TRUE(has(help.out, "(exit status 2)")) << help.out;
}

}  // namespace
