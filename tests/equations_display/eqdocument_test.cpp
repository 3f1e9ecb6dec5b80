// Equations in documents, in the program window of apps/tavoret offscreen:
// Insert Equation (8620) and Expression (8621) through the Report pane's
// dispatcher with the dialog stand-in, the numbering, Undo and Redo, a
// cancelled dialog, the commands grayed while the service is not ready, a
// failed allocation; a Report with equations saved with its program and
// alone and opened again; an equation copied between documents whose font
// tables differ.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "doceditor/editor/qdocoptions.h"
#include "docpane/qdocpane.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qparatext.h"
#include "equations/display/qeqobject.h"
#include "foundation/qmemory.h"
#include "platform/qt/zbitmap.h"
#include "platform/qt/zclipboard.h"
#include "platform/qt/zpane.h"
#include "program/panes/qprogcommands.h"
#include "tests/common/tavtest.h"
#include "tests/common/uirequests.h"
#include "tests/doceditor_pane/docpane_text.h"
#include "tests/doceditor_pane/docpanes_installed.h"
#include "tests/equations_display/eqobject_helpers.h"
#include "tests/program_panes/framefixture.h"
#include "ui/qdocbar.h"
#include "docmodel/fonts/qdocfonts.h"

// Qt after the document model: its qRgb function would hide the model's
// colour record.
#include <QWidget>
#include <QWindow>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>

namespace {

// The equation kind, the service and the readiness seam as the shell sets
// them at start-up.
struct EquationsStarted {
    bool ready = true;
    std::unique_ptr<qEqEditor> service;
    EquationsStarted() {
        fillFontList();
        registerEquationKind();
        service = std::make_unique<qEqEditor>();
    }
    ~EquationsStarted() {
        service.reset();
        unregisterObjectKind('E');
    }
};

struct EqFrame : DocPanesInstalled, EquationsStarted, FrameFixture, DocPaneText {
    eqobj::RunnerInstalled runner;
    qProgram* p = nullptr;
    qDocPane* report = nullptr;

    EqFrame() {
        docEditorEnv().equationReady = [this] { return ready && service->isReady() == 1; };
        p = frame->newProgram();
        EXPECT_NE(p, nullptr);
        if (!p) return;
        report = static_cast<qDocPane*>(p->report);
        p->onDocumentTabSelected(0);
        tavSettle();
        p->focusPane(report);
        tavSettle();
        runIdle(report);
    }
    int command(int id) {
        const int r = report->onCommand(id, 0);
        tavSettle();
        runIdle(report);
        return r;
    }
    int beeps() const { return tavBeeps(ui); }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const qUIRequest& r : ui.requests())
            if (r.kind != qUIRequestKind::Beep) out.push_back(r.text);
        return out;
    }
};

// The numbered equations of a paragraph: (number, object index) in order.
std::vector<std::pair<int, int>> equationsIn(const std::string& text) {
    std::vector<std::pair<int, int>> out;
    for (std::size_t i = 0; i + 5 < text.size(); ++i)
        if (uint8_t(text[i]) == PC_EQUATION) {
            out.emplace_back(decodeBase223(uint8_t(text[i + 1]), uint8_t(text[i + 2])),
                             decodeBase223(uint8_t(text[i + 3]), uint8_t(text[i + 4])));
            i += 5;
        }
    return out;
}

qEquation* equationAt(qDocPane* d, int index) { return dynamic_cast<qEquation*>(d->objectTable.objectAt(index)); }

std::string recordOf(qEquation* e) {
    return e ? std::string(reinterpret_cast<const char*>(e->recordBytes()), std::size_t(e->recordLength())) : "";
}

