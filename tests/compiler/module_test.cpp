// Module compilation through qProc: results, the executable module built
// from the compiler's tables, and the compiled-code section of the program
// file, written byte for byte the same on every compilation.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "compile_test_util.h"
#include "foundation/qmemory.h"
#include "foundation/qstream.h"
#include "interp/qexmodule.h"
#include "interp/qvar.h"
#include "tests/common/tavtest.h"

namespace {

std::string tmpPath(const char* name) { return tavTmpPath(name); }

// The compiled-code section of a module as bytes (empty when writing failed).
std::string sectionOf(qProc& proc, int omitCode = 0, int forExecutable = 0)
{
    // Every call writes the same file, replacing the section before it. Tests that open
    // section.bin afterwards therefore read the section of the latest sectionOf call, so the order
    // of those calls matters.
    std::string path = tmpPath("section.bin");
    {
        // The inner scope ends the stream before the file is read back, so that buffered bytes are
        // on disk by then.
        qFileStream s;
        if (!s.open(path, 'w'))
            return std::string();
        // The stream's own failed state is tested as well as the result of write, so that a partly
        // written section is not taken for a complete one.
        if (!proc.write(s, omitCode, forExecutable) || s.failed())
            return std::string();
    }
    return tavFileBytes(path);
}

int compileText(qProc& proc, const std::string& text, qMessageLog& log)
{
    // The source lives just for this call. The result is 0 for a compilation without messages, 1
    // when there were messages, errors included, and -1 when no parser could be made.
    qStringCharSource source(blockText(text));
    return proc.compile(&source, &log, nullptr, nullptr);
}

// The tests below address functions by number, and the numbers follow first appearance: main is 0,
// then hyp, cb, sq, acc and other. Adding or moving a declaration or call here shifts those
// indexes. The name other is called but not defined, which makes it external.
const char* const bigModule =
    "common total\n"
    "const n = 4\n"
    "dll \"Maths.dll\"\n"
    "dfunc double hyp(double a, double b) : hypot\n"
    "sdfunc int cb(int function (double x), {int k, double r[2]})\n"
    "function sq(x) = x * x\n"
    "function acc(v)\n"
    "  s = 0\n"
    "  for i = 1 to length(v)\n"
    "    s += v[i]\n"
    "  %total = s\n"
    "  return s\n"
    "v = 1, 2.5, 3\n"
    "m =\n"
    "  1, 2\n"
    "  3, 4\n"
    "y = acc(v) + sq(n)\n"
    "z = root($^2 - 2, 1)\n"
    "w = other(y)\n"
    "h = hyp(3, 4)\n"
    "k = cb(@sq, {n, v})\n"
    "case y\n"
    "  1, 2: print \"small\"\n"
    "  else print y, m\n"
    "while y > 1 do y /= 2\n"
    "print z, w, h, k, total\n";

}  // namespace

TEST(ModuleCompilation, CleanModuleGivesCodeAndZero)
{
    qProc proc(nullptr);
    qMessageLog log;
    EXPECT_EQ(compileText(proc, "x = 1\nprint x", log), 0);
    ASSERT_NE(proc.exModule, nullptr);
    EXPECT_EQ(proc.exModule->status, 1);
    EXPECT_EQ(proc.hasErrors + proc.hasWarnings + proc.hasNotices, 0);
    // The parser is released once compile is done; what remains is the executable module and the
    // message flags.
    EXPECT_EQ(proc.parser, nullptr);
}

TEST(ModuleCompilation, WarningsAndNoticesKeepTheCode)
{
    qProc proc(nullptr);
    qMessageLog log;
    // The result is 1 although code was produced, so a caller has to look at hasErrors or
    // exModule, not at the result, to learn whether there is something to run.
    EXPECT_EQ(compileText(proc, "y = x", log), 1);
    EXPECT_NE(proc.exModule, nullptr);
    EXPECT_EQ(proc.hasErrors, 0);
    EXPECT_EQ(proc.hasWarnings, 1);
    EXPECT_EQ(proc.hasNotices, 1);
}

TEST(ModuleCompilation, ErrorsKeepNoCode)
{
    qProc proc(nullptr);
    qMessageLog log;
    EXPECT_EQ(compileText(proc, "x = 1\nprint x", log), 0);
    ASSERT_NE(proc.exModule, nullptr);
    // The same proc is compiled again on purpose: a failed compilation must also drop the module
    // of the earlier good one, or stale code could be run for the new text.
    EXPECT_EQ(compileText(proc, "x = (1", log), 1);
    EXPECT_EQ(proc.exModule, nullptr);
    EXPECT_EQ(proc.hasErrors, 1);
}

