// LU (Crout with implicit pivoting, extended precision), solve, inverse,
// determinant, SVD (Golub-Reinsch) and least squares.
//
// The LU runs in panels of columns so that the trailing matrix is swept once
// per panel rather than once per column; every element still receives its
// updates one product at a time in ascending order of k, each product
// rounded to extended before it is subtracted, exactly as the column-by-column
// Crout order would apply them, so the results are the same bit for bit.
// A panel is itself factored a narrower panel at a time, whose columns go
// two at a time, each taking the products of the narrow panel's earlier
// columns when it comes up; each narrow panel then passes its products to
// the rest of the panel, and the whole panel to the trailing matrix, rows of
// U first, two at a time, then the rows below. All of it runs on a register
// tile of two rows by two columns (qlutile.h), the most the eight x87
// registers hold, with U packed as split doubles; a value that does not
// split sends its step to the plain loops, which keep the same order. Where
// the tile runs faster on 80-bit loads of U (measured once, see qlutile.h)
// U is packed as the extended values themselves, every value on the tile. On
// several threads the next panel is factored while the trailing matrix is
// updated (look-ahead); a panel's row exchanges reach its own columns at
// once and the others a block at a time, which moves the same bits.
#include "values/numlib/qlinalg.h"

#include "foundation/qmemory.h"
#include "values/numlib/qlutile.h"
#include "values/qruntimeerror.h"
#include "values/qworkpoll.h"
#include "foundation/qworkers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>

// Products and sums are rounded one by one, never fused.
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace {

const long double kPivotRatio = 2.220446049250313e-16L; // 2^-52
const double kEps = 2.220446049250313e-16;

// A row list over one contiguous data block; allocated all-or-nothing.
template <class T>
struct Rows {
    T** rows = nullptr;
    T* data = nullptr;
    Rows() = default;
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    ~Rows() { release(); }
    bool allocate(long r, long c, bool zero = false) {
        rows = static_cast<T**>(qAlloc(sizeof(T*) * static_cast<std::size_t>(r)));
        if (!rows) return false;
        data = static_cast<T*>(qAlloc(sizeof(T) * static_cast<std::size_t>(r) * static_cast<std::size_t>(c), zero));
        if (!data) {
            qFree(rows);
            rows = nullptr;
            return false;
        }
        for (long i = 0; i < r; ++i) rows[i] = data + i * c;
        return true;
    }
    void release() {
        qFree(data);
        qFree(rows);
        data = nullptr;
        rows = nullptr;
    }
};

template <class T>
struct Block {
    T* p = nullptr;
    Block() = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() { qFree(p); }
    bool allocate(long n, bool zero = false) {
        p = static_cast<T*>(qAlloc(sizeof(T) * static_cast<std::size_t>(n), zero));
        return p != nullptr;
    }
    T& operator[](long i) { return p[i]; }
};

// x as an extended value, written through its bits where the x87 unit's
// 80-bit store, slow microcode, is not needed: zeros and normal numbers,
// whose widening raises no flag. Subnormals, infinities and NaNs go through
// the unit, which raises for them what loading them raises.
inline void widen(double x, long double* out) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    const unsigned e = static_cast<unsigned>(b >> 52) & 0x7ff;
    const std::uint64_t f = b & ((std::uint64_t{1} << 52) - 1);
    std::uint64_t m;
    unsigned se = static_cast<unsigned>(b >> 63) << 15;
    if (e == 0 && f == 0) {
        m = 0;
    } else if (e != 0 && e != 0x7ff) {
        m = std::uint64_t{1} << 63 | f << 11;
        se |= e - 1023 + 16383;
    } else {
        *out = x;
        return;
    }
    unsigned char bytes[10];
    std::memcpy(bytes, &m, sizeof m);
    bytes[8] = static_cast<unsigned char>(se);
    bytes[9] = static_cast<unsigned char>(se >> 8);
    std::memcpy(out, bytes, sizeof bytes);
}

enum class LuStatus { ok, zeroRowOrPivot, pivotRatio, noMemory, stopped };

// Rows exchanged as bytes: an x87 load and store of every 80-bit element
// would cost several times more, and the bits move unchanged either way.
void swapRows(long double* a, long double* b, int n) {
    unsigned char* pa = reinterpret_cast<unsigned char*>(a);
    unsigned char* pb = reinterpret_cast<unsigned char*>(b);
    const std::size_t bytes = sizeof(long double) * static_cast<std::size_t>(n);
    unsigned char t[512];
    for (std::size_t off = 0; off < bytes; off += sizeof t) {
        const std::size_t len = std::min(sizeof t, bytes - off);
        std::memcpy(t, pa + off, len);
        std::memcpy(pa + off, pb + off, len);
        std::memcpy(pb + off, t, len);
    }
}

// The row exchanges of the pivots [from, to), in their order, over the
// columns [c0, c1): what the rows of those columns would have undergone had
// every exchange reached the whole row at once.
void exchangeRows(long double* const* lu, const int* pivot, int from, int to, int c0, int c1) {
    if (c1 <= c0) return;
    for (int j = from; j < to; ++j)
        if (pivot[j] != j) swapRows(lu[pivot[j]] + c0, lu[j] + c0, c1 - c0);
}

// Columns per panel: the depth of the trailing update. With several threads
// a panel is factored on one thread while the others update (luCore), and
// a narrow panel keeps that thread from holding up the rest; one width for
// any number of threads, so that a singular matrix, which ends the work
// part way, has had the same work done.
const int kPanel = 64;
const int kSubPanel = 32;  // columns factored at a time within a panel
// The first panel's: nothing runs beside it, and its narrow panels are
// factored on one thread while the others wait, so they are narrower (a
// quarter of the work on that thread; at 1000 rows the first panel's time
// alone goes from 0.95 ms at 16 columns to 0.73 ms at 8, a narrow panel's
// passes over all its rows costing about as much as its products), their
// products to the rest of the panel spread over the threads from a quarter
// of the usual work. The same on one
// thread as on several, so that a singular matrix stops with the same work
// done.
const int kFirstSubPanel = 8;
// The first panel's width: half the others', since the threads wait for it
// alone; the panel after it is then factored beside the first trailing
// update, which at depth 32 still takes longer. The same on every thread
// count. (At 1000 rows on 8 threads the time the threads wait for one falls
// from about 4.5% of the whole to 3.7%.)
const int kFirstPanel = 32;
const int kTile = 128;     // trailing columns per sweep of one panel's U block (plain loops)

// x -= L[r][k] U[k][c] for k in [k0, k1): one element, in ascending k.
inline void dotUpdate(long double* const* lu, int r, int c, int k0, int k1) {
    const long double* row = lu[r];
    long double x = row[c];
    for (int k = k0; k < k1; ++k) x -= row[k] * lu[k][c];
    lu[r][c] = x;
}

// Trailing update of rows [r0, n) (n: the end row) and columns [c0, c1) by the panel k in
// [k0, k1): x -= L[i][k] U[k][c] for k ascending. The plain form, for
// machines without the x87 tile and for columns whose U does not split
// exactly.
void trailingUpdate(long double* const* lu, int n, int k0, int k1, int r0, int c0, int c1) {
    for (int cb = c0; cb < c1; cb += kTile) {
        const int ce = std::min(c1, cb + kTile);
        int i = r0;
        // Two rows by two columns: each loaded factor serves two products.
        for (; i + 2 <= n; i += 2) {
            long double* row0 = lu[i];
            long double* row1 = lu[i + 1];
            int c = cb;
            for (; c + 2 <= ce; c += 2) {
                long double x00 = row0[c], x01 = row0[c + 1], x10 = row1[c], x11 = row1[c + 1];
                for (int k = k0; k < k1; ++k) {
                    const long double* u = lu[k] + c;
                    const long double u0 = u[0];
                    const long double l0 = row0[k];
                    x00 -= l0 * u0;
                    const long double l1 = row1[k];
                    x10 -= l1 * u0;
                    const long double u1 = u[1];
                    x01 -= l0 * u1;
                    x11 -= l1 * u1;
                }
                row0[c] = x00;
                row0[c + 1] = x01;
                row1[c] = x10;
                row1[c + 1] = x11;
            }
            for (; c < ce; ++c) {
                dotUpdate(lu, i, c, k0, k1);
                dotUpdate(lu, i + 1, c, k0, k1);
            }
        }
        for (; i < n; ++i)
            for (int c = cb; c < ce; ++c) dotUpdate(lu, i, c, k0, k1);
    }
}

// Packing of U values for the x87 tile (qlutile.h); without the tile nothing
// packs and every step takes its plain loops.
#ifdef TAV_LU_X87_TILE
inline bool splitTo(const long double& v, double* out) { return qlu::splitExtended(v, out, out + 1); }
#else
inline bool splitTo(const long double&, double*) { return false; }
#endif

// Whether this factorisation packs U as extended values: where the tile
// runs faster on them (qlu::wideLoadsFaster), measured once for the first
// matrix of this order or more.
const int kMeasuredOrder = 128;
bool packWide(int n) {
#ifdef TAV_LU_X87_TILE
    return qlu::wideLoadsFaster(n >= kMeasuredOrder);
#else
    (void)n;
    return false;
#endif
}

