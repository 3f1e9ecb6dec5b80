// Caret movement and the selection of the equation writer (see
// qeqwriter.h): the arrow keys, Home and End over the two-layer text and
// its layout tree, and the selection, which never spans two slots. They
// read the boxes and baselines of the last layout but measure nothing; the
// hit tests, the caret's geometry and the selection's x measure and live
// with the display layer (display/qeqcaretpoint.cpp).
//
// Group marks are read in the kind layer: an array's row or column count
// may hold the values 30 and 31 in the character layer.
#include <algorithm>
#include <cmath>

#include "equations/qeqcharkind.h"
#include "equations/qeqdlg.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqtemplatecode.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"

namespace {

void zeroRect(int32_t r[4]) { r[0] = r[1] = r[2] = r[3] = 0; }

bool isArrayGroup(qEqWriter& w, const qEqGroup* g) {
    if (!g || g->position + 1 >= w.textLength()) return false;
    const int kind = w.kindAt(g->position + 1);
    return kind == int(EQK_HEAD_FIRST) + EQT_ARRAY || kind == int(EQK_HEAD_FIRST) + EQT_SMALL_ARRAY;
}

}  // namespace

// ================================================================ left and right

int qEqWriter::moveLeft(int keep) {
    if (!tree || !tree->current || caret <= 0) return 0;
    const int16_t saved = caret;
    caret = int16_t(caret - 1);
    const unsigned b = kindAt(caret);
    if (b != EQK_OPEN && b != EQK_CLOSE) return 1;
    if (b == EQK_CLOSE) {
        // Back over the template to its opening mark.
        int depth = 0;
        int p = caret;
        for (; p >= 0; --p) {
            const unsigned k = kindAt(p);
            if (k == EQK_CLOSE) {
                ++depth;
            } else if (k == EQK_OPEN && --depth == 0) {
                break;
            }
        }
        caret = int16_t(std::max(p, 0));
        qEqGroup* g = childGroupAtCaret();
        if (g) {
            if (keep) return 1;
            qEqGroup* target = nullptr;
            if (canMoveHorizontally(g)) {
                target = g->lastChild();
            } else if ((target = mainSlotOf(g))) {
                while (target->next && target->next->baseline == target->baseline) target = target->next;
            }
            if (target) {
                tree->current = target;
                target->skip(*this);
                return 1;
            }
        }
    } else if (!keep) {
        qEqGroup* slot = tree->current;
        qEqGroup* t = slot->parent;
        if (t && canMoveHorizontally(t) && slot->prev && slot->left >= slot->prev->right) {
            tree->current = slot->prev;
            slot->prev->skip(*this);
            return 1;
        }
        if (t && t->parent) {
            tree->current = t->parent;
            caret = t->position;
            return 1;
        }
    }
    caret = saved;
    return 0;
}

int qEqWriter::moveRight(int keep) {
    if (!tree || !tree->current || caret < 0 || caret >= textLength()) return 0;
    const unsigned b = kindAt(caret);
    if (b != EQK_OPEN && b != EQK_CLOSE) {
        caret = int16_t(caret + 1);
        return 1;
    }
    if (b == EQK_OPEN) {
        qEqGroup* g = childGroupAtCaret();
        if (!g) return 0;
        if (keep) {
            g->skip(*this);
            caret = int16_t(caret + 1);
            return 1;
        }
        qEqGroup* target = canMoveHorizontally(g) ? g->firstChild : mainSlotOf(g);
        if (!target) return 0;
        tree->current = target;
        caret = int16_t(target->position + 1);
        return 1;
    }
    if (keep) return 0;
    qEqGroup* slot = tree->current;
    qEqGroup* t = slot->parent;
    if (!t) return 0;
    qEqGroup* n = slot->next;
    const bool sameLine = n && n->baseline == slot->baseline;
    if (n && (canMoveHorizontally(t) ? (n->left >= slot->right || sameLine) : sameLine)) {
        tree->current = n;
        caret = int16_t(n->position + 1);
        return 1;
    }
    if (!t->parent) return 0;
    tree->current = t->parent;
    t->skip(*this);
    caret = int16_t(caret + 1);
    return 1;
}

// ================================================================ up and down

