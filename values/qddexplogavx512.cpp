// The vector kernels of qddexplog.h on eight doubles (AVX-512 with the
// fused multiply-add), compiled with that instruction set and called only
// where the machine has it.
#include "values/qddouble.h"

// GCC 12 takes the intrinsics' undefined starting vectors for uninitialised
// reads (certain ones where two vectors are taken side by side).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#if QDD_X86
#define QDD_NS qddavx512
#include "values/qddexplog_kernels.inc"

void qDdBlockAvx512(qDdFn f, double (*redo)(double), bool raw, const double* in, double* out, uint32_t n) {
    qddavx512::blockOf<qDdAvx512>(f, redo, raw, in, out, n);
}
#endif
