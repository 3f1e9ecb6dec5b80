// Tab stops and paragraph attributes: ordering and merging, capacity steps,
// the file record (sorted and merged on reading, stream kept in step), the
// paragraph record, resolve/reduce/needsPard and the RTF words.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "docmodel/qparaattr.h"
#include "docmodel/qrtfout.h"
#include "foundation/qmemory.h"
#include "tests/docmodel/docmodel_helpers.h"

namespace {

// Reads the positions in stored order, so the comparisons check the sorting as well as the
// contents.
std::vector<float> positions(const qTabArray& a) {
    std::vector<float> v;
    for (int i = 0; i < a.count; ++i) v.push_back(a.stops[i].pos);
    return v;
}

TEST(TabArray, SetTabInsertsInOrderOrRetypesANearStop) {
    qTabArray a;
    a.setTab(0, 10, 0.1);
    a.setTab(0, 30, 0.1);
    EXPECT_EQ(a.setTab(1, 20.0, 0.1), 1);
    EXPECT_EQ(positions(a), (std::vector<float>{10, 20, 30}));
    // 20.05 lies within 0.1 of the stop at 20, so that stop takes the new kind and its index is
    // returned; no stop is added.
    EXPECT_EQ(a.setTab(2, 20.05, 0.1), 1);
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(a.stops[1].kind, 2);
    EXPECT_EQ(a.stops[1].pos, 20.0f);  // the stop keeps its position
    EXPECT_EQ(a.setTab(0, 10.0, 0.0), 0);  // tolerance 0: inserted before
    EXPECT_EQ(a.count, 4);
    EXPECT_EQ(a.at(99).pos, -1e10f);  // the default stop outside the array
}

TEST(TabArray, CapacityGrowsAndShrinksInStepsOfFive) {
    qTabArray a;
    // Positions rise, so each stop lands at the end and setTab returns its index. 125 is the last
    // multiple of five that does not pass 127.
    for (int i = 0; i < 125; ++i) ASSERT_EQ(a.setTab(0, i, 0.1), i);
    EXPECT_EQ(a.capacity, 125);
    EXPECT_EQ(a.setTab(0, 500, 0.1), -1);  // 130 slots would pass 127
    EXPECT_EQ(a.count, 125);

    qTabArray b;
    for (int i = 0; i < 11; ++i) b.setTab(0, i, 0.1);
    EXPECT_EQ(b.capacity, 15);
    b.removeTab(0);
    EXPECT_EQ(b.capacity, 15);  // 5 slots free
    qTabArray c;
    for (int i = 0; i < 16; ++i) c.setTab(0, i, 0.1);
    qTabArray ten;
    for (int i = 0; i < 10; ++i) ten.setTab(0, i, 0.1);
    // assign keeps a block that is large enough, which is how 10 stops come to stand in 20 slots.
    // Removing one then shrinks the block by two steps at once, to 10, the nine stops rounded up
    // to a multiple of five.
    c.assign(ten);  // 10 stops in 20 slots
    ASSERT_EQ(c.capacity, 20);
    c.removeTab(3);
    EXPECT_EQ(c.count, 9);
    EXPECT_EQ(c.capacity, 10);
    qTabArray d;
    d.setTab(0, 5, 0.1);
    d.removeTab(7);  // out of range: nothing
    // Removing the last stop gives the block back altogether, so an empty array has no slots.
    d.removeTab(0);
    EXPECT_EQ(d.stops, nullptr);
    EXPECT_EQ(d.capacity, 0);
}

TEST(TabArray, MoveOntoANeighbourMergesAndGrowFailureIsRefused) {
    qTabArray a;
    a.setTab(0, 10, 0.1);
    a.setTab(2, 30, 0.1);
    EXPECT_EQ(a.moveTab(5, 1), -1);
    // 10.05 is close enough to the stop at 10 to merge with it. The neighbour keeps its place,
    // takes kind 2 from the moved stop, and its index 0 is returned.
    EXPECT_EQ(a.moveTab(1, 10.05), 0);
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(a.stops[0].kind, 2);
    qTabArray b;
    // Five stops fill the first block exactly, so the next one needs an allocation. It fails, and
    // -1 comes back with the five stops intact.
    for (int i = 0; i < 5; ++i) b.setTab(0, i, 0.1);
    qMemFailureScope fail(0);
    EXPECT_EQ(b.setTab(0, 50, 0.1), -1);
    EXPECT_EQ(b.count, 5);
}

TEST(TabArray, AssignCopiesOrEmpties) {
    qTabArray a, b;
    for (int i = 0; i < 7; ++i) a.setTab(uint8_t(i % 3), i * 2, 0.1);
    EXPECT_EQ(b.assign(a), 7);
    // Into an empty array assign allocates just the 7 slots needed, not the 10 that setTab would
    // have reached.
    EXPECT_EQ(b.capacity, 7);
    EXPECT_EQ(b.differs(a), 0);
    qTabArray empty;
    EXPECT_EQ(b.assign(empty), 0);
    EXPECT_TRUE(b.empty());
}

TEST(TabArray, FileRecordIsReadSortedAndMerged) {
    std::string path = tavTmpPath("tabs.rec");
    // Tag 8 and a 16-bit count, low byte first; each stop then adds a kind byte and the four bytes
    // of its float.
    Bytes rec = {8, 3, 0};
    auto stop = [&](uint8_t kind, float pos) {
        rec.push_back(kind);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&pos);
        rec.insert(rec.end(), p, p + 4);
    };
    stop(0, 30);
    stop(0, 10);
    stop(2, 10.05f);
    tavWriteFile(path, rec);
    qTabArray a;
    qFileStream f(path, 'r');
    EXPECT_EQ(a.read(f), 1);
    // The stops arrive as 30, 10, 10.05. The last merges into the stop at 10 and gives it kind 2,
    // so two stops remain and writing them back takes 3 + 2 * 5 bytes.
    EXPECT_EQ(positions(a), (std::vector<float>{10, 30}));
    EXPECT_EQ(a.stops[0].kind, 2);
    Bytes again = writtenBytes("tabs2.rec", [&](qFileStream& o) { a.write(o); });
    EXPECT_EQ(again.size(), 3u + 2 * 5);
}

