// The value operations behind the built-ins whose work grows with their
// operands - element functions of real and complex arrays (one thread and
// the workers), polynomials, reductions, sorts, interpolation, the FFT, the
// SVD of fits and linear algebra, the string functions of string arrays -
// ask the installed poll (values/qworkpoll.h) as they go: a poll that never
// stops changes no bit of any result, even asked between every two blocks,
// and a stop ends the operation with the stop left for its caller to take.
#include "values/numlib/qlinalg.h"
#include "values/qcomplex.h"
#include "values/qcomplexarray.h"
#include "values/qrealarray.h"
#include "values/qreal.h"
#include "values/qruntimeerror.h"
#include "values/qstr.h"
#include "values/qstrarray.h"
#include "values/qworkpoll.h"
#include "tests/common/workpoll.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A result as bytes, so that a NaN or a signed zero compares as itself.
using Bytes = std::string;

Bytes bytesOf(const double* p, std::size_t n) { return Bytes(reinterpret_cast<const char*>(p), n * sizeof(double)); }

// Reproducible arguments in [lo, hi): a linear congruential sequence.
std::vector<double> samples(uint32_t n, double lo, double hi, uint32_t seed) {
    std::vector<double> v(n);
    uint64_t s = seed;
    for (double& x : v) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        x = lo + (hi - lo) * static_cast<double>(s >> 11) * 0x1.0p-53;
    }
    return v;
}

qRealArray realArray(const std::vector<double>& v) { return qRealArray(static_cast<uint32_t>(v.size()), v.data()); }

struct Case {
    const char* what;
    // Runs the operation and gives its result as bytes.
    std::function<Bytes()> run;
    // Questions a poll that never stops gets at least: the workers' pieces
    // ask before each task the calling thread takes, which may be one only.
    int asks = 2;
};

