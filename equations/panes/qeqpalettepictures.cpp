// Drawing the palette pictures with the equation renderer: every filled
// cell gets a writer of its own on a scratch document with the editor's
// four default faces, the cell's content inserted through the same
// primitives the palette actions use, laid out at the largest base size
// that fits the cell and painted centred in it. Empty slots, which the
// renderer shows only on a window, are outlined here, so that a template's
// cell shows where its parts go.
#include "equations/panes/qeqpalettepictures.h"

#include <map>
#include <memory>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdocinfo.h"
#include "equations/qeqcharkind.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqtemplatecode.h"
#include "equations/qeqwriter.h"
#include "equations/qpalettetables.h"
#include "foundation/qstream.h"
#include "platform/qt/zdisplay.h"

namespace {

constexpr zColor kInk = zRGB(0, 0, 0);
constexpr zColor kPaper = zRGB(255, 255, 255);
// Base sizes tried for a cell's content, largest first; spaces are shown
// large, so that their widths differ by whole pixels.
constexpr int kPaletteSizes[] = {24, 10, 9, 8, 7, 6, 5, 4};
// An Array cell shows a 2 x 2 array.
constexpr unsigned char kCellArray[2] = {2, 2};

int& drawnCount() {
    static int n = 0;
    return n;
}

// Inserts the cell's content at the writer's caret; 0 when it could not.
int insertCell(qEqWriter& w, int tab, const qPaletteTable& t, int row, int column) {
    const int code = t.code(row, column);
    switch (tab) {
        case 2:
            if (code == EQT_ARRAY || code == EQT_SMALL_ARRAY) return w.insertTemplate(code, 1, 4, 2, kCellArray);
            return w.insertTemplate(code, t.param(row, column), 0, 0, nullptr);
        case 3: return w.insertSpace(code);
        case 4: return w.insertVariable('a') && w.addHat(w.caret, code);
        case 5:
            return t.param(row, column) ? w.insertOperator(code)
                                        : w.insertSymbol(code, t.font(row, column), t.italic(row, column));
        case 6: return w.insertGreek(code, t.italic(row, column));
        default: return 0;
    }
}

bool isEmptySlot(qEqWriter& w, const qEqGroup* g) {
    const int n = w.textLength();
    return g->position + 1 < n && w.kindAt(g->position) == EQK_OPEN && w.kindAt(g->position + 1) == EQK_CLOSE;
}

// The big-symbol metrics of each base size, measured once per picture:
// every cell's writer at that size takes them.
using SymbolMetrics = std::map<int, qEqSizeTables>;

void drawCell(zBitmapDisplay& d, qDocInfo& info, qEqTemplates* templates, SymbolMetrics& metrics, int tab,
              const qPaletteTable& t, int row, int column) {
    const int cw = t.cellWidth(), ch = kPaletteCellHeight;
    const zRect cell{column * cw, row * ch, column * cw + cw - 1, row * ch + ch - 1};
    for (int points : kPaletteSizes) {
        if (points > 10 && tab != 3) continue;
        qTape empty;
        qEqWriter w(empty, templates, &info);
        if (!w.isValid()) return;
        w.measureDisplay = w.paintDisplay = &d;
        w.xPixelsPerMm = d.logPixelsX() / 25.4;
        w.yPixelsPerMm = d.logPixelsY() / 25.4;
        w.zoom = 1;
        w.baseSize = int16_t(points);
        auto known = metrics.find(points);
        if (known != metrics.end()) {
            w.sizes = known->second;
            w.relayoutNeeded = 1;
        } else {
            w.buildSymbolMetrics();
            metrics[points] = w.sizes;
        }
        w.moveToSlotStart(0);
        if (!insertCell(w, tab, t, row, column)) return;
        w.layout();
        qEqGroup* root = w.tree ? w.tree->root : nullptr;
        if (!root) return;
        const int width = root->right - root->left, height = root->bottom - root->top;
        // A space's bracket needs only its width.
        const bool fits = width <= cell.width() - 2 && (tab == 3 || height <= cell.height() - 2);
        if (!fits && points != kPaletteSizes[std::size(kPaletteSizes) - 1]) continue;
        int x = cell.left + cell.width() / 2, y = cell.top + cell.height() / 2;
        root->placeAt(x, y, 8);
        d.setClip(cell);
        if (tab == 3) {
            // A space shows as a bracket of its width on the baseline.
            const int left = root->left, right = std::max(root->right - 1, root->left + 1);
            const int base = cell.top + cell.height() * 2 / 3;
            d.fillRect(zRect{left, base, right + 1, base + 1}, kInk);
            d.fillRect(zRect{left, base - 3, left + 1, base}, kInk);
            d.fillRect(zRect{right, base - 3, right + 1, base}, kInk);
        } else {
            w.selectedFontNumber = w.selectedFontSize = -1;
            w.paint();
            d.setPen(zPen{zPenStyle::Solid, 1, kInk});
            d.pushBrush(zBrush{true, kPaper, 0});
            for (qEqGroup* g = root; g; g = eqNextInTree(g, root))
                if (g != root && isEmptySlot(w, g)) {
                    const int gw = g->right - g->left, gh = g->bottom - g->top;
                    d.rectangle(zRect{g->left, g->top + gh / 6, g->left + std::max(gw, 3), g->bottom - gh / 6});
                }
            d.popBrush();
        }
        d.clearClip();
        return;
    }
}

zBitmap drawPicture(int tab, qEqTemplates* templates) {
    const qPaletteTable& t = *paletteTableOfTab(tab);
    const int cw = t.cellWidth(), ch = kPaletteCellHeight;
    const int width = t.columns() * cw - 1, height = t.rows() * ch - 1;
    zBitmap picture(width, height, kPaper);
    zBitmapDisplay d(picture);
    d.setBackMode(zBackMode::Transparent);
    qDocInfo info;
    enterDefaultDocumentFonts(info.fontTable);
    attachDocumentDisplays(info, &d);
    d.acquire();
    SymbolMetrics metrics;
    for (int r = 0; r < t.rows(); ++r)
        for (int c = 0; c < t.columns(); ++c)
            if (t.code(r, c)) drawCell(d, info, templates, metrics, tab, t, r, c);
    for (int c = 1; c < t.columns(); ++c) d.fillRect(zRect{c * cw - 1, 0, c * cw, height}, kInk);
    for (int r = 1; r < t.rows(); ++r) d.fillRect(zRect{0, r * ch - 1, width, r * ch}, kInk);
    d.release();
    if (info.releaseFonts) info.releaseFonts(info);
    ++drawnCount();
    return picture;
}

}  // namespace

const qPaletteTable* paletteTableOfTab(int tab) {
    switch (tab) {
        case 2: return &paletteTemplates();
        case 3: return &paletteSpaces();
        case 4: return &paletteHats();
        case 5: return &paletteSymbols();
        case 6: return &paletteGreek();
        default: return nullptr;
    }
}

int palettePictureNumber(int tab) {
    switch (tab) {
        case 2: return 300;
        case 3: return 400;
        case 4: return 500;
        case 5: return 700;
        case 6: return 800;
        default: return 0;
    }
}

const zBitmap* palettePicture(int tab, qEqTemplates* templates) {
    if (!paletteTableOfTab(tab)) return nullptr;
    static std::map<int, zBitmap> pictures;
    // The Symbols picture with the script l and without it are two.
    const int key = tab * 2 + (tab == 5 && qSymTable::scriptLCleared() ? 1 : 0);
    auto it = pictures.find(key);
    if (it == pictures.end()) it = pictures.emplace(key, drawPicture(tab, templates)).first;
    return &it->second;
}

int palettePicturesDrawn() { return drawnCount(); }
