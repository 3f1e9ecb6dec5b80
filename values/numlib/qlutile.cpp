// The LU's 2 by 2 register tile in x87 assembly (see qlutile.h). A compiler
// keeps neither the eight-register stack full nor the split loads as
// written, so the loop is assembly.
#include "values/numlib/qlutile.h"

#ifdef TAV_LU_X87_TILE

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>

// Products and sums are rounded one by one, never fused.
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace qlu {

void tile2x2(long double* x0, long double* x1, const long double* l0, const long double* l1, const double* u,
             int depth) {
    long n = depth;
    // Stack comments list st(0) first; a, b, c, d stand for x0[0], x0[1],
    // x1[0], x1[1].
    __asm__ volatile(
        "fldt 16(%[x1])\n\t"          // d
        "fldt (%[x1])\n\t"            // c d
        "fldt 16(%[x0])\n\t"          // b c d
        "fldt (%[x0])\n\t"            // a b c d
        "1:\n\t"
        "fldt (%[l0])\n\t"            // L0 a b c d
        "fldt (%[l1])\n\t"            // L1 L0 a b c d
        "fldl (%[u])\n\t"
        "faddl 8(%[u])\n\t"           // U0 L1 L0 a b c d
        "fld %%st(0)\n\t"             // U0 U0 L1 L0 a b c d
        "fmul %%st(3), %%st\n\t"      // L0U0 U0 L1 L0 a b c d
        "fsubrp %%st, %%st(4)\n\t"    // U0 L1 L0 a-L0U0 b c d
        "fmul %%st(1), %%st\n\t"      // L1U0 L1 L0 a b c d
        "fsubrp %%st, %%st(5)\n\t"    // L1 L0 a b c-L1U0 d
        "fldl 16(%[u])\n\t"
        "faddl 24(%[u])\n\t"          // U1 L1 L0 a b c d
        "fmul %%st, %%st(1)\n\t"      // U1 L1U1 L0 a b c d
        "fmulp %%st, %%st(2)\n\t"     // L1U1 L0U1 a b c d
        "fsubrp %%st, %%st(5)\n\t"    // L0U1 a b c d-L1U1
        "fsubrp %%st, %%st(2)\n\t"    // a b-L0U1 c d
        "add $16, %[l0]\n\t"
        "add $16, %[l1]\n\t"
        "add $32, %[u]\n\t"
        "dec %[n]\n\t"
        "jnz 1b\n\t"
        "fstpt (%[x0])\n\t"
        "fstpt 16(%[x0])\n\t"
        "fstpt (%[x1])\n\t"
        "fstpt 16(%[x1])\n\t"
        : [l0] "+r"(l0), [l1] "+r"(l1), [u] "+r"(u), [n] "+r"(n)
        : [x0] "r"(x0), [x1] "r"(x1)
        : "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}

void tile2x2Wide(long double* x0, long double* x1, const long double* l0, const long double* l1,
                 const long double* u, int depth) {
    long n = depth;
    // As tile2x2, each U value one 80-bit load.
    __asm__ volatile(
        "fldt 16(%[x1])\n\t"          // d
        "fldt (%[x1])\n\t"            // c d
        "fldt 16(%[x0])\n\t"          // b c d
        "fldt (%[x0])\n\t"            // a b c d
        "1:\n\t"
        "fldt (%[l0])\n\t"            // L0 a b c d
        "fldt (%[l1])\n\t"            // L1 L0 a b c d
        "fldt (%[u])\n\t"             // U0 L1 L0 a b c d
        "fld %%st(0)\n\t"             // U0 U0 L1 L0 a b c d
        "fmul %%st(3), %%st\n\t"      // L0U0 U0 L1 L0 a b c d
        "fsubrp %%st, %%st(4)\n\t"    // U0 L1 L0 a-L0U0 b c d
        "fmul %%st(1), %%st\n\t"      // L1U0 L1 L0 a b c d
        "fsubrp %%st, %%st(5)\n\t"    // L1 L0 a b c-L1U0 d
        "fldt 16(%[u])\n\t"           // U1 L1 L0 a b c d
        "fmul %%st, %%st(1)\n\t"      // U1 L1U1 L0 a b c d
        "fmulp %%st, %%st(2)\n\t"     // L1U1 L0U1 a b c d
        "fsubrp %%st, %%st(5)\n\t"    // L0U1 a b c d-L1U1
        "fsubrp %%st, %%st(2)\n\t"    // a b-L0U1 c d
        "add $16, %[l0]\n\t"
        "add $16, %[l1]\n\t"
        "add $32, %[u]\n\t"
        "dec %[n]\n\t"
        "jnz 1b\n\t"
        "fstpt (%[x0])\n\t"
        "fstpt 16(%[x0])\n\t"
        "fstpt (%[x1])\n\t"
        "fstpt 16(%[x1])\n\t"
        : [l0] "+r"(l0), [l1] "+r"(l1), [u] "+r"(u), [n] "+r"(n)
        : [x0] "r"(x0), [x1] "r"(x1)
        : "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}

// The loops of tile2x2 and tile2x2Wide inside a loop over column pairs:
// after a pair, x moves on by a pair, L goes back to its first step and u
// skips the rest of the pair's stride. The step loop starts on a 32-byte
// boundary: where it fell, straddling one more 32-byte fetch block than it
// needs, it ran some 3% slower a step in the first-level cache on AMD Zen 3
// (3.43-3.45 against 3.30 ns); the padding runs once a pair.
#define TAV_LU_PAIRS_ASM(UBODY)                                                                     \
    "2:\n\t"                                                                                      \
    "fldt 16(%[x1])\n\t"                                                                          \
    "fldt (%[x1])\n\t"                                                                            \
    "fldt 16(%[x0])\n\t"                                                                          \
    "fldt (%[x0])\n\t"                                                                            \
    "mov %[depth], %[n]\n\t"                                                                      \
    ".p2align 5\n\t"                                                                               \
    "1:\n\t"                                                                                      \
    "fldt (%[l0])\n\t"                                                                            \
    "fldt (%[l1])\n\t" UBODY                                                                      \
    "add $16, %[l0]\n\t"                                                                          \
    "add $16, %[l1]\n\t"                                                                          \
    "add $32, %[u]\n\t"                                                                           \
    "dec %[n]\n\t"                                                                                \
    "jnz 1b\n\t"                                                                                  \
    "test %[chained], %[chained]\n\t"                                                             \
    "jz 3f\n\t"                                                                                   \
    "fldt (%[l1])\n\t"               /* l a b c d: l1 has come to l1[depth] */                    \
    "fld %%st(0)\n\t"                                                                             \
    "fmul %%st(2), %%st\n\t"         /* la l a b c d */                                           \
    "fsubrp %%st, %%st(4)\n\t"       /* l a b c-la d */                                           \
    "fmul %%st(2), %%st\n\t"         /* lb a b c d */                                             \
    "fsubrp %%st, %%st(4)\n\t"       /* a b c d-lb */                                             \
    "3:\n\t"                                                                                      \
    "fstpt (%[x0])\n\t"                                                                           \
    "fstpt 16(%[x0])\n\t"                                                                         \
    "fstpt (%[x1])\n\t"                                                                           \
    "fstpt 16(%[x1])\n\t"                                                                         \
    "add $32, %[x0]\n\t"                                                                          \
    "add $32, %[x1]\n\t"                                                                          \
    "sub %[lBack], %[l0]\n\t"                                                                     \
    "sub %[lBack], %[l1]\n\t"                                                                     \
    "add %[uSkip], %[u]\n\t"                                                                      \
    "dec %[pairs]\n\t"                                                                            \
    "jnz 2b\n\t"

// The whole call over the column pairs, with the step's U part UBODY.
#define TAV_LU_PAIRS_CALL(UBODY)                                                                    \
    long n, p = pairs;                                                                            \
    const long c = chained ? 1 : 0;                                                               \
    const long d = depth, lBack = 16L * depth, uSkip = 8L * uStride - 32L * depth;                \
    __asm__ volatile(TAV_LU_PAIRS_ASM(UBODY)                                                      \
                     : [x0] "+r"(x0), [x1] "+r"(x1), [l0] "+r"(l0), [l1] "+r"(l1), [u] "+r"(u),   \
                       [n] "=&r"(n), [pairs] "+r"(p)                                              \
                     : [depth] "r"(d), [lBack] "r"(lBack), [uSkip] "r"(uSkip), [chained] "r"(c)   \
                     : "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", \
                       "st(7)")

void tile2x2Pairs(long double* x0, long double* x1, const long double* l0, const long double* l1, const double* u,
                  int depth, int pairs, long uStride, bool chained) {
    TAV_LU_PAIRS_CALL("fldl (%[u])\n\t"
                      "faddl 8(%[u])\n\t"
                      "fld %%st(0)\n\t"
                      "fmul %%st(3), %%st\n\t"
                      "fsubrp %%st, %%st(4)\n\t"
                      "fmul %%st(1), %%st\n\t"
                      "fsubrp %%st, %%st(5)\n\t"
                      "fldl 16(%[u])\n\t"
                      "faddl 24(%[u])\n\t"
                      "fmul %%st, %%st(1)\n\t"
                      "fmulp %%st, %%st(2)\n\t"
                      "fsubrp %%st, %%st(5)\n\t"
                      "fsubrp %%st, %%st(2)\n\t");
}

void tile2x2WidePairs(long double* x0, long double* x1, const long double* l0, const long double* l1,
                      const long double* u, int depth, int pairs, long uStride, bool chained) {
    TAV_LU_PAIRS_CALL("fldt (%[u])\n\t"
                      "fld %%st(0)\n\t"
                      "fmul %%st(3), %%st\n\t"
                      "fsubrp %%st, %%st(4)\n\t"
                      "fmul %%st(1), %%st\n\t"
                      "fsubrp %%st, %%st(5)\n\t"
                      "fldt 16(%[u])\n\t"
                      "fmul %%st, %%st(1)\n\t"
                      "fmulp %%st, %%st(2)\n\t"
                      "fsubrp %%st, %%st(5)\n\t"
                      "fsubrp %%st, %%st(2)\n\t");
}

#undef TAV_LU_PAIRS_CALL
#undef TAV_LU_PAIRS_ASM

namespace {

std::atomic<int> gForced{-1};    // forceWideLoads: -1 none, else the answer
std::atomic<int> gMeasured{-1};  // the measured answer, once made

// The two forms on the same operands, a panel's depth of steps over a few
// column pairs, in turns, the best of each: about a tenth of a millisecond
// once per process. The wide form must win clearly: a close call is noise.
bool measureWideLoads() {
    // Its arithmetic raises the inexact flag; the caller's flags stay as
    // they were.
    std::fexcept_t flags;
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
    struct Restore {
        std::fexcept_t* f;
        ~Restore() { std::fesetexceptflag(f, FE_ALL_EXCEPT); }
    } restore{&flags};
    const int depth = 64, pairs = 8;
    alignas(16) long double l0[depth], l1[depth], wide[depth * 2], x[pairs][4];
    alignas(16) double split[depth * 4];
    for (int k = 0; k < depth; ++k) {
        l0[k] = 1.0L / (k + 7);
        l1[k] = -1.0L / (k + 11);
        wide[2 * k] = 1.0L / (k + 3);
        wide[2 * k + 1] = -1.0L / (k + 5);
        if (!splitExtended(wide[2 * k], &split[4 * k], &split[4 * k + 1]) ||
            !splitExtended(wide[2 * k + 1], &split[4 * k + 2], &split[4 * k + 3]))
            return false;
    }
    using Clock = std::chrono::steady_clock;
    auto run = [&](bool w) {
        for (auto& r : x) r[0] = r[1] = r[2] = r[3] = 1.0L;
        const auto t0 = Clock::now();
        for (int rep = 0; rep < 4; ++rep)
            for (auto& r : x) {
                if (w)
                    tile2x2Wide(r, r + 2, l0, l1, wide, depth);
                else
                    tile2x2(r, r + 2, l0, l1, split, depth);
            }
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    double bestSplit = 1e300, bestWide = 1e300;
    for (int round = 0; round < 5; ++round) {
        bestSplit = std::min(bestSplit, run(false));
        bestWide = std::min(bestWide, run(true));
    }
    return bestWide < 0.9 * bestSplit;
}

} // namespace

bool wideLoadsFaster(bool large) {
    const int forced = gForced.load(std::memory_order_relaxed);
    if (forced >= 0) return forced != 0;
    if (large) {
        static const bool measured = [] {
            const bool w = measureWideLoads();
            gMeasured.store(w, std::memory_order_relaxed);
            return w;
        }();
        return measured;
    }
    return gMeasured.load(std::memory_order_relaxed) == 1;
}

void forceWideLoads(int wide) { gForced.store(wide < 0 ? -1 : wide != 0, std::memory_order_relaxed); }

} // namespace qlu

#endif
