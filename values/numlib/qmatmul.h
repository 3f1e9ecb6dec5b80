// The product of two real matrices held as row lists, c = a b: every
// element is the sum of its products in ascending order, each product and
// each partial sum rounded to double, starting from +0 - the order of the
// row-by-row loop the product has always had, so the result is the same bit
// for bit on every machine and with any number of threads. Blocked for the
// registers and the caches, with the widest vectors the machine offers
// (chosen at run time) and no fused multiply-add. Leans on the worker pool
// (foundation/qworkers.h) and the long-kernel poll (values/qworkpoll.h).
#pragma once

// c (m by n) = a (m by k) b (k by n); c's rows must not be a's or b's.
// False when the poll stopped the work (c then holds a part of the
// product). threads: 0 for the setting (qWorkThreads), else at most that
// many.
bool matrixProduct(const double* const* a, const double* const* b, double* const* c, int m, int k, int n,
                   int threads = 0);

// The vector width the product uses, in doubles (8, 4 or 2).
int matrixProductWidth();
// Makes the product use the kernel of `width` doubles a vector (8, 4 or 2;
// 0: the widest within the cap TAV_ISA sets), for tests and benchmarks of every kernel the machine
// runs: false, changing nothing, when the machine lacks it. Not while a
// product runs.
bool matrixProductUseWidth(int width);
