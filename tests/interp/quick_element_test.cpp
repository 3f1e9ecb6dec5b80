// The element functions of a real scalar on the loop's quick path (SIN,
// EXP, ... whose domain is every real number) against the general path's
// handlers: over the edge values of doubles, of a temporary and of a
// variable, the same digits, the same error, line and variable name; and a
// handler installed in place of the standard one is still the one called.
#include "loop_helpers.h"

#include "interp/qelementbuiltins.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qexstack.h"
#include "values/qruntimeerror.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ElementOutcome {
    int result = 0;
    std::string out;
    int errorLine = 0;
    std::string errorName;
    bool operator==(const ElementOutcome& o) const {
        return result == o.result && out == o.out && errorLine == o.errorLine && errorName == o.errorName;
    }
};

ElementOutcome runElement(const std::string& text, bool quick) {
    TestRun t(text);
    for (int i = 0; i < t.module->functionCount; ++i)
        if (t.module->functions[i]->operandStack) t.module->functions[i]->operandStack->fillPools();
    t.ex.quickScalars = quick;
    ElementOutcome o;
    o.result = t.run();
    o.out = t.out();
    o.errorLine = t.ex.errorLine;
    o.errorName = t.ex.latchedVarName ? t.ex.latchedVarName : "";
    return o;
}

}  // namespace

TEST(QuickElementFunctions, SameAsTheHandlersOnEdgeValues) {
    const char* const values[] = {"0",    "-0",  "1",      "-1.5",  "1e308", "-1e308", "5e-324", "inf",
                                  "-inf", "nan", "709.8",  "710",   "-745",  "1.5707963267948966",
                                  "3.141592653589793", "1e22", "20", "-20",
                                  // where the trigonometric kernels change method: the
                                  // exact reduction above 2^20, the tiny arguments
                                  "1048576.0000000002", "-1e300", "7.450580596923828e-9", "-1e-151",
                                  "1e-200", "0.7853981633974483",
                                  // where the vector kernels change method or range
                                  "709.7", "-710.4758600739439", "711", "0.03125", "-0.03125", "40", "41",
                                  "268435456", "9.313225746154785e-10", "1e-310", "0.0078125"};
    int functions = 0;
    for (int op = 0; op <= OP_LAST; ++op) {
        if (!qScalarElementOpsOf(op)) continue;
        ++functions;
        for (const char* v : values) {
            // Of a variable (into a pooled temporary), of a temporary (in
            // place), then the two added: a flag left up by the first
            // would be reported by the addition.
            const std::string text = std::string("const a real ") + v +
                                     "\nconst one real 1\nconst zero real 0\n"
                                     "function MAIN -1 x y z\n LINE 1\n OUTPREC 17\n CONST a\n ASSIGN x\n"
                                     " LINE 2\n LOCAL x\n OP " + std::to_string(op) + "\n ASSIGN y\n"
                                     " LINE 3\n LOCAL x\n CONST zero\n ADD\n OP " + std::to_string(op) +
                                     "\n ASSIGN z\n LINE 4\n LOCAL y\n LOCAL z\n ADD\n CONST one\n ADD\n"
                                     " ASSIGN z\n LINE 5\n LOCAL y\n LOCAL z\n PRINT 2\n END\n";
            const ElementOutcome quick = runElement(text, true);
            const ElementOutcome general = runElement(text, false);
            EXPECT_EQ(quick, general) << "opcode " << op << " of " << v << "\nquick: " << quick.result << " line "
                                      << quick.errorLine << " " << quick.out << "\ngeneral: " << general.result
                                      << " line " << general.errorLine << " " << general.out;
        }
    }
    EXPECT_EQ(functions, 16);
}

