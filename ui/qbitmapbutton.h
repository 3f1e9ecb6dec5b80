// The program's bitmap buttons: qBitmapButton (a toolkit bitmap button
// whose picture is a bitmap resource recoloured to the desktop's button
// colours) and the tool-bar buttons built on it. A tool-bar button has a
// gray flag: while set it swallows the mouse (no click, no focus), which is
// how a bar shows a button pressed but not clickable. The three-state
// button swaps to its mixed picture in the mixed state.
#pragma once

#include <cstdint>

#include "platform/qt/zbitmapbutton.h"

class qBitmapButton : public zBitmapButton {
public:
    // bitmapId < 0: the picture of the id.
    qBitmapButton(zWindow* parent, int id, int width, int height, uint32_t style, int bitmapId = -1);
    ~qBitmapButton() override;
    // The bitmap resource recoloured with the desktop's button colours (the
    // design face colour read once from resource 9841); null when missing.
    static zBitmap loadBitmap(int resourceId);
};

class qToolbarButton : public qBitmapButton {
public:
    qToolbarButton(zWindow* parent, int id, int width, int height, uint32_t style = 0x4010);
    uint8_t grayFlag = 0;
    int onButtonDown(int x, int y) override;
    // Gives the focus to the strip, then the toolkit's release fires.
    int onButtonUp(int x, int y) override;
};

class qToolbarButton2S : public qToolbarButton {
public:
    qToolbarButton2S(zWindow* parent, int id, int width, int height, uint32_t style = 0x4220)
        : qToolbarButton(parent, id, width, height, style) {}
};

class qToolbarButton3S : public qToolbarButton2S {
public:
    qToolbarButton3S(zWindow* parent, int id, int width, int height, int mixedBitmapId, uint32_t style = 0x4220);
    // Shows the mixed or the normal picture.
    void showMixed(bool on);
    bool mixedShown() const { return mixedShown_; }
    const zBitmap& mixedBitmap() const { return mixed_; }
    const zBitmap& normalBitmap() const { return normal_; }

private:
    zBitmap normal_, mixed_;
    bool mixedShown_ = false;
};
