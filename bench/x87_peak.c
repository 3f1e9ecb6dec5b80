/* This machine's x87 multiply-add peak on one core, for the LU row of
 * bench/speed_table.sh: a dot product of 80-bit values with four
 * independent accumulators (more would not fit the eight registers of the
 * x87 stack beside the two loaded values, and spill) (fmul and faddp, as gcc -O2 compiles long double
 * arithmetic on x86-64), over vectors that stay in the first-level cache,
 * repeated; the best of a few runs, timed by the thread's own processor
 * time so that other work on a busy machine does not count. Prints the x87 operations (a
 * multiply and an add each count one) per second.
 *
 * usage: cc -O2 -o x87_peak x87_peak.c && ./x87_peak */
#include <stdio.h>
#include <time.h>

#define N 512
#define REPS 20000

static long double a[N], b[N];

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

/* Kept out of line and opaque, so that the compiler can neither fold nor
 * hoist the repetitions. */
__attribute__((noipa)) static long double dot(const long double* x, const long double* y) {
    long double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (int i = 0; i < N; i += 4) {
        s0 += x[i] * y[i];
        s1 += x[i + 1] * y[i + 1];
        s2 += x[i + 2] * y[i + 2];
        s3 += x[i + 3] * y[i + 3];
    }
    return (s0 + s1) + (s2 + s3);
}

int main(void) {
    for (int i = 0; i < N; ++i) {
        a[i] = 1.0L + i * 1e-6L;
        b[i] = 1.0L - i * 1e-6L;
    }
    double best = 1e300;
    long double sink = 0;
    for (int round = 0; round < 7; ++round) {
        const double t0 = now();
        for (int r = 0; r < REPS; ++r) sink += dot(a, b);
        const double t = now() - t0;
        if (t < best) best = t;
    }
    /* A multiply and an add per element. */
    printf("%.6g\n", 2.0 * N * REPS / best);
    return sink == 0 ? 1 : 0;
}
