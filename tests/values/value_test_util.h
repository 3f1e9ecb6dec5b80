// Small builders shared by the value tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "values/qboolarray.h"
#include "values/qrealarray.h"
#include "values/qstrarray.h"

// Builds real, bool and string arrays for tests and copies their elements back out for comparison.
// The builders return a Vec, which owns the array and keeps its length beside it. The readers take
// the bare array and a count, so a test passes *v and v.dims[0].
struct qDataDeleter {
    void operator()(qData* d) const {
        d->freeElements(nullptr);
        delete d;
    }
};
template <class T> using qOwned = std::unique_ptr<T>;

// An array together with its dimension vector, as a variable holds them.
template <class A> struct Vec {
    std::unique_ptr<A> v;
    // One dimension, equal to the element count given at construction; nothing here updates it
    // later.
    uint32_t dims[1];
    A* operator->() const { return v.get(); }
    A& operator*() const { return *v; }
};

inline Vec<qRealArray> realVec(std::initializer_list<double> xs) {
    Vec<qRealArray> r{std::make_unique<qRealArray>(static_cast<uint32_t>(xs.size())), {static_cast<uint32_t>(xs.size())}};
    uint32_t i = 0;
    for (double x : xs) r.v->realData()[i++] = x;
    return r;
}

inline Vec<qRealArray> realVecN(uint32_t n) {
    return Vec<qRealArray>{std::make_unique<qRealArray>(n), {n}};
}

inline Vec<qRealArray> realVecFrom(const std::vector<double>& xs) {
    auto r = realVecN(static_cast<uint32_t>(xs.size()));
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    // The 8 is the size of a double.
    if (!xs.empty()) std::memcpy(r->realData(), xs.data(), xs.size() * 8);
    return r;
}

inline Vec<qBoolArray> boolVec(std::initializer_list<int> xs) {
    Vec<qBoolArray> r{std::make_unique<qBoolArray>(static_cast<uint32_t>(xs.size())), {static_cast<uint32_t>(xs.size())}};
    uint32_t i = 0;
    // Keeps the number as given instead of reducing it to 0 or 1: a 2 is stored as 2, and bools()
    // reads back 2.
    for (int x : xs) r.v->boolData()[i++] = static_cast<char>(x);
    return r;
}

inline Vec<qBoolArray> boolVecN(uint32_t n) { return Vec<qBoolArray>{std::make_unique<qBoolArray>(n), {n}}; }

inline Vec<qStrArray> strVec(std::initializer_list<const char*> xs, bool withList = false) {
    Vec<qStrArray> r{std::make_unique<qStrArray>(static_cast<uint32_t>(xs.size()), withList),
                     {static_cast<uint32_t>(xs.size())}};
    uint32_t i = 0;
    for (const char* x : xs) r.v->setStringAt(i++, x);
    return r;
}

inline Vec<qStrArray> strVecN(uint32_t n) { return Vec<qStrArray>{std::make_unique<qStrArray>(n), {n}}; }

// n must not exceed the array's length, as nothing checks it. The result is a copy, so later
// changes to the array don't show in it.
inline std::vector<double> elems(const qData& a, uint32_t n) {
    return std::vector<double>(a.realData(), a.realData() + n);
}
inline std::vector<int> bools(const qData& a, uint32_t n) {
    std::vector<int> r;
    for (uint32_t i = 0; i < n; ++i) r.push_back(a.boolData()[i]);
    return r;
}
inline std::vector<std::string> strs(const qData& a, uint32_t n) {
    return std::vector<std::string>(a.stringData(), a.stringData() + n);
}
