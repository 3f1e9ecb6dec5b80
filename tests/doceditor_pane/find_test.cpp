// Find, Replace and Go to Page on the Report of a program window in the
// frame apps/tavoret shows, offscreen, through the real event loop and the
// real dialogs: the search engine's cases (whole words, attribute codes
// inside a match, number fields, case folding of A-Z only, unsigned bytes,
// no wrap), the not-found and illegal-replacement messages verbatim,
// Replace All as one undo step, the confirmed replace answered on the real
// box (and the match kept clear of it, checked in a grab), and Go to Page
// with the page numbers a user may type. Bytes, caret and selection exact.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The document's headers come before Qt's: Qt's qRgb function hides the
// document model's colour record of the same name.
#include "docpane/qdocpane.h"
#include "platform/qt/zapp.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "platform/qt/zbitmap.h"
#include "platform/qt/zscreenmap.h"
#include "program/panes/qprogcommands.h"
#include "program/panes/qprogram.h"
#include "program/panes/qprogramframe.h"
#include "tests/common/settle.h"
#include "tests/common/tavtest.h"
#include "tests/doceditor_editor/qtevents.h"
#include "ui/qfinddlg.h"
#include "ui/qpanescroller.h"
#include "tests/common/docbody.h"
#include "tests/common/uirequests.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

std::string bold(bool on) { return std::string{char(PC_BIU), char(on ? 0xC0 | 0x10 | 0x0F : 0xC0 | 0x20 | 0x0F), 0}; }
std::string numberField(const std::string& text) { return std::string(1, char(PC_FIGURE_NUMBER)) + text + '\0'; }

struct FindEditorPanes {
    FindEditorPanes() { installDocumentEditorPanes(); }
    ~FindEditorPanes() { uninstallDocumentEditorPanes(); }
};

class FindFrameTest : public FindEditorPanes, public ::testing::Test {
protected:
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    qTavInfo info{tavTestTmp() + "/", tavTmpPath("Tavoret.ini")};
    std::unique_ptr<qProgramFrame> frame;
    qProgram* program = nullptr;
    qDocPane* doc = nullptr;

    void SetUp() override {
        initFindStrings();
        frame = std::make_unique<qProgramFrame>(info);
        frame->setClientSize(1000, 800);
        frame->show();
        tavSettle();
        program = frame->newProgram();
        ASSERT_NE(program, nullptr);
        // The Report alone in the document area.
        program->bottomFraction = 0;
        program->upperFraction = 1;
        program->documentFraction = 1;
        program->moduleFraction = 0;
        program->relayout();
        program->onDocumentTabSelected(0);
        tavSettle();
        doc = dynamic_cast<qDocPane*>(program->report);
        ASSERT_NE(doc, nullptr);
        doc->setFocus();
        rest();
    }
    void TearDown() override {
        frame.reset();
        initFindStrings();
    }