TEST(TabArray, OverfullRecordIsReadWholeAndBadCountsFail) {
    std::string path = tavTmpPath("tabs.rec");
    // Both counts are accepted although the array holds at most 125 stops. The surplus stops must
    // still be read and dropped, or the next record would start in the middle of one.
    for (int n : {126, 127}) {
        Bytes rec = {8, uint8_t(n), 0};
        for (int i = 0; i < n; ++i) {
            float pos = float(i);
            rec.push_back(0);
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&pos);
            rec.insert(rec.end(), p, p + 4);
        }
        rec.push_back(0x5A);  // the next record's first byte
        tavWriteFile(path, rec);
        qTabArray a;
        qFileStream f(path, 'r');
        EXPECT_EQ(a.read(f), 1);
        EXPECT_EQ(a.count, 125);
        unsigned char next = 0;
        f.readByte(next);
        EXPECT_EQ(next, 0x5A) << n;  // the stream stays in step
    }
    // A count of 128, or one with all bits set, is refused outright, unlike 126 and 127 above.
    for (Bytes rec : {Bytes{8, 128, 0}, Bytes{8, 0xFF, 0xFF}}) {
        tavWriteFile(path, rec);
        qTabArray a;
        qFileStream f(path, 'r');
        EXPECT_EQ(a.read(f), 0);
    }
}

TEST(ParaAttr, AllInheritRecordBytes) {
    qParaAttr a;
    Bytes b = writtenBytes("p.rec", [&](qFileStream& f) { EXPECT_EQ(a.write(f), 1); });
    // Tag 6, five inherit bytes, three inherit floats, and then the empty tab record with its own
    // tag 8 and a zero count.
    Bytes want = {6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int i = 0; i < 3; ++i) want.insert(want.end(), {0x99, 0x76, 0x96, 0xFE});
    want.insert(want.end(), {8, 0, 0});
    EXPECT_EQ(b, want);
}

TEST(ParaAttr, WrongTabTagFailsTheParagraphRecord) {
    std::string path = tavTmpPath("p.rec");
    // The tag and the 17 bytes of the base: five single bytes and three floats.
    Bytes b(1 + 17, 0);
    b[0] = 6;
    b.insert(b.end(), {7, 0, 0});  // a tab record with the wrong tag
    tavWriteFile(path, b);
    qParaAttr a;
    qFileStream f(path, 'r');
    EXPECT_EQ(a.read(f), 0);
}

TEST(ParaAttr, ResolveReduceAndDiffers) {
    qParaAttr ref;
    ref.base = qParaAttrBase{0xF5, 1, 6, 3, 14, 5.0f, 2.0f, -3.0f};
    ref.tabs.setTab(1, 40, 0.1);
    qParaAttr a;
    a.base.align = 2;
    a.tabs.setTab(0, 10, 0.1);
    // resolve fills only what is still inherited: alignment 2 stays, space before becomes 6. Stops
    // are taken as a whole list, so the own stop at 10 is not mixed with the reference's stop at
    // 40.
    a.resolve(ref);
    EXPECT_EQ(a.base.align, 2);
    EXPECT_EQ(a.base.spaceBefore, 6);
    EXPECT_EQ(a.base.keep, 0xF5);
    EXPECT_EQ(a.base.firstIndent, -3.0f);
    EXPECT_EQ(positions(a.tabs), std::vector<float>{10});  // own stops kept
    // The reverse step: each value equal to the reference turns back into inherit, and alignment 2
    // and the own stops stay because they differ.
    a.reduce(ref);
    EXPECT_EQ(a.base.spaceBefore, PARA_INHERIT);
    EXPECT_EQ(a.base.align, 2);
    EXPECT_EQ(a.base.keep, 0xFF);
    EXPECT_TRUE(isFloatInherit(a.base.leftIndent));
    EXPECT_FALSE(a.tabs.empty());
    qParaAttr b;
    // With nothing of its own, b becomes equal to the reference, and reduce brings it back to all
    // inherit, stops included.
    b.resolve(ref);
    EXPECT_EQ(b.differs(ref), 0);
    b.reduce(ref);
    EXPECT_TRUE(b.tabs.empty());
    EXPECT_EQ(b.differs(qParaAttr{}), 0);
}

