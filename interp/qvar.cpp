#include "interp/qvar.h"

#include "foundation/qstream.h"
#include "interp/qalloc.h"
#include "interp/qvaluemake.h"
#include "interp/qstreamlimit.h"
#include "values/qdataarray.h"
#include "values/qcomplexarray.h"
#include "values/qrealarray.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {
qThunkReleaser thunkReleaser = nullptr;

uint32_t* copyDims(const uint32_t* src, int rank) {
    if (rank <= 0) return nullptr;
    auto* d = qNewArray<uint32_t>(rank);
    if (d && src) std::memcpy(d, src, sizeof(uint32_t) * rank);
    return d;
}
}  // namespace

void qSetThunkReleaser(qThunkReleaser releaser) { thunkReleaser = releaser; }

bool qTypesCompatible(int t, int s) {
    if (t == 0) return true;
    if (t == VT_FILE || t == VT_STRING || t == VT_BOOLEAN) return s == t;
    if (qIsNumeric(t)) return qIsNumeric(s);
    return false;
}

qData* qRowAt(qData* value, const uint32_t* positions, int depth) {
    for (int i = 0; i < depth && value; ++i) value = value->elementAt(positions[i]);
    return value;
}

qVar* qVar::allocate() { return qNew<qVar>(); }

void qVar::destroy(qVar* v) { qDelete(v); }

qVar::~qVar() {
    qFree(name);
    name = nullptr;
    if (callback) {
        if (callback->dllFunction != 0 && callback->entry && thunkReleaser)
            thunkReleaser(callback->entry);
        qFree(callback);
        callback = nullptr;
    }
    releaseData();
}

uint32_t qVar::elementCount() const {
    if (rank <= 0) return 1;
    uint64_t n = 1;
    for (int i = 0; i < rank; ++i) n *= dims ? dims[i] : 0;
    return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(n);
}

// ------------------------------------------------------------ initialisation

void qVar::initFromSymbol(char* text, uint8_t symKind, int8_t symType, int8_t symRank,
                          int16_t refTarget, int16_t refCallee, int16_t refArgument, int* err) {
    flags = 0;
    reserved = 0;
    data = nullptr;
    dims = nullptr;
    displayName = nullptr;
    name = text;
    kind = symKind;
    type = static_cast<uint8_t>(symType);
    rank = symRank;
    if (type == VT_INTEGER) type = VT_REAL;
    if (type == VT_IMAGINARY) type = VT_COMPLEX;
    if (type == VT_FUNCTION) {
        callback = qNew<qCallbackRef>();
        if (!callback) { *err = RTE_OUT_OF_MEMORY; return; }
        callback->targetFunction = refTarget;
        callback->dllFunction = refCallee;
        callback->dllParameter = refArgument;
        rank = 4;
        if (name) {
            if (char* colon = std::strchr(name, ':')) *colon = 0;
        }
        flags |= VF_RECORD_VALUE;
    }
    if (kind == VK_CONSTANT) {
        flags |= VF_RECORD_VALUE;
        if (!name) return;
        rank = 0;
        qData* v = nullptr;
        if (symType == VT_STRING) {
            v = qMakeString(name);
            // The string's variable has no name; the text stays the caller's.
            name = nullptr;
        } else if (type == VT_REAL) {
            v = qMakeReal(std::strtod(name, nullptr));
        } else if (type == VT_COMPLEX) {
            v = qMakeComplex(0.0, std::strtod(name, nullptr));
        }
        if (!v || !v->isValid()) {
            delete v;
            *err = RTE_OUT_OF_MEMORY;
            return;
        }
        data = v;
    }
}

void qVar::initEmpty(int t) {
    flags = 0; kind = 0; rank = 0; reserved = 0;
    type = static_cast<uint8_t>(t);
    name = nullptr; displayName = nullptr; dims = nullptr; data = nullptr;
}

void qVar::initLike(const qVar* other, int t, int* err) {
    initEmpty(t);
    if (!other) {
        kind = VK_VARIABLE;
        type = VT_REAL;
        return;
    }
    kind = (t >= VT_INTEGER && other->kind == VK_MATRIX) ? VK_MATRIX : VK_VARIABLE;
    rank = other->rank;
    if (rank > 0) {
        dims = copyDims(other->dims, rank);
        if (!dims) { *err = RTE_OUT_OF_MEMORY; return; }
    }
    createData(err);
}

