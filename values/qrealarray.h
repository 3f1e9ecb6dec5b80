// qRealArray: a one-dimensional array of doubles (Real vectors, and every
// leaf row of real arrays of higher rank).
//
// Two arrays of unequal length combine as if the shorter were padded with
// zeros: the result (made by the caller) has the larger count, and the tail
// follows each operator's own rule ([1,2,3] + [10,20] = [11,22,3]).
#pragma once

#include "values/qelemarray.h"

// Gives a row of doubles the operations that callers reach through virtual calls on qData. The
// second template argument tells the base which concrete type it serves, and the inline accessors
// here all work on one inherited pointer, elems_. Many operations come as a pair: the InPlace form
// takes self as an operand and overwrites it, while the plain form reads const sources and writes
// into self, so the target has to exist before the call. Comparisons fetch the other operand
// through realValue or realAt, which lets it be a different kind of data. Several numerical
// routines take an err pointer for their status instead of returning one.
class qRealArray : public qElemArray<double, qRealArray> {
    using Base = qElemArray<double, qRealArray>;

public:
    // Being explicit, this stops a bare count from turning silently into an array where a
    // qRealArray is expected.
    explicit qRealArray(uint32_t n) : Base(n) {}
    qRealArray(uint32_t n, const double* source) : Base(n, source) {}
    qRealArray(uint32_t n, qUnfilled u) : Base(n, u) {}

    qDataKind kind() const override { return qDataKind::RealArray; }

    // Element 0 stands for the whole array when a single number is wanted, so [7,8,9] reads as 7.
    // Without a block the value is 0.0; the null test is what keeps this call usable on an array
    // that has no elements.
    double realValue() const override { return elems_ ? elems_[0] : 0.0; }
    // There is no range or null check, so i must be below the element count.
    double realAt(uint32_t i) const override { return elems_[i]; }
    void* dataPointer() override { return elems_; }
    // The const covers the object and not its elements: a caller holding a const array still gets
    // a writable pointer. That pointer goes stale as soon as adoptRealData or a write through
    // realDataField replaces the block.
    double* realData() const override { return elems_; }
    // This is the address of elems_ itself, not of the data, so storing a pointer through it makes
    // the array use another block. Nothing is released on that path, so whoever makes the swap
    // must first save the old pointer if the old block is still to be freed.
    void** realDataField() override { return reinterpret_cast<void**>(&elems_); }
    // Real elements have no imaginary part, so the answer is 1 whatever the array holds and the
    // dimensions are not needed.
    int allImagZero(qDims) const override { return 1; }
    int allRealZero(qDims) const override { return 0; }
    // Only the first element changes: setReal(5) turns [1,2,3] into [5,2,3]. Unlike realValue it
    // does not test for a missing block, so the array must have at least one element.
    void setReal(double x) override { elems_[0] = x; }
    // x points to a single value and is not indexed by i: setRealAt(3, p) stores p[0] in element
    // 3. The caller must keep i in range.
    void setRealAt(uint32_t i, const double* x) override { elems_[i] = *x; }
    void fillReal(qDims dims, const double* x) override;
    // The array takes the block over; its previous block stays the caller's.
    void adoptRealData(void* block) override { elems_ = static_cast<double*>(block); }
    void zeroElements(qDims dims) override;
    void appendRowPointers(qDims, void** realList, void**, int* counter) override;
    void assignImagPart(const qData& source, qDims dims) override;
    void divideByZero(const qData& source, qDims dims) override;

    // domain tests
    int anyNegative(qDims) const override;
    int anyNonPositive(qDims) const override;
    int anyOutsideClosedUnit(qDims) const override;
    int anyOutsideOpenUnit(qDims) const override;
    int anyInsideOpenUnit(qDims) const override;
    int anyInsideClosedUnit(qDims) const override;

