// The help viewer on real widgets, offscreen, over the help the build
// installs: the contents, the keyword search and the index following typed
// letters, keywords and topics shown at their anchors (checked in a grab),
// the one-line note instead of an empty window, the pop-up and quitting.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../common/settle.h"
#include "../common/tavtest.h"

#include "platform/qt/zhelpviewer.h"
#include "ui/qhelpfile.h"
#include "ui/qhelpviewer.h"

namespace {

const std::string kHelpPath = std::string(TAV_HELP_DIR) + "tavoret.hlp";

QTextBrowser* browserOf(const zHelpViewer& v) { return v.widget()->findChild<QTextBrowser*>(); }

// The top of the block that carries the anchor, in the browser's viewport.
int anchorTopInViewport(QTextBrowser* b, const QString& anchor, QTextBlock* found = nullptr) {
    for (QTextBlock block = b->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(anchor)) {
                if (found) *found = block;
                const QRectF r = b->document()->documentLayout()->blockBoundingRect(block);
                return int(r.top()) - b->verticalScrollBar()->value();
            }
    return -100000;
}

// Pixels darker than mid grey in a rectangle of an image.
int darkPixels(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
            if (qGray(img.pixel(x, y)) < 128) ++n;
    return n;
}

}  // namespace

struct HelpViewerTest : ::testing::Test {
    qHelpViewer service{nullptr};
    qHelpFile file{kHelpPath};
};

TEST_F(HelpViewerTest, AKeywordShowsItsTopicAtTheTopOfThePage) {
    ASSERT_EQ(file.showKeyword("for"), 1);  // case ignored
    tavSettle();
    zHelpViewer* v = service.viewer();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isShown());
    EXPECT_FALSE(v->indexShown());
    EXPECT_EQ(v->currentTarget(), "control.html#FOR");
    EXPECT_EQ(v->note(), "");
    QTextBrowser* b = browserOf(*v);
    QTextBlock heading;
    const int top = anchorTopInViewport(b, "FOR", &heading);
    // Scrolled so that the topic's heading stands at the top.
    EXPECT_GE(top, -2);
    EXPECT_LE(top, 12);
    EXPECT_TRUE(heading.text().startsWith("FOR, TO")) << heading.text().toStdString();
    // In the grab: the heading's letters are there, and after its end the
    // page's white.
    const QImage img = b->viewport()->grab().toImage();
    const QRectF r = b->document()->documentLayout()->blockBoundingRect(heading);
    const QFontMetrics fm(heading.charFormat().font());
    const int left = int(r.left()), y0 = top, height = int(r.height());
    const int textWidth = fm.horizontalAdvance(heading.text());
    EXPECT_GT(darkPixels(img, QRect(left, y0, textWidth, height)), 20);
    EXPECT_EQ(darkPixels(img, QRect(left + textWidth + 16, y0, 60, height)), 0);
    EXPECT_EQ(img.pixel(left + textWidth + 30, y0 + height / 2), qRgb(255, 255, 255));
}

TEST_F(HelpViewerTest, SearchOpensTheIndexWithAnEmptyFieldAndEachLetterMovesToTheNearestKeyword) {
    ASSERT_EQ(file.showSearch(), 1);
    tavSettle();
    zHelpViewer* v = service.viewer();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isShown());
    EXPECT_TRUE(v->indexShown());
    EXPECT_EQ(v->indexText(), "");
    auto* field = v->widget()->findChild<QLineEdit*>();
    auto* list = v->widget()->findChild<QListWidget*>();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), int(service.index().keywords().size()));
    // Typed letter by letter, as a user types.
    field->setFocus();
    const char* steps[][2] = {{"S", "save"}, {"T", "Stack error"}, {"R", "STRDEL"}, {"P", "STRPOS"}, {"Q", "STRPOS"}};
    for (const auto& s : steps) {
        QTest::keyClicks(field, s[0]);
        ASSERT_GE(v->selectedKeyword(), 0);
        EXPECT_EQ(list->currentItem()->text().toStdString(), s[1]) << v->indexText();
    }
    EXPECT_EQ(v->indexText(), "STRPQ");
    // Enter shows the selected keyword's topic.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(v->indexShown());
    EXPECT_EQ(v->currentTarget(), "strings.html#STRPOS");
}

