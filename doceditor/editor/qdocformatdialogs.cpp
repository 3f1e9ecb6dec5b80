// The Format commands with dialogs: each reads the editor's state into its
// dialog and, after OK, calls the editor's apply operation (formatting
// commands, doceditor/editor/qdocformatcmds.cpp).
#include "doceditor/editor/qdocformatdialogs.h"

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocoptions.h"
#include "doceditor/editor/qdocruler.h"
#include "doceditor/editor/qformatchardlg.h"
#include "doceditor/editor/qformatpagedlg.h"
#include "doceditor/editor/qformatparadlg.h"
#include "doceditor/editor/qstyledlgs.h"
#include "platform/qui.h"

namespace {

// The guard of the dialog commands: refused with a beep.
bool dialogCommandReady(qDocEditor& e) {
    if (e.canRunCommand()) return true;
    qUI().beep();
    return false;
}

// The index is not checked here: callers pass 0 or a bar colour of at least 1. The initializer
// goes by position, so it depends on the member order of qColor4.
qColor4 colorOfEntry(const qColorTable& table, int index) {
    const qColorEntry& c = table.entry(index);
    return {c.red, c.green, c.blue, c.spare};
}

}  // namespace

void formatCharacter(qDocEditor& e) {
    if (!dialogCommandReady(e)) return;
    // Values as the last sync left them; -1 marks an attribute that varies across the selection.
    const int32_t* b = e.formatBarState;
    const qColorTable& colors = e.docInfo.colorTable;
    const int colorIndex = b[BAR_COLOR];
    // Entry 0 goes to the dialog separately, so for index 0, or -1 for mixed colours, this
    // argument is just zeros.
    const qColor4 colour = colorIndex >= 1 ? colorOfEntry(colors, colorIndex) : qColor4{0, 0, 0, 0};
    // The sync writes the two offsets only for shifted text, so for normal or mixed text the
    // dialog gets the last offset used.
    qFormatCharDlg dlg(&e, b[BAR_FONT_LIST_INDEX], b[BAR_SIZE], colorIndex, colour, colorOfEntry(colors, 0),
                       b[BAR_BOLD], b[BAR_ITALIC], b[BAR_UNDERLINE], b[BAR_SUBSCRIPT], b[BAR_SUBSCRIPT_OFFSET],
                       b[BAR_SUPERSCRIPT], b[BAR_SUPERSCRIPT_OFFSET]);
    // The dialog has already closed here. Repainting before the result is read clears the area it
    // covered, after Cancel as well as before a possibly long apply.
    e.updateWindowNow();
    if (!dlg.ok()) return;
    qDocEditor::qCharFormatChoice c;
    c.fontListIndex = dlg.font;
    c.size = dlg.size;
    c.colorChoice = dlg.color;
    // The index is looked up in the dialog's colour box, not in the document's colour table. With
    // a negative choice rgb stays unset, and colorChoice carries the negative value on.
    if (dlg.color >= 0) {
        qColor4 chosen;
        colorFromIndex(chosen, *dlg.colorBox(), dlg.color);
        c.rgb = qRgb{chosen.red, chosen.green, chosen.blue, chosen.extra};
    }
    c.bold = dlg.bold;
    c.italic = dlg.italic;
    c.underline = dlg.underline;
    // These are codes, not the signed shift of qCharAttr, where a positive vpos is a subscript.
    // Any other position becomes -1, distinct from 0 for normal; the distances travel separately
    // below.
    switch (dlg.position) {
        case qFormatCharDlg::kSubscript: c.vpos = 2; break;
        case qFormatCharDlg::kSuperscript: c.vpos = 1; break;
        case qFormatCharDlg::kNormal: c.vpos = 0; break;
        default: c.vpos = -1; break;
    }
    c.subscriptOffset = dlg.subscriptBy;
    c.superscriptOffset = dlg.superscriptBy;
    e.formatCharacterApply(c);
    // The document bar shows what the text now is (a toggle sets the bar
    // itself before it applies; the dialog's choices reach it here).
    e.pushFormatBar();
}

