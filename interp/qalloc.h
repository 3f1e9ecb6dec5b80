// Records of the interpreter live in blocks from qAlloc, so that running out
// of memory is a reported failure (run-time error 35, a failed build or
// read) and tests can make any one of those allocations fail.
#pragma once

#include "foundation/qmemory.h"

#include <cstring>
#include <new>
#include <utility>

template <class T, class... A>
T* qNew(A&&... args) noexcept {
    void* block = qAlloc(sizeof(T), true);
    if (!block) return nullptr;
    return new (block) T(std::forward<A>(args)...);
}

// As qNew, for a class whose constructor sets every byte that is ever read
// (a chunk of several kilobytes that zeroes its own array): the block is not
// zeroed first as well.
template <class T, class... A>
T* qNewInitialized(A&&... args) noexcept {
    void* block = qAlloc(sizeof(T), false);
    if (!block) return nullptr;
    return new (block) T(std::forward<A>(args)...);
}

template <class T>
void qDelete(T* object) noexcept {
    if (!object) return;
    object->~T();
    qFree(object);
}

// A zeroed array of n trivially constructible elements; null for n <= 0 or
// when the block cannot be had.
template <class T>
T* qNewArray(long n) noexcept {
    if (n <= 0) return nullptr;
    return static_cast<T*>(qAlloc(sizeof(T) * static_cast<std::size_t>(n), true));
}

// An owned copy of a NUL-terminated text (null for null or on failure).
inline char* qStrDup(const char* text) noexcept {
    if (!text) return nullptr;
    std::size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(qAlloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}
