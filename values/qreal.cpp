#include "values/qreal.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "foundation/qstream.h"
#include "values/qddexplog.h"
#include "values/qextmath.h"
#include "values/qexttrig.h"
#include "values/qmatherror.h"
#include "values/numlib/qcalculus.h"
#include "values/numlib/qinterp.h"
#include "values/numlib/qlinalg.h"
#include "values/numlib/qtranscend.h"
#include "values/qfuncref.h"
#include "values/qrowlist.h"
#include "values/qstr.h"
#include "values/qdatafile.h"
#include "values/qrandom.h"
#include "values/qtextsource.h"
#include "values/qvalueio.h"

namespace {
constexpr double kPi = 3.141592653589793;

bool maskSelects(const qData* mask, int invert) {
    if (!mask) return true;
    return invert ? mask->boolValue() == 0 : mask->boolValue() != 0;
}
}  // namespace

// ------------------------------------------------------- shared functions

double qFactorial(double x, int* err) {
    if (qIsZeroHigh(x)) return 1.0;
    if (std::floor(x) != x) {
        // Non-integers (NaN included) take the gamma function.
        return gammaReal(x + 1.0);
    }
    if (x < 0.0) {
        *err = RTE_NUMERIC_ERROR;
        return 0.0;
    }
    if (x <= 12.0) {
        uint32_t n = static_cast<uint32_t>(x);
        uint32_t p = 1;
        for (uint32_t k = 2; k <= n; ++k) p *= k;
        return static_cast<double>(p);
    }
    if (x <= 170.0) {
        long double p = 1.0L;
        for (int k = static_cast<int>(x); k >= 2; --k) p *= k;
        return static_cast<double>(p);
    }
    *err = RTE_NUMERIC_OVERFLOW;
    return 0.0;
}

