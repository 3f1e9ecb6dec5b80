// zRegion over QRegion.
#include "platform/qt/zregion.h"

#include <QPolygon>

#include "platform/qt/zqt_p.h"
#include "platform/qt/zregion_p.h"

// Holds the clip shape in a QRegion behind impl_, which each constructor creates, so the methods
// use it unchecked. Combining leaves both operands alone and fills a fresh region. With copying
// declared and no move, moving a region copies it too.
zRegion::zRegion() : impl_(std::make_unique<Impl>()) {}
zRegion::zRegion(const zRect& r) : impl_(std::make_unique<Impl>()) {
    if (!r.isEmpty()) impl_->region = QRegion(zToQRect(r));
}
zRegion::zRegion(const std::vector<zPoint>& polygon) : impl_(std::make_unique<Impl>()) {
    QPolygon p;
    for (const zPoint& pt : polygon) p << QPoint(pt.x, pt.y);
    impl_->region = QRegion(p, Qt::OddEvenFill);
}
zRegion::~zRegion() = default;
zRegion::zRegion(const zRegion& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
// Copies into the Impl already held, so a reference taken from impl() stays valid.
zRegion& zRegion::operator=(const zRegion& other) {
    *impl_ = *other.impl_;
    return *this;
}

zRegion zRegion::intersected(const zRegion& other) const {
    zRegion r;
    r.impl_->region = impl_->region.intersected(other.impl_->region);
    return r;
}
zRegion zRegion::united(const zRegion& other) const {
    zRegion r;
    r.impl_->region = impl_->region.united(other.impl_->region);
    return r;
}
zRegion zRegion::xored(const zRegion& other) const {
    zRegion r;
    r.impl_->region = impl_->region.xored(other.impl_->region);
    return r;
}
bool zRegion::isEmpty() const { return impl_->region.isEmpty(); }
bool zRegion::contains(int x, int y) const { return impl_->region.contains(QPoint(x, y)); }
zRect zRegion::boundingRect() const {
    QRect b = impl_->region.boundingRect();
    // Left plus width, not QRect::right(), which is one less: a region made from 10 to 20 has
    // width 10 and answers 20 again.
    return {b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
}
