// The choice of lane set for the vector exponential and logarithms
// (qddexplog.h), their one-double form, and the extended-precision path
// that takes the elements the vector kernels hand back.
#include "values/qddexplog.h"

#include "values/qextmath.h"
#include "values/qisacap.h"

#define QDD_NS qddscalar
#include "values/qddexplog_kernels.inc"

#if QDD_X86
void qDdBlockAvx2(qDdFn f, double (*redo)(double), bool raw, const double* in, double* out,
                    uint32_t n);
void qDdBlockAvx512(qDdFn f, double (*redo)(double), bool raw, const double* in, double* out,
                    uint32_t n);
#endif

int qDdIsa() { return qIsaMachineLanes(); }

namespace {

// The extended-precision results, rounded to a double as the element
// functions round them.
double extExp(double x) { return static_cast<double>(qExtExp(x)); }
double extLn(double x) { return static_cast<double>(qExtLn(x)); }
double extLog10(double x) { return static_cast<double>(qExtLog10(x)); }
double extAsinh(double x) { return qExtAsinh(x); }
double extAcosh(double x) { return qExtAcosh(x); }
double extAtanh(double x) { return qExtAtanh(x); }
// ACOTH outside |x| > 1 and for infinities: the logarithm form's specials
// and flags (a pole at +-1, NaN with the invalid flag inside (-1, 1)); at
// the infinities the limit +-0, with no flag, where the form would take
// inf / inf.
double extAcoth(double x) { return qExtAcoth(x); }

// The hyperbolic functions beyond the overflow threshold (an infinity of
// x's sign, with the overflow flag but at the infinities themselves) and
// for NaN (quiet, the invalid flag for a signalling one), as the maths
// library gives them, without calling it: its double functions are chosen
// at load time by the processor's features.
double overflowed(double x) {
    const volatile double big = 0x1p1023;
    return x * big;
}
double libSinh(double x) { return x != x ? x + x : overflowed(x); }
double libCosh(double x) { return x != x ? x + x : overflowed(x < 0 ? -x : x); }
double libTanh(double x) { return x + x; }

using RedoFn = double (*)(double);
constexpr RedoFn kRedo[] = {extExp, extLn,    extLog10, extAsinh, extAcosh,
                            extAtanh, extAcoth, libSinh,  libCosh,  libTanh};
static_assert(sizeof kRedo / sizeof kRedo[0] == static_cast<int>(qDdFn::Count));

}  // namespace

namespace {
bool runOn(int width, bool raw, qDdFn f, const double* in, double* out, uint32_t n) {
    const RedoFn redo = kRedo[static_cast<int>(f)];
    if (width == 1) {
        qddscalar::blockOf<qDdScalar>(f, redo, raw, in, out, n);
        return true;
    }
#if QDD_X86
    if (width > qDdIsa()) return false;
    if (width == 8) {
        qDdBlockAvx512(f, redo, raw, in, out, n);
        return true;
    }
    if (width == 4) {
        qDdBlockAvx2(f, redo, raw, in, out, n);
        return true;
    }
#endif
    return false;
}
}  // namespace

bool qDdBlockOn(int width, qDdFn f, const double* in, double* out, uint32_t n) {
    return runOn(width, false, f, in, out, n);
}
bool qDdRawBlockOn(int width, qDdFn f, const double* in, double* out, uint32_t n) {
    return runOn(width, true, f, in, out, n);
}

// The widest lane set the machine has, within the cap TAV_ISA sets.
void qDdBlock(qDdFn f, const double* in, double* out, uint32_t n) {
    static const int width = qDdIsa() < qIsaCapLanes() ? qDdIsa() : qIsaCapLanes();
    qDdBlockOn(width, f, in, out, n);
}

// Through the widest lane set's own one-double lanes, whose fused
// multiply-add is the machine's instruction (the library's fma here).
double qDdOne(qDdFn f, double x) {
    double r;
    qDdBlock(f, &x, &r, 1);
    return r;
}
