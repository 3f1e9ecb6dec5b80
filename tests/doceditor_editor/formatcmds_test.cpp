// The format commands: the bar's toggles over a selection (and again, with
// no effect and no step), requests while busy, a full font table, the
// Character Format choice without a selection, paragraph operations, the
// Page Format steps with their records, Define Styles, and the view
// switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doceditor/editor/qdocattrcodes.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocundoops.h"
#include "docedit_fixture.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qparaformat.h"

namespace {

// Drives the format commands through the editor and checks the bytes of the body paragraph, the
// records in the undo log and the step position in selUndo. A command or an undo may leave work
// waiting, so settle runs it before the result is read. To test the queue itself, a test first
// makes the editor busy with relayoutSection. A choice equal to the present state must leave both
// text and history alone. The last test uses an editor of its own that notes the menu commands it
// is given.
class FormatCmdTest : public DocEditTest {
protected:
    void SetUp() override {
        DocEditTest::SetUp();
        settle();
    }
    // Selects start..end of the body paragraph with the attributes there.
    void select(int from, int to) {
        selectRange(body, from, body, to);
        ed->syncFormatState(1);
    }
    // The custom records of the log, oldest first.
    std::vector<int> records() {
        std::vector<int> v;
        // Custom records are logged as their UNDO_ value plus 6. Lower codes, such as the group
        // mark that ends a step, are passed over.
        for (long i = 0; i < ed->ops->log->size(); ++i) {
            const int code = ed->ops->log->at(i)->code;
            if (code > 6) v.push_back(code - 6);
        }
        return v;
    }
};

TEST_F(FormatCmdTest, BoldOverASelectionAndAgain) {
    put(body, "abcdefg");
    select(2, 5);
    ed->toggleBold(1);
    settle();
    EXPECT_EQ(hex(body), "61 62 03 DF 00 63 64 65 03 FF 00 66 67");
    EXPECT_EQ(ed->formatBarState[BAR_BOLD], 1);
    const int32_t current = ed->selUndo.current;
    ed->toggleBold(1);
    settle();
    EXPECT_EQ(hex(body), "61 62 03 DF 00 63 64 65 03 FF 00 66 67");
    EXPECT_EQ(ed->selUndo.current, current);
    // Released: the codes go again.
    ed->toggleBold(0);
    settle();
    // Releasing bold writes no code for off: both codes go and the seven plain letters remain.
    EXPECT_EQ(hex(body), "61 62 63 64 65 66 67");
}

TEST_F(FormatCmdTest, BoldThenItalicWhileBusyIsOneOperation) {
    put(body, "abcdefg");
    select(1, 4);
    ed->relayoutSection(DOC_SECTION_BODY);
    ASSERT_TRUE(ed->isBusy());
    ed->toggleBold(1);
    ed->toggleItalic(1);
    int count = 0, mask = 0;
    for (qDocOp* op = ed->opQueue.head; op; op = op->next)
        if (op->code == DOP_CHAR_FORMAT) {
            ++count;
            mask = op->first;
        }
    EXPECT_EQ(count, 1);
    EXPECT_EQ(mask, CAM_BOLD | CAM_ITALIC);
    settle();
    // Bold and italic on (1, 1), underline as the style has it (inherit).
    EXPECT_EQ(hex(body), "61 03 D7 00 62 63 64 03 FF 00 65 66 67");
}

TEST_F(FormatCmdTest, TheFontBeyondTheTableIsRefused) {
    g_fontComboBox.faces.clear();
    // None of the made-up faces is a standard one, so each index takes a new entry: with 4 in use,
    // 10 to 227 fill the table to 222, and 299 is a face it does not have yet.
    for (int i = 0; i < 300; ++i) g_fontComboBox.faces.push_back("Face " + std::to_string(i));
    int mask = 0;
    // The table holds 222 entries: four standard faces, then new ones.
    int added = ed->docInfo.fontTable.count;
    for (int i = 10; added < 222; ++i, ++added) ASSERT_EQ(ed->setFormatFont(i, mask), 1) << i;
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(ed->setFormatFont(299, mask), 0);
    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].text, "Too many fonts in document");
    EXPECT_EQ(ui.requests()[0].caption, "Document");
    // The face list is global and would otherwise reach later tests.
    g_fontComboBox.faces.clear();
}

TEST_F(FormatCmdTest, SubscriptChosenWithoutASelectionIsTyped) {
    put(body, "ab");
    caretAt(body, 2);
    ed->syncCharState(ed->attrsBefore(body, 2));
    qDocEditor::qCharFormatChoice c;
    c.vpos = 2;
    c.subscriptOffset = 3;
    ed->formatCharacterApply(c);
    settle();
    // With no selection the choice waits for the next typed character: the text keeps its two
    // bytes until x brings a three-byte code with it.
    EXPECT_EQ(hex(body), "61 62");
    ASSERT_EQ(ed->typeChar('x'), 1);
    settle();
    EXPECT_EQ(hex(body), "61 62 04 92 00 78");
}

