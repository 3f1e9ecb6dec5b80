// The table object: its columns (names with row selectors, binding, the
// frozen copies they own), construction and defaults, the refresh rule,
// and the layout on the measuring display.
#include "objects/window/qtable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

#include "interp/qexmodule.h"
#include "interp/qvar.h"
#include "objects/qfrozenvar.h"
#include "objects/window/qlabeldraw.h"
#include "objects/window/qobjectfonts.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zfont.h"
#include "values/qdata.h"

// ------------------------------------------------------------ the columns
qTableCol::~qTableCol() { destroyCopy(); }

// A column owns shown only while it is frozen; otherwise shown belongs to the module and must not
// be destroyed. other is never destroyed here. The flag itself is left for the caller to settle.
void qTableCol::destroyCopy() {
    if (isFrozen() && shown) qVar::destroy(shown);
    if (isFrozen()) shown = nullptr;
}

// The assignment reads flags and shown before setting them, so both need initial values in the
// class.
qTableCol::qTableCol(qTableCol&& from) noexcept { *this = std::move(from); }

// The old copy goes first, while flags still tells whether this column owns it. Being noexcept
// lets a vector move columns as it grows.
qTableCol& qTableCol::operator=(qTableCol&& from) noexcept {
    if (this == &from) return *this;
    destroyCopy();
    flags = from.flags;
    copyFormOf(from);
    shown = from.shown;
    other = from.other;
    // Emptying the source leaves one owner of the frozen copy; otherwise the source's destructor
    // would destroy it a second time.
    from.shown = from.other = nullptr;
    from.flags = 0;
    return *this;
}

// Copies only the description, not the pointers or flags, so two columns never come to own one
// frozen copy.
void qTableCol::copyFormOf(const qTableCol& from) {
    name = from.name;
    variable = from.variable;
    title = from.title;
    rowSelector = from.rowSelector;
    format = from.format;
    width = from.width;
    precision = from.precision;
    padding = from.padding;
}

// Splits the typed text into a variable and a row selector: "m.12" gives "m" and 12. Without a
// point, or without digits after it, the selector is 0, which picks no row.
void qTableCol::setName(const std::string& typed) {
    name = typed;
    std::size_t point = typed.find('.');
    const std::size_t colon = typed.find(':');
    // A point ahead of the colon belongs to the qualifier, so the search starts again behind the
    // colon: "a.b:m.2" gives "a.b:m" and 2, while "a.b:m" has no selector.
    if (point != std::string::npos && colon != std::string::npos && point < colon) point = typed.find('.', colon);
    if (point == std::string::npos) {
        variable = typed;
        rowSelector = 0;
        return;
    }
    variable = typed.substr(0, point);
    // Capping at each step keeps the 64-bit product from overflowing however many digits are
    // typed.
    uint64_t n = 0;
    for (std::size_t i = point + 1; i < typed.size() && std::isdigit(uint8_t(typed[i])); ++i)
        n = std::min<uint64_t>(n * 10 + uint64_t(typed[i] - '0'), 0xFFFFFFFFu);
    rowSelector = uint32_t(n);
}

// Accepts null. The test on type relies on the order of the type constants: those up to VT_FILE
// cannot be shown.
bool qTableCol::displayable(const qVar* v) {
    return v && v->data && v->data->isValid() && v->type > VT_FILE && v->rank < 3;
}

// For a matrix the selector picks along the first extent and the second gives the rows: in a 3 by
// 5 matrix selector 2 gives 5 rows, selectors 0 and 4 give none.
int qTableCol::rowCount() const {
    if (!displayable(shown)) return 0;
    switch (shown->rank) {
        case 0: return 1;
        case 1: return int(std::min<uint32_t>(shown->extent(0), 0x7fffffff));
        case 2:
            if (rowSelector >= 1 && rowSelector <= shown->extent(0))
                return int(std::min<uint32_t>(shown->extent(1), 0x7fffffff));
            return 0;
        default: return 0;
    }
}

