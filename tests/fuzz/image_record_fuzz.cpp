// Fuzz target: the image's readers of outside bytes - the file record (from
// program and document files), the tape record (clipboard) and the settings
// record (undo and redo of an edit or a zoom). The first byte picks the
// reader. Whatever the bytes: reading ends inside them, a refused record
// leaves an image that can still be written, painted and destroyed, and a
// record that reads well writes bytes that read back and write the same
// bytes again, within the tape's size estimate.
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
#include "views/window/qimage.h"

namespace {

using viewfuzz::Doc;
using viewfuzz::doc;
using viewfuzz::fail;
using viewfuzz::readFile;
using viewfuzz::writtenFile;
using viewfuzz::writtenTape;

// A paint on a small bitmap: whatever was read draws within its bounds.
void paintSmall(qImage& im) {
    Doc& d = doc();
    qDrawTarget target{d.display.get(), {0, 0, 160, 160}, false};
    d.display->acquire();
    im.paint(0, 160, 160, 160, 0, target, 0);
    d.display->release();
    viewfuzz::layOutAndPaint(im);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Doc& d = doc();
    const int reader = data[0] % 3;
    ++data;
    --size;
    if (reader == 0) {
        qImage im(&d.info);
        if (!readFile(im, data, size)) {
            writtenFile(im);
            return 0;
        }
        const std::vector<uint8_t> once = writtenFile(im);
        writtenTape(im);
        qImage again(&d.info);
        if (!readFile(again, once.data(), once.size())) fail();
        if (writtenFile(again) != once) fail();
        // Small windows only: a paint is cheap.
        if (im.windowWidth <= 300 && im.windowHeight <= 300 && im.zoom >= -8 && im.zoom <= 8) paintSmall(im);
    } else if (reader == 1) {
        qImage im(&d.info);
        qTape in(data, uint32_t(size));
        im.readFromTape(in);
        if (in.failed() || in.position() > size) {
            writtenTape(im);
            return 0;
        }
        const std::vector<uint8_t> once = writtenTape(im);
        if (im.windowWidth <= 300 && im.windowHeight <= 300 && im.zoom >= -8 && im.zoom <= 8) paintSmall(im);
        qImage again(&d.info);
        qTape in2(once.data(), uint32_t(once.size()));
        again.readFromTape(in2);
        if (in2.failed() || in2.position() != once.size()) fail();
        if (writtenTape(again) != once) fail();
    } else {
        // A settings record applied to a laid-out image.
        qImage im(&d.info, 1);
        im.loadSettings(data, int(size), nullptr);
        writtenTape(im);
        writtenFile(im);
    }
    return 0;
}
