// The attribute records a graph (and, for most of them, an image) keeps:
// trace styles, the graph style, titles, the scale, axis lines and tick
// labels of one direction, and the legend. Each has a file form and a tape
// form with the same bytes (little-endian, floats single, texts as counted
// strings); a record writes no tag or length of its own - the owning object
// decides the order. Typed numbers (limits, step, positions, factors) are
// kept as the text and an 80-bit value; only the text is stored, and the
// owner parses it again after reading.
//
// Colours and fonts are int16 indexes into the document's tables; a negative
// index reads as 0 and one past the end selects the table's default entry.
#pragma once

#include <cstdint>
#include <string>

#include "docmodel/qdocinfo.h"

class qTape;
class qFileStream;
class qColorTable;
class qFontTable;
class qGraphTrace;

// A text font of a graph: the first four bytes are a qObjectFont.
struct qGraphTextFont {
    uint8_t style = 0;  // bit 0 bold, bit 1 italic, bit 2 underline
    int16_t font = 0;   // font-table index
    int8_t size = 0;    // points
    int16_t color = 0;  // colour-table index

    qObjectFont objectFont() const { return qObjectFont{style, font, size}; }
};

// How a trace joins its points (qTraceStyle::traceType).
enum qTraceType : uint8_t {
    TRACE_LINE = 0,
    TRACE_STEP = 1,
    TRACE_BAR = 2,
};

// The symbol drawn at a trace's points (qTraceStyle::symbol); the first
// four are closed shapes.
enum qTraceSymbol : uint8_t {
    SYMBOL_CIRCLE = 0,
    SYMBOL_SQUARE = 1,
    SYMBOL_DIAMOND = 2,
    SYMBOL_TRIANGLE = 3,
    SYMBOL_PLUS = 4,
    SYMBOL_CROSS = 5,
    SYMBOL_STAR = 6,
    SYMBOL_DOT = 7,
};

// How one curve is drawn. Stored form 19 bytes.
struct qTraceStyle {
    // What of the trace is shown (flags).
    enum : uint8_t { SHOW_LINE = 0x01, SHOW_SYMBOLS = 0x02, SHOW_FILL = 0x04 };
    uint8_t flags = 0;      // SHOW_*
    uint8_t traceType = 0;  // qTraceType
    uint8_t lineStyle = 0;  // 0 Solid .. 4 DashDotDot
    uint8_t symbol = 0;     // qTraceSymbol
    uint8_t fill = 0;       // 0 None, 1-6 hatches
    float lineWidth = 0;    // mm
    float symbolSize = 0;   // mm
    int16_t lineColor = 0;
    int16_t symbolColor = 0;
    int16_t fillColor = 0;

    qFileStream& write(qFileStream& s) const;
    qFileStream& read(qFileStream& s);
    qTape& writeToTape(qTape& t) const;
    qTape& readFromTape(qTape& t);
    void markUsed(qDocInfo& info) const;
    void remapColors(const qColorTable& table, const qColorTable& source);
};

// Frame, fonts, axis lines, ticks and grid of a graph. Stored form 52 bytes.
struct qGraphStyle {
    uint8_t flags = 0;        // bit 0 shadow behind the frame
    uint8_t frameBorder = 0;  // 0 Thin, 1 Medium, 2 Thick, 3 None
    int16_t backColor = 0;
    qGraphTextFont titleFont;
    qGraphTextFont tickFont;
    float axisWidth = 0;
    float majorGridWidth = 0;
    float minorGridWidth = 0;
    float majorTickWidth = 0;
    float minorTickWidth = 0;
    float majorTickLength = 0;
    float minorTickLength = 0;
    int16_t axisColor = 0;
    int16_t majorGridColor = 0;
    int16_t minorGridColor = 0;
    uint8_t majorGridStyle = 0;  // codes of the trace line style
    uint8_t minorGridStyle = 0;

    void init();
    qFileStream& write(qFileStream& s) const;
    qFileStream& read(qFileStream& s);
    qTape& writeToTape(qTape& t) const;
    qTape& readFromTape(qTape& t);
    void markUsed(qDocInfo& info) const;
    void remapFonts(const qFontTable& table, const qFontTable& source);
    void remapColors(const qColorTable& table, const qColorTable& source);
};

// The four titles around the plot.
struct qGraphTitles {
    uint8_t flags = 0;  // bits 0-3 left, bottom, right, top shown; 4 left, 5 right upright
    std::string left, bottom, right, top;

    qFileStream& write(qFileStream& s) const;
    qFileStream& read(qFileStream& s);
    qTape& writeToTape(qTape& t) const;
    qTape& readFromTape(qTape& t);
};

