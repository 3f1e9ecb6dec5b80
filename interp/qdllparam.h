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
    int16_t popBytes = 0;
    void* entry = nullptr;

    qDllFunc() = default;
    ~qDllFunc();
    qDllFunc(const qDllFunc&) = delete;
    qDllFunc& operator=(const qDllFunc&) = delete;

    // Takes over `name`; false when the slot tables cannot be allocated.
    bool allocate(int slots, char* name);
};
