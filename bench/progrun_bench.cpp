// A program run from a real program window (1600x1000, offscreen) against
// the run-time player's loop on the same code: the loop
// `s = s + i * 0.5` for i to 10^7 in the window's idle slices, the same with
// a breakpoint bound to a line the loop never reaches, and the headless
// loop tavrun runs. Then, not timed by Google Benchmark but printed: the
// processor share of WAIT 2, the input latency of Page Down keys and
// Report/Draft tab clicks posted from a second thread while the loop runs
// (also while it prints a line per turn), and a make of 50 modules of
// 2,000 lines each against qProc::compile alone on the same texts.
//
// With --compare-tavrun=N only the loop is measured, interleaved: in each
// of N rounds the tavrun process on the loop's text, the same loop run in
// this process as tavrun runs it, and the window's run, in an order that
// alternates; medians and minima are printed. Run it pinned to one CPU
// (bench/progrun_vs_tavrun.sh does, with taskset): the machine's clock
// states make separate runs of seconds apart incomparable.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "compiler/qcharsource.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "output/qplaindraft.h"
#include "editors/panes/qeditor.h"
#include "interp/qexecutor.h"
#include "interp/qexmodule.h"
#include "interp/qlinker.h"
#include "interp/qvar.h"
#include "values/qdata.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zqt_p.h"
#include "tests/editors_panes/editor_text.h"
#include "platform/qui.h"
#include "program/panes/qdocstandin.h"
#include "program/panes/qprogram.h"
#include "program/panes/qtabctrl.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "ui/qmdiframe.h"

extern char** environ;

