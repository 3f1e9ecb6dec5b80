#!/bin/sh
# A live graph of a 10^5-element vector while its program fills it in 100
# chunks of about 20 ms of arithmetic with a REFRESH after each, the graph
# shown at 1600 x 1000 pixels in the Report (liveview_bench): the run with
# the graph beside the same run with nothing shown, and the graph's paint
# at each REFRESH (mean and largest), beside matplotlib's Agg backend
# redrawing the same 10^5 points at that size after set_ydata
# (canvas.draw(), the figure 16 x 10 inches at 100 dpi; the mean and the
# largest of REPS (100) redraws). Times in milliseconds; the CPU lines give
# the main thread's CPU time, which a busy machine stretches much less.
# matplotlib comes from Debian's python3-matplotlib (/usr/bin/python3); a
# missing one shows "-".
#
# usage: bench/liveview_vs_matplotlib.sh [release build dir]
#   The build dir defaults to build/rel (gcc Release, TAV_BENCH=ON).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/rel}
reps=${REPS:-100}
bench=$build/bench/liveview_bench
[ -x "$bench" ] || cmake --build "$build" --target liveview_bench

out=/tmp/liveview_tav.$$
QT_QPA_PLATFORM=offscreen "$bench" --benchmark_format=csv 2>/dev/null > "$out"
field() {  # benchmark name, column name
  awk -F, -v b="$1" -v c="$2" 'NR == 1 { for (i = 1; i <= NF; i++) { h = $i; gsub(/"/, "", h); col[h] = i }; next }
    { n = $1; gsub(/"/, "", n); sub(/\/.*/, "", n) }
    n == b && (c in col) { printf "%.2f", $col[c] + 0 }' "$out"
}
without=$(field BM_RunWithoutGraph real_time)
with=$(field BM_RunWithLiveGraph real_time)
withoutCpu=$(field BM_RunWithoutGraph cpu_time)
withCpu=$(field BM_RunWithLiveGraph cpu_time)
cpuMean=$(field BM_RunWithLiveGraph paint_cpu_mean_ms)
cpuMost=$(field BM_RunWithLiveGraph paint_cpu_max_ms)
mean=$(field BM_RunWithLiveGraph paint_mean_ms)
most=$(field BM_RunWithLiveGraph paint_max_ms)
refreshes=$(field BM_RunWithLiveGraph refreshes)
size="$(field BM_RunWithLiveGraph graph_w | cut -d. -f1) x $(field BM_RunWithLiveGraph graph_h | cut -d. -f1)"
rm -f "$out"

mpl=$(/usr/bin/python3 - "$reps" <<'PY' 2>/dev/null || echo "- -"
import sys, time
import numpy as np
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
n, reps = 100000, int(sys.argv[1])
x = np.arange(1, n + 1)
fig = plt.figure(figsize=(16, 10), dpi=100)
ax = fig.add_subplot()
line, = ax.plot(x, np.sin(x / 5000.0))
fig.canvas.draw()
times = []
for r in range(reps):
    line.set_ydata(np.sin(x / 5000.0) + (r % 7) * 0.1)
    ax.relim()
    ax.autoscale_view()
    t = time.perf_counter()
    fig.canvas.draw()
    times.append((time.perf_counter() - t) * 1000)
print("%.2f %.2f" % (sum(times) / len(times), max(times)))
PY
)
mplMean=${mpl% *}
mplMax=${mpl#* }

printf 'graph %s pixels, %s refreshes\n' "$size" "$refreshes"
printf '%-34s %10s\n' "run without the graph" "$without"
printf '%-34s %10s\n' "run with the live graph" "$with"
awk -v a="$with" -v b="$without" 'BEGIN { if (b > 0) printf "%-34s %9.1f%%\n", "the graph adds", (a - b) * 100 / b }'
printf '%-34s %10s\n' "run without the graph, CPU" "$withoutCpu"
printf '%-34s %10s\n' "run with the live graph, CPU" "$withCpu"
awk -v a="$withCpu" -v b="$withoutCpu" 'BEGIN { if (b > 0) printf "%-34s %9.1f%%\n", "the graph adds, CPU", (a - b) * 100 / b }'
printf '%-34s %10s %10s\n' "" mean max
printf '%-34s %10s %10s\n' "Tavoret paint at REFRESH" "$mean" "$most"
printf '%-34s %10s %10s\n' "Tavoret paint at REFRESH, CPU" "$cpuMean" "$cpuMost"
printf '%-34s %10s %10s\n' "matplotlib Agg set_ydata + draw" "$mplMean" "$mplMax"
awk -v a="$mean" -v b="$mplMean" 'BEGIN { if (b > 0) printf "%-34s %9.2f\n", "Tavoret mean / matplotlib mean", a / b }'
