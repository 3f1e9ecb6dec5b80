// qImageTrace: an image's binding to its four variables - names as typed and
// as bound, the live variables, the deep copies Freeze Data owns, the data
// ranges - and its stored names and frozen data.
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "docmodel/objects/qobjectrecordio.h"
#include "interp/qexmodule.h"
#include "interp/qvar.h"
#include "values/qdata.h"
#include "views/window/qimage.h"
#include "views/window/qimagerows.h"

using namespace qrecordio;

qImageTrace::~qImageTrace() {
    if (isFrozen()) destroyCopies();
}

void qImageTrace::destroyCopies() {
    for (qVar*& v : bound) {
        qVar::destroy(v);
        v = nullptr;
    }
}

bool qImageTrace::isUsable(const qVar* v) { return v && v->data && v->data->isValid() && v->type >= VT_INTEGER; }

bool qImageTrace::isDrawable(const qVar* v) { return isUsable(v) && v->rank == 2; }

std::string qImageTrace::lookupNameOf(const std::string& typed) {
    const std::size_t point = typed.find('.');
    if (point == std::string::npos) return typed;
    const std::size_t colon = typed.find(':');
    if (colon != std::string::npos && colon > point) {
        const std::size_t after = typed.find('.', colon);
        return after == std::string::npos ? typed : typed.substr(0, after);
    }
    return typed.substr(0, point);
}

void qImageTrace::setName(int slot, const std::string& text) {
    if (slot < 0 || slot > 3) return;
    names[slot] = text;
    lookup[slot] = lookupNameOf(text);
}

void qImageTrace::bind(const qExModule* module) {
    qVar** into = isFrozen() ? parked : bound;
    for (int i = 0; i < 4; ++i)
        into[i] = module && !lookup[i].empty() ? module->findVariable(lookup[i].c_str(), false) : nullptr;
}

void qImageTrace::clearChanged() {
    for (qVar* v : bound)
        if (v) v->flags &= uint8_t(~VF_CHANGED_VIEWS);
}

int qImageTrace::matchesName(const std::string& name, const char* function, const char* variable) {
    if (name.empty() || !variable) return 0;
    if (function) {
        const std::size_t colon = name.find(':');
        if (colon == std::string::npos) return 0;
        return name.compare(0, colon, function) == 0 && std::strlen(function) == colon &&
               name.compare(colon + 1, std::string::npos, variable) == 0;
    }
    return name == variable;
}

int qImageTrace::usesVariable(const char* function, const char* variable) const {
    if (!variable) return 1;
    for (const std::string& n : lookup)
        if (matchesName(n, function, variable)) return 1;
    return 0;
}

void qImageTrace::setFrozen(bool on) {
    if (on == isFrozen()) return;
    if (!on) {
        flags &= uint8_t(~FROZEN);
        destroyCopies();
        for (int i = 0; i < 4; ++i) {
            bound[i] = parked[i];
            parked[i] = nullptr;
        }
        return;
    }
    flags |= FROZEN;
    for (int i = 0; i < 4; ++i) {
        parked[i] = bound[i];
        bound[i] = nullptr;
    }
    int err = 0;
    for (int i = 0; i < 4 && err == 0; ++i) {
        const bool fit = i == IMAGE ? isDrawable(parked[i]) : isUsable(parked[i]);
        if (fit) bound[i] = parked[i]->clone(&err);
        if (fit && !bound[i] && err == 0) err = 35;
    }
    if (err != 0) {
        destroyCopies();
        for (int i = 0; i < 4; ++i) {
            bound[i] = parked[i];
            parked[i] = nullptr;
        }
        flags &= uint8_t(~FROZEN);
        return;
    }
    // A temporary ends with the statement that made it.
    for (qVar*& v : parked)
        if (v && v->isTemporary()) v = nullptr;
}

void qImageTrace::toggleFrozenView() {
    flags ^= FROZEN;
    for (int i = 0; i < 4; ++i)
        if (parked[i]) std::swap(bound[i], parked[i]);
}

