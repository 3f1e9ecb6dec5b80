// The recording display and its metafile: every call a recording display
// receives becomes one record (a closure over its arguments); playing runs
// the records on another display with the recorded frame mapped onto the
// destination rectangle, restoring the target's state afterwards.
#include <QPainter>
#include <functional>

#include "platform/qt/zdisplay.h"
#include "platform/qt/zqt_p.h"

using Record = std::function<void(zDisplay&)>;

struct zMetafile::Impl {
    // Shared so that a metafile played into another recording stays
    // valid when the first one is destroyed.
    std::shared_ptr<std::vector<Record>> records = std::make_shared<std::vector<Record>>();
};

zMetafile::zMetafile() : impl_(std::make_unique<Impl>()) {}
zMetafile::~zMetafile() = default;
std::size_t zMetafile::recordCount() const { return impl_->records->size(); }

namespace {

void playRecords(const std::vector<Record>& records, const zRect& frame, zDisplay& target, const zRect& dest);

}  // namespace

void zMetafile::play(zDisplay& display, const zRect& dest) const { playRecords(*impl_->records, frame_, display, dest); }

// The target's full mapping and state are friends' business: a small
// helper class does the save, map and restore.
class zMetafilePlayer {
public:
    static void play(const std::vector<Record>& records, const zRect& frame, zDisplay& t, const zRect& dest) {
        if (frame.isEmpty() || dest.isEmpty()) return;
        // Save the state.
        const zColor text = t.textColor_, back = t.backColor_;
        const zBackMode mode = t.backMode_;
        const zFont* font = t.font_;
        const zPen pen = t.pen_;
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
        const double tx = (vpOrg.x - winOrg.x * static_cast<double>(vpExt.cx) / winExt.cx) * psx + pdx;
        const double ty = (vpOrg.y - winOrg.y * static_cast<double>(vpExt.cy) / winExt.cy) * psy + pdy;
        const double fx = static_cast<double>(dest.width()) / frame.width();
        const double fy = static_cast<double>(dest.height()) / frame.height();
        t.playScaleX_ = sx * fx;
        t.playScaleY_ = sy * fy;
        t.playDx_ = sx * (dest.left - frame.left * fx) + tx;
        t.playDy_ = sy * (dest.top - frame.top * fy) + ty;
        t.winOrg_ = t.vpOrg_ = {};
        t.winExt_ = t.vpExt_ = {1, 1};
        t.font_ = nullptr;
        t.brushes_.assign(1, zBrush{});
        t.rop_ = zRop::CopyPen;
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
        t.applyState();
    }
};

namespace {

void playRecords(const std::vector<Record>& records, const zRect& frame, zDisplay& target, const zRect& dest) {
    zMetafilePlayer::play(records, frame, target, dest);
}

}  // namespace

zRecordDisplay::zRecordDisplay(zMetafile& metafile, const zRect& frame, int dpi)
    : zDisplay(zDisplayKind::Record, dpi, dpi), mf_(metafile) {
    zEnsureApplication();
    mf_.frame_ = frame;
    mf_.impl_->records->clear();
    size_ = {frame.width(), frame.height()};
}

// Every record but a line closes the run of lines being gathered.
#define TAV_RECORD(call) (chain_.reset(), mf_.impl_->records->push_back([=](zDisplay& d) { d.call; }))

bool zRecordDisplay::acquire() {
    zDisplay::acquire();
    return true;  // recording is drawing
}
void zRecordDisplay::release() { zDisplay::release(); }

void zRecordDisplay::setTextColor(zColor c) { TAV_RECORD(setTextColor(c)); zDisplay::setTextColor(c); }
void zRecordDisplay::setBackColor(zColor c) { TAV_RECORD(setBackColor(c)); zDisplay::setBackColor(c); }
void zRecordDisplay::setBackMode(zBackMode m) { TAV_RECORD(setBackMode(m)); zDisplay::setBackMode(m); }

const zFont* zRecordDisplay::selectFont(const zFont* f) {
    if (f) {
        // The caller's font may be gone when the metafile plays: keep a copy.
        auto copy = std::make_shared<zFont>(f->faceName(), f->height(), f->weight(), f->italic(), f->underline(),
                                            f->escapement(), f->charSet());
        chain_.reset();
        mf_.impl_->records->push_back([copy](zDisplay& d) { d.selectFont(copy.get()); });
    } else {
        TAV_RECORD(selectFont(nullptr));
    }
    return zDisplay::selectFont(f);
}

