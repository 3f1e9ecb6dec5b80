// The double-double trigonometric kernels (values/qexttrig.h): their doubles
// against mpmath's correctly rounded ones (data/extmath.txt for the arc
// sine, cosine and cotangent, data/trig.txt from gen_trig.py for the rest),
// every vector width bit for bit alike, special values and flags, and the
// real and complex kinds' element functions built on them agreeing with each
// other element by element.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "values/qcomplex.h"
#include "values/qcomplexarray.h"
#include "values/qextmath.h"
#include "values/qexttrig.h"
#include "values/qreal.h"
#include "values/qrealarray.h"
#include "value_test_util.h"

namespace {

struct TrigRow {
    std::string name;
    double y, x;   // x only for atan2
    double want;   // the exact value correctly rounded
    bool hard;     // within two long double units of a halfway point
};

std::vector<TrigRow> trigRows() {
    std::vector<TrigRow> rows;
    std::string name, a, b, d;
    int hard;
    std::ifstream ext(std::string(TAV_TEST_DATA) + "/extmath.txt");
    while (ext >> name >> a >> b >> d >> hard)
        if (name == "asin" || name == "acos" || name == "acot")
            rows.push_back({name, std::strtod(a.c_str(), nullptr), 0.0, std::strtod(d.c_str(), nullptr), hard != 0});
    std::ifstream trig(std::string(TAV_TEST_DATA) + "/trig.txt");
    while (trig >> name >> a >> b >> d >> hard)
        rows.push_back({name, std::strtod(a.c_str(), nullptr), std::strtod(b.c_str(), nullptr),
                        std::strtod(d.c_str(), nullptr), hard != 0});
    return rows;
}

using TrigBlock = void (*)(const double*, double*, uint32_t);
TrigBlock trigBlockOf(const std::string& name) {
    if (name == "sin") return qTrigSinBlock;
    if (name == "cos") return qTrigCosBlock;
    if (name == "tan") return qTrigTanBlock;
    if (name == "cot") return qTrigCotBlock;
    if (name == "sec") return qTrigSecBlock;
    if (name == "csc") return qTrigCscBlock;
    if (name == "asin") return qTrigAsinBlock;
    if (name == "acos") return qTrigAcosBlock;
    if (name == "atan") return qTrigAtanBlock;
    return qTrigAcotBlock;
}

// The rows' results through the block kernels of the chosen width, the
// arguments of one function handed over as one block.
std::vector<double> trigResults(const std::vector<TrigRow>& rows) {
    std::vector<double> out(rows.size());
    size_t i = 0;
    while (i < rows.size()) {
        size_t j = i;
        while (j < rows.size() && rows[j].name == rows[i].name) ++j;
        std::vector<double> y, x;
        for (size_t k = i; k < j; ++k) {
            y.push_back(rows[k].y);
            x.push_back(rows[k].x);
        }
        const uint32_t n = static_cast<uint32_t>(j - i);
        if (rows[i].name == "atan2") qTrigAtan2Block(y.data(), x.data(), out.data() + i, n);
        else trigBlockOf(rows[i].name)(y.data(), out.data() + i, n);
        i = j;
    }
    return out;
}

std::vector<int> trigWidths() {
    std::vector<int> ws;
    for (int w : {8, 4, 2})
        if (qTrigChooseWidth(w) == w) ws.push_back(w);
    qTrigChooseWidth(0);
    return ws;
}

uint64_t bitsOfDouble(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

// The flags a result may raise that become errors.
constexpr int kErrorFlags = FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID;

}  // namespace

double trigSingle(const TrigRow& r) {
    if (r.name == "sin") return qTrigSin(r.y);
    if (r.name == "cos") return qTrigCos(r.y);
    if (r.name == "tan") return qTrigTan(r.y);
    if (r.name == "cot") return qTrigCot(r.y);
    if (r.name == "sec") return qTrigSec(r.y);
    if (r.name == "csc") return qTrigCsc(r.y);
    if (r.name == "asin") return qTrigAsin(r.y);
    if (r.name == "acos") return qTrigAcos(r.y);
    if (r.name == "atan") return qTrigAtan(r.y);
    if (r.name == "acot") return qTrigAcot(r.y);
    return qTrigAtan2(r.y, r.x);
}

// Every width: the nearest double, or at a hard row either neighbour; and
// the single-value forms (one-lane kernels, with or without the fused
// multiply-add as the width has it) the same bits as the blocks.
TEST(TrigKernels, NearestDoubleAgainstMpmathInEveryWidth) {
    const std::vector<TrigRow> rows = trigRows();
    ASSERT_GT(rows.size(), 30000u);
    for (int w : trigWidths()) {
        qTrigChooseWidth(w);
        const std::vector<double> got = trigResults(rows);
        int wrong = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            TrigRow r = rows[i];
            // The arc cotangent of zero, and of the magnitudes whose upper
            // word is zero, is pi/2 whatever the sign.
            if (r.name == "acot" && (bitsOfDouble(r.y) & 0x7FFFFFFF00000000ULL) == 0) r.want = 1.5707963267948966;
            const bool ok = got[i] == r.want || (std::isnan(got[i]) && std::isnan(r.want)) ||
                            (r.hard && std::nextafter(r.want, got[i]) == got[i]);
            if (!ok && ++wrong < 20)
                ADD_FAILURE() << "width " << w << ": " << r.name << "(" << std::hexfloat << r.y << ", " << r.x
                              << ") = " << got[i] << ", want " << r.want;
            const double single = trigSingle(r);
            if (bitsOfDouble(single) != bitsOfDouble(got[i]) && ++wrong < 20)
                ADD_FAILURE() << "width " << w << ": " << r.name << "(" << std::hexfloat << r.y << ", " << r.x
                              << ") alone = " << single << ", in a block " << got[i];
        }
        EXPECT_EQ(wrong, 0) << "width " << w;
    }
    qTrigChooseWidth(0);
}

