// The plain controls over QLineEdit, QLabel, QFrame, QPushButton,
// QCheckBox, QRadioButton and QScrollBar, and the modeless dialog window.
#include "platform/qt/zcontrols.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>

#include <memory>

#include "platform/qkeycodes.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zqt_p.h"
#include "platform/qwin1252.h"

namespace {

class EditLine : public QLineEdit {
public:
    zEditField* ctrl = nullptr;
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (!ctrl) return QLineEdit::keyPressEvent(e);
        // The other keys of the clipboard (Shift+Insert, Shift+Delete,
        // Ctrl+Insert) are refused as their control characters are.
        if ((e->matches(QKeySequence::Paste) && refuses(kPaste)) || (e->matches(QKeySequence::Cut) && refuses(kCut)) ||
            (e->matches(QKeySequence::Copy) && refuses(kCopy)))
            return;
        int vk = zVirtualKey(e->key());
        if (vk && ctrl->keyDown(vk, zModifiersOf(e->modifiers()))) return;
        // Alt with a key is a command's (a button's mnemonic, a menu), never
        // a character: with no button to press it types nothing either.
        const Qt::KeyboardModifiers held = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (held == Qt::AltModifier) {
            e->ignore();
            return;
        }
        // Ctrl with a letter types its control character (Ctrl+V is 22),
        // whatever text the platform gives the key (an X server the
        // control character, the offscreen platform the letter): a filter
        // that refuses the character refuses the key, so that Ctrl+V,
        // Ctrl+X and Ctrl+C do not paste, cut or copy behind its back.
        const Qt::KeyboardModifiers chord = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (chord == Qt::ControlModifier && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z &&
            ctrl->filterChar(static_cast<uint8_t>(e->key() - Qt::Key_A + 1)))
            return;
        const QString t = e->text();
        if (!t.isEmpty() && (t.at(0).unicode() >= 32 || t.at(0).unicode() == 8) &&
            !(e->modifiers() & Qt::ControlModifier)) {
            std::string bytes = zFromQString(t, nullptr, '\x7f');
            for (char c : bytes)
                if (ctrl->filterChar(static_cast<uint8_t>(c))) return;
        } else if (!t.isEmpty() && t.at(0).unicode() < 32 && t.at(0).unicode() != 8 &&
                   ctrl->filterChar(static_cast<uint8_t>(t.at(0).unicode()))) {
            return;  // a control character the owner refuses (Ctrl+V and the like)
        }
        QLineEdit::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        if (ctrl) ctrl->notifyFocusGained();
    }
    // The middle button pastes the X selection: refused where Ctrl+V is.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::MiddleButton && refuses(kPaste)) {
            e->accept();
            return;
        }
        QLineEdit::mouseReleaseEvent(e);
    }
    // Text dropped in is a paste too.
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (refuses(kPaste)) {
            e->ignore();
            return;
        }
        QLineEdit::dragEnterEvent(e);
    }
    void dropEvent(QDropEvent* e) override {
        if (refuses(kPaste)) {
            e->ignore();
            return;
        }
        QLineEdit::dropEvent(e);
    }
    // The context menu offers what the keys do. It is built here rather
    // than taken from QLineEdit: Qt 6.4 names none of its standard actions,
    // so a refused Paste could not be told from the others, and the standard
    // menu's Unicode control characters would type what the filter refuses.
    // A refused action shows disabled and, triggered anyway, does nothing.
    void contextMenuEvent(QContextMenuEvent* e) override {
        QMenu menu(this);
        const bool editable = !isReadOnly();
        const bool shown = echoMode() == QLineEdit::Normal;
        const bool selected = hasSelectedText();
        auto add = [&](const char* name, const char* text, QKeySequence::StandardKey key, bool enabled,
                       uint8_t refusedBy, auto run) {
            QString label = QCoreApplication::translate("QLineEdit", text);
            const QString keys = QKeySequence(key).toString(QKeySequence::NativeText);
            if (!keys.isEmpty()) label += QLatin1Char('\t') + keys;
            QAction* a = menu.addAction(label);
            a->setObjectName(QLatin1String(name));
            const bool refused = refusedBy && refuses(refusedBy);
            a->setEnabled(enabled && !refused);
            QObject::connect(a, &QAction::triggered, this, [this, refusedBy, run] {
                if (refusedBy && refuses(refusedBy)) return;
                run();
            });
        };
        add("edit-undo", "&Undo", QKeySequence::Undo, editable && isUndoAvailable(), 0, [this] { undo(); });
        add("edit-redo", "&Redo", QKeySequence::Redo, editable && isRedoAvailable(), 0, [this] { redo(); });
        menu.addSeparator();
        add("edit-cut", "Cu&t", QKeySequence::Cut, editable && selected && shown, kCut, [this] { cut(); });
        add("edit-copy", "&Copy", QKeySequence::Copy, selected && shown, kCopy, [this] { copy(); });
        const QClipboard* clip = QGuiApplication::clipboard();
        add("edit-paste", "&Paste", QKeySequence::Paste, editable && clip && !clip->text().isEmpty(), kPaste,
            [this] { paste(); });
        add("edit-delete", "Delete", QKeySequence::UnknownKey, editable && selected, 0, [this] { del(); });
        menu.addSeparator();
        add("select-all", "Select All", QKeySequence::SelectAll, !text().isEmpty() && selectedText() != text(), 0,
            [this] { selectAll(); });
        menu.exec(e->globalPos());
    }

