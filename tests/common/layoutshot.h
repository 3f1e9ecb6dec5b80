// A document editor's body layout taken as numbers (paragraph tops and
// bottoms, line starts and heights, the page table, in hundredths of a
// pixel), to compare the layout the idle steps left after edits with the
// one a whole-body pass gives the same document.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "doceditor/editor/qdoceditor.h"

namespace layoutshot {

inline long centi(double y) { return long(std::floor((y + 0.005) * 100)); }

// The body's layout: per paragraph its top and bottom, its lines' starts
// and heights; per page its first paragraph and line and its text end.
struct LayoutShot {
    struct Para {
        long top = 0, bottom = 0;
        std::vector<int32_t> starts;
        std::vector<long> heights;
    };
    struct Page {
        int32_t firstPara = 0, firstLine = 0;
        long textEnd = 0;
    };
    std::vector<Para> paras;
    std::vector<Page> pages;
};

inline LayoutShot shootLayout(qDocEditor& ed) {
    LayoutShot s;
    const int first = ed.bodyStart();
    for (int p = first; ed.paraSpec(p); ++p) {
        const qParaSpec* ps = ed.paraSpec(p);
        LayoutShot::Para q;
        q.top = centi(ps->top);
        q.bottom = centi(ps->bottom);
        for (const qDocLine* l = ps->lines; l; l = l->next) {
            q.starts.push_back(l->start);
            q.heights.push_back(centi(l->height));
        }
        s.paras.push_back(q);
    }
    for (int i = 0; i < ed.pages.pageCount; ++i) {
        const qPageEntry& e = ed.pages.pageAt(i);
        s.pages.push_back({e.firstPara - first, e.firstLine, centi(e.y)});
    }
    return s;
}

// What differs between two layouts, in words ("" when nothing does).
inline std::string layoutDifference(const LayoutShot& a, const LayoutShot& b) {
    std::ostringstream out;
    if (a.pages.size() != b.pages.size())
        out << "pages " << a.pages.size() << " vs " << b.pages.size() << "; ";
    for (std::size_t i = 0; i < std::min(a.pages.size(), b.pages.size()); ++i) {
        const auto &x = a.pages[i], &y = b.pages[i];
        if (x.firstPara != y.firstPara || x.firstLine != y.firstLine || x.textEnd != y.textEnd)
            out << "page " << i << " starts " << x.firstPara << "/" << x.firstLine << " end " << x.textEnd
                << " vs " << y.firstPara << "/" << y.firstLine << " end " << y.textEnd << "; ";
    }
    if (a.paras.size() != b.paras.size()) out << "paragraphs " << a.paras.size() << " vs " << b.paras.size() << "; ";
    for (std::size_t i = 0; i < std::min(a.paras.size(), b.paras.size()); ++i) {
        const auto &x = a.paras[i], &y = b.paras[i];
        if (x.top != y.top || x.bottom != y.bottom)
            out << "para " << i << " top/bottom " << x.top << "/" << x.bottom << " vs " << y.top << "/" << y.bottom
                << "; ";
        if (x.starts != y.starts) out << "para " << i << " line starts differ; ";
        else if (x.heights != y.heights) out << "para " << i << " line heights differ; ";
    }
    return out.str();
}

// A random small page (body 40 to 70 mm high, widow and orphan control on
// or off), so that pages break often; the idle steps that lay it out are
// the caller's.
inline void applyRandomSmallPage(qDocEditor& ed, std::mt19937& rng) {
    qDocEditor::qPageFormatChoice c = ed.currentPageFormat();
    c.height = 90 + int(rng() % 31);
    c.width = 120 + int(rng() % 60);
    c.left = c.right = 20;
    c.avoidWidows = int(rng() % 2);
    c.avoidOrphans = int(rng() % 2);
    ed.formatPageApply(c);
}

}  // namespace layoutshot
