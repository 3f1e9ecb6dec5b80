#include "interp/qexop.h"

#include "foundation/qmemory.h"
#include "stream_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Ops = std::vector<qExOp>;

Ops mainChain(qExOpList& list) {
    Ops out;
    for (qExOpArray* c = list.first; c; c = c->next)
        for (int i = 0; i < c->count; ++i) out.push_back(*c->opAt(i));
    return out;
}

bool sameOps(const Ops& a, const Ops& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].opcode != b[i].opcode || a[i].operand != b[i].operand) return false;
    return true;
}

std::string show(const Ops& ops) {
    std::string s;
    for (auto& o : ops) s += "(" + std::to_string(o.opcode) + "," + std::to_string(o.operand) + ")";
    return s;
}

struct ThinCase {
    const char* what;
    Ops in;
    Ops out;
};

TEST(OpListBuild, ThinsLineMarkersAndRedundantPairs) {
    const ThinCase cases[] = {
        {"line run collapses", {{4, 12}, {4, 13}, {4, 14}, {63, 0}}, {{4, 14}, {63, 0}}},
        {"alt after line with same line dropped", {{4, 12}, {3, 12}}, {{4, 12}}},
        {"alt never updates last line", {{3, 12}, {3, 12}}, {{3, 12}, {3, 12}}},
        {"negative line dropped", {{4, -2}, {63, 0}}, {{63, 0}}},
        {"scope pair vanishes", {{13, 1}, {48, 0}, {47, 0}, {13, 2}}, {{13, 1}, {13, 2}}},
        {"slice point after pause dropped", {{1, 0}, {5, 0}}, {{1, 0}}},
        {"slice point after alt line kept", {{3, 7}, {5, 0}}, {{3, 7}, {5, 0}}},
        {"slice point after label kept", {{269, 0}, {5, 0}}, {{5, 0}}},
        {"slice point after line dropped", {{4, 1}, {5, 0}}, {{4, 1}}},
        {"slice point at start kept", {{5, 0}}, {{5, 0}}},
        {"repeated line with same number dropped", {{4, 5}, {63, 0}, {4, 5}}, {{4, 5}, {63, 0}}},
    };
    for (const auto& c : cases) {
        qExOpList list;
        ASSERT_EQ(list.build(c.in.data(), int(c.in.size()), 1, 0), 0) << c.what;
        EXPECT_TRUE(sameOps(mainChain(list), c.out)) << c.what << ": " << show(mainChain(list));
    }
}

TEST(OpListBuild, ChunkBoundaries) {
    // exactly 1024 ops: one full chunk and no second one; 1025: two.
    for (int n : {1024, 1025}) {
        Ops in(n, qExOp{63, 0});
        qExOpList list;
        ASSERT_EQ(list.build(in.data(), n, 0, 0), 0);
        ASSERT_NE(list.first, nullptr);
        EXPECT_EQ(list.first->count, 1024);
        EXPECT_EQ(list.first->next != nullptr, n == 1025);
    }
    // A label right after the 1024th op names position 0 of a second chunk,
    // which stays empty.
    Ops in(1024, qExOp{63, 0});
    in.push_back({269, 0});
    qExOpList list;
    ASSERT_EQ(list.build(in.data(), int(in.size()), 1, 0), 0);
    ASSERT_NE(list.first->next, nullptr);
    EXPECT_EQ(list.targets[0].chunk, list.first->next);
    EXPECT_EQ(list.targets[0].index, 0);
    EXPECT_EQ(list.first->next->count, 0);

    // A line op on position 0 of a new chunk after a line op leaves the full
    // chunk untouched.
    Ops lines(1023, qExOp{63, 0});
    lines.push_back({4, 1});
    lines.push_back({4, 2});
    qExOpList l2;
    ASSERT_EQ(l2.build(lines.data(), int(lines.size()), 0, 0), 0);
    EXPECT_EQ(l2.first->opAt(1023)->operand, 1);
    ASSERT_NE(l2.first->next, nullptr);
    EXPECT_EQ(l2.first->next->opAt(0)->operand, 2);

    // A 48 as the last op of a full chunk followed by a 47 keeps both.
    Ops scope(1023, qExOp{63, 0});
    scope.push_back({48, 0});
    scope.push_back({47, 0});
    qExOpList l3;
    ASSERT_EQ(l3.build(scope.data(), int(scope.size()), 0, 0), 0);
    EXPECT_EQ(l3.first->opAt(1023)->opcode, 48);
    EXPECT_EQ(l3.first->next->opAt(0)->opcode, 47);
}

