// The equation dialog's palettes on real widgets offscreen: clicks on the
// palette page (press, drag, release) through the real event loop, then
// the writer's text bytes, kinds, caret and selection; each page grabbed
// and checked at the pixels its geometry gives (cells, grid lines, sunken
// frame, status text); the script small l with and without a face for it;
// and a long random session of palette clicks checking the equation after
// every step and undoing it all back to the opening bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "docmodel/qfacelist.h"
#include "equations/display/qeqeditor.h"
#include "equations/panes/qeqdialog.h"
#include "equations/panes/qeqpalettepictures.h"
#include "equations/panes/qeqpane.h"
#include "equations/panes/qeqtabctrl.h"
#include "equations/qeqcharkind.h"
#include "equations/qeqeditorenv.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqtemplatecode.h"
#include "equations/qequationrecord.h"
#include "equations/qeqwriter.h"
#include "equations/qpalettetables.h"
#include "foundation/qstream.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zformdialog.h"
#include "platform/qt/zpane.h"
#include "platform/qt/zstatusline.h"
#include "platform/qt/ztabctrl.h"
#include "platform/qui.h"
#include "tests/common/settle.h"
#include "tests/equations_display/eqdisplay_helpers.h"
#include "tests/equations_panes/eqdialog_fixture.h"

// Qt after the document model: its qRgb function would hide the model's
// colour record.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

// Drives the equation dialog with synthetic mouse and key events, then compares the writer's text
// and the pixels on screen with expected values. A test hands a writer and a lambda to run, and
// the lambda works on the open dialog: mouse events go to the palette's surface, keys and
// Alt+letter tab changes to the pane. A filled cell changes the text at the writer's caret, so
// checks read positions relative to the caret or to a template's head. The font list, symbol table
// and drawn pictures are global and outlast one dialog, which matters to the script l and picture
// count tests.
class PaletteTest : public eqdlgtest::EqDialogFixture {
protected:
    // Mouse positions in these helpers are relative to this surface widget, not to the dialog;
    // cellCentre and pictureRect give coordinates in the same system, so they can be passed on
    // without mapping.
    static QWidget* page(qEqDialog& d) { return zPaneSurface(d.palette()); }
    static QPoint at(zPoint p) { return QPoint(p.x, p.y); }
    static QPoint centre(qEqDialog& d, int row, int column) { return at(d.palette()->cellCentre(row, column)); }
    static void press(qEqDialog& d, QPoint p) { QTest::mousePress(page(d), Qt::LeftButton, Qt::NoModifier, p); }
    // Moves with the left button held. QTest::mouseMove has no parameter for a held button, so a
    // second move event is built by hand with LeftButton among its buttons and NoButton as the
    // button that changed. sendEvent delivers it before returning, so the hover state can be read
    // on the next line.
    static void drag(qEqDialog& d, QPoint p) {
        QTest::mouseMove(page(d), p);
        QMouseEvent move(QEvent::MouseMove, p, page(d)->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page(d), &move);
    }
    static void release(qEqDialog& d, QPoint p) { QTest::mouseRelease(page(d), Qt::LeftButton, Qt::NoModifier, p); }
    // Press and release at the same point, with no move between: the press alone has to pick the
    // cell that the release inserts.
    static void click(qEqDialog& d, int row, int column) {
        press(d, centre(d, row, column));
        release(d, centre(d, row, column));
    }
    // The Alt key goes to the equation pane, where the focus is while typing, and the dialog
    // changes tab from there. The palette letters are t, p, h, s and g for tabs 2 to 6; f and o
    // lead to Format and Options, which have no palette.
    static void tab(qEqDialog& d, char letter) { QTest::keyClick(d.pane()->widget(), letter, Qt::AltModifier); }
    static void typeText(qEqDialog& d, const char* text) {
        for (const char* c = text; *c; ++c) QTest::keyClick(d.pane()->widget(), *c);
    }
    static void key(qEqDialog& d, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(d.pane()->widget(), k, m);
    }
    // Packs the kind layer into a string with one character per text position, so it can be
    // compared whole just as chars compares the character layer. Equal characters with different
    // kinds would be a different equation.
    static std::string kinds(qEqWriter& w) {
        std::string s;
        for (int p = 0; p < w.textLength(); ++p) s += char(w.kindAt(p));
        return s;
    }
    // The text is a valid equation and caret and selection lie in it.
    static void expectSound(qEqWriter& w, const std::string& where) {
        EXPECT_TRUE(checkEquationText(w.layer(0), w.layer(1), w.textLength())) << where;
        EXPECT_TRUE(w.isValid()) << where;
        EXPECT_GE(w.caret, 0) << where;
        // The caret stands on a character, at the latest on the last one, so textLength() itself
        // is out of range for it. A selection end is a boundary between characters and may equal
        // the length.
        EXPECT_LT(w.caret, w.textLength()) << where;
        // The anchor can lie on either side of the end, as after Shift+Left, so the lower of the
        // two is checked against 0 and the higher against the length.
        EXPECT_GE(std::min(w.selAnchor, w.selEnd), 0) << where;
        EXPECT_LE(std::max(w.selAnchor, w.selEnd), w.textLength()) << where;
    }
    // A template's head has a kind of its own, EQK_HEAD_FIRST plus the template code, so looking
    // for that kind finds the template. The result is a text position, or -1 when the equation
    // holds no such template.
    static int headOf(qEqWriter& w, int code) { return eqdisp::findKind(w, EQK_HEAD_FIRST + code); }
};

