// The command table of the program window's menus and accelerators.
#include "program/panes/qprogcommands.h"

#include <array>

#include "platform/qkeycodes.h"
#include "ui/qdocbar.h"

namespace {

// Holds the constant tables behind the program window's menus, keys, hints and sub-menus, with the
// lookups that read them. The tables are tied together by command id alone, so adding or renaming
// a command can touch several of them. A tool tip shows how they combine: qCommandToolTip takes
// the hint, then asks qCommandKeyText for the key, which comes from the menu text after its tab
// or, for commands outside the menus, is spelled out from kBarKeys. The lookups scan from the top
// and stop at the first match. Nothing changes at run time, so calls need no particular order.
constexpr uint32_t C = qMOD_CONTROL, S = qMOD_SHIFT, A = qMOD_ALT;
// n counts from 1, so F(4) is qVK_F1 + 3. This relies on the function keys having consecutive
// codes.
constexpr int F(int n) { return qVK_F1 + n - 1; }
using M = qMenuId;

// The keys are those the menus show; some commands take a second key
// (Alt+Backspace undoes, Shift+Delete cuts, Ctrl+Insert copies, Shift+Insert
// pastes, Shift+F3 finds, Shift+F2 replaces). Delete, Ctrl+Home and Ctrl+End
// show in the menus but stay keys of the panes, which handle them as keys.
// No two shown items of a menu share a mnemonic: where the usual letters
// would clash, another letter of the text takes the ampersand.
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
    qCommandInfo{qCM_CREATE_EXECUTABLE, M::File, "Create Executa&ble...", 0, 0, 1},
    qCommandInfo{qCM_CREATE_LIBRARY, M::File, "Create Librar&y..."},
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
    qCommandInfo{qCM_CLEAR_EXTRA, M::Edit, "Clear E&xtra Module"},
    qCommandInfo{qCM_CLEAR_DRAFT, M::Edit, "Clear &Draft"},
    qCommandInfo{qCM_BLOCK, M::Edit, "&Block\tCtrl+[", qVK_OEM_4, C, 1},
    qCommandInfo{qCM_FOLD, M::Edit, "&Fold\tCtrl+Shift+F", 'F', C | S},

    qCommandInfo{qCM_FIND, M::Search, "&Find...\tCtrl+F", 'F', C, 0, F(3), S},
    qCommandInfo{qCM_FIND_AGAIN, M::Search, "Find &Again\tF3", F(3)},
    qCommandInfo{qCM_REPLACE, M::Search, "&Replace...\tCtrl+H", 'H', C, 0, F(2), S},
    qCommandInfo{qCM_REPLACE_AGAIN, M::Search, "Replace A&gain\tF2", F(2)},
    qCommandInfo{qCM_GO_TOP, M::Search, "Go to &Top\tCtrl+Home", 0, 0, 1},
    qCommandInfo{qCM_GO_END, M::Search, "Go to &End\tCtrl+End"},
    qCommandInfo{qCM_GO_LINE, M::Search, "Go to &Line..."},
    qCommandInfo{qCM_GO_PAGE, M::Search, "Go to &Page..."},
    qCommandInfo{qCM_SEARCH_EXEC_POINT, M::Search, "Go to E&xecution point"},

    qCommandInfo{qCM_COMPILE, M::Run, "&Compile Module"},
    qCommandInfo{qCM_MAKE, M::Run, "&Make\tCtrl+F9", F(9), C},
    qCommandInfo{qCM_RUN, M::Run, "&Run\tF9", F(9), 0, 1},
    qCommandInfo{qCM_STEP_INTO, M::Run, "Step &Into\tF7", F(7)},
    qCommandInfo{qCM_STEP_OVER, M::Run, "Step &Over\tF8", F(8)},
    qCommandInfo{qCM_PAUSE, M::Run, "&Pause\tF6", F(6)},
    qCommandInfo{qCM_STOP, M::Run, "&Stop\tF5", F(5)},
    qCommandInfo{qCM_CALLING, M::Run, "C&alling Function\tCtrl+<", qVK_OEM_COMMA, C, 1},
    qCommandInfo{qCM_CALLED, M::Run, "Calle&d Function\tCtrl+>", qVK_OEM_PERIOD, C},
    qCommandInfo{qCM_EXEC_POINT, M::Run, "Go to E&xecution point"},
    qCommandInfo{qCM_INSPECT, M::Run, "I&nspect\tF12", F(12), 0, 1},
    qCommandInfo{qCM_BREAKPOINT, M::Run, "&Breakpoint\tF4", F(4)},
    qCommandInfo{qCM_CLEAR_BREAKPOINTS, M::Run, "C&lear Breakpoints"},
    qCommandInfo{qCM_NEXT_ERROR, M::Run, "Next &Error\tCtrl+Shift+>", qVK_OEM_PERIOD, C | S, 1},
    qCommandInfo{qCM_PREVIOUS_ERROR, M::Run, "Pre&vious Error\tCtrl+Shift+<", qVK_OEM_COMMA, C | S},

