// The graph as an RTF picture. The graph lays itself out and paints in
// twips: for the time of the recording the document's current display is a
// recording display and both of its pixels-per-millimetre values are
// 1440 / 25.4, so the picture is as fine as the RTF reader's own unit. The
// recording is written as a PNG rendered at PICTURE_DPI (a picture rendered
// at one pixel a twip would be 4256 x 2839 pixels for a 75 x 50 mm graph);
// its goal size is the graph's size in twips with a margin of 2 around it.
#include <cmath>
#include <memory>
#include <new>

#include "docmodel/objects/qpngencode.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qdocrecord.h"
#include "docmodel/qrtfout.h"
#include "platform/qt/zdisplay.h"
#include "views/window/qgraph.h"
#include "views/window/qviewpicture.h"

namespace {

constexpr int TWIPS_PER_INCH = 1440;

}  // namespace

bool qGraph::recordPicture(qMetafilePict& picture, zSize& goal) {
    if (!info_) return false;
    int twW = 0, twH = 0, w100 = 0, h100 = 0;
    if (!viewPictureUnits(width_, TWIPS_PER_MM, twW) || !viewPictureUnits(height_, TWIPS_PER_MM, twH) ||
        !viewPictureUnits(width_, 100.0, w100) || !viewPictureUnits(height_, 100.0, h100))
        return false;
    const int margin = int(std::floor(7.555555555555555));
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
        drawDisplay = &recording;
        // The graph is laid out in twips for the picture and again on the
        // screen afterwards.
        invalidateLayout();
        recording.acquire();
        qDrawTarget target;
        target.display = &recording;
        target.clip = zRect{0, 0, goal.cx, goal.cy};
        // The traces are sieved to the PNG's pixels.
        const int dpiBefore = pictureDpi;
        pictureDpi = PICTURE_DPI;
        paint(2, twH + 2, twW, twH, 0, target, 0);
        pictureDpi = dpiBefore;
        recording.release();
        drawDisplay = drawnOn;
        invalidateLayout();
    }
    picture.xExt = w100 + margin;
    picture.yExt = h100 + margin;
    picture.pngWidth = pngW;
    picture.pngHeight = pngH;
    picture.metafile = std::move(metafile);
    return true;
}

int qGraph::writeRtf(qRtfOut& out) {
    qMetafilePict picture;
    zSize goal;
    if (!recordPicture(picture, goal) || !writeRtfPicture(out, picture, goal.cx, goal.cy, 100, 100))
        out.write("CANNOT DRAW GRAPH");
    return out.good();
}
