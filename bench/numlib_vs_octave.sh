#!/bin/sh
# Runs the numerical library benchmarks (bench/numlib_bench.cpp, Release
# build) and GNU Octave on the same operations and sizes, side by side, and
# prints the ratios Tavoret / Octave, then the LU of 1000 by 1000 against the
# bound of this machine's x87 multiply-add rate. Octave runs single-threaded (our
# routines are single-threaded), once with the BLAS/LAPACK that Debian selects
# (OpenBLAS when installed) and once with the reference BLAS/LAPACK when that
# is present.
#
# usage: bench/numlib_vs_octave.sh <release build dir>
#   (cmake -S . -B <dir> -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAV_TESTS=OFF -DTAV_BENCH=ON
#    cmake --build <dir> --target numlib_bench)
set -eu
build=${1:?usage: $0 <release build dir>}
exe="$build/bench/numlib_bench"
[ -x "$exe" ] || { echo "no $exe: build the numlib_bench target first" >&2; exit 1; }
command -v octave >/dev/null || { echo "octave not found (apt-get install -y octave)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Ours: milliseconds per operation (real time), keyed by operation; the best
# of five runs, as Octave's are.
"$exe" --benchmark_format=csv --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    2>/dev/null | awk -F, '
    /_min"?,/ {
        name = $1; gsub(/"/, "", name)
        t = $3; unit = $5; gsub(/"/, "", unit)
        if (unit == "ns") t /= 1e6; else if (unit == "us") t /= 1e3; else if (unit == "s") t *= 1e3
        if (name ~ /X87MulAddRate/) {
            # CPU ns per multiply-add of the x87 unit: the bound of the LU
            printf "x87 %.6f\n", $4 / 512
            next
        }
        if (name ~ /LuDecompose/) printf "lu1000cpu %.3f\n", $4
        if (name ~ /SolveLinear/) key = "solve1000"
        else if (name ~ /InvertMatrix/) key = "inv1000"
        else if (name ~ /LuDecompose/) key = "lu1000"
        else if (name ~ /Svd/) key = "svd500x300"
        else if (name ~ /Fft1D/) key = "fft2^20"
        else if (name ~ /Fft2D/) key = "fft1024x1024"
        else next
        printf "%s %.3f\n", key, t
    }' > "$tmp/ours"

cat > "$tmp/ops.m" <<'OCT'
1;
function t = best(f, reps)
  t = inf;
  for r = 1:reps
    tic; f(); t = min(t, toc);
  end
end
rand("seed", 1); randn("seed", 1);
A = rand(1000) * 2 - 1 + 10 * eye(1000); b = ones(1000, 1);
printf("solve1000 %.3f\n", 1000 * best(@() A \ b, 5));
printf("inv1000 %.3f\n", 1000 * best(@() inv(A), 5));
printf("lu1000 %.3f\n", 1000 * best(@() lu(A), 5));
S = rand(500, 300) * 2 - 1;
printf("svd500x300 %.3f\n", 1000 * best(@() nthargout(1:3, @svd, S, "econ"), 5));
x = randn(2^20, 1) + 1i * randn(2^20, 1);
printf("fft2^20 %.3f\n", 1000 * best(@() fft(x), 10));
X = randn(1024) + 1i * randn(1024);
printf("fft1024x1024 %.3f\n", 1000 * best(@() fft2(X), 10));
OCT

runOctave() {
    OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 octave --no-gui --quiet --no-init-file "$tmp/ops.m" 2>/dev/null |
        grep -E '^[a-z0-9^x]+ [0-9.]+$' || true
}
runOctave > "$tmp/octave"
ref=/usr/lib/x86_64-linux-gnu
if [ -e "$ref/blas/libblas.so.3" ] && [ -e "$ref/lapack/liblapack.so.3" ]; then
    LD_LIBRARY_PATH="$ref/blas:$ref/lapack" runOctave > "$tmp/octref"
else
    : > "$tmp/octref"
fi

echo "operation        Tavoret ms   Octave ms  ratio   Octave(ref BLAS) ms  ratio"
for op in solve1000 inv1000 lu1000 svd500x300 fft2^20 fft1024x1024; do
    ours=$(awk -v k="$op" '$1 == k { print $2 }' "$tmp/ours")
    oct=$(awk -v k="$op" '$1 == k { print $2 }' "$tmp/octave")
    octr=$(awk -v k="$op" '$1 == k { print $2 }' "$tmp/octref")
    awk -v op="$op" -v a="${ours:-0}" -v b="${oct:-0}" -v c="${octr:-0}" 'BEGIN {
        r1 = (b > 0) ? sprintf("%6.2f", a / b) : "     -"
        r2 = (c > 0) ? sprintf("%6.2f", a / c) : "     -"
        cs = (c > 0) ? sprintf("%10.2f", c) : "         -"
        printf "%-14s %11.2f %11.2f %s %20s %s\n", op, a, b, r1, cs, r2
    }'
done

# The LU against this machine's x87 multiply-add rate: n^3/3 multiply-adds
# for n = 1000, both in CPU time.
x87=$(awk '$1 == "x87" { print $2 }' "$tmp/ours")
lucpu=$(awk '$1 == "lu1000cpu" { print $2 }' "$tmp/ours")
awk -v ns="${x87:-0}" -v lu="${lucpu:-0}" 'BEGIN {
    bound = 1e9 / 3 * ns / 1e6
    if (bound > 0 && lu > 0)
        printf "\nLU 1000: %.2f ms CPU; x87 rate %.3f ns per multiply-add, bound %.2f ms; ratio %.2f\n", lu, ns, bound, lu / bound
}'
