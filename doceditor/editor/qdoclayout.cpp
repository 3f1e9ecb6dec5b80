// The document editor's incremental layout: a pass started from a relayout
// request and advanced one step per idle call. Each step lets the line
// engine (breakParagraphLines) lay out paragraph after paragraph, breaks
// the body into pages - the engine decides widows, orphans and keeping a
// paragraph together, the editor pulls a keep-with-next paragraph over -
// keeps the page table, stops early once a paragraph lands where it stood
// before, and repaints what changed in the window: lines laid out anew are
// redrawn, text that only moved is scrolled. Leans on the line engine, the
// page table and the view geometry.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocoptions.h"
#include "docmodel/lines/qparalayout.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparaquery.h"
#include "ui/qstatusbar.h"

namespace {

// Positions are compared to 0.01 mm.
long hundredths(double y) { return long(std::floor((y + 0.005) * 100)); }

// The page entry's flags, in their order.
enum { kWidowMoved, kOrphanMoved, kKeptTogether, kKeptWithNext, kHardBreak };

constexpr double kSectionBottom = 1000000.0;

// Pages a step lays out above the window before it yields: a pass from far
// above the window (an Undo near the top while the end is shown) would
// otherwise run over the whole document in one step.
constexpr int kPagesPerStepAbove = 8;

// A page's text top and text bottom, always by the same formula from the
// page's index: summed page by page they would pick up rounding of their
// own, and a pass that begins on a later page would place lines a little
// apart from one that ran down to it.
double textTopOf(int page, double pitch, const qDocInfo& info) { return page * pitch + info.topMargin; }
double textBottomOf(int page, double pitch, double pageHeight, const qDocInfo& info) {
    return page * pitch + pageHeight - info.bottomMargin;
}

}  // namespace

// ---------------------------------------------------------------- helpers

int qDocEditor::pixelRow(double y) const {
    return docInfo.deviceY + int(std::floor((y - docInfo.yOrigin) * docInfo.yScale));
}

double qDocEditor::rowToY(int row) const { return docInfo.yOrigin + (row + 0.5 - docInfo.deviceY) / docInfo.yScale; }

void qDocEditor::setPageStartLines() {
    qDocLayoutState& ls = layoutState;
    auto startIn = [&](int page) -> int32_t {
        if (page < 0 || page >= pages.pageCount) return -1;
        const qPageEntry& e = pages.pageAt(page);
        return e.firstLine >= 0 && e.firstPara == ls.layoutPara ? e.firstLine : -1;
    };
    if (ls.paginating) {
        ls.pageStartLine = startIn(ls.curPage);
        ls.nextPageStartLine = startIn(ls.curPage + 1);
    } else {
        ls.pageStartLine = ls.section && ls.section->firstPara == ls.layoutPara ? 0 : -1;
        ls.nextPageStartLine = -1;
    }
}

// ---------------------------------------------------------------- start

