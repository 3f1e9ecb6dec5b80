// The code that statements, expressions and declarations compile to, read
// through the disassembler as text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile_test_util.h"

namespace {

// Compiles short programs of the tavoret language and compares the resulting instructions, as
// disassembled text, with the text expected of them. A table pairs each source with the code of
// its main program, and one parameterised test runs through the rows. The tests after it read what
// the table has no room for: the code of functions, types and ranks of symbols, the stack depths
// the parser counted, and the wording of its messages. Every case compiles through a
// CompileHarness of its own, so numbers of variables, constants and labels start afresh and no
// case depends on another.
struct Shape {
    // Also the source of the test's name, where anything but a letter or digit turns into an
    // underscore. Two rows must therefore still differ after that change, as gtest refuses
    // duplicate names.
    const char* name;
    const char* source;
    // Compared as one whole string, so an added line mark or a shifted constant number fails the
    // row even if the program would still compute the same.
    const char* code;  // of the main program
};

// Labels are numbered in the order the grammar takes them; constants in
// the order their literals are first met; variables in the order their
// names are first bound.
const Shape shapes[] = {
    {"assignment", "x = a + b", "line 0; var 1; var 2; add; store 0; line -1; end"},
    {"negation binds looser than power", "x = -2^2", "line 0; const 0; const 0; pow; neg; store 0; line -1; end"},
    {"power is left-associative", "y = 2^3^2", "line 0; const 0; const 1; pow; const 0; pow; store 0; line -1; end"},
    {"factorial binds tighter than product", "z = a*b!", "line 0; var 1; var 2; fact; mul; store 0; line -1; end"},
    {"subtraction is left-associative", "z = a - b - c", "line 0; var 1; var 2; sub; var 3; sub; store 0; line -1; end"},
    {"unary minus groups with its operand before *", "z = -a*b", "line 0; var 1; neg; var 2; mul; store 0; line -1; end"},
    {"NOT, AND, XOR, OR", "c = not a and b or d xor f",
     "line 0; var 1; not; var 2; and; var 3; var 4; xor; or; store 0; line -1; end"},
    {"one-line IF ELSE", "if x > 1 then y = 1 else y = 2\nprint y",
     "line 0; var 0; const 0; gt; jf 0; line 0; const 0; store 1; jmp 1; label 0; line 0; const 1; store 1; "
     "label 1; line 1; var 1; print 1; line -1; end"},
    {"IF without ELSE", "if x then y = 1", "line 0; var 0; jf 0; line 0; const 0; store 1; label 0; line -1; end"},
    {"block IF with ELSE on the next line", "if x then\n  y = 1\nelse\n  y = 2",
     "line 0; var 0; jf 0; line 1; const 0; store 1; line -2; jmp 1; label 0; line 3; const 1; store 1; line -2; "
     "label 1; line -1; end"},
    {"WHERE with ELSE", "where m\n  a = 1\nelse\n  a = 2",
     "line 0; var 0; line 1; const 0; store.then 1; line 2; line 3; const 1; store.else 1; line 3; drop; line -1; end"},
    {"one-line WHERE", "where m a = 0",
     "line 0; var 0; line 0; const 0; store.then 1; drop; line -1; end"},
    {"CASE with conditions", "case\n  x > 1: y = 1\n  x < 0: y = 2\n  else: y = 3\nprint y",
     "line 0; var 0; const 0; gt; jf 1; line 1; const 0; store 1; jmp 0; label 1; var 0; const 1; lt; jf 2; "
     "line 2; const 2; store 1; jmp 0; label 2; line 3; const 3; store 1; label 0; line 4; var 1; print 1; line -1; end"},
    {"CASE with a selector", "case x\n  1, 2: y = 1\n  3: y = 2\nprint y",
     "line 0; var 0; const 0; casecmp; jt 2; const 1; casecmp; jt 2; jmp 1; label 2; drop; line 1; const 0; "
     "store 1; jmp 0; label 1; const 2; casecmp; jt 4; jmp 3; label 4; drop; line 2; const 1; store 1; jmp 0; "
     "label 3; drop; label 0; line 3; var 1; print 1; line -1; end"},
    {"CASE with a selector and ELSE", "case x\n  1: y = 1\n  else y = 3\nprint y",
     "line 0; var 0; const 0; casecmp; jt 2; jmp 1; label 2; drop; line 1; const 0; store 1; jmp 0; label 1; "
     "drop; line 2; const 1; store 1; label 0; line 3; var 1; print 1; line -1; end"},
    {"WHILE", "while x < 10 do x += 1",
     "line 0; label 0; var 0; const 0; lt; jf 1; const 1; addto 0; bodyend; jmp 0; label 1; line -1; end"},
    {"UNTIL", "until x > 10 x += 1",
     "line 0; label 0; var 0; const 0; gt; jt 1; const 1; addto 0; bodyend; jmp 0; label 1; line -1; end"},
    {"REPEAT UNTIL", "repeat\n  x += 1\nuntil x > 5",
     "line 0; label 0; line 1; const 0; addto 0; line -2; bodyend; label 1; var 0; const 1; gt; jf 0; label 2; "
     "line -1; end"},
    {"REPEAT WHILE", "repeat\n  x += 1\nwhile x < 5",
     "line 0; label 0; line 1; const 0; addto 0; line -2; bodyend; label 1; var 0; const 1; lt; jt 0; label 2; "
     "line -1; end"},
    {"FOR TO with BY", "for i = 1 to 10 by 2\n  s += i\nprint s",
     "line 0; const 0; store 0; label 0; var 0; const 1; gt; jt 2; line 1; var 0; addto 1; line -2; bodyend; "
     "label 1; const 2; addto 0; jmp 0; label 2; line 2; var 1; print 1; line -1; end"},
    {"FOR DOWNTO steps by the literal 1", "for i = 10 downto 1 do s += i",
     "line 0; const 0; store 0; label 0; var 0; const 1; lt; jt 2; var 0; addto 1; bodyend; label 1; const 1; "
     "subfrom 0; jmp 0; label 2; line -1; end"},
    {"FOR with a variable step", "k = 3\nfor i = 1 to 9 by k do print i",
     "line 0; const 0; store 0; line 1; const 1; store 1; label 0; var 1; const 2; gt; jt 2; var 1; print 1; "
     "bodyend; label 1; var 0; addto 1; jmp 0; label 2; line -1; end"},
    {"LOOP with BREAK and NEXT", "loop\n  x += 1\n  if x > 3 then break\n  next",
     "line 0; label 1; line 1; const 0; addto 0; line 2; var 0; const 1; gt; jf 2; line 2; jmp 0; label 2; "
     "line 3; jmp 1; line -2; bodyend; jmp 1; label 0; line -1; end"},
    {"BREAK n and NEXT n", "while a\n  while b\n    break 2\n    next 5\n    break 0",
     "line 0; label 0; var 0; jf 1; line 1; label 2; var 1; jf 3; line 2; jmp 1; line 3; jmp 0; line 4; jmp 3; "
     "line -2; bodyend; jmp 2; label 3; line -2; bodyend; jmp 0; label 1; line -1; end"},
    {"GOTO a label", "goto done\nx = 1\ndone: print x",
     "line 0; jmp 0; line 1; const 0; store 0; line 2; label 0; var 0; print 1; line -1; end"},
    {"GOTO a numbered label", "10: x = 1\ngoto 10",
     "line 0; label 0; const 1; store 0; line 1; jmp 0; line -1; end"},
    {"named constants", "const n = 5\nconst m = -2.5\nconst s = \"hi\"\nconst t = true\nx = n + m\nprint s, t, x",
     "line 0; line 1; line 2; line 3; line 4; const 0; const 2; add; store 0; line 5; const 3; true; var 0; "
     "print 3; line -1; end"},
    {"list assignment", "a = 1, 2.5, 3",
     "line 0; const 0; const 1; const 2; collect 3; storelist 0; line -1; end"},
    {"nested table", "m =\n  1, 2\n  3, 4",
     "line 0; const 0; const 1; row 2; const 2; const 3; row 2; block 2; store 0; line -1; end"},
    {"indexed targets and compound assignments", "v[2] = 5\nw = v[1]\nv[*] += 2\nv += 2",
     "line 0; const 0; index 1; const 1; storeelem 0; line 1; const 2; index 1; elem 0; store 1; line 2; empty; "
     "index 1; const 0; addtoelem 0; line 3; const 0; addto 0; line -1; end"},
    {"string append", "s &= \"x\"", "line 0; const 0; appendto 0; line -1; end"},
    {"ranges", "x = 1 to 5\ny = 1 .. 5 len 3",
     "line 0; const 0; const 1; const 0; rangestep; store 0; line 1; const 0; const 1; const 2; rangelen; store 1; "
     "line -1; end"},
    {"GRAPH and TABLE placeholders", "graph x\ngraph x : : y\ntable x, y : \"t\"",
     "line 0; var 0; empty; empty; empty; graph 1; line 1; var 0; empty; var 1; empty; graph 1; line 2; var 0; "
     "empty; var 1; const 0; table 2; line -1; end"},
    {"output settings are clipped", "outwidth 40000\noutzero 400\noutprec 0\nfirstindex 40000\nfirstindex -0",
     "line 0; outwidth 32767; line 1; outzero 307; line 2; outprec 1; line 3; firstindex 1; line 4; firstindex 0; "
     "line -1; end"},
    {"output formats", "outformat\noutformat left\noutformat - sci\noutformat fixed",
     "line 0; outformat 0; line 1; outformat 2; line 2; outformat -2048; line 3; outformat 4096; line -1; end"},
    {"INPUT prompts share one constant", "input x\ninput \"a\" y\ninput x",
     "line 0; const 0; var 0; input 1; line 1; const 1; var 1; input 1; line 2; const 0; var 0; input 1; "
     "line -1; end"},
    {"EOF(INPUT), INDEX and SUM forms", "y = eof(input)\ns = index(x)\nt = index(x, y)\nu = sum(x)\nw = sum(x, 1)",
     "line 0; eof -1; store 0; line 1; var 2; op146 1; store 1; line 2; var 2; var 0; op146; store 3; line 3; "
     "var 2; op150; store 4; line 4; var 2; const 0; op150 1; store 5; line -1; end"},
    {"FITLINE pushes a placeholder for its weights", "z = fitline(x, y)\nw = fitline(x, y, x)",
     "line 0; var 1; var 2; empty; op205; store 0; line 1; var 1; var 2; var 1; op205; store 3; line -1; end"},
    {"message boxes as value and as statement", "r = ynmessage(\"a\", \"b\")\nynmessage(\"a\", \"b\")\nmessage(\"t\", \"m\")",
     "line 0; const 0; const 1; op255 1; store 0; line 1; const 0; const 1; op255; line 2; const 2; const 3; op252; "
     "line -1; end"},
    {"formal expressions", "y = root($^2 - 2, 1)\nz = integ($*2, v, 0.001)",
     "line 0; formal 0; formalvar; const 0; pow; const 0; sub; endformal; const 1; empty; op223; store 0; line 1; "
     "formal 1; formalvar; const 0; mul; endformal; var 2; const 2; op225 1; store 1; line -1; end"},
    {"rerouting", "f -> g\nfunction f(a) = a\nfunction g(b) = b",
     "line 0; routeto 1; routefrom 2; line -1; end"},
    {"call as a statement drops its value", "function p(a)\n  print a\np(1)",
     "line 2; const 0; call 1; drop; line -1; end"},
    {"a copy argument and a structure", "function h(a, b, c, d)\n  return a\nx = 1\nz = 2\ny = h(#x, {z})",
     "line 2; const 0; store 0; line 3; const 1; store 1; line 4; copy 0; var 1; var 3; call 1; store 2; line -1; end"},
    {"file statements", "file f = \"a.txt\"\nread f x\nclose f",
     "line 0; const 0; op103 0; line 1; var 1; collect 1; readfile 0; line 2; op105 0; line -1; end"},
    {"one-word statements", "pause\nrefresh\nbeep\nstop\nreport\ndraft",
     "line 0; pause; line 1; refresh; line 2; beep; line 3; end; line 4; op270; line 5; op271; line -1; end"},
};

// Holds nothing itself; it only makes each row a test of its own that can be run and can fail
// alone. ValuesIn copies the rows, which is cheap and sound because a Shape is three pointers to
// string literals.
class CodeShape : public ::testing::TestWithParam<Shape> {};

}  // namespace

