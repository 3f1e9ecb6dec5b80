/*
 * Stores an array of complex numbers as two separate blocks of doubles, one for real and one for
 * imaginary parts, and runs arithmetic, element functions, tests, input/output and numerical
 * kernels over them. The element count comes from the qDims handed to a call, which has to match
 * the blocks. Operands arrive as qData and are read through their data blocks, or as one value
 * when they have no block. Binary operations pass from thin methods through combine, inPlace or
 * broadcastRow to a loop chosen by operand kind, and unary ones mostly through mapInPlace or
 * mapFrom. Long loops mostly run in paced blocks that can be stopped part way, which leaves the
 * later elements unprocessed.
 */
#include "values/qcomplexarray.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <type_traits>

#include "foundation/qstream.h"
#include "values/qcomplexmath.h"
#include "values/numlib/qcalculus.h"
#include "values/numlib/qfft.h"
#include "values/numlib/qinterp.h"
#include "values/numlib/qlinalg.h"
#include "values/numlib/qtranscend.h"
#include "values/qdatafile.h"
#include "values/qrandom.h"
#include "values/qexttrig.h"
#include "values/qreal.h"
#include "values/qrowlist.h"
#include "values/qtextsource.h"
#include "values/qvalueio.h"
#include "values/qworkpoll.h"

namespace {
// The gap between 1.0 and the next larger double (2^-52), used by partMatches as a relative
// tolerance.
constexpr double kEpsilon = 2.220446049250313e-16;

// ----------------------------------------------------------- operand views
//
// An operand of the arithmetic is a scalar (kind 0), a real array (kind 1)
// or a complex array (kind 2). The element loops are instantiated for each
// pair of kinds so that the inner loops read the blocks directly.
struct Opnd {
    // Both pointers are borrowed from the operand, so a view must not outlive it. A null im beside
    // a set re is what marks a real array.
    const double* re = nullptr;
    const double* im = nullptr;
    // The value of a scalar operand; the loops read it for kind 0 and ignore the block pointers.
    double sr = 0.0, si = 0.0;
};

// The caller decides whether v counts as an array, and must give kindOf the same answer, because
// the kind selects which of these fields are read.
Opnd viewOf(const qData& v, bool array) {
    Opnd o;
    if (array) {
        o.re = v.realData();
        o.im = v.imagData();
    } else {
        o.sr = v.realValue();
        o.si = v.imagValue();
    }
    return o;
}
int kindOf(const Opnd& o, bool array) { return !array ? 0 : (o.im ? 2 : 1); }

// K is fixed at compile time, so a scalar costs no test inside the loop and ignores i; kinds 1 and
// 2 read the real block alike.
template <int K> inline double R(const Opnd& o, uint32_t i) {
    if constexpr (K == 0) return o.sr;
    else return o.re[i];
}
// For kind 1 the imaginary part is the constant 0.0, so the null im pointer of a real array is not
// dereferenced.
template <int K> inline double I(const Opnd& o, uint32_t i) {
    if constexpr (K == 0) return o.si;
    else if constexpr (K == 1) return 0.0;
    else return o.im[i];
}

// The kinds are handed to op as integral_constant objects, so a generic lambda can branch on their
// types at compile time. The operand parts travel by value, which lets op write r and m even when
// rr and ri are the blocks being read, as inPlace needs.
template <int KA, int KB, class Op>
void loop(double* rr, double* ri, const Opnd& a, const Opnd& b, uint32_t from, uint32_t to, Op op) {
    std::integral_constant<int, KA> ka;
    std::integral_constant<int, KB> kb;
    for (uint32_t i = from; i < to; ++i) op(ka, kb, rr[i], ri[i], R<KA>(a, i), I<KA>(a, i), R<KB>(b, i), I<KB>(b, i));
}

template <class Op>
void dispatchRange(double* rr, double* ri, const Opnd& a, int ka, const Opnd& b, int kb, uint32_t from,
                   uint32_t to, Op op) {
    // The pair of kinds is read as a two-digit number in base 3: a complex array (2) with a scalar
    // (0) gives 6, and two complex arrays give 8, the default case.
    switch (ka * 3 + kb) {
    case 0: loop<0, 0>(rr, ri, a, b, from, to, op); break;
    case 1: loop<0, 1>(rr, ri, a, b, from, to, op); break;
    case 2: loop<0, 2>(rr, ri, a, b, from, to, op); break;
    case 3: loop<1, 0>(rr, ri, a, b, from, to, op); break;
    case 4: loop<1, 1>(rr, ri, a, b, from, to, op); break;
    case 5: loop<1, 2>(rr, ri, a, b, from, to, op); break;
    case 6: loop<2, 0>(rr, ri, a, b, from, to, op); break;
    case 7: loop<2, 1>(rr, ri, a, b, from, to, op); break;
    default: loop<2, 2>(rr, ri, a, b, from, to, op); break;
    }
}

// The same in paced blocks that ask for Stop (values/qworkpoll.h).
template <class Op>
void dispatch(double* rr, double* ri, const Opnd& a, int ka, const Opnd& b, int kb, uint32_t from,
              uint32_t to, Op op) {
    // The poll counts blocks from 0, so from is added back: for the range 3 to 10 it hands out 7
    // items, and its block 0 to 4 covers elements 3 to 6.
    qWorkPollPaced(to - from, [&](uint32_t b0, uint32_t e0) {
        dispatchRange(rr, ri, a, ka, b, kb, from + b0, from + e0, op);
    });
}

// The element formulas. kb tells a real array divisor / addend (kind 1)
// from a complex one or a scalar.
template <class KB> constexpr bool realArray(KB) { return KB::value == 1; }

// With a real array as addend, ai is passed through rather than added to 0.0, which also keeps a
// negative zero: -0.0 + 0.0 would give +0.0.
const auto opAdd = [](auto, auto kb, double& r, double& m, double ar, double ai, double br, double bi) {
    r = ar + br;
    m = realArray(kb) ? ai : ai + bi;
};
const auto opSub = [](auto, auto kb, double& r, double& m, double ar, double ai, double br, double bi) {
    r = ar - br;
    m = realArray(kb) ? ai : ai - bi;
};
// A real array factor scales the two parts separately. The full formula would multiply by an
// imaginary 0 as well, and an infinite part times 0 is NaN: (inf + 1i) times 2 keeps its imaginary
// part 2 here.
const auto opMul = [](auto, auto kb, double& r, double& m, double ar, double ai, double br, double bi) {
    if constexpr (realArray(decltype(kb){})) {
        r = ar * br;
        m = ai * br;
    } else {
        // For (1+2i)(3+4i) this gives x = 3*1 - 4*2 = -5 and m = 4*1 + 3*2 = 10.
        double x = br * ar - bi * ai;
        m = bi * ar + br * ai;
        r = x;
    }
};
const auto opDiv = [](auto, auto kb, double& r, double& m, double ar, double ai, double br, double bi) {
    if constexpr (realArray(decltype(kb){})) {
        r = ar / br;
        m = ai / br;
    } else {
        // The last argument is true when the divisor is a scalar and false when it is a complex
        // array; real arrays were handled above by dividing the parts.
        qCplx q = qcDivide(ar, ai, br, bi, decltype(kb)::value == 0);
        r = q.re;
        m = q.im;
    }
};
// Both parts are reduced by the real part of b, whose imaginary part is ignored. fmod keeps the
// sign of the dividend, so 7.5-4i modulo 3 gives 1.5-1i, and a zero br gives NaN.
const auto opMod = [](auto, auto, double& r, double& m, double ar, double ai, double br, double) {
    r = std::fmod(ar, br);
    m = std::fmod(ai, br);
};
const auto opPow = [](auto, auto, double& r, double& m, double ar, double ai, double br, double bi) {
    bool realOnly;
    // qcPower reports through realOnly that its imaginary result is not to be used; the element
    // then keeps the imaginary part of the base.
    qCplx p = qcPower(ar, ai, br, bi, realOnly);
    r = p.re;
    m = realOnly ? ai : p.im;
};

// Element i of an array operand as a pair (a real array's imaginary part 0).
inline qCplx elem(const Opnd& o, uint32_t i) { return {o.re[i], o.im ? o.im[i] : 0.0}; }

// Says how the elements past the end of the shorter operand are filled. combine takes one value
// for each side, because a longer a and a longer b differ: a minus nothing is a, but nothing minus
// b is -b.
enum class Tail { Copy, Negate, Zero, DivZero, PowZero, HalfPi };

// Fills the elements from `from` up to `to` using the one operand that still has values there. An
// empty range does nothing, so combine can call it for both operands without testing which is
// longer.
void writeTail(double* rr, double* ri, const Opnd& o, uint32_t from, uint32_t to, Tail t) {
    volatile double zero = 0.0;  // a real division, so the zero-divide status is raised
    for (uint32_t i = from; i < to; ++i) {
        qCplx e = elem(o, i);
        switch (t) {
        case Tail::Copy: rr[i] = e.re; ri[i] = e.im; break;
        case Tail::Negate: rr[i] = -e.re; ri[i] = -e.im; break;
        case Tail::Zero: rr[i] = 0.0; ri[i] = 0.0; break;
        // Both parts come from the real part alone: -3+2i gives minus infinity twice, and 0+2i
        // gives NaN twice.
        case Tail::DivZero: rr[i] = ri[i] = e.re / zero; break;
        case Tail::PowZero:
            rr[i] = 1.0;  // z^0, and 0^0 too
            ri[i] = 0.0;
            break;
        case Tail::HalfPi: rr[i] = qcm::kHalfPi; ri[i] = 0.0; break;
        }
    }
}

// self = a op b over the broadcast pairs, with the tails of unequal arrays.
template <class Op>
void combine(double* rr, double* ri, const qData& a, const qData& b, qDims dA, qDims dB, Op op,
             Tail tailA, Tail tailB) {
    // Null dims mark a scalar operand here, whereas inPlace goes by whether the operand has a
    // block.
    Opnd A = viewOf(a, dA != nullptr), B = viewOf(b, dB != nullptr);
    int ka = kindOf(A, dA != nullptr), kb = kindOf(B, dB != nullptr);
    // With two arrays the lengths are their first dimensions, and op runs over the common part.
    // The result blocks must have room for the longer of the two.
    if (dA && dB) {
        uint32_t nA = dA[0], nB = dB[0], m = std::min(nA, nB);
        dispatch(rr, ri, A, ka, B, kb, 0, m, op);
        // At most one of these two calls writes anything. With nA = 5 and nB = 3, m is 3: the
        // first fills elements 3 and 4 from a, and the second gets the empty range 3 to 3.
        writeTail(rr, ri, A, m, nA, tailA);
        writeTail(rr, ri, B, m, nB, tailB);
    } else {
        // One array with a scalar runs over the array's first dimension; two scalars make a single
        // element.
        uint32_t n = dA ? dA[0] : (dB ? dB[0] : 1u);
        dispatch(rr, ri, A, ka, B, kb, 0, n, op);
    }
}

// self = self op b, b an array of the same count or a scalar.
template <class Op>
void inPlace(double* rr, double* ri, const qData& b, qDims dims, Op op) {
    // Self is both the left operand and the result, and it counts as kind 2 since it has both
    // blocks. That works because loop reads the pair of an element before op stores the new one.
    Opnd A;
    A.re = rr;
    A.im = ri;
    // An array b is not checked against dims: it has to supply at least qCount(dims) elements, as
    // there is no tail handling here.
    bool bArray = b.realData() != nullptr;
    Opnd B = viewOf(b, bArray);
    dispatch(rr, ri, A, 2, B, kindOf(B, bArray), 0, qCount(dims), op);
}

// self[k] = x op row[k], x element ia of a.
template <class Op>
void broadcastRow(double* rr, double* ri, const qData& a, uint32_t ia, const qData& row, uint32_t count, Op op) {
    // The single element of a is held as a scalar view, so it is read once and reused for the
    // whole row. It stays on the left of op, which matters for subtraction, division and power.
    Opnd A;
    A.sr = a.realAt(ia);
    A.si = a.imagAt(ia);
    Opnd B = viewOf(row, true);
    dispatch(rr, ri, A, 0, B, kindOf(B, true), 0, count, op);
}

// ------------------------------------------------------- element functions

// Over many elements the functions go in paced blocks that ask for Stop
// (values/qworkpoll.h): a stopped one leaves the elements after its block.
template <class F> void mapInPlace(double* re, double* im, qDims dims, F f) {
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) {
            // The whole result pair is taken before either part is stored, since both new parts
            // may depend on both old ones.
            qCplx r = f(re[i], im[i]);
            re[i] = r.re;
            im[i] = r.im;
        }
    });
}
// A source without an imaginary block (a real array) has imaginary parts 0.
template <class F> void mapFrom(double* re, double* im, const qData& s, qDims dims, F f) {
    const double* sr = s.realData();
    const double* si = s.imagData();
    uint32_t n = qCount(dims);
    // A scalar source is evaluated once and its result copied to all elements, so f has to depend
    // on its arguments alone.
    if (!sr) {
        qCplx r = f(s.realValue(), s.imagValue());
        qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
            std::fill(re + from, re + to, r.re);
            std::fill(im + from, im + to, r.im);
        });
        return;
    }
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) {
            qCplx r = f(sr[i], si ? si[i] : 0.0);
            re[i] = r.re;
            im[i] = r.im;
        }
    });
}

