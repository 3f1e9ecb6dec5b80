// Lanes of doubles for the vector kernels of the elementary functions, and
// the double-double steps built on them (exact sums and products kept as a
// rounded value and its error), which the trigonometric kernels
// (qexttrigkernel.inc) share over their own lanes.
//
// A kernel is written once as a template over a lane set: qDdScalar (one
// double), qDdAvx2 (four) or qDdAvx512 (eight). Every lane set offers the
// same operations, each rounding exactly as the others round it: products
// and sums apart, the fused multiply-add only where a kernel asks for it
// (std::fma for one double, the vector instruction otherwise), and
// comparisons that raise no flag for a NaN. A kernel therefore gives the
// same bits on every lane set, whatever the machine; the wide sets are
// compiled in their own files with their instruction sets and chosen at
// run time (qDdIsa).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#define QDD_X86 1
#include <immintrin.h>
#else
#define QDD_X86 0
#endif

// The widest lane set this machine runs: 8, 4 or 1 doubles.
int qDdIsa();

// One double. Masks are bools, the integer view a uint64_t.
struct qDdScalar {
    using V = double;
    using I = uint64_t;
    using M = bool;
    static constexpr int W = 1;
    static V load(const double* p) { return *p; }
    static void store(double* p, V v) { *p = v; }
    static V set(double d) { return d; }
    static V add(V a, V b) { return a + b; }
    static V sub(V a, V b) { return a - b; }
    static V mul(V a, V b) { return a * b; }
    static V div(V a, V b) { return a / b; }
    static V fma(V a, V b, V c) { return std::fma(a, b, c); }
    // a * b - p exactly, p the rounded product.
    static V productError(V a, V b, V p) { return fma(a, b, sub(set(0.0), p)); }
    static V sqrt(V a) { return std::sqrt(a); }
    static V abs(V a) { return std::fabs(a); }
    static M lt(V a, V b) { return __builtin_isless(a, b); }
    static M le(V a, V b) { return __builtin_islessequal(a, b); }
    static M gt(V a, V b) { return __builtin_isgreater(a, b); }
    static M ge(V a, V b) { return __builtin_isgreaterequal(a, b); }
    static M eq(V a, V b) { return !__builtin_islessgreater(a, b) && !__builtin_isunordered(a, b); }
    static M mor(M a, M b) { return a || b; }
    static M mand(M a, M b) { return a && b; }
    static M mnot(M a) { return !a; }
    static unsigned bits(M m) { return m ? 1u : 0u; }
    static V select(M m, V a, V b) { return m ? a : b; }
    static I asInt(V v) {
        I i;
        std::memcpy(&i, &v, 8);
        return i;
    }
    static V asDouble(I i) {
        V v;
        std::memcpy(&v, &i, 8);
        return v;
    }
    static I iset(uint64_t k) { return k; }
    static I iadd(I a, I b) { return a + b; }
    static I isub(I a, I b) { return a - b; }
    static I iand(I a, I b) { return a & b; }
    static I ior(I a, I b) { return a | b; }
    template <int S>
    static I shl(I a) { return a << S; }
    template <int S>
    static I shr(I a) { return a >> S; }  // logical
    static M ieq(I a, I b) { return a == b; }
    static V gather(const double* t, I j) { return t[j]; }
    // The sign bit of s on the magnitude of a.
    static V withSignOf(V a, V s) { return asDouble(asInt(a) | (asInt(s) & 0x8000000000000000ULL)); }
};

