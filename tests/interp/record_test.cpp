/*
 * Pins the byte layout of a qVar record and checks how a qVar is set up, cloned and handed over.
 * Variables are written with writeToFile or writeToTape, then compared with literal bytes or read
 * back, and both routes must agree on the same bytes. A record is a 16-bit name length and the
 * name, then one byte each for flags, kind, type and rank; when VF_RECORD_VALUE is set, an array's
 * 4-byte extents and the payload follow. Lengths and extents are stored low byte first. The file
 * calls report failure by returning 0, the tape calls through the state of the tape.
 */
#include "interp/qvar.h"

#include "foundation/qstream.h"
#include "stream_helpers.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// Drops the result of writeToFile, so a test that expects a refused write has to call writeToFile
// itself.
Bytes recordOf(const qVar& v) {
    return bytesOf([&](qFileStream& s) { v.writeToFile(s); });
}

TEST(VarRecord, UnnamedTemporaryIsSixBytes) {
    qVar v;
    v.initEmpty(VT_REAL);
    v.kind = VK_VARIABLE;
    // A null name is stored as length 0 with no characters. The flags byte is 0, so the record
    // ends at the rank: 2 + 4 = 6 bytes.
    EXPECT_EQ(recordOf(v), (Bytes{0, 0, 0, 2, 5, 0}));
    EXPECT_EQ(v.serialisedSize(), 6u);
}

TEST(VarRecord, StringScalarSizeIsAnUpperBound) {
    qVar* v = stringTemp("ab");
    v->flags = VF_RECORD_VALUE;
    Bytes b = recordOf(*v);
    // The string's own length, 2, leaves out the closing zero byte that is still written after
    // "ab". A name's length counts its zero, so "x" is stored with length 2.
    EXPECT_EQ(b, (Bytes{0, 0, 0x10, 2, 2, 0, 2, 0, 'a', 'b', 0}));
    // The size is an upper bound for records holding strings.
    EXPECT_GE(v->serialisedSize(), b.size());
    // Variables from stringTemp and realTemp are released with qVar::destroy, unlike the qVar
    // locals.
    qVar::destroy(v);
}

TEST(VarRecord, NamedRealScalarRoundTrips) {
    qVar* v = realTemp(-2.5);
    v->name = qStrDup("x");
    v->flags = VF_RECORD_VALUE | VF_CHANGED;
    Bytes b = recordOf(*v);
    // VF_RECORD_VALUE alone is 0x10; VF_CHANGED adds 0x0C, giving 0x1C. Reading has to keep these
    // bits, or the rewritten record below would differ from b.
    Bytes expect = {2, 0, 'x', 0, 0x1C, 2, 5, 0};
    double d = -2.5;
    // The payload is the double exactly as it lies in memory, so the whole record is 4 + 4 + 8 =
    // 16 bytes.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&d);
    expect.insert(expect.end(), p, p + 8);
    EXPECT_EQ(b, expect);
    EXPECT_EQ(v->serialisedSize(), b.size());

    for (int viaTape = 0; viaTape < 2; ++viaTape) {
        qVar back;
        if (viaTape) {
            qTape t(b.data(), static_cast<uint32_t>(b.size()));
            back.readFromTape(t);
            EXPECT_TRUE(t.good());
            qTape out;
            back.writeToTape(out);
            EXPECT_EQ(Bytes(out.buffer(), out.buffer() + out.position()), b);
        } else {
            qFileStream s;
            openReader(s, b);
            EXPECT_EQ(back.readFromFile(s), 1);
            EXPECT_EQ(recordOf(back), b);
        }
        EXPECT_STREQ(back.name, "x");
        ASSERT_NE(back.data, nullptr);
        EXPECT_EQ(back.data->realValue(), -2.5);
    }
    qVar::destroy(v);
}

