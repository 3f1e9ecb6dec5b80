#include "values/qrealarray.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <sstream>
#include <type_traits>

#include "foundation/qstream.h"
#include "foundation/qworkers.h"
#include "values/qmatherror.h"
#include "values/numlib/qcalculus.h"
#include "values/numlib/qinterp.h"
#include "values/numlib/qlinalg.h"
#include "values/numlib/qtranscend.h"
#include "values/qdatafile.h"
#include "values/qextmath.h"
#include "values/qexttrig.h"
#include "values/qfuncref.h"
#include "values/qrandom.h"
#include "values/qreal.h"
#include "values/qrowlist.h"
#include "values/qstr.h"
#include "values/qtextsource.h"
#include "values/qvalueio.h"
#include "values/qworkpoll.h"

namespace {
constexpr double kEpsilon = 2.220446049250313e-16;

struct Skip {};  // a tail that is left at its initial zero

// Results larger than the caches are written with streaming stores: the
// destination lines are not read first, which saves a third of the memory
// traffic of a two-operand form.
constexpr uint32_t kStreamingCount = 1u << 20;

template <class F>
void fillRange(double* r, uint32_t i, uint32_t n, bool streaming, const F& shared) {
    // A copy of its own whose address goes nowhere: a streaming store may
    // write anything as far as the compiler knows, and would otherwise
    // make it load the operands' addresses again for every pair.
    F value = shared;
    if (streaming) {
        // Two pairs a turn, up to an end the turns reach exactly (no test
        // for the index wrapping): about as few instructions an element
        // as the same operation in place.
        // (A wide index, so that the four are one address apart: the
        // element functions that take one load a pair at once.)
        std::size_t k = i;
        for (const std::size_t end = k + ((n - i) & ~3u); k != end; k += 4) {
            _mm_stream_pd(r + k, _mm_set_pd(value(k + 1), value(k)));
            _mm_stream_pd(r + k + 2, _mm_set_pd(value(k + 3), value(k + 2)));
        }
        i = static_cast<uint32_t>(k);
        _mm_sfence();
    }
    for (; i < n; ++i) r[i] = value(i);
}

// Arrays from this many elements on are cut into pieces for the worker
// threads (foundation/qworkers.h); every element is computed as on one
// thread, so the results are the same.
constexpr uint32_t kThreadedCount = 1000000;
constexpr uint32_t kPiece = 1u << 16;  // elements a task, even

// Runs piece(begin, end) over [0, n), on the workers when n is large. Either
// way the work asks for Stop as it goes (values/qworkpoll.h): on one thread
// between paced blocks, on the workers before each task the calling thread
// takes. A stopped run leaves the elements it did not reach as they were.
template <class Piece>
void overPieces(uint32_t n, Piece piece) {
    if (n < kThreadedCount || qWorkThreads() <= 1) {
        qWorkPollPaced(n, piece);
        return;
    }
    auto task = [&](int t, int) {
        const uint32_t b = static_cast<uint32_t>(t) * kPiece;
        piece(b, std::min(n, b + kPiece));
    };
    if (!qWorkPollActive()) {
        qRunTasks(static_cast<int>((n + kPiece - 1) / kPiece), task);
        return;
    }
    auto stop = [] { return qWorkPollStop(); };
    qRunTasks(static_cast<int>((n + kPiece - 1) / kPiece), task, stop);
}

// r[i] = value(i) for i < n. value must be safe to call from several
// threads at once when `threaded` (pure arithmetic; not a function that
// sets the math-error cell).
template <bool threaded = false, class F>
void fill(double* r, uint32_t n, F value) {
    const bool streaming = n >= kStreamingCount && (reinterpret_cast<uintptr_t>(r) & 15) == 0;
    if constexpr (threaded) {
        overPieces(n, [&](uint32_t b, uint32_t e) { fillRange(r, b, e, streaming, value); });
    } else {
        qWorkPollPaced(n, [&](uint32_t b, uint32_t e) { fillRange(r, b, e, streaming, value); });
    }
}

// r[i] = x for i < n, in paced blocks.
void fillWith(double* r, uint32_t n, double x) {
    qWorkPollPaced(n, [&](uint32_t b, uint32_t e) { std::fill(r + b, r + e, x); });
}

// The operations of plain arithmetic, which may run on the workers.
template <class Op>
constexpr bool kPureOp = false;

// self = a op b over the broadcast pairs; a null dims marks a scalar. For
// two arrays the tails beyond the shorter one use tailA (a longer) and
// tailB (b longer).
template <class Op, class TailA, class TailB>
void combine(double* r, const qData& a, const qData& b, qDims dA, qDims dB, Op op, TailA tailA,
             TailB tailB) {
    const double* pa = dA ? a.realData() : nullptr;
    const double* pb = dB ? b.realData() : nullptr;
    if (pa && pb) {
        uint32_t nA = dA[0], nB = dB[0], m = nA < nB ? nA : nB;
        fill<kPureOp<Op>>(r, m, [pa, pb, op](std::size_t i) { return op(pa[i], pb[i]); });
        if constexpr (!std::is_same_v<TailA, Skip>) {
            if (nA > m) qWorkPollPaced(nA - m, [&](uint32_t b, uint32_t e) {
                for (uint32_t i = m + b; i < m + e; ++i) r[i] = tailA(pa[i]);
            });
        }
        if constexpr (!std::is_same_v<TailB, Skip>) {
            if (nB > m) qWorkPollPaced(nB - m, [&](uint32_t b, uint32_t e) {
                for (uint32_t i = m + b; i < m + e; ++i) r[i] = tailB(pb[i]);
            });
        }
    } else if (pa) {
        const double y = b.realValue();
        fill<kPureOp<Op>>(r, dA[0], [pa, y, op](std::size_t i) { return op(pa[i], y); });
    } else if (pb) {
        const double x = a.realValue();
        fill<kPureOp<Op>>(r, dB[0], [x, pb, op](std::size_t i) { return op(x, pb[i]); });
    } else {
        r[0] = op(a.realValue(), b.realValue());
    }
}

// self = self op b, b an array of the same count or a scalar.
template <class Op>
void inPlace(double* r, const qData& b, qDims dims, Op op) {
    uint32_t n = qCount(dims);
    const double* pb = b.realData();
    const double y = pb ? 0.0 : b.realValue();
    auto piece = [&](uint32_t begin, uint32_t end) {
        if (pb) {
            for (uint32_t i = begin; i < end; ++i) r[i] = op(r[i], pb[i]);
        } else {
            for (uint32_t i = begin; i < end; ++i) r[i] = op(r[i], y);
        }
    };
    // The dear operations (a power, a remainder) stay on this thread, in
    // paced blocks as the cheap ones.
    if constexpr (kPureOp<Op>) {
        overPieces(n, piece);
    } else {
        qWorkPollPaced(n, piece);
    }
}

template <class Op>
void broadcast(double* r, const qData& a, uint32_t ia, const qData& b, uint32_t count, Op op) {
    const double x = a.realAt(ia);
    const double* pb = b.realData();
    qWorkPollPaced(count, [&](uint32_t from, uint32_t to) {
        if (pb) {
            for (uint32_t k = from; k < to; ++k) r[k] = op(x, pb[k]);
        } else {
            for (uint32_t k = from; k < to; ++k) r[k] = op(x, b.realAt(k));
        }
    });
}

const auto opAdd = [](double x, double y) { return x + y; };
const auto opSub = [](double x, double y) { return x - y; };
const auto opMul = [](double x, double y) { return x * y; };
const auto opDiv = [](double x, double y) { return x / y; };
const auto opMod = [](double x, double y) { return std::fmod(x, y); };
const auto opPow = [](double x, double y) { return qMathPow(x, y); };
const auto keep = [](double x) { return x; };
template <>
constexpr bool kPureOp<std::decay_t<decltype(opAdd)>> = true;
template <>
constexpr bool kPureOp<std::decay_t<decltype(opSub)>> = true;
template <>
constexpr bool kPureOp<std::decay_t<decltype(opMul)>> = true;
template <>
constexpr bool kPureOp<std::decay_t<decltype(opDiv)>> = true;

// Ascending order with NaN last, a strict weak order (a comparison that
// answers "less" whenever a NaN is involved would break the sort).
// (A type of its own, so that the sort inlines it.)
struct SortsBefore {
    bool operator()(double p, double q) const {
        if (std::isnan(q)) return !std::isnan(p);
        return std::isless(p, q);
    }
};
}  // namespace

