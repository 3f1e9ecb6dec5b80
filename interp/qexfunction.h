// qExFunction: the executable form of one function of a compiled module:
// the main program, a program function, an external declaration resolved by
// the linker, or the declaration of a DLL function or variable.
#pragma once

#include "interp/qdllparam.h"
#include "interp/qexop.h"

#include <cstdint>

class qExModule;
class qExStack;
class qIndexStack;
class qFileStream;
struct qLeafPlan;
struct qBodyPlan;
struct qVar;

class qExFunction {
public:
    static constexpr uint8_t TAG_PROGRAM = 13;
    static constexpr uint8_t TAG_EXTERNAL = 14;
    static constexpr uint8_t TAG_DLL = 15;
    // Added to the tag: a function its module does not call (useMark not
    // 0); in an executable, a record of the tag alone.
    static constexpr uint8_t TAG_NOT_CALLED = 0x80;
    static constexpr uint8_t BORROWED_COPY = 255;

    uint8_t hasCode = 0;
    int8_t useMark = 0;
    // Read from an executable's tag-only record: a function the run never
    // reaches, kept as a place without name or code (calling it is error 34).
    int8_t tagOnly = 0;
    uint8_t borrowed = 0;
    uint8_t stepFlag = 1;
    uint8_t nested = 0;
    int32_t line = 0;
    char* moduleName = nullptr;
    char* name = nullptr;
    const char* routeName = nullptr;
    int16_t paramCount = 0;
    int16_t varCount = 0;
    uint8_t* paramOwned = nullptr;
    char** paramNames = nullptr;
    const char** savedDisplayNames = nullptr;
    uint8_t* paramTypes = nullptr;
    qVar** vars = nullptr;
    qVar* formalArgument = nullptr;
    qExOpList code;
    qExStack* operandStack = nullptr;
    qIndexStack* indexStack = nullptr;
    qExFunction* caller = nullptr;
    qExFunction* inspectorCallee = nullptr;
    qExModule* boundModule = nullptr;
    qExModule* routeModule = nullptr;
    int16_t boundIndex = -1;
    int16_t routeIndex = -1;
    qExOpArray* savedFirst = nullptr;
    qExOpArray* savedCurrent = nullptr;
    int16_t dllIndex = 0;
    qDllParam* dllParams = nullptr;
    qDllFunc dllFunc;
    // Recursion copies: the function a copy was made from, and on that
    // function the copies kept after their calls for the next recursive
    // call (linked through `caller`), so that a warm recursion allocates
    // nothing per call.
    qExFunction* original = nullptr;
    qExFunction* spareCopies = nullptr;
    // What the run's recursion budget was charged for this copy's call:
    // its record and stacks and the values its caller's frame held then.
    int64_t recursionCharge = 0;
    int16_t spareCount = 0;
    static constexpr int16_t kMaxSpareCopies = 64;
    // Whether the function is a leaf whose calls the loop computes without
    // entering it (interp/qleafcall.h): not yet known, no, or yes with its
    // plan (owned).
    static constexpr uint8_t LEAF_UNKNOWN = 0;
    static constexpr uint8_t LEAF_NO = 1;
    static constexpr uint8_t LEAF_YES = 2;
    uint8_t leafState = LEAF_UNKNOWN;
    qLeafPlan* leafPlan = nullptr;
    // Whether its calls run as a body plan (interp/qbodyplan.h): not yet
    // known, no, or yes with its plan (owned); the same three states.
    uint8_t bodyState = LEAF_UNKNOWN;
    qBodyPlan* bodyPlan = nullptr;

    // The record's sort, kept from reading or building (13, 14 or 15).
    uint8_t tag = TAG_PROGRAM;

    qExFunction() = default;
    ~qExFunction();
    qExFunction(const qExFunction&) = delete;
    qExFunction& operator=(const qExFunction&) = delete;

    bool isRecursionCopy() const { return borrowed == BORROWED_COPY; }
    bool isDll() const { return tag == TAG_DLL; }
    bool isExternal() const { return tag == TAG_EXTERNAL; }

    // tagOnlyAllowed: the stream is an executable's, whose records may be a
    // kind byte with 0x80 alone.
    bool read(qFileStream& s, qExModule* owner, bool tagOnlyAllowed = false);
    bool write(qFileStream& s, bool forExecutable) const;

    // Makes this freshly constructed instance a copy of `o` for a recursive
    // activation; failure leaves hasCode 0 (the caller destroys the copy).
    void copyForRecursion(qExFunction& o);
    // A kept copy of this function ready for a recursive activation, as
    // copyForRecursion would make it; null when none is kept.
    qExFunction* takeSpareCopy();
    // Keeps a recursion copy of this function whose call has ended, its
    // variables emptied; false when it cannot be kept (the caller deletes it).
    // left: the copy has just left its call (finishCall), which need not
    // be done again.
    bool keepSpareCopy(qExFunction* copy, bool left = false);
    // The memory a recursion copy of this function takes: its record, its
    // variables and its stacks with their pools, each block with the
    // allocator's bookkeeping.
    int64_t recursionFootprint() const;
    // The same, worked out at the first recursive call (the record and its
    // stacks keep their sizes while the run goes on).
    int64_t cachedRecursionFootprint() {
        if (footprint_ < 0) footprint_ = recursionFootprint();
        return footprint_;
    }
    // The bytes the values of this instance's own variables hold (the
    // arguments it was given are counted with their owners).
    int64_t localsFootprint() const;
    // The bytes the array temporaries on this instance's operand stack hold:
    // the arguments of the call it is making (a temporary argument becomes
    // the callee's parameter, which nothing else counts) and the partial
    // results that wait for the call to return.
    int64_t pendingFootprint() const;
    void resetRunState(bool full);
    void leave();
    void finishCall() { leave(); }
    void dropRoute();
    // Closes the data files held by the result variable and the locals;
    // false when one of them could not write its last bytes.
    bool closeFiles();
    int findVariableIndex(const char* varName, bool withParams) const;
    qVar* findVariable(const char* varName, bool withParams) const;
    bool makeFormalArgument();
    bool buildTypeCodes(int slotCount);

    // Allocates the two stacks with the given capacities; false on failure.
    bool makeStacks(int operandCapacity, int indexCapacity);

private:
    void splitExternalName();
    int64_t footprint_ = -1;
};
