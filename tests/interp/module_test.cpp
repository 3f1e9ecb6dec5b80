/*
 * Exercises compiled modules and the functions in them: writing, reading, validation, variable
 * lookup, recursion copies and resets. Module tests build a module in memory, often with
 * sampleModule and then one deliberate change, turn it into bytes with moduleBytes and feed those
 * to readBack. The bytes stand alone, so the source module may be deleted before they are read. A
 * module and the one read back from it are separate objects, and each must be released with
 * qDelete. Functions and constants placed in a module go with it.
 */
#include "interp/qexecutor.h"
#include "interp/qexmodule.h"

#include "interp/qexstack.h"
#include "stream_helpers.h"
#include "test_helpers.h"
#include "tests/common/tavtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

qVar* constantReal(const char* text) {
    qVar* v = qVar::allocate();
    int err = 0;
    v->initFromSymbol(qStrDup(text), VK_CONSTANT, VT_INTEGER, 0, 0, 0, 0, &err);
    v->flags |= VF_PROGRAM;
    return v;
}

// Builds the declaration as it is before any linking. routeName points into name's own buffer,
// just past the first dot, so "lib.g" gives "g" and a name without a dot gives the whole name. It
// must not be released separately or outlive name. moduleName is not set here; the tests expect to
// find it after a read.
qExFunction* externalDecl(const char* text, int params) {
    auto* f = qNew<qExFunction>();
    f->tag = qExFunction::TAG_EXTERNAL;
    f->name = qStrDup(text);
    f->paramCount = static_cast<int16_t>(params);
    f->paramTypes = qNewArray<uint8_t>(params + 1);
    f->hasCode = 1;
    const char* dot = std::strchr(f->name, '.');
    f->routeName = dot ? dot + 1 : f->name;
    return f;
}

// Two parameters need three dllParams entries, because slot 0 describes the result and parameters
// count from 1. The callback in slot 2 follows the same numbering: allocate(2) covers its result
// and one argument, which is why argCount is expected to be 1. dllIndex 0 refers to the first
// entry of the module's dllNames, so the module holding this function must have one.
qExFunction* dllDecl(const char* name) {
    auto* f = qNew<qExFunction>();
    f->tag = qExFunction::TAG_DLL;
    f->name = qStrDup(name);
    f->paramCount = 2;
    f->varCount = 1;
    f->vars = qNewArray<qVar*>(1);
    int err = 0;
    f->vars[0] = qVar::allocate();
    f->vars[0]->initShaped(VK_VARIABLE, VT_REAL, 0, nullptr, &err);
    f->vars[0]->flags |= VF_PROGRAM;
    f->dllParams = qNewArray<qDllParam>(3);
    f->dllParams[0].nativeType = 8;
    f->dllParams[1] = {5, 0, 1, nullptr, 0, 0};
    f->dllParams[2] = {11, 0, 1, nullptr, 0, 0};
    f->dllParams[2].callback = qNew<qBackFunc>();
    f->dllParams[2].callback->allocate(2);
    f->dllParams[2].callback->kinds[1] = 8;
    f->dllFunc.allocate(3, qStrDup("_cb@8"));
    f->dllFunc.popBytes = 12;
    f->dllIndex = 0;
    f->hasCode = 1;
    f->useMark = 0;
    return f;
}

