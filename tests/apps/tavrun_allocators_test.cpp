// tavrun under the allocators a user may preload (LD_PRELOAD): tcmalloc,
// jemalloc and the C library's memusage serve malloc, and the counting operator new carries its blocks'
// sizes instead of asking them (tcmalloc's size query starts tcmalloc up,
// which called operator new again without end: every program crashed at
// start-up). The examples print what they print under the C library's
// malloc, and a run past --memory-limit ends with the memory error at its
// line. The allocators come from the distribution's packages
// (scripts/install-deps.sh); a machine without one skips its cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tavrun_helpers.h"
#include "tests/common/tavtest.h"

namespace {

using namespace tavrun_test;

struct Allocator {
    const char* name;
    const char* file;  // the shared library's name in the system's library folders
};

// memusage: the C library's own counting preload, whose blocks lie behind a
// header of its own (reading the C library's size word for them gave a size
// past any budget: every array failed with "Memory allocation failed").
const Allocator kAllocators[] = {
    {"tcmalloc", "libtcmalloc_minimal.so.4"}, {"jemalloc", "libjemalloc.so.2"}, {"memusage", "libmemusage.so"}};

// The library's path in the system's folders, or empty when it is not there.
std::string libraryPath(const Allocator& a) {
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib64", "/usr/lib"}) {
        const std::string path = std::string(dir) + "/" + a.file;
        if (fs::exists(path)) return path;
    }
    return {};
}

Result runPreloaded(const std::string& library, const std::vector<std::string>& args, const std::string& cwd) {
    const std::string dir = scratch("preloaded");
    const std::string out = dir + "/out.txt", err = dir + "/err.txt";
    const pid_t pid = start(args, cwd, out, err, [library] { setenv("LD_PRELOAD", library.c_str(), 1); });
    return finishWithin(pid, 120, out, err);
}

class TavrunAllocators : public ::testing::TestWithParam<Allocator> {
protected:
    void SetUp() override {
        // A sanitizer's runtime must be the first library loaded, and
        // brings its own malloc.
        if (TAV_TEST_SANITIZED) GTEST_SKIP() << "the sanitizer build serves malloc itself";
        library_ = libraryPath(GetParam());
        if (library_.empty())
            GTEST_SKIP() << GetParam().file << " is not installed (scripts/install-deps.sh installs it)";
    }
    std::string library_;
};

}  // namespace

TEST_P(TavrunAllocators, TheExamplesPrintWhatTheyPrintUnderTheCLibrary) {
    // The help too: it was the first thing that crashed.
    Result help = runPreloaded(library_, {"--help"}, "");
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_TRUE(has(help.out, "--memory-limit")) << help.out;
    for (const ExampleRun& c : exampleRuns()) {
        const std::string cwd = kExamples + (*c.cwd ? std::string("/") + c.cwd : std::string());
        Result r = runPreloaded(library_, c.args, cwd);
        EXPECT_EQ(r.status, 0) << c.expected << ": " << r.err;
        EXPECT_EQ(r.out, tavFileBytes(kExamples + "/expected/" + c.expected + ".out")) << c.expected;
    }
}

// Values of qAlloc's and strings of operator new, each block sized by the
// table in use: a list assignment, a filled shape and a string's text.
TEST_P(TavrunAllocators, ArraysAndStringsAreMade) {
    const std::string prog = program("values.tvm", {{0, 0, "ARRAY a = 1, 2, 3"},
                                                    {0, 0, "b[300000] : 2"},
                                                    {0, 0, "s = \"ab\" & \"cd\""},
                                                    {0, 0, "PRINTLN SUM(a), SUM(b), s"}});
    Result r = runPreloaded(library_, {prog}, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(has(r.err, "Memory allocation failed")) << r.err;
    EXPECT_EQ(r.out, "6 6e+05 abcd \n");
}

TEST_P(TavrunAllocators, AProgramPastTheMemoryLimitFailsAtItsLine) {
    struct Case {
        const char* name;
        std::vector<Line> lines;
        const char* err;
    };
    // Doubled until 64 MiB do not hold it: a string's text (through
    // operator new) and an array's elements (through qAlloc).
    const std::vector<Case> cases = {
        {"string",
         {{0, 0, "s = \"a\""}, {0, 0, "FOR i = 1 TO 40"}, {1, 20, "s = s & s"}, {1, 21, "PRINTLN STRLEN(s)"}},
         "Main - Execution Error (line 3): Memory allocation failed"},
        {"array",
         {{0, 0, "n = 1000"}, {0, 0, "FOR i = 1 TO 40"}, {1, 20, "a[n] : 1.5"}, {1, 18, "n = n * 2"},
          {1, 21, "PRINTLN n"}},
         "Main - Execution Error (line 3): Memory allocation failed"},
    };
    auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
    for (const Case& c : cases) {
        const std::string prog = program(std::string(c.name) + ".tvm", c.lines);
        Result r = runPreloaded(library_, {"--memory-limit", "64M", prog}, "");
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
        EXPECT_TRUE(has(r.err, c.err)) << c.name << ": " << r.err;
        // As far as under the C library's malloc, or one doubling further:
        // there a block of huge pages counts the whole pages it spans, here
        // a block counts what was asked and its header.
        Result plain = run({"--memory-limit", "64M", prog});
        EXPECT_EQ(plain.status, 2) << c.name << ": " << plain.err;
        EXPECT_GE(lines(plain.out), 10) << c.name << ": " << plain.out;
        EXPECT_EQ(r.out.compare(0, plain.out.size(), plain.out), 0) << c.name << ": " << r.out;
        EXPECT_LE(lines(r.out), lines(plain.out) + 1) << c.name << ": " << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Preloaded, TavrunAllocators, ::testing::ValuesIn(kAllocators),
                         [](const auto& info) { return std::string(info.param.name); });
