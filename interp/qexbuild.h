// Building compiled modules from the compiler's result. The compiler's
// records (functions, symbols, instruction lists, routes, DLL parameters)
// belong to the compiler, which links against this library; the builders
// are templates over those records so that this library needs none of the
// compiler's headers. The compiler instantiates them with its own types.
#pragma once

#include "interp/qalloc.h"
#include "interp/qexmodule.h"
#include "interp/qexstack.h"
#include "interp/qsymbolstate.h"
#include "interp/qvar.h"

#include <cstring>
#include <vector>

namespace qExBuild {

// Copies the compiler's instruction list into an array for the op-list
// builder; false when memory ran out.
template <class OpcodeList>
bool collectOps(const OpcodeList& list, std::vector<qExOp>& out) {
    try {
        // Written in place up to the count the list keeps (a push per op
        // checked the room every time); any node past it is appended.
        out.resize(list.count > 0 ? static_cast<std::size_t>(list.count) : 0);
        qExOp* const to = out.data();
        const std::size_t room = out.size();
        std::size_t k = 0;
        auto* n = list.head;
        for (; n && k < room; n = n->next, ++k) to[k] = {n->opcode, n->operand};
        out.resize(k);
        for (; n; n = n->next) out.push_back({n->opcode, n->operand});
    } catch (...) {
        return false;
    }
    return true;
}

// The symbol's name for a new owner (Symbol::takeName: its own block, or a
// copy of a name kept inside the record); false when the copy cannot be had.
template <class Symbol>
bool takeName(Symbol* s, char*& out) {
    out = nullptr;
    if (!s->name) return true;
    out = s->takeName();
    return out != nullptr;
}

template <class Symbol>
qVar* variableFrom(Symbol* s, int* err) {
    // A String constant's value is a copy of its text; every other symbol
    // hands its text to the variable.
    const bool keepsText = s->kind == VK_CONSTANT && s->typeKind == VT_STRING;
    char* text = s->name;
    if (!keepsText && !takeName(s, text)) { *err = RTE_OUT_OF_MEMORY; return nullptr; }
    qVar* v = qVar::allocate();
    if (!v) {
        if (!keepsText) qFree(text);
        *err = RTE_OUT_OF_MEMORY;
        return nullptr;
    }
    v->initFromSymbol(text, s->kind, s->typeKind, s->rank, s->targetFunction, s->refCallee,
                      s->refArgument, err);
    v->flags |= VF_PROGRAM;
    return v;
}

template <class DParam>
bool dllParamFrom(qDllParam& p, const DParam& d) {
    p.nativeType = d.nativeType;
    p.dims = d.dims;
    p.byValue = d.byValue;
    p.extent1 = d.extent1;
    p.extent2 = d.extent2;
    if (p.nativeType != DLL_FUNCTION) return true;
    int n = 0;
    for (auto* e = d.subHead; e; e = e->next) ++n;
    if (n == 0) return false;
    p.callback = qNew<qBackFunc>();
    if (!p.callback || !p.callback->allocate(n)) {
        p.destroyCallback();
        return false;
    }
    int i = 0;
    for (auto* e = d.subHead; e; e = e->next, ++i) {
        p.callback->kinds[i] = e->nativeType;
        p.callback->dimCounts[i] = e->dims;
        p.callback->byValue[i] = e->byValue;
        p.callback->sizeKinds[i] = static_cast<int8_t>(e->extentMode);
        p.callback->size1[i] = e->extent1;
        p.callback->size2[i] = e->extent2;
    }
    int args = n - 1;
    for (int k = 1; k < n; ++k)
        if (p.callback->kinds[k] == DLL_STRUCTURE) --args;
    p.callback->argCount = static_cast<int16_t>(args);
    return true;
}

}  // namespace qExBuild

