// The storage shared by the one-dimensional arrays whose elements are one
// plain type: doubles (qRealArray), truth bytes (qBoolArray) and strings
// (qStrArray). What the kinds have in common - the element block from the
// one allocation point, creation, copying, resizing, masked assignment and
// element copying - lives here once; each kind adds its own arithmetic,
// comparisons and text forms.
//
// An array does not know its length: every operation is given the owner's
// dimension vector and works on dims[0] elements. The block always has room
// for at least one element, so an empty array is still a valid one.
#pragma once

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include "foundation/qmemory.h"
#include "values/qblockcopy.h"
#include "values/qdata.h"
#include "values/qworkpoll.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

template <class T> struct qElemTraits;

template <> struct qElemTraits<double> {
    static double* data(const qData& s) { return s.realData(); }
    static double scalar(const qData& s) { return s.realValue(); }
    static double at(const qData& s, uint32_t i) { return s.realAt(i); }
};
template <> struct qElemTraits<char> {
    static char* data(const qData& s) { return s.boolData(); }
    static char scalar(const qData& s) { return s.boolValue(); }
    static char at(const qData& s, uint32_t i) { return s.boolAt(i); }
};
template <> struct qElemTraits<std::string> {
    static std::string* data(const qData& s) { return s.stringData(); }
    static const std::string& scalar(const qData& s) { return s.stringValue(); }
    static const std::string& at(const qData& s, uint32_t i) { return s.stringAt(i); }
};

// Which elements a mask selects: null selects every element; a Boolean
// array selects by its bytes; a mask without bytes (a Boolean scalar)
// selects nothing.
// invert 1 selects where the mask is false.
struct qMaskView {
    const char* bytes = nullptr;
    bool all = true;
    bool invert = false;
    bool selects(uint32_t i) const {
        if (!bytes) return all;
        return invert ? bytes[i] == 0 : bytes[i] != 0;
    }
    static qMaskView of(const qData* mask, int invert) {
        qMaskView v;
        if (!mask) return v;
        v.invert = invert != 0;
        v.bytes = mask->boolData();
        // A mask without an element block (a Boolean scalar) selects
        // nothing: an array is masked only element by element.
        if (!v.bytes) v.all = false;
        return v;
    }
};

inline uint32_t qCount(qDims dims) { return dims ? dims[0] : 1u; }

// dst[i] = src[i] (or the one value x when src is null) wherever the mask
// byte bytes[i] is non-zero (invert: zero), old[i] elsewhere (old is dst
// itself for a write in place), for n doubles. A mask from a comparison of
// varied data has no pattern a branch could learn, so the choice is a
// blend of both values, eight elements at a time. A run of 64 elements the
// mask selects all or none of (a mask of sorted or smooth data, most of
// it) is a copy instead, or nothing at all in place: a write in place
// then touches only the elements it changes.
inline void qMaskedCopyDoubles(double* dst, const double* src, double x, const char* bytes, bool invert,
                               uint32_t n, const double* old) {
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i flip = invert ? _mm_setzero_si128() : _mm_set1_epi8(-1);
    const __m128d one = _mm_set1_pd(x);
    auto blend8 = [&](uint32_t at) {
        // Each byte becomes 0xFF where it selects, then widened to 64 bits.
        __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + at));
        b = _mm_xor_si128(_mm_cmpeq_epi8(b, zero), flip);
        const __m128i w = _mm_unpacklo_epi8(b, b);
        const __m128i lo = _mm_unpacklo_epi16(w, w), hi = _mm_unpackhi_epi16(w, w);
        const __m128i m[4] = {_mm_unpacklo_epi32(lo, lo), _mm_unpackhi_epi32(lo, lo), _mm_unpacklo_epi32(hi, hi),
                              _mm_unpackhi_epi32(hi, hi)};
        for (int k = 0; k < 4; ++k) {
            const __m128d sel = _mm_castsi128_pd(m[k]);
            const __m128d v = src ? _mm_loadu_pd(src + at + 2 * k) : one;
            const __m128d kept = _mm_loadu_pd(old + at + 2 * k);
            _mm_storeu_pd(dst + at + 2 * k, _mm_or_pd(_mm_and_pd(sel, v), _mm_andnot_pd(sel, kept)));
        }
    };
    for (; i + 64 <= n; i += 64) {
        // Bit j of `zeros` set where byte j of the run is zero.
        uint64_t zeros = 0;
        for (int q = 0; q < 4; ++q) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 16 * q));
            zeros |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(b, zero)))) << (16 * q);
        }
        const uint64_t chosen = invert ? zeros : ~zeros;
        if (chosen == 0) {
            if (dst != old) std::copy(old + i, old + i + 64, dst + i);
        } else if (chosen == ~uint64_t{0}) {
            if (src) std::copy(src + i, src + i + 64, dst + i);
            else std::fill(dst + i, dst + i + 64, x);
        } else {
            for (uint32_t k = 0; k < 64; k += 8) blend8(i + k);
        }
    }
    for (; i + 8 <= n; i += 8) blend8(i);
