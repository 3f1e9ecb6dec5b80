// The program bar's table: slot, item, command id, kind, width, tool tip.
// Items 2 to 4 are not in slot order; the item numbers are what the
// program window and the program pane address.
#include "ui/qprogbar.h"

#include <algorithm>

namespace {

struct ProgButton {
    int slot, item, id;
    bool twoState;
    int width;
    const char* tip;
};

// A slot of 0 marks a gap before the next group, at the slot given in gap.
const ProgButton kProgButtons[] = {
    {1, 0, 8101, false, 25, "New program"},
    {2, 1, 8102, false, 24, "Open"},
    {3, 4, 8111, false, 24, "Modules"},
    {4, 2, 8131, false, 24, "Save program (Main module & Report)"},
    {5, 3, 8113, false, 24, "Save module or input file"},
    {6, 5, 8136, false, 24, "Print Editor's or Document's content"},
    {11, 6, 8201, false, 25, "Undo"},
    {12, 7, 8202, false, 24, "Redo"},
    {13, 8, 8203, false, 24, "Cut"},
    {14, 9, 8204, false, 24, "Copy"},
    {15, 10, 8205, false, 24, "Paste"},
    {16, 11, 8212, false, 24, "Block"},
    {21, 12, 8301, false, 25, "Find"},
    {22, 13, 8302, false, 24, "Find again"},
    {23, 14, 8303, false, 24, "Replace"},
    {24, 15, 8304, false, 24, "Replace again"},
    {31, 16, 8403, true, 25, "Run"},
    {32, 17, 8404, false, 24, "Step over"},
    {33, 18, 8405, false, 24, "Step into"},
    {34, 19, 8406, true, 24, "Pause"},
    {35, 20, 8407, false, 24, "Stop"},
    {36, 21, 8408, false, 24, "Calling function"},
    {37, 22, 8409, false, 24, "Called function"},
    {41, 23, 9506, false, 25, "Vertical split"},
    {42, 24, 9505, false, 24, "Horizontal split"},
    {43, 25, 9507, false, 24, "Maximize pane"},
    {44, 26, 9508, false, 24, "Toggle panes"},
    {53, 27, 9512, true, 25, "Message pane"},
    {61, 28, 9516, true, 25, "Report/Draft"},
    {71, 29, 9601, false, 25, "Help"},
};
const int kGapSlots[] = {10, 20, 30, 40, 50, 60, 70};

}  // namespace

qProgBar::qProgBar(zMDIAppFrame* parent) : qToolBar(parent, kHeight, kItems) {
    for (const ProgButton& b : kProgButtons) setCommandId(b.item, b.id);
}

qProgBar::~qProgBar() = default;

int qProgBar::gapFor(int screenWidth) { return (std::min(screenWidth, 800) - 735) / 7; }

void qProgBar::addButtons() {
    const int gap = gapFor(qBarScreenWidth());
    if (gap > 0)
        for (int slot : kGapSlots) addGap(slot, gap);
    for (const ProgButton& b : kProgButtons) {
        if (b.twoState) addTwoStateButton(b.item, b.width, 21, b.slot);
        else addButton(b.item, b.width, 21, b.slot);
    }
}

void qProgBar::addToolTips() {
    // The pairs in item order.
    std::vector<std::pair<int, std::string>> table(kItems);
    for (const ProgButton& b : kProgButtons) table[static_cast<std::size_t>(b.item)] = {b.id, b.tip};
    setToolTips(table);
}
