// Token streams of the lexer.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "compile_test_util.h"
#include "compiler_test_util.h"
#include "foundation/qmemory.h"

namespace {

using Tokens = std::vector<int>;

// The harness is a temporary, so only the token codes survive the call, the closing 0 included.
// Tests that also check texts, lines, messages or symbols keep a harness of their own and call
// lexAll on it.
Tokens lex(const std::string& text) { return ParserHarness(text).tokens(); }

}  // namespace

TEST(Lexer, KeywordsAndSynonymsInAnyCase)
{
    // Each synonym gives the one token of its group, so the parser never sees which spelling was
    // used: loc arrives as TOK_INDEX, ln as TOK_LOG, and both Ptr and pointer as TOK_UINT.
    EXPECT_EQ(lex("func Function FUNC outw loc Prod ln Ptr pointer Else ELSE else constant"),
              (Tokens{TOK_FUNCTION, TOK_FUNCTION, TOK_FUNCTION, TOK_OUTWIDTH, TOK_INDEX, TOK_PRODUCT, TOK_LOG,
                      TOK_UINT, TOK_UINT, TOK_ELSE, TOK_ELSE, TOK_ELSE, TOK_CONST, 0}));
    // Only the first 13 characters of a word are compared with the table.
    EXPECT_EQ(lex("unpackcomplexes UnpackComplex unpackcomplex_"), (Tokens{TOK_UNPACKCOMPLEX, TOK_UNPACKCOMPLEX, TOK_UNPACKCOMPLEX, 0}));
    // A keyword has to match as a whole word: the leading "else" does not count, and a word the
    // table lacks comes back as TOK_NAME.
    EXPECT_EQ(lookupKeyword("elsewhere"), TOK_NAME);
    EXPECT_EQ(lookupKeyword("__hfdi"), TOK_HFDI);
}

TEST(Lexer, EveryKeywordIsFoundAsTheLexerReadsItInAnyCase)
{
    // The lexer takes the keyword hash while it reads a name; every row of
    // the table, in lower case and in mixed case, gives the row's group,
    // and a name cut short before a range is looked up as it ends.
    for (int i = 0; keywordTable[i].token; ++i) {
        // mixed starts as the table's spelling and has only its odd positions lowered, so FUNCTION
        // is tried as FuNcTiOn.
        std::string lower = keywordTable[i].word, mixed = keywordTable[i].word;
        for (std::size_t k = 0; k < lower.size(); ++k) {
            // tolower is defined only for values an unsigned char can hold (and EOF), hence the
            // cast before the call.
            lower[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[k])));
            if (k % 2)
                mixed[k] = lower[k];
        }
        // The expected token comes from lookupKeyword on the table's own spelling, so this
        // compares two routes to a keyword: the direct lookup and the hash built up while reading
        // characters.
        const int want = lookupKeyword(keywordTable[i].word);
        EXPECT_EQ(lex(lower).front(), want) << lower;
        EXPECT_EQ(lex(mixed).front(), want) << mixed;
    }
    // A single dot may belong to a name, as in a.b, so pi is known to be complete only once the
    // second dot turns out to start a range.
    EXPECT_EQ(lex("pi..e"), (Tokens{TOK_PI, TOK_RANGE, TOK_E, 0}));
    EXPECT_EQ(lex("x9"), (Tokens{TOK_NAME, 0}));
}

TEST(Lexer, KeywordTableHasEveryRowInOrder)
{
    // The table carries no length; a row whose token is 0 ends it. With 225 rows the last keyword
    // is at index 224, and index 225 is the end row with its empty word.
    int rows = 0;
    while (keywordTable[rows].token)
        ++rows;
    EXPECT_EQ(rows, 225);
    EXPECT_STREQ(keywordTable[225].word, "");
    EXPECT_STREQ(keywordTable[0].word, "FUNCTION");
    EXPECT_STREQ(keywordTable[224].word, "SYSTEM");
    for (int i = 0; i < rows; ++i) {
        // Lookup compares no more than 13 characters, so the tail of a longer table word would
        // never be checked.
        EXPECT_LE(std::strlen(keywordTable[i].word), 13u);
        // A keyword finds its own token (the first row of its group wins).
        EXPECT_EQ(lookupKeyword(keywordTable[i].word), keywordTable[i].token) << keywordTable[i].word;
    }
    // Messages name a synonym group by its first keyword.
    ParserHarness h("");
    EXPECT_STREQ(tokenName(h.parser, TOK_UINT), "UINT");
    EXPECT_STREQ(tokenName(h.parser, TOK_ARG), "ARG");
    // Tokens without a name for messages give an empty string rather than null, so the result can
    // go straight into a text.
    EXPECT_STREQ(tokenName(h.parser, TOK_OUTER_ADD), "");
    EXPECT_STREQ(tokenName(h.parser, TOK_DOLLAR), "");
    EXPECT_STREQ(tokenName(h.parser, TOK_END_BLOCK), "end of block");
    EXPECT_STREQ(tokenName(h.parser, TOK_RANGE), "..");
}