#endif
    for (; i < n; ++i) dst[i] = (bytes[i] != 0) != invert ? (src ? src[i] : x) : old[i];
}

// Blocks of plain elements (doubles, truth bytes) from the one allocation
// point. Every array kind that keeps such blocks - one for the real and
// Boolean arrays, two for the complex array - creates and resizes them here.
// A block always has room for at least one element.
template <class T> inline std::size_t qBlockBytes(uint32_t n) { return (n ? n : 1u) * sizeof(T); }

// Asks for an array whose elements the caller writes, every one, before
// anything reads them: its block is not zeroed first (a whole pass over
// memory saved for an operator's result).
struct qUnfilled {};

// Elements from which a copy, or a block of zeros that must be cleared by a
// pass over its memory (a block kept from before), is made in paced steps.
inline constexpr uint32_t qBlockPacedZeroing = 1u << 22;

// A new block of n elements: copies of source, or zeros. Null when memory
// runs out. A large copy, and a large block of zeros that must be cleared,
// is made in paced blocks (qworkpoll.h): a stop gives it back, and the
// caller meets no block, as when memory runs out (the stop then ends the
// statement; a caller that would write its variable in place instead must
// not when qWorkPollStopped()).
template <class T> T* qBlockNew(uint32_t n, const T* source) {
    static_assert(std::is_trivially_copyable_v<T>);
    const bool stream = source && qBlockCopyStreams(std::size_t(n) * sizeof(T));
    if (source && n >= qBlockPacedZeroing && qWorkPollActive()) {
        auto* block = static_cast<T*>(qAlloc(qBlockBytes<T>(n), false));
        if (block && !qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
                qBlockCopy(block + from, source + from, std::size_t(to - from) * sizeof(T), stream);
            })) {
            qFree(block);
            return nullptr;
        }
        return block;
    }
    if (!source && n >= qBlockPacedZeroing && qWorkPollActive()) {
        bool toZero = false;
        auto* block = static_cast<T*>(qAllocZeroLater(qBlockBytes<T>(n), &toZero));
        if (block && toZero &&
            !qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
                std::memset(static_cast<void*>(block + from), 0, std::size_t(to - from) * sizeof(T));
            })) {
            qFree(block);
            return nullptr;
        }
        return block;
    }
    void* block = qAlloc(qBlockBytes<T>(n), source == nullptr);
    if (block && source && n) qBlockCopy(block, source, std::size_t(n) * sizeof(T), stream);
    return static_cast<T*>(block);
}

// Changes a block of `o` elements to `n` elements: the common elements are
// kept and new ones are zero. A null block (its elements were released)
// becomes a fresh zeroed block. false when memory runs out; the block is then
// as it was.
template <class T> bool qBlockResize(T*& block, uint32_t o, uint32_t n) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (block) {
        if (void* grown = qRealloc(block, qBlockBytes<T>(n))) {
            block = static_cast<T*>(grown);
            if (n > o) std::memset(static_cast<void*>(block + o), 0, std::size_t(n - o) * sizeof(T));
            return true;
        }
    }
    T* fresh = qBlockNew<T>(n, nullptr);
    if (!fresh) return false;
    uint32_t keep = block ? (o < n ? o : n) : 0;
    if (keep) std::memcpy(static_cast<void*>(fresh), block, std::size_t(keep) * sizeof(T));
    qFree(block);
    block = fresh;
    return true;
}

template <class T, class Derived>
class qElemArray : public qData {
    static constexpr bool kTrivial = std::is_trivially_copyable_v<T>;
    using Tr = qElemTraits<T>;

public:
    explicit qElemArray(uint32_t n) {
        elems_ = allocate(n, nullptr);
        cap_ = elems_ ? n : 0;
    }
    qElemArray(uint32_t n, const T* source) {
        elems_ = allocate(n, source);
        cap_ = elems_ ? n : 0;
    }
    // The same, made(elements, from, to) called on each block of elements
    // made, while they are fresh in the cache (a string array's pointer
    // list filled in the same pass as its strings).
    template <class Made> qElemArray(uint32_t n, const T* source, Made&& made) {
        elems_ = allocate(n, source, made);
        cap_ = elems_ ? n : 0;
    }
    qElemArray(uint32_t n, qUnfilled) {
        if constexpr (kTrivial) elems_ = static_cast<T*>(qAlloc(qBlockBytes<T>(n), false));
        else elems_ = allocate(n, nullptr);
        cap_ = elems_ ? n : 0;
    }
    ~qElemArray() override { release(); }

