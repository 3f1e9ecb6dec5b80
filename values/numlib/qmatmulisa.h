// The matrix product's kernels compiled for the wider x86 vector sets
// (qmatmulavx2.cpp, qmatmulavx512.cpp); qmatmul.cpp picks one at run time.
// Pack: B[k0..k0+kc)[c0..c1) into strips of the kernel's width at bp.
// Block: C[r0..r1)[c0..c1) from +0 (first) or onto C, plus A[r0..r1)[k0..
// k0+kc) times the block that Pack left at bp, as qmatmulkernel.inc says.
#pragma once

// The deepest block of k the kernels take (kc <= this): their stack
// holds a tile's rows of A that deep.
#define QMM_DEPTH 256

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QMM_X86 1
void qmmPackAvx512(const double* const* b, int k0, int kc, int c0, int c1, double* bp);
void qmmBlockAvx512(const double* const* a, double* const* c, int k0, int kc, int r0, int r1, int c0, int c1,
                    const double* bp, bool first);
void qmmPackAvx2(const double* const* b, int k0, int kc, int c0, int c1, double* bp);
void qmmBlockAvx2(const double* const* a, double* const* c, int k0, int kc, int r0, int r1, int c0, int c1,
                  const double* bp, bool first);
#else
#define QMM_X86 0
#endif
