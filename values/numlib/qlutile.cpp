// The LU's 2 by 2 register tile in x87 assembly (see qlutile.h). A compiler
// keeps neither the eight-register stack full nor the split loads as
// written, so the loop is assembly.
#include "values/numlib/qlutile.h"

#ifdef TAV_LU_X87_TILE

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

} // namespace qlu

#endif
