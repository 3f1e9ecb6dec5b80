// Fast Fourier transforms: in-place radix-2 decimation in time of one complex
// sequence, along one dimension of a complex array stored as rows, and along
// every dimension in turn. X[k] = sum_j x[j] exp(d 2 pi i j k / n), d = +1
// or -1, without normalisation. Lengths must be powers of 2 (the callers
// check). The error word is written only with RTE_OUT_OF_MEMORY.
#pragma once

#include "values/numlib/qnumcommon.h"

#include <cstdint>

void fftRadix2(long n, double* re, double* im, int d);
void fftComplex(const qData* owner, long n, double* re, double* im, int d, int* err);

// Transform along a dimension that is not the last: R rows of L elements,
// seen as blocks of S N rows; element e of the transformed dimension and
// inner index s select row e S + s of a block.
void fftStrided(long R, long N, long L, long S, double* const* reRows, double* const* imRows, int d, int* err);
// Along dimension k (1-based) of a rank r array with extents dims[0..r-1]
// held as R = dims[0] ... dims[r-2] rows of dims[r-1] elements.
void fftAlongDimension(const qData* owner, int k, long R, int r, const std::uint32_t* dims,
                       double* const* reRows, double* const* imRows, int d, int* err);
void fftAllDimensions(const qData* owner, long R, int r, const std::uint32_t* dims, double* const* reRows,
                      double* const* imRows, int d, int* err);
