// The selection range on a real editor pane with the line engine's
// fixed-width test devices: anchoring and extending over number fields,
// the ends kept in order, the repaint bands of a drag that stays on one
// side of its anchor or crosses it, the attribute summary (bold mixed with
// plain, differing alignments and indents), the document bar it is shown
// on, the collapse onto the caret and the geometry that follows a
// relayout. Paragraph texts carry their inline codes byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocruler.h"
#include "docmodel/lines/qparalayout.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparaquery.h"
#include "editor_fixture.h"
#include "tests/docmodel_lines/lines_helpers.h"
#include "ui/qdocbar.h"
#include "ui/qmdiframe.h"

namespace {

class SelEditor : public qDocEditor {
public:
    SelEditor() : qPane(nullptr), qDocEditor(nullptr) {}
    int selectionChanges = 0;
    void onSelectionChanged() override { ++selectionChanges; }
};

// Attribute codes as the text holds them.
const std::string kBold = std::string("\x03") + char(0xDA) + '\0';
const std::string kPlain = std::string("\x03") + char(0xEA) + '\0';
// A figure-number field showing "12".
const std::string kFigure = std::string("\x0F") + "12" + '\0';

class SelectionTest : public EditorTest {
protected:
    void SetUp() override {
        viewAt96(0, 0);
        ed = std::make_unique<SelEditor>();
        ASSERT_EQ(ed->status(), 0);
        ed->docInfo.lineDevices = &dev;
        ed->clear();
        runIdle();
    }
    // The body made of these paragraphs, laid out.
    void build(const std::vector<std::string>& texts) {
        int body = ed->bodyStart();
        for (std::size_t i = 0; i < texts.size(); ++i)
            ASSERT_TRUE(ed->insertLine(body + int(i), texts[i].data(), int(texts[i].size())));
        ASSERT_TRUE(ed->deleteLine(body + int(texts.size())));
        ed->relayoutSection(DOC_SECTION_BODY);
        runIdle();
    }
    int runIdle(int limit = 100000, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        return tavIdleSteps(*ed, limit, file, line);
    }
    int para(int i) const { return ed->bodyStart() + i; }
    // A selection made as a Shift move makes it: anchored at one place,
    // extended to another.
    void select(int p0, int c0, int p1, int c1) {
        ASSERT_TRUE(ed->placeCaretAt(para(p0), c0));
        ed->clearSelection();
        ed->selectionPending = 1;
        ed->anchorSelection();
        ASSERT_TRUE(ed->placeCaretAt(para(p1), c1));
        ed->setMovingEnd();
        ed->updateSelection();
        ed->selectionPending = 0;
    }
    void extendTo(int p, int c) {
        ed->selectionPending = 1;
        ASSERT_TRUE(ed->placeCaretAt(para(p), c));
        ed->setMovingEnd();
        ed->updateSelection();
        ed->selectionPending = 0;
    }

