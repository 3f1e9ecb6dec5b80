/*
 * Breaks one paragraph's text into line records, gives them y positions and decides where pages
 * end. breakParagraphLines drives a loop: measure or keep a line, place it, test the page, then
 * let nextLineRecord supply the next record. Beside the new positions, qLayoutState carries a
 * replay of the old layout (oldY, oldLineCount, oldPageLimit), from which the dirty y values are
 * taken. Old records must therefore be passed to advanceLineY before they are measured again or
 * deleted. All progress lives in the state, so a paragraph cut by a page end can be continued by
 * another call.
 */
#include "docmodel/lines/qparalayout.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "docmodel/lines/qlayoutstate.h"
#include "docmodel/lines/qlinemeasure.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparaquery.h"
#include "docmodel/qstyletable.h"

double pointsToSnappedMm(double points, const qDocInfo& info) {
    return points > 0 ? info.snapUpToPixels(points * POINT_MM) : 0.0;
}

namespace {

// Page tests compare y values rounded to 0.01 mm.
long hundredths(double y) { return long(std::floor((y + 0.005) * 100)); }

// Gives 0 outside the text, so callers may ask for lineEnd - 1 even when lineEnd is 0.
uint8_t byteAt(const qEditLine& para, int32_t i) {
    return (i >= 0 && i < para.length && para.text) ? uint8_t(para.text[i]) : 0;
}

// Tracking ends only once the old layout's page limit has reached the new next page top, within
// 0.01 mm. Until then old and new positions lie on different pages, and it stays on.
void stopTracking(qLayoutState& st) {
    if (st.oldPageLimit + 0.01 >= st.nextPageTop) st.tracking = 0;
}

}  // namespace

// Replays one line of the old layout: moves oldY below it and counts it. minHeight must come from
// the old line spacing, and line->height must still be the old one.
void advanceLineY(qEditLine& para, qLayoutState& st, qDocLine* line, double minHeight) {
    qParaSpec* ps = paraSpecOf(para);
    int32_t n = st.oldLineCount + 1;
    // A last line takes the paragraph's stored bottom, which includes the space after.
    // breakParagraphLines overwrites that bottom only when the paragraph is finished, so here it
    // is still the old value.
    if (!line || !line->next) {
        if (ps) st.oldY = std::max(st.oldY, ps->bottom);
    } else if (n == st.oldBreakCount) {
        st.oldY = st.oldPageLimit;
    } else {
        if (st.oldLineCount == 0 && ps) st.oldY += pointsToSnappedMm(ps->laidSpaceBefore, *st.docInfo);
        st.oldY += std::max(minHeight, double(line->height));
    }
    // The old layout crossed a page end, so its limit moves one page on and may now have caught up
    // with the new pages.
    if (st.oldY >= st.oldPageLimit) {
        st.oldPageLimit += st.pageStep;
        if (st.tracking && st.mode == LAYOUT_PLACE) stopTracking(st);
    }
    st.oldLineCount = n;
}

void truncateLines(qEditLine& para, qLayoutState& st, qDocLine* line) {
    if (!line) return;
    qDocLine* rest = line->next;
    line->next = nullptr;
    while (rest) {
        qDocLine* n = rest->next;
        delete rest;
        rest = n;
    }
    // With next cleared this takes the last-line branch, so one call brings oldY to the old bottom
    // and the deleted lines need no replay.
    advanceLineY(para, st, line, 0.0);
}

// Ends re-breaking once a new line stops where the old next line starts: if that starts at 40 and
// this line ends at 40, the rest would break as before and needs only placing. Without a next line
// a is 0, which matches only a line ending at 0.
void settleLayoutMode(qEditLine&, qLayoutState& st, qDocLine* line) {
    int32_t a = (line && line->next) ? line->next->start : 0;
    // Lines this pass measured before it broke the page and came back to
    // an earlier line are not the old layout: meeting them says nothing.
    const bool oldNext = st.measuredPara != st.paraIndex || st.lineIndex >= st.measuredLine;
    // Up to the line after which LAYOUT_FROM_LINE_BEFORE began breaking anew, the next line
    // is broken again whatever this one met: a page break may have sent the
    // pass back to it, or to a line before it.
    const bool firstBroken = st.paraIndex == st.firstBrokenPara && st.lineIndex <= st.firstBrokenLine;
    if (st.paraIndex >= st.stopPara && st.mode == LAYOUT_FROM_LINE && a == st.lineEnd && oldNext && !firstBroken) {
        st.mode = LAYOUT_PLACE;
        stopTracking(st);
    }
    if (st.mode == LAYOUT_FROM_LINE_BEFORE) {
        st.mode = LAYOUT_FROM_LINE;
        st.firstBrokenPara = st.paraIndex;
        st.firstBrokenLine = st.lineIndex;
    }
}

