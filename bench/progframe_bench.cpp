// The program windows in their frame, offscreen: two windows with 50 module
// tabs each (and 50 module entries in the Window menu). Switching the active
// window (the activation hands it the menus, the bars and the module menu;
// what that leaves to paint is painted), the menu states as a menu opens,
// and closing an unchanged window through its close box until it is gone.
// Run in a Release build: QT_QPA_PLATFORM=offscreen bench/progframe_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "bench/frame_bench_util.h"
#include "program/panes/qtabctrl.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"

namespace {

constexpr int kModules = 50;

struct Bench : FrameBench {
    Bench() : FrameBench("tavoret_progframe_bench", false) { zApp::instance().processEvents(); }

    // A window with kModules module tabs and their editors.
    qProgram* window() {
        qProgram* p = frame.newProgram();
        if (!p) return nullptr;
        for (int i = 0; i < kModules; ++i) {
            const std::string name = "Module" + std::to_string(i);
            p->moduleList->insertEntry(i, name.c_str(), (dir + name + ".tav").c_str());
            p->moduleList->entries[std::size_t(i)]->editor = p->makeModuleEditor();
        }
        p->rebuildModuleTabs();
        p->rebuildModuleMenu(true);
        p->moduleList->modified = 0;  // as read from its file: nothing to save
        zApp::instance().processEvents();
        return p;
    }
    std::pair<qProgram*, qProgram*> twoWindows(benchmark::State& state) {
        qProgram* one = window();
        qProgram* two = window();
        if (one && two) return {one, two};
        state.SkipWithError("no window");
        closeBoth(one, two);
        return {nullptr, nullptr};
    }
    void closeBoth(qProgram* one, qProgram* two) {
        for (qProgram* p : {one, two})
            if (p) frame.destroyProgram(p);
        zApp::instance().processEvents();
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

// The MDI area activates the other window: its activation notice hands
// it the menus, the bars and the module menu (timed), then what the switch
// left to paint is painted (not timed: BM_SwitchAndPaint times both).
void switchWindows(benchmark::State& state, bool timePaint) {
    Bench& b = bench();
    auto [one, two] = b.twoWindows(state);
    if (!one) return;
    bool toOne = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        b.frame.activateChild(toOne ? one : two);
        auto end = std::chrono::steady_clock::now();
        zApp::instance().processEvents();
        if (timePaint) end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (b.frame.activeProgram() != (toOne ? one : two)) {
            state.SkipWithError("not activated");
            break;
        }
        toOne = !toOne;
    }
    b.closeBoth(one, two);
}

void BM_SwitchActiveWindow(benchmark::State& state) { switchWindows(state, false); }
BENCHMARK(BM_SwitchActiveWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SwitchAndPaint(benchmark::State& state) { switchWindows(state, true); }
BENCHMARK(BM_SwitchAndPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UpdateMenus(benchmark::State& state) {
    Bench& b = bench();
    auto [one, two] = b.twoWindows(state);
    if (!one) return;
    one->moduleTabs->selectKey(kModules / 2);
    for (auto _ : state) two->updateMenus(), one->updateMenus();
    state.SetItemsProcessed(state.iterations() * 2);
    b.closeBoth(one, two);
}
BENCHMARK(BM_UpdateMenus)->Unit(benchmark::kMicrosecond);

// From the close box to the window destroyed, the other one active.
void BM_CloseUnchangedWindow(benchmark::State& state) {
    Bench& b = bench();
    qProgram* stays = b.window();
    for (auto _ : state) {
        qProgram* p = b.window();
        if (!p) {
            state.SkipWithError("no window");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        p->close();
        zApp::instance().processEvents();
        const auto end = std::chrono::steady_clock::now();
        if (b.frame.programWindows().size() != 1) {
            for (const qUIRequest& r : b.ui.requests()) std::fprintf(stderr, "%s\n", r.text.c_str());
            state.SkipWithError("not closed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    b.frame.destroyProgram(stays);
    zApp::instance().processEvents();
}
BENCHMARK(BM_CloseUnchangedWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
