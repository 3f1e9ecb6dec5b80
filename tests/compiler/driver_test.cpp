// The parse driver over the generated tables: acceptance, reductions, error
// recovery and the stack limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "compiler_test_util.h"

namespace {

struct Trace {
    std::vector<int> rules;
    static void observe(void* context, int rule) { static_cast<Trace*>(context)->rules.push_back(rule); }
};

struct ParseRun {
    int result;
    std::vector<std::string> messages;
    std::vector<int> rules;
};

ParseRun parse(const std::string& text)
{
    ParserHarness h(text);
    Trace trace;
    h.parser.reductionObserver = &Trace::observe;
    h.parser.observerContext = &trace;
    int result = h.parse();
    return {result, h.messages(), trace.rules};
}

int count(const std::vector<int>& v, int x) { return static_cast<int>(std::count(v.begin(), v.end(), x)); }

}  // namespace

TEST(ParseDriver, EmptyModulesAreAccepted)
{
    // No tokens: an empty statement, an empty program item, accept.
    ParseRun empty = parse("");
    EXPECT_EQ(empty.result, 0);
    EXPECT_TRUE(empty.messages.empty());
    EXPECT_EQ(empty.rules, (std::vector<int>{68, 10, 4, 1}));

    // One line end: two empty program items.
    ParseRun newline = parse("\n");
    EXPECT_EQ(newline.result, 0);
    EXPECT_TRUE(newline.messages.empty());
    EXPECT_EQ(newline.rules, (std::vector<int>{68, 10, 4, 1, 805, 68, 10, 4, 2}));
}

TEST(ParseDriver, ProgramsOfTheLanguageParseCleanly)
{
    const char* programs[] = {
        "x = 1 + 2 * 3\ny = x ^ 2!\n",
        "if a > 1 then\n\x14x = 1\x15\nelse x = 2\n",
        "if a then if b then x = 1 else x = 2\n",
        "repeat\n\x14x = x + 1\ny = x\x15\nuntil x >= 10\n",
        "repeat\n\x14x += 1\x15\nWhile x < 10\n",
        "repeat x += 1 until x > 2\n",
        "for i = 1 to 10 by 2 do print i\n",
        "while i < 3\n\x14i = i + 1\x15\n",
        ("case\n\x14" "a > 1: x = 1\nelse: x = 2\x15\n"),
        "function f(a, b) = a + b\ny = f(1, 2)\n",
        "v = 1, 2.5, 3\nw = 1 .. 5\ns = \"a\" & \"b\"\n",
        "x = root($ ^ 2 - 2, 1)\n",
        "dll \"lib.dll\"\ndfunc int f(double x, double & y, int z[][]) : g\n",
        "const n = 5\nx = n\n",
        "where m > 0\n\x14x = 1\x15\nelse x = 2\n",
        "f -> g\n",
        "x = a(+)b\n",
        "label: goto label\n",
    };
    for (const char* text : programs) {
        ParseRun r = parse(text);
        EXPECT_EQ(r.result, 0) << text;
        EXPECT_TRUE(r.messages.empty()) << text << (r.messages.empty() ? "" : r.messages[0]);
    }
}

TEST(ParseDriver, OperatorPrecedence)
{
    // a - b - c reduces the left subtraction first; -2^2 is -(2^2).
    ParseRun left = parse("x = a - b - c\n");
    std::vector<int> ops;
    for (int r : left.rules)
        if (r == 618)
            ops.push_back(r);
    EXPECT_EQ(ops.size(), 2u);

    auto order = [](const std::vector<int>& rules, int first, int second) {
        auto a = std::find(rules.begin(), rules.end(), first);
        auto b = std::find(rules.begin(), rules.end(), second);
        return a != rules.end() && b != rules.end() && a < b;
    };
    EXPECT_TRUE(order(parse("x = -2 ^ 2\n").rules, 622, 629));    // power before negation
    EXPECT_TRUE(order(parse("x = -a * b\n").rules, 629, 619));    // negation before product
    EXPECT_TRUE(order(parse("x = 3 * 4!\n").rules, 628, 619));    // factorial before product
    EXPECT_TRUE(order(parse("c = not a and b\n").rules, 658, 655)); // NOT binds tighter
}