TEST(EqDocument, InsertEquationBeforeAnotherRenumbersItAndUndoesAsOneStep) {
    EqFrame f;
    ASSERT_NE(f.report, nullptr);
    f.setBody(f.report, {"ab"});
    f.caretAt(f.report, 0, 2);
    f.runner.edit = eqobj::fraction;
    ASSERT_EQ(f.command(qCM_INSERT_EQUATION), 1);
    ASSERT_EQ(f.runner.runs, 1);
    EXPECT_EQ(equationsIn(f.para(f.report, 0)), (std::vector<std::pair<int, int>>{{1, 0}}));
    const std::string fractionRecord = recordOf(equationAt(f.report, 0));
    ASSERT_FALSE(fractionRecord.empty());

    f.caretAt(f.report, 0, 0);
    f.runner.edit = eqobj::sumWithLimits;
    ASSERT_EQ(f.command(qCM_INSERT_EQUATION), 1);
    const std::string two = f.para(f.report, 0);
    // The new one is (1) and the old one moved on to (2).
    EXPECT_EQ(equationsIn(two), (std::vector<std::pair<int, int>>{{1, 1}, {2, 0}}));
    EXPECT_EQ(recordOf(equationAt(f.report, 0)), fractionRecord);
    EXPECT_TRUE(equationAt(f.report, 1)->isNumbered());
    EXPECT_EQ(f.report->objectTable.objectAt(1)->flags() & OBJ_FULL_WIDTH, OBJ_FULL_WIDTH);

    // One Undo takes the insertion and the renumbering back.
    ASSERT_EQ(f.report->undoCommand(0), 1);
    EqFrame::runIdle(f.report);
    EXPECT_EQ(equationsIn(f.para(f.report, 0)), (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_FALSE(f.report->objectTable.entryAt(1).flags & OBJENTRY_LIVE);
    ASSERT_EQ(f.report->redoCommand(0), 1);
    EqFrame::runIdle(f.report);
    EXPECT_EQ(f.para(f.report, 0), two);
    EXPECT_TRUE(f.report->objectTable.entryAt(1).flags & OBJENTRY_LIVE);
}

TEST(EqDocument, InsertExpressionAndCancel) {
    EqFrame f;
    ASSERT_NE(f.report, nullptr);
    f.setBody(f.report, {"ab"});
    f.caretAt(f.report, 0, 1);
    // Cancelled: nothing inserted, no step logged.
    f.runner.answer = 0;
    EXPECT_EQ(f.command(qCM_INSERT_EXPRESSION), 1);
    EXPECT_EQ(f.runner.runs, 1);
    EXPECT_EQ(f.para(f.report, 0), "ab");
    EXPECT_EQ(f.report->objectTable.count, 0);
    EXPECT_EQ(f.report->canUndo(), 0);
    f.runner.answer = 1;
    f.runner.edit = eqobj::fraction;
    ASSERT_EQ(f.command(qCM_INSERT_EXPRESSION), 1);
    EXPECT_EQ(f.para(f.report, 0), std::string("a\x15\x20\x20\x00", 5) + "b");
    qEquation* e = equationAt(f.report, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->isNumbered());
    EXPECT_GT(e->recordLength(), 69);
    // Laid out in the line: the expression has its box.
    EXPECT_GT(e->screenWidth, 0);
    EXPECT_GT(e->width(), 0.0);
    ASSERT_EQ(f.report->undoCommand(0), 1);
    EqFrame::runIdle(f.report);
    EXPECT_EQ(f.para(f.report, 0), "ab");
}

TEST(EqDocument, EditingAnEquationAgainIsUndoneByItsSettings) {
    EqFrame f;
    ASSERT_NE(f.report, nullptr);
    f.setBody(f.report, {"ab"});
    f.caretAt(f.report, 0, 1);
    f.runner.edit = [](qEqWriter& w) { eqobj::typeVariables(w, "x"); };
    ASSERT_EQ(f.command(qCM_INSERT_EXPRESSION), 1);
    qEquation* e = equationAt(f.report, 0);
    ASSERT_NE(e, nullptr);
    const std::string first = recordOf(e);
    const int narrow = e->screenWidth;
    f.report->selectedObject = e;
    f.report->selectedObjectIndex = 0;
    f.report->selectObject();
    // The equation's own base size, larger.
    f.runner.edit = [](qEqWriter& w) {
        w.inheritBaseSize = 0;
        w.baseSize = 30;
    };
    f.report->editSelectedObject();
    EqFrame::runIdle(f.report);
    const std::string second = recordOf(e);
    EXPECT_NE(second, first);
    EXPECT_GT(e->screenWidth, narrow);
    f.report->deselectObject();
    // The first press may only bring the caret back to the step's place.
    if (f.report->undoCommand(0) != 1) {
        EqFrame::runIdle(f.report);
        ASSERT_EQ(f.report->undoCommand(0), 1);
    }
    EqFrame::runIdle(f.report);
    EXPECT_EQ(recordOf(e), first);
    EXPECT_EQ(e->screenWidth, narrow);
    if (f.report->redoCommand(0) != 1) {
        EqFrame::runIdle(f.report);
        ASSERT_EQ(f.report->redoCommand(0), 1);
    }
    EqFrame::runIdle(f.report);
    EXPECT_EQ(recordOf(e), second);
}

// A double click on an equation in the Report, numbered or not, opens it
// again, as Enter on the selected equation does.
TEST(EqDocument, ADoubleClickOnAnEquationOpensItAgain) {
    for (const int command : {qCM_INSERT_EQUATION, qCM_INSERT_EXPRESSION}) {
        SCOPED_TRACE(command);
        EqFrame f;
        ASSERT_NE(f.report, nullptr);
        f.setBody(f.report, {"ab"});
        f.caretAt(f.report, 0, 1);
        f.runner.edit = eqobj::fraction;
        ASSERT_EQ(f.command(command), 1);
        ASSERT_EQ(f.runner.runs, 1);
        qEquation* e = equationAt(f.report, 0);
        ASSERT_NE(e, nullptr);
        // Where the equation stands on the screen: its frame when the caret
        // stands before it.
        f.caretAt(f.report, 0, 1);
        f.report->placeCaretAtDocPoint(f.report->caretInfo.xMm + 0.25 * e->width(),
                                       f.report->caretInfo.lineBottomMm - 0.5 * e->height());
        f.report->syncObjectAtCaret();
        ASSERT_EQ(f.report->selectedObject, e);
        const zRect r = f.report->selectedObjectRect;
        ASSERT_GT(r.right - r.left, 4);
        ASSERT_GT(r.bottom - r.top, 4);
        f.report->deselectObject();
        f.caretAt(f.report, 0, 0);
        EqFrame::runIdle(f.report);
        const std::string bytes = f.para(f.report, 0);

        const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        QWidget* surface = zPaneSurface(f.report);
        f.runner.answer = 0;
        // As the window system delivers it: press, release, a second press
        // that Qt turns into a double click, release.
        QWindow* window = surface->window()->windowHandle();
        ASSERT_NE(window, nullptr);
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, surface->mapTo(surface->window(), centre));
        tavSettle();
        EqFrame::runIdle(f.report);
        EXPECT_EQ(f.runner.runs, 2);
        EXPECT_EQ(f.report->selectedObject, e);
        // Cancelled: the text and the equation stay.
        EXPECT_EQ(f.para(f.report, 0), bytes);
        // Enter on the selected equation opens it too.
        f.runner.answer = 0;
        QTest::keyClick(surface, Qt::Key_Return);
        tavSettle();
        EqFrame::runIdle(f.report);
        EXPECT_EQ(f.runner.runs, 3);
        EXPECT_EQ(f.para(f.report, 0), bytes);
    }
}

TEST(EqDocument, NotReadyGraysTheCommandsAndTheButton) {
    EqFrame f;
    ASSERT_NE(f.report, nullptr);
    f.p->updateMenus();
    EXPECT_TRUE(f.frame->isItemEnabled(qCM_INSERT_EQUATION));
    EXPECT_TRUE(f.frame->isItemEnabled(qCM_INSERT_EXPRESSION));
    f.ready = false;
    f.report->syncBars();
    f.p->updateMenus();
    EXPECT_FALSE(f.frame->isItemEnabled(qCM_INSERT_EQUATION));
    EXPECT_FALSE(f.frame->isItemEnabled(qCM_INSERT_EXPRESSION));
    EXPECT_FALSE(f.frame->docBar().item(15).state & qTBS_ENABLED);
    // An accelerator that still arrives is refused with a beep.
    const int beeps = f.beeps();
    f.command(qCM_INSERT_EQUATION);
    f.command(qCM_INSERT_EXPRESSION);
    EXPECT_EQ(f.beeps(), beeps + 2);
    EXPECT_EQ(f.runner.runs, 0);
    EXPECT_EQ(f.report->objectTable.count, 0);
}

TEST(EqDocument, AFailedAllocationSaysInsufficientMemory) {
    EqFrame f;
    ASSERT_NE(f.report, nullptr);
    f.setBody(f.report, {"ab"});
    f.caretAt(f.report, 0, 1);
    {
        qMemFailureScope fail(0, 1);
        f.report->insertEquation(1);
    }
    EXPECT_EQ(f.runner.runs, 0);
    EXPECT_EQ(f.messages(), (std::vector<std::string>{"Insufficient memory"}));
    EXPECT_EQ(f.para(f.report, 0), "ab");
    // No kind registered: a beep.
    unregisterObjectKind('E');
    const int beeps = f.beeps();
    EXPECT_EQ(f.report->insertEquation(0), 0);
    EXPECT_EQ(f.beeps(), beeps + 1);
    registerEquationKind();
}

// The document's copy of the printer name follows a printer change, so
// that every equation lays itself out again for the new printer.
TEST(EqDocument, APrinterChangeReachesTheEquationsLayoutKey) {
    EqFrame f;
    ASSERT_NE(f.report, nullptr);
    f.setBody(f.report, {"ab"});
    f.caretAt(f.report, 0, 1);
    f.runner.edit = eqobj::fraction;
    ASSERT_EQ(f.command(qCM_INSERT_EXPRESSION), 1);
    qEquation* e = equationAt(f.report, 0);
    ASSERT_NE(e, nullptr);
    const long made = qEquation::layoutsMade();
    qPrinterFacts printer;
    printer.ready = 1;
    printer.dpiX = printer.dpiY = 600;
    printer.pageWidth = 4960;
    printer.pageHeight = 7016;
    printer.printableWidth = 4760;
    printer.printableHeight = 6816;
    printer.offsetX = printer.offsetY = 100;
    printer.name = "Second printer";
    docEditorEnv().printerFacts = [&] { return printer; };
    f.report->applyPrinterPage();
    EqFrame::runIdle(f.report);
    EXPECT_EQ(f.report->docInfo.printerName, "Second printer");
    EXPECT_EQ(e->layoutPrinterName, "Second printer");
    EXPECT_GT(qEquation::layoutsMade(), made);
    // No printer: the name goes again.
    printer.ready = 0;
    f.report->applyPrinterPage();
    EqFrame::runIdle(f.report);
    EXPECT_EQ(f.report->docInfo.printerName, "");
    EXPECT_EQ(e->layoutPrinterName, "");
}

// A Report with an expression in a sentence and two numbered equations.
void writeReport(EqFrame& f) {
    f.setBody(f.report, {"Let  be given.", "", ""});
    f.caretAt(f.report, 0, 4);
    f.runner.edit = eqobj::fraction;
    ASSERT_EQ(f.command(qCM_INSERT_EXPRESSION), 1);
    f.caretAt(f.report, 1, 0);
    f.runner.edit = eqobj::sumWithLimits;
    ASSERT_EQ(f.command(qCM_INSERT_EQUATION), 1);
    f.caretAt(f.report, 2, 0);
    f.runner.edit = eqobj::matrix;
    ASSERT_EQ(f.command(qCM_INSERT_EQUATION), 1);
}

struct Saved {
    std::vector<std::string> paras;
    std::vector<std::string> records;
};
Saved savedOf(qDocPane* d) {
    Saved s;
    for (int i = 0; i < 3; ++i) s.paras.push_back(EqFrame::para(d, i));
    for (int i = 0; i < d->objectTable.count; ++i) s.records.push_back(recordOf(equationAt(d, i)));
    return s;
}

TEST(EqDocument, AReportWithEquationsSavedWithItsProgramAndAloneOpensAgain) {
    EqFrame f;
    ASSERT_NE(f.report, nullptr);
    writeReport(f);
    const Saved before = savedOf(f.report);
    if (std::getenv("TAV_SAVE_GRABS")) {
        tavSettle();
        f.report->grab().save(tavTmpPath("eqdocument-report.png"));
    }
    ASSERT_EQ(before.records.size(), 3u);
    for (const std::string& r : before.records) EXPECT_GT(r.size(), 69u);
    EXPECT_EQ(equationsIn(before.paras[1]), (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(equationsIn(before.paras[2]), (std::vector<std::pair<int, int>>{{2, 2}}));

    const std::string dir = tavTestTmp() + "/eqdocument/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // The Report's RTF: a picture per equation, the expression lowered.
        const std::string rtfPath = dir + "report.rtf";
        std::FILE* out = std::fopen(rtfPath.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        f.report->writeRtf(out);
        std::fclose(out);
        const std::string rtf = tavFileBytes(rtfPath);
        auto count = [&](const std::string& what) {
            int n = 0;
            for (std::size_t at = rtf.find(what); at != std::string::npos; at = rtf.find(what, at + 1)) ++n;
            return n;
        };
        EXPECT_EQ(count("\\pngblip"), 3);
        EXPECT_EQ(count("{\\dn"), 1);
        EXPECT_EQ(count("CANNOT DRAW"), 0);
        for (const eqobj::PngSize& png : eqobj::rtfPngSizes(rtf)) EXPECT_GT(png.width, 0);
    }
    const std::string program = dir + "equations.tav", alone = dir + "equations.tdr";
    f.p->programFile.fullPath = program;
    ASSERT_EQ(f.p->saveProgram(), 1);
    f.p->reportFile.fullPath = alone;
    ASSERT_EQ(f.p->saveReport(), 1);

    for (const std::string& path : {program, alone}) {
        SCOPED_TRACE(path);
        qProgram* q = f.frame->openProgram(path, true);
        tavSettle();
        ASSERT_NE(q, nullptr);
        ASSERT_NE(q, f.p);
        auto* d = static_cast<qDocPane*>(q->report);
        ASSERT_NE(d, nullptr);
        EqFrame::runIdle(d);
        const Saved back = savedOf(d);
        EXPECT_EQ(back.paras, before.paras);
        EXPECT_EQ(back.records, before.records);
        EXPECT_EQ(equationsIn(back.paras[2]), (std::vector<std::pair<int, int>>{{2, 2}}));
        qEquation* e = equationAt(d, 2);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->isNumbered());
        EXPECT_GT(e->screenHeight, 0);
    }
    std::filesystem::remove_all(dir);
}

// The equation drawn alone on a white bitmap of its layout size.
zBitmap drawnAlone(qEquation& e, qDocInfo& doc) {
    zBitmap b(std::max(1, e.screenLayoutWidth), std::max(1, e.screenLayoutHeight));
    {
        zBitmapDisplay d(b);
        d.acquire();
        // The service reads a tape's written bytes: hand it a written copy.
        qTape written;
        written.writeBytes(e.recordBytes(), uint32_t(e.recordLength()));
        qEqEditor::current()->paintOn(written, &doc, &d, 0, 0);
        d.release();
    }
    return b;
}

TEST(EqDocument, ATextRunsFaceSurvivesACopyIntoAnotherFontTable) {
    EqFrame f;
    ASSERT_NE(f.report, nullptr);
    qProgram* second = f.frame->newProgram();
    ASSERT_NE(second, nullptr);
    auto* b = static_cast<qDocPane*>(second->report);
    tavSettle();
    // B's table lies in another order: Courier New second.
    qFontTable& bt = b->docInfo.fontTable;
    ASSERT_GE(bt.count, 4);
    std::swap(bt.items[1], bt.items[3]);
    ASSERT_EQ(bt.items[1].name, "Courier New");
    const int courier = g_fontComboBox.findExact("Courier New");
    ASSERT_GE(courier, 0);

    f.p->focusPane(f.report);
    tavSettle();
    f.setBody(f.report, {"x  y"});
    f.caretAt(f.report, 0, 2);
    eqobj::StandInDialog dialog;
    f.runner.edit = [&](qEqWriter& w) {
        w.dialog = &dialog;
        eqobj::typeVariables(w, "a");
        dialog.textMode = 1;
        dialog.font = courier;
        for (char c : std::string("mono")) w.insertTextChar(c);
        w.dialog = nullptr;
    };
    ASSERT_EQ(f.command(qCM_INSERT_EXPRESSION), 1);
    qEquation* a = equationAt(f.report, 0);
    ASSERT_NE(a, nullptr);
    const zBitmap grabA = drawnAlone(*a, f.report->docInfo);
    int inked = 0;
    for (int y = 0; y < grabA.height(); ++y)
        for (int x = 0; x < grabA.width(); ++x) inked += grabA.pixel(x, y) != zRGB(255, 255, 255);
    EXPECT_GT(inked, 20);
    // In A the run names Courier New at its usual place.
    qFontTable& at = f.report->docInfo.fontTable;
    for (int i = 0; i < at.count; ++i) at.items[i].used = 0;
    a->markUsedFontsAndColors();
    ASSERT_EQ(at.items[3].name, "Courier New");
    EXPECT_TRUE(at.items[3].used);
    EXPECT_FALSE(at.items[1].used);

    // Copied from A ...
    f.report->clearSelection();
    f.caretAt(f.report, 0, 0);
    f.report->caretInfo.caretChar = f.report->lineLength(f.report->bodyStart());
    f.report->caretInfo.caretLine = -1;
    f.report->relocateCaret();
    f.report->setMovingEnd();
    f.report->updateSelection();
    EqFrame::runIdle(f.report);
    ASSERT_EQ(f.report->onCommand(qCM_COPY, 0), 1);
    // ... and pasted into B.
    second->onDocumentTabSelected(0);
    second->focusPane(b);
    tavSettle();
    EqFrame::runIdle(b);
    EqFrame::caretAt(b, 0, 0);
    ASSERT_EQ(b->onCommand(qCM_PASTE, 0), 1);
    tavSettle();
    EqFrame::runIdle(b);
    qEquation* pasted = nullptr;
    for (int i = 0; i < b->objectTable.count && !pasted; ++i) pasted = equationAt(b, i);
    ASSERT_NE(pasted, nullptr);
    // The pasted equation names Courier New in B's table.
    for (int i = 0; i < bt.count; ++i) bt.items[i].used = 0;
    pasted->markUsedFontsAndColors();
    EXPECT_TRUE(bt.items[1].used);
    EXPECT_FALSE(bt.items[3].used);
    const zBitmap grabB = drawnAlone(*pasted, b->docInfo);
    EXPECT_EQ(grabB.width(), grabA.width());
    EXPECT_TRUE(grabB == grabA);
}

}  // namespace

TEST(EqDocument, ASelectedNumberedEquationsFrameLeavesItsNumberWhole) {
    EqFrame f;
    ASSERT_NE(f.report, nullptr);
    f.setBody(f.report, {"ab"});
    f.caretAt(f.report, 0, 1);
    f.runner.edit = eqobj::fraction;
    ASSERT_EQ(f.command(qCM_INSERT_EQUATION), 1);
    qEquation* e = equationAt(f.report, 0);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->isNumbered());
    // The equation's box on the screen, from selecting it where it stands.
    f.caretAt(f.report, 0, 1);
    f.report->placeCaretAtDocPoint(f.report->caretInfo.xMm + 0.25 * e->width(),
                                   f.report->caretInfo.lineBottomMm - 0.5 * e->height());
    f.report->syncObjectAtCaret();
    ASSERT_EQ(f.report->selectedObject, e);
    const zRect r = f.report->selectedObjectRect;
    ASSERT_GT(r.right - r.left, 60);
    ASSERT_GT(r.bottom - r.top, 10);
    tavSettle();
    const zBitmap selected = f.report->grab();
    f.report->deselectObject();
    f.caretAt(f.report, 0, 0);
    EqFrame::runIdle(f.report);
    tavSettle();
    const zBitmap plain = f.report->grab();
    selected.save(tavTmpPath("eqdocument-selected.png"));
    plain.save(tavTmpPath("eqdocument-plain.png"));
    ASSERT_LE(r.right, plain.width());

    // The number "(1)" at the right end of the box: its ink, unselected.
    const uint32_t white = zRGB(255, 255, 255);
    int numberLeft = r.right, numberRight = r.left, numberInk = 0;
    for (int y = r.top + 4; y < r.bottom - 4; ++y)
        for (int x = r.right - 40; x < r.right; ++x)
            if (plain.pixel(x, y) != white) {
                ++numberInk;
                numberLeft = std::min(numberLeft, x);
                numberRight = std::max(numberRight, x + 1);
            }
    ASSERT_GT(numberInk, 10);
    // Selected, every pixel of the number is still there, and the frame's
    // four lines lie right of it, inside the box.
    int lost = 0;
    for (int y = r.top + 4; y < r.bottom - 4; ++y)
        for (int x = numberLeft; x < numberRight; ++x)
            if (plain.pixel(x, y) != white && selected.pixel(x, y) != plain.pixel(x, y)) ++lost;
    EXPECT_EQ(lost, 0) << "number ink " << numberLeft << ".." << numberRight << " box " << r.left << ".." << r.right;
    const int mid = (r.top + r.bottom) / 2;
    EXPECT_EQ(selected.pixel(r.right - 1, mid), zRGB(0, 0, 0));
    EXPECT_EQ(selected.pixel(r.right - 4, mid), zRGB(0, 0, 0));
    EXPECT_LE(numberRight, r.right - 4);
}

