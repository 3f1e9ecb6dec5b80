// Fuzz target: the document editor pasting a private clipboard record from
// outside bytes into a document with captions, fields and an object
// (offscreen pane). The first byte chooses the foreign or the own-fragment
// path; the rest is the record. Whatever the bytes, the editor afterwards
// holds seven sections with walkable paragraphs, the renumbering passes
// run to their end, every object the text names exists in the table, and
// undoing everything gives the document back byte for byte.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "doceditor/editor/qdoceditor.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qparatext.h"
#include "foundation/qopmanager.h"
#include "tests/fuzz/fuzz_doceditor.h"

namespace {

std::vector<std::string> allText(qDocEditor& ed) {
    std::vector<std::string> out;
    for (int line = 0; line < ed.lineCount(); ++line) out.emplace_back(ed.lineAt(line)->text, ed.lineLength(line));
    return out;
}

void check(qDocEditor& ed) {
    int terminators = 0;
    for (int line = 0; line < ed.lineCount(); ++line) {
        if (!ed.paraSpec(line)) {
            ++terminators;
            continue;
        }
        const qEditLine* rec = ed.lineAt(line);
        if (!isValidParaText(rec->text, rec->length)) __builtin_trap();
        const qParaText t(rec->text, rec->length);
        for (int32_t i = 0; i < t.length; i = t.next(i)) {
            if (t.at(i) != PC_OBJECT) continue;
            if (t.numberAt(i + 1) >= ed.objectTable.count) __builtin_trap();
        }
    }
    if (terminators != 7) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzDocEditor();
    fuzzDeliverPosted();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    FuzzInputEnd end;
    qDocEditor& ed = fuzzDocEditor();
    ed.clear();
    ed.autoUpdateFields = 1;
    const std::string cap{char(PC_FIGURE_CAPTION), 33, 32, 0};
    const std::string obj{char(PC_OBJECT), 32, 32, 0};
    const std::string fld{char(PC_FIGURE_NUMBER), '1', 0};
    ed.suspendRecording();
    ed.objectTable.add(makeNewObject('T', &ed.docInfo));  // a table
    const int body = ed.bodyStart();
    const std::string first = "A" + cap + "b" + obj + "c";
    const std::string second = "see " + fld + " end";
    ed.insertChars(body, 0, first.data(), int(first.size()));
    ed.insertLineAfter(body, second.data(), int(second.size()));
    ed.resumeRecording();
    ed.checkAfterRead();
    ed.finishPendingWork();
    const std::vector<std::string> before = allText(ed);
    ed.caretInfo.caretPara = body;
    ed.caretInfo.caretChar = 1;
    ed.caretInfo.caretLine = -1;
    ed.anchorSelection();
    ed.clipCopiedHere = data[0] & 1;
    ed.insertClipRecord(reinterpret_cast<const char*>(data + 1), size - 1, data[0] & 1);
    ed.finishPendingWork();
    check(ed);
    for (int n = 0; n < 50 && ed.canUndo(); ++n) {
        ed.undo(0);
        ed.finishPendingWork();
    }
    if (allText(ed) != before) __builtin_trap();
    return 0;
}
