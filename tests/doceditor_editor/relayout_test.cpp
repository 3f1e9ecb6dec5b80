// Relayout requests on a real editor pane with the line engine's fixed-width
// test devices: the request after an edit at the caret (LAYOUT_FROM_LINE in the
// middle of a line, LAYOUT_FROM_LINE_BEFORE in its first word or at its end), the section
// passes and the page each is laid out for, a style change that re-breaks
// only its own paragraphs, the printer page read through the print
// manager's facts, and the deferred operations that start passes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/docbody.h"
#include "doceditor/editor/qdocopcodes.h"
#include "docmodel/lines/qparalayout.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparaquery.h"
#include "editor_fixture.h"
#include "tests/docmodel_lines/lines_helpers.h"

namespace {

class RelayoutTest : public EditorTest {
protected:
    void SetUp() override {
        viewAt96(0, 0);
        ed = std::make_unique<qDocEditor>(nullptr);
        ASSERT_EQ(ed->status(), 0);
        ed->docInfo.lineDevices = &dev;
        // 146.5 mm of line: 346 bytes of 10 pixels at 600 dpi.
        ed->clear();
        runIdle();
    }
    void runIdle(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        tavIdleSteps(*ed, 100000, file, line);
    }
    void setBody(const std::vector<std::string>& texts) {
        ASSERT_TRUE(tavSetBody(*ed, texts));
        runIdle();
    }
    FakeDevices dev;
    std::unique_ptr<qDocEditor> ed;
};

// Words of 9 bytes and a blank: 34 whole words and a part fit a line, so
// line 1 starts at the 35th word (byte 340).
std::string longText(int words) {
    std::string s;
    for (int i = 0; i < words; ++i) s += (i ? " " : "") + std::string(9, char('a' + i % 26));
    return s;
}

TEST_F(RelayoutTest, AnEditAtTheCaretStartsFromItsLineOrTheOneBefore) {
    std::string brk = "first" + std::string(1, char(13)) + "second line";
    setBody({longText(80), brk});
    int p = ed->bodyStart();
    qEditLine& para = *ed->lineAt(p);
    ASSERT_EQ(paraLineCount(para), 3);
    const int32_t line1 = paraLineAt(para, 1)->start;
    const double top = ed->paraSpec(p)->top;
    const double h0 = paraLineHeight(para, 0, ed->docInfo);
    const double second = ed->paraSpec(p + 1)->top + paraLineHeight(*ed->lineAt(p + 1), 0, ed->docInfo);
    struct Case {
        const char* what;
        int para, chr, line;
        bool atEnd;
        int mode, requestLine;
        double y;
    };
    const Case cases[] = {
        {"first line", p, 15, 0, false, 4, 0, top},
        {"middle of line 1", p, line1 + 25, 1, false, 4, 1, top + h0},
        {"first word of line 1", p, line1 + 3, 1, false, 5, 0, top},
        {"first word of line 2", p, paraLineAt(para, 2)->start + 2, 2, false, 5, 1, top + h0},
        {"end of line 1", p, paraLineAt(para, 2)->start, 1, true, 5, 1, top + h0},
        {"after a line break", p + 1, 6, 1, false, 4, 1, second},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setCaret(*ed, c.para, c.chr, c.line, 0, c.atEnd);
        ed->relayoutAtCaret(c.para, c.chr + 1, c.para);
        EXPECT_EQ(ed->layoutCursor.requestMode, c.mode);
        EXPECT_EQ(ed->layoutCursor.requestLine, c.requestLine);
        EXPECT_EQ(ed->layoutCursor.requestPara, c.para);
        EXPECT_NEAR(ed->layoutCursor.requestY, c.y, 1e-9);
        EXPECT_EQ(ed->layoutCursor.requestLastPara, c.para);
        // The caret moves on and the pass is under way.
        EXPECT_EQ(ed->caretInfo.caretChar, c.chr + 1);
        EXPECT_EQ(ed->relayoutRequested, 1);
        runIdle();
    }
}

TEST_F(RelayoutTest, SectionPassesAndTheirPages) {
    struct Case {
        int section, firstEnabled;
        int page;
        qDocSection* section_;
    };
    for (int firstOn = 0; firstOn <= 1; ++firstOn) {
        ed->firstHeaderSection.enabled = firstOn;
        ed->firstFooterSection.enabled = firstOn;
        ed->relayoutSection(DOC_SECTION_HEADER);
        EXPECT_EQ(ed->layoutCursor.requestPage, firstOn ? 2 : 0);
        EXPECT_EQ(ed->layoutCursor.requestInHeader, 1);
        EXPECT_EQ(ed->layoutCursor.requestMode, LAYOUT_SECTION);
        EXPECT_EQ(ed->layoutState.section, &ed->headerSection);
        runIdle();
        ed->relayoutSection(DOC_SECTION_FOOTER);
        EXPECT_EQ(ed->layoutCursor.requestPage, firstOn ? 2 : 0);
        EXPECT_EQ(ed->layoutCursor.requestInFooter, 1);
        EXPECT_EQ(ed->layoutState.section, &ed->footerSection);
        runIdle();
    }
    // A switched-off variant is laid out as its own section and stays off.
    ed->firstHeaderSection.enabled = 0;
    ed->leftFooterSection.enabled = 0;
    ed->relayoutSection(DOC_SECTION_FIRST_HEADER);
    EXPECT_EQ(ed->layoutState.section, &ed->firstHeaderSection);
    EXPECT_EQ(ed->layoutCursor.requestPara, ed->firstHeaderSection.firstPara);
    EXPECT_EQ(ed->firstHeaderSection.enabled, 0);
    runIdle();
    ed->relayoutSection(DOC_SECTION_LEFT_FOOTER, 3);
    EXPECT_EQ(ed->layoutState.section, &ed->leftFooterSection);
    EXPECT_EQ(ed->layoutCursor.requestPage, 1);
    EXPECT_EQ(ed->layoutCursor.requestMode, LAYOUT_STYLE);
    EXPECT_EQ(ed->layoutCursor.requestStyle, 3);
    EXPECT_EQ(ed->leftFooterSection.enabled, 0);
    runIdle();
    // The body from page 0 at the top margin, behind the wait cursor.
    ed->relayoutSection(DOC_SECTION_BODY);
    EXPECT_EQ(ed->layoutCursor.requestPara, ed->bodyStart());
    EXPECT_EQ(ed->waitCursor, 1);
    runIdle();
    EXPECT_EQ(ed->waitCursor, 0);
}

TEST_F(RelayoutTest, AStyleChangeReBreaksOnlyItsParagraphs) {
    // Two paragraphs of one line in the body and one in the header, style 1
    // for the second body paragraph and the header one.
    setBody({"alpha", "beta"});
    int p = ed->bodyStart();
    int h = ed->headerSection.firstPara;
    ed->paraSpec(p + 1)->styleIndex = 1;
    ed->paraSpec(h)->styleIndex = 1;
    ed->relayoutAll(0);
    runIdle();
    // Each gets a second line's worth of text without a relayout.
    std::string more = " " + longText(40);
    for (int para : {p, p + 1, h})
        ASSERT_TRUE(ed->insertChars(para, ed->lineLength(para), more.data(), int(more.size())));
    ed->relayoutStyle(1);
    runIdle();
    EXPECT_EQ(paraLineCount(*ed->lineAt(p)), 1);  // style 0: lines kept
    EXPECT_EQ(paraLineCount(*ed->lineAt(p + 1)), 2);
    EXPECT_EQ(paraLineCount(*ed->lineAt(h)), 2);
    // The style-0 paragraph's lines were placed again, not broken.
    EXPECT_NEAR(ed->paraSpec(p + 1)->top, ed->paraSpec(p)->bottom, 1e-9);
}

TEST_F(RelayoutTest, DeferredOperationsStartPasses) {
    setBody({"alpha", "beta", "gamma"});
    int p = ed->bodyStart();
    ed->queueOp(DOP_RELAYOUT_FROM, p + 1, p + 1);
    ed->idleStep();  // the operation runs and starts the pass
    EXPECT_EQ(ed->layoutCursor.requestMode, LAYOUT_PARAGRAPHS);
    EXPECT_EQ(ed->layoutCursor.requestPara, p + 1);
    EXPECT_NEAR(ed->layoutCursor.requestY, ed->paraSpec(p + 1)->top, 1e-9);
    runIdle();
    ed->queueOp(DOP_REPAGINATE, 0, 0);
    ed->idleStep();
    EXPECT_EQ(ed->layoutCursor.requestMode, LAYOUT_PAGINATE);
    EXPECT_EQ(ed->waitCursor, 1);
    runIdle();
    EXPECT_EQ(ed->waitCursor, 0);
    EXPECT_EQ(ed->layoutPending + ed->relayoutRequested, 0);
    // A request for a paragraph without a format record starts nothing.
    ed->layoutCursor.requestPara = ed->lineCount() - 1;
    EXPECT_EQ(ed->startLayout(), 0);
    EXPECT_EQ(ed->relayoutRequested, 0);
}

TEST_F(RelayoutTest, ThePrinterPageComesFromThePrintManager) {
    EXPECT_DOUBLE_EQ(ed->printerPage[0], 210);
    EXPECT_DOUBLE_EQ(ed->printerPage[1], 297);
    EXPECT_DOUBLE_EQ(ed->printerPage[5], 0);
    // A 600-dpi printer with US Letter paper (5100 x 6600 pixels), 100
    // pixels unprintable left and top, 4900 x 6400 printable.
    qPrinterFacts letter;
    letter.ready = 1;
    letter.dpiX = letter.dpiY = 600;
    letter.pageWidth = 5100;
    letter.pageHeight = 6600;
    letter.offsetX = letter.offsetY = 100;
    letter.printableWidth = 4900;
    letter.printableHeight = 6400;
    letter.name = "Laser";
    docEditorEnv().printerFacts = [&letter] { return letter; };
    qDocEditor on(nullptr);
    ASSERT_EQ(on.status(), 0);
    EXPECT_NEAR(on.printerPage[0], 215.9, 1e-9);
    EXPECT_NEAR(on.printerPage[1], 279.4, 1e-9);
    EXPECT_NEAR(on.printerPage[2], 100 * 25.4 / 600, 1e-9);
    EXPECT_NEAR(on.printerPage[4], 215.9 - 100 * 25.4 / 600 - 4900 * 25.4 / 600, 1e-9);
    EXPECT_NEAR(on.docInfo.pageHeight, 279.4, 1e-9);  // usePrinterPage is on by default
    EXPECT_NEAR(on.docInfo.pageWidth, 215.9, 1e-9);
    // Lines are still measured on the fixed device.
    EXPECT_NEAR(on.docInfo.printerXScale, 600 / 25.4, 1e-12);
    // The same printer and page again: nothing to do; another name: a change.
    EXPECT_EQ(on.readPrinterPage(), 0);
    letter.name = "Other";
    EXPECT_EQ(on.readPrinterPage(), 1);
    // While the editor is busy the update waits in the queue, once.
    letter.pageHeight = 7000;
    on.queueOp(DOP_SYNC_FORMAT, 0, 0);
    on.updatePrinterPage();
    on.updatePrinterPage();
    EXPECT_NEAR(on.docInfo.pageHeight, 279.4, 1e-9);
    int32_t code = 0, a = 0, b = 0, printerOps = 0;
    while (on.opQueue.pop(code, a, b)) printerOps += code == DOP_PRINTER_PAGE;
    EXPECT_EQ(printerOps, 1);
    on.setIdleActive(0);
    on.updatePrinterPage();  // idle: at once
    EXPECT_NEAR(on.docInfo.pageHeight, 7000 * 25.4 / 600, 1e-9);
    // Without usePrinterPage the paper stays.
    docEditorEnv().options.usePrinterPage = 0;
    qDocEditor off(nullptr);
    EXPECT_NEAR(off.printerPage[0], 215.9, 1e-9);
    EXPECT_DOUBLE_EQ(off.docInfo.pageWidth, 210);
    EXPECT_DOUBLE_EQ(off.docInfo.pageHeight, 297);
}

TEST_F(RelayoutTest, HeaderRepaintsReachTheVisiblePagesOfTheirVariant) {
    viewAt96(0, 1);
    qDocEditor tall(nullptr);
    ASSERT_EQ(tall.status(), 0);
    tall.show();
    tall.setClientSize(800, 3000);
    zApp::instance().processEvents();
    tall.showActualSize();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(tall.pages.appendPage());
    // Four pages; the window shows pages 0-2 (1139 pixel rows a page), the
    // header areas of all three.
    ASSERT_EQ(tall.pageIndexAt(tall.rowToY(tall.textArea().bottom)), 2);
    struct Case {
        int first, left;
        long headers;                  // areas repainted by repaintHeaders
        std::vector<long> perVariant;  // first (k 0), left (k 1), main (k 2)
    };
    const Case cases[] = {
        {0, 0, 3, {3, 3, 3}},  // every variant call falls to the main header: every page
        {1, 0, 3, {1, 2, 2}},  // first page alone; the main one on pages 1 and 2
        {0, 1, 3, {2, 1, 2}},  // left pages 1; main on 0 and 2
        {1, 1, 3, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first * 2 + c.left);
        tall.firstHeaderSection.enabled = c.first;
        tall.leftHeaderSection.enabled = c.left;
        long before = tall.sectionAreaRepaints;
        tall.repaintHeaders();
        EXPECT_EQ(tall.sectionAreaRepaints - before, c.headers);
        for (int k = 0; k < 3; ++k) {
            before = tall.sectionAreaRepaints;
            tall.repaintSectionAreas(1, k);
            EXPECT_EQ(tall.sectionAreaRepaints - before, c.perVariant[k]) << k;
        }
    }
    // Everything off: nothing.
    tall.headerSection.enabled = tall.firstHeaderSection.enabled = tall.leftHeaderSection.enabled = 0;
    long before = tall.sectionAreaRepaints;
    tall.repaintHeaders();
    tall.repaintSectionAreas(1, 2);
    EXPECT_EQ(tall.sectionAreaRepaints, before);
}

}  // namespace
