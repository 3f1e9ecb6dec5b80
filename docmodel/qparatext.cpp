#include "docmodel/qparatext.h"

#include <cstdio>
#include <cstring>

char figureCaptionBuf[18] = "Figure xxxxxxxxxx";
char tableCaptionBuf[17] = "Table xxxxxxxxxx";
char referenceCaptionBuf[11] = "xxxxxxxxxx";

void encodeBase223(long v, uint8_t out[2]) {
    if (v < 1) v = 0;
    if (v > B223_NONE) v = B223_NONE;
    out[0] = uint8_t(v % 223 + 32);
    out[1] = uint8_t(v / 223 + 32);
}

int32_t qParaText::next(int32_t i) const {
    uint8_t b = at(i);
    if (b >= 32 || b == 0 || b == PC_NBSP || b == PC_PAGE_BREAK || b == PC_LINE_BREAK) return i + 1;
    int32_t p = i + 1;
    while (p < length && bytes[p] != 0) ++p;
    return p + 1;
}

bool isValidParaText(const char* text, int32_t length) {
    if (length < 0 || (length > 0 && !text)) return false;
    const qParaText t(text, length);
    // Operand bytes from i + 1 up to the terminator at i + size - 1, each
    // 32 or above (numbers are digits + 32, values + 32), so that no
    // operand is a paragraph break; a vertical position of -112 has the
    // operand 31, and the style byte holds three two-bit states (1 on, 2
    // off, 3 inherit) in its low six bits, none of them 0.
    auto whole = [&](int32_t i, int32_t size) {
        if (i + size > length || t.at(i + size - 1) != 0) return false;
        const uint8_t code = t.at(i);
        for (int32_t k = i + 1; k < i + size - 1; ++k) {
            const uint8_t b = t.at(k);
            if (code == PC_BIU) {
                if ((b & 3) == 0 || (b & 12) == 0 || (b & 48) == 0) return false;
            } else if (b < (code == PC_VPOS ? 31 : 32)) {
                return false;
            }
        }
        return true;
    };
    for (int32_t i = 0; i < length;) {
        const uint8_t b = t.at(i);
        int32_t size = 1;
        if (b >= 32 || b == 0 || b == PC_NBSP || b == PC_PAGE_BREAK || b == PC_LINE_BREAK) {
            size = 1;
        } else if (isAttrCode(b)) {
            size = 3;
        } else if (b == PC_TAB || b == PC_EQUATION) {
            size = 6;
        } else if (b == PC_OBJECT || b == PC_FIGURE_CAPTION || b == PC_TABLE_CAPTION || b == PC_REFERENCE_CAPTION) {
            size = 4;
        } else if (b == PC_PAGE_NUMBER) {
            size = 2;
        } else if (b == PC_DATE) {
            size = 3;
        } else if (isNumberFieldCode(b)) {
            // "-", "_", one to five digits, or "-" and digits (a field whose
            // caption travels on the clipboard).
            int32_t end = i + 1;
            while (end < length && t.at(end) != 0) ++end;
            const int32_t n = end - i - 1;
            if (end >= length || n < 1) return false;
            const uint8_t first = t.at(i + 1);
            if (n == 1 && (first == '-' || first == '_')) {
                size = 3;
            } else {
                const int32_t digitsFrom = first == '-' ? i + 2 : i + 1;
                if (end - digitsFrom > 5) return false;
                for (int32_t k = digitsFrom; k < end; ++k)
                    if (t.at(k) < '0' || t.at(k) > '9') return false;
                size = n + 2;
            }
        } else {
            return false;  // a code without meaning
        }
        if (size > 1 && !whole(i, size)) return false;
        i += size;
    }
    return true;
}

std::string captionText(uint8_t code, unsigned number) {
    char buf[32];
    if (code == PC_FIGURE_CAPTION) std::snprintf(buf, sizeof buf, "Figure %u", number);
    else if (code == PC_TABLE_CAPTION) std::snprintf(buf, sizeof buf, "Table %u", number);
    else std::snprintf(buf, sizeof buf, "%u", number);
    return buf;
}

const char* formatCaption(uint8_t code, unsigned number) {
    char* buf = referenceCaptionBuf;
    char* digits = referenceCaptionBuf;
    if (code == PC_FIGURE_CAPTION) buf = figureCaptionBuf, digits = figureCaptionBuf + 7;
    else if (code == PC_TABLE_CAPTION) buf = tableCaptionBuf, digits = tableCaptionBuf + 6;
    std::snprintf(digits, 11, "%u", number);
    return buf;
}
