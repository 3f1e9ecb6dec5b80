// qReal: a real number (Real and Integer variables of rank 0, the real
// temporaries of expressions, the constants PI, E and MAXNUM).
#pragma once

#include "values/qdata.h"

// Factorial of one real number: 1 for zero, gamma(x + 1) for a non-integer,
// the exact product for integers up to 170 (32-bit integer arithmetic up to
// 12, extended precision above). A negative integer stores RTE_NUMERIC_ERROR
// and an integer above 170 RTE_NUMERIC_OVERFLOW; both give 0.0.
double qFactorial(double x, int* err);

// The real functions shared by the real scalar and the real arrays.
double qRealLn(double x);
// qRealArray does not come here for LN, LOG10, EXP, ASIN, ACOS, ATAN and ACOT: it runs the qExt
// and qTrig block routines over its elements. A change to one of these seven functions alone can
// therefore make a scalar and an array element of equal value give different results.
double qRealLog10(double x);
double qRealExp(double x);
double qRealAsin(double x);
double qRealAcos(double x);
double qRealAtan(double x);
double qRealAcot(double x);
// From here to qRealTanh each function has a block twin below that must give the same bits, so the
// two have to be changed together.
double qRealAsinh(double x);
double qRealAcosh(double x);
double qRealAtanh(double x);
double qRealAcoth(double x);
double qRealSinh(double x);
double qRealCosh(double x);
double qRealTanh(double x);
// These over blocks: out[i] = f(in[i]) for i < n (in and out the same
// block or apart), bit for bit the single-value results; COTH, SECH and
// CSCH as 1.0 over TANH, COSH and SINH.
void qRealAsinhBlock(const double* in, double* out, uint32_t n);
// The array forms hand these routines one piece of an array at a time, and from 1,000,000 elements
// on several threads may be inside the same routine at once. A routine must therefore keep no
// state between calls and touch nothing outside its own n elements. A scalar source arrives as a
// block of n = 1.
void qRealAcoshBlock(const double* in, double* out, uint32_t n);
void qRealAtanhBlock(const double* in, double* out, uint32_t n);
void qRealAcothBlock(const double* in, double* out, uint32_t n);
void qRealSinhBlock(const double* in, double* out, uint32_t n);
void qRealCoshBlock(const double* in, double* out, uint32_t n);
void qRealTanhBlock(const double* in, double* out, uint32_t n);
// These three have no single-value function declared above. As quotients they follow IEEE division
// at the ends: COTH and CSCH of 0.0 are 1.0 / 0.0, an infinity with the zero-divide status, and
// SECH of 1000 comes out as 0.0 because COSH is beyond the range of a double.
void qRealCothBlock(const double* in, double* out, uint32_t n);
void qRealSechBlock(const double* in, double* out, uint32_t n);
void qRealCschBlock(const double* in, double* out, uint32_t n);
// The four step functions serve both qReal and qRealArray, so a change reaches scalars and arrays
// alike. The array maps them over its elements on worker threads when it is large, which means
// they must depend on their two arguments only.
double qRoundStep(double x, double step);
double qFloorStep(double x, double step);
double qCeilStep(double x, double step);
double qTruncStep(double x, double step);

// The number lives in the object itself, with no block to allocate or release. The interface is
// the one arrays use, so dims and indexes are still passed; where the body stands here and the
// parameter has no name, it cannot be read, and a null dims or an arbitrary index makes no
// difference. The class overrides no realData(); the array code takes a null from that call as the
// mark of a scalar and then asks for realValue().
class qReal : public qData {
public:
    // Being explicit, it keeps a plain double from turning into a qReal unnoticed; qReal() without
    // an argument holds 0.0.
    explicit qReal(double v = 0.0) : value(v) {}
    double value;

    qDataKind kind() const override { return qDataKind::Real; }

    double realValue() const override { return value; }
    // Every index gives the same number, which lets a scalar stand in for an array of equal
    // elements: the broadcast operations of qRealArray call realAt(k) for k = 0, 1, 2, ... on an
    // operand without a block.
    double realAt(uint32_t) const override { return value; }
    // The address is that of the member, so it is valid only while this object lives, and a write
    // through it changes the value directly. It must not be freed.
    void* dataPointer() override { return &value; }
    // The object is its own element at every index; the caller gets no new object and nothing to
    // release.
    qData* elementAt(uint32_t) override { return this; }
    void setReal(double x) override { value = x; }
    // Exactly one double is read through x whatever the dims say, so x must point to a number.
    void fillReal(qDims, const double* x) override { value = *x; }
    // The index is dropped, so a later write replaces an earlier one: storing 1, 2 and 3 at the
    // indexes 0, 1 and 2 leaves 3.
    void setRealAt(uint32_t, const double* x) override { value = *x; }
    void fillFrom(qDims, const qData& v) override { value = v.realValue(); }
    void zeroElements(qDims) override { value = 0.0; }
    void maskedAssign(const qData& source, qDims, const qData* mask, int invert) override;
    void zeroWhereMask(qDims, const qData* mask, int sense) override;
    void assignImagPart(const qData& source, qDims) override { value = source.imagValue(); }
    void assignElementOf(const qData& source, uint32_t i) override { value = source.realAt(i); }
    // Only the source index counts: copyElement(4, source, 2) stores element 2 of the source in
    // the one value.
    void copyElement(uint32_t, const qData& source, uint32_t j) override { value = source.realAt(j); }

