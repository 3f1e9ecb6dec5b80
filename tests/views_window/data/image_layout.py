#!/usr/bin/python3
"""Oracle of an image's seven layout rectangles with tick labels, titles, a
thin frame and a shadow: writes image_layout.txt beside this script.

The image: a 20 x 40 matrix at zoom 4 (a window of 160 x 80 pixels) at 96
dpi, X typed 0..40 by 10, Y typed 0..20 by 5, the four axis lines shown
with the image's own defaults (major and minor ticks inward, labels on the
left and bottom lines only, "Auto" with 2 decimals, in 8-point Times New
Roman), the titles "Depth" (left, turned), "Distance (m)" (bottom) and
"Field" (top) in bold 10-point Times New Roman, a thin border and a
shadow. The rules are the image layout's, written again here from their
description; the widths come from the fonts' own advance tables
(graph_layout.py's faces: the Liberation faces documents draw Times New
Roman with, read with fontTools and rounded per character as the toolkit
does).

Each line: a rectangle's name and its left, top, right and bottom.

usage: /usr/bin/python3 image_layout.py
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # nothing of graph_layout.py's is left beside it
from graph_layout import SCALE, Face, general_tick, mm_pixels

HS = VS = SCALE


def main():
    tick = Face("Liberation Serif:style=Regular", 8)
    title = Face("Liberation Serif:style=Bold", 10)

    width, height = 160, 80  # the window: 40 columns and 20 rows at zoom 4
    x_min, x_max, x_step = 0, 40, 10
    y_min, y_max, y_step = 0, 20, 5
    frame = [0, 0, width, height]

    gap_x, gap_y = mm_pixels(1.0), mm_pixels(1.0)
    gap_bottom = gap_top = gap_y
    label_height = int(math.floor(8 * 0.35277777777777775 * VS + 0.5))
    # Ticks inward only: a line's ticks take half its 0.25 mm width.
    ticks = mm_pixels(0.25 * 0.5)

    # Left line: the widest Y label (0, 5, ..., 20) and the gap.
    y_labels = [general_tick(v, 2) for v in range(y_min, y_max + 1, y_step)]
    half_label = label_height // 2
    left_margin = max(tick.width(t) for t in y_labels) + gap_x + ticks
    right_margin = ticks  # no labels
    # Bottom line: labels below a gap raised to half a label's height.
    if gap_bottom < half_label:
        gap_bottom = half_label
    bottom_margin = label_height + gap_bottom + ticks
    right_overhang = tick.width(general_tick(x_max, 2)) // 2
    left_overhang = tick.width(general_tick(x_min, 2)) // 2
    top_margin = ticks  # no labels

    left_margin = max(left_margin, left_overhang)
    right_margin = max(right_margin, right_overhang)
    bottom_margin = max(bottom_margin, half_label)
    top_margin = max(top_margin, half_label)

    axis = list(frame)  # every line on the frame's edge
    label = [axis[0] - ticks - gap_x + 1, axis[1] - ticks - gap_top + 1,
             axis[2] + ticks + gap_x - 1, axis[3] + ticks + gap_bottom - 1]

    two_h, two_v = mm_pixels(2.0), mm_pixels(2.0)
    title_left = title.height + two_h  # turned: its depth across the lines
    title_bottom = title.height + two_v
    title_top = title.height + two_v

    plot = [frame[0] - left_margin, frame[1] - top_margin, frame[2] + right_margin, frame[3] + bottom_margin]
    message = [plot[0] - title_left, plot[1] - title_top, plot[2], plot[3] + title_bottom]
    obj = [message[0] - two_h, message[1] - two_v, message[2] + two_h, message[3] + two_v]

    frame_width = mm_pixels(0.25)
    dx, dy = frame_width - obj[0], frame_width - obj[1]

    def moved(r):
        return [r[0] + dx, r[1] + dy, r[2] + dx, r[3] + dy]

    obj, plot, message, label, axis, frame = (moved(r) for r in (obj, plot, message, label, axis, frame))
    area = list(frame)
    plot[1] -= mm_pixels(0.5)

    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "image_layout.txt")
    with open(out, "w") as f:
        for name, r in (("object", obj), ("plot", plot), ("message", message), ("label", label),
                        ("axisLine", axis), ("frame", frame), ("area", area)):
            f.write("%s %d %d %d %d\n" % ((name,) + tuple(r)))


if __name__ == "__main__":
    main()
