// The equation document object: its layout key and extents, its stored
// forms, painting (a cached bitmap on window displays, the service's
// drawing everywhere else), editing through the service's dialog and the
// RTF picture. Leans on the equation service (qEqEditor) for every job on
// the equation and on the object base for the stored base part, the
// selection frame and the RTF picture.
#include "equations/display/qeqobject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qpngencode.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qdocrecord.h"
#include "docmodel/qrtfout.h"
#include "equations/display/qeqeditor.h"
#include "platform/qt/zbitmap.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zfont.h"

namespace {

// Process-wide counters shared by every equation. A layout counts as made as soon as it is
// attempted, even if the service then fails, while a bitmap counts only once it has been drawn.
long g_bitmapsDrawn = 0;
long g_layoutsMade = 0;
long g_layoutsReused = 0;

// Pixels per inch of the pictures written to RTF.
constexpr int kEqPictureDpi = 300;
constexpr int kTwipsPerInch = 1440;
constexpr double kMmPerInch = 25.4;

// ceil(0.9999 x scale x mm), 0 when mm is not above 0.
int32_t snappedPixels(double scale, double mm) {
    // Written as a negated test so that a NaN also gives 0.
    if (!(mm > 0)) return 0;
    // The factor just under 1 absorbs floating-point noise: at 4 pixels per mm, 5.0002 mm is
    // 20.0008 pixels, which shrinks to 19.9988 and rounds up to 20 instead of 21.
    return int32_t(std::ceil(SNAP_FACTOR * scale * mm));
}

zColor documentColor(const qDocInfo& doc, int index) {
    const qColorEntry& e = doc.colorTable.entry(index);
    return zRGB(e.red, e.green, e.blue);
}

// Twips to pixels at the pictures' resolution, rounded.
int pictureUnits(int twips) { return int((int64_t(twips) * kEqPictureDpi + kTwipsPerInch / 2) / kTwipsPerInch); }

// The swap of the document's current display and scales for a recording,
// undone however the recording ends.
struct EqDisplaySwap {
    qDocInfo& info;
    zDisplay* display;
    double xScale, yScale;
    EqDisplaySwap(qDocInfo& i, zDisplay* recording, double scale)
        : info(i), display(i.currentDisplay), xScale(i.xScale), yScale(i.yScale) {
        // The initialiser list has already saved the old display and scales, so overwriting them
        // here loses nothing.
        info.currentDisplay = recording;
        info.xScale = info.yScale = scale;
    }
    // Declare the swap after the recording it installs. It is then destroyed first, and the
    // document never points at a display that is already gone.
    ~EqDisplaySwap() {
        info.currentDisplay = display;
        info.xScale = xScale;
        info.yScale = yScale;
    }
};

}  // namespace

qEquation::qEquation(qDocInfo* document) : document_(document) {}

qEquation::~qEquation() = default;

long qEquation::bitmapsDrawn() { return g_bitmapsDrawn; }
long qEquation::layoutsMade() { return g_layoutsMade; }
long qEquation::layoutsReused() { return g_layoutsReused; }

// Prepares a new equation. A numbered one takes the full width, so its width comes from outside,
// while an expression's width is fixed by its layout. The zero scales in the key match no document
// with a positive scale, so the first computeExtents there lays out.
void qEquation::init(int numberedEquation, int points) {
    numbered = numberedEquation ? 1 : 0;
    flags_ = uint8_t(flags_ | OBJ_HEIGHT_FIXED | (numbered ? OBJ_FULL_WIDTH : OBJ_WIDTH_FIXED));
    inheritsSize = 1;
    docSizeUsed = points;
    layoutPrinterName.clear();
    layoutPrinterDpiX = layoutPrinterDpiY = 0;
    layoutScaleX = layoutScaleY = 0;
    printerWidth = printerHeight = screenWidth = screenHeight = 0;
    printerBaseline = screenBaseline = 0;
    printerLayoutWidth = printerLayoutHeight = screenLayoutWidth = screenLayoutHeight = 0;
    bitmapWidth = bitmapHeight = 0;
}