    qCommandInfo{qCM_INSERT_VARIABLE, M::Insert, "&Variable..."},
    qCommandInfo{qCM_INSERT_TABLE, M::Insert, "&Table..."},
    qCommandInfo{qCM_INSERT_GRAPH, M::Insert, "&Graph..."},
    qCommandInfo{qCM_INSERT_IMAGE, M::Insert, "&Image..."},
    qCommandInfo{qCM_FIELD_FIGURE, M::Insert, "&Figure number", 0, 0, 1},
    qCommandInfo{qCM_FIELD_TABLE, M::Insert, "&Table number"},
    qCommandInfo{qCM_FIELD_REFERENCE, M::Insert, "&Reference number"},
    qCommandInfo{qCM_FIELD_EQUATION, M::Insert, "&Equation number"},
    qCommandInfo{qCM_FIELD_PAGE, M::Insert, "&Page number"},
    qCommandInfo{qCM_CAPTION_FIGURE, M::Insert, "&Figure caption", 0, 0, 1},
    qCommandInfo{qCM_CAPTION_TABLE, M::Insert, "&Table caption"},
    qCommandInfo{qCM_CAPTION_REFERENCE, M::Insert, "&Reference caption"},
    qCommandInfo{qCM_INSERT_DATE, M::Insert, "&Date...", 0, 0, 1},
    qCommandInfo{qCM_INSERT_EQUATION, M::Insert, "E&quation...\tCtrl+Q", 'Q', C, 1},
    qCommandInfo{qCM_INSERT_EXPRESSION, M::Insert, "E&xpression..."},
    qCommandInfo{qCM_INSERT_PICTURE, M::Insert, "&Picture..."},
    qCommandInfo{qCM_PAGE_BREAK, M::Insert, "Pa&ge break\tCtrl+Enter", 0, 0, 1},
    qCommandInfo{qCM_LINE_BREAK, M::Insert, "&Line break\tShift+Enter"},
    qCommandInfo{qCM_NONBREAKING_SPACE, M::Insert, "&Nonbreaking space\tCtrl+Shift+Spacebar"},

    qCommandInfo{qCM_FORMAT_CHARACTER, M::Format, "&Character..."},
    qCommandInfo{qCM_FORMAT_PARAGRAPH, M::Format, "&Paragraph..."},
    qCommandInfo{qCM_FORMAT_STYLE, M::Format, "&Style..."},
    qCommandInfo{qCM_FORMAT_PAGE, M::Format, "Pa&ge..."},
    qCommandInfo{qCM_DEFINE_STYLES, M::Format, "&Define Styles...", 0, 0, 1},

    qCommandInfo{qCM_SPELL_DOCUMENT, M::Tools, "&Document spelling"},
    qCommandInfo{qCM_SPELL_WORD, M::Tools, "&Word spelling\tCtrl+W", 'W', C},
    qCommandInfo{qCM_DICTIONARY, M::Tools, "Di&ctionary..."},
    qCommandInfo{qCM_CHARACTER_MAP, M::Tools, "Character &Map...", 0, 0, 1},

    qCommandInfo{qCM_HORIZONTAL_SPLIT, M::Window, "&Horizontal Split\tShift+F9", F(9), S, 1},
    qCommandInfo{qCM_VERTICAL_SPLIT, M::Window, "&Vertical Split\tShift+F8", F(8), S},
    qCommandInfo{qCM_MAXIMIZE_PANE, M::Window, "Maximi&ze Pane\tShift+F7", F(7), S},
    qCommandInfo{qCM_TOGGLE_PANES, M::Window, "To&ggle Panes\tShift+F6", F(6), S},
    qCommandInfo{qCM_MESSAGE, M::Window, "Me&ssage\tCtrl+M", 'M', C, 1},
    qCommandInfo{qCM_REPORT, M::Window, "&Report"},
    qCommandInfo{qCM_DRAFT, M::Window, "&Draft"},
    qCommandInfo{qCM_REPORT_DRAFT, M::Window, "Re&port/Draft\tCtrl+D", 'D', C},
    qCommandInfo{qCM_INPUT, M::Window, "&Input", 0, 0, 1},
    qCommandInfo{qCM_EXTRA, M::Window, "E&xtra"},
    qCommandInfo{qCM_MAIN, M::Window, "&Main"},

