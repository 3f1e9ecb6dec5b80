// The template kinds of codes 2-30: the worked cases laid out from given
// sizes and slot boxes through the metrics seam, and the edge cases of
// each family as tables - fences and bra-kets, fractions and radicals,
// scripts, big symbols and integrals, arrows and lines, arrays - with the
// registry's guards and the two loops that must end whatever the sizes.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "equations/display/qeqtemplatekinds.h"
#include "equations/display/qeqtemplates.h"
#include "tests/equations_display/eqlayout_helpers.h"

namespace {

using eqdisp::CaptureDisplay;
using eqdisp::EqDoc;
using Box4 = std::array<int, 4>;

// The order is left, top, right, bottom, the same order the literals of the case tables use. The
// baseline is left out, so a test that needs it reads the group itself.
Box4 boxOf(const qEqGroup* g) { return {g->left, g->top, g->right, g->bottom}; }

// Sizes, the axis, the gap, glyph advances, cell heights and slot boxes as
// a test gives them; anything not given is the writer's own.
struct Seam : qEqTemplateMetrics {
    std::map<std::pair<int, int>, int> sizes;  // (level, percent) -> pixels
    // These are optional rather than plain ints so that 0 can be given as a real value, as the
    // tests with a cell height of 0 do. The axis and the gap hold for every level once given.
    std::optional<int> axisPx, gapPx, cell;
    std::map<int, int> advances;
    // Keyed by the group's address, so the entries are good only for the tree of the host they
    // were taken from. A test makes its Host first and fills this map afterwards.
    std::map<const qEqGroup*, Box4> slots;
    // The instance installs itself for as long as it lives. Where it is declared after the Host,
    // the host's first layout has already run with the writer's own numbers, and only later
    // measure and paint calls see the given ones.
    Seam() { eqSetTemplateMetrics(this); }
    // Clears the metrics rather than putting back an earlier Seam. Where two live in one scope,
    // the second one answers from its construction on and the first does not come back into force.
    ~Seam() override { eqSetTemplateMetrics(nullptr); }
    int scaled(qEqWriter& w, int level, int percent) override {
        // The pair must match exactly. A size the table lacks comes from the real font scaling, so
        // a case has to list each size its expected numbers rest on.
        auto it = sizes.find({level, percent});
        return it != sizes.end() ? it->second : qEqTemplateMetrics::scaled(w, level, percent);
    }
    int axis(qEqWriter& w, int level) override { return axisPx ? *axisPx : qEqTemplateMetrics::axis(w, level); }
    int operatorGap(qEqWriter& w, int level) override { return gapPx ? *gapPx : qEqTemplateMetrics::operatorGap(w, level); }
    // Looked up by byte alone, whatever font is selected at the time. One entry therefore changes
    // that byte in every face.
    int advance(qEqWriter& w, unsigned char b) override {
        auto it = advances.find(b);
        return it != advances.end() ? it->second : qEqTemplateMetrics::advance(w, b);
    }
    int cellHeight(qEqWriter& w) override { return cell ? *cell : qEqTemplateMetrics::cellHeight(w); }
    // A listed slot gets its box without its contents being measured. Each measure of the template
    // starts again from the given box, so a test can measure twice and the placement of the first
    // pass does not pile up.
    void measureSlot(qEqWriter& w, qEqGroup* slot) override {
        auto it = slots.find(slot);
        if (it == slots.end()) return qEqTemplateMetrics::measureSlot(w, slot);
        slot->left = it->second[0];
        slot->top = it->second[1];
        slot->right = it->second[2];
        slot->bottom = it->second[3];
        // With the baseline at 0 and y growing downwards, a box such as (0, -12, 20, 4) rises 12
        // pixels above the baseline and hangs 4 below it.
        slot->baseline = 0;
    }
};

// One template in the single row of an equation, laid out on a display.
struct Host {
    // Declared before the writer because members are destroyed in reverse order: the writer goes
    // first, while the service and screen it was laid out with still exist.
    EqDoc doc;
    std::unique_ptr<qEqWriter> w;
    // Borrowed from the writer's tree, and null when the layout gave no tree, no root or no row.
    qEqGroup* tem = nullptr;
    explicit Host(const eqtest::Text& templateText, zDisplay* display = nullptr, int zoom = 2, int points = 10) {
        eqtest::Settings s;
        s.baseSize = points;
        s.zoom = zoom;
        w = eqlay::laidOut(doc, eqtest::record(eqtest::equation({templateText}), s), display ? display : &doc.screen, zoom);
        // The root's first child is the row's slot, and the first group in that slot is the
        // template.
        if (w->tree && w->tree->root && w->tree->root->firstChild) tem = w->tree->root->firstChild->firstChild;
    }
    qEqGroup* slot(int i) const { return eqtem::slotAt(tem, i); }
    // Hands out the kind itself, so that measure and paint below call it directly with a plain int
    // variant instead of going through the registry's own dispatch.
    const qEqTemplate* kind(int code) const { return doc.service->templates()->templateAt(code); }
    // Measures the template into its own box, left at 0.
    Box4 measure(int code, int variant, int level = 0) {
        // Starts as zeros, so a variant for which the kind writes nothing comes back as the empty
        // box. The tests of unknown variants rely on that.
        int32_t b[4] = {0, 0, 0, 0};
        kind(code)->measure(variant, tem, *w, level, b);
        // The box is copied into the group because painting works from the group's edges. A paint
        // that follows draws in the same coordinates, with the left edge and the baseline at 0.
        tem->left = b[0];
        tem->top = b[1];
        tem->right = b[2];
        tem->bottom = b[3];
        tem->baseline = 0;
        return {b[0], b[1], b[2], b[3]};
    }
    // Paints from whatever the group and the layout cache hold at that moment. A test therefore
    // measures first, or sets the group's edges by hand.
    void paint(int code, int variant, int level = 0, int baselineY = 0) { kind(code)->paint(variant, tem, *w, level, baselineY); }
};

// The slots are empty texts: their boxes come from the Seam, so content would only add glyphs to
// the captured output. Rows and columns matter to the array codes alone and stay 0 elsewhere.
eqtest::Text withSlots(int code, int variant, int slots, int rows = 0, int columns = 0) {
    return eqtest::templateGroup(code, variant, std::vector<eqtest::Text>(size_t(slots)), rows, columns);
}

// ================================================================ worked cases

struct Worked {
    const char* name;
    int code, variant, rows, columns;
    // Each entry is ((level, percent), pixels), the key and value of Seam::sizes.
    std::vector<std::pair<std::pair<int, int>, int>> sizes;
    int axis;
    bool afterItalic;
    // The boxes in `in` are what the slots measure before placing, and those in `out` are where
    // the template must leave them, both in slot order.
    std::vector<Box4> in, out;
    Box4 box;
};

// In the fraction, S(0, 10) = 4 and the axis is -5: the numerator ends at -5 - 4 = -9 and the
// denominator starts at -5 + 8 = 3. The width is 30 + 2 * 4 = 38, so the 20 wide numerator starts
// at (38 - 20) / 2 = 9. In the array the columns are 20 and 30 wide with a gap of 12, so the
// second starts at 32 and its 10 wide cell is centred at 42.
TEST(EqTemplates, WorkedCasesPlaceTheirSlotsFromGivenSizes) {
    const std::vector<Worked> cases = {
        {"stacked fraction", EQT_FRACTION, 1, 0, 0, {{{0, 10}, 4}}, -5, false,
         {{0, -12, 20, 4}, {0, -12, 30, 4}}, {{9, -25, 29, -9}, {4, 3, 34, 19}}, {0, -25, 38, 19}},
        {"square root", EQT_SQRT2, 1, 0, 0, {{{0, 50}, 10}, {{0, 10}, 2}, {{0, 66}, 13}}, -5, false,
         {{0, -10, 20, 3}}, {{15, -10, 35, 3}}, {0, -14, 36, 3}},
        {"superscript after italic", EQT_SUB_OR_SUPER, 1, 0, 0, {{{0, -45}, -9}, {{0, 2}, 1}}, -4, true,
         {{0, -10, 8, 3}}, {{1, -19, 9, -6}}, {0, -19, 9, -6}},
        {"superscript held at the axis", EQT_SUB_OR_SUPER, 1, 0, 0, {{{0, -45}, -9}, {{0, 2}, 1}}, -4, true,
         {{0, -3, 6, 8}}, {{1, -15, 7, -4}}, {0, -15, 7, -4}},
        {"2 x 2 centred array", EQT_ARRAY, 2, 2, 2, {{{0, 20}, 4}, {{0, 60}, 12}}, -5, false,
         {{0, -10, 20, 3}, {0, -8, 10, 2}, {0, -12, 14, 5}, {0, -10, 30, 4}},
         {{0, -19, 20, -6}, {42, -17, 52, -7}, {3, -2, 17, 15}, {32, 0, 62, 14}},
         {0, -19, 62, 15}},
    };
    for (const Worked& c : cases) {
        SCOPED_TRACE(c.name);
        Host h(withSlots(c.code, c.variant, int(c.in.size()), c.rows, c.columns));
        ASSERT_NE(h.tem, nullptr);
        Seam seam;
        // The held superscript shows why both sizes and axis are given: raised by 9, the box (-3,
        // 8) would end at -1, below the axis at -4, so it is lifted further until its bottom is -4
        // and its top -15.
        for (const auto& [key, px] : c.sizes) seam.sizes[key] = px;
        seam.axisPx = c.axis;
        for (size_t i = 0; i < c.in.size(); ++i) seam.slots[h.slot(int(i))] = c.in[i];
        // These fields of the parent tell a script what stands before it. The kind is called here
        // without the row being walked, so they are set by hand; 0 and 0 stand for a plain letter.
        h.tem->parent->prevTop = h.tem->parent->prevBottom = 0;
        h.tem->parent->endsItalic = c.afterItalic ? 1 : 0;
        EXPECT_EQ(h.measure(c.code, c.variant), c.box);
        for (size_t i = 0; i < c.out.size(); ++i) EXPECT_EQ(boxOf(h.slot(int(i))), c.out[i]) << "slot " << i;
    }
}

// The width is part of the comparison, so a stroke in the right place drawn with the wrong pen
// still fails.
struct Stroke {
    int x0, y0, x1, y1, width;
    bool operator==(const Stroke&) const = default;
};
// Keeps the order of drawing, so the expected lists also fix the sequence of the strokes.
std::vector<Stroke> strokesOf(const CaptureDisplay& d) {
    std::vector<Stroke> out;
    for (const auto& l : d.lines) out.push_back({l.x0, l.y0, l.x1, l.y1, l.width});
    return out;
}
// Lets the test framework print a failed list as coordinates instead of raw bytes. It is found
// through the argument's namespace, so it has to stay in the same namespace as Stroke.
std::ostream& operator<<(std::ostream& o, const Stroke& s) {
    return o << "(" << s.x0 << "," << s.y0 << ")-(" << s.x1 << "," << s.y1 << ") w" << s.width;
}

TEST(EqTemplates, WorkedCasesDrawTheirStrokesAtTheComputedPlaces) {
    {
        SCOPED_TRACE("stacked fraction bar");
        Host h(withSlots(EQT_FRACTION, 1, 2));
        Seam seam;
        seam.sizes = {{{0, 10}, 4}, {{0, 5}, 2}};
        seam.axisPx = -5;
        seam.slots = {{h.slot(0), {0, -12, 20, 4}}, {h.slot(1), {0, -12, 30, 4}}};
        h.measure(EQT_FRACTION, 1);
        // Whatever the display has recorded so far is dropped, so that only the strokes of the
        // paint below are compared.
        h.doc.screen.clear();
        h.paint(EQT_FRACTION, 1);
        // The box is 38 wide. The inset is half the pen plus S(0, 10), 2 / 2 + 4 = 5, which gives
        // a bar from 5 to 33 at the axis, -5.
        EXPECT_EQ(strokesOf(h.doc.screen), (std::vector<Stroke>{{5, -5, 33, -5, 2}}));
        EXPECT_EQ(h.doc.screen.pen().width, 1) << "the pen before is restored";
    }
    {
        SCOPED_TRACE("square root");
        Host h(withSlots(EQT_SQRT2, 1, 1));
        Seam seam;
        seam.sizes = {{{0, 50}, 10}, {{0, 10}, 2}, {{0, 66}, 13}, {{0, 4}, 1}};
        seam.slots = {{h.slot(0), {0, -10, 20, 3}}};
        h.measure(EQT_SQRT2, 1);
        h.doc.screen.clear();
        h.paint(EQT_SQRT2, 1);
        // The box runs from -14 to 3, so h = 17 and the hook's height is 3 - 9 * 17 / 20 = -4.
        // With R = 13, 3R/16 = 2 and 5R/16 = 4 put the lower corner at x = 6 and the top line's
        // start at 13. The last stroke goes back from that corner to the hook.
        EXPECT_EQ(strokesOf(h.doc.screen),
                  (std::vector<Stroke>{{0, -2, 2, -4, 1}, {6, 3, 13, -14, 1}, {13, -14, 36, -14, 1}, {6, 3, 2, -4, 1}}));
    }
}

// ================================================================ registry

TEST(EqTemplates, TheRegistryMakesOneKindPerCodeAndIgnoresCodesBeyondIt) {
    // Inside the table each code must give a kind that reports that same code and the slot count
    // of the static template info. Beyond the table the calls must do nothing harmful: boxes,
    // slots and display stay as they were.
    EqDoc doc;
    const qEqTemplates* t = doc.service->templates();
    for (int code = 0; code < EQT_COUNT; ++code) {
        ASSERT_NE(t->templateAt(code), nullptr);
        EXPECT_EQ(t->templateAt(code)->code(), code);
        EXPECT_EQ(t->templateAt(code)->slotCount(), qEqTemplateInfoOf(code).slotCount);
    }
    EXPECT_NE(dynamic_cast<const qEqTemSmallFraction*>(t->templateAt(EQT_SMALL_FRACTION)), nullptr);
    EXPECT_NE(dynamic_cast<const qEqTemMultiInt*>(t->templateAt(EQT_CONT_SUB_INT)), nullptr);
    EXPECT_NE(dynamic_cast<const qEqTemSym*>(t->templateAt(EQT_MULTI_SUB_SUPER_INT)), nullptr);
    // The static_cast does no check of its own. It relies on this code being made as a qEqTemSym,
    // so the line has to change if the kind behind the code does.
    EXPECT_EQ(static_cast<const qEqTemSym*>(t->templateAt(EQT_CONT_INT))->symbolFont, 2);
    EXPECT_NE(dynamic_cast<const qEqTemArray*>(t->templateAt(EQT_SMALL_ARRAY)), nullptr);

    // Codes 31 and up: nothing measured, nothing painted, no slot order,
    // code 0's constants.
    Host h(withSlots(EQT_FRACTION, 1, 2));
    for (int code : {31, 40, 87}) {
        int32_t box[4] = {0, 0, 0, 0};
        const Box4 before = boxOf(h.slot(0));
        t->measure(code, 1, h.tem, *h.w, 0, box);
        EXPECT_EQ(Box4({box[0], box[1], box[2], box[3]}), Box4({0, 0, 0, 0}));
        EXPECT_EQ(boxOf(h.slot(0)), before);
        h.doc.screen.clear();
        t->paint(code, 1, h.tem, *h.w, 0, 0);
        EXPECT_TRUE(h.doc.screen.texts.empty() && h.doc.screen.lines.empty() && h.doc.screen.fills.empty());
        EXPECT_FALSE(t->hasHorizontalSlotOrder(code, 1));
        EXPECT_FALSE(t->hasVerticalSlotOrder(code, 1));
        // Set to -1 so that the 0 expected below can only have been written by describe.
        int slots = -1, main = -1;
        const int8_t* steps = nullptr;
        t->describe(code, slots, main, steps);
        EXPECT_EQ(slots, 0);
        EXPECT_EQ(main, 0);
        // Compared as pointers: the steps must be the very table of code 0, not a copy with equal
        // values.
        EXPECT_EQ(steps, qEqLevelSteps(0));
        EXPECT_EQ(t->templateAt(code), t->templateAt(0));
    }
    // A missing group is ignored.
    int32_t box[4] = {1, 2, 3, 4};
    // The box starts as 1, 2, 3, 4, so an untouched third value shows that a null group was turned
    // away before anything was written.
    t->measure(EQT_FRACTION, 1, nullptr, *h.w, 0, box);
    EXPECT_EQ(box[2], 3);

    // One kind that cannot be made leaves no registry.
    qEqTemplates::failNextSingleton(EQT_ARRAY);
    // The armed failure hits the next registry built, so nothing else may build one in between. A
    // single failed kind empties the whole registry, and the one built after it is complete again.
    qEqTemplates failed;
    EXPECT_FALSE(failed.hasTable());
    EXPECT_EQ(failed.templateAt(1), nullptr);
    qEqTemplates next;
    EXPECT_TRUE(next.hasTable());
}

// Variant 2, the slanted fraction, counts as ordered both ways, since its slots differ in x and in
// y. Variant 1 is ordered only vertically and 3 only horizontally, and a variant outside 1 to 3
// has no order at all.
TEST(EqTemplates, FractionVariantsOrderTheirSlots) {
    EqDoc doc;
    const qEqTemplates* t = doc.service->templates();
    struct Order {
        int variant;
        bool horizontal, vertical;
    };
    for (int code : {EQT_FRACTION, EQT_SMALL_FRACTION})
        for (const Order& o : {Order{1, false, true}, Order{2, true, true}, Order{3, true, false}, Order{0, false, false},
                               Order{4, false, false}, Order{-1, false, false}}) {
            EXPECT_EQ(t->hasHorizontalSlotOrder(code, o.variant), o.horizontal) << code << " " << o.variant;
            EXPECT_EQ(t->hasVerticalSlotOrder(code, o.variant), o.vertical) << code << " " << o.variant;
        }
}

// ================================================================ fences and bra-kets

TEST(EqTemplates, FencesAreSymmetricAboutTheAxisOnlyWithParenthesesBracesOrAngles) {
    // The variant holds two delimiter kinds, one in its high and one in its low hexadecimal digit.
    // The body -30 to 2 gains a margin of 4 / 2 = 2 on both sides and becomes -32 to 4.
    for (int variant : eqtest::paletteVariants(EQT_FENCE)) {
        SCOPED_TRACE(variant);
        Host h(withSlots(EQT_FENCE, variant, 1));
        Seam seam;
        seam.sizes = {{{0, 20}, 4}};
        seam.axisPx = -5;
        seam.slots = {{h.slot(0), {0, -30, 20, 2}}};
        const Box4 b = h.measure(EQT_FENCE, variant);
        // One symmetric delimiter on either side is enough to make the whole box symmetric, which
        // is why the expectation below joins the two digits with an or.
        const auto symmetric = [](int k) { return k == 1 || k == 3 || k == 4; };
        EXPECT_EQ(b[1], -32);
        // up = -5 + 32 = 27, down = 4 + 5 = 9: the bottom goes down by 18.
        EXPECT_EQ(b[3], symmetric(variant / 16) || symmetric(variant % 16) ? 22 : 4);
        EXPECT_EQ(h.slot(0)->right + (b[2] - h.slot(0)->right), b[2]);
        EXPECT_GE(h.slot(0)->left, 0);
    }
}

// Both digits of variant 0 are 0, so neither side has a delimiter: the body keeps its place at x =
// 0 and the box is exactly its width of 20.
TEST(EqTemplates, AFenceVariantOfNothingAddsNoWidthAndDrawsNothing) {
    Host h(withSlots(EQT_FENCE, 0, 1));
    Seam seam;
    seam.slots = {{h.slot(0), {0, -10, 20, 4}}};
    const Box4 b = h.measure(EQT_FENCE, 0);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[2], 20);
    EXPECT_EQ(h.slot(0)->left, 0);
    h.doc.screen.clear();
    h.paint(EQT_FENCE, 0);
    EXPECT_TRUE(h.doc.screen.texts.empty());
    EXPECT_TRUE(h.doc.screen.lines.empty());
}