void qEquation::kindName(std::string& out) { out += numbered ? "Equation" : "Expression"; }

// Only a window uses the screen extents. Printers, recordings and a null display all get the
// printer's.
int qEquation::pixelWidth(zDisplay* display) {
    return display && display->kind() == zDisplayKind::Window ? screenWidth : printerWidth;
}

int qEquation::pixelHeight(zDisplay* display) {
    return display && display->kind() == zDisplayKind::Window ? screenHeight : printerHeight;
}

int qEquation::pixelBaseline(zDisplay* display) {
    // A numbered equation stands wholly above the baseline, so its baseline equals its height, in
    // step with the zero descents computeExtents reports.
    if (numbered) return pixelHeight(display);
    return display && display->kind() == zDisplayKind::Window ? screenBaseline : printerBaseline;
}

// ---------------------------------------------------------------- layout

bool qEquation::layoutIsCurrent() const {
    const qDocInfo& d = *document_;
    const zDisplay* printer = d.printerDisplay;
    // A missing printer counts as 0 dpi, just as storeLayoutKey records it, so a document without
    // a printer can still match its key.
    const int dpiX = printer ? printer->logPixelsX() : 0, dpiY = printer ? printer->logPixelsY() : 0;
    // The scales can be compared exactly because the key holds plain copies of them. The font size
    // matters only while the equation inherits it from the document.
    return d.printerName == layoutPrinterName && dpiX == layoutPrinterDpiX && dpiY == layoutPrinterDpiY &&
           d.xScale == layoutScaleX && d.yScale == layoutScaleY &&
           (inheritsSize == 0 || docSizeUsed == d.lastFontPoints);
}

// The font size is part of the test in layoutIsCurrent but is not stored here: computeExtents and
// editInDialog set docSizeUsed themselves.
void qEquation::storeLayoutKey() {
    const qDocInfo& d = *document_;
    layoutPrinterName = d.printerName;
    layoutPrinterDpiX = int16_t(d.printerDisplay ? d.printerDisplay->logPixelsX() : 0);
    layoutPrinterDpiY = int16_t(d.printerDisplay ? d.printerDisplay->logPixelsY() : 0);
    layoutScaleX = d.xScale;
    layoutScaleY = d.yScale;
}

// Turns the raw layout sizes into the object's box in millimetres and in pixels for both devices.
// It needs the layout fields filled first; for a numbered equation the widths are left to
// computeExtents.
void qEquation::updateBox() {
    qDocInfo& d = *document_;
    const zDisplay* printer = d.printerDisplay;
    if (!numbered) {
        // Pixels divided by pixels per mm give mm: 80 pixels at a scale of 4 are 20 mm. A layout
        // below one pixel, or a scale of 0, gives 0 instead of a division by zero.
        width_ = screenLayoutWidth >= 1 && d.xScale > 0 ? screenLayoutWidth / d.xScale : 0.0;
        height_ = screenLayoutHeight >= 1 && d.yScale > 0 ? d.snapUpToPixels(screenLayoutHeight / d.yScale) : 0.0;
        screenWidth = screenLayoutWidth;
        screenHeight = screenLayoutHeight;
        printerWidth = printerLayoutWidth;
        // Only the printer's height gains the internal leading of its current font. Since the
        // descent is height minus baseline, that leading ends up in the printer descent.
        printerHeight = printerLayoutHeight + (printer ? printer->textMetrics().internalLeading : 0);
        return;
    }
    // A numbered equation's height: the equation, a line of the current
    // font under it and 2 mm. The line engine selects the font of the
    // equation's place before it measures the object; outside a
    // measurement (the dialog's OK) the fonts of the last measurement
    // count, not whatever the displays hold at that moment.
    const zDisplay* current = d.currentDisplay ? d.currentDisplay : d.screenDisplay;
    // The remembered line heights are pixels at one scale, so they count only while the vertical
    // scale is unchanged. After a zoom the displays' current fonts are used until the next
    // measurement.
    const bool measured = lineFontScreen >= 0 && lineFontScale == d.yScale;
    const int screenLine =
        measured ? lineFontScreen
                 : (current ? current->textMetrics().externalLeading + current->textMetrics().height : 0);
    const int printerLine =
        measured ? lineFontPrinter
                 : (printer ? printer->textMetrics().externalLeading + printer->textMetrics().height : 0);
    // Worked through at 4 pixels per mm: a 40-pixel equation and a 16-pixel line make 56 pixels or
    // 14 mm; if snapping leaves that alone, 2 mm more give 16 mm, and screenHeight becomes 64.
    const int h = screenLayoutHeight + screenLine;
    height_ = (h > 0 && d.yScale > 0 ? d.snapUpToPixels(h / d.yScale) : 0.0) + 2.0;
    screenHeight = snappedPixels(d.yScale, height_);
    // Dots per inch over 25.4 gives the printer's pixels per mm, so its height is worked out from
    // its own layout and line height. Only the screen's result goes into height_.
    const double printerScaleY = printer ? printer->logPixelsY() / kMmPerInch : 0.0;
    const int h2 = printerLayoutHeight + printerLine;
    const double printerMm = (h2 > 0 && printerScaleY > 0 ? d.snapUpToPixels(h2 / printerScaleY) : 0.0) + 2.0;
    printerHeight = snappedPixels(printerScaleY, printerMm);
}

