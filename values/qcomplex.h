// qComplex: a complex number (Complex and Imaginary variables of rank 0).
// Every element function has a real branch, taken when the imaginary part is
// zero and the real part lies in the function's real domain, and a complex
// branch that computes the principal value.
#pragma once

#include "values/qdata.h"

// Presents one complex number through the same interface that arrays use, so that generic code can
// handle both. Indexes and dimensions of the number itself are mostly ignored, and each index into
// it stands for the same value. Copying methods read other values through virtual accessors, and
// in-place methods start from the present re and im. Relations with whole values and with single
// elements all end in the small private helpers, which hold the ordering rules. Some operations
// use the real part alone, so callers that care about the imaginary part must test it themselves.
class qComplex : public qData {
public:
    qComplex() = default;
    qComplex(double r, double i) : re(r), im(i) {}
    // Both parts start at 0, so a default-constructed number is 0 + 0i. dataPointer hands out the
    // address of re, so the order and type of these two fields matter to its callers.
    double re = 0.0;
    double im = 0.0;

    qDataKind kind() const override { return qDataKind::Complex; }

    double realValue() const override { return re; }
    // The index is ignored, which lets a single number stand in for every element when it is
    // combined with an array.
    double realAt(uint32_t) const override { return re; }
    double imagValue() const override { return im; }
    double imagAt(uint32_t) const override { return im; }
    void* dataPointer() override { return &re; }
    // Returns this object itself and not a copy, so changes made through the pointer change this
    // number.
    qData* elementAt(uint32_t) override { return this; }
    // Leaves im as it is, and so do the two setters below. To make the number purely real, the
    // imaginary part must be set to 0 as well.
    void setReal(double x) override { re = x; }
    void fillReal(qDims, const double* x) override { re = *x; }
    void setRealAt(uint32_t, const double* x) override { re = *x; }
    void setImag(double y) override { im = y; }
    void setImagAt(uint32_t, const double* y) override { im = *y; }
    // Replaces both parts, unlike fillReal, which reads one double and touches only re.
    void fillFrom(qDims, const qData& v) override { re = v.realValue(); im = v.imagValue(); }
    void zeroElements(qDims) override { re = im = 0.0; }
    void maskedAssign(const qData& source, qDims, const qData* mask, int invert) override;
    void zeroWhereMask(qDims, const qData* mask, int sense) override;
    // Here i selects the element of source. The number itself has only one place to store it.
    void assignElementOf(const qData& source, uint32_t i) override {
        re = source.realAt(i);
        im = source.imagAt(i);
    }
    // The first index, the destination, is ignored and j picks the source element. Mixing them up
    // would read the wrong element without any error.
    void copyElement(uint32_t, const qData& source, uint32_t j) override {
        re = source.realAt(j);
        im = source.imagAt(j);
    }

    int allImagZero(qDims) const override;
    int allRealZero(qDims) const override;
    int anyNegative(qDims) const override;
    int anyNonPositive(qDims) const override;
    // The four unit-interval tests look at re alone and differ only at the ends: for re = 1 the
    // value is outside the open and inside the closed interval, and the other two tests are false.
    // A NaN makes all four false.
    int anyOutsideClosedUnit(qDims) const override { return re > 1.0 || re < -1.0; }
    int anyOutsideOpenUnit(qDims) const override { return re >= 1.0 || re <= -1.0; }
    int anyInsideOpenUnit(qDims) const override { return -1.0 < re && re < 1.0; }
    int anyInsideClosedUnit(qDims) const override { return -1.0 <= re && re <= 1.0; }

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
    // Flips the sign of zeros too: 1+0i becomes -1-0i. That matters afterwards, since the sign of
    // a zero imaginary part picks the side of a branch cut.
    void negateInPlace(qDims) override { re = -re; im = -im; }
    void negate(const qData& s, qDims) override { re = -s.realValue(); im = -s.imagValue(); }

