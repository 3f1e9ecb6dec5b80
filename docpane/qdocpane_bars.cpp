// The document pane's share of the shared menus and bars: the menu rules
// applied as a menu opens, the program bar's editing buttons and the
// document bar kept in step with the editor, the bars grayed while the
// document is not editable, and what gaining the focus does (the pane
// becomes the window's active one, the bars are handed to it and the
// choices made meanwhile in the document bar's boxes reach the document).
//
// Leans on the window's menus by id (qMainFrame), its bars (qProgramBars),
// the editor's undo, selection, clipboard and format-bar state, and the
// speller and equation service of the editor's environment.
#include "docpane/qdocpane.h"

#include <string>

#include "doceditor/editor/qdocoptions.h"
#include "docpane/qcharmap.h"
#include "docmodel/objects/qobject.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qstyletable.h"
#include "platform/qt/zstringlist.h"
#include "program/panes/qmainframe.h"
#include "program/panes/qprogcommands.h"
#include "program/panes/qprogram.h"
#include "ui/qdocbar.h"
#include "ui/qstatusbar.h"

namespace {

// The program bar's buttons by item index.
enum : int {
    kSaveButton = 2, kPrintButton = 5, kUndoButton = 6, kRedoButton = 7, kCutButton = 8, kCopyButton = 9,
    kPasteButton = 10, kFindButton = 12, kFindAgainButton = 13, kReplaceButton = 14, kReplaceAgainButton = 15,
};
// The document bar's Equation button.
constexpr int kEquationButton = 15;

}  // namespace

bool qDocPane::hasSelection() {
    if (!selInfo.empty()) return true;
    return selectedObject && selectedObject->isSelected();
}

qDocBar* qDocPane::formatBar() const {
    if (program && program->bars.docBar) return program->bars.docBar;
    return qDocEditor::formatBar();
}

// ---------------------------------------------------------------- menu rules

int qDocPane::refreshCommandStates() {
    updateMenuStates();
    return 0;
}

void qDocPane::updateMenuStates() {
    qMainFrame* f = program ? program->mainFrame : nullptr;
    if (!f) return;
    const bool on = editable != 0;
    const EditStates e = editStates();
    f->enableItem(qCM_PRINT, on);
    f->enableItem(qCM_SAVE_REPORT_AS, on);
    f->enableItem(qCM_SAVE_DRAFT_AS, on);
    f->enableItem(qCM_COPY, e.copy);
    f->enableItem(qCM_SELECT_ALL, on);
    f->enableItem(qCM_UNDO, e.undo);
    f->enableItem(qCM_REDO, e.redo);
    f->enableItem(qCM_PASTE, e.paste);
    f->enableItem(qCM_PASTE_SPECIAL, e.paste);
    f->enableItem(qCM_CUT, e.cut);
    f->enableItem(qCM_DELETE, e.cut);
    f->enableItem(qCM_REPLACE, on);
    f->enableItem(qCM_REPLACE_AGAIN, on);
    f->enableRange(8600, 8643, on);
    f->enableRange(8701, 8705, on);
    f->enableRange(8801, 8810, on);
    if (on) {
        const bool ready = docEquationReady();
        f->enableItem(qCM_INSERT_EQUATION, ready);
        f->enableItem(qCM_INSERT_EXPRESSION, ready);
        const bool spellerFree = !docSpellerOpen();
        f->enableItem(qCM_SPELL_DOCUMENT, spellerFree);
        f->enableItem(qCM_SPELL_WORD, spellerFree);
        f->enableItem(qCM_DICTIONARY, spellerFree);
    }
    f->checkItem(qCM_UPDATE_FIELDS, autoUpdateFields != 0);
    f->enableRange(qCM_VIEW_RULER, qCM_UNITS_CM, on);
    f->checkItem(qCM_VIEW_RULER, rulerShown != 0);
    f->checkItem(qCM_VIEW_MARGINS, marginsShown != 0);
    f->checkItem(qCM_VIEW_WHOLE_PAGE, view.wholePage != 0);
    f->checkItem(qCM_VIEW_SPECIAL_CHARS, docInfo.showSpecialChars != 0);
    f->checkItem(qCM_UNITS_INCH, docInfo.useInches != 0);
    f->checkItem(qCM_UNITS_CM, docInfo.useInches == 0);
}

// ---------------------------------------------------------------- bars

qDocPane::EditStates qDocPane::editStates() {
    const bool on = editable != 0;
    const bool selection = hasSelection();
    // While a spelling check waits for its answer, Undo and Redo wait too.
    const bool spellerHolds = spellingActive && docSpellerDialogActive();
    const bool pasteable = canPasteDocument() != 0;
    return {canUndo() && on && !spellerHolds, canRedo() && on && !spellerHolds, selection && on, selection && on,
            pasteable && on};
}

