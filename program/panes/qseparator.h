// qSeparator: a splitter bar of the program window, 7 pixels thick, between
// the bottom area and the rest (always horizontal) or between the document
// and module areas (horizontal stacked, vertical side by side). A press
// starts a drag that the program window follows and ends (its mouse
// handlers); the bar draws a raised relief in the system colours.
// qSplitCursor: the one-pixel black line that shows where a dragged bar
// would go.
#pragma once

#include <cstdint>

#include "platform/qt/zpane.h"

class qProgram;

class qSeparator : public zPane {
public:
    qSeparator(qProgram* program, zWindow* parent, int thickness);
    ~qSeparator() override;

    int32_t dragging = 0;
    int32_t horizontal = 0;
    int32_t thickness;

    // Docks the bar across the full width (horizontal) or down the full
    // height (vertical); the program window places it.
    void makeHorizontal();
    void makeVertical();

    int onButtonDown(qMouseButton button, int x, int y, uint32_t modifiers, bool doubleClick) override;
    int onButtonUp(qMouseButton button, int x, int y, uint32_t modifiers) override;
    int onMouseMove(int x, int y, uint32_t modifiers, bool leftDown) override;
    int draw(const zRect& update) override;

    // The height of a tab strip in pixels (the vertical bar's relief stops
    // just below its top).
    static int tabStripHeight();

private:
    qProgram* program_;
};

class qSplitCursor : public zPane {
public:
    explicit qSplitCursor(zWindow* parent);
    int draw(const zRect& update) override;
};
