// The main frame's life: start-up (splash, global objects, placement,
// reopening), the program windows' placement and numbering, the menu reset,
// the closing questions and shut-down (settings written, globals gone).
#include "shell/qmain.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "doceditor/editor/qdocoptions.h"
#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdate.h"
#include "docmodel/qfacelist.h"
#include "editors/panes/qprogeditor.h"
#include "equations/display/qeqeditor.h"
#include "equations/panes/qeqpanes.h"
#include "equations/qeqeditorenv.h"
#include "equations/qeqeditoroptions.h"
#include "foundation/qmessage.h"
#include "foundation/qtavinfo.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zframestate.h"
#include "platform/qt/zsplash.h"
#include "program/panes/qprogcommands.h"
#include "program/panes/qprogram.h"
#include "shell/qaboutdlg.h"
#include "shell/qdictdlg.h"
#include "shell/qspeller.h"
#include "ui/qblockdisp.h"
#include "ui/qdocbar.h"
#include "ui/qinsertmode.h"
#include "ui/qprintmanager.h"
#include "ui/qprinterdisplay.h"
#include "ui/qprogbar.h"
#include "ui/qstatusbar.h"

namespace {

int64_t steadyMs() {
    return zApp::instance().now();
}

// A path as the programs list keeps it: absolute and normal, its letters
// as they are (two paths name the same program only when they are equal).
std::string absolutePath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path a = std::filesystem::absolute(path, ec);
    return ec ? path : a.lexically_normal().string();
}

// A day as one number, to notice that the local date changed.
int localDateStamp(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

std::string defaultPdfPrinterPath() {
    const std::string home = qHomeFolder();
    return (home.empty() ? std::string("./") : home) + "Tavoret.pdf";
}

}  // namespace

std::string qMain::failureText(int code) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%4x", static_cast<unsigned>(code));
    return std::string("Error while initializing ") + qProductWord + ": Quitting!" + "\n[" + hex + "]   ";
}

qMain::qMain(qTavInfo& info, qStartup startup)
    : qProgramFrame(info, qProductWord, false), startup_(std::move(startup)) {
    // The settings file is written when the frame goes, with the options.
    writeSettingsOnClose = false;
    const auto clock = [this] { return startup_.clock ? startup_.clock() : steadyMs(); };
    setText(std::string(qProductWord) + " Pro");
    // The splash shows at least a second, counted from before it is built.
    const int64_t splashDeadline = clock() + kSplashMs;
    auto splash = std::make_unique<zSplashWindow>(8003);
    splash->show();
    startupCode_ = createGlobals();
    zSetIconResource(*this, 3110);
    zSetApplicationIconResource(3110);
    if (startupCode_ != 0) {
        splash.reset();
        qHMessage(failureText(startupCode_), qProductWord, this);
        zApp::instance().quit(0);
        return;
    }
    scheduleMenuReset();
    // Waiting lets the loop run (paints, the splash) without spinning.
    for (int64_t now = clock(); now >= 0 && now < splashDeadline; now = clock())
        zWaitFor(static_cast<int>(splashDeadline - now));
    splash.reset();
    place();
    showBars();
    runPendingMenuReset();
    reopenPrograms();
    // File Open starts in the samples beside the executable, or in the
    // active program's folder.
    qProgram* active = activeProgram();
    if (!active || active->untitledNumber != 0) openFolder = info.installDirectory + "Samples/";
    else active->getFolder(openFolder);
    // The session's end asks the windows; the date fields follow the
    // local date.
    zSetSessionEndHandler([this] { return queryEndSession(); });
    dateStamp_ = localDateStamp(startup_.dateClock ? startup_.dateClock() : std::time(nullptr));
    dateTimer_ = zApp::instance().addTimer(60000, 60000, [this] { checkDate(); });
}

qMain::~qMain() {
    zApp& app = zApp::instance();
    if (dateTimer_) app.removeTimer(dateTimer_);
    zSetSessionEndHandler(nullptr);
    if (idleTask_) app.removeIdleTask(this);
    // The windows go while the options, fonts and bars they use are there.
    destroyAllPrograms();
    destroyGlobals();
}

