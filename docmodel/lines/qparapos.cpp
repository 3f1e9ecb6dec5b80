/*
 * Maps between document points and text positions in a laid-out paragraph, and keeps the caret's
 * line in step when the caret moves. The paragraph entry points first let findLine fill the record
 * with attributes, line index, y range and line-start x; a LineWalk then crosses that line's text
 * on the current display. The walk measures text runs and embedded elements in turn, and commit
 * records the last position accepted. The record's x is both input and output: it must hold the
 * line's start before a walk and holds the caret's x after a finished one. Caret moves change the
 * position first, then shift the line by at most one and walk it again.
 */
#include "docmodel/lines/qparapos.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "docmodel/lines/qlinedevice.h"
#include "docmodel/lines/qlineobjects.h"
#include "docmodel/lines/qlineroutines.h"
#include "docmodel/lines/qparalayout.h"
#include "docmodel/lines/qparaposinfo.h"
#include "docmodel/qdate.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparaquery.h"
#include "docmodel/qstyletable.h"

namespace {

bool isMeasuredStop(int c) {
    return c == PC_TAB || c == PC_NBSP || c == PC_PAGE_BREAK || c == PC_LINE_BREAK ||
           (c >= PC_FIGURE_NUMBER && c <= PC_DATE);
}

// One walk over a line's text on the current display, shared by the hit
// test and the caret placement.
class LineWalk {
public:
    // Prepares the record so that a walk which commits nothing still yields the line's start and
    // its starting attributes. A walk uses up its state (current x, attributes, leftover pixels),
    // so each walk needs a fresh object.
    LineWalk(const qDocLine& line, const qStyleAttr& style, const uint8_t* text, int16_t length, qParaPosInfo& pos,
             qDocInfo& info)
        : line_(line), style_(style), text_(text), t_(reinterpret_cast<const char*>(text), length), pos_(pos),
          info_(info), D_(lineDevicesOf(info).display()) {
        // The line ends where the next one starts, so the caller must pass the linked record. The
        // copy kept in pos.line has its link cleared and would seem to run to the paragraph's end.
        lineEnd_ = line.next ? line.next->start : length;
        visEnd_ = visibleLineEnd(t_, line.start, lineEnd_);
        int32_t py;
        info.docPointToDevice(pos.x, 0, x0_, py);
        curX_ = committedX_ = x0_;
        jStart_ = lineEnd_;
        // The paragraph's last line has no next line and is not widened. Otherwise jStart_ begins
        // at the visible end, meaning no gap to widen, and only justifySpacing can move it forward
        // in the text.
        if (pos.paraAttr.base.align == ALIGN_JUSTIFY && line.next && length > 0) {
            jStart_ = visEnd_;
            bool window = displayClassOf(lineDevicesOf(info).drawDisplay()) == qDisplayClass::Window;
            justifySpacing(line, x0_, info, pos.paraAttr.base, t_, line.start, jStart_, extra_, remainder_, window);
        }
        cur_ = line.startAttr;
        pos.attr = cur_;
        pos.hitKind = HIT_NOTHING;
        pos.hitIndex = -1;
        pos.position = line.start;
        qCharAttr res = cur_;
        resolveCharAttr(res, style_);
        D_.select(res.fontIndex, sizeFor(res), res.styleBits);
        // Without metrics the overhang and descent stay 0 and the walk still runs.
        if (const zTextMetrics* m = D_.metrics()) {
            ov_ = m->overhang;
            desc_ = m->descent;
        }
        pos.overhang = ov_;
        pos.descent = desc_;
        // With 32, takeRun halts at blanks and can single out word gaps. With 31, blanks count as
        // ordinary text and a run goes on to the next control byte, which saves measuring word by
        // word.
        threshold_ = jStart_ < visEnd_ ? 32 : 31;
    }

