// The block copy of values/qblockcopy.h: streaming stores of SSE2, which
// every x86-64 processor has, 64 bytes a step; elsewhere memcpy.
#include "values/qblockcopy.h"

#include <cstdint>
#include <cstring>

#include <unistd.h>

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#define TAV_STREAM_COPY 1
#else
#define TAV_STREAM_COPY 0
#endif

namespace {

// The last-level cache's size, as the C library reads it (a guess where it
// cannot: then 32 MiB, past which a block is larger than most such caches).
std::size_t lastLevelCache() noexcept {
    long bytes = -1;
#ifdef _SC_LEVEL3_CACHE_SIZE
    bytes = sysconf(_SC_LEVEL3_CACHE_SIZE);
    if (bytes <= 0) bytes = sysconf(_SC_LEVEL2_CACHE_SIZE);
#endif
    return bytes > 0 ? static_cast<std::size_t>(bytes) : std::size_t{32} << 20;
}

}  // namespace

bool qBlockCopyStreams(std::size_t bytes) noexcept {
#if TAV_STREAM_COPY
    static const std::size_t cache = lastLevelCache();
    return bytes > cache;
#else
    (void)bytes;
    return false;
#endif
}

void qBlockCopy(void* dest, const void* source, std::size_t bytes, bool stream) noexcept {
#if TAV_STREAM_COPY
    if (stream && bytes >= 256) {
        auto* d = static_cast<unsigned char*>(dest);
        const auto* s = static_cast<const unsigned char*>(source);
        // Up to the destination's first 16-byte boundary as usual.
        const std::size_t head = (16 - (reinterpret_cast<std::uintptr_t>(d) & 15)) & 15;
        std::memcpy(d, s, head);
        d += head;
        s += head;
        bytes -= head;
        const std::size_t steps = bytes / 64;
        auto* to = reinterpret_cast<__m128i*>(d);
        const auto* from = reinterpret_cast<const __m128i*>(s);
        for (std::size_t i = 0; i < steps; ++i, to += 4, from += 4) {
            const __m128i a = _mm_loadu_si128(from), b = _mm_loadu_si128(from + 1);
            const __m128i c = _mm_loadu_si128(from + 2), e = _mm_loadu_si128(from + 3);
            _mm_stream_si128(to, a);
            _mm_stream_si128(to + 1, b);
            _mm_stream_si128(to + 2, c);
            _mm_stream_si128(to + 3, e);
        }
        // The streamed lines are ordered before any later store (another
        // thread may read the block once it is handed over).
        _mm_sfence();
        std::memcpy(d + steps * 64, s + steps * 64, bytes - steps * 64);
        return;
    }
#endif
    (void)stream;
    std::memcpy(dest, source, bytes);
}
