#!/usr/bin/env python3
"""Reads a PNG by the format's own rules, without an image library, and
compares its pixels with a binary PPM (P6) of the same picture.

Usage: png_check.py picture.png picture.ppm
Checks the signature, every chunk's CRC-32, the header (8-bit RGB, no
interlace), the zlib stream (its Adler-32 is zlib's to check) and undoes
the five scanline filters. Exit status 0 when the pixels are equal.
"""
import struct
import sys
import zlib


def fail(message):
    print(message)
    sys.exit(1)


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("no PNG signature")
    at, chunks = 8, []
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) != crc:
            fail("bad CRC in chunk %r" % kind)
        chunks.append((kind, body))
        at += 12 + length
    if chunks[0][0] != b"IHDR" or chunks[-1][0] != b"IEND":
        fail("IHDR must open and IEND close the chunks")
    width, height, depth, colour, method, filters, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    if (depth, colour, method, filters, interlace) != (8, 2, 0, 0, 0):
        fail("not 8-bit RGB without interlace")
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    stride = 3 * width
    if len(raw) != (stride + 1) * height:
        fail("%d bytes of scanlines, %d expected" % (len(raw), (stride + 1) * height))
    pixels, above = bytearray(), bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = above[i]
            c = above[i - 3] if i >= 3 else 0
            if kind == 0:
                predicted = 0
            elif kind == 1:
                predicted = a
            elif kind == 2:
                predicted = b
            elif kind == 3:
                predicted = (a + b) // 2
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                predicted = a if pa <= pb and pa <= pc else b if pb <= pc else c
            else:
                fail("filter type %d" % kind)
            line[i] = (line[i] + predicted) & 255
        pixels += line
        above = line
    return width, height, bytes(pixels)


def read_ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        fail("not a binary PPM of 8-bit samples")
    return int(fields[1]), int(fields[2]), data[at + 1:]


def main():
    png = read_png(sys.argv[1])
    ppm = read_ppm(sys.argv[2])
    if png[:2] != ppm[:2]:
        fail("PNG %dx%d, PPM %dx%d" % (png[0], png[1], ppm[0], ppm[1]))
    if png[2] != ppm[2]:
        first = next(i for i in range(len(ppm[2])) if png[2][i] != ppm[2][i])
        fail("pixels differ from byte %d (row %d)" % (first, first // (3 * png[0])))
    print("%dx%d equal" % (png[0], png[1]))


main()
