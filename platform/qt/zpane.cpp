// zPane over QWidget or QAbstractScrollArea. The Qt widget below is a thin
// forwarder: every event becomes one call of the pane's virtual operation,
// with the Windows key numbers and 1252 bytes the panes were written for.
#include "platform/qt/zpane.h"

#include <QAbstractScrollArea>
#include <algorithm>
#include <QApplication>
#include <QBackingStore>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <vector>

#include "platform/qwin1252.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zcaret.h"
#include "platform/qt/zqt_p.h"

uint32_t zModifiersOf(Qt::KeyboardModifiers m) {
    uint32_t r = 0;
    if (m & Qt::ShiftModifier) r |= qMOD_SHIFT;
    if (m & Qt::ControlModifier) r |= qMOD_CONTROL;
    if (m & Qt::AltModifier) r |= qMOD_ALT;
    return r;
}

int zScrollCodeOf(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: return qSB_LINEDOWN;
        case QAbstractSlider::SliderSingleStepSub: return qSB_LINEUP;
        case QAbstractSlider::SliderPageStepAdd: return qSB_PAGEDOWN;
        case QAbstractSlider::SliderPageStepSub: return qSB_PAGEUP;
        case QAbstractSlider::SliderToMinimum: return qSB_TOP;
        case QAbstractSlider::SliderToMaximum: return qSB_BOTTOM;
        case QAbstractSlider::SliderMove: return qSB_THUMBTRACK;
        default: return -1;
    }
}

int zVirtualKey(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return qVK_F1 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace: return qVK_BACK;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return qVK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter: return qVK_RETURN;
        case Qt::Key_Shift: return qVK_SHIFT;
        case Qt::Key_Control: return qVK_CONTROL;
        case Qt::Key_Alt: return qVK_MENU;
        case Qt::Key_Escape: return qVK_ESCAPE;
        case Qt::Key_Space: return qVK_SPACE;
        case Qt::Key_PageUp: return qVK_PRIOR;
        case Qt::Key_PageDown: return qVK_NEXT;
        case Qt::Key_End: return qVK_END;
        case Qt::Key_Home: return qVK_HOME;
        case Qt::Key_Left: return qVK_LEFT;
        case Qt::Key_Up: return qVK_UP;
        case Qt::Key_Right: return qVK_RIGHT;
        case Qt::Key_Down: return qVK_DOWN;
        case Qt::Key_Select: return qVK_SELECT;
        case Qt::Key_Print: return qVK_SNAPSHOT;
        case Qt::Key_Execute: return qVK_EXECUTE;
        case Qt::Key_Insert: return qVK_INSERT;
        case Qt::Key_Delete: return qVK_DELETE;
        case Qt::Key_Plus:
        case Qt::Key_Equal: return qVK_OEM_PLUS;
        case Qt::Key_Minus:
        case Qt::Key_Underscore: return qVK_OEM_MINUS;
        default: return 0;
    }
}

namespace {

// While a pane hears its window's activation, a focus it takes is the
// window's activation focus: the click that activated the window still
// only activates it, as when the toolkit restores the focus itself.
int activationDepth = 0;

// The top-level windows under a running modal dialog, whose panes are to
// get the focus back when it ends (innermost last).
std::vector<QPointer<QWidget>>& focusReturns() {
    static std::vector<QPointer<QWidget>> tops;
    return tops;
}

bool takeFocusReturn(QWidget* top) {
    auto& tops = focusReturns();
    for (auto it = tops.begin(); it != tops.end(); ++it)
        if (top && *it == top) {
            tops.erase(it);
            return true;
        }
    return false;
}

void tellActivation(zPane& pane, bool active) {
    ++activationDepth;
    pane.onActivation(active);
    --activationDepth;
}

qMouseButton buttonOf(Qt::MouseButton b) {
    if (b == Qt::RightButton) return qMouseButton::Right;
    if (b == Qt::MiddleButton) return qMouseButton::Middle;
    return qMouseButton::Left;
}

// Forwards the events of the drawing surface (the widget itself, or the
// viewport of a scroll area) to the pane.
class SurfaceFilter;

}  // namespace

