// The layout tree's geometry: measuring and painting a group's content
// left to right with the gaps of automatic spacing, placing the root and
// moving groups by their offsets, and the caret's side of it - the caret
// position of a click and the x of a caret position.
//
// Letters of equal attributes are measured and drawn as one string; an
// operator, a space, a tab, a nested group, a control character or a
// letter with hats ends the string. Gaps follow the element before: after
// an operator the operator gap, after a group the group gap, around a
// group after a letter the group gap; a minus at the start of a slot (or
// after a space or tab) is a sign and gets no gap after it.
#include <algorithm>
#include <cctype>
#include <vector>

#include "equations/display/qeqtemplates.h"
#include "equations/qeqcharinfo.h"
#include "equations/qeqcharkind.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqwriter.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zfont.h"

namespace {

// Turns the equation's text and its tree of groups into positions, and uses those positions again
// for painting and for the caret. Layout measures from the root down, each group in its own frame,
// and shifts finished children into place; then the root is moved to its origin and manual offsets
// are added. Painting and the caret's walk read the same text again and must apply the same gaps
// and string breaks as measuring, so the three loops have to change together. All of them use
// w.caret as the reading position, and code that needs the old caret saves it first. The n-th
// nested group in the text is matched with the n-th child in the tree.
constexpr int kGroupGapIndex = 3;
constexpr int kItalicCorrectionIndex = 19;
constexpr uint8_t kPlainFontStyle = 255;
const zColor kLightGrey = zRGB(192, 192, 192);

// The flags of the element being laid out and of the one before it, and
// the gaps they give. With automatic spacing off the flags of the element
// before stay clear, so no gap is ever added.
struct Spacing {
    bool autoOn;
    int opGap, groupGap;
    bool pLetter = false, pOp = false, pGroup = false, pAny = false;
    bool cLetter = false, cOp = false, cGroup = false;

