// tavrun at its edges: under an address-space limit from 40 MB up it ends
// with a status its help gives (71 where the system has too little for it to
// start, read or run the program; 0 once there is room), never by a signal;
// paths and the texts of dialogs reach the terminal escaped; an answer
// longer than a prompt takes is cut, and the echo says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/resource.h>

#include "tavrun_helpers.h"
#include "tests/common/tavtest.h"

namespace {

using namespace tavrun_test;

constexpr unsigned long kMB = 1000 * 1000;

Result runUnderAddressLimit(const std::vector<std::string>& args, unsigned long bytes) {
    const std::string dir = scratch("limited");
    const std::string out = dir + "/out.txt", err = dir + "/err.txt";
    const pid_t pid = start(args, "", out, err, [bytes] {
        struct rlimit rl = {static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
        if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(124);
    });
    return finish(pid, out, err);
}

}  // namespace

// From 40 MB up in steps of 2 MB until three runs in a row end normally
// (at most 1 GB): each step ends with 0 and the program's output, or with
// 71 and a message that says memory ran out; never with a signal (the
// Draft's flusher that could not start was an abort, 134), and never with
// the run's memory error that only the window's reserve brought about.
TEST(TavrunEdges, UnderAnAddressLimitItEndsWithItsStatusNeverASignal) {
    if (TAV_TEST_SANITIZED) GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than any step";
    const std::string prog = program("one.tvm", {{0, 0, "ARRAY a = 1, 2, 3"},
                                                 {0, 0, "s = \"x\""},
                                                 {0, 0, "FOR i = 1 TO 12 DO s = s & s"},
                                                 {0, 0, "b[1000] : 1.5"},
                                                 {0, 0, "PRINTLN SUM(a) + SUM(b), STRLEN(s)"}});
    const std::string expected = "1506 4096 \n";
    int statuses[2] = {0, 0};  // how many ended with 71, with 0
    int normalInARow = 0;
    std::string table;
    for (unsigned long limit = 40 * kMB; limit <= 1000 * kMB && normalInARow < 3; limit += 2 * kMB) {
        const Result r = runUnderAddressLimit({prog}, limit);
        table += std::to_string(limit / kMB) + " MB: " + std::to_string(r.status) + "\n";
        if (r.status == 0) {
            ++statuses[1];
            ++normalInARow;
            EXPECT_EQ(r.out, expected) << limit / kMB << " MB";
            EXPECT_EQ(r.err, "") << limit / kMB << " MB";
        } else {
            normalInARow = 0;
            ASSERT_EQ(r.status, 71) << limit / kMB << " MB: " << r.err;
            ++statuses[0];
            EXPECT_TRUE(has(r.err, "tavrun: not enough memory to go on\n") ||
                        has(r.err, "Insufficient memory to complete compilation"))
                << limit / kMB << " MB: " << r.err;
        }
    }
    // Both ends reached: too little to start at first, enough at last.
    EXPECT_GT(statuses[0], 0) << table;
    EXPECT_EQ(normalInARow, 3) << table;
    std::printf("%s", table.c_str());
}

// A control byte in a path, in the text answered to a prompt and in a file
// dialog's path is shown as \xHH wherever tavrun repeats it.
TEST(TavrunEdges, PathsAndDialogTextsAreEscaped) {
    {
        const std::string missing = scratch("programs") + "/no\x1b[31mfile.tvm";
        const Result r = run({missing});
        EXPECT_EQ(r.status, 64);
        EXPECT_TRUE(has(r.err, "no\\x1B[31mfile.tvm")) << r.err;
        EXPECT_FALSE(has(r.err, "\x1b")) << r.err;
    }
    const std::string prog = program("ask.tvm", {{0, 0, "n = \"\""},
                                                 {0, 0, "m = \"\""},
                                                 {0, 0, "INPUT \"Name?\" n"},
                                                 {0, 0, "PRINTLN STRLEN(n)"},
                                                 {0, 0, "INPUT \"Long?\" m"},
                                                 {0, 0, "PRINTLN STRLEN(m)"},
                                                 {0, 0, "MATRIX f ="},
                                                 {1, 20, "\"Text\", \"*.txt\""},
                                                 {1, 21, "\"All\", \"*\""},
                                                 {0, 0, "PRINTLN STRLEN(FOPENDLG(\"Open\", \"a.txt\", f))"}});
    const std::string answers = scratch("programs") + "/ask.answers";
    writeFile(answers, "input a\x1b]0;title\x07z\ninput " + std::string(300, 'w') + "\nopen /tmp/x\x1b" "y.txt\n");
    const Result r = run({"--answers", answers, prog});
    EXPECT_EQ(r.status, 0) << r.err;
    // The program gets the bytes answered (the long answer cut to 256).
    EXPECT_EQ(r.out, "12 \n256 \n12 \n");
    EXPECT_FALSE(has(r.err, "\x1b")) << r.err;
    EXPECT_FALSE(has(r.err, "\x07")) << r.err;
    EXPECT_TRUE(has(r.err, "-> OK \"a\\x1B]0;title\\x07z\"\n")) << r.err;
    EXPECT_TRUE(has(r.err, "-> OK \"" + std::string(256, 'w') + "\" (cut to 256 characters)\n")) << r.err;
    EXPECT_TRUE(has(r.err, "-> \"/tmp/x\\x1By.txt\"")) << r.err;
}
