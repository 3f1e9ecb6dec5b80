// Pagination after edits against a fresh full pagination, on a document of
// equations: a window-less document editor with real fonts and the real
// equation service holds paragraphs of 10- and 12-point text with
// expressions and numbered equations that inherit their base size from the
// text before them. A random session of edits - words typed before and
// after the equations, Enter, Backspace and Delete (which join paragraphs
// and take equations out), size changes of selections and of the caret's
// text, style choices, Undo and Redo - runs on small pages; after every
// step the layout the idle steps left (paragraph tops and bottoms, line
// starts and heights, the page table) is compared with the layout a
// whole-body pass gives the same document. Fixed seeds; no step may differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "doceditor/editor/qdoceditor.h"
#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "equations/display/qeqeditor.h"
#include "equations/display/qeqobject.h"
#include "equations/qequationrecord.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"
#include "platform/qkeycodes.h"
#include "platform/qt/zapp.h"
#include "tests/common/docbody.h"
#include "tests/common/layoutshot.h"

namespace {

using layoutshot::layoutDifference;
using layoutshot::LayoutShot;
using layoutshot::shootLayout;

std::string sizeCode(int points) { return std::string{char(2), char(32 + points), '\0'}; }

class EqPaginateTest : public ::testing::Test {
protected:
    void SetUp() override {
        zApp::instance();
        fillFontList();
        registerEquationKind();
        service = std::make_unique<qEqEditor>();
        ASSERT_EQ(service->isReady(), 1);
        ed = std::make_unique<qDocEditor>(nullptr);
        ASSERT_EQ(ed->status(), 0);
        ed->show();
        ed->setClientSize(800, 1000);
        zApp::instance().processEvents();
        ed->showActualSize();
        ed->clear();
        runIdle();
    }
    void TearDown() override {
        ed.reset();
        service.reset();
        unregisterObjectKind('E');
    }
    void runIdle(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        tavIdleSteps(*ed, 100000, file, line);
    }

    // A record of about `positions` positions, inheriting its base size.
    std::vector<uint8_t> record(int positions) {
        qTape empty;
        qEqWriter w(empty, service->templates(), &ed->docInfo);
        for (int i = 0; w.textLength() < positions; ++i) {
            if (i % 3 == 2) w.insertDigit('0' + i % 10);
            else w.insertVariable('a' + i % 26);
        }
        w.inheritBaseSize = 1;
        qTape out;
        writeEquationRecord(out, w);
        return std::vector<uint8_t>(out.buffer(), out.buffer() + out.position());
    }
    // The element of a new equation object (numbered: with its number).
    std::string equationElement(bool numbered, int positions) {
        qObjectVariantMaker make = objectVariantMaker('E');
        qObject* o = make(&ed->docInfo, numbered ? 1 : 0, 12);
        const std::vector<uint8_t> rec = record(positions);
        o->loadSettings(rec.data(), int(rec.size()), nullptr);
        const int16_t index = ed->objectTable.add(o);
        uint8_t ix[2];
        encodeBase223(index, ix);
        if (!numbered) return {char(PC_OBJECT), char(ix[0]), char(ix[1]), 0};
        uint8_t n[2];
        encodeBase223(++numbers, n);
        return {char(PC_EQUATION), char(n[0]), char(n[1]), char(ix[0]), char(ix[1]), 0};
    }
    // Paragraphs of 10- and 12-point text, each with an expression in its
    // text, every fourth with a numbered equation of its own.
    void build(std::mt19937& rng, int paragraphs) {
        static const char* kWords[] = {"the", "matrix", "of", "eigenvalues", "converges", "when", "each", "step",
                                       "halves", "error", "so", "that", "every", "curve"};
        layoutshot::applyRandomSmallPage(*ed, rng);
        runIdle();
        ed->suspendRecording();
        const int body = ed->bodyStart();
        for (int i = 0; i < paragraphs; ++i) {
            std::string t;
            if (i % 4 == 3) {
                t = equationElement(true, 10 + int(rng() % 40));
            } else {
                if (rng() % 2) t += sizeCode(10);
                const int words = 3 + int(rng() % 20);
                for (int w = 0; w < words; ++w) {
                    if (w) t += ' ';
                    if (w == words / 2) {
                        if (rng() % 3 == 0) t += sizeCode(rng() % 2 ? 10 : 12);
                        t += equationElement(false, 5 + int(rng() % 30)) + ' ';
                    }
                    t += kWords[rng() % (sizeof kWords / sizeof *kWords)];
                }
                t += '.';
            }
            ASSERT_TRUE(ed->insertLine(body + i, t.data(), int(t.size())));
        }
        ed->deleteLine(body + paragraphs);
        ed->resumeRecording();
        ed->relayoutSection(DOC_SECTION_BODY);
        runIdle();
    }

