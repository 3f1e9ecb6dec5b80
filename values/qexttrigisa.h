// What the trigonometric block kernels of every vector width share
// (qexttrigkernel.inc): the scalar answers of the special lanes and the
// exact reduction of large arguments, computed once in qexttrig.cpp whatever
// the width, and the entry points of the
// widths that qexttrig.cpp chooses from at run time. Includes no standard
// header (see qexttrigkernel.inc).
#pragma once

double qtrSinSpecial(double x);
double qtrCosSpecial(double x);
double qtrTanSpecial(double x);
double qtrCotSpecial(double x);
double qtrSecSpecial(double x);
double qtrCscSpecial(double x);
double qtrAsinSpecial(double x);
double qtrAcosSpecial(double x);
double qtrAtanSpecial(double x);
double qtrAcotSpecial(double x);
double qtrAtan2Special(double y, double x);
// x = k pi/2 + r for a finite |x| > 2^20, from the bits of 2/pi: gives k mod
// 4 and r (|r| <= pi/4) as the pair rHi + rLo, to about 2^-100 of r.
long long qtrReduceLarge(double x, double& rHi, double& rLo);

// One width's kernels.
struct qTrigKernels {
    void (*sin)(const double* in, double* out, unsigned n);
    void (*cos)(const double* in, double* out, unsigned n);
    void (*tan)(const double* in, double* out, unsigned n);
    void (*cot)(const double* in, double* out, unsigned n);
    void (*sec)(const double* in, double* out, unsigned n);
    void (*csc)(const double* in, double* out, unsigned n);
    void (*asin)(const double* in, double* out, unsigned n);
    void (*acos)(const double* in, double* out, unsigned n);
    void (*atan)(const double* in, double* out, unsigned n);
    void (*acot)(const double* in, double* out, unsigned n);
    void (*atan2)(const double* y, const double* x, double* out, unsigned n);
};

// The kernels of one width's namespace, in that order.
#define QTR_KERNELS_OF(ns)                                                                          \
    {ns::sinBlock,  ns::cosBlock,  ns::tanBlock,  ns::cotBlock,  ns::secBlock,  ns::cscBlock,       \
     ns::asinBlock, ns::acosBlock, ns::atanBlock, ns::acotBlock, ns::atan2Block}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QTR_X86 1
extern const qTrigKernels qTrigKernelsAvx2;
extern const qTrigKernels qTrigKernelsFmaOne;  // one lane, for values alone
extern const qTrigKernels qTrigKernelsAvx512;
#else
#define QTR_X86 0
#endif