QImage grabPage(qEqDialog& d) {
    // In RGB32 the alpha of a pixel reads as 255, as in the values qRgb builds, so pixels can be
    // compared with == and no masking.
    return zPaneSurface(d.palette())->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Converts channel by channel, so comparisons do not depend on zColor and QRgb packing red, green
// and blue in the same order.
QRgb rgbOf(zColor c) { return qRgb(zRed(c), zGreen(c), zBlue(c)); }

// Anything but pure white counts as ink, so a single antialiased grey pixel is enough. Right and
// bottom are exclusive, an empty rectangle has no ink, and the rectangle has to lie inside the
// image because QImage::pixel has no valid answer outside it.
bool inkIn(const QImage& img, const zRect& r) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255)) return true;
    return false;
}

// Keeps a picture for a person to look at; no check reads it back, and a failed save does not fail
// the test.
void keepGrab(const QImage& img, const std::string& name) { img.save(QString::fromStdString(std::string(TAV_TEST_TMP) + "/" + name)); }

// ---------------------------------------------------------------- tracking a click

TEST_F(PaletteTest, PressOnAnEmptyCellHighlightsNothingDraggingOntoAFilledOneDoesAndReleaseInsertsIt) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        qEqTabCtrl* p = d.palette();
        // The dialog opens on the Templates tab, and this test relies on it by clicking without
        // choosing a tab first. A failed ASSERT here returns from the lambda only, so control goes
        // back through run to the test body.
        ASSERT_EQ(d.currentTab(), 2);
        ASSERT_EQ(p->table(), &paletteTemplates());
        const std::string opening = chars(*w);
        // Row 1, column 19 is the Templates palette's empty cell.
        ASSERT_EQ(paletteTemplates().code(1, 19), 0);
        // The cell's centre in the dialog's coordinates lies on the page.
        const zPoint inDialog = d.paletteCellCentre(1, 19);
        EXPECT_EQ(d.widget()->childAt(QPoint(inDialog.x, inDialog.y)), page(d));
        EXPECT_EQ(page(d)->mapFrom(d.widget(), QPoint(inDialog.x, inDialog.y)), centre(d, 1, 19));
        press(d, centre(d, 1, 19));
        // Tracking starts with the press even though no cell lights up. That is what lets the drag
        // further down highlight a cell and the release insert it without a new press.
        EXPECT_EQ(p->tracking(), 1);
        EXPECT_EQ(p->hoverRow(), -1);
        EXPECT_EQ(p->hoverColumn(), -1);
        const zBitmap* picture = palettePicture(2, w->templates);
        ASSERT_NE(picture, nullptr);
        // Dragging onto the stacked fraction (row 1, column 0): highlighted
        // by inverting its 21 x 22 cell, and only that cell repainted.
        tavSettle();
        // Paints still pending from the press are carried out before the log is cleared; otherwise
        // they would be logged together with the drag's own and the count of one rectangle would
        // not hold.
        p->updateWindow();
        p->clearPaintLog();
        drag(d, centre(d, 1, 0));
        EXPECT_EQ(p->hoverRow(), 1);
        EXPECT_EQ(p->hoverColumn(), 0);
        const zRect pic = p->pictureRect();
        // Row 1 begins 22 pixels below the picture's top and column 0 at its left edge. Right and
        // bottom are exclusive, so the cell covers x offsets 0 to 20 and y offsets 22 to 43, grid
        // lines included.
        const zRect cell{pic.left, pic.top + 22, pic.left + 21, pic.top + 44};
        ASSERT_EQ(p->paintedRects().size(), 1u);
        EXPECT_EQ(p->paintedRects()[0], cell);
        QImage img = grabPage(d);
        keepGrab(img, "palette_templates_highlight.png");
        // A step of 3 in both directions samples 7 x 8 = 56 points of the cell. Each is compared
        // with the stored picture, which stays uninverted: the highlight exists only on the page.
        for (int y = cell.top; y < cell.bottom; y += 3)
            for (int x = cell.left; x < cell.right; x += 3) {
                const zColor c = picture->pixel(x - pic.left, y - pic.top);
                ASSERT_EQ(img.pixel(x, y), qRgb(255 - zRed(c), 255 - zGreen(c), 255 - zBlue(c))) << x << "," << y;
            }
        // Its neighbour is not inverted.
        EXPECT_EQ(img.pixel(pic.left + 21 + 10, pic.top + 22 + 1), rgbOf(picture->pixel(21 + 10, 22 + 1)));
        // Moving to the next cell repaints the two cells, one at a time.
        p->clearPaintLog();
        drag(d, centre(d, 1, 1));
        ASSERT_EQ(p->paintedRects().size(), 2u);
        // The order is fixed: the cell being left is restored first, then the one entered is
        // inverted. A single rectangle around both would be 42 pixels wide and fail here.
        EXPECT_EQ(p->paintedRects()[0], cell);
        EXPECT_EQ(p->paintedRects()[1], (zRect{cell.left + 21, cell.top, cell.right + 21, cell.bottom}));
        drag(d, centre(d, 1, 0));
        // Two cells have been highlighted since the press and the text is still the opening one:
        // hovering inserts nothing, only the release does.
        EXPECT_EQ(chars(*w), opening);
        // Release there: the fraction at the caret, the caret in its
        // numerator, the highlight gone.
        release(d, centre(d, 1, 0));
        EXPECT_EQ(p->tracking(), 0);
        EXPECT_EQ(p->hoverRow(), -1);
        EXPECT_TRUE(d.pane()->hasFocus());
        const int head = headOf(*w, EQT_FRACTION);
        ASSERT_GT(head, 0);
        // An empty slot is an opening mark with its closing mark straight after it. With the head
        // at h, the numerator opens at h + 1 and closes at h + 2. A caret on the closing mark is
        // inside the slot, and what is typed next goes in front of that mark.
        EXPECT_EQ(w->charAtPos(head), 1);
        EXPECT_EQ(w->kindAt(head + 1), EQK_OPEN);
        EXPECT_EQ(w->caret, head + 2);
        EXPECT_EQ(w->kindAt(w->caret), EQK_CLOSE);
        EXPECT_EQ(w->selAnchor, w->selEnd);
        expectSound(*w, "fraction");
        img = grabPage(d);
        // One pixel near the corner of the clicked cell is enough here, since the highlight
        // inverts the cell as a whole: if it were still on, this pixel would have the opposite
        // colour.
        EXPECT_EQ(img.pixel(pic.left + 3, pic.top + 22 + 3), rgbOf(picture->pixel(3, 22 + 3)));
        EXPECT_TRUE(d.pane()->hasFocus());
        // One Undo takes it back.
        key(d, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(chars(*w), opening);
    });
}

