// Activating a top-level window from above the toolkit: a modeless box
// beside the main window takes the keyboard as a click on it would give it.
#pragma once

class zWindow;

// Raises the window's top-level window and makes it the active one.
void zActivateTopLevel(zWindow& window);