void zRecordDisplay::setPen(const zPen& pen) { TAV_RECORD(setPen(pen)); zDisplay::setPen(pen); }
void zRecordDisplay::pushBrush(const zBrush& b) { TAV_RECORD(pushBrush(b)); zDisplay::pushBrush(b); }
void zRecordDisplay::popBrush() { TAV_RECORD(popBrush()); zDisplay::popBrush(); }
void zRecordDisplay::replaceTopBrush(const zBrush& b) { TAV_RECORD(replaceTopBrush(b)); zDisplay::replaceTopBrush(b); }
void zRecordDisplay::setRop(zRop rop) { TAV_RECORD(setRop(rop)); zDisplay::setRop(rop); }
void zRecordDisplay::setWindowOrg(int x, int y) { TAV_RECORD(setWindowOrg(x, y)); zDisplay::setWindowOrg(x, y); }
void zRecordDisplay::setViewportOrg(int x, int y) { TAV_RECORD(setViewportOrg(x, y)); zDisplay::setViewportOrg(x, y); }
void zRecordDisplay::setWindowExt(int cx, int cy) { TAV_RECORD(setWindowExt(cx, cy)); zDisplay::setWindowExt(cx, cy); }
void zRecordDisplay::setViewportExt(int cx, int cy) {
    TAV_RECORD(setViewportExt(cx, cy));
    zDisplay::setViewportExt(cx, cy);
}
void zRecordDisplay::setClip(const zRect& r) { TAV_RECORD(setClip(r)); zDisplay::setClip(r); }
void zRecordDisplay::clearClip() { TAV_RECORD(clearClip()); zDisplay::clearClip(); }

void zRecordDisplay::textOut(int x, int y, std::string_view text) {
    std::string s(text);
    chain_.reset();
    mf_.impl_->records->push_back([=](zDisplay& d) { d.textOut(x, y, s); });
}
void zRecordDisplay::textOutCells(int x, int y, std::string_view text, int cell) {
    std::string s(text);
    chain_.reset();
    mf_.impl_->records->push_back([=](zDisplay& d) { d.textOutCells(x, y, s, cell); });
}
void zRecordDisplay::moveTo(int x, int y) { TAV_RECORD(moveTo(x, y)); zDisplay::moveTo(x, y); }
// Lines one after another become one record, played as a polyline from
// the target's current position: the same lines, drawn in one call (a
// graph's trace is thousands of them).
void zRecordDisplay::lineTo(int x, int y) {
    if (!chain_) {
        chain_ = std::make_shared<std::vector<zPoint>>();
        mf_.impl_->records->push_back([ends = chain_](zDisplay& d) {
            std::vector<zPoint> points;
            points.reserve(ends->size() + 1);
            points.push_back(d.currentPosition());
            points.insert(points.end(), ends->begin(), ends->end());
            d.polyline(points);
        });
    }
    chain_->push_back(zPoint{x, y});
    zDisplay::lineTo(x, y);
}
void zRecordDisplay::fillRect(const zRect& r, zColor c) { TAV_RECORD(fillRect(r, c)); }
void zRecordDisplay::fillRect(const zRect& r) { TAV_RECORD(fillRect(r)); }
void zRecordDisplay::rectangle(const zRect& r) { TAV_RECORD(rectangle(r)); }
void zRecordDisplay::ellipse(const zRect& r) { TAV_RECORD(ellipse(r)); }
void zRecordDisplay::polyline(const std::vector<zPoint>& p) { TAV_RECORD(polyline(p)); zDisplay::polyline(p); }
void zRecordDisplay::polygon(const std::vector<zPoint>& p) { TAV_RECORD(polygon(p)); }
void zRecordDisplay::invertRect(const zRect& r) { TAV_RECORD(invertRect(r)); }
void zRecordDisplay::setPixel(int x, int y, zColor c) { TAV_RECORD(setPixel(x, y, c)); }
void zRecordDisplay::drawBitmap(int x, int y, const zBitmap& b) { TAV_RECORD(drawBitmap(x, y, b)); }
void zRecordDisplay::drawBitmapPart(int x, int y, const zBitmap& b, const zRect& source) {
    TAV_RECORD(drawBitmapPart(x, y, b, source));
}
void zRecordDisplay::stretchBitmap(const zRect& dest, const zBitmap& b) { TAV_RECORD(stretchBitmap(dest, b)); }

void zRecordDisplay::drawSvg(const zRect& dest, const std::shared_ptr<const std::string>& svg) {
    TAV_RECORD(drawSvg(dest, svg));
}
void zRecordDisplay::playMetafile(const zMetafile& metafile, const zRect& dest) {
    auto records = metafile.impl_->records;
    const zRect frame = metafile.frame();
    chain_.reset();
    mf_.impl_->records->push_back([=](zDisplay& d) { playRecords(*records, frame, d, dest); });
}

#undef TAV_RECORD
