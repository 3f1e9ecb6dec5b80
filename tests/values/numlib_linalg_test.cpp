#include "values/numlib/qlinalg.h"
#include "values/numlib/qlutile.h"

#include "foundation/qmemory.h"
#include "foundation/qworkers.h"
#include "numlib_test_util.h"
#include "values/qruntimeerror.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using numtest::Matrix;

namespace {

double maxAbs(const std::vector<double>& v) {
    double m = 0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

Matrix fromRows(std::initializer_list<std::initializer_list<double>> rows) {
    Matrix m(static_cast<int>(rows.size()), static_cast<int>(rows.begin()->size()));
    int i = 0;
    for (const auto& r : rows) {
        int j = 0;
        for (double v : r) m[i][j++] = v;
        ++i;
    }
    return m;
}

Matrix randomMatrix(int r, int c, unsigned seed, double diag = 0.0) {
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Matrix m(r, c);
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j) m[i][j] = u(g) + (i == j ? diag : 0.0);
    return m;
}

TEST(NumlibLinalgOracle, SolveInverseDeterminantMatchNumpy) {
    numtest::LineReader in("linalg.txt");
    int blocks = 0;
    while (in.more()) {
        const int n = static_cast<int>(in.next()[0]);
        Matrix a(n, n), inv(n, n);
        for (int i = 0; i < n; ++i) {
            const auto r = in.next();
            std::copy(r.begin(), r.end(), a[i]);
        }
        auto b = in.next();
        const auto x = in.next();
        const double det = in.next()[0];
        for (int i = 0; i < n; ++i) {
            const auto r = in.next();
            std::copy(r.begin(), r.end(), inv[i]);
        }
        int err = 0;
        solveLinear(nullptr, a.list(), b.data(), n, &err);
        EXPECT_EQ(err, 0) << n;
        for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i], x[i], 1e-13 * maxAbs(x)) << "n=" << n << " i=" << i;
        Matrix got(n, n);
        invertMatrix(nullptr, a.list(), got.list(), n, &err);
        EXPECT_EQ(err, 0);
        const double scale = maxAbs(inv.data);
        for (int i = 0; i < n * n; ++i) EXPECT_NEAR(got.data[i], inv.data[i], 1e-13 * scale) << "n=" << n;
        double d = 0;
        determinant(nullptr, a.list(), &d, n, &err);
        EXPECT_EQ(err, 0);
        EXPECT_NEAR(d, det, 1e-13 * std::fabs(det)) << n;
        ++blocks;
    }
    EXPECT_EQ(blocks, 9);
}

enum class RefStatus { ok, zeroRowOrPivot, pivotRatio };

// Column-by-column Crout with implicit pivoting in extended precision, as
// plainly as it can be written: the oracle the library's blocked LU must
// equal bit for bit.
RefStatus referenceCrout(const Matrix& a, std::vector<std::vector<long double>>& lu, std::vector<int>& pivot,
                         int& sign) {
    const int n = a.rows;
    lu.assign(n, std::vector<long double>(n));
    pivot.assign(n, 0);
    std::vector<long double> vv(n);
    sign = 1;
    for (int i = 0; i < n; ++i) {
        long double big = 0;
        for (int j = 0; j < n; ++j) {
            lu[i][j] = a[i][j];
            big = std::max(big, std::fabs(lu[i][j]));
        }
        if (big == 0) return RefStatus::zeroRowOrPivot;
        vv[i] = 1.0L / big;
    }
    long double smallest = std::numeric_limits<long double>::infinity(), largest = 0;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            long double s = lu[i][j];
            for (int k = 0; k < i; ++k) s -= lu[i][k] * lu[k][j];
            lu[i][j] = s;
        }
        long double big = 0;
        int imax = j;
        for (int i = j; i < n; ++i) {
            long double s = lu[i][j];
            for (int k = 0; k < j; ++k) s -= lu[i][k] * lu[k][j];
            lu[i][j] = s;
            const long double dum = vv[i] * std::fabs(s);
            if (dum >= big) {
                big = dum;
                imax = i;
            }
        }
        if (imax != j) {
            std::swap(lu[imax], lu[j]);
            sign = -sign;
            vv[imax] = vv[j];
        }
        pivot[j] = imax;
        smallest = std::min(smallest, std::fabs(lu[j][j]));
        largest = std::max(largest, std::fabs(lu[j][j]));
        if (lu[j][j] == 0) return RefStatus::zeroRowOrPivot;
        if (j < n - 1) {
            const long double dum = 1.0L / lu[j][j];
            for (int i = j + 1; i < n; ++i) lu[i][j] *= dum;
        }
    }
    return smallest / largest >= 2.220446049250313e-16L ? RefStatus::ok : RefStatus::pivotRatio;
}

// Forward and backward substitution through an LU, one row at a time, each
// row's terms in ascending order, the forward terms before the first
// nonzero sum skipped: the oracle of the library's solve.
void referenceSubstitute(const std::vector<std::vector<long double>>& lu, const std::vector<int>& pivot, double* b,
                         int n) {
    int first = -1;
    for (int i = 0; i < n; ++i) {
        const int ip = pivot[i];
        long double s = b[ip];
        b[ip] = b[i];
        if (first >= 0)
            for (int k = first; k < i; ++k) s -= lu[i][k] * b[k];
        else if (s != 0.0L)
            first = i;
        b[i] = static_cast<double>(s);
    }
    for (int i = n - 1; i >= 0; --i) {
        long double s = b[i];
        for (int k = i + 1; k < n; ++k) s -= lu[i][k] * b[k];
        b[i] = static_cast<double>(s / lu[i][i]);
    }
}

