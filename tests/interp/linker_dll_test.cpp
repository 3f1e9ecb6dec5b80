// The linker's loading of user libraries: names resolved against the
// declaring module's folder, exports with and without a leading underscore,
// the error cell, shared handles, messages 2503 and 2504, FREEDLL.
#include "interp/qdllerror.h"
#include "interp/qexecutor.h"
#include "interp/qexstack.h"
#include "interp/qlinker.h"
#include "interp/qmodule.h"

#include "test_helpers.h"

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#ifndef TAV_LINK_TEST_LIBS
#error "the test libraries' folder is handed over by tests/apps"
#endif

namespace {

const std::string libs = TAV_LINK_TEST_LIBS;
const std::string libA = libs + "/libtavlink_a.so";
const std::string libB = libs + "/libtavlink_b.so";

qExFunction* mainFunction() { return programFunction("", -1, {}, {}); }

// A declaration of a library function (popBytes 0) or variable (-1) of the
// library with the given index; alias: the export to bind.
qExFunction* declaration(const char* name, int dllIndex, const char* alias = nullptr, int popBytes = 0) {
    auto* f = qNew<qExFunction>();
    f->tag = qExFunction::TAG_DLL;
    f->name = qStrDup(name);
    f->routeName = f->name;
    f->paramCount = 1;
    f->dllParams = qNewArray<qDllParam>(2);
    f->dllParams[0].nativeType = 8;
    f->dllParams[1].nativeType = 8;
    f->dllParams[1].byValue = 1;
    f->dllFunc.allocate(2, qStrDup(alias));
    f->dllFunc.popBytes = static_cast<int16_t>(popBytes);
    f->dllIndex = static_cast<int16_t>(dllIndex);
    f->hasCode = 1;
    return f;
}

struct LibraryModule {
    qRunModule entry{"Main"};
    qExModule* m = nullptr;

    LibraryModule(std::vector<std::string> names, std::vector<qExFunction*> decls,
                  const std::string& folder = std::string()) {
        decls.insert(decls.begin(), mainFunction());
        m = moduleOf(decls);
        m->owner = &entry;
        entry.compiled = m;
        entry.folder = folder;
        m->dllCount = static_cast<int16_t>(names.size());
        m->dllNames = qNewArray<char*>(m->dllCount);
        m->dllHandles = qNewArray<void*>(m->dllCount);
        for (std::size_t i = 0; i < names.size(); ++i) m->dllNames[i] = qStrDup(names[i].c_str());
        qLinker::allocLinkedModules(*m, 0);
    }
    ~LibraryModule() { qDelete(m); }
    void* entryOf(int i) const { return m->functions[i]->dllFunc.entry; }
};

using DoubleFn = double (*)(double);

bool stillLoaded(const std::string& path) {
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

TEST(LinkerDll, LoadsBindsExportsAndFillsTheErrorCell) {
    LibraryModule lm({libA}, {declaration("twice", 0), declaration("tripled", 0), declaration("counter", 0, nullptr, -1),
                              declaration("doubled", 0, "twice")});
    qLinkMessageLog log;
    ASSERT_TRUE(qLinker::linkModule(*lm.m, &log, false));
    EXPECT_TRUE(log.entries().empty());
    ASSERT_NE(lm.m->dllHandles[0], nullptr);
    ASSERT_NE(lm.entryOf(1), nullptr);
    EXPECT_EQ(reinterpret_cast<DoubleFn>(lm.entryOf(1))(4), 8);
    // Found only as _tripled.
    ASSERT_NE(lm.entryOf(2), nullptr);
    EXPECT_EQ(reinterpret_cast<DoubleFn>(lm.entryOf(2))(4), 12);
    EXPECT_EQ(lm.entryOf(3), dlsym(lm.m->dllHandles[0], "counter"));
    // The alias is the export bound.
    EXPECT_EQ(lm.entryOf(4), lm.entryOf(1));

    auto cell = reinterpret_cast<void* (*)()>(dlsym(lm.m->dllHandles[0], "tav_error_cell"));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell(), qLinker::dllErrorCallback());

    // The library reports through the cell: the code and text become the
    // pending library error.
    qDllErrors() = {};
    auto failWith = reinterpret_cast<int (*)(int)>(dlsym(lm.m->dllHandles[0], "fail_with"));
    ASSERT_NE(failWith, nullptr);
    EXPECT_EQ(failWith(-7), 0);
    EXPECT_EQ(qDllErrors().pendingDllError, -7);
    EXPECT_EQ(qDllErrors().lastText, "tavlink_a refused");
    qDllErrors() = {};
}

TEST(LinkerDll, UnderscoreErrorCellAndLibraryWithoutOne) {
    LibraryModule lm({libB, "sub/libtavlink_c.so"}, {declaration("half", 0), declaration("negate", 1)}, libs);
    qLinkMessageLog log;
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    ASSERT_TRUE(qLinker::loadModuleDlls(*lm.m, &log, false));
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    // The name with a directory part was found through the module's folder,
    // without a change of the process's directory.
    EXPECT_STREQ(before, after);
    EXPECT_TRUE(log.entries().empty());
    auto cell = reinterpret_cast<void* (*)()>(dlsym(lm.m->dllHandles[0], "tav_error_cell"));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell(), qLinker::dllErrorCallback());
    ASSERT_NE(lm.entryOf(2), nullptr);
    EXPECT_EQ(reinterpret_cast<DoubleFn>(lm.entryOf(2))(3), -3);
    // Its TavoretError is a function: left as it is.
    auto notACell = reinterpret_cast<int (*)(int)>(dlsym(lm.m->dllHandles[1], "TavoretError"));
    ASSERT_NE(notACell, nullptr);
    EXPECT_EQ(notACell(1), 2);
}

