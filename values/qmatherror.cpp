#include "values/qmatherror.h"

#include "values/qextmath.h"
#include "values/qruntimeerror.h"

#include <cfloat>
#include <cmath>

int32_t gMathErrorCell = 0;

namespace {

template <class Record> int handle(Record* e) {
    switch (e->type) {
    case MATH_OVERFLOW: gMathErrorCell = RTE_NUMERIC_OVERFLOW; break;
    case MATH_UNDERFLOW: e->retval = 0; break;
    default: gMathErrorCell = RTE_NUMERIC_ERROR; break;
    }
    return 1;
}

template <class T, class Record> T report(int32_t type, const char* name, T a, T b, T value) {
    Record e{type, name, a, b, value};
    if constexpr (sizeof(T) == sizeof(double)) mathErrorHandler(&e);
    else mathErrorHandlerLong(&e);
    return e.retval;
}

// A negative odd integer: the sign of a zero base survives in the pole.
template <class T> bool negativeOddInteger(T y) { return std::floor(y) == y && std::fmod(y, T(2)) == T(-1); }

template <class T, class Record> T checkedPow(const char* name, T x, T y, T smallest) {
    if (x == 0 && y < 0) {
        const T pole = std::signbit(x) && negativeOddInteger(y) ? -HUGE_VALL : HUGE_VALL;
        return report<T, Record>(MATH_SINGULARITY, name, x, y, pole);
    }
    // The powers from IEEE arithmetic (qextmath.h): the C library's powl
    // runs on the x87 unit's transcendental instructions, and it picks its
    // pow by the processor's features.
    T r;
    if constexpr (sizeof(T) == sizeof(double)) r = qExtPow(x, y);
    else r = qLdPow(x, y);
    if (std::isnan(r) && !std::isnan(x) && !std::isnan(y)) return report<T, Record>(MATH_DOMAIN, name, x, y, r);
    if (std::isinf(r) && std::isfinite(x) && std::isfinite(y)) return report<T, Record>(MATH_OVERFLOW, name, x, y, r);
    if (r != 0 && std::fabs(r) < smallest) return report<T, Record>(MATH_UNDERFLOW, name, x, y, r);
    return r;
}

}  // namespace

int mathErrorHandler(qMathException* e) { return handle(e); }
int mathErrorHandlerLong(qMathExceptionLong* e) { return handle(e); }

double qMathPow(double x, double y) { return checkedPow<double, qMathException>("pow", x, y, DBL_MIN); }

long double qMathPowLong(long double x, long double y) {
    return checkedPow<long double, qMathExceptionLong>("powl", x, y, LDBL_MIN);
}

double qMathLog(double x) {
    if (x == 0) return report<double, qMathException>(MATH_SINGULARITY, "log", x, 0.0, -HUGE_VAL);
    // The extended logarithm rounded (qextmath.h), not the C library's
    // log, which it picks by the processor's features.
    const double l = static_cast<double>(qExtLn(x));
    if (x < 0) return report<double, qMathException>(MATH_DOMAIN, "log", x, 0.0, l);
    return l;
}