struct ExtRows {
    std::vector<long double> data;
    std::vector<long double*> rows;
    explicit ExtRows(int n) : data(static_cast<std::size_t>(n) * n), rows(n) {
        for (int i = 0; i < n; ++i) rows[i] = data.data() + static_cast<std::size_t>(i) * n;
    }
};

// The kinds of matrix the blocked LU is checked on.
enum class Kind {
    uniform,      // entries in [-1, 1]
    graded,       // rows and columns scaled by powers of two from 2^-60 to 2^60
    smallInts,    // entries -2..2: exact cancellations, zeros of both signs
    nearSingular, // the last row a combination of two others plus 1e-15 noise
    singular,     // two equal rows
    extremes,     // entries near the double limits, subnormals and negative zeros
    nonFinite,    // a few infinities and NaNs among uniform entries
};

Matrix kindMatrix(Kind kind, int n, std::mt19937_64& g) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_int_distribution<int> pick(0, 99);
    Matrix m(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) m[i][j] = u(g);
    switch (kind) {
    case Kind::uniform: break;
    case Kind::graded: {
        std::uniform_int_distribution<int> e(-60, 60);
        std::vector<int> re(n), ce(n);
        for (int i = 0; i < n; ++i) {
            re[i] = e(g);
            ce[i] = e(g) / 4;
        }
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) m[i][j] = std::ldexp(m[i][j], re[i] + ce[j]);
        break;
    }
    case Kind::smallInts:
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) m[i][j] = std::floor(m[i][j] * 2.5 + 0.5);
        for (int i = 0; i < n; ++i)
            if (std::all_of(m[i], m[i] + n, [](double x) { return x == 0.0; })) m[i][i] = 1.0;
        break;
    case Kind::nearSingular:
        if (n >= 3)
            for (int j = 0; j < n; ++j) m[n - 1][j] = 0.5 * m[0][j] - 2.0 * m[1][j] + 1e-15 * u(g);
        break;
    case Kind::singular:
        if (n >= 2) std::copy(m[0], m[0] + n, m[n / 2]);
        break;
    case Kind::extremes: {
        const double special[] = {1.5e308, -1.6e308, 1e300, 1e-300, -3e-310, 4.9e-324, -0.0, 0.0};
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (pick(g) < 15) m[i][j] = special[pick(g) % 8];
        break;
    }
    case Kind::nonFinite: {
        const double special[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (pick(g) < 2) m[i][j] = special[pick(g) % 3];
        break;
    }
    }
    return m;
}

// Equal bit for bit; any two NaNs count as equal, since the sign a NaN
// result takes from NaN operands of equal payload and opposite signs (an
// input NaN meeting the x87's own) depends on which operand the compiler
// makes the destination, even between two builds of the plain Crout.
bool sameBits(long double x, long double y) {
    return std::memcmp(&x, &y, 10) == 0 || (std::isnan(x) && std::isnan(y));
}
bool sameDoubles(const double* x, const double* y, int n) {
    for (int i = 0; i < n; ++i)
        if (std::memcmp(&x[i], &y[i], sizeof(double)) != 0 && !(std::isnan(x[i]) && std::isnan(y[i]))) return false;
    return true;
}

