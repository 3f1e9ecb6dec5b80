// The blocked matrix product (see qmatmul.h): the baseline kernel of 128-bit
// vectors, the choice of the widest kernel the machine runs, and the work
// for the worker pool: B packed once into a panel that every thread reads,
// then C cut into blocks of rows and columns, each a task of its own.
#include "values/numlib/qmatmul.h"

#include "foundation/qmemory.h"
#include "foundation/qworkers.h"
#include "values/numlib/qmatmulisa.h"
#include "values/qisacap.h"
#include "values/qworkpoll.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

// The baseline: 128-bit vectors, a tile of 4 rows by 4 columns.
#define QMM_W 2
#define QMM_MR 4
#define QMM_NV 2
#define QMM_NS qmm128
#include "values/numlib/qmatmulkernel.inc"

namespace {

using PackFn = void (*)(const double* const*, int, int, int, int, double*);
using BlockFn = void (*)(const double* const*, double* const*, int, int, int, int, int, int, const double*, bool);

// Depth of a block of k: a tile's rows of A (8 by 256 doubles, 16 KiB)
// stay in the first-level cache while the column block's part of the packed
// B (256 by 240 doubles) comes from the second; the partial sums go to C
// and back once a block.
constexpr int kDepth = QMM_DEPTH;
// About the rows and columns of C a task computes: 128 by 240 (a whole
// number of strips of every width) gives each of 8 threads several tasks of
// a 1000 by 1000 product, so that a thread the system runs late holds up
// the others little, while A is read again only once per column block.
constexpr int kTaskRows = 128;
constexpr int kTaskColumns = 240;
// The most doubles of B packed at once (16 MiB): a larger B is packed and
// used a panel of columns and a range of k at a time.
constexpr long kPanelDoubles = 1L << 21;
// Products below this many multiplications are not worth a second thread.
constexpr double kThreadedWork = 1 << 18;

void pack128(const double* const* b, int k0, int kc, int c0, int c1, double* bp) {
    qmm128::packB(b, k0, kc, c0, c1, bp);
}
void block128(const double* const* a, double* const* c, int k0, int kc, int r0, int r1, int c0, int c1,
              const double* bp, bool first) {
    qmm128::blockProduct(a, c, k0, kc, r0, r1, c0, c1, bp, first);
}

struct Kernel {
    PackFn pack;
    BlockFn block;
    int width;  // doubles a vector
    int rows;   // rows of a register tile
    int strip;  // columns of a packed strip
};

const Kernel kKernel128{pack128, block128, qmm128::W, qmm128::MR, qmm128::NR};
#if QMM_X86
const Kernel kKernel256{qmmPackAvx2, qmmBlockAvx2, 4, 6, 8};
const Kernel kKernel512{qmmPackAvx512, qmmBlockAvx512, 8, 8, 24};
#endif

// The kernel of `width` doubles a vector (0: the widest) if the machine runs
// it, else null.
const Kernel* kernelOf(int width) {
#if QMM_X86
    __builtin_cpu_init();
    const bool has512 = __builtin_cpu_supports("avx512f"), has256 = __builtin_cpu_supports("avx2");
    if ((width == 0 || width == 8) && has512) return &kKernel512;
    if ((width == 0 || width == 4) && has256) return &kKernel256;
#endif
    if (width == 0 || width == 2) return &kKernel128;
    return nullptr;
}

// The widest kernel the machine has, within the cap TAV_ISA sets.
const Kernel* widestKernel() {
    const int cap = qIsaCapLanes();
    if (cap >= 8) return kernelOf(0);
    const Kernel* k = cap >= 4 ? kernelOf(4) : nullptr;
    return k ? k : kernelOf(2);
}

// The kernel the product uses: the widest, unless a test chose another.
std::atomic<const Kernel*> gKernel{nullptr};

const Kernel& kernel() {
    const Kernel* k = gKernel.load(std::memory_order_relaxed);
    if (!k) {
        k = widestKernel();
        gKernel.store(k, std::memory_order_relaxed);
    }
    return *k;
}

// Cuts `units` (tile rows or strips) into `parts` runs as even as they go;
// part p is [first(p), first(p + 1)).
struct Split {
    int units, parts;
    int first(int p) const { return static_cast<int>(static_cast<long>(units) * p / parts); }
};

Split split(int units, int perPart) { return {units, std::max(1, (units + perPart - 1) / perPart)}; }

// One panel of the product: columns of the column blocks [b0, b1), k in
// [p0, p1), B packed at bp (each block of k after the other, each block's
// strips side by side: the strip at column x of the panel starts x * kc
// doubles into its block).
struct Panel {
    const double* const* a;
    const double* const* b;
    double* const* c;
    int m, n;
    int p0, p1;
    int b0, b1;
    Split rowBlocks, columnBlocks;  // in register-tile rows, in strips
    const Kernel* kern;
    double* bp;

