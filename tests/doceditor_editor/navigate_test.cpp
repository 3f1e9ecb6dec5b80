// Caret navigation and the mouse on a real editor pane at 96 dpi, driven
// by QTest key and mouse events on the pane's surface (qtevents.h), with the fixed-width
// test devices: key by key the caret's section, page, paragraph and
// character are checked - into and out of headers and footers with the
// margins shown, across pages with them hidden, the Shift forms, the first
// and last lines, PageUp at the top, a selection collapsed by Left and
// Right, Shift+End over a paragraph end; clicks in a header area, the
// focusing click, double clicks on words and blanks, a drag below the
// window that scrolls a line per idle step, keys in a read-only document,
// keys queued while layout runs, and the Insert key's typing mode.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/docbody.h"
#include "doceditor/editor/qdocopcodes.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "editor_fixture.h"
#include "platform/qt/zpane.h"
#include "tests/doceditor_editor/qtevents.h"
#include "tests/docmodel_lines/lines_helpers.h"
#include "ui/qmdiframe.h"
#include "ui/qpanescroller.h"
#include "ui/qstatusbar.h"

namespace {

constexpr int kRows = 19;

// Where the caret stands: header, footer, page, paragraph, character.
struct At {
    int header, footer, page, para, chr;
    bool operator==(const At&) const = default;
};

void PrintTo(const At& a, std::ostream* os) {
    *os << "{h" << a.header << " f" << a.footer << " page " << a.page << " para " << a.para << " chr " << a.chr << "}";
}

class NavTest : public EditorTest {
protected:
    void open(int margins) {
        viewAt96(0, margins);
        ed = std::make_unique<qDocEditor>(nullptr);
        ASSERT_EQ(ed->status(), 0);
        ed->docInfo.lineDevices = &dev;
        ed->show();
        ed->setClientSize(800, 600);
        ed->setFocus();
        zApp::instance().processEvents();
        ed->showActualSize();
        // Lines 36 points high: 19 to a page body of 931 pixels.
        qStyleAttr& s = ed->docInfo.styleTable.style(0);
        s.para.base.lineSpacing = 36;
        s.para.base.keep = 0;
        s.para.base.spaceBefore = s.para.base.spaceAfter = 0;
        ed->clear();
        runIdle();
    }
    // Header, footer and body texts; body paragraphs ending in a page
    // break begin a page after them.
    void build(const std::vector<std::string>& body, const std::string& header = "head",
               const std::string& footer = "foot") {
        setSection(ed->headerSection.firstPara, header);
        setSection(ed->footerSection.firstPara, footer);
        int b = ed->bodyStart();
        for (std::size_t i = 0; i < body.size(); ++i)
            ASSERT_TRUE(ed->insertLine(b + int(i), body[i].data(), int(body[i].size())));
        ASSERT_TRUE(ed->deleteLine(b + int(body.size())));
        ed->relayoutAll(0);
        runIdle();
    }
    void setSection(int first, const std::string& text) {
        ASSERT_TRUE(ed->insertChars(first, 0, text.data(), int(text.size())));
    }
    // n paragraphs "line k", one line each.
    static std::vector<std::string> lines(int n) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) v.push_back("line " + std::to_string(i));
        return v;
    }
    int runIdle(int limit = 100000, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        return tavIdleSteps(*ed, limit, file, line);
    }
    void key(TestKey k, int mods = 0) {
        testKey(*ed, k, mods);
        runIdle();
    }
    int para(int i) const { return ed->bodyStart() + i; }
    // Idle rounds until the pane's first-click guard is over.
    void settle() {
        ASSERT_TRUE(tavWaitOutFirstClickGuard(*ed));
    }
    // The caret at a paragraph and character, scrolled into view.
    bool placeAt(int p, int chr) {
        if (!ed->placeCaretAt(p, chr)) return false;
        ed->ensureCaretVisible();
        return true;
    }
    At at() const {
        const qDocPosInfo& c = ed->caretInfo;
        return {c.caretInHeader, c.caretInFooter, c.caretPage, c.caretPara, c.caretChar};
    }
    // Client pixel of a document point.
    zPoint pixel(double x, double y) const {
        return zPoint{ed->docInfo.deviceX + int(std::floor((x - ed->docInfo.xOrigin) * ed->docInfo.xScale)),
                      ed->pixelRow(y)};
    }
    double pitch() const { return ed->view.viewPageHeight + ed->view.pageGap; }

    FakeDevices dev;
    std::unique_ptr<qDocEditor> ed;
};