int qDocEditor::startLayout() {
    const qDocLayoutCursor rq = layoutCursor;
    qParaSpec* ps = paraSpec(rq.requestPara);
    if (!ps) return 0;
    qDocLayoutState& ls = layoutState;
    qLayoutState& st = lineLayout;
    ls = qDocLayoutState{};
    ls.layoutMode = rq.requestMode;
    ls.layoutPage = rq.requestPage;
    ls.layoutPara = rq.requestPara;
    ls.layoutLine = rq.requestLine;
    ls.lastBreakPara = rq.requestLastPara;
    ls.styleFilter = rq.requestStyle;
    ls.inHeader = rq.requestInHeader;
    ls.inFooter = rq.requestInFooter;
    ls.startPage = rq.requestPage;
    ls.startY = rq.requestY;
    layoutFailed = 0;
    ls.paginating = !ls.inHeader && !ls.inFooter;
    ls.pageCountAtStart = pages.pageCount;
    ls.pagePitch = view.viewPageHeight + view.pageGap;
    const double pitch = ls.pagePitch;
    double y = rq.requestY;
    ls.bandTop = ls.maxY = ls.dirtyTo = y;
    ls.shiftOld = ls.shiftNew = 0;
    ls.shifted = 0;

    qDocInfo* info = st.docInfo;
    st = qLayoutState{};
    st.docInfo = info;
    st.mode = int8_t(rq.requestMode);
    st.stopPara = rq.requestLastPara;
    st.styleFilter = rq.requestStyle;
    st.stopPos = rq.requestEndChar;
    st.widowControl = avoidWidows;
    st.orphanControl = avoidOrphans;
    st.paginate = ls.paginating;
    st.tracking = rq.requestMode > LAYOUT_PLACE;
    if (!ps->lines) ps->top = ps->bottom = y;

    if (ls.paginating) {
        if (ls.layoutPage >= pages.pageCount) ls.layoutPage = std::max(pages.pageCount - 1, 0);
        ls.curPage = ls.layoutPage;
        double k = textTopOf(ls.layoutPage, pitch, docInfo);
        ls.nextPageTop = textTopOf(ls.layoutPage + 1, pitch, docInfo);
        // Restart on the previous page when this page's first lines were
        // decided by the page before (a pulled paragraph, lines moved for
        // widows, orphans or keeping together): the edit may let them go
        // back. A page begun by a page break never goes back. Once more
        // when the page gone back to begins with the paragraph before,
        // pulled over by this one (which then went on to the next page):
        // that pull was decided by this paragraph too.
        for (int round = 0; round < 2; ++round) {
            const qPageEntry& e = pages.pageAt(ls.layoutPage);
            if (ls.layoutPage <= 0 || e.pageFlags[kHardBreak] || e.firstLine < 0) break;
            bool decided = false;
            bool pulled = e.pageFlags[kKeptWithNext] && ls.layoutPara == e.firstPara + 1;
            if (round > 0 && (!pulled || ls.layoutLine > 0)) break;
            if (pulled) {
                decided = paraSpec(e.firstPara) != nullptr;
            } else if (ls.layoutPara == e.firstPara) {
                int moved = (e.pageFlags[kWidowMoved] ? 1 : 0) + (e.pageFlags[kOrphanMoved] ? 1 : 0);
                // A paragraph pulled over for keep-with-next may stay
                // behind after any change of its own.
                decided = e.pageFlags[kKeptTogether] || e.pageFlags[kKeptWithNext] ||
                          (ls.layoutLine >= e.firstLine && ls.layoutLine <= e.firstLine + moved);
            }
            if (!decided) break;
            const qPageEntry& prev = pages.pageAt(ls.layoutPage - 1);
            double carried = prev.y + (y - k);
            double prevBottom = textBottomOf(ls.layoutPage - 1, pitch, view.viewPageHeight, docInfo);
            // Also when the page before is full to its bottom: a paragraph
            // kept with the next one is pulled over, or left behind,
            // without room being made.
            if (hundredths(carried) > hundredths(prevBottom)) break;
            ls.movedBack = 1;
            ls.curPage = ls.layoutPage - 1;
            --ls.layoutPage;
            st.tracking = 1;
            ls.bandTop = prev.y;
            auto carry = [&](int32_t para, double top, double bottom) {
                const int i = ls.carriedCount++;
                ls.carriedPara[i] = para;
                ls.carriedTop[i] = top;
                ls.carriedBottom[i] = bottom;
            };
            if (pulled) {
                qParaSpec* p = paraSpec(e.firstPara);
                double shift = prev.y - k;
                carry(e.firstPara, prev.y, p->bottom + shift);
                if (ls.layoutLine > 0) carry(ls.layoutPara, p->bottom + shift, ps->bottom);
            } else if (ls.layoutLine > 0 && e.firstLine == 0) {
                carry(ls.layoutPara, prev.y, ps->bottom);
            }
            y = carried;
            k = textTopOf(ls.layoutPage, pitch, docInfo);
            if (pulled) break;
        }
        ls.textBottom = textBottomOf(ls.layoutPage, pitch, view.viewPageHeight, docInfo);
        ls.nextTextTop = textTopOf(ls.layoutPage + 1, pitch, docInfo);
    } else {
        ls.section = ls.inHeader ? headerSectionOf(ls.layoutPage) : footerSectionOf(ls.layoutPage);
        ls.curPage = -1;
        ls.textBottom = kSectionBottom;
        ls.nextTextTop = ls.nextPageTop = pitch;
    }
    st.lineIndex = ls.layoutLine;
    st.lineTop = st.curY = st.prevLineTop = st.prevPrevLineTop = y;
    st.oldY = st.newDirtyY = st.oldDirtyY = y;
    st.pageBottom = ls.textBottom;
    st.nextPageTop = ls.nextTextTop;
    st.oldPageLimit = ls.textBottom;
    st.pageStep = pitch;
    st.oldBreakCount = -1;
    if (ls.movedBack) ls.bandTop = std::min(ls.bandTop, y);
    ls.maxY = ls.dirtyTo = y;
    setPageStartLines();
    ls.placeCaretPending = rq.requestMode != LAYOUT_STYLE && rq.requestMode != LAYOUT_SECTION;
    passParagraphs = 0;
    passSteps = 0;
    passEarlyStop = 0;
    relayoutRequested = 1;
    // A new pass drops the selected object (its frame and the arrow go
    // with it) unless one waits to be selected.
    if (pendingObjectIndex < 0) deselectObject();
    setIdleActive(1);
    return 1;
}

