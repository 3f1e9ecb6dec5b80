// The paragraph text: bytes of 32 and above are characters (Windows-1252),
// bytes below 32 are the inline codes qParaCode. Codes 11-13 are single
// bytes; every other code opens an element - the code, operand bytes that
// are never 0, and a terminating 0 - so a reader that does not know a code
// steps to the next 0. A 0 outside an element is an empty byte. Numbers
// inside operands are two base-223 digits plus 32 (qBase223Number).
//
// Every reader of the text sees bytes at or beyond the paragraph's length as
// 0: no reader ever looks past the length.
#pragma once

#include <cstdint>
#include <string>

enum qParaCode : uint8_t {
    PC_FONT = 1,
    PC_SIZE = 2,
    PC_BIU = 3,
    PC_VPOS = 4,
    PC_COLOR = 5,
    PC_TAB = 9,
    PC_NBSP = 11,
    PC_PAGE_BREAK = 12,
    PC_LINE_BREAK = 13,
    PC_FIGURE_NUMBER = 15,
    PC_TABLE_NUMBER = 16,
    PC_REFERENCE_NUMBER = 17,
    PC_EQUATION_NUMBER = 18,
    PC_OBJECT = 21,
    PC_EQUATION = 22,
    PC_FIGURE_CAPTION = 23,
    PC_TABLE_CAPTION = 24,
    PC_REFERENCE_CAPTION = 25,
    PC_PAGE_NUMBER = 26,
    PC_DATE = 27,
};

inline bool isAttrCode(unsigned b) { return b >= PC_FONT && b <= PC_COLOR; }
inline bool isNumberFieldCode(unsigned b) { return b >= PC_FIGURE_NUMBER && b <= PC_EQUATION_NUMBER; }
// Codes 15-27: fields, objects, equations, captions, page number, date.
inline bool isUnitCode(unsigned b) { return b >= PC_FIGURE_NUMBER && b <= PC_DATE; }
// Codes the text format leaves without meaning.
inline bool isUnusedCode(unsigned b) {
    return b == 6 || b == 7 || b == 8 || b == 10 || b == 14 || b == 19 || b == 20 || b >= 28;
}

inline constexpr uint16_t B223_NONE = 49729;

// value = (lo - 32) + 223 x (hi - 32), in 16-bit unsigned arithmetic.
inline uint16_t decodeBase223(uint8_t lo, uint8_t hi) {
    return uint16_t(unsigned(lo - 32) + 223u * unsigned(hi - 32));
}
// v below 1 gives 0, above 49729 gives 49729.
void encodeBase223(long v, uint8_t out[2]);

// A bounded view of a paragraph's bytes: reading at or beyond the length,
// or before 0, gives 0.
struct qParaText {
    const uint8_t* bytes = nullptr;
    int32_t length = 0;

    qParaText() = default;
    qParaText(const char* t, int32_t n) : bytes(reinterpret_cast<const uint8_t*>(t)), length(t ? n : 0) {}
    uint8_t at(int32_t i) const { return (i >= 0 && i < length) ? bytes[i] : 0; }
    // Base-223 number at i, i + 1.
    uint16_t numberAt(int32_t i) const { return decodeBase223(at(i), at(i + 1)); }
    // The general stepping rule: one byte for characters, 0 and codes 11-13;
    // past the first 0 after the code for every other element.
    int32_t next(int32_t i) const;
};

// Whether bytes read from outside form a text every reader can walk: each
// element whole inside the length, with its code's operand layout (attribute
// codes, tabs, objects, equations, captions, page numbers and dates of their
// fixed sizes; number fields holding digits, "-" or "_"), and no code the
// format leaves without meaning. A paragraph cut off inside an element would
// otherwise send the readers' steps past its end.
bool isValidParaText(const char* text, int32_t length);

// The text shown for a caption number: "Figure %d", "Table %d", "%d".
std::string captionText(uint8_t code, unsigned number);

// The writable caption texts of the line engine ("Figure " / "Table " / ""
// followed by room for ten digits) and their digit parts.
extern char figureCaptionBuf[18];
extern char tableCaptionBuf[17];
extern char referenceCaptionBuf[11];
// Formats number into the caption buffer of the code and returns the whole
// text.
const char* formatCaption(uint8_t code, unsigned number);
