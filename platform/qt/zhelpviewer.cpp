// The help viewer over Qt: a QTextBrowser for the pages, a QTreeWidget for
// the contents and a QLineEdit over a QListWidget for the keyword index, in
// a splitter; the pop-up is a frameless QTextBrowser.
#include "platform/qt/zhelpviewer.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/qt/zqt_p.h"

namespace {

// "file.html#anchor" as a URL in the pages' folder.
QUrl pageUrl(const std::string& folder, const std::string& target) {
    const std::size_t hash = target.find('#');
    const std::string file = target.substr(0, hash);
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(folder + file));
    if (hash != std::string::npos) url.setFragment(QString::fromStdString(target.substr(hash + 1)));
    return url;
}

// The target of a URL, relative to the pages' folder when it lies there.
std::string targetOf(const std::string& folder, const QUrl& url) {
    std::string path = url.toLocalFile().toStdString();
    if (path.compare(0, folder.size(), folder) == 0) path.erase(0, folder.size());
    if (url.hasFragment()) path += "#" + url.fragment().toStdString();
    return path;
}

// A page of the help that is not on the disk (the pages' folder gone, a
// file missing) is shown as a page that names the missing file, never as
// an empty window. Only the page itself: a picture a page lacks stays the
// toolkit's business. Null when the page is there.
QVariant missingPage(int type, const QUrl& url) {
    if (type != QTextDocument::HtmlResource || !url.isLocalFile()) return QVariant();
    const QString path = url.toLocalFile();
    if (QFileInfo(path).isFile()) return QVariant();
    return QStringLiteral("<h3>Help page missing</h3><p>The help page %1 is missing.</p>"
                          "<p>The folder of help pages beside the help file may be missing or incomplete.</p>")
        .arg(path.toHtmlEscaped());
}

// The browser of the viewer and of the pop-up: a missing page says so.
class PageBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl& name) override {
        const QVariant missing = missingPage(type, name);
        if (type == QTextDocument::HtmlResource) showsMissing_ = missing.isValid();
        return missing.isValid() ? missing : QTextBrowser::loadResource(type, name);
    }

    // Shows url. A page that was missing is looked for again, even when
    // the same page is asked for (the browser would only scroll to the
    // anchor of a page it shows): it may be there now.
    void showUrl(const QUrl& url) {
        if (showsMissing_) reload();
        setSource(url);
        if (url.hasFragment()) scrollToAnchor(url.fragment());
    }

private:
    bool showsMissing_ = false;
};

// The index field: the arrow keys move through the list under it, so the
// user never leaves the field to pick a keyword.
class IndexEdit : public QLineEdit {
public:
    QListWidget* list = nullptr;
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (list && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_PageUp ||
                     e->key() == Qt::Key_PageDown)) {
            QApplication::sendEvent(list, e);
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};

}  // namespace

struct zHelpViewer::Impl {
    QWidget* window = nullptr;
    QTabWidget* tabs = nullptr;
    QTreeWidget* tree = nullptr;
    IndexEdit* field = nullptr;
    QListWidget* list = nullptr;
    QLabel* noteLine = nullptr;
    PageBrowser* browser = nullptr;
    std::string folder;
    std::string target;
    bool placed = false;

    // The first time it opens the viewer stands at the right edge of the
    // screen, where it hides the least of a program window's panes; after
    // that it stays where the user put it.
    void showWindow() {
        if (!placed) {
            placed = true;
            if (QScreen* s = window->screen() ? window->screen() : QApplication::primaryScreen()) {
                const QRect r = s->availableGeometry();
                window->move(std::max(r.left(), r.right() + 1 - window->width()), r.top() + 40);
            }
        }
        window->show();
        window->raise();
    }
};

