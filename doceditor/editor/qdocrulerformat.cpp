// DOP_RULER_FORMAT: the ruler's copy of the paragraph attributes or of the
// page margins, left there by a drag, applied through the ordinary
// formatting setters as one undo step; the paragraphs are laid out again
// and the format bar and ruler follow the result.
#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocruler.h"
#include "doceditor/editor/qdocundoops.h"

void qDocEditor::applyRulerFormat(int which) {
    if (!ruler) return;
    closeUndoStep();
    const int para = caretInfo.caretPara, chr = caretInfo.caretChar;
    if (which == 1) {
        // The mixed mask names the fields the drag did not settle.
        if (applyIndentsAndTabs(ruler->paraAttr(), ruler->mixedMask())) {
            int first = 0, last = 0;
            targetParagraphs(first, last);
            relayoutFromPara(first, last);
            layoutCursor.requestMode = LAYOUT_PARAGRAPHS;
            recordCurrentLayoutCursor(last);
            // The selection's summary (what the ruler and the bar show) now
            // holds the settled fields, mixed no more.
            if (!selInfo.empty()) scanSelectionAttrs();
            queueOp(DOP_SYNC_FORMAT, 0, 0);
            pushUndoPositions(para, chr, caretInfo.caretPara, caretInfo.caretChar, 0);
        }
    } else if (setPageSideMargins(ruler->margins()[0], ruler->margins()[2])) {
        objectTable.adoptDataExtents();
        relayoutAll(1);
        recordMark(UNDO_RULER_MARGINS, 0);
        pushUndoPositions(para, chr, caretInfo.caretPara, caretInfo.caretChar, 0);
    }
    closeUndoStep();
}
