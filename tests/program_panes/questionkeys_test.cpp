// The make's question boxes answered from the keyboard, as a user answers
// them: the keys go to the window that has the keyboard (not straight to a
// widget), through the frame's accelerators, with the real boxes. F9 from
// the Extra tab with a notice in the main program asks once; Return or
// Escape answers the box; a key typed at the frame behind the box never
// reaches the program text.
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <string>
#include <vector>

#include "framefixture.h"
#include "compiler/qcompile.h"
#include "platform/qt/zqtui.h"
#include "tests/editors_panes/editor_text.h"

namespace {

struct QuestionFixture : FrameFixture {
    zQtUI qt;
    qUIScope live{qt};
};

// The text of a module's pane, line by line.
std::vector<std::string> linesOf(qProgram& p, qModuleEditor* editor) {
    std::vector<std::string> out;
    qEditor* pane = p.editorPane(editor);
    for (int i = 0; pane && i < pane->lineCount(); ++i) out.push_back(pane->lineText(i));
    return out;
}

// A key pressed where the keyboard is: at the window with the focus, as
// the window system delivers it (accelerators and modal blocking apply).
void pressAtFocus(Qt::Key key) {
    QWindow* w = QGuiApplication::focusWindow();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, key);
}

// Answers each question box once it has the keyboard: first an "x" typed
// at the frame's own window (the box must swallow it), then the answer
// key at whatever window has the focus.
class KeyAnswers {
public:
    KeyAnswers(QWindow* frame, Qt::Key answer) : frame_(frame), answer_(answer) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(5);
    }
    std::vector<std::string> seen;     // the boxes' texts, in order
    std::vector<bool> hadKeyboard;     // whether each had the focus when answered

private:
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("tavAnswered").toBool()) return;
        // The window system's activation comes a round or more after the
        // show: waited for, up to ten seconds.
        if (!shown_.isValid()) shown_.start();
        if (QGuiApplication::focusWindow() != box->windowHandle() && shown_.elapsed() < 10000) return;
        shown_.invalidate();
        box->setProperty("tavAnswered", true);
        seen.push_back(box->text().toStdString());
        hadKeyboard.push_back(QGuiApplication::focusWindow() == box->windowHandle());
        QPointer<QMessageBox> guard(box);
        QTimer::singleShot(0, [this, guard] {
            if (!guard) return;
            if (frame_) QTest::keyClick(frame_, Qt::Key_X);
            if (guard && guard->isVisible()) pressAtFocus(answer_);
            // A box the key did not answer is closed, so that the test ends.
            if (guard && guard->isVisible()) guard->reject();
        });
    }
    QPointer<QWindow> frame_;
    Qt::Key answer_;
    QTimer timer_;
    QElapsedTimer shown_;
};

struct Case {
    Qt::Key answer;
    bool runs;  // the make went on to the run
};

TEST(QuestionKeys, F9FromTheExtraTabAsksOnceAndTheKeyAnswersTheBox) {
    for (const Case c : {Case{Qt::Key_Return, true}, Case{Qt::Key_Escape, false}}) {
        SCOPED_TRACE(c.answer == Qt::Key_Return ? "Return" : "Escape");
        QuestionFixture f;
        qProgram* p = f.frame->newProgram();
        ASSERT_NE(p, nullptr);
        p->setClientSize(900, 600);
        ASSERT_TRUE(tavSettle());
        setEditorText(*p->editorPane(p->mainEditor), "unused = 1\nFUNCTION g(a) = a * 2\n");
        ASSERT_EQ(p->onCommand(qCM_OPEN_EXTRA, 0), 1);
        ASSERT_TRUE(tavSettle());
        ASSERT_EQ(p->shownPart, -1);
        qEditor* extra = p->editorPane(p->extraEditor);
        ASSERT_NE(extra, nullptr);
        setEditorText(*extra, "z = g(3)\nPRINTLN z\n");
        zPaneSurface(extra)->setFocus();
        ASSERT_TRUE(tavWaitFor([&] { return extra->hasFocus(); }));
        const auto mainBefore = linesOf(*p, p->mainEditor);
        const auto extraBefore = linesOf(*p, p->extraEditor);

        QMainWindow* window = f.mainWindow();
        ASSERT_NE(window, nullptr);
        KeyAnswers answers(window->windowHandle(), c.answer);
        pressAtFocus(Qt::Key_F9);
        ASSERT_TRUE(tavSettle());

        // One question: the Extra module has no messages of its own.
        ASSERT_EQ(answers.seen.size(), 1u);
        EXPECT_EQ(answers.seen[0], "Compilation Notices. Ignore?   ");
        EXPECT_TRUE(answers.hadKeyboard[0]) << "the box did not have the keyboard";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // The "x" typed at the frame went nowhere.
        EXPECT_EQ(linesOf(*p, p->mainEditor), mainBefore);
        EXPECT_EQ(linesOf(*p, p->extraEditor), extraBefore);
        // Return let the make go on (the Extra module compiled and linked),
        // Escape stopped it.
        const qModuleEntry* entry = p->extraModule ? p->extraModule->firstInstance() : nullptr;
        ASSERT_NE(entry, nullptr);
        const bool linked = entry->proc && entry->proc->exModule;
        EXPECT_EQ(linked, c.runs);
        ASSERT_TRUE(tavWaitFor([&] { return !p->running && !p->requestPending; }));
    }
}

}  // namespace