    // The loop turns until the editor has nothing left to do. A deadline,
    // not a count of passes: a fast machine runs through any count of
    // empty passes before the idle list's next round is due.
    void rest() {
        EXPECT_TRUE(tavWaitFor([&] { return !doc->isBusy() && !doc->waitCursor; }));
        tavSettle();
    }
    void setBody(const std::vector<std::string>& paras) {
        tavSetBody(*doc, paras);
        rest();
        caretAt(0, 0);
    }
    std::vector<std::string> body() {
        std::vector<std::string> out;
        for (int p = doc->bodyStart(); doc->paraSpec(p); ++p) out.emplace_back(doc->lineAt(p)->text, doc->lineLength(p));
        return out;
    }
    void caretAt(int para, int chr) {
        doc->clearSelection();
        doc->placeCaretAt(doc->bodyStart() + para, chr);
        doc->anchorSelection();
    }
    std::pair<int, int> caret() { return {doc->caretInfo.caretPara - doc->bodyStart(), doc->caretInfo.caretChar}; }
    // Anchor and moving end as (paragraph of the body, character).
    std::vector<int> selection() {
        const int base = doc->bodyStart();
        return {doc->selInfo.anchor.para - base, doc->selInfo.anchor.chr, doc->selInfo.moving.para - base,
                doc->selInfo.moving.chr};
    }
    std::vector<std::string> boxes() const { return tavBoxLines(ui); }
    // Runs the command with `act` done once the dialog it opens runs.
    void withDialog(const std::function<void()>& command, const std::function<void(QWidget*)>& act) {
        bool acted = false;
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            acted = true;
            act(w);
        });
        command();
        EXPECT_TRUE(acted);
    }
    static void typeInto(QWidget* dialog, const char* text) {
        QLineEdit* e = dialog->findChild<QLineEdit*>();
        ASSERT_NE(e, nullptr);
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    QAbstractButton* boxButton(int id) {
        return qobject_cast<QAbstractButton*>(doc->replaceDialog->controlWidget(id));
    }
    void activateBox() {
        QApplication::setActiveWindow(doc->replaceDialog->widget());
        tavSettle();
    }
    void answer(int id) {
        activateBox();
        QTest::mouseClick(boxButton(id), Qt::LeftButton);
        flush();
    }
    // Until the box's answer is taken and the search behind it made: the
    // replace step runs from the idle list, which a loaded machine reaches
    // late, so the wait ends on that, not after a number of steps.
    void flush() {
        tavSettle();
        EXPECT_TRUE(tavWaitFor(
            [&] {
                const bool answered = !doc->replaceDialog ||
                                      (!doc->replaceDialog->yes && !doc->replaceDialog->no &&
                                       !doc->replaceDialog->stop && !doc->replaceDialog->reactivated);
                return answered && !doc->replaceSearchPending && !doc->isBusy() && !doc->waitCursor;
            }))
            << "the box's answer was never taken";
    }
};

// ---------------------------------------------------------------- the engine

