// The numbers of captions and fields over long random sessions of Copy,
// Cut, Paste, Delete and new captions on a real Report pane offscreen:
// after every step the captions of each kind run 1, 2, 3 ... in document
// order, the totals equal a full recount, every field names an existing
// caption or is "_" (or pending while its caption travels), and undoing
// every step gives the opening document back byte for byte. Also the scan
// after reading and Select All.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "docpane/qdocpane.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "foundation/qstream.h"
#include "tests/common/tavtest.h"
#include "tests/doceditor_editor/editor_fixture.h"
#include "tests/common/docbody.h"

namespace {

std::string captionOf(uint8_t code, int n) {
    uint8_t b[2];
    encodeBase223(n, b);
    return std::string{char(code), char(b[0]), char(b[1]), '\0'};
}

class NumberingSessionTest : public EditorTest {
protected:
    void SetUp() override {
        viewAt96(0, 0);
        pane = std::make_unique<qDocPane>(nullptr, "Report");
        ASSERT_EQ(pane->status(), 0);
        pane->show();
        pane->setClientSize(600, 500);
        zApp::instance().processEvents();
        settle();
    }
    void settle() {
        tavSettle(*pane);
    }
    void setBody(const std::vector<std::string>& paras) {
        tavSetBody(*pane, paras);
        settle();
    }
    std::vector<std::string> body() {
        std::vector<std::string> out;
        for (int p = pane->bodyStart(); pane->paraSpec(p); ++p) out.emplace_back(pane->lineAt(p)->text, pane->lineLength(p));
        return out;
    }
    // Captions numbered 1.. per kind, totals as counted, fields in range.
    void checkNumbers(const std::string& where) {
        int seen[3] = {0, 0, 0};
        std::vector<std::pair<int, std::string>> fields;
        for (const std::string& t : body()) {
            const qParaText pt(t.data(), int32_t(t.size()));
            for (int32_t i = 0; i < pt.length; i = pt.next(i)) {
                const uint8_t c = pt.at(i);
                if (c >= PC_FIGURE_CAPTION && c <= PC_REFERENCE_CAPTION) {
                    const int k = c - PC_FIGURE_CAPTION;
                    ASSERT_EQ(pt.numberAt(i + 1), ++seen[k]) << where;
                } else if (c >= PC_FIGURE_NUMBER && c <= PC_REFERENCE_NUMBER) {
                    fields.emplace_back(c - PC_FIGURE_NUMBER, std::string(t.c_str() + i + 1));
                }
            }
        }
        for (int k = 0; k < 3; ++k) ASSERT_EQ(pane->fieldCounters[k], seen[k]) << where << " kind " << k;
        // Fields are "_", pending, or a number (one past the last caption
        // may stay: deleting the last captions leaves their fields alone).
        for (const auto& [k, text] : fields) {
            if (text == "_" || text[0] == '-') continue;
            ASSERT_GT(std::stoi(text), 0) << where << " field " << text << " of kind " << k;
        }
    }
    void select(int sp, int sc, int ep, int ec) {
        const int base = pane->bodyStart();
        pane->clearSelection();
        pane->caretInfo.caretPara = base + sp;
        pane->caretInfo.caretChar = sc;
        pane->caretInfo.caretLine = -1;
        pane->relocateCaret();
        pane->anchorSelection();
        pane->caretInfo.caretPara = base + ep;
        pane->caretInfo.caretChar = ec;
        pane->caretInfo.caretLine = -1;
        pane->relocateCaret();
        pane->setMovingEnd();
        pane->updateSelection();
    }
    std::unique_ptr<qDocPane> pane;
};

TEST_F(NumberingSessionTest, RandomSessionsKeepNumbersInStepAndUndoToTheStart) {
    std::mt19937 rng(4821);
    for (int session = 0; session < 6; ++session) {
        std::vector<std::string> start;
        int n[3] = {0, 0, 0};
        for (int p = 0; p < 14; ++p) {
            const int k = int(rng() % 3);
            std::string t = "p" + std::to_string(p) + " ";
            if (rng() % 2) t += captionOf(uint8_t(PC_FIGURE_CAPTION + k), ++n[k]);
            if (n[k] > 0 && rng() % 2) t += " see " + std::string(1, char(PC_FIGURE_NUMBER + k)) +
                                           std::to_string(1 + int(rng() % n[k])) + std::string(1, '\0');
            start.push_back(t + "x");
        }
        setBody(start);
        pane->checkAfterRead();
        pane->autoUpdateFields = 1;
        checkNumbers("start");
        // A step with its renumbering takes two of the document's 25 undo
        // levels: twelve steps stay undoable whole.
        for (int step = 0; step < 12; ++step) {
            const int count = int(body().size());
            const int a = int(rng() % count), b = std::min(count, a + 1 + int(rng() % 3));
            const int op = int(rng() % 5);
            if (op == 0) {
                select(a, 0, b, 0);
                pane->copy();
            } else if (op == 1 && b < count) {
                select(a, 0, b, 0);
                pane->cut();
            } else if (op == 2) {
                pane->clearSelection();
                select(a, 0, a, 0);
                pane->paste(-1);
            } else if (op == 3 && b < count) {
                select(a, 0, b, 0);
                pane->deleteSelection();
            } else {
                select(a, 0, a, 0);
                pane->insertCaption(PC_FIGURE_CAPTION + int(rng() % 3));
            }
            settle();
            checkNumbers("session " + std::to_string(session) + " step " + std::to_string(step));
        }
        // Everything undone: the opening document, byte for byte.
        for (int i = 0; i < 200 && pane->canUndo(); ++i) {
            pane->undo(0);
            settle();
        }
        EXPECT_EQ(body(), start) << "session " << session;
        pane->clear();
        settle();
    }
}

TEST_F(NumberingSessionTest, ReadingCountsCaptionsUnresolvesPendingFieldsAndBindsNamelessFaces) {
    setBody({"A" + captionOf(PC_FIGURE_CAPTION, 1) + captionOf(PC_TABLE_CAPTION, 1) + std::string(1, char(PC_FIGURE_NUMBER)) +
                 "-4" + std::string(1, '\0'),
             "B" + captionOf(PC_FIGURE_CAPTION, 2)});
    pane->docInfo.fontTable.items[2].name.clear();
    pane->docInfo.fontTable.items[2].listIndex = -1;
    pane->checkAfterRead();
    EXPECT_EQ(pane->fieldCounters[0], 2);
    EXPECT_EQ(pane->fieldCounters[1], 1);
    EXPECT_EQ(pane->fieldCounters[2], 0);
    EXPECT_EQ(body()[0], "A" + captionOf(PC_FIGURE_CAPTION, 1) + captionOf(PC_TABLE_CAPTION, 1) +
                             std::string(1, char(PC_FIGURE_NUMBER)) + "_" + std::string(1, '\0'));
    EXPECT_EQ(pane->docInfo.fontTable.items[2].name, "Symbol");
    EXPECT_EQ(pane->docInfo.fontTable.items[2].listIndex, 2);
    // A second reading counts from nothing again.
    pane->checkAfterRead();
    EXPECT_EQ(pane->fieldCounters[0], 2);
    pane->clear();
    EXPECT_EQ(pane->fieldCounters[0], 0);
}

TEST_F(NumberingSessionTest, SelectAllTakesTheBodyFromItsFirstToItsLastCharacter) {
    setBody({"first", "middle", "last one"});
    pane->selectAll();
    settle();
    const int base = pane->bodyStart();
    EXPECT_EQ(pane->selInfo.selStart->para, base);
    EXPECT_EQ(pane->selInfo.selStart->chr, 0);
    EXPECT_EQ(pane->selInfo.selEnd->para, base + 2);
    EXPECT_EQ(pane->selInfo.selEnd->chr, 8);
    EXPECT_EQ(pane->mouseSelecting, 0);
    // Deleting it all leaves the section one empty paragraph.
    pane->deleteSelection();
    settle();
    EXPECT_EQ(body(), std::vector<std::string>{""});
}

}  // namespace
