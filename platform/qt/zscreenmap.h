// Mapping a rectangle given on the screen (a top-level box's frame, say)
// into a window's drawing-surface coordinates, the ones its painting and
// cell arithmetic use. Leans on zWindow's surface.
#pragma once

#include "platform/qt/zgeom.h"

class zWindow;

// The screen rectangle `screen` relative to the top left of `window`'s
// drawing surface; unchanged when the window has no widget.
zRect zMapFromScreen(const zWindow& window, const zRect& screen);
