#!/usr/bin/python3
"""Writes real_lines.txt: where fixture paragraphs on the real document faces
break, how wide their lines are and where the caret stands at every byte
position, computed from the font files alone with fontTools - independently
of the line engine.

The document: a page of the paragraph's width with 25 mm margins, measured
on the 600-dpi measuring display and shown on a 600-dpi recording, so the
current display's pixels are the measuring pixels. A size of s points is
floor(s x 0.35277777777777775 x 600 / 25.4 + 0.5) pixels; raised or lowered
text takes floor(0.6 x s + 0.5) points. A glyph's advance is its design
advance scaled to the pixel size and rounded; a run is the sum of its
advances. A line takes words while their widths (without the blanks after
the last one) fit the room floor(600 / 25.4 x (page - 50 mm)); it ends after
the blank that follows its last word. A tab goes to the next multiple of
12.7 mm at least 0.001 mm beyond the pen (measuring display: floor(t x scale
+ 0.5), current display: ceil(0.9999 x scale x t)). A centred line starts at
floor(x x scale) for x = (page - w / scale + 50 - 50) / 2 ... with both
margins 25 mm; a justified line (not the last) spreads the pixels left to
floor((page - 25) x scale) over its word gaps, one more to the first gaps
for the remainder.

Run once (python3-fonttools, fonts-liberation2); the output is committed and
the tests never need Python.

Output:
  para <hex bytes> <align> <page width mm>
  line <start> <printer width>
  caret <position> <pen x in pixels>      (the pixel right of the caret)
"""
import math
import os
import sys

from fontTools.ttLib import TTFont

DIR = "/usr/share/fonts/truetype/liberation2"
STEMS = {0: "LiberationSerif", 1: "LiberationSans"}
POINT_MM = 0.35277777777777775
SCALE = 600 / 25.4
MARGIN = 25.0
INTERVAL = 12.7

_fonts = {}


def face(index, bold, italic):
    suffix = {(0, 0): "Regular", (1, 0): "Bold", (0, 1): "Italic", (1, 1): "BoldItalic"}[(bold, italic)]
    key = (index, suffix)
    if key not in _fonts:
        font = TTFont(os.path.join(DIR, f"{STEMS[index]}-{suffix}.ttf"))
        _fonts[key] = (font["head"].unitsPerEm, font.getBestCmap(), font["hmtx"])
    return _fonts[key]


def advance(ch, state):
    points = state["size"]
    if state["vpos"] != 0:
        points = math.floor(0.6 * points + 0.5)
    px = math.floor(points * POINT_MM * SCALE + 0.5)
    upem, cmap, hmtx = face(state["font"], state["bold"], state["italic"])
    glyph = cmap[ord(bytes([ch]).decode("cp1252"))]
    return math.floor(hmtx[glyph][0] * px / upem + 0.5)


# Paragraph pieces: text, or a code (name, value).
def code(name, value):
    op = {"font": value + 32, "size": value + 32, "biu": value, "vpos": (value - 113) % 256}[name]
    num = {"font": 1, "size": 2, "biu": 3, "vpos": 4}[name]
    return bytes([num, op, 0])


TAB = bytes([9, 32, 32, 32, 32, 0])
BOLD, ITALIC, PLAIN = 0x1A, 0x26, 0x2A

PARAS = [
    (b"The quick brown fox jumps over the lazy dog and keeps running far away.", 0, 100.0),
    (code("font", 0) + code("size", 10) + b"Times at ten points: " + code("biu", BOLD) + b"bold words" +
     code("biu", PLAIN) + b" then " + code("biu", ITALIC) + b"italic text" + code("biu", PLAIN) +
     b" end of the paragraph here.", 0, 100.0),
    (b"Tab" + TAB + b"after" + TAB + b"x more words to wrap the line further along.", 0, 100.0),
    (b"Water is H" + code("vpos", 3) + b"2" + code("vpos", 0) + b"O and more text follows to make two lines.", 0,
     100.0),
    (code("size", 10) + b"Justified text spreads the spare room of every line but the last over its word gaps "
     b"so that both edges line up " + code("font", 0) + code("size", 12) + b"even in Times at twelve points.",
     3, 110.0),
    (b"Centred line of text that wraps onto a second line.", 1, 100.0),
]


