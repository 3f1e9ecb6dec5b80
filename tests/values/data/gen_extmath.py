#!/usr/bin/env python3
"""Oracle table of the extended-precision exponential, logarithms, arc sine,
arc cosine and arc cotangent (atan(1/x)):
`extmath.txt`, lines "name x ld dbl hard" with
  x    the double argument (hexadecimal, float.hex),
  ld   the exact value rounded to a 64-bit mantissa (hexadecimal long double),
  dbl  the exact value correctly rounded to a double (float.hex; inf beyond),
  hard 1 when the exact value lies within two long double units of a point
       halfway between two doubles, where a result right to within one long
       double unit may still round to either neighbour; 0 otherwise.
Arguments: random ones over each function's whole double range (fixed seed),
values near 1 and 0, the table and reduction boundaries, and the ends of the
range (overflow, subnormal results, the largest and smallest doubles).
The hyperbolic functions and their inverses go to `hyperbolic.txt` (see
below). Run: python3 gen_extmath.py (writes both beside it)."""
import math
import os
import random

import mpmath as mp

mp.mp.prec = 256
rng = random.Random(20261215)


def frexp2(v):
    m, e = mp.frexp(v)  # v = m 2^e, 0.5 <= |m| < 1
    return m, int(e)


def round_to(v, bits, emin):
    """v rounded to nearest even with `bits` mantissa bits and no exponent
    below emin (the unit of the last place is at least 2^emin)."""
    if v == 0:
        return mp.mpf(0)
    m, e = frexp2(v)
    ulp_e = max(e - bits, emin)
    q = v / mp.mpf(2) ** ulp_e
    n = mp.floor(q)
    f = q - n
    if f > 0.5 or (f == 0.5 and int(n) % 2 == 1):
        n += 1
    return n * mp.mpf(2) ** ulp_e


def ld_hex(v):
    if v == 0:
        return "0x0p+0"
    m, e = frexp2(v)
    q = int(m * mp.mpf(2) ** 64)
    assert mp.mpf(q) * mp.mpf(2) ** (e - 64) == v
    return "%s0x%016Xp%+d" % ("-" if q < 0 else "", abs(q), e - 64)


def dbl(v):
    r = round_to(v, 53, -1074)
    if abs(r) >= mp.mpf(2) ** 1024:
        return math.copysign(math.inf, float(v))
    return float(r)


def hard(v):
    if v == 0:
        return 0
    m, e = frexp2(v)
    ulp_d = mp.mpf(2) ** max(e - 53, -1074)
    ulp_ld = mp.mpf(2) ** (e - 64)
    lo = mp.floor(v / ulp_d) * ulp_d
    mid = lo + ulp_d / 2
    return 1 if abs(v - mid) < 2 * ulp_ld else 0


def exact(name, x):
    x = mp.mpf(x)
    if name == "exp":
        return mp.exp(x)
    if name == "ln":
        return mp.log(x)
    if name == "asin":
        return mp.asin(x)
    if name == "acos":
        return mp.acos(x)
    if name == "acot":
        return mp.atan(1 / x)
    return mp.log10(x)


def near(x, k):
    """The k-th double after (k > 0) or before x."""
    for _ in range(abs(k)):
        x = math.nextafter(x, math.inf if k > 0 else -math.inf)
    return x


args = {"exp": set(), "ln": set(), "log10": set(), "asin": set(), "acos": set(), "acot": set()}

# exp: results within the double range, small arguments of both signs, and
# arguments whose result lies beyond the double range but inside the long
# double one.
for _ in range(1500):
    args["exp"].add(rng.uniform(-745.2, 709.8))
for _ in range(400):
    args["exp"].add(math.copysign(10 ** rng.uniform(-30, 0), rng.choice([-1, 1])))
for _ in range(200):
    args["exp"].add(rng.uniform(-11355.0, 11356.5))
ln2_256 = math.log(2) / 256
for _ in range(300):
    n = rng.randint(-4_000_000, 4_000_000)
    c = (n + 0.5) * ln2_256  # halfway between two reduction points
    args["exp"].update([c, near(c, 1), near(c, -1), n * ln2_256])
for x in [0.0, 5e-324, -5e-324, 1e-300, -1e-300, 2.0 ** -60, -(2.0 ** -60), 1.0, -1.0, 0.5,
          709.782712893384, near(709.782712893384, 1), near(709.782712893384, -1),
          -708.3964185322641, -708.4, -745.1332191019411, near(-745.1332191019411, 1),
          -745.0, -744.0, 710.0, 11356.52340629414, near(11356.52340629414, -1), -11355.0,
          math.log(2), -math.log(2), 88.0, -88.0, 100.0, -100.0]:
    args["exp"].add(x)