TEST(ParseDriver, ElseOnTheNextLineContinuesABlockIf)
{
    // The IF head is reduced at the end of its block, before the line end is
    // read, so an ELSE on the next line joins the statement.
    ParseRun joined = parse("if a then\n\x14x = 1\x15\n\n  else x = 2\nz = 3 +\n");
    EXPECT_EQ(joined.result, 0);
    EXPECT_EQ(joined.messages, (std::vector<std::string>{"Main - Error (line 5): Incomplete instruction"}));
    EXPECT_EQ(count(joined.rules, 90), 1);  // ifStatement : ifHead ELSE elseMark branch

    // Without an IF statement before it the ELSE line is a syntax error.
    ParseRun stray = parse("x = 1\nelse x = 2\n");
    EXPECT_EQ(stray.messages, (std::vector<std::string>{"Main - Error (line 2): Unexpected 'ELSE'"}));
    // A one-line IF is complete at its line end: ELSE belongs on the same line.
    ParseRun oneLine = parse("if a then x = 1\nelse x = 2\n");
    EXPECT_EQ(oneLine.messages, (std::vector<std::string>{"Main - Error (line 2): Unexpected 'ELSE'"}));
}

TEST(ParseDriver, StrayClosingParenthesisIsAbsorbedByTheProgramItem)
{
    ParseRun r = parse(")\nx = 1\n");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.messages, (std::vector<std::string>{"Main - Error (line 1): Unexpected ')'"}));
    EXPECT_EQ(count(r.rules, 7), 1);  // programItem : error
    EXPECT_EQ(count(r.rules, 209), 1);  // the next line's assignment
}

TEST(ParseDriver, ErrorsCloseTogetherAreReportedOnce)
{
    // The second error comes two tokens after the first: not reported.
    ParseRun near = parse("x = 1 + * 2 3\n");
    EXPECT_EQ(near.result, 0);
    EXPECT_EQ(near.messages, (std::vector<std::string>{"Main - Error (line 1): Unexpected '*'"}));
    ParseRun adjacent = parse("x = 1 + * )\n");
    EXPECT_EQ(adjacent.messages.size(), 1u);

    // A semicolon rule reduced in between reports the next error at once.
    ParseRun reset = parse("x = 1 + ; y )\n");
    EXPECT_EQ(reset.result, 0);
    EXPECT_EQ(reset.messages, (std::vector<std::string>{"Main - Error (line 1): Incomplete instruction",
                                                        "Main - Error (line 1): Unexpected ')'"}));
    // So does a closing parenthesis.
    ParseRun paren = parse("x = (1 + ) 2\n");
    EXPECT_EQ(paren.messages, (std::vector<std::string>{"Main - Error (line 1): Unexpected ')'",
                                                        "Main - Error (line 1): Unexpected '2'"}));
}

TEST(ParseDriver, ErrorsInContinuedStatementsShowTheFirstLine)
{
    ParseRun r = parse("a = 1\nx = 1 + \\\n  2 * \\\n  ) + 4\ny = 2 +\n");
    EXPECT_EQ(r.messages, (std::vector<std::string>{"Main - Error (line 2): Unexpected ')'",
                                                    "Main - Error (line 5): Incomplete instruction"}));
}

TEST(ParseDriver, EndOfModuleDuringRecoveryAbandonsTheParse)
{
    // '2' is dropped, and nothing has been shifted since the error when the
    // module ends.
    ParseRun r = parse("x = (1 2");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.messages, (std::vector<std::string>{"Main - Error (line 1): Unexpected '2'"}));
    ParseRun end = parse("x = 1 +");
    EXPECT_EQ(end.messages, (std::vector<std::string>{"Main - Error (line 1): Unexpected end of program"}));
}