void qVar::initLikeToOverwrite(const qVar* other, int t, int* err, bool complexToo) {
    const bool complexVector = complexToo && t == VT_COMPLEX && other && other->rank == 1 && other->dims;
    if (!other || (t != VT_REAL && !complexVector)) {
        initLike(other, t, err);
        return;
    }
    initEmpty(t);
    kind = other->kind == VK_MATRIX ? VK_MATRIX : VK_VARIABLE;
    rank = other->rank;
    if (rank > 0) {
        dims = copyDims(other->dims, rank);
        if (!dims) { *err = RTE_OUT_OF_MEMORY; return; }
    }
    if (complexVector) {
        if (*err > RTE_LAST_WARNING) return;
        if (dims[0] == 0) { *err = RTE_DIMENSION; return; }
        auto* v = new qComplexArray(dims[0], qUnfilled{});
        data = v;
        if (!v || !v->isValid()) {
            *err = RTE_OUT_OF_MEMORY;
            releaseData();
        }
        return;
    }
    createDataToOverwrite(err);
}

void qVar::initLikeAtLeast(const qVar* other, int t, const uint32_t* extents, int* err) {
    initEmpty(t);
    if (!other) {
        kind = VK_VARIABLE;
        type = VT_REAL;
        return;
    }
    kind = (qIsNumeric(other->type) && other->kind == VK_MATRIX) ? VK_MATRIX : VK_VARIABLE;
    rank = other->rank;
    if (rank > 0) {
        dims = copyDims(other->dims, rank);
        if (!dims) { *err = RTE_OUT_OF_MEMORY; return; }
        for (int i = 0; i < rank && extents; ++i)
            if (extents[i] > dims[i]) dims[i] = extents[i];
    }
    createData(err);
}

void qVar::initShaped(int k, int t, int r, const uint32_t* extents, int* err) {
    initEmpty(t);
    kind = static_cast<uint8_t>(k);
    rank = static_cast<int8_t>(r);
    if (r > 0) {
        dims = copyDims(extents, r);
        if (!dims) { *err = RTE_OUT_OF_MEMORY; return; }
    }
    createData(err);
}

namespace {
void makeScalarConstant(qVar& v, int type, qData* value, int* err) {
    v.kind = VK_CONSTANT;
    v.rank = 0;
    v.type = static_cast<uint8_t>(type);
    delete v.data;
    v.data = value;
    if (!value || !value->isValid()) {
        delete value;
        v.data = nullptr;
        *err = RTE_OUT_OF_MEMORY;
    }
}
}  // namespace

void qVar::makeTrue(int* err) { makeScalarConstant(*this, VT_BOOLEAN, qMakeBool(true), err); }
void qVar::makeFalse(int* err) { makeScalarConstant(*this, VT_BOOLEAN, qMakeBool(false), err); }
void qVar::makePi(int* err) { makeScalarConstant(*this, VT_REAL, qMakeReal(3.141592653589793), err); }
void qVar::makeE(int* err) { makeScalarConstant(*this, VT_REAL, qMakeReal(2.718281828459045), err); }
void qVar::makeMaxNum(int* err) { makeScalarConstant(*this, VT_REAL, qMakeReal(DBL_MAX), err); }
void qVar::makeZero(int* err) { makeScalarConstant(*this, VT_REAL, qMakeReal(0.0), err); }

// ------------------------------------------------------------ value and shape

namespace {
// Whether a shape is one a value can be made in: every extent above 0.
bool validShape(const qVar& v) {
    if (v.rank <= 0) return true;
    if (!v.dims || v.rank > qMaxRank) return false;
    for (int i = 0; i < v.rank; ++i)
        if (v.dims[i] == 0) return false;
    return true;
}
}  // namespace

void qVar::createData(int* err) {
    if (*err > RTE_LAST_WARNING) return;
    data = nullptr;
    if (!validShape(*this)) { *err = RTE_DIMENSION; return; }
    qData* v = qMakeZeroValue(type, rank, dims, err);
    // The variable owns the table before its rows are built: building them
    // may throw, and the rows built so far go with the table.
    data = v;
    if (v && rank >= 2 && v->isValid()) v->buildShape(dims, rank, type, err);
    if (!v || !v->isValid()) *err = RTE_OUT_OF_MEMORY;
    if (*err > RTE_LAST_WARNING) releaseData();
}