// Null in the same cases where a matrix gives rowCount no valid row or the variable cannot be
// shown. The selector counts from 1, elementAt from 0.
qData* qTableCol::rowData() const {
    if (!displayable(shown)) return nullptr;
    if (shown->rank == 2) {
        if (rowSelector < 1 || rowSelector > shown->extent(0)) return nullptr;
        return shown->data->elementAt(rowSelector - 1);
    }
    return shown->data;
}

bool qTableCol::showsText() const { return shown && (shown->type == VT_STRING || shown->type == VT_BOOLEAN); }

// A frozen column takes the new variable into other, so the copy on view stays. A name that is not
// found, an empty one or no module clears the pointer.
void qTableCol::bind(const qExModule* module) {
    qVar* found = module && !variable.empty() ? module->findVariable(variable.c_str(), false) : nullptr;
    (isFrozen() ? other : shown) = found;
}

// No variable name stands for any variable and matches even an empty column name. With a function
// both parts must agree: "f:x" matches "f" and "x". Without one the whole name is compared, so
// "f:x" does not match "x".
int qTableCol::nameMatches(const std::string& n, const char* function, const char* variableName) {
    if (!variableName) return 1;
    if (n.empty()) return 0;
    if (function) {
        const std::size_t colon = n.find(':');
        if (colon == std::string::npos) return 0;
        return n.compare(0, colon, function) == 0 && std::strlen(function) == colon &&
               n.compare(colon + 1, std::string::npos, variableName) == 0;
    }
    return n == variableName;
}

int qTableCol::usesVariable(const char* function, const char* variableName) const {
    return nameMatches(variable, function, variableName);
}

// Asking for the present state does nothing, so a copy is not frozen again. When freezeVar fails,
// the flag stays clear and the column stays live.
void qTableCol::setFrozen(bool on) {
    if (on == isFrozen()) return;
    if (!on) {
        thawVar(shown, other);
        flags &= uint8_t(~FROZEN);
    } else if (freezeVar(shown, other, displayable(shown))) {
        flags |= FROZEN;
    }
}

// Meant to be called in pairs. In between, a frozen column shows the live variable with FROZEN
// clear and its copy waits in other, where destroyCopy does not look.
void qTableCol::swapFrozenAndLive() {
    if (other) std::swap(shown, other);
    flags ^= FROZEN;
}

// Forgets both pointers without destroying anything, so a frozen copy must have passed to another
// owner first.
void qTableCol::release() {
    shown = other = nullptr;
    flags = 0;
}

namespace {
// The cast matters: the ctype functions are undefined for negative char values.
bool nameStart(char c) { return std::isalpha(uint8_t(c)) || c == '_'; }
bool nameChar(char c) { return std::isalnum(uint8_t(c)) || c == '_'; }

// A letter or "_" first; a qualifier before a ":" of name characters with
// at most one "."; after the ":" a letter or "_"; then name characters, and
// with rowSuffix a final "." followed only by digits.
bool checkName(const std::string& t, bool rowSuffix) {
    // An empty name counts as valid.
    if (t.empty()) return true;
    if (!nameStart(t[0])) return false;
    std::size_t i = 1;
    // With rowSuffix "a.b:m.2" passes; "a.b.c:m" fails on its second point and "x:" for want of a
    // name behind the colon.
    const std::size_t colon = t.find(':');
    if (colon != std::string::npos) {
        int points = 0;
        for (; i < colon; ++i) {
            if (t[i] == '.') {
                if (++points > 1) return false;
            } else if (!nameChar(t[i])) {
                return false;
            }
        }
        i = colon + 1;
        if (i >= t.size() || !nameStart(t[i])) return false;
        ++i;
    }
    for (; i < t.size() && t[i] != '.'; ++i)
        if (!nameChar(t[i])) return false;
    if (i == t.size()) return true;
    if (!rowSuffix) return false;
    // A point with nothing behind it passes too; setName then reads the selector as 0.
    for (++i; i < t.size(); ++i)
        if (!std::isdigit(uint8_t(t[i]))) return false;
    return true;
}
}  // namespace

