// The plain-Qt peer of the table's cells: QPainter::drawText of the same
// cell strings at the same pitch into an image of the same size, the font
// made once. Its own file, since Qt's qRgb function and the document
// model's colour record share a name.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

void qtPeerDrawCells(benchmark::State& state, const std::vector<std::string>& cells, int columns, int columnWidth,
                     int pitch, int pixelSize, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font("Liberation Serif");
    font.setPixelSize(pixelSize);
    p.setFont(font);
    std::vector<QString> texts;
    texts.reserve(cells.size());
    for (const std::string& c : cells) texts.push_back(QString::fromLatin1(c.c_str()));
    for (auto _ : state) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const int col = int(i) % columns, row = int(i) / columns;
            const int right = (col + 1) * columnWidth;
            const int w = p.fontMetrics().horizontalAdvance(texts[i]);
            p.drawText(right - w, 40 + row * pitch, texts[i]);
        }
    }
}