TEST(ModuleCompilation, TheExecutableModuleHoldsTheCompiledTables)
{
    qProc proc(nullptr);
    qMessageLog log;
    ASSERT_NE(compileText(proc, bigModule, log), -1);
    // The lambda that gathers the messages is evaluated just when the assertion fails, because
    // gtest streams the text in the failing branch.
    ASSERT_EQ(proc.hasErrors, 0) << [&] {
        std::string s;
        for (const auto& e : log.entries())
            s += e.text + "\n";
        return s;
    }();
    const qExModule* m = proc.exModule;
    ASSERT_NE(m, nullptr);
    // main, hyp, cb, sq, acc, other
    ASSERT_EQ(m->functionCount, 6);
    // A parameter count of -1 sets the main function apart from a function without parameters,
    // which would have 0.
    EXPECT_EQ(m->functions[0]->paramCount, -1);
    EXPECT_STREQ(m->functions[1]->name, "hyp");
    EXPECT_TRUE(m->functions[1]->isDll());
    EXPECT_STREQ(m->functions[1]->dllFunc.exportName, "hypot");
    // Two double arguments of 8 bytes each make 16. The sdfunc declaration below gives 0 whatever
    // its parameters are.
    EXPECT_EQ(m->functions[1]->dllFunc.popBytes, 16);
    EXPECT_TRUE(m->functions[2]->isDll());
    EXPECT_EQ(m->functions[2]->dllFunc.popBytes, 0);
    EXPECT_EQ(m->functions[2]->dllParams[1].nativeType, 11);
    ASSERT_NE(m->functions[2]->dllParams[1].callback, nullptr);
    EXPECT_EQ(m->functions[2]->dllParams[1].callback->count, 2);
    EXPECT_STREQ(m->functions[3]->name, "sq");
    EXPECT_EQ(m->functions[3]->paramCount, 1);
    // Parameter arrays are indexed from 1, so the single parameter x of sq is found in slot 1.
    EXPECT_STREQ(m->functions[3]->paramNames[1], "x");
    EXPECT_EQ(m->functions[3]->useMark, 0);
    EXPECT_STREQ(m->functions[4]->name, "acc");
    EXPECT_TRUE(m->functions[5]->isExternal());
    EXPECT_STREQ(m->functions[5]->routeName, "other");
    EXPECT_EQ(m->functions[5]->paramCount, 1);
    EXPECT_EQ(m->functions[5]->paramTypes[1], 5);
    EXPECT_EQ(m->dllCount, 1);
    EXPECT_STREQ(m->dllNames[0], "Maths.dll");  // library file names are case-sensitive
    ASSERT_NE(m->commonList, nullptr);
    EXPECT_EQ(m->commonList->count, 1);
    // A common entry stores an index into the main function's variables, not a name, so the name
    // is reached through vars.
    EXPECT_STREQ(m->functions[0]->vars[m->commonList->entries[0].index]->name, "total");
    EXPECT_NE(m->functions[0]->formalArgument, nullptr);
    // A local variable is looked up with its function's name and a colon in front. The reference
    // @sq, passed as a callback in the module text, has a variable of its own under that spelling.
    EXPECT_NE(m->findVariable("acc:s", false), nullptr);
    EXPECT_NE(m->findVariable("@sq", false), nullptr);
    EXPECT_TRUE(m->validate());
}

