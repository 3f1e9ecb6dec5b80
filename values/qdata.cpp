/*
 * Backs value objects with qAlloc and qFree, and builds the shared empty string on first call.
 */
#include "values/qdata.h"

#include "foundation/qmemory.h"

const std::string& qEmptyString() {
    static const std::string empty;
    return empty;
}

void* qData::operator new(std::size_t bytes) noexcept { return qAlloc(bytes); }

void qData::operator delete(void* block) noexcept { qFree(block); }
