// Range expressions (vectors of equally spaced numbers; a long one polls for
// Stop while it fills) and the conversions that change a variable's value
// in place: to Complex, to its real or imaginary part, and the rotation of
// dimensions behind TRANSPOSE.

#include "interp/qalloc.h"
#include "interp/qexstack.h"
#include "interp/qvaluemake.h"
#include "interp/qvar.h"
#include "values/qrealarray.h"
#include "values/qruntimeerror.h"
#include "values/qworkpoll.h"

#include <cmath>
#include <cstring>

namespace {

// A range of many points takes seconds to fill (half a billion points at
// most): it is filled in blocks, and between two blocks it asks whether the
// user stopped the run (qworkpoll.h). fill(from, to) writes the points from
// `from` up to `to`; false when the run was stopped before the last block.
constexpr uint32_t kPointsBetweenPolls = uint32_t(1) << 20;

template <class Fill> bool fillInBlocks(uint32_t n, Fill fill) {
    for (uint32_t from = 0; from < n;) {
        const uint32_t to = n - from > kPointsBetweenPolls ? from + kPointsBetweenPolls : n;
        fill(from, to);
        from = to;
        if (from < n && qWorkPollStop()) return false;
    }
    return true;
}

// A range the user stopped: a user break at its statement.
void stoppedRange(int* err, const char** errName) {
    qWorkPollTakeStop();
    qSetError(err, errName, RTE_USER_BREAK, nullptr);
}

// Checks the k operands on top of the stack, the last pushed first.
// Returns false (error set, operands popped) when one is unusable.
bool rangeOperands(qExStack& stack, int k, int* err, const char** errName) {
    if (*err > RTE_LAST_WARNING) { stack.popN(k); return false; }
    for (int i = 0; i < k; ++i) {
        const qVar* v = stack.peek(i);
        int code = 0;
        if (!v) code = RTE_STACK;
        else if (!v->data) code = RTE_UNDEFINED_VARIABLE;
        else if (v->rank != 0) code = RTE_DIMENSION;
        else if (!qIsNumeric(v->type)) code = RTE_TYPE;
        if (code) {
            qSetError(err, errName, code, v);
            stack.popN(k);
            return false;
        }
    }
    return true;
}

// Shapes `out` as a range of n points and creates its value.
bool shapeRange(qVar& out, int type, uint32_t n, int* err) {
    out.releaseData();
    out.kind = VK_VARIABLE;
    out.type = static_cast<uint8_t>(type);
    out.rank = 1;
    out.dims = qNewArray<uint32_t>(1);
    if (!out.dims) { *err = RTE_OUT_OF_MEMORY; return false; }
    out.dims[0] = n;
    // Every point is written before anything reads the range: a real
    // range's block is not zeroed first.
    if (type == VT_REAL && *err <= RTE_LAST_WARNING) {
        out.data = new qRealArray(n, qUnfilled{});
        if (!out.data || !out.data->isValid()) *err = RTE_OUT_OF_MEMORY;
    } else {
        out.createData(err);
    }
    if (*err > RTE_LAST_WARNING || !out.data) {
        if (*err <= RTE_LAST_WARNING) *err = RTE_OUT_OF_MEMORY;
        out.releaseData();
        return false;
    }
    return true;
}

// The points go straight into the element blocks of the range just made
// (one call per point would cost more than the point's arithmetic).
class PointWriter {
public:
    explicit PointWriter(qVar& out)
        : re_(out.data->realData()), im_(out.type == VT_COMPLEX ? out.data->imagData() : nullptr) {}
    void set(uint32_t i, long double re, long double im) {
        re_[i] = static_cast<double>(re);
        if (im_) im_[i] = static_cast<double>(im);
    }

private:
    double* re_;
    double* im_;
};

// Points between two ends in m equal steps, each computed from the ends
// (not accumulated): (m - i) * (a / m) + i * (b / m).
long double blend(long double a, long double b, uint32_t i, uint32_t m) {
    if (m == 0 || a == b) return a;
    return (static_cast<long double>(m) - i) * (a / m) + static_cast<long double>(i) * (b / m);
}

// Number of steps of a range given by a step; -1 when above the limit.
long double stepCount(long double span, long double& step) {
    if (span < 0 && step > 0) step = -step;
    if (step == 0) return 0;
    if (span < 0 || step > 0) return std::floor(span / step + 0.05L);
    return 0;
}

// The points of a real range are the running sum a, a + s, a + 2s, ... in
// extended precision, each rounded to double: a chain of dependent
// additions, one x87 add's latency per point. When a and s are whole
// numbers and no point exceeds 2^53 in magnitude, every partial sum is an
// exact whole number, so point i is a + i s exactly, in plain double
// arithmetic (i s and the sum are whole numbers within 2^53): the points no
// longer wait on one another and the block fills at the speed of memory.
bool wholeSteps(long double a, long double s, uint32_t len) {
    constexpr long double kExact = 9007199254740992.0L;  // 2^53
    if (!(std::fabs(a) <= kExact && std::fabs(s) <= kExact) || a != std::floor(a) || s != std::floor(s))
        return false;
    return std::fabs(a) + std::fabs(s) * static_cast<long double>(len - 1) <= kExact;
}

// The points from `from` up to `to`.
void fillWholeSteps(double* out, double a, double s, uint32_t from, uint32_t to) {
    if (from >= to) return;
    // The first point is a as it is: a zero keeps its sign, as in the sum.
    if (from == 0) out[from++] = a;
    for (uint32_t i = from; i < to; ++i) out[i] = a + static_cast<double>(i) * s;
}

}  // namespace

