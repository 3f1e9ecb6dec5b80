// Where the first matrix products of a process spend their time: the
// product of two 1000 by 1000 real matrices made as the interpreter makes
// p = a * b (a fresh shaped result, the linear product into it, then the
// result taking the variable's place and the old value freed), product
// after product in one fresh process, each phase timed and its minor page
// faults counted - those of the whole process and those of the calling
// thread, so that faults taken serially show apart from those the workers
// take. A plain main, not a Google Benchmark: the first products are what
// it measures, and a benchmark library would repeat them until warm.
//
// usage: product_faults_bench [products (8)] [threads (0: all cores)] [huge] [pool]
//   huge 0: no memory offered to the transparent huge pages (qMemUseHugePages).
//   pool 1: the worker pool is started (and timed) before the first product.
//   bench/product_warmup.sh runs it in many processes and shows the worst.
#include "foundation/qmemory.h"
#include "foundation/qworkers.h"
#include "interp/qvar.h"
#include "values/qdata.h"
#include "values/qtypes.h"

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

struct Reading {
    double seconds;
    long processFaults, threadFaults;
};

Reading now() {
    rusage self{}, thread{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_THREAD, &thread);
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    return {s, self.ru_minflt, thread.ru_minflt};
}

void show(const char* phase, const Reading& a, const Reading& b) {
    std::printf("  %-8s %8.4f s %6ld faults (%6ld on the caller)", phase, b.seconds - a.seconds,
                b.processFaults - a.processFaults, b.threadFaults - a.threadFaults);
}

// A matrix variable of n by n made as the program of the speed table makes
// its operand: a[i, j] = SIN(i * 12.9898 + j * 78.233), 10 more on the
// diagonal; transposed: b.
qVar* matrix(uint32_t n, bool transposed) {
    int err = 0;
    const uint32_t dims[2] = {n, n};
    qVar* v = qVar::allocate();
    v->initShaped(VK_MATRIX, VT_REAL, 2, dims, &err);
    if (err > 4) {
        std::fprintf(stderr, "out of memory\n");
        std::exit(1);
    }
    qData** rows = v->data->rowTable();
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = 0; j < n; ++j) {
            const uint32_t r = transposed ? j : i, c = transposed ? i : j;
            rows[i]->realData()[j] = std::sin((r + 1) * 12.9898 + (c + 1) * 78.233) + (r == c ? 10 : 0);
        }
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 3) qMemUseHugePages(std::atoi(argv[3]) != 0);
    const int products = argc > 1 ? std::atoi(argv[1]) : 8;
    qSetWorkThreads(argc > 2 ? std::atoi(argv[2]) : 0);
    const uint32_t n = 1000;
    qVar* a = matrix(n, false);
    qVar* b = matrix(n, true);
    qVar* p = nullptr;
    std::printf("product of %u by %u on %d threads\n", n, n, qWorkThreads());
    if (argc > 4 && std::atoi(argv[4]) != 0) {
        const Reading r0 = now();
        auto nothing = [](int, int) {};
        qRunTasks(qWorkThreads(), nothing);
        const Reading r1 = now();
        show("pool", r0, r1);
        std::printf("\n");
    }
    for (int r = 1; r <= products; ++r) {
        const Reading r0 = now();
        int err = 0;
        qVar* t = qVar::allocate();
        t->initShaped(VK_MATRIX, VT_REAL, 2, a->dims, &err);
        const Reading r1 = now();
        t->data->linearProduct(*a->data, *b->data, a->dims, b->dims, a->rank);
        const Reading r2 = now();
        if (p) qVar::destroy(p);
        p = t;
        const Reading r3 = now();
        std::printf("%d: %8.4f s", r, r2.seconds - r0.seconds);
        show("result", r0, r1);
        show("product", r1, r2);
        show("free", r2, r3);
        std::printf("\n");
    }
    std::printf("check %.17g\n", p->data->rowTable()[n / 2]->realData()[n / 3]);
    qVar::destroy(p);
    qVar::destroy(a);
    qVar::destroy(b);
    return 0;
}
