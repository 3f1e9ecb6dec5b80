// The commands of the program window's menus: every command id the window
// and its main frame know, with its menu, its menu text and its accelerator
// key. One table serves the frames that build the menus (the test frame,
// apps/tavoret and the shell's main frame), the accelerators that send an id
// with notification code 1, and the window's menu states.
//
// Leans on nothing but the key codes of platform/qkeycodes.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Command ids. File 8101-8154 (recent files from 8154 up), Edit 8201-8213,
// Search 8301-8311, Run 8401-8416, Window 9501-9599 (the arrange commands
// 9501-9504, module entries from 9517 = "&Main"), Options of the main
// frame 8501-8507 (option dialogs, bar toggles, the two desktop flags) and
// Help 9601-9603; the document's view options 8508-8514, its Insert
// 8600-8643, Format 8701-8705 and Tools 8801-8802 menus, and the document
// bar's buttons 9801-9813.
enum : int {
    qCM_NEW = 8101, qCM_OPEN = 8102, qCM_CLOSE = 8103, qCM_CLOSE_ALL = 8104, qCM_MODULES = 8111,
    qCM_CLOSE_MODULE = 8112, qCM_SAVE_MODULE = 8113, qCM_SAVE_MODULE_AS = 8114, qCM_OPEN_EXTRA = 8119,
    qCM_CLOSE_EXTRA = 8120, qCM_NEW_INPUT = 8121, qCM_OPEN_INPUT = 8122, qCM_CLOSE_INPUT = 8123,
    qCM_SAVE_INPUT = 8124, qCM_SAVE_INPUT_AS = 8125, qCM_SAVE = 8131, qCM_SAVE_AS = 8132,
    qCM_SAVE_REPORT_AS = 8133, qCM_SAVE_DRAFT_AS = 8134, qCM_SAVE_ALL = 8135, qCM_PRINT = 8136,
    qCM_PRINTER_SETUP = 8137, qCM_CREATE_EXECUTABLE = 8141, qCM_CREATE_LIBRARY = 8142, qCM_EXIT = 8153,
    qCM_FIRST_RECENT = 8154,

    qCM_UNDO = 8201, qCM_REDO = 8202, qCM_CUT = 8203, qCM_COPY = 8204, qCM_PASTE = 8205, qCM_PASTE_SPECIAL = 8206,
    qCM_DELETE = 8207, qCM_DELETE_LINE = 8208, qCM_SELECT_ALL = 8209, qCM_CLEAR_DRAFT = 8210,
    qCM_CLEAR_EXTRA = 8211, qCM_BLOCK = 8212, qCM_FOLD = 8213,

    qCM_FIND = 8301, qCM_FIND_AGAIN = 8302, qCM_REPLACE = 8303, qCM_REPLACE_AGAIN = 8304, qCM_GO_TOP = 8305,
    qCM_GO_END = 8306, qCM_GO_LINE = 8307, qCM_GO_PAGE = 8308, qCM_SEARCH_EXEC_POINT = 8311,

    qCM_COMPILE = 8401, qCM_MAKE = 8402, qCM_RUN = 8403, qCM_STEP_OVER = 8404, qCM_STEP_INTO = 8405,
    qCM_PAUSE = 8406, qCM_STOP = 8407, qCM_CALLING = 8408, qCM_CALLED = 8409, qCM_EXEC_POINT = 8410,
    qCM_INSPECT = 8411, qCM_NOTHING = 8412, qCM_BREAKPOINT = 8413, qCM_CLEAR_BREAKPOINTS = 8414,
    qCM_NEXT_ERROR = 8415, qCM_PREVIOUS_ERROR = 8416,

    qCM_HORIZONTAL_SPLIT = 9505, qCM_VERTICAL_SPLIT = 9506, qCM_MAXIMIZE_PANE = 9507, qCM_TOGGLE_PANES = 9508,
    qCM_INPUT = 9509, qCM_MESSAGE = 9512, qCM_EXTRA = 9513, qCM_REPORT = 9514, qCM_DRAFT = 9515,
    qCM_REPORT_DRAFT = 9516, qCM_MAIN = 9517, qCM_FIRST_MODULE = 9518, qCM_LAST_MODULE = 9598,
    qCM_LAST_PART = 9599,

    qCM_EDITOR_OPTIONS = 8501, qCM_DOCUMENT_OPTIONS = 8502, qCM_VIEW_PROGRAM_BAR = 8503,
    qCM_VIEW_DOCUMENT_BAR = 8504, qCM_VIEW_STATUS_BAR = 8505, qCM_AUTO_SIZE = 8506, qCM_IGNORE_WARNINGS = 8507,

