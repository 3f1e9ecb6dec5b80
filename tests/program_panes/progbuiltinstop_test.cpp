// Stop in the program window during one long call of each family of
// built-ins whose work grows with its operands (tests/common/longbuiltins.h):
// the call lets the window's events through as it goes, so the Stop
// question comes while it runs, and the answer ends the call as a user
// break at its line, long before the call would have ended.
#include <chrono>
#include <cstring>
#include <cstdio>

#include "interp/qexmodule.h"
#include "program/qmoduleentry.h"
#include "runfixture.h"
#include "tests/common/longbuiltins.h"
#include "tests/common/tavtest.h"

namespace {

// The main module's variable of that name as the run left it; null when
// there is none.

// The processor time a stop may take, the window's own work meanwhile
// included (a few hundredths of a second as a rule; the sanitizer build is
// several times slower).
constexpr double kStopCpuBound = TAV_TEST_SANITIZED ? 4.0 : 1.5;

// Runs the program of a long call, presses Stop inside it and checks the
// break at the call's line, y's value from before, and that the run came
// to rest within `bound` seconds of the process's processor time after the
// answer (the clock's time a loaded machine stretches); those seconds.
double stopInsideAndCheck(const TavLongBuiltin& c, double bound) {
    RunFixture f;
    const auto lines = tavLongBuiltinProgram(c);
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    f.setMain(text);
    // Stop comes once "started" is out and the slice is on the stack,
    // that is from inside the call (the operands' lines come before
    // "started").
    const RunFixture::StopInside stop = f.runAndStopInsideACall();
    EXPECT_TRUE(stop.ended);
    const double seconds = RunFixture::processCpuSeconds() - stop.pressedCpu;
    EXPECT_TRUE(stop.stoppedInside);
    if (!stop.stoppedInside) return seconds;
    EXPECT_LT(seconds, bound);
    const std::string at = "At line " + std::to_string(lines.size() - 1) + ": User Break   ";
    // A statement whose result nothing reads (b = x > 50) is noted by the
    // compiler first, and the run goes on when the note is taken.
    std::vector<std::string> boxes = f.boxes();
    if (!boxes.empty() && boxes.front() == "Compilation Notices. Ignore?   ") boxes.erase(boxes.begin());
    EXPECT_EQ(boxes, (std::vector<std::string>{"Stop Program<1>?   ", at}));
    const auto messages = f.messageLines();
    const std::string line = "Main - (line " + std::to_string(lines.size() - 1) + "): User Break";
    EXPECT_NE(std::find(messages.begin(), messages.end(), line), messages.end()) << ::testing::PrintToString(messages);
    EXPECT_EQ(f.draftText(), "started \n");
    // The assignment of the stopped call did not happen: y keeps the
    // value it had before.
    const qVar* y = f.mainVariable("y");
    EXPECT_NE(y, nullptr);
    if (!y || !y->data) {
        ADD_FAILURE() << "y has no value";
        return seconds;
    }
    EXPECT_EQ(y->rank, 0);
    if (y->type == VT_STRING) EXPECT_EQ("\"" + y->data->stringValue() + "\"", c.before);
    else EXPECT_EQ(y->data->realValue(), std::stod(c.before));
    return seconds;
}

TEST(ProgramBuiltinStop, StopDuringALongCallOfEveryFamilyEndsItAsAUserBreakAtItsLine) {
    for (const TavLongBuiltin& c : tavLongBuiltins()) {
        SCOPED_TRACE(c.family);
        // Far below what the longer calls take to their end.
        const double seconds = stopInsideAndCheck(c, kStopCpuBound);
        std::printf("[ stopped  ] %-26s %.3f s of processor time after Stop (the whole call: about %.0f s)\n",
                    c.family, seconds, c.fullSeconds);
    }
}

// Every other loop that grows with its operands lets the window's events
// through and takes the Stop as it goes: one long statement of each. Half
// of the table a test suite, so that the halves run side by side.
void stopInEachPacedStatement(std::size_t from, std::size_t to) {
    const auto& calls = tavPacedBuiltins();
    for (std::size_t i = from; i < to && i < calls.size(); ++i) {
        const TavLongBuiltin& c = calls[i];
        SCOPED_TRACE(c.family);
        // A stop is seen within a fifth of a second; the bound leaves room
        // for the sanitizer build and the window's own work meanwhile.
        const double seconds = stopInsideAndCheck(c, kStopCpuBound);
        std::printf("[ stopped  ] %-26s %.3f s of processor time after Stop (the whole statement: about %.1f s)\n",
                    c.family, seconds, c.fullSeconds);
    }
}

TEST(ProgramGrowingLoopStopFirstHalf, StopInEachEndsItAsAUserBreakAtItsLine) {
    stopInEachPacedStatement(0, tavPacedBuiltins().size() / 2);
}

TEST(ProgramGrowingLoopStopSecondHalf, StopInEachEndsItAsAUserBreakAtItsLine) {
    stopInEachPacedStatement(tavPacedBuiltins().size() / 2, tavPacedBuiltins().size());
}

// A scatter by index writes into its variable's own elements: stopped part
// way, the statement either finishes whole before the break is taken (a
// Stop waits while so little work writes into the variable) or leaves the
// variable as it was; never some elements written and others not.
TEST(ProgramBuiltinStop, AStoppedScatterLeavesItsVariableWhole) {
    RunFixture f;
    const std::string n = tavCount(30000000);
    f.setMain("w = 1 .. 2 LEN " + n + "\nv = w * 1\nk = " + n + " .. 1 LEN " + n + "\nx = w * 2 + 5\n" +
              "PRINTLN \"started\"\nw[k] = x\nPRINTLN \"done \", w[1]\n");
    const RunFixture::StopInside stop = f.runAndStopInsideACall();
    EXPECT_TRUE(stop.ended);
    ASSERT_TRUE(stop.stoppedInside);
    EXPECT_EQ(f.lastBox(), "At line 6: User Break   ");
    EXPECT_EQ(f.draftText(), "started \n");
    const qVar* w = f.mainVariable("w");
    const qVar* v = f.mainVariable("v");
    const qVar* x = f.mainVariable("x");
    ASSERT_TRUE(w && v && x && w->data && v->data && x->data);
    ASSERT_EQ(w->rank, 1);
    const std::size_t count = std::stoul(n);
    ASSERT_EQ(w->dims[0], count);
    const double* now = w->data->realData();
    const double* before = v->data->realData();  // v is a copy made before
    const double* written = x->data->realData();
    ASSERT_TRUE(now && before && written);
    // As it was, or as the whole statement makes it: w[k[i]] = x[i], with
    // k counting down.
    if (std::memcmp(now, before, count * sizeof(double)) == 0) return;
    std::size_t mixed = 0;
    for (std::size_t j = 0; j < count; ++j)
        if (std::memcmp(&now[j], &written[count - 1 - j], sizeof(double)) != 0) ++mixed;
    EXPECT_EQ(mixed, 0u) << "w is neither as it was nor the statement's whole result";
}

}  // namespace

namespace {

// FFT as a statement transforms its variable: stopped half way, the
// variable is still the real vector it was, not a half-transformed
// complex one.
TEST(ProgramBuiltinStop, AStoppedFftStatementLeavesItsVariableAsItWas) {
    RunFixture f;
    f.setMain("x = 1 .. 2 LEN 16777216\nPRINTLN \"started\"\nFFT(x)\nPRINTLN \"done \", x[1]\n");
    const RunFixture::StopInside stop = f.runAndStopInsideACall();
    EXPECT_TRUE(stop.ended);
    ASSERT_TRUE(stop.stoppedInside);
    EXPECT_EQ(f.lastBox(), "At line 3: User Break   ");
    EXPECT_EQ(f.draftText(), "started \n");
    const qVar* x = f.mainVariable("x");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->data, nullptr);
    EXPECT_EQ(x->type, VT_REAL);
    ASSERT_EQ(x->rank, 1);
    EXPECT_EQ(x->dims[0], 16777216u);
    EXPECT_EQ(x->data->realAt(0), 1.0);
    EXPECT_EQ(x->data->realAt(16777215), 2.0);
}

}  // namespace
