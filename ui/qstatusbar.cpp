// Status bars: buffers first, the line mirrors them while it exists.
#include "ui/qstatusbar.h"

#include <algorithm>
#include <cstdio>

#include "platform/qt/zapp.h"

// Only the records of the bar are set up here: the margin has height 0 and there is no line until
// createLine. Every pane starts with size 0, so setPaneText keeps nothing of a text until
// sizeBuffer has given the pane a length.
qStatusBar::qStatusBar(zMDIAppFrame* parent, int paneCount, int secondCount)
    : zMDIMarginFrame(parent, zMargin::Bottom, 0), paneCount_(paneCount), secondCount_(secondCount),
      buffers_(static_cast<std::size_t>(paneCount)), sizes_(static_cast<std::size_t>(paneCount), 0) {
    setBackgroundColor(zApp::instance().sysColor(zCOLOR_BTNFACE));
    qStatusBar::clearAll();
}

qStatusBar::~qStatusBar() {
    // Virtual calls made from here reach the base versions only, so the releaseMenuHelp inside
    // destroyLine does nothing at this stage. A derived bar that overrides it destroys the line in
    // its own destructor.
    if (line_) qStatusBar::destroyLine();
}

void qStatusBar::sizeBuffer(int pane, int length) {
    auto p = static_cast<std::size_t>(pane);
    // addPanes runs again for each rebuilt line and asks for the same lengths. This return keeps
    // the texts, which refreshPanes then shows; only a larger length drops a pane's text.
    if (sizes_[p] >= length && sizes_[p] > 0) return;
    sizes_[p] = length;
    buffers_[p].clear();
}

void qStatusBar::setPaneText(int pane, const char* text) {
    if (pane < 0 || pane >= paneCount_) return;
    auto p = static_cast<std::size_t>(pane);
    if (!text) {
        if (line_) line_->setItemText(pane, "");
        return;
    }
    const std::string full(text);
    // The buffer is cut to the pane's size while the line gets the whole text. A message of 100
    // characters in a pane of 80 shows in full now, and as its first 80 after a rebuild.
    buffers_[p] = full.substr(0, static_cast<std::size_t>(sizes_[p]));
    if (line_) line_->setItemText(pane, full);
}

void qStatusBar::refreshPanes() {
    if (!line_) return;
    for (int pane = 0; pane < paneCount_; ++pane)
        if (sizes_[static_cast<std::size_t>(pane)] > 0) line_->setItemText(pane, buffers_[static_cast<std::size_t>(pane)]);
}

void qStatusBar::clearAll() {
    for (int pane = 0; pane < paneCount_; ++pane) {
        buffers_[static_cast<std::size_t>(pane)].clear();
        if (line_) line_->setItemText(pane, "");
    }
}

void qStatusBar::createLine() {
    if (line_) return;
    line_ = std::make_unique<qStatusLine>(this);
    // line_ is already set because addPanes adds items only when a line exists, and the items must
    // be there before refreshPanes fills them.
    addPanes();
    refreshPanes();
    // A collapsed bar gets its line but no height; expand gives the height later.
    setMarginHeight(shown_ ? line_->preferredHeight() : 0);
    lineBuilt_ = 1;
}

void qStatusBar::destroyLine() {
    // Must come before the reset: the override works through line() and would find none
    // afterwards.
    releaseMenuHelp();
    line_.reset();
    // shown_ is left as it is, so the next createLine knows whether to give the bar its height
    // again.
    if (shown_) setMarginHeight(0);
    lineBuilt_ = 0;
}

void qStatusBar::collapse() {
    // Without a built line neither collapse nor expand changes shown_.
    if (lineBuilt_ && shown_) {
        setMarginHeight(0);
        shown_ = 0;
    }
}

void qStatusBar::expand() {
    if (lineBuilt_ && !shown_) {
        setMarginHeight(line_ ? line_->preferredHeight() : 0);
        if (line_) line_->show();
        shown_ = 1;
    }
}

void qStatusBar::updateSysColors() {
    if (line_) line_->setColors(zApp::instance().sysColor(zCOLOR_BTNFACE), zApp::instance().sysColor(zCOLOR_BTNTEXT));
}

namespace {

struct PaneSample {
    int pane;
    const char* sample;
    uint32_t style;
    int length;  // of the pane's longest text, when longer than the sample
};
// The longest position text: a page of a document of the most pages (a
// box that showed only the sample's 13 characters cut "Page: 37233/37233"
// after a long paste, and the status line widens the box to its text).
constexpr int kPositionLength = sizeof "Page: -2147483648/-2147483648" - 1;
// Added right to left: pane 3 is the rightmost.
const PaneSample kPanes[] = {
    {3, "Initializing", zSTATUS_CENTER, 0},
    {2, "Modified", zSTATUS_CENTER, 0},
    {1, "Overwrite", zSTATUS_CENTER, 0},
    {0, "Page: 000:000", zSTATUS_MESSAGE, kPositionLength},
};
constexpr int kMessagePane = 4, kMessageLength = 80;

}  // namespace

qProgStatusBar::qProgStatusBar(zMDIAppFrame* parent) : qStatusBar(parent, 5, 16) {
    // With no line yet this only sizes the buffers. It has to precede setInsertMode, whose text
    // would otherwise be cut to nothing.
    qProgStatusBar::addPanes();
    modified_ = 0;
    positionMode_ = 1;
    shownLine_ = shownColumn_ = shownPage_ = shownPageCount_ = -1;
    insertMode_ = 0;
    setInsertMode(true);
    state_ = 0;
}