bool qTableCol::validColumnName(const std::string& text) { return checkName(text, true); }
bool qTableCol::validVariableName(const std::string& text) { return checkName(text, false); }

// ------------------------------------------------------------- the table
qTable::qTable(qDocInfo* info, int withDefaults) : info_(info) {
    if (withDefaults) applyDefaults();
}

qTable::qTable(qDocInfo* info, qVar* const* variables, qVar* const* titles, int count) : info_(info) {
    // The order counts: the defaults overwrite ownFlags, so FROZEN is added last, and the columns
    // need their live variables before these can be copied.
    applyDefaults();
    setColumnsFromVariables(variables, titles, count);
    freezeColumns(true);
    ownFlags |= FROZEN;
}

qTable::~qTable() = default;

// Zeroing charWidth and printerWidth makes keyDiffers true, so the next computeExtents lays the
// table out afresh.
void qTable::applyDefaults() {
    setWidthFixed(1);
    setHeightFixed(1);
    columns.clear();
    firstRow = 0;
    rowsShown = 10;
    border = BORDER_NONE;
    backColor = 1;
    font.font = 0;
    font.size = 10;
    ownFlags = VGRID;
    charWidth = rowHeight = 0;
    printerWidth = printerHeight = currentWidth = currentHeight = 0;
    keyDevice.clear();
    keyDpiX = keyDpiY = 0;
    keyScaleX = keyScaleY = 0;
}

// The columns borrow the variables passed in; nothing is copied until they are frozen. Names are
// set without setName, so no row selector is parsed from them. A missing or empty title falls back
// to the name.
void qTable::setColumnsFromVariables(qVar* const* variables, qVar* const* titles, int count) {
    columns.clear();
    count = std::clamp(count, 0, MAX_COLUMNS);
    columns.resize(std::size_t(count));
    int longest = 0;
    for (int i = 0; i < count; ++i) {
        qTableCol& c = columns[std::size_t(i)];
        qVar* v = variables ? variables[i] : nullptr;
        c.shown = v;
        if (v && v->reportName()) c.name = c.variable = v->reportName();
        const qVar* t = titles ? titles[i] : nullptr;
        if (t && t->data && t->data->isValid()) c.title = t->data->stringValue();
        if (c.title.empty()) c.title = c.name;
        longest = std::max(longest, c.rowCount());
    }
    // Shows as many rows as the longest column has, up to MAX_ROWS.
    rowsShown = int16_t(std::min(longest, MAX_ROWS));
}

void qTable::freezeColumns(bool on) {
    for (qTableCol& c : columns) c.setFrozen(on);
}

void qTable::swapFrozenAndLive() {
    for (qTableCol& c : columns) c.swapFrozenAndLive();
}

bool qTable::anyDataChanged() const {
    for (const qTableCol& c : columns)
        if (c.shown && (c.shown->flags & VF_CHANGED_VIEWS)) return true;
    return false;
}

// A frozen table shows copies, so changes in the live variables do not concern it.
void qTable::markForRefresh() {
    if (!isFrozen() && anyDataChanged()) qObject::markForRefresh();
}

void qTable::bindVariables(qExModule* module) {
    for (qTableCol& c : columns) c.bind(module);
    // Calls the base directly, since new bindings need a redraw even when frozen or when no change
    // flag is set.
    qObject::markForRefresh();
}

// The flag sits on the variable, not on the column, so columns that share a variable are cleared
// together.
void qTable::clearVariableChanges() {
    for (qTableCol& c : columns)
        if (c.shown) c.shown->flags &= uint8_t(~VF_CHANGED_VIEWS);
}

