// Radix-2 FFT. The twiddle factors come from the trigonometric recurrence,
// one sine pair per stage. The recurrence yields the same factors whatever
// order the butterflies run in, so they are produced once per stage and the
// butterflies run block by block (all small stages inside a cache-sized block
// before the next block); every butterfly sees exactly the operands it would
// see in stage order, so the results are identical.
#include "values/numlib/qfft.h"

#include "foundation/qmemory.h"
#include "values/qruntimeerror.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#pragma clang fp contract(off)

namespace {

const double kPi = 3.141592653589793;
const long kBlock = 8192; // complex elements per cache block

struct Rotation {
    double wpr, wpi;
};

Rotation stageRotation(double theta) {
    const long double h = std::sin(static_cast<long double>(theta) / 2.0L);
    return {static_cast<double>(-2.0L * h * h), static_cast<double>(std::sin(static_cast<long double>(theta)))};
}

// One step of the recurrence, both results rounded to doubles.
inline void advance(double& wr, double& wi, const Rotation& r) {
    const long double lr = wr, li = wi;
    const double nr = static_cast<double>(lr - r.wpi * li + lr * r.wpr);
    const double ni = static_cast<double>(li + r.wpi * lr + li * r.wpr);
    wr = nr;
    wi = ni;
}

inline void butterfly(double* re, double* im, long i, long j, double wr, double wi) {
    const double tr = wr * re[j] - wi * im[j];
    const double ti = wi * re[j] + wr * im[j];
    re[j] = re[i] - tr;
    im[j] = im[i] - ti;
    re[i] = re[i] + tr;
    im[i] = im[i] + ti;
}

template <class Swap>
void bitReverse(long n, Swap swap) {
    long j = n / 2;
    for (long i = 1; i <= n - 2; ++i) {
        if (i < j) swap(i, j);
        long m = n / 2;
        while (m >= 1 && j >= m) {
            j -= m;
            m /= 2;
        }
        j += m;
    }
}

// Stage by stage in the plain order (no work memory).
void butterfliesPlain(long n, double* re, double* im, int d) {
    double theta = d * kPi;
    for (long half = 1, step = 2; half < n; half = step, step *= 2) {
        const Rotation rot = stageRotation(theta);
        double wr = 1.0, wi = 0.0;
        for (long m = 0; m < half; ++m) {
            for (long i = m; i < n; i += step) butterfly(re, im, i, i + half, wr, wi);
            advance(wr, wi, rot);
        }
        theta /= 2;
    }
}

} // namespace

void fftRadix2(long n, double* re, double* im, int d) {
    if (n <= 1) return;
    bitReverse(n, [re, im](long i, long j) {
        std::swap(re[i], re[j]);
        std::swap(im[i], im[j]);
    });
    // Twiddles of every stage: stage with half-length h keeps its factors at
    // [h, 2h) of the small-stage table (h < block) or in the large table.
    const long blk = n < kBlock ? n : kBlock;
    double* tab = static_cast<double*>(std::malloc(sizeof(double) * 2 * static_cast<std::size_t>(blk + n / 2)));
    if (!tab) {
        butterfliesPlain(n, re, im, d);
        return;
    }
    double* smallR = tab;
    double* smallI = tab + blk;
    double* bigR = tab + 2 * blk;
    double* bigI = bigR + n / 2;
    double theta = d * kPi;
    for (long half = 1; half < blk; half *= 2) {
        const Rotation rot = stageRotation(theta);
        double wr = 1.0, wi = 0.0;
        for (long m = 0; m < half; ++m) {
            smallR[half + m] = wr;
            smallI[half + m] = wi;
            advance(wr, wi, rot);
        }
        theta /= 2;
    }
    // Stages up to the block size, block by block.
    for (long b0 = 0; b0 < n; b0 += blk) {
        double* r = re + b0;
        double* q = im + b0;
        for (long half = 1, step = 2; half < blk; half = step, step *= 2) {
            const double* wr = smallR + half;
            const double* wi = smallI + half;
            for (long g = 0; g < blk; g += step)
                for (long m = 0; m < half; ++m) butterfly(r, q, g + m, g + m + half, wr[m], wi[m]);
        }
    }
    // The remaining stages over the whole sequence.
    for (long half = blk, step = 2 * blk; half < n; half = step, step *= 2) {
        const Rotation rot = stageRotation(theta);
        double wr = 1.0, wi = 0.0;
        for (long m = 0; m < half; ++m) {
            bigR[m] = wr;
            bigI[m] = wi;
            advance(wr, wi, rot);
        }
        for (long g = 0; g < n; g += step)
            for (long m = 0; m < half; ++m) butterfly(re, im, g + m, g + m + half, bigR[m], bigI[m]);
        theta /= 2;
    }
    std::free(tab);
}

