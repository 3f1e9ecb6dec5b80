// The program windows' MDI frame: menus and accelerators from the command
// table, the windows it hosts, and the main-frame services they ask for.
#include "program/panes/qprogramframe.h"

#include <algorithm>
#include <new>

#include "editors/panes/qprogeditor.h"
#include "foundation/qmessage.h"
#include "foundation/qnumtext.h"
#include "foundation/qtavinfo.h"
#include "foundation/qversion.h"
#include "platform/qkeycodes.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zframestate.h"
#include "platform/qui.h"
#include "program/panes/qdocumentpane.h"
#include "ui/qprintmanager.h"
#include "ui/qprogbar.h"
#include "ui/qstatusbar.h"
#include "ui/qtoolbar.h"

namespace {

// The base class takes this menu through a plain menu type, and the constructor casts windowMenu()
// back to qAppMenu with a static_cast. The object made here must therefore stay a qAppMenu, or
// that cast would be undefined.
std::unique_ptr<zMenu> makeProgramWindowMenu() {
    auto m = std::make_unique<qAppMenu>(qMenuTitle(qMenuId::Window));
    return m;
}

}  // namespace

uint64_t qMainFrame::availableMemory() const { return availablePageFileMemory(); }

// An id that no menu holds is passed over in silence, so a caller may set states for commands
// without first asking whether they have an entry. The same holds for checkItem; the two queries
// below answer false for such an id.
void qMainFrame::enableItem(int id, bool on) {
    if (zMenu* m = menuHolding(id)) m->enableItem(id, on);
}

void qMainFrame::checkItem(int id, bool on) {
    if (zMenu* m = menuHolding(id)) m->checkItem(id, on);
}

bool qMainFrame::isItemEnabled(int id) const {
    zMenu* m = menuHolding(id);
    return m && m->isItemEnabled(id);
}

bool qMainFrame::isItemChecked(int id) const {
    zMenu* m = menuHolding(id);
    return m && m->isItemChecked(id);
}

// Both ends are included: 8201 to 8213 touches thirteen ids. Each id is looked up by itself, so
// gaps in the range do no harm and its items may sit in different menus. The wide counter lets the
// loop end even when last is the largest int, where an int would overflow.
void qMainFrame::enableRange(int first, int last, bool on) {
    for (long long id = first; id <= last; ++id)
        if (zMenu* m = menuHolding(static_cast<int>(id))) m->enableItem(static_cast<int>(id), on);
}

