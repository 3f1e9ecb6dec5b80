// The plain-text Draft: paragraphs at line feeds, its limits as the
// output-error flag, clearing, and the lines of graphs and tables.
#include "output/qplaindraft.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The second call's line feed closes "three", which the first call began, so an open paragraph
// carries over from one call to the next. A form feed starts no paragraph and stays as a
// character.
TEST(PlainDraft, LineFeedsStartParagraphs) {
    qPlainDraft d;
    const std::string a = "one two\nthree";
    d.appendProgramText(a.data(), a.size());
    d.appendProgramText("\n\f", 2);
    ASSERT_EQ(d.paragraphs().size(), 3u);
    EXPECT_EQ(d.paragraphs()[0], "one two");
    EXPECT_EQ(d.paragraphs()[1], "three");
    EXPECT_EQ(d.paragraphs()[2], "\f");
    EXPECT_EQ(d.text(), "one two\nthree\n\f");
    EXPECT_EQ(d.outputError, 0);
}

// The limit of 4 cuts "abcdef" to "abcd", and the limit of 2 keeps two of the three paragraphs in
// "a\nb\nc". The clear between them must reset the flag, or the second check would pass on the
// first overflow.
TEST(PlainDraft, LimitsSetTheOutputErrorAndDropTheRest) {
    qPlainDraft d(4, 2);
    d.appendProgramText("abcdef", 6);
    EXPECT_EQ(d.outputError, 1);
    EXPECT_EQ(d.text(), "abcd");
    d.clear();
    EXPECT_EQ(d.outputError, 0);
    EXPECT_EQ(d.text(), "");
    d.appendProgramText("a\nb\nc", 5);
    EXPECT_EQ(d.outputError, 1);
    EXPECT_EQ(d.paragraphs().size(), 2u);
}

TEST(PlainDraft, PendingWorkIsCountedDown) {
    qPlainDraft d;
    EXPECT_FALSE(d.hasPendingWork());
    d.pendingWork = 1;
    EXPECT_TRUE(d.hasPendingWork());
    d.finishWork();
    EXPECT_FALSE(d.hasPendingWork());
}

// Each inner array is one role and holds one entry per curve or column, so a table line pairs
// entries by index: x with y, then t with "?". A null name prints as "*". The variables may all be
// null, since the text comes from the names.
TEST(PlainDraft, GraphsAndTablesNameTheirVariablesAndOmittedParts) {
    qPlainDraft d;
    qVar* none[2] = {nullptr, nullptr};
    const char* const omitted[2] = {nullptr, nullptr};
    qVar* const* const graph[4] = {none, none, none, none};
    const char* const* const graphNames[4] = {omitted, omitted, omitted, omitted};
    d.appendProgramGraph(graph, graphNames, 1);
    qVar* const* const table[2] = {none, none};
    const char* const xs[2] = {"x", "t"};
    const char* const ys[2] = {"y", "?"};
    const char* const* const tableNames[2] = {xs, ys};
    d.appendProgramTable(table, tableNames, 2);
    EXPECT_EQ(d.graphCount, 1);
    EXPECT_EQ(d.tableCount, 1);
    EXPECT_EQ(d.text(), "[graph *,*,*,*]\n[table x,y; t,?]\n");
}

}  // namespace
