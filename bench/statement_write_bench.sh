#!/bin/sh
# Statements that write a large variable which already holds a value, each
# a program of its own that repeats one statement: compound assignments
# (real, complex, strings), results of operators and functions, copies,
# CLEAR, indexed and masked assignments. Given tavrun executables it runs
# them interleaved (bench/interleave.sh) on one thread, and prints each
# program's median processor time (user and system) per executable, less
# the setup's (base) and divided by the repeats: the milliseconds of one
# statement; with TAV_BENCH_CALLGRIND=1 also the instructions of one run
# under callgrind (those do not depend on the machine's load).
#   [TAV_BENCH_ELEMENTS=n] [TAV_BENCH_REPEATS=r] \
#       bench/statement_write_bench.sh [rounds] tavrun [other-tavrun ...]
set -e
rounds=${1:-5}
shift
[ $# -ge 1 ] || { echo "usage: $0 [rounds] tavrun [other-tavrun ...]" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# n elements (strings: a tenth), the statement repeated r times.
n=${TAV_BENCH_ELEMENTS:-5000000}
program() {
    printf 'x = 1 .. 2 LEN %s\ny = x * 0 + 7\nz = x * (1 + 2i)\nc = z * 0 + 1i\nm = x > 1.5\nk = %s .. 1 BY -1\n' "$n" "$n" > "$work/$1.tvm"
    printf 'u = 1 .. 1 LEN %s\ns = NUMTOSTR(u)\n' "$((n / 10))" >> "$work/$1.tvm"
    printf 'FOR i = 1 TO %s DO %s\nPRINTLN i\n' "$2" "$3" >> "$work/$1.tvm"
}
# Enough repeats that a statement's time stands above the setup's noise.
r=${TAV_BENCH_REPEATS:-40}
# (The scatter took some hundred times longer before its rewrite: a tenth.)
rs=$((r / 10))
[ "$rs" -ge 1 ] || rs=1
program base 0 'y = x'
program increment $r 'y += 1'
program subtract $r 'y -= x'
program scale $r 'y *= 3'
program result $r 'y = x * 2 + 1'
program sine $r 'y = SIN(x)'
program complex $r 'z += c'
program append $r 's &= "a"'
program clear $r 'CLEAR y'
program copy $r 'y = x'
program scatter $rs 'y[k] = x'
program masked $r 'WHERE m y = x'
programs="base increment subtract scale result sine complex append clear copy scatter masked"

. "$(dirname "$0")/interleave.sh"
interleave_args="--threads 1"
interleave_run "$rounds" "$programs" "$@"
if [ "${TAV_BENCH_CALLGRIND:-0}" = 1 ]; then
    for p in $programs; do
        for exe in "$@"; do
            valgrind --tool=callgrind --callgrind-out-file=/dev/null "$exe" --threads 1 "$work/$p.tvm" 2>&1 > /dev/null |
                awk '/refs:/ { gsub(",", "", $NF); printf "%.1f\n", $NF / 1e6 }' > "$work/$(interleave_key "$exe").$p.ir"
        done
    done
fi
echo "median processor time of $rounds rounds, one thread: base is the setup alone (seconds), each other"
echo "program one statement over $n elements (milliseconds: its median less base's, over $r repeats,"
echo "the scatter $rs)"
[ "${TAV_BENCH_CALLGRIND:-0}" = 1 ] && echo "then millions of instructions under callgrind"
printf '%-10s' program
for exe in "$@"; do printf ' %14s' "$(interleave_name "$exe")"; done
echo
for p in $programs; do
    printf '%-10s' "$p"
    for exe in "$@"; do
        if [ "$p" = base ]; then
            printf ' %14s' "$(interleave_median "$exe" base)"
        else
            n=$r
            [ "$p" = scatter ] && n=$rs
            printf ' %14s' "$(echo "$(interleave_median "$exe" "$p") $(interleave_median "$exe" base) $n" |
                awk '{ printf "%.2f", ($1 - $2) * 1000 / $3 }')"
        fi
    done
    if [ "${TAV_BENCH_CALLGRIND:-0}" = 1 ]; then
        for exe in "$@"; do printf ' %10sM' "$(cat "$work/$(interleave_key "$exe").$p.ir")"; done
    fi
    echo
done