// The order of the steps matters. The base gets the Window menu first, because the loop below
// places the others relative to it. The top-level menus must all stand before the command table is
// spread over them, and the items must exist before showMenuForm and updateOptionChecks set their
// states.
qProgramFrame::qProgramFrame(qTavInfo& info, const std::string& title, bool withBars)
    : qMDIAppFrame(title, makeProgramWindowMenu()), helpFile(qHelpFile::inFolder(info.installDirectory)), info_(info) {
    auto* window = static_cast<qAppMenu*>(&windowMenu());
    // A menu's place in menus_ is its qMenuId value. The Window slot only borrows the base's menu;
    // the others are owned by ownMenus_. Those raw pointers stay good while ownMenus_ grows, since
    // the vector moves its unique_ptrs and not the menus they hold.
    for (std::size_t i = 0; i < menus_.size(); ++i) {
        const auto id = static_cast<qMenuId>(i);
        if (id == qMenuId::Window) {
            menus_[i] = window;
            continue;
        }
        ownMenus_.push_back(std::make_unique<qAppMenu>(qMenuTitle(id)));
        menus_[i] = ownMenus_.back().get();
        menus_[i]->setCommandTarget(this);
        // Menus left of Window go before it on the bar.
        if (id < qMenuId::Window) insertMenu(menus_[i], window);
        else addMenu(menus_[i]);
    }
    // Sub-menus are found by their title alone, over the whole command table. The first command
    // with a title creates the sub-menu inside that command's own menu, and later commands with
    // the same title join it there, even if they name another menu.
    std::vector<std::pair<std::string, qAppMenu*>> submenus;
    for (const qCommandInfo& c : qProgramCommands()) {
        qAppMenu& m = menu(c.menu);
        qAppMenu* holder = &m;
        if (const char* title = qCommandSubmenu(c.id)) {
            // A sub-menu stands where its first item would.
            auto it = std::find_if(submenus.begin(), submenus.end(), [&](const auto& s) { return s.first == title; });
            if (it == submenus.end()) {
                ownMenus_.push_back(std::make_unique<qAppMenu>(title));
                qAppMenu* sub = ownMenus_.back().get();
                sub->setCommandTarget(this);
                // The separator belongs to the parent menu and is drawn once, before the sub-menu
                // itself. A separator asked for by a later command of an existing sub-menu has no
                // effect. The item count keeps a separator from heading a menu.
                if (c.separatorBefore && m.itemCount() > 0) m.appendSeparator();
                m.appendSubmenu(sub);
                // This is noticed only when qCM_MAIN is the command that creates its sub-menu, so
                // it has to come first in the table among the commands of that title. bars() hands
                // the pointer on to the program windows.
                if (c.id == qCM_MAIN) editorMenu_ = sub;
                it = submenus.insert(submenus.end(), {title, sub});
            }
            holder = it->second;
        } else if (c.separatorBefore && m.itemCount() > 0) {
            m.appendSeparator();
        }
        holder->appendItem(c.id, c.text);
        if (const char* hint = qCommandHint(c.id)) m.setItemHint(c.id, hint);
        // A key of zero means that the command has no accelerator. The second pair gives the same
        // command another key.
        if (c.key) addAccelerator(c.key, c.modifiers, c.id);
        if (c.key2) addAccelerator(c.key2, c.modifiers2, c.id);
    }
    for (const qCommandKey& k : qBarCommandKeys()) addAccelerator(k.key, k.modifiers, k.id);
    // The arrange commands head the Window menu, the program's panes follow.
    const std::vector<std::pair<int, const char*>> arrange = {{qCM_CASCADE, "&Cascade\tShift+F5"},
                                                              {qCM_TILE, "&Tile\tShift+F4"},
                                                              {qCM_MINIMIZE_ALL, "&Minimize All"},
                                                              {qCM_ARRANGE, "&Arrange Icons"}};
    for (const auto& [id, text] : arrange) window->appendItem(id, text);
    // Function key codes are consecutive, so F1 + 4 is F5 and F1 + 3 is F4, as the labels above
    // say. The label is text only: a changed key has to be changed in both places.
    addAccelerator(qVK_F1 + 4, qMOD_SHIFT, qCM_CASCADE);
    addAccelerator(qVK_F1 + 3, qMOD_SHIFT, qCM_TILE);
    // Every menu takes its states from the active program as it opens.
    for (qAppMenu* m : menus_)
        m->setAboutToShow([this] {
            // With no active program only the option checks are refreshed, as they come from the
            // desktop settings and not from a window. The program goes first, so the checks set
            // here have the last word on the option items.
            if (qProgram* p = activeProgram()) p->updateMenus();
            updateOptionChecks();
        });
    // The bars' tool tips read as the menus' hints, with the keys.
    qToolBar::setToolTipProvider(qCommandToolTip);
    if (withBars) {
        makeBars();
        // The document bar with its buttons and boxes; the document that
        // has the focus fills its lists and keeps it in step.
        docBar_->createStrip();
        docBar_->releaseAndGrayAll();
    }
    helpViewer_ = std::make_unique<qHelpViewer>(this);
    showMenuForm(0);
    info_.lastFiles.buildRecentMenu(menu(qMenuId::File), qCM_FIRST_RECENT, nullptr);
    updateOptionChecks();
}

// An allocation that fails leaves a null pointer here instead of throwing, which is why the show
// functions below test their bar before using it.
bool qProgramFrame::makeBars() {
    toolBar_.reset(new (std::nothrow) qProgBar(this));
    docBar_.reset(new (std::nothrow) qDocBar(this));
    statusBar_.reset(new (std::nothrow) qProgStatusBar(this));
    return barsMade();
}

// The windows have to go in the destructor's body: the bars and menus they hold raw pointers to
// are members, and members are destroyed only after the body has run.
qProgramFrame::~qProgramFrame() { destroyAllPrograms(); }

