// The dashed-line walker: the pattern distance runs on from segment to
// segment, so a dash begun near the end of one segment continues on the
// next, and positions along a segment are computed in integers (product
// first, the division truncating) so that every display gets the same
// pixels.
#include "views/qgraphlinestyle.h"

#include <algorithm>
#include <cmath>

bool qGraphLineStyle::start(int style, int unit, int x, int y) {
    // Only dots have a minimum of 2 pixels; at unit 1 style 2 becomes 2 on, 3 off.
    const int dot = std::max(unit, 2);
    switch (style) {
        case 1:
            pattern[0] = 5 * unit;
            pattern[1] = 5 * unit;
            elementCount = 2;
            break;
        case 2:
            pattern[0] = dot;
            pattern[1] = 3 * unit;
            elementCount = 2;
            break;
        case 3:
            pattern[0] = 5 * unit;
            pattern[1] = 3 * unit;
            pattern[2] = dot;
            pattern[3] = 3 * unit;
            elementCount = 4;
            break;
        case 4:
            pattern[0] = 5 * unit;
            pattern[1] = 3 * unit;
            pattern[2] = dot;
            pattern[3] = 3 * unit;
            pattern[4] = dot;
            pattern[5] = 3 * unit;
            elementCount = 6;
            break;
        default: return false;
    }
    startX = endX = x;
    startY = endY = y;
    deltaX = deltaY = length = 0;
    segmentStart = segmentEnd = distance = 0;
    int32_t sum = 0;
    // Running sums, the last being the cycle length: style 3 at unit 2 has the pattern 10, 6, 2, 6
    // and the bounds 10, 16, 18, 24.
    for (int i = 0; i < elementCount; ++i) bounds[i] = sum += pattern[i];
    element = 0;
    penDown = 1;
    finished = 0;
    return true;
}

void qGraphLineStyle::pointAt(int32_t d, int& x, int& y) const {
    // Needs a nonzero length; 64 bits keep the product from overflowing. On a segment of 3 by 4
    // pixels (length 5), 2 along gives 6 / 5 = 1 and 8 / 5 = 1.
    const int64_t along = d - segmentStart;
    x = startX + static_cast<int>(along * deltaX / length);
    y = startY + static_cast<int>(along * deltaY / length);
}

void qGraphLineStyle::startSegment(int& x, int& y) {
    endX = x;
    endY = y;
    const int32_t cycle = elementCount > 0 ? bounds[elementCount - 1] : 0;
    // Folded into one cycle, the carried distance stays comparable with bounds: with 10 on, 10
    // off, a first segment of 25 pixels carries 25 % 20 = 5, so the open dash has 5 pixels left.
    if (cycle > 0 && segmentEnd >= cycle) segmentEnd %= cycle;
    segmentStart = distance = segmentEnd;
    deltaX = endX - startX;
    deltaY = endY - startY;
    const double dx = deltaX, dy = deltaY;
    length = static_cast<int32_t>(std::floor(std::sqrt(dx * dx + dy * dy) + 0.5));
    segmentEnd = segmentStart + length;
    // Failing this, the current element lasts to the segment's end or beyond, and the end is the
    // only point handed out.
    if (bounds[element] < segmentEnd && length != 0) {
        finished = 0;
        distance = bounds[element];
        pointAt(distance, x, y);
    } else {
        finished = 1;
        startX = endX;
        startY = endY;
        x = endX;
        y = endY;
    }
}

bool qGraphLineStyle::nextPoint(int& x, int& y) {
    if (finished) {
        // A boundary exactly on the vertex switches the element only now, after the end point was
        // drawn with the old pen; without this the next segment would begin in an element already
        // used up.
        if (segmentEnd == bounds[element] || segmentEnd == distance) {
            element = element + 1 < elementCount ? element + 1 : 0;
            penDown ^= 1;
        }
        return false;
    }
    element = element + 1 < elementCount ? element + 1 : 0;
    penDown ^= 1;
    distance += pattern[element];
    // distance may overshoot segmentEnd; the next call tells by this that the element was cut and
    // continues on the next segment.
    if (distance >= segmentEnd) {
        finished = 1;
        startX = endX;
        startY = endY;
        x = endX;
        y = endY;
    } else {
        pointAt(distance, x, y);
    }
    return true;
}

void qGraphLineStyle::lineTo(int x, int y, qLineSink& sink) {
    int px = x, py = y;
    startSegment(px, py);
    // A repeated vertex has length 0 and must return before nextPoint, which would otherwise
    // switch the element.
    if (length <= 0) return;
    do {
        if (penDown) sink.lineTo(px, py);
        else sink.moveTo(px, py);
    } while (nextPoint(px, py));
}

int qLinePatternUnit(double widthMm, int widthPixels, double pixelsPerMm) {
    // At 12 pixels per mm this is ceil(2.9997) = 3.
    if (widthMm < 0.25) return std::max(1, static_cast<int>(std::ceil(0.249975 * pixelsPerMm)));
    return widthPixels;
}

// The order is part of the stored format: moving an entry changes what saved indexes mean.
const char* const qTraceTypeNames[] = {"Line", "Step", "Bar", nullptr};
const char* const qLineStyleNames[] = {"Solid", "Dash", "Dot", "DashDot", "DashDotDot", nullptr};
const char* const qSymbolNames[] = {"Circle", "Square",   "Diamond", "Triangle", "Plus(+)",
                                    "Cross(x)", "Star", "Dot",     nullptr};
const char* const qFillNames[] = {"None",
                                  "//////////////",
                                  "\\\\\\\\\\\\\\\\\\\\\\\\\\\\",
                                  "|-|-|-|-|-|-|-|-|-|-|-|-|",
                                  "XXXXXXXXXXX",
                                  "----------------------",
                                  "| | | | | | | | | | | | |",
                                  nullptr};
