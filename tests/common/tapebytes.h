// The bytes a tape holds, and the bytes a record writes to a tape, for the
// tests that compare records byte for byte.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/qstream.h"

template <class Bytes = std::vector<uint8_t>> Bytes tavTapeBytes(const qTape& t) {
    return Bytes(t.buffer(), t.buffer() + t.position());
}

// What r.writeToTape writes, on a tape of its own.
template <class Bytes = std::vector<uint8_t>, class Record> Bytes tavWrittenTape(const Record& r) {
    qTape t(64);
    r.writeToTape(t);
    return tavTapeBytes<Bytes>(t);
}
