// The plain-Qt peer of an image's pixels: a loop mapping each value of a
// matrix through a 256-entry colour table into a QImage of the same size,
// the level computed as the image computes it. Its own file, since Qt's
// qRgb function and the document model's colour record share a name.
#include <benchmark/benchmark.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

void qtPeerMapImage(benchmark::State& state, const std::vector<const double*>& rows, int width, double from,
                    double to) {
    QImage image(width, int(rows.size()), QImage::Format_RGB32);
    uint32_t table[256];
    for (int k = 0; k < 256; ++k) table[k] = 0xff000000u | uint32_t(k) << 16 | uint32_t(k) << 8 | uint32_t(k);
    const double span = to - from;
    for (auto _ : state) {
        for (int y = 0; y < int(rows.size()); ++y) {
            // Row 0 at the bottom, as the image lays it.
            auto* line = reinterpret_cast<uint32_t*>(image.scanLine(int(rows.size()) - 1 - y));
            const double* p = rows[std::size_t(y)];
            for (int x = 0; x < width; ++x) {
                const double v = p[x];
                int level = 0;
                if (!(span > 0) || !(v > from)) level = 0;
                else if (v >= to) level = 255;
                else level = std::min(int(std::floor((v - from) / span * 256)), 255);
                line[x] = table[level];
            }
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
