#!/usr/bin/env python3
"""Oracle of a graph's layout with titles, tick labels and a legend:
writes graph_layout.txt beside this script.

The graph: 75 x 50 mm at 96 dpi (a box of 284 x 189 pixels), a thin frame,
the titles "Amplitude" (left, turned), "Time (s)" (bottom) and "Response"
(top) in bold 10-point Times New Roman, tick labels of the left and bottom
lines in 8-point Times New Roman, X typed 0..10 by 2, Y typed 0..1 by 0.2,
and a legend of one entry "data" in 8-point Arial, stacked, at the top
right outside the plot. The rules are the graph layout's, written again
here from their description; the widths come from the fonts' own advance
tables read with fontTools (the metric-compatible Liberation faces that
documents draw Times New Roman and Arial with), scaled and rounded per
character as the toolkit does.

Each line: a rectangle's name and its left, top, right and bottom.
"""
import math
import os
import subprocess

from fontTools.ttLib import TTFont

DPI = 96
SCALE = DPI / 25.4  # pixels per mm, both ways
POINT_MM = 0.35277777777777775


def font_file(pattern):
    return subprocess.check_output(["fc-match", "-f", "%{file}", pattern], text=True)


def lround(v):
    return int(math.floor(abs(v) + 0.5)) * (1 if v >= 0 else -1)


def points_to_pixels(points):
    return int(math.floor(points * POINT_MM * SCALE + 0.5)) if points > 0 else 0


class Face:
    """One face at one size: advances, height and external leading."""

    def __init__(self, pattern, points):
        f = TTFont(font_file(pattern))
        upem = f["head"].unitsPerEm
        px = points_to_pixels(points)
        s = px / upem
        cmap = f.getBestCmap()
        hmtx = f["hmtx"]
        self.advance = {}
        for ch in range(32, 127):
            glyph = cmap.get(ch)
            self.advance[chr(ch)] = lround(hmtx[glyph][0] * s) if glyph else 0
        os2, hhea = f["OS/2"], f["hhea"]
        ascent, descent = lround(os2.usWinAscent * s), lround(os2.usWinDescent * s)
        self.height = ascent + descent
        gap = hhea.lineGap - ((os2.usWinAscent + os2.usWinDescent) - (hhea.ascent - hhea.descent))
        self.leading = lround(gap * s) if gap > 0 else 0

    def width(self, text):
        return sum(self.advance[c] for c in text)


def mm_pixels(mm):
    return int(math.ceil(0.9999 * SCALE * mm)) if mm > 0 else 0


def general_tick(v, p):
    a = abs(v)
    if a < 1:
        q = p
    elif a < 10:
        q = p + 1
    elif a < 100:
        q = p + 2
    elif a < 1000:
        q = p + 3
    elif a < 10000:
        q = p + 4
    elif a < 100000:
        q = p + 5
    else:
        q = p + 1
    return "%.*G" % (q, v)


def main():
    tick = Face("Liberation Serif:style=Regular", 8)
    title = Face("Liberation Serif:style=Bold", 10)
    legend_font = Face("Liberation Sans:style=Regular", 8)

    width, height = 284, 189
    frame_w = mm_pixels(0.25)
    frame = [frame_w, frame_w, width - frame_w, height - frame_w]

    # Titles: room = extent + 2 mm; the turned left title takes its height.
    mx = my = int(math.ceil(1.9998 * SCALE))
    left_room = title.height + mx
    bottom_room = title.height + my
    top_room = title.height + my
    area = [frame[0] + mx, frame[1] + my, frame[2] - mx, frame[3] - my]

    # The legend's box: stacked, one entry, thin border, no shadow.
    gap = int(math.ceil(0.9999 * SCALE))
    lh = legend_font.height + legend_font.leading
    sample = max(int(math.ceil(9.999 * SCALE)), 2 * lh)
    box_w = legend_font.width("data") + sample + gap
    box_h = legend_font.height + lh // 2
    border = int(math.ceil(0.9999 * 0.1 * SCALE))
    box_w += 2 * border
    box_h += 2 * border
    x_offset = box_w  # outside at the right: the plot makes room
    lx = ly = gap
    w = min(box_w, frame[2] - frame[0] - 2 * lx)
    h = min(box_h, frame[3] - frame[1] - 2 * ly)
    legend_left = frame[2] - lx - w
    area[2] = max(area[2] - x_offset, area[0] + mx)
    legend_left = max(min(legend_left, frame[2] - lx - w), frame[0] + lx)
    legend_top = frame[1] + ly
    legend_top = max(min(legend_top, frame[3] - ly - h), frame[1] + ly)
    legend = [legend_left, legend_top, legend_left + w, legend_top + h]

    inner = list(area)
    plot_area = [area[0] + left_room, area[1] + top_room, area[2], area[3] - bottom_room]

    # Margins of the four lines (ticks inside: only half the 0.25 mm line).
    font_h = points_to_pixels(8)
    half_h = font_h // 2
    tick_room = mm_pixels(0.5 * 0.25)
    y_labels = [general_tick(v / 5, 2) for v in range(0, 6)]
    left_margin = max(tick.width(t) for t in y_labels) + gap + tick_room
    right_margin = tick_room
    g = half_h if half_h > gap else gap
    bottom_margin = g + font_h + tick_room
    top_margin = tick_room
    half_first = tick.width(general_tick(0, 2)) // 2
    half_last = tick.width(general_tick(10, 2)) // 2

    left = max(left_margin, half_first)
    right = max(right_margin, half_last)
    bottom = max(bottom_margin, half_h)
    top = max(top_margin, half_h)
    plot = [plot_area[0] + left, 0, 0, plot_area[3] - bottom]
    plot[2] = max(plot_area[2] - right, plot[0])
    plot[1] = min(plot_area[1] + top, plot[3])

    lines = plot  # all four lines at the plot's edges
    anchors = [lines[0] - tick_room - gap + 1, lines[1] - gap - tick_room + 1,
               lines[2] + gap + tick_room - 1, lines[3] + gap + tick_room - 1]

    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "graph_layout.txt")
    with open(out, "w") as f:
        for name, r in (("frameRect", frame), ("innerFrameRect", inner), ("titleAreaRect", plot_area),
                        ("dataRect", plot), ("labelAnchorRect", anchors), ("legendRect", legend)):
            f.write("%s %d %d %d %d\n" % ((name,) + tuple(r)))


if __name__ == "__main__":
    main()
