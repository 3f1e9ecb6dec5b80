/* This machine's x87 multiply-add peak on one core, for the LU row of
 * bench/speed_table.sh: a dot product with four independent 80-bit
 * accumulators (more would not fit the eight registers of the x87 stack
 * beside the two loaded values, and spill) (fmul and faddp, as gcc -O2
 * compiles long double arithmetic on x86-64), over vectors that stay in the
 * first-level cache, repeated; the best of a few runs, timed by the thread's
 * own processor time so that other work on a busy machine does not count.
 * Prints the x87 operations (a multiply and an add each count one) per
 * second.
 *
 * The dot product runs twice: on 80-bit operands (fldt) and on 64-bit ones
 * (fldl and fmull, widened exactly as they load), and the faster counts.
 * Where 80-bit loads are cheap the first shows the arithmetic; where they
 * are slow (on AMD Zen an fldt issues only every four cycles or so, a
 * quarter of the unit's multiply and add rate) it shows the loads, and the
 * second the arithmetic: the peak is what the unit's multiplies and adds
 * do, whatever feeds them.
 *
 * usage: cc -O2 -o x87_peak x87_peak.c && ./x87_peak
 *        ./x87_peak -v   also prints each form's rate (to stderr) */
#include <stdio.h>
#include <string.h>
#include <time.h>

#define N 512
#define REPS 20000

static long double a[N], b[N];
static double ad[N], bd[N];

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

/* The same arithmetic, the operands widened from doubles as they load. */
__attribute__((noipa)) static long double dotd(const double* x, const double* y) {
    long double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (int i = 0; i < N; i += 4) {
        s0 += (long double)x[i] * y[i];
        s1 += (long double)x[i + 1] * y[i + 1];
        s2 += (long double)x[i + 2] * y[i + 2];
        s3 += (long double)x[i + 3] * y[i + 3];
    }
    return (s0 + s1) + (s2 + s3);
}

static long double sink = 0;

/* x87 operations per second of one form, the best of a few runs. */
static double rate(int wide) {
    double best = 1e300;
    for (int round = 0; round < 7; ++round) {
        const double t0 = now();
        for (int r = 0; r < REPS; ++r) sink += wide ? dot(a, b) : dotd(ad, bd);
        const double t = now() - t0;
        if (t < best) best = t;
    }
    /* A multiply and an add per element. */
    return 2.0 * N * REPS / best;
}

int main(int argc, char** argv) {
    for (int i = 0; i < N; ++i) {
        ad[i] = 1.0 + i * 1e-6;
        bd[i] = 1.0 - i * 1e-6;
        a[i] = ad[i];
        b[i] = bd[i];
    }
    const double wide = rate(1), narrow = rate(0);
    if (argc > 1 && strcmp(argv[1], "-v") == 0)
        fprintf(stderr, "80-bit operands %.6g, 64-bit operands %.6g\n", wide, narrow);
    printf("%.6g\n", wide > narrow ? wide : narrow);
    return sink == 0 ? 1 : 0;
}
