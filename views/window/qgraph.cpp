// The graph object: construction and defaults, traces from a program's
// graph statement, freezing, binding, the refresh rule, pixel extents and
// the object operations over the records. Layout is in qgraphlayout.cpp.
#include "views/window/qgraph.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/qcolortable.h"
#include "docmodel/qdocinfo.h"
#include "foundation/qstream.h"
#include "interp/qvar.h"
#include "values/qdata.h"
#include "views/qgraphlinestyle.h"

namespace {

// The factor 0.9999 keeps rounding noise from adding a pixel: 25 mm at 4 pixels a mm gives
// ceil(99.99) = 100, and so does a product that came out as 100.000001. Zero and negative lengths
// give 0.
int extentPixels(double mm, double scale) { return mm > 0 ? zPixelsOf(std::ceil(0.9999 * scale * mm)) : 0; }

void initAxes(qGraphAxes& axes) {
    axes.gridFlags = 0;
    qGraphScale& s = axes.scale;
    s.flags = qGraphScale::AUTOMATIC;
    s.fromText.clear();
    s.toText.clear();
    s.byText.clear();
    s.from = s.to = s.by = 0.0L;
    s.computedLow = s.computedHigh = 0.0L;
    s.computedStep = 1.0L;
    // On a linear scale two parts to a step give one minor tick halfway, as minorTickOffsets makes
    // one offset fewer than there are parts.
    s.subDivisions = 2;
    for (qGraphAxis* a : {&axes.first, &axes.second}) {
        a->flags = 1;
        // Bits 1 and 4: major and minor ticks, both pointing into the data, as the axis drawers
        // read them.
        a->ticks = 5;
        a->positionText = "0.0";
        a->position = 0.0L;
        a->label.init();
    }
}

}  // namespace

qGraph::qGraph(qDocInfo* info, int withDefaults) : info_(info) {
    initRecords();
    if (withDefaults) applyDefaults();
}

// The order matters: applyDefaults clears graphFlags and sets traces to null without freeing, so
// it has to run before the traces are made and before FROZEN is set.
qGraph::qGraph(qDocInfo* info, qVar* const* y, qVar* const* x, qVar* const* err, qVar* const* legendText, int count)
    : info_(info) {
    initRecords();
    applyDefaults();
    setTracesFromVariables(y, x, err, legendText, count);
    freezeTraces(true);
    graphFlags |= FROZEN;
}

qGraph::~qGraph() { destroyTraces(); }

void qGraph::initRecords() {
    for (qTraceStyle& s : traceStyles) s = qTraceStyle{};
    style.init();
    titles = qGraphTitles{};
    initAxes(yAxes);
    initAxes(xAxes);
    legend.init();
    layout = qGraphLayout{};
    graphFlags = 0;
    xPixelsPerUnit = yPixelsPerUnit = 0.0L;
    frameWidth = shadowWidth = 0;
    repaintMode = 0;
    printerWidth = printerHeight = screenWidth = screenHeight = 0;
}

void qGraph::destroyTraces() {
    delete[] traces;
    traces = nullptr;
    traceCount = 0;
}

void qGraph::defaultTraceStyle(qTraceStyle& s, int i, qDocInfo* info) {
    s.flags |= 0x01 | 0x04;
    s.lineStyle = static_cast<uint8_t>(i % qLineStyleCount);
    s.symbol = static_cast<uint8_t>(i % qSymbolCount);
    s.fill = static_cast<uint8_t>(i % qFillCount);
    s.lineWidth = 0.25f;
    s.symbolSize = 2.0f;
    // Trace 0 takes the default qRgb, the others cycle through standard colours 8 to 15: trace 1
    // gets 9, trace 7 gets 15, trace 8 gets 8.
    const qRgb colour = i == 0 ? qRgb{} : standardColor(i % 8 + 8);
    s.lineColor = info ? static_cast<int16_t>(info->colorTable.findOrAdd(colour)) : 0;
    s.symbolColor = 1;
    s.fillColor = 1;
}

void qGraph::applyDefaults() {
    // A graph starts at 75 x 50 mm, or 76.2 x 50.8 mm in an inch document; without a document the
    // metric size holds.
    const double unit = info_ && info_->useInches ? 25.4 : 25.0;
    setWidth(3.0 * unit);
    setHeight(2.0 * unit);
    for (int i = 0; i < MAX_TRACES; ++i) defaultTraceStyle(traceStyles[i], i, info_);
    style.titleFont.color = 0;
    // With 0 the tick labels have no colour of their own: the axis drawers then use the axis
    // colour.
    style.tickFont.color = 0;
    legend.font.color = 0;
    yAxes.second.label.flags &= uint8_t(~1u);
    xAxes.second.label.flags &= uint8_t(~1u);
    // A new graph has no traces; nothing is destroyed here.
    graphFlags = 0;
    traceCount = 0;
    traces = nullptr;
    drawDisplay = info_ ? info_->currentDisplay : nullptr;
    xPixelsPerUnit = yPixelsPerUnit = 0.0L;
    frameWidth = shadowWidth = 0;
    repaintMode = 0;
    printerWidth = printerHeight = screenWidth = screenHeight = 0;
}

