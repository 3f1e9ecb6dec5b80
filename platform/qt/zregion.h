// A clip region of the window toolkit: rectangles and polygons (odd-even
// filling) combined by intersection, union and exclusive or. A display
// takes one as its clip; the document's selection is inverted through one.
#pragma once

#include <memory>
#include <vector>

#include "platform/qt/zgeom.h"

class zRegion {
public:
    zRegion();  // empty
    explicit zRegion(const zRect& r);
    // The polygon's inside by the odd-even rule.
    explicit zRegion(const std::vector<zPoint>& polygon);
    ~zRegion();
    zRegion(const zRegion& other);
    zRegion& operator=(const zRegion& other);

    zRegion intersected(const zRegion& other) const;
    zRegion united(const zRegion& other) const;
    zRegion xored(const zRegion& other) const;
    bool isEmpty() const;
    bool contains(int x, int y) const;
    zRect boundingRect() const;

    struct Impl;
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};
