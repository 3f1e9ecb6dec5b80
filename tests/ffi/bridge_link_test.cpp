// The bridge at link time, in process: the callback maker's messages (a
// parameter count that differs from the declaration's, a closure that
// cannot be had), the prepared call of every declaration, and a call that
// allocates nothing once linked.
#include <gtest/gtest.h>

#include "output/qplaindraft.h"
#include "ffi/qcallbackthunk.h"
#include "ffi/qdllbridge.h"
#include "ffi/qnativecall.h"
#include "foundation/qmemory.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qexstack.h"
#include "interp/qlinker.h"
#include "interp/qvar.h"
#include "tests/common/tavtest.h"
#include "tests/compiler/compile_test_util.h"

#include <dlfcn.h>

#include <memory>
#include <string>

namespace {

// The path serves twice: compile() writes it into each program's dll line, and the last test opens
// the same library with dlopen.
const std::string kLib = std::string(TAV_FFI_LIBS) + "/libtavffi.so";

// Holds the compiler's objects and its log together. module() hands out proc's own pointer, so a
// test keeps this object alive while it uses the module.
struct Compiled {
    std::unique_ptr<qProc> proc = std::make_unique<qProc>(nullptr);
    qMessageLog log;
    qExModule* module() const { return proc->exModule; }
};

std::unique_ptr<Compiled> compile(const std::string& text) {
    auto c = std::make_unique<Compiled>();
    qStringCharSource source(blockText("dll \"" + kLib + "\"\n" + text));
    c->proc->compile(&source, &c->log, nullptr, nullptr);
    return c;
}

// Skips empty slots and functions without a name; null when nothing matches.
qExFunction* functionNamed(qExModule& m, const char* name) {
    for (int i = 0; i < m.functionCount; ++i)
        if (m.functions[i] && m.functions[i]->name && std::string(m.functions[i]->name) == name) return m.functions[i];
    return nullptr;
}

// The same search, but giving the position, because a callback's targetFunction is an index into
// the module's functions. -1 when nothing matches.
int indexOf(qExModule& m, const char* name) {
    for (int i = 0; i < m.functionCount; ++i)
        if (m.functions[i] && m.functions[i]->name && std::string(m.functions[i]->name) == name) return i;
    return -1;
}

// The destructor puts the default closure allocator back even when an ASSERT leaves the test
// early, so a failing allocator cannot leak into the next test.
struct Bridge {
    Bridge() { qNativeBridge::install(); }
    ~Bridge() { qNativeBridge::setClosureAllocator(nullptr); }
};

// Has the allocator's signature and reports failure by returning null; the code pointer behind the
// second parameter stays unwritten.
void* noClosure(std::size_t, void**) { return nullptr; }

TEST(BridgeLink, AClosureThatCannotBeHadFailsTheLinkAsOutOfMemory) {
    Bridge bridge;
    auto c = compile("dfunc double apply(double function(double x), double x)\n"
                     "function sq(x) = x * x\nprint apply(@sq, 3)\n");
    ASSERT_TRUE(c->module()) << (c->log.entries().empty() ? "" : c->log.entries()[0].text);
    // Set only after compiling, so that linking is the step that meets the failure.
    qNativeBridge::setClosureAllocator(&noClosure);
    qLinkMessageLog messages;
    EXPECT_FALSE(qLinker::linkModule(*c->module(), &messages, false));
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].code, LM_OUT_OF_MEMORY);
    EXPECT_EQ(messages.entries()[0].shownLine, "Main - Link Error: Insufficient memory to complete link");

    // With closures to be had the same module links, and the callback's
    // entry is the closure's code.
    qNativeBridge::setClosureAllocator(nullptr);
    messages.clear();
    EXPECT_TRUE(qLinker::linkModule(*c->module(), &messages, false));
    qExFunction* main = c->module()->main();
    bool found = false;
    // The program takes one function reference, @sq, so one variable of main is expected to match;
    // with several, the last would decide.
    for (int i = 0; i < main->varCount; ++i)
        if (main->vars[i] && main->vars[i]->type == VT_FUNCTION) found = main->vars[i]->callback->entry != nullptr;
    EXPECT_TRUE(found);
}