void qVar::createDataToOverwrite(int* err) {
    if (type != VT_REAL || rank < 1) {
        createData(err);
        return;
    }
    if (*err > RTE_LAST_WARNING) return;
    data = nullptr;
    if (!validShape(*this)) { *err = RTE_DIMENSION; return; }
    qData* v = nullptr;
    if (rank == 1) {
        data = v = new qRealArray(dims[0], qUnfilled{});
    } else {
        // The table is the variable's before the rows are built (that may throw).
        qDataArray* table = new qDataArray(dims[0]);
        data = v = table;
        if (table && table->isValid()) table->buildShapeToOverwrite(dims, rank, err);
    }
    if (!v || !v->isValid()) *err = RTE_OUT_OF_MEMORY;
    if (*err > RTE_LAST_WARNING) releaseData();
}

void qVar::reallocDims(int* err) {
    qFree(dims);
    dims = nullptr;
    if (rank <= 0) return;
    dims = qNewArray<uint32_t>(rank);
    if (!dims) *err = RTE_OUT_OF_MEMORY;
}

void qVar::clearData() {
    if (data) data->zeroElements(dims);
    markChanged();
}

void qVar::releaseData() {
    if (data) {
        data->freeElements(dims);
        delete data;
        data = nullptr;
    }
    qFree(dims);
    dims = nullptr;
    markChanged();
}

void qVar::copyFrom(const qVar& source, int* err) {
    if (&source == this) return;
    releaseData();
    kind = source.kind == VK_CONSTANT ? int(VK_VARIABLE) : source.kind;
    type = source.type;
    rank = source.rank;
    dims = nullptr;
    if (*err > RTE_LAST_WARNING) return;
    if (rank > 0) {
        dims = copyDims(source.dims, rank);
        if (!dims) { *err = RTE_OUT_OF_MEMORY; return; }
    }
    if (!source.data) return;
    data = source.data->convertedCopy(dims, rank, type, err);
    if (!data && *err <= RTE_LAST_WARNING) *err = RTE_OUT_OF_MEMORY;
}

qVar* qVar::clone(int* err) const {
    qVarHolder c(allocate());
    if (!c) { *err = RTE_OUT_OF_MEMORY; return nullptr; }
    if (data && data->isValid()) {
        c->copyFrom(*this, err);
    } else {
        c->initEmpty(type);
    }
    if (*err == RTE_OUT_OF_MEMORY) return nullptr;
    c->flags = 0;
    return c.release();
}

qVar* qVar::takeOver(qVar& source) {
    if (&source == this) return this;
    releaseData();
    kind = source.kind;
    type = source.type;
    rank = source.rank;
    dims = source.dims;
    data = source.data;
    if (source.callback) {
        qFree(callback);
        callback = source.callback;
        source.callback = nullptr;
    }
    source.displayName = nullptr;
    source.dims = nullptr;
    source.data = nullptr;
    source.rank = 0;
    return this;
}

void qVar::takeReturnValue(qVar& ret) {
    kind = ret.kind;
    type = ret.type;
    rank = ret.rank;
    dims = ret.dims;
    data = ret.data;
    displayName = ret.name;
    ret.dims = nullptr;
    ret.data = nullptr;
}

bool qVar::dimsDiffer(const qVar& a, const qVar& b) {
    if (a.rank != b.rank) return true;
    for (int i = 0; i < a.rank; ++i)
        if (a.extent(i) != b.extent(i)) return true;
    return false;
}

// ------------------------------------------------------------ records

