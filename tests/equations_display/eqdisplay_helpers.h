// Test helpers of the equation display layer: a document with the four
// default faces and its 600-dpi measuring display, the equation service, a
// full writer on it, and a display of any kind that logs the text, lines
// and fills it is asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qfacelist.h"
#include "equations/display/qeqeditor.h"
#include "equations/qeqcharinfo.h"
#include "equations/qeqcharkind.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"
#include "platform/qt/qfontserver.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zfont.h"

namespace eqdisp {

// Logs what drawing asked for; draws nothing.
class CaptureDisplay : public zDisplay {
public:
    struct Text {
        int x, y;
        std::string bytes;
        std::string face;
        int pixels;
        bool italic;
        bool bold;
        // Where the text lands on the device and its size there, through
        // the mapping in effect when it was asked for.
        double deviceX, deviceY, devicePixels;
    };
    struct Line {
        int x0, y0, x1, y1, width;
    };
    std::vector<Text> texts;
    std::vector<Line> lines;
    std::vector<zRect> fills;
    std::vector<std::vector<zPoint>> polygons;
    std::vector<zRect> ellipses;

    CaptureDisplay(zDisplayKind kind, int dpi) : zDisplay(kind, dpi, dpi) { size_ = {4000, 4000}; }
    void textOut(int x, int y, std::string_view t) override {
        const double sx = double(viewportExt().cx) / windowExt().cx, sy = double(viewportExt().cy) / windowExt().cy;
        texts.push_back({x, y, std::string(t), font().faceName(), font().pixelSize(), font().italic(),
                         font().weight() >= 600, viewportOrg().x + (x - windowOrg().x) * sx,
                         viewportOrg().y + (y - windowOrg().y) * sy, font().pixelSize() * sy});
    }
    void moveTo(int x, int y) override {
        at_ = {x, y};
        zDisplay::moveTo(x, y);
    }
    void lineTo(int x, int y) override {
        lines.push_back({at_.x, at_.y, x, y, pen().width});
        at_ = {x, y};
        zDisplay::lineTo(x, y);
    }
    void fillRect(const zRect& r) override { fills.push_back(r); }
    void fillRect(const zRect& r, zColor) override { fills.push_back(r); }
    void rectangle(const zRect& r) override { fills.push_back(r); }
    void polygon(const std::vector<zPoint>& p) override { polygons.push_back(p); }
    void ellipse(const zRect& r) override { ellipses.push_back(r); }
    void clear() {
        ellipses.clear();
        texts.clear();
        lines.clear();
        fills.clear();
        polygons.clear();
    }

private:
    zPoint at_;
};

// A document with the editor's default faces (0 Times New Roman, 1 Arial,
// 2 Symbol, 3 Courier New) and its displays, and the equation service.
struct EqDoc {
    qDocInfo info;
    CaptureDisplay screen{zDisplayKind::Window, 96};
    std::unique_ptr<qEqEditor> service;
    EqDoc() {
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        attachDocumentDisplays(info, &screen);
        service = std::make_unique<qEqEditor>();
    }
    ~EqDoc() {
        service.reset();
        if (info.releaseFonts) info.releaseFonts(info);
        g_fontComboBox.faces.clear();
    }
};

// A full writer of the empty equation on the document, measuring on
// display at dpi and zoom, base size in points.
inline std::unique_ptr<qEqWriter> makeWriter(EqDoc& doc, zDisplay* display, int zoom, int points) {
    qTape empty;
    auto w = std::make_unique<qEqWriter>(empty, doc.service->templates(), &doc.info);
    w->measureDisplay = w->paintDisplay = display;
    w->xPixelsPerMm = display->logPixelsX() / 25.4;
    w->yPixelsPerMm = display->logPixelsY() / 25.4;
    w->zoom = uint8_t(zoom);
    w->baseSize = int16_t(points);
    return w;
}

// The snapshot of position pos.
inline qEqCharInfo snapshotAt(qEqWriter& w, int pos, qEqGroup* group = nullptr) {
    const int keep = w.caret;
    w.caret = int16_t(pos);
    qEqCharInfo info;
    info.peek(w);
    info.group = group;
    w.caret = int16_t(keep);
    return info;
}

// The first position of a kind from pos on; -1 when none.
inline int findKind(qEqWriter& w, int kind, int from = 0) {
    for (int p = from; p < w.textLength(); ++p)
        if (w.kindAt(p) == kind) return p;
    return -1;
}

}  // namespace eqdisp
