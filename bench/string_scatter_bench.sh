#!/bin/sh
# A string scatter past the size a Stop may wait for (520,000 and 530,000
# indices into 600,000 strings, and 100,000 indices into a copy), and
# repeated large assignments (reals, complex values, strings, a matrix), each
# a program of its own. Given tavrun executables it runs them interleaved,
# round after round (the machine's clock states change within seconds, so
# runs measured apart are not comparable), and prints each program's median
# processor time (user and system) per executable.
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

key() { echo "$1" | md5sum | cut -c1-8; }
for exe in "$@"; do
    for p in $programs; do : > "$work/$(key "$exe").$p"; done
done
r=0
while [ $r -lt "$rounds" ]; do
    for p in $programs; do
        for exe in "$@"; do
            /usr/bin/time -f "%U %S" -o "$work/time" timeout "$limit" "$exe" "$work/$p.tvm" > /dev/null 2>&1 || true
            # A run that timeout ended counts as the limit.
            if grep -q "status 124" "$work/time"; then t=$limit; else
                t=$(tail -1 "$work/time" | awk '{ printf "%.3f", $1 + $2 }'); fi
            echo "$t" >> "$work/$(key "$exe").$p"
        done
    done
    r=$((r + 1))
done
echo "median processor time of $rounds rounds (seconds; > the run was ended at ${limit} s)"
printf '%-18s' program
# Each executable named by its tree (the folder above build/).
for exe in "$@"; do printf ' %14s' "$(echo "$exe" | awk -F/ '{ print (NF > 4 ? $(NF - 4) : $0) }')"; done
echo
for p in $programs; do
    printf '%-18s' "$p"
    for exe in "$@"; do
        m=$(sort -n "$work/$(key "$exe").$p" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
        awk -v m="$m" -v lim="$limit" 'BEGIN { if (m + 0 >= lim - 0.5) printf " %13s>", m; else printf " %14s", m }'
    done
    echo
done
