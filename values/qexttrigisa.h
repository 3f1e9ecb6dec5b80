// What the trigonometric block kernels of every vector width share
// (qexttrigkernel.inc): the scalar answers of the special lanes, computed
// once in qexttrig.cpp whatever the width, and the entry points of the
// widths that qexttrig.cpp chooses from at run time. Includes no standard
// header (see qexttrigkernel.inc).
#pragma once

double qtrAsinSpecial(double x);
double qtrAcosSpecial(double x);
double qtrAtanSpecial(double x);
double qtrAcotSpecial(double x);
double qtrAtan2Special(double y, double x);

// One width's kernels.
struct qTrigKernels {
    void (*asin)(const double* in, double* out, unsigned n);
    void (*acos)(const double* in, double* out, unsigned n);
    void (*atan)(const double* in, double* out, unsigned n);
    void (*acot)(const double* in, double* out, unsigned n);
    void (*atan2)(const double* y, const double* x, double* out, unsigned n);
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QTR_X86 1
extern const qTrigKernels qTrigKernelsAvx2;
extern const qTrigKernels qTrigKernelsAvx512;
#else
#define QTR_X86 0
#endif
