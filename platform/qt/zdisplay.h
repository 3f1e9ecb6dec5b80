// A display: the drawing state a pane, a bitmap, a printer or a metafile
// draws with, over one drawing engine. It keeps the state the system's
// drawing code was written against: text and background colours, opaque
// or transparent text background, the selected font, the pen, a stack of
// brushes, the raster operation (copy or XOR), window and viewport origins
// and extents, a clip rectangle and the current position.
//
// Geometry: text is placed by the top-left corner of its first cell; a
// rectangle includes its left and top edges and excludes its right and
// bottom; a line stops one pixel before its end point. In opaque mode text
// first fills its cells (advances by font height) with the background
// colour. A font's escapement rotates the text about its origin.
//
// Kinds:
//   zWinDisplay      a pane's window; draws only while the pane paints
//   zBitmapDisplay   a zBitmap in memory
//   zPrinterDisplay  a printer (or a PDF file through the print system)
//   zPdfDisplay      a PDF file
//   zMeasureDisplay  a virtual 600-dpi device that only measures
//   zRecordDisplay   records the calls into a zMetafile, replayable onto
//                    any display at any scale
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qt/zbitmap.h"
#include "platform/qt/zfont.h"
#include "platform/qt/zgeom.h"

class QPainter;
class QPainterPath;
class QPaintDevice;
class zMetafile;
class zRegion;

enum class zBackMode { Transparent = 1, Opaque = 2 };
// Raster operations of pens, brushes and text.
enum class zRop { CopyPen, XorPen, Not };
enum class zPenStyle { Solid, Dash, Dot, Null };

struct zPen {
    zPenStyle style = zPenStyle::Solid;
    int width = 1;  // 0 draws like 1
    zColor color = zRGB(0, 0, 0);
};

struct zBrush {
    bool hollow = false;  // draws nothing
    zColor color = zRGB(255, 255, 255);
    // 0 solid; 1-6 a hatch: lines in the colour, gaps in the display's
    // background colour, an 8 x 8 pattern anchored at the device origin
    // (see zHatchBit).
    uint8_t hatch = 0;
};

// Whether device pixel (x, y) lies on a line of hatch 1 (lines rising to
// the right), 2 (falling to the right), 3 (horizontal and vertical cross),
// 4 (diagonal cross), 5 (horizontal lines) or 6 (vertical lines); true for
// any other hatch (solid).
bool zHatchBit(int hatch, int x, int y);

enum class zDisplayKind { Window, Bitmap, Printer, Pdf, Measure, Record };

class zDisplay {
public:
    virtual ~zDisplay();
    zDisplay(const zDisplay&) = delete;
    zDisplay& operator=(const zDisplay&) = delete;

    zDisplayKind kind() const { return kind_; }

    // Drawing happens between acquire and release (nested pairs count);
    // the first acquire opens the drawing engine and applies the state.
    // Answers false when this display cannot draw now (a window outside
    // its paint, a measuring display): drawing calls then do nothing.
    virtual bool acquire();
    virtual void release();
    bool isDrawing() const { return painter_ != nullptr; }

    // Device resolution in dots per inch, and the drawing surface's size.
    int logPixelsX() const { return dpiX_; }
    int logPixelsY() const { return dpiY_; }
    virtual zSize deviceSize() const { return size_; }

