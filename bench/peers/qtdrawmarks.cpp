// The plain-Qt peer of an equation's painting with templates: the same
// glyph runs (QPainter::drawText, each run's font made once beforehand),
// the same strokes (drawLine with a pen of the same width) and the same
// fills at the same places, into an image of the same size. Its own file,
// since Qt's qRgb function and the document model's colour record share a
// name.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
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
struct qtPeerStroke {
    int x0, y0, x1, y1, width;
};
struct qtPeerFill {
    int left, top, right, bottom;
};

void qtPeerDrawMarks(benchmark::State& state, const std::vector<qtPeerRun>& runs, const std::vector<qtPeerStroke>& strokes,
                     const std::vector<qtPeerFill>& fills, int width, int height) {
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
    for (auto _ : state) {
        p.setPen(Qt::black);
        for (const Prepared& r : prepared) {
            p.setFont(r.font);
            p.drawText(r.x, r.baseline, r.text);
        }
        for (const qtPeerFill& f : fills) p.fillRect(QRect(f.left, f.top, f.right - f.left, f.bottom - f.top), Qt::white);
        for (const qtPeerStroke& s : strokes) {
            QPen pen(Qt::black);
            pen.setWidth(s.width <= 1 ? 0 : s.width);
            p.setPen(pen);
            p.drawLine(s.x0, s.y0, s.x1, s.y1);
        }
    }
}
