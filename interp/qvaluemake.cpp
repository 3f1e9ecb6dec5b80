#include "interp/qvaluemake.h"

#include "values/qbool.h"
#include "values/qcomplex.h"
#include "values/qreal.h"
#include "values/qstr.h"

qData* qMakeZeroValue(int type, int rank, const uint32_t* dims, int* err) {
    (void)dims;
    (void)err;
    if (rank == 0) {
        switch (type) {
        case VT_STRING: return new qStr();
        case VT_BOOLEAN: return new qBool(0);
        case VT_REAL: return new qReal(0.0);
        case VT_COMPLEX: return new qComplex(0.0, 0.0);
        default: return nullptr;
        }
    }
    return nullptr;
}

qData* qMakeString(const char* text) { return new qStr(text ? text : ""); }
qData* qMakeReal(double value) { return new qReal(value); }
qData* qMakeComplex(double re, double im) { return new qComplex(re, im); }
qData* qMakeBool(bool value) { return new qBool(value ? 1 : 0); }
qData* qMakeRealArrayAdopting(double*, uint32_t) { return nullptr; }
qData* qMakeComplexArrayAdopting(double*, uint32_t) { return nullptr; }