// The widths against each other, bit for bit, on fixed-seed arguments of
// every magnitude and the special values, in blocks of every length up to
// two vectors and more (the partial last vector goes through a copy).
TEST(TrigKernels, EveryWidthGivesTheSameBits) {
    std::mt19937_64 rng(47);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), expo(-1074.0, 1023.9);
    std::vector<double> y, x;
    const double specials[] = {0.0, -0.0, 1.0, -1.0, 0.5, std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                               5e-324, 1e-310, 0x1p-27, 0x1p500, 1.0000000000000002, 0.9999999999999999,
                               0x1p20, 0x1.0000000000001p20, 1e22, 1.5707963267948966, 3.141592653589793};
    for (int i = 0; i < 20000; ++i) {
        const int kind = i % 4;
        double a = kind == 0 ? unit(rng) : kind == 1 ? std::ldexp(unit(rng), static_cast<int>(expo(rng)))
                 : kind == 2 ? 1.0 - std::ldexp(std::fabs(unit(rng)), -static_cast<int>(std::fabs(expo(rng)) / 20))
                             : specials[rng() % std::size(specials)];
        if (rng() & 1) a = -a;
        y.push_back(a);
        x.push_back(i % 3 == 0 ? specials[rng() % std::size(specials)] : std::ldexp(unit(rng), static_cast<int>(expo(rng) / 4)));
    }
    const std::vector<int> widths = trigWidths();
    ASSERT_FALSE(widths.empty());
    std::vector<std::vector<uint64_t>> first;
    for (int w : widths) {
        qTrigChooseWidth(w);
        std::vector<std::vector<uint64_t>> all;
        for (TrigBlock f : {qTrigSinBlock, qTrigCosBlock, qTrigTanBlock, qTrigCotBlock, qTrigSecBlock, qTrigCscBlock,
                            qTrigAsinBlock, qTrigAcosBlock, qTrigAtanBlock, qTrigAcotBlock}) {
            std::vector<double> out(y.size());
            for (uint32_t at = 0, len = 1; at < y.size(); at += len, len = len % 19 + 1)
                f(y.data() + at, out.data() + at, std::min<uint32_t>(len, static_cast<uint32_t>(y.size()) - at));
            all.emplace_back();
            for (double d : out) all.back().push_back(bitsOfDouble(d));
        }
        std::vector<double> out(y.size());
        qTrigAtan2Block(y.data(), x.data(), out.data(), static_cast<uint32_t>(y.size()));
        all.emplace_back();
        for (double d : out) all.back().push_back(bitsOfDouble(d));
        if (first.empty()) first = all;
        else EXPECT_EQ(all, first) << "width " << w << " against width " << widths[0];
    }
    qTrigChooseWidth(0);
}