void qRealArray::fillReal(qDims dims, const double* x) {
    if (!elems_) return;
    const double v = *x;
    qWorkPollPaced(qCount(dims), [&](uint32_t b, uint32_t e) { std::fill(elems_ + b, elems_ + e, v); });
}

void qRealArray::zeroElements(qDims dims) {
    if (!elems_) return;
    qWorkPollPaced(qCount(dims), [&](uint32_t b, uint32_t e) { std::memset(elems_ + b, 0, (e - b) * sizeof(double)); });
}

void qRealArray::appendRowPointers(qDims, void** realList, void**, int* counter) {
    realList[(*counter)++] = elems_;
}

void qRealArray::assignImagPart(const qData& source, qDims dims) {
    const double* im = source.imagData();
    if (!im || !elems_) return;
    qWorkPollPaced(qCount(dims), [&](uint32_t b, uint32_t e) { std::memcpy(elems_ + b, im + b, (e - b) * sizeof(double)); });
}

void qRealArray::divideByZero(const qData& source, qDims dims) {
    volatile double zero = 0.0;  // a real division, so the zero-divide status is raised
    qWorkPollPaced(qCount(dims), [&](uint32_t b, uint32_t e) {
        for (uint32_t i = b; i < e; ++i) elems_[i] = source.realAt(i) / zero;
    });
}

// ------------------------------------------------------------- domain tests

int qRealArray::anyNegative(qDims dims) const { return qDomain::anyNegative(elems_, qCount(dims)); }
int qRealArray::anyNonPositive(qDims dims) const { return qDomain::anyNonPositive(elems_, qCount(dims)); }
int qRealArray::anyOutsideClosedUnit(qDims dims) const { return qDomain::anyOutsideClosedUnit(elems_, qCount(dims)); }
int qRealArray::anyOutsideOpenUnit(qDims dims) const { return qDomain::anyOutsideOpenUnit(elems_, qCount(dims)); }
int qRealArray::anyInsideOpenUnit(qDims dims) const { return qDomain::anyInsideOpenUnit(elems_, qCount(dims)); }
int qRealArray::anyInsideClosedUnit(qDims dims) const { return qDomain::anyInsideClosedUnit(elems_, qCount(dims)); }

// --------------------------------------------------------------- arithmetic

void qRealArray::addInPlace(const qData& b, qDims d) { inPlace(elems_, b, d, opAdd); }
void qRealArray::subtractInPlace(const qData& b, qDims d) { inPlace(elems_, b, d, opSub); }
void qRealArray::multiplyInPlace(const qData& b, qDims d) { inPlace(elems_, b, d, opMul); }
void qRealArray::divideInPlace(const qData& b, qDims d) { inPlace(elems_, b, d, opDiv); }
void qRealArray::moduloInPlace(const qData& b, qDims d) { inPlace(elems_, b, d, opMod); }
void qRealArray::powerInPlace(const qData& b, qDims d) { inPlace(elems_, b, d, opPow); }

void qRealArray::add(const qData& a, const qData& b, qDims dA, qDims dB) {
    combine(elems_, a, b, dA, dB, opAdd, keep, keep);
}
void qRealArray::subtract(const qData& a, const qData& b, qDims dA, qDims dB) {
    combine(elems_, a, b, dA, dB, opSub, keep, [](double y) { return -y; });
}
void qRealArray::multiply(const qData& a, const qData& b, qDims dA, qDims dB) {
    combine(elems_, a, b, dA, dB, opMul, Skip{}, Skip{});
}
void qRealArray::divide(const qData& a, const qData& b, qDims dA, qDims dB) {
    // The dividend's tail is divided by the missing zeros: infinities (or
    // NaN) and the zero-divide status that becomes error 2.
    combine(elems_, a, b, dA, dB, opDiv,
            [](double x) {
                volatile double zero = 0.0;
                return x / zero;
            },
            Skip{});
}
void qRealArray::modulo(const qData& a, const qData& b, qDims dA, qDims dB) {
    combine(elems_, a, b, dA, dB, opMod, Skip{}, Skip{});
}
void qRealArray::power(const qData& a, const qData& b, qDims dA, qDims dB) {
    // x^0 of the base's tail: 1 for every base, NaN too, but a signalling
    // NaN, which comes out quiet with the invalid flag (as pow(x, 0) gives
    // them, without calling the library's pow).
    combine(elems_, a, b, dA, dB, opPow,
            [](double x) {
                uint64_t bits;
                std::memcpy(&bits, &x, 8);
                const bool signalling = x != x && !(bits & 0x0008000000000000ULL);
                return signalling ? x + x : 1.0;
            },
            Skip{});
}

void qRealArray::addBroadcast(const qData& a, uint32_t ia, const qData& b, uint32_t c) {
    broadcast(elems_, a, ia, b, c, opAdd);
}
void qRealArray::subtractBroadcast(const qData& a, uint32_t ia, const qData& b, uint32_t c) {
    broadcast(elems_, a, ia, b, c, opSub);
}
void qRealArray::multiplyBroadcast(const qData& a, uint32_t ia, const qData& b, uint32_t c) {
    broadcast(elems_, a, ia, b, c, opMul);
}
void qRealArray::divideBroadcast(const qData& a, uint32_t ia, const qData& b, uint32_t c) {
    broadcast(elems_, a, ia, b, c, opDiv);
}
void qRealArray::powerBroadcast(const qData& a, uint32_t ia, const qData& b, uint32_t c) {
    broadcast(elems_, a, ia, b, c, opPow);
}

void qRealArray::linearProduct(const qData& a, const qData& b, qDims dimsA, qDims dimsB, int mode) {
    if (!dimsA || !dimsB) return;
    if (mode == 1) {
        // vector a times matrix b (rows x columns)
        qData** rows = b.rowTable();
        const double* va = a.realData();
        if (!rows || !va) return;
        // Row by row over the row blocks: each element still sums its
        // products in the order j = 0, 1, ..., so the result is the same as
        // column by column, without a call per element.
        uint32_t nA = dimsA[0], columns = dimsB[1];
        std::fill(elems_, elems_ + columns, 0.0);
        // The rows are the paced units: the pace measures what one costs.
        qWorkPollPaced(nA, [&](uint32_t from, uint32_t to) {
            for (uint32_t j = from; j < to; ++j) {
                const double x = va[j];
                if (const double* row = rows[j]->realData()) {
                    for (uint32_t i = 0; i < columns; ++i) elems_[i] += x * row[i];
                } else {
                    for (uint32_t i = 0; i < columns; ++i) elems_[i] += x * rows[j]->realAt(i);
                }
            }
        });
    } else {
        // matrix a times vector b
        qData** rows = a.rowTable();
        const double* vb = b.realData();
        if (!rows || !vb) return;
        uint32_t rowsA = dimsA[0], nB = dimsB[0];
        qWorkPollPaced(rowsA, [&](uint32_t from, uint32_t to) {
            for (uint32_t i = from; i < to; ++i) {
                elems_[i] = 0.0;
                const double* row = rows[i]->realData();
                for (uint32_t j = 0; j < nB; ++j) elems_[i] += vb[j] * row[j];
            }
        });
    }
}