    int isValid() const override { return elems_ != nullptr; }
    qData* elementAt(uint32_t) override { return this; }
    void freeElements(qDims) override { release(); }

    T* elements() const { return elems_; }

    qData* newEmpty(qDims dims, int* err) const override { return made(new Derived(qCount(dims)), err); }
    // A copy of strings may meet the end of the run's memory in a string's
    // own block: reported as any other allocation that failed.
    qData* clone(qDims dims, int* err) const override {
        try {
            return made(new Derived(qCount(dims), elems_), err);
        } catch (const std::bad_alloc&) {
            *err = RTE_OUT_OF_MEMORY;
            return nullptr;
        }
    }

    void resize(qDims oldDims, qDims newDims, int* err) override {
        uint32_t o = qCount(oldDims), n = qCount(newDims);
        if (o == n && elems_) return;
        if (!kTrivial && o > cap_) o = cap_;
        if constexpr (kTrivial) {
            if (!qBlockResize(elems_, o, n)) {
                *err = RTE_OUT_OF_MEMORY;
                return;
            }
            cap_ = n;
            self().afterChange(n);
            return;
        }
        T* fresh = allocate(n, nullptr);
        if (!fresh) {
            *err = RTE_OUT_OF_MEMORY;
            return;
        }
        uint32_t keep = !elems_ ? 0 : (o < n ? o : n);
        for (uint32_t i = 0; i < keep; ++i) fresh[i] = std::move(elems_[i]);
        release();
        elems_ = fresh;
        cap_ = n;
        self().afterChange(n);
    }

    // A shape of many elements takes a second or more to fill: the fill goes
    // in blocks and stops when the user stopped the run (qworkpoll.h), the
    // elements after the last block left as they were.
    void fillFrom(qDims dims, const qData& v) override {
        if (!elems_) return;
        uint32_t n = qCount(dims);
        T x = Tr::scalar(v);
        qWorkPollFill(n, [&](uint32_t from, uint32_t to) { std::fill(elems_ + from, elems_ + to, x); });
        self().afterChange(n);
    }

    void copyElement(uint32_t i, const qData& source, uint32_t j) override {
        if (!elems_) return;
        elems_[i] = Tr::at(source, j);
        // Only element i can have moved: a scatter calls this once per
        // element, and a refresh from 0 made it quadratic.
        self().afterChangeRange(i, i + 1);
    }

    void maskedAssign(const qData& source, qDims dims, const qData* mask, int invert) override {
        if (!elems_) return;
        uint32_t n = qCount(dims);
        qMaskView m = qMaskView::of(mask, invert);
        const T* src = Tr::data(source);
        if (src == elems_) return;
        // Paced: a stop ends it after a block, and the statement's write
        // drops what it wrote into (or holds the stop).
        if constexpr (std::is_same_v<T, double>) {
            if (m.bytes) {
                const double x = src ? 0.0 : Tr::scalar(source);
                qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
                    qMaskedCopyDoubles(elems_ + from, src ? src + from : nullptr, x, m.bytes + from, m.invert, to - from,
                                       elems_ + from);
                });
                self().afterChange(n);
                return;
            }
        }
        if (!m.bytes) {
            // No mask: every element or none, without a test an element
            // (a copy of plain elements is a block move).
            if (m.all && src) {
                qWorkPollPaced(n, [&](uint32_t from, uint32_t to) { std::copy(src + from, src + to, elems_ + from); });
            } else if (m.all) {
                const T x = Tr::scalar(source);
                qWorkPollPaced(n, [&](uint32_t from, uint32_t to) { std::fill(elems_ + from, elems_ + to, x); });
            }
        } else if (src) {
            qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
                for (uint32_t i = from; i < to; ++i)
                    if (m.selects(i)) elems_[i] = src[i];
            });
        } else {
            T x = Tr::scalar(source);
            qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
                for (uint32_t i = from; i < to; ++i)
                    if (m.selects(i)) elems_[i] = x;
            });
        }
        self().afterChange(n);
    }

    bool maskedBlend(const qData& old, const qData& source, qDims dims, const qData* mask, int invert) override {
        if constexpr (std::is_same_v<T, double>) {
            const uint32_t n = qCount(dims);
            const qMaskView m = qMaskView::of(mask, invert);
            const T* kept = Tr::data(old);
            if (!elems_ || !m.bytes || !kept || kept == elems_) return false;
            const T* src = Tr::data(source);
            const double x = src ? 0.0 : Tr::scalar(source);
            // Paced: a stop drops the fresh block.
            qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
                qMaskedCopyDoubles(elems_ + from, src ? src + from : nullptr, x, m.bytes + from, m.invert, to - from,
                                   kept + from);
            });
            self().afterChange(n);
            return true;
        } else {
            (void)old, (void)source, (void)dims, (void)mask, (void)invert;
            return false;
        }
    }

    void zeroWhereMask(qDims dims, const qData* mask, int sense) override {
        if (!elems_ || !mask) return;
        uint32_t n = qCount(dims);
        // sense 1 keeps where the mask is true: the others are cleared.
        qMaskView m = qMaskView::of(mask, sense ? 1 : 0);
        if constexpr (std::is_same_v<T, double>) {
            if (m.bytes) {
                qMaskedCopyDoubles(elems_, nullptr, 0.0, m.bytes, m.invert, n, elems_);
                self().afterChange(n);
                return;
            }
        }
        for (uint32_t i = 0; i < n; ++i)
            if (m.selects(i)) elems_[i] = T();
        self().afterChange(n);
    }

    void maskedCopyRange(uint32_t start, const qData& source, uint32_t count, const qData* mask,
                         int invert) override {
        if (!elems_) return;
        qMaskView m = qMaskView::of(mask, invert);
        const T* src = Tr::data(source);
        if (src) {
            for (uint32_t k = 0; k < count; ++k)
                if (m.selects(start + k)) elems_[start + k] = src[k];
            self().afterChangeRange(start, start + count);
        } else {
            if (m.selects(start)) elems_[start] = Tr::scalar(source);
            self().afterChangeRange(start, start + 1);
        }
    }

