// Internal to platform_qt: the Qt objects behind the toolkit's classes.
// Only the toolkit's own .cpp files include this header; nothing above the
// toolkit layer may.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QString>
#include <QVector>
#include <string_view>
#include <vector>

#include "platform/qt/zbitmap.h"
#include "platform/qt/zfont.h"
#include "platform/qt/zgeom.h"

// A pane's paint is going on while one of these lives: a widget that
// repaints at once (the status line) must then only ask for a paint, as a
// paint inside another one ends the painter of the window's backing store.
struct zPaintScope {
    zPaintScope();
    ~zPaintScope();
    zPaintScope(const zPaintScope&) = delete;
    zPaintScope& operator=(const zPaintScope&) = delete;
};
bool zInsidePaint();

// A modal dialog is about to run over the top-level window: the focus that
// comes back to a pane of that window when the dialog has ended was brought
// by the dialog's end, not by a click, and the pane's next click acts.
class QWidget;
void zExpectFocusReturn(QWidget* top);
// The dialog ended without the window taking the focus back: nothing is
// expected of it any more.
void zForgetFocusReturn(QWidget* top);

// Draws the polyline's segments with the painter's pen, handed over in
// batches of lines (a repeated point left out): the engine strokes a
// batch's lines one by one, so the pixels are those of the lines drawn
// singly, at a fraction of the calls.
class QPainter;
void zDrawLineBatches(QPainter& painter, const std::vector<zPoint>& points);

// Makes sure a QApplication exists (the measuring display and fonts need
// one even in a program that never opens a window).
void zEnsureApplication();

inline QColor zToQColor(zColor c) { return QColor(zRed(c), zGreen(c), zBlue(c)); }
inline zColor zFromQColor(const QColor& c) { return zRGB(c.red(), c.green(), c.blue()); }
// Edges are held to +-2^29 first: a rectangle from a file or the clipboard
// may have any edges, and the width QRect keeps must not overflow.
inline QRect zToQRect(const zRect& r) {
    constexpr int far = 1 << 29;
    auto held = [](int v) { return v < -far ? -far : v > far ? far : v; };
    const int left = held(r.left), top = held(r.top);
    return QRect(left, top, held(r.right) - left, held(r.bottom) - top);
}
inline zRect zFromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// 1252 text (or symbol bytes for a symbol font) as a QString.
QString zToQString(std::string_view text);
// A QString as the bytes a 1252 text keeps; characters without a byte
// become `replacement` (0: are dropped), and their count goes to `missing`.
std::string zFromQString(const QString& text, int* missing = nullptr, char replacement = 0);
// Display text: valid multi-byte UTF-8 as UTF-8, anything else as 1252.
QString zDisplayText(std::string_view text);

// The face of a font: shared by every zFont of one family, weight and
// slant, holding design metrics in font units.
struct zFontFace {
    QRawFont raw;              // at units-per-em pixels
    double unitsPerEm = 2048;
    double designAdvance[256] = {};
    quint32 glyph[256] = {};
    int winAscent = 0, winDescent = 0;
    int hheaAscender = 0, hheaDescender = 0, hheaLineGap = 0;
    int avgCharWidth = 0, maxAdvance = 0;
    bool fixedPitch = false;
    bool symbol = false;
    uint8_t family = 0;
    QString familyName;
};

struct zBitmap::Impl {
    QImage image;
};

class QWidget;
class zWindow;
// qMOD_ bits of Qt's keyboard modifiers.
uint32_t zModifiersOf(Qt::KeyboardModifiers m);
// The Windows key number of a Qt key; 0 for keys the panes never see.
int zVirtualKey(int key);
// The widget a window draws on.
QWidget* zPaneSurfaceOf(const zWindow* w);
// The Windows scroll code (qSB_) of a QAbstractSlider action; -1 for
// actions without one.
int zScrollCodeOf(int sliderAction);

struct zFont::Impl {
    std::string face;
    int height = 0, pixelSize = 16, weight = 400, escapement = 0;
    bool italic = false, underline = false;
    uint8_t charSet = 0, pitchAndFamily = 0;
    const zFontFace* fontFace = nullptr;
    int advance[256] = {};
    zTextMetrics metrics;
    // The face's outlines at the pixel size, for drawing: made the first
    // time the font draws. Sizing a raw font makes a font engine, which
    // costs more than the rest of the font; a font that only measures
    // (laying a document out, paginating) never needs it.
    const QRawFont& raw() const {
        if (!rawMade) {
            rawMade = true;
            if (fontFace) sizedRaw = fontFace->raw;
            if (sizedRaw.isValid()) sizedRaw.setPixelSize(pixelSize);
        }
        return sizedRaw;
    }

private:
    mutable QRawFont sizedRaw;
    mutable bool rawMade = false;
};
