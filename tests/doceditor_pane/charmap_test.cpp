// The Character Map in the frame of apps/tavoret, offscreen, over real
// document panes: its place and grid, the characters its cells type at the
// caret (with press, move and release as a user does them), keys typed into
// it, the beeps without an editor and on the empty cells, its title
// following the active program window and a mixed selection, a document
// pane that goes while the map follows it, and closing and reopening it.
#include <string>
#include <vector>

#include "doceditor/editor/qdocoptions.h"
#include "docpane/qcharmap.h"
#include "docpane/qdocpane.h"
#include "docmodel/qfacelist.h"
#include "platform/qt/zbitmap.h"
#include "program/panes/qprogcommands.h"
#include "tests/doceditor_pane/docpane_text.h"
#include "tests/doceditor_pane/docpanes_installed.h"
#include "tests/program_panes/framefixture.h"
#include "tests/common/docbody.h"
#include "tests/common/uirequests.h"

// Qt's own last: its qRgb function would hide the colour type.
#include <QApplication>
#include <QTest>

namespace {

struct CharMapFrame : DocPanesInstalled, FrameFixture, DocPaneText {
    qProgram* p = nullptr;
    qDocPane* report = nullptr;

    CharMapFrame() {
        p = frame->newProgram();
        EXPECT_NE(p, nullptr);
        if (!p) return;
        report = static_cast<qDocPane*>(p->report);
        p->onDocumentTabSelected(0);
        tavSettle();
        focusReport(p);
        setBody(report, {"abc", "def"});
        caretAt(report, 0, 1);
    }
    // The frame active (the map takes the activation when it opens) and
    // the program's Report focused.
    void focusReport(qProgram* prog) {
        if (QWidget* w = mainWindow()) {
            w->activateWindow();
            tavSettle();
        }
        prog->focusPane(prog->report);
        tavSettle();
        runIdle(static_cast<qDocPane*>(prog->report));
    }
    static void caretAt(qDocPane* d, int para, int chr) {
        d->clearSelection();
        d->caretInfo.caretPara = d->bodyStart() + para;
        d->caretInfo.caretChar = chr;
        d->caretInfo.caretLine = -1;
        d->relocateCaret();
        d->anchorSelection();
        d->syncFormatState(1);
        runIdle(d);
    }
    std::string para(int i) { return DocPaneText::para(report, i); }
    int beeps() const { return tavBeeps(ui); }
    qCharMapDlg* openMap() {
        frame->onCommand(qCM_CHARACTER_MAP, 0);
        tavSettle();
        return qCharMapDlg::instance();
    }
    QWidget* grid(qCharMapDlg* m) { return zPaneSurface(m->pane.get()); }
    QPoint cellCentre(qCharMapDlg* m, int row, int column) {
        return QPoint(column * m->pane->cellWidth + m->pane->cellWidth / 2, row * m->pane->cellHeight + m->pane->cellHeight / 2);
    }
    // A click on a cell, then the work it queued.
    void clickCell(qCharMapDlg* m, int row, int column) {
        QTest::mouseClick(grid(m), Qt::LeftButton, Qt::NoModifier, cellCentre(m, row, column));
        tavSettle();
        runIdle(report);
    }
    // Characters from..to of the first paragraph selected.
    static void selectChars(qDocPane* d, int from, int to) {
        caretAt(d, 0, from);
        d->caretInfo.caretChar = to;
        d->caretInfo.caretLine = -1;
        d->relocateCaret();
        d->setMovingEnd();
        d->updateSelection();
        d->scanSelectionAttrs();
        d->syncFormatState(1);
        runIdle(d);
    }
    std::string fontName(qDocPane* d) { return g_fontComboBox.at(d->formatBarState[BAR_FONT_LIST_INDEX]); }
};

zColor inverse(zColor c) { return zRGB(255 - zRed(c), 255 - zGreen(c), 255 - zBlue(c)); }

}  // namespace

