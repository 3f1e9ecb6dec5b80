// The help viewer, offscreen, over the help the build installs: opened on
// a topic the first time in the process (fonts and styles not yet loaded),
// opened the first time by a new viewer, a topic shown again in an open
// viewer (the same page and another page), and the keyword index following
// each letter typed into its field (the nearest keyword selected and
// scrolled to the top, then what changed painted by the event loop).
//
//   QT_QPA_PLATFORM=offscreen build/rel/bench/help_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/qt/zapp.h"
#include "platform/qt/zhelpviewer.h"
#include "ui/qhelpfile.h"
#include "ui/qhelpviewer.h"

namespace {

const qHelpFile& helpFile() {
    static const qHelpFile file(std::string(TAV_HELP_DIR) + "tavoret.hlp");
    return file;
}

// Lets the window lay itself out and paint, as the message loop would.
void paintNow(zHelpViewer* v) {
    if (v && v->widget()) v->widget()->repaint();
    zApp::instance().processEvents();
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The first viewer of the process, timed once before the benchmarks run:
// as in tavoret, where the main window is up (Qt's styles and fonts
// loaded) before help is first asked for; that start is timed apart.
void firstInProcess() {
    auto t0 = std::chrono::steady_clock::now();
    QWidget mainWindow;
    mainWindow.resize(800, 600);
    mainWindow.show();
    mainWindow.repaint();
    zApp::instance().processEvents();
    const double start = msSince(t0);
    t0 = std::chrono::steady_clock::now();
    qHelpViewer viewer(nullptr);
    helpFile().showTopic(3002);
    paintNow(viewer.viewer());
    const double first = msSince(t0);
    std::printf("first window of the process (Qt's start): %.1f ms; then the viewer opened on topic 3002, "
                "its first time: %.1f ms\n", start, first);
    helpFile().quit();
}

void BM_ViewerFirstOpenOnATopic(benchmark::State& state) {
    for (auto _ : state) {
        qHelpViewer viewer(nullptr);
        helpFile().showTopic(3002);
        paintNow(viewer.viewer());
        state.PauseTiming();
        helpFile().quit();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ViewerFirstOpenOnATopic)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// state.range(0): 0 topics of one page, 1 topics of two pages in turn.
void BM_ViewerTopicAgain(benchmark::State& state) {
    qHelpViewer viewer(nullptr);
    helpFile().showTopic(3002);
    paintNow(viewer.viewer());
    const int topics[2][2] = {{3002, 3024}, {3002, 1016}};
    int i = 0;
    for (auto _ : state) {
        helpFile().showTopic(topics[state.range(0)][i++ & 1]);
        paintNow(viewer.viewer());
    }
    helpFile().quit();
}
BENCHMARK(BM_ViewerTopicAgain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_IndexFollowsATypedLetter(benchmark::State& state) {
    qHelpViewer viewer(nullptr);
    helpFile().showSearch();
    zHelpViewer* v = viewer.viewer();
    paintNow(v);
    auto* field = v->widget()->findChild<QLineEdit*>();
    const char* word = "STRPOS";
    int at = 0;
    for (auto _ : state) {
        if (!word[at]) {
            state.PauseTiming();
            field->clear();
            at = 0;
            state.ResumeTiming();
        }
        const QString letter(QChar(word[at]));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (word[at] - 'A'), Qt::NoModifier, letter);
        QApplication::sendEvent(field, &press);
        ++at;
        // The loop paints what the letter changed: the field and the list.
        zApp::instance().processEvents();
    }
    if (v->selectedKeyword() < 0) state.SkipWithError("no keyword selected");
    helpFile().quit();
}
BENCHMARK(BM_IndexFollowsATypedLetter)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    zApp::instance();
    firstInProcess();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
