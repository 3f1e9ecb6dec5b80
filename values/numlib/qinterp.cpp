/*
 * Interpolates sampled data by straight segments or a natural cubic spline, and fits lines,
 * Chebyshev sums and caller-supplied basis functions by least squares. For interpolation,
 * linearSlopes or naturalSpline first checks the knots and builds coefficients per segment; the
 * matching evaluator then finds each abscissa's segment and works out a polynomial in the distance
 * from its left knot. The evaluators do not check the order of the knots again, so the building
 * step must have succeeded. The straight line is fitted from plain sums, while the other fits
 * weight a design matrix and hand it to solveLeastSquaresSvd.
 */
#include "values/numlib/qinterp.h"

#include "foundation/qmemory.h"
#include "values/numlib/qlinalg.h"
#include "values/qruntimeerror.h"
#include "values/qworkpoll.h"

#include <cstdint>

namespace {

// The direction is read from the first two knots alone; the searches rely on the rest following
// it.
bool ascending(const double* x, long n) { return n >= 2 && x[0] < x[1]; }

// Segment of X starting the search from the previous abscissa's segment;
// gives the same segment as the plain bisection.
long segmentFrom(double X, const double* x, long n, long prev) {
    if (n - 1 < 2) return 0;
    const bool inc = ascending(x, n);
    auto below = [&](long k) { return inc ? X < x[k] : X > x[k]; }; // X lies before knot k
    long seg = prev;
    // X lies before the previous segment: its left neighbour is tried before bisecting, so slowly
    // falling abscissas cost a few comparisons. Before the first knot the answer stays 0, which
    // extrapolates the first segment.
    if (below(seg)) {
        if (seg == 0) return 0;
        if (!below(seg - 1)) return seg - 1;
        // Bisect [0, seg - 1].
        long lo = 0, hi = seg - 1;
        while (hi - lo > 1) {
            const long mid = (lo + hi) / 2;
            if (below(mid)) hi = mid; else lo = mid;
        }
        return lo;
    }
    // The last segment is n - 2, so knot n - 1 is never tested and an X beyond it stays in that
    // segment.
    if (seg + 1 > n - 2 || below(seg + 1)) return seg;
    if (seg + 2 > n - 2 || below(seg + 2)) return seg + 1;
    // Knot seg + 2 is already known not to lie after X, which makes it a valid lower end for the
    // bisection.
    long lo = seg + 2, hi = n - 1;
    while (hi - lo > 1) {
        const long mid = (lo + hi) / 2;
        if (below(mid)) hi = mid; else lo = mid;
    }
    return lo;
}

// Monotonicity of one difference read from its upper word, so that zero,
// negative zero and differences below about 2^-1042 fail.
bool stepOk(double h, bool inc) {
    // For example 1.0 has upper word 0x3FF00000, positive as a signed number, and -1.0 has
    // 0xBFF00000, above 0x80000000. Negative zero is exactly 0x80000000 and so fails in both
    // directions.
    const std::uint32_t w = qnum::upperWord(h);
    return inc ? static_cast<std::int32_t>(w) > 0 : w > 0x80000000u;
}

} // namespace

// Needs lo <= hi, since the difference is compared unsigned. Neither v[lo] nor v[hi] is read, so
// an X outside the range yields lo or hi - 1. An X equal to an inner value takes that value's
// index: in {1, 3, 5, 7} with bounds 0 and 3, X = 5 moves lo to 1, then to 2.
long bracketAscending(const qData*, double X, const double* v, long lo, long hi) {
    while (static_cast<unsigned long>(hi - lo) > 1) {
        const long mid = (lo + hi) / 2;
        if (v[mid] > X) hi = mid; else lo = mid;
    }
    return lo;
}

// Mirror of bracketAscending for falling values; an X equal to an inner value again moves lo, so
// it selects the interval that starts there.
long bracketDescending(const qData*, double X, const double* v, long lo, long hi) {
    while (static_cast<unsigned long>(hi - lo) > 1) {
        const long mid = (lo + hi) / 2;
        if (v[mid] < X) hi = mid; else lo = mid;
    }
    return lo;
}

