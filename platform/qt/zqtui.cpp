// zQtUI: the modal exchanges on Qt's dialogs.
#include "platform/qt/zqtui.h"

#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QApplication>

#include "platform/qwin1252.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zqt_p.h"
#include "platform/qt/zwindow.h"

namespace {

QWidget* ownerWidget(const qUserInterface& ui, qWindow* owner) {
    auto* w = dynamic_cast<zWindow*>(ui.ownerFor(owner));
    return w ? w->widget() : nullptr;
}

QMessageBox::StandardButton standardOf(int32_t id) {
    switch (id) {
        case qIDOK: return QMessageBox::Ok;
        case qIDCANCEL: return QMessageBox::Cancel;
        case qIDABORT: return QMessageBox::Abort;
        case qIDRETRY: return QMessageBox::Retry;
        case qIDIGNORE: return QMessageBox::Ignore;
        case qIDYES: return QMessageBox::Yes;
        case qIDNO: return QMessageBox::No;
        default: return QMessageBox::NoButton;
    }
}

// Runs a modal exchange. As a dialog's end does in zFormDialog::runModal,
// the window that was active before is active again afterwards, and the
// pane that had the keyboard focus has it back: a key pressed next (F9,
// F5) reaches the pane without a click, also where no window manager
// hands the focus back.
template <class Run>
auto withFocusReturn(Run run) {
    QPointer<QWidget> top = QApplication::activeWindow();
    QPointer<QWidget> had = QApplication::focusWidget();
    zExpectFocusReturn(top);
    auto result = run();
    if (top && top->isVisible()) {
        if (had && had->window() == top && had->isVisible()) had->setFocus(Qt::ActiveWindowFocusReason);
        if (QApplication::activeWindow() != top) top->activateWindow();
        else zForgetFocusReturn(top);
    } else {
        zForgetFocusReturn(top);
    }
    return result;
}

// A box's button as the keyboard reaches it: Yes, No, Abort, Retry and
// Ignore answer to their first letter alone (a message box takes a
// mnemonic without Alt); OK and Cancel have Enter and Escape.
QString labelOf(int32_t id) {
    const QString name = QString::fromLatin1(qButtonName(id));
    return id == qIDOK || id == qIDCANCEL ? name : QLatin1Char('&') + name;
}

}  // namespace

int32_t zQtUI::messageBox(const std::string& text, const std::string& caption, uint32_t style, qWindow* owner) {
    zEnsureApplication();
    QMessageBox box(ownerWidget(*this, owner));
    box.setWindowTitle(zDisplayText(caption));
    box.setText(zDisplayText(text));
    switch (style & qMB_ICONMASK) {
        case qMB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
        case qMB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case qMB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
        case qMB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
        default: break;
    }
    const std::vector<int32_t> ids = qMessageButtons(style);
    std::vector<std::pair<QAbstractButton*, int32_t>> buttons;
    for (int32_t id : ids) {
        QPushButton* b = box.addButton(standardOf(id));
        b->setText(labelOf(id));
        buttons.emplace_back(b, id);
    }
    const int32_t def = qDefaultButton(style);
    // Escape and the close box give the answer that changes nothing:
    // Cancel where the box has it, else No; Enter alone keeps a default Yes.
    int32_t escapeId = def;
    for (int32_t id : ids)
        if (id == qIDNO && escapeId != qIDCANCEL) escapeId = id;
    for (int32_t id : ids)
        if (id == qIDCANCEL) escapeId = id;
    for (auto& [b, id] : buttons) {
        if (id == def) box.setDefaultButton(static_cast<QPushButton*>(b));
        if (id == escapeId) box.setEscapeButton(b);
    }
    withFocusReturn([&] { return box.exec(); });
    QAbstractButton* clicked = box.clickedButton();
    for (auto& [b, id] : buttons)
        if (b == clicked) return id;
    return escapeId;  // closed another way
}