// MAIN (x, y), f(a) with a local, an external declaration and a DLL one.
qExModule* sampleModule() {
    // The operands are indexes into the tables filled in below: {12, 1} takes constant 1, {17, 0}
    // variable 0 (x), {60, 1} function 1 (f) and {54, 0} label 0. Shrinking or reordering a table
    // means changing these pairs too, or validate refuses the module.
    qExFunction* mainF = programFunction(nullptr, -1, {namedVar("x", VT_REAL), namedVar("y", VT_STRING)},
                                         {{4, 0}, {12, 1}, {17, 0}, {269, 0}, {60, 1}, {54, 0}, {0, 0}}, 1);
    // Slot 0 holds the result under the function's own name, slot 1 is the parameter, and t is the
    // only local. The parameter slot stays null until a call binds an argument, so its name is
    // kept in paramNames.
    qExFunction* f = programFunction("f", 1, {namedVar("f", VT_REAL), nullptr, namedVar("t", VT_REAL)},
                                     {{4, 3}, {13, 1}, {47, 0}, {13, 1}, {48, 0}, {267, 0}, {141, 0}, {268, 0},
                                      {223, 0}, {61, 0}, {62, 0}},
                                     0, 1);
    f->paramNames[1] = qStrDup("a");
    f->paramTypes[0] = 5;
    f->paramTypes[1] = 5;
    qExModule* m = moduleOf({mainF, f, externalDecl("lib.g", 2), dllDecl("cb")});
    m->constantCount = 2;
    m->constants = qNewArray<qVar*>(2);
    m->constants[0] = constantReal("2.5");
    m->constants[1] = constantReal("1e3");
    qDelete(m->commonList);
    m->commonList = qNew<qGlobalVarList>();
    const char* names[] = {"y"};
    // The entry for y gets index 1, its position among MAIN's variables.
    m->commonList->build(names, 1, *mainF);
    m->routes = qNew<qExFuncRoute>();
    m->routes->init(1);
    // Routes calls of function 2, the external lib.g, to function 1, f.
    m->routes->fromFunction[0] = 2;
    m->routes->toFunction[0] = 1;
    m->routes->line[0] = 12;
    m->dllCount = 1;
    m->dllNames = qNewArray<char*>(1);
    m->dllHandles = qNewArray<void*>(1);
    m->dllNames[0] = qStrDup("sensor.dll");
    return m;
}

Bytes moduleBytes(const qExModule& m, bool forExecutable = false) {
    return bytesOf([&](qFileStream& s) { EXPECT_TRUE(m.writeModule(s, forExecutable)); });
}

// Hands back the module even when the read was refused, so the caller must delete it in both
// cases. A wrong outcome is recorded with EXPECT and does not stop the test.
qExModule* readBack(const Bytes& b, bool expectOk = true) {
    auto* m = qNew<qExModule>(nullptr);
    qFileStream s;
    openReader(s, b);
    bool ok = m->readModule(s);
    EXPECT_EQ(ok, expectOk);
    return m;
}

TEST(CompiledModule, RoundTripsByteForByte) {
    qExModule* m = sampleModule();
    ASSERT_TRUE(m->validate());
    Bytes b = moduleBytes(*m);
    ASSERT_GT(b.size(), 20u);
    EXPECT_EQ(b[0], 11);
    EXPECT_EQ(b[3], 0x8D);  // MAIN: program function, not called in its module
    qExModule* back = readBack(b);
    ASSERT_EQ(back->status, 1);
    // Comparing bytes covers the fields that are written; the checks below look at what a read has
    // to derive or relink, such as the split external name and the type codes, which dllDecl never
    // fills in.
    EXPECT_EQ(moduleBytes(*back), b);

    qExFunction* ext = back->functions[2];
    EXPECT_STREQ(ext->moduleName, "lib");
    EXPECT_STREQ(ext->routeName, "g");
    qExFunction* dll = back->functions[3];
    EXPECT_STREQ(dll->dllFunc.exportName, "_cb@8");
    ASSERT_NE(dll->dllParams[2].callback, nullptr);
    EXPECT_EQ(dll->dllParams[2].callback->argCount, 1);
    EXPECT_EQ(dll->dllFunc.typeCodes[1], 5);
    EXPECT_EQ(dll->dllFunc.typeCodes[2], 11);
    EXPECT_EQ(back->constants[1]->data->realValue(), 1000.0);
    EXPECT_TRUE(back->functions[0]->vars[1]->flags & VF_GLOBAL_LIST);
    EXPECT_NE(back->functions[1]->formalArgument, nullptr);
    qDelete(back);
    qDelete(m);
}

TEST(CompiledModule, TablesWithoutEntriesAndTags) {
    qExModule* m = moduleOf({programFunction(nullptr, -1, {}, {{0, 0}})});
    Bytes b = moduleBytes(*m);
    // ... tag 12, 0 constants, tag 13, int32 0, tag 14, int32 0, int16 0 DLLs
    Bytes tail = {12, 0, 0, 13, 0, 0, 0, 0, 14, 0, 0, 0, 0, 0, 0};
    ASSERT_GE(b.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), b.end() - tail.size()));
    qDelete(m);
}