void qRealArray::factorialInPlace(qDims dims, int* err) {
    qWorkPollPaced(qCount(dims), [&](uint32_t b, uint32_t e) {
        for (uint32_t i = b; i < e; ++i) elems_[i] = qFactorial(elems_[i], err);
    });
}

void qRealArray::factorial(const qData& source, qDims dims, int* err) {
    qWorkPollPaced(qCount(dims), [&](uint32_t b, uint32_t e) {
        for (uint32_t i = b; i < e; ++i) elems_[i] = qFactorial(source.realAt(i), err);
    });
}

void qRealArray::negateInPlace(qDims dims) {
    qWorkPollPaced(qCount(dims), [&](uint32_t b, uint32_t e) {
        for (uint32_t i = b; i < e; ++i) elems_[i] = -elems_[i];
    });
}

void qRealArray::negate(const qData& source, qDims dims) {
    const double* s = source.realData();
    const double one = s ? 0.0 : -source.realValue();
    qWorkPollPaced(qCount(dims), [&](uint32_t b, uint32_t e) {
        if (s) {
            for (uint32_t i = b; i < e; ++i) elems_[i] = -s[i];
        } else {
            std::fill(elems_ + b, elems_ + e, one);
        }
    });
}

// ------------------------------------------------------ sign tests, search

int qRealArray::isPositiveAt(uint32_t i) const { return qHighWord(elems_[i]) > 0; }
int qRealArray::isNonNegativeAt(uint32_t i) const { return qHighWord(elems_[i]) >= 0; }
int qRealArray::isNegativeAt(uint32_t i) const { return qHighWord(elems_[i]) < 0; }
int qRealArray::isNonPositiveAt(uint32_t i) const { return qHighWord(elems_[i]) <= 0; }
int qRealArray::isZeroAt(uint32_t i) const { return qHighWord(elems_[i]) == 0; }
int qRealArray::isNonZeroAt(uint32_t i) const { return qHighWord(elems_[i]) != 0; }

int qRealArray::contains(const qData& v, qDims dims) const {
    const double x = v.realValue();
    const uint32_t n = qCount(dims);
    uint32_t found = n;
    qWorkPollPaced(n, [&](uint32_t b, uint32_t e) {
        for (uint32_t i = b; i < e && found == n; ++i)
            if (elems_[i] == x) found = i;
    });
    return found < n ? 1 : 0;
}

namespace {
// The running maximum (or minimum) of the elements from m on, in order: an
// element replaces m only when m < element (element < m), so a NaN element
// is never taken and a NaN start stays.
template <bool Max> double extremeInOrder(double m, const double* e, uint32_t from, uint32_t n) {
    for (uint32_t i = from; i < n; ++i)
        if (Max ? std::isless(m, e[i]) : std::isless(e[i], m)) m = e[i];
    return m;
}

// The same, eight running values at a time: maxpd(e, m) is e only when
// e > m, the scalar rule lane by lane, and the lanes are then taken in
// order. Equal elements are all the same number except for the two zeros,
// so only a zero result can depend on the order; the caller finds that
// again in order.
template <bool Max> double extremeOfRange(double m0, const double* e, uint32_t n) {
#if defined(__SSE2__)
    if (n < 16) return extremeInOrder<Max>(m0, e, 0, n);
    __m128d a[4];
    for (__m128d& v : a) v = _mm_set1_pd(m0);
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 4; ++k) {
            const __m128d x = _mm_loadu_pd(e + i + 2 * k);
            a[k] = Max ? _mm_max_pd(x, a[k]) : _mm_min_pd(x, a[k]);
        }
    double lanes[8];
    for (int k = 0; k < 4; ++k) _mm_storeu_pd(lanes + 2 * k, a[k]);
    const double m = extremeInOrder<Max>(m0, lanes, 0, 8);
    return extremeInOrder<Max>(m, e, i, n);
#else
    return extremeInOrder<Max>(m0, e, 0, n);
#endif
}

// Pieces of a large array's extreme on the worker threads: at most this
// many, so that their results fit on the stack.
constexpr uint32_t kExtremePieces = 256;

// A large array is read by several cores at once, which the memory gives
// more bandwidth than one: each piece runs the rule from m0 over its own
// elements and the pieces' results are then taken in order from m0. A NaN
// m0 stays in every piece and so in the whole; a NaN element is never
// taken in any; otherwise the result is the extreme number either way.
template <bool Max> double extremeOf(double m0, const double* e, uint32_t n) {
    double m = m0;
    if (n < kThreadedCount || qWorkThreads() <= 1) {
        // Block after block from the running value: the rule gives the same
        // number as in one pass (a zero is found again in order below).
        qWorkPollPaced(n, [&](uint32_t b, uint32_t end) { m = extremeOfRange<Max>(m, e + b, end - b); });
    } else {
        const uint32_t piece = std::max(kPiece, (n + kExtremePieces - 1) / kExtremePieces);
        const uint32_t count = (n + piece - 1) / piece;
        double found[kExtremePieces];
        auto task = [&](int t, int) {
            const uint32_t b = static_cast<uint32_t>(t) * piece;
            found[t] = extremeOfRange<Max>(m0, e + b, std::min(n - b, piece));
        };
        // A stopped run leaves the pieces it did not reach unwritten: the
        // result is dropped, but reads only what was written.
        std::fill(found, found + count, m0);
        if (qWorkPollActive()) {
            auto stop = [] { return qWorkPollStop(); };
            qRunTasks(static_cast<int>(count), task, stop);
        } else {
            qRunTasks(static_cast<int>(count), task);
        }
        m = extremeInOrder<Max>(m0, found, 0, count);
    }
    if (m == 0.0) {
        m = m0;
        qWorkPollPaced(n, [&](uint32_t b, uint32_t end) { m = extremeInOrder<Max>(m, e, b, end); });
    }
    return m;
}
}  // namespace

void qRealArray::max(qDims dims, qData& r) const { r.setReal(extremeOf<true>(r.realValue(), elems_, qCount(dims))); }

// The mirror of max: a NaN element is never taken (a NaN is not less than
// anything), so min of [3, NaN, 5] is 3.
void qRealArray::min(qDims dims, qData& r) const { r.setReal(extremeOf<false>(r.realValue(), elems_, qCount(dims))); }

// Every element is added in order to one extended-precision sum: the
// 64-bit mantissa keeps the rounding far below the double result's last bit,
// and the order is the program's own, so that [2^64, 1, 1, 1, -2^64] sums
// to 0 exactly as the additions written out would.
void qRealArray::sum(qDims dims, qData& r) const {
    long double s = r.realValue();
    qWorkPollPaced(qCount(dims), [&](uint32_t b, uint32_t e) {
        for (uint32_t i = b; i < e; ++i) s += elems_[i];
    });
    r.setReal(static_cast<double>(s));
}

void qRealArray::product(qDims dims, qData& r) const {
    long double s = r.realValue();
    qWorkPollPaced(qCount(dims), [&](uint32_t b, uint32_t e) {
        for (uint32_t i = b; i < e; ++i) s *= elems_[i];
    });
    r.setReal(static_cast<double>(s));
}

