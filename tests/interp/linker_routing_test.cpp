// The linker's routing of external declarations, its messages, COMMON
// binding, the Extra module's borrowed variables and the resets.
#include "interp/qlinker.h"
#include "interp/qmodule.h"

#include "test_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint8_t T_REAL = VT_REAL;
constexpr uint8_t T_STRING = VT_STRING;
// In the argument type lists this entry stands for a structure bracket, not a value. It comes once
// before the fields and once after them, so a call with one real and one structure of two reals
// has five type entries.
constexpr uint8_t T_STRUCT = 17;

// An external declaration as the compiler leaves it: a call of a function
// this module does not define, with the argument types it was called with.
qExFunction* external(const char* name, int paramCount, std::vector<uint8_t> types = {}) {
    // Callers give the name as written in the call, with or without a module prefix.
    auto* d = qNew<qExFunction>();
    d->tag = qExFunction::TAG_EXTERNAL;
    d->name = qStrDup(name);
    d->routeName = d->name;
    // The text before the first dot becomes moduleName, a copy of its own with a closing zero.
    // routeName is not a copy: it points into the buffer of name, so it must not be released by
    // itself and is good only as long as name is. For "B.f" n is 1, which gives moduleName "B" and
    // routeName "f".
    if (const char* dot = std::strchr(d->name, '.')) {
        std::size_t n = static_cast<std::size_t>(dot - d->name);
        d->moduleName = static_cast<char*>(qAlloc(n + 1));
        std::memcpy(d->moduleName, d->name, n);
        d->moduleName[n] = 0;
        d->routeName = dot + 1;
    }
    // A count of -1 leaves the number of parameters open. Structure brackets are counted too, so
    // the count is that of the type entries.
    d->paramCount = static_cast<int16_t>(paramCount);
    // Parameter types start at index 1, hence one element more than the count. A count of 0 or -1
    // still gets one element, so the table is never empty. The loop below does not compare the two
    // lengths: types must not hold more than paramCount entries.
    d->paramTypes = qNewArray<uint8_t>(paramCount > 0 ? paramCount + 1 : 1);
    for (std::size_t i = 0; i < types.size(); ++i) d->paramTypes[i + 1] = types[i];
    d->hasCode = 1;
    return d;
}

// A program function with n parameters (result and parameter slots only).
qExFunction* function(const char* name, int n) {
    // Slot 0 holds the result variable under the function's own name. The parameter slots 1 to n
    // stay null, which is enough for linking because nothing here runs the function.
    std::vector<qVar*> vars(static_cast<std::size_t>(n + 1), nullptr);
    vars[0] = namedVar(name, VT_REAL);
    return programFunction(name, n, vars, {});
}

// The main program is recognisable by its empty name and the parameter count -1. The tests place
// it first in each module, so the first function after it has index 1.
qExFunction* mainWith(std::vector<qVar*> vars = {}) { return programFunction("", -1, vars, {}); }

// Replaces the COMMON list of a module. The names are built against the main program's variables,
// so the module must already exist with those variables in place. ASSERT_EQ returns from this
// helper only, and the calling test goes on after a failure.
void giveCommons(qExModule* m, std::vector<const char*> names) {
    qDelete(m->commonList);
    m->commonList = qNew<qGlobalVarList>();
    m->commonList->build(names.data(), static_cast<int>(names.size()), *m->main());
    ASSERT_EQ(m->commonList->ok, 1);
}

// A small program: module entries that own their compiled modules.
struct Program {
    // The entries are members and are therefore destroyed only after the destructor body has
    // deleted the modules. The owner pointer of a module stays valid until the module is gone.
    std::vector<std::unique_ptr<qModule>> entries;
    std::vector<qExModule*> modules;

