// The message pane's lines without the pane: sections, prefixes, appends,
// queries, the error list's shifts and the removal of a module's lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../common/tavtest.h"
#include "foundation/qmemory.h"
#include "foundation/qtextstream.h"
#include "interp/qmodule.h"
#include "program/qmessagelines.h"

namespace {

// Drives the message lines over a bare text stream, so that a finished line can be read back as a
// string. An add puts its line into the section of its kind, errors before warnings before
// notices, writes a prefix from the module and source line, and records an entry at the same
// index. Appends then extend the line that the last add left current. Because text and entries are
// paired by index alone, expectAligned is run after adds, refused adds and removals.
struct Pane {
    qTextStream text{false, false};
    qMessageLines lines{text};

    std::string line(int i) {
        // An empty or absent line gives an empty string without asking for its characters;
        // otherwise the length bounds the copy, not a terminator.
        const int n = text.lineLength(i);
        return n > 0 ? std::string(text.charPtr(i, 0), std::size_t(n)) : std::string();
    }
    // Every message line has its entry and the section ends are in order.
    void expectAligned() {
        EXPECT_EQ(lines.errorList.count, int32_t(lines.lineTotal));
        EXPECT_EQ(text.lineCount(), int(lines.lineTotal));
        EXPECT_LE(lines.errorEnd, lines.warningEnd);
        EXPECT_LE(lines.warningEnd, lines.lineTotal);
    }
};

}  // namespace

TEST(MessageLines, SectionsOrderErrorsWarningsNotices) {
    Pane p;
    qModule sub("Geo", nullptr);
    qModule mainModule("Main");
    sub.parent = &mainModule;
    p.lines.addNotice(1, 2, 0, 301, &mainModule);
    p.lines.appendText("n");
    p.lines.addError(2, 3, 0, 101, &sub);
    p.lines.appendText("e1");
    p.lines.addWarning(3, 4, 0, 201, &mainModule);
    p.lines.appendText("w");
    // A null module is printed as Main. The prefix shows 5, the second number, while
    // selectedSourceLine answers 4, the first.
    p.lines.addError(4, 5, 0, 102, nullptr);
    p.lines.appendText("e2").appendChar('!').appendLong(-42).appendChar(' ').appendDouble(2.5);
    EXPECT_EQ(p.line(0), "Geo - Error (line 3): e1");
    EXPECT_EQ(p.line(1), "Main - Error (line 5): e2!-42 2.500000");
    EXPECT_EQ(p.line(2), "Main - Warning (line 4): w");
    EXPECT_EQ(p.line(3), "Main - Notice (line 2): n");
    EXPECT_EQ(p.lines.errorEnd, 2u);
    EXPECT_EQ(p.lines.warningEnd, 3u);
    EXPECT_EQ(p.lines.lineTotal, 4u);
    // The notice starts at 0, e1 pushes it to 1 and the warning pushes it to 2. The second error
    // goes in at 1, after e1, and stays current for the appends.
    EXPECT_EQ(p.lines.currentLine, 1);
    const int16_t codes[] = {101, 102, 201, 301};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.lines.errorList.at(i)->code, codes[i]);
    // With nothing selected the queries answer for the current line.
    EXPECT_EQ(p.lines.selectedCode(), 102);
    // The query above also stores the line it answered for as the selection.
    EXPECT_EQ(p.lines.selectedLine, 1);
    EXPECT_EQ(p.lines.selectedSourceLine(), 4);
    p.expectAligned();
}

TEST(MessageLines, PrefixesOfLinkExecutionAndPlainMessages) {
    Pane p;
    qModule mainModule("Main");
    qModule m("M", &mainModule);
    qModule extra("Extra");
    extra.parent = &extra;
    // A source line of -1 means there is none: the prefix has no line part and the entry keeps -1.
    p.lines.addLinkError(-1, 2502, "Unresolved f", nullptr);
    p.lines.addLinkError(-1, 2500, "Cannot open", &m);
    // The last argument is added in parentheses; null leaves them out.
    p.lines.addExecutionError(7, 8, 0, 12, "Division by zero", &extra, "x");
    p.lines.addExecutionError(7, 8, 0, 12, "Bad index", &m, nullptr);
    // A second number of 0 drops the line part, while 4 below prints it.
    p.lines.addMessage(0, 0, 0, 0, "Done", nullptr);
    p.lines.addMessage(3, 4, 0, 0, "Stopped", &m);
    EXPECT_EQ(p.line(0), "Main - Link Error: Unresolved f");
    EXPECT_EQ(p.line(1), "M - Link Error: Cannot open");
    EXPECT_EQ(p.line(2), "Extra - Execution Error (line 8): Division by zero (x)");
    EXPECT_EQ(p.line(3), "M - Execution Error (line 8): Bad index");
    EXPECT_EQ(p.line(4), "Main - Done");
    EXPECT_EQ(p.line(5), "M - (line 4): Stopped");
    EXPECT_EQ(p.lines.errorList.at(1)->line, -1);
    EXPECT_EQ(p.lines.errorList.at(1)->column, 0);
    p.expectAligned();
}

