/*
 * Loads, checks, writes and takes apart one compiled module. readModule fills the tables in stream
 * order (functions, constants, COMMON list, reroutings, DLL names) and runs validate last, because
 * function code refers to tables that come later in the stream. validate hands function code to
 * CodeChecker, which compares operands with the table they index and jump targets with the chunks.
 * writeModule emits the same sections in the same order, so the two must change together. A
 * refused read leaves a partly filled module for the destructor to take apart.
 */
#include "interp/qexmodule.h"

#include "foundation/qstream.h"
#include "interp/qalloc.h"
#include "interp/qexstack.h"
#include "interp/qmodule.h"
#include "interp/qstreamlimit.h"
#include "interp/qvar.h"

#include <cstring>
#include <vector>

namespace {
// One pointer is shared by all modules, so it has to be set before the first module with library
// handles is destroyed.
qExModule::qLibraryReleaser libraryReleaser = nullptr;
}

void qExModule::setLibraryReleaser(qLibraryReleaser releaser) { libraryReleaser = releaser; }

// ------------------------------------------------------------ COMMON list

qGlobalVarList::~qGlobalVarList() {
    // After a failed allocation entries is null while count is still above zero, so the pointer
    // decides here and not the count.
    if (entries) {
        for (int i = 0; i < count; ++i) qVar::destroy(entries[i].var);
        qFree(entries);
    }
}

// Meant for a list without entries, since an earlier array is not freed. A count of zero or less
// gives a valid empty list, with ok at 1 and no array. Slots start as {-1, nullptr}, so that apply
// skips those a failed build or read did not reach.
void qGlobalVarList::init(int n) {
    next = nullptr;
    count = n;
    ok = 1;
    if (n > 0) {
        entries = qNewArray<qGlobalVarEntry>(n);
        ok = entries ? 1 : 0;
        for (int i = 0; entries && i < n; ++i) entries[i] = {-1, nullptr};
    }
}

// ok stays 0 until every name has been found, so the caller must test it afterwards. When a name
// is unknown, the entries made before it stay in the list and their variables keep the flag.
void qGlobalVarList::build(const char* const* names, int n, qExFunction& main) {
    init(n);
    if (!ok) return;
    ok = 0;
    for (int i = 0; i < n; ++i) {
        int k = main.findVariableIndex(names[i], false);
        if (k < 0) return;
        entries[i] = {static_cast<int16_t>(k), main.vars[k]};
        main.vars[k]->flags |= VF_GLOBAL_LIST;
    }
    ok = 1;
}

// Needs init to have sized the array and main to be read already, because the stream holds only
// indexes into main's variables. With three variables in main, 0 to 2 can pass and 3 is refused.
// ok turns 1 only after the last entry.
bool qGlobalVarList::read(qFileStream& s, qExFunction& main) {
    ok = 0;
    for (int i = 0; i < count; ++i) {
        int16_t k = -1;
        s.readInt16(k);
        if (s.failed() || k < 0 || k >= main.varCount || !main.vars || !main.vars[k]) return false;
        // A variable may be listed once: the list owns what it lists.
        if (main.vars[k]->flags & VF_GLOBAL_LIST) return false;
        entries[i] = {k, main.vars[k]};
        main.vars[k]->flags |= VF_GLOBAL_LIST;
    }
    ok = 1;
    return s.good();
}

// Puts the listed variables back into the slots they came from: an entry {4, v} sets main.vars[4]
// to v. Entries still at -1 are passed over.
void qGlobalVarList::apply(qExFunction& main) {
    next = nullptr;
    for (int i = 0; i < count && entries; ++i)
        if (entries[i].index >= 0 && entries[i].index < main.varCount && main.vars)
            main.vars[entries[i].index] = entries[i].var;
}

// ------------------------------------------------------------ reroutings

qExFuncRoute::~qExFuncRoute() {
    qFree(fromFunction);
    qFree(toFunction);
    qFree(line);
}