TEST_F(PaletteTest, ReleaseOrPressOutsideTheGridInsertsNothing) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        qEqTabCtrl* p = d.palette();
        const std::string opening = chars(*w), openingKinds = kinds(*w);
        const zRect pic = p->pictureRect();
        // Left of, above, right of and below the grid of cells.
        const QPoint outside[] = {{pic.left - 1, pic.top + 5}, {pic.left + 5, pic.top - 1},
                                  {pic.right + 30, pic.top + 5}, {pic.left + 5, pic.bottom + 2}};
        // Each round first presses cell (0, 0), so there is a highlight to lose on the way out.
        // The left and top points lie one pixel off the picture, on its black frame line, which
        // tests the edge of the grid exactly.
        for (const QPoint& o : outside) {
            press(d, centre(d, 0, 0));
            EXPECT_EQ(p->hoverRow(), 0);
            drag(d, o);
            EXPECT_EQ(p->hoverRow(), -1) << o.x() << "," << o.y();
            release(d, o);
            EXPECT_EQ(chars(*w), opening);
            EXPECT_EQ(kinds(*w), openingKinds);
            // A press there highlights nothing either; typing goes on in
            // the pane.
            press(d, o);
            EXPECT_EQ(p->hoverRow(), -1);
            release(d, o);
            EXPECT_EQ(chars(*w), opening);
            EXPECT_TRUE(d.pane()->hasFocus());
        }
        EXPECT_EQ(p->tracking(), 0);
        // The page shows the picture unchanged.
        const QImage img = grabPage(d);
        const zBitmap* picture = palettePicture(2, w->templates);
        // The line at y 5 runs through row 0, where the presses highlighted a cell, and a step of
        // 7 hits each 21 pixel wide cell three times, so a highlight left behind anywhere in that
        // row would show.
        for (int x = 0; x < picture->width(); x += 7) EXPECT_EQ(img.pixel(pic.left + x, pic.top + 5), rgbOf(picture->pixel(x, 5)));
    });
}

TEST_F(PaletteTest, GreekCellsAreEighteenWideAndCarryTheirItalicFlags) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        tab(d, 'g');
        qEqTabCtrl* p = d.palette();
        ASSERT_EQ(d.currentTab(), 6);
        EXPECT_EQ(p->cellWidth(), 18);
        const zRect pic = p->pictureRect();
        EXPECT_EQ(pic, (zRect{20, 78, 20 + 503, 78 + 43}));
        // x = left + 18 is column 1: beta, small, italic.
        const QPoint b(pic.left + 18, pic.top + 5);
        // This point tells the two cell widths apart: 18 / 18 gives column 1, while with the 21
        // pixel cells of the other palettes 18 / 21 would still give column 0.
        press(d, b);
        EXPECT_EQ(p->hoverColumn(), 1);
        release(d, b);
        // An insertion leaves the caret just behind the new character, so caret - 1 is the
        // position to look at. The tests for symbols and spaces rely on the same rule.
        int pos = w->caret - 1;
        EXPECT_EQ(w->charAtPos(pos), 'b');
        EXPECT_EQ(w->kindAt(pos), EQK_GREEK);
        // Bit 2 of the style value is the italic flag. It is masked out because the value may
        // carry other bits, which this test leaves open.
        EXPECT_NE(w->style.valueAt(pos) & 2, 0);
        // x = left + 17 is still column 0 (alpha); a capital comes upright.
        click(d, 1, 0);
        pos = w->caret - 1;
        EXPECT_EQ(w->charAtPos(pos), 'A');
        EXPECT_EQ(w->kindAt(pos), EQK_GREEK);
        EXPECT_EQ(w->style.valueAt(pos) & 2, 0);
        const QPoint a(pic.left + 17, pic.top + 5);
        press(d, a);
        EXPECT_EQ(p->hoverColumn(), 0);
        release(d, a);
        EXPECT_EQ(w->charAtPos(w->caret - 1), 'a');
        // The empty capital cell under phi (variant) does nothing.
        const std::string before = chars(*w);
        // A dead cell has to leave the text alone; the comparison with the text taken just before
        // the click also catches a character inserted anywhere else than at the caret.
        click(d, 1, 6);
        EXPECT_EQ(chars(*w), before);
        expectSound(*w, "greek");
    });
}