qProgStatusBar::~qProgStatusBar() {
    // Done here and not left to the base destructor, because the releaseMenuHelp of this class can
    // still be reached.
    if (line()) destroyLine();
}

void qProgStatusBar::addPane(int pane, const char* sample, uint32_t style, int length) {
    const std::string s(sample);
    if (line()) line()->addItem(pane, line()->textWidth(s) + 8, style);
    // For pane 0 the sample has 13 characters and the length is 29, so the buffer holds 29.
    sizeBuffer(pane, std::max(static_cast<int>(s.size()), length));
}

void qProgStatusBar::addWidePane(int pane, int length) {
    if (line()) line()->addItem(pane, 0, zSTATUS_MESSAGE, true);
    sizeBuffer(pane, length);
}

void qProgStatusBar::addPanes() {
    for (const PaneSample& p : kPanes) addPane(p.pane, p.sample, p.style, p.length);
    addWidePane(kMessagePane, kMessageLength);
    if (line()) {
        line()->setMenuHelpItem(kMessagePane);
        line()->setUiFont(8);  // the desktop's interface face at 8 points
        line()->setMargins(-1, -1);
    }
}

void qProgStatusBar::releaseMenuHelp() {
    if (line()) line()->setMenuHelpItem(-1);
}

void qProgStatusBar::clearAll() {
    held_ = false;
    // The remembered values go with the texts; otherwise a setter called with the same position
    // would take it as still shown and leave the pane empty. insertMode_ needs no reset, since
    // setInsertMode also looks for an empty buffer.
    shownLine_ = shownColumn_ = shownPage_ = shownPageCount_ = -1;
    modified_ = 0;
    state_ = 0;
    qStatusBar::clearAll();
}

void qProgStatusBar::setMessage(const std::string& text) {
    held_ = false;
    setPaneText(kMessagePane, text);
}

void qProgStatusBar::setStandingMessage(const std::string& text) {
    // The hold ends by the clock alone; held_ may stay true after it. A hold of 3000 set at 10000
    // drops standing texts up to 12999 and lets them through from 13000.
    if (held_ && zApp::instance().now() < heldUntil_) return;
    setMessage(text);
}

void qProgStatusBar::holdMessage(const std::string& text, int64_t holdMs) {
    // setMessage clears held_, so the hold is set after it.
    setMessage(text);
    heldUntil_ = zApp::instance().now() + holdMs;
    held_ = true;
}

void qProgStatusBar::setLineColumn(int line, int column) {
    if (positionMode_ && line == shownLine_ && column == shownColumn_) return;
    positionMode_ = 1;
    // Forgetting the values of the other mode makes the next setPage write its text again, even
    // for the same page.
    shownPage_ = shownPageCount_ = -1;
    shownLine_ = line;
    shownColumn_ = column;
    char buf[kPositionLength + 1];
    std::snprintf(buf, sizeof buf, "%8d:%d", line, column);
    setPaneText(0, buf);
}

void qProgStatusBar::setPage(int page, int pageCount) {
    if (!positionMode_ && page == shownPage_ && pageCount == shownPageCount_) return;
    positionMode_ = 0;
    shownLine_ = shownColumn_ = -1;
    shownPage_ = page;
    shownPageCount_ = pageCount;
    char buf[kPositionLength + 1];
    // The longest result is exactly kPositionLength characters, and the buffer has one more for
    // the terminator.
    std::snprintf(buf, sizeof buf, "Page: %d/%d", page, pageCount);
    setPaneText(0, buf);
}

void qProgStatusBar::setInsertMode(bool on) {
    // An empty buffer means the text was cleared since, so the same mode is written again.
    if (insertMode_ == (on ? 1 : 0) && !paneBuffer(1).empty()) return;
    insertMode_ = on ? 1 : 0;
    setPaneText(1, on ? "Insert" : "Overwrite");
}

void qProgStatusBar::setModified(bool on) {
    if (modified_ == (on ? 1 : 0)) return;
    modified_ = on ? 1 : 0;
    setPaneText(2, on ? "Modified" : "");
}

void qProgStatusBar::showState(uint8_t state, const char* text) {
    if (state_ == state) return;
    state_ = state;
    setPaneText(3, text);
}

void qProgStatusBar::showInitializing() { showState(1, "Initializing"); }
void qProgStatusBar::showCompiling() { showState(2, "Compiling"); }
void qProgStatusBar::showRunning() { showState(3, "Running"); }

void qProgStatusBar::showPause(bool pending) {
    // state_ stays untouched while the pause is pending: programState() goes on reporting the
    // state that still holds, and showState(4) later counts as a change and replaces the text.
    if (pending) setPaneText(3, "Pausing");
    else showState(4, "Pause");
}

void qProgStatusBar::showStopping(bool pending) {
    if (pending) setPaneText(3, "Stopping");
    else showState(0, "");
}

void qProgStatusBar::clearState() { showState(0, ""); }

void qProgStatusBar::clearPosition() {
    shownLine_ = shownColumn_ = shownPage_ = shownPageCount_ = -1;
    setPaneText(0, "");
}

void qProgStatusBar::clearModified() {
    if (!modified_) return;
    modified_ = 0;
    setPaneText(2, "");
}
