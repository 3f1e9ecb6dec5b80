// A live image of a program's matrix in the Report of a program window in
// the frame of apps/tavoret, offscreen: inserted with Insert > Image (its
// dialog typed as a user types it) and the program run with Run (F9), the
// loop turning until the run and the Report's layout rest. What the
// Report's window then holds (the backing store, not a fresh paint) is
// what a full repaint of it draws, pixel for pixel: for an image whose
// matrix the run makes (300 by 200, from the placeholder size), one that
// grows at a second run after an edit of the program, one whose values
// change in place, one refreshed in a loop while the run goes on, and a
// run that ends by an error; with the view at the top of the Report and
// scrolled so that only the lower part of the image is shown.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qobjectlist.h"
#include "docpane/qdocpane.h"
#include "output/qprogramobjects.h"
#include "platform/qt/zbitmap.h"
#include "platform/qt/zformdialog.h"
#include "platform/qt/zqtui.h"
#include "program/panes/qprogcommands.h"
#include "tests/common/progtext.h"
#include "tests/common/docbody.h"
#include "tests/common/tavtest.h"
#include "tests/doceditor_editor/qtevents.h"
#include "tests/doceditor_pane/docpanes_installed.h"
#include "tests/doceditor_pane/report_view.h"
#include "tests/editors_panes/editor_text.h"
#include "ui/qpanescroller.h"
#include "views/window/qgraph.h"
#include "views/window/qimage.h"
#include "views/window/qimageeditdlg.h"

// Qt's own last: its qRgb function would hide the colour type.
#include "tests/common/dialogtest.h"
#include "tests/program_panes/framefixture.h"

#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

struct ViewKindsRegistered {
    ViewKindsRegistered() { registerViewKinds(); }
    ~ViewKindsRegistered() {
        unregisterProgramObjectKind('G');
        unregisterObjectKind('G');
        unregisterProgramObjectKind('I');
        unregisterObjectKind('I');
    }
};

// m made with rows x columns elements, row i holding i * k.
std::string rowsProgram(int rows, int columns, int k) {
    const std::string r = std::to_string(rows);
    return "m[" + r + ", " + std::to_string(columns) + "] : 0\nFOR i = 1 TO " + r + "\n" +
           tavBlockLines({"m[i, *] = i * " + std::to_string(k)});
}

// The caret drawn steadily: a blink between two grabs would tell them
// apart.
struct SteadyCaret {
    const int flash = QApplication::cursorFlashTime();
    SteadyCaret() { QApplication::setCursorFlashTime(0); }
    ~SteadyCaret() { QApplication::setCursorFlashTime(flash); }
};

struct ImageFrame : SteadyCaret, DocPanesInstalled, ViewKindsRegistered, FrameFixture {
    qProgram* p = nullptr;
    qDocPane* report = nullptr;

    ImageFrame() {
        p = frame->newProgram();
        EXPECT_NE(p, nullptr);
        if (!p) return;
        report = static_cast<qDocPane*>(p->report);
        // The program window maximised, the Report alone in it.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p->widget())) sub->showMaximized();
        tavSettle();
        showReportAlone(p);
        tavSettle();
        // Text around the image, enough to scroll by.
        std::vector<std::string> paras;
        for (int i = 1; i <= 60; ++i) paras.push_back("Paragraph number " + std::to_string(i));
        EXPECT_TRUE(tavSetBody(*report, paras));
        rest();
    }
    // The loop turned until the run and both documents rest.
    bool rest() {
        for (int i = 0; i < 2000000; ++i) {
            if (!p->running && !p->requestPending && !report->isBusy() && !p->draft->isBusy()) {
                tavSettle();
                if (!p->running && !p->requestPending && !report->isBusy() && !p->draft->isBusy()) return true;
            }
            zApp::instance().processEvents();
        }
        return false;
    }
    // Down to the middle of the image as inserted: the top half of its
    // placeholder above the window.
    bool scrollIntoImage(qImage* im) {
        const int middle = report->pixelRow(report->docInfo.topMargin) + im->pixelHeight(&report->windowDisplay()) / 2;
        if (report->view.scrollRowPx <= 0) return false;
        report->scroller().scrollToLine(middle / report->view.scrollRowPx);
        return rest();
    }
    // Insert > Image with the caret at the start of paragraph `para`: the
    // Image field typed "m", OK.
    qImage* insertImage(int para) {
        p->focusPane(report);
        tavSettle();
        report->clearSelection();
        report->caretInfo.caretPara = report->bodyStart() + para;
        report->caretInfo.caretChar = 0;
        report->caretInfo.caretLine = -1;
        report->relocateCaret();
        report->anchorSelection();
        const int before = report->objectTable.count;
        dialogtest::whenModal([](QWidget* w) {
            auto* edit = qobject_cast<QLineEdit*>(dialogtest::control(w, qImageEditDlg::kImageName));
            ASSERT_NE(edit, nullptr);
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClicks(edit, "m");
            QTest::mouseClick(dialogtest::control(w, zIDOK), Qt::LeftButton);
        });
        p->onCommand(qCM_INSERT_IMAGE, 0);
        EXPECT_TRUE(rest());
        EXPECT_EQ(report->objectTable.count, before + 1);
        // The caret goes into the text below: by the image it would cover
        // a column of the image's own pixels.
        report->caretInfo.caretPara = report->bodyStart() + para + 4;
        report->caretInfo.caretChar = 0;
        report->caretInfo.caretLine = -1;
        report->relocateCaret();
        report->anchorSelection();
        EXPECT_TRUE(rest());
        return report->objectTable.count > before ? dynamic_cast<qImage*>(report->objectTable.objectAt(before))
                                                  : nullptr;
    }
    // Run (F9) of the main module's text as it stands now.
    void run(const std::string& text) {
        setEditorText(*p->editorPane(p->mainEditor), text);
        p->editorPane(p->mainEditor)->undoList.markB = -1;
        p->onCommand(qCM_RUN, 0);
        EXPECT_TRUE(rest());
    }
    // What the window holds, and what a full repaint of the Report draws.
    zBitmap shown() const { return testShownPixels(*report); }
    zBitmap fullRepaint() {
        report->repaintAll();
        EXPECT_TRUE(rest());
        return testShownPixels(*report);
    }
};

