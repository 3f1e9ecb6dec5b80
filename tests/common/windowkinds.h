// The object kinds of the window for a test's life, registered as tavoret
// registers them (graphs, images, tables, variable views and pictures with
// their makers) with the document editor's panes, and all forgotten after
// it: a later test of the same executable finds none of them (a picture
// maker left behind made the pictures that later tests pasted).
#pragma once

#include "doceditor/editor/qpicturemakers.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docpane/qdocpane.h"
#include "objects/window/qobjectkinds_register.h"
#include "output/qprogramobjects.h"
#include "views/window/qgraph.h"

struct tavWindowKinds {
    tavWindowKinds() {
        registerViewKinds();
        registerObjectKinds();
        installDocumentEditorPanes();
    }
    ~tavWindowKinds() {
        uninstallDocumentEditorPanes();
        for (char k : {'G', 'I', 'T'}) unregisterProgramObjectKind(k);
        for (char k : {'G', 'I', 'T', 'X', 'P'}) unregisterObjectKind(k);
        registerPictureMakers(qPictureMakers{});
    }
    tavWindowKinds(const tavWindowKinds&) = delete;
    tavWindowKinds& operator=(const tavWindowKinds&) = delete;
};
