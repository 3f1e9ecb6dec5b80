// The sort that asks for Stop as it goes (qWorkPollSort, values/qworkpoll.h):
// it puts the keys in std::sort's order and makes the same comparisons with
// a poll as without, so equal keys end in the same order - checked on
// inputs that take each of its paths (short runs only, partitions that ask
// inside, the heap sort an adversary drives it to) - and a stop at any
// question ends it with every element still there.
#include "values/qworkpoll.h"

#include "tests/common/workpoll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Item {
    double key;
    uint32_t tag;  // the place it had in the input
};

// Every comparison as it is made, folded into one number (FNV-1a over the
// two tags), and their count.
struct Trace {
    uint64_t hash = 1469598103934665603ull;
    uint64_t count = 0;
    void add(uint32_t a, uint32_t b) {
        for (uint32_t v : {a, b}) {
            hash ^= v;
            hash *= 1099511628211ull;
        }
        ++count;
    }
};

std::vector<Item> items(const std::vector<double>& keys) {
    std::vector<Item> v(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) v[i] = {keys[i], static_cast<uint32_t>(i)};
    return v;
}

// Reproducible keys: n of them, `distinct` values at most (many ties).
std::vector<double> keys(std::size_t n, uint32_t distinct, uint64_t seed) {
    std::vector<double> k(n);
    for (double& x : k) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        x = static_cast<double>((seed >> 33) % distinct);
    }
    return k;
}

struct Input {
    std::string what;
    std::vector<double> keys;
};

std::vector<Input> inputs() {
    std::vector<Input> in;
    for (std::size_t n : {0, 1, 2, 3, 16, 17, 100})
        in.push_back({"random of " + std::to_string(n), keys(n, 7, n + 1)});
    std::vector<double> up(5000), down(5000), pipe(5000), same(5000, 1.0);
    for (std::size_t i = 0; i < up.size(); ++i) {
        up[i] = static_cast<double>(i / 3);
        down[i] = static_cast<double>((5000 - i) / 3);
        pipe[i] = static_cast<double>(i < 2500 ? i : 5000 - i);
    }
    in.push_back({"ascending", up});
    in.push_back({"descending", down});
    in.push_back({"organ pipe", pipe});
    in.push_back({"all equal", same});
    in.push_back({"few keys, long", keys(300000, 50, 7)});
    // Partitions of more than qWorkPollSortInside ask inside their scans.
    in.push_back({"many keys, longer than a partition that asks", keys(1500000, 1000000, 9)});
    return in;
}

// Sorts v by key with `sort`, tracing the comparisons.
template <class Sort> Trace traced(std::vector<Item>& v, Sort sort) {
    Trace t;
    sort(v, [&t](const Item& a, const Item& b) {
        t.add(a.tag, b.tag);
        return a.key < b.key;
    });
    return t;
}

std::vector<uint32_t> tags(const std::vector<Item>& v) {
    std::vector<uint32_t> t(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) t[i] = v[i].tag;
    return t;
}

// McIlroy's adversary for quicksort: keys are fixed only when a
// comparison needs them, so that every pivot is nearly the smallest; the
// sort falls to its heap sort. Sorts indices 0 .. n-1; the same
// comparisons in the same order meet the same answers.
struct Adversary {
    std::vector<uint32_t> value;
    uint32_t gas, solid = 0, candidate = 0;
    Trace trace;
    explicit Adversary(uint32_t n) : value(n, n), gas(n) {}
    bool less(uint32_t x, uint32_t y) {
        trace.add(x, y);
        if (value[x] == gas && value[y] == gas) value[x == candidate ? x : y] = solid++;
        if (value[x] == gas) candidate = x;
        else if (value[y] == gas) candidate = y;
        return value[x] < value[y];
    }
};

std::vector<uint32_t> iota(uint32_t n) {
    std::vector<uint32_t> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = i;
    return v;
}

}  // namespace

