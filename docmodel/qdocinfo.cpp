/*
 * Converts between document millimetres and device pixels and rounds lengths to whole pixels.
 */
#include "docmodel/qdocinfo.h"

#include <cmath>

#include "docmodel/qdocrecord.h"

qDocInfo::~qDocInfo() {
    if (releaseFonts) releaseFonts(*this);
}

void qDocInfo::docPointToDevice(double x, double y, int32_t& px, int32_t& py) const {
    px = deviceX + int32_t(std::floor((x - xOrigin) * xScale));
    py = deviceY + int32_t(std::floor((y - yOrigin) * yScale));
}

void qDocInfo::devicePointToDoc(int32_t px, int32_t py, double& x, double& y) const {
    // The added half aims at the pixel's centre, so flooring in docPointToDevice leads back to the
    // same pixel.
    x = (px + 0.5 - deviceX) / xScale + xOrigin;
    y = (py + 0.5 - deviceY) / yScale + yOrigin;
}

double qDocInfo::snapUpToPixels(double mm) const {
    // The factor absorbs tiny excesses: 10.0005 pixels become 9.9995 and round up to 10, not 11.
    double n = std::ceil(mm * SNAP_FACTOR * screenYScale);
    return n / screenYScale;
}

int32_t qDocInfo::pointsToPixels(double points, double scale) {
    if (points <= 0) return 0;
    return int32_t(std::floor(points * POINT_MM * scale + 0.5));
}
