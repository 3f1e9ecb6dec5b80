// tavrun run as a process: the example programs, the messages and exit
// statuses of failing programs, usage, answers, user libraries and SIGINT.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tavrun_helpers.h"
#include "tests/common/childproc.h"
#include "tests/common/numbertexts.h"
#include "tests/common/tavtest.h"

namespace {

using namespace tavrun_test;

// ------------------------------------------------------------ examples

TEST(TavrunExamples, ProduceTheirExpectedOutput) {
    for (const ExampleRun& c : exampleRuns()) {
        const std::string cwd = kExamples + (*c.cwd ? std::string("/") + c.cwd : std::string());
        Result r = run(c.args, cwd);
        EXPECT_EQ(r.status, 0) << c.expected << ": " << r.err;
        EXPECT_EQ(r.out, tavFileBytes(kExamples + "/expected/" + c.expected + ".out")) << c.expected;
        EXPECT_FALSE(has(r.err, "Error")) << c.expected << ": " << r.err;
    }
}

TEST(TavrunExamples, DataFileExample) {
    // The example writes squares.txt where it runs.
    const std::string dir = scratch("files");
    fs::copy_file(kExamples + "/files.tvm", dir + "/files.tvm", fs::copy_options::overwrite_existing);
    Result r = run({"files.tvm"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, tavFileBytes(kExamples + "/expected/files.out"));
    EXPECT_FALSE(fs::exists(dir + "/squares.txt"));
}

// ------------------------------------------------------------ failing programs

TEST(TavrunErrors, MessagesAndExitStatuses) {
    struct Case {
        const char* name;
        std::vector<Line> lines;
        int status;
        const char* message;  // a whole line of standard error
        const char* out;
    };
    const std::vector<Case> cases = {
        {"syntax.tvm", {{0, 0, "x = 1"}, {0, 0, "y = 2 +"}, {0, 0, "PRINTLN x"}}, 1,
         "Main - Error (line 2): Incomplete instruction", ""},
        {"unexpected.tvm", {{0, 0, "PRINTLN 1"}, {0, 0, "z = (3"}, {0, 0, "PRINTLN 2"}}, 1,
         "Main - Error (line 2): ", ""},
        {"link.tvm", {{0, 0, "x = 1"}, {0, 0, "y = g(x, \"s\")"}, {0, 0, "PRINTLN y"}}, 1,
         "Main - Link Error: Unresolved function \"g(1,2)\"", ""},
        {"index.tvm",
         {{0, 0, "ARRAY a = 1, 2, 3"}, {0, 0, "PRINTLN \"before\""}, {0, 0, "y = a[7]"}, {0, 0, "PRINTLN y"}}, 2,
         "Main - Execution Error (line 3): Index out of range (7)", "before \n"},
        {"undefined.tvm",
         {{0, 0, "FUNCTION f(a)"}, {1, 20, "b = a + 1"}, {1, 21, "RETURN b * q"}, {0, 0, "PRINTLN f(1)"}}, 2,
         "Main - Execution Error (line 3): Undefined variable (q)", ""},
        {"nodll.tvm", {{0, 0, "DLL \"libnosuch_tav.so\""}, {0, 0, "DFUNC DOUBLE f(DOUBLE x)"}, {0, 0, "PRINTLN 1"}},
         1, "Main - Link Error: Cannot open DLL: \"libnosuch_tav.so\"", ""},
    };
    for (const Case& c : cases) {
        Result r = run({program(c.name, c.lines)});
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_TRUE(has(r.err, c.message)) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.name;
    }
}

TEST(TavrunErrors, SubModuleMessagesCarryItsName) {
    const std::string main = program("caller.tvm", {{0, 0, "PRINTLN helper.twice(2)"}});
    const std::string broken = program("helper.tvm", {{0, 0, "FUNCTION twice(x) = x *"}});
    Result r = run({main, broken});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "helper - Error (line 1): ")) << r.err;
    const std::string fixed = program("helper.tvm", {{0, 0, "FUNCTION twice(x) = x * 2"}});
    r = run({main, fixed});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "4 \n");
    // Without the sub-module the call is unresolved.
    r = run({main});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "Main - Link Error: Unresolved function \"helper.twice(1)\"")) << r.err;
}