// Plain bisection over segments 0 to n - 2, in either direction. The end knots are not compared,
// so outside abscissas fall into the first or last segment: with knots {0, 1, 2, 3}, X = 9 gives 2
// and X = -5 gives 0.
long segmentOf(double X, const double* x, long n) {
    if (n - 1 < 2) return 0;
    const bool inc = ascending(x, n);
    long lo = 0, hi = n - 1;
    while (hi - lo > 1) {
        const long mid = (lo + hi) / 2;
        if (inc) {
            if (X < x[mid]) hi = mid; else lo = mid;
        } else {
            if (X <= x[mid]) lo = mid; else hi = mid;
        }
    }
    return lo;
}

// On success the caller owns the n - 1 slopes; on an error *slope is null. With fewer than two
// points *slope is not written at all, so the caller must have set it beforehand. Knots {0, 2, 5}
// with values {0, 4, 1} give slopes 2 and -1.
void linearSlopes(const qData*, const double* y, const double* x, long n, double** slope, int* err) {
    if (n < 2) return;
    double* s = static_cast<double*>(qAlloc(sizeof(double) * static_cast<std::size_t>(n - 1)));
    *slope = s;
    if (!s) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    const bool inc = x[0] < x[1];
    for (long i = 0; i + 1 < n; ++i) {
        const double h = x[i + 1] - x[i];
        // Written as a negated comparison so that a NaN difference is rejected along with zero and
        // wrong-signed ones.
        if (inc ? !(h > 0) : !(h < 0)) {
            qFree(s);
            *slope = nullptr;
            *err = RTE_NOT_MONOTONIC;
            return;
        }
        s[i] = (y[i + 1] - y[i]) / h;
    }
}

void linearEvaluate(const qData*, const double* y, const double* x, long n, const double* slopes, double* out,
                    const double* X, long m) {
    // A single point is a constant function; with no points or no slopes, out is left as it was.
    if (n < 2 || !slopes) {
        for (long k = 0; k < m && n == 1; ++k) out[k] = y[0];
        return;
    }
    long seg = 0;
    for (long k = 0; k < m; ++k) {
        const double v = X[k];
        // The segment found is carried to the next abscissa, so ordered abscissas need few
        // comparisons; a lone one has no useful predecessor and is bisected directly.
        seg = m == 1 ? segmentOf(v, x, n) : segmentFrom(v, x, n, seg);
        out[k] = (v - x[seg]) * slopes[seg] + y[seg];
    }
}

