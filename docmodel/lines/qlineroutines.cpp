/*
 * Places things along a line: the character boundary at an x offset, the pixels each word gap of a
 * justified line receives, and the x where a line begins. The functions keep no state and work on
 * the widths that measuring stored in the line. justifySpacing hands its result to the line
 * drawer, which gives out the extra pixels gap by gap.
 */
#include "docmodel/lines/qlineroutines.h"

#include <cmath>

#include "docmodel/lines/qlinedevice.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qparaattr.h"

// With characters 10 wide, no overhang and x 25 in a run of 4, the first half is 20 wide, so index
// becomes 2 and x 5; the last step compares 5 with half a character, 5, and stays at 2. An x of 26
// gives 3.
int32_t charIndexAtX(int32_t x, int32_t& index, int32_t end, qLineDevice& device, const uint8_t* text,
                     int32_t overhang) {
    // Halving: one extent call per step, never character by character.
    while (end - index > 1) {
        int32_t half = (end - index) / 2;
        int32_t w = device.extent(text + index, half) - overhang;
        if (w > x) {
            end = index + half;
        } else {
            index += half;
            x -= w;
        }
    }
    int32_t h = (device.extent(text + index, 1) - overhang) / 2;
    if (x > h) index += 1;
    return h;
}

void justifySpacing(const qDocLine& line, int32_t lineX, const qDocInfo& info, const qParaAttrBase& para,
                    const qParaText& text, int32_t lineStart, int32_t& position, int32_t& extra,
                    int32_t& remainder, bool windowDisplay) {
    // Walks back from the end of the visible text. Blanks standing together count as one gap, and
    // blanks or breaks at the very end count as none.
    int32_t count = 0;
    int32_t p = position - 1;
    while (p > lineStart) {
        while (p > lineStart) {
            uint8_t b = text.at(p);
            if (b == ' ' || b == PC_NBSP || b == PC_PAGE_BREAK || b == PC_LINE_BREAK) --p;
            else break;
        }
        while (p > lineStart && text.at(p) != ' ' && text.at(p) != 0) --p;
        if (p <= lineStart) break;
        if (text.at(p) == 0) {
            // A 0 byte ends an element, whose content must not be taken for words: q goes back to
            // the code byte and the walk resumes before it.
            int32_t z = p;
            int32_t q = p - 1;
            while (q > lineStart && text.at(q) >= 32) --q;
            if (text.at(q) == PC_TAB) {
                // The justified range begins after the last tab element.
                p = z + 1;
                break;
            }
            p = q - 1;
            if (p <= lineStart) break;
        }
        if (text.at(p) == ' ') ++count;
    }
    extra = 0;
    remainder = 0;
    if (count == 0) return;
    position = p < lineStart ? lineStart : p;
    int32_t width = windowDisplay ? line.displayWidth : line.printerWidth;
    int32_t right =
        int32_t(std::floor((info.pageWidth - para.rightIndent - info.rightMargin - info.xOrigin) * info.xScale)) +
        info.deviceX;
    int32_t spare = right - lineX - width;
    if (spare > 0) {
        // With 17 spare pixels and 5 gaps extra is 3 and remainder 2; the drawer makes two gaps 4
        // wide and three 3 wide.
        extra = spare / count;
        remainder = spare - count * extra;
    }
}

double lineStartX(const qParaAttr& para, const qDocInfo& info, int32_t width, int32_t lineIndex) {
    const qParaAttrBase& a = para.base;
    double w = width > 0 ? width / info.xScale : 0.0;
    switch (a.align) {
        case ALIGN_CENTRE:
            return (info.pageWidth - w + info.leftMargin - info.rightMargin + a.leftIndent - a.rightIndent) * 0.5;
        case ALIGN_RIGHT: return info.pageWidth - w - (a.rightIndent + info.rightMargin);
        default: return info.leftMargin + a.leftIndent + (lineIndex == 0 ? a.firstIndent : 0.0);
    }
}

int32_t lineStartPixel(const qParaAttr& para, const qDocInfo& info, int32_t width, int32_t lineIndex) {
    const qParaAttrBase& a = para.base;
    auto conv = [&info](double x) { return info.deviceX + int32_t(std::floor((x - info.xOrigin) * info.xScale)); };
    switch (a.align) {
        case ALIGN_CENTRE:
            return conv((info.pageWidth - a.rightIndent + info.leftMargin + a.leftIndent - info.rightMargin) * 0.5) -
                   width / 2;
        case ALIGN_RIGHT: return conv(info.pageWidth - a.rightIndent - info.rightMargin) - width;
        default: return conv(info.leftMargin + a.leftIndent + (lineIndex == 0 ? a.firstIndent : 0.0));
    }
}