def layout(text, align, page):
    state = {"font": 1, "size": 12, "bold": 0, "italic": 0, "vpos": 0}
    room = math.floor(SCALE * (page - 2 * MARGIN))
    n = len(text)
    # Pen positions per byte on the measuring display, line by line.
    lines = []
    start = 0
    i = 0
    while True:
        # One line from start: items are (position, kind, data).
        w = 0          # measuring pen
        wd = 0         # current-display pen
        last_fit_end = None   # end of the line if the next word overflows
        width_at_break = 0
        pens = {}
        words_done = 0
        i = start
        st = dict(state)
        saved = None
        while i < n:
            b = text[i]
            if b == 32 or b > 32 or b in (1, 2, 3, 4):
                # A blank run and the word after it, with codes inside.
                j = i
                ww, wdd = w, wd
                local = dict(st)
                marks = {}
                while j < n and text[j] == 32:
                    marks[j] = wdd
                    a = advance(32, local)
                    ww += a
                    wdd += a
                    j += 1
                while j < n and (text[j] > 32 or text[j] in (1, 2, 3, 4)):
                    if text[j] > 32:
                        marks[j] = wdd
                        a = advance(text[j], local)
                        ww += a
                        wdd += a
                        j += 1
                    else:
                        marks[j] = wdd
                        name = {1: "font", 2: "size", 3: "biu", 4: "vpos"}[text[j]]
                        op = text[j + 1]
                        if name == "font":
                            local["font"] = op - 32
                        elif name == "size":
                            local["size"] = op - 32
                        elif name == "biu":
                            local["bold"] = 1 if ((op >> 4) & 3) == 1 else 0
                            local["italic"] = 1 if ((op >> 2) & 3) == 1 else 0
                        else:
                            v = (op + 113) % 256
                            local["vpos"] = v - 256 if v > 127 else v
                        for k in (j + 1, j + 2):
                            marks[k] = wdd
                        j += 3
                if ww > room and words_done > 0:
                    break
                pens.update(marks)
                w, wd = ww, wdd
                st = local
                words_done += 1
                width_at_break = w
                i = j
                saved = (i, dict(st))
            elif b == 9:
                pens[i] = wd
                for k in range(i + 1, i + 6):
                    pens[k] = wd
                x_rel = w / SCALE
                target = math.ceil((0.001 + x_rel) / INTERVAL) * INTERVAL
                tp = math.floor(target * SCALE + 0.5)
                td = math.ceil(0.9999 * SCALE * target)
                w = max(w, tp)
                wd = max(wd, td)
                width_at_break = w
                i += 6
                words_done += 1
        end = i
        # The line takes the blank after its last word.
        if end < n and text[end] == 32:
            pens[end] = wd
            end += 1
        if end >= n:
            end = n
            pens[n] = wd
        lines.append((start, width_at_break, pens))
        state = st
        if end >= n:
            break
        start = end
    return lines


def main(out_path):
    out = []
    for text, align, page in PARAS:
        out.append(f"para {text.hex()} {align} {page}")
        lines = layout(text, align, page)
        for idx, (start, width, pens) in enumerate(lines):
            out.append(f"line {start} {width}")
            last = idx == len(lines) - 1
            x0 = math.floor(MARGIN * SCALE)
            if align == 1:
                x = (page - width / SCALE + MARGIN - MARGIN) * 0.5
                x0 = math.floor(x * SCALE)
            extra = [0] * 1000
            if align == 3 and not last:
                # Operand bytes of codes may be 32; they are no blanks.
                inner = set()
                k = 0
                while k < len(text):
                    if text[k] in (1, 2, 3, 4):
                        inner.update((k + 1, k + 2))
                        k += 3
                    elif text[k] == 9:
                        inner.update(range(k + 1, k + 6))
                        k += 6
                    else:
                        k += 1
                gaps = [p for p in sorted(pens)
                        if p > start and text[p - 1] == 32 and p - 1 not in inner and text[p] != 32 and p not in inner]
                right = math.floor((page - MARGIN) * SCALE)
                spare = right - x0 - width
                if gaps and spare > 0:
                    per, rem = divmod(spare, len(gaps))
                    add = 0
                    for g_i, g in enumerate(gaps):
                        add += per + (1 if g_i < rem else 0)
                        extra[g] = add
            acc = 0
            for p in sorted(pens):
                if align == 3 and not last:
                    acc = max(acc, extra[p] if extra[p] else acc)
                out.append(f"caret {p} {x0 + pens[p] + acc}")
    with open(out_path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "real_lines.txt"))
