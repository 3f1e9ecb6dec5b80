#!/bin/sh
# The whole speed table of Tavoret against its peers on this machine, with
# the target beside each row:
#   calls s = s + f(i) + g(i, 0.5) (3*10^6) with one-line functions and
#       with g a function with a body (t = a * b / RETURN t + 1), fib(30),
#       s = s + SIN(i*0.001) (10^7)     Tavoret, Lua 5.4, CPython
#   every element function of real arrays (SQRT, LN, LOG10, EXP, the
#       circular and hyperbolic functions and their inverses, ATAN2), MAX,
#       SUM and WHERE of 10^7, FFT of 2^20, the matrix product, LINSOL, INV
#       and DET of 1000                 Tavoret, numpy on one thread, on 4
#                                       threads and on its own count, GNU
#                                       Octave
#   compile 100,000 lines of one-line statements and of a realistic
#       program                         Tavoret against luac5.4 -p
#   this machine's x87 multiply-add peak on one core (bench/x87_peak.c: the
#       faster of a dot product on 80-bit and on 64-bit operands, so that
#       slow 80-bit loads do not pass for the arithmetic's rate) and on all
#       cores (a copy on each core at once: where the cores slow down when
#       all of them work, as on a virtual machine of a shared host, this is
#       below the cores times one core's peak), and the share of them that
#       LINSOL 1000 reaches on one core and on all cores (of both all-core
#       peaks)
#   paginating a document of equations of one size and of mixed inherited
#       10/12-point sizes (equations_document_bench, when built)
# Every peer runs once per round, round after round (ROUNDS, default 5), so
# that a busy machine slows them all alike. Two tables: the medians of the
# rounds (scored) and their minimums.
# Element functions and MAX have two rows: Tavoret on one thread against
# numpy on one, and Tavoret on all cores against threaded numpy. Threaded
# numpy is the faster of its 4-thread and its own-count runs; a row whose
# threaded peer ran slower than the same peer on one thread (OpenBLAS's
# threads collapse on a busy machine) is marked void and not scored.
# SUM adds in order in 80-bit precision by design (numpy adds pairwise in
# doubles): its row is shown, not scored.
# Compute only: the scalar programs and the compile are timed as whole
# processes and a set-up run (the same program on n = 1, or the 300-line
# head of the compiled program) is taken off, for every peer alike; the
# array operations are timed inside each process (CLOCK, perf_counter,
# tic/toc), the best of REPS (2) runs, after the operands are made; MAX,
# a few milliseconds, as 200 runs between two readings of Tavoret's CLOCK
# (whole milliseconds).
# All times are wall times in seconds; ratio = Tavoret / the target's peer.
# The header names the BLAS and the thread count of each peer.
# Octave has no scalar rows (its interpreted loops take minutes at these
# sizes), Lua and CPython no array rows, CPython no compile row (its
# compile of the same lines is a different kind of work: no types, no
# checks): those cells show "-", as does a peer missing from the machine.
#
# usage: bench/speed_table.sh [release build dir]
#   The build dir defaults to build/release; tavrun is built there (gcc
#   Release, TAV_BENCH=ON) when missing. PEERS=install installs missing
#   peers from Debian (lua5.4, python3-numpy, octave). ROUNDS=n, REPS=n,
#   PEER_TIME=cpu (see time1).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
rounds=${ROUNDS:-5}
reps=${REPS:-2}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$here/bench/peers.sh"
command -v bc >/dev/null 2>&1 || need bc bc
need_openblas

tavrun="$build/apps/tavrun"
[ -x "$tavrun" ] || release_build "$build" tavrun

# --- the peers --------------------------------------------------------------
if [ "${PEERS:-}" = install ]; then
    need lua5.4 lua5.4
    need luac5.4 lua5.4
    [ -x /usr/bin/python3 ] && /usr/bin/python3 -c 'import numpy' 2>/dev/null || need /nonexistent python3-numpy
    need octave octave
