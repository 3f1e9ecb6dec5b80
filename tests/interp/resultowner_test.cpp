// The result owners of an operand stack: what a maker registered and nobody
// took is given back when an exception leaves the owner, and only then;
// what the stack holds or has taken back is left alone (a second release
// would free it twice, which the sanitizer build reports).
#include "interp/qexstack.h"

#include "interp/qvar.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

// An array temporary (a scalar would go back to a pool, not to the
// allocator): 1000 reals.
qVar* arrayTemp() {
    qVar* v = qVar::allocate();
    int err = 0;
    const uint32_t n = 1000;
    v->initShaped(VK_VARIABLE, VT_REAL, 1, &n, &err);
    return v;
}

// What happens to a registered result before the exception.
enum class Fate { Kept, OnTheStack, Released, PoppedFromTheStack, TakenFromAPool };

struct FateCase {
    const char* name;
    Fate fate;
    bool thrown;
    int stackDepthAfter;  // items on the stack once the owner is gone
};

const FateCase kFates[] = {
    {"KeptAndThrown", Fate::Kept, true, 0},
    {"OnTheStackAndThrown", Fate::OnTheStack, true, 1},
    {"ReleasedAndThrown", Fate::Released, true, 0},
    {"PoppedAndThrown", Fate::PoppedFromTheStack, true, 0},
    {"PooledScalarAndThrown", Fate::TakenFromAPool, true, 0},
    {"OnTheStackNoThrow", Fate::OnTheStack, false, 1},
    {"ReleasedNoThrow", Fate::Released, false, 0},
};

class ResultOwnerFate : public ::testing::TestWithParam<FateCase> {};

}  // namespace

TEST_P(ResultOwnerFate, AnExceptionGivesBackOnlyWhatNobodyHolds) {
    const FateCase& c = GetParam();
    qExStack s(4);
    s.fillPools();
    const int realsPooled = s.realTop;
    const std::uint64_t before = qMemHeldBytes();
    qVar* kept = nullptr;
    try {
        qResultOwner owner(s);
        qVar* r = c.fate == Fate::TakenFromAPool ? s.takeTemp(VT_REAL) : arrayTemp();
        ASSERT_NE(r, nullptr);
        s.hold(r);
        EXPECT_EQ(owner.held(), 1);
        switch (c.fate) {
        case Fate::Kept: case Fate::TakenFromAPool: break;
        case Fate::OnTheStack: ASSERT_TRUE(s.push(r)); break;
        case Fate::Released: s.release(r); break;
        case Fate::PoppedFromTheStack:
            ASSERT_TRUE(s.push(r));
            s.pop();
            break;
        }
        if (c.fate == Fate::Kept && !c.thrown) kept = r;
        if (c.thrown) throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
    }
    EXPECT_FALSE(s.ownerOpen());
    EXPECT_EQ(s.madeCount, 0);
    EXPECT_EQ(s.depth(), c.stackDepthAfter);
    if (c.stackDepthAfter == 0) {
        EXPECT_EQ(qMemHeldBytes(), before);
    }
    if (c.fate == Fate::TakenFromAPool) {
        EXPECT_EQ(s.realTop, realsPooled);
    }
    qVar::destroy(kept);
}

INSTANTIATE_TEST_SUITE_P(Fates, ResultOwnerFate, ::testing::ValuesIn(kFates),
                         [](const auto& info) { return std::string(info.param.name); });

// Owners nest: a result the outer owner made and the inner one's work gave
// back is forgotten by the outer one too (else it would be freed twice);
// what the inner owner still listed when it closed without an exception is
// not the outer one's; an exception through both gives back what each
// holds, and the outer owner is the innermost again between them.
TEST(ResultOwner, NestedOwnersEachGiveBackTheirOwn) {
    qExStack s(4);
    const std::uint64_t before = qMemHeldBytes();
    bool innerOpened = false;
    qVar* innerMade = nullptr;
    try {
        qResultOwner outer(s);
        qVar* a = arrayTemp();
        qVar* given = arrayTemp();
        s.hold(a);
        s.hold(given);
        {
            qResultOwner inner(s);
            innerOpened = s.ownerOpen();
            s.release(given);  // given back inside the inner owner
            innerMade = arrayTemp();
            s.hold(innerMade);
            EXPECT_EQ(inner.held(), 1);
            EXPECT_EQ(outer.held(), 2);  // a, and the inner owner's own
        }
        EXPECT_TRUE(s.ownerOpen());
        EXPECT_EQ(outer.held(), 1);  // a alone
        qResultOwner inner(s);
        s.hold(arrayTemp());
        throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
    }
    EXPECT_TRUE(innerOpened);
    EXPECT_FALSE(s.ownerOpen());
    // The first inner owner's result was not given back: no exception left
    // it (the owners free only on unwinding); the test frees it by hand.
    EXPECT_GT(qMemHeldBytes(), before);
    qVar::destroy(innerMade);
    EXPECT_EQ(qMemHeldBytes(), before);
}

