// The numerical built-ins' handlers against the library calls they wrap:
// the FFT statement and function of 2^20 points against fftInPlace, LINSOL
// and INV of 1000 by 1000 and SVD of 500 by 300 against the numerical
// library, one nested run of a one-line expression on 256 points, and
// __HFDI of 64x64 onto 64x64 against a plain loop of the same formula, with
// and without polling.
#include <benchmark/benchmark.h>

#include "output/qplaindraft.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qexstack.h"
#include "interp/qnumericbuiltins.h"
#include "tests/interp/asm.h"
#include "values/numlib/qlinalg.h"
#include "values/qworkpoll.h"

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// An executor with an operand stack and the handlers installed.
struct Stage {
    qPlainDraft draft;
    qExecutor ex{&draft, nullptr, nullptr};
    qExStack stack{64};
    Stage() {
        // The executor gets only a pointer to the stack, and the handlers find their operands and
        // leave their results through it.
        ex.operandStack = &stack;
        }
    // This body runs before any member is destroyed, so operands left on the stack are popped
    // while the executor still exists.
    ~Stage() {
        while (stack.depth() > 0) stack.pop();
    }
    // Does the dispatch by hand: sets the opcode and operand on the executor, looks up the handler
    // by the same opcode and runs it. Operands must already be pushed in order, and the caller
    // pops the result if there is one.
    void call(int opcode, int operand = 0) {
        ex.opcode = static_cast<int16_t>(opcode);
        ex.operand = static_cast<int16_t>(operand);
        qExecutor::builtinHandler(opcode)(ex);
        // Codes up to 4 let the run go on. A higher one ends the process, so a call that failed
        // early is not timed as a fast one.
        if (ex.errorCode > 4) std::abort();
    }
};

// A program variable (it stays alive across calls) of random values.
qVar* programVar(int type, std::vector<uint32_t> dims, unsigned seed, double diag = 0) {
    qVar* v = qVar::allocate();
    int err = 0;
    // Two dimensions make a matrix and any other count a plain variable; this choice also decides
    // below how the rows are reached.
    v->initShaped(dims.size() == 2 ? VK_MATRIX : VK_VARIABLE, type, static_cast<int>(dims.size()), dims.data(), &err);
    v->flags = VF_PROGRAM;
    // The values depend only on the seed, shape, type and diag, so a library benchmark and its
    // handler twin get the same matrix by passing the same arguments.
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    // A one-dimensional array is filled as a single row: dims {1000} gives 1 row of 1000 columns.
    const uint32_t rows = dims.size() == 2 ? dims[0] : 1, cols = dims.back();
    for (uint32_t i = 0; i < rows; ++i) {
        qData* row = dims.size() == 2 ? v->data->rowTable()[i] : v->data;
        for (uint32_t j = 0; j < cols; ++j) {
            // With diag 10 the diagonal lies around 9 to 11 while the other elements stay between
            // -1 and 1. For a vector, diag would reach element 0 alone.
            row->realData()[j] = u(g) + (i == j ? diag : 0);
            if (type == VT_COMPLEX) row->imagData()[j] = u(g);
        }
    }
    return v;
}

// Gives the library the array of row pointers it takes. They point into the variable's own
// storage, so they hold only while m lives, and writing through them changes m. Only for matrices,
// since it reads the row table.
std::vector<double*> rowsOf(qVar* m) {
    std::vector<double*> r(m->dims[0]);
    for (uint32_t i = 0; i < m->dims[0]; ++i) r[i] = m->data->rowTable()[i]->realData();
    return r;
}

// ------------------------------------------------------------------ FFT
constexpr uint32_t kFftPoints = 1u << 20;

struct FftData {
    qVar* x = programVar(VT_COMPLEX, {kFftPoints}, 6);
    std::vector<double> re0, im0;
    // Member order matters: x is declared first, so it is already filled when these two copies of
    // its values are taken.
    FftData() : re0(x->data->realData(), x->data->realData() + kFftPoints),
                im0(x->data->imagData(), x->data->imagData() + kFftPoints) {}
    ~FftData() { qVar::destroy(x); }
    // Puts the first input back after a transform has overwritten x; without it each iteration
    // would transform the result of the one before.
    void restore() {
        std::memcpy(x->data->realData(), re0.data(), kFftPoints * sizeof(double));
        std::memcpy(x->data->imagData(), im0.data(), kFftPoints * sizeof(double));
    }
};

