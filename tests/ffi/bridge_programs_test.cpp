// The user-library bridge seen from programs run through tavrun: every
// native type as argument and result, in-place conversions, packed
// structures, callbacks (against numpy oracles), the error function with
// and without unwind tables, threads, interrupts and link messages. The
// library is tests/ffi/libs/tavffi.c, built twice by CMake.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/childproc.h"
#include "tests/common/progtext.h"
#include "tests/common/tavtest.h"

namespace {

namespace fs = std::filesystem;

const std::string kTavrun = TAVRUN_PATH;
const std::string kLibs = TAV_FFI_LIBS;
const std::string kLib = kLibs + "/libtavffi.so";
const std::string kNoUnwind = kLibs + "/libtavffi_nounwind.so";

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

std::string scratch() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::path(TAV_TEST_TMP) / (std::string(info->test_suite_name()) + "." + info->name());
    fs::create_directories(dir);
    return dir.string();
}

std::string dll(const std::string& lib) { return "DLL \"" + lib + "\"\n"; }

pid_t start(const std::string& text, const std::string& dir, const char* memoryLimit = nullptr) {
    std::ofstream(dir + "/prog.tvm", std::ios::binary) << text;
    // The output of an earlier run in the same folder must not pass for
    // this run's before the child has truncated it.
    std::error_code gone;
    fs::remove(dir + "/out.txt", gone);
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(dir.c_str()) != 0) _exit(125);
    FILE* o = std::freopen("out.txt", "w", stdout);
    FILE* e = std::freopen("err.txt", "w", stderr);
    if (!o || !e) _exit(125);
    if (memoryLimit)
        execl(kTavrun.c_str(), kTavrun.c_str(), "--memory-limit", memoryLimit, "prog.tvm", static_cast<char*>(nullptr));
    else
        execl(kTavrun.c_str(), kTavrun.c_str(), "prog.tvm", static_cast<char*>(nullptr));
    _exit(126);
}

// Waits for the child (a limit of its own: a hung one fails the test at
// the caller's line, status -1) and reads what it wrote.
Result finish(pid_t pid, const std::string& dir, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    Result r;
    r.status = tavWaitChild(pid, kTavChildDeadlineMs, file, line);
    r.out = tavFileBytes(dir + "/out.txt");
    r.err = tavFileBytes(dir + "/err.txt");
    return r;
}

Result run(const std::string& text, const char* memoryLimit = nullptr, const char* file = __builtin_FILE(),
           int line = __builtin_LINE()) {
    const std::string dir = scratch();
    return finish(start(text, dir, memoryLimit), dir, file, line);
}

