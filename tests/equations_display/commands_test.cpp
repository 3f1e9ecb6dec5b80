// The equation writer's editing commands and their undo: a table of
// commands on fixture equations, each checked for its result, the text,
// caret and tree after it, Undo giving the before-bytes and Redo the
// after-bytes with the very records the edit logged; the settings and
// their options; the depth of undo; and allocation failures at every
// allocation of the structural commands leaving the before-bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "docmodel/qfacelist.h"
#include "equations/qequndoop.h"
#include "foundation/qmemory.h"
#include "foundation/qopmanager.h"
#include "tests/equations_display/eqedit_helpers.h"

namespace {

using eqedit::bytesOf;
using eqedit::layers;
using eqedit::Session;

// One row of the table. setup builds the equation and places the caret, run issues the one command
// under test, and result is what that command must return. Most setting cases leave after null
// because the layers text shows no styles, sizes or offsets. Their change is proved by the byte
// and run comparisons in the test instead.
struct CommandCase {
    const char* name;
    std::function<void(Session&)> setup;
    std::function<int(qEqWriter&)> run;
    int result;
    const char* after;  // the layers after (null: as before)
    int caret;          // -1: not checked
};

// Gives {[1]{a}{b}{c}}. Each brace, the template mark and each letter take one position, so a is
// at 3, the end of its row at 4, b at 6 and c at 9. The caret values in the cases that use this
// fixture are counted this way.
void rowsABC(Session& s) {
    s.type("a");
    s.step([](qEqWriter& w) { return w.newRow(); });
    s.type("b");
    s.step([](qEqWriter& w) { return w.newRow(); });
    s.type("c");
}

// Leaves {[1]{{[29]#3#3{a}{b}...{i}}}} with the caret behind i in the last cell. The first letter
// is at position 8, after two opening braces, two template marks, the two size entries and the
// outer and cell braces.
void array3x3(Session& s) {
    const unsigned char params[2] = {3, 3};
    // The template and its nine letters are put in through the writer directly, so the bracket is
    // opened and closed here rather than by Session::step.
    s.w->beginEditStep(0);
    s.w->insertTemplate(EQT_ARRAY, 1, 9, 2, params);
    for (int i = 0; i < 9; ++i) {
        s.w->insertVariable('a' + i);
        // Steps out of the filled cell into the next one. It is skipped after the ninth letter so
        // that the caret stays inside the array, which the resizing cases rely on.
        if (i < 8) s.w->moveRight(0);
    }
    s.w->endEditStep();
    s.lay();
}

// Selects the positions from up to but not including to, so 3, 5 covers two positions. The fields
// are set directly, outside any edit step.
void selectRange(Session& s, int from, int to) {
    s.w->caret = int16_t(from);
    // The tree's current slot must follow the caret, since assigning caret alone does not move it
    // and the commands work on the current slot.
    s.w->tree->locate(*s.w, from);
    s.w->selAnchor = from;
    s.w->selEnd = to;
}

// A nested Rows template of two rows in a fraction's numerator.
void nestedRows(Session& s) {
    // The caret lands in the numerator, so p, the new row and q all go there. In an empty equation
    // this gives {[1]{{[4]{{[1]{p}{q}}}{}}}} with p at 9 and q at 12. Text typed earlier shifts
    // both, which is why the case with a leading x finds the fraction's brace at 4.
    s.w->insertTemplate(EQT_FRACTION, 1, 0, 0, nullptr);
    s.type("p");
    s.step([](qEqWriter& w) { return w.newRow(); });
    s.type("q");
}

// The table is shared by the undo test and the allocation failure test, which picks its cases by
// name, so renaming a case here means renaming it there too. Expected carets are positions in the
// layers after the command: joining {a}{b} at 4 gives {ab} with the caret still at 4, between the
// letters.
const std::vector<CommandCase>& commandCases() {
    // Built once and kept for the whole run, so the failure test may hold a pointer to an element.
    static const std::vector<CommandCase> cases = {
        {"delete a character", [](Session& s) { s.type("abc"); s.w->caret = 4; },
         [](qEqWriter& w) { return w.deleteForward(); }, 1, "{[1]{ac}}", 4},
        {"delete a whole fraction", [](Session& s) { s.type("x"); nestedRows(s); s.w->caret = 4; s.w->tree->locate(*s.w, 4); },
         [](qEqWriter& w) { return w.deleteForward(); }, 1, "{[1]{x}}", 4},
        {"delete at the end of a row joins the next", rowsABC,
         [](qEqWriter& w) { w.caret = 4; w.tree->locate(w, 4); return w.deleteForward(); }, 1, "{[1]{ab}{c}}", 4},
        {"delete at the end of the last row", rowsABC, [](qEqWriter& w) { return w.deleteForward(); }, 0, nullptr, -1},
        {"delete at the end of an array cell", array3x3,
         [](qEqWriter& w) { w.moveToSlotEnd(1); return w.deleteForward(); }, 0, nullptr, -1},
        {"backspace at the start of the first row", [](Session& s) { s.type("ab"); s.w->caret = 3; },
         [](qEqWriter& w) { return w.deleteBackward(); }, 0, nullptr, 3},
        {"backspace at a row's start joins it to the row before", rowsABC,
         [](qEqWriter& w) { w.caret = 9; w.tree->locate(w, 9); return w.deleteBackward(); }, 1, "{[1]{a}{bc}}", 7},
        {"backspace after a character", [](Session& s) { s.type("ab"); },
         [](qEqWriter& w) { return w.deleteBackward(); }, 1, "{[1]{a}}", 4},
        {"backspace after a fraction enters it", [](Session& s) { s.type("x"); nestedRows(s); s.w->moveToSlotEnd(0); },
         [](qEqWriter& w) { return w.deleteBackward(); }, 1, nullptr, -1},
        {"joining the last two rows of a nested Rows dissolves it", nestedRows,
         [](qEqWriter& w) { w.caret = 12; w.tree->locate(w, 12); return w.deleteBackward(); }, 1,
         "{[1]{{[4]{pq}{}}}}", 7},
        {"the outermost Rows never dissolves", [](Session& s) { s.type("a"); s.step([](qEqWriter& w) { return w.newRow(); }); s.type("b"); },
         [](qEqWriter& w) { w.caret = 4; w.tree->locate(w, 4); return w.deleteForward(); }, 1, "{[1]{ab}}", 4},
        {"enter splits a row", [](Session& s) { s.type("ab"); s.w->caret = 4; },
         [](qEqWriter& w) { return w.newRow(); }, 1, "{[1]{a}{b}}", 6},
        {"enter in a numerator makes it a Rows template of two rows",
         [](Session& s) { s.w->insertTemplate(EQT_FRACTION, 1, 0, 0, nullptr); s.type("pq"); s.w->caret = 7; },
         [](qEqWriter& w) { return w.newRow(); }, 1, "{[1]{{[4]{{[1]{p}{q}}}{}}}}", 12},
        {"superscript", [](Session& s) { s.type("x"); }, [](qEqWriter& w) { return w.insertSuperscript(); }, 1,
         "{[1]{x{[8]{}}}}", 7},
        {"subscript", [](Session& s) { s.type("x"); }, [](qEqWriter& w) { return w.insertSubscript(); }, 1,
         "{[1]{x{[8]{}}}}", 7},
        {"an array of 3 x 3 reduced to 2 x 2 from its last cell", array3x3,
         [](qEqWriter& w) {
             // Commands take the requested values from the dialog, so the case fills it in just
             // before the call. The caret starts in cell i, which the smaller array no longer has,
             // and is expected at 8, the start of the first cell.
             auto& d = static_cast<eqedit::EditDialog&>(*w.dialog);
             d.rows = 2;
             d.columns = 2;
             return w.applyArraySize();
         },
         1, "{[1]{{[29]#2#2{a}{b}{d}{e}}}}", 8},
        {"an array of 3 x 3 grown to 4 x 4", array3x3,
         [](qEqWriter& w) {
             // New cells are added at the end of each row and as a last row, so the old letters
             // keep their row and column. The caret stays behind i, which has moved to position
             // 36, hence 37.
             auto& d = static_cast<eqedit::EditDialog&>(*w.dialog);
             d.rows = 4;
             d.columns = 4;
             return w.applyArraySize();
         },
         1, "{[1]{{[29]#4#4{a}{b}{c}{}{d}{e}{f}{}{g}{h}{i}{}{}{}{}{}}}}", 37},
        {"array alignment", array3x3,
         [](qEqWriter& w) {
             // A value that differs from the current one is needed for a result of 1. The next
             // case applies the alignment without changing the dialog and must get 0.
             static_cast<eqedit::EditDialog&>(*w.dialog).arrayAlign = 2;
             return w.applyArrayAlignment();
         },
         1, nullptr, -1},
        {"the same array alignment again", array3x3, [](qEqWriter& w) { return w.applyArrayAlignment(); }, 0,
         nullptr, -1},
        {"rows alignment", array3x3,
         [](qEqWriter& w) {
             static_cast<eqedit::EditDialog&>(*w.dialog).rowsAlign = 1;
             return w.applyRowsAlignment();
         },
         1, nullptr, -1},
        {"bold over a mixed selection", [](Session& s) { s.type("abc"); selectRange(s, 3, 6); s.w->style.set(4, 9, 1); },
         [](qEqWriter& w) { static_cast<eqedit::EditDialog&>(*w.dialog).boldState = 1; return w.applyBold(); }, 1,
         nullptr, -1},
        {"italic indeterminate in Text mode", [](Session& s) { s.type("abc"); selectRange(s, 3, 6); s.dlg.textMode = 1; },
         [](qEqWriter& w) { return w.applyItalic(); }, 0, nullptr, -1},
        {"italic on", [](Session& s) { s.type("abc"); selectRange(s, 3, 6); s.dlg.italicState = 1; },
         [](qEqWriter& w) { return w.applyItalic(); }, 1, nullptr, -1},
        {"underline in Math mode", [](Session& s) { s.type("abc"); selectRange(s, 3, 6); s.dlg.underlineState = 1; },
         [](qEqWriter& w) { return w.applyUnderline(); }, 0, nullptr, -1},
        {"size over two positions", [](Session& s) { s.type("abc"); selectRange(s, 3, 5); s.dlg.points = 18; },
         [](qEqWriter& w) { return w.applySize(); }, 1, nullptr, -1},
        {"a size past the 16-bit percent", [](Session& s) { s.type("abc"); selectRange(s, 3, 5); s.w->baseSize = 1; s.dlg.points = 328; },
         [](qEqWriter& w) { return w.applySize(); }, 0, nullptr, -1},
        {"horizontal offset of the slot", [](Session& s) { s.type("ab"); s.dlg.offsetXValue = 6; },
         [](qEqWriter& w) { return w.applyHorizontalOffset(); }, 1, nullptr, -1},
        {"vertical offset of a selection", [](Session& s) { s.type("abc"); selectRange(s, 4, 6); s.dlg.offsetYValue = -3; },
         [](qEqWriter& w) { return w.applyVerticalOffset(); }, 1, nullptr, -1},
        {"font over a selection", [](Session& s) { s.type("abc"); selectRange(s, 3, 6); s.dlg.font = 3; },
         [](qEqWriter& w) { return w.applyFont(); }, 1, nullptr, -1},
        {"base size 200", [](Session& s) { s.type("ab"); s.dlg.baseSizeValue = 200; },
         [](qEqWriter& w) { return w.applyBaseSize(); }, 1, nullptr, -1},
        {"options", [](Session& s) { s.type("ab"); s.dlg.standardFace = 1; s.dlg.spacing = 35; s.dlg.nameBox = 7; },
         [](qEqWriter& w) { return w.applyOptions(); }, 1, nullptr, -1},
        {"auto spacing off", [](Session& s) { s.type("ab"); s.dlg.autoBox = 0; },
         [](qEqWriter& w) { return w.applyAutoSpacing(); }, 1, nullptr, -1},
        {"delete a selection", [](Session& s) { s.type("abcd"); selectRange(s, 4, 6); },
         [](qEqWriter& w) { int32_t r[4]; return w.deleteSelection(r); }, 1, "{[1]{ad}}", 4},
    };
    return cases;
}

// Runs every case through the same path: edit, undo, redo, with the state checked after each. A
// new command needs only a row in the table to get all of these checks.
TEST(EqCommands, EachCommandAndItsUndoAndRedo) {
    for (const CommandCase& c : commandCases()) {
        SCOPED_TRACE(c.name);
        // Options and automatic spacing also write to the shared editor options, from which new
        // equations start. The guard is made afresh for each case and before the Session, so it
        // outlives it.
        eqtest::EnvGuard env;
        Session s;
        c.setup(s);
        // The before-bytes are taken from a laid-out equation, and lay runs again after undo and
        // redo, so that both sides of each comparison are in the same state.
        s.lay();
        qEqWriter& w = *s.w;
        const std::string layersBefore = layers(w);
        const std::vector<unsigned char> before = bytesOf(w);
        // The return value alone cannot tell an edit from a caret move, since backspace after a
        // fraction answers 1 without changing the text. Growth of the log decides it.
        const long logBefore = w.ops->log->size();
        const int result = s.step(c.run);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(layers(w), c.after ? std::string(c.after) : layersBefore);
        if (c.caret >= 0) EXPECT_EQ(w.caret, c.caret);
        // The tree the command left is compared with one derived afresh from the writer, so no
        // case has to spell out an expected tree.
        EXPECT_EQ(eqedit::treeShape(w.tree), eqedit::freshShape(w));
        ASSERT_TRUE(w.isValid());
        if (!result || w.ops->log->size() == logBefore) {
            // Refused, or the caret moved only: nothing to take back.
            EXPECT_EQ(bytesOf(w), before);
            continue;
        }
        const std::vector<unsigned char> after = bytesOf(w);
        // Kept apart from the layers because those do not show the values of the runs, such as
        // style and size.
        const std::string runsAfter = eqedit::runValues(w);
        // Copied before the undo, so that records altered or added by the replay would show up
        // against this copy.
        const auto records = eqtest::loggedRecords(w);
        ASSERT_GT(w.undoStep(), 0);
        s.lay();
        EXPECT_EQ(eqedit::firstDifference(bytesOf(w), before), "same");
        EXPECT_EQ(layers(w), layersBefore);
        EXPECT_EQ(eqedit::treeShape(w.tree), eqedit::freshShape(w));
        ASSERT_GT(w.redoStep(), 0);
        s.lay();
        EXPECT_EQ(eqedit::firstDifference(bytesOf(w), after), "same");
        EXPECT_EQ(eqedit::runValues(w), runsAfter);
        EXPECT_EQ(eqedit::treeShape(w.tree), eqedit::freshShape(w));
        // Replay logged nothing: the log holds what the edit logged.
        const auto replayed = eqtest::loggedRecords(w);
        // Stops the test on unequal counts, as the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(replayed.size(), records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(replayed[i].kind, records[i].kind);
            EXPECT_EQ(replayed[i].block, records[i].block);
        }
    }
}