bool zQtUI::inputText(const std::string& caption, const std::string& prompt, std::string& text,
                      std::size_t maxLength, qWindow* owner) {
    zEnsureApplication();
    QInputDialog dialog(ownerWidget(*this, owner));
    dialog.setWindowTitle(zDisplayText(caption));
    dialog.setLabelText(zDisplayText(prompt));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(zToQString(text));
    if (QLineEdit* edit = dialog.findChild<QLineEdit*>())
        if (maxLength > 0) edit->setMaxLength(static_cast<int>(std::min<std::size_t>(maxLength, 32767)));
    if (withFocusReturn([&] { return dialog.exec(); }) != QDialog::Accepted) return false;
    // Typed text follows the rule of all text that enters: a character
    // without a 1252 byte is kept as one 1252 lacks, so that a name made
    // of it is refused rather than meeting another's.
    const QByteArray utf8 = dialog.textValue().toUtf8();
    std::string typed = qEnteredTextToCp1252(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    if (maxLength > 0 && typed.size() > maxLength) typed.resize(maxLength);
    text = typed;
    return true;
}

int zQtUI::popupMenu(int x, int y, const std::vector<std::string>& items, qWindow* owner) {
    zEnsureApplication();
    QWidget* w = ownerWidget(*this, owner);
    QMenu menu(w);
    std::vector<QAction*> actions;
    for (const std::string& item : items) actions.push_back(menu.addAction(zDisplayText(item)));
    // x and y are in the owner's client area: its drawing surface, which
    // may sit inside the window's frame or scroll area.
    QWidget* client = zPaneSurfaceOf(dynamic_cast<zWindow*>(ownerFor(owner)));
    if (!client) client = w;
    const QPoint at = client ? client->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
    QAction* chosen = menu.exec(at);
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (actions[i] == chosen) return static_cast<int>(i);
    return -1;
}

bool zQtUI::fileDialog(qFileDialogKind kind, const std::string& title, const std::string& initialName,
                       const std::vector<qFileFilter>& filters, std::string& path, qWindow* owner) {
    int filter = 1;
    return fileDialogWithFilter(kind, title, initialName, filters, filter, path, owner);
}

namespace {

// The text of one entry of the dialog's file-type list. Qt takes the
// patterns from the parentheses that end it: a bare description such as
// "Text files" would be read as the patterns "Text" and "files" and list
// nothing. So the entry's patterns go there, unless the description
// already ends with them ("Program (*.tav)"); patterns given as
// "*.txt;*.dat" are Qt's "*.txt *.dat". "*.*" means every file, as it
// does where the patterns come from, and becomes "*": here it would list
// only the names that hold a dot, and a file without an extension would
// never show; a description that names it ("All files (*.*)") shows "(*)".
QString nameFilterText(const qFileFilter& f) {
    const QString description = zDisplayText(f.description).trimmed();
    const QStringList given = zDisplayText(f.pattern).replace(QLatin1Char(';'), QLatin1Char(' ')).simplified().split(
        QLatin1Char(' '), Qt::SkipEmptyParts);
    if (given.isEmpty()) return description;
    QStringList patterns;
    for (const QString& p : given) patterns << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
    const QString tail = QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    if (description.isEmpty()) return tail;
    if (description.endsWith(tail)) return description;
    const QString givenTail = QLatin1Char('(') + given.join(QLatin1Char(' ')) + QLatin1Char(')');
    if (description.endsWith(givenTail)) return description.chopped(givenTail.size()) + tail;
    return description + QLatin1Char(' ') + tail;
}

}  // namespace

bool zQtUI::fileDialogWithFilter(qFileDialogKind kind, const std::string& title, const std::string& initialName,
                                 const std::vector<qFileFilter>& filters, int& filterIndex, std::string& path,
                                 qWindow* owner) {
    zEnsureApplication();
    QStringList filterList;
    for (const qFileFilter& f : filters) filterList << nameFilterText(f);
    QFileDialog dialog(ownerWidget(*this, owner), zDisplayText(title));
    dialog.setAcceptMode(kind == qFileDialogKind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(kind == qFileDialogKind::Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, kind == qFileDialogKind::SaveUnasked);
    if (!filterList.isEmpty()) dialog.setNameFilters(filterList);
    if (filterIndex >= 1 && filterIndex <= filterList.size()) dialog.selectNameFilter(filterList[filterIndex - 1]);
    if (!initialName.empty() && initialName.back() == '/')
        dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(initialName)));
    else if (!initialName.empty())
        dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(initialName)));
    path.clear();
    if (withFocusReturn([&] { return dialog.exec(); }) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = QFile::encodeName(dialog.selectedFiles().front()).toStdString();
    const int chosen = filterList.indexOf(dialog.selectedNameFilter());
    if (chosen >= 0) filterIndex = chosen + 1;
    return true;
}

bool zQtUI::folderDialog(const std::string& title, const std::string& startFolder, std::string& path,
                         qWindow* owner) {
    zEnsureApplication();
    QFileDialog dialog(ownerWidget(*this, owner), zDisplayText(title));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (!startFolder.empty()) dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(startFolder)));
    path.clear();
    if (withFocusReturn([&] { return dialog.exec(); }) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = QFile::encodeName(dialog.selectedFiles().front()).toStdString();
    if (path.empty() || path.back() != '/') path += '/';
    return true;
}

void zQtUI::beep() { zApp::instance().beep(); }
