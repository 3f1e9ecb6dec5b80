// A print job: prints a pane through a printer display, one band a page.
// The pane's current display is the printer's while the job runs; the pane
// answers beginPrint (0: nothing to print), printPage for every page and
// nextPage (0: that was the last), and hears endPrint at the end. A job can
// be aborted between pages.
//
// It runs either at once (run) or in the message loop's idle time (start:
// the first page now, one more page at each idle moment), which keeps the
// windows - the progress box with its Cancel button among them - alive
// while a long document prints.
#pragma once

#include <functional>
#include <string>

class zPane;
class zDisplay;

class zPrintJob {
public:
    // printer: a printer, PDF or recording display (the caller keeps it).
    // title: the document name a printer's queue shows.
    zPrintJob(zPane& pane, zDisplay& printer, const std::string& title = {});
    // A running job is aborted.
    ~zPrintJob();
    zPrintJob(const zPrintJob&) = delete;
    zPrintJob& operator=(const zPrintJob&) = delete;

    // Prints every page; answers the count of pages printed, or -1 when
    // the printer could not start or the job was aborted.
    int run();

    // Starts the job in idle time. pageShown hears the number of each page
    // before it prints (numbers count from firstPage); ended hears once
    // that the job ended - printed, aborted or failed - and may come before
    // start returns. False when the printer could not start (nothing heard).
    bool start(int firstPage, std::function<void(int)> pageShown, std::function<void()> ended);
    // One page of a started job (the idle task); nonzero while it worked.
    int step();
    bool running() const { return running_; }

    // Stops the job: at once between pages, else after the page being
    // printed. The printer's document is abandoned.
    void abort();
    bool aborted() const { return aborted_; }
    int pagesPrinted() const { return pages_; }
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }

private:
    void finish();

    zPane& pane_;
    zDisplay& printer_;
    std::string title_;
    bool aborted_ = false;
    bool running_ = false;
    bool begun_ = false;   // beginPrint answered pages to print
    bool inStep_ = false;
    int page_ = 1;
    int pages_ = 0;
    std::function<void(int)> pageShown_;
    std::function<void()> ended_;
};
