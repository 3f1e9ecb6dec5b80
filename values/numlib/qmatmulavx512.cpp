// The matrix product's kernel for 512-bit vectors: a tile of 8 rows by 24
// columns, 24 of the 32 vector registers (see qmatmulkernel.inc). Compiled
// with the wider instruction set, called only where the machine has it.
#include "values/numlib/qmatmulisa.h"

#if QMM_X86
#define QMM_W 8
#define QMM_MR 8
#define QMM_NV 3
#define QMM_NS qmm512
#include "values/numlib/qmatmulkernel.inc"

void qmmPackAvx512(const double* const* b, int k0, int kc, int c0, int c1, double* bp) {
    qmm512::packB(b, k0, kc, c0, c1, bp);
}

void qmmBlockAvx512(const double* const* a, double* const* c, int k0, int kc, int r0, int r1, int c0, int c1,
                    const double* bp, bool first) {
    qmm512::blockProduct(a, c, k0, kc, r0, r1, c0, c1, bp, first);
}
#endif
