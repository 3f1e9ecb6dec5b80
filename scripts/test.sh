#!/usr/bin/env bash
# Installs what is missing, then builds and tests twice, so that a fault one
# compiler's code generation hides cannot slip through:
#  - clang with AddressSanitizer and UndefinedBehaviorSanitizer (optimised,
#    with debug info; the fuzz targets are built and run here only);
#  - gcc Release, the build users get from scripts/run.sh.
# Each build runs the whole test suite with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
asan=${TAV_TEST_BUILD:-build/asan}
release=${TAV_RELEASE_BUILD:-build/release-tests}
jobs=${TAV_JOBS:-$(nproc)}

cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DTAV_SANITIZE=ON -DTAV_TESTS=ON -DTAV_BENCH=OFF
cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
      -DTAV_SANITIZE=OFF -DTAV_TESTS=ON -DTAV_BENCH=OFF
cmake --build "$asan" -j "$jobs"
cmake --build "$release" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
status=0
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  ctest --test-dir "$asan" -j "$jobs" --output-on-failure --timeout 600 || status=$?
ctest --test-dir "$release" -j "$jobs" --output-on-failure --timeout 600 || status=$?
exit $status
