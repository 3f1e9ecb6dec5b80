#!/usr/bin/python3
"""Writes font_metrics.txt: what the measuring display must report for the
three document faces, computed from the font files alone with fontTools.

The measuring display is a virtual 600-dpi device. A size of s points is
floor(s x 0.35277777777777775 x 600 / 25.4 + 0.5) pixels (12 pt: 100 px).
A glyph's advance is its design advance scaled to that pixel size and
rounded to the nearest integer; ascent and descent are the OS/2 Windows
ascent and descent scaled and rounded; the external leading is Windows'
max(0, lineGap - ((winAscent + winDescent) - (hhea ascender - hhea
descender))) scaled and rounded.

Run once (python3-fonttools, fonts-liberation2); the output is committed and
the tests never need Python.

Output lines:
  face <name> <style R|B> <points> <pixels> <ascent> <descent> <leading>
  adv <byte> <advance>     (Windows-1252 bytes 32..255 the face maps)
"""
import math
import os
import sys

from fontTools.ttLib import TTFont

DIR = "/usr/share/fonts/truetype/liberation2"
FACES = [
    ("Arial", "LiberationSans"),
    ("Times New Roman", "LiberationSerif"),
    ("Courier New", "LiberationMono"),
]
STYLES = [("R", "Regular"), ("B", "Bold")]
POINTS = [10, 12]
POINT_MM = 0.35277777777777775
SCALE = 600 / 25.4


def rnd(x):
    return math.floor(x + 0.5)


def main(out_path):
    lines = []
    for name, stem in FACES:
        for style, suffix in STYLES:
            font = TTFont(os.path.join(DIR, f"{stem}-{suffix}.ttf"))
            upem = font["head"].unitsPerEm
            os2 = font["OS/2"]
            hhea = font["hhea"]
            cmap = font.getBestCmap()
            hmtx = font["hmtx"]
            gap = max(0, hhea.lineGap - ((os2.usWinAscent + os2.usWinDescent) - (hhea.ascent - hhea.descent)))
            for pt in POINTS:
                px = math.floor(pt * POINT_MM * SCALE + 0.5)
                k = px / upem
                lines.append(f"face {name.replace(' ', '_')} {style} {pt} {px} "
                             f"{rnd(os2.usWinAscent * k)} {rnd(os2.usWinDescent * k)} {rnd(gap * k)}")
                for b in range(32, 256):
                    try:
                        ch = bytes([b]).decode("cp1252")
                    except UnicodeDecodeError:
                        continue
                    glyph = cmap.get(ord(ch))
                    if glyph is None:
                        continue
                    lines.append(f"adv {b} {rnd(hmtx[glyph][0] * k)}")
    with open(out_path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "font_metrics.txt"))