// ---------------------------------------------------------------- one step

void qDocEditor::layoutVisible() {
    qDocLayoutState& ls = layoutState;
    qLayoutState& st = lineLayout;
    if (passSteps == 0) {
        for (int i = 0; i < ls.carriedCount; ++i)
            if (qParaSpec* p = paraSpec(ls.carriedPara[i])) {
                p->top = ls.carriedTop[i];
                p->bottom = ls.carriedBottom[i];
            }
        ls.carriedCount = 0;
    }
    ++passSteps;
    zRect area = textArea();
    visibleTop = rowToY(area.top);
    visibleBottom = rowToY(area.bottom);
    bool endStep = false;
    bool atEnd = false;
    int pagesThisStep = 0;
    while (!ls.finished && !endStep) {
        qEditLine* rec = ls.layoutPara >= 0 && ls.layoutPara < lineCount() ? lineAt(ls.layoutPara) : nullptr;
        qParaSpec* ps = rec ? paraSpecOf(*rec) : nullptr;
        if (!ps) {
            // A missing record ends the pass as the end of the text.
            atEnd = true;
            ls.finished = 1;
            break;
        }
        const int modeBefore = st.mode;
        const double oldTop = ps->top;
        const bool resumed = ls.layoutLine > 0;
        st.paraIndex = ls.layoutPara;
        st.lineIndex = ls.layoutLine;
        st.firstLineOnPage = ls.pageStartLine;
        st.pageBottom = ls.textBottom;
        st.nextPageTop = ls.nextTextTop;
        breakParagraphLines(*rec, st);
        ls.layoutMode = st.mode;
        ls.layoutChar = st.lineEnd;
        if (!st.paraDone && !st.pageFull) {
            // The engine could not get a line record: the pass ends here.
            layoutFailed = 1;
            ls.finished = 1;
            break;
        }
        // What the window must show again: lines laid out anew are
        // redrawn; a paragraph placed with its old lines only moved, and
        // so does everything after it while the shift stays the same.
        if (modeBefore != 1 || st.tracking) {
            ls.dirtyTo = std::max(ls.dirtyTo, st.pageFull ? ls.textBottom : st.lineTop);
        } else if (!resumed && hundredths(ps->top) != hundredths(oldTop)) {
            double shift = ps->top - oldTop;
            if (!ls.shifted) {
                ls.shifted = 1;
                ls.shiftOld = oldTop;
                ls.shiftNew = ps->top;
            } else if (hundredths(ls.shiftNew - ls.shiftOld) != hundredths(shift)) {
                ls.dirtyTo = std::max(ls.dirtyTo, st.pageFull ? ls.textBottom : st.lineTop);
            }
        }
        if (st.mode == LAYOUT_PLACE && modeBefore != 1) st.tracking = 0;

        if (st.paraDone) {
            ++passParagraphs;
            const int keeps = paraKeepsWithNext(*rec, docInfo.styleTable);
            ls.layoutLine = 0;
            ++ls.layoutPara;
            ls.layoutChar = 0;
            st.lineEnd = 0;
            ls.maxY = std::max(ls.maxY, st.lineTop);
            qEditLine* nrec = ls.layoutPara < lineCount() ? lineAt(ls.layoutPara) : nullptr;
            qParaSpec* nspec = nrec ? paraSpecOf(*nrec) : nullptr;
            if (!nspec) {
                atEnd = true;
                ls.finished = 1;
            } else {
                if (!nspec->lines && st.mode < LAYOUT_PARAGRAPHS) {
                    st.mode = LAYOUT_PARAGRAPHS;
                    ls.layoutMode = LAYOUT_PARAGRAPHS;
                    st.tracking = 1;
                }
                setPageStartLines();
                // Early stop: past the edited part, the next paragraph
                // stands where it stood, so does everything after it.
                if (st.mode == LAYOUT_PLACE && ls.layoutPara > relayoutFrom &&
                    !(keeps && !paraKeepsWithNext(*nrec, docInfo.styleTable))) {
                    long n = hundredths(st.lineTop);
                    if (n == hundredths(ls.maxY)) {
                        if (nspec->top == st.lineTop) {
                            ls.finished = 1;
                            passEarlyStop = 1;
                        } else if (ls.paginating && hundredths(nspec->top) == hundredths(ls.nextTextTop)) {
                            // It began the next page before: the rest of
                            // this page is shown again.
                            ls.dirtyTo = std::max(ls.dirtyTo, ls.textBottom);
                        }
                    }
                }
            }
        }

        if (ls.paginating && !st.pageFull && (st.lineTop > visibleBottom || ls.finished)) repaintLayoutBand();

        if (st.pageFull && ls.paginating && !ls.finished) {
            ls.nextPageLine = st.lineIndex;
            const bool nextExists = ls.layoutPage + 1 < pages.pageCount;
            const int32_t oldFirstPara = nextExists ? pages.pageAt(ls.layoutPage + 1).firstPara : -1;
            const int32_t oldFirstLine = nextExists ? pages.pageAt(ls.layoutPage + 1).firstLine : -2;
            if (!nextLayoutPage()) {
                layoutFailed = 1;
                ls.finished = 1;
                repaintLayoutBand();
                break;
            }
            // A pass moved back one page that breaks where the page began
            // before has only confirmed the old break.
            const qPageEntry& np = pages.pageAt(ls.layoutPage);
            bool oldBreak = ls.movedBack && ls.layoutPage < ls.startPage + 1 && np.firstPara == oldFirstPara &&
                            np.firstLine == oldFirstLine;
            if (!oldBreak) {
                // Whatever changed on the ending page is shown down to its
                // text bottom: lines may have left it.
                if (ls.shifted || ls.dirtyTo > ls.bandTop) ls.dirtyTo = ls.textBottom;
                repaintLayoutBand();
                // The page's text now ends at the layout y (a pulled
                // paragraph took it back).
                if (st.lineTop > visibleBottom) endStep = true;
            }
            if (!beginPage()) {
                layoutFailed = 1;
                ls.finished = 1;
                break;
            }
            if (oldBreak) {
                ls.bandTop = ls.startY;
                ls.movedBack = 0;
            }
            if (++pagesThisStep >= kPagesPerStepAbove && st.lineTop < visibleTop) endStep = true;
        }
    }
    if (ls.placeCaretPending && caretInfo.caretPara < ls.layoutPara) {
        ls.placeCaretPending = 0;
        caretInfo.caretLine = -1;
        refreshCaret();
    }
    if (ls.finished) endPass(atEnd);
}

