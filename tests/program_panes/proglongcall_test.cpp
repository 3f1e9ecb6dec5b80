// Stop during one long built-in call, in the program window: the call lets
// the window's events through as it goes, so the Stop question comes while
// it runs, and the answer ends the call as a user break at its line.
#include "runfixture.h"

namespace {

TEST(ProgramLongCall, StopDuringALongBuiltinCallEndsItAsAUserBreak) {
    // A Bessel function of order 10^9: as many steps of its recurrence for
    // each of the three points, one instruction of many seconds.
    RunFixture f;
    f.setMain("PRINTLN \"started\"\ny = BESSJ(1e9, (1 .. 3 LEN 3))\nPRINTLN y");
    // Stop comes while the slice is on the stack, that is from inside the
    // call.
    const RunFixture::StopInside stop = f.runAndStopInsideACall();
    EXPECT_TRUE(stop.stoppedInside);
    EXPECT_EQ(f.p->running + f.p->paused + f.p->requestPending, 0);
    EXPECT_EQ(f.boxes(), (std::vector<std::string>{"Stop Program<1>?   ", "At line 2: User Break   "}));
    EXPECT_EQ(f.lastBox(), "At line 2: User Break   ");
    const auto lines = f.messageLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Main - (line 2): User Break"), lines.end())
        << ::testing::PrintToString(lines);
    EXPECT_EQ(f.draftText(), "started \n");
}

}  // namespace
