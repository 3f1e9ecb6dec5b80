// Compile messages: forms, line numbers, counting and the stop rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler_test_util.h"
#include "foundation/qmemory.h"

namespace {

// A source whose lines 5 to 9 (0-based) are folded under the header row 4.
class FoldedSource : public qStringCharSource {
public:
    using qStringCharSource::qStringCharSource;
    int textLineToViewLine(int line) const override
    {
        if (line >= 5 && line <= 9)
            return 4;
        return line > 9 ? line - 5 : line;
    }
};

}  // namespace

TEST(CompileMessages, LinesNameTheModuleKindAndLine)
{
    ParserHarness h("");
    // tokenLine counts from 1 and is printed as it stands, but a log entry's textLine counts from
    // 0, which is why the checks below expect 3 in the message and 2 in the entry.
    h.parser.tokenLine = 3;
    // A report call returns an object that takes more text, and the pieces appended in one chain
    // form a single log entry behind the module, kind and line prefix.
    reportError(h.parser, 1011).appendText("Multiple declaration of label '").appendText("L1").appendChar('\'');
    reportWarning(h.parser, 2013).appendText("Dimension mismatch in for-loop");
    reportNotice(h.parser, 2101).appendChar('\'').appendText("v").appendText("' is not used");
    reportError(h.parser, 1030).appendText("has ").appendLong(-12);
    EXPECT_EQ(h.messages(), (std::vector<std::string>{
                                "Main - Error (line 3): Multiple declaration of label 'L1'",
                                "Main - Warning (line 3): Dimension mismatch in for-loop",
                                "Main - Notice (line 3): 'v' is not used",
                                "Main - Error (line 3): has -12",
                            }));
    EXPECT_EQ(h.parser.errorCount, 2);
    EXPECT_EQ(h.parser.warningCount, 1);
    EXPECT_EQ(h.parser.noticeCount, 1);
    EXPECT_EQ(h.log.entries()[0].textLine, 2);
    EXPECT_EQ(h.log.entries()[0].code, 1011);

    ParserHarness sub("", "Filters");
    sub.parser.tokenLine = 7;
    reportError(sub.parser, 1016).appendText("Syntax error");
    EXPECT_EQ(sub.messages()[0], "Filters - Error (line 7): Syntax error");
}

TEST(CompileMessages, LinesInsideAFoldShowTheHeaderRow)
{
    FoldedSource source("");
    qMessageLog log;
    // The parser is made directly, not through ParserHarness, so that it reads from the folding
    // source.
    qParser p(&source, &log, nullptr, nullptr, nullptr, 0);
    p.tokenLine = 8;  // text line 7, inside the fold
    reportError(p, 1016).appendText("Syntax error");
    p.tokenLine = 12;  // text line 11, below it
    reportWarning(p, 2015).appendText("Expecting a scalar");
    EXPECT_EQ(log.entries()[0].text, "Main - Error (line 5): Syntax error");
    EXPECT_EQ(log.entries()[0].textLine, 7);
    EXPECT_EQ(log.entries()[1].text, "Main - Warning (line 7): Expecting a scalar");
}

TEST(CompileMessages, TheTenthErrorStops)
{
    ParserHarness h("");
    for (int i = 0; i < 9; ++i)
        reportError(h.parser, 1016);
    // Warnings must not count towards the stop rule: after nine errors and twenty warnings the
    // parser still runs, and the next error is the one that stops it.
    for (int i = 0; i < 20; ++i)
        reportWarning(h.parser, 2011);
    EXPECT_EQ(h.parser.stopped, 0);
    reportError(h.parser, 1016);
    EXPECT_EQ(h.parser.stopped, 1);
    // Reports made while the pass winds down are still shown and counted.
    reportError(h.parser, 1016);
    EXPECT_EQ(h.parser.errorCount, 11);
}

TEST(CompileMessages, InternalErrorAndOutOfMemoryStopAtOnce)
{
    ParserHarness h("");
    // One report of this kind is enough to set stopped, unlike the ordinary errors above, where
    // nine leave it at 0. Two harnesses are used so that neither report can stop the other's
    // parser.
    reportInternalError(h.parser);
    EXPECT_EQ(h.parser.stopped, 1);
    ParserHarness m("");
    reportOutOfMemory(m.parser);
    EXPECT_EQ(m.parser.stopped, 1);
    EXPECT_EQ(h.messages()[0], "Main - Error (line 1): Compiler internal error");
    EXPECT_EQ(h.log.entries()[0].code, 3100);
    EXPECT_EQ(m.messages()[0], "Main - Error (line 1): Insufficient memory to complete compilation");
}

