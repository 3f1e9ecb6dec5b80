// The editor record: exact bytes, the flags byte, the fold list after the
// text, a refused fold count, and a damaged fold list dropped with the text
// kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor_test_util.h"
#include "foundation/qstream.h"
#include "tests/common/tavtest.h"

namespace {

void le32(std::vector<uint8_t>& b, int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

class RecordTest : public EditorFixture, public ::testing::Test {
protected:
    int write(const char* name) {
        qFileStream s(tavTmpPath(name), 'w');
        return ed->writeRecord(s);
    }
    int read(const char* name) {
        qFileStream s(tavTmpPath(name), 'r');
        return ed->readRecord(s);
    }
};

TEST_F(RecordTest, BytesAndFlags) {
    setText("ab\nc");
    ASSERT_EQ(write("plain.rec"), 1);
    std::vector<uint8_t> want = {11, 0};
    le32(want, 2);
    le32(want, 2);
    want.push_back('a');
    want.push_back('b');
    le32(want, 1);
    want.push_back('c');
    EXPECT_EQ(tavFileBytes<std::vector<uint8_t>>(tavTmpPath("plain.rec")), want);
    EXPECT_EQ(ed->isModified(), 0);
    // An edit that was not compiled: flags 2; modified until written.
    ed->placeCaret(1, 1);
    type("d");
    EXPECT_EQ(ed->isModified(), 1);
    ASSERT_EQ(write("edited.rec"), 1);
    EXPECT_EQ(tavFileBytes<std::vector<uint8_t>>(tavTmpPath("edited.rec"))[1], 2);
    EXPECT_EQ(ed->isModified(), 0);
    ed->undo();
    EXPECT_EQ(ed->isModified(), 1);
    // Read back: the text, not modified, compiled mark on the current step.
    ASSERT_EQ(read("edited.rec"), 1);
    EXPECT_EQ(text(), "ab\ncd");
    EXPECT_EQ(ed->isModified(), 0);
    ASSERT_EQ(write("again.rec"), 1);
    EXPECT_EQ(tavFileBytes<std::vector<uint8_t>>(tavTmpPath("again.rec"))[1], 0);
}

TEST_F(RecordTest, FoldsFollowTheTextAndRewriteIdentically) {
    std::string t;
    for (int i = 0; i < 30; ++i) t += "line" + std::to_string(i) + (i < 29 ? "\n" : "");
    setText(t);
    ed->foldList.addFold(10, 5);
    ed->foldList.addFold(20, 3);
    ed->updateScrollRange();
    ASSERT_EQ(write("folds.rec"), 1);
    const std::vector<uint8_t> first = tavFileBytes<std::vector<uint8_t>>(tavTmpPath("folds.rec"));
    EXPECT_EQ(first[1], 1);
    ed->clearAll();
    ASSERT_EQ(read("folds.rec"), 1);
    EXPECT_EQ(ed->foldList.foldCount, 2);
    EXPECT_EQ(ed->rowCount(), 22);
    ASSERT_EQ(write("folds2.rec"), 1);
    EXPECT_EQ(tavFileBytes<std::vector<uint8_t>>(tavTmpPath("folds2.rec")), first);
}

TEST_F(RecordTest, RefusedAndDroppedFoldLists) {
    std::vector<uint8_t> base = {11, 1};
    le32(base, 3);
    for (const char* l : {"a", "b", "c"}) {
        le32(base, 1);
        base.push_back(uint8_t(*l));
    }
    // A fold count of -1: the record is refused.
    std::vector<uint8_t> bad = base;
    bad.push_back(12);
    le32(bad, 0);
    le32(bad, -1);
    le32(bad, 0);
    le32(bad, 0);
    tavWriteFile(tavTmpPath("neg.rec"), bad);
    EXPECT_EQ(read("neg.rec"), 0);
    // A fold hiding lines past the text: dropped, the text kept.
    std::vector<uint8_t> beyond = base;
    beyond.push_back(12);
    le32(beyond, 5);
    le32(beyond, 1);
    le32(beyond, 1);
    le32(beyond, 0);
    le32(beyond, 1);
    le32(beyond, 5);
    le32(beyond, 2);
    le32(beyond, 5);
    tavWriteFile(tavTmpPath("beyond.rec"), beyond);
    ASSERT_EQ(read("beyond.rec"), 1);
    EXPECT_EQ(text(), "a\nb\nc");
    EXPECT_EQ(ed->foldList.foldCount, 0);
    EXPECT_EQ(ed->rowCount(), 3);
    // A wrong tag.
    std::vector<uint8_t> tag = base;
    tag[0] = 10;
    tavWriteFile(tavTmpPath("tag.rec"), tag);
    EXPECT_EQ(read("tag.rec"), 0);
}

}  // namespace