    Spacing(qEqWriter& w, int level)
        : autoOn(w.autoSpacing != 0), opGap(w.operatorGapAt(level)), groupGap(w.scaledSize(level, w.spacing[kGroupGapIndex])) {}
    void begin() { cLetter = cOp = cGroup = false; }
    void end() {
        if (!autoOn) return;
        pLetter = cLetter;
        pOp = cOp;
        pGroup = cGroup;
        pAny = cLetter || cOp || cGroup;
    }
    // A letter or group before wins the group gap; directly after an operator the operator gap is
    // used instead, and at the start of a slot there is none.
    int beforeGroup() const { return pLetter || pGroup ? groupGap : pOp ? opGap : 0; }
    int beforeLetter() const { return pOp ? opGap : pGroup ? groupGap : 0; }
    int beforeOperator() const { return pAny ? opGap : 0; }
    // An operator flags itself unless it follows an operator or is a sign.
    void operatorDone(unsigned char ch) { cOp = !pOp && !(ch == '-' && !pAny); }
};

bool isOperatorKind(unsigned k) { return k == EQK_OPERATOR || k > EQK_TAB; }

void uniteBox(qEqGroup& g, const int32_t b[4]) {
    // Equal top and bottom mean that nothing has been added yet. The first box is copied rather
    // than united, or the initial zeros would count as content.
    if (g.top == g.bottom) {
        g.left = b[0];
        g.top = b[1];
        g.right = b[2];
        g.bottom = b[3];
        return;
    }
    g.left = std::min(g.left, b[0]);
    g.top = std::min(g.top, b[1]);
    g.right = std::max(g.right, b[2]);
    g.bottom = std::max(g.bottom, b[3]);
}

// Widens g to hold box; true when it changed.
bool widenTo(qEqGroup& g, int32_t l, int32_t t, int32_t r, int32_t b) {
    const bool changed = l < g.left || t < g.top || r > g.right || b > g.bottom;
    g.left = std::min(g.left, l);
    g.top = std::min(g.top, t);
    g.right = std::max(g.right, r);
    g.bottom = std::max(g.bottom, b);
    return changed;
}

// Two levels up (slot to slot past the template between them), one when
// there is no grandparent.
qEqGroup* twoUp(qEqGroup* g) {
    if (!g->parent) return nullptr;
    return g->parent->parent ? g->parent->parent : g->parent;
}

void applyOffsets(qEqWriter& w, qEqGroup* g, int accX, int accY) {
    int dx = 0, dy = 0;
    g->offset(w, dx, dy);
    accX += dx;
    accY += dy;
    // A group without an offset of its own still moves by what its ancestors passed down.
    if (accX || accY) {
        g->left += accX;
        g->right += accX;
        g->top += accY;
        g->bottom += accY;
        g->baseline += accY;
        g->nudgedLeft += accX;
        g->nudgedRight += accX;
        g->nudgedTop += accY;
        g->nudgedBottom += accY;
    }
    // A moved group may stick out of the slots around it, so these are widened from the inside out
    // until one already holds it. Their own offsets were applied earlier, as parents are handled
    // before children.
    if ((dx || dy) && g->parent) {
        const qEqGroup* below = g;
        for (qEqGroup* up = twoUp(g); up; up = twoUp(up)) {
            if (!widenTo(*up, below->left, below->top, below->right, below->bottom)) break;
            below = up;
        }
    }
    for (qEqGroup* c = g->firstChild; c; c = c->next) applyOffsets(w, c, accX, accY);
}

// Notes where a character measured into box is drawn: the box moved by the
// character's offsets (right, and up for a positive vertical offset), as
// the painting functions move its glyph.
void noteNudged(qEqWriter& w, qEqGroup& g, const qEqCharInfo& info, const int32_t box[4]) {
    const int dx = w.nudgePixelsX(info.offsetX), dy = w.nudgePixelsY(info.offsetY);
    if (!dx && !dy) return;
    const int32_t l = box[0] + dx, t = box[1] - dy, r = box[2] + dx, b = box[3] - dy;
    // The nudged box counts only once the flag is set, so the first character sets it outright and
    // later ones extend it.
    if (!g.nudged) {
        g.nudged = 1;
        g.nudgedLeft = l;
        g.nudgedTop = t;
        g.nudgedRight = r;
        g.nudgedBottom = b;
        return;
    }
    g.nudgedLeft = std::min(g.nudgedLeft, l);
    g.nudgedTop = std::min(g.nudgedTop, t);
    g.nudgedRight = std::max(g.nudgedRight, r);
    g.nudgedBottom = std::max(g.nudgedBottom, b);
}

// The italic correction at the end of a group: not after a lower-case
// variable letter other than d and f.
bool endCorrectionApplies(unsigned kind, unsigned char ch) {
    if (!eqIsLetterKind(kind)) return false;
    return !(kind == EQK_VARIABLE && !(std::isupper(ch) || ch == 'd' || ch == 'f'));
}

// One element of a walk over a group's content: its position, the pen x
// before it, its left edge (with its gap) and its right edge.
struct Element {
    int pos;
    // before and from differ by the automatic gap, and a click in that gap still belongs to this
    // element.
    int before, from, right;
    qEqGroup* child;  // a nested group, else null
};

// Walks a laid-out group's content as measuring spaces it, letters of one
// run measured as a string from the run's start; visit returns false to
// stop. The scan position is at the element when visit is called. Returns
// the spacing state after the last element visited.
template <class Visit>
Spacing walkContent(qEqWriter& w, qEqGroup* g, Visit visit) {
    const int L = g->level();
    Spacing sp(w, L);
    const int n = w.textLength();
    // Unlike measuring, which starts at 0, this begins at the group's final left edge, so the
    // positions handed to visit are those on the display.
    int x = g->left;
    qEqCharInfo first;
    int runLength = 0, runX = 0, runItalic = 0;
    qEqGroup* child = nullptr;
    // endsItalic is rebuilt during the walk; for a pending run it is set only when the run breaks,
    // as measuring does in its flush.
    g->endsItalic = 0;
    w.caret = int16_t(g->position + 1);
    while (w.caret < n) {
        const int p = w.caret;
        const unsigned k = w.kindAt(p);
        if (k == EQK_CLOSE) break;
        sp.begin();
        Element e{p, x, x, x, nullptr};
        if (k == EQK_OPEN) {
            child = child ? child->next : g->firstChild;
            // The text has more groups than the tree, so there is no width to go on with.
            if (!child) break;
            e.child = child;
            e.from = x + sp.beforeGroup();
            e.right = e.from + (child->right - child->left);
            runLength = 0;
            g->endsItalic = 0;
            sp.cGroup = true;
        } else {
            qEqCharInfo info;
            info.peek(w);
            info.group = g;
            w.lastDrawnItalic = 0;
            // A kind that none of the branches measure keeps this box and so takes no width.
            int32_t b[4] = {x, 0, x, 0};
            if (eqIsLetterKind(k)) {
                e.from = x + sp.beforeLetter();
                sp.cLetter = true;
                if (info.character < 32 || info.hats[0]) {
                    if (runLength) g->endsItalic = uint8_t(runItalic);
                    runLength = 0;
                    w.measureLetter(L, e.from, info, b);
                    g->endsItalic = uint8_t(w.lastDrawnItalic);
                } else {
                    if (!runLength || !first.sameRun(info)) {
                        if (runLength) g->endsItalic = uint8_t(runItalic);
                        first = info;
                        runLength = 0;
                        runX = e.from;
                    }
                    ++runLength;
                    // For "abc" this measures "a", "ab" and "abc" from the same start, so each
                    // right edge agrees with the string drawn as a whole; adding single widths
                    // could drift from it.
                    w.measureString(L, runX, runLength, first, b);
                    runItalic = w.lastDrawnItalic;
                }
            } else if (eqIsHeadKind(k)) {
                // A template's head has no run of elements to walk: its slots were placed by the
                // template itself.
                break;
            } else if (k == EQK_TAB || k == EQK_SPACE || isOperatorKind(k)) {
                if (runLength) g->endsItalic = uint8_t(runItalic);
                runLength = 0;
                if (k == EQK_TAB) {
                    w.measureTab(L, g->left, x, info, b);
                } else if (k == EQK_SPACE) {
                    w.measureSpace(L, x, info, b);
                } else {
                    e.from = x + sp.beforeOperator();
                    w.measureOperator(L, e.from, info, b);
                    sp.operatorDone(info.character);
                }
                g->endsItalic = uint8_t(w.lastDrawnItalic);
            }
            e.right = b[2];
        }
        // Stopping here leaves out sp.end(), so the returned flags still describe the element
        // before this one.
        if (!visit(e, sp)) return sp;
        x = e.right;
        if (e.child) {
            // skip ends on the group's closing mark, and the added 1 steps past it.
            e.child->skip(w);
            w.caret = int16_t(w.caret + 1);
        } else {
            w.caret = int16_t(p + 1);
        }
        sp.end();
    }
    return sp;
}

}  // namespace

