// The editing primitives of a full writer, without a dialog and with a
// stand-in one: what typing gives a slot's opening mark, every template
// inserted at the caret, edit steps of typing and backspacing, accents,
// the script l, the exact undo records each primitive logs (read back from
// the line store's log), the dialog sync, and an allocation failure at
// every allocation of every primitive.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/qdocinfo.h"
#include "docmodel/qfonttable.h"
#include "equations/qeqcharkind.h"
#include "equations/qeqgrouplist.h"
#include "equations/qequndoop.h"
#include "eqtext_builder.h"
#include "eqwriter_helpers.h"
#include "foundation/qmemory.h"

namespace {

using eqtest::Bytes;
using eqtest::LoggedRecord;
using eqtest::StandInDialog;

std::string layer(qEqWriter& w, int line) { return std::string(w.charPtr(line, 0), std::size_t(w.lineLength(line))); }

// Group positions and level steps in tree order, for comparing a tree kept
// by the primitives with one parsed afresh.
std::vector<std::pair<int, int>> treeShape(qEqGroupList& tree) {
    std::vector<std::pair<int, int>> shape;
    for (qEqGroup* g = tree.root; g; g = eqNextInTree(g, tree.root)) shape.push_back({g->position, g->levelStep});
    return shape;
}

// Parses the writer's text into a second tree and compares the two by shape and current group,
// which shows whether a primitive kept the tree in step with the text. The caret is saved around
// the parse so that the check cannot disturb the writer. A failed ASSERT leaves only this helper,
// not the calling test.
void expectTreeAsParsed(qEqWriter& w) {
    const int16_t caret = w.caret;
    qEqGroupList fresh;
    ASSERT_TRUE(fresh.build(w, caret));
    w.caret = caret;
    EXPECT_EQ(treeShape(*w.tree), treeShape(fresh));
    ASSERT_NE(w.tree->current, nullptr);
    EXPECT_EQ(w.tree->current->position, fresh.current->position);
}

// Counts closed steps as the distance from oldest to current, wrapped by the slot count: with 10
// slots, oldest 8 and current 1 it gives (1 - 8 + 10) % 10 = 3. A step still open is not in the
// count.
int ringEntries(const qEqWriter& w) {
    const int slots = w.posRing.highestIndex + 1;
    return (w.posRing.current - w.posRing.oldest + slots) % slots;
}

TEST(EqPrimitives, TypedLettersGiveTheSlotMarkTheirAttributes) {
    eqtest::EnvGuard env;
    std::unique_ptr<qEqWriter> w(eqtest::emptyWriter());
    StandInDialog dlg;
    // 14 * 100 / 12 is 116.67 and is cut to 116, the 0x74 looked for in the record below.
    dlg.points = 14;       // 14 pt at level 0 and base 12: 116 per cent
    dlg.italicState = 0;   // upright, decided
    dlg.boldState = 1;
    w->dialog = &dlg;
    // An empty equation starts with three characters, the row's opening mark, its head and the
    // slot's opening mark, so the first letter lands at 3.
    ASSERT_EQ(w->caret, 3);
    ASSERT_TRUE(w->insertVariable('a'));
    ASSERT_TRUE(w->insertVariable('b'));
    // The literal is split before "ab" because a hex escape would take the letters as further
    // digits.
    EXPECT_EQ(layer(*w, 0), std::string("\x1E\x01\x1E" "ab\x1F\x1F", 7));
    const Bytes rec = eqtest::recordOf(*w);
    // After the layers (4 + 7 + 7): offsetX, offsetY, then sizePercent.
    const std::size_t sizeRun = 18 + 5 + 5;
    // Two bytes of run count, then a two-byte value and a one-byte length per run, low byte first.
    // The lengths 2 + 3 + 2 cover all seven positions, and the run of 116 starts at 2: the slot's
    // opening mark has taken the size of the letters after it.
    const Bytes sizes(rec.begin() + long(sizeRun), rec.begin() + long(sizeRun) + 11);
    EXPECT_EQ(sizes, (Bytes{0x03, 0x00, 0x64, 0x00, 0x02, 0x74, 0x00, 0x03, 0x64, 0x00, 0x02}));
    const std::size_t styleRun = sizeRun + 11 + 5;
    const Bytes styles(rec.begin() + long(styleRun), rec.begin() + long(styleRun) + 8);
    // Here the values are one byte wide: style 1 for two positions, 4 (bold, not italic) for the
    // mark and both letters, then 1 again for the closing marks.
    EXPECT_EQ(styles, (Bytes{0x03, 0x00, 0x01, 0x02, 0x04, 0x03, 0x01, 0x02}));
    EXPECT_EQ(w->fontNumber.valueAt(2), -1);
    EXPECT_EQ(w->mode.valueAt(2), 0);
    // The dialog is declared after the writer and so destroyed before it; the writer must not be
    // left holding its address.
    w->dialog = nullptr;
}

TEST(EqPrimitives, WithoutADialogCharactersGetSize100AndAutomaticItalic) {
    eqtest::EnvGuard env;
    std::unique_ptr<qEqWriter> w(eqtest::emptyWriter());
    // The inserts share one writer and run in this order, each at the caret the one before left. A
    // tab character given to insertSpace must come out as a tab, just as from insertTab.
    const std::vector<std::pair<std::function<int()>, int>> inserts = {
        {[&] { return w->insertOperator('+'); }, EQK_OPERATOR},  {[&] { return w->insertDigit('1'); }, EQK_DIGIT},
        {[&] { return w->insertVariable('x'); }, EQK_VARIABLE}, {[&] { return w->insertGreek('a', 0); }, EQK_GREEK},
        {[&] { return w->insertSymbol(0xB3, 3, 1); }, EQK_SYMBOL}, {[&] { return w->insertSpace(2); }, EQK_SPACE},
        {[&] { return w->insertSpace(EQ_TAB_CHAR); }, EQK_TAB},   {[&] { return w->insertTab(EQ_TAB_CHAR); }, EQK_TAB},
    };
    for (const auto& [insert, kind] : inserts) {
        const int at = w->caret;
        ASSERT_EQ(insert(), 1);
        EXPECT_EQ(w->caret, at + 1);
        EXPECT_EQ(w->kindAt(at), kind);
        EXPECT_EQ(w->sizePercent.valueAt(at), 100);
        EXPECT_EQ(w->style.valueAt(at), 1);
        EXPECT_EQ(w->mode.valueAt(at), 0);
        // Only the symbol is passed a font, 3; the others keep -1, no font of their own.
        EXPECT_EQ(w->fontNumber.valueAt(at), kind == EQK_SYMBOL ? 3 : -1);
    }
    // A refused character must leave the writer valid and its tree still matching the text, which
    // the next two checks confirm.
    EXPECT_EQ(w->insertTextChar('T'), 0);  // Text mode needs the dialog's font
    EXPECT_TRUE(w->isValid());
    expectTreeAsParsed(*w);
}

TEST(EqPrimitives, InsertingAtPositionZeroCopiesPositionZero) {
    eqtest::EnvGuard env;
    std::unique_ptr<qEqWriter> w(eqtest::emptyWriter());
    w->fontNumber.set(0, 4, 1);
    w->sizePercent.set(0, 80, 1);
    w->style.set(0, 6, 1);
    w->mode.set(0, 1, 1);
    w->offsetX.set(0, 12, 1);
    // Nothing stands before position 0 to inherit from, so its own values are doubled. The old
    // position moves to 1 and takes its offset of 12 along, while the new one gets 0.
    ASSERT_TRUE(w->insertInheritedAttributes(0, 1));
    EXPECT_EQ(w->fontNumber.valueAt(0), 4);
    EXPECT_EQ(w->sizePercent.valueAt(0), 80);
    EXPECT_EQ(w->style.valueAt(0), 6);
    EXPECT_EQ(w->mode.valueAt(0), 1);
    EXPECT_EQ(w->offsetX.valueAt(0), 0);  // offsets and accents start over
    EXPECT_EQ(w->offsetX.valueAt(1), 12);
}

TEST(EqPrimitives, TextModeTakesTheDialogsFaceSizeAndStyle) {
    eqtest::EnvGuard env;
    g_fontComboBox.faces = {"Times New Roman", "Arial"};
    qDocInfo doc;
    // Puts Times New Roman at 0 in the document's font table, so that Arial has to be added as
    // entry 1 when the character is typed.
    doc.fontTable.findOrAdd("Times New Roman", 0);
    std::unique_ptr<qEqWriter> w(eqtest::emptyWriter(&doc));
    StandInDialog dlg;
    dlg.textMode = 1;
    dlg.font = 1;
    dlg.points = 24;
    dlg.italicState = -1;  // counts as italic in Text mode
    dlg.underlineState = 1;
    w->dialog = &dlg;
    ASSERT_EQ(w->insertTextChar('T'), 1);
    // Text characters have no kind of their own: they are stored as digits, and the mode of 1
    // tells them apart.
    EXPECT_EQ(w->kindAt(3), EQK_DIGIT);
    EXPECT_EQ(w->mode.valueAt(3), 1);
    EXPECT_EQ(w->fontNumber.valueAt(3), 1);
    EXPECT_EQ(doc.fontTable.items[1].name, "Arial");
    // 24 points over the base size of 12 give 200 per cent, which syncDialog turns back into "size
    // 24" below.
    EXPECT_EQ(w->sizePercent.valueAt(3), 200);
    // 2 is italic and 8 underline. The undecided italic state becomes a firm 2 here, where a Math
    // character would keep the automatic 1.
    EXPECT_EQ(w->style.valueAt(3), 2 | 8);
    EXPECT_EQ(w->isTextMode(), 1);
    EXPECT_EQ(w->isGreekInput(), 0);
    dlg.greek = 1;
    EXPECT_EQ(w->isGreekInput(), 1);
    // The dialog shows the character before the caret: Text mode, its face
    // as a font-list index, the row's alignment.
    w->syncDialog(false);
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"offsetX 0", "offsetY 0", "mode 1", "italic 1", "underline 1",
                                                   "font 1", "size 24", "bold 0", "rowsAlignment 0", "noArray",
                                                   "baseSize 12", "clipboardButtons", "undoButtons"}));
    // A mode change to Math stops before the attributes.
    dlg.calls.clear();
    dlg.textMode = 0;
    // The character before the caret is still Text while the dialog now says Math. With true the
    // dialog's choice stands: no mode, style, font or size is written back over it.
    w->syncDialog(true);
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"offsetX 0", "offsetY 0", "baseSize 12", "clipboardButtons",
                                                   "undoButtons"}));
    w->dialog = nullptr;
    // The mode typed in belongs to the dialog, so without one the writer counts as being in Math,
    // whatever the character before the caret is.
    EXPECT_EQ(w->isTextMode(), 0);
}