double qRealLn(double x) { return static_cast<double>(qExtLn(x)); }
double qRealLog10(double x) { return static_cast<double>(qExtLog10(x)); }
double qRealExp(double x) { return static_cast<double>(qExtExp(x)); }
// atan2(x, sqrt((1 + x)(1 - x))), atan2(sqrt((1 + x)(1 - x)), x),
// atan2(x, 1) and atan2(1 / x, 1), each computed as a whole beyond the
// double's precision, by the kernels of the real arrays' blocks (so that an
// element alone comes out as it does inside an array).
double qRealAsin(double x) { return qTrigAsin(x); }
double qRealAcos(double x) { return qTrigAcos(x); }
double qRealAtan(double x) { return qTrigAtan(x); }
double qRealAcot(double x) { return qTrigAcot(x); }
// The inverse hyperbolic functions are computed in forms that do not cancel
// for large arguments (the textbook -ln(sqrt(x*x + 1) - x) gives infinity
// for asinh(1e10)); domains and poles behave as the logarithm forms do.
double qRealAsinh(double x) { return qExtAsinh(x); }
double qRealAcosh(double x) { return qExtAcosh(x); }
double qRealAtanh(double x) { return qExtAtanh(x); }
// ACOTH of |x| > 1 as 0.5 ln(1 + 2/(|x| - 1)) in double-double arithmetic:
// the quotient (x + 1)/(x - 1) rounded to extended precision loses most
// digits of acoth 1e10 = 1e-10. The logarithm form's specials stay.
double qRealAcoth(double x) { return qDdOne(qDdFn::Acoth, x); }
// The hyperbolic functions from double-double pairs, rounded once.
double qRealSinh(double x) { return qDdOne(qDdFn::Sinh, x); }
double qRealCosh(double x) { return qDdOne(qDdFn::Cosh, x); }
double qRealTanh(double x) { return qDdOne(qDdFn::Tanh, x); }
// The blocks through the vector kernels, which keep the results above.
void qRealAsinhBlock(const double* in, double* out, uint32_t n) { qDdBlock(qDdFn::Asinh, in, out, n); }
void qRealAcoshBlock(const double* in, double* out, uint32_t n) { qDdBlock(qDdFn::Acosh, in, out, n); }
void qRealAtanhBlock(const double* in, double* out, uint32_t n) { qDdBlock(qDdFn::Atanh, in, out, n); }
void qRealAcothBlock(const double* in, double* out, uint32_t n) { qDdBlock(qDdFn::Acoth, in, out, n); }
void qRealSinhBlock(const double* in, double* out, uint32_t n) { qDdBlock(qDdFn::Sinh, in, out, n); }
void qRealCoshBlock(const double* in, double* out, uint32_t n) { qDdBlock(qDdFn::Cosh, in, out, n); }
void qRealTanhBlock(const double* in, double* out, uint32_t n) { qDdBlock(qDdFn::Tanh, in, out, n); }
namespace {
void reciprocals(double* out, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) out[i] = 1.0 / out[i];
}
}  // namespace
void qRealCothBlock(const double* in, double* out, uint32_t n) {
    qDdBlock(qDdFn::Tanh, in, out, n);
    reciprocals(out, n);
}
void qRealSechBlock(const double* in, double* out, uint32_t n) {
    qDdBlock(qDdFn::Cosh, in, out, n);
    reciprocals(out, n);
}
void qRealCschBlock(const double* in, double* out, uint32_t n) {
    qDdBlock(qDdFn::Sinh, in, out, n);
    reciprocals(out, n);
}
// Rounding to a whole number takes x + 0.5 in 80-bit extended precision,
// where the sum is exact or rounds nowhere near a whole number, so that the
// result is floor of the exact x + 0.5: the double just below one half
// rounds to 0 (in doubles, x + 0.5 would round up to 1 first, and 2^52 + 1
// would round to 2^52 + 2). A step of a power of ten is
// applied in doubles, where x / 0.01 of a number of hundredths comes out
// whole (in extended precision 2.5 / 0.01 lies just below 250, as 0.01 is
// not exact). The real scalar, the real array and the complex kinds' parts
// all round here, so that each form gives the same result on every input.
double qRoundStep(double x, double step) {
    if (step == 1.0) return static_cast<double>(std::floor(static_cast<long double>(x) + 0.5L));
    return step * std::floor(x / step + 0.5);
}
double qFloorStep(double x, double step) {
    if (step == 1.0) return std::floor(x);
    return step * std::floor(x / step);
}
double qCeilStep(double x, double step) {
    if (step == 1.0) return std::ceil(x);
    return step * std::ceil(x / step);
}
double qTruncStep(double x, double step) {
    double ip;
    if (step == 1.0) {
        std::modf(x, &ip);
        return ip;
    }
    std::modf(x / step, &ip);
    return step * ip;
}

// ---------------------------------------------------------------- qReal

void qReal::maskedAssign(const qData& source, qDims, const qData* mask, int invert) {
    if (maskSelects(mask, invert)) value = source.realValue();
}

void qReal::zeroWhereMask(qDims, const qData* mask, int sense) {
    if (!mask) return;
    bool m = mask->boolValue() != 0;
    if (sense ? !m : m) value = 0.0;
}

int qReal::anyNegative(qDims) const { return qHighWord(value) < 0; }
int qReal::anyNonPositive(qDims) const { return qHighWord(value) <= 0; }
int qReal::anyOutsideClosedUnit(qDims) const { return value > 1.0 || value < -1.0; }
int qReal::anyOutsideOpenUnit(qDims) const { return value >= 1.0 || value <= -1.0; }
int qReal::anyInsideOpenUnit(qDims) const { return -1.0 < value && value < 1.0; }
int qReal::anyInsideClosedUnit(qDims) const { return -1.0 <= value && value <= 1.0; }

qData* qReal::newEmpty(qDims, int* err) const {
    qData* r = new qReal(0.0);
    if (!r) *err = RTE_OUT_OF_MEMORY;
    return r;
}

qData* qReal::clone(qDims, int* err) const {
    qData* r = new qReal(value);
    if (!r) *err = RTE_OUT_OF_MEMORY;
    return r;
}