TEST_F(NavTest, UpAndDownThroughHeadersAndFootersWithMarginsShown) {
    open(1);
    build(lines(25));
    ASSERT_EQ(ed->pages.pageCount, 2);
    ASSERT_EQ(ed->pages.pageAt(1).firstPara, para(kRows));
    const int head = ed->headerSection.firstPara, foot = ed->footerSection.firstPara;
    ASSERT_TRUE(placeAt(para(kRows), 0));
    EXPECT_EQ(at(), (At{0, 0, 1, para(kRows), 0}));
    key(TestKey::Up);  // into page 1's header
    EXPECT_EQ(at(), (At{1, 0, 1, head, 0}));
    key(TestKey::Up);  // from the header's first line to page 0's footer
    EXPECT_EQ(at(), (At{0, 1, 0, foot, 0}));
    key(TestKey::Up);  // from the footer's first line into the body above
    EXPECT_EQ(at(), (At{0, 0, 0, para(kRows - 1), 0}));
    key(TestKey::Down);  // from the last body line into the footer
    EXPECT_EQ(at(), (At{0, 1, 0, foot, 0}));
    key(TestKey::Down);  // from the footer's last line to the next page's top
    EXPECT_EQ(at(), (At{1, 0, 1, head, 0}));
    key(TestKey::Down);  // out of the header into the body
    EXPECT_EQ(at(), (At{0, 0, 1, para(kRows), 0}));
    key(TestKey::Down);
    EXPECT_EQ(at(), (At{0, 0, 1, para(kRows + 1), 0}));
    // Shift+Up at the top of page 1's body goes to page 0's body, not the
    // header, and the selection reaches there.
    key(TestKey::Up);
    key(TestKey::Up, TEST_SHIFT);
    EXPECT_EQ(at(), (At{0, 0, 0, para(kRows - 1), 0}));
    EXPECT_FALSE(ed->selInfo.empty());
    EXPECT_EQ(ed->selInfo.selEnd->para, para(kRows));
    // Shift+Down goes back over the page break, not into the footer: the
    // selection is empty again.
    key(TestKey::Down, TEST_SHIFT);
    EXPECT_EQ(at(), (At{0, 0, 1, para(kRows), 0}));
    EXPECT_TRUE(ed->selInfo.empty());
}

TEST_F(NavTest, AcrossPagesWithMarginsHidden) {
    open(0);
    build(lines(25));
    ASSERT_EQ(ed->pages.pageAt(1).firstPara, para(kRows));
    ASSERT_TRUE(placeAt(para(kRows), 2));
    key(TestKey::Up);
    EXPECT_EQ(at(), (At{0, 0, 0, para(kRows - 1), 2}));
    key(TestKey::Down);
    EXPECT_EQ(at(), (At{0, 0, 1, para(kRows), 2}));
}