    // arithmetic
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
    void addBroadcast(const qData& a, uint32_t ia, const qData& b, uint32_t count) override;
    void subtractBroadcast(const qData& a, uint32_t ia, const qData& b, uint32_t count) override;
    void multiplyBroadcast(const qData& a, uint32_t ia, const qData& b, uint32_t count) override;
    void divideBroadcast(const qData& a, uint32_t ia, const qData& b, uint32_t count) override;
    void powerBroadcast(const qData& a, uint32_t ia, const qData& b, uint32_t count) override;
    void linearProduct(const qData& a, const qData& b, qDims dimsA, qDims dimsB, int mode) override;
    void factorialInPlace(qDims, int* err) override;
    void factorial(const qData& source, qDims, int* err) override;
    void negateInPlace(qDims) override;
    void negate(const qData& source, qDims) override;

    // sign tests and comparisons (IEEE: a NaN is neither equal to, greater
    // nor less than anything)
    int isPositiveAt(uint32_t i) const override;
    int isNonNegativeAt(uint32_t i) const override;
    int isNegativeAt(uint32_t i) const override;
    int isNonPositiveAt(uint32_t i) const override;
    int isZeroAt(uint32_t i) const override;
    int isNonZeroAt(uint32_t i) const override;
    // The forms without an index compare first elements only, so [3,9] is greater than [2,50]
    // because 3 > 2. Self is read directly and needs at least one element; a qRealArray on the
    // right that has no block counts as 0.0.
    int isGreater(const qData& o) const override { return elems_[0] > o.realValue(); }
    // The At forms pair equal indexes, and both sides must really have element i. The zero padding
    // used when arrays of unequal length are combined does not happen here.
    int isGreaterAt(const qData& o, uint32_t i) const override { return elems_[i] > o.realAt(i); }
    int isGreaterEqual(const qData& o) const override { return elems_[0] >= o.realValue(); }
    int isGreaterEqualAt(const qData& o, uint32_t i) const override { return elems_[i] >= o.realAt(i); }
    // Do not replace this by the negation of isGreaterEqual: if either value is a NaN, both return
    // 0.
    int isLess(const qData& o) const override { return elems_[0] < o.realValue(); }
    int isLessAt(const qData& o, uint32_t i) const override { return elems_[i] < o.realAt(i); }
    int isLessEqual(const qData& o) const override { return elems_[0] <= o.realValue(); }
    int isLessEqualAt(const qData& o, uint32_t i) const override { return elems_[i] <= o.realAt(i); }
    // The comparison is exact, with no tolerance: 0.1 + 0.2 does not equal 0.3 in doubles, while
    // 0.0 and -0.0 do compare equal.
    int isEqual(const qData& o) const override { return elems_[0] == o.realValue(); }
    int isEqualAt(const qData& o, uint32_t i) const override { return elems_[i] == o.realAt(i); }
    // This is the one comparison that a NaN makes true, even when an element is compared with
    // itself.
    int isNotEqual(const qData& o) const override { return elems_[0] != o.realValue(); }
    int isNotEqualAt(const qData& o, uint32_t i) const override { return elems_[i] != o.realAt(i); }
    int contains(const qData& v, qDims dims) const override;

    // reductions, searches, sorting
    void max(qDims, qData& r) const override;
    void min(qDims, qData& r) const override;
    void sum(qDims, qData& r) const override;
    void product(qDims, qData& r) const override;
    // Unlike the searches around it, this method is not const and gets dims as a pointer, so
    // callers must not count on either the array or their dimensions being unchanged afterwards.
    void indexTrue(uint32_t* dims, const qData& mask) override;
    int locate(qDims, const qData& x) const override;
    // A single row has a single position to report, so exactly one int is written, the same value
    // that locate returns. result must point to room for it.
    void locateWrap(qDims dims, const qData& x, int* result) const override { *result = locate(dims, x); }
    int locMax(qDims) const override;
    int locMin(qDims) const override;
    void sortInPlace(qDims) override;
    void sortedCopy(const qData& source, qDims) override;
    void minMax(qDims, double* lo, double* hi) const override;
    void extentWithWidth(qDims, const qData& width, qDims widthDims, double* lo,
                         double* hi) const override;

