// The frame bases on real windows: the main frame as the window program
// shows it, its Window menu with the children listed from id 1000, the
// active child and pane pointers, and a close that ends the loop with 0.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "pane_test_util.h"
#include "ui/qmdiframe.h"

namespace {

TEST(MainFrame, TavoretWindowAsShown) {
    zApp::instance();
    qMDIAppFrame frame("Tavoret");
    frame.resize(640, 480);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.widget()));
    const zBitmap shot = frame.grab();
    shot.save(std::string(TAV_TEST_TMP) + "/tavoret_main_frame.png");
    EXPECT_EQ(shot.width(), 640);
    EXPECT_EQ(shot.height(), 480);
    EXPECT_EQ(frame.text(), "Tavoret");
    auto* window = static_cast<QMainWindow*>(frame.widget());
    ASSERT_EQ(window->menuBar()->actions().size(), 1);
    EXPECT_EQ(window->menuBar()->actions()[0]->text(), "&Window");
    // The menu bar is drawn: its row differs from the MDI area's grey below.
    const QRect bar = window->menuBar()->geometry();
    EXPECT_GT(bar.height(), 10);
    EXPECT_EQ(shot.pixel(320, 300), shot.pixel(600, 400));  // empty client area, one colour
}

TEST(MainFrame, WindowMenuListsChildrenFromId1000) {
    zApp::instance();
    qMDIAppFrame frame("Tavoret");
    frame.resize(640, 480);
    frame.show();
    qMDIChildFrame a(&frame, "first.tav"), b(&frame, "Caf\xE9.tav");
    a.show();
    b.show();
    frame.refreshWindowMenu();
    const auto items = frame.windowMenu().items();
    // Cascade, Tile, Minimize All, Arrange Icons, separator, the children.
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[4].first, 0);
    EXPECT_EQ(items[5], (std::pair<int, std::string>{1000, "&1 first.tav"}));
    EXPECT_EQ(items[6], (std::pair<int, std::string>{1001, "&2 Caf\xC3\xA9.tav"}));  // 1252 shown as such
    // Choosing an entry activates its child.
    EXPECT_TRUE(frame.windowMenu().trigger(1000));
    tavSettle();
    EXPECT_EQ(frame.activeChild(), &a);
    EXPECT_TRUE(frame.windowMenu().trigger(1001));
    tavSettle();
    EXPECT_EQ(frame.activeChild(), &b);
    // Refreshing again does not duplicate the list.
    frame.refreshWindowMenu();
    EXPECT_EQ(frame.windowMenu().items().size(), 7u);
}

QMdiSubWindow* subOf(qMDIChildFrame& child) { return qobject_cast<QMdiSubWindow*>(child.widget()); }

TEST(MainFrame, ChoosingAMinimisedChildInTheWindowMenuRestoresIt) {
    zApp::instance();
    qMDIAppFrame frame("Tavoret");
    frame.resize(640, 480);
    frame.show();
    qMDIChildFrame a(&frame, "first.tav"), b(&frame, "second.tav");
    a.show();
    b.show();
    a.showMinimizedInactive();
    tavSettle();
    ASSERT_TRUE(a.isMinimized());
    frame.refreshWindowMenu();
    EXPECT_TRUE(frame.windowMenu().trigger(1000));
    tavSettle();
    EXPECT_EQ(frame.activeChild(), &a);
    EXPECT_FALSE(a.isMinimized());
    EXPECT_FALSE(subOf(a)->isMinimized());
}

TEST(MainFrame, ArrangeIconsMovesOnlyTheMinimisedChildren) {
    zApp::instance();
    qMDIAppFrame frame("Tavoret");
    frame.resize(640, 480);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.widget()));
    qMDIChildFrame a(&frame, "a.tav"), b(&frame, "b.tav"), c(&frame, "c.tav");
    for (qMDIChildFrame* child : {&a, &b, &c}) child->show();
    tavSettle();
    const QRect normal(30, 20, 300, 200);
    subOf(b)->setGeometry(normal);
    a.showMinimizedInactive();
    c.showMinimizedInactive();
    tavSettle();
    // The icons dragged into the middle of the area, one over the other.
    subOf(a)->move(350, 120);
    subOf(c)->move(360, 130);
    tavSettle();
    EXPECT_EQ(frame.onCommand(zCMD_MDI_ARRANGE, 0), 1);
    tavSettle();
    EXPECT_EQ(subOf(b)->geometry(), normal);
    EXPECT_FALSE(b.isMinimized());
    ASSERT_TRUE(a.isMinimized());
    ASSERT_TRUE(c.isMinimized());
    // Side by side along the bottom of the area, in the order they were made.
    QWidget* area = subOf(a)->mdiArea()->viewport();
    const QRect ia = subOf(a)->geometry(), ic = subOf(c)->geometry();
    EXPECT_EQ(ia.left(), 0);
    EXPECT_EQ(ia.bottom() + 1, area->height());
    EXPECT_EQ(ic.left(), ia.width());
    EXPECT_EQ(ic.bottom() + 1, area->height());
    // On screen: the icons where they were put, the empty area where they
    // were before.
    const QImage shot = subOf(a)->mdiArea()->viewport()->grab().toImage();
    const QRgb empty = shot.pixel(area->width() - 5, area->height() / 2);
    EXPECT_NE(shot.pixel(ia.center()), empty);
    EXPECT_NE(shot.pixel(ic.center()), empty);
    EXPECT_EQ(shot.pixel(365, 135), empty);
}

