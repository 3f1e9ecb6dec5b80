// The value operations behind the built-ins whose work grows with their
// operands - element functions of real and complex arrays (one thread and
// the workers), polynomials, reductions, sorts, interpolation, the FFT, the
// SVD of fits and linear algebra, the string functions of string arrays -
// ask the installed poll (values/qworkpoll.h) as they go: a poll that never
// stops changes no bit of any result, even asked between every two blocks,
// and a stop ends the operation with the stop left for its caller to take.
#include "values/numlib/qfft.h"
#include "values/numlib/qinterp.h"
#include "values/numlib/qlinalg.h"
#include "values/qbool.h"
#include "values/qboolarray.h"
#include "values/qrandom.h"
#include "values/qcomplex.h"
#include "values/qcomplexarray.h"
#include "values/qrealarray.h"
#include "values/qreal.h"
#include "values/qruntimeerror.h"
#include "values/qstr.h"
#include "values/qstrarray.h"
#include "values/qworkpoll.h"
#include "tests/common/workpoll.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A result as bytes, so that a NaN or a signed zero compares as itself.
using Bytes = std::string;

Bytes bytesOf(const double* p, std::size_t n) { return Bytes(reinterpret_cast<const char*>(p), n * sizeof(double)); }

Bytes bytesOf(const char* p, std::size_t n) { return Bytes(p, n); }

template <class T> Bytes bytesOfValue(const T& v) { return Bytes(reinterpret_cast<const char*>(&v), sizeof v); }

// The strings of a string array, one a line.
Bytes linesOf(const qStrArray& a, uint32_t n) {
    Bytes out;
    for (uint32_t i = 0; i < n; ++i) out += a.stringAt(i) + '\n';
    return out;
}

// Reproducible arguments in [lo, hi): a linear congruential sequence.
std::vector<double> samples(uint32_t n, double lo, double hi, uint32_t seed) {
    std::vector<double> v(n);
    uint64_t s = seed;
    for (double& x : v) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        x = lo + (hi - lo) * static_cast<double>(s >> 11) * 0x1.0p-53;
    }
    return v;
}

qRealArray realArray(const std::vector<double>& v) { return qRealArray(static_cast<uint32_t>(v.size()), v.data()); }

struct Case {
    const char* what;
    // Runs the operation and gives its result as bytes.
    std::function<Bytes()> run;
    // Questions a poll that never stops gets at least: the workers' pieces
    // ask before each task the calling thread takes, which may be one only.
    int asks = 2;
};

