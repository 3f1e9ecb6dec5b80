// The embedded-object base: flags, size, the stored base record and tape
// form, the selection frame, cached-bitmap drawing and the RTF picture.
#include "docmodel/objects/qobject.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "docmodel/objects/qpngencode.h"
#include "docmodel/qrtfout.h"
#include "foundation/qmemory.h"
#include "foundation/qstream.h"
#include "platform/qt/zapp.h"

// Supplies the default behaviour of an embedded object, which a kind overrides where it differs.
// The flag tests and setters share the single byte flags_, and resizing, drawing and the stored
// forms go through those virtual calls. drawCachedBitmap clips the object's rectangle, copies the
// visible part of the bitmap and hands the whole rectangle to drawSelectionFrame. Reading restores
// the size and flags, then drops the run-time bits, so a loaded object starts unselected.
// writeRtfPicture renders a recording to PNG and passes the bytes to writeRtfHex.
void* qObject::operator new(std::size_t n) {
    void* p = qAlloc(n);
    if (!p) throw std::bad_alloc();
    return p;
}
// Returns null on failure, which makes a nothrow new expression skip the constructor and yield
// null. The template maker in qobjectkinds.h relies on this to report that no block could be had.
void* qObject::operator new(std::size_t n, const std::nothrow_t&) noexcept { return qAlloc(n); }
void qObject::operator delete(void* p) noexcept { qFree(p); }
// The language calls this form only when a constructor throws after a nothrow new. Without it the
// block would not be given back.
void qObject::operator delete(void* p, const std::nothrow_t&) noexcept { qFree(p); }

qObject::qObject() {
    // The base's own refresh mark, whatever a kind's markForRefresh does.
    qObject::markForRefresh();
}

qObject::~qObject() = default;

int qObject::isNotPicture() { return 1; }

int qObject::isSelected() { return (flags_ & OBJ_SELECTED) != 0; }
void qObject::select() { setFlag(OBJ_SELECTED, 1); }
void qObject::deselect() { setFlag(OBJ_SELECTED, 0); }
int qObject::needsRefresh() { return (flags_ & OBJ_NEEDS_REFRESH) != 0; }
void qObject::markForRefresh() { setFlag(OBJ_NEEDS_REFRESH, 1); }
void qObject::clearRefresh() { setFlag(OBJ_NEEDS_REFRESH, 0); }
int qObject::inOverdrawMode() { return (flags_ & OBJ_OVERDRAW) != 0; }
void qObject::setOverdrawMode(int on) { setFlag(OBJ_OVERDRAW, on); }
int qObject::isFullWidth() { return (flags_ & OBJ_FULL_WIDTH) != 0; }
void qObject::setFullWidth(int on) { setFlag(OBJ_FULL_WIDTH, on); }
int qObject::isWidthLocked() { return (flags_ & OBJ_WIDTH_LOCKED) != 0; }
void qObject::setWidthLocked(int on) { setFlag(OBJ_WIDTH_LOCKED, on); }
int qObject::isHeightLocked() { return (flags_ & OBJ_HEIGHT_LOCKED) != 0; }
void qObject::setHeightLocked(int on) { setFlag(OBJ_HEIGHT_LOCKED, on); }
int qObject::isWidthFixed() { return (flags_ & OBJ_WIDTH_FIXED) != 0; }
void qObject::setWidthFixed(int on) { setFlag(OBJ_WIDTH_FIXED, on); }
int qObject::isHeightFixed() { return (flags_ & OBJ_HEIGHT_FIXED) != 0; }
void qObject::setHeightFixed(int on) { setFlag(OBJ_HEIGHT_FIXED, on); }

// Asked through the virtual tests, so a kind that answers them its own way
// is sized accordingly.
int qObject::canResizeHeight() { return !isHeightLocked() && !isHeightFixed(); }
// Full width blocks sizing in this direction only; the height of such an object may still be
// changed.
int qObject::canResizeWidth() { return !isFullWidth() && !isWidthLocked() && !isWidthFixed(); }

double qObject::height() { return height_; }
double qObject::width() { return width_; }
void qObject::setHeight(double mm) { height_ = mm; }
void qObject::setWidth(double mm) { width_ = mm; }
double qObject::widthStep(int flag) { return flag ? 3.175 : 3.0; }
double qObject::heightStep(int flag) { return flag ? 3.175 : 3.0; }
int qObject::handleSpanX() { return 40; }
int qObject::handleSpanY() { return 40; }

int qObject::isBitmap() { return 0; }
int qObject::isPlayable() { return 0; }
void qObject::resetCounter() {}
int qObject::countTick(zWinDisplay*, const zRect&, const zRect&) { return 0; }
void qObject::overdraw(int, int, int, int, const qDrawTarget&) {}