void qImageTrace::swapXY() {
    std::swap(bound[X], bound[Y]);
    std::swap(parked[X], parked[Y]);
    std::swap(lookup[X], lookup[Y]);
    std::swap(names[X], names[Y]);
}

void qImageTrace::releaseVariables() {
    for (int i = 0; i < 4; ++i) bound[i] = parked[i] = nullptr;
    flags = 0;
}

// ------------------------------------------------------------------ ranges
namespace {

void merge(long double& low, long double& high, double lo, double hi) {
    if (high < low) {
        low = lo;
        high = hi;
        return;
    }
    if (lo < low) low = lo;
    if (hi > high) high = hi;
}

// Extent of a scalar or vector (NaNs take no part); false when empty.
bool vectorExtent(const qVar& v, double& lo, double& hi) {
    lo = HUGE_VAL;
    hi = -HUGE_VAL;
    if (v.rank > 1) return false;
    const uint32_t n = v.rank == 0 ? 1 : v.extent(0);
    std::vector<double> scratch;
    qImageRow row(const_cast<qVar&>(v));
    const double* p = v.rank == 0 ? nullptr : row.vector(scratch);
    for (uint32_t i = 0; i < n; ++i) {
        const double x = v.rank == 0 ? v.data->realValue() : p ? p[i] : v.data->realAt(i);
        if (std::isnan(x)) continue;
        if (x < lo) lo = x;
        if (x > hi) hi = x;
    }
    return lo <= hi;
}

}  // namespace

void qImageTrace::updateXExtent() {
    double lo = 0, hi = 0;
    if (bound[X] && vectorExtent(*bound[X], lo, hi)) xLow = lo, xHigh = hi;
}

void qImageTrace::updateYExtent() {
    double lo = 0, hi = 0;
    if (bound[Y] && vectorExtent(*bound[Y], lo, hi)) yLow = lo, yHigh = hi;
}

namespace {
// Widens [lo, hi] by n values, NaNs left out. A comparison with NaN is
// false, and the vector minimum and maximum give their second operand when
// the first is NaN, so a NaN leaves both as they were. The matrix is read
// once, two values at a time in four independent pairs.
void extendRange(const double* p, uint32_t n, double& lo, double& hi) {
    uint32_t j = 0;
#if defined(__SSE2__)
    __m128d l0 = _mm_set1_pd(lo), l1 = l0, h0 = _mm_set1_pd(hi), h1 = h0;
    for (; j + 4 <= n; j += 4) {
        const __m128d a = _mm_loadu_pd(p + j), b = _mm_loadu_pd(p + j + 2);
        l0 = _mm_min_pd(a, l0);
        h0 = _mm_max_pd(a, h0);
        l1 = _mm_min_pd(b, l1);
        h1 = _mm_max_pd(b, h1);
    }
    double ls[4], hs[4];
    _mm_storeu_pd(ls, l0);
    _mm_storeu_pd(ls + 2, l1);
    _mm_storeu_pd(hs, h0);
    _mm_storeu_pd(hs + 2, h1);
    for (int k = 0; k < 4; ++k) {
        lo = ls[k] < lo ? ls[k] : lo;
        hi = hs[k] > hi ? hs[k] : hi;
    }
#endif
    for (; j < n; ++j) {
        const double x = p[j];
        lo = x < lo ? x : lo;
        hi = x > hi ? x : hi;
    }
}
}  // namespace

void qImageTrace::updateValueExtent() {
    qVar* m = bound[IMAGE];
    if (!isDrawable(m)) return;
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    std::vector<double> scratch;
    qImageRow rows(*m);
    const uint32_t height = m->extent(0), width = m->extent(1);
    for (uint32_t r = 0; r < height; ++r) {
        const double* p = rows.row(r, scratch);
        if (!p) continue;
        extendRange(p, width, lo, hi);
    }
    if (lo > hi) lo = hi = 0;
    valueLow = lo;
    valueHigh = hi;
}

