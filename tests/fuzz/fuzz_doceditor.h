// The document editor the document fuzz targets work on: an offscreen
// pane of the default page at 96 dpi, with the object kinds tavoret
// registers, so that embedded objects are read by their real readers.
#pragma once

#include <cstdlib>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocoptions.h"
#include "tests/fuzz/fuzz_kinds.h"
#include "tests/fuzz/fuzz_offscreen.h"

inline qDocEditor& fuzzDocEditor() {
    static qDocEditor* ed = [] {
        fuzzOffscreenApp();
        docEditorEnv().options.usePrinterPage = 0;
        docEditorEnv().dpiX = docEditorEnv().dpiY = 96;
        registerTavoretKinds();
        auto* e = new qDocEditor(nullptr);
        if (e->status() != 0) std::abort();
        return e;
    }();
    return *ed;
}
