// The picture object (see the header): construction from a bitmap, a
// recording or nothing; its natural size and fitting to the page; loading
// bitmap and recording files; sequences and playing them; device extents
// and painting through the cache.
#include "objects/window/qpicture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include "docmodel/qdocinfo.h"
#include "platform/qt/zgeom.h"
#include "platform/qt/zimagefile.h"

namespace {

// Splits a path into everything up to the trailing digits of the base
// name, the number those digits spell and the extension with its dot;
// false when the base name ends in no digit.
bool splitNumberedPath(const std::string& path, std::string& prefix, long& number, std::string& suffix) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t baseAt = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.find_last_of('.');
    // A dot ahead of the base name belongs to a directory, so "/v1.2/img7" has an empty suffix.
    if (dot == std::string::npos || dot < baseAt) dot = path.size();
    std::size_t digits = dot;
    while (digits > baseAt && std::isdigit(static_cast<unsigned char>(path[digits - 1]))) --digits;
    // Nothing is written to the outputs before this test. For "/a/img7.bmp" the walk back stops
    // after "img": prefix "/a/img", number 7, suffix ".bmp".
    if (digits == dot) return false;
    prefix = path.substr(0, digits);
    suffix = path.substr(dot);
    number = 0;
    // Capping at every digit keeps a long run of digits from overflowing: the product never passes
    // 10000009 before it is cut back to 1000000.
    for (std::size_t i = digits; i < dot; ++i) number = std::min(number * 10 + (path[i] - '0'), 1000000L);
    return true;
}

// Only regular files: a path from a document may name a device or a pipe,
// which would never end or never answer.
bool regularFile(const std::string& name, uint64_t* size = nullptr) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file passes; size is written only on
    // success.
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (size) *size = uint64_t(st.st_size);
    return true;
}

bool fileReadable(const std::string& name) {
    // The type is tested before fopen, because opening a pipe can block until a writer appears.
    // The open itself then proves the read permission, which stat does not tell.
    if (!regularFile(name)) return false;
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Larger files are no pictures a document can hold.
constexpr uint64_t kMaxPictureFile = uint64_t(1) << 30;

bool readWholeFile(const std::string& name, std::vector<uint8_t>& out) {
    uint64_t size = 0;
    if (!regularFile(name, &size) || size > kMaxPictureFile) return false;
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return false;
    // Until the file is open the caller's vector keeps its contents; after a read error it may
    // hold part of the file, so it counts only when the answer is true.
    out.clear();
    uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
    // fread gives 0 both at the end of the file and on an error; only ferror tells them apart.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The result is signed: bytes FF FF give -1, so the bounds in a recording's header may lie left of
// or above zero.
int16_t get16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }
uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Rounds up before the conversion to pixels; a size of zero or less gives 0 and is not converted.
int extentPixels(double mm, double scale) { return mm > 0 ? zPixelsOf(std::ceil(mm * SNAP_FACTOR * scale)) : 0; }

}  // namespace

qPicture::qPicture(qDocInfo* info) : info_(info) {}

qPicture::qPicture(qDocInfo* info, std::unique_ptr<zBitmap> taken) : info_(info) {
    kind = BITMAP;
    if (taken && !taken->isNull()) setBitmap(std::move(taken));
    double w = 0, h = 0;
    // Needs the bitmap set above. Without one the size stays as the base class left it, kind is
    // still BITMAP, and paint puts a message in the picture's place.
    if (naturalSize(w, h)) {
        width_ = w;
        height_ = h;
    }
    fitToPage();
}

