// The program window's files: a window built from a program file (its
// module list, texts, Report and Draft, stored code and input file) or from
// a Report or Draft file (a document-only window); saving the program, its
// modules, documents, input file, executable and library, each through the
// one save protocol of foundation/qsavefile.h with the window's Retry/Cancel boxes;
// Save As and Save All; the notices between windows about saved files.
//
// The window-free work - layouts, readers, writers, the Save-As dialog's
// rules - is in program/ (qprogramfile, qsaveas, qsaveall); this file adds
// what the user sees: messages, captions, marks, cursors and the panes.
#include <algorithm>
#include <functional>
#include <new>

#include "compiler/qcompile.h"
#include "foundation/qmessage.h"
#include "foundation/qstream.h"
#include "foundation/qtavinfo.h"
#include "interp/qexmodule.h"
#include "platform/qui.h"
#include "platform/qwin1252.h"
#include "program/panes/qdocumentpane.h"
#include "program/panes/qinspdlg.h"
#include "program/panes/qeditormodule.h"
#include "program/panes/qmainframe.h"
#include "program/panes/qmoduledlg.h"
#include "program/panes/qprogram.h"
#include "program/panes/qinspdlg.h"
#include "program/panes/qseparator.h"
#include "program/panes/qtabctrl.h"
#include "foundation/qfileops.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "program/qsaveall.h"
#include "program/qsaveas.h"
#include "ui/qstatusbar.h"

