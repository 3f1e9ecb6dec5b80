#!/bin/sh
# A string scatter past the size a Stop may wait for (520,000 and 530,000
# indices into 600,000 strings, and 100,000 indices into a copy), and
# repeated large assignments (reals, complex values, strings, a matrix), each
# a program of its own. Given tavrun executables it runs them interleaved
# (bench/interleave.sh) and prints each program's median processor time
# (user and system) per executable.
#   bench/string_scatter_bench.sh [rounds] tavrun [other-tavrun ...]
# A run longer than the limit (TAV_BENCH_LIMIT seconds of the clock, 60 by
# default) is ended and counted as the limit, marked with a ">".
set -e
rounds=${1:-5}
shift
[ $# -ge 1 ] || { echo "usage: $0 [rounds] tavrun [other-tavrun ...]" >&2; exit 2; }
limit=${TAV_BENCH_LIMIT:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

scatter() {
    printf 's[600000] : "ab"\nk = 1 .. %s LEN %s\ns[k] = "e"\nPRINTLN s[1], s[600000]\n' "$1" "$1"
}
scatter 520000 > "$work/scatter520k.tvm"
scatter 530000 > "$work/scatter530k.tvm"
printf 's[600000] : "ab"\nt = s\nk = 1 .. 100000 LEN 100000\nt[k] = "e"\nPRINTLN t[1], s[1]\n' > "$work/copyscatter100k.tvm"
printf 'x = 1 .. 2 LEN 10000000\nFOR i = 1 TO 20 DO y = x\nPRINTLN y[1]\n' > "$work/realcopies.tvm"
printf 'x = 1 .. 2 LEN 10000000\nFOR i = 1 TO 20 DO y = x * 2 + 1\nPRINTLN y[1]\n' > "$work/realresults.tvm"
printf 'z = (1 .. 2 LEN 5000000) * (1 + 2i)\nFOR i = 1 TO 20 DO y = -z\nPRINTLN y[1]\n' > "$work/complexresults.tvm"
printf 'u = 1 .. 1 LEN 2000000\ns = NUMTOSTR(u)\nFOR i = 1 TO 10 DO t = s\nPRINTLN t[1]\n' > "$work/stringcopies.tvm"
printf 'FOR i = 1 TO 10 DO y = IDENT(2000)\nPRINTLN y[1, 1]\n' > "$work/identities.tvm"
programs="scatter520k scatter530k copyscatter100k realcopies realresults complexresults stringcopies identities"

. "$(dirname "$0")/interleave.sh"
interleave_limit=$limit
interleave_run "$rounds" "$programs" "$@"
echo "median processor time of $rounds rounds (seconds; > the run was ended at ${limit} s)"
printf '%-18s' program
for exe in "$@"; do printf ' %14s' "$(interleave_name "$exe")"; done
echo
for p in $programs; do
    printf '%-18s' "$p"
    for exe in "$@"; do
        m=$(interleave_median "$exe" "$p")
        awk -v m="$m" -v lim="$limit" 'BEGIN { if (m + 0 >= lim - 0.5) printf " %13s>", m; else printf " %14s", m }'
    done
    echo
done
