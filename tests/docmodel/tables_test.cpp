// Font, colour and style tables: lookup and growth, the records and tape
// forms, and the RTF header groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "docmodel/qcolortable.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qfonttable.h"
#include "docmodel/qrtfout.h"
#include "docmodel/qstyletable.h"
#include "tests/docmodel/docmodel_helpers.h"

namespace {

// Replaces the global face list for one test. saved is initialised before the constructor body
// overwrites the faces, and the destructor puts the list back even when an ASSERT leaves the test
// early.
struct FaceListScope {
    qFaceList saved = g_fontComboBox;
    explicit FaceListScope(std::vector<std::string> faces) { g_fontComboBox.faces = std::move(faces); }
    ~FaceListScope() { g_fontComboBox = saved; }
};

TEST(ColorTable, FindOrAddSkipsReservedEntriesAndReusesFreeOnes) {
    qColorTable t;
    t.findOrAdd({0, 0, 0});
    t.findOrAdd({255, 255, 255});
    t.findOrAdd({192, 192, 192});
    // Reserves entries 0 to 2: findOrAdd neither matches nor reuses them, so white is added a
    // second time, as entry 3.
    t.firstOpen = 3;
    EXPECT_EQ(t.findOrAdd({255, 255, 255}), 3);  // not the reserved entry 1
    EXPECT_EQ(t.findOrAdd({1, 2, 3, 9}), 4);
    EXPECT_EQ(t.entries[4].spare, 9);
    // A free entry is taken before the table grows, so the new colour lands in 3 and is marked
    // used again.
    t.entries[3].used = 0;
    t.entries[3].red = 7;
    EXPECT_EQ(t.findOrAdd({10, 20, 30}), 3);
    EXPECT_EQ(t.entries[3].used, 1);
    // Entry 1 holds white, but a reserved entry has no choice and gives 0, as does an index
    // outside the table.
    EXPECT_EQ(t.choiceAt(1), 0);  // reserved
    EXPECT_EQ(t.choiceAt(3), 17);
    t.findOrAdd({0, 128, 0});
    EXPECT_EQ(t.choiceAt(5), 3);  // dark green
    EXPECT_EQ(t.choiceAt(99), 0);
    // Six entries exist and all are in use, so there is neither a free one nor room to add.
    t.maxCount = 6;
    EXPECT_EQ(t.findOrAdd({50, 50, 50}), -1);
}

TEST(ColorTable, ReadKeepsMaxCountAndConsumesTheRest) {
    std::string path = tavTmpPath("c.rec");
    // The count is written low byte first: 0x012C is 300. The table keeps 222 entries and must
    // still read the other 78, three bytes each, to reach the byte that follows.
    Bytes rec = {3, 0x2C, 0x01};  // 300 entries
    for (int i = 0; i < 300; ++i) rec.insert(rec.end(), {uint8_t(i), 1, 2});
    rec.push_back(0x77);
    tavWriteFile(path, rec);
    qColorTable t;
    t.maxCount = 222;
    t.firstOpen = 3;
    qFileStream f(path, 'r');
    EXPECT_EQ(t.read(f), 1);
    EXPECT_EQ(t.count, 222);
    // Reading drops the reservation set above, and the entries read start out as unused.
    EXPECT_EQ(t.firstOpen, 0);
    EXPECT_EQ(t.entries[221].red, 221);
    EXPECT_EQ(t.entries[5].used, 0);
    unsigned char next = 0;
    f.readByte(next);
    EXPECT_EQ(next, 0x77);
}

TEST(ColorTable, RtfBreaksAfterEveryEighthEntryWhenMoreFollow) {
    qColorTable t;
    // Nine entries put one past the break after the eighth, which is the entry with red 7.
    for (int i = 0; i < 9; ++i) t.findOrAdd({uint8_t(i), 0, 0});
    qRtfOut out;
    t.writeRtf(out);
    std::string s = out.text();
    EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 2);  // one inside, one closing
    EXPECT_NE(s.find("\\red7\\green0\\blue0;\n\\red8"), std::string::npos);
    EXPECT_EQ(s.substr(0, 11), "{\\colortbl;");
    EXPECT_EQ(s.substr(s.size() - 3), ";}\n");
}

