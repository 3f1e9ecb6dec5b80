// Measuring and drawing label texts with backslash format codes (see
// objects/qlabeltext.h) at an angle of 0, 900 or 2700 tenths of a degree.
// Both run one typesetting state machine, so a drawn label fills exactly
// the box measuring gave.
#pragma once

#include "docmodel/qdocinfo.h"

class zDisplay;

// A label's box relative to its reference point (the top-left corner of the
// first line's cell), in the label's own frame whatever the angle: right is
// the length along the lines, bottom the depth across them. left is always
// 0; top is 0 or negative when text rises above the first line.
struct qLabelBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Every angle other than 0 and 900 is laid out as 2700.
qLabelBox measureLabelText(const qDocInfo& info, const qObjectFont& font, int angle, const char* text);
// Draws the label with its reference point at (x, y) on display, which the
// caller has acquired.
void drawLabelText(const qDocInfo& info, zDisplay& display, const qObjectFont& font, int angle, const char* text,
                   int x, int y);