// Column pairs per sweep of the row pairs: 64 columns of a 64-deep panel
// are 64 KiB of packed U, which stay in the second-level cache while every
// row pair of the trailing matrix passes over them, each pair's L staying in
// the first-level cache across the block.
const int kTilePairs = 32;

// Packed U of one panel [k0, k0 + depth) over the columns [c0, n): element
// (k, c0 + 2p + q) at p * stride(depth) + ((k - k0) * 2 + q) * 2, as hi and
// lo, or where the tile takes U through 80-bit loads (qlu::wideLoadsFaster)
// as the extended value itself in the same 16 bytes. Each pair's block is
// followed by a cache line of padding: blocks a multiple of 4 KiB apart
// would all fall in one set of the first-level cache, and packing a row
// writes to every block at once.
long packStride(int depth) { return static_cast<long>(depth) * 4 + 8; }

struct PackedPanel {
    double* p;
    int k0, depth, c0, pairs;
    bool wide;  // extended values rather than split pairs
    // Packs row k over the column pairs [qb, qe); false when one of its
    // values does not split exactly. Extended values are copied as bytes:
    // every one of them loads as it is.
    bool packRow(const long double* const* lu, int k, int qb, int qe) {
        const long double* u = lu[k] + c0;
        double* out = p + qb * packStride(depth) + static_cast<long>(k - k0) * 4;
        if (wide) {
            for (int q = qb; q < qe; ++q, out += packStride(depth))
                std::memcpy(out, u + 2 * q, 2 * sizeof(long double));
            return true;
        }
        for (int q = qb; q < qe; ++q, out += packStride(depth))
            if (!splitTo(u[2 * q], out) || !splitTo(u[2 * q + 1], out + 2)) return false;
        return true;
    }
    const double* pair(int q) const { return p + q * packStride(depth); }
};

// Rows r0 and r0+1 (r1 = r0 + 2) on the tile, or row r0 alone (r1 = r0 + 1)
// on the plain loop, over the column pairs [qb, qe) of pp: x -= L U for k in
// [k0, k1), k1 > k0, the rows of U packed in pp. chained (two rows of U
// being solved, k1 = r0): row r0+1 then takes its k = r0 product as well.
void tileRows(long double* const* lu, int r0, int r1, int k0, int k1, const PackedPanel& pp, int qb, int qe,
              bool chained = false) {
#ifdef TAV_LU_X87_TILE
    if (r1 == r0 + 2) {
        if (qe <= qb) return;
        long double* row0 = lu[r0];
        long double* row1 = lu[r0 + 1];
        if (!chained) {
            // The trailing update calls the tile a column pair at a time: over
            // the whole block in one call (tile2x2Pairs) its steps ran about
            // 2% slower in place, on AMD Zen 3, than the calls' own cost.
            for (int q = qb; q < qe; ++q) {
                const int cq = pp.c0 + 2 * q;
                if (pp.wide)
                    qlu::tile2x2Wide(row0 + cq, row1 + cq, row0 + k0, row1 + k0,
                                     reinterpret_cast<const long double*>(pp.pair(q)), k1 - k0);
                else
                    qlu::tile2x2(row0 + cq, row1 + cq, row0 + k0, row1 + k0, pp.pair(q), k1 - k0);
            }
            return;
        }
        const int c = pp.c0 + 2 * qb;
        if (pp.wide)
            qlu::tile2x2WidePairs(row0 + c, row1 + c, row0 + k0, row1 + k0,
                                  reinterpret_cast<const long double*>(pp.pair(qb)), k1 - k0, qe - qb,
                                  packStride(pp.depth), chained);
        else
            qlu::tile2x2Pairs(row0 + c, row1 + c, row0 + k0, row1 + k0, pp.pair(qb), k1 - k0, qe - qb,
                              packStride(pp.depth), chained);
        return;
    }
#endif
    for (int r = r0; r < r1; ++r)
        for (int c = pp.c0 + 2 * qb; c < pp.c0 + 2 * qe; ++c) dotUpdate(lu, r, c, k0, k1);
    if (chained && r1 == r0 + 2) {
        long double* row1 = lu[r0 + 1];
        const long double l = row1[r0];
        const long double* u = lu[r0];
        for (int c = pp.c0 + 2 * qb; c < pp.c0 + 2 * qe; ++c) row1[c] -= l * u[c];
    }
}

// The pivot search of one column: the row of the largest scaled magnitude,
// the last of equals, over the rows offered in ascending order.
struct PivotSearch {
    const long double* vv;
    long double big = 0.0L;
    int imax;
    PivotSearch(const long double* scale, int first) : vv(scale), imax(first) {}
    void see(int i, long double x) {
        const long double dum = vv[i] * std::fabs(x);
        if (dum >= big) {
            big = dum;
            imax = i;
        }
    }
    // Takes in a search over other rows of the same column, so that two
    // searches can share the rows and neither waits on the other's
    // comparisons: the larger magnitude, and of equals the later row, as one
    // search over all the rows would have found. A search that found nothing
    // holds the column's first row, which no other row precedes.
    void merge(const PivotSearch& other) {
        if (other.big > big || (other.big == big && other.imax > imax)) {
            big = other.big;
            imax = other.imax;
        }
    }
};

// The columns a panel's row exchanges reach at once: the panel's own. The
// other columns take them later, a block at a time (exchangeRows), so that
// the columns right of the panel can be updated while it is factored.
struct PanelColumns {
    int c0, c1;
};

// Row exchange for the pivot of column j, found in row imax, over the
// panel's columns; false for a zero pivot.
bool placePivot(long double* const* lu, long double* vv, int* pivot, PanelColumns cols, int j, int imax, int* sign,
                long double& smallest, long double& largest) {
    if (imax != j) {
        swapRows(lu[imax] + cols.c0, lu[j] + cols.c0, cols.c1 - cols.c0);
        *sign = -*sign;
        vv[imax] = vv[j];
    }
    pivot[j] = imax;
    const long double p = std::fabs(lu[j][j]);
    if (p < smallest) smallest = p;
    if (p > largest) largest = p;
    return lu[j][j] != 0.0L;
}

// Column j below the diagonal divided by its pivot.
void scaleColumn(long double* const* lu, int n, int j) {
    if (j >= n - 1) return;
    const long double dum = 1.0L / lu[j][j];
    for (int i = j + 1; i < n; ++i) lu[i][j] *= dum;
}

// Rows (r0, r1) of U over the column pairs [qb, qe) of pp: row r takes the
// products of k in [r0, r), where row r0 is final and U's rows from r0 are
// packed into pp as they become final. Two rows run on the tile over
// [r0, r), the second then taking its k = r product from the first's
// registers. A column depends only on its own rows above, so a block of
// pairs can be solved apart from the others while its packed U stays in
// the cache. An odd count of rows leaves one row off the tile: the first,
// whose one product is a pass along the row, rather than the last, whose
// products the plain loop would take down the columns of U. Returns whether
// every row of the block packed.
bool solveURows(long double* const* lu, int r0, int r1, PackedPanel& pp, int qb, int qe) {
    const int cb = pp.c0 + 2 * qb, ce = pp.c0 + 2 * qe;
    bool packed = pp.packRow(lu, r0, qb, qe);
    int r = r0 + 1;
    if ((r1 - r) % 2 != 0) {
        long double* row = lu[r];
        const long double l = row[r0];
        const long double* u = lu[r0];
        for (int c = cb; c < ce; ++c) row[c] -= l * u[c];
        packed = packed && pp.packRow(lu, r, qb, qe);
        r += 1;
    }
    while (r < r1) {
        if (packed && r + 1 < r1) {
            tileRows(lu, r, r + 2, r0, r, pp, qb, qe, true);
            packed = pp.packRow(lu, r, qb, qe) && pp.packRow(lu, r + 1, qb, qe);
            r += 2;
        } else {
            for (int c = cb; c < ce; ++c) dotUpdate(lu, r, c, r0, r);
            packed = packed && pp.packRow(lu, r, qb, qe);
            r += 1;
        }
    }
    return packed;
}

// Rows (r0, r1) of U in column c alone, on the plain loop.
void solveURowsPlain(long double* const* lu, int r0, int r1, int c) {
    for (int r = r0 + 1; r < r1; ++r) dotUpdate(lu, r, c, r0, r);
}