zHelpViewer::zHelpViewer(zWindow* owner) : zWindow(owner, 0), impl_(std::make_unique<Impl>()) {
    zEnsureApplication();
    QWidget* parentWidget = owner ? owner->widget() : nullptr;
    auto* w = new QWidget(parentWidget, Qt::Window);
    w->setWindowTitle(QStringLiteral("Tavoret Help"));
    w->resize(660, 560);
    impl_->window = w;

    auto* split = new QSplitter(Qt::Horizontal, w);
    impl_->tabs = new QTabWidget(split);
    impl_->tree = new QTreeWidget(impl_->tabs);
    impl_->tree->setHeaderHidden(true);
    impl_->tabs->addTab(impl_->tree, QStringLiteral("Contents"));

    auto* indexPage = new QWidget(impl_->tabs);
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->setContentsMargins(4, 4, 4, 4);
    indexLayout->addWidget(new QLabel(QStringLiteral("Type the first letters of a keyword:"), indexPage));
    impl_->field = new IndexEdit(indexPage);
    impl_->list = new QListWidget(indexPage);
    // One line each: finding a row's place needs no measuring of the rows.
    impl_->list->setUniformItemSizes(true);
    impl_->field->list = impl_->list;
    indexLayout->addWidget(impl_->field);
    indexLayout->addWidget(impl_->list);
    impl_->tabs->addTab(indexPage, QStringLiteral("Index"));

    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    impl_->noteLine = new QLabel(right);
    impl_->noteLine->setContentsMargins(6, 3, 6, 3);
    impl_->noteLine->hide();
    impl_->browser = new PageBrowser(right);
    impl_->browser->setOpenLinks(true);
    rightLayout->addWidget(impl_->noteLine);
    rightLayout->addWidget(impl_->browser);
    split->addWidget(impl_->tabs);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({210, 450});
    auto* outer = new QHBoxLayout(w);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(split);
    attach(w);

    QObject::connect(impl_->tree, &QTreeWidget::itemActivated, w, [this](QTreeWidgetItem* item, int) {
        if (item) showPage(item->data(0, Qt::UserRole).toString().toStdString());
    });
    QObject::connect(impl_->tree, &QTreeWidget::itemClicked, w, [this](QTreeWidgetItem* item, int) {
        if (item) showPage(item->data(0, Qt::UserRole).toString().toStdString());
    });
    QObject::connect(impl_->field, &QLineEdit::textEdited, w,
                     [this](const QString& text) { indexTextChanged(text.toStdString()); });
    QObject::connect(impl_->field, &QLineEdit::returnPressed, w,
                     [this] { keywordChosen(impl_->list->currentRow()); });
    QObject::connect(impl_->list, &QListWidget::itemActivated, w,
                     [this](QListWidgetItem* item) { keywordChosen(impl_->list->row(item)); });
    QObject::connect(impl_->browser, &QTextBrowser::sourceChanged, w, [this](const QUrl& url) {
        impl_->target = targetOf(impl_->folder, url);
    });
}

zHelpViewer::~zHelpViewer() = default;

void zHelpViewer::setPageFolder(const std::string& folder) {
    impl_->folder = folder;
    impl_->browser->setSearchPaths({QString::fromStdString(folder)});
}

void zHelpViewer::setContents(const std::vector<zHelpContentsEntry>& entries) {
    impl_->tree->clear();
    std::vector<QTreeWidgetItem*> parents;
    for (const zHelpContentsEntry& e : entries) {
        const int level = std::max(0, std::min<int>(e.level, static_cast<int>(parents.size())));
        parents.resize(static_cast<std::size_t>(level));
        QTreeWidgetItem* item = parents.empty() ? new QTreeWidgetItem(impl_->tree)
                                                : new QTreeWidgetItem(parents.back());
        item->setText(0, QString::fromStdString(e.title));
        item->setData(0, Qt::UserRole, QString::fromStdString(e.target));
        parents.push_back(item);
    }
    impl_->tree->expandToDepth(0);
}

void zHelpViewer::setKeywords(const std::vector<std::string>& words) {
    impl_->list->clear();
    QStringList items;
    items.reserve(static_cast<int>(words.size()));
    for (const std::string& w : words) items.push_back(QString::fromStdString(w));
    impl_->list->addItems(items);
}