TEST_F(FormatCmdTest, StyleAndAlignmentAreStepsOfTheirOwn) {
    put(body, "abc");
    caretAt(body, 1);
    ed->formatBarState[BAR_STYLE] = 0;
    ed->chooseStyle(2);
    settle();
    EXPECT_EQ(ed->paraSpec(body)->styleIndex, 2);
    // The style shown, or one beyond the table, does nothing.
    const int32_t current = ed->selUndo.current;
    ed->chooseStyle(2);
    ed->chooseStyle(ed->docInfo.styleTable.count);
    settle();
    EXPECT_EQ(ed->selUndo.current, current);
    ed->chooseAlignment(2);
    settle();
    EXPECT_EQ(ed->paraSpec(body)->para.base.align, 2);
    ASSERT_EQ(ed->undo(0), 1);
    settle();
    EXPECT_NE(ed->paraSpec(body)->para.base.align, 2);
    ASSERT_EQ(ed->undo(0), 1);
    settle();
    EXPECT_EQ(ed->paraSpec(body)->styleIndex, 0);
}

TEST_F(FormatCmdTest, ParagraphFormatIndentsSpacingAndKeep) {
    put(body, "abc");
    caretAt(body, 0);
    qParaAttr a;
    a.base.leftIndent = 10;
    a.base.spaceAfter = 6;
    a.base.keep = 0xF1;
    // In the mask of the call below a set bit means leave this value alone, the reverse of the
    // CAM_ masks, where a set bit means apply it. Left indent, spacing, keep and tabs are not
    // masked and are taken.
    a.tabs.setTab(0, 25, 0.1);
    // Alignment and first/right indents left alone.
    ed->formatParagraphApply(a, 0x002 | 0x004 | 0x010);
    settle();
    const qParaSpec* ps = ed->paraSpec(body);
    EXPECT_EQ(ps->para.base.leftIndent, 10.f);
    EXPECT_EQ(ps->para.base.spaceAfter, 6);
    EXPECT_EQ(ps->para.tabs.count, 1);
    EXPECT_EQ(records().front(), UNDO_LEFT_INDENT);
    // The records of the one call form a single step, so one undo takes back both the indent and
    // the tab.
    ASSERT_EQ(ed->undo(0), 1);
    settle();
    EXPECT_TRUE(isFloatInherit(ed->paraSpec(body)->para.base.leftIndent));
    EXPECT_EQ(ed->paraSpec(body)->para.tabs.count, 0);
}

TEST_F(FormatCmdTest, FormatPageRecordsInOrder) {
    settle();
    qDocEditor::qPageFormatChoice c = ed->currentPageFormat();
    // Under a hundredth of a millimetre is no change.
    c.width = 210.001;
    // The two widths differ by 0.003 mm, so the page keeps 210.004, and the undo at the end must
    // return to that value and not to a rounded one.
    ed->docInfo.pageWidth = 210.004;
    ed->formatPageApply(c);
    EXPECT_TRUE(records().empty());
    EXPECT_FALSE(ed->canUndo());

    c = ed->currentPageFormat();
    c.usePrinterPage = !c.usePrinterPage;
    c.width = 200;
    c.height = 280;
    c.left = 20;
    c.top = 30;
    c.headerDistance = 10;
    c.footerDistance = 11;
    c.oddEvenHeader = 1;
    c.firstPageFooter = 1;
    c.avoidWidows = 0;
    c.avoidOrphans = 0;
    ed->formatPageApply(c);
    // A change of the left margin alone is enough for the side margin record, and the layout
    // record follows the changes it serves.
    EXPECT_EQ(records(), (std::vector<int>{UNDO_PRINTER_PAGE, UNDO_PAGE_SIZE, UNDO_SIDE_MARGINS,
                                           UNDO_TOP_BOTTOM_MARGINS, UNDO_HEADER_DISTANCE, UNDO_FOOTER_DISTANCE,
                                           UNDO_ODD_EVEN_HEADER, UNDO_FIRST_PAGE_FOOTER, UNDO_AVOID_WIDOWS,
                                           UNDO_AVOID_ORPHANS, UNDO_PAGE_LAYOUT}));
    // Rewrap (width and side margin) and repaginate (height, top, widows).
    const long n = ed->ops->log->size();
    const qOpRecord* layout = ed->ops->log->at(n - 2);  // before the group mark
    ASSERT_EQ(int(layout->code), UNDO_PAGE_LAYOUT + 6);
    settle();
    EXPECT_EQ(ed->docInfo.pageWidth, 200);
    EXPECT_EQ(ed->headerSection.distance, 10);
    ASSERT_EQ(ed->undo(0), 1);
    settle();
    EXPECT_NEAR(ed->docInfo.pageWidth, 210.004, 1e-9);
    EXPECT_EQ(ed->headerSection.distance, 12.7);
    EXPECT_EQ(ed->leftHeaderSection.enabled, 0);
    EXPECT_EQ(ed->avoidWidows, 1);
}

