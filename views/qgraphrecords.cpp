// The graph attribute records: defaults, the two stored forms (one template
// per record over qrecordio's transfers), used-marking and remapping of the
// font and colour indexes, and the legend's border width.
#include "views/qgraphrecords.h"

#include <algorithm>
#include <type_traits>

#include "docmodel/qcolortable.h"
#include "docmodel/qfonttable.h"
#include "foundation/qrecordio.h"

using namespace qrecordio;

namespace {

// A length in millimetres as a record holds it, taken as a float no larger
// than a metre either way: a record from outside may hold any bits, and
// every width, length and offset drawn from it must stay a number of
// pixels (NaN becomes 0, anything larger the metre).
constexpr float kMostMm = 1000.0f;
// Reads into a local first, so that after a stream error v keeps its former value. A stored 2500
// becomes 1000, minus infinity becomes -1000. Any stream type used with these templates needs an
// error member.
template <class S> void getMm(S& s, float& v) {
    float read = 0;
    get(s, read);
    if (s.error) return;
    // NaN is the one value unequal to itself. It has to be caught before the clamp, whose
    // comparisons would all be false for it and let it through.
    v = read != read ? 0.0f : std::clamp(read, -kMostMm, kMostMm);
}

// Fields go out one at a time, so padding inside the struct never reaches the stored form: 1 + 2 +
// 1 + 2 = 6 bytes.
template <class S> void putFont(S& s, const qGraphTextFont& f) {
    put(s, f.style);
    put(s, f.font);
    put(s, f.size);
    put(s, f.color);
}
template <class S> void getFont(S& s, qGraphTextFont& f) {
    get(s, f.style);
    get(s, f.font);
    get(s, f.size);
    get(s, f.color);
}

// The order here is the format and getTraceStyle must follow it exactly; with no tags, one field
// added on one side only would shift everything read after it. Five single bytes, two floats and
// three 16-bit indexes make the 19 bytes.
template <class S> void putTraceStyle(S& s, const qTraceStyle& r) {
    put(s, r.flags);
    put(s, r.traceType);
    put(s, r.lineStyle);
    put(s, r.symbol);
    put(s, r.fill);
    put(s, r.lineWidth);
    put(s, r.symbolSize);
    put(s, r.lineColor);
    put(s, r.symbolColor);
    put(s, r.fillColor);
}
template <class S> void getTraceStyle(S& s, qTraceStyle& r) {
    get(s, r.flags);
    get(s, r.traceType);
    get(s, r.lineStyle);
    get(s, r.symbol);
    get(s, r.fill);
    // The two lengths are the fields that go through getMm; the codes and colour indexes are taken
    // as stored.
    getMm(s, r.lineWidth);
    getMm(s, r.symbolSize);
    get(s, r.lineColor);
    get(s, r.symbolColor);
    get(s, r.fillColor);
}

// One field list serves both directions, so reading and writing cannot drift apart in order.
// Because writing is a run-time flag, the reading branch is compiled for the writing calls too,
// which is why those cast away const; with writing true the record itself is not modified.
template <class S, class R> void transferStyle(S& s, R& r, bool writing) {
    auto x = [&](auto& v) {
        // v is a reference, so decltype gives float& and the reference must be removed before
        // comparing. Without that no field would match float, and lengths would be read without
        // the limits of getMm.
        if (writing) put(s, v);
        else if constexpr (std::is_same_v<std::remove_reference_t<decltype(v)>, float>) getMm(s, v);
        else get(s, v);
    };
    x(r.flags);
    x(r.frameBorder);
    x(r.backColor);
    // The fonts are structs with their own transfer pair and cannot go through x. Their place,
    // between backColor and axisWidth, is part of the stored order.
    if (writing) {
        putFont(s, r.titleFont);
        putFont(s, r.tickFont);
    } else {
        getFont(s, r.titleFont);
        getFont(s, r.tickFont);
    }
    x(r.axisWidth);
    x(r.majorGridWidth);
    x(r.minorGridWidth);
    x(r.majorTickWidth);
    x(r.minorTickWidth);
    x(r.majorTickLength);
    x(r.minorTickLength);
    x(r.axisColor);
    x(r.majorGridColor);
    x(r.minorGridColor);
    x(r.majorGridStyle);
    x(r.minorGridStyle);
}

template <class S> void putTitles(S& s, const qGraphTitles& r) {
    put(s, r.flags);
    putText(s, r.left);
    putText(s, r.bottom);
    putText(s, r.right);
    putText(s, r.top);
}
template <class S> void getTitles(S& s, qGraphTitles& r) {
    get(s, r.flags);
    getText(s, r.left);
    getText(s, r.bottom);
    getText(s, r.right);
    getText(s, r.top);
}

// The numeric factor is not written; after getLabel it still holds whatever it held before, until
// factorText is parsed.
template <class S> void putLabel(S& s, const qGraphLabel& r) {
    put(s, r.flags);
    put(s, r.format);
    put(s, r.precision);
    putText(s, r.factorText);
}
template <class S> void getLabel(S& s, qGraphLabel& r) {
    get(s, r.flags);
    get(s, r.format);
    get(s, r.precision);
    getText(s, r.factorText);
}

// The label is nested in place, directly after the ticks byte, with nothing to mark where it
// begins. A change to putLabel therefore changes the stored form of axes as well, and with it the
// constant in qGraphAxis::tapeSize.
template <class S> void putAxis(S& s, const qGraphAxis& r) {
    put(s, r.flags);
    putText(s, r.positionText);
    put(s, r.ticks);
    putLabel(s, r.label);
}
template <class S> void getAxis(S& s, qGraphAxis& r) {
    get(s, r.flags);
    getText(s, r.positionText);
    get(s, r.ticks);
    getLabel(s, r.label);
}

template <class S> void putScale(S& s, const qGraphScale& r) {
    put(s, r.flags);
    putText(s, r.fromText);
    putText(s, r.toText);
    putText(s, r.byText);
    put(s, r.subDivisions);
}
// Touches the flags, the three texts and subDivisions only. The limits, the step and the computed
// fields keep their former values, so a record read over an old one holds stale numbers until they
// are worked out again.
template <class S> void getScale(S& s, qGraphScale& r) {
    get(s, r.flags);
    getText(s, r.fromText);
    getText(s, r.toText);
    getText(s, r.byText);
    get(s, r.subDivisions);
}

// Fixed order: grid switches, scale, then the left or bottom line before the right or top one.
template <class S> void putAxes(S& s, const qGraphAxes& r) {
    put(s, r.gridFlags);
    putScale(s, r.scale);
    putAxis(s, r.first);
    putAxis(s, r.second);
}
template <class S> void getAxes(S& s, qGraphAxes& r) {
    get(s, r.gridFlags);
    getScale(s, r.scale);
    getAxis(s, r.first);
    getAxis(s, r.second);
}

// Works as transferStyle does, with the two offsets as the fields limited by getMm. The pixel
// offsets and the box size are left out, so reading does not reset them.
template <class S, class R> void transferLegend(S& s, R& r, bool writing) {
    auto x = [&](auto& v) {
        if (writing) put(s, v);
        else if constexpr (std::is_same_v<std::remove_reference_t<decltype(v)>, float>) getMm(s, v);
        else get(s, v);
    };
    x(r.flags);
    x(r.vertical);
    x(r.horizontal);
    x(r.xOffset);
    x(r.yOffset);
    x(r.border);
    x(r.borderColor);
    x(r.backColor);
    if (writing) putFont(s, r.font);
    else getFont(s, r.font);
}

// Index lookups: a negative index counts as 0; only entries inside the
// table carry a used flag (the default entry stands for the rest).
void markFont(qDocInfo& info, int16_t index) {
    // Widened to int for the comparison with count. An index past the end, or a table without
    // items, marks nothing.
    int i = index < 0 ? 0 : index;
    if (info.fontTable.items && i < info.fontTable.count) info.fontTable.items[i].used = 1;
}
void markColor(qDocInfo& info, int16_t index) {
    int i = index < 0 ? 0 : index;
    if (info.colorTable.entries && i < info.colorTable.count) info.colorTable.entries[i].used = 1;
}

// Moves an index that counts in source over to table. It stays as it is when the same slot holds
// the same font in both; otherwise the font is looked up by its listIndex. If slot 3 is font 7 in
// source but font 2 in table, the result is whatever findByFontIndex(7) returns. Run it once per
// index: a second run would take the new index for one into source.
void remapFont(int16_t& index, const qFontTable& table, const qFontTable& source) {
    int i = index < 0 ? 0 : index;
    const qFontItem& from = source.item(i);
    if (from.listIndex != table.item(i).listIndex) index = static_cast<int16_t>(table.findByFontIndex(from.listIndex));
}
// Same scheme as remapFont, but colours have no identifier of their own here, so two slots count
// as equal when red, green and blue all agree.
void remapColor(int16_t& index, const qColorTable& table, const qColorTable& source) {
    int i = index < 0 ? 0 : index;
    const qColorEntry& from = source.entry(i);
    const qColorEntry& here = table.entry(i);
    if (from.red != here.red || from.green != here.green || from.blue != here.blue)
        index = static_cast<int16_t>(table.find(from.red, from.green, from.blue));
}

}  // namespace

