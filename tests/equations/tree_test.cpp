// The layout tree's structure: every template code with each palette
// variant parses into the nesting and script levels its constants give;
// locating positions; a range parsed into an existing tree against a full
// parse; failed allocations; deep nesting; and the attribute snapshot with
// its same-run rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "equations/qeqcharinfo.h"
#include "equations/qeqgrouplist.h"
#include "equations/qequationrecord.h"
#include "equations/qeqwriter.h"
#include "eqtext_builder.h"
#include "foundation/qmemory.h"
#include "foundation/qstream.h"

namespace {

using eqtest::Text;
using eqtest::templateGroup;

// A light writer over a text with default runs and its tree.
struct Parsed {
    qTape tape;
    qEqWriter writer;
    explicit Parsed(const Text& t, const eqtest::Runs& runs) : writer(load(tape, eqtest::record(t, runs)), nullptr) {}
    explicit Parsed(const Text& t) : Parsed(t, eqtest::defaultRuns(t.size())) {}
    static qTape& load(qTape& tape, const eqtest::Bytes& b) {
        tape.writeBytes(b.data(), uint32_t(b.size()));
        return tape;
    }
    qEqGroupList& tree() { return *writer.tree; }
};

// The tree as text: position:levelStep, children in brackets.
std::string shape(const qEqGroup* g) {
    std::string s = std::to_string(g->position) + ":" + std::to_string(g->levelStep);
    if (g->firstChild) {
        s += "[";
        for (const qEqGroup* c = g->firstChild; c; c = c->next) {
            if (c != g->firstChild) s += " ";
            EXPECT_EQ(c->parent, g);
            if (c->next) {
                EXPECT_EQ(c->next->prev, c);
            }
            s += shape(c);
        }
        s += "]";
    }
    return s;
}

int openingMarks(const Text& t) {
    int n = 0;
    for (char k : t.kinds) n += k == EQK_OPEN;
    return n;
}

// Slot steps of each code as the template table gives them (rows and
// arrays: every slot takes the step of slot 0).
const std::vector<int> kSteps[31] = {
    {},        {0},       {0},       {0, 0},    {0, 0},    {1, 1},    {1, 0},    {0},
    {1},       {1, 1},    {0, 1},    {1, 0},    {1, 0, 1}, {0},       {0, 1},    {0, 1},
    {1, 0, 1}, {1, 0, 1}, {0},       {0, 1},    {0, 1},    {1, 0, 1}, {1, 0, 1}, {0},
    {0, 1},    {0, 1},    {1},       {1},       {0},       {0},       {1},
};

TEST(EquationTree, EveryCodeAndVariantParses) {
    for (int code = 1; code <= 30; ++code) {
        for (int variant : eqtest::paletteVariants(code)) {
            SCOPED_TRACE("code " + std::to_string(code) + " variant " + std::to_string(variant));
            int slots = eqtest::fixedSlots(code);
            int rows = 0, columns = 0;
            if (code == EQT_ROWS) slots = 3;
            if (slots < 0) {
                rows = 2;
                columns = 3;
                slots = 6;
            }
            std::vector<Text> contents;
            for (int i = 0; i < slots; ++i) contents.push_back(Text().letters(std::string(1, char('a' + i))));
            // Row: x, the template (its group at position 4), y.
            const Text t = eqtest::equation(
                {Text().letters("x").append(templateGroup(code, variant, contents, rows, columns)).letters("y")});
            Parsed p(t);
            ASSERT_EQ(p.writer.recordStatus, EQR_OK);
            ASSERT_EQ(p.writer.rebuildTree(0), 1);
            qEqGroupList& tree = p.tree();
            EXPECT_EQ(tree.size(), openingMarks(t));
            const qEqGroup* root = tree.root;
            ASSERT_TRUE(root && root->firstChild);
            const qEqGroup* row = root->firstChild;
            EXPECT_EQ(row->position, 2);
            ASSERT_TRUE(row->firstChild);
            const qEqGroup* tem = row->firstChild;
            EXPECT_EQ(tem->position, 4);
            EXPECT_EQ(tem->levelStep, 0);
            // Slots start after the head and, for arrays, its two parameter bytes.
            int expectedPos = tem->position + 2 + (rows ? 2 : 0);
            int i = 0;
            const qEqGroup* last = nullptr;
            for (const qEqGroup* s = tem->firstChild; s; s = s->next, ++i) {
                const std::vector<int>& steps = kSteps[code];
                const int step = i < int(steps.size()) ? steps[std::size_t(i)] : steps[0];
                EXPECT_EQ(s->position, expectedPos) << "slot " << i;
                EXPECT_EQ(s->levelStep, step) << "slot " << i;
                EXPECT_EQ(s->level(), step) << "slot " << i;
                EXPECT_EQ(s->firstChild, nullptr);
                expectedPos += 3;
                last = s;
            }
            EXPECT_EQ(i, slots);
            // The template's closing mark, and the position before it, lie
            // in the last slot; its head in the row.
            const int close = expectedPos;
            EXPECT_EQ(p.writer.kindAt(close), EQK_CLOSE);
            tree.locate(p.writer, close);
            EXPECT_EQ(tree.current, last);
            tree.locate(p.writer, tem->position + 1);
            EXPECT_EQ(tree.current, row);
            tree.locate(p.writer, close + 1);
            EXPECT_EQ(tree.current, row);
            tree.locate(p.writer, tem->firstChild->position + 1);
            EXPECT_EQ(tree.current, tem->firstChild);
            // skip lands on the closing mark.
            tem->skip(p.writer);
            EXPECT_EQ(p.writer.caret, close);
        }
    }
}

// An array of 31 rows and 30 columns holds the bytes of the two group marks
// as its parameters: they are counts, not marks.
TEST(EquationTree, ParameterBytesAreNoGroupMarks) {
    std::vector<Text> cells(31 * 30);
    cells.back() = Text().letters("z");
    const Text t = eqtest::equation({Text().letters("a").append(templateGroup(EQT_SMALL_ARRAY, 1, cells, 31, 30)).letters("b")});
    Parsed p(t);
    ASSERT_EQ(p.writer.recordStatus, EQR_OK);
    ASSERT_EQ(p.writer.rebuildTree(0), 1);
    EXPECT_EQ(p.tree().size(), openingMarks(t));
    const qEqGroup* array = p.tree().root->firstChild->firstChild;
    ASSERT_EQ(array->position, 4);
    array->skip(p.writer);
    EXPECT_EQ(p.writer.caret, t.size() - 4);  // before b and the row's and root's marks
    EXPECT_EQ(array->firstChild->position, 8);
    EXPECT_EQ(array->lastChild()->level(), 1);
    const int z = t.size() - 6;
    ASSERT_EQ(p.writer.kindAt(z), EQK_VARIABLE);
    p.tree().locate(p.writer, z);
    EXPECT_EQ(p.tree().current, array->lastChild());
}

TEST(EquationTree, LevelsAddUpDownTheTree) {
    // A superscript holding a small fraction: 1 + 1 levels down.
    const Text t = eqtest::equation({templateGroup(
        EQT_SUB_OR_SUPER, 1, {templateGroup(EQT_SMALL_FRACTION, 1, {Text().letters("a"), Text().letters("b")})})});
    Parsed p(t);
    ASSERT_EQ(p.writer.rebuildTree(0), 1);
    EXPECT_EQ(shape(p.tree().root), "0:0[2:0[3:0[5:1[6:0[8:1 11:1]]]]]");
    const qEqGroup* numerator = p.tree().root->firstChild->firstChild->firstChild->firstChild->firstChild;
    EXPECT_EQ(numerator->level(), 2);
}

TEST(EquationTree, CaretGroupFromTheCaretPosition) {
    const Text t = eqtest::equation({Text().letters("ab"), Text().letters("cd")});
    // 0 root, 2 row 1 (a b at 3 4, close 5), 6 row 2 (c d at 7 8, close 9), 10.
    for (auto [caret, expected] : {std::pair{0, 0}, {3, 2}, {5, 2}, {6, 0}, {7, 6}, {9, 6}, {10, 0}}) {
        Parsed p(t);
        ASSERT_EQ(p.writer.rebuildTree(caret), 1);
        ASSERT_TRUE(p.tree().current);
        EXPECT_EQ(p.tree().current->position, expected) << caret;
    }
}

TEST(EquationTree, OffsetsAtTheOpeningMark) {
    const Text t = eqtest::equation({Text().letters("ab")});
    eqtest::Runs runs = eqtest::defaultRuns(t.size());
    runs.r[0] = {{0, 2}, {-7, 1}, {0, 4}};  // offsetX at the row's opening mark
    runs.r[1] = {{0, 2}, {9, 1}, {0, 4}};
    for (auto [zoom, dx, dy] : {std::tuple{1, -1, -2}, {2, -3, -4}, {4, -7, -9}}) {
        eqtest::Settings s;
        s.zoom = zoom;
        qTape tape;
        const eqtest::Bytes b = eqtest::record(t, runs, s);
        tape.writeBytes(b.data(), uint32_t(b.size()));
        qEqWriter w(tape, nullptr);
        ASSERT_EQ(w.rebuildTree(0), 1);
        int x = 0, y = 0;
        w.tree->root->firstChild->offset(w, x, y);
        EXPECT_EQ(x, dx) << zoom;
        EXPECT_EQ(y, dy) << zoom;
        w.tree->root->firstChild->inheritedOffset(w, x, y);
        EXPECT_EQ(x, dx);
        w.tree->root->offset(w, x, y);
        EXPECT_EQ(x, 0);
    }
}

// A template group parsed into a slot of an existing tree (as paste does)
// gives the tree a full parse of the same text gives.
TEST(EquationTree, RangeParsedIntoTheTreeMatchesFullParse) {
    eqtest::Generator gen(5, 3, 4);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        Text t = gen.equation();
        const Text piece = gen.randomTemplate(1);
        Parsed p(t);
        ASSERT_EQ(p.writer.rebuildTree(0), 1);
        qEqGroupList& tree = p.tree();
        // The slots of the tree: groups whose opening mark no head follows.
        std::vector<qEqGroup*> slots;
        for (qEqGroup* g = tree.root; g; g = eqNextInTree(g, tree.root))
            if (!eqIsHeadKind(p.writer.kindAt(g->position + 1))) slots.push_back(g);
        ASSERT_FALSE(slots.empty());
        qEqGroup* slot = slots[std::size_t(gen.pick(int(slots.size())))];
        // Somewhere among the slot's items: its start or after a character.
        int at = slot->position + 1;
        if (p.writer.kindAt(at) >= EQK_OPERATOR) at += 1;
        ASSERT_EQ(p.writer.insertChars(0, at, piece.chars.data(), piece.size()), 1);
        ASSERT_EQ(p.writer.insertChars(1, at, piece.kinds.data(), piece.size()), 1);
        t.chars.insert(std::size_t(at), piece.chars);
        t.kinds.insert(std::size_t(at), piece.kinds);
        ASSERT_TRUE(checkEquationText(p.writer.layer(0), p.writer.layer(1), p.writer.textLength()));
        tree.shiftPositions(at, piece.size());
        tree.locate(p.writer, at);
        ASSERT_EQ(tree.current, slot);
        ASSERT_EQ(tree.buildRange(p.writer, at, at + piece.size(), 0), 1);
        EXPECT_EQ(tree.current, slot);  // the piece's group closed: its slot is current
        const std::string incremental = shape(tree.root);
        Parsed full(t);
        ASSERT_EQ(full.writer.rebuildTree(0), 1);
        EXPECT_EQ(incremental, shape(full.tree().root));
        EXPECT_EQ(tree.size(), openingMarks(t));
    }
}