std::vector<Case> cases() {
    std::vector<Case> c;
    // A Bessel function of order 500 costs microseconds an element: the
    // pace starts small, so that even its first block is short.
    c.push_back({"BESSJ(500, x)", [] {
                     const auto x = samples(3000, 0.5, 1500, 1);
                     const uint32_t d[] = {3000};
                     qRealArray a = realArray(x), r(3000);
                     r.besselJ(500, a, d);
                     return bytesOf(r.elements(), 3000);
                 }});
    c.push_back({"BESSY(40, x) in place", [] {
                     const auto x = samples(20000, 0.5, 300, 2);
                     const uint32_t d[] = {20000};
                     qRealArray a = realArray(x);
                     a.besselYInPlace(40, d);
                     return bytesOf(a.elements(), 20000);
                 }});
    c.push_back({"GAMMA(x)", [] {
                     const auto x = samples(200001, -30, 30, 3);
                     const uint32_t d[] = {200001};
                     qRealArray a = realArray(x), r(200001);
                     r.gamma(a, d);
                     return bytesOf(r.elements(), 200001);
                 }});
    // The trigonometric kernels' lanes and tails: a length that is not a
    // multiple of any lane width, on one thread and on the workers.
    for (uint32_t n : {300003u, 2500001u}) {
        c.push_back({n < 1000000 ? "SIN(x)" : "SIN(x), workers", [n] {
                         const auto x = samples(n, -1e6, 1e6, 4);
                         const uint32_t d[] = {n};
                         qRealArray a = realArray(x), r(n);
                         r.sin(a, d);
                         return bytesOf(r.elements(), n);
                     },
                     n < 1000000 ? 2 : 1});
    }
    c.push_back({"EXP(x) in place", [] {
                     const auto x = samples(400007, -700, 700, 5);
                     const uint32_t d[] = {400007};
                     qRealArray a = realArray(x);
                     a.expInPlace(d);
                     return bytesOf(a.elements(), 400007);
                 }});
    c.push_back({"ROUND(x, 0.1)", [] {
                     const auto x = samples(400001, -1e3, 1e3, 6);
                     const uint32_t d[] = {400001};
                     qRealArray a = realArray(x), r(400001);
                     r.round(a, d, 0.1);
                     return bytesOf(r.elements(), 400001);
                 }});
    c.push_back({"POLY(c, x)", [] {
                     const auto x = samples(100003, -1.1, 1.1, 7);
                     const auto k = samples(200, -1, 1, 8);
                     const uint32_t d[] = {100003}, kd[] = {200};
                     qRealArray a = realArray(x), cf = realArray(k), r(100003);
                     r.poly(cf, kd, a, d);
                     return bytesOf(r.elements(), 100003);
                 }});
    c.push_back({"complex EXP(z)", [] {
                     const auto re = samples(300001, -50, 50, 9), im = samples(300001, -1e4, 1e4, 10);
                     const uint32_t d[] = {300001};
                     qComplexArray z(300001, re.data(), im.data()), r(300001);
                     r.exp(z, d);
                     return bytesOf(r.realData(), 300001) + bytesOf(r.imagData(), 300001);
                 }});
    c.push_back({"complex GAMMA(z)", [] {
                     const auto re = samples(100001, -20, 20, 11), im = samples(100001, -20, 20, 12);
                     const uint32_t d[] = {100001};
                     qComplexArray z(100001, re.data(), im.data()), r(100001);
                     r.gamma(z, d);
                     return bytesOf(r.realData(), 100001) + bytesOf(r.imagData(), 100001);
                 }});
    c.push_back({"SUM(x)", [] {
                     const auto x = samples(3000001, -1e10, 1e10, 13);
                     const uint32_t d[] = {3000001};
                     qRealArray a = realArray(x);
                     qReal s(0.0);
                     a.sum(d, s);
                     const double v = s.realValue();
                     return bytesOf(&v, 1);
                 }});
    // Equal keys of different bits (signed zeros) keep the order a plain
    // sort gives them.
    c.push_back({"SORT(x)", [] {
                     auto x = samples(1000003, -1e3, 1e3, 14);
                     for (std::size_t i = 0; i < x.size(); i += 7) x[i] = i % 2 ? 0.0 : -0.0;
                     x[5] = NAN;
                     const uint32_t d[] = {1000003};
                     qRealArray a = realArray(x), r(1000003);
                     r.sortedCopy(a, d);
                     return bytesOf(r.elements(), 1000003);
                 }});
    c.push_back({"SORT(strings)", [] {
                     const auto x = samples(200001, 0, 1e6, 15);
                     std::vector<std::string> s(x.size());
                     for (std::size_t i = 0; i < x.size(); ++i) s[i] = std::to_string(static_cast<long>(x[i]));
                     const uint32_t d[] = {200001};
                     qStrArray a(200001, s.data());
                     // (The array is made in paced blocks: a stop may leave none.)
                     if (!a.isValid()) return Bytes("none");
                     a.sortInPlace(d);
                     Bytes out;
                     for (uint32_t i = 0; i < 200001; ++i) out += a.stringAt(i) + '\n';
                     return out;
                 }});
    c.push_back({"STRUPPER(strings)", [] {
                     const auto x = samples(300001, 0, 1e9, 16);
                     std::vector<std::string> s(x.size());
                     for (std::size_t i = 0; i < x.size(); ++i) s[i] = "ab" + std::to_string(x[i]) + "xyz";
                     const uint32_t d[] = {300001};
                     qStrArray a(300001, s.data()), r(300001);
                     // (A result array is made in paced blocks: a stop leaves none.)
                     if (!r.isValid()) return Bytes("none");
                     r.strUpper(a, d);
                     Bytes out;
                     for (uint32_t i = 0; i < 300001; ++i) out += r.stringAt(i) + '\n';
                     return out;
                 }});
    // The searches and reductions of many elements: the match near the end.
    c.push_back({"LOC(x, v)", [] {
                     auto x = samples(2000003, 1, 2, 21);
                     x[1999990] = 5.0;
                     const uint32_t d[] = {2000003};
                     qRealArray a = realArray(x);
                     const int at = a.locate(d, qReal(5.0));
                     return Bytes(reinterpret_cast<const char*>(&at), sizeof at);
                 }});
    c.push_back({"complex SUM, PROD, LOC", [] {
                     auto re = samples(1000003, -1, 1, 23), im = samples(1000003, -1, 1, 24);
                     re[999990] = 7.0;
                     im[999990] = -3.0;
                     const uint32_t d[] = {1000003};
                     qComplexArray z(1000003, re.data(), im.data());
                     qComplex s(0.0, 0.0), p(1.0, 0.0);
                     z.sum(d, s);
                     z.product(d, p);
                     const double parts[] = {s.realValue(), s.imagValue(), p.realValue(), p.imagValue(),
                                             static_cast<double>(z.locate(d, qComplex(7.0, -3.0)))};
                     return bytesOf(parts, 5);
                 }});
    c.push_back({"LOC, LOCMAX, MAX of strings", [] {
                     const auto x = samples(300001, 0, 1e6, 22);
                     std::vector<std::string> s(x.size());
                     for (std::size_t i = 0; i < x.size(); ++i) s[i] = "item " + std::to_string(x[i]);
                     s[299990] = "wanted";
                     const uint32_t d[] = {300001};
                     qStrArray a(300001, s.data());
                     qStr top("");
                     a.max(d, top);
                     const int at[] = {a.locate(d, qStr("wanted")), a.locMax(d), a.locMin(d)};
                     return Bytes(reinterpret_cast<const char*>(at), sizeof at) + top.stringValue();
                 }});
    c.push_back({"INTERP(y, x, X)", [] {
                     std::vector<double> x(5001), y(5001);
                     for (uint32_t i = 0; i < x.size(); ++i) {
                         x[i] = i * 0.25;
                         y[i] = std::sin(i * 0.01);
                     }
                     const auto X = samples(500001, 0, 1250, 17);
                     const uint32_t d[] = {500001};
                     qRealArray a = realArray(X), r(500001);
                     int err = 0;
                     r.splineInterp(y.data(), x.data(), 5001, a, d, &err);
                     return bytesOf(r.elements(), 500001);
                 }});
    c.push_back({"FFT(z)", [] {
                     const uint32_t n = 1u << 20;
                     const auto re = samples(n, -1, 1, 18), im = samples(n, -1, 1, 19);
                     const uint32_t d[] = {n};
                     qComplexArray z(n, re.data(), im.data());
                     int err = 0;
                     z.fftInPlace(1, d, 1, &err);
                     return bytesOf(z.realData(), n) + bytesOf(z.imagData(), n);
                 }});
    c.push_back({"SVD of a 3000 x 40 design", [] {
                     const int m = 3000, n = 40;
                     auto data = samples(m * n, -1, 1, 20);
                     std::vector<double*> rows(m);
                     for (int i = 0; i < m; ++i) rows[i] = data.data() + i * n;
                     std::vector<double> vdata(n * n), w(n);
                     std::vector<double*> v(n);
                     for (int i = 0; i < n; ++i) v[i] = vdata.data() + i * n;
                     int err = 0;
                     svdDecompose(nullptr, rows.data(), v.data(), w.data(), m, n, &err);
                     return bytesOf(w.data(), n) + bytesOf(vdata.data(), n * n) + bytesOf(data.data(), m * n);
                 }});
    // The element loops paced since: the dear operators in place, the
    // factorials, the random draws (one stream, so the same numbers in the
    // same places), the searches of extremes, the half shift, the packing
    // of complex parts.
    c.push_back({"x ^ y and x MOD y in place", [] {
                     const auto x = samples(200003, 0.5, 40, 30), y = samples(200003, -3, 3, 31);
                     const uint32_t d[] = {200003};
                     qRealArray a = realArray(x), b = realArray(y), m = realArray(x);
                     a.powerInPlace(b, d);
                     m.moduloInPlace(qReal(0.37), d);
                     return bytesOf(a.elements(), 200003) + bytesOf(m.elements(), 200003);
                 }});
    c.push_back({"x! of reals and of complex numbers", [] {
                     auto x = samples(100001, -3, 170, 32);
                     for (std::size_t i = 0; i < x.size(); i += 3) x[i] = std::floor(x[i]);
                     const auto im = samples(100001, -1, 1, 33);
                     const uint32_t d[] = {100001};
                     qRealArray a = realArray(x), r(100001);
                     int err = 0;
                     r.factorial(a, d, &err);
                     a.factorialInPlace(d, &err);
                     std::vector<double> zi(im);
                     for (std::size_t i = 0; i < zi.size(); i += 2) zi[i] = 0.0;
                     qComplexArray z(100001, x.data(), zi.data()), zr(100001);
                     zr.factorial(z, d, &err);
                     z.factorialInPlace(d, &err);
                     return bytesOf(r.elements(), 100001) + bytesOf(a.elements(), 100001) +
                            bytesOf(zr.realData(), 100001) + bytesOf(z.imagData(), 100001) + bytesOfValue(err);
                 }});
    c.push_back({"RAND(x) of reals and of complex numbers", [] {
                     const auto x = samples(300001, -5, 5, 34);
                     const uint32_t d[] = {300001};
                     qSrand(12345);
                     qRealArray a = realArray(x), r(300001);
                     r.rand(a, d);
                     a.randInPlace(d);
                     qComplexArray z(300001, x.data(), x.data()), zr(300001);
                     zr.rand(z, d);
                     z.randInPlace(d);
                     return bytesOf(r.elements(), 300001) + bytesOf(a.elements(), 300001) +
                            bytesOf(zr.imagData(), 300001) + bytesOf(z.realData(), 300001);
                 }});
    // Signed zeros and NaNs, so that the order of the blocks could show.
    c.push_back({"LOCMAX, LOCMIN, MAX, MIN, extent of reals", [] {
                     auto x = samples(2000003, -1, 1, 35);
                     x[0] = NAN;
                     x[1500000] = 7.0;
                     x[1700000] = 7.0;
                     x[900000] = -9.0;
                     auto z = samples(300001, -1, 0, 36);
                     for (std::size_t i = 0; i < z.size(); i += 5) z[i] = i % 2 ? 0.0 : -0.0;
                     const uint32_t d[] = {2000003}, dz[] = {300001};
                     qRealArray a = realArray(x), b = realArray(z);
                     qReal top(-HUGE_VAL), low(HUGE_VAL), ztop(-HUGE_VAL);
                     a.max(d, top);
                     a.min(d, low);
                     b.max(dz, ztop);
                     double lo = 0, hi = 0;
                     a.minMax(d, &lo, &hi);
                     const double parts[] = {top.realValue(), low.realValue(), ztop.realValue(), lo, hi,
                                             double(a.locMax(d)), double(a.locMin(d)), double(b.locMax(dz)),
                                             double(a.contains(qReal(-9.0), d)), double(b.locate(dz, qReal(0.0)))};
                     return bytesOf(parts, 10);
                 }});
    c.push_back({"SHIFFT, PACKCOMPLEX, UNPACKCOMPLEX", [] {
                     const auto x = samples(400001, -1, 1, 37), y = samples(400001, -1, 1, 38);
                     const uint32_t d[] = {400001}, twice[] = {800002};
                     qRealArray a = realArray(x), r(400001);
                     r.fftShift(a, d);
                     a.fftShiftInPlace(d);
                     qComplexArray z(400001, x.data(), y.data()), zs(400001);
                     zs.fftShift(z, d);
                     z.fftShiftInPlace(d);
                     qRealArray packed(800002);
                     packed.packComplex(z, twice);
                     qComplexArray back(400001);
                     packed.unpackComplex(back, twice);
                     return bytesOf(r.elements(), 400001) + bytesOf(a.elements(), 400001) +
                            bytesOf(zs.imagData(), 400001) + bytesOf(packed.elements(), 800002) +
                            bytesOf(back.realData(), 400001) + bytesOf(back.imagData(), 400001);
                 }});
    // Comparisons and tests of arrays of two lengths (the longer one's tail
    // is tested against zero), ODD and EVEN, the boolean operators and
    // searches.
    c.push_back({"comparisons, ODD, boolean operators", [] {
                     const auto x = samples(300007, -100, 100, 39), y = samples(200003, -100, 100, 40);
                     auto whole = x;
                     for (double& v : whole) v = std::floor(v);
                     const uint32_t dx[] = {300007}, dy[] = {200003};
                     qRealArray a = realArray(x), b = realArray(y), w = realArray(whole);
                     qBoolArray gt(300007), le(300007), odd(300007), even(300007), both(300007), notted(300007);
                     gt.greater(a, b, dx, dy);
                     le.lessEqual(b, a, dy, dx);
                     odd.isOdd(w, dx);
                     even.isEven(w, dx);
                     both.logicalOr(gt, odd, dx, dx);
                     both.logicalXorInPlace(le, dx);
                     notted.logicalNot(both, dx);
                     notted.logicalAndInPlace(even, dx);
                     const int at[] = {notted.locate(dx, qBool(true)), gt.locMax(dx), odd.locMin(dx)};
                     return bytesOf(gt.boolData(), 300007) + bytesOf(le.boolData(), 300007) +
                            bytesOf(odd.boolData(), 300007) + bytesOf(both.boolData(), 300007) +
                            bytesOf(notted.boolData(), 300007) + Bytes(reinterpret_cast<const char*>(at), sizeof at);
                 }});
    c.push_back({"FITLINE with and without weights", [] {
                     const auto x = samples(1000003, -5, 5, 41), y = samples(1000003, -1, 1, 42),
                                s = samples(1000003, 0.5, 2, 43);
                     double plain[2] = {0, 0}, weighted[2] = {0, 0};
                     fitStraightLine(nullptr, x.data(), y.data(), nullptr, 1000003, plain);
                     fitStraightLine(nullptr, x.data(), y.data(), s.data(), 1000003, weighted);
                     return bytesOf(plain, 2) + bytesOf(weighted, 2);
                 }});
    c.push_back({"complex negate, CONJ, SIGN", [] {
                     const auto re = samples(300001, -1, 1, 44), im = samples(300001, -1, 1, 45);
                     const uint32_t d[] = {300001};
                     qComplexArray z(300001, re.data(), im.data()), n(300001), c(300001), sg(300001);
                     n.negate(z, d);
                     c.conjugate(z, d);
                     sg.sign(z, d);
                     z.negateInPlace(d);
                     z.conjugateInPlace(d);
                     z.signInPlace(d);
                     return bytesOf(n.realData(), 300001) + bytesOf(c.imagData(), 300001) +
                            bytesOf(sg.realData(), 300001) + bytesOf(z.realData(), 300001) +
                            bytesOf(z.imagData(), 300001);
                 }});
    c.push_back({"string & and STRSUB over string arrays", [] {
                     const auto x = samples(200003, 0, 1e6, 46), k = samples(150001, 0, 6, 47);
                     std::vector<std::string> a(200003), b(150001);
                     for (std::size_t i = 0; i < a.size(); ++i) a[i] = "a" + std::to_string(x[i]);
                     for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::to_string(i) + "b";
                     std::vector<double> starts(150001);
                     for (std::size_t i = 0; i < starts.size(); ++i) starts[i] = std::floor(k[i]);
                     const uint32_t da[] = {200003}, db[] = {150001};
                     qStrArray sa(200003, a.data()), sb(150001, b.data()), joined(200003), cut(150001);
                     if (!joined.isValid() || !cut.isValid()) return Bytes("none");
                     joined.add(sa, sb, da, db);
                     qRealArray st = realArray(starts);
                     const qReal three(3.0);
                     cut.strSub(sa, st, &three, da, db, nullptr);
                     return linesOf(joined, 200003) + linesOf(cut, 150001);
                 }});
    // The four passes of a long table's spline, the running integral and
    // the derivative of samples.
    c.push_back({"spline of a long table, AINTEG, ADERIV", [] {
                     const uint32_t n = 400001;
                     std::vector<double> x(n), y(n);
                     for (uint32_t i = 0; i < n; ++i) {
                         x[i] = i * 0.001 + 1e-7 * (i % 7);
                         y[i] = std::sin(i * 0.0003);
                     }
                     const auto X = samples(5, 1, 390, 48);
                     const uint32_t d[] = {5}, dn[] = {n};
                     qRealArray a = realArray(X), r(5), integ(n), deriv(n);
                     int err = 0;
                     r.splineInterp(y.data(), x.data(), n, a, d, &err);
                     integ.integSamples(y.data(), x.data(), dn, &err);
                     deriv.derivSamples(y.data(), x.data(), dn, &err);
                     return bytesOf(r.elements(), 5) + bytesOf(integ.elements(), n) + bytesOf(deriv.elements(), n) +
                            bytesOfValue(err);
                 }});
    // A 2-D transform along its first dimension: whole rows exchanged and
    // combined.
    c.push_back({"FFT along the rows of a matrix", [] {
                     const long R = 1024, L = 1024;
                     auto re = samples(R * L, -1, 1, 49), im = samples(R * L, -1, 1, 50);
                     std::vector<double*> reRows(R), imRows(R);
                     for (long i = 0; i < R; ++i) {
                         reRows[i] = re.data() + i * L;
                         imRows[i] = im.data() + i * L;
                     }
                     int err = 0;
                     fftStrided(R, R, L, 1, reRows.data(), imRows.data(), 1, &err);
                     return bytesOf(re.data(), R * L) + bytesOf(im.data(), R * L);
                 }});
    // Millions of empty strings made for a new string array (a shape
    // declared, a result): a stop leaves no array.
    c.push_back({"a new array of empty strings", [] {
                     qStrArray made(3000001);
                     return Bytes(made.isValid() ? "made" : "none") + linesOf(made, made.isValid() ? 5 : 0);
                 }});
    // The text of arrays as PRINT writes it (a data file's WRITE writes
    // its elements by the same pace).
    c.push_back({"the text of real, complex, boolean and string arrays", [] {
                     const uint32_t n = 200003;
                     const auto x = samples(n, -1e6, 1e6, 51), y = samples(n, -1, 1, 52);
                     std::vector<std::string> words(n);
                     std::vector<char> truth(n);
                     for (uint32_t i = 0; i < n; ++i) {
                         words[i] = "w" + std::to_string(i % 977);
                         truth[i] = x[i] > 0;
                     }
                     const uint32_t d[] = {n};
                     qRealArray re = realArray(x), im = realArray(y);
                     qComplexArray z(n, re.elements(), im.elements());
                     qBoolArray b(n, truth.data());
                     qStrArray w(n, words.data());
                     std::ostringstream out;
                     out.precision(10);
                     const int width = 0, wide = 14;
                     const double zero = 1e-300;
                     re.writeText(d, out, &width, &zero);
                     z.writeText(d, out, &wide, &zero);
                     b.writeText(d, out, &width, nullptr);
                     w.writeText(d, out, &wide, nullptr);
                     return out.str();
                 }});
    return c;
}

}  // namespace

