// The engine's libraries (values, with the numerical library, and interp)
// reach nothing whose results depend on the processor: no long double
// function of the C library (they are built on the x87 unit's
// transcendental instructions, whose last bits differ between processor
// makers) and none of those instructions in their own code. The check runs
// nm -u on each library (every undefined symbol, member by member) and
// objdump -d on its code, and names the member and function of each find.
// Plain x87 arithmetic (kept 80-bit work values) and the exact
// instructions fscale, frndint and fprem stay allowed.
//
// The C library's double exponential, logarithm, power and circular
// functions (exp, log, pow, sin, cos, tan, atan, atan2, asin, acos, expm1,
// log2, sincos; glibc 2.36) are chosen at load time among builds for the processor's
// features (readelf shows them as IFUNC symbols of libm), each compiled with
// fused multiply-adds of its own, so that they are not the same bits on
// every machine either. The members listed in kStillOnDoubleLibm call them
// still (none of them from an element function of real arrays); any other
// member that starts to fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> engineLibraries() {
    std::vector<std::string> libs;
    std::stringstream in(TAV_ENGINE_LIBS);
    std::string lib;
    while (std::getline(in, lib, '|'))
        if (!lib.empty()) libs.push_back(lib);
    return libs;
}

// A command's whole output; the test fails if it cannot run.
std::string outputOf(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot run " << command;
        return out;
    }
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    EXPECT_EQ(status, 0) << command << ":\n" << out.substr(0, 2000);
    return out;
}

// The C library's long double functions and those built on them.
const std::regex kLongDoubleFn(
    "(__)?(exp|expm1|exp2|exp10|log|log1p|log10|log2|logb|pow|pow10|sin|cos|tan|sincos|asin|acos|atan|atan2|"
    "sinh|cosh|tanh|asinh|acosh|atanh|lgamma|lgamma_r|gamma|tgamma|erf|erfc|cbrt|hypot|j0|j1|jn|y0|y1|yn|"
    "cexp|clog|clog10|cpow|csin|ccos|ctan|casin|cacos|catan|csinh|ccosh|ctanh|casinh|cacosh|catanh|cabs|carg|"
    "csqrt)l(_finite)?");
// The double functions chosen by processor features.
// Others call them inside (sinh, cosh and erf the exponential, lgamma and
// tgamma the logarithm, sine and power, the complex functions sincos, exp,
// log and atan2).
const std::regex kDispatchedDoubleFn(
    "(__)?(exp|log|pow|sin|cos|tan|sincos|atan|atan2|asin|acos|expm1|log2|sinh|cosh|tanh|asinh|acosh|atanh|log1p|"
    "erf|erfc|lgamma|lgamma_r|tgamma|cexp|clog|clog10|cpow|csin|ccos|ctan|casin|cacos|catan|csinh|ccosh|ctanh|"
    "casinh|cacosh|catanh)(_finite)?");
// The x87 unit's transcendental instructions.
const std::set<std::string> kX87Transcendental = {"fyl2x", "fyl2xp1", "f2xm1", "fsin", "fcos", "fptan", "fpatan",
                                                  "fsincos"};

// The mnemonic of an instruction line of objdump ("  1c:\tfyl2x"), or "".
std::string mnemonicOf(const std::string& line) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || line.compare(0, 2, "  ") != 0) return {};
    const size_t start = line.find_first_not_of(' ', tab + 1);
    if (start == std::string::npos) return {};
    const size_t end = line.find_first_of(" \t", start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Members of the libraries that still call a dispatched double function,
// and which: each is a finding of its own, to be replaced.
const std::map<std::string, std::set<std::string>> kStillOnDoubleLibm = {
    // The complex scalars' std::complex forms off the real axis (the
    // complex arrays' elements are computed apart, from qextmath.h).
    {"qcomplex.cpp.o", {"clog", "clog10", "cpow", "ctan", "casin", "cacos", "catan", "csinh", "ccosh", "ctanh",
                        "casinh", "cexp", "csin", "ccos", "cacosh", "catanh", "log", "exp", "pow", "sincos", "sin",
                        "cos", "atan2"}},
    // HFDI's inner loop: the correctly rounded one-value kernels cost it
    // several times the time (too long between its polls for a break).
    {"qhfdi.cpp.o", {"sincos", "sin", "cos"}},
};

struct Find {
    std::string member, what;
};

// nm -u -A: "lib:member:                 U symbol" per undefined symbol.
std::vector<Find> undefinedMatching(const std::string& lib, const std::regex& names) {
    std::vector<Find> finds;
    std::stringstream in(outputOf("nm -u -A '" + lib + "'"));
    std::string line;
    while (std::getline(in, line)) {
        const size_t u = line.rfind(" U ");
        if (u == std::string::npos) continue;
        std::string symbol = line.substr(u + 3);
        const size_t at = symbol.find('@');
        if (at != std::string::npos) symbol.resize(at);
        if (!std::regex_match(symbol, names)) continue;
        std::string member = line.substr(0, line.find_first_of(" \t", 0));
        if (!member.empty() && member.back() == ':') member.pop_back();
        const size_t colon = member.rfind(':');
        finds.push_back({colon == std::string::npos ? member : member.substr(colon + 1), symbol});
    }
    return finds;
}

}  // namespace

TEST(CpuIndependence, NoLongDoubleFunctionOfTheCLibrary) {
    const std::vector<std::string> libs = engineLibraries();
    ASSERT_GE(libs.size(), 2u);
    for (const std::string& lib : libs)
        for (const Find& f : undefinedMatching(lib, kLongDoubleFn))
            ADD_FAILURE() << lib << ": " << f.member << " calls " << f.what;
}

TEST(CpuIndependence, NoX87TranscendentalInstruction) {
    for (const std::string& lib : engineLibraries()) {
        std::stringstream in(outputOf("objdump -d -C --no-show-raw-insn '" + lib + "'"));
        std::string line, member, function;
        int seen = 0;
        while (std::getline(in, line)) {
            if (line.rfind("In archive ", 0) == 0) continue;
            const size_t fmt = line.find(":     file format");
            if (fmt != std::string::npos) {
                member = line.substr(0, fmt);
                continue;
            }
            if (!line.empty() && line[0] != ' ' && line.back() == ':' && line.find(" <") != std::string::npos) {
                function = line.substr(line.find(" <") + 2);
                function.resize(function.size() - 2);  // ">:"
                ++seen;
                continue;
            }
            const std::string op = mnemonicOf(line);
            if (!op.empty() && kX87Transcendental.count(op))
                ADD_FAILURE() << lib << ": " << member << ": " << function << " uses " << op;
        }
        EXPECT_GT(seen, 100) << lib << ": objdump listed too few functions";
    }
}

TEST(CpuIndependence, DispatchedDoubleFunctionsOnlyWhereStillListed) {
    for (const std::string& lib : engineLibraries())
        for (const Find& f : undefinedMatching(lib, kDispatchedDoubleFn)) {
            const auto listed = kStillOnDoubleLibm.find(f.member);
            if (listed == kStillOnDoubleLibm.end() || !listed->second.count(f.what))
                ADD_FAILURE() << lib << ": " << f.member << " calls " << f.what
                              << ", which the C library picks by processor features";
        }
}
