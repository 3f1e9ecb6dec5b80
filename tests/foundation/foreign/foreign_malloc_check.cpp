// Run with the planted allocator of foreign_malloc.c loaded (LD_PRELOAD):
// the blocks of operator new carry their own sizes (what was asked, and a
// header of at most the block's alignment or 16 bytes), never the wrong
// size the planted allocator leaves where the C library keeps its size
// word, in every form and size; freed they leave the count where it was.
// Exits 0 when all holds, 1 with a line per fault otherwise.
#include "foundation/qmemory.h"

#include <cstdio>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include <dlfcn.h>

namespace {
int gFaults = 0;

// Whether a block of `bytes` asked was counted as the bytes and a header of
// at most `header` (the planted allocator's word would say 8 KiB more).
bool carried(std::uint64_t counted, std::size_t bytes, std::size_t header) {
    return counted >= bytes && counted <= bytes + header;
}

void check(bool ok, const char* what, std::size_t bytes) {
    if (ok) return;
    std::fprintf(stderr, "foreign_malloc_check: %s (%zu bytes)\n", what, bytes);
    ++gFaults;
}
}  // namespace

int main() {
    auto calls = reinterpret_cast<unsigned long (*)()>(dlsym(RTLD_DEFAULT, "tav_foreign_malloc_calls"));
    if (!calls) {
        std::fprintf(stderr, "foreign_malloc_check: the planted allocator is not loaded (LD_PRELOAD)\n");
        return 1;
    }
    const unsigned long callsBefore = calls();
    const std::size_t sizes[] = {1, 24, 100, 1000, 5000, 100000, std::size_t{3} << 19, std::size_t{5} << 20};
    for (std::size_t bytes : sizes) {
        const std::uint64_t before = qMemHeldBytes();
        char* p = new char[bytes];
        check(carried(qMemHeldBytes() - before, bytes, 16), "new[] counted as its own header says", bytes);
        delete[] p;
        check(qMemHeldBytes() == before, "delete[] gives the count back", bytes);
        for (std::size_t align : {std::size_t{64}, std::size_t{4096}}) {
            void* q = ::operator new(bytes, std::align_val_t{align});
            check(reinterpret_cast<std::uintptr_t>(q) % align == 0, "aligned new is aligned", bytes);
            check(carried(qMemHeldBytes() - before, bytes, align), "aligned new counted as its own header says",
                  bytes);
            ::operator delete(q, std::align_val_t{align});
            check(qMemHeldBytes() == before, "aligned delete gives the count back", bytes);
        }
    }
    // Many short strings and a growing vector: back where they started.
    const std::uint64_t before = qMemHeldBytes();
    {
        std::vector<std::string> words;
        for (int i = 0; i < 20000; ++i) words.push_back(std::string(20 + i % 50, 'a'));
    }
    check(qMemHeldBytes() == before, "strings and their vector leave the count where it was", 0);
    check(!qMemNewSizesFromHeapWord(), "the C library's size word is not read under another allocator", 0);
    check(calls() > callsBefore, "the planted allocator served the blocks", 0);
    if (gFaults == 0) std::printf("foreign_malloc_check: all blocks counted by the sizes they carry\n");
    return gFaults == 0 ? 0 : 1;
}
