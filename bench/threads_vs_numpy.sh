#!/bin/sh
# The kernels of the worker threads next to numpy, on one thread and on all
# cores: the matrix product of 1000 by 1000, LINSOL, INV and DET of 1000,
# the addition of two arrays of 10^7 elements, and MAX and WHERE of 10^7. Tavoret's figures come
# from bench/threads_bench (Google Benchmark, the best of the repetitions),
# numpy's from the best of as many runs of each operation; both in wall
# time. numpy runs once with its BLAS held to one thread
# (OPENBLAS_NUM_THREADS, OMP_NUM_THREADS) and once as it comes; the table
# says which BLAS Debian's numpy loaded and how many threads it had.
# Also: the row-by-row product the blocked one replaced, and LINSOL with a
# stop poll installed (as a run has one) against none.
#
# usage: bench/threads_vs_numpy.sh [release build dir]
#   The build dir defaults to build/release; threads_bench is built there
#   (gcc Release, TAV_BENCH=ON) when missing. ROUNDS sets the rounds (3),
#   REPS the repetitions a round (3).
#   A machine shared with other work makes every figure, the threaded ones
#   above all, slower than the machine is.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
rounds=${ROUNDS:-3}
reps=${REPS:-3}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$here/bench/peers.sh"

# Debian's numpy lives with Debian's python, whatever python3 is first on PATH.
py=/usr/bin/python3
[ -x "$py" ] || need python3 python3
"$py" -c 'import numpy' 2>/dev/null || need /nonexistent python3-numpy
need_openblas

bench="$build/bench/threads_bench"
[ -x "$bench" ] || release_build "$build" threads_bench

# name,iterations,real_time,cpu_time,time_unit,...: the min rows of every
# round, in seconds, the least of them.
tav() {
    awk -F, -v want="\"$1_min\"" '$1 == want {
        t = $3; u = $5; gsub(/"/, "", u)
        if (u == "ms") t /= 1e3; else if (u == "us") t /= 1e6; else if (u == "ns") t /= 1e9
        if (best == "" || t < best) best = t }
        END { if (best != "") printf("%.4f", best) }' "$tmp/tav.csv"
}

cat > "$tmp/np.py" <<'PY'
import ctypes, os, sys, time
import numpy as np

reps = int(sys.argv[1])
n = 1000
rng = np.random.default_rng(1)
a = rng.uniform(-1, 1, (n, n))
b = rng.uniform(-1, 1, (n, n))
# As the Tavoret benchmark: a diagonal of 10 added (and, for DET, rows
# scaled so that the determinant stays finite).
s = a + 10 * np.eye(n)
d = s / 10
v = np.ones(n)
x = rng.uniform(size=10**7)
y = rng.uniform(size=10**7)
# As the Tavoret benchmark: a ramp, and a mask without a pattern.
ramp = np.linspace(-700, 700, 10**7)
mask = np.sin(ramp * 1000) > 0
out = np.zeros(10**7)

def best(f):
    t = []
    for _ in range(reps):
        t0 = time.perf_counter()
        f()
        t.append(time.perf_counter() - t0)
    return min(t)

print("product %.4f" % best(lambda: a @ b))
print("linsol %.4f" % best(lambda: np.linalg.solve(s, v)))
print("inv %.4f" % best(lambda: np.linalg.inv(s)))
print("det %.4f" % best(lambda: np.linalg.det(d)))
print("add %.4f" % best(lambda: x + y))
print("max %.4f" % best(lambda: np.max(ramp)))
print("where %.4f" % best(lambda: np.copyto(out, ramp, where=mask)))

# Which BLAS the process loaded, and its thread count where it tells.
blas, threads = "unknown", "?"
with open("/proc/self/maps") as maps:
    for line in maps:
        path = line.split()[-1]
        if "blas" in os.path.basename(path) and path.endswith((".so", ".so.0", ".so.3")):
            blas = os.path.realpath(path)
            break
try:
    lib = ctypes.CDLL(blas)
    threads = str(lib.openblas_get_num_threads())
    lib.openblas_get_config.restype = ctypes.c_char_p
    blas += " (" + lib.openblas_get_config().decode() + ")"
except (OSError, AttributeError):
    pass
print("blas %s" % blas)
print("threads %s" % threads)
PY
: > "$tmp/tav.csv"
r=0
while [ "$r" -lt "$rounds" ]; do
    r=$((r + 1))
    echo "round $r of $rounds ..." >&2
    "$bench" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
        --benchmark_format=csv 2>/dev/null >> "$tmp/tav.csv"
    OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 "$py" "$tmp/np.py" "$reps" >> "$tmp/np1" 2>/dev/null
    "$py" "$tmp/np.py" "$reps" >> "$tmp/npall" 2>/dev/null
done
# The least of the rounds for a time, the first line for a name.
np() {
    case $1 in
    blas | threads) awk -v k="$1" '$1 == k { sub(/^[^ ]* /, ""); print; exit }' "$2" ;;
    *) awk -v k="$1" '$1 == k { print $2 }' "$2" | sort -g | head -1 ;;
    esac
}

cores=$(nproc)
echo "machine: $cores cores; numpy $("$py" -c 'import numpy; print(numpy.__version__)') with $(np blas "$tmp/npall" | cut -c1-120)"
echo "numpy threads: $(np threads "$tmp/np1") held, $(np threads "$tmp/npall") as it comes; Tavoret: 1 and $cores"
echo
echo "load $(cut -d' ' -f1-3 /proc/loadavg) at the end; $rounds rounds of $reps repetitions, each peer once a round"
echo
printf '%-22s %10s %10s %8s   %10s %10s %8s\n' "seconds (best)" "Tav 1 thr" "numpy 1" "ratio" "Tav all" "numpy all" "ratio"
row() {
    t1=$(tav "$2/1"); ta=$(tav "$2/0")
    n1=$(np "$3" "$tmp/np1"); na=$(np "$3" "$tmp/npall")
    r1=$(echo "scale=2; $t1 / $n1" | bc)
    ra=$(echo "scale=2; $ta / $na" | bc)
    printf '%-22s %10s %10s %8s   %10s %10s %8s\n' "$1" "$t1" "$n1" "${r1}x" "$ta" "$na" "${ra}x"
}
need bc bc
row "product 1000" BM_Product/1000 product
row "LINSOL 1000" BM_Solve/1000 linsol
row "INV 1000" BM_Inverse/1000 inv
row "DET 1000" BM_Determinant/1000 det
row "add 10^7" BM_AddArrays/10000000 add
row "MAX 10^7" BM_MaxArray/10000000 max
row "WHERE 10^7" BM_WhereArray/10000000 where
echo
echo "row-by-row product 1000 (before): $(tav BM_ProductRowLoop/1000) s"
echo "LINSOL 1000 with the stop poll: $(tav BM_SolvePolled/1000/1) s on 1 thread, $(tav BM_SolvePolled/1000/0) s on all"