// The rounding of the complex kind multiplies by the reciprocal of the
// step (taken in extended precision); only trunc divides.
double roundPart(double x, double s) {
    // A step of 1 needs no scaling and goes straight to the shared rounding helper.
    if (s == 1.0) return qRoundStep(x, 1.0);
    long double q = 1.0L / s;
    // Adding 0.5 before floor sends halves towards plus infinity. With s = 0.25, x = 2.4 scales to
    // 9.6 and gives 10 steps, 2.5, while x = -0.625 scales to -2.5 and gives -2 steps, -0.5.
    return s * std::floor(static_cast<double>(x * q) + 0.5);
}
double floorPart(double x, double s) {
    if (s == 1.0) return std::floor(x);
    long double q = 1.0L / s;
    // The scaled value is narrowed to double before floor, so a product within rounding distance
    // of a whole number counts as that number. Floor goes downwards for negatives: -1.1 with s =
    // 0.5 scales to -2.2, then -3, and gives -1.5.
    return s * std::floor(static_cast<double>(x * q));
}
double ceilPart(double x, double s) {
    if (s == 1.0) return std::ceil(x);
    long double q = 1.0L / s;
    // The mirror of floorPart: -1.1 with s = 0.5 scales to -2.2, then -2, and gives -1.0.
    return s * std::ceil(static_cast<double>(x * q));
}

template <class F> void roundEach(double* re, double* im, const double* sr, const double* si, uint32_t n, F f) {
    // The two parts are rounded independently with the same function. Source and result may be the
    // same blocks, because each value is read before its own position is written; without an
    // imaginary block the result gets zeros.
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) {
            re[i] = f(sr[i]);
            im[i] = si ? f(si[i]) : 0.0;
        }
    });
}

// Exchanges the first floor(n/2) elements with the last floor(n/2); an odd
// count keeps its middle element in place (e0..e4 -> e3 e4 e2 e0 e1).
template <class T> void halfSwap(T* p, uint32_t n) {
    uint32_t h = n / 2;
    qWorkPollPaced(h, [&](uint32_t from, uint32_t to) { std::swap_ranges(p + from, p + to, p + (n - h) + from); });
}
// Where element i of the source goes in a half swap.
inline uint32_t halfPartner(uint32_t i, uint32_t n) {
    // For n = 5, h is 2 and the indexes 0 1 2 3 4 go to 3 4 2 0 1. The mapping is its own inverse,
    // so it serves equally to say where an element comes from.
    uint32_t h = n / 2;
    if (i < h) return i + (n - h);
    if (i >= n - h) return i - (n - h);
    return i;
}

// Reads with `read` from the rest of the string from *pos on and advances
// *pos by what the stream consumed (to the end when it ran out).
template <class F> void readFromStringAt(const std::string& text, int* pos, F read) {
    // A position outside the text leaves both *pos and the elements as they were.
    if (*pos < 0 || static_cast<std::size_t>(*pos) >= text.size()) return;
    std::istringstream in(text.substr(static_cast<std::size_t>(*pos)));
    read(in);
    // This test has to come before tellg, which returns -1 on a failed stream. tellg counts from
    // the start of the substring, hence the addition to the old *pos.
    if (in.eof() || in.fail())
        *pos = static_cast<int>(text.size());
    else
        *pos += static_cast<int>(in.tellg());
}
}  // namespace

// ------------------------------------------------------------------ storage

qComplexArray::qComplexArray(uint32_t n) {
    // A null source asks for zeroed blocks, so a new array starts as all 0+0i. Failed allocations
    // do not surface here; madeComplex finds them through isValid.
    re_ = qBlockNew<double>(n, nullptr);
    im_ = qBlockNew<double>(n, nullptr);
}

qComplexArray::qComplexArray(uint32_t n, qUnfilled) {
    // The blocks are taken without clearing or copying, so a caller using the qUnfilled tag has to
    // store an element before reading it.
    re_ = static_cast<double*>(qAlloc(qBlockBytes<double>(n), false));
    // The second block is not requested once the first has failed; both pointers are then null.
    im_ = re_ ? static_cast<double*>(qAlloc(qBlockBytes<double>(n), false)) : nullptr;
}

