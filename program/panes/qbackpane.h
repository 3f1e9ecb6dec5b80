// qBackPane: a child pane that only paints its background colour - the
// surface the program window and the module dialog place their panes,
// bars and controls on.
#pragma once

#include "platform/qt/zpane.h"

class qBackPane : public zPane {
public:
    explicit qBackPane(zWindow* parent) : zPane(parent) {}
    int draw(const zRect& update) override {
        display().fillRect(update, backgroundColor());
        return 1;
    }
};
