// The array and reduction built-ins: shape queries, searches, sorting, sums,
// products, means and spreads, transposition. The element loops are the
// value kinds' (qData); these handlers check, make the result and place it.
// Leans on qBuiltinFrame and the executor's result makers.
#include "interp/qarraybuiltins.h"

#include "interp/qbuiltinframe.h"
#include "interp/qelementbuiltins.h"
#include "values/qruntimeerror.h"
#include "values/qworkpoll.h"

#include <cfenv>
#include <cmath>

namespace {

using F = qBuiltinFrame;

// Searching and sorting compare, and an ordered comparison with a NaN
// raises the invalid-operation flag (gcc's code does, clang's does not):
// that is no fault of the program's, so the flags are put back as they were.
class QuietComparisons {
public:
    QuietComparisons() { std::fegetexceptflag(&saved_, FE_ALL_EXCEPT); }
    ~QuietComparisons() { std::fesetexceptflag(&saved_, FE_ALL_EXCEPT); }
    QuietComparisons(const QuietComparisons&) = delete;
    QuietComparisons& operator=(const QuietComparisons&) = delete;

private:
    std::fexcept_t saved_{};
};

void setIndexAt(qVar* r, uint32_t i, double v) { r->data->setRealAt(i, &v); }

// ------------------------------------------------------------ LOC (x, a)
// Arguments x then a; the position of x in a replaces x, a is popped.
void locateIn(qExecutor& ex) {
    QuietComparisons quiet;
    F f(ex, 2);
    if (f.pending()) return f.finish();
    qVar* x = f.arg(0);
    qVar* a = f.arg(1);
    qVar* r = ex.locateResultTemp(x, a);
    if (f.pending() || !r) {
        f.discard(r);
        return f.finish();
    }
    if (a->rank == 1) {
        r->data->setReal(a->data->locate(a->dims, *x->data) + static_cast<double>(ex.firstIndex));
    } else {
        int at[qMaxRank] = {};
        a->data->locateWrap(a->dims, *x->data, at);
        for (int i = 0; i < a->rank; ++i) setIndexAt(r, i, at[i] + static_cast<double>(ex.firstIndex));
    }
    f.place(r);
}

// LOC (b): the positions of the true elements of a Boolean vector.
void locateTrue(qExecutor& ex) {
    F f(ex, 1);
    if (f.pending()) return f.finish();
    qVar* b = f.arg(0);
    if (!f.check(0, F::Defined)) return f.finish();
    if (b->type != VT_BOOLEAN) {
        f.error(RTE_TYPE, b);
        return f.finish();
    }
    if (!f.check(0, F::Vector)) return f.finish();
    // A vector has at least one element; indexTrue shortens it to the count.
    const uint32_t n = b->dims[0] > 0 ? b->dims[0] : 1;
    qVar* r = f.newTemp(VT_REAL, 1, &n);
    if (!r) return f.finish();
    r->data->indexTrue(r->dims, *b->data);
    double* p = r->data->realData();
    for (uint32_t i = 0; p && i < r->dims[0]; ++i) p[i] += ex.firstIndex;
    f.place(r);
}

// ------------------------------------------------------------ MAX, MIN
// A new scalar of a's type set from a's first element, then to the extreme.
// The value kinds never take a NaN element, but a NaN first element would
// be the start they compare with: then the search starts from an infinity,
// and a NaN comes out only when every element is one.
qVar* extremeOf(F& f, const qVar* a, bool largest) {
    qVar* m = f.newScalar(a->type);
    if (!m) return nullptr;
    auto search = [&](bool high) {
        if (high) a->data->max(a->dims, *m->data);
        else a->data->min(a->dims, *m->data);
    };
    m->data->maskedAssign(*a->data, nullptr, nullptr, 0);
    search(largest);
    if (a->type == VT_REAL && std::isnan(m->data->realValue())) {
        m->data->setReal(largest ? -INFINITY : INFINITY);
        search(largest);
        const double found = m->data->realValue();
        if (std::isinf(found) && (found < 0) == largest) {
            m->data->setReal(largest ? INFINITY : -INFINITY);
            search(!largest);
            if (m->data->realValue() == (largest ? INFINITY : -INFINITY)) m->data->setReal(NAN);
            else m->data->setReal(found);
        }
    }
    return m;
}

void extreme(qExecutor& ex, bool largest) {
    QuietComparisons quiet;
    F f(ex, 1);
    if (f.pending()) return f.finish();
    qVar* a = f.arg(0);
    if (!f.check(0, F::Defined | F::RealOnly | F::NonEmpty)) return f.finish();
    if (a->rank == 0) return f.finish();
    qVar* m = extremeOf(f, a, largest);
    f.place(m);
}

void locateExtreme(qExecutor& ex, bool largest) {
    QuietComparisons quiet;
    F f(ex, 1);
    if (f.pending()) return f.finish();
    qVar* a = f.arg(0);
    if (!f.check(0, F::Defined | F::RealOnly | F::Array | F::NonEmpty)) return f.finish();
    if (a->rank == 1) {
        qVar* r = f.newScalar(VT_REAL);
        if (!r) return f.finish();
        const int at = largest ? a->data->locMax(a->dims) : a->data->locMin(a->dims);
        r->data->setReal(at + static_cast<double>(ex.firstIndex));
        return f.place(r);
    }
    // An array: the extreme value goes below a, and LOC finds its first
    // position, one index per dimension.
    qVar* m = extremeOf(f, a, largest);
    if (!m) return f.finish();
    if (!f.pushTemp(m)) return f.finish();
    qExStack& s = ex.operandStack[0];
    std::swap(s.items[s.top], s.items[s.top - 1]);
    locateIn(ex);
}

// ------------------------------------------------------------ SUM, PROD
void reduce(qExecutor& ex, bool product) {
    F::clearMathError();
    int along = ex.operand != 0 ? 1 : 0;
    F f(ex, along + 1);
    if (f.pending()) return f.fail();
    qVar* a = nullptr;
    qVar* k = nullptr;
    int dim = 0;
    qVar* r = ex.reductionSetup(&a, &k, &dim, &along);
    if (f.pending() || !r) {
        f.discard(r);
        return f.fail();
    }
    if (!along) {
        if (product) {
            r->data->setReal(1.0);
            r->data->setImag(0.0);
            a->data->product(a->dims, *r->data);
        } else {
            a->data->sum(a->dims, *r->data);
        }
    } else {
        // A negative dimension asks a complex array to reduce its imaginary
        // parts as well.
        const int kk = a->type == VT_COMPLEX ? -dim : dim;
        if (product) a->data->productAlong(a->rank, a->dims, *r->data, r->dims, kk, &ex.errorCode);
        else a->data->sumAlong(a->rank, a->dims, *r->data, r->dims, kk, &ex.errorCode);
    }
    if (f.pending()) {
        f.discard(r);
        return f.fail();
    }
    f.place(r);
    f.fold();
}

// ------------------------------------------------------------ MEAN, VAR
// The dimension along which MEAN and VAR reduce: k when given, else 1; out
// of range it is 1 as well.
int meanDimension(const qVar* a, const qVar* k) {
    double d = 1.0;
    if (k && k->data && qIsNumeric(k->type)) d = std::floor(k->data->realValue());
    if (!(d >= 1.0 && d <= a->rank)) d = 1.0;
    return static_cast<int>(d);
}

// The kind a result made from a takes: a's own, a constant's a variable.
int resultKind(const qVar* a) {
    return a->kind == VK_CONSTANT || a->kind == VK_NONE ? static_cast<int>(VK_VARIABLE) : a->kind;
}

// A new variable of a's kind and the given type without dimension d.
qVar* withoutDimension(F& f, const qVar* a, int type, int d) {
    uint32_t dims[qMaxRank];
    int r = 0;
    for (int i = 0; i < a->rank; ++i)
        if (i != d - 1) dims[r++] = a->dims[i];
    const int kind = resultKind(a);
    return f.newTemp(type, r, dims, kind);
}

// The sum of every element divided by their count, into a new scalar.
qVar* wholeMean(F& f, const qVar* a) {
    qVar* m = f.newTemp(a->type, 0, nullptr);
    if (!m) return nullptr;
    a->data->sum(a->dims, *m->data);
    const double n = static_cast<double>(a->elementCount());
    m->data->setReal(m->data->realValue() / n);
    if (m->type == VT_COMPLEX) m->data->setImag(m->data->imagValue() / n);
    return m;
}

// Every element of r divided by the count n.
void divideBy(F& f, qVar* r, uint32_t n) {
    qVar* count = f.newScalar(VT_REAL);
    if (!count) return;
    count->data->setReal(static_cast<double>(n));
    r->data->divideInPlace(*count->data, r->dims);
    f.stack.release(count);
}

// The mean of a along dimension d, into a new variable of rank one less.
qVar* meanAlong(F& f, const qVar* a, int d) {
    qVar* r = withoutDimension(f, a, a->type, d);
    if (!r) return nullptr;
    const int kk = a->type == VT_COMPLEX ? -d : d;
    a->data->sumAlong(a->rank, a->dims, *r->data, r->dims, kk, &f.ex.errorCode);
    const uint32_t n = a->dims[d - 1];
    if (!f.pending() && n > 1) divideBy(f, r, n);
    if (f.pending()) f.discard(r);
    return r;
}

void meanWhole(F& f) {
    qVar* a = f.arg(0);
    if (!f.check(0, F::Defined | F::Numeric)) return f.fail();
    if (a->rank == 0) return f.fail();
    qVar* m = wholeMean(f, a);
    f.place(m);
    f.fold();
}

// The mean of the squared deviations (divided by N, not N - 1) of every
// element, as a Real scalar.
void varianceWhole(F& f) {
    qVar* a = f.arg(0);
    if (!f.check(0, F::Defined | F::Numeric)) return f.fail();
    qVar* v = f.newTemp(VT_REAL, 0, nullptr);
    if (!v) return f.fail();
    if (a->rank == 0) {
        f.place(v);
        return f.fold();
    }
    qVar* m = wholeMean(f, a);
    qVar* dev = nullptr;
    qVar* sq = nullptr;
    // Without elements there are no deviations to hold (an array of no
    // elements cannot be made): the variance is 0 / 0, nan, and the invalid
    // operation stops the program with "Numeric error" as MEAN's does.
    const bool empty = a->elementCount() == 0;
    if (m && !empty) {
        // A temporary argument is replaced by the result: its elements may
        // hold the deviations.
        if (a->isTemporary()) {
            a->data->subtractInPlace(*m->data, a->dims);
        } else if ((dev = f.newLike(a, a->type)) != nullptr) {
            dev->data->subtract(*a->data, *m->data, a->dims, nullptr);
        }
    }
    qVar* d = empty ? nullptr : a->isTemporary() ? a : dev;
    if (!f.pending() && d) {
        if (d->type == VT_COMPLEX) {
            sq = f.newLike(d, VT_REAL);
            if (sq) sq->data->abs2(*d->data, sq->dims);
        } else {
            d->data->abs2InPlace(d->dims);
        }
    }
    const qVar* squares = sq ? sq : d;
    if (!f.pending() && (squares || empty)) {
        v->data->setReal(0.0);
        if (squares)
            squares->data->sum(squares->dims, *v->data);
        v->data->setReal(v->data->realValue() / static_cast<double>(a->elementCount()));
    }
    f.discard(m);
    f.discard(dev);
    f.discard(sq);
    if (f.pending()) f.discard(v);
    f.place(v);
    f.fold();
}

// The squared deviations from the mean along dimension d, summed in a
// second pass over the elements and divided by the count: the mean square
// minus the squared mean would lose every digit where the spread is small
// against the values.
void varianceAlong(F& f, qVar* a, qVar* k) {
    const int d = meanDimension(a, k);
    const int r = a->rank;
    qVar* mu = meanAlong(f, a, d);
    qVar* s = mu ? withoutDimension(f, a, VT_REAL, d) : nullptr;
    if (s && !f.pending()) {
        const bool complex = a->type == VT_COMPLEX;
        uint32_t x[qMaxRank] = {};
        uint32_t y[qMaxRank] = {};
        // Element after element in paced blocks: a stop ends the pass, and
        // the unfinished result is dropped with the statement.
        qWorkPollStepper pace(a->elementCount());
        for (;;) {
            for (int i = 0, j = 0; i < r; ++i)
                if (i != d - 1) y[j++] = x[i];
            const qData* from = qRowAt(a->data, x, r - 1);
            const qData* mean = qRowAt(mu->data, y, r - 2);
            qData* to = qRowAt(s->data, y, r - 2);
            if (from && mean && to) {
                const double dr = from->realAt(x[r - 1]) - mean->realAt(y[r - 2]);
                const double di = complex ? from->imagAt(x[r - 1]) - mean->imagAt(y[r - 2]) : 0.0;
                const double sum = to->realAt(y[r - 2]) + dr * dr + di * di;
                to->setRealAt(y[r - 2], &sum);
            }
            int i = r - 1;
            while (i >= 0 && ++x[i] == a->dims[i]) x[i--] = 0;
            if (i < 0 || pace.step()) break;
        }
        divideBy(f, s, a->dims[d - 1]);
    }
    f.discard(mu);
    if (f.pending()) f.discard(s);
    f.place(s);
    f.fold();
}

// The two-argument forms of MEAN and VAR; a of rank below 2 takes the
// one-argument form (its k popped).
void meanOrVariance(qExecutor& ex, bool variance) {
    F::clearMathError();
    if (ex.operand == 0) {
        F f(ex, 1);
        if (f.pending()) return f.fail();
        ex.errorVarName = nullptr;
        return variance ? varianceWhole(f) : meanWhole(f);
    }
    F f(ex, 2);
    if (f.pending()) return f.fail();
    ex.errorVarName = nullptr;
    qVar* a = f.arg(0);
    qVar* k = f.arg(1);
    if (!f.check(0, F::Defined | F::Numeric)) return f.fail();
    if (a->rank < 2) {
        ex.operandStack->pop();
        F g(ex, 1);
        return variance ? varianceWhole(g) : meanWhole(g);
    }
    if (variance) return varianceAlong(f, a, k);
    qVar* r = meanAlong(f, a, meanDimension(a, k));
    f.place(r);
    f.fold();
}

}  // namespace