TEST_F(PaletteTest, SymbolsAreOperatorsOrSymbolsAndTheHBarComesItalicInTheFirstFont) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        tab(d, 's');
        ASSERT_EQ(d.currentTab(), 5);
        struct Case {
            int row, column, code, kind;
        };
        const Case cases[] = {
            {0, 0, 163, EQK_OPERATOR}, {1, 10, 20, EQK_OPERATOR}, {1, 11, 188, EQK_SYMBOL},
            {2, 2, 165, EQK_SYMBOL},   {4, 2, 174, EQK_OPERATOR}, {3, 0, 17, EQK_SYMBOL},
        };
        // The symbols go into the same equation one after another, so each round looks only at the
        // newest character, while expectSound covers the text as it has grown so far.
        for (const Case& c : cases) {
            click(d, c.row, c.column);
            const int pos = w->caret - 1;
            EXPECT_EQ(w->charAtPos(pos), c.code) << c.row << "," << c.column;
            EXPECT_EQ(w->kindAt(pos), c.kind) << c.row << "," << c.column;
            // The cell in row 3, column 0 is the exception among the symbols: it names font number
            // 0 and is italic, where the other cells of kind EQK_SYMBOL tried here carry -1, so no
            // font number of their own.
            if (c.row == 3 && c.column == 0) {
                EXPECT_EQ(w->fontNumber.valueAt(pos), 0);
                EXPECT_NE(w->style.valueAt(pos) & 2, 0);
            } else if (c.kind == EQK_SYMBOL) {
                EXPECT_EQ(w->fontNumber.valueAt(pos), -1);
            }
            expectSound(*w, "symbol");
        }
    });
}

TEST_F(PaletteTest, SpacesAndTheTabStopReplaceTheSelection) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        typeText(d, "ab");
        key(d, Qt::Key_Home, Qt::ShiftModifier);
        // Without a selection the click below would be a plain insertion and the test would say
        // nothing about replacing.
        ASSERT_NE(w->selAnchor, w->selEnd);
        tab(d, 'p');
        ASSERT_EQ(d.currentTab(), 3);
        click(d, 2, 0);
        EXPECT_EQ(chars(*w).find("ab"), std::string::npos);
        EXPECT_EQ(w->charAtPos(w->caret - 1), 3);
        EXPECT_EQ(w->kindAt(w->caret - 1), EQK_SPACE);
        EXPECT_EQ(w->selAnchor, w->selEnd);
        // The first click used up the selection, so this one inserts at the caret, behind the
        // space.
        click(d, 4, 0);
        EXPECT_EQ(w->charAtPos(w->caret - 1), EQ_TAB_CHAR);
        EXPECT_EQ(w->kindAt(w->caret - 1), EQK_TAB);
        expectSound(*w, "spaces");
    });
}

// ---------------------------------------------------------------- the dialog's palette actions

TEST_F(PaletteTest, AFractionAroundASelectionTakesItInAndLeavesItOnTheClipboard) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        const std::string opening = chars(*w);
        typeText(d, "x+ab");
        // Shift+Left twice selects "ab".
        key(d, Qt::Key_Left, Qt::ShiftModifier);
        key(d, Qt::Key_Left, Qt::ShiftModifier);
        // Shift+Left extends the selection backwards, so only the distance between anchor and end
        // is checked, not which of them is lower.
        ASSERT_EQ(std::abs(w->selAnchor - w->selEnd), 2);
        // Taken after typing and before the click: this is the state that undoing the wrapping has
        // to bring back, selection apart.
        const std::string typed = chars(*w);
        click(d, 1, 0);
        const int head = headOf(*w, EQT_FRACTION);
        ASSERT_GT(head, 0);
        // x + (fraction: "ab" over an empty denominator), the caret after
        // "ab" in the numerator.
        EXPECT_EQ(std::string(chars(*w), std::size_t(head - 3), 2), "x+");
        // With the head at h, the text around it reads: x and + at h - 3 and h - 2, an opening
        // mark at h - 1, the head, the numerator's opening mark at h + 1, a and b at h + 2 and h +
        // 3, its closing mark at h + 4, then the empty denominator at h + 5 and h + 6.
        EXPECT_EQ(w->kindAt(head - 1), EQK_OPEN);
        EXPECT_EQ(w->kindAt(head + 1), EQK_OPEN);
        EXPECT_EQ(std::string(chars(*w), std::size_t(head + 2), 2), "ab");
        EXPECT_EQ(w->kindAt(head + 2), EQK_VARIABLE);
        EXPECT_EQ(w->kindAt(head + 4), EQK_CLOSE);
        EXPECT_EQ(w->kindAt(head + 5), EQK_OPEN);
        EXPECT_EQ(w->kindAt(head + 6), EQK_CLOSE);
        EXPECT_EQ(w->caret, head + 4);
        EXPECT_EQ(w->selAnchor, w->selEnd);
        expectSound(*w, "wrapped");
        // The selection stays on the clipboard: pasting it again.
        EXPECT_TRUE(w->canPaste());
        // The caret stands behind ab in the numerator, so the pasted copy lands there and the slot
        // reads abab from h + 2 on. The head does not move, since the insertion is behind it.
        key(d, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(std::string(chars(*w), std::size_t(head + 2), 4), "abab");
        // Undo: the paste, then the whole wrapping in one step.
        key(d, Qt::Key_Z, Qt::ControlModifier);
        key(d, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(chars(*w), typed);
        EXPECT_EQ(headOf(*w, EQT_FRACTION), -1);
        while (w->canUndo()) key(d, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(chars(*w), opening);
    });
}