TEST(OpListBuild, ChunksHaveRoomForTheirOpsOnly) {
    // A module of many short functions keeps one chunk each: the room of
    // a chunk is what its ops need (bounded by the nodes left to build),
    // the chunks still end every 1024 ops, and the ops and labels read the
    // same.
    struct Case {
        int nodes;
        std::vector<int> counts;  // ops of each chunk
    };
    const Case cases[] = {
        {1, {1}}, {40, {40}}, {1023, {1023}}, {1024, {1024}}, {1025, {1024, 1}}, {3000, {1024, 1024, 952}},
    };
    for (const Case& c : cases) {
        Ops in;
        for (int i = 0; i < c.nodes; ++i) in.push_back({63, static_cast<int16_t>(i % 1000)});
        qExOpList list;
        ASSERT_EQ(list.build(in.data(), c.nodes, 0, 0), 0) << c.nodes;
        std::vector<int> counts;
        for (qExOpArray* k = list.first; k; k = k->next) {
            counts.push_back(k->count);
            EXPECT_GE(k->capacity(), k->count) << c.nodes;
            EXPECT_LE(k->capacity(), c.nodes) << c.nodes;
            EXPECT_EQ(k->opData(), k->opAt(0)) << c.nodes;
        }
        EXPECT_EQ(counts, c.counts) << c.nodes;
        EXPECT_TRUE(sameOps(mainChain(list), in)) << c.nodes;
    }
    // Labels and thinned markers take no room of their own, and a label
    // after the last op stands at the end of the chunk.
    Ops in = {{4, 1}, {4, 2}, {269, 0}, {63, 0}, {269, 1}};
    qExOpList list;
    ASSERT_EQ(list.build(in.data(), int(in.size()), 2, 0), 0);
    EXPECT_TRUE(sameOps(mainChain(list), {{4, 2}, {63, 0}}));
    EXPECT_LE(list.first->capacity(), int(in.size()));
    EXPECT_EQ(list.targets[1].chunk, list.first);
    EXPECT_EQ(list.targets[1].index, 2);
    // A list read back from its bytes holds the same ops.
    const Bytes b = bytesOf([&](qFileStream& s) { EXPECT_TRUE(list.write(s)); });
    qExOpList again;
    qFileStream r;
    openReader(r, b);
    ASSERT_TRUE(again.read(r));
    EXPECT_TRUE(sameOps(mainChain(again), mainChain(list)));
    EXPECT_EQ(again.targets[1].index, 2);
}

TEST(OpListBuild, LabelsAndFormalLists) {
    Ops in = {{269, 1}, {13, 0}, {267, 0}, {141, 0}, {4, 3}, {268, 0}, {223, 0}, {269, 0}};
    qExOpList list;
    ASSERT_EQ(list.build(in.data(), int(in.size()), 2, 1), 0);
    EXPECT_TRUE(sameOps(mainChain(list), {{13, 0}, {223, 0}}));
    EXPECT_EQ(list.targets[1].chunk, list.first);
    EXPECT_EQ(list.targets[1].index, 0);
    EXPECT_EQ(list.targets[0].index, 2);  // end of the last chunk
    ASSERT_NE(list.formalLists[0], nullptr);
    EXPECT_EQ(list.formalLists[0]->count, 3);  // copied unthinned, 268 last
    EXPECT_EQ(list.formalLists[0]->opAt(2)->opcode, 268);

    // Failures: no nodes, formal expression without its end, ids outside tables.
    qExOpList a, b, c, d;
    EXPECT_EQ(a.build(in.data(), 0, 2, 1), -1);
    Ops open = {{267, 0}, {141, 0}};
    EXPECT_EQ(b.build(open.data(), 2, 0, 1), -1);
    Ops badLabel = {{269, 2}};
    EXPECT_EQ(c.build(badLabel.data(), 1, 2, 0), -1);
    Ops badFormal = {{267, 1}, {268, 0}};
    EXPECT_EQ(d.build(badFormal.data(), 2, 0, 1), -1);
}

TEST(OpListBuild, LongFormalExpressionSpansShortChunks) {
    Ops in = {{267, 0}};
    for (int i = 0; i < 40; ++i) in.push_back({141, 0});
    in.push_back({268, 0});
    qExOpList list;
    ASSERT_EQ(list.build(in.data(), int(in.size()), 0, 1), 0);
    qExOpArray* c = list.formalLists[0];
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->count, 32);
    ASSERT_NE(c->next, nullptr);
    EXPECT_EQ(c->next->count, 9);
    EXPECT_EQ(c->next->next, nullptr);
}

TEST(OpListBuild, OutOfMemoryFailsCleanly) {
    Ops in(1500, qExOp{63, 0});
    for (long skip = 0; skip < 3; ++skip) {  // first chunk, targets, second chunk
        qExOpList list;
        qMemFailureScope fail(skip);
        EXPECT_EQ(list.build(in.data(), int(in.size()), 3, 0), -1) << skip;
    }
}

