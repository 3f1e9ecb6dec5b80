// The document editor as a program window's Report or Draft: the window's
// calls mapped onto the editor's own, its focus told to the window, and the
// activation of its window.
#include "docpane/qdocpane.h"

#include "compiler/qsemantics.h"
#include "docpane/qcharmap.h"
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
    // The Character Map keeps a plain pointer to the editor it follows.
    if (qCharMapDlg* map = qCharMapDlg::instance(); map && map->editor == this) map->detachEditor();
    // A spelling check of this pane does not outlive it.
    if (spellingActive && docSpellerOpen()) {
        if (docEditorEnv().speller.close) docEditorEnv().speller.close();
        else if (qDocSpeller* s = docSpeller()) s->close();
    }
}

int qDocPane::onActivate(bool active) {
    if (!active) return 0;
    // Every pane of the window hears the activation; the others stay as
    // they are, so no two panes pull the focus to themselves.
    if (program && (!program->isActive || (program->activePane() && program->activePane() != this))) return 0;
    if (!hasFocus() && exists()) setFocus();
    if (!program) return 0;
    refreshBars();
    program->setActivePane(this);
    return 0;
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

bool qDocPane::objectExtentsChanged() { return dataExtentChanged || objectTable.anyDataExtentChanged() != 0; }

void installDocumentEditorPanes() {
    setDocumentVariableQuery(&documentShowsVariable);
    qDocumentPane::setFactory([](zWindow* parent, const std::string& title) -> std::unique_ptr<qDocumentPane> {
        auto pane = std::make_unique<qDocPane>(parent, title);
        return pane;
    });
    installCharMapWindow();
    qDocumentPane::setOptionsEditor([](zWindow* parent) { return docEditorEnv().options.edit(parent); });
    qDocumentPane::setColorOptionsReset([] { docEditorEnv().options.setDefaultColors(); });
}

void uninstallDocumentEditorPanes() {
    uninstallCharMapWindow();
    qDocumentPane::setOptionsEditor(nullptr);
    qDocumentPane::setColorOptionsReset(nullptr);
    qDocumentPane::setFactory(nullptr);
    setDocumentVariableQuery(nullptr);
}

// The installed fonts changed: the document's font table finds its faces
// again, and the document is drawn with them.
void qDocPane::refreshFontIndexes() {
    docInfo.refreshFontIndexes();
    invalidate();
}