// ================================================================ geometry

void qEqGroup::shiftX(int dx) {
    // The whole subtree moves, together with the boxes of nudged characters, so positions inside
    // the group stay true.
    for (qEqGroup* g = this; g; g = eqNextInTree(g, this)) {
        g->left += dx;
        g->right += dx;
        g->nudgedLeft += dx;
        g->nudgedRight += dx;
    }
}

void qEqGroup::shiftY(int dy) {
    for (qEqGroup* g = this; g; g = eqNextInTree(g, this)) {
        g->top += dy;
        g->bottom += dy;
        g->baseline += dy;
        g->nudgedTop += dy;
        g->nudgedBottom += dy;
    }
}

void qEqGroup::placeAt(int& x, int& y, int anchor) {
    // Anchors 0 to 3 are the corners, 4 to 7 the middles of the edges and 8 the centre; another
    // value anchors the frame's origin.
    int ax = 0, ay = 0;
    const int cx = (left + right) / 2, cy = (top + bottom) / 2;
    switch (anchor) {
    case 0: ax = left; ay = top; break;
    case 1: ax = right; ay = top; break;
    case 2: ax = left; ay = bottom; break;
    case 3: ax = right; ay = bottom; break;
    case 4: ax = cx; ay = top; break;
    case 5: ax = left; ay = cy; break;
    case 6: ax = cx; ay = bottom; break;
    case 7: ax = right; ay = cy; break;
    case 8: ax = cx; ay = cy; break;
    default: break;
    }
    const int dx = x - ax, dy = y - ay;
    moveBy(dx, dy);
    // The caller's target is replaced by the distance moved: a left edge at 10 sent to x 100
    // returns 90.
    x = dx;
    y = dy;
}

