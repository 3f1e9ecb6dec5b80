// Fuzz target: the table's readers of outside bytes - the file record (from
// program and document files), the tape record (clipboard) and the edit
// record (undo and redo). The first byte picks the reader. Whatever the
// bytes: reading ends inside them, a refused record leaves a table that can
// still be written, painted and destroyed (its frozen copies owned once),
// and a record that reads well writes bytes that read back and write the
// same bytes again, within the tape's size estimate.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/qstream.h"
#include "objects/window/qtable.h"
#include "platform/qt/zdisplay.h"
#include "tests/fuzz/view_record_fuzz.h"

namespace {

using viewfuzz::Doc;
using viewfuzz::doc;
using viewfuzz::fail;
using viewfuzz::readFile;
using viewfuzz::writtenFile;
using viewfuzz::writtenTape;

void paintSmall(qTable& t) {
    Doc& d = doc();
    int pw = 0, pa = 0, pd = 0, dw = 0, dd = 0;
    // A font of a few points keeps the layout small whatever was read.
    if (t.font.size < 1 || t.font.size > 24) t.font.size = 10;
    if (t.rowsShown > 40) t.rowsShown = 40;
    t.computeExtents(pw, pa, pd, dw, dd);
    qDrawTarget target{d.display.get(), {0, 0, 160, 160}, false};
    d.display->acquire();
    t.paint(0, 160, 160, 160, 0, target, 0);
    d.display->release();
    viewfuzz::layOutAndPaint(t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Doc& d = doc();
    const int reader = data[0] % 3;
    ++data;
    --size;
    if (reader == 0) {
        qTable t(&d.info);
        if (!readFile(t, data, size)) {
            writtenFile(t);
            return 0;
        }
        if (t.columnCount() > qTable::MAX_COLUMNS || t.firstRow < 0 || t.rowsShown < 0 ||
            t.rowsShown > qTable::MAX_ROWS)
            fail();
        const std::vector<uint8_t> once = writtenFile(t);
        writtenTape(t);
        qTable again(&d.info);
        if (!readFile(again, once.data(), once.size())) fail();
        if (writtenFile(again) != once) fail();
        paintSmall(t);
    } else if (reader == 1) {
        qTable t(&d.info);
        qTape in(data, uint32_t(size));
        t.readFromTape(in);
        if (t.columnCount() > qTable::MAX_COLUMNS) fail();
        if (in.failed() || in.position() > size) {
            writtenTape(t);
            return 0;
        }
        const std::vector<uint8_t> once = writtenTape(t);
        paintSmall(t);
        qTable again(&d.info);
        qTape in2(once.data(), uint32_t(once.size()));
        again.readFromTape(in2);
        if (in2.failed() || in2.position() != once.size()) fail();
        if (writtenTape(again) != once) fail();
    } else {
        qTable t(&d.info, 1);
        t.loadSettings(data, int(size), nullptr);
        if (t.columnCount() > qTable::MAX_COLUMNS || t.firstRow < 0) fail();
        writtenTape(t);
        writtenFile(t);
    }
    return 0;
}