void qGraph::setTracesFromVariables(qVar* const* y, qVar* const* x, qVar* const* err, qVar* const* legendText,
                                    int count) {
    // The old traces go first, so a failed allocation leaves a graph with no traces instead of
    // stale ones.
    destroyTraces();
    count = std::clamp(count, 0, MAX_TRACES);
    if (count > 0) {
        traces = new (std::nothrow) qGraphTrace[count];
        if (!traces) count = 0;
    }
    traceCount = count;
    // The order must be that of qGraphTrace::Which, since k is cast to it below. The traces keep
    // pointers to the variables, not copies.
    qVar* const* lists[3] = {y, x, err};
    for (int i = 0; i < count; ++i) {
        qGraphTrace& t = traces[i];
        for (int k = 0; k < 3; ++k) {
            qVar* v = lists[k] ? lists[k][i] : nullptr;
            t.current[k] = v;
            if (v && v->name) t.setName(static_cast<qGraphTrace::Which>(k), v->reportName());
        }
        qVar* text = legendText ? legendText[i] : nullptr;
        if (text && text->data && text->data->isValid()) t.legendLabel = text->data->stringValue();
    }
    layoutLegend();
}

// Leaves the FROZEN flag alone; a caller that wants the graph to ignore changes sets it as well.
void qGraph::freezeTraces(bool on) {
    for (int i = 0; i < traceCount; ++i) traces[i].freeze(on);
}

void qGraph::swapFrozenAndLive() {
    for (int i = 0; i < traceCount; ++i) traces[i].swapFrozen();
}

void qGraph::layoutLegend() {
    if (info_) legend.layout(*info_, traces, traceStyles, traceCount);
}

bool qGraph::yDataChanged() const {
    for (int i = 0; i < traceCount; ++i) {
        const qGraphTrace& t = traces[i];
        const qVar* y = t.current[qGraphTrace::Y];
        const qVar* e = t.current[qGraphTrace::ERR];
        if (!y || (y->flags & VF_CHANGED_VIEWS) || (e && (e->flags & VF_CHANGED_VIEWS))) return true;
    }
    return false;
}

bool qGraph::xDataChanged() const {
    for (int i = 0; i < traceCount; ++i) {
        const qGraphTrace& t = traces[i];
        const qVar* x = t.current[qGraphTrace::X];
        // Without a numeric X the element count of Y sets the X range.
        const qVar* setter = qGraphTrace::isUsable(x) ? x : t.current[qGraphTrace::Y];
        if (setter && (setter->flags & VF_CHANGED_VIEWS)) return true;
    }
    return false;
}

// Both tests run, since a trace plotted against its element count reports a changed Y as a change
// of X too, and then both bits are set.
void qGraph::markForRefresh() {
    if (isFrozen()) return;
    if (yDataChanged()) {
        graphFlags |= Y_DATA_CHANGED;
        qObject::markForRefresh();
    }
    if (xDataChanged()) {
        graphFlags |= X_DATA_CHANGED;
        qObject::markForRefresh();
    }
}

void qGraph::invalidateLayout() { layout.frameRect = zRect{}; }

void qGraph::kindName(std::string& out) { out = "Graph"; }

// A display that is no window, and a null one too, gets the printer size. The values are those of
// the last computeExtents, 0 before it.
int qGraph::pixelWidth(zDisplay* display) {
    return display && display->kind() == zDisplayKind::Window ? screenWidth : printerWidth;
}

int qGraph::pixelHeight(zDisplay* display) {
    return display && display->kind() == zDisplayKind::Window ? screenHeight : printerHeight;
}

// printerWidthOut is read as well as written: a full-width graph takes the width the caller put
// there, while the screen width still comes from width_. The whole height is ascent. Without a
// document the outputs are left untouched.
void qGraph::computeExtents(int& printerWidthOut, int& printerAscent, int& printerDescent, int& displayWidth,
                            int& displayDescent) {
    if (!info_) return;
    if (!isFullWidth()) {
        printerWidth = extentPixels(width_, info_->printerXScale);
        printerWidthOut = printerWidth;
    } else {
        printerWidth = printerWidthOut;
    }
    screenWidth = extentPixels(width_, info_->xScale);
    printerHeight = extentPixels(height_, info_->printerYScale);
    screenHeight = extentPixels(height_, info_->yScale);
    printerAscent = printerHeight;
    printerDescent = 0;
    displayWidth = screenWidth;
    displayDescent = 0;
}

// Ticks land on dataRect's right and bottom edge, so those pixels belong to the plot, but a
// rectangle excludes them; hence the 1.
void qGraph::plotRect(zRect& out) {
    out = layout.dataRect;
    out.right += 1;
    out.bottom += 1;
}

void qGraph::bindVariables(qExModule* module) {
    for (int i = 0; i < traceCount; ++i) traces[i].bindVariables(module);
}

void qGraph::clearVariableChanges() {
    for (int i = 0; i < traceCount; ++i) traces[i].clearChanged();
}

int qGraph::usesVariable(const char* function, const char* name) {
    for (int i = 0; i < traceCount; ++i)
        if (traces[i].usesVariable(function, name)) return 1;
    return 0;
}

void qGraph::markUsedFontsAndColors() {
    if (!info_) return;
    // All 32 styles are marked, not just the first traceCount, so the colours of styles without a
    // trace stay in use too.
    for (const qTraceStyle& s : traceStyles) s.markUsed(*info_);
    legend.markUsed(*info_);
    style.markUsed(*info_);
}

void qGraph::remapFonts(const qFontTable& from, qFontTable& document) {
    legend.remapFonts(document, from);
    style.remapFonts(document, from);
}

void qGraph::remapColors(const qColorTable& from, qColorTable& document) {
    // Styles without a trace are remapped too; otherwise their indices would still refer to the
    // old table.
    for (qTraceStyle& s : traceStyles) s.remapColors(document, from);
    legend.remapColors(document, from);
    style.remapColors(document, from);
}
