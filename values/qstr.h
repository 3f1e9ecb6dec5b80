// qStr: a string (String variables of rank 0, string constants, results of
// the string built-ins and of concatenation), and the rules that every string
// operation shares: byte positions from 0, numeric positions and counts
// truncated toward zero and clamped, exact comparison of unsigned bytes, case
// conversion of the ASCII letters only.
#pragma once

#include <string>

#include "values/qdata.h"

// Truncation toward zero of a numeric position or count, saturating at the
// range of long long (NaN counts as 0).
long long qTruncIndex(double x);
// The shared string rules, used by qStr and element by element by qStrArray.
std::string qStrUpper(const std::string& s);
std::string qStrLower(const std::string& s);
// Substring from start for count bytes (count null: to the end); empty when
// start is at or past the end.
std::string qStrSubOf(const std::string& s, double start, const double* count);
// The same into out, reusing its storage (out must not be s).
void qStrSubInto(std::string& out, const std::string& s, double start, const double* count);
void qStrInsertInto(std::string& s, double position, const std::string& ins);
void qStrDeleteFrom(std::string& s, double start, const double* count);
void qStrSetLength(std::string& s, double length);
// The number at the start of s (white space skipped first): a decimal
// number with optional sign and exponent, or inf, infinity or nan in any
// case. Independent of the process locale. False, with v untouched, when s
// starts with no number; a magnitude past the range of double reads as
// infinity or zero.
bool qStrToNumber(const std::string& s, double& v);
// The text up to its first NUL.
inline std::size_t qCLength(const std::string& s) {
    std::size_t n = s.find('\0');
    return n == std::string::npos ? s.size() : n;
}
// s += t, growing s's block by doubling (a loop of appends takes linear
// time); when the doubled block is more than the memory left allows, by
// exactly what the text needs. std::bad_alloc when not even that fits; s
// is then as it was. t may be s itself.
void qStrAppend(std::string& s, const std::string& t);
// Reads one line of a data file: at most 31999 bytes up to the next line
// feed (consumed; a carriage return before it is dropped), taken as text
// from the system is (qDataTextToCp1252), control bytes and bytes 1252
// leaves undefined turned into blanks.
std::string qReadDataLine(std::istream& in);
// A line or word of a text data file as the program's 1252: UTF-8 when its
// bytes are valid UTF-8, else 1252, decided for each line (READLN) or word
// (READ) as it is read, since a data file is read a part at a time from
// wherever the program moved its position; a character 1252 lacks becomes
// the lacked-character byte (qTextFileToCp1252).
std::string qDataTextToCp1252(std::string bytes);
// A string into a text data file: written as UTF-8 (ASCII is the same
// bytes), so that Linux tools read the names and labels a program writes;
// padded as qWritePadded pads, by characters.
std::ostream& qWriteDataText(std::ostream& out, const std::string& text, std::size_t length, int width);
// Text data file token: white space skipped, then bytes up to the next white
// space or the end, at most `limit`.
std::string qReadToken(std::istream& in, std::size_t limit, bool stopAtBlankOnly);
// Binary data file: reads at most s.size() bytes (stopping before a line
// feed) over the start of s; a NUL follows a short read; s keeps its length.
void qReadOverString(std::istream& in, std::string& s);

class qStr : public qData {
public:
    qStr() = default;
    explicit qStr(std::string s) : text(std::move(s)) {}
    std::string text;

    qDataKind kind() const override { return qDataKind::Str; }

    const std::string& stringValue() const override { return text; }
    const std::string& stringAt(uint32_t) const override { return text; }
    void* dataPointer() override { return text.data(); }
    qData* elementAt(uint32_t) override { return this; }
    void setString(const std::string& s) override { text = s; }
    void setStringAt(uint32_t, const std::string& s) override { text = s; }
    void fillFrom(qDims, const qData& v) override { text = v.stringValue(); }
    void assignElementOf(const qData& source, uint32_t i) override { text = source.stringAt(i); }
    void copyElement(uint32_t, const qData& source, uint32_t j) override { text = source.stringAt(j); }
    void freeElements(qDims) override { text.clear(); }
    void zeroElements(qDims) override { text.clear(); }
    void maskedAssign(const qData& source, qDims, const qData* mask, int invert) override;
    void zeroWhereMask(qDims, const qData* mask, int sense) override;

