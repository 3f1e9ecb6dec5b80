// What Tavoret's start-up costs beside the splash's second: the global
// objects (print manager, date texts, equation service, speller, the five
// option objects with their fonts and the block marks' bitmap, the bars),
// reading the settings, placing the frame and reopening the welcome program
// the last session left open; then Exit with the settings written. The
// splash's wait is left out (the clock jumps past it). The target is well
// under 300 ms a start. Run in a Release build with QT_QPA_PLATFORM=offscreen
// from the build folder (the welcome program is apps/Samples/welcome.tav).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "docpane/qdocpane.h"
#include "equations/display/qeqobject.h"
#include "foundation/qtavinfo.h"
#include "platform/qt/zapp.h"
#include "platform/qui.h"
#include "shell/qmain.h"
#include "views/window/qgraph.h"

namespace {

namespace fs = std::filesystem;

std::string welcomePath() {
    for (const char* candidate : {"apps/Samples/welcome.tav", "../apps/Samples/welcome.tav"})
        if (fs::exists(candidate)) return fs::absolute(candidate).string();
    return {};
}

void BM_StartUpAndExit(benchmark::State& state) {
    const std::string welcome = welcomePath();
    if (welcome.empty()) {
        state.SkipWithError("apps/Samples/welcome.tav not built");
        return;
    }
    const std::string home = fs::temp_directory_path().string() + "/tavoret-startup-bench";
    fs::create_directories(home + "/Tavoret");
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    qHeadlessUI ui(nullptr);
    qUIScope scope(ui);
    installDocumentEditorPanes();
    registerViewKinds();
    registerEquationKind();
    int64_t now = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            std::ofstream ini(home + "/Tavoret/Tavoret.ini");
            ini << "[lastfiles]\n[programs]\n" << welcome << "\n";
        }
        state.ResumeTiming();
        qTavInfo info;
        qStartup startup;
        startup.clock = [&now] { return now += 2000; };
        startup.pdfPrinterPath = home + "/print.pdf";
        auto frame = std::make_unique<qMain>(info, startup);
        if (frame->programCount() != 1) state.SkipWithError("the welcome program did not open");
        frame->onClose();
        frame.reset();
    }
    uninstallDocumentEditorPanes();
    fs::remove_all(home);
}
BENCHMARK(BM_StartUpAndExit)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
