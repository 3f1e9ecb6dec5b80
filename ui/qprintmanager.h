// The print manager: owns the printer display of the default printer and
// runs everything around a print - the Print dialog, Printer Setup and the
// print job with its progress box. The pane being printed supplies the
// pages (beginPrint, printPage, nextPage). A manager without a usable
// printer is normal: the print commands then say "Printer driver not
// found".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/qprinterdisplay.h"

class zDisplay;
class zPane;
class zWindow;
class qPrintStatusDlg;

class qPrintManager {
public:
    enum : int32_t { kReady = 0, kNoDisplay = 1025, kNoDeviceContext = 1026 };

    // The default printer.
    qPrintManager();
    // A given printer display (null: none could be made), e.g. a PDF file
    // standing in for a printer.
    explicit qPrintManager(std::unique_ptr<qPrinterDisplay> display);
    ~qPrintManager();
    qPrintManager(const qPrintManager&) = delete;
    qPrintManager& operator=(const qPrintManager&) = delete;

    // 0 when the printer is ready; 1025 no printer display; 1026 the
    // printer cannot draw.
    int32_t status = 1024;
    // The last Print dialog was closed with OK.
    int32_t printRequested = 0;
    int32_t rangeAll = 1;
    int32_t rangeSelection = 0;
    int32_t rangeCurrentPage = 0;
    int32_t fromPage = 0;
    int32_t toPage = 0;
    // Pages: none of the three range flags.
    bool rangePages() const { return !rangeAll && !rangeSelection && !rangeCurrentPage; }
    bool ready() const { return status == kReady; }

    qPrinterDisplay* printerDisplay() const { return display_.get(); }

    // The Print dialog in form 0 (editor text) or 1 (document) with the
    // title; its results go into the fields above. Without a printer:
    // "Printer driver not found", captioned "Print", and the fields stay.
    void runPrintDialog(zWindow* parent, int form, const char* title);
    // Form 0, "Print Editor's Content".
    void askPrintEditor(zWindow* parent);
    // Form 1, "Print Document".
    void askPrintDocument(zWindow* parent);
    // The printer's setup dialog ("Printer driver not found", captioned
    // "Printer Setup", without a printer).
    void printerSetup();

    // Prints the pane on the printer under the title "Tavoret - " + title,
    // pages shown from 1 + pageOffset in the progress box, which runs
    // modally until the job ends. "Cannot Create Print Job" (captioned
    // "Print") when there is no printer or the job could not start.
    // When the printer is a PDF file standing in for a missing one
    // (askForPdfFileEachJob), the Save dialog
    // asks for the file first (Cancel prints nothing), offering the file
    // of offerPdfFile or else the last file printed, and the status
    // message names the file written.
    void createPrintJob(zPane* pane, const std::string& title, int pageOffset);
    // Where a job's status message goes (the main frame's status line).
    std::function<void(const std::string&)> statusMessage;
    // The PDF file stands in for a missing printer: each job asks for it.
    bool askForPdfFileEachJob = false;
    // The file the next job's Save dialog offers: the program's own name
    // and folder with ".pdf". Empty (an untitled program): the file printed
    // last, or the one the printer display was made with. A job takes it.
    void offerPdfFile(const std::string& path) { offeredPdf_ = path; }
    // The same onto another display (a PDF file, a recording display):
    // answers the pages printed, -1 when the job could not start or was
    // aborted.
    int createPrintJobOn(zDisplay& target, zPane* pane, const std::string& title, int pageOffset);

    // The progress box of the job running now (null between jobs).
    qPrintStatusDlg* statusDialog() const { return statusDlg_; }
    // The queue name of the last job.
    const std::string& lastJobTitle() const { return lastJobTitle_; }

private:
    int printOn(zDisplay& target, zPane* pane, const std::string& title, int pageOffset, int firstPage);

    // The PDF file a job asks for: false when cancelled.
    bool askForPdfFile();

    std::unique_ptr<qPrinterDisplay> display_;
    std::string offeredPdf_;
    qPrintStatusDlg* statusDlg_ = nullptr;
    std::string lastJobTitle_;
};

// The application's print manager (null before the main frame makes it).
qPrintManager* printManager();
// Installs the application's print manager (the caller keeps ownership);
// answers the one installed before.
qPrintManager* setPrintManager(qPrintManager* manager);
