#!/usr/bin/env python3
"""Writes the application shell's pictures as SVG files in resources/bitmaps/:
8003 the splash shown while Tavoret starts, 8000 the About box's logo and
3110 the main window's icon. Every picture is our own drawing: a plotted
sine curve over a grid in a rounded frame, the product name beside it.
Run once after changing a picture or the project's version (the splash
shows the version of the project() line of the top CMakeLists.txt, its one
source); the SVG files and bitmaps.qrc (which lists every picture of the
folder) are committed.
"""
import math
import os
import re

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "resources", "bitmaps")
NAVY, TEAL, PAPER, GRID, INK = "#1c3d6e", "#2a9d8f", "#fdfcf7", "#c9d6e3", "#222222"


def curve(x, y, w, h, periods=1.5, color=TEAL, width=2.0):
    pts = []
    for i in range(61):
        t = i / 60
        pts.append(f"{x + t * w:.2f},{y + h / 2 - math.sin(t * periods * 2 * math.pi) * h * 0.38:.2f}")
    return f'<polyline points="{" ".join(pts)}" fill="none" stroke="{color}" stroke-width="{width}"/>'


def grid(x, y, w, h, n):
    out = []
    for i in range(1, n):
        out.append(f'<line x1="{x + w * i / n:.2f}" y1="{y}" x2="{x + w * i / n:.2f}" y2="{y + h}" '
                   f'stroke="{GRID}" stroke-width="1"/>')
        out.append(f'<line x1="{x}" y1="{y + h * i / n:.2f}" x2="{x + w}" y2="{y + h * i / n:.2f}" '
                   f'stroke="{GRID}" stroke-width="1"/>')
    return out


def logo(size):
    """The plot in its frame, filling a size x size square."""
    m = size * 0.06
    inner = size - 2 * m
    body = [f'<rect x="{m}" y="{m}" width="{inner}" height="{inner}" rx="{size * 0.12}" fill="{NAVY}"/>',
            f'<rect x="{m * 2.2}" y="{m * 2.2}" width="{size - 4.4 * m}" height="{size - 4.4 * m}" '
            f'rx="{size * 0.06}" fill="{PAPER}"/>']
    body += grid(m * 2.2, m * 2.2, size - 4.4 * m, size - 4.4 * m, 4)
    body.append(curve(m * 2.2, m * 2.2, size - 4.4 * m, size - 4.4 * m, width=max(1.5, size / 20)))
    return body


def write(number, body, w, h):
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
           + "\n".join(body) + "\n</svg>\n")
    with open(os.path.join(OUT, f"{number}.svg"), "w") as f:
        f.write(svg)


def text(x, y, s, size, fill=INK, weight="normal", family="Liberation Sans"):
    return (f'<text x="{x}" y="{y}" font-family="{family}" font-size="{size}" font-weight="{weight}" '
            f'fill="{fill}">{s}</text>')


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        return re.search(r"^project\(Tavoret VERSION ([0-9.]+)", f.read(), re.M).group(1)


def main():
    write(3110, logo(32), 32, 32)
    write(8000, logo(80), 80, 80)
    w, h = 420, 240
    splash = [f'<rect x="0" y="0" width="{w}" height="{h}" fill="{PAPER}"/>',
              f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" fill="none" stroke="{NAVY}" stroke-width="1"/>',
              f'<rect x="0" y="{h - 36}" width="{w}" height="36" fill="{NAVY}"/>']
    splash += [f'<g transform="translate(24,40)">' + "".join(logo(120)) + "</g>"]
    splash.append(text(166, 96, "Tavoret", 44, NAVY, "bold"))
    splash.append(text(168, 126, "Pro", 22, TEAL, "bold"))
    splash.append(text(168, 156, "Numerical computing with programs and documents", 11))
    splash.append(text(16, h - 13, "Version " + project_version(), 12, PAPER))
    write(8003, splash, w, h)
    names = sorted(int(n[:-4]) for n in os.listdir(OUT) if n.endswith(".svg"))
    with open(os.path.join(OUT, "bitmaps.qrc"), "w") as f:
        f.write('<!DOCTYPE RCC><RCC version="1.0">\n<qresource prefix="/bitmaps">\n')
        for n in names:
            f.write(f'  <file>{n}.svg</file>\n')
        f.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