// For a numbered equation printerWidthOut is also an input: it must arrive holding the width
// available, which is stored as the printer width. The other parameters are only written.
void qEquation::computeExtents(int& printerWidthOut, int& printerAscent, int& printerDescent, int& displayWidth,
                               int& displayDescent) {
    if (!document_) {
        printerWidthOut = printerAscent = printerDescent = displayWidth = displayDescent = 0;
        return;
    }
    qDocInfo& d = *document_;
    if (layoutIsCurrent()) {
        ++g_layoutsReused;
    } else {
        ++g_layoutsMade;
        qEqEditor* service = qEqEditor::current();
        qEqDocExtents ext;
        // An equation the service cannot lay out keeps its last extents.
        if (service && service->layoutInDisplay(record, &d, ext)) {
            printerLayoutWidth = ext.printerWidth;
            printerLayoutHeight = ext.printerHeight;
            printerBaseline = ext.printerBaseline;
            screenLayoutWidth = ext.screenWidth;
            screenLayoutHeight = ext.screenHeight;
            screenBaseline = ext.screenBaseline;
            inheritsSize = ext.inherit;
            // A numbered equation waits until the line font has been noted further down, because
            // its height depends on it.
            if (!numbered) updateBox();
            // The key is stored only after a successful layout, so it describes the extents
            // actually held.
            storeLayoutKey();
        }
    }
    // This must follow the layoutIsCurrent test, which compares the previous value with the
    // document's size.
    docSizeUsed = d.lastFontPoints;
    if (!numbered) {
        printerWidthOut = printerWidth;
        printerAscent = printerBaseline;
        // Ascent and descent add up to the full height: a height of 120 with a baseline at 90
        // leaves a descent of 30.
        printerDescent = printerHeight - printerBaseline;
        displayWidth = screenWidth;
        displayDescent = screenHeight - screenBaseline;
        return;
    }
    // The line engine has the font of the equation's place selected now.
    const zDisplay* current = d.currentDisplay ? d.currentDisplay : d.screenDisplay;
    lineFontScreen = current ? current->textMetrics().externalLeading + current->textMetrics().height : 0;
    lineFontPrinter =
        d.printerDisplay ? d.printerDisplay->textMetrics().externalLeading + d.printerDisplay->textMetrics().height : 0;
    // The scale is noted together with the two line heights, so that updateBox, called next,
    // accepts them as measured.
    lineFontScale = d.yScale;
    updateBox();
    printerWidth = printerWidthOut;
    printerAscent = printerHeight;
    printerDescent = 0;
    // The screen width is derived from width_ in mm, which nothing in updateBox sets for a
    // numbered equation, rather than from the layout's own width.
    screenWidth = snappedPixels(d.xScale, width_);
    displayWidth = screenWidth;
    displayDescent = 0;
}

