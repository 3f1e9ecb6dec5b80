/*
 * Fills, joins, edits, searches, sorts, reads and writes a row of strings held in elems_. Operands
 * come with their own dims: null dims mean one value for all elements, otherwise dims[0] is a
 * count. Long loops run through qWorkPollPaced, which hands a lambda index blocks from..to and can
 * be stopped early. Methods that change strings finish by refreshing list_ over the whole range
 * they were asked for, so the pointers also hold after a stop. Apart from resizeConverted nothing
 * here makes the row longer, so a result array must already have room for every element written.
 */
#include "values/qstrarray.h"
#include "values/qworkpoll.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "foundation/qstream.h"
#include "values/qdatafile.h"
#include "values/qstr.h"
#include "values/qtextsource.h"
#include "values/qvalueio.h"

namespace {
// The limit handed to qReadToken by readDataFile and readStreamAt, so that both take a text token
// under the same bound.
constexpr std::size_t kTokenLimit = 31999;

// The number of elements a per-element operation processes: the count
// reduced to that of every array operand.
uint32_t reduced(uint32_t n, qDims a, qDims b = nullptr) {
    // Null dims set no limit. With n = 5, a[0] = 3 and b null the result is 3, and the callers
    // leave elements 3 and 4 alone.
    if (a && a[0] < n) n = a[0];
    if (b && b[0] < n) n = b[0];
    return n;
}

// Byte order up to the first NUL (a type of its own, so that the sort
// inlines it).
struct CLess {
    // "ab" and a string holding "ab", a NUL and more bytes count as equal here, while max, min,
    // locate and the comparisons in the header look at the whole string.
    bool operator()(const std::string& p, const std::string& q) const {
        return std::strcmp(p.c_str(), q.c_str()) < 0;
    }
};
}  // namespace

qStrArray::qStrArray(uint32_t n, bool withList) : Base(n) {
    if (withList && elems_ && !buildList(n)) release();
}

qStrArray::qStrArray(uint32_t n, const std::string* source) : Base(n, source) {}

qStrArray::qStrArray(uint32_t n, const std::string* source, char** list)
    : Base(n, source, [list](std::string* e, uint32_t from, uint32_t to) {
          // Uses the parameter, not list_: the base is built before this class's members, whose
          // initializers would then reset list_ to null.
          for (uint32_t i = from; i < to; ++i) list[i] = e[i].data();
      }) {
    // Ownership passes only here, after the base has been built. If copying a string throws, this
    // line is not reached and the list still belongs to the caller.
    list_ = list;
    // Without strings the count is 0, so no later refresh writes an entry.
    listCount_ = elems_ ? n : 0;
}

qStrArray::~qStrArray() {
    qFree(list_);
    list_ = nullptr;
}

bool qStrArray::buildList(uint32_t n) {
    // An empty array still asks for one entry, so the request is never for zero bytes. The old
    // list is freed only after the new one exists, so a refusal leaves list_ and listCount_
    // unchanged.
    char** l = static_cast<char**>(qAlloc((n ? n : 1u) * sizeof(char*)));
    if (!l) return false;
    qFree(list_);
    list_ = l;
    listCount_ = n;
    afterChange(n);
    return true;
}

void qStrArray::afterChangeRange(uint32_t from, uint32_t to) {
    if (!list_ || !elems_) return;
    // Clamped to both the strings and the list entries: with to = 10, cap_ = 8 and listCount_ = 6,
    // entries up to 5 are written. Callers may therefore pass a generous upper bound.
    const uint32_t n = std::min(to, std::min(cap_, listCount_));
    for (uint32_t i = from; i < n; ++i) list_[i] = elems_[i].data();
}

// Needs at least one element. The assignment may give the string a new buffer, hence the refresh
// of entry 0.
void qStrArray::setString(const std::string& s) {
    elems_[0] = s;
    afterChange(1);
}

void qStrArray::setStringAt(uint32_t i, const std::string& s) {
    elems_[i] = s;
    // Only string i's characters can have moved: refreshing the whole list
    // would make filling an array element by element quadratic.
    afterChangeRange(i, i + 1);
}

