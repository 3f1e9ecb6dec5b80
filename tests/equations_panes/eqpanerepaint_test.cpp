// The equation pane repaints only what a change altered: the rows whose
// picture differs, the slot frame where it was and where it goes, the
// selection. Checked against the whole: after every step of a long random
// session of palette clicks, typing, new rows, caret moves, selections,
// clicks in the pane, undo and redo, what the window shows of the pane
// equals what a repaint of the whole pane shows, pixel for pixel; and a
// letter typed in the last of five rows leaves the first row unpainted.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "equations/display/qeqeditor.h"
#include "equations/panes/qeqdialog.h"
#include "equations/panes/qeqpane.h"
#include "equations/panes/qeqtabctrl.h"
#include "equations/qeqeditorenv.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqwriter.h"
#include "equations/qpalettetables.h"
#include "foundation/qstream.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zbitmap.h"
#include "platform/qt/zpane.h"
#include "platform/qui.h"
#include "tests/equations_display/eqdisplay_helpers.h"
#include "tests/equations_panes/eqdialog_fixture.h"

// Qt after the document model: its qRgb function would hide the model's
// colour record.
#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

class EqPaneRepaint : public eqdlgtest::EqDialogFixture {
protected:
    static QWidget* pane(qEqDialog& d) { return d.pane()->widget(); }
    static void key(qEqDialog& d, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(pane(d), k, m);
    }
    static void typeText(qEqDialog& d, const std::string& text) {
        for (char c : text) QTest::keyClick(pane(d), c);
    }
    static void clickCell(qEqDialog& d, int row, int column) {
        QWidget* page = zPaneSurface(d.palette());
        const zPoint c = d.palette()->cellCentre(row, column);
        QTest::mousePress(page, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, c.y));
        QTest::mouseRelease(page, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, c.y));
    }

    // What the window shows of the pane, then the same after the whole
    // pane is repainted: equal, or the first pixel that differs.
    static ::testing::AssertionResult showsWhatAFullRepaintShows(qEqDialog& d, const std::string& where) {
        qEqPane* p = d.pane();
        // Settled as the user sees it: a paint that hides the caret for a
        // selection asks for one more paint where the caret stood.
        for (int i = 0; i < 3; ++i) {
            const int paints = p->paintCount();
            QCoreApplication::processEvents();
            p->updateWindow();
            if (p->paintCount() == paints) break;
        }
        const zBitmap shown = p->shownPixels();
        p->invalidate();
        p->updateWindow();
        const zBitmap full = p->shownPixels();
        if (shown.isNull() || full.isNull()) return ::testing::AssertionFailure() << where << ": nothing shown";
        if (shown == full) return ::testing::AssertionSuccess();
        shown.save(std::string(TAV_TEST_TMP) + "/eqpane_incremental.png");
        full.save(std::string(TAV_TEST_TMP) + "/eqpane_full.png");
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                if (shown.pixel(x, y) != full.pixel(x, y))
                    return ::testing::AssertionFailure() << where << ": pixel (" << x << ", " << y << ") differs";
        return ::testing::AssertionFailure() << where << ": sizes differ";
    }
};

TEST_F(EqPaneRepaint, AfterEveryStepOfARandomSessionThePaneShowsWhatAFullRepaintShows) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        ASSERT_TRUE(showsWhatAFullRepaintShows(d, "opening"));
        std::mt19937 rng(6465);
        const char tabs[] = {'t', 'p', 'h', 's', 'g'};
        const char* const words[] = {"x", "ab", "12+y", "q=r", "k,3", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"};
        const Qt::Key moves[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End};
        for (int step = 0; step < 160; ++step) {
            const int what = int(rng() % 12);
            const std::string where = "step " + std::to_string(step) + " (action " + std::to_string(what) + ")";
            if (what < 4) {
                QTest::keyClick(pane(d), tabs[rng() % 5], Qt::AltModifier);
                const qPaletteTable* t = d.palette()->table();
                ASSERT_NE(t, nullptr);
                clickCell(d, int(rng() % unsigned(t->rows())), int(rng() % unsigned(t->columns())));
            } else if (what < 6) {
                typeText(d, words[rng() % 6]);
            } else if (what == 6) {
                key(d, Qt::Key_Return);
            } else if (what == 7) {
                key(d, moves[rng() % 6]);
            } else if (what == 8) {
                key(d, rng() % 2 ? Qt::Key_Left : Qt::Key_Right, Qt::ShiftModifier);
            } else if (what == 9) {
                key(d, Qt::Key_Backspace);
            } else if (what == 10) {
                key(d, Qt::Key_Z, rng() % 3 ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
            } else {
                // A click somewhere in the pane: the caret, and maybe the
                // slot, move there.
                const zRect c = d.pane()->clientRect();
                const QPoint p(int(rng() % unsigned(std::max(c.width(), 1))), int(rng() % unsigned(std::max(c.height(), 1))));
                QTest::mouseClick(zPaneSurface(d.pane()), Qt::LeftButton, Qt::NoModifier, p);
            }
            ASSERT_TRUE(showsWhatAFullRepaintShows(d, where));
        }
    });
}

