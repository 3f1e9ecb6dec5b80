/*
 * Draws the laid-out lines of a paragraph on a window or on another display. drawParagraph finds
 * the lines that touch the clip, works out the selection marks and gives each line its own band;
 * drawParaLine then has a LineDrawer walk the text in runs, moving a pen over characters, word
 * gaps and elements. The pen relies on the tab gaps and descents that measuring stored, so lines
 * must be measured first. On windows the blank dots, the paragraph mark and the selection follow
 * once the text stands, since the selection inverts finished pixels.
 */
#include "docmodel/lines/qparadraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "docmodel/lines/qlinedevice.h"
#include "docmodel/lines/qlineobjects.h"
#include "docmodel/lines/qlineroutines.h"
#include "docmodel/lines/qparalayout.h"
#include "docmodel/objects/qobject.h"
#include "docmodel/qdate.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qstyletable.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zregion.h"

// One set shared by every drawing and created on first use; a change made through the reference
// shows in whatever is drawn afterwards.
qFieldColors& documentFieldColors() {
    static qFieldColors colors;
    return colors;
}

namespace {

// Rounding down gives two lines that share a y the same pixel, so their bands meet without a gap
// or an overlap.
int32_t deviceY(const qDocInfo& info, double y) { return info.deviceY + int32_t(std::floor((y - info.yOrigin) * info.yScale)); }

const char kBlanks[] = "                                ";  // 32 blanks

// x stays -1 until the walk reaches pos. The overhang and descent in force there are kept with it,
// because they shape the slanted edge of a selection in italic text.
struct Mark {
    int32_t pos = 0;
    int32_t x = -1;
    int32_t ov = 0;
    int32_t desc = 0;
};

// Dots of a run of visible blanks, drawn after the text.
struct BlankRecord {
    // The dot sizes are copied for each run of blanks, since the font may have changed by the time
    // the dots are drawn. xLast is the place of the last blank, and the others follow to its left.
    int16_t count, step, xLast, dotLeft, dotRight, dotTop, dotBottom;
};

class LineDrawer {
public:
    LineDrawer(const qDocLine& line, const uint8_t* text, int32_t length, const qLineDrawInfo& li)
        : line_(line), text_(text), t_(reinterpret_cast<const char*>(text), length), length_(length), li_(li),
          info_(*li.docInfo), devs_(lineDevicesOf(info_)), D_(devs_.display()), disp_(devs_.drawDisplay()) {}
    void draw();

private:
    int extent(const char* s, int n) { return n > 0 ? D_.extent(reinterpret_cast<const uint8_t*>(s), n) : 0; }
    int extentAt(int32_t a, int32_t b) { return b > a ? D_.extent(text_ + a, b - a) : 0; }
    // The same rule as in measuring; a different rounding would make the drawn text wider or
    // narrower than the line was laid out for.
    static int sizeFor(const qCharAttr& a) { return a.vpos != 0 ? int(std::floor(a.size * 0.6 + 0.5)) : a.size; }
    void selectCurrent();
    void applyFont();
    void applyColour();
    void textOut(int32_t x, const char* s, int n) {
        if (disp_ && n > 0) disp_->textOut(x, textTop_ + voff_, std::string_view(s, std::size_t(n)));
    }
    // Off a window f runs in the current text colour. The old colour is put back afterwards
    // because applyColour sets one only after a colour code, so the text that follows would
    // otherwise keep the field's colour.
    void withColour(zColor c, const auto& f) {
        if (!window_ || !disp_) return f();
        zColor old = disp_->textColor();
        disp_->setTextColor(c);
        f();
        disp_->setTextColor(old);
    }
    void fillUnderlined(int32_t from, int32_t added);
    void locateMarksUpTo(int32_t pos, int32_t x);
    void locateMarksInRun(int32_t runStart, int32_t runX, int32_t q);
    // Upright text records an overhang of 0, which gives the selection a vertical edge.
    void recordMark(Mark& m, int32_t x) {
        m.x = x;
        m.ov = italic_ ? ov_ : 0;
        m.desc = desc_;
    }
    // Returns false when the line's drawing ends (a code without meaning).
    bool handleCode(int32_t& q);
    void paragraphMarkAndSelection();
    void invert(const zRegion& area, const zRect& bounds);

