// qBool: a truth value (Boolean variables of rank 0, comparison results,
// the constants TRUE and FALSE). One byte, 0 or 1.
#pragma once

#include "values/qdata.h"

// Holds one truth value and answers the general data interface with it, so that it can stand
// wherever an array operand may. Indexed methods ignore their index, which lets a scalar be paired
// with each element of an array. Comparisons work in two steps: the result object's greater, less
// and the like ask the left operand for its own isGreater or isLess, and store the answer as 0 or
// 1. The logical operators work on the bytes directly and so rely on that same range.
class qBool : public qData {
public:
    explicit qBool(char v = 0) : value(v) {}
    char value;

    qDataKind kind() const override { return qDataKind::Bool; }

    char boolValue() const override { return value; }
    char boolAt(uint32_t) const override { return value; }
    double realValue() const override { return value ? 1.0 : 0.0; }
    double realAt(uint32_t) const override { return value ? 1.0 : 0.0; }
    void* dataPointer() override { return &value; }
    // No new object is made: the element is this value itself, so writing through the pointer
    // changes it and the pointer lasts no longer than the object.
    qData* elementAt(uint32_t) override { return this; }
    void setBool(const char* b) override { value = *b; }
    void setBoolAt(uint32_t, const char* b) override { value = *b; }
    void fillFrom(qDims, const qData& v) override { value = v.boolValue(); }
    void zeroElements(qDims) override { value = 0; }
    void setTrue(qDims) override { value = 1; }
    void maskedAssign(const qData& source, qDims, const qData* mask, int invert) override;
    void zeroWhereMask(qDims, const qData* mask, int sense) override;
    // The source is read at i and the index matters there, while the destination has a single
    // place to write to.
    void assignElementOf(const qData& source, uint32_t i) override { value = source.boolAt(i); }
    void copyElement(uint32_t, const qData& source, uint32_t j) override { value = source.boolAt(j); }

    qData* newEmpty(qDims, int* err) const override;
    qData* clone(qDims, int* err) const override;

    // With false as 0 and true as 1 the value cannot be negative, so two of these six tests are
    // constants: non-negative holds and negative does not. Non-positive therefore means the same
    // as zero, and positive the same as non-zero.
    int isPositiveAt(uint32_t) const override { return value != 0; }
    int isNonNegativeAt(uint32_t) const override { return 1; }
    int isNegativeAt(uint32_t) const override { return 0; }
    int isNonPositiveAt(uint32_t) const override { return value == 0; }
    int isZeroAt(uint32_t) const override { return value == 0; }
    int isNonZeroAt(uint32_t) const override { return value != 0; }

    // The order is false below true: true > false compares 1 > 0 and gives 1. The indexed forms
    // pass i on to the other operand, so this one value can be compared with any element of an
    // array.
    int isGreater(const qData& o) const override { return sc(value) > sc(o.boolValue()); }
    int isGreaterAt(const qData& o, uint32_t i) const override { return sc(value) > sc(o.boolAt(i)); }
    int isGreaterEqual(const qData& o) const override { return sc(value) >= sc(o.boolValue()); }
    int isGreaterEqualAt(const qData& o, uint32_t i) const override {
        return sc(value) >= sc(o.boolAt(i));
    }
    int isLess(const qData& o) const override { return sc(value) < sc(o.boolValue()); }
    int isLessAt(const qData& o, uint32_t i) const override { return sc(value) < sc(o.boolAt(i)); }
    int isLessEqual(const qData& o) const override { return sc(value) <= sc(o.boolValue()); }
    int isLessEqualAt(const qData& o, uint32_t i) const override { return sc(value) <= sc(o.boolAt(i)); }
    // Equality compares the bytes, not their truth, so both sides must store true as the same
    // number.
    int isEqual(const qData& o) const override { return value == o.boolValue(); }
    int isEqualAt(const qData& o, uint32_t i) const override { return value == o.boolAt(i); }
    int isNotEqual(const qData& o) const override { return value != o.boolValue(); }
    int isNotEqualAt(const qData& o, uint32_t i) const override { return value != o.boolAt(i); }
    // A scalar has one element, so containing a value is the same as being equal to it.
    int contains(const qData& o, qDims) const override { return value == o.boolValue(); }

