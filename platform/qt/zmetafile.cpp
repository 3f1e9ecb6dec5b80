// The recording display and its metafile: every call a recording display
// receives becomes one record (a closure over its arguments) and is written
// in the recording's byte form as well; playing runs the records on another
// display with the recorded frame mapped onto the destination rectangle,
// restoring the target's state afterwards. Reading the byte form replays
// its calls into a recording display, so closures and bytes stay one.
#include <QPainter>
#include <cstring>
#include <functional>

#include "platform/qt/zdisplay.h"
#include "platform/qt/zqt_p.h"

using Record = std::function<void(zDisplay&)>;

// Two forms of one recording, filled side by side by zRecordDisplay: playing runs the closures,
// while bytes() and a recording nested in another use the byte form. A drawing call added to one
// must be added to the other, or a recording read back would play differently.
struct zMetafile::Impl {
    // Shared so that a metafile played into another recording stays
    // valid when the first one is destroyed.
    std::shared_ptr<std::vector<Record>> records = std::make_shared<std::vector<Record>>();
    // The byte form of the same calls (see zMetafile::bytes).
    std::vector<uint8_t> bytes;
};

namespace {

// The byte form's operations, one byte each before their arguments.
enum : uint8_t {
    // The values follow from position, from 1 for MF_TEXT_COLOR to 33 for MF_PLAY, and they stand
    // in the byte form itself. A new operation belongs after MF_PLAY: put in the middle, it would
    // renumber those behind it and recordings already written would be read as other calls.
    MF_TEXT_COLOR = 1, MF_BACK_COLOR, MF_BACK_MODE, MF_FONT, MF_NO_FONT, MF_PEN, MF_PUSH_BRUSH, MF_POP_BRUSH,
    MF_REPLACE_BRUSH, MF_ROP, MF_WINDOW_ORG, MF_VIEWPORT_ORG, MF_WINDOW_EXT, MF_VIEWPORT_EXT, MF_CLIP,
    MF_CLEAR_CLIP, MF_TEXT, MF_TEXT_CELLS, MF_MOVE, MF_LINE, MF_FILL_COLOR, MF_FILL, MF_RECTANGLE, MF_ELLIPSE,
    MF_POLYLINE, MF_POLYGON, MF_INVERT, MF_PIXEL, MF_BITMAP, MF_BITMAP_PART, MF_STRETCH, MF_SVG, MF_PLAY,
    MF_LAST = MF_PLAY,
};

// Eight bytes with the closing zero included; writer and reader both go by sizeof, so the zero is
// written and compared too.
constexpr char kRecordingTag[8] = {'T', 'a', 'v', 'R', 'e', 'c', '1', 0};

// Appends to a vector it holds by reference. Each call returns the writer, so an operation and its
// arguments chain in one expression, evaluated left to right; MfIn has to read them in that same
// order.
struct MfOut {
    std::vector<uint8_t>& b;
    MfOut& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // Low byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02 01 and -1
    // as four FF bytes. The unsigned copy makes the shifts well defined for negative values.
    MfOut& i32(int32_t v) {
        const uint32_t u = uint32_t(v);
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(u >> (8 * i)));
        return *this;
    }
    MfOut& rect(const zRect& r) { return i32(r.left).i32(r.top).i32(r.right).i32(r.bottom); }
    // The length goes first as four bytes, then the raw content: "abc" becomes 03 00 00 00 61 62
    // 63. No terminator is written, so zero bytes inside the content survive.
    MfOut& bytes(const void* p, std::size_t n) {
        i32(int32_t(n));
        const auto* c = static_cast<const uint8_t*>(p);
        b.insert(b.end(), c, c + n);
        return *this;
    }
    MfOut& pen(const zPen& p) { return u8(uint8_t(p.style)).i32(p.width).i32(int32_t(p.color)); }
    MfOut& brush(const zBrush& br) { return u8(br.hollow ? 1 : 0).i32(int32_t(br.color)).u8(br.hatch); }
    MfOut& points(const std::vector<zPoint>& p) {
        i32(int32_t(p.size()));
        for (const zPoint& q : p) i32(q.x).i32(q.y);
        return *this;
    }
    // RGB32 and ARGB32 both hold a pixel as one 32-bit word with the colour in the low 24 bits, so
    // their rows can be read directly; other formats are converted first. The top byte is masked
    // off, so 0x80112233 is stored as 0x00112233. A 2 by 3 bitmap takes 8 + 24 = 32 bytes.
    MfOut& bitmap(const zBitmap& bm) {
        const QImage& held = bm.impl().image;
        const QImage img = held.format() == QImage::Format_RGB32 || held.format() == QImage::Format_ARGB32
                               ? held
                               : held.convertToFormat(QImage::Format_RGB32);
        i32(img.width()).i32(img.height());
        for (int y = 0; y < img.height(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x) i32(int32_t(row[x] & 0xffffffu));
        }
        return *this;
    }
};

