// The string, message and system built-ins called in process on an operand
// stack: the opcode table reaches them; statements mark the variables they
// change; SYSTEM and DIRECTORY work in the program's folder and leave the
// process's own alone; CLOCK and TIME read the run clock; BITMAP refuses
// what it cannot load; the message boxes reach the headless record.
#include "interp/qexecutor.h"
#include "interp/qexstack.h"
#include "interp/qmessagebuiltins.h"
#include "interp/qopcodes.h"
#include "interp/qstringbuiltins.h"
#include "interp/qsystembuiltins.h"
#include "platform/qimage.h"
#include "platform/qui.h"

#include "test_helpers.h"
#include "values/qruntimeerror.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Calls a handler directly on a bare executor: a test pushes the arguments, calls the handler,
// then reads errorCode and the stack. Program variables are owned by programVars, temporaries by
// the stack once they are pushed.
struct BuiltinFixture : ::testing::Test {
    qExecutor ex{nullptr, nullptr, nullptr};
    qExStack stack{8};
    void SetUp() override {
        ex.operandStack = &stack;
        // Done before the first push of each test.
        stack.fillPools();
    }
    void TearDown() override {
        while (stack.top >= 0) stack.pop();
        // The stack is emptied first because it may still point at one of these variables, which
        // popping leaves for this loop to destroy.
        for (qVar* v : programVars) qVar::destroy(v);
    }
    std::vector<qVar*> programVars;
    // A program variable holding a string (the stack leaves it alone).
    qVar* programString(const char* name, const char* text) {
        // Starts as a temporary and becomes a program variable through VF_PROGRAM, so a test can
        // still read it after a handler has popped it. The fixture destroys it, never the test.
        qVar* v = stringTemp(text);
        v->name = qStrDup(name);
        v->flags = VF_PROGRAM;
        programVars.push_back(v);
        return v;
    }
    // A failed ASSERT_TRUE leaves this helper only; the calling test runs on.
    void push(qVar* v) { ASSERT_TRUE(stack.push(v)); }
    void call(qBuiltinHandler h, int16_t operand = 0) {
        // Handlers read the operand from the executor, so it is set on every call. With the
        // default of 0, nothing carries over from the call before.
        ex.operand = operand;
        h(ex);
    }
    // This and topReal look at the top item without popping it, so check first that the stack is
    // not empty.
    std::string topString() const { return stack.peek()->data->stringValue(); }
    double topReal() const { return stack.peek()->data->realValue(); }
};

// A folder of the running test's own.
std::string scratch() {
    // The folder is named after suite and test, such as
    // BuiltinFixture.ClockAndTimeReadTheRunClock, so tests do not share files. Remains of an
    // earlier run are deleted. The path is made canonical last, since that needs an existing
    // folder, and links are then resolved before tests compare the path as text.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::path(TAV_TEST_TMP) / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return fs::canonical(dir).string();
}

std::string cwd() {
    char buf[PATH_MAX];
    // A failing getcwd gives the empty string.
    return getcwd(buf, sizeof buf) ? buf : "";
}

TEST(BuiltinTable, TextMessageAndSystemOpcodesReachTheirHandlers) {
    const std::pair<int, qBuiltinHandler> rows[] = {
        {OP_FN_STRLEN, builtinStrLen},    {OP_FN_STRUPPER, builtinStrUpper},   {OP_FN_STRLOWER, builtinStrLower},    {OP_FN_STRPOS, builtinStrPos},
        {OP_FN_STRSUB, builtinStrSub},    {OP_STRINS, builtinStrIns},     {OP_STRDEL, builtinStrDel},      {OP_FN_STRTONUM, builtinStrToNum},
        {OP_FN_NUMTOSTR, builtinNumToStr},  {OP_MESSAGE, builtinMessage},    {OP_WMESSAGE, builtinWMessage},    {OP_SMESSAGE, builtinSMessage},
        {OP_YNMESSAGE, builtinYNMessage}, {OP_YNCMESSAGE, builtinYNCMessage}, {OP_OCMESSAGE, builtinOCMessage},   {OP_FN_ODD, builtinOdd},
        {OP_FN_EVEN, builtinEven},      {OP_FN_BITMAP, builtinBitmap},     {OP_FN_CLOCK, builtinClock},       {OP_FN_TIME, builtinTime},
        {OP_DIRECTORY, builtinDirectory}, {OP_SYSTEM, builtinSystem},
    };
    // Compares the function pointers themselves, so two swapped entries fail too; the opcode is
    // printed to show which row is wrong.
    for (const auto& [op, h] : rows) EXPECT_EQ(qExecutor::builtinHandler(op), h) << op;
}

