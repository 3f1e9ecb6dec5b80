// The ink bitmap display: glyph outlines filled pixel by pixel.
#include "platform/qt/zinkdisplay.h"

#include <QPainter>
#include <QPainterPath>

#include "platform/qt/zqt_p.h"

// Fills each glyph's outline at a running pen position. The point x, y is the top left of the
// text, so outlines, which are relative to the baseline, move down by the ascent.
void zInkBitmapDisplay::textOut(int x, int y, std::string_view text) {
    if (!painter_ || text.empty()) return;
    const zFont::Impl& fi = font().impl();
    if (!fi.raw().isValid()) return;
    painter_->save();
    painter_->setRenderHint(QPainter::Antialiasing, false);
    int pen = 0;
    if (backMode() == zBackMode::Opaque) {
        // The background needs the whole width first: advances 5, 7 and 6 fill 18 pixels.
        for (unsigned char b : text) pen += fi.advance[b];
        painter_->fillRect(QRect(x, y, pen, fi.metrics.height), zToQColor(backColor()));
        pen = 0;
    }
    const QColor ink = zToQColor(textColor());
    for (unsigned char b : text) {
        const QPainterPath outline = fi.raw().pathForGlyph(fi.fontFace->glyph[b]);
        painter_->fillPath(outline.translated(x + pen, y + fi.metrics.ascent), ink);
        pen += fi.advance[b];
    }
    painter_->restore();
}
