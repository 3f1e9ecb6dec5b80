#!/bin/sh
# Every program of the interpreter's speed table, run in one go next to its
# peer on this machine, with a table of times and ratios at the end:
#   scalar loops, recursive calls, element loops   against Lua 5.4
#   whole-array arithmetic and ranges              against numpy (per operation)
#   string appends                                 against Python
#   LINSOL, INV, the LU alone                      against GNU Octave on one
#       thread (with the BLAS it loads, named in the table, and with the
#       reference BLAS where Debian's libblas3 and liblapack3 are present),
#       and the LU against this machine's x87 multiply-add rate (n^3/3
#       multiply-adds for n by n)
# The peers run round by round (ROUNDS, default 3: every program once a
# round), so that a busy machine slows them alike; the best round counts.
# Scalar programs and appends are timed as whole processes, less a set-up
# run of the same program on a size of one (start-up, compile and operands),
# so that only the computing is compared. Array operations run with 2 and
# with 12 repetitions and the difference is divided by 10, for tavrun as
# for numpy. The linear-algebra figures come from bench/numlib_bench
# (Google Benchmark). bench/speed_table.sh prints the whole table of every
# peer. Peers missing from the machine are installed from Debian (lua5.4,
# python3-numpy); Octave only when already present or OCTAVE=install is set
# (it is large); without it its columns show "-".
#
# usage: bench/speed_vs_peers.sh [release build dir]
#   The build dir defaults to build/release; tavrun and numlib_bench are built
#   there (gcc Release, TAV_BENCH=ON) when missing. PEER_TIME=cpu times the
#   processes' CPU time instead of the wall time (for a busy shared machine;
#   needs perf), ROUNDS=n sets the rounds.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
NAPPEND=${NAPPEND:-40000}
ROUNDS=${ROUNDS:-${PEER_RUNS:-3}}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$here/bench/peers.sh"

need lua5.4 lua5.4
need bc bc
if [ "${PEER_TIME:-wall}" = cpu ]; then need perf linux-perf; fi
# Debian's numpy lives with Debian's python, whatever python3 is first on PATH.
py=/usr/bin/python3
[ -x "$py" ] || need python3 python3
"$py" -c 'import numpy' 2>/dev/null || need /nonexistent python3-numpy
if ! command -v octave >/dev/null 2>&1 && [ "${OCTAVE:-}" = install ]; then need octave octave; fi

tavrun="$build/apps/tavrun"
numlib="$build/bench/numlib_bench"
if [ ! -x "$tavrun" ] || [ ! -x "$numlib" ]; then release_build "$build" tavrun numlib_bench; fi

# Block marks: two bytes per nesting level; F first line of a block, M a line
# inside it, L its last line, O a one-line block.
F=$(printf '\020\024'); M=$(printf '\020\022'); L=$(printf '\020\025'); O=$(printf '\020\023')

# --- scalar programs: tavrun and Lua ---------------------------------------
# Each program is written twice: with its size and with a size of one (the
# set-up run: start-up, compile, the making of the operands), whose time is
# taken off, so that the row compares the computing alone.
progs() {
    n=$1
    cat > "$tmp/loop.$n.tvm" <<TAV
s = 0
FOR i = 1 TO $n DO s = s + i * 0.5
PRINTLN s
TAV
    cat > "$tmp/loop.$n.lua" <<LUA
local s = 0
for i = 1, $n do s = s + i * 0.5 end
print(s)
LUA
    cat > "$tmp/mod.$n.tvm" <<TAV
i = 0
c = 0
WHILE i < $n
${F}IF i MOD 3 = 0 THEN
${M}${O}c = c + 1
${M}ELSE
${M}${O}c = c - 0.5
${L}i = i + 1
PRINTLN c
TAV
    cat > "$tmp/mod.$n.lua" <<LUA
local i, c = 0, 0
while i < $n do
  if i % 3 == 0 then c = c + 1 else c = c - 0.5 end
  i = i + 1
end
print(c)
LUA
}
fibs() {
    cat > "$tmp/fib.$1.tvm" <<TAV
FUNCTION fib(n)
${F}IF n < 2 THEN RETURN n
${L}RETURN fib(n - 1) + fib(n - 2)

PRINTLN fib($1)
TAV
    cat > "$tmp/fib.$1.lua" <<LUA
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
print(fib($1))
LUA
}
vecs() {
    cat > "$tmp/vec.$1.tvm" <<TAV
v = 1..1000000 BY 1
FOR p = 1 TO $1
${O}FOR i = 2 TO 1000000 DO v[i] = v[i - 1] * 0.5 + i
PRINTLN v[1000000]
TAV
    cat > "$tmp/vec.$1.lua" <<LUA
local v = {}
for i = 1, 1000000 do v[i] = i end
for p = 1, $1 do
  for i = 2, 1000000 do v[i] = v[i - 1] * 0.5 + i end
end
print(v[1000000])
LUA
}
progs 10000000; progs 1
fibs 30; fibs 1
vecs 5; vecs 0

