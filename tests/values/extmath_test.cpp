// The extended-precision exponential, logarithms and arc functions: their long double
// results against mpmath's (tests/values/data/gen_extmath.py), their rounded
// results, special values and status flags against the C library's long
// double path they replace, and the real arrays and scalars built on them.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "values/qextmath.h"
#include "values/qreal.h"
#include "values/qrealarray.h"
#include "value_test_util.h"

namespace {

// The path the kernels replace: the C library's long double functions, in
// the forms the element functions used.
constexpr long double kLibLn2 = 0.693147180559945309417232121458176568L;
constexpr long double kLibLog10of2 = 0.301029995663981195213738894724493027L;
long double libraryPath(const std::string& name, double x) {
    const long double v = x;
    if (name == "exp") return std::exp(v);
    if (name == "ln") return std::log2(v) * kLibLn2;
    if (name == "asin") return std::atan2(v, std::sqrt((1.0L + v) * (1.0L - v)));
    if (name == "acos") return std::atan2(std::sqrt((1.0L + v) * (1.0L - v)), v);
    if (name == "acot") return x == 0 ? 1.5707963267948966L : std::atan2(1.0L / v, 1.0L);
    return std::log2(v) * kLibLog10of2;
}

long double kernel(const std::string& name, double x) {
    if (name == "exp") return qExtExp(x);
    if (name == "ln") return qExtLn(x);
    if (name == "asin") return qExtAsin(x);
    if (name == "acos") return qExtAcos(x);
    if (name == "acot") return qExtAcot(x);
    return qExtLog10(x);
}

struct OracleRow {
    std::string name;
    double x;
    long double exact;    // rounded to the 64-bit mantissa
    double rounded;       // correctly rounded to a double
    bool hard;            // within two long double units of a double midpoint
};

std::vector<OracleRow> oracleRows() {
    std::vector<OracleRow> rows;
    std::ifstream in(std::string(TAV_TEST_DATA) + "/extmath.txt");
    std::string name, x, ld, d;
    int hard;
    while (in >> name >> x >> ld >> d >> hard)
        rows.push_back({name, std::strtod(x.c_str(), nullptr), std::strtold(ld.c_str(), nullptr),
                        std::strtod(d.c_str(), nullptr), hard != 0});
    return rows;
}

// One unit in the last place of the 64-bit mantissa at v.
// (An exact zero must come out exactly.)
long double ldUlp(long double v) { return v == 0 ? 0.0L : std::ldexp(1.0L, std::ilogb(v) - 63); }

// The status flags that the two paths must agree on (inexact aside).
constexpr int kCompared = FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID | FE_UNDERFLOW;

}  // namespace

TEST(ExtMath, WithinOneUnitOfTheLongDoubleMantissaAgainstMpmath) {
    const std::vector<OracleRow> rows = oracleRows();
    ASSERT_GT(rows.size(), 17000u);
    const char* const names[] = {"exp", "ln", "log10", "asin", "acos", "acot"};
    int counts[6] = {};
    for (const OracleRow& r : rows) {
        const long double got = kernel(r.name, r.x);
        EXPECT_LE(std::fabs(got - r.exact), ldUlp(r.exact))
            << r.name << "(" << std::hexfloat << r.x << ") = " << got << ", exact " << r.exact;
        for (int k = 0; k < 6; ++k) counts[k] += r.name == names[k];
    }
    for (int k = 0; k < 6; ++k) EXPECT_GT(counts[k], 2500) << names[k];
}

// Where the library path rounded to the correct double, the kernels give the
// same double; at the few arguments whose exact value lies within two long
// double units of a halfway point either neighbour is right. Where the
// library path was wrong, the kernel's double is the correct one.
TEST(ExtMath, RoundedResultsMatchTheLibraryPathWhereItWasRight) {
    int libraryWrong = 0, compared = 0;
    for (const OracleRow& r : oracleRows()) {
        const double got = static_cast<double>(kernel(r.name, r.x));
        const double lib = static_cast<double>(libraryPath(r.name, r.x));
        if (r.hard) {
            EXPECT_TRUE(got == r.rounded || std::nextafter(r.rounded, got) == got)
                << r.name << "(" << std::hexfloat << r.x << ")";
            continue;
        }
        EXPECT_EQ(got, r.rounded) << r.name << "(" << std::hexfloat << r.x << ")";
        if (lib == r.rounded) {
            EXPECT_EQ(got, lib) << r.name << "(" << std::hexfloat << r.x << ")";
            ++compared;
        } else {
            ++libraryWrong;
        }
    }
    EXPECT_GT(compared, 16000);
    EXPECT_LT(libraryWrong, 400);
}

