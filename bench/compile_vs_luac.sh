#!/bin/sh
# The compile rows of bench/speed_table.sh on their own, with more rounds:
# 100,000 lines (four modules of 25,000 written by bench/compile_lines.awk,
# or with TEXT=program by bench/compile_program.awk, the realistic program)
# compiled by tavrun and the same lines in Lua parsed by `luac5.4 -p`, as
# whole processes, one after the other in every round (ROUNDS, default 10),
# and a set-up run of each (the four 300-line heads) taken off the best
# full run; the table gives the best round and the median of the rounds
# (each a full run less the median, or best, set-up run). Then the share of each compile phase, from
# compile_phases_bench on the same four modules, when it is built.
#
# BEFORE=path/to/another/tavrun times that one too, in the same rounds (a
# build of an earlier version, to show what a change gained).
#
# usage: [TEXT=lines|program] [PEER_TIME=cpu] bench/compile_vs_luac.sh [release build dir]
#        (default build/release)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
rounds=${ROUNDS:-10}
text=${TEXT:-lines}
case $text in
lines) gen=compile_lines.awk ;;
program) gen=compile_program.awk ;;
*) echo "TEXT is lines or program" >&2; exit 1 ;;
esac
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$here/bench/peers.sh"
command -v bc >/dev/null 2>&1 || need bc bc
tavrun="$build/apps/tavrun"
[ -x "$tavrun" ] || release_build "$build" tavrun
luac=$(command -v luac5.4 || true)
[ -n "$luac" ] || { echo "luac5.4 missing (apt-get install lua5.4)" >&2; exit 1; }

for k in 1 2 3 4; do
    for l in tav lua; do
        awk -v lang=$l -v n=25000 -v mod=$k -f "$here/bench/$gen" > "$tmp/full.$k.$l"
        awk -v lang=$l -v n=300 -v mod=$k -f "$here/bench/$gen" > "$tmp/head.$k.$l"
    done
done
# One Lua file of the four texts: luac 5.4.4 given several files ends with
# a double free after parsing them.
cat "$tmp/full.1.lua" "$tmp/full.2.lua" "$tmp/full.3.lua" "$tmp/full.4.lua" > "$tmp/full.lua"
cat "$tmp/head.1.lua" "$tmp/head.2.lua" "$tmp/head.3.lua" "$tmp/head.4.lua" > "$tmp/head.lua"

# PEER_TIME=cpu: the processor time of each process (perf's task clock)
# instead of the wall time, steadier on a loaded machine, as in
# bench/speed_table.sh.
time1() {
    out=$1
    shift
    if [ "${PEER_TIME:-wall}" = cpu ]; then
        if perf stat -x, -e task-clock -o "$tmp/last.stat" "$@" > /dev/null 2> "$tmp/last.err"; then
            awk -F, '$3 == "task-clock" { printf "%.6f\n", $1 / 1000 }' "$tmp/last.stat" >> "$out"
        else
            echo "failed: $*" >&2
            head -3 "$tmp/last.err" >&2
        fi
        return 0
    fi
    t0=$(now)
    if "$@" > /dev/null 2> "$tmp/last.err"; then
        t1=$(now)
        echo "$t1 - $t0" | bc -l >> "$out"
    else
        echo "failed: $*" >&2
        head -3 "$tmp/last.err" >&2
    fi
}
r=0
while [ "$r" -lt "$rounds" ]; do
    r=$((r + 1))
    for s in full head; do
        time1 "$tmp/t.$s.tav" "$tavrun" "$tmp/$s.1.tav" "$tmp/$s.2.tav" "$tmp/$s.3.tav" "$tmp/$s.4.tav"
        time1 "$tmp/t.$s.lua" "$luac" -p "$tmp/$s.lua"
        [ -z "${BEFORE:-}" ] || time1 "$tmp/t.$s.before" "$BEFORE" "$tmp/$s.1.tav" "$tmp/$s.2.tav" "$tmp/$s.3.tav" "$tmp/$s.4.tav"
    done
done
minof() { sort -g "$1" | head -1; }
# The median of a file of times (the mean of the middle two of an even count).
medof() { sort -g "$1" | awk '{ t[NR] = $1 } END { print NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }
net() { echo "$($1 "$tmp/t.full.$2") - $($1 "$tmp/t.head.$2")" | bc -l; }
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); $rounds rounds, set-up run taken off; text: $text; ${PEER_TIME:-wall} time"
printf "%-24s %8s %8s %7s  %s\n" "seconds" "Tavoret" "luac -p" "ratio" "target"
for how in minof medof; do
    case $how in minof) label=best ;; medof) label=median ;; esac
    echo "$(net $how tav) $(net $how lua) $label" | awk '{ printf "%-24s %8.3f %8.3f %6.2fx  %s\n", "compile_100000 (" $3 ")", $1, $2, $1 / $2, "<=2.5x luac" }'
    if [ -n "${BEFORE:-}" ]; then
        echo "$(net $how before) $(net $how lua)" | awk '{ printf "%-24s %8.3f %8.3f %6.2fx  %s\n", "  before (BEFORE)", $1, $2, $1 / $2, "" }'
    fi
done

phases="$build/bench/compile_phases_bench"
if [ -x "$phases" ]; then
    echo
    "$phases" 5 "$tmp/full.1.tav" "$tmp/full.2.tav" "$tmp/full.3.tav" "$tmp/full.4.tav"
fi