namespace {

const char* kLoop = "s = 0\nFOR i = 1 TO 10000000 DO s = s + i * 0.5\nPRINTLN s\n";
// The body as a one-line block under the FOR (a breakpoint variant puts a
// function that is never called, holding the breakpoint, first).
const char* kBodyLineLoop = "s = 0\nFOR i = 1 TO 10000000\n\x10\x13s = s + i * 0.5\nPRINTLN s\n";

void setText(qTextEditor& ed, const std::string& text) {
    setEditorText(ed, text);
    ed.undoList.markB = -1;
}

// The loop's s: 0.5 * n(n+1)/2 for n = 10^7.
bool sumIsRight(qExModule* m) {
    const qVar* s = m ? m->findVariable("s", true) : nullptr;
    return s && s->data && s->data->realAt(0) == 25000002500000.0;
}

struct Window {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    std::unique_ptr<qMDIAppFrame> frame;
    std::unique_ptr<qProgram> p;
    Window() {
        frame = std::make_unique<qMDIAppFrame>("Tavoret");
        frame->setClientSize(1700, 1100);
        frame->show();
        qProgFileHeader h;
        h.setDefaults(0);
        p = std::make_unique<qProgram>(frame.get(), qProgramBars{}, &h, 1, "");
        p->show();
        p->setClientSize(1600, 1000);
        p->onClientSize(1600, 1000);
        p->isActive = 1;
        QApplication::processEvents();
    }
    qEditor* pane() const { return p->editorPane(p->mainEditor); }
    // Runs the message loop until the program neither runs nor waits. The
    // end is seen by a task of the idle list in the round of the run's last
    // slice (the window's task comes first in it): a timer polling every
    // 50 ms added up to 50 ms, a third of the loop's time, to each run.
    void runToEnd() {
        QEventLoop loop;
        const int marker = 0;
        zApp& app = zApp::instance();
        app.addIdleTask(&marker, [&] {
            if (!p->running && !p->requestPending) {
                app.removeIdleTask(&marker);
                loop.quit();
            }
            return 0;
        });
        loop.exec();
        app.removeIdleTask(&marker);
    }
};

void BM_LoopInWindow(benchmark::State& state, bool breakpoint, bool bodyLine = false) {
    Window w;
    std::string text = bodyLine ? kBodyLineLoop : kLoop;
    if (breakpoint) text = "FUNCTION never(x) = x + 1\n" + text;
    setText(*w.pane(), text);
    if (breakpoint) {
        w.pane()->placeCaret(0, 0);
        w.pane()->toggleBreakpoint();
    }
    for (auto _ : state) {
        state.PauseTiming();
        w.p->draft->output().clear();
        if (!w.p->makeProgram(0)) {
            state.SkipWithError("make failed");
            return;
        }
        if (breakpoint && !w.p->anyLineStops()) {
            state.SkipWithError("breakpoint not bound");
            return;
        }
        state.ResumeTiming();
        w.p->runProgram();
        w.runToEnd();
        state.PauseTiming();
        if (!sumIsRight(w.p->mainModule->proc->exModule)) {
            state.SkipWithError("wrong sum");
            return;
        }
        state.ResumeTiming();
    }
}
void BM_LoopWindow(benchmark::State& s) { BM_LoopInWindow(s, false); }
void BM_LoopWindowBreakpoint(benchmark::State& s) { BM_LoopInWindow(s, true); }
// The body on a line of its own: a line instruction every turn, each
// asking the breakpoint lookup.
void BM_LoopWindowBodyLine(benchmark::State& s) { BM_LoopInWindow(s, false, true); }
void BM_LoopWindowBodyLineBreakpoint(benchmark::State& s) { BM_LoopInWindow(s, true, true); }

// The loop as tavrun runs it: execute until the end, nothing between.
void BM_LoopTavrun(benchmark::State& state) {
    qProc proc(nullptr);
    qMessageLog log;
    qStringCharSource source(kLoop);
    proc.compile(&source, &log, nullptr, nullptr);
    if (!proc.exModule) {
        state.SkipWithError("no code");
        return;
    }
    proc.exModule->status = 1;
    qLinker::linkModule(*proc.exModule, nullptr, true);
    for (auto _ : state) {
        qLinker::resetRunState(*proc.exModule, true);
        qPlainDraft draft;
        qExecutor ex(&draft, nullptr, nullptr);
        ex.startRun(proc.exModule, ".");
        int runState = 0;
        while (ex.execute(0, &runState) >= 0 && runState != 3) {
        }
        if (!sumIsRight(proc.exModule)) {
            state.SkipWithError("wrong sum");
            return;
        }
    }
}

BENCHMARK(BM_LoopTavrun)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LoopWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LoopWindowBreakpoint)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LoopWindowBodyLine)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LoopWindowBodyLineBreakpoint)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void waitShare() {
    Window w;
    setText(*w.pane(), "WAIT 2\nPRINTLN 1");
    w.p->makeProgram(0);
    // The window's first paints and its activation guard are over before
    // the measure: it is of the run, not of the window's start.
    {
        QEventLoop settle;
        QTimer::singleShot(400, &settle, &QEventLoop::quit);
        settle.exec();
    }
    const double cpu0 = cpuSeconds();
    QElapsedTimer t;
    t.start();
    w.p->runProgram();
    w.runToEnd();
    const double wall = t.elapsed() / 1000.0;
    const double cpu = cpuSeconds() - cpu0;
    std::printf("WAIT 2: %.3f s wall, %.3f s CPU, %.2f%% of one core\n", wall, cpu, 100.0 * cpu / wall);
}

// Input latency: a second thread posts Page Down and Up keys to the module pane
// and clicks on the Report and Draft tabs at random moments; the latency
// of one is the time from its posting to the first paint of the widget
// that shows its effect.
struct LatencyProbe : QObject {
    std::mutex m;
    std::vector<double> samples;
    std::vector<double> toDelivery;  // posting to the input's delivery
    QElapsedTimer clock;
    int64_t deliveredAt[2] = {0, 0};
    std::atomic<int64_t> postedAt[2] = {-1, -1};  // per target: 0 pane, 1 document
    bool delivered[2] = {false, false};
    QWidget* targets[3] = {};  // pane, report, draft
    QWidget* tabs = nullptr;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == tabs && e->type() == QEvent::MouseButtonRelease) {
            delivered[1] = true;
            deliveredAt[1] = clock.nsecsElapsed();
        }
        if (o == targets[0] && e->type() == QEvent::KeyPress) {
            delivered[0] = true;
            deliveredAt[0] = clock.nsecsElapsed();
        }
        if (e->type() == QEvent::Paint) {
            const int k = o == targets[0] ? 0 : (o == targets[1] || o == targets[2]) ? 1 : -1;
            if (k >= 0 && delivered[k] && postedAt[k] >= 0) {
                std::lock_guard<std::mutex> g(m);
                samples.push_back((clock.nsecsElapsed() - postedAt[k]) / 1e6);
                toDelivery.push_back((deliveredAt[k] - postedAt[k]) / 1e6);
                postedAt[k] = -1;
                delivered[k] = false;
            }
        }
        return false;
    }
};

