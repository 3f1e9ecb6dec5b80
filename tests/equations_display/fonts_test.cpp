// Equation fonts and text on the real faces: the metrics and advances of
// the document's fonts 0 and 2 at the sizes of the script levels against
// an independent reading of the font files (data/gen_eq_fonts.py), and what
// strings, letters, spaces and tab stops measure and draw.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/equations/eqwriter_helpers.h"
#include "tests/equations_display/eqdisplay_helpers.h"

namespace {

using eqdisp::CaptureDisplay;
using eqdisp::EqDoc;
using eqdisp::makeWriter;
using eqdisp::snapshotAt;

constexpr uint8_t kPlain = 0xEA;   // regular, upright, no underline
constexpr uint8_t kItalic = 0xE6;  // regular, italic, no underline

// Holds one data row of fontmetrics.txt: the request (face, points, zoom, dpi, level), the metrics
// expected for it, and advances indexed by byte value.
struct FontFixture {
    std::string face;
    int points = 0, zoom = 0, dpi = 0, level = 0;
    int pixels = 0, ascent = 0, descent = 0, leading = 0;
    std::vector<int> advances;
};

// Splits a row at '|' into four fields: the face, "points zoom dpi level", "pixels ascent descent
// leading", and the advances. A file that cannot be opened gives an empty vector, so a test that
// loops over the result has to check its size first.
std::vector<FontFixture> loadFontFixtures() {
    std::vector<FontFixture> all;
    std::ifstream f(std::string(TAV_TEST_DATA) + "/fontmetrics.txt");
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> parts;
        std::istringstream split(line);
        for (std::string part; std::getline(split, part, '|');) parts.push_back(part);
        // A row with another number of fields is dropped silently; the row count asserted in the
        // metrics test is what reveals it.
        if (parts.size() != 4) continue;
        FontFixture x;
        x.face = parts[0];
        std::istringstream(parts[1]) >> x.points >> x.zoom >> x.dpi >> x.level;
        std::istringstream(parts[2]) >> x.pixels >> x.ascent >> x.descent >> x.leading;
        std::istringstream adv(parts[3]);
        // Reads until extraction fails, so a short list is accepted here; the metrics test asserts
        // the 256 entries before indexing them.
        for (int a; adv >> a;) x.advances.push_back(a);
        all.push_back(x);
    }
    return all;
}

// Returns a pointer into the caller's vector, so that vector must outlive the result and not be
// changed meanwhile. The dpi is not part of the match, and the first matching row wins.
const FontFixture* fixtureFor(const std::vector<FontFixture>& all, const std::string& face, int points, int zoom,
                              int level) {
    for (const FontFixture& x : all)
        if (x.face == face && x.points == points && x.zoom == zoom && x.level == level) return &x;
    return nullptr;
}

// Adds up plain advances without kerning. The loop variable is unsigned so that bytes from 128 up
// index the upper half of the table instead of becoming negative.
int widthOf(const FontFixture& x, const std::string& s) {
    int w = 0;
    for (unsigned char c : s) w += x.advances[c];
    return w;
}

TEST(EqFonts, MetricsAndAdvancesOfFontsZeroAndTwoEqualTheFontFiles) {
    const std::vector<FontFixture> all = loadFontFixtures();
    // Without this count a missing data file would leave the loop below with nothing to do and the
    // test would pass.
    ASSERT_EQ(all.size(), 36u);
    EqDoc doc;
    for (const FontFixture& x : all) {
        SCOPED_TRACE(x.face + " " + std::to_string(x.points) + "pt zoom " + std::to_string(x.zoom) + " level " +
                     std::to_string(x.level));
        // Zoom 1 measures on the document's 600-dpi device, zoom 2 on a
        // 96-dpi window.
        zDisplay* display = x.dpi == 600 ? doc.info.printerDisplay : &doc.screen;
        auto w = makeWriter(doc, display, x.zoom, x.points);
        const bool symbol = x.face == "Symbol";
        const bool italic = x.face.find("italic") != std::string::npos;
        // Both counters are read after the writer exists and just before the selection, so the
        // differences below count fonts made by this one selectFont call. Expecting exactly 1 also
        // means that two rows must not resolve to the same cached font.
        const long printerMade = doc.service->printerFonts().fontsMade();
        const long screenMade = doc.service->screenFonts().fontsMade();
        ASSERT_EQ(w->selectFont(x.level, symbol ? 2 : 0, 100, italic ? kItalic : kPlain), 1);
        EXPECT_EQ(w->selectedFontSize, x.pixels);
        EXPECT_EQ(w->scaledSize(x.level, 100), x.pixels);
        // Printing and measuring displays take their fonts from the
        // printer cache, windows from the screen cache.
        EXPECT_EQ(doc.service->printerFonts().fontsMade() - printerMade, x.dpi == 600 ? 1 : 0);
        EXPECT_EQ(doc.service->screenFonts().fontsMade() - screenMade, x.dpi == 600 ? 0 : 1);
        // Taken after selectFont, because it refers to whatever font the display holds at that
        // moment.
        const zFont& font = display->font();
        EXPECT_EQ(font.isSymbol(), symbol);
        EXPECT_EQ(font.italic(), italic);
        const zTextMetrics& m = display->textMetrics();
        EXPECT_EQ(m.ascent, x.ascent);
        EXPECT_EQ(m.descent, x.descent);
        EXPECT_EQ(m.internalLeading, x.leading);
        ASSERT_EQ(x.advances.size(), 256u);
        // Mismatches are counted rather than expected one by one, so a wrong face reports one
        // failure per row instead of up to 256.
        int differing = 0;
        for (int b = 0; b < 256; ++b) differing += font.advance(uint8_t(b)) != x.advances[b];
        EXPECT_EQ(differing, 0);
    }
}

