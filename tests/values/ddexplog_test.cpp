// The vector exponential, logarithms and inverse hyperbolic functions
// (values/qddexplog.h): on every lane set the machine has, the same doubles
// and flags as the extended-precision path element for element, over
// arguments of every kind from a fixed seed; the hyperbolic functions and
// their inverses against mpmath (tests/values/data/gen_extmath.py), the
// same on every lane set and in the scalar forms.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "values/qcomplex.h"
#include "values/qcomplexarray.h"
#include "values/qddexplog.h"
#include "values/qextmath.h"
#include "values/qreal.h"
#include "values/qrealarray.h"

namespace {

// The extended-precision results the kernels keep.
double extendedPath(qDdFn f, double x) {
    switch (f) {
    case qDdFn::Exp: return static_cast<double>(qExtExp(x));
    case qDdFn::Ln: return static_cast<double>(qExtLn(x));
    case qDdFn::Log10: return static_cast<double>(qExtLog10(x));
    case qDdFn::Asinh: return qExtAsinh(x);
    case qDdFn::Acosh: return qExtAcosh(x);
    case qDdFn::Atanh: return qExtAtanh(x);
    default: return 0;
    }
}

uint64_t bitsOf(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

// Arguments for one function: random bit patterns, values spread over its
// plain range and magnitudes of every size, and runs of neighbours around
// the points where the kernels change method or the range ends.
std::vector<double> argumentsFor(qDdFn f, int count) {
    uint64_t s = 0x2545F4914F6CDD1DULL + static_cast<uint64_t>(f);
    auto next = [&] {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    };
    auto unit = [&] { return static_cast<double>(next() >> 11) * 0x1p-53; };
    std::vector<double> x;
    for (int i = 0; i < count / 8; ++i) {
        const uint64_t b = next();
        double d;
        std::memcpy(&d, &b, 8);
        x.push_back(d);
    }
    for (int i = 0; i < count / 2; ++i) {
        switch (f) {
        case qDdFn::Exp: x.push_back(1420 * unit() - 712); break;
        case qDdFn::Atanh: x.push_back(2 * unit() - 1); break;
        case qDdFn::Acosh: x.push_back(1 + std::pow(2.0, 60 * unit() - 52)); break;
        default: x.push_back(std::pow(2.0, 80 * unit() - 40) * (next() & 1 ? -1 : 1)); break;
        }
    }
    while (static_cast<int>(x.size()) < count) {
        const double m = std::ldexp(1 + unit(), static_cast<int>(next() % 2100) - 1075);
        x.push_back(next() & 1 ? -m : m);
    }
    const double ends[] = {0.0, 1.0, -1.0, 0x1p-30, 0x1p28, 0x1p-7, 1 - 0x1p-7, 1.5, 0.75, 709.7, -708.3,
                           709.78, -745.13, 0x1p-1022, 0x1p-1000, 1.7976931348623157e308};
    for (double c : ends) {
        double up = c, down = c;
        for (int k = 0; k < 40; ++k) {
            x.push_back(up);
            x.push_back(-down);
            up = std::nextafter(up, 1e308);
            down = std::nextafter(down, -1e308);
        }
    }
    const double inf = std::numeric_limits<double>::infinity();
    for (double c : {inf, -inf, std::numeric_limits<double>::quiet_NaN(), 5e-324, -0.0})
        x.push_back(c);
    return x;
}

constexpr int kFaults = FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID;
constexpr qDdFn kKept[] = {qDdFn::Exp, qDdFn::Ln, qDdFn::Log10, qDdFn::Asinh, qDdFn::Acosh, qDdFn::Atanh};
const char* const kNames[] = {"EXP", "LN", "LOG10", "ASINH", "ACOSH", "ATANH", "ACOTH"};

}  // namespace

TEST(DdExpLog, EveryLaneSetKeepsTheExtendedResultsAndFlags) {
    // Blocks of an odd length, so that every lane set also runs its rest
    // one element at a time; each block's flags against the path's.
    constexpr uint32_t kBlock = 1001;
    for (qDdFn f : kKept) {
        const std::vector<double> x = argumentsFor(f, 200000);
        for (int width : {8, 4, 1}) {
            std::vector<double> out(x.size());
            int mismatches = 0;
            for (uint32_t b = 0; b < x.size(); b += kBlock) {
                const uint32_t n = std::min<uint32_t>(kBlock, static_cast<uint32_t>(x.size()) - b);
                std::feclearexcept(FE_ALL_EXCEPT);
                if (!qDdBlockOn(width, f, x.data() + b, out.data() + b, n)) break;
                const int flags = std::fetestexcept(kFaults);
                std::feclearexcept(FE_ALL_EXCEPT);
                for (uint32_t i = b; i < b + n; ++i) (void)extendedPath(f, x[i]);
                const int wanted = std::fetestexcept(kFaults);
                std::feclearexcept(FE_ALL_EXCEPT);
                EXPECT_EQ(flags, wanted) << kNames[static_cast<int>(f)] << " width " << width << " block " << b;
                for (uint32_t i = b; i < b + n; ++i) {
                    const double want = extendedPath(f, x[i]);
                    if (bitsOf(out[i]) != bitsOf(want) && ++mismatches <= 5)
                        ADD_FAILURE() << kNames[static_cast<int>(f)] << " width " << width << " ("
                                      << std::hexfloat << x[i] << ") = " << out[i] << ", extended " << want;
                }
            }
            std::feclearexcept(FE_ALL_EXCEPT);
            EXPECT_EQ(mismatches, 0) << kNames[static_cast<int>(f)] << " width " << width;
        }
    }
}

TEST(DdExpLog, InPlaceAsFromASource) {
    const std::vector<double> x = argumentsFor(qDdFn::Ln, 5000);
    for (int f = 0; f < static_cast<int>(qDdFn::Count); ++f) {
        std::vector<double> copy(x.size()), inPlace = x;
        qDdBlock(static_cast<qDdFn>(f), x.data(), copy.data(), static_cast<uint32_t>(x.size()));
        qDdBlock(static_cast<qDdFn>(f), inPlace.data(), inPlace.data(), static_cast<uint32_t>(x.size()));
        std::feclearexcept(FE_ALL_EXCEPT);
        for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(bitsOf(copy[i]), bitsOf(inPlace[i])) << kNames[f] << " " << i;
    }
}

TEST(DdExpLog, AcothTheSameOnEveryLaneSetAndAsTheScalar) {
    const std::vector<double> x = argumentsFor(qDdFn::Acoth, 100000);
    std::vector<double> one(x.size()), other(x.size());
    qDdBlockOn(1, qDdFn::Acoth, x.data(), one.data(), static_cast<uint32_t>(x.size()));
    for (int width : {8, 4}) {
        if (!qDdBlockOn(width, qDdFn::Acoth, x.data(), other.data(), static_cast<uint32_t>(x.size()))) continue;
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ(bitsOf(one[i]), bitsOf(other[i])) << width << " " << std::hexfloat << x[i];
    }
    for (size_t i = 0; i < x.size(); i += 7) ASSERT_EQ(bitsOf(qRealAcoth(x[i])), bitsOf(one[i])) << x[i];
    std::feclearexcept(FE_ALL_EXCEPT);
}

// The specials and flags of ACOTH stay those of 0.5 ln((x + 1)/(x - 1)):
// poles at +-1, NaN with the invalid flag inside (-1, 1); a NaN goes
// through. At the infinities the limit, +-0 with no flag (the form's
// inf / inf had made a NaN with the invalid flag).
TEST(DdExpLog, AcothSpecialsAndFlags) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x;
        double want;  // NaN: any NaN
        int flags;
    } cases[] = {{1.0, inf, FE_DIVBYZERO},   {-1.0, -inf, FE_DIVBYZERO}, {0.5, NAN, FE_INVALID},
                 {0.0, NAN, FE_INVALID},     {inf, 0.0, 0},              {-inf, -0.0, 0},
                 {NAN, NAN, 0},              {2.0, 0.5493061443340549, 0}, {-2.0, -0.5493061443340549, 0},
                 {1e10, 1e-10, 0},           {1.7976931348623157e308, 5.562684646268003e-309, 0}};
    for (const Case& c : cases) {
        std::feclearexcept(FE_ALL_EXCEPT);
        double got;
        qDdBlock(qDdFn::Acoth, &c.x, &got, 1);
        EXPECT_EQ(std::fetestexcept(kFaults), c.flags) << c.x;
        if (std::isnan(c.want)) EXPECT_TRUE(std::isnan(got)) << c.x;
        else EXPECT_EQ(bitsOf(got), bitsOf(c.want)) << c.x;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

// ACOTH of the infinities is +-0 with no fault flag in every value kind
// that reaches the real kernel: the real scalar, both forms of the real
// array (as one block and inside a vector with plain neighbours), the
// complex scalar and array with zero imaginary parts.
TEST(DdExpLog, AcothOfInfinitiesIsSignedZeroInEveryKind) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> xs = {inf, 2.0, -inf, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, -inf, inf};
    const uint32_t n = static_cast<uint32_t>(xs.size());
    const uint32_t dims[1] = {n};
    auto check = [&](double got, double x, const char* kind) {
        if (std::isinf(x)) EXPECT_EQ(bitsOf(got), bitsOf(std::copysign(0.0, x))) << kind << " " << x;
        else EXPECT_EQ(bitsOf(got), bitsOf(qRealAcoth(x))) << kind << " " << x;
    };
    std::feclearexcept(FE_ALL_EXCEPT);
    qRealArray inPlace(n, xs.data());
    inPlace.acothInPlace(dims);
    qRealArray copied(n, xs.data());
    copied.acoth(qRealArray(n, xs.data()), dims);
    const std::vector<double> zeros(n, 0.0);
    qComplexArray complexArray(n, xs.data(), zeros.data());
    complexArray.acothInPlace(dims);
    for (uint32_t i = 0; i < n; ++i) {
        check(inPlace.realData()[i], xs[i], "array in place");
        check(copied.realData()[i], xs[i], "array copied");
        check(complexArray.realData()[i], xs[i], "complex array");
        qReal r(xs[i]);
        r.acothInPlace(nullptr);
        check(r.value, xs[i], "real");
        qComplex z(xs[i], 0.0);
        z.acothInPlace(nullptr);
        check(z.realValue(), xs[i], "complex");
    }
    EXPECT_EQ(std::fetestexcept(kFaults), 0);
    std::feclearexcept(FE_ALL_EXCEPT);
}

