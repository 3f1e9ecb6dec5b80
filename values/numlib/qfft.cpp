// Radix-2 FFT. The twiddle factors come from the trigonometric recurrence,
// one sine pair per stage. The recurrence yields the same factors whatever
// order the butterflies run in, so they are produced once per stage and the
// butterflies run block by block (all small stages inside a cache-sized block
// before the next block); every butterfly sees exactly the operands it would
// see in stage order, so the results are identical.
#include "values/numlib/qfft.h"

#include "foundation/qmemory.h"
#include "values/qextmath.h"
#include "values/qruntimeerror.h"
#include "values/qworkpoll.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

// Products and sums are rounded one by one, never fused.
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace {

const double kPi = 3.141592653589793;
const long kBlock = 8192; // complex elements per cache block
const long kChunk = 1024; // factors per chunk of the large stages

struct Rotation {
    double wpr, wpi;
};

Rotation stageRotation(double theta) {
    // The long double sine of qextmath.h, the same bits on every processor.
    const long double h = qLdSin(static_cast<long double>(theta) / 2.0L);
    return {static_cast<double>(-2.0L * h * h), static_cast<double>(qLdSin(static_cast<long double>(theta)))};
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

// The bit-reversal permutation of re and im. Any order of its exchanges
// gives the same result; long sequences are permuted through 32 by 32 tiles
// (index = top 5 bits, middle bits, low 5 bits; the reverse of (a, m, c) is
// (rev c, rev m, rev a)) so that memory is touched in runs rather than at
// random.
void bitReversePermute(long n, double* re, double* im) {
    int bits = 0;
    while ((1L << bits) < n) ++bits;
    const int q = 5;
    if (bits < 2 * q + 6) {
        bitReverse(n, [re, im](long i, long j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        });
        return;
    }
    const long t = 1L << q;
    const int midBits = bits - 2 * q;
    auto rev = [](long v, int width) {
        long r = 0;
        for (int k = 0; k < width; ++k) r |= ((v >> k) & 1) << (width - 1 - k);
        return r;
    };
    // Memory the system has only just handed out (the imaginary half of a
    // promoted real vector) is mapped when first touched; the tiles touch
    // every page of it within their first few, so the faults of the whole
    // block would come between two polls (over a hundred milliseconds for
    // 128 MB on a machine whose pages are slow to come). They are taken
    // first, in order, a run of pages between two polls: each page is
    // written with its own value, which takes one fault and changes nothing.
    const long page = 4096 / static_cast<long>(sizeof(double));
    const long run = (2L << 20) / static_cast<long>(sizeof(double));
    for (double* half : {re, im})
        for (long from = 0; from < n; from += run) {
            if (qWorkPollStop()) return;
            for (long k = from; k < n && k < from + run; k += page)
                __atomic_fetch_or(reinterpret_cast<unsigned long long*>(half + k), 0ULL, __ATOMIC_RELAXED);
        }
    long revQ[1L << q];
    for (long v = 0; v < t; ++v) revQ[v] = rev(v, q);
    double bufR[2][1L << (2 * q)], bufI[2][1L << (2 * q)];
    const int topShift = bits - q;
    for (long m = 0; m < (1L << midBits); ++m) {
        // Sixty-four tiles are a few hundred thousand elements moved: the
        // poll is asked between such runs (qworkpoll.h).
        if ((m & 63) == 0 && qWorkPollStop()) return;
        const long mr = rev(m, midBits);
        if (mr < m) continue;
        const long mids[2] = {m, mr};
        const int count = mr == m ? 1 : 2;
        for (int s = 0; s < count; ++s)
            for (long a = 0; a < t; ++a) {
                const long base = (a << topShift) | (mids[s] << q);
                std::memcpy(&bufR[s][a * t], re + base, sizeof(double) * t);
                std::memcpy(&bufI[s][a * t], im + base, sizeof(double) * t);
            }
        // The block of middle m goes to the reversed middle and back.
        for (int s = 0; s < count; ++s) {
            const long target = s == 0 ? mr : m;
            for (long c = 0; c < t; ++c) {
                const long base = (revQ[c] << topShift) | (target << q);
                for (long a = 0; a < t; ++a) {
                    re[base | revQ[a]] = bufR[s][a * t + c];
                    im[base | revQ[a]] = bufI[s][a * t + c];
                }
            }
        }
    }
}

// Stage by stage in the plain order (no work memory).
void butterfliesPlain(long n, double* re, double* im, int d) {
    double theta = d * kPi;
    for (long half = 1, step = 2; half < n; half = step, step *= 2) {
        const Rotation rot = stageRotation(theta);
        double wr = 1.0, wi = 0.0;
        for (long m = 0; m < half; ++m) {
            if (qWorkPollAfter(static_cast<unsigned>(n / step))) return;
            for (long i = m; i < n; i += step) butterfly(re, im, i, i + half, wr, wi);
            advance(wr, wi, rot);
        }
        theta /= 2;
    }
}

} // namespace

bool powerOfTwo(long n) { return n > 0 && (n & (n - 1)) == 0; }

void fftRadix2(long n, double* re, double* im, int d) {
    // The callers check the length; anything but a power of 2 would make the
    // butterflies reach past the sequence, so it is left untouched.
    if (n <= 1 || !powerOfTwo(n)) return;
    bitReversePermute(n, re, im);
    // Twiddles of the stages inside a block: stage with half-length h keeps
    // its factors at [h, 2h) of the table.
    const long blk = n < kBlock ? n : kBlock;
    double* tab = static_cast<double*>(std::malloc(sizeof(double) * static_cast<std::size_t>(2 * blk + 6 * kChunk)));
    if (!tab) {
        butterfliesPlain(n, re, im, d);
        return;
    }
    double* smallR = tab;
    double* smallI = tab + blk;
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
    // A long transform asks whether to stop between blocks and between the
    // chunks of its large stages (qworkpoll.h); a stopped one leaves the
    // sequence half transformed, which its caller drops.
    auto stopped = [tab] {
        if (!qWorkPollStop()) return false;
        std::free(tab);
        return true;
    };
    // Stages up to the block size, block by block.
    for (long b0 = 0; b0 < n; b0 += blk) {
        if (stopped()) return;
        double* r = re + b0;
        double* q = im + b0;
        for (long half = 1, step = 2; half < blk; half = step, step *= 2) {
            const double* wr = smallR + half;
            const double* wi = smallI + half;
            for (long g = 0; g < blk; g += step)
                for (long m = 0; m < half; ++m) butterfly(r, q, g + m, g + m + half, wr[m], wi[m]);
        }
    }
    // The remaining stages over the whole sequence, two at a time where they
    // can be: the butterflies of stage h on a group of 4h elements are
    // followed at once by those of stage 2h on the same group. The factors
    // come from the recurrence in chunks of m (stage 2h needs the factors m
    // and m + h: a second cursor, started h steps ahead, runs beside the
    // first), and each chunk is applied to every group in turn, so memory is
    // swept in long runs without a table the size of the sequence.
    double* cw = tab + 2 * blk; // 6 * kChunk factors
    long half = blk;
    while (half < n) {
        const Rotation rot = stageRotation(theta);
        theta /= 2;
        double ar = 1.0, ai = 0.0;
        const long chunk = half < kChunk ? half : kChunk;
        if (4 * half <= n) {
            const Rotation rot2 = stageRotation(theta);
            theta /= 2;
            double br = 1.0, bi = 0.0, cr = 1.0, ci = 0.0;
            for (long m = 0; m < half; ++m) advance(cr, ci, rot2);
            for (long m0 = 0; m0 < half; m0 += chunk) {
                if (stopped()) return;
                for (long k = 0; k < chunk; ++k) {
                    cw[k] = ar;
                    cw[chunk + k] = ai;
                    cw[2 * chunk + k] = br;
                    cw[3 * chunk + k] = bi;
                    cw[4 * chunk + k] = cr;
                    cw[5 * chunk + k] = ci;
                    advance(ar, ai, rot);
                    advance(br, bi, rot2);
                    advance(cr, ci, rot2);
                }
                for (long g = m0; g < n; g += 4 * half)
                    for (long k = 0; k < chunk; ++k) {
                        const long i0 = g + k, i1 = i0 + half, i2 = i1 + half, i3 = i2 + half;
                        butterfly(re, im, i0, i1, cw[k], cw[chunk + k]);
                        butterfly(re, im, i2, i3, cw[k], cw[chunk + k]);
                        butterfly(re, im, i0, i2, cw[2 * chunk + k], cw[3 * chunk + k]);
                        butterfly(re, im, i1, i3, cw[4 * chunk + k], cw[5 * chunk + k]);
                    }
            }
            half *= 4;
        } else {
            for (long m0 = 0; m0 < half; m0 += chunk) {
                if (stopped()) return;
                for (long k = 0; k < chunk; ++k) {
                    cw[k] = ar;
                    cw[chunk + k] = ai;
                    advance(ar, ai, rot);
                }
                for (long g = m0; g < n; g += 2 * half)
                    for (long k = 0; k < chunk; ++k)
                        butterfly(re, im, g + k, g + k + half, cw[k], cw[chunk + k]);
            }
            half *= 2;
        }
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
    if (N > 1 && powerOfTwo(N)) {
        for (long g = 0; g < G; ++g)
            for (long s = 0; s < S; ++s) {
                const long base = g * blockRows + s;
                bitReverse(N, [&](long i, long j) {
                    // Two rows change places: counted as work done, and
                    // skipped once the transform was stopped.
                    if (qWorkPollAfter(static_cast<unsigned>(L < (1L << 28) ? 2 * L : (1L << 29)))) return;
                    exchange(reRows[base + i * S], reRows[base + j * S]);
                    exchange(imRows[base + i * S], imRows[base + j * S]);
                });
            }
        double theta = d * kPi;
        for (long half = 1, step = 2; half < N && !qWorkPollAfter(0); half = step, step *= 2) {
            const Rotation rot = stageRotation(theta);
            double wr = 1.0, wi = 0.0;
            // Each pair of rows is counted as work done (qworkpoll.h): the
            // first stages have one twiddle for all the rows.
            bool stop = false;
            for (long m = 0; m < half && !stop; ++m) {
                for (long g = 0; g < G && !stop; ++g)
                    for (long s = 0; s < S && !stop; ++s)
                        for (long e = m; e < N && !stop; e += step) {
                            stop = qWorkPollAfter(static_cast<unsigned>(L < (1L << 30) ? L : (1L << 30)));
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
        for (long row = 0; row < R && !qWorkPollAfter(0); ++row) fftRadix2(L, reRows[row], imRows[row], d);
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
        if (*err > RTE_LAST_WARNING) return;
    }
}