// The selected font's cell height at a level and size on the host.
int cellAt(Host& h, int level, int font, int percent) {
    // The font stays selected in the host's writer afterwards. A caller that needs another font
    // must select it again before reading metrics.
    h.w->selectFont(level, font, percent, 255);
    return h.w->measureDisplay->textMetrics().height;
}

TEST(EqTemplates, FenceGlyphsGrowFromOneCellTo117PercentThenBecomePieces) {
    // Square brackets: no symmetry, so the box's height is the body's plus
    // the margins.
    Host probe(withSlots(EQT_FENCE, 34, 1));
    const int T = cellAt(probe, 0, 2, 100);
    // Halved with integer division, just as the expected box height needs it: the slot below is
    // made 2 * m shorter than the wanted height, and the margins bring it back.
    const int m = probe.w->scaledSize(0, 20) / 2;
    struct Case {
        int H;
        int pixels;         // of the short glyph; 0: pieces
    };
    const int p100 = probe.w->scaledSize(0, 100), p117 = probe.w->scaledSize(0, 117);
    // The heights sit on both sides of each limit. With T = 30, 30 still takes the 100 per cent
    // glyph, 31 and 40 take the 117 per cent one, and 41 is the first height built from pieces.
    for (const Case& c : {Case{T - 3, p100}, Case{T, p100}, Case{T + 1, p117}, Case{4 * T / 3, p117}, Case{4 * T / 3 + 1, 0},
                          Case{3 * T, 0}}) {
        SCOPED_TRACE(c.H);
        Host h(withSlots(EQT_FENCE, 34, 1));
        Seam seam;
        seam.slots = {{h.slot(0), {0, -(c.H - 2 * m), 20, 0}}};
        const Box4 b = h.measure(EQT_FENCE, 34);
        ASSERT_EQ(b[3] - b[1], c.H);
        h.doc.screen.clear();
        h.paint(EQT_FENCE, 34);
        std::vector<CaptureDisplay::Text> marks;
        for (const auto& t : h.doc.screen.texts) marks.push_back(t);
        ASSERT_FALSE(marks.empty());
        if (c.pixels) {
            ASSERT_EQ(marks.size(), 2u);
            EXPECT_EQ(marks[0].bytes, "[");
            EXPECT_EQ(marks[1].bytes, "]");
            EXPECT_EQ(marks[0].pixels, c.pixels);
            // Painted at baseline 0, the glyph's top is minus the ascent. The metrics are read
            // from the font the paint left selected, so no other selectFont may come between the
            // paint and these checks.
            EXPECT_EQ(marks[0].y, -h.w->measureDisplay->textMetrics().ascent);
            // The width measured is the width drawn.
            EXPECT_EQ(h.slot(0)->left, h.w->measureDisplay->font().advance('['));
        } else {
            // A stack starts below its top piece's ink that rises above the
            // cell and ends above its bottom piece's ink below it.
            h.w->selectFont(0, 2, 100, 255);
            const zFont& symbol = h.w->measureDisplay->font();
            const auto stackTop = [&](unsigned char top) { return b[1] + std::max(0, -symbol.inkBox(top).top); };
            const auto stackBottom = [&](unsigned char bottom) {
                // For example, with a cell of 30 and a bottom piece whose ink reaches 32, the
                // stack ends 2 pixels above the box's bottom.
                return b[3] - std::max(0, symbol.inkBox(bottom).bottom - T);
            };
            EXPECT_EQ(static_cast<unsigned char>(marks.front().bytes[0]), 233);
            EXPECT_EQ(marks.front().y, stackTop(233));
            EXPECT_EQ(static_cast<unsigned char>(marks.back().bytes[0]), 251);
            EXPECT_EQ(marks.back().y, stackBottom(251) - T);
            int left = 0, right = 0;
            for (const auto& t : marks) {
                // This c is the drawn byte and hides the case of the same name. Bytes 234 and 250
                // are the repeated pieces of the left and the right bracket.
                const unsigned char c = static_cast<unsigned char>(t.bytes[0]);
                left += c == 234;
                right += c == 250;
            }
            // The repeated pieces advance by three quarters of a cell, so each overlaps the one
            // before by a quarter and no break shows between them.
            const int q = 3 * T / 4;
            const auto expected = [&](int top, int bottom) {
                int n = 0;
                // With T = 40 the step is 30. A stack from 0 to 120 gets pieces at 30 and 60, and
                // none at 90, because the bottom piece covers the stack from 80 on. A stack too
                // short for a middle has none.
                if (bottom - q > top + q)
                    for (int pos = top + q; pos < bottom - q; pos += q) ++n;
                return n;
            };
            EXPECT_EQ(left, expected(stackTop(233), stackBottom(235))) << "left";
            EXPECT_EQ(right, expected(stackTop(249), stackBottom(251))) << "right";
        }
    }
}

