// The worker pool of the numerical kernels (see qworkers.h).
#include "foundation/qworkers.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The trace (qWorkTraceOn): a buffer per slot, each written by its own
// thread alone, read only between jobs.
std::atomic<bool> gTrace{false};
const int kTraceSlots = 256;
std::vector<qWorkTraceEvent> gTraceEvents[kTraceSlots];
thread_local int tSlot = 0;  // the pool thread's slot; 0 elsewhere

long long traceNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void traceRecord(int slot, qWorkTraceEvent::Kind kind, int who, int tag, long long start, long long end) {
    if (slot >= 0 && slot < kTraceSlots) gTraceEvents[slot].push_back(qWorkTraceEvent{kind, who, tag, start, end});
}

// Task t of fn on `slot`, recorded when `trace`.
inline void runTask(qTaskFn fn, void* context, int t, int slot, bool trace) {
    if (!trace) {
        fn(context, t, slot);
        return;
    }
    const long long start = traceNow();
    fn(context, t, slot);
    traceRecord(slot, qWorkTraceEvent::task, slot, t, start, traceNow());
}

struct Job {
    qTaskFn fn;
    void* context;
    int count;
    int threads;
    std::fenv_t env;
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::atomic<int> flags{0};
    bool trace = false;
};

// True on the pool's own threads: a kernel called from a task runs alone.
thread_local bool tOnWorker = false;

// Takes tasks until none is left or the job is stopped.
void takeTasks(Job& job, int slot) {
    while (!job.stop.load(std::memory_order_relaxed)) {
        const int t = job.next.fetch_add(1, std::memory_order_relaxed);
        if (t >= job.count) return;
        runTask(job.fn, job.context, t, slot, job.trace);
    }
}

// How long a thread keeps looking, spinning, for what it waits for before it
// sleeps: a worker for the next job, the caller for the workers' last
// tasks. A kernel runs its jobs back to back (the LU one a panel, with a
// panel factored on one thread in between or at a job's end), and a
// sleeping thread can take the system half a millisecond to wake on a
// virtual machine (threads_bench BM_JobWake): a job its threads join late
// runs on fewer of them, and a caller woken late holds up the next job.
const std::chrono::microseconds kWorkerSpin{2000};
const std::chrono::microseconds kCallerSpin{2000};

// Spins until ready() or `span` has passed; whether ready() was seen.
template <class Ready>
bool spinFor(std::chrono::microseconds span, Ready ready) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (true) {
        for (int i = 0; i < 64; ++i) {
            if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        if (std::chrono::steady_clock::now() >= end) return ready();
        // On a busy machine the thread waited for may be the one this
        // processor could run.
        std::this_thread::yield();
    }
}

class Pool {
public:
    ~Pool() { resize(0); }

    std::atomic<int> wanted{0};  // the setting; 0: one per core

    int threads() const {
        const int w = wanted.load(std::memory_order_relaxed);
        return w > 0 ? w : qWorkCores();
    }

    bool run(int count, qTaskFn fn, void* context, qStopFn stop, void* stopContext, int threads) {
        std::unique_lock<std::mutex> jobLock(jobMutex_, std::try_to_lock);
        const int want = threads > 0 ? threads : this->threads();
        const bool nested = tOnWorker || !jobLock.owns_lock();
        const bool trace = !nested && gTrace.load(std::memory_order_relaxed);
        const long long traceStart = trace ? traceNow() : 0;
        if (nested || want <= 1 || count <= 1) {
            const bool done = alone(count, fn, context, stop, stopContext, trace);
            if (trace) traceRecord(0, qWorkTraceEvent::job, 1, count, traceStart, traceNow());
            return done;
        }
        const int total = this->threads();
        if (static_cast<int>(workers_.size()) != total - 1) resize(total - 1);
        Job job;
        job.fn = fn;
        job.context = context;
        job.count = count;
        job.threads = std::min(want, total);
        job.trace = trace;
        std::fegetenv(&job.env);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = &job;
            busy_ = 0;
            ++generation_;
        }
        wake_.notify_all();
        bool stopped = false;
        while (true) {
            if (stop && stop(stopContext)) {
                job.stop.store(true, std::memory_order_relaxed);
                stopped = true;
                break;
            }
            const int t = job.next.fetch_add(1, std::memory_order_relaxed);
            if (t >= count) break;
            runTask(fn, context, t, 0, trace);
        }
        {
            // Every task is taken or the job stopped: a worker that has not
            // joined yet (the system has not run it, on a busy machine) is
            // not waited for, it finds no job; only those that joined are,
            // for the tasks they hold.
            {
                std::lock_guard<std::mutex> lock(mutex_);
                job_ = nullptr;
            }
            if (!spinFor(kCallerSpin, [this] { return busy_.load(std::memory_order_acquire) == 0; })) {
                std::unique_lock<std::mutex> lock(mutex_);
                done_.wait(lock, [this] { return busy_.load(std::memory_order_acquire) == 0; });
            }
        }
        if (trace) traceRecord(0, qWorkTraceEvent::job, job.threads, count, traceStart, traceNow());
        if (const int flags = job.flags.load(std::memory_order_relaxed)) std::feraiseexcept(flags);
        return !stopped;
    }

