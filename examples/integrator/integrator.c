/* A user library for the integrator example: composite Simpson rule over a
   function the program hands in. Build with CMake (target `integrator`);
   the program finds libintegrator.so through the library search path. */
#include <stdint.h>

typedef double (*integrand)(double x);

/* n intervals (made even), a to b. */
double simpson(integrand f, double a, double b, int32_t n) {
    if (n < 2) n = 2;
    if (n % 2) ++n;
    const double h = (b - a) / n;
    double s = f(a) + f(b);
    for (int32_t i = 1; i < n; ++i) s += f(a + i * h) * (i % 2 ? 4 : 2);
    return s * h / 3;
}