    qCommandInfo{qCM_EDITOR_OPTIONS, M::Options, "&Editor..."},
    qCommandInfo{qCM_DOCUMENT_OPTIONS, M::Options, "&Document..."},
    qCommandInfo{qCM_VIEW_PROGRAM_BAR, M::Options, "View &Program Bar", 0, 0, 1},
    qCommandInfo{qCM_VIEW_DOCUMENT_BAR, M::Options, "View D&ocument Bar"},
    qCommandInfo{qCM_VIEW_STATUS_BAR, M::Options, "View &Status Bar"},
    qCommandInfo{qCM_AUTO_SIZE, M::Options, "Panes &Auto-Size", 0, 0, 1},
    qCommandInfo{qCM_IGNORE_WARNINGS, M::Options, "Ignore Compiler War&nings"},
    qCommandInfo{qCM_VIEW_RULER, M::Options, "View Document &Ruler", 0, 0, 1},
    qCommandInfo{qCM_VIEW_MARGINS, M::Options, "View Document &Margins"},
    qCommandInfo{qCM_VIEW_WHOLE_PAGE, M::Options, "View Document &Whole page"},
    qCommandInfo{qCM_VIEW_SPECIAL_CHARS, M::Options, "View Document Spe&cial characters"},
    qCommandInfo{qCM_UPDATE_FIELDS, M::Options, "Update Document &Fields"},
    qCommandInfo{qCM_UNITS_INCH, M::Options, "&Inch", 0, 0, 1},
    qCommandInfo{qCM_UNITS_CM, M::Options, "Cen&timeters"},

    qCommandInfo{qCM_HELP_CONTENTS, M::Help, "&Contents\tF1", F(1)},
    qCommandInfo{qCM_HELP_SEARCH, M::Help, "&Search\tCtrl+F1", F(1), C},
    qCommandInfo{qCM_ABOUT, M::Help, "&About Tavoret...", 0, 0, 1},
};

// The document bar's keys: Ctrl+[ is Block's key (8212), which a document
// turns into Subscript; Ctrl+T and Ctrl+Shift+H open the style and size
// boxes (Ctrl+Shift+F, Fold's key, opens the font box there); Ctrl with
// plus or minus steps the size.
constexpr std::array kBarKeys{
    qCommandKey{'B', C, qCM_BOLD},         qCommandKey{'I', C, qCM_ITALIC},
    qCommandKey{'U', C, qCM_UNDERLINE},    qCommandKey{'G', C, qCM_GREEK},
    qCommandKey{qVK_OEM_6, C, qCM_SUPERSCRIPT}, qCommandKey{'L', C, qCM_ALIGN_LEFT},
    qCommandKey{'E', C, qCM_ALIGN_CENTER}, qCommandKey{'R', C, qCM_ALIGN_RIGHT},
    qCommandKey{'J', C, qCM_JUSTIFY},      qCommandKey{qVK_F1 + 10, 0, qCM_VIEWER_MENU},
    qCommandKey{'T', C, 9821},             qCommandKey{'H', C | S, 9822},
    qCommandKey{qVK_OEM_PLUS, C, 9823},    qCommandKey{qVK_OEM_MINUS, C, 9824},
};

