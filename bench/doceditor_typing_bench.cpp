// Typing into the document editor against QTextEdit, in a real 1600 x 1000
// pane at 96 dpi, offscreen, on the document-model benchmarks' document
// (20 paragraphs a page of mixed fonts, bold runs, tabs and fields; 100,
// 1,000 and 5,000 pages, fully paginated first):
// - a character typed on page 500 (the middle page of the 100-page one):
//   the key event sent to the pane's surface, the editor's idle steps until
//   layout has finished, and the window's invalid parts painted - median
//   and slowest of 200 keys; the peer gets the same key event and a
//   synchronous repaint of its viewport;
// - bold over the whole document and its Undo: the time to the end of the
//   rewrite (the peer: the char-format merge) and to the end of the
//   relayout (the peer: its layout forced down to the last block).
//
// Run in a gcc Release build: QT_QPA_PLATFORM=offscreen ./doceditor_typing_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The document model's headers come before Qt's: Qt's qRgb function would
// hide the colour record of the same name.
#include "bench/doceditor_bench_util.h"
#include "bench/layout_doc_text.h"
#include "doceditor/editor/qdocattrcodes.h"
#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocoptions.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qstyletable.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zpane.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QWindow>

namespace {

using Clock = std::chrono::steady_clock;
double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

constexpr int kWidth = 1600, kHeight = 1000, kKeys = 200;

struct Times {
    double median = 0, slowest = 0;
};

Times summary(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t.back()};
}

void showExposed(QWidget* w) {
    w->show();
    for (int i = 0; i < 1000 && !(w->windowHandle() && w->windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Ours {
    std::unique_ptr<qDocEditor> ed;
    int body = 0;

    explicit Ours(unsigned paragraphs) {
        ed = makeBenchEditor(paragraphs);
        ed->setFocus();
        body = ed->bodyStart();
        ed->relayoutSection(DOC_SECTION_BODY);
        drain();
    }
    void drain() {
        drainEditor(*ed);
        ed->updateWindowNow();
    }
    // The caret at the fifth paragraph of a page, after its eighth byte.
    void caretOnPage(int page) {
        const int para = ed->pages.pageAt(page).firstPara + 4;
        ed->placeCaretAt(para, 8);
        ed->ensureCaretVisible();
        drain();
    }
    Times typeKeys() {
        QWidget* surface = zPaneSurface(ed.get());
        const int para = ed->caretInfo.caretPara, before = ed->lineLength(para);
        std::vector<double> t;
        for (int k = 0; k < kKeys; ++k) {
            const char c = char('a' + k % 26);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A + k % 26, Qt::NoModifier, QString(QChar(c)));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + k % 26, Qt::NoModifier, QString(QChar(c)));
            auto t0 = Clock::now();
            QApplication::sendEvent(surface, &press);
            while (ed->idleStep()) {
            }
            ed->updateWindowNow();
            t.push_back(ms(t0, Clock::now()));
            QApplication::sendEvent(surface, &release);
        }
        if (ed->lineLength(para) != before + kKeys) std::printf("  (typed text missing)\n");
        return summary(t);
    }
    // Bold over the body and its Undo: rewrite (replay) and relayout ends.
    void boldAll(double& rewrite, double& relayout, double& undoReplay, double& undoRelayout) {
        int last = body;
        while (ed->paraSpec(last + 1)) ++last;
        ed->placeCaretAt(body, 0);
        ed->anchorSelection();
        ed->placeCaretAt(last, ed->lineLength(last));
        ed->setMovingEnd();
        ed->updateSelection();
        drain();
        auto total = [&] {
            long n = 0;
            for (int p = body; ed->paraSpec(p); ++p) n += ed->lineLength(p);
            return n;
        };
        const long plain = total();
        int mask = 0;
        ed->formatBarState[BAR_BOLD] = 0;
        auto t0 = Clock::now();
        ed->setFormatBold(1, mask);
        ed->applyCharAttrs(mask);
        auto t1 = Clock::now();
        drain();
        auto t2 = Clock::now();
        rewrite = ms(t0, t1);
        relayout = ms(t0, t2);
        const long bolded = total();
        t0 = Clock::now();
        if (!ed->undo(0)) std::printf("  (nothing undone)\n");
        t1 = Clock::now();
        drain();
        t2 = Clock::now();
        undoReplay = ms(t0, t1);
        undoRelayout = ms(t0, t2);
        if (bolded == plain || total() != plain) std::printf("  (bold not applied or not taken back)\n");
    }
};

// The same paragraphs with the same formats in QTextEdit: Arial 12 with
// the font and size codes, the bold runs, a tab for the tab element, the
// fields' texts and every seventh paragraph justified.
struct Peer {
    std::unique_ptr<QTextEdit> ed;

    explicit Peer(unsigned paragraphs) {
        ed = std::make_unique<QTextEdit>();
        ed->resize(kWidth, kHeight);
        ed->setUndoRedoEnabled(false);
        QTextDocument* doc = ed->document();
        QTextCursor c(doc);
        QTextCharFormat base;
        base.setFontFamilies({"Arial"});
        base.setFontPointSize(12);
        QTextBlockFormat block;
        block.setBottomMargin(6);
        for (unsigned i = 0; i < paragraphs; ++i) {
            QTextBlockFormat bf = block;
            if (i % 7 == 3) bf.setAlignment(Qt::AlignJustify);
            if (i) c.insertBlock(bf, base);
            else c.setBlockFormat(bf);
            const std::string t = layoutdoc::makeText(i);
            QTextCharFormat f = base;
            std::string run;
            auto flush = [&] {
                if (!run.empty()) c.insertText(QString::fromLatin1(run.data(), int(run.size())), f);
                run.clear();
            };
            for (std::size_t k = 0; k < t.size(); ++k) {
                const unsigned char b = uint8_t(t[k]);
                if (b >= 1 && b <= 5) {
                    flush();
                    const unsigned char op = uint8_t(t[k + 1]);
                    if (b == 1) f.setFontFamilies({op == 32 ? "Times New Roman" : "Arial"});
                    if (b == 2) f.setFontPointSize(op - 32);
                    if (b == 3) f.setFontWeight((op & 0x30) == 0x10 ? QFont::Bold : QFont::Normal);
                    k += 2;
                } else if (b == 9) {
                    run += '\t';
                    k += 5;
                } else if (b == 15 || b == 26) {
                    ++k;
                    if (b == 26) run += '1';
                    while (k < t.size() && t[k] != 0) run += t[k++];
                } else {
                    run += char(b);
                }
            }
            flush();
        }
        ed->setUndoRedoEnabled(true);
        showExposed(ed.get());
        ed->setFocus();
    }
    void layoutAll() {
        QTextDocument* doc = ed->document();
        doc->documentLayout()->blockBoundingRect(doc->lastBlock());
        ed->viewport()->repaint();
    }
    void caretAtBlock(int block) {
        QTextCursor c(ed->document()->findBlockByNumber(block));
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 8);
        ed->setTextCursor(c);
        ed->ensureCursorVisible();
        layoutAll();
    }
    Times typeKeys() {
        std::vector<double> t;
        for (int k = 0; k < kKeys; ++k) {
            const char c = char('a' + k % 26);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A + k % 26, Qt::NoModifier, QString(QChar(c)));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + k % 26, Qt::NoModifier, QString(QChar(c)));
            auto t0 = Clock::now();
            QApplication::sendEvent(ed.get(), &press);
            QCoreApplication::sendPostedEvents(ed->window(), QEvent::UpdateRequest);
            ed->viewport()->repaint();
            t.push_back(ms(t0, Clock::now()));
            QApplication::sendEvent(ed.get(), &release);
        }
        return summary(t);
    }
    void boldAll(double& rewrite, double& relayout, double& undoReplay, double& undoRelayout) {
        QTextCursor c(ed->document());
        c.select(QTextCursor::Document);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        auto t0 = Clock::now();
        c.mergeCharFormat(bold);
        auto t1 = Clock::now();
        layoutAll();
        auto t2 = Clock::now();
        rewrite = ms(t0, t1);
        relayout = ms(t0, t2);
        t0 = Clock::now();
        ed->document()->undo();
        t1 = Clock::now();
        layoutAll();
        t2 = Clock::now();
        undoReplay = ms(t0, t1);
        undoRelayout = ms(t0, t2);
    }
};

}  // namespace

