/*
 * Carries out the arithmetic, element functions, tests, interpolation and input/output of one
 * complex number held in re and im. In-place forms take the present value as the first operand,
 * and copying forms read their sources through realValue and imagValue and then overwrite this
 * number. Element functions pass through small adapters with one signature, from which a macro
 * builds both forms. Multi-step results are gathered in locals before the parts are stored,
 * because most formulas need both old parts. Routines that can fail report through err, a return
 * value or the stream state.
 */
#include "values/qcomplex.h"

#include <cmath>
#include <complex>
#include <sstream>

#include "foundation/qstream.h"
#include "values/qcomplexmath.h"
#include "values/qmatherror.h"
#include "values/numlib/qinterp.h"
#include "values/numlib/qlinalg.h"
#include "values/numlib/qtranscend.h"
#include "values/qrowlist.h"
#include "values/qdatafile.h"
#include "values/qrandom.h"
#include "values/qexttrig.h"
#include "values/qreal.h"
#include "values/qtextsource.h"
#include "values/qvalueio.h"

namespace {
using cplx = std::complex<double>;

// No mask means that the value is selected, whatever invert says. Otherwise invert swaps the
// choice: a mask byte of 0 with invert 1 selects, and with invert 0 it does not.
bool maskSelects(const qData* mask, int invert) {
    if (!mask) return true;
    return invert ? mask->boolValue() == 0 : mask->boolValue() != 0;
}
// A part counts as zero when its upper word without the sign is zero.
bool zeroPart(double x) { return qIsZeroHigh(x); }

// The element functions are the complex array's kernels (values/
// qcomplexmath.h), so that a complex number gives the same result alone
// and as an element, and the sign of a zero imaginary part picks the side
// of a branch cut in both (ln(-1 - 0i) is -pi i).
template <qCplx (*Kernel)(double, double)>
cplx kernel(double re, double im) {
    // The kernel is a template argument, so each one gives a separate function of the same type.
    // Only the result type is converted here.
    const qCplx r = Kernel(re, im);
    return cplx(r.re, r.im);
}
// These constants point to the instantiated adapters. Their own names also keep them from being
// hidden by members such as sqrt or exp inside the class's methods.
constexpr auto fSqrt = kernel<qcSqrt>;
constexpr auto fLn = kernel<qcLn>;
constexpr auto fLog10 = kernel<qcLog10>;
constexpr auto fExp = kernel<qcExp>;
constexpr auto fSin = kernel<qcSin>;
constexpr auto fCos = kernel<qcCos>;
constexpr auto fTan = kernel<qcTan>;
constexpr auto fCot = kernel<qcCot>;
constexpr auto fSec = kernel<qcSec>;
constexpr auto fCsc = kernel<qcCsc>;
constexpr auto fAsin = kernel<qcAsin>;
constexpr auto fAcos = kernel<qcAcos>;
constexpr auto fAtan = kernel<qcAtan>;
constexpr auto fAcot = kernel<qcAcot>;
constexpr auto fSinh = kernel<qcSinh>;
constexpr auto fCosh = kernel<qcCosh>;
constexpr auto fTanh = kernel<qcTanh>;
constexpr auto fCoth = kernel<qcCoth>;
constexpr auto fSech = kernel<qcSech>;
constexpr auto fCsch = kernel<qcCsch>;
constexpr auto fAsinh = kernel<qcAsinh>;
constexpr auto fAcosh = kernel<qcAcosh>;
constexpr auto fAtanh = kernel<qcAtanh>;
constexpr auto fAcoth = kernel<qcAcoth>;

// A real argument skips the root and so gets no rounding error. Otherwise the squares are formed
// in long double: where that type is wider than double, parts such as 1e200 do not overflow on
// squaring. The value 3+4i gives 5+0i.
cplx fAbs(double re, double im) {
    if (zeroPart(im)) return cplx(std::fabs(re), 0.0);
    long double r = re, i = im;
    return cplx(static_cast<double>(std::sqrt(r * r + i * i)), 0.0);
}
// The squared magnitude needs no root: 3+4i gives 25+0i.
cplx fAbs2(double re, double im) { return cplx(re * re + im * im, 0.0); }
cplx fArg(double re, double im) {
    // Zero of either sign gets the angle 0 here. Without this line, -0.0 + 0i would reach the
    // arctangent, where the standard atan2 rule gives pi.
    if (re == 0.0 && im == 0.0) return cplx(0.0, 0.0);
    return cplx(qTrigAtan2(im, re), 0.0);
}
cplx fSign(double re, double im) {
    // The zero test comes first, since the last step would divide 0 by 0. Values on an axis then
    // get an exact unit result, -2+0i giving -1+0i. Others are divided by their magnitude: 3+4i
    // has m = 5 and gives 0.6+0.8i.
    if (zeroPart(re) && zeroPart(im)) return cplx(0.0, 0.0);
    if (zeroPart(im)) return cplx(re < 0.0 ? -1.0 : 1.0, 0.0);
    if (zeroPart(re)) return cplx(0.0, im < 0.0 ? -1.0 : 1.0);
    double m = std::sqrt(re * re + im * im);
    return cplx(re / m, im / m);
}

// Scaled division (a + bi) / (c + di).
cplx divide(double a, double b, double c, double d) {
    // Dividing by the larger part of the divisor keeps |r| at most 1 and avoids c*c + d*d, which
    // could overflow. For (1+2i)/(3+4i) the second branch has r = 0.75 and den = 6.25, giving
    // 2.75/6.25 = 0.44 and 0.5/6.25 = 0.08. A zero divisor takes the first branch, where 0/0 makes
    // r and both results NaN.
    if (std::fabs(d) <= std::fabs(c)) {
        double r = d / c, den = c + d * r;
        return cplx((a + r * b) / den, (b - r * a) / den);
    }
    double r = c / d, den = d + c * r;
    return cplx((r * a + b) / den, (r * b - a) / den);
}

// z^w by the complex array's rule: a zero base with an exponent of
// positive real part gives 0 (no logarithm of zero is taken), and the sign
// of a zero imaginary part picks the side of the cut. `realOnly` tells the
// caller that only the real part was computed.
cplx power(double a, double b, double c, double d, bool& realOnly) {
    const qCplx r = qcPower(a, b, c, d, realOnly);
    return cplx(r.re, r.im);
}
}  // namespace