namespace {

struct HyperbolicRow {
    std::string name;
    double x;
    double rounded;  // the exact value correctly rounded
    bool hard;       // within 2^-9 of a unit from a halfway point
};

std::vector<HyperbolicRow> hyperbolicRows() {
    std::vector<HyperbolicRow> rows;
    std::ifstream in(std::string(TAV_TEST_DATA) + "/hyperbolic.txt");
    std::string name, x, d;
    int hard;
    while (in >> name >> x >> d >> hard)
        rows.push_back({name, std::strtod(x.c_str(), nullptr), std::strtod(d.c_str(), nullptr), hard != 0});
    return rows;
}

struct Hyperbolic {
    const char* name;
    qDdFn fn;
    double (*scalar)(double);
    void (qData::*inPlace)(qDims);
};
const Hyperbolic kHyperbolic[] = {{"sinh", qDdFn::Sinh, qRealSinh, &qData::sinhInPlace},
                                  {"cosh", qDdFn::Cosh, qRealCosh, &qData::coshInPlace},
                                  {"tanh", qDdFn::Tanh, qRealTanh, &qData::tanhInPlace},
                                  {"asinh", qDdFn::Asinh, qRealAsinh, &qData::asinhInPlace},
                                  {"acosh", qDdFn::Acosh, qRealAcosh, &qData::acoshInPlace},
                                  {"atanh", qDdFn::Atanh, qRealAtanh, &qData::atanhInPlace},
                                  {"acoth", qDdFn::Acoth, qRealAcoth, &qData::acothInPlace}};

}  // namespace

