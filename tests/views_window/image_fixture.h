// What the image tests share: a document at 96 dpi drawing into a bitmap,
// a pane whose window display stands for the screen, and program matrices
// and vectors owned by the test.
#pragma once

#include <memory>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qcolortable.h"
#include "docmodel/qdocinfo.h"
#include "foundation/qmemory.h"
#include "interp/qalloc.h"
#include "interp/qvar.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zpane.h"
#include "tests/common/progvars.h"
#include "views/window/qimage.h"

struct ImageDoc {
    qDocInfo info;
    zBitmap bitmap{600, 600};
    std::unique_ptr<zBitmapDisplay> display;
    std::unique_ptr<zPane> pane;
    ImageDoc() {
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
        pane = std::make_unique<zPane>(nullptr);
    }
    // Paints the image as a window shows it: into its cached bitmap, at
    // the size its layout gives.
    void paintOnScreen(qImage& im, bool refreshOnly = false) {
        int pw = 0, pa = 0, pd = 0, dw = 0, dd = 0;
        im.computeExtents(pw, pa, pd, dw, dd);
        const int w = im.pixelWidth(&pane->windowDisplay());
        const int h = im.pixelHeight(&pane->windowDisplay());
        qDrawTarget target{&pane->windowDisplay(), {0, 0, 4000, 4000}, refreshOnly};
        im.paint(0, h, w, h, 0, target, 0);
    }
};

// Owns the variables of a test.
struct ImageVars : TavVars {
    qVar* matrix(const std::vector<std::vector<double>>& rows, const char* name = "m") {
        qVar* v = qVar::allocate();
        int err = 0;
        uint32_t dims[2] = {uint32_t(rows.size()), uint32_t(rows.empty() ? 0 : rows[0].size())};
        v->initShaped(VK_VARIABLE, VT_REAL, 2, dims, &err);
        for (uint32_t r = 0; r < dims[0]; ++r) {
            double* p = v->data->elementAt(r)->realData();
            for (uint32_t c = 0; c < dims[1]; ++c) p[c] = rows[r][c];
        }
        return named(v, name);
    }
    qVar* shaped(uint32_t rows, uint32_t cols, const char* name = "m") {
        qVar* v = qVar::allocate();
        int err = 0;
        uint32_t dims[2] = {rows, cols};
        v->initShaped(VK_VARIABLE, VT_REAL, 2, dims, &err);
        return named(v, name);
    }
};

// An image of the matrix without axis lines, labels or frame: its area
// holds nothing but cells.
inline void bareImage(qImage& im) {
    for (qGraphAxis* a : {&im.yAxes.first, &im.yAxes.second, &im.xAxes.first, &im.xAxes.second}) a->flags = 0;
    im.style.frameBorder = 3;
}