fi
lua=$(command -v lua5.4 || true)
luac=$(command -v luac5.4 || true)
# Debian's python: CPython itself, and the one Debian's numpy lives with.
py=/usr/bin/python3
[ -x "$py" ] || py=$(command -v python3 || true)
numpy=no
[ -n "$py" ] && "$py" -c 'import numpy' 2>/dev/null && numpy=yes
octave=$(command -v octave || true)
[ -n "$lua" ] || echo "peer missing: Lua 5.4 (apt-get install lua5.4): its column shows -" >&2
[ -n "$luac" ] || echo "peer missing: luac5.4 (apt-get install lua5.4): the compile row's peer shows -" >&2
[ -n "$py" ] || echo "peer missing: CPython (apt-get install python3): its column shows -" >&2
[ "$numpy" = yes ] || echo "peer missing: numpy (apt-get install python3-numpy): its columns show -" >&2
[ -n "$octave" ] || echo "peer missing: GNU Octave (apt-get install octave): its column shows -" >&2
# Thread counts: Tavoret's long kernels take --threads where this tavrun
# has it (then a column on one thread as well); numpy's BLAS once held to
# one thread and once as it comes.
tavthreads=no
"$tavrun" --help 2>&1 | grep -q -- '--threads' && tavthreads=yes

# Block marks: two bytes per nesting level; F first line of a block, M a line
# inside it, L its last line, O a one-line block.
F=$(printf '\020\024'); M=$(printf '\020\022'); L=$(printf '\020\025'); O=$(printf '\020\023')

# --- scalar programs: <row>.<n>.<tav|lua|py> ---------------------------------
# scalar <row> <n> <set-up n>
calls() {
    cat > "$tmp/calls.$1.tav" <<TAV
FUNCTION f(x)
${O}RETURN x * 0.5 + 1
FUNCTION g(x, y)
${O}RETURN x * y - 1
s = 0
FOR i = 1 TO $1 DO s = s + f(i) + g(i, 0.5)
PRINTLN s
TAV
    cat > "$tmp/calls.$1.lua" <<LUA
local function f(x) return x * 0.5 + 1 end
local function g(x, y) return x * y - 1 end
local s = 0
for i = 1, $1 do s = s + f(i) + g(i, 0.5) end
print(s)
LUA
    cat > "$tmp/calls.$1.py" <<PY
def f(x): return x * 0.5 + 1
def g(x, y): return x * y - 1
def main():
    s = 0
    for i in range(1, $1 + 1): s = s + f(i) + g(i, 0.5)
    print(s)
main()
PY
}
callsbody() {
    cat > "$tmp/callsbody.$1.tav" <<TAV
FUNCTION f(x)
${O}RETURN x * 0.5 + 1
FUNCTION g(a, b)
${F}t = a * b
${L}RETURN t + 1
s = 0
FOR i = 1 TO $1 DO s = s + f(i) + g(i, 0.5)
PRINTLN s
TAV
    cat > "$tmp/callsbody.$1.lua" <<LUA
local function f(x) return x * 0.5 + 1 end
local function g(a, b) local t = a * b return t + 1 end
local s = 0
for i = 1, $1 do s = s + f(i) + g(i, 0.5) end
print(s)
LUA
    cat > "$tmp/callsbody.$1.py" <<PY
def f(x): return x * 0.5 + 1
def g(a, b):
    t = a * b
    return t + 1
def main():
    s = 0
    for i in range(1, $1 + 1): s = s + f(i) + g(i, 0.5)
    print(s)
main()
PY
}
fib() {
    cat > "$tmp/fib.$1.tav" <<TAV
FUNCTION fib(n)
${F}IF n < 2 THEN RETURN n
${L}RETURN fib(n - 1) + fib(n - 2)
PRINTLN fib($1)
TAV
    cat > "$tmp/fib.$1.lua" <<LUA
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
print(fib($1))
LUA
    cat > "$tmp/fib.$1.py" <<PY
def fib(n):
    if n < 2: return n
    return fib(n - 1) + fib(n - 2)
print(fib($1))
PY
}
sinloop() {
    printf 's = 0\nFOR i = 1 TO %d DO s = s + SIN(i*0.001)\nPRINTLN s\n' "$1" > "$tmp/sin.$1.tav"
    printf 'local s = 0\nfor i = 1, %d do s = s + math.sin(i*0.001) end\nprint(s)\n' "$1" > "$tmp/sin.$1.lua"
    printf 'import math\ndef main():\n    s = 0\n    for i in range(1, %d + 1): s = s + math.sin(i*0.001)\n    print(s)\nmain()\n' "$1" > "$tmp/sin.$1.py"
}
calls 3000000; calls 1
callsbody 3000000; callsbody 1
fib 30; fib 1
sinloop 10000000; sinloop 1
# A module holds at most 32767 lines: 100,000 lines are four modules of
# 25,000; the set-up run compiles four heads of 300. luac reads the same
# four texts one after the other in one file (luac 5.4.4 given several
# files ends with a double free after parsing them, an exit status that
# would drop its time).
for l in tav lua; do
    for k in 1 2 3 4; do
        awk -v lang=$l -v n=25000 -f "$here/bench/compile_lines.awk" > "$tmp/compile.100000.$k.$l"
        awk -v lang=$l -v n=300 -f "$here/bench/compile_lines.awk" > "$tmp/compile.1.$k.$l"
    done
