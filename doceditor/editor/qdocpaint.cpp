// The document editor's paint: the update band turned into document
// millimetres, then for every page it touches the page outline with its
// separator or margin lines, the header and footer bands and the body
// lines, each paragraph handed to the line engine (drawParagraph) with the
// lines that fall on the page and into the band - never beyond what a
// running layout pass has reached. Leans on the view geometry, the page
// table, the section records and the line engine.
#include <algorithm>
#include <cmath>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocruler.h"
#include "docmodel/lines/qparadraw.h"
#include "docmodel/objects/qobject.h"
#include "docmodel/qparaformat.h"
#include "platform/qt/zdisplay.h"

namespace {

// Repaints one update rectangle of the editor window. draw holds the display for the whole paint,
// sets the mode in paintCtx (plain, selection change or refresh of live objects), lets paintBody
// do the pages, and finishes with the drag frame, the ruler and the caret, in that order.
// paintBody converts the rectangle to a band in millimetres, and the page, header and footer
// methods cut that band down further before they call drawParagraph. They share paintCtx, whose
// draw part is filled anew for each paragraph. While a layout pass runs, its cursor in layoutState
// limits what may be drawn.
bool intersects(const zRect& a, const zRect& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

}  // namespace

// Rounds down, also left of the origin: with deviceX 10, xOrigin 20 and xScale 4, x = 19.9 gives
// -0.4, floored to -1, so column 9. Truncation would give 10, the column of the origin itself.
int qDocEditor::pixelColumn(double x) const {
    return docInfo.deviceX + int(std::floor((x - docInfo.xOrigin) * docInfo.xScale));
}

// Counts a relayout that is merely requested as running too, so the painters already respect the
// layout cursor then.
bool qDocEditor::layoutRunning() const { return layoutPending || relayoutRequested; }

// ---------------------------------------------------------------- the paint

int qDocEditor::draw(const zRect& update) {
    zDisplay& d = display();
    // release is called on this path too; each return from draw has one release before it.
    if (!d.acquire()) {
        d.release();
        return 1;
    }
    ++paints;
    qDocPaintContext& pc = paintCtx;
    pc.draw.paintRect = update;
    pc.draw.docInfo = &docInfo;
    if (update.isEmpty()) {
        d.release();
        return 1;
    }
    // A paint while printing draws the screen.
    const bool wasPrinting = printing != 0;
    // wasPrinting holds the state from before this call, so the print geometry can be entered
    // again once the body is painted.
    if (wasPrinting) leavePrintGeometry();

    updateViewTop();
    updateViewLeft(0);
    // The selection: highlighted in a plain paint; while a selection
    // operation repaints, only the change is inverted and no text is drawn.
    pc.selectionRepaint = selectionRepaint;
    selectionDrawRange(pc.draw);
    pc.draw.drawText = selectionRepaint ? 0 : 1;
    // A refresh of live views draws the views that ask for it and
    // nothing else: the text and every other object keep their pixels.
    if (pc.objectRefresh) {
        // Has to follow the drawText assignment above, which would otherwise switch the text back
        // on for a refresh.
        pc.draw.drawText = 0;
        pc.draw.drawObjects = 1;
        pc.draw.refreshOnly = 1;
    }
    // Taken from the start of the selection. paintBody uses the two flags to send a selection
    // repaint to the header, the footer or the body.
    selectionInHeader = selInfo.selStart->inHeader;
    selectionInFooter = selInfo.selStart->inFooter;
    // The ruler keeps its own band: the body paints below it.
    const bool withRuler = ruler && ruler->shown();
    zRect body = update;
    // With a ruler 30 pixels high, an update from row 0 to 20 leaves an empty body, and the ruler
    // alone is drawn.
    if (withRuler) body.top = std::max(body.top, ruler->height());
    if (!body.isEmpty()) paintBody(body);
    // Comes after the body, because the frame is combined with the pixels already there and the
    // text would paint over it.
    if (paintEnabled) drawDragFrame();
    // paintCtx outlives the paint, so these modes go back to their plain values and can't leak
    // into later drawing.
    pc.selectionRepaint = 0;
    pc.draw.selUpdateMode = 0;
    pc.draw.drawText = 1;
    pc.draw.drawObjects = 0;
    pc.draw.refreshOnly = 0;

    if (wasPrinting) enterPrintGeometry(printDisplay);
    if (withRuler && !printing) {
        ruler->draw(update);
        // A finished drag goes to the document through the queue.
        if (ruler->pendingChange != 0) {
            // The contains test keeps a second paint from queueing the operation twice. A
            // pendingChange of 1 sends 1, indents and tabs; any other non-zero value sends 0, page
            // margins.
            if (!opQueue.contains(DOP_RULER_FORMAT)) queueOp(DOP_RULER_FORMAT, ruler->pendingChange == 1 ? 1 : 0, 0);
            // Cleared even if the operation was already queued, so one finished drag is reported
            // once.
            ruler->pendingChange = 0;
            d.release();
            return 1;
        }
    }
    d.release();
    // The caret goes on last, over finished pixels, and after the display is released.
    if (hasFocus() && editable && caretAfterPaint && !printing) refreshCaret();
    return 1;
}

void qDocEditor::drawDragFrame() {
    if (!objectSizing && !objectMoving) return;
    zDisplay& d = display();
    const zRect frame = objectSizing ? sizingRect : zoomBand;
    // The user may drag a corner past the opposite one, so the edges are put in order: left 80 and
    // right 20 become 20 and 80.
    zRect r{std::min(frame.left, frame.right), std::min(frame.top, frame.bottom), std::max(frame.left, frame.right),
            std::max(frame.top, frame.bottom)};
    // A moving frame one pixel wide or high, or less, isn't drawn; a sizing frame has no such
    // limit.
    if (objectMoving && (r.right - r.left <= 1 || r.bottom - r.top <= 1)) return;
    const zPen savedPen = d.pen();
    const zRop savedRop = d.rop();
    d.setClip(textArea());
    // Drawing the same rectangle a second time in this mode restores the pixels, so a frame can be
    // removed without a repaint.
    d.setRop(zRop::XorPen);
    d.setPen(zPen{objectSizing ? zPenStyle::Solid : zPenStyle::Dot, 1, zRGB(128, 128, 128)});
    d.pushBrush(zBrush{true});
    d.rectangle(r);
    // The second outline lies 3 pixels inside and needs more than 6 pixels each way: a width of 7
    // leaves columns 3 to 4, a width of 6 leaves nothing.
    const zRect inner{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
    if (objectSizing && inner.right > inner.left && inner.bottom > inner.top) d.rectangle(inner);
    d.popBrush();
    d.setPen(savedPen);
    d.setRop(savedRop);
    d.clearClip();
}

void qDocEditor::paintBody(const zRect& update) {
    zDisplay& d = display();
    qDocPaintContext& pc = paintCtx;
    const bool plainPaint = pc.selectionRepaint == 0 && !pc.objectRefresh;
    // The pane paints every pixel of what it repaints: first the
    // background, as the window's erase would (so nothing below the text
    // needs erasing afterwards).
    const zColor back = d.backColor();
    // Done before the paintEnabled test, so a pane with painting switched off still gets its
    // background. Selection and object repaints skip it, as they keep the pixels that are there.
    if (plainPaint) d.fillRect(update, back);
    if (!paintEnabled) return;
    zRect r = update;
    r.top = std::max(r.top, docInfo.deviceY);
    if (r.isEmpty()) return;
    pc.draw.paintRect = r;
    // Inverts the pixel conversion at the middle of the row: with deviceY 30, yScale 4 and yOrigin
    // 100, row 30 gives 0.5 / 4 + 100 = 100.125. Negative positions, above the first page, become
    // 0.
    pc.bandTop = std::max((r.top + 0.5 - docInfo.deviceY) / docInfo.yScale + docInfo.yOrigin, 0.0);
    pc.bandBottom = (r.bottom + 0.5 - docInfo.deviceY) / docInfo.yScale + docInfo.yOrigin;
    // Clamped like the top, so a band wholly above the document becomes 0 to 0 and passes the next
    // test; page 0 is then still considered.
    if (pc.bandBottom < 0) pc.bandBottom = 0;
    if (pc.bandBottom < pc.bandTop) return;

    d.setRop(zRop::CopyPen);
    // A paint inside a selected object that draws itself on idle ticks is
    // left to the object.
    if (selectedObject) {
        // Comes before the rectangle is read, so the containment test below uses the position this
        // call leaves.
        scrollObjectRect();
        const zRect& o = selectedObjectRect;
        // Taken only when the object covers the whole band; a band that reaches outside it needs
        // the page painted around the object. No pen or brush has been changed yet, so the early
        // return just clears the clip.
        if (selectedObject->inOverdrawMode() && paintObjectsEnabled && o.left <= r.left && o.top <= r.top &&
            o.right >= r.right && o.bottom >= r.bottom) {
            d.setClip(textArea());
            qDrawTarget target{&d, textArea()};
            selectedObject->overdraw(o.left, o.bottom, o.right - o.left, o.bottom - o.top, target);
            d.clearClip();
            return;
        }
    }
    const zPen savedPen = d.pen();
    if (docInfo.showSpecialChars) {
        const qColorEntry& t = docInfo.colorTable.entry(0);
        d.setPen(zPen{zPenStyle::Solid, 0, zRGB(t.red, t.green, t.blue)});
    }
    d.pushBrush(zBrush{false, back});

    // Distance from one page's top to the next. drawPageBody, drawPageFrame and the header and
    // footer methods use the same sum, and must agree on it.
    const double pitch = view.viewPageHeight + view.pageGap;
    const int lastPage = std::max(pages.pageCount - 1, 0);
    const int first = std::clamp(int(std::floor(pc.bandTop / pitch)), 0, lastPage);
    // The extra 0.01 brings in the next page when the band ends just above it, where that page's
    // top outline lies. With a pitch of 300, a band ending at 298 gives 0.993 + 0.01, so page 1 is
    // included.
    const int last = std::clamp(int(std::floor(pc.bandBottom / pitch + 0.01)), 0, lastPage);
    pc.pageFrames = plainPaint;
    if (pc.objectRefresh) pc.partialRepaint = 0;
    // The caret's pixels are part of the text a refresh leaves alone.
    if (paintObjectsEnabled && !pc.objectRefresh) eraseCaretArea();
    const zRect area = textArea();

    for (int k = first; k <= last; ++k) {
        // A negative firstLine marks a page without a usable start; the loop ends there, and later
        // pages are left out as well.
        if (pages.pageAt(k).firstLine < 0) break;
        // The outline lies one pixel outside the paper: only its frame is
        // drawn beyond the text area.
        if (pc.pageFrames) {
            d.setClip(textClientRect());
            drawPageFrame(k);
        }
        d.setClip(area);
        if (!paintObjectsEnabled) continue;
        pc.draw.page = k;
        // In a selection repaint just the part that holds the selection is visited, because
        // inverting elsewhere would change pixels that have to stay.
        const bool selInHeader = pc.selectionRepaint && selectionInHeader;
        const bool selInFooter = pc.selectionRepaint && selectionInFooter;
        if (!pc.selectionRepaint || selInHeader) drawPageHeader(k);
        d.setClip(area);
        if (!pc.selectionRepaint || selInFooter) drawPageFooter(k);
        // For a selection in a header or footer the body has nothing to invert.
        if (!paintMarginsEnabled || selInHeader || selInFooter) continue;
        drawPageBody(k);
    }
    d.clearClip();
    d.popBrush();
    d.setPen(savedPen);
}

// Walks the paragraphs from the page's first one and gives drawParagraph the line range that
// belongs to this page. A paragraph split between pages is drawn once per page, each time with a
// different start and stop line.
void qDocEditor::drawPageBody(int k) {
    zDisplay& d = display();
    qDocPaintContext& pc = paintCtx;
    const double pitch = view.viewPageHeight + view.pageGap;
    const double pageTop = k * pitch;
    const double bodyTop = pageTop + docInfo.topMargin;
    const double bodyBottom = pageTop + view.viewPageHeight - docInfo.bottomMargin;
    zRect clip = textArea();
    // Keeps a line that reaches below the body out of the footer area.
    clip.bottom = std::min(clip.bottom, pixelRow(bodyBottom));
    if (clip.isEmpty()) return;
    d.setClip(clip);

    const qPageEntry& page = pages.pageAt(k);
    const bool hasNext = k + 1 < pages.pageCount;
    const qPageEntry& next = hasNext ? pages.pageAt(k + 1) : pages.defaultPage;
    const bool running = layoutRunning() && layoutState.paginating;
    // The next page's entry tells where this page ends, but during a pass that holds only once the
    // pass has moved on. With layoutPage 4, the end of page 3 is known and the end of page 4
    // isn't.
    const bool passedPage = !running || layoutState.layoutPage > k;
    int para = page.firstPara;
    // Skip what ends above the band, never past the next page's start.
    while (true) {
        qParaSpec* ps = paraSpec(para);
        if (!ps || ps->bottom >= pc.bandTop) break;
        if (hasNext && para >= next.firstPara) break;
        // Stays on the last paragraph when none follows, so the loop below still has a valid one
        // to test.
        if (!paraSpec(para + 1)) break;
        ++para;
    }
    int firstLine = para == page.firstPara ? std::max(page.firstLine, 0) : 0;
    const double drawBottom = std::min(bodyBottom, pc.bandBottom);
    double startY = std::max(pc.bandTop, bodyTop);
    int lastLine = -1;
    for (;;) {
        qParaSpec* ps = paraSpec(para);
        if (!ps) break;
        if (passedPage && hasNext && para == next.firstPara) lastLine = next.firstLine;
        if (running && para > layoutState.layoutPara) break;
        // Replaces the page's stop line, since the lines from the cursor on haven't been laid out
        // by the running pass.
        if (running && para == layoutState.layoutPara) lastLine = std::max(layoutState.layoutLine, 0);
        if (firstLine == lastLine || drawBottom < ps->top) break;
        qParaDrawContext& ctx = pc.draw;
        ctx.paraIndex = para;
        ctx.lineIndex = firstLine;
        ctx.stopLine = lastLine;
        ctx.baseY = 0;
        // A continued paragraph has its top on an earlier page, so its first line here is placed
        // at the top of the body instead.
        ctx.y = firstLine == 0 ? ps->top : bodyTop;
        ctx.clipTop = startY;
        ctx.clipBottom = drawBottom;
        drawParagraph(*lineAt(para), ctx);
        ++paragraphsDrawn;
        // Reads lineIndex back from the context after the call: having reached the stop line, the
        // page is full.
        if (lastLine >= 0 && ctx.lineIndex >= lastLine) break;
        if (running && para == layoutState.layoutPara) break;
        // The next paragraph is clipped from here down, so it can't draw into the one just
        // finished.
        startY = ps->bottom;
        ++para;
        firstLine = 0;
    }
}

// ---------------------------------------------------------------- page frames

void qDocEditor::drawPageFrame(int k) {
    zDisplay& d = display();
    const zRect& u = paintCtx.draw.paintRect;
    const double pitch = view.viewPageHeight + view.pageGap;
    const double pageTop = k * pitch;
    const int top = pixelRow(pageTop) - 1;
    const int bottom = pixelRow(pageTop + view.viewPageHeight) + 1;
    const int left = pixelColumn(0) - 1;
    const int right = pixelColumn(docInfo.pageWidth) + 1;
    // The edges are inclusive and intersects treats right and bottom as exclusive, hence the + 1.
    // A page that ends above the text area is skipped.
    if (!intersects(zRect{left, top, right + 1, bottom + 1}, u) || bottom < docInfo.deviceY) return;
    const zColor back = d.backColor();
    // White on a black background, black on any other, so the outline stays visible.
    const zColor ink = back == zRGB(0, 0, 0) ? zRGB(255, 255, 255) : zRGB(0, 0, 0);
    // Both ends are part of the line, so 1 is added to make the exclusive edge that fillRect
    // takes: columns 10 to 20 fill 11 pixels.
    auto hline = [&](int y, int x0, int x1, zColor c) { d.fillRect(zRect{x0, y, x1 + 1, y + 1}, c); };
    auto vline = [&](int x, int y0, int y1, zColor c) { d.fillRect(zRect{x, y0, x + 1, y1 + 1}, c); };
    const int last = pages.pageCount - 1;
    // Without margins the pages form one strip: the top edge is drawn for the first page and the
    // bottom edge for the last, while grey separators mark the breaks between.
    if ((marginsShown || k == 0) && top >= docInfo.deviceY && top >= u.top) hline(top, left, right, ink);
    if (right <= u.right) vline(right, std::max(top, docInfo.deviceY), bottom, ink);
    if ((marginsShown || k == last) && bottom <= u.bottom) hline(bottom, left, right, ink);
    if (left >= docInfo.deviceX && left >= u.left) vline(left, std::max(top, docInfo.deviceY), bottom, ink);

    const zColor grey = back == zRGB(192, 192, 192) ? zRGB(128, 128, 128) : zRGB(192, 192, 192);
    auto inside = [&](int y) { return y >= u.top && y < u.bottom && y >= docInfo.deviceY; };
    if (!marginsShown) {
        // Runs from left + 1 to right - 1, so the grey doesn't overwrite the side lines.
        if (k > 0 && inside(top)) hline(top, left + 1, right - 1, grey);
        return;
    }
    if (docInfo.topMargin > 0.1) {
        // The margin lines lie one pixel outside the body, above its top and below its bottom,
        // where they don't touch the text.
        int y = pixelRow(pageTop + docInfo.topMargin) - 1;
        if (inside(y)) hline(y, left + 1, right - 1, grey);
    }
    if (docInfo.bottomMargin > 0.1) {
        int y = pixelRow(pageTop + view.viewPageHeight - docInfo.bottomMargin) + 1;
        if (inside(y)) hline(y, left + 1, right - 1, grey);
    }
}

// ---------------------------------------------------------------- headers and footers

void qDocEditor::drawPageHeader(int k) {
    if (docInfo.topMargin < 0.1) return;
    const double pageTop = k * (view.viewPageHeight + view.pageGap);
    qDocSection* s = headerSectionOf(k);
    // The end row is exclusive and leaves the margin line alone: if the body starts at row 120,
    // the line is at 119 and the header's last row is 117.
    drawSectionBand(*s, pageTop + s->distance, pageTop + docInfo.topMargin, pixelRow(pageTop),
                    pixelRow(pageTop + docInfo.topMargin) - 2);
}

void qDocEditor::drawPageFooter(int k) {
    if (docInfo.bottomMargin < 0.1) return;
    const double pageTop = k * (view.viewPageHeight + view.pageGap);
    const double pageBottom = pageTop + view.viewPageHeight;
    qDocSection* s = footerSectionOf(k);
    // The same for the footer: with the body's bottom at row 900 the margin line is at 901, and
    // the footer starts at 902.
    drawSectionBand(*s, footerTop(k), pageBottom, pixelRow(pageBottom - docInfo.bottomMargin) + 2,
                    pixelRow(pageBottom));
}

// Draws one header or footer section on one page. Its paragraphs keep positions relative to the
// section's top, so one set of records serves all the pages that use the section; sectionTop moves
// them to the page.
void qDocEditor::drawSectionBand(qDocSection& section, double sectionTop, double areaBottom, int pxTop, int pxBottom) {
    zDisplay& d = display();
    qDocPaintContext& pc = paintCtx;
    if (pc.bandTop > areaBottom || pc.bandBottom < sectionTop) return;
    // The caller's clip is put back at the end; the return on an empty clip comes before anything
    // is set.
    const zRect saved = d.clipBox();
    zRect clip = saved;
    clip.top = std::max(clip.top, pxTop);
    clip.bottom = std::min(clip.bottom, pxBottom);
    clip.left = std::max(clip.left, pixelColumn(0));
    clip.right = std::min(clip.right, pixelColumn(docInfo.pageWidth));
    if (clip.isEmpty()) return;
    d.setClip(clip);
    const double bandTop = std::max(pc.bandTop, sectionTop), bandBottom = std::min(pc.bandBottom, areaBottom);
    // The layout cursor limits the drawing only if the pass is working on this very section; other
    // sections are drawn whole.
    const bool running = layoutRunning() && (layoutState.inHeader || layoutState.inFooter) &&
                         layoutState.section == &section;
    // The section has no stored end: the walk stops at the first index without a paragraph record.
    for (int para = section.firstPara; qParaSpec* ps = paraSpec(para); ++para) {
        if (running && para > layoutState.layoutPara) break;
        if (ps->bottom + sectionTop < bandTop) continue;
        if (ps->top + sectionTop >= bandBottom) break;
        qParaDrawContext& ctx = pc.draw;
        ctx.paraIndex = para;
        ctx.lineIndex = 0;
        ctx.stopLine = running && para == layoutState.layoutPara ? std::max(layoutState.layoutLine, 0) : -1;
        // baseY carries the page position here and y stays relative to the section, whereas
        // drawPageBody passes 0 and document positions.
        ctx.baseY = sectionTop;
        ctx.y = ps->top;
        ctx.clipTop = bandTop;
        ctx.clipBottom = bandBottom;
        drawParagraph(*lineAt(para), ctx);
        ++paragraphsDrawn;
    }
    d.setClip(saved);
}