TEST(TavrunStatements, WindowStatementsGoOnAndStopEndsNormally) {
    const std::string prog = program("window.tvm", {{0, 0, "PRINTLN \"a\""},
                                                    {0, 0, "PAUSE"},
                                                    {0, 0, "REFRESH"},
                                                    {0, 0, "REPORT"},
                                                    {0, 0, "DRAFT"},
                                                    {0, 0, "WAIT 0.05"},
                                                    {0, 0, "PRINT \"b\""},
                                                    {0, 0, "STOP"},
                                                    {0, 0, "PRINTLN \"never\""}});
    Result r = run({prog});
    EXPECT_EQ(r.status, 0) << r.err;
    // The open paragraph at the end is a line too.
    EXPECT_EQ(r.out, "a \nb \n");
}

// ------------------------------------------------------------ user libraries

TEST(TavrunLibraries, NamesWithADirectoryPartResolveAgainstTheProgramsFolder) {
    const std::string dir = scratch("libprog");
    const std::string rel = fs::relative(fs::path(kLibs) / "sub" / "libtavlink_c.so", dir).string();
    writeFile(dir + "/uses.tvm", moduleText({{0, 0, "DLL \"" + rel + "\""},
                                             {0, 0, "DFUNC DOUBLE negate(DOUBLE x)"},
                                             {0, 0, "PRINTLN \"linked\""}}));
    // Run from elsewhere: the name is not found from the current directory.
    Result r = run({dir + "/uses.tvm"}, "/");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "linked \n");
    writeFile(dir + "/missing.tvm", moduleText({{0, 0, "DLL \"" + rel + "\""},
                                                {0, 0, "DFUNC DOUBLE nothere(DOUBLE x)"},
                                                {0, 0, "PRINTLN \"linked\""}}));
    r = run({dir + "/missing.tvm"}, "/");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "Main - Link Error: Unresolved DLL function \"nothere\"")) << r.err;
}

// ------------------------------------------------------------ interaction

TEST(TavrunAnswers, DefaultsAndScriptedAnswers) {
    const std::string prog = program("ask.tvm", {{0, 0, "name = \"preset\""},
                                                 {0, 0, "INPUT \"Name?\" name"},
                                                 {0, 0, "PRINTLN \"[\" & name & \"]\""},
                                                 {0, 0, "ARRAY items = \"a\", \"b\""},
                                                 {0, 0, "PRINTLN MENU(1, 1, items)"}});
    // No script: the prompt is confirmed empty, the menu closes unchosen.
    Result r = run({prog});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "[] \n0 \n");
    const std::string answers = scratch("programs") + "/ask.answers";
    writeFile(answers, "# a comment\n\ninput two words\nmenu 2\n");
    r = run({"--answers", answers, prog});
    EXPECT_EQ(r.out, "[two words] \n2 \n");
    writeFile(answers, "input x\nmenu first\n");
    r = run({"--answers", answers, prog});
    EXPECT_EQ(r.status, 64);
    EXPECT_TRUE(has(r.err, "line 2: menu needs an item number")) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(TavrunInput, ReadsTheInputText) {
    const std::string prog = program("sum.tvm", {{0, 0, "READ INPUT a, b"}, {0, 0, "PRINTLN a + b"}});
    const std::string input = scratch("programs") + "/sum.txt";
    writeFile(input, "  40\n2\n");
    Result r = run({"--input=" + input, prog});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "42 \n");
    // Without an Input text the read fails at its line.
    r = run({prog});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, "Main - Execution Error (line 1): ")) << r.err;
}

TEST(TavrunUsage, BadUsageAndHelp) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err;
    };
    const std::vector<Case> cases = {
        {{}, 64, "no module to run"},
        {{"--frobnicate", "x.tvm"}, 64, "unknown option --frobnicate"},
        {{"x.tvm", "--input"}, 64, "option --input needs a file"},
        {{"--answers=", "x.tvm"}, 64, "option --answers needs a file"},
        {{"/nonexistent/x.tvm"}, 64, "cannot read /nonexistent/x.tvm"},
        {{"--threads", "many", "x.tvm"}, 64, "option --threads needs a number from 0 to 1024"},
        {{"--threads=-1", "x.tvm"}, 64, "option --threads needs a number from 0 to 1024"},
        {{"x.tvm", "--threads"}, 64, "option --threads needs a number from 0 to 1024"},
    };
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_TRUE(has(r.err, c.err)) << r.err;
    }
    Result h = run({"--help"});
    EXPECT_EQ(h.status, 0);
    for (const char* part : {"--input FILE", "--answers FILE", "--threads N", "Exit status:", "64", "User Break"})
        EXPECT_TRUE(has(h.out, part)) << part;
}

