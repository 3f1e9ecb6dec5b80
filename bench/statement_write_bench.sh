#!/bin/sh
# Statements that write a large variable which already holds a value, each
# a program of its own that repeats one statement: compound assignments
# (real, complex, strings), results of operators and functions, copies (of
# numbers, of short strings and of long ones), CLEAR, indexed and masked
# assignments. Given tavrun executables it runs
# them interleaved (bench/interleave.sh) on one thread, and prints each
# statement's milliseconds, measured by the program itself with CLOCK
# around its loop (the minimum and the median of the rounds): the setup's
# page faults, whose cost on a virtual machine depends on the host, stay
# out of it. With TAV_BENCH_CALLGRIND=1 also the instructions of one run
# under callgrind (those do not depend on the machine's load).
#   [TAV_BENCH_ELEMENTS=n] [TAV_BENCH_REPEATS=r] \
#       bench/statement_write_bench.sh [rounds] tavrun [other-tavrun ...]
set -e
rounds=${1:-5}
shift
[ $# -ge 1 ] || { echo "usage: $0 [rounds] tavrun [other-tavrun ...]" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# n elements (strings: a tenth), the statement once before the clock starts
# (its variable then holds a value of the statement's making), then r times.
n=${TAV_BENCH_ELEMENTS:-5000000}
r=${TAV_BENCH_REPEATS:-100}
program() {
    repeats=$r
    # (The scatter took some hundred times longer before its rewrite.)
    [ "$1" = scatter ] && repeats=$(( r / 10 > 0 ? r / 10 : 1 ))
    printf 'x = 1 .. 2 LEN %s\ny = x * 0 + 7\nz = x * (1 + 2i)\nc = z * 0 + 1i\nm = x > 1.5\nk = %s .. 1 BY -1\n' "$n" "$n" > "$work/$1.tvm"
    printf 'u = 1 .. 1 LEN %s\ns = NUMTOSTR(u)\nt = s\n' "$((n / 10))" >> "$work/$1.tvm"
    # Strings of 100 characters and more, each with a block of its own.
    printf 'ls = s & "%s"\nlt = ls\n' "$(printf '%0100d' 0 | tr 0 q)" >> "$work/$1.tvm"
    printf '%s\nt0 = CLOCK\nFOR i = 1 TO %s DO %s\nPRINTLN (CLOCK - t0) / %s\n' "$2" "$repeats" "$2" "$repeats" >> "$work/$1.tvm"
}
program increment 'y += 1'
program subtract 'y -= x'
program scale 'y *= 3'
program result 'y = x * 2 + 1'
program sine 'y = SIN(x)'
program complex 'z += c'
program append 's &= "a"'
program clear 'CLEAR y'
program copy 'y = x'
program strings 't = s'
program longstrings 'lt = ls'
program scatter 'y[k] = x'
program masked 'WHERE m y = x'
programs="increment subtract scale result sine complex append clear copy strings longstrings scatter masked"

. "$(dirname "$0")/interleave.sh"
interleave_args="--threads 1"
interleave_output=1
interleave_run "$rounds" "$programs" "$@"
if [ "${TAV_BENCH_CALLGRIND:-0}" = 1 ]; then
    for p in $programs; do
        for exe in "$@"; do
            valgrind --tool=callgrind --callgrind-out-file=/dev/null "$exe" --threads 1 "$work/$p.tvm" 2>&1 > /dev/null |
                awk '/refs:/ { gsub(",", "", $NF); printf "%.1f\n", $NF / 1e6 }' > "$work/$(interleave_key "$exe").$p.ir"
        done
    done
fi
echo "one statement over $n elements (strings: $((n / 10))), in milliseconds: minimum / median of $rounds rounds"
echo "of $r repeats each (the scatter a tenth), one thread"
[ "${TAV_BENCH_CALLGRIND:-0}" = 1 ] && echo "then millions of instructions of the whole run under callgrind"
printf '%-10s' program
for exe in "$@"; do printf ' %18s' "$(interleave_name "$exe")"; done
echo
for p in $programs; do
    printf '%-10s' "$p"
    for exe in "$@"; do
        printf ' %18s' "$(sort -n "$work/$(interleave_key "$exe").$p" | awk 'NR == 1 { lo = $1 } { a[NR] = $1 }
            END { printf "%.2f / %.2f", lo, a[int((NR + 1) / 2)] }')"
    done
    if [ "${TAV_BENCH_CALLGRIND:-0}" = 1 ]; then
        for exe in "$@"; do printf ' %10sM' "$(cat "$work/$(interleave_key "$exe").$p.ir")"; done
    fi
    echo
done