TEST_P(CodeShape, MainProgram)
{
    const Shape& s = GetParam();
    CompileHarness h(s.source);
    // An EXPECT and not an ASSERT: after a compile error the code is still compared, so a failure
    // shows both the messages and how far the code differs.
    EXPECT_EQ(h.parser.errorCount, 0) << h.allMessages();
    EXPECT_EQ(h.mainCode(), s.code) << s.source;
}

// The function at the end names each test after its row instead of by its index. "CASE with a
// selector" runs as Statements/CodeShape.MainProgram/CASE_with_a_selector, which a test filter can
// pick out.
INSTANTIATE_TEST_SUITE_P(Statements, CodeShape, ::testing::ValuesIn(shapes), [](const auto& info) {
    std::string n;
    // gtest takes only letters, digits and underscores in these names. The cast is needed because
    // isalnum is undefined for a negative char.
    for (const char* c = info.param.name; *c; ++c)
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return n;
});

// Follows one function from its definition to its call, with a common variable written from inside
// it. The function and the main program number their variables separately, so the same number
// means different variables in the two listings.
TEST(CodeShapeFunctions, ParametersResultAndOuterScope)
{
    CompileHarness h("common g\nfunction f(a, b)\n  %g = a + b\n  return a * b\ny = f(1, 2.5)\nprint y");
    EXPECT_EQ(h.parser.errorCount, 0) << h.allMessages();
    EXPECT_EQ(h.mainCode(), "line 0; line 4; const 0; const 1; call 1; store 1; line 5; var 1; print 1; line -1; end");
    // Between outer and inner the variable numbers are the main program's, so store 0 writes g.
    // The operands a and b are loaded before outer, while 1 and 2 still mean the parameters;
    // loading them after it would read the main program's variables.
    EXPECT_EQ(h.code("f"),
              "line 1; params 2; line 2; var 1; var 2; add; outer; store 0; inner; line 3; var 1; var 2; mul; retval; "
              "line 3; ret");
    // The parameters take the types of the arguments; the result the type
    // returned.
    EXPECT_EQ(h.variable("a", "f")->typeKind, 4);
    // The argument 2.5 gives b another kind than the whole number 1 gives a, so each parameter is
    // typed from its own argument.
    EXPECT_EQ(h.variable("b", "f")->typeKind, 5);
    const qSymbol* f = h.parser.mainFunction->functions.find("f");
    EXPECT_EQ(f->owner, 2);
    // The returned a * b multiplies a value of kind 4 by one of kind 5, and the product is of kind
    // 5.
    EXPECT_EQ(f->typeKind, 5);
}

