// qLineDevice: one display as the line engine sees it - select a document
// font, take the extent of a run of bytes in it, read its text metrics -
// and qLineDevices, the pair a document measures on (the 600-dpi measuring
// display, where every line break is decided, and the current display,
// whose widths drawing and the caret use). The real pair goes through the
// document's qDocInfo font selection and its displays; a document may hang
// its own pair on qDocInfo::lineDevices (tests measure on fixed-width
// devices that way).
#pragma once

#include <cstdint>

#include "platform/qt/zfont.h"

class qDocInfo;
class zDisplay;

class qLineDevice {
public:
    virtual ~qLineDevice() = default;
    // Selects a font by font-table index, size in points and style bits;
    // 1 when the selection changed the font.
    virtual int select(int fontIndex, int points, uint8_t style) = 0;
    // Width in pixels of n bytes in the selected font.
    virtual int extent(const uint8_t* text, int n) = 0;
    // Metrics of the selected font; null when they cannot be had.
    virtual const zTextMetrics* metrics() = 0;
};

class qLineDevices {
public:
    virtual ~qLineDevices() = default;
    virtual qLineDevice& printer() = 0;
    virtual qLineDevice& display() = 0;
    // 1 when the last printer selection fell back to the default font (the
    // display then selects with index -1).
    virtual int printerFellBack() = 0;
    // The display the current-display device draws on (null for none).
    virtual zDisplay* drawDisplay() = 0;
};

// The devices of a document: its own pair when it hangs one on qDocInfo,
// else the pair over its qDocInfo font selection and displays.
qLineDevices& lineDevicesOf(qDocInfo& info);

// The display kinds the line engine tells apart: window displays (a pane,
// an image in memory) get marks and the selection; printers and recordings
// do not.
enum class qDisplayClass { Window, Printer, Metafile };
qDisplayClass displayClassOf(const zDisplay* display);
