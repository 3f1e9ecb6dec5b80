// Opening a program in its window: a program of 50 modules and 100,000
// lines in all, every module and the main module with its code stored,
// from the file to the window's first paint (offscreen). The module texts
// stay on the disk until a module is opened; their lists and code are read.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "doceditor/qdocumentrecord.h"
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

// Writes a program file at path: lines of text (functions in a module,
// assignments in the main module), compiled, with the given module files.
bool writeProgram(const std::string& path, int lines, const std::string& prefix, bool functions,
                  const std::vector<std::string>& modules) {
    qDocumentRecord report, draft;
    draft.makeDraft();
    auto main = std::make_unique<qModuleEntry>(nullptr, nullptr, nullptr, 1700, nullptr);
    main->subModules = std::make_unique<qModuleList>(nullptr, main.get(), 1, 1700);
    for (const std::string& m : modules) main->subModules->insertEntry(main->subModules->count(), nullptr, m.c_str());
    auto text = std::make_unique<qTextRecord>();
    qTextRecord* t = text.get();
    main->editor = std::move(text);
    t->text.suspendRecording();
    for (int i = 0; i < lines; ++i) {
        const std::string n = prefix + std::to_string(i);
        const std::string line = functions ? "FUNCTION " + n + "(x) = SIN(x * " + std::to_string(i) + ") + 1.5e-3"
                                           : n + " = SIN(" + std::to_string(i) + " * 0.5) + 1.5e-3";
        if (i == 0) t->text.insertText(0, 0, line.c_str());
        else t->text.insertLine(i, line.c_str(), int(line.size()));
    }
    t->text.resumeRecording();
    main->proc = std::make_unique<qProc>(main.get(), 0);
    qMessageLog log("M");
    main->proc->compile(&t->text, &log, nullptr, nullptr);
    if (!main->proc->exModule) return false;
    main->proc->exModule->status = 1;
    t->notCompiled = false;
    qProgramParts parts;
    parts.report = &report;
    parts.draft = &draft;
    parts.mainEditor = t;
    parts.moduleList = main->subModules.get();
    parts.mainProc = main->proc.get();
    qProgFileHeader h;
    qProgramWindowState state;
    const int ok = qSaveProgramFile(path, h, state, parts, "", nullptr);
    main->proc.reset();
    return ok != 0;
}

void BM_OpenProgramWindow(benchmark::State& state) {
    qHeadlessUI ui(nullptr);
    qUIScope scope(ui);
    zApp::instance();
    const std::string dir = benchDir();
    std::vector<std::string> modules;
    for (int m = 0; m < kModules; ++m) {
        const std::string name = "m" + std::to_string(m) + ".tav";
        if (!writeProgram(dir + name, kModuleLines, "f" + std::to_string(m) + "_", true, {})) {
            state.SkipWithError("module");
            return;
        }
        modules.push_back(name);
    }
    if (!writeProgram(dir + "main.tav", kMainLines, "y", false, modules)) {
        state.SkipWithError("main");
        return;
    }
    qMDIAppFrame frame("Tavoret");
    qToolBar toolBar(&frame, 28, 30);
    qProgStatusBar statusBar(&frame);
    frame.setClientSize(1000, 800);
    frame.show();
    const qProgramBars bars{&toolBar, &statusBar, nullptr, {}};
    // The toolkit's first window loads fonts and styles: not timed.
    qProgram::openFile(&frame, bars, dir + "main.tav").reset();
    QApplication::processEvents();
    for (auto _ : state) {
        auto w = qProgram::openFile(&frame, bars, dir + "main.tav");
        if (!w || w->moduleList->count() != kModules) {
            state.SkipWithError("open");
            break;
        }
        w->show();
        w->setClientSize(900, 700);
        w->onClientSize(900, 700);
        w->widget()->repaint();
        QApplication::processEvents();
        state.PauseTiming();
        w.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenProgramWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    zApp::instance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