// Two states are played against each other: the writer's record (selectedFontNumber and
// selectedFontSize) and the font the display really holds. selectFont trusts the record, so code
// that changes the display's font directly must reset the record too.
TEST(EqFonts, TheFontSelectedLastIsNotSelectedAgainUntilItsRecordIsReset) {
    EqDoc doc;
    auto w = makeWriter(doc, doc.info.printerDisplay, 1, 12);
    ASSERT_EQ(w->selectFont(0, 0, 100, kPlain), 1);
    const zFont* first = &doc.info.printerDisplay->font();
    // Changes the display's font behind the writer's back; the record still names font 0, so the
    // next selectFont call leaves the display as it is.
    doc.info.printerDisplay->selectFont(nullptr);
    w->selectFont(0, 0, 100, kPlain);  // the record says it is selected
    EXPECT_NE(&doc.info.printerDisplay->font(), first);
    w->selectedFontNumber = w->selectedFontSize = -1;
    w->selectFont(0, 0, 100, kPlain);
    // The same address as before shows that the reselected font is the existing object, not a
    // second one of equal size.
    EXPECT_EQ(&doc.info.printerDisplay->font(), first);
    // A face the document's table marks missing selects nothing.
    doc.info.fontTable.items[1].listIndex = -1;
    // A failed selection returns 0 and leaves both the display's font and the record as they were,
    // so later calls for font 0 still match the record.
    EXPECT_EQ(w->selectFont(0, 1, 100, kPlain), 0);
    EXPECT_EQ(&doc.info.printerDisplay->font(), first);
    EXPECT_EQ(w->selectedFontNumber, 0);
}

TEST(EqFonts, PixelSizesAreCappedAt16384) {
    EqDoc doc;
    auto w = makeWriter(doc, doc.info.printerDisplay, 4, 2000);  // 2000 pt at zoom 4 on 600 dpi
    // scaledSize itself is not capped. Leaving zoom aside, 2000 pt is about 16667 pixels at 600
    // dpi, and 400 percent of that about 66667; the limit is applied when the font is selected.
    ASSERT_GT(w->scaledSize(0, 400), 16384);
    ASSERT_EQ(w->selectFont(0, 0, 400, kPlain), 1);
    EXPECT_EQ(w->selectedFontSize, 16384);
    EXPECT_EQ(doc.info.printerDisplay->font().pixelSize(), 16384);
    // Asks the service directly for 1048576 pixels, which shows that it applies the limit without
    // the writer's help.
    EXPECT_EQ(doc.service->printerFont(0, 1 << 20, kPlain)->pixelSize(), 16384);
}

// ---------------------------------------------------------------- drawing

struct Typed {
    std::unique_ptr<qEqWriter> w;
    // Stays -1 when nothing was typed. Later characters follow at first + 1, first + 2 and so on.
    int first = -1;  // position of the first typed character
};

// Letters typed into the empty equation: 'v' variable, 'd' digit or
// punctuation, 'o' operator; each pair is a kind and a byte.
Typed typeInto(EqDoc& doc, zDisplay* display, const std::string& pairs, int points = 12, int zoom = 1) {
    Typed t;
    t.w = makeWriter(doc, display, zoom, points);
    // Comparing i + 1 with the size skips an unpaired last byte and copes with an empty string.
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const int ch = static_cast<unsigned char>(pairs[i + 1]);
        // Read before the insertion, which moves the caret past the new character.
        const int at = t.w->caret;
        const int ok = pairs[i] == 'v' ? t.w->insertVariable(ch) : pairs[i] == 'd' ? t.w->insertDigit(ch)
                                                                                   : t.w->insertOperator(ch);
        EXPECT_EQ(ok, 1);
        if (t.first < 0) t.first = at;
    }
    return t;
}

