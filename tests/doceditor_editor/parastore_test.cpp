// The paragraph store: the fourteen lines of a cleared document, the section
// and page starts that follow inserted and removed paragraphs (edits and
// undo), the paragraph limit and its message, the paragraph primitives'
// attribute rules, and the section records on file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../common/tavtest.h"
#include "doceditor/editor/qdocopcodes.h"
#include "docmodel/qparaformat.h"
#include "editor_fixture.h"
#include "foundation/qstream.h"
#include "tests/common/tavtest.h"

namespace {

class StoreTest : public EditorTest {
protected:
    void SetUp() override {
        ed = std::make_unique<qDocEditor>(nullptr);
        ASSERT_EQ(ed->status(), 0);
        ed->clear();
        ASSERT_EQ(ed->lineCount(), 14);
    }
    std::vector<int32_t> starts() {
        std::vector<int32_t> v;
        for (int s = 0; s < 6; ++s) v.push_back(ed->sectionRecord(s)->firstPara);
        return v;
    }
    // Gives the body three more pages starting at body paragraphs.
    void addPages(std::initializer_list<std::pair<int, int>> firsts) {
        for (auto [para, line] : firsts) {
            ASSERT_TRUE(ed->pages.appendPage());
            qPageEntry& e = ed->pages.pageAt(ed->pages.pageCount - 1);
            e.firstPara = para;
            e.firstLine = line;
        }
    }
    std::vector<int32_t> pageStarts() {
        std::vector<int32_t> v;
        for (int n = 0; n < ed->pages.pageCount; ++n) v.push_back(ed->pages.pageAt(n).firstPara);
        return v;
    }
    std::string text(int line) { return std::string(ed->lineAt(line)->text ? ed->lineAt(line)->text : "", ed->lineLength(line)); }
    std::unique_ptr<qDocEditor> ed;
};

TEST_F(StoreTest, AClearedDocumentHoldsFourteenLines) {
    EXPECT_EQ(starts(), (std::vector<int32_t>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(ed->bodyStart(), 12);
    for (int line = 0; line < 14; ++line) {
        qParaSpec* ps = ed->paraSpec(line);
        EXPECT_EQ(ps != nullptr, line % 2 == 0) << line;
        EXPECT_EQ(ed->lineLength(line), 0);
        if (ps) {
            EXPECT_EQ(ps->styleIndex, 0);
            EXPECT_EQ(ps->para.base, qParaAttrBase{});
            EXPECT_EQ(ps->chars, (qCharAttr{223, 223, 223, 112, 0xFF}));
        }
    }
    EXPECT_EQ(ed->caretInfo.caretPara, 12);
    EXPECT_EQ(ed->sectionOfLine(5), 2);
    EXPECT_EQ(ed->sectionOfLine(12), 6);
    // Clearing is not undoable.
    EXPECT_EQ(ed->qTextStream::canUndo(), 0);
    // Every section is laid out again, then the caret and the format bar
    // follow.
    std::vector<std::pair<int, int>> queued;
    int32_t code, first, second;
    while (ed->opQueue.pop(code, first, second)) queued.push_back({code, first});
    std::vector<std::pair<int, int>> expect;
    for (int s = 0; s <= 6; ++s) expect.push_back({DOP_RELAYOUT_SECTION, s});
    expect.push_back({DOP_PLACE_CARET, 0});
    expect.push_back({DOP_SYNC_FORMAT, 0});
    EXPECT_EQ(queued, expect);
    EXPECT_EQ(ed->idleTaskActive, 1);
}

TEST_F(StoreTest, InsertsShiftOnlyWhatLiesAfter) {
    ASSERT_TRUE(ed->insertLineAfter(12, "b", 1));
    ASSERT_TRUE(ed->insertLineAfter(13, "c", 1));
    addPages({{13, 0}, {14, 2}});
    ed->relayoutFrom = 13;

    // At the body's first line: the new paragraph becomes the body's first.
    ASSERT_TRUE(ed->insertLine(12, "a", 1));
    EXPECT_EQ(starts(), (std::vector<int32_t>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(pageStarts(), (std::vector<int32_t>{12, 14, 15}));
    EXPECT_EQ(ed->relayoutFrom, 14);
    EXPECT_EQ(text(12), "a");

    // In the header: five section starts and every page.
    ASSERT_TRUE(ed->insertLineAfter(0, "h", 1));
    EXPECT_EQ(starts(), (std::vector<int32_t>{0, 3, 5, 7, 9, 11}));
    EXPECT_EQ(pageStarts(), (std::vector<int32_t>{13, 15, 16}));
    EXPECT_EQ(ed->relayoutFrom, 15);

    // In the first-page footer: the left-page footer and the pages.
    ASSERT_TRUE(ed->insertLine(9, "f", 1));
    EXPECT_EQ(starts(), (std::vector<int32_t>{0, 3, 5, 7, 9, 12}));
    EXPECT_EQ(pageStarts(), (std::vector<int32_t>{14, 16, 17}));
    EXPECT_EQ(ed->sectionOfLine(9), 4);

    // A page that starts inside its paragraph (line 2) moves with it even
    // when the insertion lands right at that paragraph.
    ASSERT_TRUE(ed->insertLine(17, "x", 1));
    EXPECT_EQ(pageStarts(), (std::vector<int32_t>{14, 16, 18}));
    ASSERT_TRUE(ed->insertLine(16, "y", 1));
    EXPECT_EQ(pageStarts(), (std::vector<int32_t>{14, 16, 19}));
}

TEST_F(StoreTest, RemovalsShiftBack) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ed->insertLineAfter(12 + i, "p", 1));
    addPages({{14, 0}, {15, 0}});
    ed->relayoutFrom = 15;
    // The last paragraph before page 2's first: page 2 moves down by one,
    // page 1, starting at the removed paragraph, keeps its index.
    ASSERT_TRUE(ed->deleteLine(14));
    EXPECT_EQ(pageStarts(), (std::vector<int32_t>{12, 14, 14}));
    EXPECT_EQ(ed->relayoutFrom, 14);
    // A header paragraph: every later start.
    ASSERT_TRUE(ed->insertLineAfter(0, "h", 1));
    ASSERT_TRUE(ed->deleteLine(1));
    EXPECT_EQ(starts(), (std::vector<int32_t>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(pageStarts(), (std::vector<int32_t>{12, 14, 14}));
    // A terminator is not a paragraph.
    EXPECT_EQ(ed->deleteLine(1), 0);
    EXPECT_EQ(ed->lineCount(), 16);
}

TEST_F(StoreTest, UndoAndRedoKeepSpecsAndStarts) {
    ASSERT_TRUE(ed->insertLineAfter(0, "header", 6));
    ed->paraSpec(1)->styleIndex = 4;
    ed->closeGroup();
    ASSERT_TRUE(ed->deleteLine(1));
    ed->closeGroup();
    EXPECT_EQ(starts(), (std::vector<int32_t>{0, 2, 4, 6, 8, 10}));
    ed->qTextStream::undo();
    ASSERT_EQ(ed->lineCount(), 15);
    EXPECT_EQ(starts(), (std::vector<int32_t>{0, 3, 5, 7, 9, 11}));
    EXPECT_EQ(ed->bodyStart(), 13);
    ASSERT_NE(ed->paraSpec(1), nullptr);
    EXPECT_EQ(ed->paraSpec(1)->styleIndex, 4);
    EXPECT_EQ(text(1), "header");
    ed->qTextStream::redo();
    EXPECT_EQ(ed->lineCount(), 14);
    EXPECT_EQ(starts(), (std::vector<int32_t>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(ed->bodyStart(), 12);
}

TEST_F(StoreTest, ParagraphLimit) {
    std::string big(32667, 'x');
    ASSERT_TRUE(ed->insertChars(12, 0, big.data(), int(big.size())));
    EXPECT_EQ(ed->lineLength(12), 32667);
    EXPECT_TRUE(ui.requests().empty());
    EXPECT_EQ(ed->insertChar(12, 0, 'y'), 0);
    ASSERT_EQ(messages(), (std::vector<std::string>{"Paragraph size limit exceeded"}));
    EXPECT_EQ(ui.requests()[0].caption, "Tavoret");
    EXPECT_EQ(ed->lineLength(12), 32667);
    // A new paragraph one byte too long leaves no line behind.
    std::string over(32668, 'z');
    EXPECT_EQ(ed->insertLineAfter(12, over.data(), int(over.size())), 0);
    EXPECT_EQ(ed->lineCount(), 14);
    EXPECT_EQ(messages().size(), 2u);
    // Program output is refused silently.
    ed->outputMode = 1;
    EXPECT_EQ(ed->insertChar(12, 0, 'y'), 0);
    EXPECT_EQ(messages().size(), 2u);
}

TEST_F(StoreTest, NewParagraphsTakeTheirNeighbourFormat) {
    qParaSpec* title = ed->paraSpec(12);
    title->styleIndex = 1;
    title->para.base.align = 2;
    title->top = 10;
    title->bottom = 20;
    // Empty after a title: Normal with nothing set.
    ASSERT_TRUE(ed->insertLineAfter(12, "", 0));
    EXPECT_EQ(ed->paraSpec(13)->styleIndex, 0);
    EXPECT_EQ(ed->paraSpec(13)->para.base.align, PARA_INHERIT);
    EXPECT_DOUBLE_EQ(ed->paraSpec(13)->top, 20);
    // The tail of a split title keeps the title.
    ASSERT_TRUE(ed->insertLineAfter(12, "tail", 4));
    EXPECT_EQ(ed->paraSpec(13)->styleIndex, 1);
    EXPECT_EQ(ed->paraSpec(13)->para.base.align, 2);
    // Before a paragraph: from the one after, at its top.
    ASSERT_TRUE(ed->insertLine(12, "head", 4));
    EXPECT_EQ(ed->paraSpec(12)->styleIndex, 1);
    EXPECT_DOUBLE_EQ(ed->paraSpec(12)->bottom, 10);
    ASSERT_TRUE(ed->insertLine(12, "", 0));
    EXPECT_EQ(ed->paraSpec(12)->styleIndex, 0);
}

TEST_F(StoreTest, JoiningCarriesTheNextParagraphsFormat) {
    ASSERT_TRUE(ed->insertLineAfter(12, "second", 6));
    ASSERT_TRUE(ed->insertChars(12, 0, "first", 5));
    qParaSpec* second = ed->paraSpec(13);
    second->styleIndex = 5;
    second->para.base.spaceBefore = 7;
    ed->closeGroup();
    long before = ed->ops->log->size();
    ASSERT_TRUE(ed->joinNextLine(12, 5, 0));
    EXPECT_EQ(text(12), "firstsecond");
    EXPECT_EQ(ed->paraSpec(12)->styleIndex, 5);
    EXPECT_EQ(ed->paraSpec(12)->para.base.spaceBefore, 7);
    EXPECT_EQ(ed->lineCount(), 14);
    // After the join's own operations: the style record (old 0, new 5)
    // and the attribute record (old and new, no stops: 39 bytes).
    long size = ed->ops->log->size();
    ASSERT_GT(size, before + 2);
    const qOpRecord* style = ed->ops->log->at(size - 2);
    const qOpRecord* attr = ed->ops->log->at(size - 1);
    // (The records are packed: read them into aligned copies.)
    const int styleCode = style->code, styleLine = style->line, styleCount = style->count;
    const int attrCode = attr->code, attrCount = attr->count;
    EXPECT_EQ(styleCode, 14 + 6);
    EXPECT_EQ(styleLine, 12);
    EXPECT_EQ(styleCount, 3);
    EXPECT_EQ(attrCode, 15 + 6);
    EXPECT_EQ(attrCount, 39);

    // An empty paragraph goes, the next keeps its own format.
    ASSERT_TRUE(ed->insertLine(12, "", 0));
    ed->paraSpec(12)->styleIndex = 2;
    ASSERT_TRUE(ed->joinNextLine(12, 0, 0));
    EXPECT_EQ(text(12), "firstsecond");
    EXPECT_EQ(ed->paraSpec(12)->styleIndex, 5);
}

TEST_F(StoreTest, SectionRecordsRoundTrip) {
    // A font code between the words: code, operand, terminator.
    ASSERT_TRUE(ed->insertChars(12, 0, "one\x01!\0two", 9));
    ASSERT_TRUE(ed->insertLineAfter(12, "", 0));
    ASSERT_TRUE(ed->insertLineAfter(13, "three", 5));
    ed->paraSpec(14)->styleIndex = 3;
    ed->paraSpec(14)->para.tabs.setTab(1, 25.0, 0.1);
    ed->paraSpec(14)->chars = qCharAttr{1, 14, 0, 0, 0xDA};
    std::string first = tavTmpPath("a.bin"), second = tavTmpPath("b.bin");
    {
        qFileStream out(first, 'w');
        ASSERT_EQ(ed->writeSectionParagraphs(ed->bodyStart(), out), 1);
    }
    qDocEditor other(nullptr);
    int32_t start = -1;
    {
        qFileStream in(first, 'r');
        ASSERT_EQ(other.readSectionParagraphs(start, in), 1);
    }
    EXPECT_EQ(start, 0);
    ASSERT_EQ(other.lineCount(), 4);
    EXPECT_EQ(other.paraSpec(3), nullptr);
    EXPECT_EQ(other.lineLength(0), 9);
    {
        qFileStream out(second, 'w');
        ASSERT_EQ(other.writeSectionParagraphs(0, out), 1);
    }
    EXPECT_EQ(tavFileBytes<std::vector<unsigned char>>(first), tavFileBytes<std::vector<unsigned char>>(second));
    // Three records of 31 bytes (tag, length, style, attributes of 18, stop
    // count, character record of 6), one tab stop, 14 text bytes, the end.
    EXPECT_EQ(tavFileBytes<std::vector<unsigned char>>(first).size(), 3u * 31 + 5 + 14 + 3);

    // A section without paragraphs writes the end record alone.
    {
        qFileStream out(second, 'w');
        ASSERT_EQ(ed->writeSectionParagraphs(13 + 2, out), 1);  // the body's terminator
    }
    EXPECT_EQ(tavFileBytes<std::vector<unsigned char>>(second), (std::vector<unsigned char>{0x05, 0xFF, 0xFF}));
}

TEST_F(StoreTest, SevenSectionsWrittenAndReadInStoreOrder) {
    ASSERT_TRUE(ed->insertChars(2, 0, "first-page header", 17));
    ASSERT_TRUE(ed->insertLineAfter(8, "footer 2", 8));
    ASSERT_TRUE(ed->insertChars(13, 0, "body", 4));
    std::string path = tavTmpPath("doc.bin");
    {
        qFileStream out(path, 'w');
        ASSERT_EQ(ed->writeBinary(out), 1);
    }
    qDocEditor other(nullptr);
    {
        qFileStream in(path, 'r');
        for (int s = 0; s < 7; ++s) {
            int32_t start = -1;
            ASSERT_EQ(other.readSectionParagraphs(start, in), 1) << s;
            if (s < 6) other.sectionRecord(s)->firstPara = start;
            else other.pages.pageAt(0).firstPara = start;
        }
    }
    ASSERT_EQ(other.lineCount(), ed->lineCount());
    EXPECT_EQ(other.sectionOfLine(2), 1);
    EXPECT_EQ(std::string(other.lineAt(2)->text, 17), "first-page header");
    EXPECT_EQ(other.sectionRecord(4)->firstPara, 8);
    EXPECT_EQ(std::string(other.lineAt(9)->text, 8), "footer 2");
    EXPECT_EQ(other.bodyStart(), 13);
    EXPECT_EQ(std::string(other.lineAt(13)->text, 4), "body");
    // Clearing again gives the fourteen lines back.
    other.clear();
    EXPECT_EQ(other.lineCount(), 14);
    EXPECT_EQ(other.bodyStart(), 12);
    EXPECT_EQ(other.pages.pageCount, 1);
}

TEST_F(StoreTest, ReadingRefusesBadRecords) {
    std::string path = tavTmpPath("bad.bin");
    auto record = [](int16_t length) {
        std::vector<unsigned char> b = {5, uint8_t(length & 0xFF), uint8_t((length >> 8) & 0xFF), 0, 6};
        // The five byte fields and the three indents inherit (-1e38).
        for (int i = 0; i < 5; ++i) b.push_back(0xFF);
        const float inherit = -1e38f;
        unsigned char raw[4];
        std::memcpy(raw, &inherit, 4);
        for (int i = 0; i < 3; ++i) b.insert(b.end(), raw, raw + 4);
        b.insert(b.end(), {8, 0, 0, 7, 223, 223, 223, 112, 0xFF});
        return b;
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        int result;
        int lines;
    };
    std::vector<unsigned char> tooLong = record(32668);
    tooLong.resize(tooLong.size() + 32668, 'a');
    std::vector<unsigned char> fits = record(32667);
    fits.resize(fits.size() + 32667, 'a');
    fits.insert(fits.end(), {5, 0xFF, 0xFF});
    std::vector<unsigned char> wrongTag = record(0);
    wrongTag[0] = 4;
    std::vector<unsigned char> belowEnd = record(-2);
    std::vector<unsigned char> shortText = record(10);
    shortText.insert(shortText.end(), {'a', 'b'});
    Case cases[] = {{"fits", fits, 1, 2},
                    {"too long", tooLong, 0, 0},
                    {"wrong tag", wrongTag, 0, 0},
                    {"below -1", belowEnd, 0, 0},
                    {"short text", shortText, 0, -1}};
    for (const Case& c : cases) {
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        }
        qDocEditor other(nullptr);
        int32_t start = -1;
        qFileStream in(path, 'r');
        EXPECT_EQ(other.readSectionParagraphs(start, in), c.result) << c.what;
        if (c.lines >= 0) {
            EXPECT_EQ(other.lineCount(), c.lines) << c.what;
        }
    }
}

TEST_F(StoreTest, UndoQueriesNeedBothLogs) {
    ASSERT_TRUE(ed->insertChars(12, 0, "abc", 3));
    ed->closeGroup();
    EXPECT_EQ(ed->qTextStream::canUndo(), 1);
    EXPECT_EQ(ed->canUndo(), 0);  // no selection step yet
    ed->selUndo.push(12, 0, 12, 3, 0, 0);
    EXPECT_EQ(ed->canUndo(), 1);
    EXPECT_EQ(ed->canRedo(), 0);
}

}  // namespace