void qRealArray::indexTrue(uint32_t* dims, const qData& mask) {
    const char* m = mask.boolData();
    if (!m || !elems_) return;
    uint32_t n = dims[0], k = 0;
    qWorkPollPaced(n, [&](uint32_t b, uint32_t e) {
        for (uint32_t j = b; j < e; ++j)
            if (m[j]) elems_[k++] = static_cast<double>(j);
    });
    void* shrunk = qRealloc(elems_, roomFor(k));
    if (shrunk) {
        elems_ = static_cast<double*>(shrunk);
    } else {
        double* fresh = allocate(k, elems_);
        if (fresh) {
            qFree(elems_);
            elems_ = fresh;
        }
    }
    cap_ = k;
    dims[0] = k;
}

int qRealArray::locate(qDims dims, const qData& v) const {
    const double x = v.realValue();
    uint32_t n = qCount(dims);
    if (x == 0.0) {
        uint32_t found = n;
        qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
            for (uint32_t i = from; i < to && found == n; ++i)
                if (qIsZeroHigh(elems_[i])) found = i;
        });
        return static_cast<int>(found);
    }
    // A search of many elements goes in paced blocks that ask for Stop
    // (values/qworkpoll.h); the first match ends it.
    const long double lx = x;
    uint32_t found = n;
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to && found == n; ++i) {
            long double q = (elems_[i] - lx) / lx;
            if (std::fabs(q) < kEpsilon) found = i;
        }
    });
    return static_cast<int>(found);
}

// An empty array has no element to point at: 0, reading nothing.
// A NaN is never the extreme: the search starts at the first element that
// is not one (the first element when all are).
static uint32_t firstNumber(const double* e, uint32_t n) {
    uint32_t found = n;
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to && found == n; ++i)
            if (!std::isnan(e[i])) found = i;
    });
    return found < n ? found : 0;
}

// The place of the first greatest (least) element, block after block.
template <bool Max> static uint32_t placeOfExtreme(const double* e, uint32_t n) {
    uint32_t best = firstNumber(e, n);
    if (n == 0) return 0;
    const uint32_t from = best + 1;
    if (from >= n) return best;
    qWorkPollPaced(n - from, [&](uint32_t b, uint32_t end) {
        for (uint32_t i = from + b; i < from + end; ++i)
            if (Max ? std::isless(e[best], e[i]) : std::isless(e[i], e[best])) best = i;
    });
    return best;
}

int qRealArray::locMax(qDims dims) const { return static_cast<int>(placeOfExtreme<true>(elems_, qCount(dims))); }

int qRealArray::locMin(qDims dims) const { return static_cast<int>(placeOfExtreme<false>(elems_, qCount(dims))); }

void qRealArray::sortInPlace(qDims dims) { qWorkPollSort(elems_, elems_ + qCount(dims), SortsBefore{}); }

void qRealArray::sortedCopy(const qData& source, qDims dims) {
    uint32_t n = qCount(dims);
    const double* s = source.realData();
    // The copy in paced blocks too: a stop drops the result.
    if (s && s != elems_ &&
        !qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
            std::memcpy(elems_ + from, s + from, (to - from) * sizeof(double));
        }))
        return;
    qWorkPollSort(elems_, elems_ + n, SortsBefore{});
}

// An empty array has no extent: lo above hi, which merging never takes.
// The lower bound never takes a NaN (lo > NaN is false); the upper bound is
// replaced unless it is already at least the element, so a NaN element
// becomes the upper bound and the next element replaces it again.
void qRealArray::minMax(qDims dims, double* lo, double* hi) const {
    if (qCount(dims) == 0) {
        *lo = HUGE_VAL;
        *hi = -HUGE_VAL;
        return;
    }
    *lo = *hi = elems_[0];
    qWorkPollPaced(qCount(dims) - 1, [&](uint32_t b, uint32_t e) {
        for (uint32_t i = b + 1; i < e + 1; ++i) {
            if (std::isgreater(*lo, elems_[i])) *lo = elems_[i];
            if (!std::isgreaterequal(*hi, elems_[i])) *hi = elems_[i];
        }
    });
}

void qRealArray::extentWithWidth(qDims dims, const qData& w, qDims wDims, double* lo, double* hi) const {
    if (qCount(dims) == 0) {
        *lo = HUGE_VAL;
        *hi = -HUGE_VAL;
        return;
    }
    double w0 = w.realValue();
    *lo = elems_[0] - 0.5 * w0;
    *hi = *lo + w0;
    qWorkPollPaced(qCount(dims) - 1, [&](uint32_t b, uint32_t e) {
        for (uint32_t i = b + 1; i < e + 1; ++i) {
            double wi = wDims ? (i < wDims[0] ? w.realAt(i) : 0.0) : w0;
            double li = elems_[i] - 0.5 * wi;
            if (*lo > li) *lo = li;
            if (!(*hi >= li + wi)) *hi = li + wi;
        }
    });
}

// -------------------------------------------------------- element functions

namespace {
constexpr double kPi = 3.141592653589793;

// The element functions below are pure arithmetic on their own element
// (flags aside, which the workers hand back to the caller), so large arrays
// are cut into pieces for the worker threads; `threaded` is false for those
// that are not (the random draws, whose sequence is one stream, and the
// polynomial, whose coefficients may be the very array being written).
template <bool threaded = true, class F> void mapInPlace(double* e, qDims dims, F f) {
    const uint32_t n = qCount(dims);
    if constexpr (threaded) {
        overPieces(n, [&](uint32_t b, uint32_t end) {
            for (uint32_t i = b; i < end; ++i) e[i] = f(e[i]);
        });
    } else {
        qWorkPollPaced(n, [&](uint32_t b, uint32_t end) {
            for (uint32_t i = b; i < end; ++i) e[i] = f(e[i]);
        });
    }
}
// From a real source array (or a scalar standing for every element).
template <bool threaded = true, class F> void mapFrom(double* e, const qData& s, qDims dims, F f) {
    uint32_t n = qCount(dims);
    const double* p = s.realData();
    if (p) {
        fill<threaded>(e, n, [p, f](std::size_t i) { return f(p[i]); });
    } else {
        const double x = f(s.realValue());
        fillWith(e, n, x);
    }
}
// From a source that may be complex: f(re, im), a missing imaginary block
// counting as zeros.
template <class F> void mapFromParts(double* e, const qData& s, qDims dims, F f) {
    uint32_t n = qCount(dims);
    const double* re = s.realData();
    const double* im = s.imagData();
    if (!re) {
        const double x = f(s.realValue(), s.imagValue());
        fillWith(e, n, x);
        return;
    }
    fill<true>(e, n, [re, im, f](std::size_t i) { return f(re[i], im ? im[i] : 0.0); });
}

// The same with a block routine (out[i] = f(in[i]) over a block, in and
// out possibly the same): the slow functions of extended precision, whose
// kernels are inlined into the routine's own loop.
using BlockFn = void (*)(const double* in, double* out, uint32_t n);
void mapBlocksInPlace(double* e, qDims dims, BlockFn f) {
    overPieces(qCount(dims), [&](uint32_t b, uint32_t end) { f(e + b, e + b, end - b); });
}
void mapBlocksFrom(double* e, const qData& s, qDims dims, BlockFn f) {
    const uint32_t n = qCount(dims);
    if (const double* p = s.realData()) {
        overPieces(n, [&](uint32_t b, uint32_t end) { f(p + b, e + b, end - b); });
        return;
    }
    const double one = s.realValue();
    double x = 0.0;
    f(&one, &x, 1);
    fillWith(e, n, x);
}

// Square roots two at a time: the vector instruction rounds each exactly as
// the scalar one does and raises the same flags, and the library's check of
// every result for a NaN (to set errno, which nothing reads) drops out.
// Large results are written with streaming stores, as fill writes them.
void sqrtRange(const double* in, double* out, uint32_t i, uint32_t n, bool streaming) {
    if (streaming) {
        for (; i + 2 <= n; i += 2) _mm_stream_pd(out + i, _mm_sqrt_pd(_mm_loadu_pd(in + i)));
        _mm_sfence();
    } else {
        for (; i + 2 <= n; i += 2) _mm_storeu_pd(out + i, _mm_sqrt_pd(_mm_loadu_pd(in + i)));
    }
    for (; i < n; ++i) out[i] = _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(in[i])));
}
void sqrtOver(const double* in, double* out, uint32_t n) {
    const bool streaming = n >= kStreamingCount && (reinterpret_cast<uintptr_t>(out) & 15) == 0;
    overPieces(n, [&](uint32_t b, uint32_t end) { sqrtRange(in, out, b, end, streaming); });
}

