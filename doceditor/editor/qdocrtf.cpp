// The document editor's RTF export: the document model's RTF frame (header
// with the tables, page and section settings, header and footer groups,
// body) over the editor's paragraph store and page setup. Leans on
// docmodel/qdocsections (the frame) and the displays' face facts.
#include <cstdio>

#include "doceditor/editor/qdoceditor.h"
#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdocsections.h"
#include "docmodel/qrtfout.h"

int qDocEditor::writeRtf(std::FILE* out) {
    finishPendingWork();
    const qPageSetup setup = currentPageSetup(0);
    const qFaceFacts screen = faceFactsOf(docInfo.screenDisplay);
    const qFaceFacts printer = faceFactsOf(docInfo.printerDisplay);
    // The store holds the sections in file order, each ended by a line
    // without format record: a section's i-th paragraph is the line that
    // many lines below its start.
    auto paragraph = [this](int section, std::size_t i) -> const qEditLine* {
        const int32_t start = section < 6 ? sectionRecord(section)->firstPara : bodyStart();
        const long line = long(start) + long(i);
        return line >= 0 && line < lineCount() ? lineAt(int(line)) : nullptr;
    };
    const qRtfSource source{setup, docInfo.styleTable, docInfo.fontTable, docInfo.colorTable, &objectTable,
                            screen, printer, paragraph};
    qRtfOut rtf(out);
    const int ok = writeRtfDocument(source, rtf);
    rtf.flush();
    return ok && rtf.good() ? 1 : 0;
}