    void hitTest(double x);
    void locate(int32_t position);

private:
    static int sizeFor(const qCharAttr& a) {
        // Raised or lowered text is measured at 60 percent of its size, rounded to the nearest
        // whole: size 12 gives 7.2 and so 7, size 10 gives 6.
        return a.vpos != 0 ? int(std::floor(a.size * 0.6 + 0.5)) : a.size;
    }
    int extent(const char* s, int n) { return D_.extent(reinterpret_cast<const uint8_t*>(s), n); }
    int extentAt(int32_t from, int32_t to) { return to > from ? D_.extent(text_ + from, to - from) : 0; }
    // Carries out a pending font change; the hit test's target moves with
    // the change of half the overhang.
    void applyFont(int32_t* target) {
        if (!fontChanged_) return;
        // Cleared before the selection is tried, so a font that cannot be selected leaves the old
        // overhang in force and is not tried again until another attribute changes.
        fontChanged_ = false;
        qCharAttr res = cur_;
        resolveCharAttr(res, style_);
        if (!D_.select(res.fontIndex, sizeFor(res), res.styleBits)) return;
        const zTextMetrics* m = D_.metrics();
        if (!m) return;
        int32_t nov = m->overhang;
        // The target was set as the pixel less half the old overhang, and this swaps in half the
        // new one. With overhang 4 becoming 1, the halves are 2 and 0, so the target grows by 2.
        if (target) *target -= nov / 2 - ov_ / 2;
        // The width already walked had the old overhang taken off. When the new one is smaller the
        // difference is given back, 2 pixels for 3 becoming 1. Both x values move together so that
        // committedX_ still matches the committed position.
        if (curX_ > x0_ && nov < ov_) {
            curX_ += ov_ - nov;
            committedX_ += ov_ - nov;
        }
        ov_ = nov;
        desc_ = m->descent;
    }
    // The run from `from`: bytes above the threshold, blanks by the word-gap
    // rule, never beyond limit.
    int32_t takeRun(int32_t from, int32_t limit, bool& gap) {
        gap = false;
        int32_t q = from;
        for (;;) {
            while (q < limit && t_.at(q) > threshold_) ++q;
            if (q < limit && t_.at(q) == ' ') {
                while (q < limit && t_.at(q) == ' ') ++q;
                // A gap is widened only past jStart_, before the visible end, and once its last
                // blank is passed. If limit cuts a series of blanks, the byte at q is still a
                // blank, so a caret between two blanks does not get the extra width yet.
                if (q > jStart_ && q < visEnd_ && t_.at(q) != ' ') {
                    gap = true;
                    return q;
                }
                // Blanks followed by a control byte or by the end close the run; blanks followed
                // by text that is not to be widened stay inside it, and scanning goes on.
                if (q >= lineEnd_ || q >= limit || t_.at(q) < 33) return q;
                continue;
            }
            return q;
        }
    }
    // The text a run stopping at a 0 byte (a number field) shows for a mark.
    const char* fieldMark(int32_t from, int32_t q) const {
        // Only the first byte of the run decides: a field whose text starts with a minus shows a
        // question mark, one starting with an underscore shows just that. Other fields show their
        // own text.
        if (q <= from || q >= lineEnd_ || t_.at(q) != 0) return nullptr;
        if (t_.at(from) == '-') return "?";
        if (t_.at(from) == '_') return "_";
        return nullptr;
    }
    int32_t runWidth(int32_t from, int32_t q, const char* mark) {
        return (mark ? extent(mark, 1) : extentAt(from, q)) - ov_;
    }
    int32_t gapExtra() {
        int32_t add = extra_;
        // The pixels that do not divide evenly go one each to the first gaps. With extra 2 and
        // remainder 1, the first gap grows by 3 and later ones by 2. Gaps must therefore be taken
        // once and in order from the left.
        if (remainder_ > 0) {
            --remainder_;
            ++add;
        }
        return add;
    }
    // Position, x, attributes and font facts are recorded together, so they always describe the
    // same place. The attributes are stored unresolved; finishAt resolves them.
    void commit(int32_t position) {
        pos_.position = position;
        committedX_ = curX_;
        pos_.attr = cur_;
        pos_.overhang = ov_;
        pos_.descent = desc_;
    }
    // An attribute element: the attributes change, the font (but for the
    // colour) is selected before the next run.
    void applyAttrElement(int code, int32_t q) {
        applyAttrCode(cur_, uint8_t(code), t_.at(q + 1));
        if (code != PC_COLOR) fontChanged_ = true;
    }
    // Width of the text an element shows; -1 for a code without meaning.
    int32_t elementWidth(int c, int32_t q, bool measure);
    int32_t elementLength(int c, int32_t q) const;
    void finishAt(int32_t px) {
        // The y that comes back is not used; the line's y range comes from findLine.
        double y;
        info_.devicePointToDoc(px, 0, pos_.x, y);
        resolveCharAttr(pos_.attr, style_);
        pos_.atLineEnd = pos_.position >= lineEnd_ ? 1 : 0;
    }