// Columns [j0, j1) of the panel, two at a time, each element taking the
// products of the panel's earlier columns when its column comes up (rows
// above the diagonal: k below the row; from the diagonal down: k below the
// column). The rows above the diagonal are rows of U for the two columns;
// the rows from j down run on the tile, both columns taking the products of
// k in [j0, j), column j's pivot sought as each row pair comes off it. Then
// column j+1 takes its k = j product while column j is divided by its pivot,
// and its own pivot is sought in the same pass. Column j+1 is divided by its
// pivot as the next pair's rows come up, every row below its diagonal being
// one of them; the panel's last column is divided on its own.
bool factorPanel(long double* const* lu, long double* vv, int* pivot, int n, int j0, int j1, int* sign,
                 long double& smallest, long double& largest, double* colPack, bool wide, PanelColumns cols,
                 int* placed) {
    for (int j = j0; j < j1; j += 2) {
        const bool two = j + 1 < j1;
        const int c1 = two ? j + 2 : j + 1;
        PivotSearch search(vv, j);
        int i = j;
        if (j > j0) {
            // j - 1 < j1 - 1 <= n - 1: column j - 1 has rows below its diagonal.
            const int prev = j - 1;
            const long double dum = 1.0L / lu[prev][prev];
            PackedPanel pp{colPack, j0, j - j0, j, 1, wide};
            bool packed = false;
            if (two)
                packed = solveURows(lu, j0, j, pp, 0, 1);
            else
                solveURowsPlain(lu, j0, j, j);
            if (packed)
                for (; i + 2 <= n; i += 2) {
                    lu[i][prev] *= dum;
                    lu[i + 1][prev] *= dum;
                    tileRows(lu, i, i + 2, j0, j, pp, 0, 1);
                    search.see(i, lu[i][j]);
                    search.see(i + 1, lu[i + 1][j]);
                }
            for (; i < n; ++i) {
                lu[i][prev] *= dum;
                for (int c = j; c < c1; ++c) dotUpdate(lu, i, c, j0, j);
                search.see(i, lu[i][j]);
            }
        } else {
            for (; i < n; ++i) search.see(i, lu[i][j]);
        }
        *placed = j + 1;
        if (!placePivot(lu, vv, pivot, cols, j, search.imax, sign, smallest, largest)) return false;
        if (!two) {
            scaleColumn(lu, n, j);
            continue;
        }
        // j + 1 < j1 <= n, so column j has rows below its diagonal.
        const long double dum = 1.0L / lu[j][j];
        const long double u = lu[j][j + 1];
        // The search's comparisons form a chain from row to row, longer than
        // the rest of a row's work: alternate rows go to a second search.
        PivotSearch next(vv, j + 1), nextOdd(vv, j + 1);
        int r = j + 1;
        for (; r + 2 <= n; r += 2) {
            long double* row0 = lu[r];
            long double* row1 = lu[r + 1];
            row0[j] *= dum;
            row0[j + 1] -= row0[j] * u;
            row1[j] *= dum;
            row1[j + 1] -= row1[j] * u;
            next.see(r, row0[j + 1]);
            nextOdd.see(r + 1, row1[j + 1]);
        }
        for (; r < n; ++r) {
            long double* row = lu[r];
            row[j] *= dum;
            row[j + 1] -= row[j] * u;
            next.see(r, row[j + 1]);
        }
        next.merge(nextOdd);
        *placed = j + 2;
        if (!placePivot(lu, vv, pivot, cols, j + 1, next.imax, sign, smallest, largest)) return false;
        if (j + 2 >= j1) scaleColumn(lu, n, j + 1);
    }
    return true;
}

// The update right of a panel in two passes over blocks of column pairs.
// First the rows of U are solved and packed, a narrow block of pairs a task
// (the solve is short, and narrow blocks let every core take part in it),
// each block first taking the panel's row exchanges; a block whose U does
// not split is marked for the plain loops. Then the trailing matrix, cut
// into blocks of rows as well as of wider blocks of columns, takes the
// products while the packed block stays in the second-level cache, every
// row pair of a task passing over it. Every element is updated by one task
// alone, with the arithmetic of one thread, so the tasks may run on any
// thread in any order; cutting the rows too keeps every core busy when few
// column blocks remain, as they do near the end of the matrix and inside a
// panel.
const int kSolvePairs = 8;  // column pairs per task of the solve