// ================================================================ measuring

void qEqGroup::measure(qEqWriter& w) {
    // The group is measured in its own frame, with left edge and baseline at 0 and negative values
    // above the baseline. The parent shifts it into place afterwards, so these numbers are final
    // only when layout has finished.
    w.caret = int16_t(position + 1);
    left = top = right = bottom = 0;
    baseline = 0;
    prevTop = prevBottom = 0;
    endsItalic = 0;
    nudged = 0;
    nudgedLeft = nudgedTop = nudgedRight = nudgedBottom = 0;
    const int L = level();
    Spacing sp(w, L);
    const int n = w.textLength();
    int x = 0;
    qEqCharInfo first, last;
    bool haveLast = false;
    int runLength = 0;
    qEqGroup* child = nullptr;
    int32_t b[4];

    // Letters only add to runLength until something ends the run; flush then measures them as one
    // string. Whatever moves the pen or reads right must flush first.
    auto flush = [&]() {
        if (!runLength) return;
        // The style is resolved for the run as a whole, so this has to wait until its length is
        // known.
        w.resolveAutoStyle(first, runLength);
        w.measureString(L, x, runLength, first, b);
        uniteBox(*this, b);
        noteNudged(w, *this, first, b);
        // The pen follows the group's right edge and not the last box, so a box that ends further
        // left does not pull it back.
        x = right;
        runLength = 0;
        endsItalic = uint8_t(w.lastDrawnItalic);
    };

    while (w.caret < n) {
        const unsigned k = w.kindAt(w.caret);
        if (k == EQK_CLOSE) break;
        sp.begin();
        if (k == EQK_OPEN) {
            flush();
            child = child ? child->next : firstChild;
            if (!child) {
                // The tree does not match the text: the rest is skipped.
                skip(w);
                break;
            }
            // The child comes back measured from 0, and its shift by x includes the gap before it.
            // While it is being measured, prevTop and prevBottom still describe the group just
            // before it.
            child->measure(w);
            x += sp.beforeGroup();
            child->shiftX(x);
            const int32_t cb[4] = {child->left, child->top, child->right, child->bottom};
            uniteBox(*this, cb);
            x = right;
            prevTop = child->top;
            prevBottom = child->bottom;
            endsItalic = 0;
            sp.cGroup = true;
            sp.end();
            continue;
        }
        qEqCharInfo info;
        // read moves the caret past the character, which is why this loop does not step it, unlike
        // walkContent with its peek.
        info.read(w);
        info.group = this;
        last = info;
        haveLast = true;
        // Kept only while the latest element is a nested group; a character of any kind clears
        // them.
        prevTop = prevBottom = 0;
        // Cleared so that a kind which draws nothing does not inherit the lean of an earlier
        // character.
        w.lastDrawnItalic = 0;
        if (eqIsLetterKind(k)) {
            // Safe to add before the flush below: a pending run means the element before was a
            // letter, and after a letter this gap is 0.
            x += sp.beforeLetter();
            sp.cLetter = true;
            if (info.character < 32 || info.hats[0]) {
                flush();
                w.resolveAutoStyle(info, 1);
                w.measureLetter(L, x, info, b);
                uniteBox(*this, b);
                noteNudged(w, *this, info, b);
                x = right;
            } else {
                if (runLength && !first.sameRun(info)) flush();
                if (!runLength) first = info;
                ++runLength;
            }
            endsItalic = uint8_t(w.lastDrawnItalic);
        } else if (eqIsHeadKind(k)) {
            int32_t tb[4] = {0, 0, 0, 0};
            // The template measures and places its slots itself, so the text up to the closing
            // mark is skipped instead of being read here.
            w.measureTemplate(this, L, x, info, tb);
            uniteBox(*this, tb);
            x = right;
            skip(w);
            endsItalic = 0;
            w.lastDrawnItalic = 0;
        } else if (k == EQK_TAB || k == EQK_SPACE || isOperatorKind(k)) {
            flush();
            if (k == EQK_TAB) {
                w.measureTab(L, left, x, info, b);
            } else if (k == EQK_SPACE) {
                w.measureSpace(L, x, info, b);
            } else {
                x += sp.beforeOperator();
                w.measureOperator(L, x, info, b);
                noteNudged(w, *this, info, b);
                sp.operatorDone(info.character);
            }
            uniteBox(*this, b);
            x = right;
            endsItalic = uint8_t(w.lastDrawnItalic);
        }
        sp.end();
    }
    // Past the closing mark, so that the parent's loop goes on with the next element.
    if (w.caret < n) w.caret = int16_t(w.caret + 1);

    // Room after a slot ending in an italic letter.
    bool correct = false;
    if (runLength) {
        // Worked out before flush, which resets runLength: a run from position 7 with 3 letters
        // ends at 9.
        const int lastPos = first.position + runLength - 1;
        flush();
        correct = (first.style & 2) && endCorrectionApplies(first.kind, w.charAtPos(lastPos));
    } else if (endsItalic && haveLast) {
        correct = endCorrectionApplies(last.kind, last.character);
    }
    // Only the right edge grows; the ink stays where it is.
    if (correct) right += w.scaledSize(levelStep, w.spacing[kItalicCorrectionIndex]);

    // At least the height of the document's first font at the slot's size;
    // an empty slot a third of that wide.
    w.selectFont(L, 0, w.sizePercent.valueAt(position), kPlainFontStyle);
    if (!w.measureDisplay) return;
    const zTextMetrics& m = w.measureDisplay->textMetrics();
    // No content was added. A font of height 36, ascent 28, internal leading 4 and descent 8 gives
    // a slot 12 wide, from -24 to 8.
    if (top == bottom) {
        right = m.height / 3;
        top += m.internalLeading - m.ascent;
        bottom += m.descent;
    } else {
        // A slot of small signs still gets the height of a line, which keeps neighbouring slots
        // from closing up on it.
        top = std::min(top, m.internalLeading - m.ascent);
        bottom = std::max(bottom, m.descent);
    }
}

