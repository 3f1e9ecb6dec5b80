// A document of the default fonts whose current display is a bitmap of the
// given size, for the tests that lay out and paint objects without a
// window: at the screen's 96 dpi, or with the scale left unset (0) for
// the tests that set their own.
#pragma once

#include <memory>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdocinfo.h"
#include "platform/qt/zdisplay.h"

struct TavBitmapDoc {
    qDocInfo info;
    zBitmap bitmap;
    std::unique_ptr<zBitmapDisplay> display;
    TavBitmapDoc(int width, int height, bool screenScale) : bitmap(width, height) {
        zMeasureDisplay ensureApplication;
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        display = std::make_unique<zBitmapDisplay>(bitmap);
        attachDocumentDisplays(info, display.get());
        if (screenScale) info.xScale = info.yScale = 96 / 25.4;
    }
};