qComplexArray::qComplexArray(uint32_t n, const double* re, const double* im) {
    // Both blocks are copies of n values, so the caller keeps its own. A null im gives zero
    // imaginary parts, which turns real data into a complex array.
    re_ = qBlockNew<double>(n, re);
    im_ = qBlockNew<double>(n, im);
}

void qComplexArray::freeElements(qDims) {
    // The array owns both blocks. Resetting the pointers keeps a later use or second call from
    // reaching freed memory.
    qFree(re_);
    qFree(im_);
    re_ = im_ = nullptr;
}

void qComplexArray::fillReal(qDims dims, const double* x) {
    if (!re_) return;
    // Copied out before the fill begins, so x may point into re_ itself. The imaginary parts are
    // left as they are.
    const double v = *x;
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) { std::fill(re_ + from, re_ + to, v); });
}

// In blocks, as the element arrays fill (qelemarray.h): a stopped run
// leaves the rest as it was.
void qComplexArray::fillFrom(qDims dims, const qData& v) {
    if (!isValid()) return;
    // The value is read once, before any element changes, and the same pair goes to all elements.
    const double re = v.realValue(), im = v.imagValue();
    qWorkPollFill(qCount(dims), [&](uint32_t from, uint32_t to) {
        std::fill(re_ + from, re_ + to, re);
        std::fill(im_ + from, im_ + to, im);
    });
}

// Index i goes to the blocks unchecked, so the caller must keep it within the array and must have
// valid blocks. A source without imaginary parts is dealt with by its own imagAt.
void qComplexArray::copyElement(uint32_t i, const qData& source, uint32_t j) {
    re_[i] = source.realAt(j);
    im_[i] = source.imagAt(j);
}

void qComplexArray::zeroElements(qDims dims) {
    if (!isValid()) return;
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        // All bits zero is +0.0 in the IEEE double format, so clearing bytes clears the numbers.
        std::memset(re_ + from, 0, (to - from) * sizeof(double));
        std::memset(im_ + from, 0, (to - from) * sizeof(double));
    });
}

void qComplexArray::appendRowPointers(qDims, void** realList, void** imagList, int* counter) {
    // The lists receive borrowed pointers, not copies. Both use the same slot and the counter
    // moves once per call, so a row's real and imaginary blocks stay at the same index: a counter
    // of 2 fills slot 2 in each list and leaves 3.
    realList[*counter] = re_;
    if (imagList) imagList[*counter] = im_;
    ++*counter;
}

namespace {
// Takes over a newly built array and hands it on only if its blocks were obtained; otherwise it
// deletes the array, which also covers the case where one of the two blocks was allocated. On
// success *err is not touched.
qData* madeComplex(qComplexArray* r, int* err) {
    if (!r || !r->isValid()) {
        delete r;
        *err = RTE_OUT_OF_MEMORY;
        return nullptr;
    }
    return r;
}
}  // namespace

qData* qComplexArray::newEmpty(qDims dims, int* err) const {
    // The size comes from dims alone, so the new array may have a different count from this one.
    return madeComplex(new qComplexArray(qCount(dims)), err);
}

qData* qComplexArray::clone(qDims dims, int* err) const {
    // dims must describe this array's present size, because that many elements are read from both
    // blocks.
    return madeComplex(new qComplexArray(qCount(dims), re_, im_), err);
}

void qComplexArray::resize(qDims oldDims, qDims newDims, int* err) {
    uint32_t o = qCount(oldDims), n = qCount(newDims);
    // What matters is the count, not the shape: going from 2 by 3 to 3 by 2 keeps the six elements
    // and their order, and nothing is moved.
    if (o == n && isValid()) return;
    if (!qBlockResize(re_, o, n)) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    if (!qBlockResize(im_, o, n)) *err = RTE_OUT_OF_MEMORY;
}

void qComplexArray::maskedAssign(const qData& source, qDims dims, const qData* mask, int invert) {
    if (!isValid()) return;
    uint32_t n = qCount(dims);
    const double* sr = source.realData();
    const double* si = source.imagData();
    // A source that shares the real block is taken to be this array, and assigning it to itself
    // changes nothing, masked or not.
    if (sr == re_) return;
    // Without a mask an array source is copied as whole blocks, with no pacing. memmove allows
    // overlapping blocks, and a real source clears the imaginary parts.
    if (!mask && sr) {
        std::memmove(re_, sr, n * sizeof(double));
        if (si)
            std::memmove(im_, si, n * sizeof(double));
        else
            std::memset(im_, 0, n * sizeof(double));
        return;
    }
    // Reached with a mask, or with a scalar source that may have none; in that case the view is
    // built from a null mask.
    qMaskView m = qMaskView::of(mask, invert);
    // Paced, as the other element arrays' masked assignment.
    if (sr) {
        qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
            for (uint32_t i = from; i < to; ++i)
                if (m.selects(i)) {
                    re_[i] = sr[i];
                    im_[i] = si ? si[i] : 0.0;
                }
        });
    } else {
        // The scalar is read once before the loop, and the elements that the mask leaves out keep
        // their old values.
        double x = source.realValue(), y = source.imagValue();
        qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
            for (uint32_t i = from; i < to; ++i)
                if (m.selects(i)) {
                    re_[i] = x;
                    im_[i] = y;
                }
        });
    }
}

void qComplexArray::zeroWhereMask(qDims dims, const qData* mask, int sense) {
    if (!isValid() || !mask) return;
    // Any nonzero sense is brought to 1 before it is used as the invert flag. Without a mask the
    // method has already returned, so nothing is cleared by default.
    qMaskView m = qMaskView::of(mask, sense ? 1 : 0);
    for (uint32_t i = 0, n = qCount(dims); i < n; ++i)
        if (m.selects(i)) re_[i] = im_[i] = 0.0;
}

void qComplexArray::maskedCopyRange(uint32_t start, const qData& source, uint32_t count,
                                    const qData* mask, int invert) {
    if (!isValid()) return;
    const double* sr = source.realData();
    const double* si = source.imagData();
    qMaskView m = qMaskView::of(mask, invert);
    // A scalar source sets the one element at start, if the mask selects it, whatever count says.
    if (!sr) {
        if (m.selects(start)) {
            re_[start] = source.realValue();
            im_[start] = source.imagValue();
        }
        return;
    }
    if (!mask) {
        // Source elements are counted from 0 while the result begins at start: with start = 4 and
        // count = 2, source elements 0 and 1 land in 4 and 5.
        std::memmove(re_ + start, sr, count * sizeof(double));
        if (si)
            std::memmove(im_ + start, si, count * sizeof(double));
        else
            std::memset(im_ + start, 0, count * sizeof(double));
        return;
    }
    // The mask is indexed by the position in this array, not in the source: with start = 4, source
    // element 0 is governed by mask element 4.
    for (uint32_t k = 0; k < count; ++k)
        if (m.selects(start + k)) {
            re_[start + k] = sr[k];
            im_[start + k] = si ? si[k] : 0.0;
        }
}

void qComplexArray::divideByZero(const qData& source, qDims dims) {
    // Volatile keeps the division from being worked out at compile time, so it happens at run time
    // and sets the floating-point status. Both parts receive the real part over zero: 2+5i becomes
    // two infinities, 0+5i two NaNs.
    volatile double zero = 0.0;
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) re_[i] = im_[i] = source.realAt(i) / zero;
    });
}

// --------------------------------------------------------------- arithmetic

void qComplexArray::addInPlace(const qData& b, qDims d) { inPlace(re_, im_, b, d, opAdd); }
void qComplexArray::subtractInPlace(const qData& b, qDims d) { inPlace(re_, im_, b, d, opSub); }
void qComplexArray::multiplyInPlace(const qData& b, qDims d) { inPlace(re_, im_, b, d, opMul); }
void qComplexArray::divideInPlace(const qData& b, qDims d) { inPlace(re_, im_, b, d, opDiv); }
void qComplexArray::moduloInPlace(const qData& b, qDims d) { inPlace(re_, im_, b, d, opMod); }
void qComplexArray::powerInPlace(const qData& b, qDims d) { inPlace(re_, im_, b, d, opPow); }