qPicture::qPicture(qDocInfo* info, std::unique_ptr<qMetafilePict> recording) : info_(info) {
    kind = RECORDING;
    // In hundredths of a millimetre: 7620 is 3 inches, 7500 is 75 mm. With no recording the height
    // is two thirds of the width, so 75 x 50 mm.
    const int32_t d = info && info->useInches ? 7620 : 7500;
    if (!recording) {
        width_ = d * 0.01;
        height_ = d * 0.006666666666666667;
        return;
    }
    int32_t x = recording->xExt, y = recording->yExt;
    const double dpx = info && info->currentDisplay ? info->currentDisplay->logPixelsX() : 96;
    const double dpy = info && info->currentDisplay ? info->currentDisplay->logPixelsY() : 96;
    // Extents to hundredths of a millimetre by the record's mapping mode.
    auto conv = [&](int32_t v, double dpi) -> int32_t {
        // Each factor is the length of one unit in hundredths of a millimetre: mode 1 counts
        // pixels (96 at 96 dpi give 2540), mode 2 tenths of a millimetre, modes 4 and 5 hundredths
        // and thousandths of an inch, mode 6 1/1440 inch (2540 / 1440). The rest pass through
        // unchanged.
        switch (recording->mappingMode) {
        case 1: return int32_t(std::floor(v * 2540.0 / dpi));
        case 2: return v * 10;
        case 4: return int32_t(std::floor(v * 25.4));
        case 5: return int32_t(std::floor(v * 2.54));
        case 6: return int32_t(std::floor(v * 1.7638888888888888));
        default: return v;
        }
    };
    x = conv(std::clamp(x, -100000000, 100000000), dpx);
    y = conv(std::clamp(y, -100000000, 100000000), dpy);
    if (!(x > 0 && y > 0)) {
        // Extents of no size; both negative give the shape alone.
        const double ratio = x < 0 && y < 0 ? double(y) / x : 1.0;
        // Extents of -400 x -200 have the ratio 0.5 and become 7500 x 3750, which is 75 x 37.5 mm;
        // any other sizeless pair becomes a square.
        x = d;
        y = int32_t(std::floor(d * ratio));
    }
    // The extents are in hundredths of a millimetre from here on, the unit naturalSize reads, so
    // the mode must change with them or a later conversion would scale them twice. The record is
    // moved away only after its last use.
    recording->mappingMode = qMetafilePict::MM_ANISOTROPIC;
    recording->xExt = x;
    recording->yExt = y;
    width_ = x * 0.01;
    height_ = y * 0.01;
    cachedMetafile = std::move(recording);
    fitToPage();
}

qPicture::~qPicture() = default;

// Dots per inch, with 96 when there is no display or it reports none, so naturalSize never divides
// by zero.
double qPicture::dpiX() const {
    return info_ && info_->currentDisplay && info_->currentDisplay->logPixelsX() > 0
               ? info_->currentDisplay->logPixelsX()
               : 96.0;
}
double qPicture::dpiY() const {
    return info_ && info_->currentDisplay && info_->currentDisplay->logPixelsY() > 0
               ? info_->currentDisplay->logPixelsY()
               : 96.0;
}

bool qPicture::naturalSize(double& w, double& h) const {
    if ((kind == BITMAP || kind == SEQUENCE) && bitmap && !bitmap->isNull()) {
        // 192 pixels at 96 dpi give 50.8 mm. A sequence is measured by its loaded bitmap, not by
        // the frame being played.
        w = bitmap->width() * 25.4 / dpiX();
        h = bitmap->height() * 25.4 / dpiY();
        return true;
    }
    if (kind == RECORDING && cachedMetafile) {
        w = cachedMetafile->xExt * 0.01;
        h = cachedMetafile->yExt * 0.01;
        return true;
    }
    return false;
}

void qPicture::fitToPage() {
    if (!info_) return;
    const double roomW = info_->pageWidth - info_->leftMargin - info_->rightMargin;
    const double roomH = info_->pageHeight - info_->topMargin - info_->bottomMargin;
    // Margins that use up the page leave no room to fit into; the size is then kept, since a ratio
    // to zero or less has no meaning.
    if (roomW <= 0 || roomH <= 0) return;
    // The tighter side decides and both are divided by the same ratio: 320 x 240 mm in a room of
    // 160 x 240 gives r = 2 and 160 x 120. A picture that already fits is not enlarged.
    const double r = std::max(width_ / roomW, height_ / roomH);
    if (r > 1) {
        width_ /= r;
        height_ /= r;
    }
}

