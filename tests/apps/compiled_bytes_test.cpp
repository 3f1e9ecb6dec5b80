// The compiler's output kept byte for byte: every example module and a
// series of generated modules (fixed seed) are compiled, their executable
// module written as a program file carries it (every function's code), and
// a digest of those bytes and of the compile messages compared with the
// digests committed below. Speed work on the lexer, the symbol tables and
// the emitters must leave every digest as it is; a change of the code on
// purpose updates the table (TAV_PRINT_DIGESTS=1 prints the new one).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "apps/tavrun/runner.h"
#include "compiler/qcharsource.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "editors/qprogtext.h"
#include "foundation/qstream.h"
#include "interp/qexmodule.h"
#include "tests/common/tavtest.h"

namespace {

namespace fs = std::filesystem;

std::uint64_t fnv1a(const std::string& bytes, std::uint64_t h = 14695981039346656037ull)
{
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// The digest of one compilation: the messages, one a line, then the bytes
// of the executable module ("no code" when the compile gave none).
std::string compiledDigest(qCharSource& source, bool subModule, std::string& failure)
{
    qProc proc(nullptr, subModule ? 1 : 0);
    qMessageLog log;
    proc.compile(&source, &log, nullptr, nullptr);
    std::string all;
    for (const auto& e : log.entries())
        all += e.text + "\n";
    if (proc.exModule) {
        const std::string path = (fs::temp_directory_path() /
                                  ("tav_compiled_bytes_" + std::to_string(getpid()) + ".bin")).string();
        {
            qFileStream out(path, 'w');
            if (!out.good() || !proc.exModule->writeModule(out, false))
                failure = "cannot write the module";
            out.close();
        }
        all += tavFileBytes(path);
        std::remove(path.c_str());
    } else {
        all += "no code";
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a(all)));
    return hex;
}

// The digest of a module file's bytes, loaded as tavrun loads them.
std::string fileBytesDigest(const std::string& bytes, const std::string& path, bool subModule,
                            std::string& failure)
{
    qProgText text;
    std::string error;
    if (!qLoadModuleBytes(bytes, path, text, error)) {
        failure = error;
        return "";
    }
    return compiledDigest(text, subModule, failure);
}

std::string exampleDigest(const std::string& relative, bool subModule, std::string& failure)
{
    const std::string path = std::string(TAV_EXAMPLES) + "/" + relative;
    qProgText text;
    std::string error;
    if (!qLoadModuleBytes(tavFileBytes(path), path, text, error)) {
        failure = error;
        return "";
    }
    return compiledDigest(text, subModule, failure);
}

// Pieces joined in the order written: the operands of a chain of + on
// strings may be evaluated in any order, and the generator's calls draw
// from one sequence, so a chain of them would give another module under
// another compiler.
std::string cat(std::initializer_list<std::string> pieces)
{
    std::string out;
    for (const std::string& p : pieces)
        out += p;
    return out;
}

// A module of generated statements from a linear congruential generator:
// assignments of arithmetic, comparisons, strings and lists over a few
// dozen names and literals, calls of built-ins and of the module's own
// functions, IF/ELSE, FOR, WHILE, REPEAT and CASE blocks nested up to
// three deep, WHERE, indexed stores and a few statements in error.
std::string generatedModule(unsigned seed, int lines, bool withErrors)
{
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
    };
    const char* builtins[] = {"SIN", "COS", "SQRT", "ABS", "EXP", "LN", "ROUND", "FLOOR"};
    auto name = [&](char c) { return std::string(1, c) + std::to_string(next(30)); };
    auto number = [&]() {
        switch (next(4)) {
        case 0: return std::to_string(next(1000));
        case 1: return cat({std::to_string(next(100)), ".", std::to_string(next(100))});
        case 2: return cat({std::to_string(next(9) + 1), "e", std::to_string(next(5))});
        default: return std::to_string(next(50)) + "i";
        }
    };
    std::function<std::string(int)> expr = [&](int depth) -> std::string {
        if (depth > 2)
            return next(2) ? name('x') : number();
        switch (next(7)) {
        case 0: return cat({expr(depth + 1), " + ", expr(depth + 1)});
        case 1: return cat({expr(depth + 1), " * ", expr(depth + 1), " - ", number()});
        case 2: return cat({builtins[next(8)], "(", expr(depth + 1), ")"});
        case 3: return cat({"(", expr(depth + 1), ") / ", name('x')});
        case 4: return cat({"f", std::to_string(next(4)), "(", expr(depth + 1), ", ", number(), ")"});
        case 5: return name('x') + " ^ 2";
        default: return name('x');
        }
    };
    std::string text = "x0 = 1\nFOR k = 0 TO 29 DO v[k + 1] = k\n";
    for (int f = 0; f < 4; ++f)
        text += "FUNCTION f" + std::to_string(f) + "(a, b)\n\x14RETURN a * b + " + std::to_string(f) + "\x15\n";
    int level = 0;
    for (int line = 0; line < lines; ++line) {
        std::string s;
        const int kind = next(withErrors ? 16 : 15);
        bool opens = false;
        switch (kind) {
        case 0: case 1: case 2: s = cat({name('x'), " = ", expr(0)}); break;
        case 3: s = cat({name('t'), " = \"text ", std::to_string(next(99)), "\" & NUMTOSTR(", name('x'), ")"}); break;
        case 4: s = cat({name('b'), " = ", name('x'), " < ", number(), " AND NOT ", name('x'), " > 2"}); break;
        case 5: s = cat({"IF ", name('x'), " > ", number(), " THEN ", name('x'), " = ", expr(1)}); break;
        case 6: s = cat({"FOR i = 1 TO ", std::to_string(next(20) + 1), " DO ", name('s'), " = ", name('s'), " + i"}); break;
        case 7: s = cat({"WHILE ", name('y'), " > 1 DO ", name('y'), " = ", name('y'), " / 2"}); break;
        case 8: s = cat({"v[", std::to_string(next(30) + 1), "] = ", expr(1)}); break;
        case 9: s = cat({"l", std::to_string(next(5)), " = ", number(), ", ", number(), ", ", number()}); break;
        case 10: s = cat({"PRINTLN ", name('x'), ", \"and\", ", expr(1)}); break;
        case 11: s = level < 3 ? (opens = true, cat({"IF ", name('x'), " < ", number(), " THEN"})) : "BEEP"; break;
        case 12: s = level < 3 ? (opens = true, "FOR j = " + std::to_string(next(3)) + " TO 10") : "REFRESH"; break;
        case 13: s = level < 3 ? (opens = true, "WHILE " + name('x') + " < 100") : "x1 += 1"; break;
        case 14: s = "WHERE v > " + number() + " v = v * 2"; break;
        default: s = cat({name('x'), " = = ", number()}); break;  // an error the parser recovers from
        }
        if (!opens && level > 0 && next(4) == 0) {
            s += "\x15";
            --level;
        }
        text += s + "\n";
        if (opens) {
            text += cat({"\x14", name('x'), " = ", expr(1)});
            ++level;
            if (next(2)) {
                text += "\x15\n";
                --level;
            } else {
                text += "\n";
            }
        }
    }
    while (level-- > 0)
        text += "x1 = 0\x15\n";
    text += "PRINTLN x0\n";
    return text;
}

