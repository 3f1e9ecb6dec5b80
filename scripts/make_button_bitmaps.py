#!/usr/bin/env python3
"""Writes the button pictures of the tool bars and spin buttons as small SVG
files, resources/bitmaps/<id>.svg, one per bitmap number (the command id of
the button, 9831-9840 for the mixed looks of the document bar's three-state
buttons, 9823/9824 for the spin arrows, 8005/8006 for the variable
inspector's index arrows, 150/151 for the Image dialog's magnifiers (zoom
in, zoom out), 102-114 and 305-309 for the equation dialog's buttons, 9841 for the ruler's digits, whose
top-left pixel is the design-colour reference).

Every picture is our own drawing. The face is filled with the design grey
(192,192,192), shadows are mid grey (128,128,128) and highlights white, so
that the toolkit's recolouring turns them into the desktop's button colours.
Run once after changing a picture; the SVG files are committed.
"""
import os

FACE, SHADOW, LIGHT = "#c0c0c0", "#808080", "#ffffff"
INK, BLUE, RED, GREEN, YEL = "#000000", "#000080", "#c00000", "#008000", "#c0c000"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "bitmaps")


def rect(x, y, w, h, fill=INK, stroke=None):
    s = f' stroke="{stroke}" stroke-width="1"' if stroke else ""
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{fill}"{s}/>'


def poly(points, fill=INK):
    return f'<polygon points="{points}" fill="{fill}"/>'


def line(x1, y1, x2, y2, color=INK, w=1):
    return f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{color}" stroke-width="{w}"/>'


def text(x, y, s, size=12, weight="bold", style="normal", deco="none", fill=INK, family="Liberation Serif"):
    return (f'<text x="{x}" y="{y}" font-family="{family}" font-size="{size}" font-weight="{weight}" '
            f'font-style="{style}" text-decoration="{deco}" fill="{fill}">{s}</text>')


def page(x=3, y=1, w=10, h=13):
    return [rect(x + 0.5, y + 0.5, w, h, LIGHT, INK)]


def lines(x, y, w, n, step=2, color=INK, widths=None):
    out = []
    for i in range(n):
        ww = widths[i] if widths else w
        out.append(rect(x, y + i * step, ww, 1, color))
    return out


def folder():
    return [poly("1,5 5,5 6,4 10,4 10,6 15,6 13,14 1,14", YEL), line(1, 14.5, 13, 14.5, INK)]


def disk(label=None):
    out = [rect(2, 2, 12, 12, BLUE), rect(4, 2, 8, 5, LIGHT), rect(5, 10, 6, 4, SHADOW)]
    if label:
        out.append(text(5, 9, label, 6, family="Liberation Sans"))
    return out


def arrow_right(x, y, color=INK):
    return [poly(f"{x},{y} {x + 5},{y + 4} {x},{y + 8}", color)]


