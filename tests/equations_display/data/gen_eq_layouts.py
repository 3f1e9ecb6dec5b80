#!/usr/bin/python3
# The layout fixtures of the equation display tests (see gen_eq_fonts.py,
# mode "layout"): equations of one Rows template over rows of characters,
# laid out by the rules of the layout tree from the design metrics of the
# faces - boxes and baselines of every group in tree order (the root, then
# its rows) and the place of every string drawn (x, cell top, bytes).
#
# Line: name|points zoom dpi|flags lineSpacing|chars|kinds|styles|modes|
#       offsetsX|offsetsY|groups|texts
# chars, kinds, styles and modes hex, one byte per position; offsets comma
# lists of quarter pixels per position; groups "left top right bottom
# baseline" joined by ";"; texts "x y hexbytes" joined by ";".

BOLD = ("Times New Roman bold", "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf", False)

OPEN, CLOSE, HEAD_ROWS = 30, 31, 33
OPERATOR, DIGIT, VARIABLE, GREEK = 120, 121, 122, 123
SETTINGS = [(12, 1, 600), (12, 2, 96)]


def tdiv(a, b):
    """Integer division truncating toward zero, as C++ divides."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


class Fonts:
    def __init__(self, design, faces):
        self.designs = {}
        for face, path, symbol in list(faces) + [BOLD]:
            self.designs[face] = design(path, symbol)

    def metrics(self, face, px, rnd):
        upm, win_ascent, win_descent, advances = self.designs[face]
        scale = px / upm
        ascent = rnd(win_ascent * scale)
        descent = rnd(win_descent * scale)
        leading = max(0, ascent + descent - px)
        return ascent, descent, leading, [rnd(a * scale) for a in advances]


class Pos:
    def __init__(self, ch, kind, style=1, mode=0, ox=0, oy=0):
        self.ch, self.kind, self.style, self.mode, self.ox, self.oy = ch, kind, style, mode, ox, oy


def row(text, kind_of, style=None, mode=0):
    out = []
    for c in text:
        k = kind_of(c)
        out.append(Pos(ord(c), k, 1 if style is None else style, mode))
    return out


def math_kind(c):
    if c in "+-=":
        return OPERATOR
    if c.isdigit() or c == ".":
        return DIGIT
    return VARIABLE


def equation(variant, rows, row_offsets=None):
    text = [Pos(OPEN, OPEN), Pos(variant, HEAD_ROWS)]
    for i, r in enumerate(rows):
        mark = Pos(OPEN, OPEN)
        if r:
            mark.style, mark.mode = r[0].style, r[0].mode
        if row_offsets and i in row_offsets:
            mark.ox, mark.oy = row_offsets[i]
        text.append(mark)
        text += r
        close = Pos(CLOSE, CLOSE)
        text.append(close)
    text.append(Pos(CLOSE, CLOSE))
    return text


def fixtures():
    fx = []
    fx.append(("sum", 3, equation(1, [row("x+y", math_kind)])))
    fx.append(("leadingMinus", 3, equation(1, [row("-a", math_kind)])))
    fx.append(("plusMinus", 3, equation(1, [row("a+-b", math_kind)])))
    greek = row("abG", lambda c: GREEK)
    fx.append(("greekCapital", 3, equation(1, [row("x", math_kind) + greek])))
    off = row("a+bc", math_kind)
    off[2].ox, off[2].oy = 8, 4   # b moved right and up
    off[3].ox, off[3].oy = -4, -8  # c moved left and down
    fx.append(("offsets", 3, equation(1, [off], {0: (12, 6)})))
    fx.append(("textBoldUnderline", 3, equation(1, [row("Tx=1", lambda c: DIGIT, style=4 | 8, mode=1)])))
    fx.append(("autoSpacingOff", 2, equation(1, [row("a+b", math_kind)])))
    fx.append(("twoRows", 3, equation(1, [row("x", math_kind), row("y+F", math_kind)])))
    fx.append(("threeRows", 3, equation(1, [row("a", math_kind), row("b+c", math_kind), row("d", math_kind)])))
    fx.append(("alignEquals", 3,
               equation(4, [row("x=1", math_kind), row("ab+c=d", math_kind), row("yy", math_kind)])))
    fx.append(("oneRowAligned", 3, equation(4, [row("ab=c", math_kind)])))
    return fx


class Group:
    def __init__(self, pos, parent):
        self.pos, self.parent = pos, parent
        self.children = []
        self.l = self.t = self.r = self.b = 0
        self.base = 0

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

    def tree(self):
        yield self
        for c in self.children:
            yield from c.tree()


class Layout:
    def __init__(self, fonts, rnd, text, points, zoom, dpi, flags, line_spacing):
        self.fonts, self.rnd, self.text = fonts, rnd, text
        self.points, self.zoom, self.dpi = points, zoom, dpi
        self.auto = flags & 1
        self.line_spacing = line_spacing
        self.texts = []

    def S(self, percent):
        product = 100 * percent * self.zoom * self.points
        import math
        return (math.floor(product * 0.35277777777777775 * (self.dpi / 25.4) + 0.5) + 5000) // 10000

    def nudge(self, value):
        """A stored offset (quarter pixels at zoom 1 of a 96-dpi screen) in
        this layout's pixels: the screen's whole pixels, then the same
        length at this resolution, to the nearest pixel, a half away from
        zero."""
        import math
        screen = tdiv(value * self.zoom, 4)
        if self.dpi == 96:
            return screen
        n = math.floor(abs(screen) * self.dpi / 96 + 0.5)
        return -n if screen < 0 else n

    def font(self, p):
        """(face, metrics) of a position at level 0, size 100."""
        if p.kind in (OPERATOR, 124) or p.kind == GREEK:
            face = "Symbol"
        elif p.style & 4:
            face = "Times New Roman bold"
        elif p.style & 2:
            face = "Times New Roman italic"
        else:
            face = "Times New Roman"
        return face, self.fonts.metrics(face, self.S(100), self.rnd)

    def plain(self):
        return self.fonts.metrics("Times New Roman", self.S(100), self.rnd)

    def build(self):
        stack, root = [], None
        for i, p in enumerate(self.text):
            if p.kind == OPEN:
                g = Group(i, stack[-1] if stack else None)
                if stack:
                    stack[-1].children.append(g)
                else:
                    root = g
                stack.append(g)
            elif p.kind == CLOSE:
                stack.pop()
        return root

    def resolve(self, run):
        """Automatic italic of variable letters (no names in the fixtures)."""
        if run[0].kind == VARIABLE and run[0].style & 1:
            for p in run:
                p.style |= 2

    def same_run(self, a, b):
        if (a.kind, a.mode, a.ox, a.oy) != (b.kind, b.mode, b.ox, b.oy):
            return False
        mask = ~2 if a.style & 1 else 0xFF
        if (a.style & mask) != (b.style & mask):
            return False
        if a.kind == GREEK:
            lower = lambda c: chr(c).islower() or chr(c) in "JV"
            return lower(a.ch) == lower(b.ch)
        return True

    def elements(self, g):
        """The slot's content as (kind, [positions]) runs, operators and groups."""
        out, run, i = [], [], g.pos + 1
        while self.text[i].kind != CLOSE:
            p = self.text[i]
            if p.kind in (DIGIT, VARIABLE, GREEK):
                if run and not self.same_run(run[0], p):
                    out.append(("run", run))
                    run = []
                run.append(p)
            else:
                if run:
                    out.append(("run", run))
                    run = []
                out.append(("op", [p]))
            i += 1
        if run:
            out.append(("run", run))
        return out

    def spacing(self, g, paint):
        """Lays the slot's elements out from x (measure: 0; paint: left)."""
        op_gap, grp_gap = self.S(24), self.S(8)
        x = g.l if paint else 0
        prev_letter = prev_op = prev_any = False
        last = None
        for kind, ps in self.elements(g):
            if kind == "run":
                gap = op_gap if prev_op else 0
                x += gap
                self.resolve(ps)
                face, (asc, desc, lead, adv) = self.font(ps[0])
                width = sum(adv[p.ch] for p in ps)
                if paint:
                    dx = self.nudge(ps[0].ox)
                    dy = self.nudge(ps[0].oy)
                    self.texts.append((x + dx, g.base - asc - dy, bytes(p.ch for p in ps)))
                else:
                    g.unite((x, lead - asc, x + width, desc))
                x += width
                cur_letter, cur_op = True, False
                last = ps
            else:
                p = ps[0]
                x += op_gap if prev_any else 0
                face, (asc, desc, lead, adv) = self.font(p)
                width = adv[p.ch]
                if paint:
                    self.texts.append((x + self.nudge(p.ox), g.base - asc - self.nudge(p.oy),
                                       bytes([p.ch])))
                else:
                    g.unite((x, lead - asc, x + width, desc))
                x += width
                cur_letter = False
                cur_op = not prev_op and not (p.ch == ord("-") and not prev_any)
                last = None
            if self.auto:
                prev_letter, prev_op, prev_any = cur_letter, cur_op, cur_letter or cur_op
        return last

    def measure_slot(self, g):
        g.l = g.t = g.r = g.b = g.base = 0
        last = self.spacing(g, False)
        if last and last[0].style & 2:
            c = chr(last[-1].ch)
            if not (last[0].kind == VARIABLE and not (c.isupper() or c in "df")):
                g.r += self.S(10)
        asc, desc, lead, _ = self.plain()
        if g.empty():
            g.r = (asc + desc) // 3
            g.t += lead - asc
            g.b += desc
        else:
            g.t = min(g.t, lead - asc)
            g.b = max(g.b, desc)

    def x_of_char(self, g, ch):
        """x of the first operator ch of the slot, with its gap; -1 when none."""
        op_gap = self.S(24)
        x, prev_op, prev_any = g.l, False, False
        for kind, ps in self.elements(g):
            if kind == "op" and ps[0].ch == ord(ch):
                return x + (op_gap if prev_any else 0)
            if kind == "run":
                x += op_gap if prev_op else 0
                face, (asc, desc, lead, adv) = self.font(ps[0])
                x += sum(adv[p.ch] for p in ps)
                cur_letter, cur_op = True, False
            else:
                x += op_gap if prev_any else 0
                face, (asc, desc, lead, adv) = self.font(ps[0])
                x += adv[ps[0].ch]
                cur_letter = False
                cur_op = not prev_op and not (ps[0].ch == ord("-") and not prev_any)
            if self.auto:
                prev_op, prev_any = cur_op, cur_letter or cur_op
        return -1

    def measure_rows(self, root, variant):
        rows = root.children
        box = None
        if len(rows) == 1:
            self.measure_slot(rows[0])
            r = rows[0]
            box = [r.l, r.t, r.r, r.b]
        else:
            gap = self.S(self.line_spacing)
            y, fs = 0, []
            for r in rows:
                self.measure_slot(r)
                r.shift(0, y - r.t)
                y = r.b + gap
                f = 0
                if variant == 2:
                    f = tdiv(r.r - r.l, 2)
                elif variant == 3:
                    f = r.r - r.l
                elif variant == 4:
                    f = self.x_of_char(r, "=")
                    if f >= 0:
                        f -= r.l
                fs.append(f)
            most = max([0] + fs)
            n = len(rows)
            base = rows[n // 2].base
            if n % 2 == 0:
                base = tdiv(rows[n // 2 - 1].base + rows[n // 2].base, 2)
            for r, f in zip(rows, fs):
                r.shift(0, -base)
                if 2 <= variant <= 5:
                    r.shift(most - max(0, f), 0)
                if box is None:
                    box = [r.l, r.t, r.r, r.b]
                else:
                    box = [min(box[0], r.l), min(box[1], r.t), max(box[2], r.r), max(box[3], r.b)]
        # The root group: the template's box, then the first font's extent.
        root.l, root.t, root.r, root.b = box
        asc, desc, lead, _ = self.plain()
        root.t = min(root.t, lead - asc)
        root.b = max(root.b, desc)

    def offsets(self, g, ax, ay):
        p = self.text[g.pos]
        dx, dy = self.nudge(p.ox), -self.nudge(p.oy)
        ax, ay = ax + dx, ay + dy
        if ax or ay:
            g.l += ax
            g.r += ax
            g.t += ay
            g.b += ay
            g.base += ay
        if (dx or dy) and g.parent:
            below = g
            up = g.parent.parent or g.parent
            while up:
                old = (up.l, up.t, up.r, up.b)
                up.l, up.t = min(up.l, below.l), min(up.t, below.t)
                up.r, up.b = max(up.r, below.r), max(up.b, below.b)
                if (up.l, up.t, up.r, up.b) == old:
                    break
                below = up
                up = (up.parent.parent or up.parent) if up.parent else None
        for c in g.children:
            self.offsets(c, ax, ay)

    def run(self):
        root = self.build()
        variant = self.text[1].ch
        self.measure_rows(root, variant)
        root.shift(-root.l, -root.t)
        self.offsets(root, 0, 0)
        for r in root.children:
            self.spacing(r, True)
        return root


def main_layout(design, faces, scaled_size, rnd):
    import copy
    import sys
    fonts = Fonts(design, faces)
    out = sys.stdout
    out.write("# name|points zoom dpi|flags lineSpacing|chars|kinds|styles|modes|offsetsX|offsetsY|"
              "groups (left top right bottom baseline)|texts (x top bytes)\n")
    for name, flags, text in fixtures():
        for points, zoom, dpi in SETTINGS:
            t = copy.deepcopy(text)
            hexes = lambda f: "".join("%02X" % f(p) for p in text)
            lay = Layout(fonts, rnd, t, points, zoom, dpi, flags, 20)
            root = lay.run()
            groups = ";".join("%d %d %d %d %d" % (g.l, g.t, g.r, g.b, g.base) for g in root.tree())
            texts = ";".join("%d %d %s" % (x, y, b.hex().upper()) for x, y, b in lay.texts)
            out.write("|".join([name, "%d %d %d" % (points, zoom, dpi), "%d 20" % flags, hexes(lambda p: p.ch),
                                hexes(lambda p: p.kind), hexes(lambda p: p.style), hexes(lambda p: p.mode),
                                ",".join(str(p.ox) for p in text), ",".join(str(p.oy) for p in text), groups,
                                texts]) + "\n")