    int allImagZero(qDims) const override { return 1; }
    int allRealZero(qDims) const override { return 0; }
    int anyNegative(qDims) const override;
    int anyNonPositive(qDims) const override;
    int anyOutsideClosedUnit(qDims) const override;
    int anyOutsideOpenUnit(qDims) const override;
    int anyInsideOpenUnit(qDims) const override;
    int anyInsideClosedUnit(qDims) const override;

    qData* newEmpty(qDims, int* err) const override;
    qData* clone(qDims, int* err) const override;

    void addInPlace(const qData& b, qDims) override;
    void add(const qData& a, const qData& b, qDims, qDims) override;
    void subtractInPlace(const qData& b, qDims) override;
    void subtract(const qData& a, const qData& b, qDims, qDims) override;
    void multiplyInPlace(const qData& b, qDims) override;
    void multiply(const qData& a, const qData& b, qDims, qDims) override;
    void divideInPlace(const qData& b, qDims) override;
    void divide(const qData& a, const qData& b, qDims, qDims) override;
    void moduloInPlace(const qData& b, qDims) override;
    void modulo(const qData& a, const qData& b, qDims, qDims) override;
    void powerInPlace(const qData& b, qDims) override;
    void power(const qData& a, const qData& b, qDims, qDims) override;
    void linearProduct(const qData& a, const qData& b, qDims dimsA, qDims dimsB, int mode) override;
    void factorialInPlace(qDims, int* err) override;
    void factorial(const qData& source, qDims, int* err) override;
    // The sign bit is flipped, so 0.0 becomes -0.0, which still compares equal to zero; a NaN
    // stays a NaN.
    void negateInPlace(qDims) override { value = -value; }
    // As in the other copying forms written out here, the source is read before value is stored,
    // so the source may be this very object.
    void negate(const qData& source, qDims) override { value = -source.realValue(); }

    int isPositiveAt(uint32_t) const override;
    int isNonNegativeAt(uint32_t) const override;
    int isNegativeAt(uint32_t) const override;
    int isNonPositiveAt(uint32_t) const override;
    int isZeroAt(uint32_t) const override;
    int isNonZeroAt(uint32_t) const override;

    // The stored value is the left operand in all of these comparisons, and the At forms set it
    // against element i of the other side. With a NaN on either side every one answers 0 except
    // isNotEqual and isNotEqualAt, so isLess is not the negation of isGreaterEqual.
    int isGreater(const qData& o) const override { return value > o.realValue(); }
    int isGreaterAt(const qData& o, uint32_t i) const override { return value > o.realAt(i); }
    int isGreaterEqual(const qData& o) const override { return value >= o.realValue(); }
    int isGreaterEqualAt(const qData& o, uint32_t i) const override { return value >= o.realAt(i); }
    int isLess(const qData& o) const override { return value < o.realValue(); }
    int isLessAt(const qData& o, uint32_t i) const override { return value < o.realAt(i); }
    int isLessEqual(const qData& o) const override { return value <= o.realValue(); }
    int isLessEqualAt(const qData& o, uint32_t i) const override { return value <= o.realAt(i); }
    // Equality is exact, with no tolerance: a value computed as 0.1 + 0.2 is not equal to 0.3.
    // Note that qRealArray::locate does allow a small relative difference for a nonzero value.
    int isEqual(const qData& o) const override { return value == o.realValue(); }
    int isEqualAt(const qData& o, uint32_t i) const override { return value == o.realAt(i); }
    int isNotEqual(const qData& o) const override { return value != o.realValue(); }
    int isNotEqualAt(const qData& o, uint32_t i) const override { return value != o.realAt(i); }
    int contains(const qData& o, qDims) const override { return value == o.realValue(); }

