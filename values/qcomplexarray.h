// qComplexArray: a one-dimensional array of complex numbers (Complex
// vectors, and every leaf row of complex arrays of higher rank).
//
// Storage is two separate blocks of doubles, the real parts and the
// imaginary parts, never interleaved; both always exist together. The
// payload follows the same layout: all real parts, then all imaginary parts.
//
// Operands are recognised by what they offer: an operand with a real block
// is an array (complex when it also has an imaginary block, real otherwise);
// in the two-operand forms a null dimension vector marks a scalar. Arrays of
// unequal length combine as if the shorter were padded with zeros.
#pragma once

#include "values/qelemarray.h"

// Holds a vector of complex numbers in two parallel blocks of doubles and implements the qData
// operations on it, from element access through arithmetic, comparison and element functions to
// input and output. Its own fields are the two block pointers and no length, so the element count
// arrives with a call as a dimension vector that has to match the blocks. A default-constructed
// array becomes usable once both blocks are adopted, which isValid reports. The InPlace forms work
// on the array's own elements, while their counterparts take const operands and leave the result
// here. The relational methods all reduce to the private predicates at the end of the class.
class qComplexArray : public qData {
public:
    explicit qComplexArray(uint32_t n);
    qComplexArray(uint32_t n, const double* re, const double* im);
    // An array whose elements are left as the allocator gives them, for a
    // result that writes every one.
    qComplexArray(uint32_t n, qUnfilled);
    // An array without blocks, which adopts them later.
    qComplexArray() = default;
    // The null dimension vector means freeElements has to work from the block pointers alone and
    // may not read a count. Inside a destructor the virtual call resolves to this class's version,
    // so an override in a derived class would not run here.
    ~qComplexArray() override { freeElements(nullptr); }

    qDataKind kind() const override { return qDataKind::ComplexArray; }

    // ------------------------------------------------- access and storage
    int isValid() const override { return re_ && im_; }
    // Reads the array as a scalar through its first element. Without a real block it yields 0.0
    // instead of dereferencing null, a fallback that the indexed accessors below do not have.
    double realValue() const override { return re_ ? re_[0] : 0.0; }
    // Tests its own block, independently of the real one, so an array in the middle of adoption
    // still gives a defined value.
    double imagValue() const override { return im_ ? im_[0] : 0.0; }
    // There is no check of the index or the block: the caller must know that the array is valid
    // and that i is below its length.
    double realAt(uint32_t i) const override { return re_[i]; }
    double imagAt(uint32_t i) const override { return im_[i]; }
    // A one-dimensional array has no sub-arrays, so every index gives the array itself. The caller
    // gets the same object back, not a copy, and selects the number afterwards with an At method.
    qData* elementAt(uint32_t) override { return this; }
    // The constness is shallow: a const array still hands out a writable pointer, so writes
    // through it change the elements. The pointer goes stale when the block is freed or replaced.
    double* realData() const override { return re_; }
    double* imagData() const override { return im_; }
    // Gives access to the pointer field itself, so a block stored through it becomes the array's
    // real part at once. Whoever replaces it must deal with the previous block and keep the
    // imaginary block at the same length.
    void** realDataField() override { return reinterpret_cast<void**>(&re_); }
    void** imagDataField() override { return reinterpret_cast<void**>(&im_); }
    // Writes element 0 without a null check, unlike realValue, which tolerates a missing block.
    // The imaginary part keeps its old value, so storing a complex scalar takes setImag as well.
    void setReal(double x) override { re_[0] = x; }
    void setImag(double y) override { im_[0] = y; }
    // The value comes by pointer and exactly one double is read from it, so x must not be null.
    void setRealAt(uint32_t i, const double* x) override { re_[i] = *x; }
    void setImagAt(uint32_t i, const double* y) override { im_[i] = *y; }
    void fillReal(qDims dims, const double* x) override;
    void fillFrom(qDims dims, const qData& v) override;
    // Replaces the pointer without freeing the block held before, so the array should own no real
    // block at this point. From here on the block belongs to the array and is released by
    // freeElements, hence it must come from a matching allocation. Call adoptImagData too with a
    // block of equal length; until then isValid stays 0.
    void adoptRealData(void* block) override { re_ = static_cast<double*>(block); }
    void adoptImagData(void* block) override { im_ = static_cast<double*>(block); }
    void copyElement(uint32_t i, const qData& source, uint32_t j) override;
    void freeElements(qDims) override;
    void zeroElements(qDims dims) override;
    void appendRowPointers(qDims, void** realList, void** imagList, int* counter) override;

    qData* newEmpty(qDims dims, int* err) const override;
    qData* clone(qDims dims, int* err) const override;
    void resize(qDims oldDims, qDims newDims, int* err) override;
    void maskedAssign(const qData& source, qDims dims, const qData* mask, int invert) override;
    void zeroWhereMask(qDims dims, const qData* mask, int sense) override;
    void maskedCopyRange(uint32_t start, const qData& source, uint32_t count, const qData* mask,
                         int invert) override;
    void divideByZero(const qData& source, qDims dims) override;

