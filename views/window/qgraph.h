// qGraph: the graph a Report, Draft or stand-alone document embeds (kind
// letter 'G'). It plots up to 32 traces of program variables against a
// vertical (Y) and a horizontal (X) scale, with titles, four axis lines,
// tick labels and a legend, all kept in the attribute records of
// views/qgraphrecords.h; the traces are views/qgraphtrace.h's.
//
// This file holds the object's data and its object operations: the three
// ways it is made (empty for a document, from a program's graph statement -
// frozen at once - and as a temporary without a document), the defaults,
// binding to a program module, freezing, the rule that turns changed
// variables into a redraw, and the pixel extents. The layout of frame,
// titles, legend, scales and plot (qgraphlayout.cpp) turns the settings into
// device-pixel rectangles on the display being drawn on; painting
// (qgraphpaint.cpp, with qgraphtraces.cpp, qgraphaxes.cpp and
// qgraphtitles.cpp) draws the screen picture into the cached bitmap and
// printers and recordings directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "docmodel/objects/qobject.h"
#include "views/qgraphrecords.h"
#include "views/qgraphtrace.h"

class qDocInfo;
class qExModule;
struct qVar;

// The rectangles of one layout, in device pixels of the display laid out
// for (left, top, right, bottom; right and bottom excluded). A zero
// frameRect means the graph must be laid out again.
struct qGraphLayout {
    zRect frameRect;        // inside of the frame border and shadow
    zRect titleAreaRect;    // inside of the titles: axes, labels and data
    zRect innerFrameRect;   // frameRect less the margins around the titles
    zRect labelAnchorRect;  // inner edges of the four tick-label columns
    zRect axisLineRect;     // x of left, y of top, x of right, y of bottom line
    zRect dataRect;         // the data area the values map onto
    zRect plotClipRect;     // dataRect one pixel wider and higher
    zRect legendRect;       // the legend box; all zero without a legend
};

class qGraph : public qObject {
public:
    // Own flag bits.
    enum : uint8_t { Y_DATA_CHANGED = 0x01, X_DATA_CHANGED = 0x02, FROZEN = 0x04 };
    // A graph holds at most this many traces (the count is a signed byte
    // and there are that many trace styles).
    static constexpr int MAX_TRACES = 32;

    // An empty graph for a document (null: a temporary that only reads and
    // drops a stored record); defaults applied when withDefaults is set.
    explicit qGraph(qDocInfo* info, int withDefaults = 0);
    // The graph of a program's graph statement: one trace per entry of the
    // four parallel lists (Y, X, error and legend-text variables; a list
    // may be null), at most MAX_TRACES of them. It starts frozen.
    qGraph(qDocInfo* info, qVar* const* y, qVar* const* x, qVar* const* err, qVar* const* legendText, int count);
    ~qGraph() override;

    // The defaults of a new graph: its size (three by two units of 25 mm,
    // or of an inch in an inch document), the trace styles, the text
    // colours and the tick labels of the right and top lines switched off.
    void applyDefaults();
    // The default style of trace i (0 .. 31) in the document's colours.
    static void defaultTraceStyle(qTraceStyle& style, int i, qDocInfo* info);
    // Replaces the traces by one per list entry (count clamped to
    // 0..MAX_TRACES); names and legend texts come from the variables.
    void setTracesFromVariables(qVar* const* y, qVar* const* x, qVar* const* err, qVar* const* legendText, int count);
    void freezeTraces(bool on);
    void swapFrozenAndLive();
    void layoutLegend();
    // Whether a trace's Y or error variable changed, or a trace has no Y
    // variable; whether the data setting the X range changed.
    bool yDataChanged() const;
    bool xDataChanged() const;
    bool isFrozen() const { return graphFlags & FROZEN; }
    // The four layout fields of frameRect become 0.
    void invalidateLayout();
    qDocInfo* document() const { return info_; }