// The zoom doubles and halves through 1, 2 and 4, starting at 2. A step past either end answers 0
// and leaves the zoom where it is.
TEST(EqCommands, ZoomStepsBetweenOneAndFour) {
    Session s;
    EXPECT_EQ(s.w->zoom, 2);
    EXPECT_EQ(s.w->zoomIn(), 1);
    EXPECT_EQ(s.w->zoom, 4);
    EXPECT_EQ(s.w->zoomIn(), 0);
    EXPECT_EQ(s.w->zoomOut(), 1);
    EXPECT_EQ(s.w->zoomOut(), 1);
    EXPECT_EQ(s.w->zoom, 1);
    EXPECT_EQ(s.w->zoomOut(), 0);
}

// The percent is applied on top of the reduction for the script level. With a base size of 12,
// asking for 12 points in a superscript therefore stores 172 and not 100.
TEST(EqCommands, TwelvePointsAtScriptLevelOneIs172Percent) {
    Session s;
    s.type("x");
    s.step([](qEqWriter& w) { return w.insertSuperscript(); });
    s.type("ab");
    ASSERT_EQ(s.w->tree->current->level(), 1);
    // With x at 3 and the superscript's brace, mark and slot brace at 4 to 6, the letters a and b
    // are at 7 and 8.
    selectRange(s, 7, 9);
    s.dlg.points = 12;
    EXPECT_EQ(s.step([](qEqWriter& w) { return w.applySize(); }), 1);
    EXPECT_EQ(s.w->sizePercent.valueAt(7), 172);
    EXPECT_EQ(s.w->sizePercent.valueAt(8), 172);
    // The largest percent the run holds is taken, one more is refused.
    s.w->baseSize = 1;
    s.w->tree->locate(*s.w, 3);
    // Position 3 is the x outside the superscript, so no script reduction enters: 327 points over
    // a base of 1 is 32700 percent. The 328 tried next would be 32800, past the signed 16-bit
    // limit of 32767.
    selectRange(s, 3, 4);
    s.dlg.points = 327;
    EXPECT_EQ(s.step([](qEqWriter& w) { return w.applySize(); }), 1);
    EXPECT_EQ(s.w->sizePercent.valueAt(3), 32700);
    s.dlg.points = 328;
    EXPECT_EQ(s.step([](qEqWriter& w) { return w.applySize(); }), 0);
    // A refused size leaves the earlier value in place.
    EXPECT_EQ(s.w->sizePercent.valueAt(3), 32700);
}

