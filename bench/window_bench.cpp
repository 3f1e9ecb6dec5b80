// The window toolkit's costs that a user feels: a full repaint of a large
// editor-like pane through zDisplay against plain QPainter doing the same
// work, a one-line scroll of a real pane (offscreen), and a font-server
// hit. Run in a Release build with QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <string>

#include "platform/qt/qfontserver.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zdisplay.h"
#include "ui/qpane.h"
#include "ui/qpanescroller.h"

namespace {

constexpr int kWidth = 1600, kHeight = 1000, kRows = 60, kCells = 200, kRun = 50;

// The remainder is 0 to 89, so the characters run from '!' to 'z' and hold no space or control
// character. Row 1 starts at '!' + 7, which is '('.
std::string rowText(int row) {
    std::string s;
    for (int i = 0; i < kCells; ++i) s += static_cast<char>('!' + (row * 7 + i * 13) % 90);
    return s;
}

struct Style {
    int weight;
    bool italic;
    zColor text, back;
};
// Indexed by the run's number within a row. The font arrays of both repaint benchmarks follow this
// order, so an entry moved here must move there too.
const Style kStyles[4] = {{zFW_NORMAL, false, zRGB(0, 0, 0), zRGB(255, 255, 255)},
                          {zFW_BOLD, false, zRGB(0, 0, 160), zRGB(255, 255, 255)},
                          {zFW_NORMAL, true, zRGB(0, 128, 0), zRGB(240, 240, 240)},
                          {zFW_BOLD, true, zRGB(160, 0, 0), zRGB(255, 255, 200)}};

// 60 rows of 200 cells in four styles (runs of 50), each run filling its
// cells: what a program editor's full repaint does.
void paintThroughDisplay(zDisplay& d, zFont* const fonts[4], const std::vector<std::string>& rows, int cell,
                         int lineHeight) {
    // One acquire and release pair spans the frame, so its cost counts once and not for each of
    // the 240 runs.
    d.acquire();
    d.setBackMode(zBackMode::Opaque);
    for (int r = 0; r < kRows; ++r) {
        const std::string& text = rows[static_cast<std::size_t>(r)];
        for (int k = 0; k < kCells / kRun; ++k) {
            const Style& st = kStyles[k];
            d.selectFont(fonts[k]);
            d.setTextColor(st.text);
            d.setBackColor(st.back);
            // The last run of the last row (k = 3, r = 59) lands at x = 3 * 50 * 8 = 1200, y = 59
            // * 16 = 944. The string_view keeps the cut from copying text.
            d.textOutCells(k * kRun * cell, r * lineHeight, std::string_view(text).substr(k * kRun, kRun), cell);
        }
    }
    d.release();
}

void BM_FullRepaint_zDisplay(benchmark::State& state) {
    zApp::instance();
    zFont f0("Courier New", -13), f1("Courier New", -13, zFW_BOLD), f2("Courier New", -13, zFW_NORMAL, true),
        f3("Courier New", -13, zFW_BOLD, true);
    zFont* fonts[4] = {&f0, &f1, &f2, &f3};
    // The texts are built before the timed loop, so only painting is measured.
    std::vector<std::string> rows;
    for (int r = 0; r < kRows; ++r) rows.push_back(rowText(r));
    const int cell = kWidth / kCells;
    const int lineHeight = kHeight / kRows;
    zBitmap bitmap(kWidth, kHeight);
    zBitmapDisplay d(bitmap);
    for (auto _ : state) {
        paintThroughDisplay(d, fonts, rows, cell, lineHeight);
        benchmark::DoNotOptimize(bitmap.pixel(5, 5));
    }
}
BENCHMARK(BM_FullRepaint_zDisplay)->Unit(benchmark::kMillisecond);

void BM_FullRepaint_PlainQPainter(benchmark::State& state) {
    zApp::instance();
    QFont fonts[4];
    for (int k = 0; k < 4; ++k) {
        fonts[k] = QFont("Liberation Mono");
        fonts[k].setPixelSize(13);
        fonts[k].setBold(kStyles[k].weight >= 600);
        fonts[k].setItalic(kStyles[k].italic);
        // Kerning would shift glyphs within a run, work that the fixed cells of the other
        // benchmark do not have.
        fonts[k].setKerning(false);
    }
    std::vector<QString> rows;
    for (int r = 0; r < kRows; ++r) rows.push_back(QString::fromLatin1(rowText(r).c_str()));
    const int cell = kWidth / kCells;
    const int lineHeight = kHeight / kRows;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        // The painter is made and ended inside the loop, so starting and finishing a paint is part
        // of each measured frame.
        QPainter p(&image);
        for (int r = 0; r < kRows; ++r) {
            for (int k = 0; k < kCells / kRun; ++k) {
                const Style& st = kStyles[k];
                const QRect cells(k * kRun * cell, r * lineHeight, kRun * cell, lineHeight);
                p.fillRect(cells, QColor(zRed(st.back), zGreen(st.back), zBlue(st.back)));
                p.setFont(fonts[k]);
                p.setPen(QColor(zRed(st.text), zGreen(st.text), zBlue(st.text)));
                // drawText takes the baseline and not the top, hence 12 pixels down in a line of
                // 16. mid() makes a new string for each run, and that cost is measured too.
                p.drawText(cells.left(), cells.top() + 12, rows[r].mid(k * kRun, kRun));
            }
        }
        p.end();
        benchmark::DoNotOptimize(image.pixel(5, 5));
    }
}
BENCHMARK(BM_FullRepaint_PlainQPainter)->Unit(benchmark::kMillisecond);

