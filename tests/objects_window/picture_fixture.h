// Shared pieces of the picture tests: a document on a 96-dpi bitmap
// display with an A4 page and 25 mm margins (160 x 247 mm to print in),
// the fixture files (scripts/make_picture_fixtures.py) and a scratch
// folder, and the file and tape forms of an object as bytes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdocinfo.h"
#include "foundation/qstream.h"
#include "platform/qt/zdisplay.h"
#include "tests/common/tavtest.h"

namespace picturetest {

inline std::string fixture(const std::string& name) { return std::string(TAV_PICTURE_DATA) + "/" + name; }

// A folder of its own under the system's temporary folder, removed after.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        char tmpl[] = "/tmp/tavpicXXXXXX";
        path = mkdtemp(tmpl);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

struct PictureDoc {
    qDocInfo info;
    zBitmap screen{400, 300};
    std::unique_ptr<zBitmapDisplay> display;
    PictureDoc() {
        zMeasureDisplay ensureApplication;
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        display = std::make_unique<zBitmapDisplay>(screen);
        attachDocumentDisplays(info, display.get());
        info.xScale = info.yScale = 96 / 25.4;
        info.pageWidth = 210;
        info.pageHeight = 297;
        info.leftMargin = info.rightMargin = info.topMargin = info.bottomMargin = 25;
    }
};

template <class T> std::vector<uint8_t> fileForm(T& object) {
    char* buf = nullptr;
    std::size_t size = 0;
    qFileStream s;
    s.handle = open_memstream(&buf, &size);
    s.error = 0;
    const int ok = object.write(s);
    s.close();
    std::vector<uint8_t> out(buf, buf + size);
    std::free(buf);
    if (!ok) out.clear();
    return out;
}

template <class T> bool readFileForm(T& object, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return false;
    qFileStream s;
    s.handle = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
    s.error = 0;
    const bool ok = object.read(s) && s.good();
    s.close();
    return ok;
}

template <class T> std::vector<uint8_t> tapeForm(T& object) {
    qTape t;
    object.writeToTape(t);
    return std::vector<uint8_t>(t.buffer(), t.buffer() + t.position());
}

}  // namespace picturetest
