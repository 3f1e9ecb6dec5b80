// Where the time of a long compile goes: the 100,000 lines of the compile
// row of bench/speed_table.sh (four modules of 25,000 lines written by
// bench/compile_lines.awk, or the module files named on the command line)
// taken through tavrun's steps in this process, each step timed on its own:
//   load      the module files read into the program text (block marks)
//   lex       the lexer alone over the text, once per pass the compile made
//             (characters, names, keywords, literals into the symbol tables)
//   parse     the passes of the compiler less the lexing in them: the parse
//             driver, the rule actions, symbols, inference, checks, emission
//   messages  the compile messages written out as tavrun writes them
//   build     the executable module made from the compiler's tables
//   write     the executable module written as a program file carries it
// Times are processor time of the process (milliseconds); the best of
// ROUNDS (default 5) runs of every step counts; the table gives
// each step's milliseconds and its share of the whole.
//
// usage: compile_phases_bench [rounds] [module.tvm ...]
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "apps/tavrun/runner.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "compiler/qparser.h"
#include "editors/qprogtext.h"
#include "foundation/qstream.h"
#include "interp/qexmodule.h"

namespace {

// Processor time of the process, not wall time: on a busy machine the
// waits for a core would otherwise swamp the steps' own differences.
struct Clock {
    using time_point = double;
    static double now()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    }
};

double since(Clock::time_point t0) { return Clock::now() - t0; }

// One module of n lines in the shape of bench/compile_lines.awk (lang=tav).
std::string awkModule(int n)
{
    const std::string F = "\x10\x14", M = "\x10\x12", L = "\x10\x15";
    std::string out;
    const int per = 10000;
    int lines = 0, fn = 0;
    while (lines + 2 <= n) {
        int body = per;
        if (lines + body + 1 > n)
            body = n - lines - 1;
        ++fn;
        out += "FUNCTION f" + std::to_string(fn) + "(a, b)\n";
        ++lines;
        for (int k = 1; k <= body; ++k) {
            const std::string& pre = k == 1 ? F : k == body ? L : M;
            if (k <= 200) {
                const int v = (k - 1) % 50;
                const char w = "xyst"[(k - 1) / 50];
                out += pre + w + std::to_string(v) + " = " + (w == 't' ? "\"\"" : "0") + "\n";
                continue;
            }
            const std::string v = std::to_string(k % 50);
            std::string s;
            switch (k % 5) {
            case 0: s = "x" + v + " = a * 2 + SIN(b) - 3.5"; break;
            case 1: s = "IF x" + v + " > 3 THEN y" + v + " = x" + v + " / 2"; break;
            case 2: s = "FOR i = 1 TO 10 DO s" + v + " = s" + v + " + i ^ 2"; break;
            case 3: s = "t" + v + " = \"value \" & NUMTOSTR(y" + v + ")"; break;
            default: s = "WHILE y" + v + " > 1 DO y" + v + " = y" + v + " / 2"; break;
            }
            out += pre + s + "\n";
        }
        lines += body;
    }
    out += "PRINTLN 1\n";
    return out;
}

std::string readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct Phases {
    double load = 0, lex = 0, parse = 0, messages = 0, build = 0, write = 0;
    int passes = 0;
    std::size_t codeBytes = 0;
};