// A pane that paints its visible lines in the editor's way.
class BenchPane : public qPane {
public:
    BenchPane() : qPane(nullptr) {
        for (int r = 0; r < 200; ++r) rows.push_back(rowText(r));
        // These two sizes must agree with the literal 16 and 8 in draw(), which places lines and
        // cells without asking the scroller.
        scroller().lineHeight = 16;
        scroller().columnWidth = 8;
    }
    int draw(const zRect& update) override {
        zDisplay& d = display();
        d.acquire();
        d.selectFont(&font);
        d.setBackMode(zBackMode::Opaque);
        const int first = scroller().firstLine;
        // Paints each line that touches the update, partly covered ones included: 984 to 1000
        // starts at row 61 and stops before row 63. The remainder lets 200 stored texts stand for
        // any number of lines.
        for (int row = update.top / 16; row * 16 < update.bottom; ++row)
            d.textOutCells(0, row * 16, rows[static_cast<std::size_t>((first + row) % 200)], 8);
        d.release();
        return 1;
    }
    zFont font{"Courier New", -13};
    std::vector<std::string> rows;
};

void BM_OneLineScroll(benchmark::State& state) {
    zApp& app = zApp::instance();
    BenchPane pane;
    pane.show();
    pane.setClientSize(kWidth, kHeight);
    pane.scroller().setLineCount(1000000);
    // Lets the events of showing and sizing the pane run before the clock starts.
    for (int i = 0; i < 5; ++i) app.processEvents();
    int dir = 0;
    for (auto _ : state) {
        // Down then up, so the view never reaches an end.
        if ((dir++ & 1) == 0) pane.scroller().lineDown();
        else pane.scroller().lineUp();
    }
}
BENCHMARK(BM_OneLineScroll)->Unit(benchmark::kMicrosecond);

void BM_FontServerHit(benchmark::State& state) {
    zApp::instance();
    zStringVector faces{{"Arial", "Times New Roman", "Courier New", "Symbol"}};
    qFontServer server;
    server.bindFaceCombo(&faces);
    // Fills the server with the eight requests that the timed loop repeats, so the loop measures
    // repeats and not first requests.
    for (int i = 0; i < 8; ++i) server.getFont(i % 3, 10 + i, 255, 0);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(server.getFont(i % 3, 10 + i, 255, 0));
        // Wraps from 7 to 0. The mask must match the count of the loop above, or the timed loop
        // would ask for fonts not requested before.
        i = (i + 1) & 7;
    }
}
BENCHMARK(BM_FontServerHit);

}  // namespace

BENCHMARK_MAIN();