    int columnAt(int block) const { return std::min(n, columnBlocks.first(block) * kern->strip); }
    int panelColumns() const { return columnAt(b1) - columnAt(b0); }
    double* packedAt(int k0, int column) const {
        const int kc = std::min(kDepth, p1 - k0);
        return bp + static_cast<long>(k0 - p0) * panelColumns() + static_cast<long>(column - columnAt(b0)) * kc;
    }
    int blocks() const { return b1 - b0; }
    int depthBlocks() const { return (p1 - p0 + kDepth - 1) / kDepth; }
};

// A pack task: one block of k of one column block.
struct PackTask {
    const Panel* p;
    void operator()(int task, int) const {
        const int k0 = p->p0 + (task / p->blocks()) * kDepth, kc = std::min(kDepth, p->p1 - k0);
        const int blk = p->b0 + task % p->blocks();
        const int c0 = p->columnAt(blk), c1 = p->columnAt(blk + 1);
        p->kern->pack(p->b, k0, kc, c0, c1, p->packedAt(k0, c0));
    }
};

// A product task: one block of rows by one column block, every block of k
// of the panel in ascending order.
struct ProductTask {
    const Panel* p;
    void operator()(int task, int) const {
        const int rb = task / p->blocks(), blk = p->b0 + task % p->blocks();
        const int r0 = p->rowBlocks.first(rb) * p->kern->rows;
        const int r1 = std::min(p->m, p->rowBlocks.first(rb + 1) * p->kern->rows);
        const int c0 = p->columnAt(blk), c1 = p->columnAt(blk + 1);
        for (int k0 = p->p0; k0 < p->p1; k0 += kDepth)
            p->kern->block(p->a, p->c, k0, std::min(kDepth, p->p1 - k0), r0, r1, c0, c1, p->packedAt(k0, c0),
                           k0 == 0);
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

bool matrixProductUseWidth(int width) {
    const Kernel* k = width == 0 ? widestKernel() : kernelOf(width);
    if (k) gKernel.store(k, std::memory_order_relaxed);
    return k != nullptr;
}

bool matrixProduct(const double* const* a, const double* const* b, double* const* c, int m, int k, int n,
                   int threads) {
    if (m <= 0 || n <= 0) return true;
    if (k <= 0) {
        for (int i = 0; i < m; ++i) std::fill(c[i], c[i] + n, 0.0);
        return true;
    }
    if (threads <= 0) threads = qWorkThreads();
    if (static_cast<double>(m) * k * n < kThreadedWork) threads = 1;
    const Kernel& kern = kernel();
    const Split columnBlocks = split((n + kern.strip - 1) / kern.strip, kTaskColumns / kern.strip);
    // Smaller blocks of rows where the product has too few blocks to give
    // every thread two or more.
    int tilesPerBlock = kTaskRows / kern.rows;
    const int tiles = (m + kern.rows - 1) / kern.rows;
    while (tilesPerBlock > 1 && split(tiles, tilesPerBlock).parts * columnBlocks.parts < 2 * threads)
        tilesPerBlock /= 2;
    const Split rowBlocks = split(tiles, tilesPerBlock);
    // Column blocks a panel holds, and the depth of k it holds them for.
    const long blockDoubles = static_cast<long>(kDepth) * kTaskColumns;
    const int panelBlocks = static_cast<int>(std::clamp<long>(kPanelDoubles / blockDoubles, 1, columnBlocks.parts));
    long widest = 0;
    for (int b0 = 0; b0 < columnBlocks.parts; b0 += panelBlocks) {
        const int b1 = std::min(columnBlocks.parts, b0 + panelBlocks);
        widest = std::max<long>(widest, std::min(n, columnBlocks.first(b1) * kern.strip) -
                                            std::min(n, columnBlocks.first(b0) * kern.strip));
    }
    const long depthFit = std::max<long>(1, kPanelDoubles / (widest * kDepth)) * kDepth;
    const int depth = static_cast<int>(std::min<long>(k, depthFit));
    // 64 bytes more, to start the panel on a cache line.
    void* block = qAlloc(sizeof(double) * static_cast<std::size_t>(depth) * widest + 64);
    if (!block) {
        // Without room for the packed panel the plain loop gives the same
        // sums, only slower.
        plainProduct(a, b, c, m, k, n);
        return true;
    }
    double* bp = reinterpret_cast<double*>((reinterpret_cast<std::uintptr_t>(block) + 63) & ~std::uintptr_t{63});
    auto stop = [] { return qWorkPollStop(); };
    bool done = true;
    for (int b0 = 0; done && b0 < columnBlocks.parts; b0 += panelBlocks) {
        for (int p0 = 0; done && p0 < k; p0 += depth) {
            const int b1 = std::min(columnBlocks.parts, b0 + panelBlocks);
            const Panel panel{a, b, c, m, n, p0, std::min(k, p0 + depth), b0, b1, rowBlocks, columnBlocks, &kern, bp};
            PackTask pack{&panel};
            ProductTask product{&panel};
            const int packs = panel.depthBlocks() * panel.blocks();
            const int products = rowBlocks.parts * panel.blocks();
            done = qRunTasks(packs, pack, stop, std::min(threads, packs)) &&
                   qRunTasks(products, product, stop, std::min(threads, products));
        }
    }
    qFree(block);
    return done;
}
