// The kernels that run on the worker threads, on one thread and on all
// cores: the matrix product of 1000 by 1000 (and the row-by-row loop it
// replaced, and each vector width's kernel on one thread), LINSOL, INV and
// DET of 1000 (80-bit LU), element-wise addition, MAX and WHERE of 10^7
// elements; and the cost of the long kernels' stop poll (LINSOL with a poll
// installed that never stops, against none). The second argument of each
// benchmark is the thread count, 0 meaning all cores (for the kernels of
// one width: the width). BM_SolveTrace shows where the time of LINSOL's
// threads goes, from the worker pool's trace (qWorkTraceOn).
// bench/threads_vs_numpy.sh runs these next to numpy.
#include "foundation/qworkers.h"
#include "values/numlib/qlinalg.h"
#include "values/numlib/qmatmul.h"
#include "values/qboolarray.h"
#include "values/qreal.h"
#include "values/qrealarray.h"
#include "values/qworkpoll.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

// The minimum over repetitions: a shared machine only ever slows a run down.
double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

struct Dense {
    int rows, cols;
    std::vector<double> data;
    std::vector<double*> ptrs;
    Dense(int r, int c, unsigned seed, double diag)
        : rows(r), cols(c), data(static_cast<std::size_t>(r) * c), ptrs(r) {
        std::mt19937_64 g(seed);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (int i = 0; i < r; ++i) {
            ptrs[i] = data.data() + static_cast<std::size_t>(i) * c;
            for (int j = 0; j < c; ++j) ptrs[i][j] = u(g) + (i == j ? diag : 0.0);
        }
    }
};

struct Threads {
    explicit Threads(const benchmark::State& s) {
        qSetWorkThreads(static_cast<int>(s.range(1)));
    }
    ~Threads() { qSetWorkThreads(0); }
};

void BM_Product(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Threads t(state);
    Dense a(n, n, 1, 0.0), b(n, n, 2, 0.0), c(n, n, 3, 0.0);
    for (auto _ : state) {
        matrixProduct(a.ptrs.data(), b.ptrs.data(), c.ptrs.data(), n, n, n);
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = qWorkThreads();
    state.counters["width"] = matrixProductWidth();
}

// The product on one thread with the kernel of one vector width (the second
// argument: 8, 4 or 2 doubles), where the machine runs it.
void BM_ProductKernel(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (!matrixProductUseWidth(static_cast<int>(state.range(1)))) {
        state.SkipWithError("the machine lacks this vector width");
        return;
    }
    qSetWorkThreads(1);
    Dense a(n, n, 1, 0.0), b(n, n, 2, 0.0), c(n, n, 3, 0.0);
    for (auto _ : state) {
        matrixProduct(a.ptrs.data(), b.ptrs.data(), c.ptrs.data(), n, n, n);
        benchmark::ClobberMemory();
    }
    state.counters["width"] = matrixProductWidth();
    qSetWorkThreads(0);
    matrixProductUseWidth(0);
}

// The product as it was: row by row, the whole result row for every j.
void BM_ProductRowLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Dense a(n, n, 1, 0.0), b(n, n, 2, 0.0), c(n, n, 3, 0.0);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            double* out = c.ptrs[i];
            std::fill(out, out + n, 0.0);
            for (int j = 0; j < n; ++j) {
                const double x = a.ptrs[i][j];
                const double* row = b.ptrs[j];
                for (int k = 0; k < n; ++k) out[k] += x * row[k];
            }
        }
        benchmark::ClobberMemory();
    }
}

void BM_Solve(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Threads t(state);
    Dense a(n, n, 1, 10.0);
    std::vector<double> b0(n, 1.0), b(n);
    for (auto _ : state) {
        b = b0;
        int err = 0;
        solveLinear(nullptr, a.ptrs.data(), b.data(), n, &err);
        benchmark::DoNotOptimize(b.data());
        if (err) state.SkipWithError("solve failed");
    }
    state.counters["threads"] = qWorkThreads();
}