done
for s in 100000 1; do
    cat "$tmp/compile.$s.1.lua" "$tmp/compile.$s.2.lua" "$tmp/compile.$s.3.lua" "$tmp/compile.$s.4.lua" > "$tmp/compile.$s.lua"
done
# The realistic program (bench/compile_program.awk): four modules of
# 25,000 lines of functions of about 20 lines; its set-up run the four
# 300-line heads.
for l in tav lua; do
    for k in 1 2 3 4; do
        awk -v lang=$l -v n=25000 -v mod=$k -f "$here/bench/compile_program.awk" > "$tmp/program.100000.$k.$l"
        awk -v lang=$l -v n=300 -v mod=$k -f "$here/bench/compile_program.awk" > "$tmp/program.1.$k.$l"
    done
done
for s in 100000 1; do
    cat "$tmp/program.$s.1.lua" "$tmp/program.$s.2.lua" "$tmp/program.$s.3.lua" "$tmp/program.$s.4.lua" > "$tmp/program.$s.lua"
done
cores=$(nproc)
# This machine's x87 multiply-add peak on one core.
x87peak=""
if command -v cc >/dev/null 2>&1 && cc -O2 -o "$tmp/x87_peak" "$here/bench/x87_peak.c" 2>/dev/null; then
    x87peak="$tmp/x87_peak"
else
    echo "no C compiler: the x87 peak row shows -" >&2
fi
eqbench="$build/bench/equations_document_bench"
[ -x "$eqbench" ] || echo "no $eqbench (a TAV_BENCH=ON build): the pagination row shows -" >&2

# --- array operations: one program per peer, "<key> <seconds>" lines ---------
N=10000000
# The element functions: key, operand (w in [-20, 20], x in [-700, 700],
# u in [0.001, 1000], v in [-0.999, 0.999], g in [1.001, 1000]: inside
# each function's real domain), numpy's and Octave's forms of @.
elfns='sqrt u np.sqrt(@) sqrt(@)
ln u np.log(@) log(@)
log10 u np.log10(@) log10(@)
exp x np.exp(@) exp(@)
sin w np.sin(@) sin(@)
cos w np.cos(@) cos(@)
tan w np.tan(@) tan(@)
cot w 1/np.tan(@) cot(@)
sec w 1/np.cos(@) sec(@)
csc w 1/np.sin(@) csc(@)
asin v np.arcsin(@) asin(@)
acos v np.arccos(@) acos(@)
atan w np.arctan(@) atan(@)
acot w np.arctan(1/@) acot(@)
sinh w np.sinh(@) sinh(@)
cosh w np.cosh(@) cosh(@)
tanh w np.tanh(@) tanh(@)
coth w 1/np.tanh(@) coth(@)
sech w 1/np.cosh(@) sech(@)
csch w 1/np.sinh(@) csch(@)
asinh w np.arcsinh(@) asinh(@)
acosh g np.arccosh(@) acosh(@)
atanh v np.arctanh(@) atanh(@)
acoth g np.arctanh(1/@) acoth(@)'
: > "$tmp/el.py"
: > "$tmp/el.m"
echo "$elfns" | while read -r k o npx ox; do
    echo "op(\"$k\", lambda: $(echo "$npx" | sed "s/@/$o/g"))" >> "$tmp/el.py"
    echo "op(\"$k\", @() $(echo "$ox" | sed "s/@/$o/g"), reps);" >> "$tmp/el.m"