TEST(BridgeLink, ACallbackWhoseParameterCountDiffersIsRefused) {
    // What the compiler checks can still differ in a module read from a
    // file: the Function variable is pointed at a two-parameter function.
    Bridge bridge;
    auto c = compile("dfunc double apply(double function(double x), double x)\n"
                     "function sq(x) = x * x\nfunction two(a, b) = a + b\nprint apply(@sq, 3) + two(1, 2)\n");
    ASSERT_TRUE(c->module());
    qExModule& m = *c->module();
    qExFunction* main = m.main();
    qVar* ref = nullptr;
    for (int i = 0; i < main->varCount; ++i)
        if (main->vars[i] && main->vars[i]->type == VT_FUNCTION) ref = main->vars[i];
    ASSERT_TRUE(ref);
    // The compiler accepted sq, which has one parameter like the declaration. Changing the index
    // afterwards gets a mismatch past it, 2 against 1, which leaves the linker to notice.
    ref->callback->targetFunction = indexOf(m, "two");
    qLinkMessageLog messages;
    EXPECT_FALSE(qLinker::linkModule(m, &messages, false));
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].code, LM_CALLBACK_PARAMETER_COUNT);
    // The first name is that of the referring variable, not of "two"; the counts are those of
    // "two" and of the function parameter in apply's declaration.
    EXPECT_EQ(messages.entries()[0].text, "Callback function \"" + std::string(ref->reportName()) +
                                              "\" has 2 parameters but its declaration in \"apply\" has 1 "
                                              "parameters");
}

TEST(BridgeLink, DeclarationsArePreparedWhenBoundAndCallsAllocateNothing) {
    Bridge bridge;
    auto c = compile("dfunc double add2(double a, double b)\nx = 0\nx = add2(1, 2)\n");
    ASSERT_TRUE(c->module());
    qExModule& m = *c->module();
    ASSERT_TRUE(qLinker::linkModule(m, nullptr, false));
    qExFunction* add2 = functionNamed(m, "add2");
    ASSERT_TRUE(add2);
    // Linking leaves the prepared call in the declaration's native field, so it can be inspected
    // before any call is made.
    auto* prepared = static_cast<qNativeCall*>(add2->dllFunc.native);
    ASSERT_TRUE(prepared && prepared->ready);
    EXPECT_TRUE(prepared->unwinds);
    EXPECT_EQ(prepared->argCount, 2);

    qPlainDraft draft;
    qExecutor ex(&draft, nullptr, nullptr);
    qLinker::resetRunState(m, true);
    ex.startRun(&m, tavTestTmp());
    qVar* a = qVar::allocate();
    int err = 0;
    a->initShaped(VK_VARIABLE, VT_REAL, 0, nullptr, &err);
    a->flags |= VF_PROGRAM;
    // 1.25 and its double 2.5 are exact in binary, so the result can be compared for equality.
    a->data->setReal(1.25);
    qExStack& stack = *ex.currentInstance->operandStack;
    // Read after the run and the operand are set up, so their allocations do not count. The first
    // call does count: anything it prepared late would show.
    const unsigned long long before = qMemAllocationCount();
    for (int i = 0; i < 100; ++i) {
        // The same variable is both operands in all 100 rounds and is destroyed once at the end,
        // so the call must not free what it takes off the stack.
        ASSERT_TRUE(stack.push(a));
        ASSERT_TRUE(stack.push(a));
        ex.dllCaller()(ex, *add2);
        ASSERT_EQ(ex.errorCode, 0);
        // Two operands went in and one result came out; popping it below empties the stack for the
        // next round.
        ASSERT_EQ(stack.depth(), 1);
        EXPECT_EQ(stack.peek()->data->realValue(), 2 * a->data->realValue());
        stack.pop();
    }
    EXPECT_EQ(qMemAllocationCount(), before);
    qVar::destroy(a);
}

TEST(BridgeLink, AnExportWithoutUnwindTablesIsFoundOnce) {
    EXPECT_TRUE(qNativeBridge::hasUnwindInfo(reinterpret_cast<void*>(&qNativeBridge::install)));
    void* h = dlopen((std::string(TAV_FFI_LIBS) + "/libtavffi_nounwind.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(h);
    // Both builds export fail_with, so the lookup goes through the handle, and the question is
    // asked while the library is still loaded.
    EXPECT_FALSE(qNativeBridge::hasUnwindInfo(dlsym(h, "fail_with")));
    dlclose(h);
    void* u = dlopen(kLib.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(u);
    EXPECT_TRUE(qNativeBridge::hasUnwindInfo(dlsym(u, "fail_with")));
    dlclose(u);
}

}  // namespace
