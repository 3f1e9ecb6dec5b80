// The page-setup record that opens every document record (tag 11, 79 bytes
// on file): view and layout flags, the raise and drop of super- and
// subscripts, the default tab interval, the page, its margins and the
// distances of headers and footers from the page edges.
#pragma once

#include <cstdint>

class qFileStream;

enum qPageSetupFlags : uint16_t {
    PSF_RULER = 0x0001,
    PSF_MARGINS = 0x0002,
    PSF_WHOLE_PAGE = 0x0004,
    PSF_SPECIAL_CHARS = 0x0008,
    PSF_INCHES = 0x0010,
    PSF_AVOID_WIDOWS = 0x0020,
    PSF_AVOID_ORPHANS = 0x0040,
    PSF_FIRST_PAGE_HEADER = 0x0080,
    PSF_ODD_EVEN_HEADER = 0x0100,
    PSF_FIRST_PAGE_FOOTER = 0x0200,
    PSF_ODD_EVEN_FOOTER = 0x0400,
    PSF_PRINTER_PAGE = 0x0800,
    PSF_UPDATE_FIELDS = 0x1000,
    PSF_NO_BODY = 0x2000,
};

struct qPageSetup {
    uint16_t flags = 0;
    int16_t superscriptOffset = 2;  // points
    int16_t subscriptOffset = 2;
    double tabInterval = 12.7;      // mm
    double pageWidth = 210;
    double pageHeight = 297;
    double headerDistance = 12.7;
    double footerDistance = 12.7;
    double leftMargin = 31.75, topMargin = 25.4, rightMargin = 31.75, bottomMargin = 25.4;

    static constexpr int kFileBytes = 79;
    int write(qFileStream& stream) const;
    // 0 on a wrong tag or a short read.
    int read(qFileStream& stream);
};
