// qData: the one interface through which the interpreter, the variables, the
// user-DLL bridge and the document views reach every run-time value.
//
// Conventions shared by every operation:
//  - Shape. A value does not know its shape. Operations that need it receive
//    the owner's dimension vector (qDims, see qtypes.h); scalars ignore every
//    dimension vector and element index they are given. In operations with
//    two operands a null vector marks the operand that is a scalar.
//  - Errors. Operations that can fail take `int* err`, the executor's
//    run-time error code (qRuntimeError). They store a code there and never
//    throw. Codes 1..4 are warnings under which work goes on; element and row
//    loops stop once the cell holds 5 or more; a value that cannot get its
//    memory stores RTE_OUT_OF_MEMORY (35) and, where a new value is returned,
//    returns null.
//  - Floating-point faults of plain arithmetic are not reported here: they
//    stay in the floating-point status flags (<cfenv>) for the caller.
//  - Pairs. Most computing operations come as an in-place form that replaces
//    the value it is called on (`lnInPlace(dims)`) and a copying form called
//    on a result that the caller has already made in the right type and shape
//    (`ln(source, dims)`). Comparisons have the value they are called on on
//    the left (`isGreater` is self > other).
//  - Defaults. Every operation has a harmless default here, so any operation
//    may be called on any value: procedures do nothing, tests answer 0,
//    accessors answer 0 / null / the shared empty string.
//  - Memory. Value objects are allocated through qAlloc (class operator new
//    below returns null instead of throwing) and released through qFree; the
//    owner calls freeElements(dims) first, then deletes the object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "values/qruntimeerror.h"
#include "values/qtypes.h"

class qTape;
class qFileStream;
class qDataFile;
class qTextSource;
struct qPixelImage;  // a decoded picture (BITMAP built-in)
struct qFuncRef;  // a user function for nested runs: supplied by the interpreter
struct qFuncContext;  // context record of the function integrals (carries an error field)
class qWorkPoll;      // lets a long operation poll the window and be stopped

// The one shared empty string that `stringValue` and `stringAt` of every
// kind without strings return (never a dangling or null reference).
const std::string& qEmptyString();

class qData {
public:
    qData() = default;
    qData(const qData&) = delete;
    qData& operator=(const qData&) = delete;
    virtual ~qData() = default;

    // Value objects live in blocks of the one allocation point. A failed
    // allocation yields null (the constructor is then not run).
    static void* operator new(std::size_t bytes) noexcept;
    static void operator delete(void* block) noexcept;

    virtual qDataKind kind() const = 0;

    // ------------------------------------------------------------ accessors
    virtual int isValid() const { return 1; }
    virtual const std::string& stringValue() const { return qEmptyString(); }
    virtual char boolValue() const { return 0; }
    virtual double realValue() const { return 0.0; }
    virtual double imagValue() const { return 0.0; }
    virtual void* dataPointer() { return nullptr; }
    virtual const std::string& stringAt(uint32_t) const { return qEmptyString(); }
    virtual char boolAt(uint32_t) const { return 0; }
    virtual double realAt(uint32_t) const { return 0.0; }
    virtual double imagAt(uint32_t) const { return 0.0; }
    virtual qData* elementAt(uint32_t) { return nullptr; }
    virtual char* boolData() const { return nullptr; }
    virtual double* realData() const { return nullptr; }
    virtual double* imagData() const { return nullptr; }
    virtual std::string* stringData() const { return nullptr; }
    virtual qData** rowTable() const { return nullptr; }
    virtual void** realDataField() { return nullptr; }
    virtual void** imagDataField() { return nullptr; }

    // --------------------------------------------------------- domain tests
    virtual int allImagZero(qDims) const { return 0; }
    virtual int allRealZero(qDims) const { return 0; }
    virtual int anyNegative(qDims) const { return 0; }
    virtual int anyNonPositive(qDims) const { return 0; }
    virtual int anyOutsideClosedUnit(qDims) const { return 0; }
    virtual int anyOutsideOpenUnit(qDims) const { return 0; }
    virtual int anyInsideOpenUnit(qDims) const { return 0; }
    virtual int anyInsideClosedUnit(qDims) const { return 0; }

