// The document record read and written whole without a window: the page
// setup byte for byte against a table written from the format, a record
// read back and written again unchanged, every cut refused, the reduced
// form, and the RTF frame around the paragraphs.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "../common/tavtest.h"
#include "docrecord/qdocumentrecord.h"
#include "docmodel/qdocrecord.h"
#include "foundation/qstream.h"

namespace {

using Bytes = std::vector<unsigned char>;

void putDouble(Bytes& b, double v) {
    unsigned char raw[8];
    std::memcpy(raw, &v, 8);
    b.insert(b.end(), raw, raw + 8);
}

Bytes written(qDocumentRecord& d, int form) {
    const std::string path = tavTmpPath("rec.bin");
    {
        qFileStream s(path, 'w');
        const int ok = form == 0 ? d.writeToProgramFile(s) : form == 1 ? d.writeFormatOnly(s) : d.writeDocumentFile(s);
        EXPECT_EQ(ok, 1);
    }
    return tavFileBytes<Bytes>(path);
}

}  // namespace

TEST(DocumentRecord, ThePageSetupIsSeventyNineBytesInFileOrder) {
    qDocumentRecord d;
    d.pageSetup.flags = PSF_RULER | PSF_AVOID_WIDOWS;
    d.pageSetup.superscriptOffset = 3;
    d.pageSetup.subscriptOffset = 4;
    d.pageSetup.tabInterval = 10;
    d.pageSetup.pageWidth = 200;
    d.pageSetup.pageHeight = 280;
    d.pageSetup.leftMargin = 21;
    d.pageSetup.topMargin = 22;
    d.pageSetup.rightMargin = 23;
    d.pageSetup.bottomMargin = 24;
    d.pageSetup.headerDistance = 15;
    d.pageSetup.footerDistance = 16;
    Bytes expect{11, 0x21, 0x00, 3, 0, 4, 0};
    for (double v : {10.0, 200.0, 280.0, 21.0, 22.0, 23.0, 24.0, 15.0, 16.0}) putDouble(expect, v);
    ASSERT_EQ(expect.size(), 79u);
    const Bytes whole = written(d, 0);
    EXPECT_EQ(Bytes(whole.begin(), whole.begin() + 79), expect);
    const Bytes reduced = written(d, 1);
    expect[2] = 0x20;  // PSF_NO_BODY
    EXPECT_EQ(Bytes(reduced.begin(), reduced.begin() + 79), expect);
    // The reduced form ends with the colour table: no object table, no
    // sections.
    EXPECT_LT(reduced.size(), whole.size());
    EXPECT_EQ(Bytes(whole.begin() + 79, whole.begin() + long(reduced.size())),
              Bytes(reduced.begin() + 79, reduced.end()));
    EXPECT_EQ(whole[reduced.size()], TAG_OBJECT_TABLE);
}

TEST(DocumentRecord, ARecordReadsBackAndWritesAgainUnchanged) {
    qDocumentRecord d;
    d.addParagraph(SECTION_HEADER, "Head");
    d.addParagraph(SECTION_BODY, "One");
    d.addParagraph(SECTION_BODY, std::string("Two\x01!\0", 6));  // a font code after the word
    d.addParagraph(SECTION_BODY, "", 1);
    const Bytes first = written(d, 0);
    const std::string path = tavTmpPath("rec.bin");
    tavWriteFile(path, first);
    qDocumentRecord back;
    {
        qFileStream s(path, 'r');
        ASSERT_EQ(back.readDocument(s), 1);
    }
    ASSERT_EQ(back.doc.sections[SECTION_BODY].size(), 3u);
    EXPECT_EQ(back.doc.sections[SECTION_BODY][1]->length, 6);
    EXPECT_EQ(written(back, 0), first);
    // The document-file form with the file-form objects is the same record.
    EXPECT_EQ(written(back, 2), first);

    // Cut anywhere: refused.
    for (std::size_t n = 0; n < first.size(); ++n) {
        tavWriteFile(path, Bytes(first.begin(), first.begin() + long(n)));
        qDocumentRecord cut;
        qFileStream s(path, 'r');
        EXPECT_EQ(cut.readDocument(s), 0) << n;
    }
    // A first byte other than 11 changes nothing.
    Bytes bad = first;
    bad[0] = 12;
    tavWriteFile(path, bad);
    qFileStream s(path, 'r');
    EXPECT_EQ(back.readDocument(s), 0);
    EXPECT_EQ(back.doc.sections[SECTION_BODY].size(), 3u);
    // Cleared: seven sections of one empty paragraph.
    ASSERT_EQ(back.clearDocument(), 1);
    for (const auto& sec : back.doc.sections) {
        ASSERT_EQ(sec.size(), 1u);
        EXPECT_EQ(sec[0]->length, 0);
    }
}

TEST(DocumentRecord, AReducedRecordReadsAsSevenEmptySections) {
    qDocumentRecord d;
    d.makeDraft();
    d.addParagraph(SECTION_BODY, "lost in the reduced form");
    const std::string path = tavTmpPath("rec.bin");
    tavWriteFile(path, written(d, 1));
    qDocumentRecord back;
    qFileStream s(path, 'r');
    ASSERT_EQ(back.readDocument(s), 1);
    for (const auto& sec : back.doc.sections) {
        ASSERT_EQ(sec.size(), 1u);
        EXPECT_EQ(sec[0]->length, 0);
    }
    EXPECT_EQ(back.styles.style(0).chars.fontIndex, 3);
}

TEST(DocumentRecord, TheRtfFrame) {
    qDocumentRecord d;
    d.pageSetup.leftMargin = d.pageSetup.rightMargin = d.pageSetup.topMargin = d.pageSetup.bottomMargin = 25;
    d.pageSetup.headerDistance = 15;
    d.pageSetup.flags = PSF_ODD_EVEN_FOOTER;
    d.addParagraph(SECTION_HEADER, "H");
    d.addParagraph(SECTION_BODY, "Body");
    const std::string path = tavTmpPath("doc.rtf");
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_EQ(d.writeRtf(f), 1);
        std::fclose(f);
    }
    const Bytes b = tavFileBytes<Bytes>(path);
    const std::string rtf(b.begin(), b.end());
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\deflang1033\\deff0", 0), 0u);
    EXPECT_NE(rtf.find("\\paperw11906\\paperh16838\\margl1417\\margr1417\\margt1417\\margb1417\\sectd\\headery850\\facingp\n"),
              std::string::npos);
    EXPECT_EQ(rtf.find("\\footery"), std::string::npos);
    // Only the footer differs on even pages: the left header repeats the header.
    EXPECT_NE(rtf.find("{\\headerr"), std::string::npos);
    EXPECT_NE(rtf.find("{\\headerl"), std::string::npos);
    // The footers are empty: no footer groups.
    EXPECT_EQ(rtf.find("{\\footer"), std::string::npos);
    EXPECT_NE(rtf.find("Body"), std::string::npos);
    EXPECT_EQ(rtf.back(), '}');
}
