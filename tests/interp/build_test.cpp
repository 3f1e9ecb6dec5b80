// The module builders over records shaped like the compiler's.
#include "interp/qexbuild.h"

#include "stream_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The defaults describe a plain Real variable, so a test sets only the fields in which its symbol
// differs, such as state and owner for the functions below.
struct Sym {
    Sym* next = nullptr;
    char* name = nullptr;
    uint8_t state = 3;
    uint8_t kind = VK_VARIABLE;
    int8_t typeKind = VT_REAL;
    int8_t rank = 0;
    int16_t id = 0;
    int16_t owner = -1;
    int16_t targetFunction = 0;
    int16_t refCallee = 0;
    int16_t refArgument = 0;
    // Hands the name's block over, as the compiler's symbol does with a
    // name of its own block.
    char* takeName() {
        // Clearing name leaves the block with a single owner: the destructor of SymList frees
        // whatever name a symbol still holds, and would otherwise free a block that the taker
        // already has.
        char* taken = name;
        name = nullptr;
        return taken;
    }
};

// Symbols hang on the linked list for the builder and also in all for the destructor, which frees
// them whatever becomes of the links. Names come from qStrDup because they end either in qFree
// here or with the caller of takeName. A copied list would delete each symbol twice, so lists stay
// in place.
struct SymList {
    Sym* head = nullptr;
    Sym* tail = nullptr;
    std::vector<Sym*> all;
    Sym* add(const char* text, int typeKind = VT_REAL, uint8_t kind = VK_VARIABLE) {
        Sym* s = new Sym;
        s->name = qStrDup(text);
        s->typeKind = static_cast<int8_t>(typeKind);
        s->kind = kind;
        (tail ? tail->next : head) = s;
        tail = s;
        all.push_back(s);
        return s;
    }
    ~SymList() {
        for (Sym* s : all) {
            qFree(s->name);
            delete s;
        }
    }
};

struct Op {
    int16_t opcode;
    int16_t operand;
    Op* next;
};

struct OpList {
    int32_t count = 0;
    Op* head = nullptr;
    Op* tail = nullptr;
    std::vector<Op*> all;
    // Both numbers are cut to 16 bits, the width of the record's fields, and count must grow with
    // the chain because it is stored separately from it.
    void emit(int op, int operand) {
        Op* o = new Op{static_cast<int16_t>(op), static_cast<int16_t>(operand), nullptr};
        (tail ? tail->next : head) = o;
        tail = o;
        ++count;
        all.push_back(o);
    }
    ~OpList() {
        for (Op* o : all) delete o;
    }
};

struct IntStack {
    std::vector<int> values;
    // The last value pushed comes out first, and an empty stack gives 0 instead of failing. The
    // argument has no effect here.
    int pop(int) {
        if (values.empty()) return 0;
        int v = values.back();
        values.pop_back();
        return v;
    }
};

// Tests fill this record by position, so the order of its fields matters.
struct SubParam {
    uint8_t nativeType, dims, byValue;
    int8_t extentMode;
    int32_t extent1, extent2;
    SubParam* next;
};

struct DParam {
    uint8_t nativeType, dims, byValue;
    int32_t extent1, extent2;
    SubParam* subHead;
    SubParam* subTail;
    DParam* next;
};

// functionCount starts at 1 because a function counts itself: MAIN with three children has 4
// below. variableCount does not follow from the variables list, so a test that adds variables sets
// it too.
struct Func {
    int32_t commonCount = 0, variableCount = 0, labelCount = 0, functionCount = 1, formalCount = 0;
    int32_t maxDepth = 3, maxIndexDepth = 1;
    Func* next = nullptr;
    Sym* symbol = nullptr;
    IntStack pendingArgTypes;
    SymList commonNames;
    SymList variables;
    OpList code;
    struct {
        Func* head = nullptr;
    } children;
    uint8_t dllCallKind = 0;
    int32_t dllIndex = 0;
    char* dllAlias = nullptr;
    DParam* paramHead = nullptr;
};

struct Route {
    int16_t fromFunction, toFunction;
    int32_t line;
    Route* next;
};

struct Parser {
    Func* mainFunction = nullptr;
    SymList literalPool;
    struct {
        int32_t count = 0;
        Route* head = nullptr;
    } routes;
    SymList dllNames;
    int constantCount = 0;
};