TEST(TavrunModuleText, BlockMarksMustNest) {
    // A line that closes two blocks at once.
    const std::string bad = scratch("programs") + "/badmarks.tvm";
    writeFile(bad, "WHILE 1 = 1\n\x10\x14IF 1 = 1 THEN\n\x10\x12\x10\x13x = 1\n");
    Result r = run({bad});
    EXPECT_EQ(r.status, 64);
    EXPECT_TRUE(has(r.err, "block marks of line 3")) << r.err;
}

// ------------------------------------------------------------ interrupt

TEST(TavrunInterrupt, SigintEndsAnEndlessLoopAsUserBreak) {
    struct Case {
        const char* name;
        std::vector<Line> loop;
        std::vector<const char*> lines;  // the lines the break may name
    };
    // A LOOP block, and loops with no line mark inside them: a GOTO to its
    // own line, alone and as a FOR body.
    const Case cases[] = {
        {"block", {{0, 0, "LOOP"}, {1, 20, "i = i + 1"}, {1, 21, "i = i - 1"}}, {"4", "5"}},
        {"goto", {{0, 0, "10: GOTO 10"}}, {"3"}},
        {"for-goto", {{0, 0, "10: FOR k = 1 TO 3 DO GOTO 10"}}, {"3"}},
    };
    for (const Case& c : cases) {
        std::vector<Line> lines = {{0, 0, "i = 0"}, {0, 0, "PRINTLN \"started\""}};
        lines.insert(lines.end(), c.loop.begin(), c.loop.end());
        const std::string prog = program(std::string(c.name) + ".tvm", lines);
        const std::string dir = scratch(std::string("interrupt-") + c.name);
        const std::string out = dir + "/out.txt", err = dir + "/err.txt";
        pid_t pid = start({prog}, "", out, err);
        // Wait until the loop runs (its first line is out, and the run has
        // gone on for a while of its own time), then interrupt.
        tavPollFor([&] { return !tavFileBytes(out).empty(); });
        tavWaitForCpu(pid, 100);
        kill(pid, SIGINT);
        Result r = finishWithin(pid, 20, out, err);
        EXPECT_EQ(r.status, 3) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "started \n") << c.name;
        bool atLine = false;
        for (const char* line : c.lines)
            atLine = atLine || has(r.err, std::string("Main - (line ") + line + "): User Break");
        EXPECT_TRUE(atLine) << c.name << ": " << r.err;
    }
}

// ------------------------------------------------------------ engine faults

// Ranges of one point (and of a length the range takes as one) divide no
// step out: no later line may report a division by zero the program never
// made, whichever compiler built tavrun.
TEST(TavrunFloatingPoint, OnePointRangesRaiseNoStaleFlag) {
    for (const char* length : {"1", "0", "-3"}) {
        const std::string prog = program("range.tvm", {{0, 0, std::string("r = 5 .. 7 LEN ") + length},
                                                       {0, 0, "x = 1"},
                                                       {0, 0, "PRINTLN r, x"}});
        Result r = run({prog});
        EXPECT_EQ(r.status, 0) << length << ": " << r.err;
        EXPECT_EQ(r.out, "5 1 \n") << length;
        EXPECT_EQ(r.err, "") << length;
    }
}

// Writing a NaN out is no arithmetic of the program: PRINT and WRITELN
// show it and the run goes on, whichever compiler built tavrun.
TEST(TavrunFloatingPoint, WritingANaNOutRaisesNoError) {
    const std::string dir = scratch("nan");
    const std::string prog = program("nan.tvm", {{0, 0, "x = STRTONUM(\"nan\")"},
                                                 {0, 0, "PRINTLN x"},
                                                 {0, 0, "FILE f = \"" + dir + "/nan.txt\""},
                                                 {0, 0, "WRITELN f x"},
                                                 {0, 0, "CLOSE f"},
                                                 {0, 0, "PRINTLN \"after\""}});
    Result r = run({prog});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "nan \nafter \n");
    EXPECT_EQ(tavFileBytes(dir + "/nan.txt"), "nan \n");
}

// A pole of the maths library reaches the program as the library's fault:
// "Numeric error", not a division by zero.
TEST(TavrunFloatingPoint, ZeroToANegativePowerIsANumericError) {
    const std::string prog = program("pole.tvm", {{0, 0, "x = 0"}, {0, 0, "y = x ^ (-1)"}, {0, 0, "PRINTLN y"}});
    Result r = run({prog});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(has(r.err, "Main - Execution Error (line 2): Numeric error")) << r.err;
}

