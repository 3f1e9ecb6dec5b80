#!/usr/bin/env python3
"""Decodes a graph's file record field by field, independently of the C++
readers, and prints one line per field.

The record (all integers little-endian, floats single, doubles double,
texts as a u16 length, the bytes and a NUL):
  object part   u8 tag 12, f64 width mm, f64 height mm, u8 object flags
  u16 trace count, then per trace four texts: Y, X, error name, legend
  trace styles  max(16, count) x 19 bytes
  u8 frozen byte (0 live, else frozen data follows)
  style record  52 bytes; titles; Y axes; X axes; legend 22 bytes
  frozen data   per trace: u8 presence bits (Y, X, error), then a variable
                record per present variable

Usage: graph_record.py RECORD            prints the fields
       graph_record.py RECORD EXPECTED   exits 1 unless they are EXPECTED's
"""
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, fmt):
        size = struct.calcsize("<" + fmt)
        if self.at + size > len(self.data):
            raise ValueError("record ends inside a field at byte %d" % self.at)
        values = struct.unpack_from("<" + fmt, self.data, self.at)
        self.at += size
        return values if len(values) > 1 else values[0]

    def text(self):
        n = self.take("H")
        raw = self.data[self.at:self.at + n]
        if len(raw) != n or self.at + n >= len(self.data) or self.data[self.at + n] != 0:
            raise ValueError("text without its NUL at byte %d" % self.at)
        self.at += n + 1
        return raw.decode("latin-1")


def fmt_float(v):
    return "%.6g" % v


def font(r):
    style, index, size, color = r.take("Bhbh")
    return "style %d font %d size %d colour %d" % (style, index, size, color)


def decode(data):
    r = Reader(data)
    out = []
    tag, width, height, flags = r.take("BddB")
    if tag != 12:
        raise ValueError("object tag %d" % tag)
    out.append("object width %s height %s flags 0x%02x" % (fmt_float(width), fmt_float(height), flags))
    count = r.take("h")
    if count < 0 or count > 32:
        raise ValueError("trace count %d" % count)
    out.append("traces %d" % count)
    for i in range(count):
        names = [r.text() for _ in range(4)]
        out.append("trace %d y %r x %r error %r legend %r" % (i, *names))
    for i in range(max(16, count)):
        f, kind, line, symbol, fill, lw, ss, lc, sc, fc = r.take("BBBBBffhhh")
        out.append("style %d show 0x%02x type %d line %d symbol %d fill %d width %s size %s colours %d %d %d"
                   % (i, f, kind, line, symbol, fill, fmt_float(lw), fmt_float(ss), lc, sc, fc))
    frozen = r.take("B")
    out.append("frozen %d" % frozen)
    flags, border, back = r.take("BBh")
    out.append("style flags 0x%02x border %d back %d" % (flags, border, back))
    out.append("title font " + font(r))
    out.append("tick font " + font(r))
    widths = r.take("fffffff")
    out.append("widths " + " ".join(fmt_float(w) for w in widths))
    out.append("line colours %d %d %d grid styles %d %d" % (r.take("hhhBB")))
    tflags = r.take("B")
    out.append("titles 0x%02x %r %r %r %r" % (tflags, r.text(), r.text(), r.text(), r.text()))
    for direction in ("Y", "X"):
        grid, sflags = r.take("BB")
        texts = [r.text() for _ in range(3)]
        sub = r.take("B")
        out.append("%s axes grid 0x%02x scale 0x%02x from %r to %r by %r subdivisions %d"
                   % (direction, grid, sflags, *texts, sub))
        for line in ("first", "second"):
            aflags = r.take("B")
            position = r.text()
            ticks, lflags, lformat, precision = r.take("BBBB")
            factor = r.text()
            out.append("%s %s line 0x%02x at %r ticks 0x%02x labels 0x%02x format %d precision %d factor %r"
                       % (direction, line, aflags, position, ticks, lflags, lformat, precision, factor))
    lflags, vertical, horizontal, dx, dy, border, bcolor, back = r.take("BBBffBhh")
    out.append("legend 0x%02x at %d %d offset %s %s border %d colours %d %d"
               % (lflags, vertical, horizontal, fmt_float(dx), fmt_float(dy), border, bcolor, back))
    out.append("legend font " + font(r))
    if frozen:
        for i in range(count):
            present = r.take("B")
            out.append("trace %d data 0x%02x" % (i, present))
            for which in range(3):
                if present & (1 << which):
                    out.append("  " + variable(r))
    if r.at != len(data):
        raise ValueError("%d bytes after the record" % (len(data) - r.at))
    return out


def variable(r):
    n = r.take("h")
    name = r.data[r.at:r.at + n - 1].decode("latin-1") if n > 0 else ""
    r.at += max(n, 0)
    flags, kind, vtype, rank = r.take("BBBb")
    dims = [r.take("i") for _ in range(rank)]
    if not flags & 0x10:
        return "variable %r without value" % name
    if vtype != 5:
        raise ValueError("variable %r of type %d: only real values are decoded" % (name, vtype))
    count = 1
    for d in dims:
        count *= d
    values = [r.take("d") for _ in range(count)]
    return "variable %r kind %d dims %s values %s" % (name, kind, dims, " ".join(fmt_float(v) for v in values))


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], "rb") as f:
        lines = decode(f.read())
    if len(argv) == 2:
        print("\n".join(lines))
        return 0
    with open(argv[2]) as f:
        expected = f.read().splitlines()
    if lines != expected:
        for got, want in zip(lines + [""] * len(expected), expected + [""] * len(lines)):
            if got != want:
                sys.stderr.write("decoded: %s\nexpected: %s\n" % (got, want))
                break
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
