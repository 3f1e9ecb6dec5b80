// The five option objects' settings lines: written from the defaults into a
// settings file under XDG_CONFIG_HOME, read back, and the edge cases of
// each reader as tables of lines, on real fonts and the desktop's palette.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "doceditor/editor/qdocoptions.h"
#include "editors/panes/qprogeditor.h"
#include "equations/qeqeditoroptions.h"
#include "foundation/qoptionline.h"
#include "foundation/qtavinfo.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zfontlist.h"
#include "program/qdesktopoptions.h"
#include "shell/qdictionaryoptions.h"
#include "shell/qspeller.h"
#include "tests/common/tavtest.h"

void setDesktopBase(int r, int g, int b);
void restoreDesktopBase();

namespace {

// The settings file of a scratch XDG_CONFIG_HOME, as the shell finds it.
struct ConfigHome {
    std::string saved;
    bool had = false;
    ConfigHome() {
        if (const char* v = std::getenv("XDG_CONFIG_HOME")) {
            had = true;
            saved = v;
        }
        const std::string home = tavTmpPath("config");
        std::filesystem::remove_all(home);
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    }
    ~ConfigHome() {
        if (had) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }
};

// The desktop's palette with another base colour for a test's span (Qt's
// headers stay out of this file: their qRgb would hide the document's).
struct BaseColour {
    explicit BaseColour(int r, int g, int b) { setDesktopBase(r, g, b); }
    ~BaseColour() { restoreDesktopBase(); }
};

// Editor options made as at start-up.
qEditorOptions defaultEditor() {
    qEditorOptions o;
    o.makeDefaults();
    return o;
}

}  // namespace

TEST(OptionLines, FiveLinesFromTheDefaultsAndBack) {
    // Lines are the same whatever the user's locale says of numbers.
    const std::string oldLocale = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    ConfigHome home;
    qTavInfo info;
    ASSERT_EQ(info.settingsFile, tavTmpPath("config") + "/Tavoret/Tavoret.ini");
    ASSERT_TRUE(info.writeIniFile());

    qDesktopOptions desktop;
    qEditorOptions editor = defaultEditor();
    qDocumentOptions document;
    document.makeDefaults();
    qDictionaryOptions dictionary;
    qEqEditorOptions eq;
    ASSERT_TRUE(desktop.write(info));
    ASSERT_TRUE(editor.write(info));
    ASSERT_TRUE(document.write(info));
    ASSERT_TRUE(dictionary.write(info));
    ASSERT_TRUE(writeEqEditorOptions(eq, info));
    const std::string text = tavFileBytes(info.settingsFile);
    const std::string lines =
        "[desktop]\n1 1 1 1 1 0 0 0 0 0\n[editor]\nDefault,10 0 0 11 3 0 25\n[document]\n1 0 0 0 1 1 1 1 0 0 0 8 25\n"
        "[dictionary]\n\n[eqeditor]\n,, -1 -1 -1 0\n";
    ASSERT_GE(text.size(), lines.size());
    EXPECT_EQ(text.substr(text.size() - lines.size()), lines);

    // Each line read over an object whose every field differs gives the
    // object back.
    qDesktopOptions d2;
    d2.programBar = d2.documentBar = d2.statusBar = d2.panesAutoSize = d2.maximized = 0;
    d2.flagA = d2.flagB = d2.flagD = 0;
    d2.setPlacement(0, 5, 6, 70, 80);
    d2.ignoreWarnings = 1;
    d2.read(info);
    EXPECT_EQ(d2.settingsLine(), desktop.settingsLine());
    EXPECT_EQ(d2.flagA + d2.flagB + d2.flagD, 3);
    EXPECT_EQ(d2.right, 0);
    EXPECT_EQ(d2.bottom, 0);

    qEditorOptions e2 = defaultEditor();
    e2.setFont(nullptr, "Courier New", 12, 1);
    const int32_t codes[4] = {17, 9, 2, 17};
    const zColor colors[4] = {zRGB(1, 2, 3), zRGB(255, 0, 0), zRGB(0, 0, 0), zRGB(250, 250, 200)};
    e2.setColors(codes, colors);
    e2.undoLevels = 7;
    e2.read(info);
    EXPECT_EQ(e2.settingsLine(), "Default,10 0 0 11 3 0 25");
    EXPECT_EQ(e2.text, editor.text);
    EXPECT_EQ(e2.keyword, zRGB(0, 0, 255));
    EXPECT_EQ(e2.comment, zRGB(0, 128, 0));
    EXPECT_EQ(e2.background, editor.background);
    EXPECT_EQ(e2.screenFont, e2.keywordFont);
    EXPECT_EQ(e2.screenFont->familyName(), editor.screenFont->familyName());
    EXPECT_EQ(e2.charWidth, editor.charWidth);
    EXPECT_EQ(e2.charHeight, editor.charHeight);

    qDocumentOptions doc2;
    for (int32_t* f : {&doc2.viewRuler, &doc2.avoidWidows, &doc2.avoidOrphans, &doc2.updateFields, &doc2.usePrinterPage})
        *f = 0;
    for (int32_t* f : {&doc2.viewMargins, &doc2.viewWholePage, &doc2.viewSpecialChars, &doc2.units}) *f = 1;
    doc2.foregroundCode = doc2.backgroundCode = 3;
    doc2.fieldCode = 17;
    doc2.undoLevels = 3;
    doc2.read(info);
    EXPECT_EQ(doc2.settingsLine(), document.settingsLine());
    EXPECT_EQ(doc2.fieldColor.red, 128);

    qDictionaryOptions dict2{"mine"};
    dict2.read(info);
    EXPECT_EQ(dict2.name, "");

    qEqEditorOptions eq2{"Arial", "Symbol", 1, 2, 3, 0};
    readEqEditorOptions(eq2, info);
    EXPECT_EQ(eq2.standardFace, "");
    EXPECT_EQ(eq2.greekFace, "");
    EXPECT_EQ(eq2.lineSpacing, -1);
    EXPECT_EQ(eq2.maxNameLength, -1);
    EXPECT_EQ(eq2.baseSize, -1);
    EXPECT_EQ(eq2.flags, 3);  // the unset word is written as 0
    EXPECT_EQ(eqEditorOptionsLine(eq2), ",, -1 -1 -1 0");
    std::setlocale(LC_ALL, oldLocale.c_str());
}

