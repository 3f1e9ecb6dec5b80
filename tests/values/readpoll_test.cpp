// Long reads and the end of a data file: a read that meets endless input
// asks the installed poll every qReadPollBytes bytes and stops when told,
// and a data file whose last buffered bytes cannot reach the disk says so
// when it is closed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "tests/common/childproc.h"
#include "tests/common/tavtest.h"
#include "values/qdatafile.h"
#include "values/qreadpoll.h"
#include "values/qscan.h"

namespace {

// Says stop at its n-th question.
class CountingPoll : public qReadPoll {
public:
    explicit CountingPoll(int stopAt) : stopAt_(stopAt) {}
    bool stopRequested() override { return ++asked >= stopAt_; }
    int asked = 0;

private:
    int stopAt_;
};

}  // namespace

TEST(ReadPoll, AScanThroughEndlessBytesAsksAndStops) {
    // Bytes that never start a number: NULs, blanks, punctuation.
    for (char filler : {'\0', ' ', ';'}) {
        std::istringstream in(std::string(20 * qReadPollBytes, filler) + "42");
        CountingPoll poll(3);
        qReadPollScope scope(&poll);
        EXPECT_EQ(scanToNumber(in), 0) << int(filler);
        EXPECT_EQ(poll.asked, 3);
        // Stopped after the third question, not at the end of the bytes.
        EXPECT_EQ(static_cast<std::size_t>(in.tellg()), 3 * qReadPollBytes - 1);
        EXPECT_TRUE(qReadPollTakeStop());
        EXPECT_FALSE(qReadPollTakeStop());
    }
}

TEST(ReadPoll, WithoutAStopTheScanReadsOn) {
    std::istringstream in(std::string(5 * qReadPollBytes, '\0') + "42");
    CountingPoll poll(1000);
    qReadPollScope scope(&poll);
    EXPECT_EQ(scanToNumber(in), 1);
    EXPECT_EQ(poll.asked, 5);
    EXPECT_FALSE(qReadPollTakeStop());
    // Without a poll nothing is asked.
    std::istringstream plain(std::string(5 * qReadPollBytes, '\0') + "7");
    qReadPollScope none(nullptr);
    EXPECT_EQ(scanToDigit(plain), 1);
}

TEST(DataFile, CloseReportsBytesThatCouldNotBeWritten) {
    // A full disk, as a file-size limit makes it: the buffered bytes fail
    // at the close. (In a child, which the limit may not outlive.)
    const std::string path = std::string(tavTestTmp()) + "/closefull.txt";
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit r = {16, 16};
        setrlimit(RLIMIT_FSIZE, &r);
        qDataFile f(path, 0);
        f.zeroElements(nullptr);
        f.stream() << std::string(100, 'x');  // stays in the buffer
        const bool closed = f.close();
        _exit(closed ? 1 : 0);
    }
    EXPECT_EQ(tavWaitChild(pid), 0) << "1: close did not report the lost bytes";
    // And a close that writes everything says so.
    qDataFile ok(path, 0);
    ok.zeroElements(nullptr);
    ok.stream() << "fine\n";
    EXPECT_TRUE(ok.close());
    EXPECT_TRUE(ok.close());  // closing a closed file changes nothing
}
