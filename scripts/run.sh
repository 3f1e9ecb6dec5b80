#!/usr/bin/env bash
# Installs what is missing, makes a plain Release build (no tests) of what
# the demonstration needs and runs it: the window program on the welcome
# program (Samples/welcome.tav beside it, with the example programs, all
# written by the build) when a display exists, else an example program
# through the command-line player.
#
# Only what is run is built, so that a newcomer waits for the window alone:
# tavoret and its Samples folder, or tavrun. `cmake --build` on the same
# folder builds the rest later (the examples' programs in examples/, the
# integrator's library, tavdemo).
#
# TAV_RUN_BUILD names the build folder (build/release by default); TAV_JOBS
# the compile jobs at a time (the processor count by default: fewer on a
# machine shared with other work); TAV_RUN_BENCH=1 builds the benchmarks
# too, and everything else, before it runs; with TAV_RUN_PREBUILT=1 the
# build there is used as it is, nothing installed or built (the new-user
# session test starts this script on its own build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TAV_RUN_BUILD:-build/release}
jobs=${TAV_JOBS:-$(nproc)}
window=0
if [ $# -eq 0 ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  window=1
fi
if [ "${TAV_RUN_PREBUILT:-0}" != 1 ]; then
  bash scripts/install-deps.sh
  bench=OFF
  [ "${TAV_RUN_BENCH:-0}" = 1 ] && bench=ON
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAV_TESTS=OFF -DTAV_BENCH=$bench
  if [ $bench = ON ]; then
    cmake --build "$build" -j "$jobs"
  elif [ $window = 1 ]; then
    cmake --build "$build" -j "$jobs" --target tavoret samples
  else
    cmake --build "$build" -j "$jobs" --target tavrun
  fi
fi
tavrun="$(cd "$build" && pwd)/apps/tavrun"
if [ $window = 1 ]; then
  # A desktop is there: open the window program on the welcome program.
  apps="$(cd "$build" && pwd)/apps"
  exec "$apps/tavoret" "$apps/Samples/welcome.tav"
fi
if [ $# -eq 0 ]; then
  # No arguments: run one of the example programs through the command-line player.
  cd examples && exec "$tavrun" functions.tvm
fi
exec "$tavrun" "$@"