TEST(Lexer, NumberLiterals)
{
    // literal is the text expected in the token, which for an illegal constant is "0" and not what
    // was written; the written form appears in the message instead.
    struct Case {
        const char* text;
        int token;
        const char* literal;
        bool illegal;
    };
    const Case cases[] = {
        {"17", TOK_INTEGER, "17", false},     {"1.5", TOK_REAL, "1.5", false},
        {".5", TOK_REAL, ".5", false},        {"2i", TOK_IMAGINARY, "2i", false},
        {"1.5e3j", TOK_IMAGINARY, "1.5e3j", false}, {"1e+", TOK_REAL, "1e+", false},
        {"1E-7", TOK_REAL, "1E-7", false},    {"2ij", TOK_INTEGER, "0", true},
        {"1e", TOK_INTEGER, "0", true},       {"1.2.3", TOK_INTEGER, "0", true},
        {"1e5.5", TOK_INTEGER, "0", true},    {"12abc", TOK_INTEGER, "0", true},
        {"2i5", TOK_INTEGER, "0", true},
    };
    for (const Case& c : cases) {
        ParserHarness h(c.text);
        auto toks = h.lexAll();
        // Two tokens are the constant and the end. This shows that a malformed constant is
        // swallowed whole: 12abc does not become 12 followed by a name.
        ASSERT_EQ(toks.size(), 2u) << c.text;
        EXPECT_EQ(toks[0].token, c.token) << c.text;
        EXPECT_EQ(toks[0].text, c.literal) << c.text;
        // An illegal constant still arrives as the integer 0, so the parser gets an operand to go
        // on with, and exactly one error quotes the full spelling.
        if (c.illegal) {
            ASSERT_EQ(h.messages().size(), 1u) << c.text;
            EXPECT_EQ(h.messages()[0], std::string("Main - Error (line 1): Illegal constant '") + c.text + "'");
            EXPECT_EQ(h.log.entries()[0].code, 1005);
        } else {
            EXPECT_TRUE(h.messages().empty()) << c.text;
        }
    }
}

TEST(Lexer, RangesAndDottedNames)
{
    // After a digit, two dots are a range and not a decimal point. A name takes in one dot at
    // most: a.b.c splits into a.b, a dot and c, while x. keeps its trailing dot and counts as a
    // dotted name.
    ParserHarness h("1..5 a..b a.b a.b.c x.");
    auto t = h.lexAll();
    std::vector<std::pair<int, std::string>> got;
    for (auto& x : t)
        got.emplace_back(x.token, x.text);
    std::vector<std::pair<int, std::string>> want = {
        {TOK_INTEGER, "1"}, {TOK_RANGE, ""}, {TOK_INTEGER, "5"},
        {TOK_NAME, "a"}, {TOK_RANGE, ""}, {TOK_NAME, "b"},
        {TOK_DOTTED_NAME, "a.b"},
        {TOK_DOTTED_NAME, "a.b"}, {'.', ""}, {TOK_NAME, "c"},
        {TOK_DOTTED_NAME, "x."}, {0, ""}};
    EXPECT_EQ(got, want);
}

