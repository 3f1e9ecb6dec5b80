// Sub-array read and write: the part of an array that an index list selects.
//
// Before any element moves, every dimension of the indexed variable is
// reduced to a position source (a fixed position, a loop counter, or a
// position table read at a loop counter), so the element walk takes no
// decision on the kind of an index.

#include "interp/qalloc.h"
#include "interp/qexstack.h"
#include "interp/qstatementwrite.h"
#include "interp/qvar.h"
#include "values/qworkpoll.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

enum IndexKind : uint8_t { WHOLE, SCALAR, VECTOR, REPEAT };

struct DimSource {
    IndexKind kind = SCALAR;
    uint32_t fixed = 0;              // SCALAR
    int counter = 0;                 // WHOLE, VECTOR, REPEAT: result dimension
    uint32_t* table = nullptr;       // VECTOR, REPEAT (borrowed for REPEAT)
    uint32_t length = 0;             // VECTOR, REPEAT: table length
    int repeats = -1;                // REPEAT: the index repeated
    uint32_t greatest = 0;           // write: greatest position
};

struct Plan {
    DimSource d[qMaxRank];
    int n = 0;

    ~Plan() {
        for (int i = 0; i < n; ++i)
            if (d[i].kind == VECTOR) qFree(d[i].table);
    }
    uint32_t position(int i, const uint32_t* counters) const {
        const DimSource& s = d[i];
        switch (s.kind) {
        case SCALAR: return s.fixed;
        case WHOLE: return counters[s.counter];
        case VECTOR:
        case REPEAT: return s.table[counters[s.counter]];
        }
        return 0;
    }
};

// Converts an index value into a zero-based position. bound: the extent for
// a read, the capacity for a write. 0 on success, else the error code.
int positionOf(double x, int firstIndex, uint32_t bound, bool forWrite, uint32_t& out) {
    if (std::isnan(x)) return RTE_INDEX_OUT_OF_RANGE;
    if (x != std::floor(x)) return RTE_INDEX_NOT_INTEGER;
    long double p = static_cast<long double>(x) - firstIndex;
    if (p < 0.0L) return RTE_INDEX_OUT_OF_RANGE;
    if (forWrite) {
        if (p >= qMaxExtent) return RTE_CAPACITY_EXCEEDED;
    } else if (!(p < static_cast<long double>(bound))) {
        return RTE_INDEX_OUT_OF_RANGE;
    }
    out = static_cast<uint32_t>(p);
    return 0;
}

// Advances the odometer; false when every combination has been visited.
bool nextCombination(uint32_t* counters, const uint32_t* bounds, int k) {
    for (int i = k - 1; i >= 0; --i) {
        if (++counters[i] < bounds[i]) return true;
        counters[i] = 0;
    }
    return false;
}

bool anyEmpty(const uint32_t* bounds, int k) {
    for (int i = 0; i < k; ++i)
        if (bounds[i] == 0) return true;
    return false;
}

int earlierSame(const qIndexEntry& entry, int i) {
    for (int j = 0; j < i; ++j)
        if (entry.indexes[j] == entry.indexes[i]) return j;
    return -1;
}

// Fills the position table of an index vector; 0 or the error code.
// `paced`: a stop ends it (not while a journal is written back).
int vectorPositions(const qVar& v, int firstIndex, uint32_t bound, bool forWrite, DimSource& s, bool paced = true) {
    s.length = v.extent(0);
    s.table = s.length ? static_cast<uint32_t*>(qAlloc(sizeof(uint32_t) * s.length)) : nullptr;
    if (s.length && !s.table) return RTE_OUT_OF_MEMORY;
    s.greatest = 0;
    qWorkPollStepper pace(s.length);
    // A real array's elements read in place, without a call each.
    const double* direct = v.data->realData();
    for (uint32_t e = 0; e < s.length; ++e) {
        int code = positionOf(direct ? direct[e] : v.data->realAt(e), firstIndex, bound, forWrite, s.table[e]);
        if (code) return code;
        if (s.table[e] > s.greatest) s.greatest = s.table[e];
        // A stopped statement ends before any element moves.
        if (paced && pace.step()) return RTE_USER_BREAK;
    }
    return 0;
}

// The elements a walk over these bounds visits.
uint64_t combinations(const uint32_t* bounds, int k) {
    uint64_t n = 1;
    for (int i = 0; i < k; ++i) n *= bounds[i];
    return n;
}

}  // namespace

