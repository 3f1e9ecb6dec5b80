// tavrun's Draft on a block-buffered standard output (a file here): what the
// program printed is handed to the system while one long library call runs,
// so that it survives the process being killed inside that call; the lines
// of a run that ends normally all arrive, in order.
#include <gtest/gtest.h>

#include <string>

#include "tests/apps/tavrun_helpers.h"

namespace {

using namespace tavrun_test;

TEST(TavrunDraftFlush, OutputBeforeALongNativeCallSurvivesAKillInsideIt)
{
    const std::string dir = scratch("stall");
    const std::string lib = kLibs + "/libtavstall.so";
    const std::string path = program("stall.tvm", {{0, 0, "DLL \"" + lib + "\""},
                                                   {0, 0, "DFUNC VOID stall_then_vanish(INT ms)"},
                                                   {0, 0, "PRINTLN \"started\""},
                                                   {0, 0, "PRINTLN \"still going\""},
                                                   {0, 0, "stall_then_vanish(3000)"},
                                                   {0, 0, "PRINTLN \"never\""}});
    const std::string out = dir + "/out.txt", err = dir + "/err.txt";
    const Result r = finishWithin(start({path}, dir, out, err), 120, out, err);
    EXPECT_EQ(r.status, 128 + SIGKILL) << r.err;
    EXPECT_EQ(r.out, "started \nstill going \n") << r.err;
}

TEST(TavrunDraftFlush, EveryLineOfANormalRunArrivesInOrder)
{
    const std::string dir = scratch("lines");
    const std::string path = program("lines.tvm", {{0, 0, "for i = 1 to 9999 do println i"}, {0, 0, "REFRESH"},
                                                   {0, 0, "PRINT \"end\""}});
    const std::string out = dir + "/out.txt", err = dir + "/err.txt";
    const Result r = finishWithin(start({path}, dir, out, err), 120, out, err);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string want;
    for (int i = 1; i <= 9999; ++i) want += std::to_string(i) + " \n";
    want += "end \n";
    // (Compared whole: a diff of ten thousand lines would cost minutes.)
    EXPECT_TRUE(r.out == want) << r.out.size() << " bytes, want " << want.size() << "; ends "
                               << r.out.substr(r.out.size() > 40 ? r.out.size() - 40 : 0);
}

}  // namespace
