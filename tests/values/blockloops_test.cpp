// MAX and MIN of real arrays and the masked assignments of WHERE (in place
// and into a fresh array beside the old one), which run
// several elements at a time: against the element-by-element rule on random
// arrays (fixed seed) full of NaNs, signed zeros, ties and odd lengths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "values/qboolarray.h"
#include "values/qreal.h"
#include "values/qrealarray.h"
#include "value_test_util.h"

namespace {

uint64_t bitsOf(double x) {
    uint64_t b;
    std::memcpy(&b, &x, 8);
    return b;
}

// Elements drawn from a small pool, so that ties, both zeros and NaNs of
// either sign turn up often.
std::vector<double> pooledElements(std::mt19937& rng, uint32_t n) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double pool[] = {0.0, -0.0, 1.0, -1.0, 2.5, -2.5, nan, -nan, inf, -inf, 1e-310, 7.0};
    std::vector<double> v(n);
    const bool pooled = rng() % 2;
    std::uniform_real_distribution<double> wide(-1e3, 1e3);
    for (double& x : v) x = pooled ? pool[rng() % 12] : (rng() % 50 == 0 ? pool[rng() % 12] : wide(rng));
    return v;
}

}  // namespace

TEST(BlockLoops, MaxAndMinTakeTheSameElementAsTheRuleInOrder) {
    std::mt19937 rng(4711);
    const double starts[] = {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), 0.0, -0.0,
                             std::numeric_limits<double>::quiet_NaN(), 3.0};
    for (int round = 0; round < 3000; ++round) {
        const uint32_t n = rng() % 70;
        std::vector<double> v = pooledElements(rng, n);
        if (round % 3 == 0) {
            // Zeros of both signs as the largest (or, mirrored, the smallest)
            // elements, where only the order decides which zero is taken.
            const double zeros[] = {0.0, -0.0, -1.0, -std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::quiet_NaN()};
            const double sign = round % 2 ? 1.0 : -1.0;
            for (double& x : v) x = sign * zeros[rng() % 5];
        }
        auto a = realVecFrom(v);
        const double start = round % 3 == 0 ? -std::numeric_limits<double>::max() * (round % 2 ? 1 : -1)
                                            : starts[rng() % 6];
        double wantMax = start, wantMin = start;
        for (double x : v) {
            if (wantMax < x) wantMax = x;
            if (x < wantMin) wantMin = x;
        }
        qReal rMax(start), rMin(start);
        a->max(a.dims, rMax);
        a->min(a.dims, rMin);
        ASSERT_EQ(bitsOf(rMax.realValue()), bitsOf(wantMax)) << "round " << round;
        ASSERT_EQ(bitsOf(rMin.realValue()), bitsOf(wantMin)) << "round " << round;
    }
}

TEST(BlockLoops, MaskedAssignmentsTakeExactlyTheSelectedElements) {
    std::mt19937 rng(1215);
    for (int round = 0; round < 2000; ++round) {
        // Short arrays, and arrays of several runs of 64 elements: a run the
        // mask selects all or none of is copied or skipped whole.
        const uint32_t n = round % 2 ? rng() % 45 : rng() % 400;
        const std::vector<double> target = pooledElements(rng, n), source = pooledElements(rng, n);
        auto mask = boolVecN(n);
        const bool inRuns = round % 4 == 0;
        for (uint32_t i = 0; i < n;) {
            // Varied bytes, or runs of one choice (of any length, so that
            // they begin and end inside and across the 64-element runs).
            const uint32_t run = inRuns ? 1 + rng() % 150 : 1;
            const bool chosen = rng() % 3 != 0;
            for (uint32_t k = 0; k < run && i < n; ++k, ++i)
                mask->boolData()[i] = static_cast<char>(chosen ? 1 + rng() % 255 : 0);
        }
        const int invert = rng() % 2;
        // From an array, from a scalar, zeros where not kept; from an array
        // and from a scalar into a fresh array, the target's elements kept.
        const int form = rng() % 5;
        const double scalar = source.empty() ? 4.0 : source[0];
        std::vector<double> want = target;
        for (uint32_t i = 0; i < n; ++i) {
            const bool set = mask->boolData()[i] != 0;
            if (form == 2) {
                // zeroWhereMask with sense = invert clears where the mask is
                // false (sense 1) or true (sense 0).
                if (invert ? !set : set) want[i] = 0.0;
            } else if (set != (invert != 0)) {
                want[i] = form % 3 == 0 ? source[i] : scalar;
            }
        }
        auto a = realVecFrom(target);
        auto s = realVecFrom(source);
        if (form >= 3) {
            // What the fresh array held before must not show through.
            auto fresh = realVecFrom(std::vector<double>(n, -12345.0));
            const bool blended = form == 3 ? fresh->maskedBlend(*a, *s, a.dims, mask.v.get(), invert)
                                           : fresh->maskedBlend(*a, qReal(scalar), a.dims, mask.v.get(), invert);
            ASSERT_TRUE(blended);
            for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(bitsOf(a->realAt(i)), bitsOf(target[i]));
            a = std::move(fresh);
        } else if (form == 0) {
            a->maskedAssign(*s, a.dims, mask.v.get(), invert);
        } else if (form == 1) {
            a->maskedAssign(qReal(scalar), a.dims, mask.v.get(), invert);
        } else {
            a->zeroWhereMask(a.dims, mask.v.get(), invert);
        }
        for (uint32_t i = 0; i < n; ++i)
            ASSERT_EQ(bitsOf(a->realAt(i)), bitsOf(want[i])) << "round " << round << " element " << i << " form " << form;
    }
}