qVar* qVar::initSubArray(const qVar& source, const qIndexEntry& entry, int firstIndex, int* err,
                         const char** errName) {
    flags = kind = type = reserved = 0;
    rank = 0;
    name = nullptr;
    displayName = nullptr;
    dims = nullptr;
    data = nullptr;
    if (!source.data) { qSetError(err, errName, RTE_UNDEFINED_VARIABLE, &source); return this; }
    const int n = entry.count;
    if (n != source.rank || n < 1 || n > qMaxRank) { qSetError(err, errName, RTE_DIMENSION, &source); return this; }
    type = source.type;
    int repeats[qMaxRank];
    int r = 0;
    for (int i = 0; i < n; ++i) {
        repeats[i] = -1;
        const qVar* x = entry.indexes[i];
        if (!x) { ++r; continue; }
        if (!x->data) { qSetError(err, errName, RTE_UNDEFINED_VARIABLE, x); return this; }
        if (x->type != VT_REAL) { qSetError(err, errName, RTE_INDEX_NOT_INTEGER, x); return this; }
        if (x->rank >= 1) {
            int j = earlierSame(entry, i);
            if (j >= 0) { repeats[i] = repeats[j] >= 0 ? repeats[j] : j; continue; }
            if (x->rank >= 2) { qSetError(err, errName, RTE_DIMENSION, x); return this; }
            ++r;
        }
    }
    kind = (source.kind == VK_MATRIX && r >= 1) ? VK_MATRIX : VK_VARIABLE;
    rank = static_cast<int8_t>(r);

    if (r == 0) {
        uint32_t p[qMaxRank];
        for (int i = 0; i < n; ++i) {
            int code = positionOf(entry.indexes[i]->data->realValue(), firstIndex, source.dims[i], false, p[i]);
            if (code) { qSetError(err, errName, code, entry.indexes[i]); return this; }
        }
        createData(err);
        if (*err > RTE_LAST_WARNING || !data) return this;
        qData* row = qRowAt(source.data, p, n - 1);
        if (row) data->assignElementOf(*row, p[n - 1]);
        return this;
    }

    dims = qNewArray<uint32_t>(r);
    if (!dims) { *err = RTE_OUT_OF_MEMORY; return this; }
    Plan plan;
    plan.n = n;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        DimSource& s = plan.d[i];
        const qVar* x = entry.indexes[i];
        if (!x) {
            s.kind = WHOLE;
            s.counter = k;
            dims[k++] = source.dims[i];
        } else if (repeats[i] >= 0) {
            const DimSource& o = plan.d[repeats[i]];
            s.kind = REPEAT;
            s.repeats = repeats[i];
            s.counter = o.counter;
            s.table = o.table;
            s.length = o.length;
            for (uint32_t e = 0; e < o.length; ++e)
                if (o.table[e] >= source.dims[i]) { qSetError(err, errName, RTE_INDEX_OUT_OF_RANGE, x); return this; }
        } else if (x->rank == 1) {
            s.kind = VECTOR;
            s.counter = k;
            int code = vectorPositions(*x, firstIndex, source.dims[i], false, s);
            if (code == RTE_OUT_OF_MEMORY || code == RTE_USER_BREAK) { *err = code; return this; }
            if (code) { qSetError(err, errName, code, x); return this; }
            dims[k++] = s.length;
        } else {
            s.kind = SCALAR;
            int code = positionOf(x->data->realValue(), firstIndex, source.dims[i], false, s.fixed);
            if (code) { qSetError(err, errName, code, x); return this; }
        }
    }
    // An empty selection has no value object: a zero extent has no value.
    if (anyEmpty(dims, r)) return this;
    createData(err);
    if (*err > RTE_LAST_WARNING || !data) return this;
    uint32_t c[qMaxRank] = {};
    uint32_t p[qMaxRank];
    // Paced: a stop ends the walk, and the unfinished part is dropped with
    // the statement.
    qWorkPollStepper pace(combinations(dims, r));
    do {
        for (int i = 0; i < n; ++i) p[i] = plan.position(i, c);
        qData* from = qRowAt(source.data, p, n - 1);
        qData* to = qRowAt(data, c, r - 1);
        if (from && to) to->copyElement(c[r - 1], *from, p[n - 1]);
    } while (nextCombination(c, dims, r) && !pace.step());
    return this;
}

