// Help as a program window and its frame ask for it, over the help the
// build installs: every keyword, run-time topic, compile-message code and
// the equation dialog's topic lead to an anchor of a page, no link of the
// pages is broken, and on real widgets offscreen: the program pane's
// context action on a keyword, F1 on a message line after a run, the
// keyword search, topic 0 and Exit closing the viewer.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "compiler/qcompilemessages.h"
#include "compiler/qparser.h"
#include "framefixture.h"
#include "platform/qt/zhelpviewer.h"
#include "platform/qt/zpane.h"
#include "tests/common/tavtest.h"
#include "tests/editors_panes/editor_text.h"
#include "ui/qhelpindex.h"
#include "values/qruntimeerror.h"

namespace {


// The anchors (a name= and id=) and the links (href=) of every page.
struct HelpPages {
    qHelpIndex index;
    std::map<std::string, std::set<std::string>> anchors;  // page -> anchors
    std::map<std::string, std::vector<std::string>> links;  // page -> hrefs

    HelpPages() {
        EXPECT_TRUE(index.read(std::string(TAV_HELP_DIR) + "tavoret.hlp")) << index.error();
        const std::regex anchor(R"re((?:name|id)="([^"]*)")re"), href(R"re(href="([^"]*)")re");
        for (const std::string& page : pageNames()) {
            const std::string text = tavFileBytes(index.pageFolder() + page);
            EXPECT_FALSE(text.empty()) << page;
            auto& a = anchors[page];
            for (std::sregex_iterator it(text.begin(), text.end(), anchor), end; it != end; ++it)
                EXPECT_TRUE(a.insert((*it)[1]).second) << page << ": anchor " << (*it)[1] << " twice";
            for (std::sregex_iterator it(text.begin(), text.end(), href), end; it != end; ++it)
                links[page].push_back((*it)[1]);
        }
    }
    // The pages the index names, and those they link to.
    std::set<std::string> pageNames() const {
        std::set<std::string> out;
        auto add = [&](const std::string& t) { out.insert(t.substr(0, t.find('#'))); };
        for (const auto& c : index.contents()) add(c.target);
        for (const auto& k : index.keywords()) add(k.target);
        for (const auto& [id, t] : index.topics()) add(t);
        return out;
    }
    // "" when the target resolves, else what is wrong with it.
    std::string check(const std::string& target) const {
        const std::size_t hash = target.find('#');
        const std::string page = target.substr(0, hash);
        const auto it = anchors.find(page);
        if (it == anchors.end()) return "no page " + page;
        if (hash != std::string::npos && !it->second.count(target.substr(hash + 1)))
            return "no anchor " + target;
        return "";
    }
};

const HelpPages& helpPages() {
    static const HelpPages pages;
    return pages;
}

// The compile-message codes as the compiler's header declares them, so
// that a code added there without a help page fails here.
std::vector<std::pair<std::string, int>> compileMessageCodes() {
    const std::string text = tavFileBytes(std::string(TAV_SOURCE_DIR) + "/compiler/qcompilemessages.h");
    std::vector<std::pair<std::string, int>> out;
    const std::regex code(R"re(\b(CM_[A-Z0-9_]+)\s*=\s*(\d+))re");
    for (std::sregex_iterator it(text.begin(), text.end(), code), end; it != end; ++it)
        out.emplace_back((*it)[1], std::stoi((*it)[2]));
    return out;
}

QTextBrowser* viewerBrowser(const qProgramFrame& frame) {
    zHelpViewer* v = const_cast<qProgramFrame&>(frame).helpViewer().viewer();
    return v ? v->widget()->findChild<QTextBrowser*>() : nullptr;
}

// The block with the anchor and its top in the browser's viewport.
QTextBlock anchorBlock(QTextBrowser* b, const QString& anchor, int& top) {
    for (QTextBlock block = b->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(anchor)) {
                top = int(b->document()->documentLayout()->blockBoundingRect(block).top()) -
                      b->verticalScrollBar()->value();
                return block;
            }
    top = -100000;
    return QTextBlock();
}

}  // namespace

TEST(HelpPages, EveryKeywordOfTheLanguageHasItsOwnAnchor) {
    const HelpPages& h = helpPages();
    int words = 0;
    for (int i = 0; keywordTable[i].token; ++i) {
        const std::string word = keywordTable[i].word;
        ++words;
        const int row = h.index.findKeyword(word);
        ASSERT_GE(row, 0) << word << " is not in the index";
        const std::string target = h.index.keywords()[std::size_t(row)].target;
        EXPECT_EQ(target.substr(target.find('#') + 1), word) << target;
        EXPECT_EQ(h.check(target), "") << word;
    }
    EXPECT_EQ(words, 225);  // __HFDI too: the compiler takes it
}

