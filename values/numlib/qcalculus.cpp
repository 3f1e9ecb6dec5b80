/*
 * Computes roots, integrals and derivatives, both of sampled tables and of functions evaluated on
 * demand. The table routines fit a natural cubic spline and work on its pieces, while the function
 * routines hand blocks of arguments to a qFunctionEvaluator and read the values back from the same
 * block. Both kinds of root search end in one shared Brent iteration. Trouble is reported through
 * the error word, which callers must set before the call because it is also read: codes up to
 * RTE_LAST_WARNING let the work go on, higher ones end it.
 */
#include "values/numlib/qcalculus.h"

#include "foundation/qmemory.h"
#include "values/numlib/qinterp.h"
#include "values/qruntimeerror.h"
#include "values/qworkpoll.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// The relative part of the tolerance in brent, twice DBL_EPSILON.
const double kTwoEps = 4.440892098500626e-16; // 2^-51

// One evaluation. A pre-existing warning in the error word does not count as
// a failure of this call; a new nonzero code, or any code of 5 or more, does.
bool evaluate(qFunctionEvaluator& f, double* block, int n, int* err) {
    const int before = *err;
    f.evaluate(block, n, err);
    return *err == 0 || (*err == before && *err <= RTE_LAST_WARNING);
}

enum class BrentEnd { root, evalFailed, exhausted };

// Brent's zero-finder on the bracket [a, b]; f(b, &ok) evaluates one point.
template <class F>
BrentEnd brent(F&& f, double a, double b, double fa, double fb, double tol, double* root, int* err) {
    // b is the best point so far, a the one before it, and c the far end of the bracket. d is the
    // current step and e the step before it. With c equal to b the first pass takes the branch
    // below, which makes a the far end.
    double c = b, fc = fb, d = 0.0, e = 0.0;
    for (int iter = 0; iter < 100; ++iter) {
        // b and c on the same side of zero no longer enclose the root; the previous point a does,
        // so it becomes c.
        if ((fb > 0.0 && fc > 0.0) || (fb < 0.0 && fc < 0.0)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        // Keeps the smaller residual at b, which is the point returned.
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        if (fb == 0.0) {
            *root = b;
            return BrentEnd::root;
        }
        // Half the caller's tolerance plus the rounding of b itself: for b = 1 and tol = 1e-15
        // about 9.4e-16. Without the relative part a large b could never meet the test.
        const double tol1 = kTwoEps * std::fabs(b) + tol / 2;
        const double xm = (c - b) / 2;
        if (std::fabs(xm) <= tol1) {
            // Equal signs here mean the starting interval had no sign change. The point is still
            // returned, with the warning when its value is above tol / 2.
            if (fc * fb > 0.0 && std::fabs(fb) > tol / 2) *err = RTE_NOT_CONVERGING;
            *root = b;
            return BrentEnd::root;
        }
        // Interpolation is tried only while the earlier steps were long enough and the last one
        // reduced the value; otherwise the interval is halved.
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            const double s = fb / fa;
            double p, q;
            // Only two distinct points allow a secant step; three allow inverse quadratic
            // interpolation. For x*x - 4 on [1, 3], b becomes 1 and c 3, so s = -0.6, p = -1.2, q
            // = 1.6, and the step of 0.75 leads to 1.75.
            if (a == c) {
                p = 2.0 * xm * s;
                q = 1.0 - s;
            } else {
                q = fa / fc;
                const double r = fb / fc;
                p = s * (2.0 * xm * q * (q - r) - (b - a) * (r - 1.0));
                q = (q - 1.0) * (r - 1.0) * (s - 1.0);
            }
            // The step is -p/q. Moving the sign into q leaves p as a magnitude for the comparison
            // below.
            if (p > 0.0) q = -q;
            p = std::fabs(p);
            const double min1 = 3.0 * xm * q - std::fabs(tol1 * q);
            const double min2 = std::fabs(e * q);
            // The step is accepted only if it goes less than three quarters of the way to c and is
            // less than half of e. This keeps b inside the bracket and the steps shrinking.
            if (2.0 * p < (min1 < min2 ? min1 : min2)) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        // b moves by at least tol1, toward c, so that the iteration cannot stall on steps too
        // small to matter.
        if (std::fabs(d) > tol1)
            b += d;
        else
            b += xm >= 0.0 ? std::fabs(tol1) : -std::fabs(tol1);
        bool ok = true;
        fb = f(b, &ok);
        if (!ok) return BrentEnd::evalFailed;
    }
    *err = RTE_NOT_CONVERGING;
    return BrentEnd::exhausted;
}

// The spline of a table, freed on scope exit.
struct Spline {
    double *b = nullptr, *c = nullptr, *d = nullptr;
    // The table arrives as y, x and goes on as x, y. The three coefficient arrays belong to this
    // object.
    Spline(const double* y, const double* x, long n, int* err) { naturalSpline(x, y, n, &b, &c, &d, err); }
    // A copy would free the same arrays twice.
    Spline(const Spline&) = delete;
    Spline& operator=(const Spline&) = delete;
    ~Spline() {
        qFree(b);
        qFree(c);
        qFree(d);
    }
    bool ok() const { return b != nullptr; }
    // Integral of piece i from x[i] to x[i] + t.
    double F(const double* y, long i, double t) const {
        // The antiderivative y*t + b*t^2/2 + c*t^3/3 + d*t^4/4 in nested form. With y = 1, b = 2,
        // c = d = 0 and t = 3 it gives 12.
        return t * (y[i] + t * (b[i] * 0.5 + t * (c[i] * 0.3333333333333333 + t * d[i] * 0.25)));
    }
};

} // namespace