TEST_F(NavTest, FirstAndLastLinesAndTheirShiftForms) {
    open(0);
    build({"alpha", "beta"});
    ASSERT_TRUE(placeAt(para(0), 3));
    key(TestKey::Up);  // first line of the document: nothing
    EXPECT_EQ(at(), (At{0, 0, 0, para(0), 3}));
    key(TestKey::Up, TEST_SHIFT);  // to the line's start
    EXPECT_EQ(at().chr, 0);
    EXPECT_EQ(ed->selInfo.selStart->chr, 0);
    EXPECT_EQ(ed->selInfo.selEnd->chr, 3);
    ASSERT_TRUE(placeAt(para(1), 1));
    ed->clearSelection();
    key(TestKey::Right);  // one step
    EXPECT_EQ(at().chr, 2);
    key(TestKey::Down);  // last line of the last page: nothing
    EXPECT_EQ(at(), (At{0, 0, 0, para(1), 2}));
    key(TestKey::Down, TEST_SHIFT);  // to the line's end
    EXPECT_EQ(at().chr, 4);
    EXPECT_EQ(ed->selInfo.selEnd->chr, 4);
    // Shift+End at the paragraph end takes the paragraph end in.
    key(TestKey::End, TEST_SHIFT);
    EXPECT_EQ(ed->selInfo.selEnd->chr, 5);
    // Left without Shift only collapses; the caret stays.
    key(TestKey::Left);
    EXPECT_TRUE(ed->selInfo.empty());
    EXPECT_EQ(at().para, para(1));
    EXPECT_EQ(at().chr, 4);
    key(TestKey::Left);
    EXPECT_EQ(at().chr, 3);
    // Shift+Right then Right: collapsed, no step.
    key(TestKey::Right, TEST_SHIFT);
    EXPECT_FALSE(ed->selInfo.empty());
    key(TestKey::Right);
    EXPECT_TRUE(ed->selInfo.empty());
    EXPECT_EQ(at().chr, 4);
}

TEST_F(NavTest, PageUpAtTheTopLeavesTheCaret) {
    open(0);
    build({"alpha", "beta"});
    ASSERT_TRUE(placeAt(para(1), 2));
    const int line = ed->scroller().firstLine;
    key(TestKey::PageUp);
    EXPECT_EQ(at(), (At{0, 0, 0, para(1), 2}));
    EXPECT_EQ(ed->scroller().firstLine, line);
}

TEST_F(NavTest, PageDownMovesTheViewAndTheCaret) {
    open(0);
    build(lines(6 * kRows));
    ASSERT_TRUE(placeAt(para(0), 0));
    const int line = ed->scroller().firstLine;
    key(TestKey::PageDown);
    EXPECT_GT(ed->scroller().firstLine, line);
    // The caret goes to the window's top line.
    const int top = at().para;
    EXPECT_GT(top, para(5));
    const zRect r = ed->textClientRect();
    EXPECT_GE(ed->caretInfo.caretY, r.top);
    EXPECT_LT(ed->caretInfo.caretY, r.top + 48);  // one 36-point line
    // PageUp: the view back, the caret to the window's bottom line.
    key(TestKey::PageUp);
    EXPECT_EQ(ed->scroller().firstLine, line);
    EXPECT_GT(ed->caretInfo.caretY, r.bottom - 2 * 48);
}

TEST_F(NavTest, AClickInPageOnesHeaderAreaWithAFirstPageHeader) {
    open(1);
    build(lines(25), "main head");
    ed->firstHeaderSection.enabled = 1;
    setSection(ed->firstHeaderSection.firstPara, "first head");
    ed->relayoutAll(0);
    runIdle();
    // The click guard of a fresh focus goes first.
    settle();
    const double y = pitch() + ed->headerSection.distance + 1.0;
    ed->scroller().scrollToLine(int((pitch() - 2) * ed->docInfo.yScale / ed->view.scrollRowPx));
    ed->updateViewTop();
    zPoint p = pixel(40, y);
    testClick(*ed, p.x, p.y);
    EXPECT_EQ(at().header, 1);
    EXPECT_EQ(at().page, 1);
    EXPECT_EQ(at().para, ed->headerSection.firstPara);  // page 1 shows the main header
}

TEST_F(NavTest, KeysScrollAReadOnlyDocument) {
    open(0);
    build(lines(3 * kRows));
    ASSERT_TRUE(placeAt(para(0), 1));
    ed->editable = 0;
    const At before = at();
    const int line = ed->scroller().firstLine, column = ed->scroller().firstColumn;
    key(TestKey::Down);
    EXPECT_EQ(ed->scroller().firstLine, line + 1);
    key(TestKey::Left);
    EXPECT_EQ(ed->scroller().firstColumn, column - 1);
    key(TestKey::PageDown);
    EXPECT_GT(ed->scroller().firstLine, line + 1);
    key(TestKey::Home, TEST_CTRL);
    EXPECT_EQ(ed->scroller().firstLine, 0);
    EXPECT_EQ(at(), before);
}