TEST(EqTemplates, BraKetMeasuresAndPaintsWithDifferentTests) {
    Host probe(withSlots(EQT_BRAKET, 2, 2));
    // Measuring judges the height by the text font's cell at 117 per cent, and painting by the
    // symbol font's cell at 100 per cent. The test therefore needs a height that lies between the
    // two limits.
    const int T1 = cellAt(probe, 0, 0, 117), T = cellAt(probe, 0, 2, 100);
    const int measureLimit = 5 * T1 / 4, paintLimit = 4 * T / 3;
    ASSERT_NE(measureLimit, paintLimit) << "the two tests cannot be told apart at this size";
    const int lo = std::min(measureLimit, paintLimit), hi = std::max(measureLimit, paintLimit);
    // An even height above one limit and at or below the other.
    int H = lo + 1 + (lo + 1) % 2;
    ASSERT_LE(H, hi);
    Host h(withSlots(EQT_BRAKET, 2, 2));
    Seam seam;
    seam.axisPx = -10;
    seam.sizes = {{{0, 20}, 4}, {{0, 50}, 10}};
    const int k = H / 2;
    seam.slots = {{h.slot(0), {0, -10 - k, 12, -10 + k - 4}}, {h.slot(1), {0, -10 - k, 8, -10 + k - 4}}};
    const Box4 b = h.measure(EQT_BRAKET, 2);
    // If the box came out at any other height, the two limits would no longer lie on either side
    // of it and the checks below would prove nothing.
    ASSERT_EQ(b[3] - b[1], H);
    const bool measuredTall = H > measureLimit, paintedTall = H > paintLimit;
    EXPECT_NE(measuredTall, paintedTall);
    // Repeats the choice made when measuring: the symbol font at 100 per cent for a tall box,
    // otherwise the text font at 117 per cent, or at 100 when the larger cell would not fit into
    // H.
    h.w->selectFont(0, measuredTall ? 2 : 0, measuredTall || T1 > H ? 100 : 117, 255);
    const int d = h.w->measureDisplay->font().advance(measuredTall ? 231 : '(');
    // The width d is reserved once on each side. The bra of 12 follows the first one, then comes
    // the space of S(0, 50) = 10, then the ket of 8.
    EXPECT_EQ(h.slot(0)->left, d);
    EXPECT_EQ(h.slot(1)->left, d + 12 + 10);
    EXPECT_EQ(b[2], 10 + 12 + 2 * d + 8);
    h.doc.screen.clear();
    h.paint(EQT_BRAKET, 2);
    ASSERT_FALSE(h.doc.screen.texts.empty());
    // The glyph drawn follows the paint's own limit even though the room was reserved by the other
    // one, so at this height the two disagree.
    EXPECT_EQ(static_cast<unsigned char>(h.doc.screen.texts[0].bytes[0]), paintedTall ? 230 : '(');
    // The bar stands half a delimiter unit after the bra.
    ASSERT_FALSE(h.doc.screen.lines.empty());
    // Half of S(0, 50) = 10, which puts the bar in the middle of the space between bra and ket. It
    // is the last line drawn.
    EXPECT_EQ(h.doc.screen.lines.back().x0, h.slot(0)->right + 5);
}