// The blocked LU, and LINSOL, INV and DET built on it, against the plain
// Crout over every size up to 67 (all narrow-panel, tile and row-group
// remainders) and four large ones, on matrices of every kind from a fixed
// seed: the same status, the same pivots and sign, LU equal bit for bit, and
// solutions and inverse equal to the plain substitution through the plain LU.
TEST(NumlibLinalgLu, BlockedLuEqualsPlainCroutBitForBit) {
    const numtest::TileForm split(0);
    std::vector<int> sizes;
    for (int n = 1; n <= 67; ++n) sizes.push_back(n);
    for (int n : {100, 131, 160, 257}) sizes.push_back(n);
    const Kind kinds[] = {Kind::uniform, Kind::graded,   Kind::smallInts, Kind::nearSingular,
                          Kind::singular, Kind::extremes, Kind::nonFinite};
    // The flags a program's error is made of (the inexact flag is no error).
    const int errorFlags = FE_OVERFLOW | FE_UNDERFLOW | FE_DIVBYZERO | FE_INVALID;
    std::mt19937_64 g(20261214);
    int statuses[3] = {0, 0, 0}, exchanges = 0;
    for (int n : sizes) {
        for (Kind kind : kinds) {
            // The large sizes on the kinds whose values take the tile's
            // fallbacks (graded, extremes) and on the plain one.
            if (n > 67 && kind != Kind::uniform && kind != Kind::graded && kind != Kind::extremes) continue;
            Matrix a = kindMatrix(kind, n, g);
            const std::string what = "n=" + std::to_string(n) + " kind=" + std::to_string(static_cast<int>(kind));
            std::vector<std::vector<long double>> ref;
            std::vector<int> refPivot;
            int refSign = 0;
            std::feclearexcept(FE_ALL_EXCEPT);
            const RefStatus status = referenceCrout(a, ref, refPivot, refSign);
            const int refFlags = std::fetestexcept(errorFlags);
            ++statuses[static_cast<int>(status)];
            const int wantErr = status == RefStatus::ok ? 0 : RTE_SINGULAR_MATRIX;

            ExtRows lu(n);
            std::vector<int> pivot(n);
            int sign = 0, err = 0;
            std::feclearexcept(FE_ALL_EXCEPT);
            luDecompose(a.list(), lu.rows.data(), pivot.data(), n, &sign, &err);
            const int flags = std::fetestexcept(errorFlags);
            ASSERT_EQ(err, wantErr) << what;
            if (status != RefStatus::zeroRowOrPivot) {
                // Both ran to the end: everything must agree, down to the
                // floating-point flags a program's error is made of.
                ASSERT_EQ(flags, refFlags) << what;
                ASSERT_EQ(sign, refSign) << what;
                ASSERT_EQ(pivot, refPivot) << what;
                for (int j = 0; j < n; ++j) exchanges += refPivot[j] != j;
                int mismatches = 0;
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j) mismatches += !sameBits(lu.rows[i][j], ref[i][j]);
                ASSERT_EQ(mismatches, 0) << what;
            }

            std::vector<double> b(n), x(n);
            for (int i = 0; i < n; ++i) b[i] = x[i] = std::ldexp(1.0 + i % 7, i % 5 - 2) * (i % 3 == 1 ? -1 : 1);
            // Leading zeros, whose terms the forward pass skips, on every
            // other size.
            if (n % 2 == 1)
                for (int i = 0; i < n / 3; ++i) b[i] = x[i] = i % 2 ? 0.0 : -0.0;
            err = 0;
            solveLinear(nullptr, a.list(), x.data(), n, &err);
            ASSERT_EQ(err, wantErr) << what;
            if (status == RefStatus::ok) {
                referenceSubstitute(ref, refPivot, b.data(), n);
                ASSERT_TRUE(sameDoubles(x.data(), b.data(), n)) << what;
            } else {
                ASSERT_EQ(std::memcmp(x.data(), b.data(), sizeof(double) * n), 0) << what << ": left as it was";
            }

            Matrix inv(n, n);
            std::fill(inv.data.begin(), inv.data.end(), 7.0);
            err = 0;
            invertMatrix(nullptr, a.list(), inv.list(), n, &err);
            ASSERT_EQ(err, wantErr) << what;
            if (status == RefStatus::ok) {
                // Every column of the small ones; of the large ones, enough
                // to cover each group of columns solved together.
                for (int j = 0; j < n; j += n > 67 ? 5 : 1) {
                    std::vector<double> col(n, 0.0);
                    col[j] = 1.0;
                    referenceSubstitute(ref, refPivot, col.data(), n);
                    for (int i = 0; i < n; ++i)
                        if (!sameDoubles(&inv[i][j], &col[i], 1)) FAIL() << what << " inverse at " << i << "," << j;
                }
            } else {
                ASSERT_EQ(inv.data, std::vector<double>(inv.data.size(), 7.0)) << what;
            }

            if (n >= 4) {
                double d = 3.0;
                err = 0;
                determinant(nullptr, a.list(), &d, n, &err);
                if (status == RefStatus::pivotRatio || status == RefStatus::zeroRowOrPivot) {
                    // Exactly singular: 0 without an error; singular by
                    // the ratio of the pivots: reported.
                    EXPECT_EQ(err, status == RefStatus::pivotRatio ? RTE_SINGULAR_MATRIX : 0) << what;
                    EXPECT_EQ(d, 0.0) << what;
                } else {
                    long double want = refSign;
                    for (int i = 0; i < n; ++i) want *= ref[i][i];
                    const double w = static_cast<double>(want);
                    EXPECT_EQ(err, 0) << what;
                    EXPECT_TRUE(sameDoubles(&d, &w, 1)) << what;
                }
            }
        }
    }
    // Every path was taken.
    EXPECT_GT(statuses[0], 100);
    EXPECT_GT(statuses[1], 10);
    EXPECT_GT(statuses[2], 10);
    EXPECT_GT(exchanges, 1000);
}

#ifdef TAV_LU_X87_TILE
// The split the x87 tile loads U through: exact or refused, never wrong.
TEST(NumlibLinalgLu, ExtendedSplitIsExactOrRefused) {
    struct Case {
        long double v;
        bool splits;
    };
    const Case cases[] = {
        {1.0L, true},
        {1.0L / 3.0L, true},                // all 64 bits in use
        {-0.0L, true},                      // the sign of zero kept
        {0.0L, true},
        {-7.25e300L, true},
        {1.0e308L * 4.0L, false},           // beyond the double range
        {std::ldexp(1.0L, -1030), false},   // a double subnormal
        {std::ldexp(1.0L / 3.0L, -1000), false}, // the low part would be subnormal
        {std::ldexp(1.0L / 3.0L, -957), true},   // the smallest exponent whose low part is normal
        {std::ldexp(1.0L, 1023), false},         // might round past the largest double
        {std::numeric_limits<long double>::infinity(), false},
        {std::numeric_limits<long double>::quiet_NaN(), false},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Encodings built from their bits, from a fixed seed: exponents across
    // the range and just outside it, significands whose low 11 bits sit at
    // and around the rounding tie (0x400), all ones (rounding carries into
    // the exponent) and zero (hi exact), and unnormals, which have the
    // leading bit clear and which the x87 unit does not load as numbers.
    auto encode = [](std::uint64_t m, unsigned se) {
        long double v = 0.0L;
        unsigned char bytes[10];
        std::memcpy(bytes, &m, 8);
        bytes[8] = static_cast<unsigned char>(se);
        bytes[9] = static_cast<unsigned char>(se >> 8);
        std::memcpy(&v, bytes, 10);
        return v;
    };
    std::mt19937_64 g(20261215);
    const int exponents[] = {-961, -960, -959, -958, -300, -1, 0, 1, 700, 1021, 1022, 1023, 1024};
    const std::uint64_t lows[] = {0x000, 0x001, 0x3ff, 0x400, 0x401, 0x7ff};
    for (int e : exponents)
        for (std::uint64_t low : lows)
            for (int r = 0; r < 8; ++r) {
                std::uint64_t m = (g() | std::uint64_t{1} << 63) & ~std::uint64_t{0x7ff};
                if (r == 7) m = ~std::uint64_t{0x7ff};  // every bit of hi set: rounding up carries
                const unsigned se = static_cast<unsigned>(e + 16383) | (r % 2 ? 0x8000u : 0u);
                const bool inRange = e >= -959 && e <= 1022;
                all.push_back({encode(m | low, se), inRange});
                all.push_back({encode((m | low) & ~(std::uint64_t{1} << 63), se), false}); // unnormal
            }
    for (const Case& c : all) {
        double hi = 42, lo = 42;
        std::feclearexcept(FE_ALL_EXCEPT);
        const bool ok = qlu::splitExtended(c.v, &hi, &lo);
        // A refused value raises nothing the plain LU would not.
        EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_UNDERFLOW | FE_INVALID | FE_DIVBYZERO), 0)
            << static_cast<double>(c.v);
        EXPECT_EQ(ok, c.splits) << static_cast<double>(c.v);
        if (ok) {
            const long double back = static_cast<long double>(hi) + static_cast<long double>(lo);
            EXPECT_TRUE(std::memcmp(&back, &c.v, 10) == 0) << static_cast<double>(c.v);
            // hi is v rounded to double, to nearest with ties to even; both
            // parts are zero or normal.
            EXPECT_EQ(hi, static_cast<double>(c.v)) << static_cast<double>(c.v);
            EXPECT_TRUE(std::fpclassify(hi) == FP_NORMAL || hi == 0.0) << static_cast<double>(c.v);
            EXPECT_TRUE(std::fpclassify(lo) == FP_NORMAL || lo == 0.0) << static_cast<double>(c.v);
        } else {
            EXPECT_EQ(hi, 42.0);
            EXPECT_EQ(lo, 42.0);
        }
    }
}