void qStrArray::appendRowPointers(qDims dims, void** realList, void**, int* counter) {
    // The counter runs on across rows: if it is 4 and this row has three strings, slots 4 to 6 are
    // filled and it ends at 7. The addresses are copies that afterChange does not update, so they
    // hold only until a string changes.
    for (uint32_t i = 0, n = qCount(dims); i < n; ++i) realList[(*counter)++] = elems_[i].data();
}

void qStrArray::freeElements(qDims) {
    release();
    // The list goes with the strings, since its entries would point at freed characters. The null
    // and the zero count let the destructor or a later buildList run without a second free.
    qFree(list_);
    list_ = nullptr;
    listCount_ = 0;
}

// Cleared string elements read "0", the text of the number zero.
void qStrArray::zeroElements(qDims dims) {
    if (!elems_) return;
    uint32_t n = qCount(dims);
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) elems_[i] = "0";
    });
    afterChange(n);
}

qData* qStrArray::convertedCopy(qDims dims, int, int, int* err) const {
    // The copy's pointer list is filled as its strings are made, not by a
    // second pass over them.
    const uint32_t n = qCount(dims);
    auto* list = static_cast<char**>(qAlloc((n ? n : 1u) * sizeof(char*)));
    if (!list) {
        *err = RTE_OUT_OF_MEMORY;
        return nullptr;
    }
    qStrArray* r = nullptr;
    try {
        // The constructor takes the list over as its last step, so a throw on the way leaves it
        // unowned and the qFree below releases it exactly once.
        r = new qStrArray(n, elems_, list);
    } catch (const std::bad_alloc&) {
        // (A string the run's memory cannot hold: the copy made so far is
        // gone.)
    }
    // Until the copy exists, the list is still ours (a value object that
    // memory refused is null, not an exception).
    if (!r) {
        qFree(list);
        *err = RTE_OUT_OF_MEMORY;
        return nullptr;
    }
    return made(r, err);
}

void qStrArray::resizeConverted(qDims oldDims, qDims newDims, int, int, int* err) {
    // An equal element count with strings present needs no work: the strings stay where they are,
    // so the list stays valid too.
    if (qCount(oldDims) == qCount(newDims) && elems_) return;
    resize(oldDims, newDims, err);
    if (*err <= RTE_LAST_WARNING) {
        // The list is rebuilt at the new count, which also points every entry at the strings' new
        // places.
        if (!buildList(qCount(newDims))) *err = RTE_OUT_OF_MEMORY;
    } else {
        freeElements(oldDims);
        *err = RTE_OUT_OF_MEMORY;
    }
}

int qStrArray::contains(const qData& v, qDims dims) const {
    // locate answers the element count when nothing matches: with 4 elements a miss gives 4, and 4
    // < 4 is false. An empty array gives 0 < 0, also false.
    return locate(dims, v) < static_cast<int>(qCount(dims));
}

void qStrArray::addInPlace(const qData& b, qDims dims) {
    uint32_t n = qCount(dims);
    try {
        // (The operand's strings, or its one string, taken once: not a
        // call an element.)
        const std::string* each = b.stringData();
        const std::string& one = b.stringValue();
        qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
            if (each)
                for (uint32_t i = from; i < to; ++i) qStrAppend(elems_[i], each[i]);
            else
                for (uint32_t i = from; i < to; ++i) qStrAppend(elems_[i], one);
        });
    } catch (...) {
        // The elements already grown have moved: a library's pointers
        // follow them before the failure goes on.
        afterChange(n);
        throw;
    }
    afterChange(n);
}

void qStrArray::add(const qData& a, const qData& b, qDims dA, qDims dB) {
    // The result is complete before it is assigned, so element i of an operand that is this same
    // array is read before it is replaced.
    auto join = [](const std::string& x, const std::string& y) {
        std::string r;
        r.reserve(x.size() + y.size());
        r.append(x).append(y);
        return r;
    };
    uint32_t n;
    if (dA && dB) {
        // With 3 and 5 strings, m = 3 and n = 5: elements 0 to 2 are joined pairs, and 3 and 4 are
        // copies of b's strings.
        uint32_t nA = dA[0], nB = dB[0], m = std::min(nA, nB);
        n = std::max(nA, nB);
        // The pairs, then the longer operand's own strings, in paced blocks.
        qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
            for (uint32_t i = from; i < to; ++i)
                elems_[i] = i < m ? join(a.stringAt(i), b.stringAt(i)) : i < nA ? a.stringAt(i) : b.stringAt(i);
        });
    } else {
        // At most one operand is an array here. The other is still asked with stringAt(i), so a
        // single value has to answer for any index; two single values give one result.
        n = dA ? dA[0] : (dB ? dB[0] : 1u);
        qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
            for (uint32_t i = from; i < to; ++i) elems_[i] = join(a.stringAt(i), b.stringAt(i));
        });
    }
    afterChange(n);
}