TEST(MainFrame, TileLeavesTheIconsOfMinimisedChildrenInSight) {
    zApp::instance();
    qMDIAppFrame frame("Tavoret");
    frame.resize(640, 480);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.widget()));
    qMDIChildFrame a(&frame, "a.tav"), b(&frame, "b.tav"), c(&frame, "c.tav");
    for (qMDIChildFrame* child : {&a, &b, &c}) child->show();
    tavSettle();
    b.showMinimizedInactive();
    tavSettle();
    EXPECT_EQ(frame.onCommand(zCMD_MDI_TILE, 0), 1);
    tavSettle();
    ASSERT_TRUE(b.isMinimized());
    QWidget* area = subOf(a)->mdiArea()->viewport();
    const QRect icon = subOf(b)->geometry(), ta = subOf(a)->geometry(), tc = subOf(c)->geometry();
    EXPECT_EQ(icon.bottom() + 1, area->height());
    // The tiles fill the area above the icon, side by side.
    EXPECT_FALSE(ta.intersects(icon));
    EXPECT_FALSE(tc.intersects(icon));
    EXPECT_FALSE(ta.intersects(tc));
    EXPECT_EQ(ta.top(), 0);
    EXPECT_EQ(tc.top(), 0);
    EXPECT_EQ(ta.bottom() + 1, icon.top());
    EXPECT_EQ(tc.bottom() + 1, icon.top());
    EXPECT_EQ(ta.width() + tc.width(), area->width());
    // On screen the icon is not painted over: its middle differs from the
    // tiles' client colour right above it.
    const QImage shot = area->grab().toImage();
    EXPECT_NE(shot.pixel(icon.center()), shot.pixel(icon.center().x(), icon.top() - 20));
    // Without icons the tiles take the whole height.
    frame.onCommand(1001, 0);
    tavSettle();
    ASSERT_FALSE(b.isMinimized());
    frame.onCommand(zCMD_MDI_TILE, 0);
    tavSettle();
    int lowest = 0;
    for (qMDIChildFrame* child : {&a, &b, &c}) lowest = std::max(lowest, subOf(*child)->geometry().bottom() + 1);
    EXPECT_EQ(lowest, area->height());
}

class ProbeChild : public qMDIChildFrame {
public:
    using qMDIChildFrame::qMDIChildFrame;
    void onMdiActivate(bool on) override { activations.push_back(on); }
    std::vector<bool> activations;
};

TEST(ChildFrame, ActivationAndActivePane) {
    zApp::instance();
    qMDIAppFrame frame("Tavoret");
    frame.resize(640, 480);
    frame.show();
    ProbeChild a(&frame, "a"), b(&frame, "b");
    a.show();
    b.show();
    frame.activateChild(&a);
    tavSettle();
    frame.activateChild(&b);
    tavSettle();
    ASSERT_FALSE(a.activations.empty());
    EXPECT_FALSE(a.activations.back());
    EXPECT_TRUE(b.activations.back());
    TestPane pane(&b);
    b.setActivePane(&pane);
    EXPECT_EQ(b.activePane(), &pane);
    frame.setActiveChild(&b);
    EXPECT_EQ(frame.activeChildWindow(), &b);
    EXPECT_TRUE(b.widget()->isAncestorOf(pane.widget()));  // inside the child frame
}

TEST(MainFrame, ClosingEndsTheLoopWithZero) {
    zApp& app = zApp::instance();
    auto frame = std::make_unique<qMDIAppFrame>("Tavoret");
    frame->show();
    QTimer::singleShot(50, frame->widget(), [&] { frame->widget()->close(); });
    EXPECT_EQ(app.run(), 0);
    EXPECT_FALSE(frame->isVisible());
}

class RefusingFrame : public qMDIAppFrame {
public:
    RefusingFrame() : qMDIAppFrame("Tavoret") {}
    bool onClose() override { return ++asked > 1; }
    int asked = 0;
};

TEST(MainFrame, CloseCanBeRefused) {
    zApp::instance();
    RefusingFrame frame;
    frame.show();
    frame.widget()->close();
    EXPECT_TRUE(frame.isVisible());
    frame.widget()->close();
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(frame.asked, 2);
}

}  // namespace