done
echo 'op("atan2", lambda: np.arctan2(v, w))' >> "$tmp/el.py"
echo 'op("atan2", @() atan2(v, w), reps);' >> "$tmp/el.m"
tavop() {
    printf 'bt = 1e12\nFOR r = 1 TO %d\n%st = CLOCK\n%s%s\n%st = CLOCK - t\n%sIF t < bt THEN bt = t\nPRINTLN "%s ", bt / 1000\n' \
        "$reps" "$F" "$M" "$2" "$M" "$L" "$1" >> "$tmp/arr.tav"
}
# tavopk <key> <k> <statement>: k runs between two readings of CLOCK, one
# run's time the difference over k, for an operation of a few milliseconds
# that CLOCK's whole milliseconds cannot time alone.
tavopk() {
    printf 'bt = 1e12\nFOR r = 1 TO %d\n%st = CLOCK\n%sFOR rk = 1 TO %d DO %s\n%st = (CLOCK - t) / %d\n%sIF t < bt THEN bt = t\nPRINTLN "%s ", bt / 1000\n' \
        "$reps" "$F" "$M" "$2" "$3" "$M" "$2" "$L" "$1" >> "$tmp/arr.tav"
}
cat > "$tmp/arr.tav" <<TAV
OUTPREC 12
w = -20 .. 20 LEN $N
x = -700 .. 700 LEN $N
u = 0.001 .. 1000 LEN $N
v = -0.999 .. 0.999 LEN $N
g = 1.001 .. 1000 LEN $N
m = SIN(x * 1000) > 0
y = x * 0
fr = 1 .. 1048576 LEN 1048576
f = SIN(fr)
n = 1000
matrix a[n, n] : 0
FOR i = 1 TO n
${F}FOR j = 1 TO n DO a[i, j] = SIN(i * 12.9898 + j * 78.233)
${L}a[i, i] = a[i, i] + 10
b = TRANSPOSE(a)
d = a / 10
rhs = 1 .. n LEN n
TAV
echo "$elfns" | while read -r k o npx ox; do
    tavop "$k" "y1 = $(echo "$k" | tr a-z A-Z)($o)"
done
tavop atan2 "y1 = ATAN2(v, w)"
tavopk max 200 "y2 = MAX(x)"
tavopk sum 2 "y2 = SUM(x)"
tavop fft "yf = FFT(f)"
tavop where "WHERE m y = x"
tavop product "p = a * b"
tavop linsol "z = LINSOL(a, rhs)"
tavop inv "z = INV(a)"
tavop det "z = DET(d)"

cat > "$tmp/arr.py" <<PY
import ctypes, os, time
import numpy as np
reps = $reps
w = np.linspace(-20, 20, $N)
x = np.linspace(-700, 700, $N)
u = np.linspace(0.001, 1000, $N)
v = np.linspace(-0.999, 0.999, $N)
g = np.linspace(1.001, 1000, $N)
m = np.sin(x * 1000) > 0
y = x * 0
f = np.sin(np.linspace(1, 1048576, 1048576))
n = 1000
k = np.arange(1, n + 1, dtype=np.float64)
a = np.sin(k[:, None] * 12.9898 + k[None, :] * 78.233) + 10 * np.eye(n)
b = a.T.copy()
d = a / 10
rhs = np.arange(1, n + 1, dtype=np.float64)
def op(key, f):
    best = 1e12
    for r in range(reps):
        t = time.perf_counter()
        f()
        best = min(best, time.perf_counter() - t)
    print(key, best)
$(cat "$tmp/el.py")
op("max", lambda: np.max(x))
op("sum", lambda: np.sum(x))
op("fft", lambda: np.fft.fft(f))
op("where", lambda: np.copyto(y, x, where=m))
op("product", lambda: a @ b)
op("linsol", lambda: np.linalg.solve(a, rhs))
op("inv", lambda: np.linalg.inv(a))
op("det", lambda: np.linalg.det(d))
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

cat > "$tmp/arr.m" <<OCT
1;
function op(key, f, reps)
  best = 1e12;
  for r = 1:reps
    t = tic; f(); best = min(best, toc(t));
  end
  printf("%s %.6f\n", key, best);
