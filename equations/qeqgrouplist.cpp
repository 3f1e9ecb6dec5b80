// Building and keeping the layout tree's structure (see qeqgrouplist.h).
// Nodes and stack items come from the one allocation point, so that a
// failed allocation ends a build cleanly and tests can make one fail.
#include "equations/qeqgrouplist.h"

#include <algorithm>
#include <new>

#include "equations/qeqcharkind.h"
#include "equations/qeqtemplatecode.h"
#include "equations/qeqwriter.h"
#include "foundation/qmemory.h"

namespace {

// The closing mark of the group opened at pos, nesting counted in the kind
// layer; the text's length when the text ends first.
int closingMarkOf(qEqWriter& w, int pos) {
    const unsigned char* kinds = w.layer(1);
    const int n = w.lineLength(1);
    int depth = 0;
    for (int p = pos; p < n; ++p) {
        if (kinds[p] == EQK_OPEN) {
            ++depth;
        } else if (kinds[p] == EQK_CLOSE && --depth == 0) {
            return p;
        }
    }
    return n;
}

}  // namespace

// ================================================================ qEqGroup

qEqGroup* qEqGroup::create(qEqGroup* parent, int pos, int step) {
    void* mem = qAlloc(sizeof(qEqGroup));
    return mem ? new (mem) qEqGroup(parent, pos, step) : nullptr;
}

void qEqGroup::destroy(qEqGroup* group) {
    if (!group) return;
    group->deleteChildren();
    group->~qEqGroup();
    qFree(group);
}

// Without recursion: an equation may nest thousands of groups deep.
void qEqGroup::deleteChildren() {
    qEqGroup* n = firstChild;
    while (n) {
        if (n->firstChild) {
            n = n->firstChild;
            continue;
        }
        // A leaf, and always the first child of its parent: the walk goes
        // down first children and frees siblings left to right.
        qEqGroup* next = n->next;
        qEqGroup* up = n->parent;
        up->firstChild = next;
        if (next) next->prev = nullptr;
        n->~qEqGroup();
        qFree(n);
        n = next ? next : (up == this ? nullptr : up);
    }
    firstChild = nullptr;
}

void qEqGroup::skip(qEqWriter& w) const { w.caret = int16_t(closingMarkOf(w, position)); }

int qEqGroup::level() const {
    int sum = 0;
    for (const qEqGroup* g = this; g; g = g->parent) sum += g->levelStep;
    return sum;
}

void qEqGroup::offset(qEqWriter& w, int& dx, int& dy) const {
    dx = w.nudgePixelsX(w.offsetX.valueAt(position));
    dy = -w.nudgePixelsY(w.offsetY.valueAt(position));
}

void qEqGroup::inheritedOffset(qEqWriter& w, int& dx, int& dy) const {
    dx = dy = 0;
    for (const qEqGroup* g = this; g; g = g->parent) {
        int x = 0, y = 0;
        g->offset(w, x, y);
        dx += x;
        dy += y;
    }
}

void qEqGroup::unlink() {
    if (prev) {
        prev->next = next;
    } else if (parent && parent->firstChild == this) {
        parent->firstChild = next;
    }
    if (next) next->prev = prev;
    prev = next = nullptr;
}

qEqGroup* qEqGroup::lastChild() const {
    qEqGroup* c = firstChild;
    while (c && c->next) c = c->next;
    return c;
}

qEqGroup* eqNextInTree(qEqGroup* g, const qEqGroup* top) {
    if (g->firstChild) return g->firstChild;
    while (g && g != top) {
        if (g->next) return g->next;
        g = g->parent;
    }
    return nullptr;
}

// ================================================================ qEqGroupStack

qEqGroupStack::~qEqGroupStack() {
    while (top) {
        qEqGroupItem* below = top->below;
        qFree(top);
        top = below;
    }
}

