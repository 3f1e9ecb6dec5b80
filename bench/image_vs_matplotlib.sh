#!/bin/sh
# An image of a 1000 x 1000 matrix at zoom 1: Tavoret's full paint (new
# cached bitmap, frame, axes, labels, cells), its refresh of the image area
# alone, the cells alone and a plain loop mapping the same values through a
# 256-entry table into a QImage (imagepaint_bench), beside matplotlib's
# imshow redrawing the same matrix after set_data (canvas.draw(), Agg, the
# figure 10 x 10 inches at 100 dpi, nearest interpolation); and Tavoret's
# 4096 x 4096 matrix at zoom -4. Times are the best of REPS (5) runs, in
# milliseconds. matplotlib comes from Debian's python3-matplotlib
# (/usr/bin/python3); a missing one shows "-".
#
# usage: bench/image_vs_matplotlib.sh [release build dir]
#   The build dir defaults to build/rel (gcc Release, TAV_BENCH=ON).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/rel}
reps=${REPS:-5}
bench=$build/bench/imagepaint_bench
[ -x "$bench" ] || cmake --build "$build" --target imagepaint_bench

QT_QPA_PLATFORM=offscreen "$bench" --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=false --benchmark_format=csv 2>/dev/null |
  awk -F, 'NR > 1 && $1 !~ /_(mean|median|stddev|cv)"?$/ {
      gsub(/"/, "", $1); t = $3 + 0
      if (!($1 in best) || t < best[$1]) best[$1] = t
    }
    END { for (k in best) printf "%s %.2f\n", k, best[k] }' | sort > /tmp/image_tav.$$

mpl=$(/usr/bin/python3 - "$reps" <<'PY' 2>/dev/null || echo "-"
import sys, time
import numpy as np
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
reps = int(sys.argv[1])
r = np.arange(1000)[:, None]
c = np.arange(1000)[None, :]
m = np.sin(r * 0.01) * np.cos(c * 0.013) + (r + c) * 1e-4
fig = plt.figure(figsize=(10, 10), dpi=100)
ax = fig.add_subplot()
im = ax.imshow(m, cmap="gray", interpolation="nearest", origin="lower")
fig.canvas.draw()
best = 1e9
for k in range(reps):
    im.set_data(m + k * 1e-3)
    t = time.perf_counter()
    fig.canvas.draw()
    best = min(best, time.perf_counter() - t)
print("%.2f" % (best * 1000))
PY
)

get() { awk -v k="$1" '$1 == k { print $2 }' /tmp/image_tav.$$; }
printf '%-34s %10s\n' "1000 x 1000, zoom 1" ms
printf '%-34s %10s\n' "Tavoret full paint" "$(get BM_ImageFullPaint1000Zoom1)"
printf '%-34s %10s\n' "Tavoret image-area refresh" "$(get BM_ImageRefresh1000Zoom1)"
printf '%-34s %10s\n' "Tavoret cells alone" "$(get BM_ImagePixels1000Zoom1)"
printf '%-34s %10s\n' "QImage table loop" "$(get BM_QImageTableLoop1000)"
printf '%-34s %10s\n' "matplotlib imshow set_data+draw" "$mpl"
printf '%-34s %10s\n' "4096 x 4096, zoom -4, full paint" "$(get BM_ImageFullPaint4096ZoomMinus4)"
rm -f /tmp/image_tav.$$
