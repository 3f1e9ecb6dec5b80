// Editing a graph in the Graph dialog: the parts of the working copy that
// differ from the graph are found, the graph's old parts go to the undo
// tape and the new ones to the redo tape (the settings-record form that
// loadSettings applies), and the graph takes the new parts over.
//
// The graph never takes the dialog's variable references: a trace whose
// names changed is bound again in the module, and frozen data is made
// afresh from the variables' current values, as an undo or redo makes it.
// So no frozen copy is ever shared between the graph and the dialog.
#include <algorithm>
#include <new>
#include <vector>

#include "foundation/qmessage.h"
#include "foundation/qstream.h"
#include "views/window/qgraph.h"
#include "views/window/qgrapheditdlg.h"

namespace {

template <class R> std::vector<uint8_t> tapeBytes(const R& r) {
    qTape t(64);
    r.writeToTape(t);
    return std::vector<uint8_t>(t.buffer(), t.buffer() + t.position());
}

bool sameNames(const qGraphTrace& a, const qGraphTrace& b) {
    return a.names[0] == b.names[0] && a.names[1] == b.names[1] && a.names[2] == b.names[2];
}

// Moves a trace's whole state into another (the source is left empty,
// holding no variables).
void moveTrace(qGraphTrace& to, qGraphTrace& from) {
    to.flags = from.flags;
    for (int i = 0; i < 3; ++i) {
        to.names[i] = std::move(from.names[i]);
        to.baseNames[i] = std::move(from.baseNames[i]);
        to.rows[i] = from.rows[i];
        to.current[i] = from.current[i];
        to.saved[i] = from.saved[i];
        from.current[i] = from.saved[i] = nullptr;
    }
    to.legendLabel = std::move(from.legendLabel);
    to.yMin = from.yMin;
    to.yMax = from.yMax;
    to.xMin = from.xMin;
    to.xMax = from.xMax;
    to.swapOpen = from.swapOpen;
    to.swappedSlots = from.swappedSlots;
    from.flags = 0;
    from.swapOpen = false;
}

void writeTraces(qTape& t, const qGraph& g) {
    t.writeRaw(int16_t(g.traceCount));
    for (int i = 0; i < g.traceCount; ++i) g.traces[i].writeToTape(t);
}

}  // namespace

