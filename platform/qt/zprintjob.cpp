// The print loop: push the printer display on the pane, one band (the
// whole page) a page, pop it whatever happens.
#include "platform/qt/zprintjob.h"

#include "platform/qt/zdisplay.h"
#include "platform/qt/zpane.h"

zPrintJob::zPrintJob(zPane& pane, zDisplay& printer, const std::string& title)
    : pane_(pane), printer_(printer), title_(title) {}

int zPrintJob::run() {
    if (!printer_.acquire()) {
        printer_.release();
        return -1;
    }
    pane_.pushDisplay(&printer_);
    int pages = 0;
    if (pane_.beginPrint()) {
        for (;;) {
            if (aborted_) break;
            pane_.printPage();
            ++pages;
            if (!pane_.nextPage() || aborted_) break;
            bool ok = true;
            if (auto* pdf = dynamic_cast<zPdfDisplay*>(&printer_)) ok = pdf->newPage();
            else if (auto* prn = dynamic_cast<zPrinterDisplay*>(&printer_)) ok = prn->newPage();
            if (!ok) {
                aborted_ = true;
                break;
            }
        }
        pane_.endPrint();
    }
    pane_.popDisplay();
    printer_.release();
    return aborted_ ? -1 : pages;
}