void qProgramFrame::destroyAllPrograms() {
    // The windows go first: each still reports to the bars and menus.
    while (!programs_.empty()) {
        // The window leaves the list, and active_ lets go of it, before it is destroyed. Anything
        // its destructor calls back into the frame then finds no half-destroyed window there. The
        // last opened goes first.
        std::unique_ptr<qProgram> p = std::move(programs_.back());
        programs_.pop_back();
        if (active_ == p.get()) active_ = nullptr;
        p.reset();
    }
}

// The pointers are borrowed and may be null for a frame made without bars. They are handed to each
// program as it is built and must outlive it. The Window menu has a field of its own and is
// therefore left out of the list of menus.
qProgramBars qProgramFrame::bars() {
    qProgramBars b;
    b.toolBar = toolBar_.get();
    b.docBar = docBar_.get();
    b.statusBar = statusBar_.get();
    b.windowMenu = &windowMenu();
    b.editorMenu = editorMenu_;
    for (qAppMenu* m : menus_)
        if (m != &windowMenu()) b.menus.push_back(m);
    b.recentFiles = &info_.lastFiles;
    b.fileMenu = &menu(qMenuId::File);
    return b;
}

void qProgramFrame::updateOptionChecks() {
    menu(qMenuId::Options).checkItem(qCM_VIEW_PROGRAM_BAR, desktop.programBar != 0);
    menu(qMenuId::Options).checkItem(qCM_VIEW_DOCUMENT_BAR, desktop.documentBar != 0);
    menu(qMenuId::Options).checkItem(qCM_VIEW_STATUS_BAR, desktop.statusBar != 0);
    menu(qMenuId::Options).checkItem(qCM_AUTO_SIZE, desktop.panesAutoSize != 0);
    menu(qMenuId::Options).checkItem(qCM_IGNORE_WARNINGS, desktop.ignoreWarnings != 0);
}

// ---------------------------------------------------------------- windows

qProgram* qProgramFrame::adopt(std::unique_ptr<qProgram> program, bool minimized) {
    if (!program) return nullptr;
    if (program->loadStatus != 0) return nullptr;  // unusable: it goes at once
    qProgram* p = program.get();
    // The window is listed before it is shown: onChildActivated ignores a program that find()
    // doesn't know, so an activation during the showing would otherwise be lost.
    programs_.push_back(std::move(program));
    if (minimized) {
        p->minimize();
    } else {
        // A new window takes three quarters of the frame's client area, at
        // the next cascade place inside it (maximised when the others are).
        const zRect area = clientRect();
        // A client area of 1000 by 600 gives a window of 750 by 450. One of 800 by 500 would give
        // 600 by 375 and is raised to the least size, 640 by 420. Multiplying before dividing
        // keeps the fraction from being cut to zero.
        showNewChild(p, std::max(640, area.width() * 3 / 4), std::max(420, area.height() * 3 / 4), maximizeNext_);
    }
    return p;
}

// Works as adopt does, but at a given place. maximizeNext_ is not worked out here: it holds what
// the last newProgram or openProgram found, unless the caller has set it.
qProgram* qProgramFrame::adoptAt(std::unique_ptr<qProgram> program, const zRect& rect, bool minimized) {
    if (!program) return nullptr;
    if (program->loadStatus != 0) return nullptr;
    qProgram* p = program.get();
    programs_.push_back(std::move(program));
    if (minimized) p->minimize();
    else zShowChildAt(*this, p, rect, maximizeNext_);
    return p;
}

qProgram* qProgramFrame::newProgram() {
    ++untitledCount_;
    // This is asked before the new window exists, so that the answer describes the windows already
    // open. The untitled number is used up even if adopt then refuses the program.
    maximizeNext_ = anyChildMaximized();
    return adopt(std::make_unique<qProgram>(this, bars(), nullptr, untitledCount_));
}

qProgram* qProgramFrame::openProgram(const std::string& path, bool quiet) {
    maximizeNext_ = anyChildMaximized();
    return adopt(qProgram::openFile(this, bars(), path, quiet));
}

