// Results of whole programs, compiled and run as the window runs them:
// SORT of a scalar, powers of a zero base, logarithms and inverse sines on
// either side of their cuts, rounding of numbers and of arrays, nearly
// singular determinants and derivatives at every scale, against the numbers
// of data/results.txt (written by data/gen_results.py with mpmath, numpy
// and exact fractions); and the results that are errors or texts: SORT of
// complex numbers, an empty string filler, signs before a number, READLN
// after a READ that ended a line of the Input text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editors/qprogtextinput.h"
#include "interp/qinputcursor.h"
#include "tests/common/numbersof.h"
#include "tests/common/inputtext.h"
#include "tests/common/programrun_check.h"
#include "values/qruntimeerror.h"

namespace {

struct OracleCase {
    std::string name;
    double tol = 0;
    std::string program;
    std::vector<double> want;
};

std::vector<OracleCase> oracleCases() {
    std::ifstream in(std::string(TAV_TEST_DATA) + "/results.txt");
    std::vector<OracleCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string tag;
        s >> tag;
        if (tag == "case") {
            cases.emplace_back();
            s >> cases.back().name >> cases.back().tol;
        } else if (tag == "prog" && !cases.empty()) {
            cases.back().program += line.substr(5) + "\n";
        } else if (tag == "want" && !cases.empty()) {
            std::string tok;
            while (s >> tok) cases.back().want.push_back(std::strtod(tok.c_str(), nullptr));
        }
    }
    return cases;
}

bool agrees(double got, double want, double tol) {
    if (tol == 0) return got == want;
    return std::fabs(got - want) <= tol * std::fmax(std::fabs(want), 1e-300) ||
           (want == 0 && std::fabs(got) <= tol);
}

tavRunEnd runText(const std::string& text, const tavRunOptions& options = {}) {
    tavCompiledProgram program(text);
    EXPECT_TRUE(program.ok()) << program.messages() << text;
    if (!program.ok()) return {};
    return tavRunToEnd(program, options);
}

TEST(ProgramResults, AgreeWithIndependentlyComputedNumbers) {
    const std::vector<OracleCase> cases = oracleCases();
    ASSERT_EQ(cases.size(), 7u);
    for (const OracleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const tavRunEnd end = runText(c.program);
        EXPECT_EQ(end.error, 0) << "line " << end.line;
        const std::vector<double> got = numbersOf(end.draft);
        if (got.size() != c.want.size()) {
            ADD_FAILURE() << got.size() << " numbers printed, " << c.want.size() << " expected:\n" << end.draft;
            continue;
        }
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(agrees(got[i], c.want[i], c.tol))
                << "[" << i << "] " << got[i] << " expected " << c.want[i];
    }
}

// Results that are an error (its code and line) or a text.
TEST(ProgramResults, ErrorsAndTexts) {
    struct Case {
        const char* text;
        int error, line;
        const char* draft;
    };
    const Case cases[] = {
        // Complex numbers have no order: sorting them is an error, never a
        // vector of zeros.
        {"ARRAY z = 3 + 1i, 2 - 1i, 1\nPRINTLN SORT(z)\n", RTE_COMPLEX_ILLEGAL, 2, ""},
        {"PRINTLN SORT(1 + 2i)\n", RTE_COMPLEX_ILLEGAL, 1, ""},
        {"MATRIX m = IDENT(2)\nPRINTLN SORT(m)\n", RTE_DIMENSION, 2, ""},
        {"ARRAY s = \"pear\", \"fig\"\nPRINTLN SORT(s), SORT(\"x\"), SORT(TRUE)\n", 0, 0, "fig pear x T \n"},
        // An empty filler gives empty strings, over an array that had a
        // value as well as a new one; a filler with text fills with it.
        {"q[3] : \"x\"\nq[3] : \"\"\nr[2] : \"\"\nPRINTLN STRLEN(q[1]), STRLEN(q[2]), STRLEN(q[3]), STRLEN(r[2])\n"
         "q[3] : \"ab\"\nPRINTLN q\n",
         0, 0, "0 0 0 0 \nab ab ab \n"},
        // Two signs, or a sign and a blank, go together before a number;
        // a sign directly before the digits (or the point) stays with it.
        {"s = \"--5 - 6 -.5 x-3 +-7\"\nv[5] : 0\nREAD s v\nPRINTLN v\n", 0, 0, "5 6 -0.5 3 7 \n"},
        // A matrix of 4 rows singular only by the ratio of its pivots is
        // reported; an exactly singular one has determinant 0.
        {"m = IDENT(4)\nm[1, 1] = 1e-20\nPRINTLN DET(m)\n", RTE_SINGULAR_MATRIX, 3, ""},
        {"m = IDENT(4)\nm[2, 2] = 0\nPRINTLN DET(m)\n", 0, 0, "0 \n"},
        {"MATRIX c = IDENT(3)\nc[1, 1] = 1e-20\nPRINTLN DET(c) > 0\n", 0, 0, "T \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const tavRunEnd end = runText(c.text);
        EXPECT_EQ(end.error, c.error);
        EXPECT_EQ(end.line, c.line);
        EXPECT_EQ(end.draft, c.draft);
    }
}

// READ INPUT stops right after a number; a READLN INPUT then takes the rest
// of that line, which is empty when the number ended it, and the next READLN
// the next line. Only at the end of the text is there nothing to read. Run
// over the program editor's text (the window's Input pane) and over a plain
// text (tavrun's --input).
TEST(ProgramResults, ReadlnAfterAReadThatEndedALine) {
    const char* const program =
        "a = 0\nl = \"\"\nm = \"\"\nn = \"\"\nREAD INPUT a\nREADLN INPUT l\nREADLN INPUT m\n"
        "READ INPUT a\nREADLN INPUT n\nPRINTLN a, \"[\", l, \"][\", m, \"][\", n, \"]\"\n"
        "READLN INPUT n\nREADLN INPUT n\n";
    const std::vector<std::string> lines = {"5", "next line", "7 rest", "last"};
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    qProgText editorText(0, true);
    tavFillInputText(editorText, lines);
    qProgTextInput editorCursor(editorText);
    qLineInputCursor plainCursor(text);
    for (qInputCursor* cursor : {static_cast<qInputCursor*>(&editorCursor), static_cast<qInputCursor*>(&plainCursor)}) {
        qInputCursor* ref = cursor;
        tavRunOptions options;
        options.prepare = [&](qExecutor& ex) { ex.inputEditorRef = &ref; };
        const tavRunEnd end = runText(program, options);
        EXPECT_EQ(end.draft, "7 [  ][ next line ][  rest ] \n");
        // "last" is read by the READLN on line 11; the text has then ended.
        EXPECT_EQ(end.error, RTE_FILE_READ);
        EXPECT_EQ(end.line, 12);
    }
}

}  // namespace
