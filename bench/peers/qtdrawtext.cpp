// The plain-Qt peer of the views' number drawing: QPainter::drawText of a
// text into an image, the font made once. Its own file, since Qt's qRgb
// function and the document model's colour record share a name.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

void qtPeerDrawText(benchmark::State& state, const char* text, int pixelSize) {
    QImage image(300, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font("Liberation Sans");
    font.setPixelSize(pixelSize);
    p.setFont(font);
    const QString s = QString::fromLatin1(text);
    for (auto _ : state) p.drawText(150, 40, s);
}