int qGraph::editInDialog(zWindow* parent, qTape& before, qTape& after, qExModule* module, int standalone) {
    qGraphEditDlg dlg(parent, this, module, standalone != 0);
    if (!dlg.built() || !dlg.ok()) return 0;
    qGraph& copy = *dlg.workingCopy();

    const uint8_t oldFrozen = graphFlags & FROZEN;
    const bool frozenChanged = copy.isFrozen() != isFrozen();
    const bool stillFrozen = isFrozen() && !frozenChanged;
    uint8_t bits = 0;
    bool refreeze = false;
    if (copy.traceCount != traceCount) {
        bits |= SET_TRACES;
        refreeze = stillFrozen;
    } else {
        for (int i = 0; i < traceCount && !refreeze; ++i) {
            if (!sameNames(traces[i], copy.traces[i])) {
                bits |= SET_TRACES;
                refreeze = stillFrozen;
            } else if (traces[i].legendLabel != copy.traces[i].legendLabel) {
                bits |= SET_TRACES;
            }
        }
    }
    if (refreeze) {
        qOKCMessage question("Data was modified while in Freeze Data mode!\nWill refresh and freeze again.", "Graph",
                             parent);
        if (!question.ok()) return 0;
    }
    for (int i = 0; i < MAX_TRACES && !(bits & SET_STYLES); ++i)
        if (tapeBytes(traceStyles[i]) != tapeBytes(copy.traceStyles[i])) bits |= SET_STYLES;
    if (tapeBytes(style) != tapeBytes(copy.style)) bits |= SET_STYLE;
    if (tapeBytes(titles) != tapeBytes(copy.titles)) bits |= SET_TITLES;
    if (tapeBytes(yAxes) != tapeBytes(copy.yAxes)) bits |= SET_Y_AXES;
    if (tapeBytes(xAxes) != tapeBytes(copy.xAxes)) bits |= SET_X_AXES;
    if (tapeBytes(legend) != tapeBytes(copy.legend)) bits |= SET_LEGEND;
    if ((isFullWidth() != 0) != (copy.isFullWidth() != 0)) bits |= SET_FIT_FREEZE;

    // The frozen copies go before the traces change; they are made again
    // from the current values below.
    if (frozenChanged) {
        bits |= SET_FIT_FREEZE;
        if (isFrozen()) freezeTraces(false);
    } else if (refreeze) {
        freezeTraces(false);
        graphFlags &= uint8_t(~FROZEN);
    }

    if (bits || refreeze) {
        before.writeByte(bits);
        after.writeByte(bits);
    }
    if (bits & SET_TRACES) {
        writeTraces(before, *this);
        writeTraces(after, copy);
        const int count = copy.traceCount;
        qGraphTrace* fresh = count > 0 ? new (std::nothrow) qGraphTrace[count] : nullptr;
        if (count == 0 || fresh) {
            for (int i = 0; i < count; ++i) {
                const qGraphTrace& c = copy.traces[i];
                if (i < traceCount && sameNames(traces[i], c)) {
                    moveTrace(fresh[i], traces[i]);
                } else {
                    fresh[i].setYName(c.names[qGraphTrace::Y]);
                    fresh[i].setXName(c.names[qGraphTrace::X]);
                    fresh[i].setErrorName(c.names[qGraphTrace::ERR]);
                    fresh[i].bindVariables(module);
                    if (qGraphTrace::isUsable(fresh[i].current[qGraphTrace::Y])) fresh[i].computeYExtent();
                    if (qGraphTrace::isUsable(fresh[i].current[qGraphTrace::X])) fresh[i].computeXExtent();
                }
                fresh[i].legendLabel = c.legendLabel;
            }
            // The old traces are live now, or frozen where they were moved
            // (their copies went with them): deleting them frees no variable
            // of the program's.
            delete[] traces;
            traces = fresh;
            traceCount = count;
        }
    }
    if (copy.isFrozen() && !isFrozen()) {
        freezeTraces(true);
        if (refreeze) graphFlags |= FROZEN;
    }
    if (bits & SET_STYLES)
        for (int i = 0; i < MAX_TRACES; ++i) {
            traceStyles[i].writeToTape(before);
            copy.traceStyles[i].writeToTape(after);
            traceStyles[i] = copy.traceStyles[i];
        }
    if (bits & SET_STYLE) {
        style.writeToTape(before);
        copy.style.writeToTape(after);
        style = copy.style;
    }
    if (bits & SET_TITLES) {
        titles.writeToTape(before);
        copy.titles.writeToTape(after);
        titles = copy.titles;
    }
    if (bits & SET_Y_AXES) {
        yAxes.writeToTape(before);
        copy.yAxes.writeToTape(after);
        yAxes = copy.yAxes;
    }
    if (bits & SET_X_AXES) {
        xAxes.writeToTape(before);
        copy.xAxes.writeToTape(after);
        xAxes = copy.xAxes;
    }
    if (bits & SET_LEGEND) {
        legend.writeToTape(before);
        copy.legend.writeToTape(after);
        legend = copy.legend;
    }
    if (bits & SET_FIT_FREEZE) {
        before.writeByte(isFullWidth() ? 1 : 0);
        before.writeByte(oldFrozen);
        after.writeByte(copy.isFullWidth() ? 1 : 0);
        after.writeByte(copy.isFrozen() ? FROZEN : 0);
        setFullWidth(copy.isFullWidth());
        graphFlags = copy.isFrozen() ? uint8_t(graphFlags | FROZEN) : uint8_t(graphFlags & ~FROZEN);
    }
    if (bits & (SET_TRACES | SET_STYLES | SET_LEGEND)) layoutLegend();
    if (bits) invalidateLayout();
    if (copy.width() != width() || copy.height() != height()) {
        setWidth(copy.width());
        setHeight(copy.height());
        invalidateLayout();
    }
    if (bits) qObject::markForRefresh();
    return 1;
}
