// One long call of each family of built-ins whose work grows with its
// operands (and an operator over large operands), for the tests that stop a run inside it (the program window's
// Stop, tavrun's SIGINT). Each program makes its operands, gives y a value,
// prints "started", then runs the long call into y (its last line but one)
// and prints "done": a stop that reaches the call ends the run at the
// call's line with "done" never printed.
#pragma once

#include <string>
#include <vector>

struct TavLongBuiltin {
    const char* family;
    std::vector<std::string> operands;  // lines that make the operands
    std::string call;                   // y = the long call
    // Seconds the call takes to the end on a quiet machine in a release
    // build, for the report of a test, not a bound of one.
    double fullSeconds;
    std::string before = "7";  // y's value before the call
};

inline const std::vector<TavLongBuiltin>& tavLongBuiltins() {
    static const std::vector<TavLongBuiltin> calls = {
        {"element function", {"x = 1 .. 1000 LEN 3000000"}, "y = BESSJ(500, x)", 21},
        {"polynomial", {"x = -1 .. 1 LEN 3000000", "c = (1 .. 2 LEN 2000) / 2000"}, "y = POLY(c, x)", 18},
        {"complex element function",
         {"x = (-1 .. 1 LEN 1000000) * (1 + 1i)", "c = (1 .. 2 LEN 2000) / 2000"},
         "y = POLY(c, x)",
         10},
        {"sort", {"u = 1 .. 1 LEN 20000000", "x = RAND(u)"}, "y = SORT(x)", 3},
        {"interpolation",
         {"x = 1 .. 3000000 LEN 3000000", "s = SIN(x)", "u = 1 .. 1 LEN 10000000", "t = RAND(u) * 3000000"},
         "y = INTERP(s, x, t)",
         25},
        {"fit", {"x = -1 .. 1 LEN 300000", "s = SIN(x)"}, "y = FITPOLY(x, s, 30)", 15},
        {"transform", {"u = 1 .. 1 LEN 16777216", "x = RAND(u)"}, "y = FFT(x)", 1},
        {"linear algebra", {"a = IDENT(1500) + 1"}, "y = SVD(a)", 20},
        {"complex linear algebra", {"a = IDENT(1400) * (1 + 1i) + 1"}, "y = INV(a)", 20},
        // Not a built-in: an operator over large operands asks as they do.
        {"complex operator", {"x = (1 .. 2 LEN 6000000) * (1 + 1i)"}, "y = x ^ (0.5 + 0.25i)", 1.5},
        {"string function", {"u = 1 .. 1 LEN 8000000", "x = RAND(u)"}, "y = NUMTOSTR(x)", 2, "\"seven\""},
    };
    return calls;
}

// `term` n times over, joined by `join`: one statement that runs a short
// call many times, so that it lasts long enough to be stopped inside
// without operands larger than a gigabyte or so.
inline std::string tavRepeated(const std::string& term, int n, const std::string& join = " + ") {
    std::string s = term;
    for (int i = 1; i < n; ++i) s += join + term;
    return s;
}

// One long statement of each loop that grows with its operands and used
// to run to its end before a stop was seen: element loops of the values
// (places of extremes, comparisons, the dear operators, factorials,
// random draws, packing, half shifts, the boolean and string loops),
// gathers, scatters and transposes of the interpreter, shapes made or
// declared, the fits, the spline passes, the strided FFT of a matrix and
// the calculus built-ins. A statement that writes another variable than y
// leaves y as it was whether it is stopped or not.
// The sanitizer build runs every element several times slower and holds
// more memory per element: its operands are a quarter of the size (the
// statements still last seconds there).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kTavSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kTavSanitized = true;
#else
inline constexpr bool kTavSanitized = false;
#endif
#else
inline constexpr bool kTavSanitized = false;
#endif

// A count of elements of the table's operands, as program text.
inline std::string tavCount(long n) { return std::to_string(kTavSanitized ? n / 4 : n); }
// The side of a square matrix of the table's operands (half as long in the
// sanitizer build, a quarter of the elements), as program text.
inline std::string tavSide(long n) { return std::to_string(kTavSanitized ? n / 2 : n); }