TEST_F(FindFrameTest, SearchCasesOverCodesFieldsAndCase) {
    setBody({
        "cats cat. concat cat",                                              // 0
        "cat" + std::string{char(PC_TAB), 32, 32, 32, 32, 0} + "x" + bold(true) + "cat" + bold(false) + "s",  // 1
        "a" + bold(true) + "b",                                              // 2
        "f " + numberField("123") + " " + numberField("_") + " " + numberField("-12") + " " + numberField("12"),  // 3
        "Caf\xE9 CAF\xC9 zebra",                                             // 4
    });
    const int base = doc->bodyStart();
    struct Case {
        const char* what;
        int wholeWord, matchCase, upward;
        int fromPara, fromChar;
        int para, start, end;  // para -1: not found
    };
    const int f12 = 2 + 5 + 1 + 3 + 1 + 5 + 1;  // the "12" field's code
    const std::vector<Case> cases = {
        {"cat", 1, 0, 0, 0, 0, 0, 17, 20},      // not in cats, cat. or concat
        {"cat", 1, 0, 0, 0, 20, 1, 0, 3},       // before an inline code
        {"cat", 1, 0, 0, 1, 3, -1, 0, 0},       // an attribute code inside a word joins it
        {"cat", 0, 0, 0, 0, 0, 0, 0, 3},        // inside cats without whole word
        {"cat", 1, 0, 1, 1, 0, 0, 17, 20},      // upward, from the next paragraph
        {"ab", 0, 0, 0, 2, 0, 2, 0, 5},         // across a bold code
        {"AB", 0, 1, 0, 2, 0, -1, 0, 0},        // case kept: no match
        {"12", 0, 0, 0, 3, 0, 3, f12 + 1, f12 + 3},  // the whole field, not 123, _ or -12
        {"12", 0, 0, 1, 4, 0, 3, f12 + 1, f12 + 3},  // upward too
        {"123", 0, 0, 0, 3, 0, 3, 3, 6},
        {"2", 0, 0, 0, 3, 0, -1, 0, 0},         // part of a field's text never matches
        {"caf\xE9", 0, 0, 0, 4, 0, 4, 0, 4},    // A-Z fold, bytes above 127 as they are
        {"CAF\xE9", 0, 0, 0, 4, 1, -1, 0, 0},   // \xC9 is not \xE9 folded
        {"caf\xC9", 0, 0, 0, 4, 1, 4, 5, 9},
        {"zebra", 0, 1, 0, 4, 0, 4, 10, 15},
        {"concat", 0, 0, 0, 0, 11, -1, 0, 0},   // no wrap to the document's start
        {"cats", 0, 0, 0, 0, 1, 1, 10, 20},     // "cat" bold, then "s": one word
        {"zebra", 0, 0, 1, 3, 0, -1, 0, 0},     // nor to its end upward
    };
    for (const Case& c : cases) {
        int32_t para = base + c.fromPara, start = c.fromChar, end = -7;
        const int found = doc->findText(c.what, c.wholeWord, c.matchCase, c.upward, para, start, end);
        SCOPED_TRACE(std::string(c.what) + " from " + std::to_string(c.fromPara) + "/" + std::to_string(c.fromChar));
        if (c.para < 0) {
            EXPECT_EQ(found, 0);
            continue;
        }
        ASSERT_EQ(found, 1);
        EXPECT_EQ(para - base, c.para);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

// The walk that passes plain characters without comparing them finds what
// the walk over every position finds, in random texts with attribute codes,
// fields and tabs, both ways and in both case modes.
TEST_F(FindFrameTest, QuickWalkAgreesWithTheStepWalk) {
    uint32_t seed = 12345;
    auto rnd = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(n));
    };
    std::vector<std::string> paras;
    for (int p = 0; p < 12; ++p) {
        std::string t;
        while (t.size() < 120) {
            const int k = rnd(10);
            if (k < 6) t += "abAB 12-_"[rnd(9)];
            else if (k == 6) t += bold(rnd(2) == 0);
            else if (k == 7) t += numberField(rnd(3) == 0 ? "-1" : rnd(2) ? "12" : "1");
            else if (k == 8) t += std::string{char(PC_TAB), 32, 32, 32, 32, 0};
            else t += "ab";
        }
        paras.push_back(t);
    }
    setBody(paras);
    const int base = doc->bodyStart();
    const int last = base + 11;
    auto all = [&](const char* what, int matchCase, int upward) {
        std::vector<int> out;
        int32_t para = upward ? last : base, start = upward ? doc->lineLength(last) : 0, end = 0;
        while (doc->findText(what, 0, matchCase, upward, para, start, end) && out.size() < 6000) {
            out.insert(out.end(), {para, start, end});
            if (!upward) start = end;
        }
        return out;
    };
    int total = 0;
    for (const char* what : {"ab", "Ab", "b a", "12", "1", "a1", "B", "-", "b\x01"})
        for (int matchCase = 0; matchCase < 2; ++matchCase)
            for (int upward = 0; upward < 2; ++upward) {
                doc->findQuickWalk = 1;
                const std::vector<int> quick = all(what, matchCase, upward);
                doc->findQuickWalk = 0;
                const std::vector<int> step = all(what, matchCase, upward);
                EXPECT_EQ(quick, step) << what << " case " << matchCase << " up " << upward;
                total += int(quick.size());
            }
    doc->findQuickWalk = 1;
    EXPECT_GT(total, 300);
}

// ---------------------------------------------------------------- Find

TEST_F(FindFrameTest, FindThroughTheDialogSelectsAndThenReportsNotFound) {
    setBody({"one cat", "two cats", "a cat."});
    withDialog([&] { doc->findCommand(qCM_FIND); },
               [](QWidget* w) {
                   for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                       if (b->text() == "Match &Whole Word Only") b->setChecked(true);
                   typeInto(w, "cat");
               });
    EXPECT_EQ(findInfo().text, "cat");
    EXPECT_EQ(findInfo().wholeWord, 1);
    EXPECT_EQ(selection(), (std::vector<int>{0, 4, 0, 7}));
    EXPECT_EQ(caret(), (std::pair<int, int>{0, 7}));
    // F3 goes on; "cats" and "cat." are no whole words.
    doc->onCommand(qCM_FIND_AGAIN, 1);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Find|String 'cat' not found\n(searching down)  "});
    EXPECT_EQ(selection(), (std::vector<int>{0, 4, 0, 7}));
    // Upward from there: nothing before it either.
    findInfo().direction = qFIND_UP;
    caretAt(0, 4);
    doc->findCommand(qCM_FIND_AGAIN);
    EXPECT_EQ(boxes().back(), "Find|String 'cat' not found\n(searching up)");
    // A find text with a line feed searches only its first line, and keeps it.
    findInfo().direction = qFIND_DOWN;
    findInfo().wholeWord = 0;
    findInfo().text = "cats\nzz";
    caretAt(0, 0);
    doc->findCommand(qCM_FIND_AGAIN);
    EXPECT_EQ(findInfo().text, "cats");
    EXPECT_EQ(selection(), (std::vector<int>{1, 4, 1, 8}));
}

