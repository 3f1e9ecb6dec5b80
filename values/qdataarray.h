// qDataArray: the outer dimension of every value of rank 2 or more (matrices
// included). It holds one row per index of its first dimension; the rows of
// a rank-2 array are one-dimensional typed arrays, the rows of a deeper one
// are again qDataArray objects. Like every value it does not know its shape:
// it reads dims[0] as its row count and hands dims + 1 to each row.
//
// Besides the tree the top array keeps flat lists of the element blocks of
// all its leaf rows in row-major order (for strings: one entry per string),
// and, for complex values, of their imaginary blocks. The lists give the
// sums along a dimension, the transforms and the matrix routines every row
// by index in constant time. They point into the rows' storage and own
// nothing.
//
// Almost every operation is carried out by handing it to the rows: row i
// receives each value argument v as v.elementAt(i), which is row i of a
// nested operand and the operand itself for a scalar or any other kind.
#pragma once

#include "values/qdata.h"

// The element functions a nested array hands to its rows, one list for the
// declarations here and the definitions beside them.
#define QDA_ELEMENT_FUNCTIONS(X) \
    X(abs) X(abs2) X(arg) X(conjugate) X(sign) X(sqrt) X(ln) X(log10) X(sin) X(cos) X(tan) X(cot) \
    X(sec) X(csc) X(asin) X(acos) X(atan) X(acot) X(sinh) X(cosh) X(tanh) X(coth) X(sech) X(csch) \
    X(asinh) X(acosh) X(atanh) X(acoth) X(exp) X(rand) X(erf) X(gamma) X(gammaLn)

class qDataArray : public qData {
public:
    // A new array with a zero-filled table of `rows` row pointers and no
    // lists; isValid answers 0 when the table could not be allocated.
    explicit qDataArray(uint32_t rows);
    // Frees the row table and the lists, never the rows: the owner calls
    // freeElements first.
    ~qDataArray() override;

    qDataKind kind() const override { return qDataKind::DataArray; }

    // --------------------------------------------------------------- access
    int isValid() const override { return rows_ != nullptr; }
    const std::string& stringValue() const override;
    char boolValue() const override;
    double realValue() const override;
    double imagValue() const override;
    qData* elementAt(uint32_t i) override { return rows_ ? rows_[i] : nullptr; }
    qData** rowTable() const override { return rows_; }
    void setRowAt(uint32_t i, qData* row) override { rows_[i] = row; }

    int allImagZero(qDims) const override;
    int allRealZero(qDims) const override;
    int anyNegative(qDims) const override;
    int anyNonPositive(qDims) const override;
    int anyOutsideClosedUnit(qDims) const override;
    int anyOutsideOpenUnit(qDims) const override;
    int anyInsideOpenUnit(qDims) const override;
    int anyInsideClosedUnit(qDims) const override;

    void fillReal(qDims, const double* x) override;
    void fillFrom(qDims, const qData& v) override;
    void zeroElements(qDims) override;

    // ------------------------------------------------------ tree management
    void buildShape(qDims, int rank, int type, int* err) override;
    // The same for a Real result that its maker writes in full, every
    // element, before anything reads it: the rows are not zeroed first (a
    // pass over the whole value saved for an operator's result).
    void buildShapeToOverwrite(qDims, int rank, int* err);
    void buildRows(qDims, int rank, int type, void** realList, void** imagList, int* counter,
                   int* err) override;
    void appendRowPointers(qDims, void** realList, void** imagList, int* counter) override;
    void prepareRowPointers(qDims, int rank, int type, int* err) override;
    void keepRealRowPointers() override;
    void keepImagRowPointers() override;
    void promoteRowsToComplex(qDims, int rank, int* err) override;
    void rowsToRealPart(qDims, int rank, int* err) override;
    void rowsToImagPart(qDims, int rank, int* err) override;

    // Counts the entries of the lists for a shape (leaf rows; strings for
    // VT_STRING) and keeps the count; 35 when the list would not fit a block.
    uint32_t leafRowCount(qDims, int rank, int type, int* err);
    static std::uint64_t shapeBytes(qDims, int rank, int type);
    // Refills the existing lists in place after rows changed their blocks or
    // places (nothing when there are no lists).
    void collectRowPointers(qDims);
    void** leafBlocks() const { return leaf_; }
    void** leafImagBlocks() const { return leafImag_; }
    uint32_t leafCount() const { return leafCount_; }