inline const std::vector<TavLongBuiltin>& tavPacedBuiltins() {
    const auto N = tavCount;
    const auto S = tavSide;
    static const std::vector<TavLongBuiltin> calls = {
        {"transpose", {"a = IDENT(" + S(7000) + ") + 1"}, "y = TRANSPOSE(a)", 2.4},
        {"gather", {"x = 1 .. 2 LEN " + N(40000000), "k = " + N(40000000) + " .. 1 LEN " + N(40000000)}, "y = x[k]", 2},
        {"whole index", {"x = 1 .. 2 LEN " + N(30000000)}, "y = " + tavRepeated("x[*]", 4), 1},
        {"random array", {"u = 1 .. 1 LEN " + N(30000000)}, "y = " + tavRepeated("RAND(u)", 10), 0.7},
        {"place of extreme",
         {"x = 1 .. 2 LEN " + N(50000000)},
         "y = " + tavRepeated("LOCMAX(x) + LOCMIN(x)", 4),
         1.9},
        {"extreme", {"x = 1 .. 2 LEN " + N(50000000)}, "y = " + tavRepeated("MAX(x) + MIN(x)", 20), 0.5},
        {"half shift", {"x = 1 .. 2 LEN " + N(33554432)}, "y = " + tavRepeated("SHIFFT(x)", 8), 1.2},
        {"complex packing",
         {"x = (1 .. 2 LEN " + N(20000000) + ") * (1 + 1i)", "r = PACKCOMPLEX(x)"},
         "y = PACKCOMPLEX(x) + PACKCOMPLEX(UNPACKCOMPLEX(r)) + PACKCOMPLEX(x)",
         2.1},
        {"identity", {}, "y = " + tavRepeated("IDENT(" + S(8000) + ")", 3), 1},
        {"comparison", {"x = 1 .. 100 LEN " + N(80000000)}, "b = (x > 50) OR (x < 20) OR (x >= 70) OR (x <= 10)", 2},
        {"parity", {"x = 1 .. 100 LEN " + N(100000000)}, "b = ODD(x) OR EVEN(x) OR ODD(x)", 1},
        {"boolean operators",
         {"x = 1 .. 100 LEN " + N(100000000), "b = x > 50", "c = x < 70"},
         "d = (b AND c) OR NOT (b XOR c) OR (NOT b AND NOT c) OR (b XOR NOT c)",
         0.6},
        {"straight line fit",
         {"x = 1 .. 100 LEN " + N(40000000), "s = x * 2 + 1"},
         "y = " + tavRepeated("FITLINE(x, s) + FITLINE(s, x)", 2),
         0.7},
        {"power", {"x = 1 .. 2 LEN " + N(10000000)}, "y = (x + 1) ^ 2.5", 3.9},
        {"remainder", {"x = 1 .. 2 LEN " + N(30000000)}, "y = " + tavRepeated("(x + 1) MOD 0.37", 4), 1.5},
        {"factorial", {"x = 1 .. 170 LEN " + N(5000000)}, "y = x!", 1.4},
        {"complex factorial",
         {"x = (1 .. 170 LEN " + N(20000000) + ") * (1 + 0i)"},
         "y = " + tavRepeated("x!", 6),
         0.6},
        {"complex sign and draws",
         {"z = (1 .. 2 LEN " + N(30000000) + ") * (1 + 2i)"},
         "y = SUM(-z) + SUM(CONJ(z)) + SUM(SIGN(z)) + SUM(RAND(z))",
         0.8},
        {"string join",
         {"u = 1 .. 1 LEN " + N(4000000), "s = NUMTOSTR(RAND(u))", "t = NUMTOSTR(RAND(u))"},
         "y = s & t",
         1,
         "\"seven\""},
        {"substrings",
         {"u = 1 .. 1 LEN " + N(4000000), "s = NUMTOSTR(RAND(u))", "k = u * 2"},
         "y = " + tavRepeated("STRSUB(s, k, 3) & STRSUB(s, 2, 4)", 3, " & "),
         1,
         "\"seven\""},
        // A power of 2 on each side.
        {"matrix transform",
         {std::string("m = IDENT(") + (kTavSanitized ? "2048" : "4096") + ") * (1 + 1i) + 1"},
         "y = FFT(m)",
         1.5},
        {"shape declaration", {}, "w[" + S(10000) + ", " + S(10000) + "] : 1.5", 1.9},
        {"printed array", {"x = 1 .. 2 LEN " + N(30000000)}, "PRINTLN x", 3},
        {"scatter",
         {"w = 1 .. 2 LEN " + N(30000000), "k = " + N(30000000) + " .. 1 LEN " + N(30000000), "x = w * 2"},
         "w[k] = x",
         3},
        {"basis fit",
         {"b[" + N(300000) + ", 30] : 1", "b = RAND(b)", "t = 1 .. 2 LEN " + N(300000), "s = SIN(t)"},
         "y = FITBASIS(b, s)",
         3},
        {"spline passes",
         {"x = 1 .. " + N(20000000) + " LEN " + N(20000000), "s = SIN(x)"},
         "y = INTERP(s, x, 1.5) + INTERP(s, x, 2.5) + INTERP(s, x, 3.5)",
         1.4},
        {"operand line", {"m = IDENT(" + S(8000) + ")"}, "y = RAND(m) + IDENT(" + S(8000) + ")", 0.6},
        {"sampled derivative",
         {"x = 1 .. " + N(20000000) + " LEN " + N(20000000), "s = SIN(x)"},
         "y = ADERIV(s, x)",
         1.6},
        {"derivative of a function", {"x = 1 .. 2 LEN " + N(200000)}, "y = DERIV(SIN($) * 2, x)", 1.3},
        {"integral of a function", {"x = 1 .. 2 LEN " + N(1000000)}, "y = INTEG(SIN($) * 2, x)", 1.5},
        {"diffraction integral",
         {"a = IDENT(100) * (1 + 0.5i) + 1", "u = (1 .. 2 LEN 100) * 0.001"},
         "y = __HFDI(a, 1, 0.5, u, u, u, u)",
         3},
    };
    return calls;
}