// A missing addend counts as 0, so the tail of either operand is copied: {1, 2, 3} + {10, 20}
// gives {11, 22, 3}.
void qComplexArray::add(const qData& a, const qData& b, qDims dA, qDims dB) {
    combine(re_, im_, a, b, dA, dB, opAdd, Tail::Copy, Tail::Copy);
}
// Where a has run out the result is 0 - b: {1} - {5, 7} gives {-4, -7}.
void qComplexArray::subtract(const qData& a, const qData& b, qDims dA, qDims dB) {
    combine(re_, im_, a, b, dA, dB, opSub, Tail::Copy, Tail::Negate);
}
// A missing factor counts as 0, whichever operand is the shorter.
void qComplexArray::multiply(const qData& a, const qData& b, qDims dA, qDims dB) {
    combine(re_, im_, a, b, dA, dB, opMul, Tail::Zero, Tail::Zero);
}
// The dividend's tail is divided by the missing zeros: infinities (or NaN)
// in both parts and the zero-divide status that becomes error 2.
void qComplexArray::divide(const qData& a, const qData& b, qDims dA, qDims dB) {
    // A longer divisor is the easy side: the missing dividend is 0, so its tail gives zeros and
    // raises nothing.
    combine(re_, im_, a, b, dA, dB, opDiv, Tail::DivZero, Tail::Zero);
}
void qComplexArray::modulo(const qData& a, const qData& b, qDims dA, qDims dB) {
    combine(re_, im_, a, b, dA, dB, opMod, Tail::Zero, Tail::Zero);
}
void qComplexArray::power(const qData& a, const qData& b, qDims dA, qDims dB) {
    // A missing exponent makes z^0, which is 1, and a missing base makes 0^w, which is set to 0.
    combine(re_, im_, a, b, dA, dB, opPow, Tail::PowZero, Tail::Zero);
}

void qComplexArray::addBroadcast(const qData& a, uint32_t ia, const qData& b, uint32_t c) {
    broadcastRow(re_, im_, a, ia, b, c, opAdd);
}
// The single element a[ia] is the left operand: with a[ia] = 10 and the row {1, 4} the result is
// {9, 6}.
void qComplexArray::subtractBroadcast(const qData& a, uint32_t ia, const qData& b, uint32_t c) {
    broadcastRow(re_, im_, a, ia, b, c, opSub);
}
void qComplexArray::multiplyBroadcast(const qData& a, uint32_t ia, const qData& b, uint32_t c) {
    broadcastRow(re_, im_, a, ia, b, c, opMul);
}
void qComplexArray::divideBroadcast(const qData& a, uint32_t ia, const qData& b, uint32_t c) {
    broadcastRow(re_, im_, a, ia, b, c, opDiv);
}
void qComplexArray::powerBroadcast(const qData& a, uint32_t ia, const qData& b, uint32_t c) {
    broadcastRow(re_, im_, a, ia, b, c, opPow);
}

// Mode 1 multiplies a vector by a matrix, any other mode a matrix by a vector. The sums build up
// directly in self, so self must not share blocks with an operand; clearing it would destroy
// values still to be read.
void qComplexArray::linearProduct(const qData& a, const qData& b, qDims dimsA, qDims dimsB, int mode) {
    if (!dimsA || !dimsB || !isValid()) return;
    if (mode == 1) {
        // vector a times matrix b (rows x columns)
        qData** rows = b.rowTable();
        const double* ar = a.realData();
        const double* ai = a.imagData();
        if (!rows || !ar) return;
        // Row by row over the row blocks (a real row has no imaginary
        // block): each element sums its products in the order j = 0, 1, ...
        uint32_t nA = dimsA[0], columns = dimsB[1];
        // The rows add into these totals, so they must start from zero over all columns before the
        // first row is taken.
        std::fill(re_, re_ + columns, 0.0);
        std::fill(im_, im_ + columns, 0.0);
        // The rows are the paced units: the pace measures what one costs.
        qWorkPollPaced(nA, [&](uint32_t from, uint32_t to) {
            // With a = (1, 2) and the rows (3, 4) and (5, 6), the totals are (3, 4) after the
            // first row and (13, 16) after the second. They are complete only once all rows have
            // been added.
            for (uint32_t j = from; j < to; ++j) {
                double x = ar[j], y = ai ? ai[j] : 0.0;
                const double* ur = rows[j]->realData();
                const double* ui = rows[j]->imagData();
                for (uint32_t i = 0; i < columns; ++i) {
                    // A row that gives no real block is read element by element through realAt; a
                    // missing imaginary block counts as zeros.
                    double u = ur ? ur[i] : rows[j]->realAt(i), v = ui ? ui[i] : 0.0;
                    re_[i] += x * u - y * v;
                    im_[i] += x * v + y * u;
                }
            }
        });
    } else {
        // matrix a times vector b
        qData** rows = a.rowTable();
        const double* br = b.realData();
        const double* bi = b.imagData();
        if (!rows || !br) return;
        uint32_t rowsA = dimsA[0], nB = dimsB[0];
        // Here a result element depends on a single row, so after a stop the finished elements are
        // complete. For the rows (1, 2) and (3, 4) times (5, 6) the results are 17 and 39.
        qWorkPollPaced(rowsA, [&](uint32_t from, uint32_t to) {
            for (uint32_t i = from; i < to; ++i) {
                re_[i] = 0.0;
                im_[i] = 0.0;
                const double* rr = rows[i]->realData();
                const double* ri = rows[i]->imagData();
                for (uint32_t j = 0; j < nB; ++j) {
                    double x = rr ? rr[j] : 0.0, y = ri ? ri[j] : 0.0;
                    double u = br[j], v = bi ? bi[j] : 0.0;
                    re_[i] += x * u - y * v;
                    im_[i] += x * v + y * u;
                }
            }
        });
    }
}

namespace {
// Factorial of one element: only a real integral element is computed.
// `written` is false for the others.
double complexFactorial(double x, double y, int* err, bool& written) {
    written = false;
    // 0! is answered directly as 1, without calling qFactorial.
    if (qcm::zero(x) && qcm::zero(y)) {
        written = true;
        return 1.0;
    }
    // The 0.0 returned here is a placeholder: with written false the caller must ignore it.
    // Negative whole numbers pass this test and go on to qFactorial, which has err to report
    // through.
    if (!qcm::zero(y) || std::floor(x) != x) return 0.0;
    written = true;
    return qFactorial(x, err);
}
}  // namespace

void qComplexArray::factorialInPlace(qDims dims, int* err) {
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) {
            bool written;
            // 3+0i becomes 6+0i, while 2.5 and 1+2i fail the test in complexFactorial and stay
            // unchanged.
            double r = complexFactorial(re_[i], im_[i], err, written);
            if (written) {
                re_[i] = r;
                im_[i] = 0.0;
            }
        }
    });
}

// Elements the in-place form leaves alone (non-real or non-integral) are
// handed on from the source, so both forms agree and a reused result never
// keeps an earlier value.
void qComplexArray::factorial(const qData& source, qDims dims, int* err) {
    const double* sr = source.realData();
    const double* si = source.imagData();
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) {
            // The presence of the real block decides how both parts are read. imagValue is used
            // for a scalar alone, and a real array gets 0 instead.
            double x = sr ? sr[i] : source.realValue();
            double y = sr ? (si ? si[i] : 0.0) : source.imagValue();
            bool written;
            double r = complexFactorial(x, y, err, written);
            re_[i] = written ? r : x;
            im_[i] = written ? 0.0 : y;
        }
    });
}

// A zero part changes sign as well, 0.0 becoming -0.0, which still compares equal to zero.
void qComplexArray::negateInPlace(qDims dims) {
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) {
            re_[i] = -re_[i];
            im_[i] = -im_[i];
        }
    });
}

void qComplexArray::negate(const qData& s, qDims dims) {
    mapFrom(re_, im_, s, dims, [](double x, double y) { return qCplx{-x, -y}; });
}

void qComplexArray::conjugateInPlace(qDims dims) {
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) im_[i] = -im_[i];
    });
}

void qComplexArray::conjugate(const qData& s, qDims dims) {
    mapFrom(re_, im_, s, dims, [](double x, double y) { return qCplx{x, -y}; });
}

// ------------------------------------------------------------------- tests

namespace {
// True when every part of p is zero, looked at block after block.
bool allZero(const double* p, uint32_t n) {
    bool all = true;
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        // The flag lives outside the blocks, so after the first nonzero value the remaining blocks
        // end at once. An empty array counts as all zero.
        for (uint32_t i = from; i < to && all; ++i) all = qcm::zero(p[i]);
    });
    return all;
}
}  // namespace

int qComplexArray::allImagZero(qDims dims) const { return allZero(im_, qCount(dims)) ? 1 : 0; }
int qComplexArray::allRealZero(qDims dims) const { return allZero(re_, qCount(dims)) ? 1 : 0; }
// The domain tests look at the real parts only, as the real array does.
int qComplexArray::anyNegative(qDims dims) const { return qDomain::anyNegative(re_, qCount(dims)); }
int qComplexArray::anyNonPositive(qDims dims) const { return qDomain::anyNonPositive(re_, qCount(dims)); }
int qComplexArray::anyOutsideClosedUnit(qDims dims) const { return qDomain::anyOutsideClosedUnit(re_, qCount(dims)); }
int qComplexArray::anyOutsideOpenUnit(qDims dims) const { return qDomain::anyOutsideOpenUnit(re_, qCount(dims)); }
int qComplexArray::anyInsideOpenUnit(qDims dims) const { return qDomain::anyInsideOpenUnit(re_, qCount(dims)); }
int qComplexArray::anyInsideClosedUnit(qDims dims) const { return qDomain::anyInsideClosedUnit(re_, qCount(dims)); }

