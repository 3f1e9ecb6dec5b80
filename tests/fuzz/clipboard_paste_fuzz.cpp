// The program editor's paste of private clipboard data over any bytes: the
// data comes from another program, so a fold record may lack its count, a
// count may be huge, events may stand anywhere. The paste inserts what is
// well formed and stops; afterwards the marks still obey their rules and
// every fold closes over a block within the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editors/panes/qprogeditor.h"
#include "platform/qui.h"
#include "tests/fuzz/fuzz_offscreen.h"

namespace {

const char* const lines[] = {"a = 1", "\x10\x14" "b = 2", "\x10\x12\x10\x14" "c", "\x10\x12\x10\x15" "d",
                             "\x10\x15" "e", "f", "\x11\x13" "g", "h"};

// The boxes a paste shows are answered here and forgotten after each input.
qHeadlessUI& ui() {
    static qHeadlessUI* u = new qHeadlessUI(nullptr);
    return *u;
}

qProgEditor& editor() {
    static qProgEditor* ed = [] {
        fuzzOffscreenApp();
        static qUIScope scope(ui());
        auto* e = new qProgEditor(nullptr, nullptr, 0, 60, 0);
        e->setClientSize(300, 200);
        return e;
    }();
    return *ed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    editor();
    fuzzDeliverPosted();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    qProgEditor& ed = editor();
    ed.clearAll();
    int n = 0;
    for (const char* l : lines) ed.qTextStream::insertLine(n++, l, int(std::char_traits<char>::length(l)));
    ed.updateScrollRange();
    // The first byte: where the paste goes, and whether the inner block is
    // folded first.
    const int line = data[0] % n;
    if (data[0] & 0x80) {
        ed.placeCaret(2, 3);
        ed.toggleFold();
    }
    const int row = ed.foldList.textLineToViewLine(line);
    ed.placeCaret(row, (data[0] >> 3) % 8);
    ed.pastePrivate(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (!ed.marksAreConsistent()) __builtin_trap();
    for (int i = 0; i < ed.foldList.foldCount; ++i) {
        const int header = ed.foldList.folds[i].first, length = ed.foldList.folds[i].second;
        int t = header, c = 1000, count = 0;
        ed.findBlockAt(t, c, count);
        if (t != header || count < length || header + length >= ed.lineCount()) __builtin_trap();
    }
    fuzzDeliverPosted();
    ui().clearRequests();
    return 0;
}
