// The Report and Draft stand-ins.
#include "program/panes/qdocstandin.h"

#include "docrecord/qdocumentrecord.h"
#include "platform/qt/zapp.h"
#include "program/panes/qprogram.h"

qDocStandIn::qDocStandIn(zWindow* parent, const std::string& t)
    : qPane(parent), qDocumentPane(parent), record_(std::make_unique<qDocumentRecord>()) {
    title = t;
    setBackgroundColor(zApp::instance().sysColor(zCOLOR_WINDOW));
}

// Defined here, where qDocumentRecord is a complete type, as the unique_ptr needs it to delete the
// record.
qDocStandIn::~qDocStandIn() = default;

// Two sources count: the pane's own flag and the record's. markSaved clears both, since either one
// left set would keep the document modified.
bool qDocStandIn::isModified() const { return modified || record_->isModified(); }
void qDocStandIn::makeDraft() { record_->makeDraft(); }
void qDocStandIn::addBodyParagraph(const std::string& text) { record_->addParagraph(SECTION_BODY, text); }
std::size_t qDocStandIn::bodyParagraphCount() const { return record_->doc.sections[SECTION_BODY].size(); }
bool qDocStandIn::isBodyEmpty() {
    // Paragraphs of length 0 don't count as text, so a body of three empty paragraphs is empty
    // although bodyParagraphCount answers 3.
    for (const auto& para : record_->doc.sections[SECTION_BODY])
        if (para->length != 0) return false;
    return true;
}
int qDocStandIn::readDocument(qFileStream& stream) { return record_->readDocument(stream); }
int qDocStandIn::writeToProgramFile(qFileStream& stream) { return record_->writeToProgramFile(stream); }
int qDocStandIn::writeFormatOnly(qFileStream& stream) { return record_->writeFormatOnly(stream); }
int qDocStandIn::writeDocumentFile(qFileStream& stream) { return record_->writeDocumentFile(stream); }
int qDocStandIn::writeRtf(std::FILE* out) { return record_->writeRtf(out); }
int qDocStandIn::clearDocument() { return record_->clearDocument(); }
void qDocStandIn::markSaved() {
    modified = false;
    record_->markSaved();
}

// Each entry ends in a semicolon and is appended, so calls keeps the order of the requests; the
// exclamation mark stands for an immediate repaint.
void qDocStandIn::markChangedObjects(bool repaintNow) { calls += repaintNow ? "mark!;" : "mark;"; }
void qDocStandIn::unbindObjects() { calls += "unbind;"; }
void qDocStandIn::setEditable(bool on) {
    editable = on;
    calls += on ? "edit1;" : "edit0;";
}
void qDocStandIn::clearSelection() { calls += "clearsel;"; }

int qDocStandIn::draw(const zRect& update) {
    ++paints;
    display().fillRect(update, backgroundColor());
    return 1;
}

int qDocStandIn::onFocus(bool gained) {
    qPane::onFocus(gained);
    // Only gaining the focus is passed to the program, and program stays null until it is set from
    // outside.
    if (gained && program) program->setActivePane(this);
    return 1;
}