    // Takes over the compiled module. A null module is allowed for an entry that merely repeats
    // another one; the caller then sets prevInstance. The main program has to be added first,
    // because the destructor deletes in the reverse order of adding.
    qModule* add(const char* name, qExModule* compiled, qModule* parent) {
        auto entry = std::make_unique<qRunModule>(name, parent);
        entry->compiled = compiled;
        qModule* e = entry.get();
        entries.push_back(std::move(entry));
        if (compiled) {
            compiled->owner = e;
            modules.push_back(compiled);
        }
        // The pointer stays good when the vector grows, since only the owning pointers move and
        // not the entries themselves.
        return e;
    }
    // Fills a module's linked table with the given entries.
    static void link(qExModule* m, std::vector<qModule*> subs) {
        // The order of subs is the order in which the linker searches, so it decides which of
        // several matching functions is bound. An empty list is used for modules that link
        // nothing.
        ASSERT_TRUE(qLinker::allocLinkedModules(*m, static_cast<int>(subs.size())));
        for (std::size_t i = 0; i < subs.size(); ++i) m->linked[i] = subs[i];
    }
    ~Program() {
        // Sub-modules go first: their COMMON bindings point into the main one.
        for (auto it = modules.rbegin(); it != modules.rend(); ++it) qDelete(*it);
    }
};

TEST(LinkerRouting, FirstLinkedModuleWithMatchingCountWins) {
    struct Case {
        int countInB, countInC;
        const char* expected;  // "B", "C" or "" (unresolved)
    };
    // The call always has two arguments. With {3, 2} the f of B does not fit and the search goes
    // on to C. With {2, 2} both fit and B, being linked first, is taken. With {3, 1} neither fits,
    // and a count that is too low is refused like one that is too high.
    const Case cases[] = {{2, 2, "B"}, {3, 2, "C"}, {2, 3, "B"}, {3, 1, ""}};
    for (const Case& c : cases) {
        Program p;
        qExModule* a = moduleOf({mainWith(), external("f", 2, {T_REAL, T_REAL})});
        qExModule* b = moduleOf({mainWith(), function("f", c.countInB)});
        qExModule* cm = moduleOf({mainWith(), function("f", c.countInC)});
        qModule* ea = p.add("A", a, nullptr);
        qModule* eb = p.add("B", b, ea);
        qModule* ec = p.add("C", cm, ea);
        Program::link(a, {eb, ec});
        qLinkMessageLog log;
        const bool ok = qLinker::linkModule(*a, &log, false);
        qExFunction* d = a->functions[1];
        // An empty string as the expected module means that nothing fits. The link then fails with
        // message 2502 and the declaration keeps a null target, so the checks on the bound
        // function are skipped.
        if (*c.expected == 0) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(d->boundModule, nullptr);
            ASSERT_EQ(log.entries().size(), 1u);
            EXPECT_EQ(log.entries()[0].code, 2502);
            continue;
        }
        EXPECT_TRUE(ok) << c.countInB << "/" << c.countInC;
        EXPECT_TRUE(log.entries().empty());
        qExModule* want = *c.expected == 'B' ? b : cm;
        EXPECT_EQ(d->boundModule, want);
        // After a plain link the bound pair and the route pair name the same function. Index 1 is
        // the first function after the main program.
        EXPECT_EQ(d->routeModule, want);
        EXPECT_EQ(d->boundIndex, 1);
        EXPECT_EQ(d->routeIndex, 1);
        // The served function is now known to be used.
        EXPECT_EQ(want->functions[1]->useMark, 0);
    }
}

// B offers "G" and "f" to a module that calls "f" and "g". Only f is found. As G takes index 1, f
// is bound at index 2, which also shows that the index is the position in the serving module and
// not in the calling one.
TEST(LinkerRouting, ServedFunctionMarkedUsedAndNamesAreCaseSensitive) {
    Program p;
    qExModule* a = moduleOf({mainWith(), external("f", 1, {T_REAL}), external("g", 0)});
    qExFunction* bf = function("f", 1);
    bf->useMark = 1;
    qExModule* b = moduleOf({mainWith(), function("G", 0), bf});
    qModule* ea = p.add("A", a, nullptr);
    Program::link(a, {p.add("B", b, ea)});
    qLinkMessageLog log;
    // The link fails because of g, yet f is bound all the same: one unresolved name does not stop
    // the others from being routed.
    EXPECT_FALSE(qLinker::linkModule(*a, &log, false));
    EXPECT_EQ(a->functions[1]->boundIndex, 2);
    // The mark was set to 1 beforehand, and being bound turns it into -1.
    EXPECT_EQ(bf->useMark, -1);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].text, "Unresolved function \"g()\"");
}