TEST(CompiledModule, DamagedStreamsAreRefused) {
    qExModule* m = sampleModule();
    Bytes good = moduleBytes(*m);
    qDelete(m);
    Bytes noFunctions = {11, 0, 0};
    Bytes wrongTag = good;
    // Byte 0 is the function table's tag and bytes 1 and 2 its count, as noFunctions shows with a
    // count of zero, so byte 3 is the first function's tag.
    wrongTag[3] = 12;  // the main function's tag
    Bytes highTag = good;
    highTag[3] = 16;
    for (const Bytes& b : {noFunctions, wrongTag, highTag}) qDelete(readBack(b, false));
    // Truncation anywhere fails the read.
    for (std::size_t n = 0; n < good.size(); n += 7) {
        Bytes cut(good.begin(), good.begin() + n);
        qDelete(readBack(cut, false));
    }
}

TEST(CompiledModule, CommonIndexMustNameAVariable) {
    qExModule* m = sampleModule();
    // writeModule does not check the index, so the bad value reaches the stream and it is the
    // reader that has to refuse it.
    m->commonList->entries[0].index = 5;  // past MAIN's two variables
    Bytes b = moduleBytes(*m);
    m->commonList->entries[0].index = 1;
    qDelete(readBack(b, false));
    qDelete(m);
}

TEST(CompiledModule, MainWithoutCodeReadsAsIncomplete) {
    qExModule* m = moduleOf({programFunction(nullptr, -1, {namedVar("x", VT_REAL)}, {})});
    qExModule* back = readBack(moduleBytes(*m));
    // The read itself succeeds here, so its return value alone does not show that a module is
    // complete; status has to be 1 as well.
    EXPECT_EQ(back->status, 0);
    qDelete(back);
    qDelete(m);
}

// Code that would make the interpreter index outside a table is refused.
TEST(CompiledModule, CodeIndexesAreValidated) {
    // Each case replaces MAIN's code and breaks one limit of sampleModule: two variables (0 and
    // 1), two constants, four functions (0 to 3) and the stated number of labels. {60, 4} is
    // therefore the first function index that fails. In the last case the label, 269, lies between
    // 47 and 48, and the jump, 54, comes from after the bracket.
    struct Case {
        const char* what;
        std::vector<qExOp> code;
        int labels;
    } cases[] = {
        {"variable past the frame", {{13, 2}, {0, 0}}, 0},
        {"negative variable", {{17, -1}, {0, 0}}, 0},
        {"constant past the pool", {{12, 2}, {0, 0}}, 0},
        {"function past the table", {{60, 4}, {0, 0}}, 0},
        {"label past the table", {{54, 1}, {269, 0}}, 1},
        {"formal expression missing", {{223, 0}, {0, 0}}, 0},
        {"binding more arguments than parameters", {{31, 1}, {0, 0}}, 0},
        {"jump into a main-frame bracket", {{47, 0}, {269, 0}, {13, 0}, {48, 0}, {54, 0}}, 1},
    };
    for (const Case& c : cases) {
        qExModule* m = sampleModule();
        qExFunction* mainF = m->functions[0];
        mainF->code.clear();
        ASSERT_EQ(mainF->code.build(c.code.data(), int(c.code.size()), c.labels, 0), 0) << c.what;
        // Writing accepts the bad code; readModule and validate must each refuse it.
        Bytes b = moduleBytes(*m);
        SCOPED_TRACE(c.what);
        qDelete(readBack(b, false));
        EXPECT_FALSE(m->validate());
        qDelete(m);
    }
}

TEST(CompiledModule, FindVariable) {
    qExModule* m = sampleModule();
    qExFunction* f = m->functions[1];
    // A plain name is looked up in MAIN. A prefix before the colon must be the name of a function,
    // so "Main:x" finds nothing, and neither side of the colon may be empty.
    EXPECT_EQ(m->findVariable("x", false), m->functions[0]->vars[0]);
    EXPECT_EQ(m->findVariable("Main:x", false), nullptr);
    EXPECT_EQ(m->findVariable("f:", false), nullptr);
    EXPECT_EQ(m->findVariable(":x", false), nullptr);
    EXPECT_EQ(m->findVariable("f:t", false), f->vars[2]);
    EXPECT_EQ(m->findVariable("f:f", true), f->vars[0]);
    EXPECT_EQ(m->findVariable("f:a", true), nullptr);  // no call has bound it
    // An external declaration routed to f sees f's variables.
    qExFunction* ext = m->functions[2];
    ext->boundModule = m;
    ext->routeModule = m;
    ext->routeIndex = 1;
    // The buffer was duplicated from this same text, so the copy fits exactly.
    std::strcpy(ext->name, "lib.g");
    EXPECT_EQ(m->findVariable("lib.g:t", false), f->vars[2]);
    qDelete(m);
}