// The reductions and searches go in paced blocks that ask for Stop
// (values/qworkpoll.h): long strings make each comparison dear.
void qStrArray::max(qDims dims, qData& r) const {
    // r is not set up here: the caller's starting value takes part in the comparison and stays if
    // no element exceeds it. The order is by bytes, so "9" is greater than "10".
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i)
            if (elems_[i].compare(r.stringValue()) > 0) r.setString(elems_[i]);
    });
}

void qStrArray::min(qDims dims, qData& r) const {
    // The starting value in r matters even more here: an empty string compares below all others,
    // so it would never be replaced.
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i)
            if (elems_[i].compare(r.stringValue()) < 0) r.setString(elems_[i]);
    });
}

int qStrArray::locate(qDims dims, const qData& v) const {
    const std::string& x = v.stringValue();
    const uint32_t n = qCount(dims);
    // n stands for "not found" and is also the answer for a miss. The test found == n in the loop
    // ends the search at the first match and makes any later block finish at once.
    uint32_t found = n;
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to && found == n; ++i)
            if (elems_[i] == x) found = i;
    });
    return static_cast<int>(found);
}

int qStrArray::locMax(qDims dims) const {
    uint32_t n = qCount(dims), best = 0;
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        // Element 0 is the first candidate, so comparing starts at 1. The strict test keeps the
        // earliest of equal strings: "b", "c", "c" gives 1. An empty array answers 0, the same as
        // a hit at the first place.
        for (uint32_t i = from > 1 ? from : 1; i < to; ++i)
            if (elems_[i].compare(elems_[best]) > 0) best = i;
    });
    return static_cast<int>(best);
}

int qStrArray::locMin(qDims dims) const {
    uint32_t n = qCount(dims), best = 0;
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        // As in locMax, ties go to the lowest index and an empty array answers 0.
        for (uint32_t i = from > 1 ? from : 1; i < to; ++i)
            if (elems_[i].compare(elems_[best]) < 0) best = i;
    });
    return static_cast<int>(best);
}

void qStrArray::sortInPlace(qDims dims) {
    uint32_t n = qCount(dims);
    qWorkPollSort(elems_, elems_ + n, CLess{});
    // Sorting moves strings between elements, and a short string may keep its characters inside
    // the std::string object itself, so every entry may be out of date.
    afterChange(n);
}

void qStrArray::sortedCopy(const qData& source, qDims dims) {
    uint32_t n = qCount(dims);
    // When the source is this very array the strings are already in place and only the sort is
    // needed. The copy needs no refresh of its own, because sortInPlace does one over the same n.
    if (source.stringData() != elems_)
        qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
            for (uint32_t i = from; i < to; ++i) elems_[i] = source.stringAt(i);
        });
    sortInPlace(dims);
}

void qStrArray::setLength(const qData& length, qDims dims, qDims lenDims) {
    // Elements past the shorter of the two counts keep their length.
    uint32_t n = reduced(qCount(dims), lenDims);
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) qStrSetLength(elems_[i], length.realAt(i));
    });
    afterChange(n);
}

void qStrArray::strUpper(const qData& source, qDims dims) {
    uint32_t n = qCount(dims);
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) elems_[i] = qStrUpper(source.stringAt(i));
    });
    afterChange(n);
}

void qStrArray::strLower(const qData& source, qDims dims) {
    uint32_t n = qCount(dims);
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) elems_[i] = qStrLower(source.stringAt(i));
    });
    afterChange(n);
}