bool qEqGroupStack::push(qEqGroup* group, int index, int count, const int8_t* table) {
    void* mem = qAlloc(sizeof(qEqGroupItem));
    if (!mem) return false;
    top = new (mem) qEqGroupItem{top, group, index, count, table};
    return true;
}

bool qEqGroupStack::pop(qEqGroup*& group, int& index, int& count, const int8_t*& table) {
    if (!top) return false;
    qEqGroupItem* item = top;
    group = item->group;
    index = item->levelIndex;
    count = item->levelCount;
    table = item->levelTable;
    top = item->below;
    qFree(item);
    return true;
}

// ================================================================ qEqGroupList

void qEqGroupList::destroy() {
    qEqGroup::destroy(root);
    root = current = nullptr;
}

int qEqGroupList::build(qEqWriter& w, int caretPos) {
    destroy();
    current = nullptr;
    ok = buildRange(w, 0, w.lineLength(1), caretPos);
    if (!ok) {
        destroy();
    } else if (!current) {
        current = root;
    }
    return ok;
}

int qEqGroupList::buildRange(qEqWriter& w, int from, int to, int caretPos) {
    const unsigned char* kinds = w.layer(1);
    if (to > w.lineLength(1)) to = w.lineLength(1);
    w.caret = int16_t(from);
    qEqGroup* prevSibling = nullptr;
    if (from > 0 && current) {
        for (qEqGroup* c = current->firstChild; c && c->position < from; c = c->next) prevSibling = c;
    }
    void* mem = qAlloc(sizeof(qEqGroupStack));
    if (!mem) return 0;
    auto* stack = new (mem) qEqGroupStack();
    const int8_t* const t0 = qEqLevelTable(0);
    int index = 0, count = 0;
    const int8_t* table = t0;
    qEqGroup* caretGroup = nullptr;
    bool failed = false;
    while (w.caret < to && !failed) {
        const int p = w.caret;
        const unsigned kind = kinds[p];
        if (kind == EQK_OPEN) {
            const int step = index < count ? table[index++] : table[0];
            qEqGroup* g = qEqGroup::create(current, p, step);
            if (!g || !stack->push(g, index, count, table)) {
                qEqGroup::destroy(g);
                failed = true;
                break;
            }
            if (p < caretPos) caretGroup = g;
            if (p == 0 && !root) {
                root = g;
            } else if (prevSibling) {
                g->prev = prevSibling;
                g->next = prevSibling->next;
                if (g->next) g->next->prev = g;
                prevSibling->next = g;
            } else if (current) {
                g->next = current->firstChild;
                if (g->next) g->next->prev = g;
                current->firstChild = g;
            } else {
                // A group outside the root: the text is not an equation.
                qEqGroup* dropped = nullptr;
                stack->pop(dropped, index, count, table);
                qEqGroup::destroy(g);
                failed = true;
                break;
            }
            current = g;
            prevSibling = nullptr;
            index = 0;
            count = 0;
            table = t0;
            w.caret = int16_t(p + 1);
        } else if (kind == EQK_CLOSE) {
            qEqGroup* g = nullptr;
            if (stack->pop(g, index, count, table)) {
                prevSibling = g;
                current = g->parent;
                if (p < caretPos) caretGroup = current;
            }
            w.caret = int16_t(p + 1);
        } else {
            // Of the position's attributes the parse needs only the kind.
            w.caret = int16_t(p + 1);
            if (eqIsHeadKind(kind)) {
                const qEqTemplateInfo& info = qEqTemplateInfoOf(int(kind) - EQK_HEAD_FIRST);
                count = info.slotCount;
                table = qEqLevelTable(info.levelRow);
                // Parameter bytes belong to the head.
                if (count < 0) w.caret = int16_t(w.caret - count);
            }
        }
    }
    stack->~qEqGroupStack();
    qFree(stack);
    if (caretGroup) current = caretGroup;
    return failed ? 0 : 1;
}