// One turn of a wait for another thread: a pause, and every so often the
// processor given up, in case that thread waits for it.
inline void spinPause(int spins) {
    if (spins % 1024 == 1023) {
        std::this_thread::yield();
        return;
    }
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
static_assert(kTilePairs % kSolvePairs == 0, "a column block is whole solve blocks");
static_assert(kPanel % (2 * kTilePairs) == 0, "a panel is whole column blocks");

// Multiplications below which an update stays on one thread.
const double kThreadedWork = 1 << 18;
// Rows per task of the trailing pass: enough for the packed block's trip
// through the cache to pay, few enough to share the rows among the threads.
// A job's threads meet at its end, each idling from its last task to the
// job's: at 64 rows the last tasks, about 0.2 ms each, left some 2% of the
// threads' time idle there on 8 threads; at 32 rows under 1%, and the
// packed block, read from the second-level cache for every row pair either
// way, is fetched twice as often, a small cost beside the task. The next
// panel's columns, a single block wide, are cut as fine.
const int kRowBlock = 32;
const int kNextRowBlock = 32;
// Columns a task when a panel's row exchanges reach the columns left of it.
const int kExchangeColumns = 64;

struct SolveRange {
    int from, to;
};

// Waits, spinning, until the solve blocks of `range` are marked with
// `stamp` (the panel's end column): every block was taken by a thread that
// is running it, so the wait is short; a thread the system has set aside
// is given the processor. The marks are released by the solving thread, so
// its writes to U and the packed block are seen.
void awaitSolved(int* solved, SolveRange range, int stamp) {
    for (int sb = range.from; sb < range.to; ++sb) {
        if (std::atomic_ref<int>(solved[sb]).load(std::memory_order_acquire) == stamp) continue;
        const qWorkTraceSpan span(kLuTraceWait);
        for (int spins = 0; std::atomic_ref<int>(solved[sb]).load(std::memory_order_acquire) != stamp; ++spins)
            spinPause(spins);
    }
}

void awaitCount(const std::atomic<int>& done, int count) {
    if (done.load(std::memory_order_acquire) >= count) return;
    const qWorkTraceSpan span(kLuTraceWait);
    for (int spins = 0; done.load(std::memory_order_acquire) < count; ++spins) spinPause(spins);
}

void awaitMark(int& mark) {
    if (std::atomic_ref<int>(mark).load(std::memory_order_acquire) != 0) return;
    const qWorkTraceSpan span(kLuTraceWait);
    for (int spins = 0; std::atomic_ref<int>(mark).load(std::memory_order_acquire) == 0; ++spins) spinPause(spins);
}

struct RightBlocks {
    long double* const* lu;
    int n, j0, j1, ce;     // the panel [j0, j1), the columns [j1, ce) right of it
    PackedPanel pp;
    unsigned char* plain;  // per solve block: its U did not split
    const int* pivot;
    int owedFrom, owedTo;  // row exchanges the columns right of the panel still owe
    int colBlocks;
    bool oddColumn() const { return (ce - j1) % 2 != 0; }
    int solveBlocks() const { return (pp.pairs + kSolvePairs - 1) / kSolvePairs; }
    int solveTasks() const { return solveBlocks() + (oddColumn() ? 1 : 0); }
    void solve(int sb) const {
        if (sb == solveBlocks()) {
            // The odd last column, on the plain loops.
            exchangeRows(lu, pivot, owedFrom, owedTo, ce - 1, ce);
            solveURowsPlain(lu, j0, j1, ce - 1);
            return;
        }
        const int qe = std::min(pp.pairs, (sb + 1) * kSolvePairs);
        exchangeRows(lu, pivot, owedFrom, owedTo, pp.c0 + 2 * sb * kSolvePairs, pp.c0 + 2 * qe);
        PackedPanel own = pp;
        plain[sb] = !solveURows(lu, j0, j1, own, sb * kSolvePairs, qe);
    }
    // The solve blocks of column block cb.
    SolveRange columnSolves(int cb) const {
        const int sb0 = cb * (kTilePairs / kSolvePairs);
        return SolveRange{sb0, std::min(solveBlocks(), sb0 + kTilePairs / kSolvePairs)};
    }
    int rowBlocks(int rows) const { return n > j1 ? (n - j1 + rows - 1) / rows : 0; }
    // Tasks of the second pass over the column blocks [cb0, cb1), `rows`
    // rows a task, and the odd column when `odd`.
    int updateTasks(int cb0, int cb1, int rows, bool odd) const {
        return (cb1 - cb0) * rowBlocks(rows) + (odd ? 1 : 0);
    }
    void update(int cb0, int cb1, int rows, int task) const {
        if (task == (cb1 - cb0) * rowBlocks(rows)) {
            for (int i = j1; i < n; ++i) dotUpdate(lu, i, ce - 1, j0, j1);
            return;
        }
        const int cb = cb0 + task % (cb1 - cb0), rb = task / (cb1 - cb0);
        const int sb0 = cb * (kTilePairs / kSolvePairs);
        const int sb1 = std::min(solveBlocks(), sb0 + kTilePairs / kSolvePairs);
        const int r0 = j1 + rb * rows, r1 = std::min(n, r0 + rows);
        int i = r0;
        for (; i < r1; i += 2) {
            const int ie = std::min(r1, i + 2);
            // Each run of packed solve blocks in one call of the tile.
            for (int sb = sb0; sb < sb1;) {
                if (plain[sb]) {
                    ++sb;
                    continue;
                }
                int se = sb + 1;
                while (se < sb1 && !plain[se]) ++se;
                tileRows(lu, i, ie, j0, j1, pp, sb * kSolvePairs, std::min(pp.pairs, se * kSolvePairs));
                sb = se;
            }
        }
        for (int sb = sb0; sb < sb1; ++sb)
            if (plain[sb])
                trailingUpdate(lu, r1, j0, j1, r0, j1 + 2 * sb * kSolvePairs,
                               j1 + 2 * std::min(pp.pairs, (sb + 1) * kSolvePairs));
    }
};

RightBlocks rightBlocks(long double* const* lu, int n, int j0, int j1, int ce, double* pack, bool wide,
                        unsigned char* plain, const int* pivot, int owedFrom, int owedTo) {
    const int pairs = (ce - j1) / 2;
    return RightBlocks{lu,
                       n,
                       j0,
                       j1,
                       ce,
                       PackedPanel{pack, j0, j1 - j0, j1, pairs, wide},
                       plain,
                       pivot,
                       owedFrom,
                       owedTo,
                       (pairs + kTilePairs - 1) / kTilePairs};
}

// The stop check of a job: the calling thread's poll, or none (a panel
// factored on a worker, whose thread has no poll to ask).
bool pollStop() { return qWorkPollStop(); }
bool neverStop() { return false; }

// Rows (j0, j1) of U over the columns [j1, ce) right of the panel, then the
// same columns of the trailing matrix, the blocks spread over the worker
// threads; an odd last column on the plain loops. The columns owe no row
// exchange (a narrow panel inside a panel, whose exchanges reached them).
// False when the poll stopped the work.
bool updateRight(long double* const* lu, int n, int j0, int j1, int ce, double* pack, bool wide,
                 unsigned char* plain, int threads, bool poll, double threadedWork = kThreadedWork) {
    const RightBlocks blocks = rightBlocks(lu, n, j0, j1, ce, pack, wide, plain, nullptr, 0, 0);
    if (static_cast<double>(n - j0) * (ce - j1) * (j1 - j0) < threadedWork) threads = 1;
    auto stop = poll ? pollStop : neverStop;
    auto solve = [&blocks](int task, int) { blocks.solve(task); };
    auto update = [&blocks](int task, int) { blocks.update(0, blocks.colBlocks, kRowBlock, task); };
    if (!qRunTasks(blocks.solveTasks(), solve, stop, threads)) return false;
    return qRunTasks(blocks.updateTasks(0, blocks.colBlocks, kRowBlock, blocks.oddColumn()), update, stop,
                     threads);
}

const int kWidenRows = 32;  // rows a task when the matrix is copied into the work rows

// What the panels of one factorisation share.
struct LuState {
    long double* const* lu;
    int n;
    long double* vv;
    int* pivot;
    int* sign;
    long double smallest, largest;
    int placed;                 // pivots placed so far
    double* colPack;            // a column pair's packed U in factorPanel
    bool wide;                  // U packed as extended values (qlu::wideLoadsFaster)
    double* innerPack;          // the packed U of the updates inside a panel
    unsigned char* innerPlain;

    // The panel [j0, j1), a narrower panel at a time, so that the columns
    // being factored stay in the second-level cache; each narrow panel's
    // products reach the rest of the panel before its columns come up. Its
    // row exchanges reach only its own columns. poll: the stop may be asked
    // (the calling thread).
    // width: the narrow panels' (the first panel's are narrower, and their
    // products reach the rest of the panel on the threads from less work).
    LuStatus factor(int j0, int j1, int threads, bool poll, int width = kSubPanel,
                    double threadedWork = kThreadedWork) {
        const qWorkTraceSpan span(kLuTracePanel);
        for (int s0 = j0; s0 < j1; s0 += width) {
            const int s1 = std::min(j1, s0 + width);
            if (poll && qWorkPollStop()) return LuStatus::stopped;
            if (!factorPanel(lu, vv, pivot, n, s0, s1, sign, smallest, largest, colPack, wide, PanelColumns{j0, j1},
                             &placed))
                return LuStatus::zeroRowOrPivot;
            if (s1 < j1 &&
                !updateRight(lu, n, s0, s1, j1, innerPack, wide, innerPlain, threads, poll, threadedWork))
                return LuStatus::stopped;
        }
        return LuStatus::ok;
    }
};

// The LU panel by panel. The first panel is factored, then for each panel,
// in one job: its row exchanges reach the columns left and right of it and
// its rows of U are solved; the next panel's columns take its products;
// then one thread factors the next panel while the others update the rest
// of the trailing matrix, so that the panel's largely serial work no longer
// holds up every core. A task waits for the tasks it reads from alone, not
// for all the tasks before it: the job's threads meet once a panel rather
// than three times, and a thread wakes once a panel. Each element takes the
// same products in the same order as without the look-ahead, and the row
// exchanges move bits unchanged whichever columns they reach first, so the
// results do not depend on it nor on the number of threads.
LuStatus luCore(const double* const* a, long double* const* lu, int* pivot, int n, int* sign, int threads = 0) {
    *sign = 1;
    if (n <= 0) return LuStatus::ok;
    if (threads <= 0) threads = qWorkThreads();
    Block<long double> vv;
    Block<double> pack, colPack, innerPack;
    Block<unsigned char> plain, innerPlain;
    Block<int> solved;  // per solve block: the end column of the last panel whose solve it finished
    if (!vv.allocate(n) || !solved.allocate(n / (2 * kSolvePairs) + 2) || !colPack.allocate(packStride(kSubPanel)) ||
        (n > kFirstSubPanel && (!innerPack.allocate(static_cast<long>(kPanel / 2) * packStride(kSubPanel)) ||
                           !innerPlain.allocate(kPanel / (2 * kSolvePairs) + 1))) ||
        (n > kFirstPanel && (!pack.allocate(static_cast<long>(n / 2) * packStride(kPanel)) ||
                        !plain.allocate(n / (2 * kSolvePairs) + 1))))
        return LuStatus::noMemory;
    std::fill(solved.p, solved.p + n / (2 * kSolvePairs) + 2, -1);
    // The rows are widened a block a task: a zero row marks its scale -1,
    // which no other row has (1 / big is never negative).
    auto widenRows = [&](int task, int) {
        for (int i = task * kWidenRows, ie = std::min(n, i + kWidenRows); i < ie; ++i) {
            // The largest magnitude is the same in double as in extended.
            double big = 0.0;
            for (int c = 0; c < n; ++c) {
                widen(a[i][c], &lu[i][c]);
                const double t = std::fabs(a[i][c]);
                if (t > big) big = t;
            }
            vv[i] = big == 0.0 ? -1.0L : 1.0L / big;
        }
    };
    qRunTasks((n + kWidenRows - 1) / kWidenRows, widenRows,
              static_cast<double>(n) * n < kThreadedWork ? 1 : threads);
    for (int i = 0; i < n; ++i)
        if (vv[i] < 0.0L) return LuStatus::zeroRowOrPivot;
    LuState st{lu, n, vv.p, pivot, sign, std::numeric_limits<long double>::infinity(), 0.0L, 0, colPack.p,
               packWide(n), innerPack.p, innerPlain.p};
    // A zero pivot in the panel [j0, j1): the exchanges placed so far reach
    // the other columns, which then hold what they would have held had the
    // exchanges reached whole rows.
    auto singular = [&](int j0, int j1) {
        exchangeRows(lu, pivot, j0, st.placed, 0, j0);
        exchangeRows(lu, pivot, j0, st.placed, j1, n);
        return LuStatus::zeroRowOrPivot;
    };
    auto stop = [] { return qWorkPollStop(); };
    LuStatus status = st.factor(0, std::min(n, kFirstPanel), threads, true, kFirstSubPanel, kThreadedWork / 4);
    if (status == LuStatus::zeroRowOrPivot) return singular(0, std::min(n, kFirstPanel));
    if (status != LuStatus::ok) return status;
    int j0 = 0;
    for (int j1 = std::min(n, kFirstPanel); j1 < n; j0 = j1, j1 = std::min(n, j1 + kPanel)) {
        const int j2 = std::min(n, j1 + kPanel);
        const RightBlocks blocks = rightBlocks(lu, n, j0, j1, n, pack.p, st.wide, plain.p, pivot, j0, j1);
        const int work = static_cast<double>(n - j0) * (n - j1) * (j1 - j0) < kThreadedWork ? 1 : threads;
        // One job a panel, its tasks in this order: the solve's blocks of the
        // next panel's columns, those columns' update, the next panel itself
        // (unless it is the last), the other blocks of the solve, the rest
        // of the trailing matrix, then the panel's exchanges in the columns
        // left of it. A task waits only for the tasks it reads from, all of
        // them earlier in the order and so already taken by a running
        // thread: an update for the solve of its columns, the next panel for
        // the update of its columns. The next panel, the longest task and on
        // the last panels the one that ends the job, so starts as soon as
        // its columns are done; the exchanges, short and needed by no task
        // of the job, fill the threads' time at its end.
        const int solveTasks = blocks.solveTasks();
        const int leftTasks = (j0 + kExchangeColumns - 1) / kExchangeColumns;
        const bool ahead = j2 < n;
        const int nextBlocks = ahead ? (j2 - j1) / (2 * kTilePairs) : 0;
        const int nextSolves = nextBlocks > 0 ? blocks.columnSolves(nextBlocks - 1).to : 0;
        const int nextTasks = blocks.updateTasks(0, nextBlocks, kNextRowBlock, false);
        const int panelTask = nextSolves + nextTasks;
        const int solveFrom = panelTask + (ahead ? 1 : 0);  // the other solve blocks, from nextSolves on
        const int restFrom = solveFrom + solveTasks - nextSolves;
        const int restBlocks = blocks.colBlocks - nextBlocks;
        const int restTasks = blocks.updateTasks(nextBlocks, blocks.colBlocks, kRowBlock, blocks.oddColumn());
        const int leftFrom = restFrom + restTasks;
        std::atomic<int> nextDone{0};
        LuStatus panel = LuStatus::ok;
        auto solve = [&](int sb) {
            blocks.solve(sb);
            std::atomic_ref<int>(solved[sb]).store(j1, std::memory_order_release);
        };
        auto step = [&](int task, int slot) {
            if (task < nextSolves) {
                solve(task);
            } else if (task < panelTask) {
                const int t = task - nextSolves;
                awaitSolved(solved.p, blocks.columnSolves(t % nextBlocks), j1);
                blocks.update(0, nextBlocks, kNextRowBlock, t);
                nextDone.fetch_add(1, std::memory_order_release);
            } else if (task < solveFrom) {
                // Whichever thread takes it asks the stop only if it is the
                // calling thread.
                awaitCount(nextDone, nextTasks);
                panel = st.factor(j1, j2, 1, slot == 0);
            } else if (task < restFrom) {
                solve(nextSolves + task - solveFrom);
            } else if (task < leftFrom) {
                const int t = task - restFrom;
                const SolveRange range = t == restBlocks * blocks.rowBlocks(kRowBlock)
                                             ? SolveRange{blocks.solveBlocks(), blocks.solveBlocks() + 1}
                                             : blocks.columnSolves(nextBlocks + t % restBlocks);
                awaitSolved(solved.p, range, j1);
                blocks.update(nextBlocks, blocks.colBlocks, kRowBlock, t);
            } else {
                const int c0 = (task - leftFrom) * kExchangeColumns;
                exchangeRows(lu, pivot, j0, j1, c0, std::min(j0, c0 + kExchangeColumns));
            }
        };
        if (!qRunTasks(leftFrom + leftTasks, step, stop, work)) return LuStatus::stopped;
        status = ahead ? panel : st.factor(j1, j2, threads, true);
        if (status == LuStatus::zeroRowOrPivot) return singular(j1, j2);
        if (status != LuStatus::ok) return status;
    }
    // The last panel's exchanges reach the columns left of it.
    auto left = [&](int task, int) {
        const int c0 = task * kExchangeColumns;
        exchangeRows(lu, pivot, j0, n, c0, std::min(j0, c0 + kExchangeColumns));
    };
    qRunTasks((j0 + kExchangeColumns - 1) / kExchangeColumns, left,
              static_cast<double>(n) * (n - j0) < kThreadedWork ? 1 : threads);
    if (st.smallest / st.largest < kPivotRatio) return LuStatus::pivotRatio;
    return LuStatus::ok;
}

// Forward and backward passes for several right-hand sides at once: each
// column's arithmetic is that of luBackSubstitute; the columns only share the
// trip through the rows of LU.
//
// zeroTerms: the caller vouches that LU is finite and that no right-hand side
// holds a negative zero (the unit columns of the inverse). The terms that the
// forward pass skips before a column's first nonzero are then products of a
// finite value and +0, and the partial sum is never -0, so subtracting them
// changes no bit; the columns can run side by side from a common start.
void backSubstituteColumns(const long double* const* lu, const int* pivot, double* const* cols, int ncols,
                           int n, int* first, bool zeroTerms = false) {
    for (int c = 0; c < ncols; ++c) first[c] = -1;
    for (int i = 0; i < n; ++i) {
        const long double* row = lu[i];
        const int ip = pivot[i];
        int c = 0;
        if (zeroTerms) {
            for (; c + 4 <= ncols; c += 4) {
                double *b0 = cols[c], *b1 = cols[c + 1], *b2 = cols[c + 2], *b3 = cols[c + 3];
                long double s0 = b0[ip], s1 = b1[ip], s2 = b2[ip], s3 = b3[ip];
                b0[ip] = b0[i];
                b1[ip] = b1[i];
                b2[ip] = b2[i];
                b3[ip] = b3[i];
                int k = i;
                for (int q = 0; q < 4; ++q)
                    if (first[c + q] >= 0 && first[c + q] < k) k = first[c + q];
                for (; k < i; ++k) {
                    const long double l = row[k];
                    s0 -= l * b0[k];
                    s1 -= l * b1[k];
                    s2 -= l * b2[k];
                    s3 -= l * b3[k];
                }
                const long double sv[4] = {s0, s1, s2, s3};
                for (int q = 0; q < 4; ++q) {
                    if (first[c + q] < 0 && sv[q] != 0.0L) first[c + q] = i;
                    cols[c + q][i] = static_cast<double>(sv[q]);
                }
            }
        }
        for (; c < ncols; ++c) {
            double* b = cols[c];
            long double s = b[ip];
            b[ip] = b[i];
            if (first[c] >= 0) {
                for (int k = first[c]; k < i; ++k) s -= row[k] * b[k];
            } else if (s != 0.0L) {
                first[c] = i;
            }
            b[i] = static_cast<double>(s);
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        const long double* row = lu[i];
        int c = 0;
        for (; c + 4 <= ncols; c += 4) {
            double *b0 = cols[c], *b1 = cols[c + 1], *b2 = cols[c + 2], *b3 = cols[c + 3];
            long double s0 = b0[i], s1 = b1[i], s2 = b2[i], s3 = b3[i];
            for (int k = i + 1; k < n; ++k) {
                const long double l = row[k];
                s0 -= l * b0[k];
                s1 -= l * b1[k];
                s2 -= l * b2[k];
                s3 -= l * b3[k];
            }
            b0[i] = static_cast<double>(s0 / row[i]);
            b1[i] = static_cast<double>(s1 / row[i]);
            b2[i] = static_cast<double>(s2 / row[i]);
            b3[i] = static_cast<double>(s3 / row[i]);
        }
        for (; c < ncols; ++c) {
            double* b = cols[c];
            long double s = b[i];
            for (int k = i + 1; k < n; ++k) s -= row[k] * b[k];
            b[i] = static_cast<double>(s / row[i]);
        }
    }
}

// Complex extended arithmetic on separate parts.
struct CE {
    long double re, im;
};

LuStatus luCoreComplex(const double* const* aRe, const double* const* aIm, long double* const* lr,
                       long double* const* li, int* pivot, int n, int* sign) {
    *sign = 1;
    if (n <= 0) return LuStatus::ok;
    Block<long double> vv;
    if (!vv.allocate(n)) return LuStatus::noMemory;
    for (int i = 0; i < n; ++i) {
        long double big = 0.0L;
        for (int c = 0; c < n; ++c) {
            lr[i][c] = aRe[i][c];
            li[i][c] = aIm[i][c];
            const long double t = scaledHypot(lr[i][c], li[i][c]);
            if (t > big) big = t;
        }
        if (big == 0.0L) return LuStatus::zeroRowOrPivot;
        vv[i] = 1.0L / big;
    }
    long double smallest = std::numeric_limits<long double>::infinity(), largest = 0.0L;
    for (int j = 0; j < n; ++j) {
        if (qWorkPollStop()) return LuStatus::stopped;
        long double big = 0.0L;
        int imax = j;
        for (int i = j; i < n; ++i) {
            const long double dum = vv[i] * scaledHypot(lr[i][j], li[i][j]);
            if (dum >= big) {
                big = dum;
                imax = i;
            }
        }
        if (imax != j) {
            swapRows(lr[imax], lr[j], n);
            swapRows(li[imax], li[j], n);
            *sign = -*sign;
            vv[imax] = vv[j];
        }
        pivot[j] = imax;
        const long double p = scaledHypot(lr[j][j], li[j][j]);
        if (p < smallest) smallest = p;
        if (p > largest) largest = p;
        if (lr[j][j] == 0.0L && li[j][j] == 0.0L) return LuStatus::zeroRowOrPivot;
        if (j < n - 1) {
            const long double pr = lr[j][j], pi = li[j][j];
            const long double d = pr * pr + pi * pi;
            const long double rr = pr / d, ri = -pi / d;
            for (int i = j + 1; i < n; ++i) {
                const long double xr = lr[i][j], xi = li[i][j];
                lr[i][j] = xr * rr - xi * ri;
                li[i][j] = xr * ri + xi * rr;
            }
        }
        for (int i = j + 1; i < n; ++i) {
            long double* rowR = lr[i];
            long double* rowI = li[i];
            const long double l_r = rowR[j], l_i = rowI[j];
            const long double* uR = lr[j];
            const long double* uI = li[j];
            for (int c = j + 1; c < n; ++c) {
                rowR[c] -= l_r * uR[c] - l_i * uI[c];
                rowI[c] -= l_r * uI[c] + l_i * uR[c];
            }
        }
    }
    if (smallest / largest < kPivotRatio) return LuStatus::pivotRatio;
    return LuStatus::ok;
}

void backSubstituteComplexExt(const long double* const* lr, const long double* const* li, const int* pivot,
                              double* bRe, double* bIm, int n) {
    int first = -1;
    for (int i = 0; i < n; ++i) {
        const int ip = pivot[i];
        long double sr = bRe[ip], si = bIm[ip];
        bRe[ip] = bRe[i];
        bIm[ip] = bIm[i];
        if (first >= 0) {
            for (int k = first; k < i; ++k) {
                sr -= lr[i][k] * bRe[k] - li[i][k] * bIm[k];
                si -= lr[i][k] * bIm[k] + li[i][k] * bRe[k];
            }
        } else if (sr != 0.0L || si != 0.0L) {
            first = i;
        }
        bRe[i] = static_cast<double>(sr);
        bIm[i] = static_cast<double>(si);
    }
    for (int i = n - 1; i >= 0; --i) {
        long double sr = bRe[i], si = bIm[i];
        for (int k = i + 1; k < n; ++k) {
            sr -= lr[i][k] * bRe[k] - li[i][k] * bIm[k];
            si -= lr[i][k] * bIm[k] + li[i][k] * bRe[k];
        }
        const long double pr = lr[i][i], pi = li[i][i];
        const long double d = pr * pr + pi * pi;
        bRe[i] = static_cast<double>((sr * pr + si * pi) / d);
        bIm[i] = static_cast<double>((si * pr - sr * pi) / d);
    }
}

template <class T>
T hypotScaled(T a, T b) {
    const T p = std::fabs(a), q = std::fabs(b);
    if (p == 0) return q;
    if (q == 0) return p;
    if (p <= q) {
        const T r = p / q;
        return q * std::sqrt(r * r + T(1));
    }
    const T r = q / p;
    return p * std::sqrt(T(1) + r * r);
}

inline double signOf(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// A stop that the poll answered ends the routine as a user break, its
// mark taken here (qworkpoll.h).
void stoppedBy(int* err) {
    qWorkPollTakeStop();
    *err = RTE_USER_BREAK;
}

} // namespace

double scaledHypot(double a, double b) { return hypotScaled(a, b); }
long double scaledHypot(long double a, long double b) { return hypotScaled(a, b); }

void luDecompose(const double* const* a, long double* const* lu, int* pivot, int n, int* sign, int* err) {
    switch (luCore(a, lu, pivot, n, sign)) {
    case LuStatus::ok: break;
    case LuStatus::noMemory: *err = RTE_OUT_OF_MEMORY; break;
    case LuStatus::stopped: stoppedBy(err); break;
    default: *err = RTE_SINGULAR_MATRIX; break;
    }
}

namespace {

// The forward pass row by row (systems below kThreadedForward rows, and any
// whose blocks cannot be had).
void forwardRows(const long double* const* lu, const int* pivot, double* b, int n) {
    // The forward pass: each row's sum is one chain of rounded subtractions,
    // each waiting for the one before, so one row at a time leaves the x87
    // unit idle most of the time. Four rows run side by side over the terms
    // they share, those of the rows above the four, then each takes, in
    // ascending order still, the terms of the rows of the four above it. The
    // four exchanges come first, in their order: they touch only entries from
    // row i down, which the shared terms never read.
    int first = -1;  // the first row whose sum is not zero: the terms before it are skipped
    int i = 0;
    for (; i < n && first < 0; ++i) {
        const int ip = pivot[i];
        const long double s = b[ip];
        b[ip] = b[i];
        if (s != 0.0L) first = i;
        b[i] = static_cast<double>(s);
    }
    for (; i + 4 <= n; i += 4) {
        long double s[4];
        for (int q = 0; q < 4; ++q) {
            const int ip = pivot[i + q];
            s[q] = b[ip];
            b[ip] = b[i + q];
        }
        const long double *r0 = lu[i], *r1 = lu[i + 1], *r2 = lu[i + 2], *r3 = lu[i + 3];
        long double s0 = s[0], s1 = s[1], s2 = s[2], s3 = s[3];
        for (int k = first; k < i; ++k) {
            const double x = b[k];
            s0 -= r0[k] * x;
            s1 -= r1[k] * x;
            s2 -= r2[k] * x;
            s3 -= r3[k] * x;
        }
        b[i] = static_cast<double>(s0);
        s1 -= r1[i] * b[i];
        b[i + 1] = static_cast<double>(s1);
        s2 -= r2[i] * b[i];
        s2 -= r2[i + 1] * b[i + 1];
        b[i + 2] = static_cast<double>(s2);
        s3 -= r3[i] * b[i];
        s3 -= r3[i + 1] * b[i + 1];
        s3 -= r3[i + 2] * b[i + 2];
        b[i + 3] = static_cast<double>(s3);
    }
    for (; i < n; ++i) {
        const int ip = pivot[i];
        long double s = b[ip];
        b[ip] = b[i];
        const long double* row = lu[i];
        for (int k = first; k < i; ++k) s -= row[k] * b[k];
        b[i] = static_cast<double>(s);
    }
}

// The forward pass of a large system in blocks of rows spread over the
// threads: a block takes the terms of each block of rows above it as soon
// as that block is solved, then its own, so that the blocks run as a
// wavefront, each row's terms still in ascending order.
const int kForwardRows = 32;
const int kThreadedForward = 512;  // rows from which the forward pass is spread

// Rows [i0, i1) take the terms of k in [k0, k1) into their partial sums,
// four rows side by side over the same b[k].
void forwardTerms(const long double* const* lu, const double* b, long double* part, int i0, int i1, int k0,
                  int k1) {
    int i = i0;
    for (; i + 4 <= i1; i += 4) {
        const long double *r0 = lu[i], *r1 = lu[i + 1], *r2 = lu[i + 2], *r3 = lu[i + 3];
        long double s0 = part[i], s1 = part[i + 1], s2 = part[i + 2], s3 = part[i + 3];
        for (int k = k0; k < k1; ++k) {
            const double x = b[k];
            s0 -= r0[k] * x;
            s1 -= r1[k] * x;
            s2 -= r2[k] * x;
            s3 -= r3[k] * x;
        }
        part[i] = s0;
        part[i + 1] = s1;
        part[i + 2] = s2;
        part[i + 3] = s3;
    }
    for (; i < i1; ++i) {
        const long double* row = lu[i];
        long double s = part[i];
        for (int k = k0; k < k1; ++k) s -= row[k] * b[k];
        part[i] = s;
    }
}

// The forward pass of the rows after `first` (the first row whose sum is
// not zero: the rows up to it are solved as they stand, and every row's
// terms start at it) over b already exchanged, in part and solved: n
// partial sums and a mark per block.
void forwardBlocks(const long double* const* lu, double* b, int n, int first, long double* part, int* solved) {
    const int blocks = (n + kForwardRows - 1) / kForwardRows;
    for (int i = 0; i < n; ++i) part[i] = b[i];
    std::fill(solved, solved + blocks, 0);
    const int firstBlock = first / kForwardRows;
    // Each block waits only for blocks above it, taken earlier by running
    // threads.
    auto task = [&](int t, int) {
        const int block = firstBlock + t;
        const int r0 = std::max(block * kForwardRows, first + 1), r1 = std::min(n, (block + 1) * kForwardRows);
        for (int above = firstBlock; above < block; ++above) {
            awaitMark(solved[above]);
            forwardTerms(lu, b, part, r0, r1, std::max(above * kForwardRows, first), (above + 1) * kForwardRows);
        }
        for (int i = r0; i < r1; ++i) {
            const long double* row = lu[i];
            long double s = part[i];
            for (int k = std::max(block * kForwardRows, first); k < i; ++k) s -= row[k] * b[k];
            b[i] = static_cast<double>(s);
        }
        std::atomic_ref<int>(solved[block]).store(1, std::memory_order_release);
    };
    qRunTasks(blocks - firstBlock, task);
}

// The backward pass: a row's first term is the row below it, so its rows go
// one at a time, each sum one chain of rounded subtractions in ascending k.
// The loads of a row are off that chain, but each row of 80-bit values is a
// new stretch of memory, 16 KiB from the last, that the hardware prefetcher
// takes up late: the row above (the next one) is fetched into the cache
// while this one runs, a cache line (four values) every four terms, so that
// its loads wait for nothing. The arithmetic is the same.
void backwardRows(const long double* const* lu, double* b, int n) {
    for (int r = n - 1; r >= 0; --r) {
        const long double* row = lu[r];
        const char* next = nullptr;
        const char* nextEnd = nullptr;
        if (r > 0) {
            next = reinterpret_cast<const char*>(lu[r - 1] + r);
            nextEnd = reinterpret_cast<const char*>(lu[r - 1] + n);
        }
        long double s = b[r];
        int k = r + 1;
        for (; k + 4 <= n; k += 4) {
            if (next < nextEnd) {
                __builtin_prefetch(next);
                next += 64;
            }
            s -= row[k] * b[k];
            s -= row[k + 1] * b[k + 1];
            s -= row[k + 2] * b[k + 2];
            s -= row[k + 3] * b[k + 3];
        }
        for (; k < n; ++k) s -= row[k] * b[k];
        for (; next < nextEnd; next += 64) __builtin_prefetch(next);
        b[r] = static_cast<double>(s / row[r]);
    }
}

} // namespace

void luBackSubstitute(const long double* const* lu, const int* pivot, double* b, int n) {
    Block<long double> part;
    Block<int> solved;
    if (n >= kThreadedForward && part.allocate(n) && solved.allocate((n + kForwardRows - 1) / kForwardRows)) {
        // The exchanges touch only entries from row i down, which no term
        // of the rows above reads: they may all come first, each value
        // passing through the extended register as it does row by row.
        int first = -1;
        for (int i = 0; i < n; ++i) {
            const int ip = pivot[i];
            const long double s = b[ip];
            b[ip] = b[i];
            if (first < 0 && s != 0.0L) first = i;
            b[i] = static_cast<double>(s);
        }
        if (first >= 0) forwardBlocks(lu, b, n, first, part.p, solved.p);
    } else {
        forwardRows(lu, pivot, b, n);
    }
    backwardRows(lu, b, n);
}

void luDecomposeComplex(const double* const* aRe, const double* const* aIm, long double* const* luRe,
                        long double* const* luIm, int* pivot, int n, int* sign, int* err) {
    switch (luCoreComplex(aRe, aIm, luRe, luIm, pivot, n, sign)) {
    case LuStatus::ok: break;
    case LuStatus::noMemory: *err = RTE_OUT_OF_MEMORY; break;
    case LuStatus::stopped: stoppedBy(err); break;
    default: *err = RTE_SINGULAR_MATRIX; break;
    }
}

void luBackSubstituteComplex(const long double* const* luRe, const long double* const* luIm, const int* pivot,
                             double* bRe, double* bIm, int n) {
    backSubstituteComplexExt(luRe, luIm, pivot, bRe, bIm, n);
}

void solveLinear(const qData*, const double* const* a, double* b, int n, int* err) {
    Block<int> pivot;
    Rows<long double> lu;
    if (!pivot.allocate(n) || !lu.allocate(n, n)) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    int sign;
    luDecompose(a, lu.rows, pivot.p, n, &sign, err);
    const qWorkTraceSpan span(kLuTraceSubstitute);
    if (*err <= RTE_LAST_WARNING) luBackSubstitute(lu.rows, pivot.p, b, n);
}

void solveLinearComplex(const qData*, const double* const* aRe, const double* const* aIm, double* bRe,
                        double* bIm, int n, int* err) {
    Block<int> pivot;
    Rows<long double> lr, li;
    if (!pivot.allocate(n) || !lr.allocate(n, n) || !li.allocate(n, n)) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    int sign;
    luDecomposeComplex(aRe, aIm, lr.rows, li.rows, pivot.p, n, &sign, err);
    if (*err <= RTE_LAST_WARNING) luBackSubstituteComplex(lr.rows, li.rows, pivot.p, bRe, bIm, n);
}

void solveLinearRealComplex(const qData*, const double* const* a, double* bRe, double* bIm, int n, int* err) {
    Block<int> pivot;
    Rows<long double> lu;
    if (!pivot.allocate(n) || !lu.allocate(n, n)) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    int sign;
    luDecompose(a, lu.rows, pivot.p, n, &sign, err);
    if (*err <= RTE_LAST_WARNING) {
        luBackSubstitute(lu.rows, pivot.p, bRe, n);
        luBackSubstitute(lu.rows, pivot.p, bIm, n);
    }
}

namespace {

// Groups of unit columns of the inverse, solved on the worker threads: each
// group's arithmetic is that of one thread's, each thread solving in its own
// scratch columns, and the groups write disjoint columns of the result.
struct InverseColumns {
    static constexpr int kCols = 16;  // unit columns solved together
    const long double* const* lu;
    const int* pivot;
    const int* order;
    double* const* result;
    double* const* cols;  // kCols rows of n per thread
    int* first;           // kCols per thread
    int n;
    bool finite;
    void operator()(int task, int slot) const {
        const int q0 = task * kCols;
        const int nc = std::min(kCols, n - q0);
        double* const* own = cols + static_cast<long>(slot) * kCols;
        for (int c = 0; c < nc; ++c) {
            std::fill(own[c], own[c] + n, 0.0);
            own[c][order[q0 + c]] = 1.0;
        }
        backSubstituteColumns(lu, pivot, own, nc, n, first + slot * kCols, finite);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < nc; ++c) result[i][order[q0 + c]] = own[c][i];
    }
};

} // namespace

void invertMatrix(const qData*, const double* const* a, double* const* result, int n, int* err) {
    const int kCols = InverseColumns::kCols;
    const int groups = (n + kCols - 1) / kCols;
    int threads = std::max(1, std::min(qWorkThreads(), groups));
    if (static_cast<double>(n) * n * n < kThreadedWork) threads = 1;
    Block<int> pivot, first, order;
    Rows<double> cols;
    Rows<long double> lu;
    if (!pivot.allocate(n) || !first.allocate(static_cast<long>(threads) * kCols) || !order.allocate(n) ||
        !cols.allocate(static_cast<long>(threads) * kCols, n) || !lu.allocate(n, n)) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    int sign;
    luDecompose(a, lu.rows, pivot.p, n, &sign, err);
    if (*err > RTE_LAST_WARNING) return;
    bool finite = true;
    for (int i = 0; i < n && finite; ++i)
        for (int j = 0; j < n; ++j)
            if (!std::isfinite(lu.rows[i][j])) {
                finite = false;
                break;
            }
    // The row interchanges bring the 1 of unit column order[q] to row q, where
    // its forward pass starts; columns are taken in that order, so that the
    // columns solved together start their sums at neighbouring rows.
    for (int i = 0; i < n; ++i) order[i] = i;
    for (int i = 0; i < n; ++i) std::swap(order[i], order[pivot[i]]);
    // A stop ends the run: the columns written so far are not taken back.
    InverseColumns work{lu.rows, pivot.p, order.p, result, cols.rows, first.p, n, finite};
    auto stop = [] { return qWorkPollStop(); };
    if (!qRunTasks(groups, work, stop, threads)) stoppedBy(err);
}

void invertMatrixComplex(const qData*, const double* const* aRe, const double* const* aIm,
                         double* const* resultRe, double* const* resultIm, int n, int* err) {
    Block<int> pivot;
    Block<double> colRe, colIm;
    Rows<long double> lr, li;
    if (!pivot.allocate(n) || !colRe.allocate(n) || !colIm.allocate(n) || !lr.allocate(n, n) ||
        !li.allocate(n, n)) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    int sign;
    luDecomposeComplex(aRe, aIm, lr.rows, li.rows, pivot.p, n, &sign, err);
    if (*err > RTE_LAST_WARNING) return;
    for (int j = 0; j < n; ++j) {
        // A column costs n^2: the poll is asked between two (qworkpoll.h).
        if (qWorkPollStop()) {
            stoppedBy(err);
            return;
        }
        std::fill(colRe.p, colRe.p + n, 0.0);
        std::fill(colIm.p, colIm.p + n, 0.0);
        colRe[j] = 1.0;
        luBackSubstituteComplex(lr.rows, li.rows, pivot.p, colRe.p, colIm.p, n);
        for (int i = 0; i < n; ++i) {
            resultRe[i][j] = colRe[i];
            resultIm[i][j] = colIm[i];
        }
    }
}

void determinant(const qData*, const double* const* a, double* result, int n, int* err) {
    if (n <= 0) return;
    if (n == 1) {
        *result = a[0][0];
        return;
    }
    if (n == 2) {
        *result = static_cast<double>(static_cast<long double>(a[0][0]) * a[1][1] -
                                      static_cast<long double>(a[0][1]) * a[1][0]);
        return;
    }
    if (n == 3) {
        const long double r =
            static_cast<long double>(a[0][0]) *
                (static_cast<long double>(a[1][1]) * a[2][2] - static_cast<long double>(a[1][2]) * a[2][1]) -
            static_cast<long double>(a[0][1]) *
                (static_cast<long double>(a[1][0]) * a[2][2] - static_cast<long double>(a[1][2]) * a[2][0]) +
            static_cast<long double>(a[0][2]) *
                (static_cast<long double>(a[1][0]) * a[2][1] - static_cast<long double>(a[1][1]) * a[2][0]);
        *result = static_cast<double>(r);
        return;
    }
    Block<int> pivot;
    Rows<long double> lu;
    if (!pivot.allocate(n) || !lu.allocate(n, n)) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    int sign = 1;
    switch (luCore(a, lu.rows, pivot.p, n, &sign)) {
    case LuStatus::ok: {
        long double d = sign;
        for (int i = 0; i < n; ++i) d *= lu.rows[i][i];
        *result = static_cast<double>(d);
        return;
    }
    case LuStatus::zeroRowOrPivot:
        // Exactly singular: the determinant is zero, which is no error.
        *err = RTE_NONE;
        *result = 0.0;
        return;
    case LuStatus::pivotRatio:
        // Singular only by the ratio of its pivots: the product of the
        // pivots is no answer to trust and zero would hide that, so it is
        // reported, as the complex determinant does.
        *err = RTE_SINGULAR_MATRIX;
        *result = 0.0;
        return;
    case LuStatus::noMemory:
        *err = RTE_OUT_OF_MEMORY;
        return;
    case LuStatus::stopped:
        stoppedBy(err);
        return;
    }
}

void determinantComplex(const qData*, const double* const* aRe, const double* const* aIm, double* resultRe,
                        double* resultIm, int n, int* err) {
    if (n <= 0) {
        *err = RTE_SINGULAR_MATRIX;
        return;
    }
    if (n == 1) {
        *resultRe = aRe[0][0];
        *resultIm = aIm[0][0];
        return;
    }
    Block<int> pivot;
    Rows<long double> lr, li;
    if (!pivot.allocate(n) || !lr.allocate(n, n) || !li.allocate(n, n)) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    int sign = 1;
    luDecomposeComplex(aRe, aIm, lr.rows, li.rows, pivot.p, n, &sign, err);
    if (*err == RTE_OUT_OF_MEMORY) return; // nothing is written when memory runs out
    if (*err > RTE_LAST_WARNING) {
        *resultRe = 0.0;
        *resultIm = 0.0;
        return;
    }
    long double dr = sign, di = 0.0L;
    for (int i = 0; i < n; ++i) {
        const long double xr = lr.rows[i][i], xi = li.rows[i][i];
        const long double t = dr * xr - di * xi;
        di = dr * xi + di * xr;
        dr = t;
    }
    *resultRe = static_cast<double>(dr);
    *resultIm = static_cast<double>(di);
}

void svdDecompose(const qData*, double* const* a, double* const* v, double* w, int m, int n, int* err) {
    if (m <= 0 || n <= 0) return;
    Block<double> rv1b;
    if (!rv1b.allocate(n)) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    double* rv1 = rv1b.p;
    double g = 0.0, scale = 0.0, anorm = 0.0, s, f, h, c, x, y, z;
    int l = 0;
    // A step of the four passes below costs up to m * n (a pass down a
    // column of a tall matrix misses the cache at every row): the poll is
    // asked between two of them (qworkpoll.h), a clock reading each.
    auto stopped = [err] {
        if (!qWorkPollStop()) return false;
        stoppedBy(err);
        return true;
    };
    // Householder reduction to bidiagonal form.
    for (int i = 0; i < n; ++i) {
        if (stopped()) return;
        l = i + 1;
        rv1[i] = scale * g;
        g = s = scale = 0.0;
        if (i < m) {
            for (int k = i; k < m; ++k) scale += std::fabs(a[k][i]);
            if (scale != 0.0) {
                for (int k = i; k < m; ++k) {
                    a[k][i] /= scale;
                    s += a[k][i] * a[k][i];
                }
                f = a[i][i];
                g = -signOf(std::sqrt(s), f);
                h = f * g - s;
                a[i][i] = f - g;
                for (int j = l; j < n; ++j) {
                    if (stopped()) return;
                    s = 0.0;
                    for (int k = i; k < m; ++k) s += a[k][i] * a[k][j];
                    f = s / h;
                    for (int k = i; k < m; ++k) a[k][j] += f * a[k][i];
                }
                for (int k = i; k < m; ++k) a[k][i] *= scale;
            }
        }
        w[i] = scale * g;
        g = s = scale = 0.0;
        if (i < m && i != n - 1) {
            for (int k = l; k < n; ++k) scale += std::fabs(a[i][k]);
            if (scale != 0.0) {
                for (int k = l; k < n; ++k) {
                    a[i][k] /= scale;
                    s += a[i][k] * a[i][k];
                }
                f = a[i][l];
                g = -signOf(std::sqrt(s), f);
                h = f * g - s;
                a[i][l] = f - g;
                for (int k = l; k < n; ++k) rv1[k] = a[i][k] / h;
                for (int j = l; j < m; ++j) {
                    if ((j & 1023) == 0 && stopped()) return;
                    s = 0.0;
                    for (int k = l; k < n; ++k) s += a[j][k] * a[i][k];
                    for (int k = l; k < n; ++k) a[j][k] += s * rv1[k];
                }
                for (int k = l; k < n; ++k) a[i][k] *= scale;
            }
        }
        anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(rv1[i]));
    }
    // Right-hand transformations.
    for (int i = n - 1; i >= 0; --i) {
        if (stopped()) return;
        if (i < n - 1) {
            if (g != 0.0) {
                for (int j = l; j < n; ++j) v[j][i] = (a[i][j] / a[i][l]) / g;
                for (int j = l; j < n; ++j) {
                    s = 0.0;
                    for (int k = l; k < n; ++k) s += a[i][k] * v[k][j];
                    for (int k = l; k < n; ++k) v[k][j] += s * v[k][i];
                }
            }
            for (int j = l; j < n; ++j) v[i][j] = v[j][i] = 0.0;
        }
        v[i][i] = 1.0;
        g = rv1[i];
        l = i;
    }
    // Left-hand transformations, over min(m, n) columns.
    for (int i = std::min(m, n) - 1; i >= 0; --i) {
        if (stopped()) return;
        l = i + 1;
        g = w[i];
        for (int j = l; j < n; ++j) a[i][j] = 0.0;
        if (g != 0.0) {
            g = 1.0 / g;
            for (int j = l; j < n; ++j) {
                if (stopped()) return;
                s = 0.0;
                for (int k = l; k < m; ++k) s += a[k][i] * a[k][j];
                f = (s / a[i][i]) * g;
                for (int k = i; k < m; ++k) a[k][j] += f * a[k][i];
            }
            for (int j = i; j < m; ++j) a[j][i] *= g;
        } else {
            for (int j = i; j < m; ++j) a[j][i] = 0.0;
        }
        ++a[i][i];
    }
    // Diagonalisation of the bidiagonal form by implicit-shift QR.
    for (int k = n - 1; k >= 0; --k) {
        for (int its = 1;; ++its) {
            if (stopped()) return;
            bool flag = true;
            int nm = 0;
            for (l = k; l >= 0; --l) {
                nm = l - 1;
                if (std::fabs(rv1[l]) + anorm == anorm) {
                    flag = false;
                    break;
                }
                if (std::fabs(w[nm]) + anorm == anorm) break;
            }
            if (flag) {
                // Cancellation of rv1[l].
                c = 0.0;
                s = 1.0;
                for (int i = l; i <= k; ++i) {
                    f = s * rv1[i];
                    rv1[i] = c * rv1[i];
                    if (std::fabs(f) + anorm == anorm) break;
                    g = w[i];
                    h = scaledHypot(f, g);
                    w[i] = h;
                    h = 1.0 / h;
                    c = g * h;
                    s = -f * h;
                    for (int j = 0; j < m; ++j) {
                        y = a[j][nm];
                        z = a[j][i];
                        a[j][nm] = y * c + z * s;
                        a[j][i] = z * c - y * s;
                    }
                }
            }
            z = w[k];
            if (l == k) {
                if (z < 0.0) {
                    w[k] = -z;
                    for (int j = 0; j < n; ++j) v[j][k] = -v[j][k];
                }
                break;
            }
            if (its > 100) {
                *err = RTE_NOT_CONVERGING;
                return;
            }
            x = w[l];
            nm = k - 1;
            y = w[nm];
            g = rv1[nm];
            h = rv1[k];
            f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = scaledHypot(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + signOf(g, f))) - h)) / x;
            c = s = 1.0;
            for (int j = l; j <= nm; ++j) {
                if (stopped()) return;
                const int i = j + 1;
                g = rv1[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = scaledHypot(f, h);
                rv1[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                for (int jj = 0; jj < n; ++jj) {
                    x = v[jj][j];
                    z = v[jj][i];
                    v[jj][j] = x * c + z * s;
                    v[jj][i] = z * c - x * s;
                }
                z = scaledHypot(f, h);
                w[j] = z;
                if (z != 0.0) {
                    z = 1.0 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (int jj = 0; jj < m; ++jj) {
                    y = a[jj][j];
                    z = a[jj][i];
                    a[jj][j] = y * c + z * s;
                    a[jj][i] = z * c - y * s;
                }
            }
            rv1[l] = 0.0;
            rv1[k] = f;
            w[k] = x;
        }
    }
}

