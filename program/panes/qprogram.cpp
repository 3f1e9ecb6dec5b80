// The program window's construction, its panes and what it does for the
// module tree and the message pane (qModuleHost, qMsgPaneHost).
#include "program/panes/qprogram.h"

#include "output/qprogramdocument.h"

#include "compiler/qcompile.h"
#include "foundation/qmessage.h"
#include "ffi/qdllbridge.h"
#include "interp/qexecutor.h"
#include "interp/qlinker.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zframestate.h"
#include "platform/qui.h"
#include "program/panes/qbackpane.h"
#include "program/panes/qdocumentpane.h"
#include "program/panes/qeditormodule.h"
#include "program/panes/qinspdlg.h"
#include "program/panes/qmainframe.h"
#include "program/panes/qmoduledlg.h"
#include "program/panes/qseparator.h"
#include "program/panes/qtabctrl.h"
#include "program/qmoduleeditor.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "ui/qpane.h"
#include "platform/qt/zmenu.h"
#include "ui/qstatusbar.h"
#include "ui/qtoolbar.h"

namespace {

qProgram::EditorFactory& editorFactory() {
    static qProgram::EditorFactory f;
    return f;
}

// The client area: one plain pane that every area lives on.

}  // namespace

void qProgram::setEditorFactory(EditorFactory f) { editorFactory() = std::move(f); }

int qProgram::failPartAt = -1;
int qProgram::partsAsked = 0;

