#!/usr/bin/python3
"""Oracle table of the complex element functions: `complex_fn.txt`, lines
"name x y re im". Off the real axis every function is numpy's principal
value, except acosh, whose defining form -ln(z - sqrt(z*z - 1)) takes the
other sheet in the left half-plane: it is evaluated in that form here.
Real points are taken inside each function's real domain only (the cuts on
the real axis are checked by the tests' own table)."""
import numpy as np

xs = [-3.0, -1.5, -0.7, 0.0, 0.4, 1.0, 2.5]
ys = [-2.0, -0.3, 0.6, 1.7]

def acosh_form(z):
    return -np.log(z - np.sqrt(z * z - 1))

funcs = {
    "sqrt": np.sqrt, "ln": np.log, "log10": np.log10, "exp": np.exp,
    "sin": np.sin, "cos": np.cos, "tan": np.tan,
    "cot": lambda z: 1 / np.tan(z), "sec": lambda z: 1 / np.cos(z), "csc": lambda z: 1 / np.sin(z),
    "asin": np.arcsin, "acos": np.arccos, "atan": np.arctan, "acot": lambda z: np.arctan(1 / z),
    "sinh": np.sinh, "cosh": np.cosh, "tanh": np.tanh,
    "coth": lambda z: 1 / np.tanh(z), "sech": lambda z: 1 / np.cosh(z), "csch": lambda z: 1 / np.sinh(z),
    "asinh": np.arcsinh, "acosh": acosh_form, "atanh": np.arctanh, "acoth": lambda z: np.arctanh(1 / z),
}
real_domain = {
    "sqrt": [0.0, 0.3, 2.5], "ln": [0.3, 1.0, 2.5], "log10": [0.3, 1.0, 2.5],
    "asin": [-0.9, -0.2, 0.3, 0.8], "acos": [-0.9, -0.2, 0.3, 0.8],
    "atanh": [-0.9, -0.2, 0.3, 0.8], "acoth": [-2.5, -1.5, 1.5, 2.5], "acosh": [1.0, 1.5, 2.5],
    "acot": [-2.5, -0.4, 0.7, 3.0],
}
generic_real = [-2.5, -0.4, 0.7, 3.0]

# acot on its cut (the imaginary axis inside the unit circle) takes the side
# that the reciprocal 1/z by Smith's method gives its zero real part, +0,
# where numpy's reciprocal gives -0: those points are left to the tests' own
# table.
def on_imaginary_cut(name, x, y):
    return x == 0.0 and name == "acot" and abs(y) < 1

with open("complex_fn.txt", "w") as out:
    for name, f in funcs.items():
        pts = [complex(x, y) for x in xs for y in ys if not on_imaginary_cut(name, x, y)]
        pts += [complex(x, 0.0) for x in real_domain.get(name, generic_real)]
        for z in pts:
            with np.errstate(all="ignore"):
                w = complex(f(np.complex128(z)))
            out.write(f"{name} {z.real!r} {z.imag!r} {w.real!r} {w.imag!r}\n")