TEST(LinkerDll, MissingLibrariesAndExportsAreReportedOnce) {
    LibraryModule lm({"libnosuch_tav.so", libA, "libnosuch_tav.so"},
                     {declaration("f", 0), declaration("nope", 1), declaration("gone", 1, nullptr, -1),
                      declaration("g", 2), declaration("h", 7)});
    qLinkMessageLog log;
    EXPECT_FALSE(qLinker::linkModule(*lm.m, &log, false));
    std::vector<std::string> texts;
    for (const auto& e : log.entries()) {
        texts.push_back(e.shownLine);
        EXPECT_EQ(e.line, -1);
    }
    const std::vector<std::string> want = {
        "Main - Link Error: Cannot open DLL: \"libnosuch_tav.so\"",
        "Main - Link Error: Unresolved DLL function \"nope\"",
        "Main - Link Error: Unresolved DLL variable \"gone\"",
        // The index lies outside the library table.
        "Main - Link Error: Unresolved DLL function \"h\"",
    };
    EXPECT_EQ(texts, want);
    EXPECT_EQ(log.entries()[0].code, 2503);
    EXPECT_EQ(log.entries()[1].code, 2504);
}

TEST(LinkerDll, TolerantLinkReportsAMissingLibraryAndSucceeds) {
    LibraryModule lm({"libnosuch_tav.so", libA}, {declaration("f", 0), declaration("twice", 1)});
    qLinkMessageLog log;
    EXPECT_TRUE(qLinker::linkModule(*lm.m, &log, true));
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].code, 2503);
    EXPECT_NE(lm.entryOf(2), nullptr);
    // Without the flag the same module does not link.
    log.clear();
    EXPECT_FALSE(qLinker::linkModule(*lm.m, &log, false));
}