TEST(OptionLines, DictionaryLineNamesTheSpellersDictionary) {
    ConfigHome home;
    qTavInfo info;
    qDictionaryOptions dictionary;
    qSpeller speller;
    speller.setDictionaryPaths(tavTmpPath("dicts"), dictionary);
    ASSERT_TRUE(info.writeIniFile());
    ASSERT_TRUE(dictionary.write(info));
    EXPECT_NE(tavFileBytes(info.settingsFile).find("[dictionary]\ncustom\n"), std::string::npos);
    // No line at all reads as the empty one.
    qTavInfo other(tavTestTmp() + "/", tavTmpPath("none.ini"));
    dictionary.read(other);
    EXPECT_EQ(dictionary.name, "");
}

// Editor lines read over the defaults: what each leaves in the line the
// options write next (nothing read: the defaults' line).
TEST(OptionLines, EditorLinesOverTheDefaults) {
    const std::string defaults = "Default,10 0 0 11 3 0 25";
    struct Case {
        const char* line;
        const char* after;
    } cases[] = {
        {"", "Default,10 0 0 11 3 0 25"},
        {"Courier New,3 1 0 9 9 17 1 2 3 7", "Default,10 0 0 11 3 0 25"},    // size below 4: all ignored
        {"Courier New,128 1 0 9 9 17 1 2 3 7", "Default,10 0 0 11 3 0 25"},  // above 127
        {"Courier New;10 1 0 9 9 17 1 2 3 7", "Default,10 0 0 11 3 0 25"},   // no comma
        {"Default,10 0 0 18 3 0 7", "Default,10 0 0 11 3 0 7"},    // keyword 18: the keyword colour's code
        {"Default,10 0 18 11 3 0 7", "Default,10 0 0 11 3 0 7"},   // normal text 18: automatic
        {"Default,10 0 0 11 3 18 7", "Default,10 0 0 11 3 0 7"},   // background 18: automatic
        {"Default,10 0 0 11 20 0 7", "Default,10 0 0 11 3 0 7"},   // comment 20: the comment colour's code
        {"Courier New,10 1 0 11 3 17 255 255 224 25", "Courier New,10 1 0 11 3 17 255 255 224 25"},
        {"Default,10 0 2 4 5 16 -3", "Default,10 0 2 4 5 16 -3"},  // undo levels have no bounds
        {"Default,10 0 0 11 3 0 x", "Default,10 0 0 11 3 0 25"},   // unreadable: the field keeps its value
        {"Default,10 0 9 x", "Default,10 0 9 11 3 0 25"},          // and so do the later ones
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        qEditorOptions o = defaultEditor();
        ASSERT_EQ(o.settingsLine(), defaults);
        const zFont* font = o.screenFont;
        o.readLine(c.line);
        EXPECT_EQ(o.settingsLine(), c.after);
        if (std::string(c.after).rfind("Default", 0) == 0) EXPECT_EQ(o.screenFont, font);
    }
    // The colours follow their codes.
    qEditorOptions o = defaultEditor();
    o.readLine("Courier New,10 1 0 11 3 17 255 255 224 25");
    EXPECT_EQ(o.background, zRGB(255, 255, 224));
    EXPECT_EQ(o.backgroundCopy, zRGB(255, 255, 224));
    EXPECT_EQ(o.comment, zRGB(0, 128, 0));
    EXPECT_EQ(o.screenFont->faceName(), "Courier New");
    EXPECT_EQ(o.screenFont->pixelSize(), 13);  // 10 points at 96 dots per inch
    o.readLine("Courier New,10 1 9 1 15 8 25");
    EXPECT_EQ(o.text, zRGB(255, 0, 0));
    EXPECT_EQ(o.keyword, zRGB(0, 0, 0));
    EXPECT_EQ(o.background, zRGB(128, 128, 128));
    EXPECT_EQ(o.markColor, zRGB(0, 0, 0));  // black marks on grey 128
}