// ------------------------------------------------------------ global objects

int qMain::createGlobals() {
    int code = qSTARTUP_BASE;
    const auto failing = [this](int bit) { return (startup_.failing & bit) != 0; };
    // The settings store is the caller's; the install folder and settings
    // file are found when it is made.
    if (failing(qSTARTUP_SETTINGS)) code |= qSTARTUP_SETTINGS;
    // The default printer of the desktop, else a PDF file that stands in
    // for one.
    if (!failing(qSTARTUP_PRINT_MANAGER)) {
        printManager_.reset(new (std::nothrow) qPrintManager());
        // Without a print system Qt's printer is a PDF writer with no file
        // to write: it names no device and every job fails, so it is no
        // printer either.
        const bool named = printManager_ && printManager_->ready() && printManager_->printerDisplay() &&
                           !printManager_->printerDisplay()->deviceName().empty();
        if (printManager_ && !named) {
            const std::string pdf = startup_.pdfPrinterPath.empty() ? defaultPdfPrinterPath() : startup_.pdfPrinterPath;
            printManager_.reset(new (std::nothrow) qPrintManager(std::make_unique<qPrinterDisplay>(pdf)));
            if (printManager_) printManager_->askForPdfFileEachJob = true;
        }
        // A print into a PDF file says on the status line where it went,
        // and the line keeps it a few seconds: the pane the progress box
        // gives the focus back to names itself there again.
        if (printManager_)
            printManager_->statusMessage = [this](const std::string& text) {
                if (barsMade()) statusBar().holdMessage(text, kPrintedMessageMs);
            };
    }
    if (!printManager_) code |= qSTARTUP_PRINT_MANAGER;
    if (failing(qSTARTUP_CLIPBOARD)) code |= qSTARTUP_CLIPBOARD;
    if (!failing(qSTARTUP_EQUATIONS)) {
        eqStartService();
        // Equations are edited in the equation dialog.
        eqInstallDialog();
        equationsStarted_ = true;
    }
    const qEqEditor* equations = qEqEditor::current();
    if (!equations || equations->isReady() != 1) code |= qSTARTUP_EQUATIONS;
    if (failing(qSTARTUP_DATE)) code |= qSTARTUP_DATE;
    else qDate::global().buildTexts();
    if (!failing(qSTARTUP_SPELLER)) speller_.reset(new (std::nothrow) qSpeller());
    if (!speller_) code |= qSTARTUP_SPELLER;
    // The option objects with their defaults (the editor's makes the block
    // marks' bitmap).
    qEditorOptions& editor = qProgEditor::options();
    editor.makeDefaults();
    docEditorEnv().options.makeDefaults();
    if (failing(qSTARTUP_OPTIONS) || editor.markBitmap == 0 || docEditorEnv().options.built == 0)
        code |= qSTARTUP_OPTIONS;
    if (failing(qSTARTUP_MENUS)) code |= qSTARTUP_MENUS;
    if (failing(qSTARTUP_BARS) || !makeBars() || toolBar().itemCount() == 0 || docBar().itemCount() == 0)
        code |= qSTARTUP_BARS;
    if (code != qSTARTUP_BASE) return code;

    if (equationsStarted_) qEqEditor::current()->refreshFonts();
    // The option lines, in the order they are written back.
    desktop.read(info());
    editor.read(info());
    docEditorEnv().options.read(info());
    dictionary.read(info());
    readEqEditorOptions(eqEditorEnv().options, info());
    for (qProgram* p : programWindows()) p->ignoreCompilerWarnings = desktop.ignoreWarnings != 0;
    // Personal dictionaries live in the user's data folder: the install
    // folder may be read-only.
    dictFolder_ = spellerDataFolder();
    speller_->setDictionaryPaths(dictFolder_, dictionary);
    setTheSpeller(speller_.get());
    docEditorEnv().speller.service = speller_.get();
    dictionaryCommand = [this] { openDictionariesDialog(speller_.get(), dictFolder_, dictionary); };
    setPrintManager(printManager_.get());
    // What the documents take from the shell.
    qDocEditorEnv& env = docEditorEnv();
    env.installDir = info().installDirectory;
    env.statusBar = &statusBar();
    env.docBar = &docBar();
    env.insertMode = qAppInsertMode();
    qSetInsertModeBar(&statusBar());
    env.printerFacts = [] {
        qPrinterFacts f;
        qPrintManager* manager = printManager();
        qPrinterDisplay* display = manager ? manager->printerDisplay() : nullptr;
        if (!manager || !manager->ready() || !display) return f;
        f.ready = 1;
        f.dpiX = display->logPixelsX();
        f.dpiY = display->logPixelsY();
        f.printableWidth = f.pageWidth = display->deviceSize().cx;
        f.printableHeight = f.pageHeight = display->deviceSize().cy;
        f.name = display->deviceName();
        return f;
    };
    env.equationReady = [] {
        const qEqEditor* service = qEqEditor::current();
        return service && service->isReady() == 1;
    };
    return 0;
}