    // -------------------------------------------------------------- setters
    virtual void setString(const std::string&) {}
    virtual void setBool(const char*) {}
    virtual void setReal(double) {}
    virtual void setImag(double) {}
    virtual void setStringAt(uint32_t, const std::string&) {}
    virtual void setBoolAt(uint32_t, const char*) {}
    virtual void fillReal(qDims, const double*) {}
    virtual void setRealAt(uint32_t, const double*) {}
    virtual void setImagAt(uint32_t, const double*) {}
    virtual void adoptRealData(void*) {}
    virtual void adoptImagData(void*) {}
    virtual void setRowAt(uint32_t, qData*) {}
    virtual void fillFrom(qDims, const qData&) {}

    // ------------------------------------------- nested-array management
    virtual void promoteRowsToComplex(qDims, int /*rank*/, int* /*err*/) {}
    virtual void rowsToRealPart(qDims, int /*rank*/, int* /*err*/) {}
    virtual void rowsToImagPart(qDims, int /*rank*/, int* /*err*/) {}
    virtual void keepRealRowPointers() {}
    virtual void keepImagRowPointers() {}
    virtual void buildRows(qDims, int /*rank*/, int /*type*/, void** /*realList*/,
                           void** /*imagList*/, int* /*counter*/, int* /*err*/) {}
    virtual void buildShape(qDims, int /*rank*/, int /*type*/, int* /*err*/) {}
    virtual void appendRowPointers(qDims, void** /*realList*/, void** /*imagList*/,
                                   int* /*counter*/) {}
    virtual void prepareRowPointers(qDims, int /*rank*/, int /*type*/, int* /*err*/) {}

    // ----------------------------- construction, conversion, assignment
    virtual qData* newEmpty(qDims, int*) const { return nullptr; }
    virtual qData* clone(qDims, int*) const { return nullptr; }
    // Only kinds that convert element types override this; the others copy.
    virtual qData* convertedCopy(qDims dims, int /*rank*/, int /*type*/, int* err) const {
        return clone(dims, err);
    }
    virtual void resize(qDims /*oldDims*/, qDims /*newDims*/, int* /*err*/) {}
    virtual void resizeConverted(qDims oldDims, qDims newDims, int /*rank*/, int /*type*/,
                                 int* err) {
        resize(oldDims, newDims, err);
    }
    // mask: a Boolean value of the target's shape or a Boolean scalar, or
    // null for "every element"; invert 1 selects where the mask is false.
    virtual void maskedAssign(const qData& /*source*/, qDims, const qData* /*mask*/,
                              int /*invert*/) {}
    // The same into a fresh block of `old`'s shape that nothing has written
    // yet: source where the mask selects, old's element elsewhere, in one
    // pass. False when this kind has no such pass (nothing written then).
    virtual bool maskedBlend(const qData& /*old*/, const qData& /*source*/, qDims, const qData* /*mask*/,
                             int /*invert*/) {
        return false;
    }
    virtual void assignImagPart(const qData& /*source*/, qDims) {}
    virtual void maskedCopyRange(uint32_t /*start*/, const qData& /*source*/,
                                 uint32_t /*count*/, const qData* /*mask*/, int /*invert*/) {}
    virtual void assignElementOf(const qData& /*source*/, uint32_t /*i*/) {}
    virtual void copyElement(uint32_t /*i*/, const qData& /*source*/, uint32_t /*j*/) {}
    virtual void freeElements(qDims) {}
    virtual void zeroElements(qDims) {}
    virtual void zeroWhereMask(qDims, const qData* /*mask*/, int /*sense*/) {}
    virtual void divideByZero(const qData& /*source*/, qDims) {}