// The bold face must keep the cell: a face whose bold variant is wider or
// taller gives keywords the normal font; one that keeps it, the bold font.
TEST(OptionLines, BoldKeywordsOnlyWhereTheCellStays) {
    std::string wider, same;
    for (const std::string& face : zInstalledFaces()) {
        const zFont n(face, -13), b(face, -13, zFW_BOLD);
        const bool differs =
            n.metrics().aveCharWidth != b.metrics().aveCharWidth || n.metrics().height != b.metrics().height;
        if (differs && wider.empty()) wider = face;
        if (!differs && same.empty() && b.metrics().weight == zFW_BOLD) same = face;
    }
    ASSERT_FALSE(wider.empty());
    qEditorOptions o = defaultEditor();
    o.readLine(wider + ",10 1 0 11 3 0 25");
    EXPECT_EQ(o.screenFont->faceName(), wider);
    EXPECT_EQ(o.keywordFont, o.screenFont);
    EXPECT_EQ(o.boldKeywords, 1);
    EXPECT_EQ(o.settingsLine(), wider + ",10 1 0 11 3 0 25");
    if (!same.empty()) {
        o.readLine(same + ",10 1 0 11 3 0 25");
        EXPECT_NE(o.keywordFont, o.screenFont);
        EXPECT_EQ(o.keywordFont->weight(), zFW_BOLD);
    }
}

TEST(OptionLines, DefaultColoursFollowTheBackground) {
    struct Case {
        int r, g, b;
        zColor keyword, comment;
        int keywordCode, commentCode;
    } cases[] = {
        {255, 255, 255, zRGB(0, 0, 255), zRGB(0, 128, 0), 11, 3},
        {0, 0, 255, zRGB(255, 0, 0), zRGB(0, 128, 0), 9, 3},
        {0, 128, 0, zRGB(0, 0, 255), zRGB(255, 0, 0), 11, 9},
    };
    for (const Case& c : cases) {
        BaseColour base(c.r, c.g, c.b);
        qEditorOptions o = defaultEditor();
        EXPECT_EQ(o.background, zRGB(c.r, c.g, c.b));
        EXPECT_EQ(o.keyword, c.keyword);
        EXPECT_EQ(o.comment, c.comment);
        EXPECT_EQ(o.keywordCode, c.keywordCode);
        EXPECT_EQ(o.commentCode, c.commentCode);
    }
}