    const qDocLine& line_;
    const qStyleAttr& style_;
    const uint8_t* text_;
    qParaText t_;
    qParaPosInfo& pos_;
    qDocInfo& info_;
    qLineDevice& D_;
    int32_t lineEnd_ = 0, visEnd_ = 0, jStart_ = 0, extra_ = 0, remainder_ = 0;
    int32_t x0_ = 0, curX_ = 0, committedX_ = 0;
    int32_t ov_ = 0, desc_ = 0;
    int threshold_ = 31;
    qCharAttr cur_;
    bool fontChanged_ = false;
};

// Counts the bytes to skip, the code byte included. A number field's code counts as 1, because its
// digits are walked as the next run, up to the closing 0 byte. A result of 0 stops the walk.
int32_t LineWalk::elementLength(int c, int32_t q) const {
    switch (c) {
        case 0:
        case PC_NBSP:
        case PC_PAGE_BREAK:
        case PC_LINE_BREAK: return 1;
        case PC_FONT:
        case PC_SIZE:
        case PC_BIU:
        case PC_VPOS:
        case PC_COLOR:
        case PC_DATE: return 3;
        case PC_TAB:
        case PC_EQUATION: return 6;
        case PC_OBJECT:
        case PC_FIGURE_CAPTION:
        case PC_TABLE_CAPTION:
        case PC_REFERENCE_CAPTION: return 4;
        case PC_PAGE_NUMBER: return 2;
        default: return isNumberFieldCode(unsigned(c)) ? 1 : 0;
    }
    (void)q;
}

int32_t LineWalk::elementWidth(int c, int32_t q, bool measure) {
    auto textWidth = [this](const char* s) { return s ? extent(s, int(std::strlen(s))) - ov_ : -ov_; };
    switch (c) {
        // A tab's width is not worked out here but read from the two bytes after its code, so it
        // is as current as the last pass that stored it.
        case PC_TAB: return decodeBase223(t_.at(q + 1), t_.at(q + 2));
        case PC_NBSP: return extent(" ", 1) - ov_;
        case PC_OBJECT:
        case PC_EQUATION: {
            // The object's number sits right after the code for an object, but two bytes further
            // on for an equation. An object that is not found takes no width.
            int index = c == PC_OBJECT ? t_.numberAt(q + 1) : t_.numberAt(q + 3);
            qObject* obj = lineObjectAt(info_, index);
            return obj ? lineObjectPixelWidth(obj, lineDevicesOf(info_).drawDisplay()) : 0;
        }
        case PC_FIGURE_CAPTION:
        case PC_TABLE_CAPTION:
        case PC_REFERENCE_CAPTION: return textWidth(formatCaption(uint8_t(c), t_.numberAt(q + 1)));
        case PC_PAGE_NUMBER: {
            if (!measure) return 0;
            char buf[16];
            // Numbers below 10 are padded to two characters, so page 7 is measured with a leading
            // blank.
            std::snprintf(buf, sizeof buf, "%2d", info_.pageNumberBase + pos_.pageIndex);
            return textWidth(buf);
        }
        case PC_DATE: {
            if (!measure) return 0;
            const char* d = qDate::global().formatText(int(t_.at(q + 1)) - 32);
            return textWidth(d ? d : "");
        }
        default: return 0;
    }
}

// Walks until the x reached passes the target or the line ends. The answer is the last commit, so
// a point left of the line's start gives the line's first position.
void LineWalk::hitTest(double x) {
    int32_t px, py;
    info_.docPointToDevice(x, 0, px, py);
    int32_t target = px - ov_ / 2;
    int32_t runStart = line_.start;
    for (;;) {
        if (runStart >= lineEnd_ || curX_ >= target) return finishAt(committedX_ - 1);
        bool gap;
        int32_t q = takeRun(runStart, lineEnd_, gap);
        // The value 33 stands for the line's end: it is no control code, so the element step below
        // is skipped.
        int stop = q < lineEnd_ ? t_.at(q) : 33;
        bool nonEmpty = q > runStart;
        if (nonEmpty || isMeasuredStop(stop)) applyFont(&target);
        if (nonEmpty) {
            const char* mark = fieldMark(runStart, q);
            curX_ += runWidth(runStart, q, mark);
            if (gap) curX_ += gapExtra();
            if (curX_ < target && q < lineEnd_) {
                commit(q);
            } else if (mark) {
                // The mark stands for the whole field text, so no position inside it can be hit.
                // The middle of the mark decides between the field's start and its end.
                if (target > (committedX_ + curX_) / 2) commit(q);
            } else {
                int32_t k = runStart;
                // committedX_ is still the run's left edge here, since the run has not been
                // committed. The distance passed is therefore measured from the run's first
                // character.
                charIndexAtX(target - committedX_, k, q, D_, text_, ov_);
                if (k != runStart) {
                    // The plain measuring does not know the width added to the gap. The index is
                    // first put before the gap's last blank, then the middle of the widened blank
                    // decides: with that blank reaching from 100 to 112, a target of 107 is past
                    // 106 and lands after it.
                    if (gap && k == q) --k;
                    int32_t cx = committedX_ + extentAt(runStart, k) - ov_;
                    if (gap && target > (cx + curX_) / 2) {
                        k = q;
                        cx = curX_;
                    }
                    if (k != runStart) {
                        // commit takes its x from curX_, so the chosen character's x is put there
                        // for the call. The run's full right edge is then restored, because the
                        // loop's end test needs it.
                        int32_t keep = curX_;
                        curX_ = cx;
                        commit(k);
                        curX_ = keep;
                    }
                }
            }
        }
        runStart = q;
        if (curX_ < target && q < lineEnd_ && stop < 32) {
            int32_t len = elementLength(stop, q);
            if (len == 0) return;  // a code without meaning ends the walk
            if (isAttrCode(unsigned(stop))) {
                // Nothing is committed for attribute codes. A hit that does not reach past the
                // next character's middle therefore stays in front of the codes, with the
                // attributes valid there.
                applyAttrElement(stop, q);
            } else switch (stop) {
                case 0:
                    commit(q + 1);
                    pos_.hitKind = HIT_NOTHING;
                    pos_.hitIndex = -1;
                    break;
                case PC_PAGE_BREAK:
                // Breaks have no width in the hit test and are not committed, so a point to the
                // right of the line's text gives a position before the break rather than after it.
                case PC_LINE_BREAK: break;
                default:
                    if (isNumberFieldCode(unsigned(stop))) {
                        commit(q + 1);
                        // The hit stays a field until the closing 0 byte is passed, which clears
                        // it again. A target among the digits therefore ends the walk with the
                        // field still set.
                        pos_.hitKind = HIT_FIELD;
                        pos_.fieldCode = uint8_t(stop);
                        char digits[8] = {0};
                        // Reads at most seven bytes, which leaves the buffer's last byte as the
                        // terminator. Reading stops at the first control byte, normally the 0 that
                        // closes the field.
                        for (int i = 0; i < 7 && t_.at(q + 1 + i) >= 32; ++i) digits[i] = char(t_.at(q + 1 + i));
                        pos_.hitIndex = int16_t(std::atoi(digits));
                        break;
                    }
                    int32_t w = elementWidth(stop, q, true);
                    // An element is hit as a whole, and its middle picks the side. For an object
                    // 40 wide at x 100, a target of 125 gives the position after it and sets the
                    // right half, while 115 stays before it. Either way the object counts as hit.
                    bool past = target > curX_ + w / 2;
                    if ((stop == PC_OBJECT || stop == PC_EQUATION) && target >= curX_ && target < curX_ + w) {
                        pos_.onObjectRightHalf = past ? 1 : 0;
                        pos_.hitKind = stop == PC_OBJECT ? HIT_OBJECT : HIT_EQUATION;
                        pos_.hitIndex = int16_t(stop == PC_OBJECT ? t_.numberAt(q + 1) : t_.numberAt(q + 3));
                    }
                    curX_ += w;
                    if (past) commit(q + len);
                    break;
            }
            runStart = q + len;
        }
    }
}

void LineWalk::locate(int32_t position) {
    // A position beyond the line is held to the line's end; the callers take care of one before
    // its start.
    int32_t p = std::min(position, lineEnd_);
    int32_t runStart = line_.start;
    for (;;) {
        if (runStart >= p) return finishAt(curX_ - 1);
        bool gap;
        // The run is cut at the wanted position, so its measured width leads straight to the
        // caret. The stop byte may lie at that position itself; a font change still pending is
        // then applied if that byte is a measured one.
        int32_t q = takeRun(runStart, p, gap);
        int stop = q < lineEnd_ ? t_.at(q) : 33;
        bool nonEmpty = q > runStart;
        if (nonEmpty || isMeasuredStop(stop)) applyFont(nullptr);
        if (nonEmpty) {
            curX_ += runWidth(runStart, q, fieldMark(runStart, q));
            if (gap && q < lineEnd_) curX_ += gapExtra();
            commit(q);
        }
        runStart = q;
        if (q < p && stop < 32) {
            int32_t len = elementLength(stop, q);
            if (len == 0) return;
            if (isAttrCode(unsigned(stop))) {
                applyAttrElement(stop, q);
            } else switch (stop) {
                case 0:
                    pos_.hitKind = HIT_NOTHING;
                    pos_.hitIndex = -1;
                    break;
                // Unlike in the hit test, breaks have width here: a caret after a page break
                // stands behind its mark, measured in font 0 at the text's resolved size, and one
                // after a line break stands 10 pixels plus the overhang further on.
                case PC_PAGE_BREAK: {
                    qCharAttr res = cur_;
                    resolveCharAttr(res, style_);
                    D_.select(0, res.size, 0xEA);
                    const char mark = char(0xA4);
                    curX_ += ov_ + extent(&mark, 1);
                    break;
                }
                case PC_LINE_BREAK: curX_ += ov_ + 10; break;
                default:
                    if (isNumberFieldCode(unsigned(stop))) {
                        pos_.hitKind = HIT_FIELD;
                        pos_.fieldCode = uint8_t(stop);
                        break;
                    }
                    curX_ += elementWidth(stop, q, q + len <= p);
                    break;
            }
            runStart = q + len;
            // Elements cannot be entered: a position inside one is moved to its end, so
            // pos.position may come back larger than asked.
            commit(runStart);
        }
    }
}

const qStyleAttr& styleFor(const qParaSpec& ps, const qDocInfo& info) {
    return info.styleTable.paragraphStyle(ps.styleIndex);
}

// Steps 1-5 of finding a line: the resolved attributes, and the walk down
// the line list with single-precision bottoms. Returns the line reached.
const qDocLine* findLine(const qEditLine& para, int firstLine, double paraTop, qParaPosInfo& pos,
                         const qDocInfo& info, int targetLine, const double* hitY) {
    // The paragraph's spec is used without a test, so callers must have checked it for null.
    qParaSpec& ps = *paraSpecOf(para);
    const qStyleAttr& style = styleFor(ps, info);
    pos.paraAttr.base = ps.para.base;
    pos.paraAttr.tabs.clear();
    pos.paraAttr.tabs.assign(ps.para.tabs);
    pos.styleIndex = ps.styleIndex;
    pos.paraAttr.resolve(style.para);
    double minH = pointsToSnappedMm(pos.paraAttr.base.lineSpacing, info);
    const qDocLine* l = ps.lines;
    int idx = 0;
    while (l && idx < firstLine && l->next) {
        l = l->next;
        ++idx;
    }
    pos.lineIndex = idx;
    float top = float(paraTop);
    if (!l) {
        pos.lineTop = pos.lineBottom = paraTop;
        return nullptr;
    }
    auto heightOf = [minH](const qDocLine* d) { return float(std::max(double(d->height), minH)); };
    float bottom = top + heightOf(l);
    if (idx == 0) bottom += float(pointsToSnappedMm(pos.paraAttr.base.spaceBefore, info));
    for (;;) {
        // A y below everything ends at the paragraph's last line or at the last one before
        // lineLimit. The limit's default of -1 matches no line. A search by index ignores the
        // limit, and an index not met ends at the last line.
        bool stop = hitY ? (float(*hitY) <= bottom || !l->next || idx + 1 == pos.lineLimit)
                         : (idx == targetLine || !l->next);
        if (stop) break;
        top = bottom;
        l = l->next;
        ++idx;
        bottom = top + heightOf(l);
    }
    pos.lineIndex = idx;
    pos.lineTop = top;
    pos.lineBottom = bottom;
    pos.isLastLine = l->next ? 0 : 1;
    pos.line = *l;
    // The copy must not keep a link into the paragraph's list, which may be rebuilt while the
    // editor holds the record. Walks use the returned line instead.
    pos.line.next = nullptr;
    // This is the line's start, the input of the walk that follows.
    pos.x = lineStartX(pos.paraAttr, info, l->displayWidth, idx);
    return l;
}

// The caret's x on its line: from the line's start by the alignment.
void placeCaretInLine(const qEditLine& para, const qParaSpec& ps, const qDocLine& line, qParaPosInfo& pos,
                      qDocInfo& info);

}  // namespace