std::unique_ptr<qDocumentPane> qProgram::makeDocumentPart(const std::string& title) {
    const int index = partsAsked++;
    if (index == failPartAt || !client_) return nullptr;
    try {
        return qDocumentPane::make(client_.get(), title);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<qModuleEditor> qProgram::makeModuleEditorPart() {
    const int index = partsAsked++;
    if (index == failPartAt || !client_) return nullptr;
    try {
        return editorFactory() ? editorFactory()(*this, client_.get())
                               : std::make_unique<qEditorModule>(client_.get(), this);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

qProgram::qProgram(zMDIAppFrame* frame, const qProgramBars& b, const qProgFileHeader* h, int untitled,
                   const std::string& programPath)
    : qMDIChildFrame(frame, std::string()), untitledNumber(untitled), bars(b) {
    // The user-library bridge (calls, callbacks, the error function) before
    // the first link: without it a library function could not be called.
    qNativeBridge::install();
    partsAsked = 0;
    mainFrame = dynamic_cast<qMainFrame*>(frame);
    if (mainFrame) ignoreCompilerWarnings = mainFrame->ignoreCompilerWarnings();
    if (h) header = *h;
    else header.setDefaults(mainFrame && mainFrame->panesAutoSize() ? 1 : 0);
    programFile = qFileName(".tav", programPath);
    // A program window's own icon: without one its title bar shows the
    // toolkit's logo.
    zSetIconResource(*this, kProgramIcon);
    relativeModules = (header.flags & FH_RELATIVE_MODULES) ? 1 : 0;

    // Every part is made through makePart: a part that cannot be made
    // leaves its pointer null and adds its bit to loadStatus, and a window
    // with a missing part is reported and left for its creator to destroy.
    client_ = makePart<qBackPane>(this);
    if (client_) {
        client_->setBackgroundColor(zApp::instance().sysColor(zCOLOR_BTNFACE));
        client_->show();
    }
    zWindow* area = client_.get();
    if (area) {
        messageOwned_ = makePart<qMsgEditor>(area, this);
        bottomSepOwned_ = makePart<qSeparator>(this, area, 7);
        docTabsOwned_ = makePart<qTabCtrl>(area, area);
        middleSepOwned_ = makePart<qSeparator>(this, area, 7);
        modTabsOwned_ = makePart<qTabCtrl>(area, area);
        // The document panes: the installed factory's, else stand-ins.
        reportOwned_ = makeDocumentPart("Report");
        draftOwned_ = makeDocumentPart("Draft");
        mainEditorOwned_ = makeModuleEditorPart();
    }
    messagePane = messageOwned_.get();
    bottomPane = messagePane;
    bottomSeparator = bottomSepOwned_.get();
    middleSeparator = middleSepOwned_.get();
    documentTabs = docTabsOwned_.get();
    moduleTabs = modTabsOwned_.get();
    report = reportOwned_.get();
    draft = draftOwned_.get();
    if (report && draft) {
        report->program = draft->program = this;
        makeRunControl();
    }

    // The module tree: the main module entry with the program's top list
    // (its compiled code is made by the first compile).
    mainModule = makePart<qModuleEntry>("Main", programPath.empty() ? nullptr : programPath.c_str(), nullptr, 1700,
                                        this)
                     .release();
    if (mainModule) {
        mainModule->subModules = makePart<qModuleList>(this, mainModule, relativeModules, 1700);
        moduleList = shownModuleList = mainModule->subModules.get();
        if (moduleList) moduleList->editable = 1;
    }

    if (!client_ || !modTabsOwned_ || !mainEditorOwned_ || !mainModule || !moduleList) loadStatus |= 0x02;
    if (!messagePane) loadStatus |= 0x01;
    if (!docTabsOwned_ || !report || !draft) loadStatus |= 0x04;
    if (!bottomSeparator || !middleSeparator) loadStatus |= 0x08;
    if (!mainExecOwned_ || !extraExecOwned_ || !runHost_) loadStatus |= 0x10;
    // Every part made: the documents' own construction status counts too.
    if (loadStatus == 0x4000) loadStatus |= report->paneStatus() | draft->paneStatus();
    if (loadStatus != 0x4000) {
        reportOpenFailure("Memory allocation error.");
        return;
    }

    bottomSeparator->makeHorizontal();
    draft->makeDraft();
    mainEditor = currentEditor = mainEditorOwned_.get();
    mainModule->editor = std::move(mainEditorOwned_);  // the entry owns its editor
    if (qPane* p = paneOf(mainEditor)) p->show();
    for (zWindow* w : std::initializer_list<zWindow*>{messagePane, bottomSeparator, middleSeparator, documentTabs,
                                                      moduleTabs})
        w->show();

    documentTabs->addTab("Report", 0);
    documentTabs->addTab("Draft", 1);
    documentTabs->setSelectionHandler([this](int key) {
        documentTabs->selectedKeyMemo = key;
        onDocumentTabSelected(key);
    });
    moduleTabs->setSelectionHandler([this](int key) {
        moduleTabs->selectedKeyMemo = key;
        onModuleTabSelected(key);
    });
    shownDocument = (header.flags & FH_REPORT_SHOWN) ? report : draft;
    (shownDocument == report ? static_cast<zWindow*>(draft) : report)->hide();
    shownDocument->show();
    documentTabs->selectedKeyMemo = shownDocument == report ? 0 : 1;
    {
        // Selecting during construction must not run the handlers' focus
        // moves: the panes are not laid out yet.
        auto handler = [this](int key) { documentTabs->selectedKeyMemo = key; onDocumentTabSelected(key); };
        documentTabs->setSelectionHandler(nullptr);
        documentTabs->selectKey(documentTabs->selectedKeyMemo);
        documentTabs->setSelectionHandler(handler);
    }
    if (!rebuildModuleTabs()) {
        loadStatus |= 0x02;
        reportOpenFailure("Memory allocation error.");
        return;
    }
    selectModuleTabQuietly(0);
    if (bars.windowMenu) bars.windowMenu->checkItem(qCM_MAIN, true);
    // A new program starts with empty documents.
    if (!h && (!report->document().clearDocument() || !draft->document().clearDocument())) {
        reportOpenFailure("Memory allocation error.");
        return;
    }

    // The percentages become the nearest floats (20 gives 0.2f exactly as
    // the window wrote it, not a float product a little below it).
    bottomFraction = rememberedBottomFraction = static_cast<float>(header.splitFirst * 0.01);
    if (header.splitFirst * 0.01 < 0.01) rememberedBottomFraction = 0.2f;
    documentFraction = static_cast<float>(header.splitSecond * 0.01);
    if (header.flags & FH_ARRANGEMENT) layoutSideBySide();
    else layoutStacked();
    upperFraction = 1 - bottomFraction;
    moduleFraction = 1 - documentFraction;
    if (upperFraction <= 0.05f) {
        rememberedBottomFraction = 0;
        focusPane(bottomPane);
    } else if (moduleFraction >= 0.05f && currentEditor) {
        focusPane(paneOf(currentEditor));
    } else {
        focusPane(shownDocument);
    }
    openModuleHandler = [this](qModuleEntry* e) { return openModuleText(e); };
    saveAsHandler = [this](int kind) { return saveAs(kind); };
    registerWindow(true);
    loadStatus = 0;
    updateCaption();
}

qProgram::~qProgram() {
    closing = 1;
    // The Character Map follows no document of a window that goes.
    if (mainFrame && mainFrame->charMapOpen()) mainFrame->attachCharMap(nullptr);
    setIdleHandler(0);
    // The main module goes back into the program area, as a window that
    // stays open would show it; the focus stays where it is. Never from
    // inside a slice, whose executor the switch would pull away.
    if (moduleTabs && loadStatus == 0 && !executeOnStack()) {
        moduleTabs->setSelectionHandler(nullptr);
        moduleTabs->selectKey(0);
        moduleTabs->selectedKeyMemo = 0;
        onModuleTabSelected(0, true);
    }
    endRunControl();
    if (inspector) {
        inspector->detachOwner();
        delete inspector;
        inspector = nullptr;
    }
    closedInspector_.reset();
    moduleDialog = nullptr;
    moduleDialogOwned_.reset();
    zApp::instance().removeIdleTask(&closedDialog_);
    closedDialog_.reset();
    splitCursor.reset();
    registerWindow(false);
    releaseFileParts();
    // The tree and its editors go before the panes they report to; the
    // documents' views let go of its variables first.
    releaseDocumentObjects();
    for (qDocumentPane* d : {report, draft})
        if (d) d->setMainModule(nullptr);
    currentEditor = mainEditor = nullptr;
    delete mainModule;
    mainModule = nullptr;
    messagePane = nullptr;
    bottomPane = nullptr;
}

qPane* qProgram::paneOf(qModuleEditor* editor) const {
    if (auto* m = dynamic_cast<qEditorModule*>(editor)) return &m->pane();
    return editor ? dynamic_cast<qPane*>(editor) : nullptr;
}

qEditor* qProgram::editorPane(qModuleEditor* editor) const {
    auto* m = dynamic_cast<qEditorModule*>(editor);
    return m ? &m->pane() : nullptr;
}

bool qProgram::isPaneActive(qPane* pane) const { return pane && activePane() == pane; }

void qProgram::focusPane(qPane* pane) {
    if (!pane) return;
    pane->setFocus();
    setActivePane(pane);
}

void qProgram::focusCurrentEditor() {
    if (qPane* p = paneOf(currentEditor)) focusPane(p);
}

// ---------------------------------------------------------------- module host

void qProgram::releaseModuleEditor(qModuleEditor* editor, qModuleEntry* successor) {
    for (int k = 1; k < tabCount && k < static_cast<int>(moduleTable.size()); ++k)
        if (moduleTable[k] && moduleTable[k]->firstInstance()->editor.get() == editor) moduleTable[k] = successor;
    if (editor && editor == currentEditor) {
        bool wasActive = isPaneActive(paneOf(editor));
        if (qPane* p = paneOf(editor)) p->hide();
        currentEditor = mainEditor;
        if (qPane* p = paneOf(mainEditor)) {
            placeEditor(mainEditor);
            p->show();
            if (wasActive) setActivePane(p);
        }
        if (messagePane) messagePane->markEditor = currentEditor;
    }
}

void qProgram::forgetCompiledModule(qProc* proc) {
    if (currentExecutor) currentExecutor->reset();
    if (inspector) inspector->rebindFunction(proc ? proc->exModule : nullptr);
    // The main program's routes into the module go with the module's code
    // (while the window goes, the main program's code goes too).
    if (closing || !mainModule || currentExecutor != mainExecutor || !proc) return;
    qProc* mainProc = mainModule->proc.get();
    if (proc == mainProc || !mainProc || !mainProc->exModule || !proc->exModule) return;
    if (qLinker::dropRoutesTo(*mainProc->exModule, proc->exModule)) {
        bindDocumentObjects();
    }
}

void qProgram::removeModuleMessages(qModule* module) {
    if (messagePane) messagePane->removeModuleMessages(module);
}

void qProgram::getFolder(std::string& out) { out = programFile.name.empty() ? std::string() : programFile.folder(); }

void qProgram::setWaitCursor(bool on) { setCursor(zCursor(on ? zCursorShape::Wait : zCursorShape::Arrow)); }

void qProgram::showStatusMessage(const std::string& text) {
    if (bars.statusBar) bars.statusBar->setMessage(text);
}

// The message pane has no caret position or modified text of its own: what
// the panes showed before would stand there for it.
void qProgram::showPaneStatus(const std::string& message) {
    if (bars.statusBar) {
        bars.statusBar->clearPosition();
        bars.statusBar->clearModified();
        // A pane naming itself leaves a held message standing.
        bars.statusBar->setStandingMessage(message);
    }
}

std::unique_ptr<qModuleEditor> qProgram::makeModuleEditor() {
    std::unique_ptr<qModuleEditor> e = editorFactory() ? editorFactory()(*this, client_.get())
                                                       : std::make_unique<qEditorModule>(client_.get(), this);
    if (qPane* p = paneOf(e.get())) p->hide();
    return e;
}

// ---------------------------------------------------------------- program site

void qProgram::setModified(bool on) {
    if (bars.statusBar) bars.statusBar->setModified(on);
}

void qProgram::setLineColumn(int line, int column) {
    if (bars.statusBar) bars.statusBar->setLineColumn(line, column);
}

// The program editor names itself here: a standing text.
void qProgram::setStatusMessage(const std::string& text) {
    if (bars.statusBar) bars.statusBar->setStandingMessage(text);
}

void qProgram::enableButton(int item, bool on) {
    if (bars.toolBar) bars.toolBar->enableButton(item, on);
}

void qProgram::enableMenuItem(int id, bool on) {
    if (mainFrame) {
        mainFrame->enableItem(id, on);
        return;
    }
    if (bars.windowMenu && bars.windowMenu->hasItem(id)) bars.windowMenu->enableItem(id, on);
    for (zMenu* m : bars.menus)
        if (m && m->hasItem(id)) m->enableItem(id, on);
}

int qProgram::confirmRecompile() {
    if (recompileDeclined || shownPart == -2) return 0;
    qModuleEntry* entry = shownPart == -1 ? extraModule
                          : shownPart >= 0 && shownPart < static_cast<int>(moduleTable.size())
                              ? moduleTable[static_cast<std::size_t>(shownPart)]
                              : nullptr;
    if (entry) entry = entry->firstInstance();
    if (!entry || !currentEditor) return 0;
    const bool hasCode = entry->proc && entry->proc->exModule;
    if (hasCode) {
        if (!currentEditor->changedSinceCompiled()) return 0;
        qYNMessage ask("Module has been modified and needs recompilation.\nNote that this will clear all current data."
                       "\n\nDo you want to recompile?",
                       "Inspector", this);
        if (!ask.yes()) {
            recompileDeclined = 1;
            return 0;
        }
    }
    // Code that is missing is made without asking: there is nothing to lose.
    if (recompileHandler) return recompileHandler() ? 1 : 0;
    return compileModule() == 0 && entry->proc && entry->proc->exModule ? 1 : 0;
}

void qProgram::openInspector(qExFunction* function, const char* name) {
    if (!inspector) {
        recompileDeclined = 0;
        closedInspector_.reset();
        inspector = new qInspDlg(this, currentExecutor, function, name, programFile.name + programFile.extension,
                                 [this] { return inspectorClosed(); });
        if (!inspector->constructed) {
            delete inspector;
            inspector = nullptr;
            return;
        }
    } else {
        inspector->setVariable(function, name);
    }
    inspector->setRunning(running != 0);
}
