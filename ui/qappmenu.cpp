// Range enabling of menu commands: ids are visited in increasing order; an
// empty range (first above last) does nothing.
#include "ui/qappmenu.h"

void qAppMenu::enableRange(int first, int last, bool enable) {
    for (long long id = first; id <= last; ++id)
        if (hasItem(static_cast<int>(id))) enableItem(static_cast<int>(id), enable);
}

void qAppMenu::grayRange(int first, int last) { enableRange(first, last, false); }
