// The full equation writer: the empty equation it builds on an empty tape,
// the settings it takes from the equation editor's options, a record read
// into it, and the size arithmetic every size of an equation comes from.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "docmodel/qdocinfo.h"
#include "docmodel/qfonttable.h"
#include "equations/qeqgrouplist.h"
#include "eqtext_builder.h"
#include "eqwriter_helpers.h"

namespace {

using eqtest::Bytes;

// The record of a new, empty equation with default options: base size 12
// until a document lays it out.
const Bytes kNewEquationRecord = {
    0x05, 0x00, 0x00, 0x00, 0x1E, 0x01, 0x1E, 0x1F, 0x1F, 0x1E, 0x21, 0x1E, 0x1F, 0x1F,
    0x01, 0x00, 0x00, 0x00, 0x05, 0x01, 0x00, 0x00, 0x00, 0x05, 0x01, 0x00, 0x64, 0x00, 0x05,
    0x01, 0x00, 0xFF, 0xFF, 0x05, 0x01, 0x00, 0x01, 0x05, 0x01, 0x00, 0x00, 0x05,
    0x01, 0x00, 0x00, 0x05, 0x01, 0x00, 0x00, 0x05, 0x01, 0x00, 0x00, 0x05, 0x01, 0x00, 0x00, 0x05,
    0x0C, 0x00, 0x14, 0x00, 0x02, 0x03, 0x05, 0x00, 0x00, 0x02, 0x00,
};

// An empty tape is the case of a new equation, not a failed read: the writer builds a valid text
// by itself and sets up tree, caret and settings to match it.
TEST(EqWriterBuild, EmptyTapeGivesTheEmptyEquationAndLogsNothing) {
    eqtest::EnvGuard env;
    std::unique_ptr<qEqWriter> w(eqtest::emptyWriter());
    // The five positions are the root's opening mark at 0, its template code at 1, the row's
    // opening mark at 2, the row's closing mark at 3 and the root's closing mark at 4. Layer 0
    // holds the characters and layer 1 the kinds, position for position.
    ASSERT_EQ(w->textLength(), 5);
    EXPECT_EQ(std::string(w->charPtr(0, 0), 5), std::string("\x1E\x01\x1E\x1F\x1F", 5));
    EXPECT_EQ(std::string(w->charPtr(1, 0), 5), std::string("\x1E\x21\x1E\x1F\x1F", 5));
    // Each run list must cover the whole text, so a fresh one is a single entry of length 5. The
    // two layout runs are checked here but have no place in the record, which stores only the
    // other four wide runs and the six narrow ones.
    const std::pair<const qRunLen<int16_t>*, int> wide[] = {{&w->layoutA, 0},     {&w->layoutB, 0},
                                                            {&w->offsetX, 0},     {&w->offsetY, 0},
                                                            {&w->sizePercent, 100}, {&w->fontNumber, -1}};
    for (auto [run, value] : wide) {
        ASSERT_EQ(run->count, 1);
        EXPECT_EQ(run->entries[0].value, value);
        EXPECT_EQ(run->entries[0].length, 5);
    }
    const std::pair<const qRunLen<uint8_t>*, int> narrow[] = {{&w->style, 1},   {&w->mode, 0},    {&w->hats[0], 0},
                                                              {&w->hats[1], 0}, {&w->hats[2], 0}, {&w->hats[3], 0}};
    for (auto [run, value] : narrow) {
        ASSERT_EQ(run->count, 1);
        EXPECT_EQ(run->entries[0].value, value);
        EXPECT_EQ(run->entries[0].length, 5);
    }
    EXPECT_TRUE(w->isValid());
    EXPECT_EQ(eqtest::recordOf(*w), kNewEquationRecord);
    // The caret waits in the empty row; the tree is the root and its row.
    EXPECT_EQ(w->caret, 3);
    ASSERT_NE(w->tree->root, nullptr);
    EXPECT_EQ(w->tree->size(), 2);
    EXPECT_EQ(w->tree->current, w->tree->root->firstChild);
    // The row is known by the position of its opening mark, 2. The caret stands one further, at 3,
    // on the closing mark, because new text goes in before that mark.
    EXPECT_EQ(w->tree->current->position, 2);
    // Building is no edit: nothing to undo, nothing logged.
    EXPECT_EQ(w->ops->log->size(), 0);
    EXPECT_EQ(w->canUndo(), 0);
    EXPECT_EQ(w->canRedo(), 0);
    EXPECT_EQ(w->undoRecording, 1);
    EXPECT_EQ(w->ownDisplay, nullptr);
    EXPECT_EQ(w->zoom, 2);
    EXPECT_EQ(w->docBaseSize, 12);
    // The table has no values for the first two spacings, so its index runs two behind: spacing[2]
    // is compared with EQ_SPACING_PARAMETERS[0]. Those first two are left out of the check.
    for (int i = 2; i < EQ_SPACING_COUNT; ++i) EXPECT_EQ(w->spacing[i], EQ_SPACING_PARAMETERS[i - 2]) << i;
}

TEST(EqWriterBuild, OwnWindowDisplayComesFromTheInstalledMaker) {
    eqtest::EnvGuard env;
    // Static, because the hooks below are lambdas without captures and could not reach ordinary
    // locals.
    static int made = 0, released = 0;
    static char fakeDisplay;
    // A static is initialised only once per process, so the counts are set back by hand in case
    // the test runs again in the same process.
    made = released = 0;
    eqEditorEnv().makeWindowDisplay = [] {
        ++made;
        return reinterpret_cast<zDisplay*>(&fakeDisplay);
    };
    // Only the release of the very pointer that was handed out is counted, so a null or foreign
    // display would leave the count at 0.
    eqEditorEnv().releaseWindowDisplay = [](zDisplay* d) { released += d == reinterpret_cast<zDisplay*>(&fakeDisplay); };
    {
        std::unique_ptr<qEqWriter> w(eqtest::emptyWriter());
        EXPECT_EQ(w->ownDisplay, reinterpret_cast<zDisplay*>(&fakeDisplay));
        // A writer given null as its second argument does not ask for a display, even with a maker
        // installed. That is why made is still 1 after two writers.
        qTape none;
        qEqWriter light(none, nullptr);
        EXPECT_EQ(light.ownDisplay, nullptr);
    }
    // Both writers are gone once the inner block closes, so the release from the first one's
    // destructor can be counted here.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(released, 1);
    // The hooks may be taken away only now: the writer calls the release hook while it is being
    // destroyed, and an earlier reset would lose that call.
    eqEditorEnv().makeWindowDisplay = nullptr;
    eqEditorEnv().releaseWindowDisplay = nullptr;
}

// One row of the table: the options to install, then what the writer must hold after construction.
// baseSize is the expected value for both baseSize and docBaseSize.
struct OptionCase {
    const char* name;
    qEqEditorOptions options;
    int standardFont, greekFont, baseSize, lineSpacing, maxName, flags;
};

TEST(EqWriterBuild, SettingsComeFromTheOptions) {
    // The arguments run spacing, name length, base size, flags, while the expected values in
    // OptionCase run base size, spacing, name length, flags. So 35, 7, -1, -1 is expected as 12,
    // 35, 7, 3. A number of -1 means unset and gives the default; 0 does so only for the base
    // size.
    auto opts = [](std::string s, std::string g, int spacing, int name, int base, int flags) {
        qEqEditorOptions o;
        o.standardFace = s;
        o.greekFace = g;
        o.lineSpacing = spacing;
        o.maxNameLength = name;
        o.baseSize = base;
        o.flags = flags;
        return o;
    };
    const OptionCase cases[] = {
        {"defaults", opts("", "", -1, -1, -1, -1), 0, 2, 12, 20, 5, 3},
        {"faces missing from the list", opts("Nowhere", "Nowhere Greek", -1, -1, -1, -1), 0, 2, 12, 20, 5, 3},
        {"base size 0", opts("", "", -1, -1, 0, -1), 0, 2, 12, 20, 5, 3},
        {"base size 14", opts("", "", -1, -1, 14, -1), 0, 2, 14, 20, 5, 3},
        {"line spacing 35, names of 7", opts("", "", 35, 7, -1, -1), 0, 2, 12, 35, 7, 3},
        {"line spacing 0 is kept", opts("", "", 0, 0, -1, -1), 0, 2, 12, 0, 0, 3},
        {"flags 1", opts("", "", -1, -1, -1, 1), 0, 2, 12, 20, 5, 1},
        {"flags 0x82 keep their high bit", opts("", "", -1, -1, -1, 0x82), 0, 2, 12, 20, 5, 0x82},
        // Table: 0 "Times New Roman" (list 0), 1 "Symbol" (list 2), 2 unused.
        {"standard face in the table", opts("Symbol", "", -1, -1, -1, -1), 1, 2, 12, 20, 5, 3},
        {"a face found by its beginning", opts("times", "", -1, -1, -1, -1), 0, 2, 12, 20, 5, 3},
        {"Greek face added to an unused entry", opts("", "Arial", -1, -1, -1, -1), 0, 2, 12, 20, 5, 3},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        eqtest::EnvGuard env;
        // The place in this list is a face's list index, which is separate from its entry number
        // in the document's font table: Symbol is 2 here but entry 1 in the table.
        g_fontComboBox.faces = {"Times New Roman", "Arial", "Symbol"};
        // A fresh document for each case, because building a writer can change the font table. It
        // is declared before the writer, so it outlives the writer that was given its address.
        qDocInfo doc;
        doc.fontTable.findOrAdd("Times New Roman", 0);
        doc.fontTable.findOrAdd("Symbol", 2);
        doc.fontTable.findOrAdd("Courier New", -1);
        // Entry 2 keeps its place in the table but counts as free, so a face that has to be added
        // takes it over and the count stays 3.
        doc.fontTable.items[2].used = 0;
        // The options are read while the writer is constructed, so they must be in place before
        // the next line.
        eqEditorEnv().options = c.options;
        std::unique_ptr<qEqWriter> w(eqtest::emptyWriter(&doc));
        EXPECT_EQ(w->standardFont, c.standardFont);
        EXPECT_EQ(w->greekFont, c.greekFont);
        EXPECT_EQ(w->baseSize, c.baseSize);
        EXPECT_EQ(w->docBaseSize, c.baseSize);
        EXPECT_EQ(w->lineSpacing, c.lineSpacing);
        EXPECT_EQ(w->maxNameLength, c.maxName);
        EXPECT_EQ(w->eqFlags, c.flags);
        // Bit 0 switches automatic spacing and bit 1 the inherited base size. 3 sets both, 1 only
        // the first, and 0x82 only the second, while eqFlags keeps the whole value.
        EXPECT_EQ(w->autoSpacing, c.flags & 1);
        EXPECT_EQ(w->inheritBaseSize, (c.flags >> 1) & 1);
        EXPECT_TRUE(w->isValid());
        // The default Greek font number is 2 as well, so greekFont cannot show whether Arial was
        // really added. Only the table entry can.
        if (std::string(c.name) == "Greek face added to an unused entry") {
            // Not in the table by its list index: found or added by name,
            // into the unused entry.
            EXPECT_EQ(doc.fontTable.count, 3);
            EXPECT_EQ(doc.fontTable.items[2].name, "Arial");
            EXPECT_EQ(doc.fontTable.items[2].listIndex, 1);
            EXPECT_EQ(doc.fontTable.items[2].used, 1);
        }
    }
}

TEST(EqWriterBuild, AFaceMissingFromTheTableIsAppended) {
    eqtest::EnvGuard env;
    g_fontComboBox.faces = {"Times New Roman", "Arial"};
    qDocInfo doc;
    doc.fontTable.findOrAdd("Times New Roman", 0);
    eqEditorEnv().options.standardFace = "Arial";
    std::unique_ptr<qEqWriter> w(eqtest::emptyWriter(&doc));
    // The table has one used entry and no free one, so Arial goes in behind it and gets number 1.
    EXPECT_EQ(w->standardFont, 1);
    ASSERT_EQ(doc.fontTable.count, 2);
    EXPECT_EQ(doc.fontTable.items[1].name, "Arial");
    EXPECT_EQ(doc.fontTable.items[1].listIndex, 1);
    EXPECT_EQ(w->standardFontFace(), 1);
}

TEST(EqWriterBuild, AnEmptyFaceNameNamesNoFace) {
    // An unset option must not pick whatever face the list holds first.
    eqtest::EnvGuard env;
    // Arial is first in the list but not in the table, so choosing it by mistake would append an
    // entry and give standardFont 1. The count of 1 below rules that out.
    g_fontComboBox.faces = {"Arial", "Times New Roman"};
    qDocInfo doc;
    doc.fontTable.findOrAdd("Times New Roman", 1);
    std::unique_ptr<qEqWriter> w(eqtest::emptyWriter(&doc));
    EXPECT_EQ(w->standardFont, 0);
    // The Greek default is the plain number 2, even where the table has a single entry, and no
    // entry is made for it.
    EXPECT_EQ(w->greekFont, 2);
    EXPECT_EQ(doc.fontTable.count, 1);
}

TEST(EqWriterBuild, ARecordIsReadWithItsCachesAndTree) {
    eqtest::EnvGuard env;
    using eqtest::Text;
    const Text t = eqtest::equation(
        {Text().letters("ab").append(eqtest::templateGroup(EQT_FRACTION, 1, {Text().letters("x"), Text()})),
         Text().letters("c")});
    eqtest::Settings s;
    // Zoom and base size differ from the defaults 2 and 12, so the checks below show that they
    // came from the record.
    s.zoom = 4;
    s.baseSize = 18;
    const Bytes rec = eqtest::record(t, s);
    qTape tape;
    tape.writeBytes(rec.data(), uint32_t(rec.size()));
    qEqWriter w(tape, nullptr, nullptr);
    ASSERT_TRUE(w.isValid());
    // The layout runs are not in the record, so the writer must make them itself, covering as many
    // positions as the text has.
    EXPECT_EQ(w.layoutA.total(), t.size());
    EXPECT_EQ(w.layoutB.total(), t.size());
    // After a read the caret is at 0, not inside the first row as in a new equation.
    EXPECT_EQ(w.caret, 0);
    EXPECT_EQ(w.zoom, 4);
    EXPECT_EQ(w.baseSize, 18);
    EXPECT_EQ(w.docBaseSize, 12);  // the document's size is not stored
    // The six nodes are the root, its two rows, the fraction in the first row and the fraction's
    // two slots. The empty slot counts too.
    EXPECT_EQ(w.tree->size(), 6);
    EXPECT_EQ(w.ops->log->size(), 0);
    EXPECT_EQ(eqtest::recordOf(w), rec);
}

TEST(EqWriterBuild, ACutRecordLeavesTheWriterInvalid) {
    eqtest::EnvGuard env;
    Bytes rec = eqtest::record(eqtest::equation({eqtest::Text().letters("ab")}));
    // With 7 positions the length and the two layers take 4 + 14 = 18 bytes and the first two runs
    // 10 more. The cut at 30 therefore leaves the third run its entry count but no entry.
    rec.resize(30);
    qTape tape;
    tape.writeBytes(rec.data(), uint32_t(rec.size()));
    qEqWriter w(tape, nullptr, nullptr);
    EXPECT_FALSE(w.isValid());
}

// ================================================================ sizes

qEqWriter& sized(qEqWriter& w, int base, int zoom, double pixelsPerMm) {
    // The base size is a signed 16-bit field, so the cases below can go up to 32767 and also below
    // zero.
    w.baseSize = int16_t(base);
    w.zoom = uint8_t(zoom);
    w.yPixelsPerMm = pixelsPerMm;
    w.xPixelsPerMm = 1000;  // never enters a size
    return w;
}

TEST(EqWriterSizes, TheWorkedCases) {
    eqtest::EnvGuard env;
    std::unique_ptr<qEqWriter> w(eqtest::emptyWriter());
    sized(*w, 12, 2, 3.78);
    // 58 x 100 x 2 x 12 = 139200; times 0.35278 x 3.78 this is 185623, and (185623 + 5000) / 10000
    // gives 19.
    EXPECT_EQ(w->scaledSize(1, 100), 19);
    sized(*w, 12, 1, 600 / 25.4);
    EXPECT_EQ(w->scaledSize(0, 100), 100);
    sized(*w, 12, 1, 96 / 25.4);
    // No level factor enters here, so the divisor is 100 instead of 10000: 100 x 12 x 1.3333 =
    // 1600, which gives 16.
    EXPECT_EQ(w->unscaledSize(100), 16);
    sized(*w, 12, 2, 3.78);
    // This direction cuts off, 10000 / 58 = 172.4 to 172, while the way back rounds, 11.97 to 12,
    // so the point size survives the round trip. Neither uses the zoom or the resolution.
    EXPECT_EQ(w->pointsToPercent(1, 12), 172);
    EXPECT_EQ(w->percentToPoints(1, 172), 12);
    EXPECT_EQ(w->percentToPoints(0, 100), 12);
    EXPECT_EQ(w->pointsToPercent(0, 12), 100);
    EXPECT_EQ(w->pointsToPercent(2, 14), 277);  // 14 x 10000 / 12 = 11666; / 42
}

TEST(EqWriterSizes, LevelFactorsAndTheOperatorGap) {
    // Levels below 0 count as 0 and levels above 2 as 2, so any depth of nesting has a factor.
    const int factors[][2] = {{-1, 100}, {0, 100}, {1, 58}, {2, 42}, {3, 42}, {9, 42}};
    for (auto [level, factor] : factors) EXPECT_EQ(eqLevelFactor(level), factor) << level;
    eqtest::EnvGuard env;
    std::unique_ptr<qEqWriter> w(eqtest::emptyWriter());
    sized(*w, 12, 1, 600 / 25.4);
    // The gap is 24 percent at level 0 and 12 percent at the deeper levels tested, on top of the
    // level's own factor.
    EXPECT_EQ(w->operatorGapAt(0), w->scaledSize(0, 24));
    EXPECT_EQ(w->operatorGapAt(0), 24);
    EXPECT_EQ(w->operatorGapAt(1), w->scaledSize(1, 12));
    EXPECT_EQ(w->operatorGapAt(1), 7);  // 58 x 12 x 12 x 8.333 = 69600 -> 7
    EXPECT_EQ(w->operatorGapAt(3), w->scaledSize(2, 12));
}

// The formulas on long doubles, as an independent reckoning.
long long scaledReference(int factor, int percent, int zoom, int base, double ppmm) {
    const long double product = (long double)factor * percent * zoom * base;
    // Rounding happens twice, first to a whole number here and then in the division by 10000, and
    // the order can change the result. floor is needed for the negative case, where a cast would
    // cut towards zero.
    const long long px = (long long)std::floor(product * 0.35277777777777775L * ppmm + 0.5L);
    return (px + 5000) / 10000;
}

TEST(EqWriterSizes, ProductsPastInt32AreRight) {
    eqtest::EnvGuard env;
    std::unique_ptr<qEqWriter> w(eqtest::emptyWriter());
    // The cases sit at or near the ends of the 16-bit range, one with a negative percent, so that
    // an int32 product would overflow.
    struct Case {
        int level, percent, zoom, base;
    } cases[] = {{0, 32767, 4, 32767}, {1, 20000, 4, 30000}, {2, 32767, 2, 32767}, {0, -32768, 4, 32767}};
    for (const Case& c : cases) {
        sized(*w, c.base, c.zoom, 600 / 25.4);
        // 100 x 32767 x 4 x 32767 is about 4.3e11: far past int32.
        EXPECT_EQ(w->scaledSize(c.level, c.percent),
                  scaledReference(eqLevelFactor(c.level), c.percent, c.zoom, c.base, 600 / 25.4));
        const long double u = std::floor((long double)c.percent * c.base * c.zoom * 0.35277777777777775L *
                                             (600 / 25.4) + 0.5L);
        EXPECT_EQ(w->unscaledSize(c.percent), ((long long)u + 50) / 100);
        EXPECT_EQ(w->percentToPoints(c.level, c.percent),
                  ((long long)c.base * eqLevelFactor(c.level) * c.percent + 5000) / 10000);
    }
    sized(*w, 1, 1, 3.78);
    EXPECT_EQ(w->pointsToPercent(0, 30000), 3000000);  // 30000 x 10000 passes int32 too
}

TEST(EqWriterSizes, AStoredBaseSizeOfZeroDividesByOne) {
    eqtest::EnvGuard env;
    std::unique_ptr<qEqWriter> w(eqtest::emptyWriter());
    sized(*w, 0, 1, 3.78);
    EXPECT_EQ(w->pointsToPercent(0, 12), 1200);
    // Only the division replaces a base size below 1 by 1. The multiplication takes the stored 0
    // as it is, so the size comes out as 0.
    EXPECT_EQ(w->scaledSize(0, 100), 0);
    sized(*w, -5, 1, 3.78);
    EXPECT_EQ(w->pointsToPercent(1, 12), 120000 / 58);
}

}  // namespace
