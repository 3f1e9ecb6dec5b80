// The plain-Qt peer of a graph's line trace: QPainter::drawPolyline of the
// already mapped points into an image of the graph's size, one-pixel
// cosmetic pen, no antialiasing. Its own file, since Qt's qRgb function and
// the document model's colour record share a name.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <vector>

void qtPeerDrawPolyline(benchmark::State& state, const std::vector<int>& xy, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    std::vector<QPoint> points(xy.size() / 2);
    for (std::size_t i = 0; i < points.size(); ++i) points[i] = QPoint(xy[2 * i], xy[2 * i + 1]);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 0));
    for (auto _ : state) p.drawPolyline(points.data(), int(points.size()));
}
