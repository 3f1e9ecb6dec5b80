// Long random sessions on the real program pane, driven by key events and
// the Edit commands, with blocks folded and unfolded among the edits: after
// every step the block marks obey their rules, every fold covers exactly the
// block that opens on its header, and neither the caret nor an end of the
// selection stands on a line hidden in a fold. Fixed seeds, so a failure is
// found again by every run.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "editors/panes/qeditor.h"
#include "prog_test_util.h"

namespace {

class ProgSessionTest : public ProgFixtureOf<qEditor>, public ::testing::TestWithParam<int> {
protected:
    ProgSessionTest() : ProgFixtureOf<qEditor>(0, 400, 16 * 12 + 4) {}

    // What is wrong with the editor's state now; empty when nothing is.
    std::string broken() {
        int bad = -1;
        if (!ed->marksAreConsistent(&bad)) return "marks broken at line " + std::to_string(bad);
        const int lines = ed->lineCount();
        qFoldList& f = ed->foldList;
        if (!f.isValidFor(lines)) return "fold list does not fit the text";
        for (int i = 0; i < f.foldCount; ++i) {
            const int h = f.folds[i].first, n = f.folds[i].second;
            const std::string head = ed->lineText(h);
            const int p = ed->markPrefixLength(h);
            const std::string where = "fold (" + std::to_string(h) + ", " + std::to_string(n) + ")";
            if (p < 2 || head[std::size_t(p - 1)] != BLOCK_BEGIN) return where + " on a line that opens no block";
            int e = h + 1;
            while (e < lines && !(ed->markPrefixLength(e) >= p && ed->lineText(e)[std::size_t(p - 1)] == BLOCK_END))
                ++e;
            if (e != h + n) return where + " but its block ends at " + std::to_string(e);
        }
        auto hidden = [&](int line) { return line < lines && f.isInFold(line) && !f.foldLengthAt(line); };
        if (hidden(ed->caretLine)) return "caret on hidden line " + std::to_string(ed->caretLine);
        if (!ed->selectionEmpty() && (hidden(ed->selStartLine) || hidden(ed->selEndLine)))
            return "selection end on a hidden line";
        return {};
    }

    std::string dump() {
        std::ostringstream s;
        for (int i = 0; i < ed->lineCount(); ++i) {
            s << i << ": ";
            for (char c : ed->lineText(i)) {
                if (c >= 16 && c <= 21) s << "OFMIBE"[c - 16];  // O on, F off, M mid, I one, B begin, E end
                else s << c;
            }
            s << (ed->foldList.foldLengthAt(i) ? "   [folded " + std::to_string(ed->foldList.foldLengthAt(i)) + "]" : "")
              << "\n";
        }
        return s.str();
    }
};

// The starting text: mark prefix (spelled with letters) and text per line.
const char* const kStart[][2] = {
    {"OB", "function f"}, {"OM", "a = 1"}, {"OMOB", "if a"}, {"OMOM", "b = 2"}, {"OMOE", "end"},
    {"OM", ""},           {"OMO1", "c = 3"}, {"OE", "end"}, {"", ""},             {"O1", "x = 4"},
    {"", ""},             {"OB", "p"},     {"OE", "q"},       {"", ""},           {"FB", "disabled"},
    {"FM", "d = 5"},      {"FE", "d = 6"}, {"", ""},          {"", "y = 7"},      {"OB", "r"},
    {"OM", "s"},          {"OE", "t"},     {"", "last"},
};

TEST_P(ProgSessionTest, FoldsAndMarksStayConsistentAfterEveryStep) {
    std::string text;
    for (const auto& l : kStart) text += marks(l[0]) + l[1] + "\n";
    setText(text.substr(0, text.size() - 1));
    ASSERT_EQ(broken(), "");
    std::mt19937 rng{uint32_t(GetParam())};
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    std::vector<std::string> log;
    for (int step = 0; step < 150; ++step) {
        const std::string before = dump();
        const std::string selection = ed->selectionEmpty() ? std::string("none")
                                                            : std::to_string(ed->selStartLine) + ":" + std::to_string(ed->selStartColumn) +
                                                                  " to " + std::to_string(ed->selEndLine) + ":" + std::to_string(ed->selEndColumn);
        std::string what;
        const int r = pick(100);
        if (r < 30) {
            const int k[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End};
            const int i = pick(6);
            key(k[i]);
            what = std::string("move ") + "UDLRHE"[i];
        } else if (r < 55) {
            const int k[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_End};
            const int i = pick(5);
            key(k[i], Qt::ShiftModifier);
            what = std::string("shift ") + "UDLRE"[i];
        } else if (r < 67) {
            key(Qt::Key_Delete);
            what = "Delete";
        } else if (r < 72) {
            key(Qt::Key_Backspace);
            what = "Backspace";
        } else if (r < 77) {
            ed->doEditCommand(qCmdBlock);
            what = "Block";
        } else if (r < 87) {
            ed->doEditCommand(qCmdFold);
            what = "Fold";
        } else if (r < 91) {
            ed->doEditCommand(qCmdDeleteLine);
            what = "Delete Line";
        } else if (r < 96) {
            ed->doEditCommand(qCmdUndo);
            what = "Undo";
        } else if (r < 98) {
            ed->doEditCommand(qCmdRedo);
            what = "Redo";
        } else if (r < 99) {
            key(Qt::Key_Return);
            what = "Enter";
        } else {
            type("z");
            what = "type z";
        }
        log.push_back(what + " -> caret (" + std::to_string(caretRow()) + ", " + std::to_string(caretCol()) + ")");
        const std::string b = broken();
        if (!b.empty()) {
            std::string steps;
            for (std::size_t i = log.size() > 8 ? log.size() - 8 : 0; i < log.size(); ++i) steps += log[i] + "\n";
            FAIL() << "seed " << GetParam() << " step " << step << ": " << b << "\nlast steps:\n"
                   << steps << "text before the step (selection " << selection << "):\n" << before
                   << "text after it:\n" << dump();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ProgSessionTest, ::testing::Range(1, 31));

}  // namespace