TEST_F(FindFrameTest, FindOfAFieldSelectsItWholeAndReplacingRefusesLetters) {
    const std::string field = numberField("12");
    setBody({"see " + field + " here"});
    repInfo().what = "12";
    repInfo().with = "x";
    repInfo().verify = 0;
    repInfo().replaceAll = 0;
    doc->findCommand(qCM_REPLACE_AGAIN);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Replace|'x' is an illegal replacement for a field"});
    EXPECT_EQ(body(), std::vector<std::string>{"see " + field + " here"});
    EXPECT_EQ(doc->replaceInfo.matchStart, 5);
    EXPECT_EQ(doc->replaceInfo.matchEnd, 7);
    // By nothing and by five digits: refused the same way.
    for (const char* with : {"", "12345"}) {
        caretAt(0, 0);
        repInfo().with = with;
        doc->findCommand(qCM_REPLACE_AGAIN);
        EXPECT_EQ(boxes().back(), std::string("Replace|'") + with + "' is an illegal replacement for a field");
    }
    EXPECT_EQ(body(), std::vector<std::string>{"see " + field + " here"});
    // Found by Find, the field is selected whole (code to past its end).
    caretAt(0, 0);
    findInfo().text = "12";
    doc->findCommand(qCM_FIND_AGAIN);
    EXPECT_EQ(selection(), (std::vector<int>{0, 4, 0, 8}));
    // Seven is a field number.
    caretAt(0, 0);
    repInfo().with = "7";
    doc->findCommand(qCM_REPLACE_AGAIN);
    rest();
    EXPECT_EQ(body(), std::vector<std::string>{"see " + numberField("7") + " here"});
    EXPECT_EQ(caret(), (std::pair<int, int>{0, 6}));
    doc->undoCommand(0);
    rest();
    EXPECT_EQ(body(), std::vector<std::string>{"see " + field + " here"});
}

// A replacement the paragraph has no room for: the store's own message, not
// the field's, and nothing changes; Replace All ends at it.
TEST_F(FindFrameTest, AReplacementTooLongForTheParagraphSaysSoAndChangesNothing) {
    const int room = doc->maxLineLength;
    ASSERT_GT(room, 100);
    const std::string full = "ab " + std::string(std::size_t(room - 7), 'x') + " ab";
    ASSERT_EQ(int(full.size()), room - 1);
    setBody({full, "ab"});
    // Compared whole, told by the first difference (the paragraph is long).
    auto bodyIs = [&](const std::vector<std::string>& expected) {
        const std::vector<std::string> now = body();
        if (now == expected) return std::string("same");
        if (now.size() != expected.size()) return "paragraphs: " + std::to_string(now.size());
        for (std::size_t i = 0; i < now.size(); ++i)
            if (now[i] != expected[i])
                return "paragraph " + std::to_string(i) + " of " + std::to_string(now[i].size()) + " bytes, begins " +
                       now[i].substr(0, 6);
        return std::string("?");
    };
    repInfo().what = "ab";
    repInfo().with = "abcd";
    repInfo().verify = 0;
    repInfo().replaceAll = 0;
    doc->findCommand(qCM_REPLACE_AGAIN);
    rest();
    EXPECT_EQ(boxes(), std::vector<std::string>{"Tavoret|Paragraph size limit exceeded"});
    EXPECT_EQ(bodyIs({full, "ab"}), "same");

    caretAt(0, 0);
    repInfo().replaceAll = 1;
    doc->findCommand(qCM_REPLACE_AGAIN);
    rest();
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Tavoret|Paragraph size limit exceeded",
                                                 "Tavoret|Paragraph size limit exceeded"}));
    EXPECT_EQ(bodyIs({full, "ab"}), "same");
    // One byte shorter it fits: the first match is replaced.
    caretAt(0, 0);
    repInfo().with = "abc";
    repInfo().replaceAll = 0;
    doc->findCommand(qCM_REPLACE_AGAIN);
    rest();
    EXPECT_EQ(boxes().size(), 2u);
    EXPECT_EQ(bodyIs({"abc" + full.substr(2), "ab"}), "same");
}