void qReal::addInPlace(const qData& b, qDims) { value += b.realValue(); }
void qReal::add(const qData& a, const qData& b, qDims, qDims) { value = a.realValue() + b.realValue(); }
void qReal::subtractInPlace(const qData& b, qDims) { value -= b.realValue(); }
void qReal::subtract(const qData& a, const qData& b, qDims, qDims) {
    value = a.realValue() - b.realValue();
}
void qReal::multiplyInPlace(const qData& b, qDims) { value *= b.realValue(); }
void qReal::multiply(const qData& a, const qData& b, qDims, qDims) {
    value = a.realValue() * b.realValue();
}
void qReal::divideInPlace(const qData& b, qDims) { value /= b.realValue(); }
void qReal::divide(const qData& a, const qData& b, qDims, qDims) { value = a.realValue() / b.realValue(); }
void qReal::moduloInPlace(const qData& b, qDims) { value = std::fmod(value, b.realValue()); }
void qReal::modulo(const qData& a, const qData& b, qDims, qDims) {
    value = std::fmod(a.realValue(), b.realValue());
}
void qReal::powerInPlace(const qData& b, qDims) { value = qMathPow(value, b.realValue()); }
void qReal::power(const qData& a, const qData& b, qDims, qDims) {
    value = qMathPow(a.realValue(), b.realValue());
}

void qReal::linearProduct(const qData& a, const qData& b, qDims dimsA, qDims, int) {
    const double* pa = a.realData();
    const double* pb = b.realData();
    double s = 0.0;
    if (dimsA && pa && pb) {
        for (uint32_t i = 0; i < dimsA[0]; ++i) s += pa[i] * pb[i];
    }
    value = s;
}

void qReal::factorialInPlace(qDims, int* err) { value = qFactorial(value, err); }
// The copying form writes 0 on errors too, so a pooled temporary never hands
// back a stale value.
void qReal::factorial(const qData& source, qDims, int* err) { value = qFactorial(source.realValue(), err); }

int qReal::isPositiveAt(uint32_t) const { return qHighWord(value) > 0; }
int qReal::isNonNegativeAt(uint32_t) const { return qHighWord(value) >= 0; }
int qReal::isNegativeAt(uint32_t) const { return qHighWord(value) < 0; }
int qReal::isNonPositiveAt(uint32_t) const { return qHighWord(value) <= 0; }
int qReal::isZeroAt(uint32_t) const { return qHighWord(value) == 0; }
int qReal::isNonZeroAt(uint32_t) const { return qHighWord(value) != 0; }

void qReal::extentWithWidth(qDims, const qData& width, qDims, double* lo, double* hi) const {
    double w = width.realValue();
    *lo = value - 0.5 * w;
    *hi = *lo + w;
}

void qReal::absInPlace(qDims) {
    if (qIsNegHigh(value)) value = -value;
}

void qReal::abs(const qData& s, qDims) {
    double re = s.realValue(), im = s.imagValue();
    if (im == 0.0) {
        value = std::fabs(re);
    } else {
        long double r = re, i = im;
        value = static_cast<double>(std::sqrt(r * r + i * i));
    }
}

void qReal::abs2(const qData& s, qDims) {
    double re = s.realValue(), im = s.imagValue();
    value = re * re + im * im;
}

void qReal::argInPlace(qDims) { value = qIsNegHigh(value) ? kPi : 0.0; }

// The argument of 0 + 0i is written as 0 (not skipped), so a pooled
// temporary never keeps an earlier value.
void qReal::arg(const qData& s, qDims) {
    double re = s.realValue(), im = s.imagValue();
    value = (re == 0.0 && im == 0.0) ? 0.0 : qTrigAtan2(im, re);
}

void qReal::signInPlace(qDims) {
    if (qIsNegHigh(value))
        value = -1.0;
    else if (qHighWord(value) > 0)
        value = 1.0;
}

void qReal::sign(const qData& s, qDims) {
    double x = s.realValue();
    value = x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0);
}