private:
    static bool alone(int count, qTaskFn fn, void* context, qStopFn stop, void* stopContext, bool trace) {
        for (int t = 0; t < count; ++t) {
            if (stop && stop(stopContext)) return false;
            runTask(fn, context, t, tSlot, trace);
        }
        return true;
    }

    void work(int slot) {
        tOnWorker = true;
        tSlot = slot;
        unsigned long seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        auto called = [&] {
            return quit_.load(std::memory_order_relaxed) || generation_.load(std::memory_order_relaxed) != seen;
        };
        while (true) {
            // Between jobs the lock is not held: the caller may post the
            // next job while this thread still spins for it.
            lock.unlock();
            spinFor(kWorkerSpin, called);
            lock.lock();
            wake_.wait(lock, called);
            if (quit_) return;
            seen = generation_;
            Job* job = job_;
            if (!job || slot >= job->threads) continue;
            busy_.fetch_add(1, std::memory_order_relaxed);
            lock.unlock();
            std::fesetenv(&job->env);
            std::feclearexcept(FE_ALL_EXCEPT);
            takeTasks(*job, slot);
            const int raised = std::fetestexcept(FE_ALL_EXCEPT);
            if (raised) job->flags.fetch_or(raised, std::memory_order_relaxed);
            lock.lock();
            if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) done_.notify_one();
        }
    }

    // Joins the workers there are and starts `count` new ones.
    void resize(int count) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : workers_) t.join();
        workers_.clear();
        quit_ = false;
        generation_ = 0;
        for (int i = 1; i <= count; ++i) workers_.emplace_back([this, i] { work(i); });
    }

    std::mutex jobMutex_;  // one job at a time
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> workers_;
    // Written under mutex_; read by the spinning threads without it.
    Job* job_ = nullptr;
    std::atomic<unsigned long> generation_{0};
    std::atomic<int> busy_{0};  // workers inside the job
    std::atomic<bool> quit_{false};
};

Pool& pool() {
    static Pool p;
    return p;
}

}  // namespace

int qWorkCores() {
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

int qWorkThreads() { return pool().threads(); }

void qSetWorkThreads(int threads) { pool().wanted.store(threads > 0 ? threads : 0, std::memory_order_relaxed); }

bool qRunTasks(int count, qTaskFn fn, void* context, qStopFn stop, void* stopContext, int threads) {
    if (count <= 0) return true;
    return pool().run(count, fn, context, stop, stopContext, threads);
}

void qWorkTraceOn(bool on) {
    if (on)
        for (int slot = 0, end = std::min(kTraceSlots, qWorkThreads()); slot < end; ++slot)
            gTraceEvents[slot].reserve(1 << 14);
    gTrace.store(on, std::memory_order_relaxed);
}

std::vector<qWorkTraceEvent> qWorkTraceTake() {
    std::vector<qWorkTraceEvent> all;
    for (auto& events : gTraceEvents) {
        all.insert(all.end(), events.begin(), events.end());
        events.clear();
    }
    return all;
}

qWorkTraceSpan::qWorkTraceSpan(int tag) : tag_(tag), start_(gTrace.load(std::memory_order_relaxed) ? traceNow() : -1) {}

qWorkTraceSpan::~qWorkTraceSpan() {
    if (start_ >= 0) traceRecord(tSlot, qWorkTraceEvent::span, tSlot, tag_, start_, traceNow());
}