// The tile over several column pairs in one call: each pair as the tile of
// one pair leaves it, bit for bit, in both forms of U, at depths from one
// step to a panel's, on packed blocks of the depth's own stride and of a
// longer one (a shallower solve in a deeper panel's block); the elements
// after the last pair are left alone. Chained (two rows of U), the second
// row then takes the one more product of the plain loop, in its order.
TEST(NumlibLinalgLu, TileOverColumnPairsEqualsOnePairAtATime) {
    struct Case {
        int depth, pairs, extraStride;
    };
    const Case cases[] = {{1, 1, 0}, {1, 5, 8}, {2, 3, 0}, {7, 8, 8}, {31, 2, 136}, {64, 8, 8}, {64, 32, 8}};
    std::mt19937_64 g(20261217);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    auto value = [&] { return static_cast<long double>(u(g)) / 3.0L + static_cast<long double>(u(g)); };
    for (const Case& c : cases) {
        const long stride = 4L * c.depth + c.extraStride;
        const int cols = 2 * c.pairs + 2;
        std::vector<long double> l0(c.depth), l1(c.depth + 1), wide(static_cast<std::size_t>(stride / 2) * c.pairs);
        std::vector<double> split(static_cast<std::size_t>(stride) * c.pairs, 99.0);
        for (int k = 0; k < c.depth; ++k) {
            l0[k] = value();
            l1[k] = value();
        }
        l1[c.depth] = value();
        for (int q = 0; q < c.pairs; ++q)
            for (int k = 0; k < c.depth; ++k)
                for (int h = 0; h < 2; ++h) {
                    const long double v = value();
                    double* at = &split[q * stride + k * 4 + h * 2];
                    ASSERT_TRUE(qlu::splitExtended(v, at, at + 1));
                    wide[q * stride / 2 + k * 2 + h] = v;
                }
        std::vector<long double> x(2 * cols);
        for (long double& v : x) v = value();
        for (int form = 0; form < 4; ++form) {
            const bool wideForm = form % 2 == 1, chained = form >= 2;
            std::vector<long double> want = x, got = x;
            for (int q = 0; q < c.pairs; ++q) {
                if (wideForm)
                    qlu::tile2x2Wide(&want[2 * q], &want[cols + 2 * q], l0.data(), l1.data(), &wide[q * stride / 2],
                                     c.depth);
                else
                    qlu::tile2x2(&want[2 * q], &want[cols + 2 * q], l0.data(), l1.data(), &split[q * stride], c.depth);
            }
            if (chained)
                for (int j = 0; j < 2 * c.pairs; ++j) {
                    volatile long double product = l1[c.depth] * want[j];
                    want[cols + j] -= product;
                }
            if (wideForm)
                qlu::tile2x2WidePairs(got.data(), &got[cols], l0.data(), l1.data(), wide.data(), c.depth, c.pairs,
                                      stride, chained);
            else
                qlu::tile2x2Pairs(got.data(), &got[cols], l0.data(), l1.data(), split.data(), c.depth, c.pairs, stride,
                                  chained);
            for (int i = 0; i < 2 * cols; ++i)
                EXPECT_TRUE(sameBits(got[i], want[i]))
                    << "depth=" << c.depth << " pairs=" << c.pairs << " form=" << form << " at " << i;
            EXPECT_TRUE(sameBits(got[cols - 1], x[cols - 1]) && sameBits(got[2 * cols - 1], x[2 * cols - 1]));
        }
    }
}

