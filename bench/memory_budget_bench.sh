#!/bin/sh
# The two programs that must end at the memory budget with "Memory allocation
# failed", quickly and without taking more than the budget:
#   big:       MATRIX a[100000, 100000] : 1       (80 GB asked at once)
#   recursion: FUNCTION f(x, a) ... RETURN f(x + 1, a + 1) * 2, a the
#              1000 by 1000 real matrix (8 MB), handed down as a new
#              temporary at every level
# Given one or two tavrun executables it runs them interleaved, round after
# round (the host's memory and clock states change within seconds, so runs
# measured apart are not comparable), and prints for each program and
# executable the wall time, the peak resident set and the minor page faults
# (from /usr/bin/time): median, best and worst. Beside them: the budgets the
# runs take by default (three quarters of the memory available at start,
# lowered to the control group's limit; a recursion's frames and the arrays
# they hold or pass: an eighth of the available memory, 16 to 256 MiB), the
# load, and the floor under the recursion (bench/fresh_touch.c: touching as
# many MiB of fresh memory as its peak, advised for huge pages and not).
#   bench/memory_budget_bench.sh [rounds] tavrun [other-tavrun]
set -e
rounds=${1:-7}
shift
[ $# -ge 1 ] || { echo "usage: $0 [rounds] tavrun [other-tavrun]" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "$0: needs /usr/bin/time (GNU time)" >&2; exit 2; }
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A private settings folder: a [memory] line of the user's own would change
# the budget.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_CONFIG_HOME"

printf 'PRINTLN "start"\nMATRIX a[100000, 100000] : 1\nPRINTLN a[1, 1]\n' > "$work/big.tvm"
# Block marks as the program editor writes them: 16 and 20 open the
# function's block, 16 18 16 19 is the one-line block inside the IF, 16 21
# closes the function.
printf 'FUNCTION f(x, a)\n\020\024IF x > 1000000 THEN\n\020\022\020\023RETURN x\n\020\025RETURN f(x + 1, a + 1) * 2\nMATRIX a[1000, 1000] : 1\nPRINTLN f(1, a)\n' \
    > "$work/recursion.tvm"

key() { echo "$1" | md5sum | cut -c1-8; }
for exe in "$@"; do
    for p in big recursion; do : > "$work/$(key "$exe").$p"; done
done
r=0
while [ $r -lt "$rounds" ]; do
    for exe in "$@"; do
        k=$(key "$exe")
        for p in big recursion; do
            /usr/bin/time -o "$work/time" -f '%e %M %R %U %S' "$exe" "$work/$p.tvm" > /dev/null 2> "$work/err" || true
            grep -q 'Memory allocation failed' "$work/err" || {
                echo "$exe $p: no memory error:" >&2
                cat "$work/err" >&2
                exit 1
            }
            tail -n 1 "$work/time" >> "$work/$k.$p"
        done
    done
    r=$((r + 1))
done

# The default budgets, read the way the programs read them.
avail=$(awk '/^MemAvailable:/ { print $2 * 1024 }' /proc/meminfo)
limit=""
if [ -r /proc/self/cgroup ]; then
    g=$(awk -F: '$2 == "" { print $3 }' /proc/self/cgroup)
    for f in "/sys/fs/cgroup$g/memory.max" /sys/fs/cgroup/memory.max; do
        if [ -r "$f" ]; then limit=$(cat "$f"); break; fi
    done
fi
case "$limit" in ''|max) ;; *) [ "$limit" -lt "$avail" ] && avail=$limit ;; esac
echo "$avail" | awk '{
    b = int($1 / 4) * 3; r = $1 / 8; if (r < 16 * 2^20) r = 16 * 2^20; if (r > 256 * 2^20) r = 256 * 2^20
    printf "memory budget %.2f GiB (available %.2f GiB); recursion budget %d MiB\n", b / 2^30, $1 / 2^30, r / 2^20 }'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg); $rounds rounds, median [best worst]"

stat() {  # column of a file: median [min max]
    cut -d' ' -f"$2" "$1" | sort -n | awk -v scale="$3" -v fmt="$4" '
        { a[NR] = $1 / scale }
        END { printf fmt " [" fmt " " fmt "]", a[int((NR + 1) / 2)], a[1], a[NR] }'
}
peak=0
for exe in "$@"; do
    k=$(key "$exe")
    for p in big recursion; do
        f="$work/$k.$p"
        printf '%-10s %s\n    wall s %s  user s %s  system s %s\n    peak RSS MiB %s  minor faults %s\n' \
            "$p" "$exe" "$(stat "$f" 1 1 '%.2f')" "$(stat "$f" 4 1 '%.2f')" "$(stat "$f" 5 1 '%.2f')" \
            "$(stat "$f" 2 1024 '%.0f')" "$(stat "$f" 3 1 '%.0f')"
        if [ "$p" = recursion ]; then
            m=$(cut -d' ' -f2 "$f" | sort -n | tail -n 1)
            [ $((m / 1024)) -gt "$peak" ] && peak=$((m / 1024))
        fi
    done
done

if command -v cc > /dev/null 2>&1 && cc -O2 -o "$work/fresh_touch" "$here/bench/fresh_touch.c" 2> /dev/null; then
    "$work/fresh_touch" "$peak" 5 | awk '{
        printf "floor: touching %d MiB of fresh memory: advised %.3f [%.3f] s, 4 KiB pages %.3f [%.3f] s (best [worst] of 5)\n",
            $1, $2, $3, $4, $5 }'
fi