// Returns the root met first in table order: a sample that is practically zero is itself the
// answer, otherwise the spline is solved between the first two neighbours of different sign.
double sampledRoot(const qData*, const double* y, const double* x, long n, int* err) {
    if (n < 1) {
        *err = RTE_NOT_CONVERGING;
        return 0.0;
    }
    if (qnum::isNegligible(y[0])) return x[0];
    long i = 1;
    const bool neg0 = y[0] < 0.0;
    for (; i < n; ++i) {
        if (std::fabs(y[i]) < 1e-15) return x[i];
        if ((y[i] < 0.0) != neg0) break;
    }
    if (i >= n) {
        *err = RTE_NOT_CONVERGING;
        return 0.0;
    }
    Spline sp(y, x, n, err);
    if (*err > RTE_LAST_WARNING || !sp.ok()) return 0.0;
    // For y = 3, 1, -2 the loop stops at i = 2, so the root lies in piece 1, between x[1] and
    // x[2].
    const long k = i - 1;
    // t is the distance from x[k], not an x value; the offset is added back on return. This
    // evaluation cannot fail, so the flag stays true.
    auto piece = [&](double t, bool*) {
        const long double tt = t;
        return static_cast<double>(y[k] + tt * (sp.b[k] + tt * (sp.c[k] + tt * static_cast<long double>(sp.d[k]))));
    };
    double t = 0.0;
    if (brent(piece, 0.0, x[i] - x[k], y[k], y[i], 1e-15, &t, err) != BrentEnd::root) return 0.0;
    return x[k] + t;
}

void splineRunningIntegral(const qData*, const double* y, const double* x, double* out, long n, int* err) {
    if (n <= 0) return;
    if (n == 1) {
        out[0] = 0.0;
        return;
    }
    Spline sp(y, x, n, err);
    // On failure out is left unwritten.
    if (*err > RTE_LAST_WARNING || !sp.ok()) return;
    out[0] = 0.0;
    qWorkPollPaced(static_cast<std::uint32_t>(n - 1), [&](std::uint32_t from, std::uint32_t to) {
        // Each value builds on the one before, so the ranges must arrive in ascending order. A
        // range from..to fills the entries from + 1 to to.
        for (long i = long(from) + 1; i <= long(to); ++i) out[i] = out[i - 1] + sp.F(y, i - 1, x[i] - x[i - 1]);
    });
}

double splineIntegral(const qData*, const double* y, const double* x, long n, int* err) {
    if (n <= 1) return 0.0;
    Spline sp(y, x, n, err);
    if (*err > RTE_LAST_WARNING || !sp.ok()) return 0.0;
    double s = 0.0;
    qWorkPollPaced(static_cast<std::uint32_t>(n - 1), [&](std::uint32_t from, std::uint32_t to) {
        for (long i = long(from) + 1; i <= long(to); ++i) s += sp.F(y, i - 1, x[i] - x[i - 1]);
    });
    return s;
}