TEST(CodeShapeFunctions, FunctionDefinedByAnExpression)
{
    CompileHarness h("function sq(x) = x * x\nprint sq(3)");
    EXPECT_EQ(h.parser.errorCount, 0) << h.allMessages();
    EXPECT_EQ(h.code("sq"), "line 0; params 1; line 0; var 1; var 1; mul; retval");
    EXPECT_EQ(h.mainCode(), "line 1; const 0; call 1; print 1; line -1; end");
}

// In the main program RETURN compiles to end, where a function would have retval. Compiling does
// not stop there: the second RETURN still gets its own line mark and end.
TEST(CodeShapeFunctions, ReturnInTheMainProgramEndsIt)
{
    CompileHarness h("x = 1\nreturn x\nreturn");
    EXPECT_EQ(h.mainCode(), "line 0; const 0; store 0; line 1; var 0; end; line 2; end; line -1; end");
    // The value of RETURN stays counted on the stack.
    EXPECT_EQ(h.parser.mainFunction->maxDepth, 1);
    // The count goes to 1 with const 0 and back to 0 with the store; var 0 raises it to 1 again,
    // and end takes nothing off. The bare RETURN pushes nothing, so 1 is both the final depth and
    // the highest.
    EXPECT_EQ(h.parser.mainFunction->depth, 1);
}

