/*
 * Loads, saves, checks and frees the descriptions of foreign-library functions and their
 * parameters. qDllParam::read takes one fixed record from the stream and, for a function
 * parameter, builds a qBackFunc with allocate and then read; the write methods emit the same
 * layout. Size references into the main level are checked separately by sizesWithin, which needs
 * the number of main-level variables. Native handles are given back through one file-wide
 * releaser, which must be set before a qDllFunc holding a handle is destroyed.
 */
#include "interp/qdllparam.h"

#include "foundation/qstream.h"
#include "interp/qalloc.h"
#include "interp/qstreamlimit.h"
#include "interp/qvar.h"

qBackFunc::~qBackFunc() {
    // In state 2 the six description arrays are left alone; vars and the actual sizes are freed in
    // every state.
    if (state != 2) {
        qFree(kinds);
        qFree(dimCounts);
        qFree(byValue);
        qFree(sizeKinds);
        qFree(size1);
        qFree(size2);
    }
    // count is set before the arrays are made, so after a failed allocate it can be positive while
    // vars is null.
    if (vars) {
        for (int i = 0; i < count; ++i) qVar::destroy(vars[i]);
        qFree(vars);
    }
    qFree(actual1);
    qFree(actual2);
}

bool qBackFunc::allocate(int n) {
    // The upper limit is what the int16_t count can hold: 32767 fits, 32768 would not.
    if (n <= 0 || n > 0x7FFF) return false;
    count = static_cast<int16_t>(n);
    kinds = qNewArray<uint8_t>(n);
    dimCounts = qNewArray<uint8_t>(n);
    byValue = qNewArray<uint8_t>(n);
    sizeKinds = qNewArray<int8_t>(n);
    size1 = qNewArray<int32_t>(n);
    size2 = qNewArray<int32_t>(n);
    actual1 = qNewArray<int32_t>(n);
    actual2 = qNewArray<int32_t>(n);
    vars = qNewArray<qVar*>(n);
    // One test covers all nine allocations; after a partial failure the destructor frees what was
    // obtained.
    return complete();
}

bool qBackFunc::complete() const {
    return kinds && dimCounts && byValue && sizeKinds && size1 && size2 && actual1 && actual2 && vars;
}

bool qBackFunc::read(qFileStream& s) {
    if (!complete()) return false;
    for (int i = 0; i < count; ++i) {
        // An entry takes 12 bytes, four single bytes and two 32-bit sizes, the figure
        // qDllParam::read passes to qStreamCanHold.
        unsigned char k = 0, d = 0, b = 0, m = 0;
        s.readByte(k).readByte(d).readByte(b).readByte(m);
        s.readValue(size1[i]).readValue(size2[i]);
        kinds[i] = k;
        dimCounts[i] = d;
        byValue[i] = b;
        sizeKinds[i] = static_cast<int8_t>(m);
    }
    if (s.failed()) return false;
    // The bound function receives the parameters that are not structure
    // brackets.
    int args = count - 1;
    // Entry 0 is never counted. With count 5 and one structure marker among entries 1 to 4,
    // argCount is 4 - 1 = 3.
    for (int i = 1; i < count; ++i)
        if (kinds[i] == DLL_STRUCTURE) --args;
    argCount = static_cast<int16_t>(args);
    return true;
}

namespace {

qDllNativeReleaser nativeReleaser = nullptr;

// qBackFuncSizeSources hands these out as the integers 0, 1 and 2, so their order matters to its
// callers.
enum SizeSource { FIXED, PARAMETER, MAIN_LEVEL };

// Where the rows (or the length) and the columns of an array entry come
// from, by its size kind.
bool sizeSources(int kind, int dims, SizeSource& first, SizeSource& second) {
    first = second = FIXED;
    if (kind < -4 || kind > 4) return false;
    if (dims == 0 || kind == 0) return dims >= 0 && dims <= 2;
    if (dims == 1) {
        // For a vector only the sign counts: kind 3 looks up a parameter, kind -2 a main-level
        // variable.
        first = kind > 0 ? PARAMETER : MAIN_LEVEL;
        return true;
    }
    if (dims != 2) return false;
    // Kind 2 reads index 6: rows from a parameter, columns from the main level. The middle entry
    // is unreachable, as kind 0 has already returned, but it keeps the offset of 4 right.
    static const SizeSource rows[9] = {FIXED, MAIN_LEVEL, MAIN_LEVEL, MAIN_LEVEL, FIXED,
                                       PARAMETER, PARAMETER, PARAMETER, FIXED};
    static const SizeSource cols[9] = {MAIN_LEVEL, MAIN_LEVEL, PARAMETER, FIXED, FIXED,
                                       FIXED, MAIN_LEVEL, PARAMETER, PARAMETER};
    // Index by kind + 4: -4 .. 4.
    first = rows[kind + 4];
    second = cols[kind + 4];
    return true;
}

bool within(SizeSource from, int32_t index, int count, int mainVarCount) {
    // Only the two lookups use the number as an index; a FIXED size passes with any value.
    if (from == PARAMETER) return index >= 0 && index < count;
    if (from == MAIN_LEVEL) return index >= 0 && index < mainVarCount;
    return true;
}

}  // namespace

