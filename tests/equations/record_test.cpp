// Equation records: the 69 bytes of a new equation read by a light writer
// and written back byte for byte; settings kept through a round trip; font
// marking and remapping; and damaged records, each refused without reading
// or allocating past the tape.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "docmodel/qdocinfo.h"
#include "docmodel/qfonttable.h"
#include "equations/qequationrecord.h"
#include "equations/qeqwriter.h"
#include "eqtext_builder.h"
#include "foundation/qmemory.h"
#include "foundation/qstream.h"
#include "tests/common/tavtest.h"

namespace {

using eqtest::Bytes;

// The record of a new, empty equation laid out in a 10-point document.
const Bytes kEmptyRecord = {
    0x05, 0x00, 0x00, 0x00,                          // N
    0x1E, 0x01, 0x1E, 0x1F, 0x1F,                    // characters
    0x1E, 0x21, 0x1E, 0x1F, 0x1F,                    // kinds
    0x01, 0x00, 0x00, 0x00, 0x05,                    // offsetX
    0x01, 0x00, 0x00, 0x00, 0x05,                    // offsetY
    0x01, 0x00, 0x64, 0x00, 0x05,                    // sizePercent
    0x01, 0x00, 0xFF, 0xFF, 0x05,                    // fontNumber
    0x01, 0x00, 0x01, 0x05,                          // style
    0x01, 0x00, 0x00, 0x05,                          // mode
    0x01, 0x00, 0x00, 0x05, 0x01, 0x00, 0x00, 0x05,  // hats
    0x01, 0x00, 0x00, 0x05, 0x01, 0x00, 0x00, 0x05,
    0x0A, 0x00, 0x14, 0x00, 0x02, 0x03, 0x05, 0x00, 0x00, 0x02, 0x00,  // settings
};

qTape& tapeOf(qTape& t, const Bytes& b) {
    t.writeBytes(b.data(), uint32_t(b.size()));
    return t;
}

Bytes rewrite(qEqWriter& w) {
    qTape out;
    writeEquationRecord(out, w);
    return Bytes(out.buffer(), out.buffer() + out.position());
}

TEST(EquationRecord, EmptyEquationRecordReadAndWrittenBack) {
    ASSERT_EQ(kEmptyRecord.size(), 69u);
    EXPECT_EQ(eqtest::record(eqtest::equation({eqtest::Text()})), kEmptyRecord);
    qTape t;
    qEqWriter w(tapeOf(t, kEmptyRecord), nullptr);
    ASSERT_EQ(w.recordStatus, EQR_OK);
    ASSERT_TRUE(w.holdsRecord());
    EXPECT_FALSE(w.isValid());  // the light form has no layout tree
    ASSERT_EQ(w.lineCount(), 2);
    EXPECT_EQ(std::string(w.charPtr(0, 0), 5), std::string("\x1E\x01\x1E\x1F\x1F", 5));
    EXPECT_EQ(std::string(w.charPtr(1, 0), 5), std::string("\x1E\x21\x1E\x1F\x1F", 5));
    const std::pair<const qRunLen<int16_t>*, int> wide[] = {
        {&w.offsetX, 0}, {&w.offsetY, 0}, {&w.sizePercent, 100}, {&w.fontNumber, -1}};
    for (auto [run, value] : wide) {
        ASSERT_EQ(run->count, 1);
        EXPECT_EQ(int(run->entries[0].value), value);
        EXPECT_EQ(run->entries[0].length, 5);
    }
    const std::pair<const qRunLen<uint8_t>*, int> narrow[] = {
        {&w.style, 1}, {&w.mode, 0}, {&w.hats[0], 0}, {&w.hats[1], 0}, {&w.hats[2], 0}, {&w.hats[3], 0}};
    for (auto [run, value] : narrow) {
        ASSERT_EQ(run->count, 1);
        EXPECT_EQ(int(run->entries[0].value), value);
        EXPECT_EQ(run->entries[0].length, 5);
    }
    EXPECT_EQ(w.baseSize, 10);
    EXPECT_EQ(w.lineSpacing, 20);
    EXPECT_EQ(w.zoom, 2);
    EXPECT_EQ(w.eqFlags, 3);
    EXPECT_EQ(w.maxNameLength, 5);
    EXPECT_EQ(w.standardFont, 0);
    EXPECT_EQ(w.greekFont, 2);
    EXPECT_EQ(w.autoSpacing, 1);
    EXPECT_EQ(w.inheritBaseSize, 1);
    // Reading is nothing to undo; the selection ring has its slots.
    EXPECT_EQ(w.canUndo(), 0);
    EXPECT_EQ(w.posRing.highestIndex, 30);
    EXPECT_EQ(rewrite(w), kEmptyRecord);
}

TEST(EquationRecord, ZoomAndUnknownFlagBitsKept) {
    eqtest::Settings s;
    s.zoom = 4;
    s.flags = 0xF0;
    const Bytes rec = eqtest::record(eqtest::equation({eqtest::Text().letters("ab")}), s);
    qTape t;
    qEqWriter w(tapeOf(t, rec), nullptr);
    ASSERT_TRUE(w.holdsRecord());
    EXPECT_EQ(w.zoom, 4);
    EXPECT_EQ(w.eqFlags, 0xF0);
    EXPECT_EQ(w.autoSpacing, 0);
    EXPECT_EQ(w.inheritBaseSize, 0);
    EXPECT_EQ(rewrite(w), rec);
    // The mirrors decide bits 0 and 1 when the record is written.
    w.autoSpacing = 1;
    EXPECT_EQ(rewrite(w)[rec.size() - 6], 0xF1);
}

TEST(EquationRecord, EmptyTapeGivesAnEmptyLightWriter) {
    qTape t;
    qEqWriter w(t, nullptr);
    EXPECT_EQ(w.recordStatus, EQR_OK);
    EXPECT_EQ(w.lineCount(), 0);
    EXPECT_FALSE(w.holdsRecord());
    EXPECT_EQ(w.standardFont, 0);
    EXPECT_EQ(w.greekFont, 2);
    EXPECT_EQ(w.zoom, 0);
}

void addFonts(qFontTable& table, const std::vector<std::pair<std::string, int>>& fonts) {
    for (auto& [name, index] : fonts) table.findOrAdd(name, index);
}

// A row of seven letters whose fonts are, in order: automatic over the
// first five positions, then entries 0, 1, 2, 3, 4, then automatic.
Bytes fontRecord(int standardFont, int greekFont) {
    const eqtest::Text text = eqtest::equation({eqtest::Text().letters("abcdefg")});
    eqtest::Runs runs = eqtest::defaultRuns(text.size());
    runs.r[3] = {{-1, 5}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {-1, 2}};
    eqtest::Settings s;
    s.standardFont = standardFont;
    s.greekFont = greekFont;
    return eqtest::record(text, runs, s);
}

TEST(EquationRecord, RemapFontRunBetweenTwoTables) {
    qDocInfo doc;
    qFontTable oldTable, newTable;
    addFonts(oldTable, {{"Arial", 4}, {"Times", 7}, {"Symbol", 9}, {"Courier", 11}, {"Garamond", 13}});
    addFonts(newTable, {{"Arial", 4}, {"Courier", 11}, {"Symbol", 9}, {"Times", 7}});
    qTape t;
    qEqWriter w(tapeOf(t, fontRecord(1, 3)), &doc);
    ASSERT_TRUE(w.holdsRecord());
    w.remapFontRun(newTable, oldTable);
    std::vector<std::pair<int, int>> got;
    for (int i = 0; i < w.fontNumber.count; ++i) got.push_back({int(w.fontNumber.entries[i].value), int(w.fontNumber.entries[i].length)});
    // Same font at the same index: untouched (0, 2); moved: renumbered
    // (1 -> 3, 3 -> 1); missing from the new table: -1.
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{-1, 5}, {0, 1}, {3, 1}, {2, 1}, {1, 1}, {-1, 1}, {-1, 2}}));
    EXPECT_EQ(w.standardFont, 1);
    EXPECT_EQ(w.greekFont, 3);
}

