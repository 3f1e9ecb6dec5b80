// The paragraph writers: raw copy, plain text and RTF with fields, objects,
// escapes, formatting relative to the state written and the line rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "docmodel/qdate.h"
#include "docmodel/qparawriters.h"
#include "docmodel/qrtfout.h"
#include "docmodel/qstyletable.h"
#include "tests/docmodel/docmodel_helpers.h"

namespace {

// Objects by index, each with a kind letter; writes a recognisable text.
class FakeObjects : public qParaObjects {
public:
    // An index that is not in the map has kind 0, which the tests use for an object that does not
    // exist.
    std::map<int, char> kinds;
    char kindLetter(int i) const override {
        auto it = kinds.find(i);
        return it == kinds.end() ? 0 : it->second;
    }
    void writePlainText(int i, qTape& t) override {
        std::string s = "<obj" + std::to_string(i) + ">";
        t.writeBytes(s.data(), uint32_t(s.size()));
    }
    void writeRtf(int i, qRtfOut& out) override { out.write("{\\pict").writeInt(i).write("}"); }
    void writeEquationRtf(int i, qRtfOut& out, int number) override {
        out.write("{\\eq").writeInt(i).put(':').writeInt(number).put('}');
    }
};

// Writes the range from start up to end of a single paragraph and returns the tape's bytes. The
// length comes from position(), so a zero byte in the output would not cut the result short.
std::string plain(const std::string& text, int32_t start, int32_t end, qParaObjects* objects = nullptr) {
    auto p = makePara(text);
    qTape t;
    writeParaPlainText(*p, t, start, end, objects);
    return std::string(reinterpret_cast<const char*>(t.buffer()), t.position());
}

// A style table whose default style is the reader's reset state with
// colour 0, which is a colour of the document, not the reader's automatic
// one: "\cf1" follows every "\plain".
struct Doc {
    qStyleTable styles;
    Doc() {
        styles.defaultStyle.copyFrom(rtfResetState());
        styles.defaultStyle.chars.colorIndex = 0;
    }
};

// All paragraphs go through one output and one state, so each is written relative to what the one
// before it left behind. Paragraphs beyond the end of styleOf take style 0, and a newline
// separates paragraphs but does not follow the last.
std::string rtf(Doc& d, std::vector<std::string> texts, qParaObjects* objects = nullptr,
                std::vector<uint8_t> styleOf = {}) {
    qRtfOut out;
    qRtfParaState st;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto p = makePara(texts[i], i < styleOf.size() ? styleOf[i] : 0);
        EXPECT_EQ(writeParaRtf(*p, out, objects, d.styles, st), 1);
        if (i + 1 < texts.size()) out.put('\n');
    }
    return out.text();
}

TEST(PlainText, FieldsCaptionsAndBreaks) {
    FakeObjects objs;
    objs.kinds[2] = 'G';
    // Numbers inside a field are stored with 32 added: the bytes 36, 32 give 4 in "Figure 4", and
    // 34, 32 give 2. In the fourth case object 2 has a kind and writes its text, while object 3
    // has none and leaves nothing.
    struct Case {
        std::string text, want;
    } cases[] = {
        {"a" + str({11}) + "b" + str({9, 32, 32, 32, 32, 0}) + "c", "a b\tc"},
        {str({23, 36, 32, 0}) + "|" + str({24, 34, 32, 0}) + "|" + str({25, 39, 32, 0}), "Figure 4|Table 2|7"},
        {str({15, '_', 0, 16, '-', 0, 17, '1', '2', 0}), "_?12"},
        {str({21, 34, 32, 0, 21, 35, 32, 0}) + "x", "<obj2>x"},
        {str({22, 33, 32, 34, 32, 0}) + "e", "e"},  // a numbered equation leaves no trace
        {str({26, 0, 12, 13, 1, 40, 0, 7, 0}) + "z", "#z"},
    };
    // The end equals the text's length here, so no paragraph break is added; the next check passes
    // an end beyond the text and gets one.
    for (const Case& c : cases) EXPECT_EQ(plain(c.text, 0, int32_t(c.text.size()), &objs), c.want);
    EXPECT_EQ(plain("abc", 1, 99), "bc\r\n");
    auto p = makePara("abc");
    qTape t;
    // The raw copy closes the paragraph with a single byte 10, where the plain text writer puts
    // "\r\n" for the same range.
    copyRangeToTape(*p, t, 1, 99);
    EXPECT_EQ(tavTapeBytes(t), (Bytes{'b', 'c', 10}));
    qEditLine bare;
    // This line gets its bytes directly instead of through makePara, and the writer then puts
    // nothing on the tape.
    bare.assignBytes("xyz", 3);
    qTape u;
    writeParaPlainText(bare, u, 0, 9, nullptr);
    EXPECT_EQ(u.position(), 0u);
}