    // State.
    virtual void setTextColor(zColor c);
    virtual void setBackColor(zColor c);
    virtual void setBackMode(zBackMode m);
    // Selects a font (null: the display's default font); answers the one
    // selected before. The caller keeps ownership.
    virtual const zFont* selectFont(const zFont* font);
    virtual void setPen(const zPen& pen);
    virtual void pushBrush(const zBrush& brush);
    virtual void popBrush();  // the bottom brush stays
    virtual void replaceTopBrush(const zBrush& brush);
    virtual void setRop(zRop rop);
    virtual void setWindowOrg(int x, int y);
    virtual void setViewportOrg(int x, int y);
    virtual void setWindowExt(int cx, int cy);
    virtual void setViewportExt(int cx, int cy);
    virtual void setClip(const zRect& r);  // in logical units
    virtual void clearClip();
    // A region as the clip (logical units): rectangles and polygons
    // combined, as the document's selection and line bands need.
    virtual void setClipRegion(const zRegion& r);
    // Back to the state of a new display: black text on white, opaque,
    // the default font, pen and brush, plain copying, no mapping, no clip.
    // A print job starts from it, so that nothing an earlier job left
    // selected (the colour of its last words, its last font) reaches the
    // next one's paper.
    virtual void resetState();
    // The clip's bounding rectangle; the whole surface without a clip.
    zRect clipBox() const;
    bool hasClip() const { return clip_; }
    // While drawing, the logical rectangle outside which nothing drawn can
    // show: the surface mapped back through the current mapping, within
    // the clip. Long runs of repeated drawing leave out what lies beyond
    // it. Not drawing, or recording (a recording is replayed anywhere),
    // every coordinate.
    zRect visibleBox() const;

    zColor textColor() const { return textColor_; }
    zColor backColor() const { return backColor_; }
    zBackMode backMode() const { return backMode_; }
    const zFont& font() const;
    const zPen& pen() const { return pen_; }
    const zBrush& brush() const { return brushes_.back(); }
    std::size_t brushDepth() const { return brushes_.size(); }
    zRop rop() const { return rop_; }
    zPoint windowOrg() const { return winOrg_; }
    zPoint viewportOrg() const { return vpOrg_; }
    zSize windowExt() const { return winExt_; }
    zSize viewportExt() const { return vpExt_; }
    zPoint currentPosition() const { return current_; }

    // Drawing.
    virtual void textOut(int x, int y, std::string_view text);
    // Fixed-pitch text on a cell grid: glyph i at x + i * cell.
    virtual void textOutCells(int x, int y, std::string_view text, int cell);
    virtual void moveTo(int x, int y);
    virtual void lineTo(int x, int y);
    virtual void fillRect(const zRect& r, zColor c);
    virtual void fillRect(const zRect& r);  // with the top brush
    virtual void rectangle(const zRect& r);  // pen outline, brush inside
    virtual void ellipse(const zRect& r);
    virtual void polyline(const std::vector<zPoint>& points);
    virtual void polygon(const std::vector<zPoint>& points);
    virtual void invertRect(const zRect& r);
    virtual void setPixel(int x, int y, zColor c);
    virtual void drawBitmap(int x, int y, const zBitmap& bitmap);
    // The part source of a bitmap (its pixels) with its top left at (x, y).
    virtual void drawBitmapPart(int x, int y, const zBitmap& bitmap, const zRect& source);
    virtual void stretchBitmap(const zRect& dest, const zBitmap& bitmap);
    // Plays a metafile into dest (its frame scaled to fill dest).
    virtual void playMetafile(const zMetafile& metafile, const zRect& dest);
    // Draws an SVG document (its bytes) scaled to fill dest; nothing for
    // bytes that are no SVG document.
    virtual void drawSvg(const zRect& dest, const std::shared_ptr<const std::string>& svg);

    // Measuring with the selected font.
    zSize textExtent(std::string_view text) const;
    int charWidth(uint8_t byte) const;
    const zTextMetrics& textMetrics() const;
    std::vector<zFontDesc> enumFonts(const std::string& face) const { return zFont::enumerate(face); }

    // The engine, while drawing (toolkit internals and benchmarks).
    QPainter* painter() const { return painter_; }

protected:
    zDisplay(zDisplayKind kind, int dpiX, int dpiY);
    // The paint device a first acquire opens (null: none now).
    virtual QPaintDevice* device() { return nullptr; }
    // Opens the engine on an existing painter (window displays in paint).
    void beginOn(QPainter* painter, bool owned);
    void endPainting();
    void applyState();
    void applyTransform();
    void applyRop();