void fftComplex(const qData*, long n, double* re, double* im, int d, int*) { fftRadix2(n, re, im, d); }

void fftStrided(long R, long N, long L, long S, double* const* reRows, double* const* imRows, int d, int* err) {
    double* scratch = static_cast<double*>(qAlloc(sizeof(double) * static_cast<std::size_t>(L)));
    if (!scratch) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(L);
    const long blockRows = S * N;
    const long G = blockRows > 0 ? R / blockRows : 0;
    auto exchange = [&](double* a, double* b) {
        std::memcpy(scratch, a, bytes);
        std::memcpy(a, b, bytes);
        std::memcpy(b, scratch, bytes);
    };
    if (N > 1) {
        for (long g = 0; g < G; ++g)
            for (long s = 0; s < S; ++s) {
                const long base = g * blockRows + s;
                bitReverse(N, [&](long i, long j) {
                    exchange(reRows[base + i * S], reRows[base + j * S]);
                    exchange(imRows[base + i * S], imRows[base + j * S]);
                });
            }
        double theta = d * kPi;
        for (long half = 1, step = 2; half < N; half = step, step *= 2) {
            const Rotation rot = stageRotation(theta);
            double wr = 1.0, wi = 0.0;
            for (long m = 0; m < half; ++m) {
                for (long g = 0; g < G; ++g)
                    for (long s = 0; s < S; ++s)
                        for (long e = m; e < N; e += step) {
                            const long ri = g * blockRows + e * S + s;
                            const long rj = ri + half * S;
                            double* ar = reRows[ri];
                            double* ai = imRows[ri];
                            double* br = reRows[rj];
                            double* bi = imRows[rj];
                            for (long p = 0; p < L; ++p) {
                                const double tr = wr * br[p] - wi * bi[p];
                                const double ti = wi * br[p] + wr * bi[p];
                                br[p] = ar[p] - tr;
                                bi[p] = ai[p] - ti;
                                ar[p] = ar[p] + tr;
                                ai[p] = ai[p] + ti;
                            }
                        }
                advance(wr, wi, rot);
            }
            theta /= 2;
        }
    }
    qFree(scratch);
}

void fftAlongDimension(const qData*, int k, long R, int r, const std::uint32_t* dims, double* const* reRows,
                       double* const* imRows, int d, int* err) {
    if (r <= 0 || k < 1 || k > r) return;
    const long L = dims[r - 1];
    if (k == r) {
        for (long row = 0; row < R; ++row) fftRadix2(L, reRows[row], imRows[row], d);
        return;
    }
    long S = 1;
    for (int i = k; i < r - 1; ++i) S *= dims[i];
    fftStrided(R, dims[k - 1], L, S, reRows, imRows, d, err);
}

void fftAllDimensions(const qData* owner, long R, int r, const std::uint32_t* dims, double* const* reRows,
                      double* const* imRows, int d, int* err) {
    for (int k = 1; k <= r; ++k) {
        fftAlongDimension(owner, k, R, r, dims, reRows, imRows, d, err);
        // Only a failure of this transform stops it; a warning that stood in
        // the error word before does not cut the transform short.
        if (*err >= 5) return;
    }
}
