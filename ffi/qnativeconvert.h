// Conversions between the language's doubles and the native element types
// of user-library arguments: sizes, the truncating integer conversions
// (signed kinds through a 32-bit integer, unsigned kinds and PTR through a
// 64-bit one), in-place narrowing of a double block into native elements
// and widening back. Leans on nothing but the type codes of qdllparam.h.
#pragma once

#include "interp/qdllparam.h"

#include <emmintrin.h>

#include <cfenv>
#include <cstdint>
#include <cstring>

namespace qNative {

// Size in bytes of one element of a native kind (0: not an element type).
inline int elementSize(int kind) {
    switch (kind) {
    case DLL_CHAR: case DLL_UCHAR: return 1;
    case DLL_SHORT: case DLL_USHORT: return 2;
    case DLL_INT: case DLL_UINT: case DLL_FLOAT: return 4;
    case DLL_DOUBLE: case DLL_PTR: return 8;
    case DLL_COMPLEX: return 16;
    default: return 0;
    }
}

// Kinds whose doubles are converted into native elements in place.
inline bool convertsInPlace(int kind) { return (kind >= DLL_CHAR && kind <= DLL_FLOAT) || kind == DLL_PTR; }

// Whether a payload already converted to `tag` serves `kind` as it is.
inline bool tagServes(int tag, int kind) {
    if (tag == 0) return true;
    if (tag == kind) return true;
    const int a = (tag + 1) / 2, b = (kind + 1) / 2;  // {1,2} {3,4} {5,6}
    return tag <= DLL_UINT && kind <= DLL_UINT && a == b;
}

// Truncation toward zero through a signed 32-bit integer. Out of range (or
// NaN) gives INT32_MIN and sets `bad`, which the caller turns into the
// invalid-operation flag once.
inline int32_t toInt32(double x, bool& bad) {
    if (x > -2147483649.0 && x < 2147483648.0) return static_cast<int32_t>(x);
    bad = true;
    return INT32_MIN;
}

// Truncation toward zero through a signed 64-bit integer (unsigned kinds:
// 4294967295 arrives exactly).
inline int64_t toInt64(double x, bool& bad) {
    if (x > -9223372036854775808.0 - 1.0 && x < 9223372036854775808.0) return static_cast<int64_t>(x);
    bad = true;
    return INT64_MIN;
}

// A pointer-sized unsigned value: 0 to 2^64 exclusive, negatives through
// the signed form.
inline uint64_t toPtr(double x, bool& bad) {
    if (x >= 0.0 && x < 18446744073709551616.0) return static_cast<uint64_t>(x);
    return static_cast<uint64_t>(toInt64(x, bad));
}

// Stores x as one native element of `kind` at p (kinds 1 to 8 and 13).
inline void store(int kind, double x, void* p, bool& bad) {
    switch (kind) {
    case DLL_CHAR: { int8_t v = static_cast<int8_t>(toInt32(x, bad)); std::memcpy(p, &v, 1); break; }
    case DLL_UCHAR: { uint8_t v = static_cast<uint8_t>(toInt64(x, bad)); std::memcpy(p, &v, 1); break; }
    case DLL_SHORT: { int16_t v = static_cast<int16_t>(toInt32(x, bad)); std::memcpy(p, &v, 2); break; }
    case DLL_USHORT: { uint16_t v = static_cast<uint16_t>(toInt64(x, bad)); std::memcpy(p, &v, 2); break; }
    case DLL_INT: { int32_t v = toInt32(x, bad); std::memcpy(p, &v, 4); break; }
    case DLL_UINT: { uint32_t v = static_cast<uint32_t>(toInt64(x, bad)); std::memcpy(p, &v, 4); break; }
    case DLL_FLOAT: { float v = static_cast<float>(x); std::memcpy(p, &v, 4); break; }
    case DLL_DOUBLE: std::memcpy(p, &x, 8); break;
    case DLL_PTR: { uint64_t v = toPtr(x, bad); std::memcpy(p, &v, 8); break; }
    default: break;
    }
}

// Reads one native element of `kind` at p as a double.
inline double load(int kind, const void* p) {
    switch (kind) {
    case DLL_CHAR: { int8_t v; std::memcpy(&v, p, 1); return v; }
    case DLL_UCHAR: { uint8_t v; std::memcpy(&v, p, 1); return v; }
    case DLL_SHORT: { int16_t v; std::memcpy(&v, p, 2); return v; }
    case DLL_USHORT: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    case DLL_INT: { int32_t v; std::memcpy(&v, p, 4); return v; }
    case DLL_UINT: { uint32_t v; std::memcpy(&v, p, 4); return v; }
    case DLL_FLOAT: { float v; std::memcpy(&v, p, 4); return v; }
    case DLL_DOUBLE: { double v; std::memcpy(&v, p, 8); return v; }
    case DLL_PTR: { uint64_t v; std::memcpy(&v, p, 8); return static_cast<double>(v); }
    default: return 0.0;
    }
}

// Narrows n doubles into native elements of `kind` in the same block,
// walking upward (a native element is never wider than a double).
template <class T, class F>
inline void narrowAs(double* d, uint32_t n, F convert, bool& bad) {
    T* out = reinterpret_cast<T*>(d);
    bool b = false;
    for (uint32_t i = 0; i < n; ++i) {
        const double x = d[i];
        T v = convert(x, b);
        std::memcpy(out + i, &v, sizeof v);
    }
    bad = bad || b;
}

// INT: the processor's truncating conversion, two at a time. It gives
// 0x80000000 for a value out of range and raises the invalid-operation flag
// itself, which is exactly the conversion's rule. Each pair is written below
// the pair read, so no element is overwritten before it is read.
inline void narrowInt32(double* d, uint32_t n) {
    int32_t* out = reinterpret_cast<int32_t*>(d);
    uint32_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m128i v = _mm_cvttpd_epi32(_mm_loadu_pd(d + i));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), v);
    }
    if (i < n) out[i] = _mm_cvttsd_si32(_mm_load_sd(d + i));
}