TEST(LinkerRouting, ExternalDeclarationsAndMainAreNeverTargets) {
    Program p;
    qExModule* a = moduleOf({mainWith(), external("h", 0)});
    // B only declares h itself (external), C has it as a program function
    // without an operand stack, D defines it.
    qExModule* b = moduleOf({mainWith(), external("h", 0)});
    // The stack is deleted before the pointer is cleared, so it neither leaks nor gets released
    // again with the function.
    qExFunction* noStack = function("h", 0);
    qDelete(noStack->operandStack);
    noStack->operandStack = nullptr;
    qExModule* c = moduleOf({mainWith(), noStack});
    qExModule* d = moduleOf({mainWith(), function("h", 0)});
    qModule* ea = p.add("A", a, nullptr);
    Program::link(a, {p.add("B", b, ea), p.add("C", c, ea), p.add("D", d, ea)});
    // B's own declaration of h is resolved from B's (empty) table: report it
    // but keep A's routing apart.
    Program::link(b, {});
    qLinkMessageLog log;
    // Resolving A goes on into the modules it links, which is why the only message carries the
    // name of B although the call names A.
    qLinker::resolveFunctions(*a, &log);
    EXPECT_EQ(a->functions[1]->boundModule, d);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].shownLine, "B - Link Error: Unresolved function \"h()\"");
}

TEST(LinkerRouting, ModulePrefixRestrictsTheSearch) {
    Program p;
    // Four prefixed calls, of which three can be bound. "C.MaIn" differs from "main" in case and
    // leaves its count open, while "B.main" gives the count 0; both still reach a main program.
    qExModule* a = moduleOf({mainWith(), external("B.f", 1, {T_REAL}), external("B.main", 0),
                             external("C.MaIn", -1), external("X.f", 1, {T_REAL})});
    qExModule* c = moduleOf({mainWith(), function("f", 1)});
    qExModule* b = moduleOf({mainWith(), function("f", 1)});
    b->main()->useMark = 1;
    qModule* ea = p.add("A", a, nullptr);
    Program::link(a, {p.add("C", c, ea), p.add("B", b, ea)});
    qLinkMessageLog log;
    // False on account of X.f alone.
    EXPECT_FALSE(qLinker::linkModule(*a, &log, false));
    // C comes first and defines f, but B.f names B.
    EXPECT_EQ(a->functions[1]->boundModule, b);
    EXPECT_EQ(a->functions[1]->boundIndex, 1);
    // B.main in any case is B's main program, whatever the parameters.
    EXPECT_EQ(a->functions[2]->boundModule, b);
    // Index 0 is a real target, namely the main program. An unresolved declaration has -1 instead,
    // so 0 must not be read as "not bound".
    EXPECT_EQ(a->functions[2]->boundIndex, 0);
    EXPECT_EQ(b->main()->useMark, -1);
    EXPECT_EQ(a->functions[3]->boundModule, c);
    EXPECT_EQ(a->functions[3]->boundIndex, 0);
    // No module named X.
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].text, "Unresolved function \"X.f(1)\"");
}

TEST(LinkerRouting, MainOfTheLinkingModuleItselfStaysUnresolved) {
    Program p;
    qExModule* a = moduleOf({mainWith(), external("A.main", 0)});
    qExModule* other = moduleOf({mainWith()});
    qModule* ea = p.add("A", a, nullptr);
    // An entry that repeats A's own file (so it leads back to A), then
    // another module named A.
    qModule* self = p.add("A", nullptr, ea);
    // The entry has no compiled module of its own; this pointer is what leads the linker from it
    // to the module of A.
    self->prevInstance = ea;
    qModule* second = p.add("A", other, ea);
    // Both entries are called A. The second has a main program that could be bound, so a null
    // target shows that the order of the table matters here.
    Program::link(a, {self, second});
    qLinkMessageLog log;
    EXPECT_FALSE(qLinker::resolveFunctions(*a, &log));
    // The search ends at the first: the second entry is not tried.
    EXPECT_EQ(a->functions[1]->boundModule, nullptr);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].code, 2502);
    // A failed external call has no source line to report, and -1 says so.
    EXPECT_EQ(log.entries()[0].line, -1);
}