// Reads with every count and size checked against the bytes left; the
// first failure sticks.
struct MfIn {
    const uint8_t* p;
    std::size_t n;
    bool bad = false;
    std::size_t left() const { return n; }
    // The one place where input is consumed. A failed read copies nothing and leaves the position
    // alone, and since bad is never cleared here, later reads fail as well. Callers can therefore
    // read several values in a row and test bad once, before using them.
    bool take(void* into, std::size_t k) {
        if (bad || k > n) {
            bad = true;
            return false;
        }
        if (k) std::memcpy(into, p, k);
        p += k;
        n -= k;
        return true;
    }
    uint8_t u8() {
        uint8_t v = 0;
        // The result of take is not needed: after a failure v is still 0.
        take(&v, 1);
        return v;
    }
    int32_t i32() {
        uint8_t c[4] = {};
        if (!take(c, 4)) return 0;
        // Each byte is widened to unsigned before its shift; as a plain int, a high byte of 0x80
        // or more shifted by 24 would run into the sign bit.
        return int32_t(uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24);
    }
    // A coordinate, a cell width or an extent: within what the drawing
    // layer's arithmetic takes (sums and differences of two stay in range).
    int32_t coord() {
        const int32_t v = i32();
        if (v < -zMetafile::MAX_COORD || v > zMetafile::MAX_COORD) bad = true;
        // Also 0 when an earlier read failed, so a value out of range never leaves this method.
        return bad ? 0 : v;
    }
    zRect rect() {
        zRect r;
        r.left = coord();
        r.top = coord();
        r.right = coord();
        r.bottom = coord();
        return r;
    }
    // A length that the bytes left can hold, k bytes an element.
    std::size_t count(std::size_t k) {
        const int32_t c = i32();
        // Dividing the bytes left avoids a product that could overflow, and the test comes before
        // a caller allocates. With 20 bytes left and 8 an element, 20 / 8 = 2, so a count of 3 is
        // refused; a negative count fails before its conversion to an unsigned size.
        if (bad || c < 0 || std::size_t(c) > n / k) {
            bad = true;
            return 0;
        }
        return std::size_t(c);
    }
    std::string str() {
        std::string s(count(1), '\0');
        take(s.data(), s.size());
        return s;
    }
    zPen pen() {
        zPen pn;
        const uint8_t style = u8();
        pn.width = i32();
        pn.color = zColor(i32()) & 0xffffffu;
        // The style is tested as a number, but the pen is returned even when the test fails. The
        // caller has to look at bad before it uses the pen.
        if (style > uint8_t(zPenStyle::Null) || pn.width < 0 || pn.width > 4096) bad = true;
        pn.style = zPenStyle(style);
        return pn;
    }
    zBrush brush() {
        zBrush br;
        br.hollow = u8() != 0;
        br.color = zColor(i32()) & 0xffffffu;
        br.hatch = u8();
        return br;
    }
    std::vector<zPoint> points() {
        // Eight bytes an element are the two i32 values of a point. After a bad count the vector
        // is empty and the loop does not run.
        std::vector<zPoint> pts(count(8));
        for (zPoint& q : pts) {
            q.x = coord();
            q.y = coord();
        }
        return pts;
    }
    bool bitmap(zBitmap& into) {
        const int32_t w = i32(), h = i32();
        // The sides are bounded and the area is taken in 64 bits before any image is allocated. A
        // 2 by 3 bitmap needs 6 pixels; with 23 bytes left, 23 / 4 = 5 and it is refused. Once
        // past this test, the pixel loop cannot run out of input.
        if (bad || w < 1 || h < 1 || w > zMetafile::MAX_BITMAP_SIDE || h > zMetafile::MAX_BITMAP_SIDE ||
            uint64_t(w) * uint64_t(h) > n / 4) {
            bad = true;
            return false;
        }
        into = zBitmap(w, h);
        QImage& img = into.impl().image;
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
            // The writer dropped the top byte, so it is filled with ff here to make the pixel
            // opaque.
            for (int x = 0; x < w; ++x) row[x] = 0xff000000u | (uint32_t(i32()) & 0xffffffu);
        }
        return !bad;
    }
};

}  // namespace

