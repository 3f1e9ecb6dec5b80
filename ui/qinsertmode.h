// The one typing mode of the application, insert or overwrite, shared by
// the program editors and the documents: the Insert key in any of them
// changes it for all, and the application's status bar shows it.
#pragma once

#include <cstdint>

class qProgStatusBar;

// 1 insert, 0 overwrite (insert until changed).
int32_t qAppInsertMode();
// Stores the mode and shows it on the application's status bar.
void qSetAppInsertMode(int32_t mode);
// The status bar that shows the mode (null: none).
void qSetInsertModeBar(qProgStatusBar* bar);