    // The four reductions overwrite r, whereas the array forms start from the number r already
    // holds. With r at 10 and a value of 3, max leaves 3 here but 10 for an array holding just 3,
    // and sum leaves 3 here but 13 there. Seeds of 0 for sum and 1 for product make both kinds
    // agree.
    void max(qDims, qData& r) const override { r.setReal(value); }
    void min(qDims, qData& r) const override { r.setReal(value); }
    void sum(qDims, qData& r) const override { r.setReal(value); }
    void product(qDims, qData& r) const override { r.setReal(value); }
    // The extent is a single point, and a NaN value lands in both bounds.
    void minMax(qDims, double* lo, double* hi) const override { *lo = *hi = value; }
    void extentWithWidth(qDims, const qData& width, qDims, double* lo, double* hi) const override;

    void absInPlace(qDims) override;
    void abs(const qData& s, qDims) override;
    // The square is rounded and limited as a double: 1e200 gives infinity.
    void abs2InPlace(qDims) override { value = value * value; }
    void abs2(const qData& s, qDims) override;
    void argInPlace(qDims) override;
    void arg(const qData& s, qDims) override;
    // A real target has no place for an imaginary part, so only the real part is kept and no sign
    // changes.
    void conjugate(const qData& s, qDims) override { value = s.realValue(); }
    void signInPlace(qDims) override;
    void sign(const qData& s, qDims) override;
    void roundInPlace(qDims, double step) override { value = qRoundStep(value, step); }
    void round(const qData& s, qDims, double step) override { value = qRoundStep(s.realValue(), step); }
    void floorInPlace(qDims, double step) override { value = qFloorStep(value, step); }
    void floor(const qData& s, qDims, double step) override { value = qFloorStep(s.realValue(), step); }
    void ceilInPlace(qDims, double step) override { value = qCeilStep(value, step); }
    void ceil(const qData& s, qDims, double step) override { value = qCeilStep(s.realValue(), step); }
    void truncInPlace(qDims, double step) override { value = qTruncStep(value, step); }
    void trunc(const qData& s, qDims, double step) override { value = qTruncStep(s.realValue(), step); }
    void sqrtInPlace(qDims) override;
    void sqrt(const qData& s, qDims) override;
    void lnInPlace(qDims) override { value = qRealLn(value); }
    void ln(const qData& s, qDims) override { value = qRealLn(s.realValue()); }
    void log10InPlace(qDims) override { value = qRealLog10(value); }
    void log10(const qData& s, qDims) override { value = qRealLog10(s.realValue()); }
    void sinInPlace(qDims) override;
    void sin(const qData& s, qDims) override;
    void cosInPlace(qDims) override;
    void cos(const qData& s, qDims) override;
    void tanInPlace(qDims) override;
    void tan(const qData& s, qDims) override;
    void cotInPlace(qDims) override;
    void cot(const qData& s, qDims) override;
    void secInPlace(qDims) override;
    void sec(const qData& s, qDims) override;
    void cscInPlace(qDims) override;
    void csc(const qData& s, qDims) override;
    void asinInPlace(qDims) override { value = qRealAsin(value); }
    void asin(const qData& s, qDims) override { value = qRealAsin(s.realValue()); }
    void acosInPlace(qDims) override { value = qRealAcos(value); }
    void acos(const qData& s, qDims) override { value = qRealAcos(s.realValue()); }
    void atanInPlace(qDims) override;
    void atan(const qData& s, qDims) override;
    // The operands are not interchangeable: atan2(1, 0) is pi/2 and atan2(0, 1) is 0. The array
    // form takes its own elements as y and the argument as x.
    void atan2InPlace(const qData& x, qDims) override;
    void atan2(const qData& y, const qData& x, qDims, qDims) override;
    void acotInPlace(qDims) override { value = qRealAcot(value); }
    void acot(const qData& s, qDims) override { value = qRealAcot(s.realValue()); }
    void sinhInPlace(qDims) override;
    void sinh(const qData& s, qDims) override;
    void coshInPlace(qDims) override;
    void cosh(const qData& s, qDims) override;
    void tanhInPlace(qDims) override;
    void tanh(const qData& s, qDims) override;
    void cothInPlace(qDims) override;
    void coth(const qData& s, qDims) override;
    void sechInPlace(qDims) override;
    void sech(const qData& s, qDims) override;
    void cschInPlace(qDims) override;
    void csch(const qData& s, qDims) override;
    void asinhInPlace(qDims) override { value = qRealAsinh(value); }
    void asinh(const qData& s, qDims) override { value = qRealAsinh(s.realValue()); }
    void acoshInPlace(qDims) override { value = qRealAcosh(value); }
    void acosh(const qData& s, qDims) override { value = qRealAcosh(s.realValue()); }
    void atanhInPlace(qDims) override { value = qRealAtanh(value); }
    void atanh(const qData& s, qDims) override { value = qRealAtanh(s.realValue()); }
    void acothInPlace(qDims) override { value = qRealAcoth(value); }
    void acoth(const qData& s, qDims) override { value = qRealAcoth(s.realValue()); }
    void expInPlace(qDims) override { value = qRealExp(value); }
    void exp(const qData& s, qDims) override { value = qRealExp(s.realValue()); }
    void randInPlace(qDims) override;
    void rand(const qData& s, qDims) override;