TEST(EquationRecord, MarkFontsAndFaces) {
    for (auto [standardFont, greekFont, marked] :
         {std::tuple{5, 2, std::vector<int>{1, 1, 1, 1, 1, 1}}, std::tuple{-1, 7, std::vector<int>{1, 1, 1, 1, 1, 0}}}) {
        qDocInfo doc;
        addFonts(doc.fontTable, {{"A", 10}, {"B", 11}, {"C", 12}, {"D", 13}, {"E", 14}, {"F", 15}});
        for (int i = 0; i < doc.fontTable.count; ++i) doc.fontTable.items[i].used = 0;
        doc.fontTable.defaultItem.listIndex = 99;
        qTape t;
        qEqWriter w(tapeOf(t, fontRecord(standardFont, greekFont)), &doc);
        ASSERT_TRUE(w.holdsRecord());
        w.markFonts();
        std::vector<int> used;
        for (int i = 0; i < doc.fontTable.count; ++i) used.push_back(doc.fontTable.items[i].used);
        EXPECT_EQ(used, marked) << standardFont << " " << greekFont;
        // A negative entry reads as entry 0, one past the table as the default.
        EXPECT_EQ(w.standardFontFace(), standardFont < 0 ? 10 : 15);
        EXPECT_EQ(w.greekFontFace(), greekFont == 7 ? 99 : 12);
    }
}

