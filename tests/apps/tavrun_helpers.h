// Running tavrun as a child process for the tests of this folder: the
// program's output and messages into files of a scratch folder per test,
// and module texts with block marks.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/childproc.h"
#include "tests/common/tavtest.h"

namespace tavrun_test {

namespace fs = std::filesystem;

inline const std::string kTavrun = TAVRUN_PATH;
inline const std::string kExamples = TAV_EXAMPLES;

// The example programs with the arguments they run with and the folder
// under kExamples they run in; each prints examples/expected/<expected>.out.
struct ExampleRun {
    const char* expected;
    std::vector<std::string> args;
    const char* cwd;
};
inline const std::vector<ExampleRun>& exampleRuns() {
    static const std::vector<ExampleRun> runs = {
        {"functions", {"functions.tvm"}, ""},
        {"control", {"control.tvm"}, ""},
        {"arrays", {"arrays.tvm"}, ""},
        {"numerics", {"numerics.tvm"}, ""},
        {"builtins", {"builtins.tvm"}, ""},
        {"greeting", {"--input", "greeting.txt", "--answers", "greeting.answers", "greeting.tvm"}, ""},
        {"words", {"--answers", "words.answers", "words.tvm"}, ""},
        {"modules", {"main.tvm", "shapes.tvm"}, "modules"},
    };
    return runs;
}
inline const std::string kLibs = TAV_LINK_TEST_LIBS;

struct Result {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
    long cpuMs = -1;  // the processor time the process used in all (-1: not known)
};

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// A folder of the running test's own: tests run in parallel processes.
inline std::string scratch(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "any";
    fs::path dir = fs::path(TAV_TEST_TMP) / test / name;
    fs::create_directories(dir);
    return dir.string();
}

// Starts tavrun with its output into files of the scratch folder.
// An empty outPath starts tavrun with its standard output closed; a
// device (/dev/full) is opened as it is. inChild runs in the child just
// before tavrun starts (limits, signal dispositions).
inline pid_t start(const std::vector<std::string>& args, const std::string& cwd, const std::string& outPath,
            const std::string& errPath, const std::function<void()>& inChild = nullptr) {
    // Emptied here, before the child runs: a reader must not see the output
    // of an earlier run.
    const bool device = outPath.rfind("/dev/", 0) == 0;
    if (!outPath.empty() && !device) writeFile(outPath, "");
    writeFile(errPath, "");
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(125);
    int in = open("/dev/null", O_RDONLY);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    if (outPath.empty()) {
        close(1);
    } else {
        int out = open(outPath.c_str(), O_WRONLY | (device ? 0 : O_CREAT | O_TRUNC), 0644);
        dup2(out, 1);
    }
    dup2(err, 2);
    if (inChild) inChild();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kTavrun.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(kTavrun.c_str(), argv.data());
    _exit(126);
}

// Waits for the child (at most `seconds`) and reads what it wrote. A
// child still running after them is killed, the test fails at the
// caller's line, and the status is -1: a test of a run that should end
// fails instead of hanging.
inline Result finishWithin(pid_t pid, int seconds, const std::string& outPath, const std::string& errPath,
                           const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    Result r;
    r.status = tavWaitChildUsage(pid, seconds * 1000, &r.cpuMs, file, line);
    r.out = tavFileBytes(outPath);
    r.err = tavFileBytes(errPath);
    return r;
}

// finishWithin, the limit a child has (kTavChildDeadlineMs).
inline Result finish(pid_t pid, const std::string& outPath, const std::string& errPath,
                     const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return finishWithin(pid, kTavChildDeadlineMs / 1000, outPath, errPath, file, line);
}

inline Result run(const std::vector<std::string>& args, const std::string& cwd = std::string(),
                  const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    const std::string dir = scratch("runs");
    const std::string out = dir + "/out.txt", err = dir + "/err.txt";
    return finish(start(args, cwd, out, err), out, err, file, line);
}

// tavrun with `text` waiting on its standard input, a pipe that its writer
// has closed.
inline Result runWithStdin(const std::vector<std::string>& args, const std::string& text,
                           const std::string& cwd = std::string(), const char* file = __builtin_FILE(),
                           int line = __builtin_LINE()) {
    const std::string dir = scratch("stdin");
    const std::string out = dir + "/out.txt", err = dir + "/err.txt";
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    // The text is written whole before tavrun starts: the pipe's buffer
    // must hold it.
    if (fcntl(fds[1], F_GETPIPE_SZ) < static_cast<int>(text.size())) fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    EXPECT_GE(fcntl(fds[1], F_GETPIPE_SZ), static_cast<int>(text.size()));
    EXPECT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    const pid_t pid = start(args, cwd, out, err, [fds]() {
        dup2(fds[0], 0);
        ::close(fds[0]);
        ::close(fds[1]);
    });
    ::close(fds[0]);
    ::close(fds[1]);
    return finishWithin(pid, 60, out, err, file, line);
}

// tavrun with one more descriptor open as it starts (0 for standard input):
// `fd` reads the file at `path`, a file behind the descriptor, or, with
// `asPipe`, a pipe that holds the file's bytes and whose writer has closed,
// as a shell's <(...) gives one.
inline Result runWithDescriptor(const std::vector<std::string>& args, int fd, const std::string& path, bool asPipe,
                                const std::string& cwd = std::string(), const char* file = __builtin_FILE(),
                                int line = __builtin_LINE()) {
    const std::string dir = scratch("descriptor");
    const std::string out = dir + "/out.txt", err = dir + "/err.txt";
    int fds[2] = {-1, -1};
    if (asPipe) {
        const std::string bytes = tavFileBytes(path);
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "no pipe";
            return {};
        }
        if (fcntl(fds[1], F_GETPIPE_SZ) < static_cast<int>(bytes.size())) fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
        EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fds[1]);
    }
    const pid_t pid = start(args, cwd, out, err, [&]() {
        const int from = asPipe ? fds[0] : open(path.c_str(), O_RDONLY);
        if (from < 0) _exit(124);
        if (from != fd) {
            dup2(from, fd);
            ::close(from);
        }
    });
    if (asPipe) ::close(fds[0]);
    return finishWithin(pid, 60, out, err, file, line);
}

// A module file from lines; a line given as {depth, mark, text} gets its
// block-mark prefix: enclosing columns 16 18, then 16 and the mark.
struct Line {
    int depth;
    char mark;  // 18 inside, 19 one-line block, 20 first, 21 last
    std::string text;
};
inline std::string moduleText(const std::vector<Line>& lines) {
    std::string out;
    for (const Line& l : lines) {
        for (int k = 0; k + 1 < l.depth; ++k) out += "\x10\x12";
        if (l.depth > 0) {
            out += '\x10';
            out += l.mark;
        }
        out += l.text + "\n";
    }
    return out;
}

inline std::string program(const std::string& name, const std::vector<Line>& lines) {
    const std::string path = scratch("programs") + "/" + name;
    writeFile(path, moduleText(lines));
    return path;
}

inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace tavrun_test
