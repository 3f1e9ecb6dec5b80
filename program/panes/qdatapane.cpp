// The inspector's data pane, its two scrollers and the index buttons.
#include "program/panes/qdatapane.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "interp/qvar.h"
#include "platform/qt/zapp.h"
#include "platform/qui.h"
#include "program/panes/qinspdlg.h"
#include "values/qdata.h"
#include "values/qtypes.h"

// ---------------------------------------------------------------- numbers

std::string qDataPane::formatG(double v, int precision, bool plus) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
    std::string s(buf, r.ptr);
    for (char& c : s)
        if (c == 'e') c = 'E';
        else if (c == 'n' || c == 'a' || c == 'i' || c == 'f') c = static_cast<char>(c - 'a' + 'A');  // INF, NAN
    if (plus && !s.empty() && s[0] != '-') s.insert(s.begin(), '+');
    return s;
}

std::string qDataPane::numberText(int type, double re, double im) {
    if (type == VT_IMAGINARY || type == VT_COMPLEX) {
        // The forced sign parts the two numbers: 1.5 and 2 give "1.5 +2i". When both parts are
        // zero the next line answers "0", without an i.
        if (re != 0.0 && im != 0.0) return formatG(re, 8) + " " + formatG(im, 8, true) + "i";
        if (im == 0.0) return formatG(re, 16);
        return formatG(im, 16) + "i";
    }
    return formatG(re, 16);
}

bool qParseIndexText(const std::string& text, long& out) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i >= text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        // Past 2^40 the value stops growing but the remaining digits are still checked, so a long
        // digit string can't overflow v; it is already beyond 32 bits and ends up at INT_MAX or
        // INT_MIN.
        if (v < (1LL << 40)) v = v * 10 + (text[i] - '0');
    }
    if (negative) v = -v;
    out = static_cast<long>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
    return true;
}

// ---------------------------------------------------------------- the pane

qDataPane::qDataPane(qInspDlg* insp, zWindow* parent, const zRect& place, int width, const int32_t* firstIndex)
    : zPane(parent), firstIndexRef(firstIndex), valueWidth(width), inspector(insp), font_("Courier New", -13) {
    moveResize(place.left, place.top, place.right - place.left, place.bottom - place.top);
    setBackgroundColor(zApp::instance().sysColor(zCOLOR_WINDOW));
    // The font goes in before the metrics are read, since rowHeight and visibleRows are derived
    // from them. A place 162 pixels high with 16-pixel rows shows 160 / 16 = 10 rows; a part row
    // isn't counted.
    display().selectFont(&font_);
    const zTextMetrics& m = display().textMetrics();
    rowHeight = m.height + m.externalLeading;
    const int inner = place.bottom - place.top - 2;  // the border takes a pixel each side
    visibleRows = rowHeight > 0 ? inner / rowHeight : 0;
}

// font_ is destroyed after this body, so the display must let go of it first.
qDataPane::~qDataPane() { display().selectFont(nullptr); }

void qDataPane::setPosition(const int32_t* indexes, int walked) {
    if (variable)
        for (int r = 0; r < variable->rank && r < 8; ++r) positions[r] = indexes[r];
    walkDimension = walked;
}

void qDataPane::setHorizontalOffset(int n) {
    if (n == charOffset) return;
    charOffset = n;
    invalidate();
    updateWindow();
}

int qDataPane::draw(const zRect& update) {
    zDisplay& d = display();
    d.selectFont(&font_);
    const zRect c = clientRect();
    const int sep = c.right - valueWidth;
    d.fillRect({sep + 1, update.top, c.right, update.bottom}, backgroundColor());
    d.fillRect({0, update.top, sep, update.bottom}, backgroundColor());
    d.fillRect({sep, c.top, sep + 1, c.bottom}, d.pen().color);
    // The frame's binding is checked before anything of it is read.
    inspector->dropStaleVariable();
    qVar* v = variable;
    if (!v || !v->data || !v->data->isValid()) return 1;
    const int first = firstIndexRef ? *firstIndexRef : 1;
    const int vx = sep + 2;
    if (v->rank < 0 || v->rank > 8) return 1;
    uint32_t z[8] = {};
    for (int r = 0; r < v->rank; ++r) {
        // Positions count from first, z from 0: with first 1, position 3 becomes 2. Testing before
        // the subtraction keeps a smaller position from wrapping to a huge unsigned value; an
        // index out of range leaves the column empty.
        if (positions[r] < first) return 1;
        z[r] = static_cast<uint32_t>(positions[r] - first);
        if (z[r] >= v->extent(r)) return 1;
    }
    if (v->rank == 0) {
        drawCell(d, vx, 0, v->data, 0, 0);
        return 1;
    }
    const int walk = std::max(0, std::min<int>(walkDimension, v->rank - 1));
    // z[walk] is below the extent here, so at least one element remains: extent 20 at index 15
    // leaves 5 rows.
    int count = static_cast<int>(v->extent(walk) - z[walk]);
    count = std::min(count, visibleRows);
    for (int k = 0; k < count; ++k) {
        // The leaf is looked up again for each row because z[walk] moves. With rank 2, walk 0 and
        // z {4, 2}, the rows show element 2 of leaves 4, 5, 6; a null leaf leaves its row blank.
        qData* leaf = v->rank > 1 ? qRowAt(v->data, z, v->rank - 1) : v->data;
        if (leaf) drawCell(d, vx, k * rowHeight, leaf, z[v->rank - 1], static_cast<int>(z[walk]));
        ++z[walk];
    }
    return 1;
}