TEST(CompiledModule, ExecutableSaveWritesOnlyWhatRuns) {
    qExModule* m = sampleModule();
    // A mark of 1 leaves content of f out of the executable save, while -1 keeps it in. The normal
    // save is the larger reference.
    m->functions[1]->useMark = 1;  // f is never called
    Bytes exe = moduleBytes(*m, true);
    Bytes normal = moduleBytes(*m, false);
    EXPECT_LT(exe.size(), normal.size());
    m->functions[1]->useMark = -1;  // reached by linking
    Bytes linked = moduleBytes(*m, true);
    EXPECT_GT(linked.size(), exe.size());
    qDelete(m);
}

TEST(FunctionInstance, RecursionCopyAndLeave) {
    qExModule* m = sampleModule();
    qExFunction* f = m->functions[1];
    auto* copy = qNew<qExFunction>();
    // Nothing is returned to show failure: hasCode is 1 after a successful copy and stays 0 when
    // memory runs out, as the end of this test checks.
    copy->copyForRecursion(*f);
    ASSERT_EQ(copy->hasCode, 1);
    EXPECT_TRUE(copy->isRecursionCopy());
    EXPECT_EQ(copy->code.first, f->code.first);  // shared code
    EXPECT_NE(copy->vars[2], f->vars[2]);        // own locals
    EXPECT_EQ(copy->vars[2]->flags & VF_PROGRAM, VF_PROGRAM);
    EXPECT_EQ(copy->vars[1], nullptr);

    // Bind a program variable and a temporary to the parameter in turn.
    qVar* arg = namedVar("x", VT_REAL);
    arg->displayName = "shown";
    copy->vars[1] = arg;
    copy->savedDisplayNames[1] = arg->displayName;
    arg->displayName = copy->paramNames[1];
    copy->paramOwned[1] = 0;
    EXPECT_EQ(copy->findVariable("a", true), arg);
    copy->leave();
    EXPECT_STREQ(arg->displayName, "shown");
    EXPECT_EQ(copy->findVariable("a", true), nullptr);

    copy->vars[1] = realTemp(3);
    copy->vars[1]->flags |= VF_PROGRAM;
    // With paramOwned 1 the instance owns the argument, so leave has to release it, and the test
    // does not.
    copy->paramOwned[1] = 1;
    copy->leave();
    EXPECT_EQ(copy->vars[1], nullptr);  // the temporary argument is gone

    qDelete(copy);  // must not free the shared code
    EXPECT_NE(f->code.first, nullptr);
    qVar::destroy(arg);

    // One allocation is let through, and qNew uses it for the object, so the next one fails.
    qMemFailureScope fail(1);
    auto* broken = qNew<qExFunction>();
    broken->copyForRecursion(*f);
    EXPECT_EQ(broken->hasCode, 0);
    qDelete(broken);
    qDelete(m);
}

TEST(FunctionInstance, ResetReleasesLocalsAndLeavesThePoolsToTheFirstEntry) {
    qExModule* m = sampleModule();
    qExFunction* f = m->functions[1];
    int err = 0;
    f->vars[2]->createData(&err);
    const int realsBefore = f->operandStack->realTop;
    // The reset must free the local's data without touching the operand stack; loadRegisters, run
    // below with f as the current instance, fills each pool to 9.
    f->resetRunState(true);
    EXPECT_EQ(f->vars[2]->data, nullptr);
    // A module of many functions makes no temporaries when it is loaded:
    // the pools fill when the function is entered.
    EXPECT_EQ(f->operandStack->realTop, realsBefore);
    EXPECT_LT(realsBefore, 9);
    qExecutor ex(nullptr, nullptr, nullptr);
    ex.currentInstance = f;
    ex.loadRegisters();
    EXPECT_EQ(f->operandStack->realTop, 9);
    EXPECT_EQ(f->operandStack->boolTop, 9);
    EXPECT_EQ(f->operandStack->complexTop, 9);
    // Detaches the executor from f before the module that owns f is deleted.
    ex.currentInstance = nullptr;
    ex.loadRegisters();
    EXPECT_EQ(f->useMark, 0);
    m->functions[0]->useMark = -1;
    m->functions[0]->resetRunState(true);
    // A reset takes MAIN's mark from -1 back to 1, whereas f's ends at 0.
    EXPECT_EQ(m->functions[0]->useMark, 1);
    qDelete(m);
}

