#!/bin/sh
# The first matrix products of a process against the later ones: a tavrun
# program makes the operands of speed_table.sh (1000 by 1000) and times
# p = a * b six times (CLOCK, whole milliseconds), in PROCS (default 15)
# fresh processes on all cores and as many on one thread, the two kinds
# taking turns. The table shows, for each product of a process, the best,
# the median and the WORST over the processes: a warm-up shows as first
# products slower than the later ones, and only the worst column tells
# whether every process is spared it.
# Then product_faults_bench (when built, TAV_BENCH=ON) in as many processes,
# with and without the transparent huge pages: the first product's seconds
# and minor faults, the worst over the processes.
#
# usage: bench/product_warmup.sh [release build dir]
#   The build dir defaults to build/release; tavrun is built there (gcc
#   Release) when missing. TAVRUN=path runs another tavrun (an older build,
#   to compare).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
procs=${PROCS:-15}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$here/bench/peers.sh"
tavrun=${TAVRUN:-$build/apps/tavrun}
[ -x "$tavrun" ] || release_build "$build" tavrun

F=$(printf '\020\024'); M=$(printf '\020\022'); L=$(printf '\020\025')
cat > "$tmp/p.tav" <<TAV
n = 1000
matrix a[n, n] : 0
FOR i = 1 TO n
${F}FOR j = 1 TO n DO a[i, j] = SIN(i * 12.9898 + j * 78.233)
${L}a[i, i] = a[i, i] + 10
b = TRANSPOSE(a)
FOR r = 1 TO 6
${F}t = CLOCK
${M}p = a * b
${M}t = CLOCK - t
${L}PRINT t / 1000, " "
PRINTLN ""
TAV

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)  cores: $(nproc)  processes: $procs"
for i in $(seq "$procs"); do
    "$tavrun" --threads 0 "$tmp/p.tav" 2>/dev/null >> "$tmp/n"
    "$tavrun" --threads 1 "$tmp/p.tav" 2>/dev/null >> "$tmp/1"
done
# column <file> <k>: the k-th product's seconds of every process, sorted.
column() { awk -v k="$2" 'NF >= k { print $k }' "$1" | sort -g; }
stats() {
    column "$1" "$2" > "$tmp/col"
    c=$(wc -l < "$tmp/col")
    printf '%8.3f %8.3f %8.3f' "$(head -n 1 "$tmp/col")" "$(sed -n "$(((c + 1) / 2))p" "$tmp/col")" "$(tail -n 1 "$tmp/col")"
}
printf '%-10s %26s   %26s\n' "seconds" "all cores: best median worst" "one thread: best median worst"
for k in 1 2 3 4 5 6; do
    printf '%-10s %s      %s\n' "product $k" "$(stats "$tmp/n" "$k")" "$(stats "$tmp/1" "$k")"
done

bench="$build/bench/product_faults_bench"
if [ -x "$bench" ]; then
    echo
    echo "product_faults_bench, first product of each process: worst seconds (whole, making the result, the product) and most faults"
    for threads in 0 1; do
        for huge in 1 0; do
            : > "$tmp/f"
            for i in $(seq "$procs"); do "$bench" 1 "$threads" "$huge" | awk '$1 == "1:"' >> "$tmp/f"; done
            # 1: <whole> s result <s> s <faults> faults ( <n> on the caller) product <s> s <faults> faults ...
            awk -v t="$threads" -v h="$huge" '{
                if ($2 > w) w = $2; if ($5 > r) r = $5; if ($15 > p) p = $15
                if ($7 > rf) rf = $7; if ($17 > pf) pf = $17
            } END { printf "threads %s huge pages %s: %.4f s (result %.4f s, %d faults; product %.4f s, %d faults)\n", t == 0 ? "all" : t, h == 1 ? "on " : "off", w, r, rf, p, pf }' "$tmp/f"
        done
    done
fi
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