struct TemplateCase {
    int code, variant, slots, params;
};

TEST(EqPrimitives, EveryTemplateLeavesTheCaretInItsMainSlot) {
    using eqtest::Text;
    // Each code gets a writer of its own, so positions start from the same empty equation and no
    // template affects the next.
    for (int code = 1; code < EQT_COUNT; ++code) {
        SCOPED_TRACE(code);
        eqtest::EnvGuard env;
        std::unique_ptr<qEqWriter> w(eqtest::emptyWriter());
        const int variant = eqtest::paletteVariants(code)[0];
        const bool array = code == EQT_ARRAY || code == EQT_SMALL_ARRAY;
        const unsigned char params[2] = {2, 3};
        // Only arrays and rows are told how many slots to make: 2 by 3 gives 6 for the arrays, and
        // rows get 2. The others pass 0 and get the fixed number of their code.
        const int slots = array ? 6 : (code == EQT_ROWS ? 2 : 0);
        ASSERT_EQ(w->insertTemplate(code, variant, slots, array ? 2 : 0, array ? params : nullptr), 1);
        std::vector<Text> contents(std::size_t(array ? 6 : (code == EQT_ROWS ? 2 : eqtest::fixedSlots(code))));
        // The expected text is put together by the test's own builder from empty slots; the 2 and
        // 3 matter for the arrays alone.
        const Text expected = eqtest::equation({eqtest::templateGroup(code, variant, contents, 2, 3)});
        EXPECT_EQ(layer(*w, 0), expected.chars);
        EXPECT_EQ(layer(*w, 1), expected.kinds);
        // The caret is just inside the main slot, which is current.
        qEqGroup* tmpl = w->tree->root->firstChild->firstChild;
        ASSERT_NE(tmpl, nullptr);
        qEqGroup* main = w->mainSlotOf(tmpl);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(w->tree->current, main);
        EXPECT_EQ(w->caret, main->position + 1);
        int index = 0;
        // Counts the slots before the main one. It ends only because mainSlotOf gives a child of
        // this same template.
        for (qEqGroup* s = tmpl->firstChild; s != main; s = s->next) ++index;
        EXPECT_EQ(index, qEqTemplateInfoOf(code).mainSlot);
        expectTreeAsParsed(*w);
        // An array's slots share one level step, entry 0; other templates have one for each slot.
        // The row around the template adds nothing, so the step is the level itself.
        EXPECT_EQ(w->tree->current->level(), qEqLevelSteps(code)[array ? 0 : index]);
        EXPECT_TRUE(w->stepStructural);
        EXPECT_TRUE(w->isValid());
    }
}

