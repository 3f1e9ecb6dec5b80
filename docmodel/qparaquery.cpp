/*
 * Looks up laid-out lines of a paragraph and moves byte positions through its coded text. The text
 * is read through a bounded view that gives 0 outside the paragraph, so a scan for a terminating 0
 * ends at the length without a test of its own. Elements are crossed forwards by running to that
 * 0, and backwards by running from it to the nearest byte below 32. The caret and word walkers are
 * built on the element and attribute skippers. The attribute queries apply the codes found in the
 * text first and fill in from the paragraph's style last.
 */
#include "docmodel/qparaquery.h"

#include <algorithm>

#include "docmodel/qdocinfo.h"
#include "docmodel/qdocline.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"

namespace {
qParaText textOf(const qEditLine& p) { return qParaText(p.text, p.length); }
bool isBlankOrBreak(uint8_t b) { return b == ' ' || b == PC_NBSP || b == PC_PAGE_BREAK || b == PC_LINE_BREAK; }
bool isMark(uint8_t b) { return b == '-' || b == '_'; }
// Index of the code byte of the element whose bytes end just before i
// (scanning back over operand bytes); -1 when none.
int32_t codeBefore(const qParaText& t, int32_t i) {
    while (i >= 0 && t.at(i) >= 32) --i;
    // The byte found is merely the nearest one below 32, so it can be a 0 or a line break as well
    // as an element's code.
    return i;
}
// The number field at code index c holds a single mark as its text.
bool fieldHoldsMark(const qParaText& t, int32_t c) { return isMark(t.at(c + 1)) && t.at(c + 2) == 0 && c + 2 < t.length; }
const qStyleAttr& styleOf(const qParaSpec& s, const qStyleTable& styles) { return styles.paragraphStyle(s.styleIndex); }
}  // namespace

int paraLineCount(const qEditLine& para) {
    qParaSpec* s = paraSpecOf(para);
    int n = 0;
    if (s)
        for (qDocLine* l = s->lines; l; l = l->next) ++n;
    return n;
}

// Lines count from 0: with three lines, n = 2 gives the last one and n = 3 gives null.
qDocLine* paraLineAt(const qEditLine& para, int n) {
    qParaSpec* s = paraSpecOf(para);
    if (!s || n < 0) return nullptr;
    qDocLine* l = s->lines;
    while (l && n-- > 0) l = l->next;
    return l;
}

int paraLineOfPosition(const qEditLine& para, int32_t position, bool atEnd) {
    qParaSpec* s = paraSpecOf(para);
    if (!s || position <= 0 || !s->lines) return 0;
    int32_t p = atEnd ? position - 1 : position;
    int n = 0;
    // Lines after a split point are reset to start 0 until layout breaks
    // them again: they hold no position.
    int32_t last = 0;
    for (qDocLine* l = s->lines->next; l && l->start <= p && l->start > 0 && l->start >= last; l = l->next) {
        ++n;
        last = l->start;
    }
    return n;
}

// The laid line spacing acts as a minimum: a taller line keeps its own height, and an n past the
// last line gives the spacing alone.
double paraLineHeight(const qEditLine& para, int n, const qDocInfo& info) {
    qParaSpec* s = paraSpecOf(para);
    if (!s) return 0.0;
    double spacing = s->laidLineSpacing ? info.snapUpToPixels(s->laidLineSpacing * POINT_MM) : 0.0;
    qDocLine* l = paraLineAt(para, n);
    if (!l) return spacing;
    return std::max(double(l->height), spacing);
}

int paraKeepsWithNext(const qEditLine& para, const qStyleTable& styles) {
    qParaSpec* s = paraSpecOf(para);
    if (!s) return 0;
    uint8_t k = s->para.base.keep & 12;
    // Both bits set mean inherit, so the style's bits decide instead.
    if (k == 12) k = styleOf(*s, styles).para.base.keep & 12;
    return k == 4 ? 1 : 0;
}