TEST(EqFontsDrawing, FunctionNamesAreUprightAndOtherLetterRunsItalic) {
    EqDoc doc;
    CaptureDisplay printer(zDisplayKind::Printer, 600);
    const std::vector<FontFixture> all = loadFontFixtures();
    const FontFixture& upright = *fixtureFor(all, "Times New Roman", 12, 1, 0);
    struct Case {
        std::string letters;
        std::vector<int> runs;          // run lengths in order
        std::vector<bool> italic;       // per run
    } cases[] = {
        {"sinx", {3, 1}, {false, true}},  // "sin x": a name, then a letter
        {"sinx", {4}, {true}},            // "sinx": four letters, no name
        {"alpha", {5}, {false}},          // five letters: long enough
        {"x", {1}, {true}},
        {"ln", {2}, {false}},
    };
    // Both "sinx" cases type the same letters; the difference is the run length given to
    // resolveAutoStyle. Cut as 3 and 1, "sin" is a name and "x" a variable; taken as 4, the run
    // spells no name and is italic.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        std::string pairs;
        for (char ch : c.letters) pairs += std::string("v") + ch;
        Typed t = typeInto(doc, &printer, pairs);
        printer.clear();
        int pos = t.first;
        // paintString takes x by reference and moves it to the end of the run, so the next run
        // starts where this one stopped.
        int32_t x = 100;
        std::vector<int> starts;
        for (size_t r = 0; r < c.runs.size(); ++r) {
            qEqCharInfo info = snapshotAt(*t.w, pos);
            // Must come before paintString: it puts the resolved italic bit (2) into info, which
            // the painting reads, as well as into the style run.
            t.w->resolveAutoStyle(info, c.runs[r]);
            starts.push_back(x);
            t.w->paintString(0, 500, x, c.runs[r], info);
            EXPECT_EQ(t.w->lastDrawnItalic, c.italic[r] ? 1 : 0);
            // The resolved state is kept in the style run.
            for (int k = 0; k < c.runs[r]; ++k) EXPECT_EQ((t.w->style.valueAt(pos + k) & 2) != 0, c.italic[r]);
            pos += c.runs[r];
        }
        ASSERT_EQ(printer.texts.size(), c.runs.size());
        size_t from = 0;
        for (size_t r = 0; r < c.runs.size(); ++r) {
            const auto& text = printer.texts[r];
            const std::string bytes = c.letters.substr(from, size_t(c.runs[r]));
            from += size_t(c.runs[r]);
            EXPECT_EQ(text.bytes, bytes);
            EXPECT_EQ(text.face, "Times New Roman");
            EXPECT_EQ(text.italic, c.italic[r]);
            EXPECT_EQ(text.pixels, upright.pixels);
            EXPECT_EQ(text.x, starts[r]);
            // paintString is given the baseline, 500, while the recorded text has its top edge,
            // one ascent higher.
            EXPECT_EQ(text.y, 500 - upright.ascent);
            // Widths are compared for upright runs alone, since the advances loaded here belong to
            // the upright face. For the split "sinx" the distance between the two starts must be
            // the width of "sin"; a last run is measured against the final x.
            if (!c.italic[r]) {
                const int next = r + 1 < c.runs.size() ? starts[r + 1] : x;
                EXPECT_EQ(next - starts[r], widthOf(upright, bytes));
            }
        }
    }
}

TEST(EqFontsDrawing, MaximumNameLengthOneSetsEverySingleLetterUpright) {
    EqDoc doc;
    Typed t = typeInto(doc, doc.info.printerDisplay, "vx");
    t.w->maxNameLength = 1;
    qEqCharInfo info = snapshotAt(*t.w, t.first);
    t.w->resolveAutoStyle(info, 1);
    // A limit of 1 makes the single letter "x" long enough to count as a name, so its italic bit
    // is cleared.
    EXPECT_EQ(info.style & 2, 0);
    // Without automatic italic the style stays whatever the letters spell.
    t.w->maxNameLength = 5;
    // Stores the bare italic bit with no other flag. The exact comparisons with 2 below check that
    // resolving neither clears it nor adds further bits.
    t.w->style.set(t.first, 2, 1);
    info = snapshotAt(*t.w, t.first);
    t.w->resolveAutoStyle(info, 1);
    EXPECT_EQ(info.style, 2);
    EXPECT_EQ(t.w->style.valueAt(t.first), 2);
}