TEST(EqPrimitives, ATemplateWithoutSlotsLeavesTheCaretAfterIt) {
    eqtest::EnvGuard env;
    std::unique_ptr<qEqWriter> w(eqtest::emptyWriter());
    ASSERT_TRUE(w->insertVariable('a'));
    // Rows asks for its slots; with none the group stands empty.
    ASSERT_EQ(w->insertTemplate(EQT_ROWS, 2, 0, 0, nullptr), 1);
    // Position 3 is the letter, 4 to 6 the empty group's opening mark, head and closing mark, then
    // come the ends of the slot and the row. The caret at 7 is just behind the group.
    EXPECT_EQ(layer(*w, 1), std::string("\x1E\x21\x1E\x7A\x1E\x21\x1F\x1F\x1F", 9));
    EXPECT_EQ(w->caret, 7);
    EXPECT_EQ(w->tree->current, w->tree->root->firstChild);
    // A child group is found only with the caret on its opening mark: none at 7, the rows group at
    // 4.
    EXPECT_EQ(w->childGroupAtCaret(), nullptr);
    w->caret = 4;
    ASSERT_NE(w->childGroupAtCaret(), nullptr);
    EXPECT_EQ(w->childGroupAtCaret()->position, 4);
    EXPECT_EQ(w->mainSlotOf(w->tree->current), nullptr);  // a slot, no template
}