// The dialog works with an index into its font list while the run holds the font table number, so
// the test converts through listIndex. Choosing the standard font stores -1 in place of its
// number.
TEST(EqCommands, AFontEqualToTheStandardFontIsStoredAsMinusOne) {
    Session s;
    s.type("ab");
    selectRange(s, 3, 5);
    s.dlg.font = s.doc.info.fontTable.item(s.w->standardFont).listIndex;
    EXPECT_EQ(s.step([](qEqWriter& w) { return w.applyFont(); }), 1);
    EXPECT_EQ(s.w->fontNumber.valueAt(3), -1);
    s.dlg.font = s.doc.info.fontTable.item(3).listIndex;
    EXPECT_EQ(s.step([](qEqWriter& w) { return w.applyFont(); }), 1);
    EXPECT_EQ(s.w->fontNumber.valueAt(3), 3);
    EXPECT_EQ(s.w->fontNumber.valueAt(4), 3);
}

TEST(EqCommands, BoldUndoRestoresEachStyleAndRedoAppliesTheMask) {
    Session s;
    s.type("abc");
    // Three different starting styles, set directly so that they are not part of the step to be
    // undone. Bold adds 4 to each: 0 becomes 4, 10 becomes 14 and 2 becomes 6, the other bits
    // being kept.
    s.w->style.set(3, 0, 1);
    s.w->style.set(4, 10, 1);
    s.w->style.set(5, 2, 1);
    selectRange(s, 3, 6);
    s.dlg.boldState = 1;
    ASSERT_EQ(s.step([](qEqWriter& w) { return w.applyBold(); }), 1);
    EXPECT_EQ(s.w->style.valueAt(3), 4);
    EXPECT_EQ(s.w->style.valueAt(4), 14);
    EXPECT_EQ(s.w->style.valueAt(5), 6);
    s.w->undoStep();
    EXPECT_EQ(s.w->style.valueAt(3), 0);
    EXPECT_EQ(s.w->style.valueAt(4), 10);
    EXPECT_EQ(s.w->style.valueAt(5), 2);
    s.w->redoStep();
    EXPECT_EQ(s.w->style.valueAt(3), 4);
    EXPECT_EQ(s.w->style.valueAt(4), 14);
    EXPECT_EQ(s.w->style.valueAt(5), 6);
}