// The three arrays run in parallel, so one failed allocation drops them all. The count goes back
// to 0 with them, which keeps loops over the routes from indexing a null array.
void qExFuncRoute::init(int n) {
    ok = 0;
    count = n;
    fromFunction = qNewArray<int16_t>(n);
    toFunction = qNewArray<int16_t>(n);
    line = qNewArray<int32_t>(n);
    if (!fromFunction || !toFunction || !line) {
        qFree(fromFunction);
        qFree(toFunction);
        qFree(line);
        fromFunction = toFunction = nullptr;
        line = nullptr;
        count = 0;
        return;
    }
    ok = 1;
}

// A record is two 16-bit indexes and a 32-bit line, 8 bytes in all, which is the record size
// readModule passes to its count check. The indexes are not judged here; validate compares them
// with the function count.
bool qExFuncRoute::read(qFileStream& s) {
    for (int i = 0; i < count; ++i) s.readInt16(fromFunction[i]).readInt16(toFunction[i]).readValue(line[i]);
    return s.good();
}

// ------------------------------------------------------------ module

qExModule::~qExModule() {
    qDelete(routes);
    // At most the array of links is freed here, and not even that when it is borrowed. The linked
    // modules themselves are not destroyed.
    if (!linkedBorrowed) qFree(linked);
    if (functions) {
        // This must come before the functions are deleted, while main still exists. The list
        // itself goes last, since its destructor destroys the variables that apply writes into
        // main.
        if (commonList && functions[0]) commonList->apply(*functions[0]);
        for (int i = 0; i < functionCount; ++i) qDelete(functions[i]);
        qFree(functions);
    }
    if (constants) {
        for (int i = 0; i < constantCount; ++i) qVar::destroy(constants[i]);
        qFree(constants);
    }
    if (sharedVars) {
        for (int i = 0; i < sharedCount; ++i) qVar::destroy(sharedVars[i]);
        qFree(sharedVars);
    }
    if (dllHandles) {
        for (int i = 0; i < dllCount; ++i) {
            void* h = dllHandles[i];
            if (!h) continue;
            // Several DLL entries may share one handle, which must be released once. With handles
            // A, B, A the third slot is cleared while the first is handled, so A and B are
            // released once each.
            for (int j = i + 1; j < dllCount; ++j)
                if (dllHandles[j] == h) dllHandles[j] = nullptr;
            if (libraryReleaser) libraryReleaser(h);
        }
        qFree(dllHandles);
    }
    if (dllNames) {
        for (int i = 0; i < dllCount; ++i) qFree(dllNames[i]);
        qFree(dllNames);
    }
    qDelete(commonList);
}