void BM_FftValueOperation(benchmark::State& state) {
    FftData d;
    for (auto _ : state) {
        state.PauseTiming();
        // Copies two arrays of 2^20 doubles, 16 MiB in all, so it is kept out of the measured
        // time.
        d.restore();
        state.ResumeTiming();
        int err = 0;
        d.x->data->fftInPlace(1, d.x->dims, 1, &err);
        benchmark::DoNotOptimize(d.x->data->realData());
    }
}
BENCHMARK(BM_FftValueOperation)->Unit(benchmark::kMillisecond);

void BM_FftStatement(benchmark::State& state) {
    Stage s;
    FftData d;
    for (auto _ : state) {
        state.PauseTiming();
        d.restore();
        state.ResumeTiming();
        // The statement form transforms the variable itself, which is why x is restored first and
        // no result is popped afterwards.
        s.stack.push(d.x);
        s.call(218);
    }
}
BENCHMARK(BM_FftStatement)->Unit(benchmark::kMillisecond);

void BM_FftFunction(benchmark::State& state) {
    Stage s;
    FftData d;
    for (auto _ : state) {
        // No restore here: the function form works on a copy and x keeps its values, so making
        // that copy is part of the measured time.
        s.stack.push(d.x);
        s.call(214);
        s.stack.pop();  // the copy: its release belongs to the function form
    }
}
BENCHMARK(BM_FftFunction)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------- linear algebra
void BM_LinSolLibrary(benchmark::State& state) {
    qVar* a = programVar(VT_REAL, {1000, 1000}, 1, 10.0);
    std::vector<double*> rows = rowsOf(a);
    std::vector<double> b0(1000, 1.0), b(1000);
    for (auto _ : state) {
        // The solution replaces the right-hand side, so it is refilled each time. The copy is
        // timed, but 1000 doubles are nothing beside a solve that grows with n^3.
        b = b0;
        int err = 0;
        solveLinear(nullptr, rows.data(), b.data(), 1000, &err);
        benchmark::DoNotOptimize(b.data());
    }
    qVar::destroy(a);
}
BENCHMARK(BM_LinSolLibrary)->Unit(benchmark::kMillisecond);

void BM_LinSolHandler(benchmark::State& state) {
    Stage s;
    qVar* a = programVar(VT_REAL, {1000, 1000}, 1, 10.0);
    qVar* b = programVar(VT_REAL, {1000}, 9);
    for (auto _ : state) {
        s.stack.push(a);
        s.stack.push(b);
        s.call(237);
        // Popping inside the loop keeps results from piling up on the 64-slot stack, and counts
        // the result's release as part of the call.
        s.stack.pop();
    }
    qVar::destroy(a);
    qVar::destroy(b);
}
BENCHMARK(BM_LinSolHandler)->Unit(benchmark::kMillisecond);

void BM_InvLibrary(benchmark::State& state) {
    qVar* a = programVar(VT_REAL, {1000, 1000}, 2, 10.0);
    // The random contents do not matter; this only provides a 1000 by 1000 target for the inverse.
    qVar* out = programVar(VT_REAL, {1000, 1000}, 3);
    std::vector<double*> in = rowsOf(a), res = rowsOf(out);
    for (auto _ : state) {
        int err = 0;
        invertMatrix(nullptr, in.data(), res.data(), 1000, &err);
        benchmark::DoNotOptimize(res[0]);
    }
    qVar::destroy(a);
    qVar::destroy(out);
}
BENCHMARK(BM_InvLibrary)->Unit(benchmark::kMillisecond);

void BM_InvHandler(benchmark::State& state) {
    Stage s;
    qVar* a = programVar(VT_REAL, {1000, 1000}, 2, 10.0);
    for (auto _ : state) {
        s.stack.push(a);
        s.call(232);
        s.stack.pop();
    }
    qVar::destroy(a);
}
BENCHMARK(BM_InvHandler)->Unit(benchmark::kMillisecond);

