// Long random editing sessions on a full writer against a plain model of
// the same equation (one vector per layer and per attribute): after every
// primitive the layers, every run position by position, the caret and the
// layout tree (against a fresh parse) agree with the model. At the end the
// writer's own records, each taken back by its exact inverse while the
// line store undoes its text, give back the record of every earlier step
// and finally the opening record, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "equations/qeqcharkind.h"
#include "equations/qeqgrouplist.h"
#include "equations/qequndoop.h"
#include "eqtext_builder.h"
#include "eqwriter_helpers.h"

namespace {

using eqtest::Bytes;

// The attributes of one position.
struct Attr {
    // These defaults are the values the session expects at the five positions of a fresh writer;
    // offsets and accents also start from them at each insertion.
    int16_t offX = 0, offY = 0, font = -1, size = 100;
    uint8_t style = 1, mode = 0;
    // Accents fill from index 0 up without gaps, and 0 marks a free place.
    uint8_t hats[4] = {0, 0, 0, 0};
};

// The plain model: what each primitive does, position by position.
struct Model {
    // The three vectors keep the same length, so one index is one text position in all of them.
    std::vector<uint8_t> chars, kinds;
    std::vector<Attr> attrs;
    int caret = 3;

    // The opening equation: an outer template at 0 with its head at 1, and one empty slot opened
    // at 2 and closed at 3, before the template's own closing mark at 4. The caret at 3 therefore
    // stands inside the slot.
    Model() {
        chars = {30, 1, 30, 31, 31};
        kinds = {30, 33, 30, 31, 31};
        attrs.assign(5, Attr());
    }
    int size() const { return int(chars.size()); }

