// zBitmapButton over QToolButton: the bitmap is its icon at the bitmap's
// own size; the mouse events pass the button's virtual operations first.
#include "platform/qt/zbitmapbutton.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolButton>

#include "platform/qt/zqt_p.h"

namespace {

// Wraps a tool button so that its owner object sees each mouse press, release and move before Qt
// does, and turns Qt's clicked signal into a command for the target window. The widget holds a raw
// pointer back to its owner, set in the constructor and cleared in the destructor. The owner keeps
// the bitmap, while the checked, pressed and tip state lives in the widget. Tip texts are kept by
// id and copied into a widget when it is added.
class ButtonWidget : public QToolButton {
public:
    zBitmapButton* owner = nullptr;
    int paints = 0;
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* e) override {
        ++paints;
        QToolButton::paintEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        if (owner && owner->onButtonDown(p.x(), p.y())) {
            e->accept();
            return;
        }
        QToolButton::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        // Swallowing the release of a press that QToolButton did get leaves the button down and
        // sends no click.
        if (owner && owner->onButtonUp(p.x(), p.y())) {
            e->accept();
            return;
        }
        QToolButton::mouseReleaseEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        if (owner && owner->onMouseMove(p.x(), p.y())) {
            e->accept();
            return;
        }
        QToolButton::mouseMoveEvent(e);
    }
};

// The cast is unchecked: it holds because the constructor attaches a ButtonWidget and nothing
// else. A null widget stays null, which the callers test for.
ButtonWidget* buttonOf(const zWindow* w) { return static_cast<ButtonWidget*>(w->widget()); }

}  // namespace

zBitmapButton::zBitmapButton(zWindow* parent, int id, int width, int height, uint32_t style, const zBitmap& bitmap)
    : zWindow(parent, id), latching_((style & zBS_LATCHING) != 0) {
    auto* b = new ButtonWidget(zPaneSurfaceOf(parent));
    b->owner = this;
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(width, height);
    b->setCheckable((style & zBS_LATCHING) != 0);
    // Without tracking, moves would arrive only while a mouse button is held.
    b->setMouseTracking(true);
    attach(b);
    setBitmap(bitmap);
    // Qt toggles a checkable button before it emits clicked, so the target's onCommand already
    // reads the new state from isChecked.
    QObject::connect(b, &QToolButton::clicked, b, [this] { sendCommand(); });
}

zBitmapButton::~zBitmapButton() {
    // Events that still reach the widget then go to QToolButton alone, not to a destroyed owner.
    if (ButtonWidget* b = buttonOf(this)) b->owner = nullptr;
}

void zBitmapButton::setBitmap(const zBitmap& bitmap) {
    bitmap_ = bitmap;
    ButtonWidget* b = buttonOf(this);
    if (!b) return;
    if (bitmap.isNull()) {
        b->setIcon(QIcon());
        return;
    }
    const QPixmap pm = QPixmap::fromImage(bitmap.impl().image);
    b->setIcon(QIcon(pm));
    // Qt shrinks an icon to the icon size, so a bitmap larger than the default would be scaled
    // down.
    b->setIconSize(pm.size());
}

bool zBitmapButton::isChecked() const {
    ButtonWidget* b = buttonOf(this);
    return b && b->isChecked();
}
void zBitmapButton::setChecked(bool on) {
    ButtonWidget* b = buttonOf(this);
    if (!b) return;
    // A plain button is drawn pressed while checked, without latching.
    if (on && !b->isCheckable()) b->setCheckable(true);
    // QToolButton ignores setChecked(true) unless it is checkable, so a plain button is made
    // checkable before this call and put back only after unchecking.
    b->setChecked(on);
    if (!on && !latching_) b->setCheckable(false);
}
bool zBitmapButton::isDown() const {
    ButtonWidget* b = buttonOf(this);
    return b && b->isDown();
}
void zBitmapButton::setToolTip(const std::string& text) {
    if (ButtonWidget* b = buttonOf(this)) b->setToolTip(zDisplayText(text));
}
std::string zBitmapButton::toolTip() const {
    ButtonWidget* b = buttonOf(this);
    return b ? b->toolTip().toStdString() : std::string();
}
// Called directly, this sends the command without toggling the checked state. The target is not
// owned and must outlive its use here.
void zBitmapButton::sendCommand() {
    if (target_) target_->onCommand(id(), zCODE_CONTROL);
}
int zBitmapButton::paintCount() const {
    ButtonWidget* b = buttonOf(this);
    return b ? b->paints : 0;
}

int zBitmapButton::onButtonDown(int, int) { return 0; }
int zBitmapButton::onButtonUp(int, int) { return 0; }
int zBitmapButton::onMouseMove(int, int) { return 0; }

// Replaces the text of a known id, so an id has one entry. Tools already added keep their old tip
// until addTool is called again.
void zToolTipCtrl::setText(int id, const std::string& text) {
    for (auto& [i, t] : texts_)
        if (i == id) {
            t = text;
            return;
        }
    texts_.emplace_back(id, text);
}
std::string zToolTipCtrl::text(int id) const {
    for (const auto& [i, t] : texts_)
        if (i == id) return t;
    return {};
}
// Copies the text as it is now, so setText for the id comes first.
void zToolTipCtrl::addTool(zBitmapButton* button) {
    if (button) button->setToolTip(text(button->id()));
}
void zToolTipCtrl::addTool(zWindow* window) {
    if (window && window->widget()) window->widget()->setToolTip(zDisplayText(text(window->id())));
}
