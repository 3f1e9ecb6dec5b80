/*
 * Holds the byte-string rules and the string value built on them. Numeric positions and counts are
 * truncated by qTruncIndex, then clamped to the string, so out-of-range ones shorten or empty the
 * result instead of failing. Words and lines of text data files become 1252 on the way in, and
 * text goes back out as UTF-8; binary data files and plain streams carry the bytes unconverted.
 * Operations whose operand may be the result itself, and tape and file reads, build a separate
 * string first and then hand it over.
 */
#include "values/qstr.h"

#include "platform/qwin1252.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <locale.h>
#include <new>

#include "foundation/qstream.h"
#include "values/qdatafile.h"
#include "values/qtextsource.h"
#include "values/qvalueio.h"

namespace {
// No mask selects everything. A mask value of 0 selects only when invert is non-zero, any other
// value only when invert is 0.
bool maskSelects(const qData* mask, int invert) {
    if (!mask) return true;
    return invert ? mask->boolValue() == 0 : mask->boolValue() != 0;
}
bool isWhite(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
// Counted in bytes as read, before conversion. A longer line is cut here and its remainder comes
// back as the next line.
constexpr std::size_t kLineLimit = 31999;
}  // namespace

long long qTruncIndex(double x) {
    // NaN compares false with both bounds below and would reach the cast, where the result is
    // undefined.
    if (std::isnan(x)) return 0;
    // 9.0e18 lies just under 2^63 (about 9.22e18), so whatever reaches the cast fits; the
    // infinities are caught here too.
    if (x >= 9.0e18) return LLONG_MAX;
    if (x <= -9.0e18) return LLONG_MIN;
    return static_cast<long long>(x);
}

bool qStrToNumber(const std::string& s, double& v) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end && isWhite(static_cast<unsigned char>(*p))) ++p;
    // from_chars would accept a leading minus but refuse a plus, so the sign is taken off here for
    // both and applied at the end.
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // from_chars takes no sign of its own here, so "+-1" and "--1" stay unread.
    if (p == end || *p == '+' || *p == '-') return false;
    double x = 0.0;
    // Stops at the first character that doesn't fit: "12abc" gives 12 and "1e" gives 1.
    auto [next, ec] = std::from_chars(p, end, x, std::chars_format::general);
    if (next == p) return false;
    if (ec == std::errc::result_out_of_range) {
        // Overflow or underflow: the C library gives the saturated value;
        // the C locale keeps the decimal point a point.
        static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        // On a range error from_chars leaves x alone but still sets next past the number, so p to
        // next is exactly the text to convert again. "-1e999" comes here as "1e999", becomes
        // infinity and is negated below.
        std::string digits(p, next);
        x = cLocale ? strtod_l(digits.c_str(), nullptr, cLocale) : std::strtod(digits.c_str(), nullptr);
    }
    v = negative ? -x : x;
    return true;
}

void qStrAppend(std::string& s, const std::string& t) {
    const std::size_t need = s.size() + t.size();
    if (need <= s.capacity()) {
        s += t;
        return;
    }
    try {
        s += t;
    } catch (const std::bad_alloc&) {
        // The library asks for twice the old block at least; a block of
        // the exact length may still fit (a string doubled near the limit
        // needs half of that). reserve would double again: a new string
        // takes the text.
        std::string exact;
        // s isn't touched before the swap, so a throw here leaves it whole, and t may still be s
        // while it is being appended.
        exact.reserve(need);
        exact.append(s).append(t);
        s.swap(exact);
    }
}

