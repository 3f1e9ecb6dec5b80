/*
 * Fills and reads blocks of one-byte truth values: comparisons and sign tests of other operands,
 * logic, searches, sorting, parity and input and output. The public operations mostly hand elems_
 * and a choice of test or operator to a few local helpers, which run the loop in paced blocks so
 * that long work can be stopped between them. Dimensions come from the caller with each call, a
 * null pointer standing for a scalar operand; the block must already be large enough for the
 * result. Results are written as exactly 0 or 1, on which the bitwise logic and the byte
 * comparisons in the searches depend.
 */
#include "values/qboolarray.h"

#include <sstream>

#include "foundation/qstream.h"
#include "values/qbool.h"
#include "values/qdatafile.h"
#include "values/qtextsource.h"
#include "values/qvalueio.h"
#include "values/qworkpoll.h"

namespace {
// f(i) for i in [from, to), in paced blocks (values/qworkpoll.h): a stopped
// loop leaves the elements after its block as they were.
template <class F> void each(uint32_t from, uint32_t to, F f) {
    // The counts are unsigned, so from = 5 and to = 3 would otherwise wrap to a range of more than
    // four thousand million elements. Equal bounds are common: they are the empty tail of two
    // arrays of the same length.
    if (to <= from) return;
    // The poll counts from 0, so its blocks are shifted by from: the range 3 to 8 is paced as 0 to
    // 5, and f sees 3 to 7.
    qWorkPollPaced(to - from, [&](uint32_t b, uint32_t e) {
        for (uint32_t i = from + b; i < from + e; ++i) f(i);
    });
}
template <class F> void each(uint32_t n, F f) { each(0u, n, f); }

// The first i in [0, n) for which hit(i), else n, in paced blocks.
template <class Hit> uint32_t firstWhere(uint32_t n, Hit hit) {
    // The value n doubles as "not found", which callers test for with a comparison against the
    // count.
    uint32_t found = n;
    qWorkPollPaced(n, [&](uint32_t b, uint32_t e) {
        // The test on found keeps the first hit: it ends this block early and makes the loop in
        // any later block end at once.
        for (uint32_t i = b; i < e && found == n; ++i)
            if (hit(i)) found = i;
    });
    return found;
}

using AtTest = int (qData::*)(uint32_t) const;
using AtRel = int (qData::*)(const qData&, uint32_t) const;

// self[i] = a REL b over the broadcast pairs; beyond the shorter array the
// missing elements count as zero, so the longer one's sign test decides.
void compareInto(char* r, const qData& a, const qData& b, qDims dA, qDims dB, AtRel rel,
                 AtTest tailA, AtTest tailB) {
    // With two arrays the result has as many elements as the longer one, so r needs room for that
    // many. At most one of the two tail loops below runs, since m equals the smaller count.
    if (dA && dB) {
        uint32_t nA = dA[0], nB = dB[0], m = nA < nB ? nA : nB;
        each(m, [&](uint32_t i) { r[i] = (a.*rel)(b, i) != 0; });
        each(m, nA, [&](uint32_t i) { r[i] = (a.*tailA)(i) != 0; });
        each(m, nB, [&](uint32_t i) { r[i] = (b.*tailB)(i) != 0; });
    } else {
        // At least one operand is a scalar here. The array sets the count, the same index goes to
        // both operands, and a scalar such as qBool ignores it. Two scalars give one element.
        uint32_t n = dA ? dA[0] : (dB ? dB[0] : 1u);
        each(n, [&](uint32_t i) { r[i] = (a.*rel)(b, i) != 0; });
    }
}

// Each element of s is judged by the source's own virtual test, so the member pointer still
// reaches the override of its actual type.
void testInto(char* r, const qData& s, qDims dims, AtTest test) {
    each(qCount(dims), [&](uint32_t i) { r[i] = (s.*test)(i) != 0; });
}
}  // namespace