// The usual loop over the Input text stops after the last value, also when
// the text ends with a line feed, and READLN takes the last line.
TEST(TavrunInput, EndOfTheInputText) {
    const std::string dir = scratch("programs");
    const std::string loop = program("loop.tvm", {{0, 0, "n = 0"},
                                                   {0, 0, "WHILE NOT EOF(INPUT)"},
                                                   {1, 20, "READ INPUT x"},
                                                   {1, 21, "n = n + x"},
                                                   {0, 0, "PRINTLN n"}});
    const std::string lines = program("lines.tvm", {{0, 0, "WHILE NOT EOF(INPUT)"},
                                                     {1, 20, "READLN INPUT s"},
                                                     {1, 21, "PRINTLN \"[\" & s & \"]\""}});
    for (const char* text : {"1\n2\n3\n", "1\n2\n3"}) {
        const std::string input = dir + "/input.txt";
        writeFile(input, text);
        Result r = run({"--input=" + input, loop});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "6 \n");
        r = run({"--input=" + input, lines});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "[1] \n[2] \n[3] \n");
    }
}

// The shared table of number texts through the three statements that read
// numbers out of text: READ from a data file, READ INPUT from the Input
// text and INPUT's answer. Each line of the table is one line of the file,
// of the Input text and one answer; each statement reads as many numbers
// as the line holds, and all three give the table's numbers.
TEST(TavrunInput, NumberTextsReadAlikeOnEveryPath) {
    const std::string dir = scratch("numbertexts");
    std::string data, answers, expected;
    std::vector<Line> lines = {{0, 0, "FILE f = \"" + dir + "/data.txt\""}};
    int i = 0;
    for (const NumberText& c : numberTexts()) {
        ++i;
        data += std::string(c.text) + "\n";
        answers += "input " + std::string(c.text) + "\n";
        const std::string n = std::to_string(c.numbers.size()), k = std::to_string(i);
        for (const char* name : {"v", "w", "u"}) lines.push_back({0, 0, name + k + "[" + n + "] : 0"});
        lines.push_back({0, 0, "READ f v" + k});
        lines.push_back({0, 0, "READ INPUT w" + k});
        lines.push_back({0, 0, "INPUT \"Numbers?\" u" + k});
        lines.push_back({0, 0, "PRINTLN v" + k});
        lines.push_back({0, 0, "PRINTLN w" + k});
        lines.push_back({0, 0, "PRINTLN u" + k});
        for (int p = 0; p < 3; ++p) expected += printedNumbers(c.numbers) + "\n";
    }
    writeFile(dir + "/data.txt", data);
    writeFile(dir + "/input.txt", data);
    writeFile(dir + "/numbers.answers", answers);
    const std::string prog = program("numbers.tvm", lines);
    Result r = run({"--input=" + dir + "/input.txt", "--answers", dir + "/numbers.answers", prog});
    EXPECT_EQ(r.status, 0) << r.err;
    // The answers are traced to the error stream; no message goes there.
    EXPECT_FALSE(has(r.err, "Main - ")) << r.err;
    EXPECT_EQ(r.out, expected);
}

// The same two reads on a data file.
TEST(TavrunFiles, EndOfADataFile) {
    const std::string dir = scratch("datafile");
    writeFile(dir + "/values.txt", "1\n2\n3\n");
    const std::string loop = program("fileloop.tvm", {{0, 0, "FILE f = \"" + dir + "/values.txt\""},
                                                       {0, 0, "n = 0"},
                                                       {0, 0, "k = 0"},
                                                       {0, 0, "WHILE NOT EOF(f)"},
                                                       {1, 20, "READ f x"},
                                                       {1, 18, "k = k + 1"},
                                                       {1, 21, "n = n + x"},
                                                       {0, 0, "PRINTLN k, n"}});
    Result r = run({loop});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "3 6 \n");
    const std::string lines = program("filelines.tvm", {{0, 0, "FILE f = \"" + dir + "/values.txt\""},
                                                         {0, 0, "WHILE NOT EOF(f)"},
                                                         {1, 20, "READLN f s"},
                                                         {1, 21, "PRINTLN \"[\" & s & \"]\""}});
    r = run({lines});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "[1] \n[2] \n[3] \n");
}

