// qEqCharInfo: the attributes of one text position gathered from the two
// layers and the attribute runs, as the layout reads them, and the rule
// that decides whether two letters belong to one text run (measured and
// drawn as one string).
#pragma once

#include <cstdint>

class qEqGroup;
class qEqWriter;

struct qEqCharInfo {
    uint8_t kind = 0;
    uint8_t style = 0;       // bit 0 automatic italic, 1 italic (as resolved), 2 bold, 3 underline
    uint8_t mode = 0;        // 0 math, 1 text
    uint8_t character = 0;
    uint8_t hats[4] = {};    // in order, zero from the first 0 on
    int16_t offsetX = 0;     // quarter pixels at zoom 1
    int16_t offsetY = 0;
    int16_t layoutA = 0;
    int16_t layoutB = 0;
    int16_t size = 0;        // per cent
    int16_t fontNumber = 0;  // -1: the automatic font
    int16_t position = 0;
    qEqGroup* group = nullptr;  // the group being measured or painted (set by the caller)

    // Fills the snapshot at the writer's scan position.
    void peek(qEqWriter& writer);
    // peek, then advances the scan position by one.
    void read(qEqWriter& writer);
    // Whether next continues the text run this snapshot starts.
    bool sameRun(const qEqCharInfo& next) const;
};
