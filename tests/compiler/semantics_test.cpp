// Inference of types and ranks over the passes, declarations of constants,
// COMMON variables, functions, function references and DLL functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compile_test_util.h"

// Each row gives two type codes and the code of their combination. The result is not simply the
// larger one: two 4s give 5, and 6 stays 6 only beside another 6, while 4 or 5 with 6 rises to 7.
// Elsewhere in these tests 2 is the type of a string, 4 that of a length, 5 that of 2.5 and 7 that
// of 2i.
TEST(TypeInference, CombinationOfTypes)
{
    struct {
        int a, b, result;
    } cases[] = {
        {4, 4, 5}, {5, 6, 7}, {6, 6, 6}, {2, 5, 5}, {0, 0, 5}, {0, 7, 7}, {3, 4, 5}, {7, 4, 7}, {4, 6, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(combineTypes(c.a, c.b), c.result) << c.a << " " << c.b;
}

// The operands are built as kind, type and rank. For two operands of rank 1 the operator code
// decides the resulting rank: 42 reduces it to 0, 0 keeps it at 1 and 111 adds the ranks to 2. An
// operand of rank -1 makes the result rank -2, and one of kind 0 makes the result kind 255.
TEST(TypeInference, OperatorResults)
{
    qExprInfo v = makeInfo(3, 5, 1, 0);
    qExprInfo s = makeInfo(2, 4, 0, 0);
    qExprInfo c = makeInfo(1, 4, 0, 0);
    qExprInfo dot = operatorResultInfo(v, v, 42);
    EXPECT_EQ(dot.kind, 2);
    EXPECT_EQ(dot.rank, 0);
    qExprInfo sum = operatorResultInfo(v, v, 0);
    EXPECT_EQ(sum.rank, 1);
    qExprInfo outer = operatorResultInfo(v, v, 111);
    EXPECT_EQ(outer.rank, 2);
    EXPECT_EQ(operatorResultInfo(c, c, 0).kind, 2);
    EXPECT_EQ(operatorResultInfo(c, s, 0).kind, 2);
    EXPECT_EQ(operatorResultInfo(makeInfo(0, 0, -1, 0), s, 0).kind, 255);
    EXPECT_EQ(operatorResultInfo(makeInfo(2, 4, -1, 0), s, 0).rank, -2);
    EXPECT_EQ(comparisonResultInfo(2, 1).rank, 2);
    EXPECT_EQ(comparisonResultInfo(2, 1).type, 3);
    EXPECT_EQ(concatResultInfo(0, -1).rank, -2);
}

TEST(TypeInference, ForwardCallNeedsAnotherPass)
{
    qStringCharSource source(blockText("y = f(1.5)\nprint y\nfunction f(a) = a"));
    qMessageLog log;
    qParser p(&source, &log, nullptr, nullptr, nullptr, 0);
    p.firstPass = 1;
    parsePass(p);
    // The test drives the passes itself, so it has to clear firstPass by hand before the later
    // passes.
    p.firstPass = 0;
    EXPECT_EQ(p.repeatPass, 1);
    const qSymbol* f = p.mainFunction->functions.find("f");
    const qFunction* record = p.mainFunction->children.findById(f->id);
    EXPECT_EQ(record->variables.find("a")->typeKind, -1);  // still the placeholder of argument 1
    // The second pass meets the call with f already known and gives the parameter the type of 1.5.
    // Because something changed, repeatPass stays set.
    parsePass(p);
    EXPECT_EQ(record->variables.find("a")->typeKind, 5);
    EXPECT_EQ(p.repeatPass, 1);
    // The third pass finds nothing new, which is what clears repeatPass and ends the inference.
    parsePass(p);
    EXPECT_EQ(p.repeatPass, 0);
    EXPECT_EQ(f->typeKind, 5);
    EXPECT_EQ(p.mainFunction->variables.find("y")->typeKind, 5);
}

// The function's type has to cover each of its RETURN lines: 1 and 2.5 give 5, while 1 and 2i give
// 7.
TEST(TypeInference, ResultTypesWidenAndStringsConflict)
{
    CompileHarness widen("function f(a)\n  if a > 0 then\n    return 1\n  return 2.5\ny = f(1)\nprint y");
    EXPECT_EQ(widen.parser.errorCount, 0) << widen.allMessages();
    EXPECT_EQ(widen.parser.mainFunction->functions.find("f")->typeKind, 5);
    CompileHarness complexResult("function f(a)\n  if a > 0 then\n    return 1\n  return 2i\ny = f(1)\nprint y");
    EXPECT_EQ(complexResult.parser.mainFunction->functions.find("f")->typeKind, 7);
}

// The first assignment gives v rank 1 and the second rank 2, so its rank becomes -2, meaning it
// varies. A single index would not fit the matrix, yet v[1] must bring no warning, since the rank
// at that point is not settled.
TEST(TypeInference, RankThatVariesSilencesIndexChecks)
{
    CompileHarness h("v = 1, 2\nv =\n  1, 2\n  3, 4\nprint v[1]");
    EXPECT_EQ(h.variable("v")->rank, -2);
    EXPECT_EQ(h.parser.warningCount, 0) << h.allMessages();
}

// Neither t nor u is ever assigned, so the comparison is the one source of their types: t takes 2
// from the string s, and u takes 5 and rank 0 from 2.5.
TEST(TypeInference, ComparedNamesTakeTheOtherSidesType)
{
    CompileHarness h("s = \"a\"\nif t = s then print t\nif u < 2.5 then print u");
    EXPECT_EQ(h.variable("t")->typeKind, 2);
    EXPECT_EQ(h.variable("u")->typeKind, 5);
    EXPECT_EQ(h.variable("u")->rank, 0);
}

TEST(TypeInference, ListTypeRisesToTheWidestElement)
{
    CompileHarness h("a = 1, 2.5, 3\nb = 1, 2i\nprint a, b");
    EXPECT_EQ(h.variable("a")->typeKind, 5);
    EXPECT_EQ(h.variable("a")->rank, 1);
    EXPECT_EQ(h.variable("b")->typeKind, 7);
    // Every list popped what it pushed.
    EXPECT_EQ(h.parser.argTypes.depth(), 0);
    EXPECT_EQ(h.parser.listTypes.depth(), 0);
}

TEST(TypeInference, BuiltinResults)
{
    // Summing along a dimension takes one off the rank, so c keeps rank 1 and d is a scalar. The
    // length of a matrix is itself of rank 1, that of a vector a scalar of type 4. The absolute
    // value of a complex number is of type 5, not 7.
    CompileHarness h("m =\n  1, 2\n  3, 4\nv = 1, 2\na = sqrt(2)\nb = abs(1i)\nc = sum(m, 1)\nd = sum(v, 1)\n"
                     "g1 = length(m)\ng2 = length(v)\nprint a, b, c, d, g1, g2");
    EXPECT_EQ(h.variable("a")->typeKind, 5);
    EXPECT_EQ(h.variable("b")->typeKind, 5);
    EXPECT_EQ(h.variable("c")->rank, 1);
    EXPECT_EQ(h.variable("d")->rank, 0);
    EXPECT_EQ(h.variable("g1")->rank, 1);
    EXPECT_EQ(h.variable("g2")->rank, 0);
    EXPECT_EQ(h.variable("g2")->typeKind, 4);
}

TEST(Declarations, ConstantsKeepTheirFirstValue)
{
    CompileHarness h("const n = 5\nconst n = 6\nconst m = -2.5\nx = n\ny = m\nprint x, y");
    EXPECT_EQ(h.parser.errorCount, 1);
    const qSymbol* n = h.parser.namedConstants.find("n");
    ASSERT_NE(n, nullptr);
    // The id of a named constant is the id of its literal in literalPool. Finding "5" there shows
    // that the refused second declaration did not redirect n to 6.
    const qSymbol* five = h.parser.literalPool.findById(n->id);
    EXPECT_STREQ(five->name, "5");
    const qSymbol* m = h.parser.namedConstants.find("m");
    const qSymbol* literal = h.parser.literalPool.findById(m->id);
    // The minus sign is part of the stored literal, so m refers to a single pool entry.
    EXPECT_STREQ(literal->name, "-2.5");
    EXPECT_EQ(literal->typeKind, 5);
    EXPECT_EQ(h.variable("y")->typeKind, 5);
}

TEST(Declarations, ConstantInsideAFunctionIsStillDefined)
{
    CompileHarness h("function f(a)\n  const t = true\n  return a\nx = t");
    // The declaration counts as an error because it stands inside a function, but the name is
    // entered all the same, with the type and value of true.
    EXPECT_EQ(h.parser.errorCount, 1);
    const qSymbol* t = h.parser.namedConstants.find("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->typeKind, 3);
    EXPECT_EQ(t->id, 1);
}

// The second COMMON statement repeats x, which must neither add an entry nor raise commonCount.
// The list keeps the order in which the names were first declared.
TEST(Declarations, CommonNamesAreMainVariablesListedOnce)
{
    CompileHarness h("x = 1\ncommon x, y\ncommon x\nprint x, y");
    const qFunction* main = h.parser.mainFunction;
    EXPECT_EQ(main->commonCount, 2);
    EXPECT_STREQ(main->commonNames.head->name, "x");
    EXPECT_STREQ(main->commonNames.head->next->name, "y");
}

TEST(Declarations, FunctionCalledBeforeItsHead)
{
    CompileHarness h("y = f(2)\nprint y\nfunction f(a) = a * 2");
    EXPECT_EQ(h.parser.errorCount, 0) << h.allMessages();
    const qSymbol* f = h.parser.mainFunction->functions.find("f");
    EXPECT_EQ(f->state, 4);
    // For a function symbol, owner holds the number of parameters, here 1; the DLL tests below
    // read it the same way.
    EXPECT_EQ(f->owner, 1);
}

TEST(Declarations, FunctionReferenceIsAGlobalOfTheCallSite)
{
    // Ids follow the order of the definitions, so a and b are there only to move h to id 4. The
    // symbol's name is built from the function referred to, the id of the callee and the
    // argument's position: "@g:4:2".
    CompileHarness h("function g(x) = x\nfunction a(p) = p\nfunction b(p) = p\nfunction h(u, v) = 1\n"
                     "y = h(1, @g)\nz = h(2, @g)\nprint y, z");
    // h has id 4; @g is its second argument.
    const qSymbol* ref = h.variable("@g:4:2");
    ASSERT_NE(ref, nullptr) << h.allMessages();
    EXPECT_EQ(ref->typeKind, 16);
    EXPECT_EQ(ref->targetFunction, 1);
    EXPECT_EQ(ref->refCallee, 4);
    EXPECT_EQ(ref->refArgument, 2);
    // Both calls pass @g in the same position of the same callee, so they must share one symbol.
    int refs = 0;
    for (const qSymbol* s = h.parser.mainFunction->variables.head; s; s = s->next)
        if (s->name && s->name[0] == '@')
            ++refs;
    EXPECT_EQ(refs, 1);
}

TEST(Declarations, ParametersOfTheWrongKindAreNotedOnce)
{
    // The function is called twice, but the unused parameter is reported a single time, at the
    // line of the function's head.
    CompileHarness h("function f(a, b) = b\ny = f(1, 2)\nz = f(3, 4)\nprint y, z");
    EXPECT_EQ(h.messages(), (std::vector<std::string>{"Main - Notice (line 1): Parameter 'a' is not used"}));
}

namespace {

std::vector<std::string> dllNames(const qParser& p)
{
    std::vector<std::string> out;
    for (const qSymbol* s = p.dllNames.head; s; s = s->next)
        out.push_back(s->name);
    return out;
}

const qFunction* dllRecord(const CompileHarness& h, const char* name) { return h.function(name); }

// Writes a parameter list as text, so that one comparison covers all of it. Each parameter gives
// native type, dimensions, by-value flag and two extents; a callback adds its entries in square
// brackets, which have extentMode before the extents. For example, "double & y" becomes
// (8,0,0,0,0): type 8, no dimensions, not by value.
std::string params(const qFunction* f)
{
    std::string out;
    for (const qDParam* d = f->paramHead; d; d = d->next) {
        out += "(" + std::to_string(d->nativeType) + "," + std::to_string(d->dims) + "," + std::to_string(d->byValue) +
               "," + std::to_string(d->extent1) + "," + std::to_string(d->extent2);
        for (const qDParamFuncParam* e = d->subHead; e; e = e->next)
            out += " [" + std::to_string(e->nativeType) + "," + std::to_string(e->dims) + "," +
                   std::to_string(e->byValue) + "," + std::to_string(e->extentMode) + "," +
                   std::to_string(e->extent1) + "," + std::to_string(e->extent2) + "]";
        out += ")";
    }
    return out;
}

}  // namespace

TEST(DllDeclarations, NamesKeepTheirCaseAndRepeat)
{
    // Library file names are case-sensitive: "First.DLL" is not "first.dll".
    CompileHarness h("dll \"First.DLL\"\ndll \"two.dll\"\ndll \"first.dll\"\ndfunc int f(int a)");
    EXPECT_EQ(dllNames(h.parser), (std::vector<std::string>{"First.DLL", "two.dll", "first.dll"}));
    // dllIndex counts from 0 and points to the latest DLL statement, here the third. A match that
    // ignored case would have led to entry 0 instead.
    EXPECT_EQ(dllRecord(h, "f")->dllIndex, 2);
}

TEST(DllDeclarations, PtrAndPointerArePointerSizedNotUint)
{
    CompileHarness h("dll \"lib\"\ndfunc ptr f(pointer p, uint u, ulong w, unsigned int x, ptr v[])");
    EXPECT_EQ(h.parser.errorCount, 0) << h.allMessages();
    // Both pointer spellings give 13, while uint, ulong and unsigned int all give 6. The array v[]
    // has one dimension and is not passed by value.
    EXPECT_EQ(params(dllRecord(h, "f")), "(13,0,1,0,0)(6,0,1,0,0)(6,0,1,0,0)(6,0,1,0,0)(13,1,0,0,0)");
    EXPECT_EQ(dllRecord(h, "f")->symbol->typeKind, 13);
}

TEST(DllDeclarations, WithoutADllStatement)
{
    CompileHarness h("dfunc int f(int a)\ndfunc int g(int a)");
    // Two declarations lack the DLL statement but only the first is reported. Both still get a
    // record, with dllIndex 0.
    EXPECT_EQ(h.messages(), (std::vector<std::string>{
                                "Main - Error (line 1): Declaration of DLL function must be preceded by a 'dll' statement",
                            }));
    EXPECT_EQ(dllRecord(h, "f")->dllIndex, 0);
    EXPECT_EQ(dllRecord(h, "g")->dllIndex, 0);
}

TEST(DllDeclarations, FunctionsVariablesAndAliases)
{
    CompileHarness h("dll \"lib\"\ndfunc int f(double x, double & y, int z[][]) : g\nsdfunc void s(unsigned short a, ushort b)\n"
                     "dvar int counter()\ndvar setter(int)\ndvar & addr()");
    EXPECT_EQ(h.parser.errorCount, 0) << h.allMessages();
    const qFunction* f = dllRecord(h, "f");
    // dllCallKind tells the four forms apart: 1 for sdfunc, 2 for dfunc, 3 for a dvar with empty
    // parentheses and 4 for a dvar with a parameter.
    EXPECT_EQ(f->dllCallKind, 2);
    EXPECT_STREQ(f->dllAlias, "g");
    EXPECT_EQ(params(f), "(8,0,1,0,0)(8,0,0,0,0)(5,2,0,0,0)");
    EXPECT_EQ(f->symbol->owner, 3);
    EXPECT_EQ(f->symbol->typeKind, 5);
    const qFunction* s = dllRecord(h, "s");
    EXPECT_EQ(s->dllCallKind, 1);
    EXPECT_EQ(params(s), "(4,0,1,0,0)(4,0,1,0,0)");
    EXPECT_EQ(dllRecord(h, "counter")->dllCallKind, 3);
    EXPECT_EQ(dllRecord(h, "counter")->symbol->typeKind, 5);
    EXPECT_EQ(dllRecord(h, "setter")->dllCallKind, 4);
    EXPECT_EQ(params(dllRecord(h, "setter")), "(5,0,1,0,0)");
    EXPECT_EQ(dllRecord(h, "addr")->symbol->typeKind, 10);
}

TEST(DllDeclarations, BlockOfDeclarationsWithEmptyLines)
{
    // The empty line must not end the block, or b would be missing.
    CompileHarness h("dll \"lib\"\ndfunc\n  int a(int x)\n\n  double b(double y)");
    EXPECT_EQ(h.parser.errorCount, 0) << h.allMessages();
    EXPECT_NE(dllRecord(h, "a"), nullptr);
    EXPECT_NE(dllRecord(h, "b"), nullptr);
}

TEST(DllDeclarations, CallbacksAndStructures)
{
    // An extent #n names the n-th parameter of the callback (a structure
    // counts as one), which must be an integer scalar; it is kept as the
    // index of that parameter's entry (the result is entry 0).
    CompileHarness h("dll \"lib\"\ndfunc f(double function (int n, double v[#1] ~), {int a, double b[4]}, "
                     "function (int k, {int n, int m}, int j, int w[#1][#3]))");
    EXPECT_EQ(h.parser.errorCount, 0) << h.allMessages();
    // Type 11 is a callback, and a pair of 12s encloses the members of a structure. In the second
    // callback the entries are the result 0, k 1, the structure 2 to 5, j 6 and w 7. So #3, which
    // names j, is stored as 6 and #1 as 1. extentMode is 1 where the first extent is such a
    // reference and 3 where both are.
    EXPECT_EQ(params(dllRecord(h, "f")),
              "(11,0,0,0,0 [8,0,0,0,0,0] [5,0,1,0,0,0] [8,1,1,1,1,0])"
              "(12,0,0,0,0)(5,0,1,0,0)(8,1,0,4,0)(12,0,0,0,0)"
              "(11,0,0,0,0 [0,0,0,0,0,0] [5,0,1,0,0,0] [12,0,0,0,0,0] [5,0,1,0,0,0] [5,0,1,0,0,0] [12,0,1,0,0,0] "
              "[5,0,1,0,0,0] [5,2,0,3,1,6])");
    // In the first callback #1 names a double, in the second a structure. Neither can give an
    // array its size, so each is reported.
    CompileHarness wrong("dll \"lib\"\ndfunc f(function (double x, double v[#1]), function ({int n, int m}, int w[#1]))");
    EXPECT_EQ(wrong.messages(), (std::vector<std::string>{
                                    "Main - Error (line 2): Illegal parameter #1 (must be an integer scalar)",
                                    "Main - Error (line 2): Illegal parameter #1 (must be an integer scalar)",
                                }));
}

TEST(DllDeclarations, RefusedParametersLeaveNoTrace)
{
    CompileHarness h("dll \"lib\"\ndfunc f(complex z[], int a)\n"
                     "dfunc g(function f1(), function f2(), function f3(), function f4(), function f5(), "
                     "function f6(), function f7(), function f8(), function f9(int k))");
    // Only the int is counted: the refused complex array takes no place in owner.
    EXPECT_EQ(dllRecord(h, "f")->symbol->owner, 1);
    const qFunction* g = dllRecord(h, "g");
    EXPECT_EQ(g->symbol->owner, 8);
    // The refused ninth callback's description does not land on the eighth.
    int entries = 0;
    for (const qDParamFuncParam* e = g->paramTail->subHead; e; e = e->next)
        ++entries;
    // The one entry is the result of the eighth callback itself; the parameter k of the ninth
    // would have added to it.
    EXPECT_EQ(entries, 1);
}

TEST(DllDeclarations, ArgumentsAreCheckedAgainstNativeTypes)
{
    // Each call has one string argument. The other argument, a number, is accepted in both, even
    // the scalar 1 for the array v.
    CompileHarness h("dll \"lib\"\ndfunc int f(double x, int v[])\ns = \"a\"\ny = f(s, 1)\nz = f(1.5, s)\nprint y, z");
    EXPECT_EQ(h.messages(), (std::vector<std::string>{
                                "Main - Error (line 4): Type mismatch in a call to DLL function 'f': argument 1 (String)",
                                "Main - Error (line 5): Type mismatch in a call to DLL function 'f': argument 2 (String)",
                            }));
}

TEST(SymbolIndex, LongListsFindTheFirstSymbolOfAName)
{
    qSymbolList list;
    // The names n0 to n49 occur twice, 150 places apart, so n7 stands at 7 and again at 157. The
    // ids record the place at which each symbol was added.
    for (int i = 0; i < 200; ++i)
        list.add(("n" + std::to_string(i % 150)).c_str(), -1)->id = static_cast<std::int16_t>(i);
    EXPECT_EQ(list.find("n7")->id, 7);      // the first of the two
    EXPECT_EQ(list.find("n149")->id, 149);
    EXPECT_EQ(list.find("n150"), nullptr);
    qSymbol* late = qSymbol::create("late", -1);
    list.append(late);
    EXPECT_EQ(list.find("late"), late);
    // Removing the first n7 must bring the second one, 157, to light. remove only unlinks the
    // symbol, so the test destroys it afterwards.
    qSymbol* gone = list.find("n7");
    list.remove(gone);
    qSymbol::destroy(gone);
    EXPECT_EQ(list.find("n7")->id, 157);
    qSymbol* renamed = list.find("n3");
    renamed->setName("other");
    // setName changes the symbol without telling the list, so the index has to be rebuilt before
    // either name is looked up. After that, n3 leads to its second holder, 153.
    list.reindex();
    EXPECT_EQ(list.find("other"), renamed);
    EXPECT_EQ(list.find("n3")->id, 153);
}

TEST(SymbolIndex, LiteralsAreFoundBySort)
{
    qSymbolList pool;
    for (int i = 0; i < 100; ++i) {
        qSymbol* s = pool.add(std::to_string(i).c_str(), -1);
        // Odd numbers are stored as strings and even ones as numbers, so "11" must be found only
        // by findString and "10" only by findNumeric.
        s->typeKind = static_cast<std::int8_t>(i % 2 ? 2 : 4);
        s->id = static_cast<std::int16_t>(i);
    }
    EXPECT_EQ(pool.findNumeric("10")->id, 10);
    EXPECT_EQ(pool.findNumeric("11"), nullptr);
    EXPECT_EQ(pool.findString("11")->id, 11);
    EXPECT_EQ(pool.findString("10"), nullptr);
}

TEST(SymbolIndex, FunctionRecordsById)
{
    qFunctionList list;
    std::vector<qSymbol*> symbols;
    for (int i = 1; i <= 300; ++i) {
        // All the symbols share one name, so only the id can tell their records apart. Ids start
        // at 1, which is why both 0 and 301 must find nothing.
        qSymbol* s = qSymbol::create("f", -1);
        s->id = static_cast<std::int16_t>(i);
        symbols.push_back(s);
        list.addFunction(s);
    }
    for (int i = 1; i <= 300; ++i)
        EXPECT_EQ(list.findById(i)->symbol, symbols[i - 1]);
    EXPECT_EQ(list.findById(301), nullptr);
    EXPECT_EQ(list.findById(0), nullptr);
    // The records point to the symbols without owning them, so the list is emptied first and the
    // symbols are destroyed after it.
    list.clear();
    for (qSymbol* s : symbols)
        qSymbol::destroy(s);
}