TEST(LinkerRouting, RepeatedModuleFileRoutesThroughItsFirstEntry) {
    Program p;
    qExModule* a = moduleOf({mainWith(), external("f", 0)});
    qExModule* b = moduleOf({mainWith(), function("f", 0)});
    qModule* ea = p.add("A", a, nullptr);
    qModule* first = p.add("B", b, ea);
    qModule* repeat = p.add("B", nullptr, ea);
    // Only the repeat is put in the table of A, not the first entry. The repeat holds no compiled
    // module, so f can be found only by following this pointer to the entry that has one.
    repeat->prevInstance = first;
    Program::link(a, {repeat});
    qLinkMessageLog log;
    EXPECT_TRUE(qLinker::linkModule(*a, &log, false));
    EXPECT_EQ(a->functions[1]->boundModule, b);
}

TEST(LinkerRouting, OpenParameterCountTakesTheServersAndFullResetReopensIt) {
    Program p;
    // With the count left open, f matches whatever number of parameters the server has.
    qExModule* a = moduleOf({mainWith(), external("f", -1)});
    qExModule* b = moduleOf({mainWith(), function("f", 3)});
    qModule* ea = p.add("A", a, nullptr);
    Program::link(a, {p.add("B", b, ea)});
    ASSERT_TRUE(qLinker::linkModule(*a, nullptr, false));
    qExFunction* d = a->functions[1];
    // Binding writes the server's count into the declaration, here 3 in place of -1.
    EXPECT_EQ(d->paramCount, 3);
    EXPECT_EQ(d->varCount, 1);
    // The full reset has to bring back -1. If the 3 stayed, a later link would accept only an f
    // with three parameters. It also drops the linked table, so allocLinkedModules must be called
    // again before the next link.
    qLinker::resetRunState(*a, true);
    EXPECT_EQ(d->boundModule, nullptr);
    EXPECT_EQ(d->paramCount, -1);
    EXPECT_EQ(a->linked, nullptr);
    EXPECT_EQ(a->linkedCount, 0);
}

// A library declaration with the given native parameter types.
qExFunction* dllDeclaration(const char* name, std::vector<uint8_t> nativeTypes) {
    // Parameters are numbered from 1 as in external, so the table and the function's call data
    // both have one element more than the count. Brackets count as parameters here too: {8, 12, 8,
    // 8, 12} gives paramCount 5.
    auto* f = qNew<qExFunction>();
    f->tag = qExFunction::TAG_DLL;
    f->name = qStrDup(name);
    f->routeName = f->name;
    f->paramCount = static_cast<int16_t>(nativeTypes.size());
    f->dllParams = qNewArray<qDllParam>(f->paramCount + 1);
    for (std::size_t i = 0; i < nativeTypes.size(); ++i) f->dllParams[i + 1].nativeType = nativeTypes[i];
    f->dllFunc.allocate(f->paramCount + 1, nullptr);
    f->hasCode = 1;
    return f;
}

TEST(LinkerRouting, StructureBracketsOfALibraryFunctionMustMatch) {
    struct Case {
        std::vector<uint8_t> callTypes;
        bool routedToDll;
    };
    // s(double, {double, double}) as the library declares it: entries
    // double, bracket, double, double, bracket.
    const Case cases[] = {
        {{T_REAL, T_STRUCT, T_REAL, T_REAL, T_STRUCT}, true},
        {{T_REAL, T_REAL, T_REAL, T_REAL, T_STRUCT}, false},
    };
    // Both calls have five entries and so agree with the library function in number. In the second
    // one entry 2 is a real where the declaration has the opening bracket, and this alone makes
    // the call fail.
    for (const Case& c : cases) {
        Program p;
        qExModule* a = moduleOf({mainWith(), external("s", 5, c.callTypes)});
        // After the library function, a program function that would take
        // any call of s with five parameters.
        qExModule* b = moduleOf({mainWith(), dllDeclaration("s", {8, 12, 8, 8, 12}), function("s", 5)});
        qModule* ea = p.add("A", a, nullptr);
        Program::link(a, {p.add("B", b, ea)});
        qLinkMessageLog log;
        qLinker::resolveFunctions(*a, &log);
        // A mismatch ends the search in B: its later s is not tried.
        EXPECT_EQ(a->functions[1]->boundModule, c.routedToDll ? b : nullptr);
        // The program function s stands at index 2, so index 1 proves that the library function
        // was taken.
        EXPECT_EQ(a->functions[1]->boundIndex, c.routedToDll ? 1 : -1);
        EXPECT_EQ(log.entries().size(), c.routedToDll ? 0u : 1u);
    }
}

