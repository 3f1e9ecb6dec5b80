// The diffraction integral of a nested array: a sampled field in one plane
// carried to a parallel plane at distance s and sampled on a new grid, by
// the Rayleigh-Sommerfeld integral of the first kind summed directly with
// trapezoid weights. It leans on the one allocation point for its working
// blocks and on qWorkPoll to stay stoppable: a large grid runs for minutes.
#include "values/qdataarray.h"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "foundation/qmemory.h"
#include "values/qworkpoll.h"

namespace {

// The working blocks of one call, released together on every way out.
class WorkBlocks {
public:
    WorkBlocks() = default;
    WorkBlocks(const WorkBlocks&) = delete;
    WorkBlocks& operator=(const WorkBlocks&) = delete;
    ~WorkBlocks() {
        for (int i = 0; i < count_; ++i) qFree(blocks_[i]);
    }
    // A block of n items of T (at least one), or null once any has failed.
    template <class T> T* take(std::size_t n) {
        if (failed_ || count_ == kMax) {
            failed_ = true;
            return nullptr;
        }
        void* b = qAlloc((n ? n : 1) * sizeof(T));
        if (!b) {
            failed_ = true;
            return nullptr;
        }
        blocks_[count_++] = b;
        return static_cast<T*>(b);
    }
    bool failed() const { return failed_; }

private:
    static constexpr int kMax = 12;
    void* blocks_[kMax] = {};
    int count_ = 0;
    bool failed_ = false;
};

// Trapezoid weights of the coordinates x[0..n-1]: half the spacing to each
// neighbour; a single point weighs 1.
void trapezoidWeights(const double* x, uint32_t n, double* w) {
    if (n < 2) {
        w[0] = 1.0;
        return;
    }
    double before = (x[1] - x[0]) * 0.5;
    w[0] = before;
    for (uint32_t p = 1; p + 1 < n; ++p) {
        const double after = (x[p + 1] - x[p]) * 0.5;
        w[p] = before + after;
        before = after;
    }
    w[n - 1] = before;
}

}  // namespace