// Pixels that differ, and the first row where they do.
struct Difference {
    int count = 0;
    int firstRow = -1;
};
Difference compare(const zBitmap& a, const zBitmap& b) {
    Difference d;
    if (a.width() != b.width() || a.height() != b.height()) return {-1, -1};
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                if (d.firstRow < 0) d.firstRow = y;
                ++d.count;
            }
    return d;
}

// The grey levels of a picture: a matrix of 200 or 300 different values
// shows far more of them than the text's anti-aliasing does.
int greyLevels(const zBitmap& b) {
    bool seen[256] = {};
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const zColor c = b.pixel(x, y);
            if (zRed(c) != zGreen(c) || zGreen(c) != zBlue(c) || seen[zRed(c)]) continue;
            seen[zRed(c)] = true;
            ++n;
        }
    return n;
}

// Where the picture stands in the grab's text area (its top-left corner;
// above the area's top when scrolled): every pixel of it that falls inside
// the area equal, at least a quarter of it inside. False when it stands
// nowhere.
bool locate(const zBitmap& grab, const zRect& area, const zBitmap& picture, int& left, int& top) {
    const int w = picture.width(), h = picture.height();
    const int right = std::min(area.right, grab.width()), bottom = std::min(area.bottom, grab.height());
    for (int oy = area.top - h + 1; oy < bottom; ++oy)
        for (int ox = area.left - w + 1; ox < right; ++ox) {
            const int x0 = std::max(0, area.left - ox), x1 = std::min(w, right - ox);
            const int y0 = std::max(0, area.top - oy), y1 = std::min(h, bottom - oy);
            if (4 * (x1 - x0) * (y1 - y0) < w * h) continue;
            bool same = true;
            for (int y = y0; y < y1 && same; ++y)
                for (int x = x0; x < x1 && same; ++x) same = grab.pixel(ox + x, oy + y) == picture.pixel(x, y);
            if (same) {
                left = ox;
                top = oy;
                return true;
            }
        }
    return false;
}

struct Case {
    const char* name;
    std::vector<std::string> runs;  // the program of each F9, in order
    bool scrolled;                  // the view scrolled into the image before the runs
    bool error;                     // the last run ends by a run-time error
};