TEST(EquationTree, EveryRandomEquationHasOneGroupPerOpeningMark) {
    eqtest::Generator gen(23);
    for (int i = 0; i < 200; ++i) {
        const Text t = gen.equation();
        Parsed p(t);
        ASSERT_EQ(p.writer.rebuildTree(0), 1);
        EXPECT_EQ(p.tree().size(), openingMarks(t));
        // Every group skips to a closing mark that matches.
        for (qEqGroup* g = p.tree().root; g; g = eqNextInTree(g, p.tree().root)) {
            g->skip(p.writer);
            ASSERT_EQ(p.writer.kindAt(p.writer.caret), EQK_CLOSE);
            if (g->next) {
                ASSERT_LT(p.writer.caret, g->next->position);
            }
        }
    }
}

TEST(EquationTree, FailedAllocationsEndTheBuild) {
    const Text t = eqtest::equation({templateGroup(EQT_FRACTION, 1, {Text().letters("a"), Text().letters("b")})});
    // Nodes and stack items: fail each allocation of the build in turn.
    for (int skip = 0; skip < 14; ++skip) {
        Parsed p(t);
        ASSERT_EQ(p.writer.rebuildTree(0), 1);
        int result = 0;
        {
            qMemFailureScope fail(skip);
            result = p.writer.rebuildTree(0);
        }
        if (result) {
            EXPECT_EQ(p.tree().size(), openingMarks(t)) << skip;
            EXPECT_EQ(p.tree().ok, 1);
        } else {
            EXPECT_EQ(p.tree().root, nullptr) << skip;
            EXPECT_EQ(p.tree().current, nullptr);
            EXPECT_EQ(p.tree().ok, 0);
            EXPECT_FALSE(p.writer.isValid());
        }
    }
}

