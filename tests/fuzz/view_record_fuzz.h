// Shared pieces of the fuzz targets over a view object's readers: a
// document with the default fonts and a small bitmap display, and the
// object's file and tape forms written to bytes and read from them. A
// write that fails aborts, so the fuzzer reports it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdocinfo.h"
#include "foundation/qstream.h"
#include "platform/qt/zdisplay.h"

namespace viewfuzz {

struct Doc {
    qDocInfo info;
    zBitmap bitmap{160, 160};
    std::unique_ptr<zBitmapDisplay> display;
    Doc() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        zMeasureDisplay ensureApplication;
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        display = std::make_unique<zBitmapDisplay>(bitmap);
        attachDocumentDisplays(info, display.get());
        info.xScale = info.yScale = 96 / 25.4;
    }
};

inline Doc& doc() {
    static Doc* d = new Doc;
    return *d;
}

[[noreturn]] inline void fail() { std::abort(); }

template <class T> std::vector<uint8_t> writtenFile(T& object) {
    char* buf = nullptr;
    std::size_t size = 0;
    qFileStream s;
    s.handle = open_memstream(&buf, &size);
    if (!s.handle) fail();
    s.error = 0;
    const int ok = object.write(s);
    s.close();
    std::vector<uint8_t> out(buf, buf + size);
    std::free(buf);
    if (!ok) fail();
    return out;
}

template <class T> bool readFile(T& object, const uint8_t* data, std::size_t size) {
    if (size == 0) return false;
    qFileStream s;
    s.handle = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!s.handle) fail();
    s.error = 0;
    return object.read(s) && s.good();
}

template <class T> std::vector<uint8_t> writtenTape(T& object) {
    qTape t;
    object.writeToTape(t);
    if (t.failed()) fail();
    if (uint32_t(object.tapeSize()) < t.position()) fail();
    return std::vector<uint8_t>(t.buffer(), t.buffer() + t.position());
}

}  // namespace viewfuzz
