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
boundaries (2^-27, 2^20, 2^500), and for atan2 every quadrant with
magnitudes from 2^-1074 to 2^1023. For sin, cos, tan, cot, sec and csc also the
doubles nearest to multiples of pi/2 (small and large multiples, and the
double that comes nearest of all, 6381956970095103 2^797), where the
reduction cancels most and tan and cot have their poles and zeros, and
arguments halfway between two multiples, where the quadrant changes. For
sec and csc further the tiniest and subnormal arguments (the cosecant's
1/x, finite down to about 2^-1024 and an infinity below), the zeros, the
infinities and NaN, with the values the kernels give them: 1 and +-inf at
+-0, NaN (written "nan") at the infinities and NaN.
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
    if name == "sin":
        return mp.sin(y)
    if name == "cos":
        return mp.cos(y)
    if name == "tan":
        return mp.tan(y)
    if name == "cot":
        return mp.cot(y)
    if name == "sec":
        return mp.sec(y)
    if name == "csc":
        return mp.csc(y)
    if name == "atan":
        return mp.atan(y)
    return mp.atan2(y, mp.mpf(x))


rows = {"sin": set(), "cos": set(), "tan": set(), "cot": set(), "atan": set(), "atan2": set()}

periodic = set()
for _ in range(500):
    periodic.add(rng.uniform(-4, 4))
for _ in range(500):
    periodic.add(rng.uniform(-2.0 ** 20, 2.0 ** 20))
for _ in range(600):
    periodic.add(math.copysign(2.0 ** rng.uniform(-40, 1023.9), rng.choice([-1, 1])))
half_pi = mp.pi / 2
multiples = list(range(1, 40)) + [rng.randint(40, 2 ** 20) for _ in range(80)] + \
    [rng.randint(2 ** 20, 2 ** 62) for _ in range(60)] + [2 ** k for k in range(20, 900, 37)]
for k in multiples:
    for off in (0, mp.mpf(1) / 2):
        c = float((k + off) * half_pi)
        for d in (-1, 0, 1):
            v = near(c, d)
            periodic.update([v, -v])
hardest = 6381956970095103 * 2.0 ** 797
for d in (-1, 0, 1):
    periodic.update([near(hardest, d), -near(hardest, d)])
for b in (2.0 ** -27, 2.0 ** 20):
    for d in (-2, -1, 0, 1, 2):
        periodic.update([near(b, d), -near(b, d)])
for j in range(-51, 52):
    a = (j + 0.5) / 64
    periodic.update([a, near(a, 1), near(a, -1)])
periodic.update([1e-300, 5e-324, 1.7976931348623157e308, 1.0, 2.0, 3.0, 1e22])
for name in ("sin", "cos", "tan", "cot"):
    rows[name] = {(v, 0.0) for v in periodic}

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

# The reciprocals: the periodic arguments, the cosecant's method boundary
# 2^-500 and the tiniest arguments; the values at zeros, infinities and NaN
# are set here (mpmath has no signed zero).
tiny = [2.0 ** -500, 1e-300, 2.0 ** -1022, 2.0 ** -1023, 2.0 ** -1024, float.fromhex("0x0.4000000000001p-1022"),
        float.fromhex("0x0.3ffffffffffffp-1022"), float.fromhex("0x0.5p-1022"), float.fromhex("0x0.3p-1022"),
        1e-310, 5e-324]
for name in ("sec", "csc"):
    rows[name] = {(v, 0.0) for v in periodic}
    for v in tiny:
        for d in (-1, 0, 1):
            if near(v, d) != 0:
                rows[name].update([(near(v, d), 0.0), (-near(v, d), 0.0)])
inf, nan = float("inf"), float("nan")
special = {"sec": [(0.0, 1.0), (-0.0, 1.0), (inf, nan), (-inf, nan), (nan, nan)],
           "csc": [(0.0, inf), (-0.0, -inf), (inf, nan), (-inf, nan), (nan, nan)]}

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "trig.txt"), "w") as out:
    for name in ("sin", "cos", "tan", "cot", "atan", "atan2", "sec", "csc"):
        for (y, x) in sorted(rows[name]):
            if not (math.isfinite(y) and math.isfinite(x)):
                continue
            v = exact(name, y, x)
            out.write("%s %s %s %s %d\n" % (name, y.hex(), x.hex(), dbl(v).hex(), hard(v)))
        for (y, want) in special.get(name, []):
            out.write("%s %s %s %s 0\n" % (name, y.hex(), (0.0).hex(), want.hex()))