TEST_F(BuiltinFixture, StatementsMarkTheVariableFunctionsLeaveItAlone) {
    struct Case {
        const char* name;
        qBuiltinHandler handler;
        int16_t operand;
        std::vector<double> further;  // numbers after s
        const char* text;             // a string argument after them (null: none)
        const char* after;
    };
    // Positions count the characters kept in front: STRINS at 1 gives A + XY + BCDE, and STRDEL 1,
    // 2 keeps A, drops BC and leaves ADE. Operand 1 tells STRDEL that a count follows; with 0 it
    // cuts everything from the position on, so 3 leaves ABC. For STRLEN operand 1 selects the
    // statement, which cuts the string to the given length.
    const Case cases[] = {
        {"STRINS", builtinStrIns, 0, {1}, "XY", "AXYBCDE"},
        {"STRDEL", builtinStrDel, 1, {1, 2}, nullptr, "ADE"},
        {"STRDEL short", builtinStrDel, 0, {3}, nullptr, "ABC"},
        {"STRLEN statement", builtinStrLen, 1, {2}, nullptr, "AB"},
    };
    for (const Case& c : cases) {
        qVar* s = programString("s", "ABCDE");
        // The variable itself is pushed, not a copy, so the handler can change it in place. It
        // lies deepest, under the numbers and the text, as arguments are pushed from left to
        // right.
        push(s);
        for (double x : c.further) push(realTemp(x));
        if (c.text) push(stringTemp(c.text));
        call(c.handler, c.operand);
        EXPECT_EQ(ex.errorCode, 0) << c.name;
        EXPECT_EQ(stack.top, -1) << c.name;  // statements leave nothing
        EXPECT_EQ(s->data->stringValue(), c.after) << c.name;
        EXPECT_EQ(s->flags & VF_CHANGED, VF_CHANGED) << c.name;
    }
    // A function of a program variable: a new temporary, the variable
    // unchanged and unmarked.
    qVar* u = programString("u", "keep");
    // The default operand 0 and a program variable as argument: the handler has to build its
    // result in a new object, which the pointer comparison below confirms.
    push(u);
    call(builtinStrUpper);
    ASSERT_EQ(stack.top, 0);
    EXPECT_NE(stack.peek(), u);
    EXPECT_EQ(topString(), "KEEP");
    EXPECT_EQ(u->data->stringValue(), "keep");
    EXPECT_EQ(u->flags & VF_CHANGED, 0);
}

TEST_F(BuiltinFixture, ChecksInTheirOrderAndPendingErrors) {
    // STRPOS with only one item: the first argument is missing.
    push(stringTemp("abc"));
    call(builtinStrPos);
    EXPECT_EQ(ex.errorCode, RTE_STACK);
    // The one item that was there is left for the caller to pop.
    EXPECT_EQ(stack.top, 0);
    stack.pop();

    // STRSUB: an undefined start is reported before a wrong type of s.
    ex.errorCode = 0;
    // Both arguments are bad here, a number in place of s and a start without a value, so the code
    // reported shows which check runs first.
    push(realTemp(1));
    qVar* p = namedVar("p", VT_REAL);
    programVars.push_back(p);
    push(p);
    call(builtinStrSub);
    EXPECT_EQ(ex.errorCode, RTE_UNDEFINED_VARIABLE);
    EXPECT_STREQ(ex.errorVarName, "p");
    EXPECT_EQ(stack.top, 0);  // one item left where s was
    stack.pop();

    // With an error of 5 or more pending nothing is computed.
    ex.errorCode = RTE_DIMENSION;
    // The pointer is kept to show that the very same object is still there afterwards: the start
    // is dropped and s stays untouched in the place of the result.
    qVar* s = stringTemp("HELLO");
    push(s);
    push(realTemp(1));
    call(builtinStrSub);
    EXPECT_EQ(ex.errorCode, RTE_DIMENSION);
    ASSERT_EQ(stack.top, 0);
    EXPECT_EQ(stack.peek(), s);
    EXPECT_EQ(topString(), "HELLO");
}

