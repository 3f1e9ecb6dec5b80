// Program output into a shown document editor: text made safe and split
// into paragraphs as ruled, the paragraph and document limits, frozen
// graphs of a small test kind, the busy rule, the output's start and end
// (no undo, caret back), and clear.
#include <cstring>
#include <string>
#include <vector>

#include "output/qprogramobjects.h"
#include "docmodel/objects/qobjectkinds.h"
#include "pane_fixture.h"
#include "tests/docmodel_objects/boxobject.h"
#include "ui/qpanescroller.h"

namespace {

// The test's frozen graph kind: a box per graph, refused when a curve has
// no first operand (it would not bind every curve).
qObject* makeTestGraph(qDocInfo* info, qVar* const* const* tables, int count) {
    for (int i = 0; i < count; ++i)
        if (!tables[0][i]) return nullptr;
    return new qBoxObject(info, 20, 10);
}

class OutputTest : public PaneTest {
protected:
    void SetUp() override {
        open(0, 800, 600);
        ed->editable = 0;  // as while a program runs
        ed->beginProgramOutput();
    }
    void TearDown() override {
        unregisterProgramObjectKind('G');
        unregisterObjectKind('G');
        unregisterProgramObjectKind('I');
    }
    void print(const std::string& s) {
        ed->appendProgramText(s.data(), s.size());
        runIdle();
    }
    std::vector<std::string> bodyParas() {
        std::vector<std::string> out;
        for (int p = ed->bodyStart(); ed->paraSpec(p); ++p) {
            std::string t = ed->lineLength(p) ? std::string(ed->charPtr(p, 0), std::size_t(ed->lineLength(p))) : "";
            // Layout writes a tab's width into its element: compared as new.
            for (std::size_t i = 0; i + 5 < t.size(); ++i)
                if (t[i] == '\x09') t.replace(i + 1, 4, "    ");
            out.push_back(t);
        }
        return out;
    }
};

struct TextCase {
    const char* name;
    std::string text;
    std::vector<std::string> paras;
    int caretPara, caretChar;
};

const std::string kTab("\x09\x20\x20\x20\x20\x00", 6);

TEST_F(OutputTest, ProgramTextLandsAsRuled) {
    const std::vector<TextCase> cases = {
        {"line ends its paragraph", "line 1\n", {"line 1", ""}, 1, 0},
        {"no newline stays in the paragraph", "abc", {"abc"}, 0, 3},
        {"control bytes", std::string("a\x01" "b\x09" "c\x15" "d", 7) + std::string(1, '\0') + "e\n",
         {"a b" + kTab + "c d e", ""}, 1, 0},
        {"PRINTPG: next output after a page break", "x\n\f", {"x", "\f"}, 1, 1},
        {"matrix rows are line breaks", "1 2\r3 4\n", {"1 2\r3 4", ""}, 1, 0},
        {"special spaces stay", "a\x0b" "b\n", {"a\x0b" "b", ""}, 1, 0},
        {"empty lines", "\n\n", {"", "", ""}, 2, 0},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        ed->clear();
        runIdle();
        ed->beginProgramOutput();
        print(c.text);
        EXPECT_EQ(bodyParas(), c.paras);
        EXPECT_EQ(ed->caretInfo.caretPara, ed->bodyStart() + c.caretPara);
        EXPECT_EQ(ed->caretInfo.caretChar, c.caretChar);
        EXPECT_EQ(ed->outputError, 0);
        ed->endProgramOutput();
    }
}

TEST_F(OutputTest, PrintsFollowOneAnother) {
    print("a");
    print("b\n");
    print("c");
    EXPECT_EQ(bodyParas(), (std::vector<std::string>{"ab", "c"}));
}

TEST_F(OutputTest, LongTextGoesOnInNewParagraphs) {
    const int limit = ed->maxLineLength;
    std::string text(40000, 'x');
    text.push_back('\n');
    print(text);
    auto paras = bodyParas();
    ASSERT_EQ(paras.size(), 3u);
    EXPECT_EQ(int(paras[0].size()), limit);
    EXPECT_EQ(int(paras[1].size()), 40000 - limit);
    EXPECT_EQ(paras[2], "");
    EXPECT_EQ(ed->outputError, 0);
    EXPECT_TRUE(messages().empty());
    // A tab element is never cut at the limit: it starts the next paragraph.
    ed->clear();
    runIdle();
    ed->beginProgramOutput();
    print(std::string(limit - 3, 'y') + "\t");
    paras = bodyParas();
    ASSERT_EQ(paras.size(), 2u);
    EXPECT_EQ(int(paras[0].size()), limit - 3);
    EXPECT_EQ(paras[1], kTab);
}

TEST_F(OutputTest, DocumentLimitFailsTheOutputWithoutABox) {
    ed->maxLineCount = ed->lineCount() + 1;
    print("a\nb\nc\n");
    EXPECT_EQ(ed->outputError, 1);
    EXPECT_TRUE(ed->outputFailed());
    EXPECT_EQ(bodyParas(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(messages().empty());
    ed->clearOutputFailure();
    EXPECT_FALSE(ed->outputFailed());
    // A layout that cannot add a page fails the output too.
    ed->layoutFailed = 1;
    EXPECT_TRUE(ed->outputFailed());
}

TEST_F(OutputTest, OutputIsLaidOutWhileNotEditableAndCannotBeUndone) {
    std::string text;
    for (int i = 1; i <= 200; ++i) text += "line " + std::to_string(i) + "\n";
    const long paintsBefore = ed->paints;
    ed->appendProgramText(text.data(), text.size());
    EXPECT_TRUE(ed->hasPendingWork());
    // Output paints are held while the output is laid out ...
    EXPECT_EQ(ed->outputPaintsHeld, 1);
    runIdle();
    EXPECT_FALSE(ed->hasPendingWork());
    // ... and shown once the editor's work is done.
    EXPECT_EQ(ed->outputPaintsHeld, 0);
    zApp::instance().processEvents();
    EXPECT_GT(ed->paints, paintsBefore);
    EXPECT_GT(ed->pages.pageCount, 1);
    // The view followed the output's end.
    EXPECT_GT(ed->scroller().firstLine, 0);
    ed->endProgramOutput();
    ed->editable = 1;
    runIdle();
    EXPECT_EQ(ed->caretInfo.caretPara, ed->bodyStart());
    EXPECT_EQ(ed->caretInfo.caretChar, 0);
    EXPECT_EQ(ed->canUndo(), 0);
    EXPECT_EQ(int(bodyParas().size()), 201);
}

TEST_F(OutputTest, BeginRunsPendingWorkFirstAndStartsAtTheEnd) {
    ed->endProgramOutput();
    ed->editable = 1;
    setSection(6, {"first", "second paragraph"});
    ed->relayoutAll(0);
    ASSERT_TRUE(ed->isBusy());
    ed->editable = 0;
    ed->beginProgramOutput();
    EXPECT_FALSE(ed->isBusy());
    EXPECT_EQ(ed->caretInfo.caretPara, ed->bodyStart() + 1);
    EXPECT_EQ(ed->caretInfo.caretChar, 16);
    print("!");
    EXPECT_EQ(bodyParas(), (std::vector<std::string>{"first", "second paragraph!"}));
    ed->endProgramOutput();
    EXPECT_EQ(ed->caretInfo.caretChar, 16);
}

TEST_F(OutputTest, ClearEmptiesEverything) {
    registerObjectKind<qBoxObject>('G');
    registerProgramObjectKind('G', makeTestGraph);
    qVar* v = reinterpret_cast<qVar*>(ed.get());  // any non-null operand
    qVar* const curve[1] = {v};
    qVar* const* const tables[4] = {curve, curve, curve, curve};
    const char* const curveNames[1] = {"v"};
    const char* const* const names[4] = {curveNames, curveNames, curveNames, curveNames};
    print("text\n");
    ed->appendProgramGraph(tables, names, 1);
    runIdle();
    ASSERT_EQ(ed->objectTable.count, 1);
    ed->clear();
    EXPECT_EQ(ed->lineCount(), 14);
    EXPECT_EQ(ed->objectTable.count, 0);
    EXPECT_EQ(ed->canUndo(), 0);
    EXPECT_EQ(ed->canRedo(), 0);
    EXPECT_EQ(ed->outputReturnPara, ed->bodyStart());
    EXPECT_EQ(ed->outputReturnChar, 0);
}

TEST_F(OutputTest, GraphsOfTheTestKind) {
    qVar* v = reinterpret_cast<qVar*>(ed.get());
    qVar* const curve[1] = {v};
    qVar* const* const tables[4] = {curve, curve, curve, curve};
    const char* const curveNames[1] = {"v"};
    const char* const* const names[4] = {curveNames, curveNames, curveNames, curveNames};
    // No program constructor: the line naming the variables.
    registerObjectKind<qBoxObject>('G');
    ed->appendProgramGraph(tables, names, 0);
    EXPECT_EQ(bodyParas(), (std::vector<std::string>{""}));
    registerProgramObjectKind('G', makeTestGraph);
    print("A");
    ed->appendProgramGraph(tables, names, 1);
    runIdle();
    print("B");
    // The reference and a new paragraph: the next output starts there.
    EXPECT_EQ(bodyParas(), (std::vector<std::string>{std::string("A\x15\x20\x20\x00", 5), "B"}));
    EXPECT_EQ(ed->objectTable.count, 1);
    EXPECT_EQ(ed->outputError, 0);
    // A curve that does not bind, then a full table: the box and the flag.
    qVar* const none[1] = {nullptr};
    qVar* const* const unbound[4] = {none, none, none, none};
    ed->appendProgramGraph(unbound, names, 1);
    EXPECT_EQ(ed->outputError, 1);
    ed->clearOutputFailure();
    ed->objectTable.maximum = ed->objectTable.count;
    const int destroyed = qBoxObject::destroyed;
    ed->appendProgramGraph(tables, names, 1);
    EXPECT_EQ(ed->outputError, 1);
    EXPECT_EQ(qBoxObject::destroyed, destroyed + 1);
    EXPECT_EQ(messages(), (std::vector<std::string>{"Cannot insert Graph", "Cannot insert Graph"}));
    EXPECT_EQ(bodyParas().back(), "B");
}

TEST_F(OutputTest, GraphWithoutItsKindWritesThePlaceholderLine) {
    qVar* const curve[1] = {nullptr};
    qVar* const* const tables[4] = {curve, curve, curve, curve};
    const char* const xs[1] = {"x"};
    const char* const ys[1] = {"y"};
    const char* const omitted[1] = {nullptr};
    const char* const* const names[4] = {xs, ys, omitted, omitted};
    ed->appendProgramGraph(tables, names, 1);
    ed->appendProgramTable(tables, names, 1);
    runIdle();
    EXPECT_EQ(bodyParas(), (std::vector<std::string>{"[graph x,y,*,*]", "[table x,y]", ""}));
}

// The image's constructor gets four tables of one entry each, X, Y, image
// and colour table in that order; without one, the output fails.
qVar* imageArguments[4] = {};
qObject* makeTestImage(qDocInfo* info, qVar* const* const* tables, int count) {
    if (count != 1) return nullptr;
    for (int i = 0; i < 4; ++i) imageArguments[i] = tables[i][0];
    return new qBoxObject(info, 20, 10);
}

TEST_F(OutputTest, AnImageGetsItsOwnParagraphOrFails) {
    auto* x = reinterpret_cast<qVar*>(ed.get());
    auto* m = reinterpret_cast<qVar*>(&ed->docInfo);
    ed->appendProgramImage(x, nullptr, m, nullptr);
    EXPECT_EQ(ed->outputError, 1);
    EXPECT_EQ(messages(), (std::vector<std::string>{"Cannot insert Image"}));
    ed->clearOutputFailure();
    EXPECT_TRUE(registerProgramObjectKind('I', makeTestImage));
    EXPECT_FALSE(registerProgramObjectKind('Q', makeTestImage));
    print("A");
    ed->appendProgramImage(x, nullptr, m, nullptr);
    runIdle();
    print("B");
    EXPECT_EQ(ed->outputError, 0);
    EXPECT_EQ(bodyParas(), (std::vector<std::string>{std::string("A\x15\x20\x20\x00", 5), "B"}));
    EXPECT_EQ(imageArguments[0], x);
    EXPECT_EQ(imageArguments[1], nullptr);
    EXPECT_EQ(imageArguments[2], m);
    EXPECT_EQ(imageArguments[3], nullptr);
    unregisterProgramObjectKind('I');
    EXPECT_EQ(programObjectMaker('I'), nullptr);
}

}  // namespace