// A file a sub-module writes is flushed and closed when STOP ends the run.
TEST(TavrunFiles, SubModuleFileClosedAtStop) {
    const std::string dir = scratch("submodule");
    const std::string path = dir + "/log.txt";
    const std::string main = program("stopper.tvm", {{0, 0, "x = logger.note(7)"}, {0, 0, "STOP"}});
    const std::string sub = program("logger.tvm", {{0, 0, "FUNCTION note(v)"},
                                                    {1, 20, "FILE out = \"" + path + "\""},
                                                    {1, 18, "WRITELN out \"value\", v"},
                                                    {1, 21, "RETURN v"}});
    Result r = run({main, sub});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(tavFileBytes(path), "value 7 \n");
}

// A recursion without a base case ends with a stack error at its call,
// quickly and long before memory runs out; a deep finite one still runs.
TEST(TavrunRecursion, RunawayRecursionEndsWithStackError) {
    const std::string endless = program("endless.tvm", {{0, 0, "FUNCTION f(x)"},
                                                         {1, 19, "RETURN x + f(x + 1)"},
                                                         {0, 0, "PRINTLN f(1)"}});
    const std::string dir = scratch("recursion");
    const std::string out = dir + "/out.txt", err = dir + "/err.txt";
    Result r = finishWithin(start({endless}, "", out, err), 120, out, err);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(has(r.err, "Main - Execution Error (line 2): Stack error")) << r.err;
}

// ------------------------------------------------------------ lost errors

// A full disk, as the kernel reports it: /dev/full where the system has it,
// and everywhere a file-size limit, past which every write fails (EFBIG)
// like a disk without room.
bool haveDevFull() {
    struct stat st;
    return stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode);
}
std::function<void()> diskFullAfter(rlim_t bytes) {
    return [bytes]() {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit r = {bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &r);
    };
}

// Runs tavrun with standard output at outPath (empty: closed); the output
// itself is not read back (a device gives nothing to read).
Result runTo(const std::vector<std::string>& args, const std::string& cwd, const std::string& outPath,
             const std::function<void()>& inChild = nullptr, const char* file = __builtin_FILE(),
             int line = __builtin_LINE()) {
    const std::string err = scratch("runs") + "/err.txt";
    pid_t pid = start(args, cwd, outPath, err, inChild);
    Result r;
    r.status = tavWaitChild(pid, kTavChildDeadlineMs, file, line);
    r.err = tavFileBytes(err);
    return r;
}

TEST(TavrunOutput, AWriteThatFailsEndsTheRunWithOutputError) {
    // 3,000 lines: more than the buffer of the standard output and the
    // size limit below, so that writes fail while the run goes on. One line
    // stays in the buffer until the final flush.
    const std::string many = program("print.tvm", {{0, 0, "FOR i = 1 TO 3000 DO PRINTLN i, i * i"}});
    const std::string one = program("one.tvm", {{0, 0, "PRINTLN 1"}});
    struct Case {
        const char* name;
        std::string prog;
        std::string out;
        std::function<void()> inChild;
    };
    std::vector<Case> cases = {
        {"closed, during the run", many, "", nullptr},
        {"closed, at the final flush", one, "", nullptr},
        {"disk full", many, scratch("full") + "/out.txt", diskFullAfter(8192)},
    };
    if (haveDevFull()) {
        cases.push_back({"/dev/full, during the run", many, "/dev/full", nullptr});
        cases.push_back({"/dev/full, at the final flush", one, "/dev/full", nullptr});
    }
    for (const Case& c : cases) {
        Result r = runTo({c.prog}, "", c.out, c.inChild);
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
        EXPECT_TRUE(has(r.err, "Main - Execution Error (line 1): Output error")) << c.name << ": " << r.err;
    }
}

TEST(TavrunOutput, TheDraftIsAStreamWithoutCap) {
    // 120,000 lines and a 40,000-character line: past what a window's
    // Draft document holds.
    const std::string prog = program("long.tvm", {{0, 0, "FOR i = 1 TO 120000 DO PRINTLN \"line\""},
                                                 {0, 0, "FOR i = 1 TO 10000 DO PRINT \"abcd\""},
                                                 {0, 0, "PRINTLN"},
                                                 {0, 0, "PRINT \"open\""}});
    Result r = run({prog});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected;
    // A string is followed by a blank; the open last paragraph is a line.
    for (int i = 1; i <= 120000; ++i) expected += "line \n";
    for (int i = 0; i < 10000; ++i) expected += "abcd ";
    expected += "\nopen \n";
    EXPECT_EQ(r.out.size(), expected.size());
    EXPECT_TRUE(r.out == expected);
}

