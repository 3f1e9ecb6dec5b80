// The RTF export read by another program: a document written in the full
// RTF frame is converted by LibreOffice (soffice --headless --convert-to
// fodt) and the flat XML it gives back must hold the text of every
// paragraph, in order, the faces, the style names, bold, colour, raised and
// lowered text on exactly the runs that have them, the centre stop and the
// negative indent. Skipped only where soffice is not installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "docmodel/qdocsections.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qrtfout.h"
#include "tests/docmodel/docmodel_helpers.h"
#include "tests/common/soffice.h"
#include "tests/common/tavtest.h"

namespace {


// The fixture document: four styles, the three faces, a bold word, a red of
// its own, a centre stop, a hanging indent, é and €, a page break, captions
// and number fields, and raised and lowered text followed by more
// paragraphs (a reader that loses track of raised text drops what follows).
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
    // Raised 2 points: (-2 - 113) mod 256; lowered 2: (2 - 113) mod 256;
    // normal again: (0 - 113) mod 256.
    const int up = 0x8D, down = 0x91, level = 0x8F;
    d.addParagraph(SECTION_BODY, "E = mc" + str({4, up, 0}) + "2" + str({4, level, 0}) + " is famous.");
    d.addParagraph(SECTION_BODY, "Water is H" + str({4, down, 0}) + "2" + str({4, level, 0}) + "O, and x" +
                                     str({4, up, 0}) + "n" + str({4, level, 0}) + " grows; " + str({3, 0xDA, 0}) +
                                     "heavy" + str({3, 0xEA, 0}) + " then " + str({5, uint8_t(32 + red), 0}) + "crimson" +
                                     str({5, 32, 0}) + " end.");
    d.addParagraph(SECTION_BODY, "A line after the formulas.");
    d.addParagraph(SECTION_BODY, "Index a" + str({4, down, 0}) + "ij" + str({4, level, 0}));
    d.addParagraph(SECTION_BODY, "The last paragraph.");
}

// The paragraphs of the converted document's body, as text: tags dropped,
// tabs, spaces and line breaks written out, entities decoded.
std::vector<std::string> paragraphTexts(const std::string& xml) {
    std::vector<std::string> out;
    std::size_t at = xml.find("<office:text");
    while (at != std::string::npos) {
        std::size_t p = xml.find("<text:p", at), h = xml.find("<text:h", at);
        std::size_t open = std::min(p, h);
        if (open == std::string::npos) break;
        const bool heading = open == h;
        std::size_t tagEnd = xml.find('>', open);
        if (xml[tagEnd - 1] == '/') {  // an empty paragraph
            out.emplace_back();
            at = tagEnd;
            continue;
        }
        const std::string close = heading ? "</text:h>" : "</text:p>";
        std::size_t end = xml.find(close, tagEnd);
        std::string text;
        for (std::size_t i = tagEnd + 1; i < end;) {
            if (xml[i] == '<') {
                std::size_t e = xml.find('>', i);
                const std::string tag = xml.substr(i, e - i + 1);
                if (tag.rfind("<text:tab", 0) == 0) text += '\t';
                else if (tag.rfind("<text:line-break", 0) == 0) text += '\n';
                else if (tag.rfind("<text:s", 0) == 0 && (tag[7] == ' ' || tag[7] == '/')) {
                    std::size_t c = tag.find("text:c=\"");
                    text += std::string(c == std::string::npos ? 1 : std::stoul(tag.substr(c + 8)), ' ');
                }
                i = e + 1;
            } else if (xml[i] == '&') {
                std::size_t e = xml.find(';', i);
                const std::string name = xml.substr(i + 1, e - i - 1);
                text += name == "amp" ? "&" : name == "lt" ? "<" : name == "gt" ? ">" : name == "quot" ? "\"" : "'";
                i = e + 1;
            } else {
                text += xml[i++];
            }
        }
        out.push_back(text);
        at = end;
    }
    return out;
}

