// Graphs in a Report: 200 frozen graphs of 10^4 points each (Y and X) have
// their file records written into one file and read back into new graphs,
// against plain stdio writing and reading the same bytes (target: within
// 2x); and each graph's RTF picture - the recording in twips, rendered to a
// 300-dpi PNG and written as hex - timed per graph (target: under 30 ms),
// with the share of the PNG rendering and encoding, each of the two on its
// own; and for one picture, the size and time of deflate's levels over the
// raw and the Up-filtered scanlines (the encoder uses Up at level 6).
// Medians of several runs (one for the pictures); the file goes to $TMPDIR
// (or /tmp).
#include <unistd.h>
#include <zlib.h>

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

// Size and time of deflate's levels over one picture's scanlines, raw
// (filter None) and filtered by Up.
void deflateLevels(qGraph& g) {
    qMetafilePict picture;
    zSize goal;
    if (!g.recordPicture(picture, goal)) return;
    const int w = picture.pngWidth, h = picture.pngHeight;
    zBitmap bitmap(w, h, zRGB(255, 255, 255));
    {
        zBitmapDisplay d(bitmap);
        d.acquire();
        picture.metafile->play(d, {0, 0, w, h});
        d.release();
    }
    const std::size_t row = std::size_t(w) * 3;
    std::vector<uint8_t> raw((row + 1) * h), up((row + 1) * h), rgb(row), above(row, 0);
    for (int y = 0; y < h; ++y) {
        bitmap.rowRgb(y, rgb.data());
        uint8_t* r = raw.data() + (row + 1) * y;
        uint8_t* u = up.data() + (row + 1) * y;
        r[0] = 0;
        u[0] = 2;
        for (std::size_t i = 0; i < row; ++i) r[i + 1] = rgb[i], u[i + 1] = uint8_t(rgb[i] - above[i]);
        above = rgb;
    }
    std::printf("deflate over one %d x %d picture (%zu bytes of scanlines):\n", w, h, raw.size());
    for (int filter = 0; filter < 2; ++filter)
        for (int level : {1, 3, 4, 6, 9}) {
            const std::vector<uint8_t>& in = filter ? up : raw;
            std::vector<double> t;
            uLongf size = 0;
            for (int run = 0; run < kRuns; ++run) {
                std::vector<uint8_t> out(compressBound(uLong(in.size())));
                size = uLongf(out.size());
                auto a = Clock::now();
                if (compress2(out.data(), &size, in.data(), uLong(in.size()), level) != Z_OK) return;
                t.push_back(ms(a, Clock::now()));
            }
            std::printf("  %-4s level %d: %7lu bytes %7.2f ms\n", filter ? "Up" : "None", level,
                        static_cast<unsigned long>(size), median(t));
        }
    // The encoder itself, its rows taken from the bitmap as it goes.
    std::vector<double> t;
    std::vector<uint8_t> png;
    for (int run = 0; run < kRuns; ++run) {
        auto a = Clock::now();
        encodePng(bitmap, png);
        t.push_back(ms(a, Clock::now()));
    }
    std::printf("  encodePng: %zu bytes %.2f ms\n", png.size(), median(t));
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
        double png = 0, render = 0, encode = 0;
        std::size_t pngBytes = 0;
        for (auto& g : graphs) {
            qMetafilePict picture;
            zSize goal;
            if (!g->recordPicture(picture, goal)) return 1;
            std::vector<uint8_t> encoded;
            auto b = Clock::now();
            renderMetafilePng(*picture.metafile, picture.pngWidth, picture.pngHeight, encoded);
            png += ms(b, Clock::now());
            pngBytes += encoded.size();
            // The same two steps apart.
            b = Clock::now();
            zBitmap rendered(picture.pngWidth, picture.pngHeight, zRGB(255, 255, 255));
            {
                zBitmapDisplay d(rendered);
                d.acquire();
                picture.metafile->play(d, {0, 0, picture.pngWidth, picture.pngHeight});
                d.release();
            }
            auto c = Clock::now();
            encodePng(rendered, encoded);
            render += ms(b, c);
            encode += ms(c, Clock::now());
        }
        pngMs.push_back(png / kGraphs);
        std::printf("  PNG of %zu bytes a graph: rendering %.2f ms, encoding %.2f ms\n", pngBytes / kGraphs,
                    render / kGraphs, encode / kGraphs);
        if (bytes == 0) return 1;
    }
    const double rtf = median(rtfMs), png = median(pngMs);
    std::printf("RTF picture per graph %.2f ms (target < 30), PNG rendering and encoding %.2f ms (%.0f%%)\n", rtf,
                png, 100.0 * png / rtf);
    deflateLevels(*graphs[0]);
    graphs.clear();
    qVar::destroy(y);
    qVar::destroy(x);
    return 0;
}
