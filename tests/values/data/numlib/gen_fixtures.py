#!/usr/bin/python3
"""Oracle tables for the numerical library tests (run once; the tests only
read the files). Needs Debian's python3-numpy, python3-scipy, python3-mpmath.
Run from this folder: /usr/bin/python3 gen_fixtures.py
Every number is written with 17 significant digits."""
import numpy as np
import mpmath as mp
from scipy.interpolate import CubicSpline
from numpy.polynomial import chebyshev as C

mp.mp.dps = 40


def r(v):
    return repr(float(v))


def special():
    rows = []
    # gamma: cond = |x psi(x)|
    xs = [0.01 * k for k in range(1, 100, 7)] + [0.3 + 0.173 * k for k in range(60)] + \
         [10.0 + 7.3 * k for k in range(22)] + [170.5, 171.6]
    xs += [-k - f for k in range(0, 10) for f in (0.1, 0.25, 0.5, 0.75, 0.9)]
    for x in xs:
        X = mp.mpf(x)
        rows.append(('gamma', 0, x, mp.gamma(X), abs(X * mp.digamma(X))))
    # log-gamma of positive x and of negative x where gamma > 0
    xs = [0.01 * k for k in range(1, 100, 7)] + [0.3 + 0.173 * k for k in range(60)] + \
         [10.0 + 37.3 * k for k in range(30)] + [1e4, 1e6, 1e10]
    xs += [-(2 * k + 1) - f for k in range(0, 5) for f in (0.1, 0.5, 0.9)]
    for x in xs:
        X = mp.mpf(x)
        lg = mp.log(abs(mp.gamma(X)))
        cond = abs(X * mp.digamma(X) / lg) if lg != 0 else mp.inf
        rows.append(('lgamma', 0, x, lg, cond))
    # erf
    xs = [-6 + 0.05 * k for k in range(241)] + [1.999999, 2.0, 2.000001, 5.9, 5.917]
    for x in xs:
        X = mp.mpf(x)
        if X == 0:
            continue
        v = mp.erf(X)
        rows.append(('erf', 0, x, v, abs(X * 2 / mp.sqrt(mp.pi) * mp.exp(-X * X) / v)))
    # Bessel J_n: cond = |x J_n'(x) / J_n(x)|
    for n in (0, 1, 2, 3, 5, 10, 30):
        for k in range(-120, 121):
            x = k * 0.25 + 0.013
            X = mp.mpf(x)
            v = mp.besselj(n, X)
            d = mp.besselj(n, X, derivative=1)
            rows.append(('J', n, x, v, abs(X * d / v)))
    for n in (0, 1, 2, 5, 10):
        for k in range(1, 161):
            x = k * 0.25 + 0.013
            X = mp.mpf(x)
            v = mp.bessely(n, X)
            d = mp.diff(lambda t: mp.bessely(n, t), X)
            rows.append(('Y', n, x, v, abs(X * d / v)))
    with open('transcend.txt', 'w') as f:
        f.write('# function order x expected condition-number\n')
        for name, n, x, v, cond in rows:
            f.write('%s %d %s %s %s\n' % (name, n, r(x), mp.nstr(v, 20), mp.nstr(cond, 6)))
    # complex gamma and log-gamma (principal branch region x >= 1, |y| modest)
    with open('cgamma.txt', 'w') as f:
        f.write('# x y gamma.re gamma.im loggamma.re loggamma.im\n')
        for x in (-3.3, -1.5, -0.5, 0.25, 0.5, 1.0, 1.5, 2.0, 3.7, 10.0, 30.0):
            for y in (-5.0, -1.0, -0.3, 0.3, 1.0, 5.0):
                z = mp.mpc(x, y)
                g = mp.gamma(z)
                lg = mp.loggamma(z)
                f.write('%s %s %s %s %s %s\n' % (r(x), r(y), mp.nstr(g.real, 20), mp.nstr(g.imag, 20),
                                                 mp.nstr(lg.real, 20), mp.nstr(lg.imag, 20)))


