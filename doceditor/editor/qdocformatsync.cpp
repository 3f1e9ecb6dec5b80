// The format bar's state and the ruler following the caret: the caret's
// style, alignment and character attributes taken into formatBarState (the
// raised and lowered states also size the caret), and the caret's
// paragraph handed to the ruler. The selection's mixed states and the
// document bar itself join with the format commands. Leans on the ruler
// strip.
#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocruler.h"

void qDocEditor::syncFormatState(int withChars) {
    formatBarState[BAR_STYLE] = caretInfo.caretStyle;
    formatBarState[BAR_ALIGNMENT] = caretInfo.caretParaAttr.base.align;
    if (!withChars) return;
    const qCharAttr& a = caretInfo.caretCharAttr;
    formatBarState[BAR_CURRENT_FONT] = a.fontIndex;
    formatBarState[BAR_SIZE] = a.size;
    formatBarState[BAR_BOLD] = a.bold() == 1;
    formatBarState[BAR_ITALIC] = a.italic() == 1;
    formatBarState[BAR_UNDERLINE] = a.underline() == 1;
    formatBarState[BAR_COLOR] = a.colorIndex;
    formatBarState[BAR_SUBSCRIPT] = a.vpos > 0 && a.vpos != VPOS_INHERIT;
    formatBarState[BAR_SUPERSCRIPT] = a.vpos < 0;
    if (a.vpos > 0) formatBarState[BAR_SUBSCRIPT_OFFSET] = a.vpos;
    if (a.vpos < 0) formatBarState[BAR_SUPERSCRIPT_OFFSET] = -a.vpos;
}

void qDocEditor::syncRuler() {
    if (ruler) ruler->setParaAttr(caretInfo.caretParaAttr);
}