// What the window shows, as the window system has it (the pane's backing
// store), not painted afresh as a grab is.
QImage shownOnScreen(QWidget* surface) {
    const QPoint at = surface->mapTo(surface->window(), QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(surface->window()->winId(), at.x(), at.y(), surface->width(), surface->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

TEST(EqDocument, UndoingANumberedEquationAtTheEndTakesItOffTheScreen) {
    EqFrame f;
    ASSERT_NE(f.report, nullptr);
    f.setBody(f.report, {"Hello", ""});
    f.caretAt(f.report, 1, 0);
    f.runner.edit = eqobj::fraction;
    ASSERT_EQ(f.command(qCM_INSERT_EQUATION), 1);
    qEquation* e = equationAt(f.report, 0);
    ASSERT_NE(e, nullptr);
    // Where it stands on the screen.
    f.caretAt(f.report, 1, 0);
    f.report->placeCaretAtDocPoint(f.report->caretInfo.xMm + 0.25 * e->width(),
                                   f.report->caretInfo.lineBottomMm - 0.5 * e->height());
    f.report->syncObjectAtCaret();
    ASSERT_EQ(f.report->selectedObject, e);
    const zRect r = f.report->selectedObjectRect;
    f.report->deselectObject();
    f.caretAt(f.report, 1, 0);
    EqFrame::runIdle(f.report);
    tavSettle();
    QWidget* surface = zPaneSurface(f.report);
    // The ink of the box, the caret's columns at its left left out.
    auto inkIn = [&](const QImage& img) {
        int n = 0;
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, img.height()); ++y)
            for (int x = r.left + 6; x < std::min(r.right, img.width()); ++x) n += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    };
    const QImage before = shownOnScreen(surface);
    ASSERT_GT(inkIn(before), 20);

    f.key(Qt::Key_Z, Qt::ControlModifier);
    EqFrame::runIdle(f.report);
    tavSettle();
    ASSERT_EQ(f.para(f.report, 1), "");
    const QImage after = shownOnScreen(surface);
    after.save(QString::fromStdString(tavTmpPath("undone-on-screen.png")));
    EXPECT_EQ(inkIn(after), 0);

    // Redo shows it again.
    f.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EqFrame::runIdle(f.report);
    tavSettle();
    EXPECT_EQ(equationsIn(f.para(f.report, 1)).size(), 1u);
    EXPECT_GT(inkIn(shownOnScreen(surface)), 20);
}