// The scroll area of a pane with bars: its bars send scroll messages and
// never move the viewport themselves.
class zPaneScrollArea : public QAbstractScrollArea {
public:
    explicit zPaneScrollArea(QWidget* parent) : QAbstractScrollArea(parent) {}

protected:
    void scrollContentsBy(int, int) override {}  // the pane's scroller moves the picture
    bool viewportEvent(QEvent* e) override;
    bool focusNextPrevChild(bool) override { return false; }  // Tab is a key of the pane
    // The viewport's focus goes to the area (its focus proxy): keys, input
    // method commits and focus changes arrive here.
    bool event(QEvent* e) override;

public:
    zPane* pane = nullptr;
};

// A pane without bars.
class zPaneWidget : public QWidget {
public:
    explicit zPaneWidget(QWidget* parent) : QWidget(parent) {}
    zPane* pane = nullptr;

protected:
    bool event(QEvent* e) override;
    bool focusNextPrevChild(bool) override { return false; }
};

struct zPane::Impl {
    zPaneScrollArea* area = nullptr;
    zPaneWidget* plain = nullptr;
    QPointer<QWidget> surface;
    // Windows' view of each bar: range and page as last set.
    struct Bar {
        int min = 0, max = 100, page = 0, pos = 0;
    } bars[2];
    int infoSerial[2] = {0, 0};

    QScrollBar* bar(int which) const {
        if (!area) return nullptr;
        return which == qSB_VERT ? area->verticalScrollBar() : area->horizontalScrollBar();
    }
};

// Typed or committed characters as 1252 bytes; a character without a byte
// cannot be typed into our text and only beeps.
static void deliverChars(zPane* pane, const QString& text) {
    for (QChar c : text) {
        if (c.isLowSurrogate()) continue;
        uint8_t b;
        if (!c.isSurrogate() && qUnicodeToCp1252(c.unicode(), b)) {
            if (b != 0x7F) pane->onChar(b);  // Delete is a key, not a character
        } else {
            zApp::instance().beep();
        }
    }
}

namespace {
int gPaintDepth = 0;
}  // namespace

zPaintScope::zPaintScope() { ++gPaintDepth; }
zPaintScope::~zPaintScope() { --gPaintDepth; }
bool zInsidePaint() { return gPaintDepth > 0; }

// Returns true when the event was consumed.
static bool dispatchSurfaceEvent(zPane* pane, QWidget* surface, QEvent* e) {
    if (!pane) return false;
    switch (e->type()) {
        case QEvent::Paint: {
            auto* pe = static_cast<QPaintEvent*>(e);
            QPainter painter(surface);
            zPaintScope scope;
            pane->paintSurface(painter, zFromQRect(pe->rect()));
            return true;
        }
        case QEvent::Resize:
            pane->onSize(surface->width(), surface->height());
            return false;
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(e);
            const uint32_t mods = zModifiersOf(ke->modifiers());
            if (const int vk = zVirtualKey(ke->key())) pane->onKeyDown(vk, mods);
            // Characters follow their key, with its modifiers.
            pane->setCharModifiers(mods);
            deliverChars(pane, ke->text());
            pane->setCharModifiers(0);
            return true;
        }
        case QEvent::KeyRelease: {
            auto* ke = static_cast<QKeyEvent*>(e);
            if (const int vk = zVirtualKey(ke->key())) pane->onKeyUp(vk, zModifiersOf(ke->modifiers()));
            return true;
        }
        case QEvent::InputMethod: {
            deliverChars(pane, static_cast<QInputMethodEvent*>(e)->commitString());
            e->accept();
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(e);
            const QPoint p = me->position().toPoint();
            pane->onButtonDown(buttonOf(me->button()), p.x(), p.y(), zModifiersOf(me->modifiers()),
                               e->type() == QEvent::MouseButtonDblClick);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            const QPoint p = me->position().toPoint();
            pane->onButtonUp(buttonOf(me->button()), p.x(), p.y(), zModifiersOf(me->modifiers()));
            return true;
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            const QPoint p = me->position().toPoint();
            pane->onMouseMove(p.x(), p.y(), zModifiersOf(me->modifiers()), me->buttons() & Qt::LeftButton);
            return true;
        }
        case QEvent::Wheel: {
            auto* we = static_cast<QWheelEvent*>(e);
            const QPoint d = we->angleDelta();
            if (d.y() != 0) pane->sendWheel(d.y(), false);
            e->accept();
            return true;
        }
        case QEvent::FocusIn: {
            auto* fe = static_cast<QFocusEvent*>(e);
            pane->focusEvent(true, fe->reason() == Qt::ActiveWindowFocusReason);
            return false;
        }
        case QEvent::FocusOut:
            pane->focusEvent(false, false);
            return false;
        default:
            return false;
    }
}

