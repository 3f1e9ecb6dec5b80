#!/usr/bin/python3
"""Oracle values for the numerical built-ins (interpolation, fits, Fourier
transforms, roots and integrals, linear algebra, the diffraction integral).
Run once from this folder with Debian's python3-numpy and python3-scipy:
    /usr/bin/python3 gen_numeric_builtins.py
It writes the programs numeric/<case>.tvm and their expected output
numeric_builtins.txt here (read by the tavrun tests: one line per case,
"name tolerance check numbers...", where check is "values" for numbers
printed in order, or "svd" for a decomposition checked by its product), and
../../values/data/hfdi.txt (read by the value tests). The tests never need
Python. Every number is written with 17 significant digits."""
import numpy as np
from numpy.polynomial import chebyshev as C
from scipy.interpolate import CubicSpline
from scipy.integrate import quad

rng = np.random.default_rng(20261214)


def r(v):
    return repr(float(v))


def line(*vals):
    out = []
    for v in vals:
        if isinstance(v, str):
            out.append(v)
        else:
            out.extend(r(e) for e in np.ravel(v))
    return " ".join(out)


# ------------------------------------------------------------ diffraction
def weights(x):
    n = len(x)
    if n < 2:
        return np.ones(1)
    w = np.zeros(n)
    h = np.diff(x) * 0.5
    w[:-1] += h
    w[1:] += h
    return w


def hfdi(A, s, t, u, v, w, z):
    k = 2 * np.pi / t
    W = np.outer(weights(v), weights(u)) * A
    R = np.zeros((len(z), len(w)), dtype=complex)
    for q in range(len(z)):
        for d in range(len(w)):
            acc = 0j
            for p in range(len(v)):
                for c in range(len(u)):
                    rr = np.sqrt(s * s + (v[p] - z[q]) ** 2 + (u[c] - w[d]) ** 2)
                    acc += W[p, c] * np.exp(1j * k * rr) / rr ** 2
            R[q, d] = s / (1j * t) * acc
    return R


def hfdi_cases():
    cases = []
    # one source point: (s / (i t)) A e^(ikr) / r^2
    A = np.array([[1.3 - 0.4j]])
    cases.append(("point", A, 0.7, 0.5, np.array([0.2]), np.array([-0.1]),
                  np.array([-0.5, 0.0, 0.6]), np.array([0.3, -0.2])))
    # a real 8x6 field onto a 5x7 grid, and a complex one
    u = np.sort(rng.uniform(-1, 1, 6))
    v = np.sort(rng.uniform(-1, 1, 8))
    w = np.linspace(-1.2, 1.2, 7)
    z = np.linspace(-0.9, 0.9, 5)
    Ar = np.round(rng.uniform(-1, 1, (8, 6)), 3)
    cases.append(("real8x6", Ar + 0j, 2.5, 0.37, u, v, w, z))
    Ac = Ar + 1j * np.round(rng.uniform(-1, 1, (8, 6)), 3)
    cases.append(("complex8x6", Ac, 1.75, 0.42, u, v, w, z))
    # two source rows: both row weights are half the spacing
    cases.append(("tworows", np.array([[1.0, 0.5, -0.25], [0.75, -1.0, 2.0]]) + 0j, 3.0, 0.6,
                  np.array([-0.4, 0.1, 0.5]), np.array([-0.3, 0.5]),
                  np.array([0.0, 0.35]), np.array([-0.2, 0.1, 0.4])))
    with open("../../values/data/hfdi.txt", "w") as f:
        f.write("# name mR mC nR nC s t / u / v / w / z / Re A / Im A / Re R / Im R\n")
        for name, A, s, t, u, v, w, z in cases:
            R = hfdi(A, s, t, u, v, w, z)
            f.write(f"{name} {len(z)} {len(w)} {A.shape[0]} {A.shape[1]} {r(s)} {r(t)}\n")
            for part in (u, v, w, z, A.real, A.imag, R.real, R.imag):
                f.write(line(part) + "\n")




# ---------------------------------------------------------------- programs
def num(v):
    return repr(float(v))


def cnum(z):
    # complex literals of the language: "a+bi"
    return f"{num(z.real)}{'+' if z.imag >= 0 else '-'}{num(abs(z.imag))}i"


def fmt(v):
    return cnum(v) if np.iscomplexobj(v) else num(v)


def vec(name, a):
    return f"ARRAY {name} = " + ", ".join(fmt(e) for e in np.ravel(a))