TEST_F(NavTest, CtrlUpAndDownScrollWithoutMovingTheCaret) {
    open(0);
    build(lines(25));
    ASSERT_TRUE(placeAt(para(1), 1));
    const At before = at();
    const int line = ed->scroller().firstLine;
    key(TestKey::Down, TEST_CTRL);
    EXPECT_EQ(ed->scroller().firstLine, line + 1);
    key(TestKey::Up, TEST_CTRL);
    EXPECT_EQ(ed->scroller().firstLine, line);
    EXPECT_EQ(at(), before);
}

TEST_F(NavTest, AKeyWhileLayoutRunsIsQueued) {
    open(0);
    build({"alpha", "beta"});
    ASSERT_TRUE(placeAt(para(0), 1));
    ed->relayoutSection(DOC_SECTION_BODY);  // busy
    testKey(*ed, TestKey::Right);
    EXPECT_TRUE(ed->opQueue.contains(DOP_KEY));
    EXPECT_EQ(at().chr, 1);
    runIdle();
    EXPECT_EQ(at().chr, 2);
}

TEST_F(NavTest, InsertTogglesTheTypingModeOnTheStatusBar) {
    open(0);
    build({"alpha"});
    qMDIAppFrame frame("Tavoret");
    qProgStatusBar bar(&frame);
    docEditorEnv().statusBar = &bar;
    applyInsertMode(1);
    key(TestKey::Insert);
    EXPECT_EQ(docEditorEnv().insertMode, 0);
    EXPECT_EQ(bar.insertModeShown(), 0);
    key(TestKey::Insert);
    EXPECT_EQ(docEditorEnv().insertMode, 1);
    EXPECT_EQ(bar.insertModeShown(), 1);
    docEditorEnv().statusBar = nullptr;
}

// ---------------------------------------------------------------- mouse

TEST_F(NavTest, DoubleClicksTakeWordsAndOneBlank) {
    open(0);
    build({"ab1c, de  fg"});
    settle();
    const double lineY = ed->paraSpec(para(0))->top + 1.0;
    // x of a character: the text starts at the left margin; each byte is
    // 10 display pixels wide on the test device.
    auto charPoint = [&](int i) {
        zPoint p = pixel(ed->docInfo.leftMargin, lineY);
        return zPoint{p.x + i * 10 + 3, p.y};
    };
    struct Case {
        int at, from, to;
    } cases[] = {
        {1, 0, 4},   // letters and digits, not the comma
        {4, 4, 5},   // the comma alone
        {8, 8, 9},   // between two blanks: one blank
        {10, 10, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        zPoint p = charPoint(c.at);
        testDoubleClick(*ed, p.x, p.y);
        EXPECT_EQ(ed->selInfo.selStart->chr, c.from);
        EXPECT_EQ(ed->selInfo.selEnd->chr, c.to);
    }
}

TEST_F(NavTest, TheFocusingClickDoesNothingElse) {
    open(0);
    build({"alpha beta", "gamma"});
    ASSERT_TRUE(placeAt(para(0), 1));
    // Focus elsewhere, then a click that brings it back.
    TestFocusThief other;
    ASSERT_FALSE(ed->paneHasFocus());
    const At before = at();
    zPoint p = pixel(ed->docInfo.leftMargin + 20, ed->paraSpec(para(1))->top + 1.0);
    testClick(*ed, p.x, p.y);
    EXPECT_EQ(at(), before);
    EXPECT_EQ(ed->mouseSelecting, 0);
}

TEST_F(NavTest, ADragBelowTheWindowScrollsALinePerIdleStepToTheEnd) {
    open(0);
    build(lines(3 * kRows));
    settle();
    zPoint start = pixel(ed->docInfo.leftMargin + 1, ed->paraSpec(para(0))->top + 1.0);
    testPress(*ed, start.x, start.y);
    EXPECT_EQ(ed->mouseSelecting, 1);
    testDrag(*ed, start.x, 700);
    EXPECT_EQ(ed->autoScroll, 1);
    const int line = ed->scroller().firstLine;
    ed->idleStep();
    EXPECT_EQ(ed->scroller().firstLine, line + 1);
    ed->idleStep();
    EXPECT_EQ(ed->scroller().firstLine, line + 2);
    int steps = 0;
    while (ed->autoScroll && ++steps < 10000) ed->idleStep();
    EXPECT_EQ(ed->autoScroll, 0);
    EXPECT_EQ(ed->scroller().lineDown(), 0);  // at the end
    EXPECT_EQ(ed->selInfo.selEnd->para, para(3 * kRows - 1));
    testRelease(*ed, start.x, 700);
    EXPECT_EQ(ed->mouseSelecting, 0);
    EXPECT_FALSE(ed->selInfo.empty());
}

}  // namespace

