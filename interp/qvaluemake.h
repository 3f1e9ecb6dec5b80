// The value objects a variable makes for itself: one place that knows the
// concrete value classes, so that the variable code works on qData alone.
// Every maker returns null when the object cannot be had.
#pragma once

#include "values/qdata.h"

#include <cstdint>

// The zero value of a run-time type: rank 0 a scalar, rank 1 an array of
// dims[0] zero elements, rank 2 and more a nested array of dims[0] empty
// rows (the caller lets it build its rows). Null for types without values.
qData* qMakeZeroValue(int type, int rank, const uint32_t* dims, int* err);
qData* qMakeString(const char* text);
qData* qMakeReal(double value);
qData* qMakeComplex(double re, double im);
qData* qMakeBool(bool value);
// Rank-1 arrays that take over an existing element block of n doubles
// (allocated with qAlloc); the complex one gets a zeroed imaginary block.
qData* qMakeRealArrayAdopting(double* block, uint32_t n);
qData* qMakeComplexArrayAdopting(double* realBlock, uint32_t n);