end
reps = $reps;
w = linspace(-20, 20, $N);
x = linspace(-700, 700, $N);
u = linspace(0.001, 1000, $N);
v = linspace(-0.999, 0.999, $N);
g = linspace(1.001, 1000, $N);
m = sin(x * 1000) > 0;
y = x * 0;
f = sin(linspace(1, 1048576, 1048576));
n = 1000;
k = (1:n)';
a = sin(k * 12.9898 + k' * 78.233) + 10 * eye(n);
b = a';
d = a / 10;
rhs = (1:n)';
$(cat "$tmp/el.m")
op("max", @() max(x), reps);
op("sum", @() sum(x), reps);
op("fft", @() fft(f), reps);
function y = masked(y, x, m)
  y(m) = x(m);
end
op("where", @() masked(y, x, m), reps);
op("product", @() a * b, reps);
op("linsol", @() a \\ rhs, reps);
op("inv", @() inv(a), reps);
op("det", @() det(d), reps);
blas = "unknown";
try
  blas = strtrim(version("-blas"));
end
printf("blas %s\n", strrep(blas, " ", "_"));
OCT

# --- the rounds ---------------------------------------------------------------
# time1 <file to append to> <command...>: one whole-process wall time.
# PEER_TIME=cpu: the processor time the process and its threads used
# (perf's task clock) instead, steadier on a shared, loaded machine, where
# the wall time also counts the waits for a free core.
time1() {
    out=$1
    shift
    t0=$(now)
    if [ "${PEER_TIME:-wall}" = cpu ]; then
        if perf stat -x, -e task-clock -o "$tmp/last.stat" "$@" > "$tmp/last.out" 2> "$tmp/last.err"; then
            awk -F, '$3 == "task-clock" { printf "%.6f\n", $1 / 1000 }' "$tmp/last.stat" >> "$out"
        else
            echo "failed: $*" >&2
            head -3 "$tmp/last.err" >&2
        fi
        return 0
    fi
    if "$@" > "$tmp/last.out" 2> "$tmp/last.err"; then
        t1=$(now)
        echo "$t1 - $t0" | bc -l >> "$out"
    else
        echo "failed: $*" >&2
        head -3 "$tmp/last.err" >&2
    fi
}
scalar_round() {
    for row in calls callsbody fib sin; do
        case $row in calls|callsbody) n=3000000 ;; fib) n=30 ;; sin) n=10000000 ;; esac
        for s in $n 1; do
            time1 "$tmp/t.$row.$s.tav" "$tavrun" "$tmp/$row.$s.tav"
            [ -z "$lua" ] || time1 "$tmp/t.$row.$s.lua" "$lua" "$tmp/$row.$s.lua"
            [ -z "$py" ] || time1 "$tmp/t.$row.$s.py" "$py" "$tmp/$row.$s.py"
        done
    done
    for s in 100000 1; do
        time1 "$tmp/t.compile.$s.tav" "$tavrun" "$tmp/compile.$s.1.tav" "$tmp/compile.$s.2.tav" \
            "$tmp/compile.$s.3.tav" "$tmp/compile.$s.4.tav"
        [ -z "$luac" ] || time1 "$tmp/t.compile.$s.lua" "$luac" -p "$tmp/compile.$s.lua"
        time1 "$tmp/t.program.$s.tav" "$tavrun" "$tmp/program.$s.1.tav" "$tmp/program.$s.2.tav" \
            "$tmp/program.$s.3.tav" "$tmp/program.$s.4.tav"
        [ -z "$luac" ] || time1 "$tmp/t.program.$s.lua" "$luac" -p "$tmp/program.$s.lua"
    done
    [ -z "$x87peak" ] || "$x87peak" >> "$tmp/x87" 2> /dev/null || true
    # The all-core peak: a copy on every core at once, their rates summed.
    if [ -n "$x87peak" ]; then
        k=0
        while [ $k -lt "$cores" ]; do
            "$x87peak" > "$tmp/x87.copy.$k" 2> /dev/null &
            k=$((k + 1))
        done
        wait
        cat "$tmp"/x87.copy.* | awk '{ s += $1 } END { if (NR > 0) print s }' >> "$tmp/x87all"
        rm -f "$tmp"/x87.copy.*
    fi
}
array_round() {
    "$tavrun" "$tmp/arr.tav" >> "$tmp/a.tav" 2> "$tmp/a.tav.err" || { echo "tavrun: array program failed" >&2; head -3 "$tmp/a.tav.err" >&2; }
    if [ "$tavthreads" = yes ]; then
        "$tavrun" --threads=1 "$tmp/arr.tav" >> "$tmp/a.tav1" 2> /dev/null || true
    fi
    if [ "$numpy" = yes ]; then
        OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 MKL_NUM_THREADS=1 "$py" "$tmp/arr.py" >> "$tmp/a.np1" 2> /dev/null || true
        OPENBLAS_NUM_THREADS=4 OMP_NUM_THREADS=4 MKL_NUM_THREADS=4 "$py" "$tmp/arr.py" >> "$tmp/a.np4" 2> /dev/null || true
        "$py" "$tmp/arr.py" >> "$tmp/a.npn" 2> /dev/null || true
    fi
    if [ -n "$octave" ]; then
        "$octave" --no-gui --quiet --no-init-file "$tmp/arr.m" 2> /dev/null | grep -E '^[a-z][a-z0-9]* ' >> "$tmp/a.oct" || true
    fi
}
r=0
while [ "$r" -lt "$rounds" ]; do
    r=$((r + 1))
    echo "round $r of $rounds ..." >&2
    scalar_round
    array_round
