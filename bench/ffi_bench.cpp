// The user-library bridge: the bridge's own cost of a two-double call, a
// DOUBLE array of 10 and of 10^7 elements (handed over, not copied), an INT
// array of 10^7 elements (narrowed in place and widened back) against a
// plain C++ loop doing the same, and a callback round trip (the library
// calls a program function x*x 10^6 times). Allocations per call through
// the one allocation point are counted.
#include <benchmark/benchmark.h>

#include "output/qplaindraft.h"
#include "ffi/qdllbridge.h"
#include "foundation/qmemory.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qexstack.h"
#include "interp/qlinker.h"
#include "interp/qvar.h"
#include "tests/compiler/compile_test_util.h"

#include <dlfcn.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kLib = TAV_FFI_BENCH_LIB;

// A compiled, linked program with a run started on it.
struct Program {
    qProc proc{nullptr};
    qMessageLog log;
    qPlainDraft draft;
    std::unique_ptr<qExecutor> ex;

    explicit Program(const std::string& text) {
        qNativeBridge::install();
        qStringCharSource source(blockText("dll \"" + kLib + "\"\n" + text));
        proc.compile(&source, &log, nullptr, nullptr);
        if (!proc.exModule || !qLinker::linkModule(*proc.exModule, nullptr, false)) std::abort();
        ex = std::make_unique<qExecutor>(&draft, nullptr, nullptr);
        qLinker::resetRunState(*proc.exModule, true);
        ex->startRun(proc.exModule, "/tmp");
    }
    qExFunction& function(const char* name) {
        qExModule& m = *proc.exModule;
        for (int i = 0; i < m.functionCount; ++i)
            if (m.functions[i] && m.functions[i]->name && std::string(m.functions[i]->name) == name)
                return *m.functions[i];
        std::abort();
    }
    qExStack& stack() { return *ex->currentInstance->operandStack; }
    // Runs the program to its end.
    void runToEnd() {
        qLinker::resetRunState(*proc.exModule, true);
        ex->startRun(proc.exModule, "/tmp");
        for (;;) {
            int state = 0;
            const int r = ex->execute(0, &state);
            if (r < 0) std::abort();
            if (r == 0 && state == 3) break;
        }
    }
};

qVar* realVector(uint32_t n) {
    qVar* v = qVar::allocate();
    int err = 0;
    v->initShaped(VK_VARIABLE, VT_REAL, 1, &n, &err);
    v->flags |= VF_PROGRAM;
    double* d = v->data->realData();
    for (uint32_t i = 0; i < n; ++i) d[i] = i % 1000 + 0.5;
    return v;
}

qVar* realScalar(double x) {
    qVar* v = qVar::allocate();
    int err = 0;
    v->initShaped(VK_VARIABLE, VT_REAL, 0, nullptr, &err);
    v->flags |= VF_PROGRAM;
    v->data->setReal(x);
    return v;
}

void BM_TwoDoubleCall(benchmark::State& state) {
    Program p("dfunc double add2(double a, double b)\nx = add2(1, 2)\n");
    qExFunction& f = p.function("add2");
    qExecutor& ex = *p.ex;
    qExStack& s = p.stack();
    qVar* a = realScalar(1.25);
    const auto call = qExecutor::dllCaller();
    const unsigned long long before = qMemAllocationCount();
    for (auto _ : state) {
        s.push(a);
        s.push(a);
        call(ex, f);
        benchmark::DoNotOptimize(s.peek()->data->realValue());
        s.pop();
    }
    state.counters["allocs/call"] = static_cast<double>(qMemAllocationCount() - before) / state.iterations();
    qVar::destroy(a);
}
BENCHMARK(BM_TwoDoubleCall);

// The same C function called directly through its address: what the
// bridge adds is the difference.
void BM_TwoDoubleDirect(benchmark::State& state) {
    void* h = dlopen(kLib.c_str(), RTLD_NOW);
    auto fn = reinterpret_cast<double (*)(double, double)>(dlsym(h, "add2"));
    double a = 1.25;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(fn(a, a));
    }
}
BENCHMARK(BM_TwoDoubleDirect);

// Calls `name`(v, n) with a Real vector of state.range(0) elements.
void arrayCall(benchmark::State& state, const char* declaration, const char* name) {
    Program p(std::string(declaration) + "\nx = 0\n");
    qExFunction& f = p.function(name);
    qExStack& s = p.stack();
    const auto n = static_cast<uint32_t>(state.range(0));
    qVar* v = realVector(n);
    qVar* count = realScalar(n);
    const auto call = qExecutor::dllCaller();
    const unsigned long long before = qMemAllocationCount();
    for (auto _ : state) {
        s.push(v);
        s.push(count);
        call(*p.ex, f);
        benchmark::DoNotOptimize(s.peek()->data->realValue());
        s.pop();
    }
    state.counters["allocs/call"] = static_cast<double>(qMemAllocationCount() - before) / state.iterations();
    qVar::destroy(v);
    qVar::destroy(count);
}

// DOUBLE v[]: handed over as it is, whatever its length.
void BM_DoubleArray(benchmark::State& state) { arrayCall(state, "dfunc double first(double v[], int n)", "first"); }
BENCHMARK(BM_DoubleArray)->Arg(10)->Arg(10000000);

// INT v[]: 10^7 doubles narrowed to int32 in place, handed over, widened.
void BM_IntArray(benchmark::State& state) { arrayCall(state, "dfunc int first_int(int v[], int n)", "first_int"); }
BENCHMARK(BM_IntArray)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The plain C++ loop the INT conversion is held against: truncate each
// double to int32 in place, then widen back from the last to the first.
void BM_IntArrayPlainLoop(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<double> d(n);
    for (std::size_t i = 0; i < n; ++i) d[i] = i % 1000 + 0.5;
    for (auto _ : state) {
        auto* out = reinterpret_cast<int32_t*>(d.data());
        for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<int32_t>(d[i]);
        benchmark::DoNotOptimize(out[0]);
        for (std::size_t i = n; i-- > 0;) d[i] = out[i];
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_IntArrayPlainLoop)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The library calls the program's x*x 10^6 times.
void BM_CallbackRoundTrip(benchmark::State& state) {
    Program p("dfunc double call_many(double function(double x), int n)\n"
              "function sq(x) = x * x\nr = call_many(@sq, 1000000)\n");
    p.runToEnd();  // warm: pools, variables
    const unsigned long long before = qMemAllocationCount();
    for (auto _ : state) p.runToEnd();
    const double calls = 1e6 * static_cast<double>(state.iterations());
    state.counters["allocs/callback"] = static_cast<double>(qMemAllocationCount() - before) / calls;
    state.counters["callbacks"] = benchmark::Counter(calls, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CallbackRoundTrip)->Unit(benchmark::kMillisecond);

// For comparison: the program calls x*x itself 10^6 times (the
// interpreter's own function call, no library in between).
void BM_ProgramCallLoop(benchmark::State& state) {
    Program p("function sq(x) = x * x\nfor i = 1 to 1000000 do r = sq(i)\n");
    p.runToEnd();
    const unsigned long long before = qMemAllocationCount();
    for (auto _ : state) p.runToEnd();
    const double calls = 1e6 * static_cast<double>(state.iterations());
    state.counters["allocs/call"] = static_cast<double>(qMemAllocationCount() - before) / calls;
    state.counters["calls"] = benchmark::Counter(calls, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProgramCallLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