    int isPositiveAt(uint32_t) const override;
    int isNonNegativeAt(uint32_t) const override;
    int isNegativeAt(uint32_t) const override;
    int isNonPositiveAt(uint32_t) const override;
    int isZeroAt(uint32_t) const override;
    int isNonZeroAt(uint32_t) const override;

    // Whole-value form, comparing with the scalar value of o. The At forms compare this one number
    // with element i of o, so i must be valid there.
    int isGreater(const qData& o) const override { return gt(o.realValue(), o.imagValue()); }
    int isGreaterAt(const qData& o, uint32_t i) const override { return gt(o.realAt(i), o.imagAt(i)); }
    int isGreaterEqual(const qData& o) const override { return ge(o.realValue(), o.imagValue()); }
    int isGreaterEqualAt(const qData& o, uint32_t i) const override { return ge(o.realAt(i), o.imagAt(i)); }
    int isLess(const qData& o) const override { return lt(o.realValue(), o.imagValue()); }
    int isLessAt(const qData& o, uint32_t i) const override { return lt(o.realAt(i), o.imagAt(i)); }
    int isLessEqual(const qData& o) const override { return le(o.realValue(), o.imagValue()); }
    int isLessEqualAt(const qData& o, uint32_t i) const override { return le(o.realAt(i), o.imagAt(i)); }
    int isEqual(const qData& o) const override { return eq(o.realValue(), o.imagValue()); }
    int isEqualAt(const qData& o, uint32_t i) const override { return eq(o.realAt(i), o.imagAt(i)); }
    // Built as the negation of eq, so that a NaN in either number makes them unequal.
    int isNotEqual(const qData& o) const override { return !eq(o.realValue(), o.imagValue()); }
    int isNotEqualAt(const qData& o, uint32_t i) const override { return !eq(o.realAt(i), o.imagAt(i)); }
    // A single number contains a value exactly when it equals it in both parts.
    int contains(const qData& o, qDims) const override { return eq(o.realValue(), o.imagValue()); }

    // The sum and the product of one element are the element itself, so both methods just copy the
    // two parts to r.
    void sum(qDims, qData& r) const override { r.setReal(re); r.setImag(im); }
    void product(qDims, qData& r) const override { r.setReal(re); r.setImag(im); }
    // Both limits are the real part, and the imaginary part does not enter the range.
    void minMax(qDims, double* lo, double* hi) const override { *lo = *hi = re; }
    void extentWithWidth(qDims, const qData& width, qDims, double* lo, double* hi) const override;

    void absInPlace(qDims) override;
    void abs(const qData& s, qDims) override;
    void abs2InPlace(qDims) override;
    void abs2(const qData& s, qDims) override;
    void argInPlace(qDims) override;
    void arg(const qData& s, qDims) override;
    // A zero imaginary part also changes its sign, so conjugating moves a number on a branch cut
    // to the other side.
    void conjugateInPlace(qDims) override { im = -im; }
    void conjugate(const qData& s, qDims) override { re = s.realValue(); im = -s.imagValue(); }
    void signInPlace(qDims) override;
    void sign(const qData& s, qDims) override;
    void roundInPlace(qDims, double step) override;
    void round(const qData& s, qDims, double step) override;
    void floorInPlace(qDims, double step) override;
    void floor(const qData& s, qDims, double step) override;
    void ceilInPlace(qDims, double step) override;
    void ceil(const qData& s, qDims, double step) override;
    void truncInPlace(qDims, double step) override;
    void trunc(const qData& s, qDims, double step) override;
    void sqrtInPlace(qDims) override;
    void sqrt(const qData& s, qDims) override;
    void lnInPlace(qDims) override;
    void ln(const qData& s, qDims) override;
    void log10InPlace(qDims) override;
    void log10(const qData& s, qDims) override;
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
    void asinInPlace(qDims) override;
    void asin(const qData& s, qDims) override;
    void acosInPlace(qDims) override;
    void acos(const qData& s, qDims) override;
    void atanInPlace(qDims) override;
    void atan(const qData& s, qDims) override;
    void atan2InPlace(const qData& x, qDims) override;
    void atan2(const qData& y, const qData& x, qDims, qDims) override;
    void acotInPlace(qDims) override;
    void acot(const qData& s, qDims) override;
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
    void asinhInPlace(qDims) override;
    void asinh(const qData& s, qDims) override;
    void acoshInPlace(qDims) override;
    void acosh(const qData& s, qDims) override;
    void atanhInPlace(qDims) override;
    void atanh(const qData& s, qDims) override;
    void acothInPlace(qDims) override;
    void acoth(const qData& s, qDims) override;
    void expInPlace(qDims) override;
    void exp(const qData& s, qDims) override;
    void randInPlace(qDims) override;
    void rand(const qData& s, qDims) override;