double splineIntegralBetween(const qData*, const double* y, const double* x, long n, double L1, double L2, int* err) {
    if (L1 == L2 || n < 2) return 0.0;
    Spline sp(y, x, n, err);
    if (*err > RTE_LAST_WARNING || !sp.ok()) return 0.0;
    const bool inc = x[0] < x[1];
    double s = L1, e = L2, sign = 1.0;
    // The limits are put in the direction of the table and the swap is remembered in the sign.
    // With x rising from 0 to 10, L1 = 8 and L2 = 3 become s = 3, e = 8, sign = -1.
    if (inc ? L2 < L1 : L2 > L1) {
        s = L2;
        e = L1;
        sign = -1.0;
    }
    const double lo = x[0] < x[n - 1] ? x[0] : x[n - 1];
    const double hi = x[0] < x[n - 1] ? x[n - 1] : x[0];
    // The function counts as absent outside the table: limits -5 and 4 over 0..10 integrate 0..4,
    // and two limits beyond the same end give 0.
    auto clip = [&](double v) { return v < lo ? lo : (v > hi ? hi : v); };
    s = clip(s);
    e = clip(e);
    if (s == e) return 0.0;
    const long i1 = segmentOf(s, x, n), i2 = segmentOf(e, x, n);
    double r;
    if (i1 == i2) {
        r = sp.F(y, i1, e - x[i1]) - sp.F(y, i1, s - x[i1]);
    } else {
        // The rest of the first piece, then the whole pieces between, then the start of the last
        // one. With i1 = 2 and i2 = 5 the whole pieces are 3 and 4, a count of 2.
        r = sp.F(y, i1, x[i1 + 1] - x[i1]) - sp.F(y, i1, s - x[i1]);
        if (i2 - 1 > i1)
            qWorkPollPaced(static_cast<std::uint32_t>(i2 - 1 - i1), [&](std::uint32_t from, std::uint32_t to) {
                for (long k = i1 + 1 + long(from); k < i1 + 1 + long(to); ++k) r += sp.F(y, k, x[k + 1] - x[k]);
            });
        r += sp.F(y, i2, e - x[i2]);
    }
    return sign * r;
}

void splineDerivative(const qData*, const double* y, const double* x, double* out, long n, int* err) {
    if (n <= 0) return;
    if (n == 1) {
        out[0] = 0.0;
        return;
    }
    Spline sp(y, x, n, err);
    if (*err > RTE_LAST_WARNING || !sp.ok()) return;
    qWorkPollPaced(static_cast<std::uint32_t>(n - 1), [&](std::uint32_t from, std::uint32_t to) {
        // b[i] is the slope of the spline at x[i], so the first n - 1 results are plain copies.
        std::memcpy(out + from, sp.b + from, (to - from) * sizeof(double));
    });
    // No piece starts at the last point, so the slope there is that of the last piece at its far
    // end, b + 2ch + 3dh^2.
    const double h = x[n - 1] - x[n - 2];
    out[n - 1] = sp.b[n - 2] + h * (2.0 * sp.c[n - 2] + 3.0 * sp.d[n - 2] * h);
}