namespace {

// One level of Up (Down): from the current slot to a sibling slot, else
// one template further out; the writer's state is left as found on 0.
int moveVertically(qEqWriter& w, bool up) {
    qEqGroup* slot = w.tree->current;
    qEqGroup* t = slot ? slot->parent : nullptr;
    if (!t) return 0;
    if (isArrayGroup(w, t)) {
        const int columns = w.charAtPos(t->position + 3);
        qEqGroup* target = slot;
        for (int i = 0; target && i < columns; ++i) target = up ? target->prev : target->next;
        if (target && columns > 0) {
            w.tree->current = target;
            w.caret = int16_t(target->position + 1);
            return 1;
        }
    } else if (w.canMoveVertically(t)) {
        qEqGroup* target = up ? slot->prev : slot->next;
        while (target && (up ? target->baseline >= slot->baseline : target->baseline <= slot->baseline))
            target = up ? target->prev : target->next;
        if (target) {
            if (up) {
                while (slot->right < target->left && target->prev && target->prev->baseline == target->baseline)
                    target = target->prev;
            } else {
                while (target->right < slot->left && target->next && target->next->baseline == target->baseline)
                    target = target->next;
            }
            w.tree->current = target;
            w.caret = int16_t(target->position + 1);
            return 1;
        }
    }
    if (!t->parent) return 0;
    const int16_t savedCaret = w.caret;
    w.tree->current = t->parent;
    w.caret = t->position;
    if (moveVertically(w, up)) return 1;
    w.tree->current = slot;
    w.caret = savedCaret;
    return 0;
}

}  // namespace

int qEqWriter::moveUp() { return tree && tree->current ? moveVertically(*this, true) : 0; }

int qEqWriter::moveDown() { return tree && tree->current ? moveVertically(*this, false) : 0; }

// ================================================================ home and end

int qEqWriter::moveToSlotStart(int currentSlot) {
    if (!tree || !tree->current) return 0;
    if (currentSlot) {
        const int start = tree->current->position + 1;
        if (caret == start) return 0;
        caret = int16_t(start);
        return 1;
    }
    qEqGroup* first = tree->root ? tree->root->firstChild : nullptr;
    if (!first) return 0;
    tree->current = first;
    caret = int16_t(first->position + 1);
    return 1;
}

int qEqWriter::moveToSlotEnd(int currentSlot) {
    if (!tree || !tree->current) return 0;
    if (currentSlot) {
        if (caret >= textLength() || kindAt(caret) == EQK_CLOSE) return 0;
        tree->current->skip(*this);
        return 1;
    }
    const int16_t saved = caret;
    qEqGroup* before = tree->current;
    qEqGroup* g = before;
    while (g->parent && g->parent->parent) g = g->parent->parent;
    tree->current = g;
    g->skip(*this);
    return caret != saved || g != before ? 1 : 0;
}

// ================================================================ the selection

void qEqWriter::selectionRange(int& from, int& to) const {
    from = std::min(selAnchor, selEnd);
    to = std::max(selAnchor, selEnd);
}

void qEqWriter::selectionRect(int32_t rect[4]) {
    zeroRect(rect);
    const int32_t l = std::min(selAnchorX, selEndX);
    const int32_t r = std::max(selAnchorX, selEndX);
    if (l == r || !tree) return;
    const qEqGroup* g = selAnchor == 0 ? tree->root : tree->current;
    if (!g) return;
    rect[0] = l;
    rect[1] = g->top;
    rect[2] = r;
    rect[3] = g->bottom;
    // Characters nudged up or down are drawn moved while their group's box
    // stays: the box follows them as far as the selected characters reach,
    // so that a selected row moved with Ctrl+Up or Ctrl+Down keeps its
    // selection on it. (The x ends already follow the horizontal nudges:
    // they are the places of the characters.)
    int from = 0, to = 0;
    selectionRange(from, to);
    to = std::min(to, textLength());
    bool any = false;
    int minDy = 0, maxDy = 0;
    for (int p = std::max(from, 0); p < to; ++p) {
        if (kindAt(p) < EQK_OPERATOR) continue;
        // A positive offset moves up.
        const int dy = -nudgePixelsY(offsetY.valueAt(p));
        minDy = any ? std::min(minDy, dy) : dy;
        maxDy = any ? std::max(maxDy, dy) : dy;
        any = true;
    }
    if (!any) return;
    rect[1] += minDy;
    rect[3] += maxDy;
}