// ---------------------------------------------------------------- Replace

TEST_F(FindFrameTest, ReplaceOneKeepsTheAttributesAroundIt) {
    setBody({"x a" + bold(true) + "b y ab"});
    repInfo().what = "ab";
    repInfo().with = "Q";
    repInfo().verify = 0;
    repInfo().replaceAll = 0;
    repInfo().matchCase = 1;
    doc->findCommand(qCM_REPLACE_AGAIN);
    rest();
    // The replacement takes the attributes the match began with; what
    // followed it stays bold.
    EXPECT_EQ(body(), std::vector<std::string>{"x Q" + bold(true) + " y ab"});
    EXPECT_EQ(caret(), (std::pair<int, int>{0, 3}));
    doc->findCommand(qCM_REPLACE_AGAIN);
    rest();
    EXPECT_EQ(body(), std::vector<std::string>{"x Q" + bold(true) + " y Q"});
    EXPECT_EQ(doc->undoCommand(0), 1);
    rest();
    EXPECT_EQ(body(), std::vector<std::string>{"x Q" + bold(true) + " y ab"});
    // The step began with the match selected (the caret at its end): a
    // first press brings the caret back to where the earlier step ended.
    EXPECT_EQ(caret(), (std::pair<int, int>{0, 11}));
    doc->undoCommand(0);
    rest();
    EXPECT_EQ(caret(), (std::pair<int, int>{0, 3}));
    EXPECT_EQ(doc->undoCommand(0), 1);
    rest();
    EXPECT_EQ(body(), std::vector<std::string>{"x a" + bold(true) + "b y ab"});
    // Nothing left: the not-found box captioned Replace.
    caretAt(0, 12);
    doc->findCommand(qCM_REPLACE_AGAIN);
    EXPECT_EQ(boxes().back(), "Replace|String 'ab' not found\n(searching down)  ");
}

TEST_F(FindFrameTest, ReplaceAllDoublesEveryAOnceAndUndoesInOneStep) {
    const std::vector<std::string> before = {"a banana", "nothing here", "A" + bold(true) + "a", "", "aaa"};
    setBody(before);
    caretAt(0, 0);
    withDialog([&] { doc->findCommand(qCM_REPLACE); },
               [](QWidget* w) {
                   auto edits = w->findChildren<QLineEdit*>();
                   ASSERT_EQ(edits.size(), 2);
                   edits[0]->setText("a");
                   edits[1]->setText("aa");
                   for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
                       if (b->text() == "&Verify Before Replace") b->setChecked(false);
                       if (b->text() == "Match &Case") b->setChecked(true);
                   }
                   for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                       if (b->text() == "Replace &All") b->click();
               });
    EXPECT_EQ(repInfo().replaceAll, 1);
    EXPECT_EQ(doc->waitCursor, 1);
    rest();
    EXPECT_EQ(doc->waitCursor, 0);
    EXPECT_EQ(doc->replaceAllCount, 8);
    const std::vector<std::string> after = {"aa baanaanaa", "nothing here", "A" + bold(true) + "aa", "", "aaaaaa"};
    EXPECT_EQ(body(), after);
    EXPECT_EQ(caret(), (std::pair<int, int>{4, 6}));
    EXPECT_TRUE(boxes().empty());
    // One Undo takes all of it back, one Redo brings it again.
    EXPECT_EQ(doc->undoCommand(0), 1);
    rest();
    EXPECT_EQ(body(), before);
    EXPECT_EQ(caret(), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(doc->canUndo(), 0);
    EXPECT_EQ(doc->redoCommand(0), 1);
    rest();
    EXPECT_EQ(body(), after);
    // Upward from the end it works the same way.
    EXPECT_EQ(doc->undoCommand(0), 1);
    rest();
    caretAt(4, 3);
    repInfo().direction = qFIND_UP;
    doc->findCommand(qCM_REPLACE_AGAIN);
    rest();
    EXPECT_EQ(body(), after);
    EXPECT_EQ(doc->replaceAllCount, 8);
}

