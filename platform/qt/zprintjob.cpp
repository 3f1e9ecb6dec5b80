// The print loop: push the printer display on the pane, one band (the
// whole page) a page, pop it whatever happens. In idle mode each idle
// moment prints one page; an abort that arrives while a page prints (from
// a handler the page's drawing let run) waits for that page to end.
#include "platform/qt/zprintjob.h"

#include "platform/qt/zapp.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zpane.h"

zPrintJob::zPrintJob(zPane& pane, zDisplay& printer, const std::string& title)
    : pane_(pane), printer_(printer), title_(title) {}

zPrintJob::~zPrintJob() {
    if (running_) {
        aborted_ = true;
        inStep_ = false;
        ended_ = nullptr;
        finish();
    }
}

int zPrintJob::run() {
    if (!start(1, nullptr, nullptr)) return -1;
    zApp::instance().removeIdleTask(this);
    while (running_) step();
    return aborted_ ? -1 : pages_;
}

bool zPrintJob::start(int firstPage, std::function<void(int)> pageShown, std::function<void()> ended) {
    if (running_) return false;
    // The queue name is the printer's before its document opens.
    if (auto* prn = dynamic_cast<zPrinterDisplay*>(&printer_)) prn->setDocumentName(title_);
    // Every job starts on a fresh state, as on a new printer device: the
    // display outlives its jobs, and what the last one drew with (colour,
    // font) must not become the next document's own colours.
    printer_.resetState();
    if (!printer_.acquire()) {
        printer_.release();
        return false;
    }
    pageShown_ = std::move(pageShown);
    ended_ = std::move(ended);
    running_ = true;
    page_ = firstPage;
    pages_ = 0;
    pane_.pushDisplay(&printer_);
    begun_ = pane_.beginPrint() != 0;
    if (!begun_) {
        finish();
        return true;
    }
    step();
    if (running_) zApp::instance().addIdleTask(this, [this] { return step(); });
    return true;
}

int zPrintJob::step() {
    if (!running_ || inStep_) return 0;
    inStep_ = true;
    bool more = false;
    if (!aborted_) {
        if (pageShown_) pageShown_(page_);
        if (!aborted_) {
            pane_.printPage();
            ++pages_;
            more = pane_.nextPage() && !aborted_;
            if (more) {
                bool ok = true;
                if (auto* pdf = dynamic_cast<zPdfDisplay*>(&printer_)) ok = pdf->newPage();
                else if (auto* prn = dynamic_cast<zPrinterDisplay*>(&printer_)) ok = prn->newPage();
                if (ok) {
                    ++page_;
                } else {
                    aborted_ = true;
                    more = false;
                }
            }
        }
    }
    inStep_ = false;
    if (!more) finish();
    return 1;
}

void zPrintJob::abort() {
    aborted_ = true;
    if (running_ && !inStep_) finish();
}

void zPrintJob::finish() {
    if (!running_) return;
    running_ = false;
    zApp::instance().removeIdleTask(this);
    if (begun_) pane_.endPrint();
    begun_ = false;
    if (aborted_)
        if (auto* prn = dynamic_cast<zPrinterDisplay*>(&printer_)) prn->abortDocument();
    pane_.popDisplay();
    printer_.release();
    pageShown_ = nullptr;
    auto ended = std::move(ended_);
    ended_ = nullptr;
    if (ended) ended();
}