// Special values and flags, in every width: the same double (a NaN's sign
// too) and the same error flags as the paths they replace: the C library's
// sin, cos, tan, 1 / tan, 1 / cos and 1 / sin, the extended kernels for asin, acos and acot,
// the C library's atan2 for atan and atan2. The periodic functions are
// compared bit for bit at the special arguments only (NaN, infinities,
// zeros and the tiniest): elsewhere the cotangent, secant and cosecant now
// round once where 1 / tan, 1 / cos and 1 / sin rounded twice, and the C library's sine and cosine miss the
// nearest double now and then (cos of 2^500 + 2^448, say), where the
// oracle test above holds the kernels to it.
TEST(TrigKernels, SpecialValuesAndFlagsMatchThePathsTheyReplace) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double xs[] = {nan, -nan, inf, -inf, 0.0, -0.0, 1.0, -1.0, 5e-324, -5e-324, 1e-310, 2.2250738585072014e-308,
                         1.7976931348623157e308, -1.7976931348623157e308, 1.0000000000000002, -1.0000000000000002,
                         2.0, -2.0, 0x1p-27, -0x1p-27, 0x1.fffffffffffffp-28, 0x1p500, 0x1.0000000000001p500, 1e-20,
                         1e22, 0x1p20, -0x1.0000000000001p20, 1.5707963267948966, 3.141592653589793};
    struct Case {
        const char* name;
        double (*got)(double);
        double (*was)(double);
        bool specialsOnly = false;
    } cases[] = {
        {"sin", qTrigSin, [](double v) { return std::sin(v); }, true},
        {"cos", qTrigCos, [](double v) { return std::cos(v); }, true},
        {"tan", qTrigTan, [](double v) { return std::tan(v); }, true},
        {"cot", qTrigCot, [](double v) { return 1.0 / std::tan(v); }, true},
        {"sec", qTrigSec, [](double v) { return 1.0 / std::cos(v); }, true},
        {"csc", qTrigCsc, [](double v) { return 1.0 / std::sin(v); }, true},
        {"asin", qTrigAsin, [](double v) { return static_cast<double>(qExtAsin(v)); }},
        {"acos", qTrigAcos, [](double v) { return static_cast<double>(qExtAcos(v)); }},
        {"acot", qTrigAcot,
         [](double v) {
             uint64_t b = bitsOfDouble(v);
             return (b & 0x7FFFFFFF00000000ULL) == 0 ? 1.5707963267948966 : static_cast<double>(qExtAcot(v));
         }},
        {"atan", qTrigAtan, [](double v) { return std::atan2(v, 1.0); }},
    };
    for (int w : trigWidths()) {
        qTrigChooseWidth(w);
        for (const Case& c : cases) {
            for (double x : xs) {
                std::feclearexcept(FE_ALL_EXCEPT);
                const double was = c.was(x);
                const int wasFlags = std::fetestexcept(kErrorFlags);
                std::feclearexcept(FE_ALL_EXCEPT);
                const double got = c.got(x);
                const int flags = std::fetestexcept(kErrorFlags);
                if (!c.specialsOnly || !std::isfinite(x) || std::fabs(x) < 0x1p-500) {
                    EXPECT_EQ(bitsOfDouble(got), bitsOfDouble(was)) << c.name << "(" << x << ") width " << w;
                }
                EXPECT_EQ(flags, wasFlags) << c.name << "(" << x << ") width " << w;
            }
        }
        for (double y : xs) {
            for (double x : {0.0, -0.0, 1.0, -1.0, inf, -inf, nan, 5e-324, -1e300}) {
                std::feclearexcept(FE_ALL_EXCEPT);
                const double was = std::atan2(y, x);
                const int wasFlags = std::fetestexcept(kErrorFlags);
                std::feclearexcept(FE_ALL_EXCEPT);
                const double got = qTrigAtan2(y, x);
                const int flags = std::fetestexcept(kErrorFlags);
                if (std::isnan(was) || y == 0 || x == 0 || std::isinf(y) || std::isinf(x)) {
                    EXPECT_EQ(bitsOfDouble(got), bitsOfDouble(was)) << "atan2(" << y << ", " << x << ")";
                }
                EXPECT_EQ(flags, wasFlags) << "atan2(" << y << ", " << x << ")";
            }
        }
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    qTrigChooseWidth(0);
}