zMetafile::zMetafile() : impl_(std::make_unique<Impl>()) {}
zMetafile::~zMetafile() = default;
// Counts closures, not calls: a moveTo followed by three lineTo calls gives 2 records, though the
// byte form holds four operations.
std::size_t zMetafile::recordCount() const { return impl_->records->size(); }

namespace {

void playRecords(const std::vector<Record>& records, const zRect& frame, zDisplay& target, const zRect& dest);

}  // namespace

void zMetafile::play(zDisplay& display, const zRect& dest) const { playRecords(*impl_->records, frame_, display, dest); }

// The target's full mapping and state are friends' business: a small
// helper class does the save, map and restore.
class zMetafilePlayer {
public:
    // Folds the target's present mapping and the step from frame to dest into the play scale and
    // offset, runs the records, then puts the saved fields back. With no mapping on the target, a
    // frame 100 wide from 0 onto a dest 200 wide from 10 gives scale 2 and offset 10, so a
    // recorded x of 5 lands on 20.
    static void play(const std::vector<Record>& records, const zRect& frame, zDisplay& t, const zRect& dest) {
        // Nothing is drawn for an empty rectangle, and the divisions by the frame's width and
        // height below cannot meet a zero.
        if (frame.isEmpty() || dest.isEmpty()) return;
        // Save the state.
        const zColor text = t.textColor_, back = t.backColor_;
        const zBackMode mode = t.backMode_;
        const zFont* font = t.font_;
        const zPen pen = t.pen_;
        // The whole stack is copied, so a recording that pushes and pops unevenly still leaves the
        // target's brushes as they were.
        const std::vector<zBrush> brushes = t.brushes_;
        const zRop rop = t.rop_;
        const zPoint winOrg = t.winOrg_, vpOrg = t.vpOrg_, current = t.current_;
        const zSize winExt = t.winExt_, vpExt = t.vpExt_;
        const bool clip = t.clip_;
        const zRect clipRect = t.clipRect_;
        const double psx = t.playScaleX_, psy = t.playScaleY_, pdx = t.playDx_, pdy = t.playDy_;

        // The target's whole mapping, then the frame onto dest within it.
        const double sx = static_cast<double>(vpExt.cx) / winExt.cx * psx;
        const double sy = static_cast<double>(vpExt.cy) / winExt.cy * psy;
        // The conversion to double comes before the division, so fractions are kept. Window origin
        // 10, viewport origin 5 and extents 200 over 100 give an offset of 5 - 20 = -15 and a
        // scale of 2: x = 10 lands on 5, the viewport origin.
        const double tx = (vpOrg.x - winOrg.x * static_cast<double>(vpExt.cx) / winExt.cx) * psx + pdx;
        const double ty = (vpOrg.y - winOrg.y * static_cast<double>(vpExt.cy) / winExt.cy) * psy + pdy;
        const double fx = static_cast<double>(dest.width()) / frame.width();
        const double fy = static_cast<double>(dest.height()) / frame.height();
        // The target's own play scale is already inside sx, so nested plays multiply: a half-size
        // recording within a half-size recording is drawn at a quarter.
        t.playScaleX_ = sx * fx;
        t.playScaleY_ = sy * fy;
        // Chosen so that the frame's left edge falls on dest's: with frame.left 50, fx 2 and
        // dest.left 10 the inner offset is 10 - 100 = -90, and x = 50 gives 100 - 90 = 10. That
        // result then goes through the target's former mapping, sx and tx.
        t.playDx_ = sx * (dest.left - frame.left * fx) + tx;
        t.playDy_ = sy * (dest.top - frame.top * fy) + ty;
        // The old origins and extents are now part of the play scale and offset; left in place
        // they would count twice. The recording's own origin and extent calls start from this
        // neutral mapping.
        t.winOrg_ = t.vpOrg_ = {};
        t.winExt_ = t.vpExt_ = {1, 1};
        // Font, brush stack and raster operation start from fixed values. Colours, back mode, pen
        // and clip are not reset, so the target's remain in force until a record changes them.
        t.font_ = nullptr;
        t.brushes_.assign(1, zBrush{});
        t.rop_ = zRop::CopyPen;
        // The fields were assigned directly, past the setters, so the new mapping and raster
        // operation have to be applied before the first record draws.
        t.applyTransform();
        t.applyRop();

        for (const Record& r : records) r(t);

        t.textColor_ = text;
        t.backColor_ = back;
        t.backMode_ = mode;
        t.font_ = font;
        t.pen_ = pen;
        t.brushes_ = brushes;
        t.rop_ = rop;
        t.winOrg_ = winOrg;
        t.vpOrg_ = vpOrg;
        t.current_ = current;
        t.winExt_ = winExt;
        t.vpExt_ = vpExt;
        t.clip_ = clip;
        t.clipRect_ = clipRect;
        t.playScaleX_ = psx;
        t.playScaleY_ = psy;
        t.playDx_ = pdx;
        t.playDy_ = pdy;
        // One call after the last field is back: applied earlier, it would work from a mix of the
        // recording's state and the target's own.
        t.applyState();
    }
};