TEST_F(BuiltinFixture, SystemRunsInTheProgramsFolderAndKeepsTheProcesssOwn) {
    const std::string dir = scratch();
    fs::create_directories(dir + "/sub");
    const std::string before = cwd();
    // Set without a closing slash. The handler has to join the parts properly and end the new
    // folder with one, which later file names are appended to.
    ex.runName = dir;
    push(stringTemp("sub"));
    call(builtinDirectory);
    EXPECT_EQ(ex.errorCode, 0);
    EXPECT_EQ(stack.top, -1);
    EXPECT_EQ(ex.runName, dir + "/sub/");

    // The relative file name shows where the shell ran: out.txt must turn up in sub, while the
    // test's own working directory is compared with before further down.
    push(stringTemp("echo hi > out.txt"));
    call(builtinSystem);
    EXPECT_EQ(ex.errorCode, 0);
    ASSERT_EQ(stack.top, 0);
    EXPECT_EQ(topReal(), 0.0);
    stack.pop();
    std::ifstream out(dir + "/sub/out.txt");
    std::string line;
    EXPECT_TRUE(std::getline(out, line));
    EXPECT_EQ(line, "hi");
    EXPECT_EQ(cwd(), before);

    struct Case {
        const char* cmd;
        double status;
    };
    // An exit status comes back as it is. A shell ended by a signal gives 128 plus its number, so
    // kill -9 on the shell itself gives 137, and 127 is the shell's own answer for a command it
    // cannot find.
    const Case cases[] = {{"exit 3", 3}, {"true", 0}, {"kill -9 $$", 128 + 9}, {"no-such-command-tav 2>/dev/null", 127}};
    for (const Case& c : cases) {
        push(stringTemp(c.cmd));
        call(builtinSystem);
        EXPECT_EQ(ex.errorCode, 0) << c.cmd;
        EXPECT_EQ(topReal(), c.status) << c.cmd;
        stack.pop();
    }
    // A folder that cannot be entered: no shell runs.
    ex.runName = dir + "/gone/";
    push(stringTemp("true"));
    call(builtinSystem);
    // -1 cannot be confused with a command's status, as those start at 0.
    EXPECT_EQ(topReal(), -1.0);
    stack.pop();
    // An argument error: 25, and the item is the result -1.
    push(realTemp(5));
    call(builtinSystem);
    EXPECT_EQ(ex.errorCode, RTE_TYPE);
    ASSERT_EQ(stack.top, 0);
}

TEST_F(BuiltinFixture, DirectoryChainsAndKeepsAFolderThatIsMissing) {
    const std::string dir = scratch();
    fs::create_directories(dir + "/a/b");
    ex.runName = dir;
    // The second step is resolved against what the first one left in runName: dir becomes dir/a/
    // and then dir/a/b/.
    for (const char* step : {"a", "b"}) {
        push(stringTemp(step));
        call(builtinDirectory);
    }
    EXPECT_EQ(ex.errorCode, 0);
    EXPECT_EQ(ex.runName, dir + "/a/b/");
    // An absolute path replaces the folder.
    push(stringTemp(dir.c_str()));
    call(builtinDirectory);
    EXPECT_EQ(ex.runName, dir + "/");
    // A missing folder: 30, and the new value holds, so that file
    // statements do not write into the old folder.
    push(stringTemp("missing"));
    call(builtinDirectory);
    EXPECT_EQ(ex.errorCode, RTE_PATH_NOT_FOUND);
    EXPECT_EQ(ex.runName, dir + "/missing/");
    EXPECT_EQ(stack.top, -1);
    // The empty string.
    ex.errorCode = 0;
    ex.runName = dir;
    push(stringTemp(""));
    call(builtinDirectory);
    EXPECT_EQ(ex.errorCode, RTE_PATH_NOT_FOUND);
    // Unlike a missing folder, an empty name leaves runName exactly as it was, without even a
    // slash added.
    EXPECT_EQ(ex.runName, dir);
}

