// Fonts on the measuring display: 12 points are 100 pixels; the advances,
// ascents, descents and leadings of the three document faces at 10 and 12
// points, regular and bold, equal the fixture computed from the font files
// whatever the screen's resolution; a repeated selection selects nothing;
// object fonts; the RTF font table from what the displays know.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/fonts/qmeasuringdisplay.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qrtfout.h"
#include "platform/qt/qfontserver.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zfont.h"

namespace {

// Values for one face, style and size in measuring pixels; advance maps a character code to its
// width.
struct FaceMetrics {
    int pixels = 0, ascent = 0, descent = 0, leading = 0;
    std::map<int, int> advance;
};

// Key: "Arial R 12".
std::map<std::string, FaceMetrics> loadFixture() {
    // If the file cannot be opened the map stays empty, which the size check in the metrics test
    // reports.
    std::map<std::string, FaceMetrics> all;
    // The fixture lives with the toolkit-free tests of the document model.
    std::string data = TAV_TEST_DATA;
    // Cuts the path at this program's own data folder and goes to the neighbouring one of the
    // document model.
    data = data.substr(0, data.rfind("/docmodel_fonts/data")) + "/docmodel/data/font_metrics.txt";
    std::ifstream f(data);
    std::string line;
    // Points at the face that the following "adv" lines belong to; such lines before the first
    // face are skipped. A std::map does not move its elements when others are added, so the
    // pointer stays good.
    FaceMetrics* cur = nullptr;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "face") {
            std::string name, style;
            int pt = 0;
            in >> name >> style >> pt;
            // The stream splits at blanks, so the fixture writes face names with underscores:
            // "Times_New_Roman" becomes "Times New Roman" before the key is built.
            for (char& c : name)
                if (c == '_') c = ' ';
            cur = &all[name + " " + style + " " + std::to_string(pt)];
            in >> cur->pixels >> cur->ascent >> cur->descent >> cur->leading;
        } else if (kind == "adv" && cur) {
            int b = 0, a = 0;
            in >> b >> a;
            cur->advance[b] = a;
        }
    }
    return all;
}

// A document with the editor's default fonts, bound to a screen of the
// given resolution.
struct Doc {
    qDocInfo info;
    // Declared before the screen, so it is destroyed after the display that was constructed on it.
    zMetafile metafile;
    std::unique_ptr<zRecordDisplay> screen;
    explicit Doc(int screenDpi) {
        // The list has to be filled before the faces are looked up in it.
        fillFontList();
        // A position equal to the one before is not taken as a new hit and is stored as -1, the
        // value for a face without a list entry. The start value -2 equals neither a position nor
        // -1.
        int previous = -2;
        for (const char* face : {"Times New Roman", "Arial", "Symbol", "Courier New"}) {
            int li = g_fontComboBox.selectString(face);
            info.fontTable.findOrAdd(face, li == previous ? -1 : li);
            previous = li;
        }
        screen = std::make_unique<zRecordDisplay>(metafile, zRect{0, 0, 100, 100}, screenDpi);
        // The document only borrows the screen; the unique_ptr keeps ownership.
        attachDocumentDisplays(info, screen.get());
    }
    int fontIndex(const std::string& face) const { return info.fontTable.findByName(face); }
};

constexpr uint8_t kRegular = 0xEA, kBold = 0xDA;  // bold off / on, italic and underline off

TEST(DocFonts, TwelvePointsAreOneHundredMeasuringPixels) {
    Doc d(96);
    // 12 points are a sixth of an inch, so 100 pixels mean a measuring resolution of 600 per inch.
    EXPECT_EQ(qDocInfo::pointsToPixels(12, d.info.printerYScale), 100);
    ASSERT_EQ(d.info.selectFontCached(d.fontIndex("Arial"), 12, kRegular), 1);
    EXPECT_EQ(d.info.printerDisplay->font().pixelSize(), 100);
    EXPECT_EQ(d.info.lastFontPoints, 12);
}

