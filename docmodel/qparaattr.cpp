/*
 * Holds the operations on a paragraph's attributes, in which a field may carry an inherit value
 * instead of its own. resolve fills such fields from a reference and reduce turns fields equal to
 * the reference back into inherit values, so the two undo each other against the same reference.
 * For RTF, needsPard and writeRtf work as a pair: writeRtf mostly leaves out what equals the
 * reference, and needsPard tells when that silence would let the previous paragraph's settings
 * carry on. The file record and the tape form share one 17-byte layout of the base, followed by
 * the tab stops.
 */
#include "docmodel/qparaattr.h"

#include <cmath>
#include <cstring>

#include "docmodel/qrtfout.h"
#include "foundation/qstream.h"

// Each field is copied to a fixed offset, so padding in the struct never reaches a file or tape;
// fromBytes must use the same offsets.
void qParaAttrBase::toBytes(unsigned char b[kBytes]) const {
    b[0] = keep;
    b[1] = align;
    b[2] = spaceBefore;
    b[3] = spaceAfter;
    b[4] = lineSpacing;
    std::memcpy(b + 5, &leftIndent, 4);
    std::memcpy(b + 9, &rightIndent, 4);
    std::memcpy(b + 13, &firstIndent, 4);
}

void qParaAttrBase::fromBytes(const unsigned char b[kBytes]) {
    keep = b[0];
    align = b[1];
    spaceBefore = b[2];
    spaceAfter = b[3];
    lineSpacing = b[4];
    std::memcpy(&leftIndent, b + 5, 4);
    std::memcpy(&rightIndent, b + 9, 4);
    std::memcpy(&firstIndent, b + 13, 4);
}

// Rounds to the nearest twip, halves upwards: 25.4 mm gives 1440 and -6.35 mm gives -360.
long long mmToTwips(double mm) {
    double t = std::floor(mm * TWIPS_PER_MM + 0.5);
    // Lengths no page has (a damaged record) are held to RTF's 32-bit
    // numbers rather than overflowing the conversion.
    if (std::isnan(t)) return 0;
    // NaN had to be caught before this, as it fails both comparisons and would reach the cast.
    if (t < -2147483648.0) return -2147483648LL;
    if (t > 2147483647.0) return 2147483647LL;
    return static_cast<long long>(t);
}

void qParaAttr::copyFrom(const qParaAttr& other) {
    base = other.base;
    tabs.assign(other.tabs);
}

int qParaAttr::differs(const qParaAttr& o) const {
    const qParaAttrBase &a = base, &b = o.base;
    if (a.keep != b.keep || a.align != b.align || a.spaceBefore != b.spaceBefore ||
        a.spaceAfter != b.spaceAfter || a.lineSpacing != b.lineSpacing || a.leftIndent != b.leftIndent ||
        a.rightIndent != b.rightIndent || a.firstIndent != b.firstIndent)
        return 1;
    return tabs.differs(o.tabs);
}

// Only inherit values are replaced; a field that is inherit in ref too stays so.
void qParaAttr::resolve(const qParaAttr& ref) {
    for (int shift = 0; shift <= 2; shift += 2) {
        // The two keep states are separate 2-bit fields, so one may be inherited while the other
        // is the paragraph's own.
        if (((base.keep >> shift) & 3) == STATE_INHERIT)
            base.keep = uint8_t((base.keep & ~(3u << shift)) | (ref.base.keep & (3u << shift)));
    }
    if (base.align == PARA_INHERIT) base.align = ref.base.align;
    if (base.spaceBefore == PARA_INHERIT) base.spaceBefore = ref.base.spaceBefore;
    if (base.spaceAfter == PARA_INHERIT) base.spaceAfter = ref.base.spaceAfter;
    if (base.lineSpacing == PARA_INHERIT) base.lineSpacing = ref.base.lineSpacing;
    if (isFloatInherit(base.leftIndent)) base.leftIndent = ref.base.leftIndent;
    if (isFloatInherit(base.rightIndent)) base.rightIndent = ref.base.rightIndent;
    if (isFloatInherit(base.firstIndent)) base.firstIndent = ref.base.firstIndent;
    // Tab stops are inherited as a whole list: an empty list takes all of ref's, and a list with
    // stops is never merged with them.
    if (tabs.empty()) tabs.assign(ref.tabs);
}

void qParaAttr::reduce(const qParaAttr& ref) {
    for (int shift = 0; shift <= 2; shift += 2) {
        // With keep 0x05 and ref 0x04 only bits 2-3 agree; they are set to 3, giving 0x0D, and
        // keep together remains on.
        if (((base.keep ^ ref.base.keep) >> shift & 3) == 0) base.keep |= uint8_t(3u << shift);
    }
    if (base.align == ref.base.align) base.align = PARA_INHERIT;
    if (base.spaceBefore == ref.base.spaceBefore) base.spaceBefore = PARA_INHERIT;
    if (base.spaceAfter == ref.base.spaceAfter) base.spaceAfter = PARA_INHERIT;
    if (base.lineSpacing == ref.base.lineSpacing) base.lineSpacing = PARA_INHERIT;
    if (base.leftIndent == ref.base.leftIndent) base.leftIndent = FLOAT_INHERIT;
    if (base.rightIndent == ref.base.rightIndent) base.rightIndent = FLOAT_INHERIT;
    if (base.firstIndent == ref.base.firstIndent) base.firstIndent = FLOAT_INHERIT;
    if (!tabs.differs(ref.tabs)) tabs.clear();
}