double findFunctionRoot(const qData*, qFunctionEvaluator& f, double x0, double tol, int* err) {
    // Written so that a tolerance of zero, below zero or not a number also ends as 1e-15.
    tol = tol > 1e-15 ? tol : 1e-15;
    double blk[2] = {x0 - tol, x0 + tol};
    double a = blk[0], b = blk[1];
    if (!evaluate(f, blk, 2, err)) return 0.0;
    double fa = blk[0], fb = blk[1];
    const double a0 = a, fa0 = fa;
    double s = tol;
    // Widens the interval until the ends differ in sign. Each step is 1.6 times the one before,
    // and the end with the smaller value moves, as it seems nearer to a zero.
    for (int tries = 0; tries < 100 && fa * fb >= 0.0; ++tries) {
        s *= 1.6;
        if (std::fabs(fa) < std::fabs(fb)) {
            a -= s;
            blk[0] = a;
            if (!evaluate(f, blk, 1, err)) return 0.0;
            fa = blk[0];
        } else if (std::fabs(fb) < std::fabs(fa)) {
            b += s;
            blk[0] = b;
            if (!evaluate(f, blk, 1, err)) return 0.0;
            fb = blk[0];
        } else {
            a -= s;
            b += s;
            blk[0] = a;
            blk[1] = b;
            if (!evaluate(f, blk, 2, err)) return 0.0;
            fa = blk[0];
            fb = blk[1];
            // Both ends can cross a zero together. For 1 - x*x around 0 the two values stay equal
            // and their product never turns negative; going back to the first left end gives a
            // bracket with a sign change.
            if (fa0 * fb < 0.0) {
                a = a0;
                fa = fa0;
            }
        }
    }
    auto one = [&](double v, bool* ok) {
        double p = v;
        *ok = evaluate(f, &p, 1, err);
        return p;
    };
    double root = 0.0;
    // Reached also when 100 tries found no sign change; brent then reports the warning if its
    // point is no root.
    if (brent(one, a, b, fa, fb, tol, &root, err) != BrentEnd::root) return 0.0;
    return root;
}

// *fa must hold f(a) on entry and holds f(b) on return, so adjoining intervals can be integrated
// in turn without evaluating the shared point twice.
double integrateFunction(const qData*, qFunctionEvaluator& f, double a, double b, double* fa, double eps, int* err) {
    const int kChunk = 256;
    double* blk = static_cast<double*>(qAlloc(sizeof(double) * kChunk));
    if (!blk) {
        *err = RTE_OUT_OF_MEMORY;
        return 0.0;
    }
    double result = 0.0;
    blk[0] = b;
    blk[1] = a + (b - a) / 2;
    if (!evaluate(f, blk, 2, err)) {
        qFree(blk);
        return 0.0;
    }
    const double h = (b - a) / 2;
    // T1 is the trapezoid sum over one interval, T over two, and S the Simpson value from both.
    // For x*x on [0, 1] they are 0.5, 0.375 and 1/3.
    const double T1 = h * (*fa + blk[0]);
    double T = T1 / 2 + h * blk[1];
    double S = (4.0 * T - T1) / 3.0;
    *fa = blk[0];
    for (int p = 1; p <= 16; ++p) {
        // Each round evaluates only the new midpoints, 2 in the first and 65536 in the last, and
        // reuses the older points through T.
        const long count = 1L << p;
        const double del = (b - a) / static_cast<double>(count);
        long double sum = 0.0L;
        for (long k0 = 0; k0 < count; k0 += kChunk) {
            const int nb = static_cast<int>(count - k0 < kChunk ? count - k0 : kChunk);
            for (int j = 0; j < nb; ++j) blk[j] = a + del / 2 + static_cast<double>(k0 + j) * del;
            if (!evaluate(f, blk, nb, err)) {
                qFree(blk);
                // The estimate of the last complete round, or 0 if the first one failed.
                return result;
            }
            for (int j = 0; j < nb; ++j) sum += blk[j];
        }
        const double Tprev = T;
        T = T / 2 + static_cast<double>((del / 2) * sum);
        const double Sn = (4.0 * T - Tprev) / 3.0;
        result = Sn;
        // Not a strict comparison, so two estimates of exactly 0 count as agreement.
        if (std::fabs(Sn - S) <= eps * std::fabs(S)) {
            qFree(blk);
            return Sn;
        }
        S = Sn;
    }
    qFree(blk);
    *err = RTE_NOT_CONVERGING;
    return result;
}

