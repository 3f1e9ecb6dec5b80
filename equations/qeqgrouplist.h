// The layout tree of an equation: one qEqGroup per group of the text, from
// its opening mark to its closing mark, linked as the groups nest. Template
// groups (a head after the opening mark, then one slot group per slot) and
// slot groups (characters and further templates) alternate down the tree;
// the root is the equation's Rows template at position 0.
//
// The tree carries each group's box and baseline for layout, its script
// level (the sum of the level steps up to the root) and which slot holds
// the caret (current). It is built from the text by buildRange and kept in
// step with edits (shiftPositions, appendSibling, insertChild, unlink).
//
// The walks use the writer's caret as their scan position. Group marks are
// read in the kind layer: the character byte of an array's row or column
// count may hold the values 30 and 31 too.
#pragma once

#include <cstdint>

class qEqWriter;

class qEqGroup {
public:
    qEqGroup* prev = nullptr;        // previous sibling
    qEqGroup* next = nullptr;
    qEqGroup* parent = nullptr;
    qEqGroup* firstChild = nullptr;  // children in text order
    int16_t position = 0;            // text position of the opening mark
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // device pixels, y down
    // As wide as the box: a row nudged as far as its counter goes lies
    // some 51,000 pixels off on a 600-dpi printer, past a 16-bit number.
    int32_t baseline = 0;
    int32_t prevTop = 0;             // the nested group measured last in this one
    int32_t prevBottom = 0;
    uint8_t endsItalic = 0;          // the text measured last was italic
    int8_t levelStep = 0;            // script-level increment over the parent
    // Where this group's own nudged characters are drawn: their boxes moved
    // by their offsets. A character's offset is no part of any box (its
    // neighbours keep their places), yet what it draws must be seen and
    // printed whole; nudged is 0 while no character of the group is.
    int32_t nudgedLeft = 0, nudgedTop = 0, nudgedRight = 0, nudgedBottom = 0;
    uint8_t nudged = 0;

    qEqGroup(qEqGroup* parentGroup, int pos, int step) : parent(parentGroup), position(int16_t(pos)), levelStep(int8_t(step)) {}

    // A node from the allocation point (null when none can be had), and its
    // release with every descendant.
    static qEqGroup* create(qEqGroup* parent, int pos, int step);
    static void destroy(qEqGroup* group);

    // Sets the writer's scan position to this group's closing mark (nesting
    // counted from its opening mark); the text's end when it has none.
    void skip(qEqWriter& writer) const;
    // Script level: the sum of levelStep over this group and its ancestors.
    int level() const;
    // (dx, dy) in pixels from offsetX and offsetY at the opening mark: value
    // x zoom / 4 truncated toward zero, dy positive upwards in the text.
    void offset(qEqWriter& writer, int& dx, int& dy) const;
    void inheritedOffset(qEqWriter& writer, int& dx, int& dy) const;
    // Takes the group out of its sibling list (the parent's first child
    // moves on when it was the first); it keeps its own children.
    void unlink();
    void deleteChildren();
    qEqGroup* lastChild() const;

    // ---- geometry (defined with the display layer) ----
    // Moves the box (and baseline, and nudged box) of this group and every
    // descendant.
    void shiftX(int dx);
    void shiftY(int dy);
    void moveBy(int dx, int dy) {
        shiftX(dx);
        shiftY(dy);
    }
    // Moves the group so that an anchor of its box lands on (x, y): 0
    // top-left, 1 top-right, 2 bottom-left, 3 bottom-right, 4 top centre,
    // 5 left centre, 6 bottom centre, 7 right centre, 8 centre, any other
    // (0, 0) itself; leaves the move made in (x, y).
    void placeAt(int& x, int& y, int anchor);
    // Lays out the group's content from x 0 on baseline 0 (a template
    // through the registry); the scan position ends after its closing mark.
    void measure(qEqWriter& writer);
    // Draws the content at the places the last measure gave.
    void paint(qEqWriter& writer);
    // Makes the group current and leaves in the scan position the caret
    // position nearest to x within it.
    void caretFromX(qEqWriter& writer, int x);
    // The caret position of a point within this group or below it (left in
    // the scan position, its group current); false when it yields none.
    bool hitTest(qEqWriter& writer, int x, int y);
    // Gives the caret to the child nearest to y (one holding y at once);
    // false when there is no child.
    bool nearestChildByY(qEqWriter& writer, int x, int y);
    // The caret x before position pos; with atOperator the left edge of
    // the operator at pos with its gap.
    int xOfPosition(qEqWriter& writer, int pos, bool atOperator);
    // x of the first ch of this group's own level (operator kind with
    // operatorKind, else kinds 121-124); -1 when there is none.
    int findCharX(qEqWriter& writer, int ch, bool operatorKind);
};

// One entry of the parser's stack: the group and the level-table state of
// the group it was opened in.
struct qEqGroupItem {
    qEqGroupItem* below = nullptr;
    qEqGroup* group = nullptr;
    int32_t levelIndex = 0;
    int32_t levelCount = 0;
    const int8_t* levelTable = nullptr;
};

struct qEqGroupStack {
    qEqGroupItem* top = nullptr;
    ~qEqGroupStack();
    bool push(qEqGroup* group, int index, int count, const int8_t* table);
    // The top item's group and state; false when the stack is empty.
    bool pop(qEqGroup*& group, int& index, int& count, const int8_t*& table);
};

class qEqGroupList {
public:
    qEqGroup* root = nullptr;
    qEqGroup* current = nullptr;  // the slot holding the caret; the last node built
    int32_t ok = 0;               // the last build succeeded

    qEqGroupList() = default;
    ~qEqGroupList() { destroy(); }
    qEqGroupList(const qEqGroupList&) = delete;
    qEqGroupList& operator=(const qEqGroupList&) = delete;

    // Rebuilds the whole tree; on failure the tree is destroyed and ok is 0.
    int build(qEqWriter& writer, int caretPos);
    // Parses positions [from, to) and links their groups into the tree; 0
    // when a node or the stack cannot be allocated.
    int buildRange(qEqWriter& writer, int from, int to, int caretPos);
    void destroy();
    // Makes the innermost slot group holding pos current (the root when none).
    void locate(qEqWriter& writer, int pos);
    // Adds delta to the position of every group at or after from.
    void shiftPositions(int from, int delta);
    int toParent();
    // A group after the current one (the root when there is none yet).
    int appendSibling(int position, int levelStep);
    // A child of the current group, before its first child at or after
    // position.
    int insertChild(int position, int levelStep);
    // Number of groups in the tree.
    int size() const;

    // ---- layout, drawing and the caret (defined with the display layer) ----
    // Measures the root, puts its top-left corner at the origin and moves
    // the groups by their offsets; nothing without a root.
    void layout(qEqWriter& writer, int originX, int originY);
    void paint(qEqWriter& writer);
    // Leaves the caret position nearest to the point in the writer's scan
    // position and makes its slot current.
    void hitTest(qEqWriter& writer, int x, int y);
    // Where the caret at pos is drawn in the current group: x, top,
    // height and baseline; all 0 unless the current group opens before pos.
    void caretGeometry(qEqWriter& writer, int pos, int& x, int& top, int& height, int& baseline);
};

// Depth-first order over a subtree: the group after g below top (null at
// the end).
qEqGroup* eqNextInTree(qEqGroup* g, const qEqGroup* top);