TEST(Lexer, OperatorsAndOuterOperations)
{
    // The longest operator wins: << is one shift and not two TOK_LESS, and += is one assignment
    // and not a plus and an equals sign.
    EXPECT_EQ(lex("<< -> <> > >= < <= += -= *= /= &= .. = & * + / - ^ !"),
              (Tokens{TOK_SHIFT, TOK_ARROW, TOK_NOT_EQUAL, TOK_GREATER, TOK_GREATER_EQUAL, TOK_LESS, TOK_LESS_EQUAL,
                      TOK_ADD_ASSIGN, TOK_SUBTRACT_ASSIGN, TOK_MULTIPLY_ASSIGN, TOK_DIVIDE_ASSIGN, TOK_APPEND_ASSIGN,
                      TOK_RANGE, '=', '&', '*', '+', '/', '-', '^', '!', 0}));
    EXPECT_EQ(lex("a(+)b (-)(*)(/)(^)"),
              (Tokens{TOK_NAME, TOK_OUTER_ADD, TOK_NAME, TOK_OUTER_SUBTRACT, TOK_OUTER_MULTIPLY, TOK_OUTER_DIVIDE,
                      TOK_OUTER_POWER, 0}));
    // An outer operation needs the closing parenthesis right after the sign. Here something else
    // follows, so the parenthesis and the sign are separate tokens.
    EXPECT_EQ(lex("(+ 1)"), (Tokens{'(', '+', TOK_INTEGER, ')', 0}));
    EXPECT_EQ(lex("(-x)"), (Tokens{'(', '-', TOK_NAME, ')', 0}));
    EXPECT_EQ(lex("< b"), (Tokens{TOK_LESS, TOK_NAME, 0}));
}

TEST(Lexer, BlockCodesAndUnprintableCharacters)
{
    // The characters 0x14 and 0x15 open and close a block, which is how the lexer gets the
    // structure that indentation expresses in the program text.
    EXPECT_EQ(lex("\x14x\x15\n"), (Tokens{TOK_BLOCK, TOK_NAME, TOK_END_BLOCK, TOK_NEWLINE, 0}));
    std::string high = "x \xC8 y";
    // Ordinary blanks give no token, so the single ' ' here stands for the unprintable byte
    // between them. Printable characters without a meaning, such as # and ~ below, come through as
    // themselves.
    EXPECT_EQ(lex(high), (Tokens{TOK_NAME, ' ', TOK_NAME, 0}));
    EXPECT_EQ(lex("\x01#~"), (Tokens{' ', '#', '~', 0}));
}

TEST(Lexer, StringsHaveNoEscapes)
{
    // After the C++ escapes the source holds a backslash followed by the letter n, and both
    // characters must be in the token's text.
    ParserHarness h("\"a\\n\" \"x \\ y\"");
    auto t = h.lexAll();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].token, TOK_STRING);
    EXPECT_EQ(t[0].text, "a\\n");
    EXPECT_EQ(t[1].text, "x \\ y");
    EXPECT_TRUE(h.messages().empty());
}

TEST(Lexer, UnterminatedStringEndsAtTheLineEnd)
{
    // The line end closes the string but is not swallowed: the newline token still follows, so y =
    // 2 is read as a statement of its own.
    ParserHarness h("s = \"abc\ny = 2\n");
    auto t = h.lexAll();
    std::vector<int> tokens;
    for (auto& x : t)
        tokens.push_back(x.token);
    EXPECT_EQ(tokens, (Tokens{TOK_NAME, '=', TOK_STRING, TOK_NEWLINE, TOK_NAME, '=', TOK_INTEGER, TOK_NEWLINE, 0}));
    EXPECT_EQ(t[2].text, "abc");
    EXPECT_EQ(t[4].line, 2);
    EXPECT_EQ(h.messages(), (std::vector<std::string>{"Main - Error (line 1): Unterminated String"}));
}

TEST(Lexer, StringContinuedOnTheNextLine)
{
    ParserHarness h("s = \"ab\\  \ncd\"\nz\n");
    auto t = h.lexAll();
    ASSERT_GE(t.size(), 5u);
    EXPECT_EQ(t[2].text, "abcd");
    EXPECT_EQ(t[2].line, 1);
    EXPECT_EQ(t[4].token, TOK_NAME);
    EXPECT_EQ(t[4].line, 3);
}

TEST(Lexer, OverlongStringsAndNames)
{
    // Of the 1100 characters 1023 are kept, and the rest are skipped up to the closing quote, so x
    // is still read as a name. The string of exactly 1023 below is the longest that fits.
    std::string longString = "\"" + std::string(1100, 'q') + "\" x";
    ParserHarness h(longString);
    auto t = h.lexAll();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].text, std::string(1023, 'q'));
    EXPECT_EQ(t[1].token, TOK_NAME);
    EXPECT_EQ(h.messages(), (std::vector<std::string>{"Main - Error (line 1): String too long"}));

    std::string exact = "\"" + std::string(1023, 'r') + "\"";
    EXPECT_TRUE(ParserHarness(exact).lexAll().size() == 2u);

    ParserHarness n(std::string(70, 'n') + "+z y");
    auto nt = n.lexAll();
    ASSERT_EQ(nt.size(), 3u);
    // A name is cut at 63 characters. Unlike the string above, which has a closing quote to skip
    // to, recovery here runs on to the next blank.
    EXPECT_EQ(nt[0].text, std::string(63, 'n'));
    EXPECT_EQ(nt[1].text, "y");  // "+z" was skipped up to the blank
    EXPECT_EQ(n.messages(), (std::vector<std::string>{"Main - Error (line 1): Name too long"}));
}

