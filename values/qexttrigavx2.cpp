// The trigonometric block kernels for 256-bit vectors with fused
// multiply-add (see qexttrigkernel.inc), and the one-lane build of them with
// that multiply-add for values alone. Compiled with that instruction set,
// called only where the machine has it.
#include "values/qddouble.h"
#include "values/qexttrigisa.h"

#if QTR_X86
#include <immintrin.h>

namespace qtr256 {
typedef double Vec __attribute__((vector_size(32), aligned(8)));
typedef long long VecI __attribute__((vector_size(32), aligned(8)));
#include "values/qexttrig_tables.inc"
inline Vec sqrtV(Vec v) { return _mm256_sqrt_pd(v); }
inline Vec fusedError(Vec a, Vec b, Vec p) { return _mm256_fmsub_pd(a, b, p); }
}  // namespace qtr256

#define QTR_W 4
#define QTR_NS qtr256
#define QTR_FUSED 1
#include "values/qexttrigkernel.inc"

#undef QTR_W
#undef QTR_NS

// One value alone, with the fused multiply-add of this instruction set.
namespace qtr64f {
typedef double Vec __attribute__((vector_size(8), aligned(8)));
typedef long long VecI __attribute__((vector_size(8), aligned(8)));
#include "values/qexttrig_tables.inc"
inline Vec fusedError(Vec a, Vec b, Vec p) {
    Vec r;
    r[0] = __builtin_fma(a[0], b[0], -p[0]);
    return r;
}
}  // namespace qtr64f

#define QTR_W 1
#define QTR_NS qtr64f
#include "values/qexttrigkernel.inc"

const qTrigKernels qTrigKernelsFmaOne = QTR_KERNELS_OF(qtr64f);

const qTrigKernels qTrigKernelsAvx2 = QTR_KERNELS_OF(qtr256);
#endif