// The result points into programs_ and is good only until that vector changes. Only addresses are
// compared and the program itself is never touched, so find() can also tell whether a window noted
// earlier is still listed.
std::unique_ptr<qProgram>* qProgramFrame::find(const qProgram* program) {
    for (auto& p : programs_)
        if (p.get() == program) return &p;
    return nullptr;
}

void qProgramFrame::removeNow(qProgram* program) {
    std::unique_ptr<qProgram>* slot = find(program);
    if (!slot) return;
    std::unique_ptr<qProgram> p = std::move(*slot);
    // Moving the owner out has left a null in the list, and this drops it. The list is whole again
    // before the window's destructor runs below.
    programs_.erase(std::remove(programs_.begin(), programs_.end(), nullptr), programs_.end());
    if (active_ == program) active_ = nullptr;
    p.reset();
    // The next window takes over, as closing an MDI child activates the
    // one under it.
    if (!active_) {
        if (auto* c = activeChild()) onChildActivated(c);
        else if (!programs_.empty()) activateChild(programs_.back().get());
    }
}

// The call can come from the window itself, by way of onChildClosed, so destroying it here would
// pull the object from under its own running code. It is queued instead. Until the queue is
// served, dying_ hides it from programWindows(), and a second request for the same window is
// ignored.
void qProgramFrame::destroyProgram(qProgram* program) {
    if (!find(program)) return;
    if (std::find(dying_.begin(), dying_.end(), program) != dying_.end()) return;
    dying_.push_back(program);
    if (active_ == program) active_ = nullptr;
    callSoon([this, program] {
        // The mark is taken off first, because a later window could be allocated at the same
        // address and would then be taken for a dying one. removeNow looks the program up again
        // and does nothing if it has gone meanwhile.
        dying_.erase(std::remove(dying_.begin(), dying_.end(), program), dying_.end());
        removeNow(program);
    });
}

// Windows are closed one after the other, not all or none. If the second of three refuses, the
// first is already on its way out, while the second and third stay open. The list is a copy, so
// each entry is looked up again: a question may let other windows go while it is up.
bool qProgramFrame::closeAll(const std::string& caption) {
    const std::vector<qProgram*> list = programWindows();
    for (qProgram* p : list) {
        if (!find(p)) continue;
        // The questions carry the caption of the command that closes.
        if (!p->queryClose(caption)) return false;
        destroyProgram(p);
    }
    return true;
}

void qProgramFrame::notifyPrinterChanged() {
    for (qProgram* p : programWindows()) p->printerChanged();
}

// The result is a copy, so callers can loop over it while windows are added or closed. Windows
// waiting in dying_ are left out, although programs_ still owns them.
std::vector<qProgram*> qProgramFrame::programWindows() const {
    std::vector<qProgram*> out;
    for (const auto& p : programs_)
        if (p && std::find(dying_.begin(), dying_.end(), p.get()) == dying_.end()) out.push_back(p.get());
    return out;
}

qProgram* qProgramFrame::activeProgram() const { return active_; }

void qProgramFrame::programActivated(qProgram* program) { active_ = program; }

// A child that is no program, or a program not in the list, leaves active_ as it was. This keeps
// active_ from picking up a window that removeNow or destroyAllPrograms has already taken out.
void qProgramFrame::onChildActivated(zMDIChildFrame* child) {
    auto* p = dynamic_cast<qProgram*>(child);
    if (p && !find(p)) p = nullptr;
    if (p) active_ = p;
}

void qProgramFrame::onChildClosed(zMDIChildFrame* child) {
    if (auto* p = dynamic_cast<qProgram*>(child)) destroyProgram(p);
}

void qProgramFrame::onSystemColorsChanged() {
    // The automatic colours follow the desktop: the editors' where their
    // code says automatic, the documents' foreground and background always.
    qEditorOptions& editor = qProgEditor::options();
    // The editor options are shared by all windows, so they are brought up to date before any
    // window is told to refresh. The mark bitmap is remade after the colours, and only once there
    // is a screen font.
    editor.refreshAutoColors();
    if (editor.screenFont) editor.markBitmap = editor.makeMarkBitmap();
    qDocumentPane::resetColorOptions();
    for (qProgram* p : programWindows()) p->refreshColors();
}

