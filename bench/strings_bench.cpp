// The string built-ins' element work on 10^6 elements - STRUPPER, STRPOS,
// STRSUB and STRTONUM over string arrays, NUMTOSTR over a Real array -
// each next to a plain C++ loop doing the same work on std::string. The
// target: every one within 2x of its plain loop, with no allocation per
// element beyond the result strings.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "values/qreal.h"
#include "values/qrealarray.h"
#include "values/qstr.h"
#include "values/qstrarray.h"

namespace {
// Element count of every array here, and the factor items() uses to turn iterations into elements.
constexpr uint32_t kN = 1'000'000;

// Holds each input twice, as std vectors for the plain loops and as value arrays (the names ending
// in an underscore) for the built-ins. The inputs stay fixed once built, while the four output
// members are shared and overwritten by one benchmark after another.
struct Data {
    uint32_t dims[1] = {kN};
    std::vector<std::string> words, numbers, plainOut;
    std::vector<double> reals, plainReals;
    qStrArray words_{kN}, numbers_{kN}, out_{kN};
    qRealArray reals_{kN}, realOut_{kN};
    Data() {
        words.resize(kN);
        numbers.resize(kN);
        reals.resize(kN);
        plainOut.resize(kN);
        plainReals.resize(kN);
        // A fixed seed gives the same words and numbers on every run, so timings can be compared
        // between runs.
        uint32_t x = 12345;
        for (uint32_t i = 0; i < kN; ++i) {
            x = x * 1103515245u + 12345u;
            // Words of 8 to 23 letters: some in the small-string buffer, most not.
            std::string w;
            // The top four bits of x give 0 to 15 extra letters, and each letter takes x shifted
            // one bit further. The first x is 3554416254: its top bits are 13, so the word has 21
            // letters, and x % 26 is 12, so it begins with m.
            for (uint32_t k = 0, len = 8 + (x >> 28); k < len; ++k) w.push_back(static_cast<char>('a' + (x >> (k % 24)) % 26));
            words[i] = w;
            // Subtracting 2^31 centres the range on zero, giving both signs up to about 2.15
            // million. The first x gives about 1411166.1.
            reals[i] = (static_cast<double>(x) - 2147483648.0) / 997.0;
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.10g", reals[i]);
            numbers[i] = buf;
            words_.setStringAt(i, words[i]);
            numbers_.setStringAt(i, numbers[i]);
            reals_.realData()[i] = reals[i];
        }
    }
};

// Built on the first call and kept until exit. Each benchmark calls it before its loop, so the
// building is never timed.
Data& data() {
    static Data d;
    return d;
}

// Sets the count behind the items per second figure, which therefore means elements per second.
void items(benchmark::State& state) { state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kN); }

// ---------------------------------------------------------------- STRUPPER
void BM_StrUpper_Value(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        d.out_.strUpper(d.words_, d.dims);
        benchmark::DoNotOptimize(d.out_.stringData());
    }
    items(state);
}
void BM_StrUpper_PlainLoop(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        for (uint32_t i = 0; i < kN; ++i) {
            // The copy is changed in place and then moved into the output, so each element makes
            // just one new string.
            std::string r(d.words[i]);
            for (char& c : r)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            d.plainOut[i] = std::move(r);
        }
        benchmark::DoNotOptimize(d.plainOut.data());
    }
    items(state);
}

// ---------------------------------------------------------------- STRPOS
void BM_StrPos_Value(benchmark::State& state) {
    Data& d = data();
    // Made outside the loop, so that only the search is timed.
    qStr needle("qr");
    for (auto _ : state) {
        d.realOut_.strPos(d.words_, needle, d.dims, nullptr);
        benchmark::DoNotOptimize(d.realOut_.realData());
    }
    items(state);
}
void BM_StrPos_PlainLoop(benchmark::State& state) {
    Data& d = data();
    const std::string needle("qr");
    for (auto _ : state) {
        for (uint32_t i = 0; i < kN; ++i) {
            const std::size_t p = d.words[i].find(needle);
            // A missing needle becomes -1, and a found one its zero-based position: "abqr" gives
            // 2.
            d.plainReals[i] = p == std::string::npos ? -1.0 : static_cast<double>(p);
        }
        benchmark::DoNotOptimize(d.plainReals.data());
    }
    items(state);
}

// ---------------------------------------------------------------- STRSUB
void BM_StrSub_Value(benchmark::State& state) {
    Data& d = data();
    qReal start(2.0), count(5.0);
    for (auto _ : state) {
        d.out_.strSub(d.words_, start, &count, d.dims, nullptr, nullptr);
        benchmark::DoNotOptimize(d.out_.stringData());
    }
    items(state);
}
void BM_StrSub_PlainLoop(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        // Each word has at least 8 letters, so start 2 is always in range, where substr would
        // otherwise throw, and the result is always five characters long.
        for (uint32_t i = 0; i < kN; ++i) d.plainOut[i] = d.words[i].substr(2, 5);
        benchmark::DoNotOptimize(d.plainOut.data());
    }
    items(state);
}

// ---------------------------------------------------------------- STRTONUM
void BM_StrToNum_Value(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        d.realOut_.strToNum(d.numbers_, d.dims);
        benchmark::DoNotOptimize(d.realOut_.realData());
    }
    items(state);
}
void BM_StrToNum_PlainLoop(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        for (uint32_t i = 0; i < kN; ++i) {
            const std::string& s = d.numbers[i];
            // from_chars takes no leading blanks or plus sign, and the texts printed by Data have
            // neither.
            std::from_chars(s.data(), s.data() + s.size(), d.plainReals[i]);
        }
        benchmark::DoNotOptimize(d.plainReals.data());
    }
    items(state);
}

// ---------------------------------------------------------------- NUMTOSTR
void BM_NumToStr_Value(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        d.reals_.numToStr(d.out_, d.dims);
        benchmark::DoNotOptimize(d.out_.stringData());
    }
    items(state);
}
void BM_NumToStr_PlainLoop(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        for (uint32_t i = 0; i < kN; ++i) {
            char buf[64];
            // %G keeps six significant digits, so 1411166.1 becomes 1.41117E+06. The returned
            // length excludes the terminator and lets assign skip a scan for it.
            const int n = std::snprintf(buf, sizeof buf, "%G", d.reals[i]);
            d.plainOut[i].assign(buf, static_cast<std::size_t>(n));
        }
        benchmark::DoNotOptimize(d.plainOut.data());
    }
    items(state);
}

}  // namespace

// Each built-in is registered right before its plain loop, so the two times to compare stand
// together in the report.
BENCHMARK(BM_StrUpper_Value)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrUpper_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrPos_Value)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrPos_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrSub_Value)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrSub_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrToNum_Value)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrToNum_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumToStr_Value)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumToStr_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