TEST(EqPrimitives, DeletingPastTheTextIsRefused) {
    // The line store would join the kind layer onto the characters.
    eqtest::EnvGuard env;
    std::unique_ptr<qEqWriter> w(eqtest::emptyWriter());
    ASSERT_TRUE(w->insertVariable('x'));
    const Bytes before = eqtest::recordOf(*w);
    // The caret is at 4 of 6 characters, with the two closing marks still ahead, so 3 is the
    // smallest count that runs past the end. Zero and negative counts are refused as well.
    for (int count : {0, -1, 3, 40}) EXPECT_EQ(w->deleteChars(count), 0) << count;
    // Two lines left means that the kinds were not pulled up behind the characters; the record
    // then shows that no attribute run changed either.
    EXPECT_EQ(w->lineCount(), 2);
    EXPECT_EQ(eqtest::recordOf(*w), before);
    EXPECT_EQ(w->deleteChars(2), 1);  // the letter and the row's closing mark: allowed, to the end
}

TEST(EqPrimitives, NavigationPredicatesFollowTheVariant) {
    eqtest::EnvGuard env;
    std::unique_ptr<qEqWriter> w(eqtest::emptyWriter());
    ASSERT_TRUE(w->insertTemplate(EQT_FRACTION, 3, 0, 0, nullptr));  // inline: left and right
    // The insertion leaves the main slot current, so the fraction is its parent.
    qEqGroup* fraction = w->tree->current->parent;
    EXPECT_EQ(w->canMoveHorizontally(fraction), 1);
    EXPECT_EQ(w->canMoveVertically(fraction), 0);
    EXPECT_EQ(w->canMoveVertically(w->tree->current), 0);  // a slot
    int32_t l = 10, t = 10, r = 20, b = 20;
    // Widens in place by 2 to the left and right but by 1 at top and bottom: 10 becomes 8 and 9,
    // 20 becomes 22 and 21.
    qEqWriter::inflateRect(l, t, r, b);
    EXPECT_EQ(std::vector<int>({l, t, r, b}), std::vector<int>({8, 9, 22, 21}));
}

TEST(EqPrimitives, TypingStepsAndBackspaceSteps) {
    eqtest::EnvGuard env;
    std::unique_ptr<qEqWriter> w(eqtest::emptyWriter());
    for (char c : std::string("abc")) {
        // The step is opened before the edit, as it notes the caret it starts from. Typing on
        // where the last letter ended continues the open step, so three letters make one.
        w->beginEditStep(43);
        ASSERT_TRUE(w->insertVariable(c));
    }
    EXPECT_EQ(w->canUndo(), 1);  // a step is open
    // Nothing is in the ring yet: a step gets its entry when it is closed, though canUndo already
    // counts the open one.
    EXPECT_EQ(ringEntries(*w), 0);
    // After a move, typing opens a second step.
    w->caret = 3;
    // The caret is no longer where the typing ended, so this call closes "abc" as the first entry
    // before opening the next step.
    w->beginEditStep(43);
    EXPECT_EQ(ringEntries(*w), 1);
    ASSERT_TRUE(w->insertVariable('d'));
    w->endEditStep();
    EXPECT_EQ(ringEntries(*w), 2);
    EXPECT_EQ(w->posRing.entries[uint32_t(w->posRing.current)].beforeColumn, 3);
    EXPECT_EQ(w->posRing.entries[uint32_t(w->posRing.current)].afterColumn, 4);
    EXPECT_EQ(w->posRing.entries[uint32_t(w->posRing.current)].viewValue1, -1);

    // Backspaces moving left one step at a time stay one step.
    w->caret = 7;  // after "dabc"
    for (int i = 0; i < 3; ++i) {
        // Called before the caret moves, so each backspace finds the caret where the last one left
        // it and joins its step. The three take away c, b and a and leave "d" with the caret at 4.
        w->beginEditStep(8);
        w->caret = int16_t(w->caret - 1);
        ASSERT_TRUE(w->deleteChars(1));
    }
    EXPECT_EQ(ringEntries(*w), 2);
    w->endEditStep();
    EXPECT_EQ(ringEntries(*w), 3);
    for (char c : std::string("pq")) {
        w->beginEditStep(43);
        ASSERT_TRUE(w->insertVariable(c));
    }
    // A change from typing to backspacing closes the step even though the caret has not moved.
    w->beginEditStep(8);  // after "dpq": closes the typing
    EXPECT_EQ(ringEntries(*w), 4);
    w->caret = 5;
    ASSERT_TRUE(w->deleteChars(1));
    // A backspace after the caret moved is a new step.
    w->caret = 4;
    // The last backspace ended at 5 and this one starts at 4, so it cannot join that step.
    w->beginEditStep(8);
    EXPECT_EQ(ringEntries(*w), 5);
    w->caret = 3;
    ASSERT_TRUE(w->deleteChars(1));
    // Forward deletes in place continue.
    w->beginEditStep(127);
    EXPECT_EQ(ringEntries(*w), 6);
    ASSERT_TRUE(w->deleteChars(1));
    // A forward delete leaves the caret at 3, and a second one there carries on: the count stays
    // at 6 until endEditStep.
    w->beginEditStep(127);
    EXPECT_EQ(ringEntries(*w), 6);
    EXPECT_EQ(layer(*w, 0), std::string("\x1E\x01\x1E\x1F\x1F", 5));
    w->endEditStep();
    EXPECT_EQ(ringEntries(*w), 7);
    // A structural step says so in its entry.
    w->beginEditStep(0);
    ASSERT_TRUE(w->insertTemplate(EQT_SQRT2, 1, 0, 0, nullptr));
    w->endEditStep();
    EXPECT_EQ(ringEntries(*w), 8);
    EXPECT_EQ(w->posRing.entries[uint32_t(w->posRing.current)].viewValue2, 1);
    // A step that changed nothing leaves no entry.
    const int before = ringEntries(*w);
    // An empty step must not take a ring entry, or one undo would appear to do nothing.
    w->beginEditStep(0);
    w->endEditStep();
    EXPECT_EQ(ringEntries(*w), before);
    EXPECT_EQ(w->canRedo(), 0);
}

