#!/bin/sh
# A graph's line trace of 10^5 and 10^6 points at 1600 x 1000 pixels:
# Tavoret's data-only repaint (the plot erased, grid, line and axes drawn
# again into the graph's bitmap), its full paint of 10^6 points, and
# QPainter::drawPolyline of the same mapped points (graphpaint_bench),
# beside matplotlib's Agg backend redrawing the same kind of line after
# set_ydata (canvas.draw(), the figure 16 x 10 inches at 100 dpi, no
# antialiasing). Times are the best of REPS (5) runs, in milliseconds.
# matplotlib comes from Debian's python3-matplotlib (/usr/bin/python3); a
# missing one shows "-".
#
# usage: bench/graphline_vs_matplotlib.sh [release build dir]
#   The build dir defaults to build/rel (gcc Release, TAV_BENCH=ON).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/rel}
reps=${REPS:-5}
bench=$build/bench/graphpaint_bench
[ -x "$bench" ] || cmake --build "$build" --target graphpaint_bench

QT_QPA_PLATFORM=offscreen "$bench" --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=false --benchmark_format=csv 2>/dev/null |
  awk -F, 'NR > 1 && $1 !~ /_(mean|median|stddev|cv)"?$/ {
      gsub(/"/, "", $1); t = $3 + 0
      if (!($1 in best) || t < best[$1]) best[$1] = t
    }
    END { for (k in best) printf "%s %.2f\n", k, best[k] }' | sort > /tmp/graphline_tav.$$

mpl() {
  /usr/bin/python3 - "$1" "$reps" <<'PY' 2>/dev/null || echo "-"
import sys, time
import numpy as np
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
n, reps = int(sys.argv[1]), int(sys.argv[2])
rng = np.random.default_rng(0)
x = np.arange(1, n + 1)
fig = plt.figure(figsize=(16, 10), dpi=100)
ax = fig.add_subplot()
line, = ax.plot(x, np.sin(x * 12.0 / n), antialiased=False, linewidth=1)
ax.set_xlim(0, n)
ax.set_ylim(-1.5, 1.5)
fig.canvas.draw()
best = 1e9
for r in range(reps):
    line.set_ydata(np.sin(x * 12.0 / n) + rng.normal(0, 0.1, n))
    t = time.perf_counter()
    fig.canvas.draw()
    best = min(best, time.perf_counter() - t)
print("%.2f" % (best * 1000))
PY
}

get() { awk -v k="$1" '$1 == k { print $2 }' /tmp/graphline_tav.$$; }
printf '%-8s %14s %14s %14s %14s %12s\n' points "Tavoret mode 2" "every point" "Tavoret full" "QPainter" matplotlib
for n in 100000 1000000; do
  printf '%-8s %14s %14s %14s %14s %12s\n' "$n" \
    "$(get "BM_GraphDataOnlyRepaint/$n")" "$(get "BM_GraphDataOnlyRepaintEveryPoint/$n")" \
    "$(get "BM_GraphFullPaint/$n")" "$(get "BM_QPainterDrawPolyline/$n")" "$(mpl "$n")"
done
rm -f /tmp/graphline_tav.$$