int qObject::pixelWidth(zDisplay*) { return 0; }
int qObject::pixelHeight(zDisplay*) { return 0; }
// A kind that does not override this stands wholly above the baseline, since its entire height
// counts as ascent.
int qObject::pixelBaseline(zDisplay* display) { return pixelHeight(display); }
// Leaves all five values as the caller preset them.
void qObject::computeExtents(int&, int&, int&, int&, int&) {}

void qObject::drawSelectionFrame(zDisplay& display, int left, int right, int top, int bottom, int widthPx,
                                 int heightPx) {
    // The frame is tested here as well as in drawCachedBitmap, so a kind may call this without
    // asking first.
    if (!isSelected()) return;
    display.acquire();
    const zPen oldPen = display.pen();
    display.pushBrush(zBrush{true, zRGB(255, 255, 255)});
    display.setPen(zPen{zPenStyle::Solid, 0, zApp::instance().sysColor(zCOLOR_BTNFACE)});
    // The two button-face outlines lie 1 and 2 pixels inside the rectangle, between the black ones
    // at 0 and 3.
    display.rectangle({left + 1, top + 1, right - 1, bottom - 1});
    display.rectangle({left + 2, top + 2, right - 2, bottom - 2});
    display.setPen(zPen{zPenStyle::Solid, 1, zRGB(0, 0, 0)});
    display.rectangle({left, top, right, bottom});
    display.rectangle({left + 3, top + 3, right - 3, bottom - 3});
    // The marks cross only the button-face band, near the right-hand corners. With the default
    // span of 40 and right at 200, the top and bottom marks stand at x = 180, and those on the
    // right edge lie 20 pixels from the top and bottom.
    if (canResizeHeight() && canResizeWidth()) {
        const int sy = handleSpanY() / 2, sx = handleSpanX() / 2;
        if (heightPx > handleSpanY()) {
            display.moveTo(right - 3, top + sy);
            display.lineTo(right - 1, top + sy);
            display.moveTo(right - 3, bottom - sy);
            display.lineTo(right - 1, bottom - sy);
        }
        if (widthPx > sx) {
            const int x = right - sx;
            display.moveTo(x, top + 1);
            display.lineTo(x, top + 3);
            display.moveTo(x, bottom - 3);
            display.lineTo(x, bottom - 1);
        }
    }
    // The pen and brush go back before the release, so the caller's next drawing on this display
    // is not affected.
    display.setPen(oldPen);
    display.popBrush();
    display.release();
}

void qObject::drawCachedBitmap(zBitmapDisplay*, const qDrawTarget& target, int x, int bottom, int widthPx,
                               int heightPx) {
    const zRect& clip = target.clip;
    const int top = bottom - heightPx;
    // A rectangle that merely touches the clip passes this test, but its copy width or height then
    // comes out as 0 and no bitmap is drawn.
    if (x > clip.right || x + widthPx < clip.left || top > clip.bottom || bottom < clip.top) return;
    if (!target.display) return;
    zDisplay& display = *target.display;
    display.acquire();
    if (cachedBitmap && !cachedBitmap->isNull()) {
        // Whatever the clip cuts off at the left or top is skipped in the source by the same
        // amount. With x = 10, widthPx = 100 and a clip from 30 to 90, destX is 30, srcX is 20 and
        // copyW is 60, so source columns 20 to 79 are copied.
        const int destX = std::max(x, clip.left), srcX = clip.left > x ? clip.left - x : 0;
        const int destY = std::max(top, clip.top), srcY = clip.top > top ? clip.top - top : 0;
        const int copyW = clip.right < x + widthPx ? clip.right - destX : widthPx - srcX;
        const int copyH = clip.bottom < bottom ? clip.bottom - destY : heightPx - srcY;
        if (copyW > 0 && copyH > 0) {
            // The whole bitmap may be drawn only if it starts at its own origin and fits in the
            // visible area; otherwise it would paint outside the clip.
            if (srcX == 0 && srcY == 0 && copyW >= cachedBitmap->width() && copyH >= cachedBitmap->height())
                display.drawBitmap(destX, destY, *cachedBitmap);
            else
                display.drawBitmapPart(destX, destY, *cachedBitmap, zRect{srcX, srcY, srcX + copyW, srcY + copyH});
        }
    }
    // The frame is drawn even when there is no bitmap, and gets the full rectangle, so its edges
    // stay on the object's edges rather than on the clip's.
    if (isSelected()) drawSelectionFrame(display, x, x + widthPx, top, bottom, widthPx, heightPx);
    display.release();
}

void qObject::plotRect(zRect&) {}
int qObject::zoomToRect(const zRect&, qTape&, qTape&) { return 0; }
void qObject::markUsedFontsAndColors() {}
void qObject::remapFonts(const qFontTable&, qFontTable&) {}
void qObject::remapColors(const qColorTable&, qColorTable&) {}
int qObject::dataExtentChanged() { return 0; }
int qObject::adoptDataExtent() { return 0; }
int qObject::isViewer() { return 0; }
void qObject::onScaleChanged() {}
void qObject::bindVariables(qExModule*) {}
void qObject::clearVariableChanges() {}
int qObject::usesVariable(const char*, const char*) { return 0; }
void qObject::invalidateCache() {}