void qMain::destroyGlobals() {
    // After a failed start-up the options hold their defaults, not what
    // the user stored: the settings file stays as it was.
    if (startupCode_ == 0) {
        // The whole file is collected first and then replaces the old one
        // in one step: a full disk keeps the old settings, and says so.
        info().beginRewrite();
        info().writeIniFile();
        desktop.write(info());
        qProgEditor::options().write(info());
        docEditorEnv().options.write(info());
        dictionary.write(info());
        writeEqEditorOptions(eqEditorEnv().options, info());
        std::string reason;
        if (!info().commitRewrite(&reason))
            qEMessage("Unable to save the settings to " + info().settingsFile + ": " + reason +
                          "\nThe settings of the last session are kept.",
                      "Tavoret");
    }
    qDocEditorEnv& env = docEditorEnv();
    env.statusBar = nullptr;
    env.docBar = nullptr;
    env.printerFacts = nullptr;
    env.equationReady = nullptr;
    env.speller.service = nullptr;
    qSetInsertModeBar(nullptr);
    dictionaryCommand = nullptr;
    if (speller_) {
        speller_->close();
        setTheSpeller(nullptr);
        speller_.reset();
    }
    if (printManager() == printManager_.get()) setPrintManager(nullptr);
    printManager_.reset();
    if (equationsStarted_) eqStopService();
    equationsStarted_ = false;
    // The options' fonts and the block marks' bitmap go before the toolkit.
    qProgEditor::options().releaseFonts();
    destroyBlockMarkBitmap();
}

// ------------------------------------------------------------ placement

void qMain::place() {
    int32_t maximized = desktop.maximized;
    int32_t l = desktop.left, t = desktop.top, r = desktop.right, b = desktop.bottom;
    const zSize screen = zApp::instance().screenSize();
    const int sw = screen.cx > 0 ? screen.cx : 640, sh = screen.cy > 0 ? screen.cy : 480;
    // A first start, or a rectangle the screen no longer shows: the default
    // place, maximised. Restored, the frame is 640 by 480 at the work
    // area's top-left corner, its title bar and border included (the area
    // smaller: no larger than the area), so that the title bar can be
    // reached to move it or to maximise it again.
    if (t >= sh || l >= sw || b < 1 || r < 1) {
        const zRect area = zApp::instance().workArea();
        const zRect whole = area.isEmpty() ? zRect{0, 0, sw, sh} : area;
        zPlaceFrame(*this, zRect{whole.left, whole.top, whole.left + std::min(640, whole.width()),
                                 whole.top + std::min(480, whole.height())});
        maximized = 1;
    } else {
        moveResize(l, t, r - l, b - t);
    }
    if (maximized) zShowMaximized(*this);
    else zShowNormal(*this);
    zApp::instance().processEvents();
}

