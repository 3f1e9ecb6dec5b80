// Every instruction the compiler emits, checked against the one opcode
// table: the opcode is in the table, and its operand is of the table's kind
// for that opcode and in range for the function and module it belongs to.
// The programs use every statement and built-in form of the language, so
// that together they reach every opcode the compiler can emit.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "compile_test_util.h"
#include "interp/qopcodes.h"

namespace {

// One program per family of the language; all compile without errors.
const char* const programs[] = {
    // control flow, assignments of every form, declarations
    "const k = 3\n"
    "common g\n"
    "a = 1 + 2 - 3 * 4 / 5 mod 2 ^ 2\n"
    "b = -a!\n"
    "s = \"x\" & \"y\"\n"
    "s &= \"z\"\n"
    "a += 1\na -= 1\na *= 2\na /= 2\n"
    "v = 1, 2, 3\n"
    "v[1] = 5\n"
    "v[1] += 1\nv[1] -= 1\nv[1] *= 2\nv[1] /= 2\n"
    "t = \"a\", \"b\"\n"
    "t[1] &= \"c\"\n"
    "v[1, 2] = 7, 8\n"
    "m =\n  1, 2\n  3, 4\n"
    "w = v[2]\n"
    "x << 1\nx << 1, 2\nv[1] << 3\nv[1] << 3, 4\n"
    "z[3] : 0\nvector q[3] : 1\nmatrix r[2, 2] : 0\n"
    "array aa\nvector vv\nmatrix mm\n"
    "c = true and not false or a > 1 xor a < 2\n"
    "c = a >= 1 and a <= 2 and a = 1 and a <> 2 and 2 in v\n"
    "pe = pi + e + maxnum\n"
    "u = v (+) v\nu = v (-) v\nu = v (*) v\nu = v (/) v\nu = v (^) v\n"
    "r1 = 1 .. 5\nr2 = 1 .. 5 by 2\nr3 = 1 .. 5 len 3\nr4 = 1 to 5\n"
    "if a > 1 then a = 2 else a = 3\n"
    "where v > 1\n  v = 0\n  v = 1, 2, 3\n  v[1] = 4\n  v[1] = 4, 5\n  x << 1\n  x << 1, 2\n  v[1] << 1\n  v[1] << 1, 2\n"
    "else\n  v = 1\n  v = 1, 2, 3\n  v[1] = 4\n  v[1] = 4, 5\n  x << 1\n  x << 1, 2\n  v[1] << 1\n  v[1] << 1, 2\n"
    "case a\n  1, 2: a = 0\n  else a = 1\n"
    "case\n  a > 1: a = 0\n  else: a = 1\n"
    "while a < 10 do a += 1\n"
    "until a > 20 do a += 1\n"
    "repeat\n  a += 1\nuntil a > 30\n"
    "repeat\n  a += 1\nwhile a < 40\n"
    "for i = 1 to 3 by 1 do a += i\n"
    "for i = 3 downto 1 do a -= i\n"
    "loop\n  a += 1\n  if a > 50 then break\n  next\n"
    "goto done\n"
    "a = 0\n"
    "done: a = 1\n"
    "function f(p, q)\n  %g = p\n  %a = q\n  return p + q\n"
    "function h(p) = p * 2\n"
    "function h2(p, q) = p * q\n"
    "function n()\n  return\n"
    "y = f(1, #a)\n"
    "f(2, 3)\n"
    "n()\n"
    "f -> h2\n"
    "clear\nclear a, b\nfree a, b\n"
    "outwidth 10\noutprec 5\noutformat\noutformat fixed\noutformat - sci\noutzero 12\nfirstindex 0\n"
    "hideerror\nshowerror\nreseterror\nk2 = errval\n"
    "wait 0\nbeep\npause\nrefresh\nreport\ndraft\n"
    "print a\nprintln a, b\nprintpg a\n"
    "graph v\ntable v, v\n"
    "input a\ninput \"Value\" b\n"
    "if a > 0 then stop\n"
    "return 1\n",

    // files and the Input text
    "file d = \"data.txt\"\n"
    "binfile b = \"data.bin\"\n"
    "write d 1, 2\nwritetab d 1, 2\nwriteln d 1\n"
    "pos d 0\n"
    "read d x, y\nreadtab d x, y\nreadln d s\nreadln d\n"
    "n = size(d) + pos(d)\n"
    "q = eof(d) or eof(input) or exists(d)\n"
    "close d\ndelete d\n"
    "pos input 1, 1\n"
    "read input x\nreadtab input x, y\nreadln input s\nreadln input\n",

    // built-in functions and statements
    "v = 1, 2, 3\nw = 1.5, 2.5, 3.5\nm = ident(2)\nz = v * 2\ns = \"abc\"\n"
    "a = dim(v) + length(v) + max(v) + min(v) + index(v, 2) + index(v > 1)\n"
    "a = locmax(v) + locmin(v) + sort(v)\n"
    "a = sum(v) + sum(v, 1) + product(v) + product(v, 1) + mean(v) + mean(v, 1)\n"
    "a = stdev(v) + stdev(v, 1) + var(v) + var(v, 1)\n"
    "a = abs(v) + abs2(v) + arg(v) + real(v) + imag(v) + conj(v) + sign(v) + sqrt(v)\n"
    "a = round(v) + round(v, 1) + floor(v) + floor(v, 1) + ceil(v) + ceil(v, 1) + trunc(v) + trunc(v, 1)\n"
    "a = log(v) + log10(v) + sin(v) + cos(v) + tan(v) + cot(v) + sec(v) + csc(v)\n"
    "a = asin(v) + acos(v) + atan(v) + atan2(v, v) + acot(v)\n"
    "a = sinh(v) + cosh(v) + tanh(v) + coth(v) + asinh(v) + acosh(v) + atanh(v) + acoth(v)\n"
    "a = sech(v) + csch(v) + exp(v) + erf(v) + gamma(v) + gammaln(v) + rand(v)\n"
    "a = bessj(1, v) + bessy(1, v)\n"
    "randomize\nrandomize 5\n"
    "a = linterp(v, w, 2) + interp(v, w, 2)\n"
    "c1 = fitline(v, w)\nc2 = fitline(v, w, w)\nc3 = fitcheby(2, v, w)\nc4 = fitpoly(2, v, w, w)\n"
    "c5 = fitbasis(m, v)\nc6 = poly(v, 2)\n"
    "f1 = shifft(v)\nf2 = shifft(m, 1)\nshifft(v)\nshifft(m, 1)\n"
    "f3 = fft(v)\nf4 = ffts(v)\nf5 = ifft(v)\nf6 = iffts(v)\n"
    "f7 = fft(m, 1)\nf8 = ifft(m, 1)\nf9 = ffts(m, 1)\n"
    "fft(z)\nifft(z)\nffts(z)\niffts(z)\nfft(z, 1)\nifft(z, 1)\n"
    "r1 = aroot(v, w)\nr2 = root($ ^ 2 - 2, 1)\nr3 = root($ - 1, 1, 0.001)\n"
    "i1 = ainteg(v, w)\ni2 = integ($ * 2, v)\n"
    "d1 = adefint(v, w)\nd2 = adefint(v, w, 1, 2)\nd3 = defint($, 0, 1)\nd4 = defint($, 0, 1, 0.01)\n"
    "g1 = aderiv(v, w)\ng2 = deriv($ ^ 2, v)\n"
    "t1 = transpose(m) + inv(m)\nt2 = det(m) + trace(m)\n"
    "l1 = linsol(m, v)\nl2 = linsolsvd(m, v)\nl3 = svd(m)\n"
    "p1 = packcomplex(w)\np2 = unpackcomplex(z)\npackcomplex(w, z)\nunpackcomplex(z, w)\n"
    "h1 = __hfdi(1, 2, 3, 4, 5, 6, 7)\n"
    "n1 = strlen(s) + strpos(s, \"b\") + strtonum(\"1\")\n"
    "s2 = strupper(s) & strlower(s) & strsub(s, 1) & strsub(s, 1, 2) & numtostr(1)\n"
    "strlen(s, 2)\nstrins(s, 1, \"x\")\nstrdel(s, 1)\nstrdel(s, 1, 1)\n"
    "message(\"t\", \"m\")\nwmessage(\"t\", \"m\")\nsmessage(\"t\", \"m\")\n"
    "ynmessage(\"t\", \"m\")\nyncmessage(\"t\", \"m\")\nocmessage(\"t\", \"m\")\n"
    "k = ynmessage(\"t\", \"m\") + yncmessage(\"t\", \"m\") + ocmessage(\"t\", \"m\")\n"
    "o = odd(3) and even(2)\n"
    "b = bitmap(\"x.bmp\")\n"
    "k = menu(1, 1, \"a|b\")\n"
    "s3 = fopendlg(\"t\", \"d\", \"f\") & fsavedlg(\"t\", \"d\", \"f\")\n"
    "k = clock\nt0 = time\n"
    "directory \"/tmp\"\n"
    "k = system(\"true\")\nsystem(\"true\")\n"
    "freedll\nfreedll \"x.so\"\n",
};

// Opcodes the compiler never emits: the interpreter's alternative line mark,
// the numbers without an instruction, and handler forms that no keyword
// produces.
const std::set<int> neverEmitted = {
    OP_LINE_ALT,         OP_UNUSED_59,        OP_FN_BESSI,  OP_FN_BESSK,  OP_FN_LINTERP_ALT, OP_FN_INTERP_ALT,
    OP_FN_RESERVED_235,  OP_FN_RESERVED_236,  OP_UNUSED_273, OP_UNUSED_274,
};

// One more than the number of newlines, so a text that ends in a newline also counts the empty
// line after it: "a\nb\n" gives 3, and an empty text gives 1. The checker uses the result as the
// exclusive upper bound of zero-based line numbers.
int lineCount(const char* text)
{
    int n = 1;
    for (const char* c = text; *c; ++c)
        n += *c == '\n';
    return n;
}

// Walks the instruction lists of one compiled module and judges each operand by its kind in the
// opcode table. It owns nothing: the parser must outlive it, and the set of seen opcodes belongs
// to the test, which hands the same set to the checker of each program so that coverage adds up.
struct Checker {
    const qParser& parser;
    int lines;
    std::set<int>& seen;