TEST_F(FormatCmdTest, HeadersOnlyRecordTheirRepaint) {
    qDocEditor::qPageFormatChoice c = ed->currentPageFormat();
    c.firstPageHeader = 1;
    ed->formatPageApply(c);
    // The log gets UNDO_HEADERS here in place of the UNDO_PAGE_LAYOUT that the new size and
    // margins brought in the test before.
    EXPECT_EQ(records(), (std::vector<int>{UNDO_FIRST_PAGE_HEADER, UNDO_HEADERS}));
}

TEST_F(FormatCmdTest, DefineStylesRecordsTheChangedStyles) {
    const int n = ed->docInfo.styleTable.count;
    std::vector<qStyleAttr> styles(n);
    // Copies the whole table first, so that the size set below is the sole difference and one
    // record is due.
    for (int i = 0; i < n; ++i) styles[i].copyFrom(ed->docInfo.styleTable.style(i));
    styles[3].chars.size = 31;
    ed->defineStylesApply(styles.data(), n);
    EXPECT_EQ(records(), (std::vector<int>{UNDO_STYLE}));
    EXPECT_EQ(ed->docInfo.styleTable.style(3).chars.size, 31);
    settle();
    ASSERT_EQ(ed->undo(0), 1);
    EXPECT_NE(ed->docInfo.styleTable.style(3).chars.size, 31);
}

TEST_F(FormatCmdTest, TheRulerScrollsTheTextByItsHeight) {
    ed->showRuler(0);
    settle();
    const int row = ed->pixelRow(50);
    ed->showRuler(1);
    // The inset grows from 1 to 24 with the ruler, and the same document position moves down by
    // the difference of 23 pixels.
    EXPECT_EQ(ed->pixelRow(50), row + 23);
    EXPECT_EQ(ed->topInset, 24);
    ed->showRuler(0);
    EXPECT_EQ(ed->pixelRow(50), row);
    EXPECT_EQ(ed->topInset, 1);
}

TEST_F(FormatCmdTest, AViewSwitchQueuedThenReversedIsRefused) {
    ASSERT_EQ(ed->marginsShown, 0);
    ed->relayoutSection(DOC_SECTION_BODY);
    ASSERT_TRUE(ed->isBusy());
    ed->showMargins(1);
    // The margins are still hidden at this call. It neither adds an operation nor cancels the
    // waiting one, so the margins end up shown.
    ed->showMargins(0);
    int count = 0;
    for (qDocOp* op = ed->opQueue.head; op; op = op->next) count += op->code == DOP_MARGINS;
    EXPECT_EQ(count, 1);
    settle();
    EXPECT_EQ(ed->marginsShown, 1);
    // One step, undone by queueing the switch back.
    ASSERT_EQ(ed->undo(0), 1);
    settle();
    EXPECT_EQ(ed->marginsShown, 0);
}

}  // namespace

namespace {

class FieldEditor : public qDocEditor {
public:
    // qPane is a virtual base, so the most derived class has to construct it itself; the
    // initialiser in qDocEditor's constructor is ignored here.
    FieldEditor() : qPane(nullptr), qDocEditor(nullptr) {}
    std::vector<int> commands;
    void fieldCommand(int id) override { commands.push_back(id); }
};

TEST_F(EditorTest, TheFieldPopupHandsOnTheChosenCommand) {
    FieldEditor ed;
    ASSERT_EQ(ed.status(), 0);
    // Each answer is set before its menu opens. Item 1 gives command 8611 and item 4 gives 8617,
    // while -1 stands for a menu closed without a choice and sends no command.
    ui.answerMenu(1);
    const zPoint at{40, 30};
    ed.showFieldPopup(&at);
    ui.answerMenu(-1);
    ed.showFieldPopup(nullptr);
    ui.answerMenu(4);
    ed.showFieldPopup(nullptr);
    EXPECT_EQ(ed.commands, (std::vector<int>{8611, 8617}));
    ASSERT_GE(ui.requests().size(), 3u);
    EXPECT_EQ(ui.requests()[0].x, 40);
    EXPECT_EQ(ui.requests()[0].items.size(), 5u);
    EXPECT_EQ(ui.requests()[1].x, 0);
    // Not editable: no menu.
    ed.editable = 0;
    ed.showFieldPopup(nullptr);
    EXPECT_EQ(ui.requests().size(), 3u);
}

}  // namespace