void qMain::recordPlacement() {
    // The rectangle the frame has when neither maximised nor minimised.
    const zRect r = zNormalGeometry(*this);
    desktop.setPlacement(zIsMaximized(*this) ? 1 : 0, r.left, r.top, r.right, r.bottom);
}

// ------------------------------------------------------------ programs

void qMain::reopenPrograms() {
    std::vector<std::string> named;
    for (const std::string& p : startup_.paths) named.push_back(absolutePath(p));
    const auto isNamed = [&named](const std::string& path) {
        for (const std::string& n : named)
            if (n == path) return true;
        return false;
    };
    bool nothingOpened = true;
    qLastPrograms& list = info().programs;
    // The list holds the active program first: opened last, it ends on top.
    const int count = list.count;
    const int kept = std::max(0, std::min(count, qLastPrograms::maxPrograms));
    std::vector<std::string> stored(list.slots, list.slots + kept);
    std::vector<qOpenTabs> tabs(list.tabs, list.tabs + kept);
    for (int i = static_cast<int>(stored.size()) - 1; i >= 0; --i) {
        list.cursor = i;
        const std::string entry = absolutePath(stored[static_cast<std::size_t>(i)]);
        if (isNamed(entry)) continue;
        const int before = programCount();
        if (openProgramFile(entry, !named.empty(), true) && programCount() > 0) nothingOpened = false;
        // The module tabs it had open come back with it.
        if (programCount() > before) programWindows().back()->restoreOpenTabs(tabs[static_cast<std::size_t>(i)]);
    }
    bool first = true;
    // A program the user named is looked for: a wrong name says so.
    for (const std::string& path : named) {
        if (first) cascadeX_ = cascadeY_ = 0;
        first = false;
        if (openProgramFile(path, false, false) && programCount() > 0) nothingOpened = false;
    }
    if (nothingOpened && programCount() == 0) openProgramFile(std::string(), false, true);
}

int qMain::nextUntitledNumber() const {
    int highest = 0;
    for (qProgram* p : programWindows()) highest = std::max(highest, static_cast<int>(p->untitledNumber));
    return highest + 1;
}

int qMain::openProgramFile(const std::string& path, bool minimized, bool quiet) {
    if (!memoryGuard()) return 1;
    if (menuResetPending_) {
        zApp::instance().beep();
        return 1;
    }
    const zRect area = clientRect();
    if (cascadeX_ > kCascadeLimit) cascadeX_ = cascadeY_ = 0;
    const zRect rect{area.left + cascadeX_, area.top + cascadeY_, area.right + cascadeX_ - kCascadeLimit,
                     area.bottom + cascadeY_ - kCascadeLimit};
    std::unique_ptr<qProgram> made;
    // A window or a file too large for the memory left is given up whole
    // (what was made of it goes with the exception), with the box of a
    // window that could not be made.
    try {
        if (path.empty()) {
            made.reset(new (std::nothrow) qProgram(this, bars(), nullptr, nextUntitledNumber()));
        } else {
            // A file that cannot be read: the reason was shown (unless
            // quiet and missing), and File Open asks again.
            made = qProgram::openFile(this, bars(), absolutePath(path), quiet);
            if (!made) return 0;
        }
    } catch (const std::bad_alloc&) {
        made.reset();
    } catch (const std::length_error&) {
        made.reset();
    }
    if (!made) {
        qEMessage("Unable to open program!\nMemory allocation error.\n[8002]", qProductWord, this);
        return 1;
    }
    made->ignoreCompilerWarnings = desktop.ignoreWarnings != 0;
    // A window opened minimised gets its cascade place all the same: it
    // comes back there when the user restores it.
    if (minimized && made->loadStatus == 0) made->moveResize(rect.left, rect.top, rect.width(), rect.height());
    qProgram* p = adoptAt(std::move(made), rect, minimized);
    if (!p) return 0;
    cascadeX_ += kCascadeStep;
    cascadeY_ += kCascadeStep;
    return 1;
}