TEST_F(HelpViewerTest, AnUnknownKeywordPutsTheIndexAtTheNearestOne) {
    ASSERT_EQ(file.showKeyword("SINX"), 1);
    zHelpViewer* v = service.viewer();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->indexShown());
    EXPECT_EQ(v->indexText(), "SINX");
    auto* list = v->widget()->findChild<QListWidget*>();
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(), "SIN");
}

TEST_F(HelpViewerTest, TopicsShowTheirAnchorAndZeroShowsNothing) {
    EXPECT_EQ(file.showTopic(0), 0);
    EXPECT_EQ(file.showTopic(-2), -2);
    EXPECT_EQ(service.viewer(), nullptr);  // nothing was made, nothing shown
    ASSERT_EQ(file.showTopic(3002), 1);
    tavSettle();
    zHelpViewer* v = service.viewer();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->currentTarget(), "errors.html#t3002");
    QTextBlock heading;
    const int top = anchorTopInViewport(browserOf(*v), "t3002", &heading);
    EXPECT_GE(top, -2);
    EXPECT_LE(top, 12);
    EXPECT_EQ(heading.text(), "Division by zero (code 2)");
}

TEST_F(HelpViewerTest, WhatTheIndexDoesNotKnowShowsTheContentsWithANote) {
    struct Case {
        int kind;  // 0 topic, 1 keyword, 2 pop-up
        int id;
        const char* keyword;
        const char* note;
    };
    const Case cases[] = {
        {0, 9999, "", "No help topic numbered 9999; the contents are shown."},
        {1, 0, "1X", "No help on \"1X\"; the contents are shown."},
        {2, 4242, "", "No help topic numbered 4242; the contents are shown."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        const int r = c.kind == 0 ? file.showTopic(c.id) : c.kind == 1 ? file.showKeyword(c.keyword) : file.showPopup(c.id);
        EXPECT_EQ(r, 1);
        zHelpViewer* v = service.viewer();
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->isShown());
        EXPECT_FALSE(v->indexShown());
        EXPECT_EQ(v->currentTarget(), "index.html");
        EXPECT_EQ(v->note(), c.note);
        // Never an empty window: the contents page and tree are there.
        EXPECT_TRUE(browserOf(*v)->toPlainText().contains("Run-time errors"));
        EXPECT_GT(v->widget()->findChild<QTreeWidget*>()->topLevelItemCount(), 5);
    }
    // A page shown later has no note.
    file.showTopic(3002);
    EXPECT_EQ(service.viewer()->note(), "");
}

TEST_F(HelpViewerTest, AnUnreadableHelpFileSaysSoInTheViewer) {
    const qHelpFile missing("/no/such/folder/tavoret.hlp");
    EXPECT_EQ(missing.showTopic(3002), 0);
    zHelpViewer* v = service.viewer();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isShown());
    EXPECT_EQ(v->note(), "The help file /no/such/folder/tavoret.hlp cannot be read.");
    // The real file afterwards serves again.
    EXPECT_EQ(file.showTopic(3002), 1);
    EXPECT_EQ(v->currentTarget(), "errors.html#t3002");
    EXPECT_EQ(v->note(), "");
}

TEST_F(HelpViewerTest, APopupIsASmallFramelessBrowserAtTheTopic) {
    ASSERT_EQ(file.showPopup(6000), 1);
    tavSettle();
    zHelpPopup* pop = service.popup();
    ASSERT_NE(pop, nullptr);
    EXPECT_TRUE(pop->isShown());
    EXPECT_EQ(pop->currentTarget(), "equations.html#eq6000");
    EXPECT_TRUE(pop->widget()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_LE(pop->widget()->width(), 400);
    EXPECT_EQ(service.viewer(), nullptr);  // the viewer window stays closed
    auto* b = static_cast<QTextBrowser*>(pop->widget());
    EXPECT_TRUE(b->toPlainText().contains("The equation dialog"));
}

TEST_F(HelpViewerTest, QuitClosesTheViewerAndThePopup) {
    file.showContents();
    file.showPopup(3002);
    ASSERT_TRUE(service.viewer()->isShown());
    ASSERT_TRUE(service.popup()->isShown());
    EXPECT_EQ(service.viewer()->currentTarget(), "index.html");
    EXPECT_EQ(file.quit(), 1);
    tavSettle();
    EXPECT_FALSE(service.viewer()->isShown());
    EXPECT_FALSE(service.popup()->isShown());
    // Help can be asked for again afterwards.
    file.showTopic(3002);
    EXPECT_TRUE(service.viewer()->isShown());
}

TEST_F(HelpViewerTest, TheContentsTreeLeadsToItsPages) {
    file.showContents();
    zHelpViewer* v = service.viewer();
    auto* tree = v->widget()->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* errors = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == "Run-time errors") errors = tree->topLevelItem(i);
    ASSERT_NE(errors, nullptr);
    // The contents are longer than the tree is high: scrolled to the entry
    // as a user would.
    tree->scrollToItem(errors);
    const QRect r = tree->visualItemRect(errors);
    ASSERT_TRUE(tree->viewport()->rect().contains(r.center()));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(v->currentTarget(), "errors.html");
    EXPECT_TRUE(browserOf(*v)->toPlainText().contains("Division by zero"));
}

