// Document spelling and Word spelling on the Report of a program window in
// the frame apps/tavoret shows, offscreen, through the real event loop,
// the real speller over Hunspell's American English lexicon and its real
// dialog: questioned words found, selected (a final full stop kept out,
// attribute codes inside a word), skipped, replaced and undone; one-letter
// and over-long words never questioned; the messages verbatim; leaving the
// dialog and coming back; Undo and Redo held while a word waits; a second
// check refused; the pane destroyed during a check; the lexicon missing;
// and the Tools menu's Dictionary command choosing the dictionary the
// speller then uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The document's headers come before Qt's: Qt's qRgb function hides the
// document model's colour record of the same name.
#include "doceditor/editor/qdocoptions.h"
#include "docpane/qdocpane.h"
#include "docmodel/qparatext.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zbitmap.h"
#include "platform/qt/zscreenmap.h"
#include "program/panes/qprogcommands.h"
#include "program/panes/qprogram.h"
#include "program/panes/qprogramframe.h"
#include "shell/qdictdlg.h"
#include "shell/qdictionaryoptions.h"
#include "shell/qpersonaldict.h"
#include "shell/qspelldlg.h"
#include "shell/qspeller.h"
#include "shell/qspellengine.h"
#include "tests/common/settle.h"
#include "tests/common/tavtest.h"
#include "tests/common/docbody.h"
#include "tests/common/dialogtest.h"
#include "tests/common/uirequests.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

namespace {

std::string boldCode(bool on) { return std::string{char(PC_BIU), char(on ? 0xC0 | 0x10 | 0x0F : 0xC0 | 0x20 | 0x0F), 0}; }

struct SpellPanesInstalled {
    qDocEditorEnv saved = docEditorEnv();
    SpellPanesInstalled() { installDocumentEditorPanes(); }
    ~SpellPanesInstalled() {
        uninstallDocumentEditorPanes();
        docEditorEnv() = saved;
    }
};

class SpellCheck : public SpellPanesInstalled, public ::testing::Test {
protected:
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    qTavInfo info{tavTestTmp() + "/", tavTmpPath("Tavoret.ini")};
    std::string folder = tavTmpPath("dicts") + "/";
    qDictionaryOptions options;
    qSpeller speller;
    std::unique_ptr<qProgramFrame> frame;
    qProgram* program = nullptr;
    qDocPane* doc = nullptr;
    std::string savedLexicon = spellLexiconFolder();

    void SetUp() override {
        std::filesystem::remove_all(folder);
        speller.setDictionaryPaths(folder, options);
        docEditorEnv().speller.service = &speller;
        frame = std::make_unique<qProgramFrame>(info);
        ui.setMainWindow(frame.get());
        frame->setClientSize(1000, 800);
        frame->show();
        tavSettle();
        program = frame->newProgram();
        ASSERT_NE(program, nullptr);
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
        speller.close();
        ui.setMainWindow(nullptr);
        setSpellLexiconFolder(savedLexicon);
    }

