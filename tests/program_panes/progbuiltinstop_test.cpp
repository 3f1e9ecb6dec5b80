// Stop in the program window during one long call of each family of
// built-ins whose work grows with its operands (tests/common/longbuiltins.h):
// the call lets the window's events through as it goes, so the Stop
// question comes while it runs, and the answer ends the call as a user
// break at its line, long before the call would have ended.
#include <chrono>
#include <cstdio>

#include "interp/qexmodule.h"
#include "program/qmoduleentry.h"
#include "runfixture.h"
#include "tests/common/longbuiltins.h"

namespace {

// The main module's variable of that name as the run left it; null when
// there is none.
const qVar* mainVariable(RunFixture& f, const char* name) {
    qExModule* m = f.p->mainModule ? f.p->mainModule->exModule() : nullptr;
    qExFunction* main = m ? m->main() : nullptr;
    for (int i = 0; main && i < main->varCount; ++i)
        if (main->vars[i] && main->vars[i]->name && std::string(main->vars[i]->name) == name) return main->vars[i];
    return nullptr;
}

TEST(ProgramBuiltinStop, StopDuringALongCallOfEveryFamilyEndsItAsAUserBreakAtItsLine) {
    for (const TavLongBuiltin& c : tavLongBuiltins()) {
        SCOPED_TRACE(c.family);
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
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - stop.pressed).count();
        ASSERT_TRUE(stop.stoppedInside);
        // Far below what the longer calls take to their end, far above what
        // a stop takes on a loaded machine.
        EXPECT_LT(seconds, 5.0);
        const std::string at = "At line " + std::to_string(lines.size() - 1) + ": User Break   ";
        EXPECT_EQ(f.boxes(), (std::vector<std::string>{"Stop Program<1>?   ", at}));
        const auto messages = f.messageLines();
        const std::string line = "Main - (line " + std::to_string(lines.size() - 1) + "): User Break";
        EXPECT_NE(std::find(messages.begin(), messages.end(), line), messages.end())
            << ::testing::PrintToString(messages);
        EXPECT_EQ(f.draftText(), "started \n");
        // The assignment of the stopped call did not happen: y keeps the
        // value it had before.
        const qVar* y = mainVariable(f, "y");
        ASSERT_NE(y, nullptr);
        ASSERT_NE(y->data, nullptr);
        EXPECT_EQ(y->rank, 0);
        if (y->type == VT_STRING) EXPECT_EQ("\"" + y->data->stringValue() + "\"", c.before);
        else EXPECT_EQ(y->data->realValue(), std::stod(c.before));
        std::printf("[ stopped  ] %-26s %.3f s after Stop (the whole call: about %.0f s)\n", c.family, seconds,
                    c.fullSeconds);
    }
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
    const qVar* x = mainVariable(f, "x");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->data, nullptr);
    EXPECT_EQ(x->type, VT_REAL);
    ASSERT_EQ(x->rank, 1);
    EXPECT_EQ(x->dims[0], 16777216u);
    EXPECT_EQ(x->data->realAt(0), 1.0);
    EXPECT_EQ(x->data->realAt(16777215), 2.0);
}

}  // namespace