// A program that lowers the x87 precision to 53 bits still gets the plain
// Crout's LU, bit for bit, computed at that precision: the tile's sums of
// split halves would round there, so it stands aside.
TEST(NumlibLinalgLu, BlockedLuFollowsAPrecisionLoweredByTheProgram) {
    std::mt19937_64 g(5);
    const int n = 160;
    Matrix a = kindMatrix(Kind::uniform, n, g);
    unsigned short saved;
    __asm__ volatile("fnstcw %0" : "=m"(saved));
    const unsigned short lowered = static_cast<unsigned short>((saved & ~0x300) | 0x200);
    __asm__ volatile("fldcw %0" : : "m"(lowered));
    std::vector<std::vector<long double>> ref;
    std::vector<int> refPivot;
    int refSign = 0;
    const RefStatus status = referenceCrout(a, ref, refPivot, refSign);
    ExtRows lu(n);
    std::vector<int> pivot(n);
    int sign = 0, err = 0;
    luDecompose(a.list(), lu.rows.data(), pivot.data(), n, &sign, &err);
    __asm__ volatile("fldcw %0" : : "m"(saved));
    ASSERT_EQ(status, RefStatus::ok);
    ASSERT_EQ(err, 0);
    ASSERT_EQ(pivot, refPivot);
    int mismatches = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) mismatches += !sameBits(lu.rows[i][j], ref[i][j]);
    EXPECT_EQ(mismatches, 0);
}
// U fed to the tile as 80-bit values, the form of processors whose 80-bit
// loads are cheap, whichever form this machine measures the faster: the
// plain Crout's LU bit for bit, with its status, pivots, sign and flags, on
// one thread and on several; the values that do not split (graded,
// extremes, infinities and NaNs) go on the tile as they are.
TEST(NumlibLinalgLu, WideLoadFormEqualsPlainCroutBitForBit) {
    struct Case {
        int n;
        Kind kind;
        int threads;
    };
    const Case cases[] = {
        {1, Kind::uniform, 1},       {2, Kind::smallInts, 1},  {5, Kind::uniform, 1},
        {33, Kind::graded, 1},       {63, Kind::extremes, 1},  {64, Kind::uniform, 3},
        {65, Kind::nonFinite, 1},    {97, Kind::singular, 3},  {100, Kind::graded, 3},
        {131, Kind::extremes, 3},    {160, Kind::nearSingular, 1}, {193, Kind::graded, 8},
        {257, Kind::uniform, 8},
    };
    const int errorFlags = FE_OVERFLOW | FE_UNDERFLOW | FE_DIVBYZERO | FE_INVALID;
    const numtest::TileForm wide(1);
    struct Threads {
        ~Threads() { qSetWorkThreads(0); }
    } threads;
    std::mt19937_64 g(20261216);
    int compared = 0;
    for (const Case& c : cases) {
        const int n = c.n;
        Matrix a = kindMatrix(c.kind, n, g);
        const std::string what = "n=" + std::to_string(n) + " kind=" + std::to_string(static_cast<int>(c.kind)) +
                                 " threads=" + std::to_string(c.threads);
        std::vector<std::vector<long double>> ref;
        std::vector<int> refPivot;
        int refSign = 0;
        std::feclearexcept(FE_ALL_EXCEPT);
        const RefStatus status = referenceCrout(a, ref, refPivot, refSign);
        const int refFlags = std::fetestexcept(errorFlags);
        qSetWorkThreads(c.threads);
        ExtRows lu(n);
        std::vector<int> pivot(n);
        int sign = 0, err = 0;
        std::feclearexcept(FE_ALL_EXCEPT);
        luDecompose(a.list(), lu.rows.data(), pivot.data(), n, &sign, &err);
        const int flags = std::fetestexcept(errorFlags);
        ASSERT_EQ(err, status == RefStatus::ok ? 0 : RTE_SINGULAR_MATRIX) << what;
        if (status == RefStatus::zeroRowOrPivot) continue;
        ASSERT_EQ(flags, refFlags) << what;
        ASSERT_EQ(sign, refSign) << what;
        ASSERT_EQ(pivot, refPivot) << what;
        int mismatches = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) mismatches += !sameBits(lu.rows[i][j], ref[i][j]);
        ASSERT_EQ(mismatches, 0) << what;
        ++compared;
    }
    EXPECT_GE(compared, 11);
}
#endif

// The substitution of large systems, whose forward pass runs in blocks of
// rows over the threads: the plain row-by-row substitution through the same
// LU, bit for bit, with the same flags, on one thread and on several; the
// right sides start with zeros (after the row exchanges) up to a row inside
// the second block, the last block, or all the way, and hold a NaN and an
// infinity. LINSOL takes the same path.
TEST(NumlibLinalgLu, LargeSubstitutionEqualsRowByRowBitForBit) {
    struct Threads {
        ~Threads() { qSetWorkThreads(0); }
    } threads;
    const int errorFlags = FE_OVERFLOW | FE_UNDERFLOW | FE_DIVBYZERO | FE_INVALID;
    std::mt19937_64 g(20261217);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int n : {512, 601, 777}) {
        Matrix a = kindMatrix(Kind::uniform, n, g);
        ExtRows lu(n);
        std::vector<int> pivot(n);
        int sign = 0, err = 0;
        luDecompose(a.list(), lu.rows.data(), pivot.data(), n, &sign, &err);
        ASSERT_EQ(err, 0) << n;
        std::vector<std::vector<long double>> ref(n);
        for (int i = 0; i < n; ++i) ref[i].assign(lu.rows[i], lu.rows[i] + n);
        int exchanges = 0;
        for (int i = 0; i < n; ++i) exchanges += pivot[i] != i;
        EXPECT_GT(exchanges, n / 2);
        // Zeros up to row `zeros` of the exchanged right side.
        for (int zeros : {0, 37, n - 3, n}) {
            for (int special = 0; special < 2; ++special) {
                std::vector<double> pb(n);
                for (int i = 0; i < n; ++i) pb[i] = i < zeros ? (i % 3 ? 0.0 : -0.0) : u(g);
                if (special && zeros < n - 5) {
                    pb[n - 5] = std::numeric_limits<double>::quiet_NaN();
                    pb[zeros + 1] = std::numeric_limits<double>::infinity();
                }
                std::vector<double> b = pb;
                for (int i = n - 1; i >= 0; --i) std::swap(b[pivot[i]], b[i]);
                std::vector<double> want = b;
                std::feclearexcept(FE_ALL_EXCEPT);
                referenceSubstitute(ref, pivot, want.data(), n);
                const int wantFlags = std::fetestexcept(errorFlags);
                for (int t : {1, 3, 8}) {
                    qSetWorkThreads(t);
                    const std::string what = "n=" + std::to_string(n) + " zeros=" + std::to_string(zeros) +
                                             " special=" + std::to_string(special) + " threads=" + std::to_string(t);
                    std::vector<double> x = b;
                    std::feclearexcept(FE_ALL_EXCEPT);
                    luBackSubstitute(lu.rows.data(), pivot.data(), x.data(), n);
                    EXPECT_EQ(std::fetestexcept(errorFlags), wantFlags) << what;
                    EXPECT_TRUE(sameDoubles(x.data(), want.data(), n)) << what;
                    if (zeros == 37 && !special) {
                        std::vector<double> y = b;
                        err = 0;
                        solveLinear(nullptr, a.list(), y.data(), n, &err);
                        EXPECT_EQ(err, 0) << what;
                        EXPECT_TRUE(sameDoubles(y.data(), want.data(), n)) << what;
                    }
                }
            }
        }
    }
}