TEST(EquationTree, DeepNestingBuildsAndFrees) {
    // Square roots inside square roots, as deep as the line limit allows.
    Text t;
    t.open().head(EQT_ROWS, 1).open();
    const int depth = 6000;
    for (int i = 0; i < depth; ++i) t.open().head(EQT_SQRT2, 1).open();
    t.letters("x");
    for (int i = 0; i < depth; ++i) t.close().close();
    t.close().close();
    ASSERT_LE(t.size(), 32667);
    Parsed p(t);
    ASSERT_EQ(p.writer.recordStatus, EQR_OK);
    ASSERT_EQ(p.writer.rebuildTree(0), 1);
    EXPECT_EQ(p.tree().size(), openingMarks(t));
    const int x = 3 + 3 * depth;
    ASSERT_EQ(p.writer.kindAt(x), EQK_VARIABLE);
    p.tree().locate(p.writer, x);
    ASSERT_TRUE(p.tree().current);
    EXPECT_EQ(p.tree().current->position, x - 1);
    EXPECT_EQ(p.tree().current->level(), 0);
    p.tree().shiftPositions(3, 0);
}

// The slot locate answers for pos, from its definition: the innermost
// group opening before pos whose closing mark is at or after it; a slot
// holds pos itself, a template gives the last of its slots that closed
// before pos, or else the slot around it (the root for itself). Before
// the root's mark the root; past its closing mark its last row.
const qEqGroup* slotByDefinition(Parsed& p, int pos) {
    qEqGroupList& tree = p.tree();
    auto closing = [&](const qEqGroup* g) {
        g->skip(p.writer);
        return int(p.writer.caret);
    };
    const qEqGroup* inner = nullptr;
    for (qEqGroup* g = tree.root; g; g = eqNextInTree(g, tree.root))
        if (g->position < pos && pos <= closing(g)) inner = g;  // depth-first: the deepest comes last
    if (!inner) {
        if (pos <= 0) return tree.root;
        inner = tree.root;
    }
    if (!eqIsHeadKind(p.writer.kindAt(inner->position + 1))) return inner;
    const qEqGroup* last = nullptr;
    for (const qEqGroup* s = inner->firstChild; s && closing(s) < pos; s = s->next) last = s;
    if (last) return last;
    return inner == tree.root ? tree.root : inner->parent;
}

