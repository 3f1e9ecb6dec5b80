#!/usr/bin/env bash
# The 1,000-page layout against LibreOffice: our layout of the document
# (bench/layout_bench, gcc Release build) and `soffice --headless
# --convert-to pdf` on the same document's RTF, which the bench writes.
# Usage: bench/layout_vs_soffice.sh [build dir, default build/release]
set -euo pipefail
build=${1:-build/release}
if ! dpkg-query -W -f='${Status}' libreoffice-writer-nogui 2>/dev/null | grep -q 'install ok installed'; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get install -y --no-install-recommends libreoffice-writer-nogui
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bench/layout_bench" --rtf "$work/doc.rtf" | tee "$work/ours.txt"
start=$(date +%s.%N)
soffice --headless -env:UserInstallation=file://$work/profile --convert-to pdf --outdir "$work" "$work/doc.rtf" >/dev/null 2>&1
end=$(date +%s.%N)
pages=$(strings "$work/doc.pdf" | grep -c '/Type */Page[^s]' || true)
ours=$(awk '/^layout:/ {print $(NF-5)}' "$work/ours.txt")
echo "soffice --convert-to pdf: $(echo "$end - $start" | bc) s ($pages pages)"
echo "ours: $ours s; ratio soffice/ours: $(echo "scale=1; ($end - $start) / $ours" | bc)"