namespace {

void playRecords(const std::vector<Record>& records, const zRect& frame, zDisplay& target, const zRect& dest) {
    zMetafilePlayer::play(records, frame, target, dest);
}

}  // namespace

// Starts the metafile over: the old closures and bytes go and the frame is set. The metafile is
// held by reference and must outlive this display. The closure list is emptied in place, so
// whoever shares it sees it emptied; readBytesNested puts in a new list first for that reason.
zRecordDisplay::zRecordDisplay(zMetafile& metafile, const zRect& frame, int dpi)
    : zDisplay(zDisplayKind::Record, dpi, dpi), mf_(metafile) {
    zEnsureApplication();
    mf_.frame_ = frame;
    mf_.impl_->records->clear();
    std::vector<uint8_t>& b = mf_.impl_->bytes;
    // The header is the 8 byte tag and 16 bytes of frame, so the first operation stands at offset
    // 24.
    b.assign(kRecordingTag, kRecordingTag + sizeof kRecordingTag);
    MfOut{b}.rect(frame);
    size_ = {frame.width(), frame.height()};
}

const std::vector<uint8_t>& zMetafile::bytes() const { return impl_->bytes; }

// Every record but a line closes the run of lines being gathered. The
// byte form gets the operation and its arguments first.
#define TAV_OUT MfOut{mf_.impl_->bytes}
// The closure captures the arguments by value, because it runs long after the call has returned.
// Resetting chain_ drops only the display's hold on the run of lines; the record made for that run
// keeps its points.
#define TAV_RECORD(call) (chain_.reset(), mf_.impl_->records->push_back([=](zDisplay& d) { d.call; }))

bool zRecordDisplay::acquire() {
    zDisplay::acquire();
    return true;  // recording is drawing
}
void zRecordDisplay::release() { zDisplay::release(); }

// The state setters share one pattern: bytes, closure, then the base class, which keeps this
// display's own state in step with what was recorded. Most of the drawing calls further down leave
// out the last step.
void zRecordDisplay::setTextColor(zColor c) {
    TAV_OUT.u8(MF_TEXT_COLOR).i32(int32_t(c));
    TAV_RECORD(setTextColor(c));
    zDisplay::setTextColor(c);
}
void zRecordDisplay::setBackColor(zColor c) {
    TAV_OUT.u8(MF_BACK_COLOR).i32(int32_t(c));
    TAV_RECORD(setBackColor(c));
    zDisplay::setBackColor(c);
}
void zRecordDisplay::setBackMode(zBackMode m) {
    TAV_OUT.u8(MF_BACK_MODE).u8(uint8_t(m));
    TAV_RECORD(setBackMode(m));
    zDisplay::setBackMode(m);
}

const zFont* zRecordDisplay::selectFont(const zFont* f) {
    if (f) {
        // The caller's font may be gone when the metafile plays: keep a copy.
        auto copy = std::make_shared<zFont>(f->faceName(), f->height(), f->weight(), f->italic(), f->underline(),
                                            f->escapement(), f->charSet());
        // The order of these fields is the format: the MF_FONT case in readBytesNested reads them
        // back one by one in the same sequence.
        TAV_OUT.u8(MF_FONT).bytes(f->faceName().data(), f->faceName().size()).i32(f->height()).i32(f->weight());
        TAV_OUT.u8(f->italic() ? 1 : 0).u8(f->underline() ? 1 : 0).i32(f->escapement()).u8(f->charSet());
        chain_.reset();
        // The closure shares ownership of the copy, so the pointer it selects stays valid as long
        // as the record exists. The base class call below gets the caller's own pointer instead,
        // so that font must live while this display may use it.
        mf_.impl_->records->push_back([copy](zDisplay& d) { d.selectFont(copy.get()); });
    } else {
        TAV_OUT.u8(MF_NO_FONT);
        TAV_RECORD(selectFont(nullptr));
    }
    return zDisplay::selectFont(f);
}