# logarithms: arguments log-uniform over every positive double, near 1 on
# both sides, at the table boundaries 1 + j/128 (and 1.5, where the mantissa
# is halved), powers of two and of ten, and the ends.
for name in ("ln", "log10"):
    s = args[name]
    for _ in range(1200):
        s.add(2.0 ** rng.uniform(-1074, 1024) if rng.random() < 0.5 else
              math.ldexp(rng.uniform(1, 2), rng.randint(-1074, 1023)))
    for _ in range(400):
        d = 10 ** rng.uniform(-18, -1)
        s.update([1 + d, 1 - d])
    for k in range(1, 60):
        s.update([1 + 2.0 ** -k, 1 - 2.0 ** -k])
    for j in range(129):
        b = 1 + j / 128
        s.update([b, near(b, 1), near(b, -1)])
    for k in range(-1074, 1024, 7):
        s.add(2.0 ** k)
    for k in range(-323, 309):
        s.add(float("1e%d" % k))
    s.update([5e-324, 1e-320, 2.2250738585072014e-308, near(2.2250738585072014e-308, -1),
              1.7976931348623157e308, near(1.0, 1), near(1.0, -1), 1.0, 2.0, 0.5, math.e, 10.0,
              math.sqrt(2), math.sqrt(0.5)])
    s.discard(math.inf)
    s.discard(0.0)

# arc sine and cosine: the whole of [-1, 1], near 0 and near +-1, at the
# points where the kernels change method (|x| = 1/2, 1/sqrt 2) and at
# arguments whose quotient lands on or between the arc tangent's table
# points.
for name in ("asin", "acos"):
    s = args[name]
    for _ in range(1200):
        s.add(rng.uniform(-1, 1))
    for _ in range(400):
        d = 10 ** rng.uniform(-17, -1)
        sg = rng.choice([-1, 1])
        s.update([sg * (1 - d), sg * d])
    for k in range(1, 54):
        s.update([1 - 2.0 ** -k, -(1 - 2.0 ** -k), 2.0 ** -k, -(2.0 ** -k)])
    for c in [0.5, math.sqrt(0.5)]:
        for sg in (-1, 1):
            s.update([sg * c, sg * near(c, 1), sg * near(c, -1)])
    for j in range(1, 129):
        t = j / 128
        x = t / math.sqrt(1 + t * t)  # asin x = atan t
        s.update([x, -x, near(x, 1), math.sqrt(1 - x * x)])
    s.update([0.0, -0.0, 1.0, -1.0, 5e-324, -5e-324, 1e-300, 2.2250738585072014e-308])

# arc cotangent: every magnitude of both signs, near 1, at the arc
# tangent's table points in 1/x and x, and the ends.
s = args["acot"]
for _ in range(1500):
    s.add(math.copysign(2.0 ** rng.uniform(-1074, 1024), rng.choice([-1, 1])))
for _ in range(300):
    s.add(rng.uniform(-4, 4))
for j in range(1, 129):
    t = j / 128
    s.update([t, 1 / t, -t, -1 / t, near(t, 1), near(1 / t, -1)])
for k in range(1, 54):
    s.update([1 + 2.0 ** -k, 1 - 2.0 ** -k, -(1 + 2.0 ** -k)])
s.update([5e-324, -5e-324, 1e-310, 1.7976931348623157e308, -1.7976931348623157e308, 1.0, -1.0,
          64 / 3.5, near(64 / 3.5, 1), near(64 / 3.5, -1)])
s.discard(0.0)

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "extmath.txt"), "w") as out:
    for name in ("exp", "ln", "log10", "asin", "acos", "acot"):
        for x in sorted(args[name]):
            if not math.isfinite(x) or (name in ("ln", "log10") and x <= 0):
                continue
            v = exact(name, x)
            out.write("%s %s %s %s %d\n" % (name, x.hex(), ld_hex(round_to(v, 64, -100000)),
                                            dbl(v).hex(), hard(v)))

# --- the hyperbolic functions and their inverses: `hyperbolic.txt`, lines
# "name x dbl hard" with dbl the exact value correctly rounded to a double
# and hard 1 when the exact value lies within 2^-9 of a unit of the last
# place from a point halfway between two doubles (where a result right to
# within a few long double units may round either way). A generator of its
# own, so that extmath.txt stays as it was.
hrng = random.Random(20261216)


def hard_d(v):
    if v == 0:
        return 0
    m, e = frexp2(v)
    ulp_d = mp.mpf(2) ** max(e - 53, -1074)
    lo = mp.floor(v / ulp_d) * ulp_d
    mid = lo + ulp_d / 2
    return 1 if abs(v - mid) < ulp_d / 512 else 0


def exact_h(name, x):
    x = mp.mpf(x)
    if name == "acoth":
        return mp.atanh(1 / x)
    return getattr(mp, name)(x)


def signed(v):
    return math.copysign(v, hrng.choice([-1, 1]))


def around(s, c, k=3):
    for i in range(-k, k + 1):
        s.add(near(c, i))


hargs = {n: set() for n in ("sinh", "cosh", "tanh", "asinh", "acosh", "atanh", "acoth")}
for name in ("sinh", "cosh"):
    s = hargs[name]
    for _ in range(1500):
        s.add(hrng.uniform(-710.4, 710.4))
    for _ in range(500):
        s.add(signed(10 ** hrng.uniform(-20, 0.5)))
    for c in (2.0 ** -5, 709.7, 710.4758600739439, 1.0, 0.5, 20.0):
        around(s, c)
        around(s, -c)
    s.update([0.0, 5e-324, -5e-324, 1e-310, 2.0 ** -1022, 1e-300])
