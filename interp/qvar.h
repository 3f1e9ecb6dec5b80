// qVar: the variable of a running program. It owns a value object (qData),
// the dimension vector that gives the value its shape, and its name; it
// keeps the variable's kind, element type and changed flags. It computes
// nothing itself: value work goes through the value object.
#pragma once

#include "values/qdata.h"
#include "values/qtypes.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

class qTape;
class qFileStream;
class qExStack;
struct qIndexEntry;

enum qVarFlag : uint8_t {
    VF_PROGRAM = 0x03,            // both bits: owned by a program structure
    VF_PROGRAM_OWNED = 0x02,      // the bit the assignments test
    VF_CHANGED_VIEWS = 0x04,
    VF_CHANGED_INSPECTOR = 0x08,
    VF_CHANGED = 0x0C,
    VF_RECORD_VALUE = 0x10,       // the record carries dimensions and value
    VF_GLOBAL_LIST = 0x20,        // owned by a module's global-variable list
};

enum qVarKind : uint8_t {
    VK_NONE = 0,
    VK_CONSTANT = 1,
    VK_VARIABLE = 2,
    VK_MATRIX = 3,
    // Only while compiling: a function whose results disagree in kind, or
    // an operation with an operand whose kind is not known yet.
    VK_INCONSISTENT = 255,
};

// Greatest extent of a dimension, length of a list or range.
inline constexpr uint32_t qMaxExtent = 536870880u;
inline constexpr int qMaxRank = 8;

// The callback reference of a Function-type variable. Word 0 is the native
// entry a user library receives; words 1 to 3 name the target function, the
// DLL function whose declaration describes the callback and the parameter.
// The entry is an address of this process and is never stored in a stream.
struct qCallbackRef {
    void* entry = nullptr;
    int32_t targetFunction = 0;
    int32_t dllFunction = 0;
    int32_t dllParameter = 0;
};

// Releases the native thunk of a callback reference; installed by the
// foreign-library bridge (none: nothing to release).
using qThunkReleaser = void (*)(void* entry);
void qSetThunkReleaser(qThunkReleaser releaser);

struct qVar {
    uint8_t flags = 0;
    uint8_t kind = 0;
    uint8_t type = 0;
    int8_t rank = 0;
    uint8_t reserved = 0;  // nativeKind: the native type a user-library call converted the payload to (0: none)
    char* name = nullptr;                 // owned
    const char* displayName = nullptr;    // borrowed
    uint32_t* dims = nullptr;             // owned, `rank` extents
    qCallbackRef* callback = nullptr;     // owned, type Function only
    qData* data = nullptr;                // owned; null while undefined

    qVar() = default;
    ~qVar();
    qVar(const qVar&) = delete;
    qVar& operator=(const qVar&) = delete;

    // A zeroed record from the allocation point (null when out of memory),
    // and its disposal.
    static qVar* allocate();
    static void destroy(qVar* v);

    bool isTemporary() const { return (flags & VF_PROGRAM) == 0; }
    bool hasValue() const { return data != nullptr; }
    // The name reported with an error about this variable.
    const char* reportName() const { return displayName ? displayName : name; }
    void markChanged() { flags |= VF_CHANGED; }
    uint32_t extent(int i) const { return dims && i >= 0 && i < rank ? dims[i] : 1; }
    uint32_t elementCount() const;

    // ---------------------------------------------------- initialisation
    // A program variable from a compiler symbol: the text (taken over), kind,
    // type and rank, and the three reference fields of a Function symbol.
    void initFromSymbol(char* text, uint8_t symKind, int8_t symType, int8_t symRank,
                        int16_t refTarget, int16_t refCallee, int16_t refArgument, int* err);
    void initEmpty(int t);
    void initLike(const qVar* other, int t, int* err);
    // The same for a result the caller overwrites element by element before
    // anything reads it: the blocks of a real array (a vector's one, a
    // matrix's rows) are then not zeroed; `complexToo`: nor those of a
    // complex vector (for a caller that writes both parts of every element).
    void initLikeToOverwrite(const qVar* other, int t, int* err, bool complexToo = false);
    void initLikeAtLeast(const qVar* other, int t, const uint32_t* extents, int* err);
    void initShaped(int k, int t, int r, const uint32_t* extents, int* err);
    void makeTrue(int* err);
    void makeFalse(int* err);
    void makePi(int* err);
    void makeE(int* err);
    void makeMaxNum(int* err);
    void makeZero(int* err);