// Fn gets both parts by value and its result waits in r, so a copying call may have this same
// object as its source. Storing re before the whole result is known would spoil the input for im.
#define QC_PAIR(Name, Fn)                                                          \
    void qComplex::Name##InPlace(qDims) {                                          \
        cplx r = Fn(re, im);                                                       \
        re = r.real();                                                             \
        im = r.imag();                                                             \
    }                                                                              \
    void qComplex::Name(const qData& s, qDims) {                                   \
        cplx r = Fn(s.realValue(), s.imagValue());                                 \
        re = r.real();                                                             \
        im = r.imag();                                                             \
    }

// Each line defines two members, Name and NameInPlace, which must match the declarations in the
// class. A new element function needs an adapter of type cplx(double, double) and one line here.
QC_PAIR(sqrt, fSqrt)
QC_PAIR(ln, fLn)
QC_PAIR(log10, fLog10)
QC_PAIR(exp, fExp)
QC_PAIR(sin, fSin)
QC_PAIR(cos, fCos)
QC_PAIR(tan, fTan)
QC_PAIR(cot, fCot)
QC_PAIR(sec, fSec)
QC_PAIR(csc, fCsc)
QC_PAIR(asin, fAsin)
QC_PAIR(acos, fAcos)
QC_PAIR(atan, fAtan)
QC_PAIR(acot, fAcot)
QC_PAIR(sinh, fSinh)
QC_PAIR(cosh, fCosh)
QC_PAIR(tanh, fTanh)
QC_PAIR(coth, fCoth)
QC_PAIR(sech, fSech)
QC_PAIR(csch, fCsch)
QC_PAIR(asinh, fAsinh)
QC_PAIR(acosh, fAcosh)
QC_PAIR(atanh, fAtanh)
QC_PAIR(acoth, fAcoth)
QC_PAIR(abs, fAbs)
QC_PAIR(abs2, fAbs2)
QC_PAIR(arg, fArg)
QC_PAIR(sign, fSign)
#undef QC_PAIR