// Special values, the ends of the range and the faults: the same double (a
// NaN's sign too) and the same flags as the library path.
TEST(ExtMath, SpecialValuesAndFlagsMatchTheLibraryPath) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double common[] = {nan, -nan, inf, -inf, 0.0, -0.0, 1.0, -1.0, 5e-324, -5e-324,
                             2.2250738585072014e-308, 1.7976931348623157e308, -1.7976931348623157e308};
    const double forExp[] = {709.78, 709.7827128933841, 709.79, 710.0, 1000.0, 11356.0, 11357.0, 1e5, 1e300,
                             -708.0, -708.4, -745.0, -745.2, -746.0, -1000.0, -11355.0, -11390.0, -11400.0,
                             -1e5, -1e300, 1e-300, -1e-300};
    const double forArcs[] = {1.0000000000000002, -1.0000000000000002, 2.0, -2.0, 0.5, -0.5, 0.7071067811865476};
    for (const char* name : {"exp", "ln", "log10", "asin", "acos", "acot"}) {
        std::vector<double> xs(std::begin(common), std::end(common));
        if (std::string(name) == "exp") xs.insert(xs.end(), std::begin(forExp), std::end(forExp));
        if (name[0] == 'a') xs.insert(xs.end(), std::begin(forArcs), std::end(forArcs));
        for (double x : xs) {
            std::feclearexcept(FE_ALL_EXCEPT);
            const double lib = static_cast<double>(libraryPath(name, x));
            const int libFlags = std::fetestexcept(kCompared);
            std::feclearexcept(FE_ALL_EXCEPT);
            const double got = static_cast<double>(kernel(name, x));
            const int flags = std::fetestexcept(kCompared);
            std::feclearexcept(FE_ALL_EXCEPT);
            uint64_t a, b;
            std::memcpy(&a, &got, 8);
            std::memcpy(&b, &lib, 8);
            EXPECT_EQ(a, b) << name << "(" << x << "): " << got << " against " << lib;
            EXPECT_EQ(flags, libFlags) << name << "(" << x << ")";
        }
    }
}

// The element functions of the real kinds round the kernels' results: both
// forms of the array pair, and the scalar, give the same doubles.
TEST(ExtMath, RealArraysAndScalarsRoundTheKernels) {
    const std::vector<double> xs = {1e-310, 0.3, 1.0, 0.75, 1e10, 700.0, -700.0, 1e300};
    struct Pair {
        void (qData::*in)(qDims);
        void (qData::*copy)(const qData&, qDims);
        long double (*fn)(double);
    } pairs[] = {{&qData::expInPlace, &qData::exp, qExtExp},
                 {&qData::lnInPlace, &qData::ln, qExtLn},
                 {&qData::log10InPlace, &qData::log10, qExtLog10},
                 {&qData::asinInPlace, &qData::asin, qExtAsin},
                 {&qData::acosInPlace, &qData::acos, qExtAcos},
                 {&qData::acotInPlace, &qData::acot, qExtAcot}};
    for (const Pair& p : pairs) {
        std::vector<double> in = xs;
        if (p.fn == qExtLn || p.fn == qExtLog10)
            for (double& x : in) x = std::fabs(x);
        if (p.fn == qExtAsin || p.fn == qExtAcos)
            for (double& x : in) x = std::fabs(x) > 1 ? -1 / x : x;
        auto a = realVec({in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7]});
        auto r = realVecN(a.dims[0]);
        (r.v.get()->*p.copy)(*a, a.dims);
        (a.v.get()->*p.in)(a.dims);
        for (uint32_t i = 0; i < a.dims[0]; ++i) {
            const double want = static_cast<double>(p.fn(in[i]));
            EXPECT_EQ(a->realAt(i), want) << i;
            EXPECT_EQ(r->realAt(i), want) << i;
            qReal s(in[i]);
            (s.*p.in)(nullptr);
            EXPECT_EQ(s.realValue(), want) << i;
        }
    }
}
