// The inline attribute code classes, the style-byte merge and the reader of
// a run of codes. Leans on the document model's character attributes and
// the memory tape.
#include "doceditor/editor/qdocattrcodes.h"

#include "foundation/qstream.h"

// Turns character attributes into three-byte inline codes and back. The value classes swap a value
// for inherit, or inherit for a value, and write themselves to a tape. The two readers instead
// walk a run of codes in paragraph text, apply each to an attribute record and resolve that record
// against the style. The functions at the end map a code byte to its attribute field and mask
// bits.
template <uint8_t Code, uint8_t Inherit, int Offset>
void qParamOf<Code, Inherit, Offset>::writeToTape(qTape& tape) const {
    uint8_t b[3];
    encode(b);
    for (uint8_t x : b) tape.writeByte(x);
}

// The template body above is visible only here, so each code class used elsewhere needs its
// instantiation in this list.
template class qParamOf<PC_FONT, CHAR_INHERIT, 32>;
template class qParamOf<PC_SIZE, CHAR_INHERIT, 32>;
template class qParamOf<PC_COLOR, CHAR_INHERIT, 32>;
// The sum wraps in a byte: -111 is stored as 32 and 112 as 255.
template class qParamOf<PC_VPOS, uint8_t(VPOS_INHERIT), -113>;

void qBiuX::inheritFrom(uint8_t v) {
    for (int shift = 0; shift < 6; shift += 2)
        if (((v_ >> shift) & 3) == 3) v_ = uint8_t((v_ & ~(3 << shift)) | (v & (3 << shift)));
}

void qBiuX::inheritIfEqual(uint8_t v) {
    // Inherit is 3, both bits set, so an OR is enough to turn a field into it.
    for (int shift = 0; shift < 6; shift += 2)
        if (((v_ >> shift) & 3) == ((v >> shift) & 3)) v_ = uint8_t(v_ | (3 << shift));
}

void qBiuX::writeToTape(qTape& tape) const {
    tape.writeByte(PC_BIU);
    tape.writeByte(v_);
    tape.writeByte(0);
}

// With old 0xEA, new 0xD5 and only CAM_BOLD in the mask, the result is 0xDA: bold on, italic and
// underline still off.
uint8_t mergeStyleBits(uint8_t oldBits, uint8_t newBits, int mask) {
    uint8_t out = newBits & 0xC0;
    out |= (mask & CAM_UNDERLINE ? newBits : oldBits) & 0x03;
    out |= (mask & CAM_ITALIC ? newBits : oldBits) & 0x0C;
    out |= (mask & CAM_BOLD ? newBits : oldBits) & 0x30;
    return out;
}

int readAttrCodes(const uint8_t* text, qCharAttr& attr, const qCharAttr& style) {
    if (!text) return 0;
    int n = 0;
    while (isAttrCode(text[n])) {
        applyAttrCode(attr, text[n], text[n + 1]);
        n += 3;
    }
    // Runs even when no code was found, so attr is resolved against the style in that case too.
    resolveCharAttr(attr, style);
    return n;
}

int readAttrCodes(const qParaText& text, int32_t position, qCharAttr& attr, const qCharAttr& style) {
    if (!text.bytes) return 0;
    int n = 0;
    while (isAttrCode(text.at(position + n))) {
        applyAttrCode(attr, text.at(position + n), text.at(position + n + 1));
        n += 3;
    }
    resolveCharAttr(attr, style);
    return n;
}

uint8_t attrValueOf(const qCharAttr& attr, uint8_t code) {
    switch (code) {
    case PC_FONT: return attr.fontIndex;
    case PC_SIZE: return attr.size;
    case PC_BIU: return attr.styleBits;
    case PC_VPOS: return uint8_t(attr.vpos);
    case PC_COLOR: return attr.colorIndex;
    default: return 0;
    }
}

void setAttrValue(qCharAttr& attr, uint8_t code, uint8_t value) {
    switch (code) {
    case PC_FONT: attr.fontIndex = value; break;
    case PC_SIZE: attr.size = value; break;
    case PC_BIU: attr.styleBits = value; break;
    case PC_VPOS: attr.vpos = int8_t(value); break;
    case PC_COLOR: attr.colorIndex = value; break;
    default: break;
    }
}

int maskOfCode(uint8_t code) {
    switch (code) {
    case PC_FONT: return CAM_FONT;
    case PC_SIZE: return CAM_SIZE;
    // One code carries three attributes, so it answers with three mask bits.
    case PC_BIU: return CAM_STYLE_BITS;
    case PC_VPOS: return CAM_VPOS;
    case PC_COLOR: return CAM_COLOR;
    default: return 0;
    }
}
