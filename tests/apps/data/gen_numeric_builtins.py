#!/usr/bin/python3
"""Oracle values for the numerical built-ins (interpolation, fits, Fourier
transforms, roots and integrals, linear algebra, the diffraction integral).
Run once from this folder with Debian's python3-numpy and python3-scipy:
    /usr/bin/python3 gen_numeric_builtins.py
It writes numeric_builtins.txt here (read by the tavrun tests) and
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


hfdi_cases()
