// qProgBar: the program bar, 30 buttons for file, edit, search, run, pane
// and help commands in groups; between the groups gaps that grow with the
// screen width (none below 742 pixels, 9 pixels from 798 up).
#pragma once

#include "ui/qtoolbar.h"

class qProgBar : public qToolBar {
public:
    static constexpr int kHeight = 25;
    static constexpr int kItems = 30;
    explicit qProgBar(zMDIAppFrame* parent);
    ~qProgBar() override;
    void addButtons() override;
    void addToolTips() override;
    // The gap between groups for a screen width (may be 0 or negative: no
    // gaps).
    static int gapFor(int screenWidth);
};
