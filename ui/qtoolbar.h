// qToolBar: a tool bar docked at the top of the main frame. It keeps one
// record per button (command id, kind, state) and builds the visible strip
// only while the bar is shown; every state change goes into the records
// first and is mirrored on the strip when it exists, so destroying and
// rebuilding the strip loses nothing. A click reaches the main frame as the
// button's command. The bar and its strip never keep the keyboard focus.
//
// Items are addressed by index from the program window, the program pane
// and the document editor: the numbering is part of the interface.
#pragma once

#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/zbitmapbutton.h"
#include "platform/qt/zmarginframe.h"
#include "platform/qt/ztoolbar.h"
#include "ui/qbitmapbutton.h"

class zMDIAppFrame;

// Item kinds and state bits.
enum : int32_t { qTBK_NONE = 0, qTBK_PLAIN = 1, qTBK_TWOSTATE = 2, qTBK_THREESTATE = 3 };
enum : uint32_t { qTBS_ENABLED = 1, qTBS_PRESSED = 2, qTBS_MIXED = 4 };

struct qToolBarItem {
    int32_t commandId = -1;  // also the id of the button, its picture and tool tip
    int32_t kind = qTBK_NONE;
    qToolbarButton* button = nullptr;  // owned by the strip; none without one
    uint32_t state = 0;
};

// The button strip: hands the focus on and ignores keys.
class qTbar : public zToolbar {
public:
    qTbar(zWindow* bar, int height) : zToolbar(bar, height, 0x200) {}
    int onFocus(bool gained) override;
    int onKeyDown(int, uint32_t) override { return 0; }
};

class qToolBar : public zMDIMarginFrame {
public:
    qToolBar(zMDIAppFrame* parent, int height, int count);
    ~qToolBar() override;

    int32_t stripBuilt() const { return stripBuilt_; }
    int32_t shown() const { return shown_; }
    int32_t height() const { return height_; }
    int32_t itemCount() const { return static_cast<int32_t>(items_.size()); }
    const qToolBarItem& item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    qTbar* strip() const { return strip_.get(); }
    zToolTipCtrl* toolTips() const { return tips_.get(); }

    // The focus a bar takes (from a clicked button, through its strip) goes
    // on to the frame's active window, which gives it to its active pane,
    // or to the frame when no window is active: a bar never keeps it, and
    // the keys typed next reach the document.
    int onFocus(bool gained) override;
    void handFocusOn();

    virtual void destroyControls() {}
    virtual void addButtons() {}
    virtual void addToolTips() {}
    virtual void applyStates();
    virtual void releaseAndGrayAll();
    virtual void enableAll();
    virtual void collapse();
    virtual void expand();
    virtual void destroyStrip();
    virtual void createStrip();

    // Building the strip (the derived bar's addButtons).
    void addGap(int slot, int width);
    void addButton(int item, int width, int height, int slot);
    void addTwoStateButton(int item, int width, int height, int slot);
    void addThreeStateButton(int item, int width, int height, int mixedBitmapId, int slot);
    void setToolTips(const std::vector<std::pair<int, std::string>>& table);

    // What a bar item's tool tip reads, from its command id and the bar's
    // short text (the application installs its hints and keys; without a
    // provider the short text).
    using ToolTipProvider = std::function<std::string(int id, const std::string& text)>;
    static void setToolTipProvider(ToolTipProvider provider);

    // States; item is 0-based. Out-of-range items are ignored.
    void enableButton(int item, bool on);
    void setButtonChecked(int item, bool on);
    // The button shown pressed or not whatever its record says (a click
    // that was refused springs back).
    void restoreButtonChecked(int item, bool on);
    void setButtonMixed(int item);
    void setButtonState(int item, int value);  // negative: mixed
    void toggleButton(int item);
    void pressAndDisable(int item);
    void updateSysColors();

protected:
    void setCommandId(int item, int32_t id) { items_.at(static_cast<std::size_t>(item)).commandId = id; }
    bool valid(int item) const { return item >= 0 && item < itemCount(); }
    qToolBarItem& rec(int item) { return items_[static_cast<std::size_t>(item)]; }
    // Leaves the mixed state on the strip (normal picture back).
    void leaveMixed(qToolBarItem& it);

private:
    void place(int item, int kind, qToolbarButton* button, int width, int slot);

    int32_t stripBuilt_ = 0;
    int32_t shown_ = 1;
    int32_t height_;
    std::vector<qToolBarItem> items_;
    std::unique_ptr<qTbar> strip_;
    std::unique_ptr<zToolTipCtrl> tips_;
};

// The width of the screen the bars lay themselves out for (640 when the
// screen reports 0).
int qBarScreenWidth();
