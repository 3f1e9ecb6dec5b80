// qGraphTrace: splitting typed names, the stored names and frozen data,
// binding to program variables, freezing, and the data extents the tick
// spacing starts from.
#include "views/qgraphtrace.h"

#include <cmath>
#include <cstring>

#include "interp/qexmodule.h"
#include "interp/qvar.h"
#include "foundation/qrecordio.h"

using namespace qrecordio;

namespace {

// Extent of n doubles, each widened by the matching error (none: errors
// null; one error for all: errorCount 1 with scalarError). NaNs take no
// part. lo stays above hi when nothing took part.
struct Extent {
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    void add(double v, double e) {
        if (std::isnan(v)) return;
        e = std::fabs(e);
        if (std::isnan(e)) e = 0;
        if (v - e < lo) lo = v - e;
        if (v + e > hi) hi = v + e;
    }
};

void addRun(Extent& x, const double* v, uint32_t n, const double* err, uint32_t errCount, bool scalarError,
            double scalar) {
    if (!scalarError && (!err || errCount == 0)) {
        // No errors: add's comparisons alone, without branches (a live
        // graph takes the extent of its data at every refresh). A NaN
        // passes neither comparison; v + 0.0 is what add keeps as the top
        // (+0 for -0).
        double lo = x.lo, hi = x.hi;
        for (uint32_t i = 0; i < n; ++i) {
            const double low = v[i], high = v[i] + 0.0;
            lo = low < lo ? low : lo;
            hi = high > hi ? high : hi;
        }
        x.lo = lo;
        x.hi = hi;
        return;
    }
    for (uint32_t i = 0; i < n; ++i) {
        double e = 0;
        if (scalarError) e = scalar;
        else if (err && i < errCount) e = err[i];
        x.add(v[i], e);
    }
}

}  // namespace

qGraphTrace::~qGraphTrace() {
    if (swapOpen) swapFrozen();
    if (isFrozen()) destroyCopies();
}

void qGraphTrace::destroyCopies() {
    for (qVar*& v : current) {
        qVar::destroy(v);
        v = nullptr;
    }
}

bool qGraphTrace::isUsable(const qVar* v) {
    return v && v->data && v->data->isValid() && v->type >= VT_INTEGER;
}

void qGraphTrace::setName(Which which, const std::string& text) {
    names[which] = text;
    // A point in the function part does not start a row suffix.
    const char* s = text.c_str();
    const char* point = std::strchr(s, '.');
    if (point) {
        const char* colon = std::strchr(point, ':');
        if (colon) point = std::strchr(colon, '.');
    }
    if (!point) {
        baseNames[which] = s;
        rows[which] = 0;
        return;
    }
    baseNames[which].assign(s, static_cast<std::size_t>(point - s));
    int32_t row = 0;
    for (const char* p = point + 1; *p >= '0' && *p <= '9'; ++p) {
        if (row > 99999999) break;  // no row is that far; the number stays bounded
        row = row * 10 + (*p - '0');
    }
    rows[which] = row;
}

// ------------------------------------------------------------ stored forms
namespace {
template <class S> void putNames(S& s, const qGraphTrace& t) {
    putText(s, t.names[0]);
    putText(s, t.names[1]);
    putText(s, t.names[2]);
    putText(s, t.legendLabel);
}
template <class S> void getNames(S& s, qGraphTrace& t) {
    std::string n[3];
    getText(s, n[0]);
    getText(s, n[1]);
    getText(s, n[2]);
    getText(s, t.legendLabel);
    if (s.error) return;
    for (int i = 0; i < 3; ++i) t.setName(static_cast<qGraphTrace::Which>(i), n[i]);
}

void writeVar(qTape& t, qVar& v) { v.writeToTape(t); }
void writeVar(qFileStream& s, qVar& v) {
    if (!v.writeToFile(s)) s.error = 1;
}
void readVar(qTape& t, qVar& v) { v.readFromTape(t); }
void readVar(qFileStream& s, qVar& v) {
    if (!v.readFromFile(s)) s.error = 1;
}
}  // namespace

qFileStream& qGraphTrace::write(qFileStream& s) const { putNames(s, *this); return s; }
qFileStream& qGraphTrace::read(qFileStream& s) { getNames(s, *this); return s; }
qTape& qGraphTrace::writeToTape(qTape& t) const { putNames(t, *this); return t; }
qTape& qGraphTrace::readFromTape(qTape& t) { getNames(t, *this); return t; }

template <class S> void qGraphTrace::writeFrozenTo(S& s) {
    uint8_t present = 0;
    for (int i = 0; i < 3; ++i)
        if (isUsable(current[i])) present |= uint8_t(1u << i);
    put(s, present);
    for (int i = 0; i < 3 && !s.error; ++i) {
        if (!(present & (1u << i))) continue;
        qVar& v = *current[i];
        const uint8_t before = v.flags;
        v.flags |= VF_RECORD_VALUE;
        writeVar(s, v);
        if (!(before & VF_RECORD_VALUE)) v.flags &= uint8_t(~VF_RECORD_VALUE);
    }
}