TEST(HelpPages, EveryRunTimeTopicCompileMessageCodeAndTheEquationDialogHaveATopic) {
    const HelpPages& h = helpPages();
    int runtimeTopics = 0;
    for (int code = 0; code < qRuntimeErrorCount; ++code) {
        const int topic = qRuntimeErrorHelpTopic(code);
        if (topic <= 0) continue;
        ++runtimeTopics;
        const std::string target = h.index.topicTarget(topic);
        ASSERT_FALSE(target.empty()) << "run-time code " << code << " topic " << topic;
        EXPECT_EQ(h.check(target), "") << target;
    }
    EXPECT_EQ(runtimeTopics, 35);  // 1-36 but User Break
    const auto codes = compileMessageCodes();
    EXPECT_GT(codes.size(), 70u);  // the header was read
    for (const auto& [name, code] : codes) {
        const std::string target = h.index.topicTarget(code);
        ASSERT_FALSE(target.empty()) << name << " = " << code << " has no help topic";
        EXPECT_EQ(h.check(target), "") << name;
    }
    EXPECT_EQ(h.check(h.index.topicTarget(6000)), "");
    EXPECT_FALSE(h.index.topicTarget(6000).empty());
}

TEST(HelpPages, NoLinkIsBrokenAndNoKeywordLeadsTwoWays) {
    const HelpPages& h = helpPages();
    for (const auto& c : h.index.contents()) EXPECT_EQ(h.check(c.target), "") << c.title;
    for (const auto& k : h.index.keywords()) EXPECT_EQ(h.check(k.target), "") << k.word;
    for (const auto& [id, t] : h.index.topics()) EXPECT_EQ(h.check(t), "") << id;
    int internal = 0;
    for (const auto& [page, hrefs] : h.links)
        for (const std::string& href : hrefs) {
            if (href.rfind("http", 0) == 0) continue;
            ++internal;
            EXPECT_EQ(h.check(href[0] == '#' ? page + href : href), "") << page << " links " << href;
        }
    EXPECT_GT(internal, 10);
    // Every page leads back to the contents, and the contents reach every page.
    std::set<std::string> fromContents;
    for (const auto& [page, hrefs] : h.links) {
        EXPECT_NE(std::find(hrefs.begin(), hrefs.end(), "index.html"), hrefs.end()) << page;
    }
    for (const auto& c : h.index.contents()) fromContents.insert(c.target.substr(0, c.target.find('#')));
    EXPECT_EQ(fromContents, h.pageNames());
    // A keyword found with case ignored leads one way only.
    for (std::size_t i = 1; i < h.index.keywords().size(); ++i) {
        std::string a = h.index.keywords()[i - 1].word, b = h.index.keywords()[i].word;
        for (char& c : a) c = char(std::toupper(uint8_t(c)));
        for (char& c : b) c = char(std::toupper(uint8_t(c)));
        EXPECT_NE(a, b) << "keyword " << b << " twice";
    }
}

TEST(HelpInTheWindow, TheContextActionOnAKeywordShowsItsTopic) {
    FrameFixture f;
    qProgram* p = f.frame->newProgram();
    ASSERT_NE(p, nullptr);
    tavSettle();
    qEditor* pane = p->editorPane(p->mainEditor);
    setEditorText(*pane, "x = 0\nFOR i = 1 TO 3 DO x = x + i\nPRINTLN x");
    p->focusPane(pane);
    tavSettle();
    // A right click on the O of FOR (row 1, column 1).
    const QPoint at(pane->textLeft + 1 * pane->charWidth + 1, pane->textTop + 1 * pane->lineHeight + pane->lineHeight / 2);
    QTest::mouseClick(zPaneSurface(pane), Qt::RightButton, Qt::NoModifier, at);
    tavSettle();
    zHelpViewer* v = f.frame->helpViewer().viewer();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isShown());
    EXPECT_EQ(v->currentTarget(), "control.html#FOR");
    QTextBrowser* b = viewerBrowser(*f.frame);
    int top = 0;
    const QTextBlock heading = anchorBlock(b, "FOR", top);
    ASSERT_TRUE(heading.isValid());
    EXPECT_GE(top, -2);
    EXPECT_LE(top, 12);
    // The grab shows the heading's letters where the layout puts them.
    const QImage img = b->viewport()->grab().toImage();
    const QRectF r = b->document()->documentLayout()->blockBoundingRect(heading);
    const int width = QFontMetrics(heading.charFormat().font()).horizontalAdvance("FOR");
    int dark = 0;
    for (int y = std::max(0, top); y < top + int(r.height()) && y < img.height(); ++y)
        for (int x = int(r.left()); x < int(r.left()) + width; ++x) dark += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(dark, 15);
}

