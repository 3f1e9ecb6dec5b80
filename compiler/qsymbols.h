// Compile-time symbols and the small containers the compiler keeps them in:
// singly linked lists of plain records whose allocation failures are
// reported instead of thrown. Symbol records come from slabs shared by the
// thread (a name read is a record taken and most often given back at once),
// instructions from blocks of their list.
#pragma once

#include <cstdint>

#include "interp/qsymbolstate.h"

class qParser;

// One named entity of a module: variable, function, label, literal or named
// constant.
struct qSymbol {
    qSymbol* next = nullptr;
    char* name = nullptr;            // owned; the literal's text for a constant; may be null
    std::uint8_t state = SYM_FRESH;  // qSymbolState
    std::uint8_t kind = 0;           // qVarKind: VK_NONE unknown, VK_INCONSISTENT results that disagree
    std::int8_t typeKind = 0;        // qTypeKind: VT_NONE unknown, negative still to be inferred
    std::int8_t rank = -1;           // -1 unknown, -2 inconsistent
    std::int16_t id = -1;
    std::int16_t owner = -1;
    std::int16_t targetFunction = 0;
    std::int16_t refCallee = 0;
    std::int16_t refArgument = 0;
    // The state as the inference left it, without the marks that the checks
    // of a last pass tried in place of an inference pass set (see
    // qStepsOfChecks); equal to state at every other time.
    std::uint8_t inferredState = SYM_FRESH;

    void setState(qSymbolState s) { state = inferredState = s; }

    // Names of up to this many bytes live in the record itself: almost
    // every name of a program is that short, and the lexer makes a symbol
    // for each name it reads.
    static constexpr int inlineNameLength = 23;

    // A new symbol named by the first `length` bytes of text (length < 0:
    // the whole NUL-terminated text; a null text leaves the name null).
    // Returns null when memory ran out.
    static qSymbol* create(const char* text, int length);
    static void destroy(qSymbol* symbol);
    // A copy would point into the original's inline name.
    qSymbol(const qSymbol&) = delete;
    qSymbol& operator=(const qSymbol&) = delete;

    // Replaces the name in place; a new buffer is taken only when the new
    // text is longer than the old one. Returns false (name unchanged) when
    // that buffer cannot be had.
    bool setName(const char* text);

    // Hands the name to a new owner, who frees it with qFree: the name's own
    // block when it has one, else a copy; the symbol is left without name.
    // Null when the name is null, or when the copy cannot be had (the name
    // then stays).
    char* takeName();

private:
    qSymbol() = default;
    ~qSymbol() = default;
    int capacity_ = 0;  // bytes the name buffer can hold, without its NUL
    char inlineName_[inlineNameLength + 1];
};

// Above 0 while a check of a last pass tried in place of an inference pass
// runs on this thread (qLastPassCheck): defineStep and readStep then leave
// a symbol's inferredState as it is.
extern thread_local int qStepsOfChecks;

class qSymbolList {
public:
    qSymbolList() = default;
    ~qSymbolList() { clear(); }
    qSymbolList(const qSymbolList&) = delete;
    qSymbolList& operator=(const qSymbolList&) = delete;

    qSymbol* add(const char* text, int length);
    void append(qSymbol* symbol);
    void remove(qSymbol* symbol);
    qSymbol* find(const char* text) const;
    qSymbol* findById(int id) const;
    qSymbol* findNumeric(const char* text) const;  // typeKind VT_INTEGER..VT_COMPLEX
    qSymbol* findString(const char* text) const;   // typeKind VT_STRING
    void clear();
    // To be called after the name of a symbol of the list changed in place.
    void reindex() const;

    qSymbol* head = nullptr;
    qSymbol* tail = nullptr;

private:
    // Long lists are searched through a hash index of the first symbol of
    // each name (for find) or of each literal text and sort (for the
    // literal lookups), built on the first search and kept up to date by
    // append. Without memory for an index the lists are searched in turn.
    struct Index {
        qSymbol** slots = nullptr;
        unsigned capacity = 0;
        unsigned used = 0;
        bool failed = false;
    };
    enum IndexKind { byName = 0, byLiteral = 1 };
    // Whether a search goes through the index (one is built or due); the
    // short lists of a function's names are searched in turn without a call.
    bool wantsIndex(IndexKind kind) const;
    qSymbol* indexedFind(IndexKind kind, const char* text, int sort) const;
    bool buildIndex(IndexKind kind, unsigned capacity) const;
    void indexInsert(IndexKind kind, qSymbol* symbol) const;
    void dropIndexes() const;

    unsigned size_ = 0;
    mutable Index index_[2];
};

struct qIntItem {
    qIntItem* next;
    std::int32_t value;
};

class qIntStack {
public:
    qIntStack() = default;
    ~qIntStack() { clear(); }
    qIntStack(const qIntStack&) = delete;
    qIntStack& operator=(const qIntStack&) = delete;

    // Returns the value; when no item can be had the value is not pushed.
    int push(int value);
    // Removes up to n items; the value of the last one removed, 0 if none.
    int pop(int n = 1);
    // Value of the n-th item from the top (n <= 1: the top; beyond the depth:
    // the bottom item); 0 on an empty stack.
    int peek(int n = 1) const;
    // Largest value on the stack, never below 0.
    int maximum() const;
    int depth() const;
    void clear();

    qIntItem* top = nullptr;
    qIntItem* cursor = nullptr;  // for walking the items without popping
};