TEST(TavrunDataFiles, AFullDiskIsAFileWriteError) {
    const std::string dir = scratch("datafull");
    struct Case {
        const char* name;
        std::string file;
        std::function<void()> inChild;
    };
    std::vector<Case> cases = {{"disk full", "big.txt", diskFullAfter(8192)}};
    if (haveDevFull()) cases.push_back({"/dev/full", "/dev/full", nullptr});
    for (const Case& c : cases) {
        const std::string prog = program("datafull.tvm", {{0, 0, "FILE f = \"" + c.file + "\""},
                                                          {0, 0, "FOR i = 1 TO 3000 DO WRITELN f i, i * i"},
                                                          {0, 0, "CLOSE f"},
                                                          {0, 0, "PRINTLN \"after\""}});
        Result r = runTo({prog}, dir, scratch("datafull-out") + "/out.txt", c.inChild);
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
        EXPECT_TRUE(has(r.err, "Main - Execution Error (line 2): File Write error (f)")) << c.name << ": " << r.err;
    }
}

TEST(TavrunDataFiles, AStatementThatFailsLeavesTheFileAsItWas) {
    const std::string dir = scratch("keep");
    const std::vector<std::string> statements = {"WRITELN f undefinedVar", "WRITE f 1, undefinedVar",
                                                 "WRITETAB f undefinedVar"};
    for (const std::string& st : statements) {
        writeFile(dir + "/keep.txt", "precious data\n");
        const std::string prog = program("keep.tvm", {{0, 0, "FILE f = \"keep.txt\""}, {0, 0, st}});
        Result r = run({prog}, dir);
        EXPECT_EQ(r.status, 2) << st << ": " << r.err;
        EXPECT_TRUE(has(r.err, "Undefined variable (undefinedVar)")) << st << ": " << r.err;
        EXPECT_EQ(tavFileBytes(dir + "/keep.txt"), "precious data\n") << st;
    }
}

// ------------------------------------------------------------ input without bounds

TEST(TavrunLimits, EndlessFilesAreRefusedAsTooLarge) {
    const std::string prog = program("p.tvm", {{0, 0, "PRINTLN 1"}});
    // Memory held to 1 GiB: reading an endless file whole would pass it. (The
    // sanitizers reserve far more address space than that for themselves.)
    auto capped = []() {
#if !TAV_TEST_SANITIZED
        struct rlimit r = {rlim_t{1} << 30, rlim_t{1} << 30};
        setrlimit(RLIMIT_AS, &r);
#endif
    };
    const std::vector<std::vector<std::string>> cases = {
        {"/dev/zero"}, {"--input", "/dev/zero", prog}, {"--answers", "/dev/zero", prog}};
    for (const auto& args : cases) {
        Result r = runTo(args, "", scratch("zero") + "/out.txt", capped);
        EXPECT_EQ(r.status, 64) << args[0] << ": " << r.err;
        EXPECT_TRUE(has(r.err, "tavrun: /dev/zero: file too large")) << args[0] << ": " << r.err;
    }
}

TEST(TavrunLimits, MemoryThatCannotBeHadIsAMessageNotAnAbort) {
    if (TAV_TEST_SANITIZED) GTEST_SKIP() << "the sanitizers need more address space than the cap leaves";
    auto capped = []() {
        struct rlimit r = {rlim_t{256} << 20, rlim_t{256} << 20};
        setrlimit(RLIMIT_AS, &r);
    };
    struct Case {
        const char* name;
        std::vector<Line> lines;
        int status;
        const char* err;
    };
    const std::vector<Case> cases = {
        // A value the interpreter cannot allocate: run-time error 35.
        {"array", {{0, 0, "ARRAY a = 1..300000000 BY 1"}, {0, 0, "PRINTLN a[1]"}}, 2,
         "Main - Execution Error (line 1): Memory allocation failed"},
        // A string grown past the cap: the same error at its line (the
        // default budget stays under the address-space limit, and a
        // string's text counts in it). Before, tavrun ended with "not
        // enough memory to go on" and no line.
        {"string", {{0, 0, "s = \"a\""}, {0, 0, "FOR i = 1 TO 40 DO s = s & s"}, {0, 0, "PRINTLN 1"}}, 2,
         "Main - Execution Error (line 2): Memory allocation failed"},
    };
    for (const Case& c : cases) {
        Result r = runTo({program(std::string(c.name) + ".tvm", c.lines)}, "", scratch("oom") + "/out.txt", capped);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_TRUE(has(r.err, c.err)) << c.name << ": " << r.err;
    }
}

