// Long random editing sessions on a laid-out equation (fixed seeds): after
// every command the record passes its check, the layout tree equals a
// fresh build from the text, the caret stands inside its slot and the
// selection inside one slot; at the end Undo of every step gives the
// opening state and Redo of every step (laid out after each, as the dialog
// lays out after Redo) the closing state, byte for byte. TAV_EQ_SEEDS=400
// runs seeds 7 to 399 as well.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "equations/qequationrecord.h"
#include "tests/equations_display/eqedit_helpers.h"

namespace {

using eqedit::Session;

// Both layers, the ten stored runs per position and the settings, byte
// for byte (the italic that the layout finds for a letter of automatic
// style included).
std::string stateOf(qEqWriter& w) {
    std::string s = eqedit::layers(w) + "|";
    for (int p = 0; p < w.textLength(); ++p) {
        const int st = w.style.valueAt(p);
        s += std::to_string(w.offsetX.valueAt(p)) + "," + std::to_string(w.offsetY.valueAt(p)) + "," +
             std::to_string(w.fontNumber.valueAt(p)) + "," + std::to_string(w.sizePercent.valueAt(p)) + "," +
             std::to_string(st) + "," + std::to_string(w.mode.valueAt(p));
        for (const auto& h : w.hats) s += "," + std::to_string(h.valueAt(p));
        s += " ";
    }
    return s + "|" + std::to_string(w.baseSize) + "," + std::to_string(w.lineSpacing) + "," +
           std::to_string(w.maxNameLength) + "," + std::to_string(w.standardFont) + "," + std::to_string(w.greekFont);
}

void checkInvariants(qEqWriter& w) {
    ASSERT_TRUE(w.isValid());
    ASSERT_TRUE(checkEquationText(w.layer(0), w.layer(1), w.textLength())) << eqedit::layers(w);
    ASSERT_EQ(eqedit::treeShape(w.tree), eqedit::freshShape(w)) << eqedit::layers(w);
    qEqGroup* slot = w.tree->current;
    ASSERT_NE(slot, nullptr);
    const int16_t keep = w.caret;
    slot->skip(w);
    const int end = w.caret;
    w.caret = keep;
    EXPECT_GT(w.caret, slot->position) << eqedit::layers(w);
    EXPECT_LE(w.caret, end) << eqedit::layers(w);
    // The runs cover the text.
    EXPECT_TRUE(w.style.coversExactly(w.textLength()));
    EXPECT_TRUE(w.layoutA.coversExactly(w.textLength()));
}

TEST(EqEditSession, RandomSessionsKeepEveryInvariantAndUndoWhole) {
    // Seed 30 deletes at a slot start whose mark holds other attributes than
    // its first character (Undo once gave the mark the character's).
    std::vector<unsigned> seeds = {1u, 2u, 3u, 4u, 5u, 6u, 30u};
    if (const char* n = std::getenv("TAV_EQ_SEEDS")) for (unsigned k = 7; k < unsigned(std::atoi(n)); ++k) seeds.push_back(k);
    for (unsigned seed : seeds) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        Session s;
        qEqWriter& w = *s.w;
        const std::string opening = stateOf(w);
        std::vector<unsigned char> clip;
        int steps = 0;
        for (int op = 0; op < 120 && steps < 28; ++op) {
            const int pick = int(rng() % 16);
            switch (pick) {
            case 0:
            case 1: s.type(std::string(1, char('a' + rng() % 26))); break;
            case 2: s.type("+"); break;
            case 3: s.step([](qEqWriter& e) { return e.insertTemplate(EQT_FRACTION, 1, 0, 0, nullptr); }); break;
            case 4: s.step([](qEqWriter& e) { return e.insertSuperscript(); }); break;
            case 5: {
                const unsigned char params[2] = {2, 2};
                s.step([&](qEqWriter& e) { return e.insertTemplate(EQT_ARRAY, 1, 4, 2, params); });
                break;
            }
            case 6: s.step([](qEqWriter& e) { return e.newRow(); }); break;
            case 7: s.step([](qEqWriter& e) { return e.deleteForward(); }); break;
            case 8: s.step([](qEqWriter& e) { return e.deleteBackward(); }); break;
            case 9: {
                const int move = int(rng() % 6);
                if (move == 0) w.moveLeft(int(rng() % 2));
                if (move == 1) w.moveRight(int(rng() % 2));
                if (move == 2) w.moveUp();
                if (move == 3) w.moveDown();
                if (move == 4) w.moveToSlotStart(int(rng() % 2));
                if (move == 5) w.moveToSlotEnd(int(rng() % 2));
                break;
            }
            case 10: {
                int32_t r[4];
                w.selectSlot(r);
                if (rng() % 2) {
                    s.step([&](qEqWriter& e) { return e.deleteSelection(r); });
                } else if (w.selAnchor != w.selEnd) {
                    qTape tape;
                    int from = 0, to = 0;
                    w.selectionRange(from, to);
                    w.writeClipBlock(tape, from, to);
                    clip.assign(tape.buffer(), tape.buffer() + tape.position());
                }
                w.clearSelection(r);
                break;
            }
            case 11:
                if (!clip.empty())
                    s.step([&](qEqWriter& e) { return e.pasteClipBlock(clip.data(), clip.size(), nullptr); });
                break;
            case 12: {
                int32_t r[4];
                w.selectSlot(r);
                s.dlg.boldState = int(rng() % 2);
                s.step([](qEqWriter& e) { return e.applyBold(); });
                s.dlg.points = 8 + int(rng() % 20);
                s.step([](qEqWriter& e) { return e.applySize(); });
                w.clearSelection(r);
                break;
            }
            case 13:
                s.dlg.rows = 1 + int(rng() % 3);
                s.dlg.columns = 1 + int(rng() % 3);
                s.step([](qEqWriter& e) { return e.applyArraySize(); });
                break;
            case 14: {
                const int x = int(rng() % 400), y = int(rng() % 200);
                w.caretToPoint(x, y);
                break;
            }
            default: {
                int32_t r[4];
                w.selectAll(r);
                if (rng() % 4 == 0) s.step([&](qEqWriter& e) { return e.deleteSelection(r); });
                w.clearSelection(r);
                break;
            }
            }
            s.lay();
            // The steps Undo can take back (the ring keeps 30).
            steps = (w.posRing.current - w.posRing.oldest + w.posRing.highestIndex + 1) % (w.posRing.highestIndex + 1);
            ASSERT_NO_FATAL_FAILURE(checkInvariants(w)) << "op " << op << " pick " << pick;
            if (HasFailure()) return;
        }
        const std::string closing = stateOf(w);
        int undone = 0;
        while (w.undoStep() > 0) {
            ++undone;
            ASSERT_NO_FATAL_FAILURE(checkInvariants(w));
        }
        EXPECT_EQ(stateOf(w), opening) << undone << " of " << steps;
        int redone = 0;
        // The dialog lays the equation out after every Redo, as after every
        // command.
        while (w.redoStep() > 0) {
            ++redone;
            s.lay();
            ASSERT_NO_FATAL_FAILURE(checkInvariants(w));
        }
        EXPECT_EQ(redone, undone);
        EXPECT_EQ(stateOf(w), closing);
    }
}

}  // namespace
