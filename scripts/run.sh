#!/usr/bin/env bash
# Installs what is missing, makes a plain Release build (no tests) and runs
# the demonstration of what the system does so far: the window program on
# the welcome program (Samples/welcome.tav beside it, written by the build)
# when a display exists, else an example program through the command-line
# player.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${TAV_RUN_BUILD:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAV_TESTS=OFF -DTAV_BENCH=ON
cmake --build "$build" -j "${TAV_JOBS:-$(nproc)}"
tavrun="$(cd "$build" && pwd)/apps/tavrun"
if [ $# -eq 0 ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  # A desktop is there: open the window program on the welcome program.
  apps="$(cd "$build" && pwd)/apps"
  exec "$apps/tavoret" "$apps/Samples/welcome.tav"
fi
if [ $# -eq 0 ]; then
  # No arguments: run one of the example programs through the command-line player.
  cd examples && exec "$tavrun" functions.tvm
fi
exec "$tavrun" "$@"