void hitTestLine(const qDocLine& line, double x, const qStyleAttr& style, const uint8_t* text, int16_t length,
                 qParaPosInfo& pos, qDocInfo& info) {
    pos.onObjectRightHalf = 0;
    LineWalk w(line, style, text, length, pos, info);
    w.hitTest(x);
}

void locateInLine(const qDocLine& line, int32_t position, const qStyleAttr& style, const uint8_t* text,
                  int16_t length, qParaPosInfo& pos, qDocInfo& info) {
    LineWalk w(line, style, text, length, pos, info);
    w.locate(position);
}

void hitTestParagraph(const qEditLine& para, double x, double y, int firstLine, double paraTop, qParaPosInfo& pos,
                      qDocInfo& info) {
    qParaSpec* ps = paraSpecOf(para);
    if (!ps) return;
    const qDocLine* l = findLine(para, firstLine, paraTop, pos, info, -1, &y);
    if (!l) return;
    hitTestLine(*l, x, styleFor(*ps, info), reinterpret_cast<const uint8_t*>(para.text), para.length, pos, info);
}

void locatePosition(const qEditLine& para, int32_t position, int targetLine, int firstLine, double paraTop,
                    qParaPosInfo& pos, qDocInfo& info) {
    qParaSpec* ps = paraSpecOf(para);
    if (!ps) return;
    const qDocLine* l = findLine(para, firstLine, paraTop, pos, info, targetLine, nullptr);
    if (!l) return;
    // Together with the cut at the line's end in locate, this keeps the caret on the chosen line,
    // even if the position belongs to another one.
    if (position < l->start) position = l->start;
    locateInLine(*l, position, styleFor(*ps, info), reinterpret_cast<const uint8_t*>(para.text), para.length, pos,
                 info);
}