    qCM_VIEW_RULER = 8508, qCM_VIEW_MARGINS = 8509, qCM_VIEW_WHOLE_PAGE = 8510, qCM_VIEW_SPECIAL_CHARS = 8511,
    qCM_UPDATE_FIELDS = 8512, qCM_UNITS_INCH = 8513, qCM_UNITS_CM = 8514,

    qCM_VIEWER_MENU = 8600, qCM_INSERT_VARIABLE = 8601, qCM_INSERT_TABLE = 8602, qCM_INSERT_GRAPH = 8603,
    qCM_INSERT_IMAGE = 8604, qCM_FIELD_FIGURE = 8610, qCM_FIELD_TABLE = 8611, qCM_FIELD_REFERENCE = 8612,
    qCM_FIELD_EQUATION = 8613, qCM_CAPTION_FIGURE = 8614, qCM_CAPTION_TABLE = 8615, qCM_CAPTION_REFERENCE = 8616,
    qCM_FIELD_PAGE = 8617, qCM_INSERT_DATE = 8618, qCM_INSERT_EQUATION = 8620, qCM_INSERT_EXPRESSION = 8621,
    qCM_INSERT_PICTURE = 8625, qCM_PAGE_BREAK = 8641, qCM_LINE_BREAK = 8642, qCM_NONBREAKING_SPACE = 8643,

    qCM_FORMAT_CHARACTER = 8701, qCM_FORMAT_PARAGRAPH = 8702, qCM_FORMAT_STYLE = 8703, qCM_FORMAT_PAGE = 8704,
    qCM_DEFINE_STYLES = 8705,

    qCM_SPELL_DOCUMENT = 8801, qCM_SPELL_WORD = 8802, qCM_DICTIONARY = 8803, qCM_CHARACTER_MAP = 8810,
    // No menu entry: restarts the selected picture sequence from its first frame.
    qCM_RESET_COUNTER = 8804,

    qCM_BOLD = 9801, qCM_ITALIC = 9802, qCM_UNDERLINE = 9803, qCM_GREEK = 9804, qCM_SUPERSCRIPT = 9805,
    qCM_SUBSCRIPT = 9806, qCM_ALIGN_LEFT = 9807, qCM_ALIGN_CENTER = 9808, qCM_ALIGN_RIGHT = 9809,
    qCM_JUSTIFY = 9810, qCM_TAB_LEFT = 9811, qCM_TAB_CENTER = 9812, qCM_TAB_RIGHT = 9813,

    // The Window menu's arrange commands and the main frame's Help menu.
    qCM_CASCADE = 9501, qCM_TILE = 9502, qCM_MINIMIZE_ALL = 9503, qCM_ARRANGE = 9504,
    qCM_HELP_CONTENTS = 9601, qCM_HELP_SEARCH = 9602, qCM_ABOUT = 9603,
};

// The menus of the bar, left to right. Insert, Format and Tools show in
// the document form of the bar only.
enum class qMenuId : uint8_t { File, Edit, Search, Insert, Format, Tools, Run, Options, Window, Help };
inline constexpr int qMenuCount = 10;

struct qCommandInfo {
    int id;
    qMenuId menu;
    const char* text;     // the menu text, accelerator after a tab
    int key = 0;          // accelerator: a Windows key number (0: none)
    uint32_t modifiers = 0;  // qMOD_ flags of the accelerator
    int separatorBefore = 0;
    int key2 = 0;            // a second accelerator of the same command
    uint32_t modifiers2 = 0;
};

// Every command with a menu item, in menu order.
std::span<const qCommandInfo> qProgramCommands();
// Keys without a menu item of their own (the document bar's buttons and
// boxes), as (key, modifiers, id).
struct qCommandKey {
    int key;
    uint32_t modifiers;
    int id;
};
std::span<const qCommandKey> qBarCommandKeys();
// The hint of a command: shown for its menu item, or as its button's tool
// tip; null when it has none.
const char* qCommandHint(int id);
// The key of a command as its menu or the bars' keys show it ("Ctrl+B",
// "F9"), empty when it has none; the document bar's boxes (10, 20, 30)
// answer the keys that open them.
std::string qCommandKeyText(int id);
// A bar item's tool tip: the command's hint, else the bar's short text,
// with its key after two blanks in parentheses unless the hint names it
// already ("Bold text  (Ctrl+B)").
std::string qCommandToolTip(int id, const std::string& shortText);
// The entry of an id, or null.
const qCommandInfo* qFindCommand(int id);
// The title of the sub-menu a command's item stands in ("&Viewer\tF11",
// "F&ield", "&Caption" of Insert, "&Editor" of Window), or null when the
// item stands in its menu itself.
const char* qCommandSubmenu(int id);
// The menu's title ("&File", ...).
const char* qMenuTitle(qMenuId menu);