double absParts(double re, double im) {
    if (qIsZeroHigh(im)) return std::fabs(re);
    long double r = re, i = im;
    return static_cast<double>(std::sqrt(r * r + i * i));
}
double abs2Parts(double re, double im) {
    if (qIsZeroHigh(im)) return re * re;
    return static_cast<double>(static_cast<long double>(re) * re + static_cast<long double>(im) * im);
}
// The argument of 0 + 0i is 0.
double argParts(double re, double im) {
    if (re == 0.0 && im == 0.0) return 0.0;
    return qTrigAtan2(im, re);
}
// 1 for a positive upper word, -1 for a negative one (not -0.0); zeros and
// positive values below 2^-1042 keep their value.
double signOf(double x) {
    if (qHighWord(x) > 0) return 1.0;
    if (qIsNegHigh(x)) return -1.0;
    return x;
}
double random01(double x) { return qRand() * (1.0 / 32767.0) * x; }

// Horner in ascending powers, rounded to double at each step; a scalar or
// empty coefficient operand gives its own value.
double horner(const qData& c, qDims coefDims, double t) {
    const double* cf = c.realData();
    if (!coefDims || coefDims[0] == 0 || !cf) return c.realValue();
    uint32_t m = coefDims[0];
    double r = cf[m - 1];
    for (uint32_t k = m - 1; k >= 1; --k) r = t * r + cf[k - 1];
    return r;
}
}  // namespace

void qRealArray::absInPlace(qDims d) { mapInPlace(elems_, d, [](double x) { return std::fabs(x); }); }
void qRealArray::abs(const qData& s, qDims d) { mapFromParts(elems_, s, d, absParts); }
void qRealArray::abs2InPlace(qDims d) { mapInPlace(elems_, d, [](double x) { return x * x; }); }
void qRealArray::abs2(const qData& s, qDims d) { mapFromParts(elems_, s, d, abs2Parts); }
void qRealArray::argInPlace(qDims d) {
    mapInPlace(elems_, d, [](double x) { return qIsNegHigh(x) ? kPi : 0.0; });
}
void qRealArray::arg(const qData& s, qDims d) { mapFromParts(elems_, s, d, argParts); }
void qRealArray::conjugate(const qData& s, qDims d) { maskedAssign(s, d, nullptr, 0); }
void qRealArray::signInPlace(qDims d) { mapInPlace(elems_, d, signOf); }
void qRealArray::sign(const qData& s, qDims d) { mapFrom(elems_, s, d, signOf); }

#define QRA_STEP(Name, Fn)                                                                        \
    void qRealArray::Name##InPlace(qDims d, double step) {                                        \
        mapInPlace(elems_, d, [step](double x) { return Fn(x, step); });                          \
    }                                                                                             \
    void qRealArray::Name(const qData& s, qDims d, double step) {                                 \
        mapFrom(elems_, s, d, [step](double x) { return Fn(x, step); });                          \
    }
QRA_STEP(round, qRoundStep)
QRA_STEP(floor, qFloorStep)
QRA_STEP(ceil, qCeilStep)
QRA_STEP(trunc, qTruncStep)
#undef QRA_STEP

void qRealArray::sqrtInPlace(qDims d) { sqrtOver(elems_, elems_, qCount(d)); }
void qRealArray::sqrt(const qData& s, qDims d) {
    const uint32_t n = qCount(d);
    if (const double* p = s.realData()) {
        sqrtOver(p, elems_, n);
        return;
    }
    fillWith(elems_, n, std::sqrt(s.realValue()));
}

#define QRA_BLOCKS(Name, Fn)                                                                      \
    void qRealArray::Name##InPlace(qDims d) { mapBlocksInPlace(elems_, d, Fn); }                  \
    void qRealArray::Name(const qData& s, qDims d) { mapBlocksFrom(elems_, s, d, Fn); }
QRA_BLOCKS(ln, qExtLnBlock)
QRA_BLOCKS(log10, qExtLog10Block)
QRA_BLOCKS(sin, qTrigSinBlock)
QRA_BLOCKS(cos, qTrigCosBlock)
QRA_BLOCKS(tan, qTrigTanBlock)
QRA_BLOCKS(cot, qTrigCotBlock)
QRA_BLOCKS(sec, qTrigSecBlock)
QRA_BLOCKS(csc, qTrigCscBlock)
QRA_BLOCKS(asin, qTrigAsinBlock)
QRA_BLOCKS(acos, qTrigAcosBlock)
QRA_BLOCKS(atan, qTrigAtanBlock)
QRA_BLOCKS(acot, qTrigAcotBlock)
QRA_BLOCKS(asinh, qRealAsinhBlock)
QRA_BLOCKS(acosh, qRealAcoshBlock)
QRA_BLOCKS(atanh, qRealAtanhBlock)
QRA_BLOCKS(acoth, qRealAcothBlock)
QRA_BLOCKS(sinh, qRealSinhBlock)
QRA_BLOCKS(cosh, qRealCoshBlock)
QRA_BLOCKS(tanh, qRealTanhBlock)
QRA_BLOCKS(coth, qRealCothBlock)
QRA_BLOCKS(sech, qRealSechBlock)
QRA_BLOCKS(csch, qRealCschBlock)
QRA_BLOCKS(exp, qExtExpBlock)
#undef QRA_BLOCKS

void qRealArray::randInPlace(qDims d) { mapInPlace<false>(elems_, d, random01); }
// One draw per element, also for a scalar source.
void qRealArray::rand(const qData& s, qDims d) {
    const double* p = s.realData();
    qWorkPollPaced(qCount(d), [&](uint32_t b, uint32_t e) {
        for (uint32_t i = b; i < e; ++i) elems_[i] = random01(p ? p[i] : s.realValue());
    });
}

namespace {
// r[i] = atan2(y, x) over [0, n), y and x each an array (its pointer) or a
// scalar standing for every element, through the block kernel: scalars are
// spread over a stack buffer a stretch at a time.
void atan2Over(double* r, const double* py, double ys, const double* px, double xs, uint32_t n) {
    overPieces(n, [&](uint32_t b, uint32_t end) {
        constexpr uint32_t kStretch = 256;
        double by[kStretch], bx[kStretch];
        if (!py) std::fill(by, by + kStretch, ys);
        if (!px) std::fill(bx, bx + kStretch, xs);
        for (uint32_t i = b; i < end; i += kStretch) {
            const uint32_t m = std::min(kStretch, end - i);
            qTrigAtan2Block(py ? py + i : by, px ? px + i : bx, r + i, m);
        }
    });
}
}  // namespace

void qRealArray::atan2InPlace(const qData& x, qDims dims) {
    const double* px = x.realData();
    atan2Over(elems_, elems_, 0.0, px, px ? 0.0 : x.realValue(), qCount(dims));
}