void qImageTrace::xRange(long double& low, long double& high, int orientation) {
    if (isUsable(bound[X])) {
        updateXExtent();
        merge(low, high, xLow, xHigh);
        return;
    }
    if (!matrixDrawable()) return;
    const qVar& m = *bound[IMAGE];
    const long double n = (orientation & qImage::TURN_QUARTER) ? m.extent(0) : m.extent(1);
    if (low > 0) low = 0;
    if (n > high) high = n;
    xLow = double(low);
    xHigh = double(high);
}

void qImageTrace::yRange(long double& low, long double& high, int orientation) {
    if (isUsable(bound[Y])) {
        updateYExtent();
        merge(low, high, yLow, yHigh);
        return;
    }
    if (!matrixDrawable()) return;
    const qVar& m = *bound[IMAGE];
    const long double n = (orientation & qImage::TURN_QUARTER) ? m.extent(1) : m.extent(0);
    if (low > 0) low = 0;
    if (n > high) high = n;
    yLow = double(low);
    yHigh = double(high);
}

void qImageTrace::valueRange(long double& low, long double& high) {
    if (!matrixDrawable()) return;
    updateValueExtent();
    merge(low, high, valueLow, valueHigh);
}

// ------------------------------------------------------------ stored forms

template <class S> void qImageTrace::putNames(S& s) const {
    for (const std::string& n : names) putText(s, n);
}

template <class S> void qImageTrace::getNames(S& s) {
    std::string n[4];
    for (std::string& t : n) getText(s, t);
    if (s.error) return;
    for (int i = 0; i < 4; ++i) setName(i, n[i]);
}

template <class S> void qImageTrace::putFrozen(S& s) {
    uint8_t present = 0;
    for (int i = 0; i < 4; ++i)
        if (i == IMAGE ? isDrawable(bound[i]) : isUsable(bound[i])) present |= uint8_t(1u << i);
    put(s, present);
    for (int i = 0; i < 4 && !s.error; ++i) {
        if (!(present & (1u << i))) continue;
        qVar& v = *bound[i];
        const uint8_t before = v.flags;
        v.flags |= VF_RECORD_VALUE;
        writeVar(s, v);
        if (!(before & VF_RECORD_VALUE)) v.flags &= uint8_t(~VF_RECORD_VALUE);
    }
}

template <class S> void qImageTrace::getFrozen(S& s) {
    uint8_t present = 0;
    get(s, present);
    if (s.error) return;
    if (present & ~15u) {
        s.error = 1;
        return;
    }
    // What is read is the binding's own: copies held before go.
    if (isFrozen()) destroyCopies();
    for (int i = 0; i < 4; ++i) bound[i] = nullptr;
    flags |= FROZEN;
    for (int i = 0; i < 4; ++i) {
        if (!(present & (1u << i))) continue;
        bound[i] = qVar::allocate();
        if (!bound[i]) {
            s.error = 1;
            return;
        }
    }
    for (int i = 0; i < 4 && !s.error; ++i)
        if (bound[i]) readVar(s, *bound[i]);
}

qFileStream& qImageTrace::write(qFileStream& s) const { putNames(s); return s; }
qFileStream& qImageTrace::read(qFileStream& s) { getNames(s); return s; }
qTape& qImageTrace::writeToTape(qTape& t) const { putNames(t); return t; }
qTape& qImageTrace::readFromTape(qTape& t) { getNames(t); return t; }
qFileStream& qImageTrace::writeFrozen(qFileStream& s) { putFrozen(s); return s; }
qFileStream& qImageTrace::readFrozen(qFileStream& s) { getFrozen(s); return s; }
qTape& qImageTrace::writeFrozenToTape(qTape& t) { putFrozen(t); return t; }
qTape& qImageTrace::readFrozenFromTape(qTape& t) { getFrozen(t); return t; }

int qImageTrace::tapeSize() const {
    int n = 20;
    for (const std::string& s : names) n += int(s.size());
    if (!isFrozen()) return n;
    for (int i = 0; i < 4; ++i) {
        qVar* v = bound[i];
        if (!(i == IMAGE ? isDrawable(v) : isUsable(v))) continue;
        const uint8_t before = v->flags;
        v->flags |= VF_RECORD_VALUE;
        n += int(v->serialisedSize());
        v->flags = before;
    }
    return n;
}