    // element functions (both forms of a pair give the same results)
    void absInPlace(qDims) override;
    // Members named abs, floor, sqrt, sin and so on hide the C library functions inside this
    // class. A method body that wants the function for one double has to write std::sin(x) or
    // ::sin(x), since a plain sin(x) finds the member and does not compile.
    void abs(const qData& s, qDims) override;
    void abs2InPlace(qDims) override;
    void abs2(const qData& s, qDims) override;
    void argInPlace(qDims) override;
    void arg(const qData& s, qDims) override;
    // The conjugate of a real number is the number itself, so an in-place form would have nothing
    // to change, and this class declares none.
    void conjugate(const qData& s, qDims) override;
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
    // Only x is passed, so self supplies the y values and then receives the angles.
    void atan2InPlace(const qData& x, qDims) override;
    // The order is y first, as in std::atan2, and swapping the two changes the result: y = 1, x =
    // 0 gives pi/2, but y = 0, x = 1 gives 0.
    void atan2(const qData& y, const qData& x, qDims dimsY, qDims dimsX) override;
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

    // numerical library entry points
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
    void reserved1InPlace(int order, qDims) override;
    void reserved1(int order, const qData& s, qDims) override;
    void reserved2InPlace(int order, qDims) override;
    void reserved2(int order, const qData& s, qDims) override;
    // The table comes as y and then x, the reverse of fitLine and fitPolynomial. Both are const
    // double*, so the compiler accepts them swapped.
    void linInterpInPlace(const double* y, const double* x, uint32_t count, qDims, int* err) override;
    void linInterp(const double* y, const double* x, uint32_t count, const qData& s, qDims, int* err) override;
    // The slopes arrive already worked out and there is no err argument, so problems with the
    // table have to be caught before this call.
    void linInterpRowInPlace(const double* y, const double* x, uint32_t count, const double* slopes,
                             qDims) override;
    void linInterpRow(const double* y, const double* x, uint32_t count, const double* slopes,
                      const qData& s, qDims) override;
    void splineInterpInPlace(const double* y, const double* x, uint32_t count, qDims, int* err) override;
    void splineInterp(const double* y, const double* x, uint32_t count, const qData& s, qDims,
                      int* err) override;
    // As with linInterpRowInPlace, the coefficients b, c and d are ready-made inputs and no err is
    // available to report a bad table.
    void splineInterpRowInPlace(const double* y, const double* x, uint32_t count, const double* b,
                                const double* c, const double* d, qDims) override;
    void splineInterpRow(const double* y, const double* x, uint32_t count, const double* b,
                         const double* c, const double* d, const qData& s, qDims) override;
    // Here x comes before y, unlike in the interpolation, integSamples and derivSamples calls.
    // Check the order when moving arguments from one to another.
    void fitLine(const double* x, const double* y, const double* sigma, qDims) override;
    void fitPolynomial(int toPowers, int terms, const double* x, const double* y, const double* sigma,
                       qDims, int* err) override;
    void fitBasis(const qData& basis, const double* y, const double* sigma, qDims basisDims,
                  int* err) override;
    void rootOfFunctionInPlace(const qFuncRef& f, qDims, double tol, int* err) override;
    void rootOfFunction(const qFuncRef& f, const qData& s, qDims, double tol, int* err) override;
    void integSamplesInPlace(const double* x, qDims, int* err) override;
    // Declaring integSamples here hides every overload of that name in the base classes. The
    // using-declaration that follows makes the qData ones visible again; without it, calls on a
    // qRealArray that match only those overloads would not compile.
    void integSamples(const double* y, const double* x, qDims, int* err) override;
    using qData::integSamples;
    void integFunctionInPlace(const qFuncRef& f, qDims, double eps, qFuncContext* ctx) override;
    void integFunction(const qFuncRef& f, const qData& s, qDims, double eps, qFuncContext* ctx) override;
    // No low argument is passed: self holds the lower limits on entry and the integrals
    // afterwards. defIntFunction takes both limits and leaves them alone.
    void defIntFunctionInPlace(const qFuncRef& f, const qData& high, qDims, double eps,
                               qFuncContext* ctx) override;
    void defIntFunction(const qFuncRef& f, const qData& low, const qData& high, qDims, double eps,
                        qFuncContext* ctx) override;
    void derivSamplesInPlace(const double* x, qDims, int* err) override;
    // The name is hidden in the same way as integSamples, so it needs its own using-declaration.
    // The in-place form takes only x because self already holds the y samples.
    void derivSamples(const double* y, const double* x, qDims, int* err) override;
    using qData::derivSamples;
    void derivFunctionInPlace(const qFuncRef& f, qDims, int* err) override;
    void derivFunction(const qFuncRef& f, const qData& s, qDims, int* err) override;
    void linSol(const qData& A, const qData& b, qDims, int* err) override;
    void linSolSvd(const qData& A, const qData& b, qDims, int* err) override;

