// The program editor's models at the sizes the pane must stay quick for:
// the run loop's breakpoint lookup among 1,000 breakpoints, the keyword
// test of the highlighter, and a 100,000-line module written to and read
// from its compact form.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editors/qbreaklist.h"
#include "editors/qcompacttext.h"
#include "editors/qkeywordrecogniser.h"
#include "editors/qprogtext.h"
#include "foundation/qstream.h"

namespace {

void BM_FindBoundLine(benchmark::State& state)
{
    qBreakList list;
    std::vector<std::vector<int32_t>> functions(20);
    for (int i = 0; i < 1000; ++i)
        list.toggle(i * 100 + 3);
    for (int f = 0; f < 20; ++f)
        for (int line = f * 5000; line < (f + 1) * 5000; line += 2)
            functions[static_cast<std::size_t>(f)].push_back(line);
    list.bind(functions);
    int line = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.findBoundLine(line));
        // 7 shares no factor with 100000, so the lookups reach every line number, odd and even,
        // before one repeats.
        line = (line + 7) % 100000;
    }
}
BENCHMARK(BM_FindBoundLine);

void BM_RecogniseKeyword(benchmark::State& state)
{
    const std::string line = "   y = Abs(sin(x)) + unpackcomplex(z, a, b) * value1 ` comment";
    for (auto _ : state) {
        int found = 0;
        // Tried at every offset, inside words too, with the length left as the bound; the summed
        // results keep the calls from being optimized away.
        for (std::size_t i = 0; i < line.size(); ++i)
            found += recogniseKeyword(line.data() + i, static_cast<int>(line.size() - i));
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_RecogniseKeyword);

void fillModule(qProgText& text, int lines)
{
    text.suspendRecording();
    text.qTextStream::deleteLine(0);
    for (int i = 0; i < lines; ++i) {
        std::string s;
        switch (i % 100) {
        // The literal is split because \x14 followed directly by the f of "function" would be read
        // as one longer hex escape.
        case 1: s = std::string("\x10\x14") + "function f" + std::to_string(i) + "(x)"; break;
        case 99: s = "\x10\x15  return x"; break;
        case 0: s = ""; break;
        default: s = std::string(i % 100 > 1 ? "\x10\x12" : "") + "  y = sin(x) + " + std::to_string(i); break;
        }
        text.qTextStream::insertLine(i, s.data(), static_cast<int>(s.size()));
    }
    text.resumeRecording();
}

void BM_CompactRoundTrip100k(benchmark::State& state)
{
    qProgText text(500);
    fillModule(text, 100000);
    for (auto _ : state) {
        qFileStream out;
        out.handle = std::tmpfile();
        out.error = 0;
        writeCompactText(text, out);
        // Reading starts at the file position, which the write left at the end; C also requires a
        // reposition between writing and reading one stream.
        std::rewind(out.handle);
        qProgText back(500);
        benchmark::DoNotOptimize(readCompactText(back, out));
    }
}
BENCHMARK(BM_CompactRoundTrip100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