TEST(NumlibLinalgLu, SingularMatrices) {
    struct Case {
        Matrix a;
        const char* what;
    };
    std::vector<Case> cases;
    cases.push_back({fromRows({{1, 2}, {2, 4}}), "dependent rows"});
    cases.push_back({fromRows({{1e-20, 0}, {0, 1}}), "pivot ratio below 2^-52"});
    cases.push_back({fromRows({{1, 2, 3}, {0, 0, 0}, {4, 5, 6}}), "zero row"});
    for (auto& c : cases) {
        std::vector<double> b(c.a.rows, 1.0);
        int err = 0;
        solveLinear(nullptr, c.a.list(), b.data(), c.a.rows, &err);
        EXPECT_EQ(err, RTE_SINGULAR_MATRIX) << c.what;
        EXPECT_EQ(b, std::vector<double>(c.a.rows, 1.0)) << c.what << ": the solution is left as it was";
        Matrix out(c.a.rows, c.a.rows);
        std::fill(out.data.begin(), out.data.end(), 9.0);
        err = 0;
        invertMatrix(nullptr, c.a.list(), out.list(), c.a.rows, &err);
        EXPECT_EQ(err, RTE_SINGULAR_MATRIX) << c.what;
        EXPECT_EQ(out.data, std::vector<double>(out.data.size(), 9.0)) << c.what;
    }
}

TEST(NumlibLinalgLu, RowExchangeAndInverseIntoItself) {
    Matrix a = fromRows({{0, 1}, {1, 0}});
    std::vector<double> b = {3, 5};
    int err = 0;
    solveLinear(nullptr, a.list(), b.data(), 2, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(b, (std::vector<double>{5, 3}));
    Matrix m = fromRows({{4, 7, 2}, {3, 6, 1}, {2, 5, 3}});
    const Matrix orig = m;
    invertMatrix(nullptr, m.list(), m.list(), 3, &err);
    EXPECT_EQ(err, 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += orig[i][k] * m[k][j];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-14);
        }
}

