// A user's session with a program window, typed as keys into the frame
// that apps/tavoret shows: open a program from a scratch folder, type an
// incomplete line, make (Ctrl+F9) and read the error, fix it, run (F9),
// pause (F6), inspect a variable (F12), step over and into (F8, F7: the
// function's parameter bound at its opening line), stop (F5), save
// (Ctrl+S), close and reopen; then the saved file's bytes. Also
// two windows of the frame: a module saved in one is asked about in the
// other, and the saving window is active again afterwards.
#include <QApplication>
#include <QMainWindow>
#include <filesystem>
#include <fstream>

#include "compiler/qcompile.h"
#include "output/qplaindraft.h"
#include "foundation/qtavinfo.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "program/panes/qinspdlg.h"
#include "program/panes/qprogramframe.h"
#include "progfixture.h"
#include "tests/common/tavtest.h"
#include "tests/common/uirequests.h"
#include "tests/editors_panes/editor_text.h"
#include "values/qdata.h"

namespace {

using Bytes = std::vector<unsigned char>;

int16_t i16(const Bytes& b, std::size_t at) { return static_cast<int16_t>(b[at] | b[at + 1] << 8); }

// Header places: flags at 40, the two percentages at 44 and 46, the third
// part position (the compiled code) at 56.
constexpr std::size_t kFlags = 40, kSplit1 = 44, kSplit2 = 46, kOffset3 = 56;

// Block marks of the program editor: the first and the last line of a block.
const std::string kFirst = "\x10\x14";
const std::string kLast = "\x10\x15";

// What the program wrote into a window's Draft.
std::string draftText(qProgram* p) {
    auto* out = dynamic_cast<qPlainDraft*>(p->mainExecutor->outputDocument);
    return out ? out->text() : std::string();
}

struct SessionFixture {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    std::string dir = tavTestTmp() + "/";
    qTavInfo info{dir, dir + "Tavoret.ini"};
    std::unique_ptr<qProgramFrame> frame;

    SessionFixture() {
        std::filesystem::remove_all(dir + "work");
        std::filesystem::create_directories(dir + "work");
        dir += "work/";
        frame = std::make_unique<qProgramFrame>(info);
        frame->setClientSize(1000, 800);
        frame->show();
        tavSettle();
    }
    ~SessionFixture() { frame.reset(); }

    // A key as typed into the focused widget of the frame.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        if (!target) target = mainWindow();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k, mods);
    }
    QMainWindow* mainWindow() const { return shownMainWindow(); }
    void type(const char* text) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClicks(target, text);
    }
    std::vector<std::string> boxes() const { return tavBoxTexts(ui); }
    std::string state() { return frame->statusBar().paneBuffer(3); }
};

// The last two lines are a block (folded in the file).
const std::string kProgram = "FUNCTION sq(n) = n * n\ns = 0\n\nPRINTLN sq(y)\nWAIT 1\n" + kFirst + "x = sq(y)\n" +
                             kLast + "PRINTLN x";

}  // namespace

