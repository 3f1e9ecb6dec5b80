// The handler table: each family of built-ins gives its opcodes' rows.
#include "interp/qbuiltintable.h"

#include "interp/qarraybuiltins.h"
#include "interp/qelementbuiltins.h"
#include "interp/qnumericbuiltins.h"

namespace {

// Shapes, searches, sorting and reductions.
constexpr void arrayRows(qBuiltinHandlerTable& t) {
    t.at[142] = &builtinDim;
    t.at[143] = &builtinLength;
    t.at[144] = &builtinMax;
    t.at[145] = &builtinMin;
    t.at[146] = &builtinLoc;
    t.at[147] = &builtinLocMax;
    t.at[148] = &builtinLocMin;
    t.at[149] = &builtinSort;
    t.at[150] = &builtinSum;
    t.at[151] = &builtinProd;
    t.at[152] = &builtinMean;
    t.at[153] = &builtinStdev;
    t.at[154] = &builtinVar;
    t.at[230] = &builtinTranspose;
}

// Element-wise functions.
constexpr void elementRows(qBuiltinHandlerTable& t) {
    t.at[155] = &builtinAbs;
    t.at[156] = &builtinAbs2;
    t.at[157] = &builtinArg;
    t.at[158] = &builtinReal;
    t.at[159] = &builtinImag;
    t.at[160] = &builtinConj;
    t.at[161] = &builtinSign;
    t.at[162] = &builtinRound;
    t.at[163] = &builtinFloor;
    t.at[164] = &builtinCeil;
    t.at[165] = &builtinTrunc;
    t.at[166] = &builtinSqrt;
    t.at[167] = &builtinLn;
    t.at[168] = &builtinLog10;
    t.at[169] = &builtinSin;
    t.at[170] = &builtinCos;
    t.at[171] = &builtinTan;
    t.at[172] = &builtinCot;
    t.at[173] = &builtinAsin;
    t.at[174] = &builtinAcos;
    t.at[175] = &builtinAtan;
    t.at[176] = &builtinAtan2;
    t.at[177] = &builtinAcot;
    t.at[178] = &builtinSinh;
    t.at[179] = &builtinCosh;
    t.at[180] = &builtinTanh;
    t.at[181] = &builtinCoth;
    t.at[182] = &builtinAsinh;
    t.at[183] = &builtinAcosh;
    t.at[184] = &builtinAtanh;
    t.at[185] = &builtinAcoth;
    t.at[186] = &builtinSec;
    t.at[187] = &builtinCsc;
    t.at[188] = &builtinSech;
    t.at[189] = &builtinCsch;
    t.at[190] = &builtinExp;
    t.at[191] = &builtinRand;
    t.at[192] = &builtinRandomize;
    t.at[193] = &builtinRandomizeSeed;
    t.at[194] = &builtinErf;
    t.at[195] = &builtinGamma;
    t.at[196] = &builtinGammaLn;
    t.at[197] = &builtinBesselJ;
    t.at[198] = &builtinBesselY;
    t.at[199] = &builtinNothing;
    t.at[200] = &builtinNothing;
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
    qBuiltinHandlerTable t;
    arrayRows(t);
    elementRows(t);
    numericRows(t);
    return t;
}

}  // namespace

constinit qBuiltinHandlerTable gBuiltinHandlers = allRows();
