// The vector kernels of qddexplog.h on four doubles (AVX2 with the fused
// multiply-add), compiled with that instruction set and called only where
// the machine has it.
#include "values/qddouble.h"

#if QDD_X86
#define QDD_NS qddavx2
#include "values/qddexplog_kernels.inc"

void qDdBlockAvx2(qDdFn f, double (*redo)(double), bool raw, const double* in, double* out, uint32_t n) {
    qddavx2::blockOf<qDdAvx2>(f, redo, raw, in, out, n);
}
#endif
