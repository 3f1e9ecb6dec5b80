// Shared pieces of the numerical library: the owner value that every routine
// called by the value kinds receives (and does not use), and bit tests that
// read the upper word of a double the way the routines' zero tests need.
#pragma once

#include <cstdint>
#include <cstring>

class qData;

namespace qnum {

// The upper 32 bits of a double's representation.
inline std::uint32_t upperWord(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return static_cast<std::uint32_t>(bits >> 32);
}

// True for zero and for magnitudes so small (below about 2^-1042) that the
// upper word without its sign bit is zero.
inline bool isNegligible(double v) { return (upperWord(v) & 0x7fffffffu) == 0; }

} // namespace qnum
