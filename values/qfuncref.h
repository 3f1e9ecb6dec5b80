// How the value operations reach a program function for the roots,
// integrals and derivatives of user functions. The interpreter implements
// the evaluator with a nested run and hands these records down unchanged.
#pragma once

#include "values/numlib/qcalculus.h"

struct qFuncRef {
    qFunctionEvaluator* evaluator = nullptr;
};

// The function integrals report through the caller's error cell.
struct qFuncContext {
    int* err = nullptr;
};
