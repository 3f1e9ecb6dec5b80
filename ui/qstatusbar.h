// Status bars. qStatusBar keeps every pane's text in a buffer of its own,
// so the status line that draws the panes can be destroyed when the user
// hides the bar and rebuilt with the same texts. qProgStatusBar is the main
// status bar with five panes, read left to right: 4 (messages and menu
// hints), 0 (line and column, or page), 1 (insert mode), 2 (modified),
// 3 (program state). Its setters do nothing when the value shown is
// unchanged: the editors call them on every caret move.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/zmarginframe.h"
#include "platform/qt/zstatusline.h"

class zMDIAppFrame;

// The strip that draws the panes; an item per pane, known by its number.
class qStatusLine : public zStatusLineEZ {
public:
    explicit qStatusLine(zWindow* bar) : zStatusLineEZ(bar) {}
};

class qStatusBar : public zMDIMarginFrame {
public:
    qStatusBar(zMDIAppFrame* parent, int paneCount, int secondCount);
    ~qStatusBar() override;

    int32_t lineBuilt() const { return lineBuilt_; }
    int32_t shown() const { return shown_; }
    int32_t paneCount() const { return paneCount_; }
    int32_t secondCount() const { return secondCount_; }
    qStatusLine* line() const { return line_.get(); }
    // A pane's buffer (what a rebuilt line shows) and its length.
    const std::string& paneBuffer(int pane) const { return buffers_.at(static_cast<std::size_t>(pane)); }
    int32_t bufferSize(int pane) const { return sizes_.at(static_cast<std::size_t>(pane)); }

    // text null: the buffer stays, the item is emptied. Panes not below
    // the pane count are ignored.
    void setPaneText(int pane, const char* text);
    void setPaneText(int pane, const std::string& text) { setPaneText(pane, text.c_str()); }

    virtual void addPanes() {}
    virtual void releaseMenuHelp() {}
    virtual void refreshPanes();
    virtual void clearAll();
    virtual void collapse();
    virtual void expand();
    virtual void destroyLine();
    virtual void createLine();
    void updateSysColors();

protected:
    // Gives a pane a buffer of at least `length` characters (kept with its
    // text when long enough).
    void sizeBuffer(int pane, int length);

private:
    int32_t lineBuilt_ = 0;
    int32_t shown_ = 1;
    int32_t paneCount_;
    int32_t secondCount_;
    std::vector<std::string> buffers_;
    std::vector<int32_t> sizes_;
    std::unique_ptr<qStatusLine> line_;
};

class qProgStatusBar : public qStatusBar {
public:
    explicit qProgStatusBar(zMDIAppFrame* parent);
    ~qProgStatusBar() override;

    void addPanes() override;
    void releaseMenuHelp() override;
    void clearAll() override;
    // A fixed pane as wide as its sample (wider while its text needs it),
    // with a buffer for the sample or `length` characters, the longer.
    void addPane(int pane, const char* sample, uint32_t style, int length = 0);
    void addWidePane(int pane, int length);

    // A message of something that happened ("Program saved"): it replaces
    // whatever the pane shows, a held message too.
    void setMessage(const std::string& text);
    // What the pane with the focus says of itself: its name and what its
    // caret stands on ("Report", "Report: Graph", "Editor") or how far its
    // layout has come. It replaces any message but a held one, which it
    // leaves standing until the hold's time is over.
    void setStandingMessage(const std::string& text);
    // A message that stays a while: for holdMs of the timer service's
    // clock no standing text replaces it (a pane that takes the focus back
    // after a dialog names itself again, a Report whose caret stands on an
    // object); a message set with setMessage replaces it at once, and
    // after that time any text does.
    void holdMessage(const std::string& text, int64_t holdMs);
    void setLineColumn(int line, int column);
    void setPage(int page, int pageCount);
    void setInsertMode(bool on);
    void setModified(bool on);
    void showInitializing();
    void showCompiling();
    void showRunning();
    void showPause(bool pending);
    void showStopping(bool pending);
    void clearState();
    void clearPosition();
    void clearModified();

    int32_t positionMode() const { return positionMode_; }
    int32_t insertModeShown() const { return insertMode_; }
    int32_t modifiedShown() const { return modified_; }
    uint8_t programState() const { return state_; }

private:
    void showState(uint8_t state, const char* text);

    int32_t positionMode_ = 1;
    int32_t insertMode_ = 0;
    int32_t modified_ = 0;
    uint8_t state_ = 0;
    int32_t shownLine_ = -1, shownColumn_ = -1, shownPage_ = -1, shownPageCount_ = -1;
    // A message is held, and until when.
    bool held_ = false;
    int64_t heldUntil_ = 0;
};