// The map's place and grid, its title, the lines at k x cellHeight - 1, "A"
// centred in row 1 column 1, and the pressed cell inverted.
TEST(CharacterMap, OpensAtTheBottomLeftAndDrawsItsGrid) {
    CharMapFrame f;
    ASSERT_NE(f.report, nullptr);
    ASSERT_EQ(qCharMapDlg::instance(), nullptr);
    qCharMapDlg* m = f.openMap();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(f.frame->charMap(), m);
    EXPECT_TRUE(f.frame->charMapOpen());
    const zRect r = m->frameRect();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, zApp::instance().screenSize().cy - 217);
    EXPECT_EQ(r.width(), 650);
    EXPECT_EQ(r.height(), 197);
    ASSERT_EQ(m->editor, f.report);
    ASSERT_NE(f.report->formatBarState[BAR_FONT_LIST_INDEX], -1);
    EXPECT_EQ(m->title(), "Character Map: " + f.fontName(f.report));
    // Cells from the client area: 650 / 32 and 197 / 7.
    const zRect client = m->clientRect();
    const qCharMapPane& g = *m->pane;
    EXPECT_EQ(g.cellWidth, client.width() / 32);
    EXPECT_EQ(g.cellHeight, client.height() / 7);
    EXPECT_EQ(g.gridWidth, 32 * g.cellWidth + 1);
    EXPECT_EQ(g.gridHeight, 7 * g.cellHeight + 1);
    const zBitmap shot = m->pane->grab();
    if (std::getenv("TAV_SAVE_GRABS")) shot.save(tavTmpPath("charmap.png"));
    const zColor ink = zApp::instance().sysColor(zCOLOR_WINDOWTEXT), paper = zApp::instance().sysColor(zCOLOR_WINDOW);
    for (int k = 1; k < 7; ++k) {
        EXPECT_EQ(shot.pixel(5, k * g.cellHeight - 1), ink) << k;
        EXPECT_EQ(shot.pixel(5, k * g.cellHeight - 2), paper) << k;
    }
    for (int k = 1; k < 32; ++k) EXPECT_EQ(shot.pixel(k * g.cellWidth - 1, 3), ink) << k;
    // "A": its ink centred in row 1 column 1, below the cell's top by 2.
    const zRect a = g.cellRect(1, 1);
    int left = 1 << 20, right = -1, top = 1 << 20;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
            if (shot.pixel(x, y) != paper) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
            }
    ASSERT_GE(right, 0) << "no ink in the cell of A";
    EXPECT_NEAR((left + right + 1) / 2.0, a.left + g.cellWidth / 2.0, 1.5);
    EXPECT_GE(top, a.top + 2);
    // Pressed: the cell shows inverted until the release.
    QTest::mousePress(f.grid(m), Qt::LeftButton, Qt::NoModifier, f.cellCentre(m, 2, 5));
    tavSettle();
    const zBitmap pressed = m->pane->grab();
    const zRect c = g.cellRect(2, 5);
    EXPECT_EQ(pressed.pixel(c.left + 1, c.top + 1), inverse(paper));
    EXPECT_EQ(pressed.pixel(c.right - 1, c.bottom - 1), inverse(paper));
    EXPECT_EQ(pressed.pixel(c.right, c.top + 1), ink) << "the grid line stays";
    QTest::mouseRelease(f.grid(m), Qt::LeftButton, Qt::NoModifier, f.cellCentre(m, 2, 5));
    tavSettle();
    EXPECT_EQ(m->pane->grab().pixel(c.left + 1, c.top + 1), paper);
}

