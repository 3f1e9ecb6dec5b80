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
