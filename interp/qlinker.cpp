/*
 * Turns a tree of compiled modules into something that can run, and takes those ties apart again
 * afterwards. linkModule drives the work in a fixed order: declared functions are bound to
 * functions of the linked modules, COMMON variables are joined by name, shared libraries are
 * opened and their exports looked up, reroutes are checked, and callbacks are made last. Problems
 * go to an optional message sink, while the boolean results decide whether the link goes on. A
 * module whose table of linked modules is borrowed may search that table, but does not free it.
 * The run functions lend main program variables to another module and reset modules between runs;
 * they rely on the flags and lists that the binding steps leave behind.
 */
#include "interp/qlinker.h"

#include "interp/qalloc.h"
#include "interp/qdllerror.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qexop.h"
#include "interp/qexstack.h"
#include "interp/qmodule.h"
#include "interp/qvar.h"
#include "platform/qwin1252.h"
#include "values/qruntimeerror.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <vector>

namespace {

// While this is null, making callbacks succeeds without doing anything.
qLinker::qCallbackThunkMaker thunkMaker = nullptr;
// The address stored into a library when it is opened. Changing it later does not reach libraries
// that are already loaded.
void* errorCallback = reinterpret_cast<void*>(&qLinkerDllErrorCallback);

constexpr char QUOTE = '"';
// The code of a structure bracket in a declaration's parameter types. The same code opens and
// closes, so readers have to toggle between the two.
constexpr uint8_t TYPE_STRUCTURE = 17;
constexpr uint8_t NATIVE_STRUCTURE = 12;

// A null pane drops the message and nothing else; callers still return their failure.
void report(qLinkMessageSink* pane, int line, int code, const std::string& text, const qModule* owner) {
    if (pane) pane->addLinkError(line, code, text, owner);
}

// Null stands for an absent table, an index out of range and an empty slot alike, so callers need
// one test for the three.
qExFunction* instanceAt(const qExModule& m, int i) {
    return m.functions && i >= 0 && i < m.functionCount ? m.functions[i] : nullptr;
}

// The compiled modules of m's linked table, in table order.
std::vector<qExModule*> linkedModules(const qExModule& m) {
    std::vector<qExModule*> out;
    for (int i = 0; m.linked && i < m.linkedCount; ++i)
        if (qExModule* x = qModule::exModule(m.linked[i])) out.push_back(x);
    return out;
}

// Folds the letters a to z only; other bytes must match exactly. A null name equals nothing, not
// even another null.
bool equalsIgnoringCase(const char* a, const char* b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    // The loop also ends when one text runs out: "main" against "MAINS" compares the terminator
    // with 'S' and gives false.
    return *a == *b;
}

bool sameName(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// A mark of 0 is left at 0; other values become -1.
void markUsed(qExFunction* f) {
    if (f && f->useMark != 0) f->useMark = -1;
}

void releaseLibrary(void* handle) {
    if (handle) dlclose(handle);
}

// A type of 0 or less is still open and goes with whatever it meets. Otherwise the types must be
// equal or both lie in 1 to 7: 3 and 7 match, 7 and 8 do not.
bool typesCompatible(int a, int b) {
    if (a <= 0 || b <= 0) return true;
    if (a == b) return true;
    return a <= 7 && b <= 7;
}

// The path handed to the loader. A name with a directory part is resolved
// against the folder of the module that declares it (unless it is
// absolute); a bare name is given as written so that the loader's own
// search applies. The process's current directory is never changed. The
// name is the module text's (1252) and is spelled as the system spells it
// (UTF-8); the folder is the system's already.
std::string libraryPath(const char* name, const std::string& folder) {
    // A name that cannot be converted gives an empty path, which loadModuleDlls treats as a failed
    // open without asking the loader.
    std::string n;
    if (!qNameToSystem(name, n)) return std::string();
    // With folder "/prog", "lib/a.so" becomes "/prog/lib/a.so", while "a.so" and "/opt/a.so" stay
    // as they are.
    if (n.find('/') == std::string::npos || n[0] == '/' || folder.empty()) return n;
    std::string path = folder;
    if (path.back() != '/') path += '/';
    return path + n;
}

// Whether an export is a variable that can hold a pointer. A library whose
// "TavoretError" is a function (or a smaller variable) gets nothing: a
// store there would write into its code.
bool isPointerVariable(void* address) {
    Dl_info info;
    void* entry = nullptr;
    // RTLD_DL_SYMENT makes dladdr1 return the ELF symbol entry, the source of the kind and size
    // tested below. Without an entry neither can be known, so the answer is no.
    if (!dladdr1(address, &info, &entry, RTLD_DL_SYMENT) || !entry) return false;
    const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
    return ELF64_ST_TYPE(symbol->st_info) == STT_OBJECT && symbol->st_size >= sizeof(void*);
}

// Tries the name as given, then with a leading underscore: "calc", then "_calc". The dlerror calls
// clear a stale loader message; the null pointer itself is what counts as not found.
void* lookUp(void* handle, const char* name) {
    if (!handle || !name) return nullptr;
    dlerror();
    void* p = dlsym(handle, name);
    if (p) return p;
    std::string alt = std::string("_") + name;
    dlerror();
    return dlsym(handle, alt.c_str());
}

}  // namespace

extern "C" void qLinkerDllErrorCallback(int code, const char* text) { qRecordDllError(code, text); }

// ------------------------------------------------------------ messages

std::string qLinkErrorLine(const std::string& text, const qModule* owner) {
    // A null owner or a module without a parent is called Main, giving "Main - Link Error: ..."
    // for the top of the tree.
    std::string who = owner && owner->hasParent() ? owner->name : std::string("Main");
    return who + " - Link Error: " + text;
}

void qLinkMessageLog::addLinkError(int line, int code, const std::string& text, const qModule* owner) {
    // The prefixed line is composed now and stored beside the bare text, so a reader can take
    // either.
    entries_.push_back({line, code, text, qLinkErrorLine(text, owner), owner});
}

namespace qLinker {

std::string parameterPattern(const qExFunction& d) {
    // Brackets are not numbered. A number, a bracket, two numbers and a bracket give "1,{2,3}":
    // the counter moves on numbers only. An open count (-1) and a count of 0 both give an empty
    // pattern.
    const int n = d.paramCount;
    if (n <= 0) return std::string();
    // The items first, then the commas, which depend on the neighbours.
    std::vector<std::string> items;
    std::vector<char> sort;  // 'n' number, 'o' opening brace, 'c' closing brace
    bool open = false;
    int number = 0;
    for (int i = 1; i <= n; ++i) {
        if (d.paramTypes && d.paramTypes[i] == TYPE_STRUCTURE) {
            open = !open;
            items.push_back(open ? "{" : "}");
            sort.push_back(open ? 'o' : 'c');
        } else {
            items.push_back(std::to_string(++number));
            sort.push_back('n');
        }
    }
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += items[i];
        // No comma follows an opening brace or comes before a closing one; other neighbours are
        // separated.
        if (i + 1 < items.size() && sort[i] != 'o' && sort[i + 1] != 'c') out += ',';
    }
    return out;
}

std::string unresolvedFunctionText(const qExFunction& d) {
    std::string t = "Unresolved function ";
    t += QUOTE;
    t += d.name ? d.name : "";
    t += '(';
    t += parameterPattern(d);
    t += ')';
    t += QUOTE;
    return t;
}

// The quoted part reads like "f(2) -> g(3)", with the declared parameter counts in parentheses.
std::string rerouteText(const qExFunction& from, const qExFunction& to) {
    std::string t = "Different number of parameters rerouting - ";
    t += QUOTE;
    t += from.name ? from.name : "";
    t += '(' + std::to_string(from.paramCount) + ") -> ";
    t += to.name ? to.name : "";
    t += '(' + std::to_string(to.paramCount) + ')';
    t += QUOTE;
    return t;
}

std::string cannotOpenDllText(const char* dllName) {
    std::string t = "Cannot open DLL: ";
    t += QUOTE;
    t += dllName ? dllName : "";
    t += QUOTE;
    return t;
}

std::string unresolvedDllText(const char* exportName, bool variable) {
    std::string t = variable ? "Unresolved DLL variable " : "Unresolved DLL function ";
    t += QUOTE;
    t += exportName ? exportName : "";
    t += QUOTE;
    return t;
}

std::string callbackCountText(const char* variableName, int functionParams, const char* dllName, int declaredArgs) {
    std::string t = "Callback function ";
    t += QUOTE;
    t += variableName ? variableName : "";
    t += QUOTE;
    t += " has " + std::to_string(functionParams) + " parameters but its declaration in ";
    t += QUOTE;
    t += dllName ? dllName : "";
    t += QUOTE;
    t += " has " + std::to_string(declaredArgs) + " parameters";
    return t;
}

// ------------------------------------------------------------ linked tables

bool allocLinkedModules(qExModule& m, int n) {
    // A borrowed table belongs to another module, so it is forgotten rather than freed. The new
    // table is owned, hence the cleared flag below.
    if (!m.linkedBorrowed) qFree(m.linked);
    m.linked = nullptr;
    m.linkedBorrowed = 0;
    m.status = 1;
    m.linkedCount = static_cast<int16_t>(n > 0 ? n : 0);
    if (n > 0) {
        m.linked = qNewArray<qModule*>(n);
        // A failed allocation leaves status 0 and a count of 0, so that loops over the table stay
        // empty. Asking for 0 modules is a success with a null table.
        m.status = m.linked ? 1 : 0;
        if (!m.linked) m.linkedCount = 0;
    }
    return m.status != 0;
}

void removeLinkedModule(qExModule& m, qModule* module) {
    for (int i = 0; m.linked && i < m.linkedCount; ++i) {
        if (m.linked[i] != module) continue;
        // Later modules move down one place and keep their order, which matters because
        // resolveFunctions takes the first module that fits. Removing A from A, B, C leaves B, C
        // and a null slot with the count at 2. Only the first occurrence goes.
        for (int j = i + 1; j < m.linkedCount; ++j) m.linked[j - 1] = m.linked[j];
        --m.linkedCount;
        m.linked[m.linkedCount] = nullptr;
        return;
    }
}

// ------------------------------------------------------------ routing

bool routeToModule(qExModule& t, qExFunction& d) {
    // Starts at 1 because index 0 is the module's main program, which resolveFunctions binds
    // separately. The first candidate that passes the tests wins, so the order of functions
    // matters.
    for (int i = 1; i < t.functionCount; ++i) {
        qExFunction* c = instanceAt(t, i);
        if (!c) continue;
        // Besides library declarations, only program functions with an operand stack are
        // candidates; other entries are passed over even if the name fits.
        const bool program = c->tag == qExFunction::TAG_PROGRAM && c->operandStack;
        if (!program && !c->isDll()) continue;
        if (!sameName(c->name, d.routeName)) continue;
        // A negative count is open and accepts the first function of that name. A declared count
        // of 3 passes over a two-parameter function and goes on to a later one of the same name.
        if (d.paramCount >= 0 && d.paramCount != c->paramCount) continue;
        if (c->isDll() && c->paramCount > 0 && d.paramCount >= 0 && c->dllParams) {
            // A library function that takes structures must be called with
            // the brackets at the same places.
            for (int j = 0; j < c->paramCount; ++j) {
                if (c->dllParams[j].nativeType != NATIVE_STRUCTURE) continue;
                // A bracket mismatch ends the search in this module instead of trying its later
                // functions; resolveFunctions then goes on to the next linked module.
                if (j >= d.paramCount || !d.paramTypes || d.paramTypes[j] != TYPE_STRUCTURE) return false;
            }
        }
        // Both pairs are set to the same target. A non-null boundModule is what marks the
        // declaration as resolved, so that later passes leave it alone.
        d.boundModule = d.routeModule = &t;
        d.boundIndex = d.routeIndex = static_cast<int16_t>(i);
        if (d.paramCount == -1) {
            d.paramCount = c->paramCount;
            d.varCount = 1;  // so that a full reset makes the count open again
        }
        markUsed(c);
        return true;
    }
    return false;
}

bool resolveFunctions(qExModule& m, qLinkMessageSink* pane) {
    // A failure is reported and the loop goes on, so one link attempt lists the unresolved
    // functions together rather than stopping at the first.
    bool result = true;
    for (int i = 1; i < m.functionCount; ++i) {
        qExFunction* d = instanceAt(m, i);
        if (!d || d->boundModule) continue;
        bool linked = false;
        for (int k = 0; m.linked && k < m.linkedCount && !linked; ++k) {
            qModule* e = m.linked[k];
            if (!e) continue;
            // A declaration that names its module is matched against that module alone; without a
            // name the linked modules are tried in table order.
            if (d->moduleName && e->name != d->moduleName) continue;
            // Binding goes to the first instance of the module, whichever instance is being
            // linked.
            qExModule* t = qModule::exModule(qModule::firstInstance(e));
            if (!t) continue;
            // MAIN is special only when the declaration also names a module. It binds to index 0,
            // which routeToModule does not search.
            if (d->moduleName && equalsIgnoringCase(d->routeName, "MAIN")) {
                // A module cannot call its own main program.
                if (t == &m) break;
                d->boundModule = d->routeModule = t;
                d->boundIndex = d->routeIndex = 0;
                markUsed(t->main());
                linked = true;
                break;
            }
            linked = routeToModule(*t, *d);
        }
        if (!linked) {
            report(pane, -1, LM_UNRESOLVED_FUNCTION, unresolvedFunctionText(*d), m.owner);
            result = false;
        }
    }
    // A borrowed table is searched above, but its modules' own declarations are not resolved from
    // here.
    if (!m.linkedBorrowed)
        for (qExModule* x : linkedModules(m))
            if (!resolveFunctions(*x, pane)) result = false;
    return result;
}

void routeExternalFunctions(qExModule& e, qExModule& t) {
    // Binds what it can and reports nothing; declarations that find no match stay unbound for a
    // later resolveFunctions.
    for (int i = 1; i < e.functionCount; ++i) {
        qExFunction* d = instanceAt(e, i);
        if (d && !d->boundModule) routeToModule(t, *d);
    }
}

// ------------------------------------------------------------ COMMON

namespace {

// Links the COMMON lists in tree order, a module before the modules linked to it. If M links A and
// C, and A links B, the chain is M, A, B, C. The tail is passed by reference so that it carries on
// across the recursion; modules without a list are skipped.
void chainInto(qExModule& m, qGlobalVarList*& tail, int depth) {
    if (depth > 256) return;  // a module tree is never this deep; a cycle is
    if (m.commonList) {
        if (tail) tail->next = m.commonList;
        // The link may still hold a value from an earlier chaining, so the newest list is made the
        // end of the chain.
        m.commonList->next = nullptr;
        tail = m.commonList;
    }
    for (qExModule* x : linkedModules(m)) chainInto(*x, tail, depth + 1);
}

// Points a module's COMMON slots at the variables of lists that come earlier in the chain. It
// therefore needs chainInto to have run first.
void bindInto(qExModule& m, qGlobalVarList* head, int depth) {
    if (depth > 256) return;
    qExFunction* mainF = m.main();
    if (m.commonList && m.commonList->entries && mainF && mainF->vars) {
        for (int i = 0; i < m.commonList->count; ++i) {
            qGlobalVarEntry& own = m.commonList->entries[i];
            if (!own.var || !own.var->name) continue;
            if (own.index < 0 || own.index >= mainF->varCount) continue;
            qVar* found = nullptr;
            int lists = 0;
            // Stops before the module's own list, so a variable binds only to an earlier one and
            // the first list holding the name keeps its own. The limit of 4096 lists ends the walk
            // if the chain has a loop.
            for (qGlobalVarList* l = head; l && l != m.commonList && !found && lists < 4096; l = l->next, ++lists) {
                for (int k = 0; l->entries && k < l->count; ++k) {
                    qVar* v = l->entries[k].var;
                    if (!v || !sameName(v->name, own.var->name)) continue;
                    if (!typesCompatible(v->type, own.var->type)) continue;
                    found = v;
                    break;
                }
            }
            if (!found) continue;
            // A variable whose type is still open takes kind, type and rank from the module that
            // binds to it. Modules bound afterwards are then matched against that type.
            if (static_cast<int8_t>(found->type) <= 0) {
                found->kind = own.var->kind;
                found->type = own.var->type;
                found->rank = own.var->rank;
            }
            // Only the main function's slot changes. The list entry keeps the module's own
            // variable, which is what resetRunState puts back.
            mainF->vars[own.index] = found;
        }
    }
    if (!m.linkedBorrowed)
        for (qExModule* x : linkedModules(m)) bindInto(*x, head, depth + 1);
}

}  // namespace

void chainGlobalLists(qExModule& m, qGlobalVarList*& tail) { chainInto(m, tail, 0); }

void bindGlobals(qExModule& m, qGlobalVarList* head) { bindInto(m, head, 0); }

// ------------------------------------------------------------ libraries

bool loadModuleDlls(qExModule& m, qLinkMessageSink* pane, bool tolerant) {
    bool result = true;
    if (m.dllHandles && m.dllCount > 0) {
        qExModule::setLibraryReleaser(&releaseLibrary);
        std::string folder;
        if (m.owner) qModule::getFolder(m.owner, folder);
        // The handle table is overwritten as the loop runs, so the comparison of shared handles
        // needs this copy of the old values.
        std::vector<void*> old(m.dllHandles, m.dllHandles + m.dllCount);
        std::vector<bool> failed(static_cast<std::size_t>(m.dllCount), false);
        for (int j = 0; j < m.dllCount; ++j) {
            // A handle from an earlier load goes back first, once per library.
            if (old[j]) {
                bool sharedEarlier = false;
                for (int i = 0; i < j; ++i)
                    if (old[i] == old[j]) sharedEarlier = true;
                if (!sharedEarlier) releaseLibrary(old[j]);
            }
            m.dllHandles[j] = nullptr;
            const char* name = m.dllNames ? m.dllNames[j] : nullptr;
            int sameAs = -1;
            // A repeated name shares the first entry's handle and its failure, so the library is
            // opened once and a failed open is reported once.
            for (int i = 0; i < j && sameAs < 0; ++i)
                if (name && m.dllNames[i] && std::strcmp(m.dllNames[i], name) == 0) sameAs = i;
            if (sameAs >= 0) {
                m.dllHandles[j] = m.dllHandles[sameAs];
                failed[j] = failed[sameAs];
                continue;
            }
            void* h = nullptr;
            if (name && *name) {
                std::string path = libraryPath(name, folder);
                dlerror();
                // RTLD_NOW makes undefined symbols fail here, during the link, instead of at a
                // later call. RTLD_LOCAL keeps one library's exports from satisfying references in
                // others.
                if (!path.empty()) h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            }
            if (!h) {
                failed[j] = true;
                // A name the system cannot be given loads nothing, and
                // says why (another library would stand behind it).
                std::string text = cannotOpenDllText(name);
                if (const char* why = name ? qNameRefusal(name) : nullptr) text += std::string(": ") + why;
                report(pane, -1, LM_CANNOT_OPEN_DLL, text, m.owner);
                if (!tolerant) result = false;
                continue;
            }
            m.dllHandles[j] = h;
            dlerror();
            void* cell = dlsym(h, "TavoretError");
            if (!cell) {
                dlerror();
                cell = dlsym(h, "_TavoretError");
            }
            // The store happens only after the symbol is known to be a data object of pointer size
            // or more.
            if (cell && isPointerVariable(cell)) *static_cast<void**>(cell) = errorCallback;
        }
        for (int i = 1; i < m.functionCount; ++i) {
            qExFunction* f = instanceAt(m, i);
            if (!f || !f->isDll()) continue;
            // Cleared before the lookup, because the old address may lie in a library that was
            // closed above.
            f->dllFunc.entry = nullptr;
            const bool inside = f->dllIndex >= 0 && f->dllIndex < m.dllCount;
            // The declaration may give a separate export name; otherwise the routed name is looked
            // up.
            const char* exportName = f->dllFunc.exportName ? f->dllFunc.exportName : f->routeName;
            if (inside && m.dllHandles[f->dllIndex]) f->dllFunc.entry = lookUp(m.dllHandles[f->dllIndex], exportName);
            if (f->dllFunc.entry) continue;
            if (inside && failed[f->dllIndex]) continue;  // already reported with its library
            // A negative popBytes makes the message speak of a variable instead of a function.
            report(pane, -1, LM_UNRESOLVED_DLL_EXPORT, unresolvedDllText(exportName, f->dllFunc.popBytes < 0),
                   m.owner);
            if (!tolerant) result = false;
        }
    }
    // Tolerance covers this module's own libraries. The linked modules are loaded strictly, so a
    // failure in one of them still makes the result false.
    if (!m.linkedBorrowed)
        for (qExModule* x : linkedModules(m))
            if (!loadModuleDlls(*x, pane, false)) result = false;
    return result;
}

void freeDlls(qExModule& m, const char* name) {
    // A null name releases the module's libraries altogether; otherwise the name must match
    // exactly, including case. The walk at the end follows borrowed tables as well.
    if (m.dllHandles) {
        for (int j = 0; j < m.dllCount; ++j) {
            void* h = m.dllHandles[j];
            if (!h) continue;
            if (name && !(m.dllNames && sameName(m.dllNames[j], name))) continue;
            if (name) {
                for (int i = 1; i < m.functionCount; ++i) {
                    qExFunction* f = instanceAt(m, i);
                    if (f && f->isDll() && f->dllIndex == j) f->dllFunc.entry = nullptr;
                }
            }
            releaseLibrary(h);
            // The handle is cleared wherever it is shared, so the outer loop finds null there and
            // does not close it twice. With handles h, k, h, the first pass empties places 0 and
            // 2.
            for (int k = 0; k < m.dllCount; ++k) {
                if (m.dllHandles[k] != h) continue;
                m.dllHandles[k] = nullptr;
                // Declarations bound through a sharing entry lose their
                // entry with the library.
                for (int i = 1; name && i < m.functionCount; ++i) {
                    qExFunction* f = instanceAt(m, i);
                    if (f && f->isDll() && f->dllIndex == k) f->dllFunc.entry = nullptr;
                }
            }
        }
        // Without a name the loops above leave the entries alone; one sweep here clears them,
        // since no library of the module is left open.
        if (!name)
            for (int i = 1; i < m.functionCount; ++i) {
                qExFunction* f = instanceAt(m, i);
                if (f && f->isDll()) f->dllFunc.entry = nullptr;
            }
    }
    for (qExModule* x : linkedModules(m)) freeDlls(*x, name);
}

// ------------------------------------------------------------ checks and callbacks

bool checkRoutes(qExModule& m, qLinkMessageSink* pane) {
    // A reroute pairs two function indexes of this module. Pairs with an index out of range or an
    // empty slot are skipped without a message.
    bool result = true;
    for (int i = 0; m.routes && i < m.routes->count; ++i) {
        const int from = m.routes->fromFunction[i], to = m.routes->toFunction[i];
        if (from >= m.functionCount || to >= m.functionCount) continue;
        qExFunction* a = instanceAt(m, from);
        qExFunction* b = instanceAt(m, to);
        if (!a || !b) continue;
        if (a->paramCount != b->paramCount) {
            // Reroutes carry their own line number, unlike the unresolved and library messages,
            // which pass -1.
            report(pane, m.routes->line[i], LM_REROUTE_PARAMETER_COUNT, rerouteText(*a, *b), m.owner);
            result = false;
        }
    }
    for (qExModule* x : linkedModules(m))
        if (!checkRoutes(*x, pane)) result = false;
    return result;
}

namespace {

bool thunksOf(qExModule& m, qLinkMessageSink* pane) {
    if (!thunkMaker) return true;
    // Starts at 0, so the main program is offered to the maker too. The first refusal ends the
    // walk.
    for (int i = 0; i < m.functionCount; ++i) {
        qExFunction* f = instanceAt(m, i);
        if (f && !thunkMaker(*f, m, pane, m.owner)) return false;
    }
    return true;
}

}  // namespace

bool makeCallbacks(qExModule& m, qLinkMessageSink* pane) {
    if (!thunksOf(m, pane)) return false;
    if (m.linkedBorrowed) return true;
    for (qExModule* x : linkedModules(m))
        if (!makeCallbacks(*x, pane)) return false;
    return true;
}

// ------------------------------------------------------------ the link

bool linkModule(qExModule& m, qLinkMessageSink* pane, bool tolerant) {
    // Unresolved functions end the link even when it is tolerant, before COMMON variables or
    // libraries are touched.
    if (!resolveFunctions(m, pane)) return false;

    if (!m.linkedBorrowed) {
        qGlobalVarList* tail = nullptr;
        chainGlobalLists(m, tail);
        // Chaining has to be complete before this loop, because bindGlobals walks the next
        // pointers it set, starting from this module's list.
        for (qExModule* x : linkedModules(m)) bindGlobals(*x, m.commonList);
    } else {
        // With a borrowed table the roles turn round: this module's COMMON slots are bound to the
        // linked modules' lists, and their chain is left as it stands.
        for (qExModule* l : linkedModules(m)) bindGlobals(m, l->commonList);
    }

    bool result = loadModuleDlls(m, pane, false);
    // A tolerant link replaces the loader's result, so a library that will not open is reported
    // but does not stop it; reroutes with differing counts still do. A strict link skips the
    // reroute check once loading has failed.
    if (tolerant) result = checkRoutes(m, pane);
    else if (result) result = checkRoutes(m, pane);
    if (!result) return false;

    if (!thunksOf(m, pane)) return false;
    if (!m.linkedBorrowed)
        for (qExModule* x : linkedModules(m))
            if (!makeCallbacks(*x, pane)) return false;
    return true;
}

// ------------------------------------------------------------ runs

bool shareMainVariables(qExModule& mm, qExModule& e) {
    qExFunction* mainM = mm.main();
    qExFunction* mainE = e.main();
    // With no main function on one side there is nothing to lend, which counts as success.
    if (!mainM || !mainE) return true;
    // Takes back the flags of the previous lending first. A variable still flagged would be passed
    // over below and drop out of the list, and resetRunState uses that list to recognise the
    // lender's own variables.
    for (int i = 0; mm.sharedVars && i < mm.sharedCount; ++i) {
        if (mm.sharedVars[i]) mm.sharedVars[i]->flags &= static_cast<uint8_t>(~VF_GLOBAL_LIST);
        mm.sharedVars[i] = nullptr;
    }
    // A slot of the receiving main lends at most one variable, so its variable count is room
    // enough. The old array is freed only once the new one exists; on failure nothing has been
    // lent yet.
    if (mm.sharedCount < mainE->varCount) {
        qVar** grown = qNewArray<qVar*>(mainE->varCount);
        if (!grown) return false;
        qFree(mm.sharedVars);
        mm.sharedVars = grown;
        mm.sharedCount = mainE->varCount;
    }
    int lent = 0;
    for (int k = 0; mainE->vars && k < mainE->varCount; ++k) {
        qVar* own = mainE->vars[k];
        if (!own || !own->name) continue;
        qVar* p = mainM->findVariable(own->name, false);
        if (!p) continue;
        if (own != p) {
            // The COMMON entry must let go of the variable before it is destroyed below, or
            // resetRunState would put a dead pointer back into the slot.
            for (int c = 0; e.commonList && e.commonList->entries && c < e.commonList->count; ++c)
                if (e.commonList->entries[c].index == k) e.commonList->entries[c].var = nullptr;
            mainE->vars[k] = p;
            qVar::destroy(own);
        }
        // A variable flagged already, such as a COMMON one, is lent without being listed, so the
        // next lending does not clear a flag it did not set.
        if (!(p->flags & VF_GLOBAL_LIST)) {
            p->flags |= VF_GLOBAL_LIST;
            if (lent < mm.sharedCount) mm.sharedVars[lent++] = p;
        }
    }
    return true;
}

void resetRunState(qExModule& m, bool full) {
    // A full reset also undoes the link, including the modules below; a partial one stays within
    // this module and keeps its bindings.
    if (full) {
        if (m.linked && !m.linkedBorrowed) {
            // The linked modules are reset while the table still exists; a borrowed table is
            // merely forgotten, and its modules are not reset from here.
            for (qExModule* x : linkedModules(m)) resetRunState(*x, true);
            qFree(m.linked);
        }
        m.linked = nullptr;
        m.linkedBorrowed = 0;
        m.linkedCount = 0;
        // Undo the COMMON bindings. An entry without a variable gave its
        // variable up for one the main program lent (shareMainVariables);
        // that slot keeps the lent variable.
        qExFunction* mainF = m.main();
        if (m.commonList && mainF && mainF->vars) {
            m.commonList->next = nullptr;
            for (int i = 0; m.commonList->entries && i < m.commonList->count; ++i) {
                const qGlobalVarEntry& e = m.commonList->entries[i];
                // Done before the functions are reset, so that the reset works on the module's own
                // variables and not on those of the module they were bound to.
                if (e.var && e.index >= 0 && e.index < mainF->varCount) mainF->vars[e.index] = e.var;
            }
        }
    }
    // Variables lent by the main program to the Extra module belong to the
    // main program: resetting the Extra module must not clear their values.
    // (A module's own flagged variables are its COMMON entries and the ones
    // it lends itself.)
    qExFunction* mainF = m.main();
    std::vector<std::pair<int, qVar*>> lent;
    if (mainF && mainF->vars) {
        for (int k = 0; k < mainF->varCount; ++k) {
            qVar* v = mainF->vars[k];
            if (!v || !(v->flags & VF_GLOBAL_LIST)) continue;
            bool own = false;
            for (int i = 0; m.commonList && m.commonList->entries && i < m.commonList->count && !own; ++i)
                own = m.commonList->entries[i].var == v;
            for (int i = 0; m.sharedVars && i < m.sharedCount && !own; ++i) own = m.sharedVars[i] == v;
            // A flagged variable bound in from another module's COMMON passes neither test, so a
            // partial reset sets it aside too.
            if (own) continue;
            lent.emplace_back(k, v);
            // The slot stays null while the functions reset, which keeps the lent variable out of
            // their reach; the last loop restores it at the same index.
            mainF->vars[k] = nullptr;
        }
    }
    for (int i = 0; i < m.functionCount; ++i)
        if (qExFunction* f = instanceAt(m, i)) f->resetRunState(full);
    for (const auto& [k, v] : lent) mainF->vars[k] = v;
}

bool dropRoutesTo(qExModule& m, const qExModule* target) {
    // Looks at this module's functions only, the main program included, and tells the caller
    // whether a route was dropped.
    bool dropped = false;
    for (int i = 0; i < m.functionCount; ++i) {
        qExFunction* f = instanceAt(m, i);
        if (f && f->routeModule == target) {
            f->dropRoute();
            dropped = true;
        }
    }
    return dropped;
}

void setCallbackThunkMaker(qCallbackThunkMaker maker) { thunkMaker = maker; }

void setDllErrorCallback(void* callback) {
    // Null brings back the built-in callback, so the stored address is never null.
    errorCallback = callback ? callback : reinterpret_cast<void*>(&qLinkerDllErrorCallback);
}

void* dllErrorCallback() { return errorCallback; }

namespace {

void freeDllHandler(qExecutor& ex) {
    std::string name;
    // A nonzero operand means that the statement left a library name on the stack; 0 releases the
    // libraries without a name.
    const bool named = ex.operand != 0;
    if (named) {
        // The name: a String scalar (36, 26, 25, 8); nothing is released
        // after an error.
        qVar* v = ex.operandStack ? ex.operandStack->peek() : nullptr;
        if (!v) {
            ex.errorCode = RTE_STACK;
            return;
        }
        // Codes up to RTE_LAST_WARNING do not stop the statement. With an error already pending
        // the name is not examined, but it is still popped, so the stack comes out the same.
        if (ex.errorCode <= RTE_LAST_WARNING) {
            ex.errorVarName = nullptr;
            if (!v->data) ex.fail(RTE_UNDEFINED_VARIABLE, v);
            else if (v->type != VT_STRING) ex.fail(RTE_TYPE, v);
            else if (v->rank != 0) ex.fail(RTE_DIMENSION, v);
            else name = v->data->stringValue();
        }
        // The name was copied into a string first, since the item must not be used once it is
        // popped.
        ex.operandStack->pop();
    }
    if (ex.errorCode > RTE_LAST_WARNING) return;
    qExModule* m = ex.currentModule ? ex.currentModule : ex.runModule;
    if (m) freeDlls(*m, named ? name.c_str() : nullptr);
}

}  // namespace


// FREEDLL reaches freeDllHandler only after this has been called.
void installFreeDllHandler() { qExecutor::setBuiltinHandler(OP_FREEDLL, &freeDllHandler); }

}  // namespace qLinker