    // ------------------------------------------------------------ arithmetic
    virtual void addInPlace(const qData& /*b*/, qDims) {}
    virtual void add(const qData& /*a*/, const qData& /*b*/, qDims /*dimsA*/, qDims /*dimsB*/) {}
    virtual void subtractInPlace(const qData&, qDims) {}
    virtual void subtract(const qData&, const qData&, qDims, qDims) {}
    virtual void multiplyInPlace(const qData&, qDims) {}
    virtual void multiply(const qData&, const qData&, qDims, qDims) {}
    virtual void divideInPlace(const qData&, qDims) {}
    virtual void divide(const qData&, const qData&, qDims, qDims) {}
    virtual void moduloInPlace(const qData&, qDims) {}
    virtual void modulo(const qData&, const qData&, qDims, qDims) {}
    virtual void powerInPlace(const qData&, qDims) {}
    virtual void power(const qData&, const qData&, qDims, qDims) {}

    // Row broadcast: self[k] = a[ia] op b[k] for k < count.
    virtual void addBroadcast(const qData& /*a*/, uint32_t /*ia*/, const qData& /*b*/,
                              uint32_t /*count*/) {}
    virtual void subtractBroadcast(const qData&, uint32_t, const qData&, uint32_t) {}
    virtual void multiplyBroadcast(const qData&, uint32_t, const qData&, uint32_t) {}
    virtual void divideBroadcast(const qData&, uint32_t, const qData&, uint32_t) {}
    virtual void powerBroadcast(const qData&, uint32_t, const qData&, uint32_t) {}

    virtual void linearProduct(const qData& /*a*/, const qData& /*b*/, qDims /*dimsA*/,
                               qDims /*dimsB*/, int /*mode*/) {}
    virtual void factorialInPlace(qDims, int* /*err*/) {}
    virtual void factorial(const qData& /*source*/, qDims, int* /*err*/) {}
    virtual void negateInPlace(qDims) {}
    virtual void negate(const qData&, qDims) {}

    // ------------------------------------------------------------ sign tests
    virtual int isPositiveAt(uint32_t) const { return 0; }
    virtual void testPositive(const qData&, qDims) {}
    virtual int isNonNegativeAt(uint32_t) const { return 0; }
    virtual void testNonNegative(const qData&, qDims) {}
    virtual int isNegativeAt(uint32_t) const { return 0; }
    virtual void testNegative(const qData&, qDims) {}
    virtual int isNonPositiveAt(uint32_t) const { return 0; }
    virtual void testNonPositive(const qData&, qDims) {}
    virtual int isZeroAt(uint32_t) const { return 0; }
    virtual void testZero(const qData&, qDims) {}
    virtual int isNonZeroAt(uint32_t) const { return 0; }
    virtual void testNonZero(const qData&, qDims) {}

    // ----------------------------------------------------------- comparisons
    virtual int isGreater(const qData&) const { return 0; }
    virtual int isGreaterAt(const qData&, uint32_t) const { return 0; }
    virtual void greater(const qData&, const qData&, qDims, qDims) {}
    virtual int isGreaterEqual(const qData&) const { return 0; }
    virtual int isGreaterEqualAt(const qData&, uint32_t) const { return 0; }
    virtual void greaterEqual(const qData&, const qData&, qDims, qDims) {}
    virtual int isLess(const qData&) const { return 0; }
    virtual int isLessAt(const qData&, uint32_t) const { return 0; }
    virtual void less(const qData&, const qData&, qDims, qDims) {}
    virtual int isLessEqual(const qData&) const { return 0; }
    virtual int isLessEqualAt(const qData&, uint32_t) const { return 0; }
    virtual void lessEqual(const qData&, const qData&, qDims, qDims) {}
    virtual int isEqual(const qData&) const { return 0; }
    virtual int isEqualAt(const qData&, uint32_t) const { return 0; }
    virtual void equal(const qData&, const qData&, qDims, qDims) {}
    virtual int isNotEqual(const qData&) const { return 0; }
    virtual int isNotEqualAt(const qData&, uint32_t) const { return 0; }
    virtual void notEqual(const qData&, const qData&, qDims, qDims) {}
    virtual int contains(const qData& /*scalar*/, qDims) const { return 0; }

