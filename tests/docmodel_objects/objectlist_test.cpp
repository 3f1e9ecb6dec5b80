// The object table: add reuses the first unused entry and grows by ten up
// to the maximum; the record of document files (tag 10, count, entries by
// kind letter, non-live entries as a single 0 byte) written and read back
// byte for byte; a "Q" entry empty while the stream stays in step; a
// failed object read, a kind that is not registered and an object that
// cannot be made all fail the table read; the clipboard tape form by index
// list, appended or consumed; broadcasts to live and to all entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qrtfout.h"
#include "docmodel/qshortarray.h"
#include "foundation/qmemory.h"
#include "foundation/qstream.h"
#include "tests/common/tavtest.h"
#include "tests/docmodel/docmodel_helpers.h"
#include "tests/docmodel_objects/boxobject.h"

namespace {

// The stored form of a box: letter, the 18-byte base record, the colour.
Bytes boxEntry(double w, double h, uint8_t flags, zColor color) {
    Bytes b{uint8_t(qBoxObject::letter), 12};
    b.resize(18);
    std::memcpy(&b[2], &w, 8);
    std::memcpy(&b[10], &h, 8);
    b.push_back(flags);
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(color >> (8 * k)));
    return b;
}

Bytes tableHeader(int16_t n) { return Bytes{10, uint8_t(n & 0xFF), uint8_t(uint16_t(n) >> 8)}; }

void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

qBoxObject* boxAt(qObjectList& t, int i) { return dynamic_cast<qBoxObject*>(t.objectAt(i)); }

class ObjectTable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registerObjectKind<qBoxObject>(qBoxObject::letter));
        unregisterObjectKind('E');
    }
    qDocInfo info;
    qObjectList table{&info};
};

TEST(ObjectKinds, OnlyTheSixKindLettersRegister) {
    EXPECT_FALSE(registerObjectKind<qBoxObject>('Q'));
    EXPECT_FALSE(registerObjectKind<qBoxObject>(0));
    EXPECT_EQ(objectKind('Q'), nullptr);
    for (char c : std::string("XTGIPE")) EXPECT_TRUE(isObjectKindLetter(c)) << c;
    EXPECT_FALSE(isObjectKindLetter('B'));
}

TEST_F(ObjectTable, AddReusesTheFirstUnusedEntryAndDestroysWhatItHeld) {
    for (int i = 0; i < 6; ++i) ASSERT_EQ(table.add(new qBoxObject(&info, i, 1)), i);
    EXPECT_EQ(table.capacity, 10);
    table.entries[3].flags = OBJENTRY_LIVE;  // kept, but no longer used
    table.entries[5].flags = 0;
    const int before = qBoxObject::destroyed;
    auto* fresh = new qBoxObject(&info, 30, 1);
    EXPECT_EQ(table.add(fresh), 3);
    EXPECT_EQ(qBoxObject::destroyed, before + 1);
    EXPECT_EQ(table.objectAt(3), fresh);
    EXPECT_EQ(table.entries[3].flags, OBJENTRY_USED | OBJENTRY_LIVE);
    EXPECT_EQ(table.count, 6);
}

TEST_F(ObjectTable, AppendsGrowByTenUpToTheMaximum) {
    qObjectList small(&info, 12);
    for (int i = 0; i < 12; ++i) ASSERT_EQ(small.add(new qBoxObject(&info)), i);
    EXPECT_EQ(small.capacity, 20);
    qBoxObject extra(&info);
    EXPECT_EQ(small.add(&extra), -1);  // not taken
    // A null object appends an entry that is neither used nor live.
    qObjectList t(&info);
    EXPECT_EQ(t.add(nullptr), 0);
    EXPECT_EQ(t.entries[0].flags, 0);
    EXPECT_EQ(t.count, 1);
    EXPECT_EQ(t.objectAt(0), nullptr);
    EXPECT_EQ(t.objectAt(-1), nullptr);
    EXPECT_EQ(&t.entryAt(7), &t.defaultEntry);
    // An entry that cannot be had refuses the object.
    qObjectList u(&info);
    qMemFailureScope fail(0, -1);
    EXPECT_EQ(u.add(&extra), -1);
    EXPECT_EQ(u.count, 0);
}

TEST_F(ObjectTable, ReserveRefusesBeyond32767Entries) {
    qObjectList t(&info, 32767);
    ASSERT_TRUE(t.reserve(32760));
    t.count = 32760;  // empty entries stand for a full table
    EXPECT_FALSE(t.reserve(10));
    EXPECT_TRUE(t.reserve(7));
    EXPECT_FALSE(t.reserve(-1));
    t.count = 0;
}

