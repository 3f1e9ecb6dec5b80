// The same room for every run: under an address-space limit (ulimit -v) the
// default limit of a run is worked out at its start from what the process
// maps, so a program that grows until memory runs out, run three times in
// one process as the window runs it at each F9, fails each time at the same
// line and after printing the same. (Before, the blocks the first run left
// kept for reuse, up to a gigabyte, counted as mapped by the window, and a
// second run got far less room than the first.)
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/common/programrun.h"
#include "tests/common/tavtest.h"
#include "foundation/qmemory.h"
#include "values/qruntimeerror.h"

namespace {

std::uint64_t mappedBytes() {
    unsigned long long pages = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%llu", &pages) != 1) pages = 0;
    std::fclose(f);
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// The last line a run printed (its figure of n when memory ran out).
std::string lastLine(const std::string& output) {
    std::string text = output;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    const std::size_t at = text.find_last_of('\n');
    return at == std::string::npos ? text : text.substr(at + 1);
}

struct GrowCase {
    const char* name;
    std::string text;
    int line;  // the line that runs out of memory
};

// (Block marks as the compiler reads them: the first line of a block after
// \x14, the last before \x15.)

// Runs `c` three times under the default limit with `room` bytes of address
// space beyond the window's reserve; exits 0 when every run failed with the
// memory error at c.line after printing the same, else 1 with what was seen.
[[noreturn]] void threeRuns(const GrowCase& c, std::uint64_t room) {
    tavCompiledProgram program(c.text);
    if (!program.ok()) {
        std::fprintf(stderr, "%s: does not compile: %s\n", c.name, program.messages().c_str());
        std::exit(1);
    }
    const std::uint64_t limit = mappedBytes() + kMemWindowReserve + room;
    const struct rlimit rl = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (setrlimit(RLIMIT_AS, &rl) != 0) std::exit(1);
    qMemSetRunLimit(0);
    bool same = true;
    tavRunEnd first;
    for (int run = 1; run <= 3; ++run) {
        const tavRunEnd end = tavRunProgram(program);
        std::fprintf(stderr, "%s run %d: error %d at line %d after %s\n", c.name, run, end.error, end.line,
                     lastLine(end.draft).c_str());
        if (run == 1) first = end;
        same = same && end.error == RTE_OUT_OF_MEMORY && end.line == c.line &&
               lastLine(end.draft) == lastLine(first.draft) && end.ended && !end.draft.empty();
    }
    std::exit(same ? 0 : 1);
}

}  // namespace

TEST(RerunRoomDeathTest, AGrowingProgramFailsAtTheSameLineInEveryRun) {
    if (TAV_TEST_SANITIZED) GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<GrowCase> cases = {
        // The string array of the window's memory session: 400 characters a
        // text, twice as many texts each time.
        {"StringArray",
         "x = \"0123456789\"\nFOR k = 1 TO 5 DO x = x & x & x & x\nx = STRSUB(x, 0, 400)\nn = 1000\n"
         "FOR i = 1 TO 80\n\x14" "big[n] : x\nn = FLOOR(n * 1.25)\nPRINTLN n\x15\n",
         6},
        // A real array twice as long each time: its freed blocks are kept
        // for reuse, a gigabyte at most.
        {"RealArray", "n = 1000\nFOR i = 1 TO 90\n\x14" "a[n] : 1.5\nn = FLOOR(n * 1.25)\nPRINTLN n\x15\n", 3},
    };
    for (const GrowCase& c : cases) {
        EXPECT_EXIT(threeRuns(c, std::uint64_t{640} << 20), ::testing::ExitedWithCode(0), "") << c.name;
    }
}