    void erfInPlace(qDims) override;
    void erf(const qData& s, qDims) override;
    void gammaInPlace(qDims) override;
    void gamma(const qData& s, qDims) override;
    void gammaLnInPlace(qDims) override;
    void gammaLn(const qData& s, qDims) override;
    void besselJInPlace(int order, qDims) override;
    void besselJ(int order, const qData& s, qDims) override;
    void besselYInPlace(int order, qDims) override;
    void besselY(int order, const qData& s, qDims) override;
    // In the table entries y comes before x, and both are const double*, so the compiler will not
    // notice if a caller exchanges them.
    void linInterpInPlace(const double* y, const double* x, uint32_t count, qDims, int* err) override;
    void linInterp(const double* y, const double* x, uint32_t count, const qData& s, qDims, int* err) override;
    void splineInterpInPlace(const double* y, const double* x, uint32_t count, qDims, int* err) override;
    void splineInterp(const double* y, const double* x, uint32_t count, const qData& s, qDims,
                      int* err) override;
    void rootOfFunctionInPlace(const qFuncRef& f, qDims, double tol, int* err) override;
    void rootOfFunction(const qFuncRef& f, const qData& s, qDims, double tol, int* err) override;
    // In place the value is the upper limit and the argument the lower one.
    void defIntFunctionInPlace(const qFuncRef& f, const qData& low, qDims, double eps,
                               qFuncContext* ctx) override;
    void rootOfSamples(const double* y, const double* x, qDims, int* err) override;
    void defIntSamples(const double* y, const double* x, qDims, const qData* low, const qData* high,
                       int* err) override;
    // Here both limits are given. The in-place form of qRealArray divides the roles differently
    // from the one above: its own elements are the lower limits and the argument holds the upper
    // ones.
    void defIntFunction(const qFuncRef& f, const qData& low, const qData& high, qDims, double eps,
                        qFuncContext* ctx) override;
    void derivFunctionInPlace(const qFuncRef& f, qDims, int* err) override;
    void derivFunction(const qFuncRef& f, const qData& s, qDims, int* err) override;
    // The dims describe the matrix operand, not this object, which only receives the result; the
    // same goes for trace and for the coefDims of poly.
    void det(const qData& matrix, qDims dims, int* err) override;
    void polyInPlace(const qData& c, qDims coefDims, qDims) override;
    void poly(const qData& c, qDims coefDims, const qData& s, qDims) override;
    void trace(const qData& matrix, qDims dims) override;

    void strLen(const qData& source, qDims) override;
    void strPos(const qData& text, const qData& sub, qDims, qDims) override;
    void strToNum(const qData& source, qDims) override;
    void numToStr(qData& result, qDims) const override;

    void parseFrom(qDims, int argc, const char* const* argv) override;
    std::ostream& writeText(qDims, std::ostream& out, const int* width,
                            const double* zero) const override;
    // The size in bytes of the one double, the same 8 bytes an element that qRealArray moves to
    // and from a tape or file.
    int payloadSize(qDims) const override { return 8; }
    void readText(qDims, qTextSource& in) override;
    int readDataFile(qDims, qDataFile& file) override;
    void writeDataFile(qDims, qDataFile& file, int width, const double* zero) const override;
    void readElementFrom(qDims, const qData& text, int* pos) override;
    void formatToString(qDims, qData& text, int precision, int width, int flags,
                        const double* zero) const override;
    // With only one value to read, the index is dropped and the whole-value reader does the work;
    // null is the dims of a scalar.
    void readTextAt(int, qTextSource& in) override { readText(nullptr, in); }
    void readStreamAt(int, std::istream& in) override;
    // The width is a plain int here but a pointer in writeText, so a call passed on from one to
    // the other has to convert it.
    std::ostream& writeStreamAt(int, std::ostream& out, int width,
                                const double* zero) const override;
    int readTape(qDims, qTape& tape) override;
    int writeTape(qDims, qTape& tape) const override;
    int readFile(qDims, qFileStream& file) override;
    int writeFile(qDims, qFileStream& file) const override;
};
