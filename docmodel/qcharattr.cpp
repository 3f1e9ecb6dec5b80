/*
 * Character looks are kept sparse or complete: reducing against a style turns matching fields into
 * inherit values, and resolving against that style fills them in again. The file and tape forms
 * share one pair of byte converters, so they agree on field order and differ in the tag that the
 * file record puts in front. The readers fill a local buffer first, so a failed read leaves the
 * caller's attributes untouched. The RTF writer emits words for what changed between two states
 * and remembers nothing, so the caller must supply the previous state on each call.
 */
#include "docmodel/qcharattr.h"

#include "docmodel/qparatext.h"
#include "docmodel/qrtfout.h"
#include "docmodel/qstyletable.h"
#include "foundation/qstream.h"

namespace {
// The five bytes in record order.
void toBytes(const qCharAttr& a, unsigned char b[5]) {
    // This order must match fromBytes; changing it would make stored records load into the wrong
    // fields.
    b[0] = a.fontIndex;
    b[1] = a.size;
    b[2] = a.colorIndex;
    // The cast keeps the bit pattern: -1 is stored as 255, and fromBytes turns 255 back into -1.
    b[3] = static_cast<unsigned char>(a.vpos);
    b[4] = a.styleBits;
}
void fromBytes(qCharAttr& a, const unsigned char b[5]) {
    a.fontIndex = b[0];
    a.size = b[1];
    a.colorIndex = b[2];
    a.vpos = static_cast<int8_t>(b[3]);
    a.styleBits = b[4];
}
}  // namespace

bool qCharAttr::isResolved() const {
    return fontIndex != CHAR_INHERIT && size != CHAR_INHERIT && colorIndex != CHAR_INHERIT &&
           vpos != VPOS_INHERIT && underline() != STATE_INHERIT && italic() != STATE_INHERIT &&
           bold() != STATE_INHERIT;
}

// Bits are added and none cleared, so one mask can gather differences over several pairs; the
// caller must start it at 0.
void markCharAttrDifferences(uint16_t& mask, const qCharAttr& a, const qCharAttr& b) {
    if (a.underline() != b.underline()) mask |= DIFF_UNDERLINE;
    if (a.italic() != b.italic()) mask |= DIFF_ITALIC;
    if (a.bold() != b.bold()) mask |= DIFF_BOLD;
    if (a.fontIndex != b.fontIndex) mask |= DIFF_FONT;
    if (a.size != b.size) mask |= DIFF_SIZE;
    if (a.colorIndex != b.colorIndex) mask |= DIFF_COLOR;
    if (a.vpos != b.vpos) mask |= DIFF_VPOS;
}

void resolveCharAttr(qCharAttr& attr, const qCharAttr& s) {
    if (attr.fontIndex == CHAR_INHERIT) attr.fontIndex = s.fontIndex;
    if (attr.size == CHAR_INHERIT) attr.size = s.size;
    if (attr.colorIndex == CHAR_INHERIT) attr.colorIndex = s.colorIndex;
    if (attr.vpos == VPOS_INHERIT) attr.vpos = s.vpos;
    for (int shift = 0; shift <= 4; shift += 2) {
        // Each state is a two-bit pair and 3 means inherit. With attr 0x0D and style 0x04 just the
        // italic pair inherits: it is cleared and the style's pair put in, giving 0x05.
        if (((attr.styleBits >> shift) & 3) == STATE_INHERIT)
            attr.styleBits = uint8_t((attr.styleBits & ~(3u << shift)) | (s.styleBits & (3u << shift)));
    }
}

void resolveCharAttr(qCharAttr& attr, const qStyleAttr& style) { resolveCharAttr(attr, style.chars); }

void reduceCharAttr(qCharAttr& attr, const qCharAttr& s) {
    if (attr.fontIndex == s.fontIndex) attr.fontIndex = CHAR_INHERIT;
    if (attr.size == s.size) attr.size = CHAR_INHERIT;
    if (attr.colorIndex == s.colorIndex) attr.colorIndex = CHAR_INHERIT;
    if (attr.vpos == s.vpos) attr.vpos = VPOS_INHERIT;
    for (int shift = 0; shift <= 4; shift += 2) {
        // Equal pairs XOR to 0 and are raised to 3. With attr 0x05 and style 0x04 underline
        // differs and stays, while italic and bold match, giving 0x3D.
        if (((attr.styleBits ^ s.styleBits) >> shift & 3) == 0) attr.styleBits |= uint8_t(3u << shift);
    }
}