TEST(ParaAttr, NeedsPard) {
    qParaAttr ref, prev, cur;
    ref.base = qParaAttrBase{0xFA, 0, 0, 0, 0, 0, 0, 0};
    prev.copyFrom(ref);
    cur.copyFrom(ref);
    EXPECT_EQ(qParaAttr::needsPard(cur, prev, ref), 0);
    prev.base.keep = 0xF9;  // keep together was on
    // writeRtf leaves out what equals the reference, so a paragraph that returns to the
    // reference's value writes no word for it. Only \pard can end the state the previous paragraph
    // set.
    EXPECT_EQ(qParaAttr::needsPard(cur, prev, ref), 1);
    prev.base.keep = 0xFA;
    prev.base.leftIndent = 5;  // back to the reference's indent
    EXPECT_EQ(qParaAttr::needsPard(cur, prev, ref), 1);
    // 7 differs from the reference, so its own \li word replaces the previous 5 and no reset is
    // needed.
    cur.base.leftIndent = 7;  // another indent: written as it is
    EXPECT_EQ(qParaAttr::needsPard(cur, prev, ref), 0);
    cur.tabs.setTab(0, 3, 0.1);
    EXPECT_EQ(qParaAttr::needsPard(cur, prev, ref), 1);
}

TEST(ParaAttr, RtfWords) {
    qParaAttr ref;
    ref.base = qParaAttrBase{0xFA, 0, 0, 0, 0, 0, 0, 0};
    // Only differences from the reference produce words. Spacing is in points, 20 twips each, so 6
    // gives \sb120; indents and stops are in millimetres, so 25.4 gives \tx1440. Inherited values
    // and alignment 7 write nothing.
    struct Case {
        qParaAttrBase base;
        std::vector<std::pair<int, float>> stops;
        const char* want;
    } cases[] = {
        {{0xFA, 0, 0, 0, 0, 0, 0, 0}, {{1, 25.4f}}, "\\tqc\\tx1440"},
        {{0xFA, 0, 0, 0, 0, -5.0f, 0, 0}, {}, "\\li-283"},
        {{0xF5, 1, 6, 3, 14, 10, 2, -3}, {{2, 100}, {0, 12.7f}},
         "\\keep\\keepn\\qc\\sb120\\sa60\\sl280\\fi-170\\li567\\ri113\\tx720\\tqr\\tx5669"},
        {{0xFA, 3, PARA_INHERIT, 0, 0, FLOAT_INHERIT, 0, 0}, {}, "\\qj"},
        {{0xFA, 7, 0, 0, 0, 0, 0, 0}, {}, ""},
    };
    for (const Case& c : cases) {
        qParaAttr a;
        a.base = c.base;
        // setTab sorts the stops, so 12.7 is written before 100 although the third case lists it
        // last.
        for (auto [k, p] : c.stops) a.tabs.setTab(uint8_t(k), p, 0.1);
        qRtfOut out;
        EXPECT_EQ(a.writeRtf(out, ref), 1);
        EXPECT_EQ(out.text(), c.want);
    }
}

TEST(ParaAttr, LengthsNoPageHasAreHeldToRtfNumbers) {
    EXPECT_EQ(mmToTwips(25.4), 1440);
    EXPECT_EQ(mmToTwips(-5.0f), -283);
    // The value must be held to the 32-bit range before it becomes an integer, since converting a
    // float that does not fit is undefined in C++. NaN has no nearest limit and gives 0.
    EXPECT_EQ(mmToTwips(-2e34), -2147483648LL);
    EXPECT_EQ(mmToTwips(1e30), 2147483647LL);
    EXPECT_EQ(mmToTwips(std::nan("")), 0);
}

TEST(ParaAttr, TapeForm) {
    qParaAttr a;
    a.base.align = 1;
    a.tabs.setTab(1, 20, 0.1);
    qTape t;
    a.writeToTape(t);
    // The base, a 16-bit count and one stop of five bytes. The tape form leaves out the tags 6 and
    // 8 of the file record.
    EXPECT_EQ(t.position(), 17u + 2 + 5);
    qTape r(t.buffer(), t.position());
    qParaAttr b;
    EXPECT_EQ(b.readFromTape(r), 1);
    EXPECT_EQ(b.differs(a), 0);
}

}  // namespace