// The size of the logged block shows which form of record was written. Replay has to read both
// forms.
TEST(EqCommands, OnePositionLogsOneOldValueTwoLogAStretch) {
    Session s;
    s.type("abc");
    s.dlg.points = 18;
    selectRange(s, 3, 4);
    s.step([](qEqWriter& w) { return w.applySize(); });
    auto records = eqtest::loggedRecords(*s.w);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().kind, EU_SIZE);
    // Four bytes for the count and the new value, then two for the single old value.
    EXPECT_EQ(records.back().block.size(), 6u);
    // Position 3 now holds 150 percent from the first step, 18 points over a base of 12, while
    // position 4 still has 100. The old values differ, so the stretch needs two entries of three
    // bytes each.
    selectRange(s, 3, 5);
    s.dlg.points = 24;
    s.step([](qEqWriter& w) { return w.applySize(); });
    records = eqtest::loggedRecords(*s.w);
    EXPECT_EQ(records.back().kind, EU_SIZE);
    // Count and new, then the stretch: two entries (150 once, 100 once).
    EXPECT_EQ(records.back().block.size(), 4u + 2u + 2u * 3u);
}

// 200 does not fit a signed byte, so a log or replay that narrowed the size to one would bring
// back a negative number.
TEST(EqCommands, BaseSizeAbove127SurvivesUndoAndRedo) {
    Session s;
    s.type("ab");
    s.dlg.baseSizeValue = 200;
    ASSERT_EQ(s.step([](qEqWriter& w) { return w.applyBaseSize(); }), 1);
    EXPECT_EQ(s.w->baseSize, 200);
    const auto records = eqtest::loggedRecords(*s.w);
    ASSERT_EQ(records.back().kind, EU_BASE_SIZE);
    // The old size and then the new one, each as two bytes with the low byte first. Undo takes the
    // first pair and redo the second.
    EXPECT_EQ(records.back().block, (std::vector<unsigned char>{12, 0, 200, 0}));
    // Emptied so that the "baseSize 12" looked for below can only come from the undo, which must
    // update the dialog as well as the equation.
    s.dlg.calls.clear();
    s.w->undoStep();
    EXPECT_EQ(s.w->baseSize, 12);
    EXPECT_NE(std::find(s.dlg.calls.begin(), s.dlg.calls.end(), "baseSize 12"), s.dlg.calls.end());
    s.w->redoStep();
    EXPECT_EQ(s.w->baseSize, 200);
}