void qDocEditor::endPass(bool atEnd) {
    qDocLayoutState& ls = layoutState;
    qLayoutState& st = lineLayout;
    if (atEnd && ls.paginating) {
        if (ls.curPage >= 0 && ls.curPage < pages.pageCount) {
            qPageEntry& last = pages.pageAt(ls.curPage);
            // The text now ends higher up than it did: what stood below its
            // new end (a taller last line, say) is shown blank again.
            if (last.y > st.lineTop) ls.dirtyTo = std::max(ls.dirtyTo, std::min(last.y, ls.textBottom));
            last.y = st.lineTop;
        }
        // The pages after the last one with text go.
        if (pages.pageCount > ls.layoutPage + 1) {
            int firstDropped = ls.layoutPage + 1;
            while (pages.pageCount > firstDropped) pages.removeLastPage();
            repaintFromPage(firstDropped);
        }
    }
    // The count a whole pass showed by hundreds ends on its last page.
    if (ls.paginating && passCountsPages() && ls.layoutPage > 0 && (ls.layoutPage + 1) % 100 != 0)
        showPaginationProgress();
    if (ls.paginating) repaintLayoutBand();
    else repaintSectionAreas(ls.inHeader, ls.layoutPage);
    relayoutRequested = 0;
    layoutPending = 0;
    ls.lastBreakPara = -1;
    relayoutFrom = -1;
    if (pages.pageCount != ls.pageCountAtStart || view.rangePages != pages.pageCount) updateVerticalRange();
    if (pages.pageCount != ls.pageCountAtStart) {
        // The status line counts the pages there are now, not those of
        // the caret's last move.
        if (hasFocus() && !printing) showStatusPage(caretInfo.caretPage + 1, pages.pageCount);
    }
    if (ls.placeCaretPending) {
        ls.placeCaretPending = 0;
        caretInfo.caretLine = -1;
        refreshCaret();
    }
    // The selection's highlight follows text the pass moved.
    recomputeSelectionGeometry();
}

