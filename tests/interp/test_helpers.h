// Small builders shared by the interpreter tests.
#pragma once

#include "interp/qalloc.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qexstack.h"
#include "interp/qvar.h"

#include <cstdint>
#include <cstring>
#include <vector>

// A program variable with a name and no value.
inline qVar* namedVar(const char* name, int type) {
    // Only the type is set, so data stays null until something such as an assignment, createData
    // or declareShape makes the object. Tests rely on this to get RTE_UNDEFINED_VARIABLE.
    qVar* v = qVar::allocate();
    v->initEmpty(type);
    v->name = qStrDup(name);
    v->kind = VK_VARIABLE;
    v->flags = VF_PROGRAM;
    return v;
}

// A temporary scalar (flags 0) holding a real or complex value.
inline qVar* realTemp(double x) {
    qVar* v = qVar::allocate();
    int err = 0;
    // Rank 0 with no extents makes a scalar whose data object is in place, ready for setReal. The
    // local err is not passed on, so build temporaries before opening a qMemFailureScope.
    v->initShaped(VK_VARIABLE, VT_REAL, 0, nullptr, &err);
    v->data->setReal(x);
    return v;
}

inline qVar* complexTemp(double re, double im) {
    qVar* v = qVar::allocate();
    int err = 0;
    v->initShaped(VK_VARIABLE, VT_COMPLEX, 0, nullptr, &err);
    v->data->setReal(re);
    v->data->setImag(im);
    return v;
}

inline qVar* stringTemp(const char* s) {
    qVar* v = qVar::allocate();
    int err = 0;
    v->initShaped(VK_VARIABLE, VT_STRING, 0, nullptr, &err);
    v->data->setString(s);
    return v;
}

// A program function with the given variables (entry 0 first) and code.
inline qExFunction* programFunction(const char* name, int paramCount, std::vector<qVar*> vars,
                                    const std::vector<qExOp>& code, int labels = 0,
                                    int formals = 0) {
    auto* f = qNew<qExFunction>();
    f->tag = qExFunction::TAG_PROGRAM;
    f->name = qStrDup(name);
    // Both names share one string; routeName is not a second copy.
    f->routeName = f->name;
    f->paramCount = static_cast<int16_t>(paramCount);
    f->varCount = static_cast<int16_t>(vars.size());
    f->vars = qNewArray<qVar*>(static_cast<long>(vars.size()));
    // The pointers are taken over as they are, so the function refers to the caller's variables
    // and not to copies.
    for (std::size_t i = 0; i < vars.size(); ++i) f->vars[i] = vars[i];
    if (paramCount >= 0) {
        // One slot more than paramCount, so an index into vars also fits here with entry 0
        // included: two parameters give slots 0 to 2. A negative paramCount gets none of these
        // arrays.
        f->paramOwned = qNewArray<uint8_t>(paramCount + 1);
        f->paramNames = qNewArray<char*>(paramCount + 1);
        f->savedDisplayNames = qNewArray<const char*>(paramCount + 1);
        f->paramTypes = qNewArray<uint8_t>(paramCount + 1);
    }
    f->makeStacks(4, 2);
    if (!code.empty()) f->code.build(code.data(), static_cast<int>(code.size()), labels, formals);
    if (formals > 0) f->makeFormalArgument();
    // Read from the built code, so this must come after build; an empty code vector skips build.
    f->hasCode = f->code.first ? 1 : 0;
    f->useMark = paramCount < 0 ? 1 : 0;
    return f;
}

inline qExModule* moduleOf(std::vector<qExFunction*> functions) {
    auto* m = qNew<qExModule>(nullptr);
    m->functionCount = static_cast<int16_t>(functions.size());
    m->functions = qNewArray<qExFunction*>(static_cast<long>(functions.size()));
    for (std::size_t i = 0; i < functions.size(); ++i) {
        m->functions[i] = functions[i];
        // External functions keep the modules they came with; the others are bound to m for both
        // running and routing.
        if (!functions[i]->isExternal()) functions[i]->boundModule = functions[i]->routeModule = m;
    }
    m->commonList = qNew<qGlobalVarList>();
    m->commonList->init(0);
    m->status = 1;
    return m;
}