TEST(EqCommands, UndoOfAutoSpacingSetsTheOppositeOfTheLoggedValue) {
    eqtest::EnvGuard env;
    Session s;
    ASSERT_EQ(s.w->autoSpacing, 1);
    s.dlg.autoBox = 0;
    ASSERT_EQ(s.step([](qEqWriter& w) { return w.applyAutoSpacing(); }), 1);
    EXPECT_EQ(s.w->autoSpacing, 0);
    // The lowest bit of eqFlags mirrors autoSpacing, and the whole flag word is passed on to the
    // editor options. The three have to change together.
    EXPECT_EQ(s.w->eqFlags & 1, 0);
    EXPECT_EQ(eqEditorEnv().options.flags, s.w->eqFlags);
    const int synced = s.dlg.optionsSynced;
    s.w->undoStep();
    EXPECT_EQ(s.w->autoSpacing, 1);
    EXPECT_GT(s.dlg.optionsSynced, synced);
    // Inheriting the base size answers 1 only when the sizes differ.
    s.dlg.inheritBox = 0;
    EXPECT_EQ(s.step([](qEqWriter& w) { return w.applyInheritBaseSize(); }), 0);
    EXPECT_EQ(s.w->inheritBaseSize, 0);
    // Differs from the equation's own base size of 12, so turning inheritance on now has an effect
    // to report.
    s.w->docBaseSize = 10;
    s.dlg.inheritBox = 1;
    EXPECT_EQ(s.step([](qEqWriter& w) { return w.applyInheritBaseSize(); }), 1);
}

