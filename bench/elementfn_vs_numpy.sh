#!/bin/sh
# The element functions of real arrays, MAX, MIN and the masked assignment
# of WHERE on 10^7 elements against numpy, and the scalar loop
# s = s + SIN(i*0.001) over 10^7 steps against Lua 5.4, with a table of
# times and ratios at the end.
# Array operations are timed inside the process, the best of seven runs of
# the one statement (tavrun's CLOCK, numpy's perf_counter), so that start-up
# and the making of the operands stay out and a busy machine's slow runs
# drop out. The scalar loop is timed as a whole process (best of three).
# Peers are used as they are on the machine: a missing Lua or numpy shows
# "-" in its column (bench/speed_vs_peers.sh installs them).
#
# usage: bench/elementfn_vs_numpy.sh [release build dir] [function...]
#   The build dir defaults to build/release; tavrun is built there (gcc
#   Release, TAV_BENCH=ON) when missing. Naming functions (EXP LN ...) runs
#   only those. PEER_TIME=cpu and PEER_RUNS=n as in bench/peers.sh.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
[ $# -gt 0 ] && shift
only="$*"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$here/bench/peers.sh"

py=/usr/bin/python3
numpy=yes
{ [ -x "$py" ] && "$py" -c 'import numpy' 2>/dev/null; } || numpy=no
lua=$(command -v lua5.4 || true)

tavrun="$build/apps/tavrun"
[ -x "$tavrun" ] || release_build "$build" tavrun

rows="$tmp/rows"
: > "$rows"
row() { echo "$1|$2|$3|$4|$5" >> "$rows"; }

wanted() { [ -z "$only" ] || echo " $only " | grep -q " $1 "; }

# Operands of 10^7 points inside each function's real domain.
N=10000000
SET_W="w = -20 .. 20 LEN $N"
PY_W="w = np.linspace(-20, 20, $N)"
SET_X="x = -700 .. 700 LEN $N"
PY_X="x = np.linspace(-700, 700, $N)"
SET_U="u = 0.001 .. 1000 LEN $N"
PY_U="u = np.linspace(0.001, 1000, $N)"
SET_V="v = -0.999 .. 0.999 LEN $N"
PY_V="v = np.linspace(-0.999, 0.999, $N)"
SET_G="g = 1.001 .. 1000 LEN $N"
PY_G="g = np.linspace(1.001, 1000, $N)"

# Block marks: two bytes per nesting level; F first line of a block, M a line
# inside it, L its last line.
F=$(printf '\020\024'); M=$(printf '\020\022'); L=$(printf '\020\025')

# arrayop <label> <setup tav> <op tav> <setup py> <op py> <target ratio>
arrayop() {
    label=$1
    wanted "$label" || return 0
    printf '%s\nb = 1e9\nFOR r = 1 TO 7\n%st = CLOCK\n%s%s\n%st = CLOCK - t\n%sIF t < b THEN b = t\nPRINTLN b / 1000\n' \
        "$2" "$F" "$M" "$3" "$M" "$L" > "$tmp/$label.tvm"
    printf 'import time\nimport numpy as np\n%s\nb = 1e9\nfor r in range(7):\n    t = time.perf_counter()\n    %s\n    b = min(b, time.perf_counter() - t)\nprint(b)\n' \
        "$4" "$5" > "$tmp/$label.py"
    t=fail
    "$tavrun" "$tmp/$label.tvm" > "$tmp/$label.tout" 2> "$tmp/$label.terr" && t=$(awk 'NR == 1 { print $1 }' "$tmp/$label.tout")
    p=-
    if [ "$numpy" = yes ]; then p=$("$py" "$tmp/$label.py"); fi
    row "$label" "$t" numpy "$p" "$6"
}

# fn <KEYWORD> <operand> <setup tav> <numpy expression of @> <setup py>
fn() {
    arrayop "$1" "$3" "y = $1($2)" "$5" "y = $(echo "$4" | sed "s/@/$2/g")" 3
}
fn SQRT u "$SET_U" "np.sqrt(@)" "$PY_U"
fn LN u "$SET_U" "np.log(@)" "$PY_U"
fn LOG10 u "$SET_U" "np.log10(@)" "$PY_U"
fn EXP x "$SET_X" "np.exp(@)" "$PY_X"
fn SIN w "$SET_W" "np.sin(@)" "$PY_W"
fn COS w "$SET_W" "np.cos(@)" "$PY_W"
fn TAN w "$SET_W" "np.tan(@)" "$PY_W"
fn COT w "$SET_W" "1 / np.tan(@)" "$PY_W"
fn SEC w "$SET_W" "1 / np.cos(@)" "$PY_W"
fn CSC w "$SET_W" "1 / np.sin(@)" "$PY_W"
fn ASIN v "$SET_V" "np.arcsin(@)" "$PY_V"
fn ACOS v "$SET_V" "np.arccos(@)" "$PY_V"
fn ATAN w "$SET_W" "np.arctan(@)" "$PY_W"
fn ACOT w "$SET_W" "np.arctan(1 / @)" "$PY_W"
fn SINH w "$SET_W" "np.sinh(@)" "$PY_W"
fn COSH w "$SET_W" "np.cosh(@)" "$PY_W"
fn TANH w "$SET_W" "np.tanh(@)" "$PY_W"
fn COTH w "$SET_W" "1 / np.tanh(@)" "$PY_W"
fn SECH w "$SET_W" "1 / np.cosh(@)" "$PY_W"
fn CSCH w "$SET_W" "1 / np.sinh(@)" "$PY_W"
fn ASINH w "$SET_W" "np.arcsinh(@)" "$PY_W"
fn ACOSH g "$SET_G" "np.arccosh(@)" "$PY_G"
fn ATANH v "$SET_V" "np.arctanh(@)" "$PY_V"
fn ACOTH g "$SET_G" "np.arctanh(1 / @)" "$PY_G"
arrayop ATAN2 "$SET_V
$SET_W" "y = ATAN2(v, w)" "$PY_V; $PY_W" "y = np.arctan2(v, w)" 3
arrayop MAX "$SET_X" "y = MAX(x)" "$PY_X" "y = np.max(x)" 1.5
arrayop MIN "$SET_X" "y = MIN(x)" "$PY_X" "y = np.min(x)" 1.5
# WHERE: a mask with no pattern a branch could learn (the sign of a fast
# sine); numpy's masked copy into an existing array is the same operation.
arrayop WHERE "$SET_X
m = SIN(x * 1000) > 0
y = x * 0" "WHERE m y = x" "$PY_X; m = np.sin(x * 1000) > 0; y = x * 0" "np.copyto(y, x, where=m)" 1.5

# --- the scalar loop: tavrun and Lua ------------------------------------------
if wanted SINLOOP; then
    printf 's = 0\nFOR i = 1 TO %d DO s = s + SIN(i*0.001)\nPRINTLN s\n' "$N" > "$tmp/sin.tvm"
    printf 'local s = 0\nfor i = 1, %d do s = s + math.sin(i*0.001) end\nprint(s)\n' "$N" > "$tmp/sin.lua"
    t=$(best tav_sin "$tavrun" "$tmp/sin.tvm")
    l=-
    [ -n "$lua" ] && l=$(best lua_sin "$lua" "$tmp/sin.lua")
    row "s=s+SIN(i*0.001)" "$t" lua5.4 "$l" 2.5
fi

# --- the table ----------------------------------------------------------------
[ "$numpy" = yes ] || echo "numpy is missing (python3-numpy): its column shows -" >&2
[ -n "$lua" ] || echo "lua5.4 is missing: its column shows -" >&2
printf '\n%-18s %11s  %-8s %11s  %8s  %s\n' operation "tavrun s" peer "peer s" ratio target
awk -F'|' '{
    ratio = ($2 == "fail" || $4 == "-" || $4 + 0 <= 0) ? "-" : sprintf("%.2f", $2 / $4)
    t = ($2 == "fail") ? "fail" : sprintf("%.4f", $2)
    p = ($4 == "-") ? "-" : sprintf("%.4f", $4)
    printf "%-18s %11s  %-8s %11s  %8s  <= %s\n", $1, t, $3, p, ratio, $5
}' "$rows"