TEST_F(EqPaneRepaint, ALetterTypedInTheLastOfFiveRowsLeavesTheFirstRowUnpainted) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        for (int row = 0; row < 5; ++row) {
            if (row) key(d, Qt::Key_Return);
            typeText(d, "abc");
        }
        d.pane()->updateWindow();
        qEqGroup* first = w->tree->root->firstChild;
        ASSERT_NE(first, nullptr);
        const zPoint o = d.pane()->origin();
        const int paints = d.pane()->paintCount();
        typeText(d, "q");
        d.pane()->updateWindow();
        EXPECT_EQ(d.pane()->paintCount(), paints + 1);
        const zRect painted = d.pane()->lastPaintedRect();
        // The first row stays as it was shown: the paint starts below it.
        EXPECT_GE(painted.top, first->bottom - o.y);
        EXPECT_TRUE(showsWhatAFullRepaintShows(d, "after q"));
    });
}

// Rows a + b = c and x = y, the second selected whole and nudged: left 30
// steps (past the pane's left edge: the view then starts further left, so
// every row stands elsewhere in the window) and then down 20 steps (its
// characters drawn below its box). After every step the window shows what
// a repaint of the whole pane shows: the first row whole, nothing left
// where a row was. The selection and the slot's frame move with the row:
// its inverted pixels and the frame's grey stand on the row where it is
// now, none where it was before the nudge.
TEST_F(EqPaneRepaint, ANudgedRowRepaintsEveryRowItMovesAndItsSelectionFollowsIt) {
    auto w = writerOn();
    run(*w, [&](qEqDialog& d) {
        typeText(d, "a + b = c");
        key(d, Qt::Key_Return);
        typeText(d, "x = y");
        key(d, Qt::Key_End);
        key(d, Qt::Key_Home, Qt::ShiftModifier);
        ASSERT_NE(w->selAnchor, w->selEnd);
        ASSERT_TRUE(showsWhatAFullRepaintShows(d, "selected"));
        for (int i = 1; i <= 30; ++i) {
            key(d, Qt::Key_Left, Qt::ControlModifier);
            ASSERT_TRUE(showsWhatAFullRepaintShows(d, "left " + std::to_string(i)));
        }
        qEqGroup* row = w->tree->root->firstChild ? w->tree->root->firstChild->next : nullptr;
        ASSERT_NE(row, nullptr);
        const int rowTop = row->top;
        for (int i = 1; i <= 20; ++i) {
            key(d, Qt::Key_Down, Qt::ControlModifier);
            ASSERT_TRUE(showsWhatAFullRepaintShows(d, "down " + std::to_string(i)));
        }
        ASSERT_NE(w->selAnchor, w->selEnd);
        row = w->tree->root->firstChild->next;
        ASSERT_TRUE(row->nudged);
        // The row's box stays; its characters stand 20 pixels lower.
        EXPECT_EQ(row->top, rowTop);
        EXPECT_EQ(row->nudgedTop - row->top, 20);
        // The pane's pixels of the row where it is now, and of the band
        // above it where it was: the selection inverts the first, not the
        // second.
        const zPoint o = d.pane()->origin();
        const zBitmap shown = d.pane()->shownPixels();
        auto darkShare = [&](int top, int bottom) {
            int dark = 0, all = 0;
            for (int y = top - o.y; y < bottom - o.y; ++y)
                for (int x = row->nudgedLeft - o.x; x < row->nudgedRight - o.x; ++x) {
                    if (x < 0 || y < 0 || x >= shown.width() || y >= shown.height()) continue;
                    ++all;
                    const zColor c = shown.pixel(x, y);
                    dark += zRed(c) + zGreen(c) + zBlue(c) < 3 * 128;
                }
            return all ? double(dark) / all : -1.0;
        };
        EXPECT_GT(darkShare(row->nudgedTop, row->nudgedBottom), 0.5);
        EXPECT_GE(darkShare(rowTop, rowTop + 20), 0.0);
        EXPECT_LT(darkShare(rowTop, rowTop + 20), 0.1);
        // The slot's grey frame goes with the row too: none of its grey in
        // the band the row left, its top edge just above the row's new top.
        auto greyRows = [&](int top, int bottom) {
            std::vector<int> rows;
            for (int y = top; y < bottom; ++y)
                for (int x = row->nudgedLeft - 4; x < row->nudgedRight + 4; ++x) {
                    const int px = x - o.x, py = y - o.y;
                    if (px < 0 || py < 0 || px >= shown.width() || py >= shown.height()) continue;
                    if ((shown.pixel(px, py) & 0xFFFFFF) == 0xC0C0C0) {
                        rows.push_back(y);
                        break;
                    }
                }
            return rows;
        };
        EXPECT_TRUE(greyRows(rowTop - 4, rowTop + 18).empty());
        EXPECT_FALSE(greyRows(row->nudgedTop - 2, row->nudgedTop + 1).empty());
    });
}

}  // namespace