// Each table's count is stored as soon as its array exists and before its elements are read, so
// after a failure the destructor also reaches the elements made so far.
bool qExModule::readModule(qFileStream& s, bool executable) {
    unsigned char tag = 0;
    int16_t n = 0;
    s.readByte(tag).readInt16(n);
    if (s.failed() || tag != 11 || n < 1 || !qStreamCanHold(s, n, 1)) return false;
    functions = qNewArray<qExFunction*>(n);
    if (!functions) return false;
    functionCount = n;
    int complete = 1;
    for (int i = 0; i < n; ++i) {
        functions[i] = qNew<qExFunction>();
        // Index 0 is the main function and is read as a full record even from an executable;
        // tag-only records can be taken from index 1 on.
        if (!functions[i] || !functions[i]->read(s, this, executable && i > 0)) return false;
        // A function with neither code nor a tag-only record does not refuse the module. It only
        // makes the final status 0 instead of 1.
        if (!functions[i]->hasCode && !functions[i]->tagOnly) complete = 0;
    }
    // The main function is a program function without parameters.
    if (functions[0]->tag != qExFunction::TAG_PROGRAM || functions[0]->paramCount != -1) return false;

    int16_t c = 0;
    s.readByte(tag).readInt16(c);
    if (s.failed() || tag != 12 || !qStreamCanHold(s, c, 6)) return false;
    if (c > 0) {
        constants = qNewArray<qVar*>(c);
        if (!constants) return false;
        constantCount = c;
        for (int i = 0; i < c; ++i) {
            constants[i] = qVar::allocate();
            if (!constants[i] || !constants[i]->readFromFile(s)) return false;
            constants[i]->flags |= VF_PROGRAM;
        }
    }

    int32_t commons = -1;
    s.readByte(tag).readValue(commons);
    if (s.failed() || tag != 13 || !qStreamCanHold(s, commons, 2)) return false;
    commonList = qNew<qGlobalVarList>();
    if (!commonList) return false;
    commonList->init(commons);
    if (!commonList->ok) return false;
    if (commons > 0 && !commonList->read(s, *functions[0])) return false;

    int32_t r = -1;
    s.readByte(tag).readValue(r);
    if (s.failed() || tag != 14 || !qStreamCanHold(s, r, 8)) return false;
    if (r > 0) {
        routes = qNew<qExFuncRoute>();
        if (!routes) return false;
        routes->init(r);
        if (!routes->ok || !routes->read(s)) return false;
    }

    // Unlike the sections before it, this one has no tag byte: the count follows the reroutings
    // directly.
    int16_t d = -1;
    s.readInt16(d);
    if (s.failed() || !qStreamCanHold(s, d, 2)) return false;
    if (d > 0) {
        dllNames = qNewArray<char*>(d);
        dllHandles = qNewArray<void*>(d);
        if (!dllNames || !dllHandles) {
            qFree(dllNames);
            qFree(dllHandles);
            dllNames = nullptr;
            dllHandles = nullptr;
            return false;
        }
        dllCount = d;
        for (int i = 0; i < d; ++i) {
            int16_t L = -1;
            s.readInt16(L);
            if (s.failed() || L < 0) return false;
            if (L > 0) {
                dllNames[i] = static_cast<char*>(qAlloc(L));
                if (!dllNames[i]) return false;
                s.readRaw(dllNames[i], L);
                // The stored length includes the terminator, so a name of 8 characters takes 9
                // bytes. Setting the last byte to zero ends the string inside its block whatever
                // the stream held there.
                dllNames[i][L - 1] = 0;
            }
        }
    }
    if (s.failed() || !validate()) return false;
    status = complete;
    return true;
}

namespace {

void writeText(qFileStream& s, const char* text) {
    if (!text) {
        s.writeInt16(0);
        return;
    }
    std::size_t n = std::strlen(text);
    // The length with its terminator must fit a signed 16-bit count: 32766 + 1 is 32767, the
    // largest value. Longer text marks the stream as failed rather than storing a wrapped length.
    if (n > 32766) {
        s.error = 1;
        return;
    }
    s.writeInt16(static_cast<int>(n + 1));
    s.writeRaw(text, n + 1);
}

}  // namespace

// A problem with a function or constant sets s.error and the loops go on, so only the final result
// tells whether the output is usable. A missing COMMON list or route table is written as count 0,
// which keeps its tag in the stream.
bool qExModule::writeModule(qFileStream& s, bool forExecutable) const {
    s.writeByte(11).writeInt16(functionCount);
    for (int i = 0; i < functionCount; ++i) {
        if (functions[i]) functions[i]->write(s, forExecutable);
        else s.error = 1;
    }
    s.writeByte(12).writeInt16(constantCount);
    for (int i = 0; i < constantCount; ++i)
        if (!constants[i] || !constants[i]->writeToFile(s)) s.error = 1;
    int32_t commons = commonList ? commonList->count : 0;
    s.writeByte(13).writeValue(commons);
    for (int i = 0; i < commons; ++i) s.writeInt16(commonList->entries ? commonList->entries[i].index : 0);
    int32_t r = routes ? routes->count : 0;
    s.writeByte(14).writeValue(r);
    for (int i = 0; i < r; ++i)
        s.writeInt16(routes->fromFunction[i]).writeInt16(routes->toFunction[i]).writeValue(routes->line[i]);
    s.writeInt16(dllCount);
    for (int i = 0; i < dllCount; ++i) writeText(s, dllNames ? dllNames[i] : nullptr);
    return s.good();
}

bool qExModule::closeFiles() { return closeFilesWithin(0); }