private:
    // The control characters of the clipboard keys (Ctrl+V, Ctrl+X, Ctrl+C).
    static constexpr uint8_t kPaste = 22, kCut = 24, kCopy = 3;
    bool refuses(uint8_t controlChar) const { return ctrl && ctrl->filterChar(controlChar); }
};

QWidget* parentSurface(zWindow* parent) { return zPaneSurfaceOf(parent); }

}  // namespace

// ---------------------------------------------------------------- edit line

zEditField::zEditField(zWindow* parent, int id, int maxLength)
    : zControl(parent, id, [&] {
          zEnsureApplication();
          auto* e = new EditLine(parentSurface(parent));
          e->setMaxLength(maxLength);
          return static_cast<QWidget*>(e);
      }()) {
    auto* e = static_cast<EditLine*>(widget());
    e->ctrl = this;
    QObject::connect(e, &QLineEdit::textChanged, e, [this] { notifyChanged(); });
}

std::string zEditField::getText() const {
    auto* e = static_cast<QLineEdit*>(widget());
    if (!e) return std::string();
    // Typed text follows the rule of all text that enters (qEnteredTextToCp1252).
    const QByteArray utf8 = e->text().toUtf8();
    return qEnteredTextToCp1252(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

void zEditField::setText(const std::string& text) {
    if (auto* e = static_cast<QLineEdit*>(widget())) {
        QString q = zToQString(text);
        if (e->text() == q) notifyChanged();  // a load raises the notification even unchanged
        else e->setText(q);
    }
}

void zEditField::setReadOnly(bool on) {
    if (auto* e = static_cast<QLineEdit*>(widget())) e->setReadOnly(on);
}

// ------------------------------------------------------------------ statics

zLabelText::zLabelText(zWindow* parent, int id, const std::string& text)
    : zControl(parent, id, [&] {
          zEnsureApplication();
          return static_cast<QWidget*>(new QLabel(zDisplayText(text), parentSurface(parent)));
      }()) {}

void zLabelText::setLabel(const std::string& text) {
    if (auto* l = static_cast<QLabel*>(widget())) l->setText(zDisplayText(text));
}

std::string zLabelText::label() const {
    auto* l = static_cast<QLabel*>(widget());
    return l ? l->text().toStdString() : std::string();
}

zEtchedLine::zEtchedLine(zWindow* parent, int id)
    : zControl(parent, id, [&] {
          zEnsureApplication();
          auto* f = new QFrame(parentSurface(parent));
          f->setFrameShape(QFrame::HLine);
          f->setFrameShadow(QFrame::Sunken);
          return static_cast<QWidget*>(f);
      }()) {}

// ------------------------------------------------------------------ buttons

zButton::zButton(zWindow* parent, int id, const std::string& text, bool isDefault)
    : zControl(parent, id, [&] {
          zEnsureApplication();
          auto* b = new QPushButton(zDisplayText(text), parentSurface(parent));
          b->setDefault(isDefault);
          b->setAutoDefault(false);
          return static_cast<QWidget*>(b);
      }()) {
    QObject::connect(static_cast<QPushButton*>(widget()), &QPushButton::clicked, widget(),
                     [this] { notifyClicked(); });
}

void zButton::click() {
    if (auto* b = static_cast<QPushButton*>(widget())) b->click();
}

zToggleControl::zToggleControl(zWindow* parent, int id, QWidget* made) : zControl(parent, id, made) {
    QObject::connect(static_cast<QAbstractButton*>(widget()), &QAbstractButton::clicked, widget(),
                     [this] { notifyClicked(); });
}

bool zToggleControl::isChecked() const {
    auto* b = static_cast<QAbstractButton*>(widget());
    return b && b->isChecked();
}

void zToggleControl::setChecked(bool on) {
    if (auto* b = static_cast<QAbstractButton*>(widget())) b->setChecked(on);
}

void zToggleControl::click() {
    if (auto* b = static_cast<QAbstractButton*>(widget())) b->click();
}

zCheckControl::zCheckControl(zWindow* parent, int id, const std::string& text)
    : zToggleControl(parent, id, [&] {
          zEnsureApplication();
          return static_cast<QWidget*>(new QCheckBox(zDisplayText(text), parentSurface(parent)));
      }()) {}

zRadioButton::zRadioButton(zWindow* parent, int id, const std::string& text)
    : zToggleControl(parent, id, [&] {
          zEnsureApplication();
          auto* r = new QRadioButton(zDisplayText(text), parentSurface(parent));
          r->setAutoExclusive(true);
          return static_cast<QWidget*>(r);
      }()) {}

// --------------------------------------------------------------- scroll bar

zScrollBar::zScrollBar(zWindow* parent, int id, bool horizontal)
    : zControl(parent, id, [&] {
          zEnsureApplication();
          return static_cast<QWidget*>(
              new QScrollBar(horizontal ? Qt::Horizontal : Qt::Vertical, parentSurface(parent)));
      }()) {
    auto* sb = static_cast<QScrollBar*>(widget());
    sb->setSingleStep(1);
    QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [this, sb](int action) {
        const int code = zScrollCodeOf(action);
        if (code < 0) return;
        // The slider's position after the action is already pending.
        notifyMoved(code, sb->sliderPosition());
    });
}

void zScrollBar::setRange(int minimum, int maximum) {
    if (auto* sb = static_cast<QScrollBar*>(widget())) {
        sb->setRange(minimum, maximum);
        sb->setEnabled(maximum > minimum);
    }
}
int zScrollBar::minimum() const { return widget() ? static_cast<QScrollBar*>(widget())->minimum() : 0; }
int zScrollBar::maximum() const { return widget() ? static_cast<QScrollBar*>(widget())->maximum() : 0; }
void zScrollBar::setPageStep(int page) {
    if (auto* sb = static_cast<QScrollBar*>(widget())) sb->setPageStep(page);
}
int zScrollBar::pageStep() const { return widget() ? static_cast<QScrollBar*>(widget())->pageStep() : 0; }
void zScrollBar::setPosition(int pos) {
    if (auto* sb = static_cast<QScrollBar*>(widget())) {
        QSignalBlocker block(sb);
        sb->setValue(pos);
    }
}
int zScrollBar::position() const { return widget() ? static_cast<QScrollBar*>(widget())->value() : 0; }

void zScrollBar::scroll(int code, int thumbPos) {
    auto* sb = static_cast<QScrollBar*>(widget());
    if (!sb) return;
    int v = sb->value();
    switch (code) {
        case qSB_LINEUP: v -= sb->singleStep(); break;
        case qSB_LINEDOWN: v += sb->singleStep(); break;
        case qSB_PAGEUP: v -= sb->pageStep(); break;
        case qSB_PAGEDOWN: v += sb->pageStep(); break;
        case qSB_TOP: v = sb->minimum(); break;
        case qSB_BOTTOM: v = sb->maximum(); break;
        case qSB_THUMBPOSITION:
        case qSB_THUMBTRACK: v = thumbPos; break;
        default: return;
    }
    v = std::max(sb->minimum(), std::min(sb->maximum(), v));
    setPosition(v);
    notifyMoved(code, v);
}

// ------------------------------------------------------------ dialog window

namespace {
// Watches the dialog's top-level widget for its close box.
class CloseFilter : public QObject {
public:
    zDialogWindow* dlg;
    CloseFilter(zDialogWindow* d, QObject* parent) : QObject(parent), dlg(d) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Close && dlg && dlg->onCloseBox()) {
            e->ignore();
            return true;
        }
        return false;
    }
};
}  // namespace

