// The table of built-in handlers, one slot per opcode. It is constant data,
// filled when the program is compiled: every host that links the interpreter
// library (tavrun, the tests, the window) has the handlers without
// installing them, and no static initialiser is needed (a static library
// would drop one that nothing references).
#pragma once

#include "interp/qexecutor.h"
#include "interp/qopcodes.h"

// Indexed by opcode; an empty slot is a built-in this build lacks.
struct qBuiltinHandlerTable {
    qBuiltinHandler at[OP_LAST + 1] = {};
};
// Initialised at compile time (constinit: no code runs at start-up);
// qExecutor::setBuiltinHandler may still replace a slot (the tests do).
extern qBuiltinHandlerTable gBuiltinHandlers;
