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
    t.at[201] = &builtinLinInterp;
    t.at[202] = &builtinLinInterp;
    t.at[203] = &builtinInterp;
    t.at[204] = &builtinInterp;
    t.at[205] = &builtinFitLine;
    t.at[206] = &builtinFitCheby;
    t.at[207] = &builtinFitPoly;
    t.at[208] = &builtinFitBasis;
    t.at[209] = &builtinPoly;
    t.at[210] = &builtinShift;
    t.at[211] = &builtinShiftAlong;
    t.at[212] = &builtinShiftStatement;
    t.at[213] = &builtinShiftStatementAlong;
    t.at[214] = &builtinFft;
    t.at[215] = &builtinIfft;
    t.at[216] = &builtinFftAlong;
    t.at[217] = &builtinIfftAlong;
    t.at[218] = &builtinFftStatement;
    t.at[219] = &builtinIfftStatement;
    t.at[220] = &builtinFftStatementAlong;
    t.at[221] = &builtinIfftStatementAlong;
    t.at[222] = &builtinARoot;
    t.at[223] = &builtinRoot;
    t.at[224] = &builtinAInteg;
    t.at[225] = &builtinInteg;
    t.at[226] = &builtinADefInt;
    t.at[227] = &builtinDefInt;
    t.at[228] = &builtinADeriv;
    t.at[229] = &builtinDeriv;
    t.at[231] = &builtinDet;
    t.at[232] = &builtinInv;
    t.at[233] = &builtinTrace;
    t.at[234] = &builtinIdent;
    t.at[235] = &builtinNothing;
    t.at[236] = &builtinNothing;
    t.at[237] = &builtinLinSol;
    t.at[238] = &builtinLinSolSvd;
    t.at[239] = &builtinSvd;
    t.at[240] = &builtinPackComplex;
    t.at[241] = &builtinUnpackComplex;
    t.at[242] = &builtinHfdi;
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
