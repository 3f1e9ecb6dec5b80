// The tick walk of an image axis, shared by its grid and its tick marks:
// where the major ticks fall (the first multiple of the step inside a typed
// range, then a step at a time up to the far edge of the image frame) and
// the pixel offsets of the minor ticks after each major one.
#pragma once

#include <vector>

#include "views/qgraphrecords.h"

struct qImageTick {
    int position;
    long double value;
};

// Major ticks of a scale over `ppu` pixels per unit from pixel `start`
// (frame left, or for a vertical axis frame bottom, going up) to `far`.
// A step not above 0 gives From at the start and To at the far edge.
std::vector<qImageTick> imageTickWalk(const qGraphScale& s, long double ppu, int start, int far, bool vertical);
// The sub-divisions' offsets: (int)(i x step x ppu / sub-divisions + 0.5)
// for i = 1 .. sub-divisions - 1; none below 2 sub-divisions or a zero step.
std::vector<int> imageMinorOffsets(int subDivisions, long double step, long double ppu);
