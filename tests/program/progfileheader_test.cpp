// The program file header: the exact bytes of the current layout, the two
// older layouts, and the files that are not recognised.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../common/tavtest.h"
#include "foundation/qstream.h"
#include "program/qprogfileheader.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Stores a string as the header does: a 16-bit length with the low byte first, the characters, and
// a zero that the length does not count. "Ab" becomes 02 00 41 62 00.
void putString(Bytes& b, const std::string& s) {
    b.push_back(uint8_t(s.size()));
    b.push_back(uint8_t(s.size() >> 8));
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

// Low byte first, so 300 (0x012C) becomes 2C 01.
void put16(Bytes& b, int v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A header of an older layout: magic, product, platform, the version tag,
// then what follows it as given.
Bytes olderHeader(const std::string& versionTag, const Bytes& rest, unsigned magic = 0xAA) {
    // The magic byte is written twice, since the reader expects an equal pair.
    Bytes b{uint8_t(magic), uint8_t(magic)};
    putString(b, "Tavoret");
    putString(b, "[WIN32]");
    putString(b, versionTag);
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// The stream's error is copied out before the stream goes, so a test can tell a header that was
// not recognised (0) from one that could not be read to its end.
int readHeader(const std::string& path, qProgFileHeader& h, int* streamError = nullptr) {
    qFileStream s(path, 'r');
    int r = h.read(s);
    if (streamError) *streamError = s.error;
    return r;
}

}  // namespace

TEST(ProgFileHeader, DefaultHeaderIsTheSeventyTwoBytesAndReadsBack) {
    const std::string path = tavTmpPath("h.tav");
    qProgFileHeader h;
    // The argument chooses the second split: 1 gives 10, and 0 gives 50, as the next test shows.
    h.setDefaults(1);
    {
        qFileStream s(path, 'w');
        ASSERT_EQ(h.write(s), 1);
    }
    Bytes expected{0xAA, 0xAA, 7, 0};
    for (char c : std::string("Tavoret")) expected.push_back(uint8_t(c));
    expected.insert(expected.end(), {0, 7, 0});
    for (char c : std::string("[WIN32]")) expected.push_back(uint8_t(c));
    expected.insert(expected.end(), {0, 6, 0});
    for (char c : std::string("[1700]")) expected.push_back(uint8_t(c));
    expected.insert(expected.end(), {0, 6, 0});
    for (char c : std::string("[1704]")) expected.push_back(uint8_t(c));
    // The zero closes the code tag. Then come the flags as four bytes (47 00 00 00), the first
    // split (00 00) and the second (0A 00).
    expected.insert(expected.end(), {0, 0x47, 0, 0, 0, 0, 0, 0x0A, 0});
    // Six positions of four bytes each, all zero.
    expected.insert(expected.end(), 24, 0);
    // 2 for the magic, 10 + 10 + 9 + 9 for the strings with length and zero, 4 for the flags, 4
    // for the splits and 24 for the positions.
    ASSERT_EQ(expected.size(), 72u);
    EXPECT_EQ(tavFileBytes<Bytes>(path), expected);

    qProgFileHeader r;
    ASSERT_EQ(readHeader(path, r), 1);
    EXPECT_EQ(r.version, 1700);
    EXPECT_EQ(r.codeTag, "[1704]");
    EXPECT_EQ(r.versionTag, "[1700]");
    EXPECT_EQ(r.platformTag, "[WIN32]");
    EXPECT_EQ(r.flags, 0x47u);
    EXPECT_EQ(r.splitFirst, 0);
    EXPECT_EQ(r.splitSecond, 10);
    EXPECT_EQ(r.isLibrary, 0u);
}

TEST(ProgFileHeader, EveryFieldRoundTripsAndLibrariesUseTheirMagic) {
    const std::string path = tavTmpPath("lib.qlb");
    qProgFileHeader h;
    h.setDefaults(0);
    EXPECT_EQ(h.splitSecond, 50);
    // Nine bits set, so the value does not survive if the flags are cut to one byte.
    h.flags = 0x1FF;
    // Stored as FD FF; it comes back as -3 only if the split is read as a signed 16-bit number.
    h.splitFirst = -3;
    h.splitSecond = 77;
    h.isLibrary = 1;
    // Each position differs from the others and has four different bytes, so a swapped byte or
    // position shows. The last is 0x060C1218.
    for (int i = 0; i < 6; ++i) h.partOffset[i] = 0x01020304u * uint32_t(i + 1);
    {
        qFileStream s(path, 'w');
        ASSERT_EQ(h.write(s), 1);
    }
    Bytes b = tavFileBytes<Bytes>(path);
    ASSERT_EQ(b.size(), 72u);
    EXPECT_EQ(b[0], 0xBB);
    EXPECT_EQ(b[1], 0xBB);
    qProgFileHeader r;
    ASSERT_EQ(readHeader(path, r), 1);
    // The header has no separate field for this: it is read from the magic, BB for a library and
    // AA for a program.
    EXPECT_EQ(r.isLibrary, 1u);
    EXPECT_EQ(r.flags, 0x1FFu);
    EXPECT_EQ(r.splitFirst, -3);
    EXPECT_EQ(r.splitSecond, 77);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r.partOffset[i], h.partOffset[i]) << i;

    // Mixed magic pairs are not recognised, and set no stream error.
    for (auto pair : {std::pair<int, int>{0xAA, 0xBB}, {0xBB, 0xAA}, {0xAB, 0xAB}}) {
        // The rest of the header stays valid, so only the magic can cause the refusal.
        Bytes m = b;
        m[0] = uint8_t(pair.first);
        m[1] = uint8_t(pair.second);
        tavWriteFile(path, m);
        qProgFileHeader x;
        int err = -1;
        EXPECT_EQ(readHeader(path, x, &err), 0);
        EXPECT_EQ(err, 0);
    }
}

TEST(ProgFileHeader, OlderLayoutsAreReadByTheirVersion) {
    const std::string path = tavTmpPath("old.tav");
    struct Case {
        std::string tag;
        int32_t version;
        int positions;  // positions the layout holds
        bool oneByteFlags;
    };
    // The version decides the layout: 1400 holds no positions, 1550 to 1619 hold three, and from
    // 1620 there are six, with a code tag and wider flags. The number may follow blanks and a sign
    // and ends at the first character that is not a digit, so "[1619x]" is 1619. The tags 12345
    // and 200000 come back as 1600 and 1601 and are read in the older layout.
    const Case cases[] = {
        {"[1600]", 1600, 3, true}, {"[1550]", 1550, 3, true}, {"[1400]", 1400, 0, true},
        {"[12345]", 1600, 3, true}, {"[200000]", 1601, 3, true}, {"[ +1620]", 1620, 6, false},
        {"[1619x]", 1619, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Bytes rest;
        if (c.oneByteFlags)
            rest.push_back(0xC1);
        else {
            putString(rest, "[1704]");
            // The value that the one-byte form 0xC1 must turn into: 0x01 and 0x40 stay, while 0x80
            // moves up to 0x100, making 0x141.
            put32(rest, 0x141);
        }
        put16(rest, 20);
        put16(rest, 30);
        for (int i = 0; i < c.positions; ++i) put32(rest, uint32_t(100 + i));
        tavWriteFile(path, olderHeader(c.tag, rest));
        qProgFileHeader h;
        for (uint32_t& p : h.partOffset) p = 7;  // kept where the layout has none
        ASSERT_EQ(readHeader(path, h), 1);
        EXPECT_EQ(h.version, c.version);
        // The one-byte layout stores no code tag, so the reader supplies "[1600]".
        EXPECT_EQ(h.codeTag, c.oneByteFlags ? "[1600]" : "[1704]");
        // 0xC1: bit 0, bit 6 (the input file) and bit 7 (relative folders).
        EXPECT_EQ(h.flags, 0x141u);
        EXPECT_EQ(h.splitFirst, 20);
        EXPECT_EQ(h.splitSecond, 30);
        // With three positions the result is 100, 101, 102, 7, 7, 7; with none, all six keep the 7
        // set before the read.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(h.partOffset[i], i < c.positions ? uint32_t(100 + i) : 7u) << i;
    }
}

TEST(ProgFileHeader, AnOlderHeaderIsWrittenInTheCurrentLayout) {
    const std::string path = tavTmpPath("conv.tav");
    Bytes rest{0x01};
    put16(rest, 5);
    put16(rest, 6);
    for (int i = 0; i < 3; ++i) put32(rest, 9);
    tavWriteFile(path, olderHeader("[1600]", rest));
    qProgFileHeader h;
    ASSERT_EQ(readHeader(path, h), 1);
    {
        // The same path can be opened for writing because readHeader's stream has already gone.
        qFileStream s(path, 'w');
        ASSERT_EQ(h.write(s), 1);
    }
    Bytes b = tavFileBytes<Bytes>(path);
    ASSERT_EQ(b.size(), 72u);
    // The tag's text starts at 24: 2 for the magic, 10 for each of the two strings before it and 2
    // for its length. After its closing zero and the next length, the code tag's text starts at
    // 33.
    EXPECT_EQ(std::string(b.begin() + 24, b.begin() + 30), "[1700]");
    EXPECT_EQ(std::string(b.begin() + 33, b.begin() + 39), "[1704]");
    qProgFileHeader r;
    ASSERT_EQ(readHeader(path, r), 1);
    EXPECT_EQ(r.version, 1700);
    EXPECT_EQ(r.flags, 0x01u);
}

TEST(ProgFileHeader, ForeignAndDamagedFilesAreRefused) {
    const std::string path = tavTmpPath("bad.tav");
    Bytes good;
    {
        qProgFileHeader h;
        h.setDefaults(1);
        qFileStream s(path, 'w');
        h.write(s);
    }
    good = tavFileBytes<Bytes>(path);
    struct Case {
        const char* what;
        Bytes bytes;
        int streamError;
    };
    // Overwrites in place with text of the same length, so the size and the other fields stay as
    // they were. The product word starts at 4, after magic and length, and the platform tag at 14.
    auto replaced = [&](std::size_t at, const std::string& s) {
        Bytes b = good;
        std::copy(s.begin(), s.end(), b.begin() + long(at));
        return b;
    };
    Bytes shortTag{0xAA, 0xAA};
    putString(shortTag, "Tavoret");
    putString(shortTag, "[WIN32]");
    putString(shortTag, "[");
    // Padding, so that the tag itself is what gets refused and not the end of the file.
    shortTag.insert(shortTag.end(), 40, 0);
    // Wrong content leaves the stream's error at 0, while running out of bytes sets it to 1. The
    // cut at 50 falls inside the first position, which starts at 48.
    const Case cases[] = {
        {"product word in other case", replaced(4, "tavoret"), 0},
        {"other platform tag", replaced(14, "[WIN64]"), 0},
        {"version tag of one character", shortTag, 0},
        {"cut short", Bytes(good.begin(), good.begin() + 50), 1},
        {"empty file", Bytes{}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tavWriteFile(path, c.bytes);
        qProgFileHeader h;
        // Starts at a value the stream is not expected to report, so an error that was never
        // copied would show.
        int err = -1;
        EXPECT_EQ(readHeader(path, h, &err), 0);
        EXPECT_EQ(err, c.streamError);
    }
}
