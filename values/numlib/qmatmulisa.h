// The matrix product's kernels compiled for the wider x86 vector sets
// (qmatmulavx2.cpp, qmatmulavx512.cpp); qmatmul.cpp picks one at run time.
// Each computes C[r0..r1)[c0..c1) += A[r0..r1)[k0..k0+kc) B[k0..k0+kc)[c0..c1)
// as qmatmulkernel.inc describes, bp being scratch of kc * (c1 - c0) doubles.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QMM_X86 1
void qmmBlockAvx512(const double* const* a, const double* const* b, double* const* c, int k0, int kc, int r0,
                    int r1, int c0, int c1, double* bp);
void qmmBlockAvx2(const double* const* a, const double* const* b, double* const* c, int k0, int kc, int r0,
                  int r1, int c0, int c1, double* bp);
#else
#define QMM_X86 0
#endif
