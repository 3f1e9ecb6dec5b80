// Shared pieces of the fuzz targets over a view object's readers: a
// document with the default fonts and a small bitmap display, and the
// object's file and tape forms written to bytes and read from them, and
// the object laid out and painted as a document shows and prints it. A
// write that fails aborts, so the fuzzer reports it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/objects/qobject.h"
#include "docmodel/qdocinfo.h"
#include "foundation/qstream.h"
#include "platform/qt/zdisplay.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace viewfuzz {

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
        info.xScale = info.yScale = 96 / 25.4;
    }
};

inline Doc& doc() {
    static Doc* d = new Doc;
    return *d;
}

// A printer's page: a page of a PDF of the process's own at 600 dpi, a
// fresh one for each call. The PDF stays open between inputs (ending it
// writes the whole file, far slower than a paint) and is begun anew every
// 256 pages, so that it never grows large. It lies in a scratch folder of
// the process's own, removed with it at the end.
inline zDisplay& printerPage() {
    static zPdfDisplay* page = [] {
        const std::string folder = fuzzOwnPath("print");
        std::filesystem::create_directories(folder);
        return new zPdfDisplay(folder + "/page.pdf", 100, 100, 600);
    }();
    static long pages = 0;
    if (pages++ % 256 == 0) {
        if (pages > 1) page->release();
        page->acquire();
    } else {
        page->newPage();
    }
    return *page;
}

// Lays the object out and paints it as a document does: on the screen's
// bitmap at the document's scale and zoomed to 250 % (the scale changed and
// the object told, as a zoom tells it), and on a printer's page at 600 dpi
// (the scale changed as printing changes it). A paint is held to a few
// hundred pixels a side (two thousand on the page), so that a record of
// any size stays cheap; what lies beyond is clipped all the same.
inline void layOutAndPaint(qObject& o) {
    Doc& d = doc();
    const double screen = 96 / 25.4;
    auto paintOn = [&](zDisplay& display, double scale, int most, bool zoom) {
        d.info.xScale = d.info.yScale = scale;
        d.info.currentDisplay = &display;
        d.info.curFontIndex = -1;
        d.info.curFontPixels = 0;
        if (zoom) o.onScaleChanged();
        int pw = 0, pa = 0, pd = 0, dw = 0, dd = 0;
        o.computeExtents(pw, pa, pd, dw, dd);
        const int w = std::clamp(o.pixelWidth(&display), 1, most);
        const int h = std::clamp(o.pixelHeight(&display), 1, most);
        const int descent = std::clamp(dd, 0, h);
        if (!display.acquire()) return;
        const qDrawTarget target{&display, {0, 0, most, most}, false};
        o.paint(0, h, w, h, descent, target, 0);
        display.release();
    };
    paintOn(*d.display, screen, 400, false);
    paintOn(*d.display, screen * 2.5, 400, true);
    paintOn(printerPage(), 600 / 25.4, 2000, false);
    d.info.xScale = d.info.yScale = screen;
    d.info.currentDisplay = d.display.get();
    d.info.curFontIndex = -1;
    d.info.curFontPixels = 0;
    o.onScaleChanged();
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