// The unit of the compile benchmark: functions, loops, calls, IF/ELSE
// blocks, strings, lists, WHILE, a selector CASE and indexed stores.
std::string benchmarkUnits(int units)
{
    std::string out = "flag = false\ny1 = 0\n";
    for (int n = 0; n < units; ++n) {
        std::string f = "f" + std::to_string(n);
        std::string x = "x" + std::to_string(n % 50);
        out += "function " + f + "(a, b)\n";
        out += "\x14s = a * b + " + std::to_string(n % 97) + "\n";
        out += "for i = 1 to 10\n";
        out += "\x14s += i ^ 2\x15\n";
        out += "return s\x15\n";
        out += x + " = " + f + "(1.5, 2) + sqrt(y1)\n";
        out += "if " + x + " > 3 then\n";
        out += "\x14y1 = sin(" + x + ") * 2\x15\n";
        out += "else\n";
        out += "\x14y1 = cos(" + x + ") - 1\x15\n";
        out += "t = \"value \" & numtostr(y1)\n";
        out += "list = 1, 2.5, 3, 4, 5\n";
        out += "print " + x + ", y1, t, list\n";
        out += "while y1 > 1 do y1 /= 2\n";
        out += "flag = y1 < 3 and not flag\n";
        out += "case y1\n";
        out += "\x14" "1, 2: print \"low\"\n";
        out += "else print y1\x15\n";
        out += "v[" + std::to_string(n % 10 + 1) + "] = y1 * " + x + "\n";
        out += "m[1, *] = v\n";
    }
    return out;
}