    FakeDevices dev;
    std::unique_ptr<SelEditor> ed;
};

TEST_F(SelectionTest, EndsAreKeptInDocumentOrder) {
    build({"alpha beta", "gamma delta", "epsilon"});
    select(1, 3, 0, 2);
    EXPECT_EQ(ed->selInfo.selStart, &ed->selInfo.moving);
    EXPECT_EQ(ed->selInfo.selStart->para, para(0));
    EXPECT_EQ(ed->selInfo.selStart->chr, 2);
    EXPECT_EQ(ed->selInfo.selEnd->para, para(1));
    EXPECT_EQ(ed->selInfo.selEnd->chr, 3);
    EXPECT_EQ(ed->selectionEmpty, 0);
    EXPECT_EQ(ed->selEndPara, para(1));
    extendTo(2, 4);
    EXPECT_EQ(ed->selInfo.selStart, &ed->selInfo.anchor);
    EXPECT_EQ(ed->selInfo.selEnd->para, para(2));
    EXPECT_GE(ed->selectionChanges, 2);
    // Back onto the anchor: empty again, the caret at the anchor.
    extendTo(1, 3);
    EXPECT_TRUE(ed->selInfo.empty());
    EXPECT_EQ(ed->selectionEmpty, 1);
    EXPECT_EQ(ed->caretInfo.caretPara, para(1));
    EXPECT_EQ(ed->caretInfo.caretChar, 3);
}

TEST_F(SelectionTest, ANumberFieldIsTakenWhole) {
    // "ab" then the field (bytes 2-5: code, "12", terminator), then "cd".
    build({"ab" + kFigure + "cd"});
    // Anchored inside the field: the anchor goes to the field's end.
    ASSERT_TRUE(ed->placeCaretAt(para(0), 4));
    ed->caretInfo.typingMode = 3;
    ed->anchorSelection();
    EXPECT_EQ(ed->selInfo.anchor.chr, 6);
    // On the terminator it goes to the field's start.
    ASSERT_TRUE(ed->placeCaretAt(para(0), 5));
    ed->caretInfo.typingMode = 3;
    ed->anchorSelection();
    EXPECT_EQ(ed->selInfo.anchor.chr, 2);
    // Dragged from the text before it into the field: the field joins whole.
    ASSERT_TRUE(ed->placeCaretAt(para(0), 1));
    ed->caretInfo.typingMode = 0;
    ed->anchorSelection();
    ASSERT_TRUE(ed->placeCaretAt(para(0), 4));
    ed->caretInfo.typingMode = 3;
    ed->setMovingEnd();
    EXPECT_EQ(ed->selInfo.next.chr, 6);
    // ... but directly behind the code byte it stops before the field.
    ASSERT_TRUE(ed->placeCaretAt(para(0), 3));
    ed->caretInfo.typingMode = 3;
    ed->setMovingEnd();
    EXPECT_EQ(ed->selInfo.next.chr, 2);
    // Dragged backwards from after it: to the field's code byte.
    ASSERT_TRUE(ed->placeCaretAt(para(0), 7));
    ed->caretInfo.typingMode = 0;
    ed->anchorSelection();
    ASSERT_TRUE(ed->placeCaretAt(para(0), 4));
    ed->caretInfo.typingMode = 3;
    ed->setMovingEnd();
    EXPECT_EQ(ed->selInfo.next.chr, 2);
    // ... and from its terminator backwards past it.
    ASSERT_TRUE(ed->placeCaretAt(para(0), 5));
    ed->caretInfo.typingMode = 3;
    ed->setMovingEnd();
    EXPECT_EQ(ed->selInfo.next.chr, 6);
}

TEST_F(SelectionTest, BoldWithPlainAndDifferingAlignmentsAreMixed) {
    build({kBold + "bold" + kPlain + "plain", "second", "third", "fourth"});
    ed->paraSpec(para(1))->para.base.align = 2;
    ed->paraSpec(para(2))->para.base.firstIndent = 5.f;
    // Within the bold word only: nothing mixed, bold pressed.
    select(0, 3, 0, 6);
    EXPECT_EQ(ed->selInfo.selCharMixed, 0);
    EXPECT_EQ(ed->formatBarState[BAR_BOLD], 1);
    // Over bold and plain: bold mixed, the rest common.
    extendTo(0, 12);
    EXPECT_EQ(ed->selInfo.selCharMixed, DIFF_BOLD);
    EXPECT_EQ(ed->formatBarState[BAR_BOLD], -1);
    EXPECT_EQ(ed->formatBarState[BAR_ITALIC], 0);
    EXPECT_EQ(ed->formatBarState[BAR_ALIGNMENT], 0);
    // Into paragraph 1's start: an end at character 0 does not take it in.
    extendTo(1, 0);
    EXPECT_EQ(ed->selInfo.selParaMixed, 0);
    // Into paragraph 1: the alignment differs.
    extendTo(1, 2);
    EXPECT_EQ(ed->selInfo.selParaMixed, PAM_ALIGNMENT);
    EXPECT_EQ(ed->formatBarState[BAR_ALIGNMENT], -1);
    // Into paragraph 2: its first-line indent differs (0x004).
    extendTo(2, 1);
    EXPECT_EQ(ed->selInfo.selParaMixed, PAM_ALIGNMENT | PAM_FIRST_INDENT);
    EXPECT_EQ(ed->selInfo.selStyle, 0);
    EXPECT_EQ(ed->formatBarState[BAR_STYLE], 0);
    // The ruler gets the mixed marks.
    EXPECT_EQ(ed->ruler->mixedMask(), PAM_ALIGNMENT | PAM_FIRST_INDENT);
}

TEST_F(SelectionTest, TheDocumentBarShowsMixedStates) {
    zApp::instance().setScreenSize({1024, 768});
    qMDIAppFrame frame("Tavoret");
    zApp::instance().setMainWindow(&frame);
    frame.resize(1024, 600);
    frame.show();
    qDocBar bar(&frame);
    bar.createStrip();
    bar.enableAll();
    docEditorEnv().docBar = &bar;
    build({kBold + "bold" + kPlain + "plain", "second"});
    ed->paraSpec(para(1))->para.base.align = 3;
    ed->show();
    ed->setClientSize(800, 600);
    ed->setFocus();
    zApp::instance().processEvents();
    ASSERT_TRUE(ed->paneHasFocus());
    select(0, 3, 0, 6);
    EXPECT_EQ(bar.item(0).state & (qTBS_PRESSED | qTBS_MIXED), unsigned(qTBS_PRESSED));
    extendTo(1, 2);
    EXPECT_TRUE(bar.item(0).state & qTBS_MIXED);     // bold
    EXPECT_FALSE(bar.item(1).state & qTBS_MIXED);    // italic: off throughout
    EXPECT_EQ(bar.alignment(), -1);
    for (int i = 6; i <= 9; ++i) EXPECT_TRUE(bar.item(i).state & qTBS_MIXED) << i;
    docEditorEnv().docBar = nullptr;
    zApp::instance().setMainWindow(nullptr);
    zApp::instance().setScreenSize({-1, -1});
}

TEST_F(SelectionTest, AQueuedSyncTakesTheCaretsState) {
    build({kBold + "bold" + kPlain + "plain"});
    ed->paraSpec(para(0))->para.base.align = 1;
    ASSERT_TRUE(ed->placeCaretAt(para(0), 5));
    ASSERT_EQ(ed->formatBarState[BAR_BOLD], 1);
    ed->formatBarState[BAR_BOLD] = 0;
    ed->formatBarState[BAR_ALIGNMENT] = -1;
    // Argument 1: style and alignment only.
    ed->queueOp(DOP_SYNC_FORMAT, 1, 0);
    runIdle();
    EXPECT_EQ(ed->formatBarState[BAR_ALIGNMENT], 1);
    EXPECT_EQ(ed->formatBarState[BAR_BOLD], 0);
    ed->queueOp(DOP_SYNC_FORMAT, 0, 0);
    runIdle();
    EXPECT_EQ(ed->formatBarState[BAR_BOLD], 1);
}

TEST_F(SelectionTest, ClearingCollapsesOntoTheCaret) {
    build({"alpha beta", "gamma"});
    EXPECT_EQ(ed->clearSelection(), 0);
    select(0, 1, 1, 2);
    int changes = ed->selectionChanges;
    EXPECT_EQ(ed->clearSelection(), 1);
    EXPECT_TRUE(ed->selInfo.empty());
    EXPECT_EQ(ed->selInfo.anchor.para, ed->caretInfo.caretPara);
    EXPECT_EQ(ed->selInfo.anchor.chr, ed->caretInfo.caretChar);
    EXPECT_EQ(ed->selectionChanges, changes + 1);
    EXPECT_EQ(ed->clearSelection(), 0);
}

TEST_F(SelectionTest, RelayoutFromTheSelectionIsModeSeven) {
    build({"alpha beta gamma", "delta epsilon", "zeta"});
    select(0, 6, 1, 5);
    ed->relayoutFromSelection(para(1), 5);
    EXPECT_EQ(ed->layoutCursor.requestMode, LAYOUT_TO_POSITION);
    EXPECT_EQ(ed->layoutCursor.requestPara, para(0));
    EXPECT_EQ(ed->layoutCursor.requestChar, 6);
    EXPECT_EQ(ed->layoutCursor.requestLastPara, para(1));
    EXPECT_EQ(ed->layoutCursor.requestEndChar, 5);
    EXPECT_EQ(ed->caretInfo.caretPara, para(1));
    EXPECT_EQ(ed->caretInfo.caretChar, 5);
    EXPECT_EQ(ed->relayoutRequested, 1);
    runIdle();
    EXPECT_EQ(ed->layoutPending + ed->relayoutRequested, 0);
}

TEST_F(SelectionTest, TheSelectionFollowsTextARelayoutMoves) {
    std::vector<std::string> texts(3, "line");
    build(texts);
    select(1, 1, 2, 3);
    const int page = ed->selInfo.selEnd->page;
    const double y = ed->selInfo.selEnd->y;
    EXPECT_EQ(page, 0);
    // A page break before them: both ends go to page 1.
    std::string brk(1, char(PC_PAGE_BREAK));
    ASSERT_TRUE(ed->insertChars(para(0), 4, brk.data(), 1));
    ed->relayoutSection(DOC_SECTION_BODY);
    runIdle();
    ASSERT_EQ(ed->pages.pageCount, 2);
    EXPECT_EQ(ed->selInfo.selStart->page, 1);
    EXPECT_EQ(ed->selInfo.selEnd->page, 1);
    EXPECT_GT(ed->selInfo.selEnd->y, y + ed->view.viewPageHeight * 0.5);
}

}  // namespace