// A poll asked between every two blocks (interval 0) that never stops: the
// same bytes as with no poll at all.
TEST(BuiltinStop, APollThatNeverStopsChangesNoBitOfAnyResult) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const Bytes plain = c.run();
        TavAnsweringPoll go(false);
        Bytes polled;
        {
            qWorkPollScope scope(&go, 0);
            polled = c.run();
            EXPECT_FALSE(qWorkPollTakeStop());
        }
        EXPECT_GE(go.asked, c.asks) << "asked as the work went";
        EXPECT_TRUE(polled == plain);
    }
}

// A poll that stops at its first question: the operation ends soon after
// (long before its whole work, which the poll that never stops above
// watched take every one of its blocks) and leaves the stop to be taken.
TEST(BuiltinStop, AStopEndsEachOperationAtTheFirstQuestion) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        TavAnsweringPoll stop(true);
        {
            qWorkPollScope scope(&stop, 0);
            c.run();
            // The SVD takes its stop as a user break in its error word; the
            // others leave it to their caller.
            if (std::string(c.what).rfind("SVD", 0) != 0) EXPECT_TRUE(qWorkPollTakeStop());
        }
        EXPECT_EQ(stop.asked, 1) << "stopped at the first question";
    }
}

// The pace grows its blocks for cheap elements (a few hundred questions
// for four million empty ones) and keeps them short for dear ones, after a
// cheap loop too; many short loops (a matrix's rows) share one budget.
TEST(BuiltinStop, ThePaceAsksRarelyForCheapElementsAndOftenForDearOnes) {
    TavAnsweringPoll go(false);
    qWorkPollScope scope(&go, 0);
    std::vector<std::pair<uint32_t, uint32_t>> blocks;
    qWorkPollPaced(4000000, [&](uint32_t from, uint32_t to) { blocks.emplace_back(from, to); });
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks.front().first, 0u);
    EXPECT_EQ(blocks.back().second, 4000000u);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].first % qWorkPollPaceGrain, 0u) << i;
        if (i > 0) EXPECT_EQ(blocks[i].first, blocks[i - 1].second) << i;
    }
    // Far fewer than blocks of the smallest size (62500).
    EXPECT_LT(blocks.size(), 2000u);
    // Elements of 20 microseconds each: no block after the first holds
    // more than a millisecond's worth rounded up to whole grains, though
    // the cheap loop before left a large budget.
    std::vector<std::pair<uint32_t, uint32_t>> dear;
    qWorkPollPaced(5000, [&](uint32_t from, uint32_t to) {
        dear.emplace_back(from, to);
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(20) * (to - from);
        while (std::chrono::steady_clock::now() < end) {
        }
    });
    for (const auto& b : dear) EXPECT_LE(b.second - b.first, 2 * qWorkPollPaceGrain);
    // A hundred thousand loops of three elements: a question per budget of
    // at least a grain, not one per loop.
    const int before = go.asked;
    uint32_t elements = 0;
    for (int k = 0; k < 100000; ++k) qWorkPollPaced(3, [&](uint32_t from, uint32_t to) { elements += to - from; });
    EXPECT_EQ(elements, 300000u);
    EXPECT_GE(go.asked - before, 1);
    EXPECT_LE(go.asked - before, int(300000 / qWorkPollPaceGrain) + 1);
    EXPECT_FALSE(qWorkPollTakeStop());
}

// What the host does while it is asked (a view's repaint in the window)
// may run paced work of its own: that work runs whole and asks nothing, so
// the host's handlers are not entered again from inside themselves.
TEST(BuiltinStop, WorkTheHostDoesWhileAskedRunsWholeAndAsksNothing) {
    struct Host : qWorkPoll {
        int asked = 0, nestedBlocks = 0;
        bool nestedAsked = false;
        bool stopRequested() override {
            ++asked;
            qWorkPollPaced(1000000, [&](uint32_t, uint32_t) { ++nestedBlocks; });
            nestedAsked = nestedAsked || qWorkPollStop();
            return false;
        }
    } host;
    qWorkPollScope scope(&host, 0);
    std::vector<double> x(200000, 1.5);
    const uint32_t d[] = {200000};
    qRealArray a(200000, x.data()), r(200000);
    r.besselJ(3, a, d);
    EXPECT_GE(host.asked, 2);
    EXPECT_EQ(host.nestedBlocks, host.asked) << "one block each time";
    EXPECT_FALSE(host.nestedAsked);
    EXPECT_FALSE(qWorkPollTakeStop());
}