// Does nothing on a character, a 0 or a single-byte code, so a loop built on it has to step over
// those itself.
void skipElementAt(const qEditLine& para, int32_t& position) {
    qParaText t = textOf(para);
    uint8_t b = t.at(position);
    if (b == 0 || b >= 32 || b == PC_NBSP || b == PC_PAGE_BREAK || b == PC_LINE_BREAK) return;
    int32_t p = position + 1;
    while (t.at(p) != 0) ++p;
    // One past the terminating 0. In an element cut off by the paragraph's end the scan stops at
    // the length, which gives length + 1.
    position = p + 1;
}

// Unlike skipElementAt, this does not look at what stands at position, so it can start among
// operand bytes or digits. From plain text it runs on to the next 0 or the paragraph's end.
void skipToElementEnd(const qEditLine& para, int32_t& position) {
    if (!paraSpecOf(para)) return;
    qParaText t = textOf(para);
    int32_t p = std::max<int32_t>(position, 0);
    while (t.at(p) != 0) ++p;
    position = p + 1;
}

// Moves only from inside a unit or from its terminating 0. Just past that 0, the scan meets the 0
// first and the position stays.
void elementStartBefore(const qEditLine& para, int32_t& position) {
    if (!paraSpecOf(para)) return;
    qParaText t = textOf(para);
    int32_t c = codeBefore(t, position - 1);
    if (c >= 0 && isUnitCode(t.at(c))) {
        position = c;
        skipAttrCodesBack(para, position);
    }
}

// Each turn crosses one attribute element, found by the 0 before position and the code its operand
// leads back to. With the bytes 'a', 1, 40, 0, 'b', position 4 goes to 1 and stops there, because
// 'a' is not a 0.
void skipAttrCodesBack(const qEditLine& para, int32_t& position) {
    qParaText t = textOf(para);
    while (position > 0) {
        if (t.at(position - 1) != 0) return;
        int32_t p = position - 2;
        while (p > 0 && t.at(p) >= 32) --p;
        if (p < 0 || !isAttrCode(t.at(p))) return;
        position = p;
    }
}

void skipAttrCodesForward(const qEditLine& para, int32_t& position) {
    qParaText t = textOf(para);
    while (position < t.length && isAttrCode(t.at(position))) skipElementAt(para, position);
}

void stepLeft(const qEditLine& para, int32_t& position) {
    qParaText t = textOf(para);
    // stepRight can leave length + 1 behind; it counts as the length here, so that the step starts
    // from the last byte.
    if (position > t.length) position = t.length;
    if (t.at(position) == 0 && position < t.length) {
        // The caret stands at the end of a number field's text.
        int32_t c = codeBefore(t, position - 1);
        if (c >= 0 && isNumberFieldCode(t.at(c))) {
            position = fieldHoldsMark(t, c) ? c + 1 : position - 1;
            return;
        }
    }
    --position;
    // The caret stood right behind a number field's code, before its first digit. The place in
    // front of the code looks the same to the user, so the step goes on to the byte before the
    // field and its attribute codes.
    if (isUnitCode(t.at(position)) && position >= 0) {
        skipAttrCodesBack(para, position);
        --position;
    }
    if (position >= 0 && t.at(position) == 0) {
        int32_t z = position;
        position = z - 1;
        int32_t c = codeBefore(t, position);
        if (c < 0) {
            position = c;
            return;
        }
        // The terminating 0 takes no step of its own. With the bytes 15, '1', '2', 0, the caret at
        // 4 (past the 0) goes to 2, just as it does from 3 (on the 0).
        if (isNumberFieldCode(t.at(c))) position = fieldHoldsMark(t, c) ? c + 1 : z - 1;
        else position = c;
    }
    skipAttrCodesBack(para, position);
}