    // ------------------------------------------------------------ arithmetic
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
    void conjugateInPlace(qDims) override;
    void conjugate(const qData& source, qDims) override;

    // ------------------------------------------- tests, comparisons, search
    int allImagZero(qDims) const override;
    int allRealZero(qDims) const override;
    int anyNegative(qDims) const override;
    int anyNonPositive(qDims) const override;
    int anyOutsideClosedUnit(qDims) const override;
    int anyOutsideOpenUnit(qDims) const override;
    int anyInsideOpenUnit(qDims) const override;
    int anyInsideClosedUnit(qDims) const override;

    int isPositiveAt(uint32_t i) const override;
    int isNonNegativeAt(uint32_t i) const override;
    int isNegativeAt(uint32_t i) const override;
    int isNonPositiveAt(uint32_t i) const override;
    int isZeroAt(uint32_t i) const override;
    int isNonZeroAt(uint32_t i) const override;

    // Parts are compared one by one: self <= other when both parts are <=,
    // self > other otherwise. A NaN part makes every relation false, and
    // "not equal" true.
    int isGreater(const qData& o) const override { return gt(0, o.realValue(), o.imagValue()); }
    // Index i is applied to both sides, so it must be within the length of this array and
    // acceptable to the other operand as well.
    int isGreaterAt(const qData& o, uint32_t i) const override { return gt(i, o.realAt(i), o.imagAt(i)); }
    // Compares element 0 with the other operand's scalar value. This array must hold its blocks,
    // since ge indexes them directly, whereas an operand of this class without blocks counts as 0
    // + 0i.
    int isGreaterEqual(const qData& o) const override { return ge(0, o.realValue(), o.imagValue()); }
    int isGreaterEqualAt(const qData& o, uint32_t i) const override { return ge(i, o.realAt(i), o.imagAt(i)); }
    int isLess(const qData& o) const override { return lt(0, o.realValue(), o.imagValue()); }
    int isLessAt(const qData& o, uint32_t i) const override { return lt(i, o.realAt(i), o.imagAt(i)); }
    int isLessEqual(const qData& o) const override { return le(0, o.realValue(), o.imagValue()); }
    int isLessEqualAt(const qData& o, uint32_t i) const override { return le(i, o.realAt(i), o.imagAt(i)); }
    int isEqual(const qData& o) const override { return eq(0, o.realValue(), o.imagValue()); }
    int isEqualAt(const qData& o, uint32_t i) const override { return eq(i, o.realAt(i), o.imagAt(i)); }
    // Defined as the negation of eq rather than as "greater or less". The two agree for ordinary
    // numbers, but with a NaN part both isGreater and isLess give 0 while this gives 1.
    int isNotEqual(const qData& o) const override { return !eq(0, o.realValue(), o.imagValue()); }
    int isNotEqualAt(const qData& o, uint32_t i) const override { return !eq(i, o.realAt(i), o.imagAt(i)); }
    int contains(const qData& v, qDims dims) const override;
    int locate(qDims, const qData& x) const override;
    // In one dimension a position is a single index, so the result of locate is the whole answer
    // and one int is written. The result pointer must not be null.
    void locateWrap(qDims dims, const qData& x, int* result) const override { *result = locate(dims, x); }
    void sum(qDims, qData& r) const override;
    void product(qDims, qData& r) const override;
    void minMax(qDims, double* lo, double* hi) const override;
    void extentWithWidth(qDims, const qData& width, qDims widthDims, double* lo,
                         double* hi) const override;

    // ------------------------------------------------- element functions
    void signInPlace(qDims) override;
    void sign(const qData& s, qDims) override;
    void roundInPlace(qDims, double step) override;
    // From here on many members share their names with the math library. Inside member functions
    // an unqualified call such as round(x) or sin(x) finds the member and hides the library
    // function, so implementations have to write std:: or :: for the scalar versions.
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
    // The array itself supplies the y operand and the argument is x, matching the y, x order of
    // the form below.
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

