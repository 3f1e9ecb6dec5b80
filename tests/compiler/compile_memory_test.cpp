// A compile that runs out of memory says so: whichever allocation of the
// compile fails once the parser is made (the compiler's tables and
// containers, the executable module built from them), the module has the error
// "Insufficient memory to complete compilation" at a line of the text, no
// code is kept, and nothing leaks (the sanitizer build checks at exit).
// (Before, a failure outside the parser's tables made the compile answer
// -1 with no message at all, and a container's std::bad_alloc left it.)
#include <gtest/gtest.h>

#include <string>

#include "compile_test_util.h"
#include "foundation/qmemory.h"

namespace {

const char* const kText =
    "common g\nconst n = 3\nfunction f(a, b)\n  %g = a + b\n  return a * b\n"
    "for i = 1 to n\n  x[i] = f(i, 2.5)\n  if x[i] > 2 then break\n"
    "s = \"abc\" & \"def\"\nARRAY t = 1, 2, 3\ncase i\n  1: print \"one\"\n  else print i\n"
    "y = root($^2 - 2, 1)\nprintln y, s, t\n";
// The text's lines, and the one after its last line feed: where a compile
// stands once it has read the whole text (building the executable module).
constexpr int kLines = 15;
constexpr int kEnd = kLines + 1;

struct Outcome {
    int result = 0;
    bool failureMet = false;
    int memoryMessages = 0;  // lines with the memory error
    int otherErrors = 0;
    int line = 0;  // the memory error's shown line
    bool code = false;
};

// One compile of the text; `fail` >= 0 makes that allocation fail. In a
// run scope the C++ library's blocks meet the plan too (their failure
// throws), as they do in a callback's compile of a run or under the budget.
Outcome compileOnce(long fail, bool inRun) {
    qStringCharSource source(blockText(kText));
    qMessageLog log;
    qProc proc(nullptr);
    Outcome o;
    {
        qMemFailureScope plan(fail < 0 ? 0 : fail, fail < 0 ? 0 : 1);
        if (inRun) {
            qMemRunScope run;
            o.result = proc.compile(&source, &log, nullptr, nullptr);
        } else {
            o.result = proc.compile(&source, &log, nullptr, nullptr);
        }
        o.failureMet = fail >= 0 && !qMemFailurePending();
    }
    for (const auto& e : log.entries()) {
        if (e.kind != qMessageKind::Error) continue;
        if (e.code == CM_OUT_OF_MEMORY) {
            ++o.memoryMessages;
            o.line = e.shownLine;
            EXPECT_EQ(e.text, "Main - Error (line " + std::to_string(e.shownLine) + "): " + cmTextOutOfMemory);
        } else {
            ++o.otherErrors;
        }
    }
    o.code = proc.exModule != nullptr;
    EXPECT_EQ(o.code, !proc.hasErrors && o.result >= 0);
    return o;
}

}  // namespace

TEST(CompileMemory, EveryFailingAllocationOfACompileIsReportedAtALine) {
    for (const bool inRun : {false, true}) {
        const Outcome clean = compileOnce(-1, inRun);
        ASSERT_EQ(clean.result, 0) << inRun;
        ASSERT_TRUE(clean.code);
        int reported = 0;
        long k = 0;
        for (;; ++k) {
            const Outcome o = compileOnce(k, inRun);
            if (!o.failureMet) {
                // Past the compile's last allocation: it compiles cleanly.
                EXPECT_EQ(o.result, 0) << k;
                break;
            }
            // The first allocation is the parser's: without it the compile
            // reached no line, and the caller reports -1 (the program
            // window's fatal box, tavrun's memory message).
            if (k == 0) {
                EXPECT_EQ(o.result, -1) << inRun;
                EXPECT_FALSE(o.code);
                continue;
            }
            // Never -1 after it: the failure is the memory error at a line
            // of the text, and no code is kept; or a cache did without the
            // block and the compile ended cleanly.
            EXPECT_GE(o.result, 0) << inRun << " allocation " << k;
            if (o.memoryMessages > 0) {
                ++reported;
                EXPECT_EQ(o.memoryMessages, 1) << inRun << " allocation " << k;
                EXPECT_EQ(o.otherErrors, 0) << inRun << " allocation " << k;
                EXPECT_GE(o.line, 1) << inRun << " allocation " << k;
                EXPECT_LE(o.line, kEnd) << inRun << " allocation " << k;
                EXPECT_FALSE(o.code) << inRun << " allocation " << k;
            } else {
                EXPECT_EQ(o.result, 0) << inRun << " allocation " << k;
                EXPECT_TRUE(o.code) << inRun << " allocation " << k;
            }
        }
        EXPECT_GT(k, 50) << inRun;
        // Nearly every allocation is one the compile cannot do without.
        EXPECT_GT(reported, k / 2) << inRun;
    }
}

// The memory error stands at the line the compile had reached: a failure
// late in the compile is reported further down than the first.
TEST(CompileMemory, TheMemoryErrorStandsAtTheLineReached) {
    int first = 0, last = 0;
    for (long k = 0;; ++k) {
        const Outcome o = compileOnce(k, false);
        if (!o.failureMet) break;
        if (o.memoryMessages == 0) continue;
        if (first == 0) first = o.line;
        last = o.line;
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, kEnd);
}