std::string qStrUpper(const std::string& s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string qStrLower(const std::string& s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

void qStrSubInto(std::string& out, const std::string& s, double start, const double* count) {
    long long L = static_cast<long long>(s.size());
    long long st = qTruncIndex(start);
    if (st < 0) st = 0;
    if (st >= L) {
        out.clear();
        return;
    }
    // The count is compared with what is left after st; adding it to st could overflow when it is
    // saturated. With 6 bytes, start 4 and count 10, c becomes 2.
    long long c = L - st;
    if (count) {
        c = qTruncIndex(*count);
        if (c > L - st) c = L - st;
        if (c < 0) c = 0;
    }
    out.assign(s, static_cast<std::size_t>(st), static_cast<std::size_t>(c));
}

std::string qStrSubOf(const std::string& s, double start, const double* count) {
    std::string out;
    qStrSubInto(out, s, start, count);
    return out;
}

void qStrInsertInto(std::string& s, double position, const std::string& ins) {
    long long L = static_cast<long long>(s.size());
    long long p = qTruncIndex(position);
    // A position past the end appends and a negative one inserts at the front.
    if (p > L) p = L;
    if (p < 0) p = 0;
    s.insert(static_cast<std::size_t>(p), ins);
}

void qStrDeleteFrom(std::string& s, double start, const double* count) {
    long long L = static_cast<long long>(s.size());
    long long st = qTruncIndex(start);
    // The start is clamped before the count applies, and the count isn't shortened for it: start
    // -3, count 2 on "abcdef" leaves "cdef".
    if (st < 0) st = 0;
    if (st >= L) return;
    if (count) {
        long long c = qTruncIndex(*count);
        if (c < 0) c = 0;
        if (c > L - st) c = L - st;
        s.erase(static_cast<std::size_t>(st), static_cast<std::size_t>(c));
    } else if (st < 1) {
        s.clear();
    } else {
        s.erase(static_cast<std::size_t>(st));
    }
}

void qStrSetLength(std::string& s, double length) {
    long long n = qTruncIndex(length);
    // A longer length pads with blanks, a shorter one cuts; negative or NaN empties the string.
    if (n < 0) n = 0;
    s.resize(static_cast<std::size_t>(n), ' ');
}

std::string qReadDataLine(std::istream& in) {
    std::string r;
    for (;;) {
        int c = in.get();
        if (c == std::char_traits<char>::eof() || c == '\n') break;
        r.push_back(static_cast<char>(c));
        if (r.size() >= kLineLimit) break;
    }
    if (!r.empty() && r.back() == '\r') r.pop_back();
    // Must come before the filter below, which judges single 1252 bytes: the UTF-8 form of Á is C3
    // 81, and 81 alone is undefined in 1252 and would turn into a blank.
    r = qDataTextToCp1252(std::move(r));
    for (char& ch : r) {
        unsigned char u = static_cast<unsigned char>(ch);
        if (u < 32 || u == 127 || (u >= 0x80 && ch != qLackedChar && !qIsCp1252Character(u))) ch = ' ';
    }
    // Running into the end of the file sets failbit as well, even when a last line without a line
    // feed was read. Clearing it lets that line count as read; eofbit stays, so the next call
    // fails.
    if (in.eof() && !r.empty()) in.clear(in.rdstate() & ~std::ios_base::failbit);
    return r;
}

std::string qDataTextToCp1252(std::string bytes) {
    std::string converted;
    // When no conversion is made the bytes go back as they came.
    if (qTextFileToCp1252(bytes, converted)) bytes.swap(converted);
    return bytes;
}

std::ostream& qWriteDataText(std::ostream& out, const std::string& text, std::size_t length, int width) {
    // ASCII is the same bytes in both: most strings go out without a copy.
    const char* data = text.data();
    if (!std::any_of(data, data + length, [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return qWritePadded(out, data, length, width);
    // é is two bytes here while length still counts it as 1, so the padding is worked out from
    // length, not from utf8.size().
    const std::string utf8 = qCp1252ToUtf8(std::string_view(data, length));
    out.write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
    // The padding counts characters, as the program counts them.
    return qPadAfter(out, length, width);
}

std::string qReadToken(std::istream& in, std::size_t limit, bool stopAtBlankOnly) {
    std::string r;
    int c;
    while ((c = in.peek()) != std::char_traits<char>::eof() && isWhite(c)) in.get();
    while (r.size() < limit && (c = in.peek()) != std::char_traits<char>::eof()) {
        // Tested on peek, so the ending character stays in the stream. With stopAtBlankOnly, tabs
        // and line feeds become part of the token, though leading ones were still skipped above.
        if (stopAtBlankOnly ? c == ' ' : isWhite(c)) break;
        r.push_back(static_cast<char>(in.get()));
    }
    return r;
}

void qReadOverString(std::istream& in, std::string& s) {
    std::size_t k = 0;
    while (k < s.size()) {
        int c = in.peek();
        // The line feed is only peeked at and stays in the stream.
        if (c == std::char_traits<char>::eof() || c == '\n') break;
        s[k++] = static_cast<char>(in.get());
    }
    // Reading "xy" over "abcde" gives x, y, NUL, d, e: the size and the old tail remain. A full
    // read gets no NUL.
    if (k < s.size()) s[k] = '\0';
}

// *pos must lie between 0 and text.size(). From 2 in "ab  cd" the result is "cd" and *pos becomes
// 6.
std::string qNextWord(const std::string& text, int* pos) {
    std::size_t p = static_cast<std::size_t>(*pos);
    while (p < text.size() && isWhite(static_cast<unsigned char>(text[p]))) ++p;
    std::size_t b = p;
    while (p < text.size() && !isWhite(static_cast<unsigned char>(text[p]))) ++p;
    *pos = static_cast<int>(p);
    return text.substr(b, p - b);
}

// ----------------------------------------------------------------- qStr

void qStr::maskedAssign(const qData& source, qDims, const qData* mask, int invert) {
    if (maskSelects(mask, invert)) text = source.stringValue();
}

void qStr::zeroWhereMask(qDims, const qData* mask, int sense) {
    if (!mask) return;
    bool m = mask->boolValue() != 0;
    // A non-zero sense clears the text where the mask is 0; sense 0 clears it where the mask is
    // set.
    if (sense ? !m : m) text.clear();
}

qData* qStr::newEmpty(qDims, int* err) const {
    qData* r = new qStr();
    if (!r) *err = RTE_OUT_OF_MEMORY;
    return r;
}

qData* qStr::clone(qDims, int* err) const {
    qData* r = nullptr;
    // Copying the text can throw; the failure is turned into a null result and an error code.
    try {
        r = new qStr(text);
    } catch (const std::bad_alloc&) {
        r = nullptr;
    }
    if (!r) *err = RTE_OUT_OF_MEMORY;
    return r;
}

void qStr::add(const qData& a, const qData& b, qDims, qDims) {
    const std::string& sa = a.stringValue();
    const std::string& sb = b.stringValue();
    // a or b may be this object, so text is replaced only after both have been read.
    std::string r;
    r.reserve(sa.size() + sb.size());
    r.append(sa).append(sb);
    text.swap(r);
}

void qStr::strSub(const qData& source, const qData& start, const qData* count, qDims, qDims, qDims) {
    // A start at or past the end gives the empty string (also into a
    // result that held text before).
    double c = count ? count->realValue() : 0.0;
    // A null count is passed on as null, which means up to the end; 0.0 would mean no bytes.
    text = qStrSubOf(source.stringValue(), start.realValue(), count ? &c : nullptr);
}

void qStr::strIns(const qData& position, const qData& ins, qDims, qDims, qDims) {
    qStrInsertInto(text, position.realValue(), ins.stringValue());
}

void qStr::strDel(const qData& start, const qData* count, qDims, qDims, qDims) {
    double c = count ? count->realValue() : 0.0;
    qStrDeleteFrom(text, start.realValue(), count ? &c : nullptr);
}

void qStr::parseFrom(qDims, int argc, const char* const* argv) {
    if (argc < 1 || !argv || !argv[0]) return;
    text = argv[0];
}

std::ostream& qStr::writeText(qDims, std::ostream& out, const int* width, const double*) const {
    return qWritePadded(out, text.data(), qCLength(text), *width);
}

void qStr::readText(qDims, qTextSource& in) {
    in.skipBlanks(true);
    in.readWord(text);
}

void qStr::readString(qDims, qTextSource& in) { in.readRestOfLine(text); }

int qStr::readDataFile(qDims, qDataFile& file) {
    std::fstream& s = file.stream();
    if (file.isBinary()) {
        // The string's present length decides how many bytes are read, so an empty string takes
        // nothing.
        qReadOverString(s, text);
    } else {
        text = qDataTextToCp1252(qReadToken(s, 32000, false));
    }
    return 1;
}

void qStr::readStreamAt(int, std::istream& in) { text = qReadToken(in, 32000, false); }

void qStr::readLine(qDims, qDataFile& file) { text = qReadDataLine(file.stream()); }

void qStr::writeDataFile(qDims, qDataFile& file, int width, const double* zero) const {
    std::fstream& s = file.stream();
    // Binary output has no padding and no terminator, and ends before the first NUL.
    if (file.isBinary())
        s.write(text.data(), static_cast<std::streamsize>(qCLength(text)));
    else
        qWriteDataText(s, text, qCLength(text), width);
}

std::ostream& qStr::writeStreamAt(int, std::ostream& out, int width, const double*) const {
    return qWritePadded(out, text.data(), qCLength(text), width);
}

void qStr::readElementFrom(qDims, const qData& source, int* pos) {
    const std::string& s = source.stringValue();
    // At the end of the source the old text is kept, but if only white space is left the text
    // becomes empty.
    if (*pos < 0 || static_cast<std::size_t>(*pos) >= s.size()) return;
    text = qNextWord(s, pos);
}

void qStr::formatToString(qDims, qData& target, int, int width, int, const double*) const {
    // Width 0 adds one separating blank; otherwise the text is filled up to width, "ab" at width 5
    // getting three blanks. Text as long as width or longer is neither cut nor separated.
    std::string r = target.stringValue();
    r.append(text);
    if (width == 0)
        r.push_back(' ');
    else if (text.size() < static_cast<std::size_t>(width))
        r.append(static_cast<std::size_t>(width) - text.size(), ' ');
    target.setString(r);
}

int qStr::readTape(qDims, qTape& tape) {
    std::string s;
    // Read into a local string so that a failed read leaves text as it was.
    tape.readString(s);
    if (tape.failed()) return 0;
    text.swap(s);
    return 1;
}

int qStr::writeTape(qDims, qTape& tape) const {
    tape.writeString(text);
    return tape.good() ? 1 : 0;
}

int qStr::readFile(qDims, qFileStream& file) {
    std::string s;
    file.readString(s);
    if (file.failed()) return 0;
    text.swap(s);
    return 1;
}

int qStr::writeFile(qDims, qFileStream& file) const {
    file.writeString(text);
    return file.good() ? 1 : 0;
}
