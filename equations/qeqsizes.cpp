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

namespace {

// The pixels per millimetre a nudge's quarter pixels count in.
constexpr double kNudgePixelsPerMm = 96.0 / 25.4;

// The screen's whole pixels first, as the screen places a nudged row, then
// the same length on the display, to the nearest pixel (a half away from
// zero, a hair below the half counting as the half: 600 / 25.4 over
// 96 / 25.4 is not 6.25 in binary); a display of the nudges' own
// resolution, up to the rounding of its pixels per millimetre, keeps them.
int nudgePixels(int value, int zoom, double pixelsPerMm) {
    const int screen = value * zoom / 4;
    const double ratio = pixelsPerMm / kNudgePixelsPerMm;
    if (!(ratio > 0) || std::fabs(ratio - 1.0) < 1e-9) return screen;
    const double v = std::floor(std::fabs(screen * ratio) + 0.5 + 1e-9);
    const int n = v > 1e9 ? 1000000000 : int(v);
    return screen < 0 ? -n : n;
}

}  // namespace

int qEqWriter::nudgePixelsX(int value) const { return nudgePixels(value, zoom, xPixelsPerMm); }

int qEqWriter::nudgePixelsY(int value) const { return nudgePixels(value, zoom, yPixelsPerMm); }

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