void qStrArray::strSub(const qData& source, const qData& start, const qData* count, qDims srcDims,
                       qDims startDims, qDims countDims) {
    // countDims is looked at only when there is a count. For 10 source strings, 4 starts and no
    // count, 4 results are written.
    uint32_t n = reduced(qCount(srcDims), startDims, count ? countDims : nullptr);
    const std::string* src = source.stringData();
    if (src == elems_) src = nullptr;  // a substring of itself: through a copy
    // The fast path needs direct access to the source strings and single values for start and
    // count. Everything else, a source without stringData included, takes the loop that asks for
    // each element.
    if (src && !startDims && (!count || !countDims)) {
        // Scalar start and count, the common case: no call per element, and
        // each result reuses the storage of the string it replaces.
        const double st = start.realValue();
        const double c = count ? count->realValue() : 0.0;
        qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
            for (uint32_t i = from; i < to; ++i) qStrSubInto(elems_[i], src[i], st, count ? &c : nullptr);
        });
    } else {
        qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
            for (uint32_t i = from; i < to; ++i) {
                // The 0.0 is never used as a count: without one, a null pointer is passed on
                // instead of &c.
                double c = count ? count->realAt(i) : 0.0;
                elems_[i] = qStrSubOf(source.stringAt(i), start.realAt(i), count ? &c : nullptr);
            }
        });
    }
    afterChange(n);
}

void qStrArray::strIns(const qData& position, const qData& text, qDims dims, qDims posDims,
                       qDims insDims) {
    // The strings are edited in place, so those beyond the shortest operand stay as they were.
    uint32_t n = reduced(qCount(dims), posDims, insDims);
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) qStrInsertInto(elems_[i], position.realAt(i), text.stringAt(i));
    });
    afterChange(n);
}

void qStrArray::strDel(const qData& start, const qData* count, qDims dims, qDims startDims,
                       qDims countDims) {
    // Limited like strIns: strings without a matching start or count are not touched.
    uint32_t n = reduced(qCount(dims), startDims, count ? countDims : nullptr);
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) {
            double c = count ? count->realAt(i) : 0.0;
            qStrDeleteFrom(elems_[i], start.realAt(i), count ? &c : nullptr);
        }
    });
    afterChange(n);
}

void qStrArray::trimToCString(qDims dims) {
    uint32_t n = qCount(dims);
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) elems_[i].resize(qCLength(elems_[i]));
    });
    afterChange(n);
}

void qStrArray::parseFrom(qDims dims, int argc, const char* const* argv) {
    uint32_t n = qCount(dims);
    std::string text = (argc >= 1 && argv && argv[0]) ? argv[0] : "";
    // The position lives outside the lambda, so each block goes on where the one before it ended.
    // Every element is assigned even when the words run out, whereas readElementFrom stops there.
    int pos = 0;
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) elems_[i] = qNextWord(text, &pos);
    });
    afterChange(n);
}

// Paced as the text of a real array is.
std::ostream& qStrArray::writeText(qDims dims, std::ostream& out, const int* width, const double*) const {
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        // width is read for each string, so it must not be null unless the array is empty.
        for (uint32_t i = from; i < to; ++i) qWritePadded(out, elems_[i].data(), qCLength(elems_[i]), *width);
    });
    return out;
}

int qStrArray::payloadSize(qDims dims) const {
    long long s = 0;
    // The 3 is two bytes of length and one closing NUL: "abc" and "" take 6 + 3 = 9 bytes.
    for (uint32_t i = 0, n = qCount(dims); i < n; ++i) s += static_cast<long long>(elems_[i].size()) + 3;
    return static_cast<int>(s);
}

void qStrArray::readText(qDims dims, qTextSource& in) {
    uint32_t n = qCount(dims);
    for (uint32_t i = 0; i < n; ++i) {
        // Blanks are skipped across line ends, so the words may be spread over several lines. The
        // loop does not stop at the end of the text: with qLineTextSource the remaining strings
        // become empty and the end flag is set.
        in.skipBlanks(true);
        in.readWord(elems_[i]);
    }
    afterChange(n);
}

void qStrArray::readTextAt(int i, qTextSource& in) {
    in.skipBlanks(true);
    in.readWord(elems_[i]);
    // Refreshes entries 0 to i, although only string i was read; i must not be negative.
    afterChange(static_cast<uint32_t>(i) + 1);
}

void qStrArray::readString(qDims dims, qTextSource& in) {
    uint32_t n = qCount(dims);
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        // Each call also moves to the next line, so element i gets the i-th line counted from the
        // cursor, the first one possibly only in part.
        for (uint32_t i = from; i < to; ++i) in.readRestOfLine(elems_[i]);
    });
    afterChange(n);
}