rows="$tmp/rows"
: > "$rows"
# row <program> <tavoret s> <peer name> <peer s> <target ratio>
row() { echo "$1|$2|$3|$4|$5" >> "$rows"; }
# minus <a> <b>: a - b, or fail when either failed.
minus() { if [ "$1" = fail ] || [ "$2" = fail ]; then echo fail; else echo "$1 - $2" | bc -l; fi; }

# --- array operations per operation: tavrun and numpy -----------------------
# The program runs with 2 and with 12 repetitions and the difference is
# divided by 10. arrayop <label> <setup tav> <op tav> <setup py> <op py>
# <target> writes the programs; the rounds below run them.
arrays=""
arrayop() {
    label=$1
    for reps in 2 12; do
        printf '%s\nFOR r = 1 TO %d DO %s\nPRINTLN "done"\n' "$2" "$reps" "$3" > "$tmp/$label$reps.tvm"
        printf 'import numpy as np\n%s\nfor r in range(%d):\n    %s\nprint("done")\n' "$4" "$reps" "$5" > "$tmp/$label$reps.py"
    done
    echo "$label|$6" >> "$tmp/arrays"
}
: > "$tmp/arrays"
arrayop "y=a*2+1" "a = 1..10000000 BY 1" "y = a * 2 + 1" \
    "a = np.arange(1, 10000001, dtype=np.float64)" "y = a * 2 + 1" 1.5
arrayop "c=a+b" "a = 1..10000000 BY 1
b = 1..10000000 BY 1" "c = a + b" \
    "a = np.arange(1, 10000001, dtype=np.float64); b = a.copy()" "c = a + b" 1.5
arrayop "a=1..1e7" "a = 0" "a = 1..10000000 BY 1" \
    "a = 0" "a = np.arange(1, 10000001, dtype=np.float64)" 1.5

# --- string appends: tavrun and Python --------------------------------------
for n in "$NAPPEND" 1; do
    printf 's = ""\nFOR i = 1 TO %d DO s = s & "ab"\nPRINTLN "done"\n' "$n" > "$tmp/app.$n.tvm"
    printf 's = ""\nfor i in range(%d):\n    s = s + "ab"\nprint("done")\n' "$n" > "$tmp/app.$n.py"
done

# --- the rounds: every peer once a round, the best round counts ---------------
r=0
while [ "$r" -lt "$ROUNDS" ]; do
    r=$((r + 1))
    echo "round $r of $ROUNDS ..." >&2
    for p in loop.10000000 loop.1 mod.10000000 mod.1 fib.30 fib.1 vec.5 vec.0; do
        once "tav_$p" "$tavrun" "$tmp/$p.tvm"
        once "lua_$p" lua5.4 "$tmp/$p.lua"
    done
    while IFS='|' read -r lab target; do
        for reps in 2 12; do
            once "tav_$lab$reps" "$tavrun" "$tmp/$lab$reps.tvm"
            once "py_$lab$reps" "$py" "$tmp/$lab$reps.py"
        done
    done < "$tmp/arrays"
    for n in "$NAPPEND" 1; do
        once "tav_app.$n" "$tavrun" "$tmp/app.$n.tvm"
        once "py_app.$n" "$py" "$tmp/app.$n.py"
    done
done
for p in loop.10000000 mod.10000000 fib.30 vec.5; do
    case $p in loop.*) base=loop.1; target=2 ;; mod.*) base=mod.1; target=3 ;;
        fib.*) base=fib.1; target=3 ;; vec.*) base=vec.0; target=3 ;; esac
    row "${p%%.*}" "$(minus "$(bestof "tav_$p")" "$(bestof "tav_$base")")" lua5.4 \
        "$(minus "$(bestof "lua_$p")" "$(bestof "lua_$base")")" "$target"
done
while IFS='|' read -r lab target; do
    t=$(minus "$(bestof "tav_${lab}12")" "$(bestof "tav_${lab}2")")
    p=$(minus "$(bestof "py_${lab}12")" "$(bestof "py_${lab}2")")
    [ "$t" = fail ] || t=$(echo "$t / 10" | bc -l)
    [ "$p" = fail ] || p=$(echo "$p / 10" | bc -l)
    row "$lab" "$t" numpy "$p" "$target"
done < "$tmp/arrays"
row "s=s&\"ab\" x$NAPPEND" "$(minus "$(bestof "tav_app.$NAPPEND")" "$(bestof tav_app.1)")" python3 \
    "$(minus "$(bestof "py_app.$NAPPEND")" "$(bestof py_app.1)")" 2