s = hargs["tanh"]
for _ in range(1500):
    s.add(hrng.uniform(-25, 25))
for _ in range(500):
    s.add(signed(10 ** hrng.uniform(-20, 0.5)))
for c in (2.0 ** -5, 19.06, 40.0, 1.0, 0.5):
    around(s, c)
    around(s, -c)
s.update([0.0, 5e-324, 1e-310, 100.0, 1e300])
s = hargs["asinh"]
for _ in range(1500):
    s.add(signed(2.0 ** hrng.uniform(-1000, 1024)))
for _ in range(500):
    s.add(signed(10 ** hrng.uniform(-10, 10)))
for c in (2.0 ** -30, 2.0 ** 28, 1.0, 2.0 ** -1000, 1.7976931348623157e308):
    around(s, c)
    around(s, -c)
s.update([5e-324, 1e-310, 2.0 ** -1022])
s = hargs["acosh"]
for _ in range(1000):
    s.add(1 + 10 ** hrng.uniform(-16, 0))
for _ in range(1000):
    s.add(2.0 ** hrng.uniform(0, 1024))
for c in (1.0, 2.0 ** 28, 2.0, 1.5, 1.7976931348623157e308):
    around(s, c)
s = {x for x in s if x >= 1}
hargs["acosh"] = s
s = hargs["atanh"]
for _ in range(1000):
    s.add(hrng.uniform(-1, 1))
for _ in range(500):
    s.add(signed(1 - 10 ** hrng.uniform(-16, -1)))
for _ in range(500):
    s.add(signed(10 ** hrng.uniform(-300, -1)))
for c in (1.0, 2.0 ** -8, 1 / 257, 0.5, 2.0 ** -1000):
    around(s, c)
    around(s, -c)
s.update([5e-324, 1e-310, 2.0 ** -1022])
hargs["atanh"] = {x for x in s if -1 < x < 1}
s = hargs["acoth"]
for _ in range(1000):
    s.add(signed(1 + 10 ** hrng.uniform(-16, 0)))
for _ in range(1000):
    s.add(signed(2.0 ** hrng.uniform(0, 1024)))
for c in (1.0, 257.0, 2.0, 1e10, 2.0 ** 53, 1.7976931348623157e308):
    around(s, c)
    around(s, -c)
hargs["acoth"] = {x for x in s if abs(x) > 1}


# Arguments whose exact value lies close to a halfway point (between 2^-9
# and 2^-5 of a unit from it, so not hard): a kernel that loses even a few
# bits rounds some of them wrong. Drawn over each function's range and its
# results between 2^-10 and 2^-5, where the logarithm's series is longest.
def middle_distance(v):
    m, e = frexp2(v)
    ulp_d = mp.mpf(2) ** max(e - 53, -1074)
    lo = mp.floor(v / ulp_d) * ulp_d
    return abs(v - (lo + ulp_d / 2)) / ulp_d


draws = {
    "sinh": lambda: signed(hrng.choice([hrng.uniform(0, 30), 2.0 ** hrng.uniform(-10, -4)])),
    "cosh": lambda: signed(hrng.choice([hrng.uniform(0, 30), 2.0 ** hrng.uniform(-10, -2)])),
    "tanh": lambda: signed(hrng.choice([hrng.uniform(0, 20), 2.0 ** hrng.uniform(-10, -4)])),
    "asinh": lambda: signed(hrng.choice([2.0 ** hrng.uniform(-10, 40), 2.0 ** hrng.uniform(-10, -5)])),
    "acosh": lambda: hrng.choice([1 + 2.0 ** hrng.uniform(-21, -9), 2.0 ** hrng.uniform(0, 40)]),
    "atanh": lambda: signed(hrng.choice([hrng.uniform(0, 1), 2.0 ** hrng.uniform(-10, -5)])),
    "acoth": lambda: signed(hrng.choice([1 + 2.0 ** hrng.uniform(-30, 3), 2.0 ** hrng.uniform(5, 40)])),
}
for name, draw in draws.items():
    kept = 0
    while kept < 300:
        x = draw()
        v = exact_h(name, x)
        if v == 0 or not (x > 1 or name != "acosh") or (name == "atanh" and abs(x) >= 1) or \
                (name == "acoth" and abs(x) <= 1):
            continue
        d = middle_distance(abs(v))
        if mp.mpf(2) ** -9 <= d < mp.mpf(2) ** -5:
            hargs[name].add(x)
            kept += 1

with open(os.path.join(here, "hyperbolic.txt"), "w") as out:
    for name in ("sinh", "cosh", "tanh", "asinh", "acosh", "atanh", "acoth"):
        for x in sorted(hargs[name]):
            if not math.isfinite(x):
                continue
            v = exact_h(name, x)
            d = dbl(v)
            if not math.isfinite(d):
                continue
            out.write("%s %s %s %d\n" % (name, x.hex(), d.hex(), hard_d(v)))
