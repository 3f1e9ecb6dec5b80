// Helpers of the line engine's tests: fixed-width measuring devices (every
// byte 10 pixels on both displays, metrics from the size, a settable
// overhang) hung on a document information block with a 210 mm page, and
// paragraphs made from bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/lines/qlayoutstate.h"
#include "docmodel/lines/qlinedevice.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparaquery.h"
#include "docmodel/qstyletable.h"
#include "tests/common/tavtest.h"

struct FakeSelect {
    int font, points;
    uint8_t style;
};

class FakeDevice : public qLineDevice {
public:
    int byteWidth = 10;
    int overhang = 0;
    // Per-size metrics: ascent = size, descent = size / 4 + 1, leading 1.
    std::vector<FakeSelect> selects;
    int font = -2, points = 0;
    uint8_t style = 0;
    zTextMetrics m{};
    int select(int f, int p, uint8_t s) override {
        selects.push_back({f, p, s});
        bool changed = f != font || p != points || s != style;
        font = f, points = p, style = s;
        return changed ? 1 : 0;
    }
    int extent(const uint8_t*, int n) override { return n > 0 ? n * byteWidth + overhang : overhang; }
    const zTextMetrics* metrics() override {
        m = zTextMetrics{};
        m.ascent = points;
        m.descent = points / 4 + 1;
        m.externalLeading = 1;
        m.internalLeading = 2;
        m.height = m.ascent + m.descent;
        m.overhang = overhang;
        return &m;
    }
};

class FakeDevices : public qLineDevices {
public:
    FakeDevice p, d;
    zDisplay* drawOn = nullptr;
    qLineDevice& printer() override { return p; }
    qLineDevice& display() override { return d; }
    int printerFellBack() override { return 0; }
    zDisplay* drawDisplay() override { return drawOn; }
    void setOverhang(int o) { p.overhang = d.overhang = o; }
};

// A document on fixed-width devices: 210 mm page, 25 mm margins, style 0
// Times-like 10 points with every field resolved, 4 display pixels per mm.
struct FakeDoc {
    qDocInfo info;
    FakeDevices dev;
    qLayoutState st;
    FakeDoc() {
        info.lineDevices = &dev;
        info.pageWidth = 210;
        info.leftMargin = info.rightMargin = 25;
        info.xScale = info.yScale = 4;
        info.tabInterval = 12.7;
        for (int i = 0; i < 2; ++i) {
            qStyleAttr& s = i == 0 ? info.styleTable.defaultStyle : info.styleTable.style(0);
            s.chars = qCharAttr{0, 10, 0, 0, 0x2A};
            s.para.base = qParaAttrBase{0x0A, 0, 0, 0, 0, 0.f, 0.f, 0.f};
        }
        st.docInfo = &info;
    }
    const qStyleAttr& style() const { return info.styleTable.style(0); }
};

using Bytes = std::vector<uint8_t>;

inline std::unique_ptr<qEditLine> makeLinePara(const std::string& text) {
    auto l = std::make_unique<qEditLine>();
    l->assignBytes(text.data(), int(text.size()));
    l->info = new qParaSpec;
    return l;
}

inline std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int x : b) s.push_back(char(x));
    return s;
}

// A tab element with zero gaps.
inline std::string tabEl() { return bytes({9, 32, 32, 32, 32, 0}); }

inline std::vector<int32_t> lineStarts(const qEditLine& para) {
    std::vector<int32_t> v;
    for (qDocLine* l = paraSpecOf(para)->lines; l; l = l->next) v.push_back(l->start);
    return v;
}