TEST(OptionLines, DocumentLines) {
    struct Case {
        int grey;  // 1: the desktop's base colour is grey 128
        const char* line;
        const char* after;
    } cases[] = {
        {0, "", "1 0 0 0 1 1 1 1 0 0 0 8 25"},
        {0, "1 0 0 0 1 1 1 1 0 0 0 20 25", "1 0 0 0 1 1 1 1 0 0 0 8 25"},    // field code 20: grey 128's
        {1, "1 0 0 0 1 1 1 1 0 0 0 20 25", "1 0 0 0 1 1 1 1 0 0 0 15 25"},   // grey 192's on grey 128
        {0, "0 1 1 1 0 0 0 0 7 18 18 8 5", "0 1 1 1 0 0 0 0 0 0 0 8 5"},    // units 7: inch; 18: automatic
        {0, "1 0 0 0 1 1 1 1 1 17 9 17 1 2 3 4 5 6 40", "1 0 0 0 1 1 1 1 1 17 9 17 1 2 3 4 5 6 40"},
        {0, "0 1 x", "0 1 0 0 1 1 1 1 0 0 0 8 25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::unique_ptr<BaseColour> base;
        if (c.grey) base = std::make_unique<BaseColour>(128, 128, 128);
        qDocumentOptions o;
        o.makeDefaults();
        o.readLine(c.line);
        EXPECT_EQ(o.settingsLine(), c.after);
    }
    qDocumentOptions o;
    o.makeDefaults();
    o.readLine("1 0 0 0 1 1 1 1 1 17 9 17 1 2 3 4 5 6 40");
    EXPECT_EQ(o.foreground.blue, 3);
    EXPECT_EQ(o.background.red, 255);
    EXPECT_EQ(o.background.green, 0);
    EXPECT_EQ(o.fieldColor.green, 5);
    {
        BaseColour red(255, 0, 0);
        qDocumentOptions r;
        r.makeDefaults();
        EXPECT_EQ(r.markerColor.green, 255);
        EXPECT_EQ(r.markerColor.red, 0);
    }
}

TEST(OptionLines, DesktopLines) {
    struct Case {
        const char* line;
        const char* after;
        int right, bottom;
    } cases[] = {
        {"1 1 1 1 0 10 10 620 460 0", "1 1 1 1 0 10 10 620 460 0", 630, 470},
        {"0 1 0 0 0", "0 1 0 0 0 3 4 50 60 1", 53, 64},  // five numbers keep the rectangle and the flag
        {"", "1 1 1 1 0 3 4 50 60 1", 53, 64},
        {"0 0 0 0 1 -5 -6 7 8 0 99", "0 0 0 0 1 -5 -6 7 8 0", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        qDesktopOptions o;
        o.setPlacement(0, 3, 4, 53, 64);
        o.ignoreWarnings = 1;
        o.flagA = o.flagB = o.flagC = o.flagD = 0;
        o.readLine(c.line);
        EXPECT_EQ(o.settingsLine(), c.after);
        EXPECT_EQ(o.right, c.right);
        EXPECT_EQ(o.bottom, c.bottom);
        EXPECT_EQ(o.flagA + o.flagB + o.flagD, 3);
        EXPECT_EQ(o.flagC, 0);  // C is no line's
    }
    // A maximised frame keeps the rectangle of its last normal placement.
    qDesktopOptions o;
    o.setPlacement(0, 1, 2, 3, 4);
    o.setPlacement(1, 9, 9, 99, 99);
    EXPECT_EQ(o.settingsLine(), "1 1 1 1 1 1 2 2 2 0");
}

TEST(OptionLines, EquationEditorLines) {
    struct Case {
        const char* line;
        const char* after;
        int flags;
    } cases[] = {
        {",, -1 -1 -1 0", ",, -1 -1 -1 0", 3},
        {"Arial,, -1 -1 14 0", "Arial,, -1 -1 14 0", 3},
        {"Arial,Symbol, 30 6 14 2", "Arial,Symbol, 30 6 14 2", 1},
        {"Arial Symbol 30 6 14 2", "Times,Greek, 1 2 3 3", 0},  // no first separator: nothing
        {"Arial,Symbol", "Arial,Greek, 1 2 3 3", 0},  // no second: the first name only
        {"", "Times,Greek, 1 2 3 3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        qEqEditorOptions o{"Times", "Greek", 1, 2, 3, 0};
        readEqEditorOptionsLine(o, c.line);
        EXPECT_EQ(eqEditorOptionsLine(o), c.after);
        EXPECT_EQ(o.flags, c.flags);
    }
}

TEST(OptionLines, NumberReaderStopsAtTheFirstBadNumber) {
    qOptionLineReader r(" 12 -3 +4 2147483648 5");
    int32_t v[5] = {0, 0, 0, 7, 7};
    for (int32_t& x : v) r.number(x);
    EXPECT_EQ(v[0], 12);
    EXPECT_EQ(v[1], -3);
    EXPECT_EQ(v[2], 4);
    EXPECT_EQ(v[3], 7);  // too big for 32 bits
    EXPECT_EQ(v[4], 7);  // nothing after a failure
    // Lines are cut to the readers' 127 characters.
    EXPECT_EQ(qOptionBufferLine(std::string(200, 'a')).size(), 127u);
}
