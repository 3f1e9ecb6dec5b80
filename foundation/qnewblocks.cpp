// The blocks of the global operator new (see qnewblocks.h): the table of
// the C library's malloc and the table that carries each block's size, in
// the plain builds; the table of checked blocks in the AddressSanitizer
// build, where the sanitizer's runtime serves malloc.
#include "foundation/qnewblocks.h"
#include "foundation/qsanitized.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include <malloc.h>
#if TAV_SANITIZED
#include <sanitizer/allocator_interface.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>
#else
#include "foundation/qmemshared.h"
#endif

#if !TAV_SANITIZED
#include <dlfcn.h>
#include <gnu/libc-version.h>
#endif

namespace {

// A block of the malloc in use with `offset` bytes before the caller's
// `bytes` for a header of ours, aligned to `align` when that is more than
// malloc gives; null when it has no room.
void* mallocWithHead(std::size_t bytes, std::size_t align, std::size_t offset) noexcept {
    if (bytes > SIZE_MAX - offset) return nullptr;
    void* base = nullptr;
    if (align > alignof(std::max_align_t)) {
        if (posix_memalign(&base, align, bytes + offset) != 0) base = nullptr;
    } else {
        base = std::malloc(bytes + offset);
    }
    return base;
}

#if !TAV_SANITIZED
// ------------------------------------------------ the C library's malloc
// Blocks as malloc gives them, sized by their word. A long string's text
// lies on huge pages from its first byte, as an array's elements do (a
// string doubled to half a gigabyte faults in a few hundred pages instead
// of a quarter of a million).
void* makeFromLibrary(std::size_t bytes, std::size_t align, unsigned char, std::size_t* counted) noexcept {
    void* block = nullptr;
    if (align > alignof(std::max_align_t)) {
        if (posix_memalign(&block, align, bytes) != 0) block = nullptr;
    } else if (qmem::onHugePage(bytes, false)) {
        block = qmem::freshLarge(bytes, false);
        if (block) qmem::adviseHugePages(block, qNewWordBytes(qNewSizeWord(block)));
    } else {
        block = std::malloc(bytes);
    }
    if (block) *counted = qNewWordBytes(qNewSizeWord(block));
    return block;
}

std::size_t releaseFromLibrary(void* block, unsigned char, std::size_t, std::size_t) noexcept {
    const std::size_t counted = qNewWordBytes(qNewSizeWord(block));
    std::free(block);
    return counted;
}

constexpr qNewBlockMethods kFromLibrary = {makeFromLibrary, releaseFromLibrary};

// ------------------------------------------------ any other malloc
// Each block starts after a header of ours: the bytes it is counted as (the
// bytes asked and the header) and how far the block lies from what malloc
// gave (the header's 16 bytes keep the default alignment; an aligned block
// lies its alignment further).
struct Carried {
    std::size_t counted;
    std::size_t offset;
};
static_assert(sizeof(Carried) == alignof(std::max_align_t));

void* makeCarried(std::size_t bytes, std::size_t align, unsigned char, std::size_t* counted) noexcept {
    const std::size_t offset = align > sizeof(Carried) ? align : sizeof(Carried);
    void* base = mallocWithHead(bytes, align, offset);
    if (!base) return nullptr;
    char* block = static_cast<char*>(base) + offset;
    Carried* head = reinterpret_cast<Carried*>(block) - 1;
    head->counted = bytes + offset;
    head->offset = offset;
    *counted = head->counted;
    return block;
}

std::size_t releaseCarried(void* block, unsigned char, std::size_t, std::size_t) noexcept {
    const Carried* head = static_cast<const Carried*>(block) - 1;
    const std::size_t counted = head->counted;
    std::free(static_cast<char*>(block) - head->offset);
    return counted;
}

constexpr qNewBlockMethods kCarried = {makeCarried, releaseCarried};

// ------------------------------------------------ the choice
// Whether malloc, free, realloc and memalign as the process binds them lie
// in the C library itself: found by their addresses (dladdr takes no block),
// so that no allocator is called (one preloaded may not be up yet, and its
// start-up may call operator new). (Their other names, __libc_malloc and
// the like, prove nothing: tcmalloc defines those too.)
bool libraryMallocBound() noexcept {
    Dl_info library;
    if (!dladdr(reinterpret_cast<void*>(&gnu_get_libc_version), &library)) return false;
    for (void* bound : {reinterpret_cast<void*>(&malloc), reinterpret_cast<void*>(&free),
                        reinterpret_cast<void*>(&realloc), reinterpret_cast<void*>(&memalign)}) {
        Dl_info info;
        if (!dladdr(bound, &info) || info.dli_fbase != library.dli_fbase) return false;
    }
    return true;
}

// Whether the word reads what malloc_usable_size answers for a small, a
// medium and a mapped block and for aligned ones (the C library's malloc
// only: nothing here comes back to operator new).
bool wordReadsRight() noexcept {
    struct Probe {
        std::size_t bytes, align;
    };
    const Probe probes[] = {{24, 0}, {1000, 0}, {200000, 0}, {std::size_t{3} << 20, 0}, {1000, 64}, {std::size_t{3} << 20, 4096}};
    for (const Probe& p : probes) {
        void* block = nullptr;
        if (p.align == 0) {
            block = std::malloc(p.bytes);
        } else if (posix_memalign(&block, p.align, p.bytes) != 0) {
            block = nullptr;
        }
        if (!block) return false;
        const bool right = qNewWordBytes(qNewSizeWord(block)) == malloc_usable_size(block);
        std::free(block);
        if (!right) return false;
    }
    return true;
}

const qNewBlockMethods* chooseMethods() noexcept {
    return libraryMallocBound() && wordReadsRight() ? &kFromLibrary : &kCarried;
}
#else
// ------------------------------------------------ checked blocks
// Each block carries a header of its own, as the sanitizer's own operator
// new keeps the form of each block: 16 bytes just before the block,
// poisoned, saying by which form of new (single or array, which alignment)
// it was made and how many bytes were asked. The block itself comes from
// malloc, so the sanitizer still sees every overflow, use after free and
// leak; delete checks the header and reports a mismatch the sanitizer no
// longer can: new[] freed by delete or the reverse, a block of malloc freed
// by delete (it starts a chunk of malloc, which no block of new does), a
// sized delete of the wrong size or an aligned delete of the wrong
// alignment. A block of new given to free is caught by the sanitizer itself
// (no chunk of malloc starts there).
struct NewHead {
    std::uint64_t bytes;
    std::uint32_t magic;
    unsigned char form;
    unsigned char alignCode;  // 0: made without an alignment; else its log2 + 1
    std::uint16_t unused;
};
static_assert(sizeof(NewHead) == 16);
constexpr std::uint32_t kNewMagic = 0x54764e77;
// The largest alignment whose blocks delete finds without being told it.
constexpr std::size_t kMaxFoundAlign = std::size_t{1} << 24;

// The header read where the sanitizer must not look (it is poisoned, or a
// block of malloc's own bytes when the pointer is no block of new).
[[gnu::no_sanitize_address]] NewHead readHead(const void* block) noexcept {
    const volatile NewHead* at = static_cast<const volatile NewHead*>(block) - 1;
    NewHead head;
    head.bytes = at->bytes;
    head.magic = at->magic;
    head.form = at->form;
    head.alignCode = at->alignCode;
    head.unused = 0;
    return head;
}

const char* formName(unsigned char form, bool aligned) noexcept {
    if (form == kNewArray) return aligned ? "operator new[] (aligned)" : "operator new[]";
    return aligned ? "operator new (aligned)" : "operator new";
}

[[noreturn]] void reportMismatch(void* block, const char* what) noexcept {
    std::fprintf(stderr, "==%d==ERROR: operator new/delete mismatch on %p: %s\n", static_cast<int>(getpid()),
                 block, what);
    __sanitizer_print_stack_trace();
    __asan_describe_address(block);
    std::fflush(stderr);
    std::abort();
}

void* makeChecked(std::size_t bytes, std::size_t align, unsigned char form, std::size_t* counted) noexcept {
    const std::size_t offset = align > sizeof(NewHead) ? align : sizeof(NewHead);
    void* base = mallocWithHead(bytes, align, offset);
    if (!base) return nullptr;
    *counted = malloc_usable_size(base);
    void* block = static_cast<char*>(base) + offset;
    NewHead* head = static_cast<NewHead*>(block) - 1;
    unsigned char alignCode = 0;
    if (align != 0)
        while ((std::size_t{1} << alignCode) < align) ++alignCode;
    *head = NewHead{bytes, kNewMagic, form, static_cast<unsigned char>(align != 0 ? alignCode + 1 : 0), 0};
    ASAN_POISON_MEMORY_REGION(head, sizeof(NewHead));
    return block;
}

std::size_t releaseChecked(void* block, unsigned char form, std::size_t size, std::size_t align) noexcept {
    if (__sanitizer_get_ownership(block)) reportMismatch(block, "a block of malloc given to operator delete");
    // The chunk of malloc the block lies in starts a header's length or
    // its alignment before it.
    std::size_t offset = 0;
    for (std::size_t o = sizeof(NewHead); o <= kMaxFoundAlign && offset == 0; o *= 2)
        if (__sanitizer_get_ownership(static_cast<char*>(block) - o)) offset = o;
    const NewHead head = offset ? readHead(block) : NewHead{};
    const std::size_t madeAlign = head.alignCode ? std::size_t{1} << (head.alignCode - 1) : 0;
    if (head.magic != kNewMagic || offset != (madeAlign > sizeof(NewHead) ? madeAlign : sizeof(NewHead))) {
        // No block of new: the sanitizer reports the free of what malloc
        // never gave (or gave and took back).
        std::free(block);
        return 0;
    }
    char what[200];
    if (head.form != form) {
        std::snprintf(what, sizeof what, "a block of %s given to %s", formName(head.form, madeAlign != 0),
                      form == kNewArray ? "operator delete[]" : "operator delete");
        reportMismatch(block, what);
    }
    if (align != madeAlign) {
        std::snprintf(what, sizeof what, "a block made with alignment %zu freed with alignment %zu", madeAlign, align);
        reportMismatch(block, what);
    }
    if (size != 0 && size != head.bytes) {
        std::snprintf(what, sizeof what, "a sized delete of %zu bytes for a block of %llu", size,
                      static_cast<unsigned long long>(head.bytes));
        reportMismatch(block, what);
    }
    void* base = static_cast<char*>(block) - offset;
    const std::size_t counted = malloc_usable_size(base);
    std::free(base);
    return counted;
}

constexpr qNewBlockMethods kChecked = {makeChecked, releaseChecked};

const qNewBlockMethods* chooseMethods() noexcept { return &kChecked; }
#endif

std::atomic<const qNewBlockMethods*> gChosen{nullptr};

[[gnu::noinline]] const qNewBlockMethods* choose() noexcept {
    // Two threads that choose at once choose alike.
    const qNewBlockMethods* methods = chooseMethods();
    gChosen.store(methods, std::memory_order_relaxed);
    return methods;
}

}  // namespace

const qNewBlockMethods& qNewBlocks() noexcept {
    const qNewBlockMethods* methods = gChosen.load(std::memory_order_relaxed);
    return *(methods ? methods : choose());
}

bool qNewBlocksFromLibrary() noexcept {
#if TAV_SANITIZED
    return false;
#else
    return &qNewBlocks() == &kFromLibrary;
#endif
}