// The help file copied without its folder of pages: whatever leads to a
// page - a topic, a keyword, the contents tree, a pop-up - shows a page
// that names the missing file, not an empty window.
TEST_F(HelpViewerTest, AMissingPageIsNamedInTheViewer) {
    const std::string folder = tavTestTmp() + "/nopages/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(kHelpPath, folder + "tavoret.hlp");
    const qHelpFile lone(folder + "tavoret.hlp");
    struct Case {
        const char* what;
        std::function<int()> ask;
        const char* page;  // the page file asked for
        bool popup;
    };
    const Case cases[] = {
        {"topic", [&] { return lone.showTopic(3002); }, "errors.html", false},
        {"keyword", [&] { return lone.showKeyword("for"); }, "control.html", false},
        {"contents", [&] { return lone.showContents(); }, "index.html", false},
        {"pop-up", [&] { return lone.showPopup(6000); }, "equations.html", true},
        {"contents tree",
         [&] {
             lone.showContents();
             auto* tree = service.viewer()->widget()->findChild<QTreeWidget*>();
             QTreeWidgetItem* errors = nullptr;
             for (int i = 0; i < tree->topLevelItemCount(); ++i)
                 if (tree->topLevelItem(i)->text(0) == "Run-time errors") errors = tree->topLevelItem(i);
             if (!errors) return 0;
             tree->scrollToItem(errors);
             QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(errors).center());
             return 1;
         },
         "errors.html", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.ask(), 1);
        tavSettle();
        QTextBrowser* b = c.popup ? static_cast<QTextBrowser*>(service.popup()->widget()) : browserOf(*service.viewer());
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isVisible());
        const std::string shown = b->toPlainText().toStdString();
        EXPECT_NE(shown.find("The help page " + folder + "help/" + c.page + " is missing."), std::string::npos)
            << shown;
        // And it is drawn: the page's letters are in a grab of the browser.
        const QImage img = b->viewport()->grab().toImage();
        EXPECT_GT(darkPixels(img, img.rect()), 50);
    }
    // The pages' own folder back in place: the same file serves its pages.
    std::filesystem::copy(std::string(TAV_HELP_DIR) + "help", folder + "help", std::filesystem::copy_options::recursive);
    ASSERT_EQ(lone.showTopic(3002), 1);
    tavSettle();
    EXPECT_TRUE(browserOf(*service.viewer())->toPlainText().contains("Division by zero"));
}

TEST(HelpViewerService, ViewersMayGoInAnyOrderAndNeverLeaveAGoneOneInstalled) {
    qHelpService* before = qInstalledHelpService();
    auto first = std::make_unique<qHelpViewer>(nullptr);
    auto second = std::make_unique<qHelpViewer>(nullptr);
    EXPECT_EQ(qInstalledHelpService(), second.get());
    first.reset();
    EXPECT_EQ(qInstalledHelpService(), second.get());
    second.reset();
    EXPECT_EQ(qInstalledHelpService(), before);
    // In the usual order too.
    first = std::make_unique<qHelpViewer>(nullptr);
    second = std::make_unique<qHelpViewer>(nullptr);
    second.reset();
    EXPECT_EQ(qInstalledHelpService(), first.get());
    first.reset();
    EXPECT_EQ(qInstalledHelpService(), before);
}