// Both members are plain constants, the text a string literal, so a pointer handed out by
// qCommandHint stays valid for the whole run.
struct Hint {
    int id;
    const char* text;
};
// A command may be left out, as qCM_SAVE is, and then has no hint. Commands of the document bar
// that stand in no menu, such as qCM_BOLD, are listed too. Where a hint ends with its key in
// parentheses, the key must be spelled exactly as qCommandKeyText returns it, or the tool tip will
// show it twice.
constexpr Hint kHints[] = {
    {qCM_NEW, "Start a new program"},
    {qCM_RUN, "Start/Resume running the current program"},
    {qCM_UNDO, "Undo the last editing action"},
    {qCM_REDO, "Redo the last undone editing action"},
    {qCM_CUT, "Cut the selected text (copy to the clipboard and delete)"},
    {qCM_COPY, "Copy the selected text to the clipboard"},
    {qCM_PASTE, "Paste from the clipboard to the current position"},
    {qCM_PASTE_SPECIAL, "Paste from the clipboard in a specific format"},
    {qCM_DELETE, "Delete the selected text"},
    {qCM_SELECT_ALL, "Select the entire text"},
    {qCM_FIND, "Find specified text"},
    {qCM_FIND_AGAIN, "Find again"},
    {qCM_REPLACE, "Find and replace specified text"},
    {qCM_REPLACE_AGAIN, "Replace again"},
    {qCM_GO_TOP, "Go to top of file"},
    {qCM_GO_END, "Go to end of file"},
    {qCM_GO_PAGE, "Go to specified page"},
    {qCM_VIEW_RULER, "Show ruler in the current Document (turn off to hide)"},
    {qCM_VIEW_MARGINS, "Show top/bottom margins in the current Document (turn off to hide)"},
    {qCM_VIEW_WHOLE_PAGE, "Show the whole page in the current Document (turn off to restore normal view)"},
    {qCM_VIEW_SPECIAL_CHARS, "Show special characters in the current Document (turn off to clear)"},
    {qCM_UPDATE_FIELDS, "Automatic update of fields in the current Document"},
    {qCM_UNITS_INCH, "Set the measurement units to Inches in the current Document"},
    {qCM_UNITS_CM, "Set the measurement units to Centimeters in the current Document"},
    {qCM_INSERT_VARIABLE, "Insert a Variable viewer at the current position"},
    {qCM_INSERT_TABLE, "Insert a Table viewer at the current position"},
    {qCM_INSERT_GRAPH, "Insert a Graph viewer at the current position"},
    {qCM_INSERT_IMAGE, "Insert an Image viewer at the current position"},
    {qCM_FIELD_FIGURE, "Insert a Figure number at the current position"},
    {qCM_FIELD_TABLE, "Insert a Table number at the current position"},
    {qCM_FIELD_REFERENCE, "Insert a Reference number at the current position"},
    {qCM_FIELD_EQUATION, "Insert an Equation number at the current position"},
    {qCM_CAPTION_FIGURE, "Insert a Figure caption at the current position"},
    {qCM_CAPTION_TABLE, "Insert a Table caption at the current position"},
    {qCM_CAPTION_REFERENCE, "Insert a Reference caption at the current position"},
    {qCM_FIELD_PAGE, "Insert a Page number at the current position"},
    {qCM_INSERT_DATE, "Insert a Date at the current position"},
    {qCM_INSERT_EQUATION, "Insert an Equation at the current position"},
    {qCM_INSERT_EXPRESSION, "Insert an Expression at the current position"},
    {qCM_INSERT_PICTURE, "Insert a Picture at the current position"},
    {qCM_PAGE_BREAK, "Insert a Page break at the current position"},
    {qCM_LINE_BREAK, "Insert a Line break at the current position"},
    {qCM_NONBREAKING_SPACE, "Insert a nonbreaking space at the current position"},
    {qCM_FORMAT_CHARACTER, "Change the appearance of characters"},
    {qCM_FORMAT_PARAGRAPH, "Change the appearance of paragraphs"},
    {qCM_FORMAT_STYLE, "Change the style of paragraphs"},
    {qCM_FORMAT_PAGE, "Change the appearance of the page"},
    {qCM_DEFINE_STYLES, "Define styles and apply them to the document"},
    {qCM_SPELL_DOCUMENT, "Check spelling of document from the current position"},
    {qCM_SPELL_WORD, "Check spelling of word at current position"},
    {qCM_BOLD, "Bold text  (Ctrl+B)"},
    {qCM_ITALIC, "Italic text  (Ctrl+I)"},
    {qCM_UNDERLINE, "Underlined text  (Ctrl+U)"},
    {qCM_GREEK, "Greek font  (Ctrl+G)"},
    {qCM_SUPERSCRIPT, "Superscript  (Ctrl+])"},
    {qCM_SUBSCRIPT, "Subscript  (Ctrl+[)"},
    {qCM_ALIGN_LEFT, "Align the text at the left indent  (Ctrl+L)"},
    {qCM_ALIGN_CENTER, "Center the text between left and right indents  (Ctrl+E)"},
    {qCM_ALIGN_RIGHT, "Align the text at the right indent  (Ctrl+R)"},
    {qCM_JUSTIFY, "Justify the text  (Ctrl+J)"},
    {qCM_TAB_LEFT, "Set a left-aligned tab"},
    {qCM_TAB_CENTER, "Set a centered tab"},
    {qCM_TAB_RIGHT, "Set a right-aligned tab"},
};