TEST(ModuleBuild, FromCompilerRecordsToStreamAndBack) {
    Func mainF, f, ext, dll;
    mainF.variables.add("x");
    mainF.variables.add("s", VT_STRING);
    mainF.variableCount = 2;
    mainF.functionCount = 4;
    mainF.commonNames.add("s");
    // Opcode 4 marks a line. Two markers in a row, with operands 0 and 1, give the builder a run
    // to shrink to one.
    for (auto [op, arg] : std::vector<std::pair<int, int>>{{4, 0}, {4, 1}, {12, 0}, {17, 0}, {60, 1}, {0, 0}})
        mainF.code.emit(op, arg);

    SymList fnames;
    f.symbol = fnames.add("f");
    f.symbol->state = 4;
    f.symbol->owner = 1;
    // Slot 0 carries the function's own name, the formal comes next and the local last. With
    // formalCount 1, slot 1 is the parameter: the built function has its name in paramNames[1] but
    // no variable in vars[1].
    f.variables.add("f");
    f.variables.add("a");
    f.variables.add("t");
    f.variableCount = 3;
    f.labelCount = 1;
    f.formalCount = 1;
    for (auto [op, arg] : std::vector<std::pair<int, int>>{
             {4, 3}, {269, 0}, {13, 1}, {267, 0}, {141, 0}, {268, 0}, {223, 0}, {55, 0}, {61, 0}, {62, 0}})
        f.code.emit(op, arg);

    ext.symbol = fnames.add("lib.g");
    ext.symbol->state = 2;
    ext.symbol->owner = 2;
    // The stack is popped from the back, so 5 comes out first and lands in paramTypes[1], and 7
    // follows in paramTypes[2].
    ext.pendingArgTypes.values = {7, 5};

    dll.symbol = fnames.add("cb");
    dll.symbol->state = 3;
    dll.symbol->owner = 2;
    dll.symbol->typeKind = 8;
    dll.dllCallKind = 2;
    // The callback's list opens with its result, and the arguments follow. These two entries
    // therefore make a callback with an argCount of 1.
    SubParam result{8, 0, 1, 0, 0, 0, nullptr};
    SubParam arg{8, 0, 1, 0, 0, 0, nullptr};
    result.next = &arg;
    DParam p2{11, 0, 1, 0, 0, &result, &arg, nullptr};
    DParam p1{8, 0, 1, 0, 0, nullptr, nullptr, &p2};
    dll.paramHead = &p1;
    dll.dllAlias = qStrDup("_cb@12");

    // The order of this chain gives the module indexes: MAIN is 0, then f, lib.g and cb are 1, 2
    // and 3.
    mainF.children.head = &f;
    f.next = &ext;
    ext.next = &dll;

    Parser p;
    p.mainFunction = &mainF;
    // The literal is typed Integer but its text has a fraction; the built constant must hold 2.5,
    // not 2.
    p.literalPool.add("2.5", VT_INTEGER, VK_CONSTANT);
    p.literalPool.add("hi", VT_STRING, VK_CONSTANT);
    p.constantCount = 2;
    Route r{2, 1, 14, nullptr};
    p.routes.count = 1;
    p.routes.head = &r;
    p.dllNames.add("sensor.dll");

    qExModule m(nullptr);
    qBuildExModule(m, &p);
    ASSERT_EQ(m.status, 1);
    EXPECT_EQ(m.functions[0]->useMark, 1);
    EXPECT_EQ(m.functions[1]->useMark, 0);
    EXPECT_STREQ(m.functions[1]->paramNames[1], "a");
    EXPECT_EQ(m.functions[1]->vars[1], nullptr);
    EXPECT_NE(m.functions[1]->formalArgument, nullptr);
    EXPECT_EQ(m.functions[1]->operandStack->lastIndex, 3);
    EXPECT_STREQ(m.functions[2]->moduleName, "lib");
    EXPECT_EQ(m.functions[2]->paramTypes[1], 5);
    EXPECT_EQ(m.functions[2]->paramTypes[2], 7);
    EXPECT_EQ(m.functions[3]->dllFunc.popBytes, 12);  // 8 for the double, 4 for the callback
    EXPECT_EQ(m.functions[3]->dllParams[2].callback->argCount, 1);
    EXPECT_EQ(m.constants[0]->data->realValue(), 2.5);
    EXPECT_EQ(m.constants[1]->data->stringValue(), "hi");
    EXPECT_TRUE(m.functions[0]->vars[1]->flags & VF_GLOBAL_LIST);
    EXPECT_TRUE(m.validate());
    // The line run collapsed to its last marker.
    EXPECT_EQ(m.functions[0]->code.first->opAt(0)->operand, 1);

    // Writing, reading back and writing again must give the same bytes, so a field that the reader
    // drops or changes shows up as soon as the writer stores it.
    Bytes b = bytesOf([&](qFileStream& s) { EXPECT_TRUE(m.writeModule(s, false)); });
    qExModule back(nullptr);
    qFileStream in;
    openReader(in, b);
    ASSERT_TRUE(back.readModule(in));
    EXPECT_EQ(back.status, 1);
    Bytes again = bytesOf([&](qFileStream& s) { EXPECT_TRUE(back.writeModule(s, false)); });
    EXPECT_EQ(again, b);
}

// The same three parameters go through each call kind. Only kind 2 gives their size: 8 bytes for
// the type 8 value, as in the test above, and 20 for the other two, 28 in all. The other kinds
// give 0, -1 and -2, which are not sums of sizes.
TEST(ModuleBuild, CallKindsGivePopBytes) {
    for (auto [kind, expect] : std::vector<std::pair<int, int>>{{1, 0}, {2, 28}, {3, -1}, {4, -2}}) {
        Func mainF, d;
        SymList names;
        d.symbol = names.add("f");
        d.symbol->owner = 3;
        d.symbol->typeKind = 0;
        d.dllCallKind = static_cast<uint8_t>(kind);
        // The records are declared last to first so that each can point to one that already
        // exists; the list itself runs a, b, c.
        DParam c{5, 0, 1, 0, 0, nullptr, nullptr, nullptr};
        DParam b{9, 0, 1, 0, 0, nullptr, nullptr, &c};
        DParam a{8, 0, 1, 0, 0, nullptr, nullptr, &b};
        d.paramHead = &a;
        qExFunction x;
        qBuildExFunction(x, &d, nullptr);
        EXPECT_EQ(x.hasCode, 1);
        EXPECT_EQ(x.dllFunc.popBytes, expect) << kind;
    }
}

}  // namespace