double differentiateFunction(const qData*, qFunctionEvaluator& f, double x, int* err) {
    const int kTab = 10;
    double** a = static_cast<double**>(qAlloc(sizeof(double*) * kTab));
    double* data = a ? static_cast<double*>(qAlloc(sizeof(double) * kTab * kTab)) : nullptr;
    if (!data) {
        qFree(a);
        *err = RTE_OUT_OF_MEMORY;
        return 0.0;
    }
    // The rows point into one block, so done() frees just two allocations.
    for (int i = 0; i < kTab; ++i) a[i] = data + i * kTab;
    auto done = [&](double v) {
        qFree(data);
        qFree(a);
        return v;
    };
    // The lower bound of 0.1 keeps the step above zero at x = 0, where it starts as 0.05.
    double h = 0.5 * (std::fabs(x) > 0.1 ? std::fabs(x) : 0.1);
    double answer = 0.0;
    double blk[2];
    // One pass of Ridders' tableau from the step h down (h ends as the last
    // step taken); false when an evaluation failed.
    auto ridders = [&](double& errEst) {
        blk[0] = x - h;
        blk[1] = x + h;
        if (!evaluate(f, blk, 2, err)) return false;
        a[0][0] = (blk[1] - blk[0]) / (2.0 * h);
        errEst = std::numeric_limits<double>::infinity();
        for (int i = 1; i < kTab; ++i) {
            h /= 2;
            blk[0] = x - h;
            blk[1] = x + h;
            if (!evaluate(f, blk, 2, err)) return false;
            a[0][i] = (blk[1] - blk[0]) / (2.0 * h);
            double fac = 4.0;
            for (int j = 1; j <= i; ++j) {
                // Halving h divides the leading error by 4, then by 16 and so on, and each row
                // removes one such term. For x^3 at 1 the steps 0.5 and 0.25 give 3.25 and 3.0625,
                // which combine to 3.
                a[j][i] = (a[j - 1][i] * fac - a[j - 1][i - 1]) / (fac - 1.0);
                fac *= 4.0;
                // The error estimate is the larger distance to the two entries this one was made
                // from; the entry with the smallest estimate becomes the answer.
                const double e1 = std::fabs(a[j][i] - a[j - 1][i]);
                const double e2 = std::fabs(a[j][i] - a[j - 1][i - 1]);
                const double errt = e1 > e2 ? e1 : e2;
                if (errt <= errEst) {
                    errEst = errt;
                    answer = a[j][i];
                }
            }
            // When the diagonal moves by twice the best error or more, rounding has taken over and
            // smaller steps would not help.
            if (std::fabs(a[i][i] - a[i - 1][i - 1]) >= 2.0 * errEst) break;
        }
        return true;
    };
    // The first step, half of |x|, can be far beyond the scale on which
    // the function changes (sin near x = 50): the differences then agree
    // with each other by chance and the tableau settles on a wrong value
    // with a small error estimate. So a pass that settles is confirmed by
    // the next one, which starts from the smaller step where it ended: the
    // first answer stands when the two agree; otherwise the steps go on
    // shrinking until two passes in a row agree.
    bool settled = false;
    double candidate = 0.0, candidateErr = 0.0;
    for (int pass = 0; pass < 64; ++pass) {
        double errEst;
        if (!ridders(errEst)) return done(answer);
        if (errEst <= 1e-6 * std::fabs(answer)) {
            const double diff = std::fabs(answer - candidate);
            const double scale = std::fabs(answer) > std::fabs(candidate) ? std::fabs(answer) : std::fabs(candidate);
            if (settled && diff <= 1e-6 * scale + 2.0 * (errEst + candidateErr)) return done(candidate);
            settled = true;
            candidate = answer;
            candidateErr = errEst;
        } else {
            settled = false;
        }
        // Halving further would leave the range of normal doubles, so the search ends with the
        // best answer and the warning.
        if (h < DBL_MIN) {
            *err = RTE_NOT_CONVERGING;
            return done(answer);
        }
    }
    *err = RTE_NOT_CONVERGING;
    return done(answer);
}

void findFunctionRoots(const qData* owner, qFunctionEvaluator& f, const double* x0, double* out, long n, double tol,
                       int* err) {
    // The word is put back to this value before each root, so the warning of one does not count
    // against the next.
    const int entry = *err;
    if (entry >= 5) return;
    bool notConverging = false;
    // Each root runs the user's function many times: the poll is asked
    // between them (qworkpoll.h).
    for (long k = 0; k < n && !qWorkPollStop(); ++k) {
        *err = entry;
        out[k] = findFunctionRoot(owner, f, x0[k], tol, err);
        if (*err > RTE_LAST_WARNING) return; // interruption or lack of memory: kept, and the work ends
        // Remembered apart from *err, which the next round resets; one such root is enough for the
        // whole call to end with the warning.
        if (*err == RTE_NOT_CONVERGING) notConverging = true;
    }
    *err = notConverging ? RTE_NOT_CONVERGING : entry;
}
