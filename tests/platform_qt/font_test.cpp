// Fonts: the faces documents name resolve to metric-compatible families,
// and metrics are the fonts' own unhinted design metrics, scaled and
// rounded per glyph; the font server caches eight fonts by rank. Which
// faces are fixed pitch, read from the font files, is what loading each
// face's font says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/qt/qfontserver.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zfont.h"
#include "platform/qt/zfontlist.h"
#include "qt_test_util.h"

namespace {

TEST(Font, FacesResolveToInstalledFamilies) {
    testApp();
    struct Case { const char* face; const char* family; };
    const Case cases[] = {{"Arial", "Liberation Sans"},
                          {"Times New Roman", "Liberation Serif"},
                          {"Courier New", "Liberation Mono"},
                          {"Symbol", "Standard Symbols PS"}};
    for (const Case& c : cases) {
        zFont f(c.face, -20);
        EXPECT_EQ(f.faceName(), c.face);  // documents keep the Windows name
        EXPECT_EQ(f.familyName().rfind(c.family, 0), 0u) << c.face << " -> " << f.familyName();
    }
}

TEST(Font, DesignMetricsAt2048Pixels) {
    testApp();
    // At one pixel a font unit the advances are the design advances.
    struct Case { const char* face; int space, a, i, m, W, ascent, descent; };
    const Case cases[] = {{"Arial", 569, 1139, 455, 1706, 1933, 1854, 434},
                          {"Times New Roman", 512, 909, 569, 1593, 1933, 1825, 443},
                          {"Courier New", 1229, 1229, 1229, 1229, 1229, 1705, 615}};
    for (const Case& c : cases) {
        zFont f(c.face, -2048);
        EXPECT_EQ(f.advance(' '), c.space) << c.face;
        EXPECT_EQ(f.advance('a'), c.a) << c.face;
        EXPECT_EQ(f.advance('i'), c.i) << c.face;
        EXPECT_EQ(f.advance('m'), c.m) << c.face;
        EXPECT_EQ(f.advance('W'), c.W) << c.face;
        EXPECT_EQ(f.metrics().ascent, c.ascent) << c.face;
        EXPECT_EQ(f.metrics().descent, c.descent) << c.face;
        EXPECT_EQ(f.metrics().height, c.ascent + c.descent) << c.face;
        EXPECT_EQ(f.textWidth(" aimW"), c.space + c.a + c.i + c.m + c.W) << c.face;
    }
    EXPECT_TRUE(zFont("Courier New", -12).isFixedPitch());
    EXPECT_FALSE(zFont("Arial", -12).isFixedPitch());
}

TEST(Font, SymbolBytesAreSymbolGlyphs) {
    testApp();
    zFont sym("Symbol", -1000);
    EXPECT_TRUE(sym.isSymbol());
    EXPECT_EQ(sym.metrics().charSet, zSYMBOL_CHARSET);
    EXPECT_EQ(sym.advance('a'), 631);  // alpha

    // "a" in Symbol draws alpha: its ink differs from Latin a's.
    zBitmap withSymbol(60, 60), withArial(60, 60);
    for (auto [bmp, face] : {std::pair{&withSymbol, "Symbol"}, std::pair{&withArial, "Arial"}}) {
        zFont f(face, -40);
        zBitmapDisplay d(*bmp);
        d.acquire();
        d.selectFont(&f);
        d.textOut(5, 5, "a");
        d.release();
    }
    keepScreenshot(withSymbol, "symbol_alpha");
    EXPECT_FALSE(withSymbol == withArial);
    // Alpha is wider than Latin a at the same size (631 against 556 units
    // a thousand): ink reaches further right.
    auto rightmostInk = [](const zBitmap& b) {
        int r = -1;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                if (zRed(b.pixel(x, y)) < 128) r = std::max(r, x);
        return r;
    };
    EXPECT_GT(rightmostInk(withSymbol), rightmostInk(withArial));
}

TEST(Font, TwelvePointsOnTheMeasuringDisplay) {
    testApp();
    zMeasureDisplay m;
    EXPECT_EQ(m.logPixelsY(), 600);
    // 12 pt at 600 dpi is an em of 100 pixels.
    zFont arial("Arial", -12 * m.logPixelsY() / 72);
    m.selectFont(&arial);
    EXPECT_EQ(m.charWidth('W'), 94);
    EXPECT_EQ(m.charWidth('a'), 56);
    EXPECT_EQ(m.textMetrics().ascent, 91);
    EXPECT_EQ(m.textMetrics().descent, 21);
    EXPECT_EQ(m.textExtent("Wa").cx, 150);
    EXPECT_EQ(m.textMetrics().internalLeading, 112 - 100);
    // Drawing on a measuring display does nothing and does not fail.
    EXPECT_FALSE(m.acquire());
    m.textOut(0, 0, "x");
    m.release();
}

TEST(Font, PositiveHeightIsTheCell) {
    testApp();
    zFont byEm("Arial", -100), byCell("Arial", 112);
    EXPECT_EQ(byCell.pixelSize(), 100);
    EXPECT_EQ(byCell.metrics().height, byEm.metrics().height);
}

class FontServerTest : public ::testing::Test {
protected:
    void SetUp() override { testApp(); }
    zStringVector faces{{"Arial", "Times New Roman", "Courier New", "Symbol"}};
};

TEST_F(FontServerTest, NullWithoutListOrBadIndex) {
    qFontServer s;
    EXPECT_EQ(s.getFont(0, 12, 255, 0), nullptr);  // nothing bound
    s.bindFaceCombo(&faces);
    EXPECT_EQ(s.getFont(-1, 12, 255, 0), nullptr);
    EXPECT_EQ(s.getFont(4, 12, 255, 0), nullptr);
    EXPECT_EQ(s.fontsMade(), 0);
}

TEST_F(FontServerTest, SameFontTwiceIsOneFontMadeMostRecent) {
    qFontServer s;
    s.bindFaceCombo(&faces);
    zFont* a = s.getFont(0, 12, 255, 0);
    zFont* b = s.getFont(1, 12, 255, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(s.entry(0).rank, 0);
    EXPECT_EQ(s.entry(1).rank, 1);
    EXPECT_EQ(s.getFont(0, 12, 255, 0), a);
    EXPECT_EQ(s.fontsMade(), 2);
    EXPECT_EQ(s.entry(0).rank, 1);
    EXPECT_EQ(s.entry(1).rank, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->height(), -12);
}

TEST_F(FontServerTest, NinthFontReplacesTheLeastRecentlyUsed) {
    qFontServer s;
    s.bindFaceCombo(&faces);
    for (int size = 10; size < 19; ++size) ASSERT_NE(s.getFont(0, size, 255, 0), nullptr);
    EXPECT_EQ(s.count(), 8);
    EXPECT_EQ(s.fontsMade(), 9);
    // The first (size 10) was replaced by the ninth: asking it makes it anew.
    s.getFont(0, 10, 255, 0);
    EXPECT_EQ(s.fontsMade(), 10);
    // Size 12 survives; size 11 went for size 10.
    s.getFont(0, 12, 255, 0);
    EXPECT_EQ(s.fontsMade(), 10);
    s.getFont(0, 11, 255, 0);
    EXPECT_EQ(s.fontsMade(), 11);
    // Ranks stay a permutation of 0..7.
    int seen = 0;
    for (int i = 0; i < s.count(); ++i) seen |= 1 << s.entry(i).rank;
    EXPECT_EQ(seen, 0xFF);
}

TEST_F(FontServerTest, StyleBitsAreActiveWhenClear) {
    qFontServer s;
    s.bindFaceCombo(&faces);
    zFont* plain = s.getFont(1, 20, 255, 0);
    EXPECT_EQ(plain->weight(), zFW_NORMAL);
    EXPECT_FALSE(plain->italic());
    EXPECT_FALSE(plain->underline());
    zFont* all = s.getFont(1, 20, 0, 0);
    EXPECT_EQ(all->weight(), zFW_BOLD);
    EXPECT_TRUE(all->italic());
    EXPECT_TRUE(all->underline());
    zFont* turned = s.getFont(1, 20, 255, 900);
    EXPECT_EQ(turned->escapement(), 900);
    EXPECT_EQ(s.getFont(3, 20, 255, 0)->charSet(), zSYMBOL_CHARSET);
}

TEST_F(FontServerTest, OnlyTheShapingStyleBitsMakeAnotherFont) {
    qFontServer s;
    s.bindFaceCombo(&faces);
    // Bits 6-7 (and 0, 2, 4) of an attribute byte do not change the font.
    zFont* normal = s.getFont(0, 16, 0x2A, 0);
    EXPECT_EQ(s.getFont(0, 16, 0xEA, 0), normal);
    EXPECT_EQ(s.getFont(0, 16, 0xFF, 0), normal);
    zFont* bold = s.getFont(0, 16, 0xDA, 0);
    EXPECT_NE(bold, normal);
    EXPECT_EQ(bold->weight(), zFW_BOLD);
    EXPECT_EQ(s.getFont(0, 16, 0x1A, 0), bold);
    EXPECT_EQ(s.fontsMade(), 2);
}

TEST_F(FontServerTest, RebindingFindsFacesByName) {
    qFontServer s;
    s.bindFaceCombo(&faces);
    zFont* courier = s.getFont(2, 12, 255, 0);
    zStringVector reordered{{"Courier New", "Arial"}};
    s.bindFaceCombo(&reordered);
    EXPECT_EQ(s.getFont(0, 12, 255, 0), courier);  // same face, new index
    EXPECT_EQ(s.fontsMade(), 1);
    EXPECT_EQ(s.entry(0).faceIndex, 0);
    zStringVector without{{"Arial"}};
    s.bindFaceCombo(&without);
    EXPECT_EQ(s.entry(0).faceIndex, -1);
}

// The fixed-pitch answer read from the font files equals the answer of
// the font loaded for the face, for every face this machine has (and for
// faces it has not); the editors' list built from either is the same.
TEST(Font, FixedPitchFacesAnswerAsTheirLoadedFontsDo) {
    testApp();
    std::vector<std::string> faces = zInstalledFaces();
    faces.push_back("No Such Face Zq");
    faces.push_back("No Such Face [Zq]");
    std::vector<std::string> fast, loaded;
    for (const std::string& face : faces) {
        bool fixed = false;
        for (const zFontDesc& d : zFont::enumerate(face)) fixed = (d.pitchAndFamily & 3) == zFIXED_PITCH;
        EXPECT_EQ(zIsFixedPitchFace(face), fixed) << face;
        if (fixed) loaded.push_back(face);
        if (zIsFixedPitchFace(face)) fast.push_back(face);
    }
    EXPECT_EQ(fast, loaded);
    EXPECT_TRUE(zIsFixedPitchFace("Courier New"));
    EXPECT_FALSE(zIsFixedPitchFace("Arial"));
}

// Font files as bytes: a table directory with its post table, a collection
// of two faces, Type 1 fonts, and what cannot be read.
std::string fontFileBigEndian(uint32_t v, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += char((v >> (8 * i)) & 0xFF);
    return out;
}

// One face's tables: (tag, bytes) each, the directory at `at` in the file.
std::string fontFileFace(uint32_t version, const std::vector<std::pair<std::string, std::string>>& tables,
                         uint32_t at) {
    std::string dir = fontFileBigEndian(version, 4) + fontFileBigEndian(uint32_t(tables.size()), 2) +
                      std::string(6, '\0');
    uint32_t offset = at + uint32_t(12 + 16 * tables.size());
    std::string data;
    for (const auto& [tag, bytes] : tables) {
        dir += tag + fontFileBigEndian(0, 4) + fontFileBigEndian(offset + uint32_t(data.size()), 4) +
               fontFileBigEndian(uint32_t(bytes.size()), 4);
        data += bytes;
    }
    return dir + data;
}

std::string fontFilePost(uint32_t fixed, int size = 32) {
    std::string post = fontFileBigEndian(0x00030000, 4) + std::string(8, '\0') + fontFileBigEndian(fixed, 4);
    post.resize(std::size_t(size), '\0');
    return post;
}

TEST(Font, FixedPitchWordOfFontFiles) {
    const std::string head(20, 'h');
    const std::string face0 = fontFileFace(0x00010000, {{"head", head}, {"post", fontFilePost(0)}}, 20);
    const std::string face1 = fontFileFace(0x4F54544F, {{"post", fontFilePost(1)}}, uint32_t(20 + face0.size()));
    const std::string collection = "ttcf" + fontFileBigEndian(0x00010000, 4) + fontFileBigEndian(2, 4) +
                                   fontFileBigEndian(20, 4) + fontFileBigEndian(uint32_t(20 + face0.size()), 4) +
                                   face0 + face1;
    struct Case {
        const char* what;
        std::string bytes;
        int index, answer;
    } cases[] = {
        {"truetype fixed", fontFileFace(0x00010000, {{"head", head}, {"post", fontFilePost(1)}}, 0), 0, 1},
        {"opentype fixed word 7", fontFileFace(0x4F54544F, {{"post", fontFilePost(7)}}, 0), 0, 1},
        {"proportional", fontFileFace(0x00010000, {{"post", fontFilePost(0)}}, 0), 0, 0},
        {"short post", fontFileFace(0x00010000, {{"post", fontFilePost(1, 15)}}, 0), 0, 0},
        {"no post", fontFileFace(0x74727565, {{"head", head}}, 0), 0, 0},
        {"collection face 0", collection, 0, 0},
        {"collection face 1", collection, 1, 1},
        {"collection face 2", collection, 2, -1},
        {"post past the end", fontFileFace(0x00010000, {{"post", fontFilePost(1)}}, 0).substr(0, 40), 0, -1},
        {"directory cut", fontFileFace(0x00010000, {{"head", head}, {"post", fontFilePost(1)}}, 0).substr(0, 20), 0,
         -1},
        {"type 1 text", "%!PS-AdobeFont-1.0: NimbusMonoPS-Regular", 0, 0},
        {"type 1 segments", std::string("\x80\x01\x10\x00\x00\x00%!PS-AdobeFont", 20), 0, 0},
        {"woff", "wOFF" + std::string(40, '\0'), 0, -1},
        {"empty", "", 0, -1},
    };
    for (const Case& c : cases) {
        const std::string path = std::string(TAV_TEST_TMP) + "/fontfile.bin";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(zFontFileFixedPitch(path, c.index), c.answer) << c.what;
    }
    EXPECT_EQ(zFontFileFixedPitch(std::string(TAV_TEST_TMP) + "/no such font file", 0), -1);
}

}  // namespace