    // ------------------------------------------------------ logical operators
    virtual void logicalAndInPlace(const qData&, qDims) {}
    virtual void logicalAnd(const qData&, const qData&, qDims, qDims) {}
    virtual void logicalOrInPlace(const qData&, qDims) {}
    virtual void logicalOr(const qData&, const qData&, qDims, qDims) {}
    virtual void logicalXorInPlace(const qData&, qDims) {}
    virtual void logicalXor(const qData&, const qData&, qDims, qDims) {}
    virtual void logicalNotInPlace(qDims) {}
    virtual void logicalNot(const qData&, qDims) {}

    // ------------------------------------------------- reductions, searches
    // The result is a scalar that receives the answer through its setters;
    // where a starting value matters the caller presets it.
    virtual void max(qDims, qData& /*result*/) const {}
    virtual void min(qDims, qData& /*result*/) const {}
    // A real array becomes the 0-based indices of the mask's true elements;
    // dims[0] is rewritten with their count.
    virtual void indexTrue(uint32_t* /*dims*/, const qData& /*mask*/) {}
    virtual int locate(qDims, const qData& /*x*/) const { return 0; }
    virtual void locateWrap(qDims, const qData& /*x*/, int* /*result*/) const {}
    virtual int locMax(qDims) const { return 0; }
    virtual int locMin(qDims) const { return 0; }
    virtual void sortInPlace(qDims) {}
    virtual void sortedCopy(const qData&, qDims) {}
    virtual void sum(qDims, qData& /*result*/) const {}
    virtual void sumAlong(int /*rank*/, qDims, qData& /*result*/, qDims /*resultDims*/,
                          int /*k*/, int* /*err*/) const {}
    virtual void product(qDims, qData& /*result*/) const {}
    virtual void productAlong(int /*rank*/, qDims, qData& /*result*/, qDims /*resultDims*/,
                              int /*k*/, int* /*err*/) const {}