// The sub-menus: Insert gathers its viewers (the F11 pop-up's items), its
// number fields (the F12 pop-up's) and its captions; Window's Editor holds
// the main module's entry, and the program appends its modules' there.
struct Submenu {
    // The id of a command inside the sub-menu, not of the sub-menu itself, which has no id here.
    int id;
    // Written like a command's menu text: an ampersand before the mnemonic and, where there is a
    // key, a tab followed by its name.
    const char* title;
};
// Each member of a sub-menu repeats the title, so a change has to be made on all its rows or its
// commands will report different titles. The F11 shown for Viewer is the key kBarKeys gives to
// qCM_VIEWER_MENU, qVK_F1 + 10, and the two have to change together.
constexpr Submenu kSubmenus[] = {
    {qCM_INSERT_VARIABLE, "&Viewer\tF11"}, {qCM_INSERT_TABLE, "&Viewer\tF11"},
    {qCM_INSERT_GRAPH, "&Viewer\tF11"},    {qCM_INSERT_IMAGE, "&Viewer\tF11"},
    {qCM_FIELD_FIGURE, "F&ield"},           {qCM_FIELD_TABLE, "F&ield"},
    {qCM_FIELD_REFERENCE, "F&ield"},        {qCM_FIELD_EQUATION, "F&ield"},
    {qCM_FIELD_PAGE, "F&ield"},             {qCM_CAPTION_FIGURE, "&Caption"},
    {qCM_CAPTION_TABLE, "&Caption"},        {qCM_CAPTION_REFERENCE, "&Caption"},
    {qCM_MAIN, "&Editor"},
};

}  // namespace

// Finds the sub-menu from one of its commands: qCM_FIELD_PAGE gives "F&ield". Null means that the
// command belongs to no sub-menu, as with qCM_INSERT_DATE, so the caller has to test the result
// before using it as text.
const char* qCommandSubmenu(int id) {
    for (const Submenu& s : kSubmenus)
        if (s.id == id) return s.title;
    return nullptr;
}

// The span looks straight into the constant table, so it stays valid for the whole run and nothing
// is copied. The entries come in table order, grouped by menu.
std::span<const qCommandInfo> qProgramCommands() { return kCommands; }

// These keys are kept apart from the menu commands because some of them mean something only for a
// document. Like the command span, this one refers to constant data and can be kept.
std::span<const qCommandKey> qBarCommandKeys() { return kBarKeys; }

// Null means no hint is listed for the id. qCommandToolTip then falls back on the caller's short
// text, and other callers have to allow for null as well.
const char* qCommandHint(int id) {
    for (const Hint& h : kHints)
        if (h.id == id) return h.text;
    return nullptr;
}