// Without a block the call does nothing. Filling by bytes is right because each element is one
// byte and true is 1.
void qBoolArray::setTrue(qDims dims) {
    if (elems_)
        qWorkPollPaced(qCount(dims), [&](uint32_t b, uint32_t e) { std::memset(elems_ + b, 1, e - b); });
}

void qBoolArray::zeroElements(qDims dims) {
    if (elems_)
        qWorkPollPaced(qCount(dims), [&](uint32_t b, uint32_t e) { std::memset(elems_ + b, 0, e - b); });
}

// Adds one entry, the block itself and not a copy, and moves the shared counter on so that the
// next caller appends behind it. The entry is good only while this block exists.
void qBoolArray::appendRowPointers(qDims, void** realList, void**, int* counter) {
    realList[(*counter)++] = elems_;
}

void qBoolArray::testPositive(const qData& s, qDims d) { testInto(elems_, s, d, &qData::isPositiveAt); }
void qBoolArray::testNonNegative(const qData& s, qDims d) {
    testInto(elems_, s, d, &qData::isNonNegativeAt);
}
void qBoolArray::testNegative(const qData& s, qDims d) { testInto(elems_, s, d, &qData::isNegativeAt); }
void qBoolArray::testNonPositive(const qData& s, qDims d) {
    testInto(elems_, s, d, &qData::isNonPositiveAt);
}
void qBoolArray::testZero(const qData& s, qDims d) { testInto(elems_, s, d, &qData::isZeroAt); }
void qBoolArray::testNonZero(const qData& s, qDims d) { testInto(elems_, s, d, &qData::isNonZeroAt); }

// The second tail test is the mirrored one: past the end of a the question is 0 > b, which holds
// where b is negative. For a = (2, 5) and b = (3, 4, -1) the pairs give 0 and 1, and the tail
// gives 1.
void qBoolArray::greater(const qData& a, const qData& b, qDims dA, qDims dB) {
    compareInto(elems_, a, b, dA, dB, &qData::isGreaterAt, &qData::isPositiveAt, &qData::isNegativeAt);
}
// Past the end of b the question is a >= 0, and past the end of a it is 0 >= b, hence non-negative
// for one tail and non-positive for the other.
void qBoolArray::greaterEqual(const qData& a, const qData& b, qDims dA, qDims dB) {
    compareInto(elems_, a, b, dA, dB, &qData::isGreaterEqualAt, &qData::isNonNegativeAt,
                &qData::isNonPositiveAt);
}
void qBoolArray::less(const qData& a, const qData& b, qDims dA, qDims dB) {
    compareInto(elems_, a, b, dA, dB, &qData::isLessAt, &qData::isNegativeAt, &qData::isPositiveAt);
}
void qBoolArray::lessEqual(const qData& a, const qData& b, qDims dA, qDims dB) {
    compareInto(elems_, a, b, dA, dB, &qData::isLessEqualAt, &qData::isNonPositiveAt,
                &qData::isNonNegativeAt);
}
// Equality with zero reads the same from either side, so both tails use the same test; notEqual
// does likewise.
void qBoolArray::equal(const qData& a, const qData& b, qDims dA, qDims dB) {
    compareInto(elems_, a, b, dA, dB, &qData::isEqualAt, &qData::isZeroAt, &qData::isZeroAt);
}
void qBoolArray::notEqual(const qData& a, const qData& b, qDims dA, qDims dB) {
    compareInto(elems_, a, b, dA, dB, &qData::isNotEqualAt, &qData::isNonZeroAt, &qData::isNonZeroAt);
}

