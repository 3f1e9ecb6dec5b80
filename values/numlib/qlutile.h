// The inner step of the extended-precision LU's trailing update: a block of
// two rows by two columns of the trailing matrix takes the products of a
// panel of L and U, one product at a time in ascending k, each product
// rounded to extended before it is subtracted, as the plain Crout order
// applies them. The x87 unit loads an 80-bit operand at a tenth of the rate
// of a 64-bit one, so the U panel is packed as pairs of doubles whose x87
// sum is the extended value bit for bit (a 64-bit load and one exact add),
// and only L comes in as 80-bit loads. Leans on qlinalg's row-list layout.
#pragma once

#include <cfloat>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__)) && LDBL_MANT_DIG == 64
#define TAV_LU_X87_TILE 1
#endif

namespace qlu {

// Splits v into hi + lo such that the extended sum (long double)hi + lo is v
// bit for bit, both parts zero or normal; false, raising no overflow,
// underflow or invalid flag, when no such pair is certain (magnitudes of
// 2^1023 and more or below 2^-959, infinities, NaN).
bool splitExtended(long double v, double* hi, double* lo);

// x[r][c] -= L[r][k] U[k][c] for k in [k0, k1), rows r0 and r0+1, columns
// c and c+1 (x0 = &x[r0][c], x1 = &x[r0+1][c]), where l0 = &L[r0][k0],
// l1 = &L[r0+1][k0] and u holds, for each k in turn, the split pairs of
// U[k][c] and U[k][c+1] (hi, lo, hi, lo). depth = k1 - k0 >= 1.
void tile2x2(long double* x0, long double* x1, const long double* l0, const long double* l1, const double* u,
             int depth);

} // namespace qlu