TEST_F(ObjectTable, NonLiveEntriesAreStoredAsOneZeroByteAndReadBackEmpty) {
    for (int i = 0; i < 5; ++i) table.add(new qBoxObject(&info, 10 + i, 5, zRGB(i, 0, 0)));
    table.entries[2].flags = OBJENTRY_USED;  // deleted from the text, kept for undo
    boxAt(table, 1)->select();
    const std::string path = tavTmpPath("table.bin");
    {
        qFileStream out(path, 'w');
        ASSERT_TRUE(table.write(out));
    }
    Bytes expect = tableHeader(5);
    const uint8_t stored = OBJ_NEEDS_REFRESH;
    append(expect, boxEntry(10, 5, stored, zRGB(0, 0, 0)));
    append(expect, boxEntry(11, 5, stored | OBJ_SELECTED, zRGB(1, 0, 0)));
    expect.push_back(0);
    append(expect, boxEntry(13, 5, stored, zRGB(3, 0, 0)));
    append(expect, boxEntry(14, 5, stored, zRGB(4, 0, 0)));
    EXPECT_EQ(tavFileBytes<Bytes>(path), expect);

    qObjectList back(&info);
    qFileStream in(path, 'r');
    ASSERT_TRUE(back.read(in));
    ASSERT_EQ(back.count, 5);
    EXPECT_EQ(back.objectAt(2), nullptr);
    for (int i : {0, 1, 3, 4}) {
        ASSERT_NE(boxAt(back, i), nullptr) << i;
        EXPECT_EQ(boxAt(back, i)->width(), 10.0 + i);
        EXPECT_EQ(boxAt(back, i)->color, zRGB(i, 0, 0));
        EXPECT_EQ(boxAt(back, i)->flags(), 0);  // run-time bits cleared
        EXPECT_EQ(boxAt(back, i)->info(), &info);
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(back.entries[i].flags, 0) << i;
}

TEST_F(ObjectTable, FrozenFormWritesTheSameEntriesForAKindWithoutOne) {
    table.add(new qBoxObject(&info, 1, 2));
    const std::string a = tavTmpPath("a.bin"), b = tavTmpPath("b.bin");
    {
        qFileStream out(a, 'w');
        ASSERT_TRUE(table.write(out));
        qFileStream frozen(b, 'w');
        ASSERT_TRUE(table.writeFrozen(frozen));
    }
    EXPECT_EQ(tavFileBytes<Bytes>(a), tavFileBytes<Bytes>(b));
}

TEST_F(ObjectTable, UnknownLetterIsAnEmptyEntryAndTheNextByteStartsTheNext) {
    Bytes bytes = tableHeader(3);
    bytes.push_back('Q');
    append(bytes, boxEntry(7, 8, 0x87, zRGB(9, 9, 9)));
    bytes.push_back(0);
    const std::string path = tavTmpPath("q.bin");
    tavWriteFile(path, bytes);
    qFileStream in(path, 'r');
    ASSERT_TRUE(table.read(in));
    ASSERT_EQ(table.count, 3);
    EXPECT_EQ(table.objectAt(0), nullptr);
    ASSERT_NE(boxAt(table, 1), nullptr);
    EXPECT_EQ(boxAt(table, 1)->flags(), 0x80);
    EXPECT_EQ(table.objectAt(2), nullptr);
}

TEST_F(ObjectTable, ReadFailuresFailTheTable) {
    struct Case {
        const char* what;
        Bytes second;  // the second of two entries
        bool failMaking;
    };
    Bytes badTag = boxEntry(1, 1, 0, 0);
    badTag[1] = 13;
    Bytes cut = boxEntry(1, 1, 0, 0);
    cut.resize(10);
    const Case cases[] = {
        {"kind not registered", Bytes{'E', 12, 0, 0}, false},
        {"object's own read refuses", badTag, false},
        {"record cut off", cut, false},
        {"object cannot be made", boxEntry(1, 1, 0, 0), true},
    };
    for (const Case& c : cases) {
        Bytes bytes = tableHeader(2);
        append(bytes, boxEntry(2, 3, 0, 0));
        append(bytes, c.second);
        const std::string path = tavTmpPath("bad.bin");
        tavWriteFile(path, bytes);
        qObjectList t(&info);
        qFileStream in(path, 'r');
        bool ok;
        if (c.failMaking) {
            unsigned char tag = 0;
            int16_t n = 0;
            in.readByte(tag).readInt16(n);
            const int before = qBoxObject::destroyed;
            qBoxObject* keep = nullptr;
            {
                // The first box is made; the second is not.
                qObjectEntry e;
                ASSERT_TRUE(readObject(e, in, &info));
                keep = dynamic_cast<qBoxObject*>(e.object);
                ASSERT_NE(keep, nullptr);
                destroyObject(e);
                qMemFailureScope fail(0, -1);
                ok = readObject(e, in, &info);
                EXPECT_EQ(e.object, nullptr);
            }
            EXPECT_EQ(qBoxObject::destroyed, before + 1);
        } else {
            ok = t.read(in);
            EXPECT_EQ(t.count, 1) << c.what;  // the entries read so far stay
            EXPECT_EQ(t.entries[1].object, nullptr) << c.what;
        }
        EXPECT_FALSE(ok) << c.what;
        EXPECT_TRUE(in.failed()) << c.what;
    }
}

TEST_F(ObjectTable, WrongTagOrNegativeCountIsRefusedAfterClearing) {
    table.add(new qBoxObject(&info));
    for (const Bytes& bytes : {Bytes{11, 0, 0}, tableHeader(-1)}) {
        const std::string path = tavTmpPath("hdr.bin");
        tavWriteFile(path, bytes);
        qFileStream in(path, 'r');
        EXPECT_FALSE(table.read(in));
        EXPECT_EQ(table.count, 0);
    }
}

TEST_F(ObjectTable, StreamFailureIsSticky) {
    qObjectEntry e;
    e.object = new qBoxObject(&info);
    qFileStream closed;  // never opened: the error word is set
    EXPECT_FALSE(writeObject(e, closed));
    EXPECT_FALSE(readObject(e, closed, &info));
    EXPECT_NE(e.object, nullptr);  // left alone
    destroyObject(e);
}

TEST_F(ObjectTable, TapeByIndexListWritesListedEntriesAndEmptiesOutside) {
    for (int i = 0; i < 5; ++i) table.add(new qBoxObject(&info, i + 1, 2));
    table.entries[4].flags = 0;  // written whether live or not
    qShortArray list;
    list.push(4);
    list.push(9);
    EXPECT_EQ(table.tapeSizeOf(list), 21 + 1 + 1);
    qTape tape;
    table.writeToTape(tape, list);
    ASSERT_EQ(tape.position(), 23u);
    EXPECT_EQ(tape.buffer()[0], uint8_t(qBoxObject::letter));
    EXPECT_EQ(tape.buffer()[22], 0);

    // Not appending: consumed and dropped, the table unchanged.
    qTape in(tape.buffer(), tape.position());
    table.readFromTape(in, list, 0);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(table.count, 5);
    EXPECT_EQ(table.defaultEntry.object, nullptr);

    // Appending: the k-th tape entry lands at 5 + k, neither used nor live.
    qTape again(tape.buffer(), tape.position());
    table.readFromTape(again, list, 1);
    ASSERT_EQ(table.count, 7);
    ASSERT_NE(boxAt(table, 5), nullptr);
    EXPECT_EQ(boxAt(table, 5)->width(), 5.0);
    EXPECT_EQ(table.objectAt(6), nullptr);
    EXPECT_EQ(table.entries[5].flags, 0);
}

TEST_F(ObjectTable, TapeEntryThatCannotBeMadeIsSkippedInStep) {
    qObjectList src(&info);
    src.add(new qBoxObject(&info, 1, 1));
    src.add(new qBoxObject(&info, 2, 2));
    qShortArray list;
    list.push(0);
    list.push(1);
    qTape tape;
    src.writeToTape(tape, list);

    qTape in(tape.buffer(), tape.position());
    qObjectEntry first, second;
    {
        qMemFailureScope fail(0);  // only the first object's block fails
        readObjectFromTape(first, in, &info);
    }
    readObjectFromTape(second, in, &info);
    EXPECT_EQ(first.object, nullptr);
    ASSERT_NE(second.object, nullptr);
    EXPECT_EQ(second.object->width(), 2.0);
    EXPECT_TRUE(in.good());
    destroyObject(second);

    // A kind that is not registered cannot be skipped: the tape fails.
    const uint8_t bytes[] = {'E', 1, 2, 3};
    qTape bad(bytes, sizeof bytes);
    readObjectFromTape(first, bad, &info);
    EXPECT_TRUE(bad.failed());
    EXPECT_EQ(first.object, nullptr);
}

TEST_F(ObjectTable, BroadcastsReachLiveEntriesOrAllEntries) {
    for (int i = 0; i < 3; ++i) table.add(new qBoxObject(&info));
    boxAt(table, 0)->usedVariable = ":x";
    boxAt(table, 2)->usedVariable = "f:y";
    table.entries[2].flags = OBJENTRY_USED;  // not live
    for (int i = 0; i < 3; ++i) boxAt(table, i)->clearRefresh();

    table.markAllForRefresh();
    EXPECT_EQ(boxAt(table, 0)->needsRefresh(), 1);
    EXPECT_EQ(boxAt(table, 2)->needsRefresh(), 0);
    table.bindAll(nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(boxAt(table, i)->bound, 1) << i;
    EXPECT_EQ(table.usesVariable(nullptr, "x"), 1);
    EXPECT_EQ(table.usesVariable("f", "y"), 0);  // only in a non-live entry
    EXPECT_EQ(table.hasViewers(), 1);
    boxAt(table, 0)->usedVariable.clear();
    EXPECT_EQ(table.hasViewers(), 0);
}

TEST_F(ObjectTable, ParagraphWritersSeeKindLettersPlainTextAndRtf) {
    table.add(new qBoxObject(&info, 5, 5));
    EXPECT_EQ(table.kindLetter(0), qBoxObject::letter);
    EXPECT_EQ(table.kindLetter(1), 0);
    qTape tape;
    table.writePlainText(0, tape);
    table.writePlainText(3, tape);  // no object: nothing
    EXPECT_EQ(tape.position(), 2u);
    qRtfOut out;
    table.writeRtf(0, out);
    EXPECT_EQ(out.text().rfind("{\\pict\\pngblip\\picw500\\pich500\\picwgoal283\\pichgoal283\n", 0), 0u);
}

}  // namespace