void formatParagraph(qDocEditor& e) {
    if (!dialogCommandReady(e)) return;
    // The ruler holds the attributes common to the selected paragraphs and
    // the mask of those that differ; without one, the selection's own.
    const bool fromRuler = e.ruler != nullptr;
    const qParaAttr& attr = fromRuler ? e.ruler->paraAttr()
                            : e.selectionEmpty ? e.caretInfo.caretParaAttr
                                               : e.selInfo.selParaAttr;
    // A lone caret has one paragraph and so nothing that differs: its mask is 0.
    const uint16_t mask = fromRuler ? e.ruler->mixedMask() : e.selectionEmpty ? 0 : e.selInfo.selParaMixed;
    const qDocInfo& info = e.docInfo;
    // The last position is measured from the left page edge: a width of 210 with a margin of 25
    // gives 185.
    qFormatParaDlg dlg(&e, attr, mask, info.pageMargins[0], info.pageWidth - info.pageMargins[2],
                       info.useInches != 0);
    e.updateWindowNow();
    if (dlg.ok()) e.formatParagraphApply(dlg.attr, dlg.mask);
}

void formatStyle(qDocEditor& e) {
    if (!dialogCommandReady(e)) return;
    qFormatStyleDlg dlg(&e, e.formatBarState[BAR_STYLE]);
    e.updateWindowNow();
    // The bar's style is -1 when the selected paragraphs differ, so OK can come back without a
    // style; the index test then leaves the text alone.
    if (dlg.ok() && dlg.styleIndex >= 0) e.applyStyleNow(dlg.styleIndex);
}

void formatPage(qDocEditor& e) {
    if (!dialogCommandReady(e)) return;
    const qDocEditor::qPageFormatChoice now = e.currentPageFormat();
    // Each setting passes through three copies: current format to dialog values, dialog to choice.
    // A new one has to be added to both lists.
    qFormatPageDlg::Values v;
    v.usePrinterPage = now.usePrinterPage;
    v.width = now.width;
    v.height = now.height;
    v.left = now.left;
    v.top = now.top;
    v.right = now.right;
    v.bottom = now.bottom;
    v.headerDistance = now.headerDistance;
    v.footerDistance = now.footerDistance;
    v.oddEvenHeader = now.oddEvenHeader;
    v.firstPageHeader = now.firstPageHeader;
    v.oddEvenFooter = now.oddEvenFooter;
    v.firstPageFooter = now.firstPageFooter;
    v.avoidWidows = now.avoidWidows;
    v.avoidOrphans = now.avoidOrphans;
    v.useInches = e.docInfo.useInches != 0;
    qPrinterFacts p;
    if (docEditorEnv().printerFacts) p = docEditorEnv().printerFacts();
    // Testing the resolutions here also keeps the divisions below from dividing by zero.
    v.printer = p.ready && p.dpiX > 0 && p.dpiY > 0;
    // Dots become millimetres: 2480 dots at 300 dpi give 2480 * 25.4 / 300, about 210. Without a
    // usable printer the editor's stored page size stands in.
    v.printerWidth = v.printer ? p.pageWidth * 25.4 / p.dpiX : e.printerPage[0];
    v.printerHeight = v.printer ? p.pageHeight * 25.4 / p.dpiY : e.printerPage[1];
    qFormatPageDlg dlg(&e, v);
    e.updateWindowNow();
    if (!dlg.ok()) return;
    // Starts fresh rather than from the current format, so a field left out below would not keep
    // the document's present value.
    qDocEditor::qPageFormatChoice c;
    c.usePrinterPage = dlg.usePrinterPage;
    c.width = dlg.paperWidth;
    c.height = dlg.paperHeight;
    c.left = dlg.leftMargin;
    c.top = dlg.topMargin;
    c.right = dlg.rightMargin;
    c.bottom = dlg.bottomMargin;
    c.headerDistance = dlg.headerDistance;
    c.footerDistance = dlg.footerDistance;
    c.oddEvenHeader = dlg.oddEvenHeader;
    c.firstPageHeader = dlg.firstPageHeader;
    c.oddEvenFooter = dlg.oddEvenFooter;
    c.firstPageFooter = dlg.firstPageFooter;
    c.avoidWidows = dlg.avoidWidows;
    c.avoidOrphans = dlg.avoidOrphans;
    e.formatPageApply(c);
}

void defineStyles(qDocEditor& e) {
    if (!dialogCommandReady(e)) return;
    qDocInfo& info = e.docInfo;
    qFormatDefStyleDlg dlg(&e, e.formatBarState[BAR_STYLE], info.styleTable, &info.fontTable, &info.colorTable,
                           info.useInches != 0);
    e.updateWindowNow();
    // The edited styles are a member of the dialog, so they must be applied while it is still in
    // scope.
    if (dlg.ok()) e.defineStylesApply(dlg.styles.styles, dlg.styles.count);
}
