// Layout of a 1,000-page document: 20,000 paragraphs of mixed fonts, bold
// runs, tabs and fields laid out and paginated with breakParagraphLines,
// with the extent calls per line and the fonts made; then the relayout
// after editing one paragraph (re-measured, the paragraphs after it placed
// with their kept lines until the new layout meets the old one) at 1,000,
// 5,000 and 20,000 paragraphs (median and mean of 760 edits). With --rtf PATH it also writes the same
// document as RTF, for bench/layout_vs_soffice.sh.
//
// Run in a gcc Release build: QT_QPA_PLATFORM=offscreen ./layout_bench
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/layout_doc_text.h"
#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/lines/qlayoutstate.h"
#include "docmodel/lines/qlinemeasure.h"
#include "docmodel/lines/qparalayout.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "docmodel/qparawriters.h"
#include "docmodel/qrtfout.h"
#include "docmodel/qstyletable.h"
#include "platform/qt/qfontserver.h"
#include "platform/qt/zbitmap.h"
#include "platform/qt/zdisplay.h"

namespace {

using layoutdoc::makeText;

using Clock = std::chrono::steady_clock;

constexpr double kPageHeight = 297, kTop = 25.4, kBottom = 25.4;

struct Doc {
    qDocInfo info;
    zBitmap surface{8, 8};
    std::unique_ptr<zBitmapDisplay> screen;
    std::vector<std::unique_ptr<qEditLine>> paras;
    // Per paragraph: the page its first line stands on.
    std::vector<int> pageOf;
    int pages = 0;

    explicit Doc(unsigned n) {
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        // The window a document pane shows: an image at 96 dpi.
        screen = std::make_unique<zBitmapDisplay>(surface);
        attachDocumentDisplays(info, screen.get());
        info.pageWidth = 210;
        info.leftMargin = info.rightMargin = 25;
        info.tabInterval = 12.7;
        for (int s = 0; s < 2; ++s) {
            qStyleAttr& st = s == 0 ? info.styleTable.defaultStyle : info.styleTable.style(0);
            st.chars = qCharAttr{1, 12, 0, 0, 0x2A};
            st.para.base = qParaAttrBase{0x0A, 0, 6, 0, 0, 0.f, 0.f, 0.f};
        }
        info.colorTable.findOrAdd(qRgb{0, 0, 0, 0});
        for (unsigned i = 0; i < n; ++i) {
            auto l = std::make_unique<qEditLine>();
            std::string t = makeText(i);
            l->assignBytes(t.data(), int(t.size()));
            auto* ps = new qParaSpec;
            if (i % 7 == 3) ps->para.base.align = 3;  // justified
            l->info = ps;
            paras.push_back(std::move(l));
        }
        pageOf.assign(n, 0);
    }

    void startPage(qLayoutState& st, int page) {
        st.pageBottom = page * kPageHeight + kPageHeight - kBottom;
        st.nextPageTop = (page + 1) * kPageHeight + kTop;
    }

    // Lays out paragraphs from `from` (its old top and page) on; in mode 1
    // after the first, stops when a paragraph starts where it did before.
    // Returns the paragraphs laid out.
    int layout(unsigned from, bool relayout) {
        qLayoutState st;
        st.docInfo = &info;
        st.paginate = 1;
        st.widowControl = st.orphanControl = 1;
        st.stopPara = relayout ? int32_t(from) : 1 << 30;
        int page = relayout ? pageOf[from] : 0;
        startPage(st, page);
        double top = relayout ? paraSpecOf(*paras[from])->top : kTop;
        st.lineTop = st.curY = top;
        bool atTop = !relayout;
        int done = 0;
        for (unsigned i = from; i < paras.size(); ++i) {
            qParaSpec* ps = paraSpecOf(*paras[i]);
            if (relayout && i > from && std::fabs(ps->top - st.lineTop) < 0.005 && pageOf[i] == page) break;
            st.paraIndex = int32_t(i);
            st.lineIndex = 0;
            st.lineEnd = 0;
            st.mode = (relayout && i > from) ? 1 : 4;
            st.firstLineOnPage = atTop ? 0 : -1;
            atTop = false;
            pageOf[i] = page;
            for (int guard = 0; guard < 1000; ++guard) {
                breakParagraphLines(*paras[i], st);
                if (!st.pageFull) break;
                ++page;
                if (st.lineIndex == 0) pageOf[i] = page;
                startPage(st, page);
                st.firstLineOnPage = st.lineIndex;
                st.curY = st.lineTop = (page * kPageHeight) + kTop;
                st.lineEnd = 0;
            }
            ++done;
        }
        if (!relayout) pages = page + 1;
        return done;
    }