void BM_Inverse(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Threads t(state);
    Dense a(n, n, 1, 10.0), out(n, n, 2, 0.0);
    for (auto _ : state) {
        int err = 0;
        invertMatrix(nullptr, a.ptrs.data(), out.ptrs.data(), n, &err);
        benchmark::ClobberMemory();
        if (err) state.SkipWithError("inverse failed");
    }
    state.counters["threads"] = qWorkThreads();
}

void BM_Determinant(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Threads t(state);
    Dense a(n, n, 1, 10.0);
    for (auto _ : state) {
        int err = 0;
        double d = 0.0;
        determinant(nullptr, a.ptrs.data(), &d, n, &err);
        benchmark::DoNotOptimize(d);
    }
    state.counters["threads"] = qWorkThreads();
}

// A poll that is asked as a run asks it (every 50 ms) and never stops.
class NeverStop : public qWorkPoll {
public:
    bool stopRequested() override { return false; }
};

void BM_SolvePolled(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Threads t(state);
    NeverStop poll;
    qWorkPollScope scope(&poll);
    Dense a(n, n, 1, 10.0);
    std::vector<double> b0(n, 1.0), b(n);
    for (auto _ : state) {
        b = b0;
        int err = 0;
        solveLinear(nullptr, a.ptrs.data(), b.data(), n, &err);
        benchmark::DoNotOptimize(b.data());
    }
}

// One LINSOL under the pool's trace: the caller's jobs in order, the time
// the caller ran alone before each (and after the last), each task's time.
struct TracedJob {
    int threads;
    long long span;
    std::vector<long long> task;  // durations by task number
    int panelTask = -1;           // the task that factored a panel
};
struct TracedRun {
    long long wall;
    long long waits = 0;  // inside tasks, for other tasks
    // Of the jobs on several threads: the tasks' own time (waits left out),
    // the time from a job's start to its last thread's first task, and
    // from the end of its last task to the job's end (the caller seeing
    // the workers done).
    long long work = 0, joinStart = 0, joinEnd = 0;
    std::vector<long long> gaps;  // jobs.size() + 1
    std::vector<TracedJob> jobs;
};

TracedRun traceRun(std::vector<qWorkTraceEvent> ev, long long t0, long long t1) {
    TracedRun r{t1 - t0, 0, 0, 0, 0, {}, {}};
    std::sort(ev.begin(), ev.end(), [](const auto& x, const auto& y) { return x.start < y.start; });
    long long at = t0;
    for (const auto& j : ev) {
        if (j.kind != qWorkTraceEvent::job) continue;
        r.gaps.push_back(j.start - at);
        at = j.end;
        TracedJob job{j.slot, j.end - j.start, std::vector<long long>(j.tag, 0)};
        long long lastEnd = j.start, lastJoin = j.start;
        std::vector<long long> firstStart;
        for (const auto& t : ev)
            if (t.kind == qWorkTraceEvent::task && t.start >= j.start && t.end <= j.end && t.tag < j.tag) {
                lastEnd = std::max(lastEnd, t.end);
                if (t.slot >= static_cast<int>(firstStart.size())) firstStart.resize(t.slot + 1, -1);
                if (firstStart[t.slot] < 0 || t.start < firstStart[t.slot]) firstStart[t.slot] = t.start;
                // A task's own time leaves out its waits for other tasks.
                job.task[t.tag] = t.end - t.start;
                for (const auto& p : ev) {
                    if (p.kind != qWorkTraceEvent::span || p.slot != t.slot || p.start < t.start || p.end > t.end)
                        continue;
                    if (p.tag == kLuTracePanel) job.panelTask = t.tag;
                    if (p.tag == kLuTraceWait) {
                        job.task[t.tag] -= p.end - p.start;
                        r.waits += p.end - p.start;
                    }
                }
            }
        if (job.threads > 1) {
            for (long long d : job.task) r.work += d;
            for (long long f : firstStart)
                if (f >= 0) lastJoin = std::max(lastJoin, f);
            r.joinStart += lastJoin - j.start;
            r.joinEnd += j.end - lastEnd;
        }
        r.jobs.push_back(std::move(job));
    }
    r.gaps.push_back(t1 - at);
    return r;
}