// Solves the tridiagonal system for the quadratic coefficients c, with zero curvature at both end
// knots, then derives b and d. On segment i the curve is y[i] + b t + c t^2 + d t^3, t = X - x[i].
// Knots {0, 1, 2} with values {0, 1, 0} give b = {1.5, 0}, c = {0, -1.5}, d = {-0.5, 0.5}. The
// caller owns the three arrays of n - 1 elements; they are handed over only at the end, so a
// failure leaves all three pointers null.
void naturalSpline(const double* x, const double* y, long n, double** b, double** c, double** d, int* err) {
    *b = *c = *d = nullptr;
    if (n < 2) return;
    const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(n - 1);
    double* bb = static_cast<double*>(qAlloc(bytes));
    // Each allocation is tried only if the one before succeeded, so testing h alone covers all
    // four.
    double* cc = bb ? static_cast<double*>(qAlloc(bytes)) : nullptr;
    double* dd = cc ? static_cast<double*>(qAlloc(bytes)) : nullptr;
    double* h = dd ? static_cast<double*>(qAlloc(bytes)) : nullptr;
    auto fail = [&](int code) {
        qFree(bb);
        qFree(cc);
        qFree(dd);
        qFree(h);
        *err = code;
    };
    if (!h) {
        fail(RTE_OUT_OF_MEMORY);
        return;
    }
    // Each of the four passes over a long table goes in paced blocks, and
    // a stop inside one ends the spline as a user break (qworkpoll.h). The
    // passes run in the same order of elements as in one go.
    auto stopped = [&] {
        fail(RTE_USER_BREAK);
        return true;
    };
    const auto count = static_cast<std::uint32_t>(n);
    const bool inc = x[0] < x[1];
    bool monotonic = true;
    // A bad step ends the loop early and takes precedence over a stop: the break is reported only
    // while monotonic still holds.
    if (!qWorkPollPaced(count - 1, [&](std::uint32_t from, std::uint32_t to) {
            for (long i = from; i < long(to) && monotonic; ++i) {
                h[i] = x[i + 1] - x[i];
                monotonic = stepOk(h[i], inc);
            }
        }) && monotonic)
        return (void)stopped();
    if (!monotonic) {
        fail(RTE_NOT_MONOTONIC);
        return;
    }
    // The elimination borrows bb and dd for its factors and right-hand sides. They can be
    // overwritten with the real b and d only after the backward pass has read them.
    double* mu = bb;
    double* z = dd;
    mu[0] = 0.0;
    z[0] = 0.0;
    if (n >= 3 && !qWorkPollPaced(count - 2, [&](std::uint32_t from, std::uint32_t to) {
            for (long i = long(from) + 1; i <= long(to); ++i) {
                const double span = x[i + 1] - x[i - 1];
                // Row i uses mu and z of row i - 1, so the blocks must run upwards. In the example
                // of the heading l = 1 / (2 * 2 - 0) = 0.25, mu[1] = 0.25 and z[1] = 0.25 * 3 * -2
                // = -1.5.
                const double l = 1.0 / (2.0 * span - h[i - 1] * mu[i - 1]);
                mu[i] = l * h[i];
                z[i] = l * (3.0 * (h[i - 1] * y[i + 1] + h[i] * y[i - 1] - span * y[i]) / (h[i - 1] * h[i]) -
                            h[i - 1] * z[i - 1]);
            }
        }))
        return (void)stopped();
    // The c of the last knot is zero and not stored, so the back substitution starts here with z
    // unchanged. With two points this is z[0] = 0, and the spline becomes a straight line.
    cc[n - 2] = z[n - 2];
    // Backwards: block k of the paced loop covers the elements from the
    // top down.
    if (n >= 3 && !qWorkPollPaced(count - 2, [&](std::uint32_t from, std::uint32_t to) {
            for (long i = n - 3 - long(from); i > n - 3 - long(to); --i) cc[i] = z[i] - mu[i] * cc[i + 1];
        }))
        return (void)stopped();
    if (n >= 3 && !qWorkPollPaced(count - 2, [&](std::uint32_t from, std::uint32_t to) {
            for (long i = from; i < long(to); ++i) {
                bb[i] = (y[i + 1] - y[i]) / h[i] - h[i] * (2.0 * cc[i] + cc[i + 1]) * 0.3333333333333333;
                dd[i] = (cc[i + 1] - cc[i]) * 0.3333333333333333 / h[i];
            }
        }))
        return (void)stopped();
    // The last segment stands apart because cc[n - 1] does not exist: these are the formulas of
    // the loop with that term taken as zero.
    bb[n - 2] = (y[n - 1] - y[n - 2]) / h[n - 2] - h[n - 2] * cc[n - 2] * 0.6666666666666666;
    dd[n - 2] = -cc[n - 2] * 0.3333333333333333 / h[n - 2];
    qFree(h);
    *b = bb;
    *c = cc;
    *d = dd;
}

// This overload takes y before x, the one above x before y; the pointer types are the same, so the
// compiler will not catch a swap.
void naturalSpline(const qData*, const double* y, const double* x, long n, double** b, double** c, double** d,
                   int* err) {
    naturalSpline(x, y, n, b, c, d, err);
}

// Sums the cubic by Horner's rule, with the same segment search and the same handling of short or
// absent data as linearEvaluate.
void splineEvaluate(const qData*, const double* y, const double* x, long n, const double* b, const double* c,
                    const double* d, double* out, const double* X, long m) {
    if (n < 2 || !b || !c || !d) {
        for (long k = 0; k < m && n == 1; ++k) out[k] = y[0];
        return;
    }
    long seg = 0;
    for (long k = 0; k < m; ++k) {
        const double v = X[k];
        seg = m == 1 ? segmentOf(v, x, n) : segmentFrom(v, x, n, seg);
        const double t = v - x[seg];
        out[k] = ((d[seg] * t + c[seg]) * t + b[seg]) * t + y[seg];
    }
}