// Edge values of the element functions.
TEST(TrigKernels, EdgeValuesOfTheElementFunctions) {
    EXPECT_EQ(qRealAsin(1.0), 1.5707963267948966);
    EXPECT_EQ(qRealAsin(-1.0), -1.5707963267948966);
    EXPECT_EQ(qRealAcos(-1.0), 3.141592653589793);
    EXPECT_EQ(bitsOfDouble(qRealAcos(1.0)), 0u);
    EXPECT_EQ(qRealAcot(0.0), 1.5707963267948966);
    EXPECT_EQ(qRealAcot(-0.0), 1.5707963267948966);
    EXPECT_EQ(qRealAcot(1e-320), 1.5707963267948966);
    EXPECT_EQ(qRealAcot(-1.0), -0.7853981633974483);
    EXPECT_EQ(bitsOfDouble(qRealAcot(-std::numeric_limits<double>::infinity())), bitsOfDouble(-0.0));
    EXPECT_EQ(qRealAtan(1.0), 0.7853981633974483);
    EXPECT_EQ(qTrigAtan2(0.0, -1.0), 3.141592653589793);
    EXPECT_EQ(qTrigAtan2(-1.0, 0.0), -1.5707963267948966);
    EXPECT_EQ(qTrigAtan2(-1.0, -1.0), -2.356194490192345);
}

