// Fuzz target: the document editor reading a document record from outside
// bytes into its own paragraph store (offscreen pane). Whatever the bytes,
// the editor afterwards holds seven sections in store order, each with a
// paragraph, every paragraph's text walkable element by element, with undo
// recording on; it lays them out, and a record it accepted is written back
// and read again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "doceditor/editor/qdoceditor.h"
#include "docmodel/qparatext.h"
#include "foundation/qopmanager.h"
#include "foundation/qstream.h"
#include "program_fuzz.h"
#include "tests/fuzz/fuzz_doceditor.h"

namespace {

void checkSections(qDocEditor& ed) {
    int terminators = 0;
    for (int line = 0; line < ed.lineCount(); ++line)
        if (!ed.paraSpec(line)) ++terminators;
    if (terminators != 7 || ed.paraSpec(ed.lineCount() - 1)) __builtin_trap();
    for (int line = 0; line < ed.lineCount(); ++line)
        if (ed.paraSpec(line) && !isValidParaText(ed.lineAt(line)->text, ed.lineLength(line))) __builtin_trap();
    int32_t previous = -1;
    for (int s = 0; s < 7; ++s) {
        const int32_t start = s < 6 ? ed.sectionRecord(s)->firstPara : ed.bodyStart();
        if (start <= previous || !ed.paraSpec(start)) __builtin_trap();
        previous = start;
    }
    if (!ed.ops || !ed.ops->isRecording()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzDocEditor();
    fuzzDeliverPosted();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = fuzzScratch("doceditorfuzz");
    FuzzInputEnd end;
    qDocEditor& ed = fuzzDocEditor();
    ed.clear();
    const std::string path = folder + "in.rec";
    if (!fuzzWrite(path, data, size)) return 0;
    int ok = 0;
    {
        qFileStream in(path, 'r');
        ok = ed.readDocument(in);
    }
    checkSections(ed);
    ed.finishPendingWork();
    if (!ok) return 0;
    const std::string again = folder + "again.rec";
    {
        qFileStream out(again, 'w');
        if (!ed.writeDocumentFile(out)) std::abort();
    }
    qFileStream in(again, 'r');
    if (!ed.readDocument(in)) std::abort();
    checkSections(ed);
    return 0;
}