namespace {

// The descent by positions: at each level the last slot opening before
// pos, and into the last group in it that opens before pos while pos lies
// at or before its closing mark. Finding that mark scans the group's whole
// text, so a deep nest costs its length once per level; the walk below
// uses it only when the tree does not match the text.
void locateByDescent(qEqWriter& w, qEqGroupList& tree, int pos) {
    for (qEqGroup* candidates = tree.root->firstChild; candidates && candidates->position < pos;) {
        qEqGroup* slot = candidates;
        while (slot->next && slot->next->position < pos) slot = slot->next;
        tree.current = slot;
        qEqGroup* inner = nullptr;
        for (qEqGroup* c = slot->firstChild; c && c->position < pos; c = c->next) inner = c;
        if (!inner || pos > closingMarkOf(w, inner->position)) break;
        candidates = inner->firstChild;
    }
}

}  // namespace

// One walk over the marks before pos, following the tree as the marks open
// and close groups: open is the innermost group still open at pos, closed
// the last of its children that closed before pos. A slot left open holds
// pos; in a template (or past the root) pos lies between slots, in the last
// slot that closed, or before the first, in the slot around the template.
void qEqGroupList::locate(qEqWriter& w, int pos) {
    current = root;
    if (!root) return;
    const unsigned char* kinds = w.layer(1);
    const int end = std::min(pos, w.lineLength(1));
    qEqGroup* open = nullptr;
    qEqGroup* closed = nullptr;
    for (int p = 0; p < end; ++p) {
        if (kinds[p] == EQK_OPEN) {
            qEqGroup* g = closed ? closed->next : open ? open->firstChild : root;
            if (!g || g->position != p) {
                locateByDescent(w, *this, pos);
                return;
            }
            open = g;
            closed = nullptr;
        } else if (kinds[p] == EQK_CLOSE) {
            if (!open) {
                locateByDescent(w, *this, pos);
                return;
            }
            closed = open;
            open = open->parent;
        }
    }
    if (!open && closed == root) {
        // Past the root's closing mark: its last row.
        open = root;
        closed = root->lastChild();
    }
    if (!open) return;
    const bool slot = open->position + 1 < w.lineLength(1) && !eqIsHeadKind(kinds[open->position + 1]);
    if (slot) current = open;
    else if (closed) current = closed;
    else if (open != root) current = open->parent;
}

void qEqGroupList::shiftPositions(int from, int delta) {
    for (qEqGroup* g = root; g; g = eqNextInTree(g, root))
        if (g->position >= from) g->position = int16_t(g->position + delta);
}

int qEqGroupList::toParent() {
    if (!current || !current->parent) return 0;
    current = current->parent;
    return 1;
}

int qEqGroupList::appendSibling(int position, int levelStep) {
    if (!current) {
        if (root) return 0;
        root = current = qEqGroup::create(nullptr, position, levelStep);
        return root ? 1 : 0;
    }
    // The root has no siblings: the tree has one root.
    if (current == root) return 0;
    qEqGroup* g = qEqGroup::create(current->parent, position, levelStep);
    if (!g) return 0;
    g->prev = current;
    g->next = current->next;
    if (g->next) g->next->prev = g;
    current->next = g;
    current = g;
    return 1;
}

int qEqGroupList::insertChild(int position, int levelStep) {
    if (!current) return appendSibling(position, levelStep);
    qEqGroup* g = qEqGroup::create(current, position, levelStep);
    if (!g) return 0;
    qEqGroup* before = current->firstChild;
    qEqGroup* after = nullptr;
    while (before && before->position < position) {
        after = before;
        before = before->next;
    }
    g->prev = after;
    g->next = before;
    if (before) before->prev = g;
    if (after) {
        after->next = g;
    } else {
        current->firstChild = g;
    }
    current = g;
    return 1;
}

int qEqGroupList::size() const {
    int n = 0;
    for (qEqGroup* g = root; g; g = eqNextInTree(g, root)) ++n;
    return n;
}