namespace {

// Every program window that is open, in the order they were made.
std::vector<qProgram*>& openWindows() {
    static std::vector<qProgram*> windows;
    return windows;
}

std::string nameAndExt(const qFileName& f) { return f.name + f.extension; }

class WaitCursor {
public:
    explicit WaitCursor(qProgram& p) : p_(p) { p_.setWaitCursor(true); }
    ~WaitCursor() { p_.setWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    qProgram& p_;
};

// The box a failed write asks, naming the file and the system's reason;
// true for Retry. text is the box's first line.
qSaveRetry retryBox(const std::string& text, const std::string& path, const std::string& caption, qWindow* owner) {
    return [text, path, caption, owner](int error) {
        return qRCMessage(qSaveFailureText(text, path, error), caption, owner).result == qIDRETRY;
    };
}

// A save that stopped without a Retry question: the file could not be
// opened (or the old one not kept), or the new file could not be put in
// place. A Cancelled write has been answered already. Either box names the
// file and the system's reason after its first line.
void reportStoppedSave(const qSaveFailure& failure, const std::string& openText, const std::string& saveText,
                       const std::string& path, const std::string& caption, uint32_t style, qWindow* owner) {
    if (failure.stage == qSaveStage::open || failure.stage == qSaveStage::keep)
        qMessage(qSaveFailureText(openText, path, failure.error), caption, style, owner);
    else if (failure.stage == qSaveStage::commit)
        qMessage(qSaveFailureText(saveText, path, failure.error), caption, style, owner);
}

}  // namespace

// ---------------------------------------------------------------- windows

void qProgram::registerWindow(bool open) {
    auto& w = openWindows();
    w.erase(std::remove(w.begin(), w.end(), this), w.end());
    if (open) w.push_back(this);
}

void qProgram::addRecentFile(const qProgramBars& bars, const std::string& path) {
    // The first entry of the File menu's list of recently used files.
    constexpr int kFirstRecentCommand = 8154;
    if (bars.recentFiles && bars.fileMenu && !path.empty())
        bars.recentFiles->buildRecentMenu(*bars.fileMenu, kFirstRecentCommand, path.c_str());
}

void qProgram::releaseFileParts() {
    if (!programFile.name.empty()) addRecentFile(bars, programFile.fullPath);
    if (inputEditor == currentEditor || extraEditor == currentEditor) currentEditor = nullptr;
    inputEditor = nullptr;
    bindInputReader(false);
    inputOwned_.reset();
    extraEditor = nullptr;
    extraModule = nullptr;
    extraOwned_.reset();
}

bool qProgram::isBusy() const {
    return noProgramPanes || mainCopy.running || mainCopy.paused || extraCopy.running || extraCopy.paused ||
           running || paused || requestPending;
}

qProgramDocument* qProgram::documentOf(qDocumentPane* document) const { return &document->document(); }

qProgramParts qProgram::programParts() {
    qProgramParts parts;
    parts.report = documentOf(report);
    parts.draft = documentOf(draft);
    parts.mainEditor = mainEditor;
    parts.moduleList = moduleList;
    parts.mainProc = mainModule ? mainModule->proc.get() : nullptr;
    parts.extraEditor = extraEditor;
    return parts;
}

void qProgram::layoutDocumentOnly() {
    for (zWindow* w : std::initializer_list<zWindow*>{messagePane, bottomSeparator, middleSeparator, documentTabs,
                                                      moduleTabs, draft, paneOf(currentEditor)})
        if (w) w->hide();
    if (report) {
        report->moveResize(0, 0, clientWidth(), clientHeight());
        report->show();
        report->invalidate();
    }
}

// ---------------------------------------------------------------- opening

std::unique_ptr<qProgram> qProgram::openFile(zMDIAppFrame* frame, const qProgramBars& bars, const std::string& path,
                                             bool quiet, uint32_t* statusOut) {
    const qFileName name(".tav", path);
    uint32_t status = 0x4000;
    // The file heads the recent files as soon as it is asked for, before a
    // byte of it is read; an open that fails leaves it there.
    if (!name.name.empty()) addRecentFile(bars, name.fullPath);
    auto fail = [&](const std::string& reason) -> std::unique_ptr<qProgram> {
        if (statusOut) *statusOut = status;
        if (!reason.empty()) qEMessage(qOpenErrorText(nameAndExt(name), reason, status), "Tavoret");
        return nullptr;
    };
    qFileOps& ops = qModuleFileOps();
    if (name.fullPath.empty() || !ops.exists(name.fullPath)) {
        // Only a regular file is opened: a device or a pipe is never read,
        // it could make the open wait, or read without end.
        std::string reason = qFileOpenReason(name.fullPath);
        if (reason.empty() || reason == qNotFoundReason) reason = quiet ? std::string() : qNotFoundReason;
        return fail(reason);
    }
    // A file that exists but cannot be read opens no window: an empty
    // program under its name would overwrite it at the first save.
    qFileStream in;
    if (!ops.open(in, name.fullPath, 'r')) return fail(qSystemReason(in.sysError));
    if (qStreamFileSize(in) == 0) return fail(qEmptyFileReason);
    qProgFileHeader header;
    std::string reason;
    if (!qReadProgramHeader(in, header, reason)) return fail(reason);

    auto p = std::make_unique<qProgram>(frame, bars, &header, 0, name.fullPath);
    p->loadStatus = status;
    p->fileVersion = header.version;
    // Every name keeps the extension the path has.
    for (qFileName* f : {&p->reportFile, &p->draftFile, &p->executableFile, &p->libraryFile, &p->frozenFile})
        f->setPath(name.fullPath);
    p->frozenFile.setExtension(".frz");

    if (header.flags & FH_DOCUMENT) {
        p->documentOnly = p->noProgramPanes = 1;
        p->shownDocument = p->report;
        p->report->title = "Document";
        qProgramRead r;
        if (!qReadStandaloneDocument(in, p->report->document(), r)) {
            status |= r.status;
            return fail(r.reason);
        }
        in.close();
        p->layoutDocumentOnly();
        p->updateCaption();
        p->focusPane(p->report);
        p->report->scrollToOrigin();
        p->loadStatus = 0;
        if (statusOut) *statusOut = 0;
        return p;
    }

    p->reportFile.setExtension(".rep");
    p->draftFile.setExtension(".drf");
    p->executableFile.setExtension(".qex");
    p->libraryFile.setExtension(".qlb");
    // The Extra module: an editor when the program has it open or stored.
    if ((header.flags & FH_EXTRA_OPEN) || header.partOffset[PART_EXTRA_TEXT] > 0) {
        p->extraOwned_.reset(new (std::nothrow) qModuleEntry("Extra", nullptr, nullptr, 1700, p.get()));
        if (p->extraOwned_) {
            // Its own parent: its messages carry its own name.
            p->extraOwned_->parent = p->extraOwned_.get();
            p->extraOwned_->tabIndex = -1;
            p->extraOwned_->editor = p->makeModuleEditor();
            p->extraModule = p->extraOwned_.get();
            p->extraEditor = p->extraOwned_->editor.get();
        }
        p->extraOpen = (header.flags & FH_EXTRA_OPEN) && p->extraEditor ? 1 : 0;
    }
    if (!p->mainModule->proc) p->mainModule->proc.reset(new (std::nothrow) qProc(p->mainModule, 0));
    if (!p->mainModule->proc) {
        status |= 0x10;
        return fail("Memory allocation error.");
    }
    // The code read counts for the text only when the record says the text
    // did not change since its compile.
    p->mainEditor->setCompiledModule(p->mainModule->proc.get());
    for (qDocumentPane* d : {p->report, p->draft})
        if (d) d->setMainModule(p->mainModule);

    std::string storedInput;
    qProgramRead r;
    const int ok = qReadProgramFileBody(in, header, p->programParts(), storedInput, r);
    in.close();
    if (!ok) {
        status |= r.status;
        return fail(r.reason);
    }
    if (!storedInput.empty()) {
        std::string folder;
        p->getFolder(folder);
        p->inputFile.setPath(qResolveStoredPath(folder, storedInput));
    }
    p->inputPathSaved = p->inputFile.fullPath;
    p->rebuildModuleTabs();
    p->rebuildModuleMenu(true);
    if (r.reportFailed) p->reportDocumentUnreadable();
    if (header.flags & FH_INPUT_OPEN) {
        p->loadInputFile();
        p->moduleTabs->selectedKeyMemo = 0;
        p->selectModuleTabQuietly(0);
    }
    if (p->extraOpen) p->rebuildModuleTabs();
    // Code that belongs to the text read: the documents' live objects bind
    // to its variables now, not only at the next make.
    if (r.codeCurrent) {
        if (p->inspector) p->inspector->refresh();
        p->bindDocumentObjects();
    }
    p->onClientSize(p->clientWidth(), p->clientHeight());
    p->updateCaption();
    // Both documents show where they were when the program was saved.
    p->report->scrollToOrigin();
    p->draft->scrollToOrigin();
    p->loadStatus = 0;
    if (statusOut) *statusOut = 0;
    return p;
}

int qProgram::loadInputFile() {
    if (!inputEditor) {
        inputOwned_ = makeModuleEditor();
        if (!inputOwned_) return 0;
        inputEditor = inputOwned_.get();
    }
    rebuildModuleTabs();
    qEditor* pane = editorPane(inputEditor);
    if (!pane) return 0;
    bindInputReader(false);
    pane->clearAll();
    if (inputFile.name.empty()) return 1;
    qFileStream in;
    if (!qModuleFileOps().open(in, inputFile.fullPath, 'r')) return 0;
    const int r = pane->readTextFile(in);
    in.close();
    return r;
}

int qProgram::openInputFile() {
    qEditor* pane = editorPane(inputEditor);
    if (!pane) return 0;
    qFileName pattern = inputFile;
    pattern.setName("*");
    if (pattern.extension.empty()) pattern.setExtension(".txt");
    int filter = 1;
    std::string path;
    if (!qUI().fileDialogWithFilter(qFileDialogKind::Open, "Open Input File", pattern.fullPath,
                                    {{"Text Files (*.txt)", "*.txt"}, {"All (*.*)", "*.*"}}, filter, path, nullptr))
        return 0;
    qFileOps& ops = qModuleFileOps();
    if (!ops.exists(path)) {
        qEMessage("File " + path + " does not exist!    ", "Tavoret", this);
        return 0;
    }
    pane->clearAll();
    qFileStream in;
    int r = ops.open(in, path, 'r') ? pane->readTextFile(in) : 0;
    in.close();
    if (r) {
        inputFile.setPath(path);
    } else {
        qEMessage("Unable to open file " + path + "   ", "Tavoret", this);
        inputFile.setName(std::string());
    }
    refreshModifiedState();
    return r;
}

int qProgram::openModuleText(qModuleEntry* entry) {
    if (!entry) return 0;
    qModuleEntry* first = entry->firstInstance();
    if (first->editor) return 1;
    const std::string path = first->resolvedPath();
    std::unique_ptr<qModuleEditor> editor = makeModuleEditor();
    if (!editor) return 0;
    if (first->proc) editor->setCompiledModule(first->proc.get());
    if (path.empty() || !qReadMainModuleText(path, *editor)) {
        qEMessage("Cannot Open File " + path + "   ", "Tavoret", this);
        return 0;
    }
    if (!first->proc) editor->markNotCompiled();
    first->editor = std::move(editor);
    return 1;
}

// ---------------------------------------------------------------- saving

int qProgram::saveProgram() {
    // An untitled program is saved through Save As, which names it first.
    if (isBusy() || programFile.fullPath.empty()) return 0;
    if (savedElsewhere) {
        qYNMessage ask(programFile.fullPath +
                           " has been saved by another program.\nDo you want to overwrite the disk file?   ",
                       "Tavoret", this);
        if (!ask.yes()) return 0;
        savedElsewhere = 0;
    }
    int result = 0;
    {
        WaitCursor wait(*this);
        qProgramWindowState state;
        state.stacked = stacked == 1;
        state.reportShown = shownDocument == report;
        state.relativeModules = moduleList && moduleList->isRelative();
        state.extraEnabled = extraOpen != 0;
        state.inputOpen = inputEditor != nullptr;
        state.messageShare = bottomFraction;
        state.documentShare = documentFraction;
        state.panesFlag = panesFlag();
        const std::string input =
            inputFile.fullPath.empty() ? std::string() : qMakeRelativePath(programFile.fullPath, inputFile.fullPath);
        qSaveFailure failure;
        result = qSaveProgramFile(programFile.fullPath, header, state, programParts(), input,
                                  retryBox("Unable to Save   ", programFile.fullPath, "Program", this), &failure);
        if (result) {
            inputNameChanged = 0;
            inputPathSaved = inputFile.fullPath;
            updateCaption();
            showStatusMessage("Program saved");
            broadcastFileSaved(programFile.fullPath);
        } else {
            reportStoppedSave(failure, "Unable to Open File   ", "Unable to Save   ", programFile.fullPath, "Program",
                              qMB_OK | qMB_ICONEXCLAMATION, this);
        }
    }
    refreshModifiedState();
    return result;
}

int qProgram::saveModule(qModuleEntry* entry) {
    if (!entry) return 0;
    qModuleEntry* first = entry->firstInstance();
    int r = 0;
    {
        WaitCursor wait(*this);
        r = first->saveFile();
    }
    if (!r) return 0;
    refreshModifiedState();
    return broadcastFileSaved(first->resolvedPath());
}

int qProgram::saveAll() {
    if (isBusy()) return 0;
    std::vector<qModuleEntry*> tabs(moduleTable.begin(), moduleTable.begin() + std::min<std::size_t>(
                                                                                    moduleTable.size(), tabCount));
    if (tabs.empty()) tabs.push_back(mainModule);
    qSaveAllSteps steps;
    steps.saveModule = [this](qModuleEntry* e) { return saveModule(e); };
    steps.saveInput = [this] {
        if (!inputEditor || !inputEditor->isModified()) return 1;
        return inputFile.name.empty() ? saveAs(SAVEAS_INPUT) : saveInputFile();
    };
    // A new name of the Input text is a change of the program's.
    steps.programChanged = [this] {
        return (mainEditor && mainEditor->isModified()) || (report && report->isModified()) ||
               (moduleList && moduleList->modified) || (inputEditor && inputNameChanged);
    };
    steps.saveProgram = [this] {
        if (!programFile.name.empty()) return saveProgram();
        const int r = saveAs(SAVEAS_PROGRAM);
        updateCaption();
        return r;
    };
    if (!qSaveAll(tabs, steps)) return 0;
    showStatusMessage("All saved");
    refreshModifiedState();
    return 1;
}

namespace {

// saveReport and saveDraft: a document file, or an RTF export by the name.
int saveDocument(qProgram& p, qDocumentPane* document, const qFileName& file, const std::string& caption) {
    if (!document || p.mainCopy.running || p.extraCopy.running || p.running) return 0;
    int r = 0;
    {
        WaitCursor wait(p);
        qSaveFailure failure;
        r = qSaveDocumentFile(file.fullPath, document->document(), p.panesFlag(),
                              retryBox("Unable to Save   ", file.fullPath, caption, &p), &failure);
        if (r) p.showStatusMessage("Document saved");
        else
            reportStoppedSave(failure, "Unable to open " + file.name + file.extension + "   ", "Unable to Save   ",
                              file.fullPath, caption, qMB_OK | qMB_ICONSTOP, &p);
    }
    p.refreshModifiedState();
    return r;
}

}  // namespace

int qProgram::saveReport() { return saveDocument(*this, report, reportFile, documentOnly ? "Document" : "Report"); }

int qProgram::saveDraft() { return saveDocument(*this, draft, draftFile, "Draft"); }

int qProgram::saveInputFile() {
    if (mainCopy.running || extraCopy.running || running) return 0;
    qEditor* pane = editorPane(inputEditor);
    if (!pane) return 0;
    int r = 0;
    {
        WaitCursor wait(*this);
        std::string text;
        for (int i = 0; i < pane->lineCount(); ++i) text += pane->lineText(i) + '\n';
        // A character 1252 lacks was kept only as such: a UTF-8 file would
        // get U+FFFD in its place, which the user agrees to first.
        if (pane->fileEncoding != qTextEncoding::Cp1252 && qHoldsLackedChar(text)) {
            qYNMessage ask("Input file " + nameAndExt(inputFile) +
                               " holds characters Windows-1252 lacks.\nSaving replaces each of them by U+FFFD.\n"
                               "Save anyway?   ",
                           "Input File", this);
            if (!ask.yes()) return 0;
        }
        // Written back as it was read: a user's UTF-8 file stays UTF-8
        // (with its byte-order mark, when it had one).
        if (pane->fileEncoding != qTextEncoding::Cp1252)
            text = (pane->fileEncoding == qTextEncoding::Utf8WithMark ? "\xEF\xBB\xBF" : "") + qCp1252ToUtf8(text);
        qSaveFailure failure;
        r = qSaveTextFile(inputFile.fullPath, text, retryBox("Unable to Save   ", inputFile.fullPath, "Input File", this),
                          &failure);
        if (r) {
            inputEditor->markSaved();
            // Saved under a name the program file does not hold (one it
            // took from the program's Save As, say): the program has a
            // change to save, which the close asks about.
            if (inputFile.fullPath != inputPathSaved) inputNameChanged = 1;
            showStatusMessage("Input file saved");
        } else {
            reportStoppedSave(failure, "Unable to open " + nameAndExt(inputFile) + "   ", "Unable to Save   ",
                              inputFile.fullPath, "Input File", qMB_OK | qMB_ICONSTOP, this);
        }
    }
    refreshModifiedState();
    return r;
}

int qProgram::createExecutable() {
    WaitCursor wait(*this);
    // An executable has no flag that says whether an input file is open, so
    // it names one only when there is one: the name of a program without one
    // follows the program's own name (Save As) and names no file, and the
    // player would refuse to run.
    const std::string input = !inputEditor || inputFile.fullPath.empty()
                                  ? std::string()
                                  : qMakeRelativePath(executableFile.fullPath, inputFile.fullPath);
    qSaveFailure failure;
    const std::string text = "Unable to create Executable file   ";
    const std::string& path = executableFile.fullPath;
    const int r = qCreateExecutable(path, programParts(), input, shownDocument == report,
                                    retryBox(text, path, "Tavoret", this), &failure);
    if (!r) reportStoppedSave(failure, text, "Unable to Save   ", path, "Tavoret", qMB_OK | qMB_ICONEXCLAMATION, this);
    return r;
}

int qProgram::createLibrary() {
    WaitCursor wait(*this);
    qSaveFailure failure;
    const std::string text = "Unable to create Library   ";
    const std::string& path = libraryFile.fullPath;
    const int r = qCreateLibrary(path, programParts(), retryBox(text, path, "Tavoret", this), &failure);
    if (!r) reportStoppedSave(failure, text, "Unable to Save   ", path, "Tavoret", qMB_OK | qMB_ICONEXCLAMATION, this);
    return r;
}

// ---------------------------------------------------------------- Save As

int qProgram::saveAs(int kind) {
    qFileName* file = nullptr;
    qModuleEntry* module = nullptr;
    switch (kind) {
        case SAVEAS_PROGRAM: file = &programFile; break;
        case SAVEAS_MODULE:
            if (shownPart <= 0 || shownPart >= static_cast<int>(moduleTable.size()) || !moduleTable[shownPart])
                return 0;
            module = moduleTable[shownPart]->firstInstance();
            break;
        case SAVEAS_REPORT: file = &reportFile; break;
        case SAVEAS_DRAFT: file = &draftFile; break;
        case SAVEAS_EXECUTABLE: file = &executableFile; break;
        case SAVEAS_LIBRARY: file = &libraryFile; break;
        case SAVEAS_INPUT: file = &inputFile; break;
        default: return 0;
    }
    // The names that follow the program are noted before anything moves.
    // An Input text that has no file yet follows nothing: its first save
    // asks for its name, offering the program's with ".txt".
    std::vector<qFileName*> followers;
    if (kind == SAVEAS_PROGRAM)
        followers = qNoteFollowers(programFile, {&executableFile, &libraryFile, &frozenFile, &reportFile, &draftFile},
                                   inputFile.name.empty() ? nullptr : &inputFile);
    const qFileName current = module ? qFileName(".tav", module->resolvedPath()) : *file;
    auto isOwnModule = [this](const std::string& path) {
        for (int i = 0; i < moduleList->count(); ++i)
            if (moduleList->entryPath(i) == path) return true;
        return false;
    };
    std::string path;
    if (!qRunSaveAsDialog(kind, documentOnly != 0, current, programFile, isOwnModule, path, this)) return 0;
    const bool existed = qModuleFileOps().exists(path);
    const bool rtf = (kind == SAVEAS_REPORT || kind == SAVEAS_DRAFT) && qIsRtfPath(path);
    if (kind == SAVEAS_INPUT) inputNameChanged = path != inputFile.fullPath ? 1 : 0;

    int result = 0;
    if (module) {
        const std::string oldName = module->fileName ? module->fileName->fullPath : std::string();
        const std::string oldPath = module->resolvedPath();
        module->setFileName(path);
        addRecentFile(bars, path);
        result = existed ? 1 : module->createFile();
        if (result) result = saveModule(module);
        if (result && path != oldPath) {
            module->setFileName(oldName);
            qEMessage("A copy of the module has been saved under the   \nnew name:\n" + path +
                          "\nYou must change the name in the modules list if\nyou want to continue working with the "
                          "new file.   ",
                      "Tavoret", this);
        } else if (!result) {
            module->setFileName(oldName);
        }
        return result;
    }

    const qFileName old = *file;
    file->setPath(path);
    if (!rtf && kind != SAVEAS_EXECUTABLE && kind != SAVEAS_LIBRARY && kind != SAVEAS_INPUT)
        addRecentFile(bars, path);
    switch (kind) {
        case SAVEAS_PROGRAM: {
            const int32_t oldSavedElsewhere = savedElsewhere;
            if (savedElsewhere && path != old.fullPath) savedElsewhere = 0;
            std::string folder;
            getFolder(folder);
            const qFileName oldFolder = moduleList->folder;
            const uint8_t oldModified = moduleList->modified, oldRelink = moduleList->relinkNeeded;
            const bool moveFolder = moduleList->isRelative() && moduleList->folder.folder() != folder;
            if (moveFolder) {
                moduleList->setFolder(folder);
                if (untitledNumber != 0) moduleList->modified = moduleList->relinkNeeded = 0;
                reloadModuleTree();
            }
            result = saveProgram();
            if (!result) {
                savedElsewhere = oldSavedElsewhere;
                if (moveFolder) {
                    moduleList->folder = oldFolder;
                    reloadModuleTree();
                    moduleList->modified = oldModified;
                    moduleList->relinkNeeded = oldRelink;
                }
            } else {
                if (mainModule->nextEntry() && path != old.fullPath) {
                    if (moduleDialog) {
                        moduleDialog = nullptr;
                        moduleDialogOwned_.reset();
                    }
                    detachMainModuleChain(old.fullPath);
                }
                qMoveFollowers(followers, programFile);
                untitledNumber = 0;
                updateCaption();
            }
            break;
        }
        case SAVEAS_REPORT: result = saveReport(); break;
        case SAVEAS_DRAFT: result = saveDraft(); break;
        case SAVEAS_EXECUTABLE: result = createExecutable(); break;
        case SAVEAS_LIBRARY: result = createLibrary(); break;
        case SAVEAS_INPUT: result = saveInputFile(); break;
        default: break;
    }
    // A failed save keeps the old name; a document keeps the name it was
    // given (its file now holds nothing else), except a document-only
    // window's RTF export, which leaves the document's own file.
    const bool document = kind == SAVEAS_REPORT || kind == SAVEAS_DRAFT;
    if ((!result && !document) || (rtf && documentOnly)) *file = old;
    updateCaption();
    return result;
}

// ---------------------------------------------------------------- notices

int qProgram::broadcastFileSaved(const std::string& path) {
    if (mainFrame) return mainFrame->broadcastFileSaved(this, path);
    const std::vector<qProgram*> windows = openWindows();
    for (qProgram* w : windows)
        if (w != this && !w->notifyFileSaved(this, path)) return 0;
    return 1;
}

void qProgram::serveQueuedSaves() {
    std::vector<std::string> paths;
    paths.swap(queuedSaves);
    for (const std::string& path : paths) notifyFileSaved(nullptr, path);
}

int qProgram::notifyFileSaved(qProgram* sender, const std::string& path) {
    if (documentOnly || sender == this) return 1;
    // Its own file: this window keeps what it shows, and its next save asks
    // before it overwrites the other window's work.
    if (path == programFile.fullPath) {
        savedElsewhere = 1;
        return 1;
    }
    // A running program hears of it when it stops.
    if (running || paused || requestPending) {
        queuedSaves.push_back(path);
        return 1;
    }
    shownModuleList = moduleList;
    if (moduleDialog) moduleDialog->refreshPane();

    // Code read from the file without its text: read again at once.
    bool reloaded = false;
    std::function<void(qModuleList*, int)> walk = [&](qModuleList* list, int depth) {
        if (!list || depth > 256) return;
        for (qModuleEntry* e : list->entries) {
            if (e->proc && !e->editor && e->resolvedPath() == path) {
                e->dropCompiled();
                e->subModules.reset();
                e->loadFile(path, moduleList);
                reloaded = true;
            }
            walk(e->subModules.get(), depth + 1);
        }
    };
    walk(moduleList, 0);
    if (reloaded) moduleList->relinkNeeded = 1;

    // Open texts of that file: the user decides, module by module.
    const std::string name = displayName(true);
    for (int k = 1; k < tabCount && k < static_cast<int>(moduleTable.size()); ++k) {
        qModuleEntry* e = moduleTable[std::size_t(k)] ? moduleTable[std::size_t(k)]->firstInstance() : nullptr;
        if (!e || !e->editor || e->resolvedPath() != path) continue;
        // The question comes in the window it is about, over the module.
        if (frame()) frame()->activateChild(this);
        showModule(e, 1);
        qYNMessage ask("The file  " + path + "\nthat has been saved is also open as a module\nin the program  " +
                           name + "\n\nDo you want to reload an updated version of\nthe module in this program from "
                                  "the disk?   ",
                       "Tavoret", this);
        if (!ask.yes()) continue;
        if (e->editor->isModified()) {
            qMessage sure("Reloading the module  " + path + "\nin program  " + name +
                              "\nwill discard changes that have been made in the"
                              "\ncurrently open version of the module in this program."
                              "\n\nDo you want to continue and reload the module from the disk?   ",
                          "Tavoret", qMB_YESNO | qMB_ICONEXCLAMATION, this);
            if (!sure.yes()) continue;
        }
        moduleTabs->selectKey(0);
        e->closeEditor();
        e->dropCompiled();
        e->subModules.reset();
        e->loadFile(path, moduleList);
        rebuildModuleTabs();
        rebuildModuleMenu(true);
        showModule(e, 1);
        moduleList->relinkNeeded = 1;
        // The tabs were rebuilt: start over from the first after this one.
        k = std::max(0, static_cast<int>(e->tabIndex));
    }
    return 1;
}
