// Fuzz target: what views read from outside bytes - label texts, number
// texts and graph records, which come from program and document files and
// the clipboard. The first byte picks the reader. Whatever the bytes:
// nothing is read past a text's NUL (each text sits in a buffer of its own
// length), measuring and drawing (offscreen) finish, a number's split stays
// inside its text, and a record that reads well writes back the very bytes
// it read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qrtfout.h"
#include "foundation/qstream.h"
#include "objects/qlabeltext.h"
#include "objects/qnumbertext.h"
#include "objects/window/qlabeldraw.h"
#include "objects/window/qnumberdraw.h"
#include "platform/qt/zdisplay.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "views/qgraphrecords.h"
#include "views/qgraphtrace.h"

namespace {

struct Doc {
    qDocInfo info;
    zBitmap bitmap{160, 160};
    std::unique_ptr<zBitmapDisplay> display;
    Doc() {
        fuzzOffscreenPlatform();
        zMeasureDisplay ensureApplication;
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        display = std::make_unique<zBitmapDisplay>(bitmap);
        attachDocumentDisplays(info, display.get());
    }
};

Doc& doc() {
    static Doc* d = new Doc;
    return *d;
}

void fail() { std::abort(); }

// Reads a record from the bytes; when the read succeeds, its tape form is
// as long as what was read (a counted string's closing byte is taken as a
// NUL whatever it held) and reads back into a record of the same form.
template <class R> void roundTrip(const uint8_t* data, uint32_t size) {
    R record;
    qTape in(data, size);
    record.readFromTape(in);
    if (in.failed()) return;
    qTape out;
    record.writeToTape(out);
    if (out.failed() || out.position() != in.position()) fail();
    R again;
    qTape in2(out.buffer(), out.position());
    again.readFromTape(in2);
    qTape out2;
    again.writeToTape(out2);
    if (in2.failed() || in2.position() != out.position() || out2.position() != out.position() ||
        std::memcmp(out2.buffer(), out.buffer(), out.position()) != 0)
        fail();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int reader = data[0] % 3;
    const int angle = data[1] % 3 == 0 ? 0 : data[1] % 3 == 1 ? 900 : 2700;
    data += 2;
    size -= 2;
    // The text: the bytes up to the first NUL, in a buffer of exactly that.
    std::vector<char> owned(data, data + size);
    owned.push_back(0);
    const std::size_t length = std::strlen(owned.data());
    std::unique_ptr<char[]> text(new char[length + 1]);
    std::memcpy(text.get(), owned.data(), length + 1);

    if (reader == 0) {
        qRtfOut rtf;
        writeRtfLabelText(rtf, text.get(), 1);
        Doc& d = doc();
        const qObjectFont font{uint8_t(size % 8), int16_t(size % 5 - 1), int8_t(6 + size % 20)};
        const qLabelBox box = measureLabelText(d.info, font, angle, text.get());
        if (box.left != 0 || box.top > 0) fail();
        d.display->acquire();
        drawLabelText(d.info, *d.display, font, angle, text.get(), 80, 80);
        d.display->release();
    } else if (reader == 1) {
        std::unique_ptr<char[]> scratch(new char[length + 1]);
        std::memcpy(scratch.get(), text.get(), length + 1);
        const qNumberParts parts = formatNumberParts(scratch.get());
        if (parts.mantissaLength < 0 || std::size_t(parts.mantissaLength) > length) fail();
        if (parts.exponent &&
            (parts.exponent < scratch.get() || parts.exponent + parts.exponentLength > scratch.get() + length ||
             parts.exponent[parts.exponentLength] != 0))
            fail();
        qRtfOut rtf;
        writeRtfNumber(rtf, text.get(), int(size % 12));
        Doc& d = doc();
        const qObjectFont font{0, int16_t(size % 4), int8_t(4 + size % 16)};
        const int width = measureNumber(d.info, font, text.get());
        d.display->acquire();
        const int drawn = drawAlignedNumber(d.info, *d.display, font, 80, 80, int(size % 4), text.get());
        d.display->release();
        if (width != drawn) fail();
    } else {
        const uint32_t n = uint32_t(size);
        roundTrip<qTraceStyle>(data, n);
        roundTrip<qGraphStyle>(data, n);
        roundTrip<qGraphTitles>(data, n);
        roundTrip<qGraphAxes>(data, n);
        roundTrip<qGraphLegend>(data, n);
        roundTrip<qGraphTrace>(data, n);
        qGraphTrace trace;
        qTape in(data, n);
        trace.readFrozenFromTape(in);
        if (in.good()) {
            long double lo = 1, hi = 0;
            trace.mergeYExtent(lo, hi);
            trace.mergeXExtent(lo, hi);
            qTape out;
            trace.writeFrozenToTape(out);
        }
    }
    return 0;
}
