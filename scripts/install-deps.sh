#!/usr/bin/env bash
# Puts every build and test dependency on a Debian 12 machine, installing
# only what is missing. Runs apt through sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev            # sanitizer build and libFuzzer targets
  lld                                 # the linker of both builds
  libgtest-dev libgmock-dev libbenchmark-dev
  bison python3                       # parse tables of the compiler (bison, then our converter)
  libffi-dev                          # calls into user libraries
  libhunspell-dev hunspell-en-us      # the speller: Hunspell and its American English lexicon
  zlib1g-dev                          # PNG pictures of embedded objects in the RTF export
  qt6-base-dev                        # the window toolkit layer (platform/qt); BITMAP decodes pictures with Qt's image reader
  qt6-svg-dev                         # the button pictures are SVG files rendered by Qt SVG
  fonts-liberation2 fonts-urw-base35  # the faces documents name: Arial, Times New Roman,
                                      # Courier New (Liberation), Symbol (Standard Symbols PS)
  python3-numpy python3-fonttools     # fixture scripts of the tests (run once, outputs committed)
  python3-freetype                    # the equation font fixture script (glyph ink, unhinted)
  libreoffice-writer-nogui            # reads the RTF export back in a test
  poppler-utils                       # pdfinfo and pdftoppm check printed documents in tests
  xvfb xclip                          # a real X clipboard for the document editor's Copy and Paste test
  xdotool imagemagick                 # driving tavoret under Xvfb and grabbing its screen (a new user's session)
  openbox                             # a window manager for that session's start under one
  libtcmalloc-minimal4 libjemalloc2   # allocators users preload: tavrun's tests run under each
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  SUDO="sudo"
fi
echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