// The text properties of every automatic text style, by style name.
std::map<std::string, std::string> textStyles(const std::string& xml) {
    std::map<std::string, std::string> out;
    for (std::size_t at = xml.find("<style:style "); at != std::string::npos; at = xml.find("<style:style ", at + 1)) {
        const std::size_t end = xml.find("</style:style>", at);
        const std::string block = xml.substr(at, end - at);
        static const std::string key = "style:name=\"";
        const std::size_t n = block.find(key);
        if (n == std::string::npos) continue;
        const std::size_t q = n + key.size();
        const std::string name = block.substr(q, block.find('"', q) - q);
        const std::size_t props = block.find("<style:text-properties");
        if (props != std::string::npos) out[name] = block.substr(props, block.find('>', props) - props);
    }
    return out;
}

// The properties of the span that holds exactly this text ("" when the
// text is not a span of its own).
std::string spanStyle(const std::string& xml, const std::map<std::string, std::string>& styles, const std::string& text) {
    const std::string tail = ">" + text + "</text:span>";
    const std::size_t at = xml.find(tail);
    if (at == std::string::npos) return "";
    static const std::string opener = "<text:span text:style-name=\"";
    const std::size_t open = xml.rfind(opener, at);
    if (open == std::string::npos) return "";
    const std::size_t q = open + opener.size();
    const auto it = styles.find(xml.substr(q, xml.find('"', q) - q));
    return it == styles.end() ? "" : it->second;
}

TEST(LibreOfficeRtf, ConvertedDocumentKeepsTextFacesStylesAndFormatting) {
    if (!tavHaveSoffice()) GTEST_SKIP() << "soffice is not installed";
    qDocSections d;
    buildFixture(d);
    d.screenFacts = [](const std::string& face, uint8_t& pf, uint8_t& cs) {
        cs = 0;
        // Bit 0 set for a variable pitch; Courier New's class byte says
        // swiss, as its stand-ins' do.
        if (face == "Times New Roman") pf = 0x13;
        else if (face == "Arial") pf = 0x23;
        else if (face == "Courier New") pf = 0x20;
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
    const TavSofficeRun run = tavSofficeConvert(dir, "fixture.rtf", "fodt");
    ASSERT_TRUE(run.converted) << run.report;
    std::string xml = tavFileBytes(run.output);
    ASSERT_FALSE(xml.empty()) << run.report;

    // Every paragraph arrives, whole and in order (the page break starts a
    // paragraph of its own there).
    const std::vector<std::string> expected = {"Tavoret Report",
                                               "Results",
                                               "Plain text with a boldword in it, café costs 5 €.",
                                               "Serif, Sans, MonoFace and RedText.",
                                               "Name\tCentred",
                                               "Hanging paragraph pulled left",
                                               "Before the break",
                                               "After the break",
                                               "Figure 3: the third figure, see equation (42) and _.",
                                               "E = mc2 is famous.",
                                               "Water is H2O, and xn grows; heavy then crimson end.",
                                               "A line after the formulas.",
                                               "Index aij",
                                               "The last paragraph."};
    std::vector<std::string> got;
    for (const std::string& p : paragraphTexts(xml))
        if (!p.empty()) got.push_back(p);
    EXPECT_EQ(got, expected);
    // Bold, colour, raised and lowered text on their own runs, and only
    // there.
    const std::map<std::string, std::string> styles = textStyles(xml);
    for (const char* bold : {"boldword", "heavy"}) {
        EXPECT_NE(spanStyle(xml, styles, bold).find("fo:font-weight=\"bold\""), std::string::npos) << bold;
        EXPECT_EQ(spanStyle(xml, styles, bold).find("fo:color=\"#c80a0a\""), std::string::npos) << bold;
    }
    for (const char* red : {"RedText", "crimson"}) {
        EXPECT_NE(spanStyle(xml, styles, red).find("fo:color=\"#c80a0a\""), std::string::npos) << red;
        EXPECT_EQ(spanStyle(xml, styles, red).find("bold"), std::string::npos) << red;
    }
    EXPECT_NE(spanStyle(xml, styles, "n").find("style:text-position=\"super"), std::string::npos);
    EXPECT_NE(spanStyle(xml, styles, "ij").find("style:text-position=\"sub"), std::string::npos);
    for (const char* plain : {" is famous.", "O, and x", " grows; ", " then ", " end."}) {
        const std::string props = spanStyle(xml, styles, plain);
        EXPECT_EQ(props.find("text-position"), std::string::npos) << plain;
        EXPECT_EQ(props.find("bold"), std::string::npos) << plain;
        EXPECT_EQ(props.find("fo:color=\"#c80a0a\""), std::string::npos) << plain;
    }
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
