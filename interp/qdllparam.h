// The parts of a DLL declaration that a compiled module stores: the declared
// parameter table, the description of a program function passed as a
// callback, and the native-call descriptor the bridge fills at link time.
#pragma once

#include <cstdint>

class qFileStream;
struct qVar;

// Description of a callback parameter (and, in state 2, a call frame copied
// from one). Entry 0 is the result, entries 1 to count-1 the parameters and
// structure brackets in declaration order.
struct qBackFunc {
    uint8_t state = 0;
    int16_t count = 0;
    int16_t argCount = 0;
    uint8_t* kinds = nullptr;
    uint8_t* dimCounts = nullptr;
    uint8_t* byValue = nullptr;
    int8_t* sizeKinds = nullptr;
    int32_t* size1 = nullptr;
    int32_t* size2 = nullptr;
    int32_t* actual1 = nullptr;
    int32_t* actual2 = nullptr;
    qVar** vars = nullptr;
    qVar** mainVars = nullptr;

    qBackFunc() = default;
    ~qBackFunc();
    qBackFunc(const qBackFunc&) = delete;
    qBackFunc& operator=(const qBackFunc&) = delete;

    // Sets the count and allocates the per-entry arrays; false when one of
    // them could not be had (the description is then incomplete).
    bool allocate(int n);
    bool complete() const;
    bool read(qFileStream& s);
    bool write(qFileStream& s) const;
    // Whether every size that comes from a parameter names an entry of this
    // description and every size from a main-level variable names one of
    // the `mainVarCount` variables of the declaring module's main function.
    bool sizesWithin(int mainVarCount) const;
};

// Where the rows (or the length) and the columns of a callback's array
// entry come from, by its size kind: 0 fixed, 1 a parameter of the
// callback, 2 a main-level variable. False for a kind or dimension count
// that does not exist.
bool qBackFuncSizeSources(int sizeKind, int dims, int& first, int& second);

// Native type codes of DLL parameters, results and variables (a declared
// type keyword's code; 10 to 12 are codes of the marshalling).
enum qDllTypeKind : uint8_t {
    DLL_VOID = 0,
    DLL_CHAR = 1,
    DLL_UCHAR = 2,
    DLL_SHORT = 3,
    DLL_USHORT = 4,
    DLL_INT = 5,
    DLL_UINT = 6,
    DLL_FLOAT = 7,
    DLL_DOUBLE = 8,
    DLL_COMPLEX = 9,
    DLL_ADDRESS = 10,   // an argument passed as an address; a DVAR read as its address
    DLL_FUNCTION = 11,  // a program function passed as a callback
    DLL_STRUCTURE = 12, // a structure's opening or closing brace
    DLL_PTR = 13,       // PTR, POINTER: a pointer-sized unsigned integer
};

// The by-value byte of a structure's brace (DLL_STRUCTURE) in a parameter's
// description: which of the two braces it is.
enum qDllBracket : uint8_t {
    DLL_BRACKET_OPENS = 0,
    DLL_BRACKET_CLOSES = 1,
};

// What a declaration of a user library declares: the compiler's record of
// a function holds it (DLL_CALL_NONE for a program function), and the
// module builder derives the call from it.
enum qDllCallKind : uint8_t {
    DLL_CALL_NONE = 0,       // a program function
    DLL_CALL_SDFUNC = 1,     // SDFUNC: the library function removes its arguments
    DLL_CALL_DFUNC = 2,      // DFUNC: the caller removes the argument bytes
    DLL_CALL_READ_VAR = 3,   // DVAR that reads a variable of the library
    DLL_CALL_WRITE_VAR = 4,  // DVAR that writes a variable of the library
};

// What a library variable's descriptor holds in place of the argument
// bytes its caller removes (qDllFunc::popBytes).
enum qDllVarAccess : int16_t {
    DLL_POP_READ_VAR = -1,
    DLL_POP_WRITE_VAR = -2,
};

struct qDllParam {
    uint8_t nativeType = 0;
    uint8_t dims = 0;
    uint8_t byValue = 0;
    qBackFunc* callback = nullptr;
    int32_t extent1 = 0;
    int32_t extent2 = 0;

    bool read(qFileStream& s);
    bool write(qFileStream& s) const;
    void destroyCallback();
};

// Native-call descriptor of a DLL function or variable. The bridge resolves
// `entry` when it loads the library; the argument slots point into its
// native argument area.
struct qDllFunc {
    char* exportName = nullptr;  // null: the declared name
    int32_t slotCount = 0;
    uint8_t* typeCodes = nullptr;
    void** argSlots = nullptr;
    // The argument bytes a DFUNC's caller removes (0 for an SDFUNC), or
    // DLL_POP_READ_VAR / DLL_POP_WRITE_VAR for a variable of the library.
    int16_t popBytes = 0;
    void* entry = nullptr;
    // The bridge's prepared native call (owned by the bridge, released
    // through the releaser it installs).
    void* native = nullptr;

    qDllFunc() = default;
    ~qDllFunc();
    qDllFunc(const qDllFunc&) = delete;
    qDllFunc& operator=(const qDllFunc&) = delete;

    // Takes over `name`; false when the slot tables cannot be allocated.
    bool allocate(int slots, char* name);
};

// Releases a descriptor's prepared native call; installed by the bridge.
using qDllNativeReleaser = void (*)(void* native);
void qSetDllNativeReleaser(qDllNativeReleaser releaser);