TEST(ModuleCompilation, CompilingTwiceWritesTheSameBytes)
{
    // Two separate procs compile the text, so a pointer value or an unset byte that slipped into
    // the section would be likely to show as a difference.
    qProc first(nullptr), second(nullptr);
    qMessageLog log;
    ASSERT_NE(compileText(first, bigModule, log), -1);
    ASSERT_NE(compileText(second, bigModule, log), -1);
    std::string a = sectionOf(first);
    std::string b = sectionOf(second);
    // sectionOf returns an empty string on failure, and two failures would compare equal, so this
    // is checked first.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    // The section opens with the tag 11. The next byte is 0xFF when a module follows and 0 when
    // there is none, as SectionWithoutCode shows.
    EXPECT_EQ(static_cast<unsigned char>(a[0]), 11);
    EXPECT_EQ(static_cast<unsigned char>(a[1]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(a[2]), 11);  // the compiled module's own tag

    // A section read back writes the same bytes again.
    qProc reread(nullptr);
    {
        // The file still holds the section of second, the last one written. The scope closes it
        // before sectionOf(reread) writes to the same path.
        qFileStream s;
        ASSERT_TRUE(s.open(tmpPath("section.bin"), 'r'));
        EXPECT_EQ(reread.read(s), 1);
    }
    ASSERT_NE(reread.exModule, nullptr);
    EXPECT_EQ(reread.exModule->status, 1);
    EXPECT_EQ(sectionOf(reread), a);
}

TEST(ModuleCompilation, ABuildThatReleasesTheInstructionsWritesTheSameBytes)
{
    // The product's build frees each function's instructions once they are
    // built; the module must not tell the two builds apart.
    auto built = [](bool releaseCode, bool& listsEmpty) {
        // Each call compiles afresh, because a releasing build empties the parser's lists and they
        // could not serve a second build.
        CompileHarness h(bigModule);
        qExModule m(nullptr);
        std::string bytes;
        if (h.parser.errorCount == 0 && buildExModuleFromParser(m, nullptr, h.parser, releaseCode)) {
            const std::string path = tmpPath("released.bin");
            {
                qFileStream s;
                // "written" is just a marker that the write succeeded. The real bytes are read
                // after the scope has closed the stream, and any failure leaves the string empty.
                if (s.open(path, 'w') && m.writeModule(s, false))
                    bytes = "written";
            }
            if (!bytes.empty())
                bytes = tavFileBytes(path);
        }
        listsEmpty = h.parser.mainFunction->code.head == nullptr && h.parser.mainFunction->code.count == 0;
        // Functions with a nonzero dllCallKind are skipped, so the answer rests on the main
        // function and the other functions in its children list.
        for (const qFunction* f = h.parser.mainFunction->children.head; f; f = f->next)
            if (f->dllCallKind == 0)
                listsEmpty = listsEmpty && f->code.head == nullptr && f->code.blocks == nullptr &&
                             f->pendingLine == nullptr;
        return bytes;
    };
    bool keptEmpty = true, releasedEmpty = false;
    const std::string kept = built(false, keptEmpty);
    const std::string released = built(true, releasedEmpty);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(released, kept);
    // The keeping build must still have its instructions; otherwise both calls would have taken
    // the same path and equal bytes would prove nothing.
    EXPECT_FALSE(keptEmpty);
    EXPECT_TRUE(releasedEmpty);
}

TEST(ModuleCompilation, SectionWithoutCode)
{
    qProc proc(nullptr);
    qMessageLog log;
    ASSERT_EQ(compileText(proc, "x = 1\nprint x", log), 0);
    // The length 2 is passed explicitly because the second byte is zero, which would end the
    // string if it were built from the literal alone.
    EXPECT_EQ(sectionOf(proc, 1), std::string("\x0b\x00", 2));
    qProc empty(nullptr);
    EXPECT_EQ(sectionOf(empty), std::string("\x0b\x00", 2));
    qProc reader(nullptr);
    qFileStream s;
    // This reads the two bytes left by sectionOf(empty). A section without code is a valid one:
    // read answers 1 and no module is made.
    ASSERT_TRUE(s.open(tmpPath("section.bin"), 'r'));
    EXPECT_EQ(reader.read(s), 1);
    EXPECT_EQ(reader.exModule, nullptr);
}

TEST(ModuleCompilation, DamagedSectionsLeaveNoCode)
{
    qProc proc(nullptr);
    qMessageLog log;
    ASSERT_NE(compileText(proc, bigModule, log), -1);
    std::string bytes = sectionOf(proc);
    ASSERT_GT(bytes.size(), 20u);
    std::string path = tmpPath("cut.bin");
    {
        std::ofstream out(path, std::ios::binary);
        // Half of the bytes keep the leading tag intact but lose the end of the module. read then
        // still answers 1, and the missing exModule is the sign of the damage.
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
    }
    qProc cut(nullptr);
    {
        qFileStream s;
        ASSERT_TRUE(s.open(path, 'r'));
        EXPECT_EQ(cut.read(s), 1);
    }
    EXPECT_EQ(cut.exModule, nullptr);
    {
        std::ofstream out(path, std::ios::binary);
        // Opening the file again truncates it, so it now holds just these two bytes. The first is
        // 12 where 11 is expected, and a wrong tag makes read answer 0, unlike the cut section
        // above.
        out.write("\x0c\xff", 2);
    }
    qProc wrongTag(nullptr);
    qFileStream s;
    ASSERT_TRUE(s.open(path, 'r'));
    EXPECT_EQ(wrongTag.read(s), 0);
}

TEST(ModuleCompilation, ReroutingsOfUnknownFunctionsGoToTheLinker)
{
    qProc proc(nullptr);
    qMessageLog log;
    ASSERT_NE(compileText(proc, "f -> g\nx = 1\nprint x", log), -1);
    ASSERT_NE(proc.exModule, nullptr);
    ASSERT_NE(proc.exModule->routes, nullptr);
    EXPECT_EQ(proc.exModule->routes->count, 1);
    // Neither name is defined, yet both get function numbers after main: g is 1 and f is 2. The
    // stored line is 0-based, so the first line gives 0.
    EXPECT_EQ(proc.exModule->routes->fromFunction[0], 2);
    EXPECT_EQ(proc.exModule->routes->toFunction[0], 1);
    EXPECT_EQ(proc.exModule->routes->line[0], 0);
}

TEST(ModuleCompilation, OutOfMemoryWhileBuildingIsReported)
{
    // Somewhere among the allocations after the passes the module build
    // fails; compile then reports the memory error where it stands (the end
    // of the text), keeps no code and never crashes. (Before, it answered
    // -1 with no message; that is left for a parser that cannot be made.)
    int reported = 0;
    // Steps of 7 sample the allocations in 58 runs, from skip 0 to skip 399, with a new proc and
    // log for each run so that no state carries over.
    for (long skip = 0; skip < 400; skip += 7) {
        qProc proc(nullptr);
        qMessageLog log;
        qStringCharSource source(blockText("x = 1\nprint x"));
        int r;
        {
            // The scope covers just the compile call, so the failure cannot strike the setup
            // before it or the checks after it.
            qMemFailureScope fail(skip);
            r = proc.compile(&source, &log, nullptr, nullptr);
        }
        // The first block is the parser's: without it no line was reached.
        EXPECT_EQ(r == -1, skip == 0) << skip;
        const bool memory = !log.entries().empty() && log.entries().back().code == CM_OUT_OF_MEMORY;
        if (memory) {
            ++reported;
            EXPECT_EQ(r, 1) << skip;
            EXPECT_TRUE(proc.hasErrors) << skip;
            EXPECT_EQ(proc.exModule, nullptr) << skip;
        }
        if (r == 0)
            EXPECT_NE(proc.exModule, nullptr);
    }
    // Without this the test could pass with no run having reached the memory error.
    EXPECT_GT(reported, 0);
}

TEST(ModuleCompilation, UnpreparedParserRunsNoPass)
{
    qStringCharSource source("x = 1\n");
    qMessageLog log;
    qMemFailureScope fail(0, 1000);
    // Preparation fails inside the constructor, which reports the one error. compileModule must
    // then return without adding a second error or moving the pass fields from 0.
    qParser p(&source, &log, nullptr, nullptr, nullptr, 0);
    compileModule(p);
    EXPECT_FALSE(p.isPrepared());
    EXPECT_EQ(p.errorCount, 1);
    EXPECT_EQ(p.firstPass, 0);
    EXPECT_EQ(p.lastPass, 0);
}

namespace {

// Modules made of random statements over a few names: whatever compiles
// must give a compiled-code section that reads back and writes the same.
std::string randomModule(std::mt19937& rng)
{
    // The capitals A, B and C are slots for names, so keywords and fixed names must stay in lower
    // case here. A capital inside a word would be replaced too.
    static const char* const templates[] = {
        "A = B + C", "A = B * C!", "A = B, C, 2", "A[B] = C", "A[*, B] += 2", "if A > B then C = 1 else C = 2",
        "while A < 3 do A += 1", "for A = 1 to B by C do print A", "print A, B", "A = f(B, C)", "A = g(B)",
        "function f(p, q) = p * q", "function g(p)\n  r = p + A\n  return r", "A = root($ * B - 2, 1)",
        "case A\n  1, 2: B = 1\n  else C = 2", "where A > 1 B = 2", "A = sum(B, 1)", "repeat\n  A += 1\nuntil A > B",
        "loop\n  A += 1\n  if A > 9 then break", "common A", "A = -B ^ 2", "input A", "dll \"d\"",
        "dfunc int h(int p, double q[])", "A = h(B, C)", "L: A = 1", "A = B[1, 2]", "A = k(@f, B)", "A << B",
        "A = B to C by 2", "f -> g", "A = \"s\" & B", "A = integ($, B)", "A = B .. C"};
    static const char* const names[] = {"x", "y", "z", "v", "w"};
    std::string text;
    // Between 0 and 19 statements are drawn, so an empty module is among the possible texts.
    int lines = static_cast<int>(rng() % 20);
    for (int i = 0; i < lines; ++i) {
        // Each slot draws its own name, even for a repeated letter: "repeat A += 1 until A > B"
        // may change x and test y. The 5 must match the size of names.
        for (const char* c = templates[rng() % (sizeof(templates) / sizeof(*templates))]; *c; ++c)
            text += (*c == 'A' || *c == 'B' || *c == 'C') ? names[rng() % 5] : std::string(1, *c);
        text += '\n';
    }
    return text;
}

}  // namespace

TEST(ModuleCompilation, RandomModulesReadBackTheirSections)
{
    // The seed is fixed and the standard defines the sequence of mt19937, so a failing module
    // comes out again on the next run.
    std::mt19937 rng(20261214);
    int built = 0;
    for (int i = 0; i < 150; ++i) {
        std::string text = randomModule(rng);
        qProc proc(nullptr);
        qMessageLog log;
        // Many random texts do not compile, and those are skipped. The count checked after the
        // loop makes sure that enough modules were really compared.
        if (compileText(proc, text, log) < 0 || !proc.exModule)
            continue;
        ++built;
        std::string bytes = sectionOf(proc);
        qProc back(nullptr);
        {
            qFileStream s;
            // This opens the file that sectionOf(proc) has just written; bytes already holds a
            // copy, so the later sectionOf(back) may overwrite it.
            ASSERT_TRUE(s.open(tmpPath("section.bin"), 'r'));
            ASSERT_EQ(back.read(s), 1);
        }
        ASSERT_NE(back.exModule, nullptr) << text;
        EXPECT_EQ(sectionOf(back), bytes) << text;
    }
    EXPECT_GT(built, 20);
}

TEST(ModuleCompilation, BytesRemovedByTheCallerOfADllFunction)
{
    qProc proc(nullptr);
    qMessageLog log;
    ASSERT_EQ(compileText(proc,
                          "dll \"m\"\ndfunc f(double a, complex b, int c)\nsdfunc g(double a, complex b, int c)\n"
                          "dvar int counter()\ndvar setter(int)",
                          log),
              0);
    const qExModule* m = proc.exModule;
    ASSERT_EQ(m->functionCount, 5);
    // The arguments add up to 8 for the double, 16 for the complex and 4 for the int, which is 28.
    // The same list under sdfunc gives 0.
    EXPECT_EQ(m->functions[1]->dllFunc.popBytes, 28);
    EXPECT_EQ(m->functions[2]->dllFunc.popBytes, 0);
    // For dvar declarations the field holds a negative mark instead of a byte count: -1 for
    // counter, which returns a value, and -2 for setter, which takes one.
    EXPECT_EQ(m->functions[3]->dllFunc.popBytes, -1);
    EXPECT_EQ(m->functions[4]->dllFunc.popBytes, -2);
    EXPECT_EQ(m->functions[4]->paramCount, 1);
    EXPECT_EQ(m->functions[1]->dllIndex, 0);
    EXPECT_EQ(m->functions[1]->useMark, 1);  // declared, never called
}

TEST(ModuleCompilation, UnsettledTypesAndRanksAreStoredAsUnknown)
{
    qProc proc(nullptr);
    qMessageLog log;
    ASSERT_NE(compileText(proc, "function g(a) = other(a, 2.5)\nx = 1, 2\nx =\n  1, 2\n  3, 4\nprint x", log), -1);
    const qExModule* m = proc.exModule;
    ASSERT_NE(m, nullptr) << [&] {
        std::string t;
        for (const auto& e : log.entries())
            t += e.text + "\n";
        return t;
    }();
    // Main is 0 and g is 1, so the undefined function called inside g is 2.
    const qExFunction* other = m->functions[2];
    ASSERT_TRUE(other->isExternal());
    ASSERT_EQ(other->paramCount, 2);
    EXPECT_EQ(other->paramTypes[1], 0);  // the placeholder of g's parameter
    EXPECT_EQ(other->paramTypes[2], 5);
    // x is assigned a list and later a table of two rows. The two ranks disagree, so 0 is stored
    // instead of either one.
    EXPECT_EQ(m->findVariable("x", false)->rank, 0);  // varying rank
    EXPECT_FALSE(sectionOf(proc).empty());
}

TEST(ModuleCompilation, ReturningTheValueOfAnExternalFunction)
{
    // The external function's result type is not known here; the function
    // returning it still returns a value.
    qProc proc(nullptr);
    qMessageLog log;
    // Just -1 is ruled out, since messages that are not errors would also make the result 1; the
    // next checks settle that code was kept.
    EXPECT_NE(compileText(proc, "function g(a) = other(a)\ny = g(1)\nprint y", log), -1);
    EXPECT_EQ(proc.hasErrors, 0);
    EXPECT_NE(proc.exModule, nullptr);
}