// ================================================================ painting

void qEqGroup::paint(qEqWriter& w) {
    zDisplay* d = w.paintDisplay;
    const int n = w.textLength();
    if (position + 1 < n && w.kindAt(position + 1) == EQK_CLOSE) {
        // An empty slot shows as a grey block on screen, except where the
        // caret stands.
        if (d && d->kind() == zDisplayKind::Window && (!w.tree || w.tree->current != this)) {
            // The block is inset by an eighth of the width and a quarter of the height: a 40 by 40
            // slot shows 30 by 20.
            const int wd = right - left, ht = bottom - top;
            d->fillRect(zRect{left + wd / 8, top + ht / 4, right - wd / 8, bottom - ht / 4}, kLightGrey);
        }
        // Steps over the opening and the closing mark at once, as there is nothing between them.
        w.caret = int16_t(position + 2);
        return;
    }
    w.caret = int16_t(position + 1);
    endsItalic = 0;
    const int L = level();
    Spacing sp(w, L);
    // x is the pen and is moved on by the paint calls for strings and single characters, where
    // measure takes it from right instead.
    int32_t x = left;
    qEqCharInfo first;
    int runLength = 0;
    qEqGroup* child = nullptr;

    auto flush = [&]() {
        if (!runLength) return;
        w.paintString(L, baseline, x, runLength, first);
        runLength = 0;
        endsItalic = uint8_t(w.lastDrawnItalic);
    };

    while (w.caret < n) {
        const unsigned k = w.kindAt(w.caret);
        if (k == EQK_CLOSE) break;
        sp.begin();
        if (k == EQK_OPEN) {
            flush();
            child = child ? child->next : firstChild;
            if (!child) {
                skip(w);
                break;
            }
            child->paint(w);
            // The child already stands in its final place, so its right edge includes the gap and
            // no spacing is added here.
            x = child->right;
            endsItalic = 0;
            sp.cGroup = true;
            sp.end();
            continue;
        }
        qEqCharInfo info;
        info.read(w);
        info.group = this;
        w.lastDrawnItalic = 0;
        if (eqIsLetterKind(k)) {
            x += sp.beforeLetter();
            sp.cLetter = true;
            if (info.character < 32 || info.hats[0]) {
                flush();
                w.paintLetter(L, baseline, x, info);
            } else {
                if (runLength && !first.sameRun(info)) flush();
                if (!runLength) first = info;
                ++runLength;
            }
            endsItalic = uint8_t(w.lastDrawnItalic);
        } else if (eqIsHeadKind(k)) {
            // The slots are painted by the template, and the skip after it keeps this loop from
            // drawing them a second time.
            w.paintTemplate(this, L, baseline, info);
            skip(w);
            endsItalic = 0;
            w.lastDrawnItalic = 0;
        } else if (k == EQK_TAB || k == EQK_SPACE || isOperatorKind(k)) {
            flush();
            if (k == EQK_TAB) {
                w.paintTab(L, baseline, left, x, info);
            } else if (k == EQK_SPACE) {
                w.paintSpace(L, baseline, x, info);
            } else {
                x += sp.beforeOperator();
                w.paintOperator(L, baseline, x, info);
                sp.operatorDone(info.character);
            }
            endsItalic = uint8_t(w.lastDrawnItalic);
        }
        sp.end();
    }
    // A run that reaches the end of the slot has not been drawn yet.
    flush();
    if (w.caret < n) w.caret = int16_t(w.caret + 1);
}