// Replace All far below the window, over paragraphs whose indents change
// the ruler at every match, and ending with a scroll to the last one: no
// idle step paints the window at once while the wait cursor shows; the
// loop paints it, the ruler of the last match's paragraph and the end of
// the body, once it is done.
TEST_F(FindFrameTest, ReplaceAllLeavesThePaintingToTheLoop) {
    std::vector<std::string> paras(60, "words without the key");
    for (int i = 0; i < 40; ++i) paras.push_back("x zq y");
    setBody(paras);
    for (int i = 0; i < 40; ++i)
        doc->paraSpec(doc->bodyStart() + 60 + i)->para.base.leftIndent = i % 2 ? 10.f : 0.f;
    doc->showRuler(1);
    rest();
    caretAt(0, 0);
    ASSERT_TRUE(doc->startReplaceAll("zq", "zqq", 0, 1, 0));
    long atOnce = 0;
    for (int i = 0; i < 100000 && (doc->isBusy() || doc->waitCursor); ++i) {
        const bool waiting = doc->waitCursor != 0;
        const long before = doc->repaintsAtOnce;
        doc->idleStep();
        if (waiting) atOnce += doc->repaintsAtOnce - before;
    }
    EXPECT_EQ(doc->replaceAllCount, 40);
    EXPECT_EQ(atOnce, 0);
    rest();
    EXPECT_EQ(body().back(), "x zqq y");
    EXPECT_EQ(caret(), (std::pair<int, int>{99, 5}));
    EXPECT_GT(doc->scroller().firstLine, 0);
}

// ---------------------------------------------------------------- the confirmation box

