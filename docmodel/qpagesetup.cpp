/*
 * Stores and loads the page setup as a tag, three 16-bit numbers and nine doubles; a failed read
 * leaves the object as it was, because the values are gathered in a local record first.
 */
#include "docmodel/qpagesetup.h"

#include "docmodel/qdocrecord.h"
#include "foundation/qstream.h"

int qPageSetup::write(qFileStream& s) const {
    // Bits 0x4000 and 0x8000 carry nothing and are written clear.
    s.writeByte(TAG_PAGE_SETUP).writeInt16(flags & 0x3FFF).writeInt16(superscriptOffset).writeInt16(subscriptOffset);
    // The order must match the list in read, not the members' declaration; 1 + 3 x 2 + 9 x 8 bytes
    // give kFileBytes.
    for (double v : {tabInterval, pageWidth, pageHeight, leftMargin, topMargin, rightMargin, bottomMargin,
                     headerDistance, footerDistance})
        s.writeValue(v);
    return s.good() ? 1 : 0;
}

int qPageSetup::read(qFileStream& s) {
    unsigned char tag = 0;
    s.readByte(tag);
    if (s.failed() || tag != TAG_PAGE_SETUP) return 0;
    qPageSetup r;
    int16_t f = 0;
    s.readInt16(f).readInt16(r.superscriptOffset).readInt16(r.subscriptOffset);
    for (double* v : {&r.tabInterval, &r.pageWidth, &r.pageHeight, &r.leftMargin, &r.topMargin, &r.rightMargin,
                      &r.bottomMargin, &r.headerDistance, &r.footerDistance})
        s.readValue(*v);
    if (s.failed()) return 0;
    r.flags = uint16_t(f) & 0x3FFF;
    *this = r;
    return 1;
}