// Fills a constructed instance from the compiler's record of one function
// (null symbol: the main function). Failure leaves hasCode 0. releaseCode:
// the record's instruction list is given back once its ops are copied (a
// build that ends the compiler's use of its records).
template <class Function>
void qBuildExFunction(qExFunction& x, Function* f, qExModule* m, bool releaseCode = false) {
    if (!f) return;
    auto* s = f->symbol;
    if (s && s->state < SYM_ASSIGNED) {
        // An external declaration: called here, defined elsewhere.
        x.tag = qExFunction::TAG_EXTERNAL;
        if (!s->name) return;
        if (!qExBuild::takeName(s, x.name)) return;
        x.hasCode = 1;
        x.paramCount = s->owner;
        x.routeName = x.name;
        if (const char* dot = std::strchr(x.name, '.')) {
            std::size_t n = static_cast<std::size_t>(dot - x.name);
            x.moduleName = static_cast<char*>(qAlloc(n + 1));
            if (!x.moduleName) { x.hasCode = 0; return; }
            std::memcpy(x.moduleName, x.name, n);
            x.moduleName[n] = 0;
            x.routeName = dot + 1;
        }
        if (x.paramCount < 0) x.paramCount = 0;
        x.paramTypes = qNewArray<uint8_t>(x.paramCount + 1);
        if (!x.paramTypes) { x.hasCode = 0; return; }
        for (int i = 1; i <= x.paramCount; ++i) x.paramTypes[i] = static_cast<uint8_t>(f->pendingArgTypes.pop(1));
        return;
    }
    x.useMark = (s && s->state == SYM_ASSIGNED_READ) ? 0 : 1;
    x.boundModule = x.routeModule = m;
    if (s) {
        if (!qExBuild::takeName(s, x.name)) return;
        x.routeName = x.name;
    }
    int err = 0;
    if (f->dllCallKind != DLL_CALL_NONE) {
        x.tag = qExFunction::TAG_DLL;
        x.varCount = 1;
        x.vars = qNewArray<qVar*>(1);
        if (!x.vars) return;
        qVar* result = qVar::allocate();
        if (!result) return;
        x.vars[0] = result;
        result->initShaped(VK_VARIABLE, s && s->typeKind == DLL_COMPLEX ? VT_COMPLEX : VT_REAL, 0, nullptr, &err);
        result->flags |= VF_PROGRAM;
        x.paramCount = s ? s->owner : 0;
        if (x.paramCount < 0) return;
        x.dllParams = qNewArray<qDllParam>(x.paramCount + 1);
        if (!x.dllParams) return;
        x.dllParams[0].nativeType = s ? static_cast<uint8_t>(s->typeKind) : 0;
        auto* d = f->paramHead;
        for (int i = 1; i <= x.paramCount; ++i, d = d->next) {
            if (!d || !qExBuild::dllParamFrom(x.dllParams[i], *d)) return;
            if (x.dllParams[i].nativeType == DLL_FUNCTION && !x.dllParams[i].callback) return;
        }
        if (!x.dllFunc.allocate(x.paramCount + 1, f->dllAlias)) return;
        f->dllAlias = nullptr;
        if (s && s->typeKind > DLL_VOID) {
            x.dllFunc.typeCodes[0] = x.dllParams[0].nativeType;
            if (result->data) x.dllFunc.argSlots[0] = result->data->dataPointer();
        }
        const int kind = f->dllCallKind;
        // A variable's declaration gives DLL_POP_READ_VAR or DLL_POP_WRITE_VAR.
        static_assert(DLL_CALL_DFUNC - DLL_CALL_READ_VAR == DLL_POP_READ_VAR &&
                      DLL_CALL_DFUNC - DLL_CALL_WRITE_VAR == DLL_POP_WRITE_VAR);
        x.dllFunc.popBytes = static_cast<int16_t>(kind <= DLL_CALL_DFUNC ? 0 : DLL_CALL_DFUNC - kind);
        x.buildTypeCodes(x.paramCount + 1);
        if (kind == DLL_CALL_DFUNC) {
            for (int i = 1; i <= x.paramCount; ++i) {
                int code = x.dllFunc.typeCodes[i];
                x.dllFunc.popBytes = static_cast<int16_t>(x.dllFunc.popBytes +
                                                          (code == DLL_DOUBLE ? 8 : code == DLL_COMPLEX ? 16 : code ? 4 : 0));
            }
        }
        x.dllIndex = static_cast<int16_t>(f->dllIndex);
        x.hasCode = 1;
        return;
    }
    x.tag = qExFunction::TAG_PROGRAM;
    x.paramCount = s ? s->owner : -1;
    if (x.paramCount >= 0) {
        x.paramOwned = qNewArray<uint8_t>(x.paramCount + 1);
        x.paramNames = qNewArray<char*>(x.paramCount + 1);
        x.savedDisplayNames = qNewArray<const char*>(x.paramCount + 1);
        x.paramTypes = qNewArray<uint8_t>(x.paramCount + 1);
        if (!x.paramOwned || !x.paramNames || !x.savedDisplayNames || !x.paramTypes) return;
    }
    // Counts past the 16-bit fields are refused by the compiler; a record
    // that still holds one is not built rather than wrapped.
    if (f->variableCount > 0x7FFF) return;
    x.varCount = static_cast<int16_t>(f->variableCount);
    if (x.varCount > 0) {
        x.vars = qNewArray<qVar*>(x.varCount);
        if (!x.vars) return;
    }
    int i = 0;
    for (auto* v = f->variables.head; v && i < x.varCount; v = v->next, ++i) {
        if (x.paramCount >= 0 && i >= 1 && i <= x.paramCount) {
            if (!qExBuild::takeName(v, x.paramNames[i])) return;
            x.paramTypes[i] = static_cast<uint8_t>(v->typeKind);
            continue;
        }
        x.vars[i] = qExBuild::variableFrom(v, &err);
        if (!x.vars[i] || err > RTE_LAST_WARNING) return;
        if (i == 0 && x.paramCount >= 0) x.paramTypes[0] = static_cast<uint8_t>(v->typeKind);
    }
    if (f->formalCount > 0 && !x.makeFormalArgument()) return;
    if (!x.makeStacks(f->maxDepth + 1, f->maxIndexDepth + 1)) return;
    std::vector<qExOp> ops;
    if (!qExBuild::collectOps(f->code, ops)) return;
    if constexpr (requires { f->code.clear(); f->pendingLine = nullptr; }) {
        if (releaseCode) {
            f->pendingLine = nullptr;  // pointed into the list
            f->code.clear();
        }
    }
    if (x.code.build(ops.data(), static_cast<int>(ops.size()), f->labelCount, f->formalCount) == 0)
        x.hasCode = x.code.first ? 1 : 0;
}

