// Programs compiled here and run by the interpreter, with the text they
// write into the Draft.
#include <gtest/gtest.h>

#include <string>

#include "compile_test_util.h"
#include "output/qplaindraft.h"
#include "interp/qexecutor.h"
#include "interp/qexmodule.h"
#include "interp/qlinker.h"
#include "tests/common/tavtest.h"

namespace {

// One row of the run tests. The Draft text has to match to the last space, and it is compared for
// runs that end with an error too.
struct ProgramCase {
    const char* source;
    const char* draft;
    int error;  // the run-time error the run ends with, 0 for none
};

// Each printed value is followed by one space, so the expected texts end with one. In the second
// row, 2^3^2 groups from the left, (2^3)^2 = 64, and -2^2 negates the power, giving -4. The last
// row adds to k before it is set, so the run ends with error 26 and an empty Draft.
const ProgramCase runCases[] = {
    {"x = 1 + 2 * 3\nprint x", "7 ", 0},
    {"print -2^2, 2^3^2", "-4 64 ", 0},
    {"s = 0\nfor i = 1 to 10 by 2\n  s += i\nprint s", "25 ", 0},
    {"s = 0\nfor i = 3 downto 1 do s = s * 10 + i\nprint s", "321 ", 0},
    {"function f(a, b) = a * b + 1\nprint f(3, 4)", "13 ", 0},
    {"x = 5\nif x > 3 then print \"big\" else print \"small\"", "big ", 0},
    {"i = 0\nwhile i < 3 do i += 1\nprint i", "3 ", 0},
    {"i = 0\nuntil i >= 5 do i += 2\nprint i", "6 ", 0},
    {"case 2\n  1: print \"one\"\n  2, 3: print \"two or three\"\n  else print \"other\"", "two or three ", 0},
    {"x = -1\ncase\n  x > 0: print \"positive\"\n  else: print \"not positive\"", "not positive ", 0},
    {"n = 0\nloop\n  n += 1\n  if n >= 4 then break\nprint n", "4 ", 0},
    {"n = 0\nk = 0\nwhile n < 6\n  n += 1\n  if n > 3 then next\n  k += n\nprint k", "6 ", 0},
    {"function fact(n)\n  if n <= 1 then\n    return 1\n  return n * fact(n - 1)\nprint fact(5)", "120 ", 0},
    {"common g\ng = 2\nfunction h(a)\n  %g = %g + a\n  return %g\nprint h(3), g", "5 5 ", 0},
    {"k = 0\nrepeat\n  k += 1\nuntil k > 2\nprint k", "3 ", 0},
    {"x = 1\ngoto skip\nx = 2\nskip: print x", "1 ", 0},
    {"const n = 4\nconst m = -2.5\nprint n * m", "-10 ", 0},
    {"repeat\n  k += 1\nuntil k > 2\nprint k", "", 26},
};

// Compiles, links and runs a program to its end; the run's error code in
// `error` (0 when it ended normally).
std::string runProgram(const std::string& text, int& error, std::string& problem)
{
    error = 0;
    qProc proc(nullptr);
    qMessageLog log;
    qStringCharSource source(blockText(text));
    if (proc.compile(&source, &log, nullptr, nullptr) < 0 || !proc.exModule) {
        // The log entries go into the problem text, so a failed compilation shows its messages in
        // the test output.
        problem = "no module";
        for (const auto& e : log.entries())
            problem += "\n" + e.text;
        return std::string();
    }
    qPlainDraft draft;
    qExecutor ex(&draft, nullptr, nullptr);
    if (!qLinker::linkModule(*proc.exModule, nullptr, true))
        problem = "link failed";
    qLinker::resetRunState(*proc.exModule, true);
    ex.startRun(proc.exModule, tavTestTmp());
    // The bound keeps a program that never ends from looping here forever.
    for (int slice = 0; slice < 100000; ++slice) {
        int state = 0;
        int result = ex.execute(0, &state);
        // A negative result is the negated error code: -26 is returned to the test as 26.
        if (result < 0) {
            error = -result;
            break;
        }
        // A normal end needs both result 0 and state 3; after anything else that is not negative,
        // the program gets another slice.
        if (result == 0 && state == 3)
            break;
    }
    return draft.text();
}

class ProgramRun : public ::testing::TestWithParam<ProgramCase> {};

}  // namespace

TEST_P(ProgramRun, WritesItsDraftText)
{
    const ProgramCase& c = GetParam();
    int error = 0;
    std::string problem;
    std::string text = runProgram(c.source, error, problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(error, c.error) << c.source;
    EXPECT_EQ(text, c.draft) << c.source;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramRun, ::testing::ValuesIn(runCases));