bool qMain::queryCloseAll(const std::string& caption, bool remember) {
    qLastPrograms& list = info().programs;
    qProgram* active = activeProgram();
    if (remember) {
        list.count = 0;
        list.cursor = -1;
        if (active) {
            if (!active->queryClose(caption)) return false;
            active->rememberOpenProgram();
        }
    }
    for (qProgram* p : programWindows()) {
        if (!(remember && p == active)) {
            if (!p->queryClose(caption)) return false;
            if (remember) p->rememberOpenProgram();
        }
        destroyProgram(p);
    }
    return true;
}

void qMain::onFontsChanged() {
    qPrinterDisplay* printer = printManager_ && printManager_->ready() ? printManager_->printerDisplay() : nullptr;
    const int index = printer ? printer->fontIndex() : -1;
    const std::string kept = index >= 0 && index < g_fontComboBox.count() ? g_fontComboBox.at(index) : std::string();
    fillFontList();
    docBar().reloadFontList();
    if (!kept.empty()) printer->moveFontIndex(g_fontComboBox.selectString(kept));
    if (equationsStarted_ && qEqEditor::current()) qEqEditor::current()->refreshFonts();
    qProgramFrame::onFontsChanged();
}

int qMain::onCommand(int id, int code) {
    if (id == qCM_CLOSE_ALL) {
        queryCloseAll("Close All", false);
        return 1;
    }
    return qProgramFrame::onCommand(id, code);
}

bool qMain::onClose() {
    recordPlacement();
    if (!queryCloseAll("Exit", true)) return false;
    helpFile.quit();
    return true;
}

bool qMain::queryEndSession() { return onClose(); }

void qMain::showAbout() { qAboutDlg about(this); }

void qMain::destroyProgram(qProgram* program) {
    const bool had = !programWindows().empty();
    qProgramFrame::destroyProgram(program);
    if (had && programWindows().empty()) scheduleMenuReset();
}

// ------------------------------------------------------------ menu reset

void qMain::scheduleMenuReset() {
    menuResetPending_ = true;
    if (!idleTask_) {
        idleTask_ = true;
        zApp::instance().addIdleTask(this, [this] {
            runPendingMenuReset();
            if (printerChangePending) {
                printerChangePending = false;
                notifyPrinterChanged();
            }
            // Once: the task goes after its first run.
            idleTask_ = false;
            zApp::instance().removeIdleTask(this);
            return 0;
        });
    }
    setProgramMenus();
    cascadeX_ = cascadeY_ = 0;
}

void qMain::runPendingMenuReset() {
    if (!menuResetPending_) return;
    resetMenus();
    menuResetPending_ = false;
}

void qMain::resetMenus() {
    // The module entries of the Window menu go with the last program.
    zMenu& window = windowMenu();
    for (int id = qCM_FIRST_MODULE; id <= qCM_LAST_MODULE && window.hasItem(id); ++id) window.deleteItem(id);
    for (const auto& [first, last] :
         {std::pair{8101, 8154}, {8201, 8213}, {8301, 8311}, {8401, 8416}, {8508, 8514}, {9501, 9599}})
        enableRange(first, last, false);
    for (int id : {qCM_NEW, qCM_OPEN, qCM_PRINTER_SETUP, qCM_EXIT}) enableItem(id, true);
    enableRange(qCM_FIRST_RECENT, qCM_FIRST_RECENT + 10, true);
    qToolBar& bar = toolBar();
    for (int i = 0; i < bar.itemCount(); ++i) bar.enableButton(i, false);
    for (int i : {0, 1, 29}) bar.enableButton(i, true);
    if (desktop.flagC) docBar().releaseAndGrayAll();
    else docBar().collapse();
    statusBar().clearAll();
}

// ------------------------------------------------------------ broadcasts

void qMain::checkDate() {
    const int today = localDateStamp(startup_.dateClock ? startup_.dateClock() : std::time(nullptr));
    if (today == dateStamp_) return;
    dateStamp_ = today;
    qDate::global().buildTexts();
    for (qProgram* p : programWindows()) p->repaintDocuments();
}