TEST(LiveImageRefresh, TheReportAfterARunIsWhatAFullRepaintDraws) {
    // The inner FOR's line is a block of its own inside the loop's block.
    const std::string loop = "FOR k = 1 TO 6\n"
                             "\x10\x14m[200, 300] : k\n"
                             "\x10\x12" "FOR i = 1 TO 200\n"
                             "\x10\x12\x10\x13m[i, *] = i * k\n"
                             "\x10\x15REFRESH\n";
    const std::string columns = "m[200, 300] : 0\nFOR j = 1 TO 300\n" + tavBlockLines({"m[*, j] = j"});
    const std::vector<Case> cases = {
        {"appears", {rowsProgram(200, 300, 1)}, false, false},
        {"appears, scrolled", {rowsProgram(200, 300, 1)}, true, false},
        {"grows", {rowsProgram(20, 30, 1), rowsProgram(200, 300, 1)}, false, false},
        {"grows, scrolled", {rowsProgram(20, 30, 1), rowsProgram(200, 300, 1)}, true, false},
        {"changes", {rowsProgram(200, 300, 1), columns}, false, false},
        {"changes, scrolled", {rowsProgram(200, 300, 1), columns}, true, false},
        {"refreshed in a loop", {loop}, false, false},
        {"refreshed in a loop, scrolled", {loop}, true, false},
        {"ends by an error", {rowsProgram(200, 300, 1) + "x = m[500, 1]\n"}, false, true},
        {"ends by an error, scrolled", {rowsProgram(200, 300, 1) + "x = m[500, 1]\n"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageFrame f;
        ASSERT_NE(f.report, nullptr);
        qImage* im = f.insertImage(0);
        ASSERT_NE(im, nullptr);
        if (c.scrolled) ASSERT_TRUE(f.scrollIntoImage(im));
        for (const std::string& text : c.runs) {
            SCOPED_TRACE(text);
            f.run(text);
            ASSERT_TRUE(zPaneSurface(f.report)->isVisible());
            const zBitmap after = f.shown();
            const zBitmap full = f.fullRepaint();
            ASSERT_GE(after.width(), 600);
            ASSERT_GE(after.height(), 400);
            const Difference d = compare(after, full);
            EXPECT_EQ(d.count, 0) << "first differing row " << d.firstRow;
            // The image's picture shows the matrix, and the full repaint
            // shows the picture (its lower part when scrolled).
            ASSERT_TRUE(im->cachedBitmap);
            const zBitmap& picture = *im->cachedBitmap;
            EXPECT_GT(greyLevels(picture), 100);
            int left = 0, top = 0;
            const zRect area = f.report->textArea();
            EXPECT_TRUE(locate(full, area, picture, left, top));
            if (c.scrolled) EXPECT_LT(top, area.top);
            else EXPECT_GE(top, area.top);
            if (std::getenv("TAV_SAVE_GRABS")) {
                after.save(tavTmpPath(std::string("liveimage-") + c.name + "-shown.png"));
                full.save(tavTmpPath(std::string("liveimage-") + c.name + "-full.png"));
            }
        }
        int w = 0, h = 0;
        im->dataDimensions(w, h);
        EXPECT_EQ(w, 300);
        EXPECT_EQ(h, 200);
        bool errorBox = false;
        for (const std::string& b : f.boxes()) errorBox = errorBox || b.find("Index out of range") != std::string::npos;
        EXPECT_EQ(errorBox, c.error);
    }
}

// A run that ends by a run-time error with the real message box up (its
// own loop turning the events): what the Report's window holds under the
// box, and what a full repaint there draws, is what it holds after OK - the
// image at the size of the matrix the run made, not the new picture cut by
// the placeholder's old box.
TEST(LiveImageRefresh, TheReportUnderTheErrorBoxIsWhatItIsAfterOK) {
    const struct {
        const char* name;
        bool scrolled;
    } cases[] = {{"at the top", false}, {"scrolled", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageFrame f;
        ASSERT_NE(f.report, nullptr);
        qImage* im = f.insertImage(0);
        ASSERT_NE(im, nullptr);
        if (c.scrolled) ASSERT_TRUE(f.scrollIntoImage(im));
        zQtUI qt;
        qUIScope scope(qt);
        std::string boxText;
        zBitmap underBox, underBoxFull;
        int ticks = 0;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (box->text().startsWith("Compilation")) {
                if (box->defaultButton()) box->defaultButton()->click();
                return;
            }
            // The box's loop turns a good many rounds, and the Report's
            // queued work is done, before the window is looked at.
            if (++ticks < 20 || f.report->isBusy()) return;
            poll.stop();
            boxText = box->text().toStdString();
            underBox = f.shown();
            f.report->repaintAll();
            tavWaitFor([&] { return !f.report->isBusy(); });
            tavSettle();
            underBoxFull = f.shown();
            box->accept();
        });
        poll.start();
        f.run(rowsProgram(200, 300, 1) + "x = m[500, 1]\n");
        poll.stop();
        EXPECT_NE(boxText.find("Index out of range"), std::string::npos) << boxText;
        ASSERT_GE(underBox.width(), 600);
        const zBitmap afterOK = f.shown();
        int w = 0, h = 0;
        im->dataDimensions(w, h);
        EXPECT_EQ(w, 300);
        EXPECT_EQ(h, 200);
        ASSERT_TRUE(im->cachedBitmap);
        const zBitmap& picture = *im->cachedBitmap;
        // The whole picture where the layout after OK puts it (its lower
        // part when scrolled), under the box already.
        int left = 0, top = 0;
        const zRect area = f.report->textArea();
        EXPECT_TRUE(locate(afterOK, area, picture, left, top));
        int boxLeft = -1, boxTop = -1;
        EXPECT_TRUE(locate(underBox, area, picture, boxLeft, boxTop));
        EXPECT_EQ(boxLeft, left);
        EXPECT_EQ(boxTop, top);
        const Difference shownDiff = compare(underBox, afterOK);
        EXPECT_EQ(shownDiff.count, 0) << "first differing row " << shownDiff.firstRow;
        const Difference fullDiff = compare(underBoxFull, afterOK);
        EXPECT_EQ(fullDiff.count, 0) << "first differing row " << fullDiff.firstRow;
        if (std::getenv("TAV_SAVE_GRABS")) {
            underBox.save(tavTmpPath(std::string("liveimage-box-") + c.name + "-under.png"));
            afterOK.save(tavTmpPath(std::string("liveimage-box-") + c.name + "-after.png"));
        }
    }
}

}  // namespace
