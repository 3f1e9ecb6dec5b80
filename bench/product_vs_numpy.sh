#!/bin/sh
# A quick loop of the matrix product of two 1000 by 1000 real matrices,
# p = a * b in a tavrun program, next to numpy's a @ b: Tavoret on one
# thread and on all cores (tavrun --threads), numpy with its BLAS held to
# one thread (OPENBLAS_NUM_THREADS, OMP_NUM_THREADS) and as it comes. The
# four run one after the other, round after round (ROUNDS, default 5), so
# that a busy machine slows them alike; each process times REPS (7)
# products after making its operands (the matrices of speed_table.sh) and
# keeps its best (Tavoret's CLOCK counts milliseconds); the table shows the
# best of the rounds, in seconds of wall time, and the ratios against numpy
# on the same number of threads.
# The load average before and after is printed too: on a machine shared
# with other work the threaded figures are slower than the machine is.
#
# usage: bench/product_vs_numpy.sh [release build dir]
#   The build dir defaults to build/release; tavrun is built there (gcc
#   Release) when missing.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
rounds=${ROUNDS:-5}
reps=${REPS:-7}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$here/bench/peers.sh"

py=/usr/bin/python3
[ -x "$py" ] || need python3 python3
"$py" -c 'import numpy' 2>/dev/null || need /nonexistent python3-numpy
command -v bc >/dev/null 2>&1 || need bc bc
need_openblas
tavrun="$build/apps/tavrun"
[ -x "$tavrun" ] || release_build "$build" tavrun
cores=$(nproc)

# Block marks of the program editor: a FOR's first line, its middle lines
# and its last line.
F=$(printf '\020\024'); M=$(printf '\020\022'); L=$(printf '\020\025')
cat > "$tmp/p.tav" <<TAV
n = 1000
matrix a[n, n] : 0
FOR i = 1 TO n
${F}FOR j = 1 TO n DO a[i, j] = SIN(i * 12.9898 + j * 78.233)
${L}a[i, i] = a[i, i] + 10
b = TRANSPOSE(a)
bt = 1e12
FOR r = 1 TO $reps
${F}t = CLOCK
${M}p = a * b
${M}t = CLOCK - t
${L}IF t < bt THEN bt = t
PRINTLN bt / 1000
TAV
cat > "$tmp/p.py" <<PY
import time
import numpy as np
n = 1000
k = np.arange(1, n + 1, dtype=np.float64)
a = np.sin(k[:, None] * 12.9898 + k[None, :] * 78.233) + 10 * np.eye(n)
b = a.T.copy()
best = 1e12
for r in range($reps):
    t = time.perf_counter()
    p = a @ b
    best = min(best, time.perf_counter() - t)
print(best)
PY

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)  cores: $cores"
for r in $(seq "$rounds"); do
    "$tavrun" --threads 1 "$tmp/p.tav" 2>/dev/null >> "$tmp/tav1"
    "$tavrun" --threads 0 "$tmp/p.tav" 2>/dev/null >> "$tmp/tavn"
    OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 "$py" "$tmp/p.py" >> "$tmp/np1"
    "$py" "$tmp/p.py" >> "$tmp/npn"
done
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
best() { tr -d " " < "$tmp/$1" | sort -g | head -n 1; }
t1=$(best tav1); tn=$(best tavn); n1=$(best np1); nn=$(best npn)
printf '%-22s %10s %10s %8s\n' "product 1000" "Tavoret" "numpy" "ratio"
printf '%-22s %10.4f %10.4f %8.2f\n' "one thread" "$t1" "$n1" "$(echo "$t1 / $n1" | bc -l)"
printf '%-22s %10.4f %10.4f %8.2f\n' "$cores threads" "$tn" "$nn" "$(echo "$tn / $nn" | bc -l)"
