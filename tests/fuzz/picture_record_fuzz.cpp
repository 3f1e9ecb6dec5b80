// Fuzz target: the picture's readers of outside bytes - the file record
// (program and document files) and the tape form (clipboard, copies and
// undo). The first byte picks the reader. Whatever the bytes: reading ends
// inside them, a refused record leaves a picture that can still be
// written, painted and destroyed, and a record that reads well writes
// bytes that read back and write the same bytes again, within the tape's
// size estimate.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "objects/window/qpicture.h"
#include "platform/qui.h"
#include "tests/fuzz/view_record_fuzz.h"

namespace {

using viewfuzz::Doc;
using viewfuzz::doc;
using viewfuzz::fail;
using viewfuzz::readFile;
using viewfuzz::writtenFile;
using viewfuzz::writtenTape;

void paintSmall(qPicture& p) {
    Doc& d = doc();
    qDrawTarget target{d.display.get(), {0, 0, 160, 160}, false};
    d.display->acquire();
    p.paint(0, 120, 150, 120, 0, target, 0);
    d.display->release();
    viewfuzz::layOutAndPaint(p);
}

// The messages of a writer with nothing to store go nowhere.
qHeadlessUI& quietUI() {
    static qHeadlessUI* ui = [] {
        auto* u = new qHeadlessUI(nullptr);
        qSetUI(u);
        return u;
    }();
    return *ui;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    quietUI().clearRequests();
    Doc& d = doc();
    const int reader = data[0] % 2;
    ++data;
    --size;
    if (reader == 0) {
        qPicture p(&d.info);
        if (!readFile(p, data, size)) {
            writtenFile(p);
            return 0;
        }
        const std::vector<uint8_t> once = writtenFile(p);
        writtenTape(p);
        qPicture again(&d.info);
        if (!readFile(again, once.data(), once.size())) fail();
        if (writtenFile(again) != once) fail();
        paintSmall(p);
    } else {
        qPicture p(&d.info);
        qTape in(data, uint32_t(size));
        p.readFromTape(in);
        if (in.failed() || in.position() > size) {
            writtenTape(p);
            return 0;
        }
        const std::vector<uint8_t> once = writtenTape(p);
        qPicture again(&d.info);
        qTape in2(once.data(), uint32_t(once.size()));
        again.readFromTape(in2);
        if (in2.failed() || in2.position() != once.size()) fail();
        if (writtenTape(again) != once) fail();
        paintSmall(p);
    }
    return 0;
}
