// The document editor's painting and printing on a real 1600 x 1000 pane at
// 96 dpi, with the layout benchmarks' pages of mixed fonts (font and size
// codes, bold runs, tabs, fields): a full repaint of the window (median
// and slowest of 50); a Right arrow key with the format bar's sync and the
// caret's repaint (median of 400), with the largest rectangle it repainted;
// and 100 pages printed to a 600-dpi PDF through the print manager's job,
// against QTextDocument::print of the same text and character formats to
// QPdfWriter in the same run (best of three each, the machine is shared).
//
// Run in a gcc Release build: QT_QPA_PLATFORM=offscreen ./doceditor_paint_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/doceditor_bench_util.h"
#include "bench/layout_doc_text.h"
#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocoptions.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zdisplay.h"
#include "ui/qprintmanager.h"

// Last: Qt's qRgb function would hide our colour record's name.
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Records every rectangle the pane paints.
class PaintEditor : public qDocEditor {
public:
    explicit PaintEditor(zWindow* parent) : qPane(parent), qDocEditor(parent) {}
    int draw(const zRect& r) override {
        rects.push_back(r);
        return qDocEditor::draw(r);
    }
    std::vector<zRect> rects;
};

// Counts the pages the peer prints.
class CountingWriter : public QPdfWriter {
public:
    using QPdfWriter::QPdfWriter;
    bool newPage() override {
        ++pages;
        return QPdfWriter::newPage();
    }
    int pages = 1;
};

struct Bench {
    std::unique_ptr<PaintEditor> ed;

    explicit Bench(unsigned paragraphs) : ed(makeBenchEditor<PaintEditor>(paragraphs)) {
        ed->relayoutSection(DOC_SECTION_BODY);
        drainEditor(*ed);
        ed->setFocus();
        zApp::instance().processEvents();
    }
};

// The peer's document: the same paragraphs with their fonts, sizes and
// bold runs; tabs as tab characters, fields as their numbers.
void fillPeer(QTextDocument& doc, unsigned paragraphs) {
    QTextCursor c(&doc);
    QFont arial("Arial"), times("Times New Roman");
    for (unsigned i = 0; i < paragraphs; ++i) {
        if (i) c.insertBlock();
        const std::string t = layoutdoc::makeText(i);
        QTextCharFormat f;
        f.setFont(arial);
        f.setFontPointSize(12);
        std::string run;
        auto flush = [&] {
            if (!run.empty()) c.insertText(QString::fromLatin1(run.data(), int(run.size())), f);
            run.clear();
        };
        for (std::size_t k = 0; k < t.size(); ++k) {
            const unsigned char b = static_cast<unsigned char>(t[k]);
            if (b >= 32) {
                run.push_back(char(b));
                continue;
            }
            flush();
            if (b == 1) {
                const qreal size = f.fontPointSize();
                f.setFont(t[k + 1] - 32 == 0 ? times : arial);
                f.setFontPointSize(size);
            }
            if (b == 2) f.setFontPointSize(t[k + 1] - 32);
            if (b == 3) f.setFontWeight((t[k + 1] & 0x30) == 0x10 ? QFont::Bold : QFont::Normal);
            if (b <= 5) k += 2;
            else if (b == 9) {
                run = "\t";
                flush();
                while (t[k] != '\0') ++k;
            } else if (b == 15 || b == 26) {
                std::size_t e = k + 1;
                while (e < t.size() && t[e] != '\0') ++e;
                run = b == 26 ? "1" : t.substr(k + 1, e - k - 1);
                flush();
                k = e;
            }
        }
        flush();
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main() {
    zApp::instance();
    qDocEditorEnv& env = docEditorEnv();
    env.dpiX = env.dpiY = 96;
    env.options.viewRuler = 0;
    env.options.viewMargins = 1;

    // A page and a half of window: 100 pages of document.
    Bench b(2000);
    std::printf("document: %d pages\n", b.ed->pages.pageCount);

    // Full repaints.
    std::vector<double> full;
    const long paints = b.ed->paints, drawn = b.ed->paragraphsDrawn;
    for (int i = 0; i < 50; ++i) {
        auto t0 = Clock::now();
        b.ed->repaintAll();
        full.push_back(ms(t0, Clock::now()));
    }
    std::printf("full repaint 1600x1000: median %.2f ms, slowest %.2f ms (target < 8 ms); %ld paints, %.0f "
                "paragraphs drawn each\n",
                median(full), *std::max_element(full.begin(), full.end()), b.ed->paints - paints,
                double(b.ed->paragraphsDrawn - drawn) / 50);

    // Arrow keys with the bar's sync; the rectangles they repaint.
    b.ed->placeCaretAt(b.ed->pages.pageAt(0).firstPara + 2, 0);
    std::vector<double> keys;
    int largest = 0;
    for (int i = 0; i < 400; ++i) {
        b.ed->rects.clear();
        auto t0 = Clock::now();
        b.ed->moveCaretRight(0);
        keys.push_back(ms(t0, Clock::now()));
        for (const zRect& r : b.ed->rects) largest = std::max(largest, (r.right - r.left) * (r.bottom - r.top));
    }
    std::printf("Right arrow with format-bar sync: median %.3f ms, slowest %.3f ms (target < 1 ms); largest "
                "repainted rectangle %d pixels\n",
                median(keys), *std::max_element(keys.begin(), keys.end()), largest);

    // Printing 100 pages to PDF, and the peer.
    qPrintManager manager(std::make_unique<qPrinterDisplay>("/tmp/doceditor_paint_bench_printer.pdf"));
    setPrintManager(&manager);
    double ours = 1e30, peer = 1e30;
    int printed = 0;
    for (int r = 0; r < 3; ++r) {
        b.ed->setPrintRange(0, 0, 0, 99);
        zPdfDisplay pdf("/tmp/doceditor_paint_bench.pdf", 210, 297, 600);
        auto t0 = Clock::now();
        printed = manager.createPrintJobOn(pdf, b.ed.get(), "Document: bench", 0);
        ours = std::min(ours, ms(t0, Clock::now()));
    }
    // The peer prints the paragraphs of the same 100 pages.
    QTextDocument doc;
    fillPeer(doc, unsigned(b.ed->pages.pageAt(100).firstPara - b.ed->bodyStart()));
    int peerPages = 0;
    for (int r = 0; r < 3; ++r) {
        CountingWriter w(QStringLiteral("/tmp/doceditor_paint_bench_peer.pdf"));
        w.setResolution(600);
        w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(25, 25.4, 25, 25.4),
                                    QPageLayout::Millimeter));
        auto t0 = Clock::now();
        doc.print(&w);
        peer = std::min(peer, ms(t0, Clock::now()));
        peerPages = w.pages;
    }
    setPrintManager(nullptr);
    std::printf("printing %d pages to a 600-dpi PDF: %.1f ms, %.2f ms a page (target < 30 ms); "
                "QTextDocument::print, %d pages: %.1f ms, %.2f ms a page; ratio %.2f a page\n",
                printed, ours, ours / std::max(printed, 1), peerPages, peer, peer / std::max(peerPages, 1),
                (ours / std::max(printed, 1)) / (peer / std::max(peerPages, 1)));
    return 0;
}