// ---------------------------------------------------------------- repainting

void qDocEditor::repaintLayoutBand() {
    qDocLayoutState& ls = layoutState;
    qLayoutState& st = lineLayout;
    if (!ls.paginating) return;
    zRect area = textArea();
    if (ls.shifted) {
        // Text below only moved: its pixels are moved, down to where the
        // page's text ended before.
        const qPageEntry& e = pages.pageAt(ls.curPage);
        double oldEnd = std::min(std::max(e.y, ls.shiftOld), ls.textBottom);
        int from = std::max(pixelRow(ls.shiftOld), area.top);
        int to = std::min(pixelRow(oldEnd) + 1, area.bottom);
        int dy = pixelRow(ls.shiftNew) - pixelRow(ls.shiftOld);
        if (dy != 0 && from < to) {
            ++layoutPixelScrolls;
            scrollWindowRows(from, to, dy);
        }
        ls.shifted = 0;
    }
    double top = std::min(ls.bandTop, st.lineTop);
    double bottom = std::min(ls.dirtyTo, ls.textBottom);
    if (bottom > top && top < visibleBottom) {
        int a = std::max(pixelRow(top), area.top);
        int b = std::min(pixelRow(bottom) + 1, area.bottom);
        if (a < b) {
            ++layoutBandRepaints;
            lastLayoutBand = zRect{area.left, a, area.right, b};
            repaintBand(lastLayoutBand);
        }
    }
    ls.bandTop = st.lineTop;
    ls.maxY = std::max(ls.maxY, ls.dirtyTo);
    ls.dirtyTo = st.lineTop;
}

void qDocEditor::scrollWindowRows(int top, int bottom, int dy) {
    // The toolkit layer has no pixel scroll of a part of a pane: the band
    // is painted again, which shows the same picture.
    zRect area = textArea();
    int a = std::max(std::min(top, top + dy), area.top);
    int b = std::min(std::max(bottom, bottom + dy), area.bottom);
    if (a < b && exists()) invalidate();
}

// ---------------------------------------------------------------- page breaks

int qDocEditor::addPage() {
    if (!pages.appendPage()) {
        if (outputMode) outputError = 1;
        return 0;
    }
    qPageEntry& e = pages.pageAt(pages.pageCount - 1);
    e = qPageEntry{};
    e.firstLine = -1;
    // The scroll bar is redrawn whenever its range changes. Laying out a
    // page costs less than that redraw, so a pass that adds thousands of
    // pages (a long paste) tells the bar only each time the count has grown
    // by a sixty-fourth, and the pass's end tells it the final count.
    const int32_t told = view.rangePages;
    if (!layoutPending || pages.pageCount < told || pages.pageCount >= told + std::max(1, told / 64))
        updateVerticalRange();
    return 1;
}

int qDocEditor::nextLayoutPage() {
    qDocLayoutState& ls = layoutState;
    qLayoutState& st = lineLayout;
    if (ls.layoutPage >= pages.pageCount - 1) {
        if (!addPage()) {
            showDocMessage("Cannot insert page");
            ls.nextPage = -1;
            return 0;
        }
        // The new page is drawn where it comes into view.
        double edge = ls.textBottom + docInfo.bottomMargin;
        if (edge < visibleBottom) {
            zRect area = textClientRect();
            int a = std::max(pixelRow(edge), area.top);
            if (a < area.bottom) repaintBand(zRect{area.left, a, area.right, area.bottom});
        }
    }
    ls.curPage = ls.layoutPage;
    ls.nextPage = ls.layoutPage + 1;
    qPageEntry& next = pages.pageAt(ls.nextPage);
    next.pageFlags[kKeptWithNext] = 0;
    ls.nextLineY = ls.nextTextTop;
    int32_t firstPara = ls.layoutPara, firstLine = ls.nextPageLine;
    // Keep with next: the paragraph before goes along to the next page.
    // Only one is pulled over; a chain is not followed.
    qEditLine* cur = lineAt(ls.layoutPara);
    qEditLine* before = ls.layoutPara > 0 ? lineAt(ls.layoutPara - 1) : nullptr;
    const qPageEntry& page = pages.pageAt(ls.curPage);
    if (ls.nextPageLine == 0 && !st.pageBreakSeen && cur && before && paraSpecOf(*before) &&
        !paraKeepsWithNext(*cur, docInfo.styleTable) && paraKeepsWithNext(*before, docInfo.styleTable) &&
        page.firstPara != ls.layoutPara - 1) {
        qParaSpec* moved = paraSpecOf(*before);
        qParaSpec* ps = paraSpecOf(*cur);
        double height = moved->bottom - moved->top;
        st.lineTop = moved->top;
        if (ls.bandTop > moved->top) ls.bandTop = moved->top;
        double shift = ls.nextTextTop - moved->top;
        moved->top = ls.nextTextTop;
        moved->bottom += shift;
        ls.nextLineY = ls.nextTextTop + height;
        if (ps) ps->top = moved->bottom;
        next.pageFlags[kKeptWithNext] = 1;
        st.widowMoved = st.orphanMoved = st.keepMoved = 0;
        firstPara = ls.layoutPara - 1;
        firstLine = 0;
        ls.layoutLine = 0;
        ls.nextPageLine = 0;
    }
    next.firstPara = firstPara;
    next.firstLine = firstLine;
    ++ls.layoutPage;
    return 1;
}

