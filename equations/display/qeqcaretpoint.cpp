// The caret operations of the equation writer that measure: a pane point
// to a caret position (over the whole layout tree or within the current
// slot), where the caret is drawn, and the x of the selection's ends. Each
// holds the measuring display for its duration and forgets the font chosen
// last first, so that no font of another pass is taken as selected.
#include "equations/qeqcharkind.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqwriter.h"
#include "platform/qt/zdisplay.h"

namespace {

// The measuring display held, the font choice forgotten.
class MeasureHold {
public:
    explicit MeasureHold(qEqWriter& w) : w_(w) {
        w.selectedFontNumber = w.selectedFontSize = -1;
        if (w.measureDisplay) before_ = w.measureDisplay->selectFont(nullptr);
    }
    ~MeasureHold() {
        if (w_.measureDisplay) w_.measureDisplay->selectFont(before_);
    }
    MeasureHold(const MeasureHold&) = delete;
    MeasureHold& operator=(const MeasureHold&) = delete;

private:
    qEqWriter& w_;
    const zFont* before_ = nullptr;
};

}  // namespace

int qEqWriter::caretToPoint(int x, int y) {
    if (!tree || !tree->root || !measureDisplay) return 0;
    MeasureHold hold(*this);
    const int16_t before = caret;
    qEqGroup* slot = tree->current;
    tree->hitTest(*this, x, y);
    if (!tree->current) tree->current = slot;
    return caret != before ? 1 : 0;
}

int qEqWriter::caretToPointInSlot(int x, int) {
    if (!tree || !tree->current || !measureDisplay) return 0;
    MeasureHold hold(*this);
    const int16_t before = caret;
    tree->current->caretFromX(*this, x);
    return caret != before ? 1 : 0;
}

void qEqWriter::caretGeometry(int& x, int& top, int& height, int& baseline) {
    x = top = height = baseline = 0;
    if (!tree || !tree->current || !measureDisplay) return;
    MeasureHold hold(*this);
    const int16_t keep = caret;
    tree->caretGeometry(*this, caret, x, top, height, baseline);
    caret = keep;
}

void qEqWriter::updateSelectionX() {
    if (selAnchor == selEnd || !tree || !tree->root) return;
    if (selAnchor == 0) {
        selAnchorX = tree->root->left;
        selEndX = tree->root->right;
        return;
    }
    if (!tree->current || !measureDisplay) return;
    MeasureHold hold(*this);
    const int16_t keep = caret;
    selAnchorX = tree->current->xOfPosition(*this, selAnchor, false);
    selEndX = tree->current->xOfPosition(*this, selEnd, false);
    caret = keep;
}