TEST(TavrunInterrupt, SigintEndsAnEndlessRead) {
    const std::vector<std::string> reads = {"READ f x", "READTAB f x"};
    for (const std::string& read : reads) {
        const std::string prog = program("read.tvm", {{0, 0, "PRINTLN \"started\""},
                                                      {0, 0, "FILE f = \"/dev/zero\""},
                                                      {0, 0, "x = 0"},
                                                      {0, 0, read},
                                                      {0, 0, "PRINTLN x"}});
        const std::string dir = scratch("endless-read");
        const std::string out = dir + "/out.txt", err = dir + "/err.txt";
        pid_t pid = start({prog}, "", out, err);
        tavPollFor([&] { return !tavFileBytes(out).empty(); });
        tavWaitForCpu(pid, 200);
        const long cpuAtSignal = tavProcessCpuMs(pid);
        kill(pid, SIGINT);
        Result r = finishWithin(pid, 20, out, err);
        EXPECT_EQ(r.status, 3) << read << ": " << r.err;
        EXPECT_EQ(r.out, "started \n") << read;
        EXPECT_TRUE(has(r.err, "Main - (line 4): User Break")) << read << ": " << r.err;
        // The read polls every 20 ms; the rest is the process ending (the
        // sanitizers' exit checks included), counted in the processor time
        // it used, which a loaded machine does not stretch as it does the
        // clock's.
        EXPECT_GE(cpuAtSignal, 0) << read;
        EXPECT_GE(r.cpuMs, 0) << read;
        EXPECT_LT(r.cpuMs - cpuAtSignal, TAV_TEST_SANITIZED ? 6000 : 1500) << read;
    }
}

// ------------------------------------------------------------ module files read once

TEST(TavrunModuleText, AModuleOnStandardInputOrAPipeIsReadOnce) {
    const std::string hello = "PRINTLN \"hello\"\n";
    for (const char* name : {"-", "/dev/stdin", "/dev/fd/0"}) {
        Result r = runWithStdin({name}, hello);
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_EQ(r.out, "hello \n") << name;
    }
    // A module on standard input with a sub-module from a file.
    const std::string sub = program("twice.tvm", {{0, 0, "FUNCTION twice(x) = 2 * x"}});
    Result r = runWithStdin({"-", sub}, "PRINTLN twice(21)\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "42 \n");
    // A named pipe: its writer writes once and goes.
    const std::string fifo = scratch("fifo") + "/module.tvm";
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&]() {
        const int fd = open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        EXPECT_EQ(write(fd, hello.data(), hello.size()), static_cast<ssize_t>(hello.size()));
        ::close(fd);
    });
    const std::string dir = scratch("fifo-run");
    r = finishWithin(start({fifo}, "", dir + "/out.txt", dir + "/err.txt"), 30, dir + "/out.txt", dir + "/err.txt");
    if (r.status < 0) {
        // Still waiting for a writer (killed, and the test failed): give it
        // one that ends the wait.
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    writer.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "hello \n");
}

