/* The floor under a run that fills fresh memory: the time this machine takes
 * to map N MiB anew and write it once, page by page, as a program's first
 * statements meet their arrays' blocks - advised for transparent huge pages
 * (as the allocation point advises every large block and the heap) and not
 * advised (4 KiB faults). bench/memory_budget_bench.sh sets it beside the
 * runs that end at the memory budget: what is left of a run's time above
 * this is its own work.
 *
 * On a virtual machine the figure depends on the host: memory the guest has
 * not used for a while (or that the host took back) is slower to touch than
 * memory just freed. The best and the worst of the rounds are both printed.
 *
 * usage: cc -O2 -o fresh_touch fresh_touch.c && ./fresh_touch MIB [ROUNDS]
 * prints: MIB advised_best advised_worst plain_best plain_worst (seconds) */
#define _GNU_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* One fresh mapping of `bytes`, written once every 4 KiB, then given back;
 * the seconds the writing took (-1 when the mapping fails). */
static double touchOnce(size_t bytes, int advise) {
    const size_t huge = (size_t)2 << 20;
    char* p = mmap(NULL, bytes + huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return -1;
    char* start = (char*)(((uintptr_t)p + huge - 1) & ~(uintptr_t)(huge - 1));
    if (advise) madvise(start, bytes, MADV_HUGEPAGE);
    const double t0 = now();
    for (size_t i = 0; i < bytes; i += 4096) start[i] = 1;
    const double t1 = now();
    munmap(p, bytes + huge);
    return t1 - t0;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s MIB [ROUNDS]\n", argv[0]);
        return 2;
    }
    const size_t mib = (size_t)strtoul(argv[1], NULL, 10);
    const int rounds = argc > 2 ? atoi(argv[2]) : 3;
    double best[2] = {1e9, 1e9}, worst[2] = {0, 0};
    for (int r = 0; r < rounds; ++r) {
        for (int advise = 1; advise >= 0; --advise) {
            const double t = touchOnce(mib << 20, advise);
            if (t < 0) return 1;
            if (t < best[advise]) best[advise] = t;
            if (t > worst[advise]) worst[advise] = t;
        }
    }
    printf("%zu %.3f %.3f %.3f %.3f\n", mib, best[1], worst[1], best[0], worst[0]);
    return 0;
}