    qData* newEmpty(qDims, int* err) const override;
    qData* clone(qDims, int* err) const override;

    void addInPlace(const qData& b, qDims) override { qStrAppend(text, b.stringValue()); }
    void add(const qData& a, const qData& b, qDims, qDims) override;

    int isPositiveAt(uint32_t) const override { return !text.empty(); }
    int isNonNegativeAt(uint32_t) const override { return 1; }
    int isNegativeAt(uint32_t) const override { return 0; }
    int isNonPositiveAt(uint32_t) const override { return text.empty(); }
    int isZeroAt(uint32_t) const override { return text.empty(); }
    int isNonZeroAt(uint32_t) const override { return !text.empty(); }

    int isGreater(const qData& o) const override { return text.compare(o.stringValue()) > 0; }
    int isGreaterAt(const qData& o, uint32_t i) const override { return text.compare(o.stringAt(i)) > 0; }
    int isGreaterEqual(const qData& o) const override { return text.compare(o.stringValue()) >= 0; }
    int isGreaterEqualAt(const qData& o, uint32_t i) const override {
        return text.compare(o.stringAt(i)) >= 0;
    }
    int isLess(const qData& o) const override { return text.compare(o.stringValue()) < 0; }
    int isLessAt(const qData& o, uint32_t i) const override { return text.compare(o.stringAt(i)) < 0; }
    int isLessEqual(const qData& o) const override { return text.compare(o.stringValue()) <= 0; }
    int isLessEqualAt(const qData& o, uint32_t i) const override {
        return text.compare(o.stringAt(i)) <= 0;
    }
    int isEqual(const qData& o) const override { return text == o.stringValue(); }
    int isEqualAt(const qData& o, uint32_t i) const override { return text == o.stringAt(i); }
    int isNotEqual(const qData& o) const override { return text != o.stringValue(); }
    int isNotEqualAt(const qData& o, uint32_t i) const override { return text != o.stringAt(i); }
    int contains(const qData& o, qDims) const override { return text == o.stringValue(); }

    void max(qDims, qData& r) const override { r.setString(text); }
    void min(qDims, qData& r) const override { r.setString(text); }

    void setLength(const qData& length, qDims, qDims) override { qStrSetLength(text, length.realValue()); }
    void strUpper(const qData& s, qDims) override { text = qStrUpper(s.stringValue()); }
    void strLower(const qData& s, qDims) override { text = qStrLower(s.stringValue()); }
    void strSub(const qData& source, const qData& start, const qData* count, qDims, qDims,
                qDims) override;
    void strIns(const qData& position, const qData& ins, qDims, qDims, qDims) override;
    void strDel(const qData& start, const qData* count, qDims, qDims, qDims) override;
    void trimToCString(qDims) override { text.resize(qCLength(text)); }

    void parseFrom(qDims, int argc, const char* const* argv) override;
    std::ostream& writeText(qDims, std::ostream& out, const int* width,
                            const double* zero) const override;
    // The counted-string form: u16 length, the bytes, a NUL.
    int payloadSize(qDims) const override { return static_cast<int>(text.size()) + 3; }
    void readText(qDims, qTextSource& in) override;
    void readTextAt(int, qTextSource& in) override { readText(nullptr, in); }
    void readString(qDims, qTextSource& in) override;
    int readDataFile(qDims, qDataFile& file) override;
    void readStreamAt(int, std::istream& in) override;
    void readLine(qDims, qDataFile& file) override;
    void writeDataFile(qDims, qDataFile& file, int width, const double* zero) const override;
    std::ostream& writeStreamAt(int, std::ostream& out, int width,
                                const double* zero) const override;
    void readElementFrom(qDims, const qData& text, int* pos) override;
    void formatToString(qDims, qData& text, int precision, int width, int flags,
                        const double* zero) const override;
    int readTape(qDims, qTape& tape) override;
    int writeTape(qDims, qTape& tape) const override;
    int readFile(qDims, qFileStream& file) override;
    int writeFile(qDims, qFileStream& file) const override;
};

// Reads the next run of non-white-space characters of `text` from *pos on
// (white space skipped first); *pos moves past the run. Empty at the end.
std::string qNextWord(const std::string& text, int* pos);