template <class S> void qGraphTrace::readFrozenFrom(S& s) {
    uint8_t present = 0;
    get(s, present);
    if (s.error) return;
    if (present & ~7u) {
        s.error = 1;
        return;
    }
    // The copies read here are the trace's own: it is frozen from now on,
    // and whatever copies it held before go.
    if (isFrozen()) destroyCopies();
    flags |= FROZEN;
    for (int i = 0; i < 3; ++i) {
        current[i] = nullptr;
        if (!(present & (1u << i))) continue;
        current[i] = qVar::allocate();
        if (!current[i]) {
            s.error = 1;
            return;
        }
    }
    for (int i = 0; i < 3 && !s.error; ++i)
        if (current[i]) readVar(s, *current[i]);
}

qFileStream& qGraphTrace::writeFrozen(qFileStream& s) { writeFrozenTo(s); return s; }
qFileStream& qGraphTrace::readFrozen(qFileStream& s) { readFrozenFrom(s); return s; }
qTape& qGraphTrace::writeFrozenToTape(qTape& t) { writeFrozenTo(t); return t; }
qTape& qGraphTrace::readFrozenFromTape(qTape& t) { readFrozenFrom(t); return t; }

// ------------------------------------------------------- binding, freezing
void qGraphTrace::bindVariables(const qExModule* module) {
    qVar** into = isFrozen() ? saved : current;
    for (int i = 0; i < 3; ++i)
        into[i] = module && !baseNames[i].empty() ? module->findVariable(baseNames[i].c_str(), true) : nullptr;
}

void qGraphTrace::freeze(bool on) {
    if (swapOpen) swapFrozen();
    if (on == isFrozen()) return;
    if (on) {
        flags |= FROZEN;
        int err = 0;
        for (int i = 0; i < 3; ++i) {
            saved[i] = current[i];
            current[i] = nullptr;
        }
        for (int i = 0; i < 3 && err == 0; ++i)
            if (isUsable(saved[i])) current[i] = saved[i]->clone(&err);
        if (err != 0) {
            destroyCopies();
            for (int i = 0; i < 3; ++i) {
                current[i] = saved[i];
                saved[i] = nullptr;
            }
            flags &= uint8_t(~FROZEN);
            return;
        }
        // A temporary is gone once the statement that made it is done.
        for (qVar*& v : saved)
            if (v && v->isTemporary()) v = nullptr;
        return;
    }
    flags &= uint8_t(~FROZEN);
    destroyCopies();
    for (int i = 0; i < 3; ++i) {
        current[i] = saved[i];
        saved[i] = nullptr;
    }
}

void qGraphTrace::swapFrozen() {
    flags ^= FROZEN;
    // Swapping back exchanges the slots the first swap exchanged: where a
    // live variable had no copy beside it, the first swap leaves the saved
    // reference empty, and a second swap by the same rule would leave the
    // live variable current under the frozen bit, to be destroyed as a copy.
    if (!swapOpen) {
        swappedSlots = 0;
        for (int i = 0; i < 3; ++i)
            if (saved[i]) swappedSlots |= uint8_t(1u << i);
    }
    for (int i = 0; i < 3; ++i) {
        if (!(swappedSlots & (1u << i))) continue;
        qVar* v = current[i];
        current[i] = saved[i];
        saved[i] = v;
    }
    swapOpen = !swapOpen;
}

void qGraphTrace::clearChanged() {
    for (qVar* v : current)
        if (v) v->flags &= uint8_t(~VF_CHANGED_VIEWS);
}

// ----------------------------------------------------------------- extents
namespace {
// The doubles of row r of a variable: a scalar's value (in `scalar`), a
// vector's elements, or row r of a matrix (a value object per row). Null
// when the value keeps no doubles of its own (complex values).
const double* rowOf(const qVar& v, uint32_t r, double& scalar) {
    if (v.rank == 0) {
        scalar = v.data->realValue();
        return &scalar;
    }
    if (v.rank == 1) return v.data->realData();
    qData* row = r < v.extent(0) ? v.data->elementAt(r) : nullptr;
    return row ? row->realData() : nullptr;
}
uint32_t columnsOf(const qVar& v) { return v.rank == 0 ? 1 : v.rank == 1 ? v.extent(0) : v.extent(1); }
}  // namespace