// A module of realistic code as bench/compile_program.awk writes it for the
// compile rows of the speed table: a helper, then functions of twenty lines
// with a two-way IF, a FOR holding a one-line IF and a string join, a
// REPEAT that calls the helper, a NUMTOSTR join, a one-line WHILE and a
// RETURN; `mod` keeps the names of modules apart.
std::string realisticModule(int mod, int lines)
{
    const std::string F = "\x10\x14", M = "\x10\x12", L = "\x10\x15", O = "\x10\x13";
    const std::string h = "h" + std::to_string(mod);
    std::string out = "FUNCTION " + h + "(x, y)\n" + O + "RETURN x * y + 1\n";
    for (int fn = 1, n = 2; n + 22 <= lines; ++fn, n += 20) {
        const std::string g = "g" + std::to_string(mod) + "_" + std::to_string(fn);
        out += "FUNCTION " + g + "(a, b)\n";
        out += F + "total = 0\n";
        out += M + "name = \"item\"\n";
        out += M + "IF a > b THEN\n";
        out += M + O + "total = a - b\n";
        out += M + "ELSE\n";
        out += M + O + "total = b - a\n";
        out += M + "FOR i = 1 TO 10\n";
        out += M + F + "total = total + i * a\n";
        out += M + M + "IF total > 100 THEN total = total / 2\n";
        out += M + L + "name = name & \"x\"\n";
        out += M + "k = 0\n";
        out += M + "REPEAT\n";
        out += M + F + "k = k + 1\n";
        out += M + L + "total = total + " + h + "(k, b)\n";
        out += M + "UNTIL k >= 3\n";
        out += M + "label = \"g\" & NUMTOSTR(total) & name\n";
        out += M + "IF label <> \"\" THEN total = total + 1\n";
        out += M + "WHILE total > 1000 DO total = total / 10\n";
        out += L + "RETURN total\n";
    }
    return out + "PRINTLN 1\n";
}

struct Expected {
    const char* name;
    const char* digest;
};

// The examples' and the benchmark's digests were produced by the compiler
// before its speed work; the generated modules' by the same output once the
// generator joined its pieces in a fixed order (both compilers agree).
const Expected kExpected[] = {
    {"arrays.tvm", "3849757d9d168aff"},
    {"builtins.tvm", "d4058496c6ff8f13"},
    {"control.tvm", "e05b6e260d7334cf"},
    {"files.tvm", "285ef60c5feb2f90"},
    {"functions.tvm", "60caebb29137bdee"},
    {"greeting.tvm", "aef6a7f946493535"},
    {"numerics.tvm", "04d40d5e8eb5ebe0"},
    {"words.tvm", "837ac8a23179454c"},
    {"modules/main.tvm", "fc8bb4667e2181dd"},
    {"modules/shapes.tvm", "12ad149e30917823"},
    {"integrator/integrator.tvm", "26d137bc55df24f1"},
    {"generated 1", "27331a7b6aefa084"},
    {"generated 2", "b3d38550112ddf27"},
    {"generated 3", "c535dbfaf7789ef7"},
    {"generated 4", "362f3531725822dc"},
    {"generated 5", "2ea667dc9eb475dc"},
    {"generated 6", "bf61629e775a78ed"},
    {"generated errors 1", "33b54f2993d04248"},
    {"generated errors 2", "ff0400fe9d2f688f"},
    {"benchmark units", "76da0ac42f8382aa"},
    {"realistic 1", "4c4d31821b3239c7"},
    {"realistic 2", "fd65ec9fa1f93feb"},
};

std::string digestOf(const std::string& name, std::string& failure)
{
    if (name.rfind("generated errors ", 0) == 0) {
        qStringCharSource source(generatedModule(977u * std::stoul(name.substr(17)), 400, true));
        return compiledDigest(source, false, failure);
    }
    if (name.rfind("generated ", 0) == 0) {
        qStringCharSource source(generatedModule(12345u + 7919u * std::stoul(name.substr(10)), 1500, false));
        return compiledDigest(source, false, failure);
    }
    if (name.rfind("realistic ", 0) == 0) {
        // Some thirty and some hundred and fifty short functions.
        const int mod = std::stoi(name.substr(10));
        return fileBytesDigest(realisticModule(mod, mod == 1 ? 600 : 3000), "p.tvm", false, failure);
    }
    if (name == "benchmark units") {
        qStringCharSource source(benchmarkUnits(150));
        return compiledDigest(source, false, failure);
    }
    return exampleDigest(name, name == "modules/shapes.tvm", failure);
}

}  // namespace

