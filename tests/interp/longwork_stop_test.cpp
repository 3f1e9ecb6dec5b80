// Work whose length a scalar sets - the Bessel functions' recurrences over
// their order, the points of a range, the elements of a shape declaration -
// asks the installed poll (qworkpoll.h) as it goes: a stop ends it with a
// user break, taken by the operation, and a poll that never stops changes
// no bit of the result.
#include "interp/qexstack.h"
#include "interp/qstatementwrite.h"
#include "interp/qvar.h"

#include "test_helpers.h"
#include "values/numlib/qtranscend.h"
#include "values/qruntimeerror.h"
#include "tests/common/workpoll.h"
#include "values/qworkpoll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

std::vector<double> realElements(const qVar& v) {
    std::vector<double> out(v.extent(0));
    for (uint32_t i = 0; i < out.size(); ++i) out[i] = v.data->realAt(i);
    return out;
}

std::vector<double> imagElements(const qVar& v) {
    std::vector<double> out(v.extent(0));
    for (uint32_t i = 0; i < out.size(); ++i) out[i] = v.data->imagAt(i);
    return out;
}

struct Range {
    const char* what;
    int op;  // 101 BY, 102 LEN
    std::vector<qVar*> (*operands)();
};

// Ranges of three million points: three blocks and a part between polls.
const Range ranges[] = {
    {"whole steps", 101, [] { return std::vector<qVar*>{realTemp(0), realTemp(3e6), realTemp(1)}; }},
    {"running sum", 101, [] { return std::vector<qVar*>{realTemp(0.5), realTemp(3e5), realTemp(0.1)}; }},
    {"complex running sum", 101,
     [] { return std::vector<qVar*>{complexTemp(0.5, 1), complexTemp(3e5, -2), complexTemp(0.1, -1e-6)}; }},
    {"points between ends", 102, [] { return std::vector<qVar*>{realTemp(-1), realTemp(7.25), realTemp(3000001)}; }},
    {"complex points between ends", 102,
     [] { return std::vector<qVar*>{complexTemp(-1, 2), complexTemp(7.25, -3), realTemp(3000001)}; }},
};

// One range made with a poll installed (null: none).
int makeRange(const Range& c, qWorkPoll* poll, qVar& r) {
    qExStack stack{8};
    for (qVar* v : c.operands()) stack.push(v);
    int err = 0;
    const char* name = nullptr;
    if (poll) {
        qWorkPollScope scope(poll, 0);
        if (c.op == 101) r.makeRangeBy(stack, &err, &name);
        else r.makeRangeLen(stack, &err, &name);
        EXPECT_FALSE(qWorkPollTakeStop()) << c.what << ": the range takes its own stop";
    } else {
        if (c.op == 101) r.makeRangeBy(stack, &err, &name);
        else r.makeRangeLen(stack, &err, &name);
    }
    EXPECT_EQ(stack.top, -1) << c.what;
    return err;
}

}  // namespace

TEST(LongWorkStop, ALongRangeStopsAsAUserBreakAndAPollChangesNoPoint) {
    for (const Range& c : ranges) {
        qVar plain;
        ASSERT_EQ(makeRange(c, nullptr, plain), 0) << c.what;
        ASSERT_GT(plain.extent(0), 2500000u) << c.what;

        TavAnsweringPoll go(false);
        qVar polled;
        EXPECT_EQ(makeRange(c, &go, polled), 0) << c.what;
        EXPECT_GE(go.asked, 2) << c.what << ": asked between the blocks";
        EXPECT_TRUE(sameBits(realElements(polled), realElements(plain))) << c.what;
        if (plain.type == VT_COMPLEX) EXPECT_TRUE(sameBits(imagElements(polled), imagElements(plain))) << c.what;

        TavAnsweringPoll stop(true);
        qVar stopped;
        EXPECT_EQ(makeRange(c, &stop, stopped), RTE_USER_BREAK) << c.what;
        EXPECT_EQ(stop.asked, 1) << c.what << ": stopped at the first question";
    }
}