// Large copies and fills into new memory and huge exponents: one statement
// each, for tavrun's SIGINT table.
inline const std::vector<TavLongBuiltin>& tavLargeWorkStatements() {
    const auto N = tavCount;
    const auto S = tavSide;
    const std::string complexOperand = "z = (1 .. 2 LEN " + N(100000000) + ") * (1 + 2i)";
    static const std::vector<TavLongBuiltin> calls = {
        {"complex negation", {complexOperand}, "y = -z", 1},
        {"complex conjugate", {complexOperand}, "y = CONJ(z)", 1},
        {"complex sign", {complexOperand}, "y = SIGN(z)", 2},
        {"complex draws", {complexOperand}, "y = RAND(z)", 2},
        {"text of an array", {"x = 1 .. 2 LEN " + N(30000000)}, "WRITE y x", 4, "\"\""},
        {"identity", {}, "y = IDENT(" + S(20000) + ")", 1},
        {"remainder of huge values", {"x = (1 .. 2 LEN " + N(4000000) + ") * 1e300"}, "y = x MOD 0.37", 10},
    };
    return calls;
}

// Statements that write an existing variable, or copy one whole, for
// tavrun's SIGINT table: long strings written masked, through indexes and
// appended, a masked assignment of many long strings, a transform in place
// and of a copy, and copies of large arrays.
inline const std::vector<TavLongBuiltin>& tavLargeWritingStatements() {
    const auto N = tavCount;
    const auto S = tavSide;
    const std::vector<std::string> longStrings = {"big = \"a\"", "FOR i = 1 TO 13 DO big = big & big", "s[" + N(200000) + "] : \"ab\"",
                                                  "u = 1 .. 2 LEN " + N(200000), "m = u > 0",
                                                  "k = 1 .. " + N(200000) + " LEN " + N(200000)};
    static const std::vector<TavLongBuiltin> calls = {
        {"masked long strings", longStrings, "WHERE m s = big", 1},
        {"indexed long strings", longStrings, "s[k] = big", 1},
        {"appended long strings", longStrings, "s &= big", 1},
        {"masked many long strings",
         {"big = \"a\"", "FOR i = 1 TO 11 DO big = big & big", "t[" + N(600000) + "] : \"ab\"", "t = t & big",
          "s[" + N(600000) + "] : \"cd\"", "u = 1 .. 2 LEN " + N(600000), "m = u > 0"},
         "WHERE m s = t",
         1},
        {"transform statement", {"m = IDENT(" + S(8192) + ") * (1 + 1i) + 1"}, "FFT(m)", 3},
        {"transform of a matrix", {"m = IDENT(" + S(8192) + ") * (1 + 1i) + 1"}, "y = FFT(m)", 3},
        {"copy of reals", {"x = 1 .. 2 LEN " + N(100000000)}, "y = x", 1},
        {"copy of strings",
         {"u = 1 .. 1 LEN " + N(20000000), "s = NUMTOSTR(RAND(u))"},
         "y = s",
         1,
         "\"seven\""},
    };
    return calls;
}

// The program's lines: the operands, y's value, "started", the call, "done".
// The call is on line lines.size() - 1 (from 1).
inline std::vector<std::string> tavLongBuiltinProgram(const TavLongBuiltin& c) {
    std::vector<std::string> lines = c.operands;
    lines.push_back("y = " + c.before);
    lines.push_back("PRINTLN \"started\"");
    lines.push_back(c.call);
    lines.push_back("PRINTLN \"done \", LENGTH(y)");
    return lines;
}