// ---------------------------------------------------------------- painting

void qEquation::drawBitmap() {
    // The old bitmap goes first, so any early return leaves none and paint falls back to drawing
    // through the service.
    cachedBitmap.reset();
    if (screenLayoutWidth < 1 || screenLayoutHeight < 1) return;
    qEqEditor* service = qEqEditor::current();
    // The bitmap has the size of the equation, not of the object's box; paint places it inside the
    // box. Both a failed allocation and a null bitmap end the attempt.
    std::unique_ptr<zBitmap> bitmap(new (std::nothrow)
                                        zBitmap(screenLayoutWidth, screenLayoutHeight, documentColor(*document_, 1)));
    if (!bitmap || bitmap->isNull()) return;
    {
        // The inner block ends the drawing display's life before the bitmap it refers to is handed
        // to the cache.
        zBitmapDisplay into(*bitmap);
        into.acquire();
        // Colour entry 1 serves as the background and entry 0 as the ink. The colours are fixed
        // into the pixels, so a cached bitmap keeps them until it is redrawn.
        into.pushBrush(zBrush{true, documentColor(*document_, 1)});
        into.setBackColor(documentColor(*document_, 1));
        into.setPen(zPen{zPenStyle::Solid, 1, documentColor(*document_, 0)});
        into.setTextColor(documentColor(*document_, 0));
        into.fillRect(zRect{0, 0, screenLayoutWidth, screenLayoutHeight});
        if (service) service->paintOn(record, document_, &into, 0, 0);
        into.popBrush();
        into.release();
    }
    ++g_bitmapsDrawn;
    cachedBitmap = std::move(bitmap);
}

namespace {
// The selection frame is four one-pixel outlines inside the object's box.
constexpr int kSelectionFrameLines = 4;
}  // namespace