// For two arrays a longer y continues with atan2(y, 0); a longer x has no
// y to pair with and leaves zeros.
void qRealArray::atan2(const qData& y, const qData& x, qDims dY, qDims dX) {
    const double* py = dY ? y.realData() : nullptr;
    const double* px = dX ? x.realData() : nullptr;
    if (py && px) {
        const uint32_t nY = dY[0], nX = dX[0], m = std::min(nY, nX);
        atan2Over(elems_, py, 0.0, px, 0.0, m);
        if (m < nY) atan2Over(elems_ + m, py + m, 0.0, nullptr, 0.0, nY - m);
        if (m < nX) std::fill(elems_ + m, elems_ + nX, 0.0);
    } else if (py) {
        atan2Over(elems_, py, 0.0, nullptr, x.realValue(), dY[0]);
    } else if (px) {
        atan2Over(elems_, nullptr, y.realValue(), px, 0.0, dX[0]);
    } else {
        elems_[0] = qTrigAtan2(y.realValue(), x.realValue());
    }
}

void qRealArray::polyInPlace(const qData& c, qDims coefDims, qDims d) {
    mapInPlace<false>(elems_, d, [&](double x) { return horner(c, coefDims, x); });
}
void qRealArray::poly(const qData& c, qDims coefDims, const qData& s, qDims d) {
    mapFrom<false>(elems_, s, d, [&](double x) { return horner(c, coefDims, x); });
}

// The first floor(n/2) elements change places with the last floor(n/2); an
// odd count keeps its middle element (e0..e4 becomes e3 e4 e2 e0 e1). The
// exchange needs no scratch block.
void qRealArray::fftShiftInPlace(qDims dims) {
    uint32_t n = qCount(dims), h = n / 2;
    if (!elems_) return;
    qWorkPollPaced(h, [&](uint32_t b, uint32_t e) { std::swap_ranges(elems_ + b, elems_ + e, elems_ + (n - h) + b); });
}

void qRealArray::fftShift(const qData& source, qDims dims) {
    const double* s = source.realData();
    if (!s || !elems_) return;
    uint32_t n = qCount(dims), h = n / 2;
    if (n % 2) elems_[h] = s[h];
    qWorkPollPaced(h, [&](uint32_t b, uint32_t e) {
        std::memcpy(elems_ + (n - h) + b, s + b, (e - b) * sizeof(double));
        std::memcpy(elems_ + b, s + (n - h) + b, (e - b) * sizeof(double));
    });
}

// self holds n = dims[0] / 2 pairs (real part, imaginary part).
void qRealArray::packComplex(const qData& source, qDims dims) {
    const double* re = source.realData();
    const double* im = source.imagData();
    if (!re) return;
    qWorkPollPaced(qCount(dims) / 2, [&](uint32_t b, uint32_t e) {
        for (uint32_t i = b; i < e; ++i) {
            elems_[2 * i] = re[i];
            elems_[2 * i + 1] = im ? im[i] : 0.0;
        }
    });
}

void qRealArray::unpackComplex(const qData& target, qDims dims) {
    double* re = target.realData();
    double* im = target.imagData();
    if (!re || !im) return;
    qWorkPollPaced(qCount(dims) / 2, [&](uint32_t b, uint32_t e) {
        for (uint32_t i = b; i < e; ++i) {
            re[i] = elems_[2 * i];
            im[i] = elems_[2 * i + 1];
        }
    });
}

// --------------------------------------------------------- string numbers

void qRealArray::strLen(const qData& source, qDims dims) {
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) elems_[i] = static_cast<double>(source.stringAt(i).size());
    });
}

void qRealArray::strPos(const qData& text, const qData& sub, qDims dimsText, qDims dimsSub) {
    uint32_t n = qCount(dimsText);
    if (dimsSub && dimsSub[0] < n) n = dimsSub[0];
    auto position = [](const std::string& t, const std::string& s) {
        const std::size_t p = t.find(s);
        return p == std::string::npos ? -1.0 : static_cast<double>(p);
    };
    const std::string* texts = text.stringData();
    if (texts && !dimsSub) {
        // The common case, one needle for every string: no call per element.
        const std::string& needle = sub.stringValue();
        qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
            for (uint32_t i = from; i < to; ++i) elems_[i] = position(texts[i], needle);
        });
        return;
    }
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) elems_[i] = position(text.stringAt(i), dimsSub ? sub.stringAt(i) : sub.stringValue());
    });
}

void qRealArray::strToNum(const qData& source, qDims dims) {
    const uint32_t n = qCount(dims);
    if (const std::string* texts = source.stringData()) {
        qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
            for (uint32_t i = from; i < to; ++i) qStrToNumber(texts[i], elems_[i]);
        });
        return;
    }
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) qStrToNumber(source.stringAt(i), elems_[i]);
    });
}

void qRealArray::numToStr(qData& result, qDims dims) const {
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) result.setStringAt(i, qFormatG(elems_[i]));
    });
}

// ------------------------------------------------------- input and output

void qRealArray::parseFrom(qDims dims, int argc, const char* const* argv) {
    uint32_t n = qCount(dims), i = 0;
    if (argc >= 1 && argv && argv[0]) {
        std::istringstream in(argv[0]);
        for (; i < n; ++i)
            if (!qReadNumber(in, elems_[i])) break;
    }
    for (; i < n; ++i) elems_[i] = 0.0;
}

// The text of an array is written in paced blocks (a PRINT of millions of
// numbers takes seconds): a stop ends it after the block it came in, the
// writer then drops or keeps what is written as its statement does.
std::ostream& qRealArray::writeText(qDims dims, std::ostream& out, const int* width,
                                    const double* zero) const {
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) qWriteNumber(out, elems_[i], *width, zero);
    });
    return out;
}

void qRealArray::readText(qDims dims, qTextSource& in) {
    for (uint32_t i = 0, n = qCount(dims); i < n; ++i) {
        if (!in.skipToNumber()) return;
        in.readNumber(&elems_[i]);
    }
}

int qRealArray::readDataFile(qDims dims, qDataFile& file) {
    std::fstream& s = file.stream();
    uint32_t n = qCount(dims);
    if (file.isBinary()) {
        if (n == 0) return 1;
        const std::streamsize want = static_cast<std::streamsize>(8) * n;
        // A file that ends early fills the elements it holds whole; the
        // fraction of an element after them is consumed but stored nowhere,
        // so that no element is left half old and half new.
        std::streambuf* buf = s.rdbuf();
        const std::streampos here = buf->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
        const std::streampos end = buf->pubseekoff(0, std::ios_base::end, std::ios_base::in);
        buf->pubseekpos(here, std::ios_base::in);
        const std::streamoff left = here >= 0 && end >= here ? std::streamoff(end - here) : want;
        if (left >= want) return s.read(reinterpret_cast<char*>(elems_), want) ? 1 : 0;
        s.read(reinterpret_cast<char*>(elems_), left / 8 * 8);
        char fraction[8];
        s.read(fraction, sizeof fraction);  // reaches the end: eof and fail
        return 0;
    }
    for (uint32_t i = 0; i < n; ++i)
        if (!qReadNumber(s, elems_[i])) return 0;
    return 1;
}

void qRealArray::writeDataFile(qDims dims, qDataFile& file, int width, const double* zero) const {
    std::fstream& s = file.stream();
    uint32_t n = qCount(dims);
    if (file.isBinary()) {
        if (n) s.write(reinterpret_cast<const char*>(elems_), static_cast<std::streamsize>(8) * n);
        return;
    }
    // Paced as the text of PRINT is: a stopped WRITE leaves the elements
    // written so far in the file.
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) qWriteNumber(s, elems_[i], width, zero);
    });
}