// The count is that of this array, and b is asked by index, so a qBool operand applies its one
// value to each element.
void qBoolArray::logicalAndInPlace(const qData& b, qDims d) {
    each(qCount(d), [&](uint32_t i) { elems_[i] = elems_[i] & b.boolAt(i); });
}
void qBoolArray::logicalOrInPlace(const qData& b, qDims d) {
    each(qCount(d), [&](uint32_t i) { elems_[i] = elems_[i] | b.boolAt(i); });
}
void qBoolArray::logicalXorInPlace(const qData& b, qDims d) {
    each(qCount(d), [&](uint32_t i) { elems_[i] = elems_[i] ^ b.boolAt(i); });
}
void qBoolArray::logicalNotInPlace(qDims d) {
    each(qCount(d), [&](uint32_t i) { elems_[i] = elems_[i] == 0; });
}
void qBoolArray::logicalNot(const qData& s, qDims d) {
    each(qCount(d), [&](uint32_t i) { elems_[i] = s.boolAt(i) == 0; });
}

namespace {
enum class Logic { And, Or, Xor };

// Stores a op b in r, for two arrays or for an array with a scalar. Each index is read before the
// same index is written, so r may be the block of an operand.
void logicInto(char* r, const qData& a, const qData& b, qDims dA, qDims dB, Logic op) {
    if (dA && dB) {
        uint32_t nA = dA[0], nB = dB[0], m = nA < nB ? nA : nB;
        // The pairs are read straight from the boolean blocks, without a virtual call per element,
        // so both arrays must hold truth values.
        const char* pa = a.boolData();
        const char* pb = b.boolData();
        each(m, [&](uint32_t i) {
            r[i] = op == Logic::And ? (pa[i] & pb[i]) : op == Logic::Or ? (pa[i] | pb[i]) : (pa[i] ^ pb[i]);
        });
        // the missing elements are false: AND clears the tail, OR and XOR
        // keep the longer operand's
        bool keepTail = op != Logic::And;
        // With a = (1, 1, 0) and b = (1), AND gives 1, 0, 0, OR gives 1, 1, 0 and XOR gives 0, 1,
        // 0.
        each(m, nA, [&](uint32_t i) { r[i] = keepTail ? pa[i] : 0; });
        each(m, nB, [&](uint32_t i) { r[i] = keepTail ? pb[i] : 0; });
        return;
    }
    // one operand a scalar: it decides for the whole array
    const qData& s = dA ? b : a;
    // Swapping the operands is harmless because the three operators are symmetric. With two
    // scalars b takes the role of s, a that of the array, and n is 1.
    const qData& arr = dA ? a : b;
    uint32_t n = dA ? dA[0] : (dB ? dB[0] : 1u);
    bool t = s.boolValue() != 0;
    each(n, [&](uint32_t i) {
        // A true scalar keeps the elements under AND, sets them under OR and inverts them under
        // XOR; a false one clears them under AND and keeps them under the other two.
        char x = arr.boolAt(i);
        switch (op) {
            case Logic::And: r[i] = t ? x : 0; break;
            case Logic::Or: r[i] = t ? 1 : x; break;
            case Logic::Xor: r[i] = t ? (x == 0) : x; break;
        }
    });
}
}  // namespace

void qBoolArray::logicalAnd(const qData& a, const qData& b, qDims dA, qDims dB) {
    logicInto(elems_, a, b, dA, dB, Logic::And);
}
void qBoolArray::logicalOr(const qData& a, const qData& b, qDims dA, qDims dB) {
    logicInto(elems_, a, b, dA, dB, Logic::Or);
}
void qBoolArray::logicalXor(const qData& a, const qData& b, qDims dA, qDims dB) {
    logicInto(elems_, a, b, dA, dB, Logic::Xor);
}

// locate returns the count when the value is absent, so any smaller index means it was found; an
// empty array contains nothing.
int qBoolArray::contains(const qData& v, qDims dims) const { return locate(dims, v) < static_cast<int>(qCount(dims)); }

// Folds the array into what r already holds, so r must be set beforehand. A true r cannot grow and
// ends the search before it starts; an empty array leaves r alone. The null dimensions address r
// as a scalar.
void qBoolArray::max(qDims dims, qData& r) const {
    if (r.boolValue()) return;
    const uint32_t n = qCount(dims);
    if (firstWhere(n, [&](uint32_t i) { return elems_[i] != 0; }) < n) r.setTrue(nullptr);
}

