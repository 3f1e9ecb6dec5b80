// The program window's activation: which pane is active (with the panes'
// auto-size), the MDI activation that hands the shared menus and bars to
// this window, and minimising without activation.
//
// Leans on the window's panes and layout (qproglayout.cpp), the tool bar
// states (qprogreports.cpp), the module menu (qprogtabs.cpp) and the main
// frame's services (qMainFrame).
#include "program/panes/qmainframe.h"
#include "program/panes/qprogram.h"

#include "program/panes/qdocumentpane.h"
#include "program/panes/qmoduledlg.h"
#include "program/qmoduleeditor.h"
#include "program/qmoduleentry.h"
#include "ui/qpane.h"
#include "ui/qtoolbar.h"

// Keeps three things in step when a program window or one of its panes comes forward: the panes'
// own activation, the split between them, and the menus and bars shared with other windows.
// setActivePane switches the other panes off, activates the new one and records it in the base
// class before it sets the frame's menus. onMdiActivate works at window level: it sets isActive,
// which setActivePane and onFocus read to decide whether the frame must be asked, then enables
// commands and reactivates the recorded pane. The closing flag cuts these paths short at different
// points.
bool qProgram::panesAutoSize() const { return mainFrame && mainFrame->panesAutoSize(); }

void qProgram::setActivePane(qPane* pane) {
    if (!pane) return;
    if (closing && sharedBarsElsewhere()) {
        // Torn down in the background: the shared menus and bars are
        // another window's.
        qMDIChildFrame::setActivePane(pane);
        return;
    }
    if (documentOnly) {
        pane->activate();
        qMDIChildFrame::setActivePane(pane);
        if (mainFrame) mainFrame->setDocumentMenus();
        if (!isActive && frame()) frame()->activateChild(this);
        return;
    }
    qPane* editor = paneOf(currentEditor);
    // Must be read before the base class records the new pane. Activating the pane that is already
    // active therefore leaves the split as it is.
    const bool wasActivePane = activePane() == pane;
    const bool autoSize = panesAutoSize() && !wasActivePane;
    if (pane == editor) {
        if (bottomPane) bottomPane->deactivate();
        if (shownDocument) shownDocument->deactivate();
        currentEditor->setErrorLine(-1);
        // documentFraction is the document's share, so it is mirrored when the editor has the
        // smaller part: 0.7 becomes 0.3 and the editor grows to 0.7. Exactly 0.5 stays.
        if (autoSize && documentFraction > 0.5f) {
            documentFraction = 1 - documentFraction;
            relayout();
        }
        pane->activate();
    } else if (pane == shownDocument) {
        if (bottomPane) bottomPane->deactivate();
        if (editor) editor->deactivate();
        if (currentEditor) currentEditor->setErrorLine(-1);
        if (autoSize && documentFraction < 0.5f) {
            documentFraction = 1 - documentFraction;
            relayout();
        }
        pane->activate();
    } else if (pane == bottomPane) {
        if (activePane() != bottomPane) {
            if (editor) editor->deactivate();
            if (shownDocument) shownDocument->deactivate();
        }
        // The bottom pane is not mirrored like the other two; it goes back to its remembered
        // height.
        if (autoSize && rememberedBottomFraction != bottomFraction) {
            bottomFraction = rememberedBottomFraction;
            relayout();
        }
        pane->activate();
        if (bottomPane == messagePane && messagePane->currentLine() >= 0) {
            // The message's module comes into view; the focus stays here.
            if (auto* entry = dynamic_cast<qModuleEntry*>(messagePane->selectedModule())) showModule(entry, 0);
            // Above 0.95 the editor has less than a twentieth of the split and the message's
            // module would hardly show, so both get half, even without auto-size.
            if (documentFraction > 0.95f && !wasActivePane) {
                documentFraction = 0.5f;
                relayout();
            }
        }
    } else {
        if (qPane* old = activePane(); old && old != pane) old->deactivate();
        pane->activate();
    }
    // Recorded before the frame is asked to bring the window forward, because onMdiActivate
    // activates whatever activePane() returns.
    qMDIChildFrame::setActivePane(pane);
    if (mainFrame) {
        if (pane == shownDocument) mainFrame->setDocumentMenus();
        else mainFrame->setProgramMenus();
    }
    updatePaneButtons(pane);
    // A window going away is never brought forward.
    if (!isActive && !closing && frame() && frame()->activeChild() != this) frame()->activateChild(this);
}

