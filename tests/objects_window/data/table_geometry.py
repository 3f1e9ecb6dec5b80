#!/usr/bin/env python3
"""Where a table's rules, grid lines and cells fall, from the table's
drawing formulas alone: lengths in millimetres become ceil(L x scale x
0.9999) pixels, a line of width w at y covers y - w//2 .. y - w//2 + w - 1.

Arguments: width height xScale yScale charWidthMM border shadow vgrid hgrid
rows headingPx lineHeightPx, then per column width:padding (characters).
Prints "ink left top right bottom" for every rule and grid line and "cell
right top bottom" for the text of each row of each column holding data
(every column here holds `rows` elements)."""
import math
import sys


def px(mm, scale):
    v = math.ceil(mm * scale * 0.9999)
    return int(v) if mm > 0 and v > 0 else 0


def pen(mm, scale):
    return max(1, px(mm, scale))


def main(a):
    W, H = int(a[0]), int(a[1])
    sx, sy, cw = float(a[2]), float(a[3]), float(a[4])
    border, shadow, vgrid, hgrid = int(a[5]), int(a[6]), int(a[7]), int(a[8])
    rows, heading, line = int(a[9]), int(a[10]), int(a[11])
    cols = [tuple(int(x) for x in c.split(':')) for c in a[12:]]
    bw = {0: 0.25, 1: 1.0, 2: 2.0}.get(border, 0.0)
    b = px(bw, sx) if border <= 2 else 0
    s = px(1.0, sx) if shadow else 0
    l, t, r, bo = b, b, W - b - s, H - b - s
    out = []
    if b > 0:
        out += [(l - b, t - b, r + b, t), (l - b, bo, r + b, bo + b), (l - b, t, l, bo), (r, t, r + b, bo)]
    m = 1.5 if border <= 2 else 0.0
    mx, my, g = px(m, sx), px(m, sy), px(m + 0.5, sy)

    def hline(x0, x1, y, w):
        out.append((x0, y - w // 2, x1, y - w // 2 + w))

    p = pen(0.1, sx)
    h = p // 2
    x0, x1 = l + mx + p - h, r - mx - p + h
    for y in (t + my + h, t + g - h, bo - my - h - 1, bo - g - 1 + h):
        hline(x0, x1, y, p)
    hp = pen(0.3125, sy)
    gap = px(3.0, sy)
    hline(l + mx + hp - hp // 2, r - mx - hp + hp // 2, t + g + gap + heading + hp // 2, hp)
    rows_top = t + g + gap + heading + hp
    n = max(rows, 1)
    span = bo - g - 1 - rows_top

    def row_top(k):
        return rows_top + k * span // n

    if hgrid and n > 1:
        gp = pen(0.25, sy)
        for k in range(1, n):
            hline(x0, x1, row_top(k), gp)
    v = pen(0.25, sx) if vgrid else 0
    hv = v // 2
    widths = [px(w * cw + (0.25 if vgrid else 0.0), sx) for w, _ in cols]
    if vgrid:
        y0, y1 = t + g + hv, bo - g - 1 - hv
        x = l + mx + v - hv
        xs = [x]
        for w in widths[:-1]:
            x += w
            xs.append(x)
        xs.append(r - mx - v + hv - 1)
        for x in xs:
            out.append((x - v // 2, y0, x - v // 2 + v, y1))
    for rect in out:
        print("ink %d %d %d %d" % rect)
    x = l + mx + v
    for (w, pad), cwpx in zip(cols, widths):
        right = x + cwpx - v - px(pad * cw, sx)
        for j in range(rows):
            y = row_top(j) + (row_top(j + 1) - row_top(j) - line) // 2
            print("cell %d %d %d" % (right, y, y + line))
        x += cwpx


if __name__ == "__main__":
    main(sys.argv[1:])