namespace {

TEST_F(NavTest, TheDeleteKeyDeletesWhatFollowsTheCaret) {
    open(0);
    build({"alpha"});
    ASSERT_TRUE(placeAt(para(0), 1));
    key(TestKey::Delete);
    const qEditLine* rec = ed->lineAt(para(0));
    EXPECT_EQ(std::string(rec->text, rec->length), "apha");
    // Shift+Delete does nothing here.
    key(TestKey::Delete, TEST_SHIFT);
    EXPECT_EQ(std::string(rec->text, rec->length), "apha");
}

}  // namespace

namespace {

// A figure-number field "12" between "ab" and "cd": bytes a b [15 '1' '2'
// 0] c d, each shown character 10 pixels wide on the test device.
const std::string kFieldText = std::string("ab\x0F") + "12" + '\0' + "cd";

class MouseTest : public NavTest {
protected:
    void SetUp() override {
        open(0);
        build({kFieldText, "second line"});
        settle();
    }
    zPoint at(int para0, int column) {
        zPoint p = pixel(ed->docInfo.leftMargin, ed->paraSpec(para(para0))->top + 1.0);
        return zPoint{p.x + column * 10 + 3, p.y};
    }
    using NavTest::at;
};

TEST_F(MouseTest, ADragFromInsideAFieldTakesItWhole) {
    zPoint inField = at(0, 2), onD = at(0, 5), onA = at(0, 0);
    testPress(*ed, inField.x, inField.y);
    EXPECT_EQ(ed->mouseSelecting, 1);
    EXPECT_EQ(ed->selInfo.anchor.chr, 6);  // the field's end
    testDrag(*ed, onD.x, onD.y);
    EXPECT_EQ(ed->selInfo.selStart->chr, 6);
    EXPECT_EQ(ed->selInfo.selEnd->chr, 7);
    // Back over the field to its left: the field joins whole.
    testDrag(*ed, onA.x, onA.y);
    EXPECT_EQ(ed->selInfo.selStart->chr, 0);
    EXPECT_EQ(ed->selInfo.selEnd->chr, 6);
    testRelease(*ed, onA.x, onA.y);
    EXPECT_EQ(ed->mouseSelecting, 0);
    EXPECT_EQ(ed->caretInfo.caretChar, 0);  // where the drag ended
}

TEST_F(MouseTest, AShiftClickExtendsFromTheCaret) {
    zPoint onB = at(0, 1), second = at(1, 3);
    testClick(*ed, onB.x, onB.y);
    EXPECT_TRUE(ed->selInfo.empty());
    EXPECT_EQ(ed->caretInfo.caretChar, 1);
    testClick(*ed, second.x, second.y, TEST_SHIFT);
    EXPECT_EQ(ed->selInfo.selStart->para, para(0));
    EXPECT_EQ(ed->selInfo.selStart->chr, 1);
    EXPECT_EQ(ed->selInfo.selEnd->para, para(1));
    EXPECT_EQ(ed->selInfo.selEnd->chr, 3);
    // A plain click collapses it.
    testClick(*ed, onB.x, onB.y);
    EXPECT_TRUE(ed->selInfo.empty());
}

}  // namespace