// Writes the intercept to out[0] and the slope to out[1]. Abscissas are taken relative to their
// weighted mean, so the slope is simply B / St2; this needs at least two different x. For x = {0,
// 1, 2}, y = {1, 3, 5}: mean 1, St2 = 2, B = 4, slope 2, intercept (9 - 3 * 2) / 3 = 1.
void fitStraightLine(const qData*, const double* x, const double* y, const double* sigma, long n, double* out) {
    // Both passes go in paced blocks, the sums in the same order; a stopped
    // fit leaves out as it was (its caller drops the result).
    long double S = 0, Sx = 0, Sy = 0;
    const auto count = static_cast<std::uint32_t>(n);
    if (sigma) {
        if (!qWorkPollPaced(count, [&](std::uint32_t from, std::uint32_t to) {
                for (long i = from; i < long(to); ++i) {
                    const long double w = 1.0L / (static_cast<long double>(sigma[i]) * sigma[i]);
                    S += w;
                    Sx += w * x[i];
                    Sy += w * y[i];
                }
            }))
            return;
    } else {
        S = n;
        if (!qWorkPollPaced(count, [&](std::uint32_t from, std::uint32_t to) {
                for (long i = from; i < long(to); ++i) {
                    Sx += x[i];
                    Sy += y[i];
                }
            }))
            return;
    }
    const long double xm = Sx / S;
    long double St2 = 0, B = 0;
    if (!qWorkPollPaced(count, [&](std::uint32_t from, std::uint32_t to) {
            for (long i = from; i < long(to); ++i) {
                if (sigma) {
                    // One division by sigma sits in t and another in the B term, which together
                    // make up the weight 1 / sigma^2 of the first pass.
                    const long double t = (x[i] - xm) / sigma[i];
                    St2 += t * t;
                    B += t * y[i] / sigma[i];
                } else {
                    const long double t = x[i] - xm;
                    St2 += t * t;
                    B += t * y[i];
                }
            }
        }))
        return;
    const long double slope = B / St2;
    out[0] = static_cast<double>((Sy - Sx * slope) / S);
    out[1] = static_cast<double>(slope);
}

