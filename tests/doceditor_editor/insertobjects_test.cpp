// The Insert commands over the kind registry: an object and its reference
// as one undo step, a cancelled dialog leaving nothing, a full object
// table, number fields and breaks.
#include <string>

#include "docmodel/objects/qobjectkinds.h"
#include "pane_fixture.h"
#include "tests/docmodel_objects/boxobject.h"

namespace {

// A box whose dialog answers as the test says.
class qAskedBox : public qBoxObject {
public:
    using qBoxObject::qBoxObject;
    static inline int answer = 1;
    static inline int asked = 0;
    int editInDialog(zWindow*, qTape&, qTape&, qExModule*, int) override {
        ++asked;
        return answer;
    }
};

class InsertObjectsTest : public PaneTest {
protected:
    void SetUp() override {
        open(0, 600, 400);
        registerObjectKind<qAskedBox>('G');
        setSection(6, {"ab"});
        focus();
        ed->placeCaretAt(body(0), 1);
        runIdle();
    }
    void TearDown() override { unregisterObjectKind('G'); }
    std::string para(int i) {
        const int p = body(i);
        return ed->lineLength(p) ? std::string(ed->charPtr(p, 0), std::size_t(ed->lineLength(p))) : "";
    }
};

TEST_F(InsertObjectsTest, ObjectAndReferenceAreOneUndoStep) {
    // A typing step still open: the object must not join it.
    ASSERT_TRUE(ed->typeText("x", 1));
    runIdle();
    qAskedBox::answer = 1;
    ASSERT_EQ(ed->insertViewer('G'), 1);
    runIdle();
    const std::string ref("\x15\x20\x20\x00", 4);
    EXPECT_EQ(para(0), "ax" + ref + "b");
    ASSERT_EQ(ed->objectTable.count, 1);
    EXPECT_TRUE(ed->objectTable.entryAt(0).flags & OBJENTRY_LIVE);
    EXPECT_EQ(ed->caretInfo.caretChar, 6);
    // One Undo: reference and object go; the typed x stays.
    ASSERT_EQ(ed->undo(0), 1);
    runIdle();
    EXPECT_EQ(para(0), "axb");
    EXPECT_FALSE(ed->objectTable.entryAt(0).flags & OBJENTRY_LIVE);
    ASSERT_EQ(ed->redo(0), 1);
    runIdle();
    EXPECT_EQ(para(0), "ax" + ref + "b");
    EXPECT_TRUE(ed->objectTable.entryAt(0).flags & OBJENTRY_LIVE);
}

TEST_F(InsertObjectsTest, CancelledDialogLeavesNothing) {
    qAskedBox::answer = 0;
    const int destroyed = qBoxObject::destroyed;
    const int asked = qAskedBox::asked;
    EXPECT_EQ(ed->insertViewer('G'), 0);
    EXPECT_EQ(qAskedBox::asked, asked + 1);
    EXPECT_EQ(qBoxObject::destroyed, destroyed + 1);
    EXPECT_EQ(ed->objectTable.count, 0);
    EXPECT_EQ(ed->canUndo(), 0);
    EXPECT_EQ(para(0), "ab");
    qAskedBox::answer = 1;
}

TEST_F(InsertObjectsTest, FullTableAndUnknownKindSayInsufficientMemory) {
    ed->objectTable.maximum = 0;
    EXPECT_EQ(ed->insertViewer('G'), 0);
    EXPECT_EQ(ed->insertViewer('I'), 0);  // no kind registered
    EXPECT_EQ(messages(), (std::vector<std::string>{"Insufficient memory", "Insufficient memory"}));
    EXPECT_EQ(para(0), "ab");
}

TEST_F(InsertObjectsTest, FieldsAndBreaks) {
    ASSERT_EQ(ed->insertNumberField(15), 1);
    runIdle();
    EXPECT_EQ(para(0), std::string("a\x0f_\x00", 4) + "b");
    // The caret stands inside the field, at its number text.
    EXPECT_EQ(ed->caretInfo.caretChar, 2);
    ed->placeCaretAt(body(0), ed->lineLength(body(0)));
    ASSERT_EQ(ed->insertPageNumber(), 1);
    runIdle();
    EXPECT_EQ(para(0).substr(5), std::string("\x1a\x00", 2));
    ASSERT_EQ(ed->insertBreak(13), 1);
    runIdle();
    EXPECT_EQ(para(0).back(), '\r');
    EXPECT_EQ(ed->insertBreak(10), 0);
    // Not editable: the commands beep and do nothing.
    ed->editable = 0;
    const std::string before = para(0);
    EXPECT_EQ(ed->insertNumberField(16), 0);
    EXPECT_EQ(ed->insertViewer('G'), 0);
    EXPECT_EQ(para(0), before);
}

}  // namespace
