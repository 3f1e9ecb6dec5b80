// qObject: the base of every object a document embeds in its paragraph
// text - equations, pictures, graphs, images, tables, variable views. The
// text names an object only by its index in the document's object table
// (qObjectList); the line engine measures, places and draws it, the editor
// selects, sizes and edits it and the writers store it, all through the
// virtual operations below and nothing else.
//
// The base holds the size in millimetres, a flag byte and the two cached
// pictures a kind may keep: a bitmap in screen pixels and a recording of
// display calls with its extents (the metafile, replayable at any scale
// and rendered to PNG for RTF). It draws the selection frame and a cached
// bitmap, stores its 18-byte tagged record in files and its 17-byte form
// on tapes, and writes an RTF picture. Leans on the toolkit layer's
// displays (platform/qt) and the file stream and tape of foundation.
//
// Objects are made through qAlloc (class operator new), so a failure to
// make one is reported (nothrow) and can be injected by tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "docmodel/qdocrecord.h"
#include "platform/qt/zbitmap.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zgeom.h"

class qDocInfo;
class qFileStream;
class qTape;
class qRtfOut;
class qFontTable;
class qColorTable;
class qExModule;
class zBitmapDisplay;
class zWinDisplay;
class zWindow;

// Flag bits of an object. The first three are run-time state, cleared by
// every read; the others are stored with the object.
enum : uint8_t {
    OBJ_SELECTED = 0x01,
    OBJ_NEEDS_REFRESH = 0x02,
    OBJ_OVERDRAW = 0x04,
    OBJ_FULL_WIDTH = 0x08,
    OBJ_WIDTH_LOCKED = 0x10,
    OBJ_HEIGHT_LOCKED = 0x20,
    OBJ_WIDTH_FIXED = 0x40,
    OBJ_HEIGHT_FIXED = 0x80,
};

// A cached picture of an object: a recording of display calls with its
// extents. The extents are in hundredths of a millimetre (the unit RTF
// readers expect in \picw and \pich); the recording's frame gives the
// pixel size its PNG form is rendered at.
struct qMetafilePict {
    static constexpr int32_t MM_ANISOTROPIC = 8;
    int32_t mappingMode = MM_ANISOTROPIC;
    int32_t xExt = 0;
    int32_t yExt = 0;
    // The pixel size of the PNG form; 0 renders at the frame's own size (a
    // recording made in fine units, twips say, names a coarser one here).
    int32_t pngWidth = 0;
    int32_t pngHeight = 0;
    std::unique_ptr<zMetafile> metafile;
};

// Where an object paints: the display and the rectangle it may paint in
// (device pixels; right and bottom excluded). The line engine's drawing
// state carries one for every line it draws.
struct qDrawTarget {
    zDisplay* display = nullptr;
    zRect clip;
    // Set when the pass only refreshes live views whose data changed: an
    // object that needs no refresh then draws nothing.
    bool refreshOnly = false;
};

