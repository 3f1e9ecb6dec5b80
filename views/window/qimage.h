// qImage: the image view a Report, Draft or stand-alone document embeds
// (kind letter 'I'). It shows a real matrix of a program variable as a
// rectangle of coloured cells, with an optional X and Y vector giving the
// axes their units and a colour table choosing the colours. It keeps the
// graph's attribute records (views/qgraphrecords.h): a style, titles, two
// axes records (vertical first) and a value scale spreading the matrix
// values over the colour levels.
//
// qImageTrace is the binding of the four variables by qualified name, with
// the deep copies Freeze Data keeps and the data ranges the scales start
// from. The object is spread over qimage*.cpp: the object itself
// (qimage.cpp), the binding (qimagetrace.cpp), scales and layout
// (qimagelayout.cpp), painting and the pixels (qimagepaint.cpp), frame,
// titles, grid and axes (qimagedecor.cpp), the stored forms, settings
// records and RTF (qimagestore.cpp) and the edit in its dialog
// (qimageedit.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "docmodel/objects/qobject.h"
#include "views/qgraphrecords.h"

class qDocInfo;
class qExModule;
struct qImageColors;
struct qVar;

class qImageTrace {
public:
    enum : uint8_t { FROZEN = 1 };
    enum Slot { X = 0, Y = 1, IMAGE = 2, TABLE = 3 };

    uint8_t flags = 0;
    std::string names[4];   // as typed: X, Y, image, colour table
    std::string lookup[4];  // the names bound and matched
    qVar* bound[4] = {};    // live variables, or while frozen the owned copies
    qVar* parked[4] = {};   // while frozen: the live variables
    double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0, valueLow = 0, valueHigh = 0;

    qImageTrace() = default;
    ~qImageTrace();
    qImageTrace(const qImageTrace&) = delete;
    qImageTrace& operator=(const qImageTrace&) = delete;

    bool isFrozen() const { return flags & FROZEN; }
    // The name a typed name is bound by: up to the point that starts a
    // part suffix ("f:m.re" binds "f:m"; a point before the colon stays).
    static std::string lookupNameOf(const std::string& typed);
    void setName(int slot, const std::string& text);
    void setXName(const std::string& t) { setName(X, t); }
    void setYName(const std::string& t) { setName(Y, t); }
    void setImageName(const std::string& t) { setName(IMAGE, t); }
    void setColorTableName(const std::string& t) { setName(TABLE, t); }

    // Looks the lookup names up (null: nothing bound); while frozen into
    // the parked slots, so that the copies stay shown.
    void bind(const qExModule* module);
    void clearChanged();
    int usesVariable(const char* function, const char* variable) const;
    static int matchesName(const std::string& lookupName, const char* function, const char* variable);

    // Freezing makes deep copies of the usable live variables; a failed
    // copy leaves the binding live. Unfreezing destroys the copies.
    void setFrozen(bool on);
    // Exchanges bound and parked variables where a parked one is set and
    // flips the frozen bit: nothing is copied or destroyed.
    void toggleFrozenView();
    void swapXY();
    // Forgets every variable without destroying any (a working copy's
    // shared references), frozen bit included.
    void releaseVariables();

    // Widen (low, high) - empty while high < low - by the data.
    void xRange(long double& low, long double& high, int orientation);
    void yRange(long double& low, long double& high, int orientation);
    void valueRange(long double& low, long double& high);
    void updateXExtent();
    void updateYExtent();
    void updateValueExtent();

    // Usable: bound, valid and numeric; drawable: usable of rank 2.
    static bool isUsable(const qVar* v);
    static bool isDrawable(const qVar* v);
    bool matrixDrawable() const { return isDrawable(bound[IMAGE]); }

    qFileStream& write(qFileStream& s) const;
    qFileStream& read(qFileStream& s);
    qTape& writeToTape(qTape& t) const;
    qTape& readFromTape(qTape& t);
    // The data: a presence byte, then the variable record of each.
    qFileStream& writeFrozen(qFileStream& s);
    qFileStream& readFrozen(qFileStream& s);
    qTape& writeFrozenToTape(qTape& t);
    qTape& readFrozenFromTape(qTape& t);
    int tapeSize() const;

private:
    template <class S> void putNames(S& s) const;
    template <class S> void getNames(S& s);
    template <class S> void putFrozen(S& s);
    template <class S> void getFrozen(S& s);
    void destroyCopies();
};