// Draws the equation, its number if it has one, and on a window the selection frame. For a
// numbered equation y is the bottom of the box; for an expression the baseline lies descent pixels
// above y.
void qEquation::paint(int x, int y, int widthPx, int heightPx, int descent, const qDrawTarget& target,
                      int equationNumber) {
    if (widthPx < 1 || heightPx < 1 || !target.display || !document_) return;
    zDisplay& display = *target.display;
    qEqEditor* service = qEqEditor::current();
    // A recording takes the equation alone at the origin: position, number and clip are ignored,
    // and the display is not acquired, so nothing needs releasing.
    if (display.kind() == zDisplayKind::Record) {
        if (service) service->paint(record, document_, 0, 0);
        return;
    }
    const bool window = display.kind() == zDisplayKind::Window;
    if (window) {
        const bool tooLarge = widthPx > MAX_BITMAP_SIDE || heightPx > MAX_BITMAP_SIDE;
        if (tooLarge) {
            cachedBitmap.reset();
            // Clearing the remembered size along with the bitmap makes the next paint at an
            // acceptable size draw a new one.
            bitmapWidth = bitmapHeight = 0;
        } else if (!cachedBitmap || bitmapWidth != widthPx || bitmapHeight != heightPx) {
            // The size is remembered even if drawBitmap then fails, but the missing bitmap alone
            // is enough to make the next paint try again.
            bitmapWidth = widthPx;
            bitmapHeight = heightPx;
            drawBitmap();
        }
    }
    const int eqWidth = window ? screenLayoutWidth : printerLayoutWidth;
    const int eqHeight = window ? screenLayoutHeight : printerLayoutHeight;
    const int eqBaseline = window ? screenBaseline : printerBaseline;
    display.acquire();
    const bool hadClip = display.hasClip();
    // The caller's clip is kept because it both limits every clip set below and has to be put back
    // afterwards.
    const zRect oldClip = display.clipBox();
    zRect box{};
    if (window) {
        int top = numbered ? y - heightPx : y - eqBaseline - descent;
        top = std::max(top, oldClip.top);
        box = zRect{x, top, x + widthPx, numbered ? y : top + heightPx};
        // The box within the old clip only: the line's band stays the limit.
        box.left = std::max(box.left, oldClip.left);
        box.right = std::min(box.right, oldClip.right);
        box.bottom = std::min(box.bottom, oldClip.bottom);
        // The background is filled only on a window and only within the narrowed clip, so
        // neighbouring lines are left untouched.
        display.setClip(box);
        display.fillRect(box);
    }
    // Puts the baseline descent pixels above y: with y 500, a baseline of 30 and a descent of 10,
    // the top is 460 and the baseline falls on 490. A numbered equation replaces both values
    // below.
    int left = x, top = y - eqBaseline - descent;
    if (numbered) {
        char text[24];
        std::snprintf(text, sizeof text, " (%d)", equationNumber);
        const zSize ext = display.textExtent(text);
        // On the screen the number keeps clear of the selection frame's
        // four lines inside the box's right edge, so that a selected
        // equation still shows its whole number.
        const int numberLeft = x + widthPx - ext.cx - (window ? kSelectionFrameLines : 0);
        left = x + (widthPx - eqWidth) / 2;
        int numberTop;
        // The equation and its number share a line only if the centred equation ends before the
        // number starts. In a 600-pixel box a 200-pixel equation spans 200 to 400, clear of a
        // 30-pixel number starting at 566 on screen.
        if (eqWidth + left < numberLeft) {
            // Both are centred vertically in the box. With y 500, a 64-pixel box, a 16-pixel
            // number and a 40-pixel equation, the number starts at 460 and the equation at 448, so
            // both centre on 468.
            numberTop = y - (heightPx + ext.cy) / 2;
            top = y - (eqHeight + heightPx) / 2;
        } else {
            // Otherwise the number drops to the bottom right, into the extra line updateBox
            // reserved, and the equation starts 2 mm below the top. At 4 pixels per mm that is 8
            // pixels: in a 64-pixel box the equation fills 8 to 48 and the number 48 to 64.
            numberTop = y - ext.cy;
            top = y - heightPx + int(std::ceil(1.9998 * (window ? document_->yScale : display.logPixelsY() / kMmPerInch)));
        }
        display.textOut(numberLeft, numberTop, text);
    }
    if (window) {
        // A numbered equation wider than the column it is centred in runs
        // past both margins, as it prints: the screen shows it whole, up to
        // the old clip (the line's band on the paper), not cut at the box.
        zRect whole{std::min(box.left, left), std::min(box.top, top), std::max(box.right, left + eqWidth),
                    std::max(box.bottom, top + eqHeight)};
        whole.left = std::max(whole.left, oldClip.left);
        whole.top = std::max(whole.top, oldClip.top);
        whole.right = std::min(whole.right, oldClip.right);
        whole.bottom = std::min(whole.bottom, oldClip.bottom);
        display.setClip(whole);
    }
    // The cache is used only on a window. A window equation too large to cache, or one whose
    // bitmap failed, is drawn directly at the same place.
    if (window && cachedBitmap && !cachedBitmap->isNull()) display.drawBitmap(left, top, *cachedBitmap);
    else if (service) service->paintOn(record, document_, &display, left, top);
    if (window) {
        // The caller's clip returns before the frame is drawn, since the narrower clip set for the
        // equation could cut the frame.
        if (hadClip) display.setClip(oldClip);
        else display.clearClip();
        // The top is worked out afresh, without the limit to the old clip applied earlier, so the
        // frame follows the object's true box even when part of it is hidden.
        const int boxTop = numbered ? y - heightPx : y - eqBaseline - descent;
        drawSelectionFrame(display, x, x + widthPx, boxTop, boxTop + heightPx, widthPx, heightPx);
    }
    display.release();
}

// ---------------------------------------------------------------- editing and settings

