// zMDIMarginFrame over a QToolBar in the main window's top or bottom area:
// fixed, no handle, no context menu, no margins of its own.
#include "platform/qt/zmarginframe.h"

#include <QFocusEvent>
#include <QLayout>
#include <QMainWindow>
#include <QToolBar>

#include "platform/qt/zmdiframe.h"
#include "platform/qt/zqt_p.h"

namespace {

class MarginBar : public QToolBar {
public:
    zMDIMarginFrame* owner = nullptr;
    using QToolBar::QToolBar;

protected:
    void focusInEvent(QFocusEvent* e) override {
        if (!owner || !owner->onFocus(true)) QToolBar::focusInEvent(e);
    }
};

}  // namespace

zMDIMarginFrame::zMDIMarginFrame(zMDIAppFrame* frame, zMargin margin, int height)
    : zWindow(frame, 0), frame_(frame), margin_(margin), height_(height) {
    auto* bar = new MarginBar;
    bar->owner = this;
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    bar->toggleViewAction()->setVisible(false);
    bar->setContentsMargins(0, 0, 0, 0);
    if (bar->layout()) {
        bar->layout()->setContentsMargins(0, 0, 0, 0);
        bar->layout()->setSpacing(0);
    }
    bar->setStyleSheet("QToolBar { border: 0px; padding: 0px; spacing: 0px; }");
    bar->setAutoFillBackground(true);
    // A bar never holds its frame wider than the user made it: what does
    // not fit is cut off at the right.
    bar->setMinimumWidth(1);
    attach(bar);
    if (auto* main = frame ? qobject_cast<QMainWindow*>(frame->widget()) : nullptr) {
        const Qt::ToolBarArea area = margin == zMargin::Top ? Qt::TopToolBarArea : Qt::BottomToolBarArea;
        bool another = false;
        for (QToolBar* t : main->findChildren<QToolBar*>())
            if (t != bar && main->toolBarArea(t) == area) another = true;
        if (another) main->addToolBarBreak(area);
        main->addToolBar(area, bar);
    }
    setMarginHeight(height);
}

zMDIMarginFrame::~zMDIMarginFrame() = default;

void zMDIMarginFrame::setMarginHeight(int height) {
    height_ = height;
    QWidget* w = widget();
    if (!w) return;
    if (height <= 0) {
        w->hide();
    } else {
        w->setFixedHeight(height);
        w->show();
    }
}

void zMDIMarginFrame::setBackgroundColor(zColor c) {
    if (QWidget* w = widget()) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, zToQColor(c));
        w->setPalette(p);
    }
}

int zMDIMarginFrame::onFocus(bool) { return 0; }