// The seven rectangles of a layout (device pixels; origin at the object's
// top-left corner outside the frame while laid out for the bitmap).
struct qImageLayout {
    zRect object;    // everything inside the frame
    zRect plot;      // image frame with tick labels, ticks and overhangs
    zRect message;   // plot with the titles; the "undefined image" text
    zRect label;     // where the tick labels end or begin
    zRect axisLine;  // the four axis lines' positions
    zRect frame;     // the image area as laid out
    zRect area;      // where the cells are drawn
};

class qImage : public qObject {
public:
    enum : uint8_t { FLIP_H = 0x01, FLIP_V = 0x02, RGB = 0x04, FROZEN = 0x08 };
    // How far the matrix is turned clockwise (orientation). A quarter or
    // three quarters (bit 0 set) draw its rows across and its columns down.
    enum Orientation : uint8_t { TURN_0 = 0, TURN_90 = 1, TURN_180 = 2, TURN_270 = 3, TURN_QUARTER = 1 };
    enum : uint8_t { X_STALE = 0x01, Y_STALE = 0x02, MATRIX_STALE = 0x04, TABLE_STALE = 0x08 };
    // Parts of a settings record (undo, redo, zoom), in record order.
    enum : uint16_t {
        PART_NAMES = 0x001,
        PART_ORIENTATION = 0x002,
        PART_WINDOW = 0x004,
        PART_ZOOM = 0x008,
        PART_STYLE = 0x010,
        PART_TITLES = 0x020,
        PART_X_AXES = 0x040,
        PART_Y_AXES = 0x080,
        PART_VALUE_SCALE = 0x100,
        PART_FLAGS = 0x200,
    };
    // Stored zoom and window limits: a record outside them is refused.
    static constexpr int MAX_ZOOM = 99;
    static constexpr int MAX_WINDOW = 32767;
    static constexpr int PICTURE_DPI = 300;

    // An empty image for a document (null: a temporary that only reads);
    // the defaults applied when withDefaults is set.
    explicit qImage(qDocInfo* info, int withDefaults = 0);
    // The image of a program's image output: bound, defaults, frozen.
    qImage(qDocInfo* info, qVar* x, qVar* y, qVar* image, qVar* colorTable);
    ~qImage() override;

    void setDefaults();
    void bindToVariables(qVar* x, qVar* y, qVar* image, qVar* colorTable);
    bool isFrozen() const { return imageFlags & FROZEN; }
    void setFrozen(bool on) { binding.setFrozen(on); }
    void toggleFrozenView() { binding.toggleFrozenView(); }
    qDocInfo* document() const { return info_; }

    // Element counts along the horizontal and the vertical direction (0, 0
    // without a drawable matrix).
    void dataDimensions(int& horizontal, int& vertical);
    // Elements shown along each direction, with typed scales stretching.
    void naturalSize(int& width, int& height);
    void updatePixelsPerElement();
    // Pixels per millimetre of the document's screen at 1:1 (its window
    // display's own resolution): where the current scale differs, the
    // image is drawn scaled.
    double unzoomedScale() const;
    // The zoom a window of `window` pixels gives for n elements.
    static int zoomForRatio(double window, double n);
    // Whether a direction is drawn from its high end (X at the left, Y at
    // the bottom), by orientation and flips.
    bool horizontalReversed() const;
    bool verticalReversed() const;

    // Scales and layout (qimagelayout.cpp).
    void computeScales(int deviceFlag);
    void computeXScale();
    void computeYScale();
    void computeValueScale();
    long double suggestXStep(long double a, long double b);
    long double suggestYStep(long double a, long double b);
    void layoutImage(int deviceFlag);
    void updatePixelsPerUnit();
    int maxYLabelWidth(const qGraphLabel& label);
    int xLabelWidth(const qGraphLabel& label, long double value);

    // Painting (qimagepaint.cpp, qimagedecor.cpp).
    void drawPixels();
    // A refresh's background of the image area where the cells (a
    // rectangle, or none) leave it free.
    void fillAreaAround(const zRect& cells);
    void drawUndefined();
    // The screen's whole cells at zoom n >= 1 straight into the cached
    // bitmap's rows (orientation 0 and 2, a colour table).
    void drawWholeCells(const std::vector<const double*>& rowData, const std::vector<int>& colIndex,
                        const qImageColors& colors, int x0, int y0);
    // The screen at zoom -n: one pixel per n x n block, the mean of its
    // elements, straight into the cached bitmap's rows (or columns).
    void drawBlockSums(const std::vector<const double*>& rowData, const std::vector<int>& colIndex,
                       const qImageColors& colors, int x0, int y0, bool reverseAcross);
    void drawFrame(bool intoBitmap);
    void drawTitles();
    void drawGridX();
    void drawGridY();
    void drawAxes();
    void drawAxisY(int side);
    void drawAxisX(int side);
    zColor documentColor(int n) const;
    void moveLayout(int dx, int dy);

