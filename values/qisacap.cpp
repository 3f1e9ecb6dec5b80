/*
 * Two lane counts, each worked out once per process and then kept: the cap from the environment
 * and what the processor offers. Neither is limited by the other.
 */
#include "values/qisacap.h"

#include <cstdlib>
#include <cstring>

namespace {
struct Cap {
    int lanes;
    const char* name;
};

const Cap& cap() {
    static const Cap c = [] {
        const char* v = std::getenv("TAV_ISA");
        if (v && std::strcmp(v, "scalar") == 0) return Cap{1, "scalar"};
        if (v && std::strcmp(v, "avx2") == 0) return Cap{4, "avx2"};
        if (v && std::strcmp(v, "avx512") == 0) return Cap{8, "avx512"};
        // The comparison is case-sensitive, so "AVX2" lands here too, with no cap and no name.
        return Cap{8, nullptr};
    }();
    return c;
}
}  // namespace

int qIsaCapLanes() { return cap().lanes; }
const char* qIsaCapName() { return cap().name; }

int qIsaMachineLanes() {
    static const int lanes = [] {
#if defined(__x86_64__) || defined(_M_X64)
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("fma")) return 8;
        // AVX2 without the fused multiply-add falls through to 1.
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return 4;
#endif
        return 1;
    }();
    return lanes;
}