    zDisplayKind kind_;
    int dpiX_, dpiY_;
    zSize size_;
    QPainter* painter_ = nullptr;
    bool ownsPainter_ = false;
    int acquired_ = 0;
    // An extra transform a metafile replay sets: scale and offset applied
    // after the display's own mapping.
    double playScaleX_ = 1, playScaleY_ = 1, playDx_ = 0, playDy_ = 0;

private:
    void drawGlyphs(int x, int y, std::string_view text, int cell);
    void strokeLine(int x0, int y0, int x1, int y1);
    bool strokePixelPolyline(const std::vector<zPoint>& points);
    bool strokeSolidPolyline(const std::vector<zPoint>& points);
    // Fills a path (logical coordinates) with the hatch of the brush.
    void fillHatched(const QPainterPath& path);

    zColor textColor_ = zRGB(0, 0, 0);
    zColor backColor_ = zRGB(255, 255, 255);
    zBackMode backMode_ = zBackMode::Opaque;
    const zFont* font_ = nullptr;
    zPen pen_;
    std::vector<zBrush> brushes_;
    zRop rop_ = zRop::CopyPen;
    zPoint winOrg_, vpOrg_;
    zSize winExt_{1, 1}, vpExt_{1, 1};
    bool clip_ = false;
    zRect clipRect_;
    std::shared_ptr<const zRegion> clipRegion_;  // null: the clip is clipRect_
    zPoint current_;
    std::unique_ptr<zFont> defaultFont_;

    friend class zMetafile;
    friend class zMetafilePlayer;
};

class zPane;

// The display of a pane's window. It draws only while the pane paints (the
// pane acquires it around its draw call); at other times it measures.
class zWinDisplay : public zDisplay {
public:
    explicit zWinDisplay(zPane* pane);
    zSize deviceSize() const override;
    // Paint mode: the pane's paint handler opens the engine on the window.
    void beginPaint(QPainter* painter);
    void endPaint();
    bool inPaint() const { return inPaint_; }
    // Asks for a repaint of a rectangle (device units; null: all).
    void invalidate(const zRect* r, bool erase = false);
    zPane* pane() const { return pane_; }

private:
    zPane* pane_;
    bool inPaint_ = false;
    QPainter* paintPainter_ = nullptr;

public:
    bool acquire() override;
};

class zBitmapDisplay : public zDisplay {
public:
    explicit zBitmapDisplay(zBitmap& bitmap);
    ~zBitmapDisplay() override;
    zSize deviceSize() const override;

protected:
    QPaintDevice* device() override;

private:
    zBitmap& bitmap_;
};

class zMeasureDisplay : public zDisplay {
public:
    static constexpr int kDpi = 600;
    zMeasureDisplay();
};

class zPdfDisplay : public zDisplay {
public:
    // A PDF file of pages of the given size in millimetres, at `dpi`.
    zPdfDisplay(const std::string& path, double widthMm, double heightMm, int dpi = 600);
    ~zPdfDisplay() override;
    bool newPage();
    bool ok() const;

protected:
    QPaintDevice* device() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class zWindow;

class zPrinterDisplay : public zDisplay {
public:
    // The default printer; with a path, printing goes into that PDF file
    // (an A4 page at 600 dpi, no offsets).
    explicit zPrinterDisplay(const std::string& pdfPath = {});
    // Another display of the same printer (or PDF file) and page setup.
    struct SamePrinter {};
    zPrinterDisplay(const zPrinterDisplay& other, SamePrinter);
    ~zPrinterDisplay() override;
    bool newPage();
    bool ok() const;
    std::string printerName() const;
    // The name the Print dialog shows: the printer's, or the PDF file's.
    std::string deviceName() const;
    // Printing goes into a PDF file, not to a printer; the file and where
    // the next job writes it.
    bool isPdfFile() const;
    std::string pdfFile() const;
    void setPdfFile(const std::string& path);
    // The name of the document in the printer's queue.
    void setDocumentName(const std::string& name);
    // Abandons the document being printed.
    void abortDocument();
    // The printer setup: the system's print dialog over the owner; on OK
    // the display takes the chosen printer and page setup. True on OK.
    bool setupDialog(zWindow* owner);
    // Tests replace the system dialog (null: the system's again).
    using SetupHook = std::function<bool(zPrinterDisplay&)>;
    static void setSetupHook(SetupHook hook);
    int copies() const;
    bool collate() const;

protected:
    QPaintDevice* device() override;

private:
    void takeMetrics();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// What a recording display records: every state change and drawing call,
// replayable in order onto another display.
class zMetafile {
public:
    zMetafile();
    ~zMetafile();
    zMetafile(const zMetafile&) = delete;
    zMetafile& operator=(const zMetafile&) = delete;
    // The frame recorded into (logical units of the recording display).
    zRect frame() const { return frame_; }
    std::size_t recordCount() const;
    // Plays the records onto the display with the frame mapped onto dest.
    void play(zDisplay& display, const zRect& dest) const;