// ------------------------------------------------------------- qTraceStyle
qFileStream& qTraceStyle::write(qFileStream& s) const { putTraceStyle(s, *this); return s; }
qFileStream& qTraceStyle::read(qFileStream& s) { getTraceStyle(s, *this); return s; }
qTape& qTraceStyle::writeToTape(qTape& t) const { putTraceStyle(t, *this); return t; }
qTape& qTraceStyle::readFromTape(qTape& t) { getTraceStyle(t, *this); return t; }

// All three colours are marked whatever the flags say, so a colour belonging to a hidden symbol or
// fill still counts as used.
void qTraceStyle::markUsed(qDocInfo& info) const {
    markColor(info, lineColor);
    markColor(info, symbolColor);
    markColor(info, fillColor);
}

void qTraceStyle::remapColors(const qColorTable& table, const qColorTable& source) {
    remapColor(lineColor, table, source);
    remapColor(symbolColor, table, source);
    remapColor(fillColor, table, source);
}

// ------------------------------------------------------------- qGraphStyle
void qGraphStyle::init() {
    flags = 0;
    frameBorder = 0;
    backColor = 1;
    titleFont = qGraphTextFont{1, 0, 10, 0};
    tickFont = qGraphTextFont{0, 0, 8, 0};
    axisWidth = 0.25f;
    majorGridWidth = 0.1f;
    minorGridWidth = 0.1f;
    majorTickWidth = 0.25f;
    minorTickWidth = 0.25f;
    majorTickLength = 1.0f;
    minorTickLength = 0.5f;
    axisColor = 0;
    majorGridColor = 2;
    minorGridColor = 2;
    majorGridStyle = 0;
    minorGridStyle = 0;
}

