// The document pane's command dispatcher: every menu item, accelerator and
// bar button the program window passes on reaches the editor's operation,
// the pane's own dialogs or the document bar from here. Format toggles set
// the document bar first, so that bar and document agree; the editing,
// view, insert and format commands are refused (a stop box) when less than
// 256 KiB of memory is left, the selection, navigation and format toggles
// never are.
//
// Leans on the editor's operations, the document bar (qDocBar), the
// window's memory probe and the message boxes.
#include "docpane/qdocpane.h"

#include "doceditor/editor/qdocformatdialogs.h"
#include "doceditor/editor/qdocoptions.h"

#include "docmodel/qparatext.h"
#include "foundation/qmessage.h"
#include "foundation/qnumtext.h"
#include "platform/qui.h"
#include "program/panes/qprogcommands.h"
#include "program/panes/qprogram.h"
#include "ui/qdocbar.h"

namespace {

// Below this much free memory the guarded commands are refused.
constexpr uint64_t kDocMemoryFloor = 0x40000;

// The new value of a toggle: the mixed state (-1) and 0 become 1.
int toggledValue(int current) { return current <= 0 ? 1 : 0; }

bool isGuardedCommand(int id) {
    switch (id) {
        case qCM_UNDO: case qCM_REDO: case qCM_CUT: case qCM_COPY: case qCM_PASTE: case qCM_PASTE_SPECIAL:
        case qCM_FIND: case qCM_FIND_AGAIN: case qCM_REPLACE: case qCM_REPLACE_AGAIN: case qCM_GO_PAGE:
        case qCM_VIEW_RULER: case qCM_VIEW_MARGINS: case qCM_VIEW_WHOLE_PAGE:
        case qCM_SPELL_DOCUMENT: case qCM_SPELL_WORD:
        case qCM_INSERT_DATE: case qCM_INSERT_EQUATION: case qCM_INSERT_EXPRESSION: case qCM_INSERT_PICTURE:
        case qCM_PAGE_BREAK: case qCM_LINE_BREAK: case qCM_NONBREAKING_SPACE:
            return true;
        default:
            return (id >= qCM_VIEWER_MENU && id <= qCM_INSERT_IMAGE) || (id >= qCM_FIELD_FIGURE && id <= qCM_FIELD_PAGE) ||
                   (id >= qCM_FORMAT_CHARACTER && id <= qCM_DEFINE_STYLES);
    }
}

}  // namespace

uint64_t qDocPane::availableMemory() const {
    return program ? program->availableMemory() : availablePageFileMemory();
}

void qDocPane::toggleFromBar(int barEntry, void (qDocBar::*show)(int), void (qDocEditor::*apply)(int)) {
    const int value = toggledValue(formatBarState[barEntry]);
    if (qDocBar* bar = formatBar()) (bar->*show)(value);
    (this->*apply)(value);
}

void qDocPane::chooseAlignmentFromBar(int alignment) {
    if (qDocBar* bar = formatBar()) bar->setAlignment(alignment);
    chooseAlignment(alignment);
}

void qDocPane::chooseTabKindFromBar(int kind) {
    if (qDocBar* bar = formatBar()) bar->setTabKind(kind);
    chooseTabKind(kind);
}

int qDocPane::onCommand(int id, int code) {
    const bool fromControl = (code & zCODE_CONTROL) != 0;
    const bool fromAccelerator = !fromControl && (code & 0xFFFF) == qCODE_ACCELERATOR;
    // A bar's button was clicked: the pointer left the document.
    if (fromControl) setPaneCursor(editable ? kCursorArrow : kCursorOwn);
    switch (id) {
        case qCM_DELETE: deleteSelection(); return 1;
        case qCM_SELECT_ALL: selectAll(); return 1;
        case qDOCBAR_STYLEBOX:
        case qDOCBAR_FONTBOX:
        case qDOCBAR_SIZEBOX:
            // A choice in a box of the document bar (the list may have
            // closed, and handed the focus back, before the choice landed).
            applyDocBarChoices();
            return 1;
        case qCM_BLOCK:
            // The document's Ctrl+[ is Subscript; Block from anywhere else
            // means nothing here.
            if (fromAccelerator) toggleFromBar(BAR_SUBSCRIPT, &qDocBar::setSubscript, &qDocEditor::toggleSubscript);
            return 1;
        case qCM_GO_TOP: goToTop(); return 1;
        case qCM_GO_END: goToEnd(); return 1;
        case qCM_VIEW_SPECIAL_CHARS: {
            const int value = toggledValue(docInfo.showSpecialChars);
            if (qDocBar* bar = formatBar()) bar->setSpecialCharsShown(value != 0);
            showSpecialChars(value);
            return 1;
        }
        case qCM_UPDATE_FIELDS: autoUpdateFields = autoUpdateFields == 0 ? 1 : 0; return 1;
        case qCM_UNITS_INCH: setInches(1); return 1;
        case qCM_UNITS_CM: setInches(0); return 1;
        case qCM_RESET_COUNTER: resetSelectedCounter(); return 1;
        case qCM_BOLD: toggleFromBar(BAR_BOLD, &qDocBar::setBold, &qDocEditor::toggleBold); return 1;
        case qCM_ITALIC: toggleFromBar(BAR_ITALIC, &qDocBar::setItalic, &qDocEditor::toggleItalic); return 1;
        case qCM_UNDERLINE:
            toggleFromBar(BAR_UNDERLINE, &qDocBar::setUnderline, &qDocEditor::toggleUnderline);
            return 1;
        case qCM_GREEK: toggleFromBar(BAR_SYMBOL_ACTIVE, &qDocBar::setGreek, &qDocEditor::toggleSymbol); return 1;
        case qCM_SUPERSCRIPT:
            toggleFromBar(BAR_SUPERSCRIPT, &qDocBar::setSuperscript, &qDocEditor::toggleSuperscript);
            return 1;
        case qCM_SUBSCRIPT:
            toggleFromBar(BAR_SUBSCRIPT, &qDocBar::setSubscript, &qDocEditor::toggleSubscript);
            return 1;
        case qCM_ALIGN_LEFT: case qCM_ALIGN_CENTER: case qCM_ALIGN_RIGHT: case qCM_JUSTIFY:
            chooseAlignmentFromBar(id - qCM_ALIGN_LEFT);
            return 1;
        case qCM_TAB_LEFT: case qCM_TAB_CENTER: case qCM_TAB_RIGHT:
            chooseTabKindFromBar(id - qCM_TAB_LEFT);
            return 1;
        default: break;
    }
    if (isGuardedCommand(id)) {
        if (availableMemory() < kDocMemoryFloor) {
            qHMessage("Memory is very low.  \nOperation aborted.", "Tavoret", this);
            // The Whole page button may have sent this very command.
            if (qDocBar* bar = formatBar()) bar->restoreWholePage(view.wholePage != 0);
            return 1;
        }
        runGuardedCommand(id);
        return 1;
    }
    qDocBar* bar = formatBar();
    return bar ? bar->onCommand(id, code) : 0;
}