TEST(PlainText, DateFieldsTakeTheDateService) {
    qDate& date = qDate::global();
    // With the clock fixed, the expected text and the text the writer asks for later come from the
    // same moment.
    date.setClock([] { return std::time_t(1793145600); });  // 2026-10-25 00:00 UTC
    const char* want = date.formatText(4);
    ASSERT_NE(want, nullptr);
    // The format is the field byte less 32, so 36 asks for format 4, the same one as in the direct
    // call above.
    EXPECT_EQ(plain(str({27, 36, 0}), 0, 3), want);
    EXPECT_EQ(plain(str({27, 50, 0}), 0, 3), "");  // format 18: no text
    // The date service is global, so the fixed clock is removed before other tests use it.
    date.setClock(nullptr);
}

TEST(Rtf, EscapesAndFirstParagraph) {
    Doc d;
    EXPECT_EQ(rtf(d, {"a{b}\\c"}), "\\pard\\plain\\cf1 a\\{b\\}\\\\c\\par");
}

TEST(Rtf, SecondParagraphOfTheSameStyleWritesNoControlWord) {
    Doc d;
    // RTF counts font sizes in half points, so 10 points come out as \fs20.
    d.styles.styles[0].chars.size = 10;
    EXPECT_EQ(rtf(d, {"one", "two"}), "\\pard\\plain\\fs20\\cf1 one\\par\ntwo\\par");
}

TEST(Rtf, StyleChangeWritesTheStyleAndItsResolvedAttributes) {
    Doc d;
    // Alignment 1 is centred and becomes \qc. As the style differs from the first paragraph's,
    // both \pard and \plain are written again and the attributes follow in full.
    d.styles.styles[3].para.base.align = 1;
    d.styles.styles[3].chars.styleBits = 0xE6;  // italic
    EXPECT_EQ(rtf(d, {"a", "b"}, nullptr, {0, 3}), "\\pard\\plain\\cf1 a\\par\n\\pard\\plain\\s3\\qc\\cf1\\i b\\par");
}

TEST(Rtf, PardRenamesTheStyleAndPlainReturnsToTheReaderState) {
    Doc d;
    d.styles.styles[2].chars.size = 20;
    qRtfOut out;
    qRtfParaState st;
    auto a = makePara("a", 2);
    // Indents are in millimetres: 10 / 25.4 * 1440 is 566.9, written as \li567 twips. Indent and
    // font belong to this paragraph alone, so the next one of the same style has to shed both.
    specOf(*a).para.base.leftIndent = 10;
    specOf(*a).chars.fontIndex = 3;
    auto b = makePara("b", 2);
    writeParaRtf(*a, out, nullptr, d.styles, st);
    out.put('\n');
    writeParaRtf(*b, out, nullptr, d.styles, st);
    // \pard removes the indent but also the style, hence the repeated \s2. \plain removes font 3
    // but also size and colour, hence the repeated \fs40 and \cf1.
    EXPECT_EQ(out.text(), "\\pard\\plain\\s2\\li567\\f3\\fs40\\cf1 a\\par\n\\pard\\s2\\plain\\fs40\\cf1 b\\par");
}

TEST(Rtf, BoldWordInRunningText) {
    Doc d;
    std::string t = "a " + str({3, 0xDA, 0}) + "bold" + str({3, 0xEA, 0}) + " c";
    // Of the two blanks after \b0 the first ends the control word and the second is text.
    EXPECT_EQ(rtf(d, {t}), "\\pard\\plain\\cf1 a \\b bold\\b0  c\\par");
    // Codes at the very end write nothing.
    EXPECT_EQ(rtf(d, {"x" + str({3, 0xDA, 0})}), "\\pard\\plain\\cf1 x\\par");
    // A font change back to the reference writes "\plain " first.
    std::string f = str({1, 35, 0}) + "x" + str({1, 32, 0}) + "y";
    // Font bytes carry 32 as well: 35 is font 3 and 32 is font 0. \plain also resets the colour,
    // so \cf1 has to follow.
    EXPECT_EQ(rtf(d, {f}), "\\pard\\plain\\cf1 \\f3 x\\plain \\cf1 y\\par");
}