int qEquation::editInDialog(zWindow* parent, qTape& before, qTape& after, qExModule*, int) {
    // The old record is saved before the dialog can change it, and it is written even if the edit
    // is then cancelled. The after tape is filled only on success.
    before.writeBytes(record.buffer(), record.position());
    qEqEditor* service = qEqEditor::current();
    if (!service || !document_) return 0;
    qEqDocExtents ext;
    // The dialog works on a copy of the size, so a cancelled edit leaves docSizeUsed as it was.
    int docSize = docSizeUsed;
    const int ok = service->edit(parent, record, document_, ext, docSize);
    if (ok != 1) return 0;
    docSizeUsed = docSize;
    inheritsSize = ext.inherit;
    printerLayoutWidth = ext.printerWidth;
    printerLayoutHeight = ext.printerHeight;
    printerBaseline = ext.printerBaseline;
    screenLayoutWidth = ext.screenWidth;
    screenLayoutHeight = ext.screenHeight;
    screenBaseline = ext.screenBaseline;
    after.writeBytes(record.buffer(), record.position());
    updateBox();
    // The dialog has already delivered the new extents, so storing the key lets the next
    // computeExtents reuse them instead of laying out again.
    storeLayoutKey();
    // The bitmap must be dropped explicitly: paint compares only box sizes and would go on showing
    // the old equation if the new one had the same size.
    cachedBitmap.reset();
    bitmapWidth = bitmapHeight = 0;
    return 1;
}

// Replaces the whole record; a length of 0 or less leaves it empty. The stored extents still
// describe the old record, so the callers here follow with forgetLayout.
bool qEquation::takeRecord(const uint8_t* bytes, int32_t n) {
    record.reset(0);
    if (n > 0) record.writeBytes(bytes, uint32_t(n));
    return record.good();
}

// Makes the next computeExtents lay out again. The resolutions become -1 because 0 is what a
// document without a printer has, and that could match.
void qEquation::forgetLayout() {
    inheritsSize = 1;
    docSizeUsed = 0;
    // The key no document has: the next computeExtents lays out again.
    layoutPrinterDpiX = layoutPrinterDpiY = -1;
}

void qEquation::loadSettings(const uint8_t* bytes, int length, qExModule*) {
    // A missing block or a length outside the limits is ignored, and the equation stays as it was.
    if (!bytes || length < MIN_RECORD || length > MAX_RECORD) return;
    takeRecord(bytes, length);
    forgetLayout();
    cachedBitmap.reset();
    bitmapWidth = bitmapHeight = 0;
}

void qEquation::markUsedFontsAndColors() {
    if (qEqEditor* service = qEqEditor::current(); service && document_) service->markFonts(record, document_);
}

void qEquation::remapFonts(const qFontTable& from, qFontTable& documentTable) {
    // The service takes the document's table before the source table, the reverse of this method's
    // own parameter order.
    if (qEqEditor* service = qEqEditor::current(); service && document_)
        service->remapFonts(record, document_, documentTable, from);
}

// ---------------------------------------------------------------- stored forms

int qEquation::read(qFileStream& stream) {
    if (!qObject::read(stream)) return 0;
    unsigned char flag = 0;
    int32_t n = 0;
    stream.readByte(flag).readValue(n);
    if (stream.failed()) return 0;
    // The length is checked against the file before anything is allocated.
    long left = -1;
    // Without a file handle, or if seeking fails, left stays at -1, so the check below refuses the
    // record.
    if (std::FILE* f = stream.handle) {
        const long at = std::ftell(f);
        if (at >= 0 && std::fseek(f, 0, SEEK_END) == 0) {
            const long end = std::ftell(f);
            left = end - at;
            // The position must go back to where it was, because the record's bytes are read from
            // there.
            std::fseek(f, at, SEEK_SET);
        }
    }
    if (n < MIN_RECORD || n > MAX_RECORD || left < n) {
        stream.error = 1;
        return 0;
    }
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[std::size_t(n)]);
    if (!bytes) {
        stream.error = 1;
        return 0;
    }
    stream.readRaw(bytes.get(), std::size_t(n));
    if (stream.failed()) return 0;
    // The flag takes effect only once all the bytes have arrived, so an earlier failure leaves
    // both the kind and the record unchanged.
    numbered = flag ? 1 : 0;
    const bool took = takeRecord(bytes.get(), n);
    forgetLayout();
    return stream.good() && took ? 1 : 0;
}