void stepRight(const qEditLine& para, int32_t& position) {
    qParaText t = textOf(para);
    if (position >= t.length) {
        position = t.length + 1;
        return;
    }
    if (position < 0) position = 0;
    if (t.at(position) == 0) ++position;
    skipAttrCodesForward(para, position);
    // A caret in front of a number field enters it and passes the first digit in one step: with
    // 15, '1', '2', 0 it goes from 0 to 2.
    if (isNumberFieldCode(t.at(position))) ++position;
    if (isNumberFieldCode(t.at(position - 1)) && isMark(t.at(position))) {
        while (position < t.length && t.at(position) != 0) ++position;
        return;
    }
    uint8_t b = t.at(position);
    // Tabs, objects, equations, captions, page numbers and dates are one step.
    if (b == PC_TAB || (b > PC_EQUATION_NUMBER && b <= PC_DATE)) skipElementAt(para, position);
    else ++position;
}

void skipGapForward(const qEditLine& para, int32_t& position) {
    qParaText t = textOf(para);
    while (position < t.length) {
        uint8_t b = t.at(position);
        if (b > 32) break;
        if (isBlankOrBreak(b)) {
            while (position < t.length && isBlankOrBreak(t.at(position))) ++position;
        } else if (isUnitCode(b)) {
            break;
        } else if (b == 0) {
            ++position;
        } else {
            // Tabs and attribute elements arrive here, so a tab is part of the gap.
            skipElementAt(para, position);
        }
    }
    // Attribute codes directly before the stop are given back, so the position lies in front of
    // the next word's formatting.
    skipAttrCodesBack(para, position);
}

// Ends at a blank, tab or break. Attribute codes, fields and objects are crossed, so a change of
// font in the middle of a word does not split it.
void skipWordForward(const qEditLine& para, int32_t& position) {
    qParaText t = textOf(para);
    bool stop = false;
    while (!stop && position < t.length) {
        if (t.at(position) == ' ') break;
        while (position < t.length && t.at(position) > 32) ++position;
        while (position < t.length && t.at(position) < 32) {
            uint8_t c = t.at(position);
            if (c == PC_TAB || c == PC_NBSP || c == PC_PAGE_BREAK || c == PC_LINE_BREAK) {
                stop = true;
                break;
            }
            if (c == 0) ++position;
            else skipElementAt(para, position);
        }
    }
    skipAttrCodesBack(para, position);
}

void toNextWordEnd(const qEditLine& para, int32_t& position) {
    skipGapForward(para, position);
    skipWordForward(para, position);
}

// Position 0 or below gives -1, outside the paragraph; from further right the result is at least
// 0.
void wordLeft(const qEditLine& para, int32_t& position) {
    if (!paraSpecOf(para)) return;
    if (position <= 0) {
        position = -1;
        return;
    }
    qParaText t = textOf(para);
    if (position > t.length) position = t.length;
    --position;
    // Gap phase: back over blanks and breaks and over elements that are not
    // units.
    for (;;) {
        while (position >= 0 && isBlankOrBreak(t.at(position))) --position;
        if (position < 0) {
            position = 0;
            return;
        }
        if (t.at(position) != 0) break;
        int32_t c = codeBefore(t, position - 1);
        if (c < 0) {
            position = 0;
            return;
        }
        position = c - 1;
        // A unit counts as part of a word and so ends the gap, while tabs and attribute elements
        // belong to the gap.
        if (isUnitCode(t.at(c))) break;
        if (position < 0) {
            position = 0;
            return;
        }
    }
    // Word phase.
    while (position > 0) {
        while (position > 0 && t.at(position) > 32) --position;
        uint8_t b = t.at(position);
        if (b > 32) break;  // the word starts the paragraph
        // Met when the scan began among the digits of a number field; from behind a field it
        // arrives through the terminating 0 handled below.
        if (isUnitCode(b)) {
            --position;
            if (position < 0) {
                position = 0;
                return;
            }
            b = t.at(position);
        }
        if (isBlankOrBreak(b)) {
            ++position;
            return;
        }
        if (b != 0) return;
        int32_t c = codeBefore(t, position - 1);
        if (c < 0) {
            position = 0;
            return;
        }
        if (t.at(c) == PC_TAB) {
            ++position;
            return;
        }
        position = c - 1;
    }
    if (position < 0) position = 0;
    else if (isBlankOrBreak(t.at(position))) ++position;
}