struct Damage {
    const char* name;
    Bytes bytes;
    int status;
};

eqtest::Text sampleText() {
    using eqtest::Text;
    return eqtest::equation({Text().letters("x").put('+', EQK_OPERATOR).append(eqtest::templateGroup(
                                 EQT_FRACTION, 1, {Text().letters("a"), Text().letters("b")})),
                             Text().letters("y")});
}

Bytes withRuns(int delta) {
    const eqtest::Text text = sampleText();
    eqtest::Runs runs = eqtest::defaultRuns(text.size());
    runs.r[6] = eqtest::uniform(0, text.size() + delta);  // hats[0]
    return eqtest::record(text, runs);
}

Bytes withText(const eqtest::Text& t) { return eqtest::record(t); }

std::vector<Damage> damagedRecords() {
    using eqtest::Text;
    using eqtest::templateGroup;
    const eqtest::Text good = sampleText();
    const Bytes base = eqtest::record(good);
    const int n = good.size();
    std::vector<Damage> d;
    d.push_back({"cut before the runs", Bytes(base.begin(), base.begin() + 4 + 2 * n), EQR_SHORT});
    d.push_back({"cut inside the settings", Bytes(base.begin(), base.end() - 3), EQR_SHORT});
    d.push_back({"cut inside the layers", Bytes(base.begin(), base.begin() + 4 + n), EQR_LENGTH});
    {
        Text t = good;
        t.chars.insert(std::size_t(n - 2), "\x1F");
        t.kinds.insert(std::size_t(n - 2), "\x1F");
        d.push_back({"an unbalanced 31", withText(t), EQR_TEXT});
    }
    {
        Text t = good;
        t.chars[3] = '\x1E';  // the character layer opens a group the kind layer does not
        d.push_back({"layers disagreeing on a mark", withText(t), EQR_TEXT});
    }
    d.push_back({"a one-slot fraction",
                 withText(eqtest::equation({templateGroup(EQT_FRACTION, 1, {Text().letters("a")})})), EQR_TEXT});
    d.push_back({"an array of R = 0",
                 withText(eqtest::equation({templateGroup(EQT_ARRAY, 1, {}, 0, 2)})), EQR_TEXT});
    d.push_back({"code 18 with 11 signs",
                 withText(eqtest::equation({templateGroup(EQT_MULTI_INT, 11, {Text().letters("f")})})), EQR_TEXT});
    d.push_back({"a head not after 30",
                 withText(eqtest::equation({Text().letters("a").head(EQT_FRACTION, 1).letters("b")})), EQR_TEXT});
    d.push_back({"kind 200", withText(eqtest::equation({Text().put('a', 200)})), EQR_TEXT});
    d.push_back({"kind 32 (no template) as a head",
                 withText(eqtest::equation({templateGroup(EQT_NONE, 1, {Text()})})), EQR_TEXT});
    d.push_back({"a parameter byte in a row", withText(eqtest::equation({Text().param(3)})), EQR_TEXT});
    d.push_back({"a root that is no Rows template",
                 withText(templateGroup(EQT_FENCE, 17, {Text().letters("ab")})), EQR_TEXT});
    d.push_back({"runs summing to N + 1", withRuns(+1), EQR_RUNS});
    d.push_back({"runs summing to N - 1", withRuns(-1), EQR_RUNS});
    {
        Bytes b = base;
        b[0] = 0xFF;
        b[1] = 0xFF;
        b[2] = 0xFF;
        b[3] = 0x7F;
        d.push_back({"length 2^31 - 1", b, EQR_LENGTH});
    }
    {
        Bytes b = base;
        b[0] = 4;  // too short to hold an equation
        d.push_back({"length 4", b, EQR_LENGTH});
    }
    {
        eqtest::Settings s;
        s.zoom = 0;
        d.push_back({"zoom 0", eqtest::record(good, s), EQR_SETTINGS});
    }
    {
        // The first run claims 32,767 entries; the tape holds a few.
        Bytes b(base.begin(), base.begin() + 4 + 2 * n);
        b.push_back(0xFF);
        b.push_back(0x7F);
        b.insert(b.end(), 30, 0x01);
        d.push_back({"a run count past the tape", b, EQR_SHORT});
    }
    return d;
}

