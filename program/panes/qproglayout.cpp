// The program window's pane layout: the two arrangements computed from the
// three fractions, toggling and maximising panes, exchanging the bottom
// pane, and the drag of the two splitter bars.
#include "program/panes/qprogram.h"

#include <algorithm>

#include "platform/qt/zapp.h"
#include "program/panes/qdocumentpane.h"
#include "program/qmoduleeditor.h"
#include "program/panes/qseparator.h"
#include "program/panes/qtabctrl.h"
#include "ui/qpane.h"
#include "ui/qtoolbar.h"

// Turns two fractions, documentFraction and bottomFraction, into pane rectangles and moves the
// child windows there. Commands, pane toggles and bar drags change the fractions and then lay out
// again. layoutStacked or layoutSideBySide, chosen by stacked, derives bottomH_, docArea_ and
// modArea_ from the last client size, and placeChildren applies them. The complements
// upperFraction and moduleFraction are refreshed in both layouts, so code that reads them must run
// after one.
zRect qProgram::bottomRect() const { return {0, clientH_ - bottomH_, clientW_, clientH_}; }

void qProgram::onClientSize(int width, int height) {
    if (closing || !client_) return;
    client_->moveResize(0, 0, width, height);
    clientW_ = width;
    clientH_ = height;
    if (noProgramPanes) return layoutDocumentOnly();
    if (stacked == 0) layoutSideBySide();
    else layoutStacked();
}

// Places one editor in the module area without a full layout; releaseModuleEditor needs this
// before it shows the main editor again.
void qProgram::placeEditor(qModuleEditor* editor) {
    qPane* p = paneOf(editor);
    if (!p) return;
    const int tabH = qTabCtrl::stripHeight();
    p->moveResize(modArea_.left, modArea_.top, modArea_.right - modArea_.left,
                  std::max(0, modArea_.bottom - modArea_.top - tabH));
}

// Puts every child where the computed sizes say: the bottom pane under the
// bottom bar, the two areas with their tab strips at their bottom edges.
void qProgram::placeChildren() {
    const int W = clientW_, H = clientH_;
    const int tabH = qTabCtrl::stripHeight();
    const int bt = bottomSeparator->thickness, mt = middleSeparator->thickness;
    if (bottomPane) bottomPane->moveResize(0, H - bottomH_, W, bottomH_);
    bottomSeparator->moveResize(0, H - bottomH_ - bt, W, bt);
    // When stacked, the documents lie above the bar; side by side they lie to its right, so the
    // bar ends where docArea_ begins.
    if (stacked) middleSeparator->moveResize(0, docArea_.bottom, W, mt);
    else middleSeparator->moveResize(docArea_.left - mt, 0, mt, std::max(0, H - bt - bottomH_));
    auto placeArea = [&](const zRect& a, zWindow* pane, zWindow* tabs) {
        const int w = a.right - a.left, h = a.bottom - a.top;
        // The strip gives way in a low area: with a height of 10 and a strip of 20, the tabs get
        // 10 and the pane 0, never a negative height.
        const int th = std::min(tabH, h);
        if (pane) pane->moveResize(a.left, a.top, w, h - th);
        tabs->moveResize(a.left, a.bottom - th, w, th);
    };
    placeArea(docArea_, shownDocument, documentTabs);
    placeArea(modArea_, paneOf(currentEditor), moduleTabs);
    for (zWindow* w : std::initializer_list<zWindow*>{paneOf(currentEditor), shownDocument, bottomPane})
        if (w) w->invalidate();
}

void qProgram::layoutStacked() {
    if (closing) return;
    if (stacked != 1) {
        stacked = 1;
        middleSeparator->makeHorizontal();
        middleSeparator->invalidate();
    }
    upperFraction = 1 - bottomFraction;
    moduleFraction = 1 - documentFraction;
    // A window that does not exist yet counts as size 0; the arrangement is still recorded and the
    // real size follows through onClientSize.
    const int W = exists() ? clientW_ : 0, H = exists() ? clientH_ : 0;
    const int bt = bottomSeparator->thickness, mt = middleSeparator->thickness;
    int b = static_cast<int>(H * bottomFraction);
    // Leaves room for both bars. The outer max comes last because H - bt - mt is negative in a
    // very low window.
    b = std::max(0, std::min(b, H - bt - mt));
    bottomH_ = b;
    // The fraction applies to what the bottom pane and both bars leave. With H 614, bars of 7,
    // bottomFraction 0.2 and documentFraction 0.5: b is 122, d is 239, and the modules run from
    // 246 to 485.
    int d = static_cast<int>((H - bt - b - mt) * documentFraction);
    d = std::max(0, d);
    docArea_ = {0, 0, W, d};
    modArea_ = {0, d + mt, W, std::max(d + mt, H - b - bt)};
    placeChildren();
}