void qComplex::maskedAssign(const qData& source, qDims, const qData* mask, int invert) {
    // An unselected value stays as it was. A null mask lets the assignment through.
    if (maskSelects(mask, invert)) {
        re = source.realValue();
        im = source.imagValue();
    }
}

// A null mask changes nothing here, unlike in maskedAssign, where it selects.
void qComplex::zeroWhereMask(qDims, const qData* mask, int sense) {
    if (!mask) return;
    bool m = mask->boolValue() != 0;
    // With sense nonzero the number is cleared where the mask is false, and with sense 0 where it
    // is true. A mask byte of 0 with sense 1 therefore clears both parts.
    if (sense ? !m : m) re = im = 0.0;
}

// Compares the upper word with its sign bit included, so -0.0 does not count as zero here,
// although zeroPart accepts it. A negative zero imaginary part thus still marks the number as
// complex.
int qComplex::allImagZero(qDims) const { return qHighWord(im) == 0; }
int qComplex::allRealZero(qDims) const { return qHighWord(re) == 0; }
// Looks at the real part alone, as does the next test. The imaginary part has to be checked
// separately through allImagZero.
int qComplex::anyNegative(qDims) const { return qHighWord(re) < 0; }
int qComplex::anyNonPositive(qDims) const { return qHighWord(re) <= 0; }

// The new number is 0 + 0i and belongs to the caller. *err is not written on success, so the
// caller must set it beforehand.
qData* qComplex::newEmpty(qDims, int* err) const {
    qData* r = new qComplex();
    if (!r) *err = RTE_OUT_OF_MEMORY;
    return r;
}

// Copies both parts into a new object that the caller owns, and likewise leaves *err alone on
// success.
qData* qComplex::clone(qDims, int* err) const {
    qData* r = new qComplex(re, im);
    if (!r) *err = RTE_OUT_OF_MEMORY;
    return r;
}

void qComplex::addInPlace(const qData& b, qDims) {
    re += b.realValue();
    im += b.imagValue();
}
void qComplex::add(const qData& a, const qData& b, qDims, qDims) {
    re = a.realValue() + b.realValue();
    im = a.imagValue() + b.imagValue();
}
void qComplex::subtractInPlace(const qData& b, qDims) {
    re -= b.realValue();
    im -= b.imagValue();
}
void qComplex::subtract(const qData& a, const qData& b, qDims, qDims) {
    re = a.realValue() - b.realValue();
    im = a.imagValue() - b.imagValue();
}
// Both parts of b are copied first, so squaring a number by passing itself works. The new real
// part waits in r because the imaginary formula still needs the old re: (1+2i)(3+4i) gives 3-8 =
// -5 and 4+6 = 10.
void qComplex::multiplyInPlace(const qData& b, qDims) {
    double c = b.realValue(), d = b.imagValue();
    double r = re * c - im * d;
    im = re * d + im * c;
    re = r;
}
// All four parts are read before anything is stored, so either operand may be this object.
void qComplex::multiply(const qData& a, const qData& b, qDims, qDims) {
    double ar = a.realValue(), ai = a.imagValue(), c = b.realValue(), d = b.imagValue();
    re = ar * c - ai * d;
    im = ar * d + ai * c;
}
void qComplex::divideInPlace(const qData& b, qDims) {
    // The leading :: is required: inside the class a plain divide would find the member of that
    // name and not the scaled division above. The calls to ::power need it for the same reason.
    cplx r = ::divide(re, im, b.realValue(), b.imagValue());
    re = r.real();
    im = r.imag();
}
void qComplex::divide(const qData& a, const qData& b, qDims, qDims) {
    cplx r = ::divide(a.realValue(), a.imagValue(), b.realValue(), b.imagValue());
    re = r.real();
    im = r.imag();
}
// Only the real part of b serves as divisor, for both parts. Each remainder keeps the sign of its
// dividend: 7.5-5i modulo 3 gives 1.5-2i. A zero divisor gives NaN. Reading c first keeps the
// result right when b is this object.
void qComplex::moduloInPlace(const qData& b, qDims) {
    double c = b.realValue();
    re = std::fmod(re, c);
    im = std::fmod(im, c);
}
void qComplex::modulo(const qData& a, const qData& b, qDims, qDims) {
    double c = b.realValue();
    re = std::fmod(a.realValue(), c);
    im = std::fmod(a.imagValue(), c);
}
void qComplex::powerInPlace(const qData& b, qDims) {
    bool realOnly;
    // realOnly has no starting value and is an output of this call, so it may be read only
    // afterwards. When it is set, the imaginary part of r carries no result and is replaced by 0.
    cplx r = ::power(re, im, b.realValue(), b.imagValue(), realOnly);
    re = r.real();
    im = realOnly ? 0.0 : r.imag();
}
void qComplex::power(const qData& a, const qData& b, qDims, qDims) {
    bool realOnly;
    cplx r = ::power(a.realValue(), a.imagValue(), b.realValue(), b.imagValue(), realOnly);
    re = r.real();
    im = realOnly ? 0.0 : r.imag();
}