void zHelpViewer::showPage(const std::string& target, const std::string& note) {
    impl_->noteLine->setText(QString::fromStdString(note));
    impl_->noteLine->setVisible(!note.empty());
    impl_->tabs->setCurrentIndex(0);
    // Shown first, so that the page is laid out at the window's width
    // before the anchor is scrolled to the top.
    impl_->showWindow();
    const QUrl url = pageUrl(impl_->folder, target);
    // The same page again only scrolls to the anchor.
    impl_->browser->showUrl(url);
    impl_->target = target;
}

void zHelpViewer::showIndex(const std::string& text) {
    impl_->noteLine->hide();
    impl_->tabs->setCurrentIndex(1);
    impl_->field->setText(QString::fromStdString(text));
    indexTextChanged(text);
    impl_->showWindow();
    impl_->window->activateWindow();
    impl_->field->setFocus();
}

void zHelpViewer::closeViewer() { impl_->window->close(); }

bool zHelpViewer::isShown() const { return impl_->window->isVisible(); }
bool zHelpViewer::indexShown() const { return impl_->tabs->currentIndex() == 1; }
std::string zHelpViewer::currentTarget() const { return impl_->target; }
std::string zHelpViewer::note() const {
    return impl_->noteLine->isVisibleTo(impl_->window) ? impl_->noteLine->text().toStdString() : std::string();
}
std::string zHelpViewer::indexText() const { return impl_->field->text().toStdString(); }
int zHelpViewer::selectedKeyword() const { return impl_->list->currentRow(); }

void zHelpViewer::indexTextChanged(const std::string& text) {
    const int row = finder_ ? finder_(text) : -1;
    if (row < 0 || row >= impl_->list->count()) return;
    impl_->list->setCurrentRow(row);
    // The chosen keyword stands at the top of the list, as in a book's index.
    impl_->list->scrollToItem(impl_->list->item(row), QAbstractItemView::PositionAtTop);
}

void zHelpViewer::keywordChosen(int row) {
    if (row >= 0 && onKeyword_) onKeyword_(row);
}

// ---------------------------------------------------------------- pop-up

namespace {

// Any click or key closes the pop-up, as a note held up to the eye.
class PopupBrowser : public PageBrowser {
public:
    using PageBrowser::PageBrowser;

protected:
    void mousePressEvent(QMouseEvent*) override { close(); }
    void keyPressEvent(QKeyEvent*) override { close(); }
    void focusOutEvent(QFocusEvent* e) override {
        PageBrowser::focusOutEvent(e);
        close();
    }
};

}  // namespace

zHelpPopup::zHelpPopup(zWindow* owner) : zWindow(owner, 0) {
    zEnsureApplication();
    auto* b = new PopupBrowser(owner ? owner->widget() : nullptr);
    b->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    b->setFrameShape(QFrame::Box);
    b->resize(360, 180);
    attach(b);
}

zHelpPopup::~zHelpPopup() = default;

void zHelpPopup::showPage(const std::string& pageFolder, const std::string& target) {
    auto* b = static_cast<PopupBrowser*>(widget());
    if (!b) return;
    b->setSearchPaths({QString::fromStdString(pageFolder)});
    b->showUrl(pageUrl(pageFolder, target));
    target_ = target;
    QPoint at = QCursor::pos() + QPoint(8, 8);
    if (QScreen* s = QApplication::screenAt(at) ? QApplication::screenAt(at) : QApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        at.setX(std::max(r.left(), std::min(at.x(), r.right() - b->width())));
        at.setY(std::max(r.top(), std::min(at.y(), r.bottom() - b->height())));
    }
    b->move(at);
    b->show();
}

void zHelpPopup::closePopup() {
    if (QWidget* b = widget()) b->close();
}

bool zHelpPopup::isShown() const { return widget() && widget()->isVisible(); }
std::string zHelpPopup::currentTarget() const { return target_; }