void qProgram::layoutSideBySide() {
    if (closing) return;
    if (stacked != 0) {
        stacked = 0;
        middleSeparator->makeVertical();
    }
    upperFraction = 1 - bottomFraction;
    moduleFraction = 1 - documentFraction;
    const int W = exists() ? clientW_ : 0, H = exists() ? clientH_ : 0;
    const int bt = bottomSeparator->thickness, mt = middleSeparator->thickness;
    int b = static_cast<int>(H * bottomFraction);
    b = std::max(0, std::min(b, H - bt));
    bottomH_ = b;
    const int left = std::max(0, H - bt - b);
    // Here the fraction is of the full width, bar included, so the next line caps it. With W 807,
    // a bar of 7 and 0.25, w is 201: documents from 606 to 807, modules from 0 to 599.
    int w = static_cast<int>(W * documentFraction);
    w = std::max(0, std::min(w, W - mt));
    docArea_ = {W - w, 0, W, left};
    modArea_ = {0, 0, std::max(0, W - w - mt), left};
    placeChildren();
    middleSeparator->invalidate();
}

void qProgram::relayout() {
    if (closing) return;
    if (stacked) layoutStacked();
    else layoutSideBySide();
    updateMessagePaneState();
}

void qProgram::updateMessagePaneState() {
    if (closing) return;
    if (bottomFraction > 0) {
        if (bars.toolBar) bars.toolBar->setButtonChecked(qTB_MESSAGE, true);
    } else {
        if (bars.toolBar) bars.toolBar->setButtonChecked(qTB_MESSAGE, false);
        // A collapsed bottom pane must not keep the focus; it goes to the larger of the two areas,
        // to the editor on a tie.
        if (isPaneActive(bottomPane)) {
            if (moduleFraction >= documentFraction && currentEditor) focusCurrentEditor();
            else focusPane(shownDocument);
        }
    }
    if (bottomPane != messagePane && currentEditor) currentEditor->setErrorLine(-1);
}

void qProgram::togglePanes() {
    if (closing) return;
    // Exactly 0.5f is what the split commands store. With equal halves only the focus changes
    // sides; otherwise the shares swap, 0.25 becoming 0.75, and the side that grows gets the
    // focus.
    if (documentFraction == 0.5f) {
        if (currentEditor && isPaneActive(paneOf(currentEditor))) focusPane(shownDocument);
        else if (currentEditor) focusCurrentEditor();
    } else {
        float old = documentFraction;
        documentFraction = 1 - documentFraction;
        if (old < 0.5f) focusPane(shownDocument);
        else if (currentEditor) focusCurrentEditor();
        relayout();
    }
    if (frame()) frame()->activateChild(this);
}

void qProgram::maximizePane() {
    if (closing) return;
    if (currentEditor && isPaneActive(paneOf(currentEditor))) {
        // rememberedBottomFraction stays as it was, so showBottomPane can bring the bottom pane
        // back at its former height.
        bottomFraction = documentFraction = 0;
    } else if (isPaneActive(shownDocument)) {
        bottomFraction = 0;
        documentFraction = 1;
    } else {
        // Both are set, since showBottomPane takes a difference between them as a sign to restore
        // the remembered height.
        bottomFraction = rememberedBottomFraction = 1;
    }
    relayout();
}

// Exchanges the pane and reopens a collapsed bottom area, for example from 0 to a remembered 0.2.
// The focus is left to the caller.
void qProgram::showBottomPane(qPane* pane) {
    if (closing || !pane) return;
    bool exchanged = false;
    if (pane != bottomPane) {
        if (bottomPane) {
            bottomPane->hide();
            bottomPane->deactivate();
        }
        bottomPane = pane;
        pane->show();
        placeChildren();
        if (shownDocument) shownDocument->updateWindow();
        exchanged = true;
    }
    if (rememberedBottomFraction != bottomFraction) {
        bottomFraction = rememberedBottomFraction;
        relayout();
    } else if (exchanged) {
        // relayout already ends with this update, so it is called here only when the height did
        // not change.
        updateMessagePaneState();
    }
}

// ---------------------------------------------------------------- bar drags

int qProgram::onMouseMove(int x, int y) {
    qSeparator* bar = middleSeparator->dragging ? middleSeparator
                      : bottomSeparator->dragging ? bottomSeparator
                                                  : nullptr;
    if (!bar) return 0;
    // The panes stay put during a drag; a one-pixel line, made on the first move, follows the
    // mouse until onButtonUp.
    if (!splitCursor) {
        splitCursor = std::make_unique<qSplitCursor>(client_.get());
        splitCursor->show();
    }
    const zRect g = bar->geometry();
    if (bar == middleSeparator && !stacked)
        splitCursor->moveResize(x, 0, 1, g.bottom - g.top);
    else
        splitCursor->moveResize(0, y, g.right - g.left, 1);
    return 1;
}