// Builds the whole module from the parser's result: functions, literal
// pool, COMMON list, reroutings and DLL names. A failed build leaves
// status 0; the caller destroys the module. releaseCode: each function's
// instruction list is given back as soon as it is built, so that the
// functions built after it take that memory instead of fresh pages (the
// lists of a long module are megabytes; the caller is done with them).
template <class Parser>
void qBuildExModule(qExModule& m, Parser* p, bool releaseCode = false) {
    m.status = 0;
    if (!p || !p->mainFunction) return;
    auto* mainF = p->mainFunction;
    const int n = mainF->functionCount;
    if (n < 1 || n > 0x7FFF) return;
    m.functions = qNewArray<qExFunction*>(n);
    if (!m.functions) return;
    m.functionCount = static_cast<int16_t>(n);
    m.functions[0] = qNew<qExFunction>();
    if (!m.functions[0]) return;
    qBuildExFunction(*m.functions[0], mainF, &m, releaseCode);
    int k = 1;
    for (auto* c = mainF->children.head; c && k < n; c = c->next, ++k) {
        m.functions[k] = qNew<qExFunction>();
        if (!m.functions[k]) return;
        qBuildExFunction(*m.functions[k], c, &m, releaseCode);
        if (!m.functions[k]->hasCode) return;
    }
    if (k < n) return;
    if (p->constantCount > 0x7FFF) return;
    if (p->constantCount > 0) {
        m.constants = qNewArray<qVar*>(p->constantCount);
        if (!m.constants) return;
        m.constantCount = static_cast<int16_t>(p->constantCount);
        int c = 0, err = 0;
        for (auto* s = p->literalPool.head; s && c < m.constantCount; s = s->next, ++c) {
            m.constants[c] = qExBuild::variableFrom(s, &err);
            if (!m.constants[c] || err > RTE_LAST_WARNING) return;
        }
    }
    std::vector<const char*> names;
    for (auto* s = mainF->commonNames.head; s; s = s->next) names.push_back(s->name);
    m.commonList = qNew<qGlobalVarList>();
    if (!m.commonList) return;
    m.commonList->build(names.data(), static_cast<int>(names.size()), *m.functions[0]);
    if (!m.commonList->ok) return;
    if (p->routes.count > 0) {
        m.routes = qNew<qExFuncRoute>();
        if (!m.routes) return;
        m.routes->init(p->routes.count);
        if (!m.routes->ok) return;
        int r = 0;
        for (auto* e = p->routes.head; e && r < m.routes->count; e = e->next, ++r) {
            m.routes->fromFunction[r] = e->fromFunction;
            m.routes->toFunction[r] = e->toFunction;
            m.routes->line[r] = e->line;
        }
        m.routes->count = r;
    }
    int d = 0;
    for (auto* s = p->dllNames.head; s; s = s->next) ++d;
    if (d > 0x7FFF) return;
    if (d > 0) {
        m.dllNames = qNewArray<char*>(d);
        m.dllHandles = qNewArray<void*>(d);
        if (!m.dllNames || !m.dllHandles) return;
        m.dllCount = static_cast<int16_t>(d);
        int i = 0;
        for (auto* s = p->dllNames.head; s; s = s->next, ++i)
            if (!qExBuild::takeName(s, m.dllNames[i])) return;
    }
    m.status = m.functions[0]->hasCode;
}