TEST_F(PaletteTest, AnArrayWithZeroRowsBeepsAndOtherwiseTakesTheBoxesAndTheAlignment) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        const std::string opening = chars(*w);
        d.editBox(qEqDialog::kRowsBox)->setEditText("0");
        // beeps() is a running count, so the checks below compare it with this value: one more
        // after the first refusal, two after the second, and still two once an array is accepted.
        const int before = beeps();
        click(d, 1, 17);
        EXPECT_EQ(beeps(), before + 1);
        EXPECT_EQ(chars(*w), opening);
        // A refused array must not leave an undo step either, or the user's next Undo would seem
        // to do nothing.
        EXPECT_FALSE(w->canUndo());
        // Columns outside 1 to 99 beep as well, for the small array too.
        d.editBox(qEqDialog::kRowsBox)->setEditText("2");
        // The rows are valid again by now, so the beep that follows can only come from the
        // columns.
        d.editBox(qEqDialog::kColumnsBox)->setEditText("0");
        click(d, 1, 18);
        EXPECT_EQ(beeps(), before + 2);
        EXPECT_EQ(chars(*w), opening);
        // 2 x 3, centred: the head's variant 2, parameters 2 and 3, six
        // slots; a small array the same way.
        d.editBox(qEqDialog::kRowsBox)->setEditText("2");
        d.editBox(qEqDialog::kColumnsBox)->setEditText("3");
        d.arrayGroup()->check(312);
        click(d, 1, 17);
        EXPECT_EQ(beeps(), before + 2);
        const int head = headOf(*w, EQT_ARRAY);
        ASSERT_GT(head, 0);
        EXPECT_EQ(w->charAtPos(head), 2);
        EXPECT_EQ(w->kindAt(head + 1), EQK_PARAM);
        EXPECT_EQ(w->charAtPos(head + 1), 2);
        EXPECT_EQ(w->charAtPos(head + 2), 3);
        // The two parameters take h + 1 and h + 2, so the slots start at h + 3. Each is empty and
        // takes two positions, hence the step of 2: openings at h + 3, h + 5 and so on to h + 13
        // make 2 x 3 = 6, and the count stops at the first position that is no opening mark.
        int slots = 0;
        for (int p = head + 3; p < w->textLength() && w->kindAt(p) == EQK_OPEN; p += 2) ++slots;
        EXPECT_EQ(slots, 6);
        expectSound(*w, "array");
        // The caret in the new array: once painted, the boxes show its
        // size.
        d.pane()->updateWindow();
        tavSettle();
        EXPECT_EQ(d.arrayAtCursor(), 1);
        EXPECT_EQ(d.editBox(qEqDialog::kColumnsBox)->getText(), "3");
    });
}

TEST_F(PaletteTest, RemoveTakesTheTopHatAndNothingWithoutOne) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        tab(d, 'h');
        ASSERT_EQ(d.currentTab(), 4);
        // Remove at the start of the equation changes nothing.
        const std::string opening = chars(*w);
        d.pushButton(qEqDialog::kRemoveHat)->click();
        EXPECT_EQ(chars(*w), opening);
        typeText(d, "a");
        // Hats are kept beside the text and take no position in it, so this position stays right
        // through the insertions, removals and undos below.
        const int pos = w->caret - 1;
        click(d, 0, 0);  // hat
        click(d, 0, 1);  // bar
        // The three hats layers are filled in the order of the clicks, with 0 for a free place.
        // After hat and bar they read 1, 6, 0 at this position; Remove clears the last one in use,
        // giving 1, 0, 0 and then 0, 0, 0.
        EXPECT_EQ(w->hats[0].valueAt(pos), 1);
        EXPECT_EQ(w->hats[1].valueAt(pos), 6);
        EXPECT_EQ(w->hats[2].valueAt(pos), 0);
        QTest::mouseClick(d.pushButton(qEqDialog::kRemoveHat)->widget(), Qt::LeftButton);
        EXPECT_EQ(w->hats[0].valueAt(pos), 1);
        EXPECT_EQ(w->hats[1].valueAt(pos), 0);
        EXPECT_TRUE(d.pane()->hasFocus());
        QTest::mouseClick(d.pushButton(qEqDialog::kRemoveHat)->widget(), Qt::LeftButton);
        EXPECT_EQ(w->hats[0].valueAt(pos), 0);
        // No hat left: nothing.
        QTest::mouseClick(d.pushButton(qEqDialog::kRemoveHat)->widget(), Qt::LeftButton);
        EXPECT_EQ(w->hats[0].valueAt(pos), 0);
        EXPECT_EQ(chars(*w), opening.substr(0, std::size_t(pos)) + "a" + opening.substr(std::size_t(pos)));
        // Undo puts the hats back one removal at a time (a Remove that
        // took nothing may count as a step of its own).
        int undos = 0;
        // If the empty Remove made a step, the first Undo takes back that and the second restores
        // the hat; if not, the first one does. Either way the loop ends with the hat alone, and
        // one more Undo brings the bar back.
        while (w->hats[0].valueAt(pos) == 0 && undos < 2) {
            key(d, Qt::Key_Z, Qt::ControlModifier);
            ++undos;
        }
        EXPECT_EQ(w->hats[0].valueAt(pos), 1);
        EXPECT_EQ(w->hats[1].valueAt(pos), 0);
        key(d, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(w->hats[1].valueAt(pos), 6);
        expectSound(*w, "hats");
    });
}

