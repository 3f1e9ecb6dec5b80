#!/usr/bin/env bash
# Installs what is missing, makes a plain Release build (no tests) and runs
# the demonstration of what the system does so far: the window program on
# the welcome program (Samples/welcome.tav beside it, written by the build)
# when a display exists, else an example program through the command-line
# player.
#
# TAV_RUN_BUILD names the build folder (build/release by default); with
# TAV_RUN_PREBUILT=1 the build there is used as it is, nothing installed or
# built (the new-user session test starts this script on its own build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TAV_RUN_BUILD:-build/release}
if [ "${TAV_RUN_PREBUILT:-0}" != 1 ]; then
  bash scripts/install-deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAV_TESTS=OFF -DTAV_BENCH=ON
  cmake --build "$build" -j "${TAV_JOBS:-$(nproc)}"
fi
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