// The cells type at the caret: row 6 column 31 is 0xFF, row 0 column 0 the
// space; a press moved to another cell types that one; a release outside
// the grid types nothing; the empty cells of code page 1252 beep. The
// editor has the focus again after each.
TEST(CharacterMap, CellsTypeAtTheCaret) {
    CharMapFrame f;
    ASSERT_NE(f.report, nullptr);
    qCharMapDlg* m = f.openMap();
    ASSERT_NE(m, nullptr);
    f.clickCell(m, 6, 31);
    EXPECT_EQ(f.para(0), std::string("a\xFF") + "bc");
    f.clickCell(m, 0, 0);
    EXPECT_EQ(f.para(0), std::string("a\xFF ") + "bc");
    tavSettle();
    f.runIdle(f.report);
    EXPECT_TRUE(f.report->hasFocus());
    // Pressed on "B", released on "C".
    QTest::mousePress(f.grid(m), Qt::LeftButton, Qt::NoModifier, f.cellCentre(m, 1, 2));
    QTest::mouseMove(f.grid(m), f.cellCentre(m, 1, 3));
    QMouseEvent move(QEvent::MouseMove, QPointF(f.cellCentre(m, 1, 3)), QPointF(f.grid(m)->mapToGlobal(f.cellCentre(m, 1, 3))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.grid(m), &move);
    EXPECT_EQ(m->pane->pressedColumn, 3);
    QTest::mouseRelease(f.grid(m), Qt::LeftButton, Qt::NoModifier, f.cellCentre(m, 1, 3));
    tavSettle();
    f.runIdle(f.report);
    EXPECT_EQ(f.para(0), std::string("a\xFF C") + "bc");
    // Released left of the grid: nothing.
    QTest::mousePress(f.grid(m), Qt::LeftButton, Qt::NoModifier, f.cellCentre(m, 1, 4));
    QMouseEvent away(QEvent::MouseMove, QPointF(-20, 10), QPointF(f.grid(m)->mapToGlobal(QPoint(-20, 10))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.grid(m), &away);
    QTest::mouseRelease(f.grid(m), Qt::LeftButton, Qt::NoModifier, QPoint(-20, 10));
    tavSettle();
    f.runIdle(f.report);
    EXPECT_EQ(f.para(0), std::string("a\xFF C") + "bc");
    EXPECT_EQ(m->pane->pressed, 0);
    // 0x81 (row 3, column 1) has no character: a beep, nothing typed.
    const int beeps = f.beeps();
    f.clickCell(m, 3, 1);
    EXPECT_EQ(f.beeps(), beeps + 1);
    EXPECT_EQ(f.para(0), std::string("a\xFF C") + "bc");
}

// A letter typed while the map has the focus goes into the document, and
// the document takes the focus back.
TEST(CharacterMap, KeysTypedIntoTheMapReachTheDocument) {
    CharMapFrame f;
    ASSERT_NE(f.report, nullptr);
    qCharMapDlg* m = f.openMap();
    ASSERT_NE(m, nullptr);
    m->pane->setFocus();
    tavSettle();
    ASSERT_TRUE(m->pane->hasFocus());
    QTest::keyClick(f.grid(m), Qt::Key_Q);
    tavSettle();
    f.runIdle(f.report);
    tavSettle();
    EXPECT_EQ(f.para(0), "aqbc");
    EXPECT_TRUE(f.report->hasFocus());
}

// Without an editor the grid shows only its lines and a click beeps; a
// selection in several fonts leaves the map untitled and empty, and a click
// still types.
TEST(CharacterMap, NoEditorBeepsAndMixedFontsLeaveTheTitleBare) {
    CharMapFrame f;
    ASSERT_NE(f.report, nullptr);
    qCharMapDlg* m = f.openMap();
    ASSERT_NE(m, nullptr);
    m->attachDocument(nullptr);
    EXPECT_EQ(m->title(), "Character Map");
    const int beeps = f.beeps();
    QTest::mouseClick(f.grid(m), Qt::LeftButton, Qt::NoModifier, f.cellCentre(m, 1, 1));
    tavSettle();
    EXPECT_EQ(f.beeps(), beeps + 1);
    EXPECT_EQ(f.para(0), "abc");
    // An empty grid: no ink inside the cell of "A".
    const zBitmap empty = m->pane->grab();
    const zRect a = m->pane->cellRect(1, 1);
    const zColor paper = zApp::instance().sysColor(zCOLOR_WINDOW);
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) ASSERT_EQ(empty.pixel(x, y), paper) << x << "," << y;
    // Back to the document, then "ab" in another face and "c" in the
    // first: a selection over both has no one font.
    m->attachDocument(f.report);
    EXPECT_EQ(m->editor, f.report);
    const int first = f.report->formatBarState[BAR_FONT_LIST_INDEX];
    const int other = first == 0 ? 1 : 0;
    ASSERT_GT(g_fontComboBox.count(), 1);
    // As the user does it: the document has the focus, the font comes from
    // the bar's box.
    f.focusReport(f.p);
    f.selectChars(f.report, 0, 2);
    f.report->chooseFont(other);
    f.runIdle(f.report);
    tavSettle();
    EXPECT_EQ(m->title(), "Character Map: " + g_fontComboBox.at(other)) << "the map follows the font command";
    // The whole paragraph (positions count the font codes).
    f.selectChars(f.report, 0, f.report->lineLength(f.report->bodyStart()));
    tavSettle();
    ASSERT_EQ(f.report->formatBarState[BAR_FONT_LIST_INDEX], -1);
    EXPECT_EQ(m->title(), "Character Map");
    EXPECT_EQ(m->editor, f.report) << "kept, to follow it again";
    // A click still types the cell's character (over the selection).
    f.clickCell(m, 1, 1);
    EXPECT_NE(f.para(0).find('A'), std::string::npos);
}

// Switching program windows moves the map and its title; a document pane
// that goes detaches it; closing the map and the command again makes a new
// one.
TEST(CharacterMap, FollowsTheActiveWindowAndIsMadeAnewAfterClosing) {
    CharMapFrame f;
    ASSERT_NE(f.report, nullptr);
    qCharMapDlg* m = f.openMap();
    ASSERT_NE(m, nullptr);
    qProgram* b = f.frame->newProgram();
    ASSERT_NE(b, nullptr);
    b->onDocumentTabSelected(0);
    tavSettle();
    auto* bReport = static_cast<qDocPane*>(b->report);
    f.focusReport(b);
    // A face of its own for the second window's document.
    const int other = f.report->formatBarState[BAR_FONT_LIST_INDEX] == 0 ? 1 : 0;
    f.focusReport(b);
    f.setBody(bReport, {"xyz"});
    f.selectChars(bReport, 0, 3);
    bReport->chooseFont(other);
    f.runIdle(bReport);
    f.caretAt(bReport, 0, 1);
    tavSettle();
    EXPECT_EQ(m->editor, bReport);
    EXPECT_EQ(m->title(), "Character Map: " + g_fontComboBox.at(other));
    f.frame->activateChild(f.p);
    tavSettle();
    f.focusReport(f.p);
    EXPECT_EQ(m->editor, f.report);
    EXPECT_EQ(m->title(), "Character Map: " + f.fontName(f.report));
    // The second window goes while the map follows its document: the map
    // holds no dead editor.
    f.frame->activateChild(b);
    tavSettle();
    f.focusReport(b);
    ASSERT_EQ(m->editor, bReport);
    f.frame->destroyProgram(b);
    tavSettle();
    EXPECT_NE(m->editor, bReport);
    const int beeps = f.beeps();
    if (!m->editor) {
        QTest::mouseClick(f.grid(m), Qt::LeftButton, Qt::NoModifier, f.cellCentre(m, 1, 1));
        tavSettle();
        EXPECT_EQ(f.beeps(), beeps + 1);
    }
    // Closed with its close box: forgotten; the command makes a new one.
    m->onCancel();
    tavSettle();
    EXPECT_EQ(f.frame->charMap(), nullptr);
    EXPECT_FALSE(f.frame->charMapOpen());
    qCharMapDlg* again = f.openMap();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(f.frame->charMap(), again);
    EXPECT_TRUE(again->isVisible());
    f.frame->activateChild(f.p);
    tavSettle();
    f.focusReport(f.p);
    EXPECT_EQ(again->editor, f.report);
}

// A document pane that goes on its own (not with its program window)
// detaches the map: the map never holds a destroyed editor.
TEST(CharacterMap, ADocumentPaneThatGoesDetachesTheMap) {
    CharMapFrame f;
    qCharMapDlg* m = f.openMap();
    ASSERT_NE(m, nullptr);
    std::unique_ptr<qDocumentPane> alone = qDocumentPane::make(nullptr, "Document");
    ASSERT_NE(alone, nullptr);
    m->attachDocument(alone.get());
    EXPECT_EQ(m->editor, dynamic_cast<qDocEditor*>(alone.get()));
    alone.reset();
    EXPECT_EQ(m->editor, nullptr);
    EXPECT_EQ(m->pane->editor, nullptr);
    EXPECT_EQ(m->title(), "Character Map");
}