TEST(FontTable, FindOrAddIsExactAndLeavesUsedAlone) {
    qFontTable t;
    EXPECT_EQ(t.findOrAdd("Arial", 2), 0);
    t.items[0].used = 0;
    // The name matches, so the entry takes the new list index 5, but it is not marked as used
    // again.
    EXPECT_EQ(t.findOrAdd("Arial", 5), 0);
    EXPECT_EQ(t.items[0].used, 0);
    EXPECT_EQ(t.items[0].listIndex, 5);
    // The lookup minds case, so "arial" does not match "Arial"; it takes over entry 0 because that
    // one is unused. "Arial" is then no longer in the table and becomes entry 1.
    EXPECT_EQ(t.findOrAdd("arial", 1), 0);  // reuses the unused entry
    EXPECT_EQ(t.item(0).name, "arial");
    EXPECT_EQ(t.findOrAdd("Arial", 2), 1);
    EXPECT_EQ(t.findByFontIndex(2), 1);
    // An index outside the table gives an entry with list index -1.
    EXPECT_EQ(t.item(7).listIndex, -1);
}

TEST(FontTable, UnusedEntriesAreWrittenAsQuestionMarks) {
    qFontTable t;
    t.findOrAdd("Arial", 0);
    t.findOrAdd("Missing Face", -1);
    t.findOrAdd("Courier New", 2);
    t.items[0].used = 0;
    Bytes b = writtenBytes("f.rec", [&](qFileStream& f) { EXPECT_EQ(t.write(f), 1); });
    // Tag 2 and the count, then for each name a 16-bit length, the characters and a zero byte the
    // length does not include. The unused entry is still written, so the fonts after it keep their
    // numbers.
    Bytes want = {2, 3, 0, 3, 0, '?', '?', '?', 0, 12, 0};
    for (char c : std::string("Missing Face")) want.push_back(uint8_t(c));
    want.insert(want.end(), {0, 11, 0});
    for (char c : std::string("Courier New")) want.push_back(uint8_t(c));
    want.push_back(0);
    EXPECT_EQ(b, want);
    qFontTable r;
    qFileStream f(tavTmpPath("f.rec"), 'r');
    EXPECT_EQ(r.read(f), 1);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.item(0).name, "???");
    // The record holds names only, so list indexes come back as -1 and the entries as unused until
    // something sets them.
    EXPECT_EQ(r.item(0).listIndex, -1);
    EXPECT_EQ(r.item(1).name, "Missing Face");
    EXPECT_EQ(r.item(2).used, 0);
}

// A font table read from a record of the given names.
void readNames(qFontTable& t, const std::vector<std::string>& names) {
    std::string path = tavTmpPath("names.rec");
    {
        // The inner block closes the writer before the same file is opened for reading.
        qFileStream f(path, 'w');
        f.writeByte(2).writeInt16(int(names.size()));
        for (const auto& n : names) f.writeString(n);
    }
    qFileStream f(path, 'r');
    // ASSERT_EQ returns from the function it stands in, so this helper must be void; a failure
    // here does not stop the calling test.
    ASSERT_EQ(t.read(f), 1);
}

TEST(FontTable, ResolveFontIndexesDropsARepeatOfThePreviousResult) {
    FaceListScope faces({"Arial", "Courier New", "Symbol", "Times New Roman"});
    qFontTable a;
    // Both names resolve to face 0. The second equals the result just before it and is therefore
    // dropped to -1.
    readNames(a, {"Arial", "Arial"});
    a.resolveFontIndexes();
    EXPECT_EQ(a.item(0).listIndex, 0);
    EXPECT_EQ(a.item(1).listIndex, -1);
    qFontTable b;
    // Here "Courier New" stands between the two "Arial" entries, so the later one keeps its index
    // 0.
    readNames(b, {"Arial", "Courier New", "Arial", "", "times new", "Wingdings"});
    b.resolveFontIndexes();
    EXPECT_EQ(b.item(0).listIndex, 0);
    EXPECT_EQ(b.item(1).listIndex, 1);
    EXPECT_EQ(b.item(2).listIndex, 0);
    EXPECT_EQ(b.item(3).listIndex, -1);  // empty names are skipped
    EXPECT_EQ(b.item(4).listIndex, 3);   // prefix, case ignored
    EXPECT_EQ(b.item(5).listIndex, -1);
}

