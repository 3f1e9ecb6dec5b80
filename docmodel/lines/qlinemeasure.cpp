// The measuring pass keeps two running widths (measuring display and
// current display), the overhang of the font selected on each, and the
// line's largest ascent and descents. Two records remember where the line
// may end: B, the end if nothing better comes (a blank, a tab, the place
// before an object), and F, the place after the last word or element,
// which a line without any break opportunity falls back on.
#include "docmodel/lines/qlinemeasure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "docmodel/lines/qlayoutstate.h"
#include "docmodel/lines/qlinedevice.h"
#include "docmodel/lines/qlineobjects.h"
#include "docmodel/lines/qlineroutines.h"
#include "docmodel/qdate.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qdocline.h"
#include "docmodel/qparatext.h"
#include "docmodel/qstyletable.h"
#include "docmodel/qtabarray.h"

namespace {

// Runs on over all lines and is not set back here, so the cost of one layout is the difference of
// two readings.
long g_extentCalls = 0;

// The line's height is asc + descP, both from the measuring display; descD is kept beside them to
// place the baseline on the current display.
struct Maxima {
    int32_t asc = 0, descP = 0, descD = 0;
};

class LineMeasurer {
public:
    LineMeasurer(qDocLine& line, uint8_t* text, int32_t length, qLayoutState& state, double x0, int32_t maxWidth,
                 const qStyleAttr& style, const qTabArray& tabs)
        : line_(line), text_(text), length_(length), st_(state), info_(*state.docInfo), dev_(lineDevicesOf(info_)),
          P_(dev_.printer()), D_(dev_.display()), x0_(x0), maxWidth_(maxWidth), style_(style), tabs_(tabs) {}

    int32_t run();

private:
    // Positions outside the text read as 0, so an element cut short by the end of the text decodes
    // as zeros instead of reading beyond the buffer.
    uint8_t at(int32_t i) const { return (i >= 0 && i < length_) ? text_[i] : 0; }

    int extentP(const uint8_t* s, int n) {
        ++g_extentCalls;
        return P_.extent(s, n);
    }
    int extentD(const uint8_t* s, int n) {
        ++g_extentCalls;
        return D_.extent(s, n);
    }
    // Adds a run measured on both displays, less the overhangs.
    void measureBoth(const uint8_t* s, int n) {
        // Each run gives up its overhang and finish adds one back for the whole line: with an
        // overhang of 2, extents of 52 and 32 add 50 and 30, and the line becomes 82 wide.
        wP += extentP(s, n) - ovP;
        wD += extentD(s, n) - ovD;
    }
    void printerHalf();
    void displayHalf();
    void saveF() {
        F.pos = pos;
        F.attr = attr;
        F.wP = wP;
        F.wD = wD;
        F.ovP = ovP;
        F.ovD = ovD;
        F.m = cur;
    }
    // The end position, st_.endAttr and the widths bwP and bwD are set separately, since the
    // widths belong to the last visible character and not to the blanks after it.
    void bTakesState() {
        B.ovP = ovP;
        B.ovD = ovD;
        B.m = cur;
    }
    // After an element that takes room the line may be cut behind it. With prevCh at 33, run
    // treats a blank or tab coming next as following a visible character.
    void commit() {
        saveF();
        bwP = wP;
        bwD = wD;
        prevCh = 33;
    }
    // The display gap goes to bytes 1 and 2 of the tab element, the measuring gap to bytes 3 and
    // 4, and LineDrawer reads the pair for its display. A negative gap is stored as 0, which the
    // drawer takes as no room.
    void writeGaps(int32_t element, long gD, long gP) {
        if (element < 0 || element + 4 >= length_) return;
        encodeBase223(std::clamp<long>(gD, 0, B223_NONE), text_ + element + 1);
        encodeBase223(std::clamp<long>(gP, 0, B223_NONE), text_ + element + 3);
    }
    // Gaps of a pending centre or right tab once the text after it is known.
    void pendingGaps(long& gP, long& gD) const {
        // A centre tab shifts the middle of the text after it onto the stop: with cwP 100, bwP 160
        // and tP 300 the gap is 300 - 130 = 170, and the text then runs from 270 to 330. A right
        // tab with the same numbers gets 140, so the text ends at 300.
        if (tabKind == 1) {
            gP = tP - (bwP + cwP) / 2;
            gD = tD - (bwD + cwD) / 2;
        } else {
            gP = tP - bwP;
            gD = tD - bwD;
        }
    }
    // A tab that does not fit ends the line just before it, with the
    // widths of what comes before it (the words before it stay).
    void endBeforeTab() {
        // pos must still stand on the tab, so callers step over its 6 bytes only afterwards.
        st_.endAttr = attr;
        B.pos = pos;
        bTakesState();
    }
    // Returns 1 when the tab overflowed the line.
    int handleTab();
    // Element at pos: 0 goes on, 1 overflows, 2 commits.
    int handleElement();
    int32_t finish(int32_t E);
    void endAtF() {
        st_.endAttr = F.attr;
        bwP = F.wP;
        bwD = F.wD;
        B.ovP = F.ovP;
        B.ovD = F.ovD;
        B.m = F.m;
        dirty = false;
    }

