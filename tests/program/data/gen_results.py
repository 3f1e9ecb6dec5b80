#!/usr/bin/python3
"""Expected numbers of the programs in results.txt, computed here and not by
Tavoret: exact rational arithmetic and mpmath for rounding, powers and
derivatives, numpy for the logarithms and inverse sines on the two sides of
their cuts (numpy keeps the sign of a zero imaginary part as C does) and for
determinants. Run once with Debian's python3-numpy and python3-mpmath:
    /usr/bin/python3 gen_results.py
It writes results.txt next to itself, read by ../results_test.cpp: for each
case a line "case <name> <relative tolerance>", the program's lines each as
"prog <text>", and "want" with every number the program prints, in order,
with 17 significant digits. The tests never need Python."""
import os
from fractions import Fraction

import mpmath as mp
import numpy as np

mp.mp.prec = 200
os.chdir(os.path.dirname(os.path.abspath(__file__)))

HEAD = ["OUTPREC 17", "OUTZERO 300"]
cases = []


def case(name, tol, lines, want):
    cases.append((name, tol, HEAD + lines, [float(v) for v in want]))


def parts(z):
    z = complex(z)
    return [z.real, z.imag]


# SORT of a scalar is its value; a vector still sorts.
case("sort", 0, ["PRINTLN 2 * 21", "PRINTLN SORT(7)", "x = 5", "PRINTLN x - 2 * x, SORT(x)",
                 "ARRAY v = 3, -1, 2.5, -7", "PRINTLN SORT(v)", "PRINTLN SORT(-2.5)"],
     [2 * 21] + sorted([7]) + [5 - 2 * 5] + sorted([5]) + sorted([3, -1, 2.5, -7]) + [-2.5])

# A zero base with an exponent of positive real part: 0, as a scalar and as
# array elements; other bases by the principal value exp(w ln z).
def cpow(z, w):
    # |z^w| = |z|^Re w e^(-Im w arg z) goes to 0 with z when Re w > 0.
    if z == 0 and mp.re(w) > 0:
        return mp.mpc(0)
    return mp.exp(w * mp.log(z))


zero_pow = [cpow(mp.mpc(0), mp.mpc(2, 3)), cpow(mp.mpc(0), mp.mpc(0.5, -4))]
arr_pow = [cpow(mp.mpc(0), mp.mpc(2, 3)), cpow(mp.mpc(1, 1), mp.mpc(2, 3)), cpow(mp.mpc(-2, 0.5), mp.mpc(2, 3))]
case("power_zero_base", 1e-14,
     ["p = 0 ^ (2 + 3i)", "PRINTLN REAL(p), IMAG(p)",
      "z = 0 + 0i", "q = z ^ (0.5 - 4i)", "PRINTLN REAL(q), IMAG(q)",
      "ARRAY b = 0 + 0i, 1 + 1i, -2 + 0.5i", "w = b ^ (2 + 3i)", "PRINTLN REAL(w), IMAG(w)"],
     [v for z in zero_pow for v in parts(z)] + [complex(z).real for z in arr_pow] +
     [complex(z).imag for z in arr_pow])

# Logarithms, inverse sines and fractional powers on both sides of the
# negative real axis: the sign of a zero imaginary part picks the side, for
# a number and for the elements of an array alike. CONJ(x + 0i) is x - 0i.
below = [complex(-1, -0.0), complex(-2.5, -0.0)]
above = [complex(-1, 0.0), complex(-2.5, 0.0)]
lines = ["a = CONJ(-1 + 0i)", "b = CONJ(-2.5 + 0i)", "c = -1 + 0i", "d = -2.5 + 0i"]
want = []
for fn, f in (("LOG", np.log), ("LOG10", np.log10)):
    for v, z in zip("abcd", below + above):
        lines.append(f"r = {fn}({v})")
        lines.append("PRINTLN REAL(r), IMAG(r)")
        want += parts(f(np.complex128(z)))
lines += ["ARRAY u = CONJ(-1 + 0i), CONJ(-2.5 + 0i), -1 + 0i, -2.5 + 0i",
          "r = LOG(u)", "PRINTLN REAL(r), IMAG(r)", "r = LOG10(u)", "PRINTLN REAL(r), IMAG(r)"]
for f in (np.log, np.log10):
    vals = [complex(f(np.complex128(z))) for z in below + above]
    want += [v.real for v in vals] + [v.imag for v in vals]
