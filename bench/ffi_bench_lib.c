/* The user library the bridge benchmark calls: a two-double function, a
   look at the first element of a DOUBLE and of an INT array, and a loop
   that calls a callback n times. */
#include <stdint.h>

double add2(double a, double b) { return a + b; }
double first(const double* v, int32_t n) { return n > 0 ? v[0] : 0; }
int32_t first_int(const int32_t* v, int32_t n) { return n > 0 ? v[0] : 0; }
typedef double (*fx)(double);
double call_many(fx f, int32_t n) {
    double s = 0;
    for (int32_t i = 0; i < n; ++i) s += f((double)(i % 7));
    return s;
}