// Ctrl+F1 is help on the keyword at the caret (else the keyword search),
// F1 the contents (or the selected message's topic).
TEST(HelpInTheWindow, CtrlF1OnTheCaretsKeywordShowsItsTopicElseTheSearchAndF1TheContents) {
    FrameFixture f;
    HelpRecorder help;
    using H = HelpRecorder::Call;
    qProgram* p = f.frame->newProgram();
    ASSERT_NE(p, nullptr);
    tavSettle();
    qEditor* pane = p->editorPane(p->mainEditor);
    setEditorText(*pane, "y = sqrt(2)\nz = y");
    p->focusPane(pane);
    tavSettle();
    pane->placeCaret(0, 5);
    f.key(Qt::Key_F1, Qt::ControlModifier);
    pane->placeCaret(1, 4);  // on the name y: no keyword
    f.key(Qt::Key_F1, Qt::ControlModifier);
    pane->placeCaret(0, 5);
    f.key(Qt::Key_F1);
    EXPECT_EQ(help.calls, (std::vector<H>{{qHelpCommand::PartialKey, 0, "sqrt"},
                                          {qHelpCommand::PartialKey, 0, ""},
                                          {qHelpCommand::Contents, 0, ""}}));
}

TEST(HelpInTheWindow, F1OnADivisionByZeroLineShowsTopic3002) {
    FrameFixture f;
    qProgram* p = f.frame->newProgram();
    ASSERT_NE(p, nullptr);
    tavSettle();
    setEditorText(*p->editorPane(p->mainEditor), "a = 1\nb = 0\nq = a / b\nPRINTLN q");
    p->editorPane(p->mainEditor)->undoList.markB = -1;
    p->runProgram();
    for (int i = 0; i < 200000 && (p->running || p->requestPending); ++i) p->runSlice();
    ASSERT_EQ(p->running, 0);
    int line = -1;
    for (int i = 0; i < int(p->messagePane->lineTotal()); ++i)
        if (p->messagePane->lineText(i).find("Division by zero") != std::string::npos) line = i;
    ASSERT_GE(line, 0);
    p->stopProgram(1);
    tavSettle();
    p->focusPane(p->messagePane);
    p->messagePane->selectMessage(line, false);
    tavSettle();
    f.key(Qt::Key_F1);
    zHelpViewer* v = f.frame->helpViewer().viewer();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isShown());
    EXPECT_EQ(v->currentTarget(), "errors.html#t3002");
    int top = 0;
    const QTextBlock heading = anchorBlock(viewerBrowser(*f.frame), "t3002", top);
    EXPECT_EQ(heading.text(), "Division by zero (code 2)");
    EXPECT_GE(top, -2);
    EXPECT_LE(top, 12);
}

TEST(HelpInTheWindow, SearchTopicZeroAndExitAsTheFrameAnswersThem) {
    FrameFixture f;
    qProgram* p = f.frame->newProgram();
    ASSERT_NE(p, nullptr);
    tavSettle();
    EXPECT_EQ(f.frame->showHelpTopic(0), 0);
    EXPECT_EQ(f.frame->showHelpPopup(-1), -1);
    EXPECT_EQ(f.frame->helpViewer().viewer(), nullptr);  // nothing shown
    EXPECT_EQ(f.frame->showHelpSearch(), 1);
    zHelpViewer* v = f.frame->helpViewer().viewer();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isShown());
    EXPECT_TRUE(v->indexShown());
    EXPECT_EQ(v->indexText(), "");
    auto* field = v->widget()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->text().isEmpty());
    // The viewer is a window of its own, owned by the frame's.
    EXPECT_TRUE(v->widget()->isWindow());
    EXPECT_EQ(v->widget()->parentWidget(), f.frame->widget());
    // Exit: the programs close, then the viewer.
    EXPECT_TRUE(f.frame->onClose());
    tavSettle();
    EXPECT_FALSE(v->isShown());
}
