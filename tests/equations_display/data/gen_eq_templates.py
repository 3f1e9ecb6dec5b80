#!/usr/bin/python3
# The template fixtures of the equation display tests (see gen_eq_fonts.py,
# mode "templates"): for every template code 2-30 and each variant the
# palettes insert, one template of digit slots at script level 0, 1 or 2
# (inside one or two subscripts), laid out and painted by the rules of the
# template kinds from the design metrics of the faces and the big-symbol
# table of symboltable.txt - a second reading of those rules, independent
# of the C++ code.
#
# Line: name|points zoom dpi|level|chars|kinds|ink|groups|texts|lines|fills|ellipses
# chars and kinds hex; ink 1 when an ink value (the axis or a symbol box)
# entered; groups "left top right bottom baseline" in tree order; texts
# "x top hexbytes"; lines "x0 y0 x1 y1 width"; fills and ellipses "left
# top right bottom"; each list joined by ";".
import math
import os

from gen_eq_layouts import CLOSE, DIGIT, OPEN, OPERATOR, Fonts, Pos, tdiv

PARAM, HEAD = 28, 32
SETTINGS = [(12, 1, 600), (12, 2, 96)]
MM_PER_POINT = 0.35277777777777775
LEVEL_FACTORS = [100, 58, 42]
# Level steps of each code's slots (steps beyond the list: the first).
STEPS = {1: [0], 2: [0], 3: [0, 0], 4: [0, 0], 5: [1, 1], 6: [1, 0], 7: [0], 8: [1], 9: [1, 1], 10: [0, 1],
         11: [1, 0], 12: [1, 0, 1], 13: [0], 14: [0, 1], 15: [0, 1], 16: [1, 0, 1], 17: [1, 0, 1], 18: [0],
         19: [0, 1], 20: [0, 1], 21: [1, 0, 1], 22: [1, 0, 1], 23: [0], 24: [0, 1], 25: [0, 1], 26: [1], 27: [1],
         28: [0], 29: [0], 30: [1]}
VARIANTS = {2: [17, 34, 51, 68, 102, 85, 18, 33, 100, 70, 16, 32, 48, 96, 1, 2, 3, 6], 3: [1, 2], 4: [1, 2, 3],
            5: [1, 2], 6: [1], 7: [1], 8: [1, 2], 9: [1], 10: [1], 11: [1], 12: [1], 13: [229, 213, 242],
            14: [229, 213, 242], 15: [229, 213, 242], 16: [229, 213, 242], 17: [229, 213, 242], 18: [2, 3],
            19: [2, 3], 20: [2, 3], 21: [2, 3], 22: [2, 3], 23: [1, 2, 3], 24: [1, 2, 3], 25: [1, 2, 3],
            26: [174, 172, 171], 27: [174, 172, 171], 28: [16, 32, 1, 2], 29: [1, 2, 3, 4, 5], 30: [1, 2, 3, 4, 5]}
SLOTS = {2: 1, 3: 2, 4: 2, 5: 2, 6: 2, 7: 1, 8: 1, 9: 2, 10: 2, 11: 2, 12: 3, 13: 1, 14: 2, 15: 2, 16: 3, 17: 3,
         18: 1, 19: 2, 20: 2, 21: 3, 22: 3, 23: 1, 24: 2, 25: 2, 26: 1, 27: 1, 28: 1}
REFERENCE = [213, 229, 242, 136, 152, 183, 162]
INTEGRAL = 242
# Top, extension, bottom and middle pieces of tall parentheses, brackets
# and braces: PIECES[right][kind - 1].
PIECES = {False: [(230, 231, 232, 0), (233, 234, 235, 0), (236, 239, 238, 237)],
          True: [(246, 247, 248, 0), (249, 250, 251, 0), (252, 239, 254, 253)]}
TIMES, SYMBOL = "Times New Roman", "Symbol"
FACE_OF = {0: TIMES, 2: SYMBOL}


def symbol_table():
    table = {}
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "symboltable.txt")
    for line in open(path):
        if line.startswith("#"):
            continue
        key, axis, boxes = line.strip().split("|", 2)
        p, z, d, lev = (int(v) for v in key.split())
        table[(p, z, d, lev)] = (int(axis), [tuple(int(v) for v in b.split()) for b in boxes.split(" | ")])
    return table


# ---------------------------------------------------------------- texts

def digits(s):
    return [Pos(ord(c), OPERATOR if c == "=" else DIGIT) for c in s]


def group(code, variant, slots, rows=0, columns=0):
    t = [Pos(OPEN, OPEN), Pos(variant & 0xFF, HEAD + code)]
    if code in (29, 30):
        t += [Pos(rows, PARAM), Pos(columns, PARAM)]
    for s in slots:
        t += [Pos(OPEN, OPEN)] + s + [Pos(CLOSE, CLOSE)]
    return t + [Pos(CLOSE, CLOSE)]


def fixtures():
    fx = []
    for code in range(2, 31):
        for variant in VARIANTS[code]:
            contents = []
            if code in (29, 30):
                cells = [digits(c) for c in ("1=2", "3", "4.5", "67")]
                fx.append(("c%d v%d" % (code, variant), group(code, variant, cells, 2, 2)))
                continue
            slots = [digits(str(i + 1) * (i + 1)) for i in range(SLOTS[code])]
            fx.append(("c%d v%d" % (code, variant), group(code, variant, slots)))
            if code in (2, 3):
                # Tall: a stacked fraction inside (pieces and extensions).
                tall = [group(4, 1, [digits("1"), group(4, 1, [digits("2"), digits("3")])]) for _ in range(SLOTS[code])]
                fx.append(("c%d v%d tall" % (code, variant), group(code, variant, tall)))
            if code in (26, 27):
                fx.append(("c%d v%d long" % (code, variant), group(code, variant, [digits("123456789")])))
    return fx