// A result handed on out of turn (not the last one made) leaves its place
// empty, and the owners keep their own: an exception then gives back the
// rest, and a result handed on twice or never held is not forgotten again.
TEST(ResultOwner, ResultsHandedOnOutOfTurnLeaveTheRestHeld) {
    qExStack s(4);
    const std::uint64_t before = qMemHeldBytes();
    qVar* handed[2] = {};
    try {
        qResultOwner outer(s);
        qVar* first = arrayTemp();
        qVar* second = arrayTemp();
        s.hold(first);
        s.hold(second);
        qResultOwner inner(s);
        qVar* third = arrayTemp();
        s.hold(third);
        EXPECT_TRUE(s.forgetMade(first));  // the outer owner's, out of turn
        EXPECT_FALSE(s.forgetMade(first));
        handed[0] = first;
        EXPECT_EQ(outer.held(), 2);
        EXPECT_EQ(inner.held(), 1);
        EXPECT_TRUE(s.forgetMade(second));  // the last of the outer owner's, below the inner one's
        handed[1] = second;
        EXPECT_EQ(inner.held(), 1);
        EXPECT_EQ(outer.held(), 1);
        throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
    }
    EXPECT_FALSE(s.ownerOpen());
    EXPECT_EQ(s.madeCount, 0);
    for (qVar* v : handed) qVar::destroy(v);
    EXPECT_EQ(qMemHeldBytes(), before);
}

// An owner holds more than the stack's 16 places: the list grows, every
// result it holds is given back when an exception leaves it, and
// forgetting works beyond the first places. When it cannot grow (the failure plan refuses its block),
// the result it was handed goes back at once and the memory error is
// thrown: nothing is left unheld.
TEST(ResultOwner, MoreThanItsPlacesAreHeldAndGivenBack) {
    struct Case {
        const char* name;
        int results;
    };
    const Case cases[] = {{"AllInPlace", qExStack::kMadeInPlace},
                          {"OneBeyond", qExStack::kMadeInPlace + 1},
                          {"GrownTwice", 4 * qExStack::kMadeInPlace + 3}};
    for (const Case& c : cases) {
        qExStack s(4);
        const std::uint64_t before = qMemHeldBytes();
        try {
            qResultOwner owner(s);
            std::vector<qVar*> made;
            for (int i = 0; i < c.results; ++i) {
                made.push_back(arrayTemp());
                s.hold(made.back());
            }
            EXPECT_EQ(owner.held(), c.results) << c.name;
            // The last one made is handed on: forgotten, then freed here.
            EXPECT_TRUE(owner.forget(made.back())) << c.name;
            qVar::destroy(made.back());
            EXPECT_EQ(owner.held(), c.results - 1) << c.name;
            throw std::bad_alloc();
        } catch (const std::bad_alloc&) {
        }
        // A grown list stays with the stack until the run state's reset
        // trims it; then nothing is left.
        EXPECT_EQ(s.madeCapacity > qExStack::kMadeInPlace, c.results > qExStack::kMadeInPlace) << c.name;
        s.trimMade();
        EXPECT_EQ(s.madeCapacity, qExStack::kMadeInPlace) << c.name;
        EXPECT_EQ(qMemHeldBytes(), before) << c.name;
    }
}

TEST(ResultOwner, AnOwnerThatCannotGrowGivesTheResultBackAndThrows) {
    qExStack s(4);
    const std::uint64_t before = qMemHeldBytes();
    bool thrown = false;
    try {
        qResultOwner owner(s);
        for (int i = 0; i < qExStack::kMadeInPlace; ++i) s.hold(arrayTemp());
        qVar* beyond = arrayTemp();
        qMemFailureScope refuse(0);  // the owner's block is the next one asked
        s.hold(beyond);
        ADD_FAILURE() << "the owner grew without a block";
    } catch (const std::bad_alloc&) {
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(qMemHeldBytes(), before);
}
