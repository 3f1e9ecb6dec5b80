// A frame docked at the top or bottom margin of the MDI main frame, above
// or below the client area: the window a tool bar or a status bar lives
// in. It is not movable or floatable and offers no context menu (the
// program's view options decide whether it shows). Its height is its own;
// a height of 0 takes no room.
#pragma once

#include "platform/qt/zwindow.h"

class zMDIAppFrame;

enum class zMargin { Top, Bottom };

class zMDIMarginFrame : public zWindow {
public:
    zMDIMarginFrame(zMDIAppFrame* frame, zMargin margin, int height);
    ~zMDIMarginFrame() override;

    zMDIAppFrame* frame() const { return frame_; }
    zMargin margin() const { return margin_; }
    // 0: the frame takes no room (hidden); otherwise it is shown that high.
    void setMarginHeight(int height);
    int marginHeight() const { return height_; }
    void setBackgroundColor(zColor c);

    // The frame or a window in it got or lost the keyboard focus; nonzero:
    // handled.
    virtual int onFocus(bool gained);

private:
    zMDIAppFrame* frame_;
    zMargin margin_;
    int height_;
};
