// The interpreter loop: instructions per second on a scalar loop and on an
// array loop, and allocations per loop iteration once the pools are warm.
#include <benchmark/benchmark.h>

#include "output/qplaindraft.h"
#include "foundation/qmemory.h"
#include "interp/qexecutor.h"
#include "interp/qexmodule.h"
#include "tests/interp/asm.h"

#include <string>

namespace {

// WHILE i < n: i += 1 (a line mark, seven instructions and the jump back).
const char* kScalarLoop = R"(
const zero real 0
const one real 1
const n real 1e9
function MAIN -1 i
  LINE 1
  CONST zero
  ASSIGN i
@top:
  LINE 2
  LOCAL i
  CONST n
  LT
  JF @done
  CONST one
  ADDTO i
  JUMP @top
@done:
  END
)";
constexpr int kScalarOpsPerIteration = 8;

// WHILE TRUE: w = v * two + w  on vectors of 1000 elements; c counts.
std::string arrayLoop() {
    std::string values = "const v reals";
    for (int i = 0; i < 1000; ++i) values += " " + std::to_string(i);
    return values + R"(
const two real 2
const one real 1
const zero real 0
function MAIN -1 c w
  LINE 1
  CONST zero
  ASSIGN c
  CONST v
  ASSIGN w
@top:
  LINE 2
  CONST one
  ADDTO c
  CONST v
  CONST two
  MUL
  LOCAL w
  ADD
  ASSIGN w
  JUMP @top
)";
}
constexpr int kArrayOpsPerIteration = 10;

// A clock that advances one tick per reading: a slice then ends after
// about 64 line marks, as if every statement took a millisecond.
struct TickClock : qRunClock {
    int64_t t = 0;
    int64_t now() override { return ++t; }
};

struct Runner {
    qPlainDraft draft;
    qExecutor ex{&draft, nullptr, nullptr};
    TickClock clock;
    qExModule* module;
    explicit Runner(const std::string& text) : module(tasm::assemble(text)) {
        for (int i = 0; i < module->functionCount; ++i) module->functions[i]->operandStack->fillPools();
        ex.clock = &clock;
        ex.startRun(module, ".");
    }
    ~Runner() {
        ex.unwind();
        qDelete(module);
    }
    double counter() {
        qVar* v = module->functions[0]->vars[0];
        return v && v->data ? v->data->realValue() : 0.0;
    }
    void slices(int n) {
        int state = 0;
        for (int k = 0; k < n; ++k)
            if (ex.execute(0, &state) != 0 || state == 3) std::abort();
    }
};

void loopBench(benchmark::State& state, const std::string& text, int opsPerIteration, int slicesPerRound) {
    Runner r(text);
    r.slices(4);  // warm: the pools hold their temporaries
    const double first = r.counter();
    const unsigned long long before = qMemAllocationCount();
    for (auto _ : state) r.slices(slicesPerRound);
    const double iterations = r.counter() - first;
    state.counters["instr/s"] = benchmark::Counter(iterations * opsPerIteration, benchmark::Counter::kIsRate);
    state.counters["allocs/iter"] = static_cast<double>(qMemAllocationCount() - before) / iterations;
}

void BM_ScalarLoop(benchmark::State& state) { loopBench(state, kScalarLoop, kScalarOpsPerIteration, 100); }
BENCHMARK(BM_ScalarLoop);

void BM_ArrayLoop(benchmark::State& state) { loopBench(state, arrayLoop(), kArrayOpsPerIteration, 10); }
BENCHMARK(BM_ArrayLoop);

}  // namespace

BENCHMARK_MAIN();