TEST(NumlibLinalgDeterminant, SmallSizesAndSingularRules) {
    int err = 0;
    double d = 42;
    Matrix a0(0, 0);
    determinant(nullptr, a0.list(), &d, 0, &err);
    EXPECT_EQ(d, 42);
    EXPECT_EQ(err, 0);
    Matrix s2 = fromRows({{1, 2}, {2, 4}});
    determinant(nullptr, s2.list(), &d, 2, &err);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(err, 0);
    Matrix a3 = fromRows({{2, 0, 1}, {1, 3, 2}, {1, 1, 2}});
    determinant(nullptr, a3.list(), &d, 3, &err);
    EXPECT_EQ(d, 6.0);
    // Exchange of two rows of the 4 by 4 identity.
    Matrix p = fromRows({{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    determinant(nullptr, p.list(), &d, 4, &err);
    EXPECT_EQ(d, -1.0);
    EXPECT_EQ(err, 0);
    // Exactly singular (a zero pivot or a zero row): zero, and no error even
    // when the error word held a warning before.
    Matrix s4 = fromRows({{1, 2, 3, 4}, {2, 4, 6, 8}, {1, 0, 1, 0}, {0, 1, 0, 1}});
    err = RTE_NUMERIC_ERROR;
    d = 7;
    determinant(nullptr, s4.list(), &d, 4, &err);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(err, 0);
    Matrix z4 = fromRows({{1, 2, 3, 4}, {0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}});
    d = 7;
    determinant(nullptr, z4.list(), &d, 4, &err);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(err, 0);
    // Singular only by the pivot ratio: reported, with the result 0.
    Matrix r4 = fromRows({{1e-20, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    d = 7;
    determinant(nullptr, r4.list(), &d, 4, &err);
    EXPECT_EQ(err, RTE_SINGULAR_MATRIX);
    EXPECT_EQ(d, 0.0);
}

struct ComplexMatrix {
    Matrix re, im;
    ComplexMatrix(int n, unsigned seed) : re(randomMatrix(n, n, seed, 2.0)), im(randomMatrix(n, n, seed + 1)) {}
};

TEST(NumlibLinalgComplex, SolveInverseDeterminant) {
    const int n = 6;
    ComplexMatrix a(n, 7);
    std::vector<double> bRe(n), bIm(n);
    for (int i = 0; i < n; ++i) {
        bRe[i] = i + 1;
        bIm[i] = 0.5 - i;
    }
    auto xRe = bRe, xIm = bIm;
    int err = 0;
    solveLinearComplex(nullptr, a.re.list(), a.im.list(), xRe.data(), xIm.data(), n, &err);
    ASSERT_EQ(err, 0);
    for (int i = 0; i < n; ++i) {
        double sr = 0, si = 0;
        for (int k = 0; k < n; ++k) {
            sr += a.re[i][k] * xRe[k] - a.im[i][k] * xIm[k];
            si += a.re[i][k] * xIm[k] + a.im[i][k] * xRe[k];
        }
        EXPECT_NEAR(sr, bRe[i], 1e-13);
        EXPECT_NEAR(si, bIm[i], 1e-13);
    }
    Matrix invRe(n, n), invIm(n, n);
    invertMatrixComplex(nullptr, a.re.list(), a.im.list(), invRe.list(), invIm.list(), n, &err);
    ASSERT_EQ(err, 0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double sr = 0, si = 0;
            for (int k = 0; k < n; ++k) {
                sr += a.re[i][k] * invRe[k][j] - a.im[i][k] * invIm[k][j];
                si += a.re[i][k] * invIm[k][j] + a.im[i][k] * invRe[k][j];
            }
            EXPECT_NEAR(sr, i == j ? 1.0 : 0.0, 1e-13);
            EXPECT_NEAR(si, 0.0, 1e-13);
        }
    // det(A) det(A^-1) = 1
    double dr, di, er, ei;
    determinantComplex(nullptr, a.re.list(), a.im.list(), &dr, &di, n, &err);
    determinantComplex(nullptr, invRe.list(), invIm.list(), &er, &ei, n, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(dr * er - di * ei, 1.0, 1e-12);
    EXPECT_NEAR(dr * ei + di * er, 0.0, 1e-12);
    // 2 by 2 against the closed form.
    Matrix r2 = fromRows({{1, 2}, {3, 4}}), i2 = fromRows({{0.5, -1}, {2, 0}});
    determinantComplex(nullptr, r2.list(), i2.list(), &dr, &di, 2, &err);
    // (1+0.5i)(4) - (2-i)(3+2i) = 4+2i - (8+i) = -4+i
    EXPECT_NEAR(dr, -4.0, 1e-15);
    EXPECT_NEAR(di, 1.0, 1e-15);
}

TEST(NumlibLinalgComplex, SingularAndEmpty) {
    // Rows (1+i, 2+2i) and (2+2i, 4+4i): the second is twice the first.
    Matrix r2 = fromRows({{1, 2}, {2, 4}}), i2 = fromRows({{1, 2}, {2, 4}});
    double dr = 5, di = 5;
    int err = 0;
    determinantComplex(nullptr, r2.list(), i2.list(), &dr, &di, 2, &err);
    EXPECT_EQ(err, RTE_SINGULAR_MATRIX);
    EXPECT_EQ(dr, 0.0);
    EXPECT_EQ(di, 0.0);
    err = 0;
    determinantComplex(nullptr, r2.list(), i2.list(), &dr, &di, 0, &err);
    EXPECT_EQ(err, RTE_SINGULAR_MATRIX);
}

TEST(NumlibLinalgComplex, RealMatrixComplexRightSide) {
    const int n = 5;
    Matrix a = randomMatrix(n, n, 9, 1.5);
    std::vector<double> re = {1, 2, 3, 4, 5}, im = {-1, 0, 1, 0, -1};
    auto re2 = re, im2 = im;
    int err = 0;
    solveLinearRealComplex(nullptr, a.list(), re.data(), im.data(), n, &err);
    solveLinear(nullptr, a.list(), re2.data(), n, &err);
    solveLinear(nullptr, a.list(), im2.data(), n, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(re, re2);
    EXPECT_EQ(im, im2);
}

void checkSvd(int m, int n, unsigned seed) {
    Matrix a = randomMatrix(m, n, seed);
    const Matrix orig = a;
    Matrix v(n, n);
    std::vector<double> w(n);
    int err = 0;
    svdDecompose(nullptr, a.list(), v.list(), w.data(), m, n, &err);
    ASSERT_EQ(err, 0);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0;
            for (int k = 0; k < n; ++k) s += a[i][k] * w[k] * v[j][k];
            EXPECT_NEAR(s, orig[i][j], 1e-13) << m << "x" << n;
        }
    for (int k = 0; k < n; ++k) EXPECT_GE(w[k], 0.0);
    for (int p = 0; p < n; ++p)
        for (int q = 0; q < n; ++q) {
            double vv = 0, uu = 0;
            for (int k = 0; k < n; ++k) vv += v[k][p] * v[k][q];
            EXPECT_NEAR(vv, p == q ? 1.0 : 0.0, 1e-13);
            if (m >= n) {
                for (int k = 0; k < m; ++k) uu += a[k][p] * a[k][q];
                EXPECT_NEAR(uu, p == q ? 1.0 : 0.0, 1e-13);
            }
        }
}

TEST(NumlibLinalgSvd, ReconstructsWithOrthogonalFactors) {
    checkSvd(7, 4, 1);
    checkSvd(4, 7, 2);
    checkSvd(30, 20, 3);
    checkSvd(1, 1, 4);
}

TEST(NumlibLinalgSvd, UnsortedValuesAndSignOfV) {
    // The Householder step turns the diagonal (1, -3) into the bidiagonal
    // diagonal (-1, 3); the QR phase then makes -1 positive by negating
    // column 0 of V. The values keep the order of the columns.
    Matrix a = fromRows({{1, 0}, {0, -3}});
    Matrix v(2, 2);
    double w[2];
    int err = 0;
    svdDecompose(nullptr, a.list(), v.list(), w, 2, 2, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(w[0], 1.0);
    EXPECT_EQ(w[1], 3.0);
    EXPECT_EQ(v.data, (std::vector<double>{-1, 0, 0, 1}));
    EXPECT_EQ(a.data, (std::vector<double>{-1, 0, 0, -1}));
    // Unsorted: a larger value after a smaller one stays there.
    Matrix b = fromRows({{2, 0, 0}, {0, 5, 0}, {0, 0, 1}});
    Matrix vb(3, 3);
    double wb[3];
    svdDecompose(nullptr, b.list(), vb.list(), wb, 3, 3, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(std::vector<double>(wb, wb + 3), (std::vector<double>{2, 5, 1}));
}

TEST(NumlibLinalgSvd, NotConvergingOnNaN) {
    Matrix a = fromRows({{1, std::nan("")}, {2, 3}});
    Matrix v(2, 2);
    double w[2];
    int err = 0;
    svdDecompose(nullptr, a.list(), v.list(), w, 2, 2, &err);
    EXPECT_EQ(err, RTE_NOT_CONVERGING);
}

TEST(NumlibLinalgLeastSquares, RankDeficientAndFullRank) {
    Matrix a = fromRows({{1, 2}, {2, 4}, {3, 6}});
    double b[3] = {1, 2, 3}, x[2];
    int err = 0;
    solveLeastSquaresSvd(nullptr, a.list(), b, x, 3, 2, &err);
    EXPECT_EQ(err, RTE_SINGULAR_MATRIX);
    EXPECT_NEAR(x[0], 0.2, 1e-15); // minimum-norm solution
    EXPECT_NEAR(x[1], 0.4, 1e-15);
    Matrix c = fromRows({{1, 2, 3}, {2, 4, 6}});
    double b2[2] = {1, 2}, x3[3];
    err = 0;
    solveLeastSquaresSvd(nullptr, c.list(), b2, x3, 2, 3, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(x3[0], 1.0 / 14, 1e-15);
    EXPECT_NEAR(x3[1], 2.0 / 14, 1e-15);
    EXPECT_NEAR(x3[2], 3.0 / 14, 1e-15);
    // Full rank: the normal equations hold; the copying form leaves A alone.
    Matrix f = randomMatrix(9, 3, 5);
    const Matrix keep = f;
    double y[9], z[3];
    for (int i = 0; i < 9; ++i) y[i] = std::sin(i + 1.0);
    solveLeastSquaresSvdCopy(nullptr, f.list(), y, z, 9, 3, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(f.data, keep.data);
    for (int j = 0; j < 3; ++j) {
        double g = 0;
        for (int i = 0; i < 9; ++i) {
            double r = -y[i];
            for (int k = 0; k < 3; ++k) r += f[i][k] * z[k];
            g += f[i][j] * r;
        }
        EXPECT_NEAR(g, 0.0, 1e-14);
    }
}

// Every allocation of a routine, failed in turn: error 35, outputs untouched;
// then the same call succeeds.
template <class Call, class Snapshot>
void failEachAllocation(Call call, Snapshot snapshot, const char* what) {
    const auto before = snapshot();
    for (long skip = 0;; ++skip) {
        int err = 0;
        {
            qMemFailureScope fail(skip);
            call(&err);
        }
        if (err != RTE_OUT_OF_MEMORY) {
            EXPECT_EQ(err, 0) << what << " after " << skip << " allocations";
            EXPECT_GE(skip, 1) << what;
            return;
        }
        EXPECT_EQ(snapshot(), before) << what << ": outputs changed although allocation " << skip << " failed";
        ASSERT_LT(skip, 20) << what;
    }
}

TEST(NumlibLinalgMemory, EveryAllocationFailureIsError35) {
    const int n = 5;
    Matrix a = randomMatrix(n, n, 11, 2.0), out(n, n);
    std::vector<double> b(n, 1.0);
    failEachAllocation([&](int* err) { solveLinear(nullptr, a.list(), b.data(), n, err); }, [&] { return b; },
                       "solveLinear");
    // Large enough for the LU's packed panels.
    const int big = 40;
    Matrix a40 = randomMatrix(big, big, 13, 2.0);
    std::vector<double> b40(big, 1.0);
    failEachAllocation([&](int* err) { solveLinear(nullptr, a40.list(), b40.data(), big, err); },
                       [&] { return b40; }, "solveLinear 40");
    failEachAllocation([&](int* err) { invertMatrix(nullptr, a.list(), out.list(), n, err); },
                       [&] { return out.data; }, "invertMatrix");
    double d = 3.0;
    failEachAllocation([&](int* err) { determinant(nullptr, a.list(), &d, n, err); },
                       [&] { return std::vector<double>{d}; }, "determinant");
    Matrix im = randomMatrix(n, n, 12);
    std::vector<double> bi(n, 0.5);
    failEachAllocation(
        [&](int* err) { solveLinearComplex(nullptr, a.list(), im.list(), b.data(), bi.data(), n, err); },
        [&] { return b; }, "solveLinearComplex");
    double dr = 1, di = 1;
    failEachAllocation([&](int* err) { determinantComplex(nullptr, a.list(), im.list(), &dr, &di, n, err); },
                       [&] { return std::vector<double>{dr, di}; }, "determinantComplex");
    std::vector<double> x(n, 8.0);
    failEachAllocation([&](int* err) { solveLeastSquaresSvdCopy(nullptr, a.list(), b.data(), x.data(), n, n, err); },
                       [&] { return x; }, "solveLeastSquaresSvdCopy");
}

} // namespace
