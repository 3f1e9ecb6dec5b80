// What the program window asks of its Report and Draft beyond output:
// binding embedded views to the program's variables, refreshing their
// sizes and pictures while it runs, making a document the Draft or a
// stand-alone document, the document options (colours, undo depth), the
// view's start at the left margin and the busy test before printing.
// Leans on the object table, the relayout of sections and the view.
#include <cmath>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocoptions.h"
#include "docmodel/lines/qparadraw.h"
#include "output/qcompiledmodule.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zdisplay.h"
#include "ui/qpanescroller.h"

qExModule* qDocEditor::mainVariables() const { return mainModule ? mainModule->compiledVariables() : nullptr; }

void qDocEditor::bindObjects() { objectTable.bindAll(mainVariables()); }

void qDocEditor::unbindObjects() { objectTable.bindAll(nullptr); }

void qDocEditor::refreshObjectSizes() {
    const int32_t kept = flushPending;
    flushPending = 1;
    if (objectTable.adoptDataExtents()) relayoutAll(0);
    flushPending = kept;
}

void qDocEditor::markChangedObjects(int repaintNow) {
    objectTable.markAllForRefresh();
    if (repaintNow) repaintObjects();
}

void qDocEditor::clearObjectChanges() { objectTable.clearAllVariableChanges(); }

void qDocEditor::makeDraft() {
    qStyleTable& table = docInfo.styleTable;
    qStyleAttr& first = table.count > 0 && table.styles ? table.styles[0] : table.defaultStyle;
    first.chars.fontIndex = 3;
    first.chars.size = 10;
    isDraft = 1;
}

void qDocEditor::markStandalone() { isStandalone = 1; }

void qDocEditor::applyColorOptions() {
    const qDocumentOptions& opt = docEditorEnv().options;
    qColorTable& colors = docInfo.colorTable;
    colors.setFixedColors(opt.foreground, opt.background);
    // Fields, captions and embedded views are drawn on the screen in the
    // options' field colour, unresolved numbers in their marker colour.
    qFieldColors& fields = documentFieldColors();
    fields.field = zRGB(opt.fieldColor.red, opt.fieldColor.green, opt.fieldColor.blue);
    fields.unresolved = zRGB(opt.markerColor.red, opt.markerColor.green, opt.markerColor.blue);
    const qColorEntry& t = colors.entry(0);
    const qColorEntry& b = colors.entry(1);
    if (exists()) {
        windowDisplay().setTextColor(zRGB(t.red, t.green, t.blue));
        windowDisplay().setBackColor(zRGB(b.red, b.green, b.blue));
    }
    setBackgroundColor(zRGB(b.red, b.green, b.blue));
    objectTable.invalidateAll();
    repaintAll();
}

void qDocEditor::applyOptions() {
    applyColorOptions();
    const int levels = docEditorEnv().options.undoLevels;
    if (levels > 0) selUndo.highestIndex = levels;
}

void qDocEditor::scrollToOrigin() {
    if (view.wholePage || !hasScroller() || view.scrollColumnPx <= 0 || view.scrollRowPx <= 0) return;
    const int column = int(std::floor((docInfo.pageMargins[0] + 5.0) * docInfo.xScale / view.scrollColumnPx));
    const int line = int(std::floor((docInfo.yOrigin + 5.0) * docInfo.yScale / view.scrollRowPx));
    scroller().scrollToColumn(column);
    scroller().scrollToLine(line);
}

int qDocEditor::checkNotBusy() {
    if (!isBusy()) return 1;
    zApp::instance().beep();
    return 0;
}