// RTF paragraph settings last until \pard. A value that changed back to the reference's is not
// written by writeRtf, so only a reset can end the old one. With spaceBefore going from 12 to 6, a
// reference of 6 needs \pard, while a reference of 0 does not, because \sb120 replaces the old
// value.
int qParaAttr::needsPard(const qParaAttr& cur, const qParaAttr& prev, const qParaAttr& ref) {
    const qParaAttrBase &c = cur.base, &p = prev.base, &r = ref.base;
    // writeRtf has a word for switching a keep state on but none for switching it off.
    if ((p.keep & 3) == STATE_ON && (c.keep & 3) != STATE_ON) return 1;
    if (((p.keep >> 2) & 3) == STATE_ON && ((c.keep >> 2) & 3) != STATE_ON) return 1;
    if (c.align != p.align && c.align == r.align) return 1;
    if (c.spaceBefore != p.spaceBefore && c.spaceBefore == r.spaceBefore) return 1;
    if (c.spaceAfter != p.spaceAfter && c.spaceAfter == r.spaceAfter) return 1;
    if (c.lineSpacing != p.lineSpacing && c.lineSpacing == r.lineSpacing) return 1;
    if (c.firstIndent != p.firstIndent && c.firstIndent == r.firstIndent) return 1;
    if (c.leftIndent != p.leftIndent && c.leftIndent == r.leftIndent) return 1;
    if (c.rightIndent != p.rightIndent && c.rightIndent == r.rightIndent) return 1;
    // Any change of stops needs the reset, since stops written later add to those in force instead
    // of replacing them.
    return cur.tabs.differs(prev.tabs);
}

int qParaAttr::read(qFileStream& stream) {
    unsigned char tag = 0;
    stream.readByte(tag);
    if (stream.failed() || tag != TAG_PARA_ATTR) return 0;
    unsigned char b[qParaAttrBase::kBytes];
    stream.readRaw(b, sizeof b);
    if (stream.failed()) return 0;
    // From here on a failure leaves the new base in place, so after a 0 the object is not what it
    // was before.
    base.fromBytes(b);
    // A tab record with a wrong tag or a bad count leaves the stream out of
    // step with the record: the paragraph record fails with it.
    if (!tabs.read(stream)) return 0;
    return stream.good() ? 1 : 0;
}

int qParaAttr::write(qFileStream& stream) const {
    unsigned char b[1 + qParaAttrBase::kBytes];
    b[0] = TAG_PARA_ATTR;
    base.toBytes(b + 1);
    stream.writeRaw(b, sizeof b);
    tabs.write(stream);
    return stream.good() ? 1 : 0;
}

// The tape form has no tag to check, so base and stops must be read in exactly the order
// writeToTape puts them.
int qParaAttr::readFromTape(qTape& tape) {
    unsigned char b[qParaAttrBase::kBytes];
    tape.readBytes(b, sizeof b);
    if (tape.failed()) return 0;
    base.fromBytes(b);
    return tabs.readFromTape(tape);
}

int qParaAttr::writeToTape(qTape& tape) const {
    unsigned char b[qParaAttrBase::kBytes];
    base.toBytes(b);
    tape.writeBytes(b, sizeof b);
    return tabs.writeToTape(tape);
}

int qParaAttr::writeRtf(qRtfOut& out, const qParaAttr& ref) const {
    const qParaAttrBase &c = base, &r = ref.base;
    if ((c.keep & 3) == STATE_ON) out.write("\\keep");
    if (((c.keep >> 2) & 3) == STATE_ON) out.write("\\keepn");
    static const char* const aligns[4] = {"\\ql", "\\qc", "\\qr", "\\qj"};
    // The upper bound keeps an inherit value or a damaged byte from indexing past the four words.
    if (c.align != r.align && c.align <= ALIGN_JUSTIFY) out.write(aligns[c.align]);
    // A field still holding its inherit value has nothing to say.
    if (c.spaceBefore != r.spaceBefore && c.spaceBefore != PARA_INHERIT) out.write("\\sb").writeUInt(20u * c.spaceBefore);
    // Points become twips at 20 to the point: 12 points after the paragraph are written as \sa240.
    if (c.spaceAfter != r.spaceAfter && c.spaceAfter != PARA_INHERIT) out.write("\\sa").writeUInt(20u * c.spaceAfter);
    if (c.lineSpacing != r.lineSpacing && c.lineSpacing != PARA_INHERIT) out.write("\\sl").writeUInt(20u * c.lineSpacing);
    if (c.firstIndent != r.firstIndent && !isFloatInherit(c.firstIndent)) out.write("\\fi").writeInt(mmToTwips(c.firstIndent));
    if (c.leftIndent != r.leftIndent && !isFloatInherit(c.leftIndent)) out.write("\\li").writeInt(mmToTwips(c.leftIndent));
    if (c.rightIndent != r.rightIndent && !isFloatInherit(c.rightIndent)) out.write("\\ri").writeInt(mmToTwips(c.rightIndent));
    if (tabs.differs(ref.tabs)) tabs.writeRtf(out);
    return out.good() ? 1 : 0;
}
