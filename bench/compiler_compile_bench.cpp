// Compile time of a generated module through every pass (declarations and
// code, inference, checks) and the building of its executable module, for
// 5,000, 10,000 and 20,000 lines: the time per line should not grow with
// the module's size.
#include <benchmark/benchmark.h>

#include <string>

#include "compiler/qcharsource.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "compiler/qparser.h"
#include "interp/qexmodule.h"

namespace {

// One unit of 20 lines: a function with a loop, calls, IF/ELSE blocks,
// strings, lists, a WHILE loop, a selector CASE and indexed assignments.
// Blocks are marked as the program editor marks them (20 before the first
// character of a block, 21 after the last character of its last line).
void appendUnit(std::string& out, int n)
{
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

std::string generatedModule(int lines)
{
    std::string text = "flag = false\ny1 = 0\n";
    for (int n = 0; n * 20 < lines; ++n)
        appendUnit(text, n);
    return text;
}

void BM_CompileModule(benchmark::State& state)
{
    int lines = static_cast<int>(state.range(0));
    qStringCharSource source(generatedModule(lines));
    std::string failure;
    for (auto _ : state) {
        qMessageLog log;
        qParser parser(&source, &log, nullptr, nullptr, nullptr, 0);
        compileModule(parser);
        if (parser.errorCount)
            failure = log.entries().front().text;
        benchmark::DoNotOptimize(parser.mainFunction->code.count);
    }
    if (!failure.empty())
        state.SkipWithError(failure.c_str());
    state.counters["lines"] = lines;
    state.counters["us/line"] = benchmark::Counter(static_cast<double>(lines) * 1e-6,
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_CompileModule)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CompileAndBuildModule(benchmark::State& state)
{
    int lines = static_cast<int>(state.range(0));
    qStringCharSource source(generatedModule(lines));
    std::string failure;
    for (auto _ : state) {
        qProc proc(nullptr);
        qMessageLog log;
        int result = proc.compile(&source, &log, nullptr, nullptr);
        if (result < 0 || proc.hasErrors)
            failure = log.entries().empty() ? "no module" : log.entries().front().text;
        benchmark::DoNotOptimize(proc.exModule);
    }
    if (!failure.empty())
        state.SkipWithError(failure.c_str());
    state.counters["us/line"] = benchmark::Counter(static_cast<double>(lines) * 1e-6,
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_CompileAndBuildModule)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