int main() {
    zApp::instance();
    qDocEditorEnv& env = docEditorEnv();
    env.dpiX = env.dpiY = 96;
    env.options.viewRuler = 1;
    for (unsigned pages : {100u, 1000u, 5000u}) {
        const unsigned paragraphs = pages * 20;
        double ourBuild = 0, peerBuild = 0;
        auto t0 = Clock::now();
        Ours ours(paragraphs);
        ourBuild = ms(t0, Clock::now());
        const int page = std::min<int>(499, ours.ed->pages.pageCount / 2);
        ours.caretOnPage(page);
        const int block = ours.ed->caretInfo.caretPara - ours.body;
        const Times ourKeys = ours.typeKeys();
        double r = 0, l = 0, ur = 0, ul = 0;
        ours.boldAll(r, l, ur, ul);
        std::printf("%u paragraphs, %d pages (built and paginated in %.0f ms), typing on page %d:\n", paragraphs,
                    ours.ed->pages.pageCount, ourBuild, page + 1);
        std::printf("  document editor: key to painted pixels median %.3f ms, slowest %.3f ms (%d keys)\n",
                    ourKeys.median, ourKeys.slowest, kKeys);
        std::printf("  document editor: bold over all: rewrite %.1f ms, relayout done %.1f ms; undo: replay %.1f ms, "
                    "relayout done %.1f ms\n",
                    r, l, ur, ul);
        ours.ed.reset();

        t0 = Clock::now();
        Peer peer(paragraphs);
        peerBuild = ms(t0, Clock::now());
        peer.caretAtBlock(block);
        const Times peerKeys = peer.typeKeys();
        peer.boldAll(r, l, ur, ul);
        std::printf("  QTextEdit (built in %.0f ms): key to painted pixels median %.3f ms, slowest %.3f ms\n", peerBuild,
                    peerKeys.median, peerKeys.slowest);
        std::printf("  QTextEdit: bold over all: merge %.1f ms, layout done %.1f ms; undo: %.1f ms, layout done "
                    "%.1f ms\n",
                    r, l, ur, ul);
        std::fflush(stdout);
    }
    return 0;
}
