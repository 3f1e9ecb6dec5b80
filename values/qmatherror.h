// The math-error cell and the two math-error handlers: how a fault that a
// maths-library function reports (a domain error, a pole, an overflow, an
// underflow) becomes a run-time error code instead of a trap or a message.
//
// The C library of this platform reports such faults through errno and the
// floating-point status flags, with no handler of its own to replace. The
// library calls whose faults the language defines go through the checked
// functions below, which recognise the fault from the arguments and the
// result and hand the handler the same exception record a replaceable
// maths-error handler would get. The interpreter clears the cell before an
// instruction that computes, and copies a non-zero cell into the error code
// after it, before it reads the status flags (a flag overrides the cell).
// Leans on values/qruntimeerror.h only.
#pragma once

#include <cfenv>
#include <cstdint>

// The status flags that make an error: overflow, division by zero and an
// invalid operation (a stack fault of the x87 unit comes with the last).
// Inexact, underflow and denormal make none; nearly every result of a
// function is inexact, so they are left up rather than cleared after each.
constexpr int kFpFaultFlags = FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID;

// The fault flags that are up, in the SSE or the x87 status, read in place
// (fetestexcept is a library call, and a scalar built-in asks after every
// call). The three flags have the same bits in both status words.
inline int qFpFaultFlags() {
#if defined(__x86_64__) || defined(__i386__)
    const unsigned sse = __builtin_ia32_stmxcsr();
    unsigned short x87;
    __asm__ volatile("fnstsw %0" : "=am"(x87));
    return static_cast<int>((sse | x87) & kFpFaultFlags);
#else
    return std::fetestexcept(kFpFaultFlags);
#endif
}

// The kinds of fault of the exception record.
enum qMathFault : int32_t {
    MATH_DOMAIN = 1,
    MATH_SINGULARITY = 2,
    MATH_OVERFLOW = 3,
    MATH_UNDERFLOW = 4,
    MATH_TOTAL_LOSS = 5,
    MATH_PARTIAL_LOSS = 6,
};

// The exception record of a function with double results, and of one with
// long double results.
struct qMathException {
    int32_t type;
    const char* name;
    double arg1;
    double arg2;
    double retval;
};
struct qMathExceptionLong {
    int32_t type;
    const char* name;
    long double arg1;
    long double arg2;
    long double retval;
};

// The math-error cell: 0 while no library fault is pending, else the code
// the handler set (1 "Numeric overflow", 4 "Numeric error"). One cell for
// the whole process, meaningful between the clearing and the reading by one
// instruction.
extern int32_t gMathErrorCell;
inline int32_t& qMathErrorCell() { return gMathErrorCell; }

// Overflow sets the cell to 1 and leaves the return value; underflow sets
// the return value to 0 and leaves the cell; every other fault sets the cell
// to 4. Both always return 1 (the fault is handled).
int mathErrorHandler(qMathException* e);
int mathErrorHandlerLong(qMathExceptionLong* e);

// Library functions whose faults go to the handler. Each gives what the
// handler leaves as the return value. A pole (a zero base with a negative
// exponent, the logarithm of zero) is recognised before the call, so it
// raises no division-by-zero flag: it is the handler's fault alone.
double qMathPow(double x, double y);
long double qMathPowLong(long double x, long double y);
double qMathLog(double x);
