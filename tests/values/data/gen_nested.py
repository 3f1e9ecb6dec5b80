#!/usr/bin/python3
"""Oracle arrays for the nested-array tests: `nested_expected.txt`, one array
a line: "name rank d0 d1 [d2] values..." in row-major order.

Element-wise operators on arrays of unequal extents treat the missing
elements of the smaller operand as zeros (numpy: both operands zero-padded
to the larger extent in every dimension). Sums are numpy's sums along an
axis (axis 0 is the outermost dimension, the language's dimension 1)."""
import numpy as np

rng = np.random.default_rng(20261214)

def arr(*shape):
    return np.round(rng.uniform(-10, 10, size=shape), 3)

def pad(x, shape):
    out = np.zeros(shape)
    out[tuple(slice(0, n) for n in x.shape)] = x
    return out

arrays = {"A2": arr(3, 4), "B2": arr(2, 5), "A3": arr(2, 3, 4), "B3": arr(3, 2, 4)}
out = {}
out.update(arrays)
for a, b in (("A2", "B2"), ("A3", "B3")):
    x, y = arrays[a], arrays[b]
    shape = tuple(max(p, q) for p, q in zip(x.shape, y.shape))
    X, Y = pad(x, shape), pad(y, shape)
    out[a + "+" + b] = X + Y
    out[a + "-" + b] = X - Y
    out[a + "*" + b] = X * Y
for a in ("A2", "A3"):
    for axis in range(arrays[a].ndim):
        out[f"sum{axis + 1}({a})"] = arrays[a].sum(axis=axis)
    out[f"T({a})"] = arrays[a].T if arrays[a].ndim == 2 else np.transpose(arrays[a], (0, 2, 1))

with open("nested_expected.txt", "w") as f:
    for name, v in out.items():
        f.write(" ".join([name, str(v.ndim)] + [str(n) for n in v.shape] + [repr(float(e)) for e in v.ravel()]) + "\n")