int qEquation::write(qFileStream& stream) {
    qObject::write(stream);
    const int32_t n = recordLength();
    stream.writeByte(numbered).writeValue(n);
    if (n > 0) stream.writeRaw(record.buffer(), std::size_t(n));
    return stream.good();
}

int qEquation::writeFrozen(qFileStream& stream) { return write(stream); }

void qEquation::readFromTape(qTape& tape) {
    qObject::readFromTape(tape);
    unsigned char flag = 0;
    int32_t n = 0;
    tape.readByte(flag).readRaw(n);
    if (tape.failed()) return;
    // The lower limit is tested before the cast to unsigned, and the length is held against what
    // the tape still has, so the pointer taken below covers n readable bytes.
    if (n < MIN_RECORD || n > MAX_RECORD || uint32_t(n) > tape.remaining()) {
        tape.error = 1;
        return;
    }
    numbered = flag ? 1 : 0;
    const uint8_t* at = tape.buffer() + tape.position();
    if (document_ && !takeRecord(at, n)) tape.error = 1;
    // The bytes are skipped even when there is no document to take them for, so that whatever
    // follows on the tape is read from the right place.
    tape.skip(uint32_t(n));
    forgetLayout();
}

void qEquation::writeToTape(qTape& tape) {
    qObject::writeToTape(tape);
    const int32_t n = recordLength();
    tape.writeByte(numbered).writeRaw(n);
    if (n > 0) tape.writeBytes(record.buffer(), uint32_t(n));
}

// Must agree with writeToTape: one byte for the flag, four for the length, then the record. A
// 100-byte record adds 105 bytes to the base part.
int qEquation::tapeSize() { return OBJECT_BASE_TAPE_SIZE + 1 + 4 + recordLength(); }

// ---------------------------------------------------------------- RTF

int qEquation::writeRtf(qRtfOut& out) { return writeRtfWithNumber(out, 0); }

