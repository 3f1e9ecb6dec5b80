// Handlers of the array and reduction built-ins: DIM, LENGTH, MAX, MIN, LOC,
// LOCMAX, LOCMIN, SORT, SUM, PROD, MEAN, STDEV, VAR and TRANSPOSE. Each is
// built on qBuiltinFrame; every index they return has the executor's first
// index added.
#pragma once

class qExecutor;

void builtinDim(qExecutor& ex);
void builtinLength(qExecutor& ex);
void builtinMax(qExecutor& ex);
void builtinMin(qExecutor& ex);
// Operand 0: LOC(x, a); any other operand: LOC(b) of a Boolean vector.
void builtinLoc(qExecutor& ex);
void builtinLocMax(qExecutor& ex);
void builtinLocMin(qExecutor& ex);
void builtinSort(qExecutor& ex);
// SUM, PROD, MEAN, VAR, STDEV: operand 0 reduces the whole value, any
// other operand along the dimension given on top.
void builtinSum(qExecutor& ex);
void builtinProd(qExecutor& ex);
void builtinMean(qExecutor& ex);
void builtinVar(qExecutor& ex);
// VAR in the operand's form, then the square root as SQRT takes it.
void builtinStdev(qExecutor& ex);
void builtinTranspose(qExecutor& ex);