TEST(ProgramSession, TypedFromOpenToReopen) {
    SessionFixture f;
    // The program as an earlier session left it: the function's body folded.
    {
        qProgram* p = f.frame->newProgram();
        ASSERT_NE(p, nullptr);
        qEditor* pane = p->editorPane(p->mainEditor);
        setEditorText(*pane, kProgram);
        pane->toggleFold(5, 0);
        ASSERT_EQ(pane->foldList.foldLengthAt(5), 1);
        f.ui.answerSaveFile(f.dir + "demo.tav", 1);
        ASSERT_EQ(p->onCommand(qCM_SAVE, 0), 1);
        ASSERT_TRUE(std::filesystem::exists(f.dir + "demo.tav"));
        ASSERT_TRUE(f.frame->closeAll());
        tavSettle();
    }
    const Bytes before = tavFileBytes<Bytes>(f.dir + "demo.tav");
    f.frame->openPathProbe = [&] { return f.dir + "demo.tav"; };
    ASSERT_EQ(f.frame->onCommand(qCM_OPEN, 0), 1);
    tavSettle();
    qProgram* p = f.frame->activeProgram();
    ASSERT_NE(p, nullptr);
    p->setClientSize(900, 600);
    tavSettle();
    qEditor* main = p->editorPane(p->mainEditor);
    ASSERT_TRUE(main->hasFocus());
    EXPECT_EQ(main->foldList.foldLengthAt(5), 1);

    // Line 3: Ctrl+Home, two lines down.
    f.key(Qt::Key_Home, Qt::ControlModifier);
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Down);
    f.type("y = 2 +");
    EXPECT_EQ(main->lineText(2), "y = 2 +");
    f.ui.clearRequests();
    f.key(Qt::Key_F9, Qt::ControlModifier);
    tavSettle();
    ASSERT_GE(p->messagePane->lineTotal(), 1u);
    EXPECT_EQ(p->messagePane->lineText(0), "Main - Error (line 3): Incomplete instruction");
    ASSERT_FALSE(f.boxes().empty());
    EXPECT_EQ(f.boxes().back(), "Compilation Errors   ");
    {
        // The selected error row, XOR-ed with dark red on the white pane.
        qMsgEditor* pane = p->messagePane;
        pane->repaintAll();
        tavSettle();
        const zBitmap b = pane->grab();
        b.save(std::string(TAV_TEST_TMP) + "/session_error_row.png");
        const int x = pane->textLeft + 50 * pane->charWidth;
        ASSERT_LT(x, b.width());
        EXPECT_EQ(b.pixel(x, pane->textTop + pane->lineHeight / 2), zRGB(127, 255, 255));
        EXPECT_EQ(b.pixel(x, pane->textTop + pane->lineHeight + pane->lineHeight / 2), zRGB(255, 255, 255));
    }

    // The fix, typed at the end of the line; F9 makes and runs.
    p->focusPane(main);
    f.key(Qt::Key_End);
    f.type(" 1");
    EXPECT_EQ(main->lineText(2), "y = 2 + 1");
    f.key(Qt::Key_F9);
    ASSERT_TRUE(tavWaitFor([&] { return p->running && p->currentExecutor->waiting; }));
    EXPECT_EQ(draftText(p), "9 \n");
    EXPECT_EQ(p->shownDocument, p->draft);

    // F6 pauses at the WAIT; the execution line is marked.
    f.key(Qt::Key_F6);
    ASSERT_TRUE(tavWaitFor([&] { return p->paused && !p->requestPending; }));
    EXPECT_EQ(f.state(), "Pause");
    EXPECT_EQ(p->errorLine, 4);
    EXPECT_EQ(main->executionLine, 4);

    // F12 on y: the inspector shows its value.
    p->focusPane(main);
    main->placeCaret(2, 0);  // the row of y
    f.key(Qt::Key_F12);
    ASSERT_NE(p->inspector, nullptr);
    p->inspector->refresh();
    ASSERT_NE(p->inspector->variable, nullptr);
    ASSERT_NE(p->inspector->variable->data, nullptr);
    EXPECT_EQ(p->inspector->variable->data->realAt(0), 3.0);

    // F8 over the rest of the wait, then F7 into sq: its heading.
    p->focusPane(main);
    f.key(Qt::Key_F8);
    ASSERT_TRUE(tavWaitFor([&] { return p->paused && !p->running && !p->requestPending; }));
    EXPECT_EQ(p->errorLine, 5);
    f.key(Qt::Key_F7);
    ASSERT_TRUE(tavWaitFor([&] { return p->paused && !p->running && !p->requestPending; }));
    EXPECT_EQ(p->errorLine, 0);
    const qExFunction* sq = p->currentExecutor->currentInstance;
    ASSERT_NE(sq, nullptr);
    EXPECT_STREQ(sq->name, "sq");
    // Its parameter is bound at the stop: n is y, 3.
    ASSERT_GE(sq->varCount, 2);
    ASSERT_NE(sq->vars[1], nullptr);
    ASSERT_NE(sq->vars[1]->data, nullptr);
    EXPECT_EQ(sq->vars[1]->data->realAt(0), 3.0);

    // F5: the question names the program; Yes stops.
    f.ui.clearRequests();
    f.ui.answerButton(qIDYES);
    f.key(Qt::Key_F5);
    ASSERT_EQ(f.boxes().size(), 1u);
    EXPECT_EQ(f.boxes()[0], "Stop " + f.dir + "demo.tav?   ");
    EXPECT_EQ(p->paused + p->running + p->requestPending, 0);

    // The step into the block opened its fold; the user folds it again
    // (Edit > Fold), then Ctrl+S with Main shown saves the program and the
    // window closes.
    EXPECT_EQ(main->foldList.foldLengthAt(5), 0);
    p->focusPane(main);
    main->placeCaret(5, 0);
    f.frame->onCommand(qCM_FOLD, 0);
    ASSERT_EQ(main->foldList.foldLengthAt(5), 1);
    f.ui.clearRequests();
    f.key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(p->mainEditor->isModified());
    const float bottom = p->bottomFraction, document = p->documentFraction;
    const bool reportShown = p->shownDocument == p->report;
    ASSERT_EQ(p->onCommand(qCM_CLOSE, 0), 1);
    EXPECT_TRUE(f.boxes().empty());  // nothing left to ask about
    tavSettle();
    EXPECT_TRUE(f.frame->programWindows().empty());

    const Bytes after = tavFileBytes<Bytes>(f.dir + "demo.tav");
    ASSERT_GT(after.size(), 72u);
    EXPECT_FALSE(reportShown);
    EXPECT_EQ(tavU32At(after, kFlags) & 0x02u, 0u);  // the Draft was shown
    EXPECT_EQ(i16(after, kSplit1), static_cast<int16_t>(std::lround(bottom * 100)));
    EXPECT_EQ(i16(after, kSplit2), static_cast<int16_t>(std::lround(document * 100)));
    const uint32_t code = tavU32At(after, kOffset3);
    ASSERT_LT(code + 1, after.size());
    EXPECT_EQ(after[code], 0x0B);
    EXPECT_EQ(after[code + 1], 0xFF);
    EXPECT_EQ(tavFileBytes<Bytes>(f.dir + "demo.qbk"), before);
    EXPECT_FALSE(std::filesystem::exists(f.dir + "demo.$$$"));

    // Reopened: the same text and fold; F9 runs the stored code.
    ASSERT_EQ(f.frame->onCommand(qCM_OPEN, 0), 1);
    tavSettle();
    qProgram* q = f.frame->activeProgram();
    ASSERT_NE(q, nullptr);
    f.mainWindow()->activateWindow();
    tavSettle();
    qEditor* again = q->editorPane(q->mainEditor);
    ASSERT_EQ(again->lineCount(), 7);
    EXPECT_EQ(again->lineText(2), "y = 2 + 1");
    EXPECT_EQ(again->foldList.foldLengthAt(5), 1);
    EXPECT_FALSE(q->mainEditor->changedSinceCompiled());
    ASSERT_NE(q->mainModule->proc, nullptr);
    const qExModule* stored = q->mainModule->proc->exModule;
    ASSERT_NE(stored, nullptr);
    q->focusPane(again);
    f.key(Qt::Key_F9);
    ASSERT_TRUE(tavWaitFor([&] { return !q->running && !q->requestPending && !q->paused; }));
    EXPECT_EQ(q->mainModule->proc->exModule, stored);  // not compiled again
    EXPECT_EQ(draftText(q), "9 \n9 \n");
}

