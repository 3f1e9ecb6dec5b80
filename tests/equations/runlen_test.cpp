// Run-length attribute arrays: the edge cases as one table, the record and
// saved-range forms, refused growth, and long random sessions of every
// operation checked against a plain array of values after each step.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "equations/qrunlen.h"
#include "foundation/qmemory.h"
#include "foundation/qstream.h"

namespace {

using Run16 = qRunLen<int16_t>;
using Run8 = qRunLen<uint8_t>;
using Entries = std::vector<std::pair<int, int>>;

// Flattens a run into value and length pairs so that a comparison sees where the entries are split
// as well as the values they expand to: {7, 255}, {7, 45} is not equal to a single {7, 300}.
template <class R> Entries entriesOf(const R& r) {
    Entries e;
    for (int i = 0; i < r.count; ++i) e.push_back({int(r.entries[i].value), int(r.entries[i].length)});
    return e;
}

// Builds a run entry by entry through insert at the end.
void fill(Run16& r, const Entries& e) {
    // Inserting at total() appends. A failed ASSERT here leaves fill but not the test that called
    // it, so the caller then goes on with a partly built run.
    for (auto [v, n] : e) ASSERT_EQ(r.insert(r.total(), int16_t(v), n), 1);
}

// One operation on a prepared run. result is what op returns: the 1 or 0 of an editing call, or
// the value itself in the valueAt cases.
struct EdgeCase {
    const char* name;
    Entries start;
    std::function<int(Run16&)> op;
    int result;
    Entries expected;
};

TEST(RunLen, EdgeCases) {
    // Some results worked out: 250 more positions of 5 on top of 255 + 10 make 515, stored as 255
    // + 255 + 5. The masked set computes (old & keep) | bits, so 5 with keep ~2 and bits 8 gives
    // 13, while keep -1 and bits 1 leave 5 as it was. copyFromNext(3) turns the lone 2 into a 1,
    // and 3 + 1 + 3 positions join as 7.
    const EdgeCase cases[] = {
        {"300 positions into an empty run", {}, [](Run16& r) { return r.insert(0, 7, 300); }, 1, {{7, 255}, {7, 45}}},
        {"10 positions inside another value split it in three", {{3, 20}},
         [](Run16& r) { return r.insert(10, 9, 10); }, 1, {{3, 10}, {9, 10}, {3, 10}}},
        {"removing what separated 200 and 100 rejoins them as 255 + 45", {{4, 200}, {8, 5}, {4, 100}},
         [](Run16& r) { return r.remove(200, 5); }, 1, {{4, 255}, {4, 45}}},
        {"valueAt at the length is 0", {{5, 3}}, [](Run16& r) { return int(r.valueAt(3)); }, 0, {{5, 3}}},
        {"valueAt inside", {{5, 3}, {6, 2}}, [](Run16& r) { return int(r.valueAt(4)); }, 6, {{5, 3}, {6, 2}}},
        {"extend on an empty run inserts nothing", {}, [](Run16& r) { return r.extend(0, 5); }, 1, {}},
        {"extend at -1 takes the first value", {{5, 3}, {6, 2}}, [](Run16& r) { return r.extend(-1, 2); }, 1,
         {{5, 5}, {6, 2}}},
        {"insertion past the end fails", {{5, 3}}, [](Run16& r) { return r.insert(4, 1, 1); }, 0, {{5, 3}}},
        {"insertion next to an equal value lengthens it", {{5, 3}, {6, 2}},
         [](Run16& r) { return r.insert(3, 5, 4); }, 1, {{5, 7}, {6, 2}}},
        {"insertion into a full chain goes to its last entry", {{5, 255}, {5, 10}},
         [](Run16& r) { return r.insert(0, 5, 250); }, 1, {{5, 255}, {5, 255}, {5, 5}}},
        {"set over a chain already holding the value changes nothing", {{5, 255}, {5, 10}, {2, 1}},
         [](Run16& r) { return r.set(3, 5, 200); }, 1, {{5, 255}, {5, 10}, {2, 1}}},
        {"set across values", {{1, 4}, {2, 4}, {3, 4}}, [](Run16& r) { return r.set(2, 2, 8); }, 1,
         {{1, 2}, {2, 8}, {3, 2}}},
        {"masked set splits the ends", {{5, 10}}, [](Run16& r) { return r.setMasked(3, ~2, 8, 4); }, 1,
         {{5, 3}, {13, 4}, {5, 3}}},
        {"masked set that changes nothing keeps one entry", {{5, 10}}, [](Run16& r) { return r.setMasked(3, -1, 1, 4); },
         1, {{5, 10}}},
        {"copyFromNext moves one position into the next chain", {{1, 3}, {2, 3}},
         [](Run16& r) { return r.copyFromNext(2); }, 1, {{1, 2}, {2, 4}}},
        {"copyFromNext inside one entry changes nothing", {{1, 3}, {2, 3}},
         [](Run16& r) { return r.copyFromNext(0); }, 1, {{1, 3}, {2, 3}}},
        {"copyFromNext of a single position joins its neighbours", {{1, 3}, {2, 1}, {1, 3}},
         [](Run16& r) { return r.copyFromNext(3); }, 1, {{1, 7}}},
        {"removing past the end fails", {{1, 3}}, [](Run16& r) { return r.remove(2, 2); }, 0, {{1, 3}}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Run16 r;
        fill(r, c.start);
        EXPECT_EQ(c.op(r), c.result);
        // The entries are compared after refused operations too: where result is 0, expected
        // equals start, so a failed call must not leave a partial change.
        EXPECT_EQ(entriesOf(r), c.expected);
    }
}

// Ranges are half open. The run holds 0x13 at positions 0 to 3 and 0x11 at 4 to 7, so 2 to 6
// covers both values. They differ in bit 1 alone, which mask 0x01 hides, and v then receives the
// masked value 1 rather than a stored one.
TEST(RunLen, UniformQueries) {
    Run8 r;
    r.insert(0, 0x13, 4);
    r.insert(4, 0x11, 4);
    uint8_t v = 0;
    EXPECT_EQ(r.isUniform(0, 4, v), 1);
    EXPECT_EQ(v, 0x13);
    EXPECT_EQ(r.isUniform(2, 6, v), 0);
    EXPECT_EQ(r.isUniformMasked(2, 6, 0x01, v), 1);
    EXPECT_EQ(v, 0x01);
    EXPECT_EQ(r.isUniform(5, 5, v), 1);  // an empty range answers the value there
    EXPECT_EQ(v, 0x11);
    EXPECT_EQ(r.isUniform(6, 9, v), 0);  // past the end
}

// A saved range of four positions inserted with trim gives its third; one
// of three gives nothing.
TEST(RunLen, TrimmedSavedRanges) {
    Run16 source;
    fill(source, {{10, 1}, {11, 1}, {12, 1}, {13, 1}});
    // Trim drops the first two saved positions and the last one. Saving 0 to 4 holds 10, 11, 12,
    // 13 and leaves 12, which splits the target's pair of 1s; saving 0 to 3 leaves nothing, yet
    // the insertion still reports 1.
    for (auto [to, expected] : {std::pair<int, Entries>{4, {{1, 1}, {12, 1}, {1, 1}}}, {3, {{1, 2}}}}) {
        qTape saved;
        source.saveRange(saved, 0, to);
        // savedRangeSize must predict exactly what saveRange writes: a two-byte count and three
        // bytes an entry, so 14 bytes for four entries and 11 for three.
        EXPECT_EQ(int(saved.position()), source.savedRangeSize(0, to));
        qTape in(saved.buffer(), saved.position());
        Run16 target;
        fill(target, {{1, 2}});
        EXPECT_EQ(target.insertSavedRange(in, 1, true), 1);
        EXPECT_EQ(entriesOf(target), expected) << to;
    }
}

TEST(RunLen, SavedRangeCutsLengthsAndRestores) {
    Run16 r;
    fill(r, {{1, 5}, {2, 5}, {3, 5}});
    qTape saved;
    r.saveRange(saved, 3, 12);
    // Three entries cut to the range: 2, 5 and 2 positions.
    EXPECT_EQ(saved.position(), 2u + 3 * 3);
    EXPECT_EQ(r.savedRangeSize(3, 12), 11);
    // Overwriting the whole run first means the old values can come back only from the tape. The
    // restore replaces the nine positions 3 to 11 in place and leaves three 9s on either side.
    r.set(0, 9, 15);
    qTape in(saved.buffer(), saved.position());
    EXPECT_EQ(r.restoreRange(in, 3), 1);
    EXPECT_EQ(entriesOf(r), (Entries{{9, 3}, {1, 2}, {2, 5}, {3, 2}, {9, 3}}));

    qTape one;
    // A single saved value is just its two bytes, with neither count nor length. Position 5 lies
    // in the restored stretch of 2s, which covers 5 to 9.
    r.saveValueAt(one, 5);
    EXPECT_EQ(one.position(), 2u);
    qTape back(one.buffer(), one.position());
    EXPECT_EQ(r.insertSavedValue(back, 0), 1);
    EXPECT_EQ(r.valueAt(0), 2);
    qTape again(one.buffer(), one.position());
    // The insertion above made the run 16 long, so 15 is its last position. Restoring overwrites
    // the 9 there and adds nothing, which is why the total stays 16.
    EXPECT_EQ(r.restoreValueAt(again, 15), 1);
    EXPECT_EQ(r.valueAt(15), 2);
    EXPECT_EQ(r.total(), 16);
}

TEST(RunLen, RecordFormBytes) {
    Run16 wide;
    fill(wide, {{-1, 3}, {100, 2}});
    qTape t;
    wide.write(t);
    // A little-endian two-byte count, then for each entry its value and a one-byte length. The
    // value takes two bytes in this run, so -1 is FF FF, and one byte in the narrow run below.
    const unsigned char expected[] = {2, 0, 0xFF, 0xFF, 3, 100, 0, 2};
    ASSERT_EQ(t.position(), sizeof expected);
    EXPECT_EQ(0, std::memcmp(t.buffer(), expected, sizeof expected));
    qTape in(t.buffer(), t.position());
    Run16 back;
    EXPECT_EQ(back.read(in), 1);
    EXPECT_EQ(entriesOf(back), entriesOf(wide));

    Run8 narrow;
    narrow.insert(0, 1, 5);
    qTape n;
    narrow.write(n);
    const unsigned char bytes8[] = {1, 0, 1, 5};
    ASSERT_EQ(n.position(), sizeof bytes8);
    EXPECT_EQ(0, std::memcmp(n.buffer(), bytes8, sizeof bytes8));
}

// A count the array cannot grow to, a failed allocation or entries the
// tape does not hold: the run stays as it was, nothing is allocated.
TEST(RunLen, UngrowableCountLeavesTheRun) {
    Run16 r;
    fill(r, {{4, 9}});
    const Entries before = entriesOf(r);

    // The tape really holds the bytes its count calls for, 2 + 3 * 32767, so the refusal has to
    // come from the limit on the count and not from a short tape.
    std::vector<unsigned char> big(2 + 3 * 32767, 1);
    big[0] = 0xFF;
    big[1] = 0x7F;  // 32,767 entries: past the most the array may grow to
    qTape bigTape(big.data(), uint32_t(big.size()));
    EXPECT_EQ(r.read(bigTape), 0);
    EXPECT_EQ(entriesOf(r), before);

    // Six entries: more than the run's four can hold.
    const unsigned char six[] = {6, 0, 1, 0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 6, 0, 6};
    {
        // The block ends the forced failure before the later reads, the last of which must be able
        // to allocate.
        qMemFailureScope fail(0);
        qTape t(six, sizeof six);
        EXPECT_EQ(r.read(t), 0);
    }
    EXPECT_EQ(entriesOf(r), before);

    // Taken before the tape is made, so the equality below covers the tape as well as the read. It
    // shows that the missing byte is noticed before the array is grown.
    const unsigned long long allocations = qMemAllocationCount();
    qTape shortTape(six, sizeof six - 1);  // the last entry is cut off
    EXPECT_EQ(r.read(shortTape), 0);
    EXPECT_TRUE(shortTape.failed());
    EXPECT_EQ(qMemAllocationCount(), allocations);
    EXPECT_EQ(entriesOf(r), before);

    qTape t(six, sizeof six);
    // The same bytes, now complete, are accepted, and they replace the old {4, 9} instead of being
    // added to it.
    EXPECT_EQ(r.read(t), 1);
    EXPECT_EQ(entriesOf(r), (Entries{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}));
}

// Growth fails part-way: the operation reports it.
TEST(RunLen, FailedGrowthIsReported) {
    Run16 r;
    fill(r, {{1, 1}, {2, 1}, {3, 1}, {4, 1}});  // capacity 4, full
    // Set up after fill, which may need memory itself. A 9 between the 1 and the 2 needs a fifth
    // entry, so this insertion cannot avoid growing.
    qMemFailureScope fail(0);
    EXPECT_EQ(r.insert(1, 9, 1), 0);
    EXPECT_EQ(r.total(), 4);
}

// The form every operation keeps: entries of 1 to 255 positions, and equal
// neighbours only after a full entry.
template <class R> ::testing::AssertionResult wellFormed(const R& r) {
    // With lengths of 1 to 255 these two rules leave one possible form for a given sequence of
    // values: {4, 255}, {4, 45} passes, {4, 200}, {4, 100} does not. Operations that reach the
    // same values must therefore end in the same entries.
    for (int i = 0; i < r.count; ++i) {
        if (r.entries[i].length == 0) return ::testing::AssertionFailure() << "empty entry " << i;
        if (i > 0 && r.entries[i - 1].value == r.entries[i].value && r.entries[i - 1].length != 255)
            return ::testing::AssertionFailure() << "unjoined entries at " << i;
    }
    return ::testing::AssertionSuccess();
}

// Applies each random operation to the run and to a plain vector, then compares the two. The seed
// fixes the whole session, so a failing step can be reproduced.
template <class T> void randomSession(uint32_t seed) {
    std::mt19937 rng(seed);
    qRunLen<T> run;
    std::vector<T> model;
    // Gives 0 to n - 1, and 0 when n is zero or less, which also avoids a division by zero.
    auto pick = [&](int n) { return n <= 0 ? 0 : int(rng() % uint32_t(n)); };
    // Just four values, so equal neighbours meet often and the joining of entries is exercised.
    auto value = [&]() { return T(pick(4)); };
    for (int step = 0; step < 1500; ++step) {
        const int len = int(model.size());
        // Long runs shrink again, so that the session stays quick.
        const int op = len > 1500 ? 3 : pick(9);
        const int pos = pick(len + 1);
        // Short models always grow, whatever op was drawn. This also keeps the later branches from
        // meeting an empty model, whose front() extend would need.
        if (op <= 2 || len < 10) {
            const T v = value();
            // Op 0 inserts up to 600 positions, enough to need a chain of several entries; the
            // others stay within 20.
            const int n = 1 + pick(op == 0 ? 600 : 20);
            ASSERT_EQ(run.insert(pos, v, n), 1);
            model.insert(model.begin() + pos, std::size_t(n), v);
        } else if (op == 3) {
            // The count may be 0, and must be when pos is at the end; an empty removal still has
            // to succeed.
            const int n = pick(len - pos + 1);
            ASSERT_EQ(run.remove(pos, n), 1);
            model.erase(model.begin() + pos, model.begin() + pos + n);
        } else if (op == 4) {
            const T v = value();
            const int n = pick(len - pos + 1);
            ASSERT_EQ(run.set(pos, v, n), 1);
            for (int i = pos; i < pos + n; ++i) model[std::size_t(i)] = v;
        } else if (op == 5) {
            const T keep = T(pick(4)), bits = T(pick(4));
            const int n = pick(len - pos + 1);
            ASSERT_EQ(run.setMasked(pos, keep, bits, n), 1);
            for (int i = pos; i < pos + n; ++i) model[std::size_t(i)] = T((model[std::size_t(i)] & keep) | bits);
        } else if (op == 6 && pos + 1 < len) {
            // Needs a following position to copy from. When op 6 is drawn without one, the step
            // falls through to the saved range at the end.
            ASSERT_EQ(run.copyFromNext(pos), 1);
            model[std::size_t(pos)] = model[std::size_t(pos) + 1];
        } else if (op == 7) {
            // Runs from -1 to the last position; -1 stands for the first value, added at the
            // front. Inserting before or after the position at gives the same sequence, since the
            // new values equal the one there.
            const int at = pos - 1;
            const int n = 1 + pick(30);
            ASSERT_EQ(run.extend(at, n), 1);
            const T v = at < 0 ? model.front() : model[std::size_t(at)];
            model.insert(model.begin() + (at < 0 ? 0 : at), std::size_t(n), v);
        } else {
            // Saved range out and back in with trim, where a paste puts it.
            const int to = pos + pick(len - pos + 1);
            qTape saved;
            run.saveRange(saved, pos, to);
            qTape in(saved.buffer(), saved.position());
            const int at = pick(len + 1);
            ASSERT_EQ(run.insertSavedRange(in, at, true), 1);
            // Trim takes three positions, so a range of three or fewer adds nothing, though the
            // call above must still succeed.
            if (to - pos > 3) {
                // Copied out first, because a vector cannot insert a range of its own elements:
                // the insertion may invalidate the iterators it reads from.
                const std::vector<T> piece(model.begin() + pos + 2, model.begin() + to - 1);
                model.insert(model.begin() + at, piece.begin(), piece.end());
            }
        }
        // The order of the checks matters. Equal totals keep the walk below from running past the
        // last entry, and a failed ASSERT leaves the session before the walk starts.
        ASSERT_EQ(run.total(), int(model.size())) << "step " << step;
        ASSERT_TRUE(wellFormed(run)) << "step " << step << " op " << op;
        // i is the position in the model, e the entry that holds it and off the offset inside that
        // entry.
        for (int i = 0, e = 0, off = 0; i < int(model.size()); ++i) {
            // Walk the entries alongside (valueAt would be quadratic).
            while (off >= run.entries[e].length) {
                ++e;
                off = 0;
            }
            ASSERT_EQ(T(run.entries[e].value), model[std::size_t(i)]) << "step " << step << " position " << i;
            ++off;
        }
    }
}

TEST(RunLen, RandomSessionsAgainstPlainArrays) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        randomSession<int16_t>(seed);
        // The other seed gives the byte runs a different sequence of operations from the 16-bit
        // ones.
        randomSession<uint8_t>(seed + 100);
    }
}

}  // namespace
