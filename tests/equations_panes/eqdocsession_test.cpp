// Equations edited in documents end to end, offscreen in the program window
// of apps/tavoret with the real equation dialog: Ctrl+Q in the Report opens
// it, a user's session of keys, a palette click and Format controls builds
// an equation that lands in the Report as equation (1), its record equal to
// the committed one the writer makes from the same control values; Undo and
// Redo of the insertion, Enter and a double click opening it again (one
// document step after OK, nothing after Cancel), and the equation copied
// from the Report into the Draft.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "doceditor/editor/qdocoptions.h"
#include "doceditor/editor/qdocundoops.h"
#include "docpane/qdocpane.h"
#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qparatext.h"
#include "docmodel/qstyletable.h"
#include "equations/display/qeqeditor.h"
#include "equations/display/qeqobject.h"
#include "equations/panes/qeqdialog.h"
#include "equations/panes/qeqpane.h"
#include "equations/panes/qeqpanes.h"
#include "equations/panes/qeqtabctrl.h"
#include "equations/qpalettetables.h"
#include "equations/qeqcharkind.h"
#include "equations/qeqdlg.h"
#include "equations/qeqtemplatecode.h"
#include "equations/qequationrecord.h"
#include "equations/qeqwriter.h"
#include "foundation/qopmanager.h"
#include "foundation/qstream.h"
#include "platform/qt/zbitmap.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zformdialog.h"
#include "platform/qt/zpane.h"
#include "platform/qt/ztristatebox.h"
#include "program/panes/qprogcommands.h"
#include "ui/qprinterdisplay.h"
#include "ui/qprintmanager.h"
#include "tests/common/poppler.h"
#include "tests/common/settle.h"
#include "tests/common/tavtest.h"
#include "tests/doceditor_pane/docpane_text.h"
#include "tests/doceditor_pane/docpanes_installed.h"
#include "tests/program_panes/framefixture.h"

// Qt after the document model: its qRgb function would hide the model's
// colour record.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// The equation kind, the service and the dialog as the shell sets them at
// start-up.
struct EquationsWithDialog {
    std::unique_ptr<qEqEditor> service;
    EquationsWithDialog() {
        fillFontList();
        registerEquationKind();
        service = std::make_unique<qEqEditor>();
        eqInstallDialog();
    }
    ~EquationsWithDialog() {
        qEqEditor::setDialogRunner(nullptr);
        service.reset();
        unregisterObjectKind('E');
    }
};

// The Report and the Draft of a new program in the frame.
struct SessionFrame : DocPanesInstalled, EquationsWithDialog, FrameFixture, DocPaneText {
    qProgram* p = nullptr;
    qDocPane* report = nullptr;
    qDocPane* draft = nullptr;

    SessionFrame() {
        docEditorEnv().equationReady = [this] { return service->isReady() == 1; };
        p = frame->newProgram();
        EXPECT_NE(p, nullptr);
        if (!p) return;
        report = static_cast<qDocPane*>(p->report);
        draft = static_cast<qDocPane*>(p->draft);
        show(report);
    }
    // The document's tab chosen and its pane focused, as a click does.
    void show(qDocPane* d) {
        p->onDocumentTabSelected(d == report ? 0 : 1);
        tavSettle();
        p->focusPane(d);
        tavSettle();
        runIdle(d);
    }
    // A key typed into the focused widget, as a user types it.
    void type(qDocPane* d, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        if (!target) target = zPaneSurface(d);
        QTest::keyClick(target, k, mods);
        tavSettle();
        runIdle(d);
    }
};

// Runs the script on the equation dialog once it is up and running, then
// ends a dialog the script left open (a failed step) without a question.
// ran tells that it happened.
void whenDialogOpens(std::function<void(qEqDialog&)> script, int& ran) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, script, &ran] {
        qEqDialog* d = qEqDialog::running();
        if (!d || !d->isRunning()) return;
        timer->stop();
        timer->deleteLater();
        ++ran;
        EXPECT_TRUE(QTest::qWaitForWindowActive(d->widget()));
        script(*d);
        if (qEqDialog::running() == d && d->isRunning()) {
            ADD_FAILURE() << "the script left the dialog open";
            d->endDialog(zIDCANCEL);
        }
    });
    timer->start();
}

// The dialog's controls as the writer reads them, for the writer driven
// alone: the values the user chose, and what the writer shows at the caret.
class SessionControls : public qEqDlg {
public:
    int textMode = 0, greek = 0, font = -1, points = 12, italicState = -1, boldState = 0, underlineState = 0;
    int isTextMode() override { return textMode; }
    int isGreekInput() override { return greek; }
    int fontIndex() override { return font; }
    int size() override { return points; }
    int italic() override { return italicState; }
    int bold() override { return boldState; }
    int underline() override { return underlineState; }
    int showSpaces() override { return 0; }
    void setMode(int m) override { textMode = m; }
    void setFontIndex(int i) override { font = i; }
    void setSize(int s) override { points = s; }
    void setBaseSize(int) override {}
    void setItalic(int v) override { italicState = v; }
    void setBold(int v) override { boldState = v; }
    void setUnderline(int v) override { underlineState = v; }
    void setRowsAlignment(int) override {}
    void showArrayAtCursor(int, int, int) override {}
    void showNoArray() override {}
    void setHorizontalOffset(int) override {}
    void setVerticalOffset(int) override {}
    void clearHorizontalOffset() override {}
    void clearVerticalOffset() override {}
    void updateUndoButtons() override {}
    void updateClipboardButtons() override {}
    void toggleGreekButton() override { greek = !greek; }
    void toggleUnderlineBox() override { underlineState = underlineState == 1 ? 0 : 1; }
};

// What the pane of the dialog shows: the two layers, caret and selection.
struct WriterState {
    std::string chars;
    std::vector<int> kinds;
    int caret = 0, selAnchor = 0, selEnd = 0;
    bool operator==(const WriterState&) const = default;
};
WriterState stateOf(qEqWriter& w) {
    WriterState s;
    for (int p = 0; p < w.textLength(); ++p) {
        s.chars += char(w.charAtPos(p));
        s.kinds.push_back(w.kindAt(p));
    }
    s.caret = w.caret;
    s.selAnchor = w.selAnchor;
    s.selEnd = w.selEnd;
    return s;
}
std::string hexOf(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        static const char* digits = "0123456789ABCDEF";
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}
::testing::AssertionResult sameState(const WriterState& a, const WriterState& b) {
    if (a == b) return ::testing::AssertionSuccess();
    auto kindsText = [](const std::vector<int>& k) {
        std::string s;
        for (int v : k) s += std::to_string(v) + " ";
        return s;
    };
    return ::testing::AssertionFailure() << "dialog: " << hexOf(a.chars) << "| " << kindsText(a.kinds) << "caret "
                                         << a.caret << " sel " << a.selAnchor << "-" << a.selEnd << "\nwriter: "
                                         << hexOf(b.chars) << "| " << kindsText(b.kinds) << "caret " << b.caret
                                         << " sel " << b.selAnchor << "-" << b.selEnd;
}