// Two windows of the frame: the module saved in one (Ctrl+S on its tab) is
// asked about in the other, which holds it open; the saver is active after.
TEST(ProgramSession, ModuleSavedInOneWindowIsAskedAboutInTheOther) {
    SessionFixture f;
    {
        qProgram* m = f.frame->newProgram();
        setEditorText(*m->editorPane(m->mainEditor), "FUNCTION g(x) = x");
        f.ui.answerSaveFile(f.dir + "m.tav", 1);
        ASSERT_EQ(m->onCommand(qCM_SAVE, 0), 1);
        ASSERT_TRUE(f.frame->closeAll());
        tavSettle();
    }
    qProgram* a = f.frame->newProgram();
    qProgram* b = f.frame->newProgram();
    for (qProgram* w : {a, b}) {
        ASSERT_EQ(w->moduleList->insertEntry(0, "M", (f.dir + "m.tav").c_str()), 1);
        ASSERT_EQ(w->moduleList->resolveInstances(w->moduleList), 1);
        ASSERT_EQ(w->showModule(w->moduleList->entries[0], 1), 1);
    }
    f.frame->activateChild(a);
    tavSettle();
    a->focusPane(a->editorPane(a->currentEditor));
    f.key(Qt::Key_End);
    f.type("+1");
    f.ui.clearRequests();
    f.ui.answerButton(qIDYES);  // reload in b
    f.key(Qt::Key_S, Qt::ControlModifier);
    const auto boxes = f.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("The file  " + f.dir + "m.tav\nthat has been saved is also open as a module\nin the "
                             "program  Program<",
                             0),
              0u);
    EXPECT_EQ(b->editorPane(b->moduleList->entries[0]->editor.get())->lineText(0), "FUNCTION g(x) = x+1");
    EXPECT_EQ(b->moduleList->relinkNeeded, 1);
    tavSettle();
    EXPECT_EQ(f.frame->activeProgram(), a);
}

// Close All and Exit ask under their own captions; a Cancel keeps the
// window and every later one.
TEST(ProgramSession, CloseAllAndExitAskUnderTheirCaptions) {
    SessionFixture f;
    qProgram* a = f.frame->newProgram();
    qProgram* b = f.frame->newProgram();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    setEditorText(*a->editorPane(a->mainEditor), "x = 1");
    a->editorPane(a->mainEditor)->onChar('y');
    f.ui.clearRequests();
    f.ui.answerButton(qIDCANCEL);
    EXPECT_EQ(f.frame->onCommand(qCM_CLOSE_ALL, 0), 1);
    ASSERT_EQ(f.ui.requests().size(), 1u);
    EXPECT_EQ(f.ui.requests()[0].caption, "Close All");
    tavSettle();
    EXPECT_EQ(f.frame->programWindows().size(), 2u);
    f.ui.clearRequests();
    f.ui.answerButton(qIDNO);
    EXPECT_TRUE(f.frame->onClose());
    ASSERT_EQ(f.ui.requests().size(), 1u);
    EXPECT_EQ(f.ui.requests()[0].caption, "Exit");
    EXPECT_EQ(f.ui.requests()[0].text, "Source of Program<1> has been changed.\nSave Program before closing?   ");
    tavSettle();
    EXPECT_TRUE(f.frame->programWindows().empty());
}
