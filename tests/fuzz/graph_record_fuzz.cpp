// Fuzz target: the graph's readers of outside bytes - the file record (from
// program and document files), the tape record (clipboard) and the settings
// record (undo and redo of an edit or a zoom). The first byte picks the
// reader. Whatever the bytes: reading ends inside them, a refused record
// leaves a graph that can still be written and destroyed, and a record that
// reads well writes bytes that read back and write the same bytes again,
// within the tape's size estimate.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdocinfo.h"
#include "foundation/qstream.h"
#include "platform/qt/zdisplay.h"
#include "tests/fuzz/view_record_fuzz.h"
#include "views/window/qgraph.h"

namespace {

using viewfuzz::Doc;
using viewfuzz::doc;
using viewfuzz::fail;
using viewfuzz::readFile;
using viewfuzz::writtenFile;
using viewfuzz::writtenTape;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Doc& d = doc();
    const int reader = data[0] % 3;
    ++data;
    --size;
    if (reader == 0) {
        qGraph g(&d.info);
        if (!readFile(g, data, size)) {
            writtenFile(g);
            return 0;
        }
        const std::vector<uint8_t> once = writtenFile(g);
        writtenTape(g);
        qGraph again(&d.info);
        if (!readFile(again, once.data(), once.size())) fail();
        if (writtenFile(again) != once) fail();
        viewfuzz::layOutAndPaint(g);
    } else if (reader == 1) {
        qGraph g(&d.info);
        qTape in(data, uint32_t(size));
        g.readFromTape(in);
        if (in.failed() || in.position() > size) {
            writtenTape(g);
            return 0;
        }
        const std::vector<uint8_t> once = writtenTape(g);
        qGraph again(&d.info);
        qTape in2(once.data(), uint32_t(once.size()));
        again.readFromTape(in2);
        if (in2.failed() || in2.position() != once.size()) fail();
        if (writtenTape(again) != once) fail();
        viewfuzz::layOutAndPaint(g);
    } else {
        // A settings record applied to a laid-out frozen graph.
        qGraph g(&d.info, 1);
        g.layoutFrame(zRect{0, 0, 150, 100});
        g.layoutLegend();
        g.layoutTitlesAndLegend();
        g.computeYRange();
        g.computeXRange();
        g.layoutPlot();
        g.loadSettings(data, int(size), nullptr);
        writtenTape(g);
        writtenFile(g);
        viewfuzz::layOutAndPaint(g);
    }
    return 0;
}
