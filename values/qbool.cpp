/*
 * Carries out the operations of a single truth value that take more than one expression: masked
 * changes, parity tests, copies, and input and output through strings, streams, data files, tapes
 * and file streams. The dimension arguments go unused because there is one element. Binary forms
 * move the stored byte itself. Text comes in two forms: writeText gives T or F, while
 * writeStreamAt, which also serves the text branch of writeDataFile, gives 1 or 0.
 */
#include "values/qbool.h"

#include <cmath>
#include <sstream>

#include "foundation/qstream.h"
#include "values/qdatafile.h"
#include "values/qtextsource.h"
#include "values/qvalueio.h"

namespace {
// A missing mask selects the element even when invert is set, because the null test comes first.
bool maskSelects(const qData* mask, int invert) {
    if (!mask) return true;
    return invert ? mask->boolValue() == 0 : mask->boolValue() != 0;
}
}  // namespace

int qParity(double x) {
    // The negated comparison also catches NaN, which equals nothing; infinities equal their own
    // floor and so need the separate test.
    if (!(std::floor(x) == x) || std::isinf(x)) return -1;
    // fmod is exact at any magnitude and keeps the sign of x, so -3 gives -1 and still counts as
    // odd; a test against 1 would miss it.
    return std::fmod(x, 2.0) != 0.0 ? 1 : 0;
}

void qBool::maskedAssign(const qData& source, qDims, const qData* mask, int invert) {
    if (maskSelects(mask, invert)) value = source.boolValue();
}

// A nonzero sense clears the value where the mask is false, a zero sense where it is true. Without
// a mask nothing is cleared, unlike maskedAssign, which then assigns.
void qBool::zeroWhereMask(qDims, const qData* mask, int sense) {
    if (!mask) return;
    bool m = mask->boolValue() != 0;
    if (sense ? !m : m) value = 0;
}

// The new object starts false and no pointer to it is kept here, so the receiver has to delete it.
qData* qBool::newEmpty(qDims, int* err) const {
    qData* r = new qBool(0);
    if (!r) *err = RTE_OUT_OF_MEMORY;
    return r;
}

qData* qBool::clone(qDims, int* err) const {
    qData* r = new qBool(value);
    if (!r) *err = RTE_OUT_OF_MEMORY;
    return r;
}

void qBool::isOdd(const qData& source, qDims) { value = qParity(source.realValue()) == 1; }
void qBool::isEven(const qData& source, qDims) { value = qParity(source.realValue()) == 0; }

void qBool::parseFrom(qDims, int argc, const char* const* argv) {
    if (argc < 1 || !argv || !argv[0]) return;
    std::istringstream in(argv[0]);
    qReadDigit(in, value);
}

std::ostream& qBool::writeText(qDims, std::ostream& out, const int* width, const double*) const {
    out.width(*width);
    out << (value ? 'T' : 'F');
    // Width 0 means free format, where the blank keeps neighbouring values apart; with a set width
    // the padding does that.
    if (*width == 0) out << ' ';
    return out;
}

int qBool::readDataFile(qDims, qDataFile& file) {
    std::fstream& s = file.stream();
    if (file.isBinary()) {
        char c;
        // The byte goes through a local so that a failed read leaves the value as it was.
        if (!s.read(&c, 1)) return 0;
        value = c;
        return 1;
    }
    return qReadDigit(s, value) ? 1 : 0;
}

void qBool::writeDataFile(qDims, qDataFile& file, int width, const double* zero) const {
    std::fstream& s = file.stream();
    if (file.isBinary())
        s.write(&value, 1);
    else
        writeStreamAt(0, s, width, zero);
}

// A position outside the text leaves both the value and the position unchanged.
void qBool::readElementFrom(qDims, const qData& text, int* pos) {
    const std::string& t = text.stringValue();
    if (*pos < 0 || static_cast<std::size_t>(*pos) >= t.size()) return;
    std::istringstream in(t.substr(static_cast<std::size_t>(*pos)));
    qReadDigit(in, value);
    // At the end of the text tellg would report -1, so the position is set to the length instead.
    // Otherwise tellg counts from the start of the substring and is added: position 4 with 2
    // characters consumed becomes 6.
    if (in.eof() || in.fail())
        *pos = static_cast<int>(t.size());
    else
        *pos += static_cast<int>(in.tellg());
}

void qBool::formatToString(qDims, qData& text, int, int width, int, const double*) const {
    qFormatStream out;
    out.width(width);
    out << (value ? '1' : '0');
    if (width == 0) out << ' ';
    text.setString(out.text());
}

void qBool::readTextAt(int, qTextSource& in) {
    if (!in.skipToDigit()) return;
    char c;
    in.readChar(&c);
    // Any digit other than 0 is stored as 1, which keeps the byte within 0 and 1.
    value = (c == '0') ? 0 : 1;
}

void qBool::readStreamAt(int, std::istream& in) { qReadDigit(in, value); }

std::ostream& qBool::writeStreamAt(int, std::ostream& out, int width, const double*) const {
    out.width(width);
    out << (value ? '1' : '0');
    if (width == 0) out << ' ';
    return out;
}

int qBool::readTape(qDims, qTape& tape) {
    char c;
    tape.readBytes(&c, 1);
    if (tape.failed()) return 0;
    value = c;
    return 1;
}

int qBool::writeTape(qDims, qTape& tape) const {
    tape.writeBytes(&value, 1);
    return tape.good() ? 1 : 0;
}

int qBool::readFile(qDims, qFileStream& file) {
    unsigned char c = 0;
    file.readByte(c);
    if (file.failed()) return 0;
    value = static_cast<char>(c);
    return 1;
}

int qBool::writeFile(qDims, qFileStream& file) const {
    file.writeByte(static_cast<unsigned char>(value));
    return file.good() ? 1 : 0;
}