// A poll asked at every question that never stops: the keys in the order
// std::sort gives them, the same comparisons and the same order of equal
// keys as without a poll.
TEST(WorkPollSort, SortsAsStdSortDoesTheSameWithAndWithoutAPoll) {
    auto keysOf = [](const std::vector<Item>& v) {
        std::vector<double> k(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) k[i] = v[i].key;
        return k;
    };
    for (const Input& in : inputs()) {
        SCOPED_TRACE(in.what);
        std::vector<Item> plain = items(in.keys), unpolled = items(in.keys), polled = items(in.keys);
        std::sort(plain.begin(), plain.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
        const Trace want = traced(unpolled, [](auto& v, auto less) { EXPECT_TRUE(qWorkPollSort(v.begin(), v.end(), less)); });
        TavStopAtQuestion never(0);
        Trace got;
        {
            qWorkPollScope scope(&never, 0);
            got = traced(polled, [](auto& v, auto less) { EXPECT_TRUE(qWorkPollSort(v.begin(), v.end(), less)); });
            EXPECT_FALSE(qWorkPollTakeStop());
        }
        EXPECT_TRUE(keysOf(polled) == keysOf(plain));
        std::vector<uint32_t> all = tags(polled);
        std::sort(all.begin(), all.end());
        EXPECT_TRUE(all == iota(static_cast<uint32_t>(in.keys.size())));
        EXPECT_EQ(got.count, want.count);
        EXPECT_EQ(got.hash, want.hash);
        EXPECT_TRUE(tags(polled) == tags(unpolled));
        if (in.keys.size() >= 300000) EXPECT_GE(never.asked, 2) << "asked as it went";
    }
    // The adversary's input drives the sort to its heap sort.
    for (uint32_t n : {300u, 5000u, 70000u}) {
        SCOPED_TRACE("adversary of " + std::to_string(n));
        Adversary a(n), b(n);
        std::vector<uint32_t> unpolled = iota(n), polled = iota(n);
        EXPECT_TRUE(qWorkPollSort(unpolled.begin(), unpolled.end(), [&a](uint32_t x, uint32_t y) { return a.less(x, y); }));
        TavStopAtQuestion never(0);
        {
            qWorkPollScope scope(&never, 0);
            EXPECT_TRUE(qWorkPollSort(polled.begin(), polled.end(), [&b](uint32_t x, uint32_t y) { return b.less(x, y); }));
        }
        EXPECT_EQ(b.trace.count, a.trace.count);
        EXPECT_EQ(b.trace.hash, a.trace.hash);
        EXPECT_TRUE(polled == unpolled);
        // Sorted by the values the adversary gave.
        for (uint32_t i = 1; i < n; ++i) EXPECT_LE(a.value[unpolled[i - 1]], a.value[unpolled[i]]) << i;
        // The heap sort took over: partitioning on, the adversary would
        // have had some n * n / 4 comparisons.
        if (n == 70000u) EXPECT_LT(a.trace.count, uint64_t(n) * 200);
    }
}

// A stop at the k-th question ends the sort there (false, the stop left to
// take, nothing asked after it) with every element still in the array:
// the first, a middle and the last of the questions a whole sort asks, of
// a sort whose first partitions ask inside, of one that asks between
// partitions and in its last insertion pass only, and in the heap sort.
TEST(WorkPollSort, AStopAtAnyQuestionEndsItWithEveryElementStillThere) {
    for (std::size_t n : {1500000u, 600000u}) {
        const std::vector<double> k = keys(n, 1000000, n);
        const std::vector<uint32_t> all = iota(static_cast<uint32_t>(n));
        auto less = [](const Item& a, const Item& b) { return a.key < b.key; };
        TavStopAtQuestion never(0);
        {
            std::vector<Item> v = items(k);
            qWorkPollScope scope(&never, 0);
            EXPECT_TRUE(qWorkPollSort(v.begin(), v.end(), less));
        }
        ASSERT_GE(never.asked, 3);
        for (int stopAt : {1, never.asked / 2, never.asked}) {
            SCOPED_TRACE(std::to_string(n) + ", stop at " + std::to_string(stopAt) + " of " +
                         std::to_string(never.asked));
            std::vector<Item> v = items(k);
            TavStopAtQuestion stop(stopAt);
            {
                qWorkPollScope scope(&stop, 0);
                EXPECT_FALSE(qWorkPollSort(v.begin(), v.end(), less));
                EXPECT_TRUE(qWorkPollTakeStop());
            }
            EXPECT_EQ(stop.asked, stopAt);
            std::vector<uint32_t> t = tags(v);
            std::sort(t.begin(), t.end());
            EXPECT_TRUE(t == all);
        }
    }
    for (int stopAt : {1, 2, 5}) {
        SCOPED_TRACE("adversary, stop at " + std::to_string(stopAt));
        Adversary a(70000);
        std::vector<uint32_t> v = iota(70000);
        TavStopAtQuestion stop(stopAt);
        {
            qWorkPollScope scope(&stop, 0);
            EXPECT_FALSE(qWorkPollSort(v.begin(), v.end(), [&a](uint32_t x, uint32_t y) { return a.less(x, y); }));
            EXPECT_TRUE(qWorkPollTakeStop());
        }
        EXPECT_EQ(stop.asked, stopAt);
        std::sort(v.begin(), v.end());
        EXPECT_TRUE(v == iota(70000));
    }
}