TEST(LinkerMessages, ParameterPatternAndTexts) {
    struct Case {
        std::vector<uint8_t> types;
        const char* pattern;
    };
    // The numbers count values and not type entries, and they run on inside braces. Six entries
    // with two brackets among them give the four numbers of "1,{2,3},4". Brackets alternate
    // between opening and closing, so of two adjacent ones the first ends a structure and the
    // second begins the next, as in "1,{2},{3}".
    const Case cases[] = {
        {{}, ""},
        {{T_REAL, T_STRING}, "1,2"},
        {{T_REAL, T_STRUCT, T_REAL, T_REAL, T_STRUCT, T_REAL}, "1,{2,3},4"},
        {{T_STRUCT, T_REAL, T_STRUCT}, "{1}"},
        {{T_REAL, T_STRUCT, T_REAL, T_STRUCT, T_STRUCT, T_REAL, T_STRUCT}, "1,{2},{3}"},
    };
    for (const Case& c : cases) {
        // This declaration belongs to no module, so the test deletes it itself, as it does with
        // the two functions further down.
        qExFunction* d = external("g", static_cast<int>(c.types.size()), c.types);
        EXPECT_EQ(qLinker::parameterPattern(*d), c.pattern);
        EXPECT_EQ(qLinker::unresolvedFunctionText(*d), std::string("Unresolved function \"g(") + c.pattern + ")\"");
        qDelete(d);
    }
    qExFunction* from = function("f", 2);
    qExFunction* to = function("h", 3);
    EXPECT_EQ(qLinker::rerouteText(*from, *to), "Different number of parameters rerouting - \"f(2) -> h(3)\"");
    qDelete(from);
    qDelete(to);
    EXPECT_EQ(qLinker::cannotOpenDllText("x.so"), "Cannot open DLL: \"x.so\"");
    EXPECT_EQ(qLinker::unresolvedDllText("v", true), "Unresolved DLL variable \"v\"");
    EXPECT_EQ(qLinker::unresolvedDllText("f", false), "Unresolved DLL function \"f\"");
    EXPECT_EQ(qLinker::callbackCountText("cb", 2, "solve", 3),
              "Callback function \"cb\" has 2 parameters but its declaration in \"solve\" has 3 parameters");
    qModule mainEntry("Main");
    qModule sub("Sub", &mainEntry);
    EXPECT_EQ(qLinkErrorLine("t", &mainEntry), "Main - Link Error: t");
    EXPECT_EQ(qLinkErrorLine("t", &sub), "Sub - Link Error: t");
    // Without a module entry the line falls back to the name "Main".
    EXPECT_EQ(qLinkErrorLine("t", nullptr), "Main - Link Error: t");
}