TEST_F(FindFrameTest, ConfirmedReplaceWithoutAllEndsAfterYes) {
    setBody({"x cat cat cat"});
    repInfo().what = "cat";
    repInfo().with = "dog";
    repInfo().verify = 1;
    repInfo().replaceAll = 0;
    doc->findCommand(qCM_REPLACE_AGAIN);
    ASSERT_TRUE(doc->replaceDialog);
    EXPECT_EQ(doc->replaceConfirming, 1);
    EXPECT_TRUE(doc->replaceDialog->isVisible());
    EXPECT_EQ(selection(), (std::vector<int>{0, 2, 0, 5}));
    answer(qRepMsgDlg::kYes);
    EXPECT_FALSE(doc->replaceDialog);
    EXPECT_EQ(doc->replaceConfirming, 0);
    EXPECT_EQ(body(), std::vector<std::string>{"x dog cat cat"});
    EXPECT_FALSE(zApp::instance().hasIdleTask(&doc->replaceTask));
    // F2 starts over with the next one; No leaves it and ends too.
    doc->onCommand(qCM_REPLACE_AGAIN, 1);
    ASSERT_TRUE(doc->replaceDialog);
    EXPECT_EQ(selection(), (std::vector<int>{0, 6, 0, 9}));
    answer(qRepMsgDlg::kNo);
    EXPECT_FALSE(doc->replaceDialog);
    EXPECT_EQ(body(), std::vector<std::string>{"x dog cat cat"});
    EXPECT_TRUE(doc->selInfo.empty());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(FindFrameTest, ConfirmedReplaceAllAsksAboutEachAndClosesSilently) {
    setBody({"a1 a2", "a3 a4"});
    repInfo().what = "a";
    repInfo().with = "bb";
    repInfo().verify = 1;
    repInfo().replaceAll = 1;
    doc->findCommand(qCM_REPLACE_AGAIN);
    ASSERT_TRUE(doc->replaceDialog);
    EXPECT_EQ(selection(), (std::vector<int>{0, 0, 0, 1}));
    answer(qRepMsgDlg::kYes);
    EXPECT_EQ(body(), (std::vector<std::string>{"bb1 a2", "a3 a4"}));
    EXPECT_EQ(selection(), (std::vector<int>{0, 4, 0, 5}));
    answer(qRepMsgDlg::kNo);
    EXPECT_EQ(selection(), (std::vector<int>{1, 0, 1, 1}));
    // F2 while the box is open brings it forward with the keyboard and
    // does nothing else; coming back to the box, the search goes on from
    // the caret, behind the match shown.
    QApplication::setActiveWindow(frame->widget()->window());
    doc->setFocus();
    tavSettle();
    ASSERT_TRUE(doc->hasFocus());
    doc->onCommand(qCM_REPLACE_AGAIN, 1);
    tavSettle();
    EXPECT_TRUE(doc->replaceDialog->widget()->isActiveWindow());
    EXPECT_TRUE(doc->replaceDialog->widget()->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == doc->replaceDialog->widget());
    EXPECT_FALSE(doc->hasFocus());
    flush();
    EXPECT_EQ(body(), (std::vector<std::string>{"bb1 a2", "a3 a4"}));
    EXPECT_EQ(selection(), (std::vector<int>{1, 3, 1, 4}));
    answer(qRepMsgDlg::kYes);
    EXPECT_FALSE(doc->replaceDialog);
    EXPECT_EQ(body(), (std::vector<std::string>{"bb1 a2", "a3 bb4"}));
    EXPECT_TRUE(boxes().empty());
    // Stop ends at once.
    caretAt(0, 0);
    doc->findCommand(qCM_REPLACE_AGAIN);
    ASSERT_TRUE(doc->replaceDialog);
    EXPECT_EQ(selection(), (std::vector<int>{0, 4, 0, 5}));
    answer(qRepMsgDlg::kStop);
    EXPECT_FALSE(doc->replaceDialog);
    EXPECT_TRUE(doc->selInfo.empty());
    EXPECT_EQ(body(), (std::vector<std::string>{"bb1 a2", "a3 bb4"}));
}

TEST_F(FindFrameTest, ClickInTheDocumentAndBackSearchesFromTheCaret) {
    setBody({"a1 a2 a3 a4 a5 a6"});
    repInfo().what = "a";
    repInfo().with = "b";
    repInfo().verify = 1;
    repInfo().replaceAll = 1;
    doc->findCommand(qCM_REPLACE_AGAIN);
    ASSERT_TRUE(doc->replaceDialog);
    activateBox();
    EXPECT_EQ(selection(), (std::vector<int>{0, 0, 0, 1}));
    // The user goes to the document and clicks behind "a4".
    QApplication::setActiveWindow(frame->widget()->window());
    tavSettle();
    doc->caretInfo.caretPara = doc->bodyStart();
    doc->caretInfo.caretChar = 11;
    doc->caretInfo.caretLine = -1;
    doc->relocateCaret();
    testClick(*doc, doc->caretInfo.caretX, doc->caretInfo.caretY + 2);
    tavSettle();
    ASSERT_EQ(caret(), (std::pair<int, int>{0, 11}));
    // Back to the box: the search goes on from there, nothing replaced.
    activateBox();
    flush();
    EXPECT_EQ(selection(), (std::vector<int>{0, 12, 0, 13}));
    EXPECT_EQ(body(), std::vector<std::string>{"a1 a2 a3 a4 a5 a6"});
    answer(qRepMsgDlg::kYes);
    EXPECT_EQ(body(), std::vector<std::string>{"a1 a2 a3 a4 b5 a6"});
    answer(qRepMsgDlg::kStop);
    EXPECT_FALSE(doc->replaceDialog);
}

// Closing the program window while its Report asks about a match leaves
// no box and no idle task behind.
TEST_F(FindFrameTest, ClosingTheWindowDuringAConfirmedReplaceLeavesNoBox) {
    setBody({"a a a"});
    repInfo().what = "a";
    repInfo().with = "b";
    repInfo().verify = 1;
    repInfo().replaceAll = 1;
    doc->findCommand(qCM_REPLACE_AGAIN);
    ASSERT_TRUE(doc->replaceDialog);
    const void* task = &doc->replaceTask;
    ASSERT_TRUE(zApp::instance().hasIdleTask(task));
    auto boxShown = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle().startsWith("Replac")) return true;
        return false;
    };
    EXPECT_TRUE(boxShown());
    frame.reset();
    tavSettle();
    EXPECT_FALSE(zApp::instance().hasIdleTask(task));
    EXPECT_FALSE(boxShown());
}