    // Checks f, then its nested functions by recursion. main is passed down unchanged because
    // function numbers, and variables inside a main-scope bracket, are measured against the
    // module's main function however deep f is nested. The return type has to be void, since
    // ASSERT_NE leaves the function with a plain return.
    void checkFunction(const qFunction& f, const qFunction& main)
    {
        // Both the symbol and its name may be null; testing them in this order avoids building a
        // string from a null pointer.
        const std::string fname = f.symbol && f.symbol->name ? f.symbol->name : "MAIN";
        // True between OP_SCOPE_MAIN and OP_SCOPE_OWN, following the order of the instructions in
        // the list, not the order in which they would run.
        bool mainScope = false;
        for (const qOpcode* op = f.code.head; op; op = op->next) {
            const int code = op->opcode;
            const int v = op->operand;
            const qOpInfo* info = qOpcodeInfo(code);
            // Fatal because info is dereferenced below. A failure ends the check of this function
            // and skips its children, while the caller goes on with the next sibling.
            ASSERT_NE(info, nullptr) << fname << ": opcode " << code << " is not in the table";
            // Recorded before the operand is judged, so a bad operand is reported once here and
            // not again as an opcode that no program reached.
            seen.insert(code);
            const std::string where = fname + ": " + info->name + " " + std::to_string(v);
            // Inside the bracket, variable operands index main's variables instead of f's own.
            // With 40 variables in main and 3 in f, operand 25 passes inside the bracket and fails
            // outside it.
            const int locals = mainScope ? main.variableCount : f.variableCount;
            switch (info->operand) {
            case qOperandKind::None: EXPECT_EQ(v, 0) << where; break;
            // Besides the zero-based lines of the text, the marks -1 and -2 are accepted. For a
            // text with a lineCount of 3 the range is -2 to 2.
            case qOperandKind::Line: EXPECT_TRUE(v >= -2 && v < lines) << where; break;
            case qOperandKind::FileOrInput:
                // -1 stands for the Input text and ends the check. Other values must be a variable
                // that holds a file, so they fall through to the range check of Local, including
                // its choice of scope.
                if (v == -1)
                    break;
                [[fallthrough]];
            case qOperandKind::Local: EXPECT_TRUE(v >= 0 && v < locals) << where; break;
            case qOperandKind::Constant: EXPECT_TRUE(v >= 0 && v < parser.constantCount) << where; break;
            // Labels are counted per function, so the bound is f's own even inside a main-scope
            // bracket.
            case qOperandKind::Label: EXPECT_TRUE(v >= 0 && v < f.labelCount) << where; break;
            // Zero is refused here, unlike in the other index kinds: with a functionCount of 4,
            // the operands 1 to 3 pass.
            case qOperandKind::Function: EXPECT_TRUE(v > 0 && v < main.functionCount) << where; break;
            case qOperandKind::Formal: EXPECT_TRUE(v >= 0 && v < f.formalCount) << where; break;
            case qOperandKind::Count: EXPECT_TRUE(v >= 0) << where; break;
            // Strictly below f's variable count, so a function with 3 variables may have 1 or 2
            // here. The scope bracket plays no part in this bound.
            case qOperandKind::ParamCount: EXPECT_TRUE(v > 0 && v < f.variableCount) << where; break;
            case qOperandKind::Flag: EXPECT_TRUE(v == 0 || v == 1) << where; break;
            // The table sets no range for a setting, so any value passes.
            case qOperandKind::Setting: break;
            }
            // Guards the exclusion list from the other side: an opcode listed there that does turn
            // up in the code fails here, so the list can't hide a reachable opcode from the
            // coverage loop.
            EXPECT_EQ(neverEmitted.count(code), 0u) << where;
            if (code == OP_SCOPE_MAIN) {
                // Brackets don't nest: a second opening before the close fails, and so does a
                // close without an opening.
                EXPECT_FALSE(mainScope) << where;
                mainScope = true;
            } else if (code == OP_SCOPE_OWN) {
                EXPECT_TRUE(mainScope) << where;
                mainScope = false;
            }
        }
        // A bracket has to close within the function that opened it; each call starts with its own
        // mainScope.
        EXPECT_FALSE(mainScope) << fname << ": scope bracket left open";
        for (const qFunction* child = f.children.head; child; child = child->next)
            checkFunction(*child, main);
    }
};

TEST(OpcodeTable, NamesAreUniqueAndWellFormed)
{
    std::set<std::string> names;
    for (const qOpInfo& info : kOpTable) {
        EXPECT_EQ(std::strncmp(info.name, "OP_", 3), 0) << info.name;
        // insert reports false in second when the name is already in the set, which catches a
        // duplicate.
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
        EXPECT_NE(std::strstr(info.stackEffect, "--"), nullptr) << info.name;
        EXPECT_GT(std::strlen(info.comment), 0u) << info.name;
    }
    // The table covers 0 to OP_LAST; the numbers just outside at both ends must give null, which
    // checkFunction relies on to detect an unknown opcode.
    EXPECT_EQ(qOpcodeInfo(-1), nullptr);
    EXPECT_EQ(qOpcodeInfo(OP_LAST + 1), nullptr);
    EXPECT_STREQ(qOpcodeName(OP_REFRESH), "OP_REFRESH");
    // The loop has no instruction for these; everything else runs.
    for (int op : {int(OP_UNUSED_59), int(OP_FORMAL_BEGIN), int(OP_LABEL), int(OP_UNUSED_273), int(OP_UNUSED_274), -1,
                   OP_LAST + 1})
        EXPECT_FALSE(qOpcodeRuns(op)) << op;
    // Two opcodes that do run, so that a qOpcodeRuns that always answered false would not pass.
    EXPECT_TRUE(qOpcodeRuns(OP_END));
    EXPECT_TRUE(qOpcodeRuns(OP_SYSTEM));
}

TEST(OpcodeTable, EveryEmittedOpMatchesTheTable)
{
    // Declared outside the loop, since no single program has to reach all the opcodes.
    std::set<int> seen;
    for (const char* text : programs) {
        CompileHarness h(text);
        // Stops the whole test, because code from a failed compilation would only add misleading
        // failures, above all in the coverage loop below.
        ASSERT_EQ(h.parser.errorCount, 0) << h.allMessages() << "\n" << text;
        Checker checker{h.parser, lineCount(text), seen};
        // Main is both the starting function and the module's reference, so its variable bound is
        // the same inside and outside a bracket.
        checker.checkFunction(*h.parser.mainFunction, *h.parser.mainFunction);
    }
    // Together the programs reach every opcode the compiler can emit.
    for (int op = 0; op <= OP_LAST; ++op) {
        if (neverEmitted.count(op))
            continue;
        // A set counts an opcode as 0 or 1, so this asks for at least one use, not exactly one.
        EXPECT_EQ(seen.count(op), 1u) << qOpcodeName(op) << " was not emitted by any program";
    }
}

}  // namespace