// The repeated definition is an error, yet it still gets a label number, 1, at its own place. The
// name stays with the first one, so the GOTO compiles to jmp 0.
TEST(CodeShapeFunctions, LabelDefinedTwiceKeepsBothPositions)
{
    CompileHarness h("a: x = 1\na: x = 2\ngoto a");
    EXPECT_EQ(h.mainCode(), "line 0; label 0; const 0; store 0; line 1; label 1; const 1; store 0; line 2; jmp 0; "
                            "line -1; end");
    EXPECT_EQ(h.messages(), (std::vector<std::string>{"Main - Error (line 2): Multiple declaration of label 'a'"}));
}

TEST(CodeShapeDepth, OperandAndIndexStacksAreCounted)
{
    CompileHarness h("x = a + b * (c - d)\nm[i, j] = n[k]");
    // The operands a, b, c and d are all pushed before the first operator, which makes 4; sub, mul
    // and add bring that down to 3, 2 and 1, and the store to 0.
    EXPECT_EQ(h.parser.mainFunction->maxDepth, 4);
    // The target's index is set before the right side is compiled, so that of m is still held when
    // that of n joins it. Each pair of brackets counts once, however many indices it has: i, j and
    // k counted singly would make 3.
    EXPECT_EQ(h.parser.mainFunction->maxIndexDepth, 2);
    // Both stacks must be back at 0 after complete statements; a remainder would mean that an
    // instruction was counted with the wrong number of operands.
    EXPECT_EQ(h.parser.mainFunction->indexDepth, 0);
    EXPECT_EQ(h.parser.mainFunction->depth, 0);
}