void BM_SvdLibrary(benchmark::State& state) {
    // The same seed gives a0 and a equal values: a is overwritten by the decomposition and a0
    // stays as the master copy.
    qVar* a0 = programVar(VT_REAL, {500, 300}, 4);
    qVar* a = programVar(VT_REAL, {500, 300}, 4);
    qVar* v = programVar(VT_REAL, {300, 300}, 5);
    std::vector<double*> src = rowsOf(a0), rows = rowsOf(a), vr = rowsOf(v);
    std::vector<double> w(300);
    for (auto _ : state) {
        state.PauseTiming();
        // Copied row by row because the rows are reached through separate pointers, and not timed.
        for (int i = 0; i < 500; ++i) std::memcpy(rows[i], src[i], 300 * sizeof(double));
        state.ResumeTiming();
        int err = 0;
        svdDecompose(nullptr, rows.data(), vr.data(), w.data(), 500, 300, &err);
        benchmark::DoNotOptimize(w.data());
    }
    qVar::destroy(a0);
    qVar::destroy(a);
    qVar::destroy(v);
}
BENCHMARK(BM_SvdLibrary)->Unit(benchmark::kMillisecond);

void BM_SvdHandler(benchmark::State& state) {
    Stage s;
    qVar* a = programVar(VT_REAL, {500, 300}, 4);
    for (auto _ : state) {
        s.stack.push(a);
        s.call(239);
        s.stack.pop();
    }
    qVar::destroy(a);
}
BENCHMARK(BM_SvdHandler)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ nested run
// ROOT's formal expression  $*$ - 2  as the compiler emits it.
const char* kFormalProgram = R"(
const two real 2
const one real 1
function MAIN -1 r
  LINE 1
  FORMAL 0
  SAMPLES
  SAMPLES
  MUL
  CONST two
  SUB
  NEND
  CONST one
  ASSIGN r
  LINE 2
  END
)";

void BM_NestedRun256(benchmark::State& state) {
    qPlainDraft draft;
    qExecutor ex{&draft, nullptr, nullptr};
    qExModule* module = tasm::assemble(kFormalProgram);
    ex.startRun(module, ".");
    // Matches the operand of FORMAL 0 in the program, set by hand because the scope is built here
    // directly.
    ex.operand = 0;
    // Held by pointer so that it can be deleted at a chosen point, before the executor unwinds and
    // the module goes.
    auto* scope = new qFormalExpressionScope(ex);
    if (!scope->ready()) std::abort();
    qNestedEvaluator evaluator(ex);
    std::vector<double> points(256);
    for (auto _ : state) {
        // The buffer is passed in afresh each time, so its refill is timed too. Point 200 is 2.0,
        // for which the program gives 2 * 2 - 2 = 2.
        for (int i = 0; i < 256; ++i) points[i] = i * 0.01;
        int err = 0;
        evaluator.evaluate(points.data(), 256, &err);
        if (err) std::abort();
        benchmark::DoNotOptimize(points.data());
    }
    delete scope;
    ex.unwind();
    qDelete(module);
}
BENCHMARK(BM_NestedRun256)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------ diffraction
constexpr uint32_t kGrid = 64;

struct HfdiData {
    qVar* a = programVar(VT_COMPLEX, {kGrid, kGrid}, 11);
    std::vector<double> coords;
    qVar* s;
    qVar* t;
    qVar* u;
    HfdiData() {
        int err = 0;
        s = qVar::allocate();
        // Zero dimensions with no dimension array make a scalar, whose one value is set next.
        s->initShaped(VK_VARIABLE, VT_REAL, 0, nullptr, &err);
        s->data->setReal(2.0);
        s->flags = VF_PROGRAM;
        t = qVar::allocate();
        t->initShaped(VK_VARIABLE, VT_REAL, 0, nullptr, &err);
        t->data->setReal(0.05);
        t->flags = VF_PROGRAM;
        u = qVar::allocate();
        const uint32_t n = kGrid;
        u->initShaped(VK_VARIABLE, VT_REAL, 1, &n, &err);
        u->flags = VF_PROGRAM;
        // Dividing by n - 1 puts both ends on the grid: 64 points from -1 to 1, 2/63 apart.
        for (uint32_t i = 0; i < n; ++i) u->data->realData()[i] = -1.0 + 2.0 * i / (n - 1);
    }
    ~HfdiData() {
        qVar::destroy(a);
        qVar::destroy(s);
        qVar::destroy(t);
        qVar::destroy(u);
    }
};

