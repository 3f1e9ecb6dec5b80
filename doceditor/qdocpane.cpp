// The document editor as a program window's Report or Draft: the window's
// calls mapped onto the editor's own, and its focus told to the window.
#include "doceditor/qdocpane.h"

#include "compiler/qsemantics.h"
#include "doceditor/editor/qdocoptions.h"
#include "doceditor/editor/qdocspeller.h"
#include "docmodel/objects/qobjectlist.h"
#include "program/panes/qprogcommands.h"
#include "program/panes/qprogram.h"

namespace {

// The compiler's question whether a document shows a variable, answered by
// the document's object table: a variable a live object shows is in use.
bool documentShowsVariable(const qObjectList* list, const char* function, const char* name) {
    return list->usesVariable(function, name) != 0;
}

}  // namespace

qDocPane::qDocPane(zWindow* parent, const std::string& paneTitle)
    : qPane(parent), qDocEditor(parent), qDocumentPane(parent) {
    title = paneTitle;
    if (statusWord != 0) return;
    // A document from the first paint on: seven empty sections, the
    // zoom of the screen.
    clear();
    showActualSize();
}

qDocPane::~qDocPane() {
    setIdleTask(0);
    // A spelling check of this pane does not outlive it.
    if (spellingActive && docSpellerOpen()) {
        if (docEditorEnv().speller.close) docEditorEnv().speller.close();
        else if (qDocSpeller* s = docSpeller()) s->close();
    }
}

void qDocPane::hurry() {
    if (qDocEditor::isBusy()) flushPending = 1;
}

void qDocPane::makeDraft() { qDocEditor::makeDraft(); }

void qDocPane::bindObjects() {
    qDocEditor::bindObjects();
    hasViewers = objectTable.hasViewers() != 0;
}

void qDocPane::refreshObjectSizes() {
    qDocEditor::refreshObjectSizes();
    dataExtentChanged = false;
}

void installDocumentEditorPanes() {
    setDocumentVariableQuery(&documentShowsVariable);
    qDocumentPane::setFactory([](zWindow* parent, const std::string& title) -> std::unique_ptr<qDocumentPane> {
        auto pane = std::make_unique<qDocPane>(parent, title);
        return pane;
    });
}

void uninstallDocumentEditorPanes() {
    qDocumentPane::setFactory(nullptr);
    setDocumentVariableQuery(nullptr);
}

// The installed fonts changed: the document's font table finds its faces
// again, and the document is drawn with them.
void qDocPane::refreshFontIndexes() {
    docInfo.refreshFontIndexes();
    invalidate();
}
