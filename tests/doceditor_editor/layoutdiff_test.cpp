// Incremental layout against a full relayout, on a real pane offscreen with
// real fonts: random edit sessions typed through the pane's keys and run
// through its format commands - words, blanks, Enter, line and page
// breaks, Backspace and Delete across paragraphs, tabs, caret moves and
// selections, styles, space before and after, keep-with-next, alignment,
// Undo and Redo - on small pages, so that pages break often. After every
// step the body's layout as the idle steps left it (paragraph tops and
// bottoms, line starts and heights, the page table) is compared with the
// layout a whole-body pass gives the same text. Fixed seeds; the counts of
// differing steps must be 0. The clipboard is not built yet, so no paste.
//
// Beside the sessions, each fault they found stands as a case of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "docmodel/lines/qparalayout.h"
#include "docmodel/qparaformat.h"
#include "foundation/qstream.h"
#include "docmodel/qparaquery.h"
#include "pane_fixture.h"
#include "platform/qkeycodes.h"
#include "tests/common/layoutshot.h"
#include "tests/doceditor_editor/qtevents.h"

namespace {

using layoutshot::centi;
using layoutshot::LayoutShot;
using layoutshot::layoutDifference;
using layoutshot::shootLayout;

// The sessions run on a window-less editor through the pane's own entry
// points (onChar, onKeyDown: what the toolkit's key events call), and one
// on the real pane shown offscreen through QTest key events.
class LayoutDiffTest : public PaneTest {
protected:
    void SetUp() override {}
    void openWindowless() {
        viewAt96(0, 0);
        docEditorEnv().fontListIndex = nullptr;  // the installed faces
        ed = std::make_unique<qDocEditor>(nullptr);
        ASSERT_EQ(ed->status(), 0);
        ed->clear();
        runIdle();
        applyInsertMode(1);
        onPane = false;
    }
    // The window-less editor with the page's margins shown (text from
    // 25.4 mm down).
    void openWithMargins() {
        viewAt96(0, 1);
        docEditorEnv().fontListIndex = nullptr;
        ed = std::make_unique<qDocEditor>(nullptr);
        ASSERT_EQ(ed->status(), 0);
        ed->clear();
        runIdle();
        applyInsertMode(1);
        onPane = false;
        ASSERT_NEAR(ed->docInfo.topMargin, 25.4, 1e-9);
    }
    double bodyTop(int i) { return ed->paraSpec(ed->bodyStart() + i)->top; }
    void openPane() {
        open(0);
        focus();
        applyInsertMode(1);
        onPane = true;
    }
    void chars(const std::string& s, uint32_t mods = 0) {
        ed->setCharModifiers(mods);
        for (char c : s) ed->onChar(uint8_t(c));
        ed->setCharModifiers(0);
    }
    void type(const std::string& s) {
        if (onPane) testTypeText(*ed, s.c_str());
        else chars(s);
        runIdle();
    }
    void press(TestTypeKey k, int mods = 0) {
        if (onPane) {
            testTypeKey(*ed, k, mods);
        } else if (k == TestTypeKey::Return && (mods & TEST_CTRL)) {
            ed->onKeyDown(qVK_RETURN, qMOD_CONTROL);
        } else {
            const char c = k == TestTypeKey::Return ? char(qVK_RETURN) : k == TestTypeKey::Tab ? char(qVK_TAB) : char(qVK_BACK);
            chars(std::string(1, c), (mods & TEST_SHIFT) ? uint32_t(qMOD_SHIFT) : 0u);
        }
        runIdle();
    }
    void key(TestKey k, int mods = 0) {
        if (onPane) {
            testKey(*ed, k, mods);
        } else {
            int vk = 0;
            switch (k) {
                case TestKey::Left: vk = qVK_LEFT; break;
                case TestKey::Right: vk = qVK_RIGHT; break;
                case TestKey::Up: vk = qVK_UP; break;
                case TestKey::Down: vk = qVK_DOWN; break;
                case TestKey::Home: vk = qVK_HOME; break;
                case TestKey::End: vk = qVK_END; break;
                case TestKey::Delete: vk = qVK_DELETE; break;
                default: return;
            }
            ed->onKeyDown(vk, ((mods & TEST_SHIFT) ? int(qMOD_SHIFT) : 0) | ((mods & TEST_CTRL) ? int(qMOD_CONTROL) : 0));
        }
        runIdle();
    }
    bool onPane = false;
    LayoutShot relaidOut() {
        ed->relayoutSection(DOC_SECTION_BODY);
        runIdle();
        return shootLayout(*ed);
    }
    // The incremental layout now, then the whole body laid out again; the
    // difference in words.
    std::string checkAgainstFull() {
        const LayoutShot now = shootLayout(*ed);
        return layoutDifference(now, relaidOut());
    }
    // A random small page, laid out.
    void smallPage(std::mt19937& rng) {
        layoutshot::applyRandomSmallPage(*ed, rng);
        runIdle();
    }
    // One random action through the pane's keys or its commands; its name.
    std::string randomAction(std::mt19937& rng);
    // A session of n actions; the steps whose layouts differ, described.
    std::vector<std::string> session(unsigned seed, int n);
};

std::string LayoutDiffTest::randomAction(std::mt19937& rng) {
    static const char* kWords[] = {"a", "to", "the", "word", "layout", "Quarterly", "pagination", "x",
                                   "incrementally", "mm"};
    const int r = int(rng() % 100);
    if (r < 22) {
        std::string w = kWords[rng() % 10];
        if (rng() % 2) w += ' ';
        type(w);
        return "type '" + w + "'";
    }
    if (r < 27) {
        type(" ");
        return "space";
    }
    if (r < 37) {
        press(TestTypeKey::Return);
        return "Enter";
    }
    if (r < 41) {
        press(TestTypeKey::Return, TEST_SHIFT);
        return "Shift+Enter";
    }
    if (r < 44) {
        press(TestTypeKey::Return, TEST_CTRL);
        return "Ctrl+Enter";
    }
    if (r < 54) {
        press(TestTypeKey::Backspace);
        return "Backspace";
    }
    if (r < 60) {
        key(TestKey::Delete);
        return "Delete";
    }
    if (r < 62) {
        press(TestTypeKey::Tab);
        return "Tab";
    }
    if (r < 76) {
        static const TestKey moves[] = {TestKey::Left, TestKey::Right, TestKey::Up, TestKey::Down, TestKey::Home,
                                        TestKey::End};
        const int m = int(rng() % 8);
        if (m < 6) {
            const int shift = rng() % 5 == 0 ? TEST_SHIFT : 0;
            key(moves[m], shift);
            return std::string(shift ? "Shift+" : "") + "move " + std::to_string(m);
        }
        key(m == 6 ? TestKey::Home : TestKey::End, TEST_CTRL);
        return m == 6 ? "Ctrl+Home" : "Ctrl+End";
    }
    if (r < 81) {
        const int style = int(rng() % 4);
        ed->chooseStyle(style);
        runIdle();
        return "style " + std::to_string(style);
    }
    if (r < 86) {
        qParaAttr a;
        a.copyFrom(ed->caretInfo.caretParaAttr);
        static const int kSpaces[] = {0, 3, 6, 12, 24};
        a.base.spaceBefore = uint8_t(kSpaces[rng() % 5]);
        a.base.spaceAfter = uint8_t(kSpaces[rng() % 5]);
        a.base.keep = uint8_t((rng() % 2 ? 4 : 8) | (rng() % 2 ? 1 : 2));
        const int flags = 0x7FF & ~(PAM_SPACE_BEFORE | PAM_SPACE_AFTER | PAM_KEEP_TOGETHER | PAM_KEEP_WITH_NEXT);
        ed->formatParagraphApply(a, flags);
        runIdle();
        return "spacing " + std::to_string(a.base.spaceBefore) + "/" + std::to_string(a.base.spaceAfter) +
               " keep " + std::to_string(a.base.keep);
    }
    if (r < 87) {
        qParaAttr a;
        a.copyFrom(ed->caretInfo.caretParaAttr);
        static const float kIndents[] = {0.f, 5.f, 12.5f, -4.f};
        a.base.firstIndent = kIndents[rng() % 4];
        a.base.leftIndent = std::max(0.f, kIndents[rng() % 4]);
        a.base.rightIndent = std::max(0.f, kIndents[rng() % 4]);
        static const int kSpacing[] = {0, 14, 20};
        a.base.lineSpacing = uint8_t(kSpacing[rng() % 3]);
        const int flags = 0x7FF & ~(PAM_FIRST_INDENT | PAM_LEFT_INDENT | PAM_RIGHT_INDENT | PAM_LINE_SPACING);
        ed->formatParagraphApply(a, flags);
        runIdle();
        return "indents " + std::to_string(a.base.firstIndent) + "/" + std::to_string(a.base.leftIndent) + "/" +
               std::to_string(a.base.rightIndent) + " spacing " + std::to_string(a.base.lineSpacing);
    }
    if (r < 88) {
        const int al = int(rng() % 4);
        ed->chooseAlignment(al);
        runIdle();
        return "align " + std::to_string(al);
    }
    if (r < 95) {
        undo();
        return "Undo";
    }
    redo();
    return "Redo";
}

std::vector<std::string> LayoutDiffTest::session(unsigned seed, int n) {
    std::mt19937 rng(seed);
    smallPage(rng);
    std::vector<std::string> diffs;
    for (int i = 0; i < n; ++i) {
        const std::string what = randomAction(rng);
        const std::string d = checkAgainstFull();
        if (!d.empty()) diffs.push_back("seed " + std::to_string(seed) + " step " + std::to_string(i) + " (" + what +
                                        "): " + d);
    }
    return diffs;
}

// Typing a MainTitle (10 points before it): the paragraph stays at the
// top margin at every key, its line 10 points below.
TEST_F(LayoutDiffTest, TypingInAParagraphWithSpaceBeforeKeepsItsTop) {
    openWithMargins();
    ed->chooseStyle(1);
    runIdle();
    ASSERT_EQ(ed->docInfo.styleTable.style(1).para.base.spaceBefore, 10);
    for (char c : std::string("Quarterly")) {
        type(std::string(1, c));
        EXPECT_NEAR(bodyTop(0), 25.4, 0.005) << c;
        EXPECT_NEAR(ed->paraLineTop(ed->bodyStart(), 0, 0), 25.4 + pointsToSnappedMm(10, ed->docInfo), 0.005);
        EXPECT_EQ(checkAgainstFull(), "") << c;
    }
}

// Enter, Enter, "x", Home, Backspace twice: "x" is the only paragraph and
// stands at the top margin.
TEST_F(LayoutDiffTest, AJoinedParagraphTakesTheTopOfTheFirst) {
    openWithMargins();
    press(TestTypeKey::Return);
    press(TestTypeKey::Return);
    type("x");
    key(TestKey::Home);
    press(TestTypeKey::Backspace);
    press(TestTypeKey::Backspace);
    ASSERT_EQ(ed->paraSpec(ed->bodyStart() + 1), nullptr);
    EXPECT_NEAR(bodyTop(0), 25.4, 0.005);
    EXPECT_EQ(checkAgainstFull(), "");
}

// Page breaks typed and taken back in an empty document: the page table
// follows.
TEST_F(LayoutDiffTest, PageBreaksTypedAndTakenBack) {
    openWithMargins();
    press(TestTypeKey::Return, TEST_CTRL);
    EXPECT_EQ(ed->pages.pageCount, 2);
    EXPECT_EQ(checkAgainstFull(), "");
    press(TestTypeKey::Backspace);
    EXPECT_EQ(ed->pages.pageCount, 1);
    EXPECT_EQ(checkAgainstFull(), "");
    // Two breaks: each ends a page, the empty line after them stands on
    // the third.
    press(TestTypeKey::Return, TEST_CTRL);
    press(TestTypeKey::Return, TEST_CTRL);
    EXPECT_EQ(ed->pages.pageCount, 3);
    EXPECT_EQ(checkAgainstFull(), "");
    EXPECT_EQ(ed->pages.pageCount, 3);
}

// Two line breaks in a row leave a blank line, typed and after the
// document was written and read back.
TEST_F(LayoutDiffTest, TwoLineBreaksInARowLeaveABlankLine) {
    openWithMargins();
    type("a");
    press(TestTypeKey::Return, TEST_SHIFT);
    press(TestTypeKey::Return, TEST_SHIFT);
    type("b");
    auto starts = [](qDocEditor& e) {
        std::vector<int32_t> v;
        for (const qDocLine* l = e.paraSpec(e.bodyStart())->lines; l; l = l->next) v.push_back(l->start);
        return v;
    };
    const std::vector<int32_t> want = {0, 2, 3};
    EXPECT_EQ(starts(*ed), want);
    EXPECT_EQ(checkAgainstFull(), "");
    const std::string path = tavTmpPath("twobreaks.rep");
    {
        qFileStream f(path, 'w');
        ASSERT_EQ(ed->writeDocumentFile(f), 1);
    }
    auto other = std::make_unique<qDocEditor>(nullptr);
    ASSERT_EQ(other->status(), 0);
    {
        qFileStream f(path, 'r');
        ASSERT_EQ(other->readDocument(f), 1);
    }
    other->finishPendingWork();
    EXPECT_EQ(std::string(other->lineAt(other->bodyStart())->text, 4), std::string("a\r\rb"));
    EXPECT_EQ(starts(*other), want);
    const qParaSpec* a = ed->paraSpec(ed->bodyStart());
    const qParaSpec* b = other->paraSpec(other->bodyStart());
    EXPECT_NEAR(a->bottom - a->top, b->bottom - b->top, 0.005);
}

// Clearing the document forgets where the last open step's layout began:
// Enter and Undo in the cleared document lay out its one paragraph at the
// top, not where a paragraph of the old text stood.
TEST_F(LayoutDiffTest, UndoAfterClearRestartsInTheNewText) {
    openWithMargins();
    for (int i = 0; i < 3; ++i) press(TestTypeKey::Return);
    type("x");
    ed->clear();
    runIdle();
    press(TestTypeKey::Return);
    undo();
    ASSERT_EQ(ed->paraSpec(ed->bodyStart() + 1), nullptr);
    EXPECT_NEAR(bodyTop(0), 25.4, 0.005);
    EXPECT_EQ(checkAgainstFull(), "");
}

// End puts the caret at the wrap of a line; a letter typed there joins the
// word that begins the next line, so the caret is inside that line now.
// Enter then leaves the letter alone on its line: it goes back up to the
// line before, as a full pass has it.
TEST_F(LayoutDiffTest, EnterAfterTypingAtALineEndRewrapsTheLineBefore) {
    openWithMargins();
    const int para = ed->bodyStart();
    // A line of "a " with room for one more, then a long word that wraps.
    while (!ed->paraSpec(para)->lines->next) type("a ");
    for (int i = 0; i < 6; ++i) press(TestTypeKey::Backspace);
    ASSERT_EQ(ed->paraSpec(para)->lines->next, nullptr);
    type("incrementallyincrementally");
    const qDocLine* second = ed->paraSpec(para)->lines->next;
    ASSERT_NE(second, nullptr);
    const int wrap = second->start;
    key(TestKey::Home, TEST_CTRL);
    key(TestKey::End);
    ASSERT_EQ(ed->caretInfo.caretChar, wrap);
    ASSERT_EQ(ed->caretInfo.caretLine, 0);
    type("x");
    ASSERT_EQ(ed->caretInfo.caretLine, 1);
    press(TestTypeKey::Return);
    EXPECT_EQ(ed->paraSpec(para)->lines->next, nullptr);
    EXPECT_EQ(checkAgainstFull(), "");
}

// A word too long for a line goes to a line of its own and is cut where
// the line is full. A letter typed at the cut, the start of the word's
// second line: the pass begins two lines up (the word may go up after the
// short first line), and the word's first line, broken anew, ends where it
// did. The line that took the letter is still broken anew, not kept with
// the end it had without it.
TEST_F(LayoutDiffTest, TypingAtTheCutOfALongWordBreaksTheCutLineAnew) {
    openWithMargins();
    const int para = ed->bodyStart();
    type("a ");
    std::string word;
    while (word.size() < 250) word += "incrementally";
    type(word);
    ASSERT_EQ(paraLineAt(*ed->lineAt(para), 1)->start, 2);
    const qDocLine* cut = paraLineAt(*ed->lineAt(para), 2);
    ASSERT_NE(cut, nullptr);
    ASSERT_NE(cut->next, nullptr);
    ed->placeCaretAt(para, cut->start);
    runIdle();
    ASSERT_EQ(ed->caretInfo.caretLine, 2);
    type("m");
    EXPECT_EQ(checkAgainstFull(), "");
}

// The keep flags of the caret's paragraph set through the paragraph
// format, as one step.
void setKeep(qDocEditor& ed, int para, int keep) {
    ed.placeCaretAt(para, 0);
    qParaAttr a;
    a.copyFrom(ed.caretInfo.caretParaAttr);
    a.base.keep = uint8_t(keep);
    ed.formatParagraphApply(a, 0x7FF & ~(PAM_KEEP_TOGETHER | PAM_KEEP_WITH_NEXT));
}

// Two paragraphs that keep with the next, the second beginning a page: the
// first stays behind. When the second stops keeping with the next, the
// break before it is decided again and the first goes along with it; when
// it keeps with the next again, the first comes back. Also when the first
// fills its page to the last hundredth of a millimetre.
TEST_F(LayoutDiffTest, APageStartThatStopsKeepingWithTheNextPullsThePreviousOver) {
    for (bool fullPage : {false, true}) {
        SCOPED_TRACE(fullPage ? "page filled exactly" : "room left");
        openWindowless();
        const qParaSpec* one = ed->paraSpec(ed->bodyStart());
        const double line = one->bottom - one->top;
        qDocEditor::qPageFormatChoice c = ed->currentPageFormat();
        c.height = c.top + c.bottom + 10 * line + (fullPage ? 0 : line / 2);
        ed->formatPageApply(c);
        runIdle();
        while (ed->pages.pageCount < 2) press(TestTypeKey::Return);
        const int last = ed->caretInfo.caretPara;
        ASSERT_EQ(ed->pages.pageAt(1).firstPara, last);
        const double bottom = ed->view.viewPageHeight - ed->docInfo.bottomMargin;
        ASSERT_EQ(centi(ed->pages.pageAt(0).y) == centi(bottom), fullPage);
    const int kWith = 4 | 2, kWithout = 8 | 2;
    setKeep(*ed, last, kWith);
    runIdle();
    setKeep(*ed, last - 1, kWith);
    runIdle();
    ASSERT_EQ(ed->pages.pageAt(1).firstPara, last);
    ASSERT_EQ(checkAgainstFull(), "");
    setKeep(*ed, last, kWithout);
    runIdle();
    EXPECT_EQ(ed->pages.pageAt(1).firstPara, last - 1);
    EXPECT_EQ(checkAgainstFull(), "");
    // And back: once it keeps with the next again, the pulled paragraph
    // returns to the page before, which it fills.
    setKeep(*ed, last, kWith);
    runIdle();
    EXPECT_EQ(ed->pages.pageAt(1).firstPara, last);
    EXPECT_EQ(checkAgainstFull(), "");
    }
}

// A paragraph whose first line widow control moved to the next page; an
// empty one after it, its end selected, replaced by Enter. Deleting the
// selection asks for a pass from the paragraph's second line, which goes
// back to the page before; Enter asks for another before that pass ran.
// The second is measured from the layout as it stands, not from the top
// the first pass was going to give the paragraph.
TEST_F(LayoutDiffTest, APassReplacedBeforeItRanLeavesTheLayoutAsItWas) {
    openWindowless();
    const qParaSpec* one = ed->paraSpec(ed->bodyStart());
    const double line = one->bottom - one->top;
    qDocEditor::qPageFormatChoice c = ed->currentPageFormat();
    c.height = c.top + c.bottom + 10 * line + line / 2;
    c.avoidWidows = 1;
    ed->formatPageApply(c);
    runIdle();
    for (int i = 0; i < 9; ++i) press(TestTypeKey::Return);
    type("a");
    press(TestTypeKey::Return, TEST_SHIFT);
    type("b c");
    const int para = ed->caretInfo.caretPara;
    ASSERT_EQ(ed->pages.pageCount, 2);
    ASSERT_EQ(ed->pages.pageAt(1).firstPara, para);
    // Widow control moved its first line along.
    ASSERT_EQ(ed->pages.pageAt(1).pageFlags[0], 1);
    press(TestTypeKey::Return);
    key(TestKey::Right, TEST_SHIFT);
    ASSERT_EQ(ed->caretInfo.caretChar, 1);
    press(TestTypeKey::Return);
    EXPECT_EQ(checkAgainstFull(), "");
}

// A line break selected and replaced by Enter, in a paragraph of three
// lines: the split leaves the lines after it to be broken again, and the
// caret's line is found among those before them.
TEST_F(LayoutDiffTest, EnterOverASelectedLineBreak) {
    openWithMargins();
    type("to ");
    press(TestTypeKey::Return, TEST_SHIFT);
    type("l");
    press(TestTypeKey::Return, TEST_SHIFT);
    type("to ");
    const int para = ed->bodyStart();
    ed->placeCaretAt(para, 3);
    runIdle();
    key(TestKey::Right, TEST_SHIFT);
    press(TestTypeKey::Return);
    ASSERT_EQ(ed->lineLength(para), 3);
    EXPECT_EQ(ed->paraSpec(para)->lines->next, nullptr);
    EXPECT_EQ(checkAgainstFull(), "");
}

// A paragraph that begins a page with a line break: letters typed at the
// start of its second line, the first directly, the rest queued while
// layout runs. The pass tries the paragraph on the page before, where it
// does not fit, and comes back to its first line on its own page: the
// second line is still broken anew there, not taken as the old one.
TEST_F(LayoutDiffTest, TypingAfterALineBreakThatBeginsAPage) {
    openWindowless();
    const qParaSpec* one = ed->paraSpec(ed->bodyStart());
    const double line = one->bottom - one->top;
    qDocEditor::qPageFormatChoice c = ed->currentPageFormat();
    c.height = c.top + c.bottom + 10 * line + line / 2;
    ed->formatPageApply(c);
    runIdle();
    for (int i = 0; i < 10; ++i) press(TestTypeKey::Return);
    const int para = ed->caretInfo.caretPara;
    press(TestTypeKey::Return, TEST_SHIFT);
    for (int i = 0; i < 30; ++i) type("word ");
    ASSERT_EQ(ed->pages.pageAt(1).firstPara, para);
    ASSERT_EQ(ed->pages.pageAt(1).firstLine, 0);
    ed->placeCaretAt(para, 1);
    runIdle();
    type("Quarterly");
    EXPECT_EQ(checkAgainstFull(), "");
}

// The same when the pass goes back a page and orphan control sends the
// paragraph back to its first line: letters typed into the first word of
// a paragraph's third line, whose first line orphan control moved to the
// next page. The third line is still broken anew.
TEST_F(LayoutDiffTest, TypingInALineAfterAnOrphanMove) {
    openWindowless();
    const qParaSpec* one = ed->paraSpec(ed->bodyStart());
    const double line = one->bottom - one->top;
    qDocEditor::qPageFormatChoice c = ed->currentPageFormat();
    c.height = c.top + c.bottom + 10 * line + line / 2;
    c.avoidOrphans = 1;
    ed->formatPageApply(c);
    runIdle();
    for (int i = 0; i < 9; ++i) press(TestTypeKey::Return);
    const int para = ed->caretInfo.caretPara;
    auto third = [&]() { return paraLineAt(*ed->lineAt(para), 2); };
    while (!third() || !third()->next) type("word ");
    ASSERT_EQ(ed->pages.pageAt(1).firstPara, para);
    ASSERT_EQ(ed->pages.pageAt(1).firstLine, 0);
    ASSERT_EQ(ed->pages.pageAt(1).pageFlags[1], 1);  // orphan moved
    ed->placeCaretAt(para, third()->start + 1);
    runIdle();
    type("Quarterly");
    EXPECT_EQ(checkAgainstFull(), "");
}

// The sessions that found a fault, each run to the step where its layout
// differed from a full pass (the seed and the number of steps).
struct SessionCase {
    unsigned seed;
    int steps;
};

class LayoutDiffSessionTest : public LayoutDiffTest {
protected:
    void runCases(std::initializer_list<SessionCase> cases) {
        openWindowless();
        for (const SessionCase& c : cases) {
            for (const std::string& d : session(c.seed, c.steps)) ADD_FAILURE() << d;
            ed->clear();
            runIdle();
        }
    }
};

// A pass stopped early where the next paragraph stood within 0.01 mm of
// its new place: a float line height that wins over an equal minimum by
// 6e-8 mm left every later top that far from a full pass, and a top at a
// 0.005 mm boundary then rounded the other way (a style choice).
TEST_F(LayoutDiffSessionTest, APassStopsEarlyOnlyWhereTheNextParagraphStandsExactly) {
    runCases({{316, 274}, {644, 34}});
}

// Page text tops and bottoms summed page by page drift from the same
// values computed from the page's index: a pass begun on a later page
// placed a pulled paragraph 5e-13 mm apart from a full pass.
TEST_F(LayoutDiffSessionTest, PageTopsAreComputedFromThePageIndex) { runCases({{940, 337}}); }

// Undo and Redo restart a paragraph below the paragraph before it: the
// paragraph's own top may belong to one the replay put back or took away,
// and Redo's snapshot holds the layout after the step's first edits.
TEST_F(LayoutDiffSessionTest, UndoAndRedoRestartBelowTheParagraphBefore) {
    runCases({{303, 115}, {330, 167}, {487, 171}});
}

// Undo of a deletion that took an empty paragraph and the start of the
// next breaks that next paragraph anew, not with the lines of its shorter
// text.
TEST_F(LayoutDiffSessionTest, UndoOfADeletionAcrossParagraphsBreaksTheEndParagraphAnew) {
    runCases({{749, 379}});
}

// A restart in lines a deletion emptied (their starts clamped to the text's
// end), or at the start of a wrapped line, begins with the line before and
// breaks the edited line anew: the word before may now go up.
TEST_F(LayoutDiffSessionTest, ARestartAtAnEmptiedOrWrappedLineBeginsWithTheLineBefore) {
    runCases({{967, 245}, {676, 226}});
}

// A paragraph that went on to the next page and pulled the one before it
// (keep with next) over to a page of its own: when it changes, that pull is
// decided again, two pages back.
TEST_F(LayoutDiffSessionTest, APullDecidedByTheParagraphAfterIsDecidedAgain) { runCases({{987, 310}}); }

TEST_F(LayoutDiffTest, RandomSessionsLayOutAsAFullPassDoes) {
    openWindowless();
    int total = 0;
    std::vector<std::string> all;
    std::vector<unsigned> seeds = {11u, 23u, 37u, 41u, 53u, 67u, 71u, 89u};
    for (unsigned s = 100; s < 132; ++s) seeds.push_back(s);
    for (unsigned seed : seeds) {
        std::vector<std::string> d = session(seed, 400);
        total += int(d.size());
        all.insert(all.end(), d.begin(), d.end());
        ed->clear();
        runIdle();
    }
    for (std::size_t i = 0; i < all.size() && i < 30; ++i) ADD_FAILURE() << all[i];
    EXPECT_EQ(total, 0);
}

// More seeds on demand: TAV_LAYOUTDIFF_SEEDS="100-199" (or "5,9,100-119")
// runs the sessions on those seeds too and lists every differing step. Off
// unless the variable is set, so the suite keeps its fixed seeds.
std::vector<unsigned> extraSeeds() {
    std::vector<unsigned> seeds;
    const char* v = std::getenv("TAV_LAYOUTDIFF_SEEDS");
    if (!v) return seeds;
    std::stringstream in(v);
    std::string item;
    while (std::getline(in, item, ',')) {
        const std::size_t dash = item.find('-');
        const unsigned lo = unsigned(std::stoul(item.substr(0, dash)));
        const unsigned hi = dash == std::string::npos ? lo : unsigned(std::stoul(item.substr(dash + 1)));
        for (unsigned s = lo; s <= hi; ++s) seeds.push_back(s);
    }
    return seeds;
}

TEST_F(LayoutDiffTest, RandomSessionsOnExtraSeeds) {
    const std::vector<unsigned> seeds = extraSeeds();
    if (seeds.empty()) GTEST_SKIP() << "TAV_LAYOUTDIFF_SEEDS not set";
    openWindowless();
    std::vector<std::string> all;
    for (unsigned seed : seeds) {
        std::vector<std::string> d = session(seed, 400);
        all.insert(all.end(), d.begin(), d.end());
        ed->clear();
        runIdle();
    }
    for (const std::string& d : all) ADD_FAILURE() << d;
    EXPECT_EQ(all.size(), 0u);
}

// The same on the real pane, through QTest key events (fewer steps: every
// one paints).
TEST_F(LayoutDiffTest, ARandomSessionOnTheRealPane) {
    openPane();
    std::vector<std::string> d = session(97u, 150);
    for (std::size_t i = 0; i < d.size() && i < 30; ++i) ADD_FAILURE() << d[i];
    EXPECT_EQ(d.size(), 0u);
}

}  // namespace