    // ------------------------------------------------- element functions
    virtual void absInPlace(qDims) {}
    virtual void abs(const qData&, qDims) {}
    virtual void abs2InPlace(qDims) {}
    virtual void abs2(const qData&, qDims) {}
    virtual void argInPlace(qDims) {}
    virtual void arg(const qData&, qDims) {}
    virtual void conjugateInPlace(qDims) {}
    virtual void conjugate(const qData&, qDims) {}
    virtual void signInPlace(qDims) {}
    virtual void sign(const qData&, qDims) {}
    virtual void roundInPlace(qDims, double /*step*/) {}
    virtual void round(const qData&, qDims, double /*step*/) {}
    virtual void floorInPlace(qDims, double) {}
    virtual void floor(const qData&, qDims, double) {}
    virtual void ceilInPlace(qDims, double) {}
    virtual void ceil(const qData&, qDims, double) {}
    virtual void truncInPlace(qDims, double) {}
    virtual void trunc(const qData&, qDims, double) {}
    virtual void sqrtInPlace(qDims) {}
    virtual void sqrt(const qData&, qDims) {}
    virtual void lnInPlace(qDims) {}
    virtual void ln(const qData&, qDims) {}
    virtual void log10InPlace(qDims) {}
    virtual void log10(const qData&, qDims) {}
    virtual void sinInPlace(qDims) {}
    virtual void sin(const qData&, qDims) {}
    virtual void cosInPlace(qDims) {}
    virtual void cos(const qData&, qDims) {}
    virtual void tanInPlace(qDims) {}
    virtual void tan(const qData&, qDims) {}
    virtual void cotInPlace(qDims) {}
    virtual void cot(const qData&, qDims) {}
    virtual void secInPlace(qDims) {}
    virtual void sec(const qData&, qDims) {}
    virtual void cscInPlace(qDims) {}
    virtual void csc(const qData&, qDims) {}
    virtual void asinInPlace(qDims) {}
    virtual void asin(const qData&, qDims) {}
    virtual void acosInPlace(qDims) {}
    virtual void acos(const qData&, qDims) {}
    virtual void atanInPlace(qDims) {}
    virtual void atan(const qData&, qDims) {}
    // In place: self is y. Copying: (y, x, dimsY, dimsX).
    virtual void atan2InPlace(const qData& /*x*/, qDims) {}
    virtual void atan2(const qData& /*y*/, const qData& /*x*/, qDims, qDims) {}
    virtual void acotInPlace(qDims) {}
    virtual void acot(const qData&, qDims) {}
    virtual void sinhInPlace(qDims) {}
    virtual void sinh(const qData&, qDims) {}
    virtual void coshInPlace(qDims) {}
    virtual void cosh(const qData&, qDims) {}
    virtual void tanhInPlace(qDims) {}
    virtual void tanh(const qData&, qDims) {}
    virtual void cothInPlace(qDims) {}
    virtual void coth(const qData&, qDims) {}
    virtual void sechInPlace(qDims) {}
    virtual void sech(const qData&, qDims) {}
    virtual void cschInPlace(qDims) {}
    virtual void csch(const qData&, qDims) {}
    virtual void asinhInPlace(qDims) {}
    virtual void asinh(const qData&, qDims) {}
    virtual void acoshInPlace(qDims) {}
    virtual void acosh(const qData&, qDims) {}
    virtual void atanhInPlace(qDims) {}
    virtual void atanh(const qData&, qDims) {}
    virtual void acothInPlace(qDims) {}
    virtual void acoth(const qData&, qDims) {}
    virtual void expInPlace(qDims) {}
    virtual void exp(const qData&, qDims) {}
    virtual void randInPlace(qDims) {}
    virtual void rand(const qData&, qDims) {}
    virtual void erfInPlace(qDims) {}
    virtual void erf(const qData&, qDims) {}
    virtual void gammaInPlace(qDims) {}
    virtual void gamma(const qData&, qDims) {}
    virtual void gammaLnInPlace(qDims) {}
    virtual void gammaLn(const qData&, qDims) {}
    virtual void besselJInPlace(int /*n*/, qDims) {}
    virtual void besselJ(int /*n*/, const qData&, qDims) {}
    virtual void besselYInPlace(int /*n*/, qDims) {}
    virtual void besselY(int /*n*/, const qData&, qDims) {}