void qDocPane::runGuardedCommand(int id) {
    switch (id) {
        case qCM_UNDO:
            if (!(spellingActive && docSpellerDialogActive())) undoCommand(0);
            return;
        case qCM_REDO:
            if (!(spellingActive && docSpellerDialogActive())) redoCommand(0);
            return;
        case qCM_CUT: cut(); return;
        case qCM_COPY: copy(); return;
        case qCM_PASTE: paste(-1); return;
        case qCM_PASTE_SPECIAL: pasteSpecial(); return;
        case qCM_FIND: case qCM_FIND_AGAIN: case qCM_REPLACE: case qCM_REPLACE_AGAIN: findCommand(id); return;
        case qCM_GO_PAGE: goToPageCommand(); return;
        case qCM_VIEW_RULER: showRuler(rulerShown ? 0 : 1); return;
        case qCM_VIEW_MARGINS: showMargins(marginsShown ? 0 : 1); return;
        case qCM_VIEW_WHOLE_PAGE: {
            const int value = toggledValue(view.wholePage);
            if (qDocBar* bar = formatBar()) bar->setWholePage(value != 0);
            showWholePage(value);
            return;
        }
        case qCM_VIEWER_MENU: showViewerMenu(); return;
        case qCM_INSERT_VARIABLE: insertViewer('X'); return;
        case qCM_INSERT_TABLE: insertViewer('T'); return;
        case qCM_INSERT_GRAPH: insertViewer('G'); return;
        case qCM_INSERT_IMAGE: insertViewer('I'); return;
        case qCM_INSERT_PICTURE: insertPicture(); return;
        case qCM_FIELD_FIGURE: insertNumberField(PC_FIGURE_NUMBER); return;
        case qCM_FIELD_TABLE: insertNumberField(PC_TABLE_NUMBER); return;
        case qCM_FIELD_REFERENCE: insertNumberField(PC_REFERENCE_NUMBER); return;
        case qCM_FIELD_EQUATION: insertNumberField(PC_EQUATION_NUMBER); return;
        case qCM_CAPTION_FIGURE: insertFigureCaption(); return;
        case qCM_CAPTION_TABLE: insertTableCaption(); return;
        case qCM_CAPTION_REFERENCE: insertReferenceCaption(); return;
        case qCM_FIELD_PAGE: insertPageNumber(); return;
        case qCM_INSERT_DATE: insertDate(); return;
        case qCM_INSERT_EQUATION:
        case qCM_INSERT_EXPRESSION:
            // Grayed while the equation service is not ready; an
            // accelerator still arrives, and is refused.
            if (!docEquationReady()) qUI().beep();
            else insertEquation(id == qCM_INSERT_EQUATION ? 1 : 0);
            return;
        case qCM_PAGE_BREAK: insertBreak(PC_PAGE_BREAK); return;
        case qCM_LINE_BREAK: insertBreak(PC_LINE_BREAK); return;
        case qCM_NONBREAKING_SPACE: insertBreak(PC_NBSP); return;
        case qCM_SPELL_DOCUMENT: spellDocument(); return;
        case qCM_SPELL_WORD: spellWord(); return;
        case qCM_FORMAT_CHARACTER: formatCharacter(*this); return;
        case qCM_FORMAT_PARAGRAPH: formatParagraph(*this); return;
        case qCM_FORMAT_STYLE: formatStyle(*this); return;
        case qCM_FORMAT_PAGE: formatPage(*this); return;
        case qCM_DEFINE_STYLES: defineStyles(*this); return;
        default:
            // Refused like any command that cannot run.
            qUI().beep();
            return;
    }
}

void qDocPane::fieldCommand(int commandId) { onCommand(commandId, 0); }