    void gammaInPlace(qDims) override;
    void gamma(const qData& s, qDims) override;
    void gammaLnInPlace(qDims) override;
    void gammaLn(const qData& s, qDims) override;
    void linInterpInPlace(const double* y, const double* x, uint32_t count, qDims, int* err) override;
    void linInterp(const double* y, const double* x, uint32_t count, const qData& s, qDims, int* err) override;
    void splineInterpInPlace(const double* y, const double* x, uint32_t count, qDims, int* err) override;
    void splineInterp(const double* y, const double* x, uint32_t count, const qData& s, qDims,
                      int* err) override;
    void det(const qData& matrix, qDims dims, int* err) override;
    void polyInPlace(const qData& c, qDims coefDims, qDims) override;
    void poly(const qData& c, qDims coefDims, const qData& s, qDims) override;
    void trace(const qData& matrix, qDims dims) override;

    void numToStr(qData& result, qDims) const override;
    void parseFrom(qDims, int argc, const char* const* argv) override;
    std::ostream& writeText(qDims, std::ostream& out, const int* width,
                            const double* zero) const override;
    // Two doubles of 8 bytes, which is what writeTape, writeFile and the binary data file write
    // for one number.
    int payloadSize(qDims) const override { return 16; }
    void readText(qDims, qTextSource& in) override;
    // Passes null dimensions, which works only as long as readText does not use them.
    void readTextAt(int, qTextSource& in) override { readText(nullptr, in); }
    int readDataFile(qDims, qDataFile& file) override;
    void writeDataFile(qDims, qDataFile& file, int width, const double* zero) const override;
    void readElementFrom(qDims, const qData& text, int* pos) override;
    void formatToString(qDims, qData& text, int precision, int width, int flags,
                        const double* zero) const override;
    void readStreamAt(int, std::istream& in) override;
    std::ostream& writeStreamAt(int, std::ostream& out, int width,
                                const double* zero) const override;
    int readTape(qDims, qTape& tape) override;
    int writeTape(qDims, qTape& tape) const override;
    int readFile(qDims, qFileStream& file) override;
    int writeFile(qDims, qFileStream& file) const override;

private:
    // Parts are ordered one by one: self <= other when both parts are <=.
    // A NaN part makes every relation false (and "not equal" true).
    bool unordered(double r, double i) const { return re != re || im != im || r != r || i != i; }
    // One greater part is enough here, but ge needs both. Comparing 1+5i with 2+3i makes gt true
    // through 5 > 3 and lt true through 1 < 2, while ge and le are both false. The relations
    // therefore do not form a total order and cannot serve as a sort criterion.
    int gt(double r, double i) const { return !unordered(r, i) && (re > r || im > i); }
    int ge(double r, double i) const { return !unordered(r, i) && re >= r && im >= i; }
    int lt(double r, double i) const { return !unordered(r, i) && (re < r || im < i); }
    // Without NaN this is the exact opposite of gt, as ge is of lt. Changing one helper means
    // changing its partner.
    int le(double r, double i) const { return !unordered(r, i) && re <= r && im <= i; }
    // Needs no NaN check, since == is already false for NaN. Zeros of different sign compare as
    // equal.
    int eq(double r, double i) const { return re == r && im == i; }
};