namespace {

// Longest name the record's signed 16-bit length (NUL included) can carry.
constexpr std::size_t maxRecordName = 32766;

// The fewest payload bytes one element of a type can take in a record.
uint64_t minElementBytes(int type) {
    switch (type) {
    case VT_BOOLEAN: case VT_STRUCTURE: return 1;
    case VT_STRING: return 3;
    case VT_COMPLEX: return 16;
    default: return 8;
    }
}

// Refuses shapes that no value can have, and shapes whose payload could not
// possibly fit in what is left of the stream: a damaged record must not make
// the reader allocate gigabytes before the first payload byte fails.
bool plausibleShape(const qVar& v, uint64_t remaining) {
    if (v.rank < 0 || v.rank > qMaxRank) return false;
    uint64_t n = 1;
    for (int i = 0; i < v.rank; ++i) {
        if (v.dims[i] == 0 || v.dims[i] > qMaxExtent) return false;
        n *= v.dims[i];
        if (n > qMaxExtent) return false;
    }
    return n * minElementBytes(v.type) <= remaining;
}

// Whether a record's type byte is one a variable can have: 0 (a compiled
// variable whose type the value decides at run time) and the types of the
// value classes. Integer and Imaginary live only inside the compiler, and
// every reader of variables (the views test "numeric" as type 4 and above)
// trusts the byte: any other is a damaged record.
bool knownRecordType(int type) {
    switch (type) {
    case VT_NONE: case VT_FILE: case VT_STRING: case VT_BOOLEAN: case VT_REAL: case VT_COMPLEX:
    case VT_FUNCTION: case VT_STRUCTURE: return true;
    default: return false;
    }
}

// Whether a record of this type and rank can carry a value: a value class
// holds it. An array of any other type would be made as a table without
// rows, valid to look at and empty inside.
bool valueTypeFits(int type, int rank) {
    switch (type) {
    case VT_STRING: case VT_BOOLEAN: case VT_REAL: case VT_COMPLEX: return true;
    case VT_STRUCTURE: return rank == 1;
    default: return false;
    }
}

template <class S>
void writeHeader(const qVar& v, S& s, bool& refused) {
    refused = false;
    std::size_t len = v.name ? std::strlen(v.name) : 0;
    if (v.name && len > maxRecordName) {
        refused = true;
        return;
    }
    int L = v.name ? static_cast<int>(len + 1) : 0;
    s.writeInt16(L);
    if (L > 0) {
        if constexpr (std::is_same_v<S, qTape>) s.writeBytes(v.name, L);
        else s.writeRaw(v.name, L);
    }
    s.writeByte(v.flags).writeByte(v.kind).writeByte(v.type).writeByte(static_cast<uint8_t>(v.rank));
}

template <class S>
void writeCallback(const qVar& v, S& s) {
    // Word 0 is an address of this process: it is stored as 0.
    int32_t words[4] = {0, 0, 0, 0};
    if (v.callback) {
        words[1] = v.callback->targetFunction;
        words[2] = v.callback->dllFunction;
        words[3] = v.callback->dllParameter;
    }
    for (int i = 0; i < v.rank && i < 4; ++i) {
        if constexpr (std::is_same_v<S, qTape>) s.writeRaw(words[i]);
        else s.writeValue(words[i]);
    }
}

}  // namespace

void qVar::writeToTape(qTape& tape) const {
    bool refused = false;
    writeHeader(*this, tape, refused);
    if (refused) { tape.error = 1; return; }
    if (!(flags & VF_RECORD_VALUE)) return;
    if (type == VT_FUNCTION) {
        writeCallback(*this, tape);
        return;
    }
    if (!data || !data->isValid()) return;
    for (int i = 0; i < rank; ++i) tape.writeRaw(static_cast<int32_t>(dims[i]));
    data->writeTape(dims, tape);
}

int qVar::writeToFile(qFileStream& s) const {
    bool refused = false;
    writeHeader(*this, s, refused);
    if (refused) { s.error = 1; return 0; }
    if (!(flags & VF_RECORD_VALUE)) return s.good() ? 1 : 0;
    if (type == VT_FUNCTION) {
        writeCallback(*this, s);
        return s.good() ? 1 : 0;
    }
    if (!data || !data->isValid()) return 0;
    for (int i = 0; i < rank; ++i) s.writeValue(static_cast<int32_t>(dims[i]));
    data->writeFile(dims, s);
    return s.good() ? 1 : 0;
}

namespace {
// Flags a record may bring in; ownership by a global list is decided by the
// reader of that list, never by the record.
constexpr uint8_t readableFlags = VF_PROGRAM | VF_CHANGED | VF_RECORD_VALUE;
}  // namespace