// ================================================================ the caret

void qEqGroup::caretFromX(qEqWriter& w, int px) {
    if (w.tree) w.tree->current = this;
    int stopAt = -1;
    walkContent(w, this, [&](const Element& e, Spacing&) {
        // A click at or left of the pen puts the caret before this element, which also covers
        // clicks left of the whole slot.
        if (!(px > e.before)) {
            stopAt = e.pos;
            return false;
        }
        if (e.child) {
            if (px < e.from + (e.right - e.from) / 2) {
                stopAt = e.pos;
                return false;
            }
            return true;
        }
        // The middle decides: for a letter from 20 to 30, a click at 24 stays before it and one at
        // 25 goes on to the next element.
        if (px < (e.from + e.right) / 2) {
            stopAt = e.pos;
            return false;
        }
        return true;
    });
    // Without a stop the walk normally ends on the slot's closing mark, leaving the caret after
    // the last element; if it broke off earlier, the rest is skipped.
    if (stopAt >= 0) w.caret = int16_t(stopAt);
    else if (w.caret < w.textLength() && w.kindAt(w.caret) != EQK_CLOSE) skip(w);
}

int qEqGroup::xOfPosition(qEqWriter& w, int pos, bool atOperator) {
    // The result is the right edge of the last element before pos, or the slot's left edge if
    // there is none. The walk moves w.caret, so callers restore it.
    int x = left;
    const Spacing sp = walkContent(w, this, [&](const Element& e, Spacing&) {
        if (e.pos >= pos) return false;
        x = e.right;
        return true;
    });
    // The walk stopped at pos with the flags of the element before it.
    if (atOperator) return x + sp.beforeOperator();
    const int n = w.textLength();
    const unsigned kindAtPos = pos < n ? w.kindAt(pos) : 0;
    if (eqIsLetterKind(kindAtPos)) {
        // A nudged letter is drawn away from its measured place, and the caret goes with it.
        x += w.nudgePixelsX(w.offsetX.valueAt(pos));
    } else if (pos > 0 && w.kindAt(pos - 1) >= EQK_OPERATOR) {
        x += w.nudgePixelsX(w.offsetX.valueAt(pos - 1));
    }
    if (kindAtPos != EQK_CLOSE) {
        // The caret stands one pixel short of the next element: after an operator ending at 40
        // with a gap of 6, the element starts at 46 and the caret is at 45. At the end of a slot
        // no gap is added.
        if (sp.pOp && kindAtPos != EQK_SPACE && kindAtPos != EQK_TAB) x += sp.opGap - 1;
        else if (sp.pGroup) x += sp.groupGap - 1;
    }
    return x;
}

