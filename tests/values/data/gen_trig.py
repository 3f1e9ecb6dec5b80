#!/usr/bin/env python3
"""Oracle table of the trigonometric kernels (values/qexttrig.h) beyond the
arc sine, cosine and cotangent rows of extmath.txt: `trig.txt`, lines
"name y x dbl hard" with
  y, x  the double arguments (hexadecimal, float.hex); x is 0 for the
        functions of one argument
  dbl   the exact value correctly rounded to a double
  hard  1 when the exact value lies within two long double units of a point
        halfway between two doubles, where either neighbour passes; else 0.
Arguments: random ones over the whole double range (fixed seed), the arc
tangent's table points j/64 and their neighbours, the kernels' method
boundaries (2^-27, 2^500), and for atan2 every quadrant with magnitudes
from 2^-1074 to 2^1023.
Run: python3 gen_trig.py (writes trig.txt beside it)."""
import math
import os
import random

import mpmath as mp

mp.mp.prec = 256
rng = random.Random(20261216)


def frexp2(v):
    m, e = mp.frexp(v)
    return m, int(e)


def dbl(v):
    if v == 0:
        return 0.0
    m, e = frexp2(v)
    ulp_e = max(e - 53, -1074)
    q = v / mp.mpf(2) ** ulp_e
    n = mp.floor(q)
    f = q - n
    if f > 0.5 or (f == 0.5 and int(n) % 2 == 1):
        n += 1
    return float(n * mp.mpf(2) ** ulp_e)


def hard(v):
    if v == 0:
        return 0
    m, e = frexp2(abs(v))
    ulp_d = mp.mpf(2) ** max(e - 53, -1074)
    ulp_ld = mp.mpf(2) ** (e - 64)
    a = abs(v)
    mid = mp.floor(a / ulp_d) * ulp_d + ulp_d / 2
    return 1 if abs(a - mid) < 2 * ulp_ld else 0


def near(x, k):
    for _ in range(abs(k)):
        x = math.nextafter(x, math.inf if k > 0 else -math.inf)
    return x


def exact(name, y, x):
    y = mp.mpf(y)
    if name == "atan":
        return mp.atan(y)
    return mp.atan2(y, mp.mpf(x))


rows = {"atan": set(), "atan2": set()}

s = rows["atan"]
for _ in range(1500):
    s.add((math.copysign(2.0 ** rng.uniform(-40, 520), rng.choice([-1, 1])), 0.0))
for _ in range(500):
    s.add((rng.uniform(-4, 4), 0.0))
for j in range(1, 65):
    t = j / 64
    for v in (t, 1 / t, (j - 0.5) / 64):
        s.update([(v, 0.0), (near(v, 1), 0.0), (near(v, -1), 0.0), (-v, 0.0)])
for b in (2.0 ** -27, 2.0 ** 500):
    for k in (-2, -1, 0, 1, 2):
        s.update([(near(b, k), 0.0), (-near(b, k), 0.0)])
s.update([(1e-300, 0.0), (5e-324, 0.0), (1.7976931348623157e308, 0.0), (1.0, 0.0), (-1.0, 0.0)])

s = rows["atan2"]
for _ in range(2500):
    y = math.copysign(2.0 ** rng.uniform(-1074, 1023.9), rng.choice([-1, 1]))
    x = math.copysign(2.0 ** rng.uniform(-1074, 1023.9), rng.choice([-1, 1]))
    s.add((y, x))
for _ in range(1000):
    y = math.copysign(2.0 ** rng.uniform(-30, 30), rng.choice([-1, 1]))
    x = y * math.copysign(2.0 ** rng.uniform(-8, 8), rng.choice([-1, 1]))
    s.add((y, x))
for j in range(0, 65):
    for sy in (-1, 1):
        for sx in (-1, 1):
            s.add((sy * j * 3.0, sx * 192.0))
            s.add((sy * near(j / 64, 1), sx * 1.0))
for b in (2.0 ** -500, 2.0 ** 500):
    for k in (-1, 0, 1):
        s.update([(near(b, k), 1.0), (1.0, near(b, k)), (near(b, k), -near(b, k))])

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "trig.txt"), "w") as out:
    for name in ("atan", "atan2"):
        for (y, x) in sorted(rows[name]):
            if not (math.isfinite(y) and math.isfinite(x)):
                continue
            v = exact(name, y, x)
            out.write("%s %s %s %s %d\n" % (name, y.hex(), x.hex(), dbl(v).hex(), hard(v)))