    // Layout (qgraphlayout.cpp), in the order a full layout runs them.
    void layoutFrame(const zRect& outer);
    void layoutTitlesAndLegend();
    void computeYRange();
    void computeXRange();
    void layoutPlot();
    // Scale services of the layout and the Scales dialog.
    long double yTickStep(long double a, long double b);
    long double xTickStep(long double a, long double b);
    static void effectiveAxisRange(const qGraphAxes& axes, long double& from, long double& to, long double& step);
    // Tick-label and plot-length measurements on the document's display.
    int maxYLabelWidth(const qGraphLabel& label);
    int xLabelWidth(const qGraphLabel& label, long double value);
    long double yAxisLength(long double yMin, long double yMax);
    long double xAxisLength(long double xMin, long double xMax);

    // Painting (qgraphpaint.cpp: the repaint modes and the frame;
    // qgraphtraces.cpp: the traces; qgraphaxes.cpp: grid, axis lines,
    // ticks and tick labels; qgraphtitles.cpp: titles and legend). Each
    // draws on drawDisplay with its current clip.
    void drawFrame(bool intoBitmap);
    void drawTraces();
    void drawXGrid();
    void drawYGrid();
    void drawAxes();
    void drawVerticalAxis(bool right);
    void drawHorizontalAxis(bool top);
    void drawTitles();
    void drawLegend();
    // The symbol of trace i: selects its fill brush (pushed; the caller
    // pops it) and sets symbolPen; answers the kind and half-size.
    void prepareSymbolPen(int i, zColor background, zColor line, int& kind, int& halfSize);
    // Pushes the brush of trace i's bars (the caller pops it); a hatch
    // makes the display's background colour the fill colour.
    void prepareBarBrush(int i, zColor background, zColor line);
    void drawSymbol(int x, int y, int kind, int halfSize);
    // The pixels drawSymbol paints with its centre at (centre, centre) of
    // a square of side x side pixels, a byte each (nonzero: painted).
    std::vector<uint8_t> symbolFootprint(int kind, int halfSize, int& side, int& centre);
    void drawBar(int x, int y, int halfWidth, bool fill, bool outline);
    // An error bar from row top to row bottom with caps of half-width c.
    void drawErrorBar(int x, int top, int bottom, int c);
    // The visible piece of a segment between pixel offsets of the data
    // area (0..W, 0..H, y upwards); false when none shows.
    bool clipSegment(long double x1, long double y1, long double x2, long double y2, bool out1, bool out2,
                     int piece[4]) const;
    // Pixel distances of a direction's minor ticks from a major tick, in
    // the direction of growing values (empty: none).
    std::vector<int> minorTickOffsets(const qGraphAxes& axes, long double pixelsPerUnit) const;
    // Moves the eight rectangles of the layout.
    void moveLayout(int dx, int dy);
    // Entry n of the document's colour table.
    zColor documentColor(int n) const;

    // qObject operations.
    char kindLetter() override { return 'G'; }
    void kindName(std::string& out) override;
    int isBitmap() override { return 1; }
    int isViewer() override { return 1; }
    void markForRefresh() override;
    int pixelWidth(zDisplay* display) override;
    int pixelHeight(zDisplay* display) override;
    void computeExtents(int& printerWidth, int& printerAscent, int& printerDescent, int& displayWidth,
                        int& displayDescent) override;
    void plotRect(zRect& out) override;
    void onScaleChanged() override { layoutLegend(); }
    void bindVariables(qExModule* module) override;
    void clearVariableChanges() override;
    int usesVariable(const char* function, const char* name) override;
    void invalidateCache() override { invalidateLayout(); }
    void markUsedFontsAndColors() override;
    void remapFonts(const qFontTable& from, qFontTable& document) override;
    void remapColors(const qColorTable& from, qColorTable& document) override;
    // The Graph dialog over a working copy (qgraphedit.cpp); after OK the
    // parts that differ are taken over, the old ones written to `before`
    // and the new ones to `after` as settings records (loadSettings applies
    // either). 0 when the dialog or the freeze question was cancelled.
    // option set: the names stay bound as they are.
    int editInDialog(zWindow* parent, qTape& before, qTape& after, qExModule* module, int standalone) override;
    void paint(int x, int bottom, int widthPx, int heightPx, int descent, const qDrawTarget& target,
               int equationNumber) override;

