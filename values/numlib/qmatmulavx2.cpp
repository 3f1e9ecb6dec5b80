// The matrix product's kernel for 256-bit vectors: a tile of 6 rows by 8
// columns, 12 of the 16 vector registers, the others for two vectors of B,
// the broadcast element of A and the product before it is added (a tile of
// 12 accumulators 3 vectors wide leaves no register for the product, and
// the compiler then keeps a sum in memory, six times slower; see
// qmatmulkernel.inc). Compiled with the wider instruction set, called only
// where the machine has it.
#include "values/numlib/qmatmulisa.h"

#if QMM_X86
#define QMM_W 4
#define QMM_MR 6
#define QMM_NV 2
#define QMM_NS qmm256
#include "values/numlib/qmatmulkernel.inc"

void qmmPackAvx2(const double* const* b, int k0, int kc, int c0, int c1, double* bp) {
    qmm256::packB(b, k0, kc, c0, c1, bp);
}

void qmmBlockAvx2(const double* const* a, double* const* c, int k0, int kc, int r0, int r1, int c0, int c1,
                  const double* bp, bool first) {
    qmm256::blockProduct(a, c, k0, kc, r0, r1, c0, c1, bp, first);
}
#endif