void qDataArray::hfdi(qDims d, const qData& A, qDims dimsA, const qData& s, const qData& t,
                      const qData& u, const qData& v, const qData& w, const qData& z, int* err,
                      qWorkPoll* poll) {
    if (*err > RTE_LAST_WARNING) return;
    qData** srcRows = A.rowTable();
    const double* uc = u.realData();
    const double* vc = v.realData();
    const double* wc = w.realData();
    const double* zc = z.realData();
    if (!d || !dimsA || !rows_ || !srcRows || !uc || !vc || !wc || !zc) {
        *err = RTE_INTERNAL;
        return;
    }
    const uint32_t mR = d[0], mC = d[1], nR = dimsA[0], nC = dimsA[1];
    if (mR == 0 || mC == 0 || nR == 0 || nC == 0) return;
    const bool complexA = srcRows[0] && srcRows[0]->imagData();

    WorkBlocks work;
    const double** aRe = work.take<const double*>(nR);
    const double** aIm = work.take<const double*>(nR);
    double** rRe = work.take<double*>(mR);
    double** rIm = work.take<double*>(mR);
    double* wv = work.take<double>(nR);
    double* wu = work.take<double>(nC);
    double* wre = work.take<double>(std::size_t(nR) * nC);
    double* wim = complexA ? work.take<double>(std::size_t(nR) * nC) : nullptr;
    double* P = work.take<double>(std::size_t(mR) * nR);
    double* Q = work.take<double>(std::size_t(mC) * nC);
    if (work.failed()) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    for (uint32_t p = 0; p < nR; ++p) {
        aRe[p] = srcRows[p] ? srcRows[p]->realData() : nullptr;
        aIm[p] = complexA && srcRows[p] ? srcRows[p]->imagData() : nullptr;
        if (!aRe[p] || (complexA && !aIm[p])) {
            *err = RTE_INTERNAL;
            return;
        }
    }
    for (uint32_t q = 0; q < mR; ++q) {
        rRe[q] = rows_[q] ? rows_[q]->realData() : nullptr;
        rIm[q] = rows_[q] ? rows_[q]->imagData() : nullptr;
        if (!rRe[q] || !rIm[q]) {
            *err = RTE_INTERNAL;
            return;
        }
    }

    trapezoidWeights(vc, nR, wv);
    trapezoidWeights(uc, nC, wu);
    for (uint32_t p = 0; p < nR; ++p) {
        double* row = wre + std::size_t(p) * nC;
        for (uint32_t c = 0; c < nC; ++c) row[c] = wv[p] * wu[c] * aRe[p][c];
        if (complexA) {
            double* rowIm = wim + std::size_t(p) * nC;
            for (uint32_t c = 0; c < nC; ++c) rowIm[c] = wv[p] * wu[c] * aIm[p][c];
        }
    }

    const double g = 1.0 / t.realValue();
    const double K = 6.283185307179586 * g;  // the wave number
    const double K2 = K * K;
    const double sv = s.realValue();
    const double S2 = sv * sv;
    const double F = K2 * (g * sv);
    // P + Q is (k r)^2 for source (v[p], u[c]) and output (z[q], w[d]).
    for (uint32_t q = 0; q < mR; ++q) {
        double* row = P + std::size_t(q) * nR;
        for (uint32_t p = 0; p < nR; ++p) {
            const double dv = vc[p] - zc[q];
            row[p] = K2 * (S2 + dv * dv);
        }
    }
    for (uint32_t dd = 0; dd < mC; ++dd) {
        double* row = Q + std::size_t(dd) * nC;
        for (uint32_t c = 0; c < nC; ++c) {
            const double du = uc[c] - wc[dd];
            row[c] = du * (K2 * du);
        }
    }

    // The poll is asked after every output row; a row of many elements
    // of nR * nC terms each asks between its elements too, once
    // qWorkPollMillis have passed (the clock read once some hundred
    // thousand terms are done), so that a stop is seen soon however the
    // grid is shaped.
    constexpr std::uint64_t kTermsBetweenClocks = 1u << 17;
    const std::uint64_t termsPerElement = std::uint64_t(nR) * nC;
    std::uint64_t terms = 0;
    auto lastAsked = std::chrono::steady_clock::now();
    auto stopAsked = [&] {
        terms += termsPerElement;
        if (!poll || terms < kTermsBetweenClocks) return false;
        terms = 0;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastAsked < std::chrono::milliseconds(qWorkPollMillis)) return false;
        const bool stop = poll->stopRequested();
        lastAsked = std::chrono::steady_clock::now();
        return stop;
    };
    for (uint32_t q = 0; q < mR; ++q) {
        double* outRe = rRe[q];
        double* outIm = rIm[q];
        const double* Pq = P + std::size_t(q) * nR;
        for (uint32_t dd = 0; dd < mC; ++dd) {
            if (stopAsked()) {
                *err = RTE_USER_BREAK;
                return;
            }
            const double* Qd = Q + std::size_t(dd) * nC;
            double re = 0.0, im = 0.0;
            for (uint32_t p = 0; p < nR; ++p) {
                const double Pqp = Pq[p];
                const double* wr = wre + std::size_t(p) * nC;
                if (complexA) {
                    const double* wi = wim + std::size_t(p) * nC;
                    for (uint32_t c = 0; c < nC; ++c) {
                        const double W = Pqp + Qd[c];
                        const double a = 1.0 / W;
                        const double phi = std::sqrt(W);
                        const double C = std::cos(phi) * a;
                        const double S = std::sin(phi) * a;
                        im = im - S * wi[c] + C * wr[c];
                        re = S * wr[c] + re + C * wi[c];
                    }
                } else {
                    for (uint32_t c = 0; c < nC; ++c) {
                        const double W = Pqp + Qd[c];
                        const double a = 1.0 / W;
                        const double phi = std::sqrt(W);
                        im += std::cos(phi) * a * wr[c];
                        re += std::sin(phi) * a * wr[c];
                    }
                }
            }
            outRe[dd] = re * F;
            outIm[dd] = im * -F;
        }
        if (poll && poll->stopRequested()) {
            *err = RTE_USER_BREAK;
            return;
        }
        lastAsked = std::chrono::steady_clock::now();
    }
}