bool zPaneScrollArea::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::Resize) {
        QAbstractScrollArea::viewportEvent(e);
        dispatchSurfaceEvent(pane, viewport(), e);
        return true;
    }
    if (dispatchSurfaceEvent(pane, viewport(), e)) return true;
    return QAbstractScrollArea::viewportEvent(e);
}

bool zPaneScrollArea::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
            if (dispatchSurfaceEvent(pane, viewport(), e)) return true;
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            dispatchSurfaceEvent(pane, viewport(), e);
            break;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            // Handed down from the window to every child; the area, not
            // its viewport, tells the pane: once per change.
            if (pane) tellActivation(*pane, e->type() == QEvent::WindowActivate);
            break;
        default: break;
    }
    return QAbstractScrollArea::event(e);
}

bool zPaneWidget::event(QEvent* e) {
    if ((e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate) && pane)
        tellActivation(*pane, e->type() == QEvent::WindowActivate);
    if (dispatchSurfaceEvent(pane, this, e)) return true;
    return QWidget::event(e);
}

// ---- zScrollInfo -------------------------------------------------------

zScrollInfo::zScrollInfo(zPane* owner, int bar) : owner_(owner), bar_(bar) {}

int zScrollInfo::clamp(int p) const {
    if (p > max_) p = max_;
    if (p < min_) p = min_;
    return p;
}

void zScrollInfo::setPos(int p) {
    prev_ = pos_;
    pos_ = clamp(p);
    if (owner_) owner_->setScrollPos(bar_, pos_);
}

void zScrollInfo::trackPos(int p) {
    pos_ = clamp(p);
    if (owner_) owner_->setScrollPos(bar_, pos_);
}

void zScrollInfo::setRange(int min, int max) {
    min_ = min;
    max_ = max;
    if (!owner_) return;
    // The range reaches the bar after the current message, as the posted
    // range message of the original toolkit did.
    QWidget* w = owner_->widget();
    if (!w) return;
    zPane* pane = owner_;
    const int bar = bar_;
    const int serial = pane->scrollInfoSerial(bar);
    QMetaObject::invokeMethod(w, [pane, bar, min, max, serial] { pane->deliverDeferredRange(bar, min, max, serial); },
                              Qt::QueuedConnection);
}

// ---- zPane -------------------------------------------------------------

QWidget* zPaneSurface(const zPane* pane) { return zPaneSurfaceOf(pane); }

