#!/bin/sh
# The element functions of real arrays, MAX, MIN and the masked assignment
# of WHERE on 10^7 elements against numpy, and the scalar loop
# s = s + SIN(i*0.001) over 10^7 steps against Lua 5.4, with a table of
# times and ratios at the end.
# The peers run round by round (ROUNDS, default 3): each round runs one
# tavrun program that times every operation, then one numpy program that
# times the same operations, then the scalar loop in tavrun and in Lua, so
# that a busy machine slows them alike; the best of all rounds counts.
# Array operations are timed inside the process (tavrun's CLOCK, numpy's
# perf_counter), the best of REPS (2) runs a round, after the operands are
# made, so that start-up and set-up stay out. The scalar loop is timed as a
# whole process with a set-up run (the same program on n = 1) taken off.
# numpy's element functions run on one thread whatever its BLAS (named in
# the header with its thread count); Tavoret's on large arrays on its
# default threads (one per core), and once a round with --threads=1 (the
# "1 thread" column). The ratio is Tavoret's default against numpy.
# A missing Lua or numpy shows "-" in its column (bench/speed_vs_peers.sh
# installs them).
#
# usage: bench/elementfn_vs_numpy.sh [release build dir] [function...]
#   The build dir defaults to build/release; tavrun is built there (gcc
#   Release, TAV_BENCH=ON) when missing. Naming functions (EXP LN ...) runs
#   only those. ROUNDS=n, REPS=n.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
[ $# -gt 0 ] && shift
only="$*"
rounds=${ROUNDS:-3}
reps=${REPS:-2}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$here/bench/peers.sh"
command -v bc >/dev/null 2>&1 || need bc bc

py=/usr/bin/python3
numpy=yes
{ [ -x "$py" ] && "$py" -c 'import numpy' 2>/dev/null; } || numpy=no
lua=$(command -v lua5.4 || true)

tavrun="$build/apps/tavrun"
[ -x "$tavrun" ] || release_build "$build" tavrun

wanted() { [ -z "$only" ] || echo " $only " | grep -q " $1 "; }

# Block marks: two bytes per nesting level; F first line of a block, M a line
# inside it, L its last line.
F=$(printf '\020\024'); M=$(printf '\020\022'); L=$(printf '\020\025')

# Operands of 10^7 points inside each function's real domain, made once in
# each program.
N=10000000
cat > "$tmp/el.tav" <<TAV
OUTPREC 12
w = -20 .. 20 LEN $N
x = -700 .. 700 LEN $N
u = 0.001 .. 1000 LEN $N
v = -0.999 .. 0.999 LEN $N
g = 1.001 .. 1000 LEN $N
m = SIN(x * 1000) > 0
y = x * 0
TAV
cat > "$tmp/el.py" <<PY
import ctypes, os, time
import numpy as np
reps = $reps
w = np.linspace(-20, 20, $N)
x = np.linspace(-700, 700, $N)
u = np.linspace(0.001, 1000, $N)
v = np.linspace(-0.999, 0.999, $N)
g = np.linspace(1.001, 1000, $N)
# WHERE: a mask with no pattern a branch could learn (the sign of a fast
# sine); numpy's masked copy into an existing array is the same operation.
m = np.sin(x * 1000) > 0
y = x * 0
def op(key, f):
    best = 1e12
    for r in range(reps):
        t = time.perf_counter()
        f()
        best = min(best, time.perf_counter() - t)
    print(key, best)
PY
: > "$tmp/targets"

# arrayop <label> <tav statement> <numpy expression> <target ratio>
arrayop() {
    wanted "$1" || return 0
    printf 'bt = 1e12\nFOR r = 1 TO %d\n%st = CLOCK\n%s%s\n%st = CLOCK - t\n%sIF t < bt THEN bt = t\nPRINTLN "%s ", bt / 1000\n' \
        "$reps" "$F" "$M" "$2" "$M" "$L" "$1" >> "$tmp/el.tav"
    printf 'op("%s", lambda: %s)\n' "$1" "$3" >> "$tmp/el.py"
    echo "$1 $4" >> "$tmp/targets"
}
# fn <KEYWORD> <operand> <numpy expression of @>
fn() {
    arrayop "$1" "y1 = $1($2)" "$(echo "$3" | sed "s/@/$2/g")" 3
}
fn SQRT u "np.sqrt(@)"
fn LN u "np.log(@)"
fn LOG10 u "np.log10(@)"
fn EXP x "np.exp(@)"
fn SIN w "np.sin(@)"
fn COS w "np.cos(@)"
fn TAN w "np.tan(@)"
fn COT w "1 / np.tan(@)"
fn SEC w "1 / np.cos(@)"
fn CSC w "1 / np.sin(@)"
fn ASIN v "np.arcsin(@)"
fn ACOS v "np.arccos(@)"
fn ATAN w "np.arctan(@)"
fn ACOT w "np.arctan(1 / @)"
fn SINH w "np.sinh(@)"
fn COSH w "np.cosh(@)"
fn TANH w "np.tanh(@)"
fn COTH w "1 / np.tanh(@)"
fn SECH w "1 / np.cosh(@)"
fn CSCH w "1 / np.sinh(@)"
fn ASINH w "np.arcsinh(@)"
fn ACOSH g "np.arccosh(@)"
fn ATANH v "np.arctanh(@)"
fn ACOTH g "np.arctanh(1 / @)"
arrayop ATAN2 "y1 = ATAN2(v, w)" "np.arctan2(v, w)" 3
arrayop MAX "y2 = MAX(x)" "np.max(x)" 1.5
arrayop MIN "y2 = MIN(x)" "np.min(x)" 1.5
arrayop WHERE "WHERE m y = x" "np.copyto(y, x, where=m)" 1.5
cat >> "$tmp/el.py" <<'PY'
# Which BLAS the process loaded and how many threads it runs.
blas, threads = "unknown", "?"
with open("/proc/self/maps") as maps:
    for line in maps:
        path = line.split()[-1]
        if "blas" in os.path.basename(path) and ".so" in path:
            blas = os.path.realpath(path)
            break
try:
    lib = ctypes.CDLL(blas)
    threads = str(lib.openblas_get_num_threads())
except (OSError, AttributeError):
    pass
print("blas", os.path.basename(blas), threads)
PY

# The scalar loop, and its set-up run on n = 1.
sinloop=no
if wanted SINLOOP; then
    sinloop=yes
    for n in $N 1; do
        printf 's = 0\nFOR i = 1 TO %d DO s = s + SIN(i*0.001)\nPRINTLN s\n' "$n" > "$tmp/sin.$n.tav"
        printf 'local s = 0\nfor i = 1, %d do s = s + math.sin(i*0.001) end\nprint(s)\n' "$n" > "$tmp/sin.$n.lua"
    done
fi

# --- the rounds ---------------------------------------------------------------
r=0
while [ "$r" -lt "$rounds" ]; do
    r=$((r + 1))
    echo "round $r of $rounds ..." >&2
    if [ -s "$tmp/targets" ]; then
        "$tavrun" "$tmp/el.tav" >> "$tmp/a.tav" 2> "$tmp/a.tav.err" ||
            { echo "tavrun: the array program failed" >&2; head -3 "$tmp/a.tav.err" >&2; }
        "$tavrun" --threads=1 "$tmp/el.tav" >> "$tmp/a.tav1" 2> /dev/null || true
        [ "$numpy" = no ] || "$py" "$tmp/el.py" >> "$tmp/a.np" 2> /dev/null || true
    fi
    if [ "$sinloop" = yes ]; then
        for n in $N 1; do
            once "tav_sin.$n" "$tavrun" "$tmp/sin.$n.tav"
            [ -z "$lua" ] || once "lua_sin.$n" "$lua" "$tmp/sin.$n.lua"
        done
    fi
done

# --- the table ----------------------------------------------------------------
arr() { [ -s "$tmp/a.$2" ] && awk -v k="$1" '$1 == k { print $2 }' "$tmp/a.$2" | sort -g | head -1 || true; }
compute() {
    full=$(bestof "$1.$N"); base=$(bestof "$1.1")
    if [ "$full" = fail ] || [ "$base" = fail ]; then echo -; else echo "$full - $base" | bc -l; fi
}
[ "$numpy" = yes ] || echo "numpy is missing (python3-numpy): its column shows -" >&2
[ -n "$lua" ] || echo "lua5.4 is missing: its column shows -" >&2
echo
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg) at the end; $rounds rounds, each peer once a round, best of $reps runs a round; best round counts"
if [ "$numpy" = yes ]; then
    echo "numpy $("$py" -c 'import numpy; print(numpy.__version__)'): BLAS $(awk '$1 == "blas" { print $2; exit }' "$tmp/a.np" 2>/dev/null) with $(awk '$1 == "blas" { print $3; exit }' "$tmp/a.np" 2>/dev/null) threads (its element functions run on one)"
fi
printf '\n%-18s %11s %9s  %-8s %11s  %8s  %s\n' operation "tavrun s" "1 thread" peer "peer s" ratio target
while read -r key target; do
    t=$(arr "$key" tav); t1=$(arr "$key" tav1); p=$(arr "$key" np)
    echo "$key ${t:--} numpy ${p:--} $target ${t1:--}"
done < "$tmp/targets" > "$tmp/rows"
if [ "$sinloop" = yes ]; then
    l=-
    [ -z "$lua" ] || l=$(compute lua_sin)
    echo "s=s+SIN(i*0.001) $(compute tav_sin) lua5.4 $l 2.5 -" >> "$tmp/rows"
fi
awk 'NF == 6 {
    t = ($2 == "-") ? "fail" : sprintf("%.4f", $2)
    t1 = ($6 == "-") ? "-" : sprintf("%.4f", $6)
    p = ($4 == "-") ? "-" : sprintf("%.4f", $4)
    ratio = (t == "fail" || p == "-" || $4 + 0 <= 0) ? "-" : sprintf("%.2f", $2 / $4)
    printf "%-18s %11s %9s  %-8s %11s  %8s  <= %s\n", $1, t, t1, $3, p, ratio, $5
}' "$tmp/rows"