TEST(MessageLines, AppendsKeepWhatFitsAndAFullPaneAddsNothing) {
    Pane p;
    p.lines.addError(0, 1, 0, 1, nullptr);
    // Taken before the appends, since the room left for text is the line limit less this prefix.
    const std::string prefix = p.line(0);
    p.lines.appendText(std::string(600, 'x').c_str());
    EXPECT_EQ(p.text.lineLength(0), qMessageLineLength);
    p.lines.appendText("more").appendLong(1);
    EXPECT_EQ(p.text.lineLength(0), qMessageLineLength);
    p.lines.appendText(nullptr);
    p.lines.appendDouble(1e300);  // dropped whole: it does not fit
    EXPECT_EQ(p.line(0), prefix + std::string(std::size_t(qMessageLineLength) - prefix.size(), 'x'));

    // One line exists, so one more fits and the notice after it is refused with 0.
    p.text.maxLineCount = 2;
    EXPECT_EQ(p.lines.addWarning(0, 1, 0, 2, nullptr), 1);
    EXPECT_EQ(p.lines.addNotice(0, 1, 0, 3, nullptr), 0);
    // A refused add leaves no current line. Otherwise the next append would land on the warning, a
    // message it does not belong to.
    EXPECT_EQ(p.lines.currentLine, -1);
    p.lines.appendText("lost");
    EXPECT_EQ(p.lines.lineTotal, 2u);
    p.expectAligned();
}

TEST(MessageLines, AnAddWhoseEntryCannotBeRecordedTakesItsLineOut) {
    // Whichever allocation of an add fails, line i of the pane stays entry i.
    for (long skip = 0; skip < 6; ++skip) {
        SCOPED_TRACE(skip);
        Pane p;
        // Ten entries exactly fill the list's first block, 0 + (1 - 0 + 9) = 10, so the eleventh
        // add has to make the list grow as well.
        for (int i = 0; i < 10; ++i) p.lines.addNotice(i, i + 1, 0, int16_t(i), nullptr);
        int added;
        {
            // The scope covers just the one add, so the setup and the checks allocate normally.
            qMemFailureScope fail(skip);
            added = p.lines.addError(99, 100, 0, 7, nullptr);
        }
        p.expectAligned();
        // Either result is accepted, as a later failure point may let the add finish, but the
        // total must agree with it.
        EXPECT_EQ(p.lines.lineTotal, added ? 11u : 10u);
        if (!added) {
            EXPECT_EQ(p.lines.currentLine, -1);
        }
    }
}

TEST(MessageLines, EntriesFollowDeletedAndRestoredLines) {
    qModule a("A"), b("B");
    qErrorList list;
    ASSERT_EQ(list.insert(0, 5, 0, 1, &a), 1);
    ASSERT_EQ(list.insert(1, 7, 0, 2, &a), 1);
    ASSERT_EQ(list.insert(2, 5, 0, 3, &b), 1);
    EXPECT_EQ(list.capacity, 10);
    list.shiftForDeletedLine(5, &a);
    EXPECT_EQ(list.at(0)->line, -6);
    EXPECT_EQ(list.at(1)->line, 6);
    EXPECT_EQ(list.at(2)->line, 5);  // another module's entry stays
    list.shiftForInsertedLine(0, &a);  // a deleted line is never shifted
    EXPECT_EQ(list.at(0)->line, -6);
    EXPECT_EQ(list.at(1)->line, 7);
    list.shiftForDeletedLine(0, &a);
    list.shiftForRestoredLine(5, &a);
    EXPECT_EQ(list.at(0)->line, 5);
    EXPECT_EQ(list.at(1)->line, 7);
    list.remove(&a);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.at(0)->module, &b);
    // The list grows by the shortfall over its capacity plus nine, and never
    // past 0x7FFF.
    EXPECT_EQ(list.insert(20, 1, 0, 0, &b), 1);
    // Inserting past the end stretches the count to the index plus one, here 20 + 1.
    EXPECT_EQ(list.count, 21);
    // In numbers: 1 + (21 - 10 + 9) = 21.
    EXPECT_EQ(list.capacity, 21);  // count + (new count - capacity + 9)
    EXPECT_EQ(list.insert(qMaxErrorEntries, 0, 0, 0, &b), 0);
    EXPECT_EQ(list.count, 21);
}

TEST(MessageLines, RemovingAModuleKeepsTheOtherLinesInStep) {
    Pane p;
    qModule mainModule("Main");
    qModule gone("Gone", &mainModule), kept("Kept", &mainModule);
    // Five lines: E(kept) E(gone) W(kept) N(gone) N(kept).
    p.lines.addError(1, 2, 0, 1, &kept);
    p.lines.addError(2, 3, 0, 2, &gone);
    p.lines.addWarning(3, 4, 0, 3, &kept);
    p.lines.addNotice(4, 5, 0, 4, &gone);
    p.lines.addNotice(5, 6, 0, 5, &kept);
    // The last line, so that both removed lines, 1 and 3, lie before it and the selection must
    // drop from 4 to 2.
    p.lines.selectedLine = 4;
    ASSERT_EQ(p.lines.removeModuleMessages(&gone), 1);
    EXPECT_EQ(p.lines.lineTotal, 3u);
    EXPECT_EQ(p.lines.errorEnd, 1u);
    EXPECT_EQ(p.lines.warningEnd, 2u);
    EXPECT_EQ(p.line(0), "Kept - Error (line 2): ");
    EXPECT_EQ(p.line(1), "Kept - Warning (line 4): ");
    EXPECT_EQ(p.line(2), "Kept - Notice (line 6): ");
    // The survivors have codes 1, 3 and 5, which shows that the entries were removed at the same
    // indexes as the text lines.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.lines.errorList.at(i)->code, int16_t(2 * i + 1));
    EXPECT_EQ(p.lines.currentLine, 2);
    EXPECT_EQ(p.lines.selectedLine, 2);
    p.expectAligned();
    // Nothing of that module is left, so the second removal reports 0.
    EXPECT_EQ(p.lines.removeModuleMessages(&gone), 0);

    p.lines.clearMessages();
    EXPECT_EQ(p.lines.lineTotal, 0u);
    EXPECT_EQ(p.lines.currentLine, -1);
    EXPECT_EQ(p.lines.selectedCode(), -1);
    p.expectAligned();
}