def at_level(text, level):
    """The template inside level subscripts, as the one row of an equation."""
    for _ in range(level):
        text = group(8, 2, [text])
    rows = [Pos(OPEN, OPEN), Pos(1, HEAD + 1), Pos(OPEN, OPEN)] + text + [Pos(CLOSE, CLOSE), Pos(CLOSE, CLOSE)]
    return rows


# ---------------------------------------------------------------- tree

class Group:
    def __init__(self, pos, parent, step):
        self.pos, self.parent, self.step = pos, parent, step
        self.children = []
        self.l = self.t = self.r = self.b = self.base = 0
        self.prev_top = self.prev_bottom = 0

    def level(self):
        return self.step + (self.parent.level() if self.parent else 0)

    def empty(self):
        return self.t == self.b

    def unite(self, box):
        if self.empty():
            self.l, self.t, self.r, self.b = box
        else:
            self.l, self.t = min(self.l, box[0]), min(self.t, box[1])
            self.r, self.b = max(self.r, box[2]), max(self.b, box[3])

    def shift(self, dx, dy):
        self.l += dx
        self.r += dx
        self.t += dy
        self.b += dy
        self.base += dy
        for c in self.children:
            c.shift(dx, dy)

    def width(self):
        return self.r - self.l

    def height(self):
        return self.b - self.t

    def tree(self):
        yield self
        for c in self.children:
            yield from c.tree()


