// The Graph dialog, offscreen: built, filled and shown over a graph of 32
// traces (target: under 50 ms), and the work of its Scales button - the
// table applied, the working copy laid out and both automatic ranges and
// steps computed - on a graph of 10^5 points (target: under 20 ms). Best
// and median of 20 runs, the first apart (it makes the fonts).
//
// Run in a gcc Release build: ./graphdialog_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdocinfo.h"
#include "interp/qalloc.h"
#include "interp/qvar.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zdisplay.h"
#include "views/window/qgraph.h"
#include "views/window/qgrapheditdlg.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

qVar* vector(const char* name, uint32_t n, double scale) {
    qVar* v = qVar::allocate();
    int err = 0;
    v->initShaped(VK_VARIABLE, VT_REAL, 1, &n, &err);
    for (uint32_t i = 0; i < n; ++i) v->data->realData()[i] = scale * double(i % 977) / 977.0;
    v->name = qStrDup(name);
    v->flags = VF_PROGRAM;
    return v;
}

void report(const char* what, const std::function<double()>& run) {
    std::vector<double> t;
    double first = 0;
    for (int i = 0; i < 21; ++i) {
        const double elapsed = run();
        if (i == 0) first = elapsed;
        else t.push_back(elapsed);
    }
    std::sort(t.begin(), t.end());
    std::printf("%-44s best %.2f ms, median %.2f ms (first %.2f ms)\n", what, t.front(), t[t.size() / 2], first);
}

}  // namespace

int main() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    zApp::instance();
    zMeasureDisplay ensureApplication;
    fillFontList();
    qDocInfo info;
    enterDefaultDocumentFonts(info.fontTable);
    zBitmap bitmap(300, 200);
    zBitmapDisplay display(bitmap);
    attachDocumentDisplays(info, &display);
    info.xScale = info.yScale = 96 / 25.4;

    // 32 traces of 100 points each.
    std::vector<qVar*> vars;
    std::vector<qVar*> ys, xs;
    for (int i = 0; i < qGraph::MAX_TRACES; ++i) {
        const std::string n = "y" + std::to_string(i);
        vars.push_back(vector(n.c_str(), 100, i + 1));
        ys.push_back(vars.back());
    }
    qVar* x = vector("x", 100, 10);
    for (int i = 0; i < qGraph::MAX_TRACES; ++i) xs.push_back(x);
    qGraph full(&info, ys.data(), xs.data(), nullptr, nullptr, qGraph::MAX_TRACES);
    report("Graph dialog of 32 traces built and shown:", [&] {
        const auto t0 = Clock::now();
        qGraphEditDlg d(nullptr, &full, nullptr, false, false);
        d.show();
        zApp::instance().processEvents();
        return ms(t0, Clock::now());
    });

    qVar* big = vector("big", 100000, 3);
    qVar* bigX = vector("bigx", 100000, 50);
    qVar* bigY[] = {big};
    qVar* bigXs[] = {bigX};
    qGraph large(&info, bigY, bigXs, nullptr, nullptr, 1);
    qGraphEditDlg dlg(nullptr, &large, nullptr, false, false);
    report("Scales button's layout on 10^5 points:", [&] {
        const auto t0 = Clock::now();
        dlg.prepareScales();
        return ms(t0, Clock::now());
    });

    for (qVar* v : vars) qVar::destroy(v);
    for (qVar* v : {x, big, bigX}) qVar::destroy(v);
    return 0;
}
