// qStrArray: a one-dimensional array of strings, and the leaf row of string
// arrays of higher rank. Besides the strings it may keep a pointer list:
// entry i is the address of string i's characters, which is how a user DLL
// receives a string array. Every operation that can move a string's
// characters refreshes the list.
#pragma once

#include "values/qelemarray.h"

class qStrArray : public qElemArray<std::string, qStrArray> {
    using Base = qElemArray<std::string, qStrArray>;

public:
    // n empty strings; with withList also the pointer list (a list that
    // cannot be allocated releases the strings, so isValid answers 0).
    qStrArray(uint32_t n, bool withList = false);
    qStrArray(uint32_t n, const std::string* source);
    // Copies of n strings of source, with the pointer list `list` (room for
    // n entries, the array's own from here) filled as they are made.
    qStrArray(uint32_t n, const std::string* source, char** list);
    ~qStrArray() override;

    qDataKind kind() const override { return qDataKind::StrArray; }

    const std::string& stringValue() const override { return elems_ ? elems_[0] : qEmptyString(); }
    const std::string& stringAt(uint32_t i) const override { return elems_[i]; }
    std::string* stringData() const override { return elems_; }
    // What a user DLL receives: the pointer list (null when there is none).
    void* dataPointer() override { return list_; }
    char** pointerList() const { return list_; }
    void setString(const std::string& s) override;
    void setStringAt(uint32_t i, const std::string& s) override;
    void appendRowPointers(qDims dims, void** realList, void**, int* counter) override;
    void freeElements(qDims) override;
    void zeroElements(qDims dims) override;

    qData* convertedCopy(qDims dims, int rank, int type, int* err) const override;
    void resizeConverted(qDims oldDims, qDims newDims, int rank, int type, int* err) override;

    int isPositiveAt(uint32_t i) const override { return !elems_[i].empty(); }
    int isNonNegativeAt(uint32_t) const override { return 1; }
    int isNegativeAt(uint32_t) const override { return 0; }
    int isNonPositiveAt(uint32_t i) const override { return elems_[i].empty(); }
    int isZeroAt(uint32_t i) const override { return elems_[i].empty(); }
    int isNonZeroAt(uint32_t i) const override { return !elems_[i].empty(); }
    int isGreater(const qData& o) const override { return elems_[0].compare(o.stringValue()) > 0; }
    int isGreaterAt(const qData& o, uint32_t i) const override { return elems_[i].compare(o.stringAt(i)) > 0; }
    int isGreaterEqual(const qData& o) const override { return elems_[0].compare(o.stringValue()) >= 0; }
    int isGreaterEqualAt(const qData& o, uint32_t i) const override {
        return elems_[i].compare(o.stringAt(i)) >= 0;
    }
    int isLess(const qData& o) const override { return elems_[0].compare(o.stringValue()) < 0; }
    int isLessAt(const qData& o, uint32_t i) const override { return elems_[i].compare(o.stringAt(i)) < 0; }
    int isLessEqual(const qData& o) const override { return elems_[0].compare(o.stringValue()) <= 0; }
    int isLessEqualAt(const qData& o, uint32_t i) const override {
        return elems_[i].compare(o.stringAt(i)) <= 0;
    }
    int isEqual(const qData& o) const override { return elems_[0] == o.stringValue(); }
    int isEqualAt(const qData& o, uint32_t i) const override { return elems_[i] == o.stringAt(i); }
    int isNotEqual(const qData& o) const override { return elems_[0] != o.stringValue(); }
    int isNotEqualAt(const qData& o, uint32_t i) const override { return elems_[i] != o.stringAt(i); }
    int contains(const qData& v, qDims dims) const override;

    void addInPlace(const qData& b, qDims dims) override;
    void add(const qData& a, const qData& b, qDims dA, qDims dB) override;

    void max(qDims dims, qData& r) const override;
    void min(qDims dims, qData& r) const override;
    int locate(qDims dims, const qData& v) const override;
    void locateWrap(qDims dims, const qData& v, int* result) const override { *result = locate(dims, v); }
    int locMax(qDims dims) const override;
    int locMin(qDims dims) const override;
    void sortInPlace(qDims dims) override;
    void sortedCopy(const qData& source, qDims dims) override;

    void setLength(const qData& length, qDims dims, qDims lenDims) override;
    void strUpper(const qData& source, qDims dims) override;
    void strLower(const qData& source, qDims dims) override;
    void strSub(const qData& source, const qData& start, const qData* count, qDims srcDims,
                qDims startDims, qDims countDims) override;
    void strIns(const qData& position, const qData& text, qDims dims, qDims posDims,
                qDims insDims) override;
    void strDel(const qData& start, const qData* count, qDims dims, qDims startDims,
                qDims countDims) override;
    void trimToCString(qDims dims) override;

    void parseFrom(qDims, int argc, const char* const* argv) override;
    std::ostream& writeText(qDims, std::ostream& out, const int* width,
                            const double* zero) const override;
    // Each string in its counted form: u16 length, the bytes, a NUL.
    int payloadSize(qDims dims) const override;
    void readText(qDims, qTextSource& in) override;
    void readTextAt(int i, qTextSource& in) override;
    void readString(qDims, qTextSource& in) override;
    void readLine(qDims, qDataFile& file) override;
    int readDataFile(qDims, qDataFile& file) override;
    void readStreamAt(int i, std::istream& in) override;
    void writeDataFile(qDims, qDataFile& file, int width, const double* zero) const override;
    std::ostream& writeStreamAt(int i, std::ostream& out, int width,
                                const double* zero) const override;
    void readElementFrom(qDims, const qData& text, int* pos) override;
    void formatToString(qDims, qData& text, int precision, int width, int flags,
                        const double* zero) const override;
    int readTape(qDims, qTape& tape) override;
    int writeTape(qDims, qTape& tape) const override;
    int readFile(qDims, qFileStream& file) override;
    int writeFile(qDims, qFileStream& file) const override;

    // Refreshes the pointer list for the first `upTo` elements.
    void afterChange(uint32_t upTo) { afterChangeRange(0, upTo); }
    // Refreshes the pointer list for the elements from `from` up to `to`.
    void afterChangeRange(uint32_t from, uint32_t to);

private:
    bool buildList(uint32_t n);
    void refreshAll() { afterChange(cap_); }

    char** list_ = nullptr;
    uint32_t listCount_ = 0;
};