void builtinDim(qExecutor& ex) {
    F f(ex, 1);
    if (f.pending()) return f.finish();
    if (!f.check(0, F::Defined)) return f.finish();
    qVar* r = f.newScalar(VT_REAL);
    if (r) r->data->setReal(f.arg(0)->rank);
    f.place(r);
}

void builtinLength(qExecutor& ex) {
    F f(ex, 1);
    if (f.pending()) return f.finish();
    if (!f.check(0, F::Defined)) return f.finish();
    const qVar* a = f.arg(0);
    qVar* r = nullptr;
    if (a->rank <= 1) {
        if ((r = f.newScalar(VT_REAL)) != nullptr) r->data->setReal(a->rank == 0 ? 1.0 : a->dims[0]);
    } else {
        const uint32_t n = static_cast<uint32_t>(a->rank);
        if ((r = f.newTemp(VT_REAL, 1, &n)) != nullptr)
            for (uint32_t i = 0; i < n; ++i) setIndexAt(r, i, a->dims[i]);
    }
    f.place(r);
}

void builtinMax(qExecutor& ex) { extreme(ex, true); }
void builtinMin(qExecutor& ex) { extreme(ex, false); }

void builtinLoc(qExecutor& ex) {
    if (ex.operand == 0) locateIn(ex);
    else locateTrue(ex);
}

