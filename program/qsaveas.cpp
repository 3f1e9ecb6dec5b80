// The Save-As forms, dialog, chosen paths and following names.
#include "program/qsaveas.h"

#include <cctype>

#include "foundation/qmessage.h"
#include "foundation/qfileops.h"

namespace {

// Takes its string by value, so the caller's extension keeps its case. The cast to unsigned char
// is needed because toupper is undefined for negative values, which a plain char can hold for
// non-ASCII bytes.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

const qFileFilter kAll{"All (*.*)", "*.*"};

}  // namespace

// The order of the filters is part of the contract: types are counted from 1, and both
// qSaveAsInitialFilter and qSaveAsChosenPath take 2 to mean RTF for a Report or Draft. A type put
// before RTF would shift that number. The empty form of an unknown kind makes qRunSaveAsDialog
// return 0 before any dialog opens.
qSaveAsForm qSaveAsFormOf(int kind, bool documentOnly) {
    switch (kind) {
    case SAVEAS_PROGRAM:
        return {"Save Program As", {{"Program (*.tav)", "*.tav"}, kAll}, ".tav"};
    case SAVEAS_MODULE:
        return {"Save Module As", {{"Program (*.tav)", "*.tav"}, kAll}, ".tav"};
    case SAVEAS_REPORT:
        return {documentOnly ? "Save Document As" : "Save Report As",
                {{"Report (*.rep)", "*.rep"}, {"Rich Text Format (*.rtf)", "*.rtf"}, kAll},
                ".rep"};
    case SAVEAS_DRAFT:
        return {"Save Draft As", {{"Draft (*.drf)", "*.drf"}, {"Rich Text Format (*.rtf)", "*.rtf"}, kAll}, ".drf"};
    case SAVEAS_EXECUTABLE:
        return {"Save Executable As", {{"Executable (*.qex)", "*.qex"}, kAll}, ".qex"};
    case SAVEAS_LIBRARY:
        return {"Save Library As", {{"Library (*.qlb)", "*.qlb"}, kAll}, ".qlb"};
    case SAVEAS_INPUT:
        return {"Save Input File As", {{"Text Files (*.txt)", "*.txt"}, kAll}, ".txt"};
    default:
        return {};
    }
}

int qSaveAsInitialFilter(int kind, const qFileName& current) {
    if ((kind == SAVEAS_REPORT || kind == SAVEAS_DRAFT) && upper(current.extension) == ".RTF") return 2;
    return 1;
}

// An untitled program starts as "*.tav", while an untitled module starts with its empty path. A
// Report or Draft goes without extension because the chosen type supplies it later.
std::string qSaveAsInitialName(int kind, const qFileName& current, const qFileName& program) {
    const qSaveAsForm form = qSaveAsFormOf(kind);
    switch (kind) {
    case SAVEAS_PROGRAM:
    case SAVEAS_EXECUTABLE:
    case SAVEAS_LIBRARY:
        return current.fullPath.empty() ? "*" + form.defaultExtension : current.fullPath;
    case SAVEAS_MODULE:
        return current.fullPath;
    case SAVEAS_REPORT:
    case SAVEAS_DRAFT:
        return current.pathNoExtension;
    case SAVEAS_INPUT:
        // With an unnamed input file and the program /w/a.tav, the dialog starts at /w/a.txt.
        if (current.name.empty() && !program.name.empty()) return program.pathNoExtension + ".txt";
        if (!current.pathNoExtension.empty()) return current.fullPath;
        return std::string();
    default:
        return std::string();
    }
}

// A Report typed as "x.txt" becomes x.rtf under type 2 and x.rep under type 1 or 3, so "All" still
// gives the default. A program typed as "x.dat" keeps its extension, and "x" becomes x.tav.
std::string qSaveAsChosenPath(int kind, const std::string& chosen, int filter) {
    const qSaveAsForm form = qSaveAsFormOf(kind);
    qFileName name(std::string(), chosen);
    // A document's form is the type chosen, not the name typed: the type
    // gives the extension in place of any the name has.
    if (kind == SAVEAS_REPORT || kind == SAVEAS_DRAFT)
        name.setExtension(filter == 2 ? ".rtf" : form.defaultExtension);
    else if (name.extension.empty())
        name.setExtension(form.defaultExtension);
    return name.fullPath;
}

int qRunSaveAsDialog(int kind, bool documentOnly, const qFileName& current, const qFileName& program,
                     const std::function<bool(const std::string&)>& isOwnModule, std::string& path,
                     qWindow* owner) {
    const qSaveAsForm form = qSaveAsFormOf(kind, documentOnly);
    if (form.title.empty()) return 0;
    const std::string initial = qSaveAsInitialName(kind, current, program);
    for (;;) {
        // Set anew in each round, so after a refusal or a No the dialog starts again from the
        // current file's type and the same initial name, not from the rejected choice.
        int filter = qSaveAsInitialFilter(kind, current);
        std::string chosen;
        // The dialog does not ask before an existing name: the question
        // below does, once, about the path the choice gives.
        if (!qUI().fileDialogWithFilter(qFileDialogKind::SaveUnasked, form.title, initial, form.filters, filter,
                                        chosen, owner))
            return 0;
        // The caller's path is written before the checks, so it may hold a rejected choice when
        // the result is 0; it counts only with 1.
        path = qSaveAsChosenPath(kind, chosen, filter);
        if (!qModuleFileOps().exists(path)) return 1;
        // Tested before the replace question, so nobody is asked to replace a file that would then
        // be refused. A null isOwnModule skips the test.
        if (kind == SAVEAS_PROGRAM && isOwnModule && isOwnModule(path)) {
            qEMessage("Save request denied!\nThe file  " + path + "\nis a module of the current program.   ",
                      "Tavoret", owner);
            continue;
        }
        qYNCMessage ask("Replace existing\n" + path + "?   ", "Save As", owner);
        if (ask.yes()) return 1;
        if (ask.no()) continue;
        return 0;
    }
}

// Call this while program still holds the old name, since the match is against that path. For
// /w/a.tav, /w/a.rep follows and /w/b.rep stays. The result points to the caller's own objects,
// which must live until qMoveFollowers has run.
std::vector<qFileName*> qNoteFollowers(const qFileName& program, const std::vector<qFileName*>& siblings,
                                       qFileName* input) {
    std::vector<qFileName*> out;
    for (qFileName* s : siblings)
        if (s && (s->name.empty() || s->pathNoExtension == program.pathNoExtension)) out.push_back(s);
    if (input && input->pathNoExtension == program.pathNoExtension) out.push_back(input);
    return out;
}

// Here program is the new name. Entries are used without a null test, because qNoteFollowers
// leaves null ones out.
void qMoveFollowers(const std::vector<qFileName*>& followers, const qFileName& program) {
    for (qFileName* f : followers) {
        f->setDrive(program.drive);
        f->setDirectory(program.directory);
        f->setName(program.name);
    }
}