    const qDocLine& line_;
    const uint8_t* text_;
    qParaText t_;
    int32_t length_;
    const qLineDrawInfo& li_;
    qDocInfo& info_;
    qLineDevices& devs_;
    qLineDevice& D_;
    zDisplay* disp_;
    bool window_ = false, shown_ = false;
    // band_ is the strip of the line, taken from the clip on entry; work_ is the same strip with
    // its left side moved right as drawing goes on.
    zRect band_, work_;
    // Word gaps after jStart_ are widened by extra_, and the first remainder_ of them by one pixel
    // more. ulEnd_ is where the underline of trailing blanks stops.
    int32_t lineEnd_ = 0, visEnd_ = 0, ulEnd_ = 0, jStart_ = 0, extra_ = 0, remainder_ = 0;
    bool justified_ = false;
    qCharAttr cur_;
    // Attribute codes merely set these. The font or colour is selected when something needs it, so
    // codes in a row cost one selection.
    bool fontPending_ = false, colourPending_ = true;
    int32_t voff_ = 0, lineDesc_ = 0;
    int32_t ascent_ = 0, desc_ = 0, intLead_ = 0, height_ = 0, ov_ = 0;
    bool italic_ = false, underline_ = false;
    int32_t textTop_ = 0, yMid_ = 0, sp_ = 0;
    int32_t dotL_ = 0, dotR_ = 0, dotT_ = 0, dotB_ = 0;
    int32_t penX_ = 0;
    int threshold_ = 31;
    // Selection marks, sorted: lo, mid, hi.
    bool selection_ = false, marksHere_ = false;
    // Where selOther lies: 1 before selStart, 2 between selStart and selEnd, 3 after selEnd.
    int kind_ = 0;
    Mark marks_[3];
    std::vector<BlankRecord> blanks_;
    bool blanksOk_ = true;
    int32_t scanEnd_ = 0;
};

// Selects the font of cur_ and works out where its top goes. Text normally stands on the baseline,
// lineDesc_ above yBottom; raised text is placed by the full-size font first.
void LineDrawer::selectCurrent() {
    qCharAttr res = cur_;
    resolveCharAttr(res, *li_.style);
    italic_ = res.italic() == 1;
    underline_ = res.underline() == 1;
    int32_t fullAsc = 0, fullIL = 0;
    if (res.vpos < 0) {
        D_.select(res.fontIndex, res.size, res.styleBits);
        if (const zTextMetrics* m = D_.metrics()) {
            fullAsc = m->ascent;
            fullIL = m->internalLeading;
        }
    }
    D_.select(res.fontIndex, sizeFor(res), res.styleBits);
    if (const zTextMetrics* m = D_.metrics()) {
        ascent_ = m->ascent;
        desc_ = m->descent;
        intLead_ = m->internalLeading;
        height_ = m->height;
        ov_ = m->overhang;
    }
    if (res.vpos < 0) {
        // The small letters start level with the full-size ones, and voff_ then moves them. With
        // yBottom 200, fullAsc 20, lineDesc_ 5 and fullIL 4, bodyTop is 179; an internal leading
        // of 2 puts textTop_ at 177, so the letters themselves begin at 179.
        int32_t bodyTop = li_.yBottom - fullAsc - lineDesc_ + fullIL;
        textTop_ = bodyTop - intLead_;
        yMid_ = textTop_ + (fullAsc + fullIL) / 2;
    } else {
        textTop_ = li_.yBottom - ascent_ - lineDesc_;
        yMid_ = textTop_ + (ascent_ + intLead_) / 2;
    }
}

void LineDrawer::applyFont() {
    if (!fontPending_) return;
    fontPending_ = false;
    int32_t oldOv = ov_;
    selectCurrent();
    if (penX_ > li_.xStart && ov_ < oldOv) penX_ += oldOv - ov_;
    if (penX_ == li_.xStart && marksHere_) {
        // Marks standing at the line's start take the first real font's overhang.
        for (Mark& m : marks_)
            if (m.pos <= line_.start && m.x >= 0) m.ov = italic_ ? ov_ : 0;
    }
    if (window_) {
        // The dot is a small square in the middle of the blank: with sp_ 8 it runs from 3 to 6
        // across and from yMid_ - 1 to yMid_ + 2 down.
        sp_ = extent(" ", 1) - ov_;
        dotL_ = 3 * sp_ / 8;
        dotR_ = 3 * sp_ / 8 + sp_ / 4 + 1;
        dotT_ = yMid_ - sp_ / 8;
        dotB_ = yMid_ - sp_ / 8 + sp_ / 4 + 1;
        work_.left = penX_;
        if (disp_) disp_->setClip(work_);
    }
}

// Leaves the colour pending when no text is drawn, so it is still set before the next run that is.
void LineDrawer::applyColour() {
    if (!colourPending_ || !li_.drawText || !disp_) return;
    colourPending_ = false;
    qCharAttr res = cur_;
    resolveCharAttr(res, *li_.style);
    const qColorEntry& e = info_.colorTable.entry(res.colorIndex);
    disp_->setTextColor(zRGB(e.red, e.green, e.blue));
}

// Draws blanks across a tab or a widened word gap so that the underline goes on without a break.
void LineDrawer::fillUnderlined(int32_t from, int32_t added) {
    if (!underline_ || !li_.drawText || sp_ <= 0 || added <= 0 || !disp_) return;
    zRect saved = work_;
    if (window_) {
        zRect c = work_;
        c.right = from + added;
        disp_->setClip(c);
    }
    // Rounds up to whole blanks: 17 pixels with blanks of 5 take 4 blanks, 20 pixels, and on a
    // window the clip cuts the last 3. More than 32 go out in pieces, the length of kBlanks.
    int32_t n = (added - 1) / sp_ + 1;
    int32_t x = from;
    while (n > 32) {
        textOut(x, kBlanks, 32);
        x += extent(kBlanks, 32);
        n -= 32;
    }
    textOut(x, kBlanks, n);
    if (window_) disp_->setClip(saved);
}

// Places at x the marks up to pos that have no place yet. At the start of a line this catches
// marks from earlier lines, so a selection that began above starts at the line's left end.
void LineDrawer::locateMarksUpTo(int32_t pos, int32_t x) {
    if (!marksHere_) return;
    for (Mark& m : marks_)
        if (m.x < 0 && m.pos <= pos) recordMark(m, x);
}

// Marks strictly inside the run are measured from its start. This must come before
// locateMarksUpTo(q), which would put them at the end of the run.
void LineDrawer::locateMarksInRun(int32_t runStart, int32_t runX, int32_t q) {
    if (!marksHere_) return;
    for (Mark& m : marks_)
        if (m.x < 0 && m.pos > runStart && m.pos < q) recordMark(m, runX + extentAt(runStart, m.pos) - ov_);
}

// Moves q over the element and the pen over its width. The byte counts are those of
// LineMeasurer::handleElement.
bool LineDrawer::handleCode(int32_t& q) {
    uint8_t c = t_.at(q);
    auto stringAt = [&](const char* s, zColor colour) {
        int n = s ? int(std::strlen(s)) : 0;
        int32_t w = extent(s ? s : "", n) - ov_;
        if (li_.drawText) withColour(colour, [&] { textOut(penX_, s, n); });
        penX_ += w;
    };
    // An element that begins at or beyond the right edge of the paint area is not looked up,
    // formatted or drawn, but its bytes are still stepped over.
    const bool visible = penX_ < li_.paintRect.right;
    switch (c) {
        case 0: q += 1; return true;
        case PC_FONT:
        case PC_SIZE:
        case PC_BIU:
        case PC_VPOS:
            applyAttrCode(cur_, c, t_.at(q + 1));
            if (c == PC_VPOS) {
                qCharAttr res = cur_;
                resolveCharAttr(res, *li_.style);
                // vpos is in points and becomes whole pixels of this display; a negative one
                // raises the text, since y grows downwards.
                int32_t v = int32_t(std::floor(std::abs(res.vpos) * POINT_MM * info_.yScale + 0.5));
                voff_ = res.vpos < 0 ? -v : v;
            }
            fontPending_ = true;
            q += 3;
            return true;
        case PC_COLOR:
            applyAttrCode(cur_, c, t_.at(q + 1));
            colourPending_ = true;
            q += 3;
            return true;
        case PC_TAB: {
            // Windows take the display gap and other displays the measuring gap, as writeGaps
            // stored them.
            uint16_t w = window_ ? t_.numberAt(q + 1) : t_.numberAt(q + 3);
            q += 6;
            if (w == 0) return true;
            int32_t gs = penX_, ge = penX_ + w;
            fillUnderlined(gs, w);
            penX_ = ge;
            if (shown_ && disp_) {
                // The arrow stands at the right end of the gap and is at most 10 pixels long: a
                // gap from 100 to 140 has it from 130 to 139. The head grows with the height of
                // the line.
                int32_t s = w > 10 ? ge - 10 : gs;
                disp_->moveTo(s, yMid_);
                disp_->lineTo(ge - 1, yMid_);
                int32_t room = li_.yBottom - textTop_;
                if (s <= ge - 3 && room > 4) {
                    disp_->moveTo(ge - 3, yMid_ - 1);
                    disp_->lineTo(ge - 3, yMid_ + 2);
                }
                if (s <= ge - 4 && room > 8) {
                    disp_->moveTo(ge - 4, yMid_ - 2);
                    disp_->lineTo(ge - 4, yMid_ + 3);
                }
            }
            return true;
        }
        case PC_NBSP:
            if (shown_ && disp_) {
                // The box is bounded by both the font's height and the blank's width: with height_
                // 16 and sp_ 5 it is min(12, 8) = 8 high.
                int32_t s = height_ - 4;
                if (2 * sp_ - 2 < s) s = 2 * sp_ - 2;
                if (s < 0) s = 2;
                int32_t top = textTop_ + voff_ + height_ / 2 + 1 - s / 2;
                disp_->rectangle({penX_ + 1, top, penX_ + sp_ - 1, top + s});
            }
            penX_ += sp_;
            q += 1;
            return true;
        case PC_PAGE_BREAK:
            q += 1;
            if (window_) {
                qCharAttr res = cur_;
                resolveCharAttr(res, *li_.style);
                D_.select(0, res.size, 0xEA);
                // The old font's overhang goes into the start and ov_ becomes 0, so it is not
                // counted again for the mark. The old font need not come back, as measuring makes
                // the break the last byte of its line.
                int32_t start = penX_ + ov_;
                ov_ = 0;
                const char mark = char(0xA4);
                int32_t w = extent(&mark, 1);
                int32_t asc = ascent_;
                if (const zTextMetrics* m = D_.metrics()) asc = m->ascent;
                if (li_.drawText && disp_) disp_->textOut(start, li_.yBottom - asc - lineDesc_, std::string_view(&mark, 1));
                penX_ = start + w;
            }
            return true;
        case PC_LINE_BREAK:
            q += 1;
            if (window_) {
                int32_t x0 = penX_ + ov_;
                // The 10 pixels are taken whether or not the sign is drawn, so a selection that
                // includes the break shows some width.
                penX_ = x0 + 10;
                if (shown_ && disp_) {
                    int32_t m = yMid_ + 1;
                    disp_->moveTo(x0 + 1, m);
                    disp_->lineTo(x0 + 9, m);
                    disp_->lineTo(x0 + 9, m - 4);
                    disp_->moveTo(x0 + 2, yMid_);
                    disp_->lineTo(x0 + 2, yMid_ + 3);
                    if (li_.yBottom - textTop_ > 8) {
                        disp_->moveTo(x0 + 3, yMid_ - 1);
                        disp_->lineTo(x0 + 3, yMid_ + 4);
                    }
                }
            }
            return true;
        case PC_OBJECT:
        case PC_EQUATION: {
            // An equation has its number in the first pair and the object index in the second, as
            // in measuring.
            int index = c == PC_OBJECT ? t_.numberAt(q + 1) : t_.numberAt(q + 3);
            int number = c == PC_EQUATION ? t_.numberAt(q + 1) : 0;
            q += c == PC_OBJECT ? 4 : 6;
            if (!visible) return true;
            qObject* obj = lineObjectAt(info_, index);
            if (!obj) return true;
            int32_t w = lineObjectPixelWidth(obj, disp_);
            int32_t h = lineObjectPixelHeight(obj, disp_);
            // drawObjects alone brings out objects but not equations, which are drawn along with
            // the text.
            if (li_.drawText || (li_.drawObjects && c == PC_OBJECT)) {
                qDrawTarget target{disp_, window_ ? band_ : li_.paintRect, li_.refreshOnly != 0};
                if (c == PC_OBJECT)
                    withColour(documentFieldColors().field,
                               [&] { paintLineObject(obj, penX_, li_.yBottom, w, h, lineDesc_, target, number); });
                else
                    paintLineObject(obj, penX_, li_.yBottom, w, h, lineDesc_, target, number);
            }
            penX_ += w;
            if (window_ && disp_) {
                // Moves the clip past the object, so that text drawn after it cannot paint over
                // its right edge.
                work_.left = penX_;
                disp_->setClip(work_);
            }
            return true;
        }
        case PC_FIGURE_CAPTION:
        case PC_TABLE_CAPTION:
        case PC_REFERENCE_CAPTION:
            if (visible) stringAt(formatCaption(c, t_.numberAt(q + 1)), documentFieldColors().field);
            q += 4;
            return true;
        case PC_PAGE_NUMBER:
            if (visible) {
                char buf[16];
                // At least two characters, the width that measuring set aside with its sample.
                std::snprintf(buf, sizeof buf, "%2d", info_.pageNumberBase + li_.page);
                stringAt(buf, documentFieldColors().field);
            }
            q += 2;
            return true;
        case PC_DATE:
            if (visible) {
                const char* d = qDate::global().formatText(int(t_.at(q + 1)) - 32);
                stringAt(d ? d : "", documentFieldColors().field);
            }
            q += 3;
            return true;
        default:
            if (isNumberFieldCode(c)) {
                int32_t s = q + 1, e = s;
                while (e < length_ && text_[e] != 0) ++e;
                if (visible) {
                    std::string shown;
                    // '-' and '_' stand for a number that is not there; they are shown as "?" and
                    // "_" in the colour for unresolved fields.
                    bool mark = true;
                    if (t_.at(s) == '-') shown = "?";
                    else if (t_.at(s) == '_') shown = "_";
                    else shown.assign(reinterpret_cast<const char*>(text_ + s), std::size_t(e - s)), mark = false;
                    zColor colour = mark ? documentFieldColors().unresolved : documentFieldColors().field;
                    stringAt(shown.c_str(), colour);
                }
                q = e + 1;
                return true;
            }
            return false;  // a code without meaning ends the line's drawing
    }
}

// Sets up the line's state, walks its runs and codes, then on windows adds the dots, the mark and
// the selection. The order matters: the first font must be selected before blanks are measured,
// and the marks sorted before the walk places them.
void LineDrawer::draw() {
    window_ = displayClassOf(disp_) == qDisplayClass::Window;
    // Marks of special characters belong to windows only, never to paper or recordings.
    shown_ = window_ && info_.showSpecialChars && li_.drawText;
    lineEnd_ = line_.next ? line_.next->start : length_;
    if (window_ && disp_) band_ = work_ = disp_->clipBox();
    visEnd_ = visibleLineEnd(t_, line_.start, lineEnd_);
    ulEnd_ = visEnd_;
    jStart_ = visEnd_;
    // The last line of a paragraph is not stretched. When justifySpacing finds no word gap,
    // jStart_ stays at visEnd_ and the line is drawn as if set to the left.
    if (li_.paraAttr.base.align == ALIGN_JUSTIFY && line_.next) {
        justifySpacing(line_, li_.xStart, info_, li_.paraAttr.base, t_, line_.start, jStart_, extra_, remainder_,
                       window_);
        justified_ = jStart_ < visEnd_;
    }
    cur_ = line_.startAttr;
    resolveCharAttr(cur_, *li_.style);
    if (cur_.vpos != 0) {
        int32_t v = int32_t(std::floor(std::abs(cur_.vpos) * POINT_MM * info_.yScale + 0.5));
        voff_ = cur_.vpos < 0 ? -v : v;
    }
    lineDesc_ = window_ ? line_.displayDescent : line_.printerDescent;
    selectCurrent();
    sp_ = extent(" ", 1) - ov_;
    dotL_ = 3 * sp_ / 8;
    dotR_ = 3 * sp_ / 8 + sp_ / 4 + 1;
    dotT_ = yMid_ - sp_ / 8;
    dotB_ = yMid_ - sp_ / 8 + sp_ / 4 + 1;

    // The selection marks, sorted.
    int32_t a = li_.selStart, b = li_.selEnd, c = li_.selOther;
    // Three equal positions mean no selection, which is how drawParagraph passes a paragraph
    // outside it.
    selection_ = !(b == a && c == a);
    if (selection_) {
        if (c < a) kind_ = 1, marks_[0].pos = c, marks_[1].pos = a, marks_[2].pos = b;
        else if (c > b) kind_ = 3, marks_[0].pos = a, marks_[1].pos = b, marks_[2].pos = c;
        else kind_ = 2, marks_[0].pos = a, marks_[1].pos = c, marks_[2].pos = b;
        // The line takes part when the lowest mark is not beyond its end and the highest lies
        // after its start.
        marksHere_ = window_ && !(marks_[0].pos > lineEnd_ || marks_[2].pos <= line_.start);
    }
    // With 32 the scan stops at blanks, needed for widening gaps or drawing dots; with 31 blanks
    // pass as ordinary characters and a whole stretch goes out in one call.
    threshold_ = (justified_ || info_.showSpecialChars) ? 32 : 31;
    if (disp_) disp_->setBackMode(zBackMode::Transparent);
    if (li_.eraseBackground && window_ && disp_) {
        zRect r = band_;
        r.left = std::max(r.left, li_.paintRect.left);
        if (!r.isEmpty()) disp_->fillRect(r, disp_->backColor());
    }
    penX_ = li_.xStart;
    colourPending_ = true;
    locateMarksUpTo(line_.start, penX_);

    int32_t runStart = line_.start;
    int32_t runX = penX_;
    for (;;) {
        if (runX > li_.paintRect.right || runStart >= lineEnd_) break;
        locateMarksUpTo(runStart, penX_);
        // The run: characters above the threshold, blank runs by the rules.
        int32_t q = runStart;
        bool gap = false;
        std::vector<int32_t> blankEnds;
        for (;;) {
            while (q < lineEnd_ && t_.at(q) > threshold_) ++q;
            if (q < lineEnd_ && t_.at(q) == ' ') {
                while (q < lineEnd_ && t_.at(q) == ' ') ++q;
                uint8_t nb = t_.at(q);
                // A gap is a blank run in the justified range with something visible or an element
                // after it; blanks at the end of the line are not widened. The run ends there so
                // that the extra pixels can be put in.
                gap = q > jStart_ && q < lineEnd_ && nb != ' ' && nb != PC_PAGE_BREAK && nb != PC_LINE_BREAK;
                if (window_ && shown_) blankEnds.push_back(q);
                // Blanks that are not widened stay inside the run, which saves an extent call and
                // a text call.
                if (!gap && q < lineEnd_ && nb > 32 && (info_.showSpecialChars || q <= jStart_)) continue;
            }
            break;
        }
        uint8_t stop = q < lineEnd_ ? t_.at(q) : 33;
        bool codeStop = q < lineEnd_ && stop < 32;
        // An empty run without a code to handle cannot move the walk on, so the loop must end
        // there.
        if (q == runStart && !(codeStop && (stop == PC_TAB || stop == PC_NBSP || stop == PC_PAGE_BREAK ||
                                            stop == PC_LINE_BREAK ||
                                            (stop >= PC_FIGURE_NUMBER && stop <= PC_DATE)))) {
            if (!codeStop) break;
        }
        applyFont();
        if (q > runStart) {
            penX_ = runX + extentAt(runStart, q) - ov_;
            locateMarksInRun(runStart, runX, q);
            for (int32_t be : blankEnds) {
                if (!blanksOk_) break;
                // Blanks at the end of the run end at the pen; those further back are measured
                // from the run's start. xLast is then one blank to the left of that place.
                int32_t xAfter = be == q ? penX_ : runX + extentAt(runStart, be) - ov_;
                int32_t count = 0;
                for (int32_t i = be - 1; i >= runStart && t_.at(i) == ' '; --i) ++count;
                blanks_.push_back({int16_t(count), int16_t(sp_), int16_t(xAfter - sp_ + ov_ / 2), int16_t(dotL_),
                                   int16_t(dotR_), int16_t(dotT_), int16_t(dotB_)});
            }
            // Runs wholly outside the paint area move the pen but are not drawn.
            if (penX_ + ov_ >= li_.paintRect.left && runX <= li_.paintRect.right) {
                applyColour();
                if (li_.drawText) {
                    int32_t drawEnd = q;
                    // Underlined text stops at the visible end, or the line would be underlined on
                    // through its trailing blanks.
                    if (underline_ && drawEnd > ulEnd_) drawEnd = std::max(runStart, ulEnd_);
                    textOut(runX, reinterpret_cast<const char*>(text_ + runStart), drawEnd - runStart);
                }
            }
        }
        if (gap) {
            int32_t added = extra_;
            // The odd pixels go to the first gaps: extra_ 3 with remainder_ 2 gives 4, 4, 3, 3 and
            // so on.
            if (remainder_ > 0) {
                --remainder_;
                ++added;
            }
            fillUnderlined(penX_, added);
            penX_ += added;
        }
        // Comes after the widening, so a mark right behind a gap stands at the next word and the
        // selection covers the added pixels.
        locateMarksUpTo(q, penX_);
        runStart = q;
        if (codeStop) {
            if (!handleCode(runStart)) {
                // The line's drawing ends here: no marks, selection or mark.
                blanks_.clear();
                return;
            }
        }
        runX = penX_;
    }
    // Tells paragraphMarkAndSelection whether the walk reached the end of the text or stopped at
    // the right edge.
    scanEnd_ = runStart;
    // The line's pixels stay as they are around a refreshed view: the
    // marks and the selection, drawn by inverting, would be drawn twice.
    if (!window_ || li_.refreshOnly) return;
    // The walk narrowed the clip as it went; the dots and the selection need the whole band again.
    if (disp_) disp_->setClip(band_);
    for (const BlankRecord& r : blanks_) {
        int32_t x = r.xLast;
        for (int i = 0; i < r.count && disp_; ++i, x -= r.step) {
            // Blanks narrower than 4 pixels have no room for a square and get a short stroke in
            // the middle.
            if (r.step < 4) {
                int32_t m = (r.dotTop + r.dotBottom) / 2;
                disp_->moveTo(x + 1, m);
                disp_->lineTo(x + 2, m);
            } else {
                disp_->rectangle({x + r.dotLeft, r.dotTop, x + r.dotRight, r.dotBottom});
            }
        }
    }
    blanks_.clear();
    paragraphMarkAndSelection();
}

// Finds the cell of the paragraph mark, draws the mark if it is due, inverts the selected area
// and, where the mark has to go, wipes its cell last.
void LineDrawer::paragraphMarkAndSelection() {
    // A paragraph that ends in a page or line break has its mark on the empty line after the
    // break, not on the line that holds it.
    bool lastLine = scanEnd_ >= length_ &&
                    (length_ == 0 || !(text_[length_ - 1] == PC_PAGE_BREAK || text_[length_ - 1] == PC_LINE_BREAK) ||
                     line_.start >= length_);
    // The position behind the paragraph mark. A selection that runs on into a later paragraph ends
    // here, as markFor returns it too.
    const int32_t past = length_ + 1;
    bool hiPast = selection_ && marks_[2].pos == past;
    int32_t cellStart = -1, cellEnd = -1;
    bool drawBefore = false, drawAfter = false;
    if (lastLine) {
        int mode = li_.selUpdateMode;
        if (mode == 0) {
            drawBefore = info_.showSpecialChars || hiPast;
        } else if (!info_.showSpecialChars && hiPast) {
            bool midIsHi = marks_[1].pos == marks_[2].pos;
            if (mode == 1) {
                drawBefore = kind_ == 3;
                drawAfter = kind_ == 1 || (kind_ == 2 && !midIsHi);
            } else if (mode == 2) {
                drawBefore = kind_ == 3 || (kind_ == 1 && midIsHi);
                drawAfter = kind_ == 2 || (kind_ == 1 && !midIsHi);
            } else {
                drawBefore = kind_ == 1 && midIsHi;
                drawAfter = kind_ == 2 && midIsHi;
            }
        }
        // The cell is worked out even when no mark is drawn, because a selection that takes in the
        // paragraph's end reaches to its right side.
        cellStart = penX_ + ov_;
        qCharAttr res = cur_;
        resolveCharAttr(res, *li_.style);
        D_.select(0, res.size, 0xEA);
        if (const zTextMetrics* m = D_.metrics()) desc_ = m->descent;
        applyColour();
        const char pil = char(0xB6);
        cellEnd = cellStart + extent(&pil, 1);
        if (drawBefore && disp_) {
            work_.left = cellStart;
            disp_->setClip(work_);
            disp_->textOut(cellStart, textTop_, std::string_view(&pil, 1));
        }
        penX_ = cellEnd;
        if (marksHere_)
            for (int i = 1; i < 3; ++i)
                if (marks_[i].pos == past) marks_[i].x = cellEnd, marks_[i].ov = 0, marks_[i].desc = desc_;
    }
    if (marksHere_) {
        // Marks the walk did not reach lie further on, so the selection runs to the pen.
        for (Mark& m : marks_)
            if (m.x < 0) recordMark(m, penX_);
        if (marks_[2].x > marks_[0].x) {
            int32_t h = line_.height > 0 ? int32_t(std::ceil(0.9999 * info_.yScale * line_.height)) : 0;
            // Makes the height even: 20 pixels give 21 and then 22, while 21 give 22. The slant
            // below takes half of it.
            int32_t H = h + 1;
            if (H % 2) H = h + 2;
            int32_t topY = li_.yBottom + 1 - H;
            struct Edge {
                int32_t top, bottom;
            } e[3];
            for (int i = 0; i < 3; ++i) {
                const Mark& m = marks_[i];
                // Italic text gets a slanted edge that leans right by half the height. With x 100,
                // lineDesc_ 6, m.desc 4 and H 22, the bottom is at 99 and the top at 109.
                if (m.ov > 2) {
                    e[i].bottom = m.x - (lineDesc_ - m.desc) / 2;
                    e[i].top = e[i].bottom + H / 2 - 1;
                } else {
                    e[i].top = e[i].bottom = m.x;
                }
            }
            zRect bounds = band_;
            int32_t minB = std::min({e[0].bottom, e[1].bottom, e[2].bottom});
            int32_t maxT = std::max({e[0].top, e[1].top, e[2].top});
            bounds.left = std::max(minB, li_.xStart);
            bounds.right = maxT;
            // The slanted piece spans the line's own height; the two rectangles carry its edges
            // straight up and down to the band, so that space between lines is selected as well.
            auto span = [&](const Edge& L, const Edge& R) {
                zRegion poly(std::vector<zPoint>{{L.top, topY}, {R.top, topY}, {R.bottom, li_.yBottom}, {L.bottom, li_.yBottom}});
                zRegion r = poly.intersected(zRegion(bounds));
                r = r.united(zRegion(zRect{L.top, band_.top, R.top, topY}));
                r = r.united(zRegion(zRect{L.bottom, li_.yBottom, R.bottom, band_.bottom}));
                return r;
            };
            zRegion area;
            // Mode 1 inverts from the middle mark to the highest, mode 3 from the lowest to the
            // middle, and the others the whole stretch. Inverting a pixel again brings back its
            // old look, so an update must touch just what changes.
            switch (li_.selUpdateMode) {
                case 1: area = span(e[1], e[2]); break;
                case 3: area = span(e[0], e[1]); break;
                default: area = span(e[0], e[2]); break;
            }
            if (bounds.left <= li_.paintRect.right && bounds.right >= li_.paintRect.left) invert(area, bounds);
        }
    }
    if (drawAfter && disp_ && cellStart >= 0) {
        // The cell is wiped out whole, with what the mark's outline may
        // have spilled right of it (nothing else stands there on a
        // paragraph's last line): the mark drawn over in the background
        // colour would leave the edges of its smoothed outline behind.
        work_.left = cellStart;
        disp_->setClip(work_);
        // Twice the cell's width, cut at the clip: a cell from 50 to 58 is wiped up to 66.
        const int32_t spill = cellEnd + (cellEnd - cellStart);
        disp_->fillRect(zRect{cellStart, band_.top, std::min(spill, work_.right), band_.bottom}, disp_->backColor());
    }
}

// The clip gives the shape and the rectangle merely encloses it; the band is set again afterwards
// for what is drawn next.
void LineDrawer::invert(const zRegion& area, const zRect& bounds) {
    if (!disp_) return;
    disp_->setClipRegion(area.intersected(zRegion(band_)));
    disp_->invertRect(bounds);
    disp_->setClip(band_);
}

// Turns a mark in another paragraph into a position in this one: 0 when the mark lies in an
// earlier paragraph, length + 1 when it lies in a later one. A missing position in the mark's own
// paragraph gives -1, before the text.
int32_t markFor(int32_t para, int32_t markPara, const int32_t* markPos, int32_t length) {
    if (para == markPara) return markPos ? *markPos : -1;
    return markPara < para ? 0 : length + 1;
}

}  // namespace