void builtinLocMax(qExecutor& ex) { locateExtreme(ex, true); }
void builtinLocMin(qExecutor& ex) { locateExtreme(ex, false); }

void builtinSort(qExecutor& ex) {
    QuietComparisons quiet;
    F f(ex, 1);
    if (f.pending()) return f.finish();
    qVar* a = f.arg(0);
    if (!a) {
        f.error(RTE_STACK);
        return f.finish();
    }
    // Complex numbers have no order (the ordered comparisons refuse them
    // too): sorting them is an error, never a silent copy.
    if (!f.check(0, F::Defined | F::RealOnly)) return f.finish();
    qVar* r = a->type == VT_STRING ? ex.unaryStringResultTemp(a)
              : a->type == VT_BOOLEAN ? ex.notResultTemp(a)
                                      : ex.unaryResultTemp(a, 0);
    if (!f.pending() && a->rank > 1) f.error(RTE_DIMENSION);
    if (f.pending() || a->rank == 0) {
        // A scalar is its own sorted self: it stays where it is, as MAX
        // and MIN leave a scalar.
        f.discard(r);
    } else if (!r) {
        a->data->sortInPlace(a->dims);
    } else {
        r->data->sortedCopy(*a->data, r->dims);
        f.place(r);
    }
    f.finish();
}

void builtinSum(qExecutor& ex) { reduce(ex, false); }
void builtinProd(qExecutor& ex) { reduce(ex, true); }
void builtinMean(qExecutor& ex) { meanOrVariance(ex, false); }
void builtinVar(qExecutor& ex) { meanOrVariance(ex, true); }

void builtinStdev(qExecutor& ex) {
    meanOrVariance(ex, true);
    squareRootOfTop(ex);
}

void builtinTranspose(qExecutor& ex) {
    F f(ex, 1);
    if (f.pending()) return;
    if (!f.check(0, F::Defined)) return f.finish();
    const qVar* a = f.arg(0);
    const int r = a->rank;
    if (r < 2) return f.finish();
    uint32_t dims[qMaxRank];
    dims[0] = a->dims[r - 1];
    for (int i = 1; i < r; ++i) dims[i] = a->dims[i - 1];
    const int kind = resultKind(a);
    qVar* t = f.newTemp(a->type, r, dims, kind);
    if (t) t->transposeFrom(*a, &ex.errorCode);
    if (f.pending()) f.discard(t);
    f.place(t);
}