    // ------------------------------------------------- numerical kernels
    // Table arrays (y, x) are element blocks the caller took with realData.
    virtual void reserved1InPlace(int /*n*/, qDims) {}
    virtual void reserved1(int /*n*/, const qData&, qDims) {}
    virtual void reserved2InPlace(int /*n*/, qDims) {}
    virtual void reserved2(int /*n*/, const qData&, qDims) {}
    virtual void linInterpInPlace(const double* /*y*/, const double* /*x*/, uint32_t /*n*/,
                                  qDims, int* /*err*/) {}
    virtual void linInterp(const double*, const double*, uint32_t, const qData& /*source*/,
                           qDims, int*) {}
    virtual void linInterpRowInPlace(const double*, const double*, uint32_t,
                                     const double* /*prepared*/, qDims) {}
    virtual void linInterpRow(const double*, const double*, uint32_t, const double*,
                              const qData&, qDims) {}
    virtual void splineInterpInPlace(const double*, const double*, uint32_t, qDims, int*) {}
    virtual void splineInterp(const double*, const double*, uint32_t, const qData&, qDims,
                              int*) {}
    virtual void splineInterpRowInPlace(const double*, const double*, uint32_t,
                                        const double* /*b*/, const double* /*c*/,
                                        const double* /*d*/, qDims) {}
    virtual void splineInterpRow(const double*, const double*, uint32_t, const double*,
                                 const double*, const double*, const qData&, qDims) {}
    virtual void fitLine(const double* /*x*/, const double* /*y*/, const double* /*sigma*/,
                         qDims) {}
    virtual void fitPolynomial(int /*toPowers*/, int /*terms*/, const double* /*x*/,
                               const double* /*y*/, const double* /*sigma*/, qDims, int*) {}
    virtual void fitBasis(const qData& /*basis*/, const double* /*y*/, const double* /*sigma*/,
                          qDims /*basisDims*/, int*) {}
    virtual void polyInPlace(const qData& /*coefficients*/, qDims /*coefDims*/, qDims) {}
    virtual void poly(const qData& /*coefficients*/, qDims /*coefDims*/, const qData& /*source*/,
                      qDims) {}
    virtual void fftShiftInPlace(qDims) {}
    virtual void fftShiftDimInPlace(int /*target*/, int /*level*/, qDims) {}
    virtual void fftShift(const qData&, qDims) {}
    virtual void fftShiftDim(const qData&, int /*target*/, int /*level*/, qDims) {}
    virtual void fftInPlace(int /*rank*/, qDims, int /*direction*/, int*) {}
    virtual void fftDimInPlace(int /*k*/, int /*rank*/, qDims, int /*direction*/, int*) {}
    virtual void rootOfSamples(const double* /*y*/, const double* /*x*/, qDims, int*) {}
    virtual void rootOfFunctionInPlace(const qFuncRef&, qDims, double /*tol*/, int*) {}
    virtual void rootOfFunction(const qFuncRef&, const qData&, qDims, double /*tol*/, int*) {}
    virtual void integSamplesInPlace(const double* /*x*/, qDims, int*) {}
    virtual void integSamples(const double* /*y*/, const double* /*x*/, qDims, int*) {}
    // The same with the samples as a value (a complex y integrates both of
    // its parts); by default its real block.
    virtual void integSamples(const qData& y, const double* x, qDims dims, int* err) {
        integSamples(y.realData(), x, dims, err);
    }
    virtual void integFunctionInPlace(const qFuncRef&, qDims, double /*eps*/, qFuncContext*) {}
    virtual void integFunction(const qFuncRef&, const qData&, qDims, double, qFuncContext*) {}
    virtual void defIntSamples(const double* /*y*/, const double* /*x*/, qDims,
                               const qData* /*low*/, const qData* /*high*/, int*) {}
    virtual void defIntFunctionInPlace(const qFuncRef&, const qData& /*low*/, qDims, double,
                                       qFuncContext*) {}
    virtual void defIntFunction(const qFuncRef&, const qData& /*low*/, const qData& /*high*/,
                                qDims, double, qFuncContext*) {}
    virtual void derivSamplesInPlace(const double* /*x*/, qDims, int*) {}
    virtual void derivSamples(const double* /*y*/, const double* /*x*/, qDims, int*) {}
    virtual void derivSamples(const qData& y, const double* x, qDims dims, int* err) {
        derivSamples(y.realData(), x, dims, err);
    }
    virtual void derivFunctionInPlace(const qFuncRef&, qDims, int*) {}
    virtual void derivFunction(const qFuncRef&, const qData&, qDims, int*) {}
    virtual void det(const qData& /*matrix*/, qDims, int*) {}
    virtual void trace(const qData& /*matrix*/, qDims) {}
    virtual void inverseInPlace(qDims, int*) {}
    virtual void inverse(const qData& /*matrix*/, qDims, int*) {}
    virtual void identity(qDims) {}
    virtual void linSol(const qData& /*A*/, const qData& /*b*/, qDims, int*) {}
    virtual void linSolSvd(const qData& /*A*/, const qData& /*b*/, qDims, int*) {}
    virtual void svd(qData* const* /*outputs*/, qDims, int /*mode*/) {}
    // The decomposition of a matrix of m rows and n columns into a nested
    // result of m + n + 1 rows of n: U, then V, then the singular values.
    virtual void svd(const qData& /*input*/, qDims /*resultDims*/, int* /*err*/) {}
    // The hidden diffraction built-in (nested arrays only): self is the
    // zeroed complex result of len(z) rows by len(w); poll (may be null) is
    // asked once per output row whether to stop.
    virtual void hfdi(qDims, const qData& /*A*/, qDims /*dimsA*/, const qData& /*s*/,
                      const qData& /*t*/, const qData& /*u*/, const qData& /*v*/,
                      const qData& /*w*/, const qData& /*z*/, int* /*err*/, qWorkPoll* /*poll*/) {}
    virtual void packComplex(const qData& /*source*/, qDims) {}
    virtual void unpackComplex(const qData& /*source*/, qDims) {}