void nextLineRecord(qEditLine& para, qLayoutState& st, qDocLine*& line, double minHeight) {
    qParaSpec* ps = paraSpecOf(para);
    st.lineIndex += 1;
    // A break at the very end of the text leaves its flag set here, and so gets one more, empty
    // line.
    if (st.lineEnd >= para.length && !line->next && !st.lineBreakSeen && !st.pageBreakSeen) {
        line = nullptr;
        return;
    }
    st.lineBreakSeen = 0;
    if (!st.paginate) st.pageBreakSeen = 0;
    bool keeping = st.mode <= LAYOUT_RESPACE || (st.mode == LAYOUT_STYLE && ps && ps->styleIndex != st.styleFilter);
    if (keeping && line->next) {
        line = line->next;
        line->start = st.lineEnd;
        advanceLineY(para, st, line, minHeight);
        return;
    }
    if (keeping) {
        // The kept list ends short of the text (a pass broke off at a page
        // before it made the empty line after a final break): the missing
        // line is made and measured.
        qDocLine* fresh = new (std::nothrow) qDocLine;
        line->next = fresh;
        line = fresh;
        if (line) {
            line->startAttr = st.endAttr;
            line->start = st.lineEnd;
            // The mode still says keep, so this flag makes the loop measure the new record once.
            st.measureNext = 1;
        }
        return;
    }
    qDocLine* n = line->next;
    if (!n) {
        qDocLine* fresh = new (std::nothrow) qDocLine;
        line->next = fresh;
        // The old next line starts beyond the new end, say at 40 against 30. A record is put
        // between them and the old one stays for later; no old line was used up, so nothing is
        // replayed.
        line = fresh;
    } else if (n->start > st.lineEnd) {
        qDocLine* fresh = new (std::nothrow) qDocLine;
        if (fresh) {
            fresh->next = n;
            line->next = fresh;
            line = fresh;
        } else {
            advanceLineY(para, st, n, minHeight);
            line = n;
        }
    } else {
        // Old lines the new line covers: accounted, then all but the last
        // deleted; the last is reused for the next line.
        qDocLine* cur = n;
        // With lineEnd 50 and old starts 20, 40 and 60, the record at 20 is replayed and deleted,
        // and the one at 40 is replayed and reused with start 50. The list is relinked before each
        // delete.
        for (;;) {
            advanceLineY(para, st, cur, minHeight);
            qDocLine* after = cur->next;
            if (after && after->start <= st.lineEnd) {
                line->next = after;
                delete cur;
                if (st.tracking) st.oldDirtyY = st.oldY;
                cur = after;
            } else {
                break;
            }
        }
        line->next = cur;
        line = cur;
    }
    if (line) {
        line->startAttr = st.endAttr;
        line->start = st.lineEnd;
    }
}

