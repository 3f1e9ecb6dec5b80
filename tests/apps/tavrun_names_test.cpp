// tavrun at the system's edges: the names a program gives the file system
// and the shell (in UTF-8, whatever 1252 the program holds) and the names a
// file dialog gives back (one 1252 character each, or a clear refusal);
// files refused from their size before a byte is read; answers files with
// a byte-order mark; words of the command line and of an answers file
// repeated with the bytes that are not text escaped; and the exit status
// of memory that runs out before the run (reading, compiling, linking),
// which the help's table gives as 71.
#include "tavrun_helpers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "apps/tavrun/runner.h"
#include "foundation/qmemory.h"
#include "platform/qwin1252.h"
#include "tests/common/tavtest.h"

namespace {

using namespace tavrun_test;

// The characters of a UTF-8 text (each one 1252 character when it has one).
int characters(const std::string& utf8) {
    int n = 0;
    for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// Every name in the folder and below it, as the file system holds it.
std::set<std::string> namesUnder(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        names.insert(fs::relative(e.path(), dir).string());
    return names;
}

// A name with é, ü or €: a folder and a file under it that the test makes
// in UTF-8, as a file manager would, which the program names from its own
// text through DIRECTORY, FILE, READ, EXISTS, WRITELN and SYSTEM, and
// which an Open dialog answers with its whole path.
TEST(TavrunNames, NamesWithCharactersOf1252ReachTheFileSystemInUtf8) {
    struct Case {
        const char* what;
        std::string name;  // UTF-8, as the module text and the file system spell it
    };
    const std::vector<Case> cases = {
        {"e acute", "caf\xC3\xA9"},
        {"u diaeresis and sharp s", "Gr\xC3\xBC\xC3\x9F" "e"},
        {"euro sign", "3\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        const std::string dir = scratch(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir + "/d-" + c.name);
        const std::string in = dir + "/d-" + c.name + "/in-" + c.name + ".txt";
        writeFile(in, "5\n");
        const std::string module =
            "DIRECTORY \"d-" + c.name + "\"\n"
            "FILE f = \"in-" + c.name + ".txt\"\n"
            "x = 0\n"
            "PRINTLN EXISTS(f)\n"
            "READ f x\n"
            "PRINTLN x\n"
            "FILE g = \"out-" + c.name + ".txt\"\n"
            "WRITELN g x + 1\n"
            "CLOSE g\n"
            "PRINTLN SYSTEM(\"printf %s '" + c.name + "' > 'sys-" + c.name + ".txt'\")\n"
            "MATRIX types =\n"
            "\x10\x14\"All\", \"*\"\n"
            "\x10\x15\"Text\", \"*.txt\"\n"
            "n = FOPENDLG(\"Pick\", \"in-" + c.name + ".txt\", types)\n"
            "PRINTLN STRLEN(n)\n"
            "PRINTLN n\n"
            "FILE h = n\n"
            "y = 0\n"
            "READ h y\n"
            "PRINTLN y\n";
        writeFile(dir + "/main.tvm", module);
        writeFile(dir + "/main.answers", "open " + in + "\n");
        const Result r = run({"--answers", "main.answers", "main.tvm"}, dir);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        // The program holds the path the dialog chose one character each.
        EXPECT_EQ(r.out, "T \n5 \n0 \n" + std::to_string(characters(in)) + " \n" + in + " \n5 \n") << c.what;
        // The dialog was offered the name as the system spells it.
        EXPECT_TRUE(has(r.err, "[Pick] Open dialog, name \"in-" + c.name + ".txt\"\n")) << c.what << ": " << r.err;

        // What the program wrote has the names a file manager shows, and
        // nothing was made under the names' 1252 bytes.
        const std::string sub = "d-" + c.name + "/";
        EXPECT_EQ(tavFileBytes(dir + "/" + sub + "out-" + c.name + ".txt").substr(0, 1), "6") << c.what;
        EXPECT_EQ(tavFileBytes(dir + "/" + sub + "sys-" + c.name + ".txt"), c.name) << c.what;
        const std::set<std::string> expected = {"main.tvm",
                                                "main.answers",
                                                "d-" + c.name,
                                                sub + "in-" + c.name + ".txt",
                                                sub + "out-" + c.name + ".txt",
                                                sub + "sys-" + c.name + ".txt"};
        EXPECT_EQ(namesUnder(dir), expected) << c.what;
    }
}

// A name the dialog gives that holds a character 1252 lacks (s circumflex)
// cannot be held by the program: FOPENDLG says so with error 10 and gives
// no name, rather than one with a ~ that could name another file.
TEST(TavrunNames, ADialogsChoiceWithACharacterThat1252LacksIsRefusedClearly) {
    const std::string dir = scratch("lacking");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string lacking = "\xC5\x9D";
    const std::string in = dir + "/in-" + lacking + ".txt";
    writeFile(in, "5\n");
    writeFile(dir + "/main.tvm",
              "PRINTLN STRLEN(\"" + lacking + "\")\n"
              "MATRIX types =\n"
              "\x10\x14\"All\", \"*\"\n"
              "\x10\x15\"Text\", \"*.txt\"\n"
              "n = FOPENDLG(\"Pick\", \"\", types)\n"
              "PRINTLN \"after \", STRLEN(n)\n");
    writeFile(dir + "/main.answers", "open " + in + "\n");
    const Result r = run({"--answers", "main.answers", "main.tvm"}, dir);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "1 \n");
    EXPECT_TRUE(has(r.err, "Main - Execution Error (line 5): File Open error (the chosen name holds a character "
                           "Windows-1252 lacks)\n"))
        << r.err;
    EXPECT_EQ(namesUnder(dir), (std::set<std::string>{"main.tvm", "main.answers", "in-" + lacking + ".txt"}));

    // Under HIDEERROR the program goes on with an empty name.
    writeFile(dir + "/hidden.tvm",
              "HIDEERROR\n"
              "MATRIX types =\n"
              "\x10\x14\"All\", \"*\"\n"
              "\x10\x15\"Text\", \"*.txt\"\n"
              "n = FSAVEDLG(\"Keep\", \"x.txt\", types)\n"
              "PRINTLN \"[\", n, \"] \", ERRVAL\n"
              "RESETERROR\n");
    writeFile(dir + "/hidden.answers", "save " + dir + "/out-" + lacking + ".txt\n");
    const Result h = run({"--answers", "hidden.answers", "hidden.tvm"}, dir);
    EXPECT_EQ(h.status, 0) << h.err;
    EXPECT_EQ(h.out, "[  ]  10 \n");
}

// The ways a name enters a program (the module text, the Input text, an
// answer to INPUT, a line of a data file another program wrote in UTF-8).
// Each sets the String n; `files` are what the way needs in the folder.
struct NameWay {
    const char* what;
    std::string lines;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;
};
std::vector<NameWay> nameWays(const std::string& utf8Name) {
    return {
        {"module text", "n = \"" + utf8Name + "\"\n", {}, {}},
        {"Input text", "n = \"\"\nREADLN INPUT n\n", {"--input", "in.txt"}, {{"in.txt", utf8Name + "\n"}}},
        {"answer", "n = \"\"\nINPUT \"Name?\" n\n", {"--answers", "a.answers"}, {{"a.answers", "input " + utf8Name + "\n"}}},
        {"data file", "FILE d = \"list.txt\"\nn = \"\"\nREADLN d n\nCLOSE d\n", {}, {{"list.txt", utf8Name + "\n"}}},
    };
}

// Every operation that hands a name to the system, each refused statement
// the snippet's last line. A File variable already bound to the name (its
// FILE refused under HIDEERROR) shows the statements after FILE refuse it
// too.
struct NameOperation {
    const char* what;
    std::string lines;
    const char* noun;
};
std::vector<NameOperation> nameOperations() {
    const std::string bound = "HIDEERROR\nFILE f = n\nRESETERROR\nSHOWERROR\n";
    return {
        {"FILE", "FILE f = n\n", "name"},
        {"WRITELN", bound + "WRITELN f \"data of f\"\n", "name"},
        {"WRITE", bound + "WRITE f 1\n", "name"},
        {"READ", bound + "x = 0\nREAD f x\n", "name"},
        {"READLN", bound + "t = \"\"\nREADLN f t\n", "name"},
        {"EXISTS", bound + "PRINTLN EXISTS(f)\n", "name"},
        {"SIZE", bound + "PRINTLN SIZE(f)\n", "name"},
        {"DELETE", bound + "DELETE f\n", "name"},
        {"DIRECTORY", "DIRECTORY n\n", "name"},
        {"BITMAP", "m = BITMAP(n)\n", "name"},
        {"SYSTEM", "PRINTLN SYSTEM(\"touch \" & n)\n", "command"},
        {"FOPENDLG", "MATRIX types =\n\x10\x14\"All\", \"*\"\n\x10\x15\"Text\", \"*.txt\"\nc = FOPENDLG(\"Pick\", n, types)\n",
         "name"},
        {"FSAVEDLG", "MATRIX types =\n\x10\x14\"All\", \"*\"\n\x10\x15\"Text\", \"*.txt\"\nc = FSAVEDLG(\"Keep\", n, types)\n",
         "name"},
    };
}

int lineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// For each way a name enters and each operation: a name holding a
// character 1252 lacks is error 10 at the statement, the message naming the
// character by its code point, and the folder holds what it held before
// (nothing written, deleted, made or run). On a system that turned the
// character into ~, WRITELN made "~.txt", SYSTEM touched it, and the Input
// text, answer and data file names met the module's in one file.
TEST(TavrunNames, ANameWithACharacterThat1252LacksIsRefusedWhereverItEnters) {
    const struct {
        std::string name;  // UTF-8
        std::string code;
    } names[] = {
        {"\xC5\x9D.txt", "U+015D"},                                     // s circumflex
        {"\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5.txt", "U+0434"},  // Cyrillic "data"
    };
    for (const auto& nm : names) {
        for (const NameWay& way : nameWays(nm.name)) {
            for (const NameOperation& op : nameOperations()) {
                const std::string what = std::string(way.what) + " / " + op.what + " / " + nm.code;
                const std::string dir = scratch("refused");
                fs::remove_all(dir);
                fs::create_directories(dir);
                // A file under the name the character's ~ would give: no
                // operation may find, read or delete it either.
                writeFile(dir + "/~.txt", "7\n");
                writeFile(dir + "/~~~~~~.txt", "7\n");
                for (const auto& [file, bytes] : way.files) writeFile(dir + "/" + file, bytes);
                const std::string module = way.lines + op.lines;
                writeFile(dir + "/main.tvm", module);
                const std::set<std::string> before = namesUnder(dir);
                std::vector<std::string> args = way.args;
                args.push_back("main.tvm");
                const Result r = run(args, dir);
                EXPECT_EQ(r.status, 2) << what << ": " << r.err;
                const std::string message = "Main - Execution Error (line " + std::to_string(lineCount(module)) +
                                            "): File Open error (" + op.noun + " holds " + nm.code +
                                            ", which Windows-1252 lacks)\n";
                EXPECT_TRUE(has(r.err, message)) << what << ": " << r.err;
                EXPECT_EQ(namesUnder(dir), before) << what;
                EXPECT_EQ(tavFileBytes(dir + "/~.txt"), "7\n") << what;
                EXPECT_EQ(tavFileBytes(dir + "/~~~~~~.txt"), "7\n") << what;
                EXPECT_EQ(r.out.find('7'), std::string::npos) << what << ": " << r.out;
            }
        }
    }
}

// A library's name holding a character 1252 lacks loads nothing: not the
// library its ~ would name, which stands beside the program here.
TEST(TavrunNames, ALibraryNameWithACharacterThat1252LacksLoadsNothing) {
    const std::string dir = scratch("dll");
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(fs::path(kLibs) / "sub" / "libtavlink_c.so", fs::path(dir) / "libm~.so");
    writeFile(dir + "/uses.tvm", moduleText({{0, 0, "DLL \"./libm\xD1\x88.so\""},
                                             {0, 0, "DFUNC DOUBLE negate(DOUBLE x)"},
                                             {0, 0, "PRINTLN \"linked\""}}));
    const Result r = run({"uses.tvm"}, dir);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(has(r.err, "Main - Link Error: Cannot open DLL: \"./libm\xEF\xBF\xBD.so\": name holds U+0448, which "
                           "Windows-1252 lacks"))
        << r.err;
}

// The two files: two names of characters 1252 lacks, each written
// under HIDEERROR, never meet in one file; nothing is written at all.
TEST(TavrunNames, TwoNamesOfCharacters1252LacksNeverMeetInOneFile) {
    const std::string dir = scratch("meet");
    fs::remove_all(dir);
    fs::create_directories(dir);
    writeFile(dir + "/main.tvm",
              "HIDEERROR\n"
              "FILE f = \"\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5.txt\"\n"
              "WRITELN f \"data of f\"\n"
              "PRINTLN ERRVAL\n"
              "RESETERROR\n"
              "FILE g = \"\xD0\xBE\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0.txt\"\n"
              "WRITELN g \"data of g\"\n"
              "PRINTLN ERRVAL\n"
              "RESETERROR\n"
              "FILE h = \"\xC5\x9D.txt\"\n"
              "WRITELN h \"data of h\"\n"
              "FILE k = \"\xC4\x89.txt\"\n"
              "WRITELN k \"data of k\"\n"
              "PRINTLN ERRVAL\n"
              "RESETERROR\n");
    const Result r = run({"main.tvm"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "10 \n10 \n10 \n");
    EXPECT_EQ(namesUnder(dir), (std::set<std::string>{"main.tvm"}));
}

// UTF-8 names whose characters 1252 holds go there and back through every
// way a name enters, also through a list another program (ls) wrote and a
// 1252 list from elsewhere; what WRITELN writes into a text data file is
// UTF-8, which the same tools read back.
TEST(TavrunNames, NamesOfCharacters1252HoldsRoundTripThroughEveryWay) {
    const std::string cafe = "caf\xC3\xA9.txt";
    for (const NameWay& way : nameWays(cafe)) {
        const std::string dir = scratch("roundtrip");
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeFile(dir + "/" + cafe, "5\n");
        for (const auto& [file, bytes] : way.files) writeFile(dir + "/" + file, bytes);
        writeFile(dir + "/main.tvm", way.lines +
                                         "FILE f = n\n"
                                         "x = 0\n"
                                         "READ f x\n"
                                         "PRINTLN x, EXISTS(f), SIZE(f)\n"
                                         "FILE g = \"names.txt\"\n"
                                         "WRITELN g n\n"
                                         "CLOSE g\n");
        std::vector<std::string> args = way.args;
        args.push_back("main.tvm");
        const Result r = run(args, dir);
        ASSERT_EQ(r.status, 0) << way.what << ": " << r.err;
        EXPECT_EQ(r.out, "5 T 2 \n") << way.what;
        // Linux tools read the name the program wrote: grep finds it.
        EXPECT_EQ(tavFileBytes(dir + "/names.txt"), cafe + " \n") << way.what;
    }

    // A list written by ls, and one in 1252 from another system.
    const std::string dir = scratch("lists");
    fs::remove_all(dir);
    fs::create_directories(dir);
    writeFile(dir + "/" + cafe, "5\n");
    writeFile(dir + "/old.lst", "caf\xE9.txt\r\n");
    writeFile(dir + "/main.tvm",
              "PRINTLN SYSTEM(\"ls caf* > new.lst\")\n"
              "n = \"\"\n"
              "FILE d = \"new.lst\"\n"
              "READLN d n\n"
              "FILE f = n\n"
              "x = 0\n"
              "READ f x\n"
              "PRINTLN STRLEN(n), x\n"
              "FILE o = \"old.lst\"\n"
              "READLN o n\n"
              "FILE f = n\n"
              "READ f x\n"
              "PRINTLN STRLEN(n), x + 1\n"
              "FILE g = \"out.lst\"\n"
              "WRITE g n\n"
              "CLOSE g\n"
              "PRINTLN SYSTEM(\"grep -c '^caf\xC3\xA9' out.lst > count.txt\")\n");
    const Result r = run({"main.tvm"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0 \n8 5 \n8 6 \n0 \n");
    EXPECT_EQ(tavFileBytes(dir + "/count.txt"), "1\n");
}

// The size fstat gives settles a file that is too large: it is refused
// before a byte is read (the process never holds the 64 MiB it would have
// read), with the size in the message.
TEST(TavrunLimits, ATooLargeFileIsRefusedFromItsSize) {
    const std::string dir = scratch("large");
    const std::string big = dir + "/big.tvm";
    const std::uint64_t size = 100u << 20;  // sparse: no disk taken
    {
        const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
        ::close(fd);
    }
    writeFile(dir + "/small.tvm", "PRINTLN 1\n");
    // The most the child held, from the kernel's count.
    auto runMeasured = [&](const std::vector<std::string>& args, long& maxKiB) {
        const std::string out = dir + "/out.txt", err = dir + "/err.txt";
        const pid_t pid = start(args, dir, out, err);
        int status = 0;
        struct rusage usage {};
        EXPECT_EQ(wait4(pid, &status, 0, &usage), pid);
        maxKiB = usage.ru_maxrss;
        Result r;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = tavFileBytes(out);
        r.err = tavFileBytes(err);
        return r;
    };
    long smallKiB = 0;
    const Result s = runMeasured({"small.tvm"}, smallKiB);
    ASSERT_EQ(s.status, 0) << s.err;
    const std::string refusal = "big.tvm: file too large (" + std::to_string(size) + " bytes, more than " +
                                std::to_string(qRunFileLimit) + ")";
    const std::vector<std::vector<std::string>> cases = {
        {"big.tvm"}, {"--input", "big.tvm", "small.tvm"}, {"--answers", "big.tvm", "small.tvm"}};
    for (const auto& args : cases) {
        long kiB = 0;
        const Result r = runMeasured(args, kiB);
        EXPECT_EQ(r.status, 64) << args[0];
        EXPECT_EQ(r.err, "tavrun: " + refusal + "\n") << args[0];
        // Reading up to the limit took 64 MiB more than a small run holds.
        EXPECT_LT(kiB, smallKiB + 16 * 1024) << args[0] << ": " << kiB << " KiB against " << smallKiB;
    }
}

// An editor's byte-order mark before the first answer is skipped, as it is
// before a module text or an Input text.
TEST(TavrunAnswers, AByteOrderMarkBeforeTheFirstAnswerIsSkipped) {
    const std::string dir = scratch("bom");
    writeFile(dir + "/main.tvm", "t = \"\"\nINPUT \"Name?\" t\nPRINTLN t\nPRINTLN YNMESSAGE(\"Q\", \"go?\")\n");
    const struct {
        std::string answers;
        std::string out;
    } cases[] = {
        {"\xEF\xBB\xBFinput caf\xC3\xA9\nbutton No\n", "caf\xC3\xA9 \n-1 \n"},
        {"\xEF\xBB\xBF# a comment first\r\ninput x\r\nbutton Yes\r\n", "x \n1 \n"},
        {"\xEF\xBB\xBF", " \n1 \n"},
    };
    for (const auto& c : cases) {
        writeFile(dir + "/a.answers", c.answers);
        const Result r = run({"--answers", "a.answers", "main.tvm"}, dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.answers;
    }
    // A mark anywhere else is the answer's own text.
    writeFile(dir + "/a.answers", "input x\n\xEF\xBB\xBFinput y\n");
    const Result r = run({"--answers", "a.answers", "main.tvm"}, dir);
    EXPECT_EQ(r.status, 64);
    EXPECT_TRUE(has(r.err, "line 2: unknown answer \"\xEF\xBB\xBFinput\"")) << r.err;
}

// Words from outside repeated in a message show a control byte, 127 and a
// byte that is not UTF-8 as \xHH: a bad answers file or argument cannot
// write control sequences to the terminal, and what is text stays.
TEST(TavrunMessages, BytesThatAreNotTextAreEscaped) {
    const std::string dir = scratch("escape");
    writeFile(dir + "/main.tvm", "PRINTLN 1\n");
    const struct {
        std::string answers;
        std::string message;
    } cases[] = {
        {"\x1B[2Jwipe\n", "line 1: unknown answer \"\\x1B[2Jwipe\""},
        {"ok\x07\x7F\n", "line 1: unknown answer \"ok\\x07\\x7F\""},
        {"caf\xE9\n", "line 1: unknown answer \"caf\\xE9\""},
        {"caf\xC3\xA9\n", "line 1: unknown answer \"caf\xC3\xA9\""},
        {"button \x1B]0;x\x07\n", "line 1: unknown button \"\\x1B]0;x\\x07\""},
    };
    for (const auto& c : cases) {
        writeFile(dir + "/a.answers", c.answers);
        const Result r = run({"--answers", "a.answers", "main.tvm"}, dir);
        EXPECT_EQ(r.status, 64);
        EXPECT_TRUE(has(r.err, c.message)) << r.err;
        EXPECT_EQ(r.err.find('\x1B'), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\x07'), std::string::npos) << r.err;
    }
    const Result u = run({"--bad\x1B[2J\xFF", "main.tvm"}, dir);
    EXPECT_EQ(u.status, 64);
    EXPECT_TRUE(has(u.err, "tavrun: unknown option --bad\\x1B[2J\\xFF\n")) << u.err;
}

// The usage names every limit a user or a file meets.
TEST(TavrunLimits, TheUsageListsEveryLimit) {
    const Result h = run({"--help"});
    EXPECT_EQ(h.status, 0);
    for (const char* part : {"64 MiB", "refused from its size", "32,767", "500 characters", "byte-order",
                             "71  not enough memory", "linking", "\\xHH", "at most 256", "1 to 100000",
                             "from 0 to 1024", "a thread that", "less 16 MiB"})
        EXPECT_TRUE(has(h.out, part)) << part;
}

// A module of more lines than a module may hold is a compile error, as the
// usage says.
TEST(TavrunLimits, AModuleOfMoreThan32767LinesIsACompileError) {
    const std::string dir = scratch("lines");
    std::string text;
    for (int i = 0; i < 32768; ++i) text += "x = 1\n";
    text += "PRINTLN x\n";
    writeFile(dir + "/long.tvm", text);
    const Result r = run({"long.tvm"}, dir);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(has(r.err, "Number of lines of a module cannot exceed 32767")) << r.err;
    EXPECT_EQ(r.out, "");
}

// ---- memory that runs out before the run, in this process

// A run of tavrun's own path here, its messages kept; with a failure plan,
// whether its failure came.
struct InProcess {
    int status = -1;
    std::string messages;
    bool failed = false;
};

// failAfter < 0: no failure. Otherwise the allocation after `failAfter`
// more fails, the C++ library's blocks counted as in a run.
InProcess runHere(const qRunRequest& request, long failAfter = -1) {
    InProcess r;
    std::FILE* out = std::tmpfile();
    std::FILE* messages = std::tmpfile();
    if (!out || !messages) {
        ADD_FAILURE() << "no scratch file";
        if (out) std::fclose(out);
        if (messages) std::fclose(messages);
        return r;
    }
    if (failAfter < 0) {
        r.status = qRunProgram(request, out, messages);
    } else {
        qMemRunScope counted;
        qMemFailureScope plan(failAfter);
        r.status = qRunProgram(request, out, messages);
        r.failed = !qMemFailurePending();
    }
    std::fflush(messages);
    std::rewind(messages);
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, messages)) > 0;) r.messages.append(chunk, got);
    std::fclose(out);
    std::fclose(messages);
    return r;
}

// Every allocation of reading, compiling, linking and running a program
// fails in turn (the C++ library's blocks too, as in a run): memory that
// runs out before the run ends tavrun with 71 and a message that says so,
// never with the status of a fault in the program's text (1) or of a file
// that cannot be read (64); within the run it is error 35 at its line (2).
TEST(TavrunMemory, MemoryThatRunsOutBeforeTheRunExitsWith71) {
    const std::string dir = scratch("memory");
    writeFile(dir + "/main.tvm",
              "FUNCTION twice(v) = 2 * v\n"
              "ARRAY a = 1, 2, 3\n"
              "s = \"caf\xC3\xA9\"\n"
              "PRINTLN twice(a), s, geo.area(2)\n");
    writeFile(dir + "/geo.tvm", "FUNCTION area(r) = PI * r ^ 2\n");
    qRunRequest request;
    request.modules = {dir + "/main.tvm", dir + "/geo.tvm"};
    // A limit of its own: the default is worked out from the system's
    // figures at the run's start, outside any run, where this test's plan
    // would otherwise fail it too.
    request.memoryLimit = std::uint64_t{1} << 30;
    {
        const InProcess whole = runHere(request);
        ASSERT_EQ(whole.status, 0) << whole.messages;
    }
    int beforeRun = 0, inRun = 0, compileMessages = 0, readMessages = 0;
    for (long skip = 0;; ++skip) {
        const InProcess r = runHere(request, skip);
        if (!r.failed) {
            EXPECT_EQ(r.status, 0) << "skip " << skip << ": " << r.messages;
            break;
        }
        ASSERT_LT(skip, 200000) << "the failures never end";
        if (r.status == RUN_EXIT_NO_MEMORY) {
            ++beforeRun;
            const bool said = has(r.messages, "Insufficient memory to complete compilation") ||
                              has(r.messages, "not enough memory") || has(r.messages, "Link Error");
            EXPECT_TRUE(said) << "skip " << skip << ": " << r.messages;
            compileMessages += has(r.messages, "Insufficient memory to complete compilation") ? 1 : 0;
            readMessages += has(r.messages, "not enough memory for line") ? 1 : 0;
        } else if (r.status == RUN_EXIT_RUNTIME_ERROR) {
            ++inRun;
            EXPECT_TRUE(has(r.messages, "Memory allocation failed")) << "skip " << skip << ": " << r.messages;
        } else {
            // A failure the program's path absorbed (a cache given back, a
            // fallback) lets the run end normally; nothing else may come.
            EXPECT_EQ(r.status, 0) << "skip " << skip << ": " << r.messages;
        }
        if (r.status == RUN_EXIT_COMPILE_OR_LINK || r.status == RUN_EXIT_USAGE) break;  // reported above
    }
    EXPECT_GT(compileMessages, 0);
    EXPECT_GT(readMessages, 0);
    EXPECT_GT(beforeRun, compileMessages);
    EXPECT_GT(inRun, 0);
}

}  // namespace