TEST(EquationRecord, DamagedRecordsAreInvalid) {
    // Reading may allocate what the tape's bytes call for, no more: with a
    // tight budget an allocation past the tape would end in EQR_MEMORY.
    const Bytes base = eqtest::record(sampleText());
    for (const Damage& c : damagedRecords()) {
        SCOPED_TRACE(c.name);
        // An exact heap copy, so that a read past its end is caught.
        std::vector<unsigned char> exact(c.bytes);
        qTape t;
        t.writeBytes(exact.data(), uint32_t(exact.size()));
        tavMemRoom budget(48 * 1024);
        qEqWriter w(t, nullptr);
        EXPECT_EQ(w.recordStatus, c.status);
        EXPECT_FALSE(w.holdsRecord());
        w.rebuildTree(0);
        EXPECT_FALSE(w.isValid());
    }
    // The same budget reads the sound record.
    qTape t;
    tavMemRoom budget(48 * 1024);
    qEqWriter w(tapeOf(t, base), nullptr);
    EXPECT_EQ(w.recordStatus, EQR_OK);
    EXPECT_TRUE(w.holdsRecord());
}

// Limits of the check that sound equations reach.
TEST(EquationRecord, CheckAcceptsItsLimits) {
    using eqtest::Text;
    using eqtest::templateGroup;
    const Text cases[] = {
        eqtest::equation({templateGroup(EQT_MULTI_INT, 10, {Text().letters("f")})}),
        eqtest::equation({templateGroup(EQT_CONT_SUB_INT, 1, {Text(), Text()})}),
        // Rows and columns of 30 and 31 are counts, not group marks.
        eqtest::equation({templateGroup(EQT_ARRAY, 1, std::vector<Text>(31 * 30), 31, 30)}),
        eqtest::equation({Text().put(EQ_TAB_CHAR, EQK_TAB).put(' ', EQK_SPACE).put(14, EQK_DIGIT)}),
    };
    for (const Text& t : cases) {
        const Bytes rec = eqtest::record(t);
        qTape tape;
        qEqWriter w(tapeOf(tape, rec), nullptr);
        EXPECT_EQ(w.recordStatus, EQR_OK);
        EXPECT_EQ(rewrite(w), rec);
    }
    // Slot text (what a paste holds) may be empty or several items.
    const Text slot = Text().letters("ab").append(templateGroup(EQT_SQRT2, 1, {Text().letters("c")}));
    EXPECT_TRUE(checkEquationSlotText(reinterpret_cast<const unsigned char*>(slot.chars.data()),
                                      reinterpret_cast<const unsigned char*>(slot.kinds.data()), slot.size()));
    EXPECT_TRUE(checkEquationSlotText(nullptr, nullptr, 0));
    const Text unbalanced = Text().letters("a").close();
    EXPECT_FALSE(checkEquationSlotText(reinterpret_cast<const unsigned char*>(unbalanced.chars.data()),
                                       reinterpret_cast<const unsigned char*>(unbalanced.kinds.data()),
                                       unbalanced.size()));
}

TEST(EquationRecord, RandomEquationsRoundTrip) {
    eqtest::Generator gen(17);
    for (int i = 0; i < 300; ++i) {
        const eqtest::Text text = gen.equation();
        if (text.size() > 32667) continue;
        const Bytes rec = eqtest::record(text);
        qTape t;
        qEqWriter w(tapeOf(t, rec), nullptr);
        ASSERT_EQ(w.recordStatus, EQR_OK) << i;
        ASSERT_EQ(rewrite(w), rec) << i;
    }
}

}  // namespace
