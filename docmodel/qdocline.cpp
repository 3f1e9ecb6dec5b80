/*
 * Reads the byte coding of a paragraph's text, where an attribute change is a three-byte element:
 * code, operand, closing zero. One scan walks backward from a line's end past what does not show;
 * the other walks forward from the line's start, beginning with its startAttr.
 */
#include "docmodel/qdocline.h"

int32_t visibleLineEnd(const qParaText& text, int32_t lineStart, int32_t lineEnd) {
    int32_t p = lineEnd - 1;
    // Each round strips a break byte, blanks and one attribute element. For "ab", a blank, a bold
    // element and a line break, the first round removes break and element, the second the blank,
    // and the result is 2.
    for (;;) {
        if (p < lineStart) return p + 1;
        uint8_t b = text.at(p);
        if (b == PC_PAGE_BREAK || b == PC_LINE_BREAK) --p;
        while (p >= lineStart && text.at(p) == ' ') --p;
        if (p < lineStart) return p + 1;
        if (text.at(p) != 0) return p + 1;
        int32_t z = p;
        --p;
        while (p >= lineStart && text.at(p) >= 32) --p;
        if (p < lineStart) return lineStart;
        // A zero that closes any other kind of element is visible content, so the line ends right
        // after it.
        if (!isAttrCode(text.at(p))) return z + 1;
        --p;
    }
}

void lineAttrScan(const qDocLine& line, int32_t from, int32_t to, const qParaText& text, qCharAttr& attr,
                  uint16_t& mask) {
    attr = line.startAttr;
    mask = 0;
    if (!text.bytes) return;
    int32_t end = line.next ? line.next->start : text.length;
    if (end > text.length) end = text.length;
    if (from > end) from = end;
    if (to > end) to = end;
    bool applying = true;
    bool inGroup = false;
    for (int32_t p = line.start; p < to;) {
        uint8_t b = text.at(p);
        if (!isAttrCode(b)) {
            inGroup = false;
            ++p;
            continue;
        }
        uint8_t op = text.at(p + 1);
        // Elements directly following one at or before from also hold there: with from 4, those at
        // 4 and 7 both apply.
        if (applying && (p <= from || inGroup)) {
            applyAttrCode(attr, b, op);
            inGroup = true;
        } else {
            applying = false;
            // Each later code is tried on a copy of the state at from, so repeating that state's
            // value sets no bit.
            qCharAttr later = attr;
            applyAttrCode(later, b, op);
            switch (b) {
                case PC_FONT:
                    if (later.fontIndex != attr.fontIndex) mask |= DIFF_FONT;
                    break;
                case PC_SIZE:
                    if (later.size != attr.size) mask |= DIFF_SIZE;
                    break;
                case PC_COLOR:
                    if (later.colorIndex != attr.colorIndex) mask |= DIFF_COLOR;
                    break;
                case PC_VPOS:
                    if (later.vpos != attr.vpos) mask |= DIFF_VPOS;
                    break;
                default:
                    if (later.underline() != attr.underline()) mask |= DIFF_UNDERLINE;
                    if (later.italic() != attr.italic()) mask |= DIFF_ITALIC;
                    if (later.bold() != attr.bold()) mask |= DIFF_BOLD;
                    break;
            }
        }
        p += 3;
    }
}
