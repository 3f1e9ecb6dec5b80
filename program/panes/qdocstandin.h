// qDocStandIn: the Report or the Draft of a program window until the
// document editor takes their place - an empty pane that answers the calls
// the program window makes of a document (live objects, editing, selection,
// modified state) and records them, so that the window's handling of its
// documents can be driven and checked already. It holds the document's
// file record (qDocumentRecord), which the program file reads and writes.
#pragma once

#include <cstdint>
#include <string>

#include <memory>

#include "doceditor/qprogramdocument.h"
#include "ui/qpane.h"

class qDocumentRecord;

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

    // The window the pane reports its focus to.
    class qProgram* program = nullptr;

private:
    std::unique_ptr<qDocumentRecord> record_;
};
