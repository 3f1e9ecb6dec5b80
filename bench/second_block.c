/* The floor under a statement that keeps its variable's old value until it
 * ends: the time this machine takes for y = y * 3 over N reals written in
 * place, against the same written into a second block each time (the old
 * one read, the new one written: the blocks take turns, as a variable's
 * record and the block freed by the statement before it do), with plain
 * stores and with streaming stores (which do not read the destination's
 * lines first), the blocks on huge pages. What a fresh record costs above in-place writing on this
 * machine is at least the difference; tavrun's figures are in
 * bench/statement_write_bench.sh.
 *
 * usage: cc -O3 -o second_block second_block.c && ./second_block [N] [ROUNDS]
 * prints the milliseconds of one pass, the best of the rounds, per form. */
#define _GNU_SOURCE
#include <emmintrin.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

int main(int argc, char** argv) {
    const size_t n = argc > 1 ? (size_t)atol(argv[1]) & ~(size_t)1 : 5000000;
    const int rounds = argc > 2 ? atoi(argv[2]) : 5;
    const int passes = 40;
    /* On huge pages, as tavrun's large blocks are. */
    const size_t huge = (size_t)2 << 20, bytes = (n * sizeof(double) + huge - 1) & ~(huge - 1);
    double* a = aligned_alloc(huge, bytes);
    double* b = aligned_alloc(huge, bytes);
    if (!a || !b) return 1;
    madvise(a, bytes, MADV_HUGEPAGE);
    madvise(b, bytes, MADV_HUGEPAGE);
    for (size_t i = 0; i < n; ++i) a[i] = b[i] = 1.0 + (double)i * 1e-9;
    double best[3] = {1e9, 1e9, 1e9};
    for (int r = 0; r < rounds; ++r) {
        double t = now();
        for (int k = 0; k < passes; ++k)
            for (size_t i = 0; i < n; ++i) a[i] *= 3;
        double s = (now() - t) / passes;
        if (s < best[0]) best[0] = s;
        t = now();
        for (int k = 0; k < passes; ++k) {
            const double* from = (k & 1) ? b : a;
            double* to = (k & 1) ? a : b;
            for (size_t i = 0; i < n; ++i) to[i] = from[i] * 3;
        }
        s = (now() - t) / passes;
        if (s < best[1]) best[1] = s;
        t = now();
        for (int k = 0; k < passes; ++k) {
            const double* from = (k & 1) ? b : a;
            double* to = (k & 1) ? a : b;
            const __m128d three = _mm_set1_pd(3);
            for (size_t i = 0; i < n; i += 2) _mm_stream_pd(to + i, _mm_mul_pd(_mm_load_pd(from + i), three));
            _mm_sfence();
        }
        s = (now() - t) / passes;
        if (s < best[2]) best[2] = s;
    }
    printf("%zu reals: in place %.2f ms, second block %.2f ms, second block streaming %.2f ms\n", n,
           best[0] * 1e3, best[1] * 1e3, best[2] * 1e3);
    free(a);
    free(b);
    return 0;
}