// Sums the products of matching elements without conjugation: the one-element vectors 1+i and 1+i
// give 2i, not 2. The length comes from dimsA alone, so b must have at least as many elements.
// Null dimensions or a missing real array on either side give 0 + 0i.
void qComplex::linearProduct(const qData& a, const qData& b, qDims dimsA, qDims, int) {
    const double* ar = a.realData();
    const double* ai = a.imagData();
    const double* br = b.realData();
    const double* bi = b.imagData();
    double sr = 0.0, si = 0.0;
    if (dimsA && ar && br) {
        for (uint32_t k = 0; k < dimsA[0]; ++k) {
            // An operand without imaginary data counts as real, so real and complex vectors can be
            // mixed.
            double x = ar[k], y = ai ? ai[k] : 0.0, u = br[k], v = bi ? bi[k] : 0.0;
            sr += x * u - y * v;
            si += x * v + y * u;
        }
    }
    re = sr;
    im = si;
}

namespace {
// Only an integral real value is computed; `written` is false otherwise.
double complexFactorial(double re, double im, int* err, bool& written) {
    written = false;
    // Values such as 2.5 stop here, as does NaN, which differs from its own floor. Negative
    // integers pass the test, so their treatment is up to qFactorial and err.
    if (!zeroPart(im) || std::floor(re) != re) return 0.0;
    written = true;
    return qFactorial(re, err);
}
}  // namespace

// A value of 4+0i becomes 24+0i, while 2.5 stays 2.5 and leaves *err untouched.
void qComplex::factorialInPlace(qDims, int* err) {
    bool written;
    double r = complexFactorial(re, im, err, written);
    if (written) {
        re = r;
        im = 0.0;
    }
}

// Where the in-place form leaves its value alone (a non-integral or
// non-real argument), the copying form hands the source's value on, so both
// forms agree and a pooled temporary never keeps an earlier result.
void qComplex::factorial(const qData& s, qDims, int* err) {
    bool written;
    double r = complexFactorial(s.realValue(), s.imagValue(), err, written);
    if (written) {
        re = r;
        im = 0.0;
    } else {
        re = s.realValue();
        im = s.imagValue();
    }
}