TEST(CodeShapeLines, ElseOnTheNextLineContinuesOnlyABlock)
{
    // What the user sees: an ELSE, WHILE or UNTIL at the start of the next
    // line joins a statement whose last part was a block; after a one-line
    // part the line end has already been read and the word starts a new,
    // faulty statement.
    CompileHarness block("if x then\n  y = 1\nelse y = 2");
    // The indented y = 1 is a block, so the ELSE after it still belongs to the IF, even though its
    // own part is on one line.
    EXPECT_EQ(block.parser.errorCount, 0) << block.allMessages();
    CompileHarness line("if x then y = 1\nelse y = 2");
    // The whole list is compared: the stray ELSE must give this one message and no others after
    // it.
    EXPECT_EQ(line.messages(), (std::vector<std::string>{"Main - Error (line 2): Unexpected 'ELSE'"}));
    CompileHarness repeatBlock("repeat\n  x += 1\nuntil x > 3");
    EXPECT_EQ(repeatBlock.parser.errorCount, 0) << repeatBlock.allMessages();
    CompileHarness repeatLine("repeat x += 1\nuntil x > 3");
    EXPECT_GT(repeatLine.parser.errorCount, 0);
    EXPECT_EQ(repeatLine.messages()[0], "Main - Error (line 1): Incomplete instruction");
}

TEST(CodeShapeMore, EmptyLinesGiveNoStatementLines)
{
    CompileHarness h("\n\n\nx = 1\nprint x");
    EXPECT_EQ(h.mainCode(), "line 3; const 0; store 0; line 4; var 0; print 1; line -1; end");
}

// When b is false, jf 1 leads to label 1 and x becomes 2; when a is false, jf 0 leads to label 0,
// past both assignments. An ELSE taken by the outer IF would have stood behind label 0.
TEST(CodeShapeMore, ElseBelongsToTheInnerIf)
{
    CompileHarness h("if a then if b then x = 1 else x = 2");
    EXPECT_EQ(h.mainCode(), "line 0; var 0; jf 0; line 0; var 1; jf 1; line 0; const 0; store 2; jmp 2; label 1; "
                            "line 0; const 1; store 2; label 2; label 0; line -1; end");
}

// The string literals are split after \x14 because a hex escape takes in every hex digit that
// follows: joined to "1, 2" it would read the 1 as part of the escape.
TEST(CodeShapeMore, ThreeDimensionalTable)
{
    // An indented block of two-dimensional blocks, as the editor marks it.
    std::string table = "\x14\n\x14" "1, 2\n3, 4\x15\n\x14" "5, 6\n7, 8\x15\n\x15\n";
    CompileHarness h("t =\n" + table + "print t");
    EXPECT_EQ(h.parser.errorCount, 0) << h.allMessages();
    EXPECT_EQ(h.mainCode(), "line 0; const 0; const 1; row 2; const 2; const 3; row 2; block 2; const 4; const 5; "
                            "row 2; const 6; const 7; row 2; block 2; block 2; store 0; line 7; var 0; print 1; "
                            "line -1; end");
    EXPECT_EQ(h.variable("t")->rank, 3);
    // An indexed target selecting one dimension gets a table of three.
    CompileHarness indexed("m[1, 2, *] =\n" + table);
    // The warning comes at the line of the last closing mark, the seventh counted from 1, since
    // the rank of the table is known only once its outer block ends. The indices 1 and 2 each fix
    // a dimension and * leaves one, against the table's three.
    EXPECT_EQ(indexed.messages()[0], "Main - Warning (line 7): Dimension mismatch (1 <> 3)");
}

TEST(CodeShapeMore, InNeedsAScalarOnItsLeft)
{
    CompileHarness h("v = 1, 2\nm =\n  1, 2\n  3, 4\nif v in m then print v");
    EXPECT_EQ(h.messages(), (std::vector<std::string>{"Main - Warning (line 5): Expecting a scalar (1)"}));
}