    // Comparisons of any two scalars into this truth value: the left
    // operand's own comparison decides.
    void greater(const qData& a, const qData& b, qDims, qDims) override { value = a.isGreater(b) != 0; }
    // The test against 0 turns the int answer into exactly 0 or 1 before it is narrowed to a char;
    // an answer of 256, for example, would otherwise be cut to 0.
    void greaterEqual(const qData& a, const qData& b, qDims, qDims) override {
        value = a.isGreaterEqual(b) != 0;
    }
    void less(const qData& a, const qData& b, qDims, qDims) override { value = a.isLess(b) != 0; }
    void lessEqual(const qData& a, const qData& b, qDims, qDims) override {
        value = a.isLessEqual(b) != 0;
    }
    void equal(const qData& a, const qData& b, qDims, qDims) override { value = a.isEqual(b) != 0; }
    void notEqual(const qData& a, const qData& b, qDims, qDims) override {
        value = a.isNotEqual(b) != 0;
    }
    // The source decides by its own sign test, asked at index 0, so a real or other numeric
    // operand is judged by its own value and not first reduced to a truth value.
    void testPositive(const qData& s, qDims) override { value = s.isPositiveAt(0) != 0; }
    void testNonNegative(const qData& s, qDims) override { value = s.isNonNegativeAt(0) != 0; }
    void testNegative(const qData& s, qDims) override { value = s.isNegativeAt(0) != 0; }
    void testNonPositive(const qData& s, qDims) override { value = s.isNonPositiveAt(0) != 0; }
    void testZero(const qData& s, qDims) override { value = s.isZeroAt(0) != 0; }
    void testNonZero(const qData& s, qDims) override { value = s.isNonZeroAt(0) != 0; }

    // The bitwise operators give the logical result because both bytes are 0 or 1, and the result
    // stays in that range: 1 & 0 is 0, 1 ^ 1 is 0. Both operands are evaluated, with no short
    // circuit.
    void logicalAndInPlace(const qData& b, qDims) override { value = value & b.boolValue(); }
    void logicalAnd(const qData& a, const qData& b, qDims, qDims) override {
        value = a.boolValue() & b.boolValue();
    }
    void logicalOrInPlace(const qData& b, qDims) override { value = value | b.boolValue(); }
    void logicalOr(const qData& a, const qData& b, qDims, qDims) override {
        value = a.boolValue() | b.boolValue();
    }
    void logicalXorInPlace(const qData& b, qDims) override { value = value ^ b.boolValue(); }
    void logicalXor(const qData& a, const qData& b, qDims, qDims) override {
        value = a.boolValue() ^ b.boolValue();
    }
    // Comparing with 0 keeps the result at 0 or 1; a bitwise complement would turn 1 into a
    // nonzero byte and so leave it true.
    void logicalNotInPlace(qDims) override { value = value == 0; }
    void logicalNot(const qData& s, qDims) override { value = s.boolValue() == 0; }

    // The one element is its own maximum and minimum, so both hand it to the result without
    // looking at what r held before.
    void max(qDims, qData& r) const override { r.setBool(&value); }
    void min(qDims, qData& r) const override { r.setBool(&value); }

    void isOdd(const qData& source, qDims) override;
    void isEven(const qData& source, qDims) override;

    void parseFrom(qDims, int argc, const char* const* argv) override;
    std::ostream& writeText(qDims, std::ostream& out, const int* width,
                            const double* zero) const override;
    // The one byte that the binary, tape and file stream writers put out.
    int payloadSize(qDims) const override { return 1; }
    // The whole value is its one element, so the indexed reader does the work; the index passed is
    // ignored there.
    void readText(qDims, qTextSource& in) override { readTextAt(0, in); }
    int readDataFile(qDims, qDataFile& file) override;
    void writeDataFile(qDims, qDataFile& file, int width, const double* zero) const override;
    void readElementFrom(qDims, const qData& text, int* pos) override;
    void formatToString(qDims, qData& text, int precision, int width, int flags,
                        const double* zero) const override;
    void readTextAt(int, qTextSource& in) override;
    void readStreamAt(int, std::istream& in) override;
    std::ostream& writeStreamAt(int, std::ostream& out, int width,
                                const double* zero) const override;
    int readTape(qDims, qTape& tape) override;
    int writeTape(qDims, qTape& tape) const override;
    int readFile(qDims, qFileStream& file) override;
    int writeFile(qDims, qFileStream& file) const override;

private:
    // Whether plain char is signed depends on the platform; the cast fixes one ordering for the
    // relational tests everywhere. Equality needs no such cast, since both sides are converted
    // alike.
    static signed char sc(char c) { return static_cast<signed char>(c); }
};

// Parity of a whole real number of any size: 1 odd, 0 even, -1 not an integer.
int qParity(double x);