two_below, two_above = complex(2, -0.0), complex(2, 0.0)
lines += ["s = CONJ(2 + 0i)", "t = 2 + 0i",
          "r = ASIN(s)", "PRINTLN REAL(r), IMAG(r)", "r = ASIN(t)", "PRINTLN REAL(r), IMAG(r)",
          "r = ACOS(s)", "PRINTLN REAL(r), IMAG(r)", "r = ACOS(t)", "PRINTLN REAL(r), IMAG(r)",
          "r = CONJ(-8 + 0i) ^ (1 / 3)", "PRINTLN REAL(r), IMAG(r)",
          "r = (-8 + 0i) ^ (1 / 3)", "PRINTLN REAL(r), IMAG(r)",
          "r = CONJ(-2 + 0i) ^ (0.5 + 1i)", "PRINTLN REAL(r), IMAG(r)"]
want += parts(np.arcsin(np.complex128(two_below))) + parts(np.arcsin(np.complex128(two_above)))
want += parts(np.arccos(np.complex128(two_below))) + parts(np.arccos(np.complex128(two_above)))
want += parts(np.power(np.complex128(complex(-8, -0.0)), 1 / 3))
want += parts(np.power(np.complex128(complex(-8, 0.0)), 1 / 3))
want += parts(np.power(np.complex128(complex(-2, -0.0)), np.complex128(0.5 + 1j)))
case("branch_sides", 1e-14, lines, want)

# Rounding: the exact value of floor(x + 0.5), floor, ceil and the integer
# part, from the doubles as exact fractions; with a step 10^n the multiple
# of the decimal step (1/100 exactly, not its nearest double) nearest to
# the exact result. The scalar and the array forms print the same numbers.
xs = ["0.49999999999999994", "-0.49999999999999994", "0.5", "-0.5", "2.5", "-2.5",
      "4503599627370497", "-4503599627370497", "1.9999999999999998", "-7.25", "123.456"]
fx = [Fraction(float(x)) for x in xs]


def floor(q):
    return q.numerator // q.denominator


def ceil(q):
    return -floor(-q)


def trunc(q):
    return floor(q) if q >= 0 else ceil(q)


rules = {"ROUND": lambda q: floor(q + Fraction(1, 2)), "FLOOR": floor, "CEIL": ceil, "TRUNC": trunc}
lines = ["ARRAY a = " + ", ".join(xs)]
want = []
for fn, rule in rules.items():
    lines.append(f"PRINTLN {fn}(a)")
    want += [rule(q) for q in fx]
    lines.append("FOR k = 1 TO LENGTH(a) DO PRINT " + fn + "(a[k]), \" \"")
    lines.append("PRINTLN")
    want += [rule(q) for q in fx]
case("rounding", 0, lines, want)
# The multiple of the step is formed in doubles: to the last bit.
lines = ["ARRAY a = " + ", ".join(xs)]
want = []
for fn, rule in rules.items():
    for n in (-2, 1):
        step = Fraction(10) ** n
        lines.append(f"PRINTLN {fn}(a, {n})")
        want += [float(step * rule(q / step)) for q in fx]
case("rounding_steps", 1e-15, lines, want)

# Determinants of diagonal and well-conditioned matrices of 4 rows.
rng = np.random.default_rng(117)
m = np.round(rng.uniform(-1, 1, (5, 5)), 4) + 3 * np.eye(5)
lines = ["m = IDENT(4)", "m[1, 1] = 1e-10", "PRINTLN DET(m)", "MATRIX g = IDENT(5)"]
for i in range(5):
    for j in range(5):
        lines.append(f"g[{i + 1}, {j + 1}] = {m[i, j]!r}")
lines.append("PRINTLN DET(g)")
case("determinant", 1e-12, lines, [np.linalg.det(np.diag([1e-10, 1, 1, 1])), np.linalg.det(m)])

# Derivatives of smooth functions at points of every scale, the slopes
# taken from mpmath's exact derivatives.
pts = [("SIN($)", mp.cos, [50, 100, -50, 1000, 1e5, 1, 3]),
       ("EXP($)", mp.exp, [50, -30]),
       ("$ ^ 3", lambda t: 3 * t ** 2, [1e5, 7]),
       ("1 / $", lambda t: -1 / t ** 2, [0.001, 5]),
       ("ATAN($)", lambda t: 1 / (1 + t * t), [1, 1000])]
lines, want = [], []
for expr, d, xs_ in pts:
    for x in xs_:
        lines.append(f"PRINTLN DERIV({expr}, {x!r})")
        want.append(d(mp.mpf(x)))
lines += ["ARRAY x = 50, 100, 2", "PRINTLN DERIV(SIN($), x)"]
want += [mp.cos(50), mp.cos(100), mp.cos(2)]
case("derivative", 1e-6, lines, want)

with open("results.txt", "w") as out:
    for name, tol, prog, nums in cases:
        out.write(f"case {name} {tol!r}\n")
        for line in prog:
            out.write(f"prog {line}\n")
        out.write("want " + " ".join(f"{v:.17g}" for v in nums) + "\n")
