// Built-in functions run as statements by the executor against plain C++
// loops over the same data that allocate their own result, in one run:
//   s = SUM(a), b = SIN(a), b = SQRT(a), b = ABS(a) on 10^7 reals,
//   m = MEAN(x, 2) on a 1000 x 10000 matrix,
// and b = SIN(a * 1), whose SIN works in place on the product's temporary.
// Each statement reports its allocations (qAlloc calls per statement: a
// result variable is its record, its extents, its value object and the
// value's block of elements).
#include <benchmark/benchmark.h>

#include "output/qplaindraft.h"
#include "foundation/qmemory.h"
#include "interp/qexecutor.h"
#include "interp/qexmodule.h"
#include "interp/qopcodes.h"
#include "tests/interp/asm.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr uint32_t kLength = 10000000;
constexpr uint32_t kRows = 1000;
constexpr uint32_t kColumns = 10000;

// Every line mark after the first of a slice ends it: one execute call runs
// one statement of the loop below.
struct StatementClock : qRunClock {
    int64_t t = 0;
    int64_t now() override { return t += 1000; }
};

// WHILE TRUE: <statement>, with a and x filled before the first run; k
// counts the statements run.
std::string loopOf(const std::string& statement) {
    return "const one real 1\nconst two real 2\nconst zero real 0\nfunction MAIN -1 a b s x m k\n"
           " LINE 1\n CONST zero\n ASSIGN k\n@top:\n LINE 2\n" +
           statement + " CONST one\n ADDTO k\n JUMP @top\n";
}

void fill(qVar* v, int rank, const uint32_t* dims) {
    int err = 0;
    char* name = v->name;
    const uint8_t flags = v->flags;
    v->releaseData();
    v->initShaped(VK_VARIABLE, VT_REAL, rank, dims, &err);
    v->name = name;
    v->flags = flags;
    if (err) std::abort();
    if (rank == 1) {
        double* p = v->data->realData();
        for (uint32_t i = 0; i < dims[0]; ++i) p[i] = 0.001 * (i % 1000) + 0.5;
    } else {
        for (uint32_t r = 0; r < dims[0]; ++r) {
            double* p = v->data->elementAt(r)->realData();
            for (uint32_t c = 0; c < dims[1]; ++c) p[c] = 0.001 * ((r + c) % 1000) + 0.5;
        }
    }
}

struct Runner {
    qPlainDraft draft;
    qExecutor ex{&draft, nullptr, nullptr};
    StatementClock clock;
    qExModule* module;
    explicit Runner(const std::string& statement) : module(tasm::assemble(loopOf(statement))) {
        module->functions[0]->operandStack->fillPools();
        ex.clock = &clock;
        ex.startRun(module, ".");
        qVar** vars = module->functions[0]->vars;
        fill(vars[0], 1, &kLength);
        const uint32_t matrix[2] = {kRows, kColumns};
        fill(vars[3], 2, matrix);
    }
    ~Runner() {
        ex.unwind();
        qDelete(module);
    }
    void statement() {
        int state = 0;
        if (ex.execute(0, &state) != 0 || state == 3 || ex.errorCode != 0) std::abort();
    }
    double count() { return module->functions[0]->vars[5]->data->realValue(); }
};

// The plain loops: the same work over one block of doubles, each result
// written into a block made once, so that the baseline is the arithmetic
// alone and not a fresh block's page faults on every run (allocs/stmt
// says how many blocks the statement itself makes).
std::unique_ptr<double[]> plainData(size_t n, size_t columns) {
    std::unique_ptr<double[]> p(new double[n]);
    for (size_t i = 0; i < n; ++i) p[i] = 0.001 * ((i / columns + i % columns) % 1000) + 0.5;
    return p;
}