void qReal::sqrtInPlace(qDims) { value = std::sqrt(value); }
void qReal::sqrt(const qData& s, qDims) { value = std::sqrt(s.realValue()); }
// The kernels of the real arrays' blocks, so that an element alone comes
// out as it does inside an array.
void qReal::sinInPlace(qDims) { value = qTrigSin(value); }
void qReal::sin(const qData& s, qDims) { value = qTrigSin(s.realValue()); }
void qReal::cosInPlace(qDims) { value = qTrigCos(value); }
void qReal::cos(const qData& s, qDims) { value = qTrigCos(s.realValue()); }
void qReal::tanInPlace(qDims) { value = qTrigTan(value); }
void qReal::tan(const qData& s, qDims) { value = qTrigTan(s.realValue()); }
void qReal::cotInPlace(qDims) { value = qTrigCot(value); }
void qReal::cot(const qData& s, qDims) { value = qTrigCot(s.realValue()); }
void qReal::secInPlace(qDims) { value = qTrigSec(value); }
void qReal::sec(const qData& s, qDims) { value = qTrigSec(s.realValue()); }
void qReal::cscInPlace(qDims) { value = qTrigCsc(value); }
void qReal::csc(const qData& s, qDims) { value = qTrigCsc(s.realValue()); }
void qReal::atanInPlace(qDims) { value = qRealAtan(value); }
void qReal::atan(const qData& s, qDims) { value = qRealAtan(s.realValue()); }
void qReal::atan2InPlace(const qData& x, qDims) { value = qTrigAtan2(value, x.realValue()); }
void qReal::atan2(const qData& y, const qData& x, qDims, qDims) {
    value = qTrigAtan2(y.realValue(), x.realValue());
}
void qReal::sinhInPlace(qDims) { value = qRealSinh(value); }
void qReal::sinh(const qData& s, qDims) { value = qRealSinh(s.realValue()); }
void qReal::coshInPlace(qDims) { value = qRealCosh(value); }
void qReal::cosh(const qData& s, qDims) { value = qRealCosh(s.realValue()); }
void qReal::tanhInPlace(qDims) { value = qRealTanh(value); }
void qReal::tanh(const qData& s, qDims) { value = qRealTanh(s.realValue()); }
void qReal::cothInPlace(qDims) { value = 1.0 / qRealTanh(value); }
void qReal::coth(const qData& s, qDims) { value = 1.0 / qRealTanh(s.realValue()); }
void qReal::sechInPlace(qDims) { value = 1.0 / qRealCosh(value); }
void qReal::sech(const qData& s, qDims) { value = 1.0 / qRealCosh(s.realValue()); }
void qReal::cschInPlace(qDims) { value = 1.0 / qRealSinh(value); }
void qReal::csch(const qData& s, qDims) { value = 1.0 / qRealSinh(s.realValue()); }
void qReal::randInPlace(qDims) { value = value * (qRand() * (1.0 / 32767.0)); }
void qReal::rand(const qData& s, qDims) { value = s.realValue() * (1.0 / 32767.0) * qRand(); }

namespace {
double horner(const qData& c, qDims coefDims, double t) {
    const double* cf = c.realData();
    if (!coefDims || coefDims[0] == 0 || !cf) return c.realValue();
    uint32_t n = coefDims[0];
    double r = cf[n - 1];
    for (uint32_t k = n - 1; k >= 1; --k) r = t * r + cf[k - 1];
    return r;
}
}  // namespace

void qReal::polyInPlace(const qData& c, qDims coefDims, qDims) { value = horner(c, coefDims, value); }
void qReal::poly(const qData& c, qDims coefDims, const qData& s, qDims) {
    value = horner(c, coefDims, s.realValue());
}

void qReal::trace(const qData& matrix, qDims dims) {
    double s = 0.0;
    qData** rows = matrix.rowTable();
    if (dims && rows) {
        for (uint32_t i = 0; i < dims[0]; ++i) s += rows[i]->realAt(i);
    }
    value = s;
}

void qReal::strLen(const qData& source, qDims) { value = static_cast<double>(source.stringValue().size()); }

void qReal::strPos(const qData& text, const qData& sub, qDims, qDims) {
    std::size_t p = text.stringValue().find(sub.stringValue());
    value = p == std::string::npos ? -1.0 : static_cast<double>(p);
}

void qReal::strToNum(const qData& source, qDims) { qStrToNumber(source.stringValue(), value); }

void qReal::numToStr(qData& result, qDims) const { result.setString(qFormatG(value)); }

