/*
 * Builds the value objects that qVar stores in its data field, choosing the concrete class from
 * run-time type and rank. Zero values pass through qVar::createData, which then has a nested table
 * build its rows. The adopting makers put a caller's block in place of the array's own real block.
 */
#include "interp/qvaluemake.h"

#include "foundation/qmemory.h"
#include "values/qbool.h"
#include "values/qboolarray.h"
#include "values/qcomplex.h"
#include "values/qcomplexarray.h"
#include "values/qdataarray.h"
#include "values/qreal.h"
#include "values/qrealarray.h"
#include "values/qstr.h"
#include "values/qstrarray.h"

qData* qMakeZeroValue(int type, int rank, const uint32_t* dims, int* /*err*/) {
    if (rank == 0) {
        switch (type) {
        case VT_STRING: return new qStr();
        case VT_BOOLEAN: return new qBool(0);
        case VT_REAL: return new qReal(0.0);
        case VT_COMPLEX: return new qComplex(0.0, 0.0);
        default: return nullptr;
        }
    }
    if (rank == 1 && dims) {
        switch (type) {
        case VT_STRING: return new qStrArray(dims[0]);
        case VT_BOOLEAN:
        // A Structure has a value only as a vector, kept as Booleans; the scalar switch above
        // answers null for it.
        case VT_STRUCTURE: return new qBoolArray(dims[0]);
        case VT_REAL: return new qRealArray(dims[0]);
        case VT_COMPLEX: return new qComplexArray(dims[0]);
        default: return nullptr;
        }
    }
    if (rank >= 2 && dims) {
        // The table of rows only: the caller builds the rows (createData
        // through buildShape) or sets them one by one.
        return new qDataArray(dims[0]);
    }
    return nullptr;
}

qData* qMakeString(const char* text) { return new qStr(text ? text : ""); }
qData* qMakeReal(double value) { return new qReal(value); }
qData* qMakeComplex(double re, double im) { return new qComplex(re, im); }
qData* qMakeBool(bool value) { return new qBool(value ? 1 : 0); }

qData* qMakeRealArrayAdopting(double* block, uint32_t) {
    auto* a = new qRealArray(0);
    if (!a || !a->isValid()) {
        delete a;
        // On null the block was not taken over and still belongs to the caller.
        return nullptr;
    }
    void** field = a->realDataField();
    qFree(*field);
    *field = block;
    return a;
}

qData* qMakeComplexArrayAdopting(double* block, uint32_t n) {
    // Zeroed imaginary parts of its own; the real parts are the block.
    auto* a = new qComplexArray(n);
    if (!a || !a->isValid()) {
        delete a;
        return nullptr;
    }
    void** field = a->realDataField();
    // Only the real block is swapped, so n must match the adopted block's length.
    qFree(*field);
    *field = block;
    return a;
}
