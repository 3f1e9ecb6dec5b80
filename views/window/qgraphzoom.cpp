// Zooming a graph to a rectangle dragged over its plot, and the settings
// records that a zoom and an edit leave for the document's Undo and Redo.
//
// A zoom turns the rectangle's edges into new typed limits of each direction
// it narrows (Automatic off, the step chosen again), rounded to the nice
// ticks of the plot's length in pixels and kept as texts of at most four
// significant digits. The record before and the record after hold the axes
// records it changed; applying either (loadSettings) puts them back byte for
// byte. Frozen data is never part of a record: a frozen graph keeps the data
// it holds, and one frozen again by a record copies the variables' current
// values.
#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/qnumtext.h"
#include "foundation/qstream.h"
#include "views/window/qgraph.h"

namespace {

void parseAxesTexts(qGraphAxes& a) {
    qGraphScale& s = a.scale;
    s.from = parseLongDouble(s.fromText.c_str());
    s.to = parseLongDouble(s.toText.c_str());
    s.by = parseLongDouble(s.byText.c_str());
    for (qGraphAxis* line : {&a.first, &a.second}) {
        line->position = parseLongDouble(line->positionText.c_str());
        // An empty factor (older records hold one) would print every label
        // as 0: it reads as 1.
        const std::string& factor = line->label.factorText;
        line->label.factor = factor.empty() ? 1.0L : parseLongDouble(factor.c_str());
    }
}

// New limits of one scale: the nice ticks around from..to on a plot `length`
// pixels long become the typed From and To, as texts of four digits; the
// values are read back from the texts, so that the graph holds what a redo
// of the record will give.
void zoomScale(qGraphScale& s, long double from, long double to, long double length, bool vertical) {
    if (s.flags & qGraphScale::LOGARITHMIC) {
        from = std::floor(from);
        to = std::ceil(to);
    }
    const long double low = s.computedLow, high = s.computedHigh, step = s.computedStep;
    s.niceTicks(from, to, length, vertical, false);
    from = s.computedLow;
    to = s.computedHigh;
    s.computedLow = low;
    s.computedHigh = high;
    s.computedStep = step;
    s.flags = uint8_t((s.flags & ~qGraphScale::AUTOMATIC) | qGraphScale::AUTO_STEP);
    longDoubleToString(s.fromText, from, 4);
    longDoubleToString(s.toText, to, 4);
    s.from = parseLongDouble(s.fromText.c_str());
    s.to = parseLongDouble(s.toText.c_str());
}

}  // namespace

void qGraph::parseTypedTexts() {
    parseAxesTexts(yAxes);
    parseAxesTexts(xAxes);
}

int qGraph::zoomToRect(const zRect& rect, qTape& before, qTape& after) {
    zRect r = rect;
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    r.right -= 1;
    r.bottom -= 1;
    const zRect& plot = layout.dataRect;
    const long double plotHeight = plot.bottom - plot.top, plotWidth = plot.right - plot.left;
    // A plot less than a pixel high (wide) has no scale to zoom along: the
    // new limits would be divided by nothing.
    uint8_t changed = 0;
    if (plotHeight >= 1 && r.bottom - r.top != plot.bottom - plot.top && yAxes.scale.to != yAxes.scale.from)
        changed |= SET_Y_AXES;
    if (plotWidth >= 1 && r.right - r.left != plot.right - plot.left && xAxes.scale.to != xAxes.scale.from)
        changed |= SET_X_AXES;
    if (!changed) return 0;
    before.writeByte(changed);
    after.writeByte(changed);
    if (changed & SET_Y_AXES) {
        qGraphScale& s = yAxes.scale;
        yAxes.writeToTape(before);
        const long double range = s.to - s.from;
        const long double from = s.from + (plot.bottom - r.bottom) / plotHeight * range;
        const long double to = s.to + (plot.top - r.top) / plotHeight * range;
        zoomScale(s, from, to, plotHeight, true);
        yAxes.writeToTape(after);
    }
    if (changed & SET_X_AXES) {
        qGraphScale& s = xAxes.scale;
        xAxes.writeToTape(before);
        const long double range = s.to - s.from;
        const long double from = s.from + (r.left - plot.left) / plotWidth * range;
        const long double to = s.to + (r.right - plot.right) / plotWidth * range;
        zoomScale(s, from, to, plotWidth, false);
        xAxes.writeToTape(after);
    }
    invalidateLayout();
    qObject::markForRefresh();
    return 1;
}

void qGraph::loadSettings(const uint8_t* bytes, int length, qExModule* module) {
    if (!bytes || length < 1) return;
    qTape t(bytes, uint32_t(length));
    unsigned char bits = 0;
    t.readByte(bits);
    if (t.error || bits == 0) return;
    // Every part is read before any is taken, so that a record cut short
    // changes nothing.
    int16_t count = 0;
    qGraphTrace* fresh = nullptr;
    struct FreshTraces {
        qGraphTrace*& p;
        ~FreshTraces() { delete[] p; }
    } freshOwner{fresh};
    if (bits & SET_TRACES) {
        t.readRaw(count);
        if (t.error || count < 0 || count > MAX_TRACES) return;
        if (count > 0) {
            fresh = new (std::nothrow) qGraphTrace[count];
            if (!fresh) return;
        }
        for (int i = 0; i < count; ++i) fresh[i].readFromTape(t);
    }
    qTraceStyle styles[MAX_TRACES];
    if (bits & SET_STYLES)
        for (qTraceStyle& s : styles) s.readFromTape(t);
    qGraphStyle newStyle = style;
    if (bits & SET_STYLE) newStyle.readFromTape(t);
    qGraphTitles newTitles;
    if (bits & SET_TITLES) newTitles.readFromTape(t);
    qGraphAxes newY = yAxes, newX = xAxes;
    if (bits & SET_Y_AXES) newY.readFromTape(t);
    if (bits & SET_X_AXES) newX.readFromTape(t);
    qGraphLegend newLegend = legend;
    if (bits & SET_LEGEND) newLegend.readFromTape(t);
    // Whole-field reads: a tape's one-byte read at its end reports nothing.
    uint8_t fitFreeze[2] = {0, 0};
    if (bits & SET_FIT_FREEZE) t.readBytes(fitFreeze, 2);
    const uint8_t fit = fitFreeze[0], frozen = fitFreeze[1];
    if (t.error) return;

    if (bits & SET_TRACES) {
        destroyTraces();
        traces = fresh;
        traceCount = count;
        fresh = nullptr;
        // Read traces are live until frozen below.
        bindVariables(module);
    }
    if (bits & SET_STYLES) std::copy(std::begin(styles), std::end(styles), traceStyles);
    if (bits & SET_STYLE) style = newStyle;
    if (bits & SET_TITLES) titles = std::move(newTitles);
    if (bits & SET_Y_AXES) {
        yAxes = std::move(newY);
        parseAxesTexts(yAxes);
    }
    if (bits & SET_X_AXES) {
        xAxes = std::move(newX);
        parseAxesTexts(xAxes);
    }
    if (bits & SET_LEGEND) legend = newLegend;
    if (bits & SET_FIT_FREEZE) {
        setFullWidth(fit != 0);
        graphFlags = frozen ? uint8_t(graphFlags | FROZEN) : uint8_t(graphFlags & ~FROZEN);
    }
    if (bits & (SET_TRACES | SET_STYLES | SET_LEGEND)) layoutLegend();
    freezeTraces(isFrozen());
    invalidateLayout();
    qObject::markForRefresh();
}
