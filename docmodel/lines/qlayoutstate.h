// qLayoutState: the document editor's layout and pagination record, kept
// from one paragraph to the next. The editor sets the page limits, the
// paragraph to stop at, the mode and the switches before each call of the
// layout driver and reads back where the paragraph ended, whether the page
// filled, and how far the screen must be repainted; the line measurer
// writes the attributes in force at the end of each line it measures.
#pragma once

#include <cstdint>

#include "docmodel/qcharattr.h"

class qDocInfo;

// What a layout pass does with a paragraph's lines: the placing modes keep
// them and only place them, the measuring modes break them anew.
enum qLayoutMode : int8_t {
    LAYOUT_PLACE = 1,             // place, and stop once the layout stands where it stood
    LAYOUT_PAGINATE = 2,          // place the whole body again across its pages
    LAYOUT_RESPACE = 3,           // place up to the last changed paragraph, then LAYOUT_PLACE
    LAYOUT_FROM_LINE = 4,         // measure until a line ends where it ended, then LAYOUT_PLACE
    LAYOUT_FROM_LINE_BEFORE = 5,  // the same from the line before (it may take text)
    LAYOUT_PARAGRAPHS = 6,        // measure up to the last changed paragraph, then LAYOUT_PLACE
    LAYOUT_TO_POSITION = 7,       // measure up to a position, then LAYOUT_FROM_LINE
    LAYOUT_STYLE = 8,             // measure only the paragraphs whose style is styleFilter
    LAYOUT_SECTION = 9,           // measure the whole section
};

struct qLayoutState {
    int8_t mode = LAYOUT_FROM_LINE;  // a qLayoutMode
    int32_t paraIndex = 0;
    int32_t stopPara = 0;        // paragraph up to which measuring is needed
    int32_t styleFilter = 0;
    double pageStep = 0;         // added to oldPageLimit as the old layout passes it
    double pageBottom = 1e30;    // lowest y text may reach on this page (mm)
    double nextPageTop = 0;      // y where text starts on the next page
    double oldPageLimit = 1e30;  // page limit of the old layout
    double minBreakY = 1e30;     // smallest line top a page was broken at
    double lineTop = 0;          // top of the line being placed, then of the next
    double newDirtyY = 0;        // repaint the new layout down to here
    double oldDirtyY = 0;        // the old layout's y that corresponds to it
    double prevLineTop = 0;
    double prevPrevLineTop = 0;
    double curY = 0;             // bottom of what has been placed
    double oldY = 0;             // running y of the old layout
    int32_t firstLineOnPage = -1;  // paragraph's first line on this page; -1: it begins here
    int32_t oldBreakCount = -1;  // old lines after which oldY jumps to oldPageLimit
    int32_t lineIndex = 0;       // on entry the line to resume at
    int32_t breakLine = 0;       // lineIndex + 1 when the page filled
    int32_t oldLineCount = 0;
    int32_t lineEnd = 0;         // end of the last line laid out
    int32_t stopPos = 0;
    qCharAttr endAttr;           // attributes at lineEnd
    int32_t widowControl = 0, orphanControl = 0, paginate = 0;
    int32_t paraDone = 0, pageFull = 0, widowMoved = 0, orphanMoved = 0, keepMoved = 0, pageBreakSeen = 0,
            lineBreakSeen = 0;
    int32_t tracking = 0;        // the old layout is tracked for repainting
    int32_t measureNext = 0;     // a placing pass made the next line: it is measured
    // The paragraph and its last line measured in this pass: a page move
    // back to an earlier line meets these again, not the old layout.
    int32_t measuredPara = -1, measuredLine = -1;
    // The line after which LAYOUT_FROM_LINE_BEFORE became LAYOUT_FROM_LINE:
    // the line after it is broken
    // anew even when a page break sent the pass back before it.
    int32_t firstBrokenPara = -1, firstBrokenLine = -1;
    qDocInfo* docInfo = nullptr;
};
