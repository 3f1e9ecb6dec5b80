// What the program window asks of a document editor: colours from the
// options, the Draft's style, binding objects, the view's origin and the
// busy test.
#include "docmodel/objects/qobjectkinds.h"
#include "pane_fixture.h"
#include "tests/docmodel_objects/boxobject.h"
#include "ui/qpanescroller.h"

namespace {

using ServicesTest = PaneTest;

// Each case sets both option colours, applies them, and checks entries 0, 1 and 2 of the
// document's colour table as well as what the pane paints.
TEST_F(ServicesTest, ColourOptionsSetTheFixedEntries) {
    open(0, 400, 300);
    struct Case {
        qRgb text, back;
        int grey;
    } cases[] = {
        {{0, 0, 0, 0}, {255, 255, 255, 0}, 192},
        {{0, 0, 128, 0}, {192, 192, 192, 0}, 128},
        {{255, 255, 0, 0}, {0, 0, 0, 0}, 192},
    };
    for (const Case& c : cases) {
        docEditorEnv().options.foreground = c.text;
        docEditorEnv().options.background = c.back;
        ed->applyColorOptions();
        const qColorTable& t = ed->docInfo.colorTable;
        EXPECT_EQ(t.entry(0).blue, c.text.blue);
        EXPECT_EQ(t.entry(1).red, c.back.red);
        // Entry 2 is a grey that has to differ from the background: white and black backgrounds
        // both get 192, but a 192 background gets 128.
        EXPECT_EQ(t.entry(2).red, c.grey);
        EXPECT_EQ(t.entry(2).green, c.grey);
        // The pane shows the background: a pixel left of the page.
        zBitmap b = grab("colours.png");
        EXPECT_EQ(b.pixel(2, 150), zRGB(c.back.red, c.back.green, c.back.blue));
    }
    // The undo depth comes in through applyOptions rather than the colour call, and 7 levels give
    // a highest index of 7.
    docEditorEnv().options.undoLevels = 7;
    ed->applyOptions();
    EXPECT_EQ(ed->selUndo.highestIndex, 7);
}

TEST_F(ServicesTest, MakeDraftSetsTheFirstStyle) {
    open(0, 400, 300);
    ed->makeDraft();
    EXPECT_EQ(ed->isDraft, 1);
    EXPECT_EQ(ed->docInfo.styleTable.style(0).chars.fontIndex, 3);
    EXPECT_EQ(ed->docInfo.styleTable.style(0).chars.size, 10);
    // An empty style table: the default style record takes it.
    qStyleTable& table = ed->docInfo.styleTable;
    const int16_t count = table.count;
    // Only the count is changed, so the styles themselves stay in place and are usable again once
    // it is restored below.
    table.count = 0;
    ed->makeDraft();
    EXPECT_EQ(table.defaultStyle.chars.fontIndex, 3);
    EXPECT_EQ(table.defaultStyle.chars.size, 10);
    table.count = count;
    ed->markStandalone();
    EXPECT_EQ(ed->isStandalone, 1);
}

// With no main module both calls must still reach the object. The box records the last call in
// bound, 1 for bind and 2 for unbind, so the two checks can't pass on the same state.
TEST_F(ServicesTest, BindWithoutAMainModuleBindsToNoVariables) {
    open(0, 400, 300);
    auto* box = new qBoxObject(&ed->docInfo, 10, 10);
    ASSERT_EQ(ed->objectTable.add(box), 0);
    ASSERT_EQ(ed->mainModule, nullptr);
    ed->bindObjects();
    EXPECT_EQ(box->bound, 1);
    ed->unbindObjects();
    EXPECT_EQ(box->bound, 2);
}

TEST_F(ServicesTest, ScrollToOriginAndBusy) {
    open(0, 300, 300);
    // Start from column 0, so that the column read below is the work of scrollToOrigin alone.
    ed->scroller().scrollToColumn(0);
    ed->scrollToOrigin();
    const int column = ed->scroller().firstColumn;
    // The left margin plus 5 is scaled to pixels, then divided by the pixels per scroll column;
    // the cast drops the fraction.
    EXPECT_EQ(column, int((ed->docInfo.pageMargins[0] + 5.0) * ed->docInfo.xScale / ed->view.scrollColumnPx));
    EXPECT_GT(column, 0);
    // While the whole page is shown, scrollToOrigin must leave the column as it was.
    ed->showWholePage(1);
    runIdle();
    const int before = ed->scroller().firstColumn;
    ed->scrollToOrigin();
    EXPECT_EQ(ed->scroller().firstColumn, before);
    ed->showWholePage(0);
    runIdle();
    EXPECT_EQ(ed->checkNotBusy(), 1);
    // The relayout leaves work pending, which is what makes the editor busy. The runIdle at the
    // end works it off before the fixture goes away.
    ed->relayoutAll(0);
    EXPECT_EQ(ed->checkNotBusy(), 0);
    runIdle();
}

}  // namespace