void qRealArray::readElementFrom(qDims dims, const qData& text, int* pos) {
    const std::string& t = text.stringValue();
    if (*pos < 0 || static_cast<std::size_t>(*pos) >= t.size()) return;
    std::istringstream in(t.substr(static_cast<std::size_t>(*pos)));
    for (uint32_t i = 0, n = qCount(dims); i < n; ++i)
        if (!qReadNumber(in, elems_[i])) break;
    if (in.eof() || in.fail())
        *pos = static_cast<int>(t.size());
    else
        *pos += static_cast<int>(in.tellg());
}

void qRealArray::formatToString(qDims dims, qData& text, int precision, int width, int flags,
                                const double* zero) const {
    qFormatStream out;
    qApplyOutSettings(out, flags, precision);
    // In paced blocks: a stop leaves the text as it was.
    const bool whole = qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to && out; ++i) qWriteNumber(out, elems_[i], width, zero);
    });
    if (whole) text.setString(text.stringValue() + out.text());
}

void qRealArray::readTextAt(int i, qTextSource& in) {
    if (in.skipToNumber()) in.readNumber(&elems_[i]);
}

void qRealArray::readStreamAt(int i, std::istream& in) { qReadNumber(in, elems_[i]); }

std::ostream& qRealArray::writeStreamAt(int i, std::ostream& out, int width, const double* zero) const {
    return qWriteNumber(out, elems_[i], width, zero);
}

int qRealArray::readTape(qDims dims, qTape& tape) {
    tape.readBytes(elems_, 8 * qCount(dims));
    return tape.good() ? 1 : 0;
}

int qRealArray::writeTape(qDims dims, qTape& tape) const {
    tape.writeBytes(elems_, 8 * qCount(dims));
    return tape.good() ? 1 : 0;
}

int qRealArray::readFile(qDims dims, qFileStream& file) {
    if (file.failed()) return 0;
    uint32_t n = qCount(dims);
    if (n == 0) return 1;
    file.readRaw(elems_, std::size_t(8) * n);
    return file.good() ? 1 : 0;
}

int qRealArray::writeFile(qDims dims, qFileStream& file) const {
    if (file.failed()) return 0;
    uint32_t n = qCount(dims);
    if (n == 0) return 1;
    file.writeRaw(elems_, std::size_t(8) * n);
    return file.good() ? 1 : 0;
}

// ------------------------------------------------ numerical library entries

namespace {
// The source block of a copying form: the source's elements, or its one
// value standing for every element (then computed once into `one`).
const double* sourceBlock(const qData& s, double& one) {
    if (const double* p = s.realData()) return p;
    one = s.realValue();
    return &one;
}
// Applies a block routine from a source: a scalar source is computed once
// and copied to every element.
template <class F> void fromSource(double* e, const qData& s, uint32_t n, F f) {
    if (const double* p = s.realData()) {
        qWorkPollPaced(n, [&](uint32_t b, uint32_t end) { f(p + b, e + b, static_cast<long>(end - b)); });
        return;
    }
    double one = s.realValue(), r = 0.0;
    f(&one, &r, 1L);
    fillWith(e, n, r);
}
double valueAt(const qData& v, uint32_t i) {
    const double* p = v.realData();
    return p ? p[i] : v.realValue();
}
}  // namespace

#define QRA_BLOCK(Name, Routine)                                                                  \
    void qRealArray::Name##InPlace(qDims d) {                                                     \
        qWorkPollPaced(qCount(d), [this](uint32_t b, uint32_t end) {                              \
            Routine(this, elems_ + b, elems_ + b, static_cast<long>(end - b));                    \
        });                                                                                       \
    }                                                                                             \
    void qRealArray::Name(const qData& s, qDims d) {                                              \
        fromSource(elems_, s, qCount(d), [this](const double* in, double* out, long n) { Routine(this, in, out, n); }); \
    }
QRA_BLOCK(erf, erfArray)
QRA_BLOCK(gamma, gammaArray)
QRA_BLOCK(gammaLn, gammaLnArray)
#undef QRA_BLOCK

#define QRA_ORDER(Name, Routine)                                                                  \
    void qRealArray::Name##InPlace(int order, qDims d) {                                          \
        qWorkPollPaced(qCount(d), [this, order](uint32_t b, uint32_t end) {                       \
            Routine(this, static_cast<unsigned>(order), elems_ + b, elems_ + b, static_cast<long>(end - b)); \
        });                                                                                       \
    }                                                                                             \
    void qRealArray::Name(int order, const qData& s, qDims d) {                                   \
        fromSource(elems_, s, qCount(d), [this, order](const double* in, double* out, long n) {   \
            Routine(this, static_cast<unsigned>(order), in, out, n);                              \
        });                                                                                       \
    }
QRA_ORDER(besselJ, besselJArray)
QRA_ORDER(besselY, besselYArray)
QRA_ORDER(reserved1, reserved1Array)
QRA_ORDER(reserved2, reserved2Array)
#undef QRA_ORDER

// The slopes (or spline coefficients) are computed for the table, the
// interpolant is evaluated only when that succeeded, and the blocks are
// released in every case.
void qRealArray::linInterpInPlace(const double* y, const double* x, uint32_t count, qDims d, int* err) {
    linInterp(y, x, count, *this, d, err);
}
void qRealArray::linInterp(const double* y, const double* x, uint32_t count, const qData& s, qDims d, int* err) {
    double* slopes = nullptr;
    linearSlopes(this, y, x, count, &slopes, err);
    if (*err <= RTE_LAST_WARNING) linInterpRow(y, x, count, slopes, s, d);
    qFree(slopes);
}
void qRealArray::linInterpRowInPlace(const double* y, const double* x, uint32_t count, const double* slopes,
                                     qDims d) {
    linInterpRow(y, x, count, slopes, *this, d);
}
void qRealArray::linInterpRow(const double* y, const double* x, uint32_t count, const double* slopes,
                              const qData& s, qDims d) {
    fromSource(elems_, s, qCount(d), [&](const double* in, double* out, long n) {
        linearEvaluate(this, y, x, count, slopes, out, in, n);
    });
}
void qRealArray::splineInterpInPlace(const double* y, const double* x, uint32_t count, qDims d, int* err) {
    splineInterp(y, x, count, *this, d, err);
}
void qRealArray::splineInterp(const double* y, const double* x, uint32_t count, const qData& s, qDims d,
                              int* err) {
    double *b = nullptr, *c = nullptr, *dd = nullptr;
    naturalSpline(this, y, x, count, &b, &c, &dd, err);
    if (*err <= RTE_LAST_WARNING) splineInterpRow(y, x, count, b, c, dd, s, d);
    qFree(b);
    qFree(c);
    qFree(dd);
}
void qRealArray::splineInterpRowInPlace(const double* y, const double* x, uint32_t count, const double* b,
                                        const double* c, const double* dd, qDims d) {
    splineInterpRow(y, x, count, b, c, dd, *this, d);
}
void qRealArray::splineInterpRow(const double* y, const double* x, uint32_t count, const double* b,
                                 const double* c, const double* dd, const qData& s, qDims d) {
    fromSource(elems_, s, qCount(d), [&](const double* in, double* out, long n) {
        splineEvaluate(this, y, x, count, b, c, dd, out, in, n);
    });
}

void qRealArray::fitLine(const double* x, const double* y, const double* sigma, qDims d) {
    fitStraightLine(this, x, y, sigma, static_cast<long>(qCount(d)), elems_);
}