    // ---------------------------------------------------- value and shape
    void createData(int* err);
    // The same for a value its maker fills in full before anything reads
    // it: a real array's blocks are then not zeroed first.
    void createDataToOverwrite(int* err);
    void reallocDims(int* err);
    void clearData();
    void releaseData();
    void copyFrom(const qVar& source, int* err);
    qVar* clone(int* err) const;
    qVar* takeOver(qVar& source);
    void takeReturnValue(qVar& returnVar);
    static bool dimsDiffer(const qVar& a, const qVar& b);

    // ---------------------------------------------------- records
    void writeToTape(qTape& tape) const;
    void readFromTape(qTape& tape);
    int writeToFile(qFileStream& s) const;
    int readFromFile(qFileStream& s);
    uint32_t serialisedSize() const;

    // ---------------------------------------------------- statements
    void assign(qExStack& stack, int* err, const char** errName);
    void maskedAssign(qExStack& stack, int* err, const char** errName, int flag);
    // The masked assignment made into this fresh record in place of `old`,
    // in one pass: the value where the mask selects, old's element
    // elsewhere (old a real vector, the value real, of its shape or one
    // number, the mask a Boolean array of its shape). Falls back to a copy
    // of old and maskedAssign where the kinds have no such pass.
    void maskedAssignOver(const qVar& old, qExStack& stack, int* err, const char** errName, int flag);
    void buildList(qExStack& stack, int n, int* err, const char** errName);
    void maskedAssignList(qExStack& stack, int n, int* err, const char** errName, int flag);
    void stackRows(qExStack& stack, int n, int* err, const char** errName);
    void assignSubArray(qExStack& stack, qIndexEntry* entry, int firstIndex, int* err,
                        const char** errName);
    void maskedAssignSubArray(qExStack& stack, qIndexEntry* entry, int firstIndex, int* err,
                              const char** errName, int flag);
    void assignSubArrayList(qExStack& stack, int n, qIndexEntry* entry, int firstIndex,
                            int* err, const char** errName);
    void maskedAssignSubArrayList(qExStack& stack, int n, qIndexEntry* entry, int firstIndex,
                                  int* err, const char** errName, int flag);
    void declareShape(qExStack& stack, qIndexEntry* entry, int required, int* err,
                      const char** errName);
    void checkRank(int required, int* err);
    // The append statements ("<<", opcodes 32 to 43): what they would append
    // to is not defined for a variable, so instead of silently dropping the
    // program's values they pop their n operands and report run-time error
    // 16 "Kind error" about the target. The interpreter releases the index
    // entry of the indexed forms.
    void refuseAppend(qExStack& stack, int n, int* err, const char** errName);
    void elementAt(const qVar& source, const qIndexEntry& entry, int firstIndex, int* err,
                   const char** errName);

    // ---------------------------------------------------- data files
    // The file statements on a File variable (READ and WRITE also on a
    // String variable). Each pops what it takes, also after an error, and
    // does nothing but pop with an error above 4 pending.
    void openFile(qExStack& stack, int binary, int* err, const char** errName);
    void setFileFolder(const std::string& folder, int* err, const char** errName);
    void closeFile(int* err, const char** errName);
    void deleteFile(int* err, const char** errName);
    void seekFile(qExStack& stack, int* err, const char** errName);
    double fileSize(int* err, const char** errName);
    double filePosition(int* err, const char** errName);
    int atEndOfFile(int* err, const char** errName);
    int fileExists(int* err, const char** errName);
    void readValues(qExStack& stack, int n, int* err, const char** errName);
    void readTable(qExStack& stack, int n, int* err, const char** errName);
    void readLineOf(qExStack& stack, int* err, const char** errName);
    void writeValues(qExStack& stack, int n, int precision, int width, int flags, const double* zero, int* err,
                     const char** errName, int newline);
    void writeTable(qExStack& stack, int n, int precision, int width, int flags, const double* zero, int* err,
                    const char** errName);
    // The value parsed from an answer text (the input dialog) and written
    // as program output text.
    void parseText(const std::string& text);
    void writeText(std::ostream& out, const int* width, const double* zero) const;

    // ---------------------------------------------------- sub-arrays
    qVar* initSubArray(const qVar& source, const qIndexEntry& entry, int firstIndex, int* err,
                       const char** errName);
    // Writes `value` at the positions the entry selects. `limit`: only the
    // first `limit` positions of the walk, whole (a journal written back).
    void storeSubArray(const qVar& value, const qIndexEntry& entry, int firstIndex, int* err,
                       const char** errName, uint64_t limit = UINT64_MAX);