class Layout:
    def __init__(self, fonts, table, text, points, zoom, dpi, symbol_file):
        self.fonts, self.table, self.text = fonts, table, text
        self.symbol_file = symbol_file
        # The 600-dpi device is the printer's measuring display.
        self.printer = dpi == 600
        self.points, self.zoom, self.dpi = points, zoom, dpi
        self.ink = False
        self.texts, self.lines, self.fills, self.ellipses = [], [], [], []
        self.layout_a = {}

    # ---- sizes and fonts
    def S(self, level, percent):
        product = LEVEL_FACTORS[min(max(level, 0), 2)] * percent * self.zoom * self.points
        return tdiv(math.floor(product * MM_PER_POINT * (self.dpi / 25.4) + 0.5) + 5000, 10000)

    def A(self, level):
        self.ink = True
        return self.table[(self.points, self.zoom, self.dpi, min(level, 2))][0]

    def G(self, level):
        return self.S(level, 24 if level <= 0 else 12)

    def sym_box(self, glyph, level):
        if glyph not in REFERENCE:
            return (0, 0, 0, 0)
        self.ink = True
        if glyph == INTEGRAL:
            return self.integral_box(min(level, 2))
        return self.table[(self.points, self.zoom, self.dpi, min(level, 2))][1][REFERENCE.index(glyph)]

    def integral_box(self, level):
        """The integral's ink as the table measures it: the glyph drawn with its
        cell's top at the bitmap's top, so the hook rising above the cell is
        cut off (the box's top is the cell's, its right edge the stem's)."""
        import freetype

        face = freetype.Face(self.symbol_file)
        px = self.S(level, 150)
        asc = self.font(2, level, 150)[0]
        face.set_pixel_sizes(0, px)
        face.load_char(INTEGRAL, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_NO_HINTING | freetype.FT_LOAD_TARGET_MONO)
        g = face.glyph
        bm = g.bitmap
        ink = []
        for y in range(bm.rows):
            if y - g.bitmap_top < -asc:
                continue
            row = bm.buffer[y * bm.pitch:(y + 1) * bm.pitch]
            for x in range(bm.width):
                if (row[x // 8] >> (7 - x % 8)) & 1:
                    ink.append((g.bitmap_left + x, y - g.bitmap_top))
        return (min(p[0] for p in ink), min(p[1] for p in ink), max(p[0] for p in ink) + 1, max(p[1] for p in ink))

    def font(self, number, level, percent, bold=False):
        """(ascent, descent, leading, advances) of a document font."""
        face = "Times New Roman bold" if bold and number == 0 else FACE_OF[number]
        return self.fonts.metrics(face, self.S(level, percent), rnd)

    def delimiter(self, level, percent):
        """The text font of short delimiters as painted: bold on the printer
        (the symbol face has no bold: its metrics stay)."""
        return self.font(0, level, percent, self.printer)

    def cell(self, number, level, percent):
        asc, desc, _, _ = self.font(number, level, percent)
        return asc + desc

    def adv(self, number, level, percent, byte):
        return self.font(number, level, percent)[3][byte]

    def ink_box(self, level, byte):
        """The ink box of a symbol-face byte at 100 per cent, in whole pixels
        from its cell's top left (outline bounds in font units, scaled, the
        left and top rounded down, the right and bottom up)."""
        import freetype

        self.ink = True
        face = freetype.Face(self.symbol_file)
        face.load_char(byte, freetype.FT_LOAD_NO_SCALE)
        bb = face.glyph.outline.get_bbox()
        if bb.xMax <= bb.xMin or bb.yMax <= bb.yMin:
            return None
        scale = self.S(level, 100) / face.units_per_EM
        asc = self.font(2, level, 100)[0]
        return (math.floor(bb.xMin * scale), asc + math.floor(-bb.yMax * scale),
                math.ceil(bb.xMax * scale), asc + math.ceil(-bb.yMin * scale))

    def pieces_span(self, level, E, pieces):
        """(before, reach): how far the pieces ink before their origin and
        how far right of it, at least E."""
        before, reach = 0, E
        for c in pieces:
            b = self.ink_box(level, c) if c else None
            if b:
                before = max(before, -b[0])
                reach = max(reach, b[2])
        return before, reach

    # ---- the tree
    def build(self):
        stack, root = [], None
        state = []  # per open group: (steps, index)
        for i, p in enumerate(self.text):
            if p.kind == OPEN:
                parent = stack[-1] if stack else None
                step = 0
                if state:
                    steps, index, count = state[-1]
                    step = steps[index] if index < count else steps[0]
                    state[-1] = (steps, index + 1, count)
                g = Group(i, parent, step)
                if parent:
                    parent.children.append(g)
                else:
                    root = g
                stack.append(g)
                state.append(([0], 0, 0))
            elif p.kind == CLOSE:
                stack.pop()
                state.pop()
            elif HEAD <= p.kind < 120:
                code = p.kind - HEAD
                steps = STEPS.get(code, [0]) + [0]
                count = len(STEPS.get(code, [])) if code not in (1, 29, 30) else 0
                state[-1] = (steps, 0, count)
        return root

    def head(self, g):
        p = self.text[g.pos + 1]
        if HEAD <= p.kind < 120:
            return p.kind - HEAD, (p.ch - 256 if p.ch > 127 else p.ch)
        return None

    # ---- groups
    def elements(self, g):
        out, i = [], g.pos + 1
        children = iter(g.children)
        while self.text[i].kind != CLOSE:
            p = self.text[i]
            if p.kind == OPEN:
                c = next(children)
                out.append(("group", c))
                depth, i = 1, i + 1
                while depth:
                    depth += {OPEN: 1, CLOSE: -1}.get(self.text[i].kind, 0)
                    i += 1
                continue
            out.append(("op" if p.kind == OPERATOR else "letter", p))
            i += 1
        return out

    def walk(self, g, paint):
        L = g.level()
        op_gap, grp_gap = self.G(L), self.S(L, 8)
        x = g.l if paint else 0
        prev = None  # "letter", "op", "group"
        run = []

        def flush():
            nonlocal x, run
            if not run:
                return
            asc, desc, lead, adv = self.font(0, L, 100)
            w = sum(adv[p.ch] for p in run)
            if paint:
                self.texts.append((x, g.base - asc, bytes(p.ch for p in run)))
            else:
                g.unite((x, lead - asc, x + w, desc))
            x += w
            run = []

        for kind, e in self.elements(g):
            if kind == "group":
                flush()
                if paint:
                    self.paint_group(e)
                    x = e.r
                else:
                    if prev in ("letter", "group"):
                        x += grp_gap
                    elif prev == "op":
                        x += op_gap
                    self.measure_group(e)
                    e.shift(x, 0)
                    g.unite((e.l, e.t, e.r, e.b))
                    x = g.r
                    g.prev_top, g.prev_bottom = e.t, e.b
                prev = "group"
            elif kind == "letter":
                if not paint:
                    g.prev_top = g.prev_bottom = 0
                if not run:
                    if prev == "op":
                        x += op_gap
                    elif prev == "group":
                        x += grp_gap
                run.append(e)
                prev = "letter"
            else:
                flush()
                if not paint:
                    g.prev_top = g.prev_bottom = 0
                if prev is not None:
                    x += op_gap
                asc, desc, lead, adv = self.font(2, L, 100)
                if paint:
                    self.texts.append((x, g.base - asc, bytes([e.ch])))
                else:
                    g.unite((x, lead - asc, x + adv[e.ch], desc))
                x += adv[e.ch]
                prev = "op"
        flush()

    def measure_group(self, g):
        g.l = g.t = g.r = g.b = g.base = 0
        g.prev_top = g.prev_bottom = 0
        L = g.level()
        h = self.head(g)
        if h:
            box = [0, 0, 0, 0]
            getattr(self, "m%d" % h[0])(g, h[1], L, box)
            g.unite(box)
        else:
            self.walk(g, False)
        asc, desc, lead, _ = self.font(0, L, 100)
        if g.empty():
            g.r = tdiv(asc + desc, 3)
            g.t += lead - asc
            g.b += desc
        else:
            g.t = min(g.t, lead - asc)
            g.b = max(g.b, desc)

    def paint_group(self, g):
        h = self.head(g)
        if h:
            getattr(self, "p%d" % h[0])(g, h[1], g.level(), g.base)
        else:
            self.walk(g, True)

    def paint_slots(self, g):
        for c in g.children:
            self.paint_group(c)

    def line(self, x0, y0, x1, y1, w):
        self.lines.append((x0, y0, x1, y1, max(1, w)))

    def glyph(self, x, y, byte):
        self.texts.append((x, y, bytes([byte])))

    # ---- Rows (the root)
    def m1(self, g, v, L, box):
        r = g.children[0]
        self.measure_group(r)
        box[:] = [r.l, r.t, r.r, r.b]

    def p1(self, g, v, L, y):
        self.paint_slots(g)

    # ---- fences
    def symmetric(self, L, t, b):
        ax = self.A(L)
        up, down = ax - t, b - ax
        if up > down:
            b += up - down
        elif down > up:
            t -= down - up
        return t, b

    def m2(self, g, v, L, box):
        body = g.children[0]
        self.measure_group(body)
        m = tdiv(self.S(L, 20), 2)
        t, b = body.t - m, body.b + m
        lk, rk = tdiv(v, 16), v - 16 * tdiv(v, 16)
        if lk in (1, 3, 4) or rk in (1, 3, 4):
            t, b = self.symmetric(L, t, b)
        T = self.cell(2, L, 100)
        H = b - t
        unit = self.S(L, 50)
        tall = H > tdiv(4 * T, 3)

        def side(k, right):
            if k in (1, 2, 3):
                if tall:
                    E = self.adv(2, L, 100, (247, 250, 253)[k - 1] if right else (231, 234, 237)[k - 1])
                    before, reach = self.pieces_span(L, E, PIECES[right][k - 1])
                    return reach if right else before + E
                pct = 100 if H <= T else 117
                return self.adv(0, L, pct, ord(")]}"[k - 1] if right else "([{"[k - 1]))
            return {4: tdiv(H + unit, 8), 5: tdiv(unit, 2), 6: tdiv(unit, 3)}.get(k, 0)

        lw, rw = side(lk, False), side(rk, True)
        body.shift(lw, 0)
        box[:] = [0, t, body.r + rw, b]

    def pieces(self, x, top, bottom, T, tp, ext, bot, brace, fill_x, fill_w, L):
        tb, bb = self.ink_box(L, tp), self.ink_box(L, bot)
        if tb:
            top += max(0, -tb[1])
        if bb:
            bottom -= max(0, bb[3] - T)
        self.glyph(x, top, tp)
        last_w = self.adv(2, L, 100, tp)
        q = max(1, tdiv(3 * T, 4))
        lim = bottom - q
        last = top
        pos = top + q
        if (lim - (top + q) > q) if brace else (lim > top + q):
            first = True
            while pos < lim:
                at = lim - q if (not first and pos + q > lim) else pos
                self.glyph(x, at, ext)
                last_w = self.adv(2, L, 100, ext)
                last = pos
                pos += q
                first = False
        right = fill_x + (last_w if fill_w < 0 else fill_w)
        if right > fill_x and last + T > lim:
            self.fills.append((fill_x, lim, right, last + T))
        self.glyph(x, bottom - T, bot)
        return last_w

    def fence_side(self, g, L, y, k, right, T):
        top, bottom = g.t, g.b
        H = bottom - top
        yA = y + self.A(L)
        m = tdiv(self.S(L, 20), 2)
        pen = max(1, self.S(L, 3))
        edge = g.r if right else g.l
        d = -1 if right else 1
        if k in (4, 5, 6) and right:
            edge = g.r - 1
        if k == 4:
            self.line(edge, yA, edge + d * tdiv(H, 8), top + m, pen)
            self.line(edge, yA, edge + d * tdiv(H, 8), bottom - m, pen)
        elif k in (5, 6):
            x = edge + d * tdiv(pen, 2)
            self.line(x, top + m, x, bottom - m, pen)
            if k == 5:
                self.line(x + d * tdiv(T, 10), top + m, x + d * tdiv(T, 10), bottom - m, pen)
        elif k in (1, 2, 3):
            if H <= tdiv(4 * T, 3):
                pct = 100 if H <= T else 117
                c = ord(")]}"[k - 1] if right else "([{"[k - 1])
                asc, _, _, adv = self.delimiter(L, pct)
                self.glyph(edge - adv[c] if right else edge, y - asc, c)
                return
            tp, ext, bot, mid = PIECES[right][k - 1]
            E = self.adv(2, L, 100, (247, 250, 253)[k - 1]) if right else 0
            before, reach = self.pieces_span(L, E, PIECES[right][k - 1])
            x = edge - reach if right else edge + before
            w = self.pieces(x, top, bottom, T, tp, ext, bot, k == 3, x, 2 * E if right else -1, L)
            if k == 3:
                fw = 2 * E if right else w
                if fw > 0 and tdiv(T, 3) > -tdiv(T, 3):
                    self.fills.append((x, yA - tdiv(T, 3), x + fw, yA + tdiv(T, 3)))
                self.glyph(x, yA - tdiv(T, 2), mid)

    def p2(self, g, v, L, y):
        T = self.cell(2, L, 100)
        self.fence_side(g, L, y, tdiv(v, 16), False, T)
        self.paint_group(g.children[0])
        self.fence_side(g, L, y, v - 16 * tdiv(v, 16), True, T)

    def m3(self, g, v, L, box):
        bra, ket = g.children
        self.measure_group(bra)
        self.measure_group(ket)
        t = min(bra.t, ket.t)
        b = max(bra.b, ket.b) + self.S(L, 20)
        t, b = self.symmetric(L, t, b)
        H = b - t
        unit = self.S(L, 50)
        if v == 1:
            d = tdiv(H + unit, 8)
        else:
            T1 = self.cell(0, L, 117)
            if H > tdiv(5 * T1, 4):
                d = self.adv(2, L, 100, 231)
                dr = max(d, self.pieces_span(L, self.adv(2, L, 100, 247), PIECES[True][0])[1])
                d += self.pieces_span(L, d, PIECES[False][0])[0]
            else:
                d = dr = self.adv(0, L, 100 if T1 > H else 117, ord("("))
        if v == 1:
            dr = d
        wb, wk = bra.width(), ket.width()
        bra.shift(d, 0)
        ket.shift(bra.r + unit - ket.l, 0)
        box[:] = [0, t, unit + wb + d + dr + wk, b]

    def p3(self, g, v, L, y):
        bra, ket = g.children
        self.paint_group(bra)
        self.paint_group(ket)
        top, bottom = g.t, g.b
        H = bottom - top
        yA = y + self.A(L)
        pen = max(1, self.S(L, 3))
        if v == 1:
            m = tdiv(self.S(L, 20), 2)
            self.line(g.l, yA, g.l + tdiv(H, 8), top + m, pen)
            self.line(g.l, yA, g.l + tdiv(H, 8), bottom - m, pen)
            self.line(g.r, yA, g.r - tdiv(H, 8), top + m, pen)
            self.line(g.r, yA, g.r - tdiv(H, 8), bottom - m, pen)
            bt, bb = top + m, bottom - m
        else:
            T = self.cell(2, L, 100)
            if H <= tdiv(4 * T, 3):
                pct = 100 if H <= T else 117
                asc, _, _, adv = self.delimiter(L, pct)
                self.glyph(g.l, y - asc, ord("("))
                self.glyph(g.r - adv[ord(")")], y - asc, ord(")"))
                bt, bb = top + tdiv(T, 4), bottom - tdiv(T, 4)
            else:
                E = self.adv(2, L, 100, 247)
                xl = g.l + self.pieces_span(L, E, PIECES[False][0])[0]
                xr = g.r - self.pieces_span(L, E, PIECES[True][0])[1]
                self.pieces(xl, top, bottom, T, 230, 231, 232, False, xl, E, L)
                self.pieces(xr, top, bottom, T, 246, 247, 248, False, xr, E, L)
                bt, bb = top + tdiv(T, 8), bottom - tdiv(T, 8)
        x = bra.r + tdiv(self.S(L, 50), 2)
        self.line(x, bt, x, bb, pen)

    # ---- fractions and radicals
    def m4(self, g, v, L, box, L0=None):
        n, e = g.children
        self.measure_group(n)
        self.measure_group(e)
        L0 = L if L0 is None else L0
        ax = self.A(L)
        wn, we, hn, he = n.width(), e.width(), n.height(), e.height()
        if v == 1:
            gap = self.S(L0, 10)
            n.shift(0, ax - gap - n.b)
            e.shift(0, ax + 2 * gap - e.t)
            right = max(wn, we) + 2 * self.S(L0, 10)
            n.shift(tdiv(right - wn, 2), 0)
            e.shift(tdiv(right - we, 2), 0)
            box[:] = [0, n.t, right, e.b]
        elif v == 2:
            a, b, c = self.S(L0, 10), self.S(L0, 12), self.S(L0, 10)
            n.shift(0, ax + a - n.b)
            e.shift(0, ax - a - e.t)
            X = max(c + tdiv(he - a, 2), tdiv(b, 2) + wn)
            X2 = max(c + tdiv(hn - a, 2), we + tdiv(b, 2))
            if tdiv(b, 2) + wn < X:
                n.shift(X - (tdiv(b, 2) + wn), 0)
            e.shift(X + tdiv(b, 2), 0)
            box[:] = [0, n.t, X + X2, e.b]
            self.layout_a[g.pos] = X
        elif v == 3:
            H = max(hn, he)
            e.shift(wn + self.S(L0, 10) + tdiv(H, 4), 0)
            box[:] = [min(n.l, e.l), min(n.t, e.t), max(n.r, e.r), max(n.b, e.b)]

    def p4(self, g, v, L, y, L0=None):
        n, e = g.children
        self.paint_group(n)
        self.paint_group(e)
        L0 = L if L0 is None else L0
        yA = y + self.A(L)
        if v == 1:
            pen = max(1, self.S(L, 5))
            inset = tdiv(pen, 2) + self.S(L0, 10)
            self.line(g.l + inset, yA, g.r - inset, yA, pen)
        elif v == 2:
            a = self.S(L0, 10)
            X = self.layout_a.get(g.pos, 0) + g.l
            self.line(X - 1 - tdiv(g.b - a - yA, 2), g.b - a, X + tdiv(yA - g.t, 2), g.t, self.S(L, 3))
        elif v == 3:
            x0 = n.r + tdiv(self.S(L0, 10), 2)
            self.line(x0, g.b, x0 + tdiv(g.b - g.t, 4), g.t, self.S(L, 3))

    def m5(self, g, v, L, box):
        self.m4(g, v, L, box, L + 1)

    def p5(self, g, v, L, y):
        self.p4(g, v, L, y, L + 1)

    def m6(self, g, v, L, box):
        i, r = (g.children if len(g.children) == 2 else (None, g.children[0]))
        if i:
            self.measure_group(i)
        self.measure_group(r)
        D, gap, R = self.S(L, 50), self.S(L, 10), self.S(L, 66)
        top, bottom = r.t - 2 * gap, r.b
        h = bottom - top
        d, c = 0, R
        if i:
            i.shift(0, r.b - tdiv(9 * h, 20) - tdiv(D, 10) - i.b)
            top = min(top, i.t)
            q, wi, r5 = tdiv(3 * R, 16), i.width(), tdiv(5 * R, 16)
            if tdiv(wi, 2) <= q:
                i.shift(q - tdiv(wi, 2), 0)
            elif tdiv(wi, 2) > R - r5 - q:
                d, c = r5 + wi - R, r5 + wi
            else:
                d = tdiv(wi, 2) - q
                c = d + R
        X = c + tdiv(D, 5)
        rw = r.width()
        r.shift(X, 0)
        box[:] = [0, top, X + rw + tdiv(tdiv(D, 5), 2), bottom]
        self.layout_a[g.pos] = d

    def p6(self, g, v, L, y):
        i, r = (g.children if len(g.children) == 2 else (None, g.children[0]))
        self.paint_group(r)
        if i:
            self.paint_group(i)
        R = self.S(L, 66)
        X0 = g.l + self.layout_a.get(g.pos, 0)
        B = g.b
        T = B - 2 * self.S(L, 10) - r.height()
        h = B - T
        yh = B - tdiv(9 * h, 20)
        a, b = tdiv(3 * R, 16), tdiv(5 * R, 16)
        w = max(1, self.S(L, 4))
        hw = tdiv(w, 2)
        self.line(X0, yh + a, X0 + a, yh - hw, w)
        self.line(X0 + a + b, B, X0 + R, T, w)
        self.line(X0 + R, T, g.r - hw, T, w)
        self.line(X0 + a + b - hw, B, X0 + a, yh, tdiv(15 * w, 8))

    m7, p7 = m6, p6

    # ---- scripts, under and over
    def place_super(self, s, L, slot):
        ax = self.A(L)
        P, Q = slot.prev_top, slot.prev_bottom
        dy = self.S(L, -45) if P == Q else P - tdiv(s.t + s.b, 2)
        if s.b + dy > ax:
            dy = ax - s.b
        s.shift(0, dy)

    def place_sub(self, s, L, slot):
        ax = self.A(L)
        P, Q = slot.prev_top, slot.prev_bottom
        dy = self.S(L, 25) if P == Q else Q - tdiv(s.t + s.b, 2)
        if s.t + dy < ax:
            dy = ax - s.t
        s.shift(0, dy)

    def m8(self, g, v, L, box):
        s = g.children[0]
        self.measure_group(s)
        (self.place_super if v == 1 else self.place_sub)(s, L, g.parent)
        box[:] = [0, s.t, s.r, s.b]

    def m9(self, g, v, L, box):
        o, u = g.children
        self.measure_group(o)
        self.measure_group(u)
        self.place_super(o, L, g.parent)
        self.place_sub(u, L, g.parent)
        box[:] = [0, o.t, max(o.r, u.r), u.b]

    def centre(self, s, W):
        if W > s.width():
            s.shift(tdiv(W - s.width(), 2), 0)

    def m10(self, g, v, L, box):
        b, u = g.children
        self.measure_group(b)
        self.measure_group(u)
        W = max(b.width(), u.width())
        if W > b.width():
            self.centre(b, W)
        else:
            self.centre(u, W)
        u.shift(0, b.b + self.S(L, 6) - u.t)
        box[:] = [0, b.t, W, u.b]

    def m11(self, g, v, L, box):
        o, b = g.children
        self.measure_group(b)
        self.measure_group(o)
        W = max(b.width(), o.width())
        if W > b.width():
            self.centre(b, W)
        else:
            self.centre(o, W)
        o.shift(0, b.t - o.b)
        box[:] = [0, o.t, W, b.b]

    def m12(self, g, v, L, box):
        o, b, u = g.children
        self.measure_group(b)
        self.measure_group(o)
        self.measure_group(u)
        W = max(o.width(), b.width(), u.width())
        for s in (o, b, u):
            self.centre(s, W)
        o.shift(0, b.t - o.b)
        u.shift(0, b.b + self.S(L, 6) - u.t)
        box[:] = [0, o.t, W, u.b]

    def p8(self, g, v, L, y):
        self.paint_slots(g)

    p9 = p10 = p11 = p12 = p8

    # ---- big symbols
    def sign(self, glyph, L):
        g = self.sym_box(glyph, L)
        dy = self.A(L) - tdiv(g[1] + g[3], 2)
        return g, g[1] + dy, g[3] + dy, g[2] - g[0]

    def E(self, L, k):
        return k * self.adv(2, L, 150, INTEGRAL)

    def m13(self, g, v, L, box):
        b = g.children[0]
        self.measure_group(b)
        c = v & 0xFF
        gb, gt, gbot, wg = self.sign(c, L)
        gap = self.S(L, 12) * (1 if c == INTEGRAL else 2)
        b.shift(wg + gap, 0)
        box[:] = [0, min(gt - 1, b.t), b.r, max(gbot + 1, b.b)]
        self.layout_a[g.pos] = -gb[0]

    def m14(self, g, v, L, box, multi=False):
        b, u = g.children
        self.measure_group(u)
        self.measure_group(b)
        c = INTEGRAL if multi else v & 0xFF
        gb, gt, gbot, wg = self.sign(c, L)
        W = self.E(L, v) - self.E(L, 1) + wg if multi else wg
        u.shift(0, gbot + self.S(L, 6) - u.t)
        top, bottom = min(gt, b.t), max(b.b, u.b)
        wu = u.width()
        d = 0
        if W < wu:
            d = tdiv(wu - W, 2)
        else:
            u.shift(tdiv(W - wu, 2) - (tdiv(wg, 4) if c == INTEGRAL else 0), 0)
        gap = self.S(L, 12)
        fits = d + W <= wu if multi else d + W < wu
        if fits and u.t <= b.b:
            b.shift(wu + gap, 0)
            right = b.r
        else:
            b.shift(d + W + (gap if (c == INTEGRAL or multi) else 2 * gap), 0)
            right = max(b.r, u.r)
        box[:] = [0, top, right, bottom]
        self.layout_a[g.pos] = d - gb[0]

    def m15(self, g, v, L, box, multi=False):
        b, u = g.children
        self.measure_group(u)
        self.measure_group(b)
        c = INTEGRAL if multi else v & 0xFF
        gb, gt, gbot, wg = self.sign(c, L)
        u.shift(0, max(gbot - tdiv(2 * u.height(), 3), self.A(L)) - u.t)
        top, bottom = min(gt, b.t), max(b.b, u.b)
        gap = self.S(L, 12)
        if multi:
            u.shift(tdiv(wg, 2) + self.E(L, v) - self.E(L, 1) + gap, 0)
        else:
            u.shift(tdiv(wg, 2) + gap if c == INTEGRAL else wg + tdiv(gap, 2), 0)
        b.shift(u.r + gap, 0)
        box[:] = [0, top, b.r, bottom]
        self.layout_a[g.pos] = -gb[0]

    def m16(self, g, v, L, box, multi=False):
        o, b, u = g.children
        self.measure_group(o)
        self.measure_group(u)
        self.measure_group(b)
        c = INTEGRAL if multi else v & 0xFF
        integral = c == INTEGRAL
        gb, gt, gbot, wg = self.sign(c, L)
        W = self.E(L, v) if multi else wg
        o.shift(0, gt - self.S(L, 4) - o.b)
        u.shift(0, gbot + self.S(L, 6) - u.t)
        top, bottom = min(o.t, b.t), max(b.b, u.b)
        wo, wu = o.width(), u.width()
        M = max(wo, wu, W)
        if M > wo:
            o.shift(tdiv(M - wo, 2) + (tdiv(wg, 4) if integral else 0), 0)
        if M > wu:
            u.shift(tdiv(M - wu, 2) - (tdiv(wg, 4) if integral else 0), 0)
        d = tdiv(M, 2) - tdiv(W, 2) if M > W else 0
        gap = self.S(L, 12)
        fits = d + W <= M if multi else d + W < M
        if fits and (o.b >= b.t or u.t <= b.b):
            b.shift(M + gap, 0)
            right = b.r
        else:
            b.shift(d + W + (gap if integral else 2 * gap), 0)
            right = max(o.r, b.r, u.r)
        box[:] = [0, top, right, bottom]
        self.layout_a[g.pos] = d - gb[0]

    def m17(self, g, v, L, box, multi=False):
        o, b, u = g.children
        self.measure_group(o)
        self.measure_group(u)
        self.measure_group(b)
        c = INTEGRAL if multi else v & 0xFF
        gb, gt, gbot, wg = self.sign(c, L)
        ax = self.A(L)
        o.shift(0, min(gt + tdiv(2 * o.height(), 3), ax) - o.b)
        u.shift(0, max(gbot - tdiv(2 * u.height(), 3), ax) - u.t)
        top, bottom = min(o.t, b.t), max(b.b, u.b)
        gap = self.S(L, 12)
        if multi:
            W = wg - self.E(L, 1) + self.E(L, v)
            o.shift(W + gap, 0)
            u.shift(W + gap - tdiv(wg, 2), 0)
        elif c != INTEGRAL:
            o.shift(wg + tdiv(gap, 2), 0)
            u.shift(wg + tdiv(gap, 2), 0)
        else:
            o.shift(wg + gap, 0)
            u.shift(tdiv(wg, 2) + gap, 0)
        b.shift(gap + max(o.r, u.r), 0)
        box[:] = [0, top, b.r, bottom]
        self.layout_a[g.pos] = -gb[0]

    def m18(self, g, v, L, box):
        b = g.children[0]
        self.measure_group(b)
        gb, gt, gbot, wg = self.sign(INTEGRAL, L)
        W = self.E(L, v) - self.E(L, 1) + wg
        b.shift(W + self.S(L, 12), 0)
        box[:] = [0, min(gt, b.t), b.r, max(gbot, b.b)]
        self.layout_a[g.pos] = -gb[0]

    def m19(self, g, v, L, box):
        self.m14(g, v, L, box, True)

    def m20(self, g, v, L, box):
        self.m15(g, v, L, box, True)

    def m21(self, g, v, L, box):
        self.m16(g, v, L, box, True)

    def m22(self, g, v, L, box):
        self.m17(g, v, L, box, True)

    m23, m24, m25 = m18, m19, m20

    def signs(self, g, c, L, y, n):
        gb = self.sym_box(c, L)
        asc = self.font(2, L, 150)[0]
        top = y + self.A(L) - tdiv(gb[1] + gb[3], 2) - asc
        self.texts.append((g.l + self.layout_a.get(g.pos, 0), top, bytes([c] * n)))

    def p13(self, g, v, L, y):
        self.paint_slots(g)
        self.signs(g, v & 0xFF, L, y, 1)

    p14 = p15 = p16 = p17 = p13

    def p18(self, g, v, L, y):
        self.paint_slots(g)
        self.signs(g, INTEGRAL, L, y, v)

    p19 = p20 = p21 = p22 = p18

    def p23(self, g, v, L, y, tall=True):
        self.p18(g, v, L, y)
        E = self.E(L, v)
        a = tdiv(E, v)
        w = max(1, self.S(L, 3))
        yA = y + self.A(L)
        if tall:
            top = yA - tdiv(a - w, 2)
            self.ellipses.append((g.l + w, top, g.l + E, top + a - w))
        else:
            h = tdiv(9 * a, 10)
            self.ellipses.append((g.l + a - h, yA - tdiv(h, 2), g.l + E, yA - tdiv(h, 2) + h))

    def p24(self, g, v, L, y):
        self.p23(g, v, L, y, False)

    p25 = p24

    # ---- arrows and lines
    def m26(self, g, v, L, box):
        t = g.children[0]
        self.measure_group(t)
        asc, desc, _, adv = self.font(2, L, 100)
        t.shift(0, self.A(L) - self.S(L, 10) - t.b)
        wt = t.width()
        right = 2 * self.G(L) + max(2 * self.S(L, 60) + wt, adv[172])
        t.shift(tdiv(right - wt, 2), 0)
        box[:] = [0, t.t, right, desc]

    def m27(self, g, v, L, box):
        t = g.children[0]
        self.measure_group(t)
        asc, desc, _, adv = self.font(2, L, 100)
        t.shift(0, self.A(L) + 2 * self.S(L, 6) - t.t)
        wt = t.width()
        right = 2 * self.G(L) + 2 * self.S(L, 60) + wt
        t.shift(tdiv(right - wt, 2), 0)
        box[:] = [0, -asc, right, t.b]

    def p26(self, g, v, L, y):
        self.paint_group(g.children[0])
        asc, desc, _, adv = self.font(2, L, 100)
        top = y - asc
        x1, x2 = g.l + self.G(L), g.r - self.G(L)
        e = adv[190]
        if v == 172 - 256 or v == 172:
            self.glyph(x1, top, 172)
            x = x2
            while e > 0:
                x -= e
                self.glyph(x, top, 190)
                if x <= x1 + adv[172]:
                    break
            return
        xh = x2 - adv[174]
        start = x1
        if v not in (174, 174 - 256):
            self.glyph(x1, top, 172)
            start = x1 + adv[172]
        self.glyph(xh, top, 174)
        x = start
        while e > 0 and x < xh:
            self.glyph(x, top, 190)
            x += e

    p27 = p26

    def m28(self, g, v, L, box):
        b = g.children[0]
        self.measure_group(b)
        box[:] = [b.l, b.t, b.r, b.b]
        over, under = tdiv(v, 16), v - 16 * tdiv(v, 16)
        if over == 1:
            box[1] -= self.S(L, 0)
        elif over == 2:
            box[1] -= self.S(L, 6)
        if under == 1:
            box[3] += self.S(L, 6)
        elif under == 2:
            box[3] += self.S(L, 12)

    def p28(self, g, v, L, y):
        self.paint_group(g.children[0])
        over, under = tdiv(v, 16), v - 16 * tdiv(v, 16)
        w = max(1, self.S(L, 3))
        if over >= 1:
            self.line(g.l, g.t, g.r, g.t, w)
        if over == 2:
            self.line(g.l, g.t + self.S(L, 6), g.r, g.t + self.S(L, 6), w)
        if under == 2:
            self.line(g.l, g.b, g.r, g.b, w)
            self.line(g.l, g.b - self.S(L, 6), g.r, g.b - self.S(L, 6), w)
        elif under >= 1:
            self.line(g.l, g.b, g.r, g.b, w)

    # ---- arrays
    def find_x(self, cell, ch, operator):
        """Offset of the first ch in the cell's own level from its left; -1."""
        L = cell.level()
        op_gap, grp_gap = self.G(L), self.S(L, 8)
        x, prev = 0, None
        for kind, e in self.elements(cell):
            if kind == "group":
                return -1  # the fixtures' cells hold no groups
            is_op = kind == "op"
            gap = op_gap if (is_op and prev) or (not is_op and prev == "op") else 0
            if e.ch == ord(ch) and is_op == operator:
                return x + gap
            x += gap
            x += self.adv(2 if is_op else 0, L, 100, e.ch)
            prev = "op" if is_op else "letter"
        return -1

    def m29(self, g, v, L, box, L0=None):
        L0 = L if L0 is None else L0
        R, C = self.text[g.pos + 2].ch, self.text[g.pos + 3].ch
        cells = g.children
        for c in cells:
            self.measure_group(c)
        row_gap, col_gap = self.S(L0, 20), self.S(L0, 60)
        A, B = [0] * C, [0] * C
        y = 0
        for r in range(R):
            row = cells[r * C:(r + 1) * C]
            rt = min([0] + [c.t for c in row])
            rb = max([0] + [c.b for c in row])
            for j, c in enumerate(row):
                w = c.width()
                if v in (1, 2, 3):
                    B[j] = max(B[j], w)
                elif v in (4, 5):
                    a = self.find_x(c, "=" if v == 4 else ".", v == 4)
                    if a >= 0:
                        A[j] = max(A[j], a)
                    else:
                        a = 0
                    B[j] = max(B[j], w - a)
            for c in row:
                c.shift(0, y - rt)
            y += rb - rt + row_gap
        H = y - row_gap
        base = cells[tdiv(R, 2) * C].base
        if R % 2 == 0:
            base = tdiv(base + cells[tdiv(R, 2) * C - 1].base, 2)
        for c in cells:
            c.shift(0, -base)
        x = 0
        for r in range(R):
            x = 0
            for j, c in enumerate(cells[r * C:(r + 1) * C]):
                w = c.width()
                dx = x
                if v == 2:
                    dx = x + tdiv(B[j] - w, 2)
                elif v == 3:
                    dx = x + B[j] - w
                if v in (1, 2, 3):
                    x += B[j] + col_gap
                elif v in (4, 5):
                    a = max(0, self.find_x(c, "=" if v == 4 else ".", v == 4))
                    dx = x + A[j] - a
                    x += A[j] + B[j] + col_gap
                c.shift(dx, 0)
        box[:] = [0, -base, x - col_gap, H - base]

    def p29(self, g, v, L, y):
        if v >= 0:
            self.paint_slots(g)

    def m30(self, g, v, L, box):
        self.m29(g, v, L, box, L + 1)

    p30 = p29

    def run(self):
        root = self.build()
        self.measure_group(root)
        root.shift(-root.l, -root.t)
        self.paint_group(root)
        return root


def rnd(v):
    return int(math.floor(v + 0.5)) if v >= 0 else -int(math.floor(-v + 0.5))


def main_templates(design, faces):
    import sys
    fonts = Fonts(design, faces)
    table = symbol_table()
    out = sys.stdout
    out.write("# name|points zoom dpi|level|chars|kinds|ink|groups (left top right bottom baseline)|"
              "texts (x top bytes)|lines (x0 y0 x1 y1 width)|fills|ellipses\n")
    for name, text in fixtures():
        for level in range(3):
            full = at_level(text, level)
            for points, zoom, dpi in SETTINGS:
                lay = Layout(fonts, table, full, points, zoom, dpi, faces[2][1])
                root = lay.run()
                hexes = lambda f: "".join("%02X" % f(p) for p in full)
                join = lambda items: ";".join(" ".join(str(v) for v in item) for item in items)
                out.write("|".join([
                    name, "%d %d %d" % (points, zoom, dpi), str(level), hexes(lambda p: p.ch),
                    hexes(lambda p: p.kind), "1" if lay.ink else "0",
                    ";".join("%d %d %d %d %d" % (g.l, g.t, g.r, g.b, g.base) for g in root.tree()),
                    ";".join("%d %d %s" % (x, y, b.hex().upper()) for x, y, b in lay.texts),
                    join(lay.lines), join(lay.fills), join(lay.ellipses)]) + "\n")
