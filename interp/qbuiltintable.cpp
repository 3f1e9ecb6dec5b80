// The handler table: each family of built-ins gives its opcodes' rows.
#include "interp/qbuiltintable.h"

#include "interp/qarraybuiltins.h"
#include "interp/qelementbuiltins.h"
#include "interp/qmessagebuiltins.h"
#include "interp/qopcodes.h"
#include "interp/qstringbuiltins.h"
#include "interp/qsystembuiltins.h"

namespace {

// Shapes, searches, sorting and reductions.
constexpr void arrayRows(qBuiltinHandlerTable& t) {
    t.at[OP_FN_DIM] = &builtinDim;
    t.at[OP_FN_LENGTH] = &builtinLength;
    t.at[OP_FN_MAX] = &builtinMax;
    t.at[OP_FN_MIN] = &builtinMin;
    t.at[OP_FN_INDEX] = &builtinLoc;
    t.at[OP_FN_LOCMAX] = &builtinLocMax;
    t.at[OP_FN_LOCMIN] = &builtinLocMin;
    t.at[OP_FN_SORT] = &builtinSort;
    t.at[OP_FN_SUM] = &builtinSum;
    t.at[OP_FN_PROD] = &builtinProd;
    t.at[OP_FN_MEAN] = &builtinMean;
    t.at[OP_FN_STDEV] = &builtinStdev;
    t.at[OP_FN_VAR] = &builtinVar;
    t.at[OP_FN_TRANSPOSE] = &builtinTranspose;
}

// Element-wise functions.
constexpr void elementRows(qBuiltinHandlerTable& t) {
    t.at[OP_FN_ABS] = &builtinAbs;
    t.at[OP_FN_ABS2] = &builtinAbs2;
    t.at[OP_FN_ARG] = &builtinArg;
    t.at[OP_FN_REAL] = &builtinReal;
    t.at[OP_FN_IMAG] = &builtinImag;
    t.at[OP_FN_CONJ] = &builtinConj;
    t.at[OP_FN_SIGN] = &builtinSign;
    t.at[OP_FN_ROUND] = &builtinRound;
    t.at[OP_FN_FLOOR] = &builtinFloor;
    t.at[OP_FN_CEIL] = &builtinCeil;
    t.at[OP_FN_TRUNC] = &builtinTrunc;
    t.at[OP_FN_SQRT] = &builtinSqrt;
    t.at[OP_FN_LN] = &builtinLn;
    t.at[OP_FN_LOG10] = &builtinLog10;
    t.at[OP_FN_SIN] = &builtinSin;
    t.at[OP_FN_COS] = &builtinCos;
    t.at[OP_FN_TAN] = &builtinTan;
    t.at[OP_FN_COT] = &builtinCot;
    t.at[OP_FN_ASIN] = &builtinAsin;
    t.at[OP_FN_ACOS] = &builtinAcos;
    t.at[OP_FN_ATAN] = &builtinAtan;
    t.at[OP_FN_ATAN2] = &builtinAtan2;
    t.at[OP_FN_ACOT] = &builtinAcot;
    t.at[OP_FN_SINH] = &builtinSinh;
    t.at[OP_FN_COSH] = &builtinCosh;
    t.at[OP_FN_TANH] = &builtinTanh;
    t.at[OP_FN_COTH] = &builtinCoth;
    t.at[OP_FN_ASINH] = &builtinAsinh;
    t.at[OP_FN_ACOSH] = &builtinAcosh;
    t.at[OP_FN_ATANH] = &builtinAtanh;
    t.at[OP_FN_ACOTH] = &builtinAcoth;
    t.at[OP_FN_SEC] = &builtinSec;
    t.at[OP_FN_CSC] = &builtinCsc;
    t.at[OP_FN_SECH] = &builtinSech;
    t.at[OP_FN_CSCH] = &builtinCsch;
    t.at[OP_FN_EXP] = &builtinExp;
    t.at[OP_FN_RAND] = &builtinRand;
    t.at[OP_RANDOMIZE] = &builtinRandomize;
    t.at[OP_RANDOMIZE_SEED] = &builtinRandomizeSeed;
    t.at[OP_FN_ERF] = &builtinErf;
    t.at[OP_FN_GAMMA] = &builtinGamma;
    t.at[OP_FN_GAMMALN] = &builtinGammaLn;
    t.at[OP_FN_BESSJ] = &builtinBesselJ;
    t.at[OP_FN_BESSY] = &builtinBesselY;
    t.at[OP_FN_BESSI] = &builtinNothing;
    t.at[OP_FN_BESSK] = &builtinNothing;
}

// Strings and parity, message boxes, clock, time, system, directory, bitmap.
constexpr void textAndSystemRows(qBuiltinHandlerTable& t) {
    t.at[OP_FN_STRLEN] = &builtinStrLen;
    t.at[OP_FN_STRUPPER] = &builtinStrUpper;
    t.at[OP_FN_STRLOWER] = &builtinStrLower;
    t.at[OP_FN_STRPOS] = &builtinStrPos;
    t.at[OP_FN_STRSUB] = &builtinStrSub;
    t.at[OP_STRINS] = &builtinStrIns;
    t.at[OP_STRDEL] = &builtinStrDel;
    t.at[OP_FN_STRTONUM] = &builtinStrToNum;
    t.at[OP_FN_NUMTOSTR] = &builtinNumToStr;
    t.at[OP_MESSAGE] = &builtinMessage;
    t.at[OP_WMESSAGE] = &builtinWMessage;
    t.at[OP_SMESSAGE] = &builtinSMessage;
    t.at[OP_YNMESSAGE] = &builtinYNMessage;
    t.at[OP_YNCMESSAGE] = &builtinYNCMessage;
    t.at[OP_OCMESSAGE] = &builtinOCMessage;
    t.at[OP_FN_ODD] = &builtinOdd;
    t.at[OP_FN_EVEN] = &builtinEven;
    t.at[OP_FN_BITMAP] = &builtinBitmap;
    t.at[OP_FN_CLOCK] = &builtinClock;
    t.at[OP_FN_TIME] = &builtinTime;
    t.at[OP_DIRECTORY] = &builtinDirectory;
    t.at[OP_SYSTEM] = &builtinSystem;
}

// One call per family.
constexpr qBuiltinHandlerTable allRows() {
    qBuiltinHandlerTable t;
    arrayRows(t);
    elementRows(t);
    textAndSystemRows(t);
    return t;
}

}  // namespace

constinit qBuiltinHandlerTable gBuiltinHandlers = allRows();