TEST(Rtf, RaisedAndLoweredTextEndsWithNosupersub) {
    Doc d;
    // Raised 2 points, lowered 2 points, normal again.
    const std::string up = str({4, 0x8D, 0}), down = str({4, 0x91, 0}), level = str({4, 0x8F, 0});
    // The middle position is 0x8F; smaller values raise and larger ones lower. Going back to it
    // writes \nosupersub before \plain.
    EXPECT_EQ(rtf(d, {"E = mc" + up + "2" + level + " is famous."}),
              "\\pard\\plain\\cf1 E = mc\\super 2\\nosupersub\\plain \\cf1  is famous.\\par");
    // A direct change from lowered to raised writes only \super; \nosupersub appears once, at the
    // return to the normal position.
    EXPECT_EQ(rtf(d, {"H" + down + "2" + up + "x" + level + "O"}),
              "\\pard\\plain\\cf1 H\\sub 2\\super x\\nosupersub\\plain \\cf1 O\\par");
    // A paragraph of another style after one that ends raised.
    EXPECT_EQ(rtf(d, {"a" + up + "b", "c"}, nullptr, {0, 3}),
              "\\pard\\plain\\cf1 a\\super b\\par\n\\nosupersub\\pard\\plain\\s3\\cf1 c\\par");
}

TEST(Rtf, FieldsCaptionsAndBreaks) {
    Doc d;
    // The "4" of the figure caption and the "7" of the reference stand next to each other, which
    // gives "Figure 47" below. \~ is a control symbol and takes no blank after it, unlike \tab or
    // \page.
    std::string t = str({23, 36, 32, 0, 25, 39, 32, 0, 15, '_', 0, 16, '-', 0, 17, '1', '2', 0, 9, 32, 32, 32, 32, 0,
                         11, 12, 13, 26, 0, 27, 33, 0}) +
                    "e";
    EXPECT_EQ(rtf(d, {t}), "\\pard\\plain\\cf1 Figure 47_?12\\tab \\~\\page \\line \\chpgn \\chdate e\\par");
}

TEST(Rtf, LongParagraphsBreakAtBlanksAfter200Characters) {
    Doc d;
    std::string words;
    for (int i = 0; i < 60; ++i) words += "abcd ";
    std::string out = rtf(d, {words});
    std::size_t nl = out.find('\n');
    ASSERT_NE(nl, std::string::npos);
    // Counted from before the control words: the first blank that makes
    // 201 characters.
    EXPECT_EQ(nl, 201u);
    // The break comes after the blank, which therefore stays part of the text. The control words
    // take 16 characters, so 37 words of five reach 201.
    EXPECT_EQ(out[nl - 1], ' ');
    // A text without blanks offers no place to break and stays on one line, however long.
    std::string word(500, 'w');
    EXPECT_EQ(rtf(d, {word}).find('\n'), std::string::npos);
}

TEST(Rtf, BlockObjectsStandOnLinesOfTheirOwn) {
    Doc d;
    FakeObjects objs;
    objs.kinds[0] = 'G';
    objs.kinds[1] = 'X';
    // Object 0 of kind G gets its own line, object 1 of kind X stays in the text, and index 8 is
    // unknown and vanishes. The equation stores its number 5 before its object index 1, but the
    // fake prints the index first.
    std::string t = "a" + str({21, 32, 32, 0}) + "b" + str({21, 33, 32, 0}) + "c" + str({21, 40, 32, 0}) +
                    str({22, 37, 32, 33, 32, 0}) + "d";
    EXPECT_EQ(rtf(d, {t}, &objs), "\\pard\\plain\\cf1 a\n{\\pict0}\nb{\\pict1}c\n{\\eq1:5}\nd\\par");
}

TEST(Rtf, ParagraphWithoutLayoutStillWritesItsText) {
    Doc d;
    // The paragraph goes from makePara straight to the writer, with no layout call in between.
    auto p = makePara("text");
    qRtfOut out;
    qRtfParaState st;
    writeParaRtf(*p, out, nullptr, d.styles, st);
    EXPECT_EQ(out.text(), "\\pard\\plain\\cf1 text\\par");
}

}  // namespace