TEST(EqTemplates, OnAPrinterTheDelimitersAreSetBold) {
    CaptureDisplay printer(zDisplayKind::Measure, 600);
    for (int code : {EQT_FENCE, EQT_BRAKET}) {
        SCOPED_TRACE(code);
        Host h(code == EQT_FENCE ? withSlots(code, 17, 1) : withSlots(code, 2, 2), &printer, 1);
        // Cleared before the second layout, so that only what this layout and paint record is
        // examined.
        printer.clear();
        h.w->layout();
        h.w->paint();
        int delimiters = 0;
        for (const auto& t : printer.texts) {
            const unsigned char c = static_cast<unsigned char>(t.bytes[0]);
            // Accepts both forms of a delimiter, the single parenthesis glyphs and the pieces from
            // byte 230 up, since the height decides which of them is drawn.
            if (c == '(' || c == ')' || c >= 230) {
                ++delimiters;
                EXPECT_TRUE(t.bold) << int(c);
            }
        }
        EXPECT_GE(delimiters, 2);
    }
    // On the screen they are not.
    Host screen(withSlots(EQT_FENCE, 17, 1));
    screen.doc.screen.clear();
    screen.w->paint();
    for (const auto& t : screen.doc.screen.texts) EXPECT_FALSE(t.bold);
}

// ================================================================ fractions and radicals

TEST(EqTemplates, AFractionVariantOutsideOneToThreeKeepsItsSlotsAndAnEmptyBox) {
    for (int variant : {0, 4, -1, 100}) {
        Host h(withSlots(EQT_FRACTION, variant, 2));
        Seam seam;
        seam.slots = {{h.slot(0), {0, -12, 20, 4}}, {h.slot(1), {0, -12, 30, 4}}};
        EXPECT_EQ(h.measure(EQT_FRACTION, variant), Box4({0, 0, 0, 0}));
        // The slots carry the boxes given by the seam, so they were measured, but they were never
        // moved into place.
        EXPECT_EQ(boxOf(h.slot(0)), Box4({0, -12, 20, 4}));
        EXPECT_EQ(boxOf(h.slot(1)), Box4({0, -12, 30, 4}));
        h.doc.screen.clear();
        h.paint(EQT_FRACTION, variant);
        EXPECT_TRUE(h.doc.screen.lines.empty());
    }
}

TEST(EqTemplates, ASlantedFractionStrokesWhereItsLastMeasurePutIt) {
    // Painted without a measure: the layout cache holds 0 there.
    Host h(withSlots(EQT_FRACTION, 2, 2));
    Seam seam;
    seam.sizes = {{{0, 10}, 4}, {{0, 12}, 6}, {{0, 3}, 2}};
    seam.axisPx = -5;
    // The cache slot is addressed by the template's position in the text, which is how paint finds
    // the value its measure stored.
    h.w->layoutA.set(h.tem->position, 0, 1);
    h.tem->left = 7;
    h.tem->top = -30;
    h.tem->right = 60;
    h.tem->bottom = 20;
    h.doc.screen.clear();
    h.paint(EQT_FRACTION, 2);
    // X' = 0 + 7, yA = -5: from (7 - 1 - (20 - 4 + 5) / 2, 16) to (7 + 25 / 2, -30).
    EXPECT_EQ(strokesOf(h.doc.screen), (std::vector<Stroke>{{-4, 16, 19, -30, 2}}));

    // Measured: X = max(c + (he - a) / 2, b / 2 + wn) = max(4 + 12 / 2, 3 + 20) = 23.
    seam.slots = {{h.slot(0), {0, -12, 20, 4}}, {h.slot(1), {0, -12, 10, 4}}};
    const Box4 b = h.measure(EQT_FRACTION, 2);
    EXPECT_EQ(h.w->layoutA.valueAt(h.tem->position), 23);
    // X2 = max(4 + 6, 10 + 3) = 13; the denominator from X + b / 2.
    // The numerator's bottom at A + a, the denominator's top at A - a.
    EXPECT_EQ(b, Box4({0, -17, 36, 7}));
    // With the axis at -5 and S(0, 10) = 4, the numerator ends at -1 and the denominator begins at
    // -9. Their rows overlap by 8 pixels, which the slant makes room for. The denominator's left
    // edge is 23 + 6 / 2 = 26.
    EXPECT_EQ(boxOf(h.slot(0)), Box4({0, -17, 20, -1}));
    EXPECT_EQ(boxOf(h.slot(1)), Box4({26, -9, 36, 7}));
    h.doc.screen.clear();
    h.paint(EQT_FRACTION, 2);
    // This is the line from (18, 3) to (29, -17): 12 is the distance from the axis up to the box's
    // top, and 7 - 4 + 5 = 8 the one from the axis down to the stroke's lower end.
    EXPECT_EQ(strokesOf(h.doc.screen), (std::vector<Stroke>{{23 - 1 - (7 - 4 + 5) / 2, 3, 23 + 12 / 2, -17, 2}}));
}

// The union of both slots is 24 high, so the slash leans by 6. It starts half a gap after the
// numerator, at 20 + 2 = 22, and ends at 28, leaving 2 pixels before the denominator at 30.
TEST(EqTemplates, AnInlineFractionsSlashLeansByAQuarterOfItsHeight) {
    Host h(withSlots(EQT_FRACTION, 3, 2));
    Seam seam;
    seam.sizes = {{{0, 10}, 4}, {{0, 3}, 1}};
    seam.slots = {{h.slot(0), {0, -12, 20, 4}}, {h.slot(1), {0, -20, 10, 4}}};
    const Box4 b = h.measure(EQT_FRACTION, 3);
    // e after wn + s + H / 4 = 20 + 4 + 6; the box unites both.
    EXPECT_EQ(boxOf(h.slot(1)), Box4({30, -20, 40, 4}));
    EXPECT_EQ(b, Box4({0, -20, 40, 4}));
    h.doc.screen.clear();
    h.paint(EQT_FRACTION, 3);
    EXPECT_EQ(strokesOf(h.doc.screen), (std::vector<Stroke>{{22, 4, 28, -20, 1}}));
}