// The schedule the pool makes of the shortest time each task took over the
// runs, on `threads` threads that join each job `wake` ns after its start
// (the caller at once), each taking the next task as it comes free: what a
// quiet machine would give, in ms, split into thread-ms of work and of
// idling behind the caller's serial work, behind a panel that ends its job
// after all else, and at the end of the other jobs.
struct Schedule {
    double wall = 0, work = 0, serial = 0, panel = 0, imbalance = 0;
};

Schedule schedule(const TracedRun& best, int threads, long long wake) {
    Schedule s;
    const double ms = 1e-6;
    long long t = 0;
    for (std::size_t i = 0; i < best.gaps.size(); ++i) {
        t += best.gaps[i];
        s.work += best.gaps[i] * ms;
        s.serial += best.gaps[i] * (threads - 1) * ms;
        if (i == best.jobs.size()) break;
        const TracedJob& j = best.jobs[i];
        long long work = 0;
        for (long long d : j.task) work += d;
        s.work += work * ms;
        if (j.threads <= 1 || threads == 1) {
            t += work;
            s.serial += work * (threads - 1) * ms;
            continue;
        }
        std::vector<long long> free(threads, wake);
        free[0] = 0;
        int panelThread = -1;
        for (std::size_t k = 0; k < j.task.size(); ++k) {
            const int th = static_cast<int>(std::min_element(free.begin(), free.end()) - free.begin());
            free[th] += j.task[k];
            if (static_cast<int>(k) == j.panelTask) panelThread = th;
        }
        const long long span = *std::max_element(free.begin(), free.end());
        t += span;
        const double idle = (span * threads - work) * ms;
        if (panelThread >= 0 && free[panelThread] == span) {
            long long others = 0;
            for (int th = 0; th < threads; ++th)
                if (th != panelThread) others = std::max(others, free[th]);
            s.panel += (span - others) * (threads - 1) * ms;
            s.imbalance += idle - (span - others) * (threads - 1) * ms;
        } else {
            s.imbalance += idle;
        }
    }
    s.wall = t * ms;
    return s;
}