    // Zoom and settings records (qgraphzoom.cpp). A settings record is a
    // byte of changed parts (the SET_ bits) followed by each of those parts
    // in its tape form, in bit order; zoomToRect writes one for the scales
    // before and one after, loadSettings applies one (an edit's, a zoom's,
    // their undo and redo alike).
    enum : uint8_t {
        SET_TRACES = 0x01,
        SET_STYLES = 0x02,
        SET_STYLE = 0x04,
        SET_TITLES = 0x08,
        SET_Y_AXES = 0x10,
        SET_X_AXES = 0x20,
        SET_LEGEND = 0x40,
        SET_FIT_FREEZE = 0x80,
    };
    int zoomToRect(const zRect& rect, qTape& before, qTape& after) override;
    void loadSettings(const uint8_t* bytes, int length, qExModule* module) override;
    // The values of the typed texts of both scales (From, To, By) and of the
    // four axis lines (position, label factor), parsed again.
    void parseTypedTexts();

    // Stored forms (qgraphstore.cpp): the file record, the self-contained
    // file record with the data of every trace, the tape form and its size.
    int read(qFileStream& stream) override;
    int write(qFileStream& stream) override;
    int writeFrozen(qFileStream& stream) override;
    void readFromTape(qTape& tape) override;
    void writeToTape(qTape& tape) override;
    int tapeSize() override;

    // The RTF picture (qgraphrtf.cpp): the graph painted in twips into a
    // recording, written as a PNG rendered at PICTURE_DPI; "CANNOT DRAW
    // GRAPH" when no recording can be made.
    static constexpr int PICTURE_DPI = 300;
    int writeRtf(qRtfOut& out) override;
    // The recording writeRtf writes: extents in hundredths of a millimetre,
    // the frame in twips, the PNG size at PICTURE_DPI. False when it cannot
    // be made; goal receives the picture's size in twips.
    bool recordPicture(qMetafilePict& picture, zSize& goal);

    uint8_t graphFlags = 0;
    int traceCount = 0;
    qGraphTrace* traces = nullptr;  // owned, traceCount of them
    qTraceStyle traceStyles[MAX_TRACES];
    qGraphStyle style;
    qGraphTitles titles;
    qGraphAxes yAxes;  // vertical: left and right lines
    qGraphAxes xAxes;  // horizontal: bottom and top lines
    qGraphLegend legend;
    zDisplay* drawDisplay = nullptr;  // the display being drawn or measured on
    qGraphLayout layout;
    long double xPixelsPerUnit = 0;
    long double yPixelsPerUnit = 0;
    int16_t frameWidth = 0;   // frame line, pixels
    int16_t shadowWidth = 0;  // pixels
    uint8_t repaintMode = 0;  // 0 full, 1 axes and data, 2 data only
    // The cached bitmap was drawn with the layout the graph holds (a paint
    // straight on a display lays out for that display and clears it).
    bool bitmapShowsLayout = false;
    zPen symbolPen;           // drawing state of the traces
    zPen errorPen;
    zPen linePen;
    // Solid one-pixel lines on the screen merge the points of a pixel
    // column, and a recording sieves its traces to what its pixels show
    // (qtracesieve.h); off, every point is drawn (the picture is the same,
    // a recording's at its size on the screen).
    bool mergeColumns = true;
    // The resolution a recording's picture is shown at (the screen's, or
    // the RTF picture's PNG): its traces are sieved to those pixels.
    int pictureDpi = 96;
    int32_t printerWidth = 0, printerHeight = 0, screenWidth = 0, screenHeight = 0;

private:
    void initRecords();
    void destroyTraces();
    template <class S> void writeRecord(S& s, uint8_t frozenByte, bool tape);
    template <class S> bool readRecord(S& s, bool tape);
    qDocInfo* info_ = nullptr;
};

// Registers the view kinds with the document's object table: the graph
// under 'G'.
void registerViewKinds();