class qObject {
public:
    // Objects live in blocks of the one allocation point.
    static void* operator new(std::size_t n);
    static void* operator new(std::size_t n, const std::nothrow_t&) noexcept;
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, const std::nothrow_t&) noexcept;

    virtual ~qObject();
    qObject(const qObject&) = delete;
    qObject& operator=(const qObject&) = delete;

    // Kind. 1 for every kind but pictures.
    virtual int isNotPicture();

    // Flag bits (see the enum above).
    virtual int isSelected();
    virtual void select();
    virtual void deselect();
    virtual int needsRefresh();
    virtual void markForRefresh();
    virtual void clearRefresh();
    virtual int inOverdrawMode();
    virtual void setOverdrawMode(int on);
    virtual int isFullWidth();
    virtual void setFullWidth(int on);
    virtual int isWidthLocked();
    virtual void setWidthLocked(int on);
    virtual int isHeightLocked();
    virtual void setHeightLocked(int on);
    virtual int isWidthFixed();
    virtual void setWidthFixed(int on);
    virtual int isHeightFixed();
    virtual void setHeightFixed(int on);
    // Whether the user may size the object vertically / horizontally.
    virtual int canResizeHeight();
    virtual int canResizeWidth();

    // Size in millimetres, and the sizing steps (one eighth of an inch
    // when flag is non-zero, else 3 mm).
    virtual double height();
    virtual double width();
    virtual void setHeight(double mm);
    virtual void setWidth(double mm);
    virtual double widthStep(int flag);
    virtual double heightStep(int flag);
    // Pixels of the corner zones in which a drag sizes the object.
    virtual int handleSpanX();
    virtual int handleSpanY();

    // "E", "P", "G", "I", "T" or "X".
    virtual char kindLetter() = 0;
    virtual int isBitmap();
    // Whether the object can play (a picture heading a numbered series of
    // files); the picture dialog shows its Play button by it.
    virtual int isPlayable();
    virtual void resetCounter();
    // One idle tick of an object in overdraw mode, on the window showing
    // it: its rectangle and the window's visible rectangle. 1 when the tick
    // asked the window to repaint (the idle pass then did work).
    virtual int countTick(zWinDisplay* window, const zRect& objectRect, const zRect& visibleRect);
    // Repaints the object alone.
    virtual void overdraw(int left, int bottom, int width, int height, const qDrawTarget& target);

    // Size in pixels for drawing on a display (the window measure on a
    // window display, the printer measure on any other), and the part of
    // the height above the baseline.
    virtual int pixelWidth(zDisplay* display);
    virtual int pixelHeight(zDisplay* display);
    virtual int pixelBaseline(zDisplay* display);
    // Measures on the document's printer and current displays and keeps
    // the results for the three above. printerWidth comes in preset to the
    // line's room when the object is full width.
    virtual void computeExtents(int& printerWidth, int& printerAscent, int& printerDescent, int& displayWidth,
                                int& displayDescent);

    // Four nested outlines (black, button face, button face, black) and,
    // when the object may be sized both ways, the resize marks; only while
    // selected.
    virtual void drawSelectionFrame(zDisplay& display, int left, int right, int top, int bottom, int widthPx,
                                    int heightPx);
    // Copies the visible part of the cached bitmap to the object's
    // rectangle (x .. x+widthPx, bottom-heightPx .. bottom) and adds the
    // selection frame; nothing at all when the rectangle misses the clip.
    // bitmapDisplay: a display already open on the cached bitmap, or null.
    virtual void drawCachedBitmap(zBitmapDisplay* bitmapDisplay, const qDrawTarget& target, int x, int bottom,
                                  int widthPx, int heightPx);

    // Appends the kind's name ("Graph", "Picture [path]", ...).
    virtual void kindName(std::string& out) = 0;
    virtual void plotRect(zRect& out);
    // Zooms a graph or image to a rectangle, the settings before and after
    // going to the two tapes of the undo record; 1 when it changed.
    virtual int zoomToRect(const zRect& rect, qTape& before, qTape& after);
    // Runs the kind's dialog; 1 when confirmed and changed.
    virtual int editInDialog(zWindow* parent, qTape& before, qTape& after, qExModule* module,
                             int standalone) = 0;
    // Paints the object with its left edge at x and its bottom at bottom.
    // descent and equationNumber matter to numbered equations only.
    virtual void paint(int x, int bottom, int widthPx, int heightPx, int descent, const qDrawTarget& target,
                       int equationNumber) = 0;
    // Applies a block of settings (a program's or an undo record's).
    virtual void loadSettings(const uint8_t* bytes, int length, qExModule* module) = 0;
    virtual void markUsedFontsAndColors();
    virtual void remapFonts(const qFontTable& from, qFontTable& document);
    virtual void remapColors(const qColorTable& from, qColorTable& document);

    // Live views of program data.
    virtual int dataExtentChanged();
    virtual int adoptDataExtent();
    virtual int isViewer();
    virtual void onScaleChanged();
    // Binds to the variables the object names ("function:name", or a name
    // of the main function) in the program's module (null: none running).
    virtual void bindVariables(qExModule* module);
    virtual void clearVariableChanges();
    // Whether the object shows that variable (function null: main program).
    virtual int usesVariable(const char* function, const char* name);
    virtual void invalidateCache();

    // Stored forms: the file record (the base's 18 bytes first), the
    // self-contained file record, the tape form (the base's 17 bytes
    // first) and its size.
    virtual int read(qFileStream& stream);
    virtual int write(qFileStream& stream);
    virtual int writeFrozen(qFileStream& stream);
    virtual void readFromTape(qTape& tape);
    virtual void writeToTape(qTape& tape);
    // The object in plain text: "#".
    virtual void writePlainText(qTape& tape);
    virtual int writeRtf(qRtfOut& out) = 0;
    // A numbered equation with its number; other kinds write their RTF.
    virtual int writeRtfWithNumber(qRtfOut& out, int number);
    // Writes picture as an RTF PNG picture group of the given goal size
    // (twips) and scales (percent; written only when not 100). 0, nothing
    // written, when the picture has no recording or cannot be rendered.
    virtual int writeRtfPicture(qRtfOut& out, const qMetafilePict& picture, int goalWidth, int goalHeight,
                                int scaleX, int scaleY);
    virtual int tapeSize();

    // The flag byte as held.
    uint8_t flags() const { return flags_; }

    // The cached pictures, owned; kinds make and replace them.
    std::unique_ptr<zBitmap> cachedBitmap;
    std::unique_ptr<qMetafilePict> cachedMetafile;

protected:
    // A new object: no cached pictures, size 0 x 0, marked for refresh.
    qObject();

    double width_ = 0;
    double height_ = 0;
    uint8_t flags_ = 0;

private:
    void setFlag(uint8_t bit, int on) { flags_ = on ? uint8_t(flags_ | bit) : uint8_t(flags_ & ~bit); }
};

// Bytes as RTF picture data: two lower-case hex digits a byte, a line
// feed before every 127th byte (so before the first): lines of 254 digits.
void writeRtfHex(qRtfOut& out, const uint8_t* bytes, std::size_t n);

// The base tape form's size.
inline constexpr int OBJECT_BASE_TAPE_SIZE = 17;