// The three ranges join without a jump: at an index width of 16 the middle rule gives 8 - 3 = 5
// and the wide rule 5 + 16 - 16 = 5. The cases lie on these limits and to either side of them.
TEST(EqTemplates, ARootIndexIsCentredOverTheSignOrPushesItRight) {
    struct Case {
        int indexWidth;
        int indexLeft, d, radicandLeft;
    };
    // R = 16: q = 3, 5R/16 = 5; D = 10: D / 5 = 2.
    const Case cases[] = {
        {4, 1, 0, 18},   // wi / 2 = 2 <= q: centred over the 3/16 point, c = R
        {6, 0, 0, 18},   // wi / 2 = 3 = q: still centred (shift 0)
        {12, 0, 3, 21},  // between: d = wi / 2 - q, c = d + R
        {16, 0, 5, 23},  // wi / 2 = 8 = R - 5R/16 - q: still between
        {30, 0, 19, 37}, // wide: d = 5R/16 + wi - R, c = 5R/16 + wi
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indexWidth);
        Host h(withSlots(EQT_SQRT, 1, 2));
        Seam seam;
        seam.sizes = {{{0, 50}, 10}, {{0, 10}, 2}, {{0, 66}, 16}, {{1, 50}, 6}};
        seam.slots = {{h.slot(0), {0, -6, c.indexWidth, 2}}, {h.slot(1), {0, -10, 20, 3}}};
        const Box4 b = h.measure(EQT_SQRT, 1);
        EXPECT_EQ(h.slot(0)->left, c.indexLeft);
        // The cache holds the sign's shift to the right. Paint adds it to the template's left edge
        // to find where the strokes begin.
        EXPECT_EQ(h.w->layoutA.valueAt(h.tem->position), c.d);
        EXPECT_EQ(h.slot(1)->left, c.radicandLeft);
        EXPECT_EQ(b[2], c.radicandLeft + 20 + 1);
        // The index's bottom at r's bottom - 9h/20 - D/10 (h = 17).
        EXPECT_EQ(h.slot(0)->bottom, 3 - 9 * 17 / 20 - 1);
        // The index's bottom is 3 - 7 - 1 = -5, and at a height of 8 its top is -13. The sign's
        // own top, -14, therefore decides the box in these cases.
        EXPECT_EQ(b[1], std::min(-14, h.slot(0)->top));
    }
}

// ================================================================ scripts

