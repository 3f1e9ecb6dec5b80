// The command table of the program window's menus and accelerators.
#include "program/panes/qprogcommands.h"

#include <array>

#include "platform/qkeycodes.h"

namespace {

constexpr uint32_t C = qMOD_CONTROL, S = qMOD_SHIFT, A = qMOD_ALT;
constexpr int F(int n) { return qVK_F1 + n - 1; }
using M = qMenuId;

// The keys are those the menus show; some commands take a second key
// (Alt+Backspace undoes, Shift+Delete cuts, Ctrl+Insert copies, Shift+Insert
// pastes, Shift+F3 finds, Shift+F2 replaces). Delete, Ctrl+Home and Ctrl+End
// show in the menus but stay keys of the panes, which handle them as keys.
// Ctrl+S stands in three texts (Save Module, Save Input File, Save); its
// accelerator sends Save, whose handler saves what is shown when the id
// comes from the key (code 1).
constexpr std::array kCommands{
    qCommandInfo{qCM_NEW, M::File, "&New\tCtrl+N", 'N', C},
    qCommandInfo{qCM_OPEN, M::File, "&Open...\tCtrl+O", 'O', C},
    qCommandInfo{qCM_CLOSE, M::File, "&Close\tCtrl+F4", F(4), C},
    qCommandInfo{qCM_CLOSE_ALL, M::File, "Clos&e All"},
    qCommandInfo{qCM_SAVE, M::File, "&Save\tCtrl+S", 'S', C, 1},
    qCommandInfo{qCM_SAVE_AS, M::File, "Save &As..."},
    qCommandInfo{qCM_SAVE_REPORT_AS, M::File, "Save &Report As..."},
    qCommandInfo{qCM_SAVE_DRAFT_AS, M::File, "Save &Draft As..."},
    qCommandInfo{qCM_SAVE_ALL, M::File, "Sa&ve All\tCtrl+Shift+S", 'S', C | S},
    qCommandInfo{qCM_MODULES, M::File, "&Modules...", 0, 0, 1},
    qCommandInfo{qCM_CLOSE_MODULE, M::File, "C&lose Module"},
    qCommandInfo{qCM_SAVE_MODULE, M::File, "Save Mod&ule\tCtrl+S"},
    qCommandInfo{qCM_SAVE_MODULE_AS, M::File, "Save Module As..."},
    qCommandInfo{qCM_OPEN_EXTRA, M::File, "Open Extra Module", 0, 0, 1},
    qCommandInfo{qCM_CLOSE_EXTRA, M::File, "Close Extra Module"},
    qCommandInfo{qCM_NEW_INPUT, M::File, "New &Input File", 0, 0, 1},
    qCommandInfo{qCM_OPEN_INPUT, M::File, "Open Input &File..."},
    qCommandInfo{qCM_CLOSE_INPUT, M::File, "Close Input File"},
    qCommandInfo{qCM_SAVE_INPUT, M::File, "Save Input File\tCtrl+S"},
    qCommandInfo{qCM_SAVE_INPUT_AS, M::File, "Save Input File As..."},
    qCommandInfo{qCM_CREATE_EXECUTABLE, M::File, "Create &Executable...", 0, 0, 1},
    qCommandInfo{qCM_CREATE_LIBRARY, M::File, "Create &Library..."},
    qCommandInfo{qCM_PRINT, M::File, "&Print...\tCtrl+P", 'P', C, 1},
    qCommandInfo{qCM_PRINTER_SETUP, M::File, "Prin&ter Setup..."},
    qCommandInfo{qCM_EXIT, M::File, "E&xit\tAlt+F4", F(4), A, 1},

    qCommandInfo{qCM_UNDO, M::Edit, "&Undo\tCtrl+Z", 'Z', C, 0, qVK_BACK, A},
    qCommandInfo{qCM_REDO, M::Edit, "&Redo\tCtrl+Shift+Z", 'Z', C | S, 0, qVK_BACK, A | S},
    qCommandInfo{qCM_CUT, M::Edit, "Cu&t\tCtrl+X", 'X', C, 1, qVK_DELETE, S},
    qCommandInfo{qCM_COPY, M::Edit, "&Copy\tCtrl+C", 'C', C, 0, qVK_INSERT, C},
    qCommandInfo{qCM_PASTE, M::Edit, "&Paste\tCtrl+V", 'V', C, 0, qVK_INSERT, S},
    qCommandInfo{qCM_PASTE_SPECIAL, M::Edit, "Paste &Special..."},
    qCommandInfo{qCM_DELETE, M::Edit, "D&elete\tDel"},
    qCommandInfo{qCM_DELETE_LINE, M::Edit, "Delete &Line\tCtrl+Y", 'Y', C},
    qCommandInfo{qCM_SELECT_ALL, M::Edit, "Select &All\tCtrl+A", 'A', C},
    qCommandInfo{qCM_BLOCK, M::Edit, "&Block\tCtrl+[", qVK_OEM_4, C, 1},
    qCommandInfo{qCM_FOLD, M::Edit, "&Fold\tCtrl+Shift+F", 'F', C | S},
    qCommandInfo{qCM_CLEAR_DRAFT, M::Edit, "Clear &Draft", 0, 0, 1},
    qCommandInfo{qCM_CLEAR_EXTRA, M::Edit, "Clear &Extra Module"},

    qCommandInfo{qCM_FIND, M::Search, "&Find...\tCtrl+F", 'F', C, 0, F(3), S},
    qCommandInfo{qCM_FIND_AGAIN, M::Search, "Find &Again\tF3", F(3)},
    qCommandInfo{qCM_REPLACE, M::Search, "&Replace...\tCtrl+H", 'H', C, 0, F(2), S},
    qCommandInfo{qCM_REPLACE_AGAIN, M::Search, "Replace A&gain\tF2", F(2)},
    qCommandInfo{qCM_GO_TOP, M::Search, "Go to &Top\tCtrl+Home", 0, 0, 1},
    qCommandInfo{qCM_GO_END, M::Search, "Go to &End\tCtrl+End"},
    qCommandInfo{qCM_GO_LINE, M::Search, "Go to &Line..."},
    qCommandInfo{qCM_SEARCH_EXEC_POINT, M::Search, "Go to E&xecution point"},

    qCommandInfo{qCM_COMPILE, M::Program, "&Compile Module"},
    qCommandInfo{qCM_MAKE, M::Program, "&Make\tCtrl+F9", F(9), C},
    qCommandInfo{qCM_RUN, M::Program, "&Run\tF9", F(9), 0, 1},
    qCommandInfo{qCM_STEP_INTO, M::Program, "Step &Into\tF7", F(7)},
    qCommandInfo{qCM_STEP_OVER, M::Program, "Step &Over\tF8", F(8)},
    qCommandInfo{qCM_PAUSE, M::Program, "&Pause\tF6", F(6)},
    qCommandInfo{qCM_STOP, M::Program, "&Stop\tF5", F(5)},
    qCommandInfo{qCM_CALLING, M::Program, "C&alling Function\tCtrl+<", qVK_OEM_COMMA, C, 1},
    qCommandInfo{qCM_CALLED, M::Program, "Calle&d Function\tCtrl+>", qVK_OEM_PERIOD, C},
    qCommandInfo{qCM_EXEC_POINT, M::Program, "Go to E&xecution point"},
    qCommandInfo{qCM_INSPECT, M::Program, "I&nspect\tF12", F(12), 0, 1},
    qCommandInfo{qCM_BREAKPOINT, M::Program, "&Breakpoint\tF4", F(4)},
    qCommandInfo{qCM_CLEAR_BREAKPOINTS, M::Program, "C&lear Breakpoints"},
    qCommandInfo{qCM_NEXT_ERROR, M::Program, "Ne&xt Error\tCtrl+Shift+>", qVK_OEM_PERIOD, C | S, 1},
    qCommandInfo{qCM_PREVIOUS_ERROR, M::Program, "Pre&vious Error\tCtrl+Shift+<", qVK_OEM_COMMA, C | S},

    qCommandInfo{qCM_HORIZONTAL_SPLIT, M::Window, "&Horizontal Split\tShift+F9", F(9), S, 1},
    qCommandInfo{qCM_VERTICAL_SPLIT, M::Window, "&Vertical Split\tShift+F8", F(8), S},
    qCommandInfo{qCM_MAXIMIZE_PANE, M::Window, "Ma&ximize Pane\tShift+F7", F(7), S},
    qCommandInfo{qCM_TOGGLE_PANES, M::Window, "&Toggle Panes\tShift+F6", F(6), S},
    qCommandInfo{qCM_MESSAGE, M::Window, "Me&ssage\tCtrl+M", 'M', C, 1},
    qCommandInfo{qCM_REPORT, M::Window, "&Report"},
    qCommandInfo{qCM_DRAFT, M::Window, "&Draft"},
    qCommandInfo{qCM_REPORT_DRAFT, M::Window, "&Report/Draft\tCtrl+D", 'D', C},
    qCommandInfo{qCM_INPUT, M::Window, "&Input", 0, 0, 1},
    qCommandInfo{qCM_EXTRA, M::Window, "&Extra"},
    qCommandInfo{qCM_MAIN, M::Window, "&Main"},

    qCommandInfo{qCM_AUTO_SIZE, M::Options, "Panes &Auto-Size"},
    qCommandInfo{qCM_IGNORE_WARNINGS, M::Options, "Ignore Compiler War&nings"},

    qCommandInfo{qCM_HELP, M::Help, "&Help\tF1", F(1)},
};

}  // namespace

std::span<const qCommandInfo> qProgramCommands() { return kCommands; }

const qCommandInfo* qFindCommand(int id) {
    for (const qCommandInfo& c : kCommands)
        if (c.id == id) return &c;
    return nullptr;
}

const char* qMenuTitle(qMenuId menu) {
    switch (menu) {
        case qMenuId::File: return "&File";
        case qMenuId::Edit: return "&Edit";
        case qMenuId::Search: return "&Search";
        case qMenuId::Program: return "&Program";
        case qMenuId::Window: return "&Window";
        case qMenuId::Options: return "&Options";
        case qMenuId::Help: return "&Help";
    }
    return "";
}