std::vector<Case> cases() {
    std::vector<Case> c;
    // A Bessel function of order 500 costs microseconds an element: the
    // pace starts small, so that even its first block is short.
    c.push_back({"BESSJ(500, x)", [] {
                     const auto x = samples(3000, 0.5, 1500, 1);
                     const uint32_t d[] = {3000};
                     qRealArray a = realArray(x), r(3000);
                     r.besselJ(500, a, d);
                     return bytesOf(r.elements(), 3000);
                 }});
    c.push_back({"BESSY(40, x) in place", [] {
                     const auto x = samples(20000, 0.5, 300, 2);
                     const uint32_t d[] = {20000};
                     qRealArray a = realArray(x);
                     a.besselYInPlace(40, d);
                     return bytesOf(a.elements(), 20000);
                 }});
    c.push_back({"GAMMA(x)", [] {
                     const auto x = samples(200001, -30, 30, 3);
                     const uint32_t d[] = {200001};
                     qRealArray a = realArray(x), r(200001);
                     r.gamma(a, d);
                     return bytesOf(r.elements(), 200001);
                 }});
    // The trigonometric kernels' lanes and tails: a length that is not a
    // multiple of any lane width, on one thread and on the workers.
    for (uint32_t n : {300003u, 2500001u}) {
        c.push_back({n < 1000000 ? "SIN(x)" : "SIN(x), workers", [n] {
                         const auto x = samples(n, -1e6, 1e6, 4);
                         const uint32_t d[] = {n};
                         qRealArray a = realArray(x), r(n);
                         r.sin(a, d);
                         return bytesOf(r.elements(), n);
                     },
                     n < 1000000 ? 2 : 1});
    }
    c.push_back({"EXP(x) in place", [] {
                     const auto x = samples(400007, -700, 700, 5);
                     const uint32_t d[] = {400007};
                     qRealArray a = realArray(x);
                     a.expInPlace(d);
                     return bytesOf(a.elements(), 400007);
                 }});
    c.push_back({"ROUND(x, 0.1)", [] {
                     const auto x = samples(400001, -1e3, 1e3, 6);
                     const uint32_t d[] = {400001};
                     qRealArray a = realArray(x), r(400001);
                     r.round(a, d, 0.1);
                     return bytesOf(r.elements(), 400001);
                 }});
    c.push_back({"POLY(c, x)", [] {
                     const auto x = samples(100003, -1.1, 1.1, 7);
                     const auto k = samples(200, -1, 1, 8);
                     const uint32_t d[] = {100003}, kd[] = {200};
                     qRealArray a = realArray(x), cf = realArray(k), r(100003);
                     r.poly(cf, kd, a, d);
                     return bytesOf(r.elements(), 100003);
                 }});
    c.push_back({"complex EXP(z)", [] {
                     const auto re = samples(300001, -50, 50, 9), im = samples(300001, -1e4, 1e4, 10);
                     const uint32_t d[] = {300001};
                     qComplexArray z(300001, re.data(), im.data()), r(300001);
                     r.exp(z, d);
                     return bytesOf(r.realData(), 300001) + bytesOf(r.imagData(), 300001);
                 }});
    c.push_back({"complex GAMMA(z)", [] {
                     const auto re = samples(100001, -20, 20, 11), im = samples(100001, -20, 20, 12);
                     const uint32_t d[] = {100001};
                     qComplexArray z(100001, re.data(), im.data()), r(100001);
                     r.gamma(z, d);
                     return bytesOf(r.realData(), 100001) + bytesOf(r.imagData(), 100001);
                 }});
    c.push_back({"SUM(x)", [] {
                     const auto x = samples(3000001, -1e10, 1e10, 13);
                     const uint32_t d[] = {3000001};
                     qRealArray a = realArray(x);
                     qReal s(0.0);
                     a.sum(d, s);
                     const double v = s.realValue();
                     return bytesOf(&v, 1);
                 }});
    // Equal keys of different bits (signed zeros) keep the order a plain
    // sort gives them.
    c.push_back({"SORT(x)", [] {
                     auto x = samples(1000003, -1e3, 1e3, 14);
                     for (std::size_t i = 0; i < x.size(); i += 7) x[i] = i % 2 ? 0.0 : -0.0;
                     x[5] = NAN;
                     const uint32_t d[] = {1000003};
                     qRealArray a = realArray(x), r(1000003);
                     r.sortedCopy(a, d);
                     return bytesOf(r.elements(), 1000003);
                 }});
    c.push_back({"SORT(strings)", [] {
                     const auto x = samples(200001, 0, 1e6, 15);
                     std::vector<std::string> s(x.size());
                     for (std::size_t i = 0; i < x.size(); ++i) s[i] = std::to_string(static_cast<long>(x[i]));
                     const uint32_t d[] = {200001};
                     qStrArray a(200001, s.data());
                     a.sortInPlace(d);
                     Bytes out;
                     for (uint32_t i = 0; i < 200001; ++i) out += a.stringAt(i) + '\n';
                     return out;
                 }});
    c.push_back({"STRUPPER(strings)", [] {
                     const auto x = samples(300001, 0, 1e9, 16);
                     std::vector<std::string> s(x.size());
                     for (std::size_t i = 0; i < x.size(); ++i) s[i] = "ab" + std::to_string(x[i]) + "xyz";
                     const uint32_t d[] = {300001};
                     qStrArray a(300001, s.data()), r(300001);
                     r.strUpper(a, d);
                     Bytes out;
                     for (uint32_t i = 0; i < 300001; ++i) out += r.stringAt(i) + '\n';
                     return out;
                 }});
    // The searches and reductions of many elements: the match near the end.
    c.push_back({"LOC(x, v)", [] {
                     auto x = samples(2000003, 1, 2, 21);
                     x[1999990] = 5.0;
                     const uint32_t d[] = {2000003};
                     qRealArray a = realArray(x);
                     const int at = a.locate(d, qReal(5.0));
                     return Bytes(reinterpret_cast<const char*>(&at), sizeof at);
                 }});
    c.push_back({"complex SUM, PROD, LOC", [] {
                     auto re = samples(1000003, -1, 1, 23), im = samples(1000003, -1, 1, 24);
                     re[999990] = 7.0;
                     im[999990] = -3.0;
                     const uint32_t d[] = {1000003};
                     qComplexArray z(1000003, re.data(), im.data());
                     qComplex s(0.0, 0.0), p(1.0, 0.0);
                     z.sum(d, s);
                     z.product(d, p);
                     const double parts[] = {s.realValue(), s.imagValue(), p.realValue(), p.imagValue(),
                                             static_cast<double>(z.locate(d, qComplex(7.0, -3.0)))};
                     return bytesOf(parts, 5);
                 }});
    c.push_back({"LOC, LOCMAX, MAX of strings", [] {
                     const auto x = samples(300001, 0, 1e6, 22);
                     std::vector<std::string> s(x.size());
                     for (std::size_t i = 0; i < x.size(); ++i) s[i] = "item " + std::to_string(x[i]);
                     s[299990] = "wanted";
                     const uint32_t d[] = {300001};
                     qStrArray a(300001, s.data());
                     qStr top("");
                     a.max(d, top);
                     const int at[] = {a.locate(d, qStr("wanted")), a.locMax(d), a.locMin(d)};
                     return Bytes(reinterpret_cast<const char*>(at), sizeof at) + top.stringValue();
                 }});
    c.push_back({"INTERP(y, x, X)", [] {
                     std::vector<double> x(5001), y(5001);
                     for (uint32_t i = 0; i < x.size(); ++i) {
                         x[i] = i * 0.25;
                         y[i] = std::sin(i * 0.01);
                     }
                     const auto X = samples(500001, 0, 1250, 17);
                     const uint32_t d[] = {500001};
                     qRealArray a = realArray(X), r(500001);
                     int err = 0;
                     r.splineInterp(y.data(), x.data(), 5001, a, d, &err);
                     return bytesOf(r.elements(), 500001);
                 }});
    c.push_back({"FFT(z)", [] {
                     const uint32_t n = 1u << 20;
                     const auto re = samples(n, -1, 1, 18), im = samples(n, -1, 1, 19);
                     const uint32_t d[] = {n};
                     qComplexArray z(n, re.data(), im.data());
                     int err = 0;
                     z.fftInPlace(1, d, 1, &err);
                     return bytesOf(z.realData(), n) + bytesOf(z.imagData(), n);
                 }});
    c.push_back({"SVD of a 3000 x 40 design", [] {
                     const int m = 3000, n = 40;
                     auto data = samples(m * n, -1, 1, 20);
                     std::vector<double*> rows(m);
                     for (int i = 0; i < m; ++i) rows[i] = data.data() + i * n;
                     std::vector<double> vdata(n * n), w(n);
                     std::vector<double*> v(n);
                     for (int i = 0; i < n; ++i) v[i] = vdata.data() + i * n;
                     int err = 0;
                     svdDecompose(nullptr, rows.data(), v.data(), w.data(), m, n, &err);
                     return bytesOf(w.data(), n) + bytesOf(vdata.data(), n * n) + bytesOf(data.data(), m * n);
                 }});
    return c;
}

}  // namespace