// Tick-label settings of one axis line.
struct qGraphLabel {
    uint8_t flags = 0;      // bit 0 shown; bits 1, 2 leave out at the crossing lines
    uint8_t format = 0;     // 0 Auto, 1 Decimal, 2 Scientific
    uint8_t precision = 0;  // digits
    std::string factorText;
    long double factor = 0;

    void init();
    qFileStream& write(qFileStream& s) const;
    qFileStream& read(qFileStream& s);
    qTape& writeToTape(qTape& t) const;
    qTape& readFromTape(qTape& t);
};

// One axis line (left or right for Y, bottom or top for X).
struct qGraphAxis {
    uint8_t flags = 0;  // bit 0 shown; bit 1 at the typed position
    std::string positionText;
    long double position = 0;
    uint8_t ticks = 0;  // bits 0-1 major, 2-3 minor: 0 none, 1 inside, 2 outside, 3 crossing
    qGraphLabel label;

    qFileStream& write(qFileStream& s) const;
    qFileStream& read(qFileStream& s);
    qTape& writeToTape(qTape& t) const;
    qTape& readFromTape(qTape& t);
    int tapeSize() const;
};

// The scale of one direction.
struct qGraphScale {
    enum : uint8_t { AUTOMATIC = 1, LOGARITHMIC = 2, EXTENT_FOUND = 4, AUTO_STEP = 8 };
    uint8_t flags = 0;
    std::string fromText, toText, byText;
    long double from = 0, to = 0, by = 0;  // effective limits and step after layout
    long double computedLow = 0, computedHigh = 0, computedStep = 0;
    uint8_t subDivisions = 0;

    qFileStream& write(qFileStream& s) const;
    qFileStream& read(qFileStream& s);
    qTape& writeToTape(qTape& t) const;
    qTape& readFromTape(qTape& t);

    // The step and end values of an automatic scale covering low..high on an
    // axis `length` millimetres long (for a logarithmic scale the ends are
    // decades). Writes the three computed fields only.
    void niceTicks(long double low, long double high, long double length, bool vertical, bool compact);
    // Parses the typed step into `by` and corrects it against the typed
    // limits (from..to) and the axis length in millimetres.
    void parseStep(long double length);

    // The decade at or below v and the one at or above it (v above 0): the
    // floor and the ceiling of log10(v), where a v within a hair of a power
    // of ten counts as that power. A typed 1000 or 0.001 is its own decade:
    // log10l(1000) is 3.0000000000000000002 and 0.001 is no binary fraction,
    // so the bare floor and ceiling would widen such a limit by a decade.
    static long double decadeBelow(long double v);
    static long double decadeAbove(long double v);
};

// One direction of a graph or an image: grid switches, scale, two lines.
struct qGraphAxes {
    uint8_t gridFlags = 0;  // bit 0 at the major ticks, bit 1 at the minor ticks
    qGraphScale scale;
    qGraphAxis first;   // left for Y, bottom for X
    qGraphAxis second;  // right for Y, top for X

    qFileStream& write(qFileStream& s) const;
    qFileStream& read(qFileStream& s);
    qTape& writeToTape(qTape& t) const;
    qTape& readFromTape(qTape& t);
    int tapeSize() const;
};

// The legend box. Stored form 22 bytes; the four computed fields follow in
// memory only.
struct qGraphLegend {
    uint8_t flags = 0;    // bit 0 shown, 1 stacked vertically, 2 inside the plot, 3 shadow
    uint8_t vertical = 0;    // 0 top, 1 centre, 2 bottom
    uint8_t horizontal = 0;  // 0 left, 1 centre, 2 right
    float xOffset = 0;       // mm, positive to the right
    float yOffset = 0;       // mm, positive upwards
    uint8_t border = 0;      // 0 Thin, 1 Medium, 2 Thick, 3 None
    int16_t borderColor = 0;
    int16_t backColor = 0;
    qGraphTextFont font;
    // Computed by layout, device pixels.
    int32_t pixelXOffset = 0;
    int32_t pixelYOffset = 0;
    int32_t boxWidth = 0;
    int32_t boxHeight = 0;

    void init();
    qFileStream& write(qFileStream& s) const;
    qFileStream& read(qFileStream& s);
    qTape& writeToTape(qTape& t) const;
    qTape& readFromTape(qTape& t);
    void markUsed(qDocInfo& info) const;
    void remapFonts(const qFontTable& table, const qFontTable& source);
    void remapColors(const qColorTable& table, const qColorTable& source);
    // 0.1, 0.5 or 1.0 mm for border 0, 1 or 2; 0 otherwise.
    double borderWidth() const;
    // The box size and pixel offsets from the entries of the traces. It
    // measures texts on the document's display, so it is defined with the
    // window side of the views (target views_window).
    void layout(qDocInfo& info, const qGraphTrace* traces, const qTraceStyle* styles, int count);
};
