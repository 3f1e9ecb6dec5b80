// Scripts, under and over (template codes 8-12): a superscript or
// subscript following the item before it, both together, and slots
// centred below, above or on both sides of a base. They draw no marks.
#include <algorithm>

#include "equations/display/qeqtemplatekinds.h"
#include "equations/qeqwriter.h"

using namespace eqtem;

namespace {

constexpr int kSuperShift = -45;
constexpr int kSubShift = 25;
constexpr int kSuperKern = 2;
constexpr int kSubKern = -8;

// The slot the script stands in recorded the item before it: the top and
// bottom of a group (both 0 after a character), and whether the text
// before was italic.
struct Before {
    int top = 0, bottom = 0;
    bool italic = false;
};

Before beforeOf(const qEqGroup* group) {
    Before b;
    if (const qEqGroup* slot = group->parent) {
        b.top = slot->prevTop;
        b.bottom = slot->prevBottom;
        b.italic = slot->endsItalic != 0;
    }
    return b;
}

void placeSuper(qEqWriter& w, qEqGroup* s, int level, const Before& before) {
    const int ax = A(w, level);
    int dy = before.top == before.bottom ? S(w, level, kSuperShift) : before.top - (s->top + s->bottom) / 2;
    // Never below the axis.
    if (s->bottom + dy > ax) dy = ax - s->bottom;
    s->shiftY(dy);
    if (before.italic) s->shiftX(S(w, level, kSuperKern));
}

void placeSub(qEqWriter& w, qEqGroup* s, int level, const Before& before) {
    const int ax = A(w, level);
    int dy = before.top == before.bottom ? S(w, level, kSubShift) : before.bottom - (s->top + s->bottom) / 2;
    // Never above the axis.
    if (s->top + dy < ax) dy = ax - s->top;
    s->shiftY(dy);
    if (before.italic) s->shiftX(S(w, level, kSubKern));
}

void paintSlots(qEqGroup* group, qEqWriter& w) {
    for (qEqGroup* s = group->firstChild; s; s = s->next) s->paint(w);
}

// Slots narrower than W centred on it.
void centre(qEqGroup* g, int W) {
    if (W > width(g)) g->shiftX((W - width(g)) / 2);
}

}  // namespace

void qEqTemSubOrSuper::measure(int variant, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    qEqGroup* s = slotAt(group, 0);
    if (!s) return;
    measureSlot(w, s);
    if (variant == 1) placeSuper(w, s, level, beforeOf(group));
    else placeSub(w, s, level, beforeOf(group));
    // The left edge stays at 0 even when a kern moved the script left.
    box[0] = 0;
    box[1] = s->top;
    box[2] = s->right;
    box[3] = s->bottom;
}

void qEqTemSubOrSuper::paint(int, qEqGroup* group, qEqWriter& w, int, int) const { paintSlots(group, w); }

void qEqTemSubSuper::measure(int, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    qEqGroup* sup = slotAt(group, 0);
    qEqGroup* sub = slotAt(group, 1);
    if (!sup || !sub) return;
    measureSlot(w, sup);
    measureSlot(w, sub);
    const Before before = beforeOf(group);
    placeSuper(w, sup, level, before);
    placeSub(w, sub, level, before);
    box[0] = 0;
    box[1] = sup->top;
    box[2] = std::max(sup->right, sub->right);
    box[3] = sub->bottom;
}

void qEqTemSubSuper::paint(int, qEqGroup* group, qEqWriter& w, int, int) const { paintSlots(group, w); }

void qEqTemUnder::measure(int, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    qEqGroup* b = slotAt(group, 0);
    qEqGroup* u = slotAt(group, 1);
    if (!b || !u) return;
    measureSlot(w, b);
    measureSlot(w, u);
    const int W = std::max(width(b), width(u));
    if (W > width(b)) centre(b, W);
    else centre(u, W);
    u->shiftY(b->bottom + S(w, level, kUnderGap) - u->top);
    box[0] = 0;
    box[1] = b->top;
    box[2] = W;
    box[3] = u->bottom;
}

void qEqTemUnder::paint(int, qEqGroup* group, qEqWriter& w, int, int) const { paintSlots(group, w); }

void qEqTemOver::measure(int, qEqGroup* group, qEqWriter& w, int, int32_t box[4]) const {
    qEqGroup* o = slotAt(group, 0);
    qEqGroup* b = slotAt(group, 1);
    if (!o || !b) return;
    measureSlot(w, b);
    measureSlot(w, o);
    const int W = std::max(width(b), width(o));
    if (W > width(b)) centre(b, W);
    else centre(o, W);
    // The over slot touches the base.
    o->shiftY(b->top - o->bottom);
    box[0] = 0;
    box[1] = o->top;
    box[2] = W;
    box[3] = b->bottom;
}

void qEqTemOver::paint(int, qEqGroup* group, qEqWriter& w, int, int) const { paintSlots(group, w); }

void qEqTemUnderOver::measure(int, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    qEqGroup* o = slotAt(group, 0);
    qEqGroup* b = slotAt(group, 1);
    qEqGroup* u = slotAt(group, 2);
    if (!o || !b || !u) return;
    measureSlot(w, b);
    measureSlot(w, o);
    measureSlot(w, u);
    const int W = std::max({width(o), width(b), width(u)});
    centre(o, W);
    centre(b, W);
    centre(u, W);
    o->shiftY(b->top - o->bottom);
    u->shiftY(b->bottom + S(w, level, kUnderGap) - u->top);
    box[0] = 0;
    box[1] = o->top;
    box[2] = W;
    box[3] = u->bottom;
}

void qEqTemUnderOver::paint(int, qEqGroup* group, qEqWriter& w, int, int) const { paintSlots(group, w); }