void qVar::storeSubArray(const qVar& value, const qIndexEntry& entry, int firstIndex, int* err,
                         const char** errName, uint64_t limit) {
    const int n = entry.count;
    if (n < 1 || n > qMaxRank || !value.data) { qSetError(err, errName, RTE_DIMENSION, &value); return; }
    // The callers release a value of another rank first; a kept value of
    // another rank cannot be reshaped to this index list.
    if (data && rank != n) { qSetError(err, errName, RTE_DIMENSION, &value); return; }
    const bool arrayValue = value.rank > 0;
    int repeats[qMaxRank];
    int k = 0;
    for (int i = 0; i < n; ++i) {
        repeats[i] = -1;
        const qVar* x = entry.indexes[i];
        if (!x) {
            if (!dims || rank != n) { qSetError(err, errName, RTE_DIMENSION, &value); return; }
            if (arrayValue) {
                if (k >= value.rank) { qSetError(err, errName, RTE_DIMENSION, &value); return; }
                if (dims[i] != value.dims[k]) { qSetError(err, errName, RTE_LENGTH_MISMATCH, &value); return; }
            }
            ++k;
            continue;
        }
        if (!x->data) { qSetError(err, errName, RTE_UNDEFINED_VARIABLE, x); return; }
        if (x->type != VT_REAL) { qSetError(err, errName, RTE_INDEX_NOT_INTEGER, x); return; }
        if (x->rank == 0) continue;
        int j = earlierSame(entry, i);
        if (j >= 0) { repeats[i] = repeats[j] >= 0 ? repeats[j] : j; continue; }
        if (x->rank >= 2) { qSetError(err, errName, RTE_DIMENSION, x); return; }
        if (arrayValue) {
            if (k >= value.rank) { qSetError(err, errName, RTE_DIMENSION, &value); return; }
            if (x->extent(0) != value.dims[k]) { qSetError(err, errName, RTE_LENGTH_MISMATCH, x); return; }
        }
        ++k;
    }
    if (arrayValue && value.rank != k) { qSetError(err, errName, RTE_DIMENSION, &value); return; }

    Plan plan;
    plan.n = n;
    uint32_t bounds[qMaxRank] = {};
    int free = 0;
    for (int i = 0; i < n; ++i) {
        DimSource& s = plan.d[i];
        const qVar* x = entry.indexes[i];
        if (!x) {
            s.kind = WHOLE;
            s.counter = free;
            bounds[free++] = dims[i];
            s.greatest = dims[i] - 1;
        } else if (repeats[i] >= 0) {
            const DimSource& o = plan.d[repeats[i]];
            s.kind = REPEAT;
            s.repeats = repeats[i];
            s.counter = o.counter;
            s.table = o.table;
            s.length = o.length;
            s.greatest = o.greatest;
        } else if (x->rank == 1) {
            s.kind = VECTOR;
            s.counter = free;
            int code = vectorPositions(*x, firstIndex, 0, true, s, limit == UINT64_MAX);
            if (code == RTE_OUT_OF_MEMORY || code == RTE_USER_BREAK) { *err = code; return; }
            if (code) { qSetError(err, errName, code, x); return; }
            bounds[free++] = s.length;
        } else {
            s.kind = SCALAR;
            int code = positionOf(x->data->realValue(), firstIndex, 0, true, s.fixed);
            if (code) { qSetError(err, errName, code, x); return; }
            s.greatest = s.fixed;
        }
    }

    // Growth: a target without value, or a position at or past an extent.
    bool grow = data == nullptr || rank != n || dims == nullptr;
    for (int i = 0; i < n && !grow; ++i)
        if (dims[i] <= plan.d[i].greatest) grow = true;
    if (grow) {
        uint32_t* newDims = qNewArray<uint32_t>(n);
        if (!newDims) { *err = RTE_OUT_OF_MEMORY; return; }
        for (int i = 0; i < n; ++i) newDims[i] = plan.d[i].greatest + 1;
        if (!data) {
            kind = value.kind == VK_CONSTANT ? int(VK_VARIABLE) : value.kind;
            type = value.type;
            rank = static_cast<int8_t>(n);
            qFree(dims);
            dims = newDims;
            createData(err);
            if (*err > RTE_LAST_WARNING || !data) return;
        } else {
            for (int i = 0; i < n; ++i)
                if (dims[i] > newDims[i]) newDims[i] = dims[i];
            int before = *err;
            data->resizeConverted(dims, newDims, rank, type, err);
            if (*err > RTE_LAST_WARNING && *err != before) {
                qFree(newDims);
                // A shape the memory could not hold took the rows down:
                // the variable is left undefined, not holding a husk.
                if (!data->isValid()) releaseData();
                return;
            }
            qFree(dims);
            dims = newDims;
        }
    }

    uint32_t p[qMaxRank];
    if (free == 0) {
        for (int i = 0; i < n; ++i) p[i] = plan.d[i].fixed;
        if (qData* row = qRowAt(data, p, n - 1)) row->copyElement(p[n - 1], *value.data, 0);
        markChanged();
        return;
    }
    for (int i = 0; i < n; ++i)
        if (plan.d[i].kind == WHOLE) bounds[plan.d[i].counter] = dims[i];
    if (anyEmpty(bounds, free)) {
        markChanged();
        return;
    }
    // Writes the elements of `from` (or its one value) at the positions,
    // the first `limit` of the walk at most; with `pace`, a stop ends the
    // walk. The elements written.
    auto walk = [&](const qVar& from, qWorkPollStepper* pace, uint64_t limit) {
        uint64_t done = 0;
        // A real vector written from a real vector or number at an index
        // vector's positions: the same walk, each element moved without
        // the calls of the general one.
        double* into = n == 1 && free == 1 && plan.d[0].kind == VECTOR && type == VT_REAL && from.type == VT_REAL
                           ? data->realData()
                           : nullptr;
        const double* out = into && from.rank == 1 ? from.data->realData() : nullptr;
        if (into && (out || from.rank == 0)) {
            const uint32_t* at = plan.d[0].table;
            const uint64_t end = limit < plan.d[0].length ? limit : plan.d[0].length;
            const double one = out ? 0.0 : from.data->realValue();
            while (done < end) {
                into[at[done]] = out ? out[done] : one;
                ++done;
                if (pace && pace->step()) break;
            }
            return done;
        }
        uint32_t c[qMaxRank] = {};
        do {
            if (done == limit) break;
            for (int i = 0; i < n; ++i) p[i] = plan.position(i, c);
            if (qData* row = qRowAt(data, p, n - 1)) {
                if (from.rank == 0) {
                    row->copyElement(p[n - 1], *from.data, 0);
                } else if (const qData* src = qRowAt(from.data, c, free - 1)) {
                    row->copyElement(p[n - 1], *src, c[free - 1]);
                }
            }
            ++done;
            if (pace && pace->step()) break;
        } while (nextCombination(c, bounds, free));
        return done;
    };
    const uint64_t count = combinations(bounds, free);
    if (limit != UINT64_MAX) {
        // A journal written back: the first `limit` of the walk, whole.
        walk(value, nullptr, limit < count ? limit : count);
        markChanged();
        return;
    }
    if (grow || !qWorkPollActive()) {
        // A variable that has just grown lost its old shape: the write runs
        // whole (the statement wrote into a copy, see qStatementWrite).
        walk(value, nullptr, count);
        markChanged();
        return;
    }
    // Paced: the statement's write keeps what a stop must give back
    // (qStatementWrite), and is told how far the walk went.
    qWorkPollStepper pace(count);
    qStatementWrite::wrote(walk(value, &pace, count));
    markChanged();
}

void qVar::elementAt(const qVar& source, const qIndexEntry& entry, int firstIndex, int* err,
                     const char** errName) {
    if (!source.data) { qSetError(err, errName, RTE_UNDEFINED_VARIABLE, &source); return; }
    const int n = entry.count;
    if (n != source.rank || n < 1) { qSetError(err, errName, RTE_DIMENSION, &source); return; }
    for (int i = 0; i < n; ++i) {
        const qVar* x = entry.indexes[i];
        if (!x || !x->data) { qSetError(err, errName, RTE_UNDEFINED_VARIABLE, x); return; }
        if (x->type != VT_REAL) { qSetError(err, errName, RTE_INDEX_NOT_INTEGER, x); return; }
    }
    uint32_t p[qMaxRank];
    for (int i = 0; i < n; ++i) {
        int code = positionOf(entry.indexes[i]->data->realValue(), firstIndex, source.dims[i], false, p[i]);
        if (code) { qSetError(err, errName, code, entry.indexes[i]); return; }
    }
    qData* row = qRowAt(source.data, p, n - 1);
    if (row && data) data->assignElementOf(*row, p[n - 1]);
}
