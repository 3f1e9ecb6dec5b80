// The math-error handlers and the library calls that report through them:
// overflow sets the cell to 1, a domain fault or a pole to 4, an underflow
// gives 0 and leaves the cell; a pole raises no division-by-zero flag, so
// the handler's code is the one the program sees.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "values/qcomplexarray.h"
#include "values/qmatherror.h"
#include "values/qreal.h"
#include "values/qruntimeerror.h"
#include "value_test_util.h"

namespace {

struct CellScope {
    CellScope() {
        qMathErrorCell() = 0;
        std::feclearexcept(FE_ALL_EXCEPT);
    }
    ~CellScope() {
        qMathErrorCell() = 0;
        std::feclearexcept(FE_ALL_EXCEPT);
    }
};

TEST(MathErrorHandler, RecordTypesSetTheCellOrTheResult) {
    struct Case {
        int32_t type;
        int32_t cell;
        bool zeroed;
    };
    const Case cases[] = {
        {MATH_DOMAIN, RTE_NUMERIC_ERROR, false},     {MATH_SINGULARITY, RTE_NUMERIC_ERROR, false},
        {MATH_OVERFLOW, RTE_NUMERIC_OVERFLOW, false}, {MATH_UNDERFLOW, 0, true},
        {MATH_TOTAL_LOSS, RTE_NUMERIC_ERROR, false}, {MATH_PARTIAL_LOSS, RTE_NUMERIC_ERROR, false},
    };
    for (const Case& c : cases) {
        CellScope scope;
        qMathException e{c.type, "f", 1.0, 2.0, 3.5};
        EXPECT_EQ(mathErrorHandler(&e), 1);
        EXPECT_EQ(qMathErrorCell(), c.cell) << c.type;
        EXPECT_EQ(e.retval, c.zeroed ? 0.0 : 3.5) << c.type;
        qMathErrorCell() = 0;
        qMathExceptionLong l{c.type, "fl", 1.0L, 2.0L, 3.5L};
        EXPECT_EQ(mathErrorHandlerLong(&l), 1);
        EXPECT_EQ(qMathErrorCell(), c.cell) << c.type;
        EXPECT_EQ(l.retval, c.zeroed ? 0.0L : 3.5L) << c.type;
    }
}

TEST(MathErrorHandler, PowerFaultsReachTheCell) {
    struct Case {
        double x, y;
        int32_t cell;
        double result;  // NaN: a NaN result
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {0.0, -1.0, RTE_NUMERIC_ERROR, HUGE_VAL},   // pole
        {-0.0, -3.0, RTE_NUMERIC_ERROR, -HUGE_VAL}, // pole keeps the sign of -0 for an odd power
        {-0.0, -2.0, RTE_NUMERIC_ERROR, HUGE_VAL},
        {10.0, 400.0, RTE_NUMERIC_OVERFLOW, HUGE_VAL},
        {-8.0, 1.0 / 3.0, RTE_NUMERIC_ERROR, nan},  // domain
        {10.0, -310.0, 0, 0.0},                      // underflow: 0, no error
        {2.0, 10.0, 0, 1024.0},
        {0.0, 0.0, 0, 1.0},
    };
    for (const Case& c : cases) {
        CellScope scope;
        const double r = qMathPow(c.x, c.y);
        EXPECT_EQ(qMathErrorCell(), c.cell) << c.x << "^" << c.y;
        if (std::isnan(c.result)) EXPECT_TRUE(std::isnan(r)) << c.x << "^" << c.y;
        else EXPECT_EQ(r, c.result) << c.x << "^" << c.y;
        EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO), 0) << c.x << "^" << c.y;
    }
    CellScope scope;
    EXPECT_EQ(qMathPowLong(0.0L, -1.0L), HUGE_VALL);
    EXPECT_EQ(qMathErrorCell(), RTE_NUMERIC_ERROR);
    qMathErrorCell() = 0;
    EXPECT_EQ(qMathPowLong(10.0L, 5000.0L), HUGE_VALL);
    EXPECT_EQ(qMathErrorCell(), RTE_NUMERIC_OVERFLOW);
    qMathErrorCell() = 0;
    EXPECT_EQ(qMathLog(0.0), -HUGE_VAL);
    EXPECT_EQ(qMathErrorCell(), RTE_NUMERIC_ERROR);
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO), 0);
}

// The value operations of the power go through the checked call: the real
// scalar, the real array and the complex power's modulus.
TEST(MathErrorHandler, PowerOperationsReport) {
    {
        CellScope scope;
        qReal x(0.0);
        x.powerInPlace(qReal(-1.0), nullptr);
        EXPECT_EQ(qMathErrorCell(), RTE_NUMERIC_ERROR);
        EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO), 0);
    }
    {
        CellScope scope;
        auto a = realVec({2, 10});
        a->powerInPlace(qReal(400.0), a.dims);
        EXPECT_EQ(qMathErrorCell(), RTE_NUMERIC_OVERFLOW);
    }
    {
        CellScope scope;
        qComplexArray z(1);
        const uint32_t one[1] = {1};
        z.realData()[0] = 0.0;
        z.imagData()[0] = 0.0;
        z.powerInPlace(qReal(-2.0), one);
        EXPECT_EQ(qMathErrorCell(), RTE_NUMERIC_ERROR);
    }
}

}  // namespace

// The power operator's checked form at arguments whose powers lie near or
// exactly on a point halfway between two doubles: the correctly rounded
// double (mpmath, data/pow_hard.txt), so that x^y is the same on every
// processor (the C library's pow is picked by its features, and missed
// these).
TEST(MathErrorHandler, PowerIsCorrectlyRoundedAtHardArguments) {
    std::ifstream in(std::string(TAV_TEST_DATA) + "/pow_hard.txt");
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string x, y, want;
        fields >> x >> y >> want;
        const double xv = std::strtod(x.c_str(), nullptr), yv = std::strtod(y.c_str(), nullptr);
        const double w = std::strtod(want.c_str(), nullptr);
        gMathErrorCell = 0;
        const double got = qMathPow(xv, yv);
        EXPECT_EQ(got, w) << std::hexfloat << xv << " ^ " << yv << " = " << got << ", exact " << w;
        EXPECT_EQ(gMathErrorCell, 0);
        ++rows;
    }
    EXPECT_EQ(rows, 50);
}