TEST(EqPrimitives, AccentsStackAndAreRefusedOnNonCharacters) {
    eqtest::EnvGuard env;
    std::unique_ptr<qEqWriter> w(eqtest::emptyWriter());
    ASSERT_TRUE(w->insertVariable('x'));
    // addHat takes the position after the character, so the caret at 4 means the x at 3. There are
    // four places; once they are full, a further accent overwrites the last.
    for (int code = 1; code <= 5; ++code) ASSERT_EQ(w->addHat(w->caret, code), 1);
    // The fifth replaced the fourth.
    EXPECT_EQ(std::vector<int>({w->hats[0].valueAt(3), w->hats[1].valueAt(3), w->hats[2].valueAt(3),
                                w->hats[3].valueAt(3)}),
              std::vector<int>({1, 2, 3, 5}));
    // Accents come off from the last place inward: first the 5, then the 3, leaving 1 and 2.
    ASSERT_EQ(w->removeHat(w->caret), 1);
    ASSERT_EQ(w->removeHat(w->caret), 1);
    EXPECT_EQ(w->hats[1].valueAt(3), 2);
    EXPECT_EQ(w->hats[2].valueAt(3), 0);
    ASSERT_TRUE(w->insertSpace(2));
    ASSERT_TRUE(w->insertTab(EQ_TAB_CHAR));
    ASSERT_TRUE(w->insertTemplate(EQT_SQRT2, 1, 0, 0, nullptr));
    const Bytes before = eqtest::recordOf(*w);
    const long logged = w->ops->log->size();
    // The space (4 -> 5), the tab (5 -> 6), the radical's opening mark
    // (7) and head (8), and a slot's opening mark (9).
    for (int pos : {5, 6, 7, 8, 9, 0}) EXPECT_EQ(w->addHat(pos, 1), 1) << pos;
    EXPECT_EQ(eqtest::recordOf(*w), before);
    EXPECT_EQ(w->ops->log->size(), logged);
    EXPECT_EQ(w->removeHat(5), 0);  // nothing to take off
}

TEST(EqPrimitives, TheScriptLNeedsOneOfItsFaces) {
    eqtest::EnvGuard env;
    g_fontComboBox.faces = {"Arial", "Symbol"};
    qDocInfo doc;
    std::unique_ptr<qEqWriter> w(eqtest::emptyWriter(&doc));
    const Bytes before = eqtest::recordOf(*w);
    // The face is looked for before anything is changed: text, log and caret must all be as they
    // were after the refusal.
    EXPECT_EQ(w->insertSymbol('l', -1, 0), 0);
    EXPECT_EQ(eqtest::recordOf(*w), before);
    EXPECT_EQ(w->ops->log->size(), 0);
    EXPECT_EQ(w->caret, 3);
    EXPECT_EQ(w->insertSymbol('m', -1, 0), 1);  // other symbols need no face
    g_fontComboBox.faces.push_back("Brush Script MT");
    ASSERT_EQ(w->insertSymbol('l', -1, 0), 1);
    ASSERT_EQ(doc.fontTable.count, 1);
    EXPECT_EQ(doc.fontTable.items[0].name, "Brush Script MT");
    // The number stored is the place in the document's font table, 0 here, and not the face's
    // place in the combo box, which is 2. The m took position 3, so this l is at 4.
    EXPECT_EQ(w->fontNumber.valueAt(4), 0);
    g_fontComboBox.faces.push_back("MT Extra");
    ASSERT_EQ(w->insertSymbol('l', -1, 0), 1);
    // MT Extra goes before Brush Script MT as soon as it is offered. It becomes entry 1 of the
    // document's table, and its place in the combo box, 3, is kept as listIndex.
    EXPECT_EQ(w->fontNumber.valueAt(5), 1);  // the first choice now
    EXPECT_EQ(doc.fontTable.items[1].listIndex, 3);
}

// ================================================================ records