    // ------------------------------------------------- string operations
    // Optional operands (a count) are passed as null pointers; the dims of
    // scalar operands are null.
    virtual void strLen(const qData& /*source*/, qDims) {}
    virtual void setLength(const qData& /*length*/, qDims, qDims /*lenDims*/) {}
    virtual void strUpper(const qData&, qDims) {}
    virtual void strLower(const qData&, qDims) {}
    virtual void strPos(const qData& /*text*/, const qData& /*sub*/, qDims /*dimsText*/,
                        qDims /*dimsSub*/) {}
    virtual void strSub(const qData& /*source*/, const qData& /*start*/, const qData* /*count*/,
                        qDims /*srcDims*/, qDims /*startDims*/, qDims /*countDims*/) {}
    virtual void strIns(const qData& /*position*/, const qData& /*text*/, qDims,
                        qDims /*posDims*/, qDims /*insDims*/) {}
    virtual void strDel(const qData& /*start*/, const qData* /*count*/, qDims,
                        qDims /*startDims*/, qDims /*countDims*/) {}
    virtual void strToNum(const qData& /*source*/, qDims) {}
    virtual void numToStr(qData& /*result*/, qDims) const {}

    // ------------------------------------------------- tests and helpers
    virtual void isOdd(const qData& /*source*/, qDims) {}
    virtual void isEven(const qData& /*source*/, qDims) {}
    virtual void bitmapToArrays(const qPixelImage& /*image*/, qDims, int* /*err*/) {}
    virtual void minMax(qDims, double* /*min*/, double* /*max*/) const {}
    virtual void extentWithWidth(qDims, const qData& /*width*/, qDims /*widthDims*/,
                                 double* /*low*/, double* /*high*/) const {}
    virtual void setTrue(qDims) {}

    // ------------------------------------------------- input and output
    // width 0 means free format followed by one blank; zero points at the
    // zero threshold (values strictly inside it print as 0 when it is <= 0.9).
    virtual void parseFrom(qDims, int /*argc*/, const char* const* /*argv*/) {}
    virtual std::ostream& writeText(qDims, std::ostream& out, const int* /*width*/,
                                    const double* /*zero*/) const {
        return out;
    }
    virtual int payloadSize(qDims) const { return 0; }
    virtual void readText(qDims, qTextSource&) {}
    virtual int readDataFile(qDims, qDataFile&) { return 0; }
    virtual void writeDataFile(qDims, qDataFile&, int /*width*/, const double* /*zero*/) const {}
    virtual void readElementFrom(qDims, const qData& /*text*/, int* /*pos*/) {}
    virtual void formatToString(qDims, qData& /*text*/, int /*precision*/, int /*width*/,
                                int /*flags*/, const double* /*zero*/) const {}
    virtual void readTextAt(int /*i*/, qTextSource&) {}
    virtual void readStreamAt(int /*i*/, std::istream&) {}
    virtual std::ostream& writeStreamAt(int /*i*/, std::ostream& out, int /*width*/,
                                        const double* /*zero*/) const {
        return out;
    }
    virtual void readString(qDims, qTextSource&) {}
    virtual void readLine(qDims, qDataFile&) {}
    virtual int readTape(qDims, qTape&) { return 0; }
    virtual int writeTape(qDims, qTape&) const { return 0; }
    virtual int readFile(qDims, qFileStream&) { return 0; }
    virtual int writeFile(qDims, qFileStream&) const { return 0; }
    virtual void trimToCString(qDims) {}
};
