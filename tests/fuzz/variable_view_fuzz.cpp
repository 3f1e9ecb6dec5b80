// Fuzz target: the variable view's readers of outside bytes - the file
// record, the tape record and the edit record. The first byte picks the
// reader. Whatever the bytes: reading ends inside them, the view can still
// be written, measured, painted and destroyed (its frozen copy owned once),
// and a record that reads well writes bytes that read back and write the
// same bytes again, within the tape's size estimate.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/qstream.h"
#include "objects/window/qtextview.h"
#include "platform/qt/zdisplay.h"
#include "tests/fuzz/view_record_fuzz.h"

namespace {

using viewfuzz::Doc;
using viewfuzz::doc;
using viewfuzz::fail;
using viewfuzz::readFile;
using viewfuzz::writtenFile;
using viewfuzz::writtenTape;

void measureAndPaint(qText& v) {
    Doc& d = doc();
    int pw = 0, pa = 0, pd = 0, dw = 0, dd = 0;
    v.computeExtents(pw, pa, pd, dw, dd);
    qDrawTarget target{d.display.get(), {0, 0, 160, 160}, false};
    d.display->acquire();
    v.paint(0, 100, std::min(dw, 160), 40, dd, target, 0);
    d.display->release();
    qTape plain;
    v.writePlainText(plain);
    viewfuzz::layOutAndPaint(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Doc& d = doc();
    const int reader = data[0] % 3;
    ++data;
    --size;
    if (reader == 0) {
        qText v(&d.info);
        if (!readFile(v, data, size)) {
            writtenFile(v);
            return 0;
        }
        if (v.widthTemplate.size() != v.widthChars) fail();
        const std::vector<uint8_t> once = writtenFile(v);
        writtenTape(v);
        qText again(&d.info);
        if (!readFile(again, once.data(), once.size())) fail();
        if (writtenFile(again) != once) fail();
        measureAndPaint(v);
    } else if (reader == 1) {
        qText v(&d.info);
        qTape in(data, uint32_t(size));
        v.readFromTape(in);
        if (in.failed() || in.position() > size) {
            writtenTape(v);
            return 0;
        }
        const std::vector<uint8_t> once = writtenTape(v);
        qText again(&d.info);
        qTape in2(once.data(), uint32_t(once.size()));
        again.readFromTape(in2);
        if (in2.failed() || in2.position() != once.size()) fail();
        if (writtenTape(again) != once) fail();
        measureAndPaint(v);
    } else {
        qText v(&d.info, 1);
        v.loadSettings(data, int(size), nullptr);
        writtenTape(v);
        writtenFile(v);
    }
    return 0;
}
