// What the table and variable view tests share: a document at 96 dpi whose
// current display is a bitmap, with black text on a white page, and
// program variables owned by the test.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qcolortable.h"
#include "docmodel/qdocinfo.h"
#include "foundation/qmemory.h"
#include "foundation/qstream.h"
#include "interp/qalloc.h"
#include "interp/qvar.h"
#include "platform/qt/zdisplay.h"
#include "tests/common/progvars.h"
#include "values/qdata.h"

struct TableDoc {
    qDocInfo info;
    zBitmap bitmap{800, 800};
    std::unique_ptr<zBitmapDisplay> display;
    TableDoc() {
        zMeasureDisplay ensureApplication;
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        // Named as a struct: in a file that includes Qt's headers first,
        // Qt's qRgb function hides the colour record's plain name.
        struct qRgb black{0, 0, 0, 0}, white{255, 255, 255, 0};
        info.colorTable.setFixedColors(black, white);
        display = std::make_unique<zBitmapDisplay>(bitmap);
        attachDocumentDisplays(info, display.get());
        info.xScale = info.yScale = 96 / 25.4;
    }
};

struct TableVars : TavVars {
    qVar* matrix(uint32_t rows, uint32_t cols, const char* name = "m") {
        qVar* v = qVar::allocate();
        int err = 0;
        uint32_t dims[2] = {rows, cols};
        v->initShaped(VK_VARIABLE, VT_REAL, 2, dims, &err);
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < cols; ++c) v->data->elementAt(r)->realData()[c] = 10.0 * (r + 1) + c;
        return named(v, name);
    }
    qVar* complex(double re, double im, const char* name = "z") {
        qVar* v = qVar::allocate();
        int err = 0;
        v->initShaped(VK_VARIABLE, VT_COMPLEX, 0, nullptr, &err);
        v->data->setReal(re);
        v->data->setImag(im);
        return named(v, name);
    }
    qVar* text(const std::string& value, const char* name = "t") {
        qVar* v = qVar::allocate();
        int err = 0;
        v->initShaped(VK_VARIABLE, VT_STRING, 0, nullptr, &err);
        v->data->setString(value);
        return named(v, name);
    }
};

// An object's file record as bytes (through a memory file).
template <class T> std::vector<uint8_t> fileRecordOf(T& object, bool frozen = false) {
    char* buf = nullptr;
    std::size_t size = 0;
    qFileStream s;
    s.handle = open_memstream(&buf, &size);
    s.error = 0;
    if (frozen) object.writeFrozen(s);
    else object.write(s);
    s.close();
    std::vector<uint8_t> out(buf, buf + size);
    std::free(buf);
    return out;
}

template <class T> bool readBytes(T& object, const std::vector<uint8_t>& bytes) {
    qFileStream s;
    s.handle = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
    s.error = 0;
    const bool ok = object.read(s) && s.good();
    s.close();
    return ok;
}