// A poll asked between every two blocks (interval 0) that never stops: the
// same bytes as with no poll at all.
TEST(BuiltinStop, APollThatNeverStopsChangesNoBitOfAnyResult) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const Bytes plain = c.run();
        TavAnsweringPoll go(false);
        Bytes polled;
        {
            qWorkPollScope scope(&go, 0);
            polled = c.run();
            EXPECT_FALSE(qWorkPollTakeStop());
        }
        EXPECT_GE(go.asked, c.asks) << "asked as the work went";
        EXPECT_TRUE(polled == plain);
    }
}

// A poll that stops at its first question: the operation ends soon after
// (long before its whole work, which the poll that never stops above
// watched take every one of its blocks) and leaves the stop to be taken.
TEST(BuiltinStop, AStopEndsEachOperationAtTheFirstQuestion) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        TavAnsweringPoll stop(true);
        {
            qWorkPollScope scope(&stop, 0);
            c.run();
            // The SVD takes its stop as a user break in its error word; the
            // others leave it to their caller.
            if (std::string(c.what).rfind("SVD", 0) != 0) EXPECT_TRUE(qWorkPollTakeStop());
        }
        EXPECT_EQ(stop.asked, 1) << "stopped at the first question";
    }
}

// The pace grows its blocks for cheap elements (a few hundred questions
// for four million empty ones) and keeps them short for dear ones, after a
// cheap loop too; many short loops (a matrix's rows) share one budget.
TEST(BuiltinStop, ThePaceAsksRarelyForCheapElementsAndOftenForDearOnes) {
    TavAnsweringPoll go(false);
    qWorkPollScope scope(&go, 0);
    std::vector<std::pair<uint32_t, uint32_t>> blocks;
    qWorkPollPaced(4000000, [&](uint32_t from, uint32_t to) { blocks.emplace_back(from, to); });
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks.front().first, 0u);
    EXPECT_EQ(blocks.back().second, 4000000u);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].first % qWorkPollPaceGrain, 0u) << i;
        if (i > 0) EXPECT_EQ(blocks[i].first, blocks[i - 1].second) << i;
    }
    // Far fewer than blocks of the smallest size (62500).
    EXPECT_LT(blocks.size(), 2000u);
    // Elements of 20 microseconds each: no block after the first holds
    // more than a millisecond's worth rounded up to whole grains, though
    // the cheap loop before left a large budget.
    std::vector<std::pair<uint32_t, uint32_t>> dear;
    qWorkPollPaced(5000, [&](uint32_t from, uint32_t to) {
        dear.emplace_back(from, to);
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(20) * (to - from);
        while (std::chrono::steady_clock::now() < end) {
        }
    });
    for (const auto& b : dear) EXPECT_LE(b.second - b.first, 2 * qWorkPollPaceGrain);
    // A hundred thousand loops of three elements: a question per budget of
    // at least a grain, not one per loop.
    const int before = go.asked;
    uint32_t elements = 0;
    for (int k = 0; k < 100000; ++k) qWorkPollPaced(3, [&](uint32_t from, uint32_t to) { elements += to - from; });
    EXPECT_EQ(elements, 300000u);
    EXPECT_GE(go.asked - before, 1);
    EXPECT_LE(go.asked - before, int(300000 / qWorkPollPaceGrain) + 1);
    EXPECT_FALSE(qWorkPollTakeStop());
}

// What the host does while it is asked (a view's repaint in the window)
// may run paced work of its own: that work runs whole and asks nothing, so
// the host's handlers are not entered again from inside themselves.
TEST(BuiltinStop, WorkTheHostDoesWhileAskedRunsWholeAndAsksNothing) {
    struct Host : qWorkPoll {
        int asked = 0, nestedBlocks = 0;
        bool nestedAsked = false;
        bool stopRequested() override {
            ++asked;
            qWorkPollPaced(1000000, [&](uint32_t, uint32_t) { ++nestedBlocks; });
            nestedAsked = nestedAsked || qWorkPollStop();
            return false;
        }
    } host;
    qWorkPollScope scope(&host, 0);
    std::vector<double> x(200000, 1.5);
    const uint32_t d[] = {200000};
    qRealArray a(200000, x.data()), r(200000);
    r.besselJ(3, a, d);
    EXPECT_GE(host.asked, 2);
    EXPECT_EQ(host.nestedBlocks, host.asked) << "one block each time";
    EXPECT_FALSE(host.nestedAsked);
    EXPECT_FALSE(qWorkPollTakeStop());
}