void zRecordDisplay::setPen(const zPen& pen) {
    TAV_OUT.u8(MF_PEN).pen(pen);
    TAV_RECORD(setPen(pen));
    zDisplay::setPen(pen);
}
void zRecordDisplay::pushBrush(const zBrush& b) {
    TAV_OUT.u8(MF_PUSH_BRUSH).brush(b);
    TAV_RECORD(pushBrush(b));
    zDisplay::pushBrush(b);
}
void zRecordDisplay::popBrush() {
    TAV_OUT.u8(MF_POP_BRUSH);
    TAV_RECORD(popBrush());
    zDisplay::popBrush();
}
void zRecordDisplay::replaceTopBrush(const zBrush& b) {
    TAV_OUT.u8(MF_REPLACE_BRUSH).brush(b);
    TAV_RECORD(replaceTopBrush(b));
    zDisplay::replaceTopBrush(b);
}
void zRecordDisplay::setRop(zRop rop) {
    TAV_OUT.u8(MF_ROP).u8(uint8_t(rop));
    TAV_RECORD(setRop(rop));
    zDisplay::setRop(rop);
}
void zRecordDisplay::setWindowOrg(int x, int y) {
    TAV_OUT.u8(MF_WINDOW_ORG).i32(x).i32(y);
    TAV_RECORD(setWindowOrg(x, y));
    zDisplay::setWindowOrg(x, y);
}
void zRecordDisplay::setViewportOrg(int x, int y) {
    TAV_OUT.u8(MF_VIEWPORT_ORG).i32(x).i32(y);
    TAV_RECORD(setViewportOrg(x, y));
    zDisplay::setViewportOrg(x, y);
}
void zRecordDisplay::setWindowExt(int cx, int cy) {
    TAV_OUT.u8(MF_WINDOW_EXT).i32(cx).i32(cy);
    TAV_RECORD(setWindowExt(cx, cy));
    zDisplay::setWindowExt(cx, cy);
}
void zRecordDisplay::setViewportExt(int cx, int cy) {
    TAV_OUT.u8(MF_VIEWPORT_EXT).i32(cx).i32(cy);
    TAV_RECORD(setViewportExt(cx, cy));
    zDisplay::setViewportExt(cx, cy);
}
void zRecordDisplay::setClip(const zRect& r) {
    TAV_OUT.u8(MF_CLIP).rect(r);
    TAV_RECORD(setClip(r));
    zDisplay::setClip(r);
}
void zRecordDisplay::clearClip() {
    TAV_OUT.u8(MF_CLEAR_CLIP);
    TAV_RECORD(clearClip());
    zDisplay::clearClip();
}