void qVar::makeRange(qExStack& stack, int* err, const char** errName) {
    if (!rangeOperands(stack, 2, err, errName)) return;
    const qVar& a = *stack.peek(1);
    const qVar& b = *stack.peek(0);
    int t = a.type == b.type ? a.type : int(VT_COMPLEX);
    if (t != VT_COMPLEX) t = VT_REAL;
    const long double ar = a.data->realValue(), br = b.data->realValue();
    const long double ai = a.data->imagValue(), bi = b.data->imagValue();
    if (shapeRange(*this, t, 101, err)) {
        PointWriter out(*this);
        for (uint32_t i = 0; i <= 100; ++i) {
            long double re = ar == br ? ar : (100.0L - i) * (ar / 100) + i * (br / 100);
            long double im = ai == bi ? ai : (100.0L - i) * (ai / 100) + i * (bi / 100);
            out.set(i, re, im);
        }
        markChanged();
    }
    stack.popN(2);
}

void qVar::makeRangeLen(qExStack& stack, int* err, const char** errName) {
    if (!rangeOperands(stack, 3, err, errName)) return;
    const qVar& a = *stack.peek(2);
    const qVar& b = *stack.peek(1);
    const qVar& c = *stack.peek(0);
    if (c.type == VT_COMPLEX) { qSetError(err, errName, RTE_TYPE, &c); stack.popN(3); return; }
    double count = c.data->realValue();
    if (!(count > 0)) count = 1;
    if (count != std::floor(count)) { qSetError(err, errName, RTE_TYPE, &c); stack.popN(3); return; }
    if (count > qMaxExtent) { qSetError(err, errName, RTE_CAPACITY_EXCEEDED, &c); stack.popN(3); return; }
    const uint32_t n = static_cast<uint32_t>(count);
    int t = a.type == b.type ? a.type : int(VT_COMPLEX);
    if (t != VT_COMPLEX) t = VT_REAL;
    const long double ar = a.data->realValue(), br = b.data->realValue();
    const long double ai = a.data->imagValue(), bi = b.data->imagValue();
    if (shapeRange(*this, t, n, err)) {
        // One point is the start itself: no step is divided out, so no
        // division by zero can raise a flag the program did not cause.
        const uint32_t m = n - 1;
        PointWriter out(*this);
        bool filled = true;
        if (m == 0) out.set(0, ar, ai);
        else
            filled = fillInBlocks(n, [&](uint32_t from, uint32_t to) {
                for (uint32_t i = from; i < to; ++i) out.set(i, blend(ar, br, i, m), blend(ai, bi, i, m));
            });
        if (!filled) stoppedRange(err, errName);
        markChanged();
    }
    stack.popN(3);
}

void qVar::makeRangeBy(qExStack& stack, int* err, const char** errName) {
    if (!rangeOperands(stack, 3, err, errName)) return;
    const qVar& a = *stack.peek(2);
    const qVar& b = *stack.peek(1);
    const qVar& s = *stack.peek(0);
    const bool complex = a.type == VT_COMPLEX || b.type == VT_COMPLEX || s.type == VT_COMPLEX;
    long double ar = a.data->realValue(), br = b.data->realValue(), sr = s.data->realValue();
    long double ai = a.data->imagValue(), bi = b.data->imagValue(), si = s.data->imagValue();
    long double c1 = stepCount(br - ar, sr);
    if (!(c1 <= qMaxExtent)) { qSetError(err, errName, RTE_CAPACITY_EXCEEDED, nullptr); stack.popN(3); return; }
    uint32_t len = static_cast<uint32_t>(c1) + 1;
    uint32_t realLen = len, imagLen = 1;
    if (complex) {
        long double c2 = stepCount(bi - ai, si);
        if (!(c2 < qMaxExtent)) c2 = 0;
        imagLen = static_cast<uint32_t>(c2) + 1;
        if (imagLen > 1) len = len == 1 ? imagLen : std::min(len, imagLen);
    }
    if (realLen == 1) sr = 0;
    if (imagLen == 1) si = 0;
    if (shapeRange(*this, complex ? VT_COMPLEX : VT_REAL, len, err)) {
        bool filled;
        if (!complex && wholeSteps(ar, sr, len)) {
            double* points = data->realData();
            const double a0 = static_cast<double>(ar), s0 = static_cast<double>(sr);
            filled = fillInBlocks(len, [&](uint32_t from, uint32_t to) { fillWholeSteps(points, a0, s0, from, to); });
        } else {
            long double re = ar, im = ai;
            PointWriter out(*this);
            filled = fillInBlocks(len, [&](uint32_t from, uint32_t to) {
                for (uint32_t i = from; i < to; ++i) {
                    out.set(i, re, im);
                    re += sr;
                    im += si;
                }
            });
        }
        if (!filled) stoppedRange(err, errName);
        markChanged();
    }
    stack.popN(3);
}