// A run clock that stands still: ticks holds whatever the test puts there and the calendar time is
// constant, so results can be compared exactly.
struct FixedClock : qRunClock {
    int64_t ticks = 0;
    int64_t now() override { return ticks; }
    std::time_t calendarTime() override { return 1700000000; }  // 2023-11-14 22:13:20 UTC
};

TEST_F(BuiltinFixture, ClockAndTimeReadTheRunClock) {
    FixedClock clock;
    ex.clock = &clock;
    clock.ticks = 1234;
    call(builtinClock);
    ASSERT_EQ(stack.top, 0);
    EXPECT_EQ(topReal(), 1234.0);
    stack.pop();

    const char* tz = std::getenv("TZ");
    // Copied at once, because the setenv calls below may invalidate the pointer that getenv
    // returned.
    const std::string saved = tz ? tz : "";
    // The text is in local time, so the zone is fixed first; tzset makes the library take up the
    // change.
    setenv("TZ", "UTC", 1);
    tzset();
    call(builtinTime);
    ASSERT_EQ(stack.top, 0);
    EXPECT_EQ(topString(), "11/14/23 22:13:20");
    stack.pop();
    setenv("TZ", "EST5", 1);  // five hours behind, no summer time
    tzset();
    EXPECT_EQ(qTimeText(1700000000), "11/14/23 17:13:20");
    // An unset TZ is not the same as an empty one, so the variable is removed again if it was not
    // there before.
    if (tz) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

// Stands in for the image decoder: records the path it was asked for and hands out a prepared
// image, or fails when ok is false.
struct FakeImages : qImageService {
    qPixelImage image;
    bool ok = true;
    std::string asked;
    bool load(const std::string& path, qPixelImage& out) override {
        asked = path;
        if (ok) out = image;
        return ok;
    }
};

TEST_F(BuiltinFixture, BitmapNamesItsFileFromTheFolderAndRefusesWhatItCannotLoad) {
    FakeImages images;
    // The fake is a local object, so the previous service is kept and put back at the end.
    qImageService* previous = qSetImageService(&images);
    images.image.width = 2;
    images.image.height = 1;
    images.image.pixels = {0x010203, 0xFFFFFF};
    ex.runName = "/data/pictures/";
    push(stringTemp("p.bmp"));
    call(builtinBitmap);
    EXPECT_EQ(ex.errorCode, 0);
    EXPECT_EQ(images.asked, "/data/pictures/p.bmp");
    ASSERT_EQ(stack.top, 0);
    qVar* m = stack.peek();
    // Rows come first: the image of width 2 and height 1 becomes a 1 by 2 matrix, and elementAt(0)
    // is its only row. A pixel keeps its packed value as a number, so 0x010203 reads 66051.
    ASSERT_EQ(m->rank, 2);
    EXPECT_EQ(m->dims[0], 1u);
    EXPECT_EQ(m->dims[1], 2u);
    EXPECT_EQ(m->data->elementAt(0)->realAt(0), 65536.0 + 2 * 256 + 3);
    EXPECT_EQ(m->data->elementAt(0)->realAt(1), 16777215.0);
    stack.pop();

    struct Case {
        const char* name;
        bool loads;
        int32_t width;
        int code;
    };
    // The empty name fails although the fake would load it. In the wide case only the width grows
    // while the pixel list keeps two entries, so the extent must be refused before pixels are
    // read.
    const Case cases[] = {
        {"", true, 2, RTE_FILE_OPEN},                                  // the empty name
        {"bad.bmp", false, 2, RTE_FILE_OPEN},                          // does not decode
        {"wide.bmp", true, static_cast<int32_t>(qMaxExtent) + 1, RTE_CAPACITY_EXCEEDED},
    };
    for (const Case& c : cases) {
        ex.errorCode = 0;
        images.ok = c.loads;
        images.image.width = c.width;
        push(stringTemp(c.name));
        call(builtinBitmap);
        EXPECT_EQ(ex.errorCode, c.code) << c.name;
        // One item stands in the argument's place even after an error, so each round has exactly
        // one to pop.
        EXPECT_EQ(stack.top, 0) << c.name;
        stack.pop();
    }
    // No service installed: nothing can be opened.
    qSetImageService(nullptr);
    ex.errorCode = 0;
    push(stringTemp("p.bmp"));
    call(builtinBitmap);
    EXPECT_EQ(ex.errorCode, RTE_FILE_OPEN);
    qSetImageService(previous);
}

TEST_F(BuiltinFixture, MessageBoxesReachTheHeadlessRecord) {
    qHeadlessUI ui(nullptr);
    // Makes ui the target of the message boxes until the test ends.
    qUIScope scope(ui);
    struct Case {
        qBuiltinHandler handler;
        int16_t operand;
        int32_t button;  // 0: not scripted
        uint32_t style;
        double answer;   // function forms
    };
    // As functions the boxes answer 1 for Yes or OK, -1 for No and 0 for Cancel. The last row
    // presses OK with operand 0: the box is shown with the same style but no answer is pushed.
    const Case cases[] = {
        {builtinMessage, 0, 0, 0x40, 0},      {builtinWMessage, 0, 0, 0x30, 0},
        {builtinSMessage, 0, 0, 0x10, 0},     {builtinYNMessage, 1, qIDNO, 0x24, -1},
        {builtinYNMessage, 1, qIDYES, 0x24, 1}, {builtinYNCMessage, 1, qIDCANCEL, 0x23, 0},
        {builtinOCMessage, 1, qIDOK, 0x21, 1},  {builtinOCMessage, 0, qIDOK, 0x21, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The answer has to be scripted before the call, since the handler returns only once the
        // box has its button.
        if (c.button) ui.answerButton(c.button);
        const std::string caption = "Caption " + std::to_string(n), text = "Text " + std::to_string(n);
        push(stringTemp(caption.c_str()));
        push(stringTemp(text.c_str()));
        call(c.handler, c.operand);
        EXPECT_EQ(ex.errorCode, 0) << n;
        // One box per call. The numbered caption and text tie the newest request to this round and
        // would reveal the two being swapped.
        ASSERT_EQ(ui.requests().size(), static_cast<std::size_t>(n + 1));
        EXPECT_EQ(ui.requests().back().caption, caption);
        EXPECT_EQ(ui.requests().back().text, text);
        EXPECT_EQ(ui.requests().back().style, c.style) << n;
        if (c.operand) {
            ASSERT_EQ(stack.top, 0) << n;
            EXPECT_EQ(topReal(), c.answer) << n;
            stack.pop();
        } else {
            EXPECT_EQ(stack.top, -1) << n;
        }
        ++n;
    }
    EXPECT_EQ(ui.mismatches(), 0);
    // An array text: 8 naming it, no box.
    push(stringTemp("Caption"));
    const uint32_t two = 2;
    qVar* arr = qVar::allocate();
    int err = 0;
    arr->initShaped(VK_VARIABLE, VT_STRING, 1, &two, &err);
    push(arr);
    call(builtinMessage);
    EXPECT_EQ(ex.errorCode, RTE_DIMENSION);
    EXPECT_EQ(stack.top, -1);
    // The count is still that of the loop, so the bad text was found before a box was opened.
    EXPECT_EQ(ui.requests().size(), static_cast<std::size_t>(n));
}

}  // namespace