// Messages come in a fixed order: the declarations of a module as they stand in its function
// table, then those of its linked modules.
TEST(LinkerRouting, EveryUnresolvedDeclarationIsReportedAndSubModulesToo) {
    Program p;
    qExModule* a = moduleOf({mainWith(), external("u", 1, {T_REAL}), external("v", 2, {T_REAL, T_STRING})});
    qExModule* b = moduleOf({mainWith(), external("w", 0)});
    qModule* ea = p.add("Main", a, nullptr);
    Program::link(a, {p.add("Sub", b, ea)});
    Program::link(b, {});
    qLinkMessageLog log;
    // The flag that lets a missing library pass does not excuse an unresolved function, so the
    // link still fails and all three are listed.
    EXPECT_FALSE(qLinker::linkModule(*a, &log, true));
    ASSERT_EQ(log.entries().size(), 3u);
    EXPECT_EQ(log.entries()[0].shownLine, "Main - Link Error: Unresolved function \"u(1)\"");
    EXPECT_EQ(log.entries()[1].shownLine, "Main - Link Error: Unresolved function \"v(1,2)\"");
    EXPECT_EQ(log.entries()[2].shownLine, "Sub - Link Error: Unresolved function \"w()\"");
}

TEST(LinkerRouting, RerouteCountsAreCheckedWithTheirLines) {
    Program p;
    // The routes below refer to these functions by index: f is 1, g is 2 and h is 3.
    qExModule* a = moduleOf({mainWith(), function("f", 1), function("g", 2), function("h", 1)});
    a->routes = qNew<qExFuncRoute>();
    a->routes->init(3);
    a->routes->fromFunction[0] = 1, a->routes->toFunction[0] = 2, a->routes->line[0] = 7;
    a->routes->fromFunction[1] = 1, a->routes->toFunction[1] = 3, a->routes->line[1] = 8;
    a->routes->fromFunction[2] = 3, a->routes->toFunction[2] = 2, a->routes->line[2] = 9;
    p.add("Main", a, nullptr);
    Program::link(a, {});
    qLinkMessageLog log;
    EXPECT_FALSE(qLinker::linkModule(*a, &log, false));
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(log.entries()[0].code, 2500);
    EXPECT_EQ(log.entries()[0].line, 7);
    EXPECT_EQ(log.entries()[0].text, "Different number of parameters rerouting - \"f(1) -> g(2)\"");
    EXPECT_EQ(log.entries()[1].line, 9);
}

// ------------------------------------------------------------ COMMON

struct CommonSetup {
    Program p;
    qExModule* main;
    qExModule* sub;
    // The two variables as they were before linking. The tests compare pointers with them, which
    // tells a slot bound to the main program's variable from one that still has its own.
    qVar* mainX;
    qVar* subX;
    CommonSetup(int mainType, int subType) {
        mainX = namedVar("x", mainType);
        subX = namedVar("x", subType);
        main = moduleOf({mainWith({mainX})});
        // x is in slot 1 here but in slot 0 of the main program, so it can only be matched by
        // name.
        sub = moduleOf({mainWith({namedVar("y", VT_REAL), subX})});
        // The lists come after both modules, since they are built from the variables of the main
        // programs.
        giveCommons(main, {"x"});
        giveCommons(sub, {"x"});
        qModule* em = p.add("Main", main, nullptr);
        Program::link(main, {p.add("Sub", sub, em)});
        Program::link(sub, {});
    }
};

TEST(LinkerCommon, BindsByNameWhenTypesAreCompatible) {
    struct Case {
        int mainType, subType;
        bool binds;
    };
    // Real and string can share a variable although their types differ. Types 16 and 17 do not go
    // together with a real, while 16 binds to 16. A pair that does not fit leaves the sub-module
    // its own variable and does not make the link fail.
    const Case cases[] = {
        {VT_REAL, VT_STRING, true},
        {VT_REAL, VT_REAL, true},
        {VT_REAL, 17, false},
        {16, 16, true},
        {16, VT_REAL, false},
    };
    for (const Case& c : cases) {
        CommonSetup s(c.mainType, c.subType);
        ASSERT_TRUE(qLinker::linkModule(*s.main, nullptr, false));
        // Binding puts the main program's variable itself into the slot of the sub-module, so both
        // modules work on one object and no value is copied.
        EXPECT_EQ(s.sub->main()->vars[1], c.binds ? s.mainX : s.subX) << c.mainType << "/" << c.subType;
        EXPECT_EQ(s.main->main()->vars[0], s.mainX);
    }
}

