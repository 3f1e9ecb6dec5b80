// Opening a program in its window: a program of 50 modules and 100,000
// lines in all, every module and the main module with its code stored,
// from the file to the window's first paint (offscreen). The module texts
// stay on the disk until a module is opened; their lists and code are read.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "editors/panes/qeditor.h"
#include "interp/qexmodule.h"
#include "platform/qt/zapp.h"
#include "platform/qui.h"
#include "program/panes/qprogram.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "program/qprogramfile.h"
#include "program/qtextrecord.h"
#include "ui/qmdiframe.h"
#include "ui/qstatusbar.h"
#include "ui/qtoolbar.h"

namespace {

constexpr int kModules = 50;
constexpr int kModuleLines = 1960;
constexpr int kMainLines = 100000 - kModules * kModuleLines;

std::string benchDir() {
    static const std::string dir = [] {
        std::string d = (std::filesystem::temp_directory_path() / "tavoret_program_open_bench").string() + "/";
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// A text of lines: the first `functions` lines one-line functions, the
// rest assignments.
template <class Text>
void fillText(Text& text, int lines, const std::string& prefix, int functions) {
    for (int i = 0; i < lines; ++i) {
        const std::string n = prefix + std::to_string(i);
        const std::string line = i < functions ? "FUNCTION " + n + "(x) = SIN(x * " + std::to_string(i) + ") + 1.5e-3"
                                               : n + " = SIN(" + std::to_string(i) + " * 0.5) + 1.5e-3";
        if (i == 0) text.insertText(0, 0, line.c_str());
        else text.insertLine(i, line.c_str(), int(line.size()));
    }
}

// A module file: its text and its code (the documents of a module file are
// never read when a program loads it).
bool writeModule(const std::string& path, int lines, const std::string& prefix, int functions) {
    auto main = std::make_unique<qModuleEntry>(nullptr, nullptr, nullptr, 1700, nullptr);
    main->subModules = std::make_unique<qModuleList>(nullptr, main.get(), 1, 1700);
    auto text = std::make_unique<qTextRecord>();
    qTextRecord* t = text.get();
    main->editor = std::move(text);
    t->text.suspendRecording();
    fillText(t->text, lines, prefix, functions);
    t->text.resumeRecording();
    main->proc = std::make_unique<qProc>(main.get(), 0);
    qMessageLog log("M");
    main->proc->compile(&t->text, &log, nullptr, nullptr);
    if (!main->proc->exModule) return false;
    main->proc->exModule->status = 1;
    t->notCompiled = false;
    qProgramParts parts;
    parts.mainEditor = t;
    parts.moduleList = main->subModules.get();
    parts.mainProc = main->proc.get();
    qProgFileHeader h;
    const int ok = qSaveProgramFile(path, h, qProgramWindowState{}, parts, "", nullptr);
    main->proc.reset();
    return ok != 0;
}

// The main program, saved by a program window: its text compiled, the
// module files in its list.
bool writeMain(zMDIAppFrame* frame, const qProgramBars& bars, const std::string& path,
               const std::vector<std::string>& modules) {
    qProgram p(frame, bars, nullptr, 0, path);
    qEditor* pane = p.editorPane(p.mainEditor);
    if (!pane) return false;
    fillText(*pane, kMainLines, "y", 0);
    for (const std::string& m : modules) p.moduleList->insertEntry(p.moduleList->count(), nullptr, m.c_str());
    p.mainModule->proc = std::make_unique<qProc>(p.mainModule, 0);
    qMessageLog log("Main");
    p.mainModule->proc->compile(pane, &log, nullptr, nullptr);
    if (!p.mainModule->proc->exModule) return false;
    p.mainModule->proc->exModule->status = 1;
    pane->compiledModule = p.mainModule->proc.get();
    pane->closeUndoStep();
    pane->undoList.markB = pane->undoList.current;
    return p.saveProgram() == 1;
}

// functionsPerModule of each module's lines are one-line functions.
void openProgramWindow(benchmark::State& state, int functionsPerModule) {
    qHeadlessUI ui(nullptr);
    qUIScope scope(ui);
    zApp::instance();
    const std::string dir = benchDir();
    std::vector<std::string> modules;
    for (int m = 0; m < kModules; ++m) {
        const std::string name = "m" + std::to_string(m) + ".tav";
        if (!writeModule(dir + name, kModuleLines, "f" + std::to_string(m) + "_", functionsPerModule)) {
            state.SkipWithError("module");
            return;
        }
        modules.push_back(name);
    }
    qMDIAppFrame frame("Tavoret");
    qToolBar toolBar(&frame, 28, 30);
    qProgStatusBar statusBar(&frame);
    frame.setClientSize(1000, 800);
    frame.show();
    const qProgramBars bars{&toolBar, &statusBar, nullptr, {}};
    if (!writeMain(&frame, bars, dir + "main.tav", modules)) {
        state.SkipWithError("main");
        return;
    }
    // The toolkit's first window loads fonts and styles: not timed.
    qProgram::openFile(&frame, bars, dir + "main.tav").reset();
    zApp::instance().processEvents();
    for (auto _ : state) {
        auto w = qProgram::openFile(&frame, bars, dir + "main.tav");
        if (!w || w->moduleList->count() != kModules) {
            state.SkipWithError("open");
            break;
        }
        w->show();
        w->setClientSize(900, 700);
        w->onClientSize(900, 700);
        // The first paint: every pane drawn what it shows.
        w->invalidate();
        w->updateWindow();
        state.PauseTiming();
        w.reset();
        zApp::instance().processEvents();
        state.ResumeTiming();
    }
}
// A program as programs are written: each module 40 functions and the
// rest statements.
void BM_OpenProgramWindow(benchmark::State& state) { openProgramWindow(state, 40); }
// The extreme: every module line a function of its own (98,000 functions).
void BM_OpenProgramWindowAllFunctions(benchmark::State& state) { openProgramWindow(state, kModuleLines); }
BENCHMARK(BM_OpenProgramWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenProgramWindowAllFunctions)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    zApp::instance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
