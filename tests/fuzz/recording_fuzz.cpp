// Fuzz target: a recording's byte form from outside bytes (embedded
// recordings of documents, recording files). Whatever the bytes: the
// reader refuses them whole or takes them, and a recording it took writes
// bytes that read back to the same bytes, and plays onto the screen at two
// sizes and onto a printer's page.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/qt/zdisplay.h"
#include "tests/fuzz/view_record_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    viewfuzz::Doc& d = viewfuzz::doc();
    zMetafile m;
    if (!m.readBytes(data, size)) {
        if (m.recordCount() != 0 || !m.bytes().empty()) viewfuzz::fail();
        return 0;
    }
    const std::vector<uint8_t> once = m.bytes();
    zMetafile again;
    if (!again.readBytes(once.data(), once.size()) || again.bytes() != once) viewfuzz::fail();
    // Played as a picture shows it: on the screen at two sizes (one of
    // another shape than the frame) and on a printer's page.
    d.display->acquire();
    m.play(*d.display, {0, 0, 160, 160});
    m.play(*d.display, {-20, 10, 380, 90});
    d.display->release();
    zDisplay& page = viewfuzz::printerPage();
    if (page.acquire()) {
        m.play(page, {0, 0, 2000, 1500});
        page.release();
    }
    return 0;
}