    // Font, size, style and mode of the position before pos (the first at
    // 0); offsets and accents start at 0.
    Attr inherited(int pos) const {
        const Attr& a = attrs[std::size_t(pos > 0 ? pos - 1 : 0)];
        Attr n;
        n.font = a.font;
        n.size = a.size;
        n.style = a.style;
        n.mode = a.mode;
        return n;
    }
    static void copyFormat(Attr& to, const Attr& from) {
        to.font = from.font;
        to.size = from.size;
        to.style = from.style;
        to.mode = from.mode;
    }
    // Leaves the caret alone; the callers move it once everything is in.
    void insertAt(int pos, uint8_t ch, uint8_t kind, const Attr& a) {
        chars.insert(chars.begin() + pos, ch);
        kinds.insert(kinds.begin() + pos, kind);
        attrs.insert(attrs.begin() + pos, a);
    }
    // A Math character without a dialog.
    void type(uint8_t ch, uint8_t kind, int font) {
        Attr a = inherited(caret);
        a.font = int16_t(font);
        a.size = 100;
        a.style = uint8_t(a.style | 1);
        a.mode = 0;
        // An opening mark carries the format of the first item of its slot, so typing right behind
        // the mark changes the mark too.
        if (caret > 0 && kinds[std::size_t(caret - 1)] == EQK_OPEN) copyFormat(attrs[std::size_t(caret - 1)], a);
        insertAt(caret, ch, kind, a);
        ++caret;
    }
    // Builds the whole group as two byte rows and then inserts it. With the caret at 3, two slots,
    // no parameters and main slot 0, the seven positions 3 to 9 are mark, head, two empty slots of
    // two marks each and the closing mark; the first slot opens at 5 and the caret ends at 6.
    void insertTemplate(int code, int variant, int slots, const std::vector<uint8_t>& params) {
        const int c = caret;
        // Taken before anything is inserted, because the position before the caret supplies the
        // surrounding format.
        const Attr x = inherited(c);
        Attr h = x;
        h.font = -1;
        h.size = 100;
        h.style = uint8_t(x.style | 1);
        h.mode = 0;
        std::vector<uint8_t> ch{30, uint8_t(variant)}, kd{30, uint8_t(EQK_HEAD_FIRST + code)};
        for (uint8_t p : params) {
            ch.push_back(p);
            kd.push_back(EQK_PARAM);
        }
        const int firstSlot = c + int(ch.size());
        for (int i = 0; i < slots; ++i) {
            ch.insert(ch.end(), {30, 31});
            kd.insert(kd.end(), {30, 31});
        }
        ch.push_back(31);
        kd.push_back(31);
        // Only the final closing mark keeps the surrounding format x. Text typed behind the
        // template inherits from that mark and so continues as before, while all positions inside
        // get the reset format h.
        for (std::size_t i = 0; i < ch.size(); ++i) insertAt(c + int(i), ch[i], kd[i], i + 1 == ch.size() ? x : h);
        const int main = qEqTemplateInfoOf(code).mainSlot;
        // Each empty slot takes two positions, and the 1 steps past its opening mark. Main slot 1
        // with the first slot at 5 gives 5 + 2 + 1 = 8. Without slots the caret goes behind the
        // template.
        caret = slots > 0 ? firstSlot + 2 * (slots > 1 ? main : 0) + 1 : c + int(ch.size());
    }
    void erase(int count) {
        const int c = caret;
        chars.erase(chars.begin() + c, chars.begin() + c + count);
        kinds.erase(kinds.begin() + c, kinds.begin() + c + count);
        attrs.erase(attrs.begin() + c, attrs.begin() + c + count);
        // When the slot still has content, its opening mark takes the format of the item that is
        // now first. An emptied slot keeps the mark's old format.
        if (c > 0 && kinds[std::size_t(c - 1)] == EQK_OPEN && kinds[std::size_t(c)] != EQK_CLOSE)
            copyFormat(attrs[std::size_t(c - 1)], attrs[std::size_t(c)]);
    }
    void addHat(int pos, uint8_t code) {
        if (pos <= 0) return;
        const int k = kinds[std::size_t(pos - 1)], ch = chars[std::size_t(pos - 1)];
        // Template marks, heads and parameters take no accent, nor do characters below 32 other
        // than 17 and 18; the call then changes nothing.
        if (k < EQK_OPERATOR || k > EQK_SYMBOL || (ch < 32 && ch != 17 && ch != 18)) return;
        Attr& a = attrs[std::size_t(pos - 1)];
        // With all four places taken the new accent replaces the last: adding 7 turns 2 5 0 0 into
        // 2 5 7 0, but 1 2 3 4 into 1 2 3 7.
        int level = 3;
        for (int i = 0; i < 4; ++i)
            if (a.hats[i] == 0) {
                level = i;
                break;
            }
        a.hats[level] = code;
    }
    bool removeHat(int pos) {
        if (pos <= 0) return false;
        Attr& a = attrs[std::size_t(pos - 1)];
        int level = -1;
        // Finds the last accent before the first free place, so accents come off in the reverse
        // order of their adding; false means there was none.
        for (int i = 0; i < 4 && a.hats[i]; ++i) level = i;
        if (level < 0) return false;
        a.hats[level] = 0;
        return true;
    }
    // Positions inside a slot (not in a template's head, parameters or
    // between its slots), where the caret may stand.
    std::vector<int> caretPlaces() const {
        std::vector<int> places;
        // Groups alternate on the way down: a group directly in a slot is a template (T), a group
        // directly in a template is a slot (S). The outermost group is a template.
        std::vector<char> stack;
        for (int p = 0; p < size(); ++p) {
            // Tested before the mark at p is handled, because a caret at p stands in front of it.
            // A slot's closing mark thus counts as a place, which gives even an empty slot one and
            // keeps the result from being empty.
            if (p > 0 && !stack.empty() && stack.back() == 'S') places.push_back(p);
            if (kinds[std::size_t(p)] == EQK_OPEN) {
                stack.push_back(stack.empty() || stack.back() == 'S' ? 'T' : 'S');
            } else if (kinds[std::size_t(p)] == EQK_CLOSE) {
                stack.pop_back();
            }
        }
        return places;
    }
    // The end of the group opened at pos, plus one.
    int groupEnd(int pos) const {
        // Counts marks by kind, not by character, since a parameter or variant byte may have the
        // same value as a mark.
        int depth = 0;
        for (int p = pos; p < size(); ++p) {
            if (kinds[std::size_t(p)] == EQK_OPEN) ++depth;
            if (kinds[std::size_t(p)] == EQK_CLOSE && --depth == 0) return p + 1;
        }
        return size();
    }
};

// Takes each of the writer's records back by its exact inverse, so that the
// log alone shows it held what the change lost.
class InverseReplayWriter : public qEqWriter {
public:
    using qEqWriter::qEqWriter;
    int replayed = 0;