TEST(CompiledBytes, EveryModuleCompilesToTheCommittedBytes)
{
    const bool print = std::getenv("TAV_PRINT_DIGESTS") != nullptr;
    for (const Expected& e : kExpected) {
        std::string failure;
        const std::string digest = digestOf(e.name, failure);
        EXPECT_EQ(failure, "") << e.name;
        if (print)
            std::printf("    {\"%s\", \"%s\"},\n", e.name, digest.c_str());
        else
            EXPECT_EQ(digest, e.digest) << e.name;
    }
}

TEST(CompiledBytes, GeneratedModulesCompileWithoutErrorsAndTheErroneousOnesWithThem)
{
    // The digests would pass a module that no longer compiles only if its
    // digest were taken from a broken compiler; this guards the generator.
    for (unsigned k = 1; k <= 2; ++k) {
        qStringCharSource clean(generatedModule(12345u + 7919u * k, 1500, false));
        qProc a(nullptr, 0);
        qMessageLog logA;
        a.compile(&clean, &logA, nullptr, nullptr);
        EXPECT_FALSE(a.hasErrors) << (logA.entries().empty() ? "" : logA.entries().front().text);
        EXPECT_NE(a.exModule, nullptr);

        qProgText realistic;
        std::string error;
        ASSERT_TRUE(qLoadModuleBytes(realisticModule(static_cast<int>(k), 600), "p.tvm", realistic, error))
            << error;
        qProc r(nullptr, 0);
        qMessageLog logR;
        r.compile(&realistic, &logR, nullptr, nullptr);
        EXPECT_FALSE(r.hasErrors) << (logR.entries().empty() ? "" : logR.entries().front().text);
        EXPECT_NE(r.exModule, nullptr);

        qStringCharSource faulty(generatedModule(977u * k, 400, true));
        qProc b(nullptr, 0);
        qMessageLog logB;
        b.compile(&faulty, &logB, nullptr, nullptr);
        EXPECT_TRUE(b.hasErrors);
    }
}

TEST(CompiledBytes, ModuleLinesAreLoadedAsTheCompilerReadsThem)
{
    // What the loader makes of a module file's lines: marks and printable
    // characters as they are, a tab as a blank, a CR before the line end
    // dropped, an over-long line refused. A text of valid UTF-8 is read as
    // UTF-8, any other as 1252; a character 1252 lacks is the byte that
    // marks one (qLackedChar), a control byte '~'.
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::string one = "\x10\x13";  // a block of one line
    const Case cases[] = {
        {"x = 1\nPRINTLN x", {"x = 1", "PRINTLN x"}},
        {"x = 1\r\ny = 2\r\n", {"x = 1", "y = 2"}},
        {"a\tb\tc\n", {"a b c"}},
        {"x = \"\xe9t\xc3\xa9\"\n", {"x = \"\xe9t\xc3\xa9\""}},
        {"x = \"\xc3\xa9t\xce\xb1\"\n", {"x = \"\xe9t\x81\""}},
        {"x = \"\x81\x7f\x01\xe9\"\n", {"x = \"\x81~~\xe9\""}},
        {"FUNCTION f(a)\n" + one + "\tRETURN a\r\n", {"FUNCTION f(a)", one + " RETURN a"}},
        {"FUNCTION f(a)\n" + one + "RETURN a\n", {"FUNCTION f(a)", one + "RETURN a"}},
        {"x = 1\ry\n", {"x = 1~y"}},
        {"\n\n", {"", ""}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        qProgText text;
        std::string error;
        ASSERT_TRUE(qLoadModuleBytes(c.bytes, "m.tvm", text, error)) << c.bytes << ": " << error;
        std::vector<std::string> lines;
        for (int i = 0; i < text.lineCount(); ++i) {
            std::string line;
            for (int k = 0; k < text.lineLength(i); ++k)
                line += text.charAt(i, k);
            lines.push_back(line);
        }
        EXPECT_EQ(lines, c.lines) << c.bytes;
    }
    qProgText text;
    std::string error;
    const std::string longLine(static_cast<std::size_t>(text.maxLineLength) + 1, 'x');
    EXPECT_FALSE(qLoadModuleBytes("a = 1\n" + longLine + "\n", "m.tvm", text, error));
    EXPECT_EQ(error, "m.tvm: line 2 is longer than " + std::to_string(text.maxLineLength) + " characters");
    EXPECT_TRUE(qLoadModuleBytes(longLine.substr(1) + "\n", "m.tvm", text, error));
}