void qProgramFrame::onFontsChanged() {
    for (qProgram* p : programWindows()) p->reloadFonts();
}

bool qProgramFrame::onClose() {
    qLastPrograms& list = info_.programs;
    // The list is emptied and refilled before closeAll, because a window that has agreed to close
    // no longer appears in programWindows() and couldn't be remembered afterwards. If a window
    // refuses, the settings file isn't written and the help stays open.
    list.count = 0;
    list.cursor = -1;
    for (qProgram* p : programWindows()) p->rememberOpenProgram();
    if (!closeAll("Exit")) return false;
    if (writeSettingsOnClose) info_.writeIniFile();
    // The application no longer needs the help file: its viewer closes.
    helpFile.quit();
    return true;
}

// ---------------------------------------------------------------- commands

bool qProgramFrame::isGuardedCommand(int id) {
    // The options test relies on the numeric order of the ids: any command numbered between
    // qCM_EDITOR_OPTIONS and qCM_IGNORE_WARNINGS is guarded too.
    return id == qCM_NEW || id == qCM_OPEN || id == qCM_PRINTER_SETUP ||
           (id >= qCM_EDITOR_OPTIONS && id <= qCM_IGNORE_WARNINGS) || id == qCM_DICTIONARY ||
           id == qCM_CHARACTER_MAP;
}

bool qProgramFrame::memoryGuard() {
    if (availableMemory() >= kMemoryGuardBytes) return true;
    qHMessage("Memory is very low.  \nOperation aborted.   ", qProductWord, this);
    return false;
}

void qProgramFrame::fileOpen() {
    // The five kinds a program window opens; after a file that would not
    // load, the dialog asks again starting from it.
    const std::vector<qFileFilter> filters = {{"Program (*.tav)", "*.tav"},
                                              {"Program Backup (*.qbk)", "*.qbk"},
                                              {"Report (*.rep)", "*.rep"},
                                              {"Draft (*.drf)", "*.drf"},
                                              {"All (*.*)", "*.*"}};
    std::string initial = openFolder + "*.tav";
    // The loop ends on a cancel, an empty path or a file that opened. openPathProbe, when set,
    // answers in place of the dialog.
    for (;;) {
        std::string path = initial;
        if (openPathProbe) path = openPathProbe();
        else if (!qUI().fileDialog(qFileDialogKind::Open, "Open", initial, filters, path, this)) return;
        if (path.empty()) return;
        const std::size_t slash = path.rfind('/');
        // The slash is kept, so that the next "*.tav" can be appended directly: "/work/a.tav"
        // leaves "/work/". The folder is remembered even if the file then fails to load.
        if (slash != std::string::npos) openFolder = path.substr(0, slash + 1);
        if (openProgramFile(path, false, false)) return;
        initial = path;
    }
}

int qProgramFrame::openProgramFile(const std::string& path, bool /*minimized*/, bool quiet) {
    qProgram* p = path.empty() ? newProgram() : openProgram(path, quiet);
    return p ? 1 : 0;
}

void qProgramFrame::printerSetup() {
    qPrintManager* manager = printManager();
    if (!manager || !manager->ready()) {
        qIMessage("No Printers Installed!\nUse Operating System\nto install a printer.", "Printer Setup", this);
        return;
    }
    manager->printerSetup();
    // The windows follow once the dialog's work is done.
    printerChangePending = true;
    callSoon([this] {
        if (!printerChangePending) return;
        printerChangePending = false;
        notifyPrinterChanged();
    });
}

void qProgramFrame::showAbout() {
    qIMessage(qAboutText(), "About Tavoret", this);
}

// Brings the bar in line with the desktop flag and can be called repeatedly: stripBuilt() prevents
// a second strip. The contents are built before the bar expands and removed before it collapses.
// The other two bars follow the same pattern.
void qProgramFrame::showProgramBar() {
    if (!toolBar_) return;
    if (desktop.programBar) {
        if (!toolBar_->stripBuilt()) toolBar_->createStrip();
        toolBar_->expand();
    } else {
        toolBar_->destroyStrip();
        toolBar_->collapse();
    }
}

