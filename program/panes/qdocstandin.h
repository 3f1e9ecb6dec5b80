// qDocStandIn: the Report or the Draft of a program window until the
// document editor takes their place - an empty pane that answers the calls
// the program window makes of a document (live objects, editing, selection,
// modified state) and records them, so that the window's handling of its
// documents can be driven and checked already. It holds the document's
// file record (qDocumentRecord), which the program file reads and writes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "doceditor/qplaindraft.h"
#include "doceditor/qprogramdocument.h"
#include "ui/qpane.h"

class qDocumentRecord;

// The program output a stand-in takes: plain paragraphs (qPlainDraft) that
// tests can make busy (pendingWork) or failing, as the document editor's
// limits and layout failures would.
class qStandInOutput : public qPlainDraft {
public:
    void appendProgramText(const char* text, std::size_t length) override {
        if (failing) {
            outputError = 1;
            return;
        }
        qPlainDraft::appendProgramText(text, length);
    }
    // Text is refused with the output-error flag set.
    bool failing = false;
    // Asked to complete its queued work soon (the window hurries it).
    int32_t flushRequested = 0;
};

class qDocStandIn : public qPane, public qProgramDocument {
public:
    qDocStandIn(zWindow* parent, const std::string& title);
    ~qDocStandIn() override;

    std::string title;
    bool modified = false;
    bool editable = true;
    // What the window asked, in order (tests read it).
    std::string calls;

    void markChangedObjects(bool repaintNow);
    void unbindObjects();
    void setEditable(bool on);
    void clearSelection();
    bool isModified() const override;

    // The document as its files hold it (the window-free record; its
    // header is kept out of here, as the toolkit's own colour names would
    // clash with it in files that include the toolkit).
    qDocumentRecord& record() { return *record_; }
    void makeDraft();
    // Appends a paragraph to the body; the paragraphs the body holds.
    void addBodyParagraph(const std::string& text);
    std::size_t bodyParagraphCount() const;
    int readDocument(qFileStream& stream) override;
    int writeToProgramFile(qFileStream& stream) override;
    int writeFormatOnly(qFileStream& stream) override;
    int writeDocumentFile(qFileStream& stream) override;
    int writeRtf(std::FILE* out) override;
    int clearDocument() override;
    void markSaved() override;

    int draw(const zRect& update) override;
    int onFocus(bool gained) override;

    // ---- program output (run control) ----
    qStandInOutput output;
    // Deferred work is queued: program output and compiles wait for it.
    bool isBusy() const { return output.pendingWork > 0; }
    // Asks the document to complete its queued work soon.
    void hurry() { output.flushRequested = 1; }
    // The program's output mode (the Draft between the start of a run or
    // step and the next pause or stop).
    void beginProgramOutput() { calls += "begin;"; }
    void endProgramOutput() { calls += "end;"; }
    void refreshObjectSizes() {
        calls += "sizes;";
        dataExtentChanged = false;
    }
    void bindObjects() { calls += "bind;"; }
    // A live object changed its data extent (the program's REFRESH then
    // relays the document out); cleared when the sizes are refreshed.
    bool dataExtentChanged = false;
    // Has a viewer of program data.
    bool hasViewers = false;
    // Paints so far (tests: the window repaints while a dialog is up).
    int32_t paints = 0;

    // The window the pane reports its focus to.
    class qProgram* program = nullptr;

    // ---- what the main frame passes on through the program window ----
    // The document options' colours, the installed fonts, the document
    // options and the printer page, each recorded (the document editor
    // applies them).
    void applyColorOptions() { calls += "colors;"; }
    void refreshFontIndexes() { calls += "fonts;"; }
    void applyOptions() { calls += "options;"; }
    void updatePrinterPage() { calls += "printer;"; }

private:
    std::unique_ptr<qDocumentRecord> record_;
};