    // ------------------------------------------------- numerical kernels
    void gammaInPlace(qDims) override;
    void gamma(const qData& s, qDims) override;
    void gammaLnInPlace(qDims) override;
    void gammaLn(const qData& s, qDims) override;
    // f(x) + i f(y) for each element z = x + i y, the table being real
    void linInterpInPlace(const double* y, const double* x, uint32_t count, qDims, int* err) override;
    void linInterp(const double* y, const double* x, uint32_t count, const qData& s, qDims, int* err) override;
    // The slopes arrive from the caller and there is no err parameter, so unlike linInterpInPlace
    // this form cannot report a bad table that way. The table has to be in order before the call.
    void linInterpRowInPlace(const double* y, const double* x, uint32_t count, const double* slopes,
                             qDims) override;
    void linInterpRow(const double* y, const double* x, uint32_t count, const double* slopes,
                      const qData& s, qDims) override;
    void splineInterpInPlace(const double* y, const double* x, uint32_t count, qDims, int* err) override;
    void splineInterp(const double* y, const double* x, uint32_t count, const qData& s, qDims,
                      int* err) override;
    // As with the linear row form, the coefficient arrays b, c and d are supplied by the caller
    // and no err is available.
    void splineInterpRowInPlace(const double* y, const double* x, uint32_t count, const double* b,
                                const double* c, const double* d, qDims) override;
    void splineInterpRow(const double* y, const double* x, uint32_t count, const double* b,
                         const double* c, const double* d, const qData& s, qDims) override;
    void fftInPlace(int rank, qDims, int direction, int* err) override;
    void fftDimInPlace(int k, int rank, qDims, int direction, int* err) override;
    void integSamplesInPlace(const double* x, qDims, int* err) override;
    void integSamples(const double* y, const double* x, qDims, int* err) override;
    // Overload resolution matters here: passing the array object selects this form, but passing
    // its realData() pointer selects the one above, which sees plain doubles and no imaginary
    // part. The same holds for the two derivSamples forms.
    void integSamples(const qData& y, const double* x, qDims, int* err) override;
    void derivSamplesInPlace(const double* x, qDims, int* err) override;
    void derivSamples(const double* y, const double* x, qDims, int* err) override;
    void derivSamples(const qData& y, const double* x, qDims, int* err) override;
    void linSol(const qData& A, const qData& b, qDims, int* err) override;
    void polyInPlace(const qData& coef, qDims coefDims, qDims) override;
    void poly(const qData& coef, qDims coefDims, const qData& source, qDims) override;
    void fftShiftInPlace(qDims) override;
    // With a single dimension, shifting along one dimension is the same as shifting the whole
    // vector, so both integers are ignored.
    void fftShiftDimInPlace(int, int, qDims dims) override { fftShiftInPlace(dims); }
    void fftShift(const qData& source, qDims) override;
    // The two integers are ignored here for the same reason; source is passed on unchanged.
    void fftShiftDim(const qData& source, int, int, qDims dims) override { fftShift(source, dims); }

    // ------------------------------------------------- input and output
    void numToStr(qData& result, qDims) const override;
    void parseFrom(qDims, int argc, const char* const* argv) override;
    std::ostream& writeText(qDims, std::ostream& out, const int* width,
                            const double* zero) const override;
    // Each element takes 16 bytes, 8 for each of its two doubles. Three elements give 48 bytes:
    // the real parts fill bytes 0 to 23 and the imaginary parts bytes 24 to 47. A change to the
    // payload layout has to be made here too.
    int payloadSize(qDims dims) const override { return static_cast<int>(16 * qCount(dims)); }
    void readText(qDims, qTextSource& in) override;
    int readDataFile(qDims, qDataFile& file) override;
    void writeDataFile(qDims, qDataFile& file, int width, const double* zero) const override;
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

private:
    // Only a NaN differs from itself, so each x != x is a NaN test, and one NaN among the four
    // parts is enough. Compiler options that assume NaN never occurs may remove these tests.
    bool unordered(uint32_t i, double r, double m) const {
        return re_[i] != re_[i] || im_[i] != im_[i] || r != r || m != m;
    }
    // One larger part suffices, so the NaN test is essential: (5, NaN) against (1, 0) would
    // otherwise count as greater because 5 > 1. Greater and less do not exclude each other: for
    // (1, 5) against (2, 3) gt holds through 5 > 3 and lt through 1 < 2, while ge and le are both
    // false.
    int gt(uint32_t i, double r, double m) const { return !unordered(i, r, m) && (re_[i] > r || im_[i] > m); }
    // Both parts must be at least as large, which makes this the exact opposite of lt when no part
    // is NaN. The >= tests already fail on NaN, so the result here does not depend on unordered.
    int ge(uint32_t i, double r, double m) const { return !unordered(i, r, m) && re_[i] >= r && im_[i] >= m; }
    // This is not an ordering fit for sorting: (1, 5) and (2, 3) are each less than the other.
    int lt(uint32_t i, double r, double m) const { return !unordered(i, r, m) && (re_[i] < r || im_[i] < m); }
    int le(uint32_t i, double r, double m) const { return !unordered(i, r, m) && re_[i] <= r && im_[i] <= m; }
    // Needs no unordered call, because == is already false for NaN. The match is exact, without
    // tolerance, and 0.0 equals -0.0.
    int eq(uint32_t i, double r, double m) const { return re_[i] == r && im_[i] == m; }

    // Null until a block is allocated or adopted, so freeElements can meet null pointers when an
    // empty array is destroyed.
    double* re_ = nullptr;
    // Runs parallel to re_: index i in both blocks forms one number, so the two must have equal
    // length and be replaced together.
    double* im_ = nullptr;
};
