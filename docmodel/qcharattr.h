// qCharAttr: the five-byte record of how characters look (font, size,
// colour, vertical position, underline/italic/bold states), with its inherit
// values, the resolve and reduce operations against a style, the
// differences mask, the stored forms and the RTF control words.
#pragma once

#include <cstdint>

#include "docmodel/qdocrecord.h"

class qFileStream;
class qTape;
class qRtfOut;

struct qCharAttr {
    uint8_t fontIndex = CHAR_INHERIT;   // font-table index
    uint8_t size = CHAR_INHERIT;        // points
    uint8_t colorIndex = CHAR_INHERIT;  // colour-table index
    int8_t vpos = VPOS_INHERIT;         // 0 normal, > 0 subscript, < 0 superscript
    uint8_t styleBits = 0xFF;           // bits 0-1 underline, 2-3 italic, 4-5 bold

    bool operator==(const qCharAttr&) const = default;

    uint8_t underline() const { return styleBits & 3; }
    uint8_t italic() const { return (styleBits >> 2) & 3; }
    uint8_t bold() const { return (styleBits >> 4) & 3; }
    bool isResolved() const;
};

// Differences-mask bits.
enum : uint16_t {
    DIFF_UNDERLINE = 0x01,
    DIFF_ITALIC = 0x02,
    DIFF_BOLD = 0x04,
    DIFF_FONT = 0x08,
    DIFF_SIZE = 0x10,
    DIFF_COLOR = 0x20,
    DIFF_VPOS = 0x40,
    DIFF_ALL = 0x7F,
};

struct qStyleAttr;

// ORs into mask the bit of every field in which a and b differ.
void markCharAttrDifferences(uint16_t& mask, const qCharAttr& a, const qCharAttr& b);
// Inherit fields of attr take the style's character values.
void resolveCharAttr(qCharAttr& attr, const qStyleAttr& style);
void resolveCharAttr(qCharAttr& attr, const qCharAttr& styleChars);
// Fields equal to the style's become inherit.
void reduceCharAttr(qCharAttr& attr, const qStyleAttr& style);
void reduceCharAttr(qCharAttr& attr, const qCharAttr& styleChars);
// 1 when font, size, colour or vpos changed from prev to a value equal to ref's.
int charAttrNeedsPlain(const qCharAttr& cur, const qCharAttr& prev, const qCharAttr& ref);

// Tagged record (tag 7 and the five bytes).
int readCharAttr(qCharAttr& attr, qFileStream& stream);
int writeCharAttr(const qCharAttr& attr, qFileStream& stream);
// Tape form: the five bytes alone.
int readCharAttrFromTape(qCharAttr& attr, qTape& tape);
int writeCharAttrToTape(const qCharAttr& attr, qTape& tape);

// The RTF control words that turn the resolved state prev into cur.
int writeRtfCharAttrs(const qCharAttr& cur, qRtfOut& out, const qCharAttr& prev);

// Applies one attribute code (1 font, 2 size, 3 style bits, 4 vpos, 5 colour)
// with its operand byte to attr.
void applyAttrCode(qCharAttr& attr, uint8_t code, uint8_t operand);