TEST(CompileMessages, SyntaxErrorTexts)
{
    struct Case {
        const char* text;  // one token, then the report
        int code;
        const char* message;
    };
    // Keywords appear under a fixed spelling, so "while" gives 'WHILE' and "loc" gives 'INDEX',
    // whereas names and numbers appear as typed, such as 'zeta' and '2.5e1'.
    const Case cases[] = {
        {"", 1026, "Unexpected end of program"},
        {"\n", 1007, "Incomplete instruction"},
        {";", 1007, "Incomplete instruction"},
        {"\x15", 1007, "Incomplete instruction"},
        {"(+)", 1016, "Syntax error"},
        {")", 1022, "Unexpected ')'"},
        {"\xC8", 1022, "Unexpected ' '"},
        {"while", 1022, "Unexpected 'WHILE'"},
        {"loc", 1022, "Unexpected 'INDEX'"},
        {"zeta", 1022, "Unexpected 'zeta'"},
        {"2.5e1", 1022, "Unexpected '2.5e1'"},
        {">=", 1022, "Unexpected '>='"},
        {"\x14", 1022, "Unexpected 'block'"},
    };
    for (const Case& c : cases) {
        ParserHarness h(c.text);
        // The token has to be read first: t is just an int, so the spelling of a name or number in
        // the message must come from what the parser kept while reading it.
        int t = nextToken(h.parser);
        reportSyntaxError(h.parser, t);
        ASSERT_EQ(h.log.entries().size(), 1u) << c.text;
        EXPECT_EQ(h.log.entries()[0].code, c.code) << c.text;
        EXPECT_EQ(h.log.entries()[0].text, std::string("Main - Error (line 1): ") + c.message);
    }
    ParserHarness stopped(")");
    // With stopped already set, a syntax error is dropped without a log entry. This differs from
    // reportError, which still counts an error after the stop.
    stopped.parser.stopped = 1;
    reportSyntaxError(stopped.parser, ')');
    EXPECT_TRUE(stopped.messages().empty());
}

TEST(ParserObject, PreparationWithoutMemoryReportsOnce)
{
    qStringCharSource source("x = 1\n");
    qMessageLog log;
    // The failure is armed after the source and log exist but before the parser, so that it hits
    // the parser's own preparation. The constructor must then leave an object whose fields can
    // still be read.
    qMemFailureScope fail(0, -1);
    qParser p(&source, &log, nullptr, nullptr, nullptr, 1);
    EXPECT_FALSE(p.isPrepared());
    EXPECT_EQ(p.errorCount, 1);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].code, 1008);
    EXPECT_EQ(p.isSubModule, 1);
}

TEST(ParserObject, FreshState)
{
    ParserHarness h("");
    qParser& p = h.parser;
    EXPECT_TRUE(p.isPrepared());
    EXPECT_EQ(p.argCount, 1);
    EXPECT_EQ(p.tokenValue.id, -1);
    EXPECT_EQ(p.ruleValue.id, -1);
    // A high slot is checked to show that the -1 fill reaches far beyond the start of the stack.
    // Zero would not do as the empty id, since function and table numbering starts there.
    EXPECT_EQ(p.valueStack[1055].id, -1);
    EXPECT_EQ(p.valueStack[0].value, 0);
    EXPECT_EQ(p.currentFunction, p.mainFunction);
    EXPECT_EQ(p.mainFunction->functionCount, 1);
    EXPECT_EQ(p.mainFunction->symbol, nullptr);
}

TEST(ParserObject, FileKindChecks)
{
    ParserHarness h("");
    EXPECT_EQ(checkFileKind(h.parser, 0), 0);
    EXPECT_EQ(checkFileKind(h.parser, -2), 0);
    EXPECT_EQ(checkFileKind(h.parser, 1), 0);
    EXPECT_TRUE(h.messages().empty());
    EXPECT_EQ(checkFileKind(h.parser, 2), 1);

    // The second field of the info selects the kind: 5 is reported as Numeric, 3 as Boolean, and 1
    // is accepted as a file. With no variable behind the value, the message shows (?) in place of
    // a name.
    qParseValue noVariable;
    noVariable.setInfo(qExprInfo{2, 5, 0, 0});
    EXPECT_EQ(checkFileOperand(h.parser, noVariable), 1);

    qSymbol* v = declareVariable(h.parser, "data", 2, 3, 0);
    qParseValue named;
    named.setInfo(qExprInfo{2, 3, 0, 0});
    // The id ties the value to the declared symbol, which is where the message finds the name
    // "data".
    named.id = v->id;
    EXPECT_EQ(checkFileOperand(h.parser, named), 1);
    qParseValue file;
    file.setInfo(qExprInfo{2, 1, 0, 0});
    EXPECT_EQ(checkFileOperand(h.parser, file), 0);

    EXPECT_EQ(h.messages(), (std::vector<std::string>{
                                "Main - Error (line 1): String used where File is expected",
                                "Main - Error (line 1): Numeric used where File is expected (?)",
                                "Main - Error (line 1): Boolean used where File is expected (data)",
                            }));
}
