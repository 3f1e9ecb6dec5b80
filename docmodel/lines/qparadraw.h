// Drawing laid-out paragraphs onto a display - a pane's window (or an image
// a pane shows), a printer page or a recording. drawParagraph gives every
// visible line a clipped band and draws it with drawParaLine, which walks
// the line's text once: runs of characters in their font and colour, the
// inline codes (tabs, breaks, fields, captions, page numbers, dates,
// objects), widened word gaps of justified lines, and on window displays
// the marks of special characters, the paragraph mark and the selection,
// shown by inverting a region. Three kinds of call share the walk: a full
// redraw, a refresh of the embedded objects alone, and a selection update
// that inverts only what changed.
#pragma once

#include <cstdint>

#include "docmodel/qparaattr.h"
#include "platform/qt/zgeom.h"

class qDocInfo;
class qEditLine;
struct qDocLine;
struct qStyleAttr;

struct qDrawInfo {
    int32_t page = 0;       // page index for page-number codes
    int32_t paraIndex = 0;  // the paragraph being drawn
    zRect paintRect;        // area to repaint, device pixels
    qDocInfo* docInfo = nullptr;
    int32_t selUpdateMode = 0;  // 0 draw the selection; 1-3 selection update
    int32_t drawObjects = 0;    // paint plain objects even without drawText
    int32_t eraseBackground = 0;
    int32_t drawText = 1;       // 0: only measure (positions still advance)
    // A refresh of live views: objects draw only when they ask for a
    // refresh, and no text, mark or selection is drawn.
    int32_t refreshOnly = 0;
};

struct qLineDrawInfo : qDrawInfo {
    qParaAttr paraAttr;  // resolved, its own stops
    const qStyleAttr* style = nullptr;
    int32_t xStart = 0;   // where the line's first character starts
    int32_t yBottom = 0;  // the line's bottom edge
    int32_t selStart = 0, selEnd = 0, selOther = 0;
};

struct qParaDrawContext : qDrawInfo {
    int32_t selStartPara = 0, selEndPara = 0, selOtherPara = 0;
    const int32_t* selStartPos = nullptr;  // null: -1
    const int32_t* selEndPos = nullptr;
    const int32_t* selOtherPos = nullptr;
    int32_t lineIndex = 0;  // in: first line to consider; out: after the last handled
    int32_t stopLine = -1;  // line index to stop at; -1 none
    double baseY = 0;       // origin of the paragraph's y values (mm)
    double y = 0;           // in: the paragraph's top relative to baseY; out: absolute
    double clipTop = 0, clipBottom = 0;  // y range to repaint (mm)
};

// The colours fields, captions, page numbers, dates and plain objects are
// shown in on a window (the document options set them; until then their
// defaults: grey fields and red unresolved numbers).
struct qFieldColors {
    zColor field = zRGB(128, 128, 128);
    zColor unresolved = zRGB(255, 0, 0);
};
qFieldColors& documentFieldColors();

void drawParagraph(const qEditLine& para, qParaDrawContext& ctx);
void drawParaLine(const qDocLine& line, const uint8_t* text, int32_t length, const qLineDrawInfo& info);
