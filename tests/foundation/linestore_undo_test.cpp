/*
 * Exercises undo and redo of qTextStream at two levels: the operation log with the text stores
 * beside it, and the text that replay brings back. The tests fill a stream, edit it, end an undo
 * step with closeGroup, then compare lines, log records or store sizes before and after undo and
 * redo. Edits made between two closeGroup calls come back as one step, so leaving a call out
 * changes what a single undo covers. Random round trips check replay against snapshots in three
 * stream modes, and the last test bounds the allocations made while long runs of edits merge.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/qmemory.h"
#include "foundation/qtextstream.h"
#include "linestore_helpers.h"

using linestore_test::fill;
using linestore_test::HookedStream;
using linestore_test::linesOf;
using Lines = std::vector<std::string>;

namespace {

// A comparable copy of one log record. As the expectations below show, code 0 is a group mark, 1
// an overwrite, 2 inserted characters, 3 an inserted line, 4 deleted characters and 5 a deleted
// line; an owner's operation has 6 plus its kind.
struct Op {
    int code, line, column, count;
    bool operator==(const Op& o) const {
        return code == o.code && line == o.line && column == o.column && count == o.count;
    }
};

// Lets googletest print an Op readably when a comparison fails. It must stay in the namespace of
// Op, since it is found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Op& op) {
    return os << "{" << op.code << "," << op.line << "," << op.column << "," << op.count << "}";
}

std::vector<Op> logOf(qTextStream& s) {
    std::vector<Op> out;
    for (long i = 0; i < s.ops->log->size(); ++i) {
        const qOpRecord* r = s.ops->log->at(i);
        out.push_back({r->code, r->line, r->column, r->count});
    }
    return out;
}

std::string topText(qStoreList* store) {
    qEditLine* t = store->topText();
    return t ? std::string(t->view()) : std::string("<none>");
}

// Types one character at a time, so that merging in the log is put to work. The ASSERT leaves just
// this helper; the calling test goes on after a failure.
void type(qTextStream& s, int line, int column, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) ASSERT_TRUE(s.insertChar(line, column + int(i), text[i]));
}

}  // namespace

// ---------------------------------------------------------------- the log

TEST(OperationLog, TypingMergesIntoOneOperation) {
    qTextStream s(true, true);
    // Filling leaves no record: the log expected below starts with the typed text, so undo cannot
    // go back past the filled state.
    fill(s, {""});
    type(s, 0, 0, "hello");
    EXPECT_EQ(s.closeGroup(), 1);
    EXPECT_EQ(s.closeGroup(), 0);  // a second mark is not appended
    EXPECT_EQ(logOf(s), (std::vector<Op>{{2, 0, 0, 5}, {0, 0, 0, 0}}));
    // Inserted text is not saved while it stands in the line, hence the marker is the sole entry
    // here.
    EXPECT_EQ(s.ops->undoStore->size(), 1);  // the group's marker
}

TEST(OperationLog, BackspacesMergeAndKeepTheText) {
    qTextStream s(true, true);
    fill(s, {"abcde"});
    // Each deletion lies one column before the last, so the merged record moves its column from 4
    // down to 0, and each character goes in front of the saved text: "e", "de", up to "abcde".
    for (int col = 4; col >= 0; --col) ASSERT_TRUE(s.deleteChars(0, col, 1));
    EXPECT_EQ(logOf(s), (std::vector<Op>{{4, 0, 0, 5}}));
    EXPECT_EQ(topText(s.ops->undoStore), "abcde");
    s.closeGroup();
    s.undo();
    EXPECT_EQ(linesOf(s), Lines({"abcde"}));
}

TEST(OperationLog, ForwardDeletesAndOverwritesMerge) {
    qTextStream s(false, true);
    fill(s, {"abcdef"});
    // Deleting at a fixed column takes b, c and d in turn. The record keeps column 1 and the saved
    // text grows at its end, the opposite of backspacing.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(s.deleteChars(0, 1, 1));
    EXPECT_EQ(logOf(s), (std::vector<Op>{{4, 0, 1, 3}}));
    EXPECT_EQ(topText(s.ops->undoStore), "bcd");
    s.closeGroup();
    // The line is "aef" by now. The overwrites save the characters they replace, so the first undo
    // brings back "aef" and the second the deleted "bcd".
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(s.overwriteChar(0, i, char('X' + i)));
    EXPECT_EQ(linesOf(s), Lines({"XYZ"}));
    EXPECT_EQ(logOf(s).back(), (Op{1, 0, 0, 3}));
    EXPECT_EQ(topText(s.ops->undoStore), "aef");
    s.closeGroup();
    s.undo();
    EXPECT_EQ(linesOf(s), Lines({"aef"}));
    s.undo();
    EXPECT_EQ(linesOf(s), Lines({"abcdef"}));
}

TEST(OperationLog, LineDeletionsUpwardsMerge) {
    qTextStream s(true, true);
    Lines start;
    for (int i = 0; i < 12; ++i) start.push_back("line" + std::to_string(i));
    fill(s, start);
    // Going upwards, each deleted line is directly above the one before, so the record ends at the
    // lowest number, 8, with a count of 3.
    for (int line : {10, 9, 8}) ASSERT_TRUE(s.deleteLine(line));
    EXPECT_EQ(logOf(s), (std::vector<Op>{{5, 8, 0, 3}}));
    s.closeGroup();
    s.undo();
    EXPECT_EQ(linesOf(s), start);
}

TEST(OperationLog, RecordingEmptiesTheRedoStore) {
    qTextStream s(true, true);
    fill(s, {"abc"});
    s.insertChars(0, 1, "xy", 2);
    s.closeGroup();
    s.undo();
    // Undoing an insertion takes the text out of the line, so it has to be saved in the redo store
    // for a later redo.
    EXPECT_EQ(topText(s.ops->redoStore), "xy");
    EXPECT_EQ(s.canRedo(), 1);
    // A new edit makes the undone step unreachable; its text must leave the redo store together
    // with its record, or the two would no longer match.
    s.insertChar(0, 0, 'x');
    EXPECT_TRUE(s.ops->redoStore->empty());
    EXPECT_EQ(s.canRedo(), 0);
}

TEST(OperationLog, MergedCountsStopAtSixteenBits) {
    qTextStream s(false, true);
    for (int i = 0; i < 32768; ++i) ASSERT_TRUE(s.insertLine(i, nullptr, 0));
    EXPECT_EQ(logOf(s), (std::vector<Op>{{3, 0, 0, 32767}, {3, 32767, 0, 1}}));
    s.closeGroup();
    s.undo();
    EXPECT_EQ(s.lineCount(), 0);
}

TEST(OperationLog, LogBlocksAreReusedAfterUndo) {
    qTextStream s(false, true);
    fill(s, {""});
    for (int i = 0; i < 600; ++i) {  // separate operations across three blocks
        // Closing the group after each character keeps the insertions from merging: 600 groups of
        // one record and one mark give the 1200 below.
        s.insertChar(0, 0, 'a');
        s.closeGroup();
    }
    EXPECT_EQ(s.ops->log->size(), 1200);
    for (int i = 0; i < 600; ++i) s.undo();
    EXPECT_EQ(s.lineLength(0), 0);
    EXPECT_EQ(s.canUndo(), 0);
    // The counter is a running total, so just the difference counts. The new records take the
    // place of the 600 undone groups, which is why the size comes out at 1200 again and not 2400.
    const unsigned long long before = qMemAllocationCount();
    for (int i = 0; i < 600; ++i) {
        s.insertChar(0, 0, 'b');
        s.closeGroup();
    }
    // The log's blocks are reused; only the line and the group markers'
    // store blocks allocate.
    EXPECT_LT(qMemAllocationCount() - before, 120u);
    EXPECT_EQ(s.ops->log->size(), 1200);
    EXPECT_EQ(s.canRedo(), 0);
}

TEST(OperationLog, DropOldestGroupForgetsItsOperationsAndText) {
    qTextStream s(true, true);
    fill(s, {"abcdef"});
    s.deleteChars(0, 0, 2);  // group 1: "ab"
    s.closeGroup();
    s.deleteChars(0, 0, 2);  // group 2: "cd"
    s.closeGroup();
    s.deleteChars(0, 0, 1);  // group 3: "e"
    s.closeGroup();
    // Drops group 1 from the log and its "ab" and marker from the undo store. Left are "cd", a
    // marker, "e" and a marker, the four entries checked below.
    s.ops->dropOldestGroup();
    EXPECT_EQ(logOf(s), (std::vector<Op>{{4, 0, 0, 2}, {0, 0, 0, 0}, {4, 0, 0, 1}, {0, 0, 0, 0}}));
    EXPECT_EQ(s.ops->undoStore->size(), 4);
    s.undo();
    s.undo();
    EXPECT_EQ(linesOf(s), Lines({"cdef"}));
    EXPECT_EQ(s.canUndo(), 0);
    // With nothing left to undo, a further call must leave the text alone, and must not disturb
    // the two redos that follow.
    s.undo();
    EXPECT_EQ(linesOf(s), Lines({"cdef"}));
    s.redo();
    s.redo();
    EXPECT_EQ(linesOf(s), Lines({"f"}));
}

TEST(OperationLog, DropOldestGroupAcrossBlocks) {
    qTextStream s(false, true);
    fill(s, {""});
    for (int i = 0; i < 300; ++i) {  // one group of 300 separate operations
        // An insertion followed by a deletion cannot merge, so the loop leaves 600 records. With
        // the mark, the merged "keep" and its own mark the log holds 603.
        s.insertChar(0, 0, 'a');
        s.deleteChars(0, 0, 1);
    }
    s.closeGroup();
    type(s, 0, 0, "keep");
    s.closeGroup();
    EXPECT_EQ(s.ops->log->size(), 603);
    s.ops->dropOldestGroup();
    EXPECT_EQ(logOf(s), (std::vector<Op>{{2, 0, 0, 4}, {0, 0, 0, 0}}));
    EXPECT_EQ(s.ops->undoStore->size(), 1);
    s.undo();
    EXPECT_EQ(linesOf(s), Lines({""}));
    EXPECT_EQ(s.canUndo(), 0);
    // Dropping the only group left, with the cursor before it, empties the log.
    s.ops->dropOldestGroup();
    EXPECT_EQ(s.canUndo(), 0);
    EXPECT_EQ(s.canRedo(), 0);
    EXPECT_TRUE(s.ops->undoStore->empty());
}

TEST(OperationLog, CharacterTwoFiftyFiveIsNoMarker) {
    qTextStream s(false, true);
    // The literal is split because a hex escape takes in all hex digits that follow, and would
    // read the b as part of the number.
    fill(s, {"a\xff" "b"});
    // Saves a byte of value 255 as deleted text. It must be told apart from the marker of a group,
    // or undo would stop or pair its texts wrongly.
    s.deleteChars(0, 1, 1);
    s.closeGroup();
    s.insertChar(0, 0, 'x');
    s.closeGroup();
    s.undo();
    s.undo();
    EXPECT_EQ(linesOf(s), Lines({"a\xff" "b"}));
    s.redo();
    s.redo();
    EXPECT_EQ(linesOf(s), Lines({"xab"}));
}

TEST(OperationLog, SuspendedEditsKeepNoOrphanText) {
    qTextStream s(false, true);
    fill(s, {"abc", "def", "ghi"});
    s.deleteChars(0, 0, 1);  // logged: "a"
    s.closeGroup();
    s.suspendRecording();
    s.deleteChars(2, 0, 2);  // program output, say: not logged
    s.deleteLine(2);
    s.resumeRecording();
    EXPECT_EQ(s.ops->undoStore->size(), 2);  // "a" and the marker only
    s.undo();
    EXPECT_EQ(linesOf(s), Lines({"abc", "def"}));
}

// ---------------------------------------------------------------- replay

TEST(UndoRedo, DeleteRangeIsOneStep) {
    qTextStream s(true, true);
    const Lines start = {"abcd", "efgh", "ijkl"};
    fill(s, start);
    ASSERT_TRUE(s.deleteRange(0, 2, 2, 1));
    EXPECT_EQ(linesOf(s), Lines({"abjkl"}));
    s.closeGroup();
    s.undo();
    EXPECT_EQ(linesOf(s), start);
    EXPECT_EQ(s.canUndo(), 0);
    s.redo();
    EXPECT_EQ(linesOf(s), Lines({"abjkl"}));
    EXPECT_EQ(s.canRedo(), 0);
    s.undo();
    EXPECT_EQ(linesOf(s), start);
}

TEST(UndoRedo, TypedWordComesAndGoesWhole) {
    HookedStream s(true, true);
    fill(s, {"ab"});
    type(s, 0, 2, "cdefg");
    s.closeGroup();
    s.undo();
    EXPECT_EQ(linesOf(s), Lines({"ab"}));
    s.redo();
    EXPECT_EQ(linesOf(s), Lines({"abcdefg"}));
    // The hooks report replay, not the typing itself, and fire once for the merged run of five
    // characters.
    EXPECT_EQ(s.events, (std::vector<std::string>{"removing 0,2,5", "restored 0,2,5"}));
}

TEST(UndoRedo, UndoAfterAnOpenGroupStopsAtTheMark) {
    qTextStream s(true, true);
    fill(s, {""});
    type(s, 0, 0, "one");
    s.closeGroup();
    // The line feed and "two" form a group that has no mark yet. Undo takes back what follows the
    // last mark, and redo later replays it as a group of its own.
    s.insertChar(0, 3, '\n');
    type(s, 1, 0, "two");
    s.undo();  // the open group
    EXPECT_EQ(linesOf(s), Lines({"one"}));
    EXPECT_EQ(s.canUndo(), 1);
    s.undo();
    EXPECT_EQ(linesOf(s), Lines({""}));
    s.redo();
    s.redo();
    EXPECT_EQ(linesOf(s), Lines({"one", "two"}));
}

TEST(UndoRedo, LineHooksFollowTheLines) {
    HookedStream s(true, true);
    fill(s, {"a", "b", "c", "d"});
    s.deleteRange(1, 0, 3, 0);
    s.closeGroup();
    s.undo();
    EXPECT_EQ(linesOf(s), Lines({"a", "b", "c", "d"}));
    EXPECT_EQ(s.events, (std::vector<std::string>{"line restored 1", "line restored 2"}));
    s.events.clear();
    s.redo();
    EXPECT_EQ(s.events, (std::vector<std::string>{"line removing 2", "line removing 1"}));
}

TEST(UndoRedo, UndoRedoUndoKeepsTheStoresInStep) {
    qTextStream s(true, true);
    fill(s, {"abc def", "ghi"});
    s.deleteChars(0, 3, 4);
    s.deleteLine(1);
    s.closeGroup();
    s.undo();
    const Lines afterUndo = linesOf(s);
    // The redo store must be empty after redo and back at this size after the second undo;
    // otherwise each cycle would leave text behind or lose some.
    const long redoSize = s.ops->redoStore->size();
    s.redo();
    EXPECT_EQ(linesOf(s), Lines({"abc"}));
    EXPECT_TRUE(s.ops->redoStore->empty());
    s.undo();
    EXPECT_EQ(linesOf(s), afterUndo);
    EXPECT_EQ(s.ops->redoStore->size(), redoSize);
}

TEST(UndoRedo, OverwriteWithTrimmedBlanks) {
    qTextStream s(true, true);
    fill(s, {"abcd"});
    s.overwriteChar(0, 2, ' ');
    // The first blank gives "ab d"; the second leaves just blanks at the end, which are trimmed
    // away. Undo must bring back "cd" although the line has become shorter than the columns
    // overwritten.
    s.overwriteChar(0, 3, ' ');
    EXPECT_EQ(linesOf(s), Lines({"ab"}));
    s.closeGroup();
    s.undo();
    EXPECT_EQ(linesOf(s), Lines({"abcd"}));
    s.redo();
    EXPECT_EQ(linesOf(s), Lines({"ab"}));
    s.undo();
    EXPECT_EQ(linesOf(s), Lines({"abcd"}));
}

namespace {

// An owner that keeps a value beside the text and logs its changes.
struct OwnerStream : qTextStream {
    OwnerStream() : qTextStream(false, true) {}
    std::vector<std::string> calls;
    std::string lastData;
    bool lastDataNull = false;
    void undoCustomOp(int kind, int line, int column, const char* data, int length) override {
        calls.push_back("undo " + std::to_string(kind) + " " + std::to_string(line) + " " + std::to_string(column) +
                        " " + std::to_string(length));
        // Null is noted apart, as lastData looks the same for null and for empty data. The bytes
        // are copied by length because they may contain a NUL.
        lastDataNull = data == nullptr;
        lastData.assign(data ? data : "", std::size_t(length));
    }
    void redoCustomOp(int kind, int line, int column, const char* data, int length) override {
        calls.push_back("redo " + std::to_string(kind) + " " + std::to_string(line) + " " + std::to_string(column) +
                        " " + std::to_string(length));
        lastDataNull = data == nullptr;
        lastData.assign(data ? data : "", std::size_t(length));
    }
};

}  // namespace

TEST(UndoRedo, OwnerOperationsComeBackByteForByte) {
    OwnerStream s;
    fill(s, {"text"});
    // The explicit length of 7 is needed, as construction from the bare literal would stop at the
    // NUL.
    const std::string data("attr\0\xff\n", 7);  // a NUL, a 255 and a final line feed
    ASSERT_EQ(s.recordCustomOp(3, 0, 2, data.data(), int(data.size())), 1);
    s.insertChar(0, 0, 'x');
    s.closeGroup();
    // The code is 6 plus the kind, here 6 + 3 = 9, and the count field carries the length of the
    // data in bytes.
    EXPECT_EQ(logOf(s).front(), (Op{9, 0, 2, 7}));
    s.undo();
    EXPECT_EQ(s.calls, (std::vector<std::string>{"undo 3 0 2 7"}));
    EXPECT_EQ(s.lastData, data);
    EXPECT_EQ(linesOf(s), Lines({"text"}));
    s.redo();
    EXPECT_EQ(s.calls.back(), "redo 3 0 2 7");
    EXPECT_EQ(s.lastData, data);
    s.undo();
    EXPECT_EQ(s.lastData, data);

    OwnerStream t;
    ASSERT_EQ(t.recordCustomOp(0, 5, 6, nullptr, 0), 1);
    t.closeGroup();
    t.undo();
    EXPECT_EQ(t.calls, (std::vector<std::string>{"undo 0 5 6 0"}));
    EXPECT_TRUE(t.lastDataNull);
    // Kinds run from 0 to 121. Kind 121 gives code 127, the top of a signed byte; 122 would pass
    // it, and -1 would give 5, the code of a deleted line.
    EXPECT_EQ(t.recordCustomOp(122, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(t.recordCustomOp(-1, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(t.recordCustomOp(121, 0, 0, "x", 1), 1);
    EXPECT_EQ(logOf(t).back().code, 127);
}

// ---------------------------------------------------------------- random round trips

namespace {

// Applies one random edit, through the same entry points the editors use.
// Where a newline ends lines, a newline byte only ever ends inserted text
// (insertText splits it into lines first), as the editors use the store.
void randomEdit(qTextStream& s, std::mt19937& rng, bool withNewlines) {
    // Gives 0 to n - 1, and 0 when n is not positive, which avoids a division by zero.
    auto pick = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
    const int count = s.lineCount();
    // The line may be one past the last and the column up to two past the end of the line, so that
    // edits beyond the text are covered as well.
    const int line = pick(count + 1);
    const int column = pick(s.lineLength(line) + 3);
    // The line feed comes last, so pick(8) leaves it out and pick(9) lets it in. The doubled blank
    // makes trailing blanks, and with them trimming, more frequent.
    static const char alphabet[] = "abc  xyz\n";
    auto randomText = [&](int n, bool finalNewline) {
        std::string t;
        for (int i = 0; i < n; ++i) t += alphabet[pick(8)];
        if (t.empty()) t = "q";
        if (finalNewline) t += '\n';
        return t;
    };
    auto anyText = [&](int n) {
        std::string t;
        for (int i = 0; i < n; ++i) t += alphabet[pick(9)];
        return t.empty() ? std::string("q") : t;
    };
    switch (pick(11)) {
    case 0: s.insertChar(line, column, alphabet[pick(9)]); break;
    case 1: {
        std::string t = withNewlines ? randomText(1 + pick(5), pick(3) == 0) : anyText(1 + pick(5));
        s.insertChars(line, column, t.data(), int(t.size()));
        break;
    }
    case 2: s.overwriteChar(line, column, alphabet[pick(withNewlines ? 8 : 9)]); break;
    case 3: s.deleteChars(line, column, 1 + pick(4)); break;
    case 4: if (count) s.deleteLine(pick(count)); break;
    case 5: {
        std::string t = withNewlines ? randomText(pick(6), false) : anyText(pick(6));
        s.insertLine(line, t.c_str(), int(t.size()));
        break;
    }
    case 6: if (count) s.joinNextLine(pick(count), pick(4), pick(2)); break;
    // The range may reach past the last line, and on a single line its end may come before its
    // start.
    case 7: if (count) { int l1 = pick(count); s.deleteRange(l1, pick(5), l1 + pick(3), pick(5)); } break;
    case 8: { std::string t = anyText(1 + pick(8)); s.insertText(line, column, t.c_str()); break; }
    case 9:  // typing a run, which merges
        for (int i = 0, n = 1 + pick(6); i < n; ++i) s.insertChar(line, column + i, alphabet[pick(8)]);
        break;
    case 10:  // backspacing a run, which merges
        for (int i = 0, n = 1 + pick(5); i < n && column - i - 1 >= 0; ++i) s.deleteChars(line, column - i - 1, 1);
        break;
    }
}

void roundTrips(bool trim, bool newline, unsigned seed) {
    std::mt19937 rng(seed);
    qTextStream s(trim, newline);
    fill(s, {"alpha beta", "", "gamma", "delta epsilon zeta"});
    // Entry i is the text after i closed groups. A group that was logged but left the text equal
    // still gets its entry, so one undo or redo moves the index by exactly one.
    std::vector<Lines> states{linesOf(s)};
    for (int group = 0; group < 60; ++group) {
        for (int k = 0, n = 1 + int(rng() % 4); k < n; ++k) randomEdit(s, rng, newline);
        // A result of 0 means that nothing was logged since the last mark, so the text must not
        // have changed either.
        if (s.closeGroup()) states.push_back(linesOf(s));
        else ASSERT_EQ(linesOf(s), states.back()) << "a change went unlogged, group " << group;
    }
    // All the way back, all the way forward, then back and forth at random.
    int at = int(states.size()) - 1;
    for (; at > 0; --at) {
        s.undo();
        ASSERT_EQ(linesOf(s), states[at - 1]) << "undo to state " << at - 1 << " seed " << seed;
    }
    EXPECT_EQ(s.canUndo(), 0);
    for (; at + 1 < int(states.size()); ++at) {
        s.redo();
        ASSERT_EQ(linesOf(s), states[at + 1]) << "redo to state " << at + 1 << " seed " << seed;
    }
    EXPECT_EQ(s.canRedo(), 0);
    for (int k = 0; k < 200; ++k) {
        // At the first state a step meant as an undo turns into a redo. At the last state a step
        // meant as a redo does nothing, and the check just repeats.
        if (rng() % 2 && at > 0) {
            s.undo();
            --at;
        } else if (at + 1 < int(states.size())) {
            s.redo();
            ++at;
        }
        ASSERT_EQ(linesOf(s), states[at]) << "step " << k << " seed " << seed;
    }
}

}  // namespace

TEST(UndoRedo, RandomRoundTripsTextEditor) {
    // The three tests use separate ranges of seeds, so the seed in a failure message also tells
    // which mode failed.
    for (unsigned seed = 1; seed <= 40; ++seed) roundTrips(true, true, seed);
}

TEST(UndoRedo, RandomRoundTripsDocumentEditor) {
    for (unsigned seed = 100; seed <= 140; ++seed) roundTrips(false, true, seed);
}

TEST(UndoRedo, RandomRoundTripsEquationWriter) {
    // Here a line feed is an ordinary character, so random text may hold it at any place and
    // overwriting may write it.
    for (unsigned seed = 200; seed <= 240; ++seed) roundTrips(false, false, seed);
}

// ---------------------------------------------------------------- steady state

TEST(UndoRedo, KeystrokesDoNotAllocateEachTime) {
    qTextStream s(true, true);
    fill(s, {""});
    s.insertChar(0, 0, 'a');  // the log's first block
    unsigned long long before = qMemAllocationCount();
    for (int i = 1; i <= 400; ++i) s.insertChar(0, i, 'a' + char(i % 26));
    // The line grows in steps of 8 (16 past 256): one allocation per step.
    EXPECT_LE(qMemAllocationCount() - before, 400u / 8);
    EXPECT_EQ(s.ops->log->size(), 1);

    s.closeGroup();
    before = qMemAllocationCount();
    // Both the overwritten text that is saved and the limit grow with the run: 400 characters in
    // steps of 8 allow 50 allocations, plus 2 to spare.
    for (int i = 0; i < 400; ++i) s.overwriteChar(0, i, 'Z');
    EXPECT_LE(qMemAllocationCount() - before, 400u / 8 + 2);
    s.closeGroup();
    before = qMemAllocationCount();
    for (int i = 400; i > 0; --i) s.deleteChars(0, i - 1, 1);
    // The saved text grows and the line shrinks, both in steps.
    EXPECT_LE(qMemAllocationCount() - before, 400u / 4 + 4);
    // Insertion, mark, overwrite, mark and deletion: each run of 400 edits has merged into a
    // single record.
    EXPECT_EQ(s.ops->log->size(), 5);
}
