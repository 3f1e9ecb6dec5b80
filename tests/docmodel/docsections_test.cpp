// The document record (page setup, tables, sections) and the RTF frame
// around the paragraphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "docmodel/qdocsections.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qrtfout.h"
#include "tests/docmodel/docmodel_helpers.h"

namespace {

// Puts one paragraph in every section, so that a test can index sections[...][0] without checking
// and the writers meet no section without paragraphs.
void oneEmptyParagraphEach(qDocSections& d) {
    for (int i = 0; i < SECTION_COUNT; ++i) d.addParagraph(i, "");
}

std::string rtfOf(qDocSections& d) {
    qRtfOut out;
    EXPECT_EQ(writeRtfDocument(d, out), 1);
    return out.text();
}

TEST(PageSetup, RecordIs79BytesAndRefusesAnotherTag) {
    qPageSetup p;
    p.flags = PSF_RULER | PSF_AVOID_WIDOWS | 0x4000;
    Bytes b = writtenBytes("ps.rec", [&](qFileStream& f) { EXPECT_EQ(p.write(f), 1); });
    // The record is the tag byte 11, then the flags with the low byte first, so 0x4000 would show
    // up as 0x40 in b[2]. The double at offset 71 ends at 71 + 8 = 79, the last byte of the
    // record. The doubles lie at odd offsets, hence memcpy instead of a cast.
    ASSERT_EQ(b.size(), 79u);
    EXPECT_EQ(b[0], 11);
    EXPECT_EQ(b[1], 0x21);
    EXPECT_EQ(b[2], 0x00);  // 0x4000 written clear
    double left = 0;
    std::memcpy(&left, b.data() + 31, 8);
    EXPECT_EQ(left, 31.75);
    double footer = 0;
    std::memcpy(&footer, b.data() + 71, 8);
    EXPECT_EQ(footer, 12.7);
    std::string path = tavTmpPath("ps.rec");
    qPageSetup r;
    // A value unlike the default, so that the 210 expected below can only have come from the file.
    r.pageWidth = 1;
    {
        qFileStream f(path, 'r');
        EXPECT_EQ(r.read(f), 1);
    }
    EXPECT_EQ(r.pageWidth, 210);
    EXPECT_EQ(r.flags, PSF_RULER | PSF_AVOID_WIDOWS);
    // Only the tag is changed. The rest of the record stays readable, so the refusal has to come
    // from the tag alone.
    b[0] = 12;
    tavWriteFile(path, b);
    qFileStream f(path, 'r');
    qDocSections d;
    d.setup.pageWidth = 99;
    EXPECT_EQ(readDocumentRecord(d, f), 0);
    EXPECT_EQ(d.setup.pageWidth, 99);  // refused before anything changed
}

TEST(DocumentRecord, FullAndFormatOnlyRoundTrips) {
    qDocSections d;
    oneEmptyParagraphEach(d);
    d.addParagraph(SECTION_BODY, "a" + str({1, 34, 0}) + "b", 2);
    d.fonts.findOrAdd("Arial", 0);
    d.colors.findOrAdd({1, 2, 3});
    std::string path = tavTmpPath("doc.rec");
    Bytes b = writtenBytes("doc.rec", [&](qFileStream& f) { EXPECT_EQ(writeDocumentRecord(d, f), 1); });
    // A section of one empty paragraph: a length-0 record and the end record.
    Bytes header = {5, 0, 0, 0};
    // The header is tag 5, a 16-bit length of 0 and style 0. An all-inherit format record takes 31
    // bytes, so the next record starts at hit + 31. Its length of 0xFFFF, read as -1, ends the
    // section.
    auto hit = std::search(b.begin(), b.end(), header.begin(), header.end());
    ASSERT_NE(hit, b.end());
    EXPECT_EQ(Bytes(hit + 31, hit + 34), (Bytes{5, 0xFF, 0xFF}));
    qDocSections r;
    {
        qFileStream f(path, 'r');
        ASSERT_EQ(readDocumentRecord(r, f), 1);
    }
    ASSERT_EQ(r.sections[SECTION_BODY].size(), 2u);
    EXPECT_EQ(r.sections[SECTION_BODY][1]->length, 5);  // the codes count
    EXPECT_EQ(paraSpecOf(*r.sections[SECTION_BODY][1])->styleIndex, 2);
    EXPECT_EQ(r.fonts.item(0).name, "Arial");

    // With this flag the texts stay out of the record: the body's two paragraphs come back as one
    // empty paragraph with a format of its own, as in the other sections, while the colour table
    // is still written.
    d.setup.flags = PSF_NO_BODY;
    writtenBytes("doc.rec", [&](qFileStream& f) { EXPECT_EQ(writeDocumentRecord(d, f), 1); });
    qDocSections e;
    qFileStream f(path, 'r');
    ASSERT_EQ(readDocumentRecord(e, f), 1);
    for (const auto& s : e.sections) {
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0]->length, 0);
        EXPECT_NE(paraSpecOf(*s[0]), nullptr);
    }
    EXPECT_EQ(e.colors.entry(0).blue, 3);
}

TEST(RtfFrame, PageWordsAndGroups) {
    qDocSections d;
    oneEmptyParagraphEach(d);
    // Lengths are in millimetres and come out as twips, 1440 to 25.4 mm, rounded to the nearest:
    // 25 mm gives 1417.3, so 1417, and the 210 mm page width gives 11905.5, so 11906.
    d.setup.leftMargin = d.setup.rightMargin = d.setup.topMargin = d.setup.bottomMargin = 25;
    std::string s = rtfOf(d);
    EXPECT_NE(s.find("\\paperw11906\\paperh16838\\margl1417\\margr1417\\margt1417\\margb1417\\sectd\n"),
              std::string::npos);
    EXPECT_EQ(s.find("\\headery"), std::string::npos);
    EXPECT_EQ(s.find("{\\header"), std::string::npos);  // empty header sections write nothing
    EXPECT_EQ(s.substr(0, 29), "{\\rtf1\\ansi\\deflang1033\\deff0");
    EXPECT_EQ(s.substr(s.size() - 6), " \\par}");  // the body's empty paragraph
    d.setup.headerDistance = 15;
    // Only the footer differs between odd and even pages, but \facingp applies to both. The one
    // header is therefore written twice, for right and left pages, while the odd footer, still
    // empty, leaves no group before \footerl.
    d.setup.flags = PSF_ODD_EVEN_FOOTER | PSF_AVOID_WIDOWS;
    d.sections[SECTION_HEADER][0]->assignBytes("head", 4);
    d.sections[SECTION_EVEN_FOOTER][0]->assignBytes("even", 4);
    s = rtfOf(d);
    EXPECT_NE(s.find("\\widowctrl\\sectd\\headery850\\facingp\n"), std::string::npos);
    EXPECT_NE(s.find("{\\headerr\\pard\\plain head\\par}\n{\\headerl\\pard\\plain head\\par}\n"
                     "{\\footerl\\pard\\plain even\\par}\n"),
              std::string::npos);
}

}  // namespace