TEST(LongWorkStop, ALargeShapeDeclarationStopsAndLeavesNoValue) {
    struct Shape {
        const char* what;
        std::vector<double> extents;
        qVar* (*value)();
        bool (*lastIsFilled)(const qVar&);
    };
    // More elements than are filled between two questions to the poll.
    const Shape shapes[] = {
        {"real vector", {3e6}, [] { return realTemp(2.5); },
         [](const qVar& x) { return x.data->realAt(x.extent(0) - 1) == 2.5; }},
        {"complex vector", {3e6}, [] { return complexTemp(1, -2); },
         [](const qVar& x) { return x.data->imagAt(x.extent(0) - 1) == -2.0; }},
        {"string vector", {15e5}, [] { return stringTemp("ab"); },
         [](const qVar& x) { return x.data->stringAt(x.extent(0) - 1) == "ab"; }},
        {"matrix of short rows", {4e5, 3}, [] { return realTemp(-1); },
         [](const qVar& x) { return x.data->elementAt(x.extent(0) - 1)->realAt(2) == -1.0; }},
    };
    for (const Shape& c : shapes) {
        for (bool stopIt : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (stopIt ? ", stopped" : ", not stopped"));
            qExStack stack{8};
            qIndexStack idx(2);
            qVar* x = namedVar("x", 0);
            int err = 0;
            const char* name = nullptr;
            for (double e : c.extents) stack.push(realTemp(e));
            ASSERT_EQ(idx.pushEntry(stack, static_cast<int>(c.extents.size()), &err), 0);
            stack.push(c.value());
            TavAnsweringPoll poll(stopIt);
            {
                qWorkPollScope scope(&poll, 0);
                x->declareShape(stack, idx.topEntry(), 0, &err, &name);
                EXPECT_FALSE(qWorkPollTakeStop()) << "the declaration takes its own stop";
            }
            idx.dropTop(stack);
            EXPECT_EQ(stack.top, -1);
            EXPECT_GE(poll.asked, 1);
            if (stopIt) {
                EXPECT_EQ(err, RTE_USER_BREAK);
                EXPECT_EQ(x->data, nullptr);
            } else {
                EXPECT_EQ(err, 0);
                ASSERT_NE(x->data, nullptr);
                EXPECT_TRUE(c.lastIsFilled(*x));
            }
            qVar::destroy(x);
        }
    }
}

TEST(LongWorkStop, BesselFunctionsOfALargeOrderStopAndAPollChangesNoBit) {
    using Routine = void (*)(const qData*, unsigned, const double*, double*, long);
    struct Case {
        const char* what;
        Routine routine;
        unsigned order;
        std::vector<double> x;
    };
    // Orders of a few hundred thousand: recurrences of as many steps, over
    // both of BESSJ's methods (x beyond and below the order).
    const Case cases[] = {
        {"J upward", besselJArray, 300000, {4e5, -6e5, 1e6}},
        {"J downward", besselJArray, 300000, {2.5, -17.5, 1e5}},
        {"Y", besselYArray, 300000, {5e5, 2e6}},
    };
    for (const Case& c : cases) {
        std::vector<double> plain(c.x.size(), -9.0), polled(c.x.size(), -9.0), stopped(c.x.size(), -9.0);
        c.routine(nullptr, c.order, c.x.data(), plain.data(), static_cast<long>(c.x.size()));
        {
            TavAnsweringPoll go(false);
            qWorkPollScope scope(&go, 0);
            c.routine(nullptr, c.order, c.x.data(), polled.data(), static_cast<long>(c.x.size()));
            EXPECT_FALSE(qWorkPollTakeStop()) << c.what;
            EXPECT_GE(go.asked, 4) << c.what;
        }
        EXPECT_TRUE(sameBits(polled, plain)) << c.what;
        {
            TavAnsweringPoll stop(true);
            qWorkPollScope scope(&stop, 0);
            c.routine(nullptr, c.order, c.x.data(), stopped.data(), static_cast<long>(c.x.size()));
            EXPECT_EQ(stop.asked, 1) << c.what;
            // The routine has no error word: its caller takes the stop.
            EXPECT_TRUE(qWorkPollTakeStop()) << c.what;
        }
        EXPECT_EQ(stopped, std::vector<double>(c.x.size(), -9.0)) << c.what << ": nothing written";
    }
}