bool qExModule::closeFilesWithin(int depth) {
    bool written = true;
    // The call stands to the left of && so that it runs even after an earlier failure. The other
    // way round, one failed function would leave the files of those after it open.
    for (int i = 0; i < functionCount && functions; ++i)
        if (functions[i]) written = functions[i]->closeFiles() && written;
    // A module tree is never this deep; the bound only stops a broken one
    // that links back to itself.
    constexpr int kMaxDepth = 256;
    // Borrowed links and the depth bound stop only the descent; the module's own files are closed
    // by now. Counting from 0, a module at depth 256 still closes its files but follows no links.
    if (linkedBorrowed || depth >= kMaxDepth) return written;
    for (int i = 0; i < linkedCount && linked; ++i) {
        qExModule* m = qModule::exModule(linked[i]);
        if (m && m != this) written = m->closeFilesWithin(depth + 1) && written;
    }
    return written;
}

// A plain name is looked up in the main function. A name such as calc:total is split at the first
// colon and total is looked up in the function calc. An empty part on either side of the colon
// gives null.
qVar* qExModule::findVariable(const char* text, bool withParams) const {
    if (!text || !*text || *text == ':' || !main()) return nullptr;
    const char* colon = std::strchr(text, ':');
    if (!colon) return main()->findVariable(text, withParams);
    if (!colon[1]) return nullptr;
    std::size_t n = static_cast<std::size_t>(colon - text);
    for (int i = 1; i < functionCount; ++i) {
        qExFunction* f = functions[i];
        // The length is compared as well as the characters, so that calc does not match a function
        // named calc2. The first function that matches decides, even if the lookup in it then
        // fails.
        if (!f || !f->name || std::strlen(f->name) != n || std::strncmp(f->name, text, n) != 0) continue;
        if (!f->boundModule) return nullptr;
        // A rerouted function keeps its variables in another instance, so the search moves there.
        // routeIndex counts in the function table of routeModule, not in this module's.
        if (f->routeIndex >= 0) {
            qExModule* m = f->routeModule;
            if (!m || f->routeIndex >= m->functionCount || !m->functions[f->routeIndex]) return nullptr;
            f = m->functions[f->routeIndex];
        }
        return f->findVariable(colon + 1, withParams);
    }
    return nullptr;
}

// ------------------------------------------------------------ validation

namespace {

// Checks the code of f against the tables of its module. mainVars is needed because Local operands
// index the main function's variables while its frame is selected.
struct CodeChecker {
    const qExModule& module;
    const qExFunction& f;
    int mainVars;

    // Checks one chain; `insideScope` collects, per chunk, the positions at
    // which the main function's frame is selected (a jump may not land there).
    bool checkChain(const qExOpArray* head, std::vector<std::vector<bool>>* insideScope) const {
        bool mainScope = false;
        for (const qExOpArray* c = head; c; c = c->next) {
            if (c->count < 0 || c->count > const_cast<qExOpArray*>(c)->capacity()) return false;
            // A mark holds the frame selected before the op at that position. For X,
            // OP_SCOPE_MAIN, Y, OP_SCOPE_OWN, Z the marks are false, false, true, true, false, and
            // the extra last one, for a target at the chunk's end, is false. The state carries
            // over from chunk to chunk.
            std::vector<bool> marks(static_cast<std::size_t>(c->count) + 1, false);
            for (int i = 0; i < c->count; ++i) {
                marks[i] = mainScope;
                const qExOp& op = *const_cast<qExOpArray*>(c)->opAt(i);
                if (!checkOp(op, mainScope)) return false;
                if (op.opcode == OP_SCOPE_MAIN) mainScope = true;
                else if (op.opcode == OP_SCOPE_OWN) mainScope = false;
            }
            marks[c->count] = mainScope;
            if (insideScope) insideScope->push_back(std::move(marks));
        }
        return true;
    }