zPane::zPane(zWindow* parent, uint32_t style, int id)
    : zWindow(parent, id), style_(style), impl_(std::make_unique<Impl>()) {
    QWidget* parentWidget = zPaneSurfaceOf(parent);
    background_ = zApp::instance().sysColor(zCOLOR_WINDOW);
    if (style & (zWS_HSCROLL | zWS_VSCROLL)) {
        auto* area = new zPaneScrollArea(parentWidget);
        area->pane = this;
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy((style & zWS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy((style & zWS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        impl_->area = area;
        impl_->surface = area->viewport();
        attach(area);
        for (int which : {qSB_HORZ, qSB_VERT}) {
            QScrollBar* sb = impl_->bar(which);
            sb->setRange(0, 100);
            sb->setPageStep(1);
            QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [this, which, sb](int action) {
                const int code = zScrollCodeOf(action);
                if (code < 0) return;
                const int track = sb->sliderPosition();
                sendScroll(which, code, track);
                if (code != qSB_THUMBTRACK) sendScroll(which, qSB_ENDSCROLL, 0);
                // What the pane decided wins over what the bar would do.
                sb->setSliderPosition(impl_->bars[which].pos);
            });
            QObject::connect(sb, &QAbstractSlider::sliderReleased, sb, [this, which, sb] {
                sendScroll(which, qSB_THUMBPOSITION, sb->sliderPosition());
                sendScroll(which, qSB_ENDSCROLL, 0);
            });
        }
        if (style & zWS_VSCROLL) vert_ = std::make_unique<zScrollInfo>(this, qSB_VERT);
        if (style & zWS_HSCROLL) horz_ = std::make_unique<zScrollInfo>(this, qSB_HORZ);
    } else {
        auto* w = new zPaneWidget(parentWidget);
        w->pane = this;
        impl_->plain = w;
        impl_->surface = w;
        attach(w);
    }
    QWidget* s = impl_->surface;
    // Panes draw every pixel of their area: no background fill under them,
    // so that scrolling a strip and painting it never flickers.
    s->setAttribute(Qt::WA_OpaquePaintEvent);
    s->setAttribute(Qt::WA_InputMethodEnabled);
    s->setFocusPolicy(Qt::StrongFocus);
    s->setMouseTracking(true);
    s->setAutoFillBackground(false);
    winDisplay_ = std::make_unique<zWinDisplay>(this);
    displays_.push_back(winDisplay_.get());
}

zPane::~zPane() {
    if (caret_) {
        caret_->destroy();
        caret_->attach(nullptr);
    }
    // The widget may still send events while it is torn down: unhook it.
    if (impl_->area && widget()) impl_->area->pane = nullptr;
    if (impl_->plain && widget()) impl_->plain->pane = nullptr;
}

QWidget* zPane::surface() const { return impl_->surface.data(); }

void zPane::pushDisplay(zDisplay* d) {
    displays_.push_back(d);
    prepareDisplay();
}

void zPane::popDisplay() {
    if (displays_.size() > 1) {
        displays_.pop_back();
        prepareDisplay();
    }
}

namespace {
// Shows or hides a bar. Qt lays the whole scroll area out again on every
// policy call, even an unchanged one, and the area and the window under it
// then repaint: a pane that sets its ranges on each keystroke would repaint
// its dialog each time.
void setBarPolicy(QAbstractScrollArea* area, int bar, bool shown) {
    const Qt::ScrollBarPolicy policy = shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (bar == qSB_VERT) {
        if (area->verticalScrollBarPolicy() != policy) area->setVerticalScrollBarPolicy(policy);
    } else if (area->horizontalScrollBarPolicy() != policy) {
        area->setHorizontalScrollBarPolicy(policy);
    }
}
}  // namespace

void zPane::setScrollInfo(int bar, int min, int max, int page, int pos, uint32_t mask) {
    Impl::Bar& b = impl_->bars[bar == qSB_VERT ? 1 : 0];
    ++impl_->infoSerial[bar == qSB_VERT ? 1 : 0];
    if (mask & qSIF_RANGE) {
        b.min = min;
        b.max = max;
    }
    if (mask & qSIF_PAGE) b.page = std::max(0, page);
    QScrollBar* sb = impl_->bar(bar);
    const int qmax = std::max(b.min, b.max - std::max(b.page - 1, 0));
    if (mask & qSIF_POS) b.pos = std::clamp(pos, b.min, qmax);
    if (!sb) return;
    const bool scrollable = qmax > b.min;
    QAbstractScrollArea* area = impl_->area;
    setBarPolicy(area, bar, scrollable || (mask & qSIF_DISABLENOSCROLL));
    const QSignalBlocker block(sb);
    sb->setRange(b.min, qmax);
    sb->setPageStep(std::max(b.page, 1));
    sb->setValue(b.pos);
    sb->setEnabled(scrollable);
}

void zPane::setScrollRange(int bar, int min, int max) {
    if (min == max) min = max = 0;
    Impl::Bar& b = impl_->bars[bar == qSB_VERT ? 1 : 0];
    b.min = min;
    b.max = max;
    QScrollBar* sb = impl_->bar(bar);
    if (!sb) return;
    const int qmax = std::max(min, max - std::max(b.page - 1, 0));
    const bool show = max > min;
    setBarPolicy(impl_->area, bar, show);
    const QSignalBlocker block(sb);
    sb->setRange(min, qmax);
    b.pos = std::clamp(b.pos, min, qmax);
    sb->setValue(b.pos);
    sb->setEnabled(qmax > min);
}

void zPane::setScrollPos(int bar, int pos) {
    Impl::Bar& b = impl_->bars[bar == qSB_VERT ? 1 : 0];
    b.pos = pos;
    if (QScrollBar* sb = impl_->bar(bar)) {
        const QSignalBlocker block(sb);
        sb->setValue(pos);
        b.pos = sb->value();
    }
}

zScrollBarState zPane::scrollBarState(int bar) const {
    zScrollBarState s;
    QScrollBar* sb = impl_->bar(bar);
    if (!sb) return s;
    const Qt::ScrollBarPolicy policy = bar == qSB_VERT ? impl_->area->verticalScrollBarPolicy()
                                                       : impl_->area->horizontalScrollBarPolicy();
    s.minimum = sb->minimum();
    s.maximum = sb->maximum();
    s.page = impl_->bars[bar == qSB_VERT ? 1 : 0].page;
    s.value = sb->value();
    s.visible = policy != Qt::ScrollBarAlwaysOff;
    s.enabled = sb->isEnabled();
    return s;
}

int zPane::scrollInfoSerial(int bar) const { return impl_->infoSerial[bar == qSB_VERT ? 1 : 0]; }

void zPane::deliverDeferredRange(int bar, int min, int max, int serial) {
    if (serial == scrollInfoSerial(bar)) setScrollRange(bar, min, max);
}

void zPane::setCaret(zCaret* caret) {
    if (caret_ == caret) return;
    if (caret_) {
        caret_->destroy();
        caret_->attach(nullptr);
    }
    caret_ = caret;
    if (caret_) {
        caret_->attach(this);
        if (hasFocus()) caret_->create();
    }
}

void zPane::setBackgroundColor(zColor c) {
    background_ = c;
    display().setBackColor(c);
    display().replaceTopBrush(zBrush{false, c});
}

int zPane::sendScroll(int bar, int code, int thumbPos) {
    zScrollInfo* info = bar == qSB_VERT ? vert_.get() : horz_.get();
    if (info) {
        switch (code) {
            case qSB_LINEUP: info->setPos(info->pos() - info->lineStep()); break;
            case qSB_LINEDOWN: info->setPos(info->pos() + info->lineStep()); break;
            case qSB_PAGEUP: info->setPos(info->pos() - info->pageStep()); break;
            case qSB_PAGEDOWN: info->setPos(info->pos() + info->pageStep()); break;
            case qSB_THUMBPOSITION:
            case qSB_THUMBTRACK: info->trackPos(thumbPos); break;
            case qSB_TOP: info->setPos(info->minimum()); break;
            case qSB_BOTTOM: info->setPos(info->maximum()); break;
            default: break;
        }
    }
    return onScroll(bar, code, thumbPos);
}

int zPane::sendWheel(int delta, bool horizontal) {
    if (horizontal) return 0;
    // A notch (or more in one event) is one step; touchpads send smaller
    // deltas, which add up to a step.
    if (delta >= qWHEEL_DELTA || delta <= -qWHEEL_DELTA) {
        wheelRest_ = 0;
    } else {
        wheelRest_ += delta;
        if (wheelRest_ > -qWHEEL_DELTA && wheelRest_ < qWHEEL_DELTA) return 1;
        delta = wheelRest_;
        wheelRest_ = 0;
    }
    int n = zApp::instance().wheelScrollLines();
    if (n == 0) return 0;
    int code;
    if (delta < 0) code = qSB_LINEDOWN;
    else code = qSB_LINEUP;
    if (n == qWHEEL_PAGESCROLL || n < 0) {
        code = delta < 0 ? qSB_PAGEDOWN : qSB_PAGEUP;
        n = 1;
    }
    if (!vert_) return 1;
    for (int i = 0; i < n; ++i) sendScroll(qSB_VERT, code, 0);
    return 1;
}

void zPane::scrollWindow(int dx, int dy, const zRect& area) {
    QWidget* s = surface();
    if (!s) return;
    s->scroll(dx, dy, zToQRect(area));
    // The blit carries the caret's inverted pixels along with the picture:
    // the moved copy is painted over, and the caret shows again where it
    // stands.
    if (caret_ && caret_->visibleNow()) {
        const QRect c = zToQRect(caret_->rect());
        s->update(c.translated(dx, dy));
        s->update(c);
    }
}

void zPane::refuseFocus() {
    if (QWidget* s = surface()) s->setFocusPolicy(Qt::NoFocus);
    if (impl_->area) impl_->area->setFocusPolicy(Qt::NoFocus);
}

zBitmap zPane::shownPixels() const {
    zBitmap b;
    QWidget* s = surface();
    QBackingStore* store = s ? s->window()->backingStore() : nullptr;
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return b;
    const QImage& shown = *static_cast<QImage*>(device);
    const QPoint at = s->mapTo(s->window(), QPoint(0, 0));
    b.impl().image = shown.copy(QRect(at, s->size())).convertToFormat(QImage::Format_RGB32);
    return b;
}

void zPane::paintSurface(QPainter& painter, const zRect& update) {
    zWinDisplay& wd = *winDisplay_;
    const bool pushed = &display() != &wd;
    if (pushed) {
        displays_.push_back(&wd);
        prepareDisplay();
    }
    wd.beginPaint(&painter);
    wd.acquire();
    draw(update);
    wd.release();
    wd.endPaint();
    if (caret_ && caret_->visibleNow()) {
        // The caret's place is in client pixels, whatever window origin or
        // clip the pane's drawing left on the painter.
        painter.resetTransform();
        painter.setClipping(false);
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        if (const zBitmap* shape = caret_->shape()) {
            // A picture caret inverts its white pixels only.
            // Column by column, a run of white pixels at a time.
            const zPoint at = caret_->pos();
            for (int x = 0; x < shape->width(); ++x)
                for (int y = 0; y < shape->height();) {
                    if (shape->pixel(x, y) != zRGB(255, 255, 255)) {
                        ++y;
                        continue;
                    }
                    int end = y + 1;
                    while (end < shape->height() && shape->pixel(x, end) == zRGB(255, 255, 255)) ++end;
                    painter.fillRect(at.x + x, at.y + y, 1, end - y, Qt::black);
                    y = end;
                }
        } else {
            // A grey caret inverts every other pixel.
            painter.fillRect(zToQRect(caret_->rect()), caret_->grey() ? QBrush(Qt::black, Qt::Dense4Pattern)
                                                                      : QBrush(Qt::black));
        }
    }
    if (pushed) {
        displays_.pop_back();
        prepareDisplay();
    }
}

void zPane::focusEvent(bool gained, bool byActivation) {
    if (gained) {
        // The focus handed back when a modal dialog over the window ended
        // comes with no click of the user's to swallow.
        QWidget* top = widget() ? widget()->window() : nullptr;
        const bool returned = takeFocusReturn(top);
        focusByActivation_ = !returned && (byActivation || activationDepth > 0);
    }
    onFocus(gained);
}

int zPane::draw(const zRect&) {
    display().acquire();
    display().release();
    return 0;
}

int zPane::onSize(int, int) { return 0; }
int zPane::onKeyDown(int, uint32_t) { return 0; }
int zPane::onKeyUp(int, uint32_t) { return 0; }
int zPane::onChar(uint8_t) { return 0; }
int zPane::onButtonDown(qMouseButton, int, int, uint32_t, bool) { return 0; }
int zPane::onButtonUp(qMouseButton, int, int, uint32_t) { return 0; }
int zPane::onMouseMove(int, int, uint32_t, bool) { return 0; }
int zPane::onScroll(int, int code, int) {
    // A pane without a scroller follows its records at the end of a
    // scroll: the picture moves by the difference to the window origin.
    if (code != qSB_ENDSCROLL || (!horz_ && !vert_)) return 0;
    const int x = horz_ ? horz_->pos() : 0, y = vert_ ? vert_->pos() : 0;
    const zPoint org = windowDisplay().windowOrg();
    if (x == org.x && y == org.y) return 1;
    scrollWindow(org.x - x, org.y - y, clientRect());
    windowDisplay().setWindowOrg(x, y);
    updateWindow();
    return 1;
}

int zPane::onFocus(bool gained) {
    if (caret_) {
        if (gained) caret_->create();
        else caret_->destroy();
    }
    return 0;
}

// ---- zPaneControl ------------------------------------------------------

zPaneControl::zPaneControl(zWindow* parent, int id, const std::string& text) : zPane(parent, 0, id) {
    if (!text.empty()) setText(text);
    setBackgroundColor(zApp::instance().sysColor(zCOLOR_BTNFACE));
}

void zPaneControl::postNotify(int code) {
    zWindow* p = parent();
    QWidget* w = widget();
    if (!p || !w) return;
    const int controlId = id();
    QPointer<QWidget> parentWidget = p->widget();
    QMetaObject::invokeMethod(
        w, [p, parentWidget, controlId, code] {
            if (parentWidget) p->onCommand(controlId, code);
        },
        Qt::QueuedConnection);
}

// ---- zCaret ------------------------------------------------------------

zCaret::zCaret(int width, int height) : w_(width), h_(height) {}

zCaret::zCaret(const zBitmap& shape) : w_(0), h_(0) { setShape(&shape); }

void zCaret::setShape(const zBitmap* shape) {
    repaint();
    if (shape && !shape->isNull() && shape->width() > 0 && shape->height() > 0) {
        shape_ = std::make_unique<zBitmap>(*shape);
        w_ = shape->width();
        h_ = shape->height();
    } else {
        shape_.reset();
    }
    repaint();
}

zCaret::~zCaret() {
    if (timer_) zApp::instance().removeTimer(timer_);
    if (pane_ && pane_->caret() == this) pane_->setCaret(nullptr);
}

void zCaret::repaint() {
    if (!pane_) return;
    if (QWidget* s = zPaneSurface(pane_)) s->update(zToQRect(rect()));
}

void zCaret::setSize(int width, int height) {
    repaint();
    w_ = width;
    h_ = height;
    repaint();
}

void zCaret::setPos(int x, int y) {
    if (x == x_ && y == y_) return;
    repaint();
    x_ = x;
    y_ = y;
    on_ = true;  // a moved caret shows at once
    repaint();
}

void zCaret::show() {
    if (++shows_ == 1) repaint();
}
void zCaret::hide() {
    if (shows_-- == 1) repaint();
}

bool zCaret::visibleNow() const { return created_ && shows_ > 0 && on_ && w_ > 0 && h_ > 0; }

void zCaret::toggle() {
    on_ = !on_;
    repaint();
}

void zCaret::create() {
    if (created_) return;
    created_ = true;
    on_ = true;
    blink_ = zApp::instance().caretBlinkTime();
    if (blink_ > 0) timer_ = zApp::instance().addTimer(blink_, blink_, [this] { toggle(); });
    repaint();
}

void zCaret::destroy() {
    if (!created_) return;
    created_ = false;
    if (timer_) {
        zApp::instance().removeTimer(timer_);
        timer_ = 0;
    }
    repaint();
}

void zExpectFocusReturn(QWidget* top) {
    if (top) focusReturns().emplace_back(top);
}

void zForgetFocusReturn(QWidget* top) {
    auto& tops = focusReturns();
    tops.erase(std::remove_if(tops.begin(), tops.end(), [top](const QPointer<QWidget>& w) { return !w || w == top; }),
               tops.end());
}