namespace {
void placeCaretInLine(const qEditLine& para, const qParaSpec& ps, const qDocLine& line, qParaPosInfo& pos,
                      qDocInfo& info) {
    // The last walk left the caret's x in pos.x, so the line's start is worked out afresh before
    // walking again.
    pos.x = lineStartX(pos.paraAttr, info, line.displayWidth, pos.lineIndex);
    locateInLine(line, pos.position, styleFor(ps, info), reinterpret_cast<const uint8_t*>(para.text), para.length,
                 pos, info);
}
}  // namespace

// Expects the position already moved while pos.line still describes the old line; comparing the
// two shows whether a line start was crossed. A negative position returns with the line data
// unchanged.
void caretLineBack(const qEditLine& para, qParaPosInfo& pos, qDocInfo& info) {
    qParaSpec* ps = paraSpecOf(para);
    if (!ps || pos.position < 0) return;
    bool changed = false;
    if (pos.position < pos.line.start) {
        int old = pos.lineIndex;
        pos.lineIndex -= 1;
        // Leaving the page's first line upwards returns with the index already lowered, but with
        // the y range, line copy and x of the old line.
        if (old == pos.pageFirstLine) return;
        changed = true;
    }
    qDocLine* l = paraLineAt(para, pos.lineIndex);
    if (!l) return;
    if (changed) {
        pos.isLastLine = 0;
        pos.lineBottom = pos.lineTop;
        pos.lineTop -= std::max(double(l->height), pointsToSnappedMm(pos.paraAttr.base.lineSpacing, info));
        if (pos.lineIndex == 0) pos.lineTop -= pointsToSnappedMm(pos.paraAttr.base.spaceBefore, info);
        pos.line = *l;
        pos.line.next = nullptr;
    }
    placeCaretInLine(para, *ps, *l, pos, info);
}

