// What the application's main frame asks of the toolkit beyond the frame
// classes: a top-level window's normal rectangle and state (the rectangle
// it goes back to, never a minimised one), its icon, placing a new MDI
// child at a rectangle, and the desktop session's question before it ends.
#pragma once

#include <functional>

#include "platform/qt/zgeom.h"

class zWindow;
class zMDIAppFrame;
class zMDIChildFrame;

// A top-level window's rectangle while neither maximised nor minimised.
zRect zNormalGeometry(const zWindow& window);
bool zIsMaximized(const zWindow& window);
// Places a top-level window so that its frame, title bar included, lies in
// rect, its top-left corner at rect's: the window gets what the frame's
// edges leave of rect (before the window is first shown, when the edges
// are not known yet, room for a usual title bar and border is left).
void zPlaceFrame(zWindow& window, const zRect& rect);
void zShowMaximized(zWindow& window);
void zShowNormal(zWindow& window);
// A window's icon from a bitmap resource (a program window's shows in its
// title bar).
void zSetIconResource(zWindow& window, int bitmapNumber);
// The icon of every window that has none of its own (the Modules window,
// dialogs), from a bitmap resource: else the toolkit shows its logo.
void zSetApplicationIconResource(int bitmapNumber);

// Shows a new child with its frame at rect of the client area (maximised
// instead when maximized is set or another child is), then activates it.
void zShowChildAt(zMDIAppFrame& frame, zMDIChildFrame* child, const zRect& rect, bool maximized);
// A child's frame rectangle in the client area.
zRect zChildGeometry(const zMDIChildFrame* child);

// The desktop session asks before it ends (log-out, shut-down): the handler
// answers false to refuse (the session manager is told to cancel). Null:
// no answer is given.
void zSetSessionEndHandler(std::function<bool()> handler);