TEST(EqTemplates, ScriptsFollowTheItemBeforeThem) {
    // After a letter the script moves by a fixed share of the size, -9 or 5. After a group it is
    // centred on that group's edge: at prevTop = -20 the 8 high script runs from -24 to -16. The
    // last case would run from -16 to -8 and is pushed down until its top is at the axis, -4.
    struct Case {
        const char* name;
        int variant;
        int prevTop, prevBottom;
        bool italic;
        Box4 out;
    };
    // Script (0, -6, 8, 2); S(L, -45) = -9, S(L, 25) = 5, kerns 1 and -3,
    // axis -4.
    const Case cases[] = {
        {"superscript after a letter", 1, 0, 0, false, {0, -15, 8, -7}},
        {"superscript after a group", 1, -20, 6, false, {0, -24, 8, -16}},
        {"superscript after italic", 1, 0, 0, true, {1, -15, 9, -7}},
        {"subscript after a letter", 2, 0, 0, false, {0, -1, 8, 7}},
        {"subscript after a group", 2, -20, 6, false, {0, 2, 8, 10}},
        {"subscript after italic", 2, 0, 0, true, {-3, -1, 5, 7}},
        {"subscript held at the axis", 2, -20, -12, false, {0, -4, 8, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host h(withSlots(EQT_SUB_OR_SUPER, c.variant, 1));
        Seam seam;
        seam.sizes = {{{0, -45}, -9}, {{0, 25}, 5}, {{0, 2}, 1}, {{0, -8}, -3}};
        seam.axisPx = -4;
        seam.slots = {{h.slot(0), {0, -6, 8, 2}}};
        h.tem->parent->prevTop = int16_t(c.prevTop);
        h.tem->parent->prevBottom = int16_t(c.prevBottom);
        h.tem->parent->endsItalic = c.italic;
        const Box4 b = h.measure(EQT_SUB_OR_SUPER, c.variant);
        EXPECT_EQ(boxOf(h.slot(0)), c.out);
        // For the italic subscript the slot itself starts at -3, yet the box still begins at 0 and
        // ends at the slot's right edge, 5.
        EXPECT_EQ(b, Box4({0, c.out[1], c.out[2], c.out[3]})) << "the left edge stays at 0";
    }
}

// No Seam here: the row is walked and measured with the real fonts, so what the script knows of
// the item before it comes from the layout itself.
TEST(EqTemplates, ARealSuperscriptAfterALetterIsRaisedByFortyFivePercent) {
    eqtest::Text row;
    row.letters("x").append(eqtest::templateGroup(EQT_SUB_OR_SUPER, 1, {eqtest::Text().letters("2", EQK_DIGIT)}));
    EqDoc doc;
    auto w = eqlay::laidOut(doc, eqtest::record(eqtest::equation({row})), &doc.screen, 2);
    const qEqGroup* slot = w->tree->root->firstChild;
    // The letter x has no group of its own, so the slot's first child is the template although x
    // stands before it.
    const qEqGroup* script = slot->firstChild->firstChild;
    EXPECT_EQ(script->baseline - slot->baseline, w->scaledSize(0, -45));
    // x is italic: kerned right by S(0, 2) after the letter's end.
    EXPECT_EQ(script->left - slot->firstChild->left, w->scaledSize(0, 2));
}

// The superscript (-8, 20) raised by 4 would end at 16, so it is lifted until it ends at the axis,
// -2. The subscript (-20, 4) lowered by 3 would start at -17, so it is dropped until it starts
// there.
TEST(EqTemplates, ASubAndSuperscriptMeetWithNothingBetweenThem) {
    Host h(withSlots(EQT_SUB_SUPER, 1, 2));
    Seam seam;
    seam.sizes = {{{0, -45}, -4}, {{0, 25}, 3}};
    seam.axisPx = -2;
    seam.slots = {{h.slot(0), {0, -8, 10, 20}}, {h.slot(1), {0, -20, 6, 4}}};
    h.tem->parent->prevTop = h.tem->parent->prevBottom = 0;
    h.tem->parent->endsItalic = 0;
    const Box4 b = h.measure(EQT_SUB_SUPER, 1);
    // Each is only held off the axis: the superscript's bottom at -2, the
    // subscript's top at -2.
    EXPECT_EQ(boxOf(h.slot(0)), Box4({0, -30, 10, -2}));
    EXPECT_EQ(boxOf(h.slot(1)), Box4({0, -2, 6, 22}));
    EXPECT_EQ(b, Box4({0, -30, 10, 22}));
    Seam* s2 = &seam;
    // Raised by 4, the superscript ends exactly at -2 without being held. The subscript lowered by
    // 3 would start at -6 and is moved down to -2.
    s2->slots = {{h.slot(0), {0, -8, 10, 2}}, {h.slot(1), {0, -9, 6, 9}}};
    h.measure(EQT_SUB_SUPER, 1);
    // Both held at the axis: they meet there, nothing keeps them apart.
    EXPECT_EQ(h.slot(0)->bottom, h.slot(1)->top);
}

// The widest slot sets the box's width and the others are centred in it: in the last case 10 wide
// stands at (30 - 10) / 2 = 10 and 20 wide at 5. The lower slot begins S(0, 6) = 3 under the body,
// at 7, while the upper one ends at the body's top.
TEST(EqTemplates, UnderAndOverSlotsAreCentredWithTheirGaps) {
    struct Case {
        int code;
        std::vector<Box4> in, out;
        Box4 box;
    };
    const Case cases[] = {
        {EQT_UNDER, {{0, -10, 20, 4}, {0, -5, 10, 2}}, {{0, -10, 20, 4}, {5, 7, 15, 14}}, {0, -10, 20, 14}},
        {EQT_UNDER, {{0, -10, 10, 4}, {0, -5, 16, 2}}, {{3, -10, 13, 4}, {0, 7, 16, 14}}, {0, -10, 16, 14}},
        {EQT_UNDER, {{0, -10, 10, 4}, {0, -5, 10, 2}}, {{0, -10, 10, 4}, {0, 7, 10, 14}}, {0, -10, 10, 14}},
        {EQT_OVER, {{0, -5, 10, 2}, {0, -10, 20, 4}}, {{5, -17, 15, -10}, {0, -10, 20, 4}}, {0, -17, 20, 4}},
        {EQT_UNDER_OVER, {{0, -5, 10, 2}, {0, -10, 20, 4}, {0, -5, 30, 2}},
         {{10, -17, 20, -10}, {5, -10, 25, 4}, {0, 7, 30, 14}}, {0, -17, 30, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Host h(withSlots(c.code, 1, int(c.in.size())));
        Seam seam;
        seam.sizes = {{{0, 6}, 3}};
        for (size_t i = 0; i < c.in.size(); ++i) seam.slots[h.slot(int(i))] = c.in[i];
        EXPECT_EQ(h.measure(c.code, 1), c.box);
        for (size_t i = 0; i < c.out.size(); ++i) EXPECT_EQ(boxOf(h.slot(int(i))), c.out[i]) << i;
    }
}

// ================================================================ big symbols

// The sign's ink box at a level as the host's writer holds it.
Box4 signBox(Host& h, int glyph, int level = 0) {
    // The box is relative to the glyph's own origin. Callers subtract its left edge and add the
    // shift to the axis to get places inside the template.
    int32_t g[4] = {0, 0, 0, 0};
    h.w->symbolBox(static_cast<unsigned char>(glyph), level, g);
    return {g[0], g[1], g[2], g[3]};
}

TEST(EqTemplates, ASumKeepsTwiceAnIntegralsGapBeforeItsBody) {
    for (int glyph : {229, 213, 242}) {
        SCOPED_TRACE(glyph);
        Host h(withSlots(EQT_SYM, glyph, 1));
        Seam seam;
        seam.slots = {{h.slot(0), {0, -10, 20, 4}}};
        const Box4 b = h.measure(EQT_SYM, glyph);
        const Box4 g = signBox(h, glyph);
        const int gap = h.w->scaledSize(0, 12);
        EXPECT_EQ(h.slot(0)->left, g[2] - g[0] + (glyph == 242 ? gap : 2 * gap));
        EXPECT_EQ(b[2], h.slot(0)->right);
        // Shifting the glyph by minus its left ink edge makes the ink, not the glyph's origin,
        // start at the template's left.
        EXPECT_EQ(h.w->layoutA.valueAt(h.tem->position), -g[0]);
        // The sign's box, centred on the axis, with a pixel to spare.
        const int dy = h.w->axisHeight(0) - (g[1] + g[3]) / 2;
        EXPECT_EQ(b[1], g[1] + dy - 1);
        EXPECT_EQ(b[3], g[3] + dy + 1);
    }
}

// A byte without a symbol box counts as one of zero size: top and bottom both fall on the axis at
// -7, the spare pixel makes the top -8, and the body's bottom of 1 wins below. With no width
// either, the body starts right after the doubled gap.
TEST(EqTemplates, AnUncachedSymbolIsCentredAsAPointOnTheAxis) {
    Host h(withSlots(EQT_SYM, 'A', 1));
    Seam seam;
    seam.axisPx = -7;
    seam.slots = {{h.slot(0), {0, -2, 20, 1}}};
    const Box4 b = h.measure(EQT_SYM, 'A');
    EXPECT_EQ(b[1], -8);
    EXPECT_EQ(b[3], 1);
    EXPECT_EQ(h.slot(0)->left, 2 * h.w->scaledSize(0, 12));
}

TEST(EqTemplates, IntegralLimitsLeanWithTheSign) {
    for (int glyph : {229, 242}) {
        SCOPED_TRACE(glyph);
        const Box4 dummy{};
        (void)dummy;
        // Code 14: a lower limit narrower than the sign.
        Host h(withSlots(EQT_UNDER_SYM, glyph, 2));
        Seam seam;
        seam.slots = {{h.slot(0), {0, -10, 20, 4}}, {h.slot(1), {0, -3, 2, 1}}};
        h.measure(EQT_UNDER_SYM, glyph);
        const Box4 g = signBox(h, glyph);
        const int wg = g[2] - g[0];
        // Only the integral leans. For ink 24 wide and a limit 2 wide the centred place is 11, so
        // the lower limit goes to 5 and the upper one to 17; with the other sign both stay at 11.
        const int quarter = glyph == 242 ? wg / 4 : 0;
        EXPECT_EQ(h.slot(1)->left, (wg - 2) / 2 - quarter);
        const int dy = h.w->axisHeight(0) - (g[1] + g[3]) / 2;
        EXPECT_EQ(h.slot(1)->top, g[3] + dy + h.w->scaledSize(0, 6));

        // Code 16: the upper limit right, the lower one left.
        Host k(withSlots(EQT_UNDER_OVER_SYM, glyph, 3));
        Seam seam2;
        // The slots come in the order upper limit, body, lower limit, so the body is slot 1 here
        // but slot 0 in the code above that has only a lower limit.
        seam2.slots = {{k.slot(0), {0, -3, 2, 1}}, {k.slot(1), {0, -10, 20, 4}}, {k.slot(2), {0, -3, 2, 1}}};
        k.measure(EQT_UNDER_OVER_SYM, glyph);
        EXPECT_EQ(k.slot(0)->left, (wg - 2) / 2 + quarter);
        EXPECT_EQ(k.slot(2)->left, (wg - 2) / 2 - quarter);
        EXPECT_EQ(k.slot(0)->bottom, g[1] + dy - k.w->scaledSize(0, 4));
    }
}

TEST(EqTemplates, AWideLowerLimitCentresTheSignAndMayPushTheBody) {
    Host h(withSlots(EQT_UNDER_SYM, 229, 2));
    Seam seam;
    const Box4 g = signBox(h, 229);
    const int wg = g[2] - g[0], gap = h.w->scaledSize(0, 12);
    // The limit is 40 wider than the sign, so the sign is centred over it 20 pixels in. That is
    // the 20 in the expectations below.
    const int wu = wg + 40;
    // A body as deep as the limit: it starts after the limit.
    seam.slots = {{h.slot(0), {0, -10, 20, 400}}, {h.slot(1), {0, -3, wu, 1}}};
    h.measure(EQT_UNDER_SYM, 229);
    EXPECT_EQ(h.w->layoutA.valueAt(h.tem->position), 20 - g[0]);
    // The body's box reaches down beside the limit, so it has to clear the limit's whole width,
    // and a single gap follows.
    EXPECT_EQ(h.slot(0)->left, wu + gap);
    // A shallow body: after the sign and twice the gap.
    seam.slots = {{h.slot(0), {0, -10, 20, 4}}, {h.slot(1), {0, -3, wu, 1}}};
    const Box4 b = h.measure(EQT_UNDER_SYM, 229);
    EXPECT_EQ(h.slot(0)->left, 20 + wg + 2 * gap);
    EXPECT_EQ(b[2], std::max(h.slot(0)->right, h.slot(1)->right));
}

// The limit is raised from the sign's bottom by two thirds of its own height, 133 pixels for one
// of 200. The tall case is there to run into the stop at the axis.
TEST(EqTemplates, ASubscriptLimitOfCode15NeverRisesAboveTheAxis) {
    for (int height : {4, 200}) {
        Host h(withSlots(EQT_SUB_SYM, 242, 2));
        Seam seam;
        seam.slots = {{h.slot(0), {0, -10, 20, 4}}, {h.slot(1), {0, -height / 2, 6, height / 2}}};
        h.measure(EQT_SUB_SYM, 242);
        const Box4 g = signBox(h, 242);
        const int ax = h.w->axisHeight(0);
        const int dy = ax - (g[1] + g[3]) / 2;
        EXPECT_EQ(h.slot(1)->top, std::max(g[3] + dy - 2 * height / 3, ax));
        EXPECT_GE(h.slot(1)->top, ax);
        EXPECT_EQ(h.slot(1)->left, (g[2] - g[0]) / 2 + h.w->scaledSize(0, 12));
    }
}

TEST(EqTemplates, MoreIntegralSignsAreWiderByOneAdvance) {
    // Indexed by the number of signs; only 2 and 3 are filled.
    int right[4] = {};
    int advance = 0;
    for (int n : {2, 3}) {
        Host h(withSlots(EQT_MULTI_INT, n, 1));
        Seam seam;
        seam.slots = {{h.slot(0), {0, -10, 20, 4}}};
        right[n] = h.measure(EQT_MULTI_INT, n)[2];
        // The signs are set from font 2 at 150 per cent, so their advance has to be read with that
        // selection.
        h.w->selectFont(0, 2, 150, 255);
        advance = h.w->measureDisplay->font().advance(242);
    }
    EXPECT_EQ(right[3] - right[2], advance);
    ASSERT_GT(advance, 0);

    // Code 21 takes the whole run E(n) as its width; 19 the run less the
    // last sign's blank.
    Host h(withSlots(EQT_MULTI_UNDER_OVER_INT, 3, 3));
    Seam seam;
    seam.slots = {{h.slot(0), {0, -3, 2, 1}}, {h.slot(1), {0, -10, 20, 4}}, {h.slot(2), {0, -3, 2, 1}}};
    h.measure(EQT_MULTI_UNDER_OVER_INT, 3);
    EXPECT_EQ(h.slot(1)->left, 3 * advance + h.w->scaledSize(0, 12));
    const Box4 g = signBox(h, 242);
    // The limit is centred over the whole run of three signs, but its lean is a quarter of a
    // single sign's ink width.
    EXPECT_EQ(h.slot(0)->left, (3 * advance - 2) / 2 + (g[2] - g[0]) / 4);

    Host u(withSlots(EQT_MULTI_UNDER_INT, 3, 2));
    Seam seam2;
    seam2.slots = {{u.slot(0), {0, -10, 20, 4}}, {u.slot(1), {0, -3, 2, 1}}};
    u.measure(EQT_MULTI_UNDER_INT, 3);
    // With an advance of 20 and ink 16 wide, this run counts as 2 * 20 + 16 = 56, where the code
    // before counts 60.
    EXPECT_EQ(u.slot(0)->left, 2 * advance + (g[2] - g[0]) + u.w->scaledSize(0, 12));
}

TEST(EqTemplates, ContourIntegralsDrawTheirEllipses) {
    struct Case {
        int code, n;
    };
    for (const Case& c : {Case{EQT_CONT_INT, 1}, Case{EQT_CONT_INT, 2}, Case{EQT_CONT_UNDER_INT, 2},
                          Case{EQT_CONT_SUB_INT, 2}, Case{EQT_CONT_SUB_INT, 3}}) {
        SCOPED_TRACE(c.code * 10 + c.n);
        Host h(withSlots(c.code, c.n, c.code == EQT_CONT_INT ? 1 : 2));
        // Nothing is measured by this test itself: paint uses the box the host's layout left, and
        // baseline 50 shows that the ellipse follows the baseline it is given.
        h.doc.screen.clear();
        h.paint(c.code, c.n, 0, 50);
        h.w->selectFont(0, 2, 150, 255);
        const int E = c.n * h.w->measureDisplay->font().advance(242), a = E / c.n;
        const int pen = std::max(1, h.w->scaledSize(0, 3)), yA = 50 + h.w->axisHeight(0);
        const int left = h.tem->left;
        zRect want;
        if (c.code == EQT_CONT_INT) {
            // One advance less the pen in height, but as wide as the whole run. For two signs of
            // advance 20 and a pen of 1 it spans x from 1 to 40 and is 19 high.
            want = zRect{left + pen, yA - (a - pen) / 2, left + E, yA - (a - pen) / 2 + a - pen};
        } else {
            const int hh = 9 * a / 10;
            // The ellipse keeps nine tenths of an advance as its height and ends with the run. For
            // two signs of advance 20 it spans x from 2 to 40 and is 18 high.
            want = zRect{left + a - hh, yA - hh / 2, left + E, yA - hh / 2 + hh};
        }
        ASSERT_EQ(h.doc.screen.ellipses.size(), 1u);
        const zRect got = h.doc.screen.ellipses[0];
        EXPECT_EQ(std::vector<int>({got.left, got.top, got.right, got.bottom}),
                  std::vector<int>({want.left, want.top, want.right, want.bottom}));
        // Drawn hollow, the brush restored.
        EXPECT_FALSE(h.doc.screen.brush().hollow);
        ASSERT_FALSE(h.doc.screen.texts.empty());
        // The signs are drawn as one string, after any other text.
        EXPECT_EQ(h.doc.screen.texts.back().bytes, std::string(size_t(c.n), char(242)));
    }
}

// ================================================================ arrows and lines

TEST(EqTemplates, ArrowWidthsWithAnEmptyLabel) {
    for (int code : {EQT_OVER_ARROW, EQT_UNDER_ARROW}) {
        SCOPED_TRACE(code);
        Host h(withSlots(code, 174, 1));
        Seam seam;
        seam.slots = {{h.slot(0), {0, 0, 0, 0}}};
        const Box4 b = h.measure(code, 174);
        const int G = h.w->operatorGapAt(0), margin = h.w->scaledSize(0, 60);
        h.w->selectFont(0, 2, 100, 255);
        const zTextMetrics m = h.w->measureDisplay->textMetrics();
        if (code == EQT_UNDER_ARROW) {
            // An empty label still leaves an arrow of twice the margin, with the operator gap on
            // both sides.
            EXPECT_EQ(b[2], 2 * G + 2 * margin);
            EXPECT_EQ(b[1], -m.ascent);
            EXPECT_EQ(h.slot(0)->top, h.w->axisHeight(0) + 2 * h.w->scaledSize(0, 6));
        } else {
            // The formula holds: 2 S(L, 60) is wider than the glyph.
            EXPECT_EQ(b[2], 2 * G + std::max(2 * margin, int(h.w->measureDisplay->font().advance(172))));
            EXPECT_EQ(b[3], m.descent);
            // The label keeps S(0, 10) above the axis here, and twice S(0, 6) below it in the
            // other code.
            EXPECT_EQ(h.slot(0)->bottom, h.w->axisHeight(0) - h.w->scaledSize(0, 10));
        }
    }
}

TEST(EqTemplates, ArrowsLayTheirExtendersFromTheirTips) {
    struct Case {
        int variant, width;
    };
    for (const Case& c : {Case{174, 200}, Case{172, 200}, Case{171, 200}, Case{174, 10}}) {
        SCOPED_TRACE(c.variant * 1000 + c.width);
        Host h(withSlots(EQT_OVER_ARROW, c.variant, 1));
        h.tem->left = 0;
        // Only the horizontal edges are set by hand; the arrow's y comes from the baseline of 40
        // passed below.
        h.tem->right = c.width;
        h.doc.screen.clear();
        // The registry hands the head's byte on sign-extended.
        h.paint(EQT_OVER_ARROW, int(int8_t(c.variant)), 0, 40);
        h.w->selectFont(0, 2, 100, 255);
        const zFont& f = h.w->measureDisplay->font();
        const int G = h.w->operatorGapAt(0), e = f.advance(190), y = 40 - f.metrics().ascent;
        const int x1 = G, x2 = c.width - G, xh = x2 - f.advance(174);
        std::vector<std::pair<int, int>> want;  // (x, byte)
        if (c.variant == 172) {
            want.push_back({x1, 172});
            int x = x2;
            // The left arrow is filled from its right end backwards. The test stands after the
            // step, so at least one extender is always laid and the last one may run under the
            // head instead of leaving a gap.
            do {
                x -= e;
                want.push_back({x, 190});
            } while (x > x1 + f.advance(172));
        } else {
            int from = x1;
            if (c.variant != 174) {
                want.push_back({x1, 172});
                from = x1 + f.advance(172);
            }
            want.push_back({xh, 174});
            // Extenders run up to the head's left edge, and the last may reach into the head. At a
            // width of 10 the start already lies past that edge and none is drawn.
            for (int x = from; x < xh; x += e) want.push_back({x, 190});
        }
        std::vector<std::pair<int, int>> got;
        for (const auto& t : h.doc.screen.texts) {
            if (t.face.find("Symbol") == std::string::npos) continue;
            EXPECT_EQ(t.y, y);
            got.push_back({t.x, static_cast<unsigned char>(t.bytes[0])});
        }
        EXPECT_EQ(got, want);
        if (c.width == 10) EXPECT_EQ(got.size(), 1u) << "shorter than its head: the head alone";
    }
}

// The high digit of the variant counts the lines over the body and the low digit those under it. A
// single upper line needs no extra room, while the second adds S(0, 6). The list of y values is in
// drawing order, the outer line first.
TEST(EqTemplates, OverAndUnderLinesTakeRoomForOneOrTwoLines) {
    struct Case {
        int variant;
        int up, down;
        std::vector<int> ys;  // the lines' y, from the box
    };
    // Body (0, -10, 20, 4); S(L, 0) = 0, S(L, 6) = 3, S(L, 12) = 6.
    const Case cases[] = {
        {16, 0, 0, {-10}},
        {32, 3, 0, {-13, -10}},
        {1, 0, 3, {7}},
        {2, 0, 6, {10, 7}},
        {17, 0, 3, {-10, 7}},
        {48, 0, 0, {-10}},  // three over lines: one, no room
        {3, 0, 0, {4}},
        {51, 0, 0, {-10, 4}},
        {0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        Host h(withSlots(EQT_UNDER_OVER_LINE, c.variant, 1));
        Seam seam;
        seam.sizes = {{{0, 0}, 0}, {{0, 6}, 3}, {{0, 12}, 6}, {{0, 3}, 1}};
        seam.slots = {{h.slot(0), {0, -10, 20, 4}}};
        const Box4 b = h.measure(EQT_UNDER_OVER_LINE, c.variant);
        // For variant 2 the bottom moves from 4 to 10, with the lines at 10 and 7. A count of
        // three falls back to one line at the body's own edge.
        EXPECT_EQ(b, Box4({0, -10 - c.up, 20, 4 + c.down}));
        h.doc.screen.clear();
        h.paint(EQT_UNDER_OVER_LINE, c.variant);
        std::vector<int> ys;
        for (const auto& l : h.doc.screen.lines) {
            EXPECT_EQ(l.x0, 0);
            EXPECT_EQ(l.x1, 20);
            EXPECT_EQ(l.y0, l.y1);
            ys.push_back(l.y0);
        }
        EXPECT_EQ(ys, c.ys);
    }
}

// ================================================================ arrays

eqtest::Text mathCell(const std::string& s) {
    eqtest::Text t;
    // The kind matters as well as the byte: only "=" becomes an operator, digits are digits and
    // everything else is a variable.
    for (char c : s) t.put(static_cast<unsigned char>(c), c == '=' ? EQK_OPERATOR : (std::isdigit(c) ? EQK_DIGIT : EQK_VARIABLE));
    return t;
}

TEST(EqTemplates, ArraysShareColumnWidthsAndAlignAtEquals) {
    // Aligned at "=": the second row lacks it and stands at the column's
    // alignment point with its whole width right of it.
    EqDoc doc;
    const eqtest::Text arr = eqtest::templateGroup(
        EQT_ARRAY, 4, {mathCell("ab=c"), mathCell("x"), mathCell("y"), mathCell("wide=1")}, 2, 2);
    auto w = eqlay::laidOut(doc, eqtest::record(eqtest::equation({arr})), &doc.screen, 2);
    qEqGroup* tem = w->tree->root->firstChild->firstChild;
    std::vector<qEqGroup*> cells;
    for (qEqGroup* c = tem->firstChild; c; c = c->next) cells.push_back(c);
    ASSERT_EQ(cells.size(), 4u);
    // Distances are taken from each cell's own left edge, so they tell how much of a cell stands
    // left of its "=".
    const int eq0 = cells[0]->findCharX(*w, '=', true) - cells[0]->left;
    const int eq3 = cells[3]->findCharX(*w, '=', true) - cells[3]->left;
    EXPECT_EQ(cells[2]->left - tem->left, eq0) << "a cell without = at the alignment point";
    EXPECT_EQ(cells[1]->left, cells[3]->left + eq3) << "x without = at the column's = ";
    // Shared columns: the second column starts at the same x in both rows.
    const int colGap = w->scaledSize(0, 60);
    // A column is as wide as its largest part left of the alignment point plus its largest part
    // right of it. The cell without "=" adds nothing on the left and its whole width on the right.
    const int A0 = eq0, B0 = std::max(cells[0]->right - cells[0]->left - eq0, cells[2]->right - cells[2]->left);
    EXPECT_EQ(cells[3]->left + eq3, tem->left + A0 + B0 + colGap + eq3);
    EXPECT_EQ(cells[1]->baseline, cells[0]->baseline);

    // Alignments outside 1-5 stack every cell of a row at the left edge.
    for (int variant : {0, 6, 9}) {
        Host h(withSlots(EQT_ARRAY, variant, 4, 2, 2));
        Seam seam;
        seam.sizes = {{{0, 20}, 4}, {{0, 60}, 12}};
        for (int i = 0; i < 4; ++i) seam.slots[h.slot(i)] = {0, -5, 10 + i, 3};
        const Box4 b = h.measure(EQT_ARRAY, variant);
        // No column is given a width for these alignments, so the total comes to minus one column
        // gap, S(0, 60) = 12.
        EXPECT_EQ(b[2], -12);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(h.slot(i)->left, 0);
    }
    // The small array sets its gaps a level smaller.
    Host s(withSlots(EQT_SMALL_ARRAY, 1, 2, 1, 2));
    Seam seam;
    seam.sizes = {{{1, 60}, 7}};
    seam.slots = {{s.slot(0), {0, -5, 10, 3}}, {s.slot(1), {0, -5, 10, 3}}};
    // Two cells of 10 with the gap of 7 taken from level 1. A gap read at level 0 would come from
    // the real font scaling instead.
    EXPECT_EQ(s.measure(EQT_SMALL_ARRAY, 1)[2], 27);
}

TEST(EqTemplates, AnArrayWhoseColumnsCannotBeAllocatedIsNotDrawnButTheRestIs) {
    eqtest::Text row;
    row.letters("q").append(eqtest::templateGroup(EQT_ARRAY, 1, {mathCell("a"), mathCell("b")}, 1, 2)).letters("z");
    EqDoc doc;
    // Must be armed before the layout, because laying out the row is what measures the array and
    // asks for its columns.
    qEqTemArray::failNextColumnAllocation();
    auto w = eqlay::laidOut(doc, eqtest::record(eqtest::equation({row})), &doc.screen, 2);
    doc.screen.clear();
    w->paint();
    std::string drawn;
    for (const auto& t : doc.screen.texts) drawn += t.bytes;
    // The failure stays inside the array: the letters on either side of it are still drawn.
    EXPECT_EQ(drawn, "qz");
    // The next measure tries again.
    w->layout();
    doc.screen.clear();
    w->paint();
    drawn.clear();
    for (const auto& t : doc.screen.texts) drawn += t.bytes;
    EXPECT_EQ(drawn, "qabz");
    // A negative alignment paints nothing either.
    Host h(withSlots(EQT_ARRAY, -1, 1, 1, 1));
    h.doc.screen.clear();
    h.paint(EQT_ARRAY, -1);
    EXPECT_TRUE(h.doc.screen.fills.empty() && h.doc.screen.texts.empty());
}

// ================================================================ loops that must end

TEST(EqTemplates, PieceAndExtenderLoopsEndWhateverTheSizes) {
    // A cell of 1 pixel or none: the step of the pieces stays 1.
    for (int cell : {1, 0}) {
        SCOPED_TRACE(cell);
        Host h(withSlots(EQT_FENCE, 51, 1));
        Seam seam;
        // Three quarters of a cell of 1 or 0 is 0 in integers, and a loop stepping by that would
        // never end. The kind has to keep its step at 1 or more.
        seam.cell = cell;
        seam.slots = {{h.slot(0), {0, -40, 20, 40}}};
        h.measure(EQT_FENCE, 51);
        h.doc.screen.clear();
        h.paint(EQT_FENCE, 51);
        EXPECT_GT(h.doc.screen.texts.size(), 4u);
        // The body is 80 high and both sides advance at least one pixel a piece, so a loop that
        // ends stays well below this count. More than 4 texts shows that pieces were drawn at all.
        EXPECT_LT(h.doc.screen.texts.size(), 400u);
        Host k(withSlots(EQT_BRAKET, 2, 2));
        Seam seam2;
        seam2.cell = cell;
        k.measure(EQT_BRAKET, 2);
        // Nothing is compared for the bra-ket: returning from measure and paint is the whole
        // check.
        k.paint(EQT_BRAKET, 2);
    }
    // A real size of one pixel a cell.
    {
        eqtest::Text rows = eqtest::templateGroup(EQT_ROWS, 1, {mathCell("a"), mathCell("b"), mathCell("c")});
        EqDoc doc;
        eqtest::Settings s;
        s.baseSize = 1;
        s.zoom = 1;
        auto w = eqlay::laidOut(doc, eqtest::record(eqtest::equation({eqtest::templateGroup(EQT_FENCE, 17, {rows})}), s),
                                &doc.screen, 1);
        w->paint();
        // Coming back from the paint is the result being tested; the glyphs at this size are not
        // examined.
        SUCCEED();
    }
    // A face without the extender (advance 0): the heads alone.
    for (int variant : {172, 174, 171}) {
        Host h(withSlots(EQT_OVER_ARROW, variant, 1));
        Seam seam;
        // An extender of no width would never bring the loop closer to the head, so the kind must
        // skip the extenders altogether.
        seam.advances = {{190, 0}};
        // Wide enough that extenders would certainly be laid if they had any width, so their
        // absence below is due to the advance alone.
        h.tem->right = h.tem->left + 300;
        h.doc.screen.clear();
        h.paint(EQT_OVER_ARROW, int(int8_t(variant)));
        int heads = 0, extenders = 0;
        for (const auto& t : h.doc.screen.texts) {
            const unsigned char c = static_cast<unsigned char>(t.bytes[0]);
            heads += c == 172 || c == 174;
            extenders += c == 190;
        }
        EXPECT_EQ(extenders, 0);
        EXPECT_EQ(heads, variant == 171 ? 2 : 1);
    }
}

}  // namespace