    void key(int vk, int mods = 0) {
        ed->onKeyDown(vk, mods);
        runIdle();
    }
    void chars(const std::string& s) {
        for (char c : s) ed->onChar(uint8_t(c));
        runIdle();
    }
    // One random edit; its name.
    std::string randomAction(std::mt19937& rng) {
        const int r = int(rng() % 100);
        if (r < 14) {
            // The caret somewhere: at a paragraph's start, end or inside.
            int paras = 0;
            while (ed->paraSpec(ed->bodyStart() + paras)) ++paras;
            const int para = ed->bodyStart() + int(rng() % unsigned(paras));
            const int length = ed->lineLength(para);
            const int at = rng() % 3 == 0 ? 0 : rng() % 2 ? length : int(rng() % unsigned(length + 1));
            ed->placeCaretAt(para, at);
            runIdle();
            return "caret " + std::to_string(para - ed->bodyStart()) + ":" + std::to_string(at);
        }
        if (r < 34) {
            static const char* kTyped[] = {"x ", "word ", "pagination ", "a", "incrementally "};
            const std::string w = kTyped[rng() % 5];
            chars(w);
            return "type '" + w + "'";
        }
        if (r < 44) {
            key(qVK_RETURN);
            return "Enter";
        }
        if (r < 54) {
            key(qVK_BACK);
            return "Backspace";
        }
        if (r < 60) {
            key(qVK_DELETE);
            return "Delete";
        }
        if (r < 68) {
            static const int kMoves[] = {qVK_LEFT, qVK_RIGHT, qVK_UP, qVK_DOWN, qVK_HOME, qVK_END};
            const int m = int(rng() % 6);
            key(kMoves[m], rng() % 3 == 0 ? qMOD_SHIFT : 0);
            return "move " + std::to_string(m);
        }
        if (r < 80) {
            // A size for the selection or the caret's next characters: the
            // equations after it inherit the new size.
            for (int k = int(rng() % 12); k > 0; --k) ed->onKeyDown(qVK_RIGHT, qMOD_SHIFT);
            const int points = rng() % 2 ? 10 : 12;
            ed->chooseSize(points);
            runIdle();
            return "size " + std::to_string(points);
        }
        if (r < 85) {
            const int style = int(rng() % 4);
            ed->chooseStyle(style);
            runIdle();
            return "style " + std::to_string(style);
        }
        if (r < 94) {
            ed->undoCommand(0);
            runIdle();
            return "Undo";
        }
        ed->redoCommand(0);
        runIdle();
        return "Redo";
    }
    // The steps of a session whose layouts differ from a full pass.
    std::vector<std::string> session(unsigned seed, int steps) {
        std::mt19937 rng(seed);
        build(rng, 24);
        std::vector<std::string> diffs;
        // The document is what the session is about: pages, and equations
        // laid out at both sizes.
        EXPECT_GE(ed->pages.pageCount, 3) << "seed " << seed;
        std::vector<int> sizes;
        for (int i = 0; i < 200; ++i)
            if (auto* e = dynamic_cast<qEquation*>(ed->objectTable.objectAt(i)))
                if (std::find(sizes.begin(), sizes.end(), e->docSizeUsed) == sizes.end()) sizes.push_back(e->docSizeUsed);
        std::sort(sizes.begin(), sizes.end());
        EXPECT_EQ(sizes, (std::vector<int>{10, 12})) << "seed " << seed;
        for (int i = 0; i < steps; ++i) {
            const std::string what = randomAction(rng);
            const LayoutShot now = shootLayout(*ed);
            ed->relayoutSection(DOC_SECTION_BODY);
            runIdle();
            const std::string d = layoutDifference(now, shootLayout(*ed));
            if (!d.empty())
                diffs.push_back("seed " + std::to_string(seed) + " step " + std::to_string(i) + " (" + what + "): " + d);
        }
        return diffs;
    }

    std::unique_ptr<qEqEditor> service;
    std::unique_ptr<qDocEditor> ed;
    int numbers = 0;
};

TEST_F(EqPaginateTest, EditsOfADocumentOfEquationsPaginateAsAFullPassDoes) {
    std::vector<std::string> all;
    for (unsigned seed : {3u, 17u, 29u, 44u}) {
        std::vector<std::string> d = session(seed, 150);
        all.insert(all.end(), d.begin(), d.end());
        ed->clear();
        runIdle();
        numbers = 0;
    }
    for (std::size_t i = 0; i < all.size() && i < 30; ++i) ADD_FAILURE() << all[i];
    EXPECT_EQ(all.size(), 0u);
}

}  // namespace