// ---------------------------------------------------------------- the pages

TEST_F(PaletteTest, EachPageShowsItsCellsLinesSunkenFrameAndStatusText) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        struct Page {
            char letter;
            int tab, left, top, width, height, rows, columns, cellWidth;
            const char* status;
            const char* file;
        };
        // The width is measured at run time because it depends on the font. The labels of the
        // Spaces page start at x 127, and the picture stands 8 pixels right of the widest one: 127
        // + w1 + 8 = w1 + 135.
        const int w1 = zFont::desktopUi(8)->textWidth("Medium space");
        const Page pages[] = {
            {'t', 2, 8, 12, 419, 109, 5, 20, 21, "Templates:  Select a template to insert at the current position",
             "palette_templates.png"},
            {'p', 3, w1 + 135, 12, 20, 109, 5, 1, 21, "Spaces:  Select a space to insert at the current position",
             "palette_spaces.png"},
            {'h', 4, 82, 100, 167, 21, 1, 8, 21, "Hats:  Select a hat to insert above the character on left",
             "palette_hats.png"},
            {'s', 5, 12, 12, 335, 109, 5, 16, 21, "Symbols:  Select a symbol to insert at the current position",
             "palette_symbols.png"},
            {'g', 6, 20, 78, 503, 43, 2, 28, 18, "Greek:  Select a Greek letter to insert at the current position",
             "palette_greek.png"},
        };
        // The panel keeps its height on every tab: the equation pane keeps
        // its size.
        const zRect paneRect = d.pane()->clientRect();
        const QRgb black = qRgb(0, 0, 0);
        // The frame's two colours are taken from the system colours, so the checks hold whatever
        // theme is set; the grid lines are plain black in any theme.
        const QRgb shadow = rgbOf(zApp::instance().sysColor(zCOLOR_BTNSHADOW));
        const QRgb light = rgbOf(zApp::instance().sysColor(zCOLOR_BTNHIGHLIGHT));
        for (const Page& pg : pages) {
            // Names the page in the message of a failure inside the loop, where the line number
            // alone would not tell which of the five it was.
            SCOPED_TRACE(pg.file);
            tab(d, pg.letter);
            tavSettle();
            ASSERT_EQ(d.currentTab(), pg.tab);
            EXPECT_EQ(d.pane()->clientRect(), paneRect);
            EXPECT_EQ(d.statusLine()->itemText(1), pg.status);
            qEqTabCtrl* p = d.palette();
            EXPECT_TRUE(p->isVisible());
            const zRect r = p->pictureRect();
            EXPECT_EQ(r, (zRect{pg.left, pg.top, pg.left + pg.width, pg.top + pg.height}));
            // The last column has no grid line of its own, so the picture is one pixel narrower
            // than its cells: 20 x 21 - 1 = 419 for Templates, 28 x 18 - 1 = 503 for Greek.
            // Heights follow the same rule: 5 x 22 - 1 = 109.
            EXPECT_EQ(pg.columns * pg.cellWidth - 1, pg.width);
            EXPECT_EQ(pg.rows * 22 - 1, pg.height);
            // Every picture ends above y 123.
            EXPECT_LE(r.bottom, 122);
            const QImage img = grabPage(d);
            keepGrab(img, pg.file);
            // The grid's lines: black on the right and bottom edge of every
            // cell but the last column and row.
            for (int c = 1; c < pg.columns; ++c)
                for (int y = r.top; y < r.bottom; y += 5) ASSERT_EQ(img.pixel(r.left + c * pg.cellWidth - 1, y), black) << c;
            for (int row = 1; row < pg.rows; ++row)
                for (int x = r.left; x < r.right; x += 5) ASSERT_EQ(img.pixel(x, r.top + row * 22 - 1), black) << row;
            // The frame: black next to the picture, shadow left and top,
            // highlight right and bottom.
            EXPECT_EQ(img.pixel(r.left - 1, r.top - 1), black);
            // The picture's right and bottom are exclusive, so r.right and r.bottom are already
            // the first pixels outside it, where the black line runs; the coloured line follows
            // one pixel further out.
            EXPECT_EQ(img.pixel(r.right, r.bottom), black);
            EXPECT_EQ(img.pixel(r.right, r.top + 3), black);
            EXPECT_EQ(img.pixel(r.left + 3, r.bottom), black);
            EXPECT_EQ(img.pixel(r.left - 2, r.top + 3), shadow);
            EXPECT_EQ(img.pixel(r.left + 3, r.top - 2), shadow);
            // The corners show which side wins: the left side's shadow runs down to the bottom
            // left corner, and the right side's highlight runs up to the top right one.
            EXPECT_EQ(img.pixel(r.left - 2, r.bottom + 1), shadow);
            EXPECT_EQ(img.pixel(r.right + 1, r.top - 2), light);
            EXPECT_EQ(img.pixel(r.right + 1, r.top + 3), light);
            EXPECT_EQ(img.pixel(r.left + 3, r.bottom + 1), light);
            EXPECT_EQ(img.pixel(r.right + 1, r.bottom + 1), light);
            // Filled cells show ink inside, empty ones none.
            const qPaletteTable* t = p->table();
            for (int row = 0; row < pg.rows; ++row)
                for (int c = 0; c < pg.columns; ++c) {
                    // Leaves out the cell's last column and last row of pixels, where the black
                    // grid lines are; they would count as ink and make an empty cell look filled.
                    const zRect inner{r.left + c * pg.cellWidth, r.top + row * 22, r.left + (c + 1) * pg.cellWidth - 1,
                                      r.top + (row + 1) * 22 - 1};
                    // Both directions are checked at once: a table code without a drawn picture
                    // fails, and so does ink in a cell whose code is 0.
                    EXPECT_EQ(inkIn(img, inner), t->code(row, c) != 0) << row << "," << c;
                }
        }
        // The Spaces and Hats pages' texts.
        tab(d, 'p');
        QImage img = grabPage(d);
        EXPECT_TRUE(inkIn(img, zRect{127, 16, 127 + w1, 30}));
        tab(d, 'h');
        img = grabPage(d);
        EXPECT_TRUE(inkIn(img, zRect{78, 38, 200, 52}));
        EXPECT_TRUE(inkIn(img, zRect{78, 60, 200, 74}));
        // Format and Options show their controls in the page's place.
        tab(d, 'f');
        tavSettle();
        EXPECT_EQ(d.pane()->clientRect(), paneRect);
        EXPECT_FALSE(d.palette()->isVisible());
        keepGrab(d.widget()->grab().toImage(), "palette_dialog_format.png");
        // On a tab without a palette, table() is null and the picture has an empty rectangle, so
        // code that asks for the table has to check it before use.
        EXPECT_EQ(d.palette()->table(), nullptr);
        EXPECT_EQ(d.palette()->pictureRect(), (zRect{0, 0, 0, 0}));
        tab(d, 'o');
        tavSettle();
        EXPECT_EQ(d.pane()->clientRect(), paneRect);
        EXPECT_FALSE(d.palette()->isVisible());
        keepGrab(d.widget()->grab().toImage(), "palette_dialog_options.png");
        EXPECT_EQ(d.statusLine()->itemText(1), "Options:  Set various options");
        tab(d, 'g');
        keepGrab(d.widget()->grab().toImage(), "palette_dialog_greek.png");
        tab(d, 't');
        EXPECT_TRUE(d.palette()->isVisible());
        keepGrab(d.widget()->grab().toImage(), "palette_dialog.png");
    });
}

