// The image's stored forms: the file record in a document's object table,
// the tape record (clipboard, copies) with its size bound, the settings
// records its edits and zooms write for undo and redo and loadSettings
// applies, and the RTF picture. Both records hold, in order: the object
// part, the four typed names, the own flags, the orientation, the zoom, the
// window size as int32 pair and as double pair, the style, the titles, the
// vertical and horizontal axes, the value scale and, when frozen, the data.
//
// A record whose zoom lies outside -99..99, whose window lies outside
// 0..32767 or whose orientation is above 3 is refused: such a window would
// ask for an image of any size.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "docmodel/objects/qobjectrecordio.h"
#include "docmodel/objects/qpngencode.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qdocrecord.h"
#include "docmodel/qrtfout.h"
#include "foundation/qnumtext.h"
#include "foundation/qstream.h"
#include "platform/qt/zdisplay.h"
#include "views/window/qimage.h"
#include "views/window/qviewpicture.h"

using namespace qrecordio;

namespace {

template <class R> void writePart(qFileStream& s, const R& r) { r.write(s); }
template <class R> void writePart(qTape& t, const R& r) { r.writeToTape(t); }
template <class R> void readPart(qFileStream& s, R& r) { r.read(s); }
template <class R> void readPart(qTape& t, R& r) { r.readFromTape(t); }
void writeFrozenPart(qFileStream& s, qImageTrace& b) { b.writeFrozen(s); }
void writeFrozenPart(qTape& t, qImageTrace& b) { b.writeFrozenToTape(t); }
void readFrozenPart(qFileStream& s, qImageTrace& b) { b.readFrozen(s); }
void readFrozenPart(qTape& t, qImageTrace& b) { b.readFrozenFromTape(t); }

void parseText(const std::string& text, long double& value) { value = parseLongDouble(text.c_str()); }

void parseAxes(qGraphAxes& a) {
    parseText(a.scale.fromText, a.scale.from);
    parseText(a.scale.toText, a.scale.to);
    parseText(a.scale.byText, a.scale.by);
    for (qGraphAxis* line : {&a.first, &a.second}) {
        parseText(line->positionText, line->position);
        parseText(line->label.factorText, line->label.factor);
    }
}

void parseScale(qGraphScale& s) {
    parseText(s.fromText, s.from);
    parseText(s.toText, s.to);
    parseText(s.byText, s.by);
}

constexpr int TWIPS_PER_INCH = 1440;

}  // namespace

void qImage::parseTypedTexts() {
    parseAxes(yAxes);
    parseAxes(xAxes);
    parseScale(valueScale);
}

template <class S> void qImage::writeRecord(S& s, bool frozenData) {
    // Selection, refresh request and overdraw are run-time state.
    const uint8_t held = flags_;
    flags_ = uint8_t(flags_ & ~(OBJ_SELECTED | OBJ_NEEDS_REFRESH | OBJ_OVERDRAW));
    writeObjectPart(*this, s);
    flags_ = held;
    writePart(s, binding);
    put(s, uint8_t(frozenData ? (imageFlags | FROZEN) : imageFlags));
    put(s, orientation);
    put(s, zoom);
    put(s, windowWidth);
    put(s, windowHeight);
    put(s, windowWidthD);
    put(s, windowHeightD);
    writePart(s, style);
    writePart(s, titles);
    writePart(s, yAxes);
    writePart(s, xAxes);
    writePart(s, valueScale);
    if (frozenData && !s.error) writeFrozenPart(s, binding);
}

template <class S> bool qImage::readRecord(S& s) {
    if (!readObjectPart(*this, s)) return false;
    // What the image held is let go before the names are read: its copies
    // go, its live variables are the program's.
    binding.setFrozen(false);
    for (qVar*& v : binding.bound) v = nullptr;
    readPart(s, binding);
    uint8_t flags = 0, turn = 0;
    int16_t z = 1;
    int32_t w = 0, h = 0;
    double wd = 0, hd = 0;
    get(s, flags);
    get(s, turn);
    get(s, z);
    get(s, w);
    get(s, h);
    get(s, wd);
    get(s, hd);
    if (s.error) return false;
    if (z < -MAX_ZOOM || z > MAX_ZOOM || w < 0 || w > MAX_WINDOW || h < 0 || h > MAX_WINDOW || turn > 3 ||
        (flags & ~0x0Fu)) {
        s.error = 1;
        return false;
    }
    imageFlags = flags;
    orientation = turn;
    zoom = z;
    windowWidth = w;
    windowHeight = h;
    windowWidthD = wd;
    windowHeightD = hd;
    readPart(s, style);
    readPart(s, titles);
    readPart(s, yAxes);
    readPart(s, xAxes);
    readPart(s, valueScale);
    if (s.error) return false;
    updatePixelsPerElement();
    if (imageFlags & FROZEN) {
        readFrozenPart(s, binding);
        if (s.error) return false;
    }
    parseTypedTexts();
    return true;
}

int qImage::write(qFileStream& stream) {
    writeRecord(stream, isFrozen());
    return stream.good();
}

int qImage::writeFrozen(qFileStream& stream) {
    // The binding's variables are the copies of a frozen image and the live
    // ones of a live image: either way the data of this moment.
    writeRecord(stream, true);
    return stream.good();
}

