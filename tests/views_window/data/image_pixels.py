#!/usr/bin/python3
# The reference pixels of an image of a 512 x 512 matrix, computed from the
# rules of the image's cells alone: orientation 0 (row 0 at the bottom,
# column 0 at the left), zoom 1 (one pixel per element) and zoom -2 (one
# pixel per 2 x 2 block, the sum of the four elements - taken row by row,
# each row left to right - times 1/4), the value range the matrix's own,
# levels floor((v - from) / (to - from) x levels) capped at levels - 1 (0
# at or below from, the last at or above to), and three colour maps: the
# built-in grey (256 levels, level k grey k), a 64 x 3 colour matrix and a
# grey vector of 100 entries. Each picture is written as the FNV-1a 64-bit
# hash of its red, green and blue bytes, rows from the top, with its size.
#
# usage: /usr/bin/python3 image_pixels.py > image_pixels.txt
import numpy as np

N = 512


def matrix():
    r = np.arange(N, dtype=np.int64)[:, None]
    c = np.arange(N, dtype=np.int64)[None, :]
    return ((r * 3 + c * 5 + (r * c) % 7) % 1000).astype(np.float64)


def colour_matrix():
    k = np.arange(64, dtype=np.int64)
    return np.stack([(k * 4) % 256, 255 - k * 4, (k * 37) % 256], axis=1).astype(np.float64)


def grey_vector():
    return ((np.arange(100, dtype=np.int64) * 13) % 256).astype(np.float64)


def levels_of(v, lo, hi, n):
    span = hi - lo
    with np.errstate(invalid="ignore", divide="ignore"):
        lv = np.floor((v - lo) / span * n)
    lv = np.minimum(lv, n - 1)
    lv = np.where(v <= lo, 0, lv)
    lv = np.where(v >= hi, n - 1, lv)
    return lv.astype(np.int64)


def colours(lv, mode):
    if mode == "grey":
        g = lv
        return np.stack([g, g, g], axis=-1)
    if mode == "table":
        t = colour_matrix().astype(np.int64)
        return t[lv]
    g = grey_vector().astype(np.int64)[lv]
    return np.stack([g, g, g], axis=-1)


def picture(zoom, mode):
    m = matrix()
    lo, hi = m.min(), m.max()
    if zoom == 1:
        v = m[::-1, :]  # row 0 at the bottom
    else:
        top = m[::-1, :]  # the rows laid from the last
        a = top[0::2, 0::2]
        b = top[0::2, 1::2]
        c = top[1::2, 0::2]
        d = top[1::2, 1::2]
        v = (((a + b) + c) + d) * 0.25
    n = {"grey": 256, "table": 64, "vector": 100}[mode]
    return colours(levels_of(v, lo, hi, n), mode).astype(np.uint8)


def fnv1a(data):
    h = 0xCBF29CE484222325
    for byte in data:
        h ^= byte
        h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


for zoom in (1, -2):
    for mode in ("grey", "table", "vector"):
        p = picture(zoom, mode)
        print("%d %s %d %d %016x" % (zoom, mode, p.shape[1], p.shape[0], fnv1a(p.tobytes())))