done

# --- the table ----------------------------------------------------------------
# stat <file>: the statistic of the rounds the table is printed for ($stat:
# med or min) of the numbers in a file, or - when it is missing or empty.
stat() {
    [ -s "$1" ] || { echo -; return; }
    if [ "$stat" = min ]; then sort -g "$1" | head -1
    else sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
    fi
}
# compute <row> <n> <peer>: the full run minus the set-up run.
compute() {
    full=$(stat "$tmp/t.$1.$2.$3")
    base=$(stat "$tmp/t.$1.1.$3")
    if [ "$full" = - ] || [ "$base" = - ]; then echo -; else echo "$full - $base" | bc -l; fi
}
arr() {
    [ -s "$tmp/a.$2" ] || { echo -; return; }
    awk -v k="$1" '$1 == k { print $2 }' "$tmp/a.$2" > "$tmp/one"
    stat "$tmp/one"
}
v() { x=$1; echo "${x:--}"; }

head_lines() {
    echo "machine: $cores cores, load $(cut -d' ' -f1-3 /proc/loadavg) at the end; $rounds rounds, each peer once a round"
    echo "scalar and compile rows: whole processes, $( [ "${PEER_TIME:-wall}" = cpu ] && echo "processor time (PEER_TIME=cpu)" || echo "wall time"); array rows: wall time inside each process"
    if [ "$tavthreads" = yes ]; then
        echo "Tavoret: long kernels on its default threads (one per core: $cores) and, column 'Tav 1thr', on one"
    else
        echo "Tavoret: this tavrun has no thread option (kernels on one thread)"
    fi
    if [ "$numpy" = yes ]; then
        echo "numpy $("$py" -c 'import numpy; print(numpy.__version__)'): BLAS $(awk '$1 == "blas" { print $2; exit }' "$tmp/a.npn" 2>/dev/null), threads $(awk '$1 == "blas" { print $3; exit }' "$tmp/a.np1" 2>/dev/null) held / $(awk '$1 == "blas" { print $3; exit }' "$tmp/a.np4" 2>/dev/null) held / $(awk '$1 == "blas" { print $3; exit }' "$tmp/a.npn" 2>/dev/null) as it comes"
    fi
    if [ -n "$octave" ]; then
        echo "Octave $("$octave" --version 2>/dev/null | head -1 | awk '{ print $NF }'): BLAS $(awk '$1 == "blas" { print $2; exit }' "$tmp/a.oct" 2>/dev/null) with its own thread count"
    fi
    echo "Lua $("${lua:-true}" -v 2>/dev/null | awk '{ print $2 }'), CPython $("${py:-true}" -c 'import platform; print(platform.python_version())' 2>/dev/null)"
}
# line <label> <tav> <lua> <py> <peer> <target>: a scalar or compile row,
# the ratio Tavoret / peer ("lua", "py" or a number).
sline() {
    echo "$*" | awk '{
        for (i = 2; i <= 4; ++i) v[i] = ($i == "-" || $i == "") ? "-" : sprintf("%.3f", $i)
        ref = $5; r = (v[2] == "-" || ref == "-" || ref + 0 <= 0) ? "-" : sprintf("%.2fx", $2 / ref)
        t = ""; for (i = 6; i <= NF; ++i) t = t " " $i
        printf "%-26s %8s %8s %8s %8s %8s %8s %8s %8s %7s %s\n", $1, v[2], "", v[3], v[4], "", "", "", "", r, t
    }'
}
# aline <label> <key> <form> <target>: an array row. form 1: Tavoret on one
# thread against numpy on one; form n: Tavoret on all cores against
# threaded numpy (the faster of 4 threads and its own count), void when
# that ran slower than numpy on one thread; form s: shown, not scored.
aline() {
    echo "$1 $(v "$(arr $2 tav)") $(v "$(arr $2 tav1)") $(v "$(arr $2 np1)") $(v "$(arr $2 np4)") $(v "$(arr $2 npn)") $(v "$(arr $2 oct)") $3 $4" | awk '{
        for (i = 2; i <= 7; ++i) v[i] = ($i == "-" || $i == "") ? "-" : sprintf("%.4f", $i)
        form = $8; t = ""; for (i = 9; i <= NF; ++i) t = t " " $i
        thr = "-"
        if ($5 != "-" && $6 != "-") thr = ($5 + 0 < $6 + 0) ? $5 : $6
        else if ($5 != "-") thr = $5
        else thr = $6
        r = "-"
        if (form == "1" || form == "s") {
            if ($3 != "-" && $4 != "-" && $4 + 0 > 0) r = sprintf("%.2fx", $3 / $4)
            if (form == "s") t = t " (shown, not scored)"
        } else if (thr != "-" && $4 != "-" && thr + 0 > $4 + 0) {
            r = "void"; t = t " (threaded numpy slower than on one thread)"
        } else if ($2 != "-" && thr != "-" && thr + 0 > 0) r = sprintf("%.2fx", $2 / thr)
        printf "%-26s %8s %8s %8s %8s %8s %8s %8s %8s %7s %s\n", $1, v[2], v[3], "", "", v[4], v[5], v[6], v[7], r, t
    }'
}
table() {
    echo
    echo "== $1 of $rounds rounds (seconds) =="
    printf '%-26s %8s %8s %8s %8s %8s %8s %8s %8s %7s %s\n' "" Tavoret "Tav 1thr" Lua CPython "np 1thr" "np 4thr" "np thr" Octave ratio target
    sline "calls_3e6" "$(compute calls 3000000 tav)" "$(compute calls 3000000 lua)" "$(compute calls 3000000 py)" "$(compute calls 3000000 lua)" "<=2.5x Lua"
    sline "calls_body_3e6" "$(compute callsbody 3000000 tav)" "$(compute callsbody 3000000 lua)" "$(compute callsbody 3000000 py)" "$(compute callsbody 3000000 lua)" "<=2.5x Lua (g with a body)"
    sline "fib(30)" "$(compute fib 30 tav)" "$(compute fib 30 lua)" "$(compute fib 30 py)" "$(compute fib 30 lua)" "<=2.5x Lua"
    sline "SIN_loop_1e7" "$(compute sin 10000000 tav)" "$(compute sin 10000000 lua)" "$(compute sin 10000000 py)" "$(compute sin 10000000 lua)" "<=2.5x Lua"
    for k in $(echo "$elfns" | awk '{ print $1 }') atan2; do
        K=$(echo $k | tr a-z A-Z)
        aline "${K}_1e7_1thr" $k 1 "<=3x numpy_1thr"
        aline "${K}_1e7_all" $k n "<=3x numpy_thr"
    done
    aline "MAX_1e7_1thr" max 1 "<=1.5x numpy_1thr"
    aline "MAX_1e7_all" max n "<=1.5x numpy_thr"
    aline "SUM_1e7" sum s "in-order 80-bit by design"
    aline "WHERE_1e7" where 1 "<=1.5x numpy_1thr"
    aline "FFT_2^20_1thr" fft 1 "<=3x numpy_1thr"
    aline "product_1000_1thr" product 1 "<=2x numpy_1thr"
    aline "product_1000_all" product n "<=3x numpy_thr"
    for k in linsol inv det; do
        K=$(echo $k | tr a-z A-Z)
        aline "${K}_1000_1thr" $k 1 "numpy_1thr"
        aline "${K}_1000_all" $k n "<=4x numpy_thr"
    done
    echo
    printf '%-26s %8s %8s %7s  %s\n' "" Tavoret "luac -p" ratio target
    for row in compile program; do
        case $row in compile) label=compile_100000_lines ;; program) label=compile_100000_program ;; esac
        echo "$label $(compute $row 100000 tav) $(compute $row 100000 lua)" | awk '{
            t = ($2 == "-") ? "-" : sprintf("%.3f", $2); l = ($3 == "-") ? "-" : sprintf("%.3f", $3)
            r = ($2 == "-" || $3 == "-" || $3 + 0 <= 0) ? "-" : sprintf("%.2fx", $2 / $3)
            printf "%-26s %8s %8s %7s  %s\n", $1, t, l, r, "<=2.5x luac"
        }'
    done
    # The x87 peak: the most the rounds measured is this machine's peak
    # (in either table); the LU's x87 operations, 2n^3/3 multiplies and
    # adds for n = 1000, over its time, as a share of one core's peak and
    # of all cores' (the peak times the cores).
    peak=$( [ -s "$tmp/x87" ] && sort -g "$tmp/x87" | tail -1 || echo -)
    peakAll=$( [ -s "$tmp/x87all" ] && sort -g "$tmp/x87all" | tail -1 || echo -)
    echo
    echo "x87_peak $peak $(v "$(arr linsol tav1)") $(v "$(arr linsol tav)") $cores $peakAll" | awk '{
        if ($2 == "-") { printf "%-26s %s\n", "x87_peak_one_core", "-"; exit }
        printf "%-26s %8.3f G x87 op/s (dot product, 4 80-bit accumulators)\n", "x87_peak_one_core", $2 / 1e9
        if ($6 != "-") printf "%-26s %8.3f G x87 op/s (a copy on each of the %d cores at once; %d x one core: %.3f G)\n", "x87_peak_all_cores", $6 / 1e9, $5, $5, $5 * $2 / 1e9
        ops = 2 * 1000 ^ 3 / 3
        if ($3 != "-" && $3 + 0 > 0) printf "%-26s %7.0f%%  %s\n", "LINSOL_1000_share_1thr", 100 * ops / $3 / $2, "of the peak of one core (target >= 70%)"
        if ($4 != "-" && $4 + 0 > 0) printf "%-26s %7.0f%%  %s\n", "LINSOL_1000_share_all", 100 * ops / $4 / ($2 * $5), "of the cores times one core'"'"'s peak (target >= 55%)"
        if ($4 != "-" && $4 + 0 > 0 && $6 != "-") printf "%-26s %7.0f%%  %s\n", "LINSOL_1000_share_all", 100 * ops / $4 / $6, "of the all-core peak measured (target >= 55%)"
    }'
}
stat=med
{
    head_lines
    table "medians"
    stat=min
    table "minimums"
} 
# Paginating a document of 500 equations, of one size and inheriting mixed
# 10/12-point sizes (the benchmark's best of three, milliseconds).
if [ -x "$eqbench" ]; then
    QT_QPA_PLATFORM=offscreen "$eqbench" "$tmp/eq.rtf" > "$tmp/eq.out" 2>&1 || true
    one=$(awk '/^12 points, fixed/ { print $(NF - 9) }' "$tmp/eq.out")
    mixed=$(awk '/^inherited from/ { print $(NF - 9) }' "$tmp/eq.out")
    echo
    echo "paginate_500_equations $one $mixed" | awk '{
        r = ($2 == "" || $3 == "" || $2 + 0 <= 0) ? "-" : sprintf("%.2fx", $3 / $2)
        printf "%-26s one size %s ms, mixed 10/12 %s ms, %s  %s\n", $1, $2, $3, r, "mixed within 2x of one size"
    }'
fi