    // qObject operations.
    char kindLetter() override { return 'I'; }
    void kindName(std::string& out) override;
    int isBitmap() override { return 1; }
    int isViewer() override { return 1; }
    void markForRefresh() override;
    int pixelWidth(zDisplay* display) override;
    int pixelHeight(zDisplay* display) override;
    void computeExtents(int& printerWidth, int& printerAscent, int& printerDescent, int& displayWidth,
                        int& displayDescent) override;
    void plotRect(zRect& out) override;
    int zoomToRect(const zRect& rect, qTape& before, qTape& after) override;
    int editInDialog(zWindow* parent, qTape& before, qTape& after, qExModule* module, int standalone) override;
    void paint(int x, int bottom, int widthPx, int heightPx, int descent, const qDrawTarget& target,
               int equationNumber) override;
    void loadSettings(const uint8_t* bytes, int length, qExModule* module) override;
    void markUsedFontsAndColors() override;
    void remapFonts(const qFontTable& from, qFontTable& document) override;
    void remapColors(const qColorTable& from, qColorTable& document) override;
    int dataExtentChanged() override;
    int adoptDataExtent() override;
    void bindVariables(qExModule* module) override;
    void clearVariableChanges() override { binding.clearChanged(); }
    int usesVariable(const char* function, const char* name) override {
        return binding.usesVariable(function, name);
    }
    void invalidateCache() override;

    // Stored forms (qimagestore.cpp).
    int read(qFileStream& stream) override;
    int write(qFileStream& stream) override;
    int writeFrozen(qFileStream& stream) override;
    void readFromTape(qTape& tape) override;
    void writeToTape(qTape& tape) override;
    int tapeSize() override;
    int writeRtf(qRtfOut& out) override;
    bool recordPicture(qMetafilePict& picture, zSize& goal);
    // The values of the seventeen typed texts of the records, parsed again.
    void parseTypedTexts();
    // The window block of a settings record.
    void writeWindow(qTape& t) const;
    void readWindow(qTape& t);

    uint8_t imageFlags = 0;
    uint8_t changedParts = 0;
    qImageTrace binding;
    qGraphStyle style;
    qGraphTitles titles;
    qGraphAxes yAxes;  // vertical: left and right lines
    qGraphAxes xAxes;  // horizontal: bottom and top lines
    qGraphScale valueScale;
    zDisplay* drawDisplay = nullptr;
    qImageLayout layout;
    long double xPixelsPerUnit = 0, yPixelsPerUnit = 0;
    long double xMin = 0, xMax = 0, xStep = 0, yMin = 0, yMax = 0, yStep = 0;
    int16_t frameWidth = 0, shadowWidth = 0;
    int16_t zoom = 1;
    int32_t windowWidth = 256, windowHeight = 256;
    double windowWidthD = 256.0, windowHeightD = 256.0;
    double pixelsPerElement = 1.0;
    uint8_t orientation = TURN_0;  // Orientation
    uint8_t redrawScope = 0;
    int32_t printerWidth = 0, printerHeight = 0, screenWidth = 0, screenHeight = 0;
    int32_t rememberedWidth = 0, rememberedHeight = 0;
    // While a paint draws into the cached bitmap at 1:1: that bitmap, whose
    // rows the cells go into directly.
    zBitmap* directBitmap = nullptr;

private:
    void initRecords();
    // The document's scales the layout was made at: a printer's or a
    // recording's paint leaves a layout the screen lays out again.
    double laidOutXScale_ = 0, laidOutYScale_ = 0;
    // The paint in progress draws scaled (printer, recording, zoomed view).
    bool scaledPaint_ = false;
    // A refresh of new data on the screen: drawPixels fills the image area
    // with this colour where its cells leave it free (all of it when it
    // draws through the display).
    bool clearArea_ = false;
    zColor clearColor_ = 0;
    template <class S> void writeRecord(S& s, bool frozenData);
    template <class S> bool readRecord(S& s);
    qDocInfo* info_ = nullptr;
};
