// Print management: the Print dialog's results, Printer Setup and the print
// job in idle time under its modal progress box.
#include "ui/qprintmanager.h"

#include <filesystem>
#include <new>

#include "foundation/qmessage.h"
#include "platform/qui.h"
#include "platform/qt/zpane.h"
#include "platform/qt/zprintjob.h"
#include "ui/qgotodlg.h"
#include "ui/qprintdlg.h"
#include "ui/qprintstatusdlg.h"

namespace {
qPrintManager* gManager = nullptr;
}

qPrintManager* printManager() { return gManager; }
qPrintManager* setPrintManager(qPrintManager* manager) {
    qPrintManager* before = gManager;
    gManager = manager;
    return before;
}

qPrintManager::qPrintManager()
    : qPrintManager(std::unique_ptr<qPrinterDisplay>(new (std::nothrow) qPrinterDisplay())) {}

qPrintManager::qPrintManager(std::unique_ptr<qPrinterDisplay> display) {
    status = 1024;
    if (!display) {
        status = kNoDisplay;
    } else if (display->ok()) {
        status = kReady;
        display_ = std::move(display);
    } else {
        status = kNoDeviceContext;
    }
}

qPrintManager::~qPrintManager() = default;

void qPrintManager::runPrintDialog(zWindow* parent, int form, const char* title) {
    if (status != kReady) {
        qEMessage("Printer driver not found", "Print");
        return;
    }
    qPrintDlg dlg(parent, this, form, title);
    printRequested = dlg.ok() ? 1 : 0;
    if (dlg.ok()) {
        rangeAll = dlg.range == qPrintDlg::kAll;
        rangeSelection = dlg.range == qPrintDlg::kSelection;
        rangeCurrentPage = dlg.range == qPrintDlg::kCurrentPage;
        fromPage = decimalTextValue(dlg.fromText);
        toPage = decimalTextValue(dlg.toText);
    }
}

void qPrintManager::askPrintEditor(zWindow* parent) {
    runPrintDialog(parent, qPrintDlg::kEditorForm, "Print Editor's Content");
}

void qPrintManager::askPrintDocument(zWindow* parent) {
    runPrintDialog(parent, qPrintDlg::kDocumentForm, "Print Document");
}

void qPrintManager::printerSetup() {
    if (status != kReady) {
        qEMessage("Printer driver not found", "Printer Setup");
        return;
    }
    display_->setupDialog(nullptr);
}

bool qPrintManager::askForPdfFile() {
    // The file offered: the program's own, else the last one printed or the
    // one the display was made with; never written without the user naming
    // it.
    const std::filesystem::path offered(offeredPdf_.empty() ? display_->pdfFile() : offeredPdf_);
    std::string name = offered.filename().string();
    if (name.empty()) name = "Tavoret.pdf";
    std::string folder = offered.parent_path().string();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::string path;
    if (!qUI().fileDialog(qFileDialogKind::Save, "Print to File", folder + name, {{"PDF Files (*.pdf)", "*.pdf"}},
                          path, nullptr) ||
        path.empty())
        return false;
    if (std::filesystem::path(path).extension().empty()) path += ".pdf";
    display_->setPdfFile(path);
    return true;
}

void qPrintManager::createPrintJob(zPane* pane, const std::string& title, int pageOffset) {
    // An offer is for this job only, asked for or not.
    struct TakeOffer {
        std::string& offer;
        ~TakeOffer() { offer.clear(); }
    } takeOffer{offeredPdf_};
    if (status == kReady && pane) {
        const bool toFile = askForPdfFileEachJob && display_->isPdfFile();
        if (toFile && !askForPdfFile()) return;
        display_->currentPage = 1;
        const int pages = printOn(*display_, pane, title, pageOffset, display_->currentPage);
        if (pages != -2) {
            if (toFile && pages >= 0 && statusMessage) statusMessage("Printed to " + display_->pdfFile());
            return;
        }
    }
    qIMessage("Cannot Create Print Job", "Print");
}

int qPrintManager::createPrintJobOn(zDisplay& target, zPane* pane, const std::string& title, int pageOffset) {
    if (!pane) return -1;
    const int pages = printOn(target, pane, title, pageOffset, 1);
    return pages < 0 ? -1 : pages;
}

// Answers the pages printed, -1 when aborted, -2 when the job could not be
// made or started.
int qPrintManager::printOn(zDisplay& target, zPane* pane, const std::string& title, int pageOffset, int firstPage) {
    std::unique_ptr<qPrintStatusDlg> dlg(new (std::nothrow) qPrintStatusDlg(pane, 4109, title, pageOffset));
    if (!dlg || !dlg->built()) return -2;
    std::unique_ptr<zPrintJob> job(new (std::nothrow) zPrintJob(*pane, target, "Tavoret - " + title));
    if (!job) return -2;
    lastJobTitle_ = job->title();
    dlg->attachJob(job.get());
    statusDlg_ = dlg.get();
    qPrintStatusDlg* box = dlg.get();
    const bool started = job->start(
        firstPage, [box](int n) { box->showPage(n); },
        [box] {
            // The job is over: the box goes (when it runs modally, its loop
            // ends; when the job ended before the loop began, it is not run).
            box->attachJob(nullptr);
            box->endDialog(0);
        });
    if (started && job->running()) dlg->runModal();
    // A box closed some other way while the job still ran ends the job.
    if (job->running()) job->abort();
    statusDlg_ = nullptr;
    if (!started) return -2;
    return job->aborted() ? -1 : job->pagesPrinted();
}