TEST(LinkerCommon, UntypedVariableTakesTheBindersTypeAndFullResetUndoes) {
    // Type 0 is the untyped case. Here the information flows the other way: the variable of the
    // main program is the one that stays, but it takes type and rank from the sub-module.
    CommonSetup s(0, VT_STRING);
    s.subX->rank = 1;
    ASSERT_TRUE(qLinker::linkModule(*s.main, nullptr, false));
    EXPECT_EQ(s.sub->main()->vars[1], s.mainX);
    EXPECT_EQ(s.mainX->type, VT_STRING);
    EXPECT_EQ(s.mainX->rank, 1);
    // A full reset of the main module reaches its linked modules as well and puts their own
    // variable back. The displaced variable therefore has to stay alive while the binding lasts.
    qLinker::resetRunState(*s.main, true);
    EXPECT_EQ(s.sub->main()->vars[1], s.subX);
}

// Main has no COMMON list, so B is the first in the chain to offer x and keeps its own. D and C
// both take it from B: D lies below B, while C is only its neighbour, so a binding is not confined
// to one branch.
TEST(LinkerCommon, EarlierModulesWinDepthFirst) {
    // Main (no x) -> B (x) -> D (x); Main -> C (x). Chain: Main, B, D, C.
    Program p;
    qVar* bx = namedVar("x", VT_REAL);
    qVar* dx = namedVar("x", VT_REAL);
    qVar* cx = namedVar("x", VT_REAL);
    qExModule* m = moduleOf({mainWith({namedVar("z", VT_REAL)})});
    qExModule* b = moduleOf({mainWith({bx})});
    qExModule* d = moduleOf({mainWith({dx})});
    qExModule* c = moduleOf({mainWith({cx})});
    giveCommons(b, {"x"});
    giveCommons(d, {"x"});
    giveCommons(c, {"x"});
    qModule* em = p.add("Main", m, nullptr);
    qModule* eb = p.add("B", b, em);
    qModule* ed = p.add("D", d, eb);
    qModule* ec = p.add("C", c, em);
    Program::link(m, {eb, ec});
    Program::link(b, {ed});
    Program::link(d, {});
    Program::link(c, {});
    ASSERT_TRUE(qLinker::linkModule(*m, nullptr, false));
    EXPECT_EQ(b->main()->vars[0], bx);
    EXPECT_EQ(d->main()->vars[0], bx);
    EXPECT_EQ(c->main()->vars[0], bx);
}

// ------------------------------------------------------------ Extra module

