// The graph's stored forms: the file record inside a document's object table
// (program and document files), the tape record (clipboard, object copies)
// and the tape's size estimate. Both records hold, in order: the object
// part, a u16 trace count, the traces, the trace styles (16 and one per trace
// beyond 16 in a file, all 32 on a tape), a frozen byte, the style record,
// the titles, the vertical and horizontal axes, the legend's 22 bytes and,
// when the frozen byte is not 0, every trace's frozen data. The sub-records'
// own forms are views/qgraphrecords.cpp's and views/qgraphtrace.cpp's.
//
// A record naming more than 32 traces is refused: a graph has 32 trace
// styles and a signed-byte count, so such bytes are no graph of ours.
#include <algorithm>
#include <new>

#include "docmodel/objects/qobjectrecordio.h"
#include "foundation/qstream.h"
#include "views/window/qgraph.h"

using namespace qrecordio;

namespace {

// The file form keeps styles 0-15 always and one more per trace beyond 16;
// the tape form keeps all 32.
int storedStyleCount(int traceCount, bool tape) { return tape ? qGraph::MAX_TRACES : std::max(16, traceCount); }

template <class S> void writeTrace(S& s, qGraphTrace& t);
template <> void writeTrace(qFileStream& s, qGraphTrace& t) { t.write(s); }
template <> void writeTrace(qTape& s, qGraphTrace& t) { t.writeToTape(s); }
template <class S> void readTrace(S& s, qGraphTrace& t);
template <> void readTrace(qFileStream& s, qGraphTrace& t) { t.read(s); }
template <> void readTrace(qTape& s, qGraphTrace& t) { t.readFromTape(s); }
void writeFrozenData(qFileStream& s, qGraphTrace& t) { t.writeFrozen(s); }
void writeFrozenData(qTape& s, qGraphTrace& t) { t.writeFrozenToTape(s); }
void readFrozenData(qFileStream& s, qGraphTrace& t) { t.readFrozen(s); }
void readFrozenData(qTape& s, qGraphTrace& t) { t.readFrozenFromTape(s); }

// The records with a file form and a tape form of the same name pattern.
template <class R> void writePart(qFileStream& s, const R& r) { r.write(s); }
template <class R> void writePart(qTape& t, const R& r) { r.writeToTape(t); }
template <class R> void readPart(qFileStream& s, R& r) { r.read(s); }
template <class R> void readPart(qTape& t, R& r) { r.readFromTape(t); }

}  // namespace

template <class S> void qGraph::writeRecord(S& s, uint8_t frozenByte, bool tape) {
    // Selection, refresh request and overdraw are run-time state that every
    // read clears: stored as 0, so that a graph that a refresh pass marked
    // (a live one whose variable is missing is marked on every pass) is
    // saved as it was read.
    const uint8_t held = flags_;
    flags_ = uint8_t(flags_ & ~(OBJ_SELECTED | OBJ_NEEDS_REFRESH | OBJ_OVERDRAW));
    writeObjectPart(*this, s);
    flags_ = held;
    put(s, uint16_t(traceCount));
    for (int i = 0; i < traceCount; ++i) writeTrace(s, traces[i]);
    const int styles = storedStyleCount(traceCount, tape);
    for (int i = 0; i < styles; ++i) writePart(s, traceStyles[i]);
    put(s, frozenByte);
    writePart(s, style);
    writePart(s, titles);
    writePart(s, yAxes);
    writePart(s, xAxes);
    writePart(s, legend);
    if (frozenByte)
        for (int i = 0; i < traceCount && !s.error; ++i) writeFrozenData(s, traces[i]);
}

template <class S> bool qGraph::readRecord(S& s, bool tape) {
    if (!readObjectPart(*this, s)) return false;
    int16_t count = 0;
    get(s, count);
    if (s.error) return false;
    if (count < 0 || count > MAX_TRACES) {
        s.error = 1;
        return false;
    }
    // The read traces are new ones: whatever the graph held before - frozen
    // copies among it - goes with the old array, and nothing read is bound
    // to a variable until the program binds it.
    qGraphTrace* fresh = nullptr;
    if (count > 0) {
        fresh = new (std::nothrow) qGraphTrace[count];
        if (!fresh) {
            s.error = 1;
            return false;
        }
    }
    destroyTraces();
    traces = fresh;
    traceCount = count;
    for (int i = 0; i < traceCount; ++i) readTrace(s, traces[i]);
    const int styles = storedStyleCount(traceCount, tape);
    for (int i = 0; i < styles; ++i) readPart(s, traceStyles[i]);
    for (int i = styles; i < MAX_TRACES; ++i) defaultTraceStyle(traceStyles[i], i, info_);
    uint8_t frozenByte = 0;
    get(s, frozenByte);
    readPart(s, style);
    readPart(s, titles);
    readPart(s, yAxes);
    readPart(s, xAxes);
    readPart(s, legend);
    if (s.error) return false;
    if (frozenByte) {
        graphFlags |= FROZEN;
        for (int i = 0; i < traceCount && !s.error; ++i) readFrozenData(s, traces[i]);
    } else {
        graphFlags &= uint8_t(~FROZEN);
    }
    parseTypedTexts();
    layoutLegend();
    invalidateLayout();
    return !s.error;
}

int qGraph::write(qFileStream& stream) {
    writeRecord(stream, isFrozen() ? FROZEN : 0, false);
    return stream.good();
}

int qGraph::writeFrozen(qFileStream& stream) {
    // The traces' shown variables are the copies of a frozen graph and the
    // live variables of a live one: either way the data of this moment.
    writeRecord(stream, 1, false);
    return stream.good();
}

int qGraph::read(qFileStream& stream) { return readRecord(stream, false) && stream.good(); }

void qGraph::writeToTape(qTape& tape) { writeRecord(tape, isFrozen() ? FROZEN : 0, true); }

void qGraph::readFromTape(qTape& tape) { readRecord(tape, true); }

int qGraph::tapeSize() {
    long size = OBJECT_BASE_TAPE_SIZE + 2 + MAX_TRACES * 19 + yAxes.tapeSize() + xAxes.tapeSize() + 111;
    size += long(titles.left.size() + titles.bottom.size() + titles.right.size() + titles.top.size());
    for (int i = 0; i < traceCount; ++i) {
        qGraphTrace& t = traces[i];
        // A trace whose copy failed stays live in a frozen graph, and the
        // record still carries its data: sized as a frozen trace's.
        const bool withData = isFrozen() && !t.isFrozen();
        if (withData) t.flags |= qGraphTrace::FROZEN;
        size += t.tapeSize();
        if (withData) t.flags &= uint8_t(~qGraphTrace::FROZEN);
    }
    return int(std::min<long>(size, 0x7fffffff));
}