TEST_F(PaletteTest, ThePicturesAreDrawnOnceAndKept) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        for (char c : {'t', 'p', 'h', 's', 'g'}) tab(d, c);
    });
    // Read after the first dialog has shown all five palettes, so the pictures exist by now,
    // whether this test or an earlier one drew them. The second dialog must then add none to the
    // count.
    const int drawn = palettePicturesDrawn();
    auto again = writerOn();
    run(*again, [&](qEqDialog& d) {
        for (char c : {'t', 'p', 'h', 's', 'g'}) tab(d, c);
    });
    EXPECT_EQ(palettePicturesDrawn(), drawn);
    // The writer w is still alive here although its dialog has closed. Asking twice has to give
    // the same pointer: the picture is kept, not made anew for each caller.
    const zBitmap* templates = palettePicture(2, w->templates);
    ASSERT_NE(templates, nullptr);
    EXPECT_EQ(palettePicture(2, w->templates), templates);
    EXPECT_EQ(palettePictureNumber(2), 300);
    EXPECT_EQ(palettePictureNumber(3), 400);
    EXPECT_EQ(palettePictureNumber(4), 500);
    EXPECT_EQ(palettePictureNumber(5), 700);
    EXPECT_EQ(palettePictureNumber(6), 800);
    EXPECT_EQ(palettePictureNumber(1), 0);
}

