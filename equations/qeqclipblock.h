// The equation clipboard's private block read from outside bytes: its
// parts found and checked before anything is pasted (qEqWriter writes and
// pastes blocks, qeqclipblock.cpp). A block that fails any check is not
// pasted at all.
#pragma once

#include <cstddef>
#include <cstdint>

// The most positions an equation holds, pasted fragment included.
inline constexpr int EQ_MAX_CLIP_POSITIONS = 32667;
// The stored runs a block carries.
inline constexpr int EQ_CLIP_RUN_COUNT = 10;

struct qEqClipBlock {
    int count = 0;                          // N positions
    const unsigned char* kinds = nullptr;   // N kinds
    const unsigned char* chars = nullptr;   // N characters
    const unsigned char* runs = nullptr;    // the ten runs' saved ranges
    std::size_t runsSize = 0;
    // Where the fontNumber run's (int16 value, byte length) pairs start in
    // runs, and how many there are.
    std::size_t fontEntriesAt = 0;
    int fontEntries = 0;
};

// True when the block is exactly 4 + 2N + the runs' size long, N is 1 to
// EQ_MAX_CLIP_POSITIONS, the two layers are a balanced stretch of one slot
// that passes the record's rules for slot content, and each of the ten
// runs has entries of 1 to 255 positions adding up to N; out then points
// into data.
bool eqReadClipBlock(const unsigned char* data, std::size_t size, qEqClipBlock& out);