zDialogWindow::zDialogWindow(zWindow* owner, const std::string& caption, int width, int height)
    : zPane(nullptr) {
    QWidget* w = widget();
    QWidget* ownerTop = owner && owner->widget() ? owner->widget()->window() : nullptr;
    if (ownerTop) w->setParent(ownerTop, Qt::Dialog);
    else w->setWindowFlags(Qt::Dialog);
    w->setWindowTitle(zDisplayText(caption));
    w->setFixedSize(width, height);
    w->installEventFilter(new CloseFilter(this, w));
    // Escape closes it as the close box does, whichever of its controls
    // has the focus (none of them has a use for the key).
    new QShortcut(QKeySequence(Qt::Key_Escape), w, w, [w] { w->close(); }, Qt::WidgetWithChildrenShortcut);
}

void zDialogWindow::centerOnScreen() {
    zSize screen = zApp::instance().screenSize();
    if (screen.cx == 0) screen.cx = 640;
    if (screen.cy == 0) screen.cy = 480;
    QWidget* w = widget();
    const QRect frame = w->frameGeometry();
    // The frame's top-left corner is what a move places.
    w->move((screen.cx - frame.width()) / 2, (screen.cy - frame.height()) / 2);
}

zDialogWindow::~zDialogWindow() = default;

namespace {
QFont dialogFontOf(const std::string& face, int points) {
    QFont f(QString::fromStdString(face));
    f.setPointSize(points);
    return f;
}
}  // namespace

void zDialogWindow::setDialogFont(const std::string& face, int points) {
    zEnsureApplication();
    // The controls inherit it, so their texts fit the rectangles measured
    // in the same font's dialog units.
    widget()->setFont(dialogFontOf(face, points));
}

zSize zDialogWindow::dialogBaseUnits(const std::string& face, int points) {
    zEnsureApplication();
    QFontMetrics m(dialogFontOf(face, points));
    // The average width of the 52 letters, as Windows measures it.
    int cx = (m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
    return {cx, m.height()};
}