TEST_F(PaletteTest, WithoutAFaceForItTheScriptLCellIsDead) {
    // selectString gives a negative index for a face that is not in the list. With either face
    // present the cell is live, and the expectations below would be wrong.
    if (g_fontComboBox.selectString("MT Extra") >= 0 || g_fontComboBox.selectString("Brush Script MT") >= 0)
        GTEST_SKIP() << "this system has a face for the script l";
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        tab(d, 's');
        EXPECT_EQ(paletteSymbols().code(2, 15), 0);
        const std::string before = chars(*w);
        press(d, centre(d, 2, 15));
        EXPECT_EQ(d.palette()->hoverRow(), -1);
        release(d, centre(d, 2, 15));
        EXPECT_EQ(chars(*w), before);
        // Column 15 covers x offsets 315 to 335 and row 2 y offsets 44 to 65, both ends exclusive
        // and without the grid lines, so a white area means that no glyph was drawn.
        EXPECT_FALSE(inkIn(grabPage(d), zRect{d.palette()->pictureRect().left + 15 * 21, d.palette()->pictureRect().top + 44,
                                               d.palette()->pictureRect().left + 16 * 21 - 1,
                                               d.palette()->pictureRect().top + 65}));
    });
}

// ---------------------------------------------------------------- a random session

TEST_F(PaletteTest, RandomPaletteClicksKeepTheEquationSoundAndUndoingAllRestoresTheOpeningBytes) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        const std::string opening = chars(*w), openingKinds = kinds(*w);
        // The standard fixes the output of mt19937, and the numbers are reduced with % rather than
        // by a distribution, whose results may differ between libraries. The seed therefore stands
        // for one session that can be repeated.
        std::mt19937 rng(6401);
        const char tabs[] = {'t', 'p', 'h', 's', 'g'};
        // Rounds of 20 actions, each taken back whole: the writer keeps
        // the last 25 steps.
        for (int round = 0; round < 4; ++round) {
            for (int step = 0; step < 20; ++step) {
                const std::string where = "round " + std::to_string(round) + " step " + std::to_string(step);
                // Six values in ten give a palette click; typing, extending the selection, moving
                // up or down and Undo get one each. The selection step matters for the clicks
                // after it, which then wrap or replace text.
                const int what = int(rng() % 10);
                if (what < 6) {
                    tab(d, tabs[rng() % 5]);
                    const qPaletteTable* t = d.palette()->table();
                    ASSERT_NE(t, nullptr);
                    // The two draws are initialisers in one declaration and so happen in order,
                    // row first. As arguments of a call their order would be left to the compiler,
                    // and the same seed could give another session.
                    const int row = int(rng() % unsigned(t->rows())), column = int(rng() % unsigned(t->columns()));
                    const std::string before = chars(*w);
                    click(d, row, column);
                    // An empty cell never changes the text.
                    if (!t->code(row, column)) { EXPECT_EQ(chars(*w), before) << where; }
                } else if (what == 6) {
                    typeText(d, "ab");
                } else if (what == 7) {
                    key(d, Qt::Key_Left, Qt::ShiftModifier);
                } else if (what == 8) {
                    key(d, rng() % 2 ? Qt::Key_Up : Qt::Key_Down);
                } else {
                    key(d, Qt::Key_Z, Qt::ControlModifier);
                }
                expectSound(*w, where);
                EXPECT_EQ(d.palette()->hoverRow(), -1) << where;
                // EXPECT failures do not stop a test, so the session ends at the first bad step;
                // later steps on a damaged equation would only bury the message that names where
                // it began.
                if (::testing::Test::HasFailure()) return;
            }
            int undos = 0;
            // The limit of 100 ends the loop even if canUndo stayed true for good; the comparison
            // below would then report the text that was not restored.
            while (w->canUndo() && undos < 100) {
                key(d, Qt::Key_Z, Qt::ControlModifier);
                ++undos;
            }
            EXPECT_EQ(chars(*w), opening) << round;
            EXPECT_EQ(kinds(*w), openingKinds) << round;
            expectSound(*w, "undone");
        }
    });
}

// ---------------------------------------------------------------- a face for the script l

// In a suite of its own: the face is put in the font list before any
// palette of the run looks for it.
class PaletteScriptLTest : public PaletteTest {
protected:
    void SetUp() override {
        PaletteTest::SetUp();
        // The face has to be in the list before a dialog looks for it. With neither face found the
        // cell's code is 0 and it is dead; with this one the test below expects a live cell.
        g_fontComboBox.faces.push_back("MT Extra");
        qSymTable::restoreScriptL();
    }
    void TearDown() override {
        qSymTable::restoreScriptL();
        PaletteTest::TearDown();
    }
};

TEST_F(PaletteScriptLTest, TheScriptLCellInsertsWithTheInjectedFacesTableEntry) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        tab(d, 's');
        ASSERT_EQ(paletteSymbols().code(2, 15), 108);
        click(d, 2, 15);
        const int pos = w->caret - 1;
        ASSERT_GT(pos, 0);
        EXPECT_EQ(w->charAtPos(pos), 108);
        EXPECT_EQ(w->kindAt(pos), EQK_SYMBOL);
        const int listIndex = g_fontComboBox.selectString("MT Extra");
        ASSERT_GE(listIndex, 0);
        // Two indexes are involved: listIndex is the face's place in the font list, entry its
        // place in the document's font table. The character stores the second, so the face must
        // have been entered in the document's table by the click.
        const int entry = doc.info.fontTable.findByFontIndex(listIndex);
        ASSERT_GE(entry, 0);
        EXPECT_EQ(w->fontNumber.valueAt(pos), entry);
        expectSound(*w, "script l");
    });
}

}  // namespace