// Measures the equation in twips, then records it again in a frame of the right size and writes
// that as a picture. Whatever fails on the way, a plain text goes into the document instead, and
// the result reports only the state of the output.
int qEquation::writeRtfWithNumber(qRtfOut& out, int number) {
    qEqEditor* service = qEqEditor::current();
    zDisplay* window = document_ ? document_->screenDisplay : nullptr;
    if (!service || !window) {
        out.write("CANNOT DRAW EQUATION");
        return out.good();
    }
    int w = 0, h = 0, b = 0;
    std::unique_ptr<zMetafile> metafile(new (std::nothrow) zMetafile);
    qMetafilePict picture;
    int goalW = 0, goalH = 0;
    bool measured = false;
    if (metafile) {
        // The frame is set once the size is known; a recording of the
        // right size replaces this one.
        zRecordDisplay probe(*metafile, zRect{0, 0, 1, 1}, kTwipsPerInch);
        // With the scales set to twips per mm, the width, height and baseline measured here come
        // back in twips.
        EqDisplaySwap swap(*document_, &probe, TWIPS_PER_MM);
        measured = service->measure(record, document_, w, h, b) == 1;
    }
    if (metafile && measured) {
        int frameW = w, frameH = h;
        // A numbered equation's frame is its whole box, converted from mm and rounded, so the
        // number fits at the right edge. An expression's frame is just the measured equation.
        if (numbered) {
            frameW = int(std::floor(width_ * TWIPS_PER_MM + 0.5));
            frameH = int(std::floor(height_ * TWIPS_PER_MM + 0.5));
            picture.xExt = int(std::floor(width_ * 100 + 0.5));
            picture.yExt = int(std::floor(height_ * 100 + 0.5));
        } else {
            picture.xExt = int(std::floor(w * 1.7708333333333333 + 0.5));
            picture.yExt = int(std::floor(h * 1.7708333333333333 + 0.5));
        }
        goalW = frameW;
        goalH = frameH;
        // At 300 pixels per inch a frame of 2880 twips, or two inches, gives 600 pixels.
        const int pngW = pictureUnits(frameW), pngH = pictureUnits(frameH);
        if (frameW > 0 && frameH > 0 && pngW >= 1 && pngH >= 1 && pngW <= MAX_PNG_SIDE && pngH <= MAX_PNG_SIDE) {
            zRecordDisplay recording(*metafile, zRect{0, 0, frameW, frameH}, kTwipsPerInch);
            EqDisplaySwap swap(*document_, &recording, TWIPS_PER_MM);
            // Equal window and viewport extents keep the drawing at one unit per twip.
            recording.setWindowExt(frameW, frameH);
            recording.setViewportExt(frameW, frameH);
            recording.acquire();
            if (numbered) {
                // The number in 12-point Times New Roman, measured at the
                // window's resolution and drawn in twips.
                char text[24];
                std::snprintf(text, sizeof text, " (%d)", number);
                const int dpiX = std::max(1, window->logPixelsX()), dpiY = std::max(1, window->logPixelsY());
                // On a 96 dpi window 12 points are 16 pixels, and the conversion below turns those
                // into 240 twips, which is 12 points again.
                const int screenPixels = int(std::lround(12.0 * dpiY / 72.0));
                zFont screenFont("Times New Roman", -screenPixels);
                const zFont* before = window->selectFont(&screenFont);
                const zSize ext = window->textExtent(text);
                // The window's own font goes back at once, since the window was borrowed only to
                // measure the text.
                window->selectFont(before);
                const int textW = ext.cx * kTwipsPerInch / dpiX, textH = ext.cy * kTwipsPerInch / dpiY;
                const int twipsSize = screenPixels * kTwipsPerInch / dpiY;
                const int numberLeft = frameW - textW;
                const int eqLeft = (frameW - w) / 2;
                // The same test as in paint: the number is centred vertically if it fits beside
                // the equation and sits at the bottom otherwise.
                const int numberTop = w + eqLeft < numberLeft ? (frameH - textH) / 2 : frameH - textH;
                zFont twipsFont("Times New Roman", -twipsSize);
                const zFont* old = recording.selectFont(&twipsFont);
                recording.setBackMode(zBackMode::Transparent);
                recording.textOut(numberLeft, numberTop, text);
                recording.selectFont(old);
            }
            // No display is passed here: the swap above has made the recording the document's
            // current one.
            service->paint(record, document_, 0, 0);
            recording.release();
            picture.pngWidth = pngW;
            picture.pngHeight = pngH;
        } else {
            // A frame that is empty or too large for the picture limits is treated like a failed
            // measurement, which leads to the text below.
            measured = false;
        }
    }
    if (measured) {
        picture.metafile = std::move(metafile);
        if (!numbered) {
            // Lowers the picture by its descent so that its baseline meets the text's. The dn
            // control word counts half-points of 10 twips: a height of 400 with a baseline at 300
            // gives 10, which is 5 points.
            out.write("{\\dn").writeInt((h - b + 5) / 10);
            out.put(' ');
        }
        const int written = writeRtfPicture(out, picture, goalW, goalH, 100, 100);
        if (!written) out.write("CANNOT DRAW EQUATION");
        // The group is closed even when the picture failed and the text was written into it, which
        // keeps the braces balanced.
        if (!numbered) out.put('}');
        return out.good();
    }
    out.write("CANNOT DRAW EQUATION");
    return out.good();
}

// ---------------------------------------------------------------- registration

namespace {

// Any non-zero variant makes a numbered equation. If memory runs out the result is null and init
// is skipped.
qObject* makeNewEquation(qDocInfo* info, int variant, int points) {
    qEquation* e = new (std::nothrow) qEquation(info);
    if (e) e->init(variant, points);
    return e;
}

}  // namespace

// Both registrations use the letter 'E'. The second adds a maker that also runs init, which the
// constructor alone does not do.
void registerEquationKind() {
    registerObjectKind<qEquation>('E');
    registerObjectVariantMaker('E', makeNewEquation);
}