TEST(VarRecord, FunctionReferenceNeverStoresAnAddress) {
    qVar v;
    int err = 0;
    char text[] = "f:extra";
    // The name ends at the colon, so "f:extra" becomes "f". The call itself sets VF_RECORD_VALUE,
    // which is why this test never assigns flags.
    v.initFromSymbol(qStrDup(text), VK_VARIABLE, VT_FUNCTION, 0, 3, 2, 1, &err);
    EXPECT_EQ(err, 0);
    EXPECT_STREQ(v.name, "f");
    EXPECT_EQ(v.rank, 4);
    EXPECT_TRUE(v.flags & VF_RECORD_VALUE);
    int marker = 0;
    // Gives the reference a live address, so that the record can be checked for a zero in word 0
    // where the entry belongs.
    v.callback->entry = &marker;
    Bytes b = recordOf(v);
    // Name 4 bytes, header 4, then four 4-byte words: the words start at offsets 8, 12, 16 and 20,
    // and their low bytes are tested below.
    ASSERT_EQ(b.size(), 2u + 2 + 4 + 16);
    EXPECT_EQ(b[8], 0);  // word 0
    EXPECT_EQ(b[12], 3);
    EXPECT_EQ(b[16], 2);
    EXPECT_EQ(b[20], 1);
    qVar back;
    qFileStream s;
    openReader(s, b);
    ASSERT_EQ(back.readFromFile(s), 1);
    ASSERT_NE(back.callback, nullptr);
    EXPECT_EQ(back.callback->entry, nullptr);
    EXPECT_EQ(back.callback->targetFunction, 3);
    back.releaseData();
    EXPECT_NE(back.callback, nullptr);  // release keeps the reference
    // marker is declared after v and so dies first; clearing the pointer keeps v's destructor from
    // seeing a dangling address.
    v.callback->entry = nullptr;
}

TEST(VarRecord, DamagedRecordsAreRefused) {
    // 0xFFFF is -1 as a signed 16-bit name length.
    Bytes negative = {0xFF, 0xFF, 'x'};
    Bytes badRank = {0, 0, 0x10, 2, 5, 9};
    Bytes fileValue = {0, 0, 0x10, 2, 1, 0, 1, 2, 3};  // a File has no record value
    // A real scalar needs 8 payload bytes and only 3 are present.
    Bytes truncated = {0, 0, 0x10, 2, 5, 0, 1, 2, 3};
    // One extent of 0x7FFFFFFF, about 2.1 billion reals, with no payload behind it. The reader
    // must return 0 here rather than crash or report success.
    Bytes hugeExtent = {0, 0, 0x10, 2, 5, 1, 0xFF, 0xFF, 0xFF, 0x7F};
    for (const Bytes& b : {negative, badRank, fileValue, truncated, hugeExtent}) {
        qVar v;
        qFileStream s;
        openReader(s, b);
        EXPECT_EQ(v.readFromFile(s), 0);
    }
}

// Reads one record both ways: the file reader's result and whether the
// tape reader left its tape good.
std::pair<int, bool> readBothWays(const Bytes& b) {
    qVar fromFile;
    qFileStream s;
    openReader(s, b);
    const int fileResult = fromFile.readFromFile(s);
    qVar fromTape;
    qTape t(b.data(), static_cast<uint32_t>(b.size()));
    fromTape.readFromTape(t);
    return {fileResult, t.good()};
}

TEST(VarRecord, TypeBytesThatNoVariableHasAreRefused) {
    // Without a value: the types a variable can have (0: decided at run
    // time) are read, any other byte is damage. With a value: only the
    // types of the value classes, at ranks their class holds (a 1 x 1 array
    // of any other type was once read as a table without rows).
    struct Case { uint8_t type; uint8_t rank; bool withValue; bool accepted; };
    const Case cases[] = {
        {0, 0, false, true},   {1, 0, false, true},   {2, 1, false, true},   {3, 0, false, true},
        {5, 2, false, true},   {7, 0, false, true},   {16, 0, false, true},  {17, 1, false, true},
        {4, 0, false, false},  {6, 0, false, false},  {8, 0, false, false},  {15, 0, false, false},
        {18, 0, false, false}, {99, 0, false, false}, {255, 0, false, false},
        {5, 2, true, true},    {7, 2, true, true},    {3, 2, true, true},    {17, 1, true, true},
        {0, 2, true, false},   {1, 2, true, false},   {4, 2, true, false},   {6, 2, true, false},
        {8, 2, true, false},   {17, 2, true, false},  {99, 2, true, false},  {255, 2, true, false},
        {99, 1, true, false},
    };
    for (const Case& c : cases) {
        Bytes b = {0, 0, uint8_t(c.withValue ? 0x10 : 0), 2, c.type, c.rank};
        if (c.withValue) {
            // Every extent is 1, so the element count stays 1 at either rank and only type and
            // rank decide the outcome.
            for (int i = 0; i < c.rank; ++i) putI32(b, 1);
            // A real uses 8 of these 16 bytes. Bytes left over after a record are no error, so the
            // tape must still be good.
            b.insert(b.end(), 16, 0);  // enough payload for one element of any type
        }
        const auto [fileResult, tapeGood] = readBothWays(b);
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " rank " << int(c.rank)
                                        << (c.withValue ? " with value" : ""));
        EXPECT_EQ(fileResult, c.accepted ? 1 : 0);
        EXPECT_EQ(tapeGood, c.accepted);
    }
}

