// The trigonometric block kernels for 512-bit vectors (see
// qexttrigkernel.inc). Compiled with that instruction set, called only where
// the machine has it.
#include "values/qddouble.h"
#include "values/qexttrigisa.h"

#if QTR_X86
#include <immintrin.h>

namespace qtr512 {
typedef double Vec __attribute__((vector_size(64), aligned(8)));
typedef long long VecI __attribute__((vector_size(64), aligned(8)));
#include "values/qexttrig_tables.inc"
inline Vec sqrtV(Vec v) { return _mm512_mask_sqrt_pd(v, static_cast<__mmask8>(0xFF), v); }
inline Vec fusedError(Vec a, Vec b, Vec p) { return _mm512_fmsub_pd(a, b, p); }
}  // namespace qtr512

#define QTR_W 8
#define QTR_NS qtr512
#define QTR_FUSED 1
#include "values/qexttrigkernel.inc"

const qTrigKernels qTrigKernelsAvx512 = QTR_KERNELS_OF(qtr512);
#endif