TEST(ParseDriver, AnErrorInsideBracketsEndsWithItsLine)
{
    // The error comes at the line end, inside the parenthesis: the parse
    // goes back to where the line started, the error token stands for the
    // line there, and the next line parses on its own.
    ParseRun open = parse("x = (\ny = 2\n");
    EXPECT_EQ(open.result, 0);
    EXPECT_EQ(open.messages, (std::vector<std::string>{"Main - Error (line 1): Incomplete instruction"}));
    EXPECT_EQ(count(open.rules, 7), 1);    // programItem : error
    EXPECT_EQ(count(open.rules, 215), 0);  // not faultyAssignment : plainTarget '=' error
    EXPECT_EQ(count(open.rules, 209), 1);  // the next line's assignment

    // An index list's error state reduces by default to an operand, which
    // takes none of the tokens after it: the look-ahead is tried first, so
    // the tokens up to ']' are dropped and the list closes there.
    ParseRun index = parse("a = t[1 TO 3]\nb = 2 +\n");
    EXPECT_EQ(index.result, 0);
    EXPECT_EQ(index.messages, (std::vector<std::string>{"Main - Error (line 1): Unexpected 'TO'",
                                                        "Main - Error (line 2): Incomplete instruction"}));
    EXPECT_EQ(count(index.rules, 402), 1);  // indexList : error
    EXPECT_EQ(count(index.rules, 399), 1);  // indexSuffix : '[' indexList closeBracket

    // ';' ends the statement as the line end does.
    ParseRun semicolon = parse("x = (1; y = )\n");
    EXPECT_EQ(semicolon.result, 0);
    EXPECT_EQ(semicolon.messages, (std::vector<std::string>{"Main - Error (line 1): Incomplete instruction",
                                                            "Main - Error (line 1): Unexpected ')'"}));

    // A ';' that no state below can take after an error is dropped as before.
    ParseRun stray = parse(") ; x = 1\ny = 2 +\n");
    EXPECT_EQ(stray.result, 0);
    EXPECT_EQ(stray.messages, (std::vector<std::string>{"Main - Error (line 1): Unexpected ')'",
                                                        "Main - Error (line 2): Incomplete instruction"}));
}

TEST(ParseDriver, TenErrorsStopTheModule)
{
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += ")\n";
    ParseRun r = parse(text);
    ASSERT_EQ(r.messages.size(), 10u);
    EXPECT_EQ(r.messages[9], "Main - Error (line 10): Unexpected ')'");
}

TEST(ParseDriver, StackLimitIs1025Entries)
{
    // Each unary minus keeps one more state on the stack: the start state,
    // the target, '=', the minus signs and the literal make n + 4 entries.
    ParseRun fits = parse("x = " + std::string(1021, '-') + "1\n");
    EXPECT_EQ(fits.result, 0);
    EXPECT_TRUE(fits.messages.empty());

    // One more is a limit of the program the user can act on, not a fault
    // of the compiler.
    ParseRun overflow = parse("x = " + std::string(1022, '-') + "1\n");
    EXPECT_EQ(overflow.result, 1);
    EXPECT_EQ(overflow.messages, (std::vector<std::string>{"Main - Error (line 1): Statement nested too deeply"}));
}

TEST(ParseDriver, EveryPassStartsAfresh)
{
    ParserHarness h("x = (1 + ) 2\ny = 2\n");
    EXPECT_EQ(h.parse(), 0);
    EXPECT_EQ(h.parse(), 0);
    EXPECT_EQ(h.log.entries().size(), 4u);  // the same two errors, once per pass
    EXPECT_EQ(h.log.entries()[3].text, "Main - Error (line 1): Unexpected '2'");
}

TEST(ParseDriver, ArbitraryTextNeverBreaksTheParser)
{
    // Random modules built from the language's own pieces and stray bytes:
    // every pass must end, report at most ten errors and leave the stack in
    // bounds (the sanitizers watch the rest).
    const char* pieces[] = {"x", " = ", "1", "2.5e3", "\"s\"", "(", ")", "[", "]", "{", "}", ",", ";", "\n",
                            "if ", "then ", "else ", "repeat ", "until ", "while ", "for ", "to ", "case ",
                            "function ", "dfunc ", "int ", "+", "-", "*", "(+)", "..", "<<", "->", "<=",
                            "\\\n", "\x14", "\x15", "$", "%y", "@f", "root(", "`", "\xC8", "a.b", ":"};
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> pick(0, sizeof(pieces) / sizeof(pieces[0]) - 1);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        int n = 1 + static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i)
            text += pieces[pick(rng)];
        ParserHarness h(text);
        int result = h.parse();
        EXPECT_TRUE(result == 0 || result == 1) << text;
        EXPECT_LE(h.parser.errorCount, 10) << text;
        EXPECT_LE(h.log.entries().size(), 10u) << text;
    }
}
