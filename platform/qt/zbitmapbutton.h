// A push button that shows a bitmap, for tool bars and spin pairs. It takes
// no keyboard focus of its own. With the latching style a click toggles its
// checked state. A click sends the button's id as a command to its command
// target. The mouse reaches the virtual operations first: answering nonzero
// swallows the event, 0 lets the button handle it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/zbitmap.h"
#include "platform/qt/zwindow.h"

enum : uint32_t {
    zBS_LATCHING = 0x200,  // a click toggles the checked state
};

class zBitmapButton : public zWindow {
public:
    zBitmapButton(zWindow* parent, int id, int width, int height, uint32_t style, const zBitmap& bitmap);
    ~zBitmapButton() override;

    void setBitmap(const zBitmap& bitmap);
    const zBitmap& bitmap() const { return bitmap_; }
    bool isChecked() const;
    void setChecked(bool on);
    bool isDown() const;
    void setToolTip(const std::string& text);
    std::string toolTip() const;
    // Where clicks go: target->onCommand(id, zCODE_CONTROL). Null: nowhere.
    void setCommandTarget(zWindow* target) { target_ = target; }
    zWindow* commandTarget() const { return target_; }
    // The command of a click, as the toolkit's release sends it.
    void sendCommand();
    // Times the button was painted (tests, benchmarks).
    int paintCount() const;

    // Mouse in client coordinates; nonzero swallows the event.
    virtual int onButtonDown(int x, int y);
    virtual int onButtonUp(int x, int y);
    virtual int onMouseMove(int x, int y);

private:
    zBitmap bitmap_;
    zWindow* target_ = nullptr;
    bool latching_;
};

// The tool tips of a bar: texts by command id, shown for the registered
// windows of that id.
class zToolTipCtrl {
public:
    explicit zToolTipCtrl(zWindow* owner) : owner_(owner) {}
    zWindow* owner() const { return owner_; }
    void setText(int id, const std::string& text);
    std::string text(int id) const;
    // Registers a button as a tool: it shows the text of its id.
    void addTool(zBitmapButton* button);
    void addTool(zWindow* window);

private:
    zWindow* owner_;
    std::vector<std::pair<int, std::string>> texts_;
};