void qBoolArray::min(qDims dims, qData& r) const {
    if (!r.boolValue()) return;
    const uint32_t n = qCount(dims);
    // r is known to be true at this point, so inverting it makes it false; without the early
    // return above, a false r would be turned into true.
    if (firstWhere(n, [&](uint32_t i) { return elems_[i] == 0; }) < n) r.logicalNotInPlace(nullptr);
}

// Returns the zero-based index of the first equal element, or the count if there is none.
int qBoolArray::locate(qDims dims, const qData& v) const {
    char x = v.boolValue();
    return static_cast<int>(firstWhere(qCount(dims), [&](uint32_t i) { return elems_[i] == x; }));
}

int qBoolArray::locMax(qDims dims) const {
    const uint32_t n = qCount(dims), at = firstWhere(n, [&](uint32_t i) { return elems_[i] != 0; });
    // Without a true element the elements are all equal, so the first one is the maximum and index
    // 0 is right. An empty array gives 0 as well, so callers must check the count themselves.
    // locMin mirrors this for false.
    return at < n ? static_cast<int>(at) : 0;
}

int qBoolArray::locMin(qDims dims) const {
    const uint32_t n = qCount(dims), at = firstWhere(n, [&](uint32_t i) { return elems_[i] == 0; });
    return at < n ? static_cast<int>(at) : 0;
}

// Passing the array as its own source works because sortedCopy finishes reading before its first
// write.
void qBoolArray::sortInPlace(qDims dims) { sortedCopy(*this, dims); }

// Sorts by counting, in two passes and without comparisons: (1, 0, 1, 0) has two false elements,
// so indices 0 and 1 become 0 and the rest 1.
void qBoolArray::sortedCopy(const qData& source, qDims dims) {
    uint32_t n = qCount(dims), falses = 0;
    each(n, [&](uint32_t i) { falses += source.boolAt(i) ? 0 : 1; });
    each(n, [&](uint32_t i) { elems_[i] = i < falses ? 0 : 1; });
}

// The parity of the whole integral value, whatever its size (3000000001 is
// odd); NaN and infinities are neither odd nor even.
void qBoolArray::isOdd(const qData& source, qDims dims) {
    // qParity answers -1 for a value that is not whole, which matches neither 1 here nor 0 in
    // isEven, so 2.5 is false in both.
    each(qCount(dims), [&](uint32_t i) { elems_[i] = qParity(source.realAt(i)) == 1; });
}
void qBoolArray::isEven(const qData& source, qDims dims) {
    each(qCount(dims), [&](uint32_t i) { elems_[i] = qParity(source.realAt(i)) == 0; });
}

// The elements are read in turn from the first argument alone. A failed read leaves i at the
// element that got no digit, and the last loop clears from there on: two digits for four elements
// leave the last two at 0. Without an argument the whole array is cleared.
void qBoolArray::parseFrom(qDims dims, int argc, const char* const* argv) {
    uint32_t n = qCount(dims), i = 0;
    if (argc >= 1 && argv && argv[0]) {
        std::istringstream in(argv[0]);
        for (; i < n; ++i)
            if (!qReadDigit(in, elems_[i])) break;
    }
    for (; i < n; ++i) elems_[i] = 0;
}

// Paced as the text of a real array is.
std::ostream& qBoolArray::writeText(qDims dims, std::ostream& out, const int* width, const double*) const {
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) {
            // Output resets the stream's width after each item, so it has to be set again for each
            // element.
            out.width(*width);
            out << (elems_[i] ? 'T' : 'F');
            if (*width == 0) out << ' ';
        }
    });
    return out;
}

void qBoolArray::readText(qDims dims, qTextSource& in) {
    for (uint32_t i = 0, n = qCount(dims); i < n; ++i) {
        // When the source runs out of digits, the remaining elements keep their earlier values,
        // unlike parseFrom, which clears them.
        if (!in.skipToDigit()) return;
        char c;
        in.readChar(&c);
        elems_[i] = c == '0' ? 0 : 1;
    }
}