    qDocLine& line_;
    uint8_t* text_;
    int32_t length_;
    qLayoutState& st_;
    qDocInfo& info_;
    qLineDevices& dev_;
    qLineDevice& P_;
    qLineDevice& D_;
    double x0_;
    int32_t maxWidth_;
    const qStyleAttr& style_;
    const qTabArray& tabs_;

    int32_t pos = 0, runStart = 0;
    int lastStop = 0;
    int32_t wP = 0, wD = 0, ovP = 0, ovD = 0;
    Maxima cur;
    qCharAttr attr, res;
    bool dirty = true;
    zTextMetrics mP{};  // metrics of the last printer selection
    bool haveMP = false;
    struct {
        int32_t pos = 0, ovP = 0, ovD = 0;
        Maxima m;
    } B;
    // Widths up to the last visible character or element; blanks at a break do not count in them.
    int32_t bwP = 0, bwD = 0;
    struct {
        int32_t pos = 0;
        qCharAttr attr;
        int32_t wP = 0, wD = 0, ovP = 0, ovD = 0;
        Maxima m;
    } F;
    int tabKind = 0;  // 0 none, 1 centre, 2 right
    int32_t tabElement = -1, tP = 0, tD = 0, cwP = 0, cwD = 0;
    int stopIndex = 0;
    // The last character measured, 33 after an element that counts as visible, or 0 once bwP and
    // bwD have been taken for it.
    int prevCh = 0;
    bool breakEnded = false;  // a page or line break byte ended the line
};

// Resolves attr into res, which displayHalf uses too, so this half must run first. With a vpos the
// metrics are copied at full size before the font is selected again at 0.6 of it: the line keeps
// its full height while the text is measured small, size 12 becoming 7.
void LineMeasurer::printerHalf() {
    res = attr;
    resolveCharAttr(res, style_);
    int changed = P_.select(res.fontIndex, res.size, res.styleBits);
    const zTextMetrics* m = P_.metrics();
    haveMP = m != nullptr;
    if (m) mP = *m;
    if (res.vpos != 0) {
        P_.select(res.fontIndex, int(std::floor(0.6 * res.size + 0.5)), res.styleBits);
        changed = 1;
    }
    if (!haveMP) return;
    int32_t nov = mP.overhang;
    // When a font with overhang 3 gives way to one with 0, the 3 pixels that still stick out are
    // added, so that the next run does not begin inside them.
    if (changed && ovP > nov) wP += ovP - nov;
    ovP = nov;
}

void LineMeasurer::displayHalf() {
    if (haveMP) {
        // B.m and F.m are copies taken at their own places, so a font first met in an overflowing
        // word raises cur but not the line that ends before that word.
        cur.asc = std::max(cur.asc, mP.ascent + mP.externalLeading);
        cur.descP = std::max(cur.descP, mP.descent);
    }
    int index = dev_.printerFellBack() ? -1 : res.fontIndex;
    int changed = D_.select(index, res.size, res.styleBits);
    const zTextMetrics* m = D_.metrics();
    zTextMetrics mD{};
    if (m) mD = *m;
    if (res.vpos != 0) {
        D_.select(index, int(std::floor(0.6 * res.size + 0.5)), res.styleBits);
        changed = 1;
    }
    dirty = false;
    if (!m) return;
    cur.descD = std::max(cur.descD, mD.descent);
    int32_t nov = mD.overhang;
    if (changed && ovD > nov) wD += ovD - nov;
    ovD = nov;
}

// Settles a centre or right tab still pending, then finds the next stop. A left tab gets its gaps
// at once; a centre or right tab stays pending until the next tab or finish, when the width of the
// text after it is known.
int LineMeasurer::handleTab() {
    if (tabKind != 0) {
        long gP, gD;
        pendingGaps(gP, gD);
        if (wP + std::max(gP, 0L) > maxWidth_) {
            // The finish gives the pending tab its gaps, once.
            endBeforeTab();
            pos += 6;
            return 1;
        }
        if (gP > 0) wP += int32_t(gP);
        if (gD > 0) wD += int32_t(gD);
        bwP = wP;
        bwD = wD;
        writeGaps(tabElement, gD, gP);
    }
    double xRel = wP / info_.printerXScale;
    double xAbs = x0_ + xRel;
    tabKind = 0;
    // Stops at or left of the current place are passed over. stopIndex is not set back within a
    // line, so a stop serves one tab at most.
    int count = tabs_.stops ? tabs_.count : 0;
    while (stopIndex < count && tabs_.at(stopIndex).pos <= xAbs) ++stopIndex;
    bool haveTarget = false, atMargin = false;
    double target = 0;
    int kind = 0;
    if (stopIndex >= count) {
        if (info_.tabInterval > 0) {
            // Without a stop the tab goes to the next multiple of the interval. The 0.001 moves a
            // tab standing on a multiple to the one after: with an interval of 12.5, x0 0 and xRel
            // 25, the target is 37.5 and not 25.
            target = std::ceil((x0_ + 0.001 + xRel) / info_.tabInterval) * info_.tabInterval - x0_;
            haveTarget = true;
        }
    } else {
        const qTabStop& s = tabs_.at(stopIndex);
        double limit = info_.pageWidth - info_.leftMargin - info_.rightMargin;
        atMargin = s.pos >= limit - 0.001;  // stops are floats
        target = std::min<double>(s.pos, limit) - x0_;
        kind = s.kind;
        haveTarget = true;
        ++stopIndex;
    }
    if (haveTarget) {
        tP = int32_t(std::floor(target * info_.printerXScale + 0.5));
        // A stop at or past the margin stands at the end of the line's
        // room, which is whole pixels rounded down: rounding the margin to
        // the nearest pixel may put it one past.
        if (atMargin) tP = std::min(tP, maxWidth_);
        // The factor 0.9999 keeps a tiny excess from costing a pixel: 100.004 gives 100, where a
        // plain ceil would give 101.
        tD = target > 0 ? int32_t(std::ceil(0.9999 * info_.xScale * target)) : 0;
        tabElement = pos;
        if (kind == 0 || kind > 2) {
            if (tP > maxWidth_) {
                endBeforeTab();
                pos += 6;
                return 1;
            }
            writeGaps(pos, long(tD) - wD, long(tP) - wP);
            // The widths do not go back when the text already reaches past the stop on one
            // display; writeGaps stores 0 for the same case.
            wP = std::max(wP, tP);
            wD = std::max(wD, tD);
            bwP = wP;
            bwD = wD;
        } else if (kind == 1) {
            cwP = wP;
            cwD = wD;
            tabKind = 1;
        } else {
            tabKind = 2;
        }
    }
    st_.endAttr = attr;
    B.pos = pos + 6;
    bTakesState();
    pos += 6;
    prevCh = 33;
    return 0;
}

// Each case moves pos over its element's bytes and must agree with the lengths in
// LineDrawer::handleCode, or measuring and drawing would read the text differently.
int LineMeasurer::handleElement() {
    uint8_t c = at(pos);
    auto overflowOr = [this](int otherwise) { return wP > maxWidth_ ? 1 : otherwise; };
    auto measureText = [this](const char* s) {
        if (s) measureBoth(reinterpret_cast<const uint8_t*>(s), int(std::strlen(s)));
    };
    switch (c) {
        case 0: ++pos; return 0;
        case PC_FONT:
        case PC_SIZE:
        case PC_BIU:
        case PC_VPOS:
        case PC_COLOR:
            applyAttrCode(attr, c, at(pos + 1));
            // The font is selected later, when something has to be measured, so several codes in a
            // row cost one selection. A colour changes no width.
            if (c != PC_COLOR) dirty = true;
            pos += 3;
            return 0;
        case PC_TAB: return handleTab() ? 1 : 0;
        case PC_NBSP: {
            int32_t n = 0;
            while (at(pos + n) == PC_NBSP) ++n;
            std::string blanks(std::size_t(n), ' ');
            measureBoth(reinterpret_cast<const uint8_t*>(blanks.data()), n);
            pos += n;
            return overflowOr(2);
        }
        case PC_OBJECT:
        case PC_EQUATION: {
            // An equation carries its number in the first pair and its object index in the second.
            int index = c == PC_OBJECT ? decodeBase223(at(pos + 1), at(pos + 2)) : decodeBase223(at(pos + 3), at(pos + 4));
            pos += c == PC_OBJECT ? 4 : 6;
            qObject* obj = lineObjectAt(info_, index);
            if (!obj) return 2;
            int32_t ext[5] = {0, 0, 0, 0, 0};
            measureLineObject(obj, info_, maxWidth_, ext);
            cur.asc = std::max(cur.asc, ext[1]);
            cur.descP = std::max(cur.descP, ext[2]);
            cur.descD = std::max(cur.descD, ext[4]);
            wD += ext[3];
            wP += ext[0];
            return overflowOr(2);
        }
        case PC_FIGURE_CAPTION:
        case PC_TABLE_CAPTION:
        case PC_REFERENCE_CAPTION: {
            measureText(formatCaption(c, decodeBase223(at(pos + 1), at(pos + 2))));
            pos += 4;
            return overflowOr(2);
        }
        case PC_PAGE_NUMBER:
            // The drawer prints the page number with %2d, so a sample of two characters takes its
            // place here.
            measureText(" 9");
            pos += 2;
            return overflowOr(2);
        case PC_DATE:
            measureText(qDate::global().formatText(int(at(pos + 1)) - 32));
            pos += 3;
            return overflowOr(2);
        default:
            if (isNumberFieldCode(c)) {
                int32_t s = pos + 1, e = s;
                while (e < length_ && text_[e] != 0) ++e;
                if (at(s) == '-') measureText("?");
                else if (at(s) == '_') measureText("_");
                else if (e > s) measureBoth(text_ + s, e - s);
                pos = e + 1;
                return overflowOr(0);
            }
            // A code the text format gives no meaning takes no room.
            text_[pos] = 0;
            // The byte is now 0, which LineDrawer steps over; an unknown code left in the text
            // would end the drawing of the line there.
            ++pos;
            return 0;
    }
}

// Each pass scans to the next byte of 32 or less, measures the characters before it, notes whether
// the line may end there and then handles the element. Whether it overflows is judged on wP alone,
// the display width merely following.
int32_t LineMeasurer::run() {
    const int32_t start = line_.start;
    attr = line_.startAttr;
    st_.endAttr = line_.startAttr;
    pos = runStart = start;
    B.pos = F.pos = start;
    F.attr = attr;
    if (start < length_)
        while (pos < length_ && text_[pos] == ' ') ++pos;
    for (;;) {
        if (runStart >= length_) return finish(B.pos);
        while (pos < length_ && text_[pos] > 32) ++pos;
        // At the end of the text 33 stands in, which is neither a blank nor a code.
        int c = pos < length_ ? text_[pos] : 33;
        lastStop = c;
        bool codeStop = c == ' ' || c == PC_TAB || c == PC_NBSP || c == PC_PAGE_BREAK || c == PC_LINE_BREAK ||
                        (c >= PC_FIGURE_NUMBER && c <= PC_DATE);
        if (pos > runStart || codeStop) {
            // printerHalf leaves dirty set, so the second test still calls displayHalf, which
            // clears it. Each half must come before the extent call on its display, since it
            // selects the font and sets the overhang taken off.
            if (dirty) printerHalf();
            if (pos > runStart) wP += extentP(text_ + runStart, pos - runStart) - ovP;
            if (dirty) displayHalf();
            if (pos > runStart) {
                wD += extentD(text_ + runStart, pos - runStart) - ovD;
                if (wP > maxWidth_) return finish(B.pos);
                prevCh = text_[pos - 1];
                if (prevCh > ' ' && c != PC_PAGE_BREAK && c != PC_LINE_BREAK) saveF();
            }
            // The width is taken when visible text ends, and prevCh set to 0 keeps the blanks that
            // follow from moving it.
            if (prevCh > ' ' && (c == ' ' || c == 0 || c == PC_TAB || c == PC_PAGE_BREAK || c == PC_LINE_BREAK ||
                                 c == PC_OBJECT || c == PC_EQUATION || pos == length_)) {
                bwP = wP;
                bwD = wD;
                prevCh = 0;
            }
        }
        if (c == ' ' || c == PC_PAGE_BREAK || c == PC_LINE_BREAK || c == PC_OBJECT || c == PC_EQUATION) {
            st_.endAttr = attr;
            runStart = pos;
            bTakesState();
            if (c == ' ') {
                ++pos;
                // The first blank stays on this line while runStart remains on it, so the blanks
                // are measured with the next word. In "one two" the blank at 3 gives B.pos 4, and
                // if "two" overflows the next line starts with it.
                B.pos = pos;
                while (pos < length_ && text_[pos] == ' ') ++pos;
                continue;
            }
            if (c == PC_PAGE_BREAK || c == PC_LINE_BREAK) {
                // The break is the line's last byte: a second break right
                // after it makes a line of its own (a blank line, a page of
                // its own), and a blank typed after it opens the next line,
                // so that the break stays at the end of its line.
                breakEnded = true;
                return finish(pos + 1);
            }
            B.pos = pos;
        }
        if (pos >= length_) {
            B.m = cur;
            B.pos = length_;
        }
        if (pos < length_ && c < 32) {
            int r = handleElement();
            if (r == 1) return finish(B.pos);
            if (r == 2) commit();
        }
        runStart = pos;
    }
}

int32_t LineMeasurer::finish(int32_t E) {
    const int32_t start = line_.start;
    if (runStart >= length_) {
        B.m = cur;
        E = length_;
    }
    // A line that met no font, such as one of an empty paragraph, takes its height from the
    // attributes in force.
    if (cur.asc == 0 || cur.descP == 0) {
        res = attr;
        resolveCharAttr(res, style_);
        P_.select(res.fontIndex, res.size, res.styleBits);
        if (const zTextMetrics* m = P_.metrics()) {
            cur.asc = m->ascent + m->externalLeading;
            cur.descP = m->descent;
        }
        D_.select(res.fontIndex, res.size, res.styleBits);
        if (const zTextMetrics* m = D_.metrics()) cur.descD = m->descent;
        dirty = false;
        B.m = cur;
        F.m = cur;
    }
    // A pending tab that lies on this line gets its gaps now; one at or after E belongs to the
    // next line.
    if (tabKind != 0 && E > tabElement) {
        long gP, gD;
        pendingGaps(gP, gD);
        writeGaps(tabElement, gD, gP);
        if (gD > 0) bwD = wD + int32_t(gD);
        if (gP > 0) bwP = wP + int32_t(gP);
    }
    // No break opportunity was found although something was measured. The line ends at F, inside
    // the word or behind one element, so that it still takes at least a byte.
    if (E == start && pos > start) {
        if (lastStop == 0 || at(pos - 1) == 0) {
            if (lastStop == 0) ++pos;
            if (F.pos <= start) {
                st_.endAttr = attr;
                bwP = wP;
                bwD = wD;
                bTakesState();
                E = pos;
            } else {
                endAtF();
                E = F.pos;
            }
        } else {
            if (at(runStart) == ' ') {
                pos = runStart;
                while (pos < length_ && text_[pos] == ' ') ++pos;
            }
            int32_t e = extentP(text_ + runStart, pos - runStart);
            int32_t k = runStart;
            // For a whole run the x passed is the room left where the run begins: with maxWidth
            // 500, a run starting at 120, e 450 and ovP 2, wP is 568 and x is 500 - 2 - 568 + 450
            // = 380.
            charIndexAtX(maxWidth_ - ovP - wP + e, k, pos, P_, text_, ovP);
            bool atF = false;
            // Not one character fits. The line ends at F if there is one, else it takes a single
            // character.
            if (k <= runStart) {
                if (F.pos > start) {
                    endAtF();
                    E = F.pos;
                    atF = true;
                } else {
                    k = runStart + 1;
                }
            }
            if (!atF) {
                st_.endAttr = attr;
                bwD = F.wD + extentD(text_ + runStart, k - runStart) - ovD;
                bwP = F.wP + extentP(text_ + runStart, k - runStart) - ovP;
                bTakesState();
                E = k;
            }
        }
    }
    // One more blank stays at the end of this line: with three blanks at 1 to 3, B.pos is 2, E
    // becomes 3 and the third blank opens the next line.
    if (!breakEnded && E < length_ && (text_[E] == 32 || text_[E] == 12 || text_[E] == 13)) ++E;
    // Returning start would make the next line begin where this one did.
    if (E == start) E = length_;
    int32_t sum = B.m.asc + B.m.descP;
    line_.height = sum > 0 ? float(info_.snapUpToPixels(sum / info_.printerYScale)) : 0.0f;
    line_.displayDescent = int16_t(B.m.descD);
    line_.printerDescent = int16_t(B.m.descP);
    line_.printerWidth = bwP + B.ovP;
    line_.displayWidth = int16_t(bwD + B.ovD);
    return E;
}

}  // namespace

int32_t measureLine(qDocLine& line, uint8_t* text, int32_t length, qLayoutState& state, double x0, int32_t maxWidth,
                    const qStyleAttr& style, const qTabArray& tabs) {
    LineMeasurer m(line, text, length, state, x0, maxWidth, style, tabs);
    return m.run();
}

long measureLineExtentCalls() { return g_extentCalls; }