void qStrArray::readLine(qDims dims, qDataFile& file) {
    uint32_t n = qCount(dims);
    qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) elems_[i] = qReadDataLine(file.stream());
    });
    afterChange(n);
}

int qStrArray::readDataFile(qDims dims, qDataFile& file) {
    uint32_t n = qCount(dims);
    std::fstream& s = file.stream();
    for (uint32_t i = 0; i < n; ++i) {
        // Binary reading hands over the existing string to be read into. Text reading takes a
        // token and converts it to code page 1252, a step that readStreamAt does not make.
        if (file.isBinary())
            qReadOverString(s, elems_[i]);
        else
            elems_[i] = qDataTextToCp1252(qReadToken(s, kTokenLimit, true));
    }
    afterChange(n);
    // The answer is 1 whatever the state of the stream, unlike readTape and readFile, which report
    // it.
    return 1;
}

void qStrArray::readStreamAt(int i, std::istream& in) {
    elems_[i] = qReadToken(in, kTokenLimit, true);
    afterChange(static_cast<uint32_t>(i) + 1);
}

void qStrArray::writeDataFile(qDims dims, qDataFile& file, int width, const double*) const {
    std::fstream& s = file.stream();
    const bool binary = file.isBinary();
    qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) {
            // Binary output is the bare characters: this loop adds no length, separator or
            // padding, and width counts only for text.
            if (binary)
                s.write(elems_[i].data(), static_cast<std::streamsize>(qCLength(elems_[i])));
            else
                qWriteDataText(s, elems_[i], qCLength(elems_[i]), width);
        }
    });
}

std::ostream& qStrArray::writeStreamAt(int i, std::ostream& out, int width, const double*) const {
    return qWritePadded(out, elems_[i].data(), qCLength(elems_[i]), width);
}

void qStrArray::readElementFrom(qDims dims, const qData& text, int* pos) {
    const std::string& t = text.stringValue();
    uint32_t n = qCount(dims);
    for (uint32_t i = 0; i < n; ++i) {
        // A negative position, or one at or past the end, stops the reading, and the elements not
        // reached keep their old strings. From "a b" at position 0, three elements get "a", "b"
        // and no change. The caller's pos is moved on, so a further call continues from there.
        if (*pos < 0 || static_cast<std::size_t>(*pos) >= t.size()) break;
        std::string w = qNextWord(t, pos);
        if (w.empty()) break;
        elems_[i] = w;
    }
    afterChange(n);
}

void qStrArray::formatToString(qDims dims, qData& text, int, int, int, const double*) const {
    std::string r = text.stringValue();
    // In paced blocks: a stop leaves the text as it was.
    const bool whole = qWorkPollPaced(qCount(dims), [&](uint32_t from, uint32_t to) {
        // Appends to what the text already holds, with a space after every string, the last
        // included: "x:" with "a" and "b" becomes "x:a b ".
        for (uint32_t i = from; i < to; ++i) r.append(elems_[i]).push_back(' ');
    });
    if (whole) text.setString(r);
}

int qStrArray::readTape(qDims dims, qTape& tape) {
    uint32_t n = qCount(dims);
    // Stops at the first failure, so later strings keep their values. The refresh still covers all
    // n, which takes in a string that was changed by the failing read.
    for (uint32_t i = 0; i < n && tape.good(); ++i) tape.readString(elems_[i]);
    afterChange(n);
    return tape.good() ? 1 : 0;
}

int qStrArray::writeTape(qDims dims, qTape& tape) const {
    // The state is not checked between strings; the one test after the loop gives the answer for
    // the whole row.
    for (uint32_t i = 0, n = qCount(dims); i < n; ++i) tape.writeString(elems_[i]);
    return tape.good() ? 1 : 0;
}

int qStrArray::readFile(qDims dims, qFileStream& file) {
    uint32_t n = qCount(dims);
    // Follows the same rule as readTape: the strings after a failed read are left as they were,
    // and the answer is the state of the file at the end.
    for (uint32_t i = 0; i < n && file.good(); ++i) file.readString(elems_[i]);
    afterChange(n);
    return file.good() ? 1 : 0;
}

int qStrArray::writeFile(qDims dims, qFileStream& file) const {
    for (uint32_t i = 0, n = qCount(dims); i < n; ++i) file.writeString(elems_[i]);
    return file.good() ? 1 : 0;
}
