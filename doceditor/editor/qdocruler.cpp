// The ruler's state: what it shows, taken from the editor's format
// synchronisation, and the invalidation of its band (see qdocruler.h).
#include "doceditor/editor/qdocruler.h"

#include <cmath>

#include "doceditor/editor/qdoceditor.h"
#include "docmodel/qdocinfo.h"
#include "platform/qt/qfixbitmap.h"
#include "platform/qt/zresource.h"

namespace {

constexpr int kDigitsBitmap = 9841;

}  // namespace

qDocRuler::qDocRuler(qDocEditor& editor, qDocInfo& info, int height)
    : editor_(editor), info_(info), height_(height) {
    // Nothing shown yet: every indent unset, no stops.
    para_.base.firstIndent = para_.base.leftIndent = para_.base.rightIndent = FLOAT_INHERIT;
    // A bitmap under 50 by 6 pixels counts as not loaded: digits goes null, and setShown then
    // keeps the band hidden.
    digits = zLoadBitmapResource(kDigitsBitmap);
    if (!digits.isNull() && (digits.width() < 50 || digits.height() < 6)) digits = zBitmap();
    if (!digits.isNull()) qFixBitmap::fixColors(digits);
}

qDocRuler::~qDocRuler() = default;

void qDocRuler::setMargins(const double margins[4]) {
    for (int i = 0; i < 4; ++i) margins_[i] = margins[i];
}

void qDocRuler::setParaAttr(const qParaAttr& attr) {
    para_.copyFrom(attr);
    // An unset indent shows at the margin.
    for (float* f : {&para_.base.firstIndent, &para_.base.leftIndent, &para_.base.rightIndent})
        if (*f < -1e37f) *f = 0;
}

int qDocRuler::showParaState(const qParaAttr& attr, uint16_t mixed, const qDocInfo& info) {
    const double shown[4] = {info.leftMargin, info.topMargin, info.rightMargin, info.bottomMargin};
    // What the ruler draws of the record: indents (unset as 0) and stops.
    qParaAttr incoming;
    // Unset indents are zeroed here because para_ already holds them as 0; compared raw, an unset
    // indent would report a change on every call.
    incoming.copyFrom(attr);
    for (float* f : {&incoming.base.firstIndent, &incoming.base.leftIndent, &incoming.base.rightIndent})
        if (*f < -1e37f) *f = 0;
    // The comparison must come before setParaAttr, which overwrites the old state it reads.
    int changed = mixed != mixed_ || incoming.base.firstIndent != para_.base.firstIndent ||
                  incoming.base.leftIndent != para_.base.leftIndent ||
                  incoming.base.rightIndent != para_.base.rightIndent || para_.tabs.differs(attr.tabs);
    // Only the left and right margins count: a change of top or bottom alone neither redraws the
    // band nor updates margins_.
    const bool sides = shown[0] != margins_[0] || shown[2] != margins_[2];
    if (sides) setMargins(shown);
    changed |= sides;
    setParaAttr(attr);
    mixed_ = mixed;
    if (changed) invalidate();
    return changed;
}

void qDocRuler::invalidate(bool erase) {
    ++invalidations_;
    if (!shown_) return;
    redrawPending = 1;
    const zRect band{0, 0, width_, height_};
    editor_.windowDisplay().invalidate(&band, erase);
}

void qDocRuler::invalidateTabs(bool erase) {
    ++invalidations_;
    if (!shown_) return;
    redrawPending = 1;
    // Before the first full paint bandBottom is still 0, so this covers the whole band.
    const zRect tabs{0, bandBottom, width_, height_};
    editor_.windowDisplay().invalidate(&tabs, erase);
}

int qDocRuler::xOf(double mm) const {
    // Floor, unlike a plain cast, keeps rounding leftwards for positions left of xOrigin: -0.4
    // pixels gives -1, not 0.
    return info_.deviceX + int(std::floor((mm - info_.xOrigin) * info_.xScale));
}

double qDocRuler::snapToGrid(int x) const {
    const double s = info_.useInches ? 1.27 : 1.0;
    // Half a step is added before truncating, so positions on the page round to the nearest step.
    // With 1 mm steps, 4 pixels per mm and both origins 0, pixel 9 gives 2.75 and so 2 mm, pixel
    // 10 gives 3 mm.
    return s * std::trunc(((x - info_.deviceX) / info_.xScale + s / 2 + info_.xOrigin) / s);
}

int qDocRuler::tabAt(int x) const {
    const double lm = margins_[0], right = info_.pageWidth - margins_[2];
    for (int i = 0; i < para_.tabs.count; ++i) {
        // Stops are stored relative to the left margin and held between the margins: with margins
        // 25 and 20 on a 210 mm page, a stop at 200 is found at 190, not 225. Where stops overlap,
        // the lowest index wins.
        const double p = std::clamp(lm + para_.tabs.at(i).pos, lm, right);
        const int xs = xOf(p);
        if (x >= xs - 2 && x <= xs + 2) return i;
    }
    return -1;
}
