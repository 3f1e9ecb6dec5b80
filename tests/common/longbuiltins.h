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
