// Counts read from a stream size tables before their entries are read. A
// damaged count must not make a reader allocate more than the rest of the
// stream could possibly describe.
#pragma once

#include "foundation/qstream.h"

#include <cstdint>
#include <cstdio>

// Bytes left between the read position and the end of the file; the
// largest value when the stream cannot tell.
inline uint64_t qStreamRemaining(qFileStream& s) {
    if (!s.handle) return 0;
    long here = std::ftell(s.handle);
    if (here < 0 || std::fseek(s.handle, 0, SEEK_END) != 0) return UINT64_MAX;
    long end = std::ftell(s.handle);
    std::fseek(s.handle, here, SEEK_SET);
    return end >= here ? static_cast<uint64_t>(end - here) : 0;
}

// True when `count` entries of at least `minBytes` each can still follow.
inline bool qStreamCanHold(qFileStream& s, int64_t count, uint64_t minBytes) {
    if (count < 0) return false;
    return static_cast<uint64_t>(count) * minBytes <= qStreamRemaining(s);
}