TEST(EquationTree, LocateFindsTheSlotOfEveryPosition) {
    std::vector<Text> texts;
    eqtest::Generator gen(41, 5, 4);
    for (int i = 0; i < 60; ++i) texts.push_back(gen.equation());
    // Fences nested in the first slot of fractions, each with a second slot
    // after it, and two rows: positions between slots at every depth.
    Text nest = Text().letters("z");
    for (int i = 0; i < 40; ++i)
        nest = i % 2 ? templateGroup(EQT_FENCE, 1, {nest}) : templateGroup(EQT_FRACTION, 1, {nest, Text().letters("y")});
    texts.push_back(eqtest::equation({nest, Text().letters("w")}));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE("text " + std::to_string(i));
        Parsed p(texts[i]);
        ASSERT_EQ(p.writer.rebuildTree(0), 1);
        const int n = p.writer.textLength();
        for (int pos = 0; pos <= n + 1; ++pos) {
            const qEqGroup* expected = slotByDefinition(p, pos);
            p.tree().locate(p.writer, pos);
            ASSERT_EQ(p.tree().current, expected) << "pos " << pos;
        }
    }
}

// A tree whose positions no longer match the text (positions shifted
// before the text changes, as an insertion does in two steps) is still
// located by its positions.
TEST(EquationTree, LocateInATreeAheadOfItsText) {
    const Text t = eqtest::equation({Text().letters("a").append(templateGroup(EQT_FRACTION, 1, {Text().letters("b"), Text().letters("c")}))});
    Parsed p(t);
    ASSERT_EQ(p.writer.rebuildTree(0), 1);
    qEqGroup* row = p.tree().root->firstChild;
    qEqGroup* fraction = row->firstChild;
    ASSERT_EQ(fraction->position, 4);
    p.tree().shiftPositions(4, 2);  // as if two letters were about to go before the fraction
    for (int pos : {3, 5, 6}) {
        p.tree().locate(p.writer, pos);
        EXPECT_EQ(p.tree().current, row) << pos;
    }
}