    // ----------------------------------------- copies and shape changes
    qData* newEmpty(qDims, int* err) const override;
    qData* clone(qDims, int* err) const override;
    qData* convertedCopy(qDims, int rank, int type, int* err) const override;
    void resize(qDims oldDims, qDims newDims, int* err) override;
    void resizeConverted(qDims oldDims, qDims newDims, int rank, int type, int* err) override;
    void maskedAssign(const qData& source, qDims, const qData* mask, int invert) override;
    void assignImagPart(const qData& source, qDims) override;
    void zeroWhereMask(qDims, const qData* mask, int sense) override;
    void divideByZero(const qData& source, qDims) override;
    void freeElements(qDims) override;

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
    // Outer operations: row i = a's element i combined with the whole row b;
    // the second argument is the row count.
    void addBroadcast(const qData& a, uint32_t rowCount, const qData& b, uint32_t n) override;
    void subtractBroadcast(const qData& a, uint32_t rowCount, const qData& b, uint32_t n) override;
    void multiplyBroadcast(const qData& a, uint32_t rowCount, const qData& b, uint32_t n) override;
    void divideBroadcast(const qData& a, uint32_t rowCount, const qData& b, uint32_t n) override;
    void powerBroadcast(const qData& a, uint32_t rowCount, const qData& b, uint32_t n) override;
    void linearProduct(const qData& a, const qData& b, qDims dimsA, qDims dimsB, int mode) override;
    void factorialInPlace(qDims, int* err) override;
    void factorial(const qData& source, qDims, int* err) override;
    void negateInPlace(qDims) override;
    void negate(const qData& source, qDims) override;

    // ------------------------------------------- tests and comparisons
    void testPositive(const qData& s, qDims) override;
    void testNonNegative(const qData& s, qDims) override;
    void testNegative(const qData& s, qDims) override;
    void testNonPositive(const qData& s, qDims) override;
    void testZero(const qData& s, qDims) override;
    void testNonZero(const qData& s, qDims) override;
    void greater(const qData& a, const qData& b, qDims, qDims) override;
    void greaterEqual(const qData& a, const qData& b, qDims, qDims) override;
    void less(const qData& a, const qData& b, qDims, qDims) override;
    void lessEqual(const qData& a, const qData& b, qDims, qDims) override;
    void equal(const qData& a, const qData& b, qDims, qDims) override;
    void notEqual(const qData& a, const qData& b, qDims, qDims) override;
    int contains(const qData& x, qDims) const override;

    void logicalAndInPlace(const qData& b, qDims) override;
    void logicalAnd(const qData& a, const qData& b, qDims, qDims) override;
    void logicalOrInPlace(const qData& b, qDims) override;
    void logicalOr(const qData& a, const qData& b, qDims, qDims) override;
    void logicalXorInPlace(const qData& b, qDims) override;
    void logicalXor(const qData& a, const qData& b, qDims, qDims) override;
    void logicalNotInPlace(qDims) override;
    void logicalNot(const qData& s, qDims) override;
    void setTrue(qDims) override;

    // ------------------------------------------------ reductions, searches
    void max(qDims, qData& r) const override;
    void min(qDims, qData& r) const override;
    void sum(qDims, qData& r) const override;
    void product(qDims, qData& r) const override;
    void locateWrap(qDims, const qData& x, int* position) const override;
    void sumAlong(int rank, qDims, qData& result, qDims resultDims, int k, int* err) const override;
    void productAlong(int rank, qDims, qData& result, qDims resultDims, int k, int* err) const override;
    void minMax(qDims, double* lo, double* hi) const override;
    void extentWithWidth(qDims, const qData& width, qDims widthDims, double* lo,
                         double* hi) const override;

    // ------------------------------------------------- element functions
#define QDA_PAIR(Name)                        \
    void Name##InPlace(qDims) override;       \
    void Name(const qData& s, qDims) override;
    QDA_ELEMENT_FUNCTIONS(QDA_PAIR)
#undef QDA_PAIR
#define QDA_STEP(Name)                                    \
    void Name##InPlace(qDims, double step) override;      \
    void Name(const qData& s, qDims, double step) override;
    QDA_STEP(round)
    QDA_STEP(floor)
    QDA_STEP(ceil)
    QDA_STEP(trunc)
#undef QDA_STEP
#define QDA_ORDER(Name)                                    \
    void Name##InPlace(int order, qDims) override;         \
    void Name(int order, const qData& s, qDims) override;
    QDA_ORDER(besselJ)
    QDA_ORDER(besselY)
    QDA_ORDER(reserved1)
    QDA_ORDER(reserved2)
#undef QDA_ORDER
    void atan2InPlace(const qData& x, qDims) override;
    void atan2(const qData& y, const qData& x, qDims, qDims) override;