void qReal::parseFrom(qDims, int argc, const char* const* argv) {
    if (argc < 1 || !argv || !argv[0]) return;
    std::istringstream in(argv[0]);
    qReadNumber(in, value);
}

std::ostream& qReal::writeText(qDims, std::ostream& out, const int* width, const double* zero) const {
    return qWriteNumber(out, value, *width, zero);
}

void qReal::readText(qDims, qTextSource& in) {
    if (in.skipToNumber()) in.readNumber(&value);
}

int qReal::readDataFile(qDims, qDataFile& file) {
    std::fstream& s = file.stream();
    if (file.isBinary()) {
        double v;
        if (!s.read(reinterpret_cast<char*>(&v), 8)) return 0;
        value = v;
        return 1;
    }
    return qReadNumber(s, value) ? 1 : 0;
}

void qReal::writeDataFile(qDims, qDataFile& file, int width, const double* zero) const {
    std::fstream& s = file.stream();
    if (file.isBinary())
        s.write(reinterpret_cast<const char*>(&value), 8);
    else
        writeStreamAt(0, s, width, zero);
}

namespace {
// Reads with `read` from the rest of the string from *pos on and advances
// *pos by what the stream consumed (to the end when it ran out).
template <class F>
void readFromStringAt(const std::string& text, int* pos, F read) {
    if (*pos < 0 || static_cast<std::size_t>(*pos) >= text.size()) return;
    std::istringstream in(text.substr(static_cast<std::size_t>(*pos)));
    read(in);
    if (in.eof() || in.fail()) {
        *pos = static_cast<int>(text.size());
    } else {
        std::streamoff used = in.tellg();
        *pos += static_cast<int>(used);
    }
}
}  // namespace

void qReal::readElementFrom(qDims, const qData& text, int* pos) {
    readFromStringAt(text.stringValue(), pos, [this](std::istream& in) { qReadNumber(in, value); });
}

void qReal::formatToString(qDims, qData& text, int precision, int width, int flags,
                           const double* zero) const {
    qFormatStream out;
    qApplyOutSettings(out, flags, precision);
    qWriteNumber(out, value, width, zero);
    text.setString(out.text());
}

void qReal::readStreamAt(int, std::istream& in) { qReadNumber(in, value); }

std::ostream& qReal::writeStreamAt(int, std::ostream& out, int width, const double* zero) const {
    return qWriteNumber(out, value, width, zero);
}

int qReal::readTape(qDims, qTape& tape) {
    double v;
    tape.readBytes(&v, 8);
    if (tape.failed()) return 0;
    value = v;
    return 1;
}

int qReal::writeTape(qDims, qTape& tape) const {
    tape.writeBytes(&value, 8);
    return tape.good() ? 1 : 0;
}

int qReal::readFile(qDims, qFileStream& file) {
    if (file.failed()) return 0;
    double v;
    file.readRaw(&v, 8);
    if (file.failed()) return 0;
    value = v;
    return 1;
}

int qReal::writeFile(qDims, qFileStream& file) const {
    if (file.failed()) return 0;
    file.writeRaw(&value, 8);
    return file.good() ? 1 : 0;
}

// ------------------------------------------------ numerical library entries

void qReal::erfInPlace(qDims) { value = erfReal(value); }
void qReal::erf(const qData& s, qDims) { value = erfReal(s.realValue()); }
void qReal::gammaInPlace(qDims) { value = gammaReal(value); }
void qReal::gamma(const qData& s, qDims) { value = gammaReal(s.realValue()); }
void qReal::gammaLnInPlace(qDims) { value = gammaLnReal(value); }
void qReal::gammaLn(const qData& s, qDims) { value = gammaLnReal(s.realValue()); }
void qReal::besselJInPlace(int order, qDims) { besselJArray(this, static_cast<unsigned>(order), &value, &value, 1); }
void qReal::besselJ(int order, const qData& s, qDims) {
    double x = s.realValue();
    besselJArray(this, static_cast<unsigned>(order), &x, &value, 1);
}
void qReal::besselYInPlace(int order, qDims) { besselYArray(this, static_cast<unsigned>(order), &value, &value, 1); }
void qReal::besselY(int order, const qData& s, qDims) {
    double x = s.realValue();
    besselYArray(this, static_cast<unsigned>(order), &x, &value, 1);
}

