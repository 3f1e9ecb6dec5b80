// The document bar and the ruler follow the caret and the selection: the
// sixteen values of formatBarState taken from the caret's attributes or
// from the selection's common attributes (-1 where they vary), pushed onto
// the application's document bar while the pane has the focus, the ruler
// handed the paragraph attributes with their mixed marks, and the
// attributes typed text takes. Leans on the selection summary
// (qdocselection.cpp), the document bar and the ruler strip.
#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocoptions.h"
#include "doceditor/editor/qdocruler.h"
#include "ui/qdocbar.h"

void qDocEditor::syncFormatState(int withChars) {
    int32_t* bar = formatBarState;
    if (selInfo.empty()) {
        bar[BAR_ALIGNMENT] = caretInfo.caretParaAttr.base.align;
        bar[BAR_STYLE] = caretInfo.caretStyle;
        if (withChars) syncCharState(caretInfo.caretCharAttr);
    } else {
        const qSelInfo& s = selInfo;
        bar[BAR_STYLE] = (s.selParaMixed & PAM_STYLE) ? -1 : s.selStyle;
        bar[BAR_ALIGNMENT] = (s.selParaMixed & PAM_ALIGNMENT) ? -1 : s.selParaAttr.base.align;
        if (withChars) {
            const qCharAttr& a = s.selCharAttr;
            const uint16_t mixed = s.selCharMixed;
            bar[BAR_CURRENT_FONT] = a.fontIndex;
            if (mixed & DIFF_FONT) {
                bar[BAR_CURRENT_FONT] = bar[BAR_FONT_LIST_INDEX] = bar[BAR_SYMBOL_ACTIVE] = -1;
            } else {
                bar[BAR_FONT_LIST_INDEX] = docInfo.fontTable.item(a.fontIndex).listIndex;
                bar[BAR_SYMBOL_ACTIVE] = a.fontIndex == bar[BAR_SYMBOL_FONT] ? 1 : 0;
            }
            bar[BAR_SIZE] = (mixed & DIFF_SIZE) ? -1 : a.size;
            bar[BAR_BOLD] = (mixed & DIFF_BOLD) ? -1 : a.bold() == 1;
            bar[BAR_ITALIC] = (mixed & DIFF_ITALIC) ? -1 : a.italic() == 1;
            bar[BAR_UNDERLINE] = (mixed & DIFF_UNDERLINE) ? -1 : a.underline() == 1;
            if (mixed & DIFF_VPOS) {
                bar[BAR_SUBSCRIPT] = bar[BAR_SUPERSCRIPT] = -1;
            } else {
                bar[BAR_SUBSCRIPT] = a.vpos > 0;
                bar[BAR_SUPERSCRIPT] = a.vpos < 0;
                if (a.vpos > 0) bar[BAR_SUBSCRIPT_OFFSET] = a.vpos;
                if (a.vpos < 0) bar[BAR_SUPERSCRIPT_OFFSET] = -a.vpos;
            }
            bar[BAR_COLOR] = (mixed & DIFF_COLOR) ? -1 : a.colorIndex;
            if (paneHasFocus()) pushFormatBar();
        }
    }
    if (paneHasFocus())
        if (qDocBar* docBar = formatBar()) {
            docBar->setStyleIndex(bar[BAR_STYLE]);
            docBar->setAlignment(bar[BAR_ALIGNMENT]);
        }
}

void qDocEditor::syncCharState(const qCharAttr& a) {
    int32_t* bar = formatBarState;
    // Leaving another font for Symbol remembers where the Greek button
    // returns to.
    if (a.fontIndex == bar[BAR_SYMBOL_FONT] && bar[BAR_CURRENT_FONT] != bar[BAR_SYMBOL_FONT])
        bar[BAR_FONT_BEFORE_SYMBOL] = bar[BAR_CURRENT_FONT];
    bar[BAR_CURRENT_FONT] = a.fontIndex;
    bar[BAR_FONT_LIST_INDEX] = docInfo.fontTable.item(a.fontIndex).listIndex;
    bar[BAR_SYMBOL_ACTIVE] = a.fontIndex == bar[BAR_SYMBOL_FONT] ? 1 : 0;
    bar[BAR_SIZE] = a.size;
    bar[BAR_BOLD] = a.bold() == 1;
    bar[BAR_ITALIC] = a.italic() == 1;
    bar[BAR_UNDERLINE] = a.underline() == 1;
    bar[BAR_SUBSCRIPT] = a.vpos > 0;
    bar[BAR_SUPERSCRIPT] = a.vpos < 0;
    if (a.vpos > 0) bar[BAR_SUBSCRIPT_OFFSET] = a.vpos;
    if (a.vpos < 0) bar[BAR_SUPERSCRIPT_OFFSET] = -a.vpos;
    bar[BAR_COLOR] = a.colorIndex;
    if (paneHasFocus()) pushFormatBar();
}

void qDocEditor::pushFormatBar() {
    qDocBar* docBar = formatBar();
    if (!docBar) return;
    const int32_t* bar = formatBarState;
    docBar->setFontIndex(bar[BAR_FONT_LIST_INDEX]);
    docBar->setFontSize(bar[BAR_SIZE]);
    docBar->setBold(bar[BAR_BOLD]);
    docBar->setItalic(bar[BAR_ITALIC]);
    docBar->setUnderline(bar[BAR_UNDERLINE]);
    docBar->setGreek(bar[BAR_SYMBOL_ACTIVE]);
    docBar->setSuperscript(bar[BAR_SUPERSCRIPT]);
    docBar->setSubscript(bar[BAR_SUBSCRIPT]);
}

void qDocEditor::syncRuler() {
    // A drag's result is newer than the text's record until the queued
    // DOP_RULER_FORMAT has applied it (its own sync follows): a paint
    // before that idle step, the caret's blink for one, refreshes the
    // caret, and taking the record then would undo the drag unseen.
    if (!ruler || ruler->dragging() || ruler->pendingChange != 0 || opQueue.contains(DOP_RULER_FORMAT)) return;
    int changed = selInfo.empty() ? ruler->showParaState(caretInfo.caretParaAttr, 0, docInfo)
                                  : ruler->showParaState(selInfo.selParaAttr, selInfo.selParaMixed, docInfo);
    // The ruler invalidated its band itself.
    if (changed && ruler->shown()) {
        // Under the wait cursor (Replace All, a paste, a repagination) the
        // caret moves at every step: the ruler is painted with the window
        // when the loop next paints, not once per step.
        if (!waitCursor) updateWindowNow();
    }
}