TEST(FontTable, RtfGroups) {
    qFontTable t;
    t.findOrAdd("Times New Roman", 3);
    t.findOrAdd("Arial", 0);
    t.findOrAdd("Not Here", -1);
    t.findOrAdd("Spare", 4);
    t.findOrAdd("Courier New", 1);
    t.items[3].used = 0;
    // As text metrics have it: bit 0 set for a variable pitch. Courier
    // New's class byte says swiss; its fixed pitch makes it modern.
    qFaceFacts screen = [](const std::string& face, uint8_t& pf, uint8_t& cs) {
        if (face == "Times New Roman") return pf = 0x13, cs = 0, true;
        if (face == "Courier New") return pf = 0x20, cs = 0, true;
        return false;
    };
    qFaceFacts printer = [](const std::string& face, uint8_t& pf, uint8_t& cs) {
        if (face == "Arial") return pf = 0x23, cs = 2, true;
        return false;
    };
    qRtfOut out;
    EXPECT_EQ(t.writeRtf(out, screen, printer), 1);
    // The high half of the first byte picks the family, 1 for roman and 2 for swiss, and a set low
    // bit gives \fprq2. The unused entry keeps its number f3, and a line break follows the fourth
    // font.
    EXPECT_EQ(out.text(),
              "{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2 Times New Roman;}"
              "{\\f1\\fswiss\\fcharset2\\fprq2 Arial;}{\\f2\\fnil Not Here;}{\\f3\\fnil ???;}\n"
              "{\\f4\\fmodern\\fcharset0\\fprq1 Courier New;}}\n");
}

TEST(FontTable, TapeFormKeepsListIndexes) {
    qFontTable t;
    t.findOrAdd("Arial", 4);
    t.findOrAdd("Symbol", -1);
    qTape tape;
    t.writeToTape(tape);
    // tapeSize counts 7 bytes beside each name while writing uses 5, so it gives 27 for a tape of
    // 23: enough room, but not the exact length.
    EXPECT_EQ(t.tapeSize(), 2 + 7 + 5 + 7 + 6);
    EXPECT_EQ(int(tape.position()), 2 + (2 + 3 + 5) + (2 + 3 + 6));
    qTape r(tape.buffer(), tape.position());
    qFontTable b;
    EXPECT_EQ(b.readFromTape(r), 1);
    EXPECT_EQ(b.item(0).listIndex, 4);
    EXPECT_EQ(b.item(1).name, "Symbol");
    EXPECT_EQ(b.item(1).used, 0);
}

TEST(StyleTable, ShortAndLongRecordsFillTheTable) {
    qStyleTable src;
    for (int i = 0; i < src.count; ++i) src.styles[i].chars.size = uint8_t(10 + i);
    std::string path = tavTmpPath("s.rec");
    // With 5 records, styles 5 to 7 are filled from defaultStyle, recognised by size 99. With 10,
    // the last two are read and dropped, so the stream stands at the next byte in both cases.
    for (int n : {5, 10}) {
        {
            qFileStream f(path, 'w');
            f.writeByte(1).writeInt16(n);
            for (int i = 0; i < n; ++i) {
                qStyleAttr s;
                s.chars.size = uint8_t(10 + i);
                s.write(f);
            }
            f.writeByte(0x66);
        }
        qStyleTable t;
        t.defaultStyle.chars.size = 99;
        qFileStream f(path, 'r');
        EXPECT_EQ(t.read(f), 1);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(t.styles[i].chars.size, i < n ? 10 + i : 99) << n << " " << i;
        unsigned char next = 0;
        f.readByte(next);
        EXPECT_EQ(next, 0x66);
    }
}