void drawParaLine(const qDocLine& line, const uint8_t* text, int32_t length, const qLineDrawInfo& info) {
    LineDrawer d(line, text, length, info);
    d.draw();
}

// Works in millimetres down the page and turns each line's edges into pixels. It moves ctx.y by
// baseY and counts ctx.lineIndex on, so the caller finds in ctx the line at which drawing stopped.
void drawParagraph(const qEditLine& para, qParaDrawContext& ctx) {
    qParaSpec* ps = paraSpecOf(para);
    if (!ps) return;
    qDocInfo& info = *ctx.docInfo;
    ctx.y += ctx.baseY;
    if (ctx.y > ctx.clipBottom) return;
    if (ctx.stopLine >= 0 && ctx.stopLine <= ctx.lineIndex) return;
    const qDocLine* line = ps->lines;
    for (int i = 0; i < ctx.lineIndex && line; ++i) line = line->next;
    if (!line) return;

    qLineDrawInfo li;
    static_cast<qDrawInfo&>(li) = ctx;
    li.paraAttr.base = ps->para.base;
    li.paraAttr.tabs.assign(ps->para.tabs);
    const qStyleAttr& style = info.styleTable.paragraphStyle(ps->styleIndex);
    // Inherited values must be filled in from the style before the alignment, spacing and indents
    // below are read.
    li.paraAttr.resolve(style.para);
    li.style = &style;
    const qParaAttrBase& a = li.paraAttr.base;
    double minH = pointsToSnappedMm(a.lineSpacing, info);
    auto heightOf = [minH](const qDocLine* l) { return std::max(double(l->height), minH); };
    double paraBottom = ctx.baseY + ps->bottom;
    double top = ctx.y;
    // The space before belongs to the first line only; a drawing that starts further down has it
    // behind it.
    if (ctx.lineIndex == 0 && a.spaceBefore) top += pointsToSnappedMm(a.spaceBefore, info);
    // The last line reaches down to the paragraph's bottom, so space after the text still counts
    // as part of that line.
    auto clipBottomOf = [&](const qDocLine* l, double t) { return l->next ? t + heightOf(l) : paraBottom; };
    while (clipBottomOf(line, top) <= ctx.clipTop) {
        top += heightOf(line);
        line = line->next;
        ctx.lineIndex += 1;
        if (!line || ctx.lineIndex == ctx.stopLine) return;
    }

    const int32_t length = para.length;
    if (ctx.selUpdateMode == 0) {
        if (ctx.paraIndex < ctx.selStartPara || ctx.paraIndex > ctx.selEndPara) {
            // Equal marks tell LineDrawer that nothing here is selected.
            li.selStart = li.selEnd = li.selOther = 0;
        } else {
            li.selStart = ctx.paraIndex == ctx.selStartPara ? (ctx.selStartPos ? *ctx.selStartPos : -1) : 0;
            // A selection that goes on into the next paragraph takes in this one's mark, hence
            // length + 1.
            li.selEnd = ctx.paraIndex == ctx.selEndPara ? (ctx.selEndPos ? *ctx.selEndPos : -1) : length + 1;
            li.selOther = li.selStart;
        }
    } else {
        li.selStart = markFor(ctx.paraIndex, ctx.selStartPara, ctx.selStartPos, length);
        li.selEnd = markFor(ctx.paraIndex, ctx.selEndPara, ctx.selEndPos, length);
        li.selOther = markFor(ctx.paraIndex, ctx.selOtherPara, ctx.selOtherPos, length);
    }

    zDisplay* disp = lineDevicesOf(info).drawDisplay();
    const bool window = displayClassOf(disp) == qDisplayClass::Window;
    zRect clip = disp ? disp->clipBox() : ctx.paintRect;
    int32_t bandTop = std::max(clip.top, deviceY(info, top));
    const uint8_t* text = reinterpret_cast<const uint8_t*>(para.text);
    int32_t lastBottom = bandTop;
    bool allHandled = false;
    while (top <= ctx.clipBottom) {
        int32_t yBottom = deviceY(info, top + heightOf(line));
        int32_t bandBottom = std::min(line->next ? yBottom : deviceY(info, paraBottom), clip.bottom);
        li.yBottom = yBottom;
        // Lines that round to no pixels or fall outside the clip are not drawn, but the loop still
        // counts them.
        if (bandTop < bandBottom) {
            // LineDrawer reads this clip back as its band, so it must be set before each line.
            if (window && disp) disp->setClip(zRect{clip.left, bandTop, clip.right, bandBottom});
            int32_t width = window ? line->displayWidth : line->printerWidth;
            li.xStart = lineStartPixel(li.paraAttr, info, width, ctx.lineIndex);
            drawParaLine(*line, text, length, li);
            // The next band starts where this one ended, so the lines neither overlap nor leave a
            // strip between them.
            bandTop = bandBottom;
        }
        lastBottom = bandBottom;
        top += heightOf(line);
        line = line->next;
        ctx.lineIndex += 1;
        if (!line || ctx.lineIndex == ctx.stopLine) {
            allHandled = true;
            break;
        }
    }
    if (window && disp) disp->setClip(clip);
    // Erases what is left under the last line handled. If the loop ended at the clip's bottom
    // instead, the lines already filled the area.
    if (ctx.eraseBackground && allHandled && disp) {
        int32_t bottom = std::min({deviceY(info, ctx.clipBottom), deviceY(info, paraBottom), clip.bottom});
        zRect r{ctx.paintRect.left, lastBottom, ctx.paintRect.right, bottom};
        if (!r.isEmpty() && deviceY(info, top) < deviceY(info, ctx.clipBottom)) disp->fillRect(r, disp->backColor());
    }
}