Phases runOnce(const std::vector<std::string>& bytes, const std::string& scratch)
{
    Phases ph;
    for (std::size_t m = 0; m < bytes.size(); ++m) {
        auto t0 = Clock::now();
        qProgText text(500);
        std::string error;
        if (!qLoadModuleBytes(bytes[m], "module.tvm", text, error)) {
            std::fprintf(stderr, "compile_phases_bench: %s\n", error.c_str());
            std::exit(1);
        }
        ph.load += since(t0);

        // The compile, and the passes it made.
        qMessageLog log(m == 0 ? std::string() : "M" + std::to_string(m));
        auto parser = std::make_unique<qParser>(&text, &log, nullptr, nullptr, nullptr, m == 0 ? 0 : 1);
        t0 = Clock::now();
        compileModule(*parser);
        const int passes = parser->passCount;
        const double compile = since(t0);
        if (parser->errorCount) {
            std::fprintf(stderr, "compile_phases_bench: the module has errors: %s\n",
                         log.entries().empty() ? "" : log.entries().front().text.c_str());
            std::exit(1);
        }

        // The lexer alone, as often as the compile went over the text.
        double lex = 0;
        {
            qMessageLog quiet;
            qParser lexer(&text, &quiet, nullptr, nullptr, nullptr, 0);
            for (int k = 0; k < passes; ++k) {
                t0 = Clock::now();
                resetLexer(lexer);
                while (nextToken(lexer) > 0) {
                    // What the rule actions do with a name: take it out of
                    // the pending names, then keep or free it.
                    if (qSymbol* s = lexer.pendingNames.head) {
                        lexer.pendingNames.remove(s);
                        qSymbol::destroy(s);
                    }
                }
                lex += since(t0);
            }
        }
        ph.lex += lex;
        ph.parse += std::max(0.0, compile - lex);
        ph.passes += passes;

        t0 = Clock::now();
        if (std::FILE* sink = std::fopen("/dev/null", "w")) {
            for (const auto& e : log.entries())
                std::fprintf(sink, "%s\n", e.text.c_str());
            std::fclose(sink);
        }
        ph.messages += since(t0);

        t0 = Clock::now();
        qExModule built(nullptr);
        buildExModuleFromParser(built, nullptr, *parser, true);
        parser.reset();
        ph.build += since(t0);

        t0 = Clock::now();
        {
            qFileStream out(scratch, 'w');
            built.writeModule(out, false);
            out.close();
        }
        ph.write += since(t0);
        ph.codeBytes += readFile(scratch).size();
    }
    return ph;
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = 5;
    if (const char* r = std::getenv("ROUNDS"))
        rounds = std::max(1, std::atoi(r));
    int first = 1;
    if (argc > 1 && std::atoi(argv[1]) > 0) {
        rounds = std::atoi(argv[1]);
        first = 2;
    }
    std::vector<std::string> bytes;
    for (int i = first; i < argc; ++i)
        bytes.push_back(readFile(argv[i]));
    if (bytes.empty())
        for (int k = 0; k < 4; ++k)
            bytes.push_back(awkModule(25000));
    std::size_t lines = 0;
    for (const auto& b : bytes)
        lines += static_cast<std::size_t>(std::count(b.begin(), b.end(), '\n'));

    const std::string scratch = "/tmp/tav_compile_phases_" + std::to_string(getpid()) + ".qex";
    Phases best;
    double bestTotal = 1e300;
    double minOf[6] = {1e300, 1e300, 1e300, 1e300, 1e300, 1e300};
    for (int r = 0; r < rounds; ++r) {
        Phases ph = runOnce(bytes, scratch);
        const double v[6] = {ph.load, ph.lex, ph.parse, ph.messages, ph.build, ph.write};
        for (int k = 0; k < 6; ++k)
            minOf[k] = std::min(minOf[k], v[k]);
        const double total = ph.load + ph.lex + ph.parse + ph.messages + ph.build + ph.write;
        if (total < bestTotal) {
            bestTotal = total;
            best = ph;
        }
    }
    std::remove(scratch.c_str());

    double sum = 0;
    for (double v : minOf)
        sum += v;
    const char* names[6] = {"load", "lex", "parse", "messages", "build", "write"};
    std::printf("compile of %zu lines in %zu modules: %d passes in all, %zu bytes of code; best of %d rounds\n",
                lines, bytes.size(), best.passes, best.codeBytes, rounds);
    std::printf("%-10s %10s %7s\n", "phase", "ms", "share");
    for (int k = 0; k < 6; ++k)
        std::printf("%-10s %10.1f %6.1f%%\n", names[k], minOf[k], 100.0 * minOf[k] / sum);
    std::printf("%-10s %10.1f %6.1f%%\n", "whole", sum, 100.0);
    return 0;
}