// The program's output lines with the blanks at their ends dropped.
std::vector<std::string> lines(const std::string& out) {
    std::vector<std::string> v;
    std::stringstream s(out);
    std::string l;
    while (std::getline(s, l)) {
        while (!l.empty() && l.back() == ' ') l.pop_back();
        v.push_back(l);
    }
    return v;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::map<std::string, std::vector<double>> oracles() {
    std::map<std::string, std::vector<double>> m;
    std::ifstream f(std::string(TAV_TEST_DATA) + "/oracles.txt");
    std::string line;
    while (std::getline(f, line)) {
        std::stringstream s(line);
        std::string key;
        s >> key;
        double x;
        while (s >> x) m[key].push_back(x);
    }
    return m;
}

// ------------------------------------------------------------ types

TEST(BridgeTypes, EveryTypeAsResultAndArgument) {
    const std::string text = dll(kLib) +
        "DFUNC INT int_all_ones()\nDFUNC UINT uint_all_ones()\nDFUNC CHAR char_80()\nDFUNC UCHAR uchar_80()\n"
        "DFUNC SHORT short_ffff()\nDFUNC USHORT ushort_ffff()\nDFUNC FLOAT float_third()\n"
        "DFUNC COMPLEX cmul(COMPLEX a, COMPLEX b)\nDFUNC COMPLEX cconj(COMPLEX z)\n"
        "DFUNC DOUBLE echo_char(CHAR x)\nDFUNC DOUBLE echo_uchar(UCHAR x)\nDFUNC DOUBLE echo_short(SHORT x)\n"
        "DFUNC DOUBLE echo_ushort(USHORT x)\nDFUNC DOUBLE echo_int(INT x)\nDFUNC DOUBLE echo_uint(UINT x)\n"
        "DFUNC DOUBLE float_is_exact(FLOAT x)\nDFUNC DOUBLE echo_ptr(PTR x)\nDFUNC PTR address_of(PTR p)\n"
        "DFUNC DOUBLE add2(DOUBLE a, DOUBLE b)\n"
        "DVAR DOUBLE g_value()\nDVAR INT g_int()\nDVAR UINT g_uint()\nDVAR CHAR g_char()\nDVAR UCHAR g_uchar()\n"
        "DVAR SHORT g_short()\nDVAR USHORT g_ushort()\nDVAR FLOAT g_float()\nDVAR COMPLEX g_complex()\n"
        "DVAR PTR g_ptr()\nDVAR &gaddr():g_value\nDVAR setu(UINT):g_uint\n"
        "OUTPREC 15\n"
        "PRINTLN int_all_ones(), \" \", uint_all_ones()\n"
        "PRINTLN char_80(), \" \", uchar_80(), \" \", short_ffff(), \" \", ushort_ffff()\n"
        "PRINTLN float_third() = 1/3, \" \", (float_third() - 0.3333333432674408) * 1E16 < 1\n"
        "PRINTLN cmul(1+2i, 3-1i), \" \", cconj(1+2i)\n"
        "PRINTLN echo_char(-128), \" \", echo_uchar(255), \" \", echo_short(-32768), \" \", echo_ushort(65535)\n"
        "PRINTLN echo_int(-2147483648), \" \", echo_uint(4294967295), \" \", float_is_exact(0.1)\n"
        "PRINTLN echo_ptr(4294967296 * 16), \" \", add2(0.25, 0.5)\n"
        "PRINTLN address_of(gaddr()) = gaddr(), \" \", gaddr() > 4294967295\n"
        "PRINTLN g_value(), \" \", g_int(), \" \", g_uint(), \" \", g_char(), \" \", g_uchar()\n"
        "PRINTLN g_short(), \" \", g_ushort(), \" \", (g_float() - 0.1) * (g_float() - 0.1) < 1E-16, \" \", g_complex()\n"
        "setu(4294967295)\n"
        "PRINTLN g_uint(), \" \", g_ptr()\n";
    Result r = run(text);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> want = {
        "-1   4294967295",
        "-128   128   -1   65535",
        "F   T",
        "5+5i   1-2i",
        "-128   255   -32768   65535",
        "-2147483648   4294967295   1",
        "68719476736   0.75",
        "T   T",
        "2.5   -7   4000000000   -5   250",
        "-300   60000   T   1+2i",
        "4294967295   0",
    };
    EXPECT_EQ(lines(r.out), want) << r.err;
}

TEST(BridgeTypes, ByReferenceVectorsAndMatricesConvertInPlace) {
    const std::string text = dll(kLib) +
        "DFUNC INT int_sum(INT v[], INT n)\nDFUNC VOID inc_uchar(UCHAR v[], INT n)\n"
        "DFUNC VOID inc_short(SHORT v[], INT n)\nDFUNC VOID twice_uint(UINT v[], INT n)\n"
        "DFUNC VOID third_float(FLOAT v[], INT n)\nDFUNC VOID inc_ptr(PTR v[], INT n)\n"
        "DFUNC VOID negate_int(INT& x)\nDFUNC VOID inc_uchar_ref(UCHAR& x)\nDFUNC VOID half_float(FLOAT& x)\n"
        "DFUNC VOID swap_complex(COMPLEX& z)\n"
        "DFUNC DOUBLE row_table_sum(DOUBLE m[][], INT r, INT c)\nDFUNC VOID scale_int_rows(INT m[][], INT r, INT c)\n"
        "DFUNC VOID remember(DOUBLE v[])\nDFUNC DOUBLE same_block(DOUBLE v[])\n"
        "DFUNC INT text_length(CHAR s[])\nDFUNC VOID shout(CHAR s[])\n"
        "OUTPREC 15\n"
        "ARRAY v = 1.9, -1.9, 3\nPRINTLN int_sum(v, 3), \" \", v\n"
        "ARRAY u = 1, 2, 255\ninc_uchar(u, 3)\nPRINTLN u\n"
        "ARRAY s = -1, 32767\ninc_short(s, 2)\nPRINTLN s\n"
        "ARRAY w = 2147483648, 1\ntwice_uint(w, 2)\nPRINTLN w\n"
        "ARRAY q = 3, 6\nthird_float(q, 2)\nPRINTLN q[2], \" \", (q[1] - 1) * (q[1] - 1) < 1E-14\n"
        "ARRAY p = 4294967296, 0\ninc_ptr(p, 2)\nPRINTLN p\n"
        "x = 5\nnegate_int(x)\nb = 255\ninc_uchar_ref(b)\nh = 3\nhalf_float(h)\nz = 1+2i\nswap_complex(z)\n"
        "PRINTLN x, \" \", b, \" \", h, \" \", z\n"
        "MATRIX m =\n" + tavBlockLines({"1, 2", "3, 4"}) + "PRINTLN row_table_sum(m, 2, 2)\n"
        "MATRIX k =\n" + tavBlockLines({"1, 2", "3, 4"}) + "scale_int_rows(k, 2, 2)\nPRINTLN k[2, 1], \" \", k[1, 2]\n"
        "ARRAY big = 1..1000 BY 1\nremember(big)\nPRINTLN same_block(big)\n"
        "t = \"abc\"\nshout(t)\nPRINTLN t, \" \", text_length(\"hello\"), \" \", text_length(t)\n";
    Result r = run(text);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> want = {
        "3   1 -1 3", "2 3 0", "0 -32768", "0 2", "2   T", "4294967297 1",
        "-5   0   1.5   2+1i", "17", "30   20", "1", "ABC   5   3",
    };
    EXPECT_EQ(lines(r.out), want) << r.err;
}

TEST(BridgeTypes, ABadArgumentLeavesTheOthersUntouched) {
    // Every operand is checked before any payload is converted: the array
    // of the first parameter comes back as it was (the run goes on after
    // the error under HIDEERROR).
    const std::string text = dll(kLib) + "DFUNC INT isum(INT v[], INT n):int_sum\n"
        "ARRAY v = 1.5, 2.5\nARRAY w = 1, 2\nHIDEERROR\nr = isum(v, w)\nPRINTLN v\n";
    Result r = run(text);
    EXPECT_TRUE(has(r.err, "Execution Error (line 6): Dimension error (w)")) << r.err;
    EXPECT_EQ(lines(r.out), std::vector<std::string>{"1.5 2.5"}) << r.err;
}

TEST(BridgeTypes, IntegersOutOfRangeAreNumericErrorsButUnsignedOnesArriveWhole) {
    // INT goes through a 32-bit integer: 3e9 is out of range (the element
    // becomes 0x80000000 and the statement ends with a numeric error);
    // UINT goes through a 64-bit one, so 4294967295 arrives exactly.
    Result r = run(dll(kLib) + "DFUNC INT int_sum(INT v[], INT n)\nARRAY v = 3000000000, 1\nPRINTLN int_sum(v, 2)\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, "Execution Error (line 4): Numeric error")) << r.err;
    r = run(dll(kLib) + "DFUNC VOID twice_uint(UINT v[], INT n)\nOUTPREC 12\nARRAY v = 4294967295, 2147483648\n"
            "twice_uint(v, 2)\nPRINTLN v\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out), std::vector<std::string>{"4294967294 0"}) << r.err;
}

// ------------------------------------------------------------ structures

TEST(BridgeStructures, PackedFieldsBothWaysAndTheirErrors) {
    struct Case {
        std::string body;
        int status;
        std::vector<std::string> out;
        std::string err;
    };
    const std::string decls =
        "DFUNC DOUBLE cld_sum({CHAR c, INT l, DOUBLE d})\nDFUNC DOUBLE cld_offsets({CHAR c, INT l, DOUBLE d})\n"
        "DFUNC DOUBLE inl_sum({INT v[4]})\nDFUNC VOID replace_pointer({DOUBLE p[], INT n})\n"
        "DFUNC INT name_length({CHAR name[8], INT n})\nDFUNC INT name_last_byte({CHAR name[8], INT n})\n"
        "DFUNC VOID rename_long({CHAR name[8], INT n})\n";
    const std::vector<Case> cases = {
        {"c = 1\nl = 2\nd = 3.5\nPRINTLN cld_sum({c, l, d}), \" \", l\nPRINTLN cld_offsets({3, 4, 0.5})\n", 0,
         {"6.5   42", "1"}, ""},
        {"ARRAY v = 1, 2, 3\nPRINTLN inl_sum({v})\n", 2, {}, "Execution Error (line 10): Length mismatch (v)"},
        {"ARRAY v = 1, 2, 3, 4\nPRINTLN inl_sum({v})\n", 0, {"10"}, ""},
        {"ARRAY p = 1, 2\nn = 2\nreplace_pointer({p, n})\n", 2, {}, "Internal error"},
        {"s = \"0123456789\"\nn = 0\nPRINTLN name_length({s, n}), \" \", name_last_byte({s, n})\n", 0, {"7   0"}, ""},
        {"s = \"x\"\nn = 0\nrename_long({s, n})\nPRINTLN s\n", 0, {"ABCDEFG"}, ""},
    };
    for (const Case& c : cases) {
        Result r = run(dll(kLib) + decls + c.body);
        EXPECT_EQ(r.status, c.status) << c.body << r.err;
        if (c.status == 0) EXPECT_EQ(lines(r.out), c.out) << c.body << r.err;
        else EXPECT_TRUE(has(r.err, c.err)) << c.body << r.err;
    }
}

TEST(BridgeStructures, ACallbackReadsAPackedStructureAndStringArraysPass) {
    const std::string text = dll(kLib) +
        "DFUNC DOUBLE struct_cb(DOUBLE FUNCTION({CHAR c, INT l, DOUBLE d}))\n"
        "DFUNC INT count_chars(CHAR s[][], INT n)\nDFUNC VOID cut_rows(CHAR s[][], INT n)\n"
        "FUNCTION sf(c, l, d) = c * 100 + l * 10 + d\n"
        "ARRAY names = \"Ada\", \"Alan\", \"Grace\"\n"
        "PRINTLN struct_cb(@sf), \" \", count_chars(names, 3)\ncut_rows(names, 3)\nPRINTLN names\n";
    Result r = run(text);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> want = {"340.5   12", "A A G"};
    EXPECT_EQ(lines(r.out), want) << r.err;
}

// ------------------------------------------------------------ callbacks

const std::string kCallbackDecls =
    "DFUNC DOUBLE trap(DOUBLE FUNCTION(DOUBLE x), DOUBLE a, DOUBLE b, INT n)\n"
    "DFUNC VOID rk4(VOID FUNCTION(INT n, DOUBLE t, DOUBLE y[#1]~, DOUBLE dy[#1]), INT n, DOUBLE t, DOUBLE h, "
    "DOUBLE y[])\n"
    "DFUNC DOUBLE apply(DOUBLE FUNCTION(DOUBLE x), DOUBLE x)\n"
    "DFUNC DOUBLE call_many(DOUBLE FUNCTION(DOUBLE x), INT n)\n"
    "DFUNC DOUBLE call_from_thread(DOUBLE FUNCTION(DOUBLE x))\n"
    "DFUNC INT apply_int(INT FUNCTION(INT x), INT x)\n"
    "DFUNC DOUBLE float_cb_exact(FLOAT FUNCTION(FLOAT x))\n"
    "DFUNC COMPLEX apply_complex(COMPLEX FUNCTION(COMPLEX z), COMPLEX z)\n"
    "DFUNC INT text_cb(VOID FUNCTION(CHAR s[8]), INT want)\n"
    "DFUNC DOUBLE error_from_thread(INT code)\n";

TEST(BridgeCallbacks, IntegratorAndRk4AgreeWithNumpy) {
    auto o = oracles();
    ASSERT_EQ(o["trapz"].size(), 1u);
    ASSERT_EQ(o["rk4"].size(), 2u);
    const std::string text = dll(kLib) + kCallbackDecls + "FUNCTION g(x) = 1 / (1 + x * x)\n" +
        "FUNCTION osc(n, t, y, dy)\n" + tavBlockLines({"dy[1] = y[2]", "dy[2] = -y[1] + t", "RETURN"}) +
        "OUTPREC 17\nPRINTLN trap(@g, 0, 2, 50)\nARRAY y = 1, 0\nt = 0\nFOR k = 1 TO 10\n" +
        tavBlockLines({"rk4(@osc, 2, t, 0.1, y)", "t = t + 0.1"}) + "PRINTLN y[1]\nPRINTLN y[2]\n";
    Result r = run(text);
    ASSERT_EQ(r.status, 0) << r.err;
    auto l = lines(r.out);
    ASSERT_EQ(l.size(), 3u) << r.out;
    EXPECT_NEAR(std::stod(l[0]), o["trapz"][0], 1e-12);
    EXPECT_NEAR(std::stod(l[1]), o["rk4"][0], 1e-12);
    EXPECT_NEAR(std::stod(l[2]), o["rk4"][1], 1e-12);
}

TEST(BridgeCallbacks, ResultKindsNestingAndText) {
    const std::string text = dll(kLib) + kCallbackDecls + "FUNCTION inner(x) = x + 1\n" +
        "FUNCTION outer(x) = apply(@outer2, x) * 10\nFUNCTION outer2(x) = apply(@inner, x) + 100\n" +
        "FUNCTION same(x) = apply(@inner, x) * 2\n" + "FUNCTION ineg(x) = -x - 0.9\nFUNCTION fid(x) = x\n" +
        "FUNCTION crot(z) = z * 1i\n" + "FUNCTION fill(s)\n" + tavBlockLines({"s = \"0123456789\"", "RETURN"}) +
        "PRINTLN apply(@outer, 2), \" \", apply(@same, 1)\n"
        "PRINTLN apply_int(@ineg, 5), \" \", float_cb_exact(@fid), \" \", apply_complex(@crot, 1+2i)\n"
        "PRINTLN text_cb(@fill, 7)\n";
    Result r = run(text);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> want = {"1030   4", "-5   1   -2+1i", "1"};
    EXPECT_EQ(lines(r.out), want) << r.err;
}

TEST(BridgeCallbacks, FailuresThreadsAndTheirLines) {
    struct Case {
        std::string body;
        std::string err;
    };
    const std::vector<Case> cases = {
        // The callback's error is the DLL call's, at the call's line.
        {"FUNCTION bad(x) = x + nothing\nPRINTLN 1\nPRINTLN trap(@bad, 0, 1, 10)\n",
         "Main - Execution Error (line 14): Undefined variable (nothing)"},
        // From a library thread: nothing of the program runs there.
        {"FUNCTION inner(x) = x + 1\nPRINTLN call_from_thread(@inner)\n",
         "Main - Execution Error (line 13): Internal error (inner)"},
        // The error function from a library thread only records; the call
        // reports it when it returns.
        {"PRINTLN 1\nPRINTLN error_from_thread(10002)\n",
         "Main - Execution Error (line 13): reported from a thread"},
    };
    for (const std::string& lib : {kLib, kNoUnwind}) {
        for (const Case& c : cases) {
            Result r = run(dll(lib) + kCallbackDecls + c.body);
            EXPECT_EQ(r.status, 2) << lib << c.body << r.err;
            EXPECT_TRUE(has(r.err, c.err)) << lib << c.body << r.err;
        }
    }
}

// A callback whose string grows past the memory limit fails as any
// callback error does: the library's call ends with the memory error at its
// line (no exception crosses the library's frames), with and without
// unwind tables.
TEST(BridgeCallbacks, ACallbackPastTheMemoryLimitIsTheCallsMemoryError) {
    const std::string body = "FUNCTION grow(x)\n" +
                             tavBlockLines({"s = \"abcdefgh\"", "FOR i = 1 TO 40 DO s = s & s", "RETURN x"}) +
                             "PRINTLN 1\nPRINTLN apply(@grow, 1)\n";
    for (const std::string& lib : {kLib, kNoUnwind}) {
        Result r = run(dll(lib) + kCallbackDecls + body, "64M");
        EXPECT_EQ(r.status, 2) << lib << r.err;
        EXPECT_TRUE(has(r.err, "Main - Execution Error (line 17): Memory allocation failed")) << lib << r.err;
        EXPECT_EQ(lines(r.out), std::vector<std::string>{"1"}) << lib;
        EXPECT_FALSE(has(r.err, "Sanitizer")) << lib << r.err;
    }
    // Under HIDEERROR the run still ends there: the memory error is fatal.
    Result hidden = run(dll(kLib) + kCallbackDecls + "HIDEERROR\n" + body + "PRINTLN 2\n", "64M");
    EXPECT_EQ(hidden.status, 2) << hidden.err;
    EXPECT_TRUE(has(hidden.err, "Memory allocation failed")) << hidden.err;
}

TEST(BridgeCallbacks, InterruptDuringCallbacksIsAUserBreak) {
    const std::string dir = scratch();
    const std::string text = dll(kLib) + kCallbackDecls + "FUNCTION sq(x) = x * x\n" +
        "PRINTLN \"started\"\n" + "LOOP\n" + tavBlockLines({"s = call_many(@sq, 100000)"});
    pid_t pid = start(text, dir);
    // Interrupt once the program runs (on a loaded machine a fixed delay can
    // end before the player has taken over SIGINT) and has been in its loop
    // of callbacks for a while of its own time.
    tavPollFor([&] { return !tavFileBytes(dir + "/out.txt").empty(); });
    tavWaitForCpu(pid, 300);
    kill(pid, SIGINT);
    Result r = finish(pid, dir);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(has(r.err, "User Break")) << r.err;
}

// A program function that the library calls back and that calls the
// library again, without end: each turn takes native stack, which the run
// counts, so that the chain ends with a stack error instead of the process
// dying of an overflow near 2,000 turns. The error is the library call's
// in the outermost program function.
TEST(BridgeCallbacks, ARunawayChainThroughTheLibraryIsAStackError) {
    for (const std::string& lib : {kLib, kNoUnwind}) {
        Result r = run(dll(lib) + kCallbackDecls + "FUNCTION deep(x) = apply(@deep, x + 1) + 1\n" +
                       "PRINTLN \"before\"\nPRINTLN deep(1)\n");
        EXPECT_EQ(r.status, 2) << lib << r.err;
        EXPECT_TRUE(has(r.err, "Main - Execution Error (line 12): Stack error")) << lib << r.err;
        EXPECT_EQ(lines(r.out), std::vector<std::string>{"before"}) << lib << r.err;
    }
}

// A library that dies (a bad address, a division by zero, an abort, its
// stack overflowing) ends the run with a message naming the function; what
// the program printed before the call is out.
TEST(BridgeCrashes, ALibraryThatDiesEndsTheRunWithItsName) {
    struct Case {
        const char* call;
        const char* err;
    };
    const std::vector<Case> cases = {
        {"crash_segv(0)", "Library function crash_segv crashed: invalid memory access (SIGSEGV)"},
        {"crash_divide(0)", "Library function crash_divide crashed: arithmetic fault (SIGFPE)"},
        {"crash_abort(1)", "Library function crash_abort crashed: aborted (SIGABRT)"},
        {"crash_overflow(1)", "Library function crash_overflow crashed: invalid memory access (SIGSEGV)"},
    };
    const std::string decls = "DFUNC INT crash_segv(INT offset)\nDFUNC INT crash_divide(INT d)\n"
                              "DFUNC INT crash_abort(INT x)\nDFUNC INT crash_overflow(INT n)\n";
    for (const std::string& lib : {kLib, kNoUnwind}) {
        for (const Case& c : cases) {
            // Before the call the output ends mid-paragraph: it must be out
            // all the same.
            Result r = run(dll(lib) + decls + "PRINTLN \"before\"\nPRINT \"open\"\nx = " + c.call +
                           "\nPRINTLN \"after\"\n");
            EXPECT_EQ(r.status, 2) << lib << " " << c.call << r.err;
            EXPECT_TRUE(has(r.err, std::string("Main - Execution Error (line 8): ") + c.err))
                << lib << " " << c.call << r.err;
            EXPECT_TRUE(has(r.out, "before \nopen ")) << lib << " " << c.call << r.out;
            EXPECT_FALSE(has(r.out, "after")) << lib << " " << c.call << r.out;
        }
    }
    // A library that does not die runs as before, its handlers given back:
    // a crash of the program's own after the call is not caught as the
    // library's.
    Result ok = run(dll(kLib) + decls + "PRINTLN crash_divide(7)\nPRINTLN crash_abort(-3)\n");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(lines(ok.out), (std::vector<std::string>{"1", "-3"})) << ok.err;
}

// ------------------------------------------------------------ error function

TEST(BridgeErrorFunction, ReportsWithAndWithoutUnwindTables) {
    struct Case {
        std::string args;
        int status;
        std::string err;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"10001, 1", 2, "Main - Execution Error (line 5): custom failure", ""},
        {"25, 0", 2, "Main - Execution Error (line 5): Type error", ""},
        {"40, 0", 2, "Main - Execution Error (line 5): Unknown error", ""},
        // A negative code is an error as well, shown with the library's text.
        {"-5, 1", 2, "Main - Execution Error (line 5): custom failure", ""},
        {"-1, 0", 2, "Main - Execution Error (line 5): Unknown error", ""},
        // Code 0 ends the call without an error; the library never goes on
        // past its report, whether or not it has unwind tables.
        {"0, 1", 0, "", "99 0"},
    };
    for (const std::string& lib : {kLib, kNoUnwind}) {
        for (const Case& c : cases) {
            Result r = run(dll(lib) + "DFUNC DOUBLE fail_with(INT code, INT withText, DOUBLE& out)\n"
                           "DFUNC INT went_on()\no = 1\nr = fail_with(" + c.args + ", o)\nPRINTLN o, went_on()\n");
            EXPECT_EQ(r.status, c.status) << lib << " " << c.args << r.err;
            if (c.status) EXPECT_TRUE(has(r.err, c.err)) << lib << " " << c.args << r.err;
            else EXPECT_EQ(lines(r.out), std::vector<std::string>{c.out}) << lib << r.err;
        }
    }
}

// ------------------------------------------------------------ link

TEST(BridgeLink, MessagesOfLibrariesAndCallbacks) {
    struct Case {
        std::string text;
        std::string err;
    };
    const std::vector<Case> cases = {
        {dll(kLibs + "/libTavNoSuch.so") + "DFUNC DOUBLE f()\nPRINTLN f()\n",
         "Main - Link Error: Cannot open DLL: \"" + kLibs + "/libTavNoSuch.so\""},
        {dll(kLib) + "DFUNC DOUBLE notThere()\nPRINTLN notThere()\n",
         "Main - Link Error: Unresolved DLL function \"notThere\""},
        {dll(kLib) + "DVAR DOUBLE noVariable()\nPRINTLN noVariable()\n",
         "Main - Link Error: Unresolved DLL variable \"noVariable\""},
    };
    for (const Case& c : cases) {
        Result r = run(c.text);
        EXPECT_EQ(r.status, 1) << c.text << r.err;
        EXPECT_TRUE(has(r.err, c.err)) << c.text << r.err;
    }
}

// ------------------------------------------------------------ example

#ifdef TAV_INTEGRATOR_DIR
TEST(BridgeExample, TheIntegratorExamplePrintsWhatItsExpectedFileHolds) {
    const std::string dir = scratch();
    const std::string command = "cd '" + std::string(TAV_EXAMPLES) + "/integrator' && LD_LIBRARY_PATH='" +
                                TAV_INTEGRATOR_DIR + "' '" + kTavrun + "' integrator.tvm > '" + dir +
                                "/out.txt' 2> '" + dir + "/err.txt'";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << tavFileBytes(dir + "/err.txt");
    EXPECT_EQ(tavFileBytes(dir + "/out.txt"), tavFileBytes(std::string(TAV_EXAMPLES) + "/expected/integrator.out"));
}
#endif

}  // namespace