TEST(FunctionInstance, TypeCodesOfAStructure) {
    qExFunction f;
    f.paramCount = 4;
    f.dllParams = qNewArray<qDllParam>(5);
    f.dllFunc.allocate(5, nullptr);
    // Entries 1 and 4, both of type 12, bracket a structure with two members of type 5. Only the
    // closing entry gets a type code, 10; the opening one and the members get 0. The closing
    // entry's extent1 becomes 8, which is 4 for each member.
    f.dllParams[1] = {12, 0, 1, nullptr, 0, 0};
    f.dllParams[2] = {5, 0, 1, nullptr, 0, 0};
    f.dllParams[3] = {5, 0, 1, nullptr, 0, 0};
    f.dllParams[4] = {12, 0, 0, nullptr, 0, 0};
    f.buildTypeCodes(5);
    EXPECT_EQ(f.dllFunc.typeCodes[1], 0);
    EXPECT_EQ(f.dllFunc.typeCodes[2], 0);
    EXPECT_EQ(f.dllFunc.typeCodes[3], 0);
    EXPECT_EQ(f.dllFunc.typeCodes[4], 10);
    EXPECT_EQ(f.dllParams[4].extent1, 8);
}

}  // namespace

namespace {

// The streams the fuzz target starts from are valid modules: they read
// completely and write back to the same bytes.
TEST(CompiledModule, FuzzSeedsAreValidStreams) {
    for (const char* name : {"sample_module", "small_module"}) {
        // TAV_TEST_DATA is tests/interp/data, which need not exist: go up by name.
        const std::filesystem::path tests = std::filesystem::path(TAV_TEST_DATA).parent_path().parent_path();
        Bytes b = tavFileBytes<Bytes>(tests / "fuzz/seeds/compiled_module" / name);
        ASSERT_FALSE(b.empty()) << name;
        qExModule* m = readBack(b);
        EXPECT_EQ(m->status, 1) << name;
        // The seeds must match the writer byte for byte, so a change to the stream format means
        // regenerating them.
        EXPECT_EQ(moduleBytes(*m), b) << name;
        qDelete(m);
    }
}

}  // namespace

namespace {

TEST(FunctionInstance, ExternalNamesSplitAtTheFirstPoint) {
    const struct {
        const char* declared;
        // Only the first dot separates, so "a.b.c" is route "b.c" in module "a". Without a dot
        // there is no module name and the whole text is the route.
        const char* module;
        const char* route;
    } cases[] = {{"lib.f", "lib", "f"}, {"f", nullptr, "f"}, {"a.b.c", "a", "b.c"}};
    for (const auto& c : cases) {
        qExModule* m = moduleOf({programFunction(nullptr, -1, {}, {{0, 0}}), externalDecl(c.declared, 1)});
        qExModule* back = readBack(moduleBytes(*m));
        qExFunction* ext = back->functions[1];
        ASSERT_NE(ext, nullptr);
        EXPECT_TRUE(ext->isExternal());
        if (c.module) EXPECT_STREQ(ext->moduleName, c.module);
        else EXPECT_EQ(ext->moduleName, nullptr);
        EXPECT_STREQ(ext->routeName, c.route);
        EXPECT_EQ(ext->hasCode, 1);
        qDelete(back);
        qDelete(m);
    }
}

TEST(FunctionInstance, FullResetUnbindsALinkedExternalDeclaration) {
    qExFunction* ext = externalDecl("lib.g", 2);
    qExModule* m = moduleOf({programFunction(nullptr, -1, {}, {{0, 0}}), ext});
    // The bound pair is the static link and the route pair the current target. A partial reset
    // copies the first over the second, so index 5 returns to 0; a full reset drops the link and
    // forgets the parameter count.
    ext->boundModule = ext->routeModule = m;
    ext->boundIndex = ext->routeIndex = 0;
    ext->varCount = 1;  // linking copied a parameter count
    ext->resetRunState(false);
    EXPECT_EQ(ext->boundModule, m);
    ext->routeIndex = 5;
    ext->resetRunState(false);
    EXPECT_EQ(ext->routeIndex, 0);  // the current route goes back to the static one
    ext->resetRunState(true);
    EXPECT_EQ(ext->boundModule, nullptr);
    EXPECT_EQ(ext->boundIndex, -1);
    EXPECT_EQ(ext->paramCount, -1);
    EXPECT_EQ(ext->varCount, 0);
    qDelete(m);
}

}  // namespace