# --- linear algebra: numlib_bench, Octave, the x87 rate ----------------------
# LINSOL and INV in wall time like Octave's; the LU and the x87 kernels in
# CPU time, so that a busy shared machine leaves their ratio alone. Each the
# best of five runs, as Octave's are: a neighbour on a shared machine only
# ever slows a run down (the x87 unit's 80-bit loads, which the LU leans on
# and the plain rate kernel does not, the most).
"$numlib" --benchmark_filter='SolveLinear|InvertMatrix|LuDecompose|X87MulAddRate|X87LoadedMulAddRate|X87TileRate' \
    --benchmark_format=csv --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    2>/dev/null | awk -F, '
    /_min"?,/ {
        name = $1; gsub(/"/, "", name)
        t = (name ~ /SolveLinear|InvertMatrix/) ? $3 : $4; unit = $5; gsub(/"/, "", unit)
        if (unit == "ns") t /= 1e9; else if (unit == "us") t /= 1e6; else if (unit == "ms") t /= 1e3
        if (name ~ /SolveLinear/) key = "linsol"
        else if (name ~ /InvertMatrix/) key = "inv"
        else if (name ~ /LuDecompose/) key = "lu"
        else if (name ~ /X87LoadedMulAddRate/) { key = "x87load"; t = t / 512 }
        else if (name ~ /X87TileRate/) { key = "x87tile"; t = t / 1024 }
        else if (name ~ /X87MulAddRate/) { key = "x87"; t = t / 512 }
        else next
        printf "%s %.12f\n", key, t
    }' > "$tmp/ours"
ours() { awk -v k="$1" '$1 == k { print $2 }' "$tmp/ours"; }

cat > "$tmp/la.m" <<'OCT'
1;
function t = best(f, reps)
  t = inf;
  for r = 1:reps
    tic; f(); t = min(t, toc);
  end
end
rand("seed", 1);
A = rand(1000) * 2 - 1 + 10 * eye(1000); b = ones(1000, 1);
printf("linsol %.6f\n", best(@() A \ b, 5));
printf("inv %.6f\n", best(@() inv(A), 5));
printf("lu %.6f\n", best(@() lu(A), 5));
% The BLAS this run loaded, without blanks, for the row's label.
b = "unknown";
try
  b = version("-blas");
end
printf("blas %s\n", regexprep(strtrim(b), '[ ,:]+', '_'));
OCT
octave_run() {
    OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 octave --no-gui --quiet --no-init-file "$tmp/la.m" 2>/dev/null |
        grep -E '^[a-z]+ [^ ]+$' || true
}
: > "$tmp/oct"
: > "$tmp/octref"
if command -v octave >/dev/null 2>&1; then
    octave_run > "$tmp/oct"
    ref=/usr/lib/x86_64-linux-gnu
    if [ -e "$ref/blas/libblas.so.3" ] && [ -e "$ref/lapack/liblapack.so.3" ]; then
        LD_LIBRARY_PATH="$ref/blas:$ref/lapack" octave_run > "$tmp/octref"
    fi
fi
oct() { v=$(awk -v k="$1" '$1 == k { print $2 }' "$2"); echo "${v:--}"; }
# Each Octave row is named by the BLAS the run really loaded (one thread).
octname() { echo "octave-1thr $(oct blas "$1" | cut -c1-24)"; }
for k in linsol inv lu; do
    row "$k 1000" "$(ours $k)" "$(octname "$tmp/oct")" "$(oct $k "$tmp/oct")" -
    [ ! -s "$tmp/octref" ] || row "$k 1000" "$(ours $k)" "$(octname "$tmp/octref")" "$(oct $k "$tmp/octref")" -
done
x87=$(ours x87)
bound=$(echo "1000^3 / 3 * $x87" | bc -l)
row "lu 1000" "$(ours lu)" "x87-rate bound" "$bound" 1.5
# The same with one 80-bit load per multiply-add (an LU taking U from memory
# as it is), and at the rate of the LU's own register tile (80-bit loads of
# L, U as split doubles): how close the whole LU comes to its inner loop.
x87load=$(ours x87load)
row "lu 1000" "$(ours lu)" "x87+load bound" "$(echo "1000^3 / 3 * $x87load" | bc -l)" -
x87tile=$(ours x87tile)
[ -n "$x87tile" ] && row "lu 1000" "$(ours lu)" "x87-tile bound" "$(echo "1000^3 / 3 * $x87tile" | bc -l)" -

# --- the table ----------------------------------------------------------------
printf '\n%-22s %11s  %-36s %11s  %8s  %s\n' program "tavrun s" peer "peer s" ratio target
awk -F'|' '{
    ratio = ($2 == "fail" || $4 == "-" || $4 + 0 <= 0) ? "-" : sprintf("%.2f", $2 / $4)
    t = ($2 == "fail") ? "fail" : sprintf("%.4f", $2)
    p = ($4 == "-") ? "-" : sprintf("%.4f", $4)
    target = ($5 == "-") ? "" : "<= " $5
    printf "%-22s %11s  %-36s %11s  %8s  %s\n", $1, t, $3, p, ratio, target
}' "$rows"
printf '\nx87 multiply-add: %.3f ns each, %.3f ns with an 80-bit load, %.3f ns on the LU tile\n' \
    "$(echo "$x87 * 1000000000" | bc -l)" "$(echo "$x87load * 1000000000" | bc -l)" \
    "$(echo "${x87tile:-0} * 1000000000" | bc -l)"