int qEqGroup::findCharX(qEqWriter& w, int ch, bool operatorKind) {
    // The search and the walk both move w.caret, so it is put back before returning.
    const int keep = w.caret;
    const int n = w.textLength();
    int found = -1;
    for (int p = position + 1; p < n && found < 0;) {
        const unsigned k = w.kindAt(p);
        if (k == EQK_CLOSE) break;
        if (k == EQK_OPEN) {
            w.caret = int16_t(p);
            // A temporary group without a parent is used just to jump over the nested one, so only
            // characters directly in this slot can match.
            qEqGroup probe(nullptr, p, 0);
            probe.skip(w);
            p = w.caret + 1;
            continue;
        }
        const bool kindFits = operatorKind ? k == EQK_OPERATOR : eqIsLetterKind(k);
        if (kindFits && w.charAtPos(p) == ch) found = p;
        ++p;
    }
    // -1 means that the character is not there; otherwise x is in the frame of the group's own
    // edges.
    const int x = found < 0 ? -1 : xOfPosition(w, found, operatorKind);
    w.caret = int16_t(keep);
    return x;
}

bool qEqGroup::nearestChildByY(qEqWriter& w, int x, int y) {
    qEqGroup* above = nullptr;
    qEqGroup* below = nullptr;
    for (qEqGroup* c = firstChild; c; c = c->next) {
        if (c->top <= y && y <= c->bottom) {
            c->caretFromX(w, x);
            return true;
        }
        if (c->bottom < y && (!above || c->bottom > above->bottom)) above = c;
        if (c->top > y && (!below || c->top < below->top)) below = c;
    }
    // The smaller distance wins and a tie goes to the lower child: at y 25, between a bottom of 20
    // and a top of 30, the caret goes below.
    qEqGroup* pick = above && below ? (y - above->bottom < below->top - y ? above : below) : above ? above : below;
    if (!pick) return false;
    pick->caretFromX(w, x);
    return true;
}

bool qEqGroup::hitTest(qEqWriter& w, int x, int y) {
    const int n = w.textLength();
    // A group is a template when its text starts with a head character. It has no caret positions
    // of its own, so a click must end in one of its slots or in the slot around it.
    const bool isTemplate = position + 1 < n && eqIsHeadKind(w.kindAt(position + 1));
    const bool inside = left <= x && x <= right && top <= y && y <= bottom;
    if (!isTemplate && !inside) return false;
    // Children are asked first, so the innermost slot under the click gets the caret.
    if (inside)
        for (qEqGroup* c = firstChild; c; c = c->next)
            if (c->hitTest(w, x, y)) return true;
    if (!isTemplate) {
        caretFromX(w, x);
        return true;
    }
    // A template that was missed lets its later siblings try. The last one hands the click to the
    // surrounding slot, which places the caret by x alone.
    if (next) return false;
    if (parent) {
        parent->caretFromX(w, x);
        return true;
    }
    return nearestChildByY(w, x, y);
}

// ================================================================ the tree

void qEqGroupList::layout(qEqWriter& w, int originX, int originY) {
    if (!root) return;
    w.caret = 0;
    root->measure(w);
    // Copies, because placeAt overwrites its arguments with the distance moved.
    int x = originX, y = originY;
    root->placeAt(x, y, 0);
    // Offsets come last and are added in place, so neighbours are spaced as if nothing had been
    // nudged. Running this again without a new measure would add them twice.
    applyOffsets(w, root, 0, 0);
}

void qEqGroupList::paint(qEqWriter& w) {
    if (root) root->paint(w);
}

void qEqGroupList::hitTest(qEqWriter& w, int x, int y) {
    // Clicks are measured on the display the equation was laid out on.
    if (!root || !w.measureDisplay) return;
    // A click outside the root still finds the nearest child by height, if there is one.
    if (!root->hitTest(w, x, y)) root->nearestChildByY(w, x, y);
}