// The same formula as a plain loop: trapezoid weights, the weighted field,
// the row and column terms, then the quadruple sum.
void plainHfdi(const HfdiData& d, std::vector<double>& re, std::vector<double>& im) {
    const uint32_t n = kGrid;
    const double* x = d.u->data->realData();
    std::vector<double> w(n), wre(n * n), wim(n * n), P(n * n), Q(n * n);
    // Each point gets half the gap to each neighbour, and the tests keep the ends from reading
    // outside x. Here the end weights are 1/63, the inner ones 2/63, and they add up to 2, the
    // length of the interval.
    for (uint32_t i = 0; i < n; ++i)
        w[i] = (i > 0 ? (x[i] - x[i - 1]) * 0.5 : 0.0) + (i + 1 < n ? (x[i + 1] - x[i]) * 0.5 : 0.0);
    for (uint32_t p = 0; p < n; ++p)
        for (uint32_t c = 0; c < n; ++c) {
            wre[p * n + c] = w[p] * w[c] * d.a->data->rowTable()[p]->realData()[c];
            wim[p * n + c] = w[p] * w[c] * d.a->data->rowTable()[p]->imagData()[c];
        }
    // With t = 0.05, g is 20, K about 125.7 and K2 about 15791.
    const double g = 1.0 / d.t->data->realValue(), K = 6.283185307179586 * g, K2 = K * K;
    const double sv = d.s->data->realValue(), F = K2 * (g * sv);
    // P depends only on the row pair and Q only on the column pair, so two tables of 4096 entries
    // serve all 64^4, about 16.8 million, terms of the sum.
    for (uint32_t q = 0; q < n; ++q)
        for (uint32_t p = 0; p < n; ++p) P[q * n + p] = K2 * (sv * sv + (x[p] - x[q]) * (x[p] - x[q]));
    for (uint32_t dd = 0; dd < n; ++dd)
        for (uint32_t c = 0; c < n; ++c) Q[dd * n + c] = (x[c] - x[dd]) * (K2 * (x[c] - x[dd]));
    for (uint32_t q = 0; q < n; ++q)
        for (uint32_t dd = 0; dd < n; ++dd) {
            double sr = 0, si = 0;
            for (uint32_t p = 0; p < n; ++p)
                for (uint32_t c = 0; c < n; ++c) {
                    // W is K2 times the squared distance, so its root is K times the distance. The
                    // sv * sv part keeps W above zero even where the points coincide: 15791 * 4,
                    // about 63165.
                    const double W = P[q * n + p] + Q[dd * n + c];
                    const double a = 1.0 / W, phi = std::sqrt(W);
                    const double C = std::cos(phi) * a, S = std::sin(phi) * a;
                    // With the factor C + iS times the weighted field, si gathers the real part of
                    // the product and sr the imaginary part.
                    si = si - S * wim[p * n + c] + C * wre[p * n + c];
                    sr = S * wre[p * n + c] + sr + C * wim[p * n + c];
                }
            // Swapping the parts and negating one multiplies the sum by -i as well as by F.
            re[q * n + dd] = sr * F;
            im[q * n + dd] = si * -F;
        }
}

void BM_HfdiPlainLoop(benchmark::State& state) {
    HfdiData d;
    std::vector<double> re(kGrid * kGrid), im(kGrid * kGrid);
    for (auto _ : state) {
        plainHfdi(d, re, im);
        benchmark::DoNotOptimize(re.data());
    }
}
BENCHMARK(BM_HfdiPlainLoop)->Unit(benchmark::kMillisecond);

// A host with nothing pending: what polling itself costs.
struct IdleHost : qRunHost {
    void pumpOneMessage() override {}
};

// polled 1: the handler through the executor's host; 0: the value
// operation alone with no poll.
void BM_HfdiHandler(benchmark::State& state) {
    Stage s;
    IdleHost host;
    s.ex.host = &host;
    HfdiData d;
    for (auto _ : state) {
        // The grid u is pushed four times, for the row and column coordinates of both source and
        // target, as the plain loop uses x for all four. The order is the handler's operand order.
        for (qVar* v : {d.a, d.s, d.t, d.u, d.u, d.u, d.u}) s.stack.push(v);
        s.call(242);
        s.stack.pop();
    }
}
BENCHMARK(BM_HfdiHandler)->Unit(benchmark::kMillisecond);

void BM_HfdiUnpolled(benchmark::State& state) {
    HfdiData d;
    // Allocated once and written over by each call, so no result allocation is timed here.
    qVar* r = programVar(VT_COMPLEX, {kGrid, kGrid}, 12);
    for (auto _ : state) {
        int err = 0;
        r->data->hfdi(r->dims, *d.a->data, d.a->dims, *d.s->data, *d.t->data, *d.u->data, *d.u->data,
                      *d.u->data, *d.u->data, &err, nullptr);
        benchmark::DoNotOptimize(r->data);
    }
    qVar::destroy(r);
}
BENCHMARK(BM_HfdiUnpolled)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