int qImage::read(qFileStream& stream) {
    if (!readRecord(stream)) return 0;
    invalidateCache();
    return stream.good();
}

void qImage::writeToTape(qTape& tape) { writeRecord(tape, isFrozen()); }

void qImage::readFromTape(qTape& tape) {
    if (!readRecord(tape)) return;
    changedParts |= X_STALE | Y_STALE | MATRIX_STALE;
}

int qImage::tapeSize() {
    long size = OBJECT_BASE_TAPE_SIZE + 28 + binding.tapeSize() + 73;
    size += long(titles.left.size() + titles.bottom.size() + titles.right.size() + titles.top.size());
    size += yAxes.tapeSize() + xAxes.tapeSize() + 17;
    size += long(valueScale.fromText.size() + valueScale.toText.size() + valueScale.byText.size());
    if (isFrozen() && !binding.isFrozen()) {
        // A copy that failed leaves the binding live; the record still
        // carries the data.
        binding.flags |= qImageTrace::FROZEN;
        size += binding.tapeSize();
        binding.flags &= uint8_t(~qImageTrace::FROZEN);
    }
    return int(std::min<long>(size, 0x7fffffff));
}

// ------------------------------------------------------- settings records
void qImage::loadSettings(const uint8_t* bytes, int length, qExModule* module) {
    if (!bytes || length < 2) return;
    qTape t(bytes, uint32_t(length));
    uint16_t parts = 0;
    t.readRaw(parts);
    if (t.error || parts == 0) return;
    if (parts & PART_NAMES) {
        qImageTrace names;
        names.readFromTape(t);
        if (t.error) return;
        for (int i = 0; i < 4; ++i) binding.setName(i, names.names[i]);
        binding.bind(module);
    }
    if (parts & PART_ORIENTATION) {
        uint8_t turn = 0;
        t.readRaw(turn);
        if (!t.error && turn <= 3) orientation = turn;
    }
    if (parts & PART_WINDOW) readWindow(t);
    if (parts & PART_ZOOM) {
        int16_t z = 1;
        t.readRaw(z);
        if (!t.error && z >= -MAX_ZOOM && z <= MAX_ZOOM) zoom = z;
    }
    updatePixelsPerElement();
    if (parts & PART_STYLE) style.readFromTape(t);
    if (parts & PART_TITLES) titles.readFromTape(t);
    if (parts & PART_X_AXES) {
        xAxes.readFromTape(t);
        parseAxes(xAxes);
    }
    if (parts & PART_Y_AXES) {
        yAxes.readFromTape(t);
        parseAxes(yAxes);
    }
    if (parts & PART_VALUE_SCALE) {
        valueScale.readFromTape(t);
        parseScale(valueScale);
    }
    if (parts & PART_FLAGS) {
        uint8_t f = 0;
        t.readRaw(f);
        if (!t.error) imageFlags = uint8_t(f & 0x0F);
    }
    setFrozen(isFrozen());
    computeScales(1);
    changedParts |= X_STALE | Y_STALE | MATRIX_STALE;
    qObject::markForRefresh();
}

// --------------------------------------------------------------------- RTF
bool qImage::recordPicture(qMetafilePict& picture, zSize& goal) {
    if (!info_) return false;
    int twW = 0, twH = 0, w100 = 0, h100 = 0;
    if (!viewPictureUnits(width_, TWIPS_PER_MM, twW) || !viewPictureUnits(height_, TWIPS_PER_MM, twH) ||
        !viewPictureUnits(width_, 100.0, w100) || !viewPictureUnits(height_, 100.0, h100))
        return false;
    const int margin = int(std::floor(4.0 * 2540 / 1440 + 0.5));
    goal = zSize{twW + 4, twH + 4};
    const int pngW = int((int64_t(goal.cx) * PICTURE_DPI + TWIPS_PER_INCH / 2) / TWIPS_PER_INCH);
    const int pngH = int((int64_t(goal.cy) * PICTURE_DPI + TWIPS_PER_INCH / 2) / TWIPS_PER_INCH);
    if (pngW > MAX_PNG_SIDE || pngH > MAX_PNG_SIDE) return false;
    std::unique_ptr<zMetafile> metafile(new (std::nothrow) zMetafile);
    if (!metafile) return false;
    {
        zRecordDisplay recording(*metafile, zRect{0, 0, goal.cx, goal.cy}, TWIPS_PER_INCH);
        qViewDisplaySwap swap(*info_, &recording, TWIPS_PER_MM);
        zDisplay* drawnOn = drawDisplay;
        recording.acquire();
        qDrawTarget target;
        target.display = &recording;
        target.clip = zRect{0, 0, goal.cx, goal.cy};
        paint(2, twH + 2, twW, twH, 0, target, 0);
        recording.release();
        drawDisplay = drawnOn;
    }
    // Laid out in twips for the picture: again for the screen.
    computeScales(1);
    picture.xExt = w100 + margin;
    picture.yExt = h100 + margin;
    picture.pngWidth = pngW;
    picture.pngHeight = pngH;
    picture.metafile = std::move(metafile);
    return true;
}

int qImage::writeRtf(qRtfOut& out) {
    qMetafilePict picture;
    zSize goal;
    if (!recordPicture(picture, goal) || !writeRtfPicture(out, picture, goal.cx, goal.cy, 100, 100))
        out.write("CANNOT DRAW IMAGE");
    return out.good();
}