// Follows the settings from the dialog to the equation, to the shared editor options and into a
// newly made equation, then undoes them in the first equation.
TEST(EqCommands, OptionsReachTheEditorOptionsAndTheNextNewEquation) {
    eqtest::EnvGuard env;
    {
        Session s;
        s.dlg.standardFace = s.doc.info.fontTable.item(1).listIndex;
        s.dlg.greekFace = s.doc.info.fontTable.item(3).listIndex;
        s.dlg.spacing = 35;
        // The box value is one less than the length it stands for, so 7 is stored as 8.
        s.dlg.nameBox = 7;
        s.dlg.baseSizeValue = 14;
        EXPECT_EQ(s.step([](qEqWriter& w) { return w.applyOptions(); }), 1);
        // A step of its own, which is why two undo steps are needed at the end.
        EXPECT_EQ(s.step([](qEqWriter& w) { return w.applyBaseSize(); }), 1);
        EXPECT_EQ(s.w->standardFont, 1);
        EXPECT_EQ(s.w->greekFont, 3);
        EXPECT_EQ(s.w->lineSpacing, 35);
        EXPECT_EQ(s.w->maxNameLength, 8);
        const qEqEditorOptions& o = eqEditorEnv().options;
        // The editor options hold face names where the equation holds font table numbers.
        EXPECT_EQ(o.standardFace, s.doc.info.fontTable.item(1).name);
        EXPECT_EQ(o.greekFace, s.doc.info.fontTable.item(3).name);
        EXPECT_EQ(o.lineSpacing, 35);
        EXPECT_EQ(o.maxNameLength, 8);
        EXPECT_EQ(o.baseSize, 14);
        // Nothing changed: 0.
        EXPECT_EQ(s.step([](qEqWriter& w) { return w.applyOptions(); }), 0);
        // The next new equation starts with them.
        qTape none;
        // An empty tape gives the writer nothing to load, so its settings come from the editor
        // options. It shares the document's font table, so the face names lead back to the numbers
        // 1 and 3.
        qEqWriter next(none, s.doc.service->templates(), &s.doc.info);
        EXPECT_EQ(next.standardFont, 1);
        EXPECT_EQ(next.greekFont, 3);
        EXPECT_EQ(next.lineSpacing, 35);
        EXPECT_EQ(next.maxNameLength, 8);
        EXPECT_EQ(next.baseSize, 14);
        // Undo takes the settings back and reloads the Options tab.
        const int synced = s.dlg.optionsSynced;
        // The first undo takes back the base size and the second the options, in reverse order of
        // the edits.
        s.w->undoStep();
        s.w->undoStep();
        EXPECT_EQ(s.w->standardFont, 0);
        EXPECT_EQ(s.w->greekFont, 2);
        EXPECT_EQ(s.w->lineSpacing, 20);
        EXPECT_EQ(s.w->maxNameLength, 5);
        EXPECT_EQ(s.w->baseSize, 12);
        EXPECT_GT(s.dlg.optionsSynced, synced);
    }
}

