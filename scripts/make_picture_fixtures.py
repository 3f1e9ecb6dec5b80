#!/usr/bin/env python3
"""Writes the picture tests' fixture files into tests/objects_window/data:
bitmaps as uncompressed .bmp files (a 300 x 150 24-bit one, a 40 x 30
8-bit one with a full colour table, a 37 x 9 4-bit one and three small
frames of one colour each for a played sequence) and a placeable Windows
metafile holding a real (empty) Windows metafile, which pictures do not
play. Every pixel is computed here, so the tests know what to expect.

Run from the repository's root: python3 scripts/make_picture_fixtures.py
"""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "objects_window", "data")


def stride(width, bits):
    return (width * bits + 31) // 32 * 4


def bmp(width, height, bits, pixel, table=None):
    """A BMP file; pixel(x, y) gives (r, g, b) for 24 bits, an index else.
    Rows are stored bottom-up."""
    s = stride(width, bits)
    rows = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        if bits == 24:
            for x in range(width):
                r, g, b = pixel(x, y)
                row += bytes((b, g, r))
        elif bits == 8:
            row += bytes(pixel(x, y) for x in range(width))
        elif bits == 4:
            for x in range(0, width, 2):
                hi = pixel(x, y)
                lo = pixel(x + 1, y) if x + 1 < width else 0
                row.append(hi << 4 | lo)
        row += bytes(s - len(row))
        rows += row
    palette = b""
    if table is not None:
        palette = b"".join(bytes((b, g, r, 0)) for (r, g, b) in table)
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(rows), 3780, 3780, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    return head + info + palette + bytes(rows)


def real_wmf():
    """A placeable header (key 0x9AC6CDD7, 1000 x 500 units at 1000 an
    inch) before a standard metafile header and its end record."""
    fields = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 1000, 500, 1000, 0)
    checksum = 0
    for i in range(0, len(fields), 2):
        checksum ^= struct.unpack_from("<H", fields, i)[0]
    placeable = fields + struct.pack("<H", checksum)
    end_record = struct.pack("<IH", 3, 0)
    words = 9 + 3
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, 0, 3, 0)
    return placeable + header + end_record


def main():
    os.makedirs(OUT, exist_ok=True)
    files = {
        "pic300x150.bmp": bmp(300, 150, 24, lambda x, y: (x * 255 // 299, y * 255 // 149, (x + 2 * y) % 256)),
        "pic8bit.bmp": bmp(40, 30, 8, lambda x, y: (x * 7 + y * 3) % 256,
                           [(i, 255 - i, i // 2) for i in range(256)]),
        "pic4bit.bmp": bmp(37, 9, 4, lambda x, y: (x + y) % 16, [(17 * i, 0, 255 - 17 * i) for i in range(16)]),
        "frame1.bmp": bmp(16, 12, 24, lambda x, y: (255, 0, 0)),
        "frame2.bmp": bmp(16, 12, 24, lambda x, y: (0, 255, 0)),
        "frame3.bmp": bmp(16, 12, 24, lambda x, y: (0, 0, 255)),
        "real.wmf": real_wmf(),
    }
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