// Every argument of the table on every lane set, in a real array and as a
// scalar: the correctly rounded double, or at the few hard arguments one
// of its two neighbours.
TEST(DdExpLog, HyperbolicFunctionsAgainstMpmath) {
    const std::vector<HyperbolicRow> rows = hyperbolicRows();
    ASSERT_GT(rows.size(), 14000u);
    for (const Hyperbolic& h : kHyperbolic) {
        std::vector<double> x, want;
        std::vector<bool> hard;
        for (const HyperbolicRow& r : rows)
            if (r.name == h.name) {
                x.push_back(r.x);
                want.push_back(r.rounded);
                hard.push_back(r.hard);
            }
        ASSERT_GT(x.size(), 1900u) << h.name;
        const uint32_t n = static_cast<uint32_t>(x.size());
        qRealArray array(n, x.data());
        const uint32_t dims[1] = {n};
        (array.*h.inPlace)(dims);
        int hardCount = 0;
        for (int width : {8, 4, 1}) {
            std::vector<double> out(n);
            if (!qDdBlockOn(width, h.fn, x.data(), out.data(), n)) continue;
            for (uint32_t i = 0; i < n; ++i) {
                const double got[3] = {out[i], array.realData()[i], h.scalar(x[i])};
                for (double g : got) {
                    if (hard[i]) {
                        EXPECT_TRUE(g == want[i] || std::nextafter(want[i], g) == g)
                            << h.name << "(" << std::hexfloat << x[i] << ") = " << g << ", exact " << want[i];
                    } else {
                        EXPECT_EQ(g, want[i]) << h.name << " width " << width << " (" << std::hexfloat << x[i]
                                              << ") = " << g << ", exact " << want[i];
                    }
                }
                hardCount += hard[i];
            }
        }
        EXPECT_LT(hardCount, 3 * 20) << h.name;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

// The specials and flags of SINH, COSH and TANH stay the maths library's:
// beyond the overflow threshold infinity with the overflow flag, NaN
// through, the signs of zeros kept, one from 40 on.
TEST(DdExpLog, HyperbolicSpecialsAndFlagsAsTheLibrary) {
    const double inf = std::numeric_limits<double>::infinity();
    const double xs[] = {0.0, -0.0, inf, -inf, NAN, 710.48, -710.48, 711.0, -711.0, 1e300, -1e300, 40.0, 41.0,
                         -41.0, 5e-324, -5e-324, 1e-310};
    for (const Hyperbolic& h : kHyperbolic) {
        if (h.fn != qDdFn::Sinh && h.fn != qDdFn::Cosh && h.fn != qDdFn::Tanh) continue;
        double (*lib)(double) = h.fn == qDdFn::Sinh ? static_cast<double (*)(double)>(std::sinh)
                                : h.fn == qDdFn::Cosh ? static_cast<double (*)(double)>(std::cosh)
                                                       : static_cast<double (*)(double)>(std::tanh);
        for (double x : xs) {
            std::feclearexcept(FE_ALL_EXCEPT);
            const double want = lib(x);
            const int wantFlags = std::fetestexcept(kFaults);
            std::feclearexcept(FE_ALL_EXCEPT);
            const double got = h.scalar(x);
            EXPECT_EQ(std::fetestexcept(kFaults), wantFlags) << h.name << "(" << x << ")";
            if (std::isnan(want)) EXPECT_TRUE(std::isnan(got)) << h.name << "(" << x << ")";
            else EXPECT_EQ(bitsOf(got), bitsOf(want)) << h.name << "(" << x << ")";
        }
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

// The path the kernels hand their doubtful elements to: correctly rounded
// at every inverse hyperbolic argument of the table, the hard ones too, and
// at arguments whose exact values lie so near a halfway point that an
// extended result one long double unit off rounds the wrong way.
TEST(DdExpLog, InverseHyperbolicHandBackPathRoundsCorrectly) {
    struct Fn {
        const char* name;
        double (*ext)(double);
    };
    const Fn fns[] = {{"asinh", qExtAsinh}, {"acosh", qExtAcosh}, {"atanh", qExtAtanh}, {"acoth", qExtAcoth}};
    std::vector<HyperbolicRow> rows = hyperbolicRows();
    std::ifstream in(std::string(TAV_TEST_DATA) + "/inverse_hyperbolic_hard.txt");
    std::string line;
    int close = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, x, d;
        fields >> name >> x >> d;
        rows.push_back({name, std::strtod(x.c_str(), nullptr), std::strtod(d.c_str(), nullptr), true});
        ++close;
    }
    ASSERT_EQ(close, 100);
    for (const Fn& f : fns) {
        int checked = 0;
        for (const HyperbolicRow& r : rows) {
            if (r.name != f.name) continue;
            ++checked;
            EXPECT_EQ(bitsOf(f.ext(r.x)), bitsOf(r.rounded))
                << f.name << "(" << std::hexfloat << r.x << ") = " << f.ext(r.x) << ", exact " << r.rounded;
            if (f.ext != qExtAcosh) {  // the others are odd
                EXPECT_EQ(bitsOf(f.ext(-r.x)), bitsOf(-r.rounded)) << f.name << "(" << std::hexfloat << -r.x << ")";
            }
        }
        EXPECT_GT(checked, 2000) << f.name;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

// The kernels' own rounding, before any element is handed back: correctly
// rounded at every argument of both tables but the hard ones (for the
// exponential and logarithms those within two long double units of a
// halfway point, extmath.txt), whose pairs must therefore be good to well
// within 2^-9 of a unit. A kernel that lost a few bits would still give
// right doubles through the extended path's hand-back; this shows it.
TEST(DdExpLog, KernelsThemselvesRoundCorrectlyAgainstMpmath) {
    struct Row {
        std::string name;
        double x, rounded;
        bool hard;
    };
    std::vector<Row> rows;
    {
        std::ifstream in(std::string(TAV_TEST_DATA) + "/extmath.txt");
        std::string name, x, ld, d;
        int hard;
        while (in >> name >> x >> ld >> d >> hard)
            if (name == "exp" || name == "ln" || name == "log10")
                rows.push_back({name, std::strtod(x.c_str(), nullptr), std::strtod(d.c_str(), nullptr), hard != 0});
    }
    for (const HyperbolicRow& r : hyperbolicRows()) rows.push_back({r.name, r.x, r.rounded, r.hard});
    ASSERT_GT(rows.size(), 25000u);
    const struct {
        const char* name;
        qDdFn fn;
    } fns[] = {{"exp", qDdFn::Exp},     {"ln", qDdFn::Ln},       {"log10", qDdFn::Log10}, {"sinh", qDdFn::Sinh},
               {"cosh", qDdFn::Cosh},   {"tanh", qDdFn::Tanh},   {"asinh", qDdFn::Asinh}, {"acosh", qDdFn::Acosh},
               {"atanh", qDdFn::Atanh}, {"acoth", qDdFn::Acoth}};
    for (const auto& f : fns) {
        std::vector<double> x, want;
        std::vector<bool> hard;
        for (const Row& r : rows)
            if (r.name == f.name) {
                x.push_back(r.x);
                want.push_back(r.rounded);
                hard.push_back(r.hard);
            }
        ASSERT_GT(x.size(), 1900u) << f.name;
        const uint32_t n = static_cast<uint32_t>(x.size());
        for (int width : {8, 4, 1}) {
            std::vector<double> out(n);
            if (!qDdRawBlockOn(width, f.fn, x.data(), out.data(), n)) continue;
            int wrong = 0;
            for (uint32_t i = 0; i < n; ++i)
                if (!hard[i] && out[i] != want[i] && ++wrong <= 5)
                    ADD_FAILURE() << f.name << " width " << width << " (" << std::hexfloat << x[i] << ") = " << out[i]
                                  << ", exact " << want[i];
            EXPECT_EQ(wrong, 0) << f.name << " width " << width;
        }
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

namespace {

struct InverseHyperbolic {
    const char* name;
    qDdFn fn;
    double (*scalar)(double);
};
const InverseHyperbolic kInverseHyperbolic[] = {
    {"ASINH", qDdFn::Asinh, qRealAsinh}, {"ACOSH", qDdFn::Acosh, qRealAcosh}, {"ATANH", qDdFn::Atanh, qRealAtanh}};

// A plain argument of each function, one that raises no flag.
double plainArgument(qDdFn f) { return f == qDdFn::Atanh ? 0.25 : 3.0; }

// Runs of neighbours: from `from` n steps of nextafter toward `to`.
void addRun(std::vector<double>& x, double from, double to, int n) {
    for (int k = 0; k < n; ++k, from = std::nextafter(from, to)) x.push_back(from);
}

// Where the kernels are hardest or change method, densely: next to 1 for
// ACOSH, next to +-1 for ATANH, around the switches of the series and of
// the large forms, tiny and huge arguments, subnormals, zeros, infinities,
// NaN and arguments outside the domain; then arguments spread over the
// whole range.
std::vector<double> denseSweep(qDdFn f) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> x;
    switch (f) {
    case qDdFn::Acosh:
        addRun(x, 1.0, 2.0, 6000);
        addRun(x, 1.0, 0.0, 200);
        for (int k = 0; k < 4000; ++k) x.push_back(1 + k * 0x1p-40);
        for (double c : {1 + 0x1p-26, 1 + 0x1p-7, 1.5, 2.0, 0x1p28, 1.7976931348623157e308}) {
            addRun(x, c, inf, 300);
            addRun(x, c, 0.0, 300);
        }
        for (double c : {0.5, 0.0, -0.0, -1.0, -2.0, 5e-324, 0x1p-1022}) x.push_back(c);
        break;
    case qDdFn::Atanh:
        for (double s : {1.0, -1.0}) {
            addRun(x, s, 0.0, 6000);
            addRun(x, s, 2 * s, 200);
            for (int k = 1; k < 4000; ++k) x.push_back(s * (1 - k * 0x1p-41));
            for (double c : {0x1p-7, 0x1p-8, 0.5, 0x1p-30, 0x1p-1000, 0x1p-1022, 5e-324})
                addRun(x, s * c, 0.0, 300), addRun(x, s * c, s, 300);
        }
        break;
    default:
        for (double s : {1.0, -1.0})
            for (double c : {0x1p-30, 0x1p-7, 1.0, 0x1p28, 1e300, 1.7976931348623157e308, 0x1p-1000, 0x1p-1022,
                             5e-324})
                addRun(x, s * c, 0.0, 300), addRun(x, s * c, s * inf, 300);
        break;
    }
    for (double c : {inf, -inf, std::numeric_limits<double>::quiet_NaN(), 0.0, -0.0, 1.0, -1.0}) x.push_back(c);
    const std::vector<double> spread = argumentsFor(f, 20000);
    x.insert(x.end(), spread.begin(), spread.end());
    return x;
}

}  // namespace

// Edge cases of ASINH, ACOSH and ATANH with their doubles and flags, each
// placed at every position of a block of plain arguments (every lane of
// the four vectors the widest set takes at once, and the rest it takes
// one by one), on every lane set.
TEST(DdExpLog, InverseHyperbolicEdgeCasesInEveryLane) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        qDdFn f;
        double x;
        double want;  // NaN: any NaN
        int flags;
    } cases[] = {
        {qDdFn::Asinh, 0.0, 0.0, 0},
        {qDdFn::Asinh, -0.0, -0.0, 0},
        {qDdFn::Asinh, inf, inf, 0},
        {qDdFn::Asinh, -inf, -inf, 0},
        {qDdFn::Asinh, NAN, NAN, 0},
        {qDdFn::Asinh, 5e-324, 5e-324, 0},
        {qDdFn::Asinh, -0x1p-1022, -0x1p-1022, 0},
        {qDdFn::Asinh, 0x1p-30, 0x1p-30, 0},
        {qDdFn::Asinh, 1.0, 0x1.c34366179d427p-1, 0},
        {qDdFn::Asinh, -20.0, -0x1.d841a9abe2ebbp+1, 0},
        {qDdFn::Asinh, 0x1p28, 0x1.419ecb712c481p+4, 0},
        {qDdFn::Asinh, -1.7976931348623157e308, -0x1.633ce8fb9f87ep+9, 0},
        {qDdFn::Acosh, 1.0, 0.0, 0},
        {qDdFn::Acosh, 1 + 0x1p-52, 0x1.6a09e667f3bccp-26, 0},
        {qDdFn::Acosh, 1.001, 0x1.6e53acbcdeba3p-5, 0},
        {qDdFn::Acosh, 2.0, 0x1.5124271980435p+0, 0},
        {qDdFn::Acosh, 0x1p28, 0x1.419ecb712c481p+4, 0},
        {qDdFn::Acosh, 1.7976931348623157e308, 0x1.633ce8fb9f87ep+9, 0},
        {qDdFn::Acosh, inf, inf, 0},
        {qDdFn::Acosh, NAN, NAN, 0},
        {qDdFn::Acosh, 1 - 0x1p-53, NAN, FE_INVALID},
        {qDdFn::Acosh, 0.5, NAN, FE_INVALID},
        {qDdFn::Acosh, 0.0, NAN, FE_INVALID},
        {qDdFn::Acosh, -0.0, NAN, FE_INVALID},
        {qDdFn::Acosh, -2.0, NAN, FE_INVALID},
        {qDdFn::Acosh, -inf, NAN, FE_INVALID},
        {qDdFn::Atanh, 0.0, 0.0, 0},
        {qDdFn::Atanh, -0.0, -0.0, 0},
        {qDdFn::Atanh, 5e-324, 5e-324, 0},
        {qDdFn::Atanh, 0x1p-1000, 0x1p-1000, 0},
        {qDdFn::Atanh, 0x1p-7, 0x1.000155588891bp-7, 0},
        {qDdFn::Atanh, 0.5, 0x1.193ea7aad030bp-1, 0},
        {qDdFn::Atanh, 0.999, 0x1.e66cfde9c7c2dp+1, 0},
        {qDdFn::Atanh, 1 - 0x1p-53, 0x1.2b708872320e2p+4, 0},
        {qDdFn::Atanh, -(1 - 0x1p-53), -0x1.2b708872320e2p+4, 0},
        {qDdFn::Atanh, 1.0, inf, FE_DIVBYZERO},
        {qDdFn::Atanh, -1.0, -inf, FE_DIVBYZERO},
        {qDdFn::Atanh, 1 + 0x1p-52, NAN, FE_INVALID},
        {qDdFn::Atanh, -2.0, NAN, FE_INVALID},
        {qDdFn::Atanh, inf, NAN, FE_INVALID},
        {qDdFn::Atanh, NAN, NAN, 0},
    };
    constexpr uint32_t kBlock = 37;
    for (const Case& c : cases) {
        const char* name = kNames[static_cast<int>(c.f)];
        const double plain = plainArgument(c.f);
        const double plainWant = extendedPath(c.f, plain);
        for (int width : {8, 4, 1}) {
            for (uint32_t pos = 0; pos < kBlock; ++pos) {
                std::vector<double> x(kBlock, plain), out(kBlock);
                x[pos] = c.x;
                std::feclearexcept(FE_ALL_EXCEPT);
                if (!qDdBlockOn(width, c.f, x.data(), out.data(), kBlock)) break;
                EXPECT_EQ(std::fetestexcept(kFaults), c.flags)
                    << name << "(" << std::hexfloat << c.x << ") width " << width << " lane " << pos;
                std::feclearexcept(FE_ALL_EXCEPT);
                if (std::isnan(c.want)) {
                    EXPECT_TRUE(std::isnan(out[pos])) << name << "(" << c.x << ") width " << width << " lane " << pos;
                } else {
                    EXPECT_EQ(bitsOf(out[pos]), bitsOf(c.want)) << name << "(" << std::hexfloat << c.x << ") = "
                                                                << out[pos] << " width " << width << " lane " << pos;
                }
                for (uint32_t i = 0; i < kBlock; ++i)
                    if (i != pos) ASSERT_EQ(bitsOf(out[i]), bitsOf(plainWant)) << name << " width " << width;
            }
        }
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

// Dense sweeps of ASINH, ACOSH and ATANH on every lane set, the block
// started at several offsets so that each argument meets several lanes:
// every double bit for bit the scalar form's, the flags of each block the
// scalar form's over the same arguments.
TEST(DdExpLog, InverseHyperbolicSweepEveryLaneSetAsTheScalarForm) {
    for (const InverseHyperbolic& h : kInverseHyperbolic) {
        const std::vector<double> x = denseSweep(h.fn);
        ASSERT_GT(x.size(), 20000u) << h.name;
        std::vector<double> scalar(x.size());
        std::feclearexcept(FE_ALL_EXCEPT);
        for (size_t i = 0; i < x.size(); ++i) scalar[i] = h.scalar(x[i]);
        std::feclearexcept(FE_ALL_EXCEPT);
        for (int width : {8, 4, 1}) {
            for (uint32_t offset : {0u, 1u, 3u, 8u, 13u}) {
                const uint32_t n = static_cast<uint32_t>(x.size()) - offset;
                std::vector<double> out(n);
                std::feclearexcept(FE_ALL_EXCEPT);
                if (!qDdBlockOn(width, h.fn, x.data() + offset, out.data(), n)) break;
                const int flags = std::fetestexcept(kFaults);
                std::feclearexcept(FE_ALL_EXCEPT);
                for (uint32_t i = 0; i < n; ++i) (void)h.scalar(x[offset + i]);
                EXPECT_EQ(flags, std::fetestexcept(kFaults)) << h.name << " width " << width << " offset " << offset;
                std::feclearexcept(FE_ALL_EXCEPT);
                int differ = 0;
                for (uint32_t i = 0; i < n; ++i) {
                    if (bitsOf(out[i]) != bitsOf(scalar[offset + i]) && ++differ <= 5) {
                        ADD_FAILURE() << h.name << " width " << width << " lane " << (i % 32) << " ("
                                      << std::hexfloat << x[offset + i] << ") = " << out[i] << ", scalar form "
                                      << scalar[offset + i];
                    }
                }
                EXPECT_EQ(differ, 0) << h.name << " width " << width << " offset " << offset;
            }
        }
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}
