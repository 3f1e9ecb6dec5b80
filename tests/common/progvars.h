// Program variables made for the tests of the objects that show them
// (tables, variable views, graphs, images): real vectors and scalars named
// and flagged as a run's own variables are.
#pragma once

#include <cstdint>
#include <vector>

#include "interp/qalloc.h"
#include "interp/qvar.h"

// A real vector as a program's variable of that name; the caller destroys
// it (qVar::destroy).
inline qVar* tavRealVector(const char* name, const std::vector<double>& values) {
    qVar* v = qVar::allocate();
    int err = 0;
    uint32_t n = uint32_t(values.size());
    v->initShaped(VK_VARIABLE, VT_REAL, 1, &n, &err);
    for (uint32_t i = 0; i < n; ++i) v->data->realData()[i] = values[i];
    v->name = qStrDup(name);
    v->flags = VF_PROGRAM;
    return v;
}

// The variables of one test, destroyed with it.
struct TavVars {
    std::vector<qVar*> list;
    TavVars() = default;
    TavVars(const TavVars&) = delete;
    TavVars& operator=(const TavVars&) = delete;
    ~TavVars() {
        for (qVar* v : list) qVar::destroy(v);
    }
    qVar* vector(const std::vector<double>& values, const char* name = "v") {
        list.push_back(tavRealVector(name, values));
        return list.back();
    }
    qVar* scalar(double value, const char* name = "s") {
        qVar* v = qVar::allocate();
        int err = 0;
        v->initShaped(VK_VARIABLE, VT_REAL, 0, nullptr, &err);
        v->data->setReal(value);
        return named(v, name);
    }
    // A variable made elsewhere, named as the program's and kept.
    qVar* named(qVar* v, const char* name) {
        v->name = qStrDup(name);
        v->flags = VF_PROGRAM;
        list.push_back(v);
        return v;
    }
};