TEST(Lexer, ContinuationLinesCarryTheFirstLinesNumber)
{
    ParserHarness h("x = 1 + \\\n  2\ny = 3\n");
    auto t = h.lexAll();
    std::vector<int> tokens, lines;
    for (auto& x : t) {
        tokens.push_back(x.token);
        lines.push_back(x.line);
    }
    EXPECT_EQ(tokens, (Tokens{TOK_NAME, '=', TOK_INTEGER, '+', TOK_INTEGER, TOK_NEWLINE, TOK_NAME, '=', TOK_INTEGER,
                              TOK_NEWLINE, 0}));
    EXPECT_EQ(lines, (std::vector<int>{1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 4}));  // the end lies on line 4

    // A backslash followed by anything but a line end is a token of its own.
    EXPECT_EQ(lex("a \\ b"), (Tokens{TOK_NAME, '\\', TOK_NAME, 0}));
    // A number continued over a line end is one number.
    ParserHarness num("12\\\n34 q\n");
    auto nt = num.lexAll();
    EXPECT_EQ(nt[0].text, "1234");
    EXPECT_EQ(nt[0].token, TOK_INTEGER);
}

TEST(Lexer, EmptyLinesFoldIntoOneNewline)
{
    ParserHarness h("a = 1\n\n\n\n  b = 2\n");
    auto t = h.lexAll();
    std::vector<int> tokens;
    for (auto& x : t)
        tokens.push_back(x.token);
    EXPECT_EQ(tokens, (Tokens{TOK_NAME, '=', TOK_INTEGER, TOK_NEWLINE, TOK_NAME, '=', TOK_INTEGER, TOK_NEWLINE, 0}));
    EXPECT_EQ(t[4].line, 5);
}

TEST(Lexer, ElseWhileAndUntilJoinOnlyAfterTheirStatements)
{
    // context is the statement keyword remembered before the text is read. A line end is dropped
    // before ELSE after IF or WHERE, and before UNTIL or WHILE after REPEAT. Joining clears the
    // remembered keyword to 0; when nothing joins it stays as it was.
    struct Case {
        int context;
        const char* text;
        Tokens want;
        int lastKeywordAfter;
    };
    const Case cases[] = {
        {TOK_IF, "\nelse x", {TOK_ELSE, TOK_NAME, 0}, 0},
        {TOK_WHERE, "\n  ELSE x", {TOK_ELSE, TOK_NAME, 0}, 0},
        {TOK_IF, "\nelsewhere", {TOK_NEWLINE, TOK_NAME, 0}, TOK_IF},
        {TOK_IF, "\nelse5", {TOK_NEWLINE, TOK_NAME, 0}, TOK_IF},
        {TOK_IF, "\nwhile a", {TOK_NEWLINE, TOK_WHILE, TOK_NAME, 0}, TOK_IF},
        {TOK_REPEAT, "\nuntil a", {TOK_UNTIL, TOK_NAME, 0}, 0},
        {TOK_REPEAT, "\nWhile(a)", {TOK_WHILE, '(', TOK_NAME, ')', 0}, 0},
        {TOK_REPEAT, "\nelse", {TOK_NEWLINE, TOK_ELSE, 0}, TOK_REPEAT},
        {0, "\nelse", {TOK_NEWLINE, TOK_ELSE, 0}, 0},
    };
    for (const Case& c : cases) {
        ParserHarness h(c.text);
        // Only the lexer runs here, so the test sets the remembered keyword itself.
        h.parser.lastStatementKeyword = c.context;
        EXPECT_EQ(h.tokens(), c.want) << c.text;
        EXPECT_EQ(h.parser.lastStatementKeyword, c.lastKeywordAfter) << c.text;
    }
    // The joined keyword carries the line it stands on.
    ParserHarness h("\n\nelse x");
    h.parser.lastStatementKeyword = TOK_IF;
    auto t = h.lexAll();
    EXPECT_EQ(t[0].token, TOK_ELSE);
    EXPECT_EQ(t[0].line, 3);
}