int qDocEditor::beginPage() {
    qDocLayoutState& ls = layoutState;
    qLayoutState& st = lineLayout;
    st.pageFull = 0;
    if (ls.curPage >= 0 && ls.curPage < pages.pageCount) pages.pageAt(ls.curPage).y = st.lineTop;
    if (ls.nextPage < 0 || ls.nextPage >= pages.pageCount || pages.pageAt(ls.nextPage).firstLine < 0) return 0;
    // A whole pass, and one behind the wait cursor (a long paste's), count
    // their pages by hundreds: the status line paints at once, and a paint
    // for every page costs far more than laying the page out. A whole pass
    // ends on its last page (endPass).
    if ((passCountsPages() || waitCursor) && (ls.layoutPage + 1) % 100 == 0) showPaginationProgress();
    ls.curPage = ls.nextPage;
    ls.nextPage = ls.curPage + 1 < pages.pageCount && pages.pageAt(ls.curPage + 1).firstLine >= 0 ? ls.curPage + 1 : -1;
    qPageEntry& e = pages.pageAt(ls.curPage);
    e.pageFlags[kWidowMoved] = uint8_t(st.widowMoved);
    e.pageFlags[kOrphanMoved] = uint8_t(st.orphanMoved);
    e.pageFlags[kKeptTogether] = uint8_t(st.keepMoved);
    e.pageFlags[kHardBreak] = uint8_t(st.pageBreakSeen);
    st.widowMoved = st.orphanMoved = st.keepMoved = st.pageBreakSeen = 0;
    ls.layoutLine = ls.nextPageLine;
    const double oldNextTop = ls.nextTextTop;
    ls.bandTop = oldNextTop;
    ls.nextTextTop = textTopOf(ls.curPage + 1, ls.pagePitch, docInfo);
    ls.textBottom = textBottomOf(ls.curPage, ls.pagePitch, view.viewPageHeight, docInfo);
    st.lineTop = st.curY = ls.nextLineY;
    st.lineEnd = 0;
    ls.dirtyTo = std::max(ls.dirtyTo, ls.nextLineY);
    if (oldNextTop > ls.maxY) ls.maxY = oldNextTop;
    // The old layout (the engine's running old y) had not reached this
    // page yet: its lines stood elsewhere before, so every line placed on
    // it is drawn anew rather than taken for moved pixels.
    if (oldNextTop > st.oldY) st.tracking = 1;
    setPageStartLines();
    return 1;
}

// ---------------------------------------------------------------- progress

bool qDocEditor::passCountsPages() const {
    return layoutState.layoutMode == LAYOUT_PAGINATE || layoutState.layoutMode == LAYOUT_SECTION;
}

void qDocEditor::showPaginationProgress() {
    if (!exists() || !hasFocus()) return;
    char text[48];
    std::snprintf(text, sizeof text, "Paginating: page %d", layoutState.layoutPage + 1);
    showStatusMessage(text);
}

void qDocEditor::showPasteProgress(std::size_t done, std::size_t total) {
    if (!exists() || !hasFocus()) return;
    char text[48];
    std::snprintf(text, sizeof text, "Pasting: %d%%", int(total ? std::min(done, total) * 100 / total : 100));
    showStatusMessage(text);
    updateWindow();
}

void qDocEditor::showStatusMessage(const std::string& text) {
    // The pane's name, the object at its caret, its layout's progress: none
    // of them pushes aside a message the line holds a while ("Printed to").
    if (qProgStatusBar* bar = docEditorEnv().statusBar) bar->setStandingMessage(text);
    if (docEditorEnv().statusMessage) docEditorEnv().statusMessage(text);
}