// Leaves dib alone: a caller with a stored form must set it too, or the two would describe
// different pictures. A null argument clears both bitmap and cache.
void qPicture::setBitmap(std::unique_ptr<zBitmap> b) {
    bitmap = std::move(b);
    // The bitmap is its own cache until a paint at another size.
    cachedBitmap = bitmap ? std::make_unique<zBitmap>(*bitmap) : nullptr;
    cacheIsBitmap_ = bitmap != nullptr;
}

void qPicture::dropCache() {
    cachedBitmap.reset();
    cacheIsBitmap_ = false;
}

void qPicture::takeDib(qDib&& stored) {
    auto b = std::make_unique<zBitmap>();
    // Decodes into a new bitmap before anything is moved, so a stored form that cannot be decoded
    // leaves dib and bitmap as they were.
    if (dibToBitmap(stored, *b)) {
        dib = std::move(stored);
        setBitmap(std::move(b));
    }
}

bool qPicture::loadBitmapFile(const std::string& name) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(name, bytes)) return false;
    // An uncompressed .bmp keeps its rows as the file has them.
    qDib stored;
    // A .bmp that dibFromBmpFile refuses, a compressed one for instance, is not lost: it falls
    // through to the general image loader below.
    if (dibFromBmpFile(bytes.data(), bytes.size(), stored)) {
        auto b = std::make_unique<zBitmap>();
        if (dibToBitmap(stored, *b) && b->width() >= 1 && b->height() >= 1) {
            dib = std::move(stored);
            setBitmap(std::move(b));
            return true;
        }
    }
    auto b = std::make_unique<zBitmap>();
    zImageFileData data;
    if (!zLoadImageBytes(bytes.data(), bytes.size(), *b, data) || b->width() < 1 || b->height() < 1) return false;
    // Indexed and alpha images keep what the file said; others are made
    // 24-bit from the bitmap when written.
    dib = qDib();
    if (data.kind != zImageFileData::RGB) dibFromImage(data, *b, dib);
    setBitmap(std::move(b));
    return true;
}

bool qPicture::loadMetafileFile(const std::string& name) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(name, bytes) || bytes.size() < std::size_t(PLACEABLE_HEADER)) return false;
    const uint8_t* h = bytes.data();
    if (get32(h) != PLACEABLE_KEY) return false;
    // The header holds the bounds as four signed words from byte 6 and the units per inch at byte
    // 14; the recording's own bytes start right after the header.
    const int left = get16(h + 6), top = get16(h + 8), right = get16(h + 10), bottom = get16(h + 12);
    int inch = get16(h + 14);
    // With 2540 units to the inch the bounds count as hundredths of a millimetre and pass through
    // the division below unchanged.
    if (inch <= 0) inch = 2540;
    auto record = std::make_unique<qMetafilePict>();
    record->metafile = std::make_unique<zMetafile>();
    if (!record->metafile->readBytes(h + PLACEABLE_HEADER, bytes.size() - PLACEABLE_HEADER)) return false;
    record->mappingMode = qMetafilePict::MM_ANISOTROPIC;
    // Bounds 1440 wide at 1440 units per inch give 2540, or 25.4 mm. Multiplying first keeps the
    // precision and still fits an int, as two 16-bit bounds differ by at most 65535.
    record->xExt = (right - left) * 2540 / inch;
    record->yExt = (bottom - top) * 2540 / inch;
    cachedMetafile = std::move(record);
    return true;
}

void qPicture::reloadLinkedFile() {
    bitmap.reset();
    // Only a copy of the bitmap goes with it. A rendering at another size stays until a bitmap
    // load replaces it through setBitmap.
    if (cacheIsBitmap_) dropCache();
    dib = qDib();
    if (path.empty() || !fileReadable(path)) return;
    if (kind == BITMAP || kind == SEQUENCE) loadBitmapFile(path);
    else if (kind == RECORDING) loadMetafileFile(path);
}

void qPicture::detectSequence() {
    if ((kind != BITMAP && kind != SEQUENCE) || path.empty()) return;
    std::string prefix, suffix;
    long n = 0;
    if (!splitNumberedPath(path, prefix, n, suffix)) return;
    // "shot3.bmp" becomes a sequence when "shot4.bmp" can be opened. The kind is not set back here
    // if that file later disappears.
    if (fileReadable(prefix + std::to_string(n + 1) + suffix)) kind = SEQUENCE;
}