TEST(Lexer, DollarOnlyInsideFormalExpressions)
{
    EXPECT_EQ(lex("$ + 1"), (Tokens{'$', '+', TOK_INTEGER, 0}));
    ParserHarness h("$ + $x");
    // Even inside a formal expression only a $ standing alone is TOK_DOLLAR; in $x it stays a
    // plain character followed by a name.
    h.parser.inFormalExpression = 1;
    EXPECT_EQ(h.tokens(), (Tokens{TOK_DOLLAR, '+', '$', TOK_NAME, 0}));
}

TEST(Lexer, NamesBecomePendingSymbolsWithTheirOwner)
{
    ParserHarness h("x X @f @ %x");
    auto t = h.lexAll();
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[0].text, "x");
    EXPECT_EQ(t[1].text, "X");
    EXPECT_EQ(t[2].token, TOK_FUNCTION_REF);
    EXPECT_EQ(t[2].text, "@f");
    EXPECT_EQ(t[3].token, '@');
    // In the main program %x is the character % followed by the name x.
    EXPECT_EQ(t[4].token, '%');
    EXPECT_EQ(t[5].token, TOK_NAME);
    int pending = 0;
    for (qSymbol* s = h.parser.pendingNames.head; s; s = s->next) {
        ++pending;
        EXPECT_EQ(s->state, 0);
        EXPECT_EQ(s->owner, 0);
    }
    // Names are entered once per occurrence: x, X, @f and the x after the percent sign make four.
    // Literals, by contrast, are pooled.
    EXPECT_EQ(pending, 4);
    EXPECT_NE(h.parser.pendingNames.find("x"), h.parser.pendingNames.find("X"));
}

TEST(Lexer, PercentNamesInsideAFunctionBelongToItsParent)
{
    ParserHarness h("%x y %if @g");
    // f gets the id 3 and the main program as its parent, so the owner numbers checked below tell
    // the two apart: 3 is f, 0 is the main program.
    qSymbol* fsym = h.parser.mainFunction->functions.add("f", -1);
    fsym->id = 3;
    qFunction* f = h.parser.mainFunction->children.addFunction(fsym);
    f->parent = h.parser.mainFunction;
    h.parser.currentFunction = f;
    auto t = h.lexAll();
    std::vector<int> tokens;
    for (auto& x : t)
        tokens.push_back(x.token);
    // A percent sign before a keyword cannot name a parent's variable: %if gives the character %
    // alone, and no token for the keyword follows.
    EXPECT_EQ(tokens, (Tokens{TOK_NAME, TOK_NAME, '%', TOK_FUNCTION_REF, 0}));
    qSymbol* s = h.parser.pendingNames.head;
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "x");
    EXPECT_EQ(s->owner, 0);  // the main program's x
    s = s->next;
    EXPECT_STREQ(s->name, "y");
    EXPECT_EQ(s->owner, 3);
    s = s->next;
    EXPECT_STREQ(s->name, "@g");
    // A function reference belongs to the main program even when it is read inside f.
    EXPECT_EQ(s->owner, 0);
}

TEST(Lexer, LiteralsArePooledOnceWithSharedIds)
{
    // Six literals leave three pool entries. The number 1 and the string "1" have the same text
    // but different types, so they stay apart; each repetition reuses the entry already there.
    ParserHarness h("1 \"1\" 1 2.5 \"1\" 2.5");
    auto t = h.lexAll();
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[0].token, TOK_INTEGER);
    EXPECT_EQ(t[1].token, TOK_STRING);
    int n = 0, strings = 0;
    for (qSymbol* s = h.parser.literalPool.head; s; s = s->next) {
        // Ids count up from 0 in the order of the list, so an id is also the entry's position in
        // the pool.
        EXPECT_EQ(s->id, n);
        EXPECT_EQ(s->state, 3);
        EXPECT_EQ(s->kind, 1);
        EXPECT_EQ(s->rank, 0);
        strings += s->typeKind == 2;
        ++n;
    }
    EXPECT_EQ(n, 3);
    EXPECT_EQ(strings, 1);
    EXPECT_EQ(h.parser.constantCount, 3);
    EXPECT_EQ(h.parser.literalPool.findNumeric("2.5")->typeKind, 5);
}