void qProgramFrame::showDocumentBar() {
    if (!docBar_) return;
    if (desktop.documentBar) {
        if (!docBar_->stripBuilt()) docBar_->createStrip();
        docBar_->expand();
    } else {
        docBar_->destroyStrip();
        docBar_->collapse();
    }
}

void qProgramFrame::showStatusBar() {
    if (!statusBar_) return;
    if (desktop.statusBar) {
        if (!statusBar_->lineBuilt()) statusBar_->createLine();
        statusBar_->expand();
    } else {
        statusBar_->destroyLine();
        statusBar_->collapse();
    }
}

void qProgramFrame::showBars() {
    showProgramBar();
    showDocumentBar();
    showStatusBar();
}

// A command is offered in turn to the frame's own cases, the recent files, the base class and the
// active program; the first to take it ends the search. 1 means handled, which includes a command
// refused for want of memory or cancelled by the user. 0 is returned when no program is active to
// take what is left.
int qProgramFrame::onCommand(int id, int code) {
    // Commands that build windows or dialogs first ask for memory.
    if (isGuardedCommand(id) && !memoryGuard()) return 1;
    switch (id) {
        case qCM_NEW: openProgramFile(std::string(), false, false); return 1;
        case qCM_OPEN: fileOpen(); return 1;
        case qCM_CLOSE_ALL: closeAll(); return 1;
        case qCM_EXIT:
            // After the closing questions the loop ends, and with it the
            // process; a Cancel keeps everything open.
            if (onClose()) {
                hide();
                zApp::instance().quit(0);
            }
            return 1;
        case qCM_AUTO_SIZE:
            desktop.panesAutoSize = desktop.panesAutoSize ? 0 : 1;
            updateOptionChecks();
            return 1;
        case qCM_IGNORE_WARNINGS:
            desktop.ignoreWarnings = desktop.ignoreWarnings ? 0 : 1;
            // Each window keeps its own copy of this setting, so the change has to be passed on to
            // those already open.
            for (qProgram* p : programWindows()) p->ignoreCompilerWarnings = desktop.ignoreWarnings != 0;
            updateOptionChecks();
            return 1;
        case qCM_PRINTER_SETUP: printerSetup(); return 1;
        case qCM_EDITOR_OPTIONS: editEditorOptions(); return 1;
        case qCM_DOCUMENT_OPTIONS: editDocumentOptions(); return 1;
        case qCM_DICTIONARY:
            if (dictionaryCommand) dictionaryCommand();
            setFocus();
            return 1;
        case qCM_CHARACTER_MAP: openCharMap(); return 1;
        case qCM_HELP_CONTENTS: {
            // Help on the selected message, else the contents.
            qProgram* p = activeProgram();
            if (!p || !p->helpOnMessage()) showHelpContents();
            return 1;
        }
        case qCM_HELP_SEARCH: {
            // Help on the keyword at the module editor's caret, else the
            // help's search.
            qProgram* p = activeProgram();
            if (!p || !p->helpOnKeyword()) showHelpSearch();
            return 1;
        }
        case qCM_ABOUT: showAbout(); return 1;
        case qCM_VIEW_PROGRAM_BAR:
            desktop.programBar = desktop.programBar ? 0 : 1;
            showProgramBar();
            updateOptionChecks();
            return 1;
        case qCM_VIEW_DOCUMENT_BAR:
            desktop.documentBar = desktop.documentBar ? 0 : 1;
            showDocumentBar();
            updateOptionChecks();
            return 1;
        case qCM_VIEW_STATUS_BAR:
            desktop.statusBar = desktop.statusBar ? 0 : 1;
            showStatusBar();
            updateOptionChecks();
            return 1;
        case qCM_CASCADE: return qMDIAppFrame::onCommand(zCMD_MDI_CASCADE, code);
        case qCM_TILE: return qMDIAppFrame::onCommand(zCMD_MDI_TILE, code);
        case qCM_MINIMIZE_ALL:
            for (qProgram* p : programWindows()) p->minimize();
            return 1;
        case qCM_ARRANGE: return qMDIAppFrame::onCommand(zCMD_MDI_ARRANGE, code);
        default: break;
    }
    // The ids map to list places 0 to maxFiles - 1. An empty place still counts as handled, so the
    // id isn't passed on to the base class or the program.
    if (id >= qCM_FIRST_RECENT && id < qCM_FIRST_RECENT + qLastFiles::maxFiles) {
        const std::string path = info_.lastFiles.at(id - qCM_FIRST_RECENT);
        if (!path.empty()) openProgramFile(path, false, false);
        return 1;
    }
    if (qMDIAppFrame::onCommand(id, code)) return 1;
    if (qProgram* p = activeProgram()) return p->onCommand(id, code);
    return 0;
}