TEST(DocFonts, MeasuringMetricsEqualTheFixtureOnAnyScreen) {
    auto fixture = loadFixture();
    // Three faces in two weights and two sizes make the 12 entries; a missing key would make at()
    // throw further down.
    ASSERT_EQ(fixture.size(), 12u);
    // The sample includes two codes above 127, so single-byte characters outside ASCII are
    // measured as well.
    const std::string sample = "The quick brown fox jumps over 13 lazy dogs: caf\xE9, 5 \x80.";
    // The screen resolution changes between the rounds while the expected values do not: measuring
    // must not depend on the screen.
    for (int dpi : {96, 144}) {
        Doc d(dpi);
        for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
            for (bool bold : {false, true}) {
                for (int pt : {10, 12}) {
                    const FaceMetrics& m = fixture.at(std::string(face) + (bold ? " B " : " R ") + std::to_string(pt));
                    d.info.selectFontCached(d.fontIndex(face), pt, bold ? kBold : kRegular);
                    zDisplay& disp = *d.info.printerDisplay;
                    std::string where = std::string(face) + (bold ? " bold " : " ") + std::to_string(pt) + " at " +
                                        std::to_string(dpi);
                    EXPECT_EQ(disp.font().pixelSize(), m.pixels) << where;
                    const zTextMetrics& tm = disp.textMetrics();
                    EXPECT_EQ(tm.ascent, m.ascent) << where;
                    EXPECT_EQ(tm.descent, m.descent) << where;
                    EXPECT_EQ(tm.externalLeading, m.leading) << where;
                    EXPECT_EQ(tm.overhang, 0) << where;
                    // Wrong widths are counted, so a bad face gives one message instead of one for
                    // each character.
                    int mismatches = 0;
                    for (auto [b, a] : m.advance)
                        if (disp.charWidth(uint8_t(b)) != a) ++mismatches;
                    EXPECT_EQ(mismatches, 0) << where;
                    int sum = 0;
                    // Reading the sample as unsigned char keeps \xE9 at 233; as a signed char it
                    // would be negative and not found in the map.
                    for (unsigned char c : sample) sum += m.advance.at(c);
                    EXPECT_EQ(disp.textExtent(sample).cx, sum) << where;  // runs add up exactly
                }
            }
        }
    }
}

TEST(DocFonts, ARepeatedSelectionSelectsOnce) {
    Doc d(96);
    int arial = d.fontIndex("Arial");
    // The result tells whether the font changed: 1 for a new selection, 0 when the same face, size
    // and style are already selected.
    EXPECT_EQ(d.info.selectFont(arial, 12, kRegular), 1);
    EXPECT_EQ(d.info.selectFont(arial, 12, kRegular), 0);
    // 12 / 72 * 96 = 16.
    EXPECT_EQ(d.info.curFontPixels, 16);  // 12 points on a 96-dpi screen
    EXPECT_EQ(d.screen->font().faceName(), "Arial");
    long before = d.info.measureDisplay->selections();
    EXPECT_EQ(d.info.selectFontCached(arial, 12, kBold), 1);
    EXPECT_EQ(d.info.selectFontCached(arial, 12, kBold), 0);
    // Of the two bold calls only the first reached the display, so the counter rises by one.
    EXPECT_EQ(d.info.measureDisplay->selections(), before + 1);
    EXPECT_EQ(d.info.selectFont(-1, 12, kRegular), 0);
    // Bold at 12 points exists by now, so of the two selections that follow only the one at 10
    // points makes a font.
    long made = d.info.printerFonts->fontsMade();
    d.info.selectFontCached(arial, 10, kBold);
    d.info.selectFontCached(arial, 12, kBold);  // back to a cached font: none made
    EXPECT_EQ(d.info.printerFonts->fontsMade(), made + 1);
}

TEST(DocFonts, MissingFaceFallsBackToTheFirstFont) {
    Doc d(96);
    // The face is entered in the table with list index -1, so a selection by its index has no face
    // to find and takes the first font instead.
    int gone = d.info.fontTable.findOrAdd("No Such Face", -1);
    ASSERT_EQ(d.info.selectFontCached(gone, 12, kRegular), 1);
    EXPECT_EQ(d.info.printerDisplay->font().faceName(), "Times New Roman");
    EXPECT_EQ(d.info.selectFontCached(99, 12, kRegular), 0);  // beyond the table: the same first font
}

