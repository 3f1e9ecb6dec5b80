// qAppMenu: the program's menus (the main frame's and the program window's
// menu bar). Besides the toolkit menu it enables or grays whole ranges of
// commands at once, which the program window, the document editor and the
// main frame do whenever the set of applicable commands changes.
#pragma once

#include <string>

#include "platform/qt/zmenu.h"

class qAppMenu : public zMenu {
public:
    explicit qAppMenu(const std::string& title = {}) : zMenu(title) {}
    // Every id from first to last (inclusive) the menu holds is enabled
    // (enable set) or grayed; ids it does not hold are skipped silently.
    void enableRange(int first, int last, bool enable);
    void grayRange(int first, int last);
};