void inputLatency(bool printing) {
    Window w;
    std::string text = printing ? "s = 0\nFOR i = 1 TO 1000000000\n\x10\x14s = s + i * 0.5\n\x10\x15PRINTLN s\n"
                                : "s = 0\nFOR i = 1 TO 1000000000 DO s = s + i * 0.5\n";
    for (int k = 0; k < 3000; ++k) text += "`` filler line " + std::to_string(k) + "\n";
    setText(*w.pane(), text);
    w.p->focusCurrentEditor();
    w.p->makeProgram(0);
    LatencyProbe probe;
    probe.clock.start();
    probe.targets[0] = zPaneSurfaceOf(w.pane());
    probe.targets[1] = zPaneSurfaceOf(w.p->report);
    probe.targets[2] = zPaneSurfaceOf(w.p->draft);
    QTabBar* bar = w.p->documentTabs->widget()->findChild<QTabBar*>();
    if (!bar) bar = qobject_cast<QTabBar*>(w.p->documentTabs->widget());
    probe.tabs = bar;
    for (QWidget* t : probe.targets) t->installEventFilter(&probe);
    if (bar) bar->installEventFilter(&probe);
    // Events made here first, so that Qt's default input devices exist
    // before the poster thread makes its own events.
    {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QMouseEvent mouse(QEvent::MouseButtonPress, QPointF(), QPointF(), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
    }
    // Where the tabs are, found here: the poster thread touches no widget.
    QPoint tabAt[2], tabGlobal[2];
    for (int k = 0; k < 2 && bar; ++k) {
        tabAt[k] = bar->tabRect(k).center();
        tabGlobal[k] = bar->mapToGlobal(tabAt[k]);
    }
    // The tab shown, kept by the window's thread for the poster's clicks.
    std::atomic<int> shownTab{bar ? bar->currentIndex() : 0};
    if (bar) QObject::connect(bar, &QTabBar::currentChanged, bar, [&](int i) { shownTab = i; });
    std::atomic<bool> stop{false};
    std::thread poster([&] {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> gap(30, 120);
        int n = 0, keys = 0;
        while (!stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(gap(rng)));
            if (stop) break;
            const bool key = (n++ % 2) == 0;
            const int k = key ? 0 : 1;
            if (probe.postedAt[k] >= 0) continue;  // the last one not shown yet
            probe.postedAt[k] = probe.clock.nsecsElapsed();
            // Every input changes what is shown (a key or a click that
            // changed nothing would wait for an unrelated paint): the keys
            // page down and back up inside the text, a click is on the tab
            // not shown.
            if (key) {
                const Qt::Key page = (keys++ / 4) % 2 == 0 ? Qt::Key_PageDown : Qt::Key_PageUp;
                QCoreApplication::postEvent(probe.targets[0], new QKeyEvent(QEvent::KeyPress, page, Qt::NoModifier));
                QCoreApplication::postEvent(probe.targets[0], new QKeyEvent(QEvent::KeyRelease, page, Qt::NoModifier));
            } else if (bar) {
                const int tab = 1 - shownTab.load();
                QCoreApplication::postEvent(bar, new QMouseEvent(QEvent::MouseButtonPress, tabAt[tab], tabGlobal[tab],
                                                                 Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
                QCoreApplication::postEvent(bar, new QMouseEvent(QEvent::MouseButtonRelease, tabAt[tab],
                                                                 tabGlobal[tab], Qt::LeftButton, Qt::NoButton,
                                                                 Qt::NoModifier));
            }
        }
    });
    w.p->runProgram();
    QEventLoop loop;
    QTimer::singleShot(8000, &loop, &QEventLoop::quit);
    loop.exec();
    stop = true;
    poster.join();
    const bool stillRunning = w.p->running != 0;
    w.p->stopProgram(1);
    std::vector<double> s, d;
    {
        std::lock_guard<std::mutex> g(probe.m);
        s = probe.samples;
        d = probe.toDelivery;
    }
    std::sort(s.begin(), s.end());
    std::sort(d.begin(), d.end());
    if (s.empty()) {
        std::printf("input latency%s: no samples\n", printing ? " (printing)" : "");
        return;
    }
    auto pct = [&](double q) { return s[std::min(s.size() - 1, std::size_t(q * (s.size() - 1) + 0.5))]; };
    std::printf("input latency%s: %zu samples, p50 %.1f ms, p99 %.1f ms, max %.1f ms (program %s)\n",
                printing ? " (printing a line per turn)" : "", s.size(), pct(0.5), pct(0.99), s.back(),
                stillRunning ? "still running" : "ended");
    std::printf("  of which posting to delivery: p50 %.1f ms, p99 %.1f ms\n", d[d.size() / 2],
                d[std::min(d.size() - 1, std::size_t(0.99 * (d.size() - 1) + 0.5))]);
}

// A make of a program just opened: 50 modules of 2,000 lines, no stored
// code, against qProc::compile alone on the same texts.
void makeOfFiftyModules() {
    std::vector<std::string> texts;
    for (int m = 0; m < 50; ++m) {
        std::string t = "FUNCTION f";
        t += std::to_string(m);
        t += "(x) = x + ";
        t += std::to_string(m);
        t += "\n";
        for (int k = 1; k < 2000; ++k) {
            t += 'v';
            t += std::to_string(k % 97);
            t += " = ";
            t += std::to_string(k);
            t += " * 2 + v";
            t += std::to_string((k + 1) % 97);
            t += '\n';
        }
        texts.push_back(t);
    }
    QElapsedTimer t;
    t.start();
    for (const std::string& text : texts) {
        qProc proc(nullptr, 1);
        qMessageLog log;
        qStringCharSource source(text);
        proc.compile(&source, &log, nullptr, nullptr);
        if (!proc.exModule) std::printf("a module did not compile\n");
    }
    const double compileOnly = t.nsecsElapsed() / 1e6;

    Window w;
    setText(*w.pane(), "x = 1\n");
    for (int m = 0; m < 50; ++m) {
        std::string name = "m";
        name += std::to_string(m);
        std::string path = "/nonexistent/";
        path += name;
        path += ".tav";
        w.p->moduleList->insertEntry(m, name.c_str(), path.c_str());
    }
    // The module texts as the program file's reader would load them.
    w.p->openModuleHandler = [&](qModuleEntry* e) {
        const int index = std::stoi(e->name.substr(1));
        e->editor = w.p->makeModuleEditor();
        setText(*w.p->editorPane(e->editor.get()), texts[std::size_t(index)]);
        return 1;
    };
    t.restart();
    const int ok = w.p->makeProgram(0);
    const double make = t.nsecsElapsed() / 1e6;
    std::printf("make of 50 modules / 100,000 lines: %.1f ms (ok %d); qProc::compile alone: %.1f ms; ratio %.2f\n",
                make, ok, compileOnly, make / compileOnly);
}

// ---- the loop against tavrun, interleaved

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// One tavrun process on a module file, its standard output kept; the wall
// time from the spawn to its end, -1 when it failed.
double tavrunProcess(const std::string& tavrun, const std::string& module, std::string& out) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = {const_cast<char*>(tavrun.c_str()), const_cast<char*>(module.c_str()), nullptr};
    pid_t pid = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = posix_spawn(&pid, tavrun.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    out.clear();
    char buf[256];
    ssize_t n = 0;
    while (rc == 0 && (n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, std::size_t(n));
    ::close(fds[0]);
    int status = 0;
    if (rc != 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    const double ms = msSince(t0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// The loop run in this process as tavrun's runner runs it: compiled and
// linked once, then reset, started and executed to its end each time.
struct InProcessLoop {
    qProc proc{nullptr};
    qMessageLog log;
    bool ready = false;
    InProcessLoop() {
        qStringCharSource source(kLoop);
        proc.compile(&source, &log, nullptr, nullptr);
        if (!proc.exModule) return;
        proc.exModule->status = 1;
        ready = qLinker::linkModule(*proc.exModule, nullptr, true);
    }
    double run() {
        qLinker::resetRunState(*proc.exModule, true);
        qPlainDraft draft;
        qExecutor ex(&draft, nullptr, nullptr);
        const auto t0 = std::chrono::steady_clock::now();
        ex.startRun(proc.exModule, ".");
        int runState = 0;
        while (ex.execute(0, &runState) >= 0 && runState != 3) {
        }
        const double ms = msSince(t0);
        return sumIsRight(proc.exModule) ? ms : -1;
    }
};

struct Series {
    const char* name;
    std::vector<double> ms;
    double median() const {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double min() const { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
};

int compareWithTavrun(int rounds, const std::string& tavrun) {
    cpu_set_t set;
    CPU_ZERO(&set);
    const bool affinity = sched_getaffinity(0, sizeof set, &set) == 0;
    const int cpus = affinity ? CPU_COUNT(&set) : -1;
    if (cpus == 1) {
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set)) std::printf("pinned to CPU %d\n", c);
    } else {
        std::printf("not pinned (%d CPUs allowed): rounds may land on different cores\n", cpus);
    }
    const std::string dir = QDir::tempPath().toStdString();
    const std::string loopFile = dir + "/tav_progrun_loop.tvm", emptyFile = dir + "/tav_progrun_empty.tvm";
    std::ofstream(loopFile) << kLoop;
    std::ofstream(emptyFile) << "x = 1\n";

    Window w;
    setText(*w.pane(), kLoop);
    InProcessLoop inProcess;
    if (!inProcess.ready || !w.p->makeProgram(0)) {
        std::printf("the loop did not compile or link\n");
        return 1;
    }
    Series start{"tavrun process, start and end only (x = 1)", {}};
    Series process{"tavrun process", {}};
    Series loop{"tavrun's loop in this process", {}};
    Series window{"program window run", {}};
    std::string out;
    auto one = [&](int which) -> bool {
        double ms = -1;
        switch (which) {
        case 0:
            ms = tavrunProcess(tavrun, loopFile, out);
            if (out.find("2.5") == std::string::npos) ms = -1;
            if (ms >= 0) process.ms.push_back(ms);
            break;
        case 1:
            ms = inProcess.run();
            if (ms >= 0) loop.ms.push_back(ms);
            break;
        case 2: {
            w.p->draft->output().clear();
            const auto t0 = std::chrono::steady_clock::now();
            w.p->runProgram();
            w.runToEnd();
            ms = msSince(t0);
            if (!sumIsRight(w.p->mainModule->proc->exModule)) ms = -1;
            if (ms >= 0) window.ms.push_back(ms);
            break;
        }
        default:
            ms = tavrunProcess(tavrun, emptyFile, out);
            if (ms >= 0) start.ms.push_back(ms);
            break;
        }
        return ms >= 0;
    };
    // A first round of each, not counted: caches, the window's first paints.
    for (int k = 0; k < 4; ++k)
        if (!one(k)) {
            std::printf("measure %d failed (tavrun: %s)\n", k, tavrun.c_str());
            return 1;
        }
    start.ms.clear();
    process.ms.clear();
    loop.ms.clear();
    window.ms.clear();
    for (int r = 0; r < rounds; ++r) {
        // The order turns each round, so that no measure always follows
        // the same one.
        for (int k = 0; k < 4; ++k) one((k + r) % 4);
    }
    std::printf("%d interleaved rounds (ms):\n", rounds);
    for (const Series* s : {&start, &process, &loop, &window})
        std::printf("  %-46s median %7.1f  min %7.1f\n", s->name, s->median(), s->min());
    std::printf("window / tavrun process:        median %.3f  min %.3f\n", window.median() / process.median(),
                window.min() / process.min());
    std::printf("window / tavrun's loop in here: median %.3f  min %.3f\n", window.median() / loop.median(),
                window.min() / loop.min());
    // Paired in their round, the ratios do not mix the machine's fast and
    // slow states.
    auto paired = [&](const Series& other, const char* name) {
        Series ratio{name, {}};
        std::printf("per round, %s:", name);
        for (std::size_t i = 0; i < std::min(window.ms.size(), other.ms.size()); ++i) {
            ratio.ms.push_back(window.ms[i] / other.ms[i]);
            std::printf(" %.2f", ratio.ms.back());
        }
        std::printf("  (median %.3f)\n", ratio.median());
    };
    paired(process, "window / tavrun process");
    paired(loop, "window / tavrun's loop in here");
    std::remove(loopFile.c_str());
    std::remove(emptyFile.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    zApp::instance();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--compare-tavrun=", 0) == 0) {
            std::string tavrun = TAV_TAVRUN_PATH;
            for (int j = 1; j < argc; ++j)
                if (std::strncmp(argv[j], "--tavrun=", 9) == 0) tavrun = argv[j] + 9;
            return compareWithTavrun(std::max(1, std::atoi(a.c_str() + 17)), tavrun);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    waitShare();
    inputLatency(false);
    inputLatency(true);
    makeOfFiftyModules();
    return 0;
}