// One positive part is enough here, and one negative part is enough for isNegativeAt, so 1-1i is
// both positive and negative. The two "non" tests are the exact opposites of these:
// isNonNegativeAt rejects what isNegativeAt accepts, and isNonPositiveAt rejects what isPositiveAt
// accepts.
int qComplex::isPositiveAt(uint32_t) const { return qHighWord(re) > 0 || qHighWord(im) > 0; }
int qComplex::isNonNegativeAt(uint32_t) const { return !qIsNegHigh(re) && !qIsNegHigh(im); }
int qComplex::isNegativeAt(uint32_t) const { return qIsNegHigh(re) || qIsNegHigh(im); }
int qComplex::isNonPositiveAt(uint32_t) const { return !(qHighWord(re) > 0) && !(qHighWord(im) > 0); }
// Both parts must be zero by the upper-word rule, so a zero of either sign passes.
int qComplex::isZeroAt(uint32_t) const { return zeroPart(re) && zeroPart(im); }
int qComplex::isNonZeroAt(uint32_t) const { return !zeroPart(re) || !zeroPart(im); }

// Gives the real interval of the given width centred on re and ignores the imaginary part: re = 10
// with width 4 gives 8 and 12.
void qComplex::extentWithWidth(qDims, const qData& width, qDims, double* lo, double* hi) const {
    double w = width.realValue();
    *lo = re - 0.5 * w;
    *hi = *lo + w;
}

// The four step functions from here on treat the parts independently and apply the same step s to
// both.
void qComplex::roundInPlace(qDims, double s) { re = qRoundStep(re, s); im = qRoundStep(im, s); }
void qComplex::round(const qData& x, qDims, double s) {
    re = qRoundStep(x.realValue(), s);
    im = qRoundStep(x.imagValue(), s);
}
void qComplex::floorInPlace(qDims, double s) { re = qFloorStep(re, s); im = qFloorStep(im, s); }
void qComplex::floor(const qData& x, qDims, double s) {
    re = qFloorStep(x.realValue(), s);
    im = qFloorStep(x.imagValue(), s);
}
void qComplex::ceilInPlace(qDims, double s) { re = qCeilStep(re, s); im = qCeilStep(im, s); }
void qComplex::ceil(const qData& x, qDims, double s) {
    re = qCeilStep(x.realValue(), s);
    im = qCeilStep(x.imagValue(), s);
}
void qComplex::truncInPlace(qDims, double s) { re = qTruncStep(re, s); im = qTruncStep(im, s); }
void qComplex::trunc(const qData& x, qDims, double s) {
    re = qTruncStep(x.realValue(), s);
    im = qTruncStep(x.imagValue(), s);
}

// The present value is y, the first argument of the arctangent, and x is the second. Swapping them
// would give a different angle. Only the real parts take part.
void qComplex::atan2InPlace(const qData& x, qDims) { re = qTrigAtan2(re, x.realValue()); }
void qComplex::atan2(const qData& y, const qData& x, qDims, qDims) {
    re = qTrigAtan2(y.realValue(), x.realValue());
    im = y.imagValue();  // as the in-place form, which keeps y's imaginary part
}

// Each part is scaled by its own random draw divided by 32767. Two draws are used up on each call,
// even for a zero part, and the real part gets the first. Changing that order would change the
// results for a given random sequence.
void qComplex::randInPlace(qDims) {
    re = re * (qRand() * (1.0 / 32767.0));
    im = im * (qRand() * (1.0 / 32767.0));
}
void qComplex::rand(const qData& s, qDims) {
    re = s.realValue() * (qRand() * (1.0 / 32767.0));
    im = s.imagValue() * (qRand() * (1.0 / 32767.0));
}

