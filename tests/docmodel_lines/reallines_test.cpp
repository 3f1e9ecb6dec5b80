// Lines on the real document faces against an independent computation
// from the font files (data/gen_real_lines.py): line starts, widths, and
// the caret's x at every caret place, for Arial and Times New Roman at 10
// and 12 points with bold, italic, tabs, a subscript, justified and
// centred paragraphs; a hit one pixel right of each caret finds it again.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "docmodel/lines/qparapos.h"
#include "docmodel/lines/qparaposinfo.h"
#include "docmodel/qparaquery.h"
#include "tests/docmodel_lines/lines_helpers.h"
#include "tests/docmodel_lines/realdoc.h"

namespace {

struct Fixture {
    std::string text;
    int align = 0;
    double page = 0;
    std::vector<std::pair<int32_t, int32_t>> lines;  // start, printer width
    std::map<int32_t, int32_t> caret;
};

std::vector<Fixture> loadFixtures() {
    std::vector<Fixture> all;
    std::ifstream f(std::string(TAV_TEST_DATA) + "/real_lines.txt");
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "para") {
            Fixture fx;
            std::string hex;
            in >> hex >> fx.align >> fx.page;
            for (std::size_t i = 0; i + 1 < hex.size(); i += 2) fx.text.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
            all.push_back(fx);
        } else if (kind == "line") {
            int32_t s, w;
            in >> s >> w;
            all.back().lines.push_back({s, w});
        } else if (kind == "caret") {
            int32_t p, x;
            in >> p >> x;
            all.back().caret[p] = x;
        }
    }
    return all;
}

TEST(RealLines, BreaksWidthsAndCaretsMatchTheFontFiles) {
    std::vector<Fixture> fixtures = loadFixtures();
    ASSERT_EQ(fixtures.size(), 6u);
    for (std::size_t n = 0; n < fixtures.size(); ++n) {
        const Fixture& fx = fixtures[n];
        zMetafile mf;
        zRecordDisplay screen(mf, zRect{0, 0, 4000, 4000}, 600);
        RealDoc doc(&screen);
        doc.info.pageWidth = fx.page;
        auto para = makeLinePara(fx.text);
        paraSpecOf(*para)->para.base.align = uint8_t(fx.align);
        doc.layout(*para);
        std::vector<int32_t> starts;
        std::vector<std::pair<int32_t, int32_t>> got;
        for (qDocLine* l = paraSpecOf(*para)->lines; l; l = l->next) got.push_back({l->start, l->printerWidth});
        EXPECT_EQ(got, fx.lines) << "paragraph " << n;
        // Every caret place: the pixel right of the caret.
        std::deque<qParaPosInfo> keep;
        int32_t p = 0, checked = 0;
        while (p <= para->length) {
            qParaPosInfo& pos = keep.emplace_back();
            locatePosition(*para, p, paraLineOfPosition(*para, p, false), 0, 0.0, pos, doc.info);
            int32_t px, py;
            doc.info.docPointToDevice(pos.x, 0, px, py);
            auto it = fx.caret.find(p);
            if (it != fx.caret.end()) {
                EXPECT_EQ(px + 1, it->second) << "paragraph " << n << " position " << p;
                ++checked;
            }
            // A hit one pixel right of the caret finds the place again.
            qParaPosInfo& hit = keep.emplace_back();
            double hx, hy;
            doc.info.devicePointToDoc(px + 1, 0, hx, hy);
            hitTestParagraph(*para, hx, (pos.lineTop + pos.lineBottom) / 2, 0, 0.0, hit, doc.info);
            EXPECT_EQ(hit.position, p) << "paragraph " << n;
            stepRight(*para, p);
        }
        EXPECT_GT(checked, 20) << "paragraph " << n;
    }
}

}  // namespace
