#!/usr/bin/env python3
"""Writes oracles.txt: the values the bridge's callback tests compare with.
Run once when the cases change; the tests read the committed file.

numpy (python3-numpy) is the oracle; without it the same formulas run in
plain Python (numpy.trapz is the sum of (y[i] + y[i+1]) / 2 * dx)."""
import os

try:
    import numpy as np
except ImportError:
    np = None

lines = []

# Trapezoid rule over 1 / (1 + x^2) on [0, 2] with 50 intervals.
if np is not None:
    x = np.linspace(0.0, 2.0, 51)
    lines.append("trapz %.17g" % np.trapz(1 / (1 + x * x), x))
else:
    xs = [2.0 * i / 50 for i in range(51)]
    ys = [1 / (1 + v * v) for v in xs]
    lines.append("trapz %.17g" % sum((ys[i] + ys[i + 1]) / 2 * (xs[i + 1] - xs[i]) for i in range(50)))

# Ten RK4 steps of y1' = y2, y2' = -y1 + t from (1, 0), h = 0.1.
def f(t, y):
    return [y[1], -y[0] + t]

def axpy(y, a, k):
    return [y[i] + a * k[i] for i in range(len(y))]

y = [1.0, 0.0]
t = 0.0
h = 0.1
for _ in range(10):
    k1 = f(t, y)
    k2 = f(t + h / 2, axpy(y, h / 2, k1))
    k3 = f(t + h / 2, axpy(y, h / 2, k2))
    k4 = f(t + h, axpy(y, h, k3))
    y = [y[i] + h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]) for i in range(2)]
    t = t + h
lines.append("rk4 %.17g %.17g" % (y[0], y[1]))

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "oracles.txt"), "w") as out:
    out.write("\n".join(lines) + "\n")
