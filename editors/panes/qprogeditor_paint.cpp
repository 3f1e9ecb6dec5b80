// qProgEditor: painting and printing of block marks (image cells from the
// block display on screen, line drawings on paper) and the markers drawn
// over a row: breakpoint and error rows inverted with a coloured pattern
// (XOR, so that a row that is both shows both), the execution line as a
// solid rule along the row's top edge and the call site as a dotted one.
#include <string_view>

#include "editors/panes/qprogeditor.h"
#include "platform/qt/zdisplay.h"
#include "ui/qblockdisp.h"

namespace {
// Repacks the three channels into the four-byte form that setColors takes; the fourth byte stays
// 0.
qColor4 color4(zColor c) { return qColor4{uint8_t(zRed(c)), uint8_t(zGreen(c)), uint8_t(zBlue(c)), 0}; }
}  // namespace

// The strip is recoloured before the base class paints, because drawMarkChar and drawMarkBitmap
// copy their cells from it during that painting. The strip belongs to the application, not to this
// pane, so its colours are set again on each draw.
int qProgEditor::draw(const zRect& update) {
    if (!plainMode())
        if (qBlockDisp* strip = blockDisp()) strip->setColors(color4(backColor), color4(selTextColor), color4(selBackColor));
    return qTextEditor::draw(update);
}

// Paints one cell per mark and moves point.x on by charWidth each time, so the caller finds the
// point just after the marks. The strip is addressed as cells of charWidth: 0 to 4 normal, 5 to 9
// selected. A selected folded header with w = 8 copies from offset (5 + 2) * 8 = 56.
void qProgEditor::drawMarkChar(const char* text, int length, zPoint& point, int style, int foldLength) {
    if (plainMode()) {
        qTextEditor::drawMarkChar(text, length, point, style, foldLength);
        return;
    }
    zDisplay& d = display();
    const int w = charWidth, h = lineHeight;
    const int base = style == qRunSelected ? 5 : 0;
    for (int i = 0; i < length; ++i) {
        const char ch = text[i];
        int k = -1;
        switch (ch) {
            case BLOCK_MID: k = 0; break;
            case BLOCK_ONE: k = 3; break;
            case BLOCK_BEGIN: k = foldLength ? 2 : 1; break;
            case BLOCK_END: k = 4; break;
            default: break;
        }
        // BLOCK_OFF has no cell and leaves k at -1, so it must be tested before the k < 0 branch,
        // which would blank it.
        if (ch == BLOCK_OFF) {
            static const char quote = '`';
            d.textOutCells(point.x, point.y, std::string_view(&quote, 1), w);
        } else if (k < 0) {
            d.textOutCells(point.x, point.y, std::string_view(" ", 1), w);
        } else if (qBlockDisp* strip = blockDisp()) {
            strip->copy(d, point.x, point.y, w, h, (base + k) * w, 0);
        } else {
            // Without a strip the cell is still filled, so that no old pixels stay behind.
            d.fillRect({point.x, point.y, point.x + w, point.y + h}, base ? selBackColor : backColor);
        }
        point.x += w;
    }
}

// Leaves point where it is, unlike drawMarkChar, and takes its source offset ready-made from
// markCellOffsets.
void qProgEditor::drawMarkBitmap(zPoint& point) {
    if (plainMode()) {
        qTextEditor::drawMarkBitmap(point);
        return;
    }
    if (qBlockDisp* strip = blockDisp()) strip->copy(display(), point.x, point.y, charWidth, lineHeight, markCellOffsets[6], 0);
    else display().fillRect({point.x, point.y, point.x + charWidth, point.y + lineHeight}, selBackColor);
}

// Draws the leading marks as lines and moves text, length and x past them, leaving the caller at
// the first printable character.
void qProgEditor::skipControlChars(const char*& text, int& length, int& x, int y, int w, int h, int foldLength,
                                   bool printing) {
    if (plainMode()) return;
    (void)printing;
    zDisplay& d = display();
    auto line = [&](int x0, int y0, int x1, int y1) {
        d.moveTo(x0, y0);
        d.lineTo(x1, y1);
    };
    // The cast keeps bytes from 128 up, negative where char is signed, from passing as marks.
    // Other control bytes up to 21 take a blank cell.
    while (length > 0 && *text != 0 && uint8_t(*text) <= 21) {
        switch (*text) {
            case BLOCK_OFF: {
                static const char quote = '`';
                d.textOut(x, y, std::string_view(&quote, 1));
                break;
            }
            case BLOCK_MID: line(x + 2, y, x + 2, y + h); break;
            case BLOCK_ONE:
                d.polyline({{x + w - 2, y}, {x + 2, y}, {x + 2, y + h - 1}, {x + w - 1, y + h - 1}});
                break;
            case BLOCK_BEGIN:
                if (foldLength) {
                    d.polyline({{x + w - 2, y}, {x + 2, y}, {x + 2, y + h - 1}, {x + w - 1, y + h - 1}});
                    line(x + 2, y + h / 2, x + w - 1, y + h / 2);
                } else {
                    // An open block's left edge runs the full row height to meet the line of the
                    // row below; a folded one is closed at the bottom instead.
                    d.polyline({{x + w - 2, y}, {x + 2, y}, {x + 2, y + h}});
                }
                break;
            case BLOCK_END: d.polyline({{x + 2, y}, {x + 2, y + h - 1}, {x + w - 1, y + h - 1}}); break;
            default: break;
        }
        ++text;
        --length;
        x += w;
    }
}

void qProgEditor::drawLine(int line, int column, int count, zPoint& point) {
    // Saved first, since the base class gets point by reference and may move it.
    const int y = point.y;
    qTextEditor::drawLine(line, column, count, point);
    if (plainMode() || line < 0 || line >= lineCount()) return;
    zDisplay& d = display();
    const zRect row{clientArea.left, y, clientArea.right, y + lineHeight};
    const int b = breakpoints.lowerBound(line);
    // The lower bound may be a later breakpoint or the end of the list, hence both tests.
    const bool isBreak = b < breakpoints.count() && breakpoints.lineAt(b) == line;
    if (isBreak || line == errorLine) {
        // On a white row a breakpoint gives (127, 255, 127); with the error pattern too, the reds
        // cancel and (255, 255, 127) results. A second pass without repainting the text would
        // remove the pattern.
        d.setRop(zRop::XorPen);
        if (isBreak) d.fillRect(row, zRGB(128, 0, 128));
        if (line == errorLine) d.fillRect(row, zRGB(128, 0, 0));
        d.setRop(zRop::CopyPen);
    }
    if (line == executionLine || line == callSiteLine) {
        // Where both markers fall on one line the execution line wins, and only it can turn red.
        const bool exec = line == executionLine;
        const zColor c = exec && executionAlert ? zRGB(255, 0, 0) : zRGB(0, 128, 0);
        const zPen old = d.pen();
        d.setPen(zPen{exec ? zPenStyle::Solid : zPenStyle::Dot, 1, c});
        d.moveTo(row.left, y);
        d.lineTo(row.right, y);
        d.setPen(old);
    }
}