void qRealArray::fitPolynomial(int toPowers, int terms, const double* x, const double* y, const double* sigma,
                               qDims d, int* err) {
    fitChebyshev(this, toPowers != 0, x, y, sigma, static_cast<long>(qCount(d)), elems_, terms, err);
}

// basis: one row per point, one column per basis function. The rows are
// overwritten by the solver; the caller hands a copy of a program variable.
void qRealArray::fitBasis(const qData& basis, const double* y, const double* sigma, qDims bd, int* err) {
    if (!bd) return;
    qRowList rows(basis, bd[0]);
    if (!rows.ok()) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    fitBasisFunctions(this, rows.get(), static_cast<int>(bd[1]), y, sigma, static_cast<long>(bd[0]), elems_, err);
}

void qRealArray::rootOfFunctionInPlace(const qFuncRef& f, qDims d, double tol, int* err) {
    if (!f.evaluator) return;
    findFunctionRoots(this, *f.evaluator, elems_, elems_, static_cast<long>(qCount(d)), tol, err);
}
void qRealArray::rootOfFunction(const qFuncRef& f, const qData& s, qDims d, double tol, int* err) {
    if (!f.evaluator) return;
    double one;
    const double* x0 = sourceBlock(s, one);
    if (x0 == &one) {
        fillWith(elems_, qCount(d), one);
        findFunctionRoots(this, *f.evaluator, elems_, elems_, static_cast<long>(qCount(d)), tol, err);
        return;
    }
    findFunctionRoots(this, *f.evaluator, x0, elems_, static_cast<long>(qCount(d)), tol, err);
}

// The running integral replaces the samples: they are read from a copy.
void qRealArray::integSamplesInPlace(const double* x, qDims d, int* err) {
    uint32_t n = qCount(d);
    double* y = qBlockNew<double>(n, elems_);
    if (!y) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    splineRunningIntegral(this, y, x, elems_, static_cast<long>(n), err);
    qFree(y);
}
void qRealArray::integSamples(const double* y, const double* x, qDims d, int* err) {
    if (y == elems_) return integSamplesInPlace(x, d, err);
    splineRunningIntegral(this, y, x, elems_, static_cast<long>(qCount(d)), err);
}
void qRealArray::derivSamplesInPlace(const double* x, qDims d, int* err) {
    splineDerivative(this, elems_, x, elems_, static_cast<long>(qCount(d)), err);
}
void qRealArray::derivSamples(const double* y, const double* x, qDims d, int* err) {
    splineDerivative(this, y, x, elems_, static_cast<long>(qCount(d)), err);
}

namespace {
// f at one abscissa through the evaluator.
double evaluateAt(qFunctionEvaluator& f, double x, int* err) {
    double v = x;
    f.evaluate(&v, 1, err);
    return v;
}
}  // namespace

// Element 0 becomes 0 and element i the integral from x0 to xi, summed
// interval by interval; f at each upper limit is handed on to the next
// interval. The loop stops at the first error, leaving later elements. An
// interval short of its accuracy is no error: its estimate counts, the
// warning is set aside for the next interval (a pending code would stop
// the nested runs) and reported at the end, as ROOT does for its elements.
void qRealArray::integFunction(const qFuncRef& f, const qData& s, qDims d, double eps, qFuncContext* ctx) {
    if (!f.evaluator || !ctx || !ctx->err || *ctx->err > RTE_LAST_WARNING) return;
    int* err = ctx->err;
    const int entry = *err;
    uint32_t n = qCount(d);
    if (n == 0) return;
    double prev = valueAt(s, 0);
    double fa = evaluateAt(*f.evaluator, prev, err);
    if (*err != entry) return;
    long double total = 0.0L;
    elems_[0] = 0.0;
    bool notConverging = false;
    // Every element runs the user's function many times: the poll is
    // asked between elements (a clock reading until its interval passed).
    for (uint32_t i = 1; i < n && !qWorkPollStop(); ++i) {
        double xi = valueAt(s, i);
        total += integrateFunction(this, *f.evaluator, prev, xi, &fa, eps, err);
        if (*err > RTE_LAST_WARNING) return;
        elems_[i] = static_cast<double>(total);
        if (*err == RTE_NOT_CONVERGING && entry != RTE_NOT_CONVERGING) {
            notConverging = true;
            *err = entry;
        }
        if (*err != entry) return;
        prev = xi;
    }
    if (notConverging) *err = RTE_NOT_CONVERGING;
}
void qRealArray::integFunctionInPlace(const qFuncRef& f, qDims d, double eps, qFuncContext* ctx) {
    integFunction(f, *this, d, eps, ctx);
}

// Element i becomes the integral from low's element i to high's element i;
// f is evaluated at each lower limit first. The loop stops at the first
// error; an integral short of its accuracy keeps its estimate and the loop
// goes on, with the warning reported at the end (as for INTEG above).
void qRealArray::defIntFunction(const qFuncRef& f, const qData& low, const qData& high, qDims d, double eps,
                                qFuncContext* ctx) {
    if (!f.evaluator || !ctx || !ctx->err || *ctx->err > RTE_LAST_WARNING) return;
    int* err = ctx->err;
    const int entry = *err;
    bool notConverging = false;
    for (uint32_t i = 0, n = qCount(d); i < n && !qWorkPollStop(); ++i) {
        double a = valueAt(low, i), b = valueAt(high, i);
        double fa = evaluateAt(*f.evaluator, a, err);
        if (*err != entry) return;
        double v = integrateFunction(this, *f.evaluator, a, b, &fa, eps, err);
        if (*err > RTE_LAST_WARNING) return;
        elems_[i] = v;
        if (*err == RTE_NOT_CONVERGING && entry != RTE_NOT_CONVERGING) {
            notConverging = true;
            *err = entry;
        }
        if (*err != entry) return;
    }
    if (notConverging) *err = RTE_NOT_CONVERGING;
}
void qRealArray::defIntFunctionInPlace(const qFuncRef& f, const qData& high, qDims d, double eps,
                                       qFuncContext* ctx) {
    defIntFunction(f, *this, high, d, eps, ctx);
}

// The derivative at each element; the loop goes on after errors (it only
// stops, as every element loop, at an error of 5 or more).
void qRealArray::derivFunction(const qFuncRef& f, const qData& s, qDims d, int* err) {
    if (!f.evaluator) return;
    for (uint32_t i = 0, n = qCount(d); i < n && *err <= RTE_LAST_WARNING && !qWorkPollStop(); ++i)
        elems_[i] = differentiateFunction(this, *f.evaluator, valueAt(s, i), err);
}
void qRealArray::derivFunctionInPlace(const qFuncRef& f, qDims d, int* err) { derivFunction(f, *this, d, err); }

// A x = b for the n unknowns; nothing is solved when the row list cannot be
// had.
void qRealArray::linSol(const qData& A, const qData& b, qDims d, int* err) {
    uint32_t n = qCount(d);
    qRowList rows(A, n);
    if (!rows.ok()) return;
    const double* pb = b.realData();
    if (pb && pb != elems_) std::memmove(elems_, pb, n * sizeof(double));
    solveLinear(this, rows.get(), elems_, static_cast<int>(n), err);
}

// Least squares through the singular value decomposition; dims are A's
// (rows, columns) and self has one element per column. A is not changed.
void qRealArray::linSolSvd(const qData& A, const qData& b, qDims d, int* err) {
    if (!d) return;
    qRowList rows(A, d[0]);
    const double* pb = b.realData();
    if (!rows.ok() || !pb) return;
    solveLeastSquaresSvdCopy(this, rows.get(), pb, elems_, static_cast<int>(d[0]), static_cast<int>(d[1]), err);
}