// The cast only satisfies the shared template; passing true keeps this a pure write.
qFileStream& qGraphStyle::write(qFileStream& s) const {
    transferStyle(s, const_cast<qGraphStyle&>(*this), true);
    return s;
}
qFileStream& qGraphStyle::read(qFileStream& s) { transferStyle(s, *this, false); return s; }
qTape& qGraphStyle::writeToTape(qTape& t) const {
    transferStyle(t, const_cast<qGraphStyle&>(*this), true);
    return t;
}
qTape& qGraphStyle::readFromTape(qTape& t) { transferStyle(t, *this, false); return t; }

void qGraphStyle::markUsed(qDocInfo& info) const {
    markFont(info, titleFont.font);
    markFont(info, tickFont.font);
    markColor(info, backColor);
    markColor(info, axisColor);
    markColor(info, majorGridColor);
    markColor(info, minorGridColor);
}

void qGraphStyle::remapFonts(const qFontTable& table, const qFontTable& source) {
    remapFont(titleFont.font, table, source);
    remapFont(tickFont.font, table, source);
}

void qGraphStyle::remapColors(const qColorTable& table, const qColorTable& source) {
    remapColor(backColor, table, source);
    remapColor(axisColor, table, source);
    remapColor(majorGridColor, table, source);
    remapColor(minorGridColor, table, source);
}

// ------------------------------------------------------------ qGraphTitles
qFileStream& qGraphTitles::write(qFileStream& s) const { putTitles(s, *this); return s; }
qFileStream& qGraphTitles::read(qFileStream& s) { getTitles(s, *this); return s; }
qTape& qGraphTitles::writeToTape(qTape& t) const { putTitles(t, *this); return t; }
qTape& qGraphTitles::readFromTape(qTape& t) { getTitles(t, *this); return t; }

// ------------------------------------------------------------- qGraphLabel
void qGraphLabel::init() {
    flags = 1;
    format = 0;
    precision = 2;
    factorText = "1";
    // Set together with factorText: the two must agree, since nothing here parses the text.
    factor = 1.0L;
}

