// The handler table: each family of built-ins gives its opcodes' rows.
#include "interp/qbuiltintable.h"

#include "interp/qarraybuiltins.h"
#include "interp/qelementbuiltins.h"
#include "interp/qmessagebuiltins.h"
#include "interp/qnumericbuiltins.h"
#include "interp/qopcodes.h"
#include "interp/qstringbuiltins.h"
#include "interp/qsystembuiltins.h"

namespace {

// Shapes, searches, sorting and reductions.
constexpr void arrayRows(qBuiltinHandlerTable& t) {
    // Each row stores a function's address, which is a constant expression, so the compiler can
    // fill the table without running a handler. An opcode above OP_LAST would index past the
    // array, and constant evaluation rejects that at compile time.
    t.at[OP_FN_DIM] = &builtinDim;
    t.at[OP_FN_LENGTH] = &builtinLength;
    t.at[OP_FN_MAX] = &builtinMax;
    t.at[OP_FN_MIN] = &builtinMin;
    // The opcode says INDEX while the handler is builtinLoc, so search for both names when
    // following this built-in.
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
    // RANDOMIZE is a statement among functions: by the rule in qbuiltinframe.h it leaves no item
    // on the operand stack, where a function leaves one in its first argument's place.
    t.at[OP_RANDOMIZE] = &builtinRandomize;
    t.at[OP_RANDOMIZE_SEED] = &builtinRandomizeSeed;
    t.at[OP_FN_ERF] = &builtinErf;
    t.at[OP_FN_GAMMA] = &builtinGamma;
    t.at[OP_FN_GAMMALN] = &builtinGammaLn;
    t.at[OP_FN_BESSJ] = &builtinBesselJ;
    t.at[OP_FN_BESSY] = &builtinBesselY;
    // These two share builtinNothing, so their slots count as filled and the check on running
    // opcodes below applies to them too.
    t.at[OP_FN_BESSI] = &builtinNothing;
    t.at[OP_FN_BESSK] = &builtinNothing;
}

// Strings and parity, message boxes, clock, time, system, directory, bitmap.
constexpr void textAndSystemRows(qBuiltinHandlerTable& t) {
    // A row carries nothing but the handler's address. The number of arguments is fixed in the
    // handler itself, or read there from ex.operand as builtinADefInt does.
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

// Interpolation and fits, transforms, roots and integrals, linear algebra.
// 202 and 204 are second forms the compiler never emits: they run 201's
// and 203's handlers. 235 and 236 have no keyword and do nothing.
constexpr void numericRows(qBuiltinHandlerTable& t) {
    t.at[OP_FN_LINTERP] = &builtinLinInterp;
    t.at[OP_FN_LINTERP_ALT] = &builtinLinInterp;
    t.at[OP_FN_INTERP] = &builtinInterp;
    t.at[OP_FN_INTERP_ALT] = &builtinInterp;
    t.at[OP_FN_FITLINE] = &builtinFitLine;
    t.at[OP_FN_FITCHEBY] = &builtinFitCheby;
    t.at[OP_FN_FITPOLY] = &builtinFitPoly;
    t.at[OP_FN_FITBASIS] = &builtinFitBasis;
    t.at[OP_FN_POLY] = &builtinPoly;
    t.at[OP_FN_SHIFFT] = &builtinShift;
    t.at[OP_FN_SHIFFT_DIM] = &builtinShiftAlong;
    t.at[OP_SHIFFT] = &builtinShiftStatement;
    t.at[OP_SHIFFT_DIM] = &builtinShiftStatementAlong;
    // FFT and IFFT take four rows each: function or statement, with or without a dimension. The
    // handlers share one type, so a swapped pair still compiles, and the check below does not
    // notice it.
    t.at[OP_FN_FFT] = &builtinFft;
    t.at[OP_FN_IFFT] = &builtinIfft;
    t.at[OP_FN_FFT_DIM] = &builtinFftAlong;
    t.at[OP_FN_IFFT_DIM] = &builtinIfftAlong;
    t.at[OP_FFT] = &builtinFftStatement;
    t.at[OP_IFFT] = &builtinIfftStatement;
    t.at[OP_FFT_DIM] = &builtinFftStatementAlong;
    t.at[OP_IFFT_DIM] = &builtinIfftStatementAlong;
    t.at[OP_FN_AROOT] = &builtinARoot;
    t.at[OP_FN_ROOT] = &builtinRoot;
    t.at[OP_FN_AINTEG] = &builtinAInteg;
    t.at[OP_FN_INTEG] = &builtinInteg;
    t.at[OP_FN_ADEFINT] = &builtinADefInt;
    t.at[OP_FN_DEFINT] = &builtinDefInt;
    t.at[OP_FN_ADERIV] = &builtinADeriv;
    t.at[OP_FN_DERIV] = &builtinDeriv;
    t.at[OP_FN_DET] = &builtinDet;
    t.at[OP_FN_INV] = &builtinInv;
    t.at[OP_FN_TRACE] = &builtinTrace;
    t.at[OP_FN_IDENT] = &builtinIdent;
    // As these slots are filled, the build passes only while qOpcodeRuns answers true for both
    // opcodes.
    t.at[OP_FN_RESERVED_235] = &builtinNothing;
    t.at[OP_FN_RESERVED_236] = &builtinNothing;
    t.at[OP_FN_LINSOL] = &builtinLinSol;
    t.at[OP_FN_LINSOLSVD] = &builtinLinSolSvd;
    t.at[OP_FN_SVD] = &builtinSvd;
    t.at[OP_FN_PACKCOMPLEX] = &builtinPackComplex;
    t.at[OP_FN_UNPACKCOMPLEX] = &builtinUnpackComplex;
    t.at[OP_FN_HFDI] = &builtinHfdi;
}

// One call per family.
constexpr qBuiltinHandlerTable allRows() {
    // The member initialiser of the table makes every slot null, so an opcode that no family names
    // stays empty.
    qBuiltinHandlerTable t;
    // The order of the four calls does not matter while each opcode is named once. If two rows
    // named the same opcode, the later one would silently win.
    arrayRows(t);
    elementRows(t);
    textAndSystemRows(t);
    numericRows(t);
    return t;
}

// The loop calls a slot's handler without asking whether the opcode runs.
constexpr bool onlyRunningOpcodesHaveHandlers() {
    // The check builds its own copy because gBuiltinHandlers is writable, and a writable variable
    // cannot be read in a constant expression.
    const qBuiltinHandlerTable t = allRows();
    // The bound is inclusive because the table has OP_LAST + 1 slots. The test goes one way: a
    // running opcode with an empty slot passes.
    for (int op = 0; op <= OP_LAST; ++op)
        if (t.at[op] && !qOpcodeRuns(op)) return false;
    return true;
}
// A misplaced row stops the build here. A handler put in later through
// qExecutor::setBuiltinHandler is outside this check.
static_assert(onlyRunningOpcodesHaveHandlers(), "a handler in the slot of an opcode that does not run");

}  // namespace

// The table is deliberately not const, since slots can be replaced at run time. If allRows stopped
// being a constant expression, constinit would make the build fail instead of letting the table be
// filled at start-up.
constinit qBuiltinHandlerTable gBuiltinHandlers = allRows();