TEST(EqRecords, TypingLogsTheInheritedRunsTheFourAttributesAndTheMark) {
    eqtest::EnvGuard env;
    std::unique_ptr<qEqWriter> w(eqtest::emptyWriter());
    ASSERT_TRUE(w->insertVariable('x'));
    const std::vector<LoggedRecord> got = eqtest::loggedRecords(*w);
    ASSERT_EQ(got.size(), 6u);
    // The order matters as well as the bytes. The first five records belong to the letter at 3 and
    // start with a two-byte count; font and size then hold the new value and the old. The last
    // belongs to the opening mark at 2 and holds only its old font, size, style and mode.
    const LoggedRecord expected[] = {
        {EU_RUNS_INHERITED, 3, {0x01, 0x00}},
        {EU_MODE, 3, {0x01, 0x00, 0x00, 0x00}},
        {EU_FONT, 3, {0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {EU_SIZE, 3, {0x01, 0x00, 0x64, 0x00, 0x64, 0x00}},
        {EU_STYLE, 3, {0x01, 0x00, 0x00, 0x01, 0x01}},
        {EU_MARK_RESET, 2, {0xFF, 0xFF, 0x64, 0x00, 0x01, 0x00}},
    };
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, expected[i].kind) << i;
        EXPECT_EQ(got[i].position, expected[i].position) << i;
        EXPECT_EQ(got[i].block, expected[i].block) << i;
    }
    // A symbol in its own font after it: the records hold the new font and
    // the old (inherited) one; no mark to follow.
    ASSERT_TRUE(w->insertSymbol(0xB3, 3, 0));
    const std::vector<LoggedRecord> more = eqtest::loggedRecords(*w);
    ASSERT_EQ(more.size(), 11u);
    EXPECT_EQ(more[6].block, (Bytes{0x01, 0x00}));
    EXPECT_EQ(more[7].block, (Bytes{0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(more[8].kind, EU_FONT);
    EXPECT_EQ(more[8].position, 4);
    EXPECT_EQ(more[8].block, (Bytes{0x01, 0x00, 0x03, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(more[10].block, (Bytes{0x01, 0x00, 0x00, 0x01, 0x01}));
}

TEST(EqRecords, EachKindsBlock) {
    eqtest::EnvGuard env;
    std::unique_ptr<qEqWriter> w(eqtest::emptyWriter());
    ASSERT_TRUE(w->insertVariable('x'));
    ASSERT_TRUE(w->insertVariable('y'));
    // Gives x and y different values, so that a block read from the wrong position would show: 80
    // is the size of y alone, 7 the style of x alone.
    w->sizePercent.set(4, 80, 1);
    w->style.set(3, 7, 1);
    std::size_t seen = eqtest::loggedRecords(*w).size();
    // Returns the records logged since the last call and moves the mark on. It has to be called
    // after every logged edit, also where the result is dropped, or the next check would see too
    // many.
    auto next = [&]() {
        const std::vector<LoggedRecord> all = eqtest::loggedRecords(*w);
        std::vector<LoggedRecord> fresh(all.begin() + long(seen), all.end());
        seen = all.size();
        return fresh;
    };
    // Kind 1, count low byte first.
    ASSERT_TRUE(w->insertDefaultAttributes(1, 300));
    auto r = next();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, EU_RUNS_INSERTED);
    EXPECT_EQ(r[0].position, 1);
    EXPECT_EQ(r[0].block, (Bytes{0x2C, 0x01}));
    ASSERT_TRUE(w->removeAttributes(1, 300));
    next();
    // Kind 2.
    ASSERT_TRUE(w->insertInheritedAttributes(4, 258));
    r = next();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, EU_RUNS_INHERITED);
    EXPECT_EQ(r[0].block, (Bytes{0x02, 0x01}));
    // Kind 4 over 258 positions of one value each run: per run one entry
    // (two for the long runs: 255 + 3).
    ASSERT_TRUE(w->removeAttributes(4, 258));
    r = next();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, EU_RUNS_REMOVED);
    // A run's length is one byte, so 258 positions take two entries, 255 and 3. Four two-byte
    // attributes need 2 + 2 * 3 = 8 bytes each and six one-byte ones 2 + 2 * 2 = 6, together 68.
    // The 20 taken off are the ten run counts, which would otherwise be counted twice.
    EXPECT_EQ(int(r[0].block.size()), 2 + w->savedAttributeRangeSize(0, 0) - 20 + 4 * (2 + 2 * 3) + 6 * (2 + 2 * 2));
    EXPECT_EQ(r[0].block[0], 0x02);
    EXPECT_EQ(r[0].block[1], 0x01);
    // Kind 4 for one position: the count and the 14 bytes.
    ASSERT_TRUE(w->removeAttributes(3, 1));
    r = next();
    ASSERT_EQ(r.size(), 1u);
    // After the count come both offsets, font, size, style, mode and the four accents, without run
    // lengths. The 7 is the style given to x above.
    EXPECT_EQ(r[0].block, (Bytes{0x01, 0x00, 0, 0, 0, 0, 0xFF, 0xFF, 0x64, 0x00, 0x07, 0x00, 0, 0, 0, 0}));
    ASSERT_TRUE(w->insertDefaultAttributes(3, 1));
    next();
    // Kind 3: the old font, size, style and mode (position 3 holds y now
    // and takes x's place attributes from 4).
    ASSERT_TRUE(w->copyAttributesFromNext(3));
    r = next();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, EU_MARK_RESET);
    EXPECT_EQ(r[0].block, (Bytes{0xFF, 0xFF, 0x64, 0x00, 0x01, 0x00}));
    // Kinds 7, 8, 9, 11 for one position and for a stretch of two.
    ASSERT_TRUE(w->logRunChange(EU_MODE, 3, 1, 1));
    ASSERT_TRUE(w->logRunChange(EU_FONT, 3, 1, 5));
    ASSERT_TRUE(w->logRunChange(EU_SIZE, 3, 2, 90));
    ASSERT_TRUE(w->logStyleChange(3, 1, 0xFB, 0x04));
    ASSERT_TRUE(w->logStyleChange(3, 2, 0xFB, 0x04));
    ASSERT_TRUE(w->logRunChange(EU_HORIZONTAL_OFFSET, 2, 3, -8));
    r = next();
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].block, (Bytes{0x01, 0x00, 0x01, 0x00}));
    EXPECT_EQ(r[1].block, (Bytes{0x01, 0x00, 0x05, 0x00, 0xFF, 0xFF}));
    // Two positions: the size run's stretch in saved-range form.
    EXPECT_EQ(r[2].block, (Bytes{0x02, 0x00, 0x5A, 0x00, 0x01, 0x00, 0x50, 0x00, 0x02}));
    EXPECT_EQ(r[3].block, (Bytes{0x01, 0x00, 0xFB, 0x04, 0x01}));
    EXPECT_EQ(r[4].block, (Bytes{0x02, 0x00, 0xFB, 0x04, 0x01, 0x00, 0x01, 0x02}));
    EXPECT_EQ(r[5].kind, EU_HORIZONTAL_OFFSET);
    // -8 is stored as 0xFFF8, low byte first; then one run of old offset 0 over three positions.
    EXPECT_EQ(r[5].block, (Bytes{0x03, 0x00, 0xF8, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x03}));
    // Kind 12.
    ASSERT_TRUE(w->addHat(4, 6));
    ASSERT_TRUE(w->removeHat(4));
    r = next();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, EU_HAT);
    EXPECT_EQ(r[0].position, 3);
    // The accent's place, the old code and the new one. Taking it off logs the same place with the
    // codes exchanged, and both records name the character at 3, not the position 4 passed in.
    EXPECT_EQ(r[0].block, (Bytes{0x00, 0x00, 0x06}));
    EXPECT_EQ(r[1].block, (Bytes{0x00, 0x06, 0x00}));
}