void qPicture::startSequence() {
    std::string prefix, suffix;
    long n = 0;
    if (!splitNumberedPath(path, prefix, n, suffix)) return;
    // The frame counters are 16 bits wide, so a larger number in the name is cut to 32767.
    firstFrame = currentFrame = int16_t(std::min(n, 32767L));
    framePrefix = prefix;
    frameSuffix = suffix;
    // The base version is named on purpose: this class's deselect would call setOverdrawMode(0) as
    // well. The mode is switched on only afterwards.
    qObject::deselect();
    setOverdrawMode(1);
    // Zero makes the very next countTick a frame tick, so playing starts without a wait.
    tickCounter = 0;
}

void qPicture::select() {
    detectSequence();
    qObject::select();
}

void qPicture::deselect() {
    setOverdrawMode(0);
    qObject::deselect();
}

int qPicture::countTick(zWinDisplay* window, const zRect& objectRect, const zRect& visibleRect) {
    // After a frame tick the counter restarts at 1; the 31 ticks from 1 to 31 only count, and the
    // one that finds 32 is due. That makes one frame in 32 ticks, and the counter never passes 32.
    if (tickCounter % TICKS_PER_FRAME != 0) {
        ++tickCounter;
        return 0;
    }
    tickCounter = 1;
    const zRect r{std::max(objectRect.left, visibleRect.left), std::max(objectRect.top, visibleRect.top),
                  std::min(objectRect.right, visibleRect.right), std::min(objectRect.bottom, visibleRect.bottom)};
    // A picture scrolled out of view asks for no repaint and tries again a full period later. Its
    // frame number stands still, because overdraw is what advances it.
    if (r.isEmpty()) return 0;
    if (window) window->invalidate(&r, false);
    return 1;
}

void qPicture::overdraw(int left, int bottom, int width, int height, const qDrawTarget& target) {
    if (!inOverdrawMode() || !target.display) return;
    drawFrame(*target.display, left, bottom, width, height);
    // Advances after drawing. With files 3 to 5, frame 6 is missing, so drawFrame rewinds to 3 and
    // draws it, and this makes the next one 4. The test keeps the 16-bit counter from overflowing.
    if (currentFrame < 32767) ++currentFrame;
}

void qPicture::drawFrame(zDisplay& display, int left, int bottom, int width, int height) {
    std::string name = framePrefix + std::to_string(currentFrame) + frameSuffix;
    // A missing file marks the end of the series and loops it to the first frame; if that is gone
    // too, nothing is drawn. paint comes here as well, without advancing the frame.
    if (!fileReadable(name)) {
        currentFrame = firstFrame;
        name = framePrefix + std::to_string(currentFrame) + frameSuffix;
        if (!fileReadable(name)) return;
    }
    zBitmap frame;
    zImageFileData data;
    // An unreadable image leaves the display untouched, and overdraw still steps past it.
    if (!zLoadImageFile(name, frame, data)) return;
    display.acquire();
    if (frame.width() == width && frame.height() == height) display.drawBitmap(left, bottom - height, frame);
    else display.stretchBitmap({left, bottom - height, left + width, bottom}, frame);
    display.release();
}

int qPicture::pixelWidth(zDisplay* display) {
    // A null display counts as the printer. The sizes are those of the last computeExtents and 0
    // before it.
    return display && display->kind() == zDisplayKind::Window ? screenWidth : printerWidth;
}

int qPicture::pixelHeight(zDisplay* display) {
    return display && display->kind() == zDisplayKind::Window ? screenHeight : printerHeight;
}

void qPicture::computeExtents(int& printerWidthOut, int& printerAscent, int& printerDescent, int& displayWidth,
                              int& displayDescent) {
    if (!info_) return;
    printerWidth = extentPixels(width_, info_->printerXScale);
    screenWidth = extentPixels(width_, info_->xScale);
    printerHeight = extentPixels(height_, info_->printerYScale);
    screenHeight = extentPixels(height_, info_->yScale);
    // The picture stands on the baseline: its whole height is ascent and both descents are 0. The
    // screen height has no output here and is fetched through pixelHeight.
    printerWidthOut = printerWidth;
    printerAscent = printerHeight;
    printerDescent = 0;
    displayWidth = screenWidth;
    displayDescent = 0;
}

