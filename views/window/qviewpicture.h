// What the graph's and the image's RTF pictures share: lengths rounded to
// whole picture units, and the document's display and scales swapped to a
// recording for the time of the recording.
#pragma once

#include <cmath>

#include "docmodel/qdocinfo.h"

// floor(mm x scale + 0.5) as an int; false for a length that gives no
// picture (not above 0, not a number, or beyond what a PNG may hold).
inline bool viewPictureUnits(double mm, double scale, int& out) {
    const double v = std::floor(mm * scale + 0.5);
    if (!(v > 0) || v > 1e7) return false;
    out = int(v);
    return true;
}

// The swap of the document's current display and scales, undone however
// the recording ends.
struct qViewDisplaySwap {
    qDocInfo& info;
    zDisplay* display;
    double xScale, yScale;
    qViewDisplaySwap(qDocInfo& i, zDisplay* recording, double scale)
        : info(i), display(i.currentDisplay), xScale(i.xScale), yScale(i.yScale) {
        info.currentDisplay = recording;
        info.xScale = info.yScale = scale;
    }
    ~qViewDisplaySwap() {
        info.currentDisplay = display;
        info.xScale = xScale;
        info.yScale = yScale;
    }
    qViewDisplaySwap(const qViewDisplaySwap&) = delete;
    qViewDisplaySwap& operator=(const qViewDisplaySwap&) = delete;
};