TEST(EqRecords, NothingIsLoggedWhileRecordingIsOff) {
    eqtest::EnvGuard env;
    std::unique_ptr<qEqWriter> w(eqtest::emptyWriter());
    // The edits must still succeed with recording off. Only the log and the structural flag, which
    // a template otherwise sets, stay untouched.
    w->undoRecording = 0;
    ASSERT_TRUE(w->insertVariable('x'));
    ASSERT_TRUE(w->addHat(4, 1));
    EXPECT_TRUE(eqtest::loggedRecords(*w).empty());
    EXPECT_EQ(w->stepStructural, 0);
    ASSERT_TRUE(w->insertTemplate(EQT_FENCE, 17, 0, 0, nullptr));
    EXPECT_EQ(w->stepStructural, 0);
}

// ================================================================ the dialog

TEST(EqDialogSync, TheCaretsAttributesAndTheArrayAroundIt) {
    eqtest::EnvGuard env;
    std::unique_ptr<qEqWriter> w(eqtest::emptyWriter());
    const unsigned char params[2] = {2, 2};
    ASSERT_TRUE(w->insertTemplate(EQT_ARRAY, 3, 4, 2, params));
    ASSERT_TRUE(w->insertVariable('x'));
    // The offset is set on the slot's opening mark and not on the x, and it is from there that the
    // dialog gets it: 6 is shown as 3.
    w->offsetX.set(w->tree->current->position, 6, 1);
    StandInDialog dlg;
    w->dialog = &dlg;
    w->syncDialog(false);
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"offsetX 3", "offsetY 0", "mode 0", "italic -1", "size 12", "bold 0",
                                                   "array 2,2,2", "baseSize 12", "clipboardButtons",
                                                   "undoButtons"}));
    // Over a selection of differing sizes the Size box is emptied.
    dlg.calls.clear();
    // The selection covers the slot's opening mark at 100 and the x at 50. Sizes that differ are
    // sent as 0, and with a selection no array is shown, although the caret is still inside one.
    w->sizePercent.set(w->caret - 1, 50, 1);
    w->selAnchor = w->caret - 2;
    w->selEnd = w->caret;
    w->syncDialog(false);
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"clearOffsetX", "clearOffsetY", "mode 0", "italic -1", "bold 0",
                                                   "size 0", "noArray", "baseSize 12", "clipboardButtons",
                                                   "undoButtons"}));
    // A mode change with a selection shows nothing.
    dlg.calls.clear();
    w->syncDialog(true);
    EXPECT_TRUE(dlg.calls.empty());
    w->dialog = nullptr;
}