TEST(LinkerDll, SameNameSharesOneHandleReleasedOnce) {
    // Our own reference keeps the library loaded unless the linker releases
    // its handle more than once.
    void* ours = dlopen(libA.c_str(), RTLD_NOW);
    ASSERT_NE(ours, nullptr);
    {
        LibraryModule lm({libA, libB, libA}, {declaration("twice", 0), declaration("half", 1), declaration("twice", 2)});
        ASSERT_TRUE(qLinker::loadModuleDlls(*lm.m, nullptr, false));
        EXPECT_EQ(lm.m->dllHandles[0], lm.m->dllHandles[2]);
        // Loading again releases the earlier handles first.
        ASSERT_TRUE(qLinker::loadModuleDlls(*lm.m, nullptr, false));
        ASSERT_NE(lm.entryOf(3), nullptr);
        qLinker::freeDlls(*lm.m, libA.c_str());
        EXPECT_EQ(lm.m->dllHandles[0], nullptr);
        EXPECT_EQ(lm.m->dllHandles[2], nullptr);
        EXPECT_NE(lm.m->dllHandles[1], nullptr);
        EXPECT_EQ(lm.entryOf(1), nullptr);
        EXPECT_EQ(lm.entryOf(3), nullptr);
        EXPECT_NE(lm.entryOf(2), nullptr);
        EXPECT_TRUE(stillLoaded(libA));
        // Without a name everything goes.
        qLinker::freeDlls(*lm.m, nullptr);
        EXPECT_EQ(lm.m->dllHandles[1], nullptr);
        EXPECT_EQ(lm.entryOf(2), nullptr);
        EXPECT_FALSE(stillLoaded(libB));
        // Released entries are looked up again at the next load.
        ASSERT_TRUE(qLinker::loadModuleDlls(*lm.m, nullptr, false));
        EXPECT_NE(lm.entryOf(1), nullptr);
    }
    // The module's destruction released its handles once each.
    EXPECT_TRUE(stillLoaded(libA));
    EXPECT_FALSE(stillLoaded(libB));
    dlclose(ours);
    EXPECT_FALSE(stillLoaded(libA));
}

TEST(LinkerDll, SubModulesLoadTheirOwnLibraries) {
    LibraryModule sub({"libnosuch_tav.so"}, {declaration("f", 0)});
    sub.entry.name = "Lib";
    qModule mainEntry("Main");
    sub.entry.parent = &mainEntry;
    qExModule* m = moduleOf({mainFunction()});
    m->owner = &mainEntry;
    qLinker::allocLinkedModules(*m, 1);
    m->linked[0] = &sub.entry;
    qLinkMessageLog log;
    EXPECT_FALSE(qLinker::linkModule(*m, &log, false));
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].shownLine, "Lib - Link Error: Cannot open DLL: \"libnosuch_tav.so\"");
    // A tolerant link reports it too, and goes on.
    log.clear();
    EXPECT_TRUE(qLinker::linkModule(*m, &log, true));
    EXPECT_EQ(log.entries().size(), 1u);
    qDelete(m);
}

TEST(LinkerDll, FreeDllStatementReleasesTheNamedLibraryOfTheRunningModule) {
    LibraryModule lm({libA, libB}, {declaration("twice", 0), declaration("half", 1)});
    ASSERT_TRUE(qLinker::loadModuleDlls(*lm.m, nullptr, false));
    qLinker::installFreeDllHandler();
    qBuiltinHandler handler = qExecutor::builtinHandler(272);
    ASSERT_NE(handler, nullptr);
    qExecutor ex(nullptr, nullptr, nullptr);
    qExStack stack(4);
    ex.operandStack = &stack;
    ex.currentModule = lm.m;
    // FREEDLL "name": the name is on the operand stack and is taken off.
    ASSERT_TRUE(stack.push(stringTemp(libB.c_str())));
    ex.operand = 1;
    handler(ex);
    EXPECT_EQ(ex.errorCode, 0);
    EXPECT_EQ(stack.depth(), 0);
    EXPECT_EQ(lm.m->dllHandles[1], nullptr);
    EXPECT_EQ(lm.entryOf(2), nullptr);
    EXPECT_NE(lm.m->dllHandles[0], nullptr);
    // FREEDLL alone releases the rest.
    ex.operand = 0;
    handler(ex);
    EXPECT_EQ(lm.m->dllHandles[0], nullptr);
    EXPECT_EQ(lm.entryOf(1), nullptr);
    // A named FREEDLL without its operand is a stack error.
    ex.operand = 1;
    handler(ex);
    EXPECT_EQ(ex.errorCode, 36);
    ex.operandStack = nullptr;
    ex.currentModule = nullptr;
}

}  // namespace