// Each typed x is one step, and the thirty-first pushes the oldest out. The first x can no longer
// be undone and remains after thirty undo steps.
TEST(EqCommands, ThirtyOneStepsKeepThirty) {
    Session s;
    for (int i = 0; i < 31; ++i) s.type("x");
    int undone = 0;
    while (s.w->undoStep() > 0) ++undone;
    EXPECT_EQ(undone, 30);
    EXPECT_EQ(layers(*s.w), "{[1]{x}}");
    int redone = 0;
    while (s.w->redoStep() > 0) ++redone;
    EXPECT_EQ(redone, 30);
    // All 31 letters are back, and the braces and template mark around them take 5 positions,
    // which makes 36.
    EXPECT_EQ(s.w->textLength(), 6 + 30);
}

// The entry at the back of posRing records in viewValue2 which kind of step was made: 1 after the
// array is resized, 0 after bold. Undo must leave a correct tree in both cases.
TEST(EqCommands, StructuralStepsRebuildTheTreeOthersLocateTheSlot) {
    Session s;
    array3x3(s);
    s.dlg.columns = 4;
    s.dlg.rows = 3;
    ASSERT_EQ(s.step([](qEqWriter& w) { return w.applyArraySize(); }), 1);
    ASSERT_NE(s.w->posRing.entryBack(), nullptr);
    EXPECT_EQ(s.w->posRing.entryBack()->viewValue2, 1);
    // Position 8 is the letter a in the first cell, as a new column does not shift it.
    selectRange(s, 8, 9);
    s.dlg.boldState = 1;
    ASSERT_EQ(s.step([](qEqWriter& w) { return w.applyBold(); }), 1);
    EXPECT_EQ(s.w->posRing.entryBack()->viewValue2, 0);
    s.w->undoStep();
    EXPECT_EQ(eqedit::treeShape(s.w->tree), eqedit::freshShape(*s.w));
    // Takes back the resize, so the fourth column must go and the tree must match the 3 x 3 text
    // again.
    s.w->undoStep();
    EXPECT_EQ(layers(*s.w), "{[1]{{[29]#3#3{a}{b}{c}{d}{e}{f}{g}{h}{i}}}}");
    EXPECT_EQ(eqedit::treeShape(s.w->tree), eqedit::freshShape(*s.w));
}

