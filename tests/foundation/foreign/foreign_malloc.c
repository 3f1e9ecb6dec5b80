// An allocator that is not the C library's, loaded with LD_PRELOAD by the
// foreign-allocator test: every block has a header of its own in front,
// whose last word (where the C library keeps a block's size) holds a wrong
// size. Code that reads the C library's size word instead of asking this
// allocator counts its blocks wrong. The blocks themselves come from the C
// library's own entry points.
#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

extern void* __libc_malloc(size_t bytes);
extern void* __libc_memalign(size_t align, size_t bytes);
extern void __libc_free(void* block);

struct Head {
    void* base;           // what the C library handed out
    size_t bytes;         // what was asked
    size_t spare;
    size_t wrongSize;     // just before the block: no size of this allocator
};
#define HEAD sizeof(struct Head)

static unsigned long gCalls;

// Found by the test program, which so knows that this allocator serves it.
unsigned long tav_foreign_malloc_calls(void) { return __atomic_load_n(&gCalls, __ATOMIC_RELAXED); }

static struct Head* headOf(void* block) { return (struct Head*)((char*)block - HEAD); }

static void* place(void* base, size_t offset, size_t bytes) {
    if (!base) return NULL;
    __atomic_fetch_add(&gCalls, 1, __ATOMIC_RELAXED);
    char* block = (char*)base + offset;
    struct Head* h = headOf(block);
    h->base = base;
    h->bytes = bytes;
    h->spare = 0;
    h->wrongSize = ((bytes + 8192) & ~(size_t)7) | 1;
    return block;
}

static void* alignedBlock(size_t align, size_t bytes) {
    if (align <= 16) return bytes > SIZE_MAX - HEAD ? NULL : place(__libc_malloc(bytes + HEAD), HEAD, bytes);
    const size_t offset = align > HEAD ? align : HEAD;
    if (bytes > SIZE_MAX - offset) return NULL;
    return place(__libc_memalign(align, bytes + offset), offset, bytes);
}

void* malloc(size_t bytes) { return alignedBlock(16, bytes); }

void free(void* block) {
    if (block) __libc_free(headOf(block)->base);
}

size_t malloc_usable_size(void* block) { return block ? headOf(block)->bytes : 0; }

void* calloc(size_t count, size_t size) {
    if (size && count > SIZE_MAX / size) return NULL;
    void* block = malloc(count * size);
    if (block) memset(block, 0, count * size);
    return block;
}

void* realloc(void* block, size_t bytes) {
    if (!block) return malloc(bytes);
    if (bytes == 0) {
        free(block);
        return NULL;
    }
    void* grown = malloc(bytes);
    if (!grown) return NULL;
    const size_t old = headOf(block)->bytes;
    memcpy(grown, block, old < bytes ? old : bytes);
    free(block);
    return grown;
}

void* memalign(size_t align, size_t bytes) { return alignedBlock(align, bytes); }

void* aligned_alloc(size_t align, size_t bytes) { return alignedBlock(align, bytes); }

int posix_memalign(void** out, size_t align, size_t bytes) {
    if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
    void* block = alignedBlock(align, bytes);
    if (!block) return ENOMEM;
    *out = block;
    return 0;
}

void* valloc(size_t bytes) { return alignedBlock(4096, bytes); }

void* pvalloc(size_t bytes) { return alignedBlock(4096, (bytes + 4095) & ~(size_t)4095); }