// The element functions of the real array (both forms, on arrays of every
// length around the vector widths and one large enough for the worker
// threads), the real scalar and the complex kinds with zero imaginary parts
// give the same doubles, element by element.
TEST(TrigKernels, ArraysScalarsAndComplexValuesAgree) {
    std::mt19937_64 rng(4747);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    struct Fn {
        void (qData::*in)(qDims);
        void (qData::*copy)(const qData&, qDims);
        double (*scalar)(double);
        bool unitDomain;
        bool complexToo;  // the complex acot takes atan of a rounded 1/z
    } fns[] = {{&qData::sinInPlace, &qData::sin, qTrigSin, false, true},
               {&qData::cosInPlace, &qData::cos, qTrigCos, false, true},
               {&qData::tanInPlace, &qData::tan, qTrigTan, false, true},
               {&qData::cotInPlace, &qData::cot, qTrigCot, false, true},
               {&qData::secInPlace, &qData::sec, qTrigSec, false, true},
               {&qData::cscInPlace, &qData::csc, qTrigCsc, false, true},
               {&qData::asinInPlace, &qData::asin, qRealAsin, true, true},
               {&qData::acosInPlace, &qData::acos, qRealAcos, true, true},
               {&qData::atanInPlace, &qData::atan, qRealAtan, false, true},
               {&qData::acotInPlace, &qData::acot, qRealAcot, false, false}};
    for (uint32_t n : {1u, 3u, 7u, 8u, 9u, 17u, 1050000u}) {
        for (const Fn& f : fns) {
            std::vector<double> xs(n);
            for (double& x : xs) x = f.unitDomain ? unit(rng) : std::ldexp(unit(rng), static_cast<int>(rng() % 100) - 40);
            if (!f.unitDomain) xs[0] = 0.0;
            auto a = realVecFrom(xs);
            auto r = realVecN(n);
            (r.v.get()->*f.copy)(*a, a.dims);
            (a.v.get()->*f.in)(a.dims);
            const uint32_t cn = n > 100 ? 1 : n;
            qComplexArray c(cn, xs.data(), std::vector<double>(cn, 0.0).data());
            uint32_t cd[1] = {cn};
            (c.*f.in)(cd);
            const uint32_t step = n > 100 ? 997 : 1;
            for (uint32_t i = 0; i < n; i += step) {
                const double want = f.scalar(xs[i]);
                ASSERT_EQ(bitsOfDouble(a->realAt(i)), bitsOfDouble(want)) << i;
                ASSERT_EQ(bitsOfDouble(r->realAt(i)), bitsOfDouble(want)) << i;
                qReal s(xs[i]);
                (s.*f.in)(nullptr);
                ASSERT_EQ(bitsOfDouble(s.realValue()), bitsOfDouble(want)) << i;
                if (!f.complexToo || n > 100) continue;
                ASSERT_EQ(bitsOfDouble(c.realData()[i]), bitsOfDouble(want)) << i;
                qComplex z(xs[i], 0.0);
                (z.*f.in)(nullptr);
                ASSERT_EQ(bitsOfDouble(z.realValue()), bitsOfDouble(want)) << i;
            }
        }
        // atan2: arrays of both lengths, each with a scalar, in place, and
        // the scalar kinds.
        std::vector<double> ys(n), xs(n);
        for (uint32_t i = 0; i < n; ++i) {
            ys[i] = unit(rng) * 8;
            xs[i] = i % 5 == 0 ? 0.0 : unit(rng) * 8;
        }
        auto y = realVecFrom(ys);
        auto x = realVecFrom(xs);
        auto r = realVecN(n);
        r->atan2(*y, *x, y.dims, x.dims);
        qReal half(0.5);
        auto rs = realVecN(n);
        rs->atan2(*y, half, y.dims, nullptr);
        auto sr = realVecN(n);
        sr->atan2(half, *x, nullptr, x.dims);
        y->atan2InPlace(*x, y.dims);
        const uint32_t step = n > 100 ? 991 : 1;
        for (uint32_t i = 0; i < n; i += step) {
            const double want = qTrigAtan2(ys[i], xs[i]);
            ASSERT_EQ(bitsOfDouble(r->realAt(i)), bitsOfDouble(want)) << i;
            ASSERT_EQ(bitsOfDouble(y->realAt(i)), bitsOfDouble(want)) << i;
            ASSERT_EQ(rs->realAt(i), qTrigAtan2(ys[i], 0.5)) << i;
            ASSERT_EQ(sr->realAt(i), qTrigAtan2(0.5, xs[i])) << i;
            qReal s(0.0);
            s.atan2(qReal(ys[i]), qReal(xs[i]), nullptr, nullptr);
            ASSERT_EQ(bitsOfDouble(s.realValue()), bitsOfDouble(want)) << i;
        }
    }
}

// A longer y continues with atan2(y, 0); a longer x leaves zeros.
TEST(TrigKernels, Atan2OfArraysOfUnequalLengths) {
    auto y = realVec({1.0, -2.0, 3.0, -4.0, 0.0});
    auto x = realVec({-1.0, 1.0});
    auto r = realVecN(5);
    r->atan2(*y, *x, y.dims, x.dims);
    EXPECT_EQ(elems(*r, 5), (std::vector<double>{2.356194490192345, -1.1071487177940904, 1.5707963267948966,
                                                 -1.5707963267948966, 0.0}));
    auto r2 = realVecN(5);
    r2->atan2(*x, *y, x.dims, y.dims);
    EXPECT_EQ(elems(*r2, 5), (std::vector<double>{-0.7853981633974483, 2.677945044588987, 0.0, 0.0, 0.0}));
}
