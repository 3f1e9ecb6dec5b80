// Style files: saved with the fonts and colours the styles name, read into a
// document whose tables lie in another order - every style still names the
// same face and colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "docmodel/qcolortable.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qfonttable.h"
#include "docmodel/qstylefile.h"
#include "docmodel/qstyletable.h"
#include "foundation/qfileops.h"
#include "foundation/qstream.h"
#include "tests/docmodel/docmodel_helpers.h"
#include "tests/common/tavtest.h"

namespace {

struct Installed {
    qFaceList saved = g_fontComboBox;
    Installed() { g_fontComboBox.faces = {"Times New Roman", "Arial", "Symbol", "Courier New"}; }
    ~Installed() { g_fontComboBox = saved; }
};

TEST(StyleFile, StylesNameTheSameFacesInADocumentOfAnotherOrder) {
    Installed faces;
    qFontTable fonts;
    qColorTable colors;
    for (const char* n : {"Times New Roman", "Arial", "Symbol", "Courier New"})
        fonts.findOrAdd(n, g_fontComboBox.findExact(n));
    fonts.findOrAdd("Gone Face", -1);
    colors.findOrAdd({0, 0, 0});
    colors.findOrAdd({200, 10, 10});
    colors.findOrAdd({0, 0, 255});
    qStyleTable styles;
    const int faceOf[8] = {0, 1, 3, 2, 4, 1, 0, 3};
    for (int i = 0; i < 8; ++i) {
        styles.styles[i].chars.fontIndex = uint8_t(faceOf[i]);
        styles.styles[i].chars.colorIndex = uint8_t(i % 3);
    }
    std::string path = tavTmpPath("Default.sty");
    ASSERT_EQ(writeStyleFile(styles, path, fonts, colors), 1);

    qFontTable docFonts;
    qColorTable docColors;
    docFonts.maxCount = docColors.maxCount = 222;
    for (const char* n : {"Other Missing", "Courier New", "Symbol", "Arial", "Times New Roman"})
        docFonts.findOrAdd(n, g_fontComboBox.findExact(n));
    docColors.findOrAdd({0, 0, 255});
    docColors.findOrAdd({0, 0, 0});
    qStyleTable loaded;
    ASSERT_EQ(readStyleFile(loaded, path, docFonts, docColors), 1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(docFonts.item(loaded.styles[i].chars.fontIndex).name, fonts.item(faceOf[i]).name) << i;
        const qColorEntry& want = colors.entry(i % 3);
        const qColorEntry& got = docColors.entry(loaded.styles[i].chars.colorIndex);
        EXPECT_EQ(got.red, want.red);
        EXPECT_EQ(got.green, want.green);
        EXPECT_EQ(got.blue, want.blue);
    }
    EXPECT_EQ(docFonts.count, 6);  // "Gone Face" added by name, not mistaken for "Other Missing"
    EXPECT_EQ(docColors.count, 3);
}

TEST(StyleFile, FailuresLeaveTheDocumentTablesAlone) {
    qFontTable fonts;
    qColorTable colors;
    fonts.findOrAdd("Arial", 1);
    qStyleTable styles;
    EXPECT_EQ(readStyleFile(styles, tavTmpPath("missing.sty"), fonts, colors), 0);
    std::string path = tavTmpPath("broken.sty");
    // Font and colour records, then a style table record cut short.
    tavWriteFile(path, Bytes{2, 1, 0, 5, 0, 'S', 'e', 'r', 'i', 'f', 0, 3, 1, 0, 9, 9, 9, 1, 8, 0});
    EXPECT_EQ(readStyleFile(styles, path, fonts, colors), 0);
    EXPECT_EQ(fonts.count, 1);
    EXPECT_EQ(colors.count, 0);
    EXPECT_EQ(writeStyleFile(styles, tavTmpPath("no/such/dir/x.sty"), fonts, colors), 0);
}

// File operations that fail at one step of a save.
struct FailingOps : qFileOps {
    enum Step { atOpen, atSync, atRename } step;
    explicit FailingOps(Step s) : step(s) {}
    bool open(qFileStream& stream, const std::string& path, char mode) override {
        return step != atOpen && qFileOps::open(stream, path, mode);
    }
    bool sync(qFileStream& stream) override { return step != atSync && qFileOps::sync(stream); }
    bool rename(const std::string& from, const std::string& to) override {
        return step != atRename && qFileOps::rename(from, to);
    }
};

// A save that fails at creating, flushing or renaming the new file leaves
// the old style file byte for byte, and no temporary file beside it.
TEST(StyleFile, AFailedSaveLeavesTheOldFileAsItWas) {
    qFontTable fonts;
    qColorTable colors;
    fonts.findOrAdd("Arial", 1);
    colors.findOrAdd({0, 0, 0});
    qStyleTable styles;
    const std::string path = tavTmpPath("Kept.sty");
    ASSERT_EQ(writeStyleFile(styles, path, fonts, colors), 1);
    const std::string before = tavFileBytes(path);
    ASSERT_FALSE(before.empty());
    styles.styles[3].chars.size = 31;
    fonts.findOrAdd("Courier New", 3);
    for (FailingOps::Step step : {FailingOps::atOpen, FailingOps::atSync, FailingOps::atRename}) {
        FailingOps ops(step);
        qFileOps* previous = qSetModuleFileOps(&ops);
        EXPECT_EQ(writeStyleFile(styles, path, fonts, colors), 0) << step;
        qSetModuleFileOps(previous);
        EXPECT_EQ(tavFileBytes(path), before) << step;
        EXPECT_FALSE(std::ifstream(tavTmpPath("Kept.$$$")).good()) << step;
    }
    ASSERT_EQ(writeStyleFile(styles, path, fonts, colors), 1);
    EXPECT_NE(tavFileBytes(path), before);
}

}  // namespace
