// The document editor as a program window's Report or Draft: the window's
// calls mapped onto the editor's own, and its focus told to the window.
#include "doceditor/qdocpane.h"

#include "compiler/qsemantics.h"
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

qDocPane::~qDocPane() = default;

void qDocPane::hurry() {
    if (qDocEditor::isBusy()) flushPending = 1;
}

void qDocPane::setEditable(bool on) {
    editable = on ? 1 : 0;
    // Work left while it was not editable continues now.
    if (on && (layoutPending || relayoutRequested || !opQueue.isEmpty())) setIdleActive(1);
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

int qDocPane::onFocus(bool gained) {
    const int r = qDocEditor::onFocus(gained);
    if (gained && program) program->setActivePane(this);
    return r;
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

int qDocPane::onCommand(int id, int code) {
    switch (id) {
    case qCM_CUT: cut(); return 1;
    case qCM_COPY: copy(); return 1;
    case qCM_PASTE: paste(-1); return 1;
    case qCM_PASTE_SPECIAL: pasteSpecial(); return 1;
    case qCM_SELECT_ALL: selectAll(); return 1;
    case qCM_FIND:
    case qCM_FIND_AGAIN:
    case qCM_REPLACE:
    case qCM_REPLACE_AGAIN: findCommand(id); return 1;
    case 8308: goToPageCommand(); return 1;  // Go to Page
    default: return qDocEditor::onCommand(id, code);
    }
}

void qDocPane::fieldCommand(int commandId) {
    // Figure, Table and Reference caption (8614-8616).
    if (commandId == 8614) insertFigureCaption();
    else if (commandId == 8615) insertTableCaption();
    else if (commandId == 8616) insertReferenceCaption();
}