TEST(VarRecord, TapeRecordWithoutValueFailsTheTape) {
    // A record whose value cannot be made: the tape reports it, so the next
    // record is not read from the middle of this one's payload.
    Bytes b = {0, 0, 0x10, 2, 1, 0, 7, 7, 7, 7};
    qTape t(b.data(), static_cast<uint32_t>(b.size()));
    qVar v;
    v.readFromTape(t);
    EXPECT_TRUE(t.failed());
}

TEST(VarRecord, TapeRecordCutInsideItsHeaderFailsTheTape) {
    // A record without a value is the name, then flags, kind, type and rank:
    // cut anywhere before its end, the read fails (it must not read as a
    // record with the missing header bytes taken as zeros).
    qVar v;
    v.initEmpty(VT_REAL);
    v.kind = VK_VARIABLE;
    v.name = qStrDup("x");
    qTape whole;
    v.writeToTape(whole);
    ASSERT_EQ(whole.position(), 8u);
    // The 8 bytes are 4 for the name and 4 for the header. Cut 0 is an empty tape, cut 4 has the
    // full name but no header, and cut 7 lacks only the rank.
    for (uint32_t cut = 0; cut < whole.position(); ++cut) {
        qTape t(whole.buffer(), cut);
        qVar back;
        back.readFromTape(t);
        EXPECT_TRUE(t.failed()) << "cut at " << cut;
    }
}

TEST(VarRecord, OverlongTextsAreRefusedNotTruncated) {
    qVar* v = stringTemp("");
    // 70000 is more than a 16-bit length can hold (65535), so the write has to fail instead of
    // storing a shortened length.
    v->data->setString(std::string(70000, 'a'));
    v->flags = VF_RECORD_VALUE;
    qFileStream s;
    openScratch(s);
    EXPECT_EQ(v->writeToFile(s), 0);
    EXPECT_TRUE(s.failed());
    qVar::destroy(v);

    qVar n;
    n.initEmpty(VT_REAL);
    // 40000 would fit an unsigned 16-bit length, but with its zero byte it would read back as
    // 40001 - 65536 = -25535, and negative name lengths are refused.
    std::string longName(40000, 'n');
    n.name = qStrDup(longName.c_str());
    qFileStream s2;
    openScratch(s2);
    EXPECT_EQ(n.writeToFile(s2), 0);
    // The name is rejected before any byte goes out, so no partial record is left in the stream.
    EXPECT_TRUE(scratchBytes(s2).empty());
    qTape t;
    n.writeToTape(t);
    EXPECT_TRUE(t.failed());
}

TEST(Var, ConstantsFromSymbols) {
    int err = 0;
    qVar r, c, s;
    // The resulting type follows from the text and the requested type: "1e3" asked for as an
    // integer becomes a real 1000, and as an imaginary it becomes the complex 0 + 1000i.
    r.initFromSymbol(qStrDup("1e3"), VK_CONSTANT, VT_INTEGER, 0, 0, 0, 0, &err);
    c.initFromSymbol(qStrDup("1e3"), VK_CONSTANT, VT_IMAGINARY, 0, 0, 0, 0, &err);
    char* text = qStrDup("hello");
    s.initFromSymbol(text, VK_CONSTANT, VT_STRING, 0, 0, 0, 0, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(r.type, VT_REAL);
    EXPECT_STREQ(r.name, "1e3");
    EXPECT_EQ(r.data->realValue(), 1000.0);
    EXPECT_EQ(c.type, VT_COMPLEX);
    EXPECT_EQ(c.data->realValue(), 0.0);
    EXPECT_EQ(c.data->imagValue(), 1000.0);
    EXPECT_EQ(s.name, nullptr);
    EXPECT_EQ(s.data->stringValue(), "hello");
    EXPECT_TRUE(s.flags & VF_RECORD_VALUE);
    // A string constant keeps its text as the value and has no name, so the buffer passed in still
    // belongs to the caller.
    qFree(text);
}

TEST(Var, CreateDataFailuresAndClones) {
    int err = 0;
    qVar f;
    f.initEmpty(VT_FILE);
    f.createData(&err);
    // A File variable has no data object to create, and that is reported with the same code as a
    // failed allocation.
    EXPECT_EQ(err, RTE_OUT_OF_MEMORY);
    EXPECT_EQ(f.data, nullptr);

    qVar k;
    err = 0;
    k.makePi(&err);
    // A clone is an unnamed plain variable with no flags, whatever the source was, and owns a
    // separate data object with an equal value.
    qVar* c = k.clone(&err);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, VK_VARIABLE);
    EXPECT_EQ(c->flags, 0);
    EXPECT_EQ(c->name, nullptr);
    EXPECT_EQ(c->data->realValue(), k.data->realValue());
    EXPECT_NE(c->data, k.data);
    qVar::destroy(c);

    qVar undefinedReal;
    undefinedReal.initEmpty(VT_REAL);
    // Cloning a variable that has no value succeeds: the type carries over and data stays null.
    qVar* u = undefinedReal.clone(&err);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->type, VT_REAL);
    EXPECT_EQ(u->data, nullptr);
    qVar::destroy(u);

    // Stays in force until the test ends, so it has to come after the clones that must succeed.
    qMemFailureScope fail(0);
    EXPECT_EQ(k.clone(&err), nullptr);
    EXPECT_EQ(err, RTE_OUT_OF_MEMORY);
}