// Leaves the recorded active pane alone, so a later onMdiActivate can switch the same pane on
// again.
void qProgram::deactivatePanes() {
    if (qPane* p = paneOf(currentEditor)) p->deactivate();
    if (bottomPane) bottomPane->deactivate();
    if (shownDocument) shownDocument->deactivate();
}

bool qProgram::sharedBarsElsewhere() const {
    zMDIChildFrame* c = frame() ? frame()->activeChild() : nullptr;
    // A module dialog counts as its program's window: with this program's own dialog in front, the
    // shared bars are still this window's.
    if (auto* d = dynamic_cast<qModuleDlg*>(c)) c = d->program;
    return c && c != this;
}

int qProgram::onFocus(bool gained) {
    // Not while the window is being built or torn down: the remembered pane
    // may not be there.
    if (!gained || closing || loadStatus != 0) return 0;
    if (!isActive && frame() && frame()->activeChild() != this) frame()->activateChild(this);
    qPane* pane = activePane();
    if (!pane || closing) return 0;
    pane->setFocus();
    return 1;
}

void qProgram::minimize() { showMinimizedInactive(); }

void qProgram::onMdiActivate(bool active) {
    // Set before the early return, so the flag stays right for a window that is closing or losing
    // activation.
    isActive = active ? 1 : 0;
    if (!active || closing) return;
    qToolBar* tb = bars.toolBar;
    if (mainFrame) {
        mainFrame->enableRange(8101, 8154, true);
        mainFrame->enableRange(8201, 8213, true);
        mainFrame->enableRange(8301, 8311, true);
        mainFrame->enableRange(9501, 9599, true);
    }
    if (!noProgramPanes) {
        if (mainFrame) mainFrame->enableRange(8401, 8416, true);
        if (tb) {
            tb->enableButton(qTB_REPORT_DRAFT, true);
            tb->setButtonChecked(qTB_REPORT_DRAFT, shownDocument == report);
            tb->enableButton(qTB_MODULES, true);
            const bool idle = !mainCopy.paused && !mainCopy.running && !extraCopy.paused && !extraCopy.running &&
                              !requestPending;
            tb->enableButton(qTB_SAVE_MODULE, (shownPart > 0 || shownPart == -2) && idle);
            for (int i = 23; i <= 27; ++i) tb->enableButton(i, true);
        }
        rebuildModuleMenu(true);
        updateMessagePaneState();
        updateRunState();
    } else {
        if (mainFrame) {
            for (int id : {qCM_CLOSE_MODULE, qCM_SAVE_MODULE, qCM_SAVE_MODULE_AS, qCM_MODULES, qCM_SAVE_ALL,
                           qCM_CLEAR_DRAFT})
                mainFrame->enableItem(id, false);
            mainFrame->enableRange(8401, 8416, false);
            // Has to follow the wider 9501 to 9599 range enabled above, or these items would come
            // back on.
            mainFrame->enableRange(9505, 9515, false);
        }
        if (tb) {
            for (int i : {5, 12, 13}) tb->enableButton(i, true);
            for (int i : {qTB_RUN, qTB_PAUSE, qTB_MESSAGE}) {
                tb->setButtonChecked(i, false);
                tb->enableButton(i, false);
            }
            for (int i : {20, 18, 17, 11, 21, 22, 23, 24, 25, 26, 4, 3}) tb->enableButton(i, false);
        }
    }
    // Runs after both branches above so that its button states win: the Report/Draft button ends
    // checked but disabled, as there is nothing to switch to.
    if (documentOnly) {
        if (tb) {
            tb->enableButton(2, true);
            tb->setButtonChecked(qTB_REPORT_DRAFT, true);
            tb->enableButton(qTB_REPORT_DRAFT, false);
            tb->enableButton(14, true);
            tb->enableButton(15, true);
        }
        if (mainFrame) mainFrame->setDocumentMenus();
    }
    if (qPane* p = activePane()) p->activate();
    if (mainFrame) mainFrame->programActivated(this);
    attachCharMap();
}