int qTable::usesVariable(const char* function, const char* name) {
    if (!name) return 1;
    for (const qTableCol& c : columns)
        if (c.usesVariable(function, name)) return 1;
    return 0;
}

// In millimetres for one side; layout counts it twice in each direction.
double qTable::borderWidth() const {
    switch (border) {
        case BORDER_THIN: return 0.25;
        case BORDER_MEDIUM: return 1.0;
        case BORDER_THICK: return 2.0;
        default: return 0.0;
    }
}

namespace {
int ceilPx(double mm, double scale) {
    const double v = std::ceil(mm * scale * 0.9999);
    return mm > 0 && v > 0 ? int(std::min(v, 2e9)) : 0;
}
}  // namespace

// Joins the vertical extents of the titles: boxes from -12 to 3 and from -10 to 5 give top -12 and
// height 17.
void qTable::titleExtent(int& top, int& height) const {
    top = height = 0;
    if (!info_) return;
    int t = 0, b = 0;
    bool any = false;
    for (const qTableCol& c : columns) {
        const qLabelBox box = measureLabelText(*info_, font, 0, c.title.c_str());
        // An empty box is passed over, or its zeros would stretch the joined extent.
        if (box.bottom <= box.top) continue;
        if (!any) {
            t = box.top;
            b = box.bottom;
            any = true;
        } else {
            t = std::min(t, box.top);
            b = std::max(b, box.bottom);
        }
    }
    top = t;
    height = any ? b - t : 0;
}

void qTable::layout() {
    if (!info_) return;
    qDocInfo& d = *info_;
    // 1. The digit "0" and the metrics on the measuring display.
    charWidth = 0;
    int textHeight = 0, leading = 0;
    // Without a measuring display the character width and text height stay 0, and only the fixed
    // parts add to the size.
    if (d.printerDisplay) {
        std::unique_ptr<zFont> f(d.createFont(font, 0, 1));
        const zFont* old = f ? d.printerDisplay->selectFont(f.get()) : nullptr;
        const int w = d.printerDisplay->textExtent("0").cx;
        charWidth = w >= 1 ? w / d.printerXScale : 0;
        const zTextMetrics& m = d.printerDisplay->textMetrics();
        textHeight = m.height;
        leading = m.externalLeading;
        // The former font is selected again before f goes out of scope and is deleted.
        if (f) d.printerDisplay->selectFont(old);
    }
    const int n = columnCount();
    // 2-6. Width.
    double width = 0;
    // Column widths count characters. Three columns of 10 at 2 mm take 60 mm, and the vertical
    // grid adds four lines of 0.25 mm, making 61.
    for (const qTableCol& c : columns) width += c.width * charWidth;
    if (n == 0) width = 16 * charWidth;
    if (ownFlags & VGRID) width += (n + 1) * 0.25;
    const double m = margin();
    width += 2 * m + 2 * borderWidth();
    if (ownFlags & SHADOW) width += 1.0;
    // One size in millimetres is turned into pixels twice, for the printer and for the current
    // scale.
    printerWidth = ceilPx(width, d.printerXScale);
    currentWidth = ceilPx(width, d.xScale);
    width_ = width;
    // 7-12. Height.
    int top = 0, h = 0;
    titleExtent(top, h);
    // Divided by yScale, not the printer's scale, and then raised to whole pixels so that the
    // heading is not cut.
    const double heading = h >= 1 && d.yScale > 0 ? d.snapUpToPixels(h / d.yScale) : 0;
    double height = heading + 2 * m + 4.375;
    const int pixels = textHeight + leading;
    rowHeight = pixels >= 1 ? 1.5 * d.snapUpToPixels(pixels / d.printerYScale) : 0;
    // At least one row is counted, so the grid term below cannot turn negative: 10 rows have 9
    // lines between them, 2.25 mm.
    const int rows = std::max<int>(rowsShown, 1);
    height += rows * rowHeight;
    if (ownFlags & HGRID) height += (rows - 1) * 0.25;
    height += 2 * borderWidth();
    if (ownFlags & SHADOW) height += 1.0;
    printerHeight = ceilPx(height, d.printerYScale);
    currentHeight = ceilPx(height, d.yScale);
    height_ = height;
    // 13. The key.
    keyDevice = d.printerName;
    keyDpiX = int16_t(d.printerDisplay ? d.printerDisplay->logPixelsX() : 0);
    keyDpiY = int16_t(d.printerDisplay ? d.printerDisplay->logPixelsY() : 0);
    keyScaleX = d.xScale;
    keyScaleY = d.yScale;
}