// These sign tests let either part decide, so 3-2i counts both as positive and as negative.
// isNonPositiveAt is the exact opposite of isPositiveAt, and isNonNegativeAt of isNegativeAt;
// change them in pairs.
int qComplexArray::isPositiveAt(uint32_t i) const { return qHighWord(re_[i]) > 0 || qHighWord(im_[i]) > 0; }
int qComplexArray::isNonNegativeAt(uint32_t i) const { return !qIsNegHigh(re_[i]) && !qIsNegHigh(im_[i]); }
int qComplexArray::isNegativeAt(uint32_t i) const { return qIsNegHigh(re_[i]) || qIsNegHigh(im_[i]); }
int qComplexArray::isNonPositiveAt(uint32_t i) const {
    return !(qHighWord(re_[i]) > 0) && !(qHighWord(im_[i]) > 0);
}
int qComplexArray::isZeroAt(uint32_t i) const { return qcm::zero(re_[i]) && qcm::zero(im_[i]); }
int qComplexArray::isNonZeroAt(uint32_t i) const { return !qcm::zero(re_[i]) || !qcm::zero(im_[i]); }

// IEEE equality: an array that holds a NaN does not thereby contain x.
int qComplexArray::contains(const qData& v, qDims dims) const {
    const double x = v.realValue(), y = v.imagValue();
    bool found = false;
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        // Both parts must be equal in the same element. The comparison is exact, unlike the one in
        // locate, so contains can say no where locate finds a match.
        for (uint32_t i = from; i < to && !found; ++i) found = re_[i] == x && im_[i] == y;
    });
    return found ? 1 : 0;
}

namespace {
bool partMatches(double e, double x) {
    // A relative difference cannot be formed against 0, so the high word of the element is tested
    // instead.
    if (x == 0.0) return qHighWord(e) == 0;
    long double lx = x;
    long double q = (lx - e) / lx;
    // The limit is strict. For x = 1.0 the next double below differs by 2^-53 and matches, but the
    // next above differs by exactly 2^-52 and does not. A NaN fails this comparison, so it matches
    // nothing.
    return std::fabs(q) < kEpsilon;
}
}  // namespace

int qComplexArray::locate(qDims dims, const qData& v) const {
    const double x = v.realValue(), y = v.imagValue();
    // In paced blocks that ask for Stop (qworkpoll.h); the first match ends it.
    const uint32_t n = qCount(dims);
    // The count itself stands for "not found", which no valid index can equal: a miss among 5
    // elements returns 5. It also serves as the test that lets the later blocks end early.
    uint32_t found = n;
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to && found == n; ++i)
            if (partMatches(re_[i], x) && partMatches(im_[i], y)) found = i;
    });
    return static_cast<int>(found);
}

void qComplexArray::sum(qDims dims, qData& r) const {
    // The total starts from what r already holds, so sums over several blocks can be chained and
    // the caller must set r to 0 first. Extended precision is kept until the end, and the result
    // is rounded to double once.
    long double sr = r.realValue(), si = r.imagValue();
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) {
            sr += re_[i];
            si += im_[i];
        }
    });
    r.setReal(static_cast<double>(sr));
    r.setImag(static_cast<double>(si));
}

void qComplexArray::product(qDims dims, qData& r) const {
    // As in sum, r gives the starting value, so a fresh product needs r set to 1+0i; starting from
    // 0 would keep it at 0 for finite elements.
    long double pr = r.realValue(), pi = r.imagValue();
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) {
            // The new real part waits in x because the next line still needs the old pr. For 2+1i
            // times 1+3i, x = 2 - 3 = -1 and pi = 2*3 + 1*1 = 7.
            long double x = pr * re_[i] - pi * im_[i];
            pi = pr * im_[i] + pi * re_[i];
            pr = x;
        }
    });
    r.setReal(static_cast<double>(pr));
    r.setImag(static_cast<double>(pi));
}

// An empty array has no extent: lo above hi, which merging never takes.
// The lower bound never takes a NaN (lo > NaN is false); the upper bound is
// replaced unless it is already at least the element, so a NaN element
// becomes the upper bound and the next element replaces it again.
void qComplexArray::minMax(qDims dims, double* lo, double* hi) const {
    uint32_t n = qCount(dims);
    if (n == 0) {
        *lo = HUGE_VAL;
        *hi = -HUGE_VAL;
        return;
    }
    *lo = *hi = re_[0];
    // Element 0 has already set both bounds, so n - 1 items remain and the index is shifted by
    // one: for n = 4 the poll counts 0 to 2 and the loop visits 1 to 3. The imaginary parts play
    // no role.
    qWorkPollPaced(n - 1, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from + 1; i < to + 1; ++i) {
            if (*lo > re_[i]) *lo = re_[i];
            if (!(*hi >= re_[i])) *hi = re_[i];
        }
    });
}

void qComplexArray::extentWithWidth(qDims dims, const qData& w, qDims wDims, double* lo, double* hi) const {
    uint32_t n = qCount(dims);
    if (n == 0) {
        *lo = HUGE_VAL;
        *hi = -HUGE_VAL;
        return;
    }
    // Each element is the centre of a bar, and the extent runs from the lowest left edge to the
    // highest right edge. A centre of 3 with width 1 covers 2.5 to 3.5.
    double w0 = w.realValue();
    *lo = re_[0] - 0.5 * w0;
    *hi = *lo + w0;
    qWorkPollPaced(n - 1, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from + 1; i < to + 1; ++i) {
            // Null wDims give all bars the same width; a width array that is too short gives the
            // remaining bars width 0. With the widths {1, 2} and the centres {3, 5, 9}, element 1
            // spans 4 to 6 and element 2 is the point 9.
            double wi = wDims ? (i < wDims[0] ? w.realAt(i) : 0.0) : w0;
            double li = re_[i] - 0.5 * wi;
            if (*lo > li) *lo = li;
            if (!(*hi >= li + wi)) *hi = li + wi;
        }
    });
}

// ---------------------------------------------------------- sign, rounding

void qComplexArray::signInPlace(qDims dims) {
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) {
            // qcSign needs this third argument, but both forms store both returned parts whatever
            // it reports.
            int w;
            qCplx s = qcSign(re_[i], im_[i], w);
            re_[i] = s.re;
            im_[i] = s.im;
        }
    });
}

// Parts that the in-place form leaves alone are handed on from the source,
// so both forms agree and a reused result keeps nothing stale.
void qComplexArray::sign(const qData& s, qDims dims) {
    mapFrom(re_, im_, s, dims, [](double x, double y) {
        int w;
        return qcSign(x, y, w);
    });
}

void qComplexArray::roundInPlace(qDims d, double s) {
    // Self is passed as source and as result. The step s applies to the real and the imaginary
    // parts alike.
    roundEach(re_, im_, re_, im_, qCount(d), [s](double x) { return roundPart(x, s); });
}
void qComplexArray::round(const qData& src, qDims d, double s) {
    roundEach(re_, im_, src.realData(), src.imagData(), qCount(d), [s](double x) { return roundPart(x, s); });
}
void qComplexArray::floorInPlace(qDims d, double s) {
    roundEach(re_, im_, re_, im_, qCount(d), [s](double x) { return floorPart(x, s); });
}
void qComplexArray::floor(const qData& src, qDims d, double s) {
    roundEach(re_, im_, src.realData(), src.imagData(), qCount(d), [s](double x) { return floorPart(x, s); });
}
void qComplexArray::ceilInPlace(qDims d, double s) {
    roundEach(re_, im_, re_, im_, qCount(d), [s](double x) { return ceilPart(x, s); });
}
void qComplexArray::ceil(const qData& src, qDims d, double s) {
    roundEach(re_, im_, src.realData(), src.imagData(), qCount(d), [s](double x) { return ceilPart(x, s); });
}
void qComplexArray::truncInPlace(qDims d, double s) {
    // The step goes to qTruncStep as it is, without the reciprocal that the other three roundings
    // use.
    roundEach(re_, im_, re_, im_, qCount(d), [s](double x) { return qTruncStep(x, s); });
}
void qComplexArray::trunc(const qData& src, qDims d, double s) {
    roundEach(re_, im_, src.realData(), src.imagData(), qCount(d), [s](double x) { return qTruncStep(x, s); });
}

// ------------------------------------------------------- element functions

#define QCA_PAIR(Name, Fn)                                                                        \
    void qComplexArray::Name##InPlace(qDims d) { mapInPlace(re_, im_, d, Fn); }                   \
    void qComplexArray::Name(const qData& s, qDims d) { mapFrom(re_, im_, s, d, Fn); }

