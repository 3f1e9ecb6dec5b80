// Handlers of the element-wise built-ins: ABS ... SQRT with ROUND, FLOOR,
// CEIL and TRUNC to a power of ten, the transcendental and special functions
// LN ... GAMMALN, ATAN2, the Bessel functions, RAND and RANDOMIZE. Each is
// built on qBuiltinFrame; the element loops are the value kinds' own.
#pragma once

#include "values/qtypes.h"

class qData;
class qExecutor;

// The value operations of an element function of one argument that every
// real number is in the domain of (SIN, EXP, ...), with its handler: the
// loop's quick path applies them to a real scalar as the handler does,
// while the handler table still holds that handler. Null for any other
// opcode.
struct qScalarElementOps {
    void (*handler)(qExecutor&);
    void (qData::*inPlace)(qDims);
    void (qData::*copy)(const qData&, qDims);
};
const qScalarElementOps* qScalarElementOpsOf(int opcode);

void builtinAbs(qExecutor& ex);
void builtinAbs2(qExecutor& ex);
void builtinArg(qExecutor& ex);
void builtinReal(qExecutor& ex);
void builtinImag(qExecutor& ex);
void builtinConj(qExecutor& ex);
void builtinSign(qExecutor& ex);
void builtinRound(qExecutor& ex);
void builtinFloor(qExecutor& ex);
void builtinCeil(qExecutor& ex);
void builtinTrunc(qExecutor& ex);
void builtinSqrt(qExecutor& ex);

void builtinLn(qExecutor& ex);
void builtinLog10(qExecutor& ex);
void builtinSin(qExecutor& ex);
void builtinCos(qExecutor& ex);
void builtinTan(qExecutor& ex);
void builtinCot(qExecutor& ex);
void builtinAsin(qExecutor& ex);
void builtinAcos(qExecutor& ex);
void builtinAtan(qExecutor& ex);
void builtinAtan2(qExecutor& ex);
void builtinAcot(qExecutor& ex);
void builtinSinh(qExecutor& ex);
void builtinCosh(qExecutor& ex);
void builtinTanh(qExecutor& ex);
void builtinCoth(qExecutor& ex);
void builtinAsinh(qExecutor& ex);
void builtinAcosh(qExecutor& ex);
void builtinAtanh(qExecutor& ex);
void builtinAcoth(qExecutor& ex);
void builtinSec(qExecutor& ex);
void builtinCsc(qExecutor& ex);
void builtinSech(qExecutor& ex);
void builtinCsch(qExecutor& ex);
void builtinExp(qExecutor& ex);
void builtinRand(qExecutor& ex);
void builtinRandomize(qExecutor& ex);
void builtinRandomizeSeed(qExecutor& ex);
void builtinErf(qExecutor& ex);
void builtinGamma(qExecutor& ex);
void builtinGammaLn(qExecutor& ex);
void builtinBesselJ(qExecutor& ex);
void builtinBesselY(qExecutor& ex);
// Opcodes 199 and 200: two Bessel forms that no keyword produces.
void builtinNothing(qExecutor& ex);

// The square root of the top item as SQRT takes it (a real value with a
// negative element becomes complex first); STDEV finishes VAR with it.
void squareRootOfTop(qExecutor& ex);