// Tries three sources in turn: the fixed texts in the switch, the menu text of a command, and the
// document bar's key table. The first that knows the id decides, even if it has no key to show. An
// empty result means that there is no key text.
std::string qCommandKeyText(int id) {
    // The boxes of the document bar open with the keys of their commands;
    // the bar's own keys have no menu item to show them.
    switch (id) {
        // The texts in this switch are written by hand and do not follow the tables. This one has
        // to agree with the 'T' entry in kBarKeys.
        case qDOCBAR_STYLEBOX: return "Ctrl+T";
        // The key belongs to qCM_FOLD in the command table, so no entry in kBarKeys stands for the
        // font box.
        case qDOCBAR_FONTBOX: return "Ctrl+Shift+F";
        // Has to agree with the 'H' entry in kBarKeys, which carries both Ctrl and Shift.
        case qDOCBAR_SIZEBOX: return "Ctrl+Shift+H";
        // Subscript has no row in either table, because its key is listed under qCM_BLOCK. Without
        // this case the result would be empty.
        case qCM_SUBSCRIPT: return "Ctrl+[";
        default: break;
    }
    // A command found here never goes on to kBarKeys. One without a key in its text, such as
    // qCM_SAVE_AS, returns empty at once.
    if (const qCommandInfo* c = qFindCommand(id)) {
        const std::string text = c->text;
        // The key is read from the menu text and not from the key fields. "&Save\tCtrl+S" has its
        // tab at index 5, so the text from index 6, "Ctrl+S", is returned. It also means that
        // qCM_DELETE gives "Del" although its entry has no accelerator, and that a command's
        // second key is never mentioned.
        const std::size_t tab = text.find('\t');
        // The test for npos has to come first: npos + 1 wraps round to 0, and substr would then
        // return the whole menu text as the key.
        return tab == std::string::npos ? std::string() : text.substr(tab + 1);
    }
    // Reached only by ids that have no menu entry, so the key's name has to be built from its code
    // and modifiers.
    for (const qCommandKey& k : kBarKeys) {
        if (k.id != id) continue;
        std::string out;
        // The order Ctrl, Shift, Alt matches the way the menu texts are written, as in
        // "Ctrl+Shift+Z", so tool tips and menus name keys alike.
        if (k.modifiers & qMOD_CONTROL) out += "Ctrl+";
        if (k.modifiers & qMOD_SHIFT) out += "Shift+";
        if (k.modifiers & qMOD_ALT) out += "Alt+";
        // Letter keys use the code of their capital letter, so the code can be appended as a
        // character: 'B' with Ctrl gives "Ctrl+B".
        if (k.key >= 'A' && k.key <= 'Z') return out + char(k.key);
        // Covers F1 to F12. The entry qVK_F1 + 10 has no modifiers and gives 10 + 1, thus "F11".
        if (k.key >= qVK_F1 && k.key < qVK_F1 + 12) return out + "F" + std::to_string(k.key - qVK_F1 + 1);
        // Punctuation keys have codes that are not their characters, so each one used in kBarKeys
        // is translated by hand. With Ctrl this one gives "Ctrl+]", the spelling used in the
        // Superscript hint.
        if (k.key == qVK_OEM_6) return out + "]";
        // With Ctrl this reads "Ctrl++", the second plus being the key itself.
        if (k.key == qVK_OEM_PLUS) return out + "+";
        if (k.key == qVK_OEM_MINUS) return out + "-";
        // A key without a spelling above gives no text at all, not a bare "Ctrl+". A new kind of
        // key in kBarKeys therefore needs its own line here before it can be shown.
        return {};
    }
    return {};
}

// Puts the tip together from the hint, or shortText if there is none, and the key in parentheses.
// A command with neither hint nor key gets shortText unchanged.
std::string qCommandToolTip(int id, const std::string& shortText) {
    const char* hint = qCommandHint(id);
    // The null test is needed because a std::string must not be built from a null pointer.
    std::string text = hint ? hint : shortText;
    const std::string key = qCommandKeyText(id);
    // Some hints already name their key. "Bold text  (Ctrl+B)" contains "(Ctrl+B)" and stays as it
    // is, while "Start a new program" becomes "Start a new program  (Ctrl+N)". The two spaces
    // match those in the hints.
    if (!key.empty() && text.find("(" + key + ")") == std::string::npos) text += "  (" + key + ")";
    return text;
}

// The result points into the constant table, so it must not be freed and stays valid for the whole
// run. It is null for ids outside the menus, such as qCM_BOLD, which callers have to test for.
const qCommandInfo* qFindCommand(int id) {
    // The loop variable has to be a reference: with a copy, &c would be the address of a local
    // that is gone when the function returns.
    for (const qCommandInfo& c : kCommands)
        if (c.id == id) return &c;
    return nullptr;
}

// The ten mnemonics all differ, which lets Alt with a letter pick one menu. A new or changed title
// has to keep to a letter not yet taken.
const char* qMenuTitle(qMenuId menu) {
    switch (menu) {
        case qMenuId::File: return "&File";
        case qMenuId::Edit: return "&Edit";
        case qMenuId::Search: return "&Search";
        case qMenuId::Run: return "&Run";
        case qMenuId::Insert: return "&Insert";
        // F is File's letter, so the ampersand stands before the final t.
        case qMenuId::Format: return "Forma&t";
        // T is taken by Format and O by Options, which leaves l for this title.
        case qMenuId::Tools: return "Too&ls";
        case qMenuId::Window: return "&Window";
        case qMenuId::Options: return "&Options";
        case qMenuId::Help: return "&Help";
    }
    // Reached only for a value without a case above. Unlike the lookups by id, this function never
    // returns null.
    return "";
}