TEST(EquationTree, InsertAndUnlinkKeepSiblingOrder) {
    qEqGroupList tree;
    ASSERT_EQ(tree.appendSibling(0, 0), 1);   // the root
    EXPECT_EQ(tree.appendSibling(20, 0), 0);  // the root has no siblings
    ASSERT_EQ(tree.insertChild(10, 0), 1);
    qEqGroup* ten = tree.current;
    ASSERT_EQ(tree.toParent(), 1);
    ASSERT_EQ(tree.insertChild(2, 1), 1);     // before 10
    ASSERT_EQ(tree.appendSibling(5, 0), 1);   // after 2
    ASSERT_EQ(tree.toParent(), 1);
    ASSERT_EQ(tree.insertChild(30, 0), 1);    // at the end
    EXPECT_EQ(shape(tree.root), "0:0[2:1 5:0 10:0 30:0]");
    ten->unlink();
    EXPECT_EQ(shape(tree.root), "0:0[2:1 5:0 30:0]");
    qEqGroup* two = tree.root->firstChild;
    two->unlink();
    EXPECT_EQ(shape(tree.root), "0:0[5:0 30:0]");
    qEqGroup::destroy(ten);
    qEqGroup::destroy(two);
    tree.shiftPositions(6, 100);
    EXPECT_EQ(shape(tree.root), "0:0[5:0 130:0]");
    tree.current = tree.root;
    EXPECT_EQ(tree.toParent(), 0);
    tree.root->deleteChildren();
    EXPECT_EQ(tree.size(), 1);
}

TEST(EquationTree, SnapshotAndSameRunRule) {
    // Row: a b (variables), alpha A (Greek lower, upper), J (Greek lower class).
    const Text t = eqtest::equation({Text().letters("ab").letters("aAJ", EQK_GREEK)});
    eqtest::Runs runs = eqtest::defaultRuns(t.size());
    runs.r[6] = {{0, 3}, {3, 1}, {5, 1}, {0, 5}};  // hats[0]: 3 on a, 5 on b
    runs.r[7] = {{0, 3}, {4, 1}, {0, 6}};          // hats[1]: 4 on a, none on b
    runs.r[8] = {{9, t.size()}};                   // hats[2]: not reached past a 0
    Parsed p(t, runs);
    p.writer.caret = 3;
    qEqCharInfo a, b;
    a.read(p.writer);
    EXPECT_EQ(p.writer.caret, 4);
    b.peek(p.writer);
    EXPECT_EQ(p.writer.caret, 4);
    EXPECT_EQ(a.character, 'a');
    EXPECT_EQ(a.kind, EQK_VARIABLE);
    EXPECT_EQ(a.position, 3);
    EXPECT_EQ(a.size, 100);
    EXPECT_EQ(a.fontNumber, -1);
    EXPECT_EQ(a.style, 1);
    EXPECT_EQ((std::vector<int>{a.hats[0], a.hats[1], a.hats[2], a.hats[3]}), (std::vector<int>{3, 4, 9, 0}));
    EXPECT_EQ((std::vector<int>{b.hats[0], b.hats[1], b.hats[2], b.hats[3]}), (std::vector<int>{5, 0, 0, 0}));
    EXPECT_TRUE(a.sameRun(b));

    struct Case {
        const char* name;
        void (*change)(qEqCharInfo&);
        uint8_t firstStyle;
        bool same;
    };
    const Case cases[] = {
        {"font", [](qEqCharInfo& c) { c.fontNumber = 3; }, 1, false},
        {"size", [](qEqCharInfo& c) { c.size = 58; }, 1, false},
        {"offset x", [](qEqCharInfo& c) { c.offsetX = 1; }, 1, false},
        {"offset y", [](qEqCharInfo& c) { c.offsetY = -1; }, 1, false},
        {"mode", [](qEqCharInfo& c) { c.mode = 1; }, 1, false},
        {"kind", [](qEqCharInfo& c) { c.kind = EQK_DIGIT; }, 1, false},
        {"bold", [](qEqCharInfo& c) { c.style = 1 | 4; }, 1, false},
        {"italic under automatic italic", [](qEqCharInfo& c) { c.style = 1 | 2; }, 1, true},
        {"italic without automatic italic", [](qEqCharInfo& c) { c.style = 2; }, 0, false},
        {"layout caches do not count", [](qEqCharInfo& c) { c.layoutA = 5; }, 1, true},
    };
    for (const Case& c : cases) {
        qEqCharInfo first = a, next = b;
        first.style = c.firstStyle;
        next.style = c.firstStyle;
        c.change(next);
        EXPECT_EQ(first.sameRun(next), c.same) << c.name;
    }

    qEqCharInfo alpha, upper, theta;
    p.writer.caret = 5;
    alpha.read(p.writer);
    upper.read(p.writer);
    theta.read(p.writer);
    EXPECT_EQ(alpha.kind, EQK_GREEK);
    EXPECT_FALSE(alpha.sameRun(upper));  // lower and upper case split a Greek run
    EXPECT_TRUE(alpha.sameRun(theta));   // J counts with the lower case
    EXPECT_FALSE(upper.sameRun(theta));
}

}  // namespace
