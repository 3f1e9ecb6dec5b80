// How the blocks of the global operator new are made, freed and sized: one
// small table of entry points, chosen once before the first block, with an
// implementation for each kind of malloc the process may find itself on.
//  - The C library's own malloc: blocks as it gives them, each sized by the
//    word it keeps just before the block (qNewSizeWord, the one reader of
//    that word; the quick path of qmemnew.cpp reads it too).
//  - Any other malloc (one a user preloads: jemalloc, tcmalloc, mimalloc;
//    or ThreadSanitizer's): each block carries a header of ours with the
//    bytes it is counted as, so that counting asks that allocator nothing.
//    (tcmalloc's malloc_usable_size starts tcmalloc up on its first call,
//    and its start-up calls operator new, which asked again, without end.)
//  - The AddressSanitizer build: a checked header per block (its form, its
//    alignment, the bytes asked), poisoned, so that a delete that does not
//    match its new is reported, which the sanitizer cannot see any more
//    once operator new is ours.
// Choosing calls no allocator that might call operator new: the C library's
// malloc is recognised by its address alone.
#pragma once

#include <cstddef>
#include <cstdint>

// The form of new a block was made by, which its delete must match.
enum qNewForm : unsigned char { kNewSingle = 1, kNewArray = 2 };

struct qNewBlockMethods {
    // A block of at least `bytes` (more than 0) aligned to `align` (0: the
    // default alignment), made by `form`; *counted receives the bytes the
    // budget counts it as. Null when the allocator has none.
    void* (*make)(std::size_t bytes, std::size_t align, unsigned char form, std::size_t* counted) noexcept;
    // Frees a block of make and answers the bytes it was counted as. `form`
    // is the delete's; `size` what a sized delete names (0: none), `align`
    // what an aligned one names (0: none).
    std::size_t (*release)(void* block, unsigned char form, std::size_t size, std::size_t align) noexcept;
};

// The methods in use (chosen at the first call).
const qNewBlockMethods& qNewBlocks() noexcept;
// Whether they are the C library's: its blocks' sizes may be read from the
// size word (qNewSizeWord) without asking.
bool qNewBlocksFromLibrary() noexcept;

// The C library's size word of a block: its size with the header, in the
// word just before the block; the low three bits are flags, of which
// kSizeWordMapped marks a block in a mapping of its own (with a word more of
// header). Read only for blocks of the C library's malloc.
inline constexpr std::size_t kSizeWordFlags = 7;
inline constexpr std::size_t kSizeWordMapped = 2;

[[gnu::always_inline]] inline std::size_t qNewSizeWord(const void* block) noexcept {
    // The word lies outside the block malloc gave; the compiler is not told
    // where the address came from, so that it neither warns nor assumes.
    auto at = reinterpret_cast<std::uintptr_t>(block) - sizeof(std::size_t);
    asm("" : "+r"(at));
    return *reinterpret_cast<const std::size_t*>(at);
}

// The bytes a block holds, from its word: what malloc_usable_size answers.
// A block below the mapping threshold (every block of the quick path) has
// one word of header: qNewSmallBytes.
[[gnu::always_inline]] inline std::size_t qNewSmallBytes(std::size_t word) noexcept {
    return (word & ~kSizeWordFlags) - sizeof(std::size_t);
}
[[gnu::always_inline]] inline std::size_t qNewWordBytes(std::size_t word) noexcept {
    return qNewSmallBytes(word) - ((word & kSizeWordMapped) ? sizeof(std::size_t) : 0);
}