// ================================================================ failures

struct FaultCase {
    const char* name;
    std::function<void(qEqWriter&)> setup;
    std::function<int(qEqWriter&)> run;
};

TEST(EqPrimitiveFaults, EveryAllocationOfEveryPrimitiveCanFail) {
    eqtest::EnvGuard env;
    g_fontComboBox.faces = {"Arial", "MT Extra"};
    // Static so that the lambda of the text case can use it without a capture. It is attached only
    // during that one call, and the other cases run without a dialog.
    static StandInDialog dlg;
    dlg.textMode = 1;
    dlg.font = 0;
    const unsigned char params[2] = {3, 3};
    // Puts a to h at 3 to 10 and a fraction with a 2 in its first slot at 11 to 18, which is why
    // the template case deletes 8 characters from 11. The caret then goes back to the slot's
    // start.
    auto typed = [](qEqWriter& w) {
        for (char c : std::string("abcdefgh")) w.insertVariable(c);
        w.insertTemplate(EQT_FRACTION, 1, 0, 0, nullptr);
        w.insertDigit('2');
        w.caret = 3;
    };
    const FaultCase cases[] = {
        {"variable at a slot start", [](qEqWriter&) {}, [](qEqWriter& w) { return w.insertVariable('x'); }},
        {"operator after text", typed, [](qEqWriter& w) { w.caret = 6; return w.insertOperator('+'); }},
        {"text character", typed,
         [](qEqWriter& w) {
             w.dialog = &dlg;
             const int r = w.insertTextChar('T');
             w.dialog = nullptr;
             return r;
         }},
        {"script l", [](qEqWriter&) {}, [](qEqWriter& w) { return w.insertSymbol('l', -1, 0); }},
        {"fraction", typed, [](qEqWriter& w) { return w.insertTemplate(EQT_FRACTION, 1, 0, 0, nullptr); }},
        {"array", typed, [&params](qEqWriter& w) { return w.insertTemplate(EQT_ARRAY, 1, 9, 2, params); }},
        {"slot", typed, [](qEqWriter& w) { return w.insertSlot(true, true, 1); }},
        {"delete one", typed, [](qEqWriter& w) { return w.deleteChars(1); }},
        {"delete a template", typed, [](qEqWriter& w) { w.caret = 11; return w.deleteChars(8); }},
        {"delete from a slot start", typed, [](qEqWriter& w) { return w.deleteChars(3); }},
        {"accent", typed, [](qEqWriter& w) { return w.addHat(5, 3); }},
        {"accent off", [](qEqWriter& w) { w.insertVariable('x'); w.addHat(4, 2); },
         [](qEqWriter& w) { return w.removeHat(4); }},
        {"default runs", typed, [](qEqWriter& w) { return w.insertDefaultAttributes(4, 600); }},
        {"inherited runs", typed, [](qEqWriter& w) { return w.insertInheritedAttributes(4, 2); }},
        {"removed runs", typed, [](qEqWriter& w) { return w.removeAttributes(2, 9); }},
        {"mark reset", typed, [](qEqWriter& w) { return w.copyAttributesFromNext(2); }},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned long long allocations = 0;
        Bytes expected;
        long expectedOps = 0;
        {
            qDocInfo doc;
            std::unique_ptr<qEqWriter> w(eqtest::emptyWriter(&doc));
            c.setup(*w);
            // Read after setup, so the difference is the allocations of the primitive alone. This
            // first run without failures also gives the record and log size to compare with.
            const unsigned long long before = qMemAllocationCount();
            ASSERT_EQ(c.run(*w), 1);
            allocations = qMemAllocationCount() - before;
            expected = eqtest::recordOf(*w);
            expectedOps = w->ops->log->size();
        }
        // With no allocations the loop below would not run once and the case would pass without
        // testing anything.
        ASSERT_GT(allocations, 0u);
        int refused = 0;
        for (unsigned long long k = 0; k < allocations; ++k) {
            SCOPED_TRACE(k);
            qDocInfo doc;
            // Every round needs a new document and writer, because a refused primitive may leave
            // the last ones half changed.
            std::unique_ptr<qEqWriter> w(eqtest::emptyWriter(&doc));
            c.setup(*w);
            int result = 0;
            {
                // Lets k allocations through and fails the next one. The scope closes before the
                // checks, whose own allocations must not be hit.
                qMemFailureScope fail(long(k), 1);
                result = c.run(*w);
            }
            // Either refused, or (a block that only shrinks a line could
            // not be had) done in full with everything logged.
            if (result) {
                EXPECT_EQ(eqtest::recordOf(*w), expected);
                EXPECT_EQ(w->ops->log->size(), expectedOps);
            } else {
                ++refused;
                // What was left half done can still be written and freed.
                eqtest::recordOf(*w);
            }
        }
        // Up to two allocations per case may fail without the primitive being refused; any more
        // would mean that a failure was swallowed.
        EXPECT_GE(refused, int(allocations) - 2);
    }
}

}  // namespace