    // ------------------------------------------------- numerical kernels
    // One table of slopes (or spline coefficients) for all rows.
    void linInterpInPlace(const double* y, const double* x, uint32_t count, qDims, int* err) override;
    void linInterp(const double* y, const double* x, uint32_t count, const qData& source, qDims,
                   int* err) override;
    void splineInterpInPlace(const double* y, const double* x, uint32_t count, qDims, int* err) override;
    void splineInterp(const double* y, const double* x, uint32_t count, const qData& source, qDims,
                      int* err) override;
    // Transforms on the leaf lists (a complex array).
    void fftInPlace(int rank, qDims, int direction, int* err) override;
    void fftDimInPlace(int k, int rank, qDims, int direction, int* err) override;
    // Matrices of rank 2.
    void inverseInPlace(qDims, int* err) override;
    void inverse(const qData& matrix, qDims, int* err) override;
    // self: m + n + 1 rows of n = dims[1] elements (U, V, singular values)
    // for an input of m = dims[0] - n - 1 rows.
    using qData::svd;
    void svd(const qData& input, qDims, int* err) override;
    void linInterpRowInPlace(const double* y, const double* x, uint32_t n, const double* slopes,
                             qDims) override;
    void linInterpRow(const double* y, const double* x, uint32_t n, const double* slopes,
                      const qData& source, qDims) override;
    void splineInterpRowInPlace(const double* y, const double* x, uint32_t n, const double* b,
                                const double* c, const double* d, qDims) override;
    void splineInterpRow(const double* y, const double* x, uint32_t n, const double* b,
                         const double* c, const double* d, const qData& source, qDims) override;
    void polyInPlace(const qData& coef, qDims coefDims, qDims) override;
    void poly(const qData& coef, qDims coefDims, const qData& source, qDims) override;
    void fftShiftInPlace(qDims) override;
    void fftShiftDimInPlace(int target, int level, qDims) override;
    void fftShift(const qData& source, qDims) override;
    void fftShiftDim(const qData& source, int target, int level, qDims) override;
    void rootOfFunctionInPlace(const qFuncRef& f, qDims, double tol, int* err) override;
    void rootOfFunction(const qFuncRef& f, const qData& source, qDims, double tol, int* err) override;
    void defIntFunctionInPlace(const qFuncRef& f, const qData& high, qDims, double eps,
                               qFuncContext* ctx) override;
    void defIntFunction(const qFuncRef& f, const qData& low, const qData& high, qDims, double eps,
                        qFuncContext* ctx) override;
    void derivFunctionInPlace(const qFuncRef& f, qDims, int* err) override;
    void derivFunction(const qFuncRef& f, const qData& source, qDims, int* err) override;
    void identity(qDims) override;
    // The diffraction integral (qhfdi.cpp): self is the complex result.
    void hfdi(qDims, const qData& A, qDims dimsA, const qData& s, const qData& t, const qData& u,
              const qData& v, const qData& w, const qData& z, int* err, qWorkPoll* poll) override;
    void packComplex(const qData& source, qDims) override;
    void unpackComplex(const qData& target, qDims) override;

    // ------------------------------------------------- string operations
    void strLen(const qData& source, qDims) override;
    void setLength(const qData& length, qDims, qDims lenDims) override;
    void strUpper(const qData& source, qDims) override;
    void strLower(const qData& source, qDims) override;
    void strPos(const qData& text, const qData& sub, qDims dimsText, qDims dimsSub) override;
    void strSub(const qData& source, const qData& start, const qData* count, qDims srcDims,
                qDims startDims, qDims countDims) override;
    void strIns(const qData& position, const qData& text, qDims, qDims posDims, qDims insDims) override;
    void strDel(const qData& start, const qData* count, qDims, qDims startDims, qDims countDims) override;
    void strToNum(const qData& source, qDims) override;
    void numToStr(qData& result, qDims) const override;
    void isOdd(const qData& source, qDims) override;
    void isEven(const qData& source, qDims) override;
    // A Real matrix receives the picture's colours R*65536 + G*256 + B:
    // element x of row y is pixel (x, y); only the part that both cover.
    void bitmapToArrays(const qPixelImage& image, qDims dims, int* err) override;

    // ------------------------------------------------- input and output
    std::ostream& writeText(qDims, std::ostream& out, const int* width,
                            const double* zero) const override;
    int payloadSize(qDims) const override;
    void readText(qDims, qTextSource& in) override;
    int readDataFile(qDims, qDataFile& file) override;
    void writeDataFile(qDims, qDataFile& file, int width, const double* zero) const override;
    void readElementFrom(qDims, const qData& text, int* pos) override;
    void formatToString(qDims, qData& text, int precision, int width, int flags,
                        const double* zero) const override;
    void readString(qDims, qTextSource& in) override;
    void readLine(qDims, qDataFile& file) override;
    int readTape(qDims, qTape& tape) override;
    int writeTape(qDims, qTape& tape) const override;
    int readFile(qDims, qFileStream& file) override;
    int writeFile(qDims, qFileStream& file) const override;
    void trimToCString(qDims) override;

private:
    void buildShapeOf(qDims, int rank, int type, bool zeroed, int* err);
    void buildRowsOf(qDims, int rank, int type, void** realList, void** imagList, int* counter, bool zeroed,
                     int* err);
    // Rows visited: dims[0], or the table's own length when no vector is
    // given (a release without the shape).
    uint32_t rowCount(qDims dims) const { return rows_ ? (dims ? dims[0] : tableLength_) : 0; }
    // The rank and element type of the tree, read from its rows.
    bool treeShape(int* rank, int* type) const;
    void freeLists();
    template <class Tail>
    void binaryRows(const qData& a, const qData& b, qDims dA, qDims dB,
                    void (qData::*op)(const qData&, const qData&, qDims, qDims), Tail tail);
    template <bool Product>
    void reduceAlong(int rank, qDims, qData& result, qDims resultDims, int k, int* err) const;
    void halfSwapRows(uint32_t n);

    qData** rows_ = nullptr;
    void** leaf_ = nullptr;
    void** leafImag_ = nullptr;
    uint32_t leafCount_ = 0;
    uint32_t tableLength_ = 0;
};