    // ---------------------------------------------------- ranges, conversions
    void makeRange(qExStack& stack, int* err, const char** errName);
    void makeRangeBy(qExStack& stack, int* err, const char** errName);
    void makeRangeLen(qExStack& stack, int* err, const char** errName);
    void promoteToComplex(int* err);
    void keepRealPart(int* err);
    void keepImagPart(int* err);
    void transposeFrom(const qVar& source, int* err);

    // The same operations under the names the interpreter loop calls them
    // by. Its masked forms pass the mask value that selects (1: where the
    // mask is true), the opposite sense of the flag above.
    void moveFrom(qVar& source) { takeOver(source); }
    void toRealPart(int* err) { keepRealPart(err); }
    void toImagPart(int* err) { keepImagPart(err); }
    void assignMasked(qExStack& stack, int* err, const char** errName, int selectWhen) {
        maskedAssign(stack, err, errName, selectWhen ? 0 : 1);
    }
    void assignListMasked(qExStack& stack, int n, int* err, const char** errName, int selectWhen) {
        maskedAssignList(stack, n, err, errName, selectWhen ? 0 : 1);
    }
    void buildRows(qExStack& stack, int n, int* err, const char** errName) { stackRows(stack, n, err, errName); }
    void assignIndexed(qExStack& stack, qIndexEntry* entry, int firstIndex, int* err, const char** errName) {
        assignSubArray(stack, entry, firstIndex, err, errName);
    }
    void assignIndexedMasked(qExStack& stack, qIndexEntry* entry, int firstIndex, int* err,
                             const char** errName, int selectWhen) {
        maskedAssignSubArray(stack, entry, firstIndex, err, errName, selectWhen ? 0 : 1);
    }
    void assignIndexedList(qExStack& stack, int n, qIndexEntry* entry, int firstIndex, int* err,
                           const char** errName) {
        assignSubArrayList(stack, n, entry, firstIndex, err, errName);
    }
    void assignIndexedListMasked(qExStack& stack, int n, qIndexEntry* entry, int firstIndex, int* err,
                                 const char** errName, int selectWhen) {
        maskedAssignSubArrayList(stack, n, entry, firstIndex, err, errName, selectWhen ? 0 : 1);
    }
    qVar* subArray(const qVar& source, const qIndexEntry& entry, int firstIndex, int* err,
                   const char** errName) {
        return initSubArray(source, entry, firstIndex, err, errName);
    }
    void elementInto(const qVar& source, const qIndexEntry& entry, int firstIndex, int* err,
                     const char** errName) {
        elementAt(source, entry, firstIndex, err, errName);
    }
    void dimension(qExStack& stack, qIndexEntry* entry, int* err, const char** errName, int variant) {
        declareShape(stack, entry, variant, err, errName);
    }
    void declareShape(int* err, int requiredRank) { checkRank(requiredRank, err); }
    void buildSequence2(qExStack& stack, int* err, const char** errName) { makeRange(stack, err, errName); }
    void buildSequence3(qExStack& stack, int* err, const char** errName) { makeRangeBy(stack, err, errName); }
    void buildSequenceCount(qExStack& stack, int* err, const char** errName) {
        makeRangeLen(stack, err, errName);
    }
};

// A record of the interpreter's own work (not a result on the operand
// stack), freed when its scope ends unless handed on with release(): an
// exception (memory the run cannot have) may leave the work at any
// allocation.
struct qVarDestroy {
    void operator()(qVar* v) const noexcept { qVar::destroy(v); }
};
using qVarHolder = std::unique_ptr<qVar, qVarDestroy>;

// Type compatibility of an assignment: target type t accepts value type s.
bool qTypesCompatible(int t, int s);
// Types 4 and above count as numeric.
inline bool qIsNumeric(int t) { return t >= VT_INTEGER; }
// Sets the error code and the name of the variable concerned.
inline void qSetError(int* err, const char** errName, int code, const qVar* about) {
    *err = code;
    if (errName) *errName = about ? about->reportName() : nullptr;
}
// The row of `value` (rank `rank`, extents `dims`) at the given leading
// positions, walking `depth` levels of rows; null when a row is missing.
qData* qRowAt(qData* value, const uint32_t* positions, int depth);
