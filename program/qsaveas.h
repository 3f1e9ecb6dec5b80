// Save-As without the program window: what each kind of Save-As shows
// (title, initial name, file types, the type shown first), the dialog
// through the user-interface service with its refusals and questions, the
// path a choice gives (a document's extension follows the chosen type),
// and the file names that follow a program saved under a new name.
// The program window runs the writer of the kind between these steps.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/qfilename.h"
#include "platform/qui.h"

enum qSaveAsKind : int {
    SAVEAS_PROGRAM = 0,
    SAVEAS_MODULE = 1,
    SAVEAS_REPORT = 2,
    SAVEAS_DRAFT = 3,
    SAVEAS_EXECUTABLE = 4,
    SAVEAS_LIBRARY = 5,
    SAVEAS_INPUT = 7,
};

struct qSaveAsForm {
    std::string title;
    std::vector<qFileFilter> filters;
    std::string defaultExtension;
};

// The form of a kind; documentOnly: the Report is a stand-alone document
// ("Save Document As"). An unknown kind gives an empty title.
qSaveAsForm qSaveAsFormOf(int kind, bool documentOnly = false);
// The type shown first: 2 (RTF) for a Report or Draft whose current file
// ends in ".rtf" in any case, else 1.
int qSaveAsInitialFilter(int kind, const qFileName& current);
// The initial name: kinds 0, 4, 5 the file's full path or "*" + the
// default extension; kind 1 the module's path; kinds 2, 3 the path
// without extension; kind 7 the program's path with ".txt" when the input
// file has no name and the program has one, else the input file's full
// path when it has a path, else empty.
std::string qSaveAsInitialName(int kind, const qFileName& current, const qFileName& program);
// The path a choice gives: for kinds 2 and 3 the extension is ".rtf" when
// type 2 was chosen, else the kind's default whatever was typed; any kind
// without an extension gets the default.
std::string qSaveAsChosenPath(int kind, const std::string& chosen, int filter);

// Runs the dialog until a choice stands: a program saved into one of its
// own modules is refused ("Save request denied!...") and an existing file
// asks "Replace existing" (No: the dialog again, Cancel: 0). isOwnModule
// may be null (kinds other than 0). 1 with the path (and whether it is an
// RTF export); 0 when cancelled.
int qRunSaveAsDialog(int kind, bool documentOnly, const qFileName& current, const qFileName& program,
                     const std::function<bool(const std::string&)>& isOwnModule, std::string& path,
                     qWindow* owner = nullptr);

// The names that follow a program saved under a new name: each sibling
// whose name part is empty or whose path without extension is the
// program's (the input file: only the latter) is noted before the save...
std::vector<qFileName*> qNoteFollowers(const qFileName& program, const std::vector<qFileName*>& siblings,
                                       qFileName* input);
// ...and after a successful save takes the program's new folder and name,
// keeping its own extension.
void qMoveFollowers(const std::vector<qFileName*>& followers, const qFileName& program);
