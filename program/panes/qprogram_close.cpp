// What guards a program window's unsaved work: the questions before the
// window closes (input file, Draft, each open module, then one question for
// the program itself), the refusal of saves, makes and compiles while a
// program runs, and the question before a missing module file is opened.
//
// It leans on the save operations of qprogram_files.cpp, the run control's
// close question (confirmCloseWhileRunning) and the module entries' own
// questions (qModuleEntry::queryClose).
#include <filesystem>

#include "foundation/qmessage.h"
#include "interp/qexecutor.h"
#include "platform/qui.h"
#include "program/panes/qdocstandin.h"
#include "program/panes/qmainframe.h"
#include "program/panes/qprogram.h"
#include "program/qmoduleeditor.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "program/qsaveas.h"

bool qProgram::mainActive() const {
    return mainCopy.running || mainCopy.paused || (currentExecutor == mainExecutor && (running || paused));
}

bool qProgram::extraActive() const {
    return extraCopy.running || extraCopy.paused || (currentExecutor == extraExecutor && (running || paused));
}

int qProgram::requireStopped(const std::string& what) {
    const bool main = mainActive(), extra = extraActive();
    if (!main && !extra && !requestPending) return 1;
    // A pending request belongs to the current executor.
    const bool mainRequest = requestPending && currentExecutor != extraExecutor;
    const std::string who = !main && !mainRequest ? "Extra module" : "Program";
    qIMessage("You must stop the " + who + " before you " + what, "Tavoret", this);
    return 0;
}

int qProgram::isShownPartIdle() const {
    if (shownPart == 0 || shownPart == -1) return !paused && !running && !requestPending ? 1 : 0;
    return !mainActive() && !extraActive() && !requestPending ? 1 : 0;
}

int qProgram::queryClose(const std::string& caption) {
    // A program function called from a numerical routine or a library, or
    // a dialog of the program, is on the stack: the window cannot go now.
    for (qExecutor* ex : {extraExecutor, mainExecutor}) {
        if (ex && (ex->inNestedRun() || ex->dllCallDepth != 0)) {
            ex->queryInterrupt("Cannot close - running process.", "Close");
            return 0;
        }
    }
    if (executeOnStack()) {
        qUI().beep();
        return 0;
    }
    if (frame()) frame()->activateChild(this);
    if (!confirmCloseWhileRunning()) return 0;

    if (inputEditor && inputEditor->isModified()) {
        const std::string name = inputFile.name.empty() ? std::string() : inputFile.fullPath + " ";
        qYNCMessage ask("Input file " + name + "has been changed.\nSave before closing?   ", caption, this);
        if (ask.cancelled()) return 0;
        if (ask.yes()) {
            const int saved = inputFile.name.empty() ? saveAs(SAVEAS_INPUT) : saveInputFile();
            if (!saved) return 0;
        }
    }
    if (!noProgramPanes && draft && draft->isModified()) {
        qYNCMessage ask("Draft of " + displayName(true) + " has been edited.\nSave Draft before closing?   ", caption,
                        this);
        if (ask.cancelled()) return 0;
        if (ask.yes() && !saveAs(SAVEAS_DRAFT)) return 0;
    }
    for (int k = 1; k < tabCount && k < static_cast<int>(moduleTable.size()); ++k) {
        qModuleEntry* e = moduleTable[static_cast<std::size_t>(k)];
        if (e && !e->firstInstance()->queryClose()) return 0;
    }

    // One question for the program, named after the first part that changed.
    const char* prefix = nullptr;
    if (mainEditor && mainEditor->isModified()) prefix = "Source of ";
    else if (report && report->isModified()) prefix = documentOnly ? "" : "Report of ";
    else if (moduleList && moduleList->modified) prefix = "Module list of ";
    else if (extraEditor && extraEditor->isModified()) prefix = "Extra module of ";
    else if (inputEditor && inputNameChanged) prefix = "Input file name of ";
    if (!prefix) return 1;
    const std::string name = documentOnly ? reportFile.fullPath : displayName(true);
    const char* tail = documentOnly ? " has been changed.\nSave before closing?   "
                                    : " has been changed.\nSave Program before closing?   ";
    qYNCMessage ask(prefix + name + tail, caption, this);
    if (ask.cancelled()) return 0;
    if (!ask.yes()) return 1;
    if (documentOnly) return saveReport();
    if (!programFile.name.empty()) return saveProgram();
    const int saved = saveAs(SAVEAS_PROGRAM);
    updateCaption();
    return saved;
}

int qProgram::offerToCreateModule(qModuleEntry* owner) {
    const std::string path = owner ? owner->resolvedPath() : std::string();
    std::error_code ec;
    if (path.empty() || std::filesystem::exists(path, ec)) return 1;
    qYNMessage ask("Module " + path + " does not exist!    \nCreate new?", "Tavoret", this);
    if (!ask.yes()) return 1;
    return owner->createFile() ? 1 : 0;
}

int qProgram::closeWindow() {
    if (!queryClose("Close")) return 0;
    hide();
    // The frame destroys the window once its own code is off the stack.
    if (mainFrame) mainFrame->destroyProgram(this);
    return 1;
}

bool qProgram::onClose() { return queryClose("Close") != 0; }