struct qOpcode {
    std::int16_t opcode;
    std::int16_t operand;
    qOpcode* next;
};

class qOpcodeList {
public:
    qOpcodeList() = default;
    ~qOpcodeList() { clear(); }
    qOpcodeList(const qOpcodeList&) = delete;
    qOpcodeList& operator=(const qOpcodeList&) = delete;
    void clear();

    std::int32_t count = 0;
    qOpcode* head = nullptr;
    qOpcode* tail = nullptr;

    // The nodes come from blocks of the list's own, each twice the last
    // up to a limit: an allocation per instruction made the allocator the
    // largest part of compiling a long module.
    struct Block {
        Block* next;
        std::int32_t used;
        std::int32_t capacity;
        qOpcode* nodes() { return reinterpret_cast<qOpcode*>(this + 1); }
    };
    Block* blocks = nullptr;
};

// Appends one instruction; false (nothing appended) when no node can be had.
bool emitOpcode(qOpcodeList& list, int opcode, int operand);

struct qFuncRoute {
    std::int16_t fromFunction;
    std::int16_t toFunction;
    std::int32_t line;  // 0-based source line of the rerouting declaration
    qFuncRoute* next;
};

class qFuncRouteList {
public:
    qFuncRouteList() = default;
    ~qFuncRouteList() { clear(); }
    qFuncRouteList(const qFuncRouteList&) = delete;
    qFuncRouteList& operator=(const qFuncRouteList&) = delete;

    // False (nothing added) when no node can be had.
    bool add(int fromFunction, int toFunction, int line);
    void clear();

    std::int32_t count = 0;
    qFuncRoute* head = nullptr;
    qFuncRoute* tail = nullptr;
};

// One entry of the sub-list of a DLL parameter: a parameter of a callback,
// a field of a structure, or a structure bracket (nativeType 12).
struct qDParamFuncParam {
    std::uint8_t nativeType;
    std::uint8_t dims;
    std::uint8_t byValue;     // for a bracket: 0 opens, 1 closes
    std::int8_t extentMode;   // how the extents are given; negative modes name variables
    std::int32_t extent1;
    std::int32_t extent2;
    qDParamFuncParam* next;
};

// One declared parameter of a DLL function.
struct qDParam {
    std::uint8_t nativeType;  // qDllTypeKind 0..12
    std::uint8_t dims;        // 0 scalar, 1 or 2
    std::uint8_t byValue;
    std::int32_t extent1;
    std::int32_t extent2;
    qDParamFuncParam* subHead;
    qDParamFuncParam* subTail;
    qDParam* next;
};

struct qFunction;

class qFunctionList {
public:
    qFunctionList() = default;
    ~qFunctionList() { clear(); }
    qFunctionList(const qFunctionList&) = delete;
    qFunctionList& operator=(const qFunctionList&) = delete;

    // A new record for the symbol appended to the list; null when memory ran out.
    qFunction* addFunction(qSymbol* symbol);
    // The record whose symbol's id is id (a record without symbol is id 0).
    qFunction* findById(int id) const;
    void clear();

    qFunction* head = nullptr;
    qFunction* tail = nullptr;

private:
    // Records by id, filled as they are added (ids are given in order);
    // without memory for it the list is searched in turn.
    qFunction** byId_ = nullptr;
    int byIdCapacity_ = 0;
};

// One function being compiled; the main program is one too.
struct qFunction {
    std::int32_t commonCount = 0;
    std::int32_t variableCount = 0;
    std::int32_t labelCount = 0;
    std::int32_t functionCount = 1;
    std::int32_t formalCount = 0;
    std::int32_t depth = 0;
    std::int32_t maxDepth = 0;
    std::int32_t indexDepth = 0;
    std::int32_t maxIndexDepth = 0;
    qOpcode* pendingLine = nullptr;
    qFunction* next = nullptr;
    qFunction* parent = nullptr;
    qSymbol* symbol = nullptr;
    qIntStack pendingArgTypes;
    qSymbolList functions;
    qSymbolList commonNames;
    qSymbolList variables;
    qSymbolList labels;
    qOpcodeList code;
    qFunctionList children;
    std::uint8_t dllCallKind = 0;
    std::int32_t dllIndex = 0;
    char* dllAlias = nullptr;
    qDParam* paramHead = nullptr;
    qDParam* paramTail = nullptr;

    // A fresh record (all zero, functionCount 1) for the symbol; null when
    // memory ran out.
    static qFunction* create(qSymbol* symbol);
    static void destroy(qFunction* function);

    // The function's id: its symbol's id, 0 for the main function.
    int functionId() const { return symbol ? symbol->id : 0; }

    // 1 on success, 0 when memory ran out.
    int addParam(int nativeType, int dims, int byValue, int extent1, int extent2);
    // 0 also when no parameter was declared yet.
    int addSubParam(int nativeType, int dims, int byValue, int extentMode, int extent1, int extent2);

private:
    qFunction() = default;
    ~qFunction();
};

// Literal pool and variables of the parser's current function. Each reports
// out of memory (1008) itself and returns null then.
qSymbol* internNumber(qParser& parser, const char* text);
qSymbol* internString(qParser& parser, const char* text, int length);
// The lexer's literals: looked up by text (numbers among the numeric
// entries, strings among the strings) and added with the given type kind.
qSymbol* internLiteralOfType(qParser& parser, const char* text, int typeKind);
qSymbol* declareVariable(qParser& parser, const char* name, int kind, int typeKind, int rank);
