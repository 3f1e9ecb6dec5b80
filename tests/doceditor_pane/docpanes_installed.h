// The document editor's panes installed for a test's span, in a fresh
// editor environment (no face list, 96 dpi), and the environment the test
// found given back after the panes went.
#pragma once

#include "doceditor/editor/qdocoptions.h"
#include "docpane/qdocpane.h"

struct DocPanesInstalled {
    qDocEditorEnv saved = docEditorEnv();
    DocPanesInstalled() {
        docEditorEnv() = qDocEditorEnv{};
        // The installed faces, the four document faces first.
        docEditorEnv().fontListIndex = nullptr;
        docEditorEnv().dpiX = docEditorEnv().dpiY = 96;
        installDocumentEditorPanes();
    }
    ~DocPanesInstalled() {
        uninstallDocumentEditorPanes();
        docEditorEnv() = saved;
    }
};
