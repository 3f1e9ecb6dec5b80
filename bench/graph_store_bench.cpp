// Graphs in a Report: 200 frozen graphs of 10^4 points each (Y and X) have
// their file records written into one file and read back into new graphs,
// against plain stdio writing and reading the same bytes (target: within
// 2x); and each graph's RTF picture - the recording in twips, rendered to a
// 300-dpi PNG and written as hex - timed per graph (target: under 30 ms),
// with the share of the PNG rendering and encoding. Medians of several
// runs (one for the pictures); the file goes to $TMPDIR (or /tmp).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/objects/qpngencode.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qrtfout.h"
#include "interp/qalloc.h"
#include "foundation/qstream.h"
#include "interp/qvar.h"
#include "platform/qt/zdisplay.h"
#include "views/window/qgraph.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

constexpr int kGraphs = 200;
constexpr uint32_t kPoints = 10000;
constexpr int kRuns = 5;

qVar* vector(const char* name, uint32_t n, double scale) {
    qVar* v = qVar::allocate();
    int err = 0;
    v->initShaped(VK_VARIABLE, VT_REAL, 1, &n, &err);
    for (uint32_t i = 0; i < n; ++i) v->data->realData()[i] = scale * double(i % 977) / 977.0;
    v->name = qStrDup(name);
    v->flags = VF_PROGRAM;
    return v;
}

}  // namespace

int main() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    zMeasureDisplay ensureApplication;
    fillFontList();
    qDocInfo info;
    enterDefaultDocumentFonts(info.fontTable);
    zBitmap bitmap(300, 200);
    zBitmapDisplay display(bitmap);
    attachDocumentDisplays(info, &display);
    info.xScale = info.yScale = 96 / 25.4;

    qVar* y = vector("y", kPoints, 2.0);
    qVar* x = vector("x", kPoints, 100.0);
    std::vector<std::unique_ptr<qGraph>> graphs;
    for (int i = 0; i < kGraphs; ++i) {
        qVar* ys[] = {y};
        qVar* xs[] = {x};
        graphs.push_back(std::make_unique<qGraph>(&info, ys, xs, nullptr, nullptr, 1));
    }
    const char* t = std::getenv("TMPDIR");
    const std::string path =
        std::string(t && *t ? t : "/tmp") + "/tavoret_graph_bench_" + std::to_string(getpid()) + ".bin";

    // Writing: the graphs' records, then stdio writing the same bytes in
    // one piece per graph.
    std::vector<double> writeMs, stdioWriteMs, readMs, stdioReadMs;
    std::vector<std::vector<char>> pieces(kGraphs);
    long total = 0;
    for (int run = 0; run < kRuns; ++run) {
        auto a = Clock::now();
        {
            qFileStream s(path, 'w');
            for (auto& g : graphs) g->write(s);
            s.close();
        }
        writeMs.push_back(ms(a, Clock::now()));
    }
    {
        // The bytes each record took, for the stdio peers.
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        total = std::ftell(f);
        std::fclose(f);
        for (int i = 0; i < kGraphs; ++i) pieces[i].resize(std::size_t(total / kGraphs));
    }
    for (int run = 0; run < kRuns; ++run) {
        auto a = Clock::now();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        for (const auto& p : pieces) std::fwrite(p.data(), 1, p.size(), f);
        std::fclose(f);
        stdioWriteMs.push_back(ms(a, Clock::now()));
    }
    {
        qFileStream s(path, 'w');
        for (auto& g : graphs) g->write(s);
    }
    for (int run = 0; run < kRuns; ++run) {
        std::vector<std::unique_ptr<qGraph>> back;
        auto a = Clock::now();
        {
            qFileStream s(path, 'r');
            for (int i = 0; i < kGraphs; ++i) {
                back.push_back(std::make_unique<qGraph>(&info));
                if (!back.back()->read(s)) {
                    std::fprintf(stderr, "graph %d did not read\n", i);
                    return 1;
                }
            }
        }
        readMs.push_back(ms(a, Clock::now()));
    }
    for (int run = 0; run < kRuns; ++run) {
        // Into new buffers, as a reader must: each record's data where it
        // will stay.
        std::vector<std::unique_ptr<char[]>> into;
        auto a = Clock::now();
        std::FILE* f = std::fopen(path.c_str(), "rb");
        for (const auto& p : pieces) {
            into.emplace_back(new char[p.size()]);
            if (std::fread(into.back().get(), 1, p.size(), f) != p.size()) return 1;
        }
        std::fclose(f);
        stdioReadMs.push_back(ms(a, Clock::now()));
    }
    std::remove(path.c_str());
    const double w = median(writeMs), sw = median(stdioWriteMs), r = median(readMs), sr = median(stdioReadMs);
    std::printf("Report of %d frozen graphs of %u points (Y and X), %.1f MB\n", kGraphs, kPoints, total / 1e6);
    std::printf("  write  %8.2f ms   stdio %8.2f ms   ratio %.2f (target <= 2)\n", w, sw, w / sw);
    std::printf("  read   %8.2f ms   stdio %8.2f ms   ratio %.2f (target <= 2)\n", r, sr, r / sr);

    // RTF: every graph's picture; the PNG part timed on its own.
    std::vector<double> rtfMs, pngMs;
    for (int run = 0; run < 1; ++run) {
        std::size_t bytes = 0;
        auto a = Clock::now();
        for (auto& g : graphs) {
            qRtfOut out;
            g->writeRtf(out);
            bytes += out.text().size();
        }
        rtfMs.push_back(ms(a, Clock::now()) / kGraphs);
        double png = 0;
        for (auto& g : graphs) {
            qMetafilePict picture;
            zSize goal;
            if (!g->recordPicture(picture, goal)) return 1;
            std::vector<uint8_t> encoded;
            auto b = Clock::now();
            renderMetafilePng(*picture.metafile, picture.pngWidth, picture.pngHeight, encoded);
            png += ms(b, Clock::now());
        }
        pngMs.push_back(png / kGraphs);
        if (bytes == 0) return 1;
    }
    const double rtf = median(rtfMs), png = median(pngMs);
    std::printf("RTF picture per graph %.2f ms (target < 30), PNG rendering and encoding %.2f ms (%.0f%%)\n", rtf,
                png, 100.0 * png / rtf);
    graphs.clear();
    qVar::destroy(y);
    qVar::destroy(x);
    return 0;
}