// Needs info_, which computeExtents checks first. The last test catches a table that has not been
// laid out since its defaults.
bool qTable::keyDiffers() const {
    const qDocInfo& d = *info_;
    const int16_t dx = int16_t(d.printerDisplay ? d.printerDisplay->logPixelsX() : 0);
    const int16_t dy = int16_t(d.printerDisplay ? d.printerDisplay->logPixelsY() : 0);
    return keyDevice != d.printerName || keyDpiX != dx || keyDpiY != dy || keyScaleX != d.xScale ||
           keyScaleY != d.yScale || (charWidth == 0 && printerWidth == 0);
}

// The outputs stay untouched without a document. The key covers device and scales only, so code
// that changes columns, rows or border has to call layout itself. The whole height counts as
// ascent.
void qTable::computeExtents(int& printerWidthOut, int& printerAscent, int& printerDescent, int& displayWidth,
                            int& displayDescent) {
    if (!info_) return;
    if (keyDiffers()) layout();
    printerWidthOut = printerWidth;
    printerAscent = printerHeight;
    printerDescent = 0;
    displayWidth = currentWidth;
    displayDescent = 0;
}

// A null display gets the printer's size, like any display that is not a window.
int qTable::pixelWidth(zDisplay* display) {
    return display && display->kind() == zDisplayKind::Window ? currentWidth : printerWidth;
}

int qTable::pixelHeight(zDisplay* display) {
    return display && display->kind() == zDisplayKind::Window ? currentHeight : printerHeight;
}

namespace {
void markTableFont(qDocInfo& info, int16_t index) {
    // A negative index stands for entry 0, here and in the remapping below.
    const int i = index < 0 ? 0 : index;
    if (info.fontTable.items && i < info.fontTable.count) info.fontTable.items[i].used = 1;
}
void markTableColor(qDocInfo& info, int16_t index) {
    const int i = index < 0 ? 0 : index;
    if (info.colorTable.entries && i < info.colorTable.count) info.colorTable.entries[i].used = 1;
}
}  // namespace

void qTable::markUsedFontsAndColors() {
    if (!info_) return;
    markTableFont(*info_, font.font);
    markTableColor(*info_, textColor);
    markTableColor(*info_, backColor);
}

void qTable::remapFonts(const qFontTable& from, qFontTable& document) {
    const int i = font.font < 0 ? 0 : font.font;
    const qFontItem& old = from.item(i);
    // The index is kept when the document has the same font at the same place; otherwise the font
    // is looked up by its list index.
    if (old.listIndex != document.item(i).listIndex) font.font = int16_t(document.findByFontIndex(old.listIndex));
}

void qTable::remapColors(const qColorTable& from, qColorTable& document) {
    for (int16_t* index : {&textColor, &backColor}) {
        const int i = *index < 0 ? 0 : *index;
        const qColorEntry& old = from.entry(i);
        const qColorEntry& here = document.entry(i);
        // Colours are compared by value, so an index changes only when the document's entry there
        // has another colour.
        if (old.red != here.red || old.green != here.green || old.blue != here.blue)
            *index = int16_t(document.find(old.red, old.green, old.blue));
    }
}