void key(qEqDialog& d, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(d.pane()->widget(), k, m);
    tavSettle();
}
void typeChars(qEqDialog& d, const char* text) {
    for (const char* c = text; *c; ++c) QTest::keyClick(d.pane()->widget(), *c);
    tavSettle();
}

// The stacked fraction's cell of the Templates palette clicked at its
// centre, computed from the picture's place and the 21 x 22 cells: the
// first cell of the second row (the fences fill the first).
void clickStackedFraction(qEqDialog& d) {
    qEqTabCtrl* palette = d.palette();
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->currentTab(), 2);
    ASSERT_NE(palette->table(), nullptr);
    EXPECT_EQ(palette->table()->code(1, 0), int(EQT_FRACTION));
    EXPECT_EQ(palette->table()->param(1, 0), 1);  // stacked
    const zRect picture = palette->pictureRect();
    const QPoint centre(picture.left + 21 / 2, picture.top + 22 + 22 / 2);
    const zPoint theirs = palette->cellCentre(1, 0);
    EXPECT_EQ(centre, QPoint(theirs.x, theirs.y));
    QWidget* page = zPaneSurface(palette);
    QTest::mousePress(page, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(palette->hoverRow(), 1);
    EXPECT_EQ(palette->hoverColumn(), 0);
    QTest::mouseRelease(page, Qt::LeftButton, Qt::NoModifier, centre);
    tavSettle();
    // Typing goes on in the equation.
    EXPECT_TRUE(d.pane()->hasFocus());
}

// One step of the session: what the user does in the dialog, and the same
// through the writer alone with the controls' values.
struct SessionStep {
    const char* what;
    std::function<void(qEqDialog&)> user;
    std::function<void(qEqWriter&, SessionControls&)> writer;
    // The step changes the equation or moves its caret: the pane shows the
    // attributes at the caret in the controls afterwards. A click on a
    // control leaves them as the user set them.
    bool syncs = true;
};

std::vector<SessionStep> sessionSteps(qDocInfo* doc) {
    auto typed = [](const char* text) {
        return [text](qEqDialog& d) { typeChars(d, text); };
    };
    return {
        {"x", typed("x"), [](qEqWriter& w, SessionControls&) { w.insertVariable('x'); }},
        {"Ctrl+H", [](qEqDialog& d) { key(d, Qt::Key_H, Qt::ControlModifier); },
         [](qEqWriter& w, SessionControls&) { w.insertSuperscript(); }},
        {"2", typed("2"), [](qEqWriter& w, SessionControls&) { w.insertDigit('2'); }},
        {"Right", [](qEqDialog& d) { key(d, Qt::Key_Right); }, [](qEqWriter& w, SessionControls&) { w.moveRight(0); }},
        {"+", typed("+"), [](qEqWriter& w, SessionControls&) { w.insertOperator('+'); }},
        {"Ctrl+G", [](qEqDialog& d) { key(d, Qt::Key_G, Qt::ControlModifier); },
         [](qEqWriter& w, SessionControls&) { w.toggleGreek(); }},
        {"a (Greek)", typed("a"), [](qEqWriter& w, SessionControls&) { w.insertGreek('a', 1); }},
        {"Ctrl+G again", [](qEqDialog& d) { key(d, Qt::Key_G, Qt::ControlModifier); },
         [](qEqWriter& w, SessionControls&) { w.toggleGreek(); }},
        {"Space", [](qEqDialog& d) { key(d, Qt::Key_Space); }, [](qEqWriter& w, SessionControls&) { w.insertSpace(2); }},
        {"stacked fraction", clickStackedFraction,
         [](qEqWriter& w, SessionControls&) { w.insertTemplate(EQT_FRACTION, 1, 0, 0, nullptr); }},
        {"1", typed("1"), [](qEqWriter& w, SessionControls&) { w.insertDigit('1'); }},
        {"Down", [](qEqDialog& d) { key(d, Qt::Key_Down); }, [](qEqWriter& w, SessionControls&) { w.moveDown(); }},
        {"n", typed("n"), [](qEqWriter& w, SessionControls&) { w.insertVariable('n'); }},
        {"Right out", [](qEqDialog& d) { key(d, Qt::Key_Right); }, [](qEqWriter& w, SessionControls&) { w.moveRight(0); }},
        {"Enter", [](qEqDialog& d) { key(d, Qt::Key_Return); }, [](qEqWriter& w, SessionControls&) { w.newRow(); }},
        {"Alt+f", [](qEqDialog& d) { QTest::keyClick(d.pane()->widget(), 'f', Qt::AltModifier); },
         [](qEqWriter&, SessionControls&) {}, false},
        {"Text",
         [](qEqDialog& d) {
             QTest::mouseClick(d.controlWidget(qEqDialog::kModeText), Qt::LeftButton);
             tavSettle();
         },
         [doc](qEqWriter& w, SessionControls& c) {
             // Text mode types in the document's first face, upright.
             c.textMode = 1;
             c.font = doc->fontTable.item(0).listIndex;
             c.italicState = 0;
             w.syncDialog(true);
         },
         false},
        {"Underline",
         [](qEqDialog& d) {
             QTest::mouseClick(d.triStateBox(qEqDialog::kUnderline)->widget(), Qt::LeftButton);
             tavSettle();
         },
         [](qEqWriter& w, SessionControls& c) {
             c.underlineState = 1;
             w.applyUnderline();
         },
         false},
        {"Ab", typed("Ab"),
         [](qEqWriter& w, SessionControls&) {
             w.insertTextChar('A');
             w.insertTextChar('b');
         }},
    };
}

// Laid out as the pane lays it out before a key: Up and Down go by the
// slots' places. The measure is at zoom 1; the writer keeps the pane's.
void layOut(qEqWriter& w) {
    const uint8_t zoom = w.zoom;
    int width = 0, height = 0, baseline = 0;
    w.measureOnScreen(width, height, baseline);
    w.zoom = zoom;
}

// The session done through the writer alone on an equation's record, as
// its dialog would leave it: the controls' values stand in for the dialog.
void sessionThroughTheWriter(qEqWriter& w, qDocInfo* doc) {
    SessionControls controls;
    w.dialog = &controls;
    w.moveToSlotStart(0);
    for (const SessionStep& s : sessionSteps(doc)) {
        layOut(w);
        s.writer(w, controls);
        if (s.syncs) w.syncDialog(false);
    }
    w.dialog = nullptr;
}