void wordRight(const qEditLine& para, int32_t& position) {
    if (!paraSpecOf(para)) return;
    qParaText t = textOf(para);
    if (position >= t.length) {
        position = t.length + 1;
        return;
    }
    int32_t start = position;
    skipGapForward(para, position);
    // If the gap held a blank, break or tab, the position already stands at the next word: in "ab
    // cd", 2 goes to 3. Otherwise the current word and the gap after it are still to be crossed,
    // as from 0 to 3. The check moves by whole elements because an operand byte of 32 would pass
    // for a blank.
    for (int32_t q = start; q < position; q = t.next(q)) {
        uint8_t b = t.at(q);
        if (isBlankOrBreak(b) || b == PC_TAB) return;
    }
    skipWordForward(para, position);
    skipGapForward(para, position);
}

uint8_t applyAttrCodes(const qEditLine& para, int32_t position, qCharAttr& attr) {
    qParaText t = textOf(para);
    while (isAttrCode(t.at(position))) {
        applyAttrCode(attr, t.at(position), t.at(position + 1));
        // Code, one operand and the terminating 0. position is a copy, so the caller's own does
        // not move.
        position += 3;
    }
    return t.at(position);
}

uint8_t charAttrAt(const qEditLine& para, const qDocInfo& info, int32_t position, qCharAttr& attr) {
    qParaSpec* s = paraSpecOf(para);
    if (!s) return 0;
    uint8_t b = applyAttrCodes(para, position, attr);
    // Comes after the codes, so that the style fills just what they left as inherit.
    resolveCharAttr(attr, styleOf(*s, info.styleTable));
    return b;
}

void settleOnAttrCodes(const qEditLine& para, const qDocInfo& info, int32_t& position, int32_t other,
                       qCharAttr& attr) {
    qParaSpec* s = paraSpecOf(para);
    qParaText t = textOf(para);
    if (!s || !s->lines || position >= t.length || other == position || other >= t.length) return;
    if (!isAttrCode(t.at(position))) return;
    // position is passed by value here, so it stays on the codes and attr takes them up; in the
    // other case position moves past them and attr is left alone.
    if (isAttrCode(t.at(other))) charAttrAt(para, info, position, attr);
    else skipAttrCodesForward(para, position);
}

void rangeCharAttrs(const qEditLine& para, int firstLine, int32_t start, int lastLine, int32_t end,
                    const qDocInfo& info, qCharAttr& attr, uint16_t& mask) {
    qParaSpec* s = paraSpecOf(para);
    if (!s) return;
    const qStyleAttr& style = styleOf(*s, info.styleTable);
    qParaText t = textOf(para);
    qDocLine* first = paraLineAt(para, firstLine);
    if (!first) return;
    if (firstLine == lastLine) {
        lineAttrScan(*first, start, end, t, attr, mask);
    } else {
        lineAttrScan(*first, start, t.length, t, attr, mask);
        qDocLine* l = first->next;
        for (int i = firstLine + 1; l && i <= lastLine && mask != DIFF_ALL; ++i, l = l->next) {
            bool last = i == lastLine;
            // A last line that starts at or after end has no byte in the range and must not affect
            // the mask.
            if (last && l->start >= end) break;
            // Each further line is scanned into fresh attributes. Variation inside the line joins
            // the mask first, then the line as a whole is compared with the first one.
            qCharAttr other;
            uint16_t m = 0;
            lineAttrScan(*l, l->start, last ? end : t.length, t, other, m);
            mask |= m;
            if (mask == DIFF_ALL) break;
            markCharAttrDifferences(mask, other, attr);
        }
    }
    resolveCharAttr(attr, style);
}