namespace {

// Native types run to PTR (13): a declaration or a callback entry of
// another type is refused.
TEST(CompiledModule, NativeTypesUpToPtrAreAccepted) {
    for (int type : {13, 14}) {
        qExModule* m = sampleModule();
        m->functions[3]->dllParams[1].nativeType = static_cast<uint8_t>(type);
        EXPECT_EQ(m->validate(), type == 13) << type;
        // Puts the parameter back to an accepted type, so that the second check depends on the
        // callback entry alone.
        m->functions[3]->dllParams[1].nativeType = 5;
        m->functions[3]->dllParams[2].callback->kinds[1] = static_cast<uint8_t>(type);
        EXPECT_EQ(m->validate(), type == 13) << type;
        qDelete(m);
    }
}

// A callback array whose length comes from a parameter or a main-level
// variable must name one that exists.
TEST(CompiledModule, CallbackSizeReferencesAreChecked) {
    // The sign of sizeKind picks the source: positive means a callback parameter, counted from 1,
    // and negative a variable of MAIN, counted from 0. So 2 fails both ways, since the callback
    // has one argument and MAIN's last variable is 1. Kinds 1 and -1 take the reference from
    // size1, while 3 and -4 take the one tested here from size2.
    const struct {
        int sizeKind, dims, size1, size2;
        bool ok;
    } cases[] = {
        {1, 1, 1, 0, true},    // length from parameter 1
        {1, 1, 2, 0, false},   // no parameter 2
        {-1, 1, 1, 0, true},   // MAIN's variable 1
        {-1, 1, 2, 0, false},  // MAIN has two variables
        {3, 2, 0, 1, true},
        {3, 2, 0, 7, false},
        {-4, 2, 99, 1, true},  // rows fixed, columns from MAIN's variable 1
        {5, 1, 0, 0, false},   // no such size kind
    };
    for (const auto& c : cases) {
        qExModule* m = sampleModule();
        qBackFunc* cb = m->functions[3]->dllParams[2].callback;
        cb->dimCounts[1] = static_cast<uint8_t>(c.dims);
        cb->sizeKinds[1] = static_cast<int8_t>(c.sizeKind);
        cb->size1[1] = c.size1;
        cb->size2[1] = c.size2;
        EXPECT_EQ(m->validate(), c.ok) << c.sizeKind << " " << c.size1 << " " << c.size2;
        qExModule* back = readBack(moduleBytes(*m), c.ok);
        qDelete(back);
        qDelete(m);
    }
}

}  // namespace

namespace {

// Running out of memory at any allocation of a read fails the read cleanly
// (no crash, no leak), and the module is refused, never half-accepted.
TEST(CompiledModule, OutOfMemoryAtEveryStepOfARead) {
    qExModule* m = sampleModule();
    Bytes b = moduleBytes(*m);
    qDelete(m);
    // A complete read is measured first to learn how many failure points there are. The count also
    // includes the module object made in readBack, so the highest skips may let the whole read
    // through, which the ok branch allows for.
    unsigned long long before = qMemAllocationCount();
    qExModule* whole = readBack(b);
    const long allocations = static_cast<long>(qMemAllocationCount() - before);
    qDelete(whole);
    // Guards against a counter that does not move, which would leave the loop below with nothing
    // to test.
    ASSERT_GT(allocations, 10);
    for (long skip = 0; skip < allocations; ++skip) {
        auto* into = qNew<qExModule>(nullptr);
        ASSERT_NE(into, nullptr);
        qFileStream s;
        openReader(s, b);
        bool ok;
        {
            // The scope covers the read alone: the module object is allocated before it, and the
            // comparison below needs memory again.
            qMemFailureScope fail(skip);
            ok = into->readModule(s);
        }
        if (ok) {
            // A failure the reader could absorb must still give the same module.
            EXPECT_EQ(moduleBytes(*into), b) << skip;
        }
        // Runs after failed reads too, so the destructor has to cope with a module filled only up
        // to the failing allocation.
        qDelete(into);
    }
}

}  // namespace