std::string recordOf(qEquation* e) {
    return e ? std::string(reinterpret_cast<const char*>(e->recordBytes()), std::size_t(e->recordLength())) : "";
}
qEquation* equationAt(qDocPane* d, int index) { return dynamic_cast<qEquation*>(d->objectTable.objectAt(index)); }

std::string fixturePath() { return std::string(TAV_TEST_DATA) + "/session_equation.rec"; }

// The committed record: made through the writer on a new numbered equation
// of the document, as Insert Equation makes it (the bar's 12 points).
std::string writerRecord(qDocInfo* doc) {
    qObjectVariantMaker make = objectVariantMaker('E');
    if (!make) return "";
    std::unique_ptr<qObject> object(make(doc, 1, 12));
    auto* e = dynamic_cast<qEquation*>(object.get());
    if (!e) return "";
    qEqEditor::setDialogRunner([doc](zWindow*, qEqWriter& w) {
        sessionThroughTheWriter(w, doc);
        return 1;
    });
    qTape before, after;
    const int ok = e->editInDialog(nullptr, before, after, nullptr, 0);
    eqInstallDialog();
    return ok == 1 ? recordOf(e) : "";
}

// The records of the log's newest step (after the last group mark).
std::vector<int> newestStep(qDocPane* d) {
    std::vector<int> codes;
    const long n = d->ops->log->size();
    long i = n - 1;
    while (i >= 0 && d->ops->log->at(i)->code == qOpGroupMark) --i;
    for (; i >= 0 && d->ops->log->at(i)->code != qOpGroupMark; --i) codes.insert(codes.begin(), d->ops->log->at(i)->code);
    return codes;
}

// The rectangle on the screen of the object whose element begins at chr,
// found as a click on its left half finds it.
zRect objectRect(qDocPane* d, int para, int chr) {
    const std::string text = SessionFrame::para(d, para);
    const std::size_t at = std::size_t(chr);
    int index = -1;
    if (at + 4 < text.size() && uint8_t(text[at]) == PC_EQUATION)
        index = decodeBase223(uint8_t(text[at + 3]), uint8_t(text[at + 4]));
    else if (at + 2 < text.size() && uint8_t(text[at]) == PC_OBJECT)
        index = decodeBase223(uint8_t(text[at + 1]), uint8_t(text[at + 2]));
    qObject* o = d->objectTable.objectAt(index);
    if (!o) return zRect{};
    SessionFrame::caretAt(d, para, chr);
    d->placeCaretAtDocPoint(d->caretInfo.xMm + 0.25 * o->width(), d->caretInfo.lineBottomMm - 0.5 * o->height());
    d->syncObjectAtCaret();
    const zRect r = d->selectedObjectRect;
    d->deselectObject();
    SessionFrame::caretAt(d, para, 0);
    SessionFrame::runIdle(d);
    return r;
}