namespace {
// Evaluates c[0] + c[1]t + c[2]t^2 and so on by Horner's rule, from the highest coefficient down.
// For coefficients 1, 2, 3 and t = 2 the steps are 3, then 2*3+2 = 8, then 2*8+1 = 17.
cplx hornerC(const qData& c, qDims coefDims, cplx t) {
    const double* cr = c.realData();
    const double* ci = c.imagData();
    // Without dimensions, elements or a real array, c is taken as one constant. Its scalar value
    // is the result and t is not used. This also keeps n - 1 below from wrapping round for an
    // empty list.
    if (!coefDims || coefDims[0] == 0 || !cr) return cplx(c.realValue(), c.imagValue());
    uint32_t n = coefDims[0];
    cplx r(cr[n - 1], ci ? ci[n - 1] : 0.0);
    // k stays at 1 or above and the index is k - 1, because an unsigned counter tested against 0
    // would not end the loop. With one coefficient the body does not run.
    for (uint32_t k = n - 1; k >= 1; --k) {
        cplx ck(cr[k - 1], ci ? ci[k - 1] : 0.0);
        r = cplx(t.real() * r.real() - t.imag() * r.imag() + ck.real(),
                 t.real() * r.imag() + t.imag() * r.real() + ck.imag());
    }
    return r;
}
}  // namespace

// The present value is the argument t and is passed as a copy, so it is replaced only after the
// whole polynomial has been evaluated.
void qComplex::polyInPlace(const qData& c, qDims coefDims, qDims) {
    cplx r = hornerC(c, coefDims, cplx(re, im));
    re = r.real();
    im = r.imag();
}
void qComplex::poly(const qData& c, qDims coefDims, const qData& s, qDims) {
    cplx r = hornerC(c, coefDims, cplx(s.realValue(), s.imagValue()));
    re = r.real();
    im = r.imag();
}

// Adds element i of row i for dims[0] rows, so each of those rows must have at least dims[0]
// elements. Null dimensions or a missing row table give 0 + 0i. The rows 1 2 and 3 4 give 1 + 4 =
// 5.
void qComplex::trace(const qData& matrix, qDims dims) {
    double sr = 0.0, si = 0.0;
    qData** rows = matrix.rowTable();
    if (dims && rows) {
        for (uint32_t i = 0; i < dims[0]; ++i) {
            sr += rows[i]->realAt(i);
            si += rows[i]->imagAt(i);
        }
    }
    re = sr;
    im = si;
}

void qComplex::numToStr(qData& result, qDims) const {
    char buf[128];
    // The plus sign is part of the format, so a negative imaginary part follows it with its own
    // sign: 1.5-2i becomes "1.5 + -2i". Two %G numbers fit easily in the buffer, so n is also the
    // stored length. A negative n, which means failure, gives an empty string.
    int n = std::snprintf(buf, sizeof buf, "%G + %Gi", qUnsignedNan(re), qUnsignedNan(im));
    result.setString(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0));
}

void qComplex::parseFrom(qDims, int argc, const char* const* argv) {
    // Both parts are expected in argv[0], and further arguments are ignored. Without a first
    // argument the number keeps its value.
    if (argc < 1 || !argv || !argv[0]) return;
    std::istringstream in(argv[0]);
    if (qReadNumber(in, re)) qReadNumber(in, im);
}

// Builds the text in a separate stream so that its full length is known before padding. The width
// applies to the real part only, since a stream resets its width after one number. With width 8 in
// default format, 1.5-2i takes 8 + 3 = 11 characters and gets 5 blanks to fill 16.
std::ostream& qComplex::writeText(qDims, std::ostream& out, const int* width, const double* zero) const {
    std::ostringstream t;
    t.flags(out.flags());
    t.precision(out.precision());
    t.width(*width);
    t << qZeroRule(re, zero);
    // The sign is written by hand and the magnitude follows through fabs, so a negative part does
    // not show two signs.
    t.put(qIsNegHigh(im) ? '-' : '+');
    t << qZeroRule(std::fabs(im), zero);
    t.put('i');
    std::string s = t.str();
    out << s;
    if (*width == 0) {
        out.put(' ');
    } else {
        // Pads on the right up to twice the width. Text that is already longer gets no blanks and
        // is not cut. For width 0 the branch above adds one blank, which keeps neighbouring
        // numbers apart.
        for (std::size_t k = s.size(); k < 2 * static_cast<std::size_t>(*width); ++k) out.put(' ');
    }
    return out;
}