protected:
    static constexpr uint32_t kPacedMaking = 1u << 16;
    static std::size_t roomFor(uint32_t n) { return (n ? n : 1u) * sizeof(T); }

    // A block of n elements: copies of source, or zero / empty elements.
    // The caller records the count in cap_ once the block is its own.
    T* allocate(uint32_t n, const T* source) {
        return allocate(n, source, [](const T*, uint32_t, uint32_t) {});
    }
    template <class Made> T* allocate(uint32_t n, const T* source, Made&& madeBlock) {
        if constexpr (kTrivial) {
            T* block = qBlockNew<T>(n, source);
            if (block) madeBlock(block, 0u, n);
            return block;
        }
        void* block = qAlloc(roomFor(n), false);
        if (!block) return nullptr;
        T* e = static_cast<T*>(block);
        uint32_t made = 0;
        bool whole = true;
        try {
            if (n < kPacedMaking) {
                for (; made < n; ++made) {
                    if (source)
                        new (e + made) T(source[made]);
                    else
                        new (e + made) T();
                }
                madeBlock(e, 0u, n);
            } else {
                // Tens of millions of empty elements take a second and more
                // (most of it the system clearing the pages they fill): made
                // in paced blocks. A stop gives the block back, and the
                // caller meets no array, as when memory runs out; the stop
                // then ends the statement as a user break. (A small array
                // is made whole: no caller meets a refusal it cannot
                // afford while a stop waits to be taken.)
                whole = qWorkPollPaced(n, [&](uint32_t from, uint32_t to) {
                    for (; made < to; ++made) {
                        if (source)
                            new (e + made) T(source[made]);
                        else
                            new (e + made) T();
                    }
                    madeBlock(e, from, to);
                });
            }
        } catch (...) {
            // A copy the run's memory cannot hold: nothing half made stays.
            while (made > 0) e[--made].~T();
            qFree(block);
            throw;
        }
        if (!whole) {
            while (made > 0) e[--made].~T();
            qFree(block);
            return nullptr;
        }
        return e;
    }

    void release() {
        if (!elems_) return;
        if constexpr (!kTrivial) {
            for (uint32_t i = 0; i < cap_; ++i) elems_[i].~T();
        }
        qFree(elems_);
        elems_ = nullptr;
        cap_ = 0;
    }

    static qData* made(Derived* r, int* err) {
        if (!r || !r->isValid()) {
            delete r;
            *err = RTE_OUT_OF_MEMORY;
            return nullptr;
        }
        return r;
    }

    // Called after elements below `upTo` may have changed storage.
    void afterChange(uint32_t) {}
    // Called after elements from `from` up to `to` may have changed storage.
    void afterChangeRange(uint32_t, uint32_t) {}

    Derived& self() { return static_cast<Derived&>(*this); }

    T* elems_ = nullptr;
    uint32_t cap_ = 0;  // elements constructed in the block
};