void qDataPane::drawCell(zDisplay& d, int x, int y, qData* object, uint32_t element, int number) {
    qVar* v = variable;
    const int first = firstIndexRef ? *firstIndexRef : 1;
    if (v->rank >= 1) {
        const std::string n = std::to_string(number + first);
        // Right-aligned: the number ends 4 pixels before x, which is 2 pixels left of the
        // separator.
        d.textOut(x - 4 - d.textExtent(n).cx, y, n);
    }
    std::string text;
    if (v->type > VT_BOOLEAN) {
        text = numberText(v->type, object->realAt(element),
                          v->type == VT_IMAGINARY || v->type == VT_COMPLEX ? object->imagAt(element) : 0.0);
    } else if (v->type == VT_BOOLEAN) {
        // Returning here leaves True and False unshifted by charOffset.
        d.textOut(x, y, object->boolAt(element) ? "True" : "False");
        return;
    } else {
        text = object->stringAt(element);
    }
    // substr throws when its start lies beyond the text, so a value shifted out completely is
    // skipped.
    if (charOffset > 0 && charOffset >= static_cast<int>(text.size())) return;
    d.textOut(x, y, std::string_view(text).substr(static_cast<std::size_t>(std::max(0, charOffset))));
}

// ---------------------------------------------------------------- scrollers

qDataVertScroller::qDataVertScroller(zScrollBar* b, int page, qInspDlg* insp) : bar(b), inspector(insp) {
    setRange(0, 0, page);
    bar->setPosition(0);
    // The handler holds this, so the scroller must stay alive and at the same address while the
    // bar can call it.
    bar->setMoveHandler([this](int, int pos) { onMoved(pos); });
}

int qDataVertScroller::setRange(int low, int high, int page) {
    minimum = low;
    int n = high - low;
    // 200000 steps give factor 199999 / 65535 + 1 = 4 and a bar range of 50000; 65535 steps still
    // give factor 1. setPosition and onMoved must use the same factor and minimum.
    factor = (n - 1) / 65535 + 1;
    if (factor < 1) factor = 1;
    n /= factor;
    bar->setRange(0, n);
    int step = factor > 1 ? page / factor : page;
    if (step < 1) step = 1;
    bar->setPageStep(step);
    return step;
}

void qDataVertScroller::setPosition(int value) {
    int p = value - minimum;
    // The division rounds down: with factor 4 and minimum 1, value 8 sets the bar to 1, and
    // onMoved(1) would select 5.
    if (factor > 1) p /= factor;
    bar->setPosition(p);
}

int qDataVertScroller::onMoved(int pos) {
    inspector->selectIndexValue(factor * pos + minimum);
    return 1;
}

qDataHorizScroller::qDataHorizScroller(zScrollBar* b, qInspDlg* insp) : bar(b), inspector(insp) {
    bar->setRange(0, 999);
    bar->setPageStep(10);
    bar->setPosition(0);
    bar->setMoveHandler([this](int, int pos) { onMoved(pos); });
}

int qDataHorizScroller::onMoved(int pos) {
    if (inspector->dataPane) inspector->dataPane->setHorizontalOffset(pos);
    return 1;
}

// ---------------------------------------------------------------- index buttons

qIndexButton::qIndexButton(zWindow* parent, int id, int bitmapId, int width, int height)
    : qContButton(parent, id, width, height, 0, bitmapId, 100, 0) {}

long qIndexButton::readNumber() const {
    if (!edit) return 0;
    const std::string t = edit->getText();
    if (t.empty()) return 0;
    long n = 0;
    if (!qParseIndexText(t, n)) {
        qUI().beep();
        return 0;
    }
    return n;
}

int qIndexUpButton::fire() {
    const long n = readNumber();
    // The last step is cut short: from 8 with step 4 and limit 10 the edit gets 10.
    if (n >= limit) qUI().beep();
    else if (edit) edit->setText(std::to_string(std::min<long>(limit, n + step)));
    return 0;
}

int qIndexDownButton::fire() {
    const long n = readNumber();
    // Here limit is the lowest index. An empty edit reads as 0, so with limit 1 the button beeps
    // and leaves it empty.
    if (n <= limit) qUI().beep();
    else if (edit) edit->setText(std::to_string(std::max<long>(limit, n - step)));
    return 0;
}
