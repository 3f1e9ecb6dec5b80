#!/bin/sh
# The equations' RTF pictures as another reader sees them: the RTF export
# of equations_document_bench's document (400 expressions, 100 numbered
# equations) converted to PDF by LibreOffice (soffice --headless), then
# pdfimages -list: one image per equation, each shown at the goal size its
# \picwgoal and \pichgoal give (twips / 20 points) within 0.5 pt, and each
# PNG at 300 dpi. Prints the counts, the largest size difference, and the
# first page of the PDF as a PNG (pdftoppm) to look at beside our print.
# Too slow for the test suite (LibreOffice starts in seconds); needs
# soffice, pdfimages and pdftoppm (poppler-utils).
#
# usage: bench/equations_rtf_pictures.sh [release build dir]
#   The build dir defaults to build/rel (gcc Release, TAV_BENCH=ON).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/rel}
bench=$build/bench/equations_document_bench
[ -x "$bench" ] || cmake --build "$build" --target equations_document_bench
out=${TMPDIR:-/tmp}/equations_rtf.$$
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen "$bench" "$out/equations.rtf" >/dev/null
soffice --headless -env:UserInstallation=file://"$out"/profile \
    --convert-to pdf --outdir "$out" "$out/equations.rtf" >/dev/null 2>&1
pdfimages -list "$out/equations.pdf" | awk 'NR > 2 { print $4, $5, $13, $14 }' > "$out/images"
# The goal sizes in the RTF, in order, in points.
grep -o '\\picwgoal[0-9]*\\pichgoal[0-9]*' "$out/equations.rtf" |
  sed 's/\\picwgoal\([0-9]*\)\\pichgoal\([0-9]*\)/\1 \2/' > "$out/goals"
awk -v goals="$out/goals" '
  BEGIN { n = 0; while ((getline line < goals) > 0) { split(line, g, " "); gw[n] = g[1] / 20; gh[n] = g[2] / 20; n++ } }
  {
    w = $1 * 72 / $3; h = $2 * 72 / $4
    dw = w - gw[NR - 1]; if (dw < 0) dw = -dw
    dh = h - gh[NR - 1]; if (dh < 0) dh = -dh
    if (dw > worst) worst = dw
    if (dh > worst) worst = dh
    if (dw > 0.5 || dh > 0.5) bad++
    if ($3 != 300 || $4 != 300) off++
  }
  END {
    printf "pictures in the RTF %d, images in the PDF %d\n", n, NR
    printf "largest difference from the goal size %.3f pt; beyond 0.5 pt: %d; not 300 dpi: %d\n", worst, bad + 0, off + 0
    exit (n == NR && bad == 0) ? 0 : 1
  }' "$out/images"
status=$?
pdftoppm -f 1 -l 1 -r 96 -png "$out/equations.pdf" "$out/page" && echo "first page: $(ls "$out"/page-*.png)"
exit $status
