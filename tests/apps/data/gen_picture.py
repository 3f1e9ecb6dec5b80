#!/usr/bin/python3
"""A 640 x 480 picture for BITMAP and the colour numbers it must give.

Writes picture.bmp: an 8-bit BMP (bottom-up rows, 256-colour palette of
random colours, random palette indices), and picture_expected.txt: the
height and width, three sums over the matrix of colour numbers
R*65536 + G*256 + B (plain, weighted by row number, weighted by column
number, rows and columns counted from 1) and 400 sampled elements
"ROW COL VALUE". Run once; the outputs are committed.
"""
import os
import random
import struct

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 640, 480


def main():
    rng = random.Random(640480)
    palette = [(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(256)]
    index = np.array([[rng.randrange(256) for _ in range(W)] for _ in range(H)], dtype=np.uint8)
    colours = np.array([r * 65536 + g * 256 + b for (r, g, b) in palette], dtype=np.int64)
    matrix = colours[index]  # row 0 is the top of the picture

    pixel_offset = 14 + 40 + 256 * 4
    size = pixel_offset + W * H
    with open(os.path.join(HERE, "picture.bmp"), "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", size, 0, 0, pixel_offset))
        f.write(struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 0, W * H, 2835, 2835, 256, 0))
        for (r, g, b) in palette:
            f.write(bytes((b, g, r, 0)))
        for y in range(H - 1, -1, -1):  # bottom-up
            f.write(index[y].tobytes())

    rows = np.arange(1, H + 1, dtype=np.int64)[:, None]
    cols = np.arange(1, W + 1, dtype=np.int64)[None, :]
    with open(os.path.join(HERE, "picture_expected.txt"), "w") as f:
        f.write(f"{H} {W}\n")
        f.write(f"{int(matrix.sum())} {int((matrix * rows).sum())} {int((matrix * cols).sum())}\n")
        for _ in range(400):
            y, x = rng.randrange(H), rng.randrange(W)
            f.write(f"{y + 1} {x + 1} {int(matrix[y, x])}\n")


if __name__ == "__main__":
    main()