TEST(LinkerExtra, SharesMainVariablesAndGivesThemBackOnTheNextCall) {
    // The Extra module has x, w and y where the main program has x and y. The positions of y
    // differ and w has no counterpart, so the test sees both matching by name and a variable that
    // remains the module's own.
    Program p;
    qVar* mx = namedVar("x", VT_REAL);
    qVar* my = namedVar("y", VT_REAL);
    qExModule* m = moduleOf({mainWith({mx, my})});
    qVar* ey = namedVar("y", VT_REAL);
    qVar* own = namedVar("w", VT_REAL);
    qExModule* e = moduleOf({mainWith({namedVar("x", VT_REAL), own, ey}), external("f", 0)});
    giveCommons(e, {"y"});
    qExModule* sub = moduleOf({mainWith(), function("f", 0)});
    qModule* em = p.add("Main", m, nullptr);
    Program::link(m, {p.add("Sub", sub, em)});
    Program::link(sub, {});
    ASSERT_TRUE(qLinker::linkModule(*m, nullptr, false));

    // The program window's run of the Extra module.
    qModule extraEntry("Extra");
    // The module is not added to p, so p does not delete it; the test does so at the end.
    e->owner = &extraEntry;
    // The order matters. The reset comes first because it returns what the last run borrowed and
    // clears the table. Then the linked table is borrowed, the variables are shared and the
    // external calls are routed, and the link comes last. The same steps serve the first run, when
    // there is nothing to return.
    auto runExtra = [&] {
        qLinker::resetRunState(*e, true);
        e->linked = m->linked;
        e->linkedCount = m->linkedCount;
        // Marks the table as belonging to the main module, so that a reset of the Extra module
        // only lets go of it.
        e->linkedBorrowed = 1;
        ASSERT_TRUE(qLinker::shareMainVariables(*m, *e));
        qLinker::routeExternalFunctions(*e, *m);
        qLinkMessageLog log;
        EXPECT_TRUE(qLinker::linkModule(*e, &log, false));
        EXPECT_TRUE(log.entries().empty());
    };
    runExtra();
    EXPECT_EQ(e->main()->vars[0], mx);
    EXPECT_EQ(e->main()->vars[1], own);
    EXPECT_EQ(e->main()->vars[2], my);
    // y is on the COMMON list too, but it was already shared with the main program, so the list
    // has no binding of its own to undo.
    EXPECT_EQ(e->commonList->entries[0].var, nullptr);
    EXPECT_TRUE(mx->flags & VF_GLOBAL_LIST);
    // sharedVars follows the slots of the main program, with x at 0 and y at 1, whatever their
    // places in the Extra module.
    EXPECT_EQ(m->sharedVars[0], mx);
    EXPECT_EQ(m->sharedVars[1], my);
    // f is served through the borrowed table.
    EXPECT_EQ(e->functions[1]->boundModule, sub);

    // Again: the lent variables come back first, and are lent once more
    // (not destroyed as if they were the Extra module's own); the reset of
    // the Extra module leaves the main program's values alone.
    int err = 0;
    // The value 5 serves as a witness: it must outlast the second run, whose reset works on a
    // module that still holds this variable in its slot.
    mx->createData(&err);
    ASSERT_NE(mx->data, nullptr);
    mx->data->setReal(5);
    runExtra();
    EXPECT_EQ(e->main()->vars[0], mx);
    EXPECT_EQ(e->main()->vars[2], my);
    ASSERT_NE(mx->data, nullptr);
    EXPECT_EQ(mx->data->realValue(), 5);
    // A new run of the main program still starts from undefined variables,
    // the lent ones included.
    qLinker::resetRunState(*m, false);
    // The values are gone, but the variables and the record of lending remain, as this reset is
    // not a full one.
    EXPECT_EQ(mx->data, nullptr);
    EXPECT_EQ(m->sharedVars[0], mx);
    EXPECT_EQ(m->sharedVars[1], my);
    EXPECT_STREQ(mx->name, "x");

    // The borrowed table stays the main module's.
    qLinker::resetRunState(*e, true);
    EXPECT_NE(m->linked, nullptr);
    EXPECT_EQ(m->linkedCount, 1);
    // The reset just before has given the lent variables back, so deleting the module does not
    // touch those of the main program, which p deletes later.
    qDelete(e);
}

TEST(LinkerTables, RemoveLinkedModuleAndDropRoutes) {
    Program p;
    qExModule* a = moduleOf({mainWith(), external("f", 0), external("g", 0)});
    qExModule* b = moduleOf({mainWith(), function("f", 0)});
    qExModule* c = moduleOf({mainWith(), function("g", 0)});
    qModule* ea = p.add("A", a, nullptr);
    qModule* eb = p.add("B", b, ea);
    qModule* ec = p.add("C", c, ea);
    // B is entered twice, so that removing it shows whether one entry or all of them go.
    Program::link(a, {eb, ec, eb});
    qLinker::removeLinkedModule(*a, eb);
    // Only the first B was removed and the rest moved up, which leaves C, B. Removing null matches
    // nothing and changes nothing.
    ASSERT_EQ(a->linkedCount, 2);
    EXPECT_EQ(a->linked[0], ec);
    EXPECT_EQ(a->linked[1], eb);
    qLinker::removeLinkedModule(*a, nullptr);
    EXPECT_EQ(a->linkedCount, 2);
    ASSERT_TRUE(qLinker::linkModule(*a, nullptr, false));
    // The result tells whether a route was dropped. f loses its target while g keeps C, and the
    // second call finds nothing left that leads to B and returns false.
    EXPECT_TRUE(qLinker::dropRoutesTo(*a, b));
    EXPECT_EQ(a->functions[1]->boundModule, nullptr);
    EXPECT_EQ(a->functions[2]->boundModule, c);
    EXPECT_FALSE(qLinker::dropRoutesTo(*a, b));
}

}  // namespace
