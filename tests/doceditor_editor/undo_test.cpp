// The document editor's undo records: their lengths as the log keeps them,
// the undo and redo of every record code, records of the wrong length,
// the depth of the history, commands that change nothing, and a record that
// cannot be kept for want of memory.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compiler/qcompile.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocundoops.h"
#include "docedit_fixture.h"
#include "docmodel/qparaformat.h"
#include "foundation/qmemory.h"
#include "interp/qalloc.h"
#include "interp/qexmodule.h"
#include "program/qmoduleentry.h"
#include "tests/docmodel_objects/boxobject.h"

namespace {

// Drives a live document editor through its undo log and checks both the stored records and the
// state after replay. A test makes a change together with its record inside step(), then calls
// undo(0) and redo(0), which return 1 when a step was replayed and 0 when none is left. Replay may
// also leave deferred work in opQueue, so the tests drain the queue before a replay and look
// through it afterwards. Some tests skip the log and hand raw record data straight to undoCustomOp
// and redoCustomOp.
class UndoTest : public DocEditTest {
protected:
    // The newest record of the log.
    const qOpRecord* newest() {
        // An empty log gives null, so the first test asserts on the pointer before it reads
        // through it. The tests call this again after each record instead of keeping the pointer.
        const long n = ed->ops->log->size();
        return n > 0 ? ed->ops->log->at(n - 1) : nullptr;
    }
    // One command's step around a change.
    void step(const std::function<void()>& change) {
        // Closing first keeps anything recorded earlier out of this step. The positions are pushed
        // after the change, and the second close ends the step, so the next undo(0) takes back
        // this change alone.
        ed->closeUndoStep();
        change();
        ed->pushUndoPositions(body, 0, body, 0, 1);
        ed->closeUndoStep();
    }
    // Walks the queue from its head without popping, so a test can look for several codes in a row
    // and the queue stays as it was.
    std::vector<int> queued() {
        std::vector<int> v;
        for (qDocOp* op = ed->opQueue.head; op; op = op->next) v.push_back(op->code);
        return v;
    }
    void drain() {
        int32_t c, a, b;
        // pop returns false once the queue is empty. The operations are thrown away, not carried
        // out, so deferred layout or repaint work does not run here.
        while (ed->opQueue.pop(c, a, b)) {
        }
    }
    bool hasQueued(int code) {
        for (int c : queued())
            if (c == code) return true;
        return false;
    }
};

// The log keeps a record's code as its UNDO_ constant plus 6, while undoCustomOp and redoCustomOp
// take the constant itself. Where a record has data, its count is one more than the old and new
// values need: four doubles give 4 * 8 + 1 = 33.
TEST_F(UndoTest, RecordLengthsAsTheLogKeepsThem) {
    ed->recordPageGeometry(UNDO_HEADER_DISTANCE, 12.7, 0, 15, 0);
    ASSERT_NE(newest(), nullptr);
    EXPECT_EQ(int(newest()->code), UNDO_HEADER_DISTANCE + 6);
    EXPECT_EQ(int(newest()->count), 33);
    EXPECT_EQ(int(newest()->column), 0);

    // Old and new attributes of five bytes and the one extra byte make 2 * 5 + 1 = 11. The
    // paragraph goes into the record's line, not into its data.
    ed->recordParaCharAttr(body, qCharAttr{}, qCharAttr{1, 12, 0, 0, 0xEA});
    EXPECT_EQ(int(newest()->code), UNDO_PARA_CHAR_ATTR + 6);
    EXPECT_EQ(int(newest()->line), body);
    EXPECT_EQ(int(newest()->count), 11);

    qStyleAttr a, b;
    a.copyFrom(ed->docInfo.styleTable.style(1));
    // b starts as a copy of a, so the two differ in their tabs alone. The counts are read from the
    // arrays because style 1 may have tabs of its own. A tab costs five bytes on either side: with
    // n1 = 0 and n2 = 2 the record would be 49 + 10 = 59 long.
    b.copyFrom(a);
    b.para.tabs.setTab(0, 20, 0.1);
    b.para.tabs.setTab(1, 40, 0.1);
    const int n1 = a.para.tabs.count, n2 = b.para.tabs.count;
    ed->recordStyle(1, a, b);
    EXPECT_EQ(int(newest()->code), UNDO_STYLE + 6);
    EXPECT_EQ(int(newest()->line), 1);
    EXPECT_EQ(int(newest()->count), 49 + 5 * (n1 + n2));

    ed->recordCurrentLayoutCursor(0);
    EXPECT_EQ(int(newest()->code), UNDO_LAYOUT_CURSOR + 6);
    EXPECT_EQ(int(newest()->count), 34);

    // A mark has no data at all, not even the extra byte, so its count is 0. What it means lies in
    // its code and its line.
    ed->recordMark(UNDO_CHAIN_FORWARD, 0);
    EXPECT_EQ(int(newest()->code), UNDO_CHAIN_FORWARD + 6);
    EXPECT_EQ(int(newest()->count), 0);
}

// Each code: make the change with its record, then undo gives the state
// before and redo the state after (or the deferred work the record asks).
TEST_F(UndoTest, EveryCodeUndoesAndRedoes) {
    // One row of the table. The change gets the editor and the paragraph as arguments because the
    // rows are built once, before the loop runs SetUp again for each of them. An empty isOld or
    // isNew means the record leaves no state to compare, and the loop looks at the queue instead.
    struct Case {
        int code;
        std::function<void(qDocEditor&, int)> change;
        std::function<bool(qDocEditor&, int)> isOld, isNew;
    };
    auto ps = [](qDocEditor& e, int p) { return e.paraSpec(p); };
    // Several rows check more than they change. The distance rows set one section, yet replay must
    // bring the first-page and left sections along; the margin rows set pageMargins, and replay
    // must set leftMargin or rightMargin too. The widow, orphan and printer page records get just
    // the new flag, and undo gives the opposite one. A section flag of 5 comes back from redo as
    // enabled 1. A number shift is subtracted by undo and added by redo: counter 5 with shift 1
    // goes to 4 and back, counter 1 with shift -2 goes to 3 and back.
    const std::vector<Case> cases = {
        {UNDO_PRINTER_PAGE, [](qDocEditor& e, int) { e.usePrinterPage = 1; e.recordPrinterPage(1); },
         [](qDocEditor& e, int) { return e.usePrinterPage == 0; }, [](qDocEditor& e, int) { return e.usePrinterPage == 1; }},
        {UNDO_PAGE_SIZE, [](qDocEditor& e, int) { e.recordPageSize(210, 297, 200, 280); e.docInfo.pageWidth = 200; e.docInfo.pageHeight = 280; },
         [](qDocEditor& e, int) { return e.docInfo.pageWidth == 210 && e.docInfo.pageHeight == 297; },
         [](qDocEditor& e, int) { return e.docInfo.pageWidth == 200 && e.docInfo.pageHeight == 280; }},
        {UNDO_SIDE_MARGINS, [](qDocEditor& e, int) { e.recordPageGeometry(UNDO_SIDE_MARGINS, 31.75, 31.75, 20, 25); e.docInfo.pageMargins[0] = 20; e.docInfo.pageMargins[2] = 25; },
         [](qDocEditor& e, int) { return e.docInfo.pageMargins[0] == 31.75 && e.docInfo.leftMargin == 31.75; },
         [](qDocEditor& e, int) { return e.docInfo.pageMargins[0] == 20 && e.docInfo.pageMargins[2] == 25 && e.docInfo.rightMargin == 25; }},
        {UNDO_TOP_BOTTOM_MARGINS, [](qDocEditor& e, int) { e.recordPageGeometry(UNDO_TOP_BOTTOM_MARGINS, 25.4, 25.4, 30, 20); e.docInfo.pageMargins[1] = 30; e.docInfo.pageMargins[3] = 20; },
         [](qDocEditor& e, int) { return e.docInfo.pageMargins[1] == 25.4 && e.docInfo.pageMargins[3] == 25.4; },
         [](qDocEditor& e, int) { return e.docInfo.pageMargins[1] == 30 && e.docInfo.pageMargins[3] == 20; }},
        {UNDO_HEADER_DISTANCE, [](qDocEditor& e, int) { e.recordPageGeometry(UNDO_HEADER_DISTANCE, 12.7, 0, 15, 0); e.headerSection.distance = 15; },
         [](qDocEditor& e, int) { return e.headerSection.distance == 12.7 && e.leftHeaderSection.distance == 12.7; },
         [](qDocEditor& e, int) { return e.firstHeaderSection.distance == 15 && e.leftHeaderSection.distance == 15; }},
        {UNDO_FOOTER_DISTANCE, [](qDocEditor& e, int) { e.recordPageGeometry(UNDO_FOOTER_DISTANCE, 12.7, 0, 9, 0); e.footerSection.distance = 9; },
         [](qDocEditor& e, int) { return e.footerSection.distance == 12.7; },
         [](qDocEditor& e, int) { return e.firstFooterSection.distance == 9 && e.leftFooterSection.distance == 9; }},
        {UNDO_ODD_EVEN_HEADER, [](qDocEditor& e, int) { e.recordSectionFlag(UNDO_ODD_EVEN_HEADER, 0, 1); e.leftHeaderSection.enabled = 1; },
         [](qDocEditor& e, int) { return e.leftHeaderSection.enabled == 0; }, [](qDocEditor& e, int) { return e.leftHeaderSection.enabled == 1; }},
        {UNDO_FIRST_PAGE_FOOTER, [](qDocEditor& e, int) { e.recordSectionFlag(UNDO_FIRST_PAGE_FOOTER, 0, 5); e.firstFooterSection.enabled = 1; },
         [](qDocEditor& e, int) { return e.firstFooterSection.enabled == 0; }, [](qDocEditor& e, int) { return e.firstFooterSection.enabled == 1; }},
        {UNDO_AVOID_WIDOWS, [](qDocEditor& e, int) { e.avoidWidows = 0; e.recordAvoidWidows(0); },
         [](qDocEditor& e, int) { return e.avoidWidows == 1; }, [](qDocEditor& e, int) { return e.avoidWidows == 0; }},
        {UNDO_AVOID_ORPHANS, [](qDocEditor& e, int) { e.avoidOrphans = 0; e.recordAvoidOrphans(0); },
         [](qDocEditor& e, int) { return e.avoidOrphans == 1; }, [](qDocEditor& e, int) { return e.avoidOrphans == 0; }},
        {UNDO_STYLE, [](qDocEditor& e, int) {
             qStyleAttr n;
             n.copyFrom(e.docInfo.styleTable.style(2));
             n.para.base.spaceBefore = 33;
             // The record is made while the table still holds the old style. After the copyFrom
             // below, old and new would be equal and undo would have nothing to restore. Redo must
             // also queue work, which isNew can tell because the loop drains the queue just before
             // it.
             e.recordStyle(2, e.docInfo.styleTable.style(2), n);
             e.docInfo.styleTable.style(2).copyFrom(n); },
         [](qDocEditor& e, int) { return e.docInfo.styleTable.style(2).para.base.spaceBefore != 33; },
         [](qDocEditor& e, int) { return e.docInfo.styleTable.style(2).para.base.spaceBefore == 33 && !e.opQueue.isEmpty(); }},
        {UNDO_PARA_STYLE, [=](qDocEditor& e, int p) { e.recordParaStyle(p, 0, 4); ps(e, p)->styleIndex = 4; },
         [=](qDocEditor& e, int p) { return ps(e, p)->styleIndex == 0; }, [=](qDocEditor& e, int p) { return ps(e, p)->styleIndex == 4; }},
        {UNDO_PARA_ATTR, [=](qDocEditor& e, int p) {
             qParaAttr n;
             n.copyFrom(ps(e, p)->para);
             n.base.align = 2;
             // The first argument is not a place in the array: after setTab(2, ...) on an empty
             // array the count is 1, which is what isNew expects.
             n.tabs.setTab(2, 50, 0.1);
             e.recordParaAttr(p, ps(e, p)->para, n);
             ps(e, p)->para.copyFrom(n); },
         [=](qDocEditor& e, int p) { return ps(e, p)->para.base.align == PARA_INHERIT && ps(e, p)->para.tabs.count == 0; },
         [=](qDocEditor& e, int p) { return ps(e, p)->para.base.align == 2 && ps(e, p)->para.tabs.count == 1; }},
        {UNDO_PARA_CHAR_ATTR, [=](qDocEditor& e, int p) { qCharAttr n{3, 20, 1, 0, 0xDA}; e.recordParaCharAttr(p, ps(e, p)->chars, n); ps(e, p)->chars = n; },
         [=](qDocEditor& e, int p) { return ps(e, p)->chars.size == CHAR_INHERIT; }, [=](qDocEditor& e, int p) { return ps(e, p)->chars.size == 20 && ps(e, p)->chars.fontIndex == 3; }},
        {UNDO_ALIGNMENT, [=](qDocEditor& e, int p) { e.recordAlignment(p, ps(e, p)->para.base.align, 1); ps(e, p)->para.base.align = 1; },
         [=](qDocEditor& e, int p) { return ps(e, p)->para.base.align != 1; }, [=](qDocEditor& e, int p) { return ps(e, p)->para.base.align == 1; }},
        {UNDO_LEFT_INDENT, [=](qDocEditor& e, int p) { e.recordIndent(UNDO_LEFT_INDENT, p, ps(e, p)->para.base.leftIndent, 7.5f); ps(e, p)->para.base.leftIndent = 7.5f; },
         [=](qDocEditor& e, int p) { return isFloatInherit(ps(e, p)->para.base.leftIndent); }, [=](qDocEditor& e, int p) { return ps(e, p)->para.base.leftIndent == 7.5f; }},
        {UNDO_FIRST_INDENT, [=](qDocEditor& e, int p) { e.recordIndent(UNDO_FIRST_INDENT, p, ps(e, p)->para.base.firstIndent, -2.f); ps(e, p)->para.base.firstIndent = -2.f; },
         [=](qDocEditor& e, int p) { return isFloatInherit(ps(e, p)->para.base.firstIndent); }, [=](qDocEditor& e, int p) { return ps(e, p)->para.base.firstIndent == -2.f; }},
        {UNDO_TABS, [=](qDocEditor& e, int p) {
             qTabArray n;
             n.setTab(0, 30, 0.1);
             // Recorded before the assign, for the live array is the old value here. Undo must
             // bring back an empty array and redo the single tab at 30.
             e.recordTabs(p, ps(e, p)->para.tabs, n);
             ps(e, p)->para.tabs.assign(n); },
         [=](qDocEditor& e, int p) { return ps(e, p)->para.tabs.count == 0; }, [=](qDocEditor& e, int p) { return ps(e, p)->para.tabs.count == 1 && ps(e, p)->para.tabs.at(0).pos == 30.f; }},
        {UNDO_SPACE_AFTER, [=](qDocEditor& e, int p) { e.recordParaByte(UNDO_SPACE_AFTER, p, ps(e, p)->para.base.spaceAfter, 9); ps(e, p)->para.base.spaceAfter = 9; },
         [=](qDocEditor& e, int p) { return ps(e, p)->para.base.spaceAfter == PARA_INHERIT; }, [=](qDocEditor& e, int p) { return ps(e, p)->para.base.spaceAfter == 9; }},
        {UNDO_KEEP_WITH_NEXT, [=](qDocEditor& e, int p) { ps(e, p)->para.base.keep = 0xF1; e.recordParaByte(UNDO_KEEP_WITH_NEXT, p, 0xF1, 0xF5); ps(e, p)->para.base.keep = 0xF5; },
         [=](qDocEditor& e, int p) { return ps(e, p)->para.base.keep == 0xF1; }, [=](qDocEditor& e, int p) { return ps(e, p)->para.base.keep == 0xF5; }},
        {UNDO_TABLE_NUMBERS, [](qDocEditor& e, int) { e.fieldCounters[1] = 5; e.recordNumberShift(UNDO_TABLE_NUMBERS, 2, 1); },
         [](qDocEditor& e, int) { return e.fieldCounters[1] == 4; }, [](qDocEditor& e, int) { return e.fieldCounters[1] == 5; }},
        {UNDO_FIRST_PAGE_HEADER, [](qDocEditor& e, int) { e.recordSectionFlag(UNDO_FIRST_PAGE_HEADER, 0, 1); e.firstHeaderSection.enabled = 1; },
         [](qDocEditor& e, int) { return e.firstHeaderSection.enabled == 0; }, [](qDocEditor& e, int) { return e.firstHeaderSection.enabled == 1; }},
        {UNDO_ODD_EVEN_FOOTER, [](qDocEditor& e, int) { e.recordSectionFlag(UNDO_ODD_EVEN_FOOTER, 0, 1); e.leftFooterSection.enabled = 1; },
         [](qDocEditor& e, int) { return e.leftFooterSection.enabled == 0; }, [](qDocEditor& e, int) { return e.leftFooterSection.enabled == 1; }},
        {UNDO_RIGHT_INDENT, [=](qDocEditor& e, int p) { e.recordIndent(UNDO_RIGHT_INDENT, p, ps(e, p)->para.base.rightIndent, 4.f); ps(e, p)->para.base.rightIndent = 4.f; },
         [=](qDocEditor& e, int p) { return isFloatInherit(ps(e, p)->para.base.rightIndent); }, [=](qDocEditor& e, int p) { return ps(e, p)->para.base.rightIndent == 4.f; }},
        {UNDO_SPACE_BEFORE, [=](qDocEditor& e, int p) { e.recordParaByte(UNDO_SPACE_BEFORE, p, ps(e, p)->para.base.spaceBefore, 7); ps(e, p)->para.base.spaceBefore = 7; },
         [=](qDocEditor& e, int p) { return ps(e, p)->para.base.spaceBefore == PARA_INHERIT; }, [=](qDocEditor& e, int p) { return ps(e, p)->para.base.spaceBefore == 7; }},
        {UNDO_LINE_SPACING, [=](qDocEditor& e, int p) { e.recordParaByte(UNDO_LINE_SPACING, p, ps(e, p)->para.base.lineSpacing, 20); ps(e, p)->para.base.lineSpacing = 20; },
         [=](qDocEditor& e, int p) { return ps(e, p)->para.base.lineSpacing == PARA_INHERIT; }, [=](qDocEditor& e, int p) { return ps(e, p)->para.base.lineSpacing == 20; }},
        {UNDO_KEEP_TOGETHER, [=](qDocEditor& e, int p) { ps(e, p)->para.base.keep = 0xF6; e.recordParaByte(UNDO_KEEP_TOGETHER, p, 0xF6, 0xF5); ps(e, p)->para.base.keep = 0xF5; },
         [=](qDocEditor& e, int p) { return ps(e, p)->para.base.keep == 0xF6; }, [=](qDocEditor& e, int p) { return ps(e, p)->para.base.keep == 0xF5; }},
        {UNDO_FIGURE_NUMBERS, [](qDocEditor& e, int) { e.fieldCounters[0] = 3; e.recordNumberShift(UNDO_FIGURE_NUMBERS, 0, 3); },
         [](qDocEditor& e, int) { return e.fieldCounters[0] == 0; }, [](qDocEditor& e, int) { return e.fieldCounters[0] == 3; }},
        {UNDO_EQUATION_NUMBERS, [](qDocEditor& e, int) { e.fieldCounters[3] = 1; e.recordNumberShift(UNDO_EQUATION_NUMBERS, 0, -2); },
         [](qDocEditor& e, int) { return e.fieldCounters[3] == 3; }, [](qDocEditor& e, int) { return e.fieldCounters[3] == 1; }},
        {UNDO_REFERENCE_NUMBERS, [](qDocEditor& e, int) { e.fieldCounters[2] = 2; e.recordNumberShift(UNDO_REFERENCE_NUMBERS, 0, 2); },
         [](qDocEditor& e, int) { return e.fieldCounters[2] == 0; }, [](qDocEditor& e, int) { return e.fieldCounters[2] == 2; }},
        {UNDO_VIEW_WHOLE_PAGE, [](qDocEditor& e, int) { e.recordViewWholePage(1); }, nullptr, nullptr},
        {UNDO_VIEW_MARGINS, [](qDocEditor& e, int) { e.recordViewMargins(1); }, nullptr, nullptr},
        {UNDO_LAYOUT_CURSOR, [](qDocEditor& e, int p) { e.relayoutFromPara(p, p); e.recordCurrentLayoutCursor(p); }, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // The isOld checks name opening values such as 12.7, 210 or PARA_INHERIT, so a row must
        // not start from what the row before it left behind.
        SetUp();
        put(body, "text");
        step([&] { c.change(*ed, body); });
        // Work queued by the change itself would satisfy the hasQueued checks below, even if undo
        // queued nothing. The drain before redo is there for the same reason.
        drain();
        ASSERT_EQ(ed->undo(0), 1) << c.code;
        if (c.isOld) EXPECT_TRUE(c.isOld(*ed, body)) << "undo of " << c.code;
        if (c.code == UNDO_VIEW_MARGINS) EXPECT_TRUE(hasQueued(DOP_MARGINS));
        if (c.code == UNDO_VIEW_WHOLE_PAGE) EXPECT_TRUE(hasQueued(DOP_WHOLE_PAGE));
        // Either form of deferred layout is accepted after undo. For redo of this code the test
        // asks no more than that the step is replayed.
        if (c.code == UNDO_LAYOUT_CURSOR) EXPECT_TRUE(hasQueued(DOP_START_LAYOUT) || hasQueued(DOP_RELAYOUT_FROM));
        drain();
        ASSERT_EQ(ed->redo(0), 1) << c.code;
        if (c.isNew) EXPECT_TRUE(c.isNew(*ed, body)) << "redo of " << c.code;
        if (c.code == UNDO_VIEW_MARGINS) EXPECT_TRUE(hasQueued(DOP_MARGINS));
        drain();
    }
}

// The object records: size, settings, released and added.
TEST_F(UndoTest, ObjectRecords) {
    // add gives the object's index in the table, which the object records carry in place of a
    // paragraph. The pointer taken below stays in use across undo and redo, because these records
    // change the object or its entry in place.
    const int box = ed->objectTable.add(new qBoxObject(&ed->docInfo, 20, 10));
    ASSERT_GE(box, 0);
    qObject* o = ed->objectTable.objectAt(box);
    step([&] {
        // The old size comes first, then the new one: undo must give 20 by 10 and redo a width of
        // 30.
        ed->recordObjectSize(box, 20, 10, 30, 15);
        o->setWidth(30);
        o->setHeight(15);
    });
    ASSERT_EQ(ed->undo(0), 1);
    EXPECT_EQ(o->width(), 20);
    EXPECT_EQ(o->height(), 10);
    ASSERT_EQ(ed->redo(0), 1);
    EXPECT_EQ(o->width(), 30);
    // Released: undo makes the entry live again and forgets a cut.
    step([&] {
        // Releasing clears the live bit and leaves the entry and its object in the table, which is
        // why undo can bring them back by setting the bit. The cast keeps the complement, an int
        // after promotion, within the flags' byte.
        ed->objectTable.entryAt(box).flags &= uint8_t(~OBJENTRY_LIVE);
        ed->recordMark(UNDO_OBJECT_RELEASED, box);
    });
    // Set after the step is closed, so the 0 found below can come from undo alone.
    ed->clipFromCut = 1;
    ASSERT_EQ(ed->undo(0), 1);
    EXPECT_TRUE(ed->objectTable.entryAt(box).flags & OBJENTRY_LIVE);
    EXPECT_EQ(ed->clipFromCut, 0);
    ASSERT_EQ(ed->redo(0), 1);
    EXPECT_FALSE(ed->objectTable.entryAt(box).flags & OBJENTRY_LIVE);
    // Added: the mirror.
    step([&] {
        ed->objectTable.entryAt(box).flags |= OBJENTRY_LIVE;
        ed->recordMark(UNDO_OBJECT_ADDED, box);
    });
    ASSERT_EQ(ed->undo(0), 1);
    EXPECT_FALSE(ed->objectTable.entryAt(box).flags & OBJENTRY_LIVE);
    ASSERT_EQ(ed->redo(0), 1);
    EXPECT_TRUE(ed->objectTable.entryAt(box).flags & OBJENTRY_LIVE);
    // Settings: the blob's length is measured exactly.
    qTape before(16), after(16);
    // Blobs of different lengths, 2 and 1, show that the record counts the bytes written and not
    // the 16 the tapes were made with: 9 fixed bytes + 2 + 1 = 12.
    before.writeByte(1).writeByte(2);
    after.writeByte(3);
    ed->recordObjectSettings(box, before, after);
    EXPECT_EQ(int(newest()->code), UNDO_OBJECT_SETTINGS + 6);
    EXPECT_EQ(int(newest()->count), 9 + 2 + 1);
}

// Undoing a view's settings binds the names they hold in the running
// program's module, as the dialog that made them did.
TEST_F(UndoTest, ObjectSettingsAreBoundInTheProgramsModule) {
    auto* b = new qBoxObject(&ed->docInfo, 20, 10);
    const int box = ed->objectTable.add(b);
    ASSERT_GE(box, 0);
    // The program's main module entry, compiled.
    qModuleEntry main("main", nullptr, nullptr, 0);
    // The module entry needs a proc with an exModule, for that is the module the object's settings
    // must be bound to after replay. The test compares settingsModule with this very pointer.
    main.proc = std::make_unique<qProc>(nullptr);
    qProc& proc = *main.proc;
    proc.exModule = qNew<qExModule>(nullptr);
    ed->mainModule = &main;
    // The step makes the record but leaves the object's settings alone. A length of 2 after undo
    // and 1 after redo can therefore come just from the two blobs in the record.
    step([&] {
        qTape before(16), after(16);
        before.writeByte(1).writeByte(2);
        after.writeByte(3);
        ed->recordObjectSettings(box, before, after);
    });
    ASSERT_EQ(ed->undo(0), 1);
    EXPECT_EQ(b->settingsLength, 2);
    EXPECT_EQ(b->settingsModule, proc.exModule);
    ASSERT_EQ(ed->redo(0), 1);
    EXPECT_EQ(b->settingsLength, 1);
    EXPECT_EQ(b->settingsModule, proc.exModule);
    // main is a local and goes when the test returns, while the editor belongs to the fixture and
    // lives longer. The pointer is cleared so that the editor does not keep the address of a
    // destroyed entry.
    ed->mainModule = nullptr;
}

TEST_F(UndoTest, RecordsThatOnlyQueueWork) {
    struct Case {
        int code;
        int index;
        int undoQueues, redoQueues;  // -1: nothing expected
    };
    // The chain marks work in one direction each: UNDO_CHAIN_BACK asks for a further undo when
    // undone and for nothing when redone, UNDO_CHAIN_FORWARD asks for a further redo when redone
    // and for nothing when undone. The other rows queue the same work both ways.
    const Case cases[] = {
        {UNDO_RELAYOUT_FROM, 12, DOP_RELAYOUT_FROM, DOP_RELAYOUT_FROM},
        {UNDO_RULER_MARGINS, 0, DOP_RELAYOUT_SECTION, DOP_RELAYOUT_SECTION},
        {UNDO_REPAINT_PARA, 12, DOP_REPAINT_PARA, DOP_REPAINT_PARA},
        {UNDO_HEADERS, 0, DOP_REPAINT_HEADERS, DOP_REPAINT_HEADERS},
        {UNDO_FOOTERS, 0, DOP_REPAINT_FOOTERS, DOP_REPAINT_FOOTERS},
        {UNDO_CHAIN_BACK, 0, DOP_UNDO, -1},
        {UNDO_CHAIN_FORWARD, 0, -1, DOP_REDO},
    };
    for (const Case& c : cases) {
        drain();
        // Called without the log or a step, with no data, since these codes need just an index.
        // Where work is expected the queue may hold other operations too; where -1 stands it must
        // be empty.
        ed->undoCustomOp(c.code, c.index, 0, nullptr, 0);
        if (c.undoQueues >= 0) EXPECT_TRUE(hasQueued(c.undoQueues)) << c.code;
        else EXPECT_TRUE(queued().empty()) << c.code;
        drain();
        ed->redoCustomOp(c.code, c.index, 0, nullptr, 0);
        if (c.redoQueues >= 0) EXPECT_TRUE(hasQueued(c.redoQueues)) << c.code;
        else EXPECT_TRUE(queued().empty()) << c.code;
    }
    drain();
    const uint8_t layout[3] = {0, 1, 0};
    ed->undoCustomOp(UNDO_PAGE_LAYOUT, 0, 0, reinterpret_cast<const char*>(layout), 3);
    int32_t code = 0, first = 0, second = 0;
    // The reformat must be the first operation in the queue, so it is popped and its arguments
    // read, where hasQueued would tell the code alone.
    ASSERT_TRUE(ed->opQueue.pop(code, first, second));
    EXPECT_EQ(code, DOP_REFORMAT);
    EXPECT_EQ(first, 2);
}

TEST_F(UndoTest, ARecordOfTheWrongLengthIsSkipped) {
    // Old value 0, new value 5 and the one extra byte. With length 2 redo must leave the style at
    // 0; with length 3 it takes the second byte and sets style 5.
    const char data[3] = {0, 5, 0};
    ed->redoCustomOp(UNDO_PARA_STYLE, body, 0, data, 2);
    EXPECT_EQ(ed->paraSpec(body)->styleIndex, 0);
    ed->redoCustomOp(UNDO_PARA_STYLE, body, 0, data, 3);
    EXPECT_EQ(ed->paraSpec(body)->styleIndex, 5);
    // Four doubles without the extra byte, one short of a full record. If the zeros were taken,
    // the page width would become 0 instead of staying 210.
    const char doubles[32] = {};
    ed->undoCustomOp(UNDO_PAGE_SIZE, 0, 0, doubles, 32);
    EXPECT_EQ(ed->docInfo.pageWidth, 210);
    // The length has to be checked before the data is read, as the pointer is null here. The
    // settings record below has 8 bytes, fewer than its 9 fixed ones. Neither call has a check of
    // its own; returning normally is the test.
    ed->undoCustomOp(UNDO_PARA_CHAR_ATTR, body, 0, nullptr, 0);
    ed->undoCustomOp(UNDO_OBJECT_SETTINGS, 0, 0, doubles, 8);
    // A paragraph that does not exist.
    ed->redoCustomOp(UNDO_PARA_STYLE, 5000, 0, data, 3);
    // A code outside the set.
    ed->redoCustomOp(40, body, 0, data, 3);
    ed->undoCustomOp(UNDO_CHAIN_FORWARD + 1, body, 0, nullptr, 0);
    // Style 5 comes from the one well-formed record above. It must survive the missing paragraph
    // and both unknown codes, two of which calls carry data that would also ask for 5.
    EXPECT_EQ(ed->paraSpec(body)->styleIndex, 5);
}

TEST_F(UndoTest, UndoLevelsTrimTheOldestGroup) {
    // The limit is set before SetUp runs again, so that the editor under test starts with three
    // levels.
    docEditorEnv().options.undoLevels = 3;
    SetUp();
    for (int i = 0; i < 4; ++i)
        step([&] {
            // Step i puts its letter at position i, which spells "abcd". With three levels the
            // step for "a" is dropped when "d" comes: three undos take away d, c and b, and 61
            // stays because no step is left to remove it.
            const char c = char('a' + i);
            ed->insertChars(body, i, &c, 1);
        });
    EXPECT_EQ(hex(body), "61 62 63 64");
    int undone = 0;
    while (ed->undo(0)) ++undone;
    EXPECT_EQ(undone, 3);
    // The oldest step left the log with its ring entry.
    EXPECT_EQ(hex(body), "61");
    while (ed->redo(0)) {
    }
    EXPECT_EQ(hex(body), "61 62 63 64");
}

TEST_F(UndoTest, ACommandThatChangesNothingLeavesNoStep) {
    step([&] { ed->insertChars(body, 0, "ab", 2); });
    // step pushes positions even when the change does nothing. Such a step must not move the
    // current place in the history. If it were kept, the single undo below would use it up and
    // "ab" would still be in the paragraph.
    const int32_t current = ed->selUndo.current;
    step([] {});
    EXPECT_EQ(ed->selUndo.current, current);
    ASSERT_EQ(ed->undo(0), 1);
    EXPECT_EQ(hex(body), "");
}

TEST_F(UndoTest, ARecordThatCannotBeKeptDropsTheHistory) {
    step([&] { ed->insertChars(body, 0, "ab", 2); });
    ASSERT_TRUE(ed->canUndo());
    // The two rows reach the log by different ways, one as plain bytes and one through a tape, and
    // both must treat a failed allocation alike.
    struct Fault {
        const char* what;
        std::function<void(qDocEditor&)> record;
    };
    const Fault faults[] = {
        {"byte record", [](qDocEditor& e) { e.recordParaStyle(e.bodyStart(), 0, 1); }},
        {"tape record", [](qDocEditor& e) { e.recordParaCharAttr(e.bodyStart(), qCharAttr{}, qCharAttr{}); }},
    };
    for (const Fault& f : faults) {
        // A complete step comes first, so there is a history to lose. The "y" below is then
        // recorded properly before the failing record joins the same open step.
        step([&] { ed->insertChars(body, 0, "x", 1); });
        ed->closeUndoStep();
        ed->insertChars(body, 0, "y", 1);
        {
            // The scope ends before the positions are pushed, so the shortage meets the record
            // under test and not the closing of the step.
            qMemFailureScope fail(0);
            f.record(*ed);
        }
        ed->pushUndoPositions(body, 0, body, 1, 1);
        ed->closeUndoStep();
        // The step now lacks one of its records, and replaying it or the steps around it could
        // give a document that never existed. So undo, redo and the log itself must all be empty,
        // the earlier "x" step included, and the positions pushed after the failure must not start
        // a new entry.
        EXPECT_FALSE(ed->canUndo()) << f.what;
        EXPECT_FALSE(ed->canRedo()) << f.what;
        EXPECT_EQ(ed->ops->log->size(), 0) << f.what;
        // Recording goes on afterwards.
        step([&] { ed->insertChars(body, 0, "z", 1); });
        EXPECT_TRUE(ed->canUndo()) << f.what;
    }
    // Each row adds one. The editor is the same for both, so the count has to outlive the dropping
    // of the history and the good step recorded after it.
    EXPECT_EQ(ed->undoRecordFaults, 2);
}

}  // namespace