// LINSOL of 1000 under the trace. wall_ms: the fastest run; the rest from
// the schedule of each task's shortest time over the runs (schedule above),
// which a shared machine disturbs far less than the wall time: sched_ms
// with threads joining at once, sched20_ms 20 us late; busy%, serial%,
// panel% and imbalance% split threads x sched_ms; work_ms the thread time
// of the work itself; jobs those run on several threads. A task's time
// leaves out its waits for the tasks it reads from (the schedule takes them
// as met): waits% is their share of threads x wall_ms in the fastest run.
// The rest of the fastest run's excess over the schedule, for its jobs on
// several threads: slower% how much longer its tasks took than the shortest
// of each; join_ms the time its jobs waited for their last thread to take a
// first task, done_ms from their last task's end to the caller's return.
void BM_SolveTrace(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Threads t(state);
    const int threads = qWorkThreads();
    Dense a(n, n, 1, 10.0);
    std::vector<double> b0(n, 1.0), b(n);
    auto now = [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    TracedRun best, fastestRun{0, 0, 0, 0, 0, {}, {}};
    long long fastest = -1, fastestWaits = 0;
    for (auto _ : state) {
        b = b0;
        int err = 0;
        qWorkTraceOn(true);
        const long long t0 = now();
        solveLinear(nullptr, a.ptrs.data(), b.data(), n, &err);
        const long long t1 = now();
        qWorkTraceOn(false);
        benchmark::DoNotOptimize(b.data());
        TracedRun r = traceRun(qWorkTraceTake(), t0, t1);
        if (fastest < 0 || r.wall < fastest) {
            fastest = r.wall;
            fastestWaits = r.waits;
            fastestRun.work = r.work;
            fastestRun.joinStart = r.joinStart;
            fastestRun.joinEnd = r.joinEnd;
        }
        if (best.jobs.empty()) {
            best = std::move(r);
            continue;
        }
        // The same jobs every run; the shortest time of each part.
        if (r.jobs.size() != best.jobs.size()) {
            state.SkipWithError("the runs differ in their jobs");
            return;
        }
        for (std::size_t i = 0; i < r.gaps.size(); ++i) best.gaps[i] = std::min(best.gaps[i], r.gaps[i]);
        for (std::size_t i = 0; i < r.jobs.size(); ++i)
            for (std::size_t k = 0; k < r.jobs[i].task.size() && k < best.jobs[i].task.size(); ++k)
                best.jobs[i].task[k] = std::min(best.jobs[i].task[k], r.jobs[i].task[k]);
    }
    const Schedule s = schedule(best, threads, 0);
    // THREADS_BENCH_JOBS=1 lists the parts: the caller's time alone before
    // each job, each job's threads, tasks, work and longest task, and the
    // panel it factored.
    if (const char* list = std::getenv("THREADS_BENCH_JOBS"); list && *list == '1') {
        for (std::size_t i = 0; i < best.gaps.size(); ++i) {
            std::fprintf(stderr, "alone %.3f ms\n", best.gaps[i] * 1e-6);
            if (i == best.jobs.size()) break;
            const TracedJob& j = best.jobs[i];
            long long work = 0, longest = 0;
            for (long long d : j.task) {
                work += d;
                longest = std::max(longest, d);
            }
            std::fprintf(stderr, "job %zu: %d threads, %zu tasks, work %.3f ms, longest %.3f ms", i, j.threads,
                         j.task.size(), work * 1e-6, longest * 1e-6);
            if (j.panelTask >= 0) std::fprintf(stderr, ", panel task %.3f ms", j.task[j.panelTask] * 1e-6);
            std::fprintf(stderr, "\n");
        }
    }
    const double cap = s.wall * threads;
    int jobs = 0;
    for (const auto& j : best.jobs) jobs += j.threads > 1;
    state.counters["threads"] = threads;
    state.counters["wall_ms"] = fastest * 1e-6;
    state.counters["sched_ms"] = s.wall;
    state.counters["sched20_ms"] = schedule(best, threads, 20000).wall;
    state.counters["work_ms"] = s.work;
    state.counters["busy%"] = 100 * s.work / cap;
    state.counters["serial%"] = 100 * s.serial / cap;
    state.counters["panel%"] = 100 * s.panel / cap;
    state.counters["imbalance%"] = 100 * s.imbalance / cap;
    state.counters["jobs"] = jobs;
    state.counters["waits%"] = 100 * fastestWaits * 1e-6 / (fastest * 1e-6 * threads);
    // Where the fastest run's time went beyond the schedule, for the jobs on
    // several threads: its tasks' own time against the shortest of each
    // (tasks slowed by the threads beside them: memory, caches, clock), and
    // the time its jobs waited for their last thread to start and, at the
    // end, for the workers to report done.
    long long bestWork = 0;
    for (const auto& j : best.jobs)
        if (j.threads > 1)
            for (long long d : j.task) bestWork += d;
    state.counters["slower%"] = bestWork > 0 ? 100.0 * (fastestRun.work - bestWork) / bestWork : 0.0;
    state.counters["join_ms"] = fastestRun.joinStart * 1e-6;
    state.counters["done_ms"] = fastestRun.joinEnd * 1e-6;
}

// One job of as many empty tasks as threads: what the pool's wake-up and
// gathering cost each job of a kernel.
void BM_EmptyJob(benchmark::State& state) {
    Threads t(state);
    const int threads = qWorkThreads();
    std::atomic<int> ran{0};
    auto task = [&ran](int, int) { ran.fetch_add(1, std::memory_order_relaxed); };
    for (auto _ : state) qRunTasks(threads, task);
    state.counters["threads"] = threads;
}

// Jobs whose tasks each wait for every thread to have joined: the time a
// job waits for the pool's threads to come to it. The first argument is a
// pause before each job in microseconds: 0, jobs back to back as a kernel
// runs them (the workers still spinning); 1000, workers gone to sleep.
void BM_JobWake(benchmark::State& state) {
    Threads t(state);
    const int threads = qWorkThreads();
    const auto pause = std::chrono::microseconds(state.range(0));
    std::atomic<int> joined{0};
    auto task = [&joined, threads](int, int) {
        joined.fetch_add(1);
        while (joined.load() < threads) {
        }
    };
    for (auto _ : state) {
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
        joined = 0;
        const auto t0 = std::chrono::steady_clock::now();
        qRunTasks(threads, task);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["threads"] = threads;
}

void BM_AddArrays(benchmark::State& state) {
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    Threads t(state);
    qRealArray a(n), b(n), r(n);
    for (uint32_t i = 0; i < n; ++i) {
        a.realData()[i] = 0.5 * i;
        b.realData()[i] = 1.0 / (1.0 + i);
    }
    uint32_t dims[1] = {n};
    for (auto _ : state) {
        r.add(a, b, dims, dims);
        benchmark::ClobberMemory();
    }
    a.freeElements(dims);
    b.freeElements(dims);
    r.freeElements(dims);
}

// MAX of 10^7 elements (MIN runs the same loop mirrored).
void BM_MaxArray(benchmark::State& state) {
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    Threads t(state);
    qRealArray a(n);
    for (uint32_t i = 0; i < n; ++i) a.realData()[i] = -700.0 + 1400.0 * i / (n - 1);
    uint32_t dims[1] = {n};
    for (auto _ : state) {
        qReal r(a.realData()[0]);
        a.max(dims, r);
        benchmark::DoNotOptimize(r.realValue());
    }
    a.freeElements(dims);
}

// WHERE m y = x of 10^7 elements, the mask true about every other element
// without a pattern.
void BM_WhereArray(benchmark::State& state) {
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    Threads t(state);
    qRealArray x(n), y(n);
    qBoolArray m(n);
    for (uint32_t i = 0; i < n; ++i) {
        x.realData()[i] = -700.0 + 1400.0 * i / (n - 1);
        m.boolData()[i] = std::sin(x.realData()[i] * 1000.0) > 0.0;
    }
    uint32_t dims[1] = {n};
    for (auto _ : state) {
        y.maskedAssign(x, dims, &m, 0);
        benchmark::ClobberMemory();
    }
    x.freeElements(dims);
    y.freeElements(dims);
    m.freeElements(dims);
}

#define THREADED(B, n) BENCHMARK(B)->Args({n, 1})->Args({n, 0})->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum)
THREADED(BM_Product, 1000);
BENCHMARK(BM_ProductKernel)
    ->Args({1000, 8})
    ->Args({1000, 4})
    ->Args({1000, 2})
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", minimum);
BENCHMARK(BM_ProductRowLoop)->Arg(1000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);
THREADED(BM_Solve, 1000);
THREADED(BM_Inverse, 1000);
THREADED(BM_Determinant, 1000);
THREADED(BM_SolvePolled, 1000);
BENCHMARK(BM_EmptyJob)->Args({0, 2})->Args({0, 8})->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", minimum);
BENCHMARK(BM_JobWake)
    ->ArgsProduct({{0, 1000}, {2, 8}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", minimum);
BENCHMARK(BM_SolveTrace)->ArgsProduct({{1000}, {1, 2, 4, 8}})->Unit(benchmark::kMillisecond);
THREADED(BM_AddArrays, 10000000);
THREADED(BM_MaxArray, 10000000);
THREADED(BM_WhereArray, 10000000);

}  // namespace

BENCHMARK_MAIN();