    long lines() const {
        long n = 0;
        for (const auto& p : paras)
            for (qDocLine* l = paraSpecOf(*p)->lines; l; l = l->next) ++n;
        return n;
    }

    bool writeRtf(const char* path) {
        std::FILE* f = std::fopen(path, "wb");
        if (!f) return false;
        qRtfOut out(f);
        qFaceFacts facts = faceFactsOf(screen.get());
        out.write("{\\rtf1\\ansi\\deflang1033\\deff0");
        info.fontTable.writeRtf(out, facts, facts);
        info.colorTable.writeRtf(out);
        info.styleTable.writeRtf(out);
        out.write("\\paperw11906\\paperh16838\\margl1417\\margr1417\\margt1440\\margb1440\\widowctrl\\sectd\n");
        qRtfParaState state;
        for (std::size_t i = 0; i < paras.size(); ++i) {
            if (i) out.put('\n');
            writeParaRtf(*paras[i], out, nullptr, info.styleTable, state);
        }
        out.write("}\n");
        bool ok = out.flush();
        std::fclose(f);
        return ok;
    }
};

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The edit: a sentence more at the start of a paragraph (a line more),
// then taken out again; each relayout timed. The paragraphs edited are the
// same ones, among the first thousand, at every document size, so the
// figures compare the cost of one edit as the document grows behind it.
double relayoutMicros(unsigned n, double& placed) {
    Doc doc(n);
    doc.layout(0, false);
    const std::string extra = "An inserted sentence that is long enough to need a further line of its own here. ";
    const int reps = 40;
    long touched = 0, count = 0;
    std::vector<double> times;
    for (unsigned k = 20; k < 400; k += 20) {
        qEditLine& p = *doc.paras[k];
        std::string original(p.text, std::size_t(p.length));
        for (int r = 0; r < reps; ++r) {
            std::string t = (r % 2 == 0) ? extra + original : original;
            p.assignBytes(t.data(), int(t.size()));
            auto t0 = Clock::now();
            int laid = doc.layout(k, true);
            touched += laid;
            times.push_back(seconds(t0, Clock::now()));
            ++count;
        }
    }
    placed = double(touched) / double(count);
    // The median edit: the machine is shared, single edits take microseconds.
    std::sort(times.begin(), times.end());
    double mean = 0;
    for (double t : times) mean += t;
    std::printf("  (mean %.1f us) ", mean / double(times.size()) * 1e6);
    return times[times.size() / 2] * 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const char* rtfPath = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--rtf")) rtfPath = argv[i + 1];

    {
        Doc doc(20000);
        long calls0 = measureLineExtentCalls();
        auto t0 = Clock::now();
        doc.layout(0, false);
        auto t1 = Clock::now();
        long lines = doc.lines();
        double s = seconds(t0, t1);
        std::printf("layout: %zu paragraphs, %ld lines, %d pages in %.3f s: %.2f us per paragraph\n",
                    doc.paras.size(), lines, doc.pages, s, s / double(doc.paras.size()) * 1e6);
        std::printf("extent calls per line: %.2f; fonts made: measuring %ld, screen %ld\n",
                    double(measureLineExtentCalls() - calls0) / double(lines), doc.info.printerFonts->fontsMade(),
                    doc.info.screenFonts->fontsMade());
        // A second pass over the same paragraphs: fonts cached, records reused.
        auto t2 = Clock::now();
        doc.layout(0, false);
        auto t3 = Clock::now();
        std::printf("layout again: %.2f us per paragraph\n", seconds(t2, t3) / double(doc.paras.size()) * 1e6);
        if (rtfPath) std::printf("rtf: %s %s\n", rtfPath, doc.writeRtf(rtfPath) ? "written" : "FAILED");
    }
    for (unsigned n : {1000u, 5000u, 20000u}) {
        double placed = 0;
        double us = relayoutMicros(n, placed);
        std::printf("relayout after one edit at %u paragraphs: %.1f us (%.1f paragraphs laid out on average)\n", n,
                    us, placed);
    }
    return 0;
}