// Each of these lines defines two methods: QCA_PAIR(sqrt, qcSqrt) makes sqrtInPlace(d), which
// replaces the own elements, and sqrt(s, d), which reads them from s. Both call the same function,
// so they agree for the same input.
QCA_PAIR(sqrt, qcSqrt)
QCA_PAIR(ln, qcLn)
QCA_PAIR(log10, qcLog10)
QCA_PAIR(exp, qcExp)
QCA_PAIR(sin, qcSin)
QCA_PAIR(cos, qcCos)
QCA_PAIR(tan, qcTan)
QCA_PAIR(cot, qcCot)
QCA_PAIR(sec, qcSec)
QCA_PAIR(csc, qcCsc)
QCA_PAIR(asin, qcAsin)
QCA_PAIR(acos, qcAcos)
QCA_PAIR(atan, qcAtan)
QCA_PAIR(acot, qcAcot)
QCA_PAIR(sinh, qcSinh)
QCA_PAIR(cosh, qcCosh)
QCA_PAIR(tanh, qcTanh)
QCA_PAIR(coth, qcCoth)
QCA_PAIR(sech, qcSech)
QCA_PAIR(csch, qcCsch)
QCA_PAIR(asinh, qcAsinh)
QCA_PAIR(acosh, qcAcosh)
QCA_PAIR(atanh, qcAtanh)
QCA_PAIR(acoth, qcAcoth)
#undef QCA_PAIR

void qComplexArray::atan2InPlace(const qData& x, qDims dims) {
    // Self supplies y, and only its real parts are replaced; the imaginary parts stay as they are.
    // An array x has to cover all elements, since there is no tail rule here as there is in atan2.
    const double* xr = x.realData();
    const double xs = x.realValue();
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) re_[i] = qTrigAtan2(re_[i], xr ? xr[i] : xs);
    });
}

// The real parts of y and x as the real arrays take them: for two arrays
// the tail of a longer y is atan2(y, 0) and a longer x leaves zeros.
void qComplexArray::atan2(const qData& y, const qData& x, qDims dY, qDims dX) {
    const double* yr = dY ? y.realData() : nullptr;
    const double* xr = dX ? x.realData() : nullptr;
    uint32_t n = dY && dX ? std::max(dY[0], dX[0]) : (dY ? dY[0] : (dX ? dX[0] : 1u));
    // A scalar is given the full count n, so the tests against nY and nX below do not take it for
    // an array that has run out.
    uint32_t nY = dY ? dY[0] : n, nX = dX ? dX[0] : n;
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) {
            im_[i] = 0.0;
            // This can happen only when x is the longer array: with nY = 2 and nX = 4, elements 2
            // and 3 become 0. With the lengths swapped, xi is 0 for those two instead.
            if (i >= nY) {
                re_[i] = 0.0;
                continue;
            }
            double yi = yr ? yr[i] : y.realValue();
            double xi = i < nX ? (xr ? xr[i] : x.realValue()) : 0.0;
            re_[i] = qTrigAtan2(yi, xi);
        }
    });
}

void qComplexArray::randInPlace(qDims dims) {
    // One stream of draws, in the elements' order, block after block.
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) {
            // Each part is scaled by a draw of its own, the real part first. Two draws are made
            // per element even for a zero part, so n elements move the generator on by 2n.
            re_[i] = qRand() * (1.0 / 32767.0) * re_[i];
            im_[i] = qRand() * (1.0 / 32767.0) * im_[i];
        }
    });
}

void qComplexArray::rand(const qData& s, qDims dims) {
    const double* sr = s.realData();
    const double* si = s.imagData();
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) {
            // The draws are taken in the same order as in randInPlace, so from the same generator
            // state and the same values both forms give the same result.
            double x = sr ? sr[i] : s.realValue(), y = sr ? (si ? si[i] : 0.0) : s.imagValue();
            re_[i] = qRand() * (1.0 / 32767.0) * x;
            im_[i] = qRand() * (1.0 / 32767.0) * y;
        }
    });
}

// ------------------------------------------------------- numerical kernels

namespace {
// Horner in complex arithmetic, each part rounded to double at every step;
// a scalar or empty coefficient operand gives its own value.
qCplx hornerC(const qData& c, qDims coefDims, double x, double y) {
    const double* cr = c.realData();
    const double* ci = c.imagData();
    if (!coefDims || coefDims[0] == 0 || !cr) return {c.realValue(), c.imagValue()};
    uint32_t m = coefDims[0];
    // Coefficients are stored from the lowest power up, so Horner's scheme starts at the last one.
    // For {1, 2, 3} at x = 2 it goes 3, 3*2+2 = 8, 8*2+1 = 17, which equals 1 + 2*2 + 3*4.
    double rr = cr[m - 1], ri = ci ? ci[m - 1] : 0.0;
    // Counting down to 1 and reading j - 1 reaches coefficient 0 without taking the unsigned index
    // below zero; a single coefficient skips the loop.
    for (uint32_t j = m - 1; j >= 1; --j) {
        double nr = rr * x - ri * y + cr[j - 1];
        // Uses the old rr, which is why the new real part waits in nr until both are known.
        double ni = rr * y + ri * x + (ci ? ci[j - 1] : 0.0);
        rr = nr;
        ri = ni;
    }
    return {rr, ri};
}
}  // namespace

void qComplexArray::polyInPlace(const qData& c, qDims coefDims, qDims dims) {
    // The coefficients are read again for each element while self is being overwritten, so c must
    // not share self's blocks.
    mapInPlace(re_, im_, dims, [&](double x, double y) { return hornerC(c, coefDims, x, y); });
}

void qComplexArray::poly(const qData& c, qDims coefDims, const qData& s, qDims dims) {
    mapFrom(re_, im_, s, dims, [&](double x, double y) { return hornerC(c, coefDims, x, y); });
}

void qComplexArray::fftShiftInPlace(qDims dims) {
    if (!isValid()) return;
    // The same exchange is applied to both blocks, so the two parts of an element move together. A
    // stop between or within them would break that pairing.
    halfSwap(re_, qCount(dims));
    halfSwap(im_, qCount(dims));
}

// The source has to be a different array: for n = 5 the first step writes element 3, which would
// be lost before its turn to be read. Shifting an array within itself is done by fftShiftInPlace.
void qComplexArray::fftShift(const qData& source, qDims dims) {
    const double* sr = source.realData();
    const double* si = source.imagData();
    if (!sr || !isValid()) return;
    const uint32_t n = qCount(dims);
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) {
            uint32_t k = halfPartner(i, n);
            re_[k] = sr[i];
            im_[k] = si ? si[i] : 0.0;
        }
    });
}

// --------------------------------------------------------- input and output

void qComplexArray::numToStr(qData& result, qDims dims) const {
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        char buf[128];
        for (uint32_t i = from; i < to; ++i) {
            // %G gives up to six significant digits, and the plus sign is fixed text: 1.5-2i comes
            // out as "1.5 + -2i".
            int k = std::snprintf(buf, sizeof buf, "%G + %Gi", qUnsignedNan(re_[i]), qUnsignedNan(im_[i]));
            result.setStringAt(i, std::string(buf, k > 0 ? static_cast<std::size_t>(k) : 0));
        }
    });
}

// An element whose imaginary part is missing is cleared with all that follow.
void qComplexArray::parseFrom(qDims dims, int argc, const char* const* argv) {
    uint32_t n = qCount(dims), i = 0;
    // Both loops share i, so the second clears whatever the first did not complete. "1 2 3" read
    // into two elements gives 1+2i and then 0+0i, because the lone 3 has no imaginary part;
    // without any text all elements become zero.
    if (argc >= 1 && argv && argv[0]) {
        std::istringstream in(argv[0]);
        for (; i < n; ++i) {
            if (!qReadNumber(in, re_[i])) break;
            if (!qReadNumber(in, im_[i])) break;
        }
    }
    for (; i < n; ++i) re_[i] = im_[i] = 0.0;
}

// The report form: 1.5+2i. With a width each element fills twice the width
// from its column; an element that runs past its column is not cut and the
// next one starts right after it, the later columns staying in place.
std::ostream& qComplexArray::writeText(qDims dims, std::ostream& out, const int* width,
                                       const double* zero) const {
    const int w = *width;
    // The zero threshold is in force only when it is below 0.9; otherwise the null pointer
    // switches the rule off.
    const double* t = (zero && *zero < 0.9) ? zero : nullptr;
    std::size_t written = 0, column = 0;
    // Paced as the text of a real array is.
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) {
            // A stream of its own lets the element's length be measured before it goes out, and
            // keeps the width from being used up on out itself. Flags and precision are copied so
            // the format stays the same.
            std::ostringstream e;
            e.flags(out.flags());
            e.precision(out.precision());
            // A stream width lasts for one formatted item, so it pads the real part and not the
            // imaginary one.
            e.width(w);
            e << qZeroRule(re_[i], t);
            // The sign is written by hand and the value follows through fabs, so it appears
            // exactly once between the two parts.
            e.put(qIsNegHigh(im_[i]) ? '-' : '+');
            e << qZeroRule(std::fabs(im_[i]), t);
            e.put('i');
            std::string s = e.str();
            out << s;
            written += s.size();
            if (w != 0) {
                // With a width of 8 the columns start at 0, 16 and 32. An element of 18 characters
                // gets no padding and the next starts at 18; if that takes 10 characters it ends
                // at 28 and is filled up to 32, back in step.
                column += 2 * static_cast<std::size_t>(w);
                for (; written < column; ++written) out.put(' ');
            } else {
                out.put(' ');
                ++written;
            }
        }
    });
    return out;
}

