// A document editor pane shown offscreen at 96 dpi with the ruler hidden,
// real fonts, and body, header and footer paragraphs laid out by the
// editor's own idle steps.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/qparaformat.h"
#include "editor_fixture.h"
#include "platform/qt/zbitmap.h"
#include "tests/common/tavtest.h"

class PaneTest : public EditorTest {
protected:
    void open(int margins, int width = 800, int height = 1200) {
        viewAt96(0, margins);
        docEditorEnv().fontListIndex = nullptr;  // the installed faces
        ed = std::make_unique<qDocEditor>(nullptr);
        ASSERT_EQ(ed->status(), 0);
        ed->show();
        ed->setClientSize(width, height);
        zApp::instance().processEvents();
        ed->clear();
        runIdle();
        ed->showActualSize();
    }
    // Replaces a section's paragraphs (store order: 0 header, 1 first-page
    // header, 2 left-page header, 3 footer, 4 first-page footer, 5
    // left-page footer, 6 the body) and lays it out.
    void setSection(int section, const std::vector<std::string>& paras) {
        int first = sectionStart(section);
        for (std::size_t i = 0; i < paras.size(); ++i)
            ASSERT_TRUE(ed->insertLine(first + int(i), paras[i].data(), int(paras[i].size())));
        int n = int(paras.size());
        while (ed->paraSpec(first + n)) ASSERT_TRUE(ed->deleteLine(first + n));
        // The relayout numbers the variants first page, left page, main.
        static constexpr int kRelayoutIndex[7] = {2, 0, 1, 5, 3, 4, 6};
        ed->relayoutSection(kRelayoutIndex[section], -1);
        runIdle();
    }
    int sectionStart(int section) {
        if (section == 6) return ed->bodyStart();
        return ed->sectionRecord(section)->firstPara;
    }
    int body(int i) { return ed->bodyStart() + i; }
    int runIdle(int limit = 100000, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        return tavIdleSteps(*ed, limit, file, line);
    }
    // Undo and Redo as the commands run them, then the idle steps.
    int undo() {
        const int r = ed->undoCommand(0);
        runIdle();
        return r;
    }
    int redo() {
        const int r = ed->redoCommand(0);
        runIdle();
        return r;
    }
    void focus() {
        ed->setFocus();
        zApp::instance().processEvents();
    }
    // What the pane shows, saved under TAV_SAVE_GRABS.
    zBitmap grab(const std::string& name) {
        zApp::instance().processEvents();
        zBitmap b = ed->grab();
        if (std::getenv("TAV_SAVE_GRABS")) b.save(tavTmpPath(name));
        return b;
    }
    // The caret's height by its rule: the line's pixels, made even.
    int caretRuleHeight(float lineHeight, bool raised = false) {
        int h = int(lineHeight * ed->docInfo.yScale);
        if (raised) h = 2 * h / 3;
        return h + (h % 2);
    }

    std::unique_ptr<qDocEditor> ed;
};