TEST(EqFontsDrawing, ClosingCharactersGetTheItalicCorrectionAfterItalicLettersThatLeanIntoThem) {
    EqDoc doc;
    CaptureDisplay printer(zDisplayKind::Printer, 600);
    const std::vector<FontFixture> all = loadFontFixtures();
    const FontFixture& upright = *fixtureFor(all, "Times New Roman", 12, 1, 0);
    struct Case {
        char letter;
        bool corrected;
    } cases[] = {{'f', true}, {'x', false}, {'X', true}, {'d', true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter));
        // For 'f' this gives "vfd)": the letter as a variable, then the parenthesis through
        // insertDigit, so the parenthesis sits at first + 1.
        Typed t = typeInto(doc, &printer, std::string("v") + c.letter + "d)");
        qEqGroup group(nullptr, 0, 0);
        // Stands for a preceding element that ended in italic. The snapshot keeps referring to
        // this group, so clearing the flag further down changes the result without a new snapshot.
        group.endsItalic = 1;
        qEqCharInfo paren = snapshotAt(*t.w, t.first + 1, &group);
        ASSERT_EQ(paren.character, ')');
        // The correction is 10 percent of the base size: 12 pt at 600 dpi is 100 pixels, so 10
        // pixels. A corrected parenthesis starting at 40 is drawn at 50.
        const int correction = c.corrected ? t.w->scaledSize(0, 10) : 0;
        ASSERT_GT(t.w->scaledSize(0, 10), 0);
        int32_t box[4];
        t.w->measureLetter(0, 40, paren, box);
        EXPECT_EQ(box[2], 40 + upright.advances[')'] + correction);
        // Boxes run left, top, right, bottom, with vertical values relative to the baseline and
        // negative above it.
        EXPECT_EQ(box[1], upright.leading - upright.ascent);
        EXPECT_EQ(box[3], upright.descent);
        t.w->measureString(0, 40, 1, paren, box);
        EXPECT_EQ(box[2], 40 + upright.advances[')'] + correction);
        printer.clear();
        int32_t x = 40;
        t.w->paintString(0, 300, x, 1, paren);
        ASSERT_EQ(printer.texts.size(), 1u);
        EXPECT_EQ(printer.texts[0].x, 40 + correction);
        // Painting must end where measuring put the right edge, correction included, or the
        // following text would be drawn off its laid-out place.
        EXPECT_EQ(x, 40 + correction + upright.advances[')']);
        // Not after upright text.
        group.endsItalic = 0;
        t.w->measureLetter(0, 40, paren, box);
        EXPECT_EQ(box[2], 40 + upright.advances[')']);
    }
}

TEST(EqFontsDrawing, SpacesHaveTheirWidthsAtEveryLevelWhateverTheFont) {
    EqDoc doc;
    const int percents[] = {6, 12, 25, 50};
    for (int points : {10, 12, 24}) {
        auto w = makeWriter(doc, doc.info.printerDisplay, 1, points);
        for (int code = 1; code <= 4; ++code) {
            ASSERT_EQ(w->insertSpace(code), 1);
            // Spaces pile up in the same writer, so the one just inserted is found right before
            // the caret.
            const int pos = w->caret - 1;
            for (int font : {-1, 0, 2}) {
                // Gives the space itself another font number; neither the measured nor the painted
                // width may change with it.
                w->fontNumber.set(pos, int16_t(font), 1);
                for (int level = 0; level <= 2; ++level) {
                    qEqCharInfo info = snapshotAt(*w, pos);
                    int32_t box[4];
                    w->measureSpace(level, 7, info, box);
                    EXPECT_EQ(box[2] - 7, w->scaledSize(level, percents[code - 1]))
                        << points << "pt code " << code << " level " << level;
                    int32_t x = 7;
                    w->paintSpace(level, 100, x, info);
                    EXPECT_EQ(x, box[2]);
                }
            }
        }
    }
    // Code 3 at 12 pt on 600 dpi: (floor(100 x 25 x 12 x 0.3527... x
    // 23.622 + 0.5) + 5000) / 10000 = 25.
    auto w = makeWriter(doc, doc.info.printerDisplay, 1, 12);
    EXPECT_EQ(w->scaledSize(0, 25), 25);
}