TEST(DocFonts, AFontThatCannotBeMadeFallsBackToTheDefaultFont) {
    Doc d(96);
    int arial = d.fontIndex("Arial");
    ASSERT_EQ(d.info.selectFont(arial, 12, kRegular), 1);
    // The face list is global; it is kept here and put back at the end, followed by a refresh of
    // the indexes stored in this document's table.
    std::vector<std::string> saved = g_fontComboBox.faces;
    g_fontComboBox.faces.clear();  // no face can be found any more
    d.info.refreshFontIndexes();
    // The size differs from the 12 points selected above, so this is not answered as a repeated
    // selection.
    EXPECT_EQ(d.info.selectFont(arial, 14, kRegular), 1);
    EXPECT_EQ(d.info.curFontIndex, -1);
    EXPECT_EQ(&d.screen->font(), d.info.defaultFont);
    EXPECT_EQ(d.info.selectFont(arial, 14, kRegular), 0);  // nothing selected before: no change
    EXPECT_EQ(d.info.selectFontCached(arial, 14, kRegular), 0);  // measuring: no change at all
    g_fontComboBox.faces = saved;
    d.info.refreshFontIndexes();
}

TEST(DocFonts, ObjectFonts) {
    Doc d(96);
    // The object font holds style bits, table index and points: 1 is bold, 4 is underline and
    // index 3 is the fourth face added. The last argument 1 asks for the measuring size, hence 100
    // pixels. The caller owns the result.
    std::unique_ptr<zFont> f(d.info.createFont(qObjectFont{1 | 4, 3, 12}, 900, 1));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->faceName(), "Courier New");
    EXPECT_EQ(f->pixelSize(), 100);
    EXPECT_EQ(f->weight(), zFW_BOLD);
    EXPECT_TRUE(f->underline());
    EXPECT_FALSE(f->italic());
    EXPECT_EQ(f->escapement(), 900);
    qDocInfo small;
    small.fontTable.findOrAdd("Arial", 0);
    // The scale is in pixels per millimetre. With 0 as last argument the font is sized by it: 10 /
    // 72 * 96 = 13.3, so 13 pixels. Index 5 lies beyond the single entry of this table.
    small.yScale = 96 / 25.4;
    std::unique_ptr<zFont> g(small.createFont(qObjectFont{2, 5, 10}, 0, 0));
    EXPECT_EQ(g->faceName(), "");  // the default item's empty name
    EXPECT_EQ(g->pixelSize(), 13);
}

TEST(DocFonts, RtfFontTableFromTheDisplays) {
    Doc d(96);
    // No display knows this face, so its entry below has \fnil and neither character set nor
    // pitch.
    d.info.fontTable.findOrAdd("No Such Face", -1);
    qRtfOut out;
    d.info.fontTable.writeRtf(out, faceFactsOf(d.info.screenDisplay), faceFactsOf(d.info.printerDisplay));
    const std::string& s = out.text();
    EXPECT_NE(s.find("{\\f0\\froman\\fcharset0\\fprq2 Times New Roman;}"), std::string::npos) << s;
    EXPECT_NE(s.find("{\\f1\\fswiss\\fcharset0\\fprq2 Arial;}"), std::string::npos) << s;
    EXPECT_NE(s.find("\\fcharset2\\fprq2 Symbol;}"), std::string::npos) << s;
    EXPECT_NE(s.find("\\fprq1 Courier New;}"), std::string::npos) << s;
    EXPECT_NE(s.find("{\\f4\\fnil No Such Face;}"), std::string::npos) << s;
}

TEST(DocFonts, RefreshFontIndexesFollowsTheList) {
    Doc d(96);
    std::vector<std::string> saved = g_fontComboBox.faces;
    // The new order puts Arial at position 1 and leaves Times New Roman out. The table keeps its
    // old positions until the refresh.
    g_fontComboBox.faces = {"Courier New", "Arial"};
    d.info.refreshFontIndexes();
    EXPECT_EQ(d.info.fontTable.item(d.fontIndex("Arial")).listIndex, 1);
    EXPECT_EQ(d.info.fontTable.item(d.fontIndex("Times New Roman")).listIndex, -1);
    // Restores the global list for the tests that follow.
    g_fontComboBox.faces = saved;
    d.info.refreshFontIndexes();
}

}  // namespace