TEST(QuickElementFunctions, AnOverflowInALoopStopsAsOnTheGeneralPath) {
    // SIN of the loop variable, then EXP overflowing: the error, its line
    // and its name are the general path's.
    const std::string text =
        "const big real 800\nconst one real 1\nconst zero real 0\nconst n real 50\n"
        "function MAIN -1 s i\n LINE 1\n OUTPREC 17\n CONST zero\n ASSIGN s\n CONST one\n ASSIGN i\n"
        "@top:\n LOCAL i\n CONST n\n GT\n JT @done\n LINE 2\n LOCAL s\n LOCAL i\n OP 169\n ADD\n ASSIGN s\n"
        " LINE 3\n LOCAL i\n CONST big\n ADD\n OP 190\n ASSIGN s\n CONST one\n ADDTO i\n JUMP @top\n"
        "@done:\n LINE 4\n LOCAL s\n ERRVAL\n PRINT 2\n END\n";
    const ElementOutcome quick = runElement(text, true);
    const ElementOutcome general = runElement(text, false);
    EXPECT_EQ(quick, general) << quick.out << " / " << general.out;
    EXPECT_EQ(quick.result, -RTE_NUMERIC_OVERFLOW);
    EXPECT_EQ(quick.errorLine, 3);
}

TEST(QuickElementFunctions, AFaultBehindAFiniteResultIsReportedAfterAnAddition) {
    // The addition before the function leaves the status known clear, so
    // the quick path may skip reading it; a fault whose result is still
    // finite (1/cosh of an overflowing cosh is 0) must be found all the same.
    const char* const values[] = {"0", "-0", "1e308", "-1e308", "711", "-711", "1e-310", "inf", "-inf", "nan", "2"};
    int faults = 0;
    for (int op = 0; op <= OP_LAST; ++op) {
        if (!qScalarElementOpsOf(op)) continue;
        for (const char* v : values) {
            const std::string text = std::string("const a real ") + v +
                                     "\nconst one real 1\nconst zero real 0\n"
                                     "function MAIN -1 x z\n LINE 1\n OUTPREC 17\n CONST a\n ASSIGN x\n"
                                     " LINE 2\n LOCAL x\n CONST zero\n ADD\n OP " + std::to_string(op) +
                                     "\n ASSIGN z\n LINE 3\n LOCAL z\n CONST one\n ADD\n ASSIGN z\n"
                                     " LINE 4\n LOCAL z\n PRINT 1\n END\n";
            const ElementOutcome quick = runElement(text, true);
            const ElementOutcome general = runElement(text, false);
            EXPECT_EQ(quick, general) << "opcode " << op << " of " << v << "\nquick: " << quick.result << " line "
                                      << quick.errorLine << " " << quick.out << "\ngeneral: " << general.result
                                      << " line " << general.errorLine << " " << general.out;
            if (general.result != 0 && general.errorLine == 2) ++faults;
        }
    }
    // SECH and CSCH of the large magnitudes at least.
    EXPECT_GE(faults, 4);
    const std::string sech = std::string("const a real 1e308\nconst zero real 0\nfunction MAIN -1 x z\n LINE 1\n") +
                             " CONST a\n ASSIGN x\n LINE 2\n LOCAL x\n CONST zero\n ADD\n OP " +
                             std::to_string(OP_FN_SECH) + "\n ASSIGN z\n LINE 3\n LOCAL z\n PRINT 1\n END\n";
    const ElementOutcome quick = runElement(sech, true);
    EXPECT_EQ(quick.result, -RTE_NUMERIC_OVERFLOW);
    EXPECT_EQ(quick.errorLine, 2);
}

namespace {

int gReplacedCalls = 0;
void countingSin(qExecutor& ex) {
    ++gReplacedCalls;
    ex.operandStack->peek()->data->setReal(42.0);
}

}  // namespace

TEST(QuickElementFunctions, AReplacedHandlerIsStillCalled) {
    const qBuiltinHandler standard = qExecutor::builtinHandler(OP_FN_SIN);
    qExecutor::setBuiltinHandler(OP_FN_SIN, &countingSin);
    gReplacedCalls = 0;
    const std::string text =
        "const a real 0.5\nconst zero real 0\nfunction MAIN -1 y\n LINE 1\n CONST a\n CONST zero\n ADD\n OP 169\n"
        " ASSIGN y\n LINE 2\n LOCAL y\n PRINT 1\n END\n";
    const ElementOutcome quick = runElement(text, true);
    qExecutor::setBuiltinHandler(OP_FN_SIN, standard);
    EXPECT_EQ(gReplacedCalls, 1);
    EXPECT_NE(quick.out.find("42"), std::string::npos) << quick.out;
}
