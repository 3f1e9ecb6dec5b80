// A print job: prints a pane through a printer display, one band a page.
// The pane's current display is the printer's while the job runs; the pane
// answers beginPrint (0: nothing to print), printPage for every page and
// nextPage (0: that was the last). A job can be aborted between pages.
#pragma once

#include <string>

class zPane;
class zDisplay;

class zPrintJob {
public:
    // printer: a printer or PDF display (the caller keeps it).
    zPrintJob(zPane& pane, zDisplay& printer, const std::string& title = {});

    // Prints every page; answers the count of pages printed, or -1 when
    // the printer could not start or the job was aborted.
    int run();
    // Stops the job before the next page.
    void abort() { aborted_ = true; }
    bool aborted() const { return aborted_; }
    const std::string& title() const { return title_; }

private:
    zPane& pane_;
    zDisplay& printer_;
    std::string title_;
    bool aborted_ = false;
};
