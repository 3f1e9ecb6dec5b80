// qBoolArray: a one-dimensional array of truth bytes (0 or 1): comparison
// and sign-test results, masks of masked assignment, operands of the logical
// operators. Structure variables keep their raw bytes in the same kind.
#pragma once

#include "values/qelemarray.h"

// Stores truth values as single bytes in elems_ and answers both scalar-style and indexed
// questions about them. Calls without an index look at element 0, while the At forms take an index
// that the caller must keep in range. Tests, comparisons and logical operations of other values
// write their results into this array, and the in-place logical forms use its present bytes as the
// left operand. Sign tests here treat a byte as plain truth, but the ordering relations compare
// signed byte values, so the two views part ways for bytes other than 0 and 1.
class qBoolArray : public qElemArray<char, qBoolArray> {
    using Base = qElemArray<char, qBoolArray>;

public:
    // Explicit, so that a plain count is not silently converted to an array when an argument is
    // passed.
    explicit qBoolArray(uint32_t n) : Base(n) {}
    qBoolArray(uint32_t n, const char* source) : Base(n, source) {}

    qDataKind kind() const override { return qDataKind::BoolArray; }

    // An array without storage reads as false here. The indexed form below has no such check and
    // needs both storage and a valid index.
    char boolValue() const override { return elems_ ? elems_[0] : 0; }
    char boolAt(uint32_t i) const override { return elems_[i]; }
    // Collapses the byte to 0.0 or 1.0: a byte of 5 reads as 1.0 here, while boolValue returns the
    // 5 itself.
    double realValue() const override { return elems_ && elems_[0] ? 1.0 : 0.0; }
    double realAt(uint32_t i) const override { return elems_[i] ? 1.0 : 0.0; }
    void* dataPointer() override { return elems_; }
    // Const only for the object: the returned pointer is writable, and a write through it changes
    // this array's elements.
    char* boolData() const override { return elems_; }
    // Exposes the address of the pointer member, not the data, so a write through it replaces the
    // storage pointer itself. Despite the name, the elements behind it are one-byte chars and must
    // not be read as doubles.
    void** realDataField() override { return reinterpret_cast<void**>(&elems_); }
    // Copies the byte as it is, without reducing it to 0 or 1, and needs storage for at least one
    // element.
    void setBool(const char* b) override { elems_[0] = *b; }
    void setBoolAt(uint32_t i, const char* b) override { elems_[i] = *b; }
    void setTrue(qDims dims) override;
    void zeroElements(qDims dims) override;
    void appendRowPointers(qDims, void** realList, void**, int* counter) override;

    // Any nonzero byte counts as positive, even one whose signed value is below zero, such as
    // 0xFF.
    int isPositiveAt(uint32_t i) const override { return elems_[i] != 0; }
    // Truth bytes have no negative side, so this test and the next give fixed answers and do not
    // look at the index.
    int isNonNegativeAt(uint32_t) const override { return 1; }
    int isNegativeAt(uint32_t) const override { return 0; }
    int isNonPositiveAt(uint32_t i) const override { return elems_[i] == 0; }
    int isZeroAt(uint32_t i) const override { return elems_[i] == 0; }
    int isNonZeroAt(uint32_t i) const override { return elems_[i] != 0; }
    // Orders false before true by the signed byte: 1 > 0 holds, while 0xFF counts as -1 and lies
    // below 0. Only the first element of each side takes part, so this array needs storage.
    int isGreater(const qData& o) const override { return sc(elems_[0]) > sc(o.boolValue()); }
    int isGreaterAt(const qData& o, uint32_t i) const override { return sc(elems_[i]) > sc(o.boolAt(i)); }
    int isGreaterEqual(const qData& o) const override { return sc(elems_[0]) >= sc(o.boolValue()); }
    int isGreaterEqualAt(const qData& o, uint32_t i) const override {
        return sc(elems_[i]) >= sc(o.boolAt(i));
    }
    int isLess(const qData& o) const override { return sc(elems_[0]) < sc(o.boolValue()); }
    int isLessAt(const qData& o, uint32_t i) const override { return sc(elems_[i]) < sc(o.boolAt(i)); }
    int isLessEqual(const qData& o) const override { return sc(elems_[0]) <= sc(o.boolValue()); }
    int isLessEqualAt(const qData& o, uint32_t i) const override {
        return sc(elems_[i]) <= sc(o.boolAt(i));
    }
    // Equality compares bytes, not truth: 1 and 2 are both true yet unequal. Both sides are plain
    // char, so no sign conversion is needed.
    int isEqual(const qData& o) const override { return elems_[0] == o.boolValue(); }
    int isEqualAt(const qData& o, uint32_t i) const override { return elems_[i] == o.boolAt(i); }
    int isNotEqual(const qData& o) const override { return elems_[0] != o.boolValue(); }
    int isNotEqualAt(const qData& o, uint32_t i) const override { return elems_[i] != o.boolAt(i); }

    // Element tests and comparisons of other values into this array.
    void testPositive(const qData& s, qDims dims) override;
    void testNonNegative(const qData& s, qDims dims) override;
    void testNegative(const qData& s, qDims dims) override;
    void testNonPositive(const qData& s, qDims dims) override;
    void testZero(const qData& s, qDims dims) override;
    void testNonZero(const qData& s, qDims dims) override;
    void greater(const qData& a, const qData& b, qDims dA, qDims dB) override;
    void greaterEqual(const qData& a, const qData& b, qDims dA, qDims dB) override;
    void less(const qData& a, const qData& b, qDims dA, qDims dB) override;
    void lessEqual(const qData& a, const qData& b, qDims dA, qDims dB) override;
    void equal(const qData& a, const qData& b, qDims dA, qDims dB) override;
    void notEqual(const qData& a, const qData& b, qDims dA, qDims dB) override;

    void logicalAndInPlace(const qData& b, qDims dims) override;
    void logicalAnd(const qData& a, const qData& b, qDims dA, qDims dB) override;
    void logicalOrInPlace(const qData& b, qDims dims) override;
    void logicalOr(const qData& a, const qData& b, qDims dA, qDims dB) override;
    void logicalXorInPlace(const qData& b, qDims dims) override;
    void logicalXor(const qData& a, const qData& b, qDims dA, qDims dB) override;
    void logicalNotInPlace(qDims dims) override;
    void logicalNot(const qData& s, qDims dims) override;

    int contains(const qData& v, qDims dims) const override;
    void max(qDims dims, qData& r) const override;
    void min(qDims dims, qData& r) const override;
    int locate(qDims dims, const qData& v) const override;
    // Delivers the same position as locate through result, which must point to a valid int.
    void locateWrap(qDims dims, const qData& v, int* result) const override { *result = locate(dims, v); }
    int locMax(qDims dims) const override;
    int locMin(qDims dims) const override;
    void sortInPlace(qDims dims) override;
    void sortedCopy(const qData& source, qDims dims) override;

    void isOdd(const qData& source, qDims dims) override;
    void isEven(const qData& source, qDims dims) override;

    void parseFrom(qDims, int argc, const char* const* argv) override;
    std::ostream& writeText(qDims, std::ostream& out, const int* width,
                            const double* zero) const override;
    // One byte per element, so the element count is also the size in bytes. It must fit in an int.
    int payloadSize(qDims dims) const override { return static_cast<int>(qCount(dims)); }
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
    // Whether plain char is signed depends on the platform. The cast fixes the order everywhere:
    // 0x80 is -128 and comes before 0.
    static signed char sc(char c) { return static_cast<signed char>(c); }
};
