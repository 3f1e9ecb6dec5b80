// Programs whose values outgrow the memory they may have: a string, a string
// array, a list and a temporary inside a function call, each doubled until it
// passes a small budget or meets an allocation that fails. Every run ends
// with "Memory allocation failed" at the line of the statement that asked
// (or runs to its end, where the failure met a cache the run can do
// without), the process goes on, nothing leaks (the sanitizer build checks
// at exit), and the same program then runs to its end with room enough.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "compile_test_util.h"
#include "foundation/qmemory.h"
#include "tests/common/membudget.h"
#include "tests/common/programrun_check.h"
#include "tests/common/tavtest.h"
#include "values/qruntimeerror.h"

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

struct Growth {
    const char* name;
    const char* source;
    int line;           // where a run short of memory stops
    const char* draft;  // the output of a run with room enough
};

const Growth kGrowths[] = {
    {"string", "s = \"abcdefgh\"\nFOR i = 1 TO 20\n  s = s & s\n  n = STRLEN(s)\nPRINTLN n", 3, "8.389e+06 \n"},
    {"string through a copy", "s = \"abcdefgh\"\nFOR i = 1 TO 20\n  t = s & s\n  s = t\nPRINTLN STRLEN(s)", 3,
     "8.389e+06 \n"},
    {"string array", "ARRAY s = \"ab\", \"cd\", \"ef\", \"gh\"\nFOR i = 1 TO 20\n  s = s & s\n  n = STRLEN(s[4])\nPRINTLN n",
     3, "2.097e+06 \n"},
    {"list", "ARRAY v = 1, 2\nFOR i = 1 TO 19\n  ARRAY v = v, v\n  n = LENGTH(v)\nPRINTLN n", 3, "1.049e+06 \n"},
    {"temporary in a call",
     "FUNCTION f(a) = STRLEN(a & a & a & a)\ns = \"abcdefgh\"\nFOR i = 1 TO 18\n  s = s & s\n  n = f(s)\nPRINTLN n",
     1, "8.389e+06 \n"},
};

// One run of the compiled program to its end; `failure` >= 0 makes that
// allocation of the run fail (every later one succeeds), `budget` > 0
// allows that many bytes more than are held at the start.
tavRunEnd runOnce(tavCompiledProgram& c, long failure, std::uint64_t budget, const char* file = __builtin_FILE(),
                  int line = __builtin_LINE()) {
    // The kept blocks go back whether or not there is a budget, so that
    // every run starts from the same allocator state.
    const std::uint64_t limit = tavRoomFor(budget);
    qMemBudgetScope room(budget ? limit : 0);
    tavRunOptions options;
    options.failAt = failure;
    options.folder = tavTestTmp();
    return tavRunToEnd(c, options, file, line);
}

}  // namespace

TEST(MemoryRun, AValuePastTheBudgetEndsWithError35AtItsLine) {
    for (const Growth& g : kGrowths) {
        SCOPED_TRACE(g.name);
        tavCompiledProgram c(blockText(g.source));
        ASSERT_TRUE(c.ok()) << c.messages();
        const tavRunEnd shortOf = runOnce(c, -1, 4 * kMiB);
        EXPECT_EQ(shortOf.error, RTE_OUT_OF_MEMORY);
        EXPECT_EQ(shortOf.line, g.line);
        // The same program again, with room: the failed run left nothing
        // in its way.
        const tavRunEnd roomy = runOnce(c, -1, 256 * kMiB);
        EXPECT_EQ(roomy.error, 0);
        EXPECT_EQ(roomy.draft, g.draft);
    }
}

// Each allocation of the run fails in turn, a block of the C++ library
// (a string's growth throws std::bad_alloc) as well as one of qAlloc.
TEST(MemoryRun, EachAllocationOfTheRunFailingEndsWithError35) {
    for (const Growth& g : kGrowths) {
        SCOPED_TRACE(g.name);
        tavCompiledProgram c(blockText(g.source));
        ASSERT_TRUE(c.ok()) << c.messages();
        int failed = 0;
        for (long k = 0;; ++k) {
            SCOPED_TRACE(k);
            const tavRunEnd r = runOnce(c, k, 0);
            if (!r.failureMet) break;  // past the run's last allocation
            if (r.error == 0) {
                // A cache the run could do without.
                EXPECT_EQ(r.draft, g.draft);
            } else {
                ASSERT_EQ(r.error, RTE_OUT_OF_MEMORY);
                ++failed;
            }
        }
        EXPECT_GT(failed, 10);
        const tavRunEnd again = runOnce(c, -1, 0);
        EXPECT_EQ(again.error, 0);
        EXPECT_EQ(again.draft, g.draft);
    }
}