TEST(Lexer, NamedConstantsAreReplacedByTheirValues)
{
    ParserHarness h("flag off pi2 flag");
    qSymbol* on = h.parser.namedConstants.add("flag", -1);
    on->typeKind = 3;
    // For a constant of type kind 3 the id is the value itself, 1 for true and 0 for false. For
    // pi2 below, the id refers to an entry of the literal pool.
    on->id = 1;
    qSymbol* off = h.parser.namedConstants.add("off", -1);
    off->typeKind = 3;
    off->id = 0;
    qSymbol* literal = internLiteralOfType(h.parser, "6.28", 5);
    qSymbol* pi2 = h.parser.namedConstants.add("pi2", -1);
    pi2->typeKind = 5;
    pi2->id = literal->id;

    EXPECT_EQ(nextToken(h.parser), TOK_TRUE);
    EXPECT_EQ(nextToken(h.parser), TOK_FALSE);
    EXPECT_EQ(nextToken(h.parser), TOK_REAL);
    // The token carries the pooled literal itself, not a copy and not the constant's symbol, so
    // later stages see what they would see had 6.28 been written out.
    EXPECT_EQ(h.parser.tokenValue.symbol, literal);
    // While a constant is being declared its name stays a name.
    h.parser.declaringConstant = 1;
    EXPECT_EQ(nextToken(h.parser), TOK_NAME);
    EXPECT_EQ(nextToken(h.parser), 0);
}

TEST(Lexer, EndOfTextAndStopFlag)
{
    ParserHarness h("a");
    EXPECT_EQ(nextToken(h.parser), TOK_NAME);
    EXPECT_EQ(nextToken(h.parser), 0);
    EXPECT_EQ(nextToken(h.parser), 0);
    EXPECT_EQ(h.parser.lastToken, TOK_NAME);  // the end is not remembered

    ParserHarness s("a b");
    // With the flag set the lexer reports the end at once, although two names are still unread.
    s.parser.stopped = 1;
    EXPECT_EQ(nextToken(s.parser), 0);
}

TEST(Lexer, OutOfMemoryForANameStopsTheCompilation)
{
    ParserHarness h("abc def");
    {
        // The failure lasts only for this block. The last call below has memory again and still
        // gives 0, because the stopped flag is set and not because another allocation failed.
        qMemFailureScope fail(0, -1);
        EXPECT_EQ(nextToken(h.parser), 0);
    }
    EXPECT_EQ(h.parser.stopped, 1);
    ASSERT_EQ(h.log.entries().size(), 1u);
    EXPECT_EQ(h.log.entries()[0].code, 1008);
    EXPECT_EQ(h.messages()[0], "Main - Error (line 1): Insufficient memory to complete compilation");
    EXPECT_EQ(nextToken(h.parser), 0);
}

namespace {

// A source that counts the characters it hands out.
class CountingSource : public qStringCharSource {
public:
    using qStringCharSource::qStringCharSource;
    int nextSourceChars(unsigned char* out, int capacity) override
    {
        const int n = qStringCharSource::nextSourceChars(out, capacity);
        // Adding up what each call returns makes a second reading of the text visible: the sum
        // would come to about twice the length.
        drawn += n;
        return n;
    }
    long drawn = 0;
};

}  // namespace

TEST(Lexer, LaterPassesReadTheCharactersTheFirstPassKept)
{
    // A whole compilation (a first pass, an inference pass for the calls'
    // argument types, the last pass) draws the text from the source once.
    std::string indented;
    for (int i = 0; i < 60; ++i)
        indented += "FUNCTION f" + std::to_string(i) + "(a, b)\n  RETURN a * b + " + std::to_string(i) + "\n";
    indented += "x = f1(2, 3)\nPRINTLN f59(x, 1)\n";
    const std::string text = blockText(indented);
    CountingSource source(text);
    qMessageLog log;
    qParser p(&source, &log, nullptr, nullptr, nullptr, 0);
    compileModule(p);
    EXPECT_EQ(p.errorCount, 0);
    // The source's counts add up to one more than the length of the text, hence the + 1.
    EXPECT_EQ(source.drawn, static_cast<long>(text.size()) + 1);

    // A pass that stopped early kept only what it read: the next pass reads
    // that and then the rest of the source, and sees every token.
    ParserHarness whole(text);
    const std::vector<int> want = whole.tokens();
    // Makes sure the text is far longer than the five tokens read before the reset, so that most
    // of it is still in the source at that point.
    ASSERT_GT(want.size(), 600u);
    ParserHarness h(text);
    for (int i = 0; i < 5; ++i)
        nextToken(h.parser);
    // The first reset comes after a partial read, so the pass must go from the kept characters
    // over to the source without losing or repeating any. The second comes after a complete pass.
    resetLexer(h.parser);
    EXPECT_EQ(h.tokens(), want);
    resetLexer(h.parser);
    EXPECT_EQ(h.tokens(), want);
}