void zRecordDisplay::textOut(int x, int y, std::string_view text) {
    TAV_OUT.u8(MF_TEXT).i32(x).i32(y).bytes(text.data(), text.size());
    // A string_view does not own its characters, so the closure gets a string of its own.
    // TAV_RECORD would have captured the view, which could dangle by the time the record plays.
    std::string s(text);
    chain_.reset();
    mf_.impl_->records->push_back([=](zDisplay& d) { d.textOut(x, y, s); });
}
void zRecordDisplay::textOutCells(int x, int y, std::string_view text, int cell) {
    TAV_OUT.u8(MF_TEXT_CELLS).i32(x).i32(y).bytes(text.data(), text.size()).i32(cell);
    std::string s(text);
    chain_.reset();
    mf_.impl_->records->push_back([=](zDisplay& d) { d.textOutCells(x, y, s, cell); });
}
void zRecordDisplay::moveTo(int x, int y) {
    TAV_OUT.u8(MF_MOVE).i32(x).i32(y);
    TAV_RECORD(moveTo(x, y));
    zDisplay::moveTo(x, y);
}
// Lines one after another become one record, played as a polyline from
// the target's current position: the same lines, drawn in one call (a
// graph's trace is thousands of them).
void zRecordDisplay::lineTo(int x, int y) {
    TAV_OUT.u8(MF_LINE).i32(x).i32(y);
    // The first line of a run adds the record, and later ones only add to the vector that the
    // record shares. moveTo(0,0), lineTo(10,0), lineTo(10,5) gives two records, the second a
    // polyline through the three points, while the byte form still gets an operation for each
    // line.
    if (!chain_) {
        chain_ = std::make_shared<std::vector<zPoint>>();
        mf_.impl_->records->push_back([ends = chain_](zDisplay& d) {
            std::vector<zPoint> points;
            points.reserve(ends->size() + 1);
            // Read when the record plays, not when it is made: the start of the run is wherever
            // the records before it have left the target's position.
            points.push_back(d.currentPosition());
            points.insert(points.end(), ends->begin(), ends->end());
            d.polyline(points);
        });
    }
    chain_->push_back(zPoint{x, y});
    zDisplay::lineTo(x, y);
}
void zRecordDisplay::fillRect(const zRect& r, zColor c) {
    TAV_OUT.u8(MF_FILL_COLOR).rect(r).i32(int32_t(c));
    TAV_RECORD(fillRect(r, c));
}
void zRecordDisplay::fillRect(const zRect& r) {
    TAV_OUT.u8(MF_FILL).rect(r);
    TAV_RECORD(fillRect(r));
}
void zRecordDisplay::rectangle(const zRect& r) {
    TAV_OUT.u8(MF_RECTANGLE).rect(r);
    TAV_RECORD(rectangle(r));
}
void zRecordDisplay::ellipse(const zRect& r) {
    TAV_OUT.u8(MF_ELLIPSE).rect(r);
    TAV_RECORD(ellipse(r));
}
void zRecordDisplay::polyline(const std::vector<zPoint>& p) {
    TAV_OUT.u8(MF_POLYLINE).points(p);
    TAV_RECORD(polyline(p));
    zDisplay::polyline(p);
}
void zRecordDisplay::polygon(const std::vector<zPoint>& p) {
    TAV_OUT.u8(MF_POLYGON).points(p);
    TAV_RECORD(polygon(p));
}
void zRecordDisplay::invertRect(const zRect& r) {
    TAV_OUT.u8(MF_INVERT).rect(r);
    TAV_RECORD(invertRect(r));
}
void zRecordDisplay::setPixel(int x, int y, zColor c) {
    TAV_OUT.u8(MF_PIXEL).i32(x).i32(y).i32(int32_t(c));
    TAV_RECORD(setPixel(x, y, c));
}
void zRecordDisplay::drawBitmap(int x, int y, const zBitmap& b) {
    // The pixels go into the byte form in full at each call: a 100 by 100 bitmap adds 1 + 8 + 8 +
    // 40000 = 40017 bytes, and drawing it twice stores it twice.
    TAV_OUT.u8(MF_BITMAP).i32(x).i32(y).bitmap(b);
    TAV_RECORD(drawBitmap(x, y, b));
}
void zRecordDisplay::drawBitmapPart(int x, int y, const zBitmap& b, const zRect& source) {
    TAV_OUT.u8(MF_BITMAP_PART).i32(x).i32(y).bitmap(b).rect(source);
    TAV_RECORD(drawBitmapPart(x, y, b, source));
}
void zRecordDisplay::stretchBitmap(const zRect& dest, const zBitmap& b) {
    TAV_OUT.u8(MF_STRETCH).rect(dest).bitmap(b);
    TAV_RECORD(stretchBitmap(dest, b));
}

void zRecordDisplay::drawSvg(const zRect& dest, const std::shared_ptr<const std::string>& svg) {
    // A null pointer is written as a text of length 0. The closure shares the caller's string and
    // does not copy it.
    TAV_OUT.u8(MF_SVG).rect(dest).bytes(svg ? svg->data() : "", svg ? svg->size() : 0);
    TAV_RECORD(drawSvg(dest, svg));
}
void zRecordDisplay::playMetafile(const zMetafile& metafile, const zRect& dest) {
    // The inner recording is embedded whole, with its own tag and frame, behind its length; the
    // reader can thus hand that stretch to a nested read and step over it. The closure holds the
    // inner list and a copy of its frame, not the metafile.
    TAV_OUT.u8(MF_PLAY).rect(dest).bytes(metafile.impl_->bytes.data(), metafile.impl_->bytes.size());
    auto records = metafile.impl_->records;
    const zRect frame = metafile.frame();
    chain_.reset();
    mf_.impl_->records->push_back([=](zDisplay& d) { playRecords(*records, frame, d, dest); });
}

#undef TAV_RECORD
#undef TAV_OUT

