/*
 * Runs the text buffer of one line, qEditStr, through insertion, overwriting, deletion, trimming,
 * raw bytes and file transfer, and checks at the end that a qEditLine hands its information over.
 * Each test works on buffers of its own, mostly filled through setText, and compares the result
 * code of a call and then the text, length or capacity it left. The codes matter as much as the
 * text: they tell a refused edit from one that had nothing to do.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/qeditstr.h"
#include "foundation/qmemory.h"
#include "foundation/qstream.h"
#include "tests/common/tavtest.h"

namespace {

// Releasing first makes the capacity depend on the new text alone and not on an earlier, larger
// one. An empty t leaves the buffer released.
void setText(qEditStr& s, const std::string& t) {
    s.release();
    if (!t.empty()) ASSERT_EQ(s.insertChars(0, t.data(), int(t.size()), false), qEditDone);
}


}  // namespace

TEST(LineBuffer, CapacityStepsFollowTheLength) {
    // A length that equals a step already takes the next one: 8 gives 16, 256 gives 272, 32000
    // gives 32256. Only at the limit of 32667 may length and capacity be equal.
    struct { int n, cap; } cases[] = {{1, 8}, {7, 8}, {8, 16}, {255, 256}, {256, 272}, {300, 304},
                                      {32000, 32256}, {32660, 32667}, {32667, 32667}};
    for (auto c : cases) EXPECT_EQ(qEditStr::capacityFor(c.n), c.cap) << c.n;
}

TEST(LineBuffer, InsertPastTheEndFillsWithBlanks) {
    qEditStr s;
    EXPECT_EQ(s.insertChar(5, 'x', false), qEditDone);
    EXPECT_EQ(s.view(), "     x");
    EXPECT_EQ(s.length, 6);
    EXPECT_EQ(s.capacity, 8);
    // The text ends at column 6, so columns 6 and 7 are filled with blanks before "yz" lands at 8.
    EXPECT_EQ(s.insertChars(8, "yz", 2, false), qEditDone);
    EXPECT_EQ(s.view(), "     x  yz");
    EXPECT_EQ(s.insertChars(0, "ab", 2, false), qEditDone);
    EXPECT_EQ(s.view(), "ab     x  yz");
}

TEST(LineBuffer, FullLineIsRefusedUnchanged) {
    qEditStr s;
    std::string full(qMaxLineLength, 'a');
    setText(s, full);
    EXPECT_EQ(s.capacity, qMaxLineLength);
    EXPECT_EQ(s.insertChar(3, 'b', false), qEditTooLong);
    EXPECT_EQ(s.insertChars(0, "bc", 2, false), qEditTooLong);
    // The single-character forms report a full line as qEditNothing, not as qEditTooLong, so a
    // caller can't test for one code alone.
    EXPECT_EQ(s.appendChar('b'), qEditNothing);
    EXPECT_EQ(s.prependChar('b'), qEditNothing);
    EXPECT_EQ(s.view(), full);
    // A column far past the end is refused too.
    qEditStr t;
    // The padded length counts, not the one byte inserted: this column would need qMaxLineLength +
    // 1 bytes, the column before it exactly fills the line.
    EXPECT_EQ(t.insertChar(qMaxLineLength, 'x', false), qEditTooLong);
    EXPECT_EQ(t.insertChar(qMaxLineLength - 1, 'x', false), qEditDone);
    EXPECT_EQ(t.length, qMaxLineLength);
}

TEST(LineBuffer, NewlineFormsCutTheLine) {
    qEditStr s;
    setText(s, "abcdef");
    // Under the flag the newline isn't stored and the tail "cdef" is dropped, so a caller that
    // splits a line has to copy the tail beforehand.
    EXPECT_EQ(s.insertChars(2, "XY\n", 3, true), qEditDone);
    EXPECT_EQ(s.view(), "abXY");

    setText(s, "abcdef");
    EXPECT_EQ(s.insertChar(3, '\n', true), qEditDone);
    EXPECT_EQ(s.view(), "abc");
    setText(s, "abcdef");
    // Column 6 is the end of the text: there is nothing to cut off, which the result code tells.
    EXPECT_EQ(s.insertChar(6, '\n', true), qEditNothing);
    EXPECT_EQ(s.view(), "abcdef");

    // Past the end the head is padded up to the column.
    setText(s, "ab");
    EXPECT_EQ(s.insertChars(4, "Z\n", 2, true), qEditDone);
    EXPECT_EQ(s.view(), "ab  Z");
    // Without the flag the newline is an ordinary byte.
    setText(s, "ab");
    EXPECT_EQ(s.insertChars(1, "Z\n", 2, false), qEditDone);
    EXPECT_EQ(s.view(), std::string("aZ\nb"));
    // Overwriting with a newline under the flag changes nothing.
    EXPECT_EQ(s.overwriteChar(0, '\n', true), qEditNothing);
    EXPECT_EQ(s.overwriteChar(0, 'q', true), qEditDone);
    // The text has four bytes here, the newline among them, so columns 4 and 5 become blanks and
    // 'r' goes to 6.
    EXPECT_EQ(s.overwriteChar(6, 'r', true), qEditDone);
    EXPECT_EQ(s.view(), std::string("qZ\nb  r"));
}

TEST(LineBuffer, DeleteAndTrim) {
    qEditStr s;
    setText(s, "abcdef");
    s.deleteChars(2, 100);
    EXPECT_EQ(s.view(), "ab");
    s.deleteChars(5, 1);  // past the end: nothing
    EXPECT_EQ(s.view(), "ab");
    setText(s, "abcdef");
    s.deleteChars(0, 6);
    EXPECT_EQ(s.length, 0);
    EXPECT_EQ(s.capacity, 0);
    // An emptied line gives its buffer back, so code that reads text directly must expect null.
    // Trimming a line of blanks ends the same way.
    EXPECT_EQ(s.text, nullptr);

    setText(s, "ab   ");
    EXPECT_EQ(s.trimTrailingBlanks(), 3);
    EXPECT_EQ(s.view(), "ab");
    EXPECT_EQ(s.trimTrailingBlanks(), 0);
    setText(s, "   ");
    EXPECT_EQ(s.trimTrailingBlanks(), 3);
    EXPECT_EQ(s.text, nullptr);
}

TEST(LineBuffer, ShrinksOnlyPastOneStep) {
    qEditStr s;
    setText(s, std::string(1000, 'a'));
    EXPECT_EQ(s.capacity, qEditStr::capacityFor(1000));
    s.deleteChars(0, 5);  // spare room within a step: kept
    EXPECT_EQ(s.capacity, qEditStr::capacityFor(1000));
    s.deleteChars(0, 905);
    EXPECT_EQ(s.length, 90);
    EXPECT_EQ(s.capacity, qEditStr::capacityFor(90));
}

TEST(LineBuffer, FailedAllocationLeavesTheLine) {
    qEditStr s;
    setText(s, "abcdefg");  // capacity 8
    {
        // Seven characters and two more don't fit into 8, so this insertion has to allocate and
        // meets the planted failure.
        qMemFailureScope fail(0);
        EXPECT_EQ(s.insertChars(3, "XY", 2, false), qEditNoMemory);
    }
    EXPECT_EQ(s.view(), "abcdefg");
    {
        qMemFailureScope fail(0);
        EXPECT_EQ(s.insertChar(7, 'h', false), qEditDone);  // fits: no allocation
        EXPECT_EQ(s.insertChar(8, 'i', false), qEditNoMemory);
    }
    EXPECT_EQ(s.view(), "abcdefgh");
    // A failed shrink keeps the text in place.
    setText(s, std::string(600, 'b'));
    {
        qMemFailureScope fail(0);
        // Going from 600 to 10 characters asks for a smaller buffer; when that fails, the deletion
        // still takes effect in the old one.
        s.deleteChars(0, 590);
    }
    EXPECT_EQ(s.view(), std::string(10, 'b'));
}

TEST(LineBuffer, RawFormsKeepEveryByte) {
    qEditStr s;
    EXPECT_EQ(s.assignBytes("a\n", 2), qEditDone);
    EXPECT_EQ(s.view(), std::string("a\n"));
    EXPECT_EQ(s.insertBytes(0, "\n", 1), qEditDone);
    EXPECT_EQ(s.view(), std::string("\na\n"));
}

TEST(LineBuffer, FileTransfer) {
    const std::string path = tavTmpPath("linebuffer.bin");
    {
        qFileStream out(path, 'w');
        qEditStr s;
        EXPECT_EQ(s.writeTo(out), qEditNothing);
        setText(s, "hello");
        EXPECT_EQ(s.writeTo(out), qEditDone);
        out.close();
        EXPECT_TRUE(out.good());
    }
    qFileStream in(path, 'r');
    qEditStr s;
    setText(s, "old");
    // The count is refused before any byte is taken from the stream: the read of 5 below still
    // gets "hello" from the start.
    EXPECT_EQ(s.readFrom(in, 40000), qEditTooLong);
    EXPECT_EQ(s.view(), "old");
    EXPECT_EQ(s.readFrom(in, 0), qEditNothing);
    EXPECT_EQ(s.view(), "old");
    EXPECT_EQ(s.readFrom(in, 5), qEditDone);
    EXPECT_EQ(s.view(), "hello");
    // Unlike a refused count, a read that fails has already given up the old text, so the line is
    // left empty.
    EXPECT_EQ(s.readFrom(in, 1), qEditFileError);  // end of file
    EXPECT_EQ(s.length, 0);
    EXPECT_TRUE(in.failed());
    EXPECT_EQ(s.readFrom(in, 1), qEditNothing);
    setText(s, "x");
    EXPECT_EQ(s.writeTo(in), qEditFileError);
}

TEST(LineBuffer, LineOwnsItsInformation) {
    static int destroyed = 0;
    struct Info : qLineInfo {
        ~Info() override { ++destroyed; }
    };
    destroyed = 0;
    {
        qEditLine a;
        a.info = new Info;
        qEditLine b;
        // The pointer moves and the source is set to null, so just one of the two destructors
        // deletes the object: the count is 0 inside the block and 1 after it.
        b.takeFrom(a);
        EXPECT_EQ(a.info, nullptr);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}
