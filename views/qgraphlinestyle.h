// qGraphLineStyle: the walker that draws dashed and dotted polylines of
// graphs and images itself, so that the pattern scales with the line width
// and runs on across the vertices instead of restarting at each one. It is
// started at the first vertex and given one vertex after another; each
// segment becomes points at which the pen alternately moves and draws.
//
// It draws into a qLineSink: a display on the window side (views_window),
// a recorder in tests. Also here: the name tables of trace types, line
// styles, symbols and bar fills that the records store as indexes.
#pragma once

#include <cstdint>

// What the walker draws into: the pen moves to a point or draws a line to it
// from the current position.
class qLineSink {
public:
    virtual ~qLineSink() = default;
    virtual void moveTo(int x, int y) = 0;
    virtual void lineTo(int x, int y) = 0;
};

class qGraphLineStyle {
public:
    int32_t startX = 0, startY = 0;
    int32_t endX = 0, endY = 0;
    int32_t deltaX = 0, deltaY = 0;
    int32_t length = 0;          // the segment's length in whole pixels
    int32_t segmentStart = 0;    // pattern distance at the segment's start
    int32_t segmentEnd = 0;      // at its end; carried to the next segment
    int32_t distance = 0;        // of the last point handed out
    int32_t bounds[6] = {};      // cumulative pattern boundaries
    int32_t pattern[6] = {};     // dash, gap, dash, gap, ...
    int32_t element = 0;         // current pattern element
    int32_t elementCount = 0;    // 2, 4 or 6
    int32_t penDown = 0;         // 1 while the current element draws
    int32_t finished = 0;        // 1 once the segment's end was handed out

    // Starts a polyline of style 1-4 (Dash, Dot, DashDot, DashDotDot) with
    // the pattern unit in pixels at (x, y). False (and nothing changed) for
    // any other style: Solid lines are drawn directly by the callers.
    bool start(int style, int unit, int x, int y);
    // Walks the segment from the current point to (x, y) into the sink, whose
    // pen the caller has put on the start point before the first segment.
    void lineTo(int x, int y, qLineSink& sink);
    // The two steps lineTo is made of: startSegment hands out the first point
    // of the segment to (x, y); nextPoint the following ones (false: none).
    void startSegment(int& x, int& y);
    bool nextPoint(int& x, int& y);

private:
    void pointAt(int32_t d, int& x, int& y) const;
};

// The pattern unit of a line `widthPixels` wide: lines thinner than 0.25 mm
// use the pixel size of 0.25 mm, max(1, ceil(0.249975 x pixels per mm)).
int qLinePatternUnit(double widthMm, int widthPixels, double pixelsPerMm);

// Name tables, null-terminated; the stored index counts from the first entry.
extern const char* const qTraceTypeNames[];  // 3 entries
extern const char* const qLineStyleNames[];  // 5
extern const char* const qSymbolNames[];     // 8
extern const char* const qFillNames[];       // 7
inline constexpr int qLineStyleCount = 5;
inline constexpr int qSymbolCount = 8;
inline constexpr int qFillCount = 7;
