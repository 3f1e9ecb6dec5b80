// A document on the toolkit's real fonts: the editor's four default faces
// in the font table, the measuring display, and a screen display the test
// chooses (an image, a recording, a capturing display); plus a display
// that logs the calls it gets, for checking what drawing asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/lines/qlayoutstate.h"
#include "docmodel/lines/qparadraw.h"
#include "docmodel/lines/qparalayout.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qstyletable.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zfont.h"

struct RealDoc {
    qDocInfo info;
    qLayoutState st;
    explicit RealDoc(zDisplay* screen) {
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        attachDocumentDisplays(info, screen);
        info.pageWidth = 210;
        info.leftMargin = info.rightMargin = 25;
        info.tabInterval = 12.7;
        for (int i = 0; i < 2; ++i) {
            qStyleAttr& s = i == 0 ? info.styleTable.defaultStyle : info.styleTable.style(0);
            s.chars = qCharAttr{1, 12, 0, 0, 0x2A};  // Arial 12, plain
            s.para.base = qParaAttrBase{0x0A, 0, 0, 0, 0, 0.f, 0.f, 0.f};
        }
        info.colorTable.findOrAdd(qRgb{0, 0, 0, 0});
        st.docInfo = &info;
        st.stopPara = 1 << 30;
    }
    // Lays the paragraph out from the top (y 0).
    void layout(qEditLine& para, double top = 0) {
        st.lineIndex = 0;
        st.lineTop = st.curY = top;
        st.mode = LAYOUT_FROM_LINE;
        breakParagraphLines(para, st);
    }
};

// A full redraw of paragraph paraIndex, nothing selected in it, the whole
// display and document height to repaint.
inline qParaDrawContext contextFor(qDocInfo& info, int32_t paraIndex = 0) {
    qParaDrawContext c;
    c.docInfo = &info;
    c.paraIndex = paraIndex;
    c.paintRect = {0, 0, 4000, 4000};
    c.clipTop = -1000;
    c.clipBottom = 1000;
    c.selStartPara = c.selEndPara = c.selOtherPara = -5;  // no selection here
    return c;
}

// Logs text and mark calls; draws nothing. Its kind decides whether the
// line engine treats it as a window, a printer or a recording.
class CaptureDisplay : public zDisplay {
public:
    struct Text {
        int x, y;
        std::string text;
        zColor colour;
    };
    std::vector<Text> texts;
    std::vector<zRect> rects;
    int lines = 0, inverts = 0;
    CaptureDisplay(zDisplayKind kind, int dpi) : zDisplay(kind, dpi, dpi) { size_ = {4000, 4000}; }
    void textOut(int x, int y, std::string_view t) override { texts.push_back({x, y, std::string(t), textColor()}); }
    void rectangle(const zRect& r) override { rects.push_back(r); }
    void lineTo(int x, int y) override {
        ++lines;
        zDisplay::lineTo(x, y);
    }
    void invertRect(const zRect&) override { ++inverts; }
    bool has(const std::string& t) const {
        for (const Text& x : texts)
            if (x.text == t) return true;
        return false;
    }
};