void qVar::promoteToComplex(int* err) {
    if (*err > RTE_LAST_WARNING) return;
    if (type == VT_COMPLEX) return;
    type = VT_COMPLEX;
    if (!data) return;
    qData* made = nullptr;
    if (rank == 0) {
        made = qMakeComplex(data->realValue(), data->imagValue());
        if (made && made->isValid()) {
            delete data;
            data = made;
            return;
        }
    } else if (rank == 1) {
        void** field = data->realDataField();
        double* block = field ? static_cast<double*>(*field) : nullptr;
        made = block ? qMakeComplexArrayAdopting(block, dims[0]) : nullptr;
        if (made && made->isValid()) {
            *field = nullptr;  // the block now belongs to the complex array
            data->freeElements(dims);
            delete data;
            data = made;
            return;
        }
    } else {
        int before = *err;
        data->promoteRowsToComplex(dims, rank, err);
        if (*err <= RTE_LAST_WARNING || *err == before) {
            data->prepareRowPointers(dims, rank, 6, err);
            return;
        }
    }
    if (made && made != data) {
        if (rank == 1) {
            // Give the adopted block back before the failed object goes.
            void** field = made->realDataField();
            if (field) *field = nullptr;
        }
        delete made;
    }
    *err = RTE_OUT_OF_MEMORY;
}

namespace {

void keepPart(qVar& v, bool imaginary, int* err) {
    if (*err > RTE_LAST_WARNING) return;
    v.type = VT_REAL;
    if (!v.data) return;
    if (v.rank == 0) {
        qData* made = qMakeReal(imaginary ? v.data->imagValue() : v.data->realValue());
        if (!made || !made->isValid()) {
            delete made;
            *err = RTE_OUT_OF_MEMORY;
            return;
        }
        delete v.data;
        v.data = made;
        return;
    }
    if (v.rank == 1) {
        void** field = imaginary ? v.data->imagDataField() : v.data->realDataField();
        double* block = field ? static_cast<double*>(*field) : nullptr;
        qData* made = block ? qMakeRealArrayAdopting(block, v.dims[0]) : nullptr;
        if (!made || !made->isValid()) {
            if (made) {
                void** f = made->realDataField();
                if (f) *f = nullptr;
                delete made;
            }
            *err = RTE_OUT_OF_MEMORY;
            return;
        }
        *field = nullptr;
        v.data->freeElements(v.dims);
        delete v.data;
        v.data = made;
        return;
    }
    if (imaginary) v.data->rowsToImagPart(v.dims, v.rank, err);
    else v.data->rowsToRealPart(v.dims, v.rank, err);
    v.data->keepRealRowPointers();
}

}  // namespace

void qVar::keepRealPart(int* err) { keepPart(*this, false, err); }
void qVar::keepImagPart(int* err) { keepPart(*this, true, err); }

void qVar::transposeFrom(const qVar& source, int* err) {
    if (*err > RTE_LAST_WARNING) return;
    const int r = source.rank;
    if (r < 2 || r > qMaxRank || rank != r || !data || !source.data) { *err = RTE_DIMENSION; return; }
    for (int i = 0; i < r; ++i)
        if (source.dims[i] == 0) return;
    uint32_t x[qMaxRank] = {};
    uint32_t y[qMaxRank];
    // Element after element in paced blocks: a stop ends the walk, and the
    // unfinished result is dropped with the statement.
    uint64_t total = 1;
    for (int i = 0; i < r; ++i) total *= source.dims[i];
    qWorkPollStepper pace(total);
    for (;;) {
        y[0] = x[r - 1];
        for (int i = 1; i < r; ++i) y[i] = x[i - 1];
        qData* to = qRowAt(data, y, r - 1);
        qData* from = qRowAt(source.data, x, r - 1);
        if (to && from) to->copyElement(y[r - 1], *from, x[r - 1]);
        int k = r - 1;
        while (k >= 0 && ++x[k] == source.dims[k]) x[k--] = 0;
        if (k < 0 || pace.step()) break;
    }
    markChanged();
}
