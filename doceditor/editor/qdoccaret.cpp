// The document editor's system caret: its size from the caret line (two
// thirds in raised or lowered text), its three shapes (plain 2 pixels,
// grey inside a number field, slanted over italic text with a large
// overhang, drawn into a picture pixel by pixel), the rule of when it may
// show at all, and its clipping to the caret's area of the page. Leans on
// the toolkit's caret (platform/qt/zcaret.h) and the view geometry.
#include <algorithm>
#include <cmath>

#include "doceditor/editor/qdoceditor.h"
#include "platform/qt/zbitmap.h"
#include "platform/qt/zcaret.h"
#include "platform/qt/zdisplay.h"

int qDocEditor::buildCaretBitmap(int v, int grey) {
    const int w = v / 2;
    if (w < 1 || v < 1) return 0;
    auto bmp = std::make_unique<zBitmap>(w, v, zRGB(0, 0, 0));
    if (bmp->isNull()) return 0;
    const zColor white = zRGB(255, 255, 255);
    auto set = [&](int x, int y) {
        if (y >= 0 && y < v) bmp->setPixel(x, y, white);
    };
    // One column per two rows, leaning right; rows above 0 fall outside.
    int y = -2, k = 0;
    for (int n = w - 1; n >= 1; --n) {
        if (grey) {
            set(n, y + k);
            set(n, y + k + 2);
        } else {
            for (int i = 0; i < 4; ++i) set(n, y + i);
        }
        y += 2;
        k ^= 1;
    }
    if (grey) {
        set(0, y + k);
    } else {
        set(0, y);
        set(0, y + 1);
    }
    caretBitmap = std::move(bmp);
    caretBitmapGrey = grey;
    return 1;
}

void qDocEditor::placeCaret() {
    ++caretPlacements;
    if (hasFocus() && !printing) updateStatusLine();
    const qDocPosInfo& c = caretInfo;
    // Height: the line's, two thirds in raised or lowered text, even.
    int h = int(std::floor(c.where.line.height * docInfo.yScale));
    const bool sup = formatBarState[BAR_SUPERSCRIPT] != 0, sub = formatBarState[BAR_SUBSCRIPT] != 0;
    if (sup || sub) h = 2 * h / 3;
    if (h % 2) h += 1;
    int x = docInfo.deviceX + int(std::floor((c.xMm - docInfo.xOrigin) * docInfo.xScale));
    int y = pixelRow(c.lineBottomMm);
    if (sub) y += 1;
    if (sup) y = y - 2 - h / 2;
    int top = y - h;

    const zRect a = textArea();
    const bool mayShow = editable && !waitCursor && !mouseSelecting && !selectionPending && selectionEmpty &&
                         !selectedObject && !printing && a.left <= x && x <= a.right && y >= a.top &&
                         top <= a.bottom;
    if (!mayShow) {
        destroyCaret();
        caretInfo.caretX = x;
        caretInfo.caretY = top;
        caretHeight = caretVisibleHeight = h;
        return;
    }
    // Clip to the caret's area of its page.
    int bt = 0, bb = 0;
    caretBand(bt, bb);
    bt = std::max(bt, docInfo.deviceY);
    int v = h;
    if (top < bt) {
        v = top + h - bt;
        top = bt;
    }
    if (bb < y) v -= y - bb;
    v = std::max(v, 0);

    const int slanted = !(c.caretCharAttr.styleBits & 0x08) && c.where.overhang > 2;
    const int grey = c.typingMode == HIT_FIELD;
    bool created = false;
    if (sysCaret && v == caretVisibleHeight && slanted == caretIsBitmap &&
        (slanted ? caretBitmapGrey : caretPlainGrey) == grey) {
        // Same size and kind: only moved.
    } else {
        destroyCaret();
        if (v < 1) {
            caretInfo.caretX = x;
            caretInfo.caretY = top;
            caretHeight = h;
            caretVisibleHeight = v;
            return;
        }
        caretIsBitmap = 0;
        if (slanted && ((caretBitmap && caretBitmap->height() == v && caretBitmapGrey == grey) ||
                        buildCaretBitmap(v, grey))) {
            sysCaret = std::make_unique<zCaret>(*caretBitmap);
            caretIsBitmap = 1;
        } else {
            // A picture that cannot be made falls back to the plain caret.
            sysCaret = std::make_unique<zCaret>(2, v);
            sysCaret->setGrey(grey);
            caretPlainGrey = grey;
        }
        created = true;
    }
    caretInfo.caretX = x;
    caretInfo.caretY = top;
    caretHeight = h;
    caretVisibleHeight = v;
    // The slanted caret leans over the glyph: it starts left by half the
    // line's descent beyond the font's.
    if (caretIsBitmap) x -= (int(c.where.line.displayDescent) - c.where.descent) / 2 - 1;
    sysCaret->setPos(x, top);
    if (created) {
        setCaret(sysCaret.get());
        sysCaret->show();
    }
}

void qDocEditor::destroyCaret() {
    if (!sysCaret) return;
    const int w = caretIsBitmap && caretBitmap ? caretVisibleHeight / 2 : 2;
    const zRect r{caretInfo.caretX - 1, caretInfo.caretY - 1, caretInfo.caretX - 1 + w + 2,
                  caretInfo.caretY - 1 + caretVisibleHeight + 2};
    setCaret(nullptr);
    sysCaret.reset();
    if (exists() && !windowDisplay().inPaint()) {
        windowDisplay().invalidate(&r);
        updateWindowNow();
    }
}

void qDocEditor::eraseCaretArea() {
    if (!sysCaret) return;
    const int w = caretIsBitmap && caretBitmap ? caretVisibleHeight / 2 + 1 : 3;
    display().fillRect(zRect{caretInfo.caretX, caretInfo.caretY, caretInfo.caretX + w,
                             caretInfo.caretY + caretVisibleHeight + 1});
}