// Returns with paraDone 1 when the paragraph is finished, or with pageFull 1 and paraDone 0 when
// lineIndex and lineTop name the line that must open the next page. If the first record can't be
// allocated, both are 0.
void breakParagraphLines(qEditLine& para, qLayoutState& st) {
    qParaSpec* ps = paraSpecOf(para);
    if (!ps) {
        st.paraDone = 1;
        return;
    }
    qDocInfo& info = *st.docInfo;
    qParaAttr attr;
    attr.base = ps->para.base;
    attr.tabs.assign(ps->para.tabs);
    const qStyleAttr& style = info.styleTable.paragraphStyle(ps->styleIndex);
    attr.resolve(style.para);
    st.paraDone = 0;
    st.pageFull = 0;
    const qParaAttrBase& a = attr.base;
    double minHeight = pointsToSnappedMm(a.lineSpacing, info);
    double oldMinHeight = pointsToSnappedMm(ps->laidLineSpacing, info);
    double avail = info.pageWidth - info.leftMargin - info.rightMargin - a.rightIndent - a.leftIndent;
    // The measuring display's pixels per inch, as millimetres.
    double pxPerMm = std::round(info.printerXScale * 25.4) * 0.03937007874015748;
    // At 96 pixels per inch pxPerMm is about 3.78, so 160 mm gives 604 pixels, rounded down to
    // stay inside the margins.
    int32_t fullWidth = int32_t(std::floor(pxPerMm * avail));
    int32_t maxWidth = fullWidth;
    double x0 = a.leftIndent;
    bool hadLines = ps->lines != nullptr;
    if (!ps->lines) {
        ps->lines = new (std::nothrow) qDocLine;
        if (!ps->lines) return;
        st.lineIndex = 0;
    }
    st.lineBreakSeen = st.pageBreakSeen = st.keepMoved = st.widowMoved = st.orphanMoved = 0;
    qDocLine* line = ps->lines;
    double oldTop = ps->top;
    const int32_t length = para.length;
    uint8_t* text = reinterpret_cast<uint8_t*>(para.text);

    // Continuing at line r starts from line r - 1, since nextLineRecord adds the 1 back and links
    // the next record to it.
    if (st.lineIndex > 0) {
        int32_t r = st.lineIndex;
        st.oldLineCount = r;
        st.lineIndex = r - 1;
        line = paraLineAt(para, r - 1);
        if (line) {
            // A lineEnd of 0 means no position was carried over, so the end, attributes and tops
            // are rebuilt from the stored lines. Otherwise only the break flags, cleared above,
            // are read again from the last byte.
            if (st.lineEnd == 0) {
                st.prevLineTop = r == 1 ? oldTop : st.lineTop - std::max(minHeight, double(line->height));
                st.prevPrevLineTop = oldTop;
                st.lineEnd = line->next ? line->next->start : length;
                if (line->next) st.endAttr = line->next->startAttr;
            } else if (line->start < length) {
                uint8_t b = byteAt(para, st.lineEnd - 1);
                if (b == PC_LINE_BREAK) st.lineBreakSeen = 1;
                if (b == PC_PAGE_BREAK) st.pageBreakSeen = 1;
            }
            nextLineRecord(para, st, line, oldMinHeight);
        }
    } else {
        st.oldLineCount = 0;
        st.lineEnd = 0;
        if (hadLines) {
            if (!st.tracking && hundredths(st.oldY) != hundredths(oldTop)) {
                st.oldDirtyY = oldTop;
                st.newDirtyY = st.lineTop;
            }
            st.oldY = oldTop;
            advanceLineY(para, st, ps->lines, oldMinHeight);
        }
        ps->top = st.lineTop;
        st.curY += pointsToSnappedMm(a.spaceBefore, info);
        // An empty paragraph has no codes to rebuild its character attributes from, so it keeps
        // its own unless its style is the one being laid out again.
        if (length > 0 || (st.mode == LAYOUT_STYLE && ps->styleIndex == st.styleFilter)) {
            ps->chars = style.chars;
            if (length > 0) applyAttrCodes(para, 0, ps->chars);
        }
        ps->lines->startAttr = ps->chars;
        reduceCharAttr(ps->lines->startAttr, style);
        if (a.firstIndent != 0) {
            maxWidth = int32_t(std::floor((avail - a.firstIndent) * pxPerMm));
            x0 = a.firstIndent + a.leftIndent;
        }
    }

    while (line) {
        bool keeping = st.mode <= LAYOUT_RESPACE || (st.mode == LAYOUT_STYLE && ps->styleIndex != st.styleFilter);
        if (st.measureNext) keeping = false;
        st.measureNext = 0;
        if (keeping) {
            st.lineEnd = line->next ? line->next->start : length;
            if (line->next) st.endAttr = line->next->startAttr;
        } else {
            st.lineEnd = measureLine(*line, text, length, st, x0, maxWidth, style, attr.tabs);
            if (st.lineIndex == 0 && a.firstIndent != 0) {
                x0 -= a.firstIndent;
                maxWidth = fullWidth;
            }
            if (st.lineEnd >= length) truncateLines(para, st, line);
            if (st.measuredPara != st.paraIndex) {
                st.measuredPara = st.paraIndex;
                st.measuredLine = -1;
            }
            settleLayoutMode(para, st, line);
            st.measuredLine = std::max(st.measuredLine, st.lineIndex);
        }
        // The start test matters for the empty line after a final break: its lineEnd - 1 is that
        // same break, and without the test empty lines would be added endlessly.
        if (line->start < length && byteAt(para, st.lineEnd - 1) == PC_LINE_BREAK) st.lineBreakSeen = 1;
        bool wasTracking = st.tracking != 0;
        st.curY += std::max(minHeight, double(line->height));
        // The space after goes below the paragraph's last line; a paragraph
        // ending with a line or page break gets one more, empty line, and
        // the space goes below that one.
        const bool breakAtEnd = line->start < length && byteAt(para, st.lineEnd - 1) == PC_PAGE_BREAK;
        if (st.lineEnd >= length && a.spaceAfter != 0 && !st.lineBreakSeen && !breakAtEnd)
            st.curY += pointsToSnappedMm(a.spaceAfter, info);
        if (st.paginate) {
            // With a page bottom of 250 mm, 250.004 still fits and 250.006 doesn't.
            bool fits = !st.pageBreakSeen && hundredths(st.curY) <= hundredths(st.pageBottom);
            if (!fits) {
                st.pageFull = 1;
                st.breakLine = st.lineIndex + 1;
                // A line that already opens the page is placed even if too tall, as moving it
                // would gain nothing.
                if (st.lineIndex > st.firstLineOnPage) {
                    // Breaking the page before this line.
                    int32_t i = st.lineIndex;
                    if (!st.pageBreakSeen) {
                        // Moves the whole paragraph to the next page. Without the firstLineOnPage
                        // test, one taller than a page would be sent back to its start again and
                        // again.
                        if ((a.keep & 3) == 1 && i > 0 && st.firstLineOnPage < 0) {
                            st.lineIndex = 0;
                            st.lineTop = ps->top;
                            st.keepMoved = 1;
                        } else {
                            // The last line is the empty one after a final
                            // break, not the line that holds the break.
                            const uint8_t last = line->start < length ? byteAt(para, st.lineEnd - 1) : 0;
                            const bool lastLine =
                                st.lineEnd >= length && last != PC_LINE_BREAK && last != PC_PAGE_BREAK;
                            if (st.widowControl && lastLine && i > 0 && i > st.firstLineOnPage + 1) {
                                st.lineIndex = i - 1;
                                st.lineTop = st.prevLineTop;
                                st.widowMoved = 1;
                            }
                            if (st.orphanControl && st.lineIndex == 1 && st.firstLineOnPage < 0) {
                                st.lineIndex = 0;
                                st.lineTop = st.widowMoved ? st.prevPrevLineTop : st.prevLineTop;
                                st.orphanMoved = 1;
                            }
                        }
                    }
                    st.minBreakY = std::min(st.minBreakY, st.lineTop);
                    if (st.lineIndex == 0) ps->top = st.nextPageTop;
                    // Keeps the height of what moves: lineTop 240, curY 252 and next page top 300
                    // give 312.
                    st.curY = st.curY - st.lineTop + st.nextPageTop;
                    if (wasTracking) st.newDirtyY = st.pageBottom;
                    return;
                }
                st.curY = st.pageBottom;
            }
        }
        st.prevPrevLineTop = st.prevLineTop;
        st.prevLineTop = st.lineTop;
        st.lineTop = st.curY;
        if (wasTracking) {
            st.newDirtyY = st.curY;
            st.oldDirtyY = st.oldY;
        }
        // Set after the page test, so the line holding the break stays on this page and the next
        // one fails the test.
        if (line->start < length && byteAt(para, st.lineEnd - 1) == PC_PAGE_BREAK) st.pageBreakSeen = 1;
        // Must come before nextLineRecord, which chooses between keeping and replacing records by
        // the mode.
        if (st.mode == LAYOUT_TO_POSITION && st.paraIndex == st.stopPara && st.lineEnd >= st.stopPos) st.mode = LAYOUT_FROM_LINE;
        nextLineRecord(para, st, line, oldMinHeight);
    }
    ps->bottom = st.lineTop;
    if (st.tracking) {
        st.newDirtyY = st.curY;
        st.oldDirtyY = st.oldY;
    }
    st.pageFull = 0;
    st.paraDone = 1;
    // Remembered for the next pass, whose replay needs the spacing these lines were placed with,
    // not the spacing then in force.
    ps->laidSpaceBefore = a.spaceBefore;
    ps->laidLineSpacing = a.lineSpacing;
    if (st.paraIndex >= st.stopPara && (st.mode == LAYOUT_PARAGRAPHS || st.mode == LAYOUT_FROM_LINE || st.mode == LAYOUT_RESPACE)) {
        st.mode = LAYOUT_PLACE;
        stopTracking(st);
    }
}