void qDocPane::syncEditButtons() {
    qToolBar* tb = program ? program->bars.toolBar : nullptr;
    if (!tb) return;
    const EditStates e = editStates();
    tb->enableButton(kUndoButton, e.undo);
    tb->enableButton(kRedoButton, e.redo);
    tb->enableButton(kCutButton, e.cut);
    tb->enableButton(kCopyButton, e.copy);
    tb->enableButton(kPasteButton, e.paste);
}

void qDocPane::fillBarLists(qDocBar* bar) {
    if (!bar || !bar->fontBox() || bar->fontBox()->count() > 0 || g_fontComboBox.count() == 0) return;
    // One copy of the application's lists serves every pane.
    static zStringVector fonts, styles;
    if (fonts.count() == 0)
        for (const std::string& face : g_fontComboBox.faces) fonts.add(face);
    if (styles.count() == 0)
        for (const std::string& name : g_styleNames) styles.add(name);
    bar->setLists(&fonts, &styles);
    bar->reloadFontList();
    bar->reloadStyleList();
}

void qDocPane::syncBars() {
    if (!program) return;
    syncEditButtons();
    if (qDocBar* bar = formatBar()) {
        fillBarLists(bar);
        const int32_t* state = formatBarState;
        bar->setStyleIndex(state[BAR_STYLE]);
        bar->setFontIndex(state[BAR_FONT_LIST_INDEX]);
        bar->setFontSize(state[BAR_SIZE]);
        bar->setBold(state[BAR_BOLD]);
        bar->setItalic(state[BAR_ITALIC]);
        bar->setUnderline(state[BAR_UNDERLINE]);
        bar->setGreek(state[BAR_SYMBOL_ACTIVE]);
        bar->setSuperscript(state[BAR_SUPERSCRIPT]);
        bar->setSubscript(state[BAR_SUBSCRIPT]);
        bar->setAlignment(state[BAR_ALIGNMENT]);
        bar->setTabKind(docInfo.newTabKind);
        bar->setSpecialCharsShown(docInfo.showSpecialChars != 0);
        bar->setWholePage(view.wholePage != 0);
        bar->enableButton(kEquationButton, docEquationReady());
    }
    if (program->bars.statusBar) program->bars.statusBar->setModified(qDocEditor::isModified());
    program->updateCaption();
}

void qDocPane::enableBars() {
    if (!program) return;
    qToolBar* tb = program->bars.toolBar;
    qDocBar* bar = formatBar();
    if (editable) {
        if (bar) bar->enableAll();
        syncBars();
        if (tb)
            for (int item : {kReplaceButton, kReplaceAgainButton, kPrintButton, kFindButton, kFindAgainButton})
                tb->enableButton(item, true);
    } else {
        if (bar) bar->releaseAndGrayAll();
        if (tb)
            for (int item : {kUndoButton, kRedoButton, kPasteButton, kCutButton, kReplaceButton, kReplaceAgainButton,
                             kPrintButton, kCopyButton, kFindButton, kFindAgainButton})
                tb->enableButton(item, false);
    }
}

void qDocPane::refreshBars() {
    enableBars();
    if (program && program->bars.toolBar)
        for (int item : {kSaveButton, kFindButton, kFindAgainButton}) program->bars.toolBar->enableButton(item, true);
    if (editable && program && program->activePane() != this) syncFormatState(1);
}

void qDocPane::applyDocBarChoices() {
    qDocBar* bar = formatBar();
    if (!bar) return;
    if (bar->styleChanged()) chooseStyle(bar->styleIndex());
    if (bar->fontChanged()) chooseFont(bar->fontIndex());
    if (bar->sizeChanged()) chooseSize(bar->fontSize());
}

void qDocPane::onUndoStateChanged() {
    if (!program) return;
    syncEditButtons();
    if (program->bars.statusBar) program->bars.statusBar->setModified(qDocEditor::isModified());
    program->updateCaption();
}

void qDocPane::onSelectionChanged() { syncEditButtons(); }

void qDocPane::onPasteStateChanged() { syncEditButtons(); }

// ---------------------------------------------------------------- focus and editable mode

int qDocPane::onFocus(bool gained) {
    // An open Character Map follows the font of the editor it serves.
    if (gained)
        if (qCharMapDlg* map = qCharMapDlg::instance()) map->updateFromEditor();
    if (gained && program) {
        refreshBars();
        program->setActivePane(this);
        applyDocBarChoices();
        syncBars();
    }
    return qDocEditor::onFocus(gained);
}

void qDocPane::setEditable(bool on) {
    qDocEditor::setEditable(on ? 1 : 0);
    // Work left while it was not editable continues now.
    if (on && (layoutPending || relayoutRequested || !opQueue.isEmpty())) setIdleActive(1);
    if (!hasFocus()) return;
    enableBars();
    if (on) syncFormatState(1);
}