    bool checkOp(const qExOp& op, bool mainScope) const {
        const int v = op.operand;
        switch (qOperandKindOf(op.opcode)) {
        // Binding n arguments writes locals 1 to n: parameters of this function.
        case qOperandKind::ParamCount: return v >= 0 && v <= f.paramCount && v < f.varCount;
        case qOperandKind::FileOrInput:
            if (v == -1) return true;
            [[fallthrough]];
        // With 40 variables in main and 5 in this function, operand 12 passes while main's frame
        // is selected and is refused otherwise.
        case qOperandKind::Local: return v >= 0 && v < (mainScope ? mainVars : f.varCount);
        case qOperandKind::Constant: return v >= 0 && v < module.constantCount;
        case qOperandKind::Label:
            return v >= 0 && v < f.code.targetCount && f.code.targets[v].chunk != nullptr;
        case qOperandKind::Function: return v >= 0 && v < module.functionCount;
        case qOperandKind::Formal:
            return v >= 0 && v < f.code.formalListCount && f.code.formalLists[v] != nullptr;
        // The interpreter reads the other operands as plain numbers (or not
        // at all), so any value is safe to run.
        case qOperandKind::None: case qOperandKind::Line: case qOperandKind::Count:
        case qOperandKind::Flag: case qOperandKind::Setting:
            return true;
        }
        return false;
    }

    bool check() const {
        std::vector<std::vector<bool>> scope;
        if (!checkChain(f.code.first, &scope)) return false;
        for (int k = 0; k < f.code.formalListCount; ++k) {
            const qExOpArray* head = f.code.formalLists[k];
            // An empty slot is no error by itself; checkOp refuses an op that refers to it.
            if (!head) continue;
            if (!checkChain(head, nullptr)) return false;
            // A formal expression ends with its 268, which stops the nested run.
            const qExOpArray* last = head;
            while (last->next) last = last->next;
            bool ends = false;
            for (const qExOpArray* c = head; c; c = c->next)
                for (int i = 0; i < c->count; ++i)
                    if (const_cast<qExOpArray*>(c)->opAt(i)->opcode == OP_NESTED_END) ends = true;
            if (!ends) return false;
        }
        for (int k = 0; k < f.code.targetCount; ++k) {
            const qExJumpTarget& t = f.code.targets[k];
            if (!t.chunk) continue;
            int ordinal = 0;
            const qExOpArray* c = f.code.first;
            // Turns the chunk pointer into its place in the code chain, which is also its row in
            // scope. A chunk from elsewhere, such as a formal list, is not found and is refused.
            while (c && c != t.chunk) { c = c->next; ++ordinal; }
            if (!c || t.index < 0 || t.index > c->count) return false;
            if (scope[ordinal][t.index]) return false;
        }
        return true;
    }
};

}  // namespace

bool qExModule::validate() const {
    if (!main()) return false;
    const int mainVars = main()->varCount;
    for (int i = 0; i < functionCount; ++i) {
        const qExFunction* f = functions[i];
        if (!f) return false;
        if (f->tagOnly) continue;
        if (f->isDll()) {
            if (f->dllIndex < 0 || f->dllIndex >= dllCount) return false;
            // Entry 0 is checked along with parameters 1 to paramCount; at -1 the loop does not
            // run.
            for (int k = 0; k <= f->paramCount; ++k) {
                // Native types run from VOID (0) to PTR (13).
                if (f->dllParams[k].nativeType > DLL_PTR) return false;
                const qBackFunc* cb = f->dllParams[k].callback;
                if (cb && !cb->sizesWithin(mainVars)) return false;
                for (int e = 0; cb && e < cb->count; ++e)
                    if (cb->kinds[e] > DLL_PTR) return false;
            }
            continue;
        }
        if (f->isExternal()) continue;
        if (f->paramCount >= 0 && (!f->vars || !f->vars[0])) return false;
        // Parameter slots may be null here, other slots may not. With paramCount 2, slot 0 and the
        // slots from 3 on must exist; with -1, all of them must.
        for (int k = (f->paramCount >= 0 ? f->paramCount + 1 : 0); k < f->varCount; ++k)
            if (!f->vars || !f->vars[k]) return false;
        CodeChecker checker{*this, *f, mainVars};
        if (!checker.check()) return false;
    }
    for (int i = 0; routes && i < routes->count; ++i) {
        if (routes->fromFunction[i] < 0 || routes->fromFunction[i] >= functionCount) return false;
        if (routes->toFunction[i] < 0 || routes->toFunction[i] >= functionCount) return false;
    }
    return true;
}
