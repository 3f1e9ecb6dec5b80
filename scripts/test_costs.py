#!/usr/bin/env python3
"""Writes tests/costs/costs.txt, the seconds each CTest test takes, from the
costs CTest measured in a build tree (default build/asan) on its last runs
(Testing/Temporary/CTestCostData.txt). CTest starts the costliest tests
first by them on a fresh build tree; see tests/costs/CMakeLists.txt.

  python3 scripts/test_costs.py [build folder]

Run it after a whole ctest run of the sanitizer build, ideally at -j2 on
an otherwise idle machine; only the order of the figures matters."""
import os
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "asan")
data = os.path.join(build, "Testing", "Temporary", "CTestCostData.txt")
costs = []
with open(data) as f:
    for line in f:
        if line.startswith("---"):
            break  # the failed tests of the last run follow
        name, _runs, cost = line.rsplit(" ", 2)
        costs.append((float(cost), name))
if not costs:
    sys.exit(f"{data} holds no costs")
costs.sort(key=lambda c: (-c[0], c[1]))
out = os.path.join(root, "tests", "costs", "costs.txt")
with open(out, "w") as f:
    f.write("# Seconds each test took in the sanitizer build (scripts/test_costs.py);\n"
            "# CTest starts the costliest first (tests/costs/CMakeLists.txt).\n")
    for cost, name in costs:
        f.write(f"{cost:.1f} {name}\n")
print(f"{out}: {len(costs)} tests")