void caretLineForward(const qEditLine& para, qParaPosInfo& pos, qDocInfo& info) {
    qParaSpec* ps = paraSpecOf(para);
    if (!ps || pos.position > para.length) return;
    qDocLine* l = paraLineAt(para, pos.lineIndex);
    if (!l) return;
    // A position equal to the next line's start belongs to that next line, not to the end of this
    // one.
    if (l->next && pos.position >= l->next->start) {
        pos.isLastLine = l->next->next ? 0 : 1;
        pos.lineIndex += 1;
        // The line at lineLimit is on the next page, so the index moves there while the y range,
        // line copy and x stay those of the old line.
        if (pos.lineIndex == pos.lineLimit) return;
        l = l->next;
        pos.lineTop = pos.lineBottom;
        pos.lineBottom += std::max(double(l->height), pointsToSnappedMm(pos.paraAttr.base.lineSpacing, info));
        pos.line = *l;
        pos.line.next = nullptr;
    }
    placeCaretInLine(para, *ps, *l, pos, info);
}

void caretLeft(const qEditLine& para, qParaPosInfo& pos, qDocInfo& info) {
    if (!paraSpecOf(para)) return;
    stepLeft(para, pos.position);
    caretLineBack(para, pos, info);
}

void caretRight(const qEditLine& para, qParaPosInfo& pos, qDocInfo& info) {
    if (!paraSpecOf(para)) return;
    stepRight(para, pos.position);
    caretLineForward(para, pos, info);
}

void caretWordLeft(const qEditLine& para, qParaPosInfo& pos, qDocInfo& info) {
    if (!paraSpecOf(para)) return;
    wordLeft(para, pos.position);
    caretLineBack(para, pos, info);
}

void caretWordRight(const qEditLine& para, qParaPosInfo& pos, qDocInfo& info) {
    if (!paraSpecOf(para)) return;
    wordRight(para, pos.position);
    caretLineForward(para, pos, info);
}