void qVar::readFromTape(qTape& tape) {
    int16_t L = 0;
    tape.readInt16(L);
    if (tape.failed()) return;
    if (L < 0) { tape.error = 1; return; }
    if (L > 0) {
        name = static_cast<char*>(qAlloc(L));
        if (!name) { tape.error = 1; return; }
        tape.readBytes(name, L);
        name[L - 1] = 0;
    }
    displayName = nullptr;
    // The four header bytes whole: a tape's one-byte read leaves the target
    // alone at the end of the tape, so a record cut inside its header would
    // read as another record.
    uint8_t header[4] = {};
    tape.readBytes(header, 4);
    if (tape.failed()) return;
    const uint8_t f = header[0], k = header[1], t = header[2], r = header[3];
    flags = f & readableFlags;
    kind = k;
    type = t;
    rank = static_cast<int8_t>(r);
    if (rank < 0 || rank > qMaxRank || !knownRecordType(type) ||
        (type == VT_FUNCTION && (flags & VF_RECORD_VALUE) && rank != 4)) {
        rank = 0;
        tape.error = 1;
        return;
    }
    if (!(flags & VF_RECORD_VALUE)) return;
    if (type != VT_FUNCTION && !valueTypeFits(type, rank)) { tape.error = 1; return; }
    if (type == VT_FUNCTION) {
        callback = qNew<qCallbackRef>();
        if (!callback) { tape.error = 1; return; }
        int32_t w[4] = {};
        for (int i = 0; i < 4; ++i) tape.readRaw(w[i]);
        callback->targetFunction = w[1];
        callback->dllFunction = w[2];
        callback->dllParameter = w[3];
        return;
    }
    if (rank > 0) {
        dims = qNewArray<uint32_t>(rank);
        if (!dims) { tape.error = 1; return; }
        for (int i = 0; i < rank; ++i) {
            int32_t e = 0;
            tape.readRaw(e);
            dims[i] = static_cast<uint32_t>(e);
        }
        if (tape.failed()) return;
    }
    if (!plausibleShape(*this, tape.remaining())) { tape.error = 1; return; }
    int err = 0;
    createData(&err);
    if (!data) {
        // Without a value the payload cannot be skipped reliably: fail the
        // read so that no later record is taken from the middle of this one.
        tape.error = 1;
        return;
    }
    data->readTape(dims, tape);
}

int qVar::readFromFile(qFileStream& s) {
    int16_t L = 0;
    s.readInt16(L);
    if (s.failed() || L < 0) return 0;
    if (L > 0) {
        name = static_cast<char*>(qAlloc(L));
        if (!name) return 0;
        s.readRaw(name, L);
        name[L - 1] = 0;
    }
    displayName = nullptr;
    uint8_t f = 0, k = 0, t = 0, r = 0;
    s.readByte(f).readByte(k).readByte(t).readByte(r);
    if (s.failed()) return 0;
    flags = f & readableFlags;
    kind = k;
    type = t;
    rank = static_cast<int8_t>(r);
    if (rank < 0 || rank > qMaxRank || !knownRecordType(type)) { rank = 0; return 0; }
    if (!(flags & VF_RECORD_VALUE)) return 1;
    if (type != VT_FUNCTION && !valueTypeFits(type, rank)) return 0;
    if (type == VT_FUNCTION) {
        if (rank != 4) return 0;
        callback = qNew<qCallbackRef>();
        if (!callback) return 0;
        int32_t w[4] = {};
        for (int i = 0; i < 4; ++i) s.readValue(w[i]);
        callback->entry = nullptr;  // an address of another run means nothing
        callback->targetFunction = w[1];
        callback->dllFunction = w[2];
        callback->dllParameter = w[3];
        return s.good() ? 1 : 0;
    }
    if (rank > 0) {
        dims = qNewArray<uint32_t>(rank);
        if (!dims) return 0;
        for (int i = 0; i < rank; ++i) {
            int32_t e = 0;
            s.readValue(e);
            dims[i] = static_cast<uint32_t>(e);
        }
        if (s.failed()) return 0;
    }
    // Only a payload larger than a small bound needs the stream's size: a
    // smaller one that the file cannot hold fails at its first missing byte
    // without having allocated much (and a program's variables, read by the
    // thousand, then cost no look at the file each).
    constexpr uint64_t kSmallPayload = 1u << 16;
    if (!plausibleShape(*this, kSmallPayload) && !plausibleShape(*this, qStreamRemaining(s))) return 0;
    int err = 0;
    createData(&err);
    if (!data) return 0;
    data->readFile(dims, s);
    return s.good() ? 1 : 0;
}

uint32_t qVar::serialisedSize() const {
    uint32_t L = name ? static_cast<uint32_t>(std::strlen(name) + 1) : 0;
    uint32_t n = 2 + L + 4;
    if (flags & VF_RECORD_VALUE) {
        if (rank > 0) n += 4 * rank;
        if (type != VT_FUNCTION && data) n += static_cast<uint32_t>(data->payloadSize(dims));
    }
    return n;
}