TEST(StyleTable, WrongNestedTagFailsTheTable) {
    std::string path = tavTmpPath("s.rec");
    {
        qFileStream f(path, 'w');
        // Table tag 1, one style, and the style's own tag 4. The nested record is then checked by
        // its tag before its contents are used.
        f.writeByte(1).writeInt16(1).writeByte(4);
        f.writeByte(7);  // a character record where the paragraph record belongs
    }
    qStyleTable t;
    qFileStream f(path, 'r');
    EXPECT_EQ(t.read(f), 0);
}

TEST(StyleTable, TapeSizeIsExact) {
    qStyleTable t;
    t.styles[2].para.tabs.setTab(0, 5, 0.1);
    t.styles[2].para.tabs.setTab(0, 9, 0.1);
    qTape tape;
    t.writeToTape(tape);
    EXPECT_EQ(int(tape.position()), t.tapeSize());
    // Two bytes for the count, 24 for each of the eight styles, 19 of them paragraph attributes
    // without stops, and five for each of the two stops.
    EXPECT_EQ(t.tapeSize(), 2 + 8 * 24 + 10);
    qStyleTable r;
    qTape in(tape.buffer(), tape.position());
    EXPECT_EQ(r.readFromTape(in), 1);
    EXPECT_EQ(r.styles[2].para.tabs.count, 2);
}

TEST(StyleTable, CopyToRepeatsStyleZeroForMissingStyles) {
    // The constructor takes the number of styles from this global, so it is lowered only while
    // small is made and restored before big is.
    int16_t saved = g_styleCount;
    g_styleCount = 3;
    qStyleTable small;
    g_styleCount = saved;
    small.styles[0].chars.size = 40;
    small.styles[2].chars.size = 42;
    qStyleTable big;
    small.copyTo(big);
    // Style 2 exists in small and is copied as it is; style 5 does not, so it gets style 0 with
    // size 40.
    EXPECT_EQ(big.styles[2].chars.size, 42);
    EXPECT_EQ(big.styles[5].chars.size, 40);
}

TEST(StyleTable, StylesheetIsRelativeToTheReaderStateThenToStyleZero) {
    qStyleTable t;
    // The state a reader starts from. Style 0 is written as its difference from this, and the
    // later styles as their difference from style 0, so values they share with it produce no
    // words.
    t.defaultStyle.para.base = qParaAttrBase{0xFA, 0, 0, 0, 0, 0, 0, 0};
    t.defaultStyle.chars = qCharAttr{0, 10, 0, 0, 0xEA};
    t.styles[1].chars.size = 20;
    // Against 0xEA only one two-bit field differs, going from 2 for off to 1 for on, which gives
    // \b. Sizes are written in half points, so 20 becomes \fs40.
    t.styles[1].chars.styleBits = 0xDA;  // bold
    t.styles[1].para.base.align = 1;
    t.styles[5].para.base.spaceBefore = 6;
    qRtfOut out;
    EXPECT_EQ(t.writeRtf(out), 1);
    // Styles 1 to 3 name style 0 as the next one, while 4 to 7 name themselves.
    EXPECT_EQ(out.text(),
              "{\\stylesheet{\\fs20\\cf1\\snext0 Normal;}\n"
              "{\\s1\\qc\\fs40\\b\\sbasedon0\\snext0 MainTitle;}"
              "{\\s2\\sbasedon0\\snext0 SubTitle;}{\\s3\\sbasedon0\\snext0 Caption;}\n"
              "{\\s4\\sbasedon0\\snext4 User1;}{\\s5\\sb120\\sbasedon0\\snext5 User2;}"
              "{\\s6\\sbasedon0\\snext6 User3;}{\\s7\\sbasedon0\\snext7 User4;}}\n");
}

}  // namespace