// The parts are stored one after the other: if no second number is found, re already has its new
// value and im keeps the old one.
void qComplex::readText(qDims, qTextSource& in) {
    if (!in.skipToNumber()) return;
    in.readNumber(&re);
    if (!in.skipToNumber()) return;
    in.readNumber(&im);
}

int qComplex::readDataFile(qDims, qDataFile& file) {
    std::fstream& s = file.stream();
    if (file.isBinary()) {
        // Both doubles are read into v first, so a short binary read returns 0 and leaves the
        // number unchanged. The text branch below stores re directly, and a failure at im can
        // leave re already replaced.
        double v[2];
        if (!s.read(reinterpret_cast<char*>(v), 16)) return 0;
        re = v[0];
        im = v[1];
        return 1;
    }
    if (!qReadNumber(s, re)) return 0;
    return qReadNumber(s, im) ? 1 : 0;
}

void qComplex::writeDataFile(qDims, qDataFile& file, int width, const double* zero) const {
    std::fstream& s = file.stream();
    if (file.isBinary()) {
        // Raw bytes in the order re, im, which is the order in which readDataFile takes them back.
        // No byte-order conversion takes place.
        s.write(reinterpret_cast<const char*>(&re), 8);
        s.write(reinterpret_cast<const char*>(&im), 8);
    } else {
        writeStreamAt(0, s, width, zero);
    }
}

void qComplex::readElementFrom(qDims, const qData& text, int* pos) {
    const std::string& t = text.stringValue();
    // A position outside the text leaves both the number and *pos as they are.
    if (*pos < 0 || static_cast<std::size_t>(*pos) >= t.size()) return;
    std::istringstream in(t.substr(static_cast<std::size_t>(*pos)));
    if (qReadNumber(in, re)) qReadNumber(in, im);
    // At the end of the text or after a failed read, tellg gives no usable offset, so the position
    // is set to the end. Otherwise the offset counts from the start of the substring and has to be
    // added to the old *pos.
    if (in.eof() || in.fail())
        *pos = static_cast<int>(t.size());
    else
        *pos += static_cast<int>(in.tellg());
}

void qComplex::formatToString(qDims, qData& text, int precision, int width, int flags,
                              const double* zero) const {
    qFormatStream out;
    // The settings must be applied before the first number is written, as they govern both parts.
    qApplyOutSettings(out, flags, precision);
    qWriteNumber(out, re, width, zero);
    qWriteNumber(out, im, width, zero);
    text.setString(out.text());
}

// The imaginary part is read only after the real part was read successfully. writeStreamAt puts
// the parts out in the same order.
void qComplex::readStreamAt(int, std::istream& in) {
    if (qReadNumber(in, re)) qReadNumber(in, im);
}

std::ostream& qComplex::writeStreamAt(int, std::ostream& out, int width, const double* zero) const {
    qWriteNumber(out, re, width, zero);
    return qWriteNumber(out, im, width, zero);
}

int qComplex::readTape(qDims, qTape& tape) {
    double v[2];
    // Reads into v and checks the tape before storing, so a failed read returns 0 with the old
    // number intact.
    tape.readBytes(v, 16);
    if (tape.failed()) return 0;
    re = v[0];
    im = v[1];
    return 1;
}

int qComplex::writeTape(qDims, qTape& tape) const {
    // Writes re before im, matching v[0] and v[1] in readTape.
    tape.writeBytes(&re, 8).writeBytes(&im, 8);
    return tape.good() ? 1 : 0;
}

int qComplex::readFile(qDims, qFileStream& file) {
    // Refuses a file that has already failed. The second check after reading is needed too,
    // because r and i hold nothing usable after a failed read, and it keeps the old number in that
    // case.
    if (file.failed()) return 0;
    double r, i;
    file.readRaw(&r, 8).readRaw(&i, 8);
    if (file.failed()) return 0;
    re = r;
    im = i;
    return 1;
}

int qComplex::writeFile(qDims, qFileStream& file) const {
    if (file.failed()) return 0;
    file.writeRaw(&re, 8).writeRaw(&im, 8);
    return file.good() ? 1 : 0;
}