void qEqWriter::startSelectionAtCaret() {
    selAnchor = selEnd = caret;
    selAnchorX = selEndX = caretX;
    if (dialog) syncDialog(false);
}

void qEqWriter::extendSelectionToCaret(int32_t rect[4]) {
    zeroRect(rect);
    if (caretX != selEndX && tree && tree->current) {
        const bool caretFirst = caret < selEnd;
        rect[0] = caretFirst ? caretX : selEndX;
        rect[2] = caretFirst ? selEndX : caretX;
        if (rect[0] > rect[2]) std::swap(rect[0], rect[2]);
        rect[1] = tree->current->top;
        rect[3] = tree->current->bottom;
    }
    selEnd = caret;
    selEndX = caretX;
    if (dialog) syncDialog(false);
}

void qEqWriter::clearSelection(int32_t rect[4]) {
    selectionRect(rect);
    selAnchor = selEnd = 0;
    selAnchorX = selEndX = 0;
    if (dialog) syncDialog(false);
}

void qEqWriter::selectSlot(int32_t rect[4]) {
    zeroRect(rect);
    if (!tree || !tree->current) return;
    qEqGroup* slot = tree->current;
    const int16_t saved = caret;
    slot->skip(*this);
    const int end = caret;
    caret = saved;
    selAnchor = slot->position + 1;
    selEnd = end;
    if (selAnchor >= selEnd) {
        // An empty slot: nothing to select.
        selEnd = selAnchor;
        selAnchorX = selEndX = 0;
        return;
    }
    selAnchorX = slot->left;
    selEndX = slot->right;
    selectionRect(rect);
    if (dialog) syncDialog(false);
}

void qEqWriter::selectAll(int32_t rect[4]) {
    zeroRect(rect);
    if (!tree || !tree->root) return;
    selAnchor = 0;
    selEnd = textLength();
    selAnchorX = tree->root->left;
    selEndX = tree->root->right;
    selectionRect(rect);
    if (dialog) syncDialog(false);
}

namespace {

// Takes the children of parent that start in [from, to) out of the tree.
void dropChildrenIn(qEqGroup* parent, int from, int to, qEqGroup* keep) {
    for (qEqGroup* c = parent ? parent->firstChild : nullptr; c;) {
        qEqGroup* next = c->next;
        if (c != keep && c->position >= from && c->position < to) {
            c->unlink();
            qEqGroup::destroy(c);
        }
        c = next;
    }
}

}  // namespace

int qEqWriter::deleteSelection(int32_t rect[4]) {
    selectionRect(rect);
    int from = 0, to = 0;
    selectionRange(from, to);
    if (from == to || !tree || !tree->current || !tree->root) return 0;
    qTape before;
    if (!takeSnapshot(before)) return 0;
    if (undoRecording) stepStructural = 1;
    if (selAnchor != 0) {
        dropChildrenIn(tree->current, from, to, nullptr);
    } else {
        qEqGroup* first = tree->root->firstChild;
        if (!first) return 0;
        from = first->position + 1;
        to = selEnd - 2;
        dropChildrenIn(tree->root, from, to, first);
        tree->current = first;
        dropChildrenIn(first, from, to, nullptr);
    }
    caret = int16_t(from);
    if (to > from && !deleteChars(to - from)) return abandonStep(&before);
    selEnd = selAnchor;
    selEndX = selAnchorX;
    if (dialog) syncDialog(false);
    return 1;
}

// ================================================================ scaled sizes

namespace {

int scaledPoints(double yPixelsPerMm, long long units) {
    const double p = 25.4 / 72.0;
    return int((std::floor(p * yPixelsPerMm * double(units) + 0.5) + 50) / 100);
}

}  // namespace

int qEqWriter::scaledBaseSize() const { return scaledPoints(yPixelsPerMm, 100LL * zoom * baseSize); }

int qEqWriter::scaledMargin() const { return scaledPoints(yPixelsPerMm, 20LL * zoom * baseSize); }
