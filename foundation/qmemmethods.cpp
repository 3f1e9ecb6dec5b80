// The table of block methods (qmemshared.h), one of three, chosen once:
//  - the C library's own malloc: its blocks as they come, sized by its word;
//  - any other malloc (preloaded jemalloc, tcmalloc, memusage; ThreadSanitizer's):
//    each block behind a header of ours that holds its size, so that no
//    allocator is asked a size (tcmalloc's size query starts it up, which
//    called operator new again without end);
//  - the AddressSanitizer build: a checked, poisoned header per block, so that
//    a free by the wrong front end or form is reported.
#include "foundation/qmemshared.h"
#include "foundation/qsanitized.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <malloc.h>
#if TAV_SANITIZED
#include <sanitizer/allocator_interface.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>
#else
#include <dlfcn.h>
#include <gnu/libc-version.h>
#endif

std::atomic<const qmem::Methods*> qmem::gMethods{nullptr};

namespace {

using qmem::Form;

// A block of malloc with `offset` bytes before the caller's `bytes` for a
// header of ours, aligned to `align` where that is more than malloc's own.
void* mallocAligned(std::size_t bytes, std::size_t align, bool zero, std::size_t offset = 0) noexcept {
    if (bytes > SIZE_MAX - offset) return nullptr;
    bytes += offset;
    if (align <= alignof(std::max_align_t)) return zero ? std::calloc(1, bytes) : std::malloc(bytes);
    void* block = nullptr;
    if (posix_memalign(&block, align, bytes) != 0) return nullptr;
    if (zero) std::memset(block, 0, bytes);
    return block;
}

#if !TAV_SANITIZED
// ------------------------------------------------ the C library's malloc
void* libraryMalloc(std::size_t bytes, std::size_t align, bool zero, Form) noexcept {
    void* block = mallocAligned(bytes, align, zero);
    // An aligned mapped block maps its alignment more to find its start;
    // shrinking it in place gives that tail back.
    if (block && align > alignof(std::max_align_t) && (qmem::sizeWord(block) & qmem::kSizeWordMapped))
        if (void* trimmed = std::realloc(block, bytes)) block = trimmed;
    return block;
}
void libraryFree(void* block, Form, std::size_t, std::size_t) noexcept { std::free(block); }
void* libraryRealloc(void* block, std::size_t bytes) noexcept { return std::realloc(block, bytes); }
std::size_t librarySize(const void* block) noexcept { return qmem::wordBytes(qmem::sizeWord(block)); }

constexpr qmem::Methods kLibrary = {libraryMalloc, libraryFree, libraryRealloc, librarySize};

// ------------------------------------------------ any other malloc
// The bytes a block counts as, and how far it lies from what malloc gave
// (16 bytes keep malloc's alignment; an aligned block lies its alignment on).
struct Carried {
    std::size_t counted;
    std::size_t offset;
};
static_assert(sizeof(Carried) == alignof(std::max_align_t));

const Carried* headOf(const void* block) noexcept { return static_cast<const Carried*>(block) - 1; }

void* carriedAt(void* base, std::size_t bytes, std::size_t offset) noexcept {
    if (!base) return nullptr;
    char* block = static_cast<char*>(base) + offset;
    *(reinterpret_cast<Carried*>(block) - 1) = Carried{bytes + offset, offset};
    return block;
}
void* carriedMalloc(std::size_t bytes, std::size_t align, bool zero, Form) noexcept {
    const std::size_t offset = align > sizeof(Carried) ? align : sizeof(Carried);
    return carriedAt(mallocAligned(bytes, align, zero, offset), bytes, offset);
}
void carriedFree(void* block, Form, std::size_t, std::size_t) noexcept {
    std::free(static_cast<char*>(block) - headOf(block)->offset);
}
void* carriedRealloc(void* block, std::size_t bytes) noexcept {
    // qAlloc's blocks have no alignment of their own: the header's 16 bytes.
    if (bytes > SIZE_MAX - sizeof(Carried)) return nullptr;
    void* base = std::realloc(static_cast<char*>(block) - sizeof(Carried), bytes + sizeof(Carried));
    return carriedAt(base, bytes, sizeof(Carried));
}
std::size_t carriedSize(const void* block) noexcept { return headOf(block)->counted; }

constexpr qmem::Methods kCarried = {carriedMalloc, carriedFree, carriedRealloc, carriedSize};

// Whether malloc and its kin, as the process binds them, lie in the C
// library: found by address, which calls no allocator (one preloaded may not
// be up yet). Their other names (__libc_malloc) prove nothing: tcmalloc
// defines those too.
bool libraryMallocBound() noexcept {
    void* const bound[] = {reinterpret_cast<void*>(&malloc), reinterpret_cast<void*>(&free),
                           reinterpret_cast<void*>(&realloc), reinterpret_cast<void*>(&calloc),
                           reinterpret_cast<void*>(&posix_memalign)};
#if __GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 35)
    // (A look-up in a sorted table; dladdr searches each library's symbols.)
    dl_find_object library, found;
    if (_dl_find_object(reinterpret_cast<void*>(&gnu_get_libc_version), &library) != 0) return false;
    for (void* f : bound)
        if (_dl_find_object(f, &found) != 0 || found.dlfo_map_start != library.dlfo_map_start) return false;
#else
    Dl_info library, found;
    if (!dladdr(reinterpret_cast<void*>(&gnu_get_libc_version), &library)) return false;
    for (void* f : bound)
        if (!dladdr(f, &found) || found.dli_fbase != library.dli_fbase) return false;
#endif
    return true;
}

// Whether the word reads what malloc_usable_size answers, for blocks of the
// heap, mapped and aligned (the C library's malloc only).
bool wordReadsRight() noexcept {
    const std::size_t probes[][2] = {{24, 0}, {200000, 0}, {std::size_t{3} << 20, 0}, {1000, 64}, {std::size_t{3} << 20, 4096}};
    for (const auto& p : probes) {
        void* block = mallocAligned(p[0], p[1], false);
        if (!block) return false;
        const bool right = librarySize(block) == malloc_usable_size(block);
        std::free(block);
        if (!right) return false;
    }
    return true;
}

const qmem::Methods* detect() noexcept {
    if (!libraryMallocBound() || !wordReadsRight()) return &kCarried;
    qmem::startHeap();
    return &kLibrary;
}
#else
// ------------------------------------------------ checked blocks
// 16 poisoned bytes before each block: its front end and form, its
// alignment, the bytes asked. The block itself is malloc's, so that the
// sanitizer still sees every overflow, use after free and leak; the free
// checks what the sanitizer no longer can: new[] freed by delete or the
// reverse, a block of malloc or of the other front end, a sized delete of
// the wrong size, an aligned one of the wrong alignment.
struct Head {
    std::uint64_t bytes;
    std::uint32_t magic;
    unsigned char form;
    unsigned char alignCode;  // 0: made without an alignment; else its log2 + 1
    std::uint16_t unused;
};
static_assert(sizeof(Head) == 16);
constexpr std::uint32_t kMagic = 0x54764e77;

// Read where the sanitizer must not look (poisoned, or malloc's own bytes).
[[gnu::no_sanitize_address]] Head readHead(const void* block) noexcept {
    const volatile Head* at = static_cast<const volatile Head*>(block) - 1;
    return Head{at->bytes, at->magic, at->form, at->alignCode, 0};
}
std::size_t alignOfHead(const Head& h) noexcept { return h.alignCode ? std::size_t{1} << (h.alignCode - 1) : 0; }
std::size_t offsetOf(std::size_t align) noexcept { return align > sizeof(Head) ? align : sizeof(Head); }

// The start of malloc's chunk, or null when the block is none of ours.
void* baseOf(const void* block, Head* head) noexcept {
    if (__sanitizer_get_ownership(block)) return nullptr;  // malloc's own
    *head = readHead(block);
    if (head->magic != kMagic) return nullptr;
    void* base = static_cast<char*>(const_cast<void*>(block)) - offsetOf(alignOfHead(*head));
    return __sanitizer_get_ownership(base) ? base : nullptr;
}

const char* formName(unsigned char form, bool aligned) noexcept {
    if (form == qmem::kFormAlloc) return "qAlloc";
    if (form == qmem::kFormNewArray) return aligned ? "operator new[] (aligned)" : "operator new[]";
    return aligned ? "operator new (aligned)" : "operator new";
}
const char* freeName(Form form) noexcept {
    return form == qmem::kFormAlloc ? "qFree" : form == qmem::kFormNewArray ? "operator delete[]" : "operator delete";
}

[[noreturn]] void reportMismatch(void* block, const char* what) noexcept {
    std::fprintf(stderr, "==%d==ERROR: operator new/delete mismatch on %p: %s\n", static_cast<int>(getpid()),
                 block, what);
    __sanitizer_print_stack_trace();
    __asan_describe_address(block);
    std::fflush(stderr);
    std::abort();
}

void* checkedMalloc(std::size_t bytes, std::size_t align, bool zero, Form form) noexcept {
    void* base = mallocAligned(bytes, align, zero, offsetOf(align));
    if (!base) return nullptr;
    void* block = static_cast<char*>(base) + offsetOf(align);
    Head* head = static_cast<Head*>(block) - 1;
    unsigned char code = 0;
    if (align != 0)
        while ((std::size_t{1} << code) < align) ++code;
    *head = Head{bytes, kMagic, form, static_cast<unsigned char>(align != 0 ? code + 1 : 0), 0};
    ASAN_POISON_MEMORY_REGION(head, sizeof(Head));
    return block;
}

void checkedFree(void* block, Form form, std::size_t size, std::size_t align) noexcept {
    Head head{};
    void* base = baseOf(block, &head);
    if (!base) {
        if (__sanitizer_get_ownership(block)) {
            char what[100];
            std::snprintf(what, sizeof what, "a block of malloc given to %s", freeName(form));
            reportMismatch(block, what);
        }
        std::free(block);  // the sanitizer reports what malloc never gave
        return;
    }
    const std::size_t madeAlign = alignOfHead(head);
    char what[200];
    if (head.form != form) {
        std::snprintf(what, sizeof what, "a block of %s given to %s", formName(head.form, madeAlign != 0),
                      freeName(form));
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
    std::free(base);
}

void* checkedRealloc(void* block, std::size_t bytes) noexcept {
    Head head{};
    if (!baseOf(block, &head)) checkedFree(block, qmem::kFormAlloc, 0, 0);  // reports
    void* grown = checkedMalloc(bytes, 0, false, qmem::kFormAlloc);
    if (!grown) return nullptr;
    std::memcpy(grown, block, head.bytes < bytes ? head.bytes : bytes);
    checkedFree(block, qmem::kFormAlloc, 0, 0);
    return grown;
}

// The bytes asked for: the sanitizer lets no more be touched, and the base's
// usable size counts the header before the block too.
std::size_t checkedSize(const void* block) noexcept {
    Head head{};
    return baseOf(block, &head) ? head.bytes : 0;
}

constexpr qmem::Methods kChecked = {checkedMalloc, checkedFree, checkedRealloc, checkedSize};

const qmem::Methods* detect() noexcept { return &kChecked; }
#endif

}  // namespace

const qmem::Methods& qmem::chooseMethods() noexcept {
    // Two threads that choose at once choose alike.
    const Methods* chosen = detect();
    gMethods.store(chosen, std::memory_order_release);
    return *chosen;
}

bool qmem::fromLibrary() noexcept {
#if TAV_SANITIZED
    return false;
#else
    return &methods() == &kLibrary;
#endif
}