void qProgramFrame::editEditorOptions() {
    if (!qProgEditor::options().edit(this)) return;
    for (qProgram* p : programWindows()) p->applyEditorOptions();
}

void qProgramFrame::editDocumentOptions() {
    if (!qDocumentPane::editOptions(this)) return;
    for (qProgram* p : programWindows()) p->applyDocumentOptions();
}

// ---------------------------------------------------------------- services

zMenu* qProgramFrame::menuHolding(int id) const {
    // The search follows the order of qMenuId, so an id held by two menus is answered by the first
    // of them.
    for (qAppMenu* m : menus_)
        if (m && m->hasItem(id)) return m;
    return nullptr;
}

void qProgramFrame::setProgramMenus() { showMenuForm(0); }
void qProgramFrame::setDocumentMenus() { showMenuForm(1); }

// Only form 1 is the document's; any other value gives the program editor's form. Items are shown
// or hidden rather than rebuilt, so switching back and forth loses no entries.
void qProgramFrame::showMenuForm(int form) {
    menuForm = form;
    const bool document = form == 1;
    for (qMenuId id : {qMenuId::Insert, qMenuId::Format, qMenuId::Tools}) setMenuShown(&menu(id), document);
    qAppMenu& edit = menu(qMenuId::Edit);
    edit.setItemShown(qCM_DELETE_LINE, !document);
    edit.setItemShown(qCM_BLOCK, !document, true);
    edit.setItemShown(qCM_FOLD, !document);
    qAppMenu& search = menu(qMenuId::Search);
    search.setItemShown(qCM_GO_LINE, !document);
    search.setItemShown(qCM_SEARCH_EXEC_POINT, !document);
    search.setItemShown(qCM_GO_PAGE, document);
    // The document's view options are grayed in the program editor's form.
    for (int id = qCM_VIEW_RULER; id <= qCM_UNITS_CM; ++id) menu(qMenuId::Options).enableItem(id, document);
}

void qProgramFrame::addRecentFile(const std::string& path) {
    if (!path.empty()) info_.lastFiles.buildRecentMenu(menu(qMenuId::File), qCM_FIRST_RECENT, path.c_str());
}

qLastPrograms& qProgramFrame::programsToReopen() { return info_.programs; }

// Stops at the first window that answers 0, and the windows after it are not told. The sender is
// brought back to the front in either case, as the others may have come forward meanwhile; it is
// looked up first because it may be null or no longer listed.
int qProgramFrame::broadcastFileSaved(qProgram* sender, const std::string& path) {
    int all = 1;
    for (qProgram* p : programWindows()) {
        if (p == sender) continue;
        if (!p->notifyFileSaved(sender, path)) {
            all = 0;
            break;
        }
    }
    if (sender && find(sender)) activateChild(sender);
    return all;
}

int qProgramFrame::showHelpContents() { return helpFile.showContents(); }
int qProgramFrame::showHelpSearch() { return helpFile.showSearch(); }
int qProgramFrame::showHelpKeyword(const std::string& keyword) { return helpFile.showKeyword(keyword); }
int qProgramFrame::showHelpTopic(int topic) { return helpFile.showTopic(topic); }
int qProgramFrame::showHelpPopup(int topic) { return helpFile.showPopup(topic); }

// The probe, when set, replaces the system's figure, and with it what memoryGuard() decides.
uint64_t qProgramFrame::availableMemory() const {
    return memoryProbe ? memoryProbe() : qMainFrame::availableMemory();
}
