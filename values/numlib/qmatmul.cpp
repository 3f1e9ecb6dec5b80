// The blocked matrix product (see qmatmul.h): the baseline kernel of 128-bit
// vectors, the choice of the widest kernel the machine runs, and the work
// cut into tiles of C for the worker pool.
#include "values/numlib/qmatmul.h"

#include "foundation/qmemory.h"
#include "foundation/qworkers.h"
#include "values/numlib/qmatmulisa.h"
#include "values/qworkpoll.h"

#include <algorithm>
#include <cstring>

#define QMM_W 2
#define QMM_MR 4
#define QMM_NV 2
#define QMM_NS qmm128
#include "values/numlib/qmatmulkernel.inc"

namespace {

using BlockFn = void (*)(const double* const*, const double* const*, double* const*, int, int, int, int, int, int,
                         double*);

// Depth of a block of k: a strip of B (128 by 24 columns of 8 bytes) stays
// in the first-level cache while the rows of A pass over it.
constexpr int kDepth = 128;
// Rows and columns of C a task computes: 128 rows of A's block stay in the
// second-level cache; 240 columns divide into strips of every width.
constexpr int kTaskRows = 128;
constexpr int kTaskColumns = 240;
// Products below this many multiplications are not worth a second thread.
constexpr double kThreadedWork = 1 << 18;

void block128(const double* const* a, const double* const* b, double* const* c, int k0, int kc, int r0, int r1,
              int c0, int c1, double* bp) {
    qmm128::blockProduct(a, b, c, k0, kc, r0, r1, c0, c1, bp);
}

struct Kernel {
    BlockFn fn;
    int width;
};

Kernel chooseKernel() {
#if QMM_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return {qmmBlockAvx512, 8};
    if (__builtin_cpu_supports("avx2")) return {qmmBlockAvx2, 4};
#endif
    return {block128, 2};
}

const Kernel& kernel() {
    static const Kernel k = chooseKernel();
    return k;
}

struct Product {
    const double* const* a;
    const double* const* b;
    double* const* c;
    int m, k, n;
    int columnTasks;
    double* scratch;  // kDepth * kTaskColumns doubles per thread
    BlockFn fn;

    void operator()(int task, int slot) const {
        const int r0 = (task / columnTasks) * kTaskRows, r1 = std::min(m, r0 + kTaskRows);
        const int c0 = (task % columnTasks) * kTaskColumns, c1 = std::min(n, c0 + kTaskColumns);
        // The sums start from +0, as the plain loop's do.
        for (int i = r0; i < r1; ++i) std::fill(c[i] + c0, c[i] + c1, 0.0);
        double* bp = scratch + static_cast<long>(slot) * kDepth * kTaskColumns;
        for (int k0 = 0; k0 < k; k0 += kDepth) fn(a, b, c, k0, std::min(kDepth, k - k0), r0, r1, c0, c1, bp);
    }
};

// The row-by-row product without scratch: what the blocked one must equal.
void plainProduct(const double* const* a, const double* const* b, double* const* c, int m, int k, int n) {
    for (int i = 0; i < m; ++i) {
        double* row = c[i];
        std::fill(row, row + n, 0.0);
        for (int j = 0; j < k; ++j) {
            const double x = a[i][j];
            const double* bj = b[j];
            for (int q = 0; q < n; ++q) row[q] += x * bj[q];
        }
    }
}

}  // namespace

int matrixProductWidth() { return kernel().width; }

bool matrixProduct(const double* const* a, const double* const* b, double* const* c, int m, int k, int n,
                   int threads) {
    if (m <= 0 || n <= 0) return true;
    if (threads <= 0) threads = qWorkThreads();
    if (static_cast<double>(m) * k * n < kThreadedWork) threads = 1;
    const int rowTasks = (m + kTaskRows - 1) / kTaskRows;
    const int columnTasks = (n + kTaskColumns - 1) / kTaskColumns;
    threads = std::max(1, std::min(threads, rowTasks * columnTasks));
    double* scratch = static_cast<double*>(
        qAlloc(sizeof(double) * static_cast<std::size_t>(threads) * kDepth * kTaskColumns));
    if (!scratch) {
        // Without room for the packed blocks the plain loop gives the same
        // sums, only slower.
        plainProduct(a, b, c, m, k, n);
        return true;
    }
    Product p{a, b, c, m, k, n, columnTasks, scratch, kernel().fn};
    auto stop = [] { return qWorkPollStop(); };
    const bool done = qRunTasks(rowTasks * columnTasks, p, stop, threads);
    qFree(scratch);
    return done;
}