// ------------------------------------------------ numerical library entries

void qComplex::gammaInPlace(qDims) { gammaComplexArray(this, &re, &im, &re, &im, 1); }
// Runs the array routine on a single element, which needs addresses, so the source parts are
// copied into locals. The in-place form passes the same addresses for input and output.
void qComplex::gamma(const qData& s, qDims) {
    double x = s.realValue(), y = s.imagValue();
    gammaComplexArray(this, &x, &y, &re, &im, 1);
}
void qComplex::gammaLnInPlace(qDims) { gammaLnComplexArray(this, &re, &im, &re, &im, 1); }
void qComplex::gammaLn(const qData& s, qDims) {
    double x = s.realValue(), y = s.imagValue();
    gammaLnComplexArray(this, &x, &y, &re, &im, 1);
}

// f(re) + i f(im) with the real table.
void qComplex::linInterpInPlace(const double* y, const double* x, uint32_t count, qDims d, int* err) {
    // Passing this object as its own source works because linInterp copies both parts into at
    // before it stores a result.
    linInterp(y, x, count, *this, d, err);
}
// Treats the two parts as two separate real arguments of one table. With the points (0, 0) and (1,
// 10), the value 0.2+0.5i gives 2+5i.
void qComplex::linInterp(const double* y, const double* x, uint32_t count, const qData& s, qDims, int* err) {
    double* slopes = nullptr;
    double at[2] = {s.realValue(), s.imagValue()}, r[2];
    linearSlopes(this, y, x, count, &slopes, err);
    // Codes up to RTE_LAST_WARNING still produce a result. Above that the slopes must not be used,
    // and the number keeps its old value.
    if (*err <= RTE_LAST_WARNING) {
        linearEvaluate(this, y, x, count, slopes, r, at, 2);
        re = r[0];
        im = r[1];
    }
    // Stands outside the condition so that the slopes are released after an error as well.
    qFree(slopes);
}
void qComplex::splineInterpInPlace(const double* y, const double* x, uint32_t count, qDims d, int* err) {
    splineInterp(y, x, count, *this, d, err);
}
// Same scheme as linInterp, with three coefficient arrays from naturalSpline. They are used only
// when err holds no more than a warning, and all three are released on either path.
void qComplex::splineInterp(const double* y, const double* x, uint32_t count, const qData& s, qDims, int* err) {
    double *b = nullptr, *c = nullptr, *dd = nullptr;
    double at[2] = {s.realValue(), s.imagValue()}, r[2];
    naturalSpline(this, y, x, count, &b, &c, &dd, err);
    if (*err <= RTE_LAST_WARNING) {
        splineEvaluate(this, y, x, count, b, c, dd, r, at, 2);
        re = r[0];
        im = r[1];
    }
    qFree(b);
    qFree(c);
    qFree(dd);
}

// The determinant of a square matrix, complex when its rows are.
void qComplex::det(const qData& matrix, qDims dims, int* err) {
    // Without dimensions the present value stays unchanged. Otherwise dims[0] serves as both the
    // row and the column count.
    if (!dims) return;
    qRowList rowsRe(matrix, dims[0]);
    if (!rowsRe.ok()) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    qData** t = matrix.rowTable();
    int n = static_cast<int>(dims[0]);
    // The first row alone decides between the real and the complex calculation, so all rows must
    // be of the same kind.
    if (t && t[0] && t[0]->imagData()) {
        // The third argument asks for the imaginary parts. This second list is built only for
        // complex rows and needs its own check before get is used.
        qRowList rowsIm(matrix, dims[0], true);
        if (!rowsIm.ok()) {
            *err = RTE_OUT_OF_MEMORY;
            return;
        }
        determinantComplex(this, rowsRe.get(), rowsIm.get(), &re, &im, n, err);
        return;
    }
    determinant(this, rowsRe.get(), &re, n, err);
    // The real routine fills re only. Without this line the imaginary part of an earlier value
    // would remain.
    im = 0.0;
}