// The pixels of a rectangle of a grab, row by row.
std::vector<uint32_t> pixelsIn(const zBitmap& b, const zRect& r) {
    std::vector<uint32_t> px;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) px.push_back(b.pixel(x, y));
    return px;
}
int inked(const std::vector<uint32_t>& px) {
    int n = 0;
    for (uint32_t p : px) n += (p & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

// A double click as the window system delivers it: press, release, and a
// second press that Qt turns into a double click, then its release.
void userDoubleClick(QWidget* w, QPoint at) {
    QWindow* window = w->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, w->mapTo(w->window(), at));
}

// The equation drawn alone by the service on a white bitmap of its size.
zBitmap drawnAlone(qEquation& e, qDocInfo& doc) {
    zBitmap b(std::max(1, e.screenLayoutWidth), std::max(1, e.screenLayoutHeight));
    zBitmapDisplay d(b);
    d.acquire();
    qTape written;
    written.writeBytes(e.recordBytes(), uint32_t(e.recordLength()));
    qEqEditor::current()->paintOn(written, &doc, &d, 0, 0);
    d.release();
    return b;
}

void saveGrab(const zBitmap& b, const char* name) {
    if (std::getenv("TAV_SAVE_GRABS")) b.save(tavTmpPath(name));
}

// The Report holds "Let ", the caret after it, laid out.
void letInTheReport(SessionFrame& f) {
    f.setBody(f.report, {"Let "});
    SessionFrame::caretAt(f.report, 0, 4);
    SessionFrame::runIdle(f.report);
}

// The equation the one dialog that opened (`ran`) put after "Let ", and
// its box on the screen, of some height.
void equationAfterLet(SessionFrame& f, int ran, qEquation*& e, zRect& r) {
    ASSERT_EQ(ran, 1);
    e = equationAt(f.report, 0);
    ASSERT_NE(e, nullptr);
    tavSettle();
    r = objectRect(f.report, 0, 4);
    ASSERT_GT(r.bottom - r.top, 10);
}

TEST(EqDocSession, CtrlQInAReportBuildsTheEquationOfASessionAndEditsItAgain) {
    SessionFrame f;
    ASSERT_NE(f.report, nullptr);
    letInTheReport(f);

    // The committed record is the writer's, from the same control values.
    const std::string expected = writerRecord(&f.report->docInfo);
    ASSERT_GT(expected.size(), 69u);
    if (std::getenv("TAV_WRITE_FIXTURES")) {
        tavWriteFile(fixturePath(), expected);
    }
    const std::string committed = tavFileBytes(fixturePath());
    EXPECT_EQ(hexOf(committed), hexOf(expected));

    int ran = 0;
    whenDialogOpens(
        [&](qEqDialog& d) {
            EXPECT_EQ(d.currentTab(), 2);  // Templates
            qEqWriter& w = d.pane()->writer();
            // The same steps through a writer of its own, from the same
            // opening record, after every step of the user's.
            qTape opening;
            writeEquationRecord(opening, w);
            qEqWriter model(opening, qEqEditor::current()->templates(), &f.report->docInfo);
            SessionControls controls;
            model.dialog = &controls;
            model.moveToSlotStart(0);
            ASSERT_TRUE(sameState(stateOf(w), stateOf(model)));
            for (const SessionStep& s : sessionSteps(&f.report->docInfo)) {
                SCOPED_TRACE(s.what);
                s.user(d);
                layOut(model);
                s.writer(model, controls);
                if (s.syncs) model.syncDialog(false);
                EXPECT_TRUE(sameState(stateOf(w), stateOf(model)));
            }
            const WriterState end = stateOf(w);
            // x, the Greek a as Symbol 0x61, the Text-mode A and b.
            auto at = [&](char c, int kind) {
                for (std::size_t i = 0; i < end.chars.size(); ++i)
                    if (end.chars[i] == c && end.kinds[i] == kind) return true;
                return false;
            };
            EXPECT_TRUE(at('x', EQK_VARIABLE));
            EXPECT_TRUE(at('a', EQK_GREEK));
            EXPECT_EQ(int(EQK_GREEK), 123);
            EXPECT_TRUE(at('A', EQK_DIGIT));
            EXPECT_TRUE(at('b', EQK_DIGIT));
            EXPECT_EQ(d.currentTab(), 1);  // Format
            EXPECT_EQ(d.triStateBox(qEqDialog::kUnderline)->state(), 1);
            QTest::mouseClick(d.controlWidget(zIDOK), Qt::LeftButton);
        },
        ran);
    f.type(f.report, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(ran, 1);
    EXPECT_EQ(qEqDialog::running(), nullptr);
    // OK never asks.
    for (const qUIRequest& r : f.ui.requests()) EXPECT_NE(r.kind, qUIRequestKind::Message) << r.text;

    // Equation (1) at the caret, its record the committed one.
    const std::string withEquation = f.para(f.report, 0);
    ASSERT_EQ(withEquation.size(), 4u + 6u);
    EXPECT_EQ(uint8_t(withEquation[4]), PC_EQUATION);
    EXPECT_EQ(decodeBase223(uint8_t(withEquation[5]), uint8_t(withEquation[6])), 1);
    EXPECT_EQ(decodeBase223(uint8_t(withEquation[7]), uint8_t(withEquation[8])), 0);
    qEquation* e = equationAt(f.report, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->isNumbered());
    const std::string inserted = recordOf(e);
    EXPECT_EQ(hexOf(inserted), hexOf(committed));

    // On the screen: a numbered equation spans the line; the equation
    // stands centred in it, half its room left over above and below, and
    // its pixels are the equation drawn alone.
    const zRect r = objectRect(f.report, 0, 4);
    ASSERT_GT(r.right - r.left, 10);
    ASSERT_GT(r.bottom - r.top, 10);
    tavSettle();
    const zBitmap shown = f.report->grab();
    saveGrab(shown, "eqsession-report.png");
    const zBitmap alone = drawnAlone(*e, f.report->docInfo);
    saveGrab(alone, "eqsession-alone.png");
    const int left = r.left + (r.right - r.left - alone.width()) / 2;
    const int top = r.bottom - (alone.height() + r.bottom - r.top) / 2;
    EXPECT_GT(inked(pixelsIn(alone, zRect{0, 0, alone.width(), alone.height()})), 40);
    EXPECT_TRUE(pixelsIn(shown, zRect{left, top, left + alone.width(), top + alone.height()}) ==
                pixelsIn(alone, zRect{0, 0, alone.width(), alone.height()}));
    // Nothing else of the equation's band is inked but its number "(1)" at
    // the right end of the line.
    EXPECT_EQ(inked(pixelsIn(shown, zRect{r.left, r.top, left, r.bottom})), 0);
    EXPECT_EQ(inked(pixelsIn(shown, zRect{left + alone.width(), r.top, r.right - 30, r.bottom})), 0);
    EXPECT_GT(inked(pixelsIn(shown, zRect{r.right - 30, r.top, r.right, r.bottom})), 5);

    // Undo takes the equation away, Redo brings it back.
    auto undo = [&](qDocPane* d) {
        if (d->undoCommand(0) != 1) {
            SessionFrame::runIdle(d);
            ASSERT_EQ(d->undoCommand(0), 1);
        }
        SessionFrame::runIdle(d);
    };
    auto redo = [&](qDocPane* d) {
        if (d->redoCommand(0) != 1) {
            SessionFrame::runIdle(d);
            ASSERT_EQ(d->redoCommand(0), 1);
        }
        SessionFrame::runIdle(d);
    };
    undo(f.report);
    EXPECT_EQ(f.para(f.report, 0), "Let ");
    redo(f.report);
    EXPECT_EQ(f.para(f.report, 0), withEquation);
    EXPECT_EQ(recordOf(equationAt(f.report, 0)), inserted);

    // Enter on the selected equation opens it; OK after a change is one
    // document step of its settings.
    QWidget* surface = zPaneSurface(f.report);
    const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, centre);
    tavSettle();
    SessionFrame::runIdle(f.report);
    ASSERT_EQ(f.report->selectedObject, e);
    std::string edited;
    whenDialogOpens(
        [&](qEqDialog& d) {
            // The caret starts at the start of the first slot.
            qEqWriter& w = d.pane()->writer();
            qTape record;
            record.writeBytes(inserted.data(), uint32_t(inserted.size()));
            qEqWriter opened(record, qEqEditor::current()->templates(), &f.report->docInfo);
            opened.moveToSlotStart(0);
            EXPECT_EQ(stateOf(w), stateOf(opened));
            typeChars(d, "y");
            QTest::mouseClick(d.controlWidget(zIDOK), Qt::LeftButton);
        },
        ran);
    f.type(f.report, Qt::Key_Return);
    ASSERT_EQ(ran, 2);
    EXPECT_EQ(f.para(f.report, 0), withEquation);
    edited = recordOf(e);
    EXPECT_NE(edited, inserted);
    const std::vector<int> step = newestStep(f.report);
    EXPECT_EQ(std::count(step.begin(), step.end(), int(UNDO_OBJECT_SETTINGS) + int(qOpFirstCustom)), 1);
    for (int code : step) EXPECT_NE(code, int(UNDO_OBJECT_SIZE) + int(qOpFirstCustom));
    // One Undo takes the change back, the equation stays.
    undo(f.report);
    EXPECT_EQ(recordOf(e), inserted);
    EXPECT_EQ(f.para(f.report, 0), withEquation);
    redo(f.report);
    EXPECT_EQ(recordOf(e), edited);

    // A double click opens it too; Cancel (after a change, answered Yes)
    // leaves the bytes and logs nothing.
    f.report->deselectObject();
    SessionFrame::caretAt(f.report, 0, 0);
    SessionFrame::runIdle(f.report);
    const long logSize = f.report->ops->log->size();
    f.ui.answerButton(qIDYES);
    whenDialogOpens(
        [&](qEqDialog& d) {
            typeChars(d, "zz");
            QTest::mouseClick(d.controlWidget(zIDCANCEL), Qt::LeftButton);
        },
        ran);
    userDoubleClick(surface, centre);
    tavSettle();
    SessionFrame::runIdle(f.report);
    ASSERT_EQ(ran, 3);
    EXPECT_EQ(qEqDialog::running(), nullptr);
    EXPECT_EQ(recordOf(e), edited);
    EXPECT_EQ(f.para(f.report, 0), withEquation);
    EXPECT_EQ(f.report->ops->log->size(), logSize);
}

// Ctrl+Q in the pane opens the equation dialog; `script` types the
// equation into it and OK closes it. ran tells that the dialog opened.
void equationByCtrlQ(SessionFrame& f, qDocPane* d, std::function<void(qEqDialog&)> script, int& ran) {
    whenDialogOpens(
        [script](qEqDialog& dlg) {
            script(dlg);
            QTest::mouseClick(dlg.controlWidget(zIDOK), Qt::LeftButton);
        },
        ran);
    f.type(d, Qt::Key_Q, Qt::ControlModifier);
}

// A short equation made in the dialog that Ctrl+Q opens in the pane:
// x squared plus the stacked fraction 1 over n.
void insertShortEquation(SessionFrame& f, qDocPane* d, int& ran) {
    equationByCtrlQ(
        f, d,
        [&](qEqDialog& dlg) {
            typeChars(dlg, "x");
            key(dlg, Qt::Key_H, Qt::ControlModifier);
            typeChars(dlg, "2");
            key(dlg, Qt::Key_Right);
            typeChars(dlg, "+");
            clickStackedFraction(dlg);
            typeChars(dlg, "1");
            key(dlg, Qt::Key_Down);
            typeChars(dlg, "n");
        },
        ran);
}

TEST(EqDocSession, AnEquationCopiedFromTheReportIntoTheDraftShowsTheSameAndEditsApart) {
    SessionFrame f;
    ASSERT_NE(f.report, nullptr);
    ASSERT_NE(f.draft, nullptr);
    f.setBody(f.report, {"So "});
    SessionFrame::caretAt(f.report, 0, 3);
    int ran = 0;
    insertShortEquation(f, f.report, ran);
    ASSERT_EQ(ran, 1);
    qEquation* original = equationAt(f.report, 0);
    ASSERT_NE(original, nullptr);
    const std::string record = recordOf(original);
    const std::string reportBytes = f.para(f.report, 0);
    ASSERT_EQ(reportBytes.size(), 3u + 6u);

    // Selected by a click, copied with Ctrl+C.
    // The loop idles once before anyone can click.
    tavSettle();
    const zRect inReport = objectRect(f.report, 0, 3);
    const QPoint reportCentre((inReport.left + inReport.right) / 2, (inReport.top + inReport.bottom) / 2);
    QTest::mouseClick(zPaneSurface(f.report), Qt::LeftButton, Qt::NoModifier, reportCentre);
    tavSettle();
    SessionFrame::runIdle(f.report);
    ASSERT_EQ(f.report->selectedObject, original);
    f.type(f.report, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(f.para(f.report, 0), reportBytes);
    f.report->deselectObject();
    // The caret away from the equation, as in the Draft below.
    SessionFrame::caretAt(f.report, 0, 0);
    SessionFrame::runIdle(f.report);
    tavSettle();
    const zBitmap reportShown = f.report->grab();
    saveGrab(reportShown, "eqsession-copy-report.png");

    // Pasted with Ctrl+V into the Draft, after the same text.
    f.show(f.draft);
    f.setBody(f.draft, {"So "});
    SessionFrame::caretAt(f.draft, 0, 3);
    SessionFrame::runIdle(f.draft);
    f.type(f.draft, Qt::Key_V, Qt::ControlModifier);
    const std::string draftBytes = f.para(f.draft, 0);
    ASSERT_EQ(draftBytes.size(), 3u + 6u);
    EXPECT_EQ(draftBytes.substr(0, 6), reportBytes.substr(0, 6));  // "So ", equation 1
    qEquation* copy = nullptr;
    int copyIndex = -1;
    for (int i = 0; i < f.draft->objectTable.count && !copy; ++i)
        if ((copy = equationAt(f.draft, i))) copyIndex = i;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(decodeBase223(uint8_t(draftBytes[6]), uint8_t(draftBytes[7])), copyIndex);
    EXPECT_NE(copy, original);
    // The copy takes its base size from the Draft's 10-point text, as an
    // equation that inherits it does; nothing else of it differs.
    const std::size_t baseSizeAt = record.size() - 11;  // base size, spacing, zoom, flags, name length, faces
    std::string reportSized = recordOf(copy);
    ASSERT_EQ(reportSized.size(), record.size());
    EXPECT_EQ(uint8_t(reportSized[baseSizeAt]), 10);
    EXPECT_EQ(uint8_t(record[baseSizeAt]), 12);
    reportSized[baseSizeAt] = record[baseSizeAt];
    EXPECT_EQ(hexOf(reportSized), hexOf(record));
    // With the Report's text style the Draft gives it the Report's size.
    f.draft->docInfo.styleTable.style(0).chars = f.report->docInfo.styleTable.style(0).chars;
    f.draft->relayoutSection(DOC_SECTION_BODY);
    SessionFrame::runIdle(f.draft);
    EXPECT_EQ(hexOf(recordOf(copy)), hexOf(record));

    // The same pixels where each stands.
    const zRect inDraft = objectRect(f.draft, 0, 3);
    EXPECT_EQ(inDraft.right - inDraft.left, inReport.right - inReport.left);
    EXPECT_EQ(inDraft.bottom - inDraft.top, inReport.bottom - inReport.top);
    tavSettle();
    const zBitmap draftShown = f.draft->grab();
    saveGrab(draftShown, "eqsession-copy-draft.png");
    const std::vector<uint32_t> reportPixels = pixelsIn(reportShown, inReport);
    EXPECT_GT(inked(reportPixels), 40);
    EXPECT_TRUE(pixelsIn(draftShown, inDraft) == reportPixels);

    // Editing the copy (a double click, "y" typed, OK) leaves the original.
    const QPoint draftCentre((inDraft.left + inDraft.right) / 2, (inDraft.top + inDraft.bottom) / 2);
    whenDialogOpens(
        [&](qEqDialog& dlg) {
            typeChars(dlg, "y");
            QTest::mouseClick(dlg.controlWidget(zIDOK), Qt::LeftButton);
        },
        ran);
    userDoubleClick(zPaneSurface(f.draft), draftCentre);
    tavSettle();
    SessionFrame::runIdle(f.draft);
    ASSERT_EQ(ran, 2);
    EXPECT_NE(recordOf(copy), record);
    EXPECT_EQ(recordOf(original), record);
    f.show(f.report);
    tavSettle();
    const zBitmap reportAgain = f.report->grab();
    EXPECT_TRUE(pixelsIn(reportAgain, inReport) == reportPixels);
    EXPECT_EQ(f.para(f.report, 0), reportBytes);
}

// u = v + 1 made with Ctrl+Q in the Report, then opened again, its row
// selected (End, Shift+Home) and nudged 40 steps left with Ctrl+Left: after
// OK the Report shows all of it, as many inked pixels in the equation's
// band as before the nudge and none in the band's left quarter (the
// equation stands centred in it); its width grew by the nudge.
TEST(EqDocSession, ARowNudgedFarLeftShowsWholeInTheReport) {
    SessionFrame f;
    ASSERT_NE(f.report, nullptr);
    letInTheReport(f);
    int ran = 0;
    equationByCtrlQ(f, f.report, [](qEqDialog& d) { typeChars(d, "u = v + 1"); }, ran);
    qEquation* e = nullptr;
    zRect r{};
    ASSERT_NO_FATAL_FAILURE(equationAfterLet(f, ran, e, r));
    // The equation's part of its line; the number "(1)" stays out.
    const zRect band{r.left, r.top, r.right - 40, r.bottom};
    tavSettle();
    const zBitmap before = f.report->grab();
    saveGrab(before, "eqnudge-before.png");
    const int ink0 = inked(pixelsIn(before, band));
    ASSERT_GT(ink0, 40);
    const int width0 = e->screenLayoutWidth;

    int nudge = 0;  // in quarter pixels at zoom 1, as stored
    whenDialogOpens(
        [&](qEqDialog& d) {
            key(d, Qt::Key_End);
            key(d, Qt::Key_Home, Qt::ShiftModifier);
            for (int i = 0; i < 40; ++i) key(d, Qt::Key_Left, Qt::ControlModifier);
            qEqWriter& w = d.pane()->writer();
            nudge = w.offsetX.valueAt(std::max(w.selAnchor, w.selEnd) - 1);
            EXPECT_EQ(nudge, -40 * 4 / w.zoom);
            QTest::mouseClick(d.controlWidget(zIDOK), Qt::LeftButton);
        },
        ran);
    userDoubleClick(zPaneSurface(f.report), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    tavSettle();
    SessionFrame::runIdle(f.report);
    ASSERT_EQ(ran, 2);
    f.report->deselectObject();
    SessionFrame::caretAt(f.report, 0, 0);
    SessionFrame::runIdle(f.report);
    tavSettle();
    EXPECT_EQ(objectRect(f.report, 0, 4), r);
    EXPECT_EQ(e->screenLayoutWidth, width0 - nudge / 4);
    tavSettle();
    const zBitmap after = f.report->grab();
    saveGrab(after, "eqnudge-after.png");
    EXPECT_EQ(inked(pixelsIn(after, band)), ink0);
    const int quarter = (band.right - band.left) / 4;
    EXPECT_EQ(inked(pixelsIn(after, zRect{band.left, band.top, band.left + quarter, band.bottom})), 0);
}

// The rows of a grab's rectangle that hold ink, from the rectangle's top.
std::vector<int> inkedRows(const zBitmap& b, const zRect& r) {
    std::vector<int> rows;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if ((b.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                rows.push_back(y - r.top);
                break;
            }
    return rows;
}

// A numbered equation opened again and closed with OK keeps its box on the
// screen and on the printer, and the rows that hold ink in its band (the
// line above it included) stay the rows they were after the insertion:
// whether the displays still hold the font of the equation's line when OK
// is clicked, or hold another one (text of another size measured and
// drawn last). No size step enters the document's log.
TEST(EqDocSession, ANumberedEquationOpenedAgainAndClosedWithOkStaysWhereItWas) {
    SessionFrame f;
    ASSERT_NE(f.report, nullptr);
    letInTheReport(f);
    int ran = 0;
    insertShortEquation(f, f.report, ran);
    qEquation* e = nullptr;
    zRect r{};
    ASSERT_NO_FATAL_FAILURE(equationAfterLet(f, ran, e, r));
    const int screenBefore = e->screenHeight, printerBefore = e->printerHeight;
    const double mmBefore = e->height();
    tavSettle();
    const zBitmap first = f.report->grab();
    saveGrab(first, "eqreedit-first.png");
    // The equation's columns only: its number stays out.
    const zRect band{r.left + 1, r.top - 40, r.right - 40, r.bottom + 40};
    const std::vector<int> rowsBefore = inkedRows(first, band);
    ASSERT_GT(rowsBefore.size(), 10u);

    const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    for (int points : {0, 28, 8}) {
        SCOPED_TRACE(points);
        whenDialogOpens(
            [&](qEqDialog& d) {
                if (points > 0) {
                    // Arial of another size on both displays of the Report.
                    f.report->docInfo.selectFontCached(1, points, 0);
                    f.report->docInfo.selectFont(1, points, 0);
                }
                QTest::mouseClick(d.controlWidget(zIDOK), Qt::LeftButton);
            },
            ran);
        const int before = ran;
        userDoubleClick(zPaneSurface(f.report), centre);
        tavSettle();
        SessionFrame::runIdle(f.report);
        ASSERT_EQ(ran, before + 1);
        EXPECT_EQ(e->screenHeight, screenBefore);
        EXPECT_EQ(e->printerHeight, printerBefore);
        EXPECT_EQ(e->height(), mmBefore);
        const std::vector<int> step = newestStep(f.report);
        for (int code : step) EXPECT_NE(code, int(UNDO_OBJECT_SIZE) + int(qOpFirstCustom));
        f.report->deselectObject();
        SessionFrame::caretAt(f.report, 0, 0);
        SessionFrame::runIdle(f.report);
        tavSettle();
        EXPECT_EQ(objectRect(f.report, 0, 4), r);
        tavSettle();
        const zBitmap again = f.report->grab();
        saveGrab(again, "eqreedit-again.png");
        EXPECT_EQ(inkedRows(again, band), rowsBefore);
    }
}

// The ink box of a grab's rectangle (empty when nothing is inked there).
zRect inkBox(const zBitmap& b, const zRect& r) {
    zRect box{};
    bool any = false;
    for (int y = std::max(0, r.top); y < std::min(b.height(), r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(b.width(), r.right); ++x)
            if ((b.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                if (!any) box = zRect{x, y, x + 1, y + 1};
                box = zRect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                            std::max(box.bottom, y + 1)};
                any = true;
            }
    return box;
}

// The bands of rows of a grab's rectangle that hold ink: first and last
// row of each, from the top.
std::vector<std::pair<int, int>> inkBands(const zBitmap& b, const zRect& r) {
    std::vector<std::pair<int, int>> bands;
    for (int y = std::max(0, r.top); y < std::min(b.height(), r.bottom); ++y) {
        if (inkBox(b, zRect{r.left, y, r.right, y + 1}).right <= 0) continue;
        if (!bands.empty() && bands.back().second == y - 1) bands.back().second = y;
        else bands.emplace_back(y, y);
    }
    return bands;
}

// Three rows wider than the text column and nudged, as a user leaves them
// after "Let " and Ctrl+Q: "p = q" nudged right 30 steps, a sum of 34
// terms (wider than the column) nudged up 20 and "z = w" nudged down 20;
// OK. The equation and its box on the screen, the caret moved away.
void wideNudgedEquation(SessionFrame& f, qEquation*& e, zRect& r) {
    letInTheReport(f);
    std::string sum;
    for (int i = 0; i < 34; ++i) sum += std::string(i ? " + " : "") + char('a' + i % 26);
    int ran = 0;
    equationByCtrlQ(
        f, f.report,
        [&](qEqDialog& d) {
            // The row the caret is in, selected whole and nudged.
            auto nudgeRow = [&d](Qt::Key direction, int steps) {
                key(d, Qt::Key_End);
                key(d, Qt::Key_Home, Qt::ShiftModifier);
                for (int i = 0; i < steps; ++i) key(d, direction, Qt::ControlModifier);
                key(d, Qt::Key_End);
            };
            typeChars(d, "p = q");
            key(d, Qt::Key_Return);
            typeChars(d, sum.c_str());
            key(d, Qt::Key_Return);
            typeChars(d, "z = w");
            nudgeRow(Qt::Key_Down, 20);
            key(d, Qt::Key_Up);
            nudgeRow(Qt::Key_Up, 20);
            key(d, Qt::Key_Up);
            nudgeRow(Qt::Key_Right, 30);
        },
        ran);
    ASSERT_NO_FATAL_FAILURE(equationAfterLet(f, ran, e, r));
    SessionFrame::caretAt(f.report, 0, 0);
    SessionFrame::runIdle(f.report);
    tavSettle();
}

// The wide nudged equation shown in the Report and grabbed, with the
// pane's columns of the paper's edges and of the text column's ends.
struct WideShown {
    qEquation* e = nullptr;
    zRect r{};
    int paperLeft = 0, paperRight = 0, columnLeft = 0, columnRight = 0;
    zBitmap screen;
};

void showWideNudgedEquation(SessionFrame& f, WideShown& w, const char* grabName) {
    ASSERT_NE(f.report, nullptr);
    ASSERT_NO_FATAL_FAILURE(wideNudgedEquation(f, w.e, w.r));
    qDocPane* report = f.report;
    w.paperLeft = report->pixelColumn(0);
    w.paperRight = report->pixelColumn(report->docInfo.pageWidth);
    w.columnLeft = report->pixelColumn(report->docInfo.pageMargins[0]);
    w.columnRight = report->pixelColumn(report->docInfo.pageWidth - report->docInfo.pageMargins[2]);
    w.screen = report->grab();
    saveGrab(w.screen, grabName);
    ASSERT_GE(w.paperLeft, 0);
    ASSERT_LE(w.paperRight, w.screen.width());
}

// The Report printed into a PDF file, its one page read back at 96 dpi
// (the screen's pixels at actual size).
void printedPage(qDocPane* report, const std::string& name, zBitmap& paper) {
    const std::string pdf = tavTmpPath(name + ".pdf");
    qPrintManager manager(std::make_unique<qPrinterDisplay>(pdf));
    qPrintManager* before = setPrintManager(&manager);
    report->setPrintRange(1, 0, 0, 0);
    const int pages = manager.createPrintJobOn(*manager.printerDisplay(), report, "Document: Equation", 0);
    setPrintManager(before);
    ASSERT_EQ(pages, 1);
    const std::string png = tavTmpPath(name + "_page");
    ASSERT_EQ(std::system(("pdftoppm -r 96 -png -singlefile '" + pdf + "' '" + png + "'").c_str()), 0);
    ASSERT_TRUE(paper.load(png + ".png"));
}

// The top of the equation's number: the last band of ink in the strip of
// the column's right end that holds it.
int numberTop(const zBitmap& b, const zRect& strip) {
    const std::vector<std::pair<int, int>> bands = inkBands(b, strip);
    return bands.empty() ? -1 : bands.back().first;
}

// The Report shows the wide nudged equation whole: in its painted box the
// screen holds exactly the equation drawn alone, all three rows, past
// both text margins; the printed page shows it whole too, its ink
// spanning the same millimetres of the paper as on the screen, and its
// rows at the same heights.
TEST(EqDocSession, AWideNudgedEquationShowsTheSameRowsOnTheScreenAsOnPaper) {
    if (!tavHavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    SessionFrame f;
    WideShown w;
    ASSERT_NO_FATAL_FAILURE(showWideNudgedEquation(f, w, "eqwide-screen.png"));
    qDocPane* report = f.report;
    const zRect r = w.r;
    const zBitmap& screen = w.screen;
    // The whole paper's width in the pane.
    const int paperLeft = w.paperLeft, paperRight = w.paperRight;
    const int columnLeft = w.columnLeft, columnRight = w.columnRight;
    // Only the equation inks the paper beside the text column: "Let" and
    // the number stand inside it.
    const zBitmap alone = drawnAlone(*w.e, report->docInfo);
    saveGrab(alone, "eqwide-alone.png");
    const zRect aloneInk = inkBox(alone, zRect{0, 0, alone.width(), alone.height()});
    ASSERT_GT(aloneInk.right - aloneInk.left, columnRight - columnLeft);
    const zRect leftStrip = inkBox(screen, zRect{paperLeft + 1, r.top, columnLeft - 1, r.bottom});
    const zRect rightStrip = inkBox(screen, zRect{columnRight + 1, r.top, paperRight - 1, r.bottom});
    ASSERT_GT(leftStrip.right, leftStrip.left) << "nothing of the equation left of the column";
    ASSERT_GT(rightStrip.right, rightStrip.left) << "nothing of the equation right of the column";
    // The equation's place on the screen, from its left end and the rows
    // that stand beside the column on the left (the first row's top, the
    // last row's bottom).
    const int dx = leftStrip.left - aloneInk.left;
    const zRect aloneStrip = inkBox(alone, zRect{0, 0, columnLeft - 1 - dx, alone.height()});
    const int dy = leftStrip.top - aloneStrip.top;
    EXPECT_EQ(leftStrip.bottom - dy, aloneStrip.bottom);
    EXPECT_EQ(rightStrip.right - dx, aloneInk.right);
    // The screen holds the equation drawn alone, pixel for pixel: every row
    // whole, past both margins.
    int differ = 0, inked = 0;
    for (int y = aloneInk.top; y < aloneInk.bottom; ++y)
        for (int x = aloneInk.left; x < aloneInk.right; ++x) {
            const uint32_t a = alone.pixel(x, y) & 0xFFFFFF;
            inked += a != 0xFFFFFF;
            differ += a != (screen.pixel(x + dx, y + dy) & 0xFFFFFF);
        }
    EXPECT_GT(inked, 500);
    EXPECT_EQ(differ, 0);

    // On paper: the Report printed into a PDF file, its page read at 96 dpi.
    zBitmap paper;
    ASSERT_NO_FATAL_FAILURE(printedPage(report, "eqwide", paper));
    const int paperColumnLeft = columnLeft - paperLeft, paperColumnRight = columnRight - paperLeft;
    const zRect paperLeftStrip = inkBox(paper, zRect{1, 1, paperColumnLeft - 1, paper.height() - 1});
    const zRect paperRightStrip = inkBox(paper, zRect{paperColumnRight + 1, 1, paper.width() - 1, paper.height() - 1});
    ASSERT_GT(paperLeftStrip.right, paperLeftStrip.left);
    ASSERT_GT(paperRightStrip.right, paperRightStrip.left);
    // The same span of the paper as on the screen: the screen draws the
    // paper's layout, so only the rasterisers' faint edge pixels differ.
    const int slack = 1;
    EXPECT_NEAR(paperLeftStrip.left, leftStrip.left - paperLeft, slack);
    EXPECT_NEAR(paperRightStrip.right, rightStrip.right - paperLeft, slack);
    // The rows stand at the same places on paper as on the screen: a nudge
    // is the same length on both, so "p = q" stands over the sum on paper
    // as the dialog and the Report show it. Beside the column (where only
    // the equation inks) the bands of ink are the screen's, measured from
    // the top of the equation's number, within a pixel of the paper read at
    // the screen's resolution.
    const int screenNumber = numberTop(screen, zRect{columnRight - 40, r.top, columnRight, r.bottom});
    const int paperNumber = numberTop(paper, zRect{paperColumnRight - 40, 1, paperColumnRight, paper.height() - 1});
    ASSERT_GE(screenNumber, 0);
    ASSERT_GE(paperNumber, 0);
    const std::vector<std::pair<int, int>> screenRows = inkBands(screen, leftStrip);
    const std::vector<std::pair<int, int>> paperRows = inkBands(paper, paperLeftStrip);
    ASSERT_EQ(screenRows.size(), 2u) << "p = q drawn over the sum, and z = w";
    ASSERT_EQ(paperRows.size(), screenRows.size());
    for (std::size_t i = 0; i < screenRows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(paperRows[i].first - paperNumber, screenRows[i].first - screenNumber, 1);
        EXPECT_NEAR(paperRows[i].second - paperNumber, screenRows[i].second - screenNumber, 1);
    }
}

// A band of rows holding ink and the ends of its ink, from the top-left.
struct InkBand {
    int top, bottom, left, right;
};

// The bands of rows of area holding dark ink (a pixel whose darkest
// channel is below half: the faint edge pixels a rasteriser adds to a
// glyph are its own), leaving out the rectangle skip, with the leftmost
// and rightmost dark pixel of each.
std::vector<InkBand> darkBands(const zBitmap& b, const zRect& area, const zRect& skip) {
    std::vector<InkBand> bands;
    for (int y = std::max(0, area.top); y < std::min(b.height(), area.bottom); ++y) {
        int left = -1, right = -1;
        for (int x = std::max(0, area.left); x < std::min(b.width(), area.right); ++x) {
            if (x >= skip.left && x < skip.right && y >= skip.top && y < skip.bottom) continue;
            const zColor c = b.pixel(x, y);
            if (std::min({zRed(c), zGreen(c), zBlue(c)}) >= 128) continue;
            if (left < 0) left = x;
            right = x;
        }
        if (left < 0) continue;
        if (!bands.empty() && bands.back().bottom == y - 1) {
            InkBand& last = bands.back();
            last.bottom = y;
            last.left = std::min(last.left, left);
            last.right = std::max(last.right, right);
        } else {
            bands.push_back(InkBand{y, y, left, right});
        }
    }
    return bands;
}

// The wide nudged equation's rows stand on the screen where they print:
// each band of rows of ink (p = q over the sum, and z = w) has its top and
// bottom, measured from the top of the equation's number, and its left and
// right ends, measured from the paper's left edge, within a pixel of the
// printed page read at the screen's resolution. The screen draws the
// paper's layout: laid out again in the screen's whole pixels (a gap of 4
// where the paper has 3.84, a plus sign of 9 where it has 8.78) the sum
// came out about a per cent wider, its ends some 4 pixels further out on
// each side than on paper, and a longer row past the page's edges.
TEST(EqDocSession, AWideNudgedEquationsRowsStandOnTheScreenWhereTheyPrint) {
    if (!tavHavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    SessionFrame f;
    WideShown w;
    ASSERT_NO_FATAL_FAILURE(showWideNudgedEquation(f, w, "eqrows-screen.png"));
    qDocPane* report = f.report;
    const zRect r = w.r;
    const zBitmap& screen = w.screen;
    const int paperLeft = w.paperLeft, paperRight = w.paperRight, columnRight = w.columnRight;
    zBitmap paper;
    ASSERT_NO_FATAL_FAILURE(printedPage(report, "eqrows", paper));

    // Each image's rows of the equation, its number (the last band of ink
    // at the column's right end) left out, in the paper's coordinates:
    // x from the paper's left edge, y from the number's top.
    auto rowsOf = [](const zBitmap& b, const zRect& area, int numberRight, int leftEdge) {
        const int top = numberTop(b, zRect{numberRight - 40, area.top, numberRight, area.bottom});
        EXPECT_GE(top, 0) << "no number";
        zRect number = inkBox(b, zRect{numberRight - 40, top, numberRight, area.bottom});
        number = zRect{number.left - 1, number.top - 1, number.right + 1, number.bottom + 1};
        std::vector<InkBand> bands = darkBands(b, area, number);
        for (InkBand& band : bands) band = InkBand{band.top - top, band.bottom - top, band.left - leftEdge, band.right - leftEdge};
        return bands;
    };
    const std::vector<InkBand> onScreen =
        rowsOf(screen, zRect{paperLeft + 1, r.top, paperRight - 1, r.bottom}, columnRight, paperLeft);
    const std::vector<InkBand> onPaper =
        rowsOf(paper, zRect{1, 1, paper.width() - 1, paper.height() - 1}, columnRight - paperLeft, 0);
    // "Let" stands on paper above the equation (the screen's area is the
    // equation's box): the paper's bands from the equation's first.
    std::vector<InkBand> printed;
    for (const InkBand& band : onPaper)
        if (band.top >= (onScreen.empty() ? 0 : onScreen.front().top) - 2) printed.push_back(band);
    ASSERT_EQ(onScreen.size(), 2u) << "p = q drawn over the sum, and z = w";
    ASSERT_EQ(printed.size(), onScreen.size());
    // The sum runs past both text margins.
    EXPECT_LT(onScreen[0].left, w.columnLeft - paperLeft);
    EXPECT_GT(onScreen[0].right, columnRight - paperLeft);
    for (std::size_t i = 0; i < onScreen.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "band " << i);
        EXPECT_NEAR(onScreen[i].top, printed[i].top, 1);
        EXPECT_NEAR(onScreen[i].bottom, printed[i].bottom, 1);
        EXPECT_NEAR(onScreen[i].left, printed[i].left, 1);
        EXPECT_NEAR(onScreen[i].right, printed[i].right, 1);
    }
}

}  // namespace
