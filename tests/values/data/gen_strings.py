#!/usr/bin/python3
"""Oracle for the string-number conversions: STRTONUM against Python's
float() and NUMTOSTR against the C "%G" format as Python applies it.

Writes strtonum.txt: one case a line, "TEXT_HEX BITS_HEX G_TEXT", the text's
bytes, the IEEE bits of float(text) and "%G" % float(text); and
numtostr.txt: "BITS_HEX G_TEXT" for a set of numbers. Run once; the outputs
are committed.
"""
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

TEXTS = [
    "1", "-2.5", "  3.25", "+7", ".5", "5.", "1e3", "1E-3", "-0", "0.1", "0",
    "123456789012345678901234567890", "1e308", "1e309", "-1e400", "1e-400",
    "4.9e-324", "2.4e-324", "2.2250738585072014e-308", "1.7976931348623157e308",
    "1.7976931348623159e308", "inf", "-Infinity", "INF", "+iNfInItY", "nan", "NaN",
    "  +.5e+2  ", "\t42\n", "\n\r\v\f 8", "3.14159265358979323846264338327950288",
    "0.30000000000000004", "9007199254740993", "-000123.4500", "1E+06", "2e-05",
    "00000", "6.02214076e23",
]


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def main():
    rng = random.Random(20261214)
    texts = list(TEXTS)
    for _ in range(200):
        mant = rng.randint(0, 10 ** rng.randint(1, 17))
        frac = rng.randint(0, 10 ** rng.randint(0, 12))
        exp = rng.randint(-330, 310)
        sign = rng.choice(["", "-", "+"])
        texts.append(f"{sign}{mant}.{frac}e{exp}")
    with open(os.path.join(HERE, "strtonum.txt"), "w") as f:
        for t in texts:
            v = float(t)
            f.write(f"{t.encode().hex()} {bits(v):016x} {'%G' % v}\n")
    numbers = [0.0, -0.0, 1.0, -2.0, 1e6, 999999.0, 9999995.0, 0.0001, 0.00001234, 1 / 3, -2.5e-300,
               1.7976931348623157e308, 5e-324, 123456789.0, 0.5, float("inf"), float("-inf")]
    for _ in range(100):
        numbers.append(rng.uniform(-1, 1) * 10 ** rng.randint(-20, 20))
    with open(os.path.join(HERE, "numtostr.txt"), "w") as f:
        for v in numbers:
            f.write(f"{bits(v):016x} {'%G' % v}\n")


if __name__ == "__main__":
    main()
