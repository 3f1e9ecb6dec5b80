// Deferred operations and the idle step: which queued operations overtake
// an unfinished layout, the order the queue keeps, renumbering at the head,
// dropped codes, operations that survive an exhausted heap, the flush of a
// read-only editor, and the editor leaving and rejoining the idle list.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "doceditor/editor/qdocopcodes.h"
#include "editor_fixture.h"
#include "foundation/qmemory.h"
#include "tests/common/docbody.h"
#include "tests/docmodel_objects/boxobject.h"

namespace {

// An editor whose layout pass takes a given number of steps and which
// records the operations it runs; renumbering puts itself back at the head
// until its rounds are done, as the real one does until the last paragraph.
class StepEditor : public qDocEditor {
public:
    StepEditor() : qPane(nullptr), qDocEditor(nullptr) {}
    void layoutVisible() override {
        ++layoutSteps;
        layoutState.layoutPara += 10;
        if (--stepsLeft <= 0) layoutPending = 0;
    }
    void runDeferredOp(int code, int first, int second) override {
        ran.push_back(code);
        if (code == DOP_RENUMBER && --renumberRounds > 0) opQueue.pushFront(DOP_RENUMBER, 0, 0);
        qDocEditor::runDeferredOp(code, first, second);
    }
    int stepsLeft = 0;
    int layoutSteps = 0;
    int renumberRounds = 0;
    std::vector<int> ran;
};

using IdleTest = EditorTest;

// A positions-only pagination pass standing at paragraph 500, the caret
// at paragraph 10 behind it.
void startPositionsPass(StepEditor& ed, int steps) {
    ed.layoutPending = 1;
    ed.stepsLeft = steps;
    ed.layoutState.paginating = 1;
    ed.layoutState.layoutMode = 1;
    ed.layoutState.layoutPara = 500;
    ed.caretInfo.caretPara = 10;
}

TEST_F(IdleTest, WhichHeadOperationsMayOvertakeLayout) {
    StepEditor ed;
    ASSERT_EQ(ed.status(), 0);
    EXPECT_EQ(ed.headOpMayRun(), 0);  // empty queue
    ed.layoutState.layoutPara = 50;
    ed.layoutState.layoutChar = 7;
    struct Case {
        int code, first, second;
        int caretPara, caretChar, selEnd, selEmpty, pendingPara, replacePara;
        int expect;
    };
    const int always[] = {0, 1, 2, 3, 7, 9, 11, 12, 13, 14, 15, 16, 17, 32, 33};
    const int never[] = {5, 23, 25, 26, 28, 31, 34, -1};
    std::vector<Case> cases;
    for (int c : always) cases.push_back({c, 0, 0, 99, 0, 99, 1, 99, 99, 1});
    for (int c : never) cases.push_back({c, 0, 0, 0, 0, 0, 1, 0, 0, 0});
    cases.insert(cases.end(), {
        {4, 0, 0, 99, 0, 99, 1, 99, 99, 1},   // page margins: always
        {4, 1, 0, 49, 0, 0, 1, 0, 0, 1},     // indents: caret before layout
        {4, 1, 0, 50, 0, 0, 1, 0, 0, 0},
        {6, 3, 0, 49, 0, 99, 1, 0, 0, 1},    // empty selection: the caret counts
        {6, 3, 0, 99, 0, 49, 0, 0, 0, 1},    // else the selection end
        {6, 3, 0, 49, 0, 50, 0, 0, 0, 0},
        {8, 1, 0, 0, 0, 49, 0, 0, 0, 1},
        {8, 1, 0, 0, 0, 50, 0, 0, 0, 0},
        {10, 49, 60, 99, 0, 0, 1, 0, 0, 1},
        {10, 50, 60, 0, 0, 0, 1, 0, 0, 0},
        {18, 45, 0, 99, 0, 0, 1, 0, 0, 1},   // Insert: always
        {18, 35, 4, 0, 0, 0, 1, 0, 0, 0},    // Ctrl+End: never
        {18, 35, 2, 49, 0, 0, 1, 0, 0, 1},   // Shift+End: as other keys
        {18, 40, 0, 50, 0, 0, 1, 0, 0, 0},
        {19, 0, 0, 49, 0, 0, 1, 0, 0, 1},
        {29, 0, 0, 50, 0, 0, 1, 0, 0, 0},
        {30, 0, 0, 49, 0, 0, 1, 0, 0, 1},
        {20, 0, 0, 49, 99, 0, 1, 0, 0, 1},
        {21, 0, 0, 50, 6, 0, 1, 0, 0, 1},    // same paragraph, before the character reached
        {22, 0, 0, 50, 7, 0, 1, 0, 0, 0},
        {20, 0, 0, 51, 0, 0, 1, 0, 0, 0},
        {24, 0, 0, 99, 0, 0, 1, 0, 49, 1},
        {24, 0, 0, 0, 0, 0, 1, 0, 50, 0},
        {27, 0, 0, 99, 0, 0, 1, 49, 0, 1},
        {27, 0, 0, 0, 0, 0, 1, 50, 0, 0},
    });
    for (const Case& c : cases) {
        int32_t code, first, second;
        while (ed.opQueue.pop(code, first, second)) {}
        ASSERT_TRUE(ed.opQueue.append(c.code, c.first, c.second));
        ed.caretInfo.caretPara = c.caretPara;
        ed.caretInfo.caretChar = c.caretChar;
        ed.selEndPara = c.selEnd;
        ed.selectionEmpty = c.selEmpty;
        ed.pendingObjectPara = c.pendingPara;
        ed.replacePara = c.replacePara;
        EXPECT_EQ(ed.headOpMayRun(), c.expect) << "code " << c.code << " args " << c.first << "," << c.second;
    }
}

TEST_F(IdleTest, OperationsWaitForLayoutUnlessTheyMayOvertake) {
    StepEditor ed;
    ed.layoutPending = 1;
    ed.stepsLeft = 3;
    ed.caretInfo.caretPara = 1000;  // far below what layout reached
    ed.queueOp(DOP_PLACE_CARET, 0, 0);
    ed.queueOp(DOP_REPAINT_PARA, 4, 0);
    EXPECT_EQ(ed.canRunCommand(), 0);
    // Not paginating: every idle call is a layout step until the pass ends.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ed.idleStep(), 1);
    EXPECT_EQ(ed.layoutSteps, 3);
    EXPECT_TRUE(ed.ran.empty());
    EXPECT_EQ(ed.idleStep(), 1);
    EXPECT_EQ(ed.idleStep(), 1);
    EXPECT_EQ(ed.ran, (std::vector<int>{DOP_PLACE_CARET, DOP_REPAINT_PARA}));
    // Nothing left: the editor leaves the idle list.
    EXPECT_EQ(ed.idleStep(), 0);
    EXPECT_EQ(ed.idleTaskActive, 0);
    EXPECT_FALSE(zApp::instance().hasIdleTask(&ed.idleTaskActive));
}

// The tests' run of the idle steps (tests/common/docbody.h): work that ends
// within the steps allowed gives the count of steps that worked, work that
// does not fails the test at the line of the call.
TEST_F(IdleTest, TheTestsIdleStepsFailWhenTheWorkDoesNotEnd) {
    StepEditor ed;
    ed.layoutPending = 1;
    ed.stepsLeft = 5;
    EXPECT_EQ(tavIdleSteps(ed), 5);
    EXPECT_EQ(ed.layoutSteps, 5);
    ed.layoutPending = 1;
    ed.stepsLeft = 1000;
    int run = 0;
    EXPECT_NONFATAL_FAILURE(run = tavIdleSteps(ed, 20), "tavIdleSteps: the editor's idle work was not done after 20 steps");
    EXPECT_EQ(run, 20);
    ::testing::TestPartResultArray failures;
    int line = 0;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        line = __LINE__ + 1;
        tavIdleSteps(ed, 3);
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_STREQ(failures.GetTestPartResult(0).file_name(), __FILE__);
    EXPECT_EQ(failures.GetTestPartResult(0).line_number(), line);
    EXPECT_EQ(ed.layoutSteps, 28);
}

TEST_F(IdleTest, RenumberingHoldsThePlaceCaretBack) {
    StepEditor ed;
    startPositionsPass(ed, 2);  // a place-caret alone would overtake
    ed.renumberRounds = 3;
    ed.queueOp(DOP_PLACE_CARET, 0, 0);
    ASSERT_TRUE(ed.opQueue.pushFront(DOP_RENUMBER, 0, 0));
    // Renumbering never overtakes: layout steps run to the end of the pass.
    ed.idleStep();
    ed.idleStep();
    EXPECT_EQ(ed.layoutSteps, 2);
    EXPECT_EQ(ed.layoutPending, 0);
    EXPECT_TRUE(ed.ran.empty());
    // Then renumbering keeps the head until its last round.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ed.idleStep(), 1);
    EXPECT_EQ(ed.ran, (std::vector<int>{DOP_RENUMBER, DOP_RENUMBER, DOP_RENUMBER, DOP_PLACE_CARET}));
}

TEST_F(IdleTest, OvertakingRaisesTheRelayoutStart) {
    StepEditor ed;
    startPositionsPass(ed, 100);
    ed.relayoutFrom = 20;
    ed.queueOp(DOP_PLACE_CARET, 0, 0);
    EXPECT_EQ(ed.idleStep(), 1);
    EXPECT_EQ(ed.ran, (std::vector<int>{DOP_PLACE_CARET}));
    EXPECT_EQ(ed.layoutSteps, 0);
    EXPECT_EQ(ed.relayoutFrom, 500);
    // Breaking lines (mode above 1): layout goes first.
    ed.layoutState.layoutMode = 4;
    ed.queueOp(DOP_PLACE_CARET, 0, 0);
    ed.idleStep();
    EXPECT_EQ(ed.layoutSteps, 1);
}

TEST_F(IdleTest, CharacterFormatsInARowMerge) {
    StepEditor ed;
    ed.queueOp(DOP_CHAR_FORMAT, 0x04, 0);  // bold
    ed.queueOp(DOP_CHAR_FORMAT, 0x02, 0);  // italic
    ed.queueOp(DOP_SYNC_FORMAT, 0, 0);
    ed.queueOp(DOP_CHAR_FORMAT, 0x01, 0);  // not last any more: a new one
    int32_t code, first, second;
    std::vector<std::pair<int, int>> queued;
    while (ed.opQueue.pop(code, first, second)) queued.push_back({code, first});
    EXPECT_EQ(queued, (std::vector<std::pair<int, int>>{
                          {DOP_CHAR_FORMAT, 0x06}, {DOP_SYNC_FORMAT, 0}, {DOP_CHAR_FORMAT, 0x01}}));
}

TEST_F(IdleTest, UnknownCodesAreDropped) {
    StepEditor ed;
    ed.queueOp(34, 0, 0);
    ed.queueOp(1000, 1, 2);
    ed.queueOp(DOP_SYNC_FORMAT, 0, 0);
    EXPECT_EQ(ed.idleStep(), 1);
    EXPECT_EQ(ed.idleStep(), 1);
    EXPECT_EQ(ed.idleStep(), 1);
    EXPECT_EQ(ed.ran, (std::vector<int>{DOP_SYNC_FORMAT}));
    EXPECT_EQ(ed.deferredOpsRun, 1);
    EXPECT_TRUE(ed.opQueue.isEmpty());
}

TEST_F(IdleTest, FlushFinishesThePassInAReadOnlyEditor) {
    StepEditor ed;
    ed.editable = 0;
    ed.relayoutRequested = 1;
    ed.stepsLeft = 4;
    ed.queueOp(DOP_REPAINT_HEADERS, 0, 0);
    ed.queueOp(DOP_SYNC_FORMAT, 0, 0);
    // Without the flush a read-only editor runs its queue but never lays out.
    ed.idleStep();
    EXPECT_EQ(ed.layoutSteps, 0);
    EXPECT_EQ(ed.relayoutRequested, 1);
    ed.flushPending = 1;
    int calls = 0;
    while (ed.flushPending && calls < 20) {
        EXPECT_EQ(ed.idleStep(), 1);
        ++calls;
    }
    EXPECT_EQ(ed.flushPending, 0);
    EXPECT_EQ(ed.layoutSteps, 4);
    EXPECT_EQ(ed.ran, (std::vector<int>{DOP_REPAINT_HEADERS, DOP_SYNC_FORMAT}));
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(ed.idleTaskActive, 1);  // the flush never leaves the list
}

TEST_F(IdleTest, TheIdleTimerStopsAndAQueuedOperationRestartsIt) {
    zApp& app = zApp::instance();
    StepEditor ed;
    ed.relayoutRequested = 1;
    ed.stepsLeft = 2;
    ed.setIdleActive(1);
    EXPECT_TRUE(app.hasIdleTask(&ed.idleTaskActive));
    for (int i = 0; i < 10 && app.hasIdleTask(&ed.idleTaskActive); ++i) app.runIdleRound();
    EXPECT_EQ(ed.layoutSteps, 2);
    EXPECT_FALSE(app.hasIdleTask(&ed.idleTaskActive));
    EXPECT_EQ(ed.idleTaskActive, 0);
    EXPECT_FALSE(app.idleTimerActive());
    ed.queueOp(DOP_SHOW_CARET, 0, 0);
    EXPECT_TRUE(app.hasIdleTask(&ed.idleTaskActive));
    EXPECT_TRUE(app.idleTimerActive());
    EXPECT_EQ(app.runIdleRound(), 1);
    EXPECT_EQ(ed.ran, (std::vector<int>{DOP_SHOW_CARET}));
    app.runIdleRound();
    EXPECT_FALSE(app.idleTimerActive());
}

TEST_F(IdleTest, EndOfWaitAndChainedHalvesSurviveAnExhaustedHeap) {
    StepEditor ed;
    ed.waitCursor = 1;
    {
        qMemFailureScope noMemory(0, -1);
        ed.queueOp(DOP_SYNC_FORMAT, 0, 0);  // dropped
        ed.queueOp(DOP_UNDO, 0, 0);
        ed.queueOp(DOP_REDO, 0, 0);
        ed.queueOp(DOP_END_WAIT, 0, 0);
    }
    int32_t code, a, b;
    ASSERT_TRUE(ed.opQueue.peek(code, a, b));
    EXPECT_EQ(code, DOP_UNDO);
    for (int i = 0; i < 3; ++i) ed.idleStep();
    EXPECT_EQ(ed.ran, (std::vector<int>{DOP_UNDO, DOP_REDO, DOP_END_WAIT}));
    EXPECT_EQ(ed.waitCursor, 0);
    EXPECT_EQ(ed.canRunCommand(), 1);
}

// A box that counts its idle ticks.
class TickingBox : public qBoxObject {
public:
    explicit TickingBox(qDocInfo* info) : qBoxObject(info, 20, 10) {}
    int countTick(zWinDisplay* window, const zRect& objectRect, const zRect&) override {
        ++ticks;
        onWindow = window != nullptr;
        rect = objectRect;
        return draws;
    }
    int draws = 1;  // what a tick answers: whether it asked for a repaint
    int ticks = 0;
    bool onWindow = false;
    zRect rect;
};

TEST_F(IdleTest, ASelectedObjectInOverdrawModeTicksEachIdleCall) {
    StepEditor ed;
    ed.show();
    TickingBox box(&ed.docInfo);
    ed.selectedObject = &box;
    ed.selectedObjectRect = zRect{10, 20, 90, 60};
    ed.setIdleActive(1);
    // Not in overdraw mode: no work, the editor leaves the idle list.
    EXPECT_EQ(ed.idleStep(), 0);
    EXPECT_EQ(box.ticks, 0);
    box.setOverdrawMode(1);
    ed.setIdleActive(1);  // as the command that starts it does
    long repaints = ed.repaintsAtOnce;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ed.idleStep(), 1);
    EXPECT_EQ(box.ticks, 3);
    EXPECT_TRUE(box.onWindow);
    EXPECT_EQ(box.rect.right, 90);
    EXPECT_EQ(ed.repaintsAtOnce, repaints + 3);
    // A tick that asked for no repaint is counted but is no work: the idle
    // list may rest, and nothing is repainted.
    box.draws = 0;
    EXPECT_EQ(ed.idleStep(), 0);
    EXPECT_EQ(box.ticks, 4);
    EXPECT_EQ(ed.repaintsAtOnce, repaints + 3);
    // It stays in the idle list for the next tick.
    EXPECT_EQ(ed.idleTaskActive, 1);
    box.draws = 1;
    // A read-only editor does not tick.
    ed.editable = 0;
    EXPECT_EQ(ed.idleStep(), 0);
    EXPECT_EQ(box.ticks, 4);
    EXPECT_EQ(ed.idleTaskActive, 0);
    ed.selectedObject = nullptr;
}

}  // namespace