TEST(TavrunModuleText, AMainModuleThatHoldsNothingIsNoRun) {
    Result r = runWithStdin({"-"}, "");
    EXPECT_EQ(r.status, 64);
    EXPECT_TRUE(has(r.err, "tavrun: -: the file is empty")) << r.err;
    const std::string empty = scratch("programs") + "/empty.tvm";
    writeFile(empty, "");
    r = run({empty});
    EXPECT_EQ(r.status, 64);
    EXPECT_TRUE(has(r.err, "empty.tvm: the file is empty")) << r.err;
    // A module of empty lines is a program that does nothing.
    writeFile(empty, "\n\n");
    r = run({empty});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

// Standard input gives its text once: a second name of it would read
// nothing (a second module ran empty without a word).
TEST(TavrunModuleText, StandardInputNamedTwiceIsRefused) {
    const std::string prog = program("one.tvm", {{0, 0, "PRINTLN 1"}});
    const std::vector<std::vector<std::string>> twice = {
        {"-", "-"},
        {"-", "/dev/stdin"},
        {prog, "/dev/fd/0", "-"},
        {"--input", "-", "-"},
        {"--answers=-", "--input", "/dev/stdin", prog},
        {"--answers", "-", "-"},
    };
    for (const auto& args : twice) {
        const Result r = runWithStdin(args, "PRINTLN 2\n");
        EXPECT_EQ(r.status, 64) << args[0] << " " << args[1];
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(has(r.err, "tavrun: standard input (-) is named more than once; it can be read only once"))
            << r.err;
    }
    // Once is a run.
    const std::string input = scratch("programs") + "/one.txt";
    writeFile(input, "5\n");
    Result r = runWithStdin({"--input", input, "-"}, "READ INPUT x\nPRINTLN x\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "5 \n");
    r = runWithStdin({"--input", "-", prog}, "7\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1 \n");
    // The usage says so.
    EXPECT_TRUE(has(run({"--help"}).out, "standard input, which one name at most may\nread"));
}

// A module read through a descriptor (standard input, /dev/fd/N as a
// shell's <(...) gives) is named after the file behind it and looks for
// files from that file's folder; behind a pipe it is Main, in the current
// folder.
TEST(TavrunModuleText, AModuleThroughADescriptorIsNamedAfterItsFile) {
    const std::string dir = scratch("descriptors");
    fs::create_directories(dir + "/lib");
    writeFile(dir + "/lib/geom.tvm", "FUNCTION twice(x) = 2 * x\nFUNCTION bad(v) = v[5]\n");
    writeFile(dir + "/named.tvm", "PRINTLN geom.twice(21)\n");
    writeFile(dir + "/plain.tvm", "PRINTLN twice(21)\nARRAY a = 1, 2\nPRINTLN bad(a)\n");
    struct Case {
        std::string main;
        std::string sub;  // the descriptor's name on the command line
        int fd;
        bool asPipe;
        int status;
        std::string out, err;
    };
    const std::vector<Case> cases = {
        {"named.tvm", "/dev/fd/63", 63, false, 0, "42 \n", ""},
        {"named.tvm", "-", 0, false, 0, "42 \n", ""},
        {"named.tvm", "/dev/stdin", 0, false, 0, "42 \n", ""},
        {"plain.tvm", "/dev/fd/63", 63, false, 2, "42 \n", "geom - Execution Error (line 2): "},
        // Behind a pipe no file gives a name.
        {"named.tvm", "/dev/fd/63", 63, true, 1, "", "Main - Link Error: Unresolved function \"geom.twice(1)\""},
        {"named.tvm", "-", 0, true, 1, "", "Main - Link Error: Unresolved function \"geom.twice(1)\""},
        {"plain.tvm", "/dev/fd/63", 63, true, 2, "42 \n", "Main - Execution Error (line 2): "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.main + " " + c.sub + (c.asPipe ? " (pipe)" : " (file)"));
        const Result r = runWithDescriptor({c.main, c.sub}, c.fd, dir + "/lib/geom.tvm", c.asPipe, dir);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(has(r.err, c.err)) << r.err;
        EXPECT_FALSE(has(r.err, "63 - ")) << r.err;
    }
    // The main module's relative names: from the folder of the file behind
    // the descriptor, or the current folder behind a pipe.
    writeFile(dir + "/lib/reads.tvm", "FILE f = \"data.txt\"\nREAD f x\nPRINTLN x\n");
    writeFile(dir + "/lib/data.txt", "1\n");
    writeFile(dir + "/data.txt", "2\n");
    for (const bool asPipe : {false, true}) {
        for (const auto& [name, fd] : {std::pair<std::string, int>{"-", 0}, {"/dev/fd/63", 63}}) {
            const Result r = runWithDescriptor({name}, fd, dir + "/lib/reads.tvm", asPipe, dir);
            EXPECT_EQ(r.status, 0) << name << ": " << r.err;
            EXPECT_EQ(r.out, asPipe ? "2 \n" : "1 \n") << name << (asPipe ? " (pipe)" : " (file)");
        }
    }
}

// A matrix is written row by row, each row a line: a carriage return
// between the rows would bring a terminal back to the start of the line.
TEST(TavrunOutput, TheRowsOfAMatrixAreLinesOfTheirOwn) {
    const std::string prog = program("rows.tvm", {{0, 0, "MATRIX m ="},
                                                  {1, 20, "1, 2"},
                                                  {1, 21, "3, 4"},
                                                  {0, 0, "PRINTLN m"},
                                                  {0, 0, "PRINT m"},
                                                  {0, 0, "PRINTLN \"after\""},
                                                  {0, 0, "PRINTLN m, m"},
                                                  {0, 0, "PRINTLN \"end\""}});
    Result r = run({prog});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1 2 \n3 4 \n1 2 \n3 4 \nafter \n1 2 \n3 4 \n1 2 \n3 4 \nend \n");
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
}

}  // namespace
