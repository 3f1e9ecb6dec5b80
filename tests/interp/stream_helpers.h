// Byte-level helpers for stream tests: a qFileStream over an anonymous
// temporary file, written and read back as a byte vector.
#pragma once

#include "foundation/qstream.h"

#include <cstdint>
#include <cstdio>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A stream open for writing and reading on a fresh anonymous file.
inline void openScratch(qFileStream& s) {
    s.handle = std::tmpfile();
    s.error = s.handle ? 0 : 1;
}

// Everything written to the scratch stream so far.
inline Bytes scratchBytes(qFileStream& s) {
    Bytes out;
    if (!s.handle) return out;
    std::fflush(s.handle);
    long end = std::ftell(s.handle);
    std::rewind(s.handle);
    out.resize(static_cast<std::size_t>(end));
    if (end > 0 && std::fread(out.data(), 1, out.size(), s.handle) != out.size()) out.clear();
    return out;
}

// A stream positioned at the start of the given bytes.
inline void openReader(qFileStream& s, const Bytes& bytes) {
    openScratch(s);
    if (!s.handle) return;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), s.handle);
    std::rewind(s.handle);
}

template <class Writer>
Bytes bytesOf(Writer&& write) {
    qFileStream s;
    openScratch(s);
    write(s);
    return scratchBytes(s);
}

inline void putI16(Bytes& b, int v) { b.push_back(uint8_t(v & 0xFF)); b.push_back(uint8_t((v >> 8) & 0xFF)); }
inline void putI32(Bytes& b, int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t((uint32_t(v) >> (8 * i)) & 0xFF));
}
