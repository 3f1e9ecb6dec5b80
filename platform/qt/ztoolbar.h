// The button strip of a tool bar: windows placed in numbered slots, laid
// out from left to right in increasing slot number (numbers no slot uses
// take no room). A slot is as wide as given; windows in it are centred
// vertically unless placed at a given height. Gaps are empty slots.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/qt/zwindow.h"

class zToolbar : public zWindow {
public:
    // A strip `height` pixels high in the parent (a margin frame).
    zToolbar(zWindow* parent, int height, uint32_t style = 0);
    ~zToolbar() override;

    void addGap(int slot, int width);
    // Puts a window in a slot `slotWidth` wide, at y (-1: centred).
    void placeAt(int slot, int slotWidth, zWindow* window, int y = -1);
    // The left edge of a slot (-1 when none), and the strip's width.
    int slotX(int slot) const;
    int stripWidth() const;
    void setBackgroundColor(zColor c);

    // The strip got or lost the keyboard focus; nonzero: handled.
    virtual int onFocus(bool gained);
    // A key reached the strip; nonzero: handled.
    virtual int onKeyDown(int key, uint32_t modifiers);

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};