void qEqGroupList::caretGeometry(qEqWriter& w, int pos, int& x, int& top, int& height, int& baseline) {
    x = top = height = baseline = 0;
    // The position must lie after the start of the current group; otherwise all results stay 0.
    if (!current || current->position >= pos || !w.measureDisplay) return;
    const int keep = w.caret;
    x = current->xOfPosition(w, pos, false);
    w.caret = int16_t(keep);
    top = current->top;
    height = current->bottom - current->top;
    baseline = current->baseline;
}

// ================================================================ templates

void qEqWriter::measureTemplate(qEqGroup* group, int level, int x, const qEqCharInfo& info, int32_t box[4]) {
    // Cleared first, so a template that returns early because a slot is missing adds no size.
    box[0] = box[1] = box[2] = box[3] = 0;
    // The character byte is read as signed: 0xFF reaches the template as variant -1.
    if (templates) templates->measure(int(info.kind) - EQK_HEAD_FIRST, int(int8_t(info.character)), group, *this, level, box);
    box[0] += x;
    box[2] += x;
}

void qEqWriter::paintTemplate(qEqGroup* group, int level, int baselineY, const qEqCharInfo& info) {
    if (templates) templates->paint(int(info.kind) - EQK_HEAD_FIRST, int(int8_t(info.character)), group, *this, level, baselineY);
}

// ================================================================ Rows

void eqRowsMeasure(int variant, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) {
    qEqGroup* rows = group->firstChild;
    if (!rows) return;
    // A single row keeps its own baseline and needs no aligning.
    if (!rows->next) {
        rows->measure(w);
        box[0] = rows->left;
        box[1] = rows->top;
        box[2] = rows->right;
        box[3] = rows->bottom;
        return;
    }
    const bool aligned = variant >= 2 && variant <= 5;
    const int gap = w.scaledSize(level, w.lineSpacing);
    int y = 0, most = 0;
    std::vector<int> offsets;
    for (qEqGroup* r = rows; r; r = r->next) {
        r->measure(w);
        // Each row's top goes to the running y, so rows of different height still have equal gaps
        // between them.
        r->shiftY(y - r->top);
        y = r->bottom + gap;
        int f = 0;
        // f is the point of the row that must line up: its middle for variant 2, its right end for
        // 3, and the found character for 4 and 5.
        if (variant == 2) f = (r->right - r->left) / 2;
        else if (variant == 3) f = r->right - r->left;
        else if (aligned) f = r->findCharX(w, variant == 4 ? '=' : '.', variant == 4);
        // Made relative to the row's left edge, while the -1 for a missing character is left as it
        // is.
        if (f >= 0 && (variant == 4 || variant == 5)) f -= r->left;
        most = std::max(most, f);
        offsets.push_back(f);
    }
    const int count = int(offsets.size());
    qEqGroup* middle = rows;
    for (int i = 0; i < count / 2; ++i) middle = middle->next;
    int base = middle->baseline;
    // For an even count the baseline lies between the two middle rows: with 4 rows, middle is the
    // third and its predecessor the second.
    if (count % 2 == 0) base = (middle->prev->baseline + middle->baseline) / 2;
    int i = 0;
    for (qEqGroup* r = rows; r; r = r->next, ++i) {
        // Brings the chosen baseline to 0, the line on which the surrounding text stands.
        r->shiftY(-base);
        // A row without the character keeps its left edge at the column.
        if (aligned) r->shiftX(most - std::max(0, offsets[size_t(i)]));
        const int32_t rb[4] = {r->left, r->top, r->right, r->bottom};
        if (i == 0) {
            // The first row replaces the zeros in box, which would otherwise be counted as part of
            // the extent.
            for (int k = 0; k < 4; ++k) box[k] = rb[k];
        } else {
            box[0] = std::min(box[0], rb[0]);
            box[1] = std::min(box[1], rb[1]);
            box[2] = std::max(box[2], rb[2]);
            box[3] = std::max(box[3], rb[3]);
        }
    }
}

void eqRowsPaint(int, qEqGroup* group, qEqWriter& w, int, int) {
    for (qEqGroup* r = group->firstChild; r; r = r->next) r->paint(w);
}
