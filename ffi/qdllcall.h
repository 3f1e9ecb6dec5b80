// callDllFunction: a call of a declared user-library function or variable
// from a running program. The operands on the current instance's stack are
// checked (all of them, before any is touched), converted into native form
// (arrays and by-address scalars in their own storage, structures into
// their block), the library is called, results and by-address arguments
// are widened back and the operands are replaced by the one result.
#pragma once

class qExecutor;
class qExFunction;

namespace qNativeBridge {

// The executor's DLL caller: errors go to the executor's error code.
void callDllFunction(qExecutor& ex, qExFunction& f);

}  // namespace qNativeBridge
