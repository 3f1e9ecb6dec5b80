// The worker threads of the long numerical kernels (the matrix product, the
// LU's trailing updates, the inverse's columns, element-wise work on large
// arrays). A small pool made once, on the first call that can use it, and
// joined at exit. A kernel cuts its work into numbered tasks whose results do
// not depend on which thread runs them or in what order, so that any number
// of threads gives the same bits as one.
//
// The calling thread takes part and is the only one that polls: between its
// tasks it asks the caller's stop check, and a stop only keeps the workers
// from taking further tasks. Workers run under the caller's floating-point
// environment (x87 precision and rounding, SSE control); the status flags
// they raise are raised on the calling thread when the job ends, so that a
// fault reads as it would with one thread.
#pragma once

#include <vector>

// Threads a kernel may use, the caller included (at least 1).
int qWorkThreads();
// Sets that number; 0 or less: one per core. The pool is remade on the next
// job. Not while a job runs (the calling thread sets it between runs).
void qSetWorkThreads(int threads);
// The number of cores, as the system reports it (at least 1).
int qWorkCores();

using qTaskFn = void (*)(void* context, int task, int slot);
using qStopFn = bool (*)(void* context);

// Runs fn(context, task, slot) for every task in [0, count), each once, on at
// most `threads` threads (0: qWorkThreads()); slot, below that number, names
// the thread running the task (0 is the caller), for scratch space of its
// own. stop, when given, is asked by the calling thread before each of its
// tasks; once it answers true no task is begun any more and the result is
// false. From a worker, or while another job runs, the tasks run on the
// calling thread alone.
bool qRunTasks(int count, qTaskFn fn, void* context, qStopFn stop = nullptr, void* stopContext = nullptr,
               int threads = 0);

// The same with callables: task(int task, int slot), stop() -> bool.
template <class Task>
bool qRunTasks(int count, Task& task, int threads = 0) {
    return qRunTasks(
        count, [](void* c, int t, int s) { (*static_cast<Task*>(c))(t, s); }, &task, nullptr, nullptr, threads);
}
template <class Task, class Stop>
bool qRunTasks(int count, Task& task, Stop& stop, int threads = 0) {
    return qRunTasks(
        count, [](void* c, int t, int s) { (*static_cast<Task*>(c))(t, s); }, &task,
        [](void* c) { return static_cast<bool>((*static_cast<Stop*>(c))()); }, &stop, threads);
}

// A record of where the pool's time goes, for benchmarks. While on, every
// job run on the pool (not one run alone: nested in a task, on one thread,
// or of one task) leaves its begin and end and every task of it its slot,
// start and end; a kernel marks spans of its own work with qWorkTraceSpan.
// Times are nanoseconds of the steady clock. Off, a job pays one relaxed
// load. Turned on or taken only while no job runs.
struct qWorkTraceEvent {
    enum Kind : unsigned char { job, task, span };
    Kind kind;
    int slot;   // task, span: the thread (0: the caller); job: threads it may use
    int tag;    // span: the kernel's mark; job: its task count; task: its number
    long long start, end;
};
void qWorkTraceOn(bool on);
// The events since the trace was turned on or last taken, then forgotten.
std::vector<qWorkTraceEvent> qWorkTraceTake();

// Marks its own lifetime with `tag` while the trace is on.
class qWorkTraceSpan {
public:
    explicit qWorkTraceSpan(int tag);
    ~qWorkTraceSpan();
    qWorkTraceSpan(const qWorkTraceSpan&) = delete;
    qWorkTraceSpan& operator=(const qWorkTraceSpan&) = delete;

private:
    int tag_;
    long long start_;
};