// Returns 1 on success and 0 on failure. The binary form is the plain block, one byte an element;
// in the text form, elements read before a failure stay stored.
int qBoolArray::readDataFile(qDims dims, qDataFile& file) {
    std::fstream& s = file.stream();
    uint32_t n = qCount(dims);
    if (file.isBinary()) {
        if (n == 0) return 1;
        return s.read(elems_, n) ? 1 : 0;
    }
    for (uint32_t i = 0; i < n; ++i)
        if (!qReadDigit(s, elems_[i])) return 0;
    return 1;
}

void qBoolArray::writeDataFile(qDims dims, qDataFile& file, int width, const double* zero) const {
    std::fstream& s = file.stream();
    uint32_t n = qCount(dims);
    if (file.isBinary()) {
        if (n) s.write(elems_, n);
        return;
    }
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) writeStreamAt(static_cast<int>(i), s, width, zero);
    });
}

// One stream serves all elements, so each read goes on where the last one stopped, and the
// position is moved once, at the end.
void qBoolArray::readElementFrom(qDims dims, const qData& text, int* pos) {
    const std::string& t = text.stringValue();
    if (*pos < 0 || static_cast<std::size_t>(*pos) >= t.size()) return;
    std::istringstream in(t.substr(static_cast<std::size_t>(*pos)));
    for (uint32_t i = 0, n = qCount(dims); i < n; ++i)
        if (!qReadDigit(in, elems_[i])) break;
    // Running out of text puts the position at its end; otherwise the characters consumed are
    // added, since the stream began at the old position and not at 0.
    if (in.eof() || in.fail())
        *pos = static_cast<int>(t.size());
    else
        *pos += static_cast<int>(in.tellg());
}

void qBoolArray::formatToString(qDims dims, qData& text, int, int width, int, const double*) const {
    qFormatStream out;
    // In paced blocks: a stop leaves the text as it was.
    const bool whole = qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        // The loop also ends as soon as the format stream stops being good for output.
        for (uint32_t i = from; i < to && out; ++i) {
            out.width(width);
            out << (elems_[i] ? '1' : '0');
            if (width == 0) out << ' ';
        }
    });
    // The digits are added behind the text already there, whereas the scalar form replaces it.
    if (whole) text.setString(text.stringValue() + out.text());
}

void qBoolArray::readTextAt(int i, qTextSource& in) {
    if (!in.skipToDigit()) return;
    char c;
    in.readChar(&c);
    elems_[i] = c == '0' ? 0 : 1;
}

void qBoolArray::readStreamAt(int i, std::istream& in) { qReadDigit(in, elems_[i]); }

std::ostream& qBoolArray::writeStreamAt(int i, std::ostream& out, int width, const double*) const {
    out.width(width);
    out << (elems_[i] ? '1' : '0');
    if (width == 0) out << ' ';
    return out;
}

int qBoolArray::readTape(qDims dims, qTape& tape) {
    tape.readBytes(elems_, qCount(dims));
    return tape.good() ? 1 : 0;
}

int qBoolArray::writeTape(qDims dims, qTape& tape) const {
    tape.writeBytes(elems_, qCount(dims));
    return tape.good() ? 1 : 0;
}

// A stream that has already failed is refused before the count is looked at, so even an empty
// array reports 0 on it. On a working stream an empty array succeeds without a read; writeFile
// keeps the same order.
int qBoolArray::readFile(qDims dims, qFileStream& file) {
    if (file.failed()) return 0;
    uint32_t n = qCount(dims);
    if (n == 0) return 1;
    file.readRaw(elems_, n);
    return file.good() ? 1 : 0;
}

int qBoolArray::writeFile(qDims dims, qFileStream& file) const {
    if (file.failed()) return 0;
    uint32_t n = qCount(dims);
    if (n == 0) return 1;
    file.writeRaw(elems_, n);
    return file.good() ? 1 : 0;
}
