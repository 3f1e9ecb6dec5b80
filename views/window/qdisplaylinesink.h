// The dashed-line walker's sink on a display: its moves and lines are the
// display's own, drawn with the pen the caller selected.
#pragma once

#include "platform/qt/zdisplay.h"
#include "views/qgraphlinestyle.h"

class qDisplayLineSink : public qLineSink {
public:
    explicit qDisplayLineSink(zDisplay& display) : display_(display) {}
    void moveTo(int x, int y) override { display_.moveTo(x, y); }
    void lineTo(int x, int y) override { display_.lineTo(x, y); }

private:
    zDisplay& display_;
};
