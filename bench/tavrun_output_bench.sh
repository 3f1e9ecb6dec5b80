#!/bin/sh
# tavrun printing 100,000 lines into a file and into a pipe: the cost of the
# Draft's flushing. Given two tavrun executables it runs them interleaved,
# round after round (the machine's clock states change within seconds, so
# runs measured apart are not comparable), and prints each one's median
# wall time per destination.
#   bench/tavrun_output_bench.sh [rounds] tavrun [other-tavrun]
set -e
rounds=${1:-11}
shift
[ $# -ge 1 ] || { echo "usage: $0 [rounds] tavrun [other-tavrun]" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'FOR i = 1 TO 100000 DO PRINTLN "line ", i, " of the output benchmark"\n' > "$work/lines.tvm"
now() { date +%s.%N; }
for exe in "$@"; do : > "$work/$(echo "$exe" | md5sum | cut -c1-8).times"; done
r=0
while [ $r -lt "$rounds" ]; do
    for exe in "$@"; do
        key=$(echo "$exe" | md5sum | cut -c1-8)
        t0=$(now); "$exe" "$work/lines.tvm" > "$work/out.txt"; t1=$(now)
        "$exe" "$work/lines.tvm" | cat > /dev/null; t2=$(now)
        echo "$t0 $t1 $t2" | awk '{ printf "%.4f %.4f\n", $2 - $1, $3 - $2 }' >> "$work/$key.times"
    done
    r=$((r + 1))
done
lines=$(wc -l < "$work/out.txt")
echo "lines written: $lines; median of $rounds rounds (seconds)"
for exe in "$@"; do
    key=$(echo "$exe" | md5sum | cut -c1-8)
    file=$(cut -d' ' -f1 "$work/$key.times" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    pipe=$(cut -d' ' -f2 "$work/$key.times" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    echo "$exe: file $file  pipe $pipe"
done