    // The byte form: a tag, the frame and every call with its arguments
    // (fonts by their description, bitmaps and nested recordings inline),
    // 32-bit little-endian fields. Reading it back records the same calls
    // again, so a read recording writes the same bytes.
    const std::vector<uint8_t>& bytes() const;
    // Replaces the recording by the one the bytes hold; false (and an
    // empty recording with an empty frame) when a tag, an operation, a
    // count or a size does not fit the bytes or the limits below.
    bool readBytes(const uint8_t* data, std::size_t size);
    static constexpr int MAX_FRAME = 1 << 20;     // frame width and height
    static constexpr int MAX_BITMAP_SIDE = 32767;  // an inline bitmap's sides
    static constexpr int MAX_NESTING = 8;          // recordings played in recordings
    // Every coordinate, extent and cell width inside the operations.
    static constexpr int MAX_COORD = 1 << 26;

private:
    bool readBytesNested(const uint8_t* data, std::size_t size, int depth);
    friend class zRecordDisplay;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    zRect frame_;
};

class zRecordDisplay : public zDisplay {
public:
    // Records into the metafile; `frame` is the picture's extent; the
    // reference resolution is the screen's.
    zRecordDisplay(zMetafile& metafile, const zRect& frame, int dpi = 96);

    bool acquire() override;
    void release() override;
    void setTextColor(zColor c) override;
    void setBackColor(zColor c) override;
    void setBackMode(zBackMode m) override;
    const zFont* selectFont(const zFont* font) override;
    void setPen(const zPen& pen) override;
    void pushBrush(const zBrush& brush) override;
    void popBrush() override;
    void replaceTopBrush(const zBrush& brush) override;
    void setRop(zRop rop) override;
    void setWindowOrg(int x, int y) override;
    void setViewportOrg(int x, int y) override;
    void setWindowExt(int cx, int cy) override;
    void setViewportExt(int cx, int cy) override;
    void setClip(const zRect& r) override;
    void clearClip() override;
    void textOut(int x, int y, std::string_view text) override;
    void textOutCells(int x, int y, std::string_view text, int cell) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void fillRect(const zRect& r, zColor c) override;
    void fillRect(const zRect& r) override;
    void rectangle(const zRect& r) override;
    void ellipse(const zRect& r) override;
    void polyline(const std::vector<zPoint>& points) override;
    void polygon(const std::vector<zPoint>& points) override;
    void invertRect(const zRect& r) override;
    void setPixel(int x, int y, zColor c) override;
    void drawBitmap(int x, int y, const zBitmap& bitmap) override;
    void drawBitmapPart(int x, int y, const zBitmap& bitmap, const zRect& source) override;
    void stretchBitmap(const zRect& dest, const zBitmap& bitmap) override;
    void playMetafile(const zMetafile& metafile, const zRect& dest) override;
    void drawSvg(const zRect& dest, const std::shared_ptr<const std::string>& svg) override;

private:
    zMetafile& mf_;
    // The end points of the lines recorded since the last other call,
    // shared with their record (null: no run open).
    std::shared_ptr<std::vector<zPoint>> chain_;
};
