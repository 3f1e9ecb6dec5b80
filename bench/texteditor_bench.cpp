// The text editor's costs a user feels, on a real widget of 1600 x 1000
// offscreen, with QPlainTextEdit (what Qt Creator's editor builds on) as
// the peer in the same run and with the same text: opening a 100,000-line
// file to its first painted screen, a typed character at line 50,000
// repainted (also with 1,000 folds), Page Down and a wheel step, the rows a
// one-line scroll paints, one Replace All step over 100,000 matches in
// 10 MB, and view-row conversions near the last row.
// Run in a Release build: QT_QPA_PLATFORM=offscreen bench/texteditor_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "editor_bench_util.h"
#include "editors/panes/qtexteditor.h"
#include "foundation/qstream.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zfont.h"
#include "ui/qpanescroller.h"

namespace {

// The widget size in pixels and the number of lines in the test text, the same for the editor and
// its peer.
constexpr int kWidth = 1600, kHeight = 1000, kLines = 100000;

std::string lineOf(int i) {
    return "    result(" + std::to_string(i) + ") = alpha * sin(x + " + std::to_string(i % 97) + ") + beta;  % step";
}

// Writes the file on the first call in the process and afterwards only returns its path. A
// benchmark that times opening must call it once before its loop, or the first iteration would pay
// for the writing.
const std::string& textFile() {
    static std::string path;
    if (path.empty()) {
        path = "/tmp/tav_texteditor_bench.txt";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        for (int i = 0; i < kLines; ++i) {
            const std::string l = lineOf(i) + "\n";
            std::fwrite(l.data(), 1, l.size(), f);
        }
        std::fclose(f);
    }
    return path;
}

QWidget* surfaceOf(qTextEditor& ed) { return zPaneSurface(&ed); }

// Counts the rows it paints.
class CountingEditor : public qTextEditor {
public:
    using qTextEditor::qTextEditor;
    // Counts calls before passing them on, so a row drawn in two pieces would count as two.
    void drawLine(int line, int column, int count, zPoint& point) override {
        ++rowsPainted;
        qTextEditor::drawLine(line, column, count, point);
    }
    // Runs on from the editor's creation and is never reset. Users take the difference around the
    // step they measure.
    long rowsPainted = 0;
};

// Sizes and shows the widget before reading the text, so that the final update has a surface to
// paint on. Callers declare the font before the editor, which makes it outlive the editor that was
// given its address.
std::unique_ptr<CountingEditor> openEditor(zFont& font) {
    auto ed = std::make_unique<CountingEditor>(nullptr, 0, 0, &font, nullptr);
    ed->setClientSize(kWidth, kHeight);
    showExposed(ed->widget());
    qFileStream s(textFile(), 'r');
    ed->readTextFile(s);
    // The text was read after the widget got its size, so the scroll range is computed again for
    // the new line count.
    ed->updateScrollRange();
    ed->placeCaret(0, 0);
    ed->invalidate();
    ed->updateWindow();
    return ed;
}

void BM_Open100kLinesToFirstPaint_qTextEditor(benchmark::State& state) {
    zApp::instance();
    zFont font("Courier New", -13);
    textFile();
    for (auto _ : state) {
        auto ed = openEditor(font);
        benchmark::DoNotOptimize(ed->rowsPainted);
        // Taking the editor down and handling the events left over are kept out of the time.
        // Without the explicit reset the destructor would run at the end of the loop body, with
        // the clock on.
        state.PauseTiming();
        ed.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Open100kLinesToFirstPaint_qTextEditor)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Open100kLinesToFirstPaint_QPlainTextEdit(benchmark::State& state) {
    zApp::instance();
    textFile();
    for (auto _ : state) {
        auto ed = std::make_unique<QPlainTextEdit>();
        ed->setFont(peerFont());
        // Without wrapping, each line of text stays one row, as the scroll checks on the peer
        // assume.
        ed->setLineWrapMode(QPlainTextEdit::NoWrap);
        ed->resize(kWidth, kHeight);
        showExposed(ed.get());
        // The file is read inside the timed part, since the editor's own time includes reading it
        // too.
        std::FILE* f = std::fopen(textFile().c_str(), "rb");
        std::string bytes;
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
        ed->setPlainText(QString::fromLatin1(bytes.data(), qsizetype(bytes.size())));
        // repaint() paints before it returns, whereas update() would only queue the painting and
        // leave it out of the time.
        ed->viewport()->repaint();
        state.PauseTiming();
        ed.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Open100kLinesToFirstPaint_QPlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(10);

void typeAt50k(benchmark::State& state, bool folds) {
    zApp::instance();
    zFont font("Courier New", -13);
    auto ed = openEditor(font);
    if (folds) {
        for (int k = 0; k < 1000; ++k) ed->foldList.addFold(k * 100 + 10, 20);
        ed->updateScrollRange();
    }
    ed->goToLine(50000, 10);
    ed->setFocus();
    // Paints the whole screen once before the loop, so the first key press is not charged for it.
    ed->invalidate();
    ed->updateWindow();
    QWidget* s = surfaceOf(*ed);
    long rows = 0, n = 0;
    for (auto _ : state) {
        const long before = ed->rowsPainted;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        // sendEvent delivers at once and does not take ownership, so an event on the stack will
        // do.
        QApplication::sendEvent(s, &press);
        ed->updateWindow();
        rows += ed->rowsPainted - before;
        ++n;
        // The line grows by one character a key press. From 55 it reaches 151 after 96 letters,
        // and then those 96 are deleted from column 10, where they were typed, which restores the
        // original text.
        if (ed->lineLength(50000) > 150) {  // the caret stays in view
            state.PauseTiming();
            ed->deleteChars(50000, 10, ed->lineLength(50000) - int(lineOf(50000).size()));
            // deleteChars counts text lines but placeCaret counts view rows, which differ once
            // folds hide lines above, hence the conversion.
            ed->placeCaret(ed->foldList.textLineToViewLine(50000), 10);
            // Paints the deletion while the clock is stopped, so the next key press does not pay
            // for it. Its rows are not counted either, as the next iteration takes a new starting
            // count.
            ed->updateWindow();
            state.ResumeTiming();
        }
    }
    // The lower bound of 1 avoids a division by zero if the loop never ran.
    state.counters["rows_painted"] = double(rows) / double(std::max(n, 1L));
}

void BM_TypeAtLine50k_qTextEditor(benchmark::State& state) { typeAt50k(state, false); }
BENCHMARK(BM_TypeAtLine50k_qTextEditor)->Unit(benchmark::kMicrosecond);
void BM_TypeAtLine50k_1000Folds_qTextEditor(benchmark::State& state) { typeAt50k(state, true); }
BENCHMARK(BM_TypeAtLine50k_1000Folds_qTextEditor)->Unit(benchmark::kMicrosecond);

// Builds the text in memory from the same lines as the file, for benchmarks that do not time
// opening.
std::unique_ptr<QPlainTextEdit> openPeer() {
    auto ed = std::make_unique<QPlainTextEdit>();
    ed->setFont(peerFont());
    ed->setLineWrapMode(QPlainTextEdit::NoWrap);
    ed->resize(kWidth, kHeight);
    showExposed(ed.get());
    QString all;
    for (int i = 0; i < kLines; ++i) all += QString::fromStdString(lineOf(i)) + '\n';
    ed->setPlainText(all);
    return ed;
}

void BM_TypeAtLine50k_QPlainTextEdit(benchmark::State& state) {
    zApp::instance();
    auto ed = openPeer();
    typeIntoPeer(state, *ed, 50000, 10);
}
BENCHMARK(BM_TypeAtLine50k_QPlainTextEdit)->Unit(benchmark::kMicrosecond);

void BM_PageDown_qTextEditor(benchmark::State& state) {
    zApp::instance();
    zFont font("Courier New", -13);
    auto ed = openEditor(font);
    ed->setFocus();
    QWidget* s = surfaceOf(*ed);
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(s, &press);
        ed->updateWindow();
        // Goes back to the top while at least some text is left below. At the very end Page Down
        // would have nothing to scroll, and the mean would fall for no good reason.
        if (ed->firstLine() > kLines - 200) {
            state.PauseTiming();
            ed->scroller().scrollToTop();
            ed->updateWindow();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PageDown_qTextEditor)->Unit(benchmark::kMicrosecond);

void BM_PageDown_QPlainTextEdit(benchmark::State& state) {
    zApp::instance();
    auto ed = openPeer();
    ed->setFocus();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        // Keys go to the edit itself, while its wheel events go to the viewport.
        QApplication::sendEvent(ed.get(), &press);
        ed->viewport()->repaint();
        // This scroll bar counts lines, not pixels, so the limit matches the one used for the
        // editor.
        if (ed->verticalScrollBar()->value() > kLines - 200) {
            state.PauseTiming();
            ed->verticalScrollBar()->setValue(0);
            // Moving the scroll bar alone would leave the text cursor near the end, and the next
            // Page Down would work from there.
            ed->moveCursor(QTextCursor::Start);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PageDown_QPlainTextEdit)->Unit(benchmark::kMicrosecond);

// Sends one wheel event at a fixed point inside the widget. dy is in eighths of a degree, so -120
// is one usual notch of 15 degrees, scrolling down.
void wheel(QWidget* target, int dy) {
    const QPointF pos(100, 100);
    QWheelEvent e(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

void BM_WheelStep_qTextEditor(benchmark::State& state) {
    zApp::instance();
    zFont font("Courier New", -13);
    auto ed = openEditor(font);
    QWidget* s = surfaceOf(*ed);
    long rows = 0, n = 0;
    for (auto _ : state) {
        const long before = ed->rowsPainted;
        wheel(s, -120);
        ed->updateWindow();
        rows += ed->rowsPainted - before;
        ++n;
        if (ed->firstLine() > kLines - 200) {
            state.PauseTiming();
            ed->scroller().scrollToTop();
            ed->updateWindow();
            state.ResumeTiming();
        }
    }
    state.counters["rows_painted"] = double(rows) / double(std::max(n, 1L));
    // One line down: the pixels move and one row is painted.
    ed->scroller().scrollToLine(100);
    ed->updateWindow();
    const long before = ed->rowsPainted;
    ed->scroller().lineDown();
    ed->updateWindow();
    state.counters["rows_one_line"] = double(ed->rowsPainted - before);
}
BENCHMARK(BM_WheelStep_qTextEditor)->Unit(benchmark::kMicrosecond);

void BM_WheelStep_QPlainTextEdit(benchmark::State& state) {
    zApp::instance();
    auto ed = openPeer();
    for (auto _ : state) {
        wheel(ed->viewport(), -120);
        ed->viewport()->repaint();
        if (ed->verticalScrollBar()->value() > kLines - 200) {
            state.PauseTiming();
            // The wheel leaves the text cursor where it was, so only the scroll bar has to go
            // back.
            ed->verticalScrollBar()->setValue(0);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_WheelStep_QPlainTextEdit)->Unit(benchmark::kMicrosecond);

// Processor time used by the calling thread, in milliseconds, without the time it spent waiting. 2
// s and 500,000,000 ns give 2500.
double threadCpuMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// 10 MB with 100,000 matches: one Replace All step as the idle task runs it.
void BM_ReplaceAllStep_10MB(benchmark::State& state) {
    zApp::instance();
    zFont font("Courier New", -13);
    auto ed = std::make_unique<qTextEditor>(nullptr, 0, 0, &font, nullptr);
    ed->setClientSize(kWidth, kHeight);
    showExposed(ed->widget());
    const std::string filler(95, 'x');
    const int lines = 100000;
    for (int i = 0; i < lines; ++i) {
        // 45 + 8 + 47 characters make lines of 100 with one match each, so 100,000 lines hold 10
        // MB.
        const std::string l = filler.substr(0, 45) + " needle " + filler.substr(0, 47);
        // The qualified name calls the text stream's own insertLine directly. The scroll range and
        // caret are then set once after the loop.
        ed->qTextStream::insertLine(i, l.data(), int(l.size()));
    }
    ed->updateScrollRange();
    ed->placeCaret(0, 0);
    ed->replace("needle", "pin", 0, 1, 0);
    long steps = 0, over5 = 0;
    double worst = 0, worstCpu = 0;
    std::vector<double> times;
    // Room for all the iterations registered below, so that storing a time never reallocates
    // inside the loop.
    times.reserve(100000);
    for (auto _ : state) {
        // Each iteration must find work left to do. Once the replacing is over, idle rounds would
        // be timed as very fast steps and spoil the figures.
        if (!ed->replaceAllActive) {
            state.SkipWithError("Replace All ended before the benchmark did");
            break;
        }
        // Each step is timed on its own because the library reports only a mean, which would hide
        // a single long pause.
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = threadCpuMs();
        zApp::instance().runIdleRound();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        worst = std::max(worst, ms);
        worstCpu = std::max(worstCpu, threadCpuMs() - c0);
        times.push_back(ms);
        if (ms > 5) ++over5;
        ++steps;
    }
    std::sort(times.begin(), times.end());
    state.counters["worst_step_ms"] = worst;
    // On a loaded machine the clock also counts time the thread waited.
    state.counters["worst_step_cpu_ms"] = worstCpu;
    // Of 100,000 sorted times this takes index 99900, leaving 99 at or above it. The index stays
    // below the size for any list that is not empty.
    state.counters["p999_step_ms"] = times.empty() ? 0 : times[times.size() * 999 / 1000];
    state.counters["steps_over_5ms"] = double(over5);
    state.counters["steps"] = double(steps);
    state.counters["rows"] = double(ed->rowCount());
}
// The iteration count is fixed, as one Replace All is spread over the whole loop and cannot be
// started again for a longer trial.
BENCHMARK(BM_ReplaceAllStep_10MB)->Unit(benchmark::kMicrosecond)->Iterations(100000);

void BM_ViewRowsNearTheLast_1000Folds(benchmark::State& state) {
    qFoldList f;
    for (int k = 0; k < 1000; ++k) f.addFold(k * 100 + 10, 20);
    // Folded lines take no view row, so the visible rows are what remains after taking them off.
    const int rows = kLines - f.hiddenLines;
    int r = rows - 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.viewLineToTextLine(r));
        // Converts a row 30 above to its text line and back, so both directions are exercised deep
        // in the fold list.
        benchmark::DoNotOptimize(f.textLineToViewLine(f.viewLineToTextLine(r - 30)));
        // r walks down through the last 60 rows, from rows - 1 to rows - 60, and then starts over,
        // so the lookups do not all ask for the same row.
        if (--r < rows - 60) r = rows - 1;
    }
}
BENCHMARK(BM_ViewRowsNearTheLast_1000Folds)->Unit(benchmark::kNanosecond);

}  // namespace

// Written out in place of BENCHMARK_MAIN so that the application object exists before any
// benchmark makes a widget, which Qt requires.
int main(int argc, char** argv) {
    zApp::instance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
