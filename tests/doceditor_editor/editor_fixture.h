// A real document editor pane, offscreen, with the shell's options
// injected, and a headless user interface that records the message boxes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocoptions.h"
#include "platform/qt/zapp.h"
#include "platform/qui.h"
#include "tests/common/docbody.h"

// The four document faces at list positions 0-3.
inline int fakeFontList(const std::string& face) {
    static const char* faces[] = {"Times New Roman", "Arial", "Symbol", "Courier New"};
    for (int i = 0; i < 4; ++i)
        if (face == faces[i]) return i;
    return -1;
}

// Puts the caret of a body paragraph at a character on a line and page.
inline void setCaret(qDocEditor& ed, int para, int chr, int line, int page, bool atLineEnd = false) {
    ed.caretInfo.caretPara = para;
    ed.caretInfo.caretChar = chr;
    ed.caretInfo.caretLine = line;
    ed.caretInfo.caretPage = page;
    ed.caretInfo.caretAtLineEnd = atLineEnd;
    ed.caretInfo.caretInHeader = ed.caretInfo.caretInFooter = 0;
}

class EditorTest : public ::testing::Test {
protected:
    EditorTest() : scope(ui) {
        zApp::instance();
        saved = docEditorEnv();
        docEditorEnv() = qDocEditorEnv{};
        docEditorEnv().fontListIndex = fakeFontList;
    }
    ~EditorTest() override { docEditorEnv() = saved; }

    // A 96-dpi screen with the ruler and the margins shown or hidden.
    static void viewAt96(int ruler, int margins) {
        docEditorEnv().options.viewRuler = ruler;
        docEditorEnv().options.viewMargins = margins;
        docEditorEnv().dpiX = docEditorEnv().dpiY = 96;
    }

    // A window-less editor holding seven empty sections, laid out.
    static std::unique_ptr<qDocEditor> clearedEditor() {
        auto e = std::make_unique<qDocEditor>(nullptr);
        EXPECT_EQ(e->status(), 0);
        e->clear();
        e->finishPendingWork();
        return e;
    }

    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const qUIRequest& r : ui.requests()) out.push_back(r.text);
        return out;
    }

    qHeadlessUI ui{nullptr};
    qUIScope scope;
    qDocEditorEnv saved;
};
