// A new document's format records and their body-less form: the bytes a new
// module file carries for its Report and Draft.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../common/tavtest.h"
#include "docmodel/qdocrecord.h"
#include "docmodel/qstylefile.h"
#include "docrecord/qdocumentrecord.h"
#include "foundation/qstream.h"

// Writes the body-less form of a default document and of a draft one after the other into one
// file, then reads it back table by table and checks the built-in values. The other tests
// construct documents with given colours or a style file path and look at the tables directly,
// without reading a document back. Together they fix what a document contains before anything is
// typed into it.
TEST(EmptyDocument, FormatOnlyReadsBackAsTheTablesOfANewDocument) {
    const std::string path = tavTmpPath("doc.bin");
    qDocumentRecord report;
    qDocumentRecord draft;
    draft.makeDraft();
    {
        qFileStream s(path, 'w');
        ASSERT_EQ(report.writeFormatOnly(s), 1);
        ASSERT_EQ(draft.writeFormatOnly(s), 1);
    }
    const auto b = tavFileBytes<std::vector<unsigned char>>(path);
    ASSERT_GT(b.size(), std::size_t(qPageSetup::kFileBytes));
    EXPECT_EQ(b[0], TAG_PAGE_SETUP);
    // The flags are stored low byte first: bytes 0x00 and 0x20 give 0x2000, which is PSF_NO_BODY
    // and nothing else.
    EXPECT_EQ(b[1] | b[2] << 8, PSF_NO_BODY);

    qFileStream s(path, 'r');
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        qPageSetup setup;
        qStyleTable styles;
        qFontTable fonts;
        qColorTable colors;
        // The reads must follow the order of writing, page setup, styles, fonts, colours, since
        // each starts where the one before stopped. The second pass continues straight into the
        // draft's records.
        ASSERT_EQ(setup.read(s), 1);
        ASSERT_EQ(styles.read(s), 1);
        ASSERT_EQ(fonts.read(s), 1);
        ASSERT_EQ(colors.read(s), 1);
        EXPECT_EQ(setup.flags, PSF_NO_BODY);
        ASSERT_EQ(fonts.count, 4);
        EXPECT_EQ(fonts.item(0).name, "Times New Roman");
        EXPECT_EQ(fonts.item(1).name, "Arial");
        EXPECT_EQ(fonts.item(2).name, "Symbol");
        EXPECT_EQ(fonts.item(3).name, "Courier New");
        ASSERT_EQ(colors.count, 3);
        EXPECT_EQ(colors.entry(1).red, 255);
        EXPECT_EQ(colors.entry(2).red, 192);
        ASSERT_GE(styles.count, 4);
        // Style 0: font 0 at 12 points; the Draft's takes font 3 at 10.
        EXPECT_EQ(styles.style(0).chars.fontIndex, which ? 3 : 0);
        EXPECT_EQ(styles.style(0).chars.size, which ? 10 : 12);
        // The title styles.
        EXPECT_EQ(styles.style(1).chars.fontIndex, 1);
        EXPECT_EQ(styles.style(1).chars.bold(), STATE_ON);
        EXPECT_EQ(styles.style(1).para.base.spaceBefore, 10);
        EXPECT_EQ(styles.style(2).chars.size, 10);
        EXPECT_EQ(styles.style(2).para.base.spaceBefore, 4);
        EXPECT_EQ(styles.style(3).chars.bold(), STATE_OFF);
        EXPECT_EQ(styles.style(3).para.base.keep, STATE_ON);
        EXPECT_EQ(styles.style(4).chars.size, 12);
    }
    unsigned char extra;
    // One more read has to fail, which proves that the eight table reads used up the whole file.
    s.readByte(extra);
    EXPECT_TRUE(s.failed());  // nothing after the two format records
}

TEST(EmptyDocument, ColoursFollowTheOptions) {
    struct Case {
        qRgb text, background;
        uint8_t second, third;
    };
    // Entry 1 is the background, unless it equals the text: black on black gives 255 - 0 = 255.
    // Entry 2 is grey 192, but a background of 192 would make the two the same, so it becomes 128.
    // The third row has neither clash and keeps 200 and 192.
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}, 255, 192},          // equal: the complement of the text
        {{0, 0, 0, 0}, {192, 192, 192, 0}, 192, 128},    // grey background: grey 128
        {{10, 20, 30, 0}, {200, 100, 50, 0}, 200, 192},
    };
    for (const Case& c : cases) {
        qDocumentRecord d(c.text, c.background);
        ASSERT_EQ(d.colors.count, 3);
        EXPECT_EQ(d.colors.entry(0).red, c.text.red);
        EXPECT_EQ(d.colors.entry(1).red, c.second);
        EXPECT_EQ(d.colors.entry(2).red, c.third);
        // The three fixed colours take entries 0 to 2, so the first open one is 3.
        EXPECT_EQ(d.colors.firstOpen, 3);
    }
}

TEST(EmptyDocument, AStyleFileReplacesTheBuiltInStyles) {
    const std::string path = tavTmpPath("Default.sty");
    {
        qDocumentRecord source;
        // 17 differs from the built-in 12, so finding it later shows that the style came from the
        // file.
        source.styles.styles[0].chars.size = 17;
        ASSERT_EQ(writeStyleFile(source.styles, path, source.fonts, source.colors), 1);
    }
    qDocumentRecord fromFile(qRgb{0, 0, 0, 0}, qRgb{255, 255, 255, 0}, path);
    EXPECT_EQ(fromFile.styles.style(0).chars.size, 17);
    // A path with no file behind it is not an error: the document keeps the built-in styles, with
    // style 0 at 12 points.
    qDocumentRecord missing(qRgb{0, 0, 0, 0}, qRgb{255, 255, 255, 0}, path + ".none");
    EXPECT_EQ(missing.styles.style(0).chars.size, 12);
}