// Numbers are taken in pairs, real then imaginary. When they run out the method returns at once
// and everything not yet read keeps its old value, unlike parseFrom, which clears the rest.
void qComplexArray::readText(qDims dims, qTextSource& in) {
    for (uint32_t i = 0, n = qCount(dims); i < n; ++i) {
        if (!in.skipToNumber()) return;
        in.readNumber(&re_[i]);
        if (!in.skipToNumber()) return;
        in.readNumber(&im_[i]);
    }
}

int qComplexArray::readDataFile(qDims dims, qDataFile& file) {
    std::fstream& s = file.stream();
    uint32_t n = qCount(dims);
    // The binary form holds all real parts and then all imaginary parts as raw 8-byte doubles, so
    // 3 elements take 24 + 24 bytes. The text form holds pairs instead; writeDataFile must keep to
    // the same two layouts.
    if (file.isBinary()) {
        if (n == 0) return 1;
        std::streamsize bytes = static_cast<std::streamsize>(8) * n;
        if (!s.read(reinterpret_cast<char*>(re_), bytes)) return 0;
        return s.read(reinterpret_cast<char*>(im_), bytes) ? 1 : 0;
    }
    // The first number that cannot be read ends the method with 0; the elements before it keep
    // their new values.
    for (uint32_t i = 0; i < n; ++i) {
        if (!qReadNumber(s, re_[i])) return 0;
        if (!qReadNumber(s, im_[i])) return 0;
    }
    return 1;
}

void qComplexArray::writeDataFile(qDims dims, qDataFile& file, int width, const double* zero) const {
    std::fstream& s = file.stream();
    uint32_t n = qCount(dims);
    if (file.isBinary()) {
        if (n == 0) return;
        // Real block first and imaginary block second, the order readDataFile expects.
        std::streamsize bytes = static_cast<std::streamsize>(8) * n;
        s.write(reinterpret_cast<const char*>(re_), bytes);
        s.write(reinterpret_cast<const char*>(im_), bytes);
        return;
    }
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) writeStreamAt(static_cast<int>(i), s, width, zero);
    });
}

void qComplexArray::readElementFrom(qDims dims, const qData& text, int* pos) {
    // Reading starts at *pos, and readFromStringAt moves it past what was used, so repeated calls
    // on the same text continue where the last one stopped.
    readFromStringAt(text.stringValue(), pos, [&](std::istream& in) {
        for (uint32_t i = 0, n = qCount(dims); i < n; ++i) {
            if (!qReadNumber(in, re_[i])) break;
            if (!qReadNumber(in, im_[i])) break;
        }
    });
}

void qComplexArray::formatToString(qDims dims, qData& text, int precision, int width, int flags,
                                   const double* zero) const {
    qFormatStream out;
    qApplyOutSettings(out, flags, precision);
    // In paced blocks: a stop leaves the text as it was.
    const bool whole = qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        // The stream is tested before each element, so nothing more is formatted once it has
        // failed.
        for (uint32_t i = from; i < to && out; ++i) writeStreamAt(static_cast<int>(i), out, width, zero);
    });
    // The new text is appended to what the string already holds, in one step at the end.
    if (whole) text.setString(text.stringValue() + out.text());
}

// The two parts are looked for separately; a part with no number left keeps its value.
void qComplexArray::readTextAt(int i, qTextSource& in) {
    if (in.skipToNumber()) in.readNumber(&re_[i]);
    if (in.skipToNumber()) in.readNumber(&im_[i]);
}

// The results of the two reads are not passed on, so a caller has to look at the stream to learn
// whether both parts arrived.
void qComplexArray::readStreamAt(int i, std::istream& in) {
    qReadNumber(in, re_[i]);
    qReadNumber(in, im_[i]);
}

// Writes two plain numbers, real then imaginary, with the width and zero rule applied to both and
// no sign or i between them. The text form of writeDataFile and formatToString are built on it.
std::ostream& qComplexArray::writeStreamAt(int i, std::ostream& out, int width, const double* zero) const {
    qWriteNumber(out, re_[i], width, zero);
    return qWriteNumber(out, im_[i], width, zero);
}

int qComplexArray::readTape(qDims dims, qTape& tape) {
    // The tape holds the real block followed by the imaginary block, and writeTape must keep that
    // order. The state is checked once, after both transfers.
    uint32_t bytes = 8 * qCount(dims);
    tape.readBytes(re_, bytes);
    tape.readBytes(im_, bytes);
    return tape.good() ? 1 : 0;
}

int qComplexArray::writeTape(qDims dims, qTape& tape) const {
    uint32_t bytes = 8 * qCount(dims);
    tape.writeBytes(re_, bytes).writeBytes(im_, bytes);
    return tape.good() ? 1 : 0;
}

int qComplexArray::readFile(qDims dims, qFileStream& file) {
    // A file that has already failed is not read. An empty array then counts as success without
    // touching the file, and the state is checked again between the blocks so that a failure stops
    // before the second.
    if (file.failed()) return 0;
    std::size_t bytes = std::size_t(8) * qCount(dims);
    if (bytes == 0) return 1;
    file.readRaw(re_, bytes);
    if (file.failed()) return 0;
    file.readRaw(im_, bytes);
    return file.good() ? 1 : 0;
}

// Writes the layout that readFile reads, real block then imaginary block, with the same checks in
// the same order.
int qComplexArray::writeFile(qDims dims, qFileStream& file) const {
    if (file.failed()) return 0;
    std::size_t bytes = std::size_t(8) * qCount(dims);
    if (bytes == 0) return 1;
    file.writeRaw(re_, bytes);
    if (file.failed()) return 0;
    file.writeRaw(im_, bytes);
    return file.good() ? 1 : 0;
}

// ------------------------------------------------ numerical library entries

void qComplexArray::gammaInPlace(qDims d) {
    // Source and result are the same stretch of self, so the routine must allow reading and
    // writing one block. b offsets all four pointers to the current paced block.
    qWorkPollPaced(qCount(d), [this](uint32_t b, uint32_t e) {
        gammaComplexArray(this, re_ + b, im_ + b, re_ + b, im_ + b, static_cast<long>(e - b));
    });
}
void qComplexArray::gammaLnInPlace(qDims d) {
    qWorkPollPaced(qCount(d), [this](uint32_t b, uint32_t e) {
        gammaLnComplexArray(this, re_ + b, im_ + b, re_ + b, im_ + b, static_cast<long>(e - b));
    });
}

namespace {
// Runs a routine over the two parts of a source (a real source's imaginary
// parts count as 0, a scalar stands for every element).
template <class F> void overParts(double* re, double* im, const qData& s, uint32_t n, F f) {
    const double* sr = s.realData();
    const double* si = s.imagData();
    // Over many elements in paced blocks that ask for Stop (qworkpoll.h).
    auto paced = [&](const double* xr, const double* xi) {
        qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
            // All four pointers move to the start of the block and f gets the block's length, so f
            // has to treat elements independently of where a block begins.
            f(xr + from, xi + from, re + from, im + from, static_cast<long>(to - from));
        });
    };
    if (sr && si) {
        paced(sr, si);
        return;
    }
    double x = sr ? 0.0 : s.realValue(), y = sr ? 0.0 : s.imagValue(), rx, ry;
    if (sr) {
        // real array: imaginary parts 0
        double* zeros = qBlockNew<double>(n, nullptr);
        // The zero block spares f a special case for real sources. If it cannot be allocated the
        // work still gets done below, one element at a time with a single local zero.
        if (zeros) {
            paced(sr, zeros);
            qFree(zeros);
            return;
        }
        qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
            for (uint32_t i = from; i < to; ++i) {
                double xi = sr[i], zero = 0.0;
                f(&xi, &zero, &re[i], &im[i], 1L);
            }
        });
        return;
    }
    // A scalar is worked out once as an array of length 1, and the result pair is then copied to
    // all n elements.
    f(&x, &y, &rx, &ry, 1L);
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        std::fill(re + from, re + to, rx);
        std::fill(im + from, im + to, ry);
    });
}
}  // namespace