// Every allocation of a structural command made to fail in turn: the
// command either does its whole work or leaves the before-bytes.
TEST(EqCommandFaults, FailuresLeaveTheBeforeBytes) {
    const char* structural[] = {"delete a character", "delete a whole fraction",
                                "delete at the end of a row joins the next", "backspace at a row's start joins it to the row before",
                                "joining the last two rows of a nested Rows dissolves it", "enter splits a row",
                                "enter in a numerator makes it a Rows template of two rows", "superscript",
                                "an array of 3 x 3 grown to 4 x 4", "delete a selection"};
    for (const char* name : structural) {
        const CommandCase* c = nullptr;
        for (const CommandCase& k : commandCases())
            if (std::string(k.name) == name) c = &k;
        // A name that is no longer in the table fails here instead of silently dropping its case.
        ASSERT_NE(c, nullptr) << name;
        SCOPED_TRACE(name);
        unsigned long long allocations = 0;
        std::vector<unsigned char> expected;
        {
            // A run without failures comes first, to learn how many allocations the command makes
            // and what bytes its full result has.
            Session s;
            c->setup(s);
            s.lay();
            // Counted after the setup and layout, so only allocations made within the step are
            // included.
            const unsigned long long before = qMemAllocationCount();
            ASSERT_EQ(s.step(c->run), 1);
            allocations = qMemAllocationCount() - before;
            expected = bytesOf(*s.w);
        }
        ASSERT_GT(allocations, 0u);
        // With five allocations, k runs from 0 to 4. Each round builds a new Session, so that no
        // failure is tested on top of what an earlier one left.
        for (unsigned long long k = 0; k < allocations; ++k) {
            SCOPED_TRACE(k);
            Session s;
            c->setup(s);
            s.lay();
            const std::vector<unsigned char> before = bytesOf(*s.w);
            int result = 0;
            {
                // Covers the command alone. The scope ends before the checks, which need memory
                // themselves.
                qMemFailureScope fail(long(k), 1);
                result = s.step(c->run);
            }
            // A command may get through a failed allocation and still answer 1, but then its bytes
            // must equal those of the undisturbed run. A half-done edit matches neither branch.
            if (result) {
                EXPECT_EQ(eqedit::firstDifference(bytesOf(*s.w), expected), "same");
            } else {
                EXPECT_EQ(eqedit::firstDifference(bytesOf(*s.w), before), "same");
                // Rolling back a failed command must not leave its step behind as something to
                // redo.
                EXPECT_EQ(s.w->canRedo(), 0);
            }
            // Checked first because the shape comparison walks the tree from its root.
            ASSERT_TRUE(s.w->tree && s.w->tree->root);
            EXPECT_EQ(eqedit::treeShape(s.w->tree), eqedit::freshShape(*s.w));
        }
    }
}

}  // namespace
