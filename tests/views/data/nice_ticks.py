#!/usr/bin/env python3
"""Oracle of the tick spacing: writes nice_ticks.txt beside this script.

Each line: low high length vertical compact logarithmic -> computed low,
computed high, computed step (repr of Python doubles). The routine is the
one the graphs use, written again here from its description: target and
smallest spacing per axis, widening an empty range, the first factor of
1, 2, 5 or 10 from the mantissa of log10 of the target step, trying the
next factors until the ticks stand far enough apart, and balancing the
high end by half a step. Python computes in doubles; the test compares
the 80-bit results within a relative 1e-12.
"""
import math
import os
import random


def nice_ticks(low, high, length, vertical, compact, log):
    target = 10.0 if vertical else 20.0
    smallest = 6.0 if vertical else (8.0 if compact else 12.0)
    if length < target:
        length = target
    if log:
        if low == high:
            return low, low + 1.0, 1.0
        q = math.floor(length / smallest)
        c = math.ceil(high - low)
        step = math.floor(c / q)
        if math.fmod(c, q) > 0.5:
            step += 1
        step = min(step, c)
        return low, high, float(step)
    if low == high:
        d = 1.0 if low == 0 else 0.1 * abs(low)
        low, high = low - d, high + d
    l = math.log10(target * (high - low) / length)
    e = math.floor(l)
    m = 10.0 ** (l - e)
    factors = [1.0, 2.0, 5.0, 10.0]
    at = 0
    if m >= 7.07:
        e += 1
    elif m >= 3.16:
        at = 2
    elif m >= 1.41:
        at = 1
    power = 10.0 ** e
    while True:
        step = power * factors[at]
        inv = 1.0 / step
        a = math.floor(low * inv)
        b = math.ceil(high * inv)
        if a == b:
            b = a + 1
        spacing = length / (b - a)
        if spacing >= smallest or at == 3:
            break
        at += 1
    clo, chi = step * a, step * b
    over, under = chi - high, low - clo
    half, quarter = step / 2, step / 4
    if over <= half:
        if under > half and under - over > quarter:
            chi += half
    elif over - under > quarter:
        chi -= half
    return clo, chi, step


def fragile(low, high, length, vertical, compact, log):
    """True when the case lies within rounding of a decision: a mantissa at
    a factor threshold, a quotient at a whole number, an end at a balancing
    bound. Doubles and 80-bit values may then decide apart; such cases are
    left out of the table (the worked examples stand on their own)."""
    if log:
        return False
    eps = 1e-9
    target = 10.0 if vertical else 20.0
    length = max(length, target)
    if low == high:
        d = 1.0 if low == 0 else 0.1 * abs(low)
        low, high = low - d, high + d
    l = math.log10(target * (high - low) / length)
    m = 10.0 ** (l - math.floor(l))
    if any(abs(m - t) < eps * 10 for t in (1.0, 1.41, 3.16, 7.07, 10.0)):
        return True
    for e in range(math.floor(l) - 1, math.floor(l) + 3):
        for f in (1.0, 2.0, 5.0):
            step = f * 10.0 ** e
            for q in (low / step, high / step):
                if q == 0:
                    continue  # exact in every precision
                if abs(q - round(q)) < eps * max(1.0, abs(q)):
                    return True
    return False


def cases():
    # The worked examples first.
    yield 0.0, 0.0, 100.0, 0, 0, 0
    yield 5.0, 5.0, 100.0, 0, 0, 0
    yield 0.0, 9.4, 100.0, 0, 0, 0
    yield 1.5, 10.0, 100.0, 0, 0, 0
    yield -3.2, 7.9, 60.0, 1, 0, 0
    yield 0.0, 6.0, 30.0, 1, 0, 1
    yield 3.0, 3.0, 50.0, 0, 0, 1
    yield 0.0, 1.0, 5.0, 0, 0, 0
    yield -7.0, -7.0, 40.0, 1, 0, 0
    rnd = random.Random(11102)
    for _ in range(300):
        scale = 10.0 ** rnd.randint(-6, 8)
        low = round(rnd.uniform(-1, 1) * scale, 6 - rnd.randint(0, 3))
        high = low + abs(round(rnd.uniform(0, 2) * scale, 4))
        length = float(rnd.choice([8, 15, 30, 45.5, 60, 100, 150, 240]))
        log = rnd.random() < 0.2
        if log:
            low = float(rnd.randint(-10, 5))
            high = low + float(rnd.randint(0, 12))
        yield low, high, length, rnd.randint(0, 1), rnd.randint(0, 1), int(log)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "nice_ticks.txt")
    with open(out, "w") as f:
        f.write("# low high length vertical compact log -> low high step (tests/views/data/nice_ticks.py)\n")
        for n, (low, high, length, v, c, log) in enumerate(cases()):
            if n >= 9 and fragile(low, high, length, v, c, log):
                continue
            r = nice_ticks(low, high, length, v, c, log)
            f.write("%r %r %r %d %d %d %r %r %r\n" % (low, high, length, v, c, log, r[0], r[1], r[2]))


if __name__ == "__main__":
    main()