    // numerical kernels done here
    void polyInPlace(const qData& coef, qDims coefDims, qDims) override;
    void poly(const qData& coef, qDims coefDims, const qData& source, qDims) override;
    void fftShiftInPlace(qDims) override;
    // A one-dimensional array has just one direction to shift along, so the two ints that select
    // dimensions are ignored and the whole row is shifted.
    void fftShiftDimInPlace(int, int, qDims dims) override { fftShiftInPlace(dims); }
    void fftShift(const qData& source, qDims) override;
    void fftShiftDim(const qData& source, int, int, qDims dims) override { fftShift(source, dims); }
    // self (2n reals) <-> a complex array of n elements, as (re, im) pairs
    void packComplex(const qData& source, qDims) override;
    // Data flows out of self here, the opposite of packComplex. Self needs two doubles for each
    // complex element: [1,2,3,4] stands for 1+2i and 3+4i.
    void unpackComplex(const qData& target, qDims) override;

    // string conversions into real elements
    void strLen(const qData& source, qDims) override;
    void strPos(const qData& text, const qData& sub, qDims dimsText, qDims dimsSub) override;
    void strToNum(const qData& source, qDims) override;
    // This conversion runs the other way from its neighbours: self is the const source of numbers,
    // and the text goes into result.
    void numToStr(qData& result, qDims) const override;

    // text and binary input and output
    void parseFrom(qDims, int argc, const char* const* argv) override;
    std::ostream& writeText(qDims, std::ostream& out, const int* width,
                            const double* zero) const override;
    // The size is in bytes, 8 for each double, so 3 elements give 24. The int result can describe
    // at most 268,435,455 elements, because one more would make 2^31 bytes.
    int payloadSize(qDims dims) const override { return static_cast<int>(8 * qCount(dims)); }
    void readText(qDims, qTextSource& in) override;
    int readDataFile(qDims, qDataFile& file) override;
    void writeDataFile(qDims, qDataFile& file, int width, const double* zero) const override;
    // pos is passed by pointer, so the caller's own variable can be moved by the call; keep one
    // variable across calls that read from the same text.
    void readElementFrom(qDims, const qData& text, int* pos) override;
    void formatToString(qDims, qData& text, int precision, int width, int flags,
                        const double* zero) const override;
    void readTextAt(int i, qTextSource& in) override;
    void readStreamAt(int i, std::istream& in) override;
    std::ostream& writeStreamAt(int i, std::ostream& out, int width,
                                const double* zero) const override;
    int readTape(qDims, qTape& tape) override;
    int writeTape(qDims, qTape& tape) const override;
    int readFile(qDims, qFileStream& file) override;
    int writeFile(qDims, qFileStream& file) const override;
};