void svdBackSubstitute(const double* const* u, const double* const* v, const double* w, const double* b,
                       double* x, int m, int n, int* err) {
    Block<double> t;
    if (!t.allocate(n)) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    for (int j = 0; j < n; ++j) {
        double s = 0.0;
        if (!qnum::isNegligible(w[j])) {
            for (int i = 0; i < m; ++i) s += u[i][j] * b[i];
            s /= w[j];
        }
        t[j] = s;
    }
    for (int j = 0; j < n; ++j) {
        double s = 0.0;
        for (int k = 0; k < n; ++k) s += v[j][k] * t[k];
        x[j] = s;
    }
}

void solveLeastSquaresSvd(const qData* owner, double* const* a, const double* b, double* x, int m, int n,
                          int* err) {
    if (m <= 0 || n <= 0) return;
    Block<double> w;
    Rows<double> v;
    if (!w.allocate(n) || !v.allocate(n, n)) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    svdDecompose(owner, a, v.rows, w.p, m, n, err);
    if (*err > RTE_LAST_WARNING) return;
    double wmax = w[0], wmin = w[0];
    for (int j = 1; j < n; ++j) {
        if (w[j] > wmax) wmax = w[j];
        if (w[j] < wmin) wmin = w[j];
    }
    const double ratio = wmax == 0.0 ? 0.0 : wmin / wmax;
    if (ratio < kEps) {
        const double thresh = kEps * wmax;
        for (int j = 0; j < n; ++j)
            if (w[j] < thresh) w[j] = 0.0;
        if (m >= n) *err = RTE_SINGULAR_MATRIX;
    }
    svdBackSubstitute(a, v.rows, w.p, b, x, m, n, err);
}

void solveLeastSquaresSvdCopy(const qData* owner, const double* const* a, const double* b, double* x, int m,
                              int n, int* err) {
    Rows<double> copy;
    if (!copy.allocate(m, n)) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    for (int i = 0; i < m; ++i) std::copy(a[i], a[i] + n, copy.rows[i]);
    solveLeastSquaresSvd(owner, copy.rows, b, x, m, n, err);
}