void qComplexArray::gamma(const qData& s, qDims d) {
    overParts(re_, im_, s, qCount(d), [this](const double* xr, const double* xi, double* r, double* i, long n) {
        gammaComplexArray(this, xr, xi, r, i, n);
    });
}
void qComplexArray::gammaLn(const qData& s, qDims d) {
    overParts(re_, im_, s, qCount(d), [this](const double* xr, const double* xi, double* r, double* i, long n) {
        gammaLnComplexArray(this, xr, xi, r, i, n);
    });
}

void qComplexArray::linInterpInPlace(const double* y, const double* x, uint32_t count, qDims d, int* err) {
    // Self serves as its own source, so the evaluation reads and writes the same blocks.
    linInterp(y, x, count, *this, d, err);
}
void qComplexArray::linInterp(const double* y, const double* x, uint32_t count, const qData& s, qDims d,
                              int* err) {
    double* slopes = nullptr;
    linearSlopes(this, y, x, count, &slopes, err);
    // The codes up to RTE_LAST_WARNING still allow a result; beyond that self is left unchanged.
    // The slopes belong to this method and are freed in both cases.
    if (*err <= RTE_LAST_WARNING) linInterpRow(y, x, count, slopes, s, d);
    qFree(slopes);
}
void qComplexArray::linInterpRowInPlace(const double* y, const double* x, uint32_t count, const double* slopes,
                                        qDims d) {
    // Takes slopes worked out beforehand, so the rows of a matrix can share one set; the caller
    // keeps and frees them.
    linInterpRow(y, x, count, slopes, *this, d);
}
void qComplexArray::linInterpRow(const double* y, const double* x, uint32_t count, const double* slopes,
                                 const qData& s, qDims d) {
    overParts(re_, im_, s, qCount(d), [&](const double* xr, const double* xi, double* r, double* i, long n) {
        // The table is real, and the two parts are looked up as separate real arguments. For a
        // real source the imaginary result is therefore the table's value at 0, which need not be
        // 0.
        linearEvaluate(this, y, x, count, slopes, r, xr, n);
        linearEvaluate(this, y, x, count, slopes, i, xi, n);
    });
}
void qComplexArray::splineInterpInPlace(const double* y, const double* x, uint32_t count, qDims d, int* err) {
    splineInterp(y, x, count, *this, d, err);
}
void qComplexArray::splineInterp(const double* y, const double* x, uint32_t count, const qData& s, qDims d,
                                 int* err) {
    double *b = nullptr, *c = nullptr, *dd = nullptr;
    // Produces three coefficient blocks, which are released here whether or not the evaluation
    // runs.
    naturalSpline(this, y, x, count, &b, &c, &dd, err);
    if (*err <= RTE_LAST_WARNING) splineInterpRow(y, x, count, b, c, dd, s, d);
    qFree(b);
    qFree(c);
    qFree(dd);
}
void qComplexArray::splineInterpRowInPlace(const double* y, const double* x, uint32_t count, const double* b,
                                           const double* c, const double* dd, qDims d) {
    splineInterpRow(y, x, count, b, c, dd, *this, d);
}
void qComplexArray::splineInterpRow(const double* y, const double* x, uint32_t count, const double* b,
                                    const double* c, const double* dd, const qData& s, qDims d) {
    overParts(re_, im_, s, qCount(d), [&](const double* xr, const double* xi, double* r, double* i, long n) {
        // As with the linear form, the real and imaginary parts are independent arguments to the
        // same real spline.
        splineEvaluate(this, y, x, count, b, c, dd, r, xr, n);
        splineEvaluate(this, y, x, count, b, c, dd, i, xi, n);
    });
}

void qComplexArray::fftInPlace(int, qDims d, int direction, int* err) {
    // An earlier error is left standing and blocks the transform, while a warning does not. All
    // elements counted by d form a single sequence.
    if (*err > RTE_LAST_WARNING || !isValid()) return;
    fftComplex(this, static_cast<long>(qCount(d)), re_, im_, direction, err);
}
// Does the same as fftInPlace; the first argument has no effect.
void qComplexArray::fftDimInPlace(int, int rank, qDims d, int direction, int* err) { fftInPlace(rank, d, direction, err); }

namespace {
// The running integral of one block of samples in place (read from a copy).
void runningIntegralInPlace(const qData* owner, double* y, const double* x, uint32_t n, int* err) {
    // The integral is written over y, so the samples are read from a copy that this function owns.
    // If the copy cannot be made, y is left as it was.
    double* copy = qBlockNew<double>(n, y);
    if (!copy) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    splineRunningIntegral(owner, copy, x, y, static_cast<long>(n), err);
    qFree(copy);
}
}  // namespace

// The real parts first, then, unless that failed, the imaginary parts.
void qComplexArray::integSamplesInPlace(const double* x, qDims d, int* err) {
    runningIntegralInPlace(this, re_, x, qCount(d), err);
    if (*err <= RTE_LAST_WARNING) runningIntegralInPlace(this, im_, x, qCount(d), err);
}
// y is a block of real samples: the imaginary parts of the result are the
// integral of zeros. (A complex y is integrated in place on a copy.)
void qComplexArray::integSamples(const double* y, const double* x, qDims d, int* err) {
    // When y is this array's own real block, the imaginary samples are present too, so both parts
    // are integrated instead of the second being set to zero.
    if (y == re_) return integSamplesInPlace(x, d, err);
    uint32_t n = qCount(d);
    splineRunningIntegral(this, y, x, re_, static_cast<long>(n), err);
    if (*err <= RTE_LAST_WARNING) std::fill(im_, im_ + n, 0.0);
}
void qComplexArray::derivSamplesInPlace(const double* x, qDims d, int* err) {
    // The derivative is given the same block as input and output, without the copy that the
    // integral makes. The imaginary parts follow only if the real ones raised no more than a
    // warning.
    splineDerivative(this, re_, x, re_, static_cast<long>(qCount(d)), err);
    if (*err <= RTE_LAST_WARNING) splineDerivative(this, im_, x, im_, static_cast<long>(qCount(d)), err);
}
void qComplexArray::derivSamples(const double* y, const double* x, qDims d, int* err) {
    // As in integSamples, the own real block means that both parts are to be processed.
    if (y == re_) return derivSamplesInPlace(x, d, err);
    uint32_t n = qCount(d);
    splineDerivative(this, y, x, re_, static_cast<long>(n), err);
    if (*err <= RTE_LAST_WARNING) std::fill(im_, im_ + n, 0.0);
}

// A x = b into self. A complex matrix takes the complex solver; a real one
// the solver for a real matrix with a complex right-hand side. Nothing is
// solved when the row lists cannot be had.
void qComplexArray::linSol(const qData& A, const qData& b, qDims d, int* err) {
    uint32_t n = qCount(d);
    qData** rows = A.rowTable();
    if (!rows || !rows[0] || !isValid()) return;
    const double* br = b.realData();
    const double* bi = b.imagData();
    if (!br) return;
    // The first row speaks for the whole matrix: if it has an imaginary block, all rows are
    // treated as complex.
    bool complexA = rows[0]->imagData() != nullptr;
    // Built before b is copied, so a failure here leaves self unchanged.
    qRowList re(A, n);
    if (!re.ok()) return;
    // The solver is handed b in self's blocks and leaves the solution there. Parts that already
    // lie in self are not copied, and a real b gets zero imaginary parts.
    if (br != re_) std::memmove(re_, br, n * sizeof(double));
    if (bi && bi != im_)
        std::memmove(im_, bi, n * sizeof(double));
    else if (!bi)
        std::fill(im_, im_ + n, 0.0);
    if (complexA) {
        // The second list collects the imaginary blocks of the rows, needed for a complex matrix
        // only.
        qRowList im(A, n, true);
        if (!im.ok()) return;
        solveLinearComplex(this, re.get(), im.get(), re_, im_, static_cast<int>(n), err);
    } else {
        solveLinearRealComplex(this, re.get(), re_, im_, static_cast<int>(n), err);
    }
}

// Both parts of a complex y (a real y's imaginary parts are zeros): y is
// copied into self and integrated (differentiated) in place.
void qComplexArray::integSamples(const qData& y, const double* x, qDims d, int* err) {
    // Skipped when y is this array already. A scalar y has no block, so it passes the test and is
    // spread over all elements before the integration.
    if (y.realData() != re_) maskedAssign(y, d, nullptr, 0);
    integSamplesInPlace(x, d, err);
}
void qComplexArray::derivSamples(const qData& y, const double* x, qDims d, int* err) {
    // Same preparation as for the integral: afterwards self holds both parts of y and the in-place
    // form does the rest.
    if (y.realData() != re_) maskedAssign(y, d, nullptr, 0);
    derivSamplesInPlace(x, d, err);
}