bool zMetafile::readBytes(const uint8_t* data, std::size_t size) { return readBytesNested(data, size, 0); }

// Rebuilds the metafile by making the read calls on a recording display, which writes closures and
// bytes afresh. It is all or nothing: on any failure the metafile ends up empty and the result is
// false. depth is 0 for the outermost recording and grows by one for each nested one.
bool zMetafile::readBytesNested(const uint8_t* data, std::size_t size, int depth) {
    auto fail = [this] {
        // A new list and not a clear(): another recording may share the old one and must keep its
        // records.
        impl_->records = std::make_shared<std::vector<Record>>();
        impl_->bytes.clear();
        frame_ = {};
        return false;
    };
    MfIn in{data, size};
    char tag[sizeof kRecordingTag] = {};
    if (!data || !in.take(tag, sizeof tag) || std::memcmp(tag, kRecordingTag, sizeof tag) != 0) return fail();
    const zRect frame = in.rect();
    const int64_t fw = int64_t(frame.right) - frame.left, fh = int64_t(frame.bottom) - frame.top;
    // A side below 1 is refused because playing divides by the frame's width and height. The sides
    // and the top left corner are each held to MAX_FRAME.
    if (in.bad || fw < 1 || fh < 1 || fw > MAX_FRAME || fh > MAX_FRAME || std::abs(int64_t(frame.left)) > MAX_FRAME ||
        std::abs(int64_t(frame.top)) > MAX_FRAME)
        return fail();
    // A fresh record list: a recording this one was played into keeps the
    // old list alive.
    impl_->records = std::make_shared<std::vector<Record>>();
    // Held by pointer, so the fonts stay where they are when the vector grows, and declared before
    // rec, so they are destroyed after it.
    std::vector<std::unique_ptr<zFont>> fonts;  // alive while the recorder may point at them
    // This starts the metafile's own bytes over, so data must not point into them.
    zRecordDisplay rec(*this, frame);
    rec.acquire();
    // There is no end mark: the recording is complete when the input is used up exactly after an
    // operation. A header alone is a valid recording without records.
    while (!in.bad && in.left() > 0) {
        const uint8_t op = in.u8();
        switch (op) {
        // No test of bad is needed here: a failed read yields 0 and may record a colour, but the
        // loop then ends and fail() throws the whole recording away.
        case MF_TEXT_COLOR: rec.setTextColor(zColor(in.i32())); break;
        case MF_BACK_COLOR: rec.setBackColor(zColor(in.i32())); break;
        case MF_BACK_MODE: {
            const uint8_t m = in.u8();
            if (m != uint8_t(zBackMode::Transparent) && m != uint8_t(zBackMode::Opaque)) in.bad = true;
            else rec.setBackMode(zBackMode(m));
            break;
        }
        case MF_FONT: {
            const std::string face = in.str();
            // Separate declarators are evaluated left to right, which keeps the order of the
            // bytes. The same reads written as arguments of one call could run in any order.
            const int32_t height = in.i32(), weight = in.i32();
            const bool italic = in.u8() != 0, underline = in.u8() != 0;
            const int32_t escapement = in.i32();
            const uint8_t charSet = in.u8();
            // Sizes a display can draw; larger ones are no recording of ours.
            if (face.size() > 255 || height < -16384 || height > 16384 || weight < 0 || weight > 1000 ||
                escapement < -36000 || escapement > 36000)
                in.bad = true;
            if (in.bad) break;
            fonts.push_back(std::make_unique<zFont>(face, height, weight, italic, underline, escapement, charSet));
            rec.selectFont(fonts.back().get());
            break;
        }
        case MF_NO_FONT: rec.selectFont(nullptr); break;
        case MF_PEN: {
            const zPen p = in.pen();
            if (!in.bad) rec.setPen(p);
            break;
        }
        case MF_PUSH_BRUSH: rec.pushBrush(in.brush()); break;
        case MF_POP_BRUSH: rec.popBrush(); break;
        case MF_REPLACE_BRUSH: rec.replaceTopBrush(in.brush()); break;
        case MF_ROP: {
            const uint8_t r = in.u8();
            if (r > uint8_t(zRop::Not)) in.bad = true;
            else rec.setRop(zRop(r));
            break;
        }
        case MF_WINDOW_ORG: case MF_VIEWPORT_ORG: case MF_WINDOW_EXT: case MF_VIEWPORT_EXT: {
            const int32_t a = in.coord(), b = in.coord();
            if (in.bad) break;
            if (op == MF_WINDOW_ORG) rec.setWindowOrg(a, b);
            else if (op == MF_VIEWPORT_ORG) rec.setViewportOrg(a, b);
            else if (a == 0 || b == 0) in.bad = true;  // a mapping that divides by nothing
            else if (op == MF_WINDOW_EXT) rec.setWindowExt(a, b);
            else rec.setViewportExt(a, b);
            break;
        }
        case MF_CLIP: {
            const zRect r = in.rect();
            if (!in.bad) rec.setClip(r);
            break;
        }
        case MF_CLEAR_CLIP: rec.clearClip(); break;
        case MF_TEXT: case MF_TEXT_CELLS: {
            const int32_t x = in.coord(), y = in.coord();
            const std::string text = in.str();
            // Only MF_TEXT_CELLS carries a cell width, after the text; reading one for MF_TEXT
            // would eat into the next operation.
            const int32_t cell = op == MF_TEXT_CELLS ? in.coord() : 0;
            if (in.bad) break;
            if (op == MF_TEXT) rec.textOut(x, y, text);
            else rec.textOutCells(x, y, text, cell);
            break;
        }
        case MF_MOVE: case MF_LINE: {
            const int32_t x = in.coord(), y = in.coord();
            if (in.bad) break;
            if (op == MF_MOVE) rec.moveTo(x, y);
            else rec.lineTo(x, y);
            break;
        }
        case MF_FILL_COLOR: {
            const zRect r = in.rect();
            const zColor c = zColor(in.i32());
            if (!in.bad) rec.fillRect(r, c);
            break;
        }
        case MF_FILL: case MF_RECTANGLE: case MF_ELLIPSE: case MF_INVERT: {
            const zRect r = in.rect();
            if (in.bad) break;
            if (op == MF_FILL) rec.fillRect(r);
            else if (op == MF_RECTANGLE) rec.rectangle(r);
            else if (op == MF_ELLIPSE) rec.ellipse(r);
            else rec.invertRect(r);
            break;
        }
        case MF_POLYLINE: case MF_POLYGON: {
            const std::vector<zPoint> pts = in.points();
            if (in.bad) break;
            if (op == MF_POLYLINE) rec.polyline(pts);
            else rec.polygon(pts);
            break;
        }
        case MF_PIXEL: {
            const int32_t x = in.coord(), y = in.coord();
            const zColor c = zColor(in.i32());
            if (!in.bad) rec.setPixel(x, y, c);
            break;
        }
        case MF_BITMAP: case MF_BITMAP_PART: {
            const int32_t x = in.coord(), y = in.coord();
            zBitmap bm;
            // This break leaves the switch alone; the loop ends because the failed read has set
            // bad.
            if (!in.bitmap(bm)) break;
            if (op == MF_BITMAP) {
                rec.drawBitmap(x, y, bm);
            } else {
                const zRect source = in.rect();
                if (!in.bad) rec.drawBitmapPart(x, y, bm, source);
            }
            break;
        }
        case MF_STRETCH: {
            const zRect dest = in.rect();
            zBitmap bm;
            if (in.bitmap(bm)) rec.stretchBitmap(dest, bm);
            break;
        }
        case MF_SVG: {
            const zRect dest = in.rect();
            auto svg = std::make_shared<const std::string>(in.str());
            if (!in.bad) rec.drawSvg(dest, svg);
            break;
        }
        case MF_PLAY: {
            const zRect dest = in.rect();
            const std::size_t n = in.count(1);
            // Bounds the recursion, and with it the stack used. If MAX_NESTING were 3, depths 0, 1
            // and 2 would be read and a play operation at depth 2 refused.
            if (in.bad || depth + 1 >= MAX_NESTING) {
                in.bad = true;
                break;
            }
            zMetafile inner;
            // The inner read is confined to its n bytes, which count() has checked against the
            // input, and must succeed as a whole before the outer position moves past them. inner
            // ends with this case, but the record made below shares its list.
            if (!inner.readBytesNested(in.p, n, depth + 1)) {
                in.bad = true;
                break;
            }
            in.p += n;
            in.n -= n;
            rec.playMetafile(inner, dest);
            break;
        }
        // Reached by 0 and by values above MF_LAST. An unknown operation has no known length, so
        // reading cannot go on behind it.
        default: in.bad = true; break;
        }
    }
    rec.release();
    if (in.bad) return fail();
    return true;
}
