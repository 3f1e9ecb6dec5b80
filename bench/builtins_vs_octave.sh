#!/bin/sh
# Runs the built-in statements of bench/builtins_bench.cpp (Release build)
# beside GNU Octave doing the same statements on the same sizes, and prints
# milliseconds per statement: Tavoret, the plain C++ loop (into a result
# block made once), Octave with the BLAS it loads on one thread.
#
# usage: bench/builtins_vs_octave.sh <release build dir>
#   (cmake -S . -B <dir> -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAV_BENCH=ON
#    cmake --build <dir> --target builtins_bench)
set -eu
build=${1:?usage: $0 <release build dir>}
exe="$build/bench/builtins_bench"
[ -x "$exe" ] || { echo "no $exe: build the builtins_bench target first" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Ours and the plain loops: the median of three, in milliseconds (the plain
# loop's time is a counter of the same benchmark).
"$exe" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null | awk '
    $1 ~ /_median$/ {
        name = $1; sub(/\/manual_time_median/, "", name); sub(/^BM_/, "", name)
        t = $2; if ($3 == "us") t /= 1e3; else if ($3 == "s") t *= 1e3
        plain = ""; allocs = ""
        for (i = 4; i <= NF; ++i) {
            if ($i ~ /^plain_ms=/) { plain = $i; sub(/plain_ms=/, "", plain) }
            if ($i ~ /^allocs\/stmt=/) { allocs = $i; sub(/allocs\/stmt=/, "", allocs) }
        }
        printf "%s %.3f %s %s\n", name, t, plain, allocs
    }' > "$tmp/ours"

if command -v octave >/dev/null; then
    cat > "$tmp/ops.m" <<'OCT'
1;
function t = best(f, reps)
  t = inf;
  for r = 1:reps
    tic; f(); t = min(t, toc);
  end
end
a = 0.001 * mod(0:9999999, 1000) + 0.5;
[c, r] = meshgrid(0:9999, 0:999);
x = 0.001 * mod(r + c, 1000) + 0.5;
clear c r;
printf("Sum %.3f\n", 1000 * best(@() sum(a), 5));
printf("Sin %.3f\n", 1000 * best(@() sin(a), 3));
printf("Sqrt %.3f\n", 1000 * best(@() sqrt(a), 3));
printf("Abs %.3f\n", 1000 * best(@() abs(a), 3));
printf("MeanAlong2 %.3f\n", 1000 * best(@() mean(x, 2), 5));
printf("TimesOne %.3f\n", 1000 * best(@() a * 1, 3));
printf("SinOfTemporary %.3f\n", 1000 * best(@() sin(a * 1), 3));
OCT
    OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 octave --no-gui --quiet --no-init-file "$tmp/ops.m" 2>/dev/null |
        grep -E '^[A-Za-z0-9]+ [0-9.]+$' > "$tmp/octave" || true
else
    echo "octave not found: its column stays empty" >&2
    : > "$tmp/octave"
fi

echo "statement          Tavoret ms   plain C++ ms  ratio   Octave ms   allocations/statement"
for op in Sum Sin Sqrt Abs MeanAlong2 TimesOne SinOfTemporary; do
    ours=$(awk -v k="$op" '$1 == k { print $2 }' "$tmp/ours")
    plain=$(awk -v k="$op" '$1 == k { print $3 }' "$tmp/ours")
    allocs=$(awk -v k="$op" '$1 == k { print $4 }' "$tmp/ours")
    oct=$(awk -v k="$op" '$1 == k { print $2 }' "$tmp/octave")
    awk -v op="$op" -v a="${ours:-0}" -v p="${plain:-0}" -v o="${oct:-0}" -v n="${allocs:--}" 'BEGIN {
        r = (p > 0) ? sprintf("%6.2f", a / p) : "     -"
        os = (o > 0) ? sprintf("%10.2f", o) : "         -"
        printf "%-16s %12.2f %13.2f %s %s   %s\n", op, a, p, r, os, n
    }'
done
