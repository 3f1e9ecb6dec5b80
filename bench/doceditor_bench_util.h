// What the document editor's benchmarks share: a real editor pane of
// 1600 x 1000 pixels with the line engine benchmark's page and style,
// holding that benchmark's text (mixed fonts, bold runs, tabs and fields;
// every seventh paragraph justified), laid out by its own idle steps.
#pragma once

#include <memory>
#include <string>

#include "bench/layout_doc_text.h"
#include "doceditor/editor/qdoceditor.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qstyletable.h"
#include "platform/qt/zapp.h"

// Idle steps until the editor has no work left.
inline void drainEditor(qDocEditor& ed) {
    while (ed.idleStep()) {
    }
}

// The pane with `paragraphs` paragraphs of the text (20 make a page), not
// yet laid out; Editor may be a benchmark's own kind of editor.
template <class Editor = qDocEditor>
inline std::unique_ptr<Editor> makeBenchEditor(unsigned paragraphs) {
    auto ed = std::make_unique<Editor>(nullptr);
    ed->show();
    ed->setClientSize(1600, 1000);
    zApp::instance().processEvents();
    const double margins[4] = {25, 25.4, 25, 25.4};
    for (int i = 0; i < 4; ++i) ed->docInfo.pageMargins[i] = margins[i];
    ed->updatePageGeometry();
    ed->showActualSize();
    qStyleAttr& s = ed->docInfo.styleTable.style(0);
    s.chars = qCharAttr{1, 12, 0, 0, 0xEA};
    s.para.base = qParaAttrBase{0x0A, 0, 6, 0, 0, 0.f, 0.f, 0.f};
    ed->clear();
    drainEditor(*ed);
    ed->suspendRecording();
    int body = ed->bodyStart();
    for (unsigned i = 0; i < paragraphs; ++i) {
        std::string t = layoutdoc::makeText(i);
        ed->insertLine(body + int(i), t.data(), int(t.size()));
        if (i % 7 == 3) ed->paraSpec(body + int(i))->para.base.align = 3;
    }
    ed->deleteLine(body + int(paragraphs));
    ed->resumeRecording();
    return ed;
}
