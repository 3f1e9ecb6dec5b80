// The size arithmetic of equations: every size comes from the base size in
// points, the script level's factor, the zoom and the measuring display's
// vertical resolution (see qeqwriter.h). The fonts, the layout and the
// editing commands all go through these five, so that a size typed in
// points, a stored percent and a pixel size always agree.
#include <cmath>
#include <cstdint>
#include <limits>

#include "equations/qeqwriter.h"

namespace {

constexpr double kMmPerPoint = 0.35277777777777775;  // 25.4 / 72

// floor(product x mm per point x pixels per mm + 0.5) as a 64-bit integer,
// held inside what the later integer steps can take.
int64_t roundedPixels(int64_t product, double pixelsPerMm) {
    const double v = std::floor(double(product) * kMmPerPoint * pixelsPerMm + 0.5);
    constexpr double kLimit = 9.0e18;
    if (std::isnan(v)) return 0;  // no resolution to speak of
    if (v > kLimit) return int64_t(kLimit);
    if (v < -kLimit) return -int64_t(kLimit);
    return int64_t(v);
}

int toInt(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int(v);
}

}  // namespace

int eqLevelFactor(int level) {
    if (level <= 0) return 100;
    return level == 1 ? 58 : 42;
}

int qEqWriter::scaledSize(int level, int percent) const {
    const int64_t product = int64_t(eqLevelFactor(level)) * percent * zoom * baseSize;
    return toInt((roundedPixels(product, yPixelsPerMm) + 5000) / 10000);
}

int qEqWriter::unscaledSize(int percent) const {
    const int64_t product = int64_t(percent) * baseSize * zoom;
    return toInt((roundedPixels(product, yPixelsPerMm) + 50) / 100);
}

int qEqWriter::operatorGapAt(int level) const {
    const int gap = spacing[2];
    return scaledSize(level, level <= 0 ? gap : gap / 2);
}

int qEqWriter::percentToPoints(int level, int percent) const {
    return toInt((int64_t(baseSize) * (int64_t(eqLevelFactor(level)) * percent) + 5000) / 10000);
}

int qEqWriter::pointsToPercent(int level, int points) const {
    // A stored base size of 0 or below would divide by zero.
    const int64_t base = baseSize >= 1 ? baseSize : 1;
    return toInt((int64_t(points) * 10000 / base) / eqLevelFactor(level));
}
