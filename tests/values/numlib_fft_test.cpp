/*
 * Checks the complex fast Fourier transform that works in place on separate real and imaginary
 * arrays: on single vectors, along one dimension of an array held as rows, and along all
 * dimensions. Results are compared with stored tables, with values worked out by hand and, bit for
 * bit, with a plain reference transform written here. Neither direction divides by the length, so
 * a transform followed by its opposite gives n times the input. The last part measures how many
 * fresh memory pages a large transform touches between two polls for a stop request.
 */
#include "values/numlib/qfft.h"

#include "foundation/qmemory.h"
#include "numlib_test_util.h"
#include "values/qruntimeerror.h"
#include "values/qworkpoll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

// Products and sums are rounded one by one, never fused.
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace {

// The largest modulus over the pairs (a[i], b[i]) serves as the scale for error bounds. b must be
// at least as long as a.
double maxAbs2(const std::vector<double>& a, const std::vector<double>& b) {
    double m = 0;
    for (std::size_t i = 0; i < a.size(); ++i) m = std::max(m, std::hypot(a[i], b[i]));
    return m;
}

TEST(NumlibFftOracle, PlusOneEqualsNTimesNumpyIfft) {
    numtest::LineReader in("fft.txt");
    int blocks = 0;
    while (in.more()) {
        // A block of the file is five lines: the length n, the real and imaginary input, then the
        // real and imaginary result.
        const long n = static_cast<long>(in.next()[0]);
        auto re = in.next(), im = in.next();
        const auto wr = in.next(), wi = in.next();
        // The transform overwrites its input, so the originals are kept for the round trip below.
        const auto origRe = re, origIm = im;
        int err = 0;
        fftComplex(nullptr, n, re.data(), im.data(), +1, &err);
        EXPECT_EQ(err, 0);
        // The bound grows with the largest result and with the number of stages, log2 n. The 1
        // added to the logarithm keeps it above zero for n = 1.
        const double scale = maxAbs2(wr, wi);
        for (long k = 0; k < n; ++k) {
            EXPECT_NEAR(re[k], wr[k], 1e-14 * scale * (1 + std::log2(double(n)))) << n << " " << k;
            EXPECT_NEAR(im[k], wi[k], 1e-14 * scale * (1 + std::log2(double(n)))) << n << " " << k;
        }
        // The inverse direction brings back n times the input.
        fftComplex(nullptr, n, re.data(), im.data(), -1, &err);
        const double s2 = maxAbs2(origRe, origIm) * n;
        for (long k = 0; k < n; ++k) {
            EXPECT_NEAR(re[k], n * origRe[k], 1e-14 * s2 * (1 + std::log2(double(n))));
            EXPECT_NEAR(im[k], n * origIm[k], 1e-14 * s2 * (1 + std::log2(double(n))));
        }
        ++blocks;
    }
    // The count keeps a shortened or empty data file from passing without a comparison.
    EXPECT_EQ(blocks, 11);
}

TEST(NumlibFft, SmallLengthsAndSignConvention) {
    double re1 = 3.5, im1 = -2;
    // A length of 1 has no butterflies, so the value must come back untouched.
    fftRadix2(1, &re1, &im1, +1);
    EXPECT_EQ(re1, 3.5);
    EXPECT_EQ(im1, -2.0);
    // For n = 2 the one twiddle factor is 1, so both directions give the same sum and difference:
    // 3 + 5 = 8 and 3 - 5 = -2 in the real part, 1 - 4 = -3 and 1 + 4 = 5 in the imaginary part.
    for (int d : {+1, -1}) {
        double re[2] = {3, 5}, im[2] = {1, -4};
        fftRadix2(2, re, im, d);
        EXPECT_EQ(re[0], 8.0);
        EXPECT_EQ(im[0], -3.0);
        EXPECT_EQ(re[1], -2.0);
        EXPECT_EQ(im[1], 5.0);
    }
    // n = 4, X[1] = x0 + i x1 - x2 - i x3 for d = +1, x0 - i x1 - x2 + i x3 for d = -1.
    const double xr[4] = {1, 2, 3, 4}, xi[4] = {0.5, -1, 2, 0};
    for (int d : {+1, -1}) {
        double re[4], im[4];
        std::copy(xr, xr + 4, re);
        std::copy(xi, xi + 4, im);
        fftRadix2(4, re, im, d);
        // i * (a + ib) = -b + ia
        const double wantRe = xr[0] - xr[2] + d * (-xi[1] + xi[3]);
        const double wantIm = xi[0] - xi[2] + d * (xr[1] - xr[3]);
        // With these inputs X[1] is -1 - 3.5i for d = +1 and -3 + 0.5i for d = -1, so a swapped
        // sign convention cannot pass.
        EXPECT_NEAR(re[1], wantRe, 1e-15) << d;
        EXPECT_NEAR(im[1], wantIm, 1e-15) << d;
    }
}

TEST(NumlibFft, LengthNotAPowerOfTwoIsLeftAlone) {
    std::vector<double> re = {1, 2, 3, 4, 5, 6}, im(6, 0.0);
    // fftRadix2 takes no error word, so unchanged data is the only sign a caller gets of an
    // unsuitable length.
    fftRadix2(6, re.data(), im.data(), +1);
    EXPECT_EQ(re, (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

TEST(NumlibFft, ImpulseAndConstant) {
    const long n = 64;
    std::vector<double> re(n, 0.0), im(n, 0.0);
    re[0] = 1;
    // An impulse at index 0 meets only zeros in its butterflies, so every output is exactly 1 and
    // can be compared without a tolerance.
    fftRadix2(n, re.data(), im.data(), +1);
    for (long k = 0; k < n; ++k) {
        EXPECT_EQ(re[k], 1.0);
        EXPECT_EQ(im[k], 0.0);
    }
    std::fill(re.begin(), re.end(), 2.5);
    std::fill(im.begin(), im.end(), 0.0);
    fftRadix2(n, re.data(), im.data(), -1);
    // The constant adds up exactly in the first element, 2.5 * 64 = 160, while the others cancel
    // only to rounding.
    EXPECT_EQ(re[0], 2.5 * n);
    for (long k = 1; k < n; ++k) {
        EXPECT_NEAR(re[k], 0.0, 1e-13);
        EXPECT_NEAR(im[k], 0.0, 1e-13);
    }
}

// The butterflies in stage order with the twiddle recurrence advanced per m,
// written out plainly: the library's blocked order must give the same bits.
void referenceFft(long n, double* re, double* im, int d) {
    // This puts the elements in bit-reversed order, with j holding the reversed bits of i. The
    // first and last indices are their own reversals, so the loop leaves them out. For n = 8 it
    // swaps 1 with 4 and 3 with 6.
    long j = n / 2;
    for (long i = 1; i <= n - 2; ++i) {
        // Each pair comes up twice, once from either side; swapping only when i < j keeps the
        // second visit from undoing the first.
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
        long m = n / 2;
        // Adds one to j from the top bit downward: set bits are cleared until a clear one is
        // found, which is then set. For n = 8, j = 4 becomes 2 and then 6.
        while (m >= 1 && j >= m) {
            j -= m;
            m /= 2;
        }
        j += m;
    }
    // The angle is that of the first stage, whose butterflies span 2 elements. It is halved at the
    // end of each stage as the span doubles.
    double theta = d * 3.141592653589793;
    for (long half = 1, step = 2; half < n; half = step, step *= 2) {
        // wpr is cos(theta) - 1 written as -2 sin^2(theta / 2), which keeps its digits when theta
        // is small and the cosine is close to 1.
        const long double h = std::sin(static_cast<long double>(theta) / 2.0L);
        const double wpr = static_cast<double>(-2.0L * h * h);
        const double wpi = static_cast<double>(std::sin(static_cast<long double>(theta)));
        double wr = 1.0, wi = 0.0;
        for (long m = 0; m < half; ++m) {
            for (long i = m; i < n; i += step) {
                const long k = i + half;
                const double tr = wr * re[k] - wi * im[k];
                const double ti = wi * re[k] + wr * im[k];
                // The lower element is written first because both results need the old value of
                // re[i] and im[i].
                re[k] = re[i] - tr;
                im[k] = im[i] - ti;
                re[i] = re[i] + tr;
                im[i] = im[i] + ti;
            }
            // The old factor is copied first, since the update of wi needs wr as it was before the
            // line above it changed it. The sums are formed in long double and rounded to double
            // at each step; another order or precision would change the last bits and break the
            // exact comparison.
            const long double lr = wr, li = wi;
            wr = static_cast<double>(lr - wpi * li + lr * wpr);
            wi = static_cast<double>(li + wpi * lr + li * wpr);
        }
        theta /= 2;
    }
}

TEST(NumlibFft, BlockedOrderIdenticalToStageOrder) {
    for (long n : {8L, 4096L, 1L << 15, 1L << 16, 1L << 17}) {
        // Seeding with n makes the random input the same on each run, so a difference in bits can
        // be reproduced.
        std::mt19937_64 g(n);
        std::normal_distribution<double> u;
        std::vector<double> re(n), im(n);
        for (long k = 0; k < n; ++k) {
            re[k] = u(g);
            im[k] = u(g);
        }
        auto rr = re, ri = im;
        fftRadix2(n, re.data(), im.data(), -1);
        referenceFft(n, rr.data(), ri.data(), -1);
        EXPECT_EQ(re, rr) << n;
        EXPECT_EQ(im, ri) << n;
    }
}

// Holds its own copy of the data together with the row pointers that the array transforms take.
// The pointers lead into this object's vectors, so a copied Rows would still point at the rows of
// the original.
struct Rows {
    std::vector<double> re, im;
    std::vector<double*> pr, pi;
    Rows(const std::vector<double>& r, const std::vector<double>& i, long rows, long len) : re(r), im(i) {
        for (long k = 0; k < rows; ++k) {
            pr.push_back(re.data() + k * len);
            pi.push_back(im.data() + k * len);
        }
    }
};

TEST(NumlibFftOracle, AlongEachDimensionAndAll) {
    numtest::LineReader in("fft3d.txt");
    const auto zr = in.next(), zi = in.next();
    // The 4 * 2 * 8 = 64 elements are held as 8 rows of 8: the last dimension runs along a row,
    // and the first two together number the rows.
    const std::uint32_t dims[3] = {4, 2, 8};
    const long R = 8, L = 8;
    // The file holds four wanted results in this order: along dimensions 1, 2 and 3 alone, then
    // along all of them. Each round starts from a fresh copy of the input.
    for (int k = 1; k <= 4; ++k) {
        const auto wr = in.next(), wi = in.next();
        Rows a(zr, zi, R, L);
        int err = 0;
        if (k <= 3)
            fftAlongDimension(nullptr, k, R, 3, dims, a.pr.data(), a.pi.data(), +1, &err);
        else
            fftAllDimensions(nullptr, R, 3, dims, a.pr.data(), a.pi.data(), +1, &err);
        EXPECT_EQ(err, 0);
        for (std::size_t e = 0; e < wr.size(); ++e) {
            EXPECT_NEAR(a.re[e], wr[e], 1e-13) << "k=" << k << " e=" << e;
            EXPECT_NEAR(a.im[e], wi[e], 1e-13) << "k=" << k << " e=" << e;
        }
    }
}

TEST(NumlibFft, MatrixDimensionsRowsAndColumns) {
    const long R = 4, L = 8;
    std::vector<double> re(R * L), im(R * L);
    for (long k = 0; k < R * L; ++k) {
        re[k] = std::sin(0.3 * k) + k % 3;
        im[k] = std::cos(0.7 * k);
    }
    const std::uint32_t dims[2] = {4, 8};
    // Dimension 2: each row on its own.
    Rows a(re, im, R, L);
    int err = 0;
    fftAlongDimension(nullptr, 2, R, 2, dims, a.pr.data(), a.pi.data(), +1, &err);
    for (long r = 0; r < R; ++r) {
        std::vector<double> rr(re.begin() + r * L, re.begin() + (r + 1) * L), ri(im.begin() + r * L, im.begin() + (r + 1) * L);
        fftRadix2(L, rr.data(), ri.data(), +1);
        for (long c = 0; c < L; ++c) {
            // The comparison is exact: the transform along a dimension must do the same arithmetic
            // as fftRadix2 on the row alone.
            EXPECT_EQ(a.re[r * L + c], rr[c]);
            EXPECT_EQ(a.im[r * L + c], ri[c]);
        }
    }
    // Dimension 1: each column on its own; both orders of the two agree.
    Rows b(re, im, R, L);
    fftAlongDimension(nullptr, 1, R, 2, dims, b.pr.data(), b.pi.data(), -1, &err);
    for (long c = 0; c < L; ++c) {
        // A column is not contiguous in memory, so it is gathered into small arrays for the
        // comparison transform.
        double cr[4], ci[4];
        for (long r = 0; r < R; ++r) {
            cr[r] = re[r * L + c];
            ci[r] = im[r * L + c];
        }
        fftRadix2(R, cr, ci, -1);
        for (long r = 0; r < R; ++r) {
            EXPECT_EQ(b.re[r * L + c], cr[r]);
            EXPECT_EQ(b.im[r * L + c], ci[r]);
        }
    }
    // b has already been transformed along dimension 1 and now gets dimension 2, while c takes
    // them the other way round. The roundings fall in a different order, so the two agree only
    // within a tolerance.
    fftAlongDimension(nullptr, 2, R, 2, dims, b.pr.data(), b.pi.data(), -1, &err);
    Rows c(re, im, R, L);
    fftAlongDimension(nullptr, 2, R, 2, dims, c.pr.data(), c.pi.data(), -1, &err);
    fftAlongDimension(nullptr, 1, R, 2, dims, c.pr.data(), c.pi.data(), -1, &err);
    for (long e = 0; e < R * L; ++e) {
        EXPECT_NEAR(b.re[e], c.re[e], 1e-13);
        EXPECT_NEAR(b.im[e], c.im[e], 1e-13);
    }
}

TEST(NumlibFft, ScratchRowFailureAndWarnings) {
    const long R = 4, L = 4;
    std::vector<double> re(R * L), im(R * L, 0.0);
    for (long k = 0; k < R * L; ++k) re[k] = k;
    const std::uint32_t dims[2] = {4, 4};
    Rows a(re, im, R, L);
    int err = 0;
    {
        qMemFailureScope fail(0);
        fftAllDimensions(nullptr, R, 2, dims, a.pr.data(), a.pi.data(), +1, &err);
    }
    EXPECT_EQ(err, RTE_OUT_OF_MEMORY);
    EXPECT_EQ(a.re, re) << "nothing is transformed when the scratch row is missing";
    // A warning standing in the error word does not cut the transform short.
    Rows b(re, im, R, L), c(re, im, R, L);
    err = RTE_NUMERIC_OVERFLOW;
    fftAllDimensions(nullptr, R, 2, dims, b.pr.data(), b.pi.data(), +1, &err);
    EXPECT_EQ(err, RTE_NUMERIC_OVERFLOW);
    int err2 = 0;
    fftAllDimensions(nullptr, R, 2, dims, c.pr.data(), c.pi.data(), +1, &err2);
    // The run that began with a warning must match, bit for bit, the one that began with a clean
    // error word.
    EXPECT_EQ(b.re, c.re);
    EXPECT_EQ(b.im, c.im);
}

} // namespace

namespace {

// The pages of a block the system has only just handed out are mapped as
// they are first touched. A transform over such a block takes them in runs
// between its polls, so that a stop is not kept waiting behind the faults of
// the whole block (the bit-reversal tiles touch every page within their
// first few). At each poll, the pages mapped so far must be few runs more
// than at the one before.
struct PageCounter : qWorkPoll {
    double* block = nullptr;
    std::size_t bytes = 0;
    std::size_t mostNew = 0;  // the most pages mapped between two polls
    std::size_t before = 0;
    int polls = 0;
    std::size_t resident() const {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        // mincore fills one byte per page, so the size is rounded up to whole pages; the low bit
        // of a byte tells whether that page is in memory.
        std::vector<unsigned char> in((bytes + page - 1) / page);
        if (mincore(block, bytes, in.data()) != 0) return 0;
        return static_cast<std::size_t>(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; }));
    }
    bool stopRequested() override {
        const std::size_t now = resident();
        // The counts are unsigned, so subtracting the smaller of the two values gives 0 instead of
        // wrapping round when fewer pages are resident than at the last poll.
        mostNew = std::max(mostNew, now - std::min(now, before));
        before = now;
        ++polls;
        // No stop is ever requested, so the transform runs to its end and the whole block gets
        // counted.
        return false;
    }
};

TEST(NumlibFft, AFreshBlocksPagesComeBetweenPolls) {
    const long n = 1L << 22;  // 32 MiB a half
    const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(double);
    std::vector<double> re(static_cast<std::size_t>(n));
    // The real half is written here in full, so its pages are mapped before the transform begins
    // and only the imaginary half is fresh.
    for (long k = 0; k < n; ++k) re[static_cast<std::size_t>(k)] = std::sin(0.001 * static_cast<double>(k));
    // An anonymous mapping reads as zeros, so it is a valid imaginary part without being written
    // first, which would map its pages too early.
    void* fresh = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(fresh, MAP_FAILED);
    madvise(fresh, bytes, MADV_NOHUGEPAGE);  // pages of the base size, counted one by one
    PageCounter counter;
    counter.block = static_cast<double*>(fresh);
    counter.bytes = bytes;
    // The block must start with no page resident, or the counts below would miss pages already
    // mapped.
    ASSERT_EQ(counter.resident(), 0u);
    {
        qWorkPollScope scope(&counter, 0);
        fftRadix2(n, re.data(), counter.block, +1);
    }
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    EXPECT_EQ(counter.resident(), bytes / page);
    // 32 MiB taken in runs of 2 MiB makes 16 runs, so there have to be more polls than that.
    EXPECT_GT(counter.polls, 16);
    // A run is 2 MiB; a poll may see the end of one and the next.
    EXPECT_LE(counter.mostNew, 2 * (std::size_t{2} << 20) / page);
    munmap(fresh, bytes);
}

}  // namespace