namespace {

// A temporary real vector of these values.
qVar* realVectorTemp(const std::vector<double>& values) {
    qVar* v = qVar::allocate();
    int err = 0;
    const uint32_t dims[] = {static_cast<uint32_t>(values.size())};
    v->initShaped(VK_VARIABLE, VT_REAL, 1, dims, &err);
    EXPECT_EQ(err, 0);
    for (uint32_t i = 0; i < dims[0]; ++i) v->data->setRealAt(i, &values[i]);
    return v;
}

}  // namespace

// A scatter by an index vector through the statement's write
// (qStatementWrite): a stop at any question of its walk leaves the variable
// byte for byte what it was; unstopped, every element lands. The index
// holds repeats, so that an element written twice must come back from
// before the first write. A write over much of its variable writes a copy,
// one over a small part of a large variable journals what it overwrites
// and writes it back: both are stopped everywhere.
TEST(LongWorkStop, AScatterStoppedAtAnyQuestionLeavesItsVariableAsItWas) {
    const uint32_t n = 80000;
    std::vector<double> positions(n), values(n);
    for (uint32_t i = 0; i < n; ++i) {
        positions[i] = 1 + (i * 7919u) % (n / 2);  // every target twice
        values[i] = -1.0 - i;
    }
    for (uint32_t size : {n, 10 * n}) {
        std::vector<double> start(size);
        for (uint32_t i = 0; i < size; ++i) start[i] = 0.5 + i;
        std::vector<double> scattered = start;
        for (uint32_t i = 0; i < n; ++i) scattered[static_cast<uint32_t>(positions[i]) - 1] = values[i];
        int stops = 0;
        for (int k = 1;; ++k) {
            SCOPED_TRACE("variable of " + std::to_string(size) + ", stopped at question " + std::to_string(k));
            qVar* x = realVectorTemp(start);
            x->flags = VF_PROGRAM;
            qVar* value = realVectorTemp(values);
            qExStack stack{8};
            qIndexStack idx(2);
            int err = 0;
            const char* name = nullptr;
            stack.push(realVectorTemp(positions));
            ASSERT_EQ(idx.pushEntry(stack, 1, &err), 0);
            TavStopAtQuestion poll(k);
            bool stopped;
            {
                qWorkPollScope scope(&poll, 0);
                qStatementWrite w(&err, &name);
                if (qVar* into = w.part(x, *idx.topEntry(), 1, n, 0)) {
                    EXPECT_EQ(w.way(), size == n ? qStatementWrite::Way::Fresh : qStatementWrite::Way::Journal);
                    into->storeSubArray(*value, *idx.topEntry(), 1, &err, &name);
                    w.finish();
                }
                stopped = qWorkPollTakeStop();
            }
            idx.dropTop(stack);
            const std::vector<double> now = realElements(*x);
            qVar::destroy(x);
            qVar::destroy(value);
            if (!stopped) {
                EXPECT_EQ(err, 0);
                EXPECT_TRUE(sameBits(now, scattered));
                // The walk asked along the way: it was stopped at every
                // question before this one.
                EXPECT_EQ(stops, k - 1);
                EXPECT_GE(stops, 4);
                break;
            }
            ++stops;
            EXPECT_TRUE(sameBits(now, start));
            ASSERT_LT(k, 100000) << "the scatter never ended";
        }
    }
}