#if QDD_X86 && defined(__AVX2__) && defined(__FMA__)
// Four doubles; masks are all-ones lanes.
struct qDdAvx2 {
    using V = __m256d;
    using I = __m256i;
    using M = __m256d;
    static constexpr int W = 4;
    static V load(const double* p) { return _mm256_loadu_pd(p); }
    static void store(double* p, V v) { _mm256_storeu_pd(p, v); }
    static V set(double d) { return _mm256_set1_pd(d); }
    static V add(V a, V b) { return _mm256_add_pd(a, b); }
    static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V div(V a, V b) { return _mm256_div_pd(a, b); }
    static V fma(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }
    // a * b - p exactly, p the rounded product.
    static V productError(V a, V b, V p) { return fma(a, b, sub(set(0.0), p)); }
    static V sqrt(V a) { return _mm256_sqrt_pd(a); }
    static V abs(V a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
    static M lt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static M le(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static M gt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
    static M ge(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    static M eq(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    static M mor(M a, M b) { return _mm256_or_pd(a, b); }
    static M mand(M a, M b) { return _mm256_and_pd(a, b); }
    static M mnot(M a) { return _mm256_xor_pd(a, _mm256_castsi256_pd(_mm256_set1_epi64x(-1))); }
    static unsigned bits(M m) { return static_cast<unsigned>(_mm256_movemask_pd(m)); }
    static V select(M m, V a, V b) { return _mm256_blendv_pd(b, a, m); }
    static I asInt(V v) { return _mm256_castpd_si256(v); }
    static V asDouble(I i) { return _mm256_castsi256_pd(i); }
    static I iset(uint64_t k) { return _mm256_set1_epi64x(static_cast<long long>(k)); }
    static I iadd(I a, I b) { return _mm256_add_epi64(a, b); }
    static I isub(I a, I b) { return _mm256_sub_epi64(a, b); }
    static I iand(I a, I b) { return _mm256_and_si256(a, b); }
    static I ior(I a, I b) { return _mm256_or_si256(a, b); }
    template <int S>
    static I shl(I a) { return _mm256_slli_epi64(a, S); }
    template <int S>
    static I shr(I a) { return _mm256_srli_epi64(a, S); }
    static M ieq(I a, I b) { return _mm256_castsi256_pd(_mm256_cmpeq_epi64(a, b)); }
    static V gather(const double* t, I j) { return _mm256_i64gather_pd(t, j, 8); }
    static V withSignOf(V a, V s) {
        const V sign = _mm256_set1_pd(-0.0);
        return _mm256_or_pd(a, _mm256_and_pd(s, sign));
    }
};
#endif

#if QDD_X86 && defined(__AVX512F__) && defined(__FMA__)
// Eight doubles; masks are bit masks.
struct qDdAvx512 {
    using V = __m512d;
    using I = __m512i;
    using M = __mmask8;
    static constexpr int W = 8;
    static V load(const double* p) { return _mm512_loadu_pd(p); }
    static void store(double* p, V v) { _mm512_storeu_pd(p, v); }
    static V set(double d) { return _mm512_set1_pd(d); }
    static V add(V a, V b) { return _mm512_add_pd(a, b); }
    static V sub(V a, V b) { return _mm512_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm512_mul_pd(a, b); }
    static V div(V a, V b) { return _mm512_div_pd(a, b); }
    static V fma(V a, V b, V c) { return _mm512_fmadd_pd(a, b, c); }
    // a * b - p exactly, p the rounded product.
    static V productError(V a, V b, V p) { return fma(a, b, sub(set(0.0), p)); }
    static V sqrt(V a) { return _mm512_sqrt_pd(a); }
    static V abs(V a) { return _mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(a), _mm512_set1_epi64(0x7FFFFFFFFFFFFFFFLL))); }
    static M lt(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    static M le(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
    static M gt(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
    static M ge(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
    static M eq(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ); }
    static M mor(M a, M b) { return static_cast<M>(a | b); }
    static M mand(M a, M b) { return static_cast<M>(a & b); }
    static M mnot(M a) { return static_cast<M>(~a); }
    static unsigned bits(M m) { return m; }
    static V select(M m, V a, V b) { return _mm512_mask_blend_pd(m, b, a); }
    static I asInt(V v) { return _mm512_castpd_si512(v); }
    static V asDouble(I i) { return _mm512_castsi512_pd(i); }
    static I iset(uint64_t k) { return _mm512_set1_epi64(static_cast<long long>(k)); }
    static I iadd(I a, I b) { return _mm512_add_epi64(a, b); }
    static I isub(I a, I b) { return _mm512_sub_epi64(a, b); }
    static I iand(I a, I b) { return _mm512_and_si512(a, b); }
    static I ior(I a, I b) { return _mm512_or_si512(a, b); }
    template <int S>
    static I shl(I a) { return _mm512_slli_epi64(a, S); }
    template <int S>
    static I shr(I a) { return _mm512_srli_epi64(a, S); }
    static M ieq(I a, I b) { return _mm512_cmpeq_epi64_mask(a, b); }
    static V gather(const double* t, I j) { return _mm512_i64gather_pd(j, t, 8); }
    static V withSignOf(V a, V s) {
        const I sign = _mm512_set1_epi64(static_cast<long long>(0x8000000000000000ULL));
        return asDouble(_mm512_or_si512(asInt(a), _mm512_and_si512(asInt(s), sign)));
    }
};
#endif

// Two vectors of a lane set side by side, each step taken on both halves
// in turn (and twice over, four). The long kernels are chains of
// dependent steps, with little parallel work inside one vector:
// interleaving independent vectors in program order lets the processor
// overlap their latencies, where a loop over single vectors runs out of
// its reorder window first. Each half rounds exactly as its lane set does
// alone.
#define QDD_INLINE inline __attribute__((always_inline))
template <class L>
struct qDdTwo {
    struct V {
        typename L::V a, b;
    };
    struct I {
        typename L::I a, b;
    };
    struct M {
        typename L::M a, b;
    };
    static constexpr int W = 2 * L::W;
    static QDD_INLINE V load(const double* p) { return {L::load(p), L::load(p + L::W)}; }
    static QDD_INLINE void store(double* p, V v) {
        L::store(p, v.a);
        L::store(p + L::W, v.b);
    }
    static QDD_INLINE V set(double d) { return {L::set(d), L::set(d)}; }
    static QDD_INLINE V add(V x, V y) { return {L::add(x.a, y.a), L::add(x.b, y.b)}; }
    static QDD_INLINE V sub(V x, V y) { return {L::sub(x.a, y.a), L::sub(x.b, y.b)}; }
    static QDD_INLINE V mul(V x, V y) { return {L::mul(x.a, y.a), L::mul(x.b, y.b)}; }
    static QDD_INLINE V div(V x, V y) { return {L::div(x.a, y.a), L::div(x.b, y.b)}; }
    static QDD_INLINE V fma(V x, V y, V z) { return {L::fma(x.a, y.a, z.a), L::fma(x.b, y.b, z.b)}; }
    static QDD_INLINE V productError(V x, V y, V p) {
        return {L::productError(x.a, y.a, p.a), L::productError(x.b, y.b, p.b)};
    }
    static QDD_INLINE V sqrt(V x) { return {L::sqrt(x.a), L::sqrt(x.b)}; }
    static QDD_INLINE V abs(V x) { return {L::abs(x.a), L::abs(x.b)}; }
    static QDD_INLINE M lt(V x, V y) { return {L::lt(x.a, y.a), L::lt(x.b, y.b)}; }
    static QDD_INLINE M le(V x, V y) { return {L::le(x.a, y.a), L::le(x.b, y.b)}; }
    static QDD_INLINE M gt(V x, V y) { return {L::gt(x.a, y.a), L::gt(x.b, y.b)}; }
    static QDD_INLINE M ge(V x, V y) { return {L::ge(x.a, y.a), L::ge(x.b, y.b)}; }
    static QDD_INLINE M eq(V x, V y) { return {L::eq(x.a, y.a), L::eq(x.b, y.b)}; }
    static QDD_INLINE M mor(M x, M y) { return {L::mor(x.a, y.a), L::mor(x.b, y.b)}; }
    static QDD_INLINE M mand(M x, M y) { return {L::mand(x.a, y.a), L::mand(x.b, y.b)}; }
    static QDD_INLINE M mnot(M x) { return {L::mnot(x.a), L::mnot(x.b)}; }
    static QDD_INLINE unsigned bits(M m) { return L::bits(m.a) | (L::bits(m.b) << L::W); }
    static QDD_INLINE V select(M m, V x, V y) { return {L::select(m.a, x.a, y.a), L::select(m.b, x.b, y.b)}; }
    static QDD_INLINE I asInt(V v) { return {L::asInt(v.a), L::asInt(v.b)}; }
    static QDD_INLINE V asDouble(I i) { return {L::asDouble(i.a), L::asDouble(i.b)}; }
    static QDD_INLINE I iset(uint64_t k) { return {L::iset(k), L::iset(k)}; }
    static QDD_INLINE I iadd(I x, I y) { return {L::iadd(x.a, y.a), L::iadd(x.b, y.b)}; }
    static QDD_INLINE I isub(I x, I y) { return {L::isub(x.a, y.a), L::isub(x.b, y.b)}; }
    static QDD_INLINE I iand(I x, I y) { return {L::iand(x.a, y.a), L::iand(x.b, y.b)}; }
    static QDD_INLINE I ior(I x, I y) { return {L::ior(x.a, y.a), L::ior(x.b, y.b)}; }
    template <int S>
    static QDD_INLINE I shl(I x) {
        return {L::template shl<S>(x.a), L::template shl<S>(x.b)};
    }
    template <int S>
    static QDD_INLINE I shr(I x) {
        return {L::template shr<S>(x.a), L::template shr<S>(x.b)};
    }
    static QDD_INLINE M ieq(I x, I y) { return {L::ieq(x.a, y.a), L::ieq(x.b, y.b)}; }
    static QDD_INLINE V gather(const double* t, I j) { return {L::gather(t, j.a), L::gather(t, j.b)}; }
    static QDD_INLINE V withSignOf(V x, V s) { return {L::withSignOf(x.a, s.a), L::withSignOf(x.b, s.b)}; }
};

// The double-double steps over any lane set L: one that offers add, sub,
// mul and productError (a * b - p exactly for the rounded product p: by
// the fused multiply-add, or by dekkerError where the lanes lack it). Each
// step comes as a pair (hi, lo) and with its two parts as out-parameters.
template <class L>
struct qDd {
    using V = typename L::V;
    struct Pair {
        V hi, lo;
    };
    // a + b = s + e exactly (any magnitudes).
    static Pair twoSum(V a, V b) {
        const V s = L::add(a, b);
        const V bb = L::sub(s, a);
        return {s, L::add(L::sub(a, L::sub(s, bb)), L::sub(b, bb))};
    }
    // a + b = s + e exactly when |a| >= |b| (or a is zero): also the
    // renormalisation of a pair whose low part has grown.
    static Pair fastTwoSum(V a, V b) {
        const V s = L::add(a, b);
        return {s, L::sub(b, L::sub(s, a))};
    }
    // a * b = p + e exactly (barring underflow).
    static Pair twoProd(V a, V b) {
        const V p = L::mul(a, b);
        return {p, L::productError(a, b, p)};
    }
    static void twoSum(V a, V b, V& s, V& e) { split(twoSum(a, b), s, e); }
    static void fastTwoSum(V a, V b, V& s, V& e) { split(fastTwoSum(a, b), s, e); }
    static void twoProd(V a, V b, V& p, V& e) { split(twoProd(a, b), p, e); }

    // Dekker's exact product error: each factor split into two halves of 26
    // and 27 bits (Veltkamp), whose partial products are exact. For factors
    // far from the ends of the exponent range, where the splitting would
    // fail.
    static V splitHigh(V a) {
        const V t = L::mul(a, L::set(134217729.0));
        return L::sub(t, L::sub(t, a));
    }
    static V dekkerError(V a, V b, V p) {
        const V ah = splitHigh(a), bh = splitHigh(b);
        const V al = L::sub(a, ah), bl = L::sub(b, bh);
        return L::add(L::add(L::add(L::sub(L::mul(ah, bh), p), L::mul(ah, bl)), L::mul(al, bh)), L::mul(al, bl));
    }

private:
    static void split(Pair r, V& hi, V& lo) {
        hi = r.hi;
        lo = r.lo;
    }
};