def mat(name, A):
    # block marks: 16 then 20 on the first row, 18 inside, 21 on the last
    rows = [", ".join(fmt(e) for e in row) for row in A]
    marks = ["\x10\x14"] + ["\x10\x12"] * (len(rows) - 2) + ["\x10\x15"]
    return "\n".join([f"MATRIX {name} ="] + [m + r for m, r in zip(marks, rows)])


def packed(z):
    z = np.asarray(z, dtype=complex).ravel()
    return np.column_stack([z.real, z.imag]).ravel()


cases = []


def case(name, lines, expected, tol, check="values"):
    cases.append((name, "\n".join(["OUTPREC 17", "OUTZERO 300"] + lines) + "\n",
                  np.concatenate([np.ravel(np.asarray(e, dtype=float)) for e in expected]), tol, check))


def interpolation():
    x = np.sort(rng.uniform(0, 10, 9))
    y = rng.uniform(-3, 3, 9)
    t = rng.uniform(x[0], x[-1], 7)
    lines = [vec("x", x), vec("y", y), vec("xd", x[::-1]), vec("yd", y[::-1]), vec("t", t),
             "PRINTLN LINTERP(y, x, t)", "PRINTLN LINTERP(yd, xd, t)",
             "PRINTLN INTERP(y, x, t)", "PRINTLN INTERP(yd, xd, t)"]
    s = CubicSpline(x, y, bc_type="natural")
    case("interp", lines, [np.interp(t, x, y)] * 2 + [s(t)] * 2, 1e-12)


def fits():
    n = 12
    x = np.sort(rng.uniform(-2, 5, n))
    y = np.cos(x) + 0.1 * x * x + 0.05 * rng.standard_normal(n)
    s = rng.uniform(0.5, 2.0, n)
    lo, hi = x.min(), x.max()
    u = (2 * x - (lo + hi)) / (hi - lo)
    B = np.column_stack([np.ones(n), x, np.sin(x)])
    lines = [vec("x", x), vec("y", y), vec("s", s), mat("b", B),
             "PRINTLN FITLINE(x, y, s)", "PRINTLN FITPOLY(x, y, 3)", "PRINTLN FITPOLY(x, y, 3, s)",
             "PRINTLN FITCHEBY(x, y, 4)", "PRINTLN FITBASIS(b, y)", "PRINTLN b"]
    case("fits", lines, [np.polyfit(x, y, 1, w=1 / s)[::-1], np.polyfit(x, y, 3)[::-1],
                         np.polyfit(x, y, 3, w=1 / s)[::-1], C.chebfit(u, y, 4),
                         np.linalg.lstsq(B, y, rcond=None)[0], B], 1e-9)


def polys():
    c = np.round(rng.uniform(-2, 2, 5), 3)
    cc = c + 1j * np.round(rng.uniform(-2, 2, 5), 3)
    t = rng.uniform(-1.5, 1.5, 6)
    P = np.polynomial.polynomial.polyval
    case("poly", [vec("c", c), vec("cc", cc), vec("t", t), "PRINTLN POLY(c, t)", "PRINTLN PACKCOMPLEX(POLY(cc, t))"],
         [P(t, c), packed(P(t, cc))], 1e-12)


def transforms():
    x = np.round(rng.uniform(-1, 1, 16), 4)
    a = np.round(rng.uniform(-1, 1, (4, 8)), 4)
    b = np.round(rng.uniform(-1, 1, (6, 8)), 4)
    lines = [vec("x", x), mat("a", a), mat("b", b),
             "PRINTLN PACKCOMPLEX(FFT(x))", "PRINTLN PACKCOMPLEX(IFFT(x))", "PRINTLN PACKCOMPLEX(FFT(IFFT(x)))",
             "PRINTLN PACKCOMPLEX(FFT(a))", "PRINTLN a", "PRINTLN PACKCOMPLEX(FFT(b, 2))",
             "PRINTLN PACKCOMPLEX(FFTS(x))", "PRINTLN PACKCOMPLEX(IFFTS(FFTS(x)))",
             "FFT(a)", "PRINTLN PACKCOMPLEX(a)"]
    n = len(x)
    case("fft", lines, [packed(n * np.fft.ifft(x)), packed(np.fft.fft(x)), packed(n * x),
                        packed(32 * np.fft.ifft2(a)), a, packed(8 * np.fft.ifft(b, axis=1)),
                        packed(np.fft.fftshift(n * np.fft.ifft(x))), packed(n * x),
                        packed(32 * np.fft.ifft2(a))], 1e-13)