def splines_and_fits():
    rng = np.random.default_rng(20261214)
    with open('spline.txt', 'w') as f:
        f.write('# blocks: n, x[n], y[n], m, X[m], S(X)[m]  (scipy CubicSpline natural)\n')
        for n, decreasing in ((2, False), (3, False), (7, False), (25, False), (9, True)):
            x = np.sort(rng.uniform(-3, 5, n))
            y = np.sin(x) + 0.3 * rng.standard_normal(n)
            cs = CubicSpline(x, y, bc_type='natural')
            X = np.concatenate([rng.uniform(x[0] - 1, x[-1] + 1, 30), x])
            S = cs(X)
            if decreasing:
                x, y = x[::-1].copy(), y[::-1].copy()
            f.write('%d\n%s\n%s\n%d\n%s\n%s\n' % (n, ' '.join(map(r, x)), ' '.join(map(r, y)), len(X),
                                                   ' '.join(map(r, X)), ' '.join(map(r, S))))
    with open('fits.txt', 'w') as f:
        f.write('# blocks: n, m, x[n], y[n], sigma[n], polyfit coefficients low to high (unweighted), '
                'weighted polyfit, chebfit of the mapped variable (unweighted)\n')
        for n, m in ((5, 1), (6, 2), (10, 3), (40, 5), (60, 8)):
            x = np.sort(rng.uniform(-2, 7, n))
            y = np.cos(x) + 0.1 * x * x + 0.05 * rng.standard_normal(n)
            sig = rng.uniform(0.5, 2.0, n)
            p = np.polyfit(x, y, m - 1)[::-1]
            pw = np.polyfit(x, y, m - 1, w=1 / sig)[::-1]
            lo, hi = x.min(), x.max()
            scale = 2.0 / (hi - lo)
            centre = (lo + hi) * 0.5
            u = scale * x - scale * centre
            c = C.chebfit(u, y, m - 1)
            f.write('%d %d\n' % (n, m))
            for arr in (x, y, sig, p, pw, c):
                f.write(' '.join(map(r, arr)) + '\n')


def linalg():
    rng = np.random.default_rng(424242)
    with open('linalg.txt', 'w') as f:
        f.write('# blocks: n, A rows, b, solve(A, b), det(A), inv(A) rows\n')
        for n in (2, 3, 4, 5, 7, 10, 16, 25, 50):
            A = rng.uniform(-1, 1, (n, n)) + np.eye(n) * (n ** 0.5)
            b = rng.uniform(-1, 1, n)
            x = np.linalg.solve(A, b)
            d = np.linalg.det(A)
            inv = np.linalg.inv(A)
            f.write('%d\n' % n)
            for row in A:
                f.write(' '.join(map(r, row)) + '\n')
            f.write(' '.join(map(r, b)) + '\n')
            f.write(' '.join(map(r, x)) + '\n')
            f.write(r(d) + '\n')
            for row in inv:
                f.write(' '.join(map(r, row)) + '\n')


def fft():
    rng = np.random.default_rng(777)
    with open('fft.txt', 'w') as f:
        f.write('# 1-D blocks: n, re, im, (n * ifft).re, (n * ifft).im\n')
        for p in range(0, 11):
            n = 1 << p
            z = rng.standard_normal(n) + 1j * rng.standard_normal(n)
            Z = n * np.fft.ifft(z)
            f.write('%d\n' % n)
            for arr in (z.real, z.imag, Z.real, Z.imag):
                f.write(' '.join(map(r, arr)) + '\n')
    with open('fft3d.txt', 'w') as f:
        f.write('# 3-D array 4 x 2 x 8: input re, im, then for axis 0, 1, 2 and all axes the '
                'transform with exp(+2 pi i jk/n) (re then im), flattened row-major\n')
        z = rng.standard_normal((4, 2, 8)) + 1j * rng.standard_normal((4, 2, 8))
        outs = [z]
        for ax in (0, 1, 2):
            outs.append(z.shape[ax] * np.fft.ifft(z, axis=ax))
        outs.append(z.size * np.fft.ifftn(z))
        for o in outs:
            f.write(' '.join(map(r, o.real.ravel())) + '\n')
            f.write(' '.join(map(r, o.imag.ravel())) + '\n')


special()
splines_and_fits()
linalg()
fft()