// Fits m Chebyshev terms, degrees 0 to m - 1. The x are mapped onto [-1, 1], each row of the
// design holds the polynomials at one point, and rows and y are divided by sigma if given, y in a
// copy. With toPowers the coefficients in out are rewritten in place as powers of x.
void fitChebyshev(const qData* owner, bool toPowers, const double* x, const double* y, const double* sigma, long n,
                  double* out, int m, int* err) {
    if (n <= 0 || m <= 0) return;
    double* u = static_cast<double*>(qAlloc(sizeof(double) * static_cast<std::size_t>(n)));
    double** rows = u ? static_cast<double**>(qAlloc(sizeof(double*) * static_cast<std::size_t>(n))) : nullptr;
    double* data = rows ? static_cast<double*>(qAlloc(sizeof(double) * static_cast<std::size_t>(n) *
                                                      static_cast<std::size_t>(m)))
                        : nullptr;
    double* rhs = nullptr;
    if (data && sigma) rhs = static_cast<double*>(qAlloc(sizeof(double) * static_cast<std::size_t>(n)));
    if (!data || (sigma && !rhs)) {
        qFree(u);
        qFree(rows);
        qFree(data);
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    double lo = x[0], hi = x[0];
    const auto count = static_cast<std::uint32_t>(n);
    bool whole = qWorkPollPaced(count - 1, [&](std::uint32_t from, std::uint32_t to) {
        for (long i = long(from) + 1; i <= long(to); ++i) {
            if (x[i] < lo) lo = x[i];
            if (x[i] > hi) hi = x[i];
        }
    });
    // Maps the smallest x to -1 and the largest to 1: for 2 and 6, scale is 0.5, centre 4 and
    // shift 2. After a stopped scan these values may be incomplete, but the design pass is then
    // skipped and nothing uses them.
    const double scale = 2.0 / (hi - lo);
    const double centre = (lo + hi) * 0.5;
    const double shift = scale * centre;
    // The design's rows: a paced unit is a row of m terms.
    whole = whole && qWorkPollPaced(count, [&](std::uint32_t from, std::uint32_t to) {
        for (long i = from; i < long(to); ++i) {
            u[i] = scale * x[i] - shift;
            double* row = rows[i] = data + i * m;
            row[0] = 1.0;
            if (m >= 2) row[1] = u[i];
            // The recurrence T[j] = 2u T[j-1] - T[j-2] needs unweighted terms, so the row is
            // scaled by 1 / sigma only once it is complete.
            for (int j = 2; j < m; ++j) row[j] = 2.0 * u[i] * row[j - 1] - row[j - 2];
            if (sigma) {
                const double f = 1.0 / sigma[i];
                for (int j = 0; j < m; ++j) row[j] *= f;
                rhs[i] = f * y[i];
            }
        }
    });
    if (!whole)
        *err = RTE_USER_BREAK;
    else
        solveLeastSquaresSvd(owner, rows, sigma ? rhs : y, out, static_cast<int>(n), m, err);
    // The conversion is skipped after an error, when out holds no usable coefficients; a warning
    // does not prevent it.
    if (toPowers && *err <= RTE_LAST_WARNING) chebyshevToPower(out, m, err, scale, centre);
    qFree(rhs);
    qFree(data);
    qFree(rows);
    qFree(u);
}

// Rewrites a Chebyshev sum in u = scale * (x - centre) as powers of x, in place. Clenshaw's
// recurrence is run on whole polynomials, d and dd holding their coefficients; then come the
// scaling and the shift. If memory runs out, c keeps its Chebyshev form.
void chebyshevToPower(double* c, int m, int* err, double scale, double centre) {
    if (m <= 0) return;
    // The recurrence reads elements of d and dd before it first writes them, so both have to start
    // as zeros.
    double* d = static_cast<double*>(qAlloc(sizeof(double) * static_cast<std::size_t>(m), true));
    double* dd = d ? static_cast<double*>(qAlloc(sizeof(double) * static_cast<std::size_t>(m), true)) : nullptr;
    if (!dd) {
        qFree(d);
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    if (m > 1) {
        d[0] = c[m - 1];
        for (int j = m - 2; j >= 1; --j) {
            // Runs downwards because d[k] needs d[k - 1] from the previous round; each round
            // raises the degree by one.
            for (int k = m - j; k >= 1; --k) {
                const double sv = d[k];
                d[k] = 2.0 * d[k - 1] - dd[k];
                dd[k] = sv;
            }
            const double sv = d[0];
            d[0] = c[j] - dd[0];
            dd[0] = sv;
        }
        // The last Clenshaw step, in which u and not 2u multiplies d. Coefficients {1, 2, 3}
        // become {-2, 2, 6}, since 1 + 2u + 3(2u^2 - 1) = -2 + 2u + 6u^2.
        for (int j = m - 1; j >= 1; --j) c[j] = d[j - 1] - dd[j];
        c[0] = c[0] - dd[0];
        double fac = scale;
        // Turns powers of u into powers of x - centre: with scale 0.5, {-2, 2, 6} becomes {-2, 1,
        // 1.5}.
        for (int j = 1; j < m; ++j) {
            c[j] *= fac;
            fac *= scale;
        }
        // Expands the powers of x - centre by repeated synthetic division, which depends on k
        // running downwards. With centre 4, {-2, 1, 1.5} becomes {18, -11, 1.5}.
        for (int i = 0; i <= m - 2; ++i)
            for (int k = m - 1; k >= i + 1; --k) c[k - 1] -= centre * c[k];
    }
    qFree(dd);
    qFree(d);
}

// Fits m coefficients to a design the caller has already filled, one row per point. With sigma the
// caller's rows are scaled in place, and a stop can leave only some of them scaled; y itself is
// not changed.
void fitBasisFunctions(const qData* owner, double* const* rows, int m, const double* y, const double* sigma, long n,
                       double* out, int* err) {
    if (n <= 0 || m <= 0) return;
    double* rhs = nullptr;
    if (sigma) {
        rhs = static_cast<double*>(qAlloc(sizeof(double) * static_cast<std::size_t>(n)));
        if (!rhs) {
            *err = RTE_OUT_OF_MEMORY;
            return;
        }
        const bool whole = qWorkPollPaced(static_cast<std::uint32_t>(n), [&](std::uint32_t from, std::uint32_t to) {
            for (long i = from; i < long(to); ++i) {
                // The row is multiplied by the reciprocal while y is divided directly; the two can
                // round differently, so exchanging them may alter the last bits of a result.
                const double f = 1.0 / sigma[i];
                for (int j = 0; j < m; ++j) rows[i][j] *= f;
                rhs[i] = y[i] / sigma[i];
            }
        });
        if (!whole) {
            qFree(rhs);
            *err = RTE_USER_BREAK;
            return;
        }
    }
    solveLeastSquaresSvd(owner, rows, sigma ? rhs : y, out, static_cast<int>(n), m, err);
    qFree(rhs);
}