def calculus():
    x = np.sort(np.concatenate([[0.0, 3.0], rng.uniform(0.1, 2.9, 8)]))
    y = np.cos(x) + 0.3
    s = CubicSpline(x, y, bc_type="natural")
    root = [r for r in s.roots(extrapolate=False) if x[0] <= r <= x[-1]][0]
    lines = [vec("x", x), vec("y", y),
             "PRINTLN AROOT(y, x)", "PRINTLN AINTEG(y, x)", "PRINTLN ADEFINT(y, x)",
             "PRINTLN ADEFINT(y, x, 0.5, 2.25)", "PRINTLN ADERIV(y, x)"]
    case("sampled", lines, [root, s.antiderivative()(x), s.integrate(x[0], x[-1]), s.integrate(0.5, 2.25),
                            s.derivative()(x)], 1e-10)
    case("formal", ["ARRAY x = 0, 1, 2", "PRINTLN ROOT($*$ - 2, 1)", "PRINTLN ROOT($*$ - 2, 1, -1)",
                    "PRINTLN INTEG($^3, x)", "PRINTLN DEFINT(EXP($), 0, 1)", "PRINTLN DERIV(EXP($), 0)"],
         [np.sqrt(2), np.sqrt(2), [0, 0.25, 4], quad(np.exp, 0, 1)[0], 1.0], 1e-6)


def linear_algebra():
    for n in range(2, 9):
        A = rng.uniform(-1, 1, (n, n)) + n * np.eye(n) * 0.5
        b = rng.uniform(-1, 1, n)
        case(f"linalg{n}", [mat("a", A), vec("b", b), "PRINTLN LINSOL(a, b)", "PRINTLN INV(a)",
                            "PRINTLN DET(a)", "PRINTLN TRACE(a)"],
             [np.linalg.solve(A, b), np.linalg.inv(A), np.linalg.det(A), np.trace(A)], 1e-12)
    A = rng.uniform(-1, 1, (4, 3))
    case("svd", [mat("a", A), "PRINTLN SVD(a)"], [A, np.linalg.svd(A, compute_uv=False)], 1e-12, "svd")
    D = np.array([[1.0, 2.0], [2.0, 4.0], [3.0, 6.0]])
    d = np.array([1.0, 2.0, 4.0])
    case("lsqsvd", [mat("a", D), vec("b", d), "HIDEERROR", "s = LINSOLSVD(a, b)", "PRINTLN ERRVAL, s", "RESETERROR"],
         [24, np.linalg.lstsq(D, d, rcond=None)[0]], 1e-12)
    c = np.round(rng.uniform(-1, 1, 5), 3) + 1j * np.round(rng.uniform(-1, 1, 5), 3)
    r = np.round(rng.uniform(-1, 1, 7), 3)
    lines = [vec("c", c), vec("r", r), "PRINTLN PACKCOMPLEX(c)", "PRINTLN PACKCOMPLEX(UNPACKCOMPLEX(r))",
             "ARRAY p = 0, 0, 0, 0, 0, 0, 0, 0, 0, 0", "PACKCOMPLEX(c, p)", "PRINTLN p",
             "ARRAY q = 0i, 0i, 0i", "UNPACKCOMPLEX(r, q)", "PRINTLN PACKCOMPLEX(q)"]
    case("packing", lines, [packed(c), r[:6], packed(c), r[:6]], 0)


def diffraction():
    u = np.sort(rng.uniform(-1, 1, 6))
    v = np.sort(rng.uniform(-1, 1, 8))
    w = np.linspace(-1.2, 1.2, 7)
    z = np.linspace(-0.9, 0.9, 5)
    A = np.round(rng.uniform(-1, 1, (8, 6)), 3) + 1j * np.round(rng.uniform(-1, 1, (8, 6)), 3)
    lines = [mat("a", A), vec("u", u), vec("v", v), vec("w", w), vec("z", z),
             "PRINTLN PACKCOMPLEX(__HFDI(a, 1.75, 0.42, u, v, w, z))",
             "PRINTLN PACKCOMPLEX(__HFDI(a, 0, 0.42, u, v, w, z))"]
    case("hfdi", lines, [packed(hfdi(A, 1.75, 0.42, u, v, w, z)), np.zeros(2 * 35)], 1e-12)


hfdi_cases()
interpolation()
fits()
polys()
transforms()
calculus()
linear_algebra()
diffraction()

import os
os.makedirs("numeric", exist_ok=True)
with open("numeric_builtins.txt", "w") as f:
    f.write("# name tolerance check expected... (programs in numeric/<name>.tvm)\n")
    for name, program, expected, tol, check in cases:
        with open(f"numeric/{name}.tvm", "w") as p:
            p.write(program)
        f.write(" ".join([name, repr(float(tol)), check] + [r(e) for e in expected]) + "\n")
