// Copy, cut and paste of equation fragments through the system clipboard:
// the private block (qeqclipblock.cpp), the face names of the document's
// font table beside it (so that a paste into another document keeps the
// fragment's faces), and the fragment's pictures for other programs - a
// recording played into SVG with a millimetre of margin round the
// fragment, and a PNG of the fragment at 300 dpi.
#include <cmath>
#include <string>
#include <vector>

#include "docmodel/qdocinfo.h"
#include "docmodel/qfonttable.h"
#include "equations/qeqdlg.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"
#include "platform/qt/zbitmap.h"
#include "platform/qt/zclipboard.h"
#include "platform/qt/zdisplay.h"

namespace {

// The face names of the source document's font table, one a line, entry
// 0 first.
constexpr const char* kFontsFormat = "application/x-tavoret-equation-fonts";

constexpr double kPngPixelsPerMm = 300.0 / 25.4;

// The writer laid out anew at another resolution and zoom 1, and put back
// as it was when the scope ends.
class ResolutionScope {
public:
    explicit ResolutionScope(qEqWriter& w)
        : w_(w), x_(w.xPixelsPerMm), y_(w.yPixelsPerMm), zoom_(w.zoom), paint_(w.paintDisplay) {}
    ~ResolutionScope() {
        w_.xPixelsPerMm = x_;
        w_.yPixelsPerMm = y_;
        w_.zoom = zoom_;
        w_.paintDisplay = paint_;
        relayout();
    }
    ResolutionScope(const ResolutionScope&) = delete;
    ResolutionScope& operator=(const ResolutionScope&) = delete;

    void set(double pixelsPerMm) {
        w_.xPixelsPerMm = w_.yPixelsPerMm = pixelsPerMm;
        w_.zoom = 1;
        relayout();
    }

private:
    void relayout() {
        w_.selectedFontNumber = w_.selectedFontSize = -1;
        w_.buildSymbolMetrics();
        w_.layout();
        w_.updateSelectionX();
    }
    qEqWriter& w_;
    double x_, y_;
    uint8_t zoom_;
    zDisplay* paint_;
};

// Paints the whole equation onto a display, clipped to the selection's
// rectangle r, whose top-left corner lands at (margin, margin); the margin
// stays transparent.
void paintFragment(qEqWriter& w, zDisplay& d, const int32_t r[4], int margin) {
    d.setBackMode(zBackMode::Transparent);
    d.setWindowOrg(r[0] - margin, r[1] - margin);
    d.setClip(zRect{r[0], r[1], r[2], r[3]});
    w.selectedFontNumber = w.selectedFontSize = -1;
    const zFont* before = d.selectFont(nullptr);
    zDisplay* const paintBefore = w.paintDisplay;
    w.paintDisplay = &d;
    d.acquire();
    w.paint();
    d.release();
    d.selectFont(before);
    w.paintDisplay = paintBefore;
    w.selectedFontNumber = w.selectedFontSize = -1;
}

void putPictures(qEqWriter& w, zClipboardData& data) {
    if (!w.measureDisplay || !w.tree || !w.tree->root) return;
    ResolutionScope scope(w);
    // One logical unit a tenth of a millimetre.
    scope.set(10.0);
    int32_t r[4];
    w.selectionRect(r);
    if (r[2] <= r[0] || r[3] <= r[1]) return;
    const int32_t W = int32_t(std::floor((r[2] - r[0]) * 100 / 10.0 + 0.5));
    const int32_t H = int32_t(std::floor((r[3] - r[1]) * 100 / 10.0 + 0.5));
    {
        zMetafile recording;
        const int cx = W / 10 + 20, cy = H / 10 + 20;
        {
            zRecordDisplay recorder(recording, zRect{0, 0, cx, cy});
            recorder.setWindowExt(cx, cy);
            recorder.setViewportExt(cx, cy);
            paintFragment(w, recorder, r, 10);
        }
        // The frame holds 2 mm more than the fragment: 1 mm round it.
        data.setPicture(recording, W + 200, H + 200);
    }
    // The bitmap: the fragment alone at 300 dpi on white.
    scope.set(kPngPixelsPerMm);
    w.selectionRect(r);
    if (r[2] <= r[0] || r[3] <= r[1]) return;
    zBitmap bitmap(r[2] - r[0], r[3] - r[1]);
    if (bitmap.isNull()) return;
    {
        zBitmapDisplay display(bitmap);
        paintFragment(w, display, r, 0);
    }
    data.setBitmap(bitmap);
}

}  // namespace

int qEqWriter::canPaste() { return zClipboard::hasFormat(zCF_EQUATION) ? 1 : 0; }

int qEqWriter::copyToClipboard() {
    if (!tree || !tree->root) return 0;
    int from = 0, to = 0;
    selectionRange(from, to);
    // The whole of a one-row equation: the row's content.
    if (from == 0 && to > 0 && tree->root->firstChild && !tree->root->firstChild->next) {
        from = 3;
        to -= 2;
    }
    if (to <= from) return 0;
    const int size = clipBlockSize(from, to);
    qTape tape{uint32_t(size)};
    if (tape.failed() || !writeClipBlock(tape, from, to) || int(tape.position()) != size) return 0;
    zClipboardData data;
    data.setPrivate(zCF_EQUATION, std::string(reinterpret_cast<const char*>(tape.buffer()), tape.position()));
    if (document) {
        std::string faces;
        const qFontTable& table = document->fontTable;
        for (int i = 0; i < table.count; ++i) faces += table.item(i).name + '\n';
        data.setPrivate(kFontsFormat, faces);
    }
    putPictures(*this, data);
    if (!zClipboard::set(data)) return 0;
    if (dialog) dialog->updateClipboardButtons();
    return 1;
}

int qEqWriter::cutToClipboard(int32_t rect[4]) {
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    if (!copyToClipboard()) return 0;
    return deleteSelection(rect);
}

int qEqWriter::pasteFromClipboard() {
    if (!canPaste()) return 0;
    const std::string bytes = zClipboard::privateData(zCF_EQUATION);
    std::vector<std::string> faces;
    const bool named = zClipboard::hasFormat(kFontsFormat);
    if (named) {
        const std::string list = zClipboard::privateData(kFontsFormat);
        std::size_t at = 0;
        while (at < list.size()) {
            std::size_t end = list.find('\n', at);
            if (end == std::string::npos) end = list.size();
            faces.push_back(list.substr(at, end - at));
            at = end + 1;
        }
    }
    const int pasted = pasteClipBlock(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                      named ? &faces : nullptr);
    if (dialog) dialog->updateClipboardButtons();
    return pasted;
}