// And back, from the last pair to the first.
inline void widenInt32(double* d, uint32_t n) {
    const int32_t* in = reinterpret_cast<const int32_t*>(d);
    uint32_t i = n;
    if (i % 2) {
        --i;
        d[i] = in[i];
    }
    while (i >= 2) {
        i -= 2;
        const __m128d v = _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i)));
        _mm_storeu_pd(d + i, v);
    }
}

inline void narrow(int kind, double* d, uint32_t n, bool& bad) {
    switch (kind) {
    case DLL_CHAR: narrowAs<int8_t>(d, n, [](double x, bool& b) { return static_cast<int8_t>(toInt32(x, b)); }, bad); break;
    case DLL_UCHAR: narrowAs<uint8_t>(d, n, [](double x, bool& b) { return static_cast<uint8_t>(toInt64(x, b)); }, bad); break;
    case DLL_SHORT: narrowAs<int16_t>(d, n, [](double x, bool& b) { return static_cast<int16_t>(toInt32(x, b)); }, bad); break;
    case DLL_USHORT: narrowAs<uint16_t>(d, n, [](double x, bool& b) { return static_cast<uint16_t>(toInt64(x, b)); }, bad); break;
    case DLL_INT: narrowInt32(d, n); break;
    case DLL_UINT: narrowAs<uint32_t>(d, n, [](double x, bool& b) { return static_cast<uint32_t>(toInt64(x, b)); }, bad); break;
    case DLL_FLOAT: narrowAs<float>(d, n, [](double x, bool&) { return static_cast<float>(x); }, bad); break;
    case DLL_PTR: narrowAs<uint64_t>(d, n, [](double x, bool& b) { return toPtr(x, b); }, bad); break;
    default: break;
    }
}

// Widens n native elements back into the doubles of the same block,
// walking downward so that no element is overwritten before it is read.
template <class T>
inline void widenAs(double* d, uint32_t n) {
    const T* in = reinterpret_cast<const T*>(d);
    for (uint32_t i = n; i-- > 0;) {
        T v;
        std::memcpy(&v, in + i, sizeof v);
        d[i] = static_cast<double>(v);
    }
}

inline void widen(int kind, double* d, uint32_t n) {
    switch (kind) {
    case DLL_CHAR: widenAs<int8_t>(d, n); break;
    case DLL_UCHAR: widenAs<uint8_t>(d, n); break;
    case DLL_SHORT: widenAs<int16_t>(d, n); break;
    case DLL_USHORT: widenAs<uint16_t>(d, n); break;
    case DLL_INT: widenInt32(d, n); break;
    case DLL_UINT: widenAs<uint32_t>(d, n); break;
    case DLL_FLOAT: widenAs<float>(d, n); break;
    case DLL_PTR: widenAs<uint64_t>(d, n); break;
    default: break;
    }
}

// Whether an overflow, zero-divide or invalid-operation flag is up, in the
// SSE or the x87 status (read in place: fetestexcept is a library call).
inline bool faultFlagUp() {
    const unsigned sse = __builtin_ia32_stmxcsr();
    unsigned short x87;
    __asm__ volatile("fnstsw %0" : "=am"(x87));
    return ((sse | x87) & (FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID)) != 0;
}

// A failed conversion shows as the invalid-operation flag, which the
// executor turns into the numeric error after the call.
inline void raiseIfBad(bool bad) {
    if (bad) std::feraiseexcept(FE_INVALID);
}

}  // namespace qNative