void reduceCharAttr(qCharAttr& attr, const qStyleAttr& style) { reduceCharAttr(attr, style.chars); }

int charAttrNeedsPlain(const qCharAttr& cur, const qCharAttr& prev, const qCharAttr& ref) {
    if (cur.fontIndex != prev.fontIndex && cur.fontIndex == ref.fontIndex) return 1;
    if (cur.size != prev.size && cur.size == ref.size) return 1;
    if (cur.colorIndex != prev.colorIndex && cur.colorIndex == ref.colorIndex) return 1;
    if (cur.vpos != prev.vpos && cur.vpos == ref.vpos) return 1;
    // A change in the style states does not count here; writeRtfCharAttrs has explicit off words
    // for those.
    return 0;
}

int readCharAttr(qCharAttr& attr, qFileStream& stream) {
    unsigned char tag = 0;
    stream.readByte(tag);
    // The tag byte has been consumed even when it does not match.
    if (stream.failed() || tag != TAG_CHAR_ATTR) return 0;
    unsigned char b[5];
    stream.readRaw(b, 5);
    if (stream.failed()) return 0;
    fromBytes(attr, b);
    return 1;
}

int writeCharAttr(const qCharAttr& attr, qFileStream& stream) {
    unsigned char b[6];
    b[0] = TAG_CHAR_ATTR;
    toBytes(attr, b + 1);
    stream.writeRaw(b, 6);
    return stream.good() ? 1 : 0;
}

int readCharAttrFromTape(qCharAttr& attr, qTape& tape) {
    unsigned char b[5];
    if (tape.failed()) return 0;
    tape.readBytes(b, 5);
    if (tape.failed()) return 0;
    fromBytes(attr, b);
    return 1;
}

int writeCharAttrToTape(const qCharAttr& attr, qTape& tape) {
    unsigned char b[5];
    toBytes(attr, b);
    tape.writeBytes(b, 5);
    return tape.good() ? 1 : 0;
}

int writeRtfCharAttrs(const qCharAttr& cur, qRtfOut& out, const qCharAttr& prev) {
    // A field still holding its inherit value has nothing to say.
    if (cur.fontIndex != prev.fontIndex && cur.fontIndex != CHAR_INHERIT) out.write("\\f").writeUInt(cur.fontIndex);
    // RTF counts font size in half-points, so size 12 is written as 24.
    if (cur.size != prev.size && cur.size != CHAR_INHERIT) out.write("\\fs").writeUInt(2u * cur.size);
    // Colour numbers are shifted by one because the colour table group opens with an empty entry
    // 0; index 0 is written as 1.
    if (cur.colorIndex != prev.colorIndex && cur.colorIndex < CHAR_INHERIT)
        out.write("\\cf").writeUInt(cur.colorIndex + 1u);
    if (cur.vpos != prev.vpos && cur.vpos != VPOS_INHERIT) {
        if (cur.vpos > 0) out.write("\\sub");
        else if (cur.vpos < 0) out.write("\\super");
        else if (prev.vpos != VPOS_INHERIT) out.write("\\nosupersub");
    }
    static const char* const words[3][2] = {{"\\b", "\\b0"}, {"\\i", "\\i0"}, {"\\ul", "\\ul0"}};
    const int shifts[3] = {4, 2, 0};
    for (int k = 0; k < 3; ++k) {
        // An inherit value on either side writes nothing; a word needs a plain change between on
        // and off.
        int n = (cur.styleBits >> shifts[k]) & 3, p = (prev.styleBits >> shifts[k]) & 3;
        if (n == STATE_ON && p == STATE_OFF) out.write(words[k][0]);
        else if (n == STATE_OFF && p == STATE_ON) out.write(words[k][1]);
    }
    return out.good() ? 1 : 0;
}

void applyAttrCode(qCharAttr& attr, uint8_t code, uint8_t operand) {
    switch (code) {
        // The operand is offset by 32, so 35 selects font 3.
        case PC_FONT: attr.fontIndex = uint8_t(operand - 32); break;
        case PC_SIZE: attr.size = uint8_t(operand - 32); break;
        case PC_BIU: attr.styleBits = operand; break;
        // The sum wraps at 256: operand 143 gives 0, 144 gives 1, and 142 gives 255, which the
        // cast makes -1.
        case PC_VPOS: attr.vpos = static_cast<int8_t>(uint8_t(operand + 113)); break;
        case PC_COLOR: attr.colorIndex = uint8_t(operand - 32); break;
        default: break;
    }
}
