// A large multi-line text pasted into an empty Report and taken back: a
// real 1600 x 1000 editor pane at 96 dpi, offscreen, the text put on the
// clipboard as a desktop program would (lines of 20 to 90 characters of
// words, LF ends, 10 MB and 100 MB). For each size:
// - fetching the text from the clipboard (the paste does it once more);
// - the paste command until it returns (the text in, the wait cursor on);
// - the event loop after it until the editor has no work left (layout of
//   every page through its idle steps, the scroll bar and the window
//   painted, the end of the wait);
// - the same text pasted once more, at the top of the document it made;
// - the Undo of each paste likewise.
//
// Run in a gcc Release build: QT_QPA_PLATFORM=offscreen ./doceditor_paste_bench [MB ...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/doceditor_bench_util.h"
#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocoptions.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zclipboard.h"

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// About `bytes` bytes of lines of words, the same for every run.
std::string makeText(std::size_t bytes) {
    static const char* const words[] = {"heat", "diffusion", "of", "the", "rod", "at", "t", "=", "0.25",
                                        "boundary", "values", "and", "a", "step", "1e-3", "grid", "points"};
    std::string text;
    text.reserve(bytes + 128);
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    while (text.size() < bytes) {
        const std::size_t want = 20 + next() % 71;
        std::size_t n = 0;
        while (n < want) {
            const char* w = words[next() % (sizeof words / sizeof *words)];
            if (n) {
                text += ' ';
                ++n;
            }
            text += w;
            n += std::string(w).size();
        }
        text += '\n';
    }
    return text;
}

// The real event loop until the editor has no work left.
void settle(qDocEditor& ed) {
    while (ed.idleTaskActive || ed.waitCursor) zApp::instance().processEvents();
}

void caretToTop(qDocEditor& ed) {
    ed.caretInfo.caretPara = ed.bodyStart();
    ed.caretInfo.caretChar = 0;
    ed.caretInfo.caretLine = -1;
    ed.anchorSelection();
}

// The paste, then the loop; the times of both.
void timedPaste(qDocEditor& ed, const char* what, std::size_t megabytes) {
    auto t = Clock::now();
    ed.paste(-1);
    const double command = msSince(t);
    settle(ed);
    const double all = msSince(t);
    std::printf("%zu MB %s: %.0f ms (command %.0f ms, layout and the rest %.0f ms): %d paragraphs, %d pages\n",
                megabytes, what, all, command, all - command, ed.lineCount(), ed.pages.pageCount);
    std::fflush(stdout);
}

// An Undo after the caret moved away from where the step ended first
// brings the caret back; the second takes the step back.
void timedUndo(qDocEditor& ed, const char* what, std::size_t megabytes) {
    const int before = ed.lineCount();
    auto t = Clock::now();
    double command = 0;
    for (int k = 0; k < 2 && ed.lineCount() == before; ++k) {
        const auto c = Clock::now();
        ed.undoCommand(0);
        command += msSince(c);
        settle(ed);
    }
    const double all = msSince(t);
    std::printf("%zu MB %s: %.0f ms (command %.0f ms): %d paragraphs, %d pages\n", megabytes, what, all, command,
                ed.lineCount(), ed.pages.pageCount);
    std::fflush(stdout);
}

void run(std::size_t megabytes) {
    auto ed = makeBenchEditor(1);
    ed->relayoutSection(DOC_SECTION_BODY);
    settle(*ed);
    const std::string text = makeText(megabytes * 1000 * 1000);
    zClipboard::setText(text);
    auto t = Clock::now();
    const std::string fetched = zClipboard::text();
    std::printf("%zu MB: clipboard text %.0f ms\n", megabytes, msSince(t));
    caretToTop(*ed);
    timedPaste(*ed, "pasted into the empty document", megabytes);
    caretToTop(*ed);
    timedPaste(*ed, "pasted again at its top", megabytes);
    timedUndo(*ed, "the second paste's Undo", megabytes);
    timedUndo(*ed, "the first paste's Undo", megabytes);
}

}  // namespace

int main(int argc, char** argv) {
    zApp::instance();
    docEditorEnv().dpiX = docEditorEnv().dpiY = 96;
    docEditorEnv().options.usePrinterPage = 0;
    std::vector<std::size_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::size_t(std::atoi(argv[i])));
    if (sizes.empty()) sizes = {10, 100};
    for (std::size_t mb : sizes) run(mb);
    return 0;
}
