// Every template code 2-30 with each variant the palettes insert, at
// script levels 0-2, on the 600-dpi device at zoom 1 and at 96 dpi at zoom
// 2, against data/templates.txt: the boxes and baselines of every group
// and every glyph, stroke, fill and ellipse painted, as gen_eq_templates.py
// computes them from the font files by the template rules. Values an ink
// measurement enters (the axis, the big symbols' boxes) may differ by a
// pixel: the script rasterises those glyphs with FreeType, the writer with
// the toolkit.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/equations_display/eqlayout_helpers.h"

namespace {

using eqdisp::CaptureDisplay;
using eqdisp::EqDoc;

struct TemplateFixture {
    std::string name;
    int points = 0, zoom = 0, dpi = 0, level = 0;
    bool ink = false;
    std::string chars, kinds;
    std::vector<std::vector<int>> groups, lines, fills, ellipses;
    std::vector<eqlay::Drawn> texts;
};

std::vector<std::vector<int>> numberLists(const std::string& s) {
    std::vector<std::vector<int>> out;
    if (s.empty()) return out;
    for (const std::string& item : eqlay::split(s, ';')) {
        std::istringstream in(item);
        std::vector<int> v;
        for (int x; in >> x;) v.push_back(x);
        out.push_back(v);
    }
    return out;
}

std::vector<TemplateFixture> loadTemplateFixtures() {
    std::vector<TemplateFixture> all;
    std::ifstream f(std::string(TAV_TEST_DATA) + "/templates.txt");
    for (std::string line; std::getline(f, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> p = eqlay::split(line, '|');
        if (p.size() != 11) continue;
        TemplateFixture x;
        x.name = p[0];
        std::istringstream(p[1]) >> x.points >> x.zoom >> x.dpi;
        x.level = std::stoi(p[2]);
        x.chars = eqlay::unhex(p[3]);
        x.kinds = eqlay::unhex(p[4]);
        x.ink = p[5] == "1";
        x.groups = numberLists(p[6]);
        if (!p[7].empty())
            for (const std::string& t : eqlay::split(p[7], ';')) {
                eqlay::Drawn d{};
                std::string bytes;
                std::istringstream(t) >> d.x >> d.top >> bytes;
                d.bytes = eqlay::unhex(bytes);
                x.texts.push_back(d);
            }
        x.lines = numberLists(p[8]);
        x.fills = numberLists(p[9]);
        x.ellipses = numberLists(p[10]);
        all.push_back(x);
    }
    return all;
}

// Within a pixel where ink entered, else exactly.
void expectClose(const std::vector<int>& got, const std::vector<int>& want, bool ink, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    std::string g, wv;
    for (int v : got) g += std::to_string(v) + " ";
    for (int v : want) wv += std::to_string(v) + " ";
    SCOPED_TRACE(std::string(what) + ": got " + g + "want " + wv);
    for (size_t k = 0; k < want.size(); ++k) {
        if (ink) EXPECT_NEAR(got[k], want[k], 1) << what << " value " << k;
        else EXPECT_EQ(got[k], want[k]) << what << " value " << k;
    }
}

TEST(EqTemplateFixtures, EveryCodeAndVariantAtEveryLevelMatchesTheScript) {
    const std::vector<TemplateFixture> all = loadTemplateFixtures();
    ASSERT_GT(all.size(), 600u);
    EqDoc doc;
    int codes[31] = {};
    long values = 0, exact = 0;
    for (const TemplateFixture& x : all) {
        SCOPED_TRACE(x.name + " level " + std::to_string(x.level) + " zoom " + std::to_string(x.zoom));
        ++codes[std::clamp(static_cast<unsigned char>(x.kinds[4]) - EQK_HEAD_FIRST, 0, 30)];
        eqtest::Text t;
        t.chars = x.chars;
        t.kinds = x.kinds;
        eqtest::Settings s;
        s.baseSize = x.points;
        s.zoom = x.zoom;
        // The 600-dpi device is the document printer's measuring display.
        CaptureDisplay display(x.dpi == 600 ? zDisplayKind::Measure : zDisplayKind::Window, x.dpi);
        auto w = eqlay::laidOut(doc, eqtest::record(t, s), &display, x.zoom);
        ASSERT_TRUE(w->isValid());
        const std::vector<qEqGroup*> groups = eqlay::groupsOf(*w);
        ASSERT_EQ(groups.size(), x.groups.size());
        auto count = [&](const std::vector<int>& got, const std::vector<int>& want) {
            for (size_t k = 0; k < std::min(got.size(), want.size()); ++k) {
                ++values;
                exact += got[k] == want[k];
            }
        };
        for (size_t i = 0; i < groups.size(); ++i) {
            const qEqGroup& g = *groups[i];
            const std::vector<int> got = {g.left, g.top, g.right, g.bottom, g.baseline};
            expectClose(got, x.groups[i], x.ink, ("group " + std::to_string(i)).c_str());
            count(got, x.groups[i]);
        }
        // The tree painted without the current slot's frame.
        display.clear();
        w->tree->paint(*w);
        ASSERT_EQ(display.texts.size(), x.texts.size());
        for (size_t i = 0; i < x.texts.size(); ++i) {
            EXPECT_EQ(display.texts[i].bytes, x.texts[i].bytes) << "text " << i;
            if (x.dpi != 600) EXPECT_FALSE(display.texts[i].bold) << "text " << i;
            const std::vector<int> got = {display.texts[i].x, display.texts[i].y};
            expectClose(got, {x.texts[i].x, x.texts[i].top}, x.ink, ("text " + std::to_string(i)).c_str());
            count(got, {x.texts[i].x, x.texts[i].top});
        }
        ASSERT_EQ(display.lines.size(), x.lines.size());
        for (size_t i = 0; i < x.lines.size(); ++i) {
            const auto& l = display.lines[i];
            const std::vector<int> got = {l.x0, l.y0, l.x1, l.y1, l.width};
            expectClose(got, x.lines[i], x.ink, ("line " + std::to_string(i)).c_str());
            count(got, x.lines[i]);
        }
        ASSERT_EQ(display.fills.size(), x.fills.size());
        for (size_t i = 0; i < x.fills.size(); ++i) {
            const zRect& r = display.fills[i];
            expectClose({r.left, r.top, r.right, r.bottom}, x.fills[i], x.ink, ("fill " + std::to_string(i)).c_str());
        }
        ASSERT_EQ(display.ellipses.size(), x.ellipses.size());
        for (size_t i = 0; i < x.ellipses.size(); ++i) {
            const zRect& r = display.ellipses[i];
            expectClose({r.left, r.top, r.right, r.bottom}, x.ellipses[i], x.ink, ("ellipse " + std::to_string(i)).c_str());
        }
        if (HasFailure()) {
            ADD_FAILURE() << "stopped at the first fixture that differs";
            return;
        }
    }
    for (int code = 2; code <= 30; ++code) EXPECT_GT(codes[code], 0) << "code " << code;
    // Most values agree exactly; the ink values differ by a pixel here and
    // there.
    EXPECT_GT(double(exact) / double(values), 0.9) << exact << " of " << values;
}

}  // namespace