TEST(Var, TakeOverMovesTheValue) {
    qVar* t = realTemp(4);
    qData* obj = t->data;
    qVar x;
    x.initEmpty(VT_REAL);
    x.takeOver(*t);
    EXPECT_EQ(x.data, obj);
    // The source must let go of the object, otherwise destroying t would free the value x now
    // holds.
    EXPECT_EQ(t->data, nullptr);
    EXPECT_EQ(t->rank, 0);
    qVar::destroy(t);
    EXPECT_EQ(x.data->realValue(), 4);
}

}  // namespace

namespace {

TEST(VarRecord, RealVectorRecordIs36Bytes) {
    qVar v;
    int err = 0;
    const uint32_t three = 3;
    v.initShaped(VK_VARIABLE, VT_REAL, 1, &three, &err);
    v.name = qStrDup("x");
    v.flags = VF_RECORD_VALUE;
    for (int i = 0; i < 3; ++i) v.data->realData()[i] = i + 0.5;
    Bytes b = recordOf(v);
    ASSERT_EQ(b.size(), 36u);
    EXPECT_EQ(v.serialisedSize(), 36u);
    // The 36 bytes are 4 for the name, 4 for the header, 4 for the single extent and 3 * 8 for the
    // elements 0.5, 1.5 and 2.5.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 12), (Bytes{2, 0, 'x', 0, 0x10, 2, 5, 1, 3, 0, 0, 0}));
    qVar back;
    qTape t(b.data(), static_cast<uint32_t>(b.size()));
    back.readFromTape(t);
    ASSERT_TRUE(t.good());
    ASSERT_EQ(back.rank, 1);
    EXPECT_EQ(back.dims[0], 3u);
    EXPECT_EQ(back.data->realAt(2), 2.5);
    qTape out;
    back.writeToTape(out);
    EXPECT_EQ(Bytes(out.buffer(), out.buffer() + out.position()), b);

    // Two records in a row on a tape: the second is read whole.
    qTape two;
    v.writeToTape(two);
    v.writeToTape(two);
    qTape in(two.buffer(), two.position());
    qVar r1, r2;
    // The first read must consume exactly 36 of the 72 bytes; one byte more or less would shift
    // the second record.
    r1.readFromTape(in);
    r2.readFromTape(in);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(r2.data->realAt(1), 1.5);
    EXPECT_EQ(in.remaining(), 0u);
}

}  // namespace

namespace {

TEST(Var, ZeroExtentsGiveDimensionError) {
    const uint32_t none[] = {0};
    // The zero sits between valid extents, so checking only the first or last one would miss it.
    const uint32_t threeD[] = {2, 0, 4};
    for (auto [rank, dims] : std::vector<std::pair<int, const uint32_t*>>{{1, none}, {3, threeD}}) {
        qVar v;
        int err = 0;
        v.initShaped(VK_VARIABLE, VT_REAL, rank, dims, &err);
        EXPECT_EQ(err, RTE_DIMENSION) << rank;
        EXPECT_EQ(v.data, nullptr);
    }
}

TEST(Var, LikeAtLeastTakesTheLargerExtents) {
    const uint32_t three = 3, five = 5;
    qVar a;
    int err = 0;
    a.initShaped(VK_MATRIX, VT_REAL, 1, &three, &err);
    qVar r;
    // Of the extents 3 and 5 the larger wins. Element 4, which the model does not have, must read
    // as zero.
    r.initLikeAtLeast(&a, VT_REAL, &five, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(r.extent(0), 5u);
    EXPECT_EQ(r.kind, VK_MATRIX);
    EXPECT_EQ(r.data->realAt(4), 0.0);
    qVar s;
    s.initLike(&a, VT_STRING, &err);
    EXPECT_EQ(s.kind, VK_VARIABLE);  // kind 3 only for numeric types
}

}  // namespace