bool qBackFuncSizeSources(int sizeKind, int dims, int& first, int& second) {
    SizeSource a, b;
    if (!sizeSources(sizeKind, dims, a, b)) return false;
    first = a;
    second = b;
    return true;
}

void qSetDllNativeReleaser(qDllNativeReleaser releaser) { nativeReleaser = releaser; }

bool qBackFunc::sizesWithin(int mainVarCount) const {
    if (!complete()) return false;
    for (int i = 0; i < count; ++i) {
        if (kinds[i] == DLL_STRUCTURE) continue;  // structure markers carry no sizes
        SizeSource first, second;
        // Read as signed, a stored byte of 255 becomes -1 and is refused.
        if (!sizeSources(sizeKinds[i], static_cast<int8_t>(dimCounts[i]), first, second)) return false;
        if (!within(first, size1[i], count, mainVarCount)) return false;
        if (!within(second, size2[i], count, mainVarCount)) return false;
    }
    return true;
}

bool qBackFunc::write(qFileStream& s) const {
    for (int i = 0; i < count && complete(); ++i) {
        s.writeByte(kinds[i]).writeByte(dimCounts[i]).writeByte(byValue[i])
            .writeByte(static_cast<uint8_t>(sizeKinds[i]));
        // Field order and widths must stay in step with read.
        s.writeValue(size1[i]).writeValue(size2[i]);
    }
    return s.good();
}

bool qDllParam::read(qFileStream& s) {
    unsigned char t = 0, d = 0, b = 0;
    int16_t k = 0;
    s.readByte(t).readByte(d).readByte(b).readValue(extent1).readValue(extent2).readInt16(k);
    if (s.failed()) return false;
    nativeType = t;
    dims = d;
    byValue = b;
    // Declared extents are array lengths: never negative, never beyond what
    // a variable can hold.
    if (extent1 < 0 || extent2 < 0 || extent1 > static_cast<int32_t>(qMaxExtent) ||
        extent2 > static_cast<int32_t>(qMaxExtent))
        return false;
    if (nativeType != DLL_FUNCTION) {
        // Other types carry no description; the count must be empty so that
        // the next entry is not read from the middle of one.
        return k == 0;
    }
    // A function parameter without a description is valid and leaves callback unset.
    if (k <= 0) return true;
    if (!qStreamCanHold(s, k, 12)) return false;
    callback = qNew<qBackFunc>();
    if (!callback) return false;
    if (!callback->allocate(k) || !callback->read(s)) {
        destroyCallback();
        return false;
    }
    return true;
}

bool qDllParam::write(qFileStream& s) const {
    // Other types write a count of 0, which read demands of them.
    int16_t k = (nativeType == DLL_FUNCTION && callback) ? callback->count : 0;
    s.writeByte(nativeType).writeByte(dims).writeByte(byValue).writeValue(extent1)
        .writeValue(extent2).writeInt16(k);
    if (k > 0) callback->write(s);
    return s.good();
}

void qDllParam::destroyCallback() {
    qDelete(callback);
    callback = nullptr;
}

qDllFunc::~qDllFunc() {
    // Without a registered releaser the handle is not given back.
    if (native && nativeReleaser) nativeReleaser(native);
    qFree(exportName);
    qFree(typeCodes);
    qFree(argSlots);
}

bool qDllFunc::allocate(int slots, char* name) {
    // The object takes over name, even when allocate then fails, and frees it with qFree. It must
    // not be the current exportName, which is freed first.
    qFree(exportName);
    exportName = name;
    slotCount = slots;
    typeCodes = qNewArray<uint8_t>(slots);
    argSlots = qNewArray<void*>(slots);
    return typeCodes && argSlots;
}