struct Plain {
    std::unique_ptr<double[]> a = plainData(kLength, kLength);
    std::unique_ptr<double[]> x = plainData(static_cast<size_t>(kRows) * kColumns, kColumns);
    std::unique_ptr<double[]> b{new double[kLength > kRows ? kLength : kRows]};
    double s = 0;

    template <typename F>
    void map(F f) {
        for (uint32_t i = 0; i < kLength; ++i) b[i] = f(a[i]);
    }
    void sum() {
        double t = 0;
        for (uint32_t i = 0; i < kLength; ++i) t += a[i];
        s = t;
    }
    void meanAlong2() {
        for (uint32_t r = 0; r < kRows; ++r) {
            const double* row = x.get() + static_cast<size_t>(r) * kColumns;
            double t = 0;
            for (uint32_t c = 0; c < kColumns; ++c) t += row[c];
            b[r] = t / kColumns;
        }
    }
};

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Each iteration runs the statement and then the plain loop, so that both
// meet the same load; the reported time is the statement's, and the
// counters give the plain loop's time and the ratio. A slice of the executor
// runs one or two statements (the line mark that finds the deadline passed
// asks the next one to end the slice): its time is divided by their count.
void compare(benchmark::State& state, const std::string& code, void (*plain)(Plain&)) {
    Runner r(code);
    Plain p;
    r.statement();  // warm: b and m hold values, the pools their temporaries
    plain(p);
    double ours = 0, theirs = 0;
    unsigned long long allocations = 0;
    double statements = 0;
    for (auto _ : state) {
        const double k = r.count();
        const unsigned long long before = qMemAllocationCount();
        auto start = std::chrono::steady_clock::now();
        r.statement();
        const double t = seconds(start) / (r.count() - k);
        allocations += qMemAllocationCount() - before;
        statements += r.count() - k;
        start = std::chrono::steady_clock::now();
        plain(p);
        benchmark::DoNotOptimize(p.b.get());
        benchmark::DoNotOptimize(p.s);
        benchmark::ClobberMemory();
        const double u = seconds(start);
        ours += t;
        theirs += u;
        state.SetIterationTime(t);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = 1000.0 * theirs / n;
    state.counters["ratio"] = ours / theirs;
    state.counters["allocs/stmt"] = static_cast<double>(allocations) / statements;
}

void BM_Sum(benchmark::State& s) {
    compare(s, " LOCAL a\n OP 150 0\n ASSIGN s\n", [](Plain& p) { p.sum(); });
}
void BM_Sin(benchmark::State& s) {
    compare(s, " LOCAL a\n OP 169 0\n ASSIGN b\n", [](Plain& p) { p.map([](double v) { return std::sin(v); }); });
}
void BM_Sqrt(benchmark::State& s) {
    compare(s, " LOCAL a\n OP 166 0\n ASSIGN b\n", [](Plain& p) { p.map([](double v) { return std::sqrt(v); }); });
}
void BM_Abs(benchmark::State& s) {
    compare(s, " LOCAL a\n OP 155 0\n ASSIGN b\n", [](Plain& p) { p.map([](double v) { return std::fabs(v); }); });
}
void BM_MeanAlong2(benchmark::State& s) {
    compare(s, " LOCAL x\n CONST two\n OP 152 1\n ASSIGN m\n", [](Plain& p) { p.meanAlong2(); });
}
// a * 1 makes a temporary; SIN of it must allocate nothing more.
void BM_TimesOne(benchmark::State& s) {
    compare(s, " LOCAL a\n CONST one\n MUL\n ASSIGN b\n", [](Plain& p) { p.map([](double v) { return v * 1; }); });
}
void BM_SinOfTemporary(benchmark::State& s) {
    compare(s, " LOCAL a\n CONST one\n MUL\n OP 169 0\n ASSIGN b\n",
            [](Plain& p) { p.map([](double v) { return std::sin(v * 1); }); });
}

BENCHMARK(BM_Sum)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sin)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqrt)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Abs)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeanAlong2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimesOne)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SinOfTemporary)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