void qGraphTrace::computeYExtent() {
    const qVar& y = *current[Y];
    if (y.rank > 2) return;
    const uint32_t cols = columnsOf(y);
    const bool oneRowSelected = y.rank == 2 && rows[Y] >= 1 && static_cast<uint32_t>(rows[Y]) <= y.extent(0);
    const bool oneRow = y.rank < 2 || oneRowSelected;
    const uint32_t firstRow = oneRowSelected ? uint32_t(rows[Y] - 1) : 0;
    const uint32_t rowCount = oneRow ? 1 : y.extent(0);

    const qVar* e = current[ERR];
    const bool withError = isUsable(e) && e->rank <= 2;
    Extent x;
    bool whole = false;  // a value without doubles: the value interface's own extent
    for (uint32_t r = 0; r < rowCount && !whole; ++r) {
        double scalarY = 0, scalarE = 0;
        const double* data = rowOf(y, firstRow + r, scalarY);
        if (!data) {
            whole = true;
            break;
        }
        const double* err = nullptr;
        uint32_t errCount = 0;
        bool scalarError = false;
        if (withError) {
            if (e->rank == 0) {
                scalarError = true;
                scalarE = e->data->realValue();
            } else {
                // A vector of errors goes with every row; a matrix of errors
                // row by row with the whole matrix, its first row with one row.
                const uint32_t errRow = e->rank == 2 && !oneRow ? r : 0;
                double unused = 0;
                if (errRow < (e->rank == 2 ? e->extent(0) : 1)) {
                    err = rowOf(*e, errRow, unused);
                    errCount = err ? columnsOf(*e) : 0;
                }
            }
        }
        addRun(x, data, cols, err, errCount, scalarError, scalarE);
    }
    if (whole) {
        double lo = 0, hi = 0;
        y.data->minMax(y.dims, &lo, &hi);
        yMin = lo;
        yMax = hi;
        return;
    }
    yMin = x.lo;
    yMax = x.hi;
}

void qGraphTrace::computeXExtent() {
    const qVar& xv = *current[X];
    if (xv.rank > 2) return;
    uint32_t firstRow = 0, rowCount = xv.rank == 2 ? xv.extent(0) : 1;
    if (xv.rank == 2) {
        if (rows[X] >= 1 && static_cast<uint32_t>(rows[X]) <= xv.extent(0)) {
            firstRow = uint32_t(rows[X] - 1);
            rowCount = 1;
        } else if (isUsable(current[Y]) && current[Y]->rank < 2) {
            rowCount = 1;  // one row of Y plots against the first row of X
        }
    }
    Extent x;
    for (uint32_t r = 0; r < rowCount; ++r) {
        double scalar = 0;
        const double* data = rowOf(xv, firstRow + r, scalar);
        if (!data) {
            double lo = 0, hi = 0;
            xv.data->minMax(xv.dims, &lo, &hi);
            xMin = lo;
            xMax = hi;
            return;
        }
        addRun(x, data, columnsOf(xv), nullptr, 0, false, 0);
    }
    xMin = x.lo;
    xMax = x.hi;
}

namespace {
void mergeInto(long double& low, long double& high, double lo, double hi) {
    if (low > high) {
        low = lo;
        high = hi;
        return;
    }
    if (lo < low) low = lo;
    if (hi > high) high = hi;
}
}  // namespace

void qGraphTrace::mergeYExtent(long double& low, long double& high) {
    if (!isUsable(current[Y])) return;
    computeYExtent();
    mergeInto(low, high, yMin, yMax);
}

void qGraphTrace::mergeXExtent(long double& low, long double& high) {
    if (isUsable(current[X])) {
        computeXExtent();
        mergeInto(low, high, xMin, xMax);
        return;
    }
    const qVar* y = current[Y];
    if (!isUsable(y)) return;
    // Without X the axis counts element positions from 1.
    if (low > 1.0L) low = 1.0L;
    if (y->rank == 1 || y->rank == 2) {
        const long double n = y->rank == 1 ? y->extent(0) : y->extent(1);
        if (n > high) high = n;
    }
}

// -------------------------------------------------------------- questions
int qGraphTrace::usesVariable(const char* function, const char* variable) const {
    if (!variable) return 1;
    for (const std::string& base : baseNames) {
        if (base.empty()) continue;
        if (function) {
            const std::size_t colon = base.find(':');
            if (colon == std::string::npos) continue;
            if (base.compare(0, colon, function) == 0 && std::strlen(function) == colon &&
                base.compare(colon + 1, std::string::npos, variable) == 0)
                return 1;
        } else if (base == variable) {
            return 1;
        }
    }
    return 0;
}

int qGraphTrace::tapeSize() const {
    int n = static_cast<int>(names[0].size() + names[1].size() + names[2].size() + legendLabel.size()) + 20;
    if (!isFrozen()) return n;
    n += 1;
    for (qVar* v : current) {
        if (!isUsable(v)) continue;
        // Sized as written: with its dimensions and data.
        const uint8_t before = v->flags;
        v->flags |= VF_RECORD_VALUE;
        n += static_cast<int>(v->serialisedSize());
        v->flags = before;
    }
    return n;
}
