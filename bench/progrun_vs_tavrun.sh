#!/bin/sh
# The program window's loop against tavrun, interleaved on one CPU: builds
# progrun_bench and tavrun in a gcc Release build (build/release unless
# $BUILD names another) and runs the comparison pinned with taskset when
# it is there. The machine's clock states change within seconds, so runs
# measured apart are not comparable; rounds that alternate on one CPU are.
#   bench/progrun_vs_tavrun.sh [rounds] [cpu]    (defaults 15 and the last CPU)
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build/release}
rounds=${1:-15}
cpu=${2:-$(($(nproc) - 1))}
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAV_SANITIZE=OFF -DTAV_BENCH=ON >&2
fi
cmake --build "$build" --target progrun_bench tavrun >&2
pin=""
if command -v taskset >/dev/null 2>&1; then
    pin="taskset -c $cpu"
else
    echo "taskset not found: not pinned" >&2
fi
exec $pin "$build/bench/progrun_bench" --compare-tavrun="$rounds" --tavrun="$build/apps/tavrun"