void qPicture::kindName(std::string& out) {
    out += "Picture";
    if (!path.empty()) out += " [" + path + "]";
}

void qPicture::loadSettings(const uint8_t* bytes, int length, qExModule*) {
    if (bytes && length > 0 && bytes[0] != 0) dropCache();
}

void qPicture::drawMessage(zDisplay& d, const zRect& r, const char* text) {
    d.fillRect(r, zRGB(255, 255, 255));
    const zSize ext = d.textExtent(text);
    // Text wider than the rectangle would start at a negative position: 90 pixels in a rectangle
    // from 0 to 50 give -20, which becomes 0 so that the beginning stays readable.
    const int x = std::max(r.left + (r.width() - ext.cx) / 2, 0);
    const int y = std::max(r.top + (r.height() - ext.cy) / 2, 0);
    const zBackMode mode = d.backMode();
    d.setBackMode(zBackMode::Transparent);
    d.textOut(x, y, text);
    d.setBackMode(mode);
}

void qPicture::paint(int x, int bottom, int w, int h, int, const qDrawTarget& target, int) {
    if (!target.display || w <= 0 || h <= 0) return;
    if (target.refreshOnly && !needsRefresh()) return;
    zDisplay& out = *target.display;
    // Frames go straight to the display and leave the cache alone, so the still picture's
    // rendering is there again when playing ends.
    if (inOverdrawMode()) {
        drawFrame(out, x, bottom, w, h);
        return;
    }
    const int top = bottom - h;
    const bool caching = out.kind() == zDisplayKind::Window;
    // A hit is decided by size alone, so whatever changes the picture's content must also replace
    // or drop the cache, or the old image would go on being shown.
    if (caching && cachedBitmap && cachedBitmap->width() == w && cachedBitmap->height() == h) {
        drawCachedBitmap(nullptr, target, x, bottom, w, h);
        return;
    }
    if (caching && bitmap && (kind == BITMAP || kind == SEQUENCE) && bitmap->width() == w && bitmap->height() == h) {
        cachedBitmap = std::make_unique<zBitmap>(*bitmap);
        cacheIsBitmap_ = true;
        drawCachedBitmap(nullptr, target, x, bottom, w, h);
        return;
    }
    std::unique_ptr<zBitmapDisplay> render;
    zDisplay* d = &out;
    zRect r{x, top, x + w, bottom};
    // Only windows draw through the cache; other displays are drawn on directly, at their own
    // resolution. The cache bitmap has its own origin, hence the rectangle moved to 0, 0.
    if (caching) {
        cachedBitmap = std::make_unique<zBitmap>(w, h);
        cacheIsBitmap_ = false;
        render = std::make_unique<zBitmapDisplay>(*cachedBitmap);
        d = render.get();
        r = {0, 0, w, h};
    }
    d->acquire();
    if (kind == RECORDING) {
        if (!cachedMetafile || !cachedMetafile->metafile || cachedMetafile->metafile->frame().isEmpty()) {
            drawMessage(*d, r, "Error in Picture!");
        } else {
            // A recording need not cover its whole rectangle, so the ground is painted first.
            d->fillRect(r, zRGB(255, 255, 255));
            cachedMetafile->metafile->play(*d, r);
        }
    } else if (kind == BITMAP || kind == SEQUENCE) {
        // An empty path means an embedded picture, whose data is bad; with a path, the linked file
        // could not be loaded.
        if (!bitmap || bitmap->isNull()) drawMessage(*d, r, path.empty() ? "Error in Bitmap!" : "Bitmap file not found!");
        else if (bitmap->width() == w && bitmap->height() == h) d->drawBitmap(r.left, r.top, *bitmap);
        else d->stretchBitmap(r, *bitmap);
    }
    d->release();
    if (render) {
        // The display drawing into the cached bitmap must be closed before that bitmap is itself
        // drawn to the window.
        render.reset();
        drawCachedBitmap(nullptr, target, x, bottom, w, h);
    }
}