TEST(OpListStream, EmptyListBytes) {
    qExOpList list;
    Bytes b = bytesOf([&](qFileStream& s) { EXPECT_TRUE(list.write(s)); });
    Bytes expect = {13, 0};
    putI32(expect, 0);
    putI32(expect, 0);
    EXPECT_EQ(b, expect);
    qExOpList back;
    qFileStream r;
    openReader(r, b);
    EXPECT_TRUE(back.read(r));
    EXPECT_EQ(back.first, nullptr);
}

TEST(OpListStream, RoundTripsByteForByte) {
    Ops in(1030, qExOp{63, 0});
    in[3] = {17, 2};
    in.insert(in.begin() + 1028, qExOp{269, 1});
    in.insert(in.begin() + 5, qExOp{269, 0});
    in.push_back({267, 1});
    in.push_back({141, 0});
    in.push_back({268, 0});
    qExOpList list;
    ASSERT_EQ(list.build(in.data(), int(in.size()), 3, 2), 0);
    Bytes b = bytesOf([&](qFileStream& s) { EXPECT_TRUE(list.write(s)); });
    // tag, 0xFF, count 1024, ...
    ASSERT_GT(b.size(), 8u);
    EXPECT_EQ(b[0], 13);
    EXPECT_EQ(b[1], 0xFF);
    EXPECT_EQ(b[2] | (b[3] << 8), 1024);

    qExOpList back;
    qFileStream r;
    openReader(r, b);
    ASSERT_TRUE(back.read(r));
    EXPECT_TRUE(sameOps(mainChain(back), mainChain(list)));
    EXPECT_EQ(back.targets[1].chunk, back.first->next);
    Bytes again = bytesOf([&](qFileStream& s) { EXPECT_TRUE(back.write(s)); });
    EXPECT_EQ(again, b);
}

TEST(OpListStream, RejectsDamagedStreams) {
    auto stream = [](std::initializer_list<int> head) {
        Bytes b;
        for (int v : head) b.push_back(uint8_t(v));
        return b;
    };
    // chunk of 2000 ops into a long chunk
    Bytes big = stream({13, 0xFF});
    putI16(big, 2000);
    // a short chunk of 33 ops
    Bytes shortOver = stream({13, 0});
    putI32(shortOver, 1);
    shortOver.push_back(0xFF);
    putI16(shortOver, 33);
    // target naming chunk 1 of a one-chunk list
    Bytes badOrdinal = stream({13, 0xFF});
    putI16(badOrdinal, 1);
    putI16(badOrdinal, 63);
    putI16(badOrdinal, 0);
    badOrdinal.push_back(0);
    putI32(badOrdinal, 0);
    putI32(badOrdinal, 1);
    putI16(badOrdinal, 1);
    putI16(badOrdinal, 0);
    // target index past the chunk's end
    Bytes badIndex = badOrdinal;
    badIndex[badIndex.size() - 4] = 0;
    badIndex[badIndex.size() - 2] = 2;
    Bytes goodIndex = badOrdinal;
    goodIndex[goodIndex.size() - 4] = 0;
    goodIndex[goodIndex.size() - 2] = 1;
    Bytes negCount = stream({13, 0});
    putI32(negCount, -1);
    const struct { const char* what; Bytes bytes; bool ok; } cases[] = {
        {"wrong tag", stream({12, 0, 0, 0, 0, 0, 0, 0, 0, 0}), false},
        {"bad marker", stream({13, 7}), false},
        {"oversized chunk", big, false},
        {"oversized short chunk", shortOver, false},
        {"target past chain", badOrdinal, false},
        {"target past chunk end", badIndex, false},
        {"target at chunk end", goodIndex, true},
        {"negative formal count", negCount, false},
        {"truncated", stream({13, 0xFF, 1}), false},
    };
    for (const auto& c : cases) {
        qExOpList list;
        qFileStream r;
        openReader(r, c.bytes);
        EXPECT_EQ(list.read(r), c.ok) << c.what;
    }
}

TEST(OpListReader, FetchPeekAndJump) {
    Ops in(1025, qExOp{63, 0});
    in[1024] = {62, 0};
    in.push_back({269, 0});
    qExOpList list;
    ASSERT_EQ(list.build(in.data(), int(in.size()), 2, 0), 0);
    list.position = 1024;
    EXPECT_EQ(list.peekOp().opcode, 62);
    const qExOp* op = list.fetch();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->opcode, 62);
    EXPECT_EQ(list.peekOp().opcode, 0);
    EXPECT_TRUE(list.atEnd());
    const qExOp* end = list.fetch();  // the end of the code reads as op 0
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->opcode, 0);
    EXPECT_EQ(list.fetch()->opcode, 0);
    EXPECT_FALSE(list.jumpTo(1));  // never placed
    EXPECT_FALSE(list.jumpTo(5));
    EXPECT_TRUE(list.jumpTo(0));
    EXPECT_EQ(list.current, list.first->next);
}

}  // namespace