TEST(EqFontsDrawing, TabStopsCountFromTheGroupsLeftEdgeAndNeverDivideByZero) {
    EqDoc doc;
    auto w = makeWriter(doc, doc.info.printerDisplay, 1, 12);
    ASSERT_EQ(w->insertTab(EQ_TAB_CHAR), 1);
    qEqCharInfo info = snapshotAt(*w, w->caret - 1);
    const int d = w->unscaledSize(50);
    ASSERT_EQ(d, 50);  // (floor(50 x 12 x 0.3527... x 23.622 + 0.5) + 50) / 100
    int32_t box[4];
    // The values lie on, just after and just before stops. With a step of 50 from 100, both 100
    // and 149 go to 150, but 150 is already on a stop and goes on to 200; 399 goes to 400.
    for (int x : {100, 101, 149, 150, 151, 399}) {
        w->measureTab(0, 100, x, info, box);
        EXPECT_EQ(box[2], 100 + d * ((x - 100) / d + 1)) << x;
        EXPECT_GT(box[2], x);
        int32_t px = x;
        w->paintTab(2, 300, 100, px, info);  // the step does not follow the level
        EXPECT_EQ(px, box[2]);
    }
    // A 1-pt base size in a reduced whole-page view rounds the step to 0:
    // it counts as 1 pixel.
    w->baseSize = 1;
    // With these values the step is (floor(50 x 1 x 0.3527... x 1.0 + 0.5) + 50) / 100 = 68 / 100,
    // which integer division makes 0.
    w->yPixelsPerMm = 1.0;
    ASSERT_EQ(w->unscaledSize(50), 0);
    w->measureTab(0, 100, 130, info, box);
    // With the step counted as 1 the next stop after 130 is 100 + 1 x (30 + 1) = 131.
    EXPECT_EQ(box[2], 131);
}

TEST(EqFontsDrawing, SpaceAndTabMarksOnlyOnWindowsWithShowSpaces) {
    EqDoc doc;
    eqtest::StandInDialog dialog;
    struct Case {
        zDisplayKind kind;
        int shown;
        bool marks;
    } cases[] = {{zDisplayKind::Window, 1, true},
                 {zDisplayKind::Window, 0, false},
                 {zDisplayKind::Printer, 1, false},
                 {zDisplayKind::Bitmap, 1, false},
                 {zDisplayKind::Record, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind) * 10 + c.shown);
        CaptureDisplay display(c.kind, 96);
        auto w = makeWriter(doc, &display, 2, 12);
        ASSERT_EQ(w->insertSpace(3), 1);
        ASSERT_EQ(w->insertTab(EQ_TAB_CHAR), 1);
        w->dialog = &dialog;
        dialog.spacesShown = c.shown;
        qEqCharInfo space = snapshotAt(*w, w->caret - 2);
        qEqCharInfo tab = snapshotAt(*w, w->caret - 1);
        int32_t x = 10;
        w->paintSpace(0, 200, x, space);
        const int spaceEnd = x;
        ASSERT_EQ(spaceEnd - 10, w->scaledSize(0, 25));
        if (c.marks) {
            ASSERT_EQ(display.lines.size(), 3u);
            // The mark is inset by a pixel at both ends: it begins one right of the start, 10, and
            // ends one left of the space's end.
            EXPECT_EQ(display.lines[0].x0, 11);
            EXPECT_EQ(display.lines[0].y0, 200 - 2 - 1);
            EXPECT_EQ(display.lines[1].y1, 199);
            EXPECT_EQ(display.lines[2].x1, spaceEnd - 1);
            EXPECT_EQ(display.lines[2].y1, 200 - 2 - 2);
        } else {
            EXPECT_TRUE(display.lines.empty());
        }
        // Drops the space's lines, so the count of three below belongs to the tab alone.
        display.clear();
        w->paintTab(0, 200, 0, x, tab);
        // More than 2 pixels means at least 3, so the x - 3 expected below does not fall left of
        // the tab's start.
        EXPECT_GT(x - spaceEnd, 2);
        if (c.marks) {
            ASSERT_EQ(display.lines.size(), 3u);
            EXPECT_EQ(display.lines[0].x0, spaceEnd + 1);
            EXPECT_EQ(display.lines[0].x1, x);
            EXPECT_EQ(display.lines[0].y0, 196);
            EXPECT_EQ(display.lines[1].x0, x - 2);
            EXPECT_EQ(display.lines[2].x0, x - 3);
            EXPECT_EQ(display.lines[2].y1, 199);
        } else {
            EXPECT_TRUE(display.lines.empty());
        }
        // Detaches the dialog before the writer goes out of scope at the end of this pass.
        w->dialog = nullptr;
    }
}

}  // namespace