int qProgram::onButtonUp(int x, int y) {
    qSeparator* bar = middleSeparator->dragging ? middleSeparator
                      : bottomSeparator->dragging ? bottomSeparator
                                                  : nullptr;
    if (!bar) return 0;
    splitCursor.reset();
    setCursor(zCursor(zCursorShape::Arrow));
    const int W = clientW_, H = clientH_;
    // At 15 pixels or less the two 8-pixel edge zones cover the whole extent, so the drag ends
    // with the fractions unchanged.
    if (W <= 15 || H <= 15) {
        middleSeparator->dragging = bottomSeparator->dragging = 0;
        client_->setFocus();
        return 1;
    }
    const int t = bar->thickness / 2;
    bar->dragging = 0;
    // An active bottom pane other than the message pane keeps the focus when the middle bar snaps
    // to an edge.
    bool otherBottomActive = activePane() && activePane() == bottomPane && bottomPane != messagePane;
    bool messageActive = isPaneActive(messagePane);
    qPane* focus = nullptr;
    qPane* editorPane = paneOf(currentEditor);
    if (bar == middleSeparator && stacked) {
        const int barTop = H - bottomH_ - bottomSeparator->thickness;
        if (y < 8) {
            documentFraction = 0;
            if (!otherBottomActive) focus = editorPane;
        } else if (y > H - bottomSeparator->thickness - 8) {
            bottomFraction = 0;
            documentFraction = 1;
            if (!otherBottomActive) focus = shownDocument;
        } else if (y > barTop) {
            // The middle bar was dropped below the bottom bar and pushes it down: with H 600, y
            // 500 and t 3, the bottom pane gets 96/600 = 0.16.
            bottomFraction = rememberedBottomFraction = static_cast<float>(H - y - t - 1) / H;
            documentFraction = 1;
            if (!otherBottomActive) focus = shownDocument;
        } else if (y > barTop - 8) {
            documentFraction = 1;
            if (!otherBottomActive) focus = shownDocument;
        } else {
            // barTop is at least 16 here, because y is at least 8 and at most barTop - 8, so the
            // division is sound.
            documentFraction = static_cast<float>(y - t) / barTop;
            if (messageActive) focus = editorPane;
        }
    } else if (bar == middleSeparator) {
        if (x < 8) {
            documentFraction = 1;
            if (!otherBottomActive) focus = shownDocument;
        } else if (x > W - 8) {
            documentFraction = 0;
            if (!otherBottomActive) focus = editorPane;
        } else {
            // Measured from the right edge, where the documents are: W 800, x 396 and t 3 give
            // 400/800 = 0.5.
            documentFraction = static_cast<float>(W - t - x - 1) / W;
            if (messageActive) focus = editorPane;
        }
    } else {
        if (y > H - 8) {
            bottomFraction = 0;
            // The editor gets the focus only if the modules hold at least a twentieth of the
            // space.
            focus = (1 - documentFraction) >= 0.05f && editorPane ? editorPane : shownDocument;
        } else if (y < 8) {
            bottomFraction = rememberedBottomFraction = 1;
            focus = bottomPane;
        } else {
            bottomFraction = rememberedBottomFraction = static_cast<float>(H - y - t - 1) / H;
        }
    }
    // Focus moves before relayout, whose updateMessagePaneState looks at the active pane and would
    // otherwise choose a target itself.
    if (focus) focusPane(focus);
    relayout();
    return 1;
}

int qProgram::onCommand(int id, int code) {
    switch (id) {
        case qCM_HORIZONTAL_SPLIT:
        case qCM_VERTICAL_SPLIT:
            bottomFraction = 0;
            documentFraction = 0.5f;
            // The layout is called directly because relayout would keep the current arrangement;
            // the message button and focus are therefore updated separately below.
            if (id == qCM_HORIZONTAL_SPLIT) layoutStacked();
            else layoutSideBySide();
            updateMessagePaneState();
            return 1;
        case qCM_MESSAGE:
            if (bottomPane == messagePane && bottomFraction > 0) {
                bottomFraction = 0;
                if (bars.toolBar) bars.toolBar->setButtonChecked(qTB_MESSAGE, false);
                relayout();
            } else {
                if (bars.toolBar) bars.toolBar->setButtonChecked(qTB_MESSAGE, true);
                // Read before showBottomPane, which deactivates the old pane and replaces
                // bottomPane.
                bool wasActive = isPaneActive(bottomPane);
                showBottomPane(messagePane);
                if (wasActive) focusPane(messagePane);
            }
            return 1;
        default: break;
    }
    if (id == qCM_INPUT || id == qCM_EXTRA || (id >= qCM_MAIN && id <= qCM_LAST_MODULE)) {
        // Maps ids to tab keys: input -2, extra -1, main 0, and qCM_FIRST_MODULE gives 9518 - 9517
        // = 1. A key without a tab is ignored, yet the command counts as handled.
        int key = id == qCM_INPUT ? -2 : id == qCM_EXTRA ? -1 : id - qCM_MAIN;
        if (moduleTabs->findKey(key) >= 0) moduleTabs->selectKey(key);
        return 1;
    }
    return qMDIChildFrame::onCommand(id, code);
}