def align(kind):
    # four text lines set left, centred, right or justified
    widths = [10, 7, 10, 6]
    out = []
    for i, w in enumerate(widths):
        if kind == "justify":
            w = 10
        x = {"left": 3, "center": 3 + (10 - w) // 2, "right": 13 - w, "justify": 3}[kind]
        out.append(rect(x, 4 + i * 3, w, 1))
    return out


def tab(kind):
    out = [rect(1, 12, 14, 1, SHADOW)]
    if kind == "left":
        out += [rect(6, 4, 1, 8), rect(6, 11, 5, 1)]
    elif kind == "center":
        out += [rect(7, 4, 1, 8), rect(4, 11, 7, 1)]
    else:
        out += [rect(8, 4, 1, 8), rect(4, 11, 5, 1)]
    return out


def mixed_of(inner):
    # the mixed look: the picture in mid grey over a dotted face
    dots = [rect(x, y, 1, 1, LIGHT) for y in range(0, 16, 2) for x in range((y // 2) % 2, 16, 2)]
    return dots + [e.replace(f'fill="{INK}"', f'fill="{SHADOW}"') for e in inner]


PICTURES = {
    8101: page() + [rect(5, 4, 4, 1, BLUE), rect(5, 6, 6, 1, BLUE)],                        # New program
    8102: folder(),                                                                          # Open
    8111: [rect(1, 2, 8, 10, LIGHT, INK), rect(6, 5, 8, 10, LIGHT, INK)] + lines(8, 8, 5, 3), # Modules
    8131: disk("P"),                                                                         # Save program
    8113: disk("M"),                                                                         # Save module
    8136: [rect(3, 1, 10, 6, LIGHT, INK), rect(1, 7, 14, 6, SHADOW), rect(3, 10, 10, 5, LIGHT, INK)],  # Print
    8201: [f'<path d="M4,6 C7,2 13,3 13,9" fill="none" stroke="{BLUE}" stroke-width="2"/>',
           poly("1,3 7,4 3,9", BLUE)],                                                       # Undo
    8202: [f'<path d="M12,6 C9,2 3,3 3,9" fill="none" stroke="{BLUE}" stroke-width="2"/>',
           poly("15,3 9,4 13,9", BLUE)],                                                     # Redo
    8203: [f'<circle cx="4.5" cy="12.5" r="2.5" fill="none" stroke="{INK}"/>',
           f'<circle cx="11.5" cy="12.5" r="2.5" fill="none" stroke="{INK}"/>',
           line(5, 10, 11, 1), line(11, 10, 5, 1)],                                          # Cut
    8204: [rect(1, 1, 8, 10, LIGHT, INK), rect(6, 5, 8, 10, LIGHT, INK)] + lines(8, 8, 5, 3, 2, BLUE),  # Copy
    8205: [rect(2, 2, 10, 12, YEL, INK), rect(5, 1, 4, 3, SHADOW), rect(7, 6, 8, 9, LIGHT, INK)],  # Paste
    8212: [rect(2, 2, 3, 12, BLUE), rect(5, 2, 3, 2, BLUE), rect(5, 12, 3, 2, BLUE)] + lines(9, 5, 5, 3, 3),  # Block
    8301: [f'<circle cx="6" cy="6" r="4" fill="{LIGHT}" stroke="{INK}" stroke-width="1.5"/>',
           line(9, 9, 14, 14, INK, 2.5)],                                                    # Find
    8302: [f'<circle cx="6" cy="6" r="4" fill="{LIGHT}" stroke="{INK}" stroke-width="1.5"/>',
           line(9, 9, 12, 12, INK, 2.5)] + arrow_right(10, 7, BLUE),                         # Find again
    8303: [text(1, 9, "A", 9), poly("8,8 13,8 13,5 16,10 13,15 13,12 8,12", BLUE)],          # Replace
    8304: [text(1, 9, "A", 9), poly("8,8 13,8 13,5 16,10 13,15 13,12 8,12", BLUE), rect(3, 13, 4, 2, BLUE)],
    8403: [poly("4,2 13,8 4,14", GREEN)],                                                    # Run
    8404: [f'<path d="M2,9 C4,2 11,2 13,8" fill="none" stroke="{BLUE}" stroke-width="1.5"/>',
           poly("10,7 15,6 13,11", BLUE), rect(2, 12, 12, 2)],                               # Step over
    8405: [rect(7, 1, 2, 8, BLUE), poly("4,8 12,8 8,12", BLUE), rect(2, 13, 12, 2)],         # Step into
    8406: [rect(4, 3, 3, 10, BLUE), rect(9, 3, 3, 10, BLUE)],                                # Pause
    8407: [rect(3, 3, 10, 10, RED)],                                                         # Stop
    8408: [rect(2, 2, 12, 3, SHADOW), rect(2, 11, 12, 3), poly("8,5 12,9 4,9", BLUE)],       # Calling function
    8409: [rect(2, 2, 12, 3), rect(2, 11, 12, 3, SHADOW), poly("4,6 12,6 8,10", BLUE)],      # Called function
    9506: [rect(1.5, 2.5, 13, 11, LIGHT, INK), rect(8, 3, 1, 10)],                           # Vertical split
    9505: [rect(1.5, 2.5, 13, 11, LIGHT, INK), rect(2, 8, 12, 1)],                           # Horizontal split
    9507: [rect(1.5, 1.5, 13, 13, LIGHT, INK), rect(2, 2, 12, 2, BLUE)],                     # Maximize pane
    9508: [rect(1.5, 1.5, 8, 7, LIGHT, INK), rect(6.5, 7.5, 8, 7, LIGHT, INK), rect(7, 8, 7, 2, BLUE)],  # Toggle panes
    9512: [rect(1.5, 1.5, 13, 13, LIGHT, INK)] + lines(3, 9, 10, 3, 2, RED),                 # Message pane
    9516: [rect(2.5, 1.5, 11, 13, LIGHT, INK), text(4, 12, "R", 10, family="Liberation Sans", fill=BLUE)],  # Report/Draft
    9601: [text(5, 13, "?", 14, fill=BLUE)],                                                 # Help
    9801: [text(3, 13, "B", 13)],
    9802: [text(4, 13, "I", 13, style="italic")],
    9803: [text(3, 12, "U", 12, weight="normal"), rect(3, 14, 10, 1)],
    9804: [text(3, 13, "&#947;", 13, weight="normal")],                                     # Greek (gamma)
    9806: [text(1, 10, "x", 11, weight="normal"), text(9, 15, "2", 7, weight="normal")],      # Subscript
    9805: [text(1, 13, "x", 11, weight="normal"), text(9, 7, "2", 7, weight="normal")],       # Superscript
    9807: align("left"), 9808: align("center"), 9809: align("right"), 9810: align("justify"),
    9811: tab("left"), 9812: tab("center"), 9813: tab("right"),
    8511: [text(3, 13, "&#182;", 13, weight="normal")],                                     # Special characters (pilcrow)
    8510: page(3, 1, 10, 14) + lines(5, 4, 6, 5, 2, SHADOW),                                 # Whole page
    8620: [text(1, 12, "&#8730;", 12, weight="normal"), text(7, 12, "x", 9, style="italic", weight="normal")],  # Insert Equation
    8810: [rect(1.5, 1.5, 13, 13, LIGHT, INK), line(6, 2, 6, 14, SHADOW), line(11, 2, 11, 14, SHADOW),
           line(2, 6, 14, 6, SHADOW), line(2, 11, 14, 11, SHADOW), text(2, 11, "a", 6, weight="normal")],  # Character Map
    8801: page() + lines(5, 4, 6, 3, 2) + [line(6, 12, 8, 14, GREEN, 2), line(8, 14, 13, 8, GREEN, 2)],  # Document spelling
    8802: [text(1, 9, "ab", 8, weight="normal", family="Liberation Sans"),
           line(6, 12, 8, 14, GREEN, 2), line(8, 14, 13, 8, GREEN, 2)],                      # Word spelling
}

# The equation dialog's 16 x 16 buttons.
EQUATION_BUTTONS = {
    102: [f'<circle cx="6.5" cy="6.5" r="4.5" fill="{LIGHT}" stroke="{INK}"/>', line(10, 10, 14, 14, INK, 2),
          rect(4, 6, 5, 1), rect(6, 4, 1, 5)],                                               # Scale up
    103: [f'<circle cx="6.5" cy="6.5" r="4.5" fill="{LIGHT}" stroke="{INK}"/>', line(10, 10, 14, 14, INK, 2),
          rect(4, 6, 5, 1)],                                                                 # Scale down
    104: PICTURES[8201], 105: PICTURES[8202],                                                # Undo, Redo
    106: PICTURES[8203], 107: PICTURES[8204], 108: PICTURES[8205],                           # Cut, Copy, Paste
    109: [text(2, 13, "&#945;&#946;", 10, weight="normal")],                                 # Greek keyboard
    110: PICTURES[9601],                                                                     # Help
}

MIXED = {9831: 9801, 9832: 9802, 9833: 9803, 9834: 9804, 9835: 9806, 9836: 9805,
         9837: 9807, 9838: 9808, 9839: 9809, 9840: 9810}


def write(number, body, w=16, h=16):
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}" '
           f'shape-rendering="crispEdges">\n'
           f'<rect x="0" y="0" width="{w}" height="{h}" fill="{FACE}"/>\n' + "\n".join(body) + "\n</svg>\n")
    with open(os.path.join(OUT, f"{number}.svg"), "w") as f:
        f.write(svg)


# The ruler's digits, three by five pixels each, drawn row by row.
DIGITS = [
    ["###", "#.#", "#.#", "#.#", "###"],
    [".#.", "##.", ".#.", ".#.", "###"],
    ["###", "..#", "###", "#..", "###"],
    ["###", "..#", ".##", "..#", "###"],
    ["#.#", "#.#", "###", "..#", "..#"],
    ["###", "#..", "###", "..#", "###"],
    ["###", "#..", "###", "#.#", "###"],
    ["###", "..#", ".#.", ".#.", ".#."],
    ["###", "#.#", "###", "#.#", "###"],
    ["###", "#.#", "###", "..#", "###"],
]


def digit_pixels():
    out = []
    for d, rows in enumerate(DIGITS):
        for r, row in enumerate(rows):
            for c, ch in enumerate(row):
                if ch == "#":
                    out.append(rect(5 * d + 1 + c, r, 1, 1))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    for number, body in PICTURES.items():
        write(number, body)
    for number, of in MIXED.items():
        write(number, mixed_of(PICTURES[of]))
    write(9823, [poly("1,4 4,1 7,4")], 9, 5)   # spin up
    write(9824, [poly("1,1 4,4 7,1")], 9, 5)   # spin down
    # The inspector's index arrows, pixel by pixel: the up arrow sits on the
    # bottom row and the down arrow hangs from the top one, so that the pair
    # points apart from the seam between the two buttons.
    write(8005, [rect(2, 1, 2, 1), rect(1, 2, 4, 1), rect(0, 3, 6, 1)], 6, 4)   # index up
    write(8006, [rect(0, 0, 6, 1), rect(1, 1, 4, 1), rect(2, 2, 2, 1)], 6, 4)   # index down
    # The Image dialog's magnifiers: a lens with a plus (zoom in) or a
    # minus (zoom out) and its handle.
    lens = ['<circle cx="8" cy="8" r="5.5" fill="#ffffff" stroke="#000000" stroke-width="1.5"/>',
            line(12, 12, 18, 18, w=2.5), rect(5, 7.5, 6, 1)]
    write(150, lens + [rect(7.5, 5, 1, 6)], 20, 20)
    write(151, lens, 20, 20)
    # The ruler's digits 0-9, glyph d in columns 5d to 5d+4, ink in the
    # middle three columns of the top five rows; the top-left pixel is
    # face, and the buttons read the design face colour from it.
    write(9841, digit_pixels(), 50, 6)
    # The equation dialog: scale up and down, undo and redo, cut, copy and
    # paste, the Greek keyboard and help (16 x 16); the offset counters'
    # shift arrows (12 x 12); the array size's change button (12 x 12) and
    # its rows and columns steps (10 x 5).
    for number, body in EQUATION_BUTTONS.items():
        write(number, body)
    write(111, [poly("8,2 3,6 8,10")], 12, 12)    # shift left
    write(112, [poly("4,2 9,6 4,10")], 12, 12)    # shift right
    write(113, [poly("2,8 6,3 10,8")], 12, 12)    # shift up
    write(114, [poly("2,4 6,9 10,4")], 12, 12)    # shift down
    write(305, [line(3, 3, 9, 9, RED, 1.5), line(9, 3, 3, 9, RED, 1.5)], 12, 12)  # change size
    for number in (306, 307):
        write(number, [poly("2,4 5,1 8,4")], 10, 5)   # rows, columns up
    for number in (308, 309):
        write(number, [poly("2,1 5,4 8,1")], 10, 5)   # rows, columns down
    names = sorted(int(n[:-4]) for n in os.listdir(OUT) if n.endswith(".svg"))
    with open(os.path.join(OUT, "bitmaps.qrc"), "w") as f:
        f.write('<!DOCTYPE RCC><RCC version="1.0">\n<qresource prefix="/bitmaps">\n')
        for n in names:
            f.write(f'  <file>{n}.svg</file>\n')
        f.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