namespace {

class BandTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        ed->show();
        ed->setClientSize(800, 600);
        zApp::instance().processEvents();
        ed->showActualSize();
    }
    // The pixel rows of a body paragraph's only line.
    std::pair<int, int> rows(int i) {
        qParaSpec* ps = ed->paraSpec(para(i));
        return {ed->pixelRow(ps->top), ed->pixelRow(ps->bottom) + 1};
    }
};

TEST_F(BandTest, ADragRepaintsOnlyTheLinesItCrosses) {
    build({"zero zero", "one one", "two two", "three three"});
    select(1, 2, 3, 2);
    // Within one side of the anchor: only the line between the old and
    // the new moving end.
    ed->selectionBands.clear();
    extendTo(3, 6);
    ASSERT_EQ(ed->selectionBands.size(), 1u);
    EXPECT_EQ(ed->selectionBands[0].top, rows(3).first);
    EXPECT_EQ(ed->selectionBands[0].bottom, rows(3).second);
    extendTo(2, 1);
    ASSERT_EQ(ed->selectionBands.size(), 2u);
    EXPECT_EQ(ed->selectionBands[1].top, rows(2).first);
    EXPECT_EQ(ed->selectionBands[1].bottom, rows(3).second);
    // Back across the anchor: both sides of it.
    extendTo(0, 3);
    ASSERT_EQ(ed->selectionBands.size(), 3u);
    EXPECT_EQ(ed->selectionBands[2].top, rows(0).first);
    EXPECT_EQ(ed->selectionBands[2].bottom, rows(2).second);
    // The same place again repaints nothing.
    extendTo(0, 3);
    EXPECT_EQ(ed->selectionBands.size(), 3u);
}

}  // namespace