    // Called while the line store undoes a step. It restores only the attribute runs, the text
    // being the line store's part, and each case reads its record in the order the fields were
    // written.
    void undoCustomOp(int kind, int line, int pos, const char* data, int length) override {
        ASSERT_EQ(line, 0);
        ++replayed;
        qTape t(data, uint32_t(length));
        int16_t count = 0;
        // All twelve runs must shrink by the same count, or they would no longer cover the same
        // positions.
        auto removeAll = [&](int n) {
            ASSERT_TRUE(offsetX.remove(pos, n) && offsetY.remove(pos, n) && layoutA.remove(pos, n) &&
                        layoutB.remove(pos, n) && fontNumber.remove(pos, n) && sizePercent.remove(pos, n) &&
                        style.remove(pos, n) && mode.remove(pos, n) && hats[0].remove(pos, n) &&
                        hats[1].remove(pos, n) && hats[2].remove(pos, n) && hats[3].remove(pos, n));
        };
        switch (kind) {
        case EU_RUNS_INSERTED:
        case EU_RUNS_INHERITED:
            t.readInt16(count);
            removeAll(count);
            break;
        case EU_MARK_RESET:
            // Two bytes each for font and size, one each for style and mode.
            ASSERT_EQ(length, 6);
            ASSERT_TRUE(fontNumber.restoreValueAt(t, pos) && sizePercent.restoreValueAt(t, pos) &&
                        style.restoreValueAt(t, pos) && mode.restoreValueAt(t, pos));
            break;
        case EU_RUNS_REMOVED:
            t.readInt16(count);
            // A single position has a record of fixed size, whereas a longer range is stored as
            // runs and needs the other reader.
            if (count <= 1) {
                ASSERT_EQ(length, 2 + EQ_SAVED_ATTRIBUTES_SIZE);
                ASSERT_TRUE(insertSavedAttributesAt(t, pos));
            } else {
                ASSERT_TRUE(insertSavedAttributeRange(t, pos, false));
            }
            // The layout runs are filled with zeros separately, so that they grow by as many
            // positions as the restored ones.
            ASSERT_TRUE(layoutA.insert(pos, 0, count < 1 ? 1 : count) && layoutB.insert(pos, 0, count < 1 ? 1 : count));
            break;
        case EU_MODE:
        case EU_FONT:
        case EU_SIZE: {
            t.readInt16(count);
            // The field after the count is not needed for going back; skipping it brings the tape
            // to the old values. Its width is one byte for the mode and two for font and size.
            t.skip(kind == EU_MODE ? 1 : 2);
            if (kind == EU_MODE) {
                ASSERT_TRUE(count <= 1 ? mode.restoreValueAt(t, pos) : mode.restoreRange(t, pos));
            } else {
                qRunLen<int16_t>& run = kind == EU_FONT ? fontNumber : sizePercent;
                ASSERT_TRUE(count <= 1 ? run.restoreValueAt(t, pos) : run.restoreRange(t, pos));
            }
            break;
        }
        case EU_STYLE:
            t.readInt16(count);
            // Two bytes are skipped here although the style run itself holds single bytes.
            t.skip(2);
            ASSERT_TRUE(count <= 1 ? style.restoreValueAt(t, pos) : style.restoreRange(t, pos));
            break;
        case EU_HAT: {
            ASSERT_EQ(length, 3);
            const auto* b = reinterpret_cast<const unsigned char*>(data);
            // The first byte picks the accent level and the second is the old value for this one
            // position.
            ASSERT_TRUE(hats[b[0] & 3].set(pos, b[1], 1));
            break;
        }
        default: FAIL() << "kind " << kind;
        }
        ASSERT_TRUE(t.good());
    }
};

// Reads value by value, so two runs split differently but equal at every position compare as
// equal.
template <class T> std::vector<int> expand(const qRunLen<T>& run, int n) {
    std::vector<int> v;
    for (int p = 0; p < n; ++p) v.push_back(run.valueAt(p));
    return v;
}

void expectAsModel(qEqWriter& w, const Model& m) {
    const int n = m.size();
    // The lengths come first and are fatal, because the loops below index the model by the
    // writer's positions.
    ASSERT_EQ(w.textLength(), n);
    ASSERT_EQ(w.lineLength(1), n);
    for (int p = 0; p < n; ++p) {
        ASSERT_EQ(w.charAtPos(p), m.chars[std::size_t(p)]) << p;
        ASSERT_EQ(w.kindAt(p), m.kinds[std::size_t(p)]) << p;
    }
    ASSERT_EQ(w.caret, m.caret);
    auto field = [&](auto get) {
        std::vector<int> v;
        for (const Attr& a : m.attrs) v.push_back(get(a));
        return v;
    };
    EXPECT_EQ(expand(w.offsetX, n), field([](const Attr& a) { return int(a.offX); }));
    EXPECT_EQ(expand(w.offsetY, n), field([](const Attr& a) { return int(a.offY); }));
    EXPECT_EQ(expand(w.fontNumber, n), field([](const Attr& a) { return int(a.font); }));
    EXPECT_EQ(expand(w.sizePercent, n), field([](const Attr& a) { return int(a.size); }));
    EXPECT_EQ(expand(w.style, n), field([](const Attr& a) { return int(a.style); }));
    EXPECT_EQ(expand(w.mode, n), field([](const Attr& a) { return int(a.mode); }));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(expand(w.hats[i], n), field([i](const Attr& a) { return int(a.hats[i]); }));
    // The model has no values for the two layout runs; of them only the covered length is checked.
    for (const qRunLen<int16_t>* r : {&w.offsetX, &w.offsetY, &w.fontNumber, &w.sizePercent, &w.layoutA, &w.layoutB})
        EXPECT_TRUE(r->coversExactly(n));
    for (const qRunLen<uint8_t>* r : {&w.style, &w.mode, &w.hats[0], &w.hats[1], &w.hats[2], &w.hats[3]})
        EXPECT_TRUE(r->coversExactly(n));
    // The tree kept step by step is the tree parsed afresh.
    const int16_t caret = w.caret;
    qEqGroupList fresh;
    ASSERT_TRUE(fresh.build(w, caret));
    // The caret is put back after the parse, so that the check leaves the session where it was.
    w.caret = caret;
    // Position and level of each group in depth-first order; equal lists mean equal groups in
    // equal order.
    std::vector<std::pair<int, int>> a, b;
    for (qEqGroup* g = w.tree->root; g; g = eqNextInTree(g, w.tree->root)) a.push_back({g->position, g->level()});
    for (qEqGroup* g = fresh.root; g; g = eqNextInTree(g, fresh.root)) b.push_back({g->position, g->level()});
    EXPECT_EQ(a, b);
    ASSERT_NE(w.tree->current, nullptr);
    EXPECT_EQ(w.tree->current->position, fresh.current->position);
}

int sessionRingEntries(const qEqWriter& w) {
    const int slots = w.posRing.highestIndex + 1;
    // Adding the slot count keeps the difference from going negative after a wrap: with 32 slots,
    // current 2 and oldest 30 give 4.
    return (w.posRing.current - w.posRing.oldest + slots) % slots;
}

void runSession(uint32_t seed) {
    std::mt19937 rng(seed);
    // A plain remainder draws the same numbers for a seed with every standard library, which the
    // distribution classes do not promise. n must be positive.
    auto pick = [&rng](int n) { return int(rng() % uint32_t(n)); };
    qTape none;
    InverseReplayWriter w(none, nullptr, nullptr);
    Model m;
    // history[0] is the opening record and history[k] the record after k logged steps.
    std::vector<Bytes> history{eqtest::recordOf(w)};
    // Each step that closes with something logged is one Undo later.
    auto begin = [&](int code) {
        // Typing and single deletions leave their step open, so a new begin may close the one
        // before. The record is taken ahead of the call, as it belongs to that closed step.
        const int before = sessionRingEntries(w);
        const Bytes now = eqtest::recordOf(w);
        w.beginEditStep(code);
        if (sessionRingEntries(w) > before) history.push_back(now);
    };
    auto end = [&] {
        // A step that logged nothing adds no ring entry and must add no history either, or the two
        // would drift apart.
        const int before = sessionRingEntries(w);
        w.endEditStep();
        if (sessionRingEntries(w) > before) history.push_back(eqtest::recordOf(w));
    };
    for (int op = 0; op < 120 && sessionRingEntries(w) < 24; ++op) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " op " + std::to_string(op));
        const int kindOfOp = pick(10);
        if (kindOfOp <= 3) {
            // Typing, Math mode, a character of every kind.
            const int kind = EQK_OPERATOR + pick(7);
            const int font = kind == EQK_SYMBOL ? pick(4) - 1 : -1;
            int ch = kind == EQK_TAB ? EQ_TAB_CHAR : (kind == EQK_SPACE ? 1 + pick(4) : 'a' + pick(26));
            if (kind == EQK_SYMBOL && font < 0 && ch == 'l') ch = 'm';
            begin(43);
            int r = 0;
            switch (kind) {
            case EQK_OPERATOR: r = w.insertOperator(ch); break;
            case EQK_DIGIT: r = w.insertDigit(ch); break;
            case EQK_VARIABLE: r = w.insertVariable(ch); break;
            // The second, random argument is not passed to the model, so nothing compared
            // afterwards may depend on it.
            case EQK_GREEK: r = w.insertGreek(ch, pick(2)); break;
            case EQK_SYMBOL: r = w.insertSymbol(ch, font, pick(2)); break;
            case EQK_SPACE: r = w.insertSpace(ch); break;
            default: r = w.insertTab(ch); break;
            }
            ASSERT_EQ(r, 1);
            m.type(uint8_t(ch), uint8_t(kind), font);
        } else if (kindOfOp == 4) {
            const std::vector<int> places = m.caretPlaces();
            m.caret = places[std::size_t(pick(int(places.size())))];
            w.caret = int16_t(m.caret);
            // Setting the caret alone would leave the tree's current group in the old slot.
            w.tree->locate(w, m.caret);
        } else if (kindOfOp == 5 && m.size() < 400) {
            const int code = 1 + pick(EQT_COUNT - 1);
            const std::vector<int> variants = eqtest::paletteVariants(code);
            const int variant = variants[std::size_t(pick(int(variants.size())))];
            std::vector<uint8_t> params;
            // Stays 0 for codes with a fixed number of slots; the model then looks the number up
            // itself.
            int slots = 0;
            if (code == EQT_ARRAY || code == EQT_SMALL_ARRAY) {
                params = {uint8_t(1 + pick(3)), uint8_t(1 + pick(3))};
                slots = params[0] * params[1];
            } else if (code == EQT_ROWS) {
                slots = 1 + pick(3);
            }
            begin(0);
            ASSERT_EQ(w.insertTemplate(code, variant, slots, int(params.size()), params.data()), 1);
            end();
            m.insertTemplate(code, variant, slots ? slots : eqtest::fixedSlots(code), params);
        } else if (kindOfOp == 6) {
            // Backspace over a character.
            const int k = m.caret > 0 ? m.kinds[std::size_t(m.caret - 1)] : 0;
            // Nothing has been changed yet, so the comparison can be skipped.
            if (k < EQK_OPERATOR) continue;
            begin(8);
            // deleteChars removes forward from the caret, so a backspace first steps back in both
            // writer and model.
            w.caret = int16_t(w.caret - 1);
            --m.caret;
            ASSERT_EQ(w.deleteChars(1), 1);
            m.erase(1);
        } else if (kindOfOp == 7) {
            // Forward delete of a character, or of a whole template (the
            // command then parses the tree again).
            const int k = m.kinds[std::size_t(m.caret)];
            if (k >= EQK_OPERATOR) {
                begin(127);
                ASSERT_EQ(w.deleteChars(1), 1);
                m.erase(1);
            } else if (k == EQK_OPEN) {
                // Caret places lie inside slots, so an opening mark at the caret starts a
                // template, and the count runs through its closing mark.
                const int count = m.groupEnd(m.caret) - m.caret;
                begin(0);
                ASSERT_EQ(w.deleteChars(count), 1);
                end();
                m.erase(count);
                ASSERT_TRUE(w.rebuildTree(m.caret));
                w.caret = int16_t(m.caret);
            } else {
                continue;
            }
        } else if (kindOfOp == 8) {
            // Codes start at 1 because 0 means a free accent place.
            const int code = 1 + pick(8);
            begin(0);
            ASSERT_EQ(w.addHat(w.caret, code), 1);
            end();
            m.addHat(m.caret, uint8_t(code));
        } else {
            // Reached by 9, and also by 5 once the equation has 400 positions or more.
            begin(0);
            ASSERT_EQ(w.removeHat(w.caret), m.removeHat(m.caret) ? 1 : 0);
            end();
        }
        expectAsModel(w, m);
        // A fatal failure in expectAsModel only leaves that function, so the session has to stop
        // itself here.
        if (::testing::Test::HasFatalFailure()) return;
    }
    // Closes a step that typing or a deletion left open, so that its record joins the history.
    end();
    ASSERT_GE(history.size(), 2u);
    ASSERT_EQ(int(history.size()) - 1, sessionRingEntries(w));
    // Every step back, by the records and the line store's text alone.
    for (std::size_t k = history.size() - 1; k > 0; --k) {
        ASSERT_TRUE(w.ops->canUndo());
        // The qualified call bypasses any override in the writer; attributes can come back only
        // through undoCustomOp above.
        w.qTextStream::undo();
        ASSERT_EQ(eqtest::recordOf(w), history[k - 1]) << "seed " << seed << " undoing step " << k;
    }
    EXPECT_FALSE(w.ops->canUndo());
    EXPECT_GT(w.replayed, 0);
}

TEST(EqSession, RandomEditsFollowThePlainModelAndTheirRecordsTakeThemBack) {
    eqtest::EnvGuard env;
    // The seed appears in every trace, so a failing session can be run again alone.
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        runSession(seed);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