qFileStream& qGraphLabel::write(qFileStream& s) const { putLabel(s, *this); return s; }
qFileStream& qGraphLabel::read(qFileStream& s) { getLabel(s, *this); return s; }
qTape& qGraphLabel::writeToTape(qTape& t) const { putLabel(t, *this); return t; }
qTape& qGraphLabel::readFromTape(qTape& t) { getLabel(t, *this); return t; }

// -------------------------------------------------------------- qGraphAxis
qFileStream& qGraphAxis::write(qFileStream& s) const { putAxis(s, *this); return s; }
qFileStream& qGraphAxis::read(qFileStream& s) { getAxis(s, *this); return s; }
qTape& qGraphAxis::writeToTape(qTape& t) const { putAxis(t, *this); return t; }
qTape& qGraphAxis::readFromTape(qTape& t) { getAxis(t, *this); return t; }

int qGraphAxis::tapeSize() const {
    // Of the 15 bytes, five are single-byte fields: flags, ticks and the label's flags, format and
    // precision. The other ten allow 5 for each of the two texts on top of its characters. With
    // "2.5" and "1" the size is 3 + 1 + 15 = 19.
    return static_cast<int>(positionText.size() + label.factorText.size()) + 15;
}

// ------------------------------------------------------------- qGraphScale
qFileStream& qGraphScale::write(qFileStream& s) const { putScale(s, *this); return s; }
qFileStream& qGraphScale::read(qFileStream& s) { getScale(s, *this); return s; }
qTape& qGraphScale::writeToTape(qTape& t) const { putScale(t, *this); return t; }
qTape& qGraphScale::readFromTape(qTape& t) { getScale(t, *this); return t; }

// -------------------------------------------------------------- qGraphAxes
qFileStream& qGraphAxes::write(qFileStream& s) const { putAxes(s, *this); return s; }
qFileStream& qGraphAxes::read(qFileStream& s) { getAxes(s, *this); return s; }
qTape& qGraphAxes::writeToTape(qTape& t) const { putAxes(t, *this); return t; }
qTape& qGraphAxes::readFromTape(qTape& t) { getAxes(t, *this); return t; }

int qGraphAxes::tapeSize() const {
    // The 18 are gridFlags, the scale's flags and subDivisions, plus 5 for each of its three
    // texts. With every text empty the total is 15 + 15 + 18 = 48. A field added to one of the put
    // functions must be added to these sums too.
    return static_cast<int>(scale.fromText.size() + scale.toText.size() + scale.byText.size()) + first.tapeSize() +
           second.tapeSize() + 18;
}

// ------------------------------------------------------------ qGraphLegend
void qGraphLegend::init() {
    // 7 sets bits 0 to 2: shown, stacked vertically, inside the plot, without shadow. With
    // vertical 0 and horizontal 2 the box starts at the top right.
    flags = 7;
    vertical = 0;
    horizontal = 2;
    xOffset = 0;
    yOffset = 0;
    border = 0;
    borderColor = 0;
    backColor = 1;
    font = qGraphTextFont{0, 1, 8, 0};
    // Not part of the stored form; zero until a layout fills them in.
    pixelXOffset = pixelYOffset = boxWidth = boxHeight = 0;
}

qFileStream& qGraphLegend::write(qFileStream& s) const {
    transferLegend(s, const_cast<qGraphLegend&>(*this), true);
    return s;
}
qFileStream& qGraphLegend::read(qFileStream& s) { transferLegend(s, *this, false); return s; }
qTape& qGraphLegend::writeToTape(qTape& t) const {
    transferLegend(t, const_cast<qGraphLegend&>(*this), true);
    return t;
}
qTape& qGraphLegend::readFromTape(qTape& t) { transferLegend(t, *this, false); return t; }

void qGraphLegend::markUsed(qDocInfo& info) const {
    markFont(info, font.font);
    markColor(info, borderColor);
    markColor(info, backColor);
}

// Replaces the table index alone; style, size and colour of the font stay.
void qGraphLegend::remapFonts(const qFontTable& table, const qFontTable& source) {
    remapFont(font.font, table, source);
}

void qGraphLegend::remapColors(const qColorTable& table, const qColorTable& source) {
    remapColor(borderColor, table, source);
    remapColor(backColor, table, source);
}

double qGraphLegend::borderWidth() const {
    switch (border) {
        case 0: return 0.1;
        case 1: return 0.5;
        case 2: return 1.0;
        // Covers 3 (None) and also any other byte a stored record may hold, since border is read
        // without a range check.
        default: return 0.0;
    }
}