// One abscissa: the table's slopes (or spline), then the evaluation when
// they could be made.
void qReal::linInterpInPlace(const double* y, const double* x, uint32_t count, qDims d, int* err) {
    linInterp(y, x, count, *this, d, err);
}
void qReal::linInterp(const double* y, const double* x, uint32_t count, const qData& s, qDims, int* err) {
    double* slopes = nullptr;
    double at = s.realValue();
    linearSlopes(this, y, x, count, &slopes, err);
    if (*err <= RTE_LAST_WARNING) linearEvaluate(this, y, x, count, slopes, &value, &at, 1);
    qFree(slopes);
}
void qReal::splineInterpInPlace(const double* y, const double* x, uint32_t count, qDims d, int* err) {
    splineInterp(y, x, count, *this, d, err);
}
void qReal::splineInterp(const double* y, const double* x, uint32_t count, const qData& s, qDims, int* err) {
    double *b = nullptr, *c = nullptr, *dd = nullptr;
    double at = s.realValue();
    naturalSpline(this, y, x, count, &b, &c, &dd, err);
    if (*err <= RTE_LAST_WARNING) splineEvaluate(this, y, x, count, b, c, dd, &value, &at, 1);
    qFree(b);
    qFree(c);
    qFree(dd);
}

void qReal::rootOfFunction(const qFuncRef& f, const qData& s, qDims, double tol, int* err) {
    if (!f.evaluator) return;
    double x0 = s.realValue();
    findFunctionRoots(this, *f.evaluator, &x0, &value, 1, tol, err);
}
void qReal::rootOfFunctionInPlace(const qFuncRef& f, qDims d, double tol, int* err) {
    rootOfFunction(f, *this, d, tol, err);
}
void qReal::defIntFunction(const qFuncRef& f, const qData& low, const qData& high, qDims, double eps,
                           qFuncContext* ctx) {
    if (!f.evaluator || !ctx || !ctx->err || *ctx->err > RTE_LAST_WARNING) return;
    const int entry = *ctx->err;
    double a = low.realValue(), b = high.realValue(), fa = a;
    f.evaluator->evaluate(&fa, 1, ctx->err);
    if (*ctx->err != entry) return;
    double v = integrateFunction(this, *f.evaluator, a, b, &fa, eps, ctx->err);
    // Short of its accuracy the integrator still answers its last estimate,
    // with the warning "Not converging": only an error stores nothing.
    if (*ctx->err <= RTE_LAST_WARNING) value = v;
}
// The function is evaluated first at the lower limit, whose value the
// integration takes as f(a).
void qReal::defIntFunctionInPlace(const qFuncRef& f, const qData& low, qDims d, double eps, qFuncContext* ctx) {
    qReal upper(value);
    defIntFunction(f, low, upper, d, eps, ctx);
}

void qReal::rootOfSamples(const double* y, const double* x, qDims d, int* err) {
    if (!d) return;
    value = sampledRoot(this, y, x, static_cast<long>(d[0]), err);
}

// Over the whole table, or between the two limits when they are given.
void qReal::defIntSamples(const double* y, const double* x, qDims d, const qData* low, const qData* high,
                          int* err) {
    if (!d) return;
    long n = static_cast<long>(d[0]);
    if (low && high)
        value = splineIntegralBetween(this, y, x, n, low->realValue(), high->realValue(), err);
    else
        value = splineIntegral(this, y, x, n, err);
}
void qReal::derivFunction(const qFuncRef& f, const qData& s, qDims, int* err) {
    if (!f.evaluator) return;
    value = differentiateFunction(this, *f.evaluator, s.realValue(), err);
}
void qReal::derivFunctionInPlace(const qFuncRef& f, qDims d, int* err) { derivFunction(f, *this, d, err); }

// The determinant of a square real matrix of dims[0] rows.
void qReal::det(const qData& matrix, qDims dims, int* err) {
    if (!dims) return;
    qRowList rows(matrix, dims[0]);
    if (!rows.ok()) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    determinant(this, rows.get(), &value, static_cast<int>(dims[0]), err);
}
