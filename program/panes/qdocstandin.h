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

#include "output/qplaindraft.h"
#include "output/qprogramdocument.h"
#include "program/panes/qdocumentpane.h"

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

class qDocStandIn : public qDocumentPane, public qProgramDocument {
public:
    qDocStandIn(zWindow* parent, const std::string& title);
    ~qDocStandIn() override;

    bool modified = false;
    bool editable = true;
    // What the window asked, in order (tests read it).
    std::string calls;

    void markChangedObjects(bool repaintNow) override;
    void clearObjectChanges() override { calls += "clear;"; }
    // The main module the window gave last (tests read it).
    const qCompiledModule* mainModule = nullptr;
    void setMainModule(const qCompiledModule* module) override { mainModule = module; }
    void unbindObjects() override;
    void setEditable(bool on) override;
    void clearSelection() override;
    bool isModified() const override;
    qProgramOutput& output() override { return draftOutput; }
    qProgramDocument& document() override { return *this; }

    // The document as its files hold it (the window-free record; its
    // header is kept out of here, as the toolkit's own colour names would
    // clash with it in files that include the toolkit).
    qDocumentRecord& record() { return *record_; }
    void makeDraft() override;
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
    qStandInOutput draftOutput;
    bool isBusy() const override { return draftOutput.pendingWork > 0; }
    bool isBodyEmpty() override;
    void hurry() override { draftOutput.flushRequested = 1; }
    void beginProgramOutput() override { calls += "begin;"; }
    void endProgramOutput() override { calls += "end;"; }
    void refreshObjectSizes() override {
        calls += "sizes;";
        dataExtentChanged = false;
    }
    void bindObjects() override { calls += "bind;"; }
    void scrollToOrigin() override { calls += "origin;"; }
    // Paints so far (tests: the window repaints while a dialog is up).
    int32_t paints = 0;

    // ---- what the main frame passes on, recorded ----
    void applyColorOptions() override { calls += "colors;"; }
    void refreshFontIndexes() override { calls += "fonts;"; }
    void applyOptions() override { calls += "options;"; }
    void updatePrinterPage() override { calls += "printer;"; }

private:
    std::unique_ptr<qDocumentRecord> record_;
};
