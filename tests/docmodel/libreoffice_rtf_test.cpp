// The RTF export read by another program: a document written in the full
// RTF frame is converted by LibreOffice (soffice --headless --convert-to
// fodt) and the flat XML it gives back must hold the text, the faces, the
// style names, the bold word, the colour, the centre stop and the negative
// indent. Skipped only where soffice is not installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "docmodel/qdocsections.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qrtfout.h"
#include "tests/docmodel/docmodel_helpers.h"

namespace {

bool haveSoffice() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

std::string readText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The fixture document: four styles, the three faces, a bold word, a red of
// its own, a centre stop, a hanging indent, é and €, a page break, captions
// and number fields.
void buildFixture(qDocSections& d) {
    d.fonts.maxCount = d.colors.maxCount = 222;
    for (const char* f : {"Times New Roman", "Arial", "Symbol", "Courier New"}) d.fonts.findOrAdd(f, -1);
    d.colors.findOrAdd({0, 0, 0});
    d.colors.findOrAdd({255, 255, 255});
    d.colors.findOrAdd({192, 192, 192});
    d.colors.firstOpen = 3;
    int red = d.colors.findOrAdd({200, 10, 10});
    d.styles.defaultStyle.para.base = qParaAttrBase{0xFA, 0, 0, 0, 0, 0, 0, 0};
    d.styles.defaultStyle.chars = qCharAttr{0, 12, 0, 0, 0xEA};
    d.styles.styles[1].chars = qCharAttr{1, 20, CHAR_INHERIT, VPOS_INHERIT, 0xDA};  // MainTitle: Arial 20 bold
    d.styles.styles[1].para.base.align = 1;
    d.styles.styles[2].chars.fontIndex = 1;  // SubTitle: Arial
    d.styles.styles[2].chars.size = 16;
    d.styles.styles[3].chars.styleBits = 0xE6;  // Caption: italic
    d.styles.styles[3].chars.size = 10;
    for (int i = 0; i < SECTION_COUNT; ++i)
        if (i != SECTION_BODY) d.addParagraph(i, "");
    d.addParagraph(SECTION_BODY, "Tavoret Report", 1);
    d.addParagraph(SECTION_BODY, "Results", 2);
    d.addParagraph(SECTION_BODY, "Plain text with a " + str({3, 0xDA, 0}) + "boldword" + str({3, 0xEA, 0}) +
                                     " in it, caf" + str({0xE9}) + " costs 5 " + str({0x80}) + ".");
    d.addParagraph(SECTION_BODY, "Serif, " + str({1, 33, 0}) + "Sans, " + str({1, 35, 0}) + "MonoFace" +
                                     str({1, 32, 0}) + " and " + str({5, uint8_t(32 + red), 0}) + "RedText" +
                                     str({5, 32, 0}) + ".");
    qEditLine& tabbed = d.addParagraph(SECTION_BODY, "Name" + str({9, 32, 32, 32, 32, 0}) + "Centred");
    paraSpecOf(tabbed)->para.tabs.setTab(1, 25.4, 0.1);
    qEditLine& hanging = d.addParagraph(SECTION_BODY, "Hanging paragraph pulled left");
    paraSpecOf(hanging)->para.base.leftIndent = -5.0f;
    d.addParagraph(SECTION_BODY, "Before the break" + str({12}) + "After the break");
    d.addParagraph(SECTION_BODY, str({23, 35, 32, 0}) + ": the third figure, see equation (" +
                                     str({18, '4', '2', 0}) + ") and " + str({15, '_', 0}) + ".", 3);
}

TEST(LibreOfficeRtf, ConvertedDocumentKeepsTextFacesStylesAndFormatting) {
    if (!haveSoffice()) GTEST_SKIP() << "soffice is not installed";
    qDocSections d;
    buildFixture(d);
    d.screenFacts = [](const std::string& face, uint8_t& pf, uint8_t& cs) {
        cs = 0;
        if (face == "Times New Roman") pf = 0x12;
        else if (face == "Arial") pf = 0x22;
        else if (face == "Courier New") pf = 0x31;
        else return false;
        return true;
    };
    std::string dir = tavTestTmp();
    std::string rtfPath = dir + "/fixture.rtf";
    {
        std::FILE* f = std::fopen(rtfPath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        qRtfOut out(f);
        ASSERT_EQ(writeRtfDocument(d, out), 1);
        ASSERT_TRUE(out.flush());
        std::fclose(f);
    }
    std::string cmd = "cd '" + dir + "' && HOME='" + dir + "' timeout 180 soffice -env:UserInstallation=file://" + dir +
                      "/profile --headless --convert-to fodt --outdir '" + dir + "' fixture.rtf >convert.log 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readText(dir + "/convert.log");
    std::string xml = readText(dir + "/fixture.fodt");
    ASSERT_FALSE(xml.empty()) << readText(dir + "/convert.log");

    for (const char* text : {"Tavoret Report", "Results", "boldword", "café costs 5 €.", "RedText", "MonoFace",
                             "Centred", "Hanging paragraph pulled left", "Before the break", "After the break",
                             "Figure 3: the third figure, see equation (42) and _."})
        EXPECT_NE(xml.find(text), std::string::npos) << text;
    for (const char* face : {"Times New Roman", "Arial", "Courier New"})
        EXPECT_NE(xml.find("style:name=\"" + std::string(face) + "\""), std::string::npos) << face;
    for (const char* style : {"MainTitle", "SubTitle", "Caption"})
        EXPECT_NE(xml.find(style), std::string::npos) << style;
    EXPECT_NE(xml.find("fo:font-weight=\"bold\""), std::string::npos);
    EXPECT_NE(xml.find("fo:color=\"#c80a0a\""), std::string::npos);
    // LibreOffice writes lengths in the unit of its locale.
    auto has = [&](std::initializer_list<const char*> any) {
        for (const char* a : any)
            if (xml.find(a) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has({"style:position=\"2.54cm\" style:type=\"center\"", "style:position=\"1in\" style:type=\"center\""}));
    EXPECT_TRUE(has({"fo:margin-left=\"-0.499cm\"", "fo:margin-left=\"-0.1965in\""}));
    EXPECT_NE(xml.find("fo:break-before=\"page\""), std::string::npos);
}

}  // namespace