    void rest() {
        tavWaitFor([&] { return !doc->isBusy() && !doc->waitCursor; });
        tavSettle();
    }
    // The loop turns until the check waits for the user (at a word shown,
    // or for the Continue of a user who left the dialog) or has ended.
    void settleCheck() {
        tavWaitFor([&] {
            const bool waiting = speller.dialog && speller.dialog->action == 0 && !doc->spellNextPending &&
                                 !doc->spellFinishPending;
            return (waiting || !doc->spellingActive) && !doc->isBusy();
        });
        rest();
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
    std::vector<int> selection() {
        const int base = doc->bodyStart();
        return {doc->selInfo.anchor.para - base, doc->selInfo.anchor.chr, doc->selInfo.moving.para - base,
                doc->selInfo.moving.chr};
    }
    std::vector<std::string> boxes() const { return tavBoxLines(ui); }
    int beeps() const { return tavBeeps(ui); }
    void command(int id) {
        doc->onCommand(id, 1);
        settleCheck();
    }
    // A button of the spelling dialog clicked with the mouse.
    void answer(int id) {
        ASSERT_NE(speller.dialog, nullptr);
        QAbstractButton* target = nullptr;
        for (QAbstractButton* b : speller.dialog->widget()->findChildren<QAbstractButton*>())
            if (b->property("zid").toInt() == id) target = b;
        ASSERT_NE(target, nullptr) << id;
        ASSERT_TRUE(target->isEnabled()) << id;
        QTest::mouseClick(target, Qt::LeftButton);
        settleCheck();
    }
    std::string shownWord() const { return speller.dialog ? speller.dialog->wordText()->getText() : std::string(); }
    std::string shownStatus() const { return speller.dialog ? speller.dialog->statusText()->getText() : std::string(); }
};

// Word spelling's answers when no dialog is needed.
TEST_F(SpellCheck, WordSpellingMessages) {
    const std::string longWord(51, 'a');
    setBody({"Hello world", "   ", longWord, "x"});
    struct Case {
        int para, chr;
        std::string box;
    };
    const std::vector<Case> cases = {
        {0, 2, "Word Spelling|\"Hello\" is spelled correctly.  "},
        {0, 5, "Word Spelling|\"Hello\" is spelled correctly.  "},
        {1, 1, "Word Spelling|No word found at current position.  "},
        {2, 3, "Word Spelling|Word is too long.  "},
        {3, 0, "Word Spelling|\"x\" is spelled correctly.  "},
    };
    // The blank paragraph is the last one for its case: nothing follows it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        if (c.para == 1) setBody({"Hello world", "   "});
        else setBody({"Hello world", "   ", longWord, "x"});
        ui.clearRequests();
        caretAt(c.para, c.chr);
        command(qCM_SPELL_WORD);
        EXPECT_EQ(boxes(), std::vector<std::string>{c.box});
        EXPECT_FALSE(speller.isOpen());
        EXPECT_EQ(doc->spellingActive, 0);
    }
}

// A questioned word under Word spelling: the dialog, Replace, and the check
// ends after the one word; Undo then shows the word again.
TEST_F(SpellCheck, WordSpellingReplacesTheOneWord) {
    setBody({"I recieve mail"});
    caretAt(0, 4);
    command(qCM_SPELL_WORD);
    ASSERT_TRUE(speller.isOpen());
    EXPECT_EQ(speller.dialog->text(), "Word Spelling");
    EXPECT_EQ(shownWord(), "recieve");
    EXPECT_EQ(shownStatus(), "Not in dictionary:");
    EXPECT_EQ(speller.dialog->replaceBox()->getText(), "receive");
    EXPECT_EQ(selection(), (std::vector<int>{0, 2, 0, 9}));
    answer(qSpellDlg::kReplaceButton);
    EXPECT_FALSE(speller.isOpen());
    EXPECT_EQ(doc->spellingActive, 0);
    EXPECT_EQ(body(), std::vector<std::string>{"I receive mail"});
    EXPECT_TRUE(boxes().empty());
    doc->onCommand(qCM_UNDO, 1);
    rest();
    EXPECT_EQ(body(), std::vector<std::string>{"I recieve mail"});
}

// Document spelling from the caret: words questioned in turn, a final full
// stop kept out, one-letter words passed, an attribute code inside a word,
// Replace, Ignore, and the completion message.
TEST_F(SpellCheck, DocumentSpellingWalksTheDocument) {
    setBody({"A b c recieve the lettter.", "x rec" + boldCode(true) + "ieve" + boldCode(false) + " and"});
    command(qCM_SPELL_DOCUMENT);
    ASSERT_TRUE(speller.isOpen());
    EXPECT_EQ(speller.dialog->text(), "Document Spelling");
    EXPECT_EQ(shownWord(), "recieve");
    EXPECT_EQ(selection(), (std::vector<int>{0, 6, 0, 13}));
    // Undo and Redo wait while a word waits for its answer.
    program->updateMenus();
    EXPECT_FALSE(frame->isItemEnabled(qCM_UNDO));
    EXPECT_FALSE(frame->isItemEnabled(qCM_SPELL_WORD));
    answer(qSpellDlg::kReplaceButton);
    EXPECT_EQ(body()[0], "A b c receive the lettter.");
    EXPECT_EQ(shownWord(), "lettter");
    EXPECT_EQ(selection(), (std::vector<int>{0, 18, 0, 25}));
    answer(qSpellDlg::kIgnore);
    EXPECT_EQ(shownWord(), "recieve");
    const int wordStart = 2, wordEnd = 2 + 3 + 3 + 4;
    EXPECT_EQ(selection(), (std::vector<int>{1, wordStart, 1, wordEnd}));
    answer(qSpellDlg::kReplaceButton);
    // The codes' net change over the word is none: the replacement is
    // plain.
    EXPECT_EQ(body()[1], "x receive and");
    EXPECT_EQ(boxes(), std::vector<std::string>{"Document Spelling|Spelling check completed.  "});
    EXPECT_FALSE(speller.isOpen());
    EXPECT_EQ(doc->spellingActive, 0);
    program->updateMenus();
    EXPECT_TRUE(frame->isItemEnabled(qCM_UNDO));
    // Each replacement is an undo step of its own.
    doc->onCommand(qCM_UNDO, 1);
    rest();
    EXPECT_EQ(body()[1], "x rec" + boldCode(true) + "ieve" + boldCode(false) + " and");
    EXPECT_EQ(body()[0], "A b c receive the lettter.");
}

// The dialog's Undo takes the last replacement back and shows its word
// again; Ignore All passes the word's later occurrences for this check
// only.
TEST_F(SpellCheck, UndoAndIgnoreAll) {
    setBody({"recieve qwzx recieve qwzx"});
    command(qCM_SPELL_DOCUMENT);
    EXPECT_EQ(shownWord(), "recieve");
    EXPECT_FALSE(speller.dialog->button(qSpellDlg::kUndoButton)->isEnabled());
    answer(qSpellDlg::kReplaceButton);
    EXPECT_EQ(shownWord(), "qwzx");
    EXPECT_EQ(body()[0], "receive qwzx recieve qwzx");
    answer(qSpellDlg::kUndoButton);
    EXPECT_EQ(body()[0], "recieve qwzx recieve qwzx");
    EXPECT_EQ(shownWord(), "recieve");
    EXPECT_EQ(selection(), (std::vector<int>{0, 0, 0, 7}));
    answer(qSpellDlg::kIgnoreAll);
    EXPECT_EQ(shownWord(), "qwzx");
    answer(qSpellDlg::kIgnoreAll);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Document Spelling|Spelling check completed.  "});
    // A new check asks about them again.
    caretAt(0, 0);
    command(qCM_SPELL_DOCUMENT);
    EXPECT_EQ(shownWord(), "recieve");
    answer(zIDCANCEL);
    EXPECT_FALSE(speller.isOpen());
    EXPECT_EQ(doc->spellingActive, 0);
}

// Undo goes back one word only: what was added for the words before it
// stays (the later occurrence of a word ignored everywhere stays ignored).
TEST_F(SpellCheck, UndoKeepsTheEarlierWordsAdditions) {
    setBody({"qwzx vbnm plkj qwzx"});
    command(qCM_SPELL_DOCUMENT);
    EXPECT_EQ(shownWord(), "qwzx");
    answer(qSpellDlg::kIgnoreAll);
    EXPECT_EQ(shownWord(), "vbnm");
    answer(qSpellDlg::kIgnore);
    EXPECT_EQ(shownWord(), "plkj");
    answer(qSpellDlg::kUndoButton);
    EXPECT_EQ(shownWord(), "vbnm");
    answer(qSpellDlg::kIgnore);
    EXPECT_EQ(shownWord(), "plkj");
    answer(qSpellDlg::kIgnore);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Document Spelling|Spelling check completed.  "});
}

// The questioned word is scrolled up from under the dialog, and drawn
// selected there.
TEST_F(SpellCheck, TheWordIsKeptClearOfTheDialog) {
    std::vector<std::string> paras;
    for (int i = 0; i < 120; ++i) paras.push_back(i == 0 ? "qwzx first" : i == 60 ? "find the vbnm here" : "line");
    setBody(paras);
    command(qCM_SPELL_DOCUMENT);
    ASSERT_EQ(shownWord(), "qwzx");
    // The dialog over the bottom rows of the pane, where the next word
    // comes to lie when the view only follows the caret.
    QWidget* box = speller.dialog->widget();
    const zRect client = doc->clientRect();
    box->move(QPoint(0, 0));
    tavSettle();
    zRect screen;
    ASSERT_TRUE(speller.getDialogRect(screen));
    const zRect at0 = zMapFromScreen(*doc, screen);
    const int boxTop = client.bottom - (at0.bottom - at0.top) - 8;
    box->move(QPoint(40 - at0.left, boxTop - at0.top));
    tavSettle();
    answer(qSpellDlg::kIgnore);
    ASSERT_EQ(shownWord(), "vbnm");
    ASSERT_EQ(selection(), (std::vector<int>{60, 9, 60, 13}));
    ASSERT_TRUE(speller.getDialogRect(screen));
    const zRect r = zMapFromScreen(*doc, screen);
    ASSERT_EQ(r.top, boxTop);
    const int y1 = doc->pixelRow(doc->selInfo.selStart->lineTop);
    const int y2 = doc->pixelRow(doc->selInfo.selEnd->y);
    EXPECT_LE(y2, r.top);
    EXPECT_GT(y1, doc->docInfo.deviceY);
    const zBitmap shot = doc->grab();
    const int x1 = doc->pixelColumn(doc->selInfo.selStart->x), x2 = doc->pixelColumn(doc->selInfo.selEnd->x);
    ASSERT_LT(x1 + 2, x2);
    int dark = 0, total = 0;
    for (int y = y1 + 1; y < y2 - 1; ++y)
        for (int x = x1 + 1; x < x2 - 1; ++x, ++total)
            if (zRed(shot.pixel(x, y)) < 128) ++dark;
    ASSERT_GT(total, 0);
    EXPECT_GT(dark * 2, total);
    // Left of the word, on the same line, is paper with a few letters.
    int darkLeft = 0;
    for (int x = x1 - 8; x < x1 - 2; ++x) darkLeft += zRed(shot.pixel(x, (y1 + y2) / 2)) < 128;
    EXPECT_LT(darkLeft, 6);
    answer(zIDCANCEL);
}

// Leaving the dialog clears it; coming back goes on from the caret.
TEST_F(SpellCheck, LeavingAndComingBack) {
    setBody({"qwzx one two three vbnm four"});
    command(qCM_SPELL_DOCUMENT);
    EXPECT_EQ(shownWord(), "qwzx");
    QApplication::setActiveWindow(frame->widget()->window());
    tavSettle();
    settleCheck();
    EXPECT_FALSE(speller.isDialogActive());
    EXPECT_EQ(shownWord(), "");
    EXPECT_TRUE(speller.dialog->button(qSpellDlg::kContinue)->isVisible());
    program->updateMenus();
    EXPECT_TRUE(frame->isItemEnabled(qCM_UNDO) || !doc->canUndo());
    caretAt(0, 9);
    QApplication::setActiveWindow(speller.dialog->widget());
    tavSettle();
    settleCheck();
    EXPECT_EQ(shownWord(), "vbnm");
    EXPECT_FALSE(speller.dialog->button(qSpellDlg::kUndoButton)->isEnabled());
    EXPECT_FALSE(speller.dialog->button(qSpellDlg::kContinue)->isVisible());
    answer(zIDCANCEL);
    EXPECT_FALSE(speller.isOpen());
}

// The program bar's Undo, Redo, Cut and Copy follow the menus' rules at
// every step of a check: held while a word waits, free again once the
// dialog is left or the check ends.
TEST_F(SpellCheck, TheProgramBarFollowsTheMenusAroundACheck) {
    setBody({"one qwzx two vbnm three"});
    // An edit to take back, and a selection.
    caretAt(0, 0);
    doc->onCommand(qCM_SELECT_ALL, 1);
    rest();
    doc->onCommand(qCM_COPY, 1);
    caretAt(0, 0);
    doc->setFocus();
    tavSettle();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    rest();
    ASSERT_EQ(body()[0], " one qwzx two vbnm three");
    ASSERT_TRUE(doc->canUndo());
    auto agree = [&](const char* step) {
        SCOPED_TRACE(step);
        program->updateMenus();
        const qToolBar& bar = frame->toolBar();
        const std::vector<std::pair<int, int>> pairs = {
            {6, qCM_UNDO}, {7, qCM_REDO}, {8, qCM_CUT}, {9, qCM_COPY}, {10, qCM_PASTE}};
        for (auto [item, id] : pairs)
            EXPECT_EQ((bar.item(item).state & qTBS_ENABLED) != 0, frame->isItemEnabled(id)) << "item " << item;
    };
    agree("before the check");
    command(qCM_SPELL_DOCUMENT);
    ASSERT_EQ(shownWord(), "qwzx");
    agree("a word waits");
    EXPECT_FALSE(frame->toolBar().item(6).state & qTBS_ENABLED);
    EXPECT_TRUE(frame->toolBar().item(9).state & qTBS_ENABLED);  // the word is selected
    answer(qSpellDlg::kReplaceButton);
    ASSERT_EQ(shownWord(), "vbnm");
    agree("after a replacement");
    // The dialog left for the frame: the document may be edited again.
    QApplication::setActiveWindow(frame->widget()->window());
    tavSettle();
    settleCheck();
    ASSERT_FALSE(speller.isDialogActive());
    agree("the dialog left");
    EXPECT_TRUE(frame->toolBar().item(6).state & qTBS_ENABLED);
    QApplication::setActiveWindow(speller.dialog->widget());
    tavSettle();
    settleCheck();
    ASSERT_EQ(shownWord(), "vbnm");
    agree("come back");
    EXPECT_FALSE(frame->toolBar().item(6).state & qTBS_ENABLED);
    answer(zIDCANCEL);
    ASSERT_FALSE(speller.isOpen());
    agree("the check ended");
    EXPECT_TRUE(frame->toolBar().item(6).state & qTBS_ENABLED);
}

// A second check while one holds the speller: Word spelling beeps,
// Document spelling does nothing; the pane destroyed during its check
// leaves the speller closed.
TEST_F(SpellCheck, OneCheckAtATime) {
    setBody({"qwzx"});
    command(qCM_SPELL_DOCUMENT);
    ASSERT_TRUE(speller.isOpen());
    qProgram* other = frame->newProgram();
    ASSERT_NE(other, nullptr);
    auto* otherDoc = dynamic_cast<qDocPane*>(other->report);
    ASSERT_NE(otherDoc, nullptr);
    const int before = beeps();
    otherDoc->onCommand(qCM_SPELL_WORD, 1);
    EXPECT_EQ(beeps(), before + 1);
    otherDoc->onCommand(qCM_SPELL_DOCUMENT, 1);
    EXPECT_EQ(otherDoc->spellingActive, 0);
    frame->closeAll();
    tavSettle();
    EXPECT_FALSE(speller.isOpen());
    EXPECT_EQ(speller.dialog, nullptr);
}

// Without the lexicon the check does not start.
TEST_F(SpellCheck, MissingLexicon) {
    const std::string none = tavTmpPath("nolexicon") + "/";
    setSpellLexiconFolder(none);
    setBody({"qwzx"});
    command(qCM_SPELL_DOCUMENT);
    // Which folders were searched, then the check's own word.
    const std::vector<std::string> expected = {
        "Tavoret|No American English dictionary (en_US.aff and en_US.dic) in these folders:\n" + none +
            "\nInstall one, or name its folder in DICPATH.  ",
        "Tavoret|Error in Speller!  "};
    EXPECT_EQ(boxes(), expected);
    EXPECT_FALSE(speller.isOpen());
    EXPECT_EQ(doc->spellingActive, 0);
    ui.clearRequests();
    command(qCM_SPELL_WORD);
    EXPECT_EQ(boxes(), expected);
    EXPECT_FALSE(speller.isOpen());
}

// A long document is checked in slices that give the loop back: the
// result is the same as in one go.
TEST_F(SpellCheck, SlicesGiveTheLoopBack) {
    std::vector<std::string> paras(60, "the quick brown fox jumps over the lazy dog again and again");
    paras.push_back("and then qwzx");
    setBody(paras);
    doc->spellSliceMs = 0;
    doc->onCommand(qCM_SPELL_DOCUMENT, 1);
    // Each round of the idle list checks one word and leaves the caret
    // where the scan stands.
    zApp::instance().runIdleRound();
    EXPECT_EQ(doc->caretInfo.caretChar, 3);
    zApp::instance().runIdleRound();
    EXPECT_EQ(doc->caretInfo.caretChar, 9);
    EXPECT_FALSE(speller.dialog);
    settleCheck();
    EXPECT_EQ(shownWord(), "qwzx");
    EXPECT_EQ(selection(), (std::vector<int>{60, 9, 60, 13}));
    answer(zIDCANCEL);
}

// The Tools menu's Dictionary command: a new dictionary made and chosen;
// the speller then adds to it.
TEST_F(SpellCheck, DictionaryCommandChoosesTheSpellersDictionary) {
    frame->dictionaryCommand = [&] { openDictionariesDialog(&speller, folder, options); };
    bool acted = false;
    QTimer::singleShot(0, [&] {
        qDictDlg* d = qDictDlg::running();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->text(), "Personal Dictionaries");
        QTimer::singleShot(0, [&] {
            QWidget* w = dialogtest::modalDialog("New Personal Dictionary");
            ASSERT_NE(w, nullptr);
            ASSERT_EQ(w->windowTitle(), "New Personal Dictionary");
            QLineEdit* e = w->findChild<QLineEdit*>();
            ASSERT_NE(e, nullptr);
            QTest::keyClicks(e, "mine");
            QTest::keyClick(e, Qt::Key_Return);
        });
        d->onCreateNew();
        EXPECT_EQ(d->currentName, "mine");
        acted = true;
        d->endDialog(zIDCANCEL);
    });
    frame->onCommand(qCM_DICTIONARY, 1);
    EXPECT_TRUE(acted);
    EXPECT_EQ(options.name, "mine");
    EXPECT_EQ(speller.userDictPath, folder + "mine.dct");
    setBody({"qwzx"});
    command(qCM_SPELL_DOCUMENT);
    answer(qSpellDlg::kAddButton);
    EXPECT_EQ(tavFileBytes(folder + "mine.dct"), std::string(kPersonalDictHeader) + "\nqwzx\t\n");
}

}  // namespace
