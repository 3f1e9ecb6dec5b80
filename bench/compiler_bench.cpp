// Lexer throughput and parse time of a generated 20,000-line module, with
// the grammar's actions of an inference pass.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "compiler/qcharsource.h"
#include "compiler/qcompilemessages.h"
#include "compiler/qparser.h"
#include "editors/qprogtext.h"

namespace {

constexpr int moduleLines = 20000;

// A module of typical statements: assignments with arithmetic, calls of
// built-ins, comparisons, strings, and IF/FOR statements with blocks.
std::string generatedLine(int i)
{
    switch (i % 10) {
    case 0: return "x" + std::to_string(i % 50) + " = a * (b + " + std::to_string(i % 97) + ") - c / 2.5";
    case 1: return "if x" + std::to_string(i % 50) + " > 3 then";
    case 2: return "\x10\x14y = sqrt(x1 ^ 2 + x2 ^ 2)";
    case 3: return "\x10\x15z = sum(v, 1) + max(w)";
    case 4: return "s = \"value \" & numtostr(y) ` a comment `";
    case 5: return "for i = 1 to n by 2 do total += v[i, *]";
    case 6: return "list = 1, 2.5, 3, 4, 5";
    case 7: return "print x1, y, z";
    case 8: return "flag = a < b and not c or d";
    default: return "r = f(a, #b, {c, d}) `` trailing comment";
    }
}


// The editor's text model holding the generated module.
std::unique_ptr<qProgText> generatedText()
{
    auto text = std::make_unique<qProgText>(500);
    for (int i = 0; i < moduleLines; ++i) {
        std::string line = generatedLine(i);
        text->insertLine(i, line.data(), static_cast<int>(line.size()));
    }
    text->deleteLine(moduleLines);
    return text;
}

void BM_LexModule(benchmark::State& state)
{
    auto text = generatedText();
    qMessageLog log;
    qParser parser(text.get(), &log, nullptr, nullptr, nullptr, 0);
    long tokens = 0;
    for (auto _ : state) {
        resetLexer(parser);
        while (nextToken(parser))
            ++tokens;
    }
    state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
    if (!log.entries().empty())
        state.SkipWithError(log.entries()[0].text.c_str());
}
BENCHMARK(BM_LexModule)->Unit(benchmark::kMillisecond);

void BM_ParseModule(benchmark::State& state)
{
    auto text = generatedText();
    qMessageLog log;
    qParser parser(text.get(), &log, nullptr, nullptr, nullptr, 0);
    // The names are declared by a first pass; the timed passes re-parse
    // with the grammar's actions as inference passes.
    parser.firstPass = 1;
    resetLexer(parser);
    parseProgram(parser);
    parser.firstPass = 0;
    for (auto _ : state) {
        resetLexer(parser);
        int result = parseProgram(parser);
        benchmark::DoNotOptimize(result);
    }
    if (!log.entries().empty())
        state.SkipWithError(log.entries()[0].text.c_str());
}
BENCHMARK(BM_ParseModule)->Unit(benchmark::kMillisecond);

void BM_ParseModuleFromString(benchmark::State& state)
{
    // The characters the editor's source hands out, replayed from memory:
    // the parse without the line store underneath.
    auto text = generatedText();
    std::string module;
    text->rewindSource();
    for (int c = text->nextSourceChar(); c; c = text->nextSourceChar())
        module += static_cast<char>(c);
    qStringCharSource source(module);
    qMessageLog log;
    qParser parser(&source, &log, nullptr, nullptr, nullptr, 0);
    parser.firstPass = 1;
    resetLexer(parser);
    parseProgram(parser);
    parser.firstPass = 0;
    for (auto _ : state) {
        resetLexer(parser);
        int result = parseProgram(parser);
        benchmark::DoNotOptimize(result);
    }
    if (!log.entries().empty())
        state.SkipWithError(log.entries()[0].text.c_str());
}
BENCHMARK(BM_ParseModuleFromString)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