namespace {
// An object's side as a record gives it: a finite number of millimetres,
// held to ten metres either way (a record from outside may hold any bits,
// and every size drawn from it must stay a number of pixels). False for
// NaN or an infinity: no record of ours.
constexpr double kMostObjectMm = 10000;
bool takeSide(double& side) {
    // This test has to come before the clamp, which works by comparison and cannot bring NaN into
    // range.
    if (!std::isfinite(side)) return false;
    side = std::clamp(side, -kMostObjectMm, kMostObjectMm);
    return true;
}
}  // namespace

// Reads 1 tag byte, two 8-byte sides and 1 flag byte, 18 in all. A refused tag has already been
// consumed, so the caller cannot simply try another reader at the same place.
int qObject::read(qFileStream& stream) {
    unsigned char tag = 0;
    stream.readByte(tag);
    // A wrong tag is a refusal, not a stream failure: the caller decides.
    if (stream.failed() || tag != TAG_OBJECT) return 0;
    stream.readValue(width_).readValue(height_).readByte(flags_);
    if (stream.good() && !(takeSide(width_) && takeSide(height_))) stream.error = 1;
    // The stored byte may carry run-time bits, because write puts out flags_ as it stands. They
    // are cleared through the virtual setters, so a kind's own version of these runs during a read
    // too.
    deselect();
    clearRefresh();
    setOverdrawMode(0);
    return stream.good();
}

int qObject::write(qFileStream& stream) {
    stream.writeByte(TAG_OBJECT).writeValue(width_).writeValue(height_).writeByte(flags_);
    return stream.good();
}

int qObject::writeFrozen(qFileStream& stream) { return write(stream); }

// The tape form has no tag, hence 17 bytes. There is no result to return, so a bad side is
// reported through tape.error, which readObjectFromTape checks afterwards.
void qObject::readFromTape(qTape& tape) {
    tape.readRaw(width_).readRaw(height_).readByte(flags_);
    if (!tape.failed() && !(takeSide(width_) && takeSide(height_))) tape.error = 1;
    deselect();
    clearRefresh();
    setOverdrawMode(0);
}

// The fields and their order must match readFromTape, and their total must stay equal to
// OBJECT_BASE_TAPE_SIZE.
void qObject::writeToTape(qTape& tape) { tape.writeRaw(width_).writeRaw(height_).writeByte(flags_); }

void qObject::writePlainText(qTape& tape) { tape.writeCString("#"); }

int qObject::writeRtfWithNumber(qRtfOut& out, int) { return writeRtf(out); }

int qObject::writeRtfPicture(qRtfOut& out, const qMetafilePict& picture, int goalWidth, int goalHeight, int scaleX,
                             int scaleY) {
    std::vector<uint8_t> png;
    if (!picture.metafile) return 0;
    // Both pixel sizes must be positive to be used; if either is 0, the recording's own frame
    // decides.
    const bool rendered = picture.pngWidth > 0 && picture.pngHeight > 0
                              ? renderMetafilePng(*picture.metafile, picture.pngWidth, picture.pngHeight, png)
                              : renderMetafilePng(*picture.metafile, png);
    // Rendering is finished before the first byte goes out, so a failure leaves no half-open group
    // in the RTF.
    if (!rendered || png.empty()) return 0;
    out.write("{\\pict\\pngblip\\picw").writeInt(picture.xExt);
    out.write("\\pich").writeInt(picture.yExt);
    out.write("\\picwgoal").writeInt(goalWidth);
    out.write("\\pichgoal").writeInt(goalHeight);
    if (scaleX != 100) out.write("\\picscalex").writeInt(scaleX);
    if (scaleY != 100) out.write("\\picscaley").writeInt(scaleY);
    // The line feed that writeRtfHex puts first also ends the last control word. Without it the
    // leading PNG byte, 89 in hex, would run into the number, and a goal height of 2835 would be
    // read as 283589.
    writeRtfHex(out, png.data(), png.size());
    out.put('}');
    return 1;
}

void writeRtfHex(qRtfOut& out, const uint8_t* bytes, std::size_t n) {
    static constexpr char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < n; ++i) {
        // For 300 bytes the breaks fall before bytes 0, 127 and 254, giving lines of 127, 127 and
        // 46 bytes.
        if (i % 127 == 0) out.put('\n');
        out.put(digits[bytes[i] >> 4]).put(digits[bytes[i] & 15]);
    }
}

// A kind that adds data to its tape form has to override this, or the sizes summed by
// objectTapeSize come out too small.
int qObject::tapeSize() { return OBJECT_BASE_TAPE_SIZE; }
