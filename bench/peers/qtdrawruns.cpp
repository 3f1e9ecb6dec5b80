// The plain-Qt peer of an equation row's painting: QPainter::drawText of
// the same runs at the same places into an image of the same size, each
// run's font made once beforehand. Its own file, since Qt's qRgb function
// and the document model's colour record share a name.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <string>
#include <vector>

struct qtPeerRun {
    int x, top;
    std::string bytes;
    std::string face;
    int pixels;
    bool italic, bold;
};

void qtPeerDrawRuns(benchmark::State& state, const std::vector<qtPeerRun>& runs, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    struct Prepared {
        QFont font;
        int x, baseline;
        QString text;
    };
    std::vector<Prepared> prepared;
    for (const qtPeerRun& r : runs) {
        QFont f(QString::fromStdString(r.face));
        f.setPixelSize(r.pixels);
        f.setItalic(r.italic);
        f.setBold(r.bold);
        prepared.push_back({f, r.x, r.top + QFontMetrics(f).ascent(), QString::fromLatin1(r.bytes.data(), int(r.bytes.size()))});
    }
    QPainter p(&image);
    p.setPen(Qt::black);
    for (auto _ : state)
        for (const Prepared& r : prepared) {
            p.setFont(r.font);
            p.drawText(r.x, r.baseline, r.text);
        }
}