// The match the box asks about is scrolled up from under it.
TEST_F(FindFrameTest, TheMatchIsScrolledOutFromUnderTheBox) {
    std::vector<std::string> paras;
    for (int i = 0; i < 120; ++i) paras.push_back(i == 60 || i == 100 ? "find the word hit here" : "line " + std::to_string(i));
    setBody(paras);
    repInfo().what = "hit";
    repInfo().with = "HIT";
    repInfo().verify = 1;
    repInfo().replaceAll = 1;
    doc->findCommand(qCM_REPLACE_AGAIN);
    ASSERT_TRUE(doc->replaceDialog);
    ASSERT_EQ(selection(), (std::vector<int>{60, 14, 60, 17}));
    QWidget* box = doc->replaceDialog->widget();
    const zRect client = doc->clientRect();
    // Over the bottom rows of the pane, where the next match comes to lie
    // when the view only follows the caret.
    box->move(QPoint(0, 0));
    tavSettle();
    const zRect at0 = zMapFromScreen(*doc, doc->replaceDialog->frameGeometry());
    const int boxTop = client.bottom - (at0.bottom - at0.top) - 8;
    box->move(QPoint(40 - at0.left, boxTop - at0.top));
    tavSettle();
    const zRect r = zMapFromScreen(*doc, doc->replaceDialog->frameGeometry());
    ASSERT_EQ(r.top, boxTop);
    ASSERT_LT(r.bottom, client.bottom);
    // Where the next match would stand with the view following the caret
    // only: the caret's line at the window's bottom.
    const long scrollsBefore = doc->scroller().firstLine;
    answer(qRepMsgDlg::kNo);
    ASSERT_EQ(selection(), (std::vector<int>{100, 14, 100, 17}));
    // Brought into view only, the match's line would end within the last
    // scroll row, under the box; it ends above the box instead, and the
    // view moved no further than that.
    ASSERT_GT(r.top, client.bottom - 2 * doc->view.scrollRowPx);
    EXPECT_GT(doc->scroller().firstLine, scrollsBefore);
    const int y1 = doc->pixelRow(doc->selInfo.selStart->lineTop);
    const int y2 = doc->pixelRow(doc->selInfo.selEnd->y);
    EXPECT_LE(y2, r.top);
    EXPECT_GT(y2 + doc->view.scrollRowPx, r.top);
    EXPECT_GT(y1, doc->docInfo.deviceY);
    // In the picture: the selected word is drawn inverted above the box.
    const zBitmap shot = doc->grab();
    const int x1 = doc->pixelColumn(doc->selInfo.selStart->x), x2 = doc->pixelColumn(doc->selInfo.selEnd->x);
    ASSERT_LT(x1 + 2, x2);
    int dark = 0, total = 0;
    for (int y = y1 + 1; y < y2 - 1; ++y)
        for (int x = x1 + 1; x < x2 - 1; ++x, ++total)
            if (zRed(shot.pixel(x, y)) < 128) ++dark;
    ASSERT_GT(total, 0);
    EXPECT_GT(dark * 2, total);
    // The line below the match, just above the box, is paper (light).
    int darkBelow = 0;
    for (int x = x1 + 1; x < x2 - 1; ++x)
        if (zRed(shot.pixel(x, std::min(y2 + 2, r.top - 1))) < 128) ++darkBelow;
    EXPECT_LT(darkBelow * 2, x2 - x1);
    answer(qRepMsgDlg::kStop);
}

// ---------------------------------------------------------------- Go to Page

TEST_F(FindFrameTest, GoToPageAsTyped) {
    std::vector<std::string> paras;
    for (int i = 0; i < 200; ++i) paras.push_back("paragraph " + std::to_string(i));
    setBody(paras);
    const int pages = doc->pages.pageCount;
    ASSERT_GE(pages, 4);
    struct Case {
        const char* typed;
        int page;
    };
    for (const Case& c : {Case{"3", 2}, Case{"0", 0}, Case{"x", 0}, Case{"999", pages - 1}, Case{"2", 1}}) {
        caretAt(5, 2);
        withDialog([&] { doc->onCommand(8308, 0); }, [&](QWidget* w) { typeInto(w, c.typed); });
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(doc->caretInfo.caretPage, c.page);
        const qPageEntry& e = doc->pages.pageAt(c.page);
        EXPECT_EQ(doc->caretInfo.caretPara, e.firstPara);
        EXPECT_EQ(doc->caretInfo.caretChar, 0);
        EXPECT_TRUE(doc->selInfo.empty());
        // Shown: the caret's line lies in the window.
        EXPECT_GE(doc->caretInfo.caretY, 0);
        EXPECT_LT(doc->caretInfo.caretY, doc->clientRect().bottom);
    }
}

}  // namespace
