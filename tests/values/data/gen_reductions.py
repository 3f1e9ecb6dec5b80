#!/usr/bin/python3
"""Oracle values for the real-array reductions, made once with numpy.

reduce_input.f8  : 1000 doubles, little-endian (numpy tofile '<f8'); magnitudes
                   spread from 1e-3 to 1e12 so that double and extended
                   accumulation give different sums.
prod_input.f8    : 300 doubles near 1, for the product.
reduce_expected.txt : name value lines, values printed with 17 digits.
The sum and the product are accumulated in order in numpy's longdouble
(80-bit extended on x86-64) and rounded to double once, as the arrays do.
"""
import numpy as np

rng = np.random.default_rng(20261214)
x = rng.uniform(-1.0, 1.0, 1000) * 10.0 ** rng.integers(-3, 13, 1000)
x.astype('<f8').tofile('reduce_input.f8')
p = rng.uniform(0.9, 1.1, 300)
p.astype('<f8').tofile('prod_input.f8')

acc = np.longdouble(0)
for v in x:
    acc += np.longdouble(v)
plain = 0.0
for v in x:
    plain += float(v)
prod = np.longdouble(1)
for v in p:
    prod *= np.longdouble(v)

with open('reduce_expected.txt', 'w') as f:
    def put(name, v):
        f.write('%s %s\n' % (name, repr(float(v))))
    put('sum_extended', np.float64(acc))
    put('sum_plain_double', plain)
    put('prod_extended', np.float64(prod))
    put('max', x.max())
    put('min', x.min())
    put('var_ddof1', np.var(x[:50], ddof=1))
    put('locmax', float(np.argmax(x)))
    put('locmin', float(np.argmin(x)))
np.sort(x).astype('<f8').tofile('reduce_sorted.f8')
